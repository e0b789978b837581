// VCL35 controls: TControl (bounds, alignment, visibility, colour, mouse events, the WindowProc
// hook) and TWinControl (a real Win32 window created on first use of Handle, with WndProc, the
// keyboard and focus events).
#pragma once
#include "classes.h"
#include "graphics.h"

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
// csClickEvents: the left button's press and release fire OnClick and OnDblClick (every control
// starts with it; a list box, whose clicks are selections, goes without).
VCL_ENUM(TControlStyleFlag, csAcceptsControls, csCaptureMouse, csOpaque, csDoubleClicks,
         csClickEvents)
typedef Set<TControlStyleFlag, csAcceptsControls, csClickEvents> TControlStyle;
VCL_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)
VCL_ENUM(TShiftStateFlag, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)
typedef Set<TShiftStateFlag, ssShift, ssDouble> TShiftState;

typedef TClosure<TObject*> TNotifyEvent;  // (Sender)
typedef TClosure<TObject*, TMouseButton, TShiftState, int, int>
    TMouseEvent;                                                    // (Sender, Button, Shift, X, Y)
typedef TClosure<TObject*, TShiftState, int, int> TMouseMoveEvent;  // (Sender, Shift, X, Y)
// (Sender, Shift, WheelDelta, MousePos, Handled): WheelDelta in WHEEL_DELTA (120) units a notch,
// as the system gives it, smaller from a high-resolution wheel; MousePos in the control's client
// coordinates; Handled comes in false.
typedef TClosure<TObject*, TShiftState, int, TPoint, bool&> TMouseWheelEvent;
// (Sender, Key, Shift): Key is the virtual key (VK_LEFT, 'A'); set to 0, the key goes no further.
typedef TClosure<TObject*, WORD&, TShiftState> TKeyEvent;
// (Sender, Key): the character of WM_CHAR; set to 0, it goes no further.
typedef TClosure<TObject*, char&> TKeyPressEvent;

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

// A message handler: WindowProc's type, (Message).
typedef TClosure<TMessage&> TWndMethod;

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

// Value * M / D, rounded half away from zero as Win32 MulDiv rounds; D must not be 0.
// Controls scale their edges with it, not their widths, so that neighbours stay neighbours.
VCL_API int ScaleValue(int Value, int M, int D);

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
  // A form file's block: the parent, and a windowed control that becomes the parent.
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* AParent) override;

  TPoint ClientToScreen(const TPoint& Point);
  TPoint ScreenToClient(const TPoint& Point);
  virtual void Invalidate();

  // Every message of the control, from its window or Perform, passes through WindowProc, which
  // is WndProc unless the program assigns another. A hook keeps the value it replaces and calls
  // it for what it does not handle itself:
  //   FOldProc = gl->WindowProc();  gl->SetWindowProc(Bind<&TMyForm::GLMessage>(this));
  //   void TMyForm::GLMessage(TMessage& M) { if (!Mine(M)) FOldProc(M); }
  // It belongs to the control, not to the window: it stays when RecreateWnd makes a new window.
  // Assigning null puts WndProc back. A hook names its object: give the old value back before
  // that object is gone.
  TWndMethod WindowProc() const { return FWindowProc; }
  void SetWindowProc(TWndMethod Value);
  // The default handling of a message; a control without a window has none of its own.
  virtual void WndProc(TMessage& Message);

  // Scales position and size, and a windowed control's children, by M / D (ScaleValues rounding); M and D
  // must be positive, and no edge may leave int's range (EPropertyRangeError, an
  // EInvalidOperation; nothing changes then). Forms do it when read from a file of another DPI
  // and on WM_DPICHANGED. Scaled back to a scale it had, a control has the bounds it had there,
  // however often it was scaled in between.
  void ScaleBy(int M, int D);

  // Events, read and assigned like properties: SetOnMouseDown(Bind<&TMyForm::MouseDown>(form)).
  TMouseEvent OnMouseDown() const { return FOnMouseDown; }
  void SetOnMouseDown(TMouseEvent Value) { FOnMouseDown = Value; }
  TMouseMoveEvent OnMouseMove() const { return FOnMouseMove; }
  void SetOnMouseMove(TMouseMoveEvent Value) { FOnMouseMove = Value; }
  TMouseEvent OnMouseUp() const { return FOnMouseUp; }
  void SetOnMouseUp(TMouseEvent Value) { FOnMouseUp = Value; }
  // A left press and release inside the control (the release after the press of a double click
  // makes none).
  TNotifyEvent OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent Value) { FOnClick = Value; }
  // The second left press of a double click, before its OnMouseDown (with ssDouble).
  TNotifyEvent OnDblClick() const { return FOnDblClick; }
  void SetOnDblClick(TNotifyEvent Value) { FOnDblClick = Value; }
  // The vertical wheel (WM_MOUSEWHEEL, which goes to the window with the focus); a turn that no
  // handler marks Handled goes on to the parent's window.
  TMouseWheelEvent OnMouseWheel() const { return FOnMouseWheel; }
  void SetOnMouseWheel(TMouseWheelEvent Value) { FOnMouseWheel = Value; }
  // The cursor came over the control's client area (the first move there) and left it
  // (WM_MOUSELEAVE, through TrackMouseEvent, which is asked for only while one is assigned).
  TNotifyEvent OnMouseEnter() const { return FOnMouseEnter; }
  void SetOnMouseEnter(TNotifyEvent Value) { FOnMouseEnter = Value; }
  TNotifyEvent OnMouseLeave() const { return FOnMouseLeave; }
  void SetOnMouseLeave(TNotifyEvent Value) { FOnMouseLeave = Value; }

 protected:
  // Fired from the mouse messages; they call the events.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void Click();
  virtual void DblClick();
  // Fires OnMouseWheel; true when it was handled.
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
  virtual void MouseEnter();
  virtual void MouseLeave();
  // Stores new bounds without touching the window (the window told us, or none exists).
  void UpdateBounds(int ALeft, int ATop, int AWidth, int AHeight);
  void RequestAlign();
  // ScaleBy's work: the edges of the bounds scaled. A descendant whose size is fixed in physical
  // pixels keeps it.
  virtual void ChangeScale(int M, int D);
  // Raises EPropertyRangeError, naming the control and the property, when ChangeScale(M, D) would
  // take an edge out of int's range; changes nothing. A windowed control checks its children.
  virtual void CheckScale(int M, int D);

  // Where scaling started: the bounds then, and the scale since as a fraction in lowest terms.
  // Scaled bounds are computed from the origin, not from the last scaled bounds, so rounding
  // never adds up; any change of the bounds other than scaling and alignment starts a new one.
  struct TScaleOrigin {
    long long Left = 0, Top = 0, Right = 0, Bottom = 0;
    long long M = 1, D = 1;
    bool Valid = false;
  };
  // Current scaled by M / D more from the origin (Current itself when there is none): the
  // rectangle and, in Next, the origin after it. EPropertyRangeError naming the property (Left,
  // Top, Width or Height) when an edge leaves int's range.
  TRect ScaleFromOrigin(const TRect& Current, int M, int D, TScaleOrigin& Next) const;
  // SetBounds on behalf of scaling or alignment: the scale origin stays.
  void SetBoundsKeepingOrigin(int ALeft, int ATop, int AWidth, int AHeight);

  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = DefaultAlign;
  bool FVisible = DefaultVisible;
  TColor FColor = clWindow;
  TControlStyle FControlStyle;
  TWinControl* FParent = nullptr;
  TMouseEvent FOnMouseDown;
  TMouseMoveEvent FOnMouseMove;
  TMouseEvent FOnMouseUp;
  TNotifyEvent FOnClick;
  TNotifyEvent FOnDblClick;
  TMouseWheelEvent FOnMouseWheel;
  TNotifyEvent FOnMouseEnter;
  TNotifyEvent FOnMouseLeave;
  TWndMethod FWindowProc;
  TScaleOrigin FScaleOrigin;
  bool FKeepScaleOrigin = false;  // the bounds being set come from scaling or alignment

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

  // Every message of the window arrives here through WindowProc. The default handling fires the
  // mouse, keyboard and focus events, keeps the bounds in step with the window, lays out aligned
  // children, erases with Color, hands a child's WM_COMMAND back to it (CN_COMMAND), answers
  // WM_GETDLGCODE with DialogCode and passes everything else on to the default procedure
  // (DefaultHandler). A key or character a handler set to 0 does not reach it.
  void WndProc(TMessage& Message) override;
  // Sends a message straight to WindowProc (no window needed) and returns its Result.
  LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);

  // Keys while the window has the focus: WM_KEYDOWN and WM_SYSKEYDOWN, WM_KEYUP and WM_SYSKEYUP,
  // WM_CHAR. When the form holding the control previews keys (TForm::KeyPreview), its own
  // event runs first, and a key it sets to 0 reaches the control no more.
  TKeyEvent OnKeyDown() const { return FOnKeyDown; }
  void SetOnKeyDown(TKeyEvent Value) { FOnKeyDown = Value; }
  TKeyEvent OnKeyUp() const { return FOnKeyUp; }
  void SetOnKeyUp(TKeyEvent Value) { FOnKeyUp = Value; }
  TKeyPressEvent OnKeyPress() const { return FOnKeyPress; }
  void SetOnKeyPress(TKeyPressEvent Value) { FOnKeyPress = Value; }
  // The window got the keyboard focus (WM_SETFOCUS) and lost it (WM_KILLFOCUS), also to another
  // program's window.
  TNotifyEvent OnEnter() const { return FOnEnter; }
  void SetOnEnter(TNotifyEvent Value) { FOnEnter = Value; }
  TNotifyEvent OnExit() const { return FOnExit; }
  void SetOnExit(TNotifyEvent Value) { FOnExit = Value; }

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
  // They fire the key events.
  virtual void KeyDown(WORD& Key, TShiftState Shift);
  virtual void KeyUp(WORD& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);
  virtual void DoEnter();
  virtual void DoExit();
  // The keys the control takes for itself rather than leave to the form's navigation, as
  // WM_GETDLGCODE's DLGC_ flags: DLGC_WANTARROWS the arrows, DLGC_WANTTAB Tab, DLGC_WANTALLKEYS
  // Tab, Enter and Escape. Added to the default procedure's answer (a list box wants the arrows);
  // the default adds none.
  virtual UINT DialogCode() { return 0; }
  // Whether a form holding this control gets its keys first; TForm answers with KeyPreview.
  virtual bool PreviewsKeys() const { return false; }
  // The bounds, then every child scaled, with one layout at the end.
  void ChangeScale(int M, int D) override;
  void CheckScale(int M, int D) override;
  void ScaleControls(int M, int D);
  void CheckScaleControls(int M, int D);

 private:
  void CreateHandle();
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  void AttachHandle(HWND Wnd);
  void DetachHandle();
  void BoundsFromWindow();
  bool Contains(const TControl* AControl) const;  // a child, or a child's child, at any depth
  // The parentless control holding this one when it previews keys, or null.
  TWinControl* KeyPreviewer() const;
  friend class TControl;
  friend struct VclWindowDispatch;

  HWND FHandle = nullptr;
  HWND FParentWindow = nullptr;
  WNDPROC FDefWndProc = nullptr;
  bool FDefWndProcIsSystem = false;  // FDefWndProc is DefWindowProcA
  bool FPaintValidated = false;      // ValidatePaint ran during the WM_PAINT being handled
  bool FTabStop = DefaultTabStop;
  bool FAligning = false;
  bool FClickPending = false;  // a left press that a release inside makes a click
  bool FMouseTracked = false;  // TrackMouseEvent asked for the cursor's leaving
  TPoint FClientSize;          // the window's last WM_SIZE: where a release makes a click
  std::vector<TControl*> FControls;
  TKeyEvent FOnKeyDown;
  TKeyEvent FOnKeyUp;
  TKeyPressEvent FOnKeyPress;
  TNotifyEvent FOnEnter;
  TNotifyEvent FOnExit;
};

// The framework's window procedure for every window it creates: finds the control of the
// window (FindControl) and calls its WndProc. It is an ordinary Win32 procedure, so a window
// subclassed with SetWindowLongPtrA(GWLP_WNDPROC) can forward to it with CallWindowProcA.
VCL_API LRESULT CALLBACK VclWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// The control that owns a framework window, or null.
VCL_API TWinControl* FindControl(HWND Wnd);
