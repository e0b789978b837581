// TDrevik's window messages: painting with and without clearing, resizing before and while a
// context exists, background erasing, the window's destruction and re-creation, the control's
// destruction, and the designer, where the control intercepts nothing.
#include "control_fixture.h"

namespace {

using Log = std::vector<std::string>;

// Take returns the log and empties it. The first paint also makes the context, so its longer log
// is taken and dropped before the loop. Two rounds show that one ordinary paint leaves nothing
// behind that alters the next.
TEST_F(ControlTest, LaterPaintsClearPaintAndSwapOnly) {
  TProbeDrevik* control = NewControl("dc", rec::kFull, clRed);
  Paint(control);
  Take();
  for (int i = 0; i < 2; i++) {
    Paint(control);
    EXPECT_EQ(Take(),
              (Log{"glClear(16640)", "OnGLPaint", "wglSwapBuffers(dc)", "framework WM_PAINT"}));
  }
}

TEST_F(ControlTest, ColorNoneNeverClears) {
  TProbeDrevik* control = NewControl();
  // The first paint shows the whole order of creation. Windows needs the pixel format set on the
  // device context before wglCreateContext, and GL calls need a current context, so OnGLInit comes
  // after wglMakeCurrent and ahead of the first OnGLPaint. With no colour set, the list holds no
  // glClearColor either.
  Paint(control);
  EXPECT_EQ(Take(), (Log{"wglChoosePixelFormat(dc,pfd)", "wglSetPixelFormat(dc,9999,pfd)",
                         "wglCreateContext(dc)", "wglMakeCurrent(dc,rc)", "OnGLInit", "OnGLPaint",
                         "wglSwapBuffers(dc)", "framework WM_PAINT"}));
  Paint(control);
  EXPECT_EQ(Take(), (Log{"OnGLPaint", "wglSwapBuffers(dc)", "framework WM_PAINT"}));
}

TEST_F(ControlTest, SwapIsRequestedWithoutDoubleBuffering) {
  TProbeDrevik* control = NewControl();
  // The flags leave out f_DOUBLEBUFFER and are set before the first paint, so the context is made
  // with them. The swap is expected all the same: it does not depend on that flag.
  control->SetGLFlags(TGLFlags() << f_DRAW_TO_WINDOW << f_SUPPORT_OPENGL);
  Paint(control);
  Take();
  Paint(control);
  EXPECT_EQ(Take(), (Log{"OnGLPaint", "wglSwapBuffers(dc)", "framework WM_PAINT"}));
}

TEST_F(ControlTest, ResizeBeforeTheFirstPaintIsConsumed) {
  TProbeDrevik* control = NewControl();
  // Without a context there is no viewport to set, so neither glViewport nor OnResize is logged.
  // The framework's WM_SIZE is absent too, because the message stops in the control, yet the width
  // checked below shows that the new bounds are kept.
  control->SetBounds(10, 10, 150, 120);
  EXPECT_EQ(Take(), Log{});
  EXPECT_EQ(control->Width(), 150);
}

TEST_F(ControlTest, ResizeWhileOnSetsTheViewportThenFiresOnResizeThenReachesTheFramework) {
  TProbeDrevik* control = NewControl();
  Paint(control);
  Take();
  // The viewport gets the new width and height but starts at 0,0, not at the control's position of
  // 10,10, since its origin is relative to the window.
  control->SetBounds(10, 10, 150, 120);
  EXPECT_EQ(Take(), (Log{"glViewport(0,0,150,120)", "OnResize", "framework WM_SIZE"}));
  // Resized by the window system: the framework takes the window's size first.
  SetWindowPos(control->Handle(), nullptr, 0, 0, 90, 70,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(Take(), (Log{"glViewport(0,0,90,70)", "OnResize", "framework WM_SIZE"}));
  // A size that does not change sends no message.
  control->SetBounds(0, 0, 90, 70);
  EXPECT_EQ(Take(), Log{});
}

TEST_F(ControlTest, EraseBackgroundNeverReachesTheFramework) {
  TProbeDrevik* control = NewControl();
  HDC dc = control->GetGLCanvasHandle();
  // A result of 0 for WM_ERASEBKGND tells Windows that the background was not erased. The answer
  // has to be the same without a context, as here, and with one, as after the paint below.
  EXPECT_EQ(SendMessageA(control->Handle(), WM_ERASEBKGND, WPARAM(dc), 0), 0);
  Paint(control);
  Take();
  EXPECT_EQ(SendMessageA(control->Handle(), WM_ERASEBKGND, WPARAM(dc), 0), 0);
  EXPECT_EQ(Take(), Log{});
}

TEST_F(ControlTest, MouseMessagesFireTheInheritedEventsAndMakeNoCall) {
  using Self = std::remove_pointer_t<decltype(this)>;
  TProbeDrevik* control = NewControl();
  // Each event pairs an object with a function that gets the object back as self. The lambdas
  // therefore capture nothing and reach the fixture's log through the cast to Self.
  control->SetOnMouseDown(
      TMouseEvent(this, [](void* self, TObject*, TMouseButton b, TShiftState, int x, int y) {
        static_cast<Self*>(self)->log.push_back("OnMouseDown " + std::to_string(int(b)) + " " +
                                                std::to_string(x) + "," + std::to_string(y));
      }));
  control->SetOnMouseMove(
      TMouseMoveEvent(this, [](void* self, TObject*, TShiftState, int x, int y) {
        static_cast<Self*>(self)->log.push_back("OnMouseMove " + std::to_string(x) + "," +
                                                std::to_string(y));
      }));
  control->SetOnMouseUp(
      TMouseEvent(this, [](void* self, TObject*, TMouseButton b, TShiftState, int x, int y) {
        static_cast<Self*>(self)->log.push_back("OnMouseUp " + std::to_string(int(b)) + " " +
                                                std::to_string(x) + "," + std::to_string(y));
      }));
  // Off and on alike.
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "on" : "off");
    if (on) Paint(control);
    // A fatal check, because the log of this round says nothing useful if the context is not in
    // the state the round is meant for.
    ASSERT_EQ(control->IsOn(), on);
    Take();
    HWND wnd = control->Handle();
    // MAKELPARAM puts x in the low word and y in the high word, so 12 and 34 are logged as
    // "12,34". The right button reaches the handlers as number 1.
    SendMessageA(wnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(12, 34));
    SendMessageA(wnd, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(20, 40));
    SendMessageA(wnd, WM_RBUTTONUP, 0, MAKELPARAM(21, 41));
    EXPECT_EQ(Take(), (Log{"OnMouseDown 1 12,34", "OnMouseMove 20,40", "OnMouseUp 1 21,41"}));
  }
}

TEST_F(ControlTest, WindowDestructionDeletesTheContextAndANewWindowMakesItAgain) {
  TProbeDrevik* control = NewControl();
  Paint(control);
  Take();
  control->RecreateWnd();
  // The context goes, with the device context, before the framework handles WM_DESTROY.
  EXPECT_EQ(Take(), (Log{"OnGLDestroy", "wglMakeCurrent(NULL,NULL)", "wglDeleteContext(rc)",
                         "framework WM_DESTROY"}));
  EXPECT_FALSE(control->IsOn());
  // Losing the window costs the context but not the loaded driver, unlike deletion of the control,
  // after which the same lookup gives null.
  EXPECT_EQ(dvkGetProcAddress("glBegin"), rec.Export("glBegin")) << "the driver stays";
  // The new window's own device context is the one obtained now.
  HDC dc = control->GetGLCanvasHandle();
  EXPECT_EQ(dc, GetDC(control->Handle()));
  // The expected lines call the device context "dc", so the new handle must be given that name
  // before the paint is logged.
  NameDc(control, "dc");
  Paint(control);
  // The new window starts without a pixel format, so the full sequence runs again. OnGLInit fires
  // again too, which lets a handler set up its GL state in the new context.
  EXPECT_EQ(Take(), (Log{"wglChoosePixelFormat(dc,pfd)", "wglSetPixelFormat(dc,9999,pfd)",
                         "wglCreateContext(dc)", "wglMakeCurrent(dc,rc)", "OnGLInit", "OnGLPaint",
                         "wglSwapBuffers(dc)", "framework WM_PAINT"}));
}

TEST_F(ControlTest, DestroyingTheControlDeletesTheContextAndGivesTheDriverBack) {
  TProbeDrevik* control = NewControl();
  Paint(control);
  Take();
  delete control;
  EXPECT_EQ(Take(), (Log{"OnGLDestroy", "wglMakeCurrent(NULL,NULL)", "wglDeleteContext(rc)",
                         "framework WM_DESTROY"}));
  EXPECT_EQ(dvkGetProcAddress("glBegin"), nullptr);
}

TEST_F(ControlTest, DestroyingAControlThatNeverPaintedMakesNoCall) {
  TProbeDrevik* control = NewControl();
  // The lone WM_DESTROY shows that a window existed. With no context to delete, OnGLDestroy must
  // not fire and no wgl call may be made.
  delete control;
  EXPECT_EQ(Take(), Log{"framework WM_DESTROY"});
}

TEST_F(ControlTest, InTheDesignerEveryMessageGoesStraightToTheFramework) {
  // Designed through its owner, and designed itself without one.
  TComponent designer(nullptr);
  designer.SetDesigning(true);
  for (bool owned : {true, false}) {
    SCOPED_TRACE(owned ? "owner designing" : "control designing");
    auto* control = new TProbeDrevik(owned ? &designer : nullptr);
    if (!owned) control->SetDesigning(true);
    // Driver, pixel type and events are set up although nothing here should use them: a missing
    // driver or handler then cannot be the reason why the log stays empty of GL lines. The parent
    // is set last, once the designing state is in place.
    control->SetGLICD(rec::kFull);
    control->SetGLPixelType(pt_TYPE_COLORINDEX);
    HookEvents(control);
    control->SetParent(form);
    HWND wnd = control->Handle();
    Take();

    // The framework's own painting and resizing may erase as well.
    auto takeUnerased = [this] {
      // Drops the erase messages, whose number the test does not fix, and keeps the other lines in
      // order, so an unexpected GL call or event would still show.
      Log kept;
      for (const std::string& line : Take())
        if (line != "framework WM_ERASEBKGND") kept.push_back(line);
      return kept;
    };
    Paint(control);
    EXPECT_EQ(takeUnerased(), Log{"framework WM_PAINT"});
    // Sent directly, so the plain Take is used here: the erase message itself is what must arrive.
    SendMessageA(wnd, WM_ERASEBKGND, WPARAM(GetDC(wnd)), 0);
    EXPECT_EQ(Take(), Log{"framework WM_ERASEBKGND"});
    control->SetBounds(5, 5, 120, 80);
    EXPECT_EQ(takeUnerased(), Log{"framework WM_SIZE"});
    EXPECT_FALSE(control->IsOn());
    EXPECT_EQ(dvkGetProcAddress("glBegin"), nullptr) << "no driver in the designer";
    delete control;
    EXPECT_EQ(Take(), Log{"framework WM_DESTROY"});
  }
}

}  // namespace
