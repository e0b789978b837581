// The README's example: a form filled by a TDrevik that clears to black and draws one triangle.
#pragma once
#include <GL/gl.h>  // the GL constants; every call goes through the dvk functions

#include "Drevik.h"

class TMainForm : public TForm {
  VCL_CLASS(TMainForm, TForm)
  explicit TMainForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Hello, Drevik");
    SetClientWidth(320);
    SetClientHeight(240);
    auto* gl = new TDrevik(this);
    gl->SetParent(this);
    gl->SetAlign(alClient);
    gl->SetColor(clBlack);  // cleared to black before every paint
    gl->SetOnGLPaint(Bind<&TMainForm::Paint>(this));
    gl->SetOnGLError(Bind<&TMainForm::Failed>(this));
  }
  void Paint(TObject*) {
    dvkBegin(GL_TRIANGLES);
    dvkColor3f(1, 0, 0);
    dvkVertex2f(-0.5f, -0.5f);
    dvkColor3f(0, 1, 0);
    dvkVertex2f(0.5f, -0.5f);
    dvkColor3f(0, 0, 1);
    dvkVertex2f(0.0f, 0.5f);
    dvkEnd();
  }
  void Failed(TObject*, AnsiString err) { SetCaption(err); }
};
VCL_DEFINE_CLASS(TMainForm)
