// Drevik demo: a form with a TDrevik showing a lit, turning scene, a driver chooser filled from
// TGLICDList and picking by mouse click. Without options it runs interactively; the options
// script it instead (for a screen without a user):
//   --frames N         draw N frames, print the renderer and the frame rate
//   --snapshot FILE    write the last frame as a PNG picture (with --frames; 1 frame without)
//   --click X,Y        click at (X, Y) in the GL control after the frames; print what was picked
//   --choose TEXT      pick the first driver whose display text begins with TEXT, as the user
//                      would, before the frames
// Options may repeat (--click, --choose) and run in the order: choose, frames, clicks.
// Exit status: 0 done, 1 nothing could be drawn or written, 2 bad options.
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
  std::string Snapshot;
  std::vector<POINT> Clicks;
  std::vector<std::string> Choices;
  bool Scripted = false;
};

const char* const Usage =
    "usage: drevik_demo [--frames N] [--snapshot FILE.png] [--click X,Y]... [--choose TEXT]...\n";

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
    if (name != "--frames" && name != "--snapshot" && name != "--click" && name != "--choose")
      return "unknown option '" + name + "'";
    if (i + 1 >= argc) return name + " needs a value";
    std::string value = argv[++i];
    Opt.Scripted = true;
    if (name == "--frames") {
      if (!ParseInt(value.c_str(), 1, 1000000, Opt.Frames))
        return "--frames needs a whole number from 1 to 1000000, not '" + value + "'";
    } else if (name == "--snapshot") {
      if (value.empty()) return "--snapshot needs a file name";
      Opt.Snapshot = value;
    } else if (name == "--click") {
      POINT p;
      if (!ParsePoint(value, p)) return "--click needs X,Y (two whole numbers from 0), not '" + value + "'";
      Opt.Clicks.push_back(p);
    } else {
      if (value.empty()) return "--choose needs the start of a driver's display text";
      Opt.Choices.push_back(value);
    }
  }
  if (Opt.Scripted && Opt.Frames == 0) Opt.Frames = 1;
  return std::string();
}

int RunScripted(TDemoForm* Form, const Options& Opt) {
  int status = 0;
  std::printf("drivers: %d listed\n", Form->Chooser()->Count());
  for (int i = 0; i < Form->Chooser()->Count(); ++i)
    std::printf("  %s\n", Form->Chooser()->Items(i).c_str());
  for (const std::string& choice : Opt.Choices) {
    if (!Form->ChooseDriver(choice.c_str())) {
      std::printf("error: no driver in the list begins with '%s'\n", choice.c_str());
      return 2;
    }
  }
  int painted = Form->RenderFrames(Opt.Frames, !Opt.Snapshot.empty());
  if (painted == Opt.Frames) {
    std::printf("frames: %d at %d x %d, %.1f frames/s\n", painted, Form->GL()->Width(),
                Form->GL()->Height(), Form->FramesPerSecond());
  } else {
    std::printf("error: %d of %d frames drawn\n", painted, Opt.Frames);
    status = 1;
  }
  if (!Opt.Snapshot.empty()) {
    std::string err;
    if (Form->FramePixels().empty()) {
      std::printf("error: no frame to write to %s\n", Opt.Snapshot.c_str());
      status = 1;
    } else if (!WritePng(Opt.Snapshot, Form->FrameWidth(), Form->FrameHeight(), Form->FramePixels(), err)) {
      std::printf("error: %s\n", err.c_str());
      status = 1;
    } else {
      std::printf("snapshot: %s (%d x %d)\n", Opt.Snapshot.c_str(), Form->FrameWidth(), Form->FrameHeight());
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
  Application->SetMainForm(form);
  form->Show();
  Application->ProcessMessages();
  int status = 0;
  if (opt.Scripted) {
    status = RunScripted(form, opt);
  } else {
    form->StartAnimation();
    Application->Run();
  }
  delete form;
  std::fflush(stdout);
  return status;
}
