// The creation of a context from a CreationRequest, top to bottom: the plain pixel format, a
// multisampled one where the request asks for samples, the format set on the window, then the
// context, with the version, profile and debug flag asked for or plain, sharing where asked.
// The WGL extension entries come from the driver binding, which looks them up once; the first
// creation of a binding that needs them makes a temporary window and context for that.
#include "control/creation.h"

#include <cstring>
#include <vector>

#include "control/control.h"
#include "driver/driver.h"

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
typedef BOOL(WINAPI* ShareListsFn)(HGLRC, HGLRC);
typedef void(WINAPI* DebugMessageCallbackFn)(DebugMessageProc, const void*);

template <typename Fn>
Fn Extension(DriverExtension which) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(DriverExtensionEntry(which)));
}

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

// The temporary window and context that the binding's first creation needing a WGL extension
// looks the pixel-format stage's entries up with, made only when the binding has not tried one
// yet. It takes the plain format already chosen on the control's window, so no second choice is
// made. Its context is current while this object lives, so the choice that follows runs as on a
// driver that wants one; afterwards the window, its device context and the context are gone and
// the context that was current before is current again.
class Probe {
 public:
  Probe(int format, const PIXELFORMATDESCRIPTOR& pfd, CreationHost& host) : FHost(host) {
    if (DriverExtensions.Probe != ProbeNotMade) return;
    FTried = true;
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = ProbeClassName;
    RegisterClassA(&wc);  // fails harmlessly when registered already
    FWindow = CreateWindowA(ProbeClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                            wc.hInstance, nullptr);
    if (FWindow) FDC = GetDC(FWindow);
    if (FDC && dvkSetPixelFormat(FDC, format, &pfd)) FRC = dvkCreateContext(FDC);
    if (FRC && !dvkMakeCurrent(FDC, FRC)) {
      dvkDeleteContext(FRC);
      FRC = 0;
    }
    RecordProbe(FRC ? ProbeMade : ProbeFailed);
    if (!FRC) return;
    DriverExtensionEntry(DriverExtension_ChoosePixelFormatARB);
    DriverExtensionEntry(DriverExtension_CreateContextAttribsARB);
  }
  ~Probe() {
    if (FRC) {
      FHost.RestoreCurrentContext();
      dvkDeleteContext(FRC);
    }
    if (FDC) ReleaseDC(FWindow, FDC);
    if (FWindow) DestroyWindow(FWindow);
    if (FTried) UnregisterClassA(ProbeClassName, GetModuleHandleA(nullptr));
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

 private:
  CreationHost& FHost;
  bool FTried = false;
  HWND FWindow = 0;
  HDC FDC = 0;
  HGLRC FRC = 0;
};

bool ProbeFailedForBinding() { return DriverExtensions.Probe == ProbeFailed; }

// Whether the request needs an extension entry of the pixel-format stage.
bool NeedsProbe(const CreationRequest& r) {
  return r.Format.Samples > 0 || r.Context.NeedsAttributes();
}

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

// The ARB attributes of the format the plain path chose (as described), with samples.
std::vector<int> MultisampleAttributes(const PixelFormatRequest& f,
                                       const PIXELFORMATDESCRIPTOR& wanted,
                                       const PIXELFORMATDESCRIPTOR& described, int samples) {
  std::vector<int> a;
  for (const auto& flag : FlagAttributes)
    if (f.Flags.Contains(flag.Flag)) a.insert(a.end(), {flag.Attribute, TRUE});
  if (f.Flags.Contains(f_SWAP_EXCHANGE))
    a.insert(a.end(), {WGL_SWAP_METHOD_ARB, WGL_SWAP_EXCHANGE_ARB});
  else if (f.Flags.Contains(f_SWAP_COPY))
    a.insert(a.end(), {WGL_SWAP_METHOD_ARB, WGL_SWAP_COPY_ARB});
  bool rgba = f.PixelType == pt_TYPE_RGBA;
  a.insert(a.end(), {WGL_PIXEL_TYPE_ARB, rgba ? WGL_TYPE_RGBA_ARB : WGL_TYPE_COLORINDEX_ARB});
  // The described format's sizes where the driver described one, else the request's own.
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

// A multisampled format for the request, else plain; each fall-back reported when reports is
// given. stopped is set when the receiver of a report went away.
int ChooseMultisampled(HDC dc, const PixelFormatRequest& f, const PIXELFORMATDESCRIPTOR& pfd,
                       int plain, ReportSink* reports, bool& stopped) {
  AnsiString asked = IntToStr(f.Samples);
  auto fellBack = [&](ReportId id, std::initializer_list<AnsiString> args) {
    if (reports && !reports->Report(id, args)) stopped = true;
    return plain;
  };
  if (ProbeFailedForBinding()) return fellBack(ReportId::SamplesWithoutProbe, {asked});
  auto choose = Extension<ChoosePixelFormatARBFn>(DriverExtension_ChoosePixelFormatARB);
  if (!choose) return fellBack(ReportId::SamplesWithoutChoice, {asked});
  PIXELFORMATDESCRIPTOR described = {};
  if (!dvkDescribePixelFormat(dc, plain, sizeof described, &described))
    described = PIXELFORMATDESCRIPTOR();
  for (int samples : SampleCounts(f.Samples)) {
    std::vector<int> attributes = MultisampleAttributes(f, pfd, described, samples);
    int format = 0;
    UINT found = 0;
    if (choose(dc, attributes.data(), nullptr, 1, &format, &found) && found > 0 && format > 0) {
      if (samples != f.Samples) fellBack(ReportId::SamplesFewer, {asked, IntToStr(samples)});
      return format;
    }
  }
  return fellBack(ReportId::SamplesNone, {asked});
}

// The pixel format for the request on dc: the plain choice, or a multisampled one; fall-backs
// are reported when report is set.
int ChooseFormat(HDC dc, const CreationRequest& r, const PIXELFORMATDESCRIPTOR& pfd,
                 CreationHost& host, bool report, bool& stopped) {
  int plain = dvkChoosePixelFormat(dc, &pfd);
  if (!plain || !NeedsProbe(r)) return plain;
  Probe probe(plain, pfd, host);
  if (r.Format.Samples <= 0) return plain;
  return ChooseMultisampled(dc, r.Format, pfd, plain, report ? &host : nullptr, stopped);
}

// Whether the window of dc already has a pixel format, and another one than format. A window
// without one, or with that very one, takes the format as it is.
bool HoldsOtherPixelFormat(HDC dc, int format) {
  int set = GetPixelFormat(dc);
  return set && set != format;
}

// The version and profile asked for, as the reports name them: "3.3 core".
AnsiString VersionText(const ContextRequest& c) {
  return IntToStr(c.MajorVersion) + "." + IntToStr(c.MinorVersion) +
         (c.Profile == glpCore ? " core" : " compatibility");
}

std::vector<int> ContextAttributes(const ContextRequest& c) {
  std::vector<int> a;
  if (c.AsksForVersion()) {
    a.insert(a.end(), {WGL_CONTEXT_MAJOR_VERSION_ARB, c.MajorVersion, WGL_CONTEXT_MINOR_VERSION_ARB,
                       c.MinorVersion, WGL_CONTEXT_PROFILE_MASK_ARB,
                       c.Profile == glpCore ? WGL_CONTEXT_CORE_PROFILE_BIT_ARB
                                            : WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB});
  }
  if (c.Debug) a.insert(a.end(), {WGL_CONTEXT_FLAGS_ARB, WGL_CONTEXT_DEBUG_BIT_ARB});
  a.push_back(0);
  return a;
}

// The plain context of dc, joined to the share context through wglShareLists.
HGLRC CreatePlainContext(HDC dc, HGLRC share, ReportSink& reports) {
  HGLRC rc = dvkCreateContext(dc);
  if (!rc) reports.Report(ReportId::CreateFailed);
  if (!rc || !share) return rc;
  auto shareLists = Extension<ShareListsFn>(DriverExtension_ShareLists);
  bool shared = shareLists && shareLists(share, rc);
  if (!shared &&
      !reports.Report(shareLists ? ReportId::ShareListsFailed : ReportId::ShareListsMissing)) {
    dvkDeleteContext(rc);
    return 0;
  }
  return rc;
}

// The context for the request on dc, whose pixel format is set. Null when none could be had
// (reported) or the receiver of a report went away.
HGLRC CreateRequestedContext(HDC dc, const ContextRequest& c, CreationHost& host) {
  if (c.NeedsAttributes()) {
    auto createAttribs =
        Extension<CreateContextAttribsARBFn>(DriverExtension_CreateContextAttribsARB);
    if (createAttribs) {
      std::vector<int> attributes = ContextAttributes(c);
      if (HGLRC rc = createAttribs(dc, c.Share, attributes.data())) return rc;
    }
    if (c.AsksForVersion()) {
      // Without the entry the version cannot be had; with it, the driver refused.
      ReportId failure = ProbeFailedForBinding() ? ReportId::VersionWithoutProbe
                         : c.Debug                   ? ReportId::VersionWithDebugUnavailable
                                                     : ReportId::VersionUnavailable;
      host.Report(failure, {VersionText(c)});
      return 0;
    }
    ReportId notice =
        ProbeFailedForBinding() ? ReportId::DebugWithoutProbe : ReportId::DebugWithoutContext;
    if (!host.Report(notice)) return 0;
  }
  return CreatePlainContext(dc, c.Share, host);
}

}  // namespace

PIXELFORMATDESCRIPTOR Descriptor(const PixelFormatRequest& Format) {
  PIXELFORMATDESCRIPTOR pfd;
  FillPixelFormat(pfd, Format.Flags, Format.PixelType, Format.ColorBits, Format.DepthBits);
  return pfd;
}

HGLRC CreateContext(HDC& DC, const CreationRequest& Request, CreationHost& Host) {
  PIXELFORMATDESCRIPTOR pfd = Descriptor(Request.Format);
  bool stopped = false;
  int format = ChooseFormat(DC, Request, pfd, Host, true, stopped);
  if (stopped) return 0;
  if (format && HoldsOtherPixelFormat(DC, format)) {
    // A window's pixel format is set once for its life: the new one goes on a new window. The
    // choice there is the same, and a fall-back of it was reported already.
    DC = Host.NewWindow();
    if (!DC) return 0;
    format = ChooseFormat(DC, Request, pfd, Host, false, stopped);
  }
  if (!format) {
    Host.Report(ReportId::ChooseFailed);
    return 0;
  }
  if (!dvkSetPixelFormat(DC, format, &pfd)) {
    Host.Report(ReportId::SetFailed);
    return 0;
  }
  return CreateRequestedContext(DC, Request.Context, Host);
}

void ApplySwapInterval(int Interval, ReportSink& Reports) {
  auto swapInterval = Extension<SwapIntervalEXTFn>(DriverExtension_SwapIntervalEXT);
  if (!swapInterval)
    Reports.Report(ReportId::SwapIntervalMissing, {IntToStr(Interval)});
  else if (!swapInterval(Interval))
    Reports.Report(ReportId::SwapIntervalFailed, {IntToStr(Interval)});
}

void EnableDebugOutput(DebugMessageProc Callback, const void* User, ReportSink& Reports) {
  auto callback = Extension<DebugMessageCallbackFn>(DriverExtension_DebugMessageCallback);
  if (!callback) {
    Reports.Report(ReportId::DebugWithoutCallback);
    return;
  }
  // Synchronous: each message arrives on this thread inside the call that caused it.
  dvkEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  dvkEnable(GL_DEBUG_OUTPUT);
  callback(Callback, User);
}
