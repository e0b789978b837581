// For the benchmarks: a hidden window with a context of Wine's opengl32 made current, the driver
// bound through the package's own loader so that the dvk wrappers reach it.
#ifndef DREVIK_BENCH_GL_WINDOW_H
#define DREVIK_BENCH_GL_WINDOW_H

#include <windows.h>

#include "Drevik.h"
#include "driver/driver.h"

// Acquires window, device context, driver and GL context in turn, and the destructor gives back in
// reverse order whatever was obtained. A failed step ends the set-up without an exception, so
// check current() before making GL calls.
class GLWindow {
 public:
  GLWindow() {
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "DrevikBenchWindow";
    // A second instance fails to register the name again, which is harmless: CreateWindowA finds
    // the class already there.
    RegisterClassA(&wc);
    window_ = CreateWindowA(wc.lpszClassName, "", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                            wc.hInstance, nullptr);
    dc_ = window_ ? GetDC(window_) : nullptr;
    if (!dc_ || !LoadDriver("opengl32.dll")) return;
    // Set before the format and context steps, so that the destructor unloads the driver even if
    // one of them fails.
    loaded_ = true;
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 16;
    const int format = dvkChoosePixelFormat(dc_, &pfd);
    if (!format || !dvkSetPixelFormat(dc_, format, &pfd)) return;
    rc_ = dvkCreateContext(dc_);
    current_ = rc_ && dvkMakeCurrent(dc_, rc_);
  }
  ~GLWindow() {
    if (rc_) {
      dvkMakeCurrent(nullptr, nullptr);
      dvkDeleteContext(rc_);
    }
    // Comes after the dvk calls above, which still need the driver bound.
    if (loaded_) UnloadDriver();
    if (dc_) ReleaseDC(window_, dc_);
    if (window_) DestroyWindow(window_);
  }
  // A copy would release the same handles twice.
  GLWindow(const GLWindow&) = delete;
  GLWindow& operator=(const GLWindow&) = delete;

  bool current() const { return current_; }

 private:
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
  HGLRC rc_ = nullptr;
  bool loaded_ = false;
  bool current_ = false;
};

#endif  // DREVIK_BENCH_GL_WINDOW_H
