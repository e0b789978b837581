// Forms and TDrevik at another DPI, on real windows under Wine: the screen's DPI read from the
// system, form files of one PixelsPerInch scaled to the screen's when read, WM_DPICHANGED, the
// viewport and ReadFrame following the scaled client size, and a 3dfx size that never scales.
// The program runs at 96 DPI and at 144 (DREVIK_TEST_DPI names the DPI its Wine prefix gives);
// every expectation is stated for the screen's DPI, so both runs check the same behaviours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Drevik.h"
#include "recording.h"

void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

int PrefixDpi() {
  const char* v = std::getenv("DREVIK_TEST_DPI");
  return v ? std::atoi(v) : TForm::DefaultPixelsPerInch;
}

// Every edge scaled by M / D, rounded as MulDiv rounds.
TRect ScaledRect(const TRect& r, int M, int D) {
  return TRect(ScaleValue(r.left, M, D), ScaleValue(r.top, M, D), ScaleValue(r.right, M, D),
               ScaleValue(r.bottom, M, D));
}

// The frame of a top-level form at Dpi, as the system draws it.
TPoint FrameAt(int Dpi) {
  typedef BOOL(WINAPI * AdjustFn)(RECT*, DWORD, BOOL, DWORD, UINT);
  auto adjust = reinterpret_cast<AdjustFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("user32.dll"), "AdjustWindowRectExForDpi")));
  RECT r = {0, 0, 0, 0};
  if (adjust)
    adjust(&r, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, FALSE, 0, UINT(Dpi));
  else
    AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, FALSE, 0);
  return TPoint(r.right - r.left, r.bottom - r.top);
}

void Pump() { Application->ProcessMessages(); }

void Paint(TDrevik* c) {
  InvalidateRect(c->Handle(), nullptr, FALSE);
  UpdateWindow(c->Handle());
}

// WM_DPICHANGED as the system sends it: the new DPI in both halves of WParam, the suggested
// window rectangle behind LParam.
void SendDpiChanged(TForm* Form, int Dpi, TRect Suggested) {
  SendMessageA(Form->Handle(), WM_DPICHANGED, MAKEWPARAM(Dpi, Dpi),
               reinterpret_cast<LPARAM>(&Suggested));
}

// The form file of the tests: a form at (100, 80) of 420 x 330 holding a TDrevik at
// (10, 20)-(111, 71) and one aligned to the top, 33 high. FilePpi 0 leaves PixelsPerInch out.
const TRect kPlain(10, 20, 111, 71);
const int kBannerHeight = 33;
const TRect kForm(100, 80, 520, 410);

AnsiString FormText(int FilePpi, bool Scaled = true, const char* PlainExtra = "") {
  std::string s =
      "object DpiForm: TForm\r\n  Left = 100\r\n  Top = 80\r\n  Width = 420\r\n"
      "  Height = 330\r\n";
  if (!Scaled) s += "  Scaled = False\r\n";
  if (FilePpi) s += "  PixelsPerInch = " + std::to_string(FilePpi) + "\r\n";
  s += "  object Plain: TDrevik\r\n    Left = 10\r\n    Top = 20\r\n    Width = 101\r\n"
       "    Height = 51\r\n";
  s += PlainExtra;
  s += "  end\r\n  object Banner: TDrevik\r\n    Height = 33\r\n    Align = alTop\r\n  "
       "end\r\nend\r\n";
  return AnsiString(s);
}

class DpiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterClasses({TForm::StaticClass(), TDrevik::StaticClass()});
    dpi = Screen->PixelsPerInch();
  }
  void TearDown() override {
    delete form;
    Pump();
  }
  TForm* Read(const AnsiString& Text) {
    form = dynamic_cast<TForm*>(TextToComponent(Text));
    return form;
  }
  TDrevik* Child(const char* Name) { return dynamic_cast<TDrevik*>(form->FindComponent(Name)); }

  int dpi = 0;
  TForm* form = nullptr;
};

}  // namespace

TEST(Screen, PixelsPerInchIsTheSystemsLogPixels) {
  EXPECT_EQ(Screen->PixelsPerInch(), PrefixDpi()) << "the Wine prefix's LogPixels did not apply";
  HDC dc = GetDC(nullptr);
  EXPECT_EQ(Screen->PixelsPerInch(), GetDeviceCaps(dc, LOGPIXELSY));
  ReleaseDC(nullptr, dc);
  // A new form's sizes are in the screen's pixels.
  TForm f(nullptr);
  EXPECT_EQ(f.PixelsPerInch(), PrefixDpi());
}

// A file gives the DPI it was written at (96 when it names none); read at the screen's DPI,
// its controls' edges and the form's client size are scaled by screen / file, the form's place
// is not, and the form's PixelsPerInch becomes the screen's. Scaled = False keeps the file's
// pixels and its DPI.
TEST_F(DpiTest, AFormFileIsScaledFromItsPixelsPerInchToTheScreensWhenRead) {
  struct Case {
    int FilePpi;  // 0: no PixelsPerInch line
    bool Scaled;
  } cases[] = {{0, true}, {96, true}, {120, true}, {144, true}, {192, true}, {144, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "file at " << k.FilePpi << (k.Scaled ? "" : ", not scaled"));
    int d = k.FilePpi ? k.FilePpi : 96;
    int m = k.Scaled ? dpi : d;
    Read(FormText(k.FilePpi, k.Scaled));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->PixelsPerInch(), m);
    EXPECT_EQ(TPoint(form->Left(), form->Top()), TPoint(kForm.left, kForm.top));
    if (m == d) {
      EXPECT_EQ(form->BoundsRect(), kForm);
    } else {
      TPoint before = FrameAt(d), after = FrameAt(m);
      EXPECT_EQ(form->Width() - after.x, ScaleValue(kForm.Width() - before.x, m, d));
      EXPECT_EQ(form->Height() - after.y, ScaleValue(kForm.Height() - before.y, m, d));
    }
    EXPECT_EQ(Child("Plain")->BoundsRect(), ScaledRect(kPlain, m, d));
    TDrevik* banner = Child("Banner");
    EXPECT_EQ(banner->BoundsRect(),
              TRect(0, 0, form->ClientWidth(), ScaleValue(kBannerHeight, m, d)));
    delete form;
    form = nullptr;
  }
}

// At the screen's DPI a file reads back unscaled and is written again byte for byte; it names
// its DPI only when that is not 96, and never Scaled while it is true.
TEST_F(DpiTest, AFormWrittenAtTheScreensDpiNamesItOnlyWhenNot96AndReadsBackAsItWas) {
  form = new TForm(nullptr);
  form->SetName("DpiForm");
  form->SetBounds(100, 80, 420, 330);
  auto* plain = new TDrevik(form);
  plain->SetName("Plain");
  plain->SetParent(form);
  plain->SetBounds(10, 20, 101, 51);
  AnsiString text = ComponentToText(form);
  std::string s = text.StdString();
  std::string line = "  PixelsPerInch = " + std::to_string(dpi) + "\r\n";
  EXPECT_EQ(s.find("PixelsPerInch") != std::string::npos, dpi != 96) << s;
  if (dpi != 96) {
    EXPECT_NE(s.find(line), std::string::npos) << s;
  }
  EXPECT_EQ(s.find("Scaled"), std::string::npos) << s;
  delete form;

  Read(text);
  EXPECT_EQ(form->BoundsRect(), TRect(100, 80, 520, 410));
  EXPECT_EQ(Child("Plain")->BoundsRect(), kPlain);
  EXPECT_EQ(ComponentToText(form), text);

  form->SetScaled(false);
  EXPECT_NE(ComponentToText(form).StdString().find("  Scaled = False\r\n"), std::string::npos);
}

// A PixelsPerInch that is no DPI names its line, and a form read into is left as it was.
TEST_F(DpiTest, ABadPixelsPerInchNamesItsLineAndLeavesTheFormAsItWas) {
  for (const char* bad : {"0", "-96"}) {
    SCOPED_TRACE(bad);
    std::string text = FormText(0).StdString();
    text.insert(text.find("  object Plain"), std::string("  PixelsPerInch = ") + bad + "\r\n");
    try {
      TextToComponent(AnsiString(text));
      ADD_FAILURE() << "no error";
    } catch (const EFormFileError& e) {
      EXPECT_EQ(e.Line, 6);
      EXPECT_NE(std::string(e.what()).find("PixelsPerInch"), std::string::npos) << e.what();
    }
    TForm target(nullptr);
    target.SetPixelsPerInch(120);
    target.SetBounds(1, 2, 300, 200);
    EXPECT_THROW(TextIntoComponent(AnsiString(text), &target), EFormFileError);
    EXPECT_EQ(target.PixelsPerInch(), 120);
    EXPECT_EQ(target.BoundsRect(), TRect(1, 2, 301, 202));
    EXPECT_EQ(target.ControlCount(), 0);
  }
  TForm f(nullptr);
  EXPECT_THROW(f.SetPixelsPerInch(0), EInvalidOperation);
  EXPECT_THROW(f.ScaleBy(0, 96), EInvalidOperation);
}

// WM_DPICHANGED: the form takes the suggested rectangle, its controls' edges scale by new / old,
// and a TDrevik that holds a context sets its viewport to its new client size; going back
// restores every bound exactly. A form that is not Scaled ignores the message.
TEST_F(DpiTest, DpiChangedTakesTheSuggestedRectangleAndScalesTheControls) {
  rec::Driver rec(rec::kFull);
  ASSERT_TRUE(rec.ok());
  rec.Reset();
  form = new TForm(nullptr);
  form->SetBounds(kForm.left, kForm.top, kForm.Width(), kForm.Height());
  auto* plain = new TDrevik(form);
  plain->SetParent(form);
  plain->SetGLICD(rec::kFull);
  plain->SetBounds(kPlain.left, kPlain.top, kPlain.Width(), kPlain.Height());
  int resized = 0;
  plain->SetOnResize(TNotifyEvent(&resized, [](void* n, TObject*) { ++*static_cast<int*>(n); }));
  auto* banner = new TDrevik(form);
  banner->SetParent(form);
  banner->SetHeight(kBannerHeight);
  banner->SetAlign(alTop);
  form->Show();
  Pump();
  Paint(plain);
  ASSERT_TRUE(plain->GetIsOn());
  rec.Clear();

  int bigger = dpi * 3 / 2;
  TRect suggested = ScaledRect(kForm, 3, 2);
  SendDpiChanged(form, bigger, suggested);
  EXPECT_EQ(form->BoundsRect(), suggested);
  EXPECT_EQ(form->PixelsPerInch(), bigger);
  TRect scaled = ScaledRect(kPlain, 3, 2);
  EXPECT_EQ(plain->BoundsRect(), scaled);
  EXPECT_EQ(TPoint(plain->ClientWidth(), plain->ClientHeight()),
            TPoint(scaled.Width(), scaled.Height()));
  EXPECT_EQ(banner->BoundsRect(),
            TRect(0, 0, form->ClientWidth(), ScaleValue(kBannerHeight, 3, 2)));
  std::string viewport = "glViewport(0,0," + std::to_string(plain->ClientWidth()) + "," +
                         std::to_string(plain->ClientHeight()) + ")";
  EXPECT_EQ(rec.Lines(), std::vector<std::string>{viewport});
  EXPECT_EQ(resized, 1);

  SendDpiChanged(form, dpi, kForm);
  EXPECT_EQ(form->BoundsRect(), kForm);
  EXPECT_EQ(form->PixelsPerInch(), dpi);
  EXPECT_EQ(plain->BoundsRect(), kPlain);
  EXPECT_EQ(banner->Height(), kBannerHeight);

  form->SetScaled(false);
  rec.Clear();
  SendDpiChanged(form, bigger, suggested);
  EXPECT_EQ(form->BoundsRect(), kForm);
  EXPECT_EQ(form->PixelsPerInch(), dpi);
  EXPECT_EQ(plain->BoundsRect(), kPlain);
  EXPECT_TRUE(rec.Lines().empty());
  delete form;
  form = nullptr;
}

// Wine's opengl32 on real pixels: a control read from a 96-DPI file and moved to a DPI half as
// high again reads back whole frames of its scaled client size, cleared in its colour.
TEST_F(DpiTest, ReadFrameGivesTheScaledClientSizeInRealPixels) {
  Read(FormText(0, true, "    Color = clRed\r\n"));
  TDrevik* plain = Child("Plain");
  form->Show();
  Pump();
  Paint(plain);
  ASSERT_TRUE(plain->GetIsOn());
  // Reads a frame of the expected size and checks three of its pixels; gives the bytes read.
  auto readAt = [&](const TRect& expected) -> int {
    int w = plain->ClientWidth(), h = plain->ClientHeight();
    EXPECT_EQ(TPoint(w, h), TPoint(expected.Width(), expected.Height()));
    std::vector<unsigned char> frame(size_t(4) * w * h);
    int read = plain->ReadFrame(frame.data(), int(frame.size()));
    EXPECT_EQ(read, int(frame.size()));
    if (read != int(frame.size())) return read;
    for (size_t i : {size_t(0), size_t(4) * (w * h / 2 + w / 2), frame.size() - 4}) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(frame[i], 255, 1);
      EXPECT_NEAR(frame[i + 1], 0, 1);
      EXPECT_NEAR(frame[i + 2], 0, 1);
    }
    return read;
  };
  TRect atScreen = ScaledRect(kPlain, dpi, 96);
  int before = readAt(atScreen);
  SendDpiChanged(form, dpi * 3 / 2, ScaledRect(form->BoundsRect(), 3, 2));
  // A buffer of the size before is too small now.
  std::vector<unsigned char> small(before);
  EXPECT_EQ(plain->ReadFrame(small.data(), before), 0);
  // Scaled bounds come from the designed ones times the whole scale since, not from the rounded
  // bounds of the step before.
  readAt(ScaledRect(kPlain, dpi * 3 / 2, 96));
}

// A 3dfx driver renders at its fixed screen size in physical pixels: neither a form file of
// another DPI nor WM_DPICHANGED changes it; the control's place scales, and the size put back
// when the mode ends is the designed one at the new DPI.
TEST_F(DpiTest, AThreeDfxSizeStaysInPhysicalPixels) {
  rec::Driver rec(rec::k3dfxFile);
  ASSERT_TRUE(rec.ok()) << rec::k3dfxFile << " is missing beside the test program";
  rec.Reset();
  // The recording driver answers the choice of a colour-index format, which GDI32 declines.
  rec.SetResult("wglChoosePixelFormat", 9999);
  RECT clip;
  GetClipCursor(&clip);
  int mouse[3] = {0, 0, 0};
  SystemParametersInfoA(SPI_GETMOUSE, 0, mouse, 0);
  POINT cursor;
  GetCursorPos(&cursor);

  Read(FormText(0, true,
                "    GLICD = '3Dfxvgl.dll'\r\n    GLPixelType = pt_TYPE_COLORINDEX\r\n"
                "    ScreenSize3dfx = ss640x480\r\n"));
  TDrevik* c = Child("Plain");
  TRect designed = ScaledRect(kPlain, dpi, 96);
  EXPECT_EQ(c->BoundsRect(), designed);
  form->Show();
  Pump();
  Paint(c);
  ASSERT_TRUE(c->GetIsOn());
  EXPECT_EQ(TPoint(c->Width(), c->Height()), TPoint(640, 480));

  SendDpiChanged(form, dpi * 3 / 2, ScaledRect(form->BoundsRect(), 3, 2));
  EXPECT_EQ(TPoint(c->Left(), c->Top()),
            TPoint(ScaleValue(designed.left, 3, 2), ScaleValue(designed.top, 3, 2)));
  EXPECT_EQ(TPoint(c->Width(), c->Height()), TPoint(640, 480));
  RECT client;
  GetClientRect(c->Handle(), &client);
  EXPECT_EQ(TPoint(client.right, client.bottom), TPoint(640, 480));

  c->InvalidateGLHandle();
  EXPECT_EQ(c->BoundsRect(), ScaledRect(designed, 3, 2));

  ClipCursor(&clip);
  SystemParametersInfoA(SPI_SETMOUSE, 0, mouse, 0);
  SetCursorPos(cursor.x, cursor.y);
}

// A form laid out in code for 96 DPI comes to the screen's DPI with ScaleBy, which scales its
// client area and controls and leaves its PixelsPerInch, the screen's from the start, as it is;
// at 96 DPI it changes nothing.
TEST_F(DpiTest, AFormLaidOutInCodeScalesToTheScreenWithScaleBy) {
  form = new TForm(nullptr);
  form->SetLeft(kForm.left);
  form->SetTop(kForm.top);
  form->SetClientWidth(320);
  form->SetClientHeight(240);
  auto* plain = new TDrevik(form);
  plain->SetParent(form);
  plain->SetBounds(kPlain.left, kPlain.top, kPlain.Width(), kPlain.Height());
  TRect before = form->BoundsRect();
  form->ScaleBy(Screen->PixelsPerInch(), 96);
  EXPECT_EQ(form->PixelsPerInch(), dpi);
  EXPECT_EQ(TPoint(form->ClientWidth(), form->ClientHeight()),
            TPoint(ScaleValue(320, dpi, 96), ScaleValue(240, dpi, 96)));
  EXPECT_EQ(TPoint(form->Left(), form->Top()), TPoint(kForm.left, kForm.top));
  EXPECT_EQ(plain->BoundsRect(), ScaledRect(kPlain, dpi, 96));
  if (dpi == 96) {
    EXPECT_EQ(form->BoundsRect(), before);
  }
}

#ifdef DREVIK_TEST_EXAMPLES
// Each example program embeds the manifest that declares per-monitor DPI awareness, so that the
// system neither stretches its GL pixels nor leaves it to a DPI of 96.
TEST(Examples, EachDeclaresPerMonitorDpiAwarenessInItsManifest) {
  char self[MAX_PATH];
  std::string folder(self, GetModuleFileNameA(nullptr, self, MAX_PATH));
  folder = folder.substr(0, folder.find_last_of("\\/") + 1) + EXAMPLES_FOLDER;
  // EXAMPLE_PROGRAMS: the examples' target names, separated by commas.
  std::string names = EXAMPLE_PROGRAMS;
  for (size_t start = 0; start < names.size();) {
    size_t end = std::min(names.find(',', start), names.size());
    std::string exe = names.substr(start, end - start) + ".exe";
    start = end + 1;
    SCOPED_TRACE(exe);
    HMODULE m = LoadLibraryExA((folder + exe).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m, nullptr);
    HRSRC r = FindResourceA(m, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_NE(r, nullptr) << "no manifest";
    const char* text = static_cast<const char*>(LockResource(LoadResource(m, r)));
    std::string manifest(text, SizeofResource(m, r));
    EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
    FreeLibrary(m);
  }
}
#endif
