// Context creation from one request value: the control's properties are stored in a
// CreationRequest (the pixel-format part and the context part), and CreateContext chooses the
// format, sets it and creates the context from that request alone, reporting every fall-back and
// failure through one sink. The plain path is ChoosePixelFormat, SetPixelFormat and
// CreateContext, nothing else; the extensions (WGL_ARB_pixel_format with multisampling,
// WGL_ARB_create_context) come in only where the request asks for what the plain path cannot
// give. Also the features a new, current context is given: the swap interval and debug output.
#ifndef DREVIK_CONTROL_CREATION_H
#define DREVIK_CONTROL_CREATION_H

#include <vector>

#include "Drevik.h"
#include "control/reports.h"

// What the pixel format is chosen for, and what the context is created with: the records that
// TDrevik stores its properties in (Drevik.h).
typedef TDrevik::TFormatRequest PixelFormatRequest;
typedef TDrevik::TContextRequest ContextRequest;
typedef TDrevik::TRequest CreationRequest;

// The requester's side of a creation: where reports go, and a new window for a format that the
// window at hand cannot take.
class CreationHost : public ReportSink {
 public:
  // The device context of the requester's new window, made because its window holds another
  // pixel format (a window takes one for its life); 0 when there is none or the requester went
  // away meanwhile.
  virtual HDC NewWindow() = 0;
  // Makes current again the context that was current before the creation's temporary one (none:
  // no context is current).
  virtual void RestoreCurrentContext() = 0;

 protected:
  ~CreationHost() = default;
};

// The pixel-format descriptor of the plain path for the request: every byte zero, then size,
// version, the flags' bits, the pixel type and the low 8 bits of the sizes.
PIXELFORMATDESCRIPTOR Descriptor(const PixelFormatRequest& Format);
// Appends the WGL_ARB_pixel_format attribute and value of each flag of the set that has one.
// Both read the one table of the flags (control/pixelformat.cpp).
void AppendFlagAttributes(TGLFlags Set, std::vector<int>& Attributes);

// A context made by CreateContext.
struct NewContext {
  HGLRC Handle = 0;
  // Made with lose-context-on-reset: its reset status is worth asking after each frame.
  bool ReportsResets = false;
};

// Chooses and sets the pixel format on DC (on a new window of the host where the window holds
// another one; DC is then that window's) and creates a context there as the request asks, not
// current, sharing its objects with Share when that is not 0. No handle when creation failed or
// the host went away; a failure has been reported.
NewContext CreateContext(HDC& DC, const CreationRequest& Request, CreationHost& Host,
                         HGLRC Share = 0);

// The reset status of the current context (GL_NO_ERROR, 0, when it was not reset or the driver
// cannot tell).
GLenum ResetStatus();
// The status as a report names it: "GL_GUILTY_CONTEXT_RESET".
AnsiString ResetStatusText(GLenum Status);

// The swap interval of the current context, reported when it cannot be set.
void ApplySwapInterval(int Interval, ReportSink& Reports);

// Synchronous debug output of the current context, delivered to Callback with User; reported when
// the driver has no callback entry.
typedef void(WINAPI* DebugMessageProc)(GLenum, GLenum, GLuint, GLenum, GLsizei, const char*,
                                       const void*);
void EnableDebugOutput(DebugMessageProc Callback, const void* User, ReportSink& Reports);

#endif  // DREVIK_CONTROL_CREATION_H
