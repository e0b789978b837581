// Package-internal pieces of the TDrevik control shared by its source files: the pixel-format
// descriptor built from the control's properties, and the form's window procedure of the
// full-screen mode.
#ifndef DREVIK_CONTROL_CONTROL_H
#define DREVIK_CONTROL_CONTROL_H

#include "Drevik.h"

// Fills pfd for a creation attempt: every byte zero, then size, version, the flags of the
// members of Flags, the pixel type and the low 8 bits of ColorBits and DepthBits.
void FillPixelFormat(PIXELFORMATDESCRIPTOR& pfd, const TGLFlags& Flags, TGLPixelType PixelType,
                     short ColorBits, short DepthBits);

// An entry of the bound driver beyond the 77 (its export, else its wglGetProcAddress with a
// current context) as a pointer of its own type; null when the driver has none.
template <typename Fn>
Fn DriverEntry(const char* Name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(dvkGetProcAddress(Name)));
}

// Whether a control of this colour clears before it paints: clNone never does, not even the
// depth buffer, and leaves the driver's clear colour as it is.
inline bool ClearsWith(TColor Color) { return Color != clNone; }

// Hands an exception of a handler that cannot go to a caller (OnGLDestroy while the window or
// the control is being destroyed, OnGLDebugMessage called back by the driver) to
// Application->HandleException, where the framework reports every exception from a message
// handler; Handler names the event in the text of an exception of no standard type. Does nothing
// for a null fault.
void ReportToApplication(std::exception_ptr fault, const char* Handler = "OnGLDestroy");

// Makes current again the context of the control whose context was current before a temporary
// context of the package was (none: no context is current).
void RestoreCurrentContext();

// How many of the controls' event handlers are running, innermost and outer ones together.
extern int RunningHandlers;

// Calls one of the control's events with the control as Sender, counted as a running handler.
// Returns false when the handler deleted the control: the caller touches it no more then.
template <class Event, class... Args>
bool CallHandler(TDrevik* Control, const Event& Handler, Args... args) {
  TLivenessGuard alive(Control);
  ++RunningHandlers;
  struct Done {
    ~Done() { --RunningHandlers; }
  } done;
  Handler(Control, args...);
  return alive.Alive();
}

// One piece of work of a control in its own context (a paint, a resize, a setter, ReadFrame, the
// context's release). A running handler goes on drawing in the context that was current when
// the work began, so while one runs, that context is made current again afterwards; none is
// made current when it was deleted meanwhile. Outside handlers the next control to draw makes
// its own context current, and nothing is put back.
class ContextUse {
 public:
  ContextUse();
  ~ContextUse();
  ContextUse(const ContextUse&) = delete;
  ContextUse& operator=(const ContextUse&) = delete;
  // The control's context is being deleted: no work puts it back.
  static void Forget(const TDrevik* Control);

 private:
  TDrevik* FPrevious;
  bool FPreviousGone = false;
  ContextUse* FOuter;
};

// The window procedure that EnterMode installs on the parent form.
LRESULT CALLBACK FormWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// Gives back the desktop and the forms of every control still in the full-screen mode; the
// package's finalization calls it before the package's code goes away.
void LeaveFullScreenModes();
// Gives back the cursor clip and the mouse acceleration that controls still hold, and touches
// no window: at the process's end the windows go with it, but the desktop's settings stay.
void FreeConfinedMice();

#endif  // DREVIK_CONTROL_CONTROL_H
