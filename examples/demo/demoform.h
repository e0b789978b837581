// The demo's main form: a driver chooser on top, the TDrevik showing the scene, a status line
// at the bottom that shows the renderer, the frame rate, the last pick and any driver error.
#pragma once
#include <vector>

#include "Drevik.h"
#include "scene.h"
#include "widgets.h"

class TDemoForm : public TForm {
  VCL_CLASS(TDemoForm, TForm)
  // Echo: also print what the status line shows (renderer, errors, picks) on stdout.
  // The form's first frame is the GL control in its clear colour; the rest comes on the
  // application's first idle moment (CompleteStart).
  TDemoForm(TComponent* AOwner, bool Echo);
  ~TDemoForm() override;

  // What waits for the first frame, done once: fills the driver chooser from the drivers
  // TGLICDList finds, shows the chooser and the status line, and draws the scene from the next
  // frame on. A scripted run, whose message loop never idles, calls it after the first frame.
  void CompleteStart();

  // Interactive use: the scene turns on a timer, and the status line shows the frame rate.
  void StartAnimation();

  // Scripted use. Paints Count frames, one step of turn each; returns how many were drawn.
  int RenderFrames(int Count);
  // Picks, as the user does, the first driver whose display text begins with Start (case
  // ignored) and paints once; false when no entry begins so.
  bool ChooseDriver(const AnsiString& Start);
  // Clicks at (X, Y) in the GL control, through real mouse messages; false when no frame was
  // drawn to pick from.
  bool ClickAt(int X, int Y, PickResult& Result);

  TDrevik* GL() const { return FGL; }
  TComboBox* Chooser() const { return FChooser; }
  TLabel* Status() const { return FStatus; }
  AnsiString Renderer() const { return FRenderer; }
  double FramesPerSecond() const { return FRate; }

 private:
  void MakeGLControl();
  void UseDriver(const AnsiString& FileName);
  void Repaint();
  void UpdateStatus();
  void Say(const char* What, const AnsiString& Text);

  void GLInit(TObject* Sender);
  void GLPaint(TObject* Sender);
  void GLDestroy(TObject* Sender);
  void GLFailed(TObject* Sender, AnsiString Err);
  void GLMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void DriverChosen(TObject* Sender);
  void Step(TObject* Sender);
  void FirstIdle(TObject* Sender, bool& Done);
  void MeasureRate(TObject* Sender);

  bool FEcho;
  TPanel* FTop;
  TLabel* FChooserLabel;
  TComboBox* FChooser;
  TLabel* FStatus;
  TDrevik* FGL = nullptr;
  TGLICDList* FDrivers;
  TTimer* FAnimation;
  TTimer* FRateTimer;
  std::vector<int> FChooserEntries;  // the FDrivers entry of each chooser line
  bool FStarted = false;             // CompleteStart is done: chooser, status line, scene
  TIdleEvent FIdleBefore;            // the application's OnIdle, given back once filled
  Scene FScene;

  int FFrame = 0;    // the frame number decides the turn
  int FPainted = 0;  // frames drawn since the count was last reset
  int FHighlight = NoObject;
  bool FClickPending = false;
  int FClickX = 0, FClickY = 0;
  bool FPicked = false;
  PickResult FPick;
  // Frame rate of the interactive animation: frames counted since FRateStart.
  DWORD FRateStart = 0;
  int FRateFrames = 0;
  double FRate = 0;

  AnsiString FRenderer, FError, FPickText;
};
