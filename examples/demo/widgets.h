// The few controls the demo needs beyond the framework's own: a panel that hands control
// notifications back to the control that sent them, a drop-down list and a text label, both
// framework controls around the system's COMBOBOX and STATIC window classes.
#pragma once
#include <vector>

#include "vcl.h"

// A framework control whose window belongs to one of the system's classes (a superclass: the
// system class's procedure is the default handler behind the framework's WndProc).
class TSystemControl : public TWinControl {
  VCL_CLASS(TSystemControl, TWinControl)
  TSystemControl(TComponent* AOwner, const char* SystemClass, DWORD Style);
  // A WM_COMMAND notification that this control's window sent to its parent.
  virtual void Notify(WORD /*Code*/) {}

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;

 private:
  const char* FSystemClass;
  DWORD FStyle;
};

// A plain container; WM_COMMAND notifications of its children go back to them.
class TPanel : public TWinControl {
  VCL_CLASS(TPanel, TWinControl)
  explicit TPanel(TComponent* AOwner);
  void WndProc(TMessage& Message) override;
};

// A drop-down list of texts; OnChange fires when the user picks an entry.
class TComboBox : public TSystemControl {
  VCL_CLASS(TComboBox, TSystemControl)
  explicit TComboBox(TComponent* AOwner);
  void Clear();
  void Add(const AnsiString& Text);
  int Count() const { return int(FItems.size()); }
  AnsiString Items(int Index) const { return FItems.at(Index); }
  // -1 when nothing is selected.
  int ItemIndex() const { return FItemIndex; }
  // Selects without firing OnChange, as a program does.
  void SetItemIndex(int Value);
  // Selects the way the user does: the list's own selection, then OnChange.
  void Pick(int Index);
  void Notify(WORD Code) override;
  TNotifyEvent OnChange;

 protected:
  void CreateWnd() override;

 private:
  std::vector<AnsiString> FItems;
  int FItemIndex = -1;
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
