// The demo's panel and label (see widgets.h).
#include "widgets.h"

#include <cstdio>

VCL_DEFINE_CLASS(TSystemControl)
VCL_DEFINE_CLASS(TPanel)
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
