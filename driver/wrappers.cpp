// The plain forwarders of the required entries: every GL wrapper and dvkCreateContext,
// dvkDeleteContext, dvkMakeCurrent, dvkSwapLayerBuffers. Each is one indirect jump through its
// slot of the entry table (DriverState.DriverEntryTable): the caller's arguments and return
// address stay where they are, so the driver's entry receives them bit for bit and returns
// straight to the caller (on i686 stdcall: it pops them).
// No test, no conversion; while no driver is bound the slot holds a do-nothing entry of the same
// signature (driver/loader.cpp), so a call then returns 0 and the caller goes on.
// The routing functions of the optional entries are in routing.cpp.
#include "driver/driver.h"

#include <cstddef>

static_assert(offsetof(DriverBindingState, DriverEntryTable) == 0,
              "the entry table starts the binding's record");

// naked: the compiler emits no prologue, epilogue or argument copy, only the jump. On x86_64 the
// slot is addressed relative to the instruction, by the record's symbol (the DLL may load above
// 4 GiB, out of reach of an absolute operand, and the compiler would reach an extern record
// through a pointer of its own first); the arguments, in registers and on the stack as the caller
// left them, pass on the same way.
#if defined(__x86_64__)
#define DVK_FORWARDER_REQ(result, name, params)                                                  \
  __attribute__((naked)) result WINAPI dvk##name params {                                        \
    __asm__ volatile("jmp *DriverState+%c0(%%rip)"                                               \
                     :                                                                           \
                     : "i"(DriverIndex_##name * sizeof DriverState.DriverEntryTable.slot[0])); \
  }
#else
#define DVK_FORWARDER_REQ(result, name, params)                                        \
  __attribute__((naked)) result WINAPI dvk##name params {                              \
    __asm__ volatile("jmp *%c0"                                                        \
                     :                                                                 \
                     : "i"(&DriverState.DriverEntryTable.slot[DriverIndex_##name])); \
  }
#endif
#define DVK_FORWARDER_OPT(result, name, params)
#define DVK_FORWARDER(kind, result, prefix, name, params, args) \
  DVK_FORWARDER_##kind(result, name, params)

// The parameters are named for the declaration only: the jump passes them on untouched.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
DVK_ENTRIES(DVK_FORWARDER)
#pragma GCC diagnostic pop
