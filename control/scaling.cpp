// TDrevik at another DPI: its window scales like any control's, and the viewport and ReadFrame
// follow the new client size through WM_SIZE; a 3dfx size is the driver's fixed screen size in
// physical pixels and is never scaled.
#include "control/control.h"

void TDrevik::ChangeScale(int M, int D) {
  if (!FFullScreen.FSizeSaved) {
    inherited::ChangeScale(M, D);
    return;
  }
  // The size put back when the mode ends is the designed one, at the new DPI.
  int left = ScaleValue(Left(), M, D), top = ScaleValue(Top(), M, D);
  FFullScreen.FSavedWidth = ScaleValue(Left() + FFullScreen.FSavedWidth, M, D) - left;
  FFullScreen.FSavedHeight = ScaleValue(Top() + FFullScreen.FSavedHeight, M, D) - top;
  SetBounds(left, top, Width(), Height());
}
