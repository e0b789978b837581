// The driver loader: binding every entry, required and optional entries, bad drivers, the 3dfx
// classification, releasing, and several controls sharing one binding.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver_fixture.h"
#include "recording.h"

namespace {

using Loader = DriverBinding;

HMODULE Loaded(const char* file) { return GetModuleHandleA(file); }

int IndexOf(const char* entry) {
  for (int i = 0; i < DriverEntryCount; i++)
    if (std::strcmp(DriverEntryName[i], entry) == 0) return i;
  return -1;
}

TEST_F(Loader, EntryNamesAndRequiredSlotsFollowTheList) {
  EXPECT_STREQ(DriverEntryName[0], "glAlphaFunc");
  EXPECT_STREQ(DriverEntryName[DriverIndex_Vertex2i], "glVertex2i");
  EXPECT_EQ(DriverIndex_CreateContext,
            DriverIndex_Vertex2i + 1);  // the wgl entries follow the GL ones
  EXPECT_STREQ(DriverEntryName[DriverIndex_CreateContext], "wglCreateContext");
  EXPECT_STREQ(DriverEntryName[DriverRequiredCount - 1], "wglSwapLayerBuffers");
  EXPECT_STREQ(DriverEntryName[DriverEntryCount - 1], "wglSetPixelFormat");
  for (int i = 0; i < DriverEntryCount; i++)
    EXPECT_EQ(DriverEntryRequired[i], i < DriverRequiredCount) << i;
  EXPECT_EQ(&DriverState.DriverEntryTable.slot[DriverIndex_Begin],
            reinterpret_cast<FARPROC*>(&DriverState.DriverEntryTable.entry.Begin));
}

TEST_F(Loader, ACompleteDriverBindsEveryEntryFromItsModule) {
  HMODULE h = LoadDriver(rec::kFull);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h, Loaded(rec::kFull));
  EXPECT_EQ(DriverState.DriverHandle, h);
  EXPECT_EQ(DriverState.DriverUseCount, 1);
  EXPECT_FALSE(IsDriver3dfx());
  for (int i = 0; i < DriverEntryCount; i++)
    EXPECT_EQ(DriverState.DriverEntryTable.slot[i], GetProcAddress(h, DriverEntryName[i]))
        << DriverEntryName[i];
}

TEST_F(Loader, AcceptsAnyTextWithCStr) {
  std::string name = rec::kFull;
  EXPECT_NE(LoadDriver(name.c_str()), nullptr);
}

// A missing required entry: nothing bound, module released, the look-ups after the missing one
// made all the same (the optional slots keep what they found), and every required slot back at
// its do-nothing entry, so no wrapper reaches the released module.
TEST_F(Loader, AMissingRequiredEntryReleasesTheModuleAfterAllLookUps) {
  struct Case {
    const char* file;
    const char* missing;
  };
  for (const Case& c :
       {Case{rec::kNoAlphaFunc, "glAlphaFunc"}, Case{rec::kNoVertex2i, "glVertex2i"},
        Case{rec::kNoSwapLayer, "wglSwapLayerBuffers"}}) {
    SCOPED_TRACE(c.file);
    {
      rec::Driver held(c.file);  // keeps the module mapped so the table can be compared with it
      ASSERT_TRUE(held.ok());
      EXPECT_EQ(LoadDriver(c.file), nullptr);
      EXPECT_EQ(DriverState.DriverHandle, nullptr);
      EXPECT_EQ(DriverState.DriverUseCount, 0);
      ASSERT_GE(IndexOf(c.missing), 0);
      for (int i = 0; i < DriverEntryCount; i++) {
        FARPROC expected =
            DriverEntryRequired[i] ? DriverUnboundTable.slot[i] : held.Export(DriverEntryName[i]);
        EXPECT_EQ(DriverState.DriverEntryTable.slot[i], expected) << DriverEntryName[i];
      }
    }
    EXPECT_EQ(LoadDriver(c.file), nullptr);
    EXPECT_EQ(Loaded(c.file), nullptr) << "left loaded";
  }
}

// While Unbound each required slot holds its own do-nothing entry; the optional slots start null.
TEST_F(Loader, TheUnboundTableHoldsADistinctDoNothingEntryPerRequiredSlot) {
  for (int i = 0; i < DriverEntryCount; i++) {
    SCOPED_TRACE(DriverEntryName[i]);
    if (!DriverEntryRequired[i]) {
      EXPECT_EQ(DriverUnboundTable.slot[i], nullptr);
      continue;
    }
    EXPECT_NE(DriverUnboundTable.slot[i], nullptr);
    for (int j = 0; j < i; j++) EXPECT_NE(DriverUnboundTable.slot[i], DriverUnboundTable.slot[j]);
  }
}

TEST_F(Loader, ReleasingPutsTheDoNothingEntriesBackIntoTheRequiredSlots) {
  HMODULE h = LoadDriver(rec::kFull);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  UnloadDriver();  // one holder left: still bound
  EXPECT_EQ(DriverState.DriverEntryTable.slot[DriverIndex_Begin], GetProcAddress(h, "glBegin"));
  UnloadDriver();
  for (int i = 0; i < DriverEntryCount; i++) {
    if (DriverEntryRequired[i]) {
      EXPECT_EQ(DriverState.DriverEntryTable.slot[i], DriverUnboundTable.slot[i])
          << DriverEntryName[i];
    }
  }
}

TEST_F(Loader, ADriverWithoutTheOptionalEntriesBindsWithThoseSlotsNull) {
  HMODULE h = LoadDriver(rec::kNoOptional);
  ASSERT_NE(h, nullptr);
  for (int i = 0; i < DriverEntryCount; i++) {
    if (DriverEntryRequired[i])
      EXPECT_NE(DriverState.DriverEntryTable.slot[i], nullptr) << DriverEntryName[i];
    else
      EXPECT_EQ(DriverState.DriverEntryTable.slot[i], nullptr) << DriverEntryName[i];
  }
}

// A file that is text, not a module.
std::string WriteNotADll() {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  std::string path = std::string(dir) + "drevik_notadll.dll";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fputs("This is a text file named like a driver.\r\n", f);
    std::fclose(f);
  }
  return path;
}

TEST_F(Loader, BadDriversGiveNullAndLeaveNothingLoaded) {
  const std::string notADll = WriteNotADll();
  const std::string foreign = BinPath(rec::kForeign);
  ASSERT_NE(GetFileAttributesA(foreign.c_str()), INVALID_FILE_ATTRIBUTES)
      << "the driver of the other architecture was not built";
  struct Case {
    std::string name;
    const char* module;  // the module name that must not stay loaded, or null
  };
  const Case cases[] = {
      {"no_such_driver.dll", "no_such_driver.dll"},
      {"", nullptr},
      {notADll, "drevik_notadll.dll"},
      {foreign, rec::kForeign},
      {rec::kNoVertex2i, rec::kNoVertex2i},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("driver \"" + c.name + "\"");
    EXPECT_EQ(LoadDriver(c.name.c_str()), nullptr);
    EXPECT_EQ(DriverState.DriverHandle, nullptr);
    EXPECT_EQ(DriverState.DriverUseCount, 0);
    if (c.module) {
      EXPECT_EQ(Loaded(c.module), nullptr);
    }
    // A later good driver still binds.
    ASSERT_NE(LoadDriver(rec::kFull), nullptr);
    UnloadDriver();
  }
  EXPECT_EQ(LoadDriver(static_cast<const char*>(nullptr)), nullptr);
  DeleteFileA(notADll.c_str());
}

TEST_F(Loader, ThreeDfxIsFoundAnywhereInTheNameInAnyCase) {
  struct Case {
    std::string name;
    bool is3dfx;
  };
  std::vector<Case> cases = {
      {rec::kFull, false},
      {rec::k3dfxFile, true},  // 3Dfxvgl.dll
      {rec::k3dfxDir, true},   // 3DFX\recgl.dll: the directory part counts
      {BinPath("3DFX\\recgl.dll"), true},
      {BinPath("3dfxvgl.dll"), true},
  };
  std::string full = BinPath(rec::kFull);
  if (full.find("3dfx") == std::string::npos && full.find("3DFX") == std::string::npos)
    cases.push_back({full, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(LoadDriver(c.name.c_str()), nullptr);
    EXPECT_EQ(IsDriver3dfx(), c.is3dfx);
    EXPECT_EQ(DriverState.DriverIs3dfx, c.is3dfx ? 1 : 0);
    UnloadDriver();
  }
}

// DriverState.DriverIs3dfx follows the last name that LoadLibraryA loaded, bound or not.
TEST_F(Loader, ClassificationOutlivesReleaseAndFailedLoadLibrary) {
  ASSERT_NE(LoadDriver(rec::k3dfxFile), nullptr);
  UnloadDriver();
  EXPECT_TRUE(IsDriver3dfx());
  EXPECT_EQ(LoadDriver("no_such_driver.dll"), nullptr);
  EXPECT_TRUE(IsDriver3dfx());
  EXPECT_EQ(LoadDriver(rec::kNoVertex2i), nullptr);  // loads, lacks an entry: classified anyway
  EXPECT_FALSE(IsDriver3dfx());
}

TEST_F(Loader, UnloadingTwiceReleasesTheModuleOnce) {
  rec::Driver held(rec::kFull);  // our own reference: a second FreeLibrary would take it away
  ASSERT_TRUE(held.ok());
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  UnloadDriver();
  EXPECT_EQ(DriverState.DriverHandle, nullptr);
  UnloadDriver();
  UnloadDriver();
  EXPECT_NE(Loaded(rec::kFull), nullptr);
  EXPECT_EQ(DriverState.DriverUseCount, 0);
}

TEST_F(Loader, ReleasingFreesTheModule) {
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  EXPECT_NE(Loaded(rec::kFull), nullptr);
  UnloadDriver();
  EXPECT_EQ(Loaded(rec::kFull), nullptr);
}

// ---- Several controls, one driver ----------------------------------------------------------------

TEST_F(Loader, ControlsNamingTheSameDriverShareOneBindingUntilTheLastLetsGo) {
  HMODULE a = LoadDriver(rec::kFull);
  ASSERT_NE(a, nullptr);
  DriverEntryTableT before = DriverState.DriverEntryTable;
  HMODULE b = LoadDriver(BinPath(rec::kFull).c_str());  // same module under another spelling
  EXPECT_EQ(b, a);
  EXPECT_EQ(DriverState.DriverUseCount, 2);
  EXPECT_EQ(std::memcmp(&before, &DriverState.DriverEntryTable, sizeof before), 0);
  UnloadDriver();  // the second control lets go
  EXPECT_EQ(DriverState.DriverHandle, a);
  {
    rec::Driver d(rec::kFull);
    d.Reset();
    dvkFlush();  // the first control still draws with its driver
    EXPECT_EQ(d.Lines(), std::vector<std::string>{"glFlush()"});
  }
  UnloadDriver();  // the last one
  EXPECT_EQ(DriverState.DriverHandle, nullptr);
  EXPECT_EQ(Loaded(rec::kFull), nullptr);
}

TEST_F(Loader, ADifferentDriverWhileOneIsInUseIsRefusedAndTheBindingKept) {
  struct Case {
    const char* name;
    const char* module;  // must not stay loaded
  };
  const Case cases[] = {
      {rec::k3dfxFile, rec::k3dfxFile},      // another module
      {rec::kNoOptional, rec::kNoOptional},  // another module, binds on its own
      {"no_such_driver.dll", nullptr},       // does not load at all
      {"3DFX\\..\\recgl.dll", nullptr},      // the bound module, but under a 3dfx name
  };
  HMODULE a = LoadDriver(rec::kFull);
  ASSERT_NE(a, nullptr);
  // The last case is refused for its name alone: LoadLibraryA does give the bound module.
  HMODULE sameUnder3dfxName = LoadLibraryA(cases[3].name);
  ASSERT_EQ(sameUnder3dfxName, a);
  FreeLibrary(sameUnder3dfxName);
  const DriverEntryTableT before = DriverState.DriverEntryTable;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadDriver(c.name), nullptr);
    EXPECT_EQ(DriverState.DriverHandle, a);
    EXPECT_EQ(DriverState.DriverUseCount, 1);
    EXPECT_FALSE(IsDriver3dfx());
    EXPECT_EQ(std::memcmp(&before, &DriverState.DriverEntryTable, sizeof before), 0);
    if (c.module) {
      EXPECT_EQ(Loaded(c.module), nullptr);
    }
  }
  EXPECT_NE(Loaded(rec::kFull), nullptr);
  UnloadDriver();  // the refusals took no share: one release frees it
  EXPECT_EQ(DriverState.DriverHandle, nullptr);
  EXPECT_EQ(Loaded(rec::kFull), nullptr);
}

TEST_F(Loader, ANon3dfxNameWhileA3dfxDriverIsInUseIsRefused) {
  ASSERT_NE(LoadDriver(rec::k3dfxFile), nullptr);
  EXPECT_EQ(LoadDriver(rec::kFull), nullptr);
  EXPECT_TRUE(IsDriver3dfx());
  EXPECT_EQ(DriverState.DriverHandle, Loaded(rec::k3dfxFile));
}

TEST_F(Loader, AfterTheLastControlLetsGoAnotherDriverBinds) {
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  UnloadDriver();
  EXPECT_EQ(LoadDriver(rec::k3dfxFile), nullptr);  // still in use by one
  UnloadDriver();
  HMODULE h = LoadDriver(rec::k3dfxFile);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h, Loaded(rec::k3dfxFile));
  EXPECT_TRUE(IsDriver3dfx());
}

}  // namespace
