// For the benchmarks: a hidden window with a context of Wine's opengl32 made current, the driver
// bound through the package's own loader so that the dvk wrappers reach it (a program that links
// drevik_driver).
#ifndef DREVIK_TESTS_COMMON_GL_WINDOW_H
#define DREVIK_TESTS_COMMON_GL_WINDOW_H

#include "Drevik.h"
#include "driver/driver.h"
#include "test_window.h"

namespace {

class GLWindow {
 public:
  GLWindow() {
    if (!window_.dc || !LoadDriver("opengl32.dll")) return;
    loaded_ = true;
    PIXELFORMATDESCRIPTOR pfd = Descriptor(24, 16);
    const int format = dvkChoosePixelFormat(window_.dc, &pfd);
    if (!format || !dvkSetPixelFormat(window_.dc, format, &pfd)) return;
    rc_ = dvkCreateContext(window_.dc);
    current_ = rc_ && dvkMakeCurrent(window_.dc, rc_);
  }
  ~GLWindow() {
    if (rc_) {
      dvkMakeCurrent(nullptr, nullptr);
      dvkDeleteContext(rc_);
    }
    if (loaded_) UnloadDriver();
  }
  GLWindow(const GLWindow&) = delete;
  GLWindow& operator=(const GLWindow&) = delete;

  bool current() const { return current_; }

 private:
  TestWindow window_;
  HGLRC rc_ = nullptr;
  bool loaded_ = false;
  bool current_ = false;
};

}  // namespace

#endif  // DREVIK_TESTS_COMMON_GL_WINDOW_H
