// The driver state and its loader: loads the driver DLL named by a control, classifies it as 3dfx
// or not by that name, binds the 77 entries into DriverEntryTable and counts the controls that hold
// the binding (driver/driver.h says how several controls share it).
#include "driver/driver.h"

#include <cstring>

#define DVK_ENTRY_NAME(kind, result, prefix, name, params, args) #prefix #name,
const char* const DriverEntryName[DriverEntryCount] = {DVK_ENTRIES(DVK_ENTRY_NAME)};
#undef DVK_ENTRY_NAME

#define DVK_ENTRY_REQUIRED(kind, result, prefix, name, params, args) DVK_REQUIRED_##kind,
#define DVK_REQUIRED_REQ true
#define DVK_REQUIRED_OPT false
const bool DriverEntryRequired[DriverEntryCount] = {DVK_ENTRIES(DVK_ENTRY_REQUIRED)};
#undef DVK_ENTRY_REQUIRED

HMODULE DriverHandle = nullptr;
int DriverIs3dfx = 0;
DriverEntryTableT DriverEntryTable = {};
int DriverUseCount = 0;

namespace {

// Whether the name, lower-cased under the user's locale as the framework's AnsiLowerCase does,
// contains "3dfx" anywhere, directory part included.
int NameIs3dfx(const char* name) {
  size_t length = std::strlen(name);
  char* lower = new char[length + 1];
  std::memcpy(lower, name, length + 1);
  if (length) CharLowerBuffA(lower, static_cast<DWORD>(length));
  int found = std::strstr(lower, "3dfx") != nullptr ? 1 : 0;
  delete[] lower;
  return found;
}

// Looks up all 77 entries, whatever the earlier look-ups gave; true when every required one is there.
bool BindEntries(HMODULE module) {
  bool complete = true;
  for (int i = 0; i < DriverEntryCount; i++) {
    DriverEntryTable.slot[i] = GetProcAddress(module, DriverEntryName[i]);
    if (DriverEntryRequired[i] && !DriverEntryTable.slot[i]) complete = false;
  }
  return complete;
}

// The first control's load: exactly the calls of a lone control.
HMODULE LoadFirst(const char* name) {
  DriverHandle = LoadLibraryA(name);
  if (!DriverHandle) return nullptr;
  DriverIs3dfx = NameIs3dfx(name);
  if (BindEntries(DriverHandle)) {
    DriverUseCount = 1;
    return DriverHandle;
  }
  FreeLibrary(DriverHandle);
  DriverHandle = nullptr;
  return nullptr;
}

// A further control's load while a driver is bound: only the same module under a name of the
// same kind joins; anything else is refused and its module reference given back.
HMODULE LoadAnother(const char* name) {
  HMODULE module = LoadLibraryA(name);
  if (!module) return nullptr;
  bool same = module == DriverHandle && NameIs3dfx(name) == DriverIs3dfx;
  FreeLibrary(module);  // the binding keeps its own reference; this one is not needed
  if (!same) return nullptr;
  DriverUseCount++;
  return DriverHandle;
}

}  // namespace

HMODULE LoadDriver(const char* name) {
  if (!name) name = "";
  return DriverHandle ? LoadAnother(name) : LoadFirst(name);
}

void UnloadDriver() {
  if (!DriverHandle) return;
  if (--DriverUseCount > 0) return;
  DriverUseCount = 0;
  FreeLibrary(DriverHandle);
  DriverHandle = nullptr;
}

bool IsDriver3dfx() { return DriverIs3dfx != 0; }
