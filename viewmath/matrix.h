// Matrix helpers behind dvkuUnProject: 4x4 double matrices in column-major order (row r, column c
// at index c*4 + r) and 4-component column vectors. Internal to the package; tests include it too.
#ifndef DREVIK_VIEWMATH_MATRIX_H
#define DREVIK_VIEWMATH_MATRIX_H

// |x|. mingw's <math.h> gives fabs an x87 instruction in inline assembly, which sends every SSE2
// value through memory and the x87 stack; the builtin is a single mask operation.
inline double Magnitude(double x) { return __builtin_fabs(x); }

// True for +0, -0 and every NaN. Every ordered comparison with a NaN is false, so "not greater
// than zero in magnitude" counts a NaN as zero. Neither x == 0.0 nor !(x != 0.0) does: NaN != 0.0
// is true, and both would let a NaN through as a usable divisor.
inline bool IsZeroOrNaN(double x) { return !(Magnitude(x) > 0.0); }

// result = a * b. The product goes through a temporary, so result may be the storage of a or b.
void MatrixProduct4d(double result[16], const double a[16], const double b[16]);

// dst = inverse of src by Gauss-Jordan elimination with partial pivoting. Returns false, leaving
// dst untouched, when a pivot is exactly zero (or NaN): there is no tolerance for small pivots.
bool MatrixInverse4d(const double src[16], double dst[16]);

// o = m * p. o must not be the storage of p: its components are stored one after another.
void MatrixTransform4d(double o[4], const double m[16], const double p[4]);

#endif
