// TDrevik on Wine's real opengl32.dll (Mesa underneath): a triangle drawn in OnGLPaint over the
// clear colour, read back with glReadPixels; a resize that moves the viewport; and two controls
// on one form, each drawing its own picture into its own context.
#include <cstdlib>
#include <map>

#include "control_fixture.h"

namespace {

const GLenum kTriangles = 0x0004, kRgba = 0x1908, kUnsignedByte = 0x1401, kViewport = 0x0BA2,
             kProjection = 0x1701, kModelview = 0x1700;
using ReadPixelsFn = void(WINAPI*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*);

struct Rgb {
  int r, g, b;
};

// What one control draws, and what its last paint read back.
struct Picture {
  TColor clear;
  GLfloat triangle[3];
  Rgb centre{}, corner{}, farCorner{};
  GLint viewport[4] = {};
  int paints = 0;
};

class RealDriverControl : public ControlTest {
 protected:
  // A control with the constructor's properties (driver "opengl32.dll", RGBA) on the form.
  TDrevik* NewRealControl(Picture& P, int Left) {
    auto* control = new TDrevik(form);
    control->SetColor(P.clear);
    control->SetOnGLPaint(TNotifyEvent(this, [](void* self, TObject* sender) {
      static_cast<RealDriverControl*>(self)->Draw(static_cast<TDrevik*>(sender));
    }));
    control->SetOnGLError(TGLErrorEvent(this, [](void* self, TObject*, AnsiString err) {
      ADD_FAILURE() << err.StdString();
    }));
    control->SetBounds(Left, 10, 100, 100);
    control->SetParent(form);
    pictures[control] = &P;
    return control;
  }

  // The triangle over the middle of the viewport, then the pixels read back from the frame.
  void Draw(TDrevik* Control) {
    Picture& p = *pictures.at(Control);
    p.paints++;
    dvkMatrixMode(kProjection);
    dvkLoadIdentity();
    dvkMatrixMode(kModelview);
    dvkLoadIdentity();
    dvkColor3f(p.triangle[0], p.triangle[1], p.triangle[2]);
    dvkBegin(kTriangles);
    dvkVertex2f(-0.6f, -0.6f);
    dvkVertex2f(0.6f, -0.6f);
    dvkVertex2f(0.0f, 0.6f);
    dvkEnd();
    dvkFinish();
    auto readPixels = reinterpret_cast<ReadPixelsFn>(dvkGetProcAddress("glReadPixels"));
    ASSERT_NE(readPixels, nullptr);
    dvkGetIntegerv(kViewport, p.viewport);
    int w = Control->Width(), h = Control->Height();
    p.centre = Read(readPixels, w / 2, h / 2);
    p.corner = Read(readPixels, 2, 2);
    p.farCorner = Read(readPixels, w - 3, h - 3);
    EXPECT_EQ(dvkGetError(), 0u);
  }
  static Rgb Read(ReadPixelsFn readPixels, int x, int y) {
    unsigned char px[4] = {};
    readPixels(x, y, 1, 1, kRgba, kUnsignedByte, px);
    return {px[0], px[1], px[2]};
  }

  std::map<TDrevik*, Picture*> pictures;
};

// The clear colour of a TColor as the frame holds it: each component times 1/256.
Rgb Cleared(TColor c) {
  int rgb = ColorToRGB(c);
  auto unorm = [](int v) { return int(v / 256.0 * 255.0 + 0.5); };
  return {unorm(rgb & 0xFF), unorm((rgb >> 8) & 0xFF), unorm((rgb >> 16) & 0xFF)};
}
Rgb Drawn(const GLfloat* c) {
  return {int(c[0] * 255 + 0.5f), int(c[1] * 255 + 0.5f), int(c[2] * 255 + 0.5f)};
}

// Equal within one step of each 8-bit component (the driver's rounding).
::testing::AssertionResult Near(const Rgb& got, const Rgb& expected) {
  if (std::abs(got.r - expected.r) <= 1 && std::abs(got.g - expected.g) <= 1 &&
      std::abs(got.b - expected.b) <= 1)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << got.r << "," << got.g << "," << got.b
                                       << ") instead of (" << expected.r << "," << expected.g
                                       << "," << expected.b << ")";
}

TEST_F(RealDriverControl, TriangleOverTheClearColourAndAResizeMovesTheViewport) {
  Picture p{TColor(0x00804020), {0.0f, 1.0f, 0.0f}};
  TDrevik* control = NewRealControl(p, 10);
  Paint(control);
  ASSERT_TRUE(control->IsOn());
  ASSERT_EQ(p.paints, 1);
  EXPECT_TRUE(Near(p.centre, Drawn(p.triangle)));
  EXPECT_TRUE(Near(p.corner, Cleared(p.clear)));
  EXPECT_TRUE(Near(p.farCorner, Cleared(p.clear)));
  EXPECT_EQ(std::vector<GLint>(p.viewport, p.viewport + 4), (std::vector<GLint>{0, 0, 100, 100}));

  control->SetBounds(10, 10, 160, 120);
  Paint(control);
  ASSERT_EQ(p.paints, 2);
  EXPECT_EQ(std::vector<GLint>(p.viewport, p.viewport + 4), (std::vector<GLint>{0, 0, 160, 120}));
  // Wine gives a resized child window its new GL surface at the next glFinish or swap, so the
  // frame drawn just before that is not read back; the following one shows the new size.
  Paint(control);
  ASSERT_EQ(p.paints, 3);
  EXPECT_EQ(std::vector<GLint>(p.viewport, p.viewport + 4), (std::vector<GLint>{0, 0, 160, 120}));
  EXPECT_TRUE(Near(p.centre, Drawn(p.triangle)));
  EXPECT_TRUE(Near(p.corner, Cleared(p.clear)));
  EXPECT_TRUE(Near(p.farCorner, Cleared(p.clear)));
}

TEST_F(RealDriverControl, TwoControlsEachPaintTheirOwnPicture) {
  Picture left{clRed, {0.0f, 1.0f, 0.0f}};
  Picture right{clBlue, {1.0f, 1.0f, 0.0f}};
  TDrevik* a = NewRealControl(left, 10);
  TDrevik* b = NewRealControl(right, 150);
  // A, then B (whose context is current afterwards), then A again.
  for (TDrevik* c : {a, b, a}) Paint(c);
  ASSERT_TRUE(a->IsOn() && b->IsOn());
  ASSERT_EQ(left.paints, 2);
  ASSERT_EQ(right.paints, 1);
  for (const Picture* p : {&left, &right}) {
    EXPECT_TRUE(Near(p->centre, Drawn(p->triangle)));
    EXPECT_TRUE(Near(p->corner, Cleared(p->clear)));
  }
  Paint(b);
  EXPECT_TRUE(Near(right.centre, Drawn(right.triangle)));
  EXPECT_TRUE(Near(right.corner, Cleared(right.clear)));
}

}  // namespace
