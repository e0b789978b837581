// The paired (SSE2) product and inverse give, bit for bit, what one double operation after another
// in the fixed summation and elimination order gives: plain scalar references written here, run
// on many matrices, including zeros of both signs, magnitude ties, infinities and NaNs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

#include "Drevik.h"
#include "viewmath/matrix.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kUntouched = -12345.678;

// Zero as every test against zero counts it: either sign, or not a number.
bool ReferenceIsZero(double x) { return x == 0.0 || x != x; }

// T(i,j) = a(i,0) b(0,j) + a(i,1) b(1,j) + a(i,2) b(2,j) + a(i,3) b(3,j), left to right.
void ReferenceProduct(double result[16], const double a[16], const double b[16]) {
  double t[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = a[0 * 4 + i] * b[j * 4 + 0];
      s = s + a[1 * 4 + i] * b[j * 4 + 1];
      s = s + a[2 * 4 + i] * b[j * 4 + 2];
      s = s + a[3 * 4 + i] * b[j * 4 + 3];
      t[j * 4 + i] = s;
    }
  std::memcpy(result, t, sizeof t);
}

// Gauss-Jordan on [src | identity], one scalar operation at a time, rows reached through R[0..3].
bool ReferenceInverse(const double src[16], double dst[16]) {
  double rows[4][8];
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) {
      rows[i][k] = src[k * 4 + i];
      rows[i][4 + k] = i == k ? 1.0 : 0.0;
    }
  double* R[4] = {rows[0], rows[1], rows[2], rows[3]};
  // Exchange (Rp, Rq) unless |Rq[c]| >= |Rp[c]|.
  auto exchange = [&R](int p, int q, int c) {
    if (!(std::fabs(R[q][c]) >= std::fabs(R[p][c]))) std::swap(R[p], R[q]);
  };

  exchange(3, 2, 0);
  exchange(2, 1, 0);
  exchange(1, 0, 0);
  if (ReferenceIsZero(R[0][0])) return false;
  double m[4];
  for (int k = 1; k <= 3; ++k) m[k] = R[k][0] / R[0][0];
  for (int j = 1; j <= 3; ++j)
    for (int k = 1; k <= 3; ++k) R[k][j] = R[k][j] - m[k] * R[0][j];
  for (int j = 4; j <= 7; ++j)
    if (!ReferenceIsZero(R[0][j]))
      for (int k = 1; k <= 3; ++k) R[k][j] = R[k][j] - m[k] * R[0][j];

  exchange(3, 2, 1);
  exchange(2, 1, 1);
  if (ReferenceIsZero(R[1][1])) return false;
  for (int k = 2; k <= 3; ++k) m[k] = R[k][1] / R[1][1];
  for (int j = 2; j <= 3; ++j)
    for (int k = 2; k <= 3; ++k) R[k][j] = R[k][j] - m[k] * R[1][j];
  for (int j = 4; j <= 7; ++j)
    if (!ReferenceIsZero(R[1][j]))
      for (int k = 2; k <= 3; ++k) R[k][j] = R[k][j] - m[k] * R[1][j];

  exchange(3, 2, 2);
  if (ReferenceIsZero(R[2][2])) return false;
  m[3] = R[3][2] / R[2][2];
  for (int j = 3; j <= 7; ++j) R[3][j] = R[3][j] - m[3] * R[2][j];

  if (ReferenceIsZero(R[3][3])) return false;

  for (int j = 4; j <= 7; ++j) {
    double s = 1.0 / R[3][3];
    R[3][j] = s * R[3][j];
    s = 1.0 / R[2][2];
    R[2][j] = s * (R[2][j] - R[3][j] * R[2][3]);
    R[1][j] = R[1][j] - R[3][j] * R[1][3];
    R[0][j] = R[0][j] - R[3][j] * R[0][3];
    s = 1.0 / R[1][1];
    R[1][j] = s * (R[1][j] - R[2][j] * R[1][2]);
    R[0][j] = R[0][j] - R[2][j] * R[0][2];
    s = 1.0 / R[0][0];
    R[0][j] = s * (R[0][j] - R[1][j] * R[0][1]);
  }
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 4; ++c) dst[c * 4 + i] = R[i][4 + c];
  return true;
}

// The unprojection composed of the references.
GLint ReferenceUnProject(double wx, double wy, double wz, const double model[16],
                         const double proj[16], const GLint viewport[4], double out[3]) {
  const double vx = viewport[0], vy = viewport[1], vw = viewport[2], vh = viewport[3];
  const double n[4] = {((wx - vx) * 2.0) / vw - 1.0, ((wy - vy) * 2.0) / vh - 1.0, 2.0 * wz - 1.0,
                       1.0};
  double a[16], inv[16];
  ReferenceProduct(a, proj, model);
  if (!ReferenceInverse(a, inv)) return 0;
  double o[4];
  for (int i = 0; i < 4; ++i)
    o[i] = inv[i] * n[0] + inv[4 + i] * n[1] + inv[8 + i] * n[2] + inv[12 + i] * n[3];
  if (ReferenceIsZero(o[3])) return 0;
  out[0] = o[0] / o[3];
  out[1] = o[1] / o[3];
  out[2] = o[2] / o[3];
  return 1;
}

// Same bits, or both NaN (which NaN an operation with two NaN operands gives depends on the
// order the compiler puts the operands of a commutative operation in).
bool SameValue(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b);
}

// Matrices of several kinds, each element drawn from the kind's mixture.
class MatrixSource {
 public:
  enum Kind {
    kDense,      // uniform in (-10, 10)
    kSmallInts,  // -2..2: exact ties of magnitude, exact zero pivots, singular matrices
    kSparse,     // mostly zeros of either sign, so the zero skipping decides
    kWideRange,  // magnitudes from 1e-300 to 1e300, subnormals
    kNonFinite,  // a sprinkling of infinities and NaNs
    kKinds
  };

  explicit MatrixSource(unsigned start) : rng_(start) {}

  double Element(Kind kind) {
    const int pick = Int(0, 99);
    switch (kind) {
      case kDense:
        return Uniform(-10, 10);
      case kSmallInts:
        return Int(-2, 2);
      case kSparse:
        return pick < 40 ? 0.0 : pick < 70 ? -0.0 : pick < 85 ? 1.0 : Uniform(-3, 3);
      case kWideRange:
        return pick < 10 ? std::numeric_limits<double>::denorm_min() * Int(-9, 9)
                         : (Int(0, 1) ? 1 : -1) * std::pow(10.0, Uniform(-300, 300));
      case kNonFinite:
        return pick < 3    ? kNaN
               : pick < 6  ? kInf
               : pick < 9  ? -kInf
               : pick < 20 ? 0.0
                           : Uniform(-5, 5);
      default:
        return 0;
    }
  }

  void Fill(double m[16], Kind kind) {
    for (int i = 0; i < 16; ++i) m[i] = Element(kind);
  }

  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  double Uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng_);
  }

 private:
  std::mt19937 rng_;
};

const int kMatricesPerKind = 40000;

TEST(ScalarOrder, ProductMatchesTheScalarSumsBitForBit) {
  MatrixSource source(101);
  for (int kind = 0; kind < MatrixSource::kKinds; ++kind)
    for (int n = 0; n < kMatricesPerKind; ++n) {
      double a[16], b[16], expected[16], actual[16];
      source.Fill(a, MatrixSource::Kind(kind));
      source.Fill(b, MatrixSource::Kind(kind));
      ReferenceProduct(expected, a, b);
      MatrixProduct4d(actual, a, b);
      for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(SameValue(expected[i], actual[i]))
            << "kind " << kind << ", matrix " << n << ", element " << i << ": " << expected[i]
            << " expected, " << actual[i] << " computed";
    }
}

TEST(ScalarOrder, InverseMatchesTheScalarEliminationBitForBit) {
  MatrixSource source(202);
  for (int kind = 0; kind < MatrixSource::kKinds; ++kind) {
    int inverted = 0, singular = 0;
    for (int n = 0; n < kMatricesPerKind; ++n) {
      double m[16], expected[16], actual[16];
      source.Fill(m, MatrixSource::Kind(kind));
      for (int i = 0; i < 16; ++i) expected[i] = actual[i] = kUntouched;
      const bool ok = ReferenceInverse(m, expected);
      ASSERT_EQ(ok, MatrixInverse4d(m, actual)) << "kind " << kind << ", matrix " << n;
      ++(ok ? inverted : singular);
      for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(SameValue(expected[i], actual[i]))
            << "kind " << kind << ", matrix " << n << ", element " << i << ": " << expected[i]
            << " expected, " << actual[i] << " computed";
    }
    // Both roads are taken often in every kind but the dense one, where singular is rare.
    EXPECT_GT(inverted, kMatricesPerKind / 10) << "kind " << kind;
    if (kind == MatrixSource::kSmallInts || kind == MatrixSource::kSparse ||
        kind == MatrixSource::kNonFinite) {
      EXPECT_GT(singular, kMatricesPerKind / 100) << "kind " << kind;
    }
  }
}

// The unprojection's inverse of a product, which writes the product straight into the working rows
// of the elimination, against the product stored and then inverted.
TEST(ScalarOrder, InverseOfProductMatchesTheProductThenTheInverseBitForBit) {
  MatrixSource source(404);
  for (int kind = 0; kind < MatrixSource::kKinds; ++kind)
    for (int n = 0; n < kMatricesPerKind / 4; ++n) {
      double a[16], b[16], product[16], expected[16], actual[16];
      source.Fill(a, MatrixSource::Kind(kind));
      source.Fill(b, MatrixSource::Kind(kind));
      for (int i = 0; i < 16; ++i) expected[i] = actual[i] = kUntouched;
      ReferenceProduct(product, a, b);
      ASSERT_EQ(ReferenceInverse(product, expected), InverseOfProduct4d(a, b, actual))
          << "kind " << kind << ", case " << n;
      for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(SameValue(expected[i], actual[i]))
            << "kind " << kind << ", case " << n << ", element " << i;
    }
}

TEST(ScalarOrder, UnProjectMatchesTheScalarCompositionBitForBit) {
  MatrixSource source(303);
  for (int kind = 0; kind < MatrixSource::kKinds; ++kind)
    for (int n = 0; n < kMatricesPerKind / 4; ++n) {
      double model[16], proj[16];
      source.Fill(model, MatrixSource::Kind(kind));
      source.Fill(proj, MatrixSource::Kind(kind));
      const GLint viewport[4] = {source.Int(-100, 100), source.Int(-100, 100),
                                 source.Int(-2000, 2000) | 1, source.Int(-2000, 2000) | 1};
      const double wx = source.Uniform(-500, 2500), wy = source.Uniform(-500, 2500);
      const double wz = source.Uniform(-0.5, 1.5);
      double expected[3] = {kUntouched, kUntouched, kUntouched};
      double actual[3] = {kUntouched, kUntouched, kUntouched};
      ASSERT_EQ(
          ReferenceUnProject(wx, wy, wz, model, proj, viewport, expected),
          dvkuUnProject(wx, wy, wz, model, proj, viewport, &actual[0], &actual[1], &actual[2]))
          << "kind " << kind << ", case " << n;
      for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(SameValue(expected[i], actual[i]))
            << "kind " << kind << ", case " << n << ", coordinate " << i;
    }
}

}  // namespace
