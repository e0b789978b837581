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
    gl->SetTabStop(true);   // a click gives it the focus, so keys reach it
    gl->SetOnGLInit(Bind<&TMainForm::Reshape>(this));
    gl->SetOnResize(Bind<&TMainForm::Reshape>(this));
    gl->SetOnGLPaint(Bind<&TMainForm::Paint>(this));
    gl->SetOnGLError(Bind<&TMainForm::Failed>(this));
    ScaleBy(Screen->PixelsPerInch(), 96);  // laid out for 96 DPI; the screen may have more
  }
  // The projection keeps the triangle's shape whatever the form's proportions. It is set in
  // OnGLInit as well as in OnResize: the control's first size arrives before its context exists,
  // and OnResize fires only while there is one.
  void Reshape(TObject* Sender) {
    auto* gl = static_cast<TDrevik*>(Sender);
    double aspect = gl->Height() > 0 ? double(gl->Width()) / gl->Height() : 1.0;
    dvkMatrixMode(GL_PROJECTION);
    dvkLoadIdentity();
    dvkOrtho(-aspect, aspect, -1, 1, -1, 1);
    dvkMatrixMode(GL_MODELVIEW);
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
