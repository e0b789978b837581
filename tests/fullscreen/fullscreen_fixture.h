// The fixture of the full-screen tests: a real form at a known place on a 1024 x 768 screen, the
// recording driver under a 3dfx name, another top-level window to deactivate the form with, and
// the desktop's clip rectangle, mouse parameters and cursor saved and given back around each
// test. Everything runs for real under Wine: forms activated by activating another top-level
// window, the real clip rectangle, mouse parameters and cursor. Each test checks that the desktop
// is as it was.
#ifndef DREVIK_TESTS_FULLSCREEN_FULLSCREEN_FIXTURE_H
#define DREVIK_TESTS_FULLSCREEN_FULLSCREEN_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Drevik.h"
#include "control/mousemap.h"
#include "recording.h"

void PrintTo(const TRect& r, std::ostream* os);
void PrintTo(const TPoint& p, std::ostream* os);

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

TRect Clip();
TPoint Cursor();
MouseParams Mouse();
void SetMouse(MouseParams m);
void Pump();
// Lets the activation changes that the X server reports to Wine arrive and be handled.
void Settle();

inline HANDLE Prop(HWND Wnd, const char* Name) { return GetPropA(Wnd, Name); }
inline LONG_PTR WndProcOf(HWND Wnd) { return GetWindowLongPtrA(Wnd, GWLP_WNDPROC); }
inline LONG_PTR AsLong(const void* p) { return reinterpret_cast<LONG_PTR>(p); }
// How often the journal shows the entry.
int CallsOf(const rec::Driver& driver, const std::string& entry);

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
  LONG_PTR formProc = 0;
  MouseParams before = {0, 0, 0};
  std::vector<TDrevik*> controls;

 private:
  TRect savedClip;
  MouseParams savedMouse = {0, 0, 0};
  TPoint savedCursor;
};

#endif  // DREVIK_TESTS_FULLSCREEN_FULLSCREEN_FIXTURE_H
