// TDrevik's paint path against a raw Win32 + opengl32 loop: a control filling a form and two raw
// windows of the same client size, each frame driven by the same message pump (invalidate, then
// dispatch the queue), the same GL work (clear only, or 2,000 triangles), in batches that rotate
// between the three after a warm-up. Prints frames per second, the control's rate over the raw
// loop's, and the second raw window's over the first (A/A), each as the median of the per-round
// ratios with their range.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "paint_peers.h"
#include "bench_clock.h"
#include "bench_stats.h"

namespace {

const int kWidth = 320, kHeight = 240;
const int kWarmUpRounds = 3, kRounds = 25;

struct Peer {
  const char* name;
  HWND wnd;
  bool (*makeCurrent)(void*);
  void* self;
  std::vector<double> seconds;  // per frame, one entry per measured round
};

struct Summary {
  double controlFps, rawFps;
  Spread ratio, aa;
};

// Rounds of `frames` frames per peer, the order rotating each round.
Summary Measure(Peer (&peers)[3], int frames) {
  for (Peer& p : peers) p.seconds.clear();
  for (int round = 0; round < kWarmUpRounds + kRounds; round++) {
    for (int k = 0; k < 3; k++) {
      Peer& p = peers[(round + k) % 3];
      p.makeCurrent(p.self);
      const double t0 = Now();
      for (int f = 0; f < frames; f++) paint::PumpFrame(p.wnd);
      const double t = (Now() - t0) / frames;
      if (round >= kWarmUpRounds) p.seconds.push_back(t);
    }
  }
  std::vector<double> ratio, aa;
  for (int r = 0; r < kRounds; r++) {
    ratio.push_back(peers[1].seconds[r] / peers[0].seconds[r]);  // raw time over control time
    aa.push_back(peers[1].seconds[r] / peers[2].seconds[r]);
  }
  Summary s;
  s.controlFps = 1.0 / Median(peers[0].seconds);
  s.rawFps = 1.0 / Median(peers[1].seconds);
  s.ratio = SpreadOf(ratio);
  s.aa = SpreadOf(aa);
  return s;
}

}  // namespace

int main() {
  paint::ControlForm control(0, 0, kWidth, kHeight);
  if (!control.ok()) {
    std::printf("TDrevik has no context on opengl32.dll: %s\n", control.Error().c_str());
    return 1;
  }
  const int format = control.PixelFormat();
  paint::Window rawA(340, 0, kWidth, kHeight, format), rawB(680, 0, kWidth, kHeight, format);
  if (!rawA.ok() || !rawB.ok()) {
    std::printf("the raw loop's windows have no context (pixel format %d)\n", format);
    return 1;
  }
  Peer peers[3] = {
      {"TDrevik",
       control.Handle(),
       [](void* s) { return static_cast<paint::ControlForm*>(s)->MakeCurrent(); },
       &control,
       {}},
      {"raw A",
       rawA.Handle(),
       [](void* s) { return static_cast<paint::Window*>(s)->MakeCurrent(); },
       &rawA,
       {}},
      {"raw B",
       rawB.Handle(),
       [](void* s) { return static_cast<paint::Window*>(s)->MakeCurrent(); },
       &rawB,
       {}},
  };
  // Whatever the windows' showing left in the queue is handled before anything is timed.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);

  struct Case {
    const char* label;
    bool scene;
    int frames;
  };
  const Case cases[] = {{"clear only", false, 100}, {"2,000 triangles", true, 10}};
  std::printf(
      "Paint path, %d x %d client area, Wine's opengl32; %d rounds after %d of warm-up, "
      "each peer in turn; ratios are medians of the rounds [min-max]\n\n",
      kWidth, kHeight, kRounds, kWarmUpRounds);
  std::printf("%-16s %12s %13s %24s %24s\n", "frame", "TDrevik fps", "raw loop fps", "TDrevik/raw",
              "A/A raw/raw");
  for (const Case& c : cases) {
    control.SetScene(c.scene);
    rawA.SetScene(c.scene);
    rawB.SetScene(c.scene);
    const int before = rawA.Paints() + rawB.Paints();
    Summary s = Measure(peers, c.frames);
    std::printf("%-16s %12.0f %13.0f %8.3f [%.3f-%.3f] %8.3f [%.3f-%.3f]\n", c.label, s.controlFps,
                s.rawFps, s.ratio.Median, s.ratio.Min, s.ratio.Max, s.aa.Median, s.aa.Min, s.aa.Max);
    const int expected = 2 * (kWarmUpRounds + kRounds) * c.frames;
    if (rawA.Paints() + rawB.Paints() - before != expected)
      std::printf("  (the raw windows painted %d times, not %d)\n",
                  rawA.Paints() + rawB.Paints() - before, expected);
  }
  return 0;
}
