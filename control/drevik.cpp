// TDrevik's model: its published properties with their form-file defaults, construction, the
// window class with a private device context, destruction and the property setters.
#include "control/control.h"

#include <cstdio>
#include <cstring>

static_assert(sizeof(TGLFlag) == 1 && sizeof(TGLPixelType) == 1 && sizeof(TGLScreenSize) == 1,
              "each enumeration is stored in one byte");
static_assert(sizeof(TGLFlags) == 2, "the set of TGLFlag is stored in two bytes");

// The constructor's flags are also the form-file default of GLFlags, so that a control whose
// flags were emptied writes the empty set and reads it back empty.
TGLFlags TDrevik::DefaultGLFlags() {
  return TGLFlags() << f_DOUBLEBUFFER << f_DRAW_TO_WINDOW << f_SUPPORT_OPENGL;
}

// The context features and the input properties are listed first, so that the original ones keep
// their order; OnGLCapture follows them, at the end of the list.
VCL_BEGIN_CLASS(TDrevik)
  VCL_PROP_DEFAULT(SwapInterval, SwapInterval, SetSwapInterval, DefaultSwapInterval)
  VCL_PROP_DEFAULT(GLSamples, GLSamples, SetGLSamples, DefaultGLSamples)
  VCL_PROP_DEFAULT(GLMajorVersion, GLMajorVersion, SetGLMajorVersion, DefaultGLMajorVersion)
  VCL_PROP_DEFAULT(GLMinorVersion, GLMinorVersion, SetGLMinorVersion, DefaultGLMinorVersion)
  VCL_PROP_DEFAULT(GLProfile, GLProfile, SetGLProfile, DefaultGLProfile)
  VCL_PROP_DEFAULT(GLDebug, GLDebug, SetGLDebug, DefaultGLDebug)
  VCL_PROP_DEFAULT(GLAlphaBits, GLAlphaBits, SetGLAlphaBits, DefaultGLAlphaBits)
  VCL_PROP_DEFAULT(GLStencilBits, GLStencilBits, SetGLStencilBits, DefaultGLStencilBits)
  VCL_PROP_DEFAULT(GLAccumBits, GLAccumBits, SetGLAccumBits, DefaultGLAccumBits)
  VCL_PROP_DEFAULT(GLsRGB, GLsRGB, SetGLsRGB, DefaultGLsRGB)
  VCL_PROP_DEFAULT(GLForwardCompatible, GLForwardCompatible, SetGLForwardCompatible,
                   DefaultGLForwardCompatible)
  VCL_PROP_DEFAULT(GLRobust, GLRobust, SetGLRobust, DefaultGLRobust)
  VCL_PROP(ShareWith, ShareWith, SetShareWith)
  VCL_PROP(OnGLDebugMessage, OnGLDebugMessage, SetOnGLDebugMessage)
  VCL_PROP_DEFAULT(WantAllKeys, WantAllKeys, SetWantAllKeys, DefaultWantAllKeys)
  VCL_PROP(GLICD, GLICD, SetGLICD)
  VCL_PROP_DEFAULT(GLColorBits, GLColorBits, SetGLColorBits, DefaultGLColorBits)
  VCL_PROP_DEFAULT(GLDepthBits, GLDepthBits, SetGLDepthBits, DefaultGLDepthBits)
  VCL_PROP_DEFAULT(GLFlags, GLFlags, SetGLFlags, DefaultGLFlags())
  VCL_PROP_DEFAULT(GLPixelType, GLPixelType, SetGLPixelType, DefaultGLPixelType)
  VCL_PROP(OnGLInit, OnGLInit, SetOnGLInit)
  VCL_PROP(OnGLPaint, OnGLPaint, SetOnGLPaint)
  VCL_PROP(OnGLDestroy, OnGLDestroy, SetOnGLDestroy)
  VCL_PROP(OnGLError, OnGLError, SetOnGLError)
  VCL_PROP(OnResize, OnResize, SetOnResize)
  VCL_PROP_DEFAULT(Color, Color, SetColor, DefaultColor)
  VCL_PROP_DEFAULT(ScreenSize3dfx, ScreenSize3dfx, SetScreenSize, DefaultScreenSize3dfx)
  VCL_PROP_DEFAULT(Visible, Visible, SetVisible, DefaultVisible)
  VCL_PROP_DEFAULT(Align, Align, SetAlign, DefaultAlign)
  VCL_PROP_DEFAULT(TabStop, TabStop, SetTabStop, DefaultTabStop)
  VCL_PROP(OnMouseMove, OnMouseMove, SetOnMouseMove)
  VCL_PROP(OnMouseDown, OnMouseDown, SetOnMouseDown)
  VCL_PROP(OnMouseUp, OnMouseUp, SetOnMouseUp)
  VCL_PROP(OnGLCapture, OnGLCapture, SetOnGLCapture)
VCL_END_CLASS

TDrevik::TDrevik(TComponent* AOwner) : TWinControl(AOwner) {
  // The context covers the whole client area.
  TControlStyle style = ControlStyle();
  style << csOpaque;
  SetControlStyle(style);
  FColor = DefaultColor;
  TControl::SetColor(DefaultColor);
  SetWidth(100);
  SetHeight(100);
  FThread = GetCurrentThreadId();
  // The other fields start with their initializers in the class.
  JoinControls();
}

TDrevik::~TDrevik() {
  // No OnGLDestroy of the teardown makes a new context on the control going away.
  FWindowGoing = true;
  LeaveControls();
  // An exception of OnGLDestroy cannot leave a destructor; it is reported once all is given back.
  ReportToApplication(GiveBack(hoEverything));
}

void TDrevik::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // One private device context for the window's whole life: the pixel format set on FDC
  // stays valid as long as the window exists.
  Params.WindowClass.style |= CS_OWNDC;
  // A window class of its own, since its class style differs from the framework's.
  size_t used = std::strlen(Params.WinClassName);
  std::snprintf(Params.WinClassName + used, sizeof Params.WinClassName - used, "Owndc");
}

template <typename T>
void TDrevik::SetReleasing(T& Field, const T& Value, unsigned What) {
  if (Value == Field) return;
  TLivenessGuard alive(this);
  RecreateAfterLosses();
  std::exception_ptr fault = GiveBack(What);
  // Deleted by its OnGLDestroy: nothing of it is left to store the value in.
  if (alive.Alive()) Field = Value;
  if (fault) std::rethrow_exception(fault);
}

void TDrevik::SetGLICD(AnsiString Value) { SetReleasing(FGLICD, Value, hoContext | hoDriver); }
void TDrevik::SetScreenSize(TGLScreenSize Value) { SetReleasing(FScreenSize3dfx, Value); }
void TDrevik::SetGLColorBits(const short Value) { SetReleasing(FRequest.Format.ColorBits, Value); }
void TDrevik::SetGLDepthBits(const short Value) { SetReleasing(FRequest.Format.DepthBits, Value); }
void TDrevik::SetGLFlags(const TGLFlags Value) { SetReleasing(FRequest.Format.Flags, Value); }
void TDrevik::SetGLPixelType(const TGLPixelType Value) {
  SetReleasing(FRequest.Format.PixelType, Value);
}
void TDrevik::SetGLSamples(int Value) { SetReleasing(FRequest.Format.Samples, Value); }
void TDrevik::SetGLMajorVersion(int Value) { SetReleasing(FRequest.Context.MajorVersion, Value); }
void TDrevik::SetGLMinorVersion(int Value) { SetReleasing(FRequest.Context.MinorVersion, Value); }
void TDrevik::SetGLProfile(TGLProfile Value) { SetReleasing(FRequest.Context.Profile, Value); }
void TDrevik::SetGLDebug(bool Value) { SetReleasing(FRequest.Context.Debug, Value); }
void TDrevik::SetGLAlphaBits(short Value) { SetReleasing(FRequest.Format.AlphaBits, Value); }
void TDrevik::SetGLStencilBits(short Value) { SetReleasing(FRequest.Format.StencilBits, Value); }
void TDrevik::SetGLAccumBits(short Value) { SetReleasing(FRequest.Format.AccumBits, Value); }
void TDrevik::SetGLsRGB(bool Value) { SetReleasing(FRequest.Format.SRGB, Value); }
void TDrevik::SetGLForwardCompatible(bool Value) {
  SetReleasing(FRequest.Context.ForwardCompatible, Value);
}
void TDrevik::SetGLRobust(bool Value) { SetReleasing(FRequest.Context.Robust, Value); }

void TDrevik::SetSwapInterval(int Value) {
  if (Value == FSwapInterval) return;
  FSwapInterval = Value;
  if (FRC && FSwapInterval >= 0) {
    ContextUse use;
    MakeOwnContextCurrent();
    TReporter reports(this);
    ApplySwapInterval(FSwapInterval, reports);
  }
}

void TDrevik::SetColor(const TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  TControl::SetColor(Value);
  ContextUse use;
  if (ClearsWith(FColor) && FRC) {
    MakeOwnContextCurrent();
    ApplyClearColor();
  }
  // Repaint at once with the new colour.
  if (HandleAllocated()) {
    InvalidateRect(Handle(), nullptr, TRUE);
    UpdateWindow(Handle());
  }
}

bool TDrevik::GetIsOn() const { return FRC != 0; }
