// TDrevik's context features beyond the plain creation path, each acting only when its property
// is set: the swap interval (WGL_EXT_swap_control), a multisampled pixel format
// (WGL_ARB_pixel_format with WGL_ARB_multisample), a chosen version and profile or a debug
// context (WGL_ARB_create_context) and the debug output's messages (KHR_debug). Every entry is
// looked up through the bound driver; the WGL ones need a current context before the control's
// window has a pixel format, so they are looked up with a temporary hidden window of the same
// driver, all of which is given back at once.
#include "control/control.h"

#include <vector>

namespace {

// WGL_ARB_pixel_format, WGL_ARB_multisample.
const int WGL_DRAW_TO_WINDOW_ARB = 0x2001, WGL_DRAW_TO_BITMAP_ARB = 0x2002,
          WGL_SWAP_METHOD_ARB = 0x2007, WGL_SUPPORT_GDI_ARB = 0x200F,
          WGL_SUPPORT_OPENGL_ARB = 0x2010, WGL_DOUBLE_BUFFER_ARB = 0x2011, WGL_STEREO_ARB = 0x2012,
          WGL_PIXEL_TYPE_ARB = 0x2013, WGL_COLOR_BITS_ARB = 0x2014, WGL_RED_BITS_ARB = 0x2015,
          WGL_GREEN_BITS_ARB = 0x2017, WGL_BLUE_BITS_ARB = 0x2019, WGL_ALPHA_BITS_ARB = 0x201B,
          WGL_DEPTH_BITS_ARB = 0x2022, WGL_STENCIL_BITS_ARB = 0x2023,
          WGL_SWAP_EXCHANGE_ARB = 0x2028, WGL_SWAP_COPY_ARB = 0x2029, WGL_TYPE_RGBA_ARB = 0x202B,
          WGL_TYPE_COLORINDEX_ARB = 0x202C, WGL_SAMPLE_BUFFERS_ARB = 0x2041,
          WGL_SAMPLES_ARB = 0x2042;
// WGL_ARB_create_context, WGL_ARB_create_context_profile.
const int WGL_CONTEXT_MAJOR_VERSION_ARB = 0x2091, WGL_CONTEXT_MINOR_VERSION_ARB = 0x2092,
          WGL_CONTEXT_FLAGS_ARB = 0x2094, WGL_CONTEXT_PROFILE_MASK_ARB = 0x9126,
          WGL_CONTEXT_DEBUG_BIT_ARB = 0x0001, WGL_CONTEXT_CORE_PROFILE_BIT_ARB = 0x0001,
          WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB = 0x0002;
// KHR_debug.
const GLenum GL_DEBUG_OUTPUT_SYNCHRONOUS = 0x8242, GL_DEBUG_OUTPUT = 0x92E0;

typedef BOOL(WINAPI* ChoosePixelFormatARBFn)(HDC, const int*, const FLOAT*, UINT, int*, UINT*);
typedef HGLRC(WINAPI* CreateContextAttribsARBFn)(HDC, HGLRC, const int*);
typedef BOOL(WINAPI* SwapIntervalEXTFn)(int);
typedef void(WINAPI* DebugProc)(GLenum, GLenum, GLuint, GLenum, GLsizei, const char*, const void*);
typedef void(WINAPI* DebugMessageCallbackFn)(DebugProc, const void*);

// The WGL attribute of each pixel-format flag that has one.
const struct {
  TGLFlag Flag;
  int Attribute;
} FlagAttributes[] = {
    {f_DRAW_TO_WINDOW, WGL_DRAW_TO_WINDOW_ARB}, {f_DRAW_TO_BITMAP, WGL_DRAW_TO_BITMAP_ARB},
    {f_SUPPORT_GDI, WGL_SUPPORT_GDI_ARB},       {f_SUPPORT_OPENGL, WGL_SUPPORT_OPENGL_ARB},
    {f_DOUBLEBUFFER, WGL_DOUBLE_BUFFER_ARB},    {f_STEREO, WGL_STEREO_ARB},
};

const char* const ProbeClassName = "DrevikProbeWindow";

// A hidden window with the control's pixel format and a context of the bound driver, current
// while this object lives; afterwards the window, its device context and the context are gone
// and the context that was current before is current again. Entry is null when any step failed.
class TemporaryContext {
 public:
  explicit TemporaryContext(const PIXELFORMATDESCRIPTOR& pfd) {
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = ProbeClassName;
    RegisterClassA(&wc);  // fails harmlessly when registered already
    FWindow = CreateWindowA(ProbeClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                            wc.hInstance, nullptr);
    if (FWindow) FDC = GetDC(FWindow);
    if (!FDC) return;
    int format = dvkChoosePixelFormat(FDC, &pfd);
    if (!format || !dvkSetPixelFormat(FDC, format, &pfd)) return;
    FRC = dvkCreateContext(FDC);
    if (FRC && !dvkMakeCurrent(FDC, FRC)) {
      dvkDeleteContext(FRC);
      FRC = 0;
    }
  }
  ~TemporaryContext() {
    if (FRC) {
      RestoreCurrentContext();
      dvkDeleteContext(FRC);
    }
    if (FDC) ReleaseDC(FWindow, FDC);
    if (FWindow) DestroyWindow(FWindow);
    UnregisterClassA(ProbeClassName, GetModuleHandleA(nullptr));
  }
  TemporaryContext(const TemporaryContext&) = delete;
  TemporaryContext& operator=(const TemporaryContext&) = delete;

  template <typename Fn>
  Fn Entry(const char* name) const {
    return FRC ? DriverEntry<Fn>(name) : nullptr;
  }

 private:
  HWND FWindow = 0;
  HDC FDC = 0;
  HGLRC FRC = 0;
};

// The sample counts tried for a request: the count itself, then each power of two below it
// down to 2.
std::vector<int> SampleCounts(int requested) {
  std::vector<int> counts{requested};
  int power = 2;
  // power * 2 < requested, without forming power * 2: above 2^30 the doubling would overflow.
  while (power <= (requested - 1) / 2) power *= 2;
  for (; power >= 2 && power < requested; power /= 2) counts.push_back(power);
  return counts;
}

// The ARB attributes of the format the plain path would take (as described), with samples.
std::vector<int> MultisampleAttributes(const TGLFlags& flags, TGLPixelType pixelType,
                                       const PIXELFORMATDESCRIPTOR& wanted,
                                       const PIXELFORMATDESCRIPTOR& described, int samples) {
  std::vector<int> a;
  for (const auto& f : FlagAttributes)
    if (flags.Contains(f.Flag)) a.insert(a.end(), {f.Attribute, TRUE});
  if (flags.Contains(f_SWAP_EXCHANGE))
    a.insert(a.end(), {WGL_SWAP_METHOD_ARB, WGL_SWAP_EXCHANGE_ARB});
  else if (flags.Contains(f_SWAP_COPY))
    a.insert(a.end(), {WGL_SWAP_METHOD_ARB, WGL_SWAP_COPY_ARB});
  bool rgba = pixelType == pt_TYPE_RGBA;
  a.insert(a.end(), {WGL_PIXEL_TYPE_ARB, rgba ? WGL_TYPE_RGBA_ARB : WGL_TYPE_COLORINDEX_ARB});
  // The described format's sizes where the driver described one, else the properties' own.
  if (described.cColorBits && rgba) {
    a.insert(a.end(),
             {WGL_RED_BITS_ARB, described.cRedBits, WGL_GREEN_BITS_ARB, described.cGreenBits,
              WGL_BLUE_BITS_ARB, described.cBlueBits, WGL_ALPHA_BITS_ARB, described.cAlphaBits});
  } else {
    a.insert(a.end(),
             {WGL_COLOR_BITS_ARB, described.cColorBits ? described.cColorBits : wanted.cColorBits});
  }
  a.insert(a.end(),
           {WGL_DEPTH_BITS_ARB, described.cColorBits ? described.cDepthBits : wanted.cDepthBits});
  if (described.cStencilBits) a.insert(a.end(), {WGL_STENCIL_BITS_ARB, described.cStencilBits});
  a.insert(a.end(), {WGL_SAMPLE_BUFFERS_ARB, 1, WGL_SAMPLES_ARB, samples, 0});
  return a;
}

}  // namespace

int TDrevik::ChooseFormat(HDC dc, PIXELFORMATDESCRIPTOR& pfd, bool Report) {
  FCreateContextAttribs = nullptr;
  if (FGLSamples <= 0 && !WantsContextAttributes()) return dvkChoosePixelFormat(dc, &pfd);

  TemporaryContext probe(pfd);
  if (WantsContextAttributes())
    FCreateContextAttribs = probe.Entry<FARPROC>("wglCreateContextAttribsARB");
  int plain = dvkChoosePixelFormat(dc, &pfd);
  if (FGLSamples <= 0 || !plain) return plain;

  AnsiString asked = "GLSamples " + IntToStr(FGLSamples);
  auto fellBack = [&](const AnsiString& what) {
    if (Report) GLError(asked + what);
  };
  auto choose = probe.Entry<ChoosePixelFormatARBFn>("wglChoosePixelFormatARB");
  if (!choose) {
    fellBack(
        ": the driver has no wglChoosePixelFormatARB; the format without multisampling is used");
    return plain;
  }
  PIXELFORMATDESCRIPTOR described = {};
  if (!dvkDescribePixelFormat(dc, plain, sizeof described, &described))
    described = PIXELFORMATDESCRIPTOR();
  for (int samples : SampleCounts(FGLSamples)) {
    std::vector<int> attributes =
        MultisampleAttributes(FGLFlags, FGLPixelType, pfd, described, samples);
    int format = 0;
    UINT found = 0;
    if (choose(dc, attributes.data(), nullptr, 1, &format, &found) && found > 0 && format > 0) {
      if (samples != FGLSamples)
        fellBack(": no such pixel format; " + IntToStr(samples) + " samples are used");
      return format;
    }
  }
  fellBack(": no multisampled pixel format; the format without multisampling is used");
  return plain;
}

HGLRC TDrevik::CreateRenderingContext(HDC dc) {
  HGLRC share = ShareGroupContext();
  HGLRC rc = 0;
  auto createAttribs =
      reinterpret_cast<CreateContextAttribsARBFn>(reinterpret_cast<void*>(FCreateContextAttribs));
  FCreateContextAttribs = nullptr;
  if (WantsContextAttributes() && createAttribs) {
    std::vector<int> a;
    if (AsksForVersion()) {
      a.insert(a.end(),
               {WGL_CONTEXT_MAJOR_VERSION_ARB, FGLMajorVersion, WGL_CONTEXT_MINOR_VERSION_ARB,
                FGLMinorVersion, WGL_CONTEXT_PROFILE_MASK_ARB,
                FGLProfile == glpCore ? WGL_CONTEXT_CORE_PROFILE_BIT_ARB
                                      : WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB});
    }
    if (FGLDebug) a.insert(a.end(), {WGL_CONTEXT_FLAGS_ARB, WGL_CONTEXT_DEBUG_BIT_ARB});
    a.push_back(0);
    rc = createAttribs(dc, share, a.data());
    if (rc || AsksForVersion()) return rc;
  }
  if (AsksForVersion()) return 0;  // no entry: the version cannot be had
  if (FGLDebug) {
    TLivenessGuard alive(this);
    GLError(
        "GLDebug: the driver gives no debug context (WGL_ARB_create_context); a plain context is "
        "used");
    if (!alive.Alive()) return 0;
  }
  rc = dvkCreateContext(dc);
  if (rc && share) ShareObjects(share, rc);
  return rc;
}

AnsiString TDrevik::CreationFailureText(const char* plain) const {
  if (!AsksForVersion()) return plain;
  return AnsiString(plain) + ": the driver gives no OpenGL " + IntToStr(FGLMajorVersion) + "." +
         IntToStr(FGLMinorVersion) + (FGLProfile == glpCore ? " core" : " compatibility") +
         " profile context" + (FGLDebug ? " with debug output" : "");
}

void TDrevik::ApplyContextFeatures() {
  TLivenessGuard alive(this);
  if (FSwapInterval >= 0) ApplySwapInterval();
  if (!alive.Alive() || !FGLDebug) return;
  auto callback = DriverEntry<DebugMessageCallbackFn>("glDebugMessageCallback");
  if (!callback) callback = DriverEntry<DebugMessageCallbackFn>("glDebugMessageCallbackARB");
  if (!callback) {
    GLError("GLDebug: the driver has no glDebugMessageCallback; no debug messages arrive");
    return;
  }
  // Synchronous: each message arrives on this thread inside the call that caused it; the
  // control itself is the user parameter, so each context's messages reach its own control.
  dvkEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  dvkEnable(GL_DEBUG_OUTPUT);
  callback(&TDrevik::DebugMessageCallback, this);
}

void TDrevik::ApplySwapInterval() {
  auto swapInterval = DriverEntry<SwapIntervalEXTFn>("wglSwapIntervalEXT");
  if (!swapInterval || !swapInterval(FSwapInterval))
    GLError(
        "SwapInterval " + IntToStr(FSwapInterval) +
        (swapInterval ? ": wglSwapIntervalEXT failed" : ": the driver has no wglSwapIntervalEXT") +
        "; the driver's own interval stays");
}

void WINAPI TDrevik::DebugMessageCallback(GLenum source, GLenum type, GLuint id, GLenum severity,
                                          GLsizei length, const char* message, const void* user) {
  auto* control = static_cast<TDrevik*>(const_cast<void*>(user));
  if (!control || !control->FOnGLDebugMessage) return;
  AnsiString text = !message     ? AnsiString()
                    : length < 0 ? AnsiString(message)
                                 : AnsiString(std::string(message, size_t(length)));
  // The driver calls back through its own C frames, which no exception may unwind: the
  // handler's exception is reported as one from a message handler, and the driver's call
  // returns as usual.
  try {
    CallHandler(control, control->FOnGLDebugMessage, source, type, id, severity, text);
  } catch (...) {
    ReportToApplication(std::current_exception(), "OnGLDebugMessage");
  }
}

void TDrevik::SetSwapInterval(int Value) {
  if (Value == FSwapInterval) return;
  FSwapInterval = Value;
  if (FRC && FSwapInterval >= 0) {
    ContextUse use;
    MakeOwnContextCurrent();
    ApplySwapInterval();
  }
}

void TDrevik::SetGLSamples(int Value) { SetContextProperty(FGLSamples, Value); }
void TDrevik::SetGLMajorVersion(int Value) { SetContextProperty(FGLMajorVersion, Value); }
void TDrevik::SetGLMinorVersion(int Value) { SetContextProperty(FGLMinorVersion, Value); }
void TDrevik::SetGLProfile(TGLProfile Value) { SetContextProperty(FGLProfile, Value); }
void TDrevik::SetGLDebug(bool Value) { SetContextProperty(FGLDebug, Value); }
