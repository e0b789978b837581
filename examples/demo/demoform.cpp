// The demo's main form (see demoform.h).
#include "demoform.h"

#include <cstdio>

VCL_DEFINE_CLASS(TDemoForm)

namespace {
// The colour the GL control clears to: a dark slate blue.
const TColor ClearColour = TColor(0x382820);
// Degrees of turn per frame.
const float TurnPerFrame = 1.5f;
const unsigned AnimationPeriodMs = 15;
const int GLWidth = 640, GLHeight = 480, TopHeight = 34, StatusHeight = 24;

double Seconds() {
  LARGE_INTEGER now, rate;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&rate);
  return double(now.QuadPart) / double(rate.QuadPart);
}
}  // namespace

TDemoForm::TDemoForm(TComponent* AOwner, bool Echo) : TForm(AOwner), FEcho(Echo) {
  SetCaption("Drevik demo");
  SetLeft(40);
  SetTop(30);
  SetClientWidth(GLWidth);
  SetClientHeight(GLHeight + TopHeight + StatusHeight);

  // The chooser's panel and the status line stay hidden until CompleteStart, so that their
  // windows are made, and painted, after the first frame; the GL control has its place already.
  FTop = new TPanel(this);
  FTop->SetVisible(false);
  FTop->SetHeight(TopHeight);
  FTop->SetAlign(alTop);
  FTop->SetParent(this);
  FChooserLabel = new TLabel(FTop);
  FChooserLabel->SetCaption("OpenGL driver:");
  FChooserLabel->SetBounds(8, 8, 96, 18);
  FChooserLabel->SetParent(FTop);
  FChooser = new TComboBox(FTop);
  // The height is that of the opened list; the closed box takes the system's height.
  FChooser->SetBounds(106, 6, GLWidth - 114, 260);
  FChooser->SetParent(FTop);
  FChooser->SetOnChange(Bind<&TDemoForm::DriverChosen>(this));

  FStatus = new TLabel(this);
  FStatus->SetVisible(false);
  FStatus->SetHeight(StatusHeight);
  FStatus->SetAlign(alBottom);
  FStatus->SetParent(this);

  MakeGLControl();

  // The interactive animation: one step of turn per tick, and the frame rate worked out
  // once a second (the timer's default interval). Both wait for StartAnimation.
  FAnimation = new TTimer(this);
  FAnimation->SetEnabled(false);
  FAnimation->SetInterval(AnimationPeriodMs);
  FAnimation->SetOnTimer(Bind<&TDemoForm::Step>(this));
  FRateTimer = new TTimer(this);
  FRateTimer->SetEnabled(false);
  FRateTimer->SetOnTimer(Bind<&TDemoForm::MeasureRate>(this));

  // The driver list (a look at every DLL on the search path), the other controls and the scene
  // (whose first drawing makes the driver build its lighting pipeline) wait for the first idle
  // moment, after the first frame: the form shows at once and fills in then.
  FDrivers = new TGLICDList(this);
  FIdleBefore = Application->OnIdle();
  Application->SetOnIdle(Bind<&TDemoForm::FirstIdle>(this));
  UpdateStatus();
}

TDemoForm::~TDemoForm() {
  if (!FStarted) Application->SetOnIdle(FIdleBefore);
  // The windows go while the form is whole: the control's OnGLDestroy, fired as its window
  // goes, writes to this form's fields.
  DestroyHandle();
}

void TDemoForm::FirstIdle(TObject*, bool&) { CompleteStart(); }

void TDemoForm::CompleteStart() {
  if (FStarted) return;
  FStarted = true;
  Application->SetOnIdle(FIdleBefore);
  // The chooser lists the drivers among the DLLs TGLICDList finds, by their display texts, the
  // system's opengl32.dll first, and starts at the entry of the control's driver.
  char system[MAX_PATH] = "";
  GetSystemDirectoryA(system, MAX_PATH);
  const AnsiString systemGL = AnsiString(system) + "\\opengl32.dll";
  for (int i = 0; i < FDrivers->GetCount(); ++i) {
    const AnsiString& file = FDrivers->GetDetail(i)->FileName;
    if (!IsOpenGLDriver(file.c_str())) continue;
    if (SameText(file, systemGL))
      FChooserEntries.insert(FChooserEntries.begin(), i);
    else
      FChooserEntries.push_back(i);
  }
  for (int entry : FChooserEntries) {
    FChooser->Items()->Add(FDrivers->GetList()->Strings(entry));
    if (FChooser->ItemIndex() < 0 && SameText(ExtractFileName(FDrivers->GetDetail(entry)->FileName),
                                              ExtractFileName(FGL->GLICD())))
      FChooser->SetItemIndex(FChooser->Items()->Count() - 1);
  }
  // The panel on top and the status line below take the room the GL control left them, so it
  // keeps its size; from now on it follows the form's.
  FTop->SetVisible(true);
  FStatus->SetVisible(true);
  FGL->SetAlign(alClient);
  FGL->Invalidate();
}

void TDemoForm::MakeGLControl() {
  // A fresh control forgets a driver that failed to load (the control never loads again).
  delete FGL;
  FGL = new TDrevik(this);
  FGL->SetColor(ClearColour);
  // Before CompleteStart, where the panel and the status line will leave it room.
  if (FStarted)
    FGL->SetAlign(alClient);
  else
    FGL->SetBounds(0, TopHeight, GLWidth, GLHeight);
  FGL->SetTabStop(true);  // a click gives it the focus, so keys reach it
  FGL->SetOnGLInit(Bind<&TDemoForm::GLInit>(this));
  FGL->SetOnGLPaint(Bind<&TDemoForm::GLPaint>(this));
  FGL->SetOnGLDestroy(Bind<&TDemoForm::GLDestroy>(this));
  FGL->SetOnGLError(Bind<&TDemoForm::GLFailed>(this));
  FGL->SetOnMouseDown(Bind<&TDemoForm::GLMouseDown>(this));
  FGL->SetParent(this);
}

void TDemoForm::StartAnimation() {
  FRateStart = GetTickCount();
  FRateFrames = 0;
  FAnimation->SetEnabled(true);
  FRateTimer->SetEnabled(true);
}

void TDemoForm::Step(TObject*) {
  ++FFrame;
  FGL->Invalidate();
}

void TDemoForm::MeasureRate(TObject*) {
  DWORD now = GetTickCount();
  if (now == FRateStart) return;
  FRate = FRateFrames * 1000.0 / double(now - FRateStart);
  FRateStart = now;
  FRateFrames = 0;
  UpdateStatus();
}

// ---------------------------------------------------------------------------------------
// The control's events

void TDemoForm::GLInit(TObject*) {
  FError = AnsiString();
  if (!FScene.Init()) Say("warning", "the driver lacks an entry for lighting or read-back");
  const GLubyte* renderer = dvkGetString(GL_RENDERER);
  const GLubyte* version = dvkGetString(GL_VERSION);
  FRenderer = AnsiString(renderer ? reinterpret_cast<const char*>(renderer) : "unknown renderer");
  Say("renderer",
      FRenderer + ", OpenGL " + (version ? reinterpret_cast<const char*>(version) : "?"));
  UpdateStatus();
}

void TDemoForm::GLPaint(TObject*) {
  float angle = FFrame * TurnPerFrame;
  // The first frame shows the clear colour only.
  if (FStarted) FScene.Draw(angle, FHighlight);
  ++FPainted;
  ++FRateFrames;
  // Picking reads the depth of the frame still in the buffers, so it happens here, before the swap.
  if (FClickPending) {
    FClickPending = false;
    FPick = FScene.Pick(angle, FClickX, FClickY);
    FPicked = true;
    FHighlight = FPick.Object;
    if (FPick.HasPoint)
      FPickText = FormatStr("%s at object (%.3f, %.3f, %.3f)", ObjectName(FPick.Object), FPick.X,
                            FPick.Y, FPick.Z);
    else
      FPickText = ObjectName(FPick.Object);
    Say("picked", FormatStr("(%d, %d): ", FClickX, FClickY) + FPickText);
    UpdateStatus();
    // The highlight shows on the next frame.
    FGL->Invalidate();
  }
}

void TDemoForm::GLDestroy(TObject*) {
  FRenderer = AnsiString();
  FHighlight = NoObject;
}

void TDemoForm::GLFailed(TObject*, AnsiString Err) {
  FError = Err;
  Say("OnGLError", Err);
  UpdateStatus();
}

void TDemoForm::GLMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft) return;
  FClickPending = true;
  FClickX = X;
  FClickY = Y;
  FGL->Invalidate();
}

// ---------------------------------------------------------------------------------------
// Driver choice

void TDemoForm::DriverChosen(TObject*) {
  int index = FChooser->ItemIndex();
  if (index < 0 || index >= int(FChooserEntries.size())) return;
  UseDriver(FDrivers->GetDetail(FChooserEntries[index])->FileName);
}

void TDemoForm::UseDriver(const AnsiString& FileName) {
  // After a failed load the control stays off for good; a new one tries the new driver.
  if (!FError.IsEmpty() && !FGL->IsOn()) MakeGLControl();
  FError = AnsiString();
  FGL->SetGLICD(FileName);
  SetCaption("Drevik demo - " + ExtractFileName(FileName));
  UpdateStatus();
  Repaint();
}

bool TDemoForm::ChooseDriver(const AnsiString& Start) {
  for (int i = 0; i < FChooser->Items()->Count(); ++i) {
    if (SameText(FChooser->Items()->Strings(i).SubString(1, Start.Length()), Start)) {
      Say("chosen", FChooser->Items()->Strings(i));
      // The user's choice: the list's own selection, then the notification it sends through
      // its parent, as the system sends it.
      FChooser->SetItemIndex(i);
      HWND chooser = FChooser->Handle();
      SendMessageA(GetParent(chooser), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), LPARAM(chooser));
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Scripted frames and clicks

void TDemoForm::Repaint() {
  FGL->Invalidate();
  UpdateWindow(FGL->Handle());
}

int TDemoForm::RenderFrames(int Count) {
  FPainted = 0;
  double start = Seconds();
  for (int i = 0; i < Count; ++i) {
    FFrame = i;
    Repaint();
  }
  double elapsed = Seconds() - start;
  FRate = elapsed > 0 ? FPainted / elapsed : 0;
  Application->ProcessMessages();
  UpdateStatus();
  return FPainted;
}

bool TDemoForm::ClickAt(int X, int Y, PickResult& Result) {
  FPicked = false;
  HWND wnd = FGL->Handle();
  PostMessageA(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X, Y));
  PostMessageA(wnd, WM_LBUTTONUP, 0, MAKELPARAM(X, Y));
  Application->ProcessMessages();
  UpdateWindow(wnd);
  FClickPending = false;
  Result = FPick;
  return FPicked;
}

// ---------------------------------------------------------------------------------------
// Status line

void TDemoForm::UpdateStatus() {
  AnsiString text;
  auto add = [&text](const AnsiString& part) {
    if (part.IsEmpty()) return;
    if (!text.IsEmpty()) text += "  |  ";
    text += part;
  };
  if (!FError.IsEmpty()) add("Driver error: " + FError);
  add(FRenderer);
  if (FRate > 0) add(FormatStr("%.1f frames/s", FRate));
  if (!FPickText.IsEmpty()) add("Picked " + FPickText);
  if (text.IsEmpty()) text = "Click an object to pick it.";
  FStatus->SetCaption(" " + text);
}

void TDemoForm::Say(const char* What, const AnsiString& Text) {
  if (!FEcho) return;
  std::printf("%s: %s\n", What, Text.c_str());
  std::fflush(stdout);
}
