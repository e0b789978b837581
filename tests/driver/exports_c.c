/* The exports seen from a C caller through the import library of Drevik.dll. */
#include "Drevik.h"

typedef void (*DrevikAnyFn)(void);

/* The address of every dvk driver function as a C caller links it, in list order, then
 * dvkGetProcAddress, dvkLoadProc and dvkVersionString; returns how many were written. */
int DrevikExportsFromC(DrevikAnyFn* out) {
  int n = 0;
#define DVK_ADDRESS(kind, result, prefix, name, params, args) out[n++] = (DrevikAnyFn)&dvk##name;
  DVK_ENTRIES(DVK_ADDRESS)
#undef DVK_ADDRESS
  out[n++] = (DrevikAnyFn)&dvkGetProcAddress;
  out[n++] = (DrevikAnyFn)&dvkLoadProc;
  out[n++] = (DrevikAnyFn)&dvkVersionString;
  return n;
}

/* The loader type of glad, GLFW and SDL, which a C caller assigns dvkLoadProc to without a cast. */
typedef void (*GenericProc)(void);
typedef GenericProc (*LoaderProc)(const char* name);

/* Calls that are safe with no driver bound, made from C: the routing functions and the look-ups,
 * dvkLoadProc through a loader library's function type. */
int DrevikUnboundCallsFromC(void) {
  PIXELFORMATDESCRIPTOR pfd = {.nSize = sizeof pfd, .nVersion = 1};
  LoaderProc load = dvkLoadProc;
  return dvkChoosePixelFormat(NULL, &pfd) + dvkSwapBuffers(NULL) +
         (dvkGetProcAddress("glBegin") != NULL) + (load("glBegin") != NULL);
}

/* The package's version text as a C caller gets it; the macro works in a C #if too. */
#if !DREVIK_VERSION_AT_LEAST(1, 0, 0)
#error "DREVIK_VERSION_AT_LEAST(1, 0, 0) fails in C"
#endif
const char* DrevikVersionFromC(void) { return dvkVersionString(); }
