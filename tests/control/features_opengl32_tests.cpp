// TDrevik's context features on Wine's real opengl32.dll over Mesa: a multisampled edge, a 3.3
// core context, debug messages at the right control, a texture shared within a share group
// whichever control painted first, ReadFrame against glReadPixels, the alpha, stencil and
// accumulation bits of the format, the sRGB encoding of the back buffer, the context flags, and
// MakeCurrent with two controls.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "application_catcher.h"
#include "control_fixture.h"

namespace {

const GLenum kTriangles = 0x0004, kQuads = 0x0007, kRgba = 0x1908, kUnsignedByte = 0x1401,
             kTexture2D = 0x0DE1, kNearest = 0x2600, kMinFilter = 0x2801, kMagFilter = 0x2800,
             kMajorVersion = 0x821B, kMinorVersion = 0x821C, kProfileMask = 0x9126;
using ReadPixelsFn = void(WINAPI*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*);
using GenTexturesFn = void(WINAPI*)(GLsizei, GLuint*);

class RealFeatures : public ControlTest {
 protected:
  // A 64 x 64 control on the real driver; Paint runs the test's drawing for it.
  TDrevik* NewReal(int Left, std::function<void(TDrevik*)> Paint = nullptr) {
    auto* control = new TDrevik(form);
    control->SetColor(clBlack);
    control->SetBounds(Left, 10, 64, 64);
    control->SetOnGLPaint(TNotifyEvent(this, [](void* self, TObject* sender) {
      auto* t = static_cast<RealFeatures*>(self);
      auto found = t->paints.find(static_cast<TDrevik*>(sender));
      if (found != t->paints.end() && found->second) found->second(static_cast<TDrevik*>(sender));
    }));
    control->SetOnGLError(TGLErrorEvent(this, [](void* self, TObject*, AnsiString err) {
      static_cast<RealFeatures*>(self)->errors.push_back(err.StdString());
    }));
    control->SetParent(form);
    paints[control] = Paint;
    return control;
  }
  static std::vector<unsigned char> Frame(TDrevik* Control) {
    std::vector<unsigned char> rgba(64 * 64 * 4);
    EXPECT_EQ(Control->ReadFrame(rgba.data(), int(rgba.size())), int(rgba.size()));
    return rgba;
  }
  static void WhiteTriangle(TDrevik*) {
    dvkMatrixMode(0x1701);
    dvkLoadIdentity();
    dvkMatrixMode(0x1700);
    dvkLoadIdentity();
    dvkColor3f(1, 1, 1);
    dvkBegin(kTriangles);
    dvkVertex2f(-0.9f, -0.8f);
    dvkVertex2f(0.9f, -0.3f);
    dvkVertex2f(-0.2f, 0.9f);
    dvkEnd();
  }
  std::map<TDrevik*, std::function<void(TDrevik*)>> paints;
};

// Red channel values strictly between black and white: partly covered pixels on the edges.
int PartlyCovered(const std::vector<unsigned char>& rgba) {
  int n = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) n += rgba[i] > 0 && rgba[i] < 255;
  return n;
}

// The multisampled control's window gets a format with one sample buffer of 4 samples, and its
// context reports 4 samples; the plain control's edges are hard.
//
// The partial coverage of the multisampled frame is not asserted: Mesa 22's software window-system
// path (llvmpipe over Xvfb, natively through GLX as much as through Wine's opengl32, top-level
// windows as much as child windows) gives a 4-sample visual but keeps one sample a pixel in the
// window's colour buffer, so its edges come back as hard as the plain frame's (a sample coverage
// of 0.5 still leaves the inside of a triangle at full white). The same driver does resolve 4
// samples into partial coverage in a framebuffer object, so where the window's buffer holds its
// samples the frame shows them. A partly covered edge is counted and shown in the output.
TEST_F(RealFeatures, FourSamplesGiveAFourSampleFormatAndContextBesideAPlainOne) {
  using GetAttributesFn = BOOL(WINAPI*)(HDC, int, int, UINT, const int*, int*);
  const int kSampleBuffersArb = 0x2041, kSamplesArb = 0x2042;
  TDrevik* plain = NewReal(10, WhiteTriangle);
  GLint sampleBuffers = 0, samples = 0;
  int formatAttributes[2] = {};
  TDrevik* multi = NewReal(80, [&](TDrevik* c) {
    dvkGetIntegerv(0x80A8, &sampleBuffers);  // GL_SAMPLE_BUFFERS
    dvkGetIntegerv(0x80A9, &samples);        // GL_SAMPLES
    auto get = reinterpret_cast<GetAttributesFn>(
        reinterpret_cast<void*>(dvkGetProcAddress("wglGetPixelFormatAttribivARB")));
    const int asked[] = {kSampleBuffersArb, kSamplesArb};
    HDC dc = c->GetGLCanvasHandle();
    if (get) get(dc, GetPixelFormat(dc), 0, 2, asked, formatAttributes);
    WhiteTriangle(c);
  });
  multi->SetGLSamples(4);
  Paint(plain);
  Paint(multi);
  ASSERT_TRUE(plain->IsOn() && multi->IsOn());
  EXPECT_EQ(PartlyCovered(Frame(plain)), 0);
  EXPECT_EQ(formatAttributes[0], 1);
  EXPECT_EQ(formatAttributes[1], 4);
  EXPECT_EQ(sampleBuffers, 1);
  EXPECT_EQ(samples, 4);
  std::printf("partly covered pixels on the 4-sample edge: %d\n", PartlyCovered(Frame(multi)));
  EXPECT_TRUE(errors.empty()) << errors[0];
}

// Asked for more samples than the driver has once the window holds a plain format: the format is
// chosen again on the new window the control needs, and the fall-back is told once.
TEST_F(RealFeatures, AFallBackOfSamplesOnAControlThatWasOnIsToldOnce) {
  GLint samples = 0;
  TDrevik* d = NewReal(10, [&](TDrevik*) { dvkGetIntegerv(0x80A9, &samples); });  // GL_SAMPLES
  Paint(d);
  ASSERT_TRUE(d->IsOn());
  d->SetGLSamples(8);  // llvmpipe has 4 at most
  Paint(d);
  ASSERT_TRUE(d->IsOn());
  EXPECT_EQ(samples, 4);
  EXPECT_EQ(errors,
            (std::vector<std::string>{"GLSamples 8: no such pixel format; 4 samples are used"}));
}

TEST_F(RealFeatures, ACoreContextReportsItsVersionAndProfile) {
  GLint major = 0, minor = 0, profile = 0;
  TDrevik* d = NewReal(10, [&](TDrevik*) {
    dvkGetIntegerv(kMajorVersion, &major);
    dvkGetIntegerv(kMinorVersion, &minor);
    dvkGetIntegerv(kProfileMask, &profile);
  });
  d->SetGLMajorVersion(3);
  d->SetGLMinorVersion(3);
  d->SetGLProfile(glpCore);
  d->SetSwapInterval(0);
  Paint(d);
  ASSERT_TRUE(d->IsOn()) << (errors.empty() ? "" : errors[0]);
  EXPECT_GE(major * 10 + minor, 33);
  EXPECT_EQ(profile, 1);  // WGL_CONTEXT_CORE_PROFILE_BIT_ARB
  EXPECT_TRUE(errors.empty()) << errors[0];
}

TEST_F(RealFeatures, ADebugContextTellsTheControlThatMadeTheError) {
  std::vector<std::pair<TObject*, std::string>> messages;
  TDrevik* quiet = NewReal(10);
  TDrevik* faulty = NewReal(80, [](TDrevik*) { dvkEnable(0xFFFF); });  // GL_INVALID_ENUM
  for (TDrevik* d : {quiet, faulty}) {
    d->SetGLDebug(true);
    d->SetOnGLDebugMessage(TGLDebugMessageEvent(
        &messages,
        [](void* self, TObject* sender, GLenum, GLenum type, GLuint, GLenum, AnsiString text) {
          if (type == 0x824C)  // GL_DEBUG_TYPE_ERROR
            static_cast<std::vector<std::pair<TObject*, std::string>>*>(self)->push_back(
                {sender, text.StdString()});
        }));
    Paint(d);
  }
  Paint(quiet);
  ASSERT_FALSE(messages.empty());
  for (const auto& m : messages) EXPECT_EQ(m.first, faulty) << m.second;
  EXPECT_TRUE(errors.empty()) << errors[0];
}

// The driver calls OnGLDebugMessage back through its own frames: a handler's exception goes to
// Application->HandleException, and the paint that made the error goes on to its end.
TEST_F(RealFeatures, AnExceptionFromOnGLDebugMessageGoesToTheApplicationAndThePaintGoesOn) {
  const struct {
    bool standard;
    const char* text;
  } cases[] = {
      {true, "debug handler failed"},
      {false, "Unknown exception in OnGLDebugMessage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    bool standard = c.standard, finished = false;
    TDrevik* d = NewReal(10, [&](TDrevik*) {
      dvkEnable(0xFFFF);  // GL_INVALID_ENUM
      finished = true;
    });
    d->SetGLDebug(true);
    d->SetOnGLDebugMessage(TGLDebugMessageEvent(
        &standard, [](void* self, TObject*, GLenum, GLenum type, GLuint, GLenum, AnsiString) {
          if (type != 0x824C) return;  // GL_DEBUG_TYPE_ERROR
          if (*static_cast<bool*>(self)) throw Exception("debug handler failed");
          throw 42;
        }));
    ApplicationCatcher caught;
    Paint(d);
    EXPECT_TRUE(finished);
    ASSERT_FALSE(caught.Texts.empty());
    for (const std::string& t : caught.Texts) EXPECT_EQ(t, c.text);
    EXPECT_TRUE(d->IsOn());
    delete d;
  }
  EXPECT_TRUE(errors.empty()) << errors[0];
}

TEST_F(RealFeatures, ATextureOfOneControlDrawsInAnotherOfItsGroupWhicheverPaintedFirst) {
  for (bool referencedFirst : {true, false}) {
    SCOPED_TRACE(referencedFirst ? "referenced control first" : "referring control first");
    GLuint texture = 0;
    // The first control to paint makes a green 1x1 texture; the other draws it over its area.
    auto paint = [&](TDrevik*) {
      if (!texture) {
        reinterpret_cast<GenTexturesFn>(
            reinterpret_cast<void*>(dvkGetProcAddress("glGenTextures")))(1, &texture);
        const unsigned char green[4] = {0, 255, 0, 255};
        dvkBindTexture(kTexture2D, texture);
        dvkTexParameterf(kTexture2D, kMinFilter, kNearest);
        dvkTexParameterf(kTexture2D, kMagFilter, kNearest);
        dvkTexImage2D(kTexture2D, 0, kRgba, 1, 1, 0, kRgba, kUnsignedByte, green);
        return;
      }
      dvkMatrixMode(0x1700);
      dvkLoadIdentity();
      dvkEnable(kTexture2D);
      dvkBindTexture(kTexture2D, texture);
      dvkColor3f(1, 1, 1);
      dvkBegin(kQuads);
      dvkTexCoord2f(0, 0), dvkVertex2f(-1, -1);
      dvkTexCoord2f(1, 0), dvkVertex2f(1, -1);
      dvkTexCoord2f(1, 1), dvkVertex2f(1, 1);
      dvkTexCoord2f(0, 1), dvkVertex2f(-1, 1);
      dvkEnd();
      dvkDisable(kTexture2D);
    };
    TDrevik* referenced = NewReal(10, paint);
    TDrevik* referring = NewReal(80, paint);
    referring->SetShareWith(referenced);
    TDrevik* first = referencedFirst ? referenced : referring;
    TDrevik* second = referencedFirst ? referring : referenced;
    Paint(first);
    ASSERT_NE(texture, 0u);
    Paint(second);
    std::vector<unsigned char> frame = Frame(second);
    size_t centre = (32 * 64 + 32) * 4;
    EXPECT_EQ(std::vector<unsigned char>(frame.begin() + centre, frame.begin() + centre + 3),
              (std::vector<unsigned char>{0, 255, 0}));
    // Deleting the maker's context leaves the texture to the other.
    delete first;
    frame = Frame(second);
    EXPECT_EQ(frame[centre + 1], 255);
    delete second;
    EXPECT_TRUE(errors.empty()) << errors[0];
  }
}

TEST_F(RealFeatures, ReadFrameEqualsGlReadPixelsTopRowFirst) {
  std::vector<unsigned char> direct(64 * 64 * 4);
  TDrevik* d = NewReal(10, [&](TDrevik* c) {
    WhiteTriangle(c);
    reinterpret_cast<ReadPixelsFn>(reinterpret_cast<void*>(dvkGetProcAddress("glReadPixels")))(
        0, 0, 64, 64, kRgba, kUnsignedByte, direct.data());
  });
  Paint(d);
  std::vector<unsigned char> frame = Frame(d);
  for (int row = 0; row < 64; ++row)
    ASSERT_TRUE(std::equal(frame.begin() + row * 256, frame.begin() + (row + 1) * 256,
                           direct.begin() + (63 - row) * 256))
        << "row " << row;
  // The triangle's apex is near the top: the top rows hold less white than the bottom ones.
  EXPECT_LT(std::count(frame.begin(), frame.begin() + 16 * 256, 255),
            std::count(frame.end() - 16 * 256, frame.end(), 255));
}

// OnGLCapture hands over the frame each paint drew, top row first, whatever pack state OnGLPaint
// left set; that state is the application's again during the handler and after the paint.
TEST_F(RealFeatures, OnGLCaptureHandsOverEachPaintsFrameTopRowFirstAndKeepsThePackState) {
  using GenBuffersFn = void(WINAPI*)(GLsizei, GLuint*);
  using BindBufferFn = void(WINAPI*)(GLenum, GLuint);
  const GLenum kPackRowLength = 0x0D02, kPackSkipRows = 0x0D03, kPackAlignment = 0x0D05,
               kPackInvert = 0x8758, kPackBuffer = 0x88EB, kPackBufferBinding = 0x88ED;
  const struct {
    const char* what;
    GLenum name;         // left set by OnGLPaint, 0: nothing
    GLint value, reset;  // value -1: the application's own pixel-pack buffer
  } cases[] = {
      {"nothing left set", 0, 0, 0},
      {"GL_PACK_ROW_LENGTH 64", kPackRowLength, 64, 0},
      {"GL_PACK_SKIP_ROWS 8", kPackSkipRows, 8, 0},
      {"GL_PACK_ALIGNMENT 8", kPackAlignment, 8, 4},
      {"GL_PACK_INVERT_MESA 1", kPackInvert, 1, 0},
      {"a pixel-pack buffer bound", kPackBufferBinding, -1, 0},
  };
  GLuint appBuffer = 0;
  auto leave = [&](GLenum name, GLint value) {
    if (name != kPackBufferBinding) return dvkPixelStorei(name, value);
    if (value && !appBuffer)
      reinterpret_cast<GenBuffersFn>(reinterpret_cast<void*>(dvkGetProcAddress("glGenBuffers")))(
          1, &appBuffer);
    reinterpret_cast<BindBufferFn>(reinterpret_cast<void*>(dvkGetProcAddress("glBindBuffer")))(
        kPackBuffer, value ? appBuffer : 0);
  };
  const auto* state = &cases[0];
  std::vector<unsigned char> direct(64 * 64 * 4), captured;
  GLint during = -1;
  int shade = 0;
  TDrevik* d = NewReal(10, [&](TDrevik* c) {
    WhiteTriangle(c);
    // A frame unlike the one before, so that a stale capture shows.
    dvkColor3f(0, GLfloat(shade) / 8, 1);
    dvkBegin(kQuads);
    dvkVertex2f(0.5f, 0.5f);
    dvkVertex2f(0.9f, 0.5f);
    dvkVertex2f(0.9f, 0.9f);
    dvkVertex2f(0.5f, 0.9f);
    dvkEnd();
    reinterpret_cast<ReadPixelsFn>(reinterpret_cast<void*>(dvkGetProcAddress("glReadPixels")))(
        0, 0, 64, 64, kRgba, kUnsignedByte, direct.data());
    if (state->name) leave(state->name, state->value);
  });
  std::function<void(const unsigned char*, int, int)> onCapture = [&](const unsigned char* p, int w,
                                                                      int h) {
    captured.assign(p, p + size_t(w) * h * 4);
    if (state->name) dvkGetIntegerv(state->name, &during);
  };
  d->SetOnGLCapture(
      TGLCaptureEvent(&onCapture, [](void* self, TObject*, const unsigned char* p, int w, int h) {
        (*static_cast<std::function<void(const unsigned char*, int, int)>*>(self))(p, w, h);
      }));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state = &c;
    ++shade;
    captured.clear();
    Paint(d);
    ASSERT_EQ(captured.size(), direct.size());
    for (int row = 0; row < 64; ++row)
      ASSERT_TRUE(std::equal(captured.begin() + row * 256, captured.begin() + (row + 1) * 256,
                             direct.begin() + (63 - row) * 256))
          << "row " << row;
    if (!c.name) continue;
    const GLint value = c.value == -1 ? GLint(appBuffer) : c.value;
    EXPECT_EQ(during, value);
    GLint after = -1;
    dvkGetIntegerv(c.name, &after);
    EXPECT_EQ(after, value);
    leave(c.name, c.reset);
  }
  EXPECT_EQ(dvkGetError(), 0u);
  EXPECT_TRUE(errors.empty()) << errors[0];

}

// An OnGLCapture that releases the context (its buffer goes with it) leaves nothing behind: the
// next paint makes a new context and hands over its frame.
TEST_F(RealFeatures, OnGLCaptureThatReleasesTheContextIsFollowedByANewOne) {
  TDrevik* d = NewReal(10, WhiteTriangle);
  int captures = 0;
  std::function<void(TDrevik*)> onCapture = [&](TDrevik* c) {
    if (++captures == 2) c->InvalidateGLHandle();
  };
  d->SetOnGLCapture(
      TGLCaptureEvent(&onCapture, [](void* self, TObject* sender, const unsigned char*, int, int) {
        (*static_cast<std::function<void(TDrevik*)>*>(self))(static_cast<TDrevik*>(sender));
      }));
  for (int i = 0; i < 2; ++i) Paint(d);
  EXPECT_FALSE(d->IsOn());
  Paint(d);
  EXPECT_TRUE(d->IsOn());
  EXPECT_EQ(captures, 3);
  EXPECT_EQ(Frame(d), Frame(d));
  EXPECT_EQ(dvkGetError(), 0u);
  EXPECT_TRUE(errors.empty()) << errors[0];
}

// Whatever pack state and read buffer the application left set, ReadFrame writes exactly the
// frame it drew, inside the caller's buffer, and gives the application its state back.
TEST_F(RealFeatures, ReadFrameWritesTheFrameWhateverPackStateTheApplicationLeft) {
  using PixelStoreiFn = void(WINAPI*)(GLenum, GLint);
  using ReadBufferFn = void(WINAPI*)(GLenum);
  using GenBuffersFn = void(WINAPI*)(GLsizei, GLuint*);
  using BindBufferFn = void(WINAPI*)(GLenum, GLuint);
  using BufferDataFn = void(WINAPI*)(GLenum, ptrdiff_t, const void*, GLenum);
  auto entry = [](const char* name) { return reinterpret_cast<void*>(dvkGetProcAddress(name)); };
  const GLenum kPackRowLength = 0x0D02, kPackSkipRows = 0x0D03, kPackSkipPixels = 0x0D04,
               kPackAlignment = 0x0D05, kReadBuffer = 0x0C02, kFront = 0x0404, kPackBuffer = 0x88EB,
               kPackBufferBinding = 0x88ED, kStreamRead = 0x88E1;
  const struct {
    const char* what;
    GLenum name;  // the state the application leaves set, and asks for afterwards
    GLint value;
  } cases[] = {
      {"GL_PACK_ROW_LENGTH 64", kPackRowLength, 64},
      {"GL_PACK_SKIP_ROWS 8", kPackSkipRows, 8},
      {"GL_PACK_SKIP_PIXELS 3", kPackSkipPixels, 3},
      {"GL_PACK_ALIGNMENT 8", kPackAlignment, 8},
      {"a pixel-pack buffer bound", kPackBufferBinding, -1},
      {"glReadBuffer(GL_FRONT)", kReadBuffer, GLint(kFront)},
  };
  const size_t size = 64 * 64 * 4, guard = 4096;
  bool blank = false;
  const auto* state = &cases[0];
  bool leaveState = false;
  GLuint packBuffer = 0;
  TDrevik* d = NewReal(10, [&](TDrevik* c) {
    if (blank) return;  // a black frame, swapped to the front by the paint
    WhiteTriangle(c);
    if (!leaveState) return;
    if (state->name == kReadBuffer) {
      reinterpret_cast<ReadBufferFn>(entry("glReadBuffer"))(GLenum(state->value));
    } else if (state->name == kPackBufferBinding) {
      if (!packBuffer) {
        reinterpret_cast<GenBuffersFn>(entry("glGenBuffers"))(1, &packBuffer);
        reinterpret_cast<BindBufferFn>(entry("glBindBuffer"))(kPackBuffer, packBuffer);
        reinterpret_cast<BufferDataFn>(entry("glBufferData"))(kPackBuffer, ptrdiff_t(size * 2),
                                                              nullptr, kStreamRead);
      }
      reinterpret_cast<BindBufferFn>(entry("glBindBuffer"))(kPackBuffer, packBuffer);
    } else {
      reinterpret_cast<PixelStoreiFn>(entry("glPixelStorei"))(state->name, state->value);
    }
  });
  Paint(d);
  std::vector<unsigned char> expected = Frame(d);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state = &c;
    blank = true;
    Paint(d);
    blank = false;
    leaveState = true;
    std::vector<unsigned char> buffer(size + guard, 0xEE);
    EXPECT_EQ(d->ReadFrame(buffer.data(), int(size)), int(size));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    EXPECT_EQ(std::count(buffer.begin() + size, buffer.end(), 0xEE), ptrdiff_t(guard));
    GLint left = 0;
    dvkGetIntegerv(c.name, &left);
    EXPECT_EQ(left, c.name == kPackBufferBinding ? GLint(packBuffer) : c.value);
    // Back to the defaults for the next case, without ReadFrame's help.
    leaveState = false;
    if (c.name == kReadBuffer)
      reinterpret_cast<ReadBufferFn>(entry("glReadBuffer"))(0x0405);  // GL_BACK
    else if (c.name == kPackBufferBinding)
      reinterpret_cast<BindBufferFn>(entry("glBindBuffer"))(kPackBuffer, 0);
    else
      dvkPixelStorei(c.name, c.name == kPackAlignment ? 4 : 0);
  }
  EXPECT_EQ(dvkGetError(), 0u);
  EXPECT_TRUE(errors.empty()) << errors[0];
}

// The alpha and stencil sizes asked for are in the format the window gets, as DescribePixelFormat
// tells; the plain path and the multisampled one alike.
TEST_F(RealFeatures, AlphaAndStencilBitsAreInTheWindowsFormat) {
  for (int samples : {0, 4}) {
    SCOPED_TRACE(samples);
    PIXELFORMATDESCRIPTOR pfd = {};
    TDrevik* d = NewReal(10, [&](TDrevik* c) {
      HDC dc = c->GetGLCanvasHandle();
      DescribePixelFormat(dc, GetPixelFormat(dc), sizeof pfd, &pfd);
    });
    d->SetGLAlphaBits(8);
    d->SetGLStencilBits(8);
    d->SetGLAccumBits(64);
    d->SetGLSamples(samples);
    Paint(d);
    ASSERT_TRUE(d->IsOn()) << (errors.empty() ? "" : errors[0]);
    EXPECT_GE(pfd.cAlphaBits, 8);
    EXPECT_GE(pfd.cStencilBits, 8);
    // Wine's ChoosePixelFormat and wglChoosePixelFormatARB both leave the accumulation size out
    // of their choice (their formats come back without one, asked or not); the recording driver
    // shows cAccumBits and WGL_ACCUM_BITS_ARB reaching the driver.
    std::printf("accumulation bits of the %d-sample format: %d\n", samples, pfd.cAccumBits);
    EXPECT_TRUE(errors.empty()) << errors[0];
    delete d;
  }
}

// A size beyond every format of the driver keeps the 4 samples: the format has what the plain
// path gives for the same size (Wine's largest, 8), and the notice names the size lowered.
TEST_F(RealFeatures, ASizeBeyondTheDriversKeepsTheSamples) {
  using GetAttributesFn = BOOL(WINAPI*)(HDC, int, int, UINT, const int*, int*);
  const int kSamplesArb = 0x2042, kAlphaBitsArb = 0x201B, kStencilBitsArb = 0x2023;
  const struct {
    short alpha, stencil;
    const char* notice;
  } cases[] = {
      {16, 0,
       "GLAlphaBits 16: more than the driver offers; 8, as in its plain choice of format, are "
       "used"},
      {0, 255,
       "GLStencilBits 255: more than the driver offers; 8, as in its plain choice of format, are "
       "used"},
      {32767, 0,
       "GLAlphaBits 32767: more than the driver offers; 8, as in its plain choice of format, are "
       "used"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice);
    // Samples, alpha bits and stencil bits of the window's format, for 0 and 4 samples.
    int format[2][3] = {};
    for (int i = 0; i < 2; ++i) {
      TDrevik* d = NewReal(10, [&](TDrevik* control) {
        auto get = reinterpret_cast<GetAttributesFn>(
            reinterpret_cast<void*>(dvkGetProcAddress("wglGetPixelFormatAttribivARB")));
        const int asked[] = {kSamplesArb, kAlphaBitsArb, kStencilBitsArb};
        HDC dc = control->GetGLCanvasHandle();
        if (get) get(dc, GetPixelFormat(dc), 0, 3, asked, format[i]);
      });
      d->SetGLAlphaBits(c.alpha);
      d->SetGLStencilBits(c.stencil);
      d->SetGLSamples(i ? 4 : 0);
      Paint(d);
      ASSERT_TRUE(d->IsOn()) << (errors.empty() ? "" : errors[0]);
      delete d;
    }
    EXPECT_EQ(format[1][0], 4);
    EXPECT_EQ(format[1][1], format[0][1]);
    EXPECT_EQ(format[1][2], format[0][2]);
    EXPECT_EQ(std::max(format[1][1], format[1][2]), 8);
    EXPECT_EQ(errors, (std::vector<std::string>{c.notice}));
    errors.clear();
  }
}

// With GLsRGB the window's format is sRGB-capable, and with GL_FRAMEBUFFER_SRGB enabled a clear
// to linear 0.5 is stored encoded: 1.055 * 0.5^(1/2.4) - 0.055 = 0.7354, 188 of 255. (Wine's plain
// choice is often sRGB-capable too, so the property's own effect is the choice through
// wglChoosePixelFormatARB, which the recording driver shows. Mesa's window buffer comes back
// encoded from the second frame that ReadFrame reads on; the first one reads is not.)
TEST_F(RealFeatures, AnSRGBFramebufferStoresEncodedValues) {
  using GetAttributesFn = BOOL(WINAPI*)(HDC, int, int, UINT, const int*, int*);
  const GLenum kFramebufferSRGB = 0x8DB9, kFramebufferSRGBCapable = 0x8DBA;
  const int kSRGBCapableArb = 0x20A9;
  GLint capable = -1;
  int formatCapable = -1;
  TDrevik* d = NewReal(10, [&](TDrevik* c) {
    auto get = reinterpret_cast<GetAttributesFn>(
        reinterpret_cast<void*>(dvkGetProcAddress("wglGetPixelFormatAttribivARB")));
    HDC dc = c->GetGLCanvasHandle();
    if (get) get(dc, GetPixelFormat(dc), 0, 1, &kSRGBCapableArb, &formatCapable);
    dvkGetIntegerv(kFramebufferSRGBCapable, &capable);
    dvkEnable(kFramebufferSRGB);
    dvkClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    dvkClear(0x4000);
  });
  d->SetGLsRGB(true);
  Paint(d);
  ASSERT_TRUE(d->IsOn());
  Frame(d);
  Paint(d);
  std::vector<unsigned char> rgba = Frame(d);
  EXPECT_EQ(formatCapable, 1);
  EXPECT_EQ(capable, 1);
  EXPECT_GE(rgba[0], 187);
  EXPECT_LE(rgba[0], 189);
  EXPECT_EQ(rgba[0], rgba[1]);
  EXPECT_TRUE(errors.empty()) << errors[0];
}

// A forward-compatible 3.3 core context says so in GL_CONTEXT_FLAGS. Wine's opengl32 has no
// WGL_ARB_create_context_robustness: a robust request gives one notice and the version asked for.
TEST_F(RealFeatures, TheContextFlagsAskedForAreTheContexts) {
  const GLenum kContextFlags = 0x821E;
  GLint flags = -1, major = 0, minor = 0;
  TDrevik* d = NewReal(10, [&](TDrevik*) {
    dvkGetIntegerv(kContextFlags, &flags);
    dvkGetIntegerv(kMajorVersion, &major);
    dvkGetIntegerv(kMinorVersion, &minor);
  });
  d->SetGLMajorVersion(3);
  d->SetGLMinorVersion(3);
  d->SetGLProfile(glpCore);
  d->SetGLForwardCompatible(true);
  d->SetGLRobust(true);
  Paint(d);
  ASSERT_TRUE(d->IsOn()) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(flags & 1, 1);  // GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT
  EXPECT_GE(major * 10 + minor, 33);
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "GLRobust: the driver has no WGL_ARB_create_context_robustness; the "
                        "context reports no resets"}));
}

// MakeCurrent outside the events makes the texture in the control asked for: it is a texture
// there and not in the other control's context.
TEST_F(RealFeatures, MakeCurrentWithTwoControlsMakesATextureInTheOneAskedFor) {
  using IsTextureFn = GLboolean(WINAPI*)(GLuint);
  TDrevik* a = NewReal(10);
  TDrevik* b = NewReal(80);
  Paint(a);
  ASSERT_TRUE(a->IsOn());
  ASSERT_FALSE(b->IsOn());
  ASSERT_TRUE(b->MakeCurrent());  // creates b's context
  auto genTextures = reinterpret_cast<GenTexturesFn>(
      reinterpret_cast<void*>(dvkGetProcAddress("glGenTextures")));
  auto isTexture =
      reinterpret_cast<IsTextureFn>(reinterpret_cast<void*>(dvkGetProcAddress("glIsTexture")));
  ASSERT_TRUE(genTextures && isTexture);
  GLuint texture = 0;
  genTextures(1, &texture);
  dvkBindTexture(kTexture2D, texture);  // a name becomes a texture when first bound
  ASSERT_NE(texture, 0u);
  ASSERT_TRUE(a->MakeCurrent());
  EXPECT_FALSE(isTexture(texture));
  ASSERT_TRUE(b->MakeCurrent());
  EXPECT_TRUE(isTexture(texture));
  // A paint of a makes a's context current again, and b's MakeCurrent b's.
  Paint(a);
  ASSERT_TRUE(b->MakeCurrent());
  EXPECT_TRUE(isTexture(texture));
  EXPECT_TRUE(errors.empty()) << errors[0];
}

// The application made no context, or another one, current with dvkMakeCurrent: MakeCurrent
// makes the control's own current again, and ReadFrame reads the control's frame.
TEST_F(RealFeatures, MakeCurrentAndReadFrameFollowWhatTheDriverHasCurrent) {
  using GetCurrentContextFn = HGLRC(WINAPI*)();
  TDrevik* a = NewReal(10);
  a->SetColor(clRed);
  TDrevik* b = NewReal(80);
  ASSERT_TRUE(b->MakeCurrent());
  auto current = reinterpret_cast<GetCurrentContextFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("opengl32.dll"), "wglGetCurrentContext")));
  ASSERT_TRUE(current);
  HGLRC rcB = current();
  ASSERT_TRUE(a->MakeCurrent());
  HGLRC rcA = current();
  ASSERT_TRUE(rcA && rcB && rcA != rcB);
  const struct {
    const char* what;
    HDC dc;
    HGLRC rc;
  } cases[] = {
      {"none current", nullptr, nullptr},
      {"another context current", b->GetGLCanvasHandle(), rcB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dvkMakeCurrent(c.dc, c.rc);
    EXPECT_TRUE(a->MakeCurrent());
    EXPECT_EQ(current(), rcA);
    dvkMakeCurrent(c.dc, c.rc);
    std::vector<unsigned char> frame = Frame(a);
    EXPECT_NEAR(frame[0], 255, 1);  // red: 255 / 256 of full
    EXPECT_NEAR(frame[frame.size() - 4], 255, 1);
    EXPECT_EQ(current(), rcA);
  }
  EXPECT_TRUE(errors.empty()) << errors[0];
}
}  // namespace

// Whatever framebuffer, GL_PACK_INVERT_MESA or pixel-transfer state the application left set,
// ReadFrame writes the frame drawn to the window, inside the caller's buffer, gives the
// application its state back and leaves the GL error as the application had it.
TEST_F(RealFeatures, ReadFrameReadsTheWindowsFrameWhateverFramebufferAndTransferStateIsLeft) {
  using GenFn = void(WINAPI*)(GLsizei, GLuint*);
  using BindFn = void(WINAPI*)(GLenum, GLuint);
  using StorageFn = void(WINAPI*)(GLenum, GLenum, GLsizei, GLsizei);
  using AttachFn = void(WINAPI*)(GLenum, GLenum, GLenum, GLuint);
  using PixelTransferfFn = void(WINAPI*)(GLenum, GLfloat);
  using PixelMapfvFn = void(WINAPI*)(GLenum, GLsizei, const GLfloat*);
  auto entry = [](const char* name) { return reinterpret_cast<void*>(dvkGetProcAddress(name)); };
  const GLenum kFramebuffer = 0x8D40, kRenderbuffer = 0x8D41, kRgba8 = 0x8058,
               kColorAttachment0 = 0x8CE0, kReadFramebuffer = 0x8CA8, kDrawFramebuffer = 0x8CA9,
               kReadBinding = 0x8CAA, kDrawBinding = 0x8CA6, kPackInvert = 0x8758,
               kMapColor = 0x0D10, kRedScale = 0x0D14, kMapRToR = 0x0C76, kInvalidEnum = 0x0500;
  GLuint fbo = 0;
  auto bindFramebuffer = [&](GLenum target, GLuint name) {
    reinterpret_cast<BindFn>(entry("glBindFramebuffer"))(target, name);
  };
  auto transfer = [&](GLenum name, GLfloat value) {
    reinterpret_cast<PixelTransferfFn>(entry("glPixelTransferf"))(name, value);
  };
  auto integer = [](GLenum name) {
    GLint value = -1;
    dvkGetIntegerv(name, &value);
    return value;
  };
  const struct {
    const char* what;
    std::function<void()> leave;  // at the end of OnGLPaint
    std::function<bool()> left;   // the application's state is still set afterwards
    std::function<void()> reset;  // back to the defaults, without ReadFrame's help
    GLenum pendingError;
  } cases[] = {
      {"a framebuffer object bound for reading", [&] { bindFramebuffer(kReadFramebuffer, fbo); },
       [&] { return integer(kReadBinding) == GLint(fbo) && integer(kDrawBinding) == 0; },
       [&] { bindFramebuffer(kFramebuffer, 0); }, 0},
      {"a framebuffer object bound for drawing", [&] { bindFramebuffer(kDrawFramebuffer, fbo); },
       [&] { return integer(kDrawBinding) == GLint(fbo) && integer(kReadBinding) == 0; },
       [&] { bindFramebuffer(kFramebuffer, 0); }, 0},
      {"a framebuffer object bound for both", [&] { bindFramebuffer(kFramebuffer, fbo); },
       [&] { return integer(kDrawBinding) == GLint(fbo) && integer(kReadBinding) == GLint(fbo); },
       [&] { bindFramebuffer(kFramebuffer, 0); }, 0},
      {"GL_PACK_INVERT_MESA 1", [&] { dvkPixelStorei(kPackInvert, 1); },
       [&] { return integer(kPackInvert) == 1; }, [&] { dvkPixelStorei(kPackInvert, 0); }, 0},
      {"GL_RED_SCALE 0", [&] { transfer(kRedScale, 0); },
       [&] {
         GLfloat v = -1;
         dvkGetFloatv(kRedScale, &v);
         return v == 0;
       },
       [&] { transfer(kRedScale, 1); }, 0},
      {"GL_MAP_COLOR with a map",
       [&] {
         const GLfloat zero = 0;
         reinterpret_cast<PixelMapfvFn>(entry("glPixelMapfv"))(kMapRToR, 1, &zero);
         transfer(kMapColor, 1);
       },
       [&] { return integer(kMapColor) == 1; }, [&] { transfer(kMapColor, 0); }, 0},
      {"a GL error pending", [&] { dvkEnable(0xFFFF); }, [] { return true; }, [] {},
       kInvalidEnum},
  };
  const size_t size = 64 * 64 * 4, guard = 4096;
  bool blank = false;
  const auto* state = &cases[0];
  bool leaveState = false;
  TDrevik* d = NewReal(10, [&](TDrevik* c) {
    if (blank) return;  // a black frame, swapped to the front by the paint
    WhiteTriangle(c);
    if (leaveState) state->leave();
  });
  Paint(d);
  std::vector<unsigned char> expected = Frame(d);
  // A framebuffer object of the control's size holding green, unlike any frame drawn.
  ASSERT_TRUE(d->MakeCurrent());
  ASSERT_TRUE(entry("glGenFramebuffers") && entry("glFramebufferRenderbuffer"));
  GLuint renderbuffer = 0;
  reinterpret_cast<GenFn>(entry("glGenRenderbuffers"))(1, &renderbuffer);
  reinterpret_cast<BindFn>(entry("glBindRenderbuffer"))(kRenderbuffer, renderbuffer);
  reinterpret_cast<StorageFn>(entry("glRenderbufferStorage"))(kRenderbuffer, kRgba8, 64, 64);
  reinterpret_cast<GenFn>(entry("glGenFramebuffers"))(1, &fbo);
  bindFramebuffer(kFramebuffer, fbo);
  reinterpret_cast<AttachFn>(entry("glFramebufferRenderbuffer"))(kFramebuffer, kColorAttachment0,
                                                                 kRenderbuffer, renderbuffer);
  GLfloat clearColor[4] = {};
  dvkGetFloatv(0x0C22, clearColor);  // GL_COLOR_CLEAR_VALUE, the control's colour
  dvkClearColor(0, 1, 0, 1);
  dvkClear(0x4000);
  dvkClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
  bindFramebuffer(kFramebuffer, 0);
  ASSERT_EQ(dvkGetError(), 0u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state = &c;
    blank = true;
    Paint(d);
    blank = false;
    leaveState = true;
    std::vector<unsigned char> buffer(size + guard, 0xEE);
    EXPECT_EQ(d->ReadFrame(buffer.data(), int(size)), int(size));
    leaveState = false;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    EXPECT_EQ(std::count(buffer.begin() + size, buffer.end(), 0xEE), ptrdiff_t(guard));
    EXPECT_EQ(dvkGetError(), c.pendingError);
    EXPECT_EQ(dvkGetError(), 0u);
    EXPECT_TRUE(c.left());
    c.reset();
  }
  EXPECT_EQ(dvkGetError(), 0u);
  EXPECT_TRUE(errors.empty()) << errors[0];
}

// Straight after a resize, before any message is processed, ReadFrame returns a frame of the new
// client size with every pixel drawn: grown once, grown twice, aligned to a parent's client area
// and shrunk. The control is cleared red and draws nothing else.
TEST_F(RealFeatures, ReadFrameStraightAfterAResizeDrawsEveryPixel) {
  const struct {
    const char* what;
    std::function<void(TDrevik*)> resize;
  } cases[] = {
      {"grown once", [](TDrevik* c) { c->SetBounds(10, 10, 152, 77); }},
      {"grown twice",
       [](TDrevik* c) {
         c->SetBounds(10, 10, 152, 77);
         c->SetBounds(10, 10, 260, 180);
       }},
      {"aligned to the parent's client area", [](TDrevik* c) { c->SetAlign(alClient); }},
      {"shrunk", [](TDrevik* c) { c->SetBounds(10, 10, 60, 30); }},
      {"grown, drawn on in OnResize",
       [](TDrevik* c) {
         c->SetOnResize(TNotifyEvent(nullptr, [](void*, TObject*) { dvkClear(0x4000); }));
         c->SetBounds(10, 10, 152, 77);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* parent = new TWinControl(form);
    parent->SetBounds(0, 0, 400, 300);
    parent->SetParent(form);
    auto* d = new TDrevik(parent);
    d->SetColor(clRed);
    d->SetBounds(10, 10, 101, 51);
    d->SetParent(parent);
    Paint(d);
    ASSERT_TRUE(d->GetIsOn());
    Application->ProcessMessages();
    c.resize(d);
    int w = d->ClientWidth(), h = d->ClientHeight();
    std::vector<unsigned char> rgba(size_t(4) * w * h);
    ASSERT_EQ(d->ReadFrame(rgba.data(), int(rgba.size())), int(rgba.size()));
    int wrong = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
      wrong += rgba[i] < 254 || rgba[i + 1] > 1 || rgba[i + 2] > 1;
    EXPECT_EQ(wrong, 0) << "of " << w * h << " pixels at " << w << " x " << h;
    delete parent;
  }
  EXPECT_TRUE(errors.empty()) << errors[0];
}
