// Forms of VCL35: TForm, GetParentForm and the application object with its message loop.
#include "vcl.h"

#include <algorithm>
#include <cstdio>

VCL_BEGIN_CLASS(TForm)
  VCL_PROP(Caption, Caption, SetCaption)
  VCL_PROP_DEFAULT(Color, Color, SetColor, DefaultColor)
  VCL_PROP_DEFAULT(Visible, Visible, SetVisible, DefaultVisible)
  VCL_PROP(OnActivate, OnActivate, SetOnActivate)
  VCL_PROP(OnDeactivate, OnDeactivate, SetOnDeactivate)
  VCL_PROP(OnClose, OnClose, SetOnClose)
  VCL_PROP_DEFAULT(Scaled, Scaled, SetScaled, DefaultScaled)
  VCL_PROP_DEFAULT(PixelsPerInch, PixelsPerInch, SetPixelsPerInch, DefaultPixelsPerInch)
VCL_END_CLASS
VCL_DEFINE_CLASS(TApplication)

TApplication* Application = new TApplication(nullptr);

namespace {
// Every form that exists, in order of creation. Never freed: forms destroyed while the process
// ends still find the list.
std::vector<TForm*>& LiveForms() {
  static auto* forms = new std::vector<TForm*>;
  return *forms;
}

// The program's DestroyFormsAtExit (forms.h), null until the program has started.
void (*ProgramExitRegistration)() = nullptr;

HMODULE ModuleOf(const void* Address) {
  HMODULE m = nullptr;
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      static_cast<LPCSTR>(Address), &m);
  return m;
}
}  // namespace

void vcl_detail::SetProgramExitRegistration(void (*Register)()) {
  if (Register && ModuleOf(reinterpret_cast<const void*>(Register)) == GetModuleHandleA(nullptr))
    ProgramExitRegistration = Register;
}

// ---------------------------------------------------------------------------------------
// TForm

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
  FVisible = DefaultVisible;
  FColor = DefaultColor;
  FWidth = 320;
  FHeight = 240;
  LiveForms().push_back(this);
  FPixelsPerInch = Screen->PixelsPerInch();
  // A form of the application is destroyed with the others when the program ends.
  if (AOwner && AOwner == Application && ProgramExitRegistration) ProgramExitRegistration();
}

TForm::~TForm() {
  auto& forms = LiveForms();
  forms.erase(std::find(forms.begin(), forms.end(), this));
  if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
}

void TForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Caption = FCaption.c_str();
  if (!Parent() && !ParentWindow()) {
    Params.Style &= ~(WS_POPUP | WS_CHILD);
    Params.Style |= WS_OVERLAPPEDWINDOW;
  }
}

void TForm::SetCaption(const AnsiString& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  if (HandleAllocated()) SetWindowTextA(Handle(), FCaption.c_str());
}

void TForm::SetVisible(bool Value) {
  if (Value == FVisible) {
    if (Value && HandleAllocated()) SetForegroundWindow(Handle());
    return;
  }
  TControl::SetVisible(Value);
  if (Value) {
    HWND wnd = Handle();
    ShowWindow(wnd, SW_SHOW);
    SetForegroundWindow(wnd);
    UpdateWindow(wnd);
  } else if (HandleAllocated()) {
    ShowWindow(Handle(), SW_HIDE);
  }
}

void TForm::Close() {
  FOnClose(this);
  Hide();
  if (Application && Application->MainForm() == this) Application->Terminate();
}

TRect TForm::ClientRect() {
  if (HandleAllocated()) return TWinControl::ClientRect();
  // No window yet: the frame that the window will get, taken off the bounds.
  TCreateParams p;
  CreateParams(p);
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRectEx(&frame, p.Style, FALSE, p.ExStyle);
  int w = Width() - (frame.right - frame.left), h = Height() - (frame.bottom - frame.top);
  return TRect(0, 0, w > 0 ? w : 0, h > 0 ? h : 0);
}

void TForm::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ACTIVATE: {
      bool active = LOWORD(Message.WParam) != WA_INACTIVE;
      if (active != FActive) {
        FActive = active;
        if (active)
          FOnActivate(this);
        else
          FOnDeactivate(this);
      }
      break;
    }
    case WM_CLOSE:
      Close();
      return;
    case WM_DPICHANGED:
      if (DpiChanged(Message)) return;
      break;
    default:
      break;
  }
  TWinControl::WndProc(Message);
}

TForm* FindForm(const AnsiString& Name) {
  if (Name.IsEmpty()) return nullptr;
  const auto& forms = LiveForms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it)
    if (SameText((*it)->Name(), Name)) return *it;
  return nullptr;
}

TForm* GetParentForm(TControl* Control) {
  if (!Control) return nullptr;
  while (Control->Parent()) Control = Control->Parent();
  return dynamic_cast<TForm*>(Control);
}

// ---------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  ExeName = path;
  Title = ExtractFileName(ExeName);
  AnsiString ext = ExtractFileExt(Title);
  Title = Title.SubString(1, Title.Length() - ext.Length());
}

TApplication::~TApplication() { DestroyForms(); }

void TApplication::DestroyForms() {
  while (ComponentCount() > 0) {
    TComponent* last = Components(ComponentCount() - 1);
    if (auto* form = dynamic_cast<TForm*>(last)) {
      try {
        form->DestroyHandle();
      } catch (...) {
        // Called at the program's exit, where nothing may escape.
        HandleCurrentException("a form's window destruction");
      }
      // Its window's handlers may have deleted the form already.
      if (ComponentCount() == 0 || Components(ComponentCount() - 1) != last) continue;
    }
    delete last;
  }
}

void vcl_detail::DestroyApplicationForms() {
  if (Application) Application->DestroyForms();
}

void TApplication::Run() {
  // The forms made at start exist now: a form file's reference to a form that is still missing
  // names none the program makes.
  try {
    CheckFormReferences();
  } catch (...) {
    HandleCurrentException("the form references' check");
  }
  if (FMainForm && !FMainForm->Visible()) FMainForm->Show();
  while (HandleMessage()) {
  }
  // The quit request that ended the loop is used up here, so that later message pumping
  // (ProcessMessages) is not cut short by it.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

bool TApplication::HandleMessage() {
  MSG msg;
  while (!FTerminated) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        FTerminated = true;
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      return !FTerminated;
    }
    Idle();
  }
  return false;
}

void TApplication::Idle() {
  bool done = true;
  // Run is no Win32 frame, but a failing handler must not end the loop: it is reported,
  // and the loop waits rather than calling it again at once.
  try {
    FOnIdle(this, done);
  } catch (...) {
    HandleCurrentException("OnIdle");
    done = true;
  }
  // WaitMessage returns for anything that arrived after the last look at the queue,
  // including a quit request posted by the handler.
  if (done && !FTerminated) WaitMessage();
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      FTerminated = true;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void TApplication::Terminate() {
  if (FTerminated) return;
  FTerminated = true;
  PostQuitMessage(0);
}

void TApplication::HandleException(std::exception_ptr Fault, const char* Where) {
  if (!Fault) return;
  try {
    std::rethrow_exception(Fault);
  } catch (const std::exception& e) {
    HandleException(e);
  } catch (...) {
    HandleException(Exception(AnsiString("Unknown exception in ") + Where));
  }
}

void TApplication::HandleException(const std::exception& E) {
  if (FOnException) {
    try {
      FOnException(this, E);
      return;
    } catch (const std::exception& inner) {
      std::fprintf(stderr, "%s: exception in OnException: %s\n", Title.c_str(), inner.what());
    } catch (...) {
    }
  }
  std::fprintf(stderr, "%s: %s\n", Title.c_str(), E.what());
}
