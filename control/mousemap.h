// The arithmetic of the full-screen mode's mouse handling, apart from the desktop calls: the
// cursor is mapped between the whole screen and the control in proportion, and the mouse
// acceleration is scaled by the control's share of the screen width. Signed 32-bit mapping with
// division truncating toward zero; unsigned 32-bit acceleration scaling.
#ifndef DREVIK_CONTROL_MOUSEMAP_H
#define DREVIK_CONTROL_MOUSEMAP_H

#include <windows.h>

// The screen and the control's client area in screen coordinates, as the mapping sees them.
struct MouseGeometry {
  int ScreenWidth, ScreenHeight;  // SM_CXSCREEN, SM_CYSCREEN
  int Width, Height;              // the control's Width and Height
  POINT Origin;                   // the control's client point (0, 0) on the screen
};

// A cursor anywhere on the screen to the same proportions over the control:
// x' = x * w / cx + ox. A screen without size leaves the cursor where it is.
inline POINT MapCursorIntoControl(POINT Cursor, const MouseGeometry& G) {
  if (G.ScreenWidth <= 0 || G.ScreenHeight <= 0) return Cursor;
  POINT p;
  p.x = Cursor.x * G.Width / G.ScreenWidth + G.Origin.x;
  p.y = Cursor.y * G.Height / G.ScreenHeight + G.Origin.y;
  return p;
}

// The inverse, from over the control back out to the whole screen: x' = (x - ox) * cx / w.
// A control without width or height has no proportions to map by: the cursor stays put.
inline POINT MapCursorOutOfControl(POINT Cursor, const MouseGeometry& G) {
  if (G.Width <= 0 || G.Height <= 0) return Cursor;
  POINT p;
  p.x = (Cursor.x - G.Origin.x) * G.ScreenWidth / G.Width;
  p.y = (Cursor.y - G.Origin.y) * G.ScreenHeight / G.Height;
  return p;
}

// The acceleration while the mouse is confined: acceleration * w / cx in unsigned 32-bit
// arithmetic (2 on a 640 pixel control of a 1024 pixel screen gives 1, and 1 gives 0).
// A screen without width leaves it unchanged.
inline int ScaleMouseAcceleration(int Acceleration, int Width, int ScreenWidth) {
  if (ScreenWidth == 0) return Acceleration;
  return static_cast<int>(static_cast<unsigned>(Acceleration) * static_cast<unsigned>(Width) /
                          static_cast<unsigned>(ScreenWidth));
}

#endif  // DREVIK_CONTROL_MOUSEMAP_H
