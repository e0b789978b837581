// TDrevik's window messages: painting creates the context on demand and renders through
// OnGLPaint, resizing sets the viewport and fires OnResize, background erasing is suppressed,
// and the window's destruction deletes the context and gives back the device context. In the
// designer every message goes straight to the framework.
#include "control/control.h"

namespace {
// GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT.
const GLbitfield ClearColorAndDepth = 0x4000 | 0x100;
}  // namespace

void TDrevik::WndProc(TMessage& Message) {
  TComponent* root = Owner() ? Owner() : this;
  if (root->ComponentState().Contains(csDesigning)) {
    inherited::WndProc(Message);
    return;
  }
  // A handler may delete this control, directly or through another control's handler; nothing
  // of it is touched after the handler returns then.
  TLivenessGuard alive(this);
  if (InputMessage(Message)) return;
  switch (Message.Msg) {
    case WM_DESTROY: {
      FWindowGoing = true;
      std::exception_ptr fault = GiveBack(hoContext | hoFullScreen | hoDeviceContext);
      // The window goes whatever OnGLDestroy did; its exception is reported like any other
      // from a message handler.
      ReportToApplication(fault);
      if (!alive.Alive()) return;
      break;
    }
    case WM_SIZE: {
      // Without a context there is no viewport to set, and the framework does not see it.
      if (!FRC) return;
      ContextUse use;
      MakeOwnContextCurrent();
      dvkViewport(0, 0, Width(), Height());
      FResizedSinceFrame = true;
      if (!CallHandler(this, FOnResize)) return;
      break;
    }
    case WM_NCDESTROY:
      FWindowGoing = false;
      break;
    case WM_TIMER:
      if (Message.WParam != RecreationTimer) break;
      // A lost context's turn has come: the paint makes the new one.
      KillTimer(Handle(), RecreationTimer);
      InvalidateRect(Handle(), nullptr, FALSE);
      return;
    case WM_ERASEBKGND:
      // The context covers the whole client area; erasing would only flicker.
      return;
    case WM_PAINT: {
      ContextUse use;
      // Validate the update region first: a handler that calls UpdateWindow starts no
      // nested paint unless something invalidates the window again.
      ValidatePaint();
      {
        // Cleared however the creation ends, unless the control went with it.
        struct CreatingInPaint {
          TDrevik* Control;
          TLivenessGuard& Alive;
          ~CreatingInPaint() {
            if (Alive.Alive()) Control->FCreatingInPaint = false;
          }
        } creating{this, alive};
        FCreatingInPaint = true;
        GLHandleNeeded();
      }
      if (!alive.Alive()) return;
      if (FRC) {
        if (!RenderFrame()) return;
        // Read before the swap, while the back buffer holds the frame.
        if (FCapture.Handler && FRC && !CaptureFrame()) return;
        // A lost context shows no frame.
        if (FRC) dvkSwapBuffers(GetGLCanvasHandle());
      } else if (FCapture.Handler && !CaptureFrame()) {
        return;
      }
      break;
    }
    default:
      break;
  }
  inherited::WndProc(Message);
}

bool TDrevik::RenderFrame() {
  FResizedSinceFrame = false;
  MakeOwnContextCurrent();
  if (ClearsWith(FColor)) dvkClear(ClearColorAndDepth);
  if (!CallHandler(this, FOnGLPaint)) return false;
  return ReleaseLostContext();
}
