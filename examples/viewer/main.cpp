// The viewer example program: shows its form until it is closed. With --frames N it draws N
// frames instead, prints the mode and ends (for a screen without a user).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "viewerform.h"

int main(int argc, char** argv) {
  int frames = 0;
  if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) frames = std::atoi(argv[2]);
  if (argc != 1 && frames <= 0) {
    std::fprintf(stderr, "usage: drevik_viewer [--frames N]\n");
    return 2;
  }
  TViewerForm* form = nullptr;
  Application->CreateForm(form);
  if (!frames) {
    Application->Run();
    return 0;
  }
  form->Show();
  for (int i = 0; i < frames; ++i) {
    form->GL()->Invalidate();
    UpdateWindow(form->GL()->Handle());
    Application->ProcessMessages();
  }
  std::printf("frames %d, %s\n", frames, form->Caption().c_str());
  return form->GL()->IsOn() ? 0 : 1;
}
