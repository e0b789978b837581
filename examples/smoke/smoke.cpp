// Smoke program: opens a VCL35 form with a child control, creates an OpenGL context on
// the control's window through the system's opengl32.dll, clears it to a known colour,
// reads the centre pixel back and prints the renderer and the pixel.
// Exits 0 when the pixel has the clear colour, 1 otherwise.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "vcl.h"

namespace {

// A control whose window keeps one private device context, as a GL surface needs.
class TGLSurface : public TWinControl {
  VCL_CLASS(TGLSurface, TWinControl)
  explicit TGLSurface(TComponent* AOwner) : TWinControl(AOwner) { SetColor(clNone); }

 protected:
  void CreateParams(TCreateParams& Params) override {
    inherited::CreateParams(Params);
    Params.WindowClass.style |= CS_OWNDC;
  }
};

// The clear colour and the bytes it must read back as (x 255, rounded).
const float ClearColor[3] = {0.25f, 0.5f, 0.75f};
const int Expected[3] = {64, 128, 191};

bool Near(int a, int b) { return std::abs(a - b) <= 1; }

}  // namespace
VCL_DEFINE_CLASS(TGLSurface)

int main() {
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetCaption("Drevik smoke");
  form->SetClientWidth(256);
  form->SetClientHeight(192);
  auto* surface = new TGLSurface(form);
  surface->SetAlign(alClient);
  surface->SetParent(form);
  form->Show();
  Application->ProcessMessages();

  HDC dc = GetDC(surface->Handle());
  PIXELFORMATDESCRIPTOR pfd = {};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cDepthBits = 24;
  int format = ChoosePixelFormat(dc, &pfd);
  if (!format || !SetPixelFormat(dc, format, &pfd)) {
    std::printf("no pixel format (ChoosePixelFormat gave %d)\n", format);
    return 1;
  }
  HGLRC rc = wglCreateContext(dc);
  if (!rc || !wglMakeCurrent(dc, rc)) {
    std::printf("no rendering context\n");
    return 1;
  }
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  std::printf("GL_RENDERER: %s\nGL_VERSION: %s\n", renderer ? renderer : "(none)",
              version ? version : "(none)");

  int w = surface->ClientWidth(), h = surface->ClientHeight();
  glViewport(0, 0, w, h);
  glClearColor(ClearColor[0], ClearColor[1], ClearColor[2], 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFinish();
  unsigned char px[4] = {0, 0, 0, 0};
  glReadPixels(w / 2, h / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  SwapBuffers(dc);
  std::printf("surface: %d x %d, pixel at (%d, %d): %d %d %d %d (expected %d %d %d)\n", w, h, w / 2,
              h / 2, px[0], px[1], px[2], px[3], Expected[0], Expected[1], Expected[2]);
  bool ok =
      renderer && Near(px[0], Expected[0]) && Near(px[1], Expected[1]) && Near(px[2], Expected[2]);

  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(rc);
  ReleaseDC(surface->Handle(), dc);
  delete form;
  std::printf("%s\n", ok ? "smoke: OK" : "smoke: FAILED");
  return ok ? 0 : 1;
}
