// TDrevik's full-screen mode for 3dfx drivers: subclassing of the parent form, confinement of
// the mouse while the form is active, and the restoring of everything when the mode ends.
// For now each operation leaves the desktop, the form and the control as they are.
#include "control/control.h"

void TDrevik::EnterMode() {}

void TDrevik::ExitMode() {}

void TDrevik::ClipMouse() {}

void TDrevik::UnclipMouse() {}

LRESULT TDrevik::SubclassFormProc(FARPROC PrevWndProc, HWND Wnd, UINT Msg, WPARAM WParam,
                                  LPARAM LParam) {
  return CallWindowProcA(reinterpret_cast<WNDPROC>(PrevWndProc), Wnd, Msg, WParam, LParam);
}

LRESULT CALLBACK FormWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

void LeaveFullScreenModes() {}
