// drevik_designer: loads a component package the way the form designer does and reports what it
// sees: the package's description and requirements, its palette with each class's bitmap, a form
// with one component of every palette class in the design state, each component's published
// properties as the object inspector lists them, the form file, and whether any component with a
// GLICD property loaded its driver when painted.
//
//   drevik_designer PACKAGE [FORMFILE] [--run]
//
// --run places the components on a run-time form instead, for comparison. Exit code 0, or 1
// with "error: <text>" on the standard error stream.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vcl.h"

namespace {

// The OpenGL libraries whose presence in the process the report names.
const char* const OpenGLLibraries[] = {"opengl32.dll", "glu32.dll"};

AnsiString LoadedOpenGLLibraries() {
  AnsiString names;
  for (const char* dll : OpenGLLibraries)
    if (GetModuleHandleA(dll)) names += names.IsEmpty() ? AnsiString(dll) : AnsiString(", ") + dll;
  return names.IsEmpty() ? AnsiString("none") : names;
}

HMODULE ModuleOf(const void* address) {
  HMODULE m = nullptr;
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      static_cast<const char*>(address), &m);
  return m;
}

// The palette bitmap of a class: the bitmap resource of its module named after the class in
// upper case, as the palette shows it.
AnsiString BitmapText(TClass cls) {
  AnsiString name = AnsiUpperCase(cls->Name);
  HANDLE bmp = LoadImageA(ModuleOf(cls), name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  if (!bmp) return "no bitmap " + name;
  DIBSECTION dib = {};
  GetObjectA(bmp, sizeof dib, &dib);
  DeleteObject(bmp);
  return FormatStr("bitmap %s, %ld x %ld, %d bits per pixel", name.c_str(), dib.dsBm.bmWidth,
                   dib.dsBm.bmHeight, int(dib.dsBmih.biBitCount));
}

AnsiString StateText(TComponent* c) {
  return c->ComponentState().Contains(csDesigning) ? "design state" : "run time";
}

// "TDrevik" -> "Drevik1", the designer's name for the first component of a class.
AnsiString FirstName(TClass cls) {
  const char* n = cls->Name;
  return AnsiString(n[0] == 'T' && n[1] ? n + 1 : n) + "1";
}

void PrintLines(const AnsiString& text) {
  TStringList lines;
  lines.SetText(text);
  for (int i = 0; i < lines.Count(); ++i) std::printf("  %s\n", lines.Strings(i).c_str());
}

// The published properties of a component, one line each as the object inspector shows them:
// the value as a form file writes it, an event's handler state, a reference's component name.
void ReportProperties(TComponent* c) {
  std::printf("properties of %s: %s\n", c->Name().c_str(), c->ClassName().c_str());
  for (const TPropInfo* p : GetPropList(c->ClassType())) {
    AnsiString value = GetPropText(c, p);
    if (p->Kind == tkMethod)
      value = p->GetMethod(c).Code ? "(handler)" : "(no handler)";
    else if (p->Kind == tkClass && value.IsEmpty())
      value = "(none)";
    std::printf("  %s = %s\n", p->Name, value.c_str());
  }
}

// What a painted component with a GLICD property did: whether its driver's module is in the
// process (a rendering context needs the driver) and, when it is, the pixel format set on its
// window. The pixel format is asked only then, since asking loads the system's OpenGL library.
void ReportDriver(TComponent* c) {
  const TPropInfo* prop = GetPropInfo(c, "GLICD");
  auto* control = dynamic_cast<TWinControl*>(c);
  if (!prop || prop->Kind != tkString || !control) return;
  AnsiString driver = prop->GetStr(c);
  if (!GetModuleHandleA(driver.c_str())) {
    std::printf("%s: driver %s not loaded, so no rendering context\n", c->Name().c_str(),
                driver.c_str());
    return;
  }
  HDC dc = GetDC(control->Handle());
  int format = GetPixelFormat(dc);
  ReleaseDC(control->Handle(), dc);
  std::printf("%s: driver %s loaded, pixel format %d set on its window\n", c->Name().c_str(),
              driver.c_str(), format);
}

int Run(const AnsiString& packageFile, const AnsiString& formFile, bool designing) {
  // The designer's own form class, for reading form files back.
  RegisterClass(TForm::StaticClass());
  TPackageInfo info = ReadPackageInfo(packageFile);
  std::printf("package: %s\n", ExtractFileName(info.FileName).c_str());
  std::printf("description: %s\n", info.Description.c_str());
  AnsiString needs;
  for (const AnsiString& r : info.Requires) needs += (needs.IsEmpty() ? "" : ", ") + r;
  std::printf("requires: %s\n", needs.IsEmpty() ? "nothing" : needs.c_str());

  size_t pagesBefore = GetPalette().size();
  HMODULE module = LoadPackage(info.FileName);
  std::printf("loaded: palette %s, OpenGL libraries: %s\n",
              GetPalette().size() == pagesBefore ? "unchanged" : "changed",
              LoadedOpenGLLibraries().c_str());
  RegisterPackage(module);
  std::vector<TClass> placed;
  for (const TPalettePage& page : GetPalette()) {
    AnsiString classes;
    for (TClass c : page.Classes) classes += AnsiString(classes.IsEmpty() ? "" : ", ") + c->Name;
    std::printf("palette page %s: %s\n", page.Name.c_str(), classes.c_str());
    for (TClass c : page.Classes) {
      std::printf("  %s: %s\n", c->Name, BitmapText(c).c_str());
      if (ModuleOf(c) == module) placed.push_back(c);
    }
  }

  auto* form = new TForm(nullptr);
  form->SetName("Form1");
  form->SetCaption("Form1");
  form->SetClientWidth(320);
  form->SetClientHeight(240);
  if (designing) form->SetDesigning(true);
  std::printf("form %s: %s\n", form->Name().c_str(), StateText(form).c_str());
  std::vector<TComponent*> components;
  int left = 8;
  for (TClass cls : placed) {
    TComponent* c = CreateComponent(cls, form);
    c->SetName(FirstName(cls));
    components.push_back(c);
    if (auto* control = dynamic_cast<TControl*>(c)) {
      control->SetBounds(left, 8, 160, 120);
      control->SetParent(form);
      left += 168;
      std::printf("placed %s: %s, %s, at %d,%d, %d x %d\n", c->Name().c_str(), cls->Name,
                  StateText(c).c_str(), control->Left(), control->Top(), control->Width(),
                  control->Height());
    } else {
      std::printf("placed %s: %s, %s, non-visual\n", c->Name().c_str(), cls->Name,
                  StateText(c).c_str());
    }
  }

  for (TComponent* c : components) ReportProperties(c);

  form->Show();
  Application->ProcessMessages();
  for (TComponent* c : components) {
    if (auto* control = dynamic_cast<TWinControl*>(c)) {
      InvalidateRect(control->Handle(), nullptr, FALSE);
      UpdateWindow(control->Handle());
      std::printf("painted %s\n", c->Name().c_str());
    }
  }
  Application->ProcessMessages();
  for (TComponent* c : components) ReportDriver(c);

  if (!formFile.IsEmpty()) {
    WriteComponentFile(formFile, form);
    std::printf("form file %s:\n", ExtractFileName(formFile).c_str());
    PrintLines(ComponentToText(form));
    // Read back as the designer opens a form: every component in the design state.
    TComponent designer(nullptr);
    designer.SetDesigning(true);
    TComponent* root = ReadComponentFile(formFile, &designer);
    AnsiString names = root->Name() + ": " + root->ClassName();
    for (int i = 0; i < root->ComponentCount(); ++i)
      names += ", " + root->Components(i)->Name() + ": " + root->Components(i)->ClassName();
    std::printf("read back: %s\n", names.c_str());
  }

  delete form;
  UnloadPackage(module);
  std::printf("unloaded: palette pages %d, OpenGL libraries: %s\n", int(GetPalette().size()),
              LoadedOpenGLLibraries().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<AnsiString> files;
  bool designing = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--run") == 0)
      designing = false;
    else
      files.push_back(argv[i]);
  }
  if (files.empty() || files.size() > 2) {
    std::fprintf(stderr, "usage: drevik_designer PACKAGE [FORMFILE] [--run]\n");
    return 2;
  }
  try {
    return Run(files[0], files.size() > 1 ? files[1] : AnsiString(), designing);
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
}
