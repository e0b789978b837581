// Real input for the tests that drive windows as a user would: SendInput to the focused window,
// the framework's own loop to handle what arrives, and the cursor's state to check afterwards.
#ifndef DREVIK_TESTS_REAL_INPUT_H
#define DREVIK_TESTS_REAL_INPUT_H

#include <gtest/gtest.h>

#include <functional>

#include "vcl.h"

inline void Send(INPUT in) { ASSERT_EQ(SendInput(1, &in, sizeof in), 1u); }
inline void Mouse(DWORD Flags, int DX = 0, int DY = 0, DWORD Data = 0) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dx = DX;
  in.mi.dy = DY;
  in.mi.mouseData = Data;
  in.mi.dwFlags = Flags;
  Send(in);
}
// A relative move, in pixels while it stays below the acceleration threshold.
inline void MouseBy(int DX, int DY) { Mouse(MOUSEEVENTF_MOVE, DX, DY); }
// An absolute move to a point of the screen (0..65535 across it).
inline void MouseTo(TPoint P) {
  Mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE,
        MulDiv(P.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1),
        MulDiv(P.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1));
}
inline void Wheel(int Delta) { Mouse(MOUSEEVENTF_WHEEL, 0, 0, DWORD(Delta)); }
inline void KeyStroke(WORD Key) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = Key;
  Send(in);
  in.ki.dwFlags = KEYEVENTF_KEYUP;
  Send(in);
}

// Handles what is waiting through the framework's own loop, with the form's navigation.
inline void Pump() { Application->ProcessMessages(); }
// Pumps until Done holds or a second has passed: input reaches the queue a little later.
inline bool PumpUntil(const std::function<bool()>& Done) {
  for (int i = 0; i < 100; i++) {
    Pump();
    if (Done()) return true;
    Sleep(10);
  }
  return Done();
}
inline void Settle() {
  Pump();
  Sleep(30);
  Pump();
}

inline TRect Clip() {
  RECT r;
  GetClipCursor(&r);
  return r;
}
inline TPoint Cursor() {
  POINT p;
  GetCursorPos(&p);
  return p;
}
// The cursor's display count: ShowCursor answers with the count after its change.
inline int CursorCount() {
  int count = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  return count;
}

#endif  // DREVIK_TESTS_REAL_INPUT_H
