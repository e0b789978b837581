// A test package for LoadPackage: counts its initializations and finalizations, notes each
// in the process's VCLTEST_PKG_LOG variable ("a+" initialized, "a-" finalized) and registers
// one component class on the palette page "Testing".
#include "vcl.h"

#if defined(PKG_KIND_a)
#define PKG_CLASS TPkgWidgetA
#define PKG_NAME "a"
#elif defined(PKG_KIND_b)
#define PKG_CLASS TPkgWidgetB
#define PKG_NAME "b"
#elif defined(PKG_KIND_badinit)
#define PKG_CLASS TPkgWidgetOther
#define PKG_NAME "badinit"
#else
#define PKG_CLASS TPkgWidgetOther
#define PKG_NAME "other"
#endif

class PKG_CLASS : public TComponent {
  VCL_CLASS(PKG_CLASS, TComponent)
  explicit PKG_CLASS(TComponent* AOwner) : TComponent(AOwner) {}
};
VCL_DEFINE_CLASS(PKG_CLASS)

static int InitCount = 0;
static int FinalCount = 0;

// Appends "<kind><sign> " to VCLTEST_PKG_LOG, which outlives the package's unloading.
static void Note(char sign) {
  char log[512] = "";
  GetEnvironmentVariableA("VCLTEST_PKG_LOG", log, sizeof log);
  AnsiString entry = AnsiString(log) + PKG_NAME + sign + " ";
  SetEnvironmentVariableA("VCLTEST_PKG_LOG", entry.c_str());
}

extern "C" {
__declspec(dllexport) void __stdcall Initialize() {
  Note('+');
#if defined(PKG_KIND_badinit)
  throw Exception("the test package refuses to start");
#endif
  ++InitCount;
}
__declspec(dllexport) void __stdcall Finalize() {
  Note('-');
  ++FinalCount;
}
__declspec(dllexport) void __stdcall Register() {
  RegisterComponents("Testing", {PKG_CLASS::StaticClass()});
}
__declspec(dllexport) int __stdcall PackageInitCount() { return InitCount; }
__declspec(dllexport) int __stdcall PackageFinalCount() { return FinalCount; }
}
