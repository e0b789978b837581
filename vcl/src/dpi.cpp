// High DPI in VCL35: the Screen object, the scaling of controls by M / D, and the two moments a
// form scales: after a form file of another DPI is read, and on WM_DPICHANGED.
#include "vcl.h"

#include <climits>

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

// Loaded's scale, checked while the reader can still name the line of a value it refuses.
void TForm::EndReading() {
  inherited::EndReading();
  int dpi = LoadedScale();
  if (!dpi) return;
  CheckScaleControls(dpi, FPixelsPerInch);
  if (!ParentWindow()) {
    TScaleOrigin next;
    ScaleFromOrigin(LoadedClient(dpi), dpi, FPixelsPerInch, next);
  } else {
    TControl::CheckScale(dpi, FPixelsPerInch);
  }
}

int TForm::LoadedScale() {
  // A form read inside another form's file is scaled with that form's controls.
  if (!FScaled || Parent()) return 0;
  int dpi = MonitorPixelsPerInch();
  return dpi == FPixelsPerInch ? 0 : dpi;
}

TRect TForm::LoadedClient(int Dpi) {
  TPoint written = FrameSize(FPixelsPerInch), frame = FrameSize(Dpi);
  TRect client = ClientRect();
  return TRect(0, 0, client.Width() + frame.x - written.x, client.Height() + frame.y - written.y);
}

void TForm::Loaded() {
  inherited::Loaded();
  int dpi = LoadedScale();
  if (!dpi) return;
  if (!ParentWindow()) {
    // The file's Width and Height hold the frame the system drew at the file's DPI; what was
    // designed is the client area, which the frame of this DPI now surrounds.
    TPoint written = FrameSize(FPixelsPerInch), frame = FrameSize(dpi);
    SetBounds(Left(), Top(), Width() - written.x + frame.x, Height() - written.y + frame.y);
  }
  ChangeScale(dpi, FPixelsPerInch);
  FPixelsPerInch = dpi;
}

void TForm::CheckScale(int M, int D) {
  if (Parent() || ParentWindow()) {
    TWinControl::CheckScale(M, D);
  } else {
    TScaleOrigin next;
    TRect client = ClientRect();
    ScaleFromOrigin(TRect(0, 0, client.Width(), client.Height()), M, D, next);
    CheckScaleControls(M, D);
  }
}

void TForm::ChangeScale(int M, int D) {
  if (Parent() || ParentWindow()) {
    TWinControl::ChangeScale(M, D);
  } else {
    // The frame is the system's; the client area is what scales, from the client area scaling
    // started from.
    TRect client = ClientRect();
    TScaleOrigin next;
    TRect scaled = ScaleFromOrigin(TRect(0, 0, client.Width(), client.Height()), M, D, next);
    FScaleOrigin = next;
    SetBoundsKeepingOrigin(Left(), Top(), Width() - client.Width() + scaled.Width(),
                           Height() - client.Height() + scaled.Height());
    ScaleControls(M, D);
  }
}

bool TForm::DpiChanged(TMessage& Message) {
  int dpi = LOWORD(Message.WParam);
  if (!FScaled || dpi <= 0) return false;
  if (dpi != FPixelsPerInch) {
    CheckScaleControls(dpi, FPixelsPerInch);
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
