// What CreateContext asks of the driver for a request, with no control around it: the plain
// path's three calls and nothing else; one pixel-format choice where the request needs an
// extension, the temporary context made once per driver binding on the format already chosen;
// a temporary context that cannot be made reported as such; a new window only for a format the
// window at hand cannot take.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "control/creation.h"
#include "driver/driver.h"
#include "recording.h"
#include "test_window.h"

namespace {

const int WGL_SAMPLES_ARB = 0x2042, WGL_CONTEXT_MAJOR_VERSION_ARB = 0x2091,
          WGL_CONTEXT_MINOR_VERSION_ARB = 0x2092, WGL_CONTEXT_PROFILE_MASK_ARB = 0x9126;
const int DriverFormat = 4242, MultisampledFormat = 777;
const unsigned long long ProbeContext = 0x0BADF00D, WindowContext = 0x00C0FFEE;

// The requester's side: reports collected as text, the new window the test provides.
struct Host : CreationHost {
  bool Report(ReportId Id, std::initializer_list<AnsiString> Args) override {
    reports.push_back(ReportText(Id, Args).StdString());
    return true;
  }
  HDC NewWindow() override {
    ++newWindows;
    return newWindow ? newWindow() : 0;
  }
  void RestoreCurrentContext() override { dvkMakeCurrent(0, 0); }
  std::vector<std::string> reports;
  std::function<HDC()> newWindow;
  int newWindows = 0;
};

// A colour-index request: Wine's GDI32 has no such format, so every pixel-format call reaches
// the recording driver and shows in its journal.
CreationRequest ColourIndexRequest() {
  CreationRequest r;
  r.Format.Flags = TGLFlags() << f_DOUBLEBUFFER << f_DRAW_TO_WINDOW << f_SUPPORT_OPENGL;
  r.Format.PixelType = pt_TYPE_COLORINDEX;
  return r;
}

std::vector<int> Attributes(const RecCall& call, int Arg) {
  std::vector<int> list;
  for (auto* a = reinterpret_cast<const int*>(uintptr_t(call.bits[Arg])); a && *a; a += 2)
    list.insert(list.end(), {a[0], a[1]});
  return list;
}

class Creation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rec.ok());
    rec.Reset();
    ASSERT_TRUE(LoadDriver(rec::kExtensions));
    rec.SetResult("wglChoosePixelFormat", DriverFormat);
    rec.SetResult("wglChoosePixelFormatARB", MultisampledFormat);
    // The first context made is the temporary one, every later one the window's.
    rec.SetResult("wglCreateContext", ProbeContext);
    rec.OnCall([this](const RecCall& call) {
      std::string name = call.name;
      if (name == "wglCreateContext") rec.SetResult("wglCreateContext", WindowContext);
      if (name == "wglChoosePixelFormatARB" || name == "wglCreateContextAttribsARB")
        attributes = Attributes(call, name == "wglChoosePixelFormatARB" ? 1 : 2);
      if (onCall) onCall(call);
    });
  }
  void TearDown() override {
    while (DriverState.DriverHandle) UnloadDriver();
    rec.Reset();
    EXPECT_EQ(FindWindowA("DrevikProbeWindow", nullptr), nullptr);
  }

  // The journal's lines of the named entries, with the window's device context as "dc", the
  // contexts by name and any other address as "ptr".
  std::vector<std::string> Lines(std::initializer_list<const char*> names) {
    std::vector<std::string> kept;
    for (std::string l : rec.Lines()) {
      bool wanted = names.size() == 0;
      for (const char* n : names) wanted |= l.rfind(std::string(n) + "(", 0) == 0;
      if (!wanted) continue;
      l = std::regex_replace(l, std::regex(rec.Text(window.dc)), "dc");
      l = std::regex_replace(l, std::regex(rec.Text(reinterpret_cast<void*>(ProbeContext))),
                             "probe");
      l = std::regex_replace(l, std::regex(rec.Text(reinterpret_cast<void*>(WindowContext))),
                             "rc");
      kept.push_back(std::regex_replace(l, std::regex("0x[0-9a-f]+"), "ptr"));
    }
    rec.Clear();
    return kept;
  }

  rec::Driver rec{rec::kExtensions};
  TestWindow window;
  Host host;
  std::vector<int> attributes;
  std::function<void(const RecCall&)> onCall;
};

TEST_F(Creation, APlainRequestMakesThePlainCallsAndNothingElse) {
  rec.SetResult("wglCreateContext", WindowContext);
  HDC dc = window.dc;
  EXPECT_EQ(uintptr_t(CreateContext(dc, ColourIndexRequest(), host).Handle), WindowContext);
  EXPECT_EQ(dc, window.dc);
  EXPECT_EQ(Lines({}), (std::vector<std::string>{"wglChoosePixelFormat(dc,ptr)",
                                                 "wglSetPixelFormat(dc,4242,ptr)",
                                                 "wglCreateContext(dc)"}));
  EXPECT_TRUE(host.reports.empty());
  EXPECT_EQ(host.newWindows, 0);
}

// The first creation of the binding that needs an extension makes the temporary context on the
// format the window's choice gave, and chooses no format of its own; later creations of the
// binding make none; a new binding makes one again.
TEST_F(Creation, ATemporaryContextIsMadeOncePerBindingOnTheFormatAlreadyChosen) {
  CreationRequest multisampled = ColourIndexRequest();
  multisampled.Format.Samples = 4;
  CreationRequest core = ColourIndexRequest();
  core.Context.MajorVersion = 3;
  core.Context.MinorVersion = 3;
  core.Context.Profile = glpCore;
  const std::initializer_list<const char*> wgl = {
      "wglChoosePixelFormat", "wglSetPixelFormat", "wglCreateContext", "wglMakeCurrent",
      "wglDeleteContext", "wglChoosePixelFormatARB", "wglCreateContextAttribsARB"};

  HDC dc = window.dc;
  ASSERT_TRUE(CreateContext(dc, multisampled, host).Handle);
  std::vector<std::string> first = Lines(wgl);
  ASSERT_EQ(first.size(), 9u) << ::testing::PrintToString(first);
  EXPECT_EQ(first[0], "wglChoosePixelFormat(dc,ptr)");
  EXPECT_EQ(first[1], "wglSetPixelFormat(ptr,4242,ptr)");  // the temporary window's
  EXPECT_EQ(first[2], "wglCreateContext(ptr)");
  EXPECT_EQ(first[3], "wglMakeCurrent(ptr,probe)");
  EXPECT_EQ(first[4].rfind("wglChoosePixelFormatARB(dc,", 0), 0u) << first[4];
  EXPECT_EQ(first[5], "wglMakeCurrent(NULL,NULL)");
  EXPECT_EQ(first[6], "wglDeleteContext(probe)");
  EXPECT_EQ(first[7], "wglSetPixelFormat(dc,777,ptr)");
  EXPECT_EQ(first[8], "wglCreateContext(dc)");

  for (const CreationRequest* request : {&multisampled, &core}) {
    TestWindow another;
    HDC other = another.dc;
    ASSERT_TRUE(CreateContext(other, *request, host).Handle);
    std::vector<std::string> later = Lines({"wglChoosePixelFormat", "wglMakeCurrent",
                                            "wglCreateContext", "wglDeleteContext"});
    std::vector<std::string> expected{"wglChoosePixelFormat(ptr,ptr)"};
    if (request == &multisampled) expected.push_back("wglCreateContext(ptr)");
    EXPECT_EQ(later, expected);
  }
  EXPECT_EQ(attributes,
            (std::vector<int>{WGL_CONTEXT_MAJOR_VERSION_ARB, 3, WGL_CONTEXT_MINOR_VERSION_ARB, 3,
                              WGL_CONTEXT_PROFILE_MASK_ARB, 1}));

  // A new binding looks its entries up again.
  UnloadDriver();
  ASSERT_TRUE(LoadDriver(rec::kExtensions));
  rec.SetResult("wglCreateContext", ProbeContext);
  TestWindow third;
  HDC thirdDc = third.dc;
  ASSERT_TRUE(CreateContext(thirdDc, core, host).Handle);
  std::vector<std::string> again = Lines({"wglMakeCurrent"});
  EXPECT_EQ(again.size(), 2u) << ::testing::PrintToString(again);
  EXPECT_TRUE(host.reports.empty()) << host.reports[0];
}

// A temporary context that the driver does not give is reported as such, not as a missing
// entry, and is not tried again by the binding's next creation.
TEST_F(Creation, ATemporaryContextThatCannotBeMadeIsReportedAsSuchOnce) {
  const struct {
    const char* what;
    int samples, major;
    bool debug;
    bool created;
    const char* text;
  } cases[] = {
      {"samples", 4, 0, false, true,
       "GLSamples 4: no temporary context of the driver could be made to look up "
       "wglChoosePixelFormatARB; the format without multisampling is used"},
      {"version", 0, 3, false, false,
       "Error creating context: no temporary context of the driver could be made to look up "
       "wglCreateContextAttribsARB, so no OpenGL 3.0 compatibility profile context can be asked "
       "for"},
      {"debug", 0, 0, true, true,
       "GLDebug: no temporary context of the driver could be made to look up "
       "wglCreateContextAttribsARB; a plain context is used"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    while (DriverState.DriverHandle) UnloadDriver();
    ASSERT_TRUE(LoadDriver(rec::kExtensions));
    rec.SetResult("wglCreateContext", 0ull);  // the temporary context
    CreationRequest r = ColourIndexRequest();
    r.Format.Samples = c.samples;
    r.Context.MajorVersion = c.major;
    r.Context.Debug = c.debug;
    for (int creation = 0; creation < 2; ++creation) {
      TestWindow w;
      HDC dc = w.dc;
      EXPECT_EQ(CreateContext(dc, r, host).Handle != 0, c.created);
      EXPECT_EQ(host.reports, (std::vector<std::string>{c.text}));
      std::vector<std::string> lines = Lines({"wglSetPixelFormat", "wglChoosePixelFormatARB",
                                              "wglCreateContextAttribsARB"});
      // A temporary window, made for a format chosen through wglChoosePixelFormatARB only, has
      // its format set by the first creation only; the others look up on their own window.
      EXPECT_EQ(lines.size(), creation == 0 && c.samples ? 2u : 1u)
          << ::testing::PrintToString(lines);
      host.reports.clear();
    }
  }
}

// A window that holds another pixel format cannot take the chosen one: the host's new window
// gets it, chosen again there without a second report.
TEST_F(Creation, AWindowHoldingAnotherFormatIsReplacedThroughTheHost) {
  FormattedWindow formatted;
  ASSERT_TRUE(formatted.set);
  TestWindow fresh;
  host.newWindow = [&] { return fresh.dc; };
  CreationRequest r = ColourIndexRequest();
  r.Format.Samples = 8;
  onCall = [](const RecCall& call) {
    if (std::string(call.name) == "wglChoosePixelFormatARB" && call.bits[5])
      *reinterpret_cast<UINT*>(uintptr_t(call.bits[5])) = 0;  // no multisampled format
  };
  HDC dc = formatted.dc;
  ASSERT_TRUE(CreateContext(dc, r, host).Handle);
  EXPECT_EQ(host.newWindows, 1);
  EXPECT_EQ(dc, fresh.dc);
  EXPECT_EQ(host.reports,
            (std::vector<std::string>{"GLSamples 8: no multisampled pixel format; the format "
                                      "without multisampling is used"}));
  std::vector<std::string> lines = Lines({"wglSetPixelFormat", "wglCreateContext"});
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "wglSetPixelFormat(ptr,4242,ptr)");
}

}  // namespace
