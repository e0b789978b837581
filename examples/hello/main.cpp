// The README's example program: shows the main form until it is closed.
#include "mainform.h"

int main() {
  TMainForm* form = nullptr;
  Application->CreateForm(form);
  Application->Run();
  return 0;
}
