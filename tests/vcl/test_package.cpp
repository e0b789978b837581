// A test package for LoadPackage: counts its initializations and finalizations and
// registers one component class on the palette page "Testing".
#include "vcl.h"

#if defined(PKG_KIND_a)
#define PKG_CLASS TPkgWidgetA
#elif defined(PKG_KIND_b)
#define PKG_CLASS TPkgWidgetB
#else
#define PKG_CLASS TPkgWidgetOther
#endif

class PKG_CLASS : public TComponent {
  VCL_CLASS(PKG_CLASS, TComponent)
  explicit PKG_CLASS(TComponent* AOwner) : TComponent(AOwner) {}
};
VCL_DEFINE_CLASS(PKG_CLASS)

static int InitCount = 0;
static int FinalCount = 0;

extern "C" {
__declspec(dllexport) void __stdcall Initialize() {
#if defined(PKG_KIND_badinit)
  throw Exception("the test package refuses to start");
#endif
  ++InitCount;
}
__declspec(dllexport) void __stdcall Finalize() { ++FinalCount; }
__declspec(dllexport) void __stdcall Register() {
  RegisterComponents("Testing", {PKG_CLASS::StaticClass()});
}
__declspec(dllexport) int __stdcall PackageInitCount() { return InitCount; }
__declspec(dllexport) int __stdcall PackageFinalCount() { return FinalCount; }
}
