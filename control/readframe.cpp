// TDrevik::ReadFrame: one frame rendered as a paint renders it, read back with glReadPixels
// from the buffer the frame went to, whatever pack state the application left set, and handed
// over top row first.
#include "control/control.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
const GLenum GL_PACK_ROW_LENGTH = 0x0D02, GL_PACK_SKIP_ROWS = 0x0D03, GL_PACK_SKIP_PIXELS = 0x0D04,
             GL_PACK_ALIGNMENT = 0x0D05, GL_READ_BUFFER = 0x0C02, GL_DOUBLEBUFFER = 0x0C32,
             GL_FRONT = 0x0404, GL_BACK = 0x0405, GL_VERSION = 0x1F02,
             GL_PIXEL_PACK_BUFFER = 0x88EB, GL_PIXEL_PACK_BUFFER_BINDING = 0x88ED, GL_RGBA = 0x1908,
             GL_UNSIGNED_BYTE = 0x1401;
typedef void(WINAPI* ReadPixelsFn)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*);
typedef void(WINAPI* ReadBufferFn)(GLenum);
typedef void(WINAPI* BindBufferFn)(GLenum, GLuint);

// The pack parameters that would move or widen the rows glReadPixels writes, with the value the
// read needs. Rows of 4-byte pixels are whole at any alignment up to 4, so only a larger one is
// changed.
const struct {
  GLenum Name;
  GLint Needed;
  bool AnyUpToNeeded;
} PackParameters[] = {
    {GL_PACK_ALIGNMENT, 4, true},
    {GL_PACK_ROW_LENGTH, 0, false},
    {GL_PACK_SKIP_ROWS, 0, false},
    {GL_PACK_SKIP_PIXELS, 0, false},
};
const size_t PackParameterCount = sizeof PackParameters / sizeof PackParameters[0];

// Pixel-pack buffers exist from OpenGL 2.1 on; asking an older driver for the binding would leave
// an error behind for the application to find.
bool HasPackBuffers() {
  const char* version = reinterpret_cast<const char*>(dvkGetString(GL_VERSION));
  int major = 0, minor = 0;
  return version && std::sscanf(version, "%d.%d", &major, &minor) == 2 &&
         (major > 2 || (major == 2 && minor >= 1));
}

// The application's pack state, replaced by what the read needs while this object lives and
// given back afterwards, each part only when it differed.
class PackStateForRead {
 public:
  PackStateForRead() {
    for (size_t i = 0; i < PackParameterCount; ++i) {
      const auto& p = PackParameters[i];
      FSaved[i] = p.Needed;
      dvkGetIntegerv(p.Name, &FSaved[i]);
      FChanged[i] = p.AnyUpToNeeded ? FSaved[i] > p.Needed : FSaved[i] != p.Needed;
      if (FChanged[i]) dvkPixelStorei(p.Name, p.Needed);
    }
    if (HasPackBuffers()) {
      dvkGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &FPackBuffer);
      if (FPackBuffer) {
        FBindBuffer = DriverEntry<BindBufferFn>("glBindBuffer");
        if (!FBindBuffer) FBindBuffer = DriverEntry<BindBufferFn>("glBindBufferARB");
        if (FBindBuffer) FBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
      }
    }
    // The frame just drawn: the back buffer of a double-buffered context, else the front one.
    GLint doubleBuffered = 1;
    dvkGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffered);
    GLint wanted = doubleBuffered ? GL_BACK : GL_FRONT;
    FReadBuffer = wanted;
    dvkGetIntegerv(GL_READ_BUFFER, &FReadBuffer);
    if (FReadBuffer != wanted) {
      FSetReadBuffer = DriverEntry<ReadBufferFn>("glReadBuffer");
      if (FSetReadBuffer) FSetReadBuffer(GLenum(wanted));
    }
  }
  ~PackStateForRead() {
    if (FSetReadBuffer) FSetReadBuffer(GLenum(FReadBuffer));
    if (FPackBuffer && FBindBuffer) FBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(FPackBuffer));
    for (size_t i = 0; i < PackParameterCount; ++i)
      if (FChanged[i]) dvkPixelStorei(PackParameters[i].Name, FSaved[i]);
  }
  PackStateForRead(const PackStateForRead&) = delete;
  PackStateForRead& operator=(const PackStateForRead&) = delete;

  // False when a pack buffer stays bound: the read would go there, not to the caller.
  bool ReadsToMemory() const { return !FPackBuffer || FBindBuffer; }

 private:
  GLint FSaved[PackParameterCount];
  bool FChanged[PackParameterCount];
  GLint FPackBuffer = 0;
  BindBufferFn FBindBuffer = nullptr;
  GLint FReadBuffer = 0;
  ReadBufferFn FSetReadBuffer = nullptr;
};

// Marks a ReadFrame of the control under way for as long as it lives, whichever way the call
// ends; a control deleted meanwhile is not touched.
class FrameReading {
 public:
  FrameReading(TDrevik* control, bool& flag) : FAlive(control), FFlag(flag) { FFlag = true; }
  ~FrameReading() {
    if (FAlive.Alive()) FFlag = false;
  }

 private:
  TLivenessGuard FAlive;
  bool& FFlag;
};
}  // namespace

int TDrevik::ReadFrame(void* rgba, int bufferSize) {
  // Called from the OnGLPaint that a ReadFrame of this control runs: the outer call reads.
  if (FReadingFrame) return 0;
  if (!FRC || !rgba) return 0;
  // The context is current on the window's thread only.
  if (!OnOwnThread()) return 0;
  int width = ClientWidth(), height = ClientHeight();
  if (width <= 0 || height <= 0) return 0;
  long long size = 4LL * width * height;
  if (bufferSize < size) return 0;
  auto readPixels = DriverEntry<ReadPixelsFn>("glReadPixels");
  if (!readPixels) {
    TReporter(this).Report(ReportId::ReadFrameWithoutReadPixels);
    return 0;
  }

  // Before the work begins, so that what it puts back afterwards is what was really current.
  CheckCurrentContext();
  ContextUse use;
  FrameReading reading(this, FReadingFrame);
  if (FResizedSinceFrame) {
    // Wine resizes the offscreen window that a GL child window draws into (XComposite) by a
    // request it sends the X server only when the thread next waits for messages, and the
    // driver takes the window's size from the server again only after a swap. A wait of no
    // time, for no handle and no kind of message, sends the requests held and handles nothing;
    // the swap that follows shows the frame the window showed, or what was drawn since, until
    // the paint the resize asked for. So the frame is drawn at the new client size.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, 0);
    MakeOwnContextCurrent();
    dvkSwapBuffers(GetGLCanvasHandle());
  }
  // A paint handler may have deleted the control, turned the context off or changed the size.
  if (!RenderFrame()) return 0;
  if (!FRC || ClientWidth() != width || ClientHeight() != height) return 0;
  MakeOwnContextCurrent();

  auto* bytes = static_cast<unsigned char*>(rgba);
  {
    PackStateForRead pack;
    if (!pack.ReadsToMemory()) return 0;
    readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
  }

  // GL's rows run bottom-up: turn them over in place.
  size_t row = size_t(width) * 4;
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(bytes + top * row, bytes + (top + 1) * row, bytes + bottom * row);
  return int(size);
}
