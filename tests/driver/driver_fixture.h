// A fixture for tests of the process-wide driver binding: every test starts and ends Unbound with
// DriverIs3dfx 0, whatever it bound, so tests do not see each other's drivers.
#ifndef DREVIK_TESTS_DRIVER_FIXTURE_H
#define DREVIK_TESTS_DRIVER_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "driver/driver.h"
#include "recording.h"

class DriverBinding : public ::testing::Test {
 protected:
  void SetUp() override { Release(); }
  void TearDown() override { Release(); }
  static void Release() {
    while (DriverState.DriverHandle) UnloadDriver();
    DriverState.DriverUseCount = 0;
    DriverState.DriverIs3dfx = 0;
  }
  // The full path of a file beside the test program.
  static std::string BinPath(const char* file) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n);
    return dir.substr(0, dir.find_last_of("\\/") + 1) + file;
  }
};

#endif  // DREVIK_TESTS_DRIVER_FIXTURE_H
