// High DPI in VCL35: the Screen object, the scaling of controls by M / D, and the two moments a
// form scales: after a form file of another DPI is read, and on WM_DPICHANGED.
#include "vcl.h"

VCL_DEFINE_CLASS(TScreen)

TScreen* Screen = new TScreen(nullptr);

namespace {

// Entries of user32 that older systems lack: looked up once, null where missing.
typedef UINT(WINAPI* GetDpiForWindowFn)(HWND);
typedef BOOL(WINAPI* AdjustWindowRectExForDpiFn)(RECT*, DWORD, BOOL, DWORD, UINT);
struct DpiEntries {
  GetDpiForWindowFn GetDpiForWindow = nullptr;
  AdjustWindowRectExForDpiFn AdjustWindowRectExForDpi = nullptr;
};
const DpiEntries& User32Dpi() {
  static const DpiEntries entries = [] {
    DpiEntries e;
    if (HMODULE user32 = GetModuleHandleA("user32.dll")) {
      e.GetDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
          reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
      e.AdjustWindowRectExForDpi = reinterpret_cast<AdjustWindowRectExForDpiFn>(
          reinterpret_cast<void*>(GetProcAddress(user32, "AdjustWindowRectExForDpi")));
    }
    return e;
  }();
  return entries;
}

void CheckScale(int M, int D) {
  if (M <= 0 || D <= 0)
    throw EInvalidOperation(FormatStr("Cannot scale by %d / %d: both must be positive", M, D));
}

}  // namespace

int ScaleValue(int Value, int M, int D) {
  long long p = static_cast<long long>(Value) * M;
  long long half = D / 2;
  return static_cast<int>(p >= 0 ? (p + half) / D : -((-p + half) / D));
}

// ---------------------------------------------------------------------------------------
// TScreen

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

int TScreen::PixelsPerInch() {
  if (!FPixelsPerInch) {
    HDC dc = GetDC(nullptr);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc) ReleaseDC(nullptr, dc);
    // A screen that gives no answer counts as the standard one.
    FPixelsPerInch = dpi > 0 ? dpi : TForm::DefaultPixelsPerInch;
  }
  return FPixelsPerInch;
}

// ---------------------------------------------------------------------------------------
// Controls

void TControl::ScaleBy(int M, int D) {
  CheckScale(M, D);
  if (M != D) ChangeScale(M, D);
}

void TControl::ChangeScale(int M, int D) {
  int left = ScaleValue(FLeft, M, D), top = ScaleValue(FTop, M, D);
  int right = ScaleValue(FLeft + FWidth, M, D), bottom = ScaleValue(FTop + FHeight, M, D);
  SetBounds(left, top, right - left, bottom - top);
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

// ---------------------------------------------------------------------------------------
// Forms

void TForm::SetPixelsPerInch(int Value) {
  if (Value <= 0)
    throw EInvalidOperation(
        FormatStr("%d is not a valid PixelsPerInch: it must be positive", Value));
  FPixelsPerInch = Value;
}

void TForm::BeginReading() {
  // A form file names its DPI only when it differs from the default.
  FPixelsPerInch = DefaultPixelsPerInch;
}

void TForm::Loaded() {
  inherited::Loaded();
  // A form read inside another form's file is scaled with that form's controls.
  if (!FScaled || Parent()) return;
  int dpi = MonitorPixelsPerInch();
  if (dpi == FPixelsPerInch) return;
  if (!ParentWindow()) {
    // The file's Width and Height hold the frame the system drew at the file's DPI; what was
    // designed is the client area, which the frame of this DPI now surrounds.
    TPoint written = FrameSize(FPixelsPerInch), frame = FrameSize(dpi);
    SetBounds(Left(), Top(), Width() - written.x + frame.x, Height() - written.y + frame.y);
  }
  ChangeScale(dpi, FPixelsPerInch);
  FPixelsPerInch = dpi;
}

void TForm::ChangeScale(int M, int D) {
  if (Parent() || ParentWindow()) {
    TWinControl::ChangeScale(M, D);
  } else {
    // The frame is the system's; the client area is what scales.
    TRect client = ClientRect();
    int width = Width() - client.Width() + ScaleValue(client.Width(), M, D);
    int height = Height() - client.Height() + ScaleValue(client.Height(), M, D);
    SetBounds(Left(), Top(), width, height);
    ScaleControls(M, D);
  }
}

bool TForm::DpiChanged(TMessage& Message) {
  int dpi = LOWORD(Message.WParam);
  if (!FScaled || dpi <= 0) return false;
  if (dpi != FPixelsPerInch) {
    ScaleControls(dpi, FPixelsPerInch);
    FPixelsPerInch = dpi;
  }
  if (const RECT* r = reinterpret_cast<const RECT*>(Message.LParam))
    SetBounds(r->left, r->top, r->right - r->left, r->bottom - r->top);
  Message.Result = 0;
  return true;
}

int TForm::MonitorPixelsPerInch() {
  if (HandleAllocated() && User32Dpi().GetDpiForWindow) {
    int dpi = int(User32Dpi().GetDpiForWindow(Handle()));
    if (dpi > 0) return dpi;
  }
  return Screen->PixelsPerInch();
}

TPoint TForm::FrameSize(int Dpi) {
  TCreateParams p;
  CreateParams(p);
  RECT frame = {0, 0, 0, 0};
  if (User32Dpi().AdjustWindowRectExForDpi)
    User32Dpi().AdjustWindowRectExForDpi(&frame, p.Style, FALSE, p.ExStyle, UINT(Dpi));
  else
    AdjustWindowRectEx(&frame, p.Style, FALSE, p.ExStyle);
  return TPoint(frame.right - frame.left, frame.bottom - frame.top);
}
