// Package-internal pieces of the TDrevik control shared by its source files: the running of the
// control's event handlers, the tracking of the current context across controls, the report path
// and the full-screen mode's ways out. The creation's records and module are control/creation.h,
// the report table control/reports.h, the process-wide state control/process.h.
#ifndef DREVIK_CONTROL_CONTROL_H
#define DREVIK_CONTROL_CONTROL_H

#include "Drevik.h"
#include "control/creation.h"
#include "control/process.h"
#include "control/reports.h"

// An entry of the bound driver beyond the 77 (its export, else its wglGetProcAddress with a
// current context) as a pointer of its own type; null when the driver has none.
template <typename Fn>
Fn DriverEntry(const char* Name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(dvkGetProcAddress(Name)));
}

// The timer of the control's window whose message asks for a new context after a lost one.
const UINT_PTR RecreationTimer = 0x44564B31;

// Whether a control of this colour clears before it paints: clNone never does, not even the
// depth buffer, and leaves the driver's clear colour as it is.
inline bool ClearsWith(TColor Color) { return Color != clNone; }

// Hands an exception of a handler that cannot go to a caller (OnGLDestroy while the window or
// the control is being destroyed, OnGLDebugMessage called back by the driver) to
// Application->HandleException, where the framework reports every exception from a message
// handler; Handler names the event in the text of an exception of no standard type. Does nothing
// for a null fault.
void ReportToApplication(std::exception_ptr Fault, const char* Handler = "OnGLDestroy");

// Makes current again the context of the control whose context was current before a temporary
// context of the package was (none: no context is current).
void RestoreCurrentContext();

// Calls one of the control's events with the control as Sender, counted as a running handler.
// Returns false when the handler deleted the control: the caller touches it no more then.
template <class Event, class... Args>
bool CallHandler(TDrevik* Control, const Event& Handler, Args... Arguments) {
  TLivenessGuard alive(Control);
  int& running = ControlProcess().RunningHandlers;
  ++running;
  struct Done {
    int& Running;
    ~Done() { --Running; }
  } done{running};
  Handler(Control, Arguments...);
  return alive.Alive();
}

// The control's one report path: each report is a row of the table of control/reports.h, its
// kind, id and detail kept for LastReportKind and the like, and its text handed to OnGLError
// through GLError. A creation reaches it as its host, which also makes
// the control's window anew for a format the window at hand cannot take.
class TDrevik::TReporter final : public CreationHost {
 public:
  explicit TReporter(TDrevik* Control) : FControl(Control), FAlive(Control) {}
  bool Report(ReportId Id, std::initializer_list<AnsiString> Args = {}) override;
  // The same, with what the system knows beyond the text (LastReportDetail).
  bool Report(ReportId Id, std::initializer_list<AnsiString> Args, const AnsiString& Detail);
  HDC NewWindow() override;
  void RestoreCurrentContext() override { ::RestoreCurrentContext(); }
  // Whether the control still exists after the reports so far.
  bool Alive() const { return FAlive.Alive(); }

 private:
  TDrevik* FControl;
  TLivenessGuard FAlive;
};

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
// Gives back the mouse that a control's relative mouse holds (control/input.cpp); both of the
// above call it first.
void ReleaseHeldMice();

#endif  // DREVIK_CONTROL_CONTROL_H
