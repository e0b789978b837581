// Shared by the package tests: where the built package and its sources are, the OpenGL libraries
// it must never pull in, a reader of a PE file's import directory, and a child-process runner.
#ifndef DREVIK_TESTS_PACKAGE_FIXTURE_H
#define DREVIK_TESTS_PACKAGE_FIXTURE_H

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "child_process.h"
#include "vcl.h"

// The libraries of the OpenGL driver interface and of its viewing utilities.
constexpr const char* OpenGLLibraries[] = {"opengl32.dll", "glu32.dll"};

// The directory of this test program, which holds Drevik.dll and the host tools too.
inline AnsiString BinDir() {
  char buf[MAX_PATH];
  GetModuleFileNameA(nullptr, buf, sizeof buf);
  return ExtractFilePath(buf);
}
inline AnsiString PackagePath() { return BinDir() + "Drevik.dll"; }
// Copies of the pictures of package/ that the build put beside the programs.
inline AnsiString PackageImageDir() { return BinDir() + "package-images"; }

inline std::string ReadFileBytes(const AnsiString& path) {
  std::ifstream f(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The DLL names of a PE image's import and delay-import directories, and the names of the
// functions it imports by name.
struct PeImports {
  bool Valid = false;
  std::vector<std::string> Dlls;
  std::vector<std::string> Functions;
};

inline PeImports ReadImports(const std::string& file) {
  PeImports out;
  auto at = [&](size_t offset, size_t size) {
    return offset + size <= file.size() ? file.data() + offset : nullptr;
  };
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(at(0, sizeof(IMAGE_DOS_HEADER)));
  if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return out;
  // A file of the process's own architecture (PE32 or PE32+), as the build makes them.
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(at(dos->e_lfanew, sizeof(IMAGE_NT_HEADERS)));
  if (!nt || nt->Signature != IMAGE_NT_SIGNATURE ||
      nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC)
    return out;
  auto sections = IMAGE_FIRST_SECTION(nt);
  int count = nt->FileHeader.NumberOfSections;
  // A relative virtual address as an offset into the file; 0 when no section holds it.
  auto offsetOf = [&](DWORD rva) -> size_t {
    for (int i = 0; i < count; i++) {
      const IMAGE_SECTION_HEADER& s = sections[i];
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData)
        return rva - s.VirtualAddress + s.PointerToRawData;
    }
    return 0;
  };
  auto text = [&](DWORD rva) {
    size_t off = offsetOf(rva);
    return off && off < file.size() ? std::string(file.c_str() + off) : std::string();
  };
  const IMAGE_DATA_DIRECTORY* dirs = nt->OptionalHeader.DataDirectory;
  if (DWORD rva = dirs[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress) {
    for (size_t off = offsetOf(rva); off; off += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
      auto d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(
          at(off, sizeof(IMAGE_IMPORT_DESCRIPTOR)));
      if (!d || !d->Name) break;
      out.Dlls.push_back(text(d->Name));
      DWORD thunks = d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk;
      for (size_t t = offsetOf(thunks); t; t += sizeof(ULONG_PTR)) {
        auto entry = reinterpret_cast<const ULONG_PTR*>(at(t, sizeof(ULONG_PTR)));
        if (!entry || !*entry) break;
        if (!(*entry & IMAGE_ORDINAL_FLAG))
          out.Functions.push_back(text(DWORD(*entry) + 2));  // after the hint
      }
    }
  }
  if (DWORD rva = dirs[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].VirtualAddress) {
    // Each descriptor: attributes, then the DLL name's address, then six more addresses.
    for (size_t off = offsetOf(rva); off; off += 8 * 4) {
      auto d = reinterpret_cast<const DWORD*>(at(off, 8 * 4));
      if (!d || !d[1]) break;
      out.Dlls.push_back(text(d[1]));
    }
  }
  out.Valid = true;
  return out;
}

// A program of the bin directory run there, within the time limit of RunChild.
using ProgramRun = ChildRun;
inline ProgramRun RunProgram(const AnsiString& commandLine) {
  return RunChild(commandLine.c_str(), BinDir().c_str(), false);
}

// Lines without their CR LF or LF.
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

#endif  // DREVIK_TESTS_PACKAGE_FIXTURE_H
