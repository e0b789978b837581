// Packages of VCL35: reads a package's description and requirements from its resources,
// loads required packages first, runs the unit initialization and finalization, and
// leaves nothing loaded when any step fails.
#include "vcl/packages.h"

#include <algorithm>

namespace {

typedef void(__stdcall* TPackageProc)();

struct LoadedPackage {
  HMODULE Module;
  TPackageInfo Info;
  int Refs;
  std::vector<HMODULE> Required;
};

std::vector<LoadedPackage>& Packages() {
  static std::vector<LoadedPackage> packages;
  return packages;
}

AnsiString ErrorText(DWORD code) { return FormatStr("Win32 error %lu", code); }

bool ReadResource(HMODULE m, const char* name, std::string& out) {
  HRSRC r = FindResourceA(m, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (!r) return false;
  HGLOBAL g = LoadResource(m, r);
  const char* p = g ? static_cast<const char*>(LockResource(g)) : nullptr;
  if (!p) return false;
  out.assign(p, SizeofResource(m, r));
  return true;
}

// 16-bit text to the ANSI code page; trailing zeros are dropped.
AnsiString FromWide(const std::string& bytes) {
  std::wstring w(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
  while (!w.empty() && w.back() == L'\0') w.pop_back();
  if (w.empty()) return AnsiString();
  int n = WideCharToMultiByte(CP_ACP, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_ACP, 0, w.data(), int(w.size()), &s[0], n, nullptr, nullptr);
  return AnsiString(std::move(s));
}

AnsiString FullPath(const AnsiString& name) {
  char buf[MAX_PATH];
  DWORD n = GetFullPathNameA(name.c_str(), sizeof buf, buf, nullptr);
  return n > 0 && n < sizeof buf ? AnsiString(buf) : name;
}

// The file a package name stands for: the name itself when it exists, else along the DLL
// search path; "" when there is none.
AnsiString LocatePackage(const AnsiString& name) {
  if (FileExists(name)) return FullPath(name);
  char buf[MAX_PATH];
  DWORD n = SearchPathA(nullptr, name.c_str(), nullptr, sizeof buf, buf, nullptr);
  return n > 0 && n < sizeof buf ? AnsiString(buf) : AnsiString();
}

// A required package NAME: NAME.bpl or NAME.dll beside the requiring package, a module of
// that name already in the process, or NAME.dll along the search path.
AnsiString LocateRequired(const AnsiString& name, const AnsiString& dir) {
  for (const char* ext : {".bpl", ".dll"})
    if (FileExists(dir + name + ext)) return FullPath(dir + name + ext);
  for (const char* ext : {".bpl", ".dll"}) {
    if (HMODULE m = GetModuleHandleA((name + ext).c_str())) {
      char buf[MAX_PATH];
      if (GetModuleFileNameA(m, buf, sizeof buf)) return AnsiString(buf);
    }
  }
  return LocatePackage(name + ".dll");
}

// The export as written ("Initialize"), as mingw decorates a __stdcall export without
// --kill-at ("Initialize@0"), or as MSVC does without a .def file ("_Initialize@0").
TPackageProc FindProc(HMODULE m, const char* name) {
  FARPROC p = GetProcAddress(m, name);
  if (!p) p = GetProcAddress(m, (AnsiString(name) + "@0").c_str());
  if (!p) p = GetProcAddress(m, ("_" + AnsiString(name) + "@0").c_str());
  return reinterpret_cast<TPackageProc>(p);
}

LoadedPackage* FindLoaded(HMODULE m) {
  for (LoadedPackage& p : Packages())
    if (p.Module == m) return &p;
  return nullptr;
}

HMODULE LoadPackageFile(const AnsiString& path, std::vector<AnsiString>& chain) {
  for (LoadedPackage& p : Packages()) {
    if (SameText(p.Info.FileName, path)) {
      ++p.Refs;
      return p.Module;
    }
  }
  for (const AnsiString& c : chain)
    if (SameText(c, path))
      throw EPackageError("Package " + ExtractFileName(path) + " requires itself");
  TPackageInfo info = ReadPackageInfo(path);
  chain.push_back(path);
  std::vector<HMODULE> required;
  try {
    for (const AnsiString& name : info.Requires) {
      AnsiString file = LocateRequired(name, ExtractFilePath(path));
      if (file.IsEmpty())
        throw EPackageError("Package " + ExtractFileName(path) + " requires package " + name +
                            ", which cannot be found");
      try {
        required.push_back(LoadPackageFile(file, chain));
      } catch (const EPackageError& e) {
        throw EPackageError("Package " + ExtractFileName(path) + " requires package " + name +
                            ": " + e.Message);
      }
    }
    HMODULE m = LoadLibraryA(path.c_str());
    if (!m) throw EPackageError("Cannot load package " + path + ": " + ErrorText(GetLastError()));
    if (TPackageProc init = FindProc(m, "Initialize")) {
      try {
        init();
      } catch (const std::exception& e) {
        UnRegisterModuleClasses(m);
        FreeLibrary(m);
        throw EPackageError("Initialization of package " + ExtractFileName(path) +
                            " failed: " + e.what());
      }
    }
    Packages().push_back(LoadedPackage{m, info, 1, required});
  } catch (...) {
    chain.pop_back();
    for (auto it = required.rbegin(); it != required.rend(); ++it) UnloadPackage(*it);
    throw;
  }
  chain.pop_back();
  return Packages().back().Module;
}

}  // namespace

TPackageInfo ReadPackageInfo(const AnsiString& FileName) {
  AnsiString path = LocatePackage(FileName);
  if (path.IsEmpty()) throw EPackageError("Cannot find package " + FileName);
  HMODULE m = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!m)
    throw EPackageError("Cannot open package " + path + ": not a DLL (" +
                        ErrorText(GetLastError()) + ")");
  TPackageInfo info;
  info.FileName = path;
  std::string text, description;
  bool isPackage = ReadResource(m, "PACKAGEINFO", text);
  if (ReadResource(m, "DESCRIPTION", description)) info.Description = FromWide(description);
  FreeLibrary(m);
  if (!isPackage) throw EPackageError(path + " is not a package: it has no PACKAGEINFO resource");

  TStringList lines;
  lines.SetText(AnsiString(text.c_str()));
  for (int i = 0; i < lines.Count(); ++i) {
    AnsiString line = Trim(lines.Strings(i));
    if (line.IsEmpty() || line[1] == '#') continue;
    int space = line.Pos(" ");
    AnsiString word = space ? line.SubString(1, space - 1) : line;
    AnsiString name = space ? Trim(line.SubString(space + 1, line.Length())) : AnsiString();
    if (!SameText(word, "requires") || name.IsEmpty() || name.Pos(" "))
      throw EPackageError(path + ": line " + IntToStr(i + 1) +
                          " of PACKAGEINFO is not 'requires NAME': " + line);
    info.Requires.push_back(name);
  }
  return info;
}

HMODULE LoadPackage(const AnsiString& FileName) {
  AnsiString path = LocatePackage(FileName);
  if (path.IsEmpty()) throw EPackageError("Cannot find package " + FileName);
  std::vector<AnsiString> chain;
  return LoadPackageFile(path, chain);
}

void UnloadPackage(HMODULE Module) {
  LoadedPackage* p = FindLoaded(Module);
  if (!p) throw EPackageError("The module is not a package loaded by LoadPackage");
  if (--p->Refs > 0) return;
  LoadedPackage done = *p;
  Packages().erase(Packages().begin() + (p - Packages().data()));
  AnsiString failure;
  if (TPackageProc fin = FindProc(done.Module, "Finalize")) {
    try {
      fin();
    } catch (const std::exception& e) {
      failure =
          "Finalization of package " + ExtractFileName(done.Info.FileName) + " failed: " + e.what();
    }
  }
  UnRegisterModuleClasses(done.Module);
  FreeLibrary(done.Module);
  for (auto it = done.Required.rbegin(); it != done.Required.rend(); ++it) UnloadPackage(*it);
  if (!failure.IsEmpty()) throw EPackageError(failure);
}

void RegisterPackage(HMODULE Module) {
  TPackageProc reg = FindProc(Module, "Register");
  if (!reg) throw EPackageError("The package has no Register procedure");
  reg();
}

std::vector<TPackageInfo> LoadedPackages() {
  std::vector<TPackageInfo> out;
  for (const LoadedPackage& p : Packages()) out.push_back(p.Info);
  return out;
}
