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

struct ProgramRun {
  DWORD ExitCode = DWORD(-1);
  std::string Out;
  std::string Err;
};

// Runs a program of the bin directory with its standard output and error in temporary files
// and waits for it to end.
// What a file written through Handle holds, read back through the same handle.
inline std::string ReadBack(HANDLE file) {
  std::string bytes;
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
  return bytes;
}

inline ProgramRun RunProgram(const AnsiString& commandLine) {
  ProgramRun run;
  // Files of their own, read back through the handles the child wrote to: a child of an earlier
  // run that is still going away cannot hold them, and nothing has to open them again.
  char dir[MAX_PATH], outName[MAX_PATH], errName[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  GetTempFileNameA(dir, "dvo", 0, outName);
  GetTempFileNameA(dir, "dve", 0, errName);
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  const DWORD access = GENERIC_READ | GENERIC_WRITE, share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE out = CreateFileA(outName, access, share, &inherit, CREATE_ALWAYS,
                           FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  HANDLE err = CreateFileA(errName, access, share, &inherit, CREATE_ALWAYS,
                           FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi = {};
  std::string cmd = commandLine.c_str();
  if (CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, BinDir().c_str(), &si,
                     &pi)) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &run.ExitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  run.Out = ReadBack(out);
  run.Err = ReadBack(err);
  CloseHandle(out);
  CloseHandle(err);
  return run;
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
