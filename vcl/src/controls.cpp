// Controls of VCL35: TControl's bounds, alignment, scaling and mouse events, and TWinControl's
// real Win32 window with its message dispatch. An exception from a message handler goes to the
// application through ApplicationHandleException, and form files place controls through
// CanHoldChild, both filled in here or by the forms unit as the DLL starts.
#include "vcl/controls.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unordered_map>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {
// Each framework window's control. Every message looks its window up here, so the look-up stays
// inside the process: a window property would cost a round trip to the window server per
// message. The framework's windows live on its one thread, as the rest of its state does. Never
// freed: a window destroyed while the process ends still finds the table.
std::unordered_map<HWND, TWinControl*>& WindowControls() {
  static auto* table = new std::unordered_map<HWND, TWinControl*>;
  return *table;
}
// The control whose window CreateWindowExA is making: messages sent before the window is
// attached (WM_GETMINMAXINFO, WM_NCCREATE) attach the window to it.
TWinControl* CreationControl = nullptr;

HINSTANCE VclInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

struct MouseMessage {
  UINT Msg;
  TMouseButton Button;
  enum { Down, Double, Up } Kind;
};
const MouseMessage MouseMessages[] = {
    {WM_LBUTTONDOWN, mbLeft, MouseMessage::Down},
    {WM_LBUTTONDBLCLK, mbLeft, MouseMessage::Double},
    {WM_LBUTTONUP, mbLeft, MouseMessage::Up},
    {WM_RBUTTONDOWN, mbRight, MouseMessage::Down},
    {WM_RBUTTONDBLCLK, mbRight, MouseMessage::Double},
    {WM_RBUTTONUP, mbRight, MouseMessage::Up},
    {WM_MBUTTONDOWN, mbMiddle, MouseMessage::Down},
    {WM_MBUTTONDBLCLK, mbMiddle, MouseMessage::Double},
    {WM_MBUTTONUP, mbMiddle, MouseMessage::Up},
};

TShiftState ShiftFromKeys(WPARAM keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s << ssShift;
  if (keys & MK_CONTROL) s << ssCtrl;
  if (keys & MK_LBUTTON) s << ssLeft;
  if (keys & MK_RBUTTON) s << ssRight;
  if (keys & MK_MBUTTON) s << ssMiddle;
  if (GetKeyState(VK_MENU) < 0) s << ssAlt;
  return s;
}

// A key message's shift state: Shift and Ctrl as the keyboard has them, Alt from the message.
TShiftState KeyShift(LPARAM KeyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s << ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s << ssCtrl;
  if (HIWORD(KeyData) & KF_ALTDOWN) s << ssAlt;
  return s;
}

// The default WindowProc: the control's own WndProc, whichever class overrides it.
void CallWndProc(void* Control, TMessage& Message) {
  static_cast<TControl*>(Control)->WndProc(Message);
}

AnsiString LastErrorText() { return FormatStr("Win32 error %lu", GetLastError()); }

void CheckFactors(int M, int D) {
  if (M <= 0 || D <= 0)
    throw EInvalidOperation(FormatStr("Cannot scale by %d / %d: both must be positive", M, D));
}

long long Gcd(long long a, long long b) {
  while (b) {
    long long t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// Value * M / D rounded as ScaleValue rounds, for any edge and any factors of int's range; false
// when the result leaves int's range. The product is taken apart so that no step overflows.
bool ScaleEdge(long long Value, long long M, long long D, long long& Out) {
  unsigned long long a = Value < 0 ? 0ULL - static_cast<unsigned long long>(Value) : Value;
  unsigned long long whole = 0, m = static_cast<unsigned long long>(M);
  if (__builtin_mul_overflow(a / D, m, &whole)) return false;
  unsigned long long r = (a % D * m + static_cast<unsigned long long>(D) / 2) / D;
  if (whole > 0x80000000ULL || r > 0x80000000ULL - whole) return false;
  long long magnitude = static_cast<long long>(whole + r);
  Out = Value < 0 ? -magnitude : magnitude;
  return Out >= INT_MIN && Out <= INT_MAX;
}
}  // namespace

namespace {
// Form files place a control only inside a windowed control's block.
[[maybe_unused]] const bool ControlPlacementSet = (
    CanHoldChild =
        [](TClass Holder, TClass Child) {
          return !Child->InheritsFrom(TControl::StaticClass()) ||
                 Holder->InheritsFrom(TWinControl::StaticClass());
        },
    true);
}  // namespace

VCL_BEGIN_CLASS(TControl)
  VCL_PROP(Left, Left, SetLeft)
  VCL_PROP(Top, Top, SetTop)
  VCL_PROP(Width, Width, SetWidth)
  VCL_PROP(Height, Height, SetHeight)
VCL_END_CLASS
VCL_DEFINE_CLASS(TWinControl)

// ---------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FWindowProc(this, &CallWndProc) {
  FControlStyle << csClickEvents;
}

TControl::~TControl() {
  if (FParent) FParent->RemoveControl(this);
}

void TControl::SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
void TControl::SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
void TControl::SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
void TControl::SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  UpdateBounds(ALeft, ATop, AWidth, AHeight);
  RequestAlign();
}

void TControl::UpdateBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (!FKeepScaleOrigin) FScaleOrigin.Valid = false;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
}

void TControl::RequestAlign() {
  if (FParent && FAlign != alNone) FParent->Realign();
}

TRect TControl::ClientRect() { return TRect(0, 0, FWidth, FHeight); }

void TControl::SetClientWidth(int Value) { SetWidth(FWidth - ClientWidth() + Value); }
void TControl::SetClientHeight(int Value) { SetHeight(FHeight - ClientHeight() + Value); }

void TControl::SetAlign(TAlign Value) {
  if (Value == FAlign) return;
  FAlign = Value;
  if (FParent) FParent->Realign();
}

void TControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  if (FParent) FParent->Realign();
}

void TControl::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Invalidate();
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* AParent) {
  if (auto* parent = dynamic_cast<TWinControl*>(AParent)) SetParent(parent);
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  for (TWinControl* p = AParent; p; p = p->FParent)
    if (p == this) throw EInvalidOperation("A control cannot be its own parent");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

TPoint TControl::ClientToScreen(const TPoint& Point) {
  if (auto* self = dynamic_cast<TWinControl*>(this)) {
    TPoint p = Point;
    ::ClientToScreen(self->Handle(), &p);
    return p;
  }
  TPoint p(Point.x + FLeft, Point.y + FTop);
  return FParent ? FParent->ClientToScreen(p) : p;
}

TPoint TControl::ScreenToClient(const TPoint& Point) {
  if (auto* self = dynamic_cast<TWinControl*>(this)) {
    TPoint p = Point;
    ::ScreenToClient(self->Handle(), &p);
    return p;
  }
  TPoint p = FParent ? FParent->ScreenToClient(Point) : Point;
  return TPoint(p.x - FLeft, p.y - FTop);
}

void TControl::Invalidate() {
  if (FParent && FParent->HandleAllocated()) {
    RECT r = BoundsRect();
    InvalidateRect(FParent->FHandle, &r, TRUE);
  }
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FOnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int X, int Y) { FOnMouseMove(this, Shift, X, Y); }
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FOnMouseUp(this, Button, Shift, X, Y);
}
void TControl::Click() { FOnClick(this); }
void TControl::DblClick() { FOnDblClick(this); }
bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  FOnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  return handled;
}
void TControl::MouseEnter() { FOnMouseEnter(this); }
void TControl::MouseLeave() { FOnMouseLeave(this); }

void TControl::SetWindowProc(TWndMethod Value) {
  FWindowProc = Value ? Value : TWndMethod(this, &CallWndProc);
}

void TControl::WndProc(TMessage&) {}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) { FOnKeyDown(this, Key, Shift); }
void TWinControl::KeyUp(WORD& Key, TShiftState Shift) { FOnKeyUp(this, Key, Shift); }
void TWinControl::KeyPress(char& Key) { FOnKeyPress(this, Key); }
void TWinControl::DoEnter() { FOnEnter(this); }
void TWinControl::DoExit() { FOnExit(this); }

TWinControl* TWinControl::KeyPreviewer() const {
  TWinControl* top = FParent;
  if (!top) return nullptr;
  while (top->FParent) top = top->FParent;
  return top->PreviewsKeys() ? top : nullptr;
}

// ---------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  SetStateFlag(csDestroying, true);
  while (!FControls.empty()) delete FControls.back();
  DestroyHandle();
}

HWND TWinControl::Handle() {
  if (!FHandle) CreateHandle();
  return FHandle;
}

void TWinControl::CreateHandle() {
  if (FHandle) return;
  // The parent's window first; making it may already have made this one.
  if (FParent) FParent->HandleNeeded();
  if (FHandle) return;
  CreateWnd();
  BoundsFromWindow();
  for (TControl* c : FControls) {
    auto* w = dynamic_cast<TWinControl*>(c);
    if (w && w->FVisible && !w->FHandle) w->CreateHandle();
  }
  Realign();
}

void TWinControl::CreateParams(TCreateParams& Params) {
  std::memset(&Params, 0, sizeof Params);
  Params.Caption = "";
  Params.Style =
      WS_CLIPCHILDREN | WS_CLIPSIBLINGS | ((FParent || FParentWindow) ? WS_CHILD : WS_POPUP);
  if (FVisible) Params.Style |= WS_VISIBLE;
  if (FTabStop) Params.Style |= WS_TABSTOP;
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
  Params.WndParent = FParent ? FParent->FHandle : FParentWindow;
  Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  Params.WindowClass.lpfnWndProc = DefWindowProcA;
  Params.WindowClass.hInstance = VclInstance();
  Params.WindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  std::snprintf(Params.WinClassName, sizeof Params.WinClassName, "%s", ClassName().c_str());
}

void TWinControl::CreateWnd() {
  TCreateParams p;
  CreateParams(p);
  FDefWndProc = p.WindowClass.lpfnWndProc ? p.WindowClass.lpfnWndProc : DefWindowProcA;
  FDefWndProcIsSystem = FDefWndProc == DefWindowProcA;
  HINSTANCE inst = p.WindowClass.hInstance ? p.WindowClass.hInstance : VclInstance();
  WNDCLASSA existing;
  if (!GetClassInfoA(inst, p.WinClassName, &existing)) {
    WNDCLASSA wc = p.WindowClass;
    wc.hInstance = inst;
    wc.lpfnWndProc = VclWindowProc;
    wc.lpszClassName = p.WinClassName;
    if (!RegisterClassA(&wc))
      throw EOSError(AnsiString("Cannot register window class ") + p.WinClassName + ": " +
                     LastErrorText());
  }
  TWinControl* outer = CreationControl;
  CreationControl = this;
  HWND wnd = CreateWindowExA(p.ExStyle, p.WinClassName, p.Caption, p.Style, p.X, p.Y, p.Width,
                             p.Height, p.WndParent, nullptr, inst, p.Param);
  CreationControl = outer;
  if (!wnd) throw EOSError("Cannot create the window of " + ClassName() + ": " + LastErrorText());
  if (!FHandle) AttachHandle(wnd);
}

void TWinControl::DestroyWnd() { DestroyWindow(FHandle); }

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  DestroyWnd();
  // WM_NCDESTROY detaches the window; a window procedure that swallowed it must not leave
  // a dead handle behind.
  if (FHandle) DetachHandle();
}

void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  // The new window takes the old one's place: a window made by CreateWindowExA goes to an end
  // of its siblings' z-order, and the focus leaves a window that is destroyed.
  HWND above = GetWindow(FHandle, GW_HWNDPREV);
  TWinControl* focused = nullptr;
  HWND focus = GetFocus();
  if (focus && (focus == FHandle || IsChild(FHandle, focus))) focused = FindControl(focus);
  DestroyHandle();
  CreateHandle();
  if (!FHandle) return;
  if (GetWindow(FHandle, GW_HWNDPREV) != above) {
    // Inserted after a window of the other band, a window would change its topmost state.
    const bool sameBand =
        above && !((GetWindowLongA(above, GWL_EXSTYLE) ^ GetWindowLongA(FHandle, GWL_EXSTYLE)) &
                   WS_EX_TOPMOST);
    HWND after = sameBand ? above : HWND_TOP;
    SetWindowPos(FHandle, after, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
  // The focus goes back to the control that had it, this one or one of its children, when it
  // is still here with a window.
  if (focused && (focused == this || Contains(focused)) && focused->FHandle)
    ::SetFocus(focused->FHandle);
}

bool TWinControl::Contains(const TControl* AControl) const {
  for (TControl* c : FControls) {
    if (c == AControl) return true;
    auto* w = dynamic_cast<TWinControl*>(c);
    if (w && w->Contains(AControl)) return true;
  }
  return false;
}

void TWinControl::AttachHandle(HWND Wnd) {
  FHandle = Wnd;
  WindowControls()[Wnd] = this;
}

void TWinControl::DetachHandle() {
  auto& table = WindowControls();
  auto it = table.find(FHandle);
  if (it != table.end() && it->second == this) table.erase(it);
  FHandle = nullptr;
  // A new window starts with the cursor's leaving untracked and no press pending.
  FMouseTracked = false;
  FClickPending = false;
}

void TWinControl::SetParentWindow(HWND Value) {
  if (Value == FParentWindow) return;
  bool had = FHandle != nullptr;
  DestroyHandle();
  FParentWindow = Value;
  if (had) CreateHandle();
}

void TWinControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  DestroyHandle();
  TControl::SetParent(AParent);
  if (FParent && FParent->FHandle && FVisible) CreateHandle();
}

void TWinControl::InsertControl(TControl* AControl) {
  FControls.push_back(AControl);
  AControl->FParent = this;
  Realign();
}

void TWinControl::RemoveControl(TControl* AControl) {
  for (auto it = FControls.begin(); it != FControls.end(); ++it) {
    if (*it == AControl) {
      FControls.erase(it);
      break;
    }
  }
  AControl->FParent = nullptr;
  Realign();
}

TControl* TWinControl::Controls(int Index) const {
  if (Index < 0 || Index >= ControlCount())
    throw EListError(FormatStr("List index out of bounds (%d)", Index));
  return FControls[Index];
}

TRect TWinControl::ClientRect() {
  if (FHandle) {
    RECT r;
    GetClientRect(FHandle, &r);
    return r;
  }
  return TControl::ClientRect();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  bool resized = AWidth != FWidth || AHeight != FHeight;
  UpdateBounds(ALeft, ATop, AWidth, AHeight);
  if (FHandle) {
    // The window's resize messages may run a handler that deletes this control.
    TLivenessGuard alive(this);
    SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    if (!alive.Alive()) return;
  }
  RequestAlign();
  if (resized) Realign();
}

// Takes the bounds the window really has (the user or the system moved it).
void TWinControl::BoundsFromWindow() {
  if (!FHandle || IsIconic(FHandle)) return;
  RECT r;
  GetWindowRect(FHandle, &r);
  if (GetWindowLongA(FHandle, GWL_STYLE) & WS_CHILD)
    MapWindowPoints(HWND_DESKTOP, GetParent(FHandle), reinterpret_cast<POINT*>(&r), 2);
  int w = r.right - r.left, h = r.bottom - r.top;
  if (r.left == FLeft && r.top == FTop && w == FWidth && h == FHeight) return;
  bool resized = w != FWidth || h != FHeight;
  UpdateBounds(r.left, r.top, w, h);
  if (resized) Realign();
}

void TWinControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  TControl::SetVisible(Value);
  if (FHandle)
    ShowWindow(FHandle, Value ? SW_SHOWNA : SW_HIDE);
  else if (Value && FParent && FParent->FHandle)
    CreateHandle();
}

void TWinControl::SetTabStop(bool Value) {
  if (Value == FTabStop) return;
  FTabStop = Value;
  if (FHandle) {
    LONG style = GetWindowLongA(FHandle, GWL_STYLE);
    SetWindowLongA(FHandle, GWL_STYLE, Value ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
  }
}

void TWinControl::SetFocus() { ::SetFocus(Handle()); }

void TWinControl::Invalidate() {
  if (FHandle) InvalidateRect(FHandle, nullptr, TRUE);
}

void TWinControl::Realign() {
  if (FAligning || ComponentState().Contains(csDestroying)) return;
  FAligning = true;
  try {
    TRect r = ClientRect();
    AlignControls(r);
  } catch (...) {
    FAligning = false;
    throw;
  }
  FAligning = false;
}

void TWinControl::AlignControls(TRect& Rect) {
  static const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
  for (TAlign a : order) {
    // A copy: a child's SetBounds may change the list (a resize handler that deletes a control);
    // a child gone from it is not looked at again.
    std::vector<TControl*> controls = FControls;
    for (TControl* c : controls) {
      if (std::find(FControls.begin(), FControls.end(), c) == FControls.end()) continue;
      if (c->FAlign != a || !c->FVisible) continue;
      int w = c->FWidth, h = c->FHeight;
      switch (a) {
        case alTop:
          c->SetBoundsKeepingOrigin(Rect.left, Rect.top, Rect.Width(), h);
          Rect.top += h;
          break;
        case alBottom:
          c->SetBoundsKeepingOrigin(Rect.left, Rect.bottom - h, Rect.Width(), h);
          Rect.bottom -= h;
          break;
        case alLeft:
          c->SetBoundsKeepingOrigin(Rect.left, Rect.top, w, Rect.Height());
          Rect.left += w;
          break;
        case alRight:
          c->SetBoundsKeepingOrigin(Rect.right - w, Rect.top, w, Rect.Height());
          Rect.right -= w;
          break;
        case alClient:
          c->SetBoundsKeepingOrigin(Rect.left, Rect.top, Rect.Width(), Rect.Height());
          break;
        default:
          break;
      }
    }
  }
}

void TWinControl::ValidatePaint() {
  PAINTSTRUCT ps;
  BeginPaint(FHandle, &ps);
  EndPaint(FHandle, &ps);
  FPaintValidated = true;
}

void TWinControl::DefaultHandler(TMessage& Message) {
  if (!FHandle) return;
  if (Message.Msg == WM_PAINT) {
    bool validated = FPaintValidated;
    FPaintValidated = false;
    // DefWindowProcA's painting is a BeginPaint/EndPaint pair, which has nothing left to do on a
    // window that this paint validated; a default procedure of another class may draw, and
    // gets the message.
    if (validated && FDefWndProcIsSystem) return;
  }
  Message.Result = CallWindowProcA(FDefWndProc ? FDefWndProc : DefWindowProcA, FHandle, Message.Msg,
                                   Message.WParam, Message.LParam);
}

LRESULT TWinControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m = {Msg, WParam, LParam, 0};
  if (Msg == WM_PAINT) FPaintValidated = false;
  FWindowProc(m);
  return m.Result;
}

void TWinControl::WndProc(TMessage& Message) {
  // A mouse event's handler may delete this control; its window went with it then.
  TLivenessGuard alive(this);
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
      // The cursor's leaving is tracked only for a control that listens for it.
      if ((FOnMouseEnter || FOnMouseLeave) && !FMouseTracked && FHandle) {
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, FHandle, 0};
        if (TrackMouseEvent(&track)) {
          FMouseTracked = true;
          MouseEnter();
          if (!alive.Alive()) return;
        }
      }
      MouseMove(ShiftFromKeys(Message.WParam), short(LOWORD(Message.LParam)),
                short(HIWORD(Message.LParam)));
      break;
    case WM_MOUSELEAVE:
      if (FMouseTracked) {
        FMouseTracked = false;
        MouseLeave();
      }
      break;
    case WM_MOUSEWHEEL: {
      POINT pos = {short(LOWORD(Message.LParam)), short(HIWORD(Message.LParam))};
      if (FHandle) ::ScreenToClient(FHandle, &pos);
      // Handled, it is done; otherwise the default procedure hands it to the parent's window.
      if (DoMouseWheel(ShiftFromKeys(LOWORD(Message.WParam)), short(HIWORD(Message.WParam)),
                       TPoint(pos))) {
        Message.Result = 0;
        return;
      }
      if (!alive.Alive()) return;
      break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const bool down = Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN;
      WORD key = WORD(Message.WParam);
      TShiftState shift = KeyShift(Message.LParam);
      if (TWinControl* form = KeyPreviewer()) {
        down ? form->KeyDown(key, shift) : form->KeyUp(key, shift);
        if (!alive.Alive()) return;
      }
      if (key) down ? KeyDown(key, shift) : KeyUp(key, shift);
      if (!alive.Alive()) return;
      if (!key) return;  // swallowed
      Message.WParam = key;
      break;
    }
    case WM_CHAR: {
      char key = char(Message.WParam);
      if (TWinControl* form = KeyPreviewer()) {
        form->KeyPress(key);
        if (!alive.Alive()) return;
      }
      if (key) KeyPress(key);
      if (!alive.Alive()) return;
      if (!key) return;  // swallowed
      Message.WParam = static_cast<unsigned char>(key);
      break;
    }
    case WM_SETFOCUS:
      DoEnter();
      break;
    case WM_KILLFOCUS:
      DoExit();
      break;
    case WM_GETDLGCODE:
      DefaultHandler(Message);
      Message.Result |= DialogCode();
      return;
    case WM_WINDOWPOSCHANGED:
      BoundsFromWindow();
      break;
    case WM_COMMAND:
      if (TWinControl* child = FindControl(HWND(Message.LParam)); child && child != this) {
        Message.Result = child->Perform(CN_COMMAND, Message.WParam, Message.LParam);
        return;
      }
      break;
    case CN_COMMAND:
      return;  // the framework's own message: no window procedure knows it
    case WM_ERASEBKGND:
      if (FColor != clNone && FHandle) {
        RECT r;
        GetClientRect(FHandle, &r);
        HBRUSH brush = CreateSolidBrush(COLORREF(ColorToRGB(FColor)));
        FillRect(reinterpret_cast<HDC>(Message.WParam), &r, brush);
        DeleteObject(brush);
        Message.Result = 1;
        return;
      }
      break;
    default:
      for (const MouseMessage& m : MouseMessages) {
        if (m.Msg != Message.Msg) continue;
        TShiftState shift = ShiftFromKeys(Message.WParam);
        int x = short(LOWORD(Message.LParam)), y = short(HIWORD(Message.LParam));
        if (m.Kind == MouseMessage::Up) {
          if (FControlStyle.Contains(csCaptureMouse) && GetCapture() == FHandle) ReleaseCapture();
          // A captured release may lie outside the client area, which makes no click.
          if (m.Button == mbLeft && FClickPending) {
            FClickPending = false;
            if (x >= 0 && y >= 0 && x < FClientSize.x && y < FClientSize.y) Click();
            if (!alive.Alive()) return;
          }
          MouseUp(m.Button, shift, x, y);
        } else {
          if (m.Kind == MouseMessage::Double) shift << ssDouble;
          if (FControlStyle.Contains(csCaptureMouse) && FHandle) SetCapture(FHandle);
          // A click is a press and a release; a double click's second press is none.
          const bool clicks = m.Button == mbLeft && FControlStyle.Contains(csClickEvents);
          if (clicks) FClickPending = m.Kind == MouseMessage::Down;
          if (clicks && m.Kind == MouseMessage::Double) {
            DblClick();
            if (!alive.Alive()) return;
          }
          MouseDown(m.Button, shift, x, y);
        }
        break;
      }
      break;
  }
  if (!alive.Alive()) return;
  DefaultHandler(Message);
}

// ---------------------------------------------------------------------------------------
// Scaling: ScaleBy and its parts

int ScaleValue(int Value, int M, int D) {
  long long p = static_cast<long long>(Value) * M;
  long long half = D / 2;
  return static_cast<int>(p >= 0 ? (p + half) / D : -((-p + half) / D));
}

void TControl::ScaleBy(int M, int D) {
  CheckFactors(M, D);
  if (M == D) return;
  // The whole tree is checked first, so that a refused scale leaves every control as it was.
  CheckScale(M, D);
  ChangeScale(M, D);
}

TRect TControl::ScaleFromOrigin(const TRect& Current, int M, int D, TScaleOrigin& Next) const {
  Next = FScaleOrigin;
  long long m = M, d = D;
  if (Next.Valid) {
    m *= Next.M;
    d *= Next.D;
  }
  long long g = Gcd(m, d);
  m /= g;
  d /= g;
  // A fraction beyond int's terms (scaled by ever new factors) starts again from here.
  if (!Next.Valid || m > INT_MAX || d > INT_MAX) {
    Next.Left = Current.left;
    Next.Top = Current.top;
    Next.Right = static_cast<long long>(Current.left) + Current.Width();
    Next.Bottom = static_cast<long long>(Current.top) + Current.Height();
    g = Gcd(M, D);
    m = M / g;
    d = D / g;
  }
  Next.M = m;
  Next.D = d;
  Next.Valid = true;
  long long left, top, right, bottom;
  const char* refused = !ScaleEdge(Next.Left, m, d, left)       ? "Left"
                        : !ScaleEdge(Next.Top, m, d, top)       ? "Top"
                        : !ScaleEdge(Next.Right, m, d, right)   ? "Width"
                        : !ScaleEdge(Next.Bottom, m, d, bottom) ? "Height"
                        : right - left > INT_MAX                ? "Width"
                        : bottom - top > INT_MAX                ? "Height"
                                                                : nullptr;
  if (refused) {
    AnsiString name = Name().IsEmpty() ? ClassName() : Name() + " (" + ClassName() + ")";
    throw EPropertyRangeError(FormatStr("Cannot scale %s by %d / %d: its %s would leave "
                                        "the range of an integer",
                                        name.c_str(), M, D, refused),
                              const_cast<TControl*>(this), refused);
  }
  return TRect(int(left), int(top), int(right), int(bottom));
}

void TControl::SetBoundsKeepingOrigin(int ALeft, int ATop, int AWidth, int AHeight) {
  bool keep = FKeepScaleOrigin;
  FKeepScaleOrigin = true;
  try {
    SetBounds(ALeft, ATop, AWidth, AHeight);
  } catch (...) {
    FKeepScaleOrigin = keep;
    throw;
  }
  FKeepScaleOrigin = keep;
}

void TControl::CheckScale(int M, int D) {
  TScaleOrigin next;
  ScaleFromOrigin(BoundsRect(), M, D, next);
}

void TControl::ChangeScale(int M, int D) {
  TScaleOrigin next;
  TRect r = ScaleFromOrigin(BoundsRect(), M, D, next);
  FScaleOrigin = next;
  SetBoundsKeepingOrigin(r.left, r.top, r.Width(), r.Height());
}

void TWinControl::CheckScale(int M, int D) {
  TControl::CheckScale(M, D);
  CheckScaleControls(M, D);
}

void TWinControl::CheckScaleControls(int M, int D) {
  for (TControl* c : FControls) c->CheckScale(M, D);
}

void TWinControl::ChangeScale(int M, int D) {
  TControl::ChangeScale(M, D);
  ScaleControls(M, D);
}

void TWinControl::ScaleControls(int M, int D) {
  // The children's layout waits until all of them are scaled: aligning after each one would
  // place the others by sizes not yet scaled.
  bool aligning = FAligning;
  FAligning = true;
  try {
    std::vector<TControl*> controls = FControls;
    for (TControl* c : controls) c->ChangeScale(M, D);
  } catch (...) {
    FAligning = aligning;
    throw;
  }
  FAligning = aligning;
  Realign();
}

TWinControl* FindControl(HWND Wnd) {
  if (!Wnd) return nullptr;
  const auto& table = WindowControls();
  auto it = table.find(Wnd);
  return it != table.end() ? it->second : nullptr;
}

// A friend class rather than a friend function: compilers disagree about the DLL linkage of
// a function whose first declaration is a friend declaration.
struct VclWindowDispatch {
  static LRESULT Call(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
};

LRESULT CALLBACK VclWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  return VclWindowDispatch::Call(Wnd, Msg, WParam, LParam);
}

LRESULT VclWindowDispatch::Call(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  TWinControl* control = FindControl(Wnd);
  if (!control && CreationControl) {
    control = CreationControl;
    CreationControl = nullptr;
    control->AttachHandle(Wnd);
  }
  if (!control) return DefWindowProcA(Wnd, Msg, WParam, LParam);
  TMessage m = {Msg, WParam, LParam, 0};
  // Each paint starts unvalidated; a nested one (UpdateWindow from inside a paint) ends with the
  // mark cleared, and the outer paint's default handling then runs as usual.
  if (Msg == WM_PAINT) control->FPaintValidated = false;
  // The client area's size, which tells a click, is noted before any WndProc: an override may keep
  // WM_SIZE from TWinControl's.
  if (Msg == WM_SIZE) control->FClientSize = TPoint(short(LOWORD(LParam)), short(HIWORD(LParam)));
  // A handler may delete the control; its destructor detached the window then.
  TLivenessGuard alive(control);
  // No exception may unwind through the system's message dispatch.
  try {
    control->WindowProc()(m);
  } catch (...) {
    if (ApplicationHandleException)
      ApplicationHandleException(std::current_exception(), "a message handler");
  }
  if (alive.Alive() && Msg == WM_NCDESTROY && control->FHandle == Wnd) control->DetachHandle();
  return m.Result;
}
