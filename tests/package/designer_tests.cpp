// The designer host drevik_designer.exe run on the built package: its report of the package and
// the palette, a form in the design state whose TDrevik paints without loading a driver, the
// properties it lists for each component, the form file it writes, the same form at run time for comparison, and its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "package_fixture.h"

namespace {

AnsiString Quoted(const AnsiString& s) { return "\"" + s + "\""; }

AnsiString Designer() { return Quoted(BinDir() + "drevik_designer.exe"); }

AnsiString TempFile(const char* name) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  return AnsiString(dir) + name;
}

// The lines from `first` up to, not including, the first line after it that starts with `end`.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& first,
                                 const std::string& end) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : lines) {
    if (!in && l == first)
      in = true;
    else if (in && l.compare(0, end.size(), end) == 0)
      break;
    if (in) out.push_back(l);
  }
  return out;
}

std::vector<std::string> Without(std::vector<std::string> lines,
                                 const std::vector<std::string>& section) {
  auto it = std::search(lines.begin(), lines.end(), section.begin(), section.end());
  if (it != lines.end() && !section.empty()) lines.erase(it, it + section.size());
  return lines;
}

TEST(DesignerTest, ListsThePackageAndItsPaletteAndPaintsADesignedTDrevikWithoutADriver) {
  AnsiString formFile = TempFile("drevik_designer_test.dfm");
  DeleteFileA(formFile.c_str());
  ProgramRun run = RunProgram(Designer() + " " + Quoted(PackagePath()) + " " + Quoted(formFile));
  ASSERT_EQ(run.ExitCode, 0u) << run.Out << run.Err;
  EXPECT_EQ(run.Err, "");
  std::vector<std::string> lines = SplitLines(run.Out);
  std::vector<std::string> form =
      Section(lines, "form file drevik_designer_test.dfm:", "read back:");
  std::vector<std::string> properties =
      Section(lines, "properties of Drevik1: TDrevik", "painted ");
  EXPECT_FALSE(properties.empty());
  EXPECT_EQ(Without(Without(lines, form), properties),
            (std::vector<std::string>{
                "package: Drevik.dll",
                "description: OpenGL component for Ostrim",
                "requires: VCL35",
                "loaded: palette unchanged, OpenGL libraries: none",
                "palette page Ostrim: TDrevik, TGLICDList",
                "  TDrevik: bitmap TDREVIK, 24 x 24, 4 bits per pixel",
                "  TGLICDList: bitmap TGLICDLIST, 24 x 24, 4 bits per pixel",
                "form Form1: design state",
                "placed Drevik1: TDrevik, design state, at 8,8, 160 x 120",
                "placed GLICDList1: TGLICDList, design state, non-visual",
                "painted Drevik1",
                "Drevik1: driver opengl32.dll not loaded, so no rendering context",
                "read back: Form1: TForm, Drevik1: TDrevik, GLICDList1: TGLICDList",
                "unloaded: palette pages 0, OpenGL libraries: none",
            }));

  // The form file as written is the text shown, each line indented by two.
  std::vector<std::string> written = SplitLines(ReadFileBytes(formFile));
  ASSERT_FALSE(form.empty());
  ASSERT_EQ(form.size(), written.size() + 1);
  for (size_t i = 0; i < written.size(); i++) EXPECT_EQ(form[i + 1], "  " + written[i]);
  // The form's own bounds depend on the window frame; its two components do not. GLICD has no
  // default, so it is always stored; every other TDrevik property has its default.
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.front(), "object Form1: TForm");
  std::vector<std::string> components = Section(written, "  object Drevik1: TDrevik", "end");
  EXPECT_EQ(components, (std::vector<std::string>{
                            "  object Drevik1: TDrevik",
                            "    Left = 8",
                            "    Top = 8",
                            "    Width = 160",
                            "    Height = 120",
                            "    GLICD = 'opengl32.dll'",
                            "  end",
                            "  object GLICDList1: TGLICDList",
                            "  end",
                        }));
  EXPECT_EQ(written.back(), "end");
  DeleteFileA(formFile.c_str());
}

// The designer lists every published property of a placed component, with its value as the form
// file would write it: the context features at their defaults among them.
TEST(DesignerTest, ListsEveryPublishedPropertyOfAPlacedTDrevikWithItsValue) {
  ProgramRun run = RunProgram(Designer() + " " + Quoted(PackagePath()));
  ASSERT_EQ(run.ExitCode, 0u) << run.Out << run.Err;
  EXPECT_EQ(Section(SplitLines(run.Out), "properties of Drevik1: TDrevik", "painted "),
            (std::vector<std::string>{
                "properties of Drevik1: TDrevik",
                "  Tag = 0",
                "  Left = 8",
                "  Top = 8",
                "  Width = 160",
                "  Height = 120",
                "  SwapInterval = -1",
                "  GLSamples = 0",
                "  GLMajorVersion = 0",
                "  GLMinorVersion = 0",
                "  GLProfile = glpCompatibility",
                "  GLDebug = False",
                "  GLAlphaBits = 0",
                "  GLStencilBits = 0",
                "  GLAccumBits = 0",
                "  GLsRGB = False",
                "  GLForwardCompatible = False",
                "  GLRobust = False",
                "  ShareWith = (none)",
                "  OnGLDebugMessage = (no handler)",
                "  WantAllKeys = False",
                "  GLICD = 'opengl32.dll'",
                "  GLColorBits = 32",
                "  GLDepthBits = 32",
                "  GLFlags = [f_DOUBLEBUFFER, f_DRAW_TO_WINDOW, f_SUPPORT_OPENGL]",
                "  GLPixelType = pt_TYPE_RGBA",
                "  OnGLInit = (no handler)",
                "  OnGLPaint = (no handler)",
                "  OnGLDestroy = (no handler)",
                "  OnGLError = (no handler)",
                "  OnResize = (no handler)",
                "  Color = clNone",
                "  ScreenSize3dfx = ss512x384",
                "  Visible = True",
                "  Align = alNone",
                "  TabStop = False",
                "  OnMouseMove = (no handler)",
                "  OnMouseDown = (no handler)",
                "  OnMouseUp = (no handler)",
                "  OnGLCapture = (no handler)",
                "properties of GLICDList1: TGLICDList",
                "  Tag = 0",
            }));
}

// The check above is not blind: the same steps on a run-time form load the driver and set a
// pixel format on the control's window.
TEST(DesignerTest, TheSameFormAtRunTimeLoadsTheDriverOnItsFirstPaint) {
  ProgramRun run = RunProgram(Designer() + " " + Quoted(PackagePath()) + " --run");
  ASSERT_EQ(run.ExitCode, 0u) << run.Out << run.Err;
  std::vector<std::string> lines = SplitLines(run.Out);
  auto has = [&](const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  };
  EXPECT_TRUE(has("form Form1: run time"));
  EXPECT_TRUE(has("placed Drevik1: TDrevik, run time, at 8,8, 160 x 120"));
  std::regex loaded(
      "Drevik1: driver opengl32\\.dll loaded, pixel format [1-9][0-9]* set on its window");
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return std::regex_match(l, loaded);
  })) << run.Out;
}

TEST(DesignerTest, NamesWhyAFileCannotBeUsed) {
  const struct {
    const char* What;
    AnsiString Args;
    DWORD Code;
    const char* Fragment;
  } cases[] = {
      {"not a package", Quoted(BinDir() + "libwinpthread-1.dll"), 1,
       "is not a package: it has no PACKAGEINFO resource"},
      {"no such file", "drevik_no_such_package.dll", 1,
       "error: Cannot find package drevik_no_such_package.dll"},
      {"a package without Register", "vcl35.dll", 1,
       "error: The package has no Register procedure"},
      {"no package named", "", 2, "usage: drevik_designer PACKAGE [FORMFILE] [--run]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ProgramRun run = RunProgram(Designer() + " " + c.Args);
    EXPECT_EQ(run.ExitCode, c.Code);
    EXPECT_NE(run.Err.find(c.Fragment), std::string::npos) << run.Err;
  }
}

}  // namespace
