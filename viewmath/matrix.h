// Matrix helpers behind dvkuUnProject: 4x4 double matrices in column-major order (row r, column c
// at index c*4 + r) and 4-component column vectors. Internal to the package; tests include it too.
//
// The inverse is Gauss-Jordan elimination with partial pivoting on four working rows of eight
// doubles [matrix | identity], straight-line code in which adjacent columns are computed as SSE2
// pairs, each lane doing exactly the scalar arithmetic. It is inline here so that the
// unprojection runs product, inverse and transform as one function: the product is written
// straight into the working rows, and nothing passes through memory between the steps but the
// rows themselves.
#ifndef DREVIK_VIEWMATH_MATRIX_H
#define DREVIK_VIEWMATH_MATRIX_H

#include <cstring>
#include <utility>

// |x|. mingw's <math.h> gives fabs an x87 instruction in inline assembly, which sends every SSE2
// value through memory and the x87 stack; the builtin is a single mask operation.
inline double Magnitude(double x) { return __builtin_fabs(x); }

// True for +0, -0 and every NaN. Every ordered comparison with a NaN is false, so "not greater
// than zero in magnitude" counts a NaN as zero. Neither x == 0.0 nor !(x != 0.0) does: NaN != 0.0
// is true, and both would let a NaN through as a usable divisor.
inline bool IsZeroOrNaN(double x) { return !(Magnitude(x) > 0.0); }

// result = a * b. The product goes through a temporary, so result may be the storage of a or b.
void MatrixProduct4d(double result[16], const double a[16], const double b[16]);

// dst = inverse of src. Returns false, leaving dst untouched, when a pivot is exactly zero (or
// NaN): there is no tolerance for small pivots.
bool MatrixInverse4d(const double src[16], double dst[16]);

// o = m * p. o must not be the storage of p: its components are stored one after another.
inline void MatrixTransform4d(double o[4], const double m[16], const double p[4]) {
  const double x = p[0], y = p[1], z = p[2], w = p[3];
  for (int i = 0; i < 4; ++i) o[i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i] * w;
}

namespace matrix_detail {

#define DREVIK_MATRIX_INLINE inline __attribute__((always_inline))

// Two adjacent doubles, operated on together.
typedef double Pair __attribute__((vector_size(16)));

DREVIK_MATRIX_INLINE Pair LoadPair(const double* p) {
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

DREVIK_MATRIX_INLINE void StorePair(double* p, Pair v) { std::memcpy(p, &v, sizeof v); }

// The working rows of an inversion: row i of the matrix in [0..3], row i of the identity in
// [4..7].
typedef double WorkingRows[4][8];

DREVIK_MATRIX_INLINE void SetIdentityHalf(WorkingRows rows) {
  // Element by element: an initializer list would have the compiler clear the whole array with
  // a string instruction first, which costs more than the rest of the set-up.
  for (int i = 0; i < 4; ++i) {
    rows[i][4] = i == 0 ? 1.0 : 0.0;
    rows[i][5] = i == 1 ? 1.0 : 0.0;
    rows[i][6] = i == 2 ? 1.0 : 0.0;
    rows[i][7] = i == 3 ? 1.0 : 0.0;
  }
}

// rows = [a * b | identity]. Element (i, j) is a(i,0) b(0,j) + a(i,1) b(1,j) + a(i,2) b(2,j) +
// a(i,3) b(3,j), left to right; columns j and j + 1 of a row are one pair.
DREVIK_MATRIX_INLINE void SetProductRows(WorkingRows rows, const double a[16], const double b[16]) {
  Pair left[4], right[4];  // row k of b: columns 0-1 and columns 2-3
  for (int k = 0; k < 4; ++k) {
    left[k] = Pair{b[k], b[4 + k]};
    right[k] = Pair{b[8 + k], b[12 + k]};
  }
  for (int i = 0; i < 4; ++i) {
    const double a0 = a[i], a1 = a[4 + i], a2 = a[8 + i], a3 = a[12 + i];
    StorePair(rows[i], a0 * left[0] + a1 * left[1] + a2 * left[2] + a3 * left[3]);
    StorePair(rows[i] + 2, a0 * right[0] + a1 * right[1] + a2 * right[2] + a3 * right[3]);
  }
  SetIdentityHalf(rows);
}

// Swaps the row references upper and lower unless the upper row is at least as large in column c;
// on equal magnitudes the upper row stays. A NaN never counts as at least as large.
DREVIK_MATRIX_INLINE void PivotPair(double*& lower, double*& upper, int c) {
  if (!(Magnitude(upper[c]) >= Magnitude(lower[c]))) std::swap(lower, upper);
}

// Rk[j..j+1] -= mk * pivot[j..j+1] for the rows k below the pivot row.
DREVIK_MATRIX_INLINE void Eliminate3Pair(double* r1, double* r2, double* r3, double m1, double m2,
                                         double m3, const double* pivot, int j) {
  const Pair p = LoadPair(pivot + j);
  StorePair(r1 + j, LoadPair(r1 + j) - m1 * p);
  StorePair(r2 + j, LoadPair(r2 + j) - m2 * p);
  StorePair(r3 + j, LoadPair(r3 + j) - m3 * p);
}

DREVIK_MATRIX_INLINE void Eliminate2Pair(double* r2, double* r3, double m2, double m3,
                                         const double* pivot, int j) {
  const Pair p = LoadPair(pivot + j);
  StorePair(r2 + j, LoadPair(r2 + j) - m2 * p);
  StorePair(r3 + j, LoadPair(r3 + j) - m3 * p);
}

// Back substitution of the identity columns h and h + 1 with the reciprocals s0..s3 of the
// diagonal pivots; stores the results as columns h - 4 and h - 3 of the inverse.
DREVIK_MATRIX_INLINE void BackSubstitute(const double* r0, const double* r1, const double* r2,
                                         const double* r3, double s0, double s1, double s2,
                                         double s3, int h, double* dst) {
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

// dst = inverse of the left half of rows, which the elimination overwrites. Returns false,
// leaving dst untouched, when a pivot is exactly zero (or NaN).
//
// Every row is eliminated in all seven columns to its right, the zeros of the identity half
// included: subtracting m * (+0) from an element of that half leaves it as it is, since none is
// -0 and every multiplier lies in [-1, 1] (partial pivoting) or is a NaN, which ends in a NaN
// pivot and so in failure anyway.
DREVIK_MATRIX_INLINE bool InvertRows(WorkingRows rows, double dst[16]) {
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
    r1[1] -= m1 * r0[1];
    r2[1] -= m2 * r0[1];
    r3[1] -= m3 * r0[1];
    Eliminate3Pair(r1, r2, r3, m1, m2, m3, r0, 2);
    Eliminate3Pair(r1, r2, r3, m1, m2, m3, r0, 4);
    Eliminate3Pair(r1, r2, r3, m1, m2, m3, r0, 6);
  }

  // Column 1.
  PivotPair(r3, r2, 1);
  PivotPair(r2, r1, 1);
  if (IsZeroOrNaN(r1[1])) return false;
  {
    const double m2 = r2[1] / r1[1], m3 = r3[1] / r1[1];
    Eliminate2Pair(r2, r3, m2, m3, r1, 2);
    Eliminate2Pair(r2, r3, m2, m3, r1, 4);
    Eliminate2Pair(r2, r3, m2, m3, r1, 6);
  }

  // Column 2.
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

#undef DREVIK_MATRIX_INLINE

}  // namespace matrix_detail

// dst = inverse of a * b, with exactly the roundings of MatrixProduct4d then MatrixInverse4d.
// Returns false, leaving dst untouched, where MatrixInverse4d would. Always inlined: called as a
// function, it would store the inverse for its caller to load again.
inline __attribute__((always_inline)) bool InverseOfProduct4d(const double a[16],
                                                              const double b[16], double dst[16]) {
  alignas(16) matrix_detail::WorkingRows rows;
  matrix_detail::SetProductRows(rows, a, b);
  return matrix_detail::InvertRows(rows, dst);
}

#endif
