// The demo program run the way scripts/run.sh runs it: its snapshot must show the lit scene,
// scripted clicks must name the object under the cursor with a point on that object's
// surface, a driver that fails must be reported in the form, the swap interval, the samples and
// the core check must reach the driver, and bad options must be refused.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <windows.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

struct DemoRun {
  DWORD ExitCode = 0xFFFFFFFF;
  std::string Output;  // standard output and error together
  bool Has(const std::string& s) const { return Output.find(s) != std::string::npos; }
  // The text after "Prefix" on the first line that starts with it, or "" with Found false.
  std::string Line(const std::string& Prefix, bool* Found = nullptr) const {
    std::istringstream in(Output);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.compare(0, Prefix.size(), Prefix) == 0) {
        if (Found) *Found = true;
        return line.substr(Prefix.size());
      }
    }
    if (Found) *Found = false;
    return std::string();
  }
};

// Starts Program (by default the copy of drevik_demo.exe beside this program, among the test
// drivers) with Args and collects what it prints, within the time limit of RunChild.
DemoRun RunDemo(const std::string& Args, const std::string& Program = "drevik_demo.exe") {
  ChildRun child = RunChild("\"" + Program + "\" " + Args, nullptr, true);
  DemoRun run;
  run.ExitCode = child.ExitCode;
  run.Output = child.Out;
  return run;
}

// The demo's clear colour, 0x382820 as 0x00BBGGRR, after the control's 1/256 scaling.
const int Clear[3] = {32, 40, 56};

struct Image {
  int Width = 0, Height = 0;
  std::vector<unsigned char> Rgb;
  const unsigned char* At(int x, int y) const { return &Rgb[(size_t(y) * Width + x) * 3]; }
};

bool LoadPng(const char* path, Image& img) {
  int channels = 0;
  unsigned char* data = stbi_load(path, &img.Width, &img.Height, &channels, 3);
  if (!data) return false;
  img.Rgb.assign(data, data + size_t(img.Width) * img.Height * 3);
  stbi_image_free(data);
  return true;
}

bool IsClear(const unsigned char* p, int tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(p[i] - Clear[i]) > tolerance) return false;
  return true;
}

}  // namespace

TEST(Demo, SnapshotShowsTheLitSceneOverTheClearColour) {
  const char* file = "demo_test_snapshot.png";
  DeleteFileA(file);
  DemoRun run = RunDemo(std::string("--frames 3 --snapshot ") + file);
  ASSERT_EQ(run.ExitCode, 0u) << run.Output;
  EXPECT_FALSE(run.Line("renderer: ").empty()) << run.Output;
  EXPECT_TRUE(run.Has("frames: 3 at 640 x 480, ")) << run.Output;
  EXPECT_TRUE(run.Has(" frames/s")) << run.Output;
  EXPECT_TRUE(run.Has(std::string("snapshot: ") + file + " (640 x 480)")) << run.Output;

  Image img;
  ASSERT_TRUE(LoadPng(file, img)) << stbi_failure_reason();
  ASSERT_EQ(img.Width, 640);
  ASSERT_EQ(img.Height, 480);
  // The top corners are sky: exactly the clear colour.
  EXPECT_TRUE(IsClear(img.At(0, 0), 1));
  EXPECT_TRUE(IsClear(img.At(639, 0), 1));

  // Most of the frame is scene, and each object shows in its own colour: red cube, green
  // pyramid, blue column, grey floor. The light shades an object's faces differently, so each
  // object's colour comes in several brightnesses.
  struct Kind {
    int count = 0, darkest = 255 * 3, brightest = 0;
    void Add(const unsigned char* p) {
      ++count;
      darkest = std::min(darkest, p[0] + p[1] + p[2]);
      brightest = std::max(brightest, p[0] + p[1] + p[2]);
    }
  } red, green, blue, grey;
  int scene = 0;
  for (int y = 0; y < img.Height; ++y) {
    for (int x = 0; x < img.Width; ++x) {
      const unsigned char* p = img.At(x, y);
      if (IsClear(p, 6)) continue;
      ++scene;
      int r = p[0], g = p[1], b = p[2];
      if (r > 60 && g < r / 2 && b < r / 2) red.Add(p);
      if (g > 60 && r < g * 2 / 3 && b < g * 2 / 3) green.Add(p);
      if (b > 60 && r < b * 2 / 3 && g < b * 3 / 4) blue.Add(p);
      if (r > 80 && std::abs(r - g) < 12 && std::abs(g - b) < 20) grey.Add(p);
    }
  }
  int total = img.Width * img.Height;
  EXPECT_GT(scene, total * 3 / 10);
  EXPECT_LT(scene, total * 95 / 100);
  for (const Kind* k : {&red, &green, &blue}) {
    EXPECT_GT(k->count, 2000);
    EXPECT_GT(k->brightest - k->darkest, 60);
  }
  EXPECT_GT(grey.count, total / 10);
  // The cube stands in the middle of the picture.
  const unsigned char* centre = img.At(320, 240);
  EXPECT_GT(centre[0], 2 * centre[1]);
  EXPECT_GT(centre[0], 2 * centre[2]);
  DeleteFileA(file);
}

namespace {
struct Point3 {
  double x, y, z;
};
// Whether a point in an object's own coordinates lies on that object's surface.
bool OnCube(const Point3& p) {
  double m = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  return std::fabs(m - 1.0) < 0.02;
}
bool OnFloor(const Point3& p) {
  return std::fabs(p.y) < 0.02 && std::fabs(p.x) <= 5.0 && std::fabs(p.z) <= 5.0;
}
bool OnPyramid(const Point3& p) {  // a side: max(|x|, |z|) = 1 - y/2 for 0 <= y <= 2
  return p.y > -0.02 && p.y < 2.02 &&
         std::fabs(std::max(std::fabs(p.x), std::fabs(p.z)) - (1 - p.y / 2)) < 0.02;
}
bool OnColumn(const Point3& p) {  // a side of the hexagon of radius 0.8, or the top at y = 3
  double r = std::hypot(p.x, p.z);
  bool side = r > 0.8 * std::cos(M_PI / 6) - 0.02 && r < 0.82 && p.y > -0.02 && p.y < 3.02;
  bool top = std::fabs(p.y - 3.0) < 0.02 && r < 0.82;
  return side || top;
}
}  // namespace

TEST(Demo, ScriptedClicksPickTheObjectUnderTheCursor) {
  // Where each object stands in the first frame, in the GL control's client pixels.
  struct Case {
    int x, y;
    const char* name;
    std::function<bool(const Point3&)> onSurface;
  };
  const Case cases[] = {
      {320, 240, "cube", OnCube},       {320, 440, "floor", OnFloor},
      {480, 300, "pyramid", OnPyramid}, {165, 230, "column", OnColumn},
      {290, 170, "cube", OnCube},       {600, 20, "nothing", nullptr},
  };
  std::string args = "--frames 1";
  for (const Case& c : cases) args += " --click " + std::to_string(c.x) + "," + std::to_string(c.y);
  DemoRun run = RunDemo(args);
  ASSERT_EQ(run.ExitCode, 0u) << run.Output;

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    std::string where = "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + "): ";
    bool found = false;
    std::string text = run.Line("picked: " + where, &found);
    ASSERT_TRUE(found) << run.Output;
    if (!c.onSurface) {
      EXPECT_EQ(text, "nothing");
      continue;
    }
    Point3 p = {0, 0, 0};
    char name[32] = "";
    ASSERT_EQ(std::sscanf(text.c_str(), "%31s at object (%lf, %lf, %lf)", name, &p.x, &p.y, &p.z),
              4)
        << text;
    EXPECT_STREQ(name, c.name);
    EXPECT_TRUE(c.onSurface(p)) << text;
  }
  // The form's status line shows the last pick (the click into the sky).
  EXPECT_TRUE(run.Has("status: ")) << run.Output;
  EXPECT_TRUE(run.Line("status: ").find("Picked nothing") != std::string::npos) << run.Output;
}

// The lines after "drivers: N listed", one per chooser entry; false when the run printed no
// such list or fewer lines than it announced.
bool ChooserEntries(const DemoRun& Run, std::vector<std::string>& Lines) {
  size_t at = Run.Output.find("drivers: ");
  int count = 0;
  if (at == std::string::npos ||
      std::sscanf(Run.Output.c_str() + at, "drivers: %d listed", &count) != 1)
    return false;
  Lines.clear();
  size_t line = Run.Output.find('\n', at);
  for (int i = 0; i < count && line != std::string::npos; ++i) {
    size_t next = Run.Output.find('\n', line + 1);
    std::string text = Run.Output.substr(line + 1, next - line - 1);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    Lines.push_back(text.substr(text.find_first_not_of(' ')));
    line = next;
  }
  return int(Lines.size()) == count;
}

// The folder of this program.
std::string ProgramFolder() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path, n);
  return dir.substr(0, dir.find_last_of("\\/") + 1);
}

TEST(Demo, TheChooserListsOnlyDriversTheSystemsFirst) {
  DemoRun run = RunDemo("--frames 1");
  EXPECT_EQ(run.ExitCode, 0u) << run.Output;
  std::vector<std::string> lines;
  ASSERT_TRUE(ChooserEntries(run, lines)) << run.Output;
  ASSERT_GE(lines.size(), 2u) << run.Output;
  EXPECT_EQ(lines[0].find("opengl32.dll - "), 0u) << run.Output;
  // The recording driver beside the demo is listed, the packages and the C++ runtime are not.
  auto listed = [&](const std::string& file) {
    for (const std::string& l : lines)
      if (l.find(file + " - ") == 0) return true;
    return false;
  };
  EXPECT_TRUE(listed("recgl.dll")) << run.Output;
  for (const char* other :
       {"Drevik.dll", "vcl35.dll", DREVIK_RUNTIME_DLL_NAMES, "recgl_novertex2i.dll"})
    EXPECT_FALSE(listed(other)) << other << "\n" << run.Output;
}

// The demo where the build leaves it for its user (DEMO_PROGRAM_FOLDER, from this program's
// folder), after every test fixture was built: nothing of its own folder is offered, only the
// system's drivers.
TEST(Demo, TheDemoInItsOwnFolderOffersNoTestDriver) {
  const std::string folder = ProgramFolder() + DEMO_PROGRAM_FOLDER;
  DemoRun run = RunDemo("--frames 1", folder + "drevik_demo.exe");
  EXPECT_EQ(run.ExitCode, 0u) << run.Output;
  std::vector<std::string> lines;
  ASSERT_TRUE(ChooserEntries(run, lines)) << run.Output;
  ASSERT_GE(lines.size(), 1u) << run.Output;
  EXPECT_EQ(lines[0].find("opengl32.dll - "), 0u) << run.Output;
  for (const std::string& entry : lines) {
    const std::string file = entry.substr(0, entry.find(" - "));
    EXPECT_EQ(GetFileAttributesA((folder + file).c_str()), INVALID_FILE_ATTRIBUTES)
        << file << " lies beside the demo\n"
        << run.Output;
  }
  // The packages and the C++ runtime are there, so the demo ran from its own folder.
  for (const char* dll : {"Drevik.dll", "vcl35.dll", "libstdc++-6.dll"})
    EXPECT_NE(GetFileAttributesA((folder + dll).c_str()), INVALID_FILE_ATTRIBUTES) << dll;
}

// Without --frames the demo runs until its window is closed: the run is stopped at its time
// limit, the test is told so, with what the demo printed, and nothing waits any longer.
TEST(Demo, ARunThatDoesNotEndIsStoppedAtItsTimeLimitAndReported) {
  ChildRun run;
  DWORD start = GetTickCount();
  EXPECT_NONFATAL_FAILURE(run = RunChild("\"drevik_demo.exe\"", nullptr, true, 4000),
                          "\"drevik_demo.exe\" did not end within 4 s and was stopped");
  EXPECT_LT(GetTickCount() - start, 30000u);
  EXPECT_EQ(run.ExitCode, DWORD(ERROR_TIMEOUT)) << run.Out;
}

TEST(Demo, DriverThatFailsToLoadIsReportedInTheForm) {
  // recgl_refuses.dll lies beside the demo with a driver's exports, so the chooser lists it; its
  // DllMain refuses to attach.
  DemoRun run = RunDemo("--choose recgl_refuses.dll --frames 1");
  EXPECT_EQ(run.ExitCode, 1u) << run.Output;
  EXPECT_TRUE(run.Has("chosen: recgl_refuses.dll - ")) << run.Output;
  std::string err = run.Line("OnGLError: ");
  EXPECT_EQ(err.find("Error loading library "), 0u) << run.Output;
  EXPECT_NE(err.find("\\recgl_refuses.dll"), std::string::npos) << run.Output;
  EXPECT_TRUE(run.Has("error: 0 of 1 frames drawn")) << run.Output;
  // The status line of the form, read back from its window, carries the message.
  EXPECT_NE(run.Line("status: ").find("Driver error: " + err), std::string::npos) << run.Output;
}

TEST(Demo, ChoosingAWorkingDriverAfterAFailedOneDrawsAgain) {
  DemoRun run = RunDemo("--choose recgl_refuses.dll --choose opengl32.dll --frames 2");
  EXPECT_EQ(run.ExitCode, 0u) << run.Output;
  EXPECT_TRUE(run.Has("OnGLError: Error loading library ")) << run.Output;
  EXPECT_TRUE(run.Has("chosen: opengl32.dll - ")) << run.Output;
  EXPECT_TRUE(run.Has("frames: 2 at 640 x 480")) << run.Output;
  EXPECT_EQ(run.Line("status: ").find("Driver error"), std::string::npos) << run.Output;
}

TEST(Demo, VsyncSetsTheSwapIntervalTheDriverThenHas) {
  for (int interval : {0, 1}) {
    SCOPED_TRACE(interval);
    DemoRun run = RunDemo("--vsync " + std::to_string(interval) + " --frames 2");
    EXPECT_EQ(run.ExitCode, 0u) << run.Output;
    EXPECT_TRUE(run.Has("frames: 2 at 640 x 480")) << run.Output;
    EXPECT_EQ(run.Line("vsync: "), "swap interval " + std::to_string(interval) +
                                       " asked, the driver has " + std::to_string(interval))
        << run.Output;
    EXPECT_FALSE(run.Has("OnGLError: ")) << run.Output;
  }
}

TEST(Demo, SamplesChooseAMultisampledFormatOrSayWhatWasUsed) {
  const struct {
    const char* args;
    const char* has;
    const char* error;
  } cases[] = {
      {"--samples 4 --frames 1", "4 asked, the pixel format has 4", ""},
      // llvmpipe has 4 samples at most.
      {"--samples 8 --frames 1", "8 asked, the pixel format has 4",
       "GLSamples 8: no such pixel format; 4 samples are used"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    DemoRun run = RunDemo(c.args);
    EXPECT_EQ(run.ExitCode, 0u) << run.Output;
    EXPECT_TRUE(run.Has("frames: 1 at 640 x 480")) << run.Output;
    EXPECT_EQ(run.Line("samples: "), c.has) << run.Output;
    EXPECT_EQ(run.Line("OnGLError: "), c.error) << run.Output;
  }
}

TEST(Demo, CoreCheckPrintsTheCoreContextItGotAndGoesOn) {
  DemoRun run = RunDemo("--core-check --frames 1");
  EXPECT_EQ(run.ExitCode, 0u) << run.Output;
  int major = 0, minor = 0;
  std::string line = run.Line("core check: ");
  ASSERT_EQ(std::sscanf(line.c_str(),
                        "OpenGL %d.%d core profile context (asked for 3.3 core): ", &major, &minor),
            2)
      << run.Output;
  EXPECT_GE(major * 10 + minor, 33);
  EXPECT_NE(line.find("(Core Profile)"), std::string::npos) << line;
  // The demo's own control draws on, as it did.
  EXPECT_TRUE(run.Has("frames: 1 at 640 x 480")) << run.Output;
  EXPECT_FALSE(run.Has("OnGLError: ")) << run.Output;
}

TEST(Demo, CoreCheckOnADriverWithoutOneSaysSoAndFails) {
  // The recording driver has no wglCreateContextAttribsARB.
  DemoRun run = RunDemo("--choose recgl.dll --core-check --frames 1");
  EXPECT_EQ(run.ExitCode, 1u) << run.Output;
  EXPECT_EQ(run.Line("core check: "),
            "no OpenGL 3.3 core profile context: Error creating context: "
            "the driver gives no OpenGL 3.3 core profile context")
      << run.Output;
  EXPECT_TRUE(run.Has("frames: 1 at 640 x 480")) << run.Output;
}

TEST(Demo, BadOptionsAreRefusedAndTouchNothing) {
  // A picture from before must survive every refused run.
  const char* keep = "demo_test_keep.png";
  {
    FILE* f = std::fopen(keep, "wb");
    ASSERT_TRUE(f);
    std::fputs("old picture", f);
    std::fclose(f);
  }
  struct Case {
    const char* args;
    DWORD exitCode;
    const char* message;
  };
  const Case cases[] = {
      {"--frames 0 --snapshot demo_test_keep.png", 2,
       "--frames needs a whole number from 1 to 1000000, not '0'"},
      {"--frames 5x --snapshot demo_test_keep.png", 2,
       "--frames needs a whole number from 1 to 1000000, not '5x'"},
      {"--snapshot demo_test_keep.png --click 10", 2,
       "--click needs X,Y (two whole numbers from 0), not '10'"},
      {"--snapshot demo_test_keep.png --click -1,5", 2,
       "--click needs X,Y (two whole numbers from 0), not '-1,5'"},
      {"--snapshot demo_test_keep.png --frames", 2, "--frames needs a value"},
      {"--snapshot demo_test_keep.png --fast", 2, "unknown option '--fast'"},
      {"--snapshot demo_test_keep.png --choose nosuchdriver", 2,
       "error: no driver in the list begins with 'nosuchdriver'"},
      {"--snapshot demo_test_keep.png --vsync fast", 2,
       "--vsync needs a whole number from 0 to 100, not 'fast'"},
      {"--snapshot demo_test_keep.png --vsync -1", 2,
       "--vsync needs a whole number from 0 to 100, not '-1'"},
      {"--snapshot demo_test_keep.png --samples 65", 2,
       "--samples needs a whole number from 0 to 64, not '65'"},
      {"--snapshot demo_test_keep.png --core-check 3.3", 2, "unknown option '3.3'"},
      {"--frames 1 --snapshot no_such_dir\\out.png", 1, "error: cannot write no_such_dir\\out.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    DemoRun run = RunDemo(c.args);
    EXPECT_EQ(run.ExitCode, c.exitCode) << run.Output;
    EXPECT_TRUE(run.Has(c.message)) << run.Output;
  }
  FILE* f = std::fopen(keep, "rb");
  ASSERT_TRUE(f);
  char text[32] = "";
  std::fgets(text, sizeof text, f);
  std::fclose(f);
  EXPECT_STREQ(text, "old picture");
  DeleteFileA(keep);
}
