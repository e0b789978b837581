// The modern example program: shows its form until it is closed.
#include "modernform.h"

int main() {
  TModernForm* form = nullptr;
  Application->CreateForm(form);
  Application->Run();
  return 0;
}
