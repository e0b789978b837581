// An immediate-mode UI hosted in a TDrevik through WindowProc, as docs/reference.md ("Hosting an
// immediate-mode UI through WindowProc") lays it out, with a very small UI of its own standing in
// for a library: a text field and a button, drawn with dvk calls, fed by the messages its
// handler receives (WM_SIZE, WM_LBUTTONDOWN, WM_CHAR) and set up for one window at a time, like a
// library that keeps the HWND. Real input (SendInput to the focused form, handled by the
// framework's own loop): a click on the field, typed text, a click on the button; then a pixel
// format change re-creates the control's window, and the same again on the new window.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <GL/gl.h>

#include "Drevik.h"
#include "real_input.h"

namespace {

// ---- the UI: one text field and one button, for the window it was set up on.
struct TinyUi {
  HWND Window = nullptr;  // the window Init set it up on; its messages only
  int Width = 0, Height = 0;
  bool FieldActive = false;
  std::string Text, Submitted;
  int Inits = 0, Shutdowns = 0, MessagesSeen = 0;

  static constexpr RECT Field = {20, 20, 220, 50};
  static constexpr RECT Button = {240, 20, 320, 50};
  static constexpr int CharWidth = 10;

  void Init(HWND Wnd) {
    Window = Wnd;
    RECT r;
    GetClientRect(Wnd, &r);
    Width = r.right;
    Height = r.bottom;
    ++Inits;
  }
  void Shutdown() {
    Window = nullptr;
    Width = Height = 0;
    ++Shutdowns;
  }
  static bool Inside(const RECT& R, LPARAM LParam) {
    int x = short(LOWORD(LParam)), y = short(HIWORD(LParam));
    return x >= R.left && x < R.right && y >= R.top && y < R.bottom;
  }
  // True when the UI used the message up. Presses are noted and passed on, as a library's
  // handler does, so that the control still takes the focus on them.
  bool Handle(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Wnd != Window) return false;
    ++MessagesSeen;
    switch (Msg) {
      case WM_SIZE:
        Width = LOWORD(LParam);
        Height = HIWORD(LParam);
        return false;
      case WM_LBUTTONDOWN:
        if (Inside(Button, LParam)) {
          Submitted = Text;
          Text.clear();
        }
        FieldActive = Inside(Field, LParam);
        return false;
      case WM_CHAR:
        if (!FieldActive || WParam < ' ') return false;
        Text += char(WParam);
        return true;
      default:
        return false;
    }
  }
  // The frame: the field (lighter while active), a block for each character, and the button.
  void Draw() {
    dvkMatrixMode(GL_PROJECTION);
    dvkLoadIdentity();
    dvkuOrtho2D(0, Width, Height, 0);
    dvkMatrixMode(GL_MODELVIEW);
    dvkLoadIdentity();
    Rect(Field, FieldActive ? 0.9f : 0.5f, FieldActive ? 0.9f : 0.5f, 0.9f);
    for (size_t i = 0; i < Text.size(); ++i) {
      RECT c = {Field.left + 4 + int(i) * CharWidth, Field.top + 6,
                Field.left + 4 + int(i) * CharWidth + CharWidth - 2, Field.bottom - 6};
      Rect(c, 0, 0, 0);
    }
    Rect(Button, 0.2f, 0.7f, 0.2f);
  }
  static void Rect(const RECT& R, float Red, float Green, float Blue) {
    dvkColor3f(Red, Green, Blue);
    dvkBegin(GL_QUADS);
    dvkVertex2i(R.left, R.top);
    dvkVertex2i(R.right, R.top);
    dvkVertex2i(R.right, R.bottom);
    dvkVertex2i(R.left, R.bottom);
    dvkEnd();
  }
};

// ---- the form, as the docs' example has it.
class TUiForm : public TForm {
  VCL_CLASS(TUiForm, TForm)
  explicit TUiForm(TComponent* AOwner) : TForm(AOwner) {
    SetClientWidth(400);
    SetClientHeight(200);
    GL = new TDrevik(this);
    GL->SetAlign(alClient);
    GL->SetTabStop(true);      // a click gives it the focus, so typed text reaches the UI
    GL->SetWantAllKeys(true);  // Tab, Enter and Escape too
    GL->SetColor(clBlack);
    GL->SetOnGLInit(Bind<&TUiForm::GLInit>(this));
    GL->SetOnGLPaint(Bind<&TUiForm::GLPaint>(this));
    GL->SetOnGLDestroy(Bind<&TUiForm::GLDestroy>(this));
    GL->SetParent(this);
    OldGLProc = GL->WindowProc();
    GL->SetWindowProc(Bind<&TUiForm::GLMessage>(this));
  }
  ~TUiForm() override {
    GL->SetWindowProc(OldGLProc);
    delete GL;  // OnGLDestroy shuts the UI down
  }
  void GLMessage(TMessage& Message) {
    if (Message.Msg == WM_NCCREATE) CreatedWindows++;
    if (Ui.Handle(GL->Handle(), Message.Msg, Message.WParam, Message.LParam)) {
      Message.Result = 1;
      return;
    }
    OldGLProc(Message);  // painting, sizing, the control's input
  }
  // A new context on a window that may be new: the UI starts on it.
  void GLInit(TObject*) { Ui.Init(GL->Handle()); }
  // The context and perhaps the window are going: the UI lets go of both.
  void GLDestroy(TObject*) { Ui.Shutdown(); }
  void GLPaint(TObject*) { Ui.Draw(); }

  TDrevik* GL;
  TWndMethod OldGLProc;
  TinyUi Ui;
  int CreatedWindows = 0;
};

}  // namespace
VCL_DEFINE_CLASS(TUiForm)

namespace {

void Click() {
  Mouse(MOUSEEVENTF_LEFTDOWN);
  Mouse(MOUSEEVENTF_LEFTUP);
}
// Letters as typed: each key's WM_CHAR is its lower-case letter.
void Type(const char* Letters) {
  for (const char* c = Letters; *c; ++c) KeyStroke(WORD(toupper(*c)));
}

class HostedUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TUiForm(nullptr);
    form->SetLeft(40);
    form->SetTop(40);
    form->Show();
    SetForegroundWindow(form->Handle());
    Settle();
    ASSERT_EQ(GetForegroundWindow(), form->Handle());
  }
  void TearDown() override {
    delete form;
    Settle();
  }
  // Clicks the middle of a rectangle of the control's client area, for real.
  void ClickAt(const RECT& R) {
    TPoint p = form->GL->ClientToScreen(TPoint((R.left + R.right) / 2, (R.top + R.bottom) / 2));
    SetCursorPos(p.x, p.y);
    Click();
    Settle();
  }
  // A click on the field, typed text and a click on the button: the text reached the UI.
  void TypeAndSubmit(const char* Letters) {
    ClickAt(TinyUi::Field);
    ASSERT_TRUE(form->Ui.FieldActive) << "the click did not reach the UI";
    ASSERT_EQ(GetFocus(), form->GL->Handle()) << "the click gave the control no focus";
    Type(Letters);
    ASSERT_TRUE(PumpUntil([&] { return form->Ui.Text == Letters; }))
        << "the UI has '" << form->Ui.Text << "'";
    // The UI's frame shows the text: the first character's block is drawn black on the field.
    std::vector<unsigned char> frame(size_t(form->GL->ClientWidth()) * form->GL->ClientHeight() * 4);
    ASSERT_GT(form->GL->ReadFrame(frame.data(), int(frame.size())), 0);
    const unsigned char* p =
        &frame[(size_t(TinyUi::Field.top + 15) * form->GL->ClientWidth() + TinyUi::Field.left + 8) * 4];
    EXPECT_EQ(p[0] + p[1] + p[2], 0) << "no character drawn";
    ClickAt(TinyUi::Button);
    EXPECT_EQ(form->Ui.Submitted, Letters);
    EXPECT_EQ(form->Ui.Text, "");
  }
  TUiForm* form = nullptr;
};

TEST_F(HostedUiTest, TypedTextReachesTheUiBeforeAndAfterThePixelFormatChange) {
  ASSERT_TRUE(PumpUntil([&] { return form->Ui.Inits == 1; })) << "no OnGLInit";
  const HWND first = form->GL->Handle();
  EXPECT_EQ(form->Ui.Window, first);
  EXPECT_EQ(form->Ui.Width, form->GL->ClientWidth());
  TypeAndSubmit("abc");

  // A pixel-format property: the next paint makes a new window; the UI goes with the old one
  // and starts again on the new one in OnGLInit.
  const int created = form->CreatedWindows;
  form->GL->SetGLStencilBits(8);
  EXPECT_EQ(form->Ui.Shutdowns, 1) << "OnGLDestroy did not shut the UI down";
  form->GL->Invalidate();
  ASSERT_TRUE(PumpUntil([&] { return form->Ui.Inits == 2; })) << "no OnGLInit after the change";
  const HWND second = form->GL->Handle();
  EXPECT_NE(second, first) << "the window was not made again";
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(form->CreatedWindows, created + 1) << "the new window's creation passed the hook by";
  EXPECT_EQ(form->Ui.Window, second);
  EXPECT_EQ(form->Ui.Width, form->GL->ClientWidth());
  EXPECT_EQ(form->Ui.Height, form->GL->ClientHeight());
  const int seen = form->Ui.MessagesSeen;
  TypeAndSubmit("xyz");
  EXPECT_GT(form->Ui.MessagesSeen, seen + 4) << "the hook receives no messages of the new window";
}

}  // namespace
