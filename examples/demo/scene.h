// The demo's scene: a floor, a cube, a pyramid and a column, lit by one light and turning
// about the vertical axis, drawn through the dvk wrappers; and the picking of an object under
// a window point by selection mode, with its object coordinates from the depth buffer.
#pragma once
#include <GL/gl.h>

#include <vector>

#include "Drevik.h"

// The selection names: one per object, 0 for none.
enum SceneObject { NoObject, Floor, Cube, Pyramid, Column, ObjectCount };
const char* ObjectName(int Object);

// The entries the scene uses that the wrappers do not carry, from the bound driver through
// dvkGetProcAddress: X(result, name, (parameters)).
// clang-format off
#define DEMO_DRIVER_ENTRIES(X)                                                             \
  X(void, glNormal3f, (GLfloat nx, GLfloat ny, GLfloat nz))                                \
  X(void, glLightfv, (GLenum light, GLenum pname, const GLfloat* params))                  \
  X(void, glLightModelfv, (GLenum pname, const GLfloat* params))                           \
  X(void, glColorMaterial, (GLenum face, GLenum mode))                                     \
  X(void, glReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,   \
                         GLenum type, GLvoid* pixels))
// clang-format on

struct DriverEntries {
#define DEMO_DECLARE_ENTRY(result, name, params) result(WINAPI* name) params = nullptr;
  DEMO_DRIVER_ENTRIES(DEMO_DECLARE_ENTRY)
#undef DEMO_DECLARE_ENTRY
  // Looks every entry up again (a new context may come from another driver); true when all
  // were found.
  bool Bind();
};

// What a click found.
struct PickResult {
  int Object = NoObject;
  double X = 0, Y = 0, Z = 0;  // the point under the cursor in the object's own coordinates
  bool HasPoint = false;       // the depth buffer gave a point that unprojects
};

class Scene {
 public:
  // The context is new: fixed state and the driver's extra entries. False when the driver
  // lacks one of them (the scene is then drawn unlit).
  bool Init();
  // Draws the frame at Angle degrees of turn; the Highlight object gets a lighter colour.
  void Draw(float Angle, int Highlight);
  // After Draw, before the buffers are swapped: the object under client pixel (X, Y), counted
  // from the top-left corner like mouse positions, and its object coordinates there.
  PickResult Pick(float Angle, int X, int Y);

 private:
  void SetProjection();
  void DrawObjects(float Angle, int Highlight, bool Selecting);
  DriverEntries Gl;
  bool FLit = false;
  // Each object's model-view matrix as drawn in the last frame, for the unprojection.
  GLdouble FModel[ObjectCount][16] = {};
};
