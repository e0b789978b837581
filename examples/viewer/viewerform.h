// The viewer: a lit torus in a TDrevik with an orbit camera (a left drag rotates, the wheel
// zooms, the arrow keys pan, Home resets) and a fly mode (F) that looks with the relative mouse
// and moves with W, A, S and D until Escape. The form's title names the mode.
#pragma once
#include <GL/gl.h>

#include "Drevik.h"

// Where the camera is: the orbit round a target, and the fly mode's own place and direction.
struct ViewerCamera {
  // The orbit: the eye's direction from the target (degrees), its distance, and the target.
  double Yaw = 30, Pitch = 25, Distance = 6;
  double Target[3] = {0, 0, 0};
  // The fly mode: the eye and its looking direction (degrees), taken from the orbit's eye when
  // the mode begins.
  bool Flying = false;
  double FlyEye[3] = {0, 0, 0};
  double FlyYaw = 0, FlyPitch = 0;
};

class TViewerForm : public TForm {
  VCL_CLASS(TViewerForm, TForm)
  explicit TViewerForm(TComponent* AOwner);

  TDrevik* GL() const { return FGL; }
  const ViewerCamera& Camera() const { return FCamera; }

  // How far each input moves the camera.
  static constexpr double DragDegreesPerPixel = 0.5;
  static constexpr double LookDegreesPerCount = 0.25;
  static constexpr double WheelScalePerNotch = 0.8;  // the distance's factor for 120 units in
  static constexpr double PanShare = 0.05;           // of the distance, each arrow key
  static constexpr double FlyStep = 0.25;            // each W, A, S or D
  static constexpr double MinDistance = 2, MaxDistance = 40;

 private:
  void Init(TObject* Sender);
  void Paint(TObject* Sender);
  void Release(TObject* Sender);
  void MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void MouseDelta(TObject* Sender, int DX, int DY, TShiftState Shift);
  void MouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos,
                  bool& Handled);
  void KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void SetFlying(bool Value);
  void Changed();

  TDrevik* FGL;
  ViewerCamera FCamera;
  bool FDragging = false;
  TPoint FLastDrag;
  // The driver's lighting entries, which the wrappers do not carry; the model is drawn unlit
  // without them.
  void(WINAPI* FNormal3f)(GLfloat, GLfloat, GLfloat) = nullptr;
  void(WINAPI* FLightfv)(GLenum, GLenum, const GLfloat*) = nullptr;
  void(WINAPI* FLightModelfv)(GLenum, const GLfloat*) = nullptr;
  void(WINAPI* FColorMaterial)(GLenum, GLenum) = nullptr;
  GLuint FModel = 0;  // the display list of the torus, one for each context
};
