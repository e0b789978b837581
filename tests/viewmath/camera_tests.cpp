// dvkuOrtho2D, dvkuPerspective, dvkuLookAt and dvkuPickMatrix against the recording driver: the
// values each hands to glOrtho, glFrustum, glMultMatrixd, glTranslated and glMultMatrixf, and
// the calls made, in order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Drevik.h"
#include "driver/driver.h"
#include "recording.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// What the driver received: entry names in order, the scalar arguments of each call and, for the
// matrix entries, the 16 values read from the matrix while the call was in progress (the matrix
// lives on the caller's stack only for the duration of the call).
struct Received {
  std::vector<std::string> names;
  std::vector<std::vector<double>> args;
};

class ViewingFunctions : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_TRUE(rec_.ok());
    ASSERT_TRUE(LoadDriver(rec::kFull));
    rec_.Reset();
    rec_.OnCall([this](const RecCall& call) {
      received_.names.push_back(call.name);
      std::vector<double> values;
      const std::string name = call.name;
      if (name == "glMultMatrixd") {
        const double* m = reinterpret_cast<const double*>(static_cast<uintptr_t>(call.bits[0]));
        values.assign(m, m + 16);
      } else if (name == "glMultMatrixf") {
        const float* m = reinterpret_cast<const float*>(static_cast<uintptr_t>(call.bits[0]));
        values.assign(m, m + 16);
      } else {
        for (int i = 0; i < call.argc; ++i)
          values.push_back(call.kind[i] == REC_FLOAT
                               ? rec::FloatFromBits(static_cast<unsigned int>(call.bits[i]))
                               : rec::DoubleFromBits(call.bits[i]));
      }
      received_.args.push_back(values);
    });
  }
  void TearDown() override
  {
    rec_.OnCall(nullptr);
    UnloadDriver();
  }

  // The calls since the last Take, and a fresh start for the next.
  Received Take()
  {
    Received r = received_;
    received_ = Received();
    return r;
  }

  rec::Driver rec_{rec::kFull};
  Received received_;
};

// Values within a few units in the last place of the expected ones (zero: within 1e-15).
void ExpectClose(const std::vector<double>& expected, const std::vector<double>& actual)
{
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == 0)
      EXPECT_NEAR(0.0, actual[i], 1e-15) << "value " << i;
    else
      EXPECT_DOUBLE_EQ(expected[i], actual[i]) << "value " << i;
  }
}

TEST_F(ViewingFunctions, Ortho2DAddsTheNearAndFarPlanes)
{
  struct Case {
    double l, r, b, t;
  } const cases[] = {{0, 640, 0, 480}, {-1.5, 2.25, 480, 0}, {3, 3, -0.0, 1e300}};
  for (const Case& c : cases) {
    dvkuOrtho2D(c.l, c.r, c.b, c.t);
    const Received got = Take();
    ASSERT_EQ(std::vector<std::string>{"glOrtho"}, got.names);
    const double expected[6] = {c.l, c.r, c.b, c.t, -1.0, 1.0};
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(rec::Bits(expected[i]), rec::Bits(got.args[0][i])) << "argument " << i;
  }
}

TEST_F(ViewingFunctions, PerspectiveCallsFrustumWithTheHalfExtents)
{
  const double r3 = std::sqrt(3.0);
  struct Case {
    double fovy, aspect, zNear, zFar;
    std::vector<double> frustum;
  } const cases[] = {
    {60, 1.5, 2, 100, {-r3, r3, -2 / r3, 2 / r3, 2, 100}},
    {90, 1, 1, 10, {-1, 1, -1, 1, 1, 10}},
    {90, 2, 0.5, 0.5, {-1, 1, -0.5, 0.5, 0.5, 0.5}},  // near equal to far is passed on
    {45, 0, 1, 10, {0, 0, -std::tan(M_PI / 8), std::tan(M_PI / 8), 1, 10}},  // zero aspect
    {0, 1.25, 1, 10, {0, 0, 0, 0, 1, 10}},                                   // zero field of view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fovy);
    dvkuPerspective(c.fovy, c.aspect, c.zNear, c.zFar);
    const Received got = Take();
    ASSERT_EQ(std::vector<std::string>{"glFrustum"}, got.names);
    ExpectClose(c.frustum, got.args[0]);
  }
}

TEST_F(ViewingFunctions, LookAtMultipliesByTheCameraAxesThenTranslatesByMinusEye)
{
  const double s34 = std::sqrt(34.0), s1700 = std::sqrt(1700.0), s50 = std::sqrt(50.0);
  const double x[3] = {-5 / s34, 0, 3 / s34};
  const double y[3] = {-12 / s1700, 34 / s1700, -20 / s1700};
  const double z[3] = {-3 / s50, -4 / s50, -5 / s50};
  struct Case {
    const char* what;
    double eye[3], center[3], up[3];
    std::vector<double> m;
  } const cases[] = {
    {"looking down -z", {0, 0, 5}, {0, 0, 0}, {0, 1, 0},
     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    {"length of up does not matter", {0, 0, 5}, {0, 0, 0}, {0, 2, 0},
     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    {"up not perpendicular to the line of sight", {0, 0, 5}, {0, 0, 0}, {0, 3, -7},
     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    {"looking along +x with z up", {0, 0, 0}, {1, 0, 0}, {0, 0, 1},
     {0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
    {"oblique", {1, 2, 3}, {4, 6, 8}, {0, 1, 0},
     {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0, 0, 0, 0, 1}},
    {"eye equal to center", {2, 2, 2}, {2, 2, 2}, {0, 1, 0},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"up parallel to the line of sight", {0, 0, 0}, {0, 5, 0}, {0, 1, 0},
     {0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dvkuLookAt(c.eye[0], c.eye[1], c.eye[2], c.center[0], c.center[1], c.center[2], c.up[0],
               c.up[1], c.up[2]);
    const Received got = Take();
    ASSERT_EQ((std::vector<std::string>{"glMultMatrixd", "glTranslated"}), got.names);
    ExpectClose(c.m, got.args[0]);
    const std::vector<double> minusEye = {-c.eye[0], -c.eye[1], -c.eye[2]};
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(rec::Bits(minusEye[i]), rec::Bits(got.args[1][i])) << "translation " << i;
  }
}

TEST_F(ViewingFunctions, LookAtAxesAreOrthonormal)
{
  // Whatever the length of up and its angle to the line of sight (short of parallel), the rows
  // x, y, z of the matrix are unit vectors at right angles.
  dvkuLookAt(3, -1, 7, -2, 4, 0.5, 0.3, 10, -2);
  const Received got = Take();
  ASSERT_EQ(2u, got.names.size());
  const std::vector<double>& m = got.args[0];
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      const double dot = m[a] * m[b] + m[4 + a] * m[4 + b] + m[8 + a] * m[8 + b];
      EXPECT_NEAR(a == b ? 1.0 : 0.0, dot, 1e-15) << a << "," << b;
    }
}

TEST_F(ViewingFunctions, LookAtLeavesAnAxisOfNaNLengthUnscaled)
{
  // eye (NaN, 1, 0), center at the origin, up (0, 0, 1): z = (NaN, 1, 0) and x = (-1, NaN, NaN)
  // have a NaN length, which counts as zero, so both keep their finite components; dividing by
  // the length would turn M[0], M[6] and M[10] into NaNs too. y is NaN throughout.
  dvkuLookAt(kNaN, 1, 0, 0, 0, 0, 0, 0, 1);
  const Received got = Take();
  ASSERT_EQ((std::vector<std::string>{"glMultMatrixd", "glTranslated"}), got.names);
  const std::vector<double> expected = {-1, kNaN, kNaN, 0, kNaN, kNaN, 1, 0,
                                        kNaN, kNaN, 0, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) {
    if (std::isnan(expected[i]))
      EXPECT_TRUE(std::isnan(got.args[0][i])) << "element " << i;
    else
      EXPECT_EQ(rec::Bits(expected[i]), rec::Bits(got.args[0][i])) << "element " << i;
  }
  EXPECT_TRUE(std::isnan(got.args[1][0]));
  EXPECT_EQ(rec::Bits(-1.0), rec::Bits(got.args[1][1]));
  EXPECT_EQ(rec::Bits(-0.0), rec::Bits(got.args[1][2]));
}

TEST_F(ViewingFunctions, PickMatrixMapsTheRegionOntoTheViewport)
{
  struct Case {
    const char* what;
    double x, y, width, height;
    GLint viewport[4];
    float sx, sy, tx, ty;
  } const cases[] = {
    {"offset viewport", 100, 50, 4, 6, {10, 20, 640, 480}, 160, 80, 115, 70},
    {"centered region", 320, 240, 3, 3, {0, 0, 640, 480}, static_cast<float>(640.0 / 3), 160, 0, 0},
    // a negative size mirrors the region and is passed on
    {"negative width", 100, 50, -4, 6, {10, 20, 640, 480}, -160, 80, -115, 70},
    {"negative height", 100, 50, 4, -6, {10, 20, 640, 480}, 160, -80, 115, -70},
    // x is no single-precision value: rounded first, it would be 320 and tx would come out 0
    {"rounded once, after the double arithmetic", 320 + 0x1p-26, 240, 1, 2, {0, 0, 640, 480},
     640, 240, -0x1p-25f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dvkuPickMatrix(c.x, c.y, c.width, c.height, c.viewport);
    const Received got = Take();
    ASSERT_EQ(std::vector<std::string>{"glMultMatrixf"}, got.names);
    const float expected[16] = {c.sx, 0, 0, 0, 0, c.sy, 0, 0, 0, 0, 1, 0, c.tx, c.ty, 0, 1};
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(expected[i], static_cast<float>(got.args[0][i])) << "element " << i;
  }
}

TEST_F(ViewingFunctions, PickMatrixOfARegionWithoutAreaMakesNoCall)
{
  const GLint viewport[4] = {0, 0, 640, 480};
  const double sizes[][2] = {{0, 5}, {5, 0}, {-0.0, 5}, {0, 0}, {kNaN, 5}, {5, kNaN}};
  for (const auto& size : sizes) {
    dvkuPickMatrix(320, 240, size[0], size[1], viewport);
    EXPECT_TRUE(Take().names.empty()) << size[0] << " x " << size[1];
  }
}

TEST_F(ViewingFunctions, EachFunctionCallsOnlyItsOwnEntries)
{
  const GLint viewport[4] = {0, 0, 640, 480};
  dvkuOrtho2D(0, 1, 0, 1);
  dvkuPerspective(60, 1, 1, 10);
  dvkuLookAt(0, 0, 1, 0, 0, 0, 0, 1, 0);
  dvkuPickMatrix(1, 1, 2, 2, viewport);
  const GLdouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  GLdouble ox, oy, oz;
  dvkuUnProject(1, 1, 0.5, identity, identity, viewport, &ox, &oy, &oz);  // no driver call at all
  EXPECT_EQ((std::vector<std::string>{"glOrtho", "glFrustum", "glMultMatrixd", "glTranslated",
                                      "glMultMatrixf"}),
            Take().names);
  EXPECT_EQ(5, rec_.Count());
}

}  // namespace
