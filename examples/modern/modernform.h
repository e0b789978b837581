// A modern OpenGL program on a TDrevik: an OpenGL 3.3 core profile context, loaded with glad
// through dvkLoadProc, drawing two squares from one vertex buffer with a shader program, the near
// square in front of the far one by the depth test although it is drawn first, an outline round
// the near square drawn through the stencil buffer, and the colours stored sRGB-encoded.
#pragma once
#include <glad/gl.h>  // before Drevik.h: glad's header stands in for <GL/gl.h>

#include "Drevik.h"

class TModernForm : public TForm {
  VCL_CLASS(TModernForm, TForm)
  explicit TModernForm(TComponent* AOwner);

  // The control the scene draws in, and what went wrong (empty while all is well).
  TDrevik* GL() const { return FGL; }
  const AnsiString& Problem() const { return FProblem; }
  // The OpenGL version glad loaded (major * 10 + minor), 0 before the context or after a failure.
  int LoadedVersion() const { return FLoadedVersion; }

  // Colours of the scene, as the shader writes them (linear 0..1); the framebuffer stores them
  // sRGB-encoded.
  static const GLfloat NearColour[3], FarColour[3], OutlineColour[3];

 private:
  void Init(TObject* Sender);
  void Reshape(TObject* Sender);
  void Paint(TObject* Sender);
  void Release(TObject* Sender);
  void Failed(TObject* Sender, AnsiString err);
  void Fail(const AnsiString& What);
  GLuint CompileProgram();

  TDrevik* FGL;
  AnsiString FProblem;
  int FLoadedVersion = 0;
  GLuint FProgram = 0, FVertexArray = 0, FBuffer = 0;
  GLint FScaleLocation = -1;
};
