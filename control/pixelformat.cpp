// The pixel-format flags: one table giving each TGLFlag its PFD_ bit in the descriptor and its
// WGL_ARB_pixel_format attribute, or none, and the descriptor and attribute list built from it.
#include <cstring>

#include "control/creation.h"

namespace {

// WGL_ARB_pixel_format.
const int WGL_DRAW_TO_WINDOW_ARB = 0x2001, WGL_DRAW_TO_BITMAP_ARB = 0x2002,
          WGL_SWAP_METHOD_ARB = 0x2007, WGL_SUPPORT_GDI_ARB = 0x200F,
          WGL_SUPPORT_OPENGL_ARB = 0x2010, WGL_DOUBLE_BUFFER_ARB = 0x2011, WGL_STEREO_ARB = 0x2012,
          WGL_SWAP_EXCHANGE_ARB = 0x2028, WGL_SWAP_COPY_ARB = 0x2029;

// One row a flag: its descriptor bit, and the attribute and value it asks for through
// wglChoosePixelFormatARB (attribute 0: the flag has none). The rows with an attribute come
// first, in the order the attribute list names them; of two rows with the same attribute the
// first set one is asked for, so f_SWAP_EXCHANGE wins over f_SWAP_COPY.
struct FlagRow {
  TGLFlag Flag;
  DWORD Bit;
  int Attribute, Value;
};
constexpr FlagRow Flags[] = {
    {f_DRAW_TO_WINDOW, PFD_DRAW_TO_WINDOW, WGL_DRAW_TO_WINDOW_ARB, TRUE},
    {f_DRAW_TO_BITMAP, PFD_DRAW_TO_BITMAP, WGL_DRAW_TO_BITMAP_ARB, TRUE},
    {f_SUPPORT_GDI, PFD_SUPPORT_GDI, WGL_SUPPORT_GDI_ARB, TRUE},
    {f_SUPPORT_OPENGL, PFD_SUPPORT_OPENGL, WGL_SUPPORT_OPENGL_ARB, TRUE},
    {f_DOUBLEBUFFER, PFD_DOUBLEBUFFER, WGL_DOUBLE_BUFFER_ARB, TRUE},
    {f_STEREO, PFD_STEREO, WGL_STEREO_ARB, TRUE},
    {f_SWAP_EXCHANGE, PFD_SWAP_EXCHANGE, WGL_SWAP_METHOD_ARB, WGL_SWAP_EXCHANGE_ARB},
    {f_SWAP_COPY, PFD_SWAP_COPY, WGL_SWAP_METHOD_ARB, WGL_SWAP_COPY_ARB},
    {f_GENERIC_ACCELERATED, PFD_GENERIC_ACCELERATED, 0, 0},
    {f_GENERIC_FORMAT, PFD_GENERIC_FORMAT, 0, 0},
    {f_NEED_PALETTE, PFD_NEED_PALETTE, 0, 0},
    {f_NEED_SYSTEM_PALETTE, PFD_NEED_SYSTEM_PALETTE, 0, 0},
    {f_SWAP_LAYER_BUFFERS, PFD_SWAP_LAYER_BUFFERS, 0, 0},
};

// Every flag has exactly one row.
constexpr bool OneRowEach() {
  for (int flag = TGLFlags::Low; flag <= TGLFlags::High; flag++) {
    int rows = 0;
    for (const FlagRow& row : Flags) rows += row.Flag == flag;
    if (rows != 1) return false;
  }
  return sizeof Flags / sizeof Flags[0] == TGLFlags::High + 1;
}
static_assert(OneRowEach(), "one row per TGLFlag");

}  // namespace

PIXELFORMATDESCRIPTOR Descriptor(const PixelFormatRequest& Format) {
  PIXELFORMATDESCRIPTOR pfd;
  std::memset(&pfd, 0, sizeof pfd);
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  for (const FlagRow& row : Flags)
    if (Format.Flags.Contains(row.Flag)) pfd.dwFlags |= row.Bit;
  pfd.iPixelType = Format.PixelType == pt_TYPE_RGBA ? PFD_TYPE_RGBA : PFD_TYPE_COLORINDEX;
  pfd.cColorBits = BYTE(Format.ColorBits & 0xFF);
  pfd.cAlphaBits = BYTE(Format.AlphaBits & 0xFF);
  pfd.cAccumBits = BYTE(Format.AccumBits & 0xFF);
  pfd.cDepthBits = BYTE(Format.DepthBits & 0xFF);
  pfd.cStencilBits = BYTE(Format.StencilBits & 0xFF);
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

void AppendFlagAttributes(TGLFlags Set, std::vector<int>& Attributes) {
  int given[sizeof Flags / sizeof Flags[0]] = {};
  int count = 0;
  for (const FlagRow& row : Flags) {
    if (!row.Attribute || !Set.Contains(row.Flag)) continue;
    bool named = false;
    for (int i = 0; i < count; i++) named = named || given[i] == row.Attribute;
    if (named) continue;
    given[count++] = row.Attribute;
    Attributes.insert(Attributes.end(), {row.Attribute, row.Value});
  }
}
