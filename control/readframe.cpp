// TDrevik::ReadFrame: one frame rendered as a paint renders it, read back from the back buffer
// with glReadPixels and handed over top row first.
#include "control/control.h"

#include <algorithm>
#include <vector>

namespace {
const GLenum GL_PACK_ALIGNMENT = 0x0D05, GL_RGBA = 0x1908, GL_UNSIGNED_BYTE = 0x1401;
typedef void(WINAPI* ReadPixelsFn)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*);
}  // namespace

int TDrevik::ReadFrame(void* rgba, int bufferSize) {
  if (!FRC || !rgba) return 0;
  int width = ClientWidth(), height = ClientHeight();
  if (width <= 0 || height <= 0) return 0;
  long long size = 4LL * width * height;
  if (bufferSize < size) return 0;
  auto readPixels = DriverEntry<ReadPixelsFn>("glReadPixels");
  if (!readPixels) {
    GLError("ReadFrame: the driver has no glReadPixels");
    return 0;
  }

  RenderFrame();
  // A paint handler may have turned the context off or changed the size.
  if (!FRC || ClientWidth() != width || ClientHeight() != height) return 0;
  MakeOwnContextCurrent();

  // Rows of 4-byte pixels are whole at any pack alignment up to 4; the caller's own alignment
  // is given back afterwards.
  GLint alignment = 4;
  dvkGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  if (alignment > 4) dvkPixelStorei(GL_PACK_ALIGNMENT, 4);
  auto* bytes = static_cast<unsigned char*>(rgba);
  readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
  if (alignment > 4) dvkPixelStorei(GL_PACK_ALIGNMENT, alignment);

  // GL's rows run bottom-up: turn them over in place.
  size_t row = size_t(width) * 4;
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(bytes + top * row, bytes + (top + 1) * row, bytes + bottom * row);
  return int(size);
}
