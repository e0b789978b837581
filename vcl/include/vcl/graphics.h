// VCL35 colours: TColor, the named and system colours, their conversions, and the property kind
// of a TColor (written by name, or as $ and eight hex digits).
#pragma once
#include "sysutils.h"
#include "typinfo.h"

// A colour is 0x00BBGGRR for an RGB value, or 0x80000000 | COLOR_xxx for a system colour
// that ColorToRGB looks up with GetSysColor. clNone and clDefault are markers, not colours.
enum TColor : int {
  clBlack = 0x000000,
  clMaroon = 0x000080,
  clGreen = 0x008000,
  clOlive = 0x008080,
  clNavy = 0x800000,
  clPurple = 0x800080,
  clTeal = 0x808000,
  clGray = 0x808080,
  clSilver = 0xC0C0C0,
  clRed = 0x0000FF,
  clLime = 0x00FF00,
  clYellow = 0x00FFFF,
  clBlue = 0xFF0000,
  clFuchsia = 0xFF00FF,
  clAqua = 0xFFFF00,
  clWhite = 0xFFFFFF,
  clLtGray = clSilver,
  clDkGray = clGray,

  clScrollBar = int(0x80000000u | COLOR_SCROLLBAR),
  clBackground = int(0x80000000u | COLOR_BACKGROUND),
  clActiveCaption = int(0x80000000u | COLOR_ACTIVECAPTION),
  clInactiveCaption = int(0x80000000u | COLOR_INACTIVECAPTION),
  clMenu = int(0x80000000u | COLOR_MENU),
  clWindow = int(0x80000000u | COLOR_WINDOW),
  clWindowFrame = int(0x80000000u | COLOR_WINDOWFRAME),
  clMenuText = int(0x80000000u | COLOR_MENUTEXT),
  clWindowText = int(0x80000000u | COLOR_WINDOWTEXT),
  clCaptionText = int(0x80000000u | COLOR_CAPTIONTEXT),
  clActiveBorder = int(0x80000000u | COLOR_ACTIVEBORDER),
  clInactiveBorder = int(0x80000000u | COLOR_INACTIVEBORDER),
  clAppWorkSpace = int(0x80000000u | COLOR_APPWORKSPACE),
  clHighlight = int(0x80000000u | COLOR_HIGHLIGHT),
  clHighlightText = int(0x80000000u | COLOR_HIGHLIGHTTEXT),
  clBtnFace = int(0x80000000u | COLOR_BTNFACE),
  clBtnShadow = int(0x80000000u | COLOR_BTNSHADOW),
  clGrayText = int(0x80000000u | COLOR_GRAYTEXT),
  clBtnText = int(0x80000000u | COLOR_BTNTEXT),
  clInactiveCaptionText = int(0x80000000u | COLOR_INACTIVECAPTIONTEXT),
  clBtnHighlight = int(0x80000000u | COLOR_BTNHIGHLIGHT),
  cl3DDkShadow = int(0x80000000u | COLOR_3DDKSHADOW),
  cl3DLight = int(0x80000000u | COLOR_3DLIGHT),
  clInfoText = int(0x80000000u | COLOR_INFOTEXT),
  clInfoBk = int(0x80000000u | COLOR_INFOBK),

  clNone = 0x1FFFFFFF,
  clDefault = 0x20000000,
};

// A published TColor is a colour (tkColor), not an enumeration.
constexpr TTypeKind PropKindOf(TColor*) { return tkColor; }

// The RGB value (0x00BBGGRR) of a colour: system colours through GetSysColor, everything
// else (clNone included) unchanged.
VCL_API int ColorToRGB(TColor Color);
// The colour's name ("clRed") when it has one, otherwise "$" and eight hex digits.
VCL_API AnsiString ColorToString(TColor Color);
// A colour name (case ignored) or an integer ($hex or decimal); EConvertError otherwise.
VCL_API TColor StringToColor(const AnsiString& S);
VCL_API bool IdentToColor(const AnsiString& Ident, TColor& Color);
