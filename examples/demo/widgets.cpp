// The demo's panel, drop-down list and label (see widgets.h).
#include "widgets.h"

#include <cstdio>

VCL_DEFINE_CLASS(TSystemControl)
VCL_DEFINE_CLASS(TPanel)
VCL_DEFINE_CLASS(TComboBox)
VCL_DEFINE_CLASS(TLabel)

// ---------------------------------------------------------------------------------------
// TSystemControl

TSystemControl::TSystemControl(TComponent* AOwner, const char* SystemClass, DWORD Style)
    : TWinControl(AOwner), FSystemClass(SystemClass), FStyle(Style) {}

void TSystemControl::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // The system class's window data and procedure, under a class name of our own: the framework
  // registers that name with its procedure in front and calls the system's one as default.
  WNDCLASSA system;
  if (!GetClassInfoA(nullptr, FSystemClass, &system))
    throw EOSError(AnsiString("No system window class ") + FSystemClass);
  HINSTANCE inst = Params.WindowClass.hInstance;
  Params.WindowClass = system;
  Params.WindowClass.hInstance = inst;
  Params.WindowClass.lpszClassName = nullptr;
  Params.Style |= FStyle;
  std::snprintf(Params.WinClassName, sizeof Params.WinClassName, "Demo%s", FSystemClass);
}

void TSystemControl::CreateWnd() {
  inherited::CreateWnd();
  SendMessageA(Handle(), WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
}

// ---------------------------------------------------------------------------------------
// TPanel

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) { SetColor(clBtnFace); }

void TPanel::WndProc(TMessage& Message) {
  if (Message.Msg == WM_COMMAND && Message.LParam) {
    if (auto* child = dynamic_cast<TSystemControl*>(FindControl(HWND(Message.LParam)))) {
      child->Notify(HIWORD(Message.WParam));
      return;
    }
  }
  inherited::WndProc(Message);
}

// ---------------------------------------------------------------------------------------
// TComboBox

TComboBox::TComboBox(TComponent* AOwner)
    : TSystemControl(AOwner, "COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP) {
  SetColor(clWindow);
}

void TComboBox::CreateWnd() {
  inherited::CreateWnd();
  for (const AnsiString& s : FItems) SendMessageA(Handle(), CB_ADDSTRING, 0, LPARAM(s.c_str()));
  SendMessageA(Handle(), CB_SETCURSEL, WPARAM(FItemIndex), 0);
}

void TComboBox::Clear() {
  FItems.clear();
  FItemIndex = -1;
  if (HandleAllocated()) SendMessageA(Handle(), CB_RESETCONTENT, 0, 0);
}

void TComboBox::Add(const AnsiString& Text) {
  FItems.push_back(Text);
  if (HandleAllocated()) SendMessageA(Handle(), CB_ADDSTRING, 0, LPARAM(Text.c_str()));
}

void TComboBox::SetItemIndex(int Value) {
  if (Value < -1 || Value >= Count()) Value = -1;
  FItemIndex = Value;
  if (HandleAllocated()) SendMessageA(Handle(), CB_SETCURSEL, WPARAM(Value), 0);
}

void TComboBox::Pick(int Index) {
  SetItemIndex(Index);
  // The notification a user's choice sends, through the parent as the system sends it.
  SendMessageA(GetParent(Handle()), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), LPARAM(Handle()));
}

void TComboBox::Notify(WORD Code) {
  if (Code != CBN_SELCHANGE) return;
  FItemIndex = int(SendMessageA(Handle(), CB_GETCURSEL, 0, 0));
  OnChange(this);
}

// ---------------------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TComponent* AOwner) : TSystemControl(AOwner, "STATIC", SS_LEFT | SS_CENTERIMAGE) {
  SetColor(clBtnFace);
}

void TLabel::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  Params.Caption = FCaption.c_str();
}

void TLabel::SetCaption(const AnsiString& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  if (HandleAllocated()) SetWindowTextA(Handle(), FCaption.c_str());
}

AnsiString TLabel::WindowText() {
  if (!HandleAllocated()) return AnsiString();
  char text[1024] = "";
  GetWindowTextA(Handle(), text, sizeof text);
  return AnsiString(text);
}
