// Runs another program of the tests and collects what it wrote, within a time limit: a program
// that does not end in time is stopped and the test fails, naming it and showing what it wrote.
// Its output goes to files, not a pipe, so a process it leaves running (Wine's desktop process,
// say) holding its output cannot keep the test waiting. Header-only.
#ifndef DREVIK_TESTS_CHILD_PROCESS_H
#define DREVIK_TESTS_CHILD_PROCESS_H

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

struct ChildRun {
  // The program's exit code; DWORD(-1) when it could not start, ERROR_TIMEOUT when it was
  // stopped at the time limit.
  DWORD ExitCode = DWORD(-1);
  std::string Out;  // standard output, and standard error too when they share one stream
  std::string Err;
};

// Long enough for any program of the tests under Wine; far below ctest's limit for a test.
constexpr DWORD ChildTimeLimitMs = 120000;

namespace child_process {

// A temporary file the child inherits and writes to, deleted when closed: a file of its own, read
// back through the handle the child wrote to, so a child of an earlier run that is still going
// away cannot hold it, and nothing has to open it again.
inline HANDLE OutputFile(const char* Prefix) {
  char dir[MAX_PATH], name[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  GetTempFileNameA(dir, Prefix, 0, name);
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherit, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// What a file written through File holds, read back through the same handle.
inline std::string ReadBack(HANDLE File) {
  std::string bytes;
  SetFilePointer(File, 0, nullptr, FILE_BEGIN);
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(File, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
  return bytes;
}

}  // namespace child_process

// Runs CommandLine in Directory (null: this program's current one), with standard error in
// Err, or in Out as well when OneStream is set.
inline ChildRun RunChild(const std::string& CommandLine, const char* Directory, bool OneStream,
                         DWORD LimitMs = ChildTimeLimitMs) {
  ChildRun run;
  HANDLE out = child_process::OutputFile("dvo");
  HANDLE err = OneStream ? out : child_process::OutputFile("dve");
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi = {};
  std::string line = CommandLine;
  if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, Directory, &si, &pi)) {
    bool ended = WaitForSingleObject(pi.hProcess, LimitMs) == WAIT_OBJECT_0;
    if (!ended) {
      TerminateProcess(pi.hProcess, ERROR_TIMEOUT);
      WaitForSingleObject(pi.hProcess, 10000);
    }
    GetExitCodeProcess(pi.hProcess, &run.ExitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    run.Out = child_process::ReadBack(out);
    if (!OneStream) run.Err = child_process::ReadBack(err);
    if (!ended)
      ADD_FAILURE() << CommandLine << " did not end within " << LimitMs / 1000
                    << " s and was stopped; its output:\n"
                    << run.Out << (OneStream ? "" : "\nits error output:\n") << run.Err;
  } else {
    DWORD error = GetLastError();
    (OneStream ? run.Out : run.Err) =
        "cannot start " + CommandLine + " (error " + std::to_string(error) + ")";
  }
  CloseHandle(out);
  if (!OneStream) CloseHandle(err);
  return run;
}

#endif  // DREVIK_TESTS_CHILD_PROCESS_H
