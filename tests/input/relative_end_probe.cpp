// input_relative_end_probe: a form whose TDrevik holds the mouse with its relative mouse when the
// program ends without turning it off. By default the application owns the form and destroys it
// as the program ends; with --leak the form has no owner and is never destroyed, so only the
// package's own end gives the mouse back. Prints "key: value" lines: what the relative mouse
// held, and, by default, the cursor and its clip after the application's end.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Drevik.h"

namespace {

std::string ClipText() {
  RECT clip = {};
  GetClipCursor(&clip);
  char text[64];
  std::snprintf(text, sizeof text, "%ld %ld %ld %ld", clip.left, clip.top, clip.right, clip.bottom);
  return text;
}

// The cursor's display count: ShowCursor answers with the count after its change.
int CursorCount() {
  int count = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  return count;
}

// Registered before the first form, so that it runs after the application has destroyed its
// forms at the program's exit.
void AtExit() {
  std::printf("at exit: count %d, clip %s\n", CursorCount(), ClipText().c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  bool leak = argc > 1 && std::strcmp(argv[1], "--leak") == 0;
  std::printf("before: count %d, clip %s\n", CursorCount(), ClipText().c_str());
  std::atexit(AtExit);
  TForm* form = new TForm(leak ? nullptr : Application);
  form->SetBounds(100, 100, 400, 300);
  auto* gl = new TDrevik(form);
  gl->SetGLICD("recgl.dll");
  gl->SetBounds(10, 10, 200, 150);
  gl->SetParent(form);
  form->Show();
  SetForegroundWindow(form->Handle());
  Application->ProcessMessages();
  gl->SetFocus();
  // A clip of the program's own, set once its form is in front (Wine frees the clip when another
  // process's window comes to the front): the one to be given back.
  RECT own = {5, 6, 1000, 750};
  ClipCursor(&own);
  std::printf("taken from: clip %s\n", ClipText().c_str());
  gl->SetRelativeMouse(true);
  Application->ProcessMessages();
  std::printf("held: %s, count %d, clip %s\n", gl->HoldsMouse() ? "yes" : "no", CursorCount(),
              ClipText().c_str());
  std::fflush(stdout);
  return 0;
}
