// The few controls the demo needs beyond the framework's own (its TComboBox is the driver
// chooser): a panel and a text label, a framework control around the system's STATIC class.
#pragma once
#include "vcl.h"

// A framework control whose window belongs to one of the system's classes (a superclass: the
// system class's procedure is the default handler behind the framework's WndProc).
class TSystemControl : public TWinControl {
  VCL_CLASS(TSystemControl, TWinControl)
  TSystemControl(TComponent* AOwner, const char* SystemClass, DWORD Style);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;

 private:
  const char* FSystemClass;
  DWORD FStyle;
};

// A plain container in the button face colour.
class TPanel : public TWinControl {
  VCL_CLASS(TPanel, TWinControl)
  explicit TPanel(TComponent* AOwner);
};

// One line of text.
class TLabel : public TSystemControl {
  VCL_CLASS(TLabel, TSystemControl)
  explicit TLabel(TComponent* AOwner);
  AnsiString Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value);
  // What the window itself shows, read back from it.
  AnsiString WindowText();

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  AnsiString FCaption;
};
