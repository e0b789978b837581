// Controls on real Win32 windows: window creation through CreateParams, message dispatch
// to WndProc, alignment, bounds, mouse events, forms and the application object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "vcl.h"

namespace {

// A control with a window class of its own, as TDrevik makes it, that records every
// message its WndProc receives.
class TRecorder : public TWinControl {
  VCL_CLASS(TRecorder, TWinControl)
  explicit TRecorder(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 100, 100); }
  // In order of arrival, so tests can compare positions as well as counts. It grows from window
  // creation on; a test that wants only later messages clears it first.
  std::vector<UINT> Messages;
  // Off by default; WM_USER + 2 is then handled like any other message.
  bool Throw = false;
  void WndProc(TMessage& Message) override {
    // Recorded before anything else, so a message counts even when its handling returns early or
    // throws.
    Messages.push_back(Message.Msg);
    // Answers with the sum of both parameters, 40 and 2 give 42, so a test can tell that the
    // parameters came in and the result went back out unchanged. The inherited handler is not
    // asked.
    if (Message.Msg == WM_USER + 1) {
      Message.Result = Message.WParam + Message.LParam;
      return;
    }
    if (Message.Msg == WM_USER + 2 && Throw) throw EInvalidOperation("thrown inside WndProc");
    inherited::WndProc(Message);
  }
  int Count(UINT msg) const { return int(std::count(Messages.begin(), Messages.end(), msg)); }

 protected:
  // The inherited call goes first because it fills Params; the style bit and the suffix are added
  // to what it wrote. The class name becomes "TRecorderOwndc", separate from classes without
  // CS_OWNDC, since the style belongs to the window class and not to the single window.
  void CreateParams(TCreateParams& Params) override {
    inherited::CreateParams(Params);
    Params.WindowClass.style |= CS_OWNDC;
    std::strcat(Params.WinClassName, "Owndc");
  }
};

// Gives each test a fresh form with a 400 x 300 client area. The form has no owner, so TearDown
// deletes it, and that frees the controls the tests create with Form as owner. SetUp creates no
// window; that waits until a test asks for a handle or shows the form.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetCaption("VCL35 test");
    Form->SetClientWidth(400);
    Form->SetClientHeight(300);
  }
  void TearDown() override { delete Form; }
  TForm* Form;
};

}  // namespace
VCL_DEFINE_CLASS(TRecorder)

TEST_F(ControlsTest, HandleIsCreatedOnFirstReadWithTheClassStyleAndNameOfCreateParams) {
  auto* c = new TRecorder(Form);
  c->SetParent(Form);
  // Setting the parent creates no window on either side.
  EXPECT_FALSE(c->HandleAllocated());
  EXPECT_FALSE(Form->HandleAllocated());
  // A child window needs an existing parent window, so reading this one handle creates the form's
  // window first.
  HWND wnd = c->Handle();
  ASSERT_TRUE(IsWindow(wnd));
  EXPECT_TRUE(c->HandleAllocated());
  EXPECT_TRUE(Form->HandleAllocated());  // the parent's window came first
  EXPECT_EQ(GetParent(wnd), Form->Handle());
  char name[64];
  GetClassNameA(wnd, name, sizeof name);
  EXPECT_STREQ(name, "TRecorderOwndc");
  EXPECT_TRUE(GetClassLongA(wnd, GCL_STYLE) & CS_OWNDC);
  EXPECT_TRUE(GetWindowLongA(wnd, GWL_STYLE) & WS_CHILD);
  EXPECT_EQ(FindControl(wnd), c);
  // The class is registered once: a second control shares it.
  auto* d = new TRecorder(Form);
  d->SetParent(Form);
  // The atom identifies the registered window class, so equal atoms mean both windows use the same
  // registration.
  EXPECT_EQ(GetClassLongA(d->Handle(), GCW_ATOM), GetClassLongA(wnd, GCW_ATOM));
  EXPECT_EQ(c->Handle(), wnd);  // reading again creates nothing
}

TEST_F(ControlsTest, EveryMessageReachesWndProcAndItsResultIsReturned) {
  auto* c = new TRecorder(Form);
  c->SetParent(Form);
  HWND wnd = c->Handle();
  // Windows sends WM_NCCREATE and WM_CREATE before CreateWindowExA returns the handle, so the
  // window has to be tied to its control earlier than that.
  EXPECT_GT(c->Count(WM_CREATE), 0);  // even the messages sent during CreateWindowExA
  EXPECT_GT(c->Count(WM_NCCREATE), 0);
  EXPECT_EQ(SendMessageA(wnd, WM_USER + 1, 40, 2), 42);
  // Default handling goes to the default window procedure.
  SendMessageA(wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("caption text"));
  char text[32] = "";
  GetWindowTextA(wnd, text, sizeof text);
  EXPECT_STREQ(text, "caption text");
  EXPECT_EQ(c->Perform(WM_USER + 1, 1, 2), 3);  // straight to WndProc
}

TEST_F(ControlsTest, RecreateWndDeliversWmDestroyAndMakesANewWindow) {
  auto* c = new TRecorder(Form);
  c->SetParent(Form);
  HWND old = c->Handle();
  // Drops the messages of the first creation, so the counts below belong to the recreation alone.
  c->Messages.clear();
  c->RecreateWnd();
  EXPECT_EQ(c->Count(WM_DESTROY), 1);
  EXPECT_EQ(c->Count(WM_NCDESTROY), 1);
  ASSERT_TRUE(c->HandleAllocated());
  EXPECT_FALSE(IsWindow(old));
  auto destroyed = std::find(c->Messages.begin(), c->Messages.end(), UINT(WM_DESTROY));
  auto created = std::find(c->Messages.begin(), c->Messages.end(), UINT(WM_CREATE));
  // The old window has to be gone before the new one is made, so a control that frees resources in
  // WM_DESTROY and makes them in WM_CREATE sees them in that order.
  EXPECT_LT(destroyed, created);
  EXPECT_EQ(FindControl(c->Handle()), c);
  c->DestroyHandle();
  EXPECT_FALSE(c->HandleAllocated());
  // One WM_DESTROY from RecreateWnd and one from DestroyHandle since the log was cleared.
  EXPECT_EQ(c->Count(WM_DESTROY), 2);
}

// Three overlapping siblings; each one in turn gets a new window, with the focus on it or
// elsewhere. The z-order and the focus are as before.
TEST_F(ControlsTest, RecreateWndKeepsThePlaceInTheZOrderAndTheFocus) {
  TRecorder* c[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = new TRecorder(Form);
    c[i]->SetParent(Form);
    c[i]->SetBounds(10 * i, 10 * i, 100, 100);
  }
  Form->Show();
  // Walks from the topmost child window down. It lists controls and not handles, because a
  // recreated window has a new handle and the lists could never match otherwise.
  auto zOrder = [&] {
    std::vector<TWinControl*> order;
    for (HWND w = GetWindow(Form->Handle(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
      order.push_back(FindControl(w));
    return order;
  };
  const std::vector<TWinControl*> before = zOrder();
  ASSERT_EQ(before.size(), 3u);
  for (int target = 0; target < 3; ++target) {
    // Focus on the recreated control itself, then on its neighbour; for control 2 the neighbour is
    // (2 + 1) % 3 = 0.
    for (int focus : {target, (target + 1) % 3}) {
      SCOPED_TRACE(testing::Message() << "control " << target << ", focus on " << focus);
      c[focus]->SetFocus();
      ASSERT_EQ(GetFocus(), c[focus]->Handle());
      HWND old = c[target]->Handle();
      c[target]->RecreateWnd();
      // Without a new handle the two checks after this would pass with nothing recreated.
      ASSERT_NE(c[target]->Handle(), old);
      EXPECT_EQ(zOrder(), before);
      EXPECT_EQ(GetFocus(), c[focus]->Handle());
    }
  }
}

TEST_F(ControlsTest, RecreateWndGivesTheFocusBackToTheChildThatHadIt) {
  auto* outer = new TRecorder(Form);
  outer->SetParent(Form);
  auto* inner = new TRecorder(Form);
  // The form owns inner, but its window lies inside outer's. Recreating outer therefore destroys
  // inner's window too, and the focus has to return to inner, not to outer.
  inner->SetParent(outer);
  Form->Show();
  inner->SetFocus();
  outer->RecreateWnd();
  ASSERT_TRUE(inner->HandleAllocated());
  EXPECT_EQ(GetFocus(), inner->Handle());
}

TEST_F(ControlsTest, DestroyingTheParentWindowDetachesTheChildren) {
  auto* c = new TRecorder(Form);
  c->SetParent(Form);
  // Creates the windows up front; without them there would be no WM_DESTROY to count.
  c->HandleNeeded();
  Form->RecreateWnd();
  // Windows destroys child windows together with their parent, so the child hears of it exactly
  // once.
  EXPECT_EQ(c->Count(WM_DESTROY), 1);
  // The visible child came back with its parent's new window.
  ASSERT_TRUE(c->HandleAllocated());
  EXPECT_EQ(GetParent(c->Handle()), Form->Handle());
}

namespace {
// The procedure that CountingProc replaced. It is a global because a window procedure gets no
// argument that could carry it.
WNDPROC SavedProc = nullptr;
int SubclassCalls = 0;
LRESULT CALLBACK CountingProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER + 1) ++SubclassCalls;
  // Passes on every message, the counted one included. Anything held back here would never reach
  // the control's WndProc.
  return CallWindowProcA(SavedProc, wnd, msg, wp, lp);
}
}  // namespace

TEST_F(ControlsTest, ASubclassedWindowForwardsThroughCallWindowProcToWndProc) {
  auto* c = new TRecorder(Form);
  c->SetParent(Form);
  HWND wnd = c->Handle();
  SubclassCalls = 0;
  // SetWindowLongPtrA returns the procedure it replaces, which has to be kept for forwarding.
  SavedProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingProc)));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(SavedProc), VclWindowProc);
  // 5 + 6 = 11 comes back through both procedures. One call counted in each shows the message was
  // neither lost nor delivered twice.
  EXPECT_EQ(SendMessageA(wnd, WM_USER + 1, 5, 6), 11);
  EXPECT_EQ(SubclassCalls, 1);
  EXPECT_EQ(c->Count(WM_USER + 1), 1);
  // The lookup must not depend on the window's current procedure, which is no longer
  // VclWindowProc.
  EXPECT_EQ(FindControl(wnd), c);
  // Destroyed while subclassed: WM_DESTROY still arrives through the forwarding procedure.
  c->DestroyHandle();
  EXPECT_EQ(c->Count(WM_DESTROY), 1);
  EXPECT_FALSE(c->HandleAllocated());
  // A destroyed window's handle finds nothing, and so does a null handle.
  EXPECT_EQ(FindControl(wnd), nullptr);
  EXPECT_EQ(FindControl(nullptr), nullptr);
  EXPECT_EQ(FindControl(Form->Handle()), Form);
}

namespace {
// Paints WM_PAINT itself, with or without ValidatePaint, and invalidates its window again during
// the first paint, as an animating handler does.
class TPainter : public TWinControl {
  VCL_CLASS(TPainter, TWinControl)
  explicit TPainter(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 50, 50); }
  bool Validates = true;
  int Paints = 0;
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_PAINT) {
      // Has to come before the InvalidateRect below; the other way round it would validate the new
      // invalidation away.
      if (Validates) ValidatePaint();
      // Only the first paint invalidates again, so the second one leaves the window valid and the
      // test comes to an end.
      if (++Paints == 1) InvalidateRect(Handle(), nullptr, FALSE);
    }
    inherited::WndProc(Message);
  }
};
}  // namespace
VCL_DEFINE_CLASS(TPainter)

// DefWindowProcA validates whatever is invalid when WM_PAINT reaches it; after ValidatePaint it is
// left out, so an invalidation made during the paint survives and brings the next paint.
TEST_F(ControlsTest, APaintValidatedByValidatePaintSkipsTheDefaultPaintHandling) {
  Form->Show();
  for (bool validates : {true, false}) {
    SCOPED_TRACE(validates ? "ValidatePaint" : "no ValidatePaint");
    auto* c = new TPainter(Form);
    c->Validates = validates;
    c->SetParent(Form);
    HWND wnd = c->Handle();
    // Lets any paint still due from creation happen now. ValidateRect then clears what that paint
    // may have invalidated, and Paints goes back to 0 so that the next paint counts as the first.
    Application->ProcessMessages();
    ValidateRect(wnd, nullptr);
    c->Paints = 0;
    InvalidateRect(wnd, nullptr, FALSE);
    // UpdateWindow sends WM_PAINT at once, but only if part of the window is invalid. That makes
    // it both the trigger here and the probe further down.
    UpdateWindow(wnd);
    EXPECT_EQ(c->Paints, 1);
    // With ValidatePaint the invalidation made during the paint is still there; without it the
    // default handling has cleared it.
    EXPECT_EQ(GetUpdateRect(wnd, nullptr, FALSE) != FALSE, validates);
    UpdateWindow(wnd);
    // The surviving invalidation brings paint 2; otherwise nothing is invalid and the count stays
    // at 1.
    EXPECT_EQ(c->Paints, validates ? 2 : 1);
    EXPECT_FALSE(GetUpdateRect(wnd, nullptr, FALSE));
    delete c;
  }
}

TEST_F(ControlsTest, ExceptionsInWndProcGoToTheApplicationNotThroughWin32) {
  auto* c = new TRecorder(Form);
  c->SetParent(Form);
  c->Throw = true;
  struct Catcher {
    AnsiString Text;
    void Caught(TObject*, const std::exception& e) { Text = e.what(); }
  } catcher;
  Application->SetOnException(Bind<&Catcher::Caught>(&catcher));
  // This goes through the window procedure, which has to catch the exception and hand it to the
  // application, because a C++ exception must not unwind through the system's own frames. Perform
  // has no such frames in between and lets it out.
  SendMessageA(c->Handle(), WM_USER + 2, 0, 0);
  // The handler points at a local of this test, so it is removed before that local goes away.
  Application->SetOnException(nullptr);
  EXPECT_EQ(catcher.Text, "thrown inside WndProc");
  // Straight calls let it through.
  EXPECT_THROW(c->Perform(WM_USER + 2, 0, 0), EInvalidOperation);
}

// An aligned control keeps only the size across its edge: the top one asks for 10 x 20, keeps the
// height of 20 and is stretched to the width of 400. Top and bottom are placed first, so left and
// right run from 20 to 270, and the client control gets what remains. The unaligned one keeps its
// bounds, 5 + 33 = 38 by 6 + 44 = 50.
TEST_F(ControlsTest, AlignLaysOutChildrenInTheClientArea) {
  struct Case {
    TAlign Align;
    int W, H;
    TRect Expected;
  };
  // Client 400 x 300: top 20 high, bottom 30 high, left 50 wide, right 60 wide, client rest.
  const Case cases[] = {
      {alTop, 10, 20, TRect(0, 0, 400, 20)},       {alBottom, 10, 30, TRect(0, 270, 400, 300)},
      {alLeft, 50, 10, TRect(0, 20, 50, 270)},     {alRight, 60, 10, TRect(340, 20, 400, 270)},
      {alClient, 10, 10, TRect(50, 20, 340, 270)}, {alNone, 33, 44, TRect(5, 6, 38, 50)},
  };
  // Declared in reverse so the layout order, not the child order, decides.
  std::vector<TWinControl*> children;
  // Created from last to first, yet inserted at the front, so children[i] still belongs to
  // cases[i].
  for (int i = 5; i >= 0; --i) {
    auto* c = new TWinControl(Form);
    c->SetBounds(5, 6, cases[i].W, cases[i].H);
    c->SetAlign(cases[i].Align);
    c->SetParent(Form);
    children.insert(children.begin(), c);
  }
  for (int pass = 0; pass < 2; ++pass) {  // before and after the windows exist
    SCOPED_TRACE(pass ? "with windows" : "without windows");
    // The first pass checks the layout on the controls' bounds alone; showing the form creates the
    // windows, which then have to agree with those bounds.
    if (pass) Form->Show();
    EXPECT_EQ(Form->ClientWidth(), 400);
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(children[i]->BoundsRect(), cases[i].Expected);
      if (pass) {
        RECT r;
        GetWindowRect(children[i]->Handle(), &r);
        // GetWindowRect gives screen coordinates. The count of 2 converts the rectangle's two
        // corners to the form's client area.
        MapWindowPoints(HWND_DESKTOP, Form->Handle(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(TRect(r), cases[i].Expected);
      }
    }
  }
  // A new client size lays out again; a hidden child gives its room away.
  Form->SetClientWidth(500);
  // The right control keeps its 60, so the client control now ends at 500 - 60 = 440.
  EXPECT_EQ(children[4]->BoundsRect(), TRect(50, 20, 440, 270));
  children[0]->Hide();
  // The hidden top control gives up its 20 rows, and the client control starts at 0.
  EXPECT_EQ(children[4]->BoundsRect(), TRect(50, 0, 440, 270));
  children[0]->Show();
  children[0]->SetAlign(alNone);  // keeps where it is; the others move up
  EXPECT_EQ(children[2]->BoundsRect(), TRect(0, 0, 50, 270));
}

TEST_F(ControlsTest, BoundsSettersMoveTheWindow) {
  auto* c = new TWinControl(Form);
  c->SetParent(Form);
  HWND wnd = c->Handle();
  // The window exists already, so each setter has to move it at once. Left 7 plus width 123 is
  // 130, and top 9 plus height 45 is 54.
  c->SetLeft(7);
  c->SetTop(9);
  c->SetWidth(123);
  c->SetHeight(45);
  RECT r;
  GetWindowRect(wnd, &r);
  MapWindowPoints(HWND_DESKTOP, Form->Handle(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(TRect(r), TRect(7, 9, 130, 54));
  // Moved by someone else: the control takes the window's bounds.
  SetWindowPos(wnd, nullptr, 1, 2, 30, 40, SWP_NOZORDER | SWP_NOACTIVATE);
  // The call gave position and size, the rectangle holds corners: 1 + 30 = 31 and 2 + 40 = 42.
  EXPECT_EQ(c->BoundsRect(), TRect(1, 2, 31, 42));
  TPoint p = c->ClientToScreen(TPoint(3, 4));
  POINT q = {3, 4};
  ClientToScreen(wnd, &q);
  EXPECT_EQ(p, TPoint(q));
  EXPECT_EQ(c->ScreenToClient(p), TPoint(3, 4));
}

TEST_F(ControlsTest, VisibleShowsAndHidesTheWindow) {
  auto* c = new TWinControl(Form);
  c->SetParent(Form);
  // IsWindowVisible is false for a child of a hidden parent, so the form has to be shown before
  // the child's own state can be seen.
  Form->Show();
  EXPECT_TRUE(IsWindowVisible(c->Handle()));
  c->SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(c->Handle()));
  c->SetVisible(true);
  EXPECT_TRUE(IsWindowVisible(c->Handle()));
  Form->Hide();
  EXPECT_FALSE(IsWindowVisible(Form->Handle()));
}

TEST_F(ControlsTest, MouseMessagesFireTheMouseEvents) {
  struct Log {
    std::vector<AnsiString> Lines;
    void Down(TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
      Add("down", s, b, sh, x, y);
    }
    void Up(TObject* s, TMouseButton b, TShiftState sh, int x, int y) { Add("up", s, b, sh, x, y); }
    // A move has no button; mbLeft only fills the column, which prints as 0.
    void Move(TObject* s, TShiftState sh, int x, int y) { Add("move", s, mbLeft, sh, x, y); }
    void Add(const char* what, TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
      Lines.push_back(FormatStr("%s %s %d %llx %d,%d", what, s->ClassName().c_str(), int(b),
                                (unsigned long long)sh.ToMask(), x, y));
    }
  } log;
  auto* c = new TRecorder(Form);
  c->SetParent(Form);
  c->SetOnMouseDown(Bind<&Log::Down>(&log));
  c->SetOnMouseUp(Bind<&Log::Up>(&log));
  c->SetOnMouseMove(Bind<&Log::Move>(&log));
  HWND wnd = c->Handle();
  // A member's bit in the mask is its ordinal, so the expected texts are built from the
  // enumeration and not from fixed numbers.
  const unsigned left = 1u << ssLeft, shift = 1u << ssShift, right = 1u << ssRight,
                 ctrl = 1u << ssCtrl;
  SendMessageA(wnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(10, 20));
  SendMessageA(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(11, 21));
  // The released button is no longer among the key flags, so the shift state printed for this one
  // is 0.
  SendMessageA(wnd, WM_LBUTTONUP, 0, MAKELPARAM(12, 22));
  // The coordinates are packed in 16 bits each and have to be read back as signed, or -3 would
  // arrive as 65533.
  SendMessageA(wnd, WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MAKELPARAM(-3, 5));
  SendMessageA(wnd, WM_MBUTTONUP, 0, MAKELPARAM(1, 2));
  // A double click arrives as another mouse down, with ssDouble added to the shift state.
  SendMessageA(wnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(0, 0));
  const AnsiString expected[] = {
      FormatStr("down TRecorder 0 %x 10,20", left | shift),
      FormatStr("move TRecorder 0 %x 11,21", left),
      "up TRecorder 0 0 12,22",
      FormatStr("down TRecorder 1 %x -3,5", right | ctrl),
      "up TRecorder 2 0 1,2",
      FormatStr("down TRecorder 0 %x 0,0", left | (1u << ssDouble)),
  };
  // Stops the test if an event is missing, since the loop below reads six lines.
  ASSERT_EQ(log.Lines.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(log.Lines[i], expected[i]);
}

TEST_F(ControlsTest, ColorAndTabStop) {
  auto* c = new TWinControl(Form);
  c->SetParent(Form);
  EXPECT_EQ(c->Color(), clWindow);
  EXPECT_EQ(Form->Color(), clBtnFace);
  c->SetColor(clRed);
  EXPECT_EQ(c->Color(), clRed);
  EXPECT_FALSE(c->TabStop());
  // The window does not exist yet, so the style checked next has to be set from the property when
  // Handle creates it.
  c->SetTabStop(true);
  EXPECT_TRUE(GetWindowLongA(c->Handle(), GWL_STYLE) & WS_TABSTOP);
  c->SetControlStyle(c->ControlStyle() << csOpaque);
  EXPECT_TRUE(c->ControlStyle().Contains(csOpaque));
}

TEST_F(ControlsTest, ColorFillsTheBackgroundAndANewColorRepaints) {
  auto* c = new TWinControl(Form);
  c->SetBounds(10, 10, 50, 40);
  c->SetColor(clRed);
  c->SetParent(Form);
  Form->Show();
  Application->ProcessMessages();
  // Reads the pixel from the window itself, so the paint must have been processed before the call.
  auto pixel = [&](int x, int y) {
    HDC dc = GetDC(c->Handle());
    COLORREF p = GetPixel(dc, x, y);
    ReleaseDC(c->Handle(), dc);
    return int(p);
  };
  EXPECT_EQ(pixel(0, 0), ColorToRGB(clRed));
  // The last pixel of a 50 x 40 control; with (0, 0) it shows that the fill reaches both corners.
  EXPECT_EQ(pixel(49, 39), ColorToRGB(clRed));
  // A colour set while the window exists shows with the next paint; system colours too.
  for (TColor color : {clLime, static_cast<TColor>(0x00336699), clBtnShadow}) {
    SCOPED_TRACE(ColorToString(color).c_str());
    // Nothing here invalidates the window, so SetColor itself has to ask for the repaint.
    // ColorToRGB turns a system colour such as clBtnShadow into the value GetPixel returns.
    c->SetColor(color);
    Application->ProcessMessages();
    EXPECT_EQ(pixel(25, 20), ColorToRGB(color));
  }
}

TEST_F(ControlsTest, ChildControlsAreFreedWithTheirParent) {
  struct Counter : TWinControl {
    // A local class can have no static data member, so each instance points at the test's own
    // counter.
    int* Live;
    Counter(TComponent* o, int* live) : TWinControl(o), Live(live) { ++*Live; }
    ~Counter() override { --*Live; }
  };
  int live = 0;
  auto* panel = new Counter(nullptr, &live);  // owned by nobody, parented to the form
  panel->SetParent(Form);
  // Owned by the form but parented to the panel, so freeing through the parent can be told apart
  // from freeing through the owner.
  auto* inner = new Counter(Form, &live);
  inner->SetParent(panel);
  Form->Show();
  EXPECT_EQ(GetParent(inner->Handle()), panel->Handle());
  EXPECT_EQ(GetParentForm(inner), Form);
  EXPECT_EQ(GetParentForm(Form), Form);
  delete panel;  // takes its child along, which leaves the form's component list
  EXPECT_EQ(live, 0);
  // Had inner stayed in this list, deleting the form in TearDown would free it again.
  EXPECT_EQ(Form->ComponentCount(), 0);
  EXPECT_EQ(Form->ControlCount(), 0);
  TWinControl lonely(nullptr);
  EXPECT_EQ(GetParentForm(&lonely), nullptr);
}

TEST_F(ControlsTest, FormActivationAndCaption) {
  struct Flags {
    int Activated = 0, Deactivated = 0;
    void Act(TObject*) { ++Activated; }
    void Deact(TObject*) { ++Deactivated; }
  } flags;
  Form->SetOnActivate(Bind<&Flags::Act>(&flags));
  Form->SetOnDeactivate(Bind<&Flags::Deact>(&flags));
  Form->Show();
  Application->ProcessMessages();
  EXPECT_TRUE(Form->Active());
  EXPECT_EQ(flags.Activated, 1);
  // A top-level window with a caption bar.
  EXPECT_EQ(GetParent(Form->Handle()), nullptr);
  // WS_CAPTION is made of two style bits, so the whole mask is compared; a test for non-zero would
  // accept either bit alone.
  EXPECT_EQ(GetWindowLongA(Form->Handle(), GWL_STYLE) & WS_CAPTION, LONG(WS_CAPTION));
  char text[64];
  GetWindowTextA(Form->Handle(), text, sizeof text);
  EXPECT_STREQ(text, "VCL35 test");
  Form->SetCaption("renamed");
  GetWindowTextA(Form->Handle(), text, sizeof text);
  EXPECT_STREQ(text, "renamed");
  // Showing a second form takes the activation away, which has to reach the first one as a single
  // deactivation.
  TForm other(nullptr);
  other.Show();
  Application->ProcessMessages();
  EXPECT_FALSE(Form->Active());
  EXPECT_EQ(flags.Deactivated, 1);
  EXPECT_TRUE(other.Active());
}

TEST(ApplicationTest, ExeNameIsTheRunningProgram) {
  ASSERT_NE(Application, nullptr);
  // Ties the test to the program's file name; a renamed executable fails here, a different case
  // does not.
  EXPECT_TRUE(SameText(ExtractFileName(Application->ExeName), "vcl_tests.exe"))
      << Application->ExeName;
  EXPECT_NE(ExtractFilePath(Application->ExeName), "");
}

TEST(ApplicationTest, RunEndsWhenTheMainFormCloses) {
  TForm* form = nullptr;
  // Creates the form and stores it in the variable passed in. It also becomes the main form, whose
  // closing ends Run.
  Application->CreateForm(form);
  EXPECT_EQ(Application->MainForm(), form);
  // Posted and not sent, so it waits in the queue until Run fetches it. Without it Run would have
  // no reason to return.
  PostMessageA(form->Handle(), WM_CLOSE, 0, 0);
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  // Closing only hides the main form; the object is still alive and the test has to delete it.
  EXPECT_FALSE(form->Visible());
  delete form;
  // The application forgets a deleted main form and keeps no pointer to freed memory.
  EXPECT_EQ(Application->MainForm(), nullptr);
}
