// The creation of a context from a CreationRequest, top to bottom: the plain pixel format, a
// multisampled or sRGB-capable one where the request asks for it, the format set on the window,
// then the context, with the version, profile and flags asked for or plain, sharing where asked.
// The WGL extension entries come from the driver binding, which looks them up once; the first
// creation of a binding that needs them makes a temporary context for that, on the control's own
// window once its format is set, or on a temporary window where the format itself needs them.
#include "control/creation.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/driver.h"

namespace {

// WGL_ARB_pixel_format, WGL_ARB_multisample; the flags' attributes are in their table
// (control/pixelformat.cpp).
const int WGL_PIXEL_TYPE_ARB = 0x2013, WGL_COLOR_BITS_ARB = 0x2014, WGL_RED_BITS_ARB = 0x2015,
          WGL_GREEN_BITS_ARB = 0x2017, WGL_BLUE_BITS_ARB = 0x2019, WGL_ALPHA_BITS_ARB = 0x201B,
          WGL_ACCUM_BITS_ARB = 0x201D, WGL_DEPTH_BITS_ARB = 0x2022, WGL_STENCIL_BITS_ARB = 0x2023,
          WGL_TYPE_RGBA_ARB = 0x202B, WGL_TYPE_COLORINDEX_ARB = 0x202C,
          WGL_SAMPLE_BUFFERS_ARB = 0x2041, WGL_SAMPLES_ARB = 0x2042;
// WGL_ARB_framebuffer_sRGB and WGL_EXT_framebuffer_sRGB share the attribute.
const int WGL_FRAMEBUFFER_SRGB_CAPABLE_ARB = 0x20A9;
// WGL_ARB_create_context, WGL_ARB_create_context_profile.
const int WGL_CONTEXT_MAJOR_VERSION_ARB = 0x2091, WGL_CONTEXT_MINOR_VERSION_ARB = 0x2092,
          WGL_CONTEXT_FLAGS_ARB = 0x2094, WGL_CONTEXT_PROFILE_MASK_ARB = 0x9126,
          WGL_CONTEXT_DEBUG_BIT_ARB = 0x0001, WGL_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB = 0x0002,
          WGL_CONTEXT_CORE_PROFILE_BIT_ARB = 0x0001,
          WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB = 0x0002;
// WGL_ARB_create_context_robustness.
const int WGL_CONTEXT_ROBUST_ACCESS_BIT_ARB = 0x0004,
          WGL_CONTEXT_RESET_NOTIFICATION_STRATEGY_ARB = 0x8256,
          WGL_LOSE_CONTEXT_ON_RESET_ARB = 0x8252;
// The reset statuses of glGetGraphicsResetStatus.
const struct {
  GLenum Status;
  const char* Name;
} ResetStatuses[] = {
    {0x8253, "GL_GUILTY_CONTEXT_RESET"},
    {0x8254, "GL_INNOCENT_CONTEXT_RESET"},
    {0x8255, "GL_UNKNOWN_CONTEXT_RESET"},
};
// KHR_debug.
const GLenum GL_DEBUG_OUTPUT_SYNCHRONOUS = 0x8242, GL_DEBUG_OUTPUT = 0x92E0;

typedef BOOL(WINAPI* ChoosePixelFormatARBFn)(HDC, const int*, const FLOAT*, UINT, int*, UINT*);
typedef HGLRC(WINAPI* CreateContextAttribsARBFn)(HDC, HGLRC, const int*);
typedef BOOL(WINAPI* SwapIntervalEXTFn)(int);
typedef BOOL(WINAPI* ShareListsFn)(HGLRC, HGLRC);
typedef void(WINAPI* DebugMessageCallbackFn)(DebugMessageProc, const void*);
typedef const char*(WINAPI* GetExtensionsStringARBFn)(HDC);
typedef GLenum(WINAPI* GetGraphicsResetStatusFn)(void);

template <typename Fn>
Fn Extension(DriverExtension which) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(DriverExtensionEntry(which)));
}

const char* const ProbeClassName = "DrevikProbeWindow";

// The temporary context that the binding's first creation needing a WGL extension looks the
// extension entries up with, made only when the binding has not tried one yet. A format chosen
// through wglChoosePixelFormatARB needs it before the control's window has a format: it is then
// made on a temporary hidden window, given the plain format already chosen for the control's
// window, so no second choice is made. A request that needs an extension only for its context
// has the plain format set on the control's own window first, and the context is made there: no
// window is made. The context is current while this object lives, so the choice that follows
// runs as on a driver that wants one; afterwards the context (and the temporary window with its
// device context) are gone and the context that was current before is current again.
class Probe {
 public:
  // On a temporary window of its own.
  Probe(int format, const PIXELFORMATDESCRIPTOR& pfd, CreationHost& host) : FHost(host) {
    if (DriverState.DriverExtensions.Probe != ProbeNotMade) return;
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
    LookUp(FDC && dvkSetPixelFormat(FDC, format, &pfd) ? FDC : 0);
  }
  // On the control's window of DC, whose pixel format is set already.
  Probe(HDC dc, CreationHost& host) : FHost(host) {
    if (DriverState.DriverExtensions.Probe != ProbeNotMade) return;
    LookUp(dc);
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
  // The context on dc (0: none could be had), and the look-ups made with it.
  void LookUp(HDC dc) {
    if (dc) FRC = dvkCreateContext(dc);
    if (FRC && !dvkMakeCurrent(dc, FRC)) {
      dvkDeleteContext(FRC);
      FRC = 0;
    }
    RecordProbe(FRC ? ProbeMade : ProbeFailed);
    if (!FRC) return;
    DriverExtensionEntry(DriverExtension_ChoosePixelFormatARB);
    DriverExtensionEntry(DriverExtension_CreateContextAttribsARB);
    auto extensions = Extension<GetExtensionsStringARBFn>(DriverExtension_GetExtensionsStringARB);
    RecordWglExtensions(extensions ? extensions(dc) : nullptr);
  }

  CreationHost& FHost;
  bool FTried = false;
  HWND FWindow = 0;
  HDC FDC = 0;
  HGLRC FRC = 0;
};

bool ProbeFailedForBinding() { return DriverState.DriverExtensions.Probe == ProbeFailed; }
bool Offers(DriverWglExtension extension) { return DriverState.DriverExtensions.Offers[extension]; }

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

// The ARB attributes of the format the plain path chose (as described), with samples (0: none)
// and sRGB. The described sizes are minimums, raised to the request's own where it asks for more.
std::vector<int> FormatAttributes(const PixelFormatRequest& f, const PIXELFORMATDESCRIPTOR& wanted,
                                  const PIXELFORMATDESCRIPTOR& described, int samples, bool srgb) {
  std::vector<int> a;
  AppendFlagAttributes(f.Flags, a);
  bool rgba = f.PixelType == pt_TYPE_RGBA;
  a.insert(a.end(), {WGL_PIXEL_TYPE_ARB, rgba ? WGL_TYPE_RGBA_ARB : WGL_TYPE_COLORINDEX_ARB});
  // The described format's sizes where the driver described one, else the request's own.
  if (described.cColorBits && rgba) {
    a.insert(a.end(), {WGL_RED_BITS_ARB, described.cRedBits, WGL_GREEN_BITS_ARB,
                       described.cGreenBits, WGL_BLUE_BITS_ARB, described.cBlueBits,
                       WGL_ALPHA_BITS_ARB, std::max(described.cAlphaBits, wanted.cAlphaBits)});
  } else {
    a.insert(a.end(),
             {WGL_COLOR_BITS_ARB, described.cColorBits ? described.cColorBits : wanted.cColorBits});
    if (wanted.cAlphaBits) a.insert(a.end(), {WGL_ALPHA_BITS_ARB, wanted.cAlphaBits});
  }
  a.insert(a.end(),
           {WGL_DEPTH_BITS_ARB, described.cColorBits ? described.cDepthBits : wanted.cDepthBits});
  if (int stencil = std::max(described.cStencilBits, wanted.cStencilBits))
    a.insert(a.end(), {WGL_STENCIL_BITS_ARB, stencil});
  if (wanted.cAccumBits)
    a.insert(a.end(), {WGL_ACCUM_BITS_ARB, std::max(described.cAccumBits, wanted.cAccumBits)});
  if (samples > 0) a.insert(a.end(), {WGL_SAMPLE_BUFFERS_ARB, 1, WGL_SAMPLES_ARB, samples});
  if (srgb) a.insert(a.end(), {WGL_FRAMEBUFFER_SRGB_CAPABLE_ARB, TRUE});
  a.push_back(0);
  return a;
}

// A size of the request that the plain format has fewer bits of: the property, its value and
// the plain format's size.
struct Lowering {
  const char* Property;
  int Asked, Used;
};

// Lowers each size of sizes (the request's descriptor) that is beyond the plain format's to
// that one, and lists the lowerings.
std::vector<Lowering> Lower(const PixelFormatRequest& f, const PIXELFORMATDESCRIPTOR& described,
                            PIXELFORMATDESCRIPTOR& sizes) {
  const struct {
    const char* Property;
    short Asked;
    BYTE PIXELFORMATDESCRIPTOR::*Size;
  } Sizes[] = {
      {"GLAlphaBits", f.AlphaBits, &PIXELFORMATDESCRIPTOR::cAlphaBits},
      {"GLStencilBits", f.StencilBits, &PIXELFORMATDESCRIPTOR::cStencilBits},
      {"GLAccumBits", f.AccumBits, &PIXELFORMATDESCRIPTOR::cAccumBits},
  };
  std::vector<Lowering> lowerings;
  for (const auto& size : Sizes) {
    if (sizes.*size.Size <= described.*size.Size) continue;
    sizes.*size.Size = described.*size.Size;
    lowerings.push_back({size.Property, size.Asked, described.*size.Size});
  }
  return lowerings;
}

// The format through wglChoosePixelFormatARB for samples and sRGB, else plain; each fall-back
// reported when reports is given. stopped is set when the receiver of a report went away.
int ChooseWithAttributes(HDC dc, const PixelFormatRequest& f, const PIXELFORMATDESCRIPTOR& pfd,
                         int plain, ReportSink* reports, bool& stopped) {
  AnsiString asked = IntToStr(f.Samples);
  auto fellBack = [&](ReportId id, std::initializer_list<AnsiString> args) {
    if (reports && !stopped && !reports->Report(id, args)) stopped = true;
    return plain;
  };
  bool multisampled = f.Samples > 0, srgb = f.SRGB;
  if (ProbeFailedForBinding()) {
    if (srgb) fellBack(ReportId::SRGBWithoutProbe, {});
    return multisampled ? fellBack(ReportId::SamplesWithoutProbe, {asked}) : plain;
  }
  auto choose = Extension<ChoosePixelFormatARBFn>(DriverExtension_ChoosePixelFormatARB);
  if (srgb && (!choose || !Offers(DriverWgl_FramebufferSRGB))) {
    fellBack(ReportId::SRGBUnavailable, {});
    srgb = false;
  }
  if (!srgb && !multisampled) return plain;
  if (!choose) return fellBack(ReportId::SamplesWithoutChoice, {asked});
  PIXELFORMATDESCRIPTOR described = {};
  if (!dvkDescribePixelFormat(dc, plain, sizeof described, &described))
    described = PIXELFORMATDESCRIPTOR();
  // The sizes asked for, each one beyond the plain format's lowered to it: a size the driver
  // does not offer is taken as the largest it offers, as its plain choice took it.
  PIXELFORMATDESCRIPTOR lowered = pfd;
  std::vector<Lowering> lowerings;
  if (described.cColorBits) lowerings = Lower(f, described, lowered);
  // The first format of the counts tried, with sRGB or without, and the sizes given; 0: none.
  auto searchSizes = [&](bool withSRGB, const PIXELFORMATDESCRIPTOR& sizes, int& samplesUsed) {
    for (int samples : multisampled ? SampleCounts(f.Samples) : std::vector<int>{0}) {
      std::vector<int> attributes = FormatAttributes(f, sizes, described, samples, withSRGB);
      int format = 0;
      UINT found = 0;
      if (choose(dc, attributes.data(), nullptr, 1, &format, &found) && found > 0 && format > 0) {
        samplesUsed = samples;
        return format;
      }
    }
    return 0;
  };
  // The sizes asked for first; where no count has them, the lowered sizes, each lowering told.
  auto search = [&](bool withSRGB) {
    int samples = 0;
    int format = searchSizes(withSRGB, pfd, samples);
    if (!format && !lowerings.empty() && (format = searchSizes(withSRGB, lowered, samples)))
      for (const Lowering& l : lowerings)
        fellBack(ReportId::SizeLowered, {l.Property, IntToStr(l.Asked), IntToStr(l.Used)});
    if (format && multisampled && samples != f.Samples)
      fellBack(ReportId::SamplesFewer, {asked, IntToStr(samples)});
    return format;
  };
  if (srgb) {
    if (int format = search(true)) return format;
    fellBack(ReportId::SRGBNone, {});
    if (!multisampled) return plain;
  }
  if (int format = search(false)) return format;
  return fellBack(ReportId::SamplesNone, {asked});
}

// The pixel format for the request on dc: the plain choice, or one through
// wglChoosePixelFormatARB; fall-backs are reported when report is set.
int ChooseFormat(HDC dc, const CreationRequest& r, const PIXELFORMATDESCRIPTOR& pfd,
                 CreationHost& host, bool report, bool& stopped) {
  int plain = dvkChoosePixelFormat(dc, &pfd);
  if (!plain || !r.Format.NeedsAttributes()) return plain;
  Probe probe(plain, pfd, host);
  return ChooseWithAttributes(dc, r.Format, pfd, plain, report ? &host : nullptr, stopped);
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
  int flags = (c.Debug ? WGL_CONTEXT_DEBUG_BIT_ARB : 0) |
              (c.ForwardCompatible ? WGL_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB : 0) |
              (c.Robust ? WGL_CONTEXT_ROBUST_ACCESS_BIT_ARB : 0);
  if (flags) a.insert(a.end(), {WGL_CONTEXT_FLAGS_ARB, flags});
  if (c.Robust)
    a.insert(a.end(), {WGL_CONTEXT_RESET_NOTIFICATION_STRATEGY_ARB, WGL_LOSE_CONTEXT_ON_RESET_ARB});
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

// The context for the request on dc, whose pixel format is set, sharing with share (0: none). No
// handle when none could be had (reported) or the receiver of a report went away.
NewContext CreateRequestedContext(HDC dc, ContextRequest c, HGLRC share, CreationHost& host) {
  NewContext made;
  if (c.Robust && !Offers(DriverWgl_CreateContextRobustness)) {
    // A context of the version asked for all the same, one that reports no resets.
    if (!host.Report(ProbeFailedForBinding() ? ReportId::RobustWithoutProbe
                                             : ReportId::RobustUnavailable))
      return made;
    c.Robust = false;
  }
  if (c.NeedsAttributes()) {
    auto createAttribs =
        Extension<CreateContextAttribsARBFn>(DriverExtension_CreateContextAttribsARB);
    if (createAttribs) {
      std::vector<int> attributes = ContextAttributes(c);
      made.Handle = createAttribs(dc, share, attributes.data());
      made.ReportsResets = made.Handle && c.Robust;
      if (made.Handle) return made;
    }
    if (c.AsksForVersion()) {
      // Without the entry the version cannot be had; with it, the driver refused.
      ReportId failure = ProbeFailedForBinding() ? ReportId::VersionWithoutProbe
                         : c.Debug               ? ReportId::VersionWithDebugUnavailable
                                                 : ReportId::VersionUnavailable;
      host.Report(failure, {VersionText(c)});
      return made;
    }
    // Each flag that a plain context goes without, told once.
    bool withoutProbe = ProbeFailedForBinding();
    if (c.Debug &&
        !host.Report(withoutProbe ? ReportId::DebugWithoutProbe : ReportId::DebugWithoutContext))
      return made;
    if (c.ForwardCompatible && !host.Report(ReportId::ForwardCompatibleWithoutContext)) return made;
    if (c.Robust && !host.Report(ReportId::RobustUnavailable)) return made;
  }
  made.Handle = CreatePlainContext(dc, share, host);
  return made;
}

}  // namespace

NewContext CreateContext(HDC& DC, const CreationRequest& Request, CreationHost& Host, HGLRC Share) {
  PIXELFORMATDESCRIPTOR pfd = Descriptor(Request.Format);
  bool stopped = false;
  int format = ChooseFormat(DC, Request, pfd, Host, true, stopped);
  if (stopped) return NewContext();
  if (format && HoldsOtherPixelFormat(DC, format)) {
    // A window's pixel format is set once for its life: the new one goes on a new window. The
    // choice there is the same, and a fall-back of it was reported already.
    DC = Host.NewWindow();
    if (!DC) return NewContext();
    format = ChooseFormat(DC, Request, pfd, Host, false, stopped);
  }
  if (!format) {
    Host.Report(ReportId::ChooseFailed);
    return NewContext();
  }
  if (!dvkSetPixelFormat(DC, format, &pfd)) {
    Host.Report(ReportId::SetFailed);
    return NewContext();
  }
  // A request that needs an extension only for its context looks it up on its own window, now
  // that the window has its format.
  if (Request.Context.NeedsAttributes()) {
    Probe lookUp(DC, Host);
  }
  return CreateRequestedContext(DC, Request.Context, Share, Host);
}

GLenum ResetStatus() {
  auto status = Extension<GetGraphicsResetStatusFn>(DriverExtension_GetGraphicsResetStatus);
  return status ? status() : 0;
}

AnsiString ResetStatusText(GLenum Status) {
  for (const auto& s : ResetStatuses)
    if (s.Status == Status) return s.Name;
  return "reset status " + IntToStr(Status);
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
