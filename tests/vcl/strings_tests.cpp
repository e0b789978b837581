// AnsiString, the text and path helpers, colours: the framework's plain functions.
#include <gtest/gtest.h>

#include "vcl.h"

TEST(AnsiStringTest, PositionsAreOneBased) {
  AnsiString s = "OpenGL driver";
  // Positions count from 1 and the second argument is a length, so (1, 6) covers characters 1 to
  // 6. A length past the end is cut: from 8, only the six characters of "driver" remain.
  EXPECT_EQ(s.SubString(1, 6), "OpenGL");
  EXPECT_EQ(s.SubString(8, 100), "driver");
  // Position 0 still uses up one of the three characters asked for, so only positions 1 and 2 come
  // back.
  EXPECT_EQ(s.SubString(0, 3), "Op");  // starts before the text: clamped
  EXPECT_EQ(s.SubString(20, 2), "");
  EXPECT_EQ(s.Pos("GL"), 5);
  EXPECT_EQ(s.Pos("x"), 0);
  // An empty search text gives the same 0 as a text that isn't found.
  EXPECT_EQ(s.Pos(""), 0);
  EXPECT_EQ(s[1], 'O');
  EXPECT_EQ(s[s.Length()], 'r');
}

TEST(AnsiStringTest, IndexOutsideTheTextRaisesRangeError) {
  AnsiString s = "ab";
  EXPECT_THROW(s[0], ERangeError);
  EXPECT_THROW(s[3], ERangeError);
  // An empty string has no valid index at all, not even 1.
  EXPECT_THROW(AnsiString()[1], ERangeError);
}

TEST(AnsiStringTest, ConcatenationAndComparison) {
  AnsiString a = "abc";
  EXPECT_EQ("x" + a + "y", "xabcy");
  EXPECT_TRUE(a == "abc");
  EXPECT_TRUE(a != "ABC");  // byte-wise: case counts
  EXPECT_TRUE(AnsiString("abc") < AnsiString("abd"));
  EXPECT_EQ(AnsiString(nullptr), "");
  AnsiString d = "a-b-c";
  // Delete changes the string in place: the dash at position 2 goes, and the Insert below works on
  // the shortened text.
  EXPECT_EQ(d.Delete(2, 1), "ab-c");
  EXPECT_EQ(d.Insert("XY", 1), "XYab-c");
}

// In each case Path and File joined give Name back. The extension starts at the last dot of the
// file part alone, so "a.b.c" gives ".c" and the dot in "dir.d" doesn't count.
TEST(PathTest, DirectoryRunsUpToTheLastBackslashOrColon) {
  const struct {
    const char* Name;
    const char* Path;
    const char* File;
    const char* Ext;
  } cases[] = {
      {"C:\\APP\\glx.dll", "C:\\APP\\", "glx.dll", ".dll"},
      {"C:\\APP\\\\*.dll", "C:\\APP\\\\", "*.dll", ".dll"},
      {"C:glx.dll", "C:", "glx.dll", ".dll"},
      {"glx.dll", "", "glx.dll", ".dll"},
      {"C:\\APP\\", "C:\\APP\\", "", ""},
      {"\\\\srv\\share\\a.b.c", "\\\\srv\\share\\", "a.b.c", ".c"},
      {"dir/sub/x.dll", "", "dir/sub/x.dll", ".dll"},  // '/' is not a delimiter
      {"C:\\dir.d\\file", "C:\\dir.d\\", "file", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ExtractFilePath(c.Name), c.Path);
    EXPECT_EQ(ExtractFileName(c.Name), c.File);
    EXPECT_EQ(ExtractFileExt(c.Name), c.Ext);
  }
}

TEST(TextTest, CaseConversionFollowsTheUserLocale) {
  EXPECT_EQ(AnsiLowerCase("OPENGL32.DLL 3Dfx \\x"), "opengl32.dll 3dfx \\x");
  EXPECT_EQ(AnsiUpperCase("c:\\windows\\opengl32.dll"), "C:\\WINDOWS\\OPENGL32.DLL");
  // Beyond ASCII, the letters of the ANSI code page convert too (Windows-1252 here).
  if (GetACP() == 1252) {
    EXPECT_EQ(AnsiLowerCase("\xC4\xD6"), "\xE4\xF6");
    EXPECT_EQ(AnsiUpperCase("\xE4\xF6"), "\xC4\xD6");
  }
  EXPECT_TRUE(SameText("OpenGL32.DLL", "opengl32.dll"));
  EXPECT_FALSE(SameText("opengl32.dll", "opengl.dll"));
}

TEST(TextTest, IntegerConversions) {
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToHex(0x1F, 4), "001F");
  EXPECT_EQ(StrToInt(" 17 "), 17);
  EXPECT_EQ(StrToInt("$FF"), 255);
  // The lowest int is written as a subtraction because the literal 2147483648 doesn't fit an int.
  EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
  // Covers a prefix without digits, trailing letters, a doubled sign and a value one above the int
  // maximum.
  const char* bad[] = {"", "12a", "$", "2147483648", "0x", "--1"};
  for (const char* b : bad) {
    SCOPED_TRACE(b);
    EXPECT_THROW(StrToInt(b), EConvertError);
    // The default replaces the exception for the same inputs.
    EXPECT_EQ(StrToIntDef(b, 7), 7);
  }
}

TEST(ColorTest, SystemColorsGoThroughGetSysColor) {
  EXPECT_EQ(ColorToRGB(clRed), 0x0000FF);
  EXPECT_EQ(ColorToRGB(clWhite), 0xFFFFFF);
  EXPECT_EQ(ColorToRGB(static_cast<TColor>(0x00123456)), 0x00123456);
  // clNone lacks the top bit that marks a system colour, so it passes through unchanged.
  EXPECT_EQ(ColorToRGB(clNone), 0x1FFFFFFF);
  const struct {
    TColor Color;
    int Index;
  } sys[] = {
      {clBtnFace, COLOR_BTNFACE},       {clWindow, COLOR_WINDOW}, {clHighlight, COLOR_HIGHLIGHT},
      {clWindowText, COLOR_WINDOWTEXT}, {clInfoBk, COLOR_INFOBK},
  };
  for (const auto& s : sys) {
    // The low bits hold the GetSysColor index: COLOR_BTNFACE is 15, so clBtnFace is 0x8000000F.
    EXPECT_EQ(static_cast<unsigned int>(s.Color), 0x80000000u | s.Index);
    // The expected value is read at run time, since system colours depend on the user's settings.
    EXPECT_EQ(ColorToRGB(s.Color), int(GetSysColor(s.Index)));
  }
}

TEST(ColorTest, NamesAndHexRoundTrip) {
  const TColor colors[] = {clBlack,
                           clRed,
                           clNone,
                           clBtnFace,
                           static_cast<TColor>(0x00804020),
                           static_cast<TColor>(0x80000000)};
  // Colours without a name must survive too, through their hex form.
  for (TColor c : colors) EXPECT_EQ(StringToColor(ColorToString(c)), c) << ColorToString(c);
  EXPECT_EQ(ColorToString(clRed), "clRed");
  EXPECT_EQ(ColorToString(static_cast<TColor>(0x00804020)), "$00804020");
  EXPECT_EQ(StringToColor("CLRED"), clRed);
  EXPECT_THROW(StringToColor("clNoSuchColour"), EConvertError);
}
