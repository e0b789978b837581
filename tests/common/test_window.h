// Real windows for the driver tests and the benchmarks (gl_window.h): a popup window with a
// private device context, and one whose device context already has GDI32's pixel format.
#ifndef DREVIK_TESTS_COMMON_TEST_WINDOW_H
#define DREVIK_TESTS_COMMON_TEST_WINDOW_H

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
    hwnd = CreateWindowA(wc.lpszClassName, "driver test", WS_POPUP | (visible ? WS_VISIBLE : 0), 0,
                         0, 64, 48, nullptr, nullptr, wc.hInstance, nullptr);
    dc = hwnd ? GetDC(hwnd) : nullptr;
  }
  ~TestWindow() {
    if (dc) ReleaseDC(hwnd, dc);
    if (hwnd) DestroyWindow(hwnd);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  HWND hwnd;
  HDC dc;
};

// A double-buffered RGBA window format with the given colour and depth bits.
inline PIXELFORMATDESCRIPTOR Descriptor(BYTE colorBits = 32, BYTE depthBits = 24) {
  PIXELFORMATDESCRIPTOR pfd = {};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = colorBits;
  pfd.cDepthBits = depthBits;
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

#endif  // DREVIK_TESTS_COMMON_TEST_WINDOW_H
