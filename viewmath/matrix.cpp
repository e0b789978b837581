// The out-of-line matrix helpers: the product and the inverse on their own, made of the same
// inline steps that the unprojection runs together (viewmath/matrix.h).
#include "viewmath/matrix.h"

using namespace matrix_detail;

void MatrixProduct4d(double result[16], const double a[16], const double b[16]) {
  alignas(16) WorkingRows rows;
  SetProductRows(rows, a, b);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) result[j * 4 + i] = rows[i][j];
}

bool MatrixInverse4d(const double src[16], double dst[16]) {
  alignas(16) WorkingRows rows;
  for (int i = 0; i < 4; ++i) {
    rows[i][0] = src[i];
    rows[i][1] = src[4 + i];
    rows[i][2] = src[8 + i];
    rows[i][3] = src[12 + i];
  }
  SetIdentityHalf(rows);
  return InvertRows(rows, dst);
}
