// TDrevik's model: enumerations and the set of flags, construction, the window class, the
// setters and GetIsOn.
#include <cstring>

#include "control_fixture.h"

namespace {

// The highest flag is 12, so the set needs 13 bits and takes two bytes. The three values checked
// pin the numbering, which a reordered or inserted enumerator would shift.
TEST(ControlModel, EnumerationsTakeOneByteAndTheFlagSetTwo) {
  EXPECT_EQ(sizeof(TGLFlag), 1u);
  EXPECT_EQ(sizeof(TGLPixelType), 1u);
  EXPECT_EQ(sizeof(TGLScreenSize), 1u);
  EXPECT_EQ(sizeof(TGLFlags), 2u);
  EXPECT_EQ(int(f_SWAP_LAYER_BUFFERS), 12);
  EXPECT_EQ(int(pt_TYPE_COLORINDEX), 1);
  EXPECT_EQ(int(ss1024x768), 3);
}

TEST(ControlModel, FlagNIsBitNMod8OfByteNDiv8) {
  for (int n = 0; n <= 12; n++) {
    TGLFlags one;
    one << TGLFlag(n);
    unsigned char expected[2] = {0, 0};
    // Flag 12, for example, lands in byte 12 / 8 = 1 at bit 12 % 8 = 4, giving the bytes 0x00 and
    // 0x10. Comparing both bytes also shows that no other bit is set.
    expected[n / 8] = static_cast<unsigned char>(1u << (n % 8));
    EXPECT_EQ(std::memcmp(one.Data(), expected, 2), 0) << "member " << n;
  }
  TGLFlags all;
  // Flags 0 to 7 fill the first byte. Flags 8 to 12 set the low five bits of the second: 1 + 2 + 4
  // + 8 + 16 = 31, or 0x1F.
  for (int n = 0; n <= 12; n++) all << TGLFlag(n);
  EXPECT_EQ(all.Data()[0], 0xFF);
  EXPECT_EQ(all.Data()[1], 0x1F);  // bits 5 to 7 of the second byte stay 0
}

TEST(ControlModel, ConstructorGivesTheDefaultsAndMakesNothing) {
  TDrevik control(nullptr);
  EXPECT_EQ(control.GLICD(), AnsiString("opengl32.dll"));
  EXPECT_EQ(control.GLColorBits(), 32);
  EXPECT_EQ(control.GLDepthBits(), 32);
  EXPECT_EQ(control.GLFlags(), TGLFlags()
                                   << f_DOUBLEBUFFER << f_DRAW_TO_WINDOW << f_SUPPORT_OPENGL);
  EXPECT_EQ(control.GLPixelType(), pt_TYPE_RGBA);
  EXPECT_EQ(control.Color(), clNone);
  // The control has a colour of its own beside the one in TControl, so both are read, the
  // inherited one through a qualified call.
  EXPECT_EQ(control.TControl::Color(), clNone);
  EXPECT_EQ(control.ScreenSize3dfx(), ss512x384);
  EXPECT_EQ(control.Width(), 100);
  EXPECT_EQ(control.Height(), 100);
  EXPECT_EQ(control.Align(), alNone);
  EXPECT_TRUE(control.Visible());
  EXPECT_FALSE(control.TabStop());
  EXPECT_TRUE(control.ControlStyle().Contains(csOpaque));
  EXPECT_FALSE(control.OnGLInit() || control.OnGLPaint() || control.OnGLDestroy() ||
               control.OnGLError() || control.OnResize());
  EXPECT_FALSE(control.GetIsOn());
  EXPECT_FALSE(control.IsOn());
  // Checked after the getters, so it also shows that reading the properties and GetIsOn creates no
  // window.
  EXPECT_FALSE(control.HandleAllocated());
  EXPECT_EQ(dvkGetProcAddress("glBegin"), nullptr);  // no driver loaded
}

TEST(ControlModel, WindowClassKeepsOneDeviceContextUnderAClassOfItsOwn) {
  TDrevik plain(nullptr);
  TProbeDrevik derived(nullptr);
  struct {
    TDrevik* control;
    const char* className;
  } cases[] = {{&plain, "TDrevikOwndc"}, {&derived, "TProbeDrevikOwndc"}};
  for (const auto& c : cases) {
    c.control->SetVisible(false);  // a hidden window goes without waiting for the X server
    // Handle creates the window on demand, even though these controls have neither owner nor
    // parent.
    HWND wnd = c.control->Handle();
    char name[64] = "";
    GetClassNameA(wnd, name, sizeof name);
    EXPECT_STREQ(name, c.className);
    // CS_OWNDC belongs to the window class, not to a single window, so the style is read with
    // GetClassLongA. This is also why the class needs its own name: the expected name is the
    // control's class name followed by "Owndc".
    DWORD style = GetClassLongA(wnd, GCL_STYLE);
    EXPECT_TRUE(style & CS_OWNDC) << c.className;
    // The framework's own class style is kept.
    EXPECT_EQ(style & (CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS),
              DWORD(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
    // The private device context is the one the control keeps.
    EXPECT_EQ(c.control->GetGLCanvasHandle(), GetDC(wnd));
  }
}

TEST(ControlModel, ColorBeforeTheWindowExistsChangesOnlyTheTwoColourFields) {
  TDrevik control(nullptr);
  // The colour is stored in both places without a window being created just to repaint it.
  control.SetColor(clRed);
  EXPECT_EQ(control.Color(), clRed);
  EXPECT_EQ(control.TControl::Color(), clRed);
  EXPECT_FALSE(control.HandleAllocated());
}

// Setting each property to the value it holds touches nothing; another value deletes the
// context (and for GLICD gives the driver back) without creating a new one.
struct SetterCase {
  // Becomes the suffix of the test's name, so it may hold only characters that GoogleTest accepts
  // there, such as letters and digits.
  const char* name;
  // The first sets the value the control from NewControl already holds, the second a different
  // one. For GLPixelType the held value is pt_TYPE_COLORINDEX, not the constructor's pt_TYPE_RGBA.
  std::function<void(TDrevik*)> same, other;
  std::function<bool(TDrevik*)> stored;
  bool releasesDriver;
};

// The parameter is an index into Cases, not a case, so a new case also needs the range at the
// instantiation raised.
class ControlSetters : public ControlTest, public ::testing::WithParamInterface<int> {
 public:
  static const std::vector<SetterCase>& Cases() {
    // A local static is built on first use, so the table is ready whenever GoogleTest asks for the
    // test names.
    static const std::vector<SetterCase> cases = {
        {"GLICD", [](TDrevik* c) { c->SetGLICD(rec::kFull); },
         // The same name in other letter case is another name.
         [](TDrevik* c) { c->SetGLICD("RECGL.DLL"); },
         [](TDrevik* c) { return c->GLICD() == AnsiString("RECGL.DLL"); }, true},
        {"ScreenSize3dfx", [](TDrevik* c) { c->SetScreenSize(ss512x384); },
         [](TDrevik* c) { c->SetScreenSize(ss1024x768); },
         [](TDrevik* c) { return c->ScreenSize3dfx() == ss1024x768; }, false},
        {"GLColorBits", [](TDrevik* c) { c->SetGLColorBits(32); },
         [](TDrevik* c) { c->SetGLColorBits(16); },
         [](TDrevik* c) { return c->GLColorBits() == 16; }, false},
        {"GLDepthBits", [](TDrevik* c) { c->SetGLDepthBits(32); },
         [](TDrevik* c) { c->SetGLDepthBits(24); },
         [](TDrevik* c) { return c->GLDepthBits() == 24; }, false},
        {"GLFlags",
         [](TDrevik* c) {
           // A freshly built set with the default members: the setter has to compare contents to
           // see that nothing changed.
           c->SetGLFlags(TGLFlags() << f_DOUBLEBUFFER << f_DRAW_TO_WINDOW << f_SUPPORT_OPENGL);
         },
         [](TDrevik* c) { c->SetGLFlags(TGLFlags() << f_DRAW_TO_WINDOW << f_SUPPORT_OPENGL); },
         [](TDrevik* c) { return !c->GLFlags().Contains(f_DOUBLEBUFFER); }, false},
        {"GLPixelType", [](TDrevik* c) { c->SetGLPixelType(pt_TYPE_COLORINDEX); },
         [](TDrevik* c) { c->SetGLPixelType(pt_TYPE_RGBA); },
         [](TDrevik* c) { return c->GLPixelType() == pt_TYPE_RGBA; }, false},
    };
    return cases;
  }
};

TEST_P(ControlSetters, EqualValueTouchesNothingOtherValueDeletesTheContext) {
  const SetterCase& sc = Cases()[GetParam()];
  TProbeDrevik* control = NewControl();
  Paint(control);
  ASSERT_TRUE(control->IsOn());
  Take();

  sc.same(control);
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(control->IsOn());

  sc.other(control);
  EXPECT_TRUE(sc.stored(control));
  // The exact list matters: a repaint or a new context made by the setter would add lines to it.
  EXPECT_EQ(Take(), (std::vector<std::string>{"OnGLDestroy", "wglMakeCurrent(NULL,NULL)",
                                              "wglDeleteContext(rc)"}));
  EXPECT_FALSE(control->IsOn());
  // No setter repaints or makes a new context; only GLICD gives the driver back.
  EXPECT_EQ(dvkGetProcAddress("glBegin") == nullptr, sc.releasesDriver);

  // The next paint makes the context again (and loads the driver again when it was released).
  control->SetGLPixelType(pt_TYPE_COLORINDEX);
  Take();
  Paint(control);
  EXPECT_TRUE(control->IsOn());
  std::vector<std::string> again = Take();
  // Fatal, because front() on an empty vector is undefined. Just the first line is compared,
  // enough to show that creation started over.
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again.front(), "wglChoosePixelFormat(dc,pfd)");
}

// Range excludes its end, so 0 to 5 cover the six cases.
INSTANTIATE_TEST_SUITE_P(EachSetter, ControlSetters, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(ControlSetters::Cases()[info.param].name);
                         });

TEST_F(ControlTest, SettersWhileOffMakeNoCall) {
  TProbeDrevik* control = NewControl();
  control->SetGLColorBits(24);
  control->SetGLDepthBits(16);
  control->SetGLFlags(TGLFlags());
  control->SetScreenSize(ss640x480);
  // The name is merely stored: no error is logged for the unknown library until a paint tries to
  // load it.
  control->SetGLICD("other.dll");
  EXPECT_EQ(Take(), std::vector<std::string>{});
  EXPECT_FALSE(control->IsOn());
  // Only SetColor repaints, and that paint is the one that loads the driver.
  control->SetColor(clBlue);
  // The failed load is reported through OnGLError, and the framework still gets its WM_PAINT.
  // OnGLPaint is absent since there is no context to draw in.
  EXPECT_EQ(Take(), (std::vector<std::string>{"OnGLError: Error loading library other.dll",
                                              "framework WM_PAINT"}));
}

TEST_F(ControlTest, IsOnFromCreationUntilTheContextIsDeleted) {
  TProbeDrevik* control = NewControl();
  EXPECT_FALSE(control->GetIsOn());
  Paint(control);
  EXPECT_TRUE(control->GetIsOn());
  // Deletes the context but leaves the control usable, so the next paint turns it on again.
  control->InvalidateGLHandle();
  EXPECT_FALSE(control->GetIsOn());
  Paint(control);
  EXPECT_TRUE(control->GetIsOn());
}

TEST_F(ControlTest, SetColorWhileOnSetsTheClearColourAndRepaintsAtOnce) {
  TProbeDrevik* control = NewControl();
  Paint(control);
  Take();

  control->SetColor(clWhite);
  // Each component is divided by 256, not 255: white gives 255 / 256 = 0.99609375. The clear
  // colour is set before the repaint, so the glClear that follows already uses it.
  EXPECT_EQ(Take(), (std::vector<std::string>{"glClearColor(0.99609375,0.99609375,0.99609375,0)",
                                              "glClear(16640)", "OnGLPaint", "wglSwapBuffers(dc)",
                                              "framework WM_PAINT"}));
  EXPECT_EQ(control->TControl::Color(), clWhite);

  // An equal colour must not even repaint, so the log stays empty.
  control->SetColor(clWhite);
  EXPECT_EQ(Take(), std::vector<std::string>{});

  // clNone keeps the last clear colour in the context; painting just stops clearing.
  control->SetColor(clNone);
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"OnGLPaint", "wglSwapBuffers(dc)", "framework WM_PAINT"}));
}

TEST_F(ControlTest, SetColorWithAWindowButNoContextOnlyRepaints) {
  TProbeDrevik* control = NewControl();
  control->SetGLICD("nosuchdriver.dll");
  // The first paint tries the driver and fails, and its log is dropped. The paint caused by
  // SetColor then logs no second OnGLError, and with no context there is no glClearColor either.
  Paint(control);
  Take();
  control->SetColor(clRed);
  EXPECT_EQ(Take(), std::vector<std::string>{"framework WM_PAINT"});
}

}  // namespace
