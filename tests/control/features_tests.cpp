// TDrevik's context features on the recording driver: what reaches the driver when SwapInterval,
// GLSamples, GLMajorVersion/GLMinorVersion/GLProfile, GLDebug, ShareWith, ReadFrame, the alpha,
// stencil and accumulation bits, GLsRGB, GLForwardCompatible or GLRobust act, and
// how each falls back or fails on a driver without the extension (recgl.dll), leaving no
// temporary window or context behind.
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "control_fixture.h"

namespace {

const int WGL_SAMPLES_ARB = 0x2042, WGL_CONTEXT_MAJOR_VERSION_ARB = 0x2091,
          WGL_CONTEXT_MINOR_VERSION_ARB = 0x2092, WGL_CONTEXT_FLAGS_ARB = 0x2094,
          WGL_CONTEXT_PROFILE_MASK_ARB = 0x9126;

// The attribute list a call received as argument Arg, up to its closing 0.
std::vector<int> Attributes(const RecCall& call, int Arg) {
  std::vector<int> list;
  for (auto* a = reinterpret_cast<const int*>(uintptr_t(call.bits[Arg])); a && *a; a += 2)
    list.insert(list.end(), {a[0], a[1]});
  return list;
}
int Attribute(const std::vector<int>& list, int name) {
  for (size_t i = 0; i + 1 < list.size(); i += 2)
    if (list[i] == name) return list[i + 1];
  return -1;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class Features : public ControlTest {
 protected:
  // The extension variant, loaded for the test's whole run so its journal is readable.
  rec::Driver ext{rec::kExtensions};

  void SetUp() override {
    ControlTest::SetUp();
    ASSERT_TRUE(ext.ok()) << "recgl_ext.dll is missing beside the test program";
    ext.Reset();
    ext.SetResult("wglChoosePixelFormat", DriverFormat);
    ext.OnCall([this](const RecCall& call) {
      std::map<unsigned long long, std::string> names = pointerNames;
      std::string name = call.name;
      if (name == "wglChoosePixelFormat") names[call.bits[1]] = "pfd";
      if (name == "wglSetPixelFormat") names[call.bits[2]] = "pfd";
      log.push_back(LogLine(ext, call, names));
      if (onCall) onCall(call);
    });
  }
  void TearDown() override {
    ControlTest::TearDown();
    ext.Reset();
    // The temporary window of the extension look-ups is gone.
    EXPECT_EQ(FindWindowA("DrevikProbeWindow", nullptr), nullptr);
  }
  // Only the lines naming one of the entries.
  static std::vector<std::string> Only(const std::vector<std::string>& lines,
                                       std::initializer_list<const char*> names) {
    std::vector<std::string> kept;
    for (const std::string& l : lines)
      for (const char* n : names)
        if (l.rfind(std::string(n) + "(", 0) == 0) kept.push_back(l);
    return kept;
  }
};

// At their defaults the features make no call, even on a driver that offers every extension: a
// control's whole life there (creation, paints, a resize, each feature set to its default while
// on, deletion) logs exactly what it logs on the plain driver, without a single look-up.
TEST_F(Features, AtTheirDefaultsNothingReachesEvenADriverThatOffersEveryExtension) {
  const char* drivers[] = {rec::kFull, rec::kExtensions};
  std::vector<std::string> lives[2];
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(drivers[i]);
    TProbeDrevik* d = NewControl("dc", drivers[i], clWhite);
    Paint(d);
    d->SetSwapInterval(TDrevik::DefaultSwapInterval);
    d->SetGLSamples(TDrevik::DefaultGLSamples);
    d->SetGLMajorVersion(TDrevik::DefaultGLMajorVersion);
    d->SetGLMinorVersion(TDrevik::DefaultGLMinorVersion);
    d->SetGLProfile(TDrevik::DefaultGLProfile);
    d->SetGLDebug(TDrevik::DefaultGLDebug);
    d->SetShareWith(nullptr);
    d->SetWidth(60);
    Paint(d);
    delete d;
    lives[i] = Take();
    EXPECT_TRUE(errors.empty());
  }
  EXPECT_EQ(lives[1], lives[0]);
  EXPECT_TRUE(Has(lives[1], "wglCreateContext(dc)"));
  EXPECT_TRUE(Only(lives[1], {"wglGetProcAddress", "wglChoosePixelFormatARB",
                              "wglCreateContextAttribsARB", "wglSwapIntervalEXT", "wglShareLists"})
                  .empty());
}

TEST_F(Features, SwapIntervalIsSetAfterCreationAndAtOnceWhileOn) {
  TProbeDrevik* d = NewControl("dc", rec::kExtensions);
  d->SetSwapInterval(1);
  EXPECT_TRUE(Take().empty());
  Paint(d);
  std::vector<std::string> lines = Take();
  auto made = std::find(lines.begin(), lines.end(), "wglMakeCurrent(dc,rc)");
  ASSERT_NE(made, lines.end());
  EXPECT_EQ(*(made + 1), "wglSwapIntervalEXT(1)");
  EXPECT_EQ(*(made + 2), "OnGLInit");
  d->SetSwapInterval(0);
  EXPECT_EQ(Take(), (std::vector<std::string>{"wglSwapIntervalEXT(0)"}));
  d->SetSwapInterval(-1);  // leaves the driver's setting as it is
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(Features, SwapIntervalWithoutTheExtensionIsReportedAndTheControlDraws) {
  const struct {
    const char* driver;
    unsigned long long answer;
    const char* text;
  } cases[] = {
      {rec::kFull, 0,
       "SwapInterval 2: the driver has no wglSwapIntervalEXT; the driver's own interval stays"},
      {rec::kExtensions, FALSE,
       "SwapInterval 2: wglSwapIntervalEXT failed; the driver's own interval stays"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    ext.SetResult("wglSwapIntervalEXT", c.answer);
    TProbeDrevik* d = NewControl("dc", c.driver);
    d->SetSwapInterval(2);
    Paint(d);
    EXPECT_EQ(errors, (std::vector<std::string>{c.text}));
    EXPECT_TRUE(d->IsOn());
    EXPECT_TRUE(Has(Take(), "OnGLPaint"));
    delete d;
    errors.clear();
  }
}

TEST_F(Features, GLSamplesChoosesAMultisampledFormatThroughATemporaryContext) {
  TProbeDrevik* d = NewControl("dc", rec::kExtensions);
  d->SetGLSamples(4);
  ext.SetResult("wglChoosePixelFormatARB", 4242);
  unsigned long long probe = 0x0BADF00D;
  std::vector<int> attributes;
  onCall = [&](const RecCall& call) {
    std::string name = call.name;
    if (name == "wglCreateContext") ext.SetResult("wglCreateContext", DefaultContext);
    if (name == "wglChoosePixelFormatARB") attributes = Attributes(call, 1);
  };
  ext.SetResult("wglCreateContext", probe);
  pointerNames[probe] = "probe";
  Paint(d);
  std::vector<std::string> lines =
      Only(Take(), {"wglCreateContext", "wglMakeCurrent", "wglDeleteContext",
                    "wglChoosePixelFormatARB", "wglSetPixelFormat"});
  ASSERT_EQ(lines.size(), 9u) << ::testing::PrintToString(lines);
  // The hidden window's device context, which the test has no name for.
  ASSERT_EQ(lines[1].rfind("wglCreateContext(0x", 0), 0u) << lines[1];
  std::string probeDc = lines[1].substr(17, lines[1].find(')') - 17);
  EXPECT_EQ(lines[0], "wglSetPixelFormat(" + probeDc + ",9999,pfd)");
  EXPECT_EQ(lines[2], "wglMakeCurrent(" + probeDc + ",probe)");
  EXPECT_EQ(lines[3].rfind("wglChoosePixelFormatARB(dc,", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4], "wglMakeCurrent(NULL,NULL)");  // nothing was current before
  EXPECT_EQ(lines[5], "wglDeleteContext(probe)");
  EXPECT_EQ(lines[6], "wglSetPixelFormat(dc,4242,pfd)");
  EXPECT_EQ(lines[7], "wglCreateContext(dc)");
  EXPECT_EQ(lines[8], "wglMakeCurrent(dc,rc)");
  EXPECT_EQ(Attribute(attributes, WGL_SAMPLES_ARB), 4);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(d->IsOn());
}

// Count, then every power of two below it down to 2, largest first.
std::vector<int> CountAndPowersOfTwoBelow(int count) {
  std::vector<int> tried{count};
  for (int power = 1 << 30; power >= 2; power /= 2)
    if (power < count) tried.push_back(power);
  return tried;
}

TEST_F(Features, GLSamplesFallsBackToFewerSamplesThenToThePlainFormat) {
  const struct {
    const char* driver;
    int requested, offered;
    std::vector<int> tried;
    const char* text;
    int format;
  } cases[] = {
      {rec::kExtensions,
       8,
       2,
       {8, 4, 2},
       "GLSamples 8: no such pixel format; 2 samples are used",
       4242},
      {rec::kExtensions,
       6,
       4,
       {6, 4},
       "GLSamples 6: no such pixel format; 4 samples are used",
       4242},
      {rec::kExtensions,
       4,
       0,
       {4, 2},
       "GLSamples 4: no multisampled pixel format; the format without multisampling is used",
       DriverFormat},
      {rec::kFull,
       4,
       4,
       {},
       "GLSamples 4: the driver has no wglChoosePixelFormatARB; the format without multisampling "
       "is used",
       DriverFormat},
      // Above 2^30 the next power of two does not fit an int: the search still ends.
      {rec::kExtensions,
       1073741825,
       1073741824,
       {1073741825, 1073741824},
       "GLSamples 1073741825: no such pixel format; 1073741824 samples are used",
       4242},
      {rec::kExtensions, 2147483647, 0, CountAndPowersOfTwoBelow(2147483647),
       "GLSamples 2147483647: no multisampled pixel format; the format without multisampling is "
       "used",
       DriverFormat},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ext.SetResult("wglChoosePixelFormatARB", 4242);
    std::vector<int> tried;
    onCall = [&](const RecCall& call) {
      if (std::string(call.name) != "wglChoosePixelFormatARB") return;
      int samples = Attribute(Attributes(call, 1), WGL_SAMPLES_ARB);
      tried.push_back(samples);
      if (samples > c.offered) *reinterpret_cast<UINT*>(uintptr_t(call.bits[5])) = 0;
    };
    TProbeDrevik* d = NewControl("dc", c.driver);
    d->SetGLSamples(c.requested);
    Paint(d);
    EXPECT_EQ(errors, (std::vector<std::string>{c.text}));
    EXPECT_TRUE(d->IsOn());
    std::vector<std::string> lines = Take();
    EXPECT_TRUE(Has(lines, "wglSetPixelFormat(dc," + std::to_string(c.format) + ",pfd)"))
        << ::testing::PrintToString(lines);
    EXPECT_EQ(tried, c.tried);
    delete d;
    errors.clear();
    onCall = nullptr;
  }
}

TEST_F(Features, VersionAndProfileGoThroughCreateContextAttribs) {
  TProbeDrevik* d = NewControl("dc", rec::kExtensions);
  d->SetGLMajorVersion(3);
  d->SetGLMinorVersion(3);
  d->SetGLProfile(glpCore);
  d->SetGLDebug(true);
  std::vector<int> attributes;
  onCall = [&](const RecCall& call) {
    if (std::string(call.name) == "wglCreateContextAttribsARB") attributes = Attributes(call, 2);
  };
  Paint(d);
  std::vector<std::string> lines = Take();
  auto created = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("wglCreateContextAttribsARB(dc,NULL,", 0) == 0;
  });
  ASSERT_NE(created, lines.end());
  EXPECT_EQ(*(created + 1), "wglMakeCurrent(dc,rc)");
  EXPECT_EQ(attributes,
            (std::vector<int>{WGL_CONTEXT_MAJOR_VERSION_ARB, 3, WGL_CONTEXT_MINOR_VERSION_ARB, 3,
                              WGL_CONTEXT_PROFILE_MASK_ARB, 1, WGL_CONTEXT_FLAGS_ARB, 1}));
  EXPECT_TRUE(errors.empty());
}

// The first creation of a binding, for each kind of request: the plain path makes its three
// calls; a request that needs an extension only for its context sets the plain format on its own
// window and makes the look-up context there; only a format chosen through
// wglChoosePixelFormatARB makes the temporary window.
TEST_F(Features, EachKindOfRequestLooksItsExtensionsUpWhereItNeedsThem) {
  const struct {
    const char* what;
    std::function<void(TDrevik*)> set;
    std::vector<std::string> calls;
  } cases[] = {
      {"plain", [](TDrevik*) {}, {"wglChoosePixelFormat(dc,pfd)", "wglSetPixelFormat(dc,9999,pfd)",
                                  "wglCreateContext(dc)", "wglMakeCurrent(dc,rc)"}},
      {"3.3 core",
       [](TDrevik* d) {
         d->SetGLMajorVersion(3);
         d->SetGLMinorVersion(3);
         d->SetGLProfile(glpCore);
       },
       {"wglChoosePixelFormat(dc,pfd)", "wglSetPixelFormat(dc,9999,pfd)", "wglCreateContext(dc)",
        "wglMakeCurrent(dc,rc)", "wglMakeCurrent(NULL,NULL)", "wglDeleteContext(rc)",
        "wglCreateContextAttribsARB", "wglMakeCurrent(dc,rc)"}},
      {"debug", [](TDrevik* d) { d->SetGLDebug(true); }, {}},
      {"forward-compatible", [](TDrevik* d) { d->SetGLForwardCompatible(true); }, {}},
      // The driver names no robustness: a plain context after the look-up.
      {"robust",
       [](TDrevik* d) { d->SetGLRobust(true); },
       {"wglChoosePixelFormat(dc,pfd)", "wglSetPixelFormat(dc,9999,pfd)", "wglCreateContext(dc)",
        "wglMakeCurrent(dc,rc)", "wglMakeCurrent(NULL,NULL)", "wglDeleteContext(rc)",
        "wglCreateContext(dc)", "wglMakeCurrent(dc,rc)"}},
      {"4 samples", [](TDrevik* d) { d->SetGLSamples(4); }, {"temporary window"}},
      {"sRGB", [](TDrevik* d) { d->SetGLsRGB(true); }, {"temporary window"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TProbeDrevik* d = NewControl("dc", rec::kExtensions);
    c.set(d);
    bool windowMade = false;
    onCall = [&](const RecCall&) {
      if (FindWindowA("DrevikProbeWindow", nullptr)) windowMade = true;
    };
    Paint(d);
    onCall = nullptr;
    std::vector<std::string> lines = Only(
        Take(), {"wglChoosePixelFormat", "wglSetPixelFormat", "wglCreateContext", "wglMakeCurrent",
                 "wglDeleteContext", "wglCreateContextAttribsARB", "wglChoosePixelFormatARB"});
    for (std::string& l : lines)
      if (l.rfind("wglCreateContextAttribsARB(", 0) == 0) l = "wglCreateContextAttribsARB";
    EXPECT_EQ(windowMade, !c.calls.empty() && c.calls[0] == "temporary window");
    if (c.calls.empty()) {
      // As the version's: the look-up on the control's own window.
      EXPECT_EQ(lines, cases[1].calls);
    } else if (!windowMade) {
      EXPECT_EQ(lines, c.calls);
    }
    EXPECT_TRUE(d->IsOn());
    delete d;
    Take();
    errors.clear();
  }
}

TEST_F(Features, AVersionThatCannotBeHadFailsAsACreationAndIsTriedAgain) {
  const struct {
    const char* driver;
    TGLProfile profile;
    const char* text;
  } cases[] = {
      {rec::kExtensions, glpCore,
       "Error creating context: the driver gives no OpenGL 4.6 core profile context"},
      {rec::kFull, glpCompatibility,
       "Error creating context: the driver gives no OpenGL 4.6 compatibility profile context"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    ext.SetResult("wglCreateContextAttribsARB", 0ull);
    TProbeDrevik* d = NewControl("dc", c.driver);
    d->SetGLMajorVersion(4);
    d->SetGLMinorVersion(6);
    d->SetGLProfile(c.profile);
    Paint(d);
    EXPECT_FALSE(d->IsOn());
    std::vector<std::string> lines = Take();
    // No plain context stands in for the version: the one made for the look-up is deleted.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "wglCreateContext(dc)"),
              std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
                return l.rfind("wglDeleteContext(", 0) == 0;
              }));
    EXPECT_FALSE(Has(lines, "OnGLPaint"));
    Paint(d);
    EXPECT_EQ(errors, (std::vector<std::string>(2, c.text)));
    delete d;
    errors.clear();
  }
}

TEST_F(Features, DebugMessagesReachTheControlWhoseContextSentThem) {
  TProbeDrevik* a = NewControl("a", rec::kExtensions);
  TProbeDrevik* b = NewControl("b", rec::kExtensions);
  std::vector<std::string> heard;
  auto handler =
      TGLDebugMessageEvent(&heard, [](void* self, TObject* sender, GLenum source, GLenum type,
                                      GLuint id, GLenum severity, AnsiString text) {
        static_cast<std::vector<std::string>*>(self)->push_back(
            static_cast<TDrevik*>(sender)->Name().StdString() + " " + std::to_string(source) + " " +
            std::to_string(type) + " " + std::to_string(id) + " " + std::to_string(severity) + " " +
            text.StdString());
      });
  a->SetName("A");
  b->SetName("B");
  using Callback = void(WINAPI*)(GLenum, GLenum, GLuint, GLenum, GLsizei, const char*, const void*);
  std::vector<std::pair<Callback, const void*>> callbacks;
  onCall = [&](const RecCall& call) {
    if (std::string(call.name) == "glDebugMessageCallback")
      callbacks.push_back({reinterpret_cast<Callback>(uintptr_t(call.bits[0])),
                           reinterpret_cast<const void*>(uintptr_t(call.bits[1]))});
  };
  for (TDrevik* d : {a, b}) {
    d->SetGLDebug(true);
    d->SetOnGLDebugMessage(handler);
    Paint(d);
  }
  std::vector<std::string> lines = Only(Take(), {"glEnable", "glDebugMessageCallback"});
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "glEnable(33346)");  // GL_DEBUG_OUTPUT_SYNCHRONOUS
  EXPECT_EQ(lines[1], "glEnable(37600)");  // GL_DEBUG_OUTPUT
  ASSERT_EQ(callbacks.size(), 2u);
  EXPECT_EQ(callbacks[0].second, a);
  EXPECT_EQ(callbacks[1].second, b);
  callbacks[1].first(0x8246, 0x824C, 7, 0x9146, -1, "bad enum", callbacks[1].second);
  callbacks[0].first(0x8246, 0x824C, 8, 0x9146, 3, "oddity", callbacks[0].second);
  EXPECT_EQ(heard, (std::vector<std::string>{"B 33350 33356 7 37190 bad enum",
                                             "A 33350 33356 8 37190 odd"}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(Features, GLDebugWithoutTheExtensionsDrawsAndSaysSo) {
  TProbeDrevik* d = NewControl("dc", rec::kFull);
  d->SetGLDebug(true);
  Paint(d);
  EXPECT_TRUE(d->IsOn());
  EXPECT_EQ(errors,
            (std::vector<std::string>{
                "GLDebug: the driver gives no debug context (WGL_ARB_create_context); a plain "
                "context is used",
                "GLDebug: the driver has no glDebugMessageCallback; no debug messages arrive"}));
  EXPECT_TRUE(Has(Take(), "OnGLPaint"));
}

TEST_F(Features, AShareGroupSharesWithItsFirstExistingContextWhicheverPaintsFirst) {
  for (bool firstIsReferenced : {true, false}) {
    SCOPED_TRACE(firstIsReferenced ? "the referenced control first"
                                   : "the referring control first");
    TProbeDrevik* a = NewControl("a", rec::kExtensions);
    TProbeDrevik* b = NewControl("b", rec::kExtensions);
    TProbeDrevik* c = NewControl("c", rec::kExtensions);  // joined through b
    b->SetShareWith(a);
    c->SetShareWith(b);
    unsigned long long next = 0xA0;
    onCall = [&](const RecCall& call) {
      if (std::string(call.name) == "wglCreateContext") ext.SetResult("wglCreateContext", ++next);
    };
    ext.SetResult("wglCreateContext", next);
    pointerNames[0xA0] = "rc1";
    pointerNames[0xA1] = "rc2";
    pointerNames[0xA2] = "rc3";
    TProbeDrevik* first = firstIsReferenced ? a : c;
    TProbeDrevik* second = firstIsReferenced ? c : a;
    Paint(first);
    Paint(second);
    Paint(b);
    EXPECT_EQ(Only(Take(), {"wglCreateContext", "wglShareLists"}),
              (std::vector<std::string>{
                  "wglCreateContext(" + std::string(firstIsReferenced ? "a" : "c") + ")",
                  "wglCreateContext(" + std::string(firstIsReferenced ? "c" : "a") + ")",
                  "wglShareLists(rc1,rc2)", "wglCreateContext(b)",
                  // a's context: the first of the group's controls
                  std::string("wglShareLists(") + (firstIsReferenced ? "rc1" : "rc2") + ",rc3)"}));
    // The referenced control goes: the reference to it is cleared.
    delete a;
    EXPECT_EQ(b->ShareWith(), nullptr);
    EXPECT_EQ(c->ShareWith(), b);
    delete b;
    delete c;
    onCall = nullptr;
    EXPECT_TRUE(errors.empty());
  }
}

TEST_F(Features, ShareWithWithoutShareListsIsReportedAndTheControlDraws) {
  TProbeDrevik* a = NewControl("a");
  TProbeDrevik* b = NewControl("b");
  b->SetShareWith(a);
  EXPECT_THROW(a->SetShareWith(a), EInvalidOperation);
  Paint(a);
  Paint(b);
  EXPECT_TRUE(b->IsOn());
  EXPECT_EQ(errors,
            (std::vector<std::string>{
                "ShareWith: the driver has no wglShareLists; this context's objects are its own"}));
}

TEST_F(Features, ReadFrameRendersWithoutSwappingAndReturnsTopRowFirst) {
  TProbeDrevik* d = NewControl("dc", rec::kExtensions, clRed);
  std::vector<unsigned char> buffer(100 * 100 * 4, 0xEE);
  EXPECT_EQ(d->ReadFrame(buffer.data(), int(buffer.size())), 0);  // off
  Paint(d);
  Take();
  EXPECT_EQ(d->ReadFrame(buffer.data(), int(buffer.size()) - 1), 0);  // too small
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](unsigned char b) { return b == 0xEE; }));

  ASSERT_EQ(d->ReadFrame(buffer.data(), int(buffer.size())), 100 * 100 * 4);
  std::vector<std::string> lines = Take();
  ASSERT_EQ(lines.size(), 10u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "glClear(16640)");
  EXPECT_EQ(lines[1], "OnGLPaint");
  EXPECT_EQ(lines[2].rfind("glGetIntegerv(3333,", 0), 0u);
  // The rest of the pack state and the read buffer are asked for too; each holds what the read
  // needs here, so nothing is set. A driver without a version has no pack buffers to ask for.
  EXPECT_EQ(lines[3].rfind("glGetIntegerv(3330,", 0), 0u);
  EXPECT_EQ(lines[4].rfind("glGetIntegerv(3331,", 0), 0u);
  EXPECT_EQ(lines[5].rfind("glGetIntegerv(3332,", 0), 0u);
  EXPECT_EQ(lines[6], "glGetString(7938)");
  EXPECT_EQ(lines[7].rfind("glGetIntegerv(3122,", 0), 0u);
  EXPECT_EQ(lines[8].rfind("glGetIntegerv(3074,", 0), 0u);
  EXPECT_EQ(lines[9].rfind("glReadPixels(0,0,100,100,6408,5121,", 0), 0u);
  // The driver's row y = 99 comes first.
  EXPECT_EQ(std::vector<unsigned char>(buffer.begin(), buffer.begin() + 8),
            (std::vector<unsigned char>{0, 99, 0x5A, 0xFF, 1, 99, 0x5A, 0xFF}));
  EXPECT_EQ(buffer[99 * 400 + 1], 0);
}

// After a resize, and only then, the read first swaps, so that the driver takes the window's new
// size before the frame is drawn; the rest of the read is as without a resize.
TEST_F(Features, ReadFrameAfterAResizeSwapsOnceBeforeItDraws) {
  TProbeDrevik* d = NewControl("dc", rec::kExtensions, clRed);
  Paint(d);
  d->SetBounds(d->Left(), d->Top(), 120, 90);
  Take();
  std::vector<unsigned char> buffer(120 * 90 * 4);
  ASSERT_EQ(d->ReadFrame(buffer.data(), int(buffer.size())), int(buffer.size()));
  std::vector<std::string> resized = Take();
  ASSERT_EQ(resized.size(), 11u) << ::testing::PrintToString(resized);
  EXPECT_EQ(resized[0], "wglSwapBuffers(dc)");
  EXPECT_EQ(resized[1], "glClear(16640)");
  EXPECT_EQ(resized[10].rfind("glReadPixels(0,0,120,90,6408,5121,", 0), 0u);
  // The next read, and the paint after a resize, swap no more than before.
  ASSERT_EQ(d->ReadFrame(buffer.data(), int(buffer.size())), int(buffer.size()));
  std::vector<std::string> again = Take();
  EXPECT_EQ(std::vector<std::string>(resized.begin() + 1, resized.end()), again);
  d->SetBounds(d->Left(), d->Top(), 100, 100);
  Paint(d);
  Take();
  buffer.resize(100 * 100 * 4);
  ASSERT_EQ(d->ReadFrame(buffer.data(), int(buffer.size())), int(buffer.size()));
  EXPECT_EQ(Take().size(), 10u);
}

TEST_F(Features, ReadFrameFromTheOnGLPaintItRunsReturnsZeroAndWritesNothing) {
  TProbeDrevik* d = NewControl("dc", rec::kExtensions);
  Paint(d);
  std::vector<unsigned char> outer(100 * 100 * 4, 0xEE), inner(outer.size(), 0xEE);
  int nested = -1, paints = 0;
  onPaint = [&](TDrevik* c) {
    ++paints;
    nested = c->ReadFrame(inner.data(), int(inner.size()));
  };
  EXPECT_EQ(d->ReadFrame(outer.data(), int(outer.size())), int(outer.size()));
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(nested, 0);
  EXPECT_TRUE(std::all_of(inner.begin(), inner.end(), [](unsigned char b) { return b == 0xEE; }));
  EXPECT_EQ(outer[2], 0x5A);
  // Once it has returned, ReadFrame reads again.
  onPaint = nullptr;
  EXPECT_EQ(d->ReadFrame(inner.data(), int(inner.size())), int(inner.size()));
}

// OnGLCapture's handler for these tests: logs "OnGLCapture WxH" and keeps the pixels it was
// handed, read during the call.
struct CaptureLog {
  std::vector<std::string>* log;
  std::vector<unsigned char> pixels;
  std::function<void(TDrevik*)> also;
  TGLCaptureEvent Event() {
    return TGLCaptureEvent(
        this, [](void* self, TObject* sender, const unsigned char* p, int w, int h) {
          auto* c = static_cast<CaptureLog*>(self);
          c->log->push_back("OnGLCapture " + std::to_string(w) + "x" + std::to_string(h));
          c->pixels.assign(p, p + size_t(w) * h * 4);
          if (c->also) c->also(static_cast<TDrevik*>(sender));
        });
  }
};

// Unassigned, a paint makes the calls it always made; assigned, the frame is read as ReadFrame
// reads it, after OnGLPaint and before the swap, and handed over top row first, with no call of
// its own beyond the read.
TEST_F(Features, OnGLCaptureReadsEachPaintsFrameBeforeTheSwapAndUnassignedNothing) {
  TProbeDrevik* d = NewControl("dc", rec::kExtensions, clRed);
  Paint(d);
  Take();
  Paint(d);
  EXPECT_EQ(Take(), (std::vector<std::string>{"glClear(16640)", "OnGLPaint", "wglSwapBuffers(dc)",
                                              "framework WM_PAINT"}));

  CaptureLog capture{&log, {}, nullptr};
  d->SetOnGLCapture(capture.Event());
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    Paint(d);
    std::vector<std::string> lines = Take();
    ASSERT_EQ(lines.size(), 13u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "glClear(16640)");
    EXPECT_EQ(lines[1], "OnGLPaint");
    const char* asked[] = {"glGetIntegerv(3333,", "glGetIntegerv(3330,",
                           "glGetIntegerv(3331,", "glGetIntegerv(3332,",
                           "glGetString(7938)",   "glGetIntegerv(3122,",
                           "glGetIntegerv(3074,", "glReadPixels(0,0,100,100,6408,5121,"};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(lines[2 + i].rfind(asked[i], 0), 0u) << lines[2 + i];
    EXPECT_EQ(lines[10], "OnGLCapture 100x100");
    EXPECT_EQ(lines[11], "wglSwapBuffers(dc)");
    EXPECT_EQ(lines[12], "framework WM_PAINT");
    // The driver's row y = 99 comes first.
    ASSERT_EQ(capture.pixels.size(), 100u * 100 * 4);
    EXPECT_EQ(std::vector<unsigned char>(capture.pixels.begin(), capture.pixels.begin() + 8),
              (std::vector<unsigned char>{0, 99, 0x5A, 0xFF, 1, 99, 0x5A, 0xFF}));
    EXPECT_EQ(capture.pixels[99 * 400 + 1], 0);
  }
  // ReadFrame reads as before, and hands nothing to OnGLCapture.
  std::vector<unsigned char> buffer(100 * 100 * 4);
  ASSERT_EQ(d->ReadFrame(buffer.data(), int(buffer.size())), int(buffer.size()));
  EXPECT_EQ(Take().size(), 10u);
  EXPECT_EQ(buffer, capture.pixels);

  d->SetOnGLCapture(TGLCaptureEvent());
  Paint(d);
  EXPECT_EQ(Take(), (std::vector<std::string>{"glClear(16640)", "OnGLPaint", "wglSwapBuffers(dc)",
                                              "framework WM_PAINT"}));
  EXPECT_TRUE(errors.empty()) << errors[0];
}

// A capture that cannot be made is reported once, however many paints follow, and the paint
// goes on; a paint from inside OnGLCapture is painted and hands on no frame.
TEST_F(Features, OnGLCaptureThatCannotBeMadeIsReportedOnceAndThePaintGoesOn) {
  const struct {
    const char* what;
    const char* driver;
    bool failCreation;
    std::vector<std::string> reports;
  } cases[] = {
      {"no context",
       rec::kExtensions,
       true,

       {"Error creating context", "OnGLCapture: the control has no context; no frame is captured",
        "Error creating context", "Error creating context"}},
      {"no glReadPixels",
       rec::kFull,
       false,
       {"OnGLCapture: the driver has no glReadPixels; no frame is captured"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    errors.clear();
    rec.SetResult("wglCreateContext", c.failCreation ? 0ull : DefaultContext);
    ext.SetResult("wglCreateContext", c.failCreation ? 0ull : DefaultContext);
    TProbeDrevik* d = NewControl("dc", c.driver, clRed);
    CaptureLog capture{&log, {}, nullptr};
    d->SetOnGLCapture(capture.Event());
    for (int i = 0; i < 3; ++i) Paint(d);
    EXPECT_EQ(errors, c.reports);
    EXPECT_EQ(d->IsOn(), !c.failCreation);
    if (d->IsOn()) {
      EXPECT_TRUE(Has(Take(), "wglSwapBuffers(dc)"));
    }
    EXPECT_TRUE(capture.pixels.empty());
    delete d;
    Take();
  }
  rec.SetResult("wglCreateContext", DefaultContext);
  ext.SetResult("wglCreateContext", DefaultContext);

  TProbeDrevik* d = NewControl("dc", rec::kExtensions, clRed);
  Paint(d);
  CaptureLog capture{&log, {}, nullptr};
  int nested = 0;
  capture.also = [&](TDrevik* c) {
    if (nested++) return;
    InvalidateRect(c->Handle(), nullptr, FALSE);
    UpdateWindow(c->Handle());
  };
  d->SetOnGLCapture(capture.Event());
  Take();
  Paint(d);
  std::vector<std::string> lines = Take();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "OnGLCapture 100x100"), 1)
      << ::testing::PrintToString(lines);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "wglSwapBuffers(dc)"), 2);
  EXPECT_EQ(nested, 1);
}

// The context current after each line of the log, by its name in the log ("NULL": none): what
// wglMakeCurrent made current, until the current one is deleted.
std::vector<std::string> CurrentAfterEachLine(const std::vector<std::string>& lines) {
  std::vector<std::string> current;
  std::string now = "NULL";
  for (const std::string& l : lines) {
    if (l.rfind("wglMakeCurrent(", 0) == 0)
      now = l.substr(l.find(',') + 1, l.size() - l.find(',') - 2);
    if (l == "wglDeleteContext(" + now + ")") now = "NULL";
    current.push_back(now);
  }
  return current;
}

// Whatever a handler of A has another control B do with B's own context, A's context is current
// again when B's work is done, so the rest of A's frame goes to A's context.
TEST_F(Features, WorkOnAnotherControlInsideAHandlerLeavesTheHandlersContextCurrent) {
  const struct {
    const char* what;
    bool bHasOnGLDestroy;
    std::function<void(TDrevik*)> work;
  } cases[] = {
      {"B->SetColor", true, [](TDrevik* b) { b->SetColor(clWhite); }},
      {"B->ReadFrame", true,
       [](TDrevik* b) {
         std::vector<unsigned char> rgba(100 * 100 * 4);
         EXPECT_EQ(b->ReadFrame(rgba.data(), int(rgba.size())), int(rgba.size()));
       }},
      {"B->SetSwapInterval", true, [](TDrevik* b) { b->SetSwapInterval(1); }},
      {"B repaints in ProcessMessages", true,
       [](TDrevik* b) {
         InvalidateRect(b->Handle(), nullptr, FALSE);
         Application->ProcessMessages();
       }},
      {"B resized", true, [](TDrevik* b) { b->SetWidth(60); }},
      {"B->InvalidateGLHandle", true, [](TDrevik* b) { b->InvalidateGLHandle(); }},
      {"B->InvalidateGLHandle without OnGLDestroy", false,
       [](TDrevik* b) { b->InvalidateGLHandle(); }},
      {"B->SetGLColorBits", true, [](TDrevik* b) { b->SetGLColorBits(16); }},
      {"delete B", true, [](TDrevik* b) { delete b; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TProbeDrevik* a = NewControl("dcA", rec::kExtensions);
    TProbeDrevik* b = NewControl("dcB", rec::kExtensions);
    b->SetLeft(120);
    if (!c.bHasOnGLDestroy) b->SetOnGLDestroy(TNotifyEvent());
    pointerNames[0xA0A0] = "rcA";
    pointerNames[0xB0B0] = "rcB";
    ext.SetResult("wglCreateContext", 0xA0A0);
    Paint(a);
    ext.SetResult("wglCreateContext", 0xB0B0);
    Paint(b);
    ASSERT_TRUE(a->IsOn() && b->IsOn());
    bool armed = true;
    onPaint = [&](TDrevik* sender) {
      if (sender != a || !armed) return;
      armed = false;
      c.work(b);
      log.push_back("A draws on");
    };
    Paint(a);
    onPaint = nullptr;
    std::vector<std::string> lines = Take();
    std::vector<std::string> current = CurrentAfterEachLine(lines);
    auto drawsOn = std::find(lines.begin(), lines.end(), "A draws on");
    ASSERT_NE(drawsOn, lines.end());
    EXPECT_EQ(current[drawsOn - lines.begin()], "rcA") << ::testing::PrintToString(lines);
    EXPECT_TRUE(Has(lines, "wglSwapBuffers(dcA)"));
    delete a;
    if (std::string(c.what) != "delete B") delete b;
    Take();
    errors.clear();
  }
}

// The properties of modern applications and of input at their defaults, each set to its default
// while on, leave a control's life exactly as it is on a driver that offers every extension.
TEST_F(Features, TheModernPropertiesAtTheirDefaultsChangeNothing) {
  std::vector<std::string> lives[2];
  for (int i = 0; i < 2; ++i) {
    TProbeDrevik* d = NewControl("dc", rec::kExtensions, clWhite);
    Paint(d);
    if (i == 1) {
      d->SetGLAlphaBits(TDrevik::DefaultGLAlphaBits);
      d->SetGLStencilBits(TDrevik::DefaultGLStencilBits);
      d->SetGLAccumBits(TDrevik::DefaultGLAccumBits);
      d->SetGLsRGB(TDrevik::DefaultGLsRGB);
      d->SetGLForwardCompatible(TDrevik::DefaultGLForwardCompatible);
      d->SetGLRobust(TDrevik::DefaultGLRobust);
      d->SetWantAllKeys(false);
      d->SetRelativeMouse(false);
      d->SetOnGLCapture(nullptr);
      d->SetOnMouseDelta(nullptr);
    }
    // A press, a move and a release reach the control the same way in both lives.
    SendMessageA(d->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(d->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(9, 7));
    SendMessageA(d->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(9, 7));
    Paint(d);
    delete d;
    lives[i] = Take();
  }
  EXPECT_EQ(lives[1], lives[0]);
  EXPECT_TRUE(Only(lives[1], {"wglGetExtensionsStringARB", "glGetGraphicsResetStatusARB"}).empty());
  EXPECT_TRUE(errors.empty());
}

const int WGL_ALPHA_BITS_ARB = 0x201B, WGL_ACCUM_BITS_ARB = 0x201D, WGL_STENCIL_BITS_ARB = 0x2023,
          WGL_FRAMEBUFFER_SRGB_CAPABLE_ARB = 0x20A9;

// The sizes fill the descriptor of the plain path, and on the ARB path become its attributes.
TEST_F(Features, AlphaStencilAndAccumulationBitsReachTheDescriptorAndTheAttributes) {
  for (int samples : {0, 4}) {
    SCOPED_TRACE(samples);
    TProbeDrevik* d = NewControl("dc", rec::kExtensions);
    d->SetGLAlphaBits(8);
    d->SetGLStencilBits(0x108);  // the low 8 bits
    d->SetGLAccumBits(64);
    d->SetGLSamples(samples);
    std::vector<int> attributes;
    std::vector<PIXELFORMATDESCRIPTOR> chosen;
    onCall = [&](const RecCall& call) {
      std::string name = call.name;
      if (name == "wglChoosePixelFormatARB") attributes = Attributes(call, 1);
      if (name == "wglChoosePixelFormat")
        chosen.push_back(*reinterpret_cast<const PIXELFORMATDESCRIPTOR*>(uintptr_t(call.bits[1])));
    };
    Paint(d);
    ASSERT_FALSE(chosen.empty());
    for (const PIXELFORMATDESCRIPTOR& pfd : chosen) {
      EXPECT_EQ(pfd.cAlphaBits, 8);
      EXPECT_EQ(pfd.cStencilBits, 8);
      EXPECT_EQ(pfd.cAccumBits, 64);
    }
    if (samples) {
      EXPECT_EQ(Attribute(attributes, WGL_ALPHA_BITS_ARB), 8);
      EXPECT_EQ(Attribute(attributes, WGL_STENCIL_BITS_ARB), 8);
      EXPECT_EQ(Attribute(attributes, WGL_ACCUM_BITS_ARB), 64);
    } else {
      EXPECT_TRUE(attributes.empty());
    }
    EXPECT_TRUE(d->IsOn());
    EXPECT_TRUE(errors.empty());
    delete d;
    onCall = nullptr;
  }
}

// The notice of a size lowered to the plain format's.
std::string Lowered(const char* Property, int Asked, int Used) {
  return std::string(Property) + " " + std::to_string(Asked) + ": more than the driver offers; " +
         std::to_string(Used) + ", as in its plain choice of format, are used";
}

// A size beyond every format of the driver (its plain choice, described here with 8 alpha and 8
// stencil bits, is the largest it has) keeps the samples or sRGB: where no count has the size
// asked for, the search goes again with that size lowered to the plain format's, and says so.
// The driver here has formats of at most 4 samples, 8 alpha and 8 stencil bits and no
// accumulation. The control's colour-index format asks for alpha only when it is set; tries are
// "samples/alpha/stencil".
TEST_F(Features, ASizeBeyondTheDriversIsLoweredAndTheSamplesKept) {
  const struct {
    int samples, alpha, stencil, accum;
    bool srgb;
    std::vector<std::string> tried, errors;
  } cases[] = {
      {4, 16, 0, 0, false, {"4/16/8", "2/16/8", "4/8/8"}, {Lowered("GLAlphaBits", 16, 8)}},
      {4, 255, 0, 0, false, {"4/255/8", "2/255/8", "4/8/8"}, {Lowered("GLAlphaBits", 255, 8)}},
      // The descriptor and the attributes take the low 8 bits: 255.
      {4, 32767, 0, 0, false, {"4/255/8", "2/255/8", "4/8/8"}, {Lowered("GLAlphaBits", 32767, 8)}},
      {4, 0, 16, 0, false, {"4/0/16", "2/0/16", "4/0/8"}, {Lowered("GLStencilBits", 16, 8)}},
      {4, 0, 32767, 0, false, {"4/0/255", "2/0/255", "4/0/8"},
       {Lowered("GLStencilBits", 32767, 8)}},
      // Both lowered, and fewer samples than asked for.
      {8, 16, 255, 0, false, {"8/16/255", "4/16/255", "2/16/255", "8/8/8", "4/8/8"},
       {Lowered("GLAlphaBits", 16, 8), Lowered("GLStencilBits", 255, 8),
        "GLSamples 8: no such pixel format; 4 samples are used"}},
      // Accumulation, which this driver has none of, lowered to the plain format's 0.
      {4, 0, 0, 64, false, {"4/0/8", "2/0/8", "4/0/8"}, {Lowered("GLAccumBits", 64, 0)}},
      // An sRGB-capable format is kept likewise.
      {0, 16, 0, 0, true, {"0/16/8", "0/8/8"}, {Lowered("GLAlphaBits", 16, 8)}},
      // Sizes the driver has: one search, no notice.
      {4, 8, 8, 0, false, {"4/8/8"}, {}},
      {4, 0, 0, 0, false, {"4/0/8"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.tried));
    ext.SetResult("wglChoosePixelFormatARB", 4242);
    std::vector<std::string> tried;
    onCall = [&](const RecCall& call) {
      std::string name = call.name;
      if (name == "wglDescribePixelFormat") {
        auto* pfd = reinterpret_cast<PIXELFORMATDESCRIPTOR*>(uintptr_t(call.bits[3]));
        *pfd = PIXELFORMATDESCRIPTOR{};
        pfd->cColorBits = 32;
        pfd->cRedBits = pfd->cGreenBits = pfd->cBlueBits = 8;
        pfd->cAlphaBits = 8;
        pfd->cDepthBits = 24;
        pfd->cStencilBits = 8;
      }
      if (name != "wglChoosePixelFormatARB") return;
      std::vector<int> a = Attributes(call, 1);
      int samples = std::max(Attribute(a, WGL_SAMPLES_ARB), 0),
          alpha = std::max(Attribute(a, WGL_ALPHA_BITS_ARB), 0),
          stencil = std::max(Attribute(a, WGL_STENCIL_BITS_ARB), 0),
          accum = std::max(Attribute(a, WGL_ACCUM_BITS_ARB), 0);
      tried.push_back(std::to_string(samples) + "/" + std::to_string(alpha) + "/" +
                      std::to_string(stencil));
      if (samples > 4 || alpha > 8 || stencil > 8 || accum > 0)
        *reinterpret_cast<UINT*>(uintptr_t(call.bits[5])) = 0;
    };
    TProbeDrevik* d = NewControl("dc", rec::kExtensions);
    d->SetGLSamples(c.samples);
    d->SetGLAlphaBits(short(c.alpha));
    d->SetGLStencilBits(short(c.stencil));
    d->SetGLAccumBits(short(c.accum));
    d->SetGLsRGB(c.srgb);
    Paint(d);
    EXPECT_EQ(tried, c.tried);
    EXPECT_EQ(errors, c.errors);
    EXPECT_TRUE(Has(Take(), "wglSetPixelFormat(dc,4242,pfd)"));
    EXPECT_TRUE(d->IsOn());
    delete d;
    errors.clear();
    onCall = nullptr;
  }
}

// GLsRGB chooses through wglChoosePixelFormatARB where the driver names an sRGB extension; a
// driver without one gets one notice and the plain format.
TEST_F(Features, GLsRGBAsksForAnSRGBCapableFormatOrSaysItIsNotThere) {
  const struct {
    const char* driver;
    int format;
    std::vector<std::string> errors;
  } cases[] = {
      {rec::kExtensions, 4242, {}},
      {rec::kRobust, DriverFormat,
       {"GLsRGB: the driver offers no sRGB framebuffer (WGL_ARB_framebuffer_sRGB, "
        "WGL_EXT_framebuffer_sRGB); the format without sRGB is used"}},
      {rec::kFull, DriverFormat,
       {"GLsRGB: the driver offers no sRGB framebuffer (WGL_ARB_framebuffer_sRGB, "
        "WGL_EXT_framebuffer_sRGB); the format without sRGB is used"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    rec::Driver driver(c.driver);
    driver.Reset();
    driver.SetResult("wglChoosePixelFormat", DriverFormat);
    driver.SetResult("wglChoosePixelFormatARB", 4242);
    std::vector<std::vector<int>> asked;
    std::vector<int> set;
    driver.OnCall([&](const RecCall& call) {
      std::string name = call.name;
      if (name == "wglChoosePixelFormatARB") asked.push_back(Attributes(call, 1));
      if (name == "wglSetPixelFormat") set.push_back(int(call.bits[1]));
    });
    TProbeDrevik* d = NewControl("dc", c.driver);
    d->SetGLsRGB(true);
    Paint(d);
    EXPECT_TRUE(d->IsOn());
    EXPECT_EQ(errors, c.errors);
    ASSERT_FALSE(set.empty());
    EXPECT_EQ(set.back(), c.format);  // the control's window; a temporary one's came first
    if (c.format == 4242) {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(Attribute(asked[0], WGL_FRAMEBUFFER_SRGB_CAPABLE_ARB), TRUE);
      EXPECT_EQ(Attribute(asked[0], WGL_SAMPLES_ARB), -1);
    } else {
      EXPECT_TRUE(asked.empty());
    }
    delete d;
    errors.clear();
    driver.Reset();
  }
}

const int WGL_CONTEXT_RESET_NOTIFICATION_STRATEGY_ARB = 0x8256, WGL_LOSE_CONTEXT_ON_RESET_ARB = 0x8252;

// The flags reach wglCreateContextAttribsARB; without the robustness extension a robust request
// gives one notice and a context of the version asked for.
TEST_F(Features, ForwardCompatibleAndRobustFlagsReachCreateContextAttribs) {
  const struct {
    const char* driver;
    int flags;
    int strategy;
    std::vector<std::string> errors;
  } cases[] = {
      {rec::kRobust, 2 | 4, WGL_LOSE_CONTEXT_ON_RESET_ARB, {}},
      {rec::kExtensions, 2, -1,
       {"GLRobust: the driver has no WGL_ARB_create_context_robustness; the context reports no "
        "resets"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    rec::Driver driver(c.driver);
    driver.Reset();
    std::vector<int> attributes;
    driver.OnCall([&](const RecCall& call) {
      if (std::string(call.name) == "wglCreateContextAttribsARB") attributes = Attributes(call, 2);
    });
    TProbeDrevik* d = NewControl("dc", c.driver);
    d->SetGLMajorVersion(3);
    d->SetGLMinorVersion(3);
    d->SetGLProfile(glpCore);
    d->SetGLForwardCompatible(true);
    d->SetGLRobust(true);
    Paint(d);
    EXPECT_TRUE(d->IsOn());
    EXPECT_EQ(Attribute(attributes, WGL_CONTEXT_MAJOR_VERSION_ARB), 3);
    EXPECT_EQ(Attribute(attributes, WGL_CONTEXT_FLAGS_ARB), c.flags);
    EXPECT_EQ(Attribute(attributes, WGL_CONTEXT_RESET_NOTIFICATION_STRATEGY_ARB), c.strategy);
    EXPECT_EQ(errors, c.errors);
    delete d;
    errors.clear();
    driver.Reset();
  }
}

// A reset that the driver reports once: the frame is not shown, OnGLDestroy runs in the lost
// context, OnGLError says so once, and the next paint makes a new context and fires OnGLInit.
TEST_F(Features, ALostRobustContextIsReleasedReportedAndMadeAgainAtTheNextPaint) {
  rec::Driver robust(rec::kRobust);
  robust.Reset();
  robust.OnCall([&](const RecCall& call) { log.push_back(LogLine(robust, call, pointerNames)); });
  TProbeDrevik* d = NewControl("dc", rec::kRobust);
  d->SetGLMajorVersion(3);
  d->SetGLMinorVersion(3);
  d->SetGLRobust(true);
  Paint(d);
  ASSERT_TRUE(d->IsOn());
  std::vector<std::string> first = Take();
  EXPECT_TRUE(Has(first, "OnGLInit"));
  EXPECT_TRUE(Has(first, "glGetGraphicsResetStatusARB()"));  // asked after the frame, no reset
  robust.SetResult("glGetGraphicsResetStatusARB", 0x8253);   // GL_GUILTY_CONTEXT_RESET
  Paint(d);
  EXPECT_FALSE(d->IsOn());
  std::vector<std::string> lost = Take();
  auto at = [&](const std::string& line) {
    return std::find(lost.begin(), lost.end(), line) - lost.begin();
  };
  ASSERT_LT(at("glGetGraphicsResetStatusARB()"), int(lost.size())) << ::testing::PrintToString(lost);
  EXPECT_LT(at("OnGLPaint"), at("glGetGraphicsResetStatusARB()"));
  EXPECT_LT(at("glGetGraphicsResetStatusARB()"), at("OnGLDestroy"));
  EXPECT_LT(at("OnGLDestroy"), at("wglDeleteContext(rc)"));
  EXPECT_FALSE(Has(lost, "wglSwapBuffers(dc)"));
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "GLRobust: the context was lost (GL_GUILTY_CONTEXT_RESET); a new one is "
                        "made at the next paint"}));
  Paint(d);
  EXPECT_TRUE(d->IsOn());
  std::vector<std::string> again = Take();
  EXPECT_TRUE(Has(again, "OnGLInit"));
  EXPECT_TRUE(Has(again, "OnGLPaint"));
  EXPECT_EQ(errors.size(), 1u);
  delete d;
}

// MakeCurrent creates the context of a control that has none (OnGLInit included) and makes it
// current; the next paint of another control makes that one's own current again.
TEST_F(Features, MakeCurrentCreatesTheContextWhenNeededAndKeepsTrackAcrossControls) {
  TProbeDrevik* a = NewControl("dcA");
  TProbeDrevik* b = NewControl("dcB");
  b->SetLeft(120);
  pointerNames[0xA0A0] = "rcA";
  pointerNames[0xB0B0] = "rcB";
  rec.SetResult("wglCreateContext", 0xA0A0);
  Paint(a);
  rec.SetResult("wglCreateContext", 0xB0B0);
  Take();
  EXPECT_TRUE(b->MakeCurrent());
  std::vector<std::string> made = Take();
  EXPECT_TRUE(Has(made, "OnGLInit"));
  EXPECT_EQ(CurrentAfterEachLine(made).back(), "rcB");
  EXPECT_TRUE(b->MakeCurrent());  // current already: no call
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(a->MakeCurrent());
  EXPECT_EQ(Take(), (std::vector<std::string>{"wglMakeCurrent(dcA,rcA)"}));
  Paint(b);
  EXPECT_TRUE(Has(Take(), "wglMakeCurrent(dcB,rcB)"));

  TProbeDrevik* broken = NewControl("dcC", "no such driver.dll");
  EXPECT_FALSE(broken->MakeCurrent());
  EXPECT_EQ(errors, (std::vector<std::string>{"Error loading library no such driver.dll"}));
}

// A robust driver for two controls at once: each context keeps its own pending reset, answered
// when it is current, as a real driver answers glGetGraphicsResetStatus for the calling
// thread's context. (The recording driver itself has one answer for all contexts.)
struct ResetsPerContext {
  explicit ResetsPerContext(rec::Driver& Driver) : driver(Driver) {}
  rec::Driver& driver;
  std::map<unsigned long long, GLenum> pending;  // by context handle
  unsigned long long current = 0;
  void Seen(const RecCall& call) {
    std::string name = call.name;
    if (name == "wglMakeCurrent") current = call.bits[1];
    if (name == "glGetGraphicsResetStatusARB") pending[current] = 0;
    if (name == "wglMakeCurrent" || name == "glGetGraphicsResetStatusARB")
      driver.SetResult("glGetGraphicsResetStatusARB", pending[current]);
  }
};

// Whichever context a handler made current, the reset status is asked of the painting
// control's own: B's reset is found by B's frame, and A's frame goes on.
TEST_F(Features, TheResetStatusIsAskedOfTheControlsOwnContext) {
  rec::Driver robust(rec::kRobust);
  robust.Reset();
  ResetsPerContext resets(robust);
  robust.OnCall([&](const RecCall& call) {
    log.push_back(LogLine(robust, call, pointerNames));
    resets.Seen(call);
  });
  auto robustControl = [&](const char* dc, unsigned long long rc) {
    TProbeDrevik* c = NewControl(dc, rec::kRobust);
    c->SetGLMajorVersion(3);
    c->SetGLMinorVersion(3);
    c->SetGLRobust(true);
    robust.SetResult("wglCreateContextAttribsARB", rc);
    Paint(c);
    return c;
  };
  TProbeDrevik* a = robustControl("dcA", 0xA0A0);
  TProbeDrevik* b = robustControl("dcB", 0xB0B0);
  b->SetLeft(120);
  ASSERT_TRUE(a->IsOn() && b->IsOn());
  onPaint = [&](TDrevik* sender) {
    if (sender == a) {
      EXPECT_TRUE(b->MakeCurrent());
    }
  };
  resets.pending[0xB0B0] = 0x8253;  // GL_GUILTY_CONTEXT_RESET, of B only
  Paint(a);
  EXPECT_TRUE(a->IsOn());
  EXPECT_TRUE(errors.empty()) << errors[0];
  onPaint = nullptr;
  Paint(b);
  EXPECT_FALSE(b->IsOn());
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "GLRobust: the context was lost (GL_GUILTY_CONTEXT_RESET); a new one is "
                        "made at the next paint"}));
  delete a;
  delete b;
}

// A driver that resets every context at its first frame: the message loop goes on (a 20 ms
// timer fires, the queue runs empty for OnIdle), the control stops after LossesBeforeStop
// contexts and says so once, and InvalidateGLHandle or a property change makes it try again.
TEST_F(Features, ADriverThatResetsEveryFrameStopsTheRecreationAndTheLoopGoesOn) {
  rec::Driver robust(rec::kRobust);
  robust.Reset();
  int contexts = 0;
  robust.OnCall([&](const RecCall& call) {
    std::string name = call.name;
    if (name == "wglCreateContextAttribsARB") ++contexts;
    if (name == "glGetGraphicsResetStatusARB" || name == "wglCreateContextAttribsARB")
      robust.SetResult("glGetGraphicsResetStatusARB", 0x8254);  // GL_INNOCENT_CONTEXT_RESET
  });
  TProbeDrevik* d = NewControl("dc", rec::kRobust);
  d->SetGLMajorVersion(3);
  d->SetGLMinorVersion(3);
  d->SetGLRobust(true);
  int fired = 0, idle = 0;
  TTimer timer(nullptr);
  timer.SetInterval(20);
  timer.SetOnTimer(TNotifyEvent(&fired, [](void* n, TObject*) { ++*static_cast<int*>(n); }));
  Application->SetOnIdle(
      TIdleEvent(&idle, [](void* n, TObject*, bool&) { ++*static_cast<int*>(n); }));
  auto loopFor = [](DWORD ms) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < ms;) Application->HandleMessage();
  };
  const std::string lost =
      "GLRobust: the context was lost (GL_INNOCENT_CONTEXT_RESET); a new one is made at the next "
      "paint";
  const std::vector<std::string> stopped = {
      lost, lost,
      "GLRobust: the context was lost (GL_INNOCENT_CONTEXT_RESET), 3 times in a row without a "
      "good frame; no new one is made until a property changes or InvalidateGLHandle is called"};
  Paint(d);
  loopFor(400);
  EXPECT_EQ(contexts, 3);
  EXPECT_EQ(errors, stopped);
  EXPECT_FALSE(d->IsOn());
  EXPECT_GE(fired, 5);
  EXPECT_GT(idle, 0);
  Paint(d);  // stopped: no paint makes one
  EXPECT_EQ(contexts, 3);

  const struct {
    const char* what;
    std::function<void()> retry;
  } retries[] = {
      {"InvalidateGLHandle", [&] { d->InvalidateGLHandle(); }},
      {"a property change", [&] { d->SetGLMinorVersion(d->GLMinorVersion() == 3 ? 2 : 3); }},
  };
  for (const auto& r : retries) {
    SCOPED_TRACE(r.what);
    contexts = 0;
    errors.clear();
    r.retry();
    Paint(d);
    loopFor(200);
    EXPECT_EQ(contexts, 3);
    EXPECT_EQ(errors, stopped);
  }
  Application->SetOnIdle(TIdleEvent());
  delete d;
}

// MakeCurrent and ReadFrame from a thread other than the window's: false and 0, and nothing
// reaches the driver (no context is made there, no OnGLInit runs on it).
TEST_F(Features, MakeCurrentAndReadFrameFromAnotherThreadAreRefused) {
  TProbeDrevik* d = NewControl("dc");
  struct Work {
    TDrevik* control;
    bool made = true;
    int read = -1;
    std::vector<unsigned char> rgba = std::vector<unsigned char>(100 * 100 * 4);
  } work{d};
  auto onWorker = [&] {
    struct Worker {
      static DWORD WINAPI Run(void* p) {
        auto* w = static_cast<Work*>(p);
        w->made = w->control->MakeCurrent();
        w->read = w->control->ReadFrame(w->rgba.data(), int(w->rgba.size()));
        return 0;
      }
    };
    HANDLE thread = CreateThread(nullptr, 0, &Worker::Run, &work, 0, nullptr);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
  };
  Take();
  onWorker();  // no context yet
  EXPECT_FALSE(work.made);
  EXPECT_EQ(work.read, 0);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(d->IsOn());
  Paint(d);
  Take();
  onWorker();  // on
  EXPECT_FALSE(work.made);
  EXPECT_EQ(work.read, 0);
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(d->MakeCurrent());
}

// A window being destroyed gets no context: MakeCurrent from an OnGLDestroy of its destruction,
// after InvalidateGLHandle there, returns false, and the control is off once the window is gone.
TEST_F(Features, MakeCurrentOnAWindowBeingDestroyedReturnsFalse) {
  const struct {
    const char* what;
    std::function<void(TDrevik*)> destroy;
  } cases[] = {
      {"DestroyHandle", [](TDrevik* c) { c->DestroyHandle(); }},
      {"RecreateWnd", [](TDrevik* c) { c->RecreateWnd(); }},
      {"delete", [](TDrevik* c) { delete c; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TProbeDrevik* d = NewControl("dc");
    Paint(d);
    ASSERT_TRUE(d->IsOn());
    int made = -1;
    onDestroy = [&](TDrevik* sender) {
      sender->InvalidateGLHandle();
      made = sender->MakeCurrent();
    };
    Take();
    TLivenessGuard alive(d);
    c.destroy(d);
    onDestroy = nullptr;
    EXPECT_EQ(made, 0);
    std::vector<std::string> lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "wglCreateContext(dc)"), 0);
    if (alive.Alive()) {
      EXPECT_FALSE(d->IsOn());
      // A new window takes a context again.
      Paint(d);
      EXPECT_TRUE(d->IsOn());
      delete d;
    }
  }
}
}  // namespace
