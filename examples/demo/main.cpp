// Drevik demo: a form with a TDrevik showing a lit, turning scene, a driver chooser filled from
// TGLICDList and picking by mouse click. Without options it runs interactively; these options
// script it instead (for a screen without a user):
//   --frames N         draw N frames, print the renderer and the frame rate
//   --snapshot FILE    write the last frame as a PNG picture (with --frames; 1 frame without)
//   --click X,Y        click at (X, Y) in the GL control after the frames; print what was picked
//   --choose TEXT      pick the first driver whose display text begins with TEXT, as the user
//                      would, before the frames
// These set up the GL control, interactively as well as scripted:
//   --vsync N          draw with swap interval N (SwapInterval): 0 off, 1 every vertical blank
//   --samples N        draw with N samples a pixel (GLSamples)
//   --core-check       make an OpenGL 3.3 core profile context in a small extra control with the
//                      demo's driver, print the version and profile it has, remove the control
//                      and go on
// A scripted run prints the interval and the samples the driver has after the frames.
// Options may repeat (--click, --choose) and run in the order: choose, core check, frames,
// clicks.
// Exit status: 0 done, 1 nothing could be drawn or written or the core check got no 3.3 core
// context, 2 bad options.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demoform.h"
#include "snapshot.h"

namespace {

struct Options {
  int Frames = 0;
  int SwapInterval = -1;  // -1: the driver's own
  int Samples = 0;
  bool CoreCheck = false;
  std::string Snapshot;
  std::vector<POINT> Clicks;
  std::vector<std::string> Choices;
  bool Scripted = false;
};

const char* const Usage =
    "usage: drevik_demo [--frames N] [--snapshot FILE.png] [--click X,Y]... [--choose TEXT]...\n"
    "                   [--vsync N] [--samples N] [--core-check]\n";
const GLenum GL_SAMPLES = 0x80A9, GL_MAJOR_VERSION = 0x821B, GL_MINOR_VERSION = 0x821C,
             GL_CONTEXT_PROFILE_MASK = 0x9126, GL_CONTEXT_CORE_PROFILE_BIT = 0x1,
             GL_CONTEXT_COMPATIBILITY_PROFILE_BIT = 0x2;
typedef int(WINAPI* GetSwapIntervalFn)();

// A whole decimal number in Min..Max, nothing else.
bool ParseInt(const char* Text, int Min, int Max, int& Value) {
  char* end = nullptr;
  long v = std::strtol(Text, &end, 10);
  if (end == Text || *end || v < Min || v > Max) return false;
  Value = int(v);
  return true;
}

bool ParsePoint(const std::string& Text, POINT& Point) {
  size_t comma = Text.find(',');
  if (comma == std::string::npos) return false;
  int x, y;
  if (!ParseInt(Text.substr(0, comma).c_str(), 0, 32767, x) ||
      !ParseInt(Text.substr(comma + 1).c_str(), 0, 32767, y))
    return false;
  Point.x = x;
  Point.y = y;
  return true;
}

// Fills Opt from the arguments; on a mistake returns its description.
std::string ParseOptions(int argc, char** argv, Options& Opt) {
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    if (name == "--core-check") {
      Opt.CoreCheck = true;
      continue;
    }
    if (name != "--frames" && name != "--snapshot" && name != "--click" && name != "--choose" &&
        name != "--vsync" && name != "--samples")
      return "unknown option '" + name + "'";
    if (i + 1 >= argc) return name + " needs a value";
    std::string value = argv[++i];
    if (name != "--vsync" && name != "--samples") Opt.Scripted = true;
    if (name == "--frames") {
      if (!ParseInt(value.c_str(), 1, 1000000, Opt.Frames))
        return "--frames needs a whole number from 1 to 1000000, not '" + value + "'";
    } else if (name == "--snapshot") {
      if (value.empty()) return "--snapshot needs a file name";
      Opt.Snapshot = value;
    } else if (name == "--vsync") {
      if (!ParseInt(value.c_str(), 0, 100, Opt.SwapInterval))
        return "--vsync needs a whole number from 0 to 100, not '" + value + "'";
    } else if (name == "--samples") {
      if (!ParseInt(value.c_str(), 0, 64, Opt.Samples))
        return "--samples needs a whole number from 0 to 64, not '" + value + "'";
    } else if (name == "--click") {
      POINT p;
      if (!ParsePoint(value, p))
        return "--click needs X,Y (two whole numbers from 0), not '" + value + "'";
      Opt.Clicks.push_back(p);
    } else {
      if (value.empty()) return "--choose needs the start of a driver's display text";
      Opt.Choices.push_back(value);
    }
  }
  if (Opt.Scripted && Opt.Frames == 0) Opt.Frames = 1;
  return std::string();
}

// What the core check's control got.
struct CoreContext {
  bool Made = false;
  GLint Major = 0, Minor = 0, Profile = 0;
  std::string Version, Error;
};

// Makes a 3.3 core profile context in a small control of its own with the demo's driver, prints
// the version and profile the driver gave, and removes the control. False when the driver gave
// no such context.
bool CheckCoreContext(TDemoForm* Form) {
  CoreContext got;
  auto* probe = new TDrevik(Form);
  probe->SetGLICD(Form->GL()->GLICD());
  probe->SetGLMajorVersion(3);
  probe->SetGLMinorVersion(3);
  probe->SetGLProfile(glpCore);
  probe->SetBounds(0, 0, 16, 16);
  probe->SetOnGLInit(TNotifyEvent(&got, [](void* self, TObject*) {
    auto* g = static_cast<CoreContext*>(self);
    g->Made = true;
    dvkGetIntegerv(GL_MAJOR_VERSION, &g->Major);
    dvkGetIntegerv(GL_MINOR_VERSION, &g->Minor);
    dvkGetIntegerv(GL_CONTEXT_PROFILE_MASK, &g->Profile);
    const GLubyte* version = dvkGetString(GL_VERSION);
    g->Version = version ? reinterpret_cast<const char*>(version) : "?";
  }));
  probe->SetOnGLError(TGLErrorEvent(&got, [](void* self, TObject*, AnsiString Err) {
    auto* g = static_cast<CoreContext*>(self);
    if (g->Error.empty()) g->Error = Err.StdString();
  }));
  probe->SetParent(Form);
  UpdateWindow(probe->Handle());
  delete probe;

  const char* profile = got.Profile & GL_CONTEXT_CORE_PROFILE_BIT            ? "core"
                        : got.Profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT ? "compatibility"
                                                                             : "no";
  bool core =
      got.Made && got.Major * 10 + got.Minor >= 33 && (got.Profile & GL_CONTEXT_CORE_PROFILE_BIT);
  if (core)
    std::printf("core check: OpenGL %d.%d %s profile context (asked for 3.3 core): %s\n", got.Major,
                got.Minor, profile, got.Version.c_str());
  else if (got.Made)
    std::printf(
        "core check: no OpenGL 3.3 core profile context: the driver gave OpenGL %d.%d, %s "
        "profile\n",
        got.Major, got.Minor, profile);
  else
    std::printf("core check: no OpenGL 3.3 core profile context: %s\n",
                got.Error.empty() ? "no context was made" : got.Error.c_str());
  return core;
}

// Sets the swap interval and the samples asked for on the control; true when that changed
// anything.
bool ApplyContextOptions(TDrevik* GL, const Options& Opt) {
  bool changed = GL->GLSamples() != Opt.Samples ||
                 (Opt.SwapInterval >= 0 && GL->SwapInterval() != Opt.SwapInterval);
  if (Opt.SwapInterval >= 0) GL->SetSwapInterval(Opt.SwapInterval);
  GL->SetGLSamples(Opt.Samples);
  return changed;
}

// After the frames, with the demo control's context current: what the driver has of the asked
// swap interval and samples.
void ReportContextOptions(const Options& Opt) {
  if (Opt.SwapInterval >= 0) {
    auto get = reinterpret_cast<GetSwapIntervalFn>(
        reinterpret_cast<void*>(dvkGetProcAddress("wglGetSwapIntervalEXT")));
    if (get)
      std::printf("vsync: swap interval %d asked, the driver has %d\n", Opt.SwapInterval, get());
    else
      std::printf("vsync: swap interval %d asked, the driver cannot tell its interval\n",
                  Opt.SwapInterval);
  }
  if (Opt.Samples > 0) {
    GLint samples = 0;
    dvkGetIntegerv(GL_SAMPLES, &samples);
    std::printf("samples: %d asked, the pixel format has %d\n", Opt.Samples, int(samples));
  }
}

int RunScripted(TDemoForm* Form, const Options& Opt) {
  int status = 0;
  Form->CompleteStart();
  std::printf("drivers: %d listed\n", Form->Chooser()->Items()->Count());
  for (int i = 0; i < Form->Chooser()->Items()->Count(); ++i)
    std::printf("  %s\n", Form->Chooser()->Items()->Strings(i).c_str());
  for (const std::string& choice : Opt.Choices) {
    if (!Form->ChooseDriver(choice.c_str())) {
      std::printf("error: no driver in the list begins with '%s'\n", choice.c_str());
      return 2;
    }
  }
  if (Opt.CoreCheck && !CheckCoreContext(Form)) status = 1;
  // A failed driver's control is replaced by a new one, without the options: it gets them now
  // and draws with them once, outside the frames counted.
  if (ApplyContextOptions(Form->GL(), Opt)) {
    Form->GL()->Invalidate();
    UpdateWindow(Form->GL()->Handle());
    Application->ProcessMessages();
  }
  int painted = Form->RenderFrames(Opt.Frames);
  if (painted == Opt.Frames) {
    std::printf("frames: %d at %d x %d, %.1f frames/s\n", painted, Form->GL()->Width(),
                Form->GL()->Height(), Form->FramesPerSecond());
    ReportContextOptions(Opt);
  } else {
    std::printf("error: %d of %d frames drawn\n", painted, Opt.Frames);
    status = 1;
  }
  if (!Opt.Snapshot.empty()) {
    // The last frame once more, read back by the control itself.
    int width = Form->GL()->ClientWidth(), height = Form->GL()->ClientHeight();
    std::vector<unsigned char> rgba(size_t(std::max(width, 0)) * std::max(height, 0) * 4);
    std::string err;
    if (rgba.empty() || !Form->GL()->ReadFrame(rgba.data(), int(rgba.size()))) {
      std::printf("error: no frame to write to %s\n", Opt.Snapshot.c_str());
      status = 1;
    } else if (!WritePng(Opt.Snapshot, width, height, rgba, err)) {
      std::printf("error: %s\n", err.c_str());
      status = 1;
    } else {
      std::printf("snapshot: %s (%d x %d)\n", Opt.Snapshot.c_str(), width, height);
    }
  }
  for (const POINT& p : Opt.Clicks) {
    PickResult pick;
    if (!Form->ClickAt(p.x, p.y, pick)) {
      std::printf("error: click (%ld, %ld): no frame to pick from\n", p.x, p.y);
      status = 1;
    }
  }
  // What the form shows the user, read back from its window.
  std::printf("status: %s\n", Form->Status()->WindowText().Trim().c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  std::string err = ParseOptions(argc, argv, opt);
  if (!err.empty()) {
    std::fprintf(stderr, "drevik_demo: %s\n%s", err.c_str(), Usage);
    return 2;
  }
  auto* form = new TDemoForm(Application, opt.Scripted);
  ApplyContextOptions(form->GL(), opt);
  Application->SetMainForm(form);
  form->Show();
  Application->ProcessMessages();
  int status = 0;
  if (opt.Scripted) {
    status = RunScripted(form, opt);
  } else {
    if (opt.CoreCheck && !CheckCoreContext(form)) status = 1;
    form->StartAnimation();
    Application->Run();
  }
  delete form;
  std::fflush(stdout);
  return status;
}
