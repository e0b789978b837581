// The module calls the loader makes, watched through this program's own import table: with one
// control exactly LoadLibraryA, one GetProcAddress per entry in table order and FreeLibrary, and
// what a second control's LoadDriver, a refused driver and dvkGetProcAddress add to that.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver_fixture.h"
#include "recording.h"

namespace {

// ---- Watching KERNEL32 through the import table ----------------------------------------------------

std::vector<std::string> calls;
std::map<HMODULE, std::string> moduleNames;  // each handle by the name that last loaded it
decltype(&LoadLibraryA) realLoadLibraryA;
decltype(&GetProcAddress) realGetProcAddress;
decltype(&FreeLibrary) realFreeLibrary;

std::string NameOf(HMODULE m) {
  auto it = moduleNames.find(m);
  return it != moduleNames.end() ? it->second : (m ? "?" : "NULL");
}

HMODULE WINAPI WatchLoadLibraryA(LPCSTR name) {
  HMODULE m = realLoadLibraryA(name);
  calls.push_back("LoadLibraryA(" + std::string(name) + ")" + (m ? "" : " -> NULL"));
  if (m) moduleNames[m] = name;  // a freed module's address may come back for another
  return m;
}

FARPROC WINAPI WatchGetProcAddress(HMODULE m, LPCSTR name) {
  calls.push_back("GetProcAddress(" + NameOf(m) + "," + name + ")");
  return realGetProcAddress(m, name);
}

BOOL WINAPI WatchFreeLibrary(HMODULE m) {
  calls.push_back("FreeLibrary(" + NameOf(m) + ")");
  return realFreeLibrary(m);
}

// Points this program's import of KERNEL32's `name` at `hook`; returns the previous address.
void* PatchImport(const char* name, void* hook) {
  auto base = reinterpret_cast<unsigned char*>(GetModuleHandleA(nullptr));
  auto dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name;
       imp++) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + imp->Name), "kernel32.dll") != 0) continue;
    auto names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
    auto slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
    for (; names->u1.AddressOfData; names++, slots++) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::string(reinterpret_cast<const char*>(byName->Name)) != name) continue;
      DWORD old;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
      void* previous = reinterpret_cast<void*>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(hook);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
      return previous;
    }
  }
  return nullptr;
}

template <class F>
void Patch(const char* name, F hook, F& real) {
  real = reinterpret_cast<F>(PatchImport(name, reinterpret_cast<void*>(hook)));
}

template <class F>
void Unpatch(const char* name, F real) {
  if (real) PatchImport(name, reinterpret_cast<void*>(real));
}

class LoaderCalls : public DriverBinding {
 protected:
  void SetUp() override {
    DriverBinding::SetUp();
    Patch("LoadLibraryA", &WatchLoadLibraryA, realLoadLibraryA);
    Patch("GetProcAddress", &WatchGetProcAddress, realGetProcAddress);
    Patch("FreeLibrary", &WatchFreeLibrary, realFreeLibrary);
    ASSERT_TRUE(realLoadLibraryA && realGetProcAddress && realFreeLibrary) << "imports not found";
    calls.clear();
    moduleNames.clear();
  }
  void TearDown() override {
    Unpatch("LoadLibraryA", realLoadLibraryA);
    Unpatch("GetProcAddress", realGetProcAddress);
    Unpatch("FreeLibrary", realFreeLibrary);
    DriverBinding::TearDown();
  }
  // The calls a lone control's load of `file` makes: LoadLibraryA, then one look-up per entry, in order.
  static std::vector<std::string> LoadCalls(const std::string& file) {
    std::vector<std::string> expected = {"LoadLibraryA(" + file + ")"};
    for (int i = 0; i < DriverEntryCount; i++)
      expected.push_back("GetProcAddress(" + file + "," + DriverEntryName[i] + ")");
    return expected;
  }
  static std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(calls);
    return taken;
  }
};

TEST_F(LoaderCalls, ALoneControlMakesExactlyTheLoadAndReleaseCalls) {
  struct Case {
    const char* file;
    bool binds;
  };
  const Case cases[] = {
      {rec::kFull, true},
      {rec::kNoOptional, true},    // every entry asked for, the optional ones absent
      {rec::kNoAlphaFunc, false},  // the first look-up fails, the others are made all the same
      {rec::kNoVertex2i, false},
      {rec::kNoSwapLayer, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Take();
    HMODULE h = LoadDriver(c.file);
    EXPECT_EQ(h != nullptr, c.binds);
    std::vector<std::string> expected = LoadCalls(c.file);
    if (!c.binds) expected.push_back(std::string("FreeLibrary(") + c.file + ")");
    EXPECT_EQ(Take(), expected);
    UnloadDriver();
    UnloadDriver();  // the second finds nothing bound and frees nothing
    EXPECT_EQ(Take(), c.binds ? std::vector<std::string>{std::string("FreeLibrary(") + c.file + ")"}
                              : std::vector<std::string>{});
  }
}

TEST_F(LoaderCalls, AFileThatDoesNotLoadMakesOnlyTheLoadLibraryCall) {
  for (const char* name : {"no_such_driver.dll", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadDriver(name), nullptr);
    EXPECT_EQ(Take(), std::vector<std::string>{"LoadLibraryA(" + std::string(name) + ") -> NULL"});
  }
}

// A second control naming the bound driver, and one naming another driver: each LoadLibraryA
// reference is given back at once, nothing is looked up again, and the binding's own reference
// is freed only by the last holder.
TEST_F(LoaderCalls, FurtherControlsTakeNoLookUpsAndGiveTheirReferenceBack) {
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  Take();
  EXPECT_NE(LoadDriver(rec::kFull), nullptr);
  EXPECT_EQ(LoadDriver(rec::k3dfxFile), nullptr);
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"LoadLibraryA(recgl.dll)", "FreeLibrary(recgl.dll)",
                                      "LoadLibraryA(3Dfxvgl.dll)", "FreeLibrary(3Dfxvgl.dll)"}));
  UnloadDriver();
  EXPECT_EQ(Take(), std::vector<std::string>{});
  UnloadDriver();
  EXPECT_EQ(Take(), std::vector<std::string>{"FreeLibrary(recgl.dll)"});
}

// dvkGetProcAddress looks the name up when it is called, never at binding time.
TEST_F(LoaderCalls, GetProcAddressLooksUpAtTheCallOnly) {
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  EXPECT_EQ(Take(), LoadCalls(rec::kFull));  // no wglGetProcAddress among the entries
  dvkGetProcAddress("glBegin");
  dvkGetProcAddress("glFancyEXT");
  EXPECT_EQ(Take(), (std::vector<std::string>{"GetProcAddress(recgl.dll,glBegin)",
                                              "GetProcAddress(recgl.dll,glFancyEXT)",
                                              "GetProcAddress(recgl.dll,wglGetProcAddress)"}));
}

}  // namespace
