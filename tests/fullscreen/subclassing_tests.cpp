// The full-screen mode's subclassing of the parent form by a 3dfx control: entered once per form,
// its window procedure kept in the chain under a foreign one, the messages passed through
// unchanged, and windows that are no form of such a control left alone.
#include "fullscreen_fixture.h"

namespace {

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
  return CreateWindowExA(0, "FullScreenTestBare", "bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, X, Y, W,
                         H, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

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

TEST_F(FullScreenTest, SecondEnterModeDoesNothing) {
  TDrevik* c = NewControl();
  Paint(c);
  LONG_PTR proc = WndProcOf(form->Handle());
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
    if (hosted)
      c->SetParentWindow(host);
    else
      c->SetBounds(100, 50, 100, 100);
    HWND own = c->Handle();
    LONG_PTR ownProc = WndProcOf(own);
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
  LONG_PTR formWndProc = WndProcOf(form->Handle());
  ForeignNext = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      form->Handle(), GWLP_WNDPROC, AsLong(reinterpret_cast<void*>(ForeignWndProc))));
  ASSERT_EQ(AsLong(reinterpret_cast<void*>(ForeignNext)), formWndProc);
  const LONG_PTR foreign = AsLong(reinterpret_cast<void*>(ForeignWndProc));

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
  LONG_PTR formWndProc = WndProcOf(form->Handle());
  ASSERT_NE(formWndProc, formProc);

  HWND bare = NewBareWindow(300, 300, 200, 100);
  SetWindowLongPtrA(bare, GWLP_WNDPROC, formWndProc);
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

// ExitMode leaves alone a window whose "DrevikSubclass" names another control or is gone: the
// mouse is freed and the size put back, yet FormWndProc and "DrevikOldWndProc" stay, and
// FormWndProc forwards to the saved procedure until an owner leaves the mode normally.
TEST_F(FullScreenTest, WindowNamingAnotherControlOrNoneIsLeftAlone) {
  TDrevik* first = NewControl();
  Paint(first);
  const LONG_PTR formWndProc = WndProcOf(form->Handle());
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
