// The control subsystem's one record of process-wide state (control/process.h).
#include "control/process.h"

ControlProcessState& ControlProcess() {
  // Never destroyed: the package's finalization may run after the module's static destructors.
  static ControlProcessState* state = new ControlProcessState;
  return *state;
}
