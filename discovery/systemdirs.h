// The two directory queries behind TGLICDList's default search path. They are variables so that
// a test can stand in a query that fails; the package starts them as the KERNEL32 functions
// GetWindowsDirectoryA and GetSystemDirectoryA.
#ifndef DREVIK_DISCOVERY_SYSTEMDIRS_H
#define DREVIK_DISCOVERY_SYSTEMDIRS_H

#include "Drevik.h"

// Writes the directory without a trailing backslash; returns its length, 0 on failure, or the
// size needed when the buffer is too small.
typedef UINT(WINAPI* TDirectoryQuery)(LPSTR buffer, UINT size);

extern DVK_API TDirectoryQuery GLICDWindowsDirectoryQuery;
extern DVK_API TDirectoryQuery GLICDSystemDirectoryQuery;

#endif
