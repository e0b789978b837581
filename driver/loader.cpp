// The driver state and its loader: loads the driver DLL named by a control, classifies it as 3dfx
// or not by that name, binds every entry into the entry table of DriverState and counts the
// controls that hold the binding (driver/driver.h says how several controls share it). While
// nothing is bound the plain slots hold do-nothing entries, so a wrapper called then returns 0
// instead of jumping through a null or freed address.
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

namespace {

template <class... Args>
inline void Ignore(const Args&...) {}

// T() for every result type: 0, null, GL_FALSE, or nothing for void.
template <class T>
inline T NothingBound() {
  return T();
}

// The do-nothing entry of each required slot: the entry's own stdcall signature, so it pops the
// caller's arguments as the driver's entry would.
#define DVK_UNBOUND_ENTRY_REQ(result, name, params, args) \
  result WINAPI Unbound##name params {                    \
    Ignore args;                                          \
    return NothingBound<result>();                        \
  }
#define DVK_UNBOUND_ENTRY_OPT(result, name, params, args)
#define DVK_UNBOUND_ENTRY(kind, result, prefix, name, params, args) \
  DVK_UNBOUND_ENTRY_##kind(result, name, params, args)
DVK_ENTRIES(DVK_UNBOUND_ENTRY)
#undef DVK_UNBOUND_ENTRY
#undef DVK_UNBOUND_ENTRY_OPT
#undef DVK_UNBOUND_ENTRY_REQ

}  // namespace

#define DVK_UNBOUND_SLOT_REQ(name) &Unbound##name,
#define DVK_UNBOUND_SLOT_OPT(name) nullptr,
#define DVK_UNBOUND_SLOT(kind, result, prefix, name, params, args) DVK_UNBOUND_SLOT_##kind(name)
constexpr DriverEntryTableT DriverUnboundTable = {{DVK_ENTRIES(DVK_UNBOUND_SLOT)}};
#undef DVK_UNBOUND_SLOT
#undef DVK_UNBOUND_SLOT_OPT
#undef DVK_UNBOUND_SLOT_REQ

// Constant-initialised: no code runs at load time.
DriverBindingState DriverState = {DriverUnboundTable, nullptr, 0, 0, {}, 0, -1};

namespace {

// Whether the name, lower-cased under the user's locale as the framework's AnsiLowerCase does,
// contains "3dfx" anywhere, directory part included.
bool NameIs3dfx(const char* name) {
  size_t length = std::strlen(name);
  char* lower = new char[length + 1];
  std::memcpy(lower, name, length + 1);
  if (length) CharLowerBuffA(lower, static_cast<DWORD>(length));
  bool found = std::strstr(lower, "3dfx") != nullptr;
  delete[] lower;
  return found;
}

// Looks up every entry, whatever the earlier look-ups gave; true when every required one is there,
// else the first one missing is noted.
bool BindEntries(HMODULE module) {
  bool complete = true;
  for (int i = 0; i < DriverEntryCount; i++) {
    DriverState.DriverEntryTable.slot[i] = GetProcAddress(module, DriverEntryName[i]);
    if (!DriverEntryRequired[i] || DriverState.DriverEntryTable.slot[i]) continue;
    if (complete) DriverState.DriverMissingEntry = i;
    complete = false;
  }
  return complete;
}

// The other half of BindEntries: each required slot gets its do-nothing entry back, so no wrapper
// can reach the module about to be freed. The optional slots keep what they hold; their routing
// functions ask them only while a driver is bound.
void UnbindEntries() {
  for (int i = 0; i < DriverEntryCount; i++)
    if (DriverEntryRequired[i]) DriverState.DriverEntryTable.slot[i] = DriverUnboundTable.slot[i];
  // The next binding looks its extension entries up again, with a temporary context of its own.
  DriverState.DriverExtensions = DriverExtensionState();
}

// The first control's load: exactly the calls of a lone control.
HMODULE LoadFirst(const char* name) {
  DriverState.DriverHandle = LoadLibraryA(name);
  if (!DriverState.DriverHandle) {
    DriverState.DriverLoadError = GetLastError();
    return nullptr;
  }
  DriverState.DriverIs3dfx = NameIs3dfx(name) ? 1 : 0;
  if (BindEntries(DriverState.DriverHandle)) {
    DriverState.DriverUseCount = 1;
    return DriverState.DriverHandle;
  }
  UnbindEntries();
  FreeLibrary(DriverState.DriverHandle);
  DriverState.DriverHandle = nullptr;
  return nullptr;
}

// A further control's load while a driver is bound: only the same module under a name of the
// same kind joins; anything else is refused and its module reference given back.
HMODULE LoadAnother(const char* name) {
  HMODULE module = LoadLibraryA(name);
  if (!module) {
    DriverState.DriverLoadError = GetLastError();
    return nullptr;
  }
  bool same =
      module == DriverState.DriverHandle && NameIs3dfx(name) == (DriverState.DriverIs3dfx != 0);
  FreeLibrary(module);  // the binding keeps its own reference; this one is not needed
  if (!same) return nullptr;
  DriverState.DriverUseCount++;
  return DriverState.DriverHandle;
}

}  // namespace

HMODULE LoadDriver(const char* name) {
  if (!name) name = "";
  DriverState.DriverLoadError = 0;
  DriverState.DriverMissingEntry = -1;
  return DriverState.DriverHandle ? LoadAnother(name) : LoadFirst(name);
}

void UnloadDriver() {
  if (!DriverState.DriverHandle) return;
  if (--DriverState.DriverUseCount > 0) return;
  DriverState.DriverUseCount = 0;
  UnbindEntries();
  FreeLibrary(DriverState.DriverHandle);
  DriverState.DriverHandle = nullptr;
}

bool IsDriver3dfx() { return DriverState.DriverIs3dfx != 0; }
