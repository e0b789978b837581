// TDrevik's full-screen mode for 3dfx drivers: subclassing of the parent form, confinement of
// the mouse while the form is active, and the giving back of the desktop, the form's window
// procedure and the control's size when the mode ends; the fixed 3dfx screen size is applied
// and put back here as well.
#include "control/control.h"
#include "control/mousemap.h"
#include "driver/driver.h"

#include <algorithm>
#include <vector>

namespace {

// The size a 3dfx driver renders at, for each TGLScreenSize.
struct ScreenSize {
  int Width, Height;
};
const ScreenSize ScreenSizes[] = {
    {512, 384},   // ss512x384
    {640, 480},   // ss640x480
    {800, 600},   // ss800x600
    {1024, 768},  // ss1024x768
};
static_assert(sizeof(ScreenSizes) / sizeof(ScreenSizes[0]) == ss1024x768 + 1,
              "one size per TGLScreenSize");

// On the subclassed window: the control that owns the mode there, and the window procedure
// that was installed before FormWndProc.
const char SubclassProp[] = "DrevikSubclass";
const char OldWndProcProp[] = "DrevikOldWndProc";

// Puts the control on the process's list of engaged controls (control/process.h) or takes it off,
// as IsEngaged says, so that LeaveFullScreenModes can give everything back before the package's
// code, FormWndProc among it, goes away.
void ListEngaged(TDrevik* Control, bool IsEngaged) {
  std::vector<TDrevik*>& engaged = ControlProcess().Engaged;
  bool listed = std::find(engaged.begin(), engaged.end(), Control) != engaged.end();
  if (IsEngaged && !listed) engaged.push_back(Control);
  if (!IsEngaged && listed)
    engaged.erase(std::remove(engaged.begin(), engaged.end(), Control), engaged.end());
}

// Window procedures as SetWindowLongPtrA and GetWindowLongPtrA hold them.
LONG_PTR ProcAsLong(const void* Proc) { return reinterpret_cast<LONG_PTR>(Proc); }

// The screen's and the control's sizes and the control's client origin on the screen.
MouseGeometry ReadGeometry(TDrevik* Control) {
  MouseGeometry g;
  g.ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
  g.ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
  g.Width = Control->Width();
  g.Height = Control->Height();
  g.Origin.x = 0;
  g.Origin.y = 0;
  ClientToScreen(Control->Handle(), &g.Origin);
  return g;
}

// The three mouse parameters: first threshold, second threshold, acceleration. Profile flags
// 0: the change is neither stored in the user profile nor broadcast.
struct MouseParams {
  int Value[3];
};
MouseParams GetMouseParams() {
  MouseParams m = {{0, 0, 0}};
  SystemParametersInfoA(SPI_GETMOUSE, 0, m.Value, 0);
  return m;
}
void SetMouseParams(MouseParams m) { SystemParametersInfoA(SPI_SETMOUSE, 0, m.Value, 0); }

}  // namespace

void TDrevik::EnterMode() {
  if (FFullScreen.FFormHandle) return;
  if (!IsDriver3dfx()) return;
  TForm* form = GetParentForm(this);
  HWND wnd = form ? form->Handle() : Handle();
  // Another control owns the mode on this window.
  if (GetPropA(wnd, SubclassProp)) return;
  // Set before FormWndProc is installed, so that its first message finds the control.
  SetPropA(wnd, SubclassProp, this);
  // Still present when FormWndProc stayed in the chain under a foreign procedure: it is not
  // installed twice.
  if (!GetPropA(wnd, OldWndProcProp)) {
    LONG_PTR old =
        SetWindowLongPtrA(wnd, GWLP_WNDPROC, ProcAsLong(reinterpret_cast<void*>(FormWndProc)));
    SetPropA(wnd, OldWndProcProp, reinterpret_cast<HANDLE>(old));
  }
  FFullScreen.FFormHandle = wnd;
  ListEngaged(this, true);
  // Confined at once, whether or not the form is active now.
  ClipMouse();
}

void TDrevik::ExitMode() {
  UnclipMouse();
  RestoreSavedSize();
  if (!FFullScreen.FFormHandle) return;
  // A window that lost the property, or whose property names another control, is left alone.
  if (GetPropA(FFullScreen.FFormHandle, SubclassProp) == this) {
    HANDLE old = GetPropA(FFullScreen.FFormHandle, OldWndProcProp);
    // A procedure that another party installed on top of FormWndProc still forwards to it:
    // then FormWndProc and the saved procedure stay, and FormWndProc goes on passing every
    // message to the saved one.
    bool ours = GetWindowLongPtrA(FFullScreen.FFormHandle, GWLP_WNDPROC) ==
                ProcAsLong(reinterpret_cast<void*>(FormWndProc));
    if (ours) SetWindowLongPtrA(FFullScreen.FFormHandle, GWLP_WNDPROC, ProcAsLong(old));
    RemovePropA(FFullScreen.FFormHandle, SubclassProp);
    if (ours) RemovePropA(FFullScreen.FFormHandle, OldWndProcProp);
  }
  FFullScreen.FFormHandle = 0;
  ListEngaged(this, FFullScreen.FMouseClipped);
}

// ApplyScreenSize3dfx and RestoreSavedSize are the two halves of the control's 3dfx size: the
// size and alignment saved here are the ones put back there. The size is saved once: a creation
// that fails after it leaves it applied, and the next creation does not save it again.
void TDrevik::ApplyScreenSize3dfx() {
  if (!IsDriver3dfx() || FFullScreen.FSizeSaved) return;
  FFullScreen.FSavedWidth = Width();
  FFullScreen.FSavedHeight = Height();
  FFullScreen.FSavedAlign = Align();
  const ScreenSize& size = ScreenSizes[FScreenSize3dfx];
  SetAlign(alNone);
  SetWidth(size.Width);
  SetHeight(size.Height);
  FFullScreen.FSizeSaved = true;
  // The paint creating the context draws the whole window at the new size, so the invalidation
  // of the resize is taken back there and that paint stays the only one. Outside a paint the
  // window keeps it, and its next paint draws the new size.
  if (FCreatingInPaint && HandleAllocated()) ValidateRect(Handle(), nullptr);
}

void TDrevik::RestoreSavedSize() {
  if (!FFullScreen.FSizeSaved) return;
  SetWidth(FFullScreen.FSavedWidth);
  SetHeight(FFullScreen.FSavedHeight);
  SetAlign(FFullScreen.FSavedAlign);
  FFullScreen.FSizeSaved = false;
}

// ClipMouse and UnclipMouse are the two halves of one change of the desktop: the clip
// rectangle and the acceleration taken here are the ones given back there.
void TDrevik::ClipMouse() {
  if (FFullScreen.FMouseClipped) return;
  // The relative mouse gives back first, so that the clip saved here is the desktop's own.
  ReleaseMouse();
  MouseGeometry g = ReadGeometry(this);
  POINT cursor = {0, 0};
  GetCursorPos(&cursor);
  POINT mapped = MapCursorIntoControl(cursor, g);
  SetCursorPos(mapped.x, mapped.y);

  GetClipCursor(&FFullScreen.FSavedClipRect);
  TPoint topLeft = ClientToScreen(TPoint(0, 0));
  TPoint bottomRight = ClientToScreen(TPoint(g.Width, g.Height));
  TRect clip(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
  ClipCursor(&clip);

  MouseParams mouse = GetMouseParams();
  FFullScreen.FSavedMouseAccel = mouse.Value[2];
  mouse.Value[2] = ScaleMouseAcceleration(mouse.Value[2], g.Width, g.ScreenWidth);
  SetMouseParams(mouse);
  FFullScreen.FMouseClipped = true;
  ListEngaged(this, true);
}

void TDrevik::UnclipMouse() {
  if (!FFullScreen.FMouseClipped) return;
  MouseParams mouse = GetMouseParams();
  mouse.Value[2] = FFullScreen.FSavedMouseAccel;
  SetMouseParams(mouse);
  ClipCursor(&FFullScreen.FSavedClipRect);

  // Without a window (reading Handle would create one again) or without a size there is
  // nothing to map by: the cursor stays put.
  if (HandleAllocated()) {
    MouseGeometry g = ReadGeometry(this);
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    POINT mapped = MapCursorOutOfControl(cursor, g);
    SetCursorPos(mapped.x, mapped.y);
  }
  FFullScreen.FMouseClipped = false;
  ListEngaged(this, FFullScreen.FFormHandle != 0);
}

LRESULT TDrevik::SubclassFormProc(FARPROC PrevWndProc, HWND Wnd, UINT Msg, WPARAM WParam,
                                  LPARAM LParam) {
  if (Msg == WM_ACTIVATE) {
    // The low word is WA_ACTIVE, WA_CLICKACTIVE or WA_INACTIVE; the minimized state in the
    // high word does not matter.
    if (LOWORD(WParam) != WA_INACTIVE)
      ClipMouse();
    else
      UnclipMouse();
  }
  // Every message goes on unchanged, and its result comes back unchanged.
  return CallWindowProcA(reinterpret_cast<WNDPROC>(reinterpret_cast<void*>(PrevWndProc)), Wnd, Msg,
                         WParam, LParam);
}

LRESULT CALLBACK FormWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  auto* owner = static_cast<TDrevik*>(GetPropA(Wnd, SubclassProp));
  auto prev = reinterpret_cast<FARPROC>(GetPropA(Wnd, OldWndProcProp));
  if (owner) return owner->SubclassFormProc(prev, Wnd, Msg, WParam, LParam);
  if (prev)
    return CallWindowProcA(reinterpret_cast<WNDPROC>(reinterpret_cast<void*>(prev)), Wnd, Msg,
                           WParam, LParam);
  return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

void LeaveFullScreenModes() {
  // Unmapping the package while a form's window procedure is FormWndProc would crash the form
  // at its next message, and would leave the desktop confined. Last engaged, first given
  // back, so that each control restores the values that were in force when it took them.
  // Leaving the mode takes each control off the list; the explicit removal keeps the loop
  // finite should an event handler run by the size change confine the mouse again.
  ReleaseHeldMice();
  std::vector<TDrevik*>& engaged = ControlProcess().Engaged;
  while (!engaged.empty()) {
    TDrevik* control = engaged.back();
    control->GiveBack(TDrevik::hoMouse | TDrevik::hoFullScreen);
    ListEngaged(control, false);
  }
}

void FreeConfinedMice() {
  // Giving the mouse back takes a control off the list that it walks; last confined, first
  // given back.
  ReleaseHeldMice();
  const std::vector<TDrevik*>& engaged = ControlProcess().Engaged;
  std::vector<TDrevik*> controls(engaged.rbegin(), engaged.rend());
  for (TDrevik* control : controls) control->GiveBack(TDrevik::hoMouse);
}
