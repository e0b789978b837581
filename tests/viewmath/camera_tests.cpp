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
  void SetUp() override {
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
  void TearDown() override {
    rec_.OnCall(nullptr);
    UnloadDriver();
  }

  // The calls since the last Take, and a fresh start for the next.
  Received Take() {
    Received r = received_;
    received_ = Received();
    return r;
  }

  rec::Driver rec_{rec::kFull};
  Received received_;
};

// Values within a few units in the last place of the expected ones (zero: within 1e-15).
void ExpectClose(const std::vector<double>& expected, const std::vector<double>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == 0)
      EXPECT_NEAR(0.0, actual[i], 1e-15) << "value " << i;
    else
      EXPECT_DOUBLE_EQ(expected[i], actual[i]) << "value " << i;
  }
}

TEST_F(ViewingFunctions, Ortho2DAddsTheNearAndFarPlanes) {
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

TEST_F(ViewingFunctions, PerspectiveCallsFrustumWithTheHalfExtents) {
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

TEST_F(ViewingFunctions, LookAtMultipliesByTheCameraAxesThenTranslatesByMinusEye) {
  const double s34 = std::sqrt(34.0), s1700 = std::sqrt(1700.0), s50 = std::sqrt(50.0);
  const double x[3] = {-5 / s34, 0, 3 / s34};
  const double y[3] = {-12 / s1700, 34 / s1700, -20 / s1700};
  const double z[3] = {-3 / s50, -4 / s50, -5 / s50};
  struct Case {
    const char* what;
    double eye[3], center[3], up[3];
    std::vector<double> m;
  } const cases[] = {
      {"looking down -z",
       {0, 0, 5},
       {0, 0, 0},
       {0, 1, 0},
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"length of up does not matter",
       {0, 0, 5},
       {0, 0, 0},
       {0, 2, 0},
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"up not perpendicular to the line of sight",
       {0, 0, 5},
       {0, 0, 0},
       {0, 3, -7},
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"looking along +x with z up",
       {0, 0, 0},
       {1, 0, 0},
       {0, 0, 1},
       {0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
      {"oblique",
       {1, 2, 3},
       {4, 6, 8},
       {0, 1, 0},
       {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0, 0, 0, 0, 1}},
      {"eye equal to center",
       {2, 2, 2},
       {2, 2, 2},
       {0, 1, 0},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"up parallel to the line of sight",
       {0, 0, 0},
       {0, 5, 0},
       {0, 1, 0},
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

TEST_F(ViewingFunctions, LookAtAxesAreOrthonormal) {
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

TEST_F(ViewingFunctions, LookAtLeavesAnAxisOfNaNLengthUnscaled) {
  // eye (NaN, 1, 0), center at the origin, up (0, 0, 1): z = (NaN, 1, 0) and x = (-1, NaN, NaN)
  // have a NaN length, which counts as zero, so both keep their finite components; dividing by
  // the length would turn M[0], M[6] and M[10] into NaNs too. y is NaN throughout.
  dvkuLookAt(kNaN, 1, 0, 0, 0, 0, 0, 0, 1);
  const Received got = Take();
  ASSERT_EQ((std::vector<std::string>{"glMultMatrixd", "glTranslated"}), got.names);
  const std::vector<double> expected = {-1,   kNaN, kNaN, 0, kNaN, kNaN, 1, 0,
                                        kNaN, kNaN, 0,    0, 0,    0,    0, 1};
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

// Values dvkuLookAt passed before the normalization learnt to rescale, pinned in hexadecimal: on
// inputs whose sums of squares stay in the range of normal doubles the result keeps every bit.
// Each line: eye, center, up; then x, y, z of the camera as M[0, 1, 2, 4, 5, 6, 8, 9, 10] hold
// them, interleaved.
TEST_F(ViewingFunctions, LookAtOfOrdinaryInputsKeepsEveryBit) {
  struct Case {
    double in[9];
    double m[9];
  } const cases[] = {
      {{0x0p+0, 0x0p+0, 0x1.4p+2, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x1p+0, 0x0p+0},
       {0x1p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x1p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x1p+0}},
      {{0x1p+0, 0x1p+1, 0x1.8p+1, 0x1p+2, 0x1.8p+2, 0x1p+3, 0x0p+0, 0x1p+0, 0x0p+0},
       {-0x1.b7095010f9355p-1, -0x1.2a071c54b35dep-2, -0x1.b27247aff148fp-2, 0x0p+0,
        0x1.a634bd77fe1a5p-1, -0x1.21a1851ff630ap-1, 0x1.076bfcd6fbecdp-1, -0x1.f0b6848d2af1cp-2,
        -0x1.6a09e667f3bccp-1}},
      {{0x1.8p+1, -0x1p+0, 0x1.cp+2, -0x1p+1, 0x1p+2, 0x1p-1, 0x1.3333333333333p-2, 0x1.4p+3,
        -0x1p+1},
       {0x1.711f12ad4cdadp-1, 0x1.d4689f620f472p-2, 0x1.0a895b940848ep-1, -0x1.40cccf117e5f4p-3,
        0x1.adbb949254798p-1, -0x1.0a895b940848ep-1, -0x1.59a1c008ac098p-1, 0x1.2cd01b333b21dp-2,
        0x1.5a7f5d73a45ebp-1}},
      {{0x0p+0, 0x0p+0, 0x0p+0, 0x1p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x1p+0},
       {0x0p+0, 0x0p+0, -0x1p+0, -0x1p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x1p+0, 0x0p+0}},
      {{-0x1.1p+2, 0x1p-3, 0x1.3p+3, 0x1.8p-1, -0x1.cp+1, 0x1p+1, -0x1.999999999999ap-3,
        0x1.ccccccccccccdp-1, 0x1.999999999999ap-2},
       {0x1.9fcddd0d07969p-1, 0x1.1991acb214069p-2, -0x1.077f35cda6d12p-1, -0x1.39d0803079a6bp-4,
        0x1.d96745afbd741p-1, 0x1.7e120e03cb7c1p-2, 0x1.2829929426022p-1, -0x1.0de91d087f1f1p-2,
        0x1.8b3ed0b47a39bp-1}},
      {{0x1.4p+3, 0x1.4p+3, 0x1.4p+3, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x1p+0},
       {-0x1.6a09e667f3bccp-1, -0x1.a20bd700c2c3ep-2, 0x1.279a74590331cp-1, 0x1.6a09e667f3bccp-1,
        -0x1.a20bd700c2c3ep-2, 0x1.279a74590331cp-1, 0x0p+0, 0x1.a20bd700c2c3ep-1,
        0x1.279a74590331cp-1}},
      {{0x1.999999999999ap-4, 0x1.999999999999ap-3, 0x1.3333333333333p-2, -0x1.6666666666666p-1,
        0x1.4cccccccccccdp+0, 0x1.7333333333333p+1, 0x1p+0, 0x1p+0, 0x1p+0},
       {-0x1.700430fefcfecp-2, 0x1.c8f210ea67534p-1, 0x1.172ebfbbf45a5p-2, 0x1.a115d120fc984p-1,
        0x1.c52ed7dc8743cp-2, -0x1.7fe047a26ffc4p-2, -0x1.d2277142fc31ap-2, 0x1.65dd327d05bc7p-4,
        -0x1.c5abf7916d12dp-1}},
      {{0x1.f4p+9, -0x1.f4p+10, 0x1.f4p+8, 0x1.cp+2, 0x1p+3, -0x1.2p+3, 0x1.47ae147ae147bp-7,
        -0x1p+0, 0x1.0624dd2f1a9fcp-10},
       {-0x1.d935e3eb79257p-2, -0x1.8c759d8c8b439p-1, 0x1.baa30fda44e37p-2, -0x1.e979390d8c47dp-9,
        -0x1.f162a29b916b5p-2, -0x1.bf8a507ab8a1fp-1, 0x1.c60becbc71c3p-1, -0x1.9f498beddae88p-2,
        0x1.c5c7e88cc04e8p-3}},
      {{0x1.0624dd2f1a9fcp-10, 0x1.0624dd2f1a9fcp-9, -0x1.89374bc6a7efap-9, 0x0p+0, 0x0p+0, 0x0p+0,
        0x0p+0, -0x1p+0, 0x0p+0},
       {0x1.e5b9d136c6d97p-1, 0x1.5a2cd8c69d61ap-3, 0x1.11acee560242ap-2, 0x0p+0,
        -0x1.b0b80ef844bap-1, 0x1.11acee560242ap-1, 0x1.43d136248490fp-2, -0x1.03a1a294f6094p-1,
        -0x1.9a8365810363fp-1}},
      {{0x1.249ad2594c37dp+332, 0x1.249ad2594c37dp+333, 0x1.b6e83b85f253bp+333,
        -0x1.249ad2594c37dp+332, 0x0p+0, 0x1.249ad2594c37dp+331, 0x1.dee7a4ad4b81fp-167,
        0x1.dee7a4ad4b81fp-166, -0x1.dee7a4ad4b81fp-167},
       {0x1.a2c24fdfc2e7ap-1, 0x1.cb93492312962p-3, 0x1.0f43a45cdedadp-1, -0x1.0d33c5a221de1p-1,
        0x1.54b83aa2d4668p-1, 0x1.0f43a45cdedadp-1, -0x1.de94ed920351ep-3, -0x1.6c7da3efada35p-1,
        0x1.53148d7416918p-1}},
      {{0x1.bff2ee48e053p-333, -0x1.4ff632b6a83e4p-331, 0x1.bff2ee48e053p-332, 0x0p+0, 0x0p+0,
        0x0p+0, 0x1.5af1d78b58c4p+68, 0x1.5af1d78b58c4p+66, 0x1.043561a88293p+68},
       {0x1.3d53c6b610443p-1, 0x1.79c969d54553dp-1, 0x1.11acee560242ap-2, -0x1.207ab4a58326cp-2,
        0x1.0dd90273c3ce2p-1, -0x1.9a8365810363ep-1, -0x1.7705ead72a7f3p-1, 0x1.afc19d8606167p-2,
        0x1.11acee560242ap-1}},
      {{-0x0p+0, 0x0p+0, -0x0p+0, 0x1p+0, 0x1p+0, 0x0p+0, 0x0p+0, 0x0p+0, -0x1p+0},
       {-0x1.6a09e667f3bcdp-1, 0x0p+0, -0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp-1, 0x0p+0,
        -0x1.6a09e667f3bccp-1, 0x0p+0, -0x1p+0, -0x0p+0}},
      {{0x1p+1, 0x1p+1, 0x1p+1, 0x1p+1, 0x1p+1, 0x1p+1, 0x0p+0, 0x1p+0, 0x0p+0},
       {0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0}},
      {{0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x1.4p+2, 0x0p+0, 0x0p+0, 0x1p+0, 0x0p+0},
       {0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, -0x1p+0, -0x0p+0, 0x0p+0, 0x0p+0}},
      {{0x1.4p+2, 0x1.8p+2, 0x1.cp+2, 0x1p+0, -0x1p+0, 0x1p+1, 0x1.8p+1, 0x1.cp+1, -0x1p+3},
       {0x1.adf7baf6724cep-1, 0x1.5e3f77f817e9ap-2, 0x1.afc19d8606169p-2, -0x1.12f20121f203ep-1,
        0x1.a2b1bb21d0de2p-2, 0x1.79c969d54553cp-1, 0x1.47982cec87d91p-4, -0x1.b12f662e1bc5bp-1,
        0x1.0dd90273c3ce2p-1}},
      {{0x1.edd2f1a9fbe77p+6, -0x1.472916872b021p+9, 0x1.0624dd2f1a9fcp-10, 0x1.421f5f40d8376p-23,
        0x1.08p+5, -0x1.1p+4, 0x1.3333333333333p-1, 0x1.999999999999ap-1, 0x0p+0},
       {0x1.b3b3bd70927a3p-6, 0x1.f7c1921bbaf9p-1, 0x1.69f55b2ad202fp-3, -0x1.46c6ce146ddb9p-6,
        0x1.6b157bc3a84dfp-3, -0x1.f7c93848ce574p-1, -0x1.ffb7902c06129p-1, 0x1.72f55f69e8a1ep-6,
        0x1.8ec2686654ff7p-6}},
  };
  const int elements[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "eye " << c.in[0] << " " << c.in[1] << " " << c.in[2]);
    dvkuLookAt(c.in[0], c.in[1], c.in[2], c.in[3], c.in[4], c.in[5], c.in[6], c.in[7], c.in[8]);
    const Received got = Take();
    ASSERT_EQ(2u, got.names.size());
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(rec::Bits(c.m[i]), rec::Bits(got.args[0][elements[i]]))
          << "element " << elements[i];
  }
}

// The camera axes of dvkuLookAt computed in long double, whose exponent range holds the squares
// of every double: rows x, y, z as in M.
void ReferenceLookAtAxes(const double in[9], long double axes[3][3]) {
  typedef long double Real;
  auto normalize = [](Real v[3]) {
    const Real length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0)
      for (int i = 0; i < 3; ++i) v[i] /= length;
  };
  Real* z = axes[2];
  for (int i = 0; i < 3; ++i) z[i] = static_cast<Real>(in[i]) - in[3 + i];
  normalize(z);
  const Real up[3] = {in[6], in[7], in[8]};
  Real* x = axes[0];
  x[0] = up[1] * z[2] - up[2] * z[1];
  x[1] = -up[0] * z[2] + up[2] * z[0];
  x[2] = up[0] * z[1] - up[1] * z[0];
  Real* y = axes[1];
  y[0] = z[1] * x[2] - z[2] * x[1];
  y[1] = -z[0] * x[2] + z[2] * x[0];
  y[2] = z[0] * x[1] - z[1] * x[0];
  normalize(x);
  normalize(y);
}

TEST_F(ViewingFunctions, LookAtAtExtremeScalesStillGivesUnitAxes) {
  const double kMax = std::numeric_limits<double>::max();
  // Only directions matter: squares that overflow or underflow a double must not zero the axes
  // or leave them unscaled.
  struct Case {
    const char* what;
    double in[9];
  } const cases[] = {
      {"up of length 1e200", {0, 0, 5, 0, 0, 0, 0, 1e200, 0}},
      {"up of length 1e-170", {0, 0, 5, 0, 0, 0, 0, 1e-170, 0}},
      {"up of length 1e-160, squares subnormal", {0, 0, 5, 0, 0, 0, 0, 1e-160, 0}},
      {"eye 1e200 from the center", {1e200, -2e200, 3e200, 0, 0, 0, 0, 1, 0}},
      {"eye 1e-200 from the center", {1e-200, 0, 3e-200, 0, 0, 0, 0, 0, 1}},
      {"oblique, both scales at once", {-4e-250, 7e-250, 1e-250, 0, 0, 0, 3e250, -1e250, 2e250}},
      {"near the largest double", {1e307, 0, -1e307, -1e307, 1e307, 0, 1e-300, 1, 1e300}},
      {"subnormal differences", {0x1p-1070, 0x1p-1072, 0, 0, 0, 0, 0, 0, 1}},
      // up x z overflows: x.z is infinite, and both axes came out NaN
      {"up (max, -max, 0) across (1, 1, 0)", {1, 1, 0, 0, 0, 0, kMax, -kMax, 0}},
      // x stays finite, z x x overflows in y.x
      {"only the second product overflows", {0, 3, 4, 0, 0, 0, kMax, 0.75 * kMax, 0}},
      {"every product overflows", {1, 2, 2, 0, 0, 0, kMax, -kMax, kMax}},
      // up x z underflows to the zero vector although up is not parallel to the line of sight
      {"up of the smallest subnormal", {0.99, 0.1, 0.1, 0, 0, 0, 0x1p-1074, 0, 0}},
      {"up of subnormals, products rounded", {0, 3, 4, 0, 0, 0, 0x1p-1073, 0x1.8p-1073, 0}},
  };
  const double eps = std::numeric_limits<double>::epsilon();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dvkuLookAt(c.in[0], c.in[1], c.in[2], c.in[3], c.in[4], c.in[5], c.in[6], c.in[7], c.in[8]);
    const Received got = Take();
    ASSERT_EQ((std::vector<std::string>{"glMultMatrixd", "glTranslated"}), got.names);
    long double axes[3][3];
    ReferenceLookAtAxes(c.in, axes);
    for (int row = 0; row < 3; ++row) {
      long double length = 0;
      for (int col = 0; col < 3; ++col) length += axes[row][col] * axes[row][col];
      ASSERT_NEAR(1.0, static_cast<double>(length), 1e-15) << "reference row " << row;
      for (int col = 0; col < 3; ++col)
        EXPECT_NEAR(static_cast<double>(axes[row][col]), got.args[0][col * 4 + row], 4 * eps)
            << "row " << row << ", column " << col;
    }
    EXPECT_EQ(1.0, got.args[0][15]);
  }
}

TEST_F(ViewingFunctions, PickMatrixMapsTheRegionOntoTheViewport) {
  struct Case {
    const char* what;
    double x, y, width, height;
    GLint viewport[4];
    float sx, sy, tx, ty;
  } const cases[] = {
      {"offset viewport", 100, 50, 4, 6, {10, 20, 640, 480}, 160, 80, 115, 70},
      {"centered region",
       320,
       240,
       3,
       3,
       {0, 0, 640, 480},
       static_cast<float>(640.0 / 3),
       160,
       0,
       0},
      // a negative size mirrors the region and is passed on
      {"negative width", 100, 50, -4, 6, {10, 20, 640, 480}, -160, 80, -115, 70},
      {"negative height", 100, 50, 4, -6, {10, 20, 640, 480}, 160, -80, 115, -70},
      // x is no single-precision value: rounded first, it would be 320 and tx would come out 0
      {"rounded once, after the double arithmetic",
       320 + 0x1p-26,
       240,
       1,
       2,
       {0, 0, 640, 480},
       640,
       240,
       -0x1p-25f,
       0},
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

TEST_F(ViewingFunctions, PickMatrixOfARegionWithoutAreaMakesNoCall) {
  const GLint viewport[4] = {0, 0, 640, 480};
  const double sizes[][2] = {{0, 5}, {5, 0}, {-0.0, 5}, {0, 0}, {kNaN, 5}, {5, kNaN}};
  for (const auto& size : sizes) {
    dvkuPickMatrix(320, 240, size[0], size[1], viewport);
    EXPECT_TRUE(Take().names.empty()) << size[0] << " x " << size[1];
  }
}

TEST_F(ViewingFunctions, EachFunctionCallsOnlyItsOwnEntries) {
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
