// The full-screen mode of TDrevik with a 3dfx driver: the parent form's subclassing, the mouse
// confined to the control and mapped while the form is active, and the desktop, the form's
// window procedure and the control's size given back on every way out of the mode, also when
// OnGLDestroy throws or a new pixel format moves the control to a new window. Everything
// runs for real under Wine: forms activated by activating another top-level window, the real
// clip rectangle, mouse parameters and cursor. Each test checks that the desktop is as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Drevik.h"
#include "application_catcher.h"
#include "control/mousemap.h"
#include "recording.h"

void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }

namespace {

const char kSubclass[] = "DrevikSubclass";
const char kOldWndProc[] = "DrevikOldWndProc";

// The recording driver answers the pixel-format choice only when GDI32 declines it, as Wine's
// does for a colour-index format; the controls ask for one so the driver sees the choice.
constexpr int DriverFormat = 9999;

// The worked example's geometry: a 1024 x 768 screen (the size wine-run.sh gives Xvfb) and the
// control's client origin at (100, 50).
const TPoint kOrigin(100, 50);
const TRect kFullScreen(0, 0, 1024, 768);
const TRect kControlRect(100, 50, 740, 530);  // 640 x 480 at kOrigin
const TPoint kCentre(512, 384);

typedef std::array<int, 3> MouseParams;  // first threshold, second threshold, acceleration

TRect Clip() {
  RECT r;
  GetClipCursor(&r);
  return r;
}
TPoint Cursor() {
  POINT p;
  GetCursorPos(&p);
  return p;
}
MouseParams Mouse() {
  MouseParams m = {0, 0, 0};
  SystemParametersInfoA(SPI_GETMOUSE, 0, m.data(), 0);
  return m;
}
void SetMouse(MouseParams m) { SystemParametersInfoA(SPI_SETMOUSE, 0, m.data(), 0); }

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}
// Lets the activation changes that the X server reports to Wine arrive and be handled.
void Settle() {
  Pump();
  Sleep(30);
  Pump();
}

HANDLE Prop(HWND Wnd, const char* Name) { return GetPropA(Wnd, Name); }
LONG WndProcOf(HWND Wnd) { return GetWindowLongA(Wnd, GWL_WNDPROC); }
LONG AsLong(const void* p) { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(p)); }

// What a form's own message handling saw: the message, its parameters and the clip rectangle
// in force when it arrived.
struct Seen {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  TRect ClipAtArrival;
};

// A WM_ACTIVATE sent by a test with this LParam is answered with kActivateAnswer.
const LPARAM kActivateMarker = 0x5A5A;
const LRESULT kActivateAnswer = 0x6B6B;

// A form that notes WM_ACTIVATE and application messages and answers an application message
// with WParam + LParam (and a marked WM_ACTIVATE with kActivateAnswer), so that a result
// changed on the way back would show.
class TProbeForm : public TForm {
  VCL_CLASS(TProbeForm, TForm)
  explicit TProbeForm(TComponent* AOwner) : TForm(AOwner) {}
  void WndProc(TMessage& Message) override {
    bool watched = Message.Msg == WM_ACTIVATE || Message.Msg >= WM_APP;
    TRect clip = Clip();
    inherited::WndProc(Message);
    if (!watched) return;
    Log.push_back({Message.Msg, Message.WParam, Message.LParam, clip});
    if (Message.Msg >= WM_APP) Message.Result = Message.WParam + Message.LParam;
    if (Message.Msg == WM_ACTIVATE && Message.LParam == kActivateMarker)
      Message.Result = kActivateAnswer;
  }
  std::vector<Seen> Log;
};

// A procedure that another party installs on top of FormWndProc; it forwards everything.
WNDPROC ForeignNext = nullptr;
int ForeignCalls = 0;
LRESULT CALLBACK ForeignWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  ForeignCalls++;
  return CallWindowProcA(ForeignNext, Wnd, Msg, WParam, LParam);
}

// A plain Win32 top-level window of no framework.
HWND NewBareWindow(int X, int Y, int W, int H) {
  static ATOM atom = 0;
  if (!atom) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "FullScreenTestBare";
    atom = RegisterClassA(&wc);
  }
  return CreateWindowExA(0, "FullScreenTestBare", "bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, X, Y,
                         W, H, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

VCL_DEFINE_CLASS(TProbeForm)

class FullScreenTest : public ::testing::Test {
 protected:
  // The other top-level window, activated to deactivate the form, is shared by all tests:
  // Wine without a window manager spends two seconds on hiding or destroying a shown
  // top-level window.
  static void SetUpTestSuite() {
    other = new TForm(nullptr);
    other->SetBounds(760, 560, 200, 150);
    other->Show();
  }
  static void TearDownTestSuite() {
    delete other;
    other = nullptr;
  }

  void SetUp() override {
    ASSERT_EQ(TPoint(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)),
              TPoint(1024, 768))
        << "the expected positions are those of a 1024 x 768 screen";
    savedClip = Clip();
    savedMouse = Mouse();
    savedCursor = Cursor();
    // Known values to be given back: no confinement, thresholds 7 and 11, acceleration 2.
    ClipCursor(nullptr);
    UseAcceleration(2);
    SetCursorPos(kCentre.x, kCentre.y);

    ASSERT_TRUE(rec.ok()) << rec::k3dfxFile << " is missing beside the test program";
    rec.Reset();
    rec.SetResult("wglChoosePixelFormat", DriverFormat);

    form = new TProbeForm(nullptr);
    form->SetBounds(60, 20, 720, 580);
    form->Show();
    // Moves the form so that its client origin, where the controls sit, is at kOrigin.
    TPoint o = form->ClientToScreen(TPoint(0, 0));
    form->SetBounds(form->Left() + kOrigin.x - o.x, form->Top() + kOrigin.y - o.y, form->Width(),
                    form->Height());
    Settle();
    ASSERT_EQ(form->ClientToScreen(TPoint(0, 0)), kOrigin);
    ASSERT_EQ(GetForegroundWindow(), form->Handle());
    formProc = WndProcOf(form->Handle());
    form->Log.clear();
  }

  void TearDown() override {
    for (TDrevik* c : controls) delete c;
    controls.clear();
    delete form;
    Settle();
    EXPECT_EQ(Clip(), kFullScreen) << "the clip rectangle was not given back";
    EXPECT_EQ(Mouse(), before) << "the mouse parameters were not given back";
    // Whatever a failing test left, the next program on this desktop finds it as it was.
    ClipCursor(&savedClip);
    SetMouse(savedMouse);
    SetCursorPos(savedCursor.x, savedCursor.y);
    rec.Reset();
  }

  // Acceleration a with thresholds 7 and 11 on the desktop, as the values that the control
  // must give back.
  void UseAcceleration(int a) {
    before = {7, 11, a};
    SetMouse(before);
  }
  MouseParams WithAcceleration(int a) const { return {before[0], before[1], a}; }

  // A control at the form's client origin (or with another parent, or none) on a driver,
  // asking for a colour-index format. Deleted by TearDown unless a test deletes it first.
  TDrevik* NewControl(const char* Driver = rec::k3dfxFile, TGLScreenSize Size = ss640x480,
                      TWinControl* Parent = nullptr, bool NoParent = false) {
    auto* c = new TDrevik(nullptr);
    c->SetScreenSize(Size);
    c->SetGLICD(Driver);
    c->SetGLPixelType(pt_TYPE_COLORINDEX);
    if (!NoParent) c->SetParent(Parent ? Parent : form);
    controls.push_back(c);
    return c;
  }
  void Delete(TDrevik* c) {
    controls.erase(std::remove(controls.begin(), controls.end(), c), controls.end());
    delete c;
  }
  // Delivers a paint message now: the first one creates the context and enters the mode.
  static void Paint(TDrevik* c) {
    InvalidateRect(c->Handle(), nullptr, FALSE);
    UpdateWindow(c->Handle());
  }

  void ActivateOther() {
    SetForegroundWindow(other->Handle());
    Settle();
    ASSERT_EQ(GetForegroundWindow(), other->Handle());
  }
  void ActivateForm() {
    SetForegroundWindow(form->Handle());
    Settle();
    ASSERT_EQ(GetForegroundWindow(), form->Handle());
  }

  // The form carries no property of the mode and has its own window procedure again.
  void ExpectFormGivenBack() {
    EXPECT_EQ(Prop(form->Handle(), kSubclass), nullptr);
    EXPECT_EQ(Prop(form->Handle(), kOldWndProc), nullptr);
    EXPECT_EQ(WndProcOf(form->Handle()), formProc);
  }
  void ExpectDesktopGivenBack() {
    EXPECT_EQ(Clip(), kFullScreen);
    EXPECT_EQ(Mouse(), before);
  }

  rec::Driver rec{rec::k3dfxFile};
  TProbeForm* form = nullptr;
  static TForm* other;
  LONG formProc = 0;
  MouseParams before = {0, 0, 0};
  std::vector<TDrevik*> controls;

 private:
  TRect savedClip;
  MouseParams savedMouse = {0, 0, 0};
  TPoint savedCursor;
};

TForm* FullScreenTest::other = nullptr;

TEST_F(FullScreenTest, OrdinaryDriverLeavesFormAndDesktopAlone) {
  TDrevik* c = NewControl(rec::kFull);
  c->SetBounds(0, 0, 150, 120);
  Paint(c);
  ASSERT_TRUE(c->GetIsOn());
  EXPECT_EQ(Prop(form->Handle(), kSubclass), nullptr);
  EXPECT_EQ(Prop(form->Handle(), kOldWndProc), nullptr);
  EXPECT_EQ(WndProcOf(form->Handle()), formProc);
  EXPECT_EQ(Clip(), kFullScreen);
  EXPECT_EQ(Mouse(), before);
  EXPECT_EQ(Cursor(), kCentre);
  EXPECT_EQ(TPoint(c->Width(), c->Height()), TPoint(150, 120));
  // Deactivation reaches no confinement code either.
  ActivateOther();
  EXPECT_EQ(Cursor(), kCentre);
}

// A driver whose file name or directory says "3dfx" subclasses the form: "DrevikSubclass"
// names the control, "DrevikOldWndProc" holds the form's own procedure.
TEST_F(FullScreenTest, ThreeDfxDriverSubclassesTheForm) {
  for (const char* driver : {rec::k3dfxFile, rec::k3dfxDir}) {
    SCOPED_TRACE(driver);
    TDrevik* c = NewControl(driver);
    Paint(c);
    ASSERT_TRUE(c->GetIsOn());
    EXPECT_EQ(Prop(form->Handle(), kSubclass), c);
    EXPECT_EQ(AsLong(Prop(form->Handle(), kOldWndProc)), formProc);
    EXPECT_NE(WndProcOf(form->Handle()), formProc);
    EXPECT_EQ(Clip(), kControlRect);
    Delete(c);
    ExpectFormGivenBack();
    ExpectDesktopGivenBack();
  }
}

// The cursor keeps its proportions between screen and control, the acceleration shrinks with
// the control's share of the screen width, and the mouse is really confined.
TEST_F(FullScreenTest, CursorAndAccelerationFollowTheControl) {
  struct Case {
    TGLScreenSize Size;
    int Accel;
    TPoint Cursor;     // on the screen before
    int AccelIn;       // while confined
    TPoint CursorIn;   // mapped into the control
    TRect ClipIn;
    TPoint CursorOut;  // mapped back out on deactivation
  } cases[] = {
      {ss640x480, 2, kCentre, 1, TPoint(420, 290), kControlRect, kCentre},
      {ss640x480, 1, kCentre, 0, TPoint(420, 290), kControlRect, kCentre},
      {ss512x384, 2, TPoint(1023, 767), 1, TPoint(611, 433), TRect(100, 50, 612, 434),
       TPoint(1022, 766)},
      {ss800x600, 3, TPoint(0, 0), 2, kOrigin, TRect(100, 50, 900, 650), TPoint(0, 0)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "size " << int(k.Size) << ", acceleration " << k.Accel);
    UseAcceleration(k.Accel);
    SetCursorPos(k.Cursor.x, k.Cursor.y);
    TDrevik* c = NewControl(rec::k3dfxFile, k.Size);
    Paint(c);
    EXPECT_EQ(Cursor(), k.CursorIn);
    EXPECT_EQ(Clip(), k.ClipIn);
    EXPECT_EQ(Mouse(), WithAcceleration(k.AccelIn));

    ActivateOther();
    EXPECT_EQ(Clip(), kFullScreen);
    EXPECT_EQ(Mouse(), before);
    EXPECT_EQ(Cursor(), k.CursorOut);

    ActivateForm();
    EXPECT_EQ(Cursor(), k.CursorIn);
    EXPECT_EQ(Clip(), k.ClipIn);
    EXPECT_EQ(Mouse(), WithAcceleration(k.AccelIn));
    // Confined for real: the far corner of the screen stops at the clip rectangle.
    SetCursorPos(0, 0);
    EXPECT_EQ(Cursor(), TPoint(k.ClipIn.left, k.ClipIn.top));

    Delete(c);
    ExpectDesktopGivenBack();
    ExpectFormGivenBack();
  }
  UseAcceleration(2);
}

TEST_F(FullScreenTest, SecondEnterModeDoesNothing) {
  TDrevik* c = NewControl();
  Paint(c);
  LONG proc = WndProcOf(form->Handle());
  // A cursor that a second confinement would map again.
  SetCursorPos(300, 200);
  c->EnterMode();
  EXPECT_EQ(Cursor(), TPoint(300, 200));
  EXPECT_EQ(Clip(), kControlRect);
  EXPECT_EQ(Mouse(), WithAcceleration(1));
  EXPECT_EQ(WndProcOf(form->Handle()), proc);
  EXPECT_EQ(AsLong(Prop(form->Handle(), kOldWndProc)), formProc);
  Delete(c);
  ExpectFormGivenBack();
  ExpectDesktopGivenBack();
}

// Only the first control to enter the mode gets it; the second gets it once the first has
// left and its own context is created again.
TEST_F(FullScreenTest, TwoControlsOnOneFormOnlyTheFirstOwnsTheMode) {
  TDrevik* first = NewControl(rec::k3dfxFile, ss640x480);
  TDrevik* second = NewControl(rec::k3dfxFile, ss512x384);
  second->SetBounds(20, 20, 100, 100);
  const TRect secondRect(120, 70, 632, 454);
  Paint(first);
  Paint(second);
  ASSERT_TRUE(first->GetIsOn() && second->GetIsOn());
  EXPECT_EQ(Prop(form->Handle(), kSubclass), first);
  EXPECT_EQ(Clip(), kControlRect);
  EXPECT_EQ(Mouse(), WithAcceleration(1));  // scaled once, by the first control

  ActivateOther();
  ExpectDesktopGivenBack();
  ActivateForm();
  EXPECT_EQ(Clip(), kControlRect);

  Delete(first);
  Settle();
  ExpectFormGivenBack();
  ExpectDesktopGivenBack();

  second->SetGLColorBits(16);  // deletes the second control's context
  Paint(second);
  ASSERT_TRUE(second->GetIsOn());
  EXPECT_EQ(Prop(form->Handle(), kSubclass), second);
  EXPECT_EQ(Clip(), secondRect);
  Delete(second);
  ExpectFormGivenBack();
  ExpectDesktopGivenBack();
}

// A control on no form subclasses its own window, with the same properties; destroying that
// window while it is subclassed gives everything back.
TEST_F(FullScreenTest, ControlWithoutParentFormSubclassesItsOwnWindow) {
  HWND host = NewBareWindow(300, 200, 300, 200);
  for (bool hosted : {false, true}) {
    SCOPED_TRACE(hosted ? "control in a foreign window" : "top-level control");
    TDrevik* c = NewControl(rec::k3dfxFile, ss512x384, nullptr, true);
    if (hosted) c->SetParentWindow(host);
    else c->SetBounds(100, 50, 100, 100);
    HWND own = c->Handle();
    LONG ownProc = WndProcOf(own);
    Paint(c);
    ASSERT_TRUE(c->GetIsOn());
    EXPECT_EQ(Prop(own, kSubclass), c);
    EXPECT_EQ(AsLong(Prop(own, kOldWndProc)), ownProc);
    EXPECT_NE(WndProcOf(own), ownProc);
    TPoint o = c->ClientToScreen(TPoint(0, 0));
    EXPECT_EQ(Clip(), TRect(o.x, o.y, o.x + 512, o.y + 384));
    EXPECT_EQ(Prop(form->Handle(), kSubclass), nullptr);

    c->DestroyHandle();
    ExpectDesktopGivenBack();
    EXPECT_FALSE(c->GetIsOn());
    HWND again = c->Handle();
    EXPECT_EQ(Prop(again, kSubclass), nullptr);
    EXPECT_EQ(Prop(again, kOldWndProc), nullptr);
    Delete(c);
    Settle();
  }
  DestroyWindow(host);
}

// EnterMode confines the mouse even when the form is inactive; the activation that follows
// finds it confined and takes nothing a second time, so deactivation gives back the values
// from before the first confinement.
TEST_F(FullScreenTest, InactiveFormIsConfinedAtOnceAndSavedOnce) {
  ActivateOther();
  TDrevik* c = NewControl();
  Paint(c);
  EXPECT_EQ(GetForegroundWindow(), other->Handle());
  EXPECT_EQ(Clip(), kControlRect);
  EXPECT_EQ(Mouse(), WithAcceleration(1));
  EXPECT_EQ(Cursor(), TPoint(420, 290));

  ActivateForm();
  EXPECT_EQ(Clip(), kControlRect);
  EXPECT_EQ(Mouse(), WithAcceleration(1)) << "scaled a second time";

  ActivateOther();
  ExpectDesktopGivenBack();
  EXPECT_EQ(Cursor(), kCentre);
}

// Called on their own, ClipMouse and UnclipMouse stay paired.
TEST_F(FullScreenTest, ClipMouseTwiceSavesOnceAndUnclipWithoutClipDoesNothing) {
  TDrevik* c = NewControl(rec::kFull);  // 100 x 100 at the form's client origin
  c->HandleNeeded();
  const TRect rect(100, 50, 200, 150);

  c->UnclipMouse();
  EXPECT_EQ(Cursor(), kCentre);
  ExpectDesktopGivenBack();

  c->ClipMouse();
  EXPECT_EQ(Clip(), rect);
  EXPECT_EQ(Cursor(), TPoint(150, 100));
  EXPECT_EQ(Mouse(), WithAcceleration(0));  // 2 * 100 / 1024
  c->ClipMouse();
  EXPECT_EQ(Clip(), rect);
  EXPECT_EQ(Cursor(), TPoint(150, 100));

  c->UnclipMouse();
  ExpectDesktopGivenBack();
  EXPECT_EQ(Cursor(), kCentre);
  c->UnclipMouse();
  ExpectDesktopGivenBack();
  EXPECT_EQ(Cursor(), kCentre);
}

TEST_F(FullScreenTest, ManyActivationRoundsGiveBackTheOriginalAcceleration) {
  TDrevik* c = NewControl();
  Paint(c);
  for (int round = 0; round < 6; round++) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    ActivateOther();
    ExpectDesktopGivenBack();
    EXPECT_EQ(Cursor(), kCentre);
    ActivateForm();
    EXPECT_EQ(Clip(), kControlRect);
    EXPECT_EQ(Mouse(), WithAcceleration(1));
    EXPECT_EQ(Cursor(), TPoint(420, 290));
  }
  Delete(c);
  ExpectDesktopGivenBack();
  ExpectFormGivenBack();
}

// WM_ACTIVATE reaches the form's own handling after the mouse was confined or freed, with its
// parameters and result unchanged; the high word (minimized) does not matter.
TEST_F(FullScreenTest, ActivationMessagesPassThroughUnchanged) {
  TDrevik* c = NewControl();
  Paint(c);
  struct Case {
    WPARAM WParam;
    bool Confined;
  } cases[] = {
      {MAKEWPARAM(WA_INACTIVE, 0), false}, {MAKEWPARAM(WA_ACTIVE, 0), true},
      {MAKEWPARAM(WA_INACTIVE, 1), false}, {MAKEWPARAM(WA_CLICKACTIVE, 1), true},
      {MAKEWPARAM(WA_ACTIVE, 1), true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "wParam " << std::hex << k.WParam);
    form->Log.clear();
    EXPECT_EQ(SendMessageA(form->Handle(), WM_ACTIVATE, k.WParam, kActivateMarker),
              kActivateAnswer);
    ASSERT_EQ(form->Log.size(), 1u);
    EXPECT_EQ(form->Log[0].WParam, k.WParam);
    EXPECT_EQ(form->Log[0].LParam, kActivateMarker);
    EXPECT_EQ(form->Log[0].ClipAtArrival, k.Confined ? kControlRect : kFullScreen);
    EXPECT_EQ(Mouse(), k.Confined ? WithAcceleration(1) : before);
  }
  // Every other message goes through with its result.
  form->Log.clear();
  EXPECT_EQ(SendMessageA(form->Handle(), WM_APP + 7, 0x1200, 0x34), 0x1234);
  ASSERT_EQ(form->Log.size(), 1u);
  EXPECT_EQ(form->Log[0].Msg, UINT(WM_APP + 7));
}

// Another party installs its procedure on top of FormWndProc: leaving the mode must not cut it
// out of the chain, so FormWndProc and "DrevikOldWndProc" stay and forward everything, and the
// next entry uses them again without installing FormWndProc a second time.
TEST_F(FullScreenTest, ForeignProcedureOnTopKeepsFormWndProcInTheChain) {
  TDrevik* c = NewControl();
  Paint(c);
  LONG formWndProc = WndProcOf(form->Handle());
  ForeignNext = reinterpret_cast<WNDPROC>(SetWindowLongA(
      form->Handle(), GWL_WNDPROC, AsLong(reinterpret_cast<void*>(ForeignWndProc))));
  ASSERT_EQ(AsLong(reinterpret_cast<void*>(ForeignNext)), formWndProc);
  const LONG foreign = AsLong(reinterpret_cast<void*>(ForeignWndProc));

  // Hidden, so that no paint creates the context again before the control is shown.
  c->Hide();
  c->SetScreenSize(ss512x384);  // deletes the context and leaves the mode
  ExpectDesktopGivenBack();
  EXPECT_EQ(WndProcOf(form->Handle()), foreign);
  EXPECT_EQ(Prop(form->Handle(), kSubclass), nullptr);
  EXPECT_EQ(AsLong(Prop(form->Handle(), kOldWndProc)), formProc);

  // Forwarded unchanged, result included, with no control in the mode.
  form->Log.clear();
  ForeignCalls = 0;
  EXPECT_EQ(SendMessageA(form->Handle(), WM_APP + 1, 0x4000, 0x21), 0x4021);
  ASSERT_EQ(form->Log.size(), 1u);
  EXPECT_EQ(form->Log[0].WParam, WPARAM(0x4000));
  EXPECT_EQ(form->Log[0].LParam, LPARAM(0x21));
  EXPECT_EQ(ForeignCalls, 1);
  ActivateOther();
  ActivateForm();
  EXPECT_EQ(Clip(), kFullScreen);
  EXPECT_TRUE(form->Active());

  // The next context enters the mode again through the FormWndProc still in the chain.
  c->Show();
  Paint(c);
  ASSERT_TRUE(c->GetIsOn());
  EXPECT_EQ(Prop(form->Handle(), kSubclass), c);
  EXPECT_EQ(WndProcOf(form->Handle()), foreign);
  EXPECT_EQ(AsLong(Prop(form->Handle(), kOldWndProc)), formProc);
  EXPECT_EQ(Clip(), TRect(100, 50, 612, 434));
  ActivateOther();
  ExpectDesktopGivenBack();
  ActivateForm();
  EXPECT_EQ(Clip(), TRect(100, 50, 612, 434));

  Delete(c);
  ExpectDesktopGivenBack();
  EXPECT_EQ(WndProcOf(form->Handle()), foreign);
  EXPECT_EQ(AsLong(Prop(form->Handle(), kOldWndProc)), formProc);
  EXPECT_EQ(SendMessageA(form->Handle(), WM_APP + 2, 5, 6), 11);
}

// On a window that carries neither property, FormWndProc answers as DefWindowProcA.
TEST_F(FullScreenTest, FormWndProcOnBareWindowAnswersAsDefWindowProc) {
  TDrevik* c = NewControl();
  Paint(c);
  LONG formWndProc = WndProcOf(form->Handle());
  ASSERT_NE(formWndProc, formProc);

  HWND bare = NewBareWindow(300, 300, 200, 100);
  SetWindowLongA(bare, GWL_WNDPROC, formWndProc);
  SetWindowTextA(bare, "answered");
  char text[32] = "";
  GetWindowTextA(bare, text, sizeof text);
  EXPECT_STREQ(text, "answered");
  EXPECT_EQ(SendMessageA(bare, WM_GETTEXTLENGTH, 0, 0), 8);
  EXPECT_EQ(SendMessageA(bare, WM_APP, 1, 2), 0);
  EXPECT_EQ(Prop(bare, kSubclass), nullptr);
  EXPECT_EQ(Prop(bare, kOldWndProc), nullptr);
  DestroyWindow(bare);
}

// Without a preceding EnterMode, ExitMode puts back a 3dfx size that a failed creation left
// applied, and otherwise does nothing.
TEST_F(FullScreenTest, ExitModeWithoutEnterModeRestoresOnlyASavedSize) {
  TDrevik* plain = NewControl(rec::kFull);
  plain->SetBounds(0, 0, 150, 120);
  Paint(plain);
  ASSERT_TRUE(plain->GetIsOn());
  plain->ExitMode();
  EXPECT_EQ(TPoint(plain->Width(), plain->Height()), TPoint(150, 120));
  ExpectFormGivenBack();
  ExpectDesktopGivenBack();
  Delete(plain);

  rec.SetResult("wglCreateContext", 0ull);
  TDrevik* c = NewControl(rec::k3dfxFile, ss800x600);
  c->SetBounds(0, 0, 150, 120);
  c->SetAlign(alLeft);
  TPoint former(c->Width(), c->Height());
  Paint(c);
  ASSERT_FALSE(c->GetIsOn());
  EXPECT_EQ(TPoint(c->Width(), c->Height()), TPoint(800, 600));
  EXPECT_EQ(c->Align(), alNone);
  c->ExitMode();
  EXPECT_EQ(TPoint(c->Width(), c->Height()), former);
  EXPECT_EQ(c->Align(), alLeft);
  ExpectFormGivenBack();
  ExpectDesktopGivenBack();
  EXPECT_EQ(Cursor(), kCentre);
}

// The 3dfx size and alNone are in force when the pixel format is chosen; deleting the context
// puts back the former size and alignment.
TEST_F(FullScreenTest, ScreenSizeAppliedBeforeThePixelFormatAndPutBackAfter) {
  TDrevik* c = NewControl(rec::k3dfxFile, ss800x600);
  c->SetAlign(alClient);
  TPoint former(c->Width(), c->Height());
  ASSERT_EQ(former, TPoint(form->ClientWidth(), form->ClientHeight()));
  struct {
    TPoint Size, Client;
    TAlign Align;
    int Calls = 0;
  } atChoice;
  rec.OnCall([&](const RecCall& call) {
    if (std::string(call.name) != "wglChoosePixelFormat") return;
    RECT r;
    GetClientRect(c->Handle(), &r);
    atChoice.Size = TPoint(c->Width(), c->Height());
    atChoice.Client = TPoint(r.right, r.bottom);
    atChoice.Align = c->Align();
    atChoice.Calls++;
  });
  Paint(c);
  ASSERT_TRUE(c->GetIsOn());
  EXPECT_EQ(atChoice.Calls, 1);
  EXPECT_EQ(atChoice.Size, TPoint(800, 600));
  EXPECT_EQ(atChoice.Client, TPoint(800, 600));
  EXPECT_EQ(atChoice.Align, alNone);
  EXPECT_EQ(Clip(), TRect(100, 50, 900, 650));

  c->SetGLColorBits(16);
  EXPECT_FALSE(c->GetIsOn());
  EXPECT_EQ(c->Align(), alClient);
  EXPECT_EQ(TPoint(c->Width(), c->Height()), former);
  ExpectFormGivenBack();
  ExpectDesktopGivenBack();
}

// A control that has lost its width or height while confined has nothing to map the cursor by:
// UnclipMouse gives back the clip rectangle and the acceleration and leaves the cursor.
TEST_F(FullScreenTest, UnclipMouseOnZeroSizedControlFreesTheMouse) {
  for (TPoint size : {TPoint(0, 480), TPoint(640, 0), TPoint(0, 0)}) {
    SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
    TDrevik* c = NewControl();
    Paint(c);
    ASSERT_EQ(Clip(), kControlRect);
    c->SetBounds(0, 0, size.x, size.y);
    SetCursorPos(300, 200);
    c->UnclipMouse();
    ExpectDesktopGivenBack();
    EXPECT_EQ(Cursor(), TPoint(300, 200));
    Delete(c);
    ExpectFormGivenBack();
    SetCursorPos(kCentre.x, kCentre.y);
  }
}

// Every way out of the mode gives back the clip rectangle and the acceleration from before the
// first confinement, the cursor's place on the screen, and the form's window procedure.
TEST_F(FullScreenTest, EveryWayOutGivesEverythingBack) {
  struct Way {
    const char* Name;
    std::function<void(TDrevik*&)> Leave;
  } ways[] = {
      {"ExitMode", [](TDrevik*& c) { c->ExitMode(); }},
      {"a property change deletes the context", [](TDrevik*& c) { c->SetGLDepthBits(16); }},
      {"the control's window is destroyed", [](TDrevik*& c) { c->DestroyHandle(); }},
      {"the control is destroyed",
       [this](TDrevik*& c) {
         Delete(c);
         c = nullptr;
       }},
      {"the package is unloaded",
       [](TDrevik*&) { UnloadPackage(LoadPackage("Drevik.dll")); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.Name);
    TDrevik* c = NewControl();
    Paint(c);
    ASSERT_EQ(Clip(), kControlRect);
    ASSERT_EQ(Cursor(), TPoint(420, 290));
    // Deactivated and activated once, so that the values given back are those taken on
    // activation, which must still be the ones from before the first confinement.
    ActivateOther();
    ActivateForm();
    ASSERT_EQ(Clip(), kControlRect);
    try {
      way.Leave(c);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    ExpectDesktopGivenBack();
    ExpectFormGivenBack();
    EXPECT_EQ(Cursor(), kCentre);
    if (c) {
      EXPECT_EQ(TPoint(c->Width(), c->Height()), TPoint(100, 100));
      Delete(c);
    }
    ExpectDesktopGivenBack();
    ExpectFormGivenBack();
    Settle();
  }
}

// The package's finalization gives back every control still in the mode, on forms and on
// their own windows, and frees a mouse confined outside the mode.
TEST_F(FullScreenTest, UnloadingThePackageLeavesEveryMode) {
  TForm* second = new TForm(nullptr);
  second->SetBounds(300, 300, 400, 300);
  second->Show();
  Settle();
  LONG secondProc = WndProcOf(second->Handle());
  TDrevik* onForm = NewControl();
  TDrevik* onSecond = NewControl(rec::k3dfxFile, ss512x384, second);
  TDrevik* alone = NewControl(rec::k3dfxFile, ss512x384, nullptr, true);
  alone->SetBounds(200, 200, 100, 100);
  LONG aloneProc = WndProcOf(alone->Handle());
  Paint(onForm);
  EXPECT_EQ(Clip(), kControlRect);
  Paint(onSecond);
  Paint(alone);
  ASSERT_EQ(Prop(form->Handle(), kSubclass), onForm);
  ASSERT_EQ(Prop(second->Handle(), kSubclass), onSecond);
  ASSERT_EQ(Prop(alone->Handle(), kSubclass), alone);

  try {
    UnloadPackage(LoadPackage("Drevik.dll"));
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  ExpectDesktopGivenBack();
  ExpectFormGivenBack();
  EXPECT_EQ(Prop(second->Handle(), kSubclass), nullptr);
  EXPECT_EQ(Prop(second->Handle(), kOldWndProc), nullptr);
  EXPECT_EQ(WndProcOf(second->Handle()), secondProc);
  EXPECT_EQ(Prop(alone->Handle(), kSubclass), nullptr);
  EXPECT_EQ(WndProcOf(alone->Handle()), aloneProc);

  Delete(onSecond);
  delete second;
  Delete(alone);
  Delete(onForm);
  ExpectDesktopGivenBack();
}

// EnterMode is public: a mode entered without a context still ends with the control's window
// and with the control, and leaves no form pointing at a control that is gone.
TEST_F(FullScreenTest, ModeEnteredWithoutAContextEndsWithTheWindowAndTheControl) {
  for (bool destroyWindowOnly : {true, false}) {
    SCOPED_TRACE(destroyWindowOnly ? "the control's window is destroyed" : "the control is destroyed");
    TDrevik* c = NewControl();
    Paint(c);
    c->InvalidateGLHandle();  // the driver stays loaded, so the mode can be entered again
    ASSERT_FALSE(c->IsOn());
    c->EnterMode();
    ASSERT_EQ(Prop(form->Handle(), kSubclass), c);
    // The context's deletion put back the control's own size.
    ASSERT_EQ(Clip(), TRect(kOrigin.x, kOrigin.y, kOrigin.x + 100, kOrigin.y + 100));
    if (destroyWindowOnly) c->DestroyHandle();
    else Delete(c);
    ExpectDesktopGivenBack();
    ExpectFormGivenBack();
    if (destroyWindowOnly) Delete(c);
    // Messages to the form still work: no stale control is called.
    EXPECT_EQ(SendMessageA(form->Handle(), WM_APP, 2, 3), 5);
  }
}

// The mode is entered after the clear colour is set and before OnGLInit runs, and left only
// after the context has been deleted.
TEST_F(FullScreenTest, ModeEnteredBeforeOnGLInitAndLeftAfterTheContextIsDeleted) {
  TDrevik* c = NewControl();
  struct Moment {
    std::string What;
    bool Subclassed;
    TRect ClipThen;
    int AccelThen;
  };
  std::vector<Moment> seen;
  std::function<void(const char*)> note = [&](const char* what) {
    seen.push_back({what, Prop(form->Handle(), kSubclass) == c, Clip(), Mouse()[2]});
  };
  rec.OnCall([&](const RecCall& call) {
    std::string name = call.name;
    if (name == "glClearColor" || name == "wglDeleteContext") note(call.name);
  });
  c->SetOnGLInit(TNotifyEvent(&note, [](void* self, TObject*) {
    (*static_cast<std::function<void(const char*)>*>(self))("OnGLInit");
  }));
  c->SetColor(clWhite);  // paints at once
  Paint(c);
  ASSERT_TRUE(c->GetIsOn());
  c->SetGLColorBits(16);
  rec.OnCall(nullptr);
  c->SetOnGLInit(TNotifyEvent());
  ASSERT_EQ(seen.size(), 3u);
  const struct {
    const char* What;
    bool Subclassed;
    TRect ClipThen;
    int AccelThen;
  } expected[] = {
      {"glClearColor", false, kFullScreen, 2},
      {"OnGLInit", true, kControlRect, 1},
      {"wglDeleteContext", true, kControlRect, 1},
  };
  for (size_t i = 0; i < seen.size(); i++) {
    SCOPED_TRACE(expected[i].What);
    EXPECT_EQ(seen[i].What, expected[i].What);
    EXPECT_EQ(seen[i].Subclassed, expected[i].Subclassed);
    EXPECT_EQ(seen[i].ClipThen, expected[i].ClipThen);
    EXPECT_EQ(seen[i].AccelThen, expected[i].AccelThen);
  }
  ExpectFormGivenBack();
  ExpectDesktopGivenBack();
}

// A creation that fails after the 3dfx size was applied keeps it applied; the next, successful
// creation does not save it again, so deleting that context puts back the size from before.
TEST_F(FullScreenTest, SizeAppliedByAFailedCreationIsSavedOnlyOnce) {
  rec.SetResult("wglCreateContext", 0ull);
  TDrevik* c = NewControl(rec::k3dfxFile, ss800x600);
  c->SetBounds(0, 0, 150, 120);
  Paint(c);
  ASSERT_FALSE(c->GetIsOn());
  EXPECT_EQ(TPoint(c->Width(), c->Height()), TPoint(800, 600));
  ExpectFormGivenBack();

  rec.Reset();
  rec.SetResult("wglChoosePixelFormat", DriverFormat);
  Paint(c);
  ASSERT_TRUE(c->GetIsOn());
  EXPECT_EQ(TPoint(c->Width(), c->Height()), TPoint(800, 600));
  EXPECT_EQ(Clip(), TRect(100, 50, 900, 650));
  c->SetGLColorBits(16);
  EXPECT_EQ(TPoint(c->Width(), c->Height()), TPoint(150, 120));
  ExpectFormGivenBack();
  ExpectDesktopGivenBack();
}

// The mapping in signed 32-bit arithmetic truncating toward zero (a cursor on a screen left of
// or above the primary one), and the acceleration scaled in unsigned 32-bit arithmetic.
TEST(MouseArithmetic, MappingTruncatesTowardZeroAndScalingIsUnsigned) {
  MouseGeometry g;
  g.ScreenWidth = 1024;
  g.ScreenHeight = 768;
  g.Width = 640;
  g.Height = 480;
  g.Origin = kOrigin;
  const struct {
    TPoint Screen, Control;
  } into[] = {
      {kCentre, TPoint(420, 290)},                  // the worked example
      {TPoint(-1, -1), kOrigin},                    // -0.625 to 0, not -1
      {TPoint(-1023, -767), TPoint(-539, -429)},    // -639.375 to -639, -479.375 to -479
  };
  for (const auto& k : into) {
    SCOPED_TRACE(testing::Message() << k.Screen.x << "," << k.Screen.y);
    EXPECT_EQ(TPoint(MapCursorIntoControl(k.Screen, g)), k.Control);
  }
  const struct {
    TPoint Control, Screen;
  } out[] = {
      {TPoint(420, 290), kCentre},
      {TPoint(99, 49), TPoint(-1, -1)},             // -1.6 to -1, not -2
      {TPoint(741, 531), TPoint(1025, 769)},
  };
  for (const auto& k : out) {
    SCOPED_TRACE(testing::Message() << k.Control.x << "," << k.Control.y);
    EXPECT_EQ(TPoint(MapCursorOutOfControl(k.Control, g)), k.Screen);
  }
  const struct {
    int Accel, Width, ScreenWidth, Scaled;
  } accel[] = {
      {2, 640, 1024, 1},
      {1, 640, 1024, 0},
      {-1, 640, 1024, 4194303},  // 0xFFFFFFFF * 640 wraps to 2^32 - 640
      {8388608, 512, 1024, 0},   // 2^23 * 512 wraps to 0
  };
  for (const auto& k : accel) {
    SCOPED_TRACE(testing::Message() << k.Accel << " * " << k.Width << " / " << k.ScreenWidth);
    EXPECT_EQ(ScaleMouseAcceleration(k.Accel, k.Width, k.ScreenWidth), k.Scaled);
  }
}

// ExitMode leaves alone a window whose "DrevikSubclass" names another control or is gone: the
// mouse is freed and the size put back, yet FormWndProc and "DrevikOldWndProc" stay, and
// FormWndProc forwards to the saved procedure until an owner leaves the mode normally.
TEST_F(FullScreenTest, WindowNamingAnotherControlOrNoneIsLeftAlone) {
  TDrevik* first = NewControl();
  Paint(first);
  const LONG formWndProc = WndProcOf(form->Handle());
  RemovePropA(form->Handle(), kSubclass);
  first->UnclipMouse();
  TDrevik* second = NewControl(rec::k3dfxFile, ss512x384);
  Paint(second);
  ASSERT_EQ(Prop(form->Handle(), kSubclass), second);
  EXPECT_EQ(WndProcOf(form->Handle()), formWndProc) << "FormWndProc installed a second time";
  const TRect secondRect(100, 50, 612, 434);
  EXPECT_EQ(Clip(), secondRect);

  first->ExitMode();  // the property names the second control
  EXPECT_EQ(TPoint(first->Width(), first->Height()), TPoint(100, 100));
  EXPECT_EQ(Prop(form->Handle(), kSubclass), second);
  EXPECT_EQ(AsLong(Prop(form->Handle(), kOldWndProc)), formProc);
  EXPECT_EQ(WndProcOf(form->Handle()), formWndProc);
  EXPECT_EQ(Clip(), secondRect);

  RemovePropA(form->Handle(), kSubclass);
  second->ExitMode();  // the property is gone
  ExpectDesktopGivenBack();
  EXPECT_EQ(AsLong(Prop(form->Handle(), kOldWndProc)), formProc);
  EXPECT_EQ(WndProcOf(form->Handle()), formWndProc);
  EXPECT_EQ(SendMessageA(form->Handle(), WM_APP + 3, 4, 5), 9);

  // Entered again on the FormWndProc still installed, and then left normally.
  second->EnterMode();
  EXPECT_EQ(Prop(form->Handle(), kSubclass), second);
  Delete(second);
  ExpectFormGivenBack();
  ExpectDesktopGivenBack();
}

// How often the journal shows the entry.
int CallsOf(const rec::Driver& driver, const std::string& entry) {
  std::vector<std::string> names = driver.Names();
  return int(std::count(names.begin(), names.end(), entry));
}

// A run-time change to another pixel format than the one the control's window holds moves the
// control to a new window: the mode is left with the old context and entered again with the
// new one, on the same form, with the screen size, the confinement and the mapping as before.
TEST_F(FullScreenTest, NewPixelFormatMovesTheControlToANewWindowAndTheModeFollows) {
  TDrevik* c = NewControl();
  c->SetGLPixelType(pt_TYPE_RGBA);  // a format that GDI32 itself sets on the window
  Paint(c);
  ASSERT_TRUE(c->GetIsOn());
  const HWND firstWindow = c->Handle();
  const int firstFormat = GetPixelFormat(c->GetGLCanvasHandle());
  ASSERT_NE(firstFormat, 0);
  ASSERT_EQ(Clip(), kControlRect);

  c->SetGLFlags(TGLFlags() << f_DRAW_TO_WINDOW << f_SUPPORT_OPENGL);
  ExpectFormGivenBack();
  ExpectDesktopGivenBack();
  EXPECT_EQ(Cursor(), kCentre);
  EXPECT_EQ(TPoint(c->Width(), c->Height()), TPoint(100, 100));

  rec.Clear();
  Paint(c);
  ASSERT_TRUE(c->GetIsOn());
  EXPECT_NE(c->Handle(), firstWindow);
  EXPECT_FALSE(IsWindow(firstWindow));
  HDC dc = c->GetGLCanvasHandle();
  EXPECT_EQ(WindowFromDC(dc), c->Handle());
  const int format = GetPixelFormat(dc);
  EXPECT_NE(format, 0);
  EXPECT_NE(format, firstFormat);
  ASSERT_EQ(CallsOf(rec, "wglCreateContext"), 1);
  for (const RecCall& call : rec.Calls()) {
    if (std::string(call.name) != "wglCreateContext") continue;
    EXPECT_EQ(call.bits[0], rec::Bits(dc));
  }
  EXPECT_EQ(TPoint(c->Width(), c->Height()), TPoint(640, 480));
  EXPECT_EQ(Prop(form->Handle(), kSubclass), c);
  EXPECT_EQ(AsLong(Prop(form->Handle(), kOldWndProc)), formProc);
  EXPECT_EQ(Clip(), kControlRect);
  EXPECT_EQ(Mouse(), WithAcceleration(1));
  EXPECT_EQ(Cursor(), TPoint(420, 290));

  // The new window is confined and freed with the form as the old one was.
  ActivateOther();
  ExpectDesktopGivenBack();
  ActivateForm();
  EXPECT_EQ(Clip(), kControlRect);
  Delete(c);
  ExpectFormGivenBack();
  ExpectDesktopGivenBack();
  EXPECT_EQ(Cursor(), kCentre);
}

// OnGLDestroy throwing on every way out of the mode: the context is deleted, the mode left,
// the desktop and the form given back and the driver released all the same; the exception goes
// to the caller of a setter or of InvalidateGLHandle, otherwise to the application; and a
// control that is still there enters the mode again with its next context.
TEST_F(FullScreenTest, ThrowingOnGLDestroyStillGivesEverythingBack) {
  enum Route { ToCaller, ToApplication };
  const struct Way {
    const char* Name;
    std::function<void(TDrevik*&)> Leave;
    Route Goes;
    TRect ClipAgain;  // confinement with the next context
  } ways[] = {
      {"the control is deleted",
       [this](TDrevik*& c) {
         Delete(c);
         c = nullptr;
       },
       ToApplication, {}},
      {"its window is destroyed", [](TDrevik*& c) { c->DestroyHandle(); }, ToApplication,
       kControlRect},
      {"GLICD", [](TDrevik*& c) { c->SetGLICD(rec::k3dfxDir); }, ToCaller, kControlRect},
      {"ScreenSize3dfx", [](TDrevik*& c) { c->SetScreenSize(ss800x600); }, ToCaller,
       TRect(100, 50, 900, 650)},
      {"GLColorBits", [](TDrevik*& c) { c->SetGLColorBits(16); }, ToCaller, kControlRect},
      {"GLDepthBits", [](TDrevik*& c) { c->SetGLDepthBits(16); }, ToCaller, kControlRect},
      {"GLFlags", [](TDrevik*& c) { c->SetGLFlags(TGLFlags() << f_DOUBLEBUFFER); }, ToCaller,
       kControlRect},
      {"GLPixelType", [](TDrevik*& c) { c->SetGLPixelType(pt_TYPE_RGBA); }, ToCaller,
       kControlRect},
      {"InvalidateGLHandle", [](TDrevik*& c) { c->InvalidateGLHandle(); }, ToCaller, kControlRect},
      // Last: the form of the other ways goes with it.
      {"its form is deleted",
       [this](TDrevik*& c) {
         controls.erase(std::remove(controls.begin(), controls.end(), c), controls.end());
         delete form;
         form = nullptr;
         c = nullptr;
       },
       ToApplication, {}},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.Name);
    TDrevik* c = NewControl();
    c->SetOnGLDestroy(TNotifyEvent(nullptr, [](void*, TObject*) {
      throw EInvalidOperation("OnGLDestroy failed");
    }));
    Paint(c);
    ASSERT_EQ(Clip(), kControlRect);
    rec.Clear();

    std::string thrown;
    std::vector<std::string> reported;
    {
      ApplicationCatcher caught;
      try {
        way.Leave(c);
      } catch (const std::exception& e) {
        thrown = e.what();
      }
      reported = caught.Texts;
    }
    const std::string text = "OnGLDestroy failed";
    EXPECT_EQ(thrown, way.Goes == ToCaller ? text : "");
    EXPECT_EQ(reported, way.Goes == ToApplication ? std::vector<std::string>{text}
                                                  : std::vector<std::string>());
    EXPECT_EQ(CallsOf(rec, "wglDeleteContext"), 1);
    ExpectDesktopGivenBack();
    if (form) ExpectFormGivenBack();
    EXPECT_EQ(Cursor(), kCentre);
    if (!c) {
      EXPECT_EQ(dvkGetProcAddress("glBegin"), nullptr) << "the driver was kept";
      continue;
    }
    EXPECT_FALSE(c->GetIsOn());
    EXPECT_EQ(TPoint(c->Width(), c->Height()), TPoint(100, 100));
    Paint(c);
    ASSERT_TRUE(c->GetIsOn());
    EXPECT_EQ(WindowFromDC(c->GetGLCanvasHandle()), c->Handle());
    EXPECT_EQ(Prop(form->Handle(), kSubclass), c);
    EXPECT_EQ(Clip(), way.ClipAgain);
    c->SetOnGLDestroy(TNotifyEvent());
    Delete(c);
    ExpectDesktopGivenBack();
    ExpectFormGivenBack();
  }
}
