// TDrevik's input: the keys it takes from the form's keyboard navigation (DialogCode), the focus a
// press takes, the mouse captured while a button pressed in the control is held, and the
// relative mouse of cameras (a hidden cursor kept in the control, raw motion) with the giving
// back of everything it took.
#include "control/control.h"

#include <vector>

namespace {

// The button messages of the client area: the button, and whether it goes down (a double click
// is a press too) or up.
struct ButtonRow {
  UINT Msg;
  TMouseButton Button;
  bool Down;
};
const ButtonRow ButtonMessages[] = {
    {WM_LBUTTONDOWN, mbLeft, true},    {WM_LBUTTONDBLCLK, mbLeft, true},
    {WM_LBUTTONUP, mbLeft, false},     {WM_RBUTTONDOWN, mbRight, true},
    {WM_RBUTTONDBLCLK, mbRight, true}, {WM_RBUTTONUP, mbRight, false},
    {WM_MBUTTONDOWN, mbMiddle, true},  {WM_MBUTTONDBLCLK, mbMiddle, true},
    {WM_MBUTTONUP, mbMiddle, false},
};
const TMouseButton Buttons[] = {mbLeft, mbRight, mbMiddle};

unsigned Bit(TMouseButton Button) { return 1u << Button; }

// The keys and buttons down now, for events that come without a message's key flags.
TShiftState CurrentShift() {
  struct KeyRow {
    int Key;
    TShiftStateFlag Flag;
  };
  static const KeyRow Keys[] = {{VK_SHIFT, ssShift},   {VK_MENU, ssAlt},
                                {VK_CONTROL, ssCtrl},  {VK_LBUTTON, ssLeft},
                                {VK_RBUTTON, ssRight}, {VK_MBUTTON, ssMiddle}};
  TShiftState shift;
  for (const KeyRow& k : Keys)
    if (GetKeyState(k.Key) < 0) shift << k.Flag;
  return shift;
}

// The mouse as raw input names it: HID usage page 1 (generic desktop), usage 2.
const USHORT GenericDesktopPage = 1;
const USHORT MouseUsage = 2;

// The process's raw-input registration for the mouse, if it has one: the application's own, to
// be put back when the relative mouse ends.
bool FindRawMouse(RAWINPUTDEVICE& Found) {
  UINT count = 0;
  if (GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE)) == UINT(-1) || !count)
    return false;
  std::vector<RAWINPUTDEVICE> devices(count);
  count = GetRegisteredRawInputDevices(devices.data(), &count, sizeof(RAWINPUTDEVICE));
  if (count == UINT(-1)) return false;
  for (UINT i = 0; i < count; i++) {
    if (devices[i].usUsagePage == GenericDesktopPage && devices[i].usUsage == MouseUsage) {
      Found = devices[i];
      return true;
    }
  }
  return false;
}

}  // namespace

bool TDrevik::InputMessage(TMessage& Message) {
  TLivenessGuard alive(this);
  switch (Message.Msg) {
    case WM_SETFOCUS:
      HoldMouse();
      return false;
    case WM_KILLFOCUS:
      ReleaseMouse();
      // Another window was activated, or took the keyboard: the drag ends with it.
      if (FInput.HeldButtons) LetGoOfDrag();
      return !alive.Alive();
    case WM_MOUSEMOVE:
      // The system keeps the capture when another window is activated; a drag ends at its
      // next move once the active window is another than at its press.
      if (FInput.HeldButtons && GetActiveWindow() != FInput.ActiveAtPress) {
        LetGoOfDrag();
        return !alive.Alive();
      }
      return false;
    case WM_DESTROY:
      ReleaseMouse();
      // The window's capture goes with it: a drag still under way ends here, once.
      if (FInput.HeldButtons) EndDrag();
      return !alive.Alive();
    case WM_SIZE:
    case WM_MOVE:
      if (FInput.MouseHeld) ClipToControl();
      return false;
    case WM_CAPTURECHANGED:
      // LParam is the window that has the capture now; the control's own release comes when
      // no button is held any more.
      if (FInput.HeldButtons && HWND(Message.LParam) != Handle()) EndDrag();
      return !alive.Alive();
    case WM_INPUT:
      // The message goes on to the default procedure all the same, which frees its data.
      if (FInput.MouseHeld && FInput.RawInput) RawMotion(Message.LParam);
      return !alive.Alive();
    default:
      return ButtonMessage(Message);
  }
}

UINT TDrevik::DialogCode() {
  // Arrows move a camera and typed text goes to the application; Tab, Enter and Escape stay
  // the form's unless asked for.
  UINT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  if (FInput.WantAllKeys) code |= DLGC_WANTTAB | DLGC_WANTALLKEYS;
  return code;
}

bool TDrevik::ButtonMessage(TMessage& Message) {
  const ButtonRow* row = nullptr;
  for (const ButtonRow& r : ButtonMessages)
    if (r.Msg == Message.Msg) row = &r;
  if (!row) return false;
  unsigned bit = Bit(row->Button);
  if (row->Down) {
    FInput.EndedButtons &= ~bit;
    if (TabStop() && GetFocus() != Handle()) {
      // Before OnMouseDown, so that the handler finds the focus here; the focus change's own
      // handlers may delete the control.
      TLivenessGuard alive(this);
      ::SetFocus(Handle());
      if (!alive.Alive()) return true;
    }
    if (!FInput.HeldButtons) {
      SetCapture(Handle());
      FInput.ActiveAtPress = GetActiveWindow();
    }
    FInput.HeldButtons |= bit;
    return false;
  }
  if (FInput.EndedButtons & bit) {
    // Its drag already ended with an OnMouseUp when the capture was taken away.
    FInput.EndedButtons &= ~bit;
    DefaultHandler(Message);
    return true;
  }
  if (!(FInput.HeldButtons & bit)) return false;
  FInput.HeldButtons &= ~bit;
  // Let go before OnMouseUp, as the framework's own capture does; the WM_CAPTURECHANGED that
  // follows finds no button held.
  if (!FInput.HeldButtons && GetCapture() == Handle()) ReleaseCapture();
  return false;
}

void TDrevik::LetGoOfDrag() {
  // Releasing the capture sends WM_CAPTURECHANGED, which ends the drag.
  if (GetCapture() == Handle())
    ReleaseCapture();
  else
    EndDrag();
}

void TDrevik::EndDrag() {
  POINT at = {0, 0};
  GetCursorPos(&at);
  ::ScreenToClient(Handle(), &at);
  TShiftState shift = CurrentShift();
  TLivenessGuard alive(this);
  for (TMouseButton button : Buttons) {
    if (!(FInput.HeldButtons & Bit(button))) continue;
    FInput.HeldButtons &= ~Bit(button);
    FInput.EndedButtons |= Bit(button);
    MouseUp(button, shift, at.x, at.y);
    if (!alive.Alive()) return;
  }
}

void TDrevik::SetRelativeMouse(bool Value) {
  if (Value == FInput.RelativeMouse) return;
  FInput.RelativeMouse = Value;
  if (Value)
    HoldMouse();
  else
    ReleaseMouse();
}

void TDrevik::HoldMouse() {
  if (!FInput.RelativeMouse || FInput.MouseHeld) return;
  // The full-screen mode's confinement has the mouse; it gives it back to none but itself.
  if (FFullScreen.FMouseClipped) return;
  if (!HandleAllocated() || GetFocus() != Handle()) return;
  GetCursorPos(&FInput.SavedCursorPos);
  GetClipCursor(&FInput.SavedClipRect);
  ClipToControl();
  ShowCursor(FALSE);
  FInput.HadRawMouse = FindRawMouse(FInput.SavedRawMouse);
  RAWINPUTDEVICE mouse = {GenericDesktopPage, MouseUsage, 0, Handle()};
  FInput.RawInput = RegisterRawInputDevices(&mouse, 1, sizeof mouse) != FALSE;
  FInput.HasLastAbsolute = false;
  FInput.MouseHeld = true;
  // Without raw input every move is measured from the middle.
  POINT middle = {ClientWidth() / 2, ClientHeight() / 2};
  ::ClientToScreen(Handle(), &middle);
  SetCursorPos(middle.x, middle.y);
}

void TDrevik::ReleaseMouse() {
  if (!FInput.MouseHeld) return;
  FInput.MouseHeld = false;
  if (FInput.RawInput) {
    RAWINPUTDEVICE mouse = {GenericDesktopPage, MouseUsage, RIDEV_REMOVE, nullptr};
    if (FInput.HadRawMouse) mouse = FInput.SavedRawMouse;
    RegisterRawInputDevices(&mouse, 1, sizeof mouse);
    FInput.RawInput = false;
  }
  ShowCursor(TRUE);
  ClipCursor(&FInput.SavedClipRect);
  SetCursorPos(FInput.SavedCursorPos.x, FInput.SavedCursorPos.y);
}

void TDrevik::ClipToControl() {
  RECT r;
  GetClientRect(Handle(), &r);
  MapWindowPoints(Handle(), HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
  ClipCursor(&r);
}

void TDrevik::RawMotion(LPARAM Input) {
  RAWINPUT raw;
  UINT size = sizeof raw;
  if (GetRawInputData(reinterpret_cast<HRAWINPUT>(Input), RID_INPUT, &raw, &size,
                      sizeof(RAWINPUTHEADER)) == UINT(-1))
    return;
  if (raw.header.dwType != RIM_TYPEMOUSE) return;
  const RAWMOUSE& m = raw.data.mouse;
  int dx = m.lLastX, dy = m.lLastY;
  if (m.usFlags & MOUSE_MOVE_ABSOLUTE) {
    // A tablet or a remote desktop reports places, 0..65535 across the screen (the virtual
    // desktop with MOUSE_VIRTUAL_DESKTOP); the motion is the difference in pixels.
    bool desktop = (m.usFlags & MOUSE_VIRTUAL_DESKTOP) != 0;
    int w = GetSystemMetrics(desktop ? SM_CXVIRTUALSCREEN : SM_CXSCREEN);
    int h = GetSystemMetrics(desktop ? SM_CYVIRTUALSCREEN : SM_CYSCREEN);
    POINT at = {MulDiv(m.lLastX, w, 65535), MulDiv(m.lLastY, h, 65535)};
    dx = FInput.HasLastAbsolute ? at.x - FInput.LastAbsolute.x : 0;
    dy = FInput.HasLastAbsolute ? at.y - FInput.LastAbsolute.y : 0;
    FInput.LastAbsolute = at;
    FInput.HasLastAbsolute = true;
  }
  if (dx || dy) CallHandler(this, FInput.OnMouseDelta, dx, dy, CurrentShift());
}

void TDrevik::MouseMove(TShiftState Shift, int X, int Y) {
  if (!FInput.MouseHeld) {
    inherited::MouseMove(Shift, X, Y);
    return;
  }
  if (!FInput.RawInput) WarpedMotion(Shift, X, Y);
}

void TDrevik::WarpedMotion(TShiftState Shift, int X, int Y) {
  POINT middle = {ClientWidth() / 2, ClientHeight() / 2};
  int dx = X - middle.x, dy = Y - middle.y;
  // The move that putting the cursor back made.
  if (!dx && !dy) return;
  ::ClientToScreen(Handle(), &middle);
  SetCursorPos(middle.x, middle.y);
  CallHandler(this, FInput.OnMouseDelta, dx, dy, Shift);
}

void ReleaseHeldMice() {
  // A copy: nothing run from here should change the list, but nothing is assumed.
  std::vector<TDrevik*> controls = ControlProcess().LiveControls;
  for (TDrevik* control : controls) control->ReleaseMouse();
}
