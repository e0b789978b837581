// The routing functions of the optional entries, generated from the entry list: buffer swap
// and pixel-format choice, description and setting go to the GDI32 function of the same name first
// and to the driver's optional wgl entry only when GDI32 gave no answer. A 3dfx driver swaps alone:
// GDI32 is not asked to swap for it. With no driver bound they give GDI32's answer or 0.
#include "driver/driver.h"

namespace {

// Whether GDI32 is asked before the driver: always, except a swap for a 3dfx driver.
inline bool AskGdi32First(int index) {
  return index != DriverIndex_SwapBuffers || !DriverState.DriverIs3dfx;
}

}  // namespace

// ::name is GDI32's SwapBuffers, ChoosePixelFormat, DescribePixelFormat or SetPixelFormat.
#define DVK_ROUTER_OPT(result, name, params, args)                               \
  result WINAPI dvk##name params {                                               \
    if (AskGdi32First(DriverIndex_##name)) {                                     \
      if (result answer = ::name args) return answer;                            \
    }                                                                            \
    if (DriverState.DriverHandle && DriverState.DriverEntryTable.entry.name) \
      return DriverState.DriverEntryTable.entry.name args;                     \
    return 0;                                                                    \
  }
#define DVK_ROUTER_REQ(result, name, params, args)
#define DVK_ROUTER(kind, result, prefix, name, params, args) \
  DVK_ROUTER_##kind(result, name, params, args)

DVK_ENTRIES(DVK_ROUTER)
