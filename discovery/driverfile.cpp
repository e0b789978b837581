// IsOpenGLDriver: whether a file is an OpenGL driver DLL the package can bind, told from its
// export table alone. The file is mapped read-only and its PE headers are walked with every
// offset checked against the file's size; the DLL is never loaded, so none of its code runs.
#include "Drevik.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// The exports a driver must have: the required entries of the one entry list.
#define DVK_DRIVER_NAME(kind, result, prefix, name, params, args) \
  DVK_DRIVER_NAME_##kind(#prefix #name)
#define DVK_DRIVER_NAME_REQ(text) text,
#define DVK_DRIVER_NAME_OPT(text)
const char* const RequiredExports[] = {DVK_ENTRIES(DVK_DRIVER_NAME)};
#undef DVK_DRIVER_NAME
#undef DVK_DRIVER_NAME_REQ
#undef DVK_DRIVER_NAME_OPT

// A read-only view of a whole file; empty when the file cannot be opened or mapped.
class FileView {
 public:
  explicit FileView(const char* FileName) {
    FFile = CreateFileA(FileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (FFile == INVALID_HANDLE_VALUE) return;
    DWORD high = 0;
    DWORD low = GetFileSize(FFile, &high);
    if (low == INVALID_FILE_SIZE || high != 0 || low == 0) return;
    FMapping = CreateFileMappingA(FFile, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!FMapping) return;
    FData = static_cast<const unsigned char*>(MapViewOfFile(FMapping, FILE_MAP_READ, 0, 0, 0));
    if (!FData) return;
    FSize = low;
    for (DWORD i = FSize; i-- > 0;)
      if (!FData[i]) {
        FHasZero = true;
        FLastZero = i;
        break;
      }
  }
  ~FileView() {
    if (FData) UnmapViewOfFile(FData);
    if (FMapping) CloseHandle(FMapping);
    if (FFile != INVALID_HANDLE_VALUE) CloseHandle(FFile);
  }
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;

  // Count bytes at Offset, or null when they do not all lie in the file.
  const unsigned char* At(DWORD Offset, DWORD Count) const {
    if (!FData || Offset > FSize || Count > FSize - Offset) return nullptr;
    return FData + Offset;
  }
  // The zero-terminated text at Offset, or null when its terminating zero is not in the file:
  // a zero follows Offset exactly when the file's last zero byte does.
  const char* String(DWORD Offset) const {
    if (!At(Offset, 1) || !FHasZero || Offset > FLastZero) return nullptr;
    return reinterpret_cast<const char*>(FData + Offset);
  }
  template <class T>
  const T* Record(DWORD Offset) const {
    return reinterpret_cast<const T*>(At(Offset, sizeof(T)));
  }

 private:
  HANDLE FFile = INVALID_HANDLE_VALUE;
  HANDLE FMapping = nullptr;
  const unsigned char* FData = nullptr;
  DWORD FSize = 0;
  bool FHasZero = false;
  DWORD FLastZero = 0;  // where the last zero byte of the file is, if it has one
};

// The file offset of a relative virtual address, through the section that holds it; false when
// no section's raw data holds it.
bool RvaToOffset(const IMAGE_SECTION_HEADER* Sections, int Count, DWORD Rva, DWORD& Offset) {
  for (int i = 0; i < Count; ++i) {
    const IMAGE_SECTION_HEADER& s = Sections[i];
    DWORD size = std::max(s.Misc.VirtualSize, s.SizeOfRawData);
    if (Rva >= s.VirtualAddress && Rva - s.VirtualAddress < size) {
      DWORD into = Rva - s.VirtualAddress;
      if (into >= s.SizeOfRawData) return false;
      Offset = s.PointerToRawData + into;
      return true;
    }
  }
  return false;
}

// The machine of the process: a DLL of another one cannot be loaded into it.
#if defined(_WIN64)
constexpr WORD OwnMachine = IMAGE_FILE_MACHINE_AMD64;
#else
constexpr WORD OwnMachine = IMAGE_FILE_MACHINE_I386;
#endif

// A DLL's export name table as it lies in the file: Count relative addresses of zero-terminated
// names, read through the file's sections.
struct NameTable {
  const FileView* File = nullptr;
  const IMAGE_SECTION_HEADER* Sections = nullptr;
  int SectionCount = 0;
  const DWORD* Rvas = nullptr;
  DWORD Count = 0;

  // The I-th name, or null when it does not lie in the file.
  const char* Name(DWORD I) const {
    DWORD at = 0;
    return RvaToOffset(Sections, SectionCount, Rvas[I], at) ? File->String(at) : nullptr;
  }
};

// The export name table of a DLL of the process's own architecture (IMAGE_NT_HEADERS is PE32 in
// a 32-bit process, PE32+ in a 64-bit one); false when the file is no such DLL or its tables
// leave it. The names themselves are not looked at yet.
bool ExportNames(const FileView& File, NameTable& Names) {
  auto dos = File.Record<IMAGE_DOS_HEADER>(0);
  if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew < 0) return false;
  auto nt = File.Record<IMAGE_NT_HEADERS>(DWORD(dos->e_lfanew));
  if (!nt || nt->Signature != IMAGE_NT_SIGNATURE) return false;
  // Only a DLL of the process's own architecture can be its driver.
  if (nt->FileHeader.Machine != OwnMachine || !(nt->FileHeader.Characteristics & IMAGE_FILE_DLL) ||
      nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC ||
      nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXPORT)
    return false;
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (dir.VirtualAddress == 0 || dir.Size == 0) return false;

  int count = nt->FileHeader.NumberOfSections;
  DWORD sectionsAt = DWORD(dos->e_lfanew) + offsetof(IMAGE_NT_HEADERS, OptionalHeader) +
                     nt->FileHeader.SizeOfOptionalHeader;
  auto sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
      File.At(sectionsAt, count * sizeof(IMAGE_SECTION_HEADER)));
  if (!sections) return false;
  // A file cut short, which no loader would map, is no driver even where its exports survive.
  for (int i = 0; i < count; ++i)
    if (sections[i].SizeOfRawData &&
        !File.At(sections[i].PointerToRawData, sections[i].SizeOfRawData))
      return false;

  DWORD at = 0;
  if (!RvaToOffset(sections, count, dir.VirtualAddress, at)) return false;
  auto exports = File.Record<IMAGE_EXPORT_DIRECTORY>(at);
  if (!exports || exports->NumberOfNames > 0x10000) return false;
  if (exports->NumberOfNames == 0) return true;
  DWORD namesAt = 0;
  if (!RvaToOffset(sections, count, exports->AddressOfNames, namesAt)) return false;
  auto names =
      reinterpret_cast<const DWORD*>(File.At(namesAt, exports->NumberOfNames * sizeof(DWORD)));
  if (!names) return false;
  Names = {&File, sections, count, names, exports->NumberOfNames};
  return true;
}

// Whether every name of the table lies in the file and the required exports are all among them.
// A well-formed file lists its names in ascending byte order (the loader's own look-up relies on
// it): the one pass that checks the names checks that order too, and the table is then searched
// in place; only a table out of order is sorted first, as pointers to its names.
bool HasRequiredExports(const NameTable& Names) {
  auto less = [](const char* A, const char* B) { return std::strcmp(A, B) < 0; };
  bool sorted = true;
  const char* previous = nullptr;
  for (DWORD i = 0; i < Names.Count; ++i) {
    const char* name = Names.Name(i);
    if (!name) return false;
    if (sorted && previous && less(name, previous)) sorted = false;
    previous = name;
  }
  if (!sorted) {
    std::vector<const char*> names(Names.Count);
    for (DWORD i = 0; i < Names.Count; ++i) names[i] = Names.Name(i);
    std::sort(names.begin(), names.end(), less);
    for (const char* required : RequiredExports)
      if (!std::binary_search(names.begin(), names.end(), required, less)) return false;
    return true;
  }
  for (const char* required : RequiredExports) {
    DWORD low = 0, high = Names.Count;  // the name, if there, is at an index in [low, high)
    while (low < high) {
      const DWORD middle = low + (high - low) / 2;
      const int order = std::strcmp(Names.Name(middle), required);
      if (order == 0) break;
      if (order < 0)
        low = middle + 1;
      else
        high = middle;
    }
    if (low >= high) return false;
  }
  return true;
}

}  // namespace

extern "C" DVK_API BOOL WINAPI IsOpenGLDriver(const char* FileName) {
  if (!FileName || !*FileName) return FALSE;
  FileView file(FileName);
  NameTable names;
  if (!ExportNames(file, names)) return FALSE;
  return HasRequiredExports(names) ? TRUE : FALSE;
}
