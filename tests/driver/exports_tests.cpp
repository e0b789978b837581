// The built Drevik.dll as an application links it, from C and C++ through its import library:
// every dvk driver function is exported under its plain name only, and each plain forwarder's
// code is one indirect jump through consecutive slots of one table.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Drevik.h"
#include "driver/driver.h"  // the entry counts, derived from the list
#include "entry_samples.h"

extern "C" {
typedef void (*DrevikAnyFn)(void);
int DrevikExportsFromC(DrevikAnyFn* out);
int DrevikUnboundCallsFromC(void);
const char* DrevikVersionFromC(void);
}

namespace {

HMODULE Package() { return GetModuleHandleA("Drevik.dll"); }

// Where each export of a loaded module lies: its name and the flags of the section holding it.
struct ExportPlace {
  std::string name;
  DWORD characteristics;
};

std::vector<ExportPlace> ExportPlaces(HMODULE module) {
  auto base = reinterpret_cast<const unsigned char*>(module);
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  auto names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  auto ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
  auto functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
  const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
  std::vector<ExportPlace> result;
  for (DWORD i = 0; i < exports->NumberOfNames; i++) {
    DWORD rva = functions[ordinals[i]];
    ExportPlace place{reinterpret_cast<const char*>(base + names[i]), 0};
    for (WORD s = 0; s < nt->FileHeader.NumberOfSections; s++) {
      const IMAGE_SECTION_HEADER& h = sections[s];
      if (rva >= h.VirtualAddress && rva < h.VirtualAddress + h.Misc.VirtualSize)
        place.characteristics = h.Characteristics;
    }
    result.push_back(place);
  }
  return result;
}

// The export names of a loaded module, in the order of its export directory.
std::vector<std::string> ExportNames(HMODULE module) {
  std::vector<std::string> result;
  for (const ExportPlace& place : ExportPlaces(module)) result.push_back(place.name);
  return result;
}

struct Export {
  const char* name;
  DrevikAnyFn cpp;  // the address as this C++ file links it
  bool plain;       // a plain forwarder (required entry)
};

#define DVK_EXPORT_ROW(kind, result, prefix, name, params, args) \
  {"dvk" #name, reinterpret_cast<DrevikAnyFn>(&dvk##name), std::string(#kind) == "REQ"},

std::vector<Export> Exports() {
  std::vector<Export> rows = {DVK_ENTRIES(DVK_EXPORT_ROW)};
  rows.push_back({"dvkGetProcAddress", reinterpret_cast<DrevikAnyFn>(&dvkGetProcAddress), false});
  rows.push_back({"dvkLoadProc", reinterpret_cast<DrevikAnyFn>(&dvkLoadProc), false});
  rows.push_back({"dvkVersionString", reinterpret_cast<DrevikAnyFn>(&dvkVersionString), false});
  return rows;
}

TEST(PackageExports, EveryDriverFunctionLinksFromCAndCppUnderItsPlainName) {
  ASSERT_NE(Package(), nullptr);
  std::vector<Export> rows = Exports();
  // Every entry's wrapper, then dvkGetProcAddress, dvkLoadProc and dvkVersionString.
  ASSERT_EQ(rows.size(), DriverEntryCount + 3u);
  std::vector<DrevikAnyFn> fromC(rows.size());
  ASSERT_EQ(DrevikExportsFromC(fromC.data()), int(rows.size()));
  for (size_t i = 0; i < rows.size(); i++) {
    SCOPED_TRACE(rows[i].name);
    FARPROC plain = GetProcAddress(Package(), rows[i].name);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(reinterpret_cast<DrevikAnyFn>(plain), rows[i].cpp);
    EXPECT_EQ(reinterpret_cast<DrevikAnyFn>(plain), fromC[i]);
  }
}

TEST(PackageExports, NoExportNameIsDecorated) {
  std::vector<std::string> names = ExportNames(Package());
  std::set<std::string> all(names.begin(), names.end());
  for (const Export& e : Exports()) EXPECT_EQ(all.count(e.name), 1u) << e.name;
  for (const std::string& n : names) EXPECT_EQ(n.find('@'), std::string::npos) << n;
}

// The package exports its interface only: functions, and the read-only type data of its classes.
// No variable is exported that code elsewhere in the process could write to.
TEST(PackageExports, NoExportIsWritableData) {
  std::vector<ExportPlace> places = ExportPlaces(Package());
  ASSERT_FALSE(places.empty());
  int code = 0;
  for (const ExportPlace& e : places) {
    SCOPED_TRACE(e.name);
    ASSERT_NE(e.characteristics, 0u) << "outside every section";
    EXPECT_EQ(e.characteristics & IMAGE_SCN_MEM_WRITE, 0u);
    if (e.characteristics & IMAGE_SCN_MEM_EXECUTE) code++;
  }
  EXPECT_GE(code, int(Exports().size()));  // at least the dvk functions
  for (const char* seam : {"GLICDWindowsDirectoryQuery", "GLICDSystemDirectoryQuery"})
    EXPECT_EQ(GetProcAddress(Package(), seam), nullptr) << seam;
}

// The same property the build checks by disassembly, seen in the loaded code: FF 25 <operand>,
// with slot n of the list at table + (n-1) pointers. The operand is the slot's address on i686 and
// its distance from the end of the jump on x86_64.
TEST(PackageExports, EachPlainForwarderIsOneIndirectJumpThroughItsSlot) {
  std::vector<Export> rows = Exports();
  uintptr_t table = 0;
  int checked = 0;
  for (size_t i = 0; i < DriverEntryCount; i++) {
    if (!rows[i].plain) continue;
    SCOPED_TRACE(rows[i].name);
    auto code = reinterpret_cast<const unsigned char*>(GetProcAddress(Package(), rows[i].name));
    ASSERT_EQ(code[0], 0xFF);
    ASSERT_EQ(code[1], 0x25);
    int32_t operand;
    std::memcpy(&operand, code + 2, 4);
#if defined(_WIN64)
    uintptr_t slot = reinterpret_cast<uintptr_t>(code + 6) + intptr_t(operand);
#else
    uintptr_t slot = uint32_t(operand);
#endif
    if (i == 0) table = slot;
    EXPECT_EQ(slot, table + sizeof(void*) * i);
    checked++;
  }
  EXPECT_EQ(checked, DriverRequiredCount);
}

// Nothing in this program binds a driver: the table is as the package was loaded.
TEST(PackageExports, EveryPlainWrapperOfTheUnboundPackageReturnsZero) {
  EXPECT_EQ(samples::ExpectEveryPlainWrapperAnswersZero(), DriverRequiredCount);
  EXPECT_EQ(samples::ExpectEveryPlainWrapperAnswersZero(),
            DriverRequiredCount);  // the stack is as it was
}

TEST(PackageExports, UnboundPackageGivesGdiAnswersAndNoLookUps) {
  EXPECT_EQ(DrevikUnboundCallsFromC(), 0);
  PIXELFORMATDESCRIPTOR pfd = {};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  EXPECT_EQ(dvkChoosePixelFormat(nullptr, &pfd), 0);
  EXPECT_EQ(dvkDescribePixelFormat(nullptr, 1, sizeof pfd, &pfd), 0);
  EXPECT_EQ(dvkSetPixelFormat(nullptr, 1, &pfd), 0);
  EXPECT_EQ(dvkSwapBuffers(nullptr), 0);
  EXPECT_EQ(dvkGetProcAddress("glReadPixels"), nullptr);
  EXPECT_EQ(dvkLoadProc("glReadPixels"), nullptr);
}

// The package's version text is the header's, from C and C++, and the same text each call.
TEST(PackageExports, VersionStringIsTheHeadersVersion) {
  const std::string expected = std::to_string(DREVIK_VERSION_MAJOR) + "." +
                               std::to_string(DREVIK_VERSION_MINOR) + "." +
                               std::to_string(DREVIK_VERSION_PATCH);
  ASSERT_NE(dvkVersionString(), nullptr);
  EXPECT_EQ(std::string(dvkVersionString()), expected);
  EXPECT_EQ(dvkVersionString(), dvkVersionString());
  ASSERT_NE(DrevikVersionFromC(), nullptr);
  EXPECT_EQ(std::string(DrevikVersionFromC()), expected);
}

#if !DREVIK_VERSION_AT_LEAST(DREVIK_VERSION_MAJOR, DREVIK_VERSION_MINOR, DREVIK_VERSION_PATCH)
#error "DREVIK_VERSION_AT_LEAST does not hold for the header's own version in #if"
#endif

// DREVIK_VERSION_AT_LEAST around the header's own version: each part decides only when the parts
// before it are equal.
TEST(PackageExports, VersionAtLeastComparesMajorThenMinorThenPatch) {
  constexpr int M = DREVIK_VERSION_MAJOR, m = DREVIK_VERSION_MINOR, p = DREVIK_VERSION_PATCH;
  struct Case {
    int major, minor, patch;
    bool atLeast;
  };
  const Case cases[] = {
      {M, m, p, true},      {M, m, p - 1, true},
      {M, m, p + 1, false}, {M, m - 1, p + 99, true},
      {M, m + 1, 0, false}, {M - 1, m + 99, p + 99, true},
      {M + 1, 0, 0, false}, {M + 1, m - 99, p - 99, false},
      {0, 0, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bool(DREVIK_VERSION_AT_LEAST(c.major, c.minor, c.patch)), c.atLeast)
        << c.major << "." << c.minor << "." << c.patch;
}

}  // namespace
