// Packages of VCL35 (being written).
#include "vcl.h"
TPackageInfo ReadPackageInfo(const AnsiString&) { throw EPackageError("not yet"); }
HMODULE LoadPackage(const AnsiString&) { throw EPackageError("not yet"); }
void UnloadPackage(HMODULE) {}
void RegisterPackage(HMODULE) { throw EPackageError("not yet"); }
std::vector<TPackageInfo> LoadedPackages() { return {}; }
