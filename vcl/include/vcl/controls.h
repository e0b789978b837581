// VCL35 controls: TControl (bounds, alignment, visibility, colour, mouse events) and
// TWinControl (a real Win32 window created on first use of Handle, with WndProc).
#pragma once
#include "classes.h"

class TWinControl;
struct VclWindowDispatch;  // VclWindowProc's access to TWinControl (controls.cpp)

// Point and rectangle with the Win32 layout: &rect converts to RECT*, &pt to POINT*.
struct TPoint : POINT {
  TPoint() {
    x = 0;
    y = 0;
  }
  TPoint(int ax, int ay) {
    x = ax;
    y = ay;
  }
  TPoint(const POINT& p) {
    x = p.x;
    y = p.y;
  }
  friend bool operator==(const TPoint& a, const TPoint& b) { return a.x == b.x && a.y == b.y; }
  friend bool operator!=(const TPoint& a, const TPoint& b) { return !(a == b); }
};
struct TRect : RECT {
  TRect() { left = top = right = bottom = 0; }
  TRect(int l, int t, int r, int b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  TRect(const RECT& r) {
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
  }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const TRect& a, const TRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  friend bool operator!=(const TRect& a, const TRect& b) { return !(a == b); }
};

VCL_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient)
VCL_ENUM(TControlStyleFlag, csAcceptsControls, csCaptureMouse, csOpaque, csDoubleClicks)
typedef Set<TControlStyleFlag, csAcceptsControls, csDoubleClicks> TControlStyle;
VCL_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)
VCL_ENUM(TShiftStateFlag, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)
typedef Set<TShiftStateFlag, ssShift, ssDouble> TShiftState;

typedef TClosure<TObject*> TNotifyEvent;  // (Sender)
typedef TClosure<TObject*, TMouseButton, TShiftState, int, int>
    TMouseEvent;                                                    // (Sender, Button, Shift, X, Y)
typedef TClosure<TObject*, TShiftState, int, int> TMouseMoveEvent;  // (Sender, Shift, X, Y)

// A WM_COMMAND notification handed back to the control that sent it: a framework window that
// receives one from a child's window (LParam) passes it on to that child's WndProc as
// CN_COMMAND, WParam and LParam unchanged, and returns its Result.
constexpr UINT CN_COMMAND = 0xBC00 + WM_COMMAND;

// One window message as WndProc sees it. Result is what the window procedure returns; it
// is 0 when dispatching starts.
struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result;
  WORD WParamLo() const { return LOWORD(WParam); }
  WORD WParamHi() const { return HIWORD(WParam); }
  WORD LParamLo() const { return LOWORD(LParam); }
  WORD LParamHi() const { return HIWORD(LParam); }
};

// What CreateWindowExA gets. WindowClass.style is the class style; WindowClass.lpfnWndProc
// is the default procedure that TWinControl::WndProc passes unhandled messages to
// (DefWindowProcA unless a descendant changes it). WinClassName is the window class's name
// (the class name, "TMyControl", unless a descendant changes it); a class is registered once
// per name.
struct TCreateParams {
  const char* Caption;
  DWORD Style;
  DWORD ExStyle;
  int X, Y;
  int Width, Height;
  HWND WndParent;
  void* Param;
  WNDCLASSA WindowClass;
  char WinClassName[64];
};

class VCL_API TControl : public TComponent {
  VCL_CLASS(TControl, TComponent)
  explicit TControl(TComponent* AOwner);
  ~TControl() override;
  // Defaults of properties that descendants publish: the fields start with them, and a
  // descendant's property declaration names them, so form files leave them out.
  static constexpr bool DefaultVisible = true;
  static constexpr TAlign DefaultAlign = alNone;

  // Bounds relative to the parent's client area (to the screen for top-level windows).
  // The setters move the window when it exists and let the parent lay out again.
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int Value);
  void SetTop(int Value);
  void SetWidth(int Value);
  void SetHeight(int Value);
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return TRect(FLeft, FTop, FLeft + FWidth, FTop + FHeight); }
  virtual TRect ClientRect();
  int ClientWidth() { return ClientRect().Width(); }
  int ClientHeight() { return ClientRect().Height(); }
  void SetClientWidth(int Value);
  void SetClientHeight(int Value);

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);  // repaints the window when it exists
  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);

  TPoint ClientToScreen(const TPoint& Point);
  TPoint ScreenToClient(const TPoint& Point);
  virtual void Invalidate();
  // Scales position and size, and a windowed control's children, by M / D (dpi.h); M and D
  // must be positive. Forms do it when read from a file of another DPI and on WM_DPICHANGED.
  void ScaleBy(int M, int D);

  // Events, read and assigned like properties: SetOnMouseDown(Bind<&TMyForm::MouseDown>(form)).
  TMouseEvent OnMouseDown() const { return FOnMouseDown; }
  void SetOnMouseDown(TMouseEvent Value) { FOnMouseDown = Value; }
  TMouseMoveEvent OnMouseMove() const { return FOnMouseMove; }
  void SetOnMouseMove(TMouseMoveEvent Value) { FOnMouseMove = Value; }
  TMouseEvent OnMouseUp() const { return FOnMouseUp; }
  void SetOnMouseUp(TMouseEvent Value) { FOnMouseUp = Value; }

 protected:
  // Fired from the mouse messages; they call the events.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // Stores new bounds without touching the window (the window told us, or none exists).
  void UpdateBounds(int ALeft, int ATop, int AWidth, int AHeight);
  void RequestAlign();
  // ScaleBy's work (dpi.cpp): the edges of the bounds scaled. A descendant whose size is fixed
  // in physical pixels keeps it.
  virtual void ChangeScale(int M, int D);

  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = DefaultAlign;
  bool FVisible = DefaultVisible;
  TColor FColor = clWindow;
  TControlStyle FControlStyle;
  TWinControl* FParent = nullptr;
  TMouseEvent FOnMouseDown;
  TMouseMoveEvent FOnMouseMove;
  TMouseEvent FOnMouseUp;

  friend class TWinControl;
};

class VCL_API TWinControl : public TControl {
  VCL_CLASS(TWinControl, TControl)
  explicit TWinControl(TComponent* AOwner);
  static constexpr bool DefaultTabStop = false;  // as TControl's defaults
  // Frees the child controls and destroys the window. A descendant's part is gone by then,
  // so the last messages of that window (WM_DESTROY, WM_NCDESTROY) reach TWinControl::WndProc,
  // not an override: a descendant releases its window resources in its own destructor.
  ~TWinControl() override;

  // The window; reading it creates the window (and the parent's) when none exists.
  HWND Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  void HandleNeeded() { Handle(); }
  // Destroys the window (WM_DESTROY reaches WndProc); Handle creates a new one.
  void DestroyHandle();
  // Destroys the window, when it exists, and creates it again at once, at the old window's
  // place among its siblings and with the focus when the old one or a child of it had it.
  void RecreateWnd();
  // Hosts a parentless control in a foreign window.
  HWND ParentWindow() const { return FParentWindow; }
  void SetParentWindow(HWND Value);

  // Every message of the window arrives here. The default handling fires the mouse events,
  // keeps the bounds in step with the window, lays out aligned children, erases with Color,
  // hands a child's WM_COMMAND back to it (CN_COMMAND) and passes everything else on to the
  // default procedure (DefaultHandler).
  virtual void WndProc(TMessage& Message);
  // Sends a message straight to WndProc (no window needed) and returns its Result.
  LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);

  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);
  int ControlCount() const { return int(FControls.size()); }
  TControl* Controls(int Index) const;  // EListError outside 0..ControlCount()-1
  // Lays out the aligned children in the client area: alTop, alBottom, alLeft, alRight,
  // then alClient, each group in child order.
  void Realign();
  void SetFocus();
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetVisible(bool Value) override;
  // A new parent: a window that exists is destroyed, and created again under the new
  // parent when that parent has a window.
  void SetParent(TWinControl* AParent) override;
  TRect ClientRect() override;
  void Invalidate() override;

 protected:
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();   // registers the class when needed, creates the window
  virtual void DestroyWnd();  // DestroyWindow
  // Passes the message to the default procedure (Params.WindowClass.lpfnWndProc). A WM_PAINT
  // validated by ValidatePaint skips DefWindowProcA, which would only validate it again.
  void DefaultHandler(TMessage& Message);
  // For a WndProc that draws a WM_PAINT without the paint's device context: BeginPaint and at
  // once EndPaint on the window, which validate its update region and draw nothing.
  void ValidatePaint();
  virtual void AlignControls(TRect& Rect);
  // The bounds, then every child scaled, with one layout at the end (dpi.cpp).
  void ChangeScale(int M, int D) override;
  void ScaleControls(int M, int D);

 private:
  void CreateHandle();
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  void AttachHandle(HWND Wnd);
  void DetachHandle();
  void BoundsFromWindow();
  bool Contains(const TControl* AControl) const;  // a child, or a child's child, at any depth
  friend class TControl;
  friend struct VclWindowDispatch;

  HWND FHandle = nullptr;
  HWND FParentWindow = nullptr;
  WNDPROC FDefWndProc = nullptr;
  bool FDefWndProcIsSystem = false;  // FDefWndProc is DefWindowProcA
  bool FPaintValidated = false;      // ValidatePaint ran during the WM_PAINT being handled
  bool FTabStop = DefaultTabStop;
  bool FAligning = false;
  std::vector<TControl*> FControls;
};

// The framework's window procedure for every window it creates: finds the control of the
// window (FindControl) and calls its WndProc. It is an ordinary Win32 procedure, so a window
// subclassed with SetWindowLongPtrA(GWLP_WNDPROC) can forward to it with CallWindowProcA.
VCL_API LRESULT CALLBACK VclWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// The control that owns a framework window, or null.
VCL_API TWinControl* FindControl(HWND Wnd);
