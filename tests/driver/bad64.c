/* A 64-bit DLL named like a driver: a 32-bit process cannot load it. */
__declspec(dllexport) void glBegin(unsigned int mode) { (void)mode; }
