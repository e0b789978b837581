// package_unload_probe: unloads Drevik.dll while a TDrevik on a 3dfx driver is still in the
// full-screen mode, and prints the desktop's cursor clip, the mouse acceleration and the form's
// window procedure before the mode, during it and after the unload, one "key: value" a line.
// The objects left behind point into the unloaded code, so the probe ends without running any
// destructor or window procedure again (TerminateProcess).
// With --exit the probe ends the process in the mode instead (ExitProcess, nothing unloaded or
// destroyed first), and the caller reads the desktop afterwards. With --freelibrary it unloads
// the package with FreeLibrary alone, without its finalization.
#include <cstdio>
#include <string>

#include "vcl.h"

namespace {

HMODULE Package = nullptr;
TForm* Form = nullptr;

void PrintState(const char* when) {
  RECT clip = {};
  GetClipCursor(&clip);
  int mouse[3] = {0, 0, 0};
  SystemParametersInfoA(SPI_GETMOUSE, 0, mouse, 0);
  HWND form = Form->Handle();
  bool props = GetPropA(form, "DrevikSubclass") || GetPropA(form, "DrevikOldWndProc");
  std::printf("%s clip: %ld %ld %ld %ld\n", when, clip.left, clip.top, clip.right, clip.bottom);
  std::printf("%s acceleration: %d\n", when, mouse[2]);
  std::printf("%s form window procedure: %0*llx\n", when, int(2 * sizeof(void*)),
              static_cast<unsigned long long>(GetWindowLongPtrA(form, GWLP_WNDPROC)));
  std::printf("%s form properties: %s\n", when, props ? "set" : "none");
  std::printf("%s package: %s\n", when, GetModuleHandleA("Drevik.dll") ? "loaded" : "unloaded");
}

}  // namespace

int main(int argc, char** argv) {
  std::string how = argc > 1 ? argv[1] : "";
  bool exitInMode = how == "--exit";
  try {
    Package = LoadPackage("Drevik.dll");
    RegisterPackage(Package);
    Form = new TForm(nullptr);
    Form->SetClientWidth(640);
    Form->SetClientHeight(480);
    TComponent* drevik = CreateComponent(FindClass("TDrevik"), Form);
    SetPropText(drevik, GetPropInfo(drevik, "GLICD"), "'3Dfxvgl.dll'");
    auto* control = dynamic_cast<TWinControl*>(drevik);
    control->SetParent(Form);
    // The form's window exists but is not shown yet, so nothing has painted.
    Form->HandleNeeded();
    PrintState("before");

    // The first paint creates the context and, for a 3dfx driver, enters the full-screen mode.
    Form->Show();
    Application->ProcessMessages();
    InvalidateRect(control->Handle(), nullptr, FALSE);
    UpdateWindow(control->Handle());
    PrintState("mode");
    if (exitInMode) {
      std::fflush(stdout);
      ExitProcess(0);
    }

    if (how == "--freelibrary")
      FreeLibrary(Package);
    else
      UnloadPackage(Package);
    PrintState("after");
  } catch (const std::exception& e) {
    std::printf("error: %s\n", e.what());
  }
  std::fflush(stdout);
  TerminateProcess(GetCurrentProcess(), 0);
  return 0;
}
