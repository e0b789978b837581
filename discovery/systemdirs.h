// The two directory queries behind TGLICDList's default search path, started as the KERNEL32
// functions GetWindowsDirectoryA and GetSystemDirectoryA. They are variables so that a test
// program that links the driver list's library directly can stand in a query that fails;
// Drevik.dll does not export them, so nothing else in a process can redirect the search path.
#ifndef DREVIK_DISCOVERY_SYSTEMDIRS_H
#define DREVIK_DISCOVERY_SYSTEMDIRS_H

#include "Drevik.h"

// Writes the directory without a trailing backslash; returns its length, 0 on failure, or the
// size needed when the buffer is too small.
typedef UINT(WINAPI* TDirectoryQuery)(LPSTR buffer, UINT size);

extern TDirectoryQuery GLICDWindowsDirectoryQuery;
extern TDirectoryQuery GLICDSystemDirectoryQuery;

#endif
