// The process-wide OpenGL driver binding, inside the package: the driver state, the entry table the
// dvk wrappers call through, and the loader the controls use. Not exported from Drevik.dll.
//
// Several controls, one driver. Each control keeps the handle its own LoadDriver returned and
// calls UnloadDriver exactly once for it, after deleting its rendering context:
//
//   if (!FDriverHandle) FDriverHandle = LoadDriver(FGLICD.c_str());   // null: report, give up
//   ...
//   if (FDriverHandle) { UnloadDriver(); FDriverHandle = 0; }         // only if this control loaded
//
// The binding counts the controls that hold it (DriverUseCount):
// - The first LoadDriver (nothing bound) runs the whole load: LoadLibraryA of the name, the 3dfx
//   classification, one GetProcAddress look-up per entry, FreeLibrary when a required entry is missing.
//   With one control the calls made are exactly these, and UnloadDriver makes one FreeLibrary.
// - A LoadDriver while a driver is bound succeeds only for the same driver: LoadLibraryA must give
//   the bound module and the name must classify the same (3dfx or not). It then returns the bound
//   handle and adds one holder; the table is not bound again. Any other driver gets null and the
//   extra module reference is given back at once: the bound driver, its table and DriverIs3dfx
//   stay as they were, so no control ever calls into a driver other than the one it created its
//   context with.
// - UnloadDriver removes one holder; the last one frees the module and the process is Unbound.
//   UnloadDriver with no holder does nothing (no FreeLibrary), so a stray call frees nothing.
#ifndef DREVIK_DRIVER_DRIVER_H
#define DREVIK_DRIVER_DRIVER_H

#include "Drevik.h"

// One typed slot per entry, in list order: DriverEntryTable.entry.Begin is slot 2 ("glBegin").
#define DVK_SLOT_MEMBER(kind, result, prefix, name, params, args) result(WINAPI* name) params;
struct DriverEntries {
  DVK_ENTRIES(DVK_SLOT_MEMBER)
};
#undef DVK_SLOT_MEMBER

// Entry indexes from 0 (slot n of the list is index n - 1): DriverIndex_Begin == 1.
#define DVK_SLOT_INDEX(kind, result, prefix, name, params, args) DriverIndex_##name,
enum DriverIndex { DVK_ENTRIES(DVK_SLOT_INDEX) DriverEntryCount };
#undef DVK_SLOT_INDEX

// The list's size stands here once; every other count is derived from the list. A new entry is
// one line of DVK_ENTRIES and this number.
static_assert(DriverEntryCount == 77, "DVK_ENTRIES holds 77 entries");

// How many entries are required (kind REQ): they come first in the list, the optional ones last.
#define DVK_IS_REQUIRED_REQ 1
#define DVK_IS_REQUIRED_OPT 0
#define DVK_COUNT_REQUIRED(kind, result, prefix, name, params, args) +DVK_IS_REQUIRED_##kind
enum { DriverRequiredCount = 0 DVK_ENTRIES(DVK_COUNT_REQUIRED) };
#undef DVK_COUNT_REQUIRED

// The same table seen as typed entries or as an array of untyped slots (for the binding loop).
union DriverEntryTableT {
  DriverEntries entry;
  FARPROC slot[DriverEntryCount];
};
static_assert(sizeof(DriverEntries) == DriverEntryCount * sizeof(FARPROC), "one pointer per slot");

// The export names looked up in the driver ("glAlphaFunc" ...), and whether each entry is
// required, both in table order.
extern const char* const DriverEntryName[DriverEntryCount];
extern const bool DriverEntryRequired[DriverEntryCount];

// The table while Unbound: each required slot holds a do-nothing entry of its own signature
// (stdcall, it pops its arguments) that returns 0, null or GL_FALSE; the optional slots are null.
extern const DriverEntryTableT DriverUnboundTable;

// Entries beyond the 77 that the control's context features use, each looked up through the
// bound driver (its export, else its wglGetProcAddress) at most once per binding and kept with
// the binding: the last UnloadDriver and a failed binding forget them. Each row: the entry and the
// names tried for it, in order.
#define DVK_EXTENSION_ENTRIES(X)                                                 \
  X(ChoosePixelFormatARB, "wglChoosePixelFormatARB", nullptr)                    \
  X(CreateContextAttribsARB, "wglCreateContextAttribsARB", nullptr)              \
  X(SwapIntervalEXT, "wglSwapIntervalEXT", nullptr)                              \
  X(ShareLists, "wglShareLists", nullptr)                                        \
  X(DebugMessageCallback, "glDebugMessageCallback", "glDebugMessageCallbackARB") \
  X(GetExtensionsStringARB, "wglGetExtensionsStringARB", nullptr)                \
  X(GetGraphicsResetStatus, "glGetGraphicsResetStatus", "glGetGraphicsResetStatusARB") \
  X(GenBuffers, "glGenBuffers", "glGenBuffersARB")                               \
  X(DeleteBuffers, "glDeleteBuffers", "glDeleteBuffersARB")                      \
  X(BindBuffer, "glBindBuffer", "glBindBufferARB")                               \
  X(BufferData, "glBufferData", "glBufferDataARB")                               \
  X(MapBuffer, "glMapBuffer", "glMapBufferARB")                                  \
  X(UnmapBuffer, "glUnmapBuffer", "glUnmapBufferARB")
#define DVK_EXTENSION_INDEX(entry, name, otherName) DriverExtension_##entry,
enum DriverExtension { DVK_EXTENSION_ENTRIES(DVK_EXTENSION_INDEX) DriverExtensionCount };
#undef DVK_EXTENSION_INDEX

// What the binding knows of its extension entries. The wgl entries of the pixel-format stage are
// needed before the control's window has a pixel format, and wglGetProcAddress answers only with
// a context current: they are looked up with a temporary context of the driver, made at most
// once per binding (Probe says whether it was, and whether it could be made).
enum DriverProbe { ProbeNotMade, ProbeMade, ProbeFailed };
// The WGL extensions that change what a creation may ask for, as wglGetExtensionsStringARB names
// them (either name of a row will do); read with the temporary context.
#define DVK_WGL_EXTENSIONS(X)                                                \
  X(FramebufferSRGB, "WGL_ARB_framebuffer_sRGB", "WGL_EXT_framebuffer_sRGB") \
  X(CreateContextRobustness, "WGL_ARB_create_context_robustness", nullptr)
#define DVK_WGL_EXTENSION_INDEX(extension, name, otherName) DriverWgl_##extension,
enum DriverWglExtension { DVK_WGL_EXTENSIONS(DVK_WGL_EXTENSION_INDEX) DriverWglExtensionCount };
#undef DVK_WGL_EXTENSION_INDEX
struct DriverExtensionState {
  FARPROC Entry[DriverExtensionCount];
  bool LookedUp[DriverExtensionCount];
  DriverProbe Probe;
  bool Offers[DriverWglExtensionCount];
};

// The binding's state: one record for the process, beside the control's own (control/process.h).
// When the package is loaded it is zero and the table is DriverUnboundTable, set statically.
struct DriverBindingState {
  // The table comes first, at the record's own address: each forwarder jumps through a slot at a
  // fixed address. Each required slot is the driver's entry while bound, and its
  // DriverUnboundTable entry again once the last holder lets go or a binding fails. The optional
  // slots are filled by the look-ups of each binding (null where the driver lacks the entry) and
  // are asked only while bound.
  DriverEntryTableT DriverEntryTable;
  HMODULE DriverHandle;  // the bound module; null while Unbound
  // 1 when the last name that loaded contains "3dfx", else 0 (an int, as the routing and the
  // tests read it; IsDriver3dfx gives it as a bool).
  int DriverIs3dfx;
  int DriverUseCount;                     // controls holding the binding (see above)
  DriverExtensionState DriverExtensions;  // all zero while Unbound
  // Why the last LoadDriver gave null, for the control's report: the system's error code of a
  // LoadLibraryA that failed (0: the file loaded), and the first required entry that the loaded
  // module lacks (-1: none). Both stay as they are for a refused other driver.
  DWORD DriverLoadError;
  int DriverMissingEntry;
};
extern DriverBindingState DriverState;
// The extension entry, looked up at the first call of the binding; null when the driver lacks
// it or none is bound. The first call needs a context of the driver current for entries that
// only wglGetProcAddress knows.
FARPROC DriverExtensionEntry(DriverExtension which);
// Records the temporary context's outcome; a failed one leaves the entries of the pixel-format
// stage known as missing, so that nothing looks them up without a context.
void RecordProbe(DriverProbe outcome);
// Records which of DVK_WGL_EXTENSIONS the space-separated list names (null: none).
void RecordWglExtensions(const char* list);

// Binds the named driver DLL (a file name or path, exactly as the control holds it) for one
// control. Returns the bound module, or null when it could not be bound: missing or unloadable
// file, a required entry missing, or another driver already in use. Reports nothing.
HMODULE LoadDriver(const char* name);
// Gives back one control's hold on the driver (see above).
void UnloadDriver();
// Whether the last name that LoadLibraryA loaded marks a 3dfx driver; kept after UnloadDriver.
bool IsDriver3dfx();

#endif  // DREVIK_DRIVER_DRIVER_H
