// The control's size under a 3dfx driver: the fixed screen size applied before the pixel format
// is chosen, saved once, and put back when the mode ends.
#include "fullscreen_fixture.h"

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

// The first paint of a 3dfx control applies the fixed size, which invalidates the window again;
// that paint is still the only one: the control renders once, or reports a failed creation once.
TEST_F(FullScreenTest, TheFirstPaintThatAppliesTheScreenSizeIsTheOnlyOne) {
  const struct {
    const char* what;
    bool fails;
  } cases[] = {{"creation succeeds", false}, {"creation fails", true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    rec.Reset();
    rec.SetResult("wglChoosePixelFormat", DriverFormat);
    if (k.fails) rec.SetResult("wglCreateContext", 0ull);
    struct {
      int Paints = 0, Errors = 0;
    } seen;
    TDrevik* c = NewControl(rec::k3dfxFile, ss800x600);
    c->SetBounds(0, 0, 150, 120);
    c->SetOnGLPaint(
        TNotifyEvent(&seen, [](void* s, TObject*) { ++static_cast<decltype(&seen)>(s)->Paints; }));
    c->SetOnGLError(TGLErrorEvent(
        &seen, [](void* s, TObject*, AnsiString) { ++static_cast<decltype(&seen)>(s)->Errors; }));
    Paint(c);
    Pump();
    EXPECT_EQ(TPoint(c->Width(), c->Height()), TPoint(800, 600));
    EXPECT_EQ(seen.Paints, k.fails ? 0 : 1);
    EXPECT_EQ(seen.Errors, k.fails ? 1 : 0);
    // A later paint renders, or tries again, once more.
    Paint(c);
    Pump();
    EXPECT_EQ(seen.Paints, k.fails ? 0 : 2);
    EXPECT_EQ(seen.Errors, k.fails ? 2 : 0);
    Delete(c);
  }
}
