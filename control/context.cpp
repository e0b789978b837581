// TDrevik's rendering context: created on demand from the control's properties on the window's
// own device context (on a new window when the one it has holds another pixel format), deleted
// on a property change or with the window, failures reported through OnGLError. Also
// remembers which control's context is current, so that several controls in one process each
// draw into their own context.
#include "control/control.h"
#include "driver/driver.h"

namespace {

// What GLError reports for each failure of context creation.
enum CreationFailure { LoadFailure, ChooseFailure, SetFailure, CreateFailure };
const char* const FailureText[] = {
    "Error loading library ",  // followed by GLICD
    "ChoosePixelFormat failed",
    "SetPixelFormat failed",
    "Error creating context",
};

// The control whose context this package made current last; null when none is current. All
// controls live on the one thread that owns their windows.
TDrevik* CurrentContextOwner = nullptr;

// The pieces of context work under way, innermost first.
ContextUse* InnermostUse = nullptr;

// One running OnGLDestroy handler, noting whether its control's context was deleted from
// inside it. The runs form a stack, innermost first, kept right even when a handler throws.
struct DestroyHandlerRun {
  explicit DestroyHandlerRun(TDrevik* control) : Control(control), Outer(Innermost) {
    Innermost = this;
  }
  ~DestroyHandlerRun() { Innermost = Outer; }
  static DestroyHandlerRun* Of(const TDrevik* control) {
    DestroyHandlerRun* run = Innermost;
    while (run && run->Control != control) run = run->Outer;
    return run;
  }

  TDrevik* const Control;
  bool Deleted = false;
  DestroyHandlerRun* const Outer;
  static DestroyHandlerRun* Innermost;
};
DestroyHandlerRun* DestroyHandlerRun::Innermost = nullptr;

// Each 8-bit component times 1/256 (not 1/255): 255 gives 0.99609375.
const GLfloat ComponentScale = 0.00390625f;

// Whether the window of dc already has a pixel format, and another one than format. A window
// without one, or with that very one, takes the format as it is.
bool HoldsOtherPixelFormat(HDC dc, int format) {
  int set = GetPixelFormat(dc);
  return set && set != format;
}

}  // namespace

void ReportToApplication(std::exception_ptr fault, const char* Handler) {
  if (!fault || !Application) return;
  try {
    std::rethrow_exception(fault);
  } catch (const std::exception& e) {
    Application->HandleException(e);
  } catch (...) {
    Application->HandleException(Exception(AnsiString("Unknown exception in ") + Handler));
  }
}

void TDrevik::GLHandleNeeded() {
  if (FLoadFailed) return;
  if (FRC) return;
  HDC dc = GetGLCanvasHandle();
  if (!dc) return;
  // Every report below and the messages of the size change and of a new window may run a
  // handler that deletes this control; after each, nothing of it is touched when it is gone.
  TLivenessGuard alive(this);

  if (!AcquireDriver()) {
    // Latched before the report, so a paint from inside OnGLError returns at once.
    FLoadFailed = true;
    GLError(FailureText[LoadFailure] + FGLICD);
    return;
  }

  // No context exists yet, so the resize messages of a 3dfx size set no viewport.
  ApplyScreenSize3dfx();
  if (!alive.Alive()) return;

  PIXELFORMATDESCRIPTOR pfd;
  FillPixelFormat(pfd, FGLFlags, FGLPixelType, FGLColorBits, FGLDepthBits);
  int format = ChooseFormat(dc, pfd);
  if (!alive.Alive()) return;
  if (format && HoldsOtherPixelFormat(dc, format)) {
    // A window's pixel format is set once for its life: the new one goes on a new window. The
    // choice there is the same, and a fall-back of it was reported already.
    RecreateWnd();
    if (!alive.Alive()) return;
    dc = GetGLCanvasHandle();
    if (!dc) return;
    format = ChooseFormat(dc, pfd, false);
  }
  if (!format) {
    GLError(FailureText[ChooseFailure]);
    return;
  }
  if (!dvkSetPixelFormat(dc, format, &pfd)) {
    GLError(FailureText[SetFailure]);
    return;
  }
  HGLRC rc = CreateRenderingContext(dc);
  if (!alive.Alive()) {
    if (rc) dvkDeleteContext(rc);
    return;
  }
  FRC = rc;
  if (!FRC) {
    GLError(CreationFailureText(FailureText[CreateFailure]));
    return;
  }
  dvkMakeCurrent(dc, FRC);
  CurrentContextOwner = this;
  if (ClearsWith(FColor)) ApplyClearColor();
  ApplyContextFeatures();
  if (!alive.Alive()) return;
  EnterMode();
  CallHandler(this, FOnGLInit);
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
  // The handler's exception reaches the caller only once the context is gone.
  if (std::exception_ptr fault = ReleaseContext()) std::rethrow_exception(fault);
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
  ContextUse::Forget(this);
  // Inside a handler another control's context stays current when it is: the handler draws on
  // in it. Outside handlers none is current afterwards.
  if (CurrentContextOwner == this || !RunningHandlers) {
    dvkMakeCurrent(0, 0);
    CurrentContextOwner = nullptr;
  }
  dvkDeleteContext(FRC);
  FRC = 0;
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
  if (TDrevik* owner = CurrentContextOwner)
    dvkMakeCurrent(owner->FDC, owner->FRC);
  else
    dvkMakeCurrent(0, 0);
}

ContextUse::ContextUse() : FPrevious(CurrentContextOwner), FOuter(InnermostUse) {
  InnermostUse = this;
}

ContextUse::~ContextUse() {
  InnermostUse = FOuter;
  if (!RunningHandlers || CurrentContextOwner == FPrevious) return;
  if (FPrevious || FPreviousGone) {
    CurrentContextOwner = FPrevious;
    RestoreCurrentContext();
  }
}

void ContextUse::Forget(const TDrevik* Control) {
  for (ContextUse* use = InnermostUse; use; use = use->FOuter)
    if (use->FPrevious == Control) {
      use->FPrevious = nullptr;
      use->FPreviousGone = true;
    }
}

int RunningHandlers = 0;

void TDrevik::MakeOwnContextCurrent() {
  // With one control its context stays current from creation on and no call is made.
  if (CurrentContextOwner == this) return;
  dvkMakeCurrent(FDC, FRC);
  CurrentContextOwner = this;
}
