// The built package Drevik.dll as the framework loads it: description and requirement, loading
// without registering, the palette after Register, the bitmaps, icon and version resource read
// back with Win32's resource functions, and an import table without any OpenGL library.
// The program links only the framework, so Drevik.dll is in the process only while a test loads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "package_fixture.h"
#include "vcl.h"

namespace {

bool InProcess(const char* dll) { return GetModuleHandleA(dll) != nullptr; }

std::vector<std::string> ClassNames(const TPalettePage& page) {
  std::vector<std::string> names;
  for (TClass c : page.Classes) names.push_back(c->Name);
  return names;
}

// The package opened as data: its resources without its code.
class PackageData {
 public:
  PackageData()
      : module_(LoadLibraryExA(PackagePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
  ~PackageData() {
    if (module_) FreeLibrary(module_);
  }
  HMODULE Module() const { return module_; }
  // The bytes of a resource; "" when there is none.
  std::string Resource(const char* name, const char* type) const {
    HRSRC r = FindResourceA(module_, name, type);
    if (!r) return std::string();
    const char* p = static_cast<const char*>(LockResource(LoadResource(module_, r)));
    return p ? std::string(p, SizeofResource(module_, r)) : std::string();
  }

 private:
  HMODULE module_;
};

BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names) {
  reinterpret_cast<std::set<std::string>*>(names)->insert(IS_INTRESOURCE(name) ? "#" : name);
  return TRUE;
}

TEST(PackageTest, DescribesItselfInSixteenBitTextAndRequiresOnlyVCL35) {
  TPackageInfo info = ReadPackageInfo(PackagePath());
  EXPECT_EQ(info.Description, "OpenGL component for Ostrim");
  ASSERT_EQ(info.Requires.size(), 1u);
  EXPECT_EQ(info.Requires[0], "VCL35");
  // The resource itself: UTF-16LE code units, nothing before or after them.
  const std::wstring text = L"OpenGL component for Ostrim";
  PackageData data;
  EXPECT_EQ(data.Resource("DESCRIPTION", RT_RCDATA),
            std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
  EXPECT_FALSE(InProcess("Drevik.dll"));
}

TEST(PackageTest, LoadingWithoutRegisterLeavesThePaletteAndLoadsNoDriver) {
  ClearPalette();
  HMODULE m = LoadPackage(PackagePath());
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(GetPalette().empty());
  EXPECT_EQ(GetClass("TDrevik"), nullptr);
  EXPECT_EQ(GetClass("TGLICDList"), nullptr);
  for (const char* dll : OpenGLLibraries) EXPECT_FALSE(InProcess(dll)) << dll;
  // The framework first, then the package.
  std::vector<TPackageInfo> loaded = LoadedPackages();
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_TRUE(SameText(ExtractFileName(loaded[0].FileName), "vcl35.dll"));
  EXPECT_TRUE(SameText(ExtractFileName(loaded[1].FileName), "Drevik.dll"));
  UnloadPackage(m);
  EXPECT_FALSE(InProcess("Drevik.dll"));
  EXPECT_TRUE(LoadedPackages().empty());
  EXPECT_TRUE(GetPalette().empty());
}

TEST(PackageTest, RegisterPutsTDrevikThenTGLICDListOnPageOstrimAndNothingElse) {
  ClearPalette();
  HMODULE m = LoadPackage(PackagePath());
  RegisterPackage(m);
  std::vector<TPalettePage> palette = GetPalette();
  ASSERT_EQ(palette.size(), 1u);
  EXPECT_EQ(palette[0].Name, "Ostrim");
  EXPECT_EQ(ClassNames(palette[0]), (std::vector<std::string>{"TDrevik", "TGLICDList"}));
  // Both come from the package, and each has its bitmap named after it in upper case.
  PackageData data;
  for (TClass c : palette[0].Classes) {
    SCOPED_TRACE(c->Name);
    HMODULE owner = nullptr;
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<const char*>(c), &owner);
    EXPECT_EQ(owner, m);
    EXPECT_FALSE(data.Resource(AnsiUpperCase(c->Name).c_str(), RT_BITMAP).empty());
  }
  // Registering creates nothing: no other class, no driver.
  EXPECT_EQ(GetClass("TGLICDDetails"), nullptr);
  for (const char* dll : OpenGLLibraries) EXPECT_FALSE(InProcess(dll)) << dll;
  UnloadPackage(m);
  EXPECT_TRUE(GetPalette().empty());
  EXPECT_EQ(GetClass("TDrevik"), nullptr);
}

// The bitmap resource is the committed picture without its file header, and Win32 reads it as
// 24 x 24 pixels in 16 colours.
TEST(PackageTest, PaletteBitmapsAre24By24In16ColoursAndDrawn) {
  PackageData data;
  ASSERT_NE(data.Module(), nullptr);
  std::set<std::string> names;
  EnumResourceNamesA(data.Module(), RT_BITMAP, CollectName, reinterpret_cast<LONG_PTR>(&names));
  EXPECT_EQ(names, (std::set<std::string>{"TDREVIK", "TGLICDLIST"}));
  const struct {
    const char* Name;
    const char* File;
  } bitmaps[] = {
      {"TDREVIK", "tdrevik.bmp"},
      {"TGLICDLIST", "tglicdlist.bmp"},
  };
  std::vector<std::string> pixels;
  for (const auto& b : bitmaps) {
    SCOPED_TRACE(b.Name);
    std::string res = data.Resource(b.Name, RT_BITMAP);
    ASSERT_GE(res.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER h;
    std::memcpy(&h, res.data(), sizeof h);
    EXPECT_EQ(h.biWidth, 24);
    EXPECT_EQ(std::abs(h.biHeight), 24);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 4);
    EXPECT_EQ(h.biCompression, DWORD(BI_RGB));
    // 40 bytes of header, 16 palette entries, 24 rows of 12 bytes.
    EXPECT_EQ(res.size(), 40u + 16 * 4 + 24 * 12);
    std::string file = ReadFileBytes(PackageImageDir() + "\\" + b.File);
    ASSERT_GT(file.size(), 14u);
    EXPECT_EQ(res, file.substr(14)) << "the built package carries an older " << b.File;

    HANDLE bmp = LoadImageA(data.Module(), b.Name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    ASSERT_NE(bmp, nullptr);
    DIBSECTION dib = {};
    ASSERT_EQ(GetObjectA(bmp, sizeof dib, &dib), int(sizeof dib));
    EXPECT_EQ(dib.dsBm.bmWidth, 24);
    EXPECT_EQ(dib.dsBm.bmHeight, 24);
    EXPECT_EQ(dib.dsBmih.biBitCount, 4);
    DeleteObject(bmp);

    // A picture, not a blank: at least five of the sixteen colours appear.
    std::string bits = res.substr(40 + 16 * 4);
    std::set<int> colours;
    for (unsigned char byte : bits) {
      colours.insert(byte >> 4);
      colours.insert(byte & 15);
    }
    EXPECT_GE(colours.size(), 5u);
    pixels.push_back(bits);
  }
  EXPECT_NE(pixels[0], pixels[1]);
}

TEST(PackageTest, IconIs32By32) {
  PackageData data;
  HANDLE icon = LoadImageA(data.Module(), "MAINICON", IMAGE_ICON, 32, 32, 0);
  ASSERT_NE(icon, nullptr);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(static_cast<HICON>(icon), &info));
  BITMAP mask = {};
  GetObjectA(info.hbmMask, sizeof mask, &mask);
  EXPECT_EQ(mask.bmWidth, 32);
  DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  DestroyIcon(static_cast<HICON>(icon));
}

TEST(PackageTest, VersionResourceIs1000WithEmptyCompanyDescriptionAndProduct) {
  AnsiString path = PackagePath();
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &len));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);  // 1.0
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);  // .0.0
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000000u);
  EXPECT_EQ(fixed->dwFileType, DWORD(VFT_DLL));

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &len));
  ASSERT_GE(len, 4u);
  char prefix[64];
  wsprintfA(prefix, "\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
  const struct {
    const char* Name;
    const char* Value;
  } strings[] = {
      {"CompanyName", ""},        {"FileDescription", ""},       {"ProductName", ""},
      {"FileVersion", "1.0.0.0"}, {"ProductVersion", "1.0.0.0"},
  };
  for (const auto& s : strings) {
    SCOPED_TRACE(s.Name);
    char* value = nullptr;
    len = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), (std::string(prefix) + s.Name).c_str(),
                               reinterpret_cast<void**>(&value), &len));
    EXPECT_STREQ(len ? value : "", s.Value);
  }
}

TEST(PackageTest, ImportTableNamesNoOpenGLLibraryNorEntry) {
  PeImports imports = ReadImports(ReadFileBytes(PackagePath()));
  ASSERT_TRUE(imports.Valid);
  std::set<std::string> dlls;
  for (const std::string& dll : imports.Dlls) dlls.insert(AnsiLowerCase(dll.c_str()).c_str());
  // The reading works: the framework and GDI32 (pixel formats, buffer swaps) are there.
  EXPECT_EQ(dlls.count("vcl35.dll"), 1u);
  EXPECT_EQ(dlls.count("gdi32.dll"), 1u);
  for (const std::string& dll : dlls) {
    for (const char* gl : OpenGLLibraries) EXPECT_NE(dll, gl);
    EXPECT_EQ(dll.find("opengl"), std::string::npos) << dll;
  }
  // Pixel formats and buffer swaps come from GDI32 by name.
  EXPECT_NE(std::find(imports.Functions.begin(), imports.Functions.end(), "ChoosePixelFormat"),
            imports.Functions.end());
  // No GL or WGL entry is taken by name from any library.
  for (const std::string& fn : imports.Functions) {
    bool gl = fn.size() > 2 && fn.compare(0, 2, "gl") == 0 &&
              std::isupper(static_cast<unsigned char>(fn[2]));
    bool wgl = fn.compare(0, 3, "wgl") == 0;
    EXPECT_FALSE(gl || wgl) << fn;
  }
}

}  // namespace
