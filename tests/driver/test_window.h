// Real windows for the routing and opengl32 tests: a popup window with a private device context,
// and one whose device context already has GDI32's pixel format.
#ifndef DREVIK_TESTS_DRIVER_TEST_WINDOW_H
#define DREVIK_TESTS_DRIVER_TEST_WINDOW_H

#include <windows.h>

namespace {

// A window of its own class with a private device context, destroyed with the object; hidden
// unless asked (a shown window costs Wine a wait for the X server when it is destroyed).
class TestWindow {
 public:
  explicit TestWindow(bool visible = false) {
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "DrevikDriverTestWindow";
    RegisterClassA(&wc);  // fails harmlessly when already registered
    hwnd = CreateWindowA(wc.lpszClassName, "driver test", WS_POPUP | (visible ? WS_VISIBLE : 0), 0, 0, 64, 48,
                         nullptr, nullptr, wc.hInstance, nullptr);
    dc = GetDC(hwnd);
  }
  ~TestWindow() {
    ReleaseDC(hwnd, dc);
    DestroyWindow(hwnd);
  }
  HWND hwnd;
  HDC dc;
};

inline PIXELFORMATDESCRIPTOR Descriptor() {
  PIXELFORMATDESCRIPTOR pfd = {};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cDepthBits = 24;
  return pfd;
}

// A window whose device context already has GDI32's pixel format: GDI32 can swap it.
struct FormattedWindow : TestWindow {
  FormattedWindow() {
    PIXELFORMATDESCRIPTOR pfd = Descriptor();
    format = ChoosePixelFormat(dc, &pfd);
    set = SetPixelFormat(dc, format, &pfd);
  }
  int format;
  BOOL set;
};

}  // namespace

#endif  // DREVIK_TESTS_DRIVER_TEST_WINDOW_H
