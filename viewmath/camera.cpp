// Camera and projection helpers: each computes its transform here and multiplies the driver's
// current matrix by it through the dvk wrappers, one wrapper call each (two for dvkuLookAt).
#include <algorithm>
#include <cmath>
#include <limits>

#include "Drevik.h"
#include "viewmath/matrix.h"

namespace {

// Scales v to unit length; a vector of length zero (or NaN) is left as it is.
//
// The sum of squares overflows for components beyond about 1e154 and underflows below about
// 1e-154, although the direction is well defined. When it leaves the range of normal doubles while
// every component is finite and one is not zero, v is first scaled by a power of two that brings
// its largest component to [0.5, 1). The scaling is exact (but for components so much smaller than
// the largest that they leave the normal range and count for nothing in the length), so the unit
// vector is the one the same arithmetic gives without limits on the exponent. Every other vector,
// every ordinary one among them, takes the plain road and keeps its result bit for bit.
void Normalize(double v[3]) {
  double sum = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (!(sum >= std::numeric_limits<double>::min() && sum <= std::numeric_limits<double>::max()) &&
      std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2])) {
    const double largest = std::max({Magnitude(v[0]), Magnitude(v[1]), Magnitude(v[2])});
    if (largest > 0.0) {
      int exponent;
      std::frexp(largest, &exponent);
      for (int i = 0; i < 3; ++i) v[i] = std::ldexp(v[i], -exponent);
      sum = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    }
  }
  const double length = std::sqrt(sum);
  if (IsZeroOrNaN(length)) return;
  v[0] /= length;
  v[1] /= length;
  v[2] /= length;
}

bool AllFinite(const double v[3]) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// x = up x z and y = z x x, the camera's side and up axes before their normalization.
void CameraCrossProducts(const double up[3], const double z[3], double x[3], double y[3]) {
  x[0] = up[1] * z[2] - up[2] * z[1];
  x[1] = -up[0] * z[2] + up[2] * z[0];
  x[2] = up[0] * z[1] - up[1] * z[0];
  y[0] = z[1] * x[2] - z[2] * x[1];
  y[1] = -z[0] * x[2] + z[2] * x[0];
  y[2] = z[0] * x[1] - z[1] * x[0];
}

// True when the cross products left the range of normal doubles: a component overflowed (to an
// infinity, or a NaN from infinities meeting), one underflowed to a subnormal, or x came out the
// zero vector, which products that all underflowed give as well as an up parallel to z does.
bool CrossProductsLeftTheRange(const double x[3], const double y[3]) {
  bool allZero = true;
  for (int i = 0; i < 3; ++i) {
    for (const double v : {x[i], y[i]}) {
      const double m = Magnitude(v);
      if (!(m <= std::numeric_limits<double>::max())) return true;
      if (m > 0.0 && m < std::numeric_limits<double>::min()) return true;
    }
    if (x[i] != 0.0) allZero = false;
  }
  return allZero;
}

}  // namespace

void WINAPI dvkuOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top) {
  dvkOrtho(left, right, bottom, top, -1.0, 1.0);
}

void WINAPI dvkuPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
  const double halfAngle = fovy * 3.141592653589793 / 360.0;  // half the field of view, radians
  const double ymax = zNear * std::tan(halfAngle);
  const double ymin = -ymax;
  dvkFrustum(ymin * aspect, ymax * aspect, ymin, ymax, zNear, zFar);
}

void WINAPI dvkuLookAt(GLdouble eyex, GLdouble eyey, GLdouble eyez, GLdouble centerx,
                       GLdouble centery, GLdouble centerz, GLdouble upx, GLdouble upy,
                       GLdouble upz) {
  // z points from the center toward the eye: the camera looks down its negative z axis.
  double z[3] = {eyex - centerx, eyey - centery, eyez - centerz};
  Normalize(z);
  // x = up x z, with up as given; y = z x x. Normalizing x and y afterwards keeps only the part
  // of up that is perpendicular to the line of sight, whatever its length.
  double up[3] = {upx, upy, upz};
  double x[3], y[3];
  CameraCrossProducts(up, z, x, y);
  // Products of an up vector near the largest double overflow (up (DBL_MAX, -DBL_MAX, 0) across
  // z (1, 1, 0)/sqrt 2 gives x.z = infinity and then NaN axes), those of one near the smallest
  // underflow and lose its direction. Only the direction of up counts, so when the products left
  // the normal range while up and z are finite, up is scaled by a power of two that brings its
  // largest component to [2^1019, 2^1020): exact, since it shrinks up by four binades at most
  // (a subnormal component may lose those bits) or enlarges it, and small enough that neither product can overflow (|x| < 2^1021,
  // |y| < 2^1022). Normalize then copes with the squares. Products that stayed in the range take
  // the plain road and keep every bit; a parallel up gives the same zeros after the scaling.
  const double largest = std::max({Magnitude(up[0]), Magnitude(up[1]), Magnitude(up[2])});
  if (CrossProductsLeftTheRange(x, y) && largest > 0.0 && AllFinite(up) && AllFinite(z)) {
    int exponent;
    std::frexp(largest, &exponent);
    for (int i = 0; i < 3; ++i) up[i] = std::ldexp(up[i], 1020 - exponent);
    CameraCrossProducts(up, z, x, y);
  }
  Normalize(x);
  Normalize(y);

  // Rows x, y, z and (0, 0, 0, 1), column-major.
  const GLdouble m[16] = {
      x[0], y[0], z[0], 0.0, x[1], y[1], z[1], 0.0, x[2], y[2], z[2], 0.0, 0.0, 0.0, 0.0, 1.0,
  };
  dvkMultMatrixd(m);
  dvkTranslated(-eyex, -eyey, -eyez);
}

void WINAPI dvkuPickMatrix(GLdouble x, GLdouble y, GLdouble width, GLdouble height,
                           const GLint* viewport) {
  // A region without area has no transform onto the viewport; the driver's matrix stays as it is.
  // A negative size is a mirrored region and is passed on.
  if (IsZeroOrNaN(width) || IsZeroOrNaN(height)) return;
  const double vx = viewport[0], vy = viewport[1], vw = viewport[2], vh = viewport[3];
  // Translation by (tx, ty) after scaling by (sx, sy): the region fills the whole viewport.
  const GLfloat sx = static_cast<GLfloat>(vw / width);
  const GLfloat sy = static_cast<GLfloat>(vh / height);
  const GLfloat tx = static_cast<GLfloat>(((vx - x) * 2.0 + vw) / width);
  const GLfloat ty = static_cast<GLfloat>(((vy - y) * 2.0 + vh) / height);
  const GLfloat p[16] = {
      sx, 0.0f, 0.0f, 0.0f, 0.0f, sy, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, tx, ty, 0.0f, 1.0f,
  };
  dvkMultMatrixf(p);
}
