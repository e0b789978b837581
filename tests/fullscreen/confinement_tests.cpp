// The mouse in the full-screen mode: confined to the control and mapped onto the fixed screen
// size while the form is active, freed while it is not, the desktop's acceleration saved once
// and given back.
#include "fullscreen_fixture.h"

// The cursor keeps its proportions between screen and control, the acceleration shrinks with
// the control's share of the screen width, and the mouse is really confined.
TEST_F(FullScreenTest, CursorAndAccelerationFollowTheControl) {
  struct Case {
    TGLScreenSize Size;
    int Accel;
    TPoint Cursor;    // on the screen before
    int AccelIn;      // while confined
    TPoint CursorIn;  // mapped into the control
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
      {kCentre, TPoint(420, 290)},                // the worked example
      {TPoint(-1, -1), kOrigin},                  // -0.625 to 0, not -1
      {TPoint(-1023, -767), TPoint(-539, -429)},  // -639.375 to -639, -479.375 to -479
  };
  for (const auto& k : into) {
    SCOPED_TRACE(testing::Message() << k.Screen.x << "," << k.Screen.y);
    EXPECT_EQ(TPoint(MapCursorIntoControl(k.Screen, g)), k.Control);
  }
  const struct {
    TPoint Control, Screen;
  } out[] = {
      {TPoint(420, 290), kCentre},
      {TPoint(99, 49), TPoint(-1, -1)},  // -1.6 to -1, not -2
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
