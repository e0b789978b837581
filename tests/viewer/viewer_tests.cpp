// The viewer's camera under real input: SendInput to the focused form for everything here (the
// press that gives the control the focus, the drag that leaves the control, the wheel, the keys,
// and the relative moves that arrive as WM_INPUT in the fly mode), handled by the framework's own
// message loop. The camera is checked through the frames ReadFrame gives back: a drag changes the
// picture and Home brings the first one back exactly, the wheel makes the model cover more
// pixels, the arrows move it across, and the fly mode hides and clips the cursor and gives both
// back when Escape ends it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "real_input.h"
#include "viewerform.h"

void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

// The viewer's clear colour, 0x302820 as 0x00BBGGRR.
const int Clear[3] = {0x20, 0x28, 0x30};

// A frame as ReadFrame gives it (top-down rows of RGBA) and what the model covers of it.
struct Frame {
  int Width = 0, Height = 0;
  std::vector<unsigned char> Rgba;
  bool IsModel(int X, int Y) const {
    const unsigned char* p = &Rgba[(size_t(Y) * Width + X) * 4];
    for (int i = 0; i < 3; ++i)
      if (std::abs(p[i] - Clear[i]) > 8) return true;
    return false;
  }
  int ModelPixels() const {
    int n = 0;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) n += IsModel(x, y);
    return n;
  }
  // The middle of what the model covers, from the top-left corner.
  double CentreX() const { return Centre(true); }
  double CentreY() const { return Centre(false); }
  double Centre(bool X) const {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x)
        if (IsModel(x, y)) sum += X ? x : y, n++;
    return n ? sum / n : -1;
  }
  // The pixels whose colour differs from Other's.
  int Differing(const Frame& Other) const {
    int n = 0;
    for (size_t i = 0; i < Rgba.size(); i += 4)
      n += Rgba[i] != Other.Rgba[i] || Rgba[i + 1] != Other.Rgba[i + 1] ||
           Rgba[i + 2] != Other.Rgba[i + 2];
    return n;
  }
};

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedClip = Clip();
    ClipCursor(nullptr);
    form = new TViewerForm(nullptr);
    form->SetLeft(40);
    form->SetTop(30);
    form->Show();
    SetForegroundWindow(form->Handle());
    Settle();
    ASSERT_EQ(GetForegroundWindow(), form->Handle());
    // A click gives the control the focus (TabStop), as the user's first click does.
    SetCursorPos(Middle().x, Middle().y);
    Mouse(MOUSEEVENTF_LEFTDOWN);
    Mouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == form->GL()->Handle(); }))
        << "the click gave the control no focus";
    Settle();
    first = Read();
    ASSERT_GT(first.ModelPixels(), 2000) << "the model is not drawn";
  }
  void TearDown() override {
    delete form;
    Settle();
    EXPECT_EQ(CursorCount(), 0) << "the cursor was left hidden";
    ClipCursor(&savedClip);
  }

  Frame Read() {
    Frame f;
    f.Width = form->GL()->ClientWidth();
    f.Height = form->GL()->ClientHeight();
    f.Rgba.resize(size_t(f.Width) * f.Height * 4);
    EXPECT_EQ(form->GL()->ReadFrame(f.Rgba.data(), int(f.Rgba.size())), int(f.Rgba.size()));
    return f;
  }
  // Sends a key and waits until the camera has taken it.
  void Key(WORD K) {
    KeyStroke(K);
    Settle();
  }
  TRect ScreenRect() {
    TPoint a = form->GL()->ClientToScreen(TPoint(0, 0));
    return TRect(a.x, a.y, a.x + form->GL()->ClientWidth(), a.y + form->GL()->ClientHeight());
  }
  TPoint Middle() {
    TRect r = ScreenRect();
    return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  bool Titled(const char* Mode) { return form->Caption().Pos(Mode) > 0; }

  TViewerForm* form = nullptr;
  Frame first;
  TRect savedClip;
};

// A left drag that leaves the control goes on turning the camera to its release outside (the
// control keeps the mouse), and Home brings back the first picture exactly.
TEST_F(ViewerTest, ADragOutsideTheControlRotatesAndHomeResets) {
  const TRect r = ScreenRect();
  const TPoint start = Middle(), outside(r.right + 60, start.y + 40);
  const double yaw = form->Camera().Yaw, pitch = form->Camera().Pitch;
  Mouse(MOUSEEVENTF_LEFTDOWN);
  // The way out in steps, each handled before the next, as a hand moves.
  const int steps = 8;
  for (int i = 1; i <= steps; ++i) {
    MouseTo(TPoint(start.x + i * (outside.x - start.x) / steps,
                   start.y + i * (outside.y - start.y) / steps));
    Settle();
  }
  ASSERT_TRUE(PumpUntil([&] { return form->Camera().Yaw != yaw; })) << "no move arrived";
  Mouse(MOUSEEVENTF_LEFTUP);
  Settle();
  EXPECT_EQ(GetCapture(), nullptr);
  // The whole way, outside included, turned the camera.
  EXPECT_DOUBLE_EQ(form->Camera().Yaw,
                   yaw - (outside.x - start.x) * TViewerForm::DragDegreesPerPixel);
  EXPECT_DOUBLE_EQ(form->Camera().Pitch,
                   pitch + (outside.y - start.y) * TViewerForm::DragDegreesPerPixel);
  Frame turned = Read();
  EXPECT_GT(turned.Differing(first), 1000);
  Key(VK_HOME);
  EXPECT_EQ(Read().Differing(first), 0) << "Home gives another picture than the first";
}

// The wheel zooms: two notches in and the model covers more pixels, four out and fewer than at
// first.
TEST_F(ViewerTest, TheWheelZooms) {
  const int covered = first.ModelPixels();
  Wheel(2 * WHEEL_DELTA);
  Settle();
  const int in = Read().ModelPixels();
  EXPECT_GT(in, covered * 13 / 10);
  Wheel(-4 * WHEEL_DELTA);
  Settle();
  EXPECT_LT(Read().ModelPixels(), covered * 10 / 13);
  Key(VK_HOME);
  EXPECT_EQ(Read().Differing(first), 0);
}

// The arrows pan: the target moves across the view and the model the other way on the screen.
TEST_F(ViewerTest, TheArrowsPan) {
  struct Case {
    WORD Key;
    int Right, Down;  // the model's move on the screen: -1, 0 or 1 along each axis
  } cases[] = {
      {VK_LEFT, 1, 0}, {VK_RIGHT, -1, 0}, {VK_UP, 0, 1}, {VK_DOWN, 0, -1},
  };
  const double x = first.CentreX(), y = first.CentreY();
  for (const Case& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.Key));
    Key(c.Key);
    Frame panned = Read();
    // An arrow moves the target a twentieth of the distance: some 20 pixels here.
    const double dx = panned.CentreX() - x, dy = panned.CentreY() - y;
    EXPECT_EQ(dx > 5 ? 1 : dx < -5 ? -1 : 0, c.Right) << dx;
    EXPECT_EQ(dy > 5 ? 1 : dy < -5 ? -1 : 0, c.Down) << dy;
    Key(VK_HOME);
    EXPECT_EQ(Read().Differing(first), 0);
  }
}

// F starts the fly mode: the title says so, the cursor is hidden and kept in the control, W moves
// closer and the relative mouse (WM_INPUT) turns the view; Escape ends it, giving the cursor and
// its clip back, and the orbit's picture is the first one again.
TEST_F(ViewerTest, TheFlyModeHoldsTheMouseUntilEscape) {
  ASSERT_TRUE(Titled("orbit"));
  const TRect clip = Clip();
  Key('F');
  ASSERT_TRUE(Titled("fly"));
  EXPECT_TRUE(form->GL()->HoldsMouse());
  EXPECT_EQ(CursorCount(), -1);
  EXPECT_EQ(Clip(), ScreenRect());
  const int covered = Read().ModelPixels();
  for (int i = 0; i < 4; ++i) Key('W');
  EXPECT_GT(Read().ModelPixels(), covered * 11 / 10) << "W moved no closer";
  Frame closer = Read();
  const double yaw = form->Camera().FlyYaw;
  // Moves of a few pixels, below the acceleration threshold, to the right: the view turns right
  // and the model goes left on the screen.
  for (int i = 0; i < 8; ++i) Mouse(MOUSEEVENTF_MOVE, 5, 0);
  ASSERT_TRUE(PumpUntil([&] { return form->Camera().FlyYaw <= yaw - 4 * 5 * TViewerForm::LookDegreesPerCount; }))
      << "the relative moves did not arrive";
  Settle();
  Frame turned = Read();
  EXPECT_LT(turned.CentreX(), closer.CentreX() - 5);
  Key(VK_ESCAPE);
  EXPECT_TRUE(Titled("orbit"));
  EXPECT_FALSE(form->GL()->HoldsMouse());
  EXPECT_EQ(CursorCount(), 0);
  EXPECT_EQ(Clip(), clip);
  EXPECT_EQ(Read().Differing(first), 0);
}

}  // namespace
