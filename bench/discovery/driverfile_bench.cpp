// IsOpenGLDriver against a lean in-place search of the same file, in one run: the recording test
// driver, the system's opengl32.dll and the C++ runtime DLL (a large export table of mangled
// names). The lean peer maps the file, walks the same headers, checks that each name lies in the
// file (its zero found with memchr) and binary-searches the name table in place for each required
// export, taking the table's order on trust; IsOpenGLDriver also checks that order (one strcmp a
// name) and tells a name's zero from where the file's last zero byte is. Rounds rotate between
// the peers after a warm-up; ratios are IsOpenGLDriver over lean, and lean over lean (A/A),
// medians of the rounds.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Drevik.h"
#include "bench_clock.h"
#include "bench_stats.h"

namespace {

const int kWarmUpRounds = 3, kRounds = 21, kCallsPerRound = 40;

#define DVK_BENCH_NAME(kind, result, prefix, name, params, args) \
  DVK_BENCH_NAME_##kind(#prefix #name)
#define DVK_BENCH_NAME_REQ(text) text,
#define DVK_BENCH_NAME_OPT(text)
const char* const Required[] = {DVK_ENTRIES(DVK_BENCH_NAME)};
#undef DVK_BENCH_NAME
#undef DVK_BENCH_NAME_REQ
#undef DVK_BENCH_NAME_OPT

const unsigned char* At(const unsigned char* data, DWORD size, DWORD offset, DWORD count) {
  return offset <= size && count <= size - offset ? data + offset : nullptr;
}

bool Offset(const IMAGE_SECTION_HEADER* s, int n, DWORD rva, DWORD& offset) {
  for (int i = 0; i < n; ++i) {
    DWORD into = rva - s[i].VirtualAddress;
    if (rva >= s[i].VirtualAddress && into < std::max(s[i].Misc.VirtualSize, s[i].SizeOfRawData)) {
      if (into >= s[i].SizeOfRawData) return false;
      offset = s[i].PointerToRawData + into;
      return true;
    }
  }
  return false;
}

// The process's machine, as IsOpenGLDriver accepts it (IMAGE_NT_HEADERS is of the process's kind).
#if defined(_WIN64)
constexpr WORD OwnMachine = IMAGE_FILE_MACHINE_AMD64;
#else
constexpr WORD OwnMachine = IMAGE_FILE_MACHINE_I386;
#endif

bool LeanSearch(const unsigned char* d, DWORD size) {
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(At(d, size, 0, sizeof(IMAGE_DOS_HEADER)));
  if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew < 0) return false;
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      At(d, size, DWORD(dos->e_lfanew), sizeof(IMAGE_NT_HEADERS)));
  if (!nt || nt->Signature != IMAGE_NT_SIGNATURE || nt->FileHeader.Machine != OwnMachine ||
      !(nt->FileHeader.Characteristics & IMAGE_FILE_DLL) ||
      nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC ||
      nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXPORT)
    return false;
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  const int n = nt->FileHeader.NumberOfSections;
  auto s = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
      At(d, size,
         DWORD(dos->e_lfanew) + offsetof(IMAGE_NT_HEADERS, OptionalHeader) +
             nt->FileHeader.SizeOfOptionalHeader,
         n * sizeof(IMAGE_SECTION_HEADER)));
  if (!s || !dir.VirtualAddress || !dir.Size) return false;
  for (int i = 0; i < n; ++i)
    if (s[i].SizeOfRawData && !At(d, size, s[i].PointerToRawData, s[i].SizeOfRawData)) return false;
  DWORD at = 0, namesAt = 0;
  if (!Offset(s, n, dir.VirtualAddress, at)) return false;
  auto e = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(
      At(d, size, at, sizeof(IMAGE_EXPORT_DIRECTORY)));
  if (!e || e->NumberOfNames > 0x10000 || !Offset(s, n, e->AddressOfNames, namesAt)) return false;
  auto rvas = reinterpret_cast<const DWORD*>(At(d, size, namesAt, e->NumberOfNames * 4));
  if (!rvas) return false;
  const DWORD count = e->NumberOfNames;
  auto name = [&](DWORD i) -> const char* {
    DWORD o = 0;
    if (!Offset(s, n, rvas[i], o) || o >= size || !std::memchr(d + o, 0, size - o)) return nullptr;
    return reinterpret_cast<const char*>(d + o);
  };
  for (DWORD i = 0; i < count; ++i)
    if (!name(i)) return false;
  for (const char* required : Required) {
    DWORD low = 0, high = count;
    while (low < high) {
      const DWORD middle = low + (high - low) / 2;
      const int order = std::strcmp(name(middle), required);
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

// The lean peer, file mapping included.
BOOL WINAPI Lean(const char* file) {
  HANDLE f = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return FALSE;
  bool driver = false;
  DWORD high = 0, size = GetFileSize(f, &high);
  if (size != INVALID_FILE_SIZE && !high && size) {
    if (HANDLE m = CreateFileMappingA(f, nullptr, PAGE_READONLY, 0, 0, nullptr)) {
      if (auto d = static_cast<const unsigned char*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0))) {
        driver = LeanSearch(d, size);
        UnmapViewOfFile(d);
      }
      CloseHandle(m);
    }
  }
  CloseHandle(f);
  return driver ? TRUE : FALSE;
}

std::string ProgramDirectory() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s = path;
  return s.substr(0, s.rfind('\\') + 1);
}

}  // namespace

int main() {
  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  const std::string files[] = {ProgramDirectory() + "recgl.dll",
                               std::string(system) + "\\opengl32.dll",
                               ProgramDirectory() + "libstdc++-6.dll"};
  std::printf(
      "IsOpenGLDriver against a lean in-place search, per call; %d rounds of %d calls after %d "
      "of warm-up, each peer in turn; ratios are medians of the rounds [min-max]\n\n",
      kRounds, kCallsPerRound, kWarmUpRounds);
  std::printf("%-18s %7s %12s %10s %24s %24s\n", "file", "driver", "IsOpenGL us", "lean us",
              "IsOpenGLDriver/lean", "A/A lean/lean");
  for (const std::string& file : files) {
    BOOL(WINAPI* const peers[3])(const char*) = {IsOpenGLDriver, Lean, Lean};
    std::vector<double> us[3];
    int drivers[3] = {};  // the calls that answered yes
    for (int round = 0; round < kWarmUpRounds + kRounds; ++round) {
      for (int k = 0; k < 3; ++k) {
        const int p = (round + k) % 3;
        const double t0 = Now();
        for (int c = 0; c < kCallsPerRound; ++c) drivers[p] += peers[p](file.c_str());
        const double t = (Now() - t0) / kCallsPerRound * 1e6;
        if (round >= kWarmUpRounds) us[p].push_back(t);
      }
    }
    std::vector<double> ratio, aa;
    for (int r = 0; r < kRounds; ++r) {
      ratio.push_back(us[0][r] / us[1][r]);
      aa.push_back(us[1][r] / us[2][r]);
    }
    const Spread q = SpreadOf(ratio), a = SpreadOf(aa);
    const std::string name = file.substr(file.rfind('\\') + 1);
    std::printf("%-18s %7s %12.1f %10.1f %8.3f [%.3f-%.3f] %8.3f [%.3f-%.3f]\n", name.c_str(),
                drivers[0] ? "yes" : "no", Median(us[0]), Median(us[1]), q.Median, q.Min, q.Max,
                a.Median, a.Min, a.Max);
    if (drivers[0] != drivers[1] || drivers[1] != drivers[2])
      std::printf("  (the peers disagree on %s)\n", name.c_str());
  }
  std::printf("\ngoal: IsOpenGLDriver/lean at most 1.10 on each file\n");
  return 0;
}
