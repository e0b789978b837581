// The package's entry points for VCL35: the unit's initialization and finalization, run by
// LoadPackage and UnloadPackage, and Register, which the designer calls to fill its palette.
// The framework finds them by their plain names (the DLL is linked with --kill-at).
#include "control/control.h"

namespace {
// How many times the unit was initialized and not yet finalized. Loading sets up no other state:
// the driver state starts empty and only a control's first paint loads a driver.
int InitCount = 0;
}  // namespace

extern "C" {

DVK_API void WINAPI Initialize() { ++InitCount; }

DVK_API void WINAPI Finalize() {
  if (InitCount > 0) --InitCount;
  // A control left in the full-screen mode still holds the cursor clip, the mouse acceleration
  // and its form's window procedure, which points into this DLL: give them back before the
  // package's code is unmapped.
  if (InitCount == 0) LeaveFullScreenModes();
}

DVK_API void WINAPI Register() {
  RegisterComponents("Ostrim", {TDrevik::StaticClass(), TGLICDList::StaticClass()});
}

// An application that loads the package with LoadLibrary, or links it directly, never runs
// Finalize: the desktop is still given back when the package goes. At FreeLibrary the modes end
// as at Finalize; at the process's end (Reserved non-null) only the desktop's settings are given
// back, since the windows, the drivers and the framework go with the process.
BOOL WINAPI DllMain(HINSTANCE, DWORD Reason, LPVOID Reserved) {
  if (Reason == DLL_PROCESS_DETACH) {
    if (Reserved)
      FreeConfinedMice();
    else
      LeaveFullScreenModes();
  }
  return TRUE;
}

}  // extern "C"
