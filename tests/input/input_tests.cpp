// TDrevik's input on the real platform under Wine. Real input, SendInput to the focused form,
// wherever Wine delivers it: button presses and releases, moves (absolute, and relative ones
// of a few pixels, below Wine's acceleration threshold) and keys, handled by the framework's own
// message loop. Messages only where no input can stand in: WM_GETDLGCODE asked directly. Each
// case says which it uses.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <ostream>
#include <string>
#include <vector>

#include "Drevik.h"
#include "child_process.h"
#include "real_input.h"
#include "recording.h"

void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }

namespace {

using Log = std::vector<std::string>;

struct Button {
  const char* Name;
  TMouseButton Id;
  DWORD Down, Up;
};
const Button kButtons[] = {
    {"left", mbLeft, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP},
    {"right", mbRight, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP},
    {"middle", mbMiddle, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP},
};

class InputTest : public ::testing::Test {
 protected:
  // Wine without a window manager waits for the X server whenever a shown top-level window is
  // hidden or destroyed: the window activated to deactivate the form is shared.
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
    savedClip = Clip();
    savedCursor = Cursor();
    ClipCursor(nullptr);
    ASSERT_TRUE(rec.ok()) << rec::kFull << " is missing beside the test program";
    form = new TForm(nullptr);
    form->SetBounds(60, 20, 700, 560);
    control = NewControl(20, 20);
    neighbour = NewControl(300, 20);
    neighbour->SetTabStop(true);
    form->Show();
    ActivateForm();
    log.clear();
  }
  void TearDown() override {
    EndForeign();
    delete control;
    delete neighbour;
    delete form;
    Settle();
    EXPECT_EQ(CursorCount(), 0) << "the cursor was left hidden";
    EXPECT_EQ(GetCapture(), nullptr);
    ClipCursor(&savedClip);
    SetCursorPos(savedCursor.x, savedCursor.y);
  }

  TDrevik* NewControl(int Left, int Top) {
    auto* c = new TDrevik(nullptr);
    c->SetGLICD(rec::kFull);
    c->SetBounds(Left, Top, 200, 150);
    c->SetParent(form);
    Hook(c);
    return c;
  }
  // Every mouse event of the control goes to the log, with the focus and capture it finds.
  void Hook(TDrevik* c) {
    using Self = InputTest;
    c->SetOnMouseDown(
        TMouseEvent(this, [](void* self, TObject* s, TMouseButton b, TShiftState, int x, int y) {
          auto* t = static_cast<Self*>(self);
          t->focusAtDown = GetFocus() == static_cast<TDrevik*>(s)->Handle();
          t->log.push_back("down " + std::to_string(int(b)) + " " + std::to_string(x) + "," +
                           std::to_string(y));
        }));
    c->SetOnMouseUp(
        TMouseEvent(this, [](void* self, TObject*, TMouseButton b, TShiftState, int x, int y) {
          static_cast<Self*>(self)->log.push_back("up " + std::to_string(int(b)) + " " +
                                                  std::to_string(x) + "," + std::to_string(y));
        }));
    c->SetOnMouseMove(TMouseMoveEvent(this, [](void* self, TObject*, TShiftState, int x, int y) {
      static_cast<Self*>(self)->moves.push_back(TPoint(x, y));
    }));
    c->SetOnMouseDelta(
        TMouseDeltaEvent(this, [](void* self, TObject*, int dx, int dy, TShiftState) {
          static_cast<Self*>(self)->deltas.push_back(TPoint(dx, dy));
        }));
  }

  void ActivateForm() {
    SetForegroundWindow(form->Handle());
    Settle();
    ASSERT_EQ(GetForegroundWindow(), form->Handle());
  }
  void ActivateOther() {
    SetForegroundWindow(other->Handle());
    Settle();
    ASSERT_EQ(GetForegroundWindow(), other->Handle());
  }
  // Activates a top-level window of another thread, as another program's window comes to the
  // front, and waits until it is in front; the window goes when the test does.
  void ActivateForeign() {
    foreign = std::thread([this] {
      HWND wnd = CreateWindowExA(0, "STATIC", "foreign", WS_POPUP | WS_VISIBLE, 780, 580, 100, 80,
                                 nullptr, nullptr, nullptr, nullptr);
      foreignThread = GetCurrentThreadId();
      foreignWnd = wnd;
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
      DestroyWindow(wnd);
    });
    while (!foreignWnd) Sleep(1);
    SetForegroundWindow(foreignWnd);
    PumpUntil([&] { return GetForegroundWindow() == foreignWnd; });
    Settle();
  }
  void EndForeign() {
    if (!foreign.joinable()) return;
    PostThreadMessageA(foreignThread, WM_QUIT, 0, 0);
    foreign.join();
    foreignWnd = nullptr;
  }
  std::thread foreign;
  std::atomic<HWND> foreignWnd{nullptr};
  std::atomic<DWORD> foreignThread{0};

  // The control's client area on the screen, and its middle.
  TRect ScreenRect(TDrevik* c) {
    TPoint a = c->ClientToScreen(TPoint(0, 0));
    return TRect(a.x, a.y, a.x + c->ClientWidth(), a.y + c->ClientHeight());
  }
  TPoint Middle(TDrevik* c) {
    TRect r = ScreenRect(c);
    return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  int Count(const std::string& Prefix) const {
    int n = 0;
    for (const std::string& l : log) n += l.compare(0, Prefix.size(), Prefix) == 0;
    return n;
  }

  rec::Driver rec{rec::kFull};
  static TForm* other;
  TForm* form = nullptr;
  TDrevik* control = nullptr;
  TDrevik* neighbour = nullptr;
  Log log;
  std::vector<TPoint> moves, deltas;
  bool focusAtDown = false;

 private:
  TRect savedClip;
  TPoint savedCursor;
};
TForm* InputTest::other = nullptr;

// Real input: a press with each button, on a control with and without TabStop.
TEST_F(InputTest, APressTakesTheFocusOnlyWithTabStop) {
  for (const Button& b : kButtons) {
    for (bool tabStop : {false, true}) {
      SCOPED_TRACE(std::string(b.Name) + (tabStop ? ", TabStop" : ", no TabStop"));
      control->SetTabStop(tabStop);
      neighbour->SetFocus();
      SetCursorPos(Middle(control).x, Middle(control).y);
      log.clear();
      Mouse(b.Down);
      ASSERT_TRUE(PumpUntil([&] { return Count("down") == 1; })) << "no press arrived";
      EXPECT_EQ(GetFocus() == control->Handle(), tabStop);
      EXPECT_EQ(focusAtDown, tabStop) << "OnMouseDown finds the focus taken already";
      Mouse(b.Up);
      ASSERT_TRUE(PumpUntil([&] { return Count("up") == 1; })) << "no release arrived";
      EXPECT_EQ(log, (Log{"down " + std::to_string(int(b.Id)) + " 100,75",
                          "up " + std::to_string(int(b.Id)) + " 100,75"}));
    }
  }
}

// A message: WM_GETDLGCODE is what the form's navigation asks the focused window.
TEST_F(InputTest, TheDialogCodeWantsArrowsAndCharactersAndWithWantAllKeysEveryKey) {
  struct Case {
    bool WantAllKeys;
    LRESULT Code;
  } cases[] = {
      {false, DLGC_WANTARROWS | DLGC_WANTCHARS},
      {true, DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB | DLGC_WANTALLKEYS},
  };
  for (const Case& c : cases) {
    control->SetWantAllKeys(c.WantAllKeys);
    EXPECT_EQ(SendMessageA(control->Handle(), WM_GETDLGCODE, 0, 0), c.Code) << c.WantAllKeys;
  }
}

// Real keys through the framework's own loop (Application->ProcessMessages): the focused
// control's OnKeyDown receives each key it wants; a Tab it does not want moves the focus to the
// next tab stop, and Enter and Escape go to the form's OnKeyDown.
TEST_F(InputTest, TheFormsNavigationKeepsTabEnterAndEscapeUnlessTheControlWantsAllKeys) {
  enum Goes { ToControl, ToForm, ToNextStop };
  struct Case {
    WORD Key;
    bool WantAllKeys;
    Goes Where;
  } cases[] = {
      {VK_LEFT, false, ToControl},  {VK_RIGHT, false, ToControl}, {VK_UP, false, ToControl},
      {VK_DOWN, false, ToControl},  {VK_TAB, false, ToNextStop},  {VK_RETURN, false, ToForm},
      {VK_ESCAPE, false, ToForm},   {VK_TAB, true, ToControl},    {VK_RETURN, true, ToControl},
      {VK_ESCAPE, true, ToControl}, {VK_LEFT, true, ToControl},
  };
  std::vector<WORD> controlKeys, formKeys;
  auto noteKey = [](void* keys, TObject*, WORD& Key, TShiftState) {
    static_cast<std::vector<WORD>*>(keys)->push_back(Key);
  };
  control->SetOnKeyDown(TKeyEvent(&controlKeys, noteKey));
  form->SetOnKeyDown(TKeyEvent(&formKeys, noteKey));
  for (const Case& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.Key) + (c.WantAllKeys ? ", WantAllKeys" : ""));
    control->SetWantAllKeys(c.WantAllKeys);
    control->SetFocus();
    Settle();
    controlKeys.clear();
    formKeys.clear();
    KeyStroke(c.Key);
    // The key reaches the control or the form, or the navigation has moved the focus.
    PumpUntil([&] {
      return !controlKeys.empty() || !formKeys.empty() || GetFocus() != control->Handle();
    });
    Settle();
    const std::vector<WORD> one = {c.Key}, none;
    EXPECT_EQ(controlKeys, c.Where == ToControl ? one : none);
    EXPECT_EQ(formKeys, c.Where == ToForm ? one : none);
    EXPECT_EQ(GetFocus(), c.Where == ToNextStop ? neighbour->Handle() : control->Handle());
  }
  form->SetOnKeyDown(TKeyEvent());
}

// Real input: a drag goes on outside the control, and outside the form, until its release.
TEST_F(InputTest, ADragThatLeavesTheControlGoesOnReceivingMovesAndTheRelease) {
  TRect r = ScreenRect(control);
  SetCursorPos(Middle(control).x, Middle(control).y);
  Mouse(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(PumpUntil([&] { return Count("down") == 1; }));
  EXPECT_EQ(GetCapture(), control->Handle());
  const TPoint outside[] = {TPoint(r.right + 40, r.top + 10), TPoint(900, 700)};
  for (TPoint p : outside) {
    moves.clear();
    MouseTo(p);
    ASSERT_TRUE(PumpUntil([&] { return !moves.empty(); })) << "no move outside arrived";
    TPoint client = control->ScreenToClient(Cursor());
    EXPECT_EQ(moves.back(), client);
    EXPECT_GE(moves.back().x, control->ClientWidth());
  }
  Mouse(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return Count("up") == 1; })) << "the release outside was lost";
  TPoint client = control->ScreenToClient(Cursor());
  EXPECT_EQ(log.back(), "up 0 " + std::to_string(client.x) + "," + std::to_string(client.y));
  EXPECT_EQ(GetCapture(), nullptr);
}

// Real input for the press and the late release; the capture taken away by a call of another
// window, or by activating another top-level window.
TEST_F(InputTest, ACaptureTakenAwayEndsTheDragWithOneMouseUp) {
  // Without the focus (no TabStop) the control learns of an activation at the next move.
  struct Way {
    const char* Name;
    bool TabStop;
    std::function<void()> TakeAway;
  } ways[] = {
      {"another window captures the mouse", false, [] { SetCapture(other->Handle()); }},
      {"a window of the same thread is activated", true, [this] { ActivateOther(); }},
      {"another program's window is activated", true, [this] { ActivateForeign(); }},
      {"another program's window is activated, then a move", false,
       [this] {
         ActivateForeign();
         MouseBy(2, 0);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.Name);
    control->SetTabStop(way.TabStop);
    ActivateForm();
    SetCursorPos(Middle(control).x, Middle(control).y);
    log.clear();
    Mouse(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(PumpUntil([&] { return Count("down") == 1; }));
    ASSERT_EQ(GetCapture(), control->Handle());
    way.TakeAway();
    Settle();
    EXPECT_EQ(Count("up 0"), 1) << "the drag did not end once";
    // The release that comes later, over the control, is not a second end.
    ActivateForm();
    SetCursorPos(Middle(control).x, Middle(control).y);
    Mouse(MOUSEEVENTF_LEFTUP);
    Settle();
    Settle();
    EXPECT_EQ(Count("up"), 1);
    ReleaseCapture();
    EndForeign();
  }
}

class RelativeMouseTest : public InputTest {
 protected:
  // A clip of the application's own, to be given back exactly (not merely freed), and the
  // cursor at a place of its own outside the control.
  const TRect kOwnClip = TRect(5, 6, 1000, 750);
  const TPoint kOwnPlace = TPoint(880, 640);
  void SetUp() override {
    InputTest::SetUp();
    ClipCursor(&kOwnClip);
    SetCursorPos(kOwnPlace.x, kOwnPlace.y);
  }
  void ExpectHeld(TDrevik* c) {
    EXPECT_TRUE(c->HoldsMouse());
    EXPECT_EQ(Clip(), ScreenRect(c));
    EXPECT_EQ(CursorCount(), -1);
    EXPECT_EQ(Cursor(), Middle(c));
  }
  void ExpectGivenBack() {
    EXPECT_EQ(Clip(), kOwnClip);
    EXPECT_EQ(CursorCount(), 0);
    EXPECT_EQ(Cursor(), kOwnPlace);
  }
  // Removes the control the way out destroyed from the fixture's care.
  void Forget(TDrevik*& c) {
    if (c == control) control = nullptr;
    delete c;
    c = nullptr;
  }
};

// Messages of the system caused by calls (focus, activation, destruction); no input is needed.
TEST_F(RelativeMouseTest, EveryWayOutGivesTheCursorAndItsClipBackAndTheFocusTakesThemAgain) {
  // What the way out does, and whether the control is still there with RelativeMouse on.
  struct WayOut {
    const char* Name;
    std::function<void(TDrevik*&)> Leave;
    bool Survives;
  } ways[] = {
      {"RelativeMouse turned off", [](TDrevik*& c) { c->SetRelativeMouse(false); }, false},
      {"the focus goes to another control", [this](TDrevik*&) { neighbour->SetFocus(); }, true},
      {"the form is deactivated", [this](TDrevik*&) { ActivateOther(); }, true},
      {"the control's window is destroyed", [](TDrevik*& c) { c->DestroyHandle(); }, true},
      {"the control is destroyed", [this](TDrevik*& c) { Forget(c); }, false},
  };
  for (const WayOut& way : ways) {
    SCOPED_TRACE(way.Name);
    if (!control) control = NewControl(20, 20);
    ActivateForm();
    TDrevik* c = control;
    c->SetFocus();
    EXPECT_FALSE(c->HoldsMouse()) << "nothing is held before RelativeMouse is on";
    c->SetRelativeMouse(true);
    ExpectHeld(c);
    way.Leave(c);
    Settle();
    if (c) {
      EXPECT_FALSE(c->HoldsMouse());
    }
    ExpectGivenBack();
    if (!way.Survives) continue;
    ActivateForm();
    c->SetFocus();
    Settle();
    ExpectHeld(c);
    c->SetRelativeMouse(false);
    ExpectGivenBack();
    SetCursorPos(kOwnPlace.x, kOwnPlace.y);
  }
}

// Calls: the 3dfx full-screen mode confines the mouse on the control's first paint.
TEST_F(RelativeMouseTest, AFullScreenModesConfinementTakesTheMouseFromTheRelativeMouse) {
  rec::Driver fx{rec::k3dfxFile};
  ASSERT_TRUE(fx.ok()) << rec::k3dfxFile << " is missing beside the test program";
  fx.Reset();
  // Wine's GDI32 declines a colour-index format, so the recording driver chooses it.
  fx.SetResult("wglChoosePixelFormat", 9999);
  // One driver at a time in the process: the neighbour holds the recording driver.
  delete neighbour;
  neighbour = nullptr;
  control->SetGLICD(rec::k3dfxFile);
  control->SetGLPixelType(pt_TYPE_COLORINDEX);
  control->SetOnGLError(
      TGLErrorEvent(this, [](void*, TObject*, AnsiString e) { ADD_FAILURE() << e.c_str(); }));
  control->SetFocus();
  control->SetRelativeMouse(true);
  ExpectHeld(control);
  InvalidateRect(control->Handle(), nullptr, FALSE);
  UpdateWindow(control->Handle());
  ASSERT_TRUE(control->IsOn());
  EXPECT_FALSE(control->HoldsMouse());
  EXPECT_EQ(CursorCount(), 0) << "the cursor shows again in the full-screen mode";
  EXPECT_EQ(Clip(), ScreenRect(control)) << "the full-screen mode's confinement";
  // The focus coming back does not take the mouse from the mode.
  SetFocus(form->Handle());
  control->SetFocus();
  EXPECT_FALSE(control->HoldsMouse());
  // The mode ends with the context, and gives back the clip from before the relative mouse.
  control->SetGLICD(rec::kFull);
  EXPECT_EQ(Clip(), kOwnClip);
  EXPECT_EQ(CursorCount(), 0);
  fx.Reset();
}

// Real input: relative moves of a few pixels, below Wine's acceleration threshold, arrive as
// WM_INPUT; they go on past the clip's edge, where the cursor stops.
TEST_F(RelativeMouseTest, TheMotionReachesOnMouseDeltaBeyondTheClipAndOnMouseMoveStaysQuiet) {
  control->SetFocus();
  control->SetRelativeMouse(true);
  ExpectHeld(control);
  Settle();
  moves.clear();
  deltas.clear();
  // 160 pixels right and 120 up: past the control's edges, 100 and 75 pixels from its middle.
  const int steps = 40;
  for (int i = 0; i < steps; i++) {
    MouseBy(4, -3);
    Pump();
  }
  auto sum = [&] {
    TPoint s;
    for (TPoint d : deltas) s = TPoint(s.x + d.x, s.y + d.y);
    return s;
  };
  PumpUntil([&] { return sum() == TPoint(4 * steps, -3 * steps); });
  EXPECT_EQ(sum(), TPoint(4 * steps, -3 * steps));
  EXPECT_TRUE(moves.empty()) << moves.size() << " OnMouseMove while the mouse was held";
  TRect clip = ScreenRect(control);
  EXPECT_TRUE(PtInRect(&clip, Cursor())) << "the cursor stays in the control";
  control->SetRelativeMouse(false);
  ExpectGivenBack();
}

// A child program: the process's normal end gives back what the relative mouse held, when the
// application destroys the form and when nothing destroys it but the package's own end.
TEST_F(RelativeMouseTest, TheProcessesEndGivesTheCursorAndItsClipBack) {
  for (const char* how : {"", " --leak"}) {
    SCOPED_TRACE(*how ? how : "the application destroys the form");
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    dir = dir.substr(0, dir.find_last_of('\\') + 1);
    ChildRun run = RunChild("\"" + dir + "input_relative_end_probe.exe\"" + how, nullptr, true);
    ASSERT_EQ(run.ExitCode, 0u) << run.Out;
    EXPECT_NE(run.Out.find("taken from: clip 5 6 1000 750"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("held: yes, count -1, clip 114 133 314 283"), std::string::npos)
        << run.Out;
    if (!*how) {
      // The application's end destroyed the window, which gave everything back.
      EXPECT_NE(run.Out.find("at exit: count 0, clip 5 6 1000 750"), std::string::npos) << run.Out;
      EXPECT_EQ(Clip(), kOwnClip) << run.Out;
    } else {
      // Still held when the program's exit ran; the package's end gives it back. Wine frees a
      // clip whose program's window leaves the front as well, so here the desktop is checked to
      // be no longer confined, not for the program's own clip.
      EXPECT_NE(run.Out.find("at exit: count -1"), std::string::npos) << run.Out;
      EXPECT_NE(Clip(), TRect(114, 133, 314, 283)) << run.Out;
    }
    ActivateForm();
    ClipCursor(&kOwnClip);
  }
}

}  // namespace
