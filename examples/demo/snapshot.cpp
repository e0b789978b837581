// PNG output through stb_image_write.
#include "snapshot.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

bool WritePng(const std::string& FileName, int Width, int Height,
              const std::vector<unsigned char>& Pixels, std::string& Err) {
  if (Width <= 0 || Height <= 0 || Pixels.size() != size_t(Width) * Height * 4) {
    Err = "the frame has no pixels";
    return false;
  }
  // The frame's alpha is whatever the clear and the drawing left there; the picture is opaque.
  std::vector<unsigned char> rgb(size_t(Width) * Height * 3);
  for (size_t i = 0, o = 0; i < Pixels.size(); i += 4, o += 3) {
    rgb[o] = Pixels[i];
    rgb[o + 1] = Pixels[i + 1];
    rgb[o + 2] = Pixels[i + 2];
  }
  if (!stbi_write_png(FileName.c_str(), Width, Height, 3, rgb.data(), Width * 3)) {
    Err = "cannot write " + FileName;
    return false;
  }
  return true;
}
