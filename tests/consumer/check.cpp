// Shows the README example's form once, reads back what its first frame drew (after its OnGLPaint,
// before the buffer swap) and exits 0 when the triangle is there: its centre mixes red, green and
// blue (1/4, 1/4, 1/2), a corner keeps the black clear colour, and so does a point just left of
// the triangle that the triangle would cover if the first frame had no projection for the form's
// proportions (the projection is set in OnGLInit, before any OnResize).
#include <cstdio>
#include <cstdlib>

#include "mainform.h"

namespace {
typedef void(WINAPI* ReadPixelsFn)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                                   GLenum type, GLvoid* pixels);

struct Probe {
  const char* Where;
  int X, Y;  // in the control, bottom row 0
  int Expected[3];
};

bool Near(int a, int b) { return std::abs(a - b) <= 3; }

// The example's own paint handler, then the probes read from the frame it drew.
struct FrameReader {
  TNotifyEvent Paint;
  const Probe* Probes;
  int Count;
  unsigned char Pixels[3][4];
  bool Read = false;
};

void PaintAndRead(void* Data, TObject* Sender) {
  auto* reader = static_cast<FrameReader*>(Data);
  reader->Paint(Sender);
  auto readPixels =
      reinterpret_cast<ReadPixelsFn>(reinterpret_cast<void*>(dvkGetProcAddress("glReadPixels")));
  if (!readPixels) return;
  for (int i = 0; i < reader->Count; ++i)
    readPixels(reader->Probes[i].X, reader->Probes[i].Y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
               reader->Pixels[i]);
  reader->Read = true;
}
}  // namespace

int main() {
  TMainForm* form = nullptr;
  Application->CreateForm(form);
  TDrevik* gl = nullptr;
  for (int i = 0; i < form->ComponentCount() && !gl; ++i)
    gl = dynamic_cast<TDrevik*>(form->Components(i));
  if (!gl) {
    std::printf("the form holds no TDrevik\n");
    return 1;
  }
  const int w = form->ClientWidth(), h = form->ClientHeight();
  const Probe probes[3] = {{"centre", w / 2, h / 2, {64, 64, 128}},
                           {"corner", 2, 2, {0, 0, 0}},
                           {"left of the triangle", w / 2 - 70, h / 2 - 54, {0, 0, 0}}};
  FrameReader reader{gl->OnGLPaint(), probes, 3, {}};
  gl->SetOnGLPaint(TNotifyEvent(&reader, PaintAndRead));

  form->Show();
  Application->ProcessMessages();  // the first paint creates the context and draws the frame
  if (!reader.Read) {
    std::printf("no frame drawn (%s)\n", form->Caption().c_str());
    return 1;
  }
  bool ok = true;
  for (int i = 0; i < 3; ++i) {
    const Probe& p = probes[i];
    const unsigned char* px = reader.Pixels[i];
    bool same =
        Near(px[0], p.Expected[0]) && Near(px[1], p.Expected[1]) && Near(px[2], p.Expected[2]);
    std::printf("%s (%d, %d): %d %d %d, expected %d %d %d\n", p.Where, p.X, p.Y, px[0], px[1],
                px[2], p.Expected[0], p.Expected[1], p.Expected[2]);
    ok = ok && same;
  }
  delete form;
  std::printf("%s\n", ok ? "hello: OK" : "hello: FAILED");
  return ok ? 0 : 1;
}
