// The three matrix helpers of the unprojection: product, inverse and transform of 4x4 doubles.
// The inverse is straight-line code on four working rows of eight doubles [matrix | identity];
// adjacent columns are computed as SSE2 pairs, each lane doing exactly the scalar arithmetic.
#include "viewmath/matrix.h"

#include <cstring>
#include <utility>

namespace {

// Two adjacent doubles, operated on together.
typedef double Pair __attribute__((vector_size(16)));

inline Pair LoadPair(const double* p) {
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void StorePair(double* p, Pair v) { std::memcpy(p, &v, sizeof v); }

}  // namespace

void MatrixProduct4d(double result[16], const double a[16], const double b[16]) {
  // Column k of a, split into rows 0-1 and rows 2-3.
  const Pair a0 = LoadPair(a), a1 = LoadPair(a + 4), a2 = LoadPair(a + 8), a3 = LoadPair(a + 12);
  const Pair a0h = LoadPair(a + 2), a1h = LoadPair(a + 6);
  const Pair a2h = LoadPair(a + 10), a3h = LoadPair(a + 14);
  double t[16];
  for (int j = 0; j < 4; ++j) {
    const double* bj = b + j * 4;  // column j of b
    StorePair(t + j * 4, a0 * bj[0] + a1 * bj[1] + a2 * bj[2] + a3 * bj[3]);
    StorePair(t + j * 4 + 2, a0h * bj[0] + a1h * bj[1] + a2h * bj[2] + a3h * bj[3]);
  }
  std::memcpy(result, t, sizeof t);
}

void MatrixTransform4d(double o[4], const double m[16], const double p[4]) {
  const double x = p[0], y = p[1], z = p[2], w = p[3];
  for (int i = 0; i < 4; ++i) o[i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i] * w;
}

namespace {

// Swaps the row references upper and lower unless the upper row is at least as large in column c;
// on equal magnitudes the upper row stays. A NaN never counts as at least as large.
inline void PivotPair(double*& lower, double*& upper, int c) {
  if (!(Magnitude(upper[c]) >= Magnitude(lower[c]))) std::swap(lower, upper);
}

// Rk[j] -= mk * pivot[j] for the three rows below the pivot row, in column j.
inline void Eliminate3(double* __restrict r1, double* __restrict r2, double* __restrict r3,
                       double m1, double m2, double m3, const double* __restrict pivot, int j) {
  r1[j] -= m1 * pivot[j];
  r2[j] -= m2 * pivot[j];
  r3[j] -= m3 * pivot[j];
}

// The same in columns j and j + 1.
inline void Eliminate3Pair(double* r1, double* r2, double* r3, double m1, double m2, double m3,
                           const double* pivot, int j) {
  const Pair p = LoadPair(pivot + j);
  StorePair(r1 + j, LoadPair(r1 + j) - m1 * p);
  StorePair(r2 + j, LoadPair(r2 + j) - m2 * p);
  StorePair(r3 + j, LoadPair(r3 + j) - m3 * p);
}

// Rk[j] -= mk * pivot[j] for the two rows below the pivot row, in column j.
inline void Eliminate2(double* __restrict r2, double* __restrict r3, double m2, double m3,
                       const double* __restrict pivot, int j) {
  r2[j] -= m2 * pivot[j];
  r3[j] -= m3 * pivot[j];
}

// Back substitution of the identity columns h and h + 1 with the reciprocals s0..s3 of the
// diagonal pivots; stores the results as columns h - 4 and h - 3 of the inverse.
inline void BackSubstitute(const double* r0, const double* r1, const double* r2, const double* r3,
                           double s0, double s1, double s2, double s3, int h, double* dst) {
  const Pair x3 = s3 * LoadPair(r3 + h);
  const Pair x2 = s2 * (LoadPair(r2 + h) - x3 * r2[3]);
  Pair y1 = LoadPair(r1 + h) - x3 * r1[3];
  Pair y0 = LoadPair(r0 + h) - x3 * r0[3];
  const Pair x1 = s1 * (y1 - x2 * r1[2]);
  y0 = y0 - x2 * r0[2];
  const Pair x0 = s0 * (y0 - x1 * r0[1]);
  // Row i of the inverse is the right half of Ri: column c is (R0[4+c], R1[4+c], R2[4+c], R3[4+c]).
  double* column = dst + (h - 4) * 4;
  StorePair(column, Pair{x0[0], x1[0]});
  StorePair(column + 2, Pair{x2[0], x3[0]});
  StorePair(column + 4, Pair{x0[1], x1[1]});
  StorePair(column + 6, Pair{x2[1], x3[1]});
}

}  // namespace

bool MatrixInverse4d(const double src[16], double dst[16]) {
  // Filled element by element: an initializer list would have the compiler clear the whole
  // array with a string instruction first, which costs more than the rest of the set-up.
  alignas(16) double rows[4][8];
  for (int i = 0; i < 4; ++i) {
    rows[i][0] = src[i];
    rows[i][1] = src[4 + i];
    rows[i][2] = src[8 + i];
    rows[i][3] = src[12 + i];
    rows[i][4] = i == 0 ? 1.0 : 0.0;
    rows[i][5] = i == 1 ? 1.0 : 0.0;
    rows[i][6] = i == 2 ? 1.0 : 0.0;
    rows[i][7] = i == 3 ? 1.0 : 0.0;
  }
  double* r0 = rows[0];
  double* r1 = rows[1];
  double* r2 = rows[2];
  double* r3 = rows[3];

  // Column 0: bubble a row of largest magnitude up to R0 by exchanges of adjacent references.
  PivotPair(r3, r2, 0);
  PivotPair(r2, r1, 0);
  PivotPair(r1, r0, 0);
  if (IsZeroOrNaN(r0[0])) return false;
  {
    const double m1 = r1[0] / r0[0], m2 = r2[0] / r0[0], m3 = r3[0] / r0[0];
    Eliminate3(r1, r2, r3, m1, m2, m3, r0, 1);
    Eliminate3Pair(r1, r2, r3, m1, m2, m3, r0, 2);
    // The identity half is still mostly zeros; a zero in the pivot row changes nothing below it.
    if (!IsZeroOrNaN(r0[4])) Eliminate3(r1, r2, r3, m1, m2, m3, r0, 4);
    if (!IsZeroOrNaN(r0[5])) Eliminate3(r1, r2, r3, m1, m2, m3, r0, 5);
    if (!IsZeroOrNaN(r0[6])) Eliminate3(r1, r2, r3, m1, m2, m3, r0, 6);
    if (!IsZeroOrNaN(r0[7])) Eliminate3(r1, r2, r3, m1, m2, m3, r0, 7);
  }

  // Column 1.
  PivotPair(r3, r2, 1);
  PivotPair(r2, r1, 1);
  if (IsZeroOrNaN(r1[1])) return false;
  {
    const double m2 = r2[1] / r1[1], m3 = r3[1] / r1[1];
    const Pair p = LoadPair(r1 + 2);
    StorePair(r2 + 2, LoadPair(r2 + 2) - m2 * p);
    StorePair(r3 + 2, LoadPair(r3 + 2) - m3 * p);
    if (!IsZeroOrNaN(r1[4])) Eliminate2(r2, r3, m2, m3, r1, 4);
    if (!IsZeroOrNaN(r1[5])) Eliminate2(r2, r3, m2, m3, r1, 5);
    if (!IsZeroOrNaN(r1[6])) Eliminate2(r2, r3, m2, m3, r1, 6);
    if (!IsZeroOrNaN(r1[7])) Eliminate2(r2, r3, m2, m3, r1, 7);
  }

  // Column 2; by now the identity half is dense, so nothing is skipped.
  PivotPair(r3, r2, 2);
  if (IsZeroOrNaN(r2[2])) return false;
  {
    const double m3 = r3[2] / r2[2];
    r3[3] -= m3 * r2[3];
    StorePair(r3 + 4, LoadPair(r3 + 4) - m3 * LoadPair(r2 + 4));
    StorePair(r3 + 6, LoadPair(r3 + 6) - m3 * LoadPair(r2 + 6));
  }

  if (IsZeroOrNaN(r3[3])) return false;

  // Back substitution with one reciprocal per row; the diagonal pivots are final by now. The
  // results go straight to dst, row i of the inverse coming from Ri as the exchanges left it.
  const double s3 = 1.0 / r3[3], s2 = 1.0 / r2[2], s1 = 1.0 / r1[1], s0 = 1.0 / r0[0];
  BackSubstitute(r0, r1, r2, r3, s0, s1, s2, s3, 4, dst);
  BackSubstitute(r0, r1, r2, r3, s0, s1, s2, s3, 6, dst);
  return true;
}
