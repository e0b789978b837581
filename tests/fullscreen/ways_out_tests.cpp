// Every way out of the full-screen mode gives the desktop, the form's window procedure and the
// control's size back: deleting the context, the control or the window, unloading the package,
// a new pixel format that moves the control to a new window, and an OnGLDestroy that throws.
#include "application_catcher.h"
#include "fullscreen_fixture.h"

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
      {"the package is unloaded", [](TDrevik*&) { UnloadPackage(LoadPackage("Drevik.dll")); }},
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
  LONG_PTR secondProc = WndProcOf(second->Handle());
  TDrevik* onForm = NewControl();
  TDrevik* onSecond = NewControl(rec::k3dfxFile, ss512x384, second);
  TDrevik* alone = NewControl(rec::k3dfxFile, ss512x384, nullptr, true);
  alone->SetBounds(200, 200, 100, 100);
  LONG_PTR aloneProc = WndProcOf(alone->Handle());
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
    SCOPED_TRACE(destroyWindowOnly ? "the control's window is destroyed"
                                   : "the control is destroyed");
    TDrevik* c = NewControl();
    Paint(c);
    c->InvalidateGLHandle();  // the driver stays loaded, so the mode can be entered again
    ASSERT_FALSE(c->IsOn());
    c->EnterMode();
    ASSERT_EQ(Prop(form->Handle(), kSubclass), c);
    // The context's deletion put back the control's own size.
    ASSERT_EQ(Clip(), TRect(kOrigin.x, kOrigin.y, kOrigin.x + 100, kOrigin.y + 100));
    if (destroyWindowOnly)
      c->DestroyHandle();
    else
      Delete(c);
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
       ToApplication,
       {}},
      {"its window is destroyed", [](TDrevik*& c) { c->DestroyHandle(); }, ToApplication,
       kControlRect},
      {"GLICD", [](TDrevik*& c) { c->SetGLICD(rec::k3dfxDir); }, ToCaller, kControlRect},
      {"ScreenSize3dfx", [](TDrevik*& c) { c->SetScreenSize(ss800x600); }, ToCaller,
       TRect(100, 50, 900, 650)},
      {"GLColorBits", [](TDrevik*& c) { c->SetGLColorBits(16); }, ToCaller, kControlRect},
      {"GLDepthBits", [](TDrevik*& c) { c->SetGLDepthBits(16); }, ToCaller, kControlRect},
      {"GLFlags", [](TDrevik*& c) { c->SetGLFlags(TGLFlags() << f_DOUBLEBUFFER); }, ToCaller,
       kControlRect},
      {"GLPixelType", [](TDrevik*& c) { c->SetGLPixelType(pt_TYPE_RGBA); }, ToCaller, kControlRect},
      {"InvalidateGLHandle", [](TDrevik*& c) { c->InvalidateGLHandle(); }, ToCaller, kControlRect},
      // Last: the form of the other ways goes with it.
      {"its form is deleted",
       [this](TDrevik*& c) {
         controls.erase(std::remove(controls.begin(), controls.end(), c), controls.end());
         delete form;
         form = nullptr;
         c = nullptr;
       },
       ToApplication,
       {}},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.Name);
    TDrevik* c = NewControl();
    c->SetOnGLDestroy(TNotifyEvent(
        nullptr, [](void*, TObject*) { throw EInvalidOperation("OnGLDestroy failed"); }));
    Paint(c);
    ASSERT_EQ(Clip(), kControlRect);
    rec.Clear();

    ExceptionOutcome outcome = CatchExceptions([&] { way.Leave(c); });
    EXPECT_ARRIVED_ONCE(outcome, "OnGLDestroy failed", way.Goes);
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
