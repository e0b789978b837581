// The table of OnGLError's texts and their filling in; docs/reference.md lists the same rows.
#include "control/reports.h"

namespace {

const ReportKind Failure = ReportKind::Failure, Notice = ReportKind::Notice;

const ReportRow Rows[] = {
    {ReportId::LoadFailed, Failure, "Error loading library %1"},  // GLICD
    {ReportId::ChooseFailed, Failure, "ChoosePixelFormat failed"},
    {ReportId::SetFailed, Failure, "SetPixelFormat failed"},
    {ReportId::CreateFailed, Failure, "Error creating context"},
    // %1: the version and profile asked for, "3.3 core" or "2.1 compatibility".
    {ReportId::VersionUnavailable, Failure,
     "Error creating context: the driver gives no OpenGL %1 profile context"},
    {ReportId::VersionWithDebugUnavailable, Failure,
     "Error creating context: the driver gives no OpenGL %1 profile context with debug output"},
    {ReportId::VersionWithoutProbe, Failure,
     "Error creating context: no temporary context of the driver could be made to look up "
     "wglCreateContextAttribsARB, so no OpenGL %1 profile context can be asked for"},
    // %1: GLSamples; %2: the samples used instead.
    {ReportId::SamplesWithoutChoice, Notice,
     "GLSamples %1: the driver has no wglChoosePixelFormatARB; the format without multisampling "
     "is used"},
    {ReportId::SamplesFewer, Notice, "GLSamples %1: no such pixel format; %2 samples are used"},
    {ReportId::SamplesNone, Notice,
     "GLSamples %1: no multisampled pixel format; the format without multisampling is used"},
    {ReportId::SamplesWithoutProbe, Notice,
     "GLSamples %1: no temporary context of the driver could be made to look up "
     "wglChoosePixelFormatARB; the format without multisampling is used"},
    {ReportId::DebugWithoutContext, Notice,
     "GLDebug: the driver gives no debug context (WGL_ARB_create_context); a plain context is "
     "used"},
    {ReportId::DebugWithoutProbe, Notice,
     "GLDebug: no temporary context of the driver could be made to look up "
     "wglCreateContextAttribsARB; a plain context is used"},
    {ReportId::DebugWithoutCallback, Notice,
     "GLDebug: the driver has no glDebugMessageCallback; no debug messages arrive"},
    // %1: SwapInterval.
    {ReportId::SwapIntervalMissing, Notice,
     "SwapInterval %1: the driver has no wglSwapIntervalEXT; the driver's own interval stays"},
    {ReportId::SwapIntervalFailed, Notice,
     "SwapInterval %1: wglSwapIntervalEXT failed; the driver's own interval stays"},
    {ReportId::ShareListsMissing, Notice,
     "ShareWith: the driver has no wglShareLists; this context's objects are its own"},
    {ReportId::ShareListsFailed, Notice,
     "ShareWith: wglShareLists failed; this context's objects are its own"},
    {ReportId::ReadFrameWithoutReadPixels, Failure, "ReadFrame: the driver has no glReadPixels"},
};
static_assert(sizeof Rows / sizeof Rows[0] == size_t(ReportId::Count), "one row per report");

}  // namespace

const ReportRow& Report(ReportId Id) { return Rows[size_t(Id)]; }

AnsiString ReportText(ReportId Id, std::initializer_list<AnsiString> Args) {
  std::string text;
  for (const char* c = Report(Id).Text; *c; ++c) {
    size_t arg = c[0] == '%' && c[1] >= '1' && c[1] <= '9' ? size_t(c[1] - '1') : Args.size();
    if (arg < Args.size()) {
      text += Args.begin()[arg].StdString();
      ++c;
    } else {
      text += *c;
    }
  }
  return AnsiString(text);
}
