// Input events of controls on the real platform: keys with their shift states, swallowed keys,
// KeyPreview, the form's navigation and WM_GETDLGCODE, focus, clicks and double clicks, the
// wheel, the cursor's entering and leaving, and the WindowProc hook across a new window.
// Each case says how its input arrives: "SendInput" is real input through the system's queue to
// the focused window or the one under the cursor; "sent" is a message sent straight to the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "vcl.h"

namespace {

// A windowed control that takes the focus by Tab and answers WM_GETDLGCODE with Wants.
class TInputControl : public TWinControl {
  VCL_CLASS(TInputControl, TWinControl)
  explicit TInputControl(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 100, 100);
    SetTabStop(true);
  }
  UINT Wants = 0;
  bool DropSize = false;  // keeps WM_SIZE from TWinControl's WndProc, as a TDrevik may
  void WndProc(TMessage& Message) override {
    if (DropSize && Message.Msg == WM_SIZE) return;
    inherited::WndProc(Message);
  }

 protected:
  UINT DialogCode() override { return Wants; }
};

std::string ShiftText(TShiftState s) {
  static const char* const names[] = {"Shift", "Alt", "Ctrl", "Left", "Right", "Middle", "Double"};
  std::string out;
  for (int n = ssShift; n <= ssDouble; ++n)
    if (s.Contains(TShiftStateFlag(n))) out += std::string(" ") + names[n];
  return out;
}

// Every event as a line: "down A 65 Shift", "press A a", "enter B", "click A"...
struct TEventLog {
  std::vector<std::string> Lines;
  WORD SwallowKey = 0;  // OnKeyDown and OnKeyUp set this key to 0
  char SwallowChar = 0;
  bool HandleWheel = false;

  static std::string NameOf(TObject* Sender) {
    return static_cast<TComponent*>(Sender)->Name().c_str();
  }
  void Add(const std::string& Line) { Lines.push_back(Line); }
  void KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    Add("down " + NameOf(Sender) + " " + std::to_string(Key) + ShiftText(Shift));
    if (Key == SwallowKey) Key = 0;
  }
  void KeyUp(TObject* Sender, WORD& Key, TShiftState Shift) {
    Add("up " + NameOf(Sender) + " " + std::to_string(Key) + ShiftText(Shift));
    if (Key == SwallowKey) Key = 0;
  }
  void KeyPress(TObject* Sender, char& Key) {
    Add("press " + NameOf(Sender) + " " + std::string(1, Key));
    if (Key == SwallowChar) Key = 0;
  }
  void Enter(TObject* Sender) { Add("enter " + NameOf(Sender)); }
  void Exit(TObject* Sender) { Add("exit " + NameOf(Sender)); }
  void Click(TObject* Sender) { Add("click " + NameOf(Sender)); }
  void DblClick(TObject* Sender) { Add("dblclick " + NameOf(Sender)); }
  void MouseDown(TObject* Sender, TMouseButton, TShiftState Shift, int, int) {
    Add("mousedown " + NameOf(Sender) + ShiftText(Shift));
  }
  void MouseUp(TObject* Sender, TMouseButton, TShiftState, int, int) {
    Add("mouseup " + NameOf(Sender));
  }
  void Wheel(TObject* Sender, TShiftState Shift, int Delta, TPoint Pos, bool& Handled) {
    Add("wheel " + NameOf(Sender) + " " + std::to_string(Delta) + " at " + std::to_string(Pos.x) +
        "," + std::to_string(Pos.y) + ShiftText(Shift));
    Handled = HandleWheel;
  }
  void MouseEnter(TObject* Sender) { Add("mouseenter " + NameOf(Sender)); }
  void MouseLeave(TObject* Sender) { Add("mouseleave " + NameOf(Sender)); }

  void Listen(TWinControl* C) {
    C->SetOnKeyDown(Bind<&TEventLog::KeyDown>(this));
    C->SetOnKeyUp(Bind<&TEventLog::KeyUp>(this));
    C->SetOnKeyPress(Bind<&TEventLog::KeyPress>(this));
    C->SetOnEnter(Bind<&TEventLog::Enter>(this));
    C->SetOnExit(Bind<&TEventLog::Exit>(this));
  }
  void ListenToMouse(TControl* C) {
    C->SetOnClick(Bind<&TEventLog::Click>(this));
    C->SetOnDblClick(Bind<&TEventLog::DblClick>(this));
    C->SetOnMouseDown(Bind<&TEventLog::MouseDown>(this));
    C->SetOnMouseUp(Bind<&TEventLog::MouseUp>(this));
  }
};

void SendKey(WORD Vk, bool Up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = Vk;
  in.ki.dwFlags = Up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &in, sizeof in);
}
// Presses Vk with the modifier keys held, and lets everything go again.
void Tap(WORD Vk, std::initializer_list<WORD> Modifiers = {}) {
  for (WORD m : Modifiers) SendKey(m, false);
  SendKey(Vk, false);
  SendKey(Vk, true);
  for (auto it = std::rbegin(Modifiers); it != std::rend(Modifiers); ++it) SendKey(*it, true);
}

void SendMouse(DWORD Flags, DWORD Data = 0) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = Flags;
  in.mi.mouseData = Data;
  SendInput(1, &in, sizeof in);
}
// Puts the cursor at a point of C's client area, an absolute move through the input queue.
void MoveTo(TWinControl* C, int X, int Y) {
  POINT p = {X, Y};
  ClientToScreen(C->Handle(), &p);
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dx = LONG((p.x * 65535LL + GetSystemMetrics(SM_CXSCREEN) / 2) /
                  (GetSystemMetrics(SM_CXSCREEN) - 1));
  in.mi.dy = LONG((p.y * 65535LL + GetSystemMetrics(SM_CYSCREEN) / 2) /
                  (GetSystemMetrics(SM_CYSCREEN) - 1));
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof in);
}

// Dispatches messages until Done holds or Ms milliseconds have passed; Done's last answer.
bool PumpUntil(const std::function<bool()>& Done, int Ms = 1000) {
  DWORD start = GetTickCount();
  for (;;) {
    Application->ProcessMessages();
    if (Done()) return true;
    if (GetTickCount() - start > DWORD(Ms)) return false;
    Sleep(5);
  }
}
void Pump(int Ms = 100) {
  PumpUntil([] { return false; }, Ms);
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetName("F");
    Form->SetBounds(40, 40, 400, 300);
    A = new TInputControl(Form);
    A->SetName("A");
    A->SetParent(Form);
    A->SetBounds(10, 10, 100, 100);
    B = new TInputControl(Form);
    B->SetName("B");
    B->SetParent(Form);
    B->SetBounds(150, 10, 100, 100);
    Form->Show();
    SetForegroundWindow(Form->Handle());
    Pump();
    A->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == A->Handle(); }));
    Pump(50);
  }
  void TearDown() override {
    delete Form;
    Pump(50);
  }
  TForm* Form;
  TInputControl* A;
  TInputControl* B;
  TEventLog Log;
  typedef std::vector<std::string> Lines;
};

}  // namespace
VCL_DEFINE_CLASS(TInputControl)

// SendInput: each key with the shift state the keyboard had; WM_CHAR's character follows.
TEST_F(InputTest, KeysArriveWithTheirShiftStateAndCharacter) {
  Log.Listen(A);
  struct Case {
    WORD Vk;
    std::initializer_list<WORD> Modifiers;
    Lines Expected;
  } cases[] = {
      {'A', {}, {"down A 65", "press A a", "up A 65"}},
      {'A', {VK_SHIFT}, {"down A 16 Shift", "down A 65 Shift", "press A A", "up A 65 Shift",
                         "up A 16"}},
      {'A', {VK_CONTROL}, {"down A 17 Ctrl", "down A 65 Ctrl", "press A \x01", "up A 65 Ctrl",
                           "up A 17"}},
      {VK_F5, {VK_SHIFT, VK_CONTROL}, {"down A 16 Shift", "down A 17 Shift Ctrl",
                                       "down A 116 Shift Ctrl", "up A 116 Shift Ctrl",
                                       "up A 17 Shift", "up A 16"}},
      // Alt makes system keys (WM_SYSKEYDOWN), with Alt taken from the message.
      {'X', {VK_MENU}, {"down A 18 Alt", "down A 88 Alt", "up A 88 Alt", "up A 18"}},
  };
  for (const Case& c : cases) {
    Log.Lines.clear();
    Tap(c.Vk, c.Modifiers);
    PumpUntil([&] { return Log.Lines.size() >= c.Expected.size(); });
    Pump(30);
    EXPECT_EQ(Log.Lines, c.Expected) << "key " << c.Vk;
  }
}

// SendInput to a focused list box: a key or character set to 0 never reaches the list box's own
// procedure, which would move the selection.
TEST_F(InputTest, AKeyOrCharacterSetToZeroIsSwallowed) {
  auto* list = new TListBox(Form);
  list->SetName("L");
  list->SetParent(Form);
  list->SetBounds(10, 150, 120, 100);
  list->Items()->Add("apple");
  list->Items()->Add("banana");
  list->Items()->Add("cherry");
  list->SetItemIndex(0);
  Log.Listen(list);
  list->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == list->Handle(); }));

  Log.SwallowKey = VK_DOWN;
  Tap(VK_DOWN);
  Pump();
  EXPECT_EQ(list->ItemIndex(), 0) << "swallowed down key";
  Log.SwallowKey = 0;
  Tap(VK_DOWN);
  PumpUntil([&] { return list->ItemIndex() == 1; });
  EXPECT_EQ(list->ItemIndex(), 1) << "the same key, not swallowed";

  Log.SwallowChar = 'c';
  Tap('C');
  Pump();
  EXPECT_EQ(list->ItemIndex(), 1) << "swallowed character";
  Log.SwallowChar = 0;
  Tap('C');
  PumpUntil([&] { return list->ItemIndex() == 2; });
  EXPECT_EQ(list->ItemIndex(), 2) << "the same character, not swallowed";
}

// SendInput: with KeyPreview the form's events run first; a key the form swallows reaches the
// control no more. Without it, the form hears nothing of its controls' keys.
TEST_F(InputTest, KeyPreviewRunsTheFormsEventsFirst) {
  Log.Listen(A);
  Log.Listen(Form);
  Tap('K');
  PumpUntil([&] { return Log.Lines.size() >= 3; });
  Pump(30);
  EXPECT_EQ(Log.Lines, (Lines{"down A 75", "press A k", "up A 75"}));

  Form->SetKeyPreview(true);
  Log.Lines.clear();
  Tap('K');
  PumpUntil([&] { return Log.Lines.size() >= 6; });
  EXPECT_EQ(Log.Lines,
            (Lines{"down F 75", "down A 75", "press F k", "press A k", "up F 75", "up A 75"}));

  Log.Lines.clear();
  Log.SwallowKey = 'K';
  Log.SwallowChar = 'k';
  Tap('K');
  PumpUntil([&] { return Log.Lines.size() >= 3; });
  Pump(30);
  EXPECT_EQ(Log.Lines, (Lines{"down F 75", "press F k", "up F 75"}));
}

// SendInput: Tab and the arrows move the focus among the controls with TabStop (OnExit, then
// OnEnter); Enter and Escape go to the form's OnKeyDown. A control that answers WM_GETDLGCODE
// for a key gets that key instead.
TEST_F(InputTest, TheFormsNavigationKeepsTheKeysAControlDoesNotAskFor) {
  Log.Listen(A);
  Log.Listen(B);
  Log.Listen(Form);
  struct Case {
    UINT Wants;
    WORD Vk;
    std::initializer_list<WORD> Modifiers;
    Lines Expected;
    bool FocusMoves;
  } cases[] = {
      {0, VK_TAB, {}, {"exit A", "enter B", "up B 9"}, true},
      {0, VK_TAB, {VK_SHIFT}, {"down A 16 Shift", "exit A", "enter B", "up B 9 Shift", "up B 16"},
       true},
      {0, VK_RIGHT, {}, {"exit A", "enter B", "up B 39"}, true},
      {0, VK_ESCAPE, {}, {"down F 27", "up A 27"}, false},
      {0, VK_RETURN, {}, {"down F 13", "up A 13"}, false},
      {DLGC_WANTARROWS, VK_RIGHT, {}, {"down A 39", "up A 39"}, false},
      {DLGC_WANTARROWS, VK_TAB, {}, {"exit A", "enter B", "up B 9"}, true},
      {DLGC_WANTTAB, VK_TAB, {}, {"down A 9", "press A \t", "up A 9"}, false},
      {DLGC_WANTALLKEYS, VK_TAB, {}, {"down A 9", "press A \t", "up A 9"}, false},
      {DLGC_WANTALLKEYS, VK_ESCAPE, {}, {"down A 27", "press A \x1b", "up A 27"}, false},
      {DLGC_WANTALLKEYS, VK_RETURN, {}, {"down A 13", "press A \r", "up A 13"}, false},
  };
  for (const Case& c : cases) {
    A->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == A->Handle(); }));
    A->Wants = c.Wants;
    Log.Lines.clear();
    Tap(c.Vk, c.Modifiers);
    PumpUntil([&] { return Log.Lines.size() >= c.Expected.size(); });
    Pump(30);
    EXPECT_EQ(Log.Lines, c.Expected) << "key " << c.Vk << " wanted " << c.Wants;
    EXPECT_EQ(GetFocus(), c.FocusMoves ? B->Handle() : A->Handle()) << "key " << c.Vk;
  }
}

// SetFocus gives the focus for real: each change is one OnExit, then one OnEnter.
TEST_F(InputTest, FocusChangesFireExitThenEnter) {
  Log.Listen(A);
  Log.Listen(B);
  B->SetFocus();
  A->SetFocus();
  PumpUntil([&] { return Log.Lines.size() >= 4; });
  EXPECT_EQ(Log.Lines, (Lines{"exit A", "enter B", "exit B", "enter A"}));
}

// SendInput: a press and release make a click; a quick second press makes a double click (before
// its OnMouseDown with ssDouble), whose release makes no second click; a press released outside
// the control (it captures the mouse) makes none.
TEST_F(InputTest, ClicksAndDoubleClicks) {
  Log.ListenToMouse(A);
  MoveTo(A, 50, 50);
  Pump(50);
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  SendMouse(MOUSEEVENTF_LEFTUP);
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  SendMouse(MOUSEEVENTF_LEFTUP);
  PumpUntil([&] { return Log.Lines.size() >= 6; });
  Pump(30);
  EXPECT_EQ(Log.Lines, (Lines{"mousedown A Left", "click A", "mouseup A", "dblclick A",
                              "mousedown A Left Double", "mouseup A"}));

  Sleep(GetDoubleClickTime() + 50);
  Log.Lines.clear();
  A->SetControlStyle(A->ControlStyle() << csCaptureMouse);
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  Pump(50);
  MoveTo(A, 300, 50);  // over B
  Pump(50);
  SendMouse(MOUSEEVENTF_LEFTUP);
  PumpUntil([&] { return Log.Lines.size() >= 2; });
  Pump(30);
  EXPECT_EQ(Log.Lines, (Lines{"mousedown A Left", "mouseup A"}));
}

// SendInput: a control whose WndProc keeps WM_SIZE to itself, in a new window, still clicks.
TEST_F(InputTest, AClickNeedsNoWmSizeInTheControlsWndProc) {
  A->DropSize = true;
  A->RecreateWnd();
  Log.ListenToMouse(A);
  MoveTo(A, 50, 50);
  Pump(50);
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  SendMouse(MOUSEEVENTF_LEFTUP);
  PumpUntil([&] { return Log.Lines.size() >= 3; });
  EXPECT_EQ(Log.Lines, (Lines{"mousedown A Left", "click A", "mouseup A"}));
}

// SendInput: the wheel goes to the focused control with its delta as given (a notch of 120, and
// a high-resolution wheel's 30 unrounded) and the cursor in client coordinates; a turn it does
// not handle goes on to the form.
TEST_F(InputTest, TheWheelGivesItsDeltaAndGoesToTheParentUnhandled) {
  A->SetOnMouseWheel(Bind<&TEventLog::Wheel>(&Log));
  Form->SetOnMouseWheel(Bind<&TEventLog::Wheel>(&Log));
  MoveTo(A, 20, 30);
  Pump(50);
  POINT inForm = {20, 30};
  MapWindowPoints(A->Handle(), Form->Handle(), &inForm, 1);
  const std::string formAt = std::to_string(inForm.x) + "," + std::to_string(inForm.y);
  struct Case {
    int Delta;
    bool Handled;
    Lines Expected;
  } cases[] = {
      {120, true, {"wheel A 120 at 20,30"}},
      {-120, true, {"wheel A -120 at 20,30"}},
      {30, true, {"wheel A 30 at 20,30"}},
      {-30, false, {"wheel A -30 at 20,30", "wheel F -30 at " + formAt}},
  };
  for (const Case& c : cases) {
    Log.Lines.clear();
    Log.HandleWheel = c.Handled;
    SendMouse(MOUSEEVENTF_WHEEL, DWORD(c.Delta));
    PumpUntil([&] { return Log.Lines.size() >= c.Expected.size(); });
    Pump(30);
    EXPECT_EQ(Log.Lines, c.Expected) << "delta " << c.Delta;
  }
}

// SendInput moves; WM_MOUSELEAVE comes late under Wine, so the leaving is waited for (bounded).
TEST_F(InputTest, TheCursorEnteringAndLeavingAControl) {
  MoveTo(Form, 5, 250);
  Pump(50);
  A->SetOnMouseEnter(Bind<&TEventLog::MouseEnter>(&Log));
  A->SetOnMouseLeave(Bind<&TEventLog::MouseLeave>(&Log));
  MoveTo(A, 50, 50);
  PumpUntil([&] { return Log.Lines.size() >= 1; });
  MoveTo(A, 60, 60);  // a second move inside enters no more
  Pump(50);
  MoveTo(Form, 5, 250);
  PumpUntil([&] { return Log.Lines.size() >= 2; }, 3000);
  EXPECT_EQ(Log.Lines, (Lines{"mouseenter A", "mouseleave A"}));

  Log.Lines.clear();
  MoveTo(A, 50, 50);
  PumpUntil([&] { return Log.Lines.size() >= 1; });
  MoveTo(Form, 5, 250);
  PumpUntil([&] { return Log.Lines.size() >= 2; }, 3000);
  EXPECT_EQ(Log.Lines, (Lines{"mouseenter A", "mouseleave A"})) << "the second time";
}

namespace {
// A hook that notes every message and calls the value it replaced.
struct TSpy {
  std::vector<UINT> Seen;
  TWndMethod Old;
  void Message(TMessage& M) {
    Seen.push_back(M.Msg);
    Old(M);
  }
};
// A hook that answers WM_USER + 7 itself with 42 and passes the rest on.
struct TTarget {
  int Handled = 0;
  TWndMethod Old;
  void Message(TMessage& M) {
    if (M.Msg != WM_USER + 7) return Old(M);
    ++Handled;
    M.Result = 42;
  }
};
}  // namespace

// SendInput moves: a control with neither OnMouseEnter nor OnMouseLeave asks for no tracking, so
// no WM_MOUSELEAVE ever reaches it.
TEST_F(InputTest, AControlWithoutEnterOrLeaveHandlersIsNotTracked) {
  TSpy spy;
  spy.Old = A->WindowProc();
  A->SetWindowProc(Bind<&TSpy::Message>(&spy));
  std::vector<UINT>& seen = spy.Seen;
  TWndMethod old = spy.Old;
  MoveTo(A, 50, 50);
  Pump(50);
  MoveTo(Form, 5, 250);
  Pump(1000);
  EXPECT_NE(std::find(seen.begin(), seen.end(), UINT(WM_MOUSEMOVE)), seen.end());
  EXPECT_EQ(std::find(seen.begin(), seen.end(), UINT(WM_MOUSELEAVE)), seen.end());
  A->SetWindowProc(old);
}

namespace {
// A hook that notes its name and each message, then calls the value it replaced.
struct THook {
  std::string Name;
  std::vector<std::string>* Trail;
  TWndMethod Saved;
  void Message(TMessage& M) {
    if (M.Msg == WM_USER + 7 || M.Msg == WM_CREATE) Trail->push_back(Name + " " + std::to_string(M.Msg));
    Saved(M);
  }
};
}  // namespace

// Sent messages and Perform: two hooks chained, the later first, each calling the one it saved,
// down to WndProc; they stay through RecreateWnd, whose new window's WM_CREATE passes through
// them; assigning the value below them takes both out, and null puts WndProc back.
TEST_F(InputTest, WindowProcChainedTwiceSurvivesANewWindow) {
  std::vector<std::string> trail;
  // WndProc passes WM_USER + 7 to the default procedure, which answers 0.
  THook inner{"inner", &trail, A->WindowProc()};
  A->SetWindowProc(Bind<&THook::Message>(&inner));
  THook outer{"outer", &trail, A->WindowProc()};
  A->SetWindowProc(Bind<&THook::Message>(&outer));

  HWND before = A->Handle();
  EXPECT_EQ(SendMessageA(before, WM_USER + 7, 0, 0), 0);
  EXPECT_EQ(trail, (std::vector<std::string>{"outer 1031", "inner 1031"}));

  trail.clear();
  A->RecreateWnd();
  HWND after = A->Handle();
  EXPECT_NE(after, before);
  EXPECT_EQ(trail, (std::vector<std::string>{"outer 1", "inner 1"})) << "the new window's WM_CREATE";

  // Below the two, a third that answers WM_USER + 7: the answer comes back up through both.
  TTarget target;
  target.Old = inner.Saved;
  inner.Saved = Bind<&TTarget::Message>(&target);
  trail.clear();
  EXPECT_EQ(SendMessageA(after, WM_USER + 7, 0, 0), 42);
  EXPECT_EQ(A->Perform(WM_USER + 7, 0, 0), 42);
  EXPECT_EQ(target.Handled, 2);
  EXPECT_EQ(trail, (std::vector<std::string>{"outer 1031", "inner 1031", "outer 1031",
                                             "inner 1031"}));

  A->SetWindowProc(Bind<&TTarget::Message>(&target));
  trail.clear();
  EXPECT_EQ(A->Perform(WM_USER + 7, 0, 0), 42);
  EXPECT_TRUE(trail.empty()) << "the two hooks taken out";
  A->SetWindowProc(nullptr);
  EXPECT_EQ(A->Perform(WM_USER + 7, 0, 0), 0) << "null puts WndProc back";
}
