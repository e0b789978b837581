// The control subsystem's process-wide state, in one record beside the driver binding's own
// (driver/driver.h: DriverState, with the bound module, the entry table, the count of holders,
// the 3dfx classification and the extension entries). Every control lives on the one thread that
// owns the windows, so nothing here is locked.
#ifndef DREVIK_CONTROL_PROCESS_H
#define DREVIK_CONTROL_PROCESS_H

#include <vector>

#include "Drevik.h"

struct DestroyHandlerRun;
class ContextUse;

struct ControlProcessState {
  // The control whose context this package made current last; null when none is current.
  TDrevik* CurrentContextOwner = nullptr;
  // Every TDrevik in the process, in the order they were made (share groups look through them,
  // and a control going away clears every ShareWith that names it).
  std::vector<TDrevik*> LiveControls;
  // Controls that hold a form subclassed or the mouse confined, in the order they took it, so
  // that the package's finalization can give everything back before its code goes away.
  std::vector<TDrevik*> Engaged;
  // The running OnGLDestroy handlers and the pieces of context work under way, innermost first.
  DestroyHandlerRun* InnermostDestroyRun = nullptr;
  ContextUse* InnermostUse = nullptr;
  // How many of the controls' event handlers are running, innermost and outer ones together.
  int RunningHandlers = 0;
};

// The one record. Made at its first use and never destroyed, so that the package's finalization
// and its DLL_PROCESS_DETACH still find it after the module's static objects are gone.
ControlProcessState& ControlProcess();

#endif  // DREVIK_CONTROL_PROCESS_H
