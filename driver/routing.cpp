// The four routing functions: buffer swap and pixel-format choice, description and setting go to
// GDI32 first and to the driver's optional wgl entry only when GDI32 gave no answer. A 3dfx driver
// swaps alone: GDI32 is not asked to swap for it. With no driver bound they give GDI32's answer or 0.
#include "driver/driver.h"

BOOL WINAPI dvkSwapBuffers(HDC dc) {
  if (!DriverIs3dfx) {
    if (BOOL swapped = SwapBuffers(dc)) return swapped;
  }
  if (DriverHandle && DriverEntryTable.entry.SwapBuffers) return DriverEntryTable.entry.SwapBuffers(dc);
  return 0;
}

int WINAPI dvkChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* pfd) {
  if (int format = ChoosePixelFormat(dc, pfd)) return format;
  if (DriverHandle && DriverEntryTable.entry.ChoosePixelFormat)
    return DriverEntryTable.entry.ChoosePixelFormat(dc, pfd);
  return 0;
}

int WINAPI dvkDescribePixelFormat(HDC dc, int format, UINT size, PIXELFORMATDESCRIPTOR* pfd) {
  if (int highest = DescribePixelFormat(dc, format, size, pfd)) return highest;
  if (DriverHandle && DriverEntryTable.entry.DescribePixelFormat)
    return DriverEntryTable.entry.DescribePixelFormat(dc, format, size, pfd);
  return 0;
}

BOOL WINAPI dvkSetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* pfd) {
  if (BOOL set = SetPixelFormat(dc, format, pfd)) return set;
  if (DriverHandle && DriverEntryTable.entry.SetPixelFormat)
    return DriverEntryTable.entry.SetPixelFormat(dc, format, pfd);
  return 0;
}
