// package_application_end_probe: the README's program shape with a TDrevik on the 3dfx copy of the
// recording driver, in the full-screen mode when its form is closed. Main returns after Run, and
// the application destroys the form as the program ends; the probe prints what OnGLDestroy and
// the form's destructor see, one "key: value" a line. With --delete the program deletes the form
// itself after Run, and the application's end must not delete it again. With --read the form comes
// from a form file read with Application as its owner, with --new from new TProbeForm(Application):
// neither calls CreateForm, and the form is the main form through SetMainForm.
#include <cstdio>
#include <cstring>
#include <string>

#include "Drevik.h"

namespace {

typedef const char* (*RecJournalFn)();

// The last wglMakeCurrent line of the driver's journal: what is current now.
std::string LastMakeCurrent() {
  auto journal = reinterpret_cast<RecJournalFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("3Dfxvgl.dll"), "RecJournal")));
  if (!journal) return "no journal";
  std::string text = journal(), last = "none";
  for (size_t at = text.find("wglMakeCurrent("); at != std::string::npos;
       at = text.find("wglMakeCurrent(", at + 1))
    last = text.substr(at, text.find('\n', at) - at);
  return last;
}

std::string Desktop() {
  RECT clip = {};
  GetClipCursor(&clip);
  int mouse[3] = {0, 0, 0};
  SystemParametersInfoA(SPI_GETMOUSE, 0, mouse, 0);
  char text[96];
  std::snprintf(text, sizeof text, "%ld %ld %ld %ld, acceleration %d", clip.left, clip.top,
                clip.right, clip.bottom, mouse[2]);
  return text;
}

class TProbeForm : public TForm {
  VCL_CLASS(TProbeForm, TForm)
  explicit TProbeForm(TComponent* AOwner) : TForm(AOwner) {
    SetClientWidth(640);
    SetClientHeight(480);
    GL = new TDrevik(this);
    GL->SetParent(this);
    GL->SetGLICD("3Dfxvgl.dll");
    GL->SetOnGLDestroy(Bind<&TProbeForm::Destroying>(this));
  }
  ~TProbeForm() override {
    std::printf("form destroyed: %s\n", Desktop().c_str());
    std::fflush(stdout);
  }
  void Destroying(TObject*) {
    // A member of the form: the form is still whole while its control's context goes.
    std::printf("OnGLDestroy current: %s\n", LastMakeCurrent().c_str());
    std::printf("OnGLDestroy form whole: %s\n", Caption() == "probe" ? "yes" : "no");
    std::fflush(stdout);
  }
  TDrevik* GL;
};

}  // namespace
VCL_DEFINE_CLASS(TProbeForm)

int main(int argc, char** argv) {
  const char* how = argc > 1 ? argv[1] : "";
  bool deleteItself = std::strcmp(how, "--delete") == 0;
  std::printf("before: %s\n", Desktop().c_str());
  TProbeForm* form = nullptr;
  if (std::strcmp(how, "--read") == 0) {
    RegisterClass(TProbeForm::StaticClass());
    form =
        static_cast<TProbeForm*>(TextToComponent("object Probe: TProbeForm\nend\n", Application));
    Application->SetMainForm(form);
  } else if (std::strcmp(how, "--new") == 0) {
    form = new TProbeForm(Application);
    Application->SetMainForm(form);
  } else {
    Application->CreateForm(form);
  }
  form->SetCaption("probe");
  form->Show();
  Application->ProcessMessages();
  InvalidateRect(form->GL->Handle(), nullptr, FALSE);
  UpdateWindow(form->GL->Handle());
  std::printf("mode: %s, on %s\n", Desktop().c_str(), form->GL->IsOn() ? "yes" : "no");
  std::fflush(stdout);
  PostMessageA(form->Handle(), WM_CLOSE, 0, 0);
  Application->Run();
  std::printf("run returned\n");
  std::fflush(stdout);
  if (deleteItself) delete form;
  return 0;
}
