// The three matrix helpers of the unprojection: product, inverse and transform of 4x4 doubles.
// The inverse is straight-line code on four working rows of eight doubles [matrix | identity].
#include "viewmath/matrix.h"

#include <cstring>
#include <utility>

void MatrixProduct4d(double result[16], const double a[16], const double b[16])
{
  double t[16];
  for (int j = 0; j < 4; ++j) {
    const double* bj = b + j * 4;  // column j of b
    for (int i = 0; i < 4; ++i)
      t[j * 4 + i] = a[i] * bj[0] + a[4 + i] * bj[1] + a[8 + i] * bj[2] + a[12 + i] * bj[3];
  }
  std::memcpy(result, t, sizeof t);
}

void MatrixTransform4d(double o[4], const double m[16], const double p[4])
{
  const double x = p[0], y = p[1], z = p[2], w = p[3];
  for (int i = 0; i < 4; ++i)
    o[i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i] * w;
}

namespace {

// Swaps the row references upper and lower unless the upper row is at least as large in column c;
// on equal magnitudes the upper row stays. A NaN never counts as at least as large.
inline void PivotPair(double*& lower, double*& upper, int c)
{
  if (!(Magnitude(upper[c]) >= Magnitude(lower[c])))
    std::swap(lower, upper);
}

// Rk[j] -= mk * pivot[j] for the three rows below the pivot row in column j.
inline void Eliminate3(double* r1, double* r2, double* r3, double m1, double m2, double m3,
                       const double* pivot, int j)
{
  r1[j] -= m1 * pivot[j];
  r2[j] -= m2 * pivot[j];
  r3[j] -= m3 * pivot[j];
}

inline void Eliminate2(double* r2, double* r3, double m2, double m3, const double* pivot, int j)
{
  r2[j] -= m2 * pivot[j];
  r3[j] -= m3 * pivot[j];
}

// Back substitution of identity column j, given the reciprocals of the four diagonal pivots.
inline void BackSubstitute(double* r0, double* r1, double* r2, double* r3,
                           double s0, double s1, double s2, double s3, int j)
{
  r3[j] = s3 * r3[j];
  r2[j] = s2 * (r2[j] - r3[j] * r2[3]);
  r1[j] -= r3[j] * r1[3];
  r0[j] -= r3[j] * r0[3];
  r1[j] = s1 * (r1[j] - r2[j] * r1[2]);
  r0[j] -= r2[j] * r0[2];
  r0[j] = s0 * (r0[j] - r1[j] * r0[1]);
}

// Stores the identity half of working row r as row i of the column-major result.
inline void WriteRow(double* dst, const double* r, int i)
{
  dst[i] = r[4];
  dst[4 + i] = r[5];
  dst[8 + i] = r[6];
  dst[12 + i] = r[7];
}

}  // namespace

bool MatrixInverse4d(const double src[16], double dst[16])
{
  double rows[4][8] = {
    {src[0], src[4], src[8], src[12], 1.0, 0.0, 0.0, 0.0},
    {src[1], src[5], src[9], src[13], 0.0, 1.0, 0.0, 0.0},
    {src[2], src[6], src[10], src[14], 0.0, 0.0, 1.0, 0.0},
    {src[3], src[7], src[11], src[15], 0.0, 0.0, 0.0, 1.0},
  };
  double* r0 = rows[0];
  double* r1 = rows[1];
  double* r2 = rows[2];
  double* r3 = rows[3];

  // Column 0: bubble a row of largest magnitude up to R0 by exchanges of adjacent references.
  PivotPair(r3, r2, 0);
  PivotPair(r2, r1, 0);
  PivotPair(r1, r0, 0);
  if (IsZeroOrNaN(r0[0]))
    return false;
  {
    const double m1 = r1[0] / r0[0], m2 = r2[0] / r0[0], m3 = r3[0] / r0[0];
    Eliminate3(r1, r2, r3, m1, m2, m3, r0, 1);
    Eliminate3(r1, r2, r3, m1, m2, m3, r0, 2);
    Eliminate3(r1, r2, r3, m1, m2, m3, r0, 3);
    // The identity half is still mostly zeros; a zero in the pivot row changes nothing below it.
    if (!IsZeroOrNaN(r0[4])) Eliminate3(r1, r2, r3, m1, m2, m3, r0, 4);
    if (!IsZeroOrNaN(r0[5])) Eliminate3(r1, r2, r3, m1, m2, m3, r0, 5);
    if (!IsZeroOrNaN(r0[6])) Eliminate3(r1, r2, r3, m1, m2, m3, r0, 6);
    if (!IsZeroOrNaN(r0[7])) Eliminate3(r1, r2, r3, m1, m2, m3, r0, 7);
  }

  // Column 1.
  PivotPair(r3, r2, 1);
  PivotPair(r2, r1, 1);
  if (IsZeroOrNaN(r1[1]))
    return false;
  {
    const double m2 = r2[1] / r1[1], m3 = r3[1] / r1[1];
    Eliminate2(r2, r3, m2, m3, r1, 2);
    Eliminate2(r2, r3, m2, m3, r1, 3);
    if (!IsZeroOrNaN(r1[4])) Eliminate2(r2, r3, m2, m3, r1, 4);
    if (!IsZeroOrNaN(r1[5])) Eliminate2(r2, r3, m2, m3, r1, 5);
    if (!IsZeroOrNaN(r1[6])) Eliminate2(r2, r3, m2, m3, r1, 6);
    if (!IsZeroOrNaN(r1[7])) Eliminate2(r2, r3, m2, m3, r1, 7);
  }

  // Column 2; by now the identity half is dense, so nothing is skipped.
  PivotPair(r3, r2, 2);
  if (IsZeroOrNaN(r2[2]))
    return false;
  {
    const double m3 = r3[2] / r2[2];
    r3[3] -= m3 * r2[3];
    r3[4] -= m3 * r2[4];
    r3[5] -= m3 * r2[5];
    r3[6] -= m3 * r2[6];
    r3[7] -= m3 * r2[7];
  }

  if (IsZeroOrNaN(r3[3]))
    return false;

  // Back substitution with one reciprocal per row; the diagonal pivots are final by now.
  const double s3 = 1.0 / r3[3], s2 = 1.0 / r2[2], s1 = 1.0 / r1[1], s0 = 1.0 / r0[0];
  BackSubstitute(r0, r1, r2, r3, s0, s1, s2, s3, 4);
  BackSubstitute(r0, r1, r2, r3, s0, s1, s2, s3, 5);
  BackSubstitute(r0, r1, r2, r3, s0, s1, s2, s3, 6);
  BackSubstitute(r0, r1, r2, r3, s0, s1, s2, s3, 7);

  // Row i of the inverse is the right half of Ri, with the references as the exchanges left them.
  WriteRow(dst, r0, 0);
  WriteRow(dst, r1, 1);
  WriteRow(dst, r2, 2);
  WriteRow(dst, r3, 3);
  return true;
}
