// TDrevik on Wine's real opengl32.dll (Mesa underneath): a triangle drawn in OnGLPaint over the
// clear colour, read back with glReadPixels; a resize that moves the viewport; two controls on
// one form, each drawing its own picture into its own context; pixel-format properties changed
// at run time, which need a new window since a window takes one pixel format for its life; and
// a throwing OnGLDestroy on every way out of the context.
#include <cstdlib>
#include <functional>
#include <map>

#include "application_catcher.h"
#include "control_fixture.h"

namespace {

const GLenum kTriangles = 0x0004, kRgba = 0x1908, kUnsignedByte = 0x1401, kViewport = 0x0BA2,
             kProjection = 0x1701, kModelview = 0x1700;
using ReadPixelsFn = void(WINAPI*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*);

struct Rgb {
  int r, g, b;
};

// What one control draws, and what its last paint read back.
struct Picture {
  TColor clear;
  GLfloat triangle[3];
  Rgb centre{}, corner{}, farCorner{};
  GLint viewport[4] = {};
  int paints = 0;
};

class RealDriverControl : public ControlTest {
 protected:
  // Every failure reported through OnGLError is checked by the test that caused it.
  void TearDown() override {
    EXPECT_TRUE(errors.empty()) << errors.front();
    ControlTest::TearDown();
  }

  // A control with the constructor's properties (driver "opengl32.dll", RGBA) on the form, or
  // on Parent, which then owns it.
  TDrevik* NewRealControl(Picture& P, int Left, TWinControl* Parent = nullptr) {
    auto* control = new TDrevik(Parent ? Parent : form);
    control->SetColor(P.clear);
    Watch(control, P);
    control->SetBounds(Left, 10, 100, 100);
    control->SetParent(Parent ? Parent : form);
    return control;
  }
  // Draws P in every paint of Control and notes every failure it reports.
  void Watch(TDrevik* Control, Picture& P) {
    Control->SetOnGLPaint(TNotifyEvent(this, [](void* self, TObject* sender) {
      static_cast<RealDriverControl*>(self)->Draw(static_cast<TDrevik*>(sender));
    }));
    Control->SetOnGLError(TGLErrorEvent(this, [](void* self, TObject*, AnsiString err) {
      static_cast<RealDriverControl*>(self)->errors.push_back(err.StdString());
    }));
    pictures[Control] = &P;
  }

 public:
  // The triangle over the middle of the viewport, then the pixels read back from the frame.
  void Draw(TDrevik* Control) {
    Picture& p = *pictures.at(Control);
    p.paints++;
    dvkMatrixMode(kProjection);
    dvkLoadIdentity();
    dvkMatrixMode(kModelview);
    dvkLoadIdentity();
    dvkColor3f(p.triangle[0], p.triangle[1], p.triangle[2]);
    dvkBegin(kTriangles);
    dvkVertex2f(-0.6f, -0.6f);
    dvkVertex2f(0.6f, -0.6f);
    dvkVertex2f(0.0f, 0.6f);
    dvkEnd();
    dvkFinish();
    auto readPixels =
        reinterpret_cast<ReadPixelsFn>(reinterpret_cast<void*>(dvkGetProcAddress("glReadPixels")));
    ASSERT_NE(readPixels, nullptr);
    dvkGetIntegerv(kViewport, p.viewport);
    int w = Control->Width(), h = Control->Height();
    p.centre = Read(readPixels, w / 2, h / 2);
    p.corner = Read(readPixels, 2, 2);
    p.farCorner = Read(readPixels, w - 3, h - 3);
    EXPECT_EQ(dvkGetError(), 0u);
  }
  static Rgb Read(ReadPixelsFn readPixels, int x, int y) {
    unsigned char px[4] = {};
    readPixels(x, y, 1, 1, kRgba, kUnsignedByte, px);
    return {px[0], px[1], px[2]};
  }

  std::map<TDrevik*, Picture*> pictures;
};

// The clear colour of a TColor as the frame holds it: each component times 1/256.
Rgb Cleared(TColor c) {
  int rgb = ColorToRGB(c);
  auto unorm = [](int v) { return int(v / 256.0 * 255.0 + 0.5); };
  return {unorm(rgb & 0xFF), unorm((rgb >> 8) & 0xFF), unorm((rgb >> 16) & 0xFF)};
}
Rgb Drawn(const GLfloat* c) {
  return {int(c[0] * 255 + 0.5f), int(c[1] * 255 + 0.5f), int(c[2] * 255 + 0.5f)};
}

// Equal within one step of each 8-bit component (the driver's rounding).
::testing::AssertionResult Near(const Rgb& got, const Rgb& expected) {
  if (std::abs(got.r - expected.r) <= 1 && std::abs(got.g - expected.g) <= 1 &&
      std::abs(got.b - expected.b) <= 1)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << got.r << "," << got.g << "," << got.b << ") instead of (" << expected.r << ","
         << expected.g << "," << expected.b << ")";
}

TEST_F(RealDriverControl, TriangleOverTheClearColourAndAResizeMovesTheViewport) {
  Picture p{TColor(0x00804020), {0.0f, 1.0f, 0.0f}};
  TDrevik* control = NewRealControl(p, 10);
  Paint(control);
  ASSERT_TRUE(control->IsOn());
  ASSERT_EQ(p.paints, 1);
  EXPECT_TRUE(Near(p.centre, Drawn(p.triangle)));
  EXPECT_TRUE(Near(p.corner, Cleared(p.clear)));
  EXPECT_TRUE(Near(p.farCorner, Cleared(p.clear)));
  EXPECT_EQ(std::vector<GLint>(p.viewport, p.viewport + 4), (std::vector<GLint>{0, 0, 100, 100}));

  control->SetBounds(10, 10, 160, 120);
  Paint(control);
  ASSERT_EQ(p.paints, 2);
  EXPECT_EQ(std::vector<GLint>(p.viewport, p.viewport + 4), (std::vector<GLint>{0, 0, 160, 120}));
  // Wine gives a resized child window its new GL surface at the next glFinish or swap, so the
  // frame drawn just before that is not read back; the following one shows the new size.
  Paint(control);
  ASSERT_EQ(p.paints, 3);
  EXPECT_EQ(std::vector<GLint>(p.viewport, p.viewport + 4), (std::vector<GLint>{0, 0, 160, 120}));
  EXPECT_TRUE(Near(p.centre, Drawn(p.triangle)));
  EXPECT_TRUE(Near(p.corner, Cleared(p.clear)));
  EXPECT_TRUE(Near(p.farCorner, Cleared(p.clear)));
}

TEST_F(RealDriverControl, TwoControlsEachPaintTheirOwnPicture) {
  Picture left{clRed, {0.0f, 1.0f, 0.0f}};
  Picture right{clBlue, {1.0f, 1.0f, 0.0f}};
  TDrevik* a = NewRealControl(left, 10);
  TDrevik* b = NewRealControl(right, 150);
  // A, then B (whose context is current afterwards), then A again.
  for (TDrevik* c : {a, b, a}) Paint(c);
  ASSERT_TRUE(a->IsOn() && b->IsOn());
  ASSERT_EQ(left.paints, 2);
  ASSERT_EQ(right.paints, 1);
  for (const Picture* p : {&left, &right}) {
    EXPECT_TRUE(Near(p->centre, Drawn(p->triangle)));
    EXPECT_TRUE(Near(p->corner, Cleared(p->clear)));
  }
  Paint(b);
  EXPECT_TRUE(Near(right.centre, Drawn(right.triangle)));
  EXPECT_TRUE(Near(right.corner, Cleared(right.clear)));
}

// The pixel format that the window of Control holds, as the system describes it; Index gets its
// number (0 when none is set).
PIXELFORMATDESCRIPTOR HeldFormat(TDrevik* Control, int& Index) {
  PIXELFORMATDESCRIPTOR pfd = {};
  HDC dc = Control->GetGLCanvasHandle();
  Index = GetPixelFormat(dc);
  if (Index) DescribePixelFormat(dc, Index, sizeof pfd, &pfd);
  return pfd;
}

TGLFlags SingleBuffered() { return TGLFlags() << f_DRAW_TO_WINDOW << f_SUPPORT_OPENGL; }

// A window takes one pixel format for its life. A pixel-format property changed at run time
// that needs another format moves the control to a new window, which then draws with that
// format; a change that the window's format still meets keeps the window and its format.
TEST_F(RealDriverControl, PixelFormatChangedAtRunTimeDrawsWithTheNewFormat) {
  const struct Case {
    const char* Name;
    std::function<void(TDrevik*)> Change;
    bool NewWindow;
    bool DoubleBuffered;
    int ColorBits, DepthBits;  // of the format held afterwards
  } cases[] = {
      {"GLFlags single-buffered", [](TDrevik* c) { c->SetGLFlags(SingleBuffered()); }, true, false,
       32, 32},
      {"GLDepthBits 0", [](TDrevik* c) { c->SetGLDepthBits(0); }, true, true, 32, 0},
      {"GLDepthBits 16", [](TDrevik* c) { c->SetGLDepthBits(16); }, true, true, 32, 16},
      // Wine's nearest format to 16 colour bits has 24.
      {"GLColorBits 16", [](TDrevik* c) { c->SetGLColorBits(16); }, true, true, 24, 32},
      // Wine's opengl32 has no colour-index format: that creation fails and leaves the window
      // as it is; the change back to RGBA creates the context with the depth chosen meanwhile.
      {"GLPixelType colour index, then RGBA",
       [this](TDrevik* c) {
         c->SetGLPixelType(pt_TYPE_COLORINDEX);
         c->SetGLDepthBits(0);
         HWND before = c->Handle();
         Paint(c);
         EXPECT_FALSE(c->IsOn());
         EXPECT_EQ(errors, (std::vector<std::string>{"ChoosePixelFormat failed"}));
         errors.clear();
         EXPECT_EQ(c->Handle(), before);
         c->SetGLPixelType(pt_TYPE_RGBA);
       },
       true, true, 32, 0},
      // Wine's choice for these is the format the window already holds.
      {"GLDepthBits 25", [](TDrevik* c) { c->SetGLDepthBits(25); }, false, true, 32, 32},
      {"GLFlags with f_SWAP_EXCHANGE",
       [](TDrevik* c) { c->SetGLFlags(c->GLFlags() << f_SWAP_EXCHANGE); }, false, true, 32, 32},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    Picture p{TColor(0x00804020), {1.0f, 1.0f, 0.0f}};
    TDrevik* control = NewRealControl(p, 10);
    Paint(control);
    ASSERT_TRUE(control->IsOn());
    int first = 0;
    HeldFormat(control, first);
    ASSERT_NE(first, 0);
    HWND firstWindow = control->Handle();

    k.Change(control);
    EXPECT_FALSE(control->IsOn());
    p.paints = 0;
    Paint(control);
    ASSERT_TRUE(control->IsOn());
    EXPECT_EQ(p.paints, 1);
    EXPECT_EQ(control->Handle() != firstWindow, k.NewWindow);
    EXPECT_EQ(WindowFromDC(control->GetGLCanvasHandle()), control->Handle());
    int now = 0;
    PIXELFORMATDESCRIPTOR held = HeldFormat(control, now);
    EXPECT_EQ(now != first, k.NewWindow);
    EXPECT_EQ((held.dwFlags & PFD_DOUBLEBUFFER) != 0, k.DoubleBuffered);
    EXPECT_EQ(held.cColorBits, k.ColorBits);
    EXPECT_EQ(held.cDepthBits, k.DepthBits);
    EXPECT_TRUE(Near(p.centre, Drawn(p.triangle)));
    EXPECT_TRUE(Near(p.corner, Cleared(p.clear)));
    delete control;
  }
}

// The new window of a pixel-format change takes the old one's place among overlapping siblings,
// and the keyboard focus when the old one had it.
TEST_F(RealDriverControl, PixelFormatChangedAtRunTimeKeepsTheZOrderAndTheFocus) {
  Picture p[3] = {
      {clRed, {0.0f, 1.0f, 0.0f}}, {clGreen, {0.0f, 0.0f, 1.0f}}, {clBlue, {1.0f, 0.0f, 0.0f}}};
  TDrevik* c[3];
  for (int i = 0; i < 3; ++i) c[i] = NewRealControl(p[i], 10 + 30 * i);
  auto zOrder = [this] {
    std::vector<TWinControl*> order;
    for (HWND w = GetWindow(form->Handle(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
      if (TWinControl* control = FindControl(w)) order.push_back(control);
    return order;
  };
  for (TDrevik* control : c) Paint(control);
  const std::vector<TWinControl*> before = zOrder();
  ASSERT_EQ(before.size(), 3u);
  c[1]->SetFocus();
  HWND old = c[1]->Handle();
  c[1]->SetGLDepthBits(16);
  Paint(c[1]);
  ASSERT_TRUE(c[1]->IsOn());
  ASSERT_NE(c[1]->Handle(), old);
  EXPECT_EQ(zOrder(), before);
  EXPECT_EQ(GetFocus(), c[1]->Handle());
  for (TDrevik* control : c) delete control;
}

// What the form file gave the control stays with it when a new pixel format moves it to a new
// window: the properties, the events, and what the window itself carries (bounds, tab stop).
TEST_F(RealDriverControl, StreamedPropertiesSurviveTheNewWindow) {
  Picture p{clGreen, {0.0f, 0.0f, 1.0f}};
  // The streamed handler draws once the test has given the control its picture.
  form->PublishMethod("StreamedPaint", TNotifyEvent(this, [](void* self, TObject* sender) {
                        auto* t = static_cast<RealDriverControl*>(self);
                        if (t->pictures.count(static_cast<TDrevik*>(sender)))
                          t->Draw(static_cast<TDrevik*>(sender));
                      }));
  TextIntoComponent(
      "object Form1: TForm\n"
      "  object Streamed: TDrevik\n"
      "    Left = 30\n"
      "    Top = 20\n"
      "    Width = 120\n"
      "    Height = 90\n"
      "    GLICD = 'opengl32.dll'\n"
      "    GLDepthBits = 24\n"
      "    OnGLPaint = StreamedPaint\n"
      "    Color = clGreen\n"
      "    TabStop = True\n"
      "  end\n"
      "end\n",
      form);
  auto* control = dynamic_cast<TDrevik*>(form->FindComponent("Streamed"));
  ASSERT_NE(control, nullptr);
  pictures[control] = &p;
  Paint(control);
  ASSERT_TRUE(control->IsOn());
  ASSERT_EQ(p.paints, 1);
  HWND firstWindow = control->Handle();
  const AnsiString streamed = ComponentToText(form);

  control->SetGLFlags(SingleBuffered());
  Paint(control);
  ASSERT_TRUE(control->IsOn());
  ASSERT_NE(control->Handle(), firstWindow);
  EXPECT_EQ(p.paints, 2);
  EXPECT_TRUE(Near(p.centre, Drawn(p.triangle)));
  EXPECT_TRUE(Near(p.corner, Cleared(clGreen)));
  EXPECT_NE(GetWindowLongA(control->Handle(), GWL_STYLE) & WS_TABSTOP, 0);
  RECT r;
  GetWindowRect(control->Handle(), &r);
  MapWindowPoints(HWND_DESKTOP, form->Handle(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(TRect(r), TRect(30, 20, 150, 110));
  // The form file written now differs from the one before only in the flags set since.
  control->SetGLFlags(TGLFlags() << f_DOUBLEBUFFER << f_DRAW_TO_WINDOW << f_SUPPORT_OPENGL);
  EXPECT_EQ(ComponentToText(form).StdString(), streamed.StdString());
}

// OnGLDestroy throwing on every way out of the context: the release completes all the same
// (context deleted, device context and driver given back), the exception goes to the caller
// of a setter or of InvalidateGLHandle and otherwise to the application, and the control, if
// it is still there, draws again at the next paint.
TEST_F(RealDriverControl, ThrowingOnGLDestroyStillReleasesEverything) {
  const struct Way {
    const char* Name;
    std::function<void(TDrevik*&, TForm*&)> Leave;
    Route Goes;
  } ways[] = {
      {"the control is deleted",
       [](TDrevik*& c, TForm*&) {
         delete c;
         c = nullptr;
       },
       ToApplication},
      {"its form is deleted",
       [](TDrevik*& c, TForm*& f) {
         delete f;
         f = nullptr;
         c = nullptr;
       },
       ToApplication},
      {"its window is destroyed", [](TDrevik*& c, TForm*&) { c->DestroyHandle(); }, ToApplication},
      {"GLICD", [](TDrevik*& c, TForm*&) { c->SetGLICD("OPENGL32.DLL"); }, ToCaller},
      {"ScreenSize3dfx", [](TDrevik*& c, TForm*&) { c->SetScreenSize(ss800x600); }, ToCaller},
      {"GLColorBits", [](TDrevik*& c, TForm*&) { c->SetGLColorBits(24); }, ToCaller},
      {"GLDepthBits", [](TDrevik*& c, TForm*&) { c->SetGLDepthBits(16); }, ToCaller},
      {"GLFlags", [](TDrevik*& c, TForm*&) { c->SetGLFlags(SingleBuffered()); }, ToCaller},
      {"GLPixelType", [](TDrevik*& c, TForm*&) { c->SetGLPixelType(pt_TYPE_COLORINDEX); },
       ToCaller},
      {"InvalidateGLHandle", [](TDrevik*& c, TForm*&) { c->InvalidateGLHandle(); }, ToCaller},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.Name);
    // A form of its own inside the shared one, so that deleting it costs Wine no wait.
    auto* host = new TForm(nullptr);
    host->SetParentWindow(form->Handle());
    host->SetBounds(0, 0, 200, 150);
    host->Show();
    Picture p{clRed, {0.0f, 1.0f, 0.0f}};
    TDrevik* control = NewRealControl(p, 10, host);
    control->SetOnGLDestroy(
        TNotifyEvent(this, [](void*, TObject*) { throw EInvalidOperation("OnGLDestroy failed"); }));
    Paint(control);
    ASSERT_TRUE(control->IsOn());
    HDC oldDc = control->GetGLCanvasHandle();

    ExceptionOutcome outcome = CatchExceptions([&] { way.Leave(control, host); });
    EXPECT_ARRIVED_ONCE(outcome, "OnGLDestroy failed", way.Goes);
    if (!control) {
      EXPECT_EQ(dvkGetProcAddress("glBegin"), nullptr) << "the driver was kept";
      // The driver loads again for a new control, which draws.
      control = NewRealControl(p, 10, host);
    } else {
      EXPECT_FALSE(control->IsOn());
      // Wine has no colour-index format.
      control->SetGLPixelType(pt_TYPE_RGBA);
    }
    p.paints = 0;
    Paint(control);
    ASSERT_TRUE(control->IsOn());
    EXPECT_EQ(p.paints, 1);
    EXPECT_TRUE(Near(p.centre, Drawn(p.triangle)));
    EXPECT_EQ(WindowFromDC(control->GetGLCanvasHandle()), control->Handle());
    if (std::string(way.Name) == "its window is destroyed") {
      EXPECT_NE(control->GetGLCanvasHandle(), oldDc);
    }
    control->SetOnGLDestroy(TNotifyEvent());
    delete control;
    delete host;
  }
}

}  // namespace
