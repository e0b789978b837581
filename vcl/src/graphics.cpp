// Colour conversions of VCL35: RGB values, system colours and colour names, and the colour's row
// in the table of property kinds.
#include "vcl/graphics.h"
#include "propkinds.h"

namespace {
// Every named colour once; where two names share a value the first is the one written.
const struct {
  TColor Value;
  const char* Name;
} ColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};
}  // namespace

int ColorToRGB(TColor Color) {
  if (static_cast<unsigned int>(Color) & 0x80000000u) return int(GetSysColor(Color & 0xFF));
  return Color;
}

AnsiString ColorToString(TColor Color) {
  for (const auto& c : ColorNames)
    if (c.Value == Color) return c.Name;
  return "$" + IntToHex(static_cast<unsigned int>(Color), 8);
}

bool IdentToColor(const AnsiString& Ident, TColor& Color) {
  for (const auto& c : ColorNames)
    if (SameText(Ident, c.Name)) {
      Color = c.Value;
      return true;
    }
  return false;
}

TColor StringToColor(const AnsiString& S) {
  TColor c;
  if (IdentToColor(Trim(S), c)) return c;
  return static_cast<TColor>(StrToInt(S));
}

namespace {
// A colour property's text is the colour's name, else $ and eight hex digits; any 32-bit integer
// is read.
struct ColorKind : Ordinal {
  static AnsiString TypeName(const TPropInfo*) { return "TColor"; }
  static long long ParseOrd(const TPropInfo* Prop, const AnsiString& Text) {
    TColor c;
    if (IdentToColor(Text, c)) return c;
    long long v;
    if (!ParseWide(Text, v) || v < -0x80000000LL || v > 0xFFFFFFFFLL) BadPropValue(Prop, Text);
    return static_cast<int>(static_cast<unsigned int>(v));
  }
  static AnsiString Text(const TPropInfo*, const TPropValue& Value) {
    return ColorToString(static_cast<TColor>(Value.Ord));
  }
};

[[maybe_unused]] const bool ColorKindSet = (PropKinds[tkColor] = RowOf<ColorKind>(), true);
}  // namespace
