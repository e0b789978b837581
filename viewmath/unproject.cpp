// dvkuUnProject: maps a window point (pixels and depth 0..1) back to object coordinates through the
// inverse of projection x model. Computed here entirely; it makes no driver call.
#include "Drevik.h"
#include "viewmath/matrix.h"

GLint WINAPI dvkuUnProject(GLdouble winx, GLdouble winy, GLdouble winz, const GLdouble* model,
                           const GLdouble* proj, const GLint* viewport, GLdouble* objx,
                           GLdouble* objy, GLdouble* objz) {
  // A viewport without area maps no window point: its normalized coordinates would divide by zero.
  if (viewport[2] == 0 || viewport[3] == 0) return 0;
  const double vx = viewport[0], vy = viewport[1], vw = viewport[2], vh = viewport[3];
  const double n[4] = {
      ((winx - vx) * 2.0) / vw - 1.0,
      ((winy - vy) * 2.0) / vh - 1.0,
      2.0 * winz - 1.0,
      1.0,
  };

  double inv[16];
  if (!InverseOfProduct4d(proj, model, inv)) return 0;
  double o[4];
  MatrixTransform4d(o, inv, n);
  // A zero (or NaN) w: the point lies on the plane the combined matrix sends to infinity.
  if (IsZeroOrNaN(o[3])) return 0;
  *objx = o[0] / o[3];
  *objy = o[1] / o[3];
  *objz = o[2] / o[3];
  return 1;
}
