// The table of OnGLError's texts and their filling in; docs/reference.md lists the same rows, and
// tools/reference checks its ids and kinds against this table.
#include "control/reports.h"

namespace {

// Short local names for the two kinds; what a row stores is the public grFailure or grNotice value
// itself.
constexpr TGLReportKind Failure = grFailure, Notice = grNotice;

// The position of a row matters, because RowOf finds it by index and not by searching for its Id.
// A new report therefore needs its row at the same place here as its name has in DVK_REPORTS.
// Being constexpr, the table can be checked while compiling. Neighbouring string literals in a row
// join into one text, so each piece must bring its own space at the seam.
constexpr ReportRow Rows[] = {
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
    // %1: GLAlphaBits, GLStencilBits or GLAccumBits; %2: its value; %3: the size used.
    {ReportId::SizeLowered, Notice,
     "%1 %2: more than the driver offers; %3, as in its plain choice of format, are used"},
    {ReportId::DebugWithoutContext, Notice,
     "GLDebug: the driver gives no debug context (WGL_ARB_create_context); a plain context is "
     "used"},
    {ReportId::DebugWithoutProbe, Notice,
     "GLDebug: no temporary context of the driver could be made to look up "
     "wglCreateContextAttribsARB; a plain context is used"},
    {ReportId::DebugWithoutCallback, Notice,
     "GLDebug: the driver has no glDebugMessageCallback; no debug messages arrive"},
    {ReportId::ForwardCompatibleWithoutContext, Notice,
     "GLForwardCompatible: the driver gives no forward-compatible context "
     "(WGL_ARB_create_context); a plain context is used"},
    {ReportId::SRGBUnavailable, Notice,
     "GLsRGB: the driver offers no sRGB framebuffer (WGL_ARB_framebuffer_sRGB, "
     "WGL_EXT_framebuffer_sRGB); the format without sRGB is used"},
    {ReportId::SRGBNone, Notice,
     "GLsRGB: no sRGB-capable pixel format; the format without sRGB is used"},
    {ReportId::SRGBWithoutProbe, Notice,
     "GLsRGB: no temporary context of the driver could be made to look up "
     "wglChoosePixelFormatARB; the format without sRGB is used"},
    {ReportId::RobustUnavailable, Notice,
     "GLRobust: the driver has no WGL_ARB_create_context_robustness; the context reports no "
     "resets"},
    {ReportId::RobustWithoutProbe, Notice,
     "GLRobust: no temporary context of the driver could be made to look up its extensions; the "
     "context reports no resets"},
    // %1: the reset status, "GL_GUILTY_CONTEXT_RESET" and the like.
    {ReportId::ContextLost, Notice,
     "GLRobust: the context was lost (%1); a new one is made at the next paint"},
    // %1: the reset status; %2: the contexts lost in a row.
    {ReportId::RecreationStopped, Failure,
     "GLRobust: the context was lost (%1), %2 times in a row without a good frame; no new one "
     "is made until a property changes or InvalidateGLHandle is called"},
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
    {ReportId::CaptureWithoutContext, Failure,
     "OnGLCapture: the control has no context; no frame is captured"},
    // %1, %2: the client width and height.
    {ReportId::CaptureTooLarge, Failure,
     "OnGLCapture: a frame of %1 x %2 pixels is too large to capture; no frame is captured"},
    {ReportId::CaptureWithoutReadPixels, Failure,
     "OnGLCapture: the driver has no glReadPixels; no frame is captured"},
};
// Row n - 1 is the row of report n, and every report has one.
constexpr bool RowsInOrder() {
  // The first row must hold the report with value 1, the second the one with value 2, and so on;
  // two swapped rows or one left out in the middle end the loop with false.
  for (size_t i = 0; i < sizeof Rows / sizeof Rows[0]; i++)
    if (size_t(Rows[i].Id) != i + 1) return false;
  // The loop alone would accept a table whose last rows are missing. Count follows the last report
  // and so is one above it: with reports 1 to 3 it is 4, and three rows are needed.
  return sizeof Rows / sizeof Rows[0] == size_t(ReportId::Count) - 1;
}
// A table out of step stops the build here, which is what lets RowOf index without a check at run
// time.
static_assert(RowsInOrder(), "one row per report, in the order of DVK_REPORTS");

}  // namespace

// Id must be a named report: Count would index one past the last row, and 0 would wrap round to a
// huge index. The reference stays valid because the table has static storage.
const ReportRow& RowOf(ReportId Id) { return Rows[size_t(Id) - 1]; }

// Fills the row's text in one pass from left to right. Inserted values are not scanned again, so a
// "%2" inside a file name stays as it is. For SizeLowered, the values "GLStencilBits", "16" and
// "8" give "GLStencilBits 16: more than the driver offers; 8, as in its plain choice of format,
// are used".
AnsiString ReportText(ReportId Id, std::initializer_list<AnsiString> Args) {
  std::string text;
  for (const char* c = RowOf(Id).Text; *c; ++c) {
    // Args.size() stands for "no marker here", while "%2" gives index 1. Reading c[1] stays inside
    // the text even at its last character, where it is the terminating zero. Only one digit
    // counts, so "%10" is %1 followed by a 0.
    size_t arg = c[0] == '%' && c[1] >= '1' && c[1] <= '9' ? size_t(c[1] - '1') : Args.size();
    // A marker beyond the values handed over fails this test too: "%1" with no Args has index 0,
    // which is not below 0, and stays in the text as written.
    if (arg < Args.size()) {
      text += Args.begin()[arg].StdString();
      // Steps onto the digit; the loop's own increment then moves past it.
      ++c;
    } else {
      text += *c;
    }
  }
  return AnsiString(text);
}
