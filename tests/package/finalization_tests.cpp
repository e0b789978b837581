// The package's finalization with a control still in the full-screen mode: unloading the package
// gives back the cursor clip, the mouse acceleration and the form's window procedure before the
// code they refer to goes away. Runs package_unload_probe.exe, which leaves that control behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "package_fixture.h"

namespace {

// "when key: value" lines as a map from "when key" to "value".
std::map<std::string, std::string> ReadState(const std::string& out) {
  std::map<std::string, std::string> state;
  for (const std::string& line : SplitLines(out)) {
    size_t colon = line.find(": ");
    if (colon != std::string::npos) state[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return state;
}

// Unloaded through UnloadPackage (the package's finalization), or by FreeLibrary alone as an
// application that loaded the package as a plain DLL does.
TEST(FinalizationTest, UnloadingGivesBackTheDesktopAndTheFormOfAControlLeftInFullScreenMode) {
  for (const char* how : {"", " --freelibrary"}) {
    SCOPED_TRACE(*how ? how : "UnloadPackage");
    ProgramRun run = RunProgram("\"" + BinDir() + "package_unload_probe.exe\"" + how);
    ASSERT_EQ(run.ExitCode, 0u) << run.Out << run.Err;
    std::map<std::string, std::string> s = ReadState(run.Out);
    ASSERT_EQ(s.count("error"), 0u) << s["error"];
    ASSERT_EQ(s.count("after package"), 1u) << run.Out;
    // The mode was on: the cursor confined to the control, the form subclassed.
    EXPECT_NE(s["mode clip"], s["before clip"]) << run.Out;
    EXPECT_NE(s["mode form window procedure"], s["before form window procedure"]);
    EXPECT_EQ(s["mode form properties"], "set");
    // After the unload everything is as before the mode, and the package is gone.
    EXPECT_EQ(s["after clip"], s["before clip"]);
    EXPECT_EQ(s["after acceleration"], s["before acceleration"]);
    EXPECT_EQ(s["after form window procedure"], s["before form window procedure"]);
    EXPECT_EQ(s["after form properties"], "none");
    EXPECT_EQ(s["after package"], "unloaded");
  }
}

// A process that ends while its control is in the mode, with nothing unloaded or destroyed,
// still leaves the desktop's cursor clip and mouse acceleration as they were.
TEST(FinalizationTest, AProcessEndingInFullScreenModeGivesBackTheDesktop) {
  ProgramRun run = RunProgram("\"" + BinDir() + "package_unload_probe.exe\" --exit");
  ASSERT_EQ(run.ExitCode, 0u) << run.Out << run.Err;
  std::map<std::string, std::string> s = ReadState(run.Out);
  ASSERT_EQ(s.count("error"), 0u) << s["error"];
  ASSERT_NE(s["mode clip"], s["before clip"]) << run.Out;
  RECT clip = {};
  GetClipCursor(&clip);
  int mouse[3] = {0, 0, 0};
  SystemParametersInfoA(SPI_GETMOUSE, 0, mouse, 0);
  char text[64];
  std::snprintf(text, sizeof text, "%ld %ld %ld %ld", clip.left, clip.top, clip.right, clip.bottom);
  EXPECT_EQ(text, s["before clip"]);
  EXPECT_EQ(std::to_string(mouse[2]), s["before acceleration"]);
}

}  // namespace

namespace {

// The probe's output lines that begin with one of the prefixes, in order.
std::vector<std::string> LinesStartingWith(const std::string& out,
                                           std::initializer_list<const char*> prefixes) {
  std::vector<std::string> lines;
  for (const std::string& line : SplitLines(out))
    for (const char* prefix : prefixes)
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

}  // namespace

// A form made by Application->CreateForm is destroyed when the program ends after Run, with the
// package still loaded: OnGLDestroy runs once, with the control's context current and its form
// whole, and the full-screen mode has given the desktop back by the time the form is gone. So
// for a form the application owns that CreateForm did not make: one read from a form file with
// Application as owner, and one made with new. A form that the program deletes itself is deleted
// once.
TEST(FinalizationTest, TheApplicationDestroysItsFormsWhenTheProgramEnds) {
  // The probe's context, 0xC0FFEE, as the recording driver writes a pointer (pointer-sized).
  const std::string context = "0x" + std::string(2 * sizeof(void*) - 6, '0') + "c0ffee";
  for (const char* how : {"", " --read", " --new"}) {
    SCOPED_TRACE(*how ? how : "CreateForm");
    ProgramRun run = RunProgram("\"" + BinDir() + "package_application_end_probe.exe\"" + how);
    ASSERT_EQ(run.ExitCode, 0u) << run.Out << run.Err;
    std::map<std::string, std::string> s = ReadState(run.Out);
    ASSERT_NE(s["mode"], s["before"] + ", on yes") << run.Out;
    EXPECT_EQ(LinesStartingWith(run.Out, {"run returned", "OnGLDestroy current", "form destroyed"}),
              (std::vector<std::string>{"run returned",
                                        "OnGLDestroy current: " + s["OnGLDestroy current"],
                                        "form destroyed: " + s["before"]}))
        << run.Out;
    EXPECT_NE(s["OnGLDestroy current"].find("," + context + ")"), std::string::npos) << run.Out;
    EXPECT_EQ(s["OnGLDestroy form whole"], "yes");
  }

  ProgramRun deleted = RunProgram("\"" + BinDir() + "package_application_end_probe.exe\" --delete");
  ASSERT_EQ(deleted.ExitCode, 0u) << deleted.Out << deleted.Err;
  EXPECT_EQ(LinesStartingWith(deleted.Out, {"OnGLDestroy current", "form destroyed"}).size(), 2u)
      << deleted.Out;
}
