// The full-screen tests' helpers: the desktop's state read and set, the message pump, the journal
// count, and the fixture's shared window.
#include "fullscreen_fixture.h"

void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }

TRect Clip() {
  RECT r;
  GetClipCursor(&r);
  return r;
}
TPoint Cursor() {
  POINT p;
  GetCursorPos(&p);
  return p;
}
MouseParams Mouse() {
  MouseParams m = {0, 0, 0};
  SystemParametersInfoA(SPI_GETMOUSE, 0, m.data(), 0);
  return m;
}
void SetMouse(MouseParams m) { SystemParametersInfoA(SPI_SETMOUSE, 0, m.data(), 0); }

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}
void Settle() {
  Pump();
  Sleep(30);
  Pump();
}

int CallsOf(const rec::Driver& driver, const std::string& entry) {
  std::vector<std::string> names = driver.Names();
  return int(std::count(names.begin(), names.end(), entry));
}

VCL_DEFINE_CLASS(TProbeForm)

TForm* FullScreenTest::other = nullptr;
