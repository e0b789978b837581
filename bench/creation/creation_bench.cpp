// The first frame of an OpenGL 3.3 core context: a TDrevik asked for 3.3 core on a shown form
// (its window made, the context created, cleared and swapped, then the control deleted) against a
// raw Win32 + opengl32 program doing the usual steps for the same frame: a temporary window with a
// format choice of its own and a plain context to look up wglCreateContextAttribsARB, then the
// real window's choice, its format, wglCreateContextAttribsARB, a clear and a swap, then all of
// it given back. Two control cases: the first control of a driver binding (the binding looks its
// extension entries up with a temporary context on the format its window's choice gave), and a
// further control while another one holds the binding. Rounds rotate between the peers after a
// warm-up; ratios are control time over raw time, and raw over raw (A/A), medians of the rounds.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Drevik.h"
#include "bench_clock.h"
#include "bench_stats.h"
#include "raw_wgl.h"

namespace {

const int kWidth = 320, kHeight = 240;
const int kWarmUpRounds = 2, kRounds = 15, kFramesPerRound = 4;
const int WGL_CONTEXT_MAJOR_VERSION_ARB = 0x2091, WGL_CONTEXT_MINOR_VERSION_ARB = 0x2092,
          WGL_CONTEXT_PROFILE_MASK_ARB = 0x9126, WGL_CONTEXT_CORE_PROFILE_BIT_ARB = 0x0001;

HWND NewGLWindow(HWND parent) {
  return CreateWindowA(parent ? "DrevikBenchGL" : "DrevikBenchTemp", "",
                       parent ? WS_CHILD | WS_VISIBLE : WS_POPUP, 0, 0, parent ? kWidth : 1,
                       parent ? kHeight : 1, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// The raw program's first frame on a new child window of host; true when it drew.
bool RawFirstFrame(const Wgl& gl, HWND host) {
  typedef HGLRC(WINAPI * CreateContextAttribsFn)(HDC, HGLRC, const int*);
  PIXELFORMATDESCRIPTOR pfd = PlainDescriptor();
  // The temporary window: its own format choice and a context to look the entry up with.
  HWND temp = NewGLWindow(nullptr);
  HDC tempDc = GetDC(temp);
  SetPixelFormat(tempDc, ChoosePixelFormat(tempDc, &pfd), &pfd);
  HGLRC tempRc = gl.CreateContext(tempDc);
  gl.MakeCurrent(tempDc, tempRc);
  auto createAttribs = reinterpret_cast<CreateContextAttribsFn>(
      reinterpret_cast<void*>(gl.GetProcAddress("wglCreateContextAttribsARB")));
  gl.MakeCurrent(nullptr, nullptr);
  gl.DeleteContext(tempRc);
  ReleaseDC(temp, tempDc);
  DestroyWindow(temp);
  if (!createAttribs) return false;
  // The real window.
  HWND wnd = NewGLWindow(host);
  HDC dc = GetDC(wnd);
  SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
  const int attributes[] = {WGL_CONTEXT_MAJOR_VERSION_ARB,
                            3,
                            WGL_CONTEXT_MINOR_VERSION_ARB,
                            3,
                            WGL_CONTEXT_PROFILE_MASK_ARB,
                            WGL_CONTEXT_CORE_PROFILE_BIT_ARB,
                            0};
  HGLRC rc = createAttribs(dc, nullptr, attributes);
  gl.MakeCurrent(dc, rc);
  gl.Clear(0x4000 | 0x100);
  SwapBuffers(dc);
  ValidateRect(wnd, nullptr);
  gl.MakeCurrent(nullptr, nullptr);
  gl.DeleteContext(rc);
  ReleaseDC(wnd, dc);
  DestroyWindow(wnd);
  return rc != nullptr;
}

// A control's first frame on the form; true when it drew.
bool ControlFirstFrame(TForm* form) {
  auto* control = new TDrevik(form);
  control->SetBounds(0, 0, kWidth, kHeight);
  control->SetColor(clBlack);
  control->SetGLMajorVersion(3);
  control->SetGLMinorVersion(3);
  control->SetGLProfile(glpCore);
  control->SetParent(form);
  InvalidateRect(control->Handle(), nullptr, FALSE);
  UpdateWindow(control->Handle());
  bool on = control->IsOn();
  delete control;
  return on;
}

struct Peer {
  const char* name;
  bool (*frame)(void*);
  void* self;
  std::vector<double> seconds;
  bool ok = true;
};

struct Summary {
  double ms[3];
  Spread ratio, aa;
};

Summary Measure(Peer (&peers)[3]) {
  for (Peer& p : peers) p.seconds.clear();
  for (int round = 0; round < kWarmUpRounds + kRounds; round++) {
    for (int k = 0; k < 3; k++) {
      Peer& p = peers[(round + k) % 3];
      const double t0 = Now();
      for (int f = 0; f < kFramesPerRound; f++) p.ok &= p.frame(p.self);
      const double t = (Now() - t0) / kFramesPerRound;
      if (round >= kWarmUpRounds) p.seconds.push_back(t);
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
  }
  std::vector<double> ratio, aa;
  for (int r = 0; r < kRounds; r++) {
    ratio.push_back(peers[0].seconds[r] / peers[1].seconds[r]);
    aa.push_back(peers[1].seconds[r] / peers[2].seconds[r]);
  }
  Summary s;
  for (int k = 0; k < 3; k++) s.ms[k] = 1000 * Median(peers[k].seconds);
  s.ratio = SpreadOf(ratio);
  s.aa = SpreadOf(aa);
  return s;
}

struct RawHost {
  Wgl* gl;
  HWND host;
};

}  // namespace

int main() {
  HMODULE opengl32 = LoadLibraryA("opengl32.dll");
  if (!opengl32) {
    std::printf("no opengl32.dll\n");
    return 1;
  }
  Wgl gl(opengl32);
  for (const char* name : {"DrevikBenchGL", "DrevikBenchTemp", "DrevikBenchHost"}) {
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = name;
    RegisterClassA(&wc);
  }
  // Shown once for the whole run: Wine waits for the X server whenever a shown top-level window
  // goes away, which would swamp the figures.
  HWND rawHostA = CreateWindowA("DrevikBenchHost", "raw A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 340,
                                0, kWidth + 20, kHeight + 40, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  HWND rawHostB = CreateWindowA("DrevikBenchHost", "raw B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 680,
                                0, kWidth + 20, kHeight + 40, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  TForm* form = new TForm(nullptr);
  form->SetCaption("TDrevik");
  form->SetBounds(0, 0, kWidth + 20, kHeight + 40);
  form->Show();
  RawHost a{&gl, rawHostA}, b{&gl, rawHostB};
  auto raw = [](void* s) {
    auto* h = static_cast<RawHost*>(s);
    return RawFirstFrame(*h->gl, h->host);
  };
  auto control = [](void* s) { return ControlFirstFrame(static_cast<TForm*>(s)); };

  std::printf(
      "First frame of an OpenGL 3.3 core context, %d x %d, Wine's opengl32; %d rounds of %d "
      "frames after %d of warm-up, each peer in turn; ratios are medians of the rounds "
      "[min-max]\n\n",
      kWidth, kHeight, kRounds, kFramesPerRound, kWarmUpRounds);
  std::printf("%-34s %10s %10s %24s %24s\n", "control", "TDrevik ms", "raw ms", "TDrevik/raw",
              "A/A raw/raw");
  for (bool held : {false, true}) {
    // A further control on the form holds the binding for the second case.
    TDrevik* holder = nullptr;
    if (held) {
      holder = new TDrevik(form);
      holder->SetBounds(kWidth - 10, 0, 10, 10);
      holder->SetParent(form);
      InvalidateRect(holder->Handle(), nullptr, FALSE);
      UpdateWindow(holder->Handle());
    }
    Peer peers[3] = {{"TDrevik", control, form, {}}, {"raw A", raw, &a, {}}, {"raw B", raw, &b, {}}};
    Summary s = Measure(peers);
    std::printf("%-34s %10.2f %10.2f %8.3f [%.3f-%.3f] %8.3f [%.3f-%.3f]\n",
                held ? "further control, binding held" : "first control of the binding", s.ms[0],
                s.ms[1], s.ratio.Median, s.ratio.Min, s.ratio.Max, s.aa.Median, s.aa.Min, s.aa.Max);
    for (const Peer& p : peers)
      if (!p.ok) std::printf("  (%s did not draw every frame)\n", p.name);
    delete holder;
  }
  delete form;
  return 0;
}
