// VCL35 high DPI: the Screen object, which gives the system's pixels per inch, and the scaling
// rule that forms and controls follow when a form file or a new monitor asks for another DPI.
//
// A form's PixelsPerInch is the DPI its positions and sizes are in. A form file written at
// another DPI than the one the form lives at is scaled once it is read (TForm::Scaled), and a
// form that receives WM_DPICHANGED takes the suggested rectangle and scales its controls.
// Programs declare per-monitor DPI awareness in their manifests; a program that does not is
// scaled by the system as a bitmap instead.
#pragma once
#include "forms.h"

// Value * M / D, rounded half away from zero as Win32 MulDiv rounds; D must not be 0.
// Controls scale their edges with it, not their widths, so that neighbours stay neighbours.
VCL_API int ScaleValue(int Value, int M, int D);

class VCL_API TScreen : public TComponent {
  VCL_CLASS(TScreen, TComponent)
  explicit TScreen(TComponent* AOwner);

  // Logical pixels per inch of the screen: GetDeviceCaps(LOGPIXELSY) of the screen's device
  // context, read on first use and kept, as the system's DPI changes only with a new logon.
  // Under Wine it follows the LogPixels value of HKCU\Control Panel\Desktop.
  int PixelsPerInch();

 private:
  int FPixelsPerInch = 0;
};

extern VCL_API TScreen* Screen;
