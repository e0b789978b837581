// TDrevik's rendering context: the first paint's road (driver, 3dfx size, the request that the
// properties are stored in handed to the creation, the new context made current and given its
// features, the full-screen mode, OnGLInit), the report path, the release of the context, and the
// tracking of the current context, so that several controls in one process each draw into their
// own context.
#include "control/control.h"
#include "driver/driver.h"

#include <string>

// One running OnGLDestroy handler, noting whether its control's context was deleted from inside
// it. The runs form a stack, innermost first, kept right even when a handler throws.
struct DestroyHandlerRun {
  explicit DestroyHandlerRun(TDrevik* control)
      : Control(control), Outer(ControlProcess().InnermostDestroyRun) {
    ControlProcess().InnermostDestroyRun = this;
  }
  ~DestroyHandlerRun() { ControlProcess().InnermostDestroyRun = Outer; }
  static DestroyHandlerRun* Of(const TDrevik* control) {
    DestroyHandlerRun* run = ControlProcess().InnermostDestroyRun;
    while (run && run->Control != control) run = run->Outer;
    return run;
  }

  TDrevik* const Control;
  bool Deleted = false;
  DestroyHandlerRun* const Outer;
};

namespace {
// Each 8-bit component times 1/256 (not 1/255): 255 gives 0.99609375.
const GLfloat ComponentScale = 0.00390625f;

// Contexts lost one after another, without one good frame between them, after which the control
// stops making new ones: a driver that resets every context at once would otherwise keep the
// control making and losing contexts for ever.
const int LossesBeforeStop = 3;

typedef HGLRC(WINAPI* GetCurrentContextFn)();

// The driver's own record of the context current on the calling thread. wglGetCurrentContext is
// a plain export of a driver, never an extension, so only the export is looked at.
GetCurrentContextFn CurrentContextQuery() {
  if (!DriverState.DriverHandle) return nullptr;
  return reinterpret_cast<GetCurrentContextFn>(
      reinterpret_cast<void*>(GetProcAddress(DriverState.DriverHandle, "wglGetCurrentContext")));
}
// Why the last LoadDriver gave null: the first required entry the DLL lacks, or the system's text
// for the error of loading the file ("" when the driver was refused for another one in use).
AnsiString LoadFailureDetail() {
  if (DriverState.DriverMissingEntry >= 0)
    return AnsiString("no required entry ") + DriverEntryName[DriverState.DriverMissingEntry];
  DWORD error = DriverState.DriverLoadError;
  if (!error) return AnsiString();
  char* text = nullptr;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string detail = length ? std::string(text, length) : "system error " + std::to_string(error);
  if (text) LocalFree(text);
  // The system's texts end in a line break.
  while (!detail.empty() &&
         (detail.back() == '\n' || detail.back() == '\r' || detail.back() == ' '))
    detail.pop_back();
  return AnsiString(detail);
}
}  // namespace

void ReportToApplication(std::exception_ptr Fault, const char* Handler) {
  if (Application) Application->HandleException(Fault, Handler);
}

bool TDrevik::TReporter::Report(ReportId Id, std::initializer_list<AnsiString> Args) {
  return Report(Id, Args, AnsiString());
}

bool TDrevik::TReporter::Report(ReportId Id, std::initializer_list<AnsiString> Args,
                                const AnsiString& Detail) {
  if (!FAlive.Alive()) return false;
  // Kept before the handler runs, so that OnGLError can ask for it.
  FControl->FLastReport = {RowOf(Id).Kind, TGLReportId(Id), Detail};
  FControl->GLError(ReportText(Id, Args));
  return FAlive.Alive();
}

HDC TDrevik::TReporter::NewWindow() {
  if (!FAlive.Alive()) return 0;
  FControl->RecreateWnd();
  return FAlive.Alive() ? FControl->GetGLCanvasHandle() : 0;
}

void TDrevik::GLHandleNeeded() {
  if (FLoadFailed || FRecreationStopped) return;
  if (FRC) return;
  // A context made now would outlive the window it was made on.
  if (FWindowGoing) return;
  HDC dc = GetGLCanvasHandle();
  if (!dc) return;
  // Every report below and the messages of the size change and of a new window may run a
  // handler that deletes this control; after each, nothing of it is touched when it is gone.
  TReporter reports(this);
  if (!AcquireDriver()) {
    // Latched before the report, so a paint from inside OnGLError returns at once.
    FLoadFailed = true;
    reports.Report(ReportId::LoadFailed, {FGLICD}, LoadFailureDetail());
    return;
  }
  // No context exists yet, so the resize messages of a 3dfx size set no viewport.
  ApplyScreenSize3dfx();
  if (!reports.Alive()) return;

  NewContext made = CreateContext(dc, FRequest, reports, ShareGroupContext());
  if (!reports.Alive()) {
    if (made.Handle) dvkDeleteContext(made.Handle);
    return;
  }
  if (!made.Handle) return;
  FRC = made.Handle;
  FReportsResets = made.ReportsResets;
  dvkMakeCurrent(dc, FRC);
  ControlProcess().CurrentContextOwner = this;
  if (ClearsWith(FColor)) ApplyClearColor();
  ApplyContextFeatures();
  if (!reports.Alive()) return;
  EnterMode();
  CallHandler(this, FOnGLInit);
}

bool TDrevik::MakeCurrent() {
  // In the designer the control never has a context.
  TComponent* root = Owner() ? Owner() : this;
  if (root->ComponentState().Contains(csDesigning)) return false;
  // A context is current on one thread only: the control's is never made current on another.
  if (!OnOwnThread()) return false;
  TLivenessGuard alive(this);
  GLHandleNeeded();
  if (!alive.Alive() || !FRC) return false;
  CheckCurrentContext();
  MakeOwnContextCurrent();
  return true;
}

bool TDrevik::OnOwnThread() {
  DWORD owner = HandleAllocated() ? GetWindowThreadProcessId(Handle(), nullptr) : FThread;
  return owner == GetCurrentThreadId();
}

bool TDrevik::ReleaseLostContext() {
  if (!FReportsResets || !FRC) return true;
  // The status is asked of this control's own context: OnGLPaint may have made another current.
  CheckCurrentContext();
  MakeOwnContextCurrent();
  GLenum status = ResetStatus();
  if (!status) {
    FLossesInARow = 0;
    return true;
  }
  TLivenessGuard alive(this);
  int losses = FLossesInARow + 1;
  // Released as a property change releases it: OnGLDestroy first, in the lost context.
  std::exception_ptr fault = GiveBack(hoContext);
  if (alive.Alive()) {
    FLossesInARow = losses;
    FRecreationStopped = losses >= LossesBeforeStop;
    AnsiString text = ResetStatusText(status);
    if (FRecreationStopped)
      TReporter(this).Report(ReportId::RecreationStopped,
                             {text, AnsiString(std::to_string(losses))});
    else
      TReporter(this).Report(ReportId::ContextLost, {text});
  }
  // The next paint makes the new context. It is asked for through a timer, whose message comes
  // in its turn after the others waiting, so that the application's timers and idle time go on
  // while a driver keeps resetting.
  if (alive.Alive() && !FRecreationStopped && HandleAllocated())
    SetTimer(Handle(), RecreationTimer, USER_TIMER_MINIMUM, nullptr);
  if (fault) std::rethrow_exception(fault);
  return alive.Alive();
}

void TDrevik::RecreateAfterLosses() {
  FLossesInARow = 0;
  FRecreationStopped = false;
}

void TDrevik::ApplyContextFeatures() {
  TReporter reports(this);
  if (FSwapInterval >= 0) ApplySwapInterval(FSwapInterval, reports);
  // The control itself is the debug output's user parameter, so each context's messages reach
  // its own control.
  if (reports.Alive() && FRequest.Context.Debug)
    EnableDebugOutput(&TDrevik::DebugMessageCallback, this, reports);
}

void WINAPI TDrevik::DebugMessageCallback(GLenum source, GLenum type, GLuint id, GLenum severity,
                                          GLsizei length, const char* message, const void* user) {
  auto* control = static_cast<TDrevik*>(const_cast<void*>(user));
  if (!control || !control->FOnGLDebugMessage) return;
  AnsiString text = !message     ? AnsiString()
                    : length < 0 ? AnsiString(message)
                                 : AnsiString(std::string(message, size_t(length)));
  // The driver calls back through its own C frames, which no exception may unwind: the
  // handler's exception is reported as one from a message handler, and the driver's call
  // returns as usual.
  try {
    CallHandler(control, control->FOnGLDebugMessage, source, type, id, severity, text);
  } catch (...) {
    ReportToApplication(std::current_exception(), "OnGLDebugMessage");
  }
}

// AcquireDriver and ReleaseDriver are the two halves of this control's hold on the driver: the
// handle taken here is the one given back there, once.
bool TDrevik::AcquireDriver() {
  if (!FDriverHandle) FDriverHandle = LoadDriver(FGLICD.c_str());
  return FDriverHandle != 0;
}

void TDrevik::ReleaseDriver() {
  // Only a control that loaded the driver gives it back.
  if (!FDriverHandle) return;
  UnloadDriver();
  FDriverHandle = 0;
}

void TDrevik::InvalidateGLHandle() {
  RecreateAfterLosses();
  // The handler's exception reaches the caller only once the context is gone.
  if (std::exception_ptr fault = GiveBack(hoContext)) std::rethrow_exception(fault);
}

std::exception_ptr TDrevik::GiveBack(unsigned What) {
  TLivenessGuard alive(this);
  // The desktop first, before any handler runs.
  if (What & hoMouse) {
    ReleaseMouse();
    UnclipMouse();
  }
  std::exception_ptr fault = What & hoContext ? ReleaseContext() : nullptr;
  // Deleted from inside its OnGLDestroy: its destructor gave back everything else.
  if (!alive.Alive()) return fault;
  // The mode normally ends with the context; one entered (EnterMode called directly) or a mouse
  // confined without a context ends here, so no form's window procedure points at a control
  // that is gone.
  if ((What & hoFullScreen) && (FFullScreen.FFormHandle || FFullScreen.FMouseClipped)) ExitMode();
  if (What & hoDriver) ReleaseDriver();
  if ((What & hoDeviceContext) && FDC) {
    // Should the window be gone without WM_DESTROY having dropped FDC, reading Handle would
    // make a new window just to release a stale device context.
    if (HandleAllocated()) ReleaseDC(Handle(), FDC);
    FDC = 0;
  }
  return fault;
}

std::exception_ptr TDrevik::ReleaseContext() {
  if (!FRC) return nullptr;
  std::exception_ptr fault;
  ContextUse use;
  if (DestroyHandlerRun* running = DestroyHandlerRun::Of(this)) {
    // Deleted from inside its own OnGLDestroy (a setter, a window destruction): not again.
    running->Deleted = true;
  } else if (FOnGLDestroy) {
    // The handler frees what it made in this context, so it must be the current one.
    MakeOwnContextCurrent();
    DestroyHandlerRun run(this);
    try {
      CallHandler(this, FOnGLDestroy);
    } catch (...) {
      // A failing handler keeps neither the context nor the full-screen mode alive.
      fault = std::current_exception();
    }
    // Deleted already (the control itself too, perhaps); a context made since, by a paint from
    // the handler, stays.
    if (run.Deleted) return fault;
  }
  // The read-back's buffer goes while its context is still there.
  ForgetReadBack();
  ContextUse::Forget(this);
  // Inside a handler another control's context stays current when it is: the handler draws on
  // in it. Outside handlers none is current afterwards.
  ControlProcessState& process = ControlProcess();
  if (process.CurrentContextOwner == this || !process.RunningHandlers) {
    dvkMakeCurrent(0, 0);
    process.CurrentContextOwner = nullptr;
  }
  dvkDeleteContext(FRC);
  FRC = 0;
  FReportsResets = false;
  ExitMode();
  return fault;
}

HDC TDrevik::GetGLCanvasHandle() {
  // A failed GetDC stores 0, so the next call tries again.
  if (!FDC) FDC = GetDC(Handle());
  return FDC;
}

void TDrevik::GLError(AnsiString err) { CallHandler(this, FOnGLError, err); }

void TDrevik::ApplyClearColor() {
  int rgb = ColorToRGB(FColor);
  dvkClearColor((rgb & 0xFF) * ComponentScale, ((rgb >> 8) & 0xFF) * ComponentScale,
                ((rgb >> 16) & 0xFF) * ComponentScale, 0.0f);
}

void RestoreCurrentContext() {
  if (TDrevik* owner = ControlProcess().CurrentContextOwner)
    dvkMakeCurrent(owner->FDC, owner->FRC);
  else
    dvkMakeCurrent(0, 0);
}

ContextUse::ContextUse()
    : FPrevious(ControlProcess().CurrentContextOwner), FOuter(ControlProcess().InnermostUse) {
  ControlProcess().InnermostUse = this;
}

ContextUse::~ContextUse() {
  ControlProcessState& process = ControlProcess();
  process.InnermostUse = FOuter;
  if (!process.RunningHandlers || process.CurrentContextOwner == FPrevious) return;
  if (FPrevious || FPreviousGone) {
    process.CurrentContextOwner = FPrevious;
    RestoreCurrentContext();
  }
}

void ContextUse::Forget(const TDrevik* Control) {
  for (ContextUse* use = ControlProcess().InnermostUse; use; use = use->FOuter)
    if (use->FPrevious == Control) {
      use->FPrevious = nullptr;
      use->FPreviousGone = true;
    }
}

void TDrevik::MakeOwnContextCurrent() {
  // With one control its context stays current from creation on and no call is made.
  if (ControlProcess().CurrentContextOwner == this) return;
  dvkMakeCurrent(FDC, FRC);
  ControlProcess().CurrentContextOwner = this;
}

void TDrevik::CheckCurrentContext() {
  // A driver that cannot tell leaves the package's own record to go by.
  if (ControlProcess().CurrentContextOwner != this) return;
  if (GetCurrentContextFn current = CurrentContextQuery())
    if (current() != FRC) ControlProcess().CurrentContextOwner = nullptr;
}
