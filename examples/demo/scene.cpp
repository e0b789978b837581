// The demo's scene and its picking (see scene.h). Everything reaches the driver through the
// dvk wrappers, the dvku viewing functions and the entries of DEMO_DRIVER_ENTRIES.
#include "scene.h"

#include <cmath>

namespace {

// The camera: above and in front of the cube, looking slightly down at it.
const GLdouble Eye[3] = {0.0, 4.0, 11.0};
const GLdouble Center[3] = {0.0, -0.6, 0.0};
const GLdouble FieldOfView = 45.0, NearPlane = 1.0, FarPlane = 40.0;

// A directional light from the upper right front (w = 0), fixed in the world.
const GLfloat LightDirection[4] = {0.5f, 1.0f, 0.9f, 0.0f};
const GLfloat LightDiffuse[4] = {0.85f, 0.85f, 0.85f, 1.0f};
const GLfloat AmbientLight[4] = {0.36f, 0.36f, 0.38f, 1.0f};
// A picked object is drawn halfway towards this colour.
const GLfloat HighlightColour[3] = {1.0f, 0.95f, 0.45f};

// The picking region around the clicked pixel, in pixels, and room for the hit records
// (4 words each: name count, nearest and farthest depth, the one name).
const GLdouble PickSize = 3.0;
const GLsizei SelectBufferSize = 64;

const float Pi = 3.14159265f;

typedef void (*ShapeFunction)(const DriverEntries& gl, const GLfloat* colour);

void Normal(const DriverEntries& gl, GLfloat x, GLfloat y, GLfloat z) {
  if (gl.glNormal3f) gl.glNormal3f(x, y, z);
}

// A 10 x 10 checkerboard in the plane y = 0, centred on the origin.
void DrawFloor(const DriverEntries& gl, const GLfloat* colour) {
  const int Tiles = 10;
  const float Size = 1.0f, Half = Tiles * Size / 2;
  dvkBegin(GL_QUADS);
  Normal(gl, 0, 1, 0);
  for (int i = 0; i < Tiles; ++i) {
    for (int j = 0; j < Tiles; ++j) {
      float shade = (i + j) % 2 ? 1.0f : 0.62f;
      dvkColor3f(colour[0] * shade, colour[1] * shade, colour[2] * shade);
      float x = -Half + i * Size, z = -Half + j * Size;
      dvkVertex3f(x, 0, z);
      dvkVertex3f(x, 0, z + Size);
      dvkVertex3f(x + Size, 0, z + Size);
      dvkVertex3f(x + Size, 0, z);
    }
  }
  dvkEnd();
}

// The cube from (-1, -1, -1) to (1, 1, 1).
void DrawCube(const DriverEntries& gl, const GLfloat* colour) {
  // Each face: its outward normal axis and sign; the corners go round it counter-clockwise.
  static const GLfloat Faces[6][4][3] = {
      {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},      // +x
      {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}},  // -x
      {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},      // +y
      {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}},  // -y
      {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},      // +z
      {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},  // -z
  };
  static const GLfloat Normals[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                        {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  dvkColor3fv(colour);
  dvkBegin(GL_QUADS);
  for (int f = 0; f < 6; ++f) {
    Normal(gl, Normals[f][0], Normals[f][1], Normals[f][2]);
    for (int c = 0; c < 4; ++c) dvkVertex3fv(Faces[f][c]);
  }
  dvkEnd();
}

// A square pyramid: base from (-1, 0, -1) to (1, 0, 1), apex at (0, 2, 0).
void DrawPyramid(const DriverEntries& gl, const GLfloat* colour) {
  static const GLfloat Base[4][3] = {{-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}};
  static const GLfloat Apex[3] = {0, 2, 0};
  // A side's outward normal: (nx, 1/2, nz) over its length, with (nx, nz) the side's direction.
  const GLfloat n = 1.0f / std::sqrt(1.25f), up = 0.5f * n;
  static const GLfloat Sides[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
  dvkColor3fv(colour);
  dvkBegin(GL_TRIANGLES);
  for (int s = 0; s < 4; ++s) {
    Normal(gl, Sides[s][0] * n, up, Sides[s][1] * n);
    dvkVertex3fv(Base[s]);
    dvkVertex3fv(Base[(s + 1) % 4]);
    dvkVertex3fv(Apex);
  }
  dvkEnd();
  dvkBegin(GL_QUADS);
  Normal(gl, 0, -1, 0);
  for (int c = 3; c >= 0; --c) dvkVertex3fv(Base[c]);
  dvkEnd();
}

// A six-sided column of radius 0.8 standing on y = 0, 3 high.
void DrawColumn(const DriverEntries& gl, const GLfloat* colour) {
  const int Sides = 6;
  const float Radius = 0.8f, Height = 3.0f;
  dvkColor3fv(colour);
  dvkBegin(GL_QUADS);
  for (int s = 0; s < Sides; ++s) {
    float a0 = 2 * Pi * s / Sides, a1 = 2 * Pi * (s + 1) / Sides, am = (a0 + a1) / 2;
    Normal(gl, std::sin(am), 0, std::cos(am));
    dvkVertex3f(Radius * std::sin(a0), 0, Radius * std::cos(a0));
    dvkVertex3f(Radius * std::sin(a1), 0, Radius * std::cos(a1));
    dvkVertex3f(Radius * std::sin(a1), Height, Radius * std::cos(a1));
    dvkVertex3f(Radius * std::sin(a0), Height, Radius * std::cos(a0));
  }
  dvkEnd();
  for (int cap = 0; cap < 2; ++cap) {
    dvkBegin(GL_POLYGON);
    Normal(gl, 0, cap ? 1.0f : -1.0f, 0);
    for (int s = 0; s < Sides; ++s) {
      float a = 2 * Pi * (cap ? s : Sides - s) / Sides;
      dvkVertex3f(Radius * std::sin(a), cap ? Height : 0, Radius * std::cos(a));
    }
    dvkEnd();
  }
}

// Where each object stands before the whole scene turns; the cube also spins and leans.
struct ObjectPlacement {
  SceneObject Object;
  const char* Name;
  GLfloat Position[3];
  GLfloat Spin;  // degrees of its own turn per degree of the scene's
  GLfloat Lean;  // degrees about its x axis
  GLfloat Colour[3];
  ShapeFunction Draw;
};
const ObjectPlacement Objects[] = {
    {Floor, "floor", {0, -2, 0}, 0, 0, {0.78f, 0.78f, 0.74f}, DrawFloor},
    {Cube, "cube", {0, 0, 0}, 2.0f, 25, {0.86f, 0.24f, 0.18f}, DrawCube},
    {Pyramid, "pyramid", {3.2f, -2, 0.6f}, 0, 0, {0.26f, 0.74f, 0.32f}, DrawPyramid},
    {Column, "column", {-3.2f, -2, -0.6f}, 0, 0, {0.26f, 0.46f, 0.90f}, DrawColumn},
};
static_assert(sizeof Objects / sizeof Objects[0] == ObjectCount - 1, "one placement per object");

}  // namespace

const char* ObjectName(int Object) {
  for (const ObjectPlacement& p : Objects)
    if (p.Object == Object) return p.Name;
  return "nothing";
}

bool DriverEntries::Bind() {
  bool all = true;
#define DEMO_BIND_ENTRY(result, name, params)                                                 \
  name = reinterpret_cast<decltype(name)>(reinterpret_cast<void*>(dvkGetProcAddress(#name))); \
  all = all && name;
  DEMO_DRIVER_ENTRIES(DEMO_BIND_ENTRY)
#undef DEMO_BIND_ENTRY
  return all;
}

bool Scene::Init() {
  bool all = Gl.Bind();
  dvkEnable(GL_DEPTH_TEST);
  dvkDepthFunc(GL_LEQUAL);
  dvkShadeModel(GL_SMOOTH);
  FLit = Gl.glNormal3f && Gl.glLightfv && Gl.glLightModelfv && Gl.glColorMaterial;
  if (FLit) {
    Gl.glLightfv(GL_LIGHT0, GL_DIFFUSE, LightDiffuse);
    Gl.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, AmbientLight);
    // The colours given with dvkColor3f become the material's ambient and diffuse colour.
    Gl.glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    dvkEnable(GL_COLOR_MATERIAL);
    dvkEnable(GL_LIGHT0);
    dvkEnable(GL_LIGHTING);
  }
  return all;
}

void Scene::SetProjection() {
  GLint vp[4] = {0, 0, 1, 1};
  dvkGetIntegerv(GL_VIEWPORT, vp);
  dvkuPerspective(FieldOfView, vp[3] > 0 ? double(vp[2]) / vp[3] : 1.0, NearPlane, FarPlane);
}

// The projection is set at every frame from the viewport the control keeps, so it is right from
// the first frame: the control's first size arrives before its context exists and fires no
// OnResize. A program that sets it only on a change does so in OnGLInit as well as in OnResize.
void Scene::Draw(float Angle, int Highlight) {
  dvkMatrixMode(GL_PROJECTION);
  dvkLoadIdentity();
  SetProjection();
  dvkMatrixMode(GL_MODELVIEW);
  DrawObjects(Angle, Highlight, false);
}

void Scene::DrawObjects(float Angle, int Highlight, bool Selecting) {
  dvkLoadIdentity();
  dvkuLookAt(Eye[0], Eye[1], Eye[2], Center[0], Center[1], Center[2], 0, 1, 0);
  // Given after the camera and before the turn, the light stays put while the scene turns.
  if (FLit && !Selecting) Gl.glLightfv(GL_LIGHT0, GL_POSITION, LightDirection);
  dvkRotatef(Angle, 0, 1, 0);
  for (const ObjectPlacement& p : Objects) {
    dvkPushMatrix();
    dvkTranslatef(p.Position[0], p.Position[1], p.Position[2]);
    if (p.Spin) dvkRotatef(Angle * p.Spin, 0, 1, 0);
    if (p.Lean) dvkRotatef(p.Lean, 1, 0, 0);
    GLfloat colour[3] = {p.Colour[0], p.Colour[1], p.Colour[2]};
    if (p.Object == Highlight)
      for (int i = 0; i < 3; ++i) colour[i] = (colour[i] + HighlightColour[i]) / 2;
    if (Selecting) {
      dvkPushName(p.Object);
    } else {
      dvkGetDoublev(GL_MODELVIEW_MATRIX, FModel[p.Object]);
    }
    p.Draw(Gl, colour);
    if (Selecting) dvkPopName();
    dvkPopMatrix();
  }
}

PickResult Scene::Pick(float Angle, int X, int Y) {
  PickResult result;
  GLint vp[4] = {0, 0, 0, 0};
  GLdouble proj[16];
  dvkGetIntegerv(GL_VIEWPORT, vp);
  dvkGetDoublev(GL_PROJECTION_MATRIX, proj);
  // Window coordinates count rows from the bottom; the point is the clicked pixel's centre.
  int row = vp[1] + vp[3] - 1 - Y;
  GLdouble wx = X + 0.5, wy = row + 0.5;

  // The depth first: the frame just drawn is still in the buffers.
  GLfloat depth = 1.0f;
  if (Gl.glReadPixels) Gl.glReadPixels(X, row, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);

  // Selection mode: the scene again, through a projection narrowed to the pixels around the
  // point; every object drawn inside the region leaves a hit record with its name.
  GLuint hits[SelectBufferSize];
  dvkSelectBuffer(SelectBufferSize, hits);
  dvkRenderMode(GL_SELECT);
  dvkInitNames();
  dvkMatrixMode(GL_PROJECTION);
  dvkPushMatrix();
  dvkLoadIdentity();
  dvkuPickMatrix(wx, wy, PickSize, PickSize, vp);
  SetProjection();
  dvkMatrixMode(GL_MODELVIEW);
  dvkPushMatrix();
  DrawObjects(Angle, NoObject, true);
  dvkPopMatrix();
  dvkMatrixMode(GL_PROJECTION);
  dvkPopMatrix();
  dvkMatrixMode(GL_MODELVIEW);
  GLint count = dvkRenderMode(GL_RENDER);

  // The nearest hit wins; a record is: name count, nearest depth, farthest depth, names.
  GLuint nearest = 0xFFFFFFFFu;
  for (GLint i = 0, at = 0; i < count && at + 3 <= SelectBufferSize; ++i) {
    GLuint names = hits[at];
    if (names > 0 && at + 3 + GLint(names) <= SelectBufferSize && hits[at + 1] <= nearest) {
      nearest = hits[at + 1];
      result.Object = int(hits[at + 2 + names]);
    }
    at += 3 + GLint(names);
  }
  if (result.Object <= NoObject || result.Object >= ObjectCount) {
    result.Object = NoObject;
    return result;
  }
  result.HasPoint = depth < 1.0f && dvkuUnProject(wx, wy, depth, FModel[result.Object], proj, vp,
                                                  &result.X, &result.Y, &result.Z);
  return result;
}
