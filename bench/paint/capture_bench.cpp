// OnGLCapture against a paint whose OnGLPaint ends with a bare glReadPixels into its own buffer
// (no state saved, the rows left bottom-up), on one TDrevik of 64 x 48, 640 x 480 and
// 1920 x 1080 at the corner of a form (a control may be larger than the screen; a form may not). Each frame is driven by the same message pump (invalidate, then dispatch the
// queue) and cleared only, so the read is as large a share of the frame as it can be. Batches
// rotate between the captured paint and two runs of the bare one after a warm-up; ratios are
// captured over bare, and bare over bare (A/A), medians of the rounds [min-max].
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Drevik.h"
#include "bench_clock.h"
#include "bench_stats.h"
#include "paint_peers.h"

namespace {

const int kWarmUpRounds = 3, kRounds = 31;
typedef void(WINAPI* ReadPixelsFn)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*);
const GLenum kRgba = 0x1908, kUnsignedByte = 0x1401;

struct BareRead {
  ReadPixelsFn ReadPixels;
  int Width, Height;
  std::vector<unsigned char> Pixels;
};

struct Captured {
  long long Frames = 0;
  unsigned Sum = 0;
};

}  // namespace

int main() {
  const struct {
    int width, height, frames;
  } sizes[] = {{64, 48, 400}, {640, 480, 100}, {1920, 1080, 16}};
  std::printf(
      "OnGLCapture against a paint plus a bare glReadPixels, Wine's opengl32, clear-only frames; "
      "%d rounds after %d of warm-up, each in turn; ratios are medians of the rounds [min-max]\n\n",
      kRounds, kWarmUpRounds);
  for (const auto& size : sizes) {
    TForm* form = new TForm(nullptr);
    form->SetClientWidth(640);
    form->SetClientHeight(480);
    auto* control = new TDrevik(form);
    control->SetColor(clBlack);
    control->SetBounds(0, 0, size.width, size.height);
    control->SetParent(form);
    form->Show();
    paint::PumpFrame(control->Handle());
    if (!control->IsOn()) {
      std::printf("TDrevik has no context on opengl32.dll\n");
      return 1;
    }
    if (&size == &sizes[0]) {
      const char* extensions = reinterpret_cast<const char*>(dvkGetString(0x1F03));
      std::printf("GL_MESA_pack_invert %s\n\n",
                  extensions && std::strstr(extensions, "GL_MESA_pack_invert ")
                      ? "offered: the capture reads through its pixel-pack buffer, top row first"
                      : "not offered: the capture reads into memory and turns the rows over");
      std::printf("%-12s %14s %14s %24s %24s\n", "client area", "captured ms", "bare read ms",
                  "captured/bare", "A/A bare/bare");
    }
    const int width = control->ClientWidth(), height = control->ClientHeight();
    BareRead bare{
        reinterpret_cast<ReadPixelsFn>(reinterpret_cast<void*>(dvkGetProcAddress("glReadPixels"))),
        width, height, std::vector<unsigned char>(size_t(width) * height * 4)};
    Captured captured;
    const TNotifyEvent readBare(&bare, [](void* self, TObject*) {
      auto* b = static_cast<BareRead*>(self);
      b->ReadPixels(0, 0, b->Width, b->Height, kRgba, kUnsignedByte, b->Pixels.data());
    });
    const TGLCaptureEvent capture(&captured,
                                  [](void* self, TObject*, const unsigned char* p, int w, int h) {
                                    auto* c = static_cast<Captured*>(self);
                                    c->Frames++;
                                    c->Sum += p[size_t(w) * h * 2];
                                  });
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);

    // 0: captured, 1 and 2: bare.
    std::vector<double> seconds[3];
    for (int round = 0; round < kWarmUpRounds + kRounds; round++) {
      for (int k = 0; k < 3; k++) {
        const int peer = (round + k) % 3;
        control->SetOnGLCapture(peer == 0 ? capture : TGLCaptureEvent());
        control->SetOnGLPaint(peer == 0 ? TNotifyEvent() : readBare);
        const double t0 = Now();
        for (int f = 0; f < size.frames; f++) paint::PumpFrame(control->Handle());
        const double t = (Now() - t0) / size.frames;
        if (round >= kWarmUpRounds) seconds[peer].push_back(t);
      }
    }
    control->SetOnGLCapture(TGLCaptureEvent());
    std::vector<double> ratio, aa;
    for (int r = 0; r < kRounds; r++) {
      ratio.push_back(seconds[0][r] / seconds[1][r]);
      aa.push_back(seconds[2][r] / seconds[1][r]);
    }
    const Spread s = SpreadOf(ratio), a = SpreadOf(aa);
    char label[32];
    std::snprintf(label, sizeof label, "%dx%d", width, height);
    std::printf("%-12s %14.3f %14.3f %8.3f [%.3f-%.3f] %8.3f [%.3f-%.3f]\n", label,
                1000 * Median(seconds[0]), 1000 * Median(seconds[1]), s.Median, s.Min, s.Max,
                a.Median, a.Min, a.Max);
    const long long expected = (long long)(kWarmUpRounds + kRounds) * size.frames;
    if (captured.Frames != expected)
      std::printf("  (%lld frames captured, not %lld)\n", captured.Frames, expected);
    delete form;
  }
  return 0;
}
