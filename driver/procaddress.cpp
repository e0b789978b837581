// dvkGetProcAddress: any entry point of the bound driver beyond the entries of the table, looked up at
// the call, so the binding of the table and its required/optional rule stay untouched.
#include "driver/driver.h"

PROC WINAPI dvkGetProcAddress(const char* name) {
  if (!DriverHandle || !name) return nullptr;
  if (FARPROC own = GetProcAddress(DriverHandle, name)) return own;
  // Extension entries are known only to the driver's own look-up (with a context current).
  auto lookup = reinterpret_cast<PROC(WINAPI*)(LPCSTR)>(
      reinterpret_cast<void*>(GetProcAddress(DriverHandle, "wglGetProcAddress")));
  return lookup ? lookup(name) : nullptr;
}
