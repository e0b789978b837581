// dvkGetProcAddress and dvkLoadProc: any entry point of the bound driver beyond the entries of the
// table, looked up at the call, so the binding of the table and its required/optional rule stay
// untouched. One look-up, two calling conventions: stdcall for the package's own style, plain C
// for loader libraries. The extension entries of the control's features go through the same
// look-up once per binding and are kept with it.
#include <cstdint>
#include <cstring>

#include "driver/driver.h"

namespace {

// What some drivers' wglGetProcAddress returns, instead of null, for a name they do not know.
const intptr_t FailureAnswers[] = {1, 2, 3, -1};

bool IsFailureAnswer(PROC answer) {
  for (intptr_t failure : FailureAnswers)
    if (reinterpret_cast<intptr_t>(answer) == failure) return true;
  return false;
}

// Names below this address are no names: GetProcAddress would take such a value (a small
// integer passed by mistake) as an ordinal and answer with an unrelated entry.
const uintptr_t LowestName = 0x10000;

PROC LookUp(const char* name) {
  if (!DriverState.DriverHandle || reinterpret_cast<uintptr_t>(name) < LowestName) return nullptr;
  if (FARPROC own = GetProcAddress(DriverState.DriverHandle, name)) return own;
  // Extension entries are known only to the driver's own look-up (with a context current).
  auto lookup = reinterpret_cast<PROC(WINAPI*)(LPCSTR)>(
      reinterpret_cast<void*>(GetProcAddress(DriverState.DriverHandle, "wglGetProcAddress")));
  PROC answer = lookup ? lookup(name) : nullptr;
  return IsFailureAnswer(answer) ? nullptr : answer;
}

// A name and the other name that will do (null: none), as the rows of DVK_EXTENSION_ENTRIES and
// DVK_WGL_EXTENSIONS give them.
struct NamePair {
  const char* Name;
  const char* OtherName;
};
#define DVK_NAME_PAIR(row, name, otherName) {name, otherName},
const NamePair ExtensionNames[DriverExtensionCount] = {DVK_EXTENSION_ENTRIES(DVK_NAME_PAIR)};
const NamePair WglExtensionNames[DriverWglExtensionCount] = {DVK_WGL_EXTENSIONS(DVK_NAME_PAIR)};
#undef DVK_NAME_PAIR

}  // namespace

FARPROC DriverExtensionEntry(DriverExtension which) {
  if (!DriverState.DriverHandle) return nullptr;
  if (!DriverState.DriverExtensions.LookedUp[which]) {
    PROC entry = LookUp(ExtensionNames[which].Name);
    if (!entry && ExtensionNames[which].OtherName) entry = LookUp(ExtensionNames[which].OtherName);
    DriverState.DriverExtensions.Entry[which] = reinterpret_cast<FARPROC>(entry);
    DriverState.DriverExtensions.LookedUp[which] = true;
  }
  return DriverState.DriverExtensions.Entry[which];
}

namespace {

// Whether the space-separated list holds name as a whole word.
bool Names(const char* list, const char* name) {
  if (!list || !name) return false;
  size_t length = std::strlen(name);
  for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length) {
    bool starts = at == list || at[-1] == ' ';
    bool ends = at[length] == 0 || at[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}
}  // namespace

void RecordWglExtensions(const char* list) {
  for (int i = 0; i < DriverWglExtensionCount; ++i)
    DriverState.DriverExtensions.Offers[i] =
        Names(list, WglExtensionNames[i].Name) || Names(list, WglExtensionNames[i].OtherName);
}

void RecordProbe(DriverProbe outcome) {
  DriverState.DriverExtensions.Probe = outcome;
  if (outcome != ProbeFailed) return;
  DriverState.DriverExtensions.LookedUp[DriverExtension_ChoosePixelFormatARB] = true;
  DriverState.DriverExtensions.LookedUp[DriverExtension_CreateContextAttribsARB] = true;
}

PROC WINAPI dvkGetProcAddress(const char* name) { return LookUp(name); }

dvkProc dvkLoadProc(const char* name) {
  return reinterpret_cast<dvkProc>(reinterpret_cast<void*>(LookUp(name)));
}
