// Package loading: description and requirements from resources, required packages first,
// initialization and finalization, and nothing left loaded after a failure.
#include <gtest/gtest.h>

#include <string>

#include "vcl.h"

namespace {

typedef int(__stdcall* CountProc)();

int Count(HMODULE m, const char* name) {
  auto proc = reinterpret_cast<CountProc>(reinterpret_cast<void*>(GetProcAddress(m, name)));
  return proc ? proc() : -1;
}

bool InProcess(const char* dll) { return GetModuleHandleA(dll) != nullptr; }

TEST(PackageTest, TheFrameworkIsAPackageThatRequiresNothing) {
  TPackageInfo info = ReadPackageInfo("vcl35.dll");
  EXPECT_EQ(info.Description, "VCL35 visual component framework runtime package");
  EXPECT_TRUE(info.Requires.empty());
}

TEST(PackageTest, DescriptionAndRequirementsAreReadWithoutRunningThePackage) {
  TPackageInfo info = ReadPackageInfo("vcltest_pkg_b.dll");
  EXPECT_EQ(info.Description, "Test package B");
  ASSERT_EQ(info.Requires.size(), 2u);
  EXPECT_EQ(info.Requires[0], "VCL35");
  EXPECT_EQ(info.Requires[1], "vcltest_pkg_a");
  EXPECT_TRUE(SameText(ExtractFileName(info.FileName), "vcltest_pkg_b.dll"));
  EXPECT_FALSE(InProcess("vcltest_pkg_b.dll"));
}

TEST(PackageTest, RequiredPackagesLoadFirstAndUnloadLast) {
  HMODULE b = LoadPackage("vcltest_pkg_b.dll");
  ASSERT_NE(b, nullptr);
  HMODULE a = GetModuleHandleA("vcltest_pkg_a.dll");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Count(a, "PackageInitCount"), 1);
  EXPECT_EQ(Count(b, "PackageInitCount"), 1);
  std::vector<TPackageInfo> loaded = LoadedPackages();
  ASSERT_EQ(loaded.size(), 3u);  // VCL35, A, B: each before the one that needs it
  EXPECT_TRUE(SameText(ExtractFileName(loaded[0].FileName), "vcl35.dll"));
  EXPECT_TRUE(SameText(ExtractFileName(loaded[1].FileName), "vcltest_pkg_a.dll"));
  EXPECT_TRUE(SameText(ExtractFileName(loaded[2].FileName), "vcltest_pkg_b.dll"));
  // Loading A again only counts: no second initialization.
  EXPECT_EQ(LoadPackage("vcltest_pkg_a.dll"), a);
  EXPECT_EQ(Count(a, "PackageInitCount"), 1);
  UnloadPackage(b);
  EXPECT_FALSE(InProcess("vcltest_pkg_b.dll"));
  EXPECT_TRUE(InProcess("vcltest_pkg_a.dll"));  // still held by the second load
  EXPECT_EQ(Count(a, "PackageFinalCount"), 0);
  UnloadPackage(a);
  EXPECT_FALSE(InProcess("vcltest_pkg_a.dll"));
  EXPECT_TRUE(LoadedPackages().empty());
  EXPECT_THROW(UnloadPackage(a), EPackageError);
}

// What the test packages noted in VCLTEST_PKG_LOG since the last call; the log starts empty.
std::string TakeLog() {
  char log[512] = "";
  GetEnvironmentVariableA("VCLTEST_PKG_LOG", log, sizeof log);
  SetEnvironmentVariableA("VCLTEST_PKG_LOG", nullptr);
  return log;
}

TEST(PackageTest, InitializationRunsRequiredFirstAndFinalizationInReverse) {
  TakeLog();
  HMODULE b = LoadPackage("vcltest_pkg_b.dll");
  EXPECT_EQ(TakeLog(), "a+ b+ ");
  UnloadPackage(b);  // B's finalization runs before its requirement A is freed
  EXPECT_EQ(TakeLog(), "b- a- ");
  // A requirement that was initialized is finalized again when the package itself fails.
  EXPECT_THROW(LoadPackage("vcltest_pkg_badinit.dll"), EPackageError);
  EXPECT_EQ(TakeLog(), "a+ badinit+ a- ");
  EXPECT_TRUE(LoadedPackages().empty());
}

TEST(PackageTest, LoadingDoesNotRegisterAndRegisterFillsThePalette) {
  ClearPalette();
  HMODULE a = LoadPackage("vcltest_pkg_a.dll");
  EXPECT_TRUE(GetPalette().empty());
  EXPECT_EQ(GetClass("TPkgWidgetA"), nullptr);
  RegisterPackage(a);
  std::vector<TPalettePage> palette = GetPalette();
  ASSERT_EQ(palette.size(), 1u);
  EXPECT_EQ(palette[0].Name, "Testing");
  ASSERT_EQ(palette[0].Classes.size(), 1u);
  EXPECT_STREQ(palette[0].Classes[0]->Name, "TPkgWidgetA");
  TComponent* c = CreateComponent(FindClass("TPkgWidgetA"), nullptr);
  EXPECT_EQ(c->ClassName(), "TPkgWidgetA");
  delete c;
  // Unloading takes the package's classes out of the registry and the palette.
  UnloadPackage(a);
  EXPECT_TRUE(GetPalette().empty());
  EXPECT_EQ(GetClass("TPkgWidgetA"), nullptr);
}

TEST(PackageTest, FailuresNameTheCauseAndLeaveNothingLoaded) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  AnsiString text = AnsiString(dir) + "vcltest_not_a_dll.dll";
  FILE* f = std::fopen(text.c_str(), "wb");
  std::fputs("this is not a DLL", f);
  std::fclose(f);
  const struct {
    const char* What;
    AnsiString File;
    const char* Fragment;
  } cases[] = {
      {"missing required package", "vcltest_pkg_missing.dll",
       "requires package vcltest_no_such_package, which cannot be found"},
      {"not a package", "vcltest_pkg_plain.dll", "is not a package"},
      {"not a DLL", text, "not a DLL"},
      {"no such file", "vcltest_no_such_file.dll", "Cannot find package vcltest_no_such_file.dll"},
      {"initialization fails", "vcltest_pkg_badinit.dll", "the test package refuses to start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    try {
      LoadPackage(c.File);
      ADD_FAILURE() << "no error";
    } catch (const EPackageError& e) {
      EXPECT_TRUE(e.Message.Pos(c.Fragment)) << e.Message;
    }
    EXPECT_TRUE(LoadedPackages().empty());
    // The required package that loaded before the failure is gone again too.
    EXPECT_FALSE(InProcess("vcltest_pkg_a.dll"));
    EXPECT_FALSE(InProcess("vcltest_pkg_missing.dll"));
    EXPECT_FALSE(InProcess("vcltest_pkg_plain.dll"));
    EXPECT_FALSE(InProcess("vcltest_pkg_badinit.dll"));
  }
  DeleteFileA(text.c_str());
  EXPECT_THROW(RegisterPackage(GetModuleHandleA("vcl35.dll")), EPackageError);
}

}  // namespace
