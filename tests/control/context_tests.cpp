// TDrevik's rendering context: the first paint's creation in order, the pixel-format
// descriptor, the clear colour, every failure with its message and what the next paint does,
// handlers that paint from inside the creation, and the fixed screen size of a 3dfx driver.
#include <cstring>

#include "control/control.h"
#include "control/creation.h"
#include "control_fixture.h"

namespace {

using Log = std::vector<std::string>;

PIXELFORMATDESCRIPTOR ExpectedDescriptor(DWORD Flags, BYTE PixelType, BYTE ColorBits,
                                         BYTE DepthBits) {
  PIXELFORMATDESCRIPTOR pfd;
  std::memset(&pfd, 0, sizeof pfd);
  pfd.nSize = 40;
  pfd.nVersion = 1;
  pfd.dwFlags = Flags;
  pfd.iPixelType = PixelType;
  pfd.cColorBits = ColorBits;
  pfd.cDepthBits = DepthBits;
  return pfd;
}

bool SameBytes(const PIXELFORMATDESCRIPTOR& a, const PIXELFORMATDESCRIPTOR& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(ControlTest, FirstPaintLoadsTheDriverAndCreatesTheContextInOrder) {
  TProbeDrevik* control = NewControl("dc", rec::kFull, clWhite);
  EXPECT_EQ(dvkGetProcAddress("glBegin"), nullptr) << "loaded before the first paint";
  bool boundAtFirstCall = false;
  onCall = [&](const RecCall&) {
    if (rec.Count() == 1) boundAtFirstCall = dvkGetProcAddress("glBegin") == rec.Export("glBegin");
  };
  Paint(control);
  EXPECT_TRUE(boundAtFirstCall);
  EXPECT_EQ(
      Take(),
      (Log{"wglChoosePixelFormat(dc,pfd)", "wglSetPixelFormat(dc,9999,pfd)", "wglCreateContext(dc)",
           "wglMakeCurrent(dc,rc)", "glClearColor(0.99609375,0.99609375,0.99609375,0)", "OnGLInit",
           "glClear(16640)", "OnGLPaint", "wglSwapBuffers(dc)", "framework WM_PAINT"}));
  // Choosing and setting get the same descriptor, built from the constructor's properties.
  ASSERT_EQ(descriptors.size(), 2u);
  PIXELFORMATDESCRIPTOR expected = ExpectedDescriptor(0x25, PFD_TYPE_COLORINDEX, 32, 32);
  EXPECT_TRUE(SameBytes(descriptors[0], expected));
  EXPECT_TRUE(SameBytes(descriptors[1], expected));
  EXPECT_TRUE(control->IsOn());
  // Not a 3dfx driver: the size and alignment stay.
  EXPECT_EQ(control->Width(), 100);
  EXPECT_EQ(control->Height(), 100);
  EXPECT_EQ(control->Align(), alNone);

  // A second call while on makes no call at all.
  control->GLHandleNeeded();
  EXPECT_EQ(Take(), Log{});
}

TEST_F(ControlTest, InvalidateWhileOffMakesNoCallAndFiresNoEvent) {
  TProbeDrevik* control = NewControl();
  control->InvalidateGLHandle();
  Paint(control);
  Take();
  control->InvalidateGLHandle();
  EXPECT_EQ(Take(), (Log{"OnGLDestroy", "wglMakeCurrent(NULL,NULL)", "wglDeleteContext(rc)"}));
  control->InvalidateGLHandle();
  EXPECT_EQ(Take(), Log{});
}

TEST_F(ControlTest, OnGLDestroyFiresOnceEvenWhenItsHandlerDeletesTheContext) {
  TProbeDrevik* control = NewControl();
  Paint(control);
  Take();
  onDestroy = [](TDrevik* c) { c->SetGLDepthBits(16); };
  control->SetGLColorBits(16);
  EXPECT_EQ(Take(), (Log{"OnGLDestroy", "wglMakeCurrent(NULL,NULL)", "wglDeleteContext(rc)"}));
  EXPECT_EQ(control->GLDepthBits(), 16);

  // A handler that paints again gets a new context, which the deletion leaves alone.
  Paint(control);
  onDestroy = [](TDrevik* c) {
    c->SetGLDepthBits(24);
    Paint(c);
  };
  Take();
  control->InvalidateGLHandle();
  Log log = Take();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(Log(log.begin(), log.begin() + 4),
            (Log{"OnGLDestroy", "wglMakeCurrent(NULL,NULL)", "wglDeleteContext(rc)",
                 "wglChoosePixelFormat(dc,pfd)"}));
  EXPECT_EQ(log.back(), "framework WM_PAINT");
  EXPECT_TRUE(control->IsOn());
}

std::string Text(const AnsiString& Value) { return Value.StdString(); }
std::string Text(TGLFlags Value) {
  std::string bits;
  for (int flag = TGLFlags::Low; flag <= TGLFlags::High; flag++)
    bits += Value.Contains(TGLFlag(flag)) ? '1' : '0';
  return bits;
}
template <typename T>
std::string Text(T Value) {
  return std::to_string(int(Value));
}

// Every setter that gives the context back does so before it stores the new value: OnGLDestroy
// sees the value the context was made with, and the control holds the new one afterwards.
TEST_F(ControlTest, OnGLDestroyOfASetterSeesTheValueTheContextWasMadeWith) {
  struct Case {
    const char* Property;
    std::function<void(TDrevik*)> Set;
    std::function<std::string(const TDrevik*)> Get;
  };
  // clang-format off
#define CASE(Property, Setter, Value) \
  {#Property, [](TDrevik* c) { c->Setter(Value); }, \
   [](const TDrevik* c) { return Text(c->Property()); }}
  // clang-format on
  const Case cases[] = {
      CASE(GLICD, SetGLICD, "other.dll"),
      CASE(ScreenSize3dfx, SetScreenSize, ss640x480),
      CASE(GLColorBits, SetGLColorBits, 16),
      CASE(GLDepthBits, SetGLDepthBits, 16),
      CASE(GLFlags, SetGLFlags, TGLFlags() << f_DOUBLEBUFFER),
      CASE(GLPixelType, SetGLPixelType, pt_TYPE_RGBA),
      CASE(GLSamples, SetGLSamples, 4),
      CASE(GLMajorVersion, SetGLMajorVersion, 3),
      CASE(GLMinorVersion, SetGLMinorVersion, 3),
      CASE(GLProfile, SetGLProfile, glpCore),
      CASE(GLDebug, SetGLDebug, true),
      CASE(GLAlphaBits, SetGLAlphaBits, 8),
      CASE(GLStencilBits, SetGLStencilBits, 8),
      CASE(GLAccumBits, SetGLAccumBits, 16),
      CASE(GLsRGB, SetGLsRGB, true),
      CASE(GLForwardCompatible, SetGLForwardCompatible, true),
      CASE(GLRobust, SetGLRobust, true),
  };
#undef CASE
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Property);
    TProbeDrevik* control = NewControl();
    Paint(control);
    ASSERT_TRUE(control->IsOn());
    std::string before = c.Get(control), seen;
    onDestroy = [&](TDrevik* d) { seen = c.Get(d); };
    c.Set(control);
    EXPECT_EQ(seen, before);
    EXPECT_NE(c.Get(control), before);
    EXPECT_FALSE(control->IsOn());
    onDestroy = nullptr;
    delete control;
    Take();
  }
}

// The last report's kind, id and detail, as OnGLError's handler sees them and as they stay
// afterwards: a file that cannot be loaded gives the system's text, a DLL that is not a driver
// (the framework's own) names the first required entry it lacks, other reports have no detail.
TEST_F(ControlTest, LastReportTellsKindIdAndDetailDuringAndAfterOnGLError) {
  struct Case {
    const char* Name;
    const char* Driver;
    TGLReportKind Kind;
    TGLReportId Id;
    const char* Detail;  // null: the system's text, whatever it says, but some
  };
  const Case cases[] = {
      {"MissingFile", "nosuchdriver.dll", grFailure, griLoadFailed, nullptr},
      {"NotADriver", "vcl35.dll", grFailure, griLoadFailed, "no required entry glAlphaFunc"},
      {"MissingEntry", rec::kNoVertex2i, grFailure, griLoadFailed, "no required entry glVertex2i"},
      {"Notice", rec::kFull, grNotice, griSwapIntervalMissing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TProbeDrevik* control = NewControl("dc", c.Driver);
    EXPECT_EQ(control->LastReportKind(), grNone);
    EXPECT_EQ(control->LastReportId(), griNone);
    EXPECT_EQ(control->LastReportDetail(), "");
    control->SetSwapInterval(2);
    TGLReportKind kind = grNone;
    TGLReportId id = griNone;
    std::string detail;
    onError = [&](TDrevik* d, const AnsiString&) {
      kind = d->LastReportKind();
      id = d->LastReportId();
      detail = d->LastReportDetail().StdString();
    };
    Paint(control);
    EXPECT_EQ(kind, c.Kind);
    EXPECT_EQ(id, c.Id);
    if (c.Detail)
      EXPECT_EQ(detail, c.Detail);
    else
      EXPECT_TRUE(!detail.empty() && detail.find("entry") == std::string::npos) << detail;
    EXPECT_EQ(control->LastReportKind(), c.Kind);
    EXPECT_EQ(control->LastReportId(), c.Id);
    EXPECT_EQ(control->LastReportDetail().StdString(), detail);
    onError = nullptr;
    delete control;
    Take();
  }
}

// Each case changes the constructor's properties once; the descriptor goes to the driver for a
// colour-index control (GDI32 offers no such format) and is built the same way for RGBA.
struct DescriptorCase {
  const char* name;
  std::function<void(TDrevik*)> change;
  DWORD flags;
  BYTE colorBits, depthBits;
};

std::vector<DescriptorCase> DescriptorCases() {
  std::vector<DescriptorCase> cases = {
      {"constructor's properties", [](TDrevik*) {}, 0x25, 32, 32},
      {"GLColorBits 300", [](TDrevik* c) { c->SetGLColorBits(300); }, 0x25, 44, 32},
      {"GLDepthBits -1", [](TDrevik* c) { c->SetGLDepthBits(-1); }, 0x25, 32, 255},
      {"GLColorBits 16, GLDepthBits 24",
       [](TDrevik* c) {
         c->SetGLColorBits(16);
         c->SetGLDepthBits(24);
       },
       0x25, 16, 24},
      {"no flags", [](TDrevik* c) { c->SetGLFlags(TGLFlags()); }, 0, 32, 32},
  };
  const struct {
    TGLFlag flag;
    DWORD bit;
    const char* name;
  } alone[] = {{f_DOUBLEBUFFER, 0x1, "f_DOUBLEBUFFER"},
               {f_DRAW_TO_BITMAP, 0x8, "f_DRAW_TO_BITMAP"},
               {f_DRAW_TO_WINDOW, 0x4, "f_DRAW_TO_WINDOW"},
               {f_GENERIC_ACCELERATED, 0x1000, "f_GENERIC_ACCELERATED"},
               {f_GENERIC_FORMAT, 0x40, "f_GENERIC_FORMAT"},
               {f_NEED_PALETTE, 0x80, "f_NEED_PALETTE"},
               {f_NEED_SYSTEM_PALETTE, 0x100, "f_NEED_SYSTEM_PALETTE"},
               {f_SUPPORT_GDI, 0x10, "f_SUPPORT_GDI"},
               {f_SUPPORT_OPENGL, 0x20, "f_SUPPORT_OPENGL"},
               {f_STEREO, 0x2, "f_STEREO"},
               {f_SWAP_COPY, 0x400, "f_SWAP_COPY"},
               {f_SWAP_EXCHANGE, 0x200, "f_SWAP_EXCHANGE"},
               {f_SWAP_LAYER_BUFFERS, 0x800, "f_SWAP_LAYER_BUFFERS"}};
  for (const auto& a : alone) {
    TGLFlag flag = a.flag;
    cases.push_back(
        {a.name, [flag](TDrevik* c) { c->SetGLFlags(TGLFlags() << flag); }, a.bit, 32, 32});
  }
  return cases;
}

TEST_F(ControlTest, DescriptorFromTheProperties) {
  TProbeDrevik* control = NewControl();
  for (const DescriptorCase& dc : DescriptorCases()) {
    SCOPED_TRACE(dc.name);
    control->SetGLFlags(TGLFlags() << f_DOUBLEBUFFER << f_DRAW_TO_WINDOW << f_SUPPORT_OPENGL);
    control->SetGLColorBits(32);
    control->SetGLDepthBits(32);
    control->SetGLPixelType(pt_TYPE_COLORINDEX);
    dc.change(control);
    control->InvalidateGLHandle();
    descriptors.clear();
    Paint(control);
    ASSERT_TRUE(control->IsOn());
    PIXELFORMATDESCRIPTOR expected =
        ExpectedDescriptor(dc.flags, PFD_TYPE_COLORINDEX, dc.colorBits, dc.depthBits);
    ASSERT_EQ(descriptors.size(), 2u);
    EXPECT_TRUE(SameBytes(descriptors[0], expected));
    EXPECT_TRUE(SameBytes(descriptors[1], expected));

    // RGBA: Wine's GDI32 answers these before the driver, so the builder is asked directly.
    PixelFormatRequest request;
    request.Flags = control->GLFlags();
    request.PixelType = pt_TYPE_RGBA;
    request.ColorBits = control->GLColorBits();
    request.DepthBits = control->GLDepthBits();
    PIXELFORMATDESCRIPTOR rgba = Descriptor(request);
    EXPECT_TRUE(
        SameBytes(rgba, ExpectedDescriptor(dc.flags, PFD_TYPE_RGBA, dc.colorBits, dc.depthBits)));
  }
}

TEST_F(ControlTest, ClearColourIsEachComponentTimesOneIn256AndAlphaZero) {
  const struct {
    const char* name;
    TColor color;
  } cases[] = {{"clWhite", clWhite},
               {"clRed", clRed},
               {"clBlue", clBlue},
               {"clBlack", clBlack},
               {"$00804020", TColor(0x00804020)},
               {"clBtnFace", clBtnFace}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int rgb = ColorToRGB(c.color);
    std::string expected = "glClearColor(" + rec.Text((rgb & 0xFF) / 256.0f) + "," +
                           rec.Text(((rgb >> 8) & 0xFF) / 256.0f) + "," +
                           rec.Text(((rgb >> 16) & 0xFF) / 256.0f) + ",0)";
    TProbeDrevik* control = NewControl("dc", rec::kFull, c.color);
    Paint(control);
    Log log = Take();
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log[4], expected);
    EXPECT_EQ(log[5], "OnGLInit");
    delete control;
    Take();
  }
  EXPECT_EQ(rec.Text(255 / 256.0f), "0.99609375");
}

// A failure of each step: its message, what it leaves, and what the next paints do.
struct FailureCase {
  const char* name;
  const char* driver;
  const char* entry;           // the driver entry that answers 0, or null
  unsigned long long working;  // that entry's answer once it works again
  Log firstPaint;
  bool latched;  // a failed load: no later paint does anything
};

class ControlFailures : public ControlTest, public ::testing::WithParamInterface<int> {
 public:
  static const std::vector<FailureCase>& Cases() {
    static const std::vector<FailureCase> cases = {
        {"MissingFile",
         "nosuchdriver.dll",
         nullptr,
         0,
         {"OnGLError: Error loading library nosuchdriver.dll", "framework WM_PAINT"},
         true},
        {"MissingRequiredEntry",
         rec::kNoVertex2i,
         nullptr,
         0,
         {"OnGLError: Error loading library recgl_novertex2i.dll", "framework WM_PAINT"},
         true},
        {"ChoosePixelFormat",
         rec::kFull,
         "wglChoosePixelFormat",
         DriverFormat,
         {"wglChoosePixelFormat(dc,pfd)", "OnGLError: ChoosePixelFormat failed",
          "framework WM_PAINT"},
         false},
        {"SetPixelFormat",
         rec::kFull,
         "wglSetPixelFormat",
         TRUE,
         {"wglChoosePixelFormat(dc,pfd)", "wglSetPixelFormat(dc,9999,pfd)",
          "OnGLError: SetPixelFormat failed", "framework WM_PAINT"},
         false},
        {"CreateContext",
         rec::kFull,
         "wglCreateContext",
         DefaultContext,
         {"wglChoosePixelFormat(dc,pfd)", "wglSetPixelFormat(dc,9999,pfd)", "wglCreateContext(dc)",
          "OnGLError: Error creating context", "framework WM_PAINT"},
         false},
    };
    return cases;
  }
};

TEST_P(ControlFailures, ReportOnceThroughOnGLErrorThenLatchOrRetry) {
  const FailureCase& fc = Cases()[GetParam()];
  TProbeDrevik* control = NewControl("dc", fc.driver, clRed);
  if (fc.entry) rec.SetResult(fc.entry, 0ull);
  Paint(control);
  EXPECT_EQ(Take(), fc.firstPaint);
  EXPECT_FALSE(control->IsOn());

  if (fc.latched) {
    EXPECT_EQ(dvkGetProcAddress("glBegin"), nullptr);
    // Silent from now on, whatever the paint's cause, and no other driver is tried either.
    Paint(control);
    control->SetGLICD(rec::kFull);
    EXPECT_EQ(control->GLICD(), AnsiString(rec::kFull));
    Paint(control);
    EXPECT_EQ(Take(), (Log{"framework WM_PAINT", "framework WM_PAINT"}));
    EXPECT_EQ(dvkGetProcAddress("glBegin"), nullptr);
    EXPECT_FALSE(control->IsOn());
    return;
  }
  // The driver is kept; the next paint tries again from the start and reports again.
  EXPECT_EQ(dvkGetProcAddress("glBegin"), rec.Export("glBegin"));
  Paint(control);
  EXPECT_EQ(Take(), fc.firstPaint);
  rec.SetResult(fc.entry, fc.working);
  Paint(control);
  EXPECT_TRUE(control->IsOn());
  Log created = Take();
  ASSERT_GE(created.size(), 3u);
  EXPECT_EQ(created.front(), "wglChoosePixelFormat(dc,pfd)");
  EXPECT_EQ(Log(created.end() - 3, created.end()),
            (Log{"OnGLPaint", "wglSwapBuffers(dc)", "framework WM_PAINT"}));
  EXPECT_EQ(errors.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(EachStep, ControlFailures, ::testing::Range(0, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(ControlFailures::Cases()[info.param].name);
                         });

TEST_F(ControlTest, FailureWithoutOnGLErrorGoesUnreported) {
  TProbeDrevik* control = NewControl();
  control->SetOnGLError(TGLErrorEvent());
  rec.SetResult("wglCreateContext", 0ull);
  Paint(control);
  EXPECT_EQ(Take(), (Log{"wglChoosePixelFormat(dc,pfd)", "wglSetPixelFormat(dc,9999,pfd)",
                         "wglCreateContext(dc)", "framework WM_PAINT"}));
  EXPECT_FALSE(control->IsOn());
}

TEST_F(ControlTest, PaintFromOnGLErrorAfterALoadFailureReturnsAtOnce) {
  TProbeDrevik* control = NewControl("dc", "nosuchdriver.dll");
  onError = [](TDrevik* c, const AnsiString&) { Paint(c); };
  Paint(control);
  EXPECT_EQ(Take(), (Log{"OnGLError: Error loading library nosuchdriver.dll", "framework WM_PAINT",
                         "framework WM_PAINT"}));
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(ControlTest, PaintFromOnGLErrorAfterAChoiceFailureCreatesAgain) {
  TProbeDrevik* control = NewControl();
  rec.SetResult("wglChoosePixelFormat", 0ull);
  // The handler lets the driver choose again and repaints: the nested paint creates the context,
  // and the outer paint, back from its failed creation, finds it and paints too.
  onError = [this](TDrevik* c, const AnsiString&) {
    rec.SetResult("wglChoosePixelFormat", DriverFormat);
    Paint(c);
  };
  Paint(control);
  EXPECT_EQ(Take(), (Log{"wglChoosePixelFormat(dc,pfd)", "OnGLError: ChoosePixelFormat failed",
                         "wglChoosePixelFormat(dc,pfd)", "wglSetPixelFormat(dc,9999,pfd)",
                         "wglCreateContext(dc)", "wglMakeCurrent(dc,rc)", "OnGLInit", "OnGLPaint",
                         "wglSwapBuffers(dc)", "framework WM_PAINT", "OnGLPaint",
                         "wglSwapBuffers(dc)", "framework WM_PAINT"}));
}

TEST_F(ControlTest, PaintFromOnGLInitPaintsNormally) {
  TProbeDrevik* control = NewControl("dc", rec::kFull, clBlack);
  int inits = 0;
  onInit = [&](TDrevik* c) {
    if (inits++ == 0) Paint(c);
  };
  Paint(control);
  EXPECT_EQ(Take(), (Log{"wglChoosePixelFormat(dc,pfd)", "wglSetPixelFormat(dc,9999,pfd)",
                         "wglCreateContext(dc)", "wglMakeCurrent(dc,rc)", "glClearColor(0,0,0,0)",
                         "OnGLInit", "glClear(16640)", "OnGLPaint", "wglSwapBuffers(dc)",
                         "framework WM_PAINT", "glClear(16640)", "OnGLPaint", "wglSwapBuffers(dc)",
                         "framework WM_PAINT"}));
  EXPECT_EQ(inits, 1);
}

TEST_F(ControlTest, A3dfxDriverGetsTheFixedScreenSizeBeforeThePixelFormat) {
  rec::Driver fx(rec::k3dfxFile);
  ASSERT_TRUE(fx.ok());
  fx.Reset();
  fx.SetResult("wglChoosePixelFormat", DriverFormat);
  TRect boundsAtChoice;
  TAlign alignAtChoice = alClient;
  TProbeDrevik* control = nullptr;
  fx.OnCall([&](const RecCall& call) {
    log.push_back(call.name);
    if (std::string(call.name) == "wglChoosePixelFormat") {
      boundsAtChoice = control->BoundsRect();
      alignAtChoice = control->Align();
    }
  });
  control = NewControl("dc", rec::k3dfxFile);
  control->SetScreenSize(ss800x600);
  control->SetAlign(alLeft);
  Paint(control);
  // The size changes while no context exists: no viewport is set and OnResize does not fire.
  EXPECT_EQ(Take(),
            (Log{"wglChoosePixelFormat", "wglSetPixelFormat", "wglCreateContext", "wglMakeCurrent",
                 "OnGLInit", "OnGLPaint", "wglSwapBuffers", "framework WM_PAINT"}));
  EXPECT_EQ(boundsAtChoice.Width(), 800);
  EXPECT_EQ(boundsAtChoice.Height(), 600);
  EXPECT_EQ(alignAtChoice, alNone);
  EXPECT_TRUE(control->IsOn());
  delete control;
  fx.OnCall(nullptr);
}

// A creation that fails after the 3dfx size was applied keeps it: deleting while off does not
// put it back, and the later successful creation does not save the applied size over the
// former one, so deleting that context restores the size from before the first attempt.
TEST_F(ControlTest, A3dfxSizeAppliedByAFailedCreationStaysAndIsSavedOnce) {
  rec::Driver fx(rec::k3dfxFile);
  ASSERT_TRUE(fx.ok());
  fx.Reset();
  fx.SetResult("wglChoosePixelFormat", DriverFormat);
  fx.SetResult("wglCreateContext", 0ull);
  TProbeDrevik* control = NewControl("dc", rec::k3dfxFile);
  control->SetScreenSize(ss640x480);
  control->SetBounds(0, 0, 150, 120);
  control->SetAlign(alLeft);
  const TPoint former(control->Width(), control->Height());

  Paint(control);
  EXPECT_EQ(errors, std::vector<std::string>{"Error creating context"});
  EXPECT_FALSE(control->IsOn());
  EXPECT_EQ(TPoint(control->Width(), control->Height()), TPoint(640, 480));
  EXPECT_EQ(control->Align(), alNone);

  control->InvalidateGLHandle();
  EXPECT_EQ(TPoint(control->Width(), control->Height()), TPoint(640, 480));
  EXPECT_EQ(control->Align(), alNone);

  fx.SetResult("wglCreateContext", DefaultContext);
  Paint(control);
  ASSERT_TRUE(control->IsOn());
  EXPECT_EQ(TPoint(control->Width(), control->Height()), TPoint(640, 480));
  control->SetGLDepthBits(24);
  EXPECT_FALSE(control->IsOn());
  EXPECT_EQ(TPoint(control->Width(), control->Height()), former);
  EXPECT_EQ(control->Align(), alLeft);
  delete control;
}

}  // namespace
