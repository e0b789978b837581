// BuildList against a bare loop of the same Win32 calls, in one run: a directory of 1,000 DLLs
// with version resources (copies of tests/bin/discovery-fixtures/frontcut.dll) is listed in
// alternating passes by both. Prints the best and median times, their ratio (the goal: within 10%), and what
// the queries after the build cost.
#include "Drevik.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "bench_stats.h"

namespace {

const int kFiles = 1000;
const int kPasses = 9;

std::string ProgramDirectory() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s = path;
  return s.substr(0, s.rfind('\\') + 1);
}

// The walk BuildList makes, with nothing around it: the file search, the version block read
// into one reused buffer, the translation and the three texts. Returns the number of files.
int BareWalk(const std::string& directory, size_t& textBytes) {
  static const char* const names[] = {"CompanyName", "FileDescription", "FileVersion"};
  std::vector<char> block;
  int files = 0;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((directory + "\\\\*.dll").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    ++files;
    const std::string file = directory + "\\" + found.cFileName;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
    if (!size) continue;
    if (block.size() < size) block.resize(size);
    if (!GetFileVersionInfoA(file.c_str(), handle, size, block.data())) continue;
    void* table = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &table, &length) || length < 4)
      continue;
    DWORD translation;
    std::memcpy(&translation, table, 4);
    translation = (translation << 16) | (translation >> 16);
    for (const char* name : names) {
      char path[64];
      std::snprintf(path, sizeof path, "\\StringFileInfo\\%08lx\\%s",
                    static_cast<unsigned long>(translation), name);
      void* text = nullptr;
      if (VerQueryValueA(block.data(), path, &text, &length) && text)
        textBytes += std::strlen(static_cast<char*>(text));
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return files;
}

}  // namespace

int main() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string directory =
      std::string(temp) + "drevik-bench-" + std::to_string(GetCurrentProcessId());
  const std::string fixture = ProgramDirectory() + "discovery-fixtures\\frontcut.dll";
  CreateDirectoryA(directory.c_str(), nullptr);
  std::vector<std::string> files;
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "\\driver%04d.dll", i);
    files.push_back(directory + name);
    if (!CopyFileA(fixture.c_str(), files.back().c_str(), FALSE)) {
      std::printf("cannot copy %s to %s\n", fixture.c_str(), files.back().c_str());
      return 1;
    }
  }

  TStringList path;
  path.Add((directory + "\\\\*.dll").c_str());
  size_t textBytes = 0;
  BareWalk(directory, textBytes);  // warms the file cache for both

  std::vector<double> build, bare;
  int listed = 0, walked = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    TGLICDList list(nullptr);
    list.SetSearchPath(&path);
    double t0 = Now();
    list.BuildList();
    double t1 = Now();
    walked = BareWalk(directory, textBytes);
    double t2 = Now();
    listed = list.GetCount();
    build.push_back((t1 - t0) * 1e3);
    bare.push_back((t2 - t1) * 1e3);
  }

  std::printf("Listing %d DLLs with version resources (%d passes, alternating)\n", kFiles, kPasses);
  std::printf("  BuildList   entries %4d  best %8.2f ms  median %8.2f ms\n", listed,
              *std::min_element(build.begin(), build.end()), Median(build));
  std::printf("  bare Win32  files   %4d  best %8.2f ms  median %8.2f ms\n", walked,
              *std::min_element(bare.begin(), bare.end()), Median(bare));
  std::printf(
      "  ratio BuildList / bare: best %.3f, median %.3f (goal: at most 1.10)\n",
      *std::min_element(build.begin(), build.end()) / *std::min_element(bare.begin(), bare.end()),
      Median(build) / Median(bare));

  // After the build every query answers from the kept list.
  TGLICDList list(nullptr);
  list.SetSearchPath(&path);
  double t0 = Now();
  list.BuildList();
  double t1 = Now();
  const int kQueries = 10000;
  int sum = 0;
  for (int i = 0; i < kQueries; ++i)
    sum += list.GetCount() + (list.GetDetail(i % kFiles)->Is3dfx ? 1 : 0) + list.GetList()->Count();
  double t2 = Now();
  const int found = list.FilenameToIndex("DRIVER0999.DLL");
  double t3 = Now();
  std::printf("Queries after the build (build took %.2f ms):\n", (t1 - t0) * 1e3);
  std::printf("  GetCount + GetDetail + GetList: %.1f ns per round (%d rounds, checksum %d)\n",
              (t2 - t1) * 1e9 / kQueries, kQueries, sum);
  std::printf("  FilenameToIndex of the last entry (linear scan of %d): %.1f us, index %d\n",
              kFiles, (t3 - t2) * 1e6, found);

  for (const std::string& file : files) DeleteFileA(file.c_str());
  RemoveDirectoryA(directory.c_str());
  return 0;
}
