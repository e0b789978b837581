// TDrevik::ReadFrame and OnGLCapture: one frame rendered as a paint renders it (ReadFrame), or the
// frame a paint just drew (the capture), read back with glReadPixels from the buffer the frame
// went to, in the default framebuffer, whatever pack, framebuffer and pixel-transfer state the
// application left set, and handed over top row first.
#include "control/control.h"
#include "driver/driver.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
const GLenum GL_PACK_ROW_LENGTH = 0x0D02, GL_PACK_SKIP_ROWS = 0x0D03, GL_PACK_SKIP_PIXELS = 0x0D04,
             GL_PACK_ALIGNMENT = 0x0D05, GL_READ_BUFFER = 0x0C02, GL_DOUBLEBUFFER = 0x0C32,
             GL_FRONT = 0x0404, GL_BACK = 0x0405, GL_VERSION = 0x1F02, GL_EXTENSIONS = 0x1F03,
             GL_NUM_EXTENSIONS = 0x821D, GL_CONTEXT_FLAGS = 0x821E,
             GL_CONTEXT_PROFILE_MASK = 0x9126, GL_PIXEL_PACK_BUFFER = 0x88EB,
             GL_PIXEL_PACK_BUFFER_BINDING = 0x88ED, GL_READ_FRAMEBUFFER = 0x8CA8,
             GL_DRAW_FRAMEBUFFER = 0x8CA9, GL_READ_FRAMEBUFFER_BINDING = 0x8CAA,
             GL_DRAW_FRAMEBUFFER_BINDING = 0x8CA6, GL_PACK_INVERT_MESA = 0x8758,
             GL_MAP_COLOR = 0x0D10, GL_RED_SCALE = 0x0D14, GL_RED_BIAS = 0x0D15,
             GL_GREEN_SCALE = 0x0D18, GL_GREEN_BIAS = 0x0D19, GL_BLUE_SCALE = 0x0D1A,
             GL_BLUE_BIAS = 0x0D1B, GL_ALPHA_SCALE = 0x0D1C, GL_ALPHA_BIAS = 0x0D1D,
             GL_RGBA = 0x1908, GL_UNSIGNED_BYTE = 0x1401;
const GLint GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT = 0x1,
            GL_CONTEXT_COMPATIBILITY_PROFILE_BIT = 0x2;
typedef void(WINAPI* ReadPixelsFn)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*);
typedef void(WINAPI* ReadBufferFn)(GLenum);
typedef void(WINAPI* BindBufferFn)(GLenum, GLuint);
typedef void(WINAPI* BindFramebufferFn)(GLenum, GLuint);
typedef void(WINAPI* PixelTransferfFn)(GLenum, GLfloat);
typedef const GLubyte*(WINAPI* GetStringiFn)(GLenum, GLuint);
typedef void(WINAPI* GenBuffersFn)(GLsizei, GLuint*);
typedef void(WINAPI* DeleteBuffersFn)(GLsizei, const GLuint*);
typedef void(WINAPI* BufferDataFn)(GLenum, ptrdiff_t, const void*, GLenum);
typedef void*(WINAPI* MapBufferFn)(GLenum, GLenum);
typedef GLboolean(WINAPI* UnmapBufferFn)(GLenum);
const GLenum GL_STREAM_READ = 0x88E1, GL_READ_ONLY = 0x88B8;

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

// The pixel-transfer state that changes the colours glReadPixels writes, with its identity.
const struct {
  GLenum Name;
  GLfloat Identity;
} PixelTransfers[] = {
    {GL_MAP_COLOR, 0},    {GL_RED_SCALE, 1},   {GL_RED_BIAS, 0},   {GL_GREEN_SCALE, 1},
    {GL_GREEN_BIAS, 0},   {GL_BLUE_SCALE, 1},  {GL_BLUE_BIAS, 0},  {GL_ALPHA_SCALE, 1},
    {GL_ALPHA_BIAS, 0},
};
const size_t PixelTransferCount = sizeof PixelTransfers / sizeof PixelTransfers[0];

// The entries of the capture's pixel-pack buffer, kept with the driver's binding.
struct PackBufferEntries {
  template <class Fn>
  static Fn Entry(DriverExtension which) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(DriverExtensionEntry(which)));
  }
  GenBuffersFn Gen = Entry<GenBuffersFn>(DriverExtension_GenBuffers);
  DeleteBuffersFn Delete = Entry<DeleteBuffersFn>(DriverExtension_DeleteBuffers);
  BindBufferFn Bind = Entry<BindBufferFn>(DriverExtension_BindBuffer);
  BufferDataFn Data = Entry<BufferDataFn>(DriverExtension_BufferData);
  MapBufferFn Map = Entry<MapBufferFn>(DriverExtension_MapBuffer);
  UnmapBufferFn Unmap = Entry<UnmapBufferFn>(DriverExtension_UnmapBuffer);
  bool All() const { return Gen && Delete && Bind && Data && Map && Unmap; }
};

// What the current context offers, asked only in ways valid for its version, so that nothing
// asked leaves an error behind. A context that names its version has it all learnt at its first
// read (the extension search takes a call per extension from OpenGL 3.0 on) and kept in the
// control's record until the context goes; one that names none is asked its version at every
// read, and nothing beyond OpenGL 1.1.
class ContextFeatures {
 public:
  explicit ContextFeatures(ReadBackOffers& learnt) : FOffers(learnt) {
    if (learnt.Learnt) {
      FKnown = true;
      return;
    }
    const char* version = reinterpret_cast<const char*>(dvkGetString(GL_VERSION));
    FKnown = version && std::sscanf(version, "%d.%d", &FOffers.Major, &FOffers.Minor) == 2;
    if (!FKnown) return;
    learnt.Major = FOffers.Major;
    learnt.Minor = FOffers.Minor;
    GLint doubleBuffered = 1;
    dvkGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffered);
    learnt.DoubleBuffered = doubleBuffered != 0;
    learnt.FramebufferObjects = AtLeast(3, 0) || Offers("GL_ARB_framebuffer_object");
    learnt.PackInvert = Offers("GL_MESA_pack_invert");
    learnt.PixelTransfer = HasPixelTransfer();
    // Pixel-pack buffers exist from OpenGL 2.1 on; Mesa writes inverted rows into one at less
    // cost than into memory.
    learnt.ReadsThroughBuffer = learnt.PackInvert && AtLeast(2, 1) && PackBufferEntries().All();
    learnt.Learnt = true;
    FOffers = learnt;
  }
  bool Known() const { return FKnown; }
  // Whether the context has a back buffer; asked each time of a context that names no version.
  bool DoubleBuffered() const {
    if (FOffers.Learnt) return FOffers.DoubleBuffered;
    GLint doubleBuffered = 1;
    dvkGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffered);
    return doubleBuffered != 0;
  }
  bool AtLeast(int major, int minor) const {
    return FKnown && (FOffers.Major > major || (FOffers.Major == major && FOffers.Minor >= minor));
  }
  bool FramebufferObjects() const { return FOffers.FramebufferObjects; }
  // Mesa's GL_MESA_pack_invert, which writes the rows top row first.
  bool PackInvert() const { return FOffers.PackInvert; }
  bool PixelTransfer() const { return FOffers.PixelTransfer; }

 private:
  // Whether the extension list names Name: one string before OpenGL 3.0, one entry at a time
  // from then on (a core profile has no single string).
  bool Offers(const char* name) const {
    size_t length = std::strlen(name);
    if (!AtLeast(3, 0)) {
      const char* list = reinterpret_cast<const char*>(dvkGetString(GL_EXTENSIONS));
      for (const char* at = list; at && (at = std::strstr(at, name)) != nullptr; at += length)
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == 0)) return true;
      return false;
    }
    auto entry = DriverEntry<GetStringiFn>("glGetStringi");
    GLint count = 0;
    if (entry) dvkGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
      const char* each = reinterpret_cast<const char*>(entry(GL_EXTENSIONS, GLuint(i)));
      if (each && std::strcmp(each, name) == 0) return true;
    }
    return false;
  }
  // Pixel transfer is gone from core profiles and forward-compatible contexts.
  bool HasPixelTransfer() const {
    if (!AtLeast(3, 0)) return true;
    GLint flags = 0;
    dvkGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    if (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) return false;
    if (!AtLeast(3, 1)) return true;
    if (!AtLeast(3, 2)) return Offers("GL_ARB_compatibility");
    GLint profile = 0;
    dvkGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    return (profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0;
  }

  bool FKnown = false;
  ReadBackOffers FOffers;
};

// The application's state that the read depends on, replaced by what the read needs while this
// object lives and given back afterwards in the reverse order, each part only when it differed.
// Nothing here asks for the GL error: every call is valid for the context at hand, so the read
// adds none, and an error the application left pending stays for its own glGetError (each kind
// of error is one flag, and asking clears it, so nothing asked could be set again).
class PackStateForRead {
 public:
  explicit PackStateForRead(ReadBackOffers& learnt) {
    for (size_t i = 0; i < PackParameterCount; ++i) {
      const auto& p = PackParameters[i];
      FSaved[i] = p.Needed;
      dvkGetIntegerv(p.Name, &FSaved[i]);
      FChanged[i] = p.AnyUpToNeeded ? FSaved[i] > p.Needed : FSaved[i] != p.Needed;
      if (FChanged[i]) dvkPixelStorei(p.Name, p.Needed);
    }
    ContextFeatures features(learnt);
    // Pixel-pack buffers exist from OpenGL 2.1 on.
    if (features.AtLeast(2, 1)) {
      dvkGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &FPackBuffer);
      if (FPackBuffer) {
        FBindBuffer = DriverEntry<BindBufferFn>("glBindBuffer");
        if (!FBindBuffer) FBindBuffer = DriverEntry<BindBufferFn>("glBindBufferARB");
        if (FBindBuffer) FBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
      }
    }
    if (features.Known()) {
      // The frame is in the default framebuffer, and the read buffer and the double-buffering
      // asked below are the default framebuffer's only while it is bound.
      if (features.FramebufferObjects()) {
        dvkGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &FDrawFramebuffer);
        dvkGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &FReadFramebuffer);
        if (FDrawFramebuffer || FReadFramebuffer)
          FBindFramebuffer = DriverEntry<BindFramebufferFn>("glBindFramebuffer");
        if (FBindFramebuffer && FDrawFramebuffer) FBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        if (FBindFramebuffer && FReadFramebuffer) FBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      }
      // Where the driver can write the rows top row first, it does: they need no turning over.
      if (features.PackInvert()) {
        FTopRowFirst = true;
        GLint invert = 1;
        dvkGetIntegerv(GL_PACK_INVERT_MESA, &invert);
        FInvertSet = !invert;
        if (FInvertSet) dvkPixelStorei(GL_PACK_INVERT_MESA, 1);
      }
      if (features.PixelTransfer()) {
        for (size_t i = 0; i < PixelTransferCount; ++i) {
          const auto& p = PixelTransfers[i];
          FTransfer[i] = p.Identity;
          dvkGetFloatv(p.Name, &FTransfer[i]);
          if (FTransfer[i] == p.Identity) continue;
          if (!FPixelTransfer) FPixelTransfer = DriverEntry<PixelTransferfFn>("glPixelTransferf");
          FTransferChanged[i] = FPixelTransfer != nullptr;
          if (FPixelTransfer) FPixelTransfer(p.Name, p.Identity);
        }
      }
    }
    // The frame just drawn: the back buffer of a double-buffered context, else the front one.
    GLint wanted = features.DoubleBuffered() ? GL_BACK : GL_FRONT;
    FReadBuffer = wanted;
    dvkGetIntegerv(GL_READ_BUFFER, &FReadBuffer);
    if (FReadBuffer != wanted) {
      FSetReadBuffer = DriverEntry<ReadBufferFn>("glReadBuffer");
      if (FSetReadBuffer) FSetReadBuffer(GLenum(wanted));
    }
  }
  ~PackStateForRead() {
    if (FSetReadBuffer) FSetReadBuffer(GLenum(FReadBuffer));
    for (size_t i = PixelTransferCount; i-- > 0;)
      if (FTransferChanged[i]) FPixelTransfer(PixelTransfers[i].Name, FTransfer[i]);
    if (FInvertSet) dvkPixelStorei(GL_PACK_INVERT_MESA, 0);
    if (FBindFramebuffer && FReadFramebuffer)
      FBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(FReadFramebuffer));
    if (FBindFramebuffer && FDrawFramebuffer)
      FBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(FDrawFramebuffer));
    if (FPackBuffer && FBindBuffer) FBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(FPackBuffer));
    for (size_t i = PackParameterCount; i-- > 0;)
      if (FChanged[i]) dvkPixelStorei(PackParameters[i].Name, FSaved[i]);
  }
  PackStateForRead(const PackStateForRead&) = delete;
  PackStateForRead& operator=(const PackStateForRead&) = delete;

  // False when a pack buffer or another framebuffer stays bound: the read would go there, or
  // come from there, not the frame to the caller.
  bool ReadsFrameToMemory() const {
    return (!FPackBuffer || FBindBuffer) && (!FReadFramebuffer || FBindFramebuffer);
  }
  // The driver writes the rows top row first (else bottom row first, as GL does).
  bool TopRowFirst() const { return FTopRowFirst; }

 private:
  GLint FSaved[PackParameterCount];
  bool FChanged[PackParameterCount];
  GLint FPackBuffer = 0;
  BindBufferFn FBindBuffer = nullptr;
  GLint FDrawFramebuffer = 0, FReadFramebuffer = 0;
  BindFramebufferFn FBindFramebuffer = nullptr;
  bool FTopRowFirst = false, FInvertSet = false;
  GLfloat FTransfer[PixelTransferCount] = {};
  bool FTransferChanged[PixelTransferCount] = {};
  PixelTransferfFn FPixelTransfer = nullptr;
  GLint FReadBuffer = 0;
  ReadBufferFn FSetReadBuffer = nullptr;
};

// GL's rows run bottom-up: turns them over in place.
void TurnOver(unsigned char* bytes, int width, int height) {
  size_t row = size_t(width) * 4;
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(bytes + top * row, bytes + (top + 1) * row, bytes + bottom * row);
}

// Reads the frame just drawn by the current context, Width x Height, into Bytes, top row first;
// false when nothing could be read (a pack buffer or framebuffer that stays bound).
bool ReadBack(ReadPixelsFn readPixels, ReadBackOffers& learnt, unsigned char* bytes, int width,
              int height) {
  bool turnOver;
  {
    PackStateForRead pack(learnt);
    if (!pack.ReadsFrameToMemory()) return false;
    readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    turnOver = !pack.TopRowFirst();
  }
  if (turnOver) TurnOver(bytes, width, height);
  return true;
}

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

  if (!ReadBack(readPixels, FCapture.Offers, static_cast<unsigned char*>(rgba), width, height))
    return 0;
  return int(size);
}

bool TDrevik::CaptureFrame() {
  // A paint from inside OnGLCapture: the handler's pixels stay as they are.
  if (FCapture.Running) return true;
  TReporter reports(this);
  // Once, until a capture is made again; the paint goes on either way.
  auto cannot = [&](ReportId id, std::initializer_list<AnsiString> args) {
    if (FCapture.Reported) return true;
    FCapture.Reported = true;
    return reports.Report(id, args);
  };
  if (!FRC) return cannot(ReportId::CaptureWithoutContext, {});
  int width = ClientWidth(), height = ClientHeight();
  // No pixel to hand on.
  if (width <= 0 || height <= 0) return true;
  long long size = 4LL * width * height;
  // The size that ReadFrame's buffer takes, an int, is the limit here too.
  if (size > INT_MAX) return cannot(ReportId::CaptureTooLarge, {IntToStr(width), IntToStr(height)});
  auto readPixels = DriverEntry<ReadPixelsFn>("glReadPixels");
  if (!readPixels) return cannot(ReportId::CaptureWithoutReadPixels, {});

  // OnGLPaint may have drawn into another control's context meanwhile.
  MakeOwnContextCurrent();
  ReadBackOffers& offers = FCapture.Offers;
  std::vector<unsigned char>& memory = FCapture.Pixels;
  const unsigned char* frame = nullptr;
  bool mapped = false, turnOver = false, tooLarge = false;
  {
    PackStateForRead pack(offers);
    if (!pack.ReadsFrameToMemory()) return true;
    if (offers.ReadsThroughBuffer) {
      // The rows go to the capture's own buffer, mapped for the handler: no copy of them.
      PackBufferEntries gl;
      if (!offers.PackBuffer) gl.Gen(1, &offers.PackBuffer);
      gl.Bind(GL_PIXEL_PACK_BUFFER, offers.PackBuffer);
      if (offers.PackBufferSize < size) {
        gl.Data(GL_PIXEL_PACK_BUFFER, ptrdiff_t(size), nullptr, GL_STREAM_READ);
        offers.PackBufferSize = size;
      }
      readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      frame = static_cast<const unsigned char*>(gl.Map(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY));
      mapped = frame != nullptr;
      gl.Bind(GL_PIXEL_PACK_BUFFER, 0);
    }
    if (!mapped) {
      try {
        if (memory.size() < size_t(size)) memory.resize(size_t(size));
        readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, memory.data());
        frame = memory.data();
        turnOver = !pack.TopRowFirst();
      } catch (const std::bad_alloc&) {
        tooLarge = true;
      }
    }
  }
  if (tooLarge) return cannot(ReportId::CaptureTooLarge, {IntToStr(width), IntToStr(height)});
  if (turnOver) TurnOver(memory.data(), width, height);

  FCapture.Reported = false;
  FCapture.Running = true;
  TLivenessGuard alive(this);
  GLuint buffer = offers.PackBuffer;
  struct Done {
    TDrevik* Control;
    TLivenessGuard& Alive;
    bool Mapped;
    GLuint Buffer;
    ~Done() {
      if (!Alive.Alive()) return;
      Control->FCapture.Running = false;
      // Unmapped while the context that holds it lives; a context released by the handler took
      // its buffer with it.
      if (!Mapped || !Control->FRC || Control->FCapture.Offers.PackBuffer != Buffer) return;
      Control->MakeOwnContextCurrent();
      PackBufferEntries gl;
      GLint bound = 0;
      dvkGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &bound);
      gl.Bind(GL_PIXEL_PACK_BUFFER, Buffer);
      gl.Unmap(GL_PIXEL_PACK_BUFFER);
      gl.Bind(GL_PIXEL_PACK_BUFFER, GLuint(bound));
    }
  } done{this, alive, mapped, buffer};
  return CallHandler(this, FCapture.Handler, frame, width, height);
}

void TDrevik::ForgetReadBack() {
  if (FCapture.Offers.PackBuffer) {
    MakeOwnContextCurrent();
    PackBufferEntries().Delete(1, &FCapture.Offers.PackBuffer);
  }
  FCapture.Offers = {};
}
