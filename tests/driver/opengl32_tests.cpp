// The binding through Wine's real opengl32.dll (Mesa's llvmpipe underneath): pixel format,
// context and drawing on a real window through the dvk functions, and a pixel read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "driver/driver.h"
#include "driver_fixture.h"
#include "test_window.h"

namespace {

using RealDriver = DriverBinding;

const GLenum kRenderer = 0x1F01, kColorBufferBit = 0x4000, kRgba = 0x1908, kUnsignedByte = 0x1401;
using ReadPixelsFn = void(WINAPI*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*);

TEST_F(RealDriver, Opengl32ClearsAWindowAndReadsThePixelBack) {
  ASSERT_NE(LoadDriver("opengl32.dll"), nullptr);
  EXPECT_FALSE(IsDriver3dfx());
  TestWindow w(true);
  PIXELFORMATDESCRIPTOR pfd = Descriptor();
  int format = dvkChoosePixelFormat(w.dc, &pfd);
  ASSERT_NE(format, 0);
  // The window needs its pixel format before dvkCreateContext, which fails on a device context
  // without one.
  ASSERT_NE(dvkSetPixelFormat(w.dc, format, &pfd), 0);
  PIXELFORMATDESCRIPTOR described = {};
  // The return value is the highest format index the device context offers, not a plain success
  // flag, so it can't be below the chosen index.
  EXPECT_GE(dvkDescribePixelFormat(w.dc, format, sizeof described, &described), format);
  EXPECT_TRUE(described.dwFlags & PFD_SUPPORT_OPENGL);
  HGLRC rc = dvkCreateContext(w.dc);
  ASSERT_NE(rc, nullptr);
  ASSERT_NE(dvkMakeCurrent(w.dc, rc), 0);

  // glGetString answers only while a context is current, so this must follow dvkMakeCurrent.
  const char* renderer = reinterpret_cast<const char*>(dvkGetString(kRenderer));
  ASSERT_NE(renderer, nullptr);
  EXPECT_GT(std::string(renderer).size(), 0u);
  auto readPixels =
      reinterpret_cast<ReadPixelsFn>(reinterpret_cast<void*>(dvkGetProcAddress("glReadPixels")));
  ASSERT_NE(readPixels, nullptr);

  dvkViewport(0, 0, 64, 48);
  dvkClearColor(0.2f, 0.4f, 0.6f, 1.0f);
  dvkClear(kColorBufferBit);
  dvkFinish();
  unsigned char pixel[4] = {};
  readPixels(10, 10, 1, 1, kRgba, kUnsignedByte, pixel);
  EXPECT_EQ(dvkGetError(), 0u);
  // Each colour channel is scaled by 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153, with one
  // step allowed for rounding.
  EXPECT_NEAR(pixel[0], 51, 1);
  EXPECT_NEAR(pixel[1], 102, 1);
  EXPECT_NEAR(pixel[2], 153, 1);
  // Swapping comes after the read, as it may leave the back buffer's contents undefined.
  EXPECT_NE(dvkSwapBuffers(w.dc), 0);

  // The context is released and deleted while the driver is still bound, because both calls go
  // through its entries.
  dvkMakeCurrent(nullptr, nullptr);
  EXPECT_NE(dvkDeleteContext(rc), 0);
  UnloadDriver();
  EXPECT_EQ(DriverState.DriverHandle, nullptr);
}

}  // namespace
