// TGLICDList and TGLICDDetails: the OpenGL driver DLLs found along a search path of file
// patterns, each with the company, description and version texts of its version resource.
// Only version resources are read; no DLL is ever loaded. The list is walked once per build.
#include "Drevik.h"
#include "discovery/systemdirs.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

TDirectoryQuery GLICDWindowsDirectoryQuery = GetWindowsDirectoryA;
TDirectoryQuery GLICDSystemDirectoryQuery = GetSystemDirectoryA;

namespace {

// The three version texts a record carries, in the order they are read.
struct VersionText {
  const char* Name;
  AnsiString TGLICDDetails::*Field;
};
const VersionText VersionTexts[] = {
    {"CompanyName", &TGLICDDetails::Company},
    {"FileDescription", &TGLICDDetails::Description},
    {"FileVersion", &TGLICDDetails::Version},
};

// The directory part of a pattern with its trailing backslash: ExtractFilePath, less the
// second of two trailing backslashes (so "C:\APP\\*.dll" gives "C:\APP\"). A directory part
// shorter than two characters ("" for "*.dll", "\" for "\*.dll") is kept as it is: the file
// search then looks where the pattern says, and the names found are joined to the same text.
AnsiString DirectoryOf(const AnsiString& pattern) {
  AnsiString directory = ExtractFilePath(pattern);
  const int length = directory.Length();
  if (length >= 2 && directory[length - 1] == '\\') directory.SetLength(length - 1);
  return directory;
}

// A version text that VerQueryValueA returned: up to its terminating zero, never past the end
// of the block. The length the query reports is not used: resource compilers disagree on
// whether it counts the zero, and some write none at all.
AnsiString BoundedText(const std::vector<char>& block, const char* text) {
  const char* begin = block.data();
  const char* end = begin + block.size();
  if (!text || text < begin || text >= end) return AnsiString();
  return AnsiString(text, static_cast<int>(strnlen(text, static_cast<size_t>(end - text))));
}

// The first translation of the block, with its halves exchanged (language in the high and
// code page in the low 16 bits), as the string-table names spell it; false without one.
bool FirstTranslation(const std::vector<char>& block, DWORD& translation) {
  void* table = nullptr;
  UINT size = 0;
  if (!VerQueryValueA(const_cast<char*>(block.data()), "\\VarFileInfo\\Translation", &table, &size))
    return false;
  const char* entry = static_cast<const char*>(table);
  if (!entry || size < sizeof(DWORD) || entry < block.data() ||
      entry + sizeof(DWORD) > block.data() + block.size())
    return false;
  DWORD stored;
  std::memcpy(&stored, entry, sizeof stored);
  translation = (stored << 16) | (stored >> 16);
  return true;
}

// Fills a record from the file's version resource. Always completes: a file without usable
// version data gives empty texts, a missing single text leaves only that field empty.
void ReadDriverDetails(const AnsiString& fileName, TGLICDDetails* details) {
  details->FileName = fileName;
  details->Company = AnsiString();
  details->Description = AnsiString();
  details->Version = AnsiString();
  details->Is3dfx = false;

  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(fileName.c_str(), &handle);
  if (size == 0) return;
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(fileName.c_str(), handle, size, block.data())) return;
  DWORD translation = 0;
  if (!FirstTranslation(block, translation)) return;

  for (const VersionText& text : VersionTexts) {
    // 16 + 8 + 1 + the longest name (15) + 1: the buffer always holds the whole path.
    char path[64];
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%08lx\\%s",
                  static_cast<unsigned long>(translation), text.Name);
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), path, &value, &length)) value = nullptr;
    details->*text.Field = BoundedText(block, static_cast<const char*>(value));
  }

  // The company name is cut out of the description together with the one character after
  // it (normally the separating space).
  const int p = details->Description.Pos(details->Company);
  if (p > 0) {
    const AnsiString& description = details->Description;
    details->Description =
        description.SubString(1, p - 1) +
        description.SubString(p + details->Company.Length() + 1, description.Length());
  }

  details->Is3dfx =
      AnsiLowerCase(details->Company + " " + details->Description + " " + details->Version)
          .Pos("3dfx") > 0;
}

// The line an application shows for an entry: "file.dll - Company Description Version".
AnsiString DisplayText(const TGLICDDetails& details) {
  return ExtractFileName(details.FileName) + " - " + details.Company + " " + details.Description +
         " " + details.Version;
}

}  // namespace

VCL_DEFINE_CLASS(TGLICDDetails)

TGLICDDetails::TGLICDDetails() : Is3dfx(false) {}

TGLICDDetails::~TGLICDDetails() = default;

VCL_DEFINE_CLASS(TGLICDList)

TGLICDList::TGLICDList(TComponent* AOwner)
    : TComponent(AOwner), FDriverList(nullptr), FSearchPath(nullptr) {}

TGLICDList::~TGLICDList() {
  DeleteList();
  delete FSearchPath;
  FSearchPath = nullptr;
}

TStrings* TGLICDList::GetSearchPath() {
  if (FSearchPath) return FSearchPath;
  DeleteList();
  FSearchPath = new TStringList;
  // Every DLL beside the application; the doubled backslash is kept, DirectoryOf drops it.
  FSearchPath->Add(DirectoryOf(Application->ExeName) + "\\*.dll");
  // In the Windows and the system directory only DLLs whose names begin with "open". A
  // directory that cannot be asked for leaves its pattern out.
  for (TDirectoryQuery query : {GLICDWindowsDirectoryQuery, GLICDSystemDirectoryQuery}) {
    char directory[MAX_PATH];
    const UINT length = query(directory, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
      FSearchPath->Add(AnsiString(directory, length) + "\\open*.dll");
  }
  return FSearchPath;
}

void TGLICDList::SetSearchPath(TStrings* path) {
  // The copy is taken before anything is replaced: handing in the component's own list
  // keeps its patterns, and a source that cannot be assigned leaves the old path in place.
  std::unique_ptr<TStringList> copy(new TStringList);
  copy->Assign(path);
  if (FSearchPath)
    FSearchPath->Assign(copy.get());
  else
    FSearchPath = copy.release();
  DeleteList();
}

void TGLICDList::BuildList() {
  TStrings* path = GetSearchPath();
  if (FDriverList) return;
  FDriverList = new TStringList;
  for (int i = 0; i < path->Count(); ++i) {
    const AnsiString pattern = path->Strings(i);
    const AnsiString directory = DirectoryOf(pattern);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      std::unique_ptr<TGLICDDetails> details(new TGLICDDetails);
      ReadDriverDetails(directory + found.cFileName, details.get());
      FDriverList->AddObject(DisplayText(*details), details.get());
      details.release();
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
}

void TGLICDList::DeleteList() {
  if (!FDriverList) return;
  for (int i = 0; i < FDriverList->Count(); ++i) {
    delete FDriverList->Objects(i);
    FDriverList->PutObject(i, nullptr);
  }
  delete FDriverList;
  FDriverList = nullptr;
}

int TGLICDList::GetCount() {
  BuildList();
  return FDriverList->Count();
}

TGLICDDetails* TGLICDList::GetDetail(int index) {
  BuildList();
  return static_cast<TGLICDDetails*>(FDriverList->Objects(index));
}

int TGLICDList::FilenameToIndex(const AnsiString& name) {
  // The entry of that very path wins wherever it stands; only then does the first entry with
  // that file name in any directory, so a path in a later directory is not taken for an
  // earlier file of the same name.
  const AnsiString upperName = AnsiUpperCase(name);
  const int count = GetCount();
  for (int i = 0; i < count; ++i)
    if (upperName == AnsiUpperCase(GetDetail(i)->FileName)) return i;
  const AnsiString fileName = ExtractFileName(upperName);
  for (int i = 0; i < count; ++i)
    if (SameText(fileName, ExtractFileName(GetDetail(i)->FileName))) return i;
  return 0;
}

TStrings* TGLICDList::GetList() {
  BuildList();
  return FDriverList;
}
