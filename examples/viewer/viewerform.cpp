// The viewer's form: the torus built once a context into a display list, lit by one fixed light,
// and the camera driven by the control's mouse, wheel, relative mouse and key events.
#include "viewerform.h"

#include <algorithm>
#include <cmath>

VCL_DEFINE_CLASS(TViewerForm)

namespace {

const double Pi = 3.14159265358979323846;
const double FieldOfView = 45, NearPlane = 0.1, FarPlane = 100;
const double MaxPitch = 85;

// A directional light from the upper right front (w = 0), fixed in the world.
const GLfloat LightDirection[4] = {0.4f, 1.0f, 0.7f, 0.0f};
const GLfloat LightDiffuse[4] = {0.9f, 0.9f, 0.9f, 1.0f};
const GLfloat AmbientLight[4] = {0.25f, 0.25f, 0.28f, 1.0f};
const GLfloat ModelColour[3] = {0.85f, 0.55f, 0.2f};

// The torus: the ring's radius, the tube's, and the faces round each.
const double RingRadius = 1.5, TubeRadius = 0.6;
const int RingFaces = 32, TubeFaces = 16;

const char* const OrbitTitle =
    "Drevik viewer - orbit (drag rotates, wheel zooms, arrows pan, Home resets, F flies)";
const char* const FlyTitle = "Drevik viewer - fly (mouse looks, W/A/S/D move, Escape leaves)";

double Radians(double Degrees) { return Degrees * Pi / 180; }

// The unit vector of a direction given by its yaw about the vertical and its pitch above the
// horizontal: yaw 0, pitch 0 is +z.
void Direction(double Yaw, double Pitch, double* Out) {
  Out[0] = std::cos(Radians(Pitch)) * std::sin(Radians(Yaw));
  Out[1] = std::sin(Radians(Pitch));
  Out[2] = std::cos(Radians(Pitch)) * std::cos(Radians(Yaw));
}

// The orbit's eye: the target plus the distance along the eye's direction.
void OrbitEye(const ViewerCamera& C, double* Eye) {
  double d[3];
  Direction(C.Yaw, C.Pitch, d);
  for (int i = 0; i < 3; ++i) Eye[i] = C.Target[i] + C.Distance * d[i];
}

// The fly mode's looking direction, and its right hand in the horizontal plane.
void FlyLook(const ViewerCamera& C, double* Look, double* Right) {
  Direction(C.FlyYaw, C.FlyPitch, Look);
  Right[0] = -std::cos(Radians(C.FlyYaw));
  Right[1] = 0;
  Right[2] = std::sin(Radians(C.FlyYaw));
}

}  // namespace

TViewerForm::TViewerForm(TComponent* AOwner) : TForm(AOwner) {
  SetCaption(OrbitTitle);
  SetClientWidth(480);
  SetClientHeight(360);
  FGL = new TDrevik(this);
  FGL->SetParent(this);
  FGL->SetAlign(alClient);
  FGL->SetTabStop(true);     // a click gives it the focus, so the keys reach it
  FGL->SetWantAllKeys(true); // Escape too, which leaves the fly mode
  FGL->SetColor(TColor(0x302820));
  FGL->SetOnGLInit(Bind<&TViewerForm::Init>(this));
  FGL->SetOnGLPaint(Bind<&TViewerForm::Paint>(this));
  FGL->SetOnGLDestroy(Bind<&TViewerForm::Release>(this));
  FGL->SetOnMouseDown(Bind<&TViewerForm::MouseDown>(this));
  FGL->SetOnMouseMove(Bind<&TViewerForm::MouseMove>(this));
  FGL->SetOnMouseUp(Bind<&TViewerForm::MouseUp>(this));
  FGL->SetOnMouseDelta(Bind<&TViewerForm::MouseDelta>(this));
  FGL->SetOnMouseWheel(Bind<&TViewerForm::MouseWheel>(this));
  FGL->SetOnKeyDown(Bind<&TViewerForm::KeyDown>(this));
}

// The context is new (perhaps on a new window, or from another driver): the light's entries are
// looked up again and the model is built into a display list of this context.
void TViewerForm::Init(TObject*) {
  auto entry = [](const char* Name) { return reinterpret_cast<void*>(dvkGetProcAddress(Name)); };
  FNormal3f = reinterpret_cast<decltype(FNormal3f)>(entry("glNormal3f"));
  FLightfv = reinterpret_cast<decltype(FLightfv)>(entry("glLightfv"));
  FLightModelfv = reinterpret_cast<decltype(FLightModelfv)>(entry("glLightModelfv"));
  FColorMaterial = reinterpret_cast<decltype(FColorMaterial)>(entry("glColorMaterial"));
  dvkEnable(GL_DEPTH_TEST);
  if (FNormal3f && FLightfv && FLightModelfv && FColorMaterial) {
    FLightfv(GL_LIGHT0, GL_DIFFUSE, LightDiffuse);
    FLightModelfv(GL_LIGHT_MODEL_AMBIENT, AmbientLight);
    FColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    dvkEnable(GL_COLOR_MATERIAL);
    dvkEnable(GL_LIGHT0);
    dvkEnable(GL_LIGHTING);
  }
  // The torus about the y axis, in strips round the tube, each vertex with its normal.
  FModel = dvkGenLists(1);
  dvkNewList(FModel, GL_COMPILE);
  dvkColor3fv(ModelColour);
  for (int i = 0; i < RingFaces; ++i) {
    dvkBegin(GL_QUAD_STRIP);
    for (int j = 0; j <= TubeFaces; ++j) {
      for (int k = 1; k >= 0; --k) {
        double ring = 2 * Pi * (i + k) / RingFaces, tube = 2 * Pi * j / TubeFaces;
        double n[3] = {std::cos(tube) * std::cos(ring), std::sin(tube),
                       std::cos(tube) * std::sin(ring)};
        double r = RingRadius + TubeRadius * std::cos(tube);
        if (FNormal3f) FNormal3f(GLfloat(n[0]), GLfloat(n[1]), GLfloat(n[2]));
        dvkVertex3f(GLfloat(r * std::cos(ring)), GLfloat(TubeRadius * n[1]),
                    GLfloat(r * std::sin(ring)));
      }
    }
    dvkEnd();
  }
  dvkEndList();
}

void TViewerForm::Release(TObject*) {
  if (FModel) dvkDeleteLists(FModel, 1);
  FModel = 0;
}

void TViewerForm::Paint(TObject*) {
  GLint vp[4] = {0, 0, 1, 1};
  dvkGetIntegerv(GL_VIEWPORT, vp);
  dvkMatrixMode(GL_PROJECTION);
  dvkLoadIdentity();
  dvkuPerspective(FieldOfView, vp[3] > 0 ? double(vp[2]) / vp[3] : 1.0, NearPlane, FarPlane);
  dvkMatrixMode(GL_MODELVIEW);
  dvkLoadIdentity();
  const ViewerCamera& c = FCamera;
  if (c.Flying) {
    double look[3], right[3];
    FlyLook(c, look, right);
    dvkuLookAt(c.FlyEye[0], c.FlyEye[1], c.FlyEye[2], c.FlyEye[0] + look[0],
               c.FlyEye[1] + look[1], c.FlyEye[2] + look[2], 0, 1, 0);
  } else {
    double eye[3];
    OrbitEye(c, eye);
    dvkuLookAt(eye[0], eye[1], eye[2], c.Target[0], c.Target[1], c.Target[2], 0, 1, 0);
  }
  if (dvkIsEnabled(GL_LIGHTING)) FLightfv(GL_LIGHT0, GL_POSITION, LightDirection);
  dvkCallList(FModel);
}

void TViewerForm::MouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft || FCamera.Flying) return;
  FDragging = true;
  FLastDrag = TPoint(X, Y);
}

// The control keeps the mouse while the button is held: the drag goes on outside it.
void TViewerForm::MouseMove(TObject*, TShiftState, int X, int Y) {
  if (!FDragging) return;
  FCamera.Yaw -= (X - FLastDrag.x) * DragDegreesPerPixel;
  FCamera.Pitch = std::clamp(FCamera.Pitch + (Y - FLastDrag.y) * DragDegreesPerPixel, -MaxPitch,
                             MaxPitch);
  FLastDrag = TPoint(X, Y);
  Changed();
}

void TViewerForm::MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button != mbLeft || !FDragging) return;
  MouseMove(Sender, Shift, X, Y);
  FDragging = false;
}

// The relative mouse: motion past the screen's edges turns the fly mode's view.
void TViewerForm::MouseDelta(TObject*, int DX, int DY, TShiftState) {
  if (!FCamera.Flying) return;
  FCamera.FlyYaw -= DX * LookDegreesPerCount;
  FCamera.FlyPitch =
      std::clamp(FCamera.FlyPitch - DY * LookDegreesPerCount, -MaxPitch, MaxPitch);
  Changed();
}

void TViewerForm::MouseWheel(TObject*, TShiftState, int WheelDelta, TPoint, bool& Handled) {
  Handled = true;
  if (FCamera.Flying) return;
  FCamera.Distance = std::clamp(FCamera.Distance * std::pow(WheelScalePerNotch, WheelDelta / 120.0),
                                MinDistance, MaxDistance);
  Changed();
}

void TViewerForm::KeyDown(TObject*, WORD& Key, TShiftState) {
  ViewerCamera& c = FCamera;
  double look[3], right[3];
  FlyLook(c, look, right);
  // The fly mode's steps: forward and back along the look, left and right beside it.
  auto step = [&](const double* Along, double Sign) {
    for (int i = 0; i < 3; ++i) c.FlyEye[i] += Sign * FlyStep * Along[i];
  };
  // The orbit's pan: the target moves across the view, sideways or up and down.
  auto pan = [&](double Sideways, double Up) {
    double yaw = Radians(c.Yaw), amount = PanShare * c.Distance;
    c.Target[0] += amount * Sideways * std::cos(yaw);
    c.Target[1] += amount * Up;
    c.Target[2] -= amount * Sideways * std::sin(yaw);
  };
  switch (Key) {
    case 'F':
      SetFlying(!c.Flying);
      break;
    case VK_ESCAPE:
      SetFlying(false);
      break;
    case VK_HOME:
      SetFlying(false);
      c = ViewerCamera();
      break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      if (c.Flying) return;
      pan(Key == VK_LEFT ? -1 : Key == VK_RIGHT ? 1 : 0,
          Key == VK_DOWN ? -1 : Key == VK_UP ? 1 : 0);
      break;
    case 'W':
    case 'S':
      if (!c.Flying) return;
      step(look, Key == 'W' ? 1 : -1);
      break;
    case 'A':
    case 'D':
      if (!c.Flying) return;
      step(right, Key == 'D' ? 1 : -1);
      break;
    default:
      return;
  }
  Key = 0;
  Changed();
}

// The fly mode starts at the orbit's eye, looking at the target, and hands back to the orbit as
// it was.
void TViewerForm::SetFlying(bool Value) {
  if (Value == FCamera.Flying) return;
  FCamera.Flying = Value;
  FDragging = false;
  if (Value) {
    OrbitEye(FCamera, FCamera.FlyEye);
    FCamera.FlyYaw = FCamera.Yaw + 180;
    FCamera.FlyPitch = -FCamera.Pitch;
  }
  FGL->SetRelativeMouse(Value);
  SetCaption(Value ? FlyTitle : OrbitTitle);
}

void TViewerForm::Changed() { FGL->Invalidate(); }
