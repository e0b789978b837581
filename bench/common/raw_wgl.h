// What a raw GL program takes from opengl32 itself, the peer of the package's own steps in the
// creation and start-up benchmarks: the entries it links and the plain pixel format it asks for.
#ifndef DREVIK_BENCH_RAW_WGL_H
#define DREVIK_BENCH_RAW_WGL_H

#include <windows.h>

#include <GL/gl.h>

struct Wgl {
  HGLRC(WINAPI* CreateContext)(HDC);
  BOOL(WINAPI* DeleteContext)(HGLRC);
  BOOL(WINAPI* MakeCurrent)(HDC, HGLRC);
  PROC(WINAPI* GetProcAddress)(LPCSTR);
  void(WINAPI* ClearColor)(GLclampf, GLclampf, GLclampf, GLclampf);
  void(WINAPI* Clear)(GLbitfield);
  template <class Fn>
  static void Bind(Fn& f, HMODULE m, const char* name) {
    f = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(m, name)));
  }
  explicit Wgl(HMODULE m) {
    Bind(CreateContext, m, "wglCreateContext");
    Bind(DeleteContext, m, "wglDeleteContext");
    Bind(MakeCurrent, m, "wglMakeCurrent");
    Bind(GetProcAddress, m, "wglGetProcAddress");
    Bind(ClearColor, m, "glClearColor");
    Bind(Clear, m, "glClear");
  }
};

// The format of the control's defaults: double-buffered RGBA, 32 colour and 32 depth bits.
inline PIXELFORMATDESCRIPTOR PlainDescriptor() {
  PIXELFORMATDESCRIPTOR pfd = {};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cDepthBits = 32;
  return pfd;
}

#endif  // DREVIK_BENCH_RAW_WGL_H
