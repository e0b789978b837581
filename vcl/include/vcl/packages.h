// VCL35 packages: DLLs that carry a description and their required packages as resources,
// loaded with their requirements first and initialized on load.
//
// A package DLL carries:
//   DESCRIPTION  RCDATA  the description, 16-bit (UTF-16LE) text, no terminator needed
//   PACKAGEINFO  RCDATA  8-bit text, one line per required package: "requires VCL35"
//                        (empty lines and lines starting with '#' are skipped); a DLL
//                        without this resource is not a package
// and may export, __stdcall with no arguments, under the plain name or as the compilers
// decorate it (Initialize@0, _Initialize@0):
//   Initialize   run by LoadPackage once the package and its requirements are loaded
//   Finalize     run by UnloadPackage before the DLL is freed
//   Register     run by RegisterPackage (the designer), calls RegisterComponents
// A required package NAME is looked for as NAME.bpl, then NAME.dll, in the requiring
// package's directory, then as NAME.dll along the DLL search path.
#pragma once
#include "classes.h"

struct TPackageInfo {
  AnsiString FileName;
  AnsiString Description;
  std::vector<AnsiString> Requires;
};

// Reads a package's resources without running any of its code. EPackageError when the
// file is missing or is not a package.
VCL_API TPackageInfo ReadPackageInfo(const AnsiString& FileName);
// Loads a package and, first, its required packages; runs Initialize on the first load.
// On any failure (missing file, not a package, required package missing or failing, an
// exception from Initialize) raises EPackageError and leaves nothing loaded.
VCL_API HMODULE LoadPackage(const AnsiString& FileName);
// Runs Finalize on the last unload, drops the package's registered classes, frees it and
// then unloads the packages it required.
VCL_API void UnloadPackage(HMODULE Module);
// Calls the package's Register export; EPackageError when it has none.
VCL_API void RegisterPackage(HMODULE Module);
// The packages loaded through LoadPackage, in loading order.
VCL_API std::vector<TPackageInfo> LoadedPackages();
