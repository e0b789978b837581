// PNG output through stb_image_write.
#include "snapshot.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

bool WritePng(const std::string& FileName, int Width, int Height,
              const std::vector<unsigned char>& Pixels, std::string& Err) {
  if (Width <= 0 || Height <= 0 || Pixels.size() != size_t(Width) * Height * 3) {
    Err = "the frame has no pixels";
    return false;
  }
  // The picture's first row is the frame's top row.
  stbi_flip_vertically_on_write(1);
  if (!stbi_write_png(FileName.c_str(), Width, Height, 3, Pixels.data(), Width * 3)) {
    Err = "cannot write " + FileName;
    return false;
  }
  return true;
}
