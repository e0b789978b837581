// The matrix helpers and dvkuUnProject: worked cases, NaN handling and a round trip of many
// random projections computed in long double.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <cstring>
#include <limits>
#include <random>

#include "Drevik.h"
#include "viewmath/matrix.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// The matrix reads the same by rows and by columns, so it says nothing about storage order; the
// tests with unsymmetric matrices do that.
const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// A value no computation here produces, to show that an output was left alone.
const double kUntouched = -12345.678;

struct Vec3 {
  double x, y, z;
};

// Calls the exported function with outputs preset to kUntouched.
GLint UnProject(double wx, double wy, double wz, const double* model, const double* proj,
                const GLint* viewport, Vec3& out) {
  // Refilled on each call, so a Vec3 used for a second call cannot carry over results of the
  // first.
  out = {kUntouched, kUntouched, kUntouched};
  return dvkuUnProject(wx, wy, wz, model, proj, viewport, &out.x, &out.y, &out.z);
}

// Exact comparison is right here because the preset is only copied, never computed with.
void ExpectUntouched(const Vec3& v) {
  EXPECT_EQ(v.x, kUntouched);
  EXPECT_EQ(v.y, kUntouched);
  EXPECT_EQ(v.z, kUntouched);
}

// Stricter than EXPECT_EQ on doubles: comparing bytes tells 0.0 from -0.0, so a zero of the wrong
// sign fails.
void ExpectSameBits(const double* expected, const double* actual, int n) {
  for (int i = 0; i < n; ++i)
    EXPECT_EQ(0, std::memcmp(&expected[i], &actual[i], sizeof(double))) << "element " << i;
}

// The test has no tolerance: the smallest denormal already counts as non-zero, and only the two
// zeros and NaNs of either sign count as zero.
TEST(ZeroTest, CountsSignedZerosAndEveryNaNAsZero) {
  struct Case {
    double x;
    bool zero;
  } const cases[] = {
      {0.0, true},
      {-0.0, true},
      {kNaN, true},
      {-kNaN, true},
      {std::numeric_limits<double>::signaling_NaN(), true},
      {std::numeric_limits<double>::denorm_min(), false},
      {-std::numeric_limits<double>::denorm_min(), false},
      {1.0, false},
      {-1e-300, false},
      {kInf, false},
      {-kInf, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.zero, IsZeroOrNaN(c.x)) << c.x;
}

// With both matrices the identity, only the window mapping remains: 2 * (wx - x) / width - 1, and
// 2 * wz - 1 for the depth. In the viewport {10, 20, 300, 200}, wx = 160 gives 2 * 150 / 300 - 1 =
// 0.
TEST(UnProject, IdentityMatricesMapTheViewportOntoTheUnitCube) {
  struct Case {
    GLint viewport[4];
    double wx, wy, wz;
    Vec3 expected;
  } const cases[] = {
      {{0, 0, 640, 480}, 320, 240, 0.5, {0, 0, 0}},   {{0, 0, 640, 480}, 0, 0, 0, {-1, -1, -1}},
      {{0, 0, 640, 480}, 640, 480, 1, {1, 1, 1}},     {{10, 20, 300, 200}, 10, 20, 0, {-1, -1, -1}},
      {{10, 20, 300, 200}, 160, 120, 0.5, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Vec3 out;
    EXPECT_EQ(1, UnProject(c.wx, c.wy, c.wz, kIdentity, kIdentity, c.viewport, out));
    EXPECT_DOUBLE_EQ(c.expected.x, out.x) << c.wx;
    EXPECT_DOUBLE_EQ(c.expected.y, out.y) << c.wy;
    EXPECT_DOUBLE_EQ(c.expected.z, out.z) << c.wz;
  }
}

TEST(UnProject, ExchangedXAndWFailsOnThePlaneAtInfinity) {
  double proj[16] = {};
  proj[3] = proj[5] = proj[10] = proj[12] = 1.0;  // swaps x and w
  const GLint viewport[4] = {0, 0, 640, 480};
  Vec3 out;
  // Window x 320 is 0 in the unit cube. The exchange is its own inverse and turns that 0 into w,
  // so there is no finite point to return.
  EXPECT_EQ(0, UnProject(320, 240, 0.5, kIdentity, proj, viewport, out));
  ExpectUntouched(out);

  // Window x 400 becomes 2 * 400 / 640 - 1 = 0.25. After the exchange x is 1 and w is 0.25, so the
  // division by w gives 4.
  EXPECT_EQ(1, UnProject(400, 240, 0.5, kIdentity, proj, viewport, out));
  EXPECT_DOUBLE_EQ(4.0, out.x);
  EXPECT_EQ(0.0, out.y);
  EXPECT_EQ(0.0, out.z);
}

TEST(UnProject, FailuresWriteNothing) {
  const double zeros[16] = {};
  double nanProj[16];
  std::memcpy(nanProj, kIdentity, sizeof nanProj);
  // Element 7 is row 3 of column 1 in column-major order, off the diagonal, so the NaN has to be
  // noticed away from the identity's ones.
  nanProj[7] = kNaN;
  const GLint viewport[4] = {0, 0, 640, 480};
  const GLint noWidth[4] = {0, 0, 0, 480};
  const GLint noHeight[4] = {5, 5, 640, 0};
  // A NaN coordinate reaches w even through identity matrices, because 0 * NaN is NaN and w sums a
  // product with every coordinate. The empty viewports lead there too when the mapping divides by
  // the size: 0 / 0 is NaN at once, while (0 - 5) / 0 is minus infinity, which turns to NaN when
  // multiplied by a zero element.
  struct Case {
    const char* what;
    double wx, wy, wz;
    const double* proj;
    const GLint* viewport;
  } const cases[] = {
      {"all-zero projection", 320, 240, 0.5, zeros, viewport},
      {"NaN in the projection", 320, 240, 0.5, nanProj, viewport},
      {"NaN depth gives a NaN w", 320, 240, kNaN, kIdentity, viewport},
      {"NaN window x gives a NaN w", kNaN, 240, 0.5, kIdentity, viewport},
      {"viewport of zero width", 0, 0, 0.5, kIdentity, noWidth},
      {"viewport of zero height", 0, 0, 0.5, kIdentity, noHeight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vec3 out;
    EXPECT_EQ(0, UnProject(c.wx, c.wy, c.wz, kIdentity, c.proj, c.viewport, out));
    ExpectUntouched(out);
  }
}

// The signs cancel in the mapping: 2 * (0 - 640) / -640 - 1 = 1, so window 0 lands on the far edge
// of the cube instead of the near one.
TEST(UnProject, NegativeViewportSizeIsMirrored) {
  const GLint viewport[4] = {640, 480, -640, -480};
  Vec3 out;
  EXPECT_EQ(1, UnProject(0, 0, 1, kIdentity, kIdentity, viewport, out));
  EXPECT_DOUBLE_EQ(1.0, out.x);
  EXPECT_DOUBLE_EQ(1.0, out.y);
  EXPECT_DOUBLE_EQ(1.0, out.z);
}

// Reference arithmetic in long double (80-bit on this target).
typedef long double Real;

// Column-major r = a x b: a[k * 4 + i] is row i of a, b[c * 4 + k] is column c of b. r is written
// while a and b are still being read, so it must not overlap either.
void ProductL(Real r[16], const Real a[16], const Real b[16]) {
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 4; ++i) {
      Real s = 0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + i] * b[c * 4 + k];
      r[c * 4 + i] = s;
    }
}

// Perspective projection as a symmetric frustum, column-major.
void PerspectiveL(Real p[16], Real fovyDegrees, Real aspect, Real n, Real f) {
  // Dividing by 360 rather than 180 converts to radians and halves the angle in one step. For 90
  // degrees the tangent is 1, so the top edge t equals n.
  const Real t = n * std::tan(fovyDegrees * 3.14159265358979323846L / 360);
  const Real r = t * aspect;
  for (int i = 0; i < 16; ++i) p[i] = 0;
  p[0] = n / r;
  p[5] = n / t;
  // These two depth elements and the -1, which makes w the distance in front of the eye, send the
  // near plane to -1 and the far plane to 1. With n = 1 and f = 3 they are -2 and -3: z = -1 gives
  // (2 - 3) / 1 = -1, and z = -3 gives (6 - 3) / 3 = 1.
  p[10] = -(f + n) / (f - n);
  p[11] = -1;
  p[14] = -2 * f * n / (f - n);
}

// Rotation about a unit axis, then a translation, column-major.
void RigidL(Real m[16], Real ax, Real ay, Real az, Real angle, Real tx, Real ty, Real tz) {
  // The axis need not be of unit length but must not be zero; the caller draws az from 0.1 upwards
  // to keep it so.
  const Real len = std::sqrt(ax * ax + ay * ay + az * az);
  ax /= len, ay /= len, az /= len;
  const Real c = std::cos(angle), s = std::sin(angle), k = 1 - c;
  const Real rot[3][3] = {
      {c + ax * ax * k, ax * ay * k - az * s, ax * az * k + ay * s},
      {ay * ax * k + az * s, c + ay * ay * k, ay * az * k - ax * s},
      {az * ax * k - ay * s, az * ay * k + ax * s, c + az * az * k},
  };
  // rot is written out by rows, as in print, and stored by columns here.
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col) m[col * 4 + r] = rot[r][col];
  m[3] = m[7] = m[11] = 0;
  m[12] = tx, m[13] = ty, m[14] = tz, m[15] = 1;
}

TEST(UnProject, RoundTripOfRandomProjectionsStaysAtRoundingLevel) {
  // The fixed seed makes a build repeat its cases. Another compiler may draw others, since the
  // order in which the uniform() arguments of one call are evaluated is unspecified.
  std::mt19937 rng(20240611);
  auto uniform = [&rng](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  const int kCases = 5000;
  int inside = 0;
  double worst = 0;
  for (int n = 0; n < kCases; ++n) {
    Real projL[16], modelL[16], combined[16];
    // The far plane is at least 5 times the near one, so the depth range below is never empty: 0.6
    // * 5 = 3 near distances against a lower end of 1.5.
    const double nearPlane = uniform(0.1, 2.0), farPlane = nearPlane * uniform(5.0, 200.0);
    PerspectiveL(projL, uniform(20, 120), uniform(0.5, 2.5), nearPlane, farPlane);
    // The model matrix rotates the object about its own origin and places that origin in front
    // of the camera, between the near and far planes.
    const double depth = uniform(nearPlane * 1.5, farPlane * 0.6);
    RigidL(modelL, uniform(-1, 1), uniform(-1, 1), uniform(0.1, 1), uniform(-3.1, 3.1),
           uniform(-0.2, 0.2) * depth, uniform(-0.2, 0.2) * depth, -depth);
    ProductL(combined, projL, modelL);

    const Real obj[4] = {uniform(-1, 1) * depth * 0.1, uniform(-1, 1) * depth * 0.1,
                         uniform(-1, 1) * depth * 0.1, 1};
    Real clip[4];
    for (int i = 0; i < 4; ++i)
      clip[i] = combined[i] * obj[0] + combined[4 + i] * obj[1] + combined[8 + i] * obj[2] +
                combined[12 + i] * obj[3];
    // Sizes start at 100, so truncation to GLint cannot produce an empty viewport.
    const GLint viewport[4] = {
        static_cast<GLint>(uniform(-50, 50)), static_cast<GLint>(uniform(-50, 50)),
        static_cast<GLint>(uniform(100, 2000)), static_cast<GLint>(uniform(100, 2000))};
    // clip[3] is the point's distance in front of the eye. The object offset is at most 0.1 *
    // sqrt(3), about 0.17, of depth, and rotation keeps its length, so the divisor stays above 0.8
    // * depth.
    const Real ndc[3] = {clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3]};
    if (std::fabs(ndc[0]) <= 1 && std::fabs(ndc[1]) <= 1 && std::fabs(ndc[2]) <= 1) ++inside;
    // Everything up to here is in long double; rounding to double happens once, as the window
    // coordinates and matrices become inputs.
    const double wx = static_cast<double>(viewport[0] + (ndc[0] + 1) * viewport[2] / 2);
    const double wy = static_cast<double>(viewport[1] + (ndc[1] + 1) * viewport[3] / 2);
    const double wz = static_cast<double>((ndc[2] + 1) / 2);

    double proj[16], model[16];
    for (int i = 0; i < 16; ++i) {
      proj[i] = static_cast<double>(projL[i]);
      model[i] = static_cast<double>(modelL[i]);
    }
    Vec3 out;
    ASSERT_EQ(1, UnProject(wx, wy, wz, model, proj, viewport, out)) << "case " << n;
    // The depth of a window point carries the least precision: a rounding of wz moves the eye
    // distance d by about d^2/near times the rounding, and x, y follow it. The error is measured
    // against that sensitivity, relative to the object's distance from the camera.
    const double dx = out.x - static_cast<double>(obj[0]);
    const double dy = out.y - static_cast<double>(obj[1]);
    const double dz = out.z - static_cast<double>(obj[2]);
    const double error = std::sqrt(dx * dx + dy * dy + dz * dz);
    // For depth 10 and near plane 1 this is 10 * 11 * 2.2e-16, about 2.4e-14, and the check below
    // allows 16 times that.
    const double scale = depth * (1 + depth / nearPlane) * std::numeric_limits<double>::epsilon();
    worst = std::max(worst, error / scale);
    ASSERT_LE(error, 16 * scale) << "case " << n << ": error " << error;
  }
  // Points outside the volume are checked like the others; this only guards against ranges that
  // would leave few ordinary cases.
  EXPECT_GT(inside, kCases / 2);  // most points lie in the view volume, as real ones do
  // A failed ASSERT in the loop returns from the test, so the worst error is reported only when
  // every case passed.
  RecordProperty("WorstErrorInRoundings", std::to_string(worst));
  std::printf("worst round-trip error: %.2f roundings of the depth\n", worst);
}

TEST(MatrixInverse, IdentityGivesIdentity) {
  double inv[16];
  ASSERT_TRUE(MatrixInverse4d(kIdentity, inv));
  ExpectSameBits(kIdentity, inv, 16);
}

TEST(MatrixInverse, SingularAndNaNMatricesFailAndLeaveTheDestination) {
  // Returns a changed copy of base, indexed column-major. The copy is complete before the call
  // returns, which is why the all-zeros case can pass a pointer into a temporary.
  auto with = [](std::initializer_list<std::pair<int, double>> changes, const double* base) {
    std::array<double, 16> m;
    std::copy(base, base + 16, m.begin());
    for (const auto& c : changes) m[c.first] = c.second;
    return m;
  };
  // Row 1 reads 1, 4, 2, 0 here, the values the equal-rows case puts in row 3. Eliminating column
  // 0 with row 0 turns both into 0, 3.5, 2, -0.5, which then cancel exactly, so the zero pivot is
  // not blurred by rounding.
  const double dense[16] = {2, 1, 0, 3, 1, 4, 1, 0, 0, 2, 5, 1, 1, 0, 2, 6};
  struct Case {
    const char* what;
    std::array<double, 16> m;
  } const cases[] = {
      {"first column of zeros", with({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, dense)},
      // rows 1 and 3 equal: elements (1,c) and (3,c) at c*4+1 and c*4+3
      {"two equal rows", with({{3, 1}, {7, 4}, {11, 2}, {15, 0}}, dense)},
      {"all zeros", with({}, std::array<double, 16>{}.data())},
      {"NaN pivots in column 0", with({{0, kNaN}, {1, kNaN}, {2, kNaN}, {3, kNaN}}, kIdentity)},
      {"NaN pivot in column 1", with({{5, kNaN}}, kIdentity)},
      {"NaN pivot in column 2", with({{10, kNaN}}, kIdentity)},
      {"NaN last pivot", with({{15, kNaN}}, kIdentity)},
      {"NaN off the diagonal", with({{9, kNaN}}, dense)},
      {"zero last pivot", with({{15, 0}}, kIdentity)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double dst[16];
    for (double& d : dst) d = kUntouched;
    EXPECT_FALSE(MatrixInverse4d(c.m.data(), dst));
    for (double d : dst) EXPECT_EQ(kUntouched, d);
  }
}

// Max |(m x inv) - I| computed in long double.
double ResidualFromIdentity(const double* m, const double* inv) {
  double worst = 0;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      Real s = 0;
      // The cast makes the whole product long double; without it the two doubles would be
      // multiplied in their own type.
      for (int k = 0; k < 4; ++k) s += static_cast<Real>(m[k * 4 + r]) * inv[c * 4 + k];
      worst = std::max(worst, static_cast<double>(std::fabs(s - (r == c ? 1 : 0))));
    }
  return worst;
}

TEST(MatrixInverse, InvertsWhateverPivotOrderTheMatrixNeeds) {
  // In the exchanged case element (0,0) is 0, so elimination without row exchanges would divide by
  // zero. In the tiny case the determinant, 1e-1200, underflows to 0 in double although every
  // pivot is usable, so singularity has to be judged pivot by pivot.
  struct Case {
    const char* what;
    double m[16];
  } const cases[] = {
      // column 0 holds 2, -2, 2, -2: every pivot comparison on it meets a tie
      {"tie with opposite signs", {2, -2, 2, -2, 1, 3, 0, 1, 0, 1, 4, 2, 1, 0, 1, 5}},
      {"largest pivot in the last row", {1, 2, 3, 9, 0, 1, 4, 2, 5, 6, 0, 1, 1, 0, 2, 3}},
      {"x and w exchanged", {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0}},
      {"perspective", {1.299, 0, 0, 0, 0, 1.732, 0, 0, 0, 0, -1.02, -1, 0, 0, -2.02, 0}},
      {"tiny but non-zero pivots",
       {1e-300, 0, 0, 0, 0, 1e-300, 0, 0, 0, 0, 1e-300, 0, 0, 0, 0, 1e-300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double inv[16];
    ASSERT_TRUE(MatrixInverse4d(c.m, inv));
    if (c.m[0] == 1e-300) {
      EXPECT_DOUBLE_EQ(1e300, inv[0]);
      EXPECT_DOUBLE_EQ(1e300, inv[15]);
    } else {
      // An absolute bound of about 45 double roundings, suited to matrices whose elements are of
      // ordinary size, as these are.
      EXPECT_LT(ResidualFromIdentity(c.m, inv), 1e-14);
    }
  }
}

TEST(MatrixProduct, ComputesRowsOfTheLeftTimesColumnsOfTheRight) {
  // Translation by (1, 2, 3) times scale by (2, 3, 4): scales first, then translates.
  const double translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  const double scale[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
  const double expected[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
  double r[16];
  // The operand order shows in the last column: it stays 1, 2, 3 here, while scale x translate
  // would give 2, 6, 12.
  MatrixProduct4d(r, translate, scale);
  ExpectSameBits(expected, r, 16);
}

TEST(MatrixProduct, ResultMayBeStoredOverEitherOperand) {
  double a[16], b[16];
  // Most of these values are inexact, so the products round, and matching bits means the
  // overlapping calls do the same arithmetic as the separate one.
  for (int i = 0; i < 16; ++i) {
    a[i] = 1.0 / (i + 1) - 0.3 * i;
    b[i] = std::sqrt(i + 2.0) * (i % 3 == 0 ? -1 : 1);
  }
  double separate[16];
  MatrixProduct4d(separate, a, b);

  double overLeft[16], overRight[16], square[16], squareOverBoth[16];
  std::memcpy(overLeft, a, sizeof a);
  MatrixProduct4d(overLeft, overLeft, b);
  ExpectSameBits(separate, overLeft, 16);

  std::memcpy(overRight, b, sizeof b);
  MatrixProduct4d(overRight, a, overRight);
  ExpectSameBits(separate, overRight, 16);

  MatrixProduct4d(square, a, a);
  std::memcpy(squareOverBoth, a, sizeof a);
  // All three arguments are one array, so a result element stored too early would spoil both
  // operands.
  MatrixProduct4d(squareOverBoth, squareOverBoth, squareOverBoth);
  ExpectSameBits(square, squareOverBoth, 16);
}

TEST(MatrixTransform, MultipliesTheMatrixByAColumnVector) {
  // Being unsymmetric, m exposes a transposed product: o[0] is 20.5, while reading m by rows would
  // give 1 - 2 + 6 + 2 = 7. Every term is exact in binary, so the bits can be compared.
  const double m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const double p[4] = {1, -1, 2, 0.5};
  double o[4];
  MatrixTransform4d(o, m, p);
  // o[i] = m[i] - m[4+i] + 2 m[8+i] + 0.5 m[12+i]
  const double expected[4] = {1 - 5 + 18 + 6.5, 2 - 6 + 20 + 7, 3 - 7 + 22 + 7.5, 4 - 8 + 24 + 8};
  ExpectSameBits(expected, o, 4);
}

}  // namespace
