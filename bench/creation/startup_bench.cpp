// The demo's start to its first frame against a minimal GL program's, in one run: the demo's form
// (examples/demo) made and shown until the control's first frame, its clear colour, is swapped,
// against a top-level window of the same client size whose first WM_PAINT chooses and sets a
// plain pixel format, makes a context on opengl32, clears and swaps. A second line times the
// demo on until it is complete: what it does on its first idle moment (the driver list, the
// chooser and the status line shown) and its first frame of the lit scene. The windows'
// destruction is outside the times. Rounds rotate between the demo and two minimal programs
// after a warm-up; ratios are demo over minimal, and minimal over minimal (A/A), medians of the
// rounds.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "Drevik.h"
#include "bench_clock.h"
#include "bench_stats.h"
#include "raw_wgl.h"
#include "demoform.h"

namespace {

const int kWarmUpRounds = 2, kRounds = 15;
const int kClientWidth = 640, kClientHeight = 480 + 34 + 24;  // the demo form's client area

Wgl* gl = nullptr;

// The minimal program's window: its first paint makes the context and draws the frame.
struct Minimal {
  HGLRC Rc = nullptr;
  bool Drew = false;
};

LRESULT CALLBACK MinimalProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* m = reinterpret_cast<Minimal*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
  if (msg == WM_PAINT && m) {
    PAINTSTRUCT ps;
    BeginPaint(wnd, &ps);
    HDC dc = GetDC(wnd);
    if (!m->Rc) {
      PIXELFORMATDESCRIPTOR pfd = PlainDescriptor();
      SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
      m->Rc = gl->CreateContext(dc);
      gl->MakeCurrent(dc, m->Rc);
    }
    gl->ClearColor(0.125f, 0.16f, 0.22f, 1);
    gl->Clear(0x4000 | 0x100);
    SwapBuffers(dc);
    ReleaseDC(wnd, dc);
    EndPaint(wnd, &ps);
    m->Drew = m->Rc != nullptr;
    return 0;
  }
  return DefWindowProcA(wnd, msg, wp, lp);
}

// Dispatches messages until Done says the first frame is on the screen; false after 10 s.
template <class Fn>
bool PumpUntil(Fn Done) {
  const double give_up = Now() + 10;
  while (!Done()) {
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } else if (Now() > give_up) {
      return false;
    }
  }
  return true;
}

void Drain() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// Seconds from the start to the first frame; negative when none came.
double MinimalStart() {
  const double t0 = Now();
  Minimal m;
  RECT r = {0, 0, kClientWidth, kClientHeight};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  HWND wnd = CreateWindowA("DrevikBenchMinimal", "minimal GL", WS_OVERLAPPEDWINDOW, 40, 30,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  SetWindowLongPtrA(wnd, GWLP_USERDATA, LONG_PTR(&m));
  ShowWindow(wnd, SW_SHOW);
  const bool drew = PumpUntil([&] { return m.Drew; });
  const double t = Now() - t0;
  gl->MakeCurrent(nullptr, nullptr);
  gl->DeleteContext(m.Rc);
  DestroyWindow(wnd);
  Drain();
  return drew ? t : -1;
}

// The demo's start to its complete form, in seconds, of the last DemoStart; negative when the
// scene was not drawn.
double completeTime = -1;

double DemoStart() {
  const double t0 = Now();
  auto* form = new TDemoForm(Application, false);
  form->Show();
  HWND glWnd = form->GL()->Handle();
  auto frameShown = [&] { return form->GL()->IsOn() && !GetUpdateRect(glWnd, nullptr, FALSE); };
  const bool drew = PumpUntil(frameShown);
  const double t = Now() - t0;
  // As on the first idle moment; the frame it asks for draws the scene.
  form->CompleteStart();
  const bool complete = PumpUntil(frameShown);
  completeTime = complete ? Now() - t0 : -1;
  const bool listed = form->Chooser()->Items()->Count() > 0;
  delete form;
  Drain();
  return drew && listed ? t : -1;
}

}  // namespace

int main() {
  HMODULE opengl32 = LoadLibraryA("opengl32.dll");
  if (!opengl32) {
    std::printf("no opengl32.dll\n");
    return 1;
  }
  Wgl wgl(opengl32);
  gl = &wgl;
  WNDCLASSA wc = {};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = MinimalProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "DrevikBenchMinimal";
  RegisterClassA(&wc);

  double (*const peers[3])() = {DemoStart, MinimalStart, MinimalStart};
  std::vector<double> ms[3], completeMs;
  bool ok[3] = {true, true, true}, completeOk = true;
  for (int round = 0; round < kWarmUpRounds + kRounds; ++round) {
    for (int k = 0; k < 3; ++k) {
      const int p = (round + k) % 3;
      const double t = peers[p]();
      ok[p] &= t > 0;
      if (p == 0) completeOk &= completeTime > 0;
      if (round < kWarmUpRounds) continue;
      ms[p].push_back(t * 1e3);
      if (p == 0) completeMs.push_back(completeTime * 1e3);
    }
  }
  std::vector<double> ratio, completeRatio, aa;
  for (int r = 0; r < kRounds; ++r) {
    ratio.push_back(ms[0][r] / ms[1][r]);
    completeRatio.push_back(completeMs[r] / ms[1][r]);
    aa.push_back(ms[1][r] / ms[2][r]);
  }
  const Spread q = SpreadOf(ratio), c = SpreadOf(completeRatio), a = SpreadOf(aa);
  std::printf(
      "Start to the first frame, %d x %d client area, Wine's opengl32; %d rounds after %d of "
      "warm-up, each peer in turn; ratios are medians of the rounds [min-max]\n\n",
      kClientWidth, kClientHeight, kRounds, kWarmUpRounds);
  std::printf("%-22s %10s %12s %24s %24s\n", "demo", "demo ms", "minimal ms", "demo/minimal",
              "A/A minimal/minimal");
  std::printf("%-22s %10.2f %12.2f %8.3f [%.3f-%.3f] %8.3f [%.3f-%.3f]\n", "first frame",
              Median(ms[0]), Median(ms[1]), q.Median, q.Min, q.Max, a.Median, a.Min, a.Max);
  std::printf("%-22s %10.2f %12.2f %8.3f [%.3f-%.3f]\n", "complete, scene drawn",
              Median(completeMs), Median(ms[1]), c.Median, c.Min, c.Max);
  if (!ok[0]) std::printf("  (the demo did not draw or list every time)\n");
  if (!completeOk) std::printf("  (the demo did not draw its scene every time)\n");
  if (!ok[1] || !ok[2]) std::printf("  (the minimal program did not draw every time)\n");
  std::printf("\ngoal: demo/minimal at most 1.10 to the first frame\n");
  return 0;
}
