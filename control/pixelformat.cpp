// The pixel-format descriptor that a TDrevik asks the driver for, and the one table that maps
// each TGLFlag to its PFD_ bit.
#include "control/creation.h"

#include <cstring>

namespace {

// The PFD_ bit of each TGLFlag, in the order of the enumeration.
const DWORD FlagBits[] = {
    PFD_DOUBLEBUFFER,         // f_DOUBLEBUFFER          0x1
    PFD_DRAW_TO_BITMAP,       // f_DRAW_TO_BITMAP        0x8
    PFD_DRAW_TO_WINDOW,       // f_DRAW_TO_WINDOW        0x4
    PFD_GENERIC_ACCELERATED,  // f_GENERIC_ACCELERATED   0x1000
    PFD_GENERIC_FORMAT,       // f_GENERIC_FORMAT        0x40
    PFD_NEED_PALETTE,         // f_NEED_PALETTE          0x80
    PFD_NEED_SYSTEM_PALETTE,  // f_NEED_SYSTEM_PALETTE   0x100
    PFD_SUPPORT_GDI,          // f_SUPPORT_GDI           0x10
    PFD_SUPPORT_OPENGL,       // f_SUPPORT_OPENGL        0x20
    PFD_STEREO,               // f_STEREO                0x2
    PFD_SWAP_COPY,            // f_SWAP_COPY             0x400
    PFD_SWAP_EXCHANGE,        // f_SWAP_EXCHANGE         0x200
    PFD_SWAP_LAYER_BUFFERS,   // f_SWAP_LAYER_BUFFERS    0x800
};
static_assert(sizeof(FlagBits) / sizeof(FlagBits[0]) == TGLFlags::High + 1, "one bit per TGLFlag");

}  // namespace

PIXELFORMATDESCRIPTOR Descriptor(const PixelFormatRequest& Format) {
  PIXELFORMATDESCRIPTOR pfd;
  std::memset(&pfd, 0, sizeof pfd);
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  for (int flag = TGLFlags::Low; flag <= TGLFlags::High; flag++)
    if (Format.Flags.Contains(TGLFlag(flag))) pfd.dwFlags |= FlagBits[flag];
  pfd.iPixelType = Format.PixelType == pt_TYPE_RGBA ? PFD_TYPE_RGBA : PFD_TYPE_COLORINDEX;
  pfd.cColorBits = BYTE(Format.ColorBits & 0xFF);
  pfd.cAlphaBits = BYTE(Format.AlphaBits & 0xFF);
  pfd.cAccumBits = BYTE(Format.AccumBits & 0xFF);
  pfd.cDepthBits = BYTE(Format.DepthBits & 0xFF);
  pfd.cStencilBits = BYTE(Format.StencilBits & 0xFF);
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}
