// Forms of VCL35: TForm with its DPI, GetParentForm, the screen, and the application object with
// its message loop. As the DLL starts, it lets streaming find forms by name and hand exceptions
// to the application (FindGlobalComponent, ApplicationHandleException).
#include "vcl/filer.h"
#include "vcl/forms.h"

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
  VCL_PROP_DEFAULT(KeyPreview, KeyPreview, SetKeyPreview, DefaultKeyPreview)
VCL_END_CLASS
VCL_DEFINE_CLASS(TApplication)
VCL_DEFINE_CLASS(TScreen)

// The screen first: a form takes its DPI.
TScreen* Screen = new TScreen(nullptr);
TApplication* Application = new TApplication(nullptr);

namespace {
// Streaming finds forms by name, and hands an exception without a caller to the application.
[[maybe_unused]] const bool StreamingHooksSet = (
    FindGlobalComponent = [](const AnsiString& Name) -> TComponent* { return FindForm(Name); },
    ApplicationHandleException =
        [](std::exception_ptr Fault, const char* Where) {
          if (Application) Application->HandleException(Fault, Where);
        },
    true);
}  // namespace

namespace {

// Entries of user32 that older systems lack: looked up once, null where missing.
typedef UINT(WINAPI* GetDpiForWindowFn)(HWND);
typedef BOOL(WINAPI* AdjustWindowRectExForDpiFn)(RECT*, DWORD, BOOL, DWORD, UINT);
struct DpiEntries {
  GetDpiForWindowFn GetDpiForWindow = nullptr;
  AdjustWindowRectExForDpiFn AdjustWindowRectExForDpi = nullptr;
};
const DpiEntries& User32Dpi() {
  static const DpiEntries entries = [] {
    DpiEntries e;
    if (HMODULE user32 = GetModuleHandleA("user32.dll")) {
      e.GetDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
          reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
      e.AdjustWindowRectExForDpi = reinterpret_cast<AdjustWindowRectExForDpiFn>(
          reinterpret_cast<void*>(GetProcAddress(user32, "AdjustWindowRectExForDpi")));
    }
    return e;
  }();
  return entries;
}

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

// ---------------------------------------------------------------------------------------
// TForm at another DPI

void TForm::SetPixelsPerInch(int Value) {
  if (Value <= 0)
    throw EInvalidOperation(
        FormatStr("%d is not a valid PixelsPerInch: it must be positive", Value));
  FPixelsPerInch = Value;
}

void TForm::BeginReading() {
  // A form file names its DPI only when it differs from the default.
  FPixelsPerInch = DefaultPixelsPerInch;
}

// Loaded's scale, checked while the reader can still name the line of a value it refuses.
void TForm::EndReading() {
  inherited::EndReading();
  int dpi = LoadedScale();
  if (!dpi) return;
  CheckScaleControls(dpi, FPixelsPerInch);
  if (!ParentWindow()) {
    TScaleOrigin next;
    ScaleFromOrigin(LoadedClient(dpi), dpi, FPixelsPerInch, next);
  } else {
    TControl::CheckScale(dpi, FPixelsPerInch);
  }
}

int TForm::LoadedScale() {
  // A form read inside another form's file is scaled with that form's controls.
  if (!FScaled || Parent()) return 0;
  int dpi = MonitorPixelsPerInch();
  return dpi == FPixelsPerInch ? 0 : dpi;
}

TRect TForm::LoadedClient(int Dpi) {
  TPoint written = FrameSize(FPixelsPerInch), frame = FrameSize(Dpi);
  TRect client = ClientRect();
  return TRect(0, 0, client.Width() + frame.x - written.x, client.Height() + frame.y - written.y);
}

void TForm::Loaded() {
  inherited::Loaded();
  int dpi = LoadedScale();
  if (!dpi) return;
  if (!ParentWindow()) {
    // The file's Width and Height hold the frame the system drew at the file's DPI; what was
    // designed is the client area, which the frame of this DPI now surrounds.
    TPoint written = FrameSize(FPixelsPerInch), frame = FrameSize(dpi);
    SetBounds(Left(), Top(), Width() - written.x + frame.x, Height() - written.y + frame.y);
  }
  ChangeScale(dpi, FPixelsPerInch);
  FPixelsPerInch = dpi;
}

void TForm::CheckScale(int M, int D) {
  if (Parent() || ParentWindow()) {
    TWinControl::CheckScale(M, D);
  } else {
    TScaleOrigin next;
    TRect client = ClientRect();
    ScaleFromOrigin(TRect(0, 0, client.Width(), client.Height()), M, D, next);
    CheckScaleControls(M, D);
  }
}

void TForm::ChangeScale(int M, int D) {
  if (Parent() || ParentWindow()) {
    TWinControl::ChangeScale(M, D);
  } else {
    // The frame is the system's; the client area is what scales, from the client area scaling
    // started from.
    TRect client = ClientRect();
    TScaleOrigin next;
    TRect scaled = ScaleFromOrigin(TRect(0, 0, client.Width(), client.Height()), M, D, next);
    FScaleOrigin = next;
    SetBoundsKeepingOrigin(Left(), Top(), Width() - client.Width() + scaled.Width(),
                           Height() - client.Height() + scaled.Height());
    ScaleControls(M, D);
  }
}

bool TForm::DpiChanged(TMessage& Message) {
  int dpi = LOWORD(Message.WParam);
  if (!FScaled || dpi <= 0) return false;
  if (dpi != FPixelsPerInch) {
    CheckScaleControls(dpi, FPixelsPerInch);
    ScaleControls(dpi, FPixelsPerInch);
    FPixelsPerInch = dpi;
  }
  if (const RECT* r = reinterpret_cast<const RECT*>(Message.LParam))
    SetBounds(r->left, r->top, r->right - r->left, r->bottom - r->top);
  Message.Result = 0;
  return true;
}

int TForm::MonitorPixelsPerInch() {
  if (HandleAllocated() && User32Dpi().GetDpiForWindow) {
    int dpi = int(User32Dpi().GetDpiForWindow(Handle()));
    if (dpi > 0) return dpi;
  }
  return Screen->PixelsPerInch();
}

TPoint TForm::FrameSize(int Dpi) {
  TCreateParams p;
  CreateParams(p);
  RECT frame = {0, 0, 0, 0};
  if (User32Dpi().AdjustWindowRectExForDpi)
    User32Dpi().AdjustWindowRectExForDpi(&frame, p.Style, FALSE, p.ExStyle, UINT(Dpi));
  else
    AdjustWindowRectEx(&frame, p.Style, FALSE, p.ExStyle);
  return TPoint(frame.right - frame.left, frame.bottom - frame.top);
}

// ---------------------------------------------------------------------------------------
// TScreen

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

int TScreen::PixelsPerInch() {
  if (!FPixelsPerInch) {
    HDC dc = GetDC(nullptr);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc) ReleaseDC(nullptr, dc);
    // A screen that gives no answer counts as the standard one.
    FPixelsPerInch = dpi > 0 ? dpi : TForm::DefaultPixelsPerInch;
  }
  return FPixelsPerInch;
}

TForm* FindForm(const AnsiString& Name) {
  if (Name.IsEmpty()) return nullptr;
  const auto& forms = LiveForms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it)
    if (SameText((*it)->Name(), Name)) return *it;
  return nullptr;
}

// The navigation keys, and the WM_GETDLGCODE answer with which a control takes each for itself.
// DLGC_WANTALLKEYS takes them all (WM_GETDLGCODE's rule).
namespace {
UINT WantedBy(WPARAM Key) {
  switch (Key) {
    case VK_TAB:
      return DLGC_WANTTAB;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      return DLGC_WANTARROWS;
    case VK_RETURN:
    case VK_ESCAPE:
      return DLGC_WANTALLKEYS;
    default:
      return 0;
  }
}

void CollectTabStops(TWinControl* Parent, std::vector<TWinControl*>& Out) {
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    auto* c = dynamic_cast<TWinControl*>(Parent->Controls(i));
    if (!c || !c->HandleAllocated()) continue;
    if (c->TabStop() && IsWindowVisible(c->Handle()) && IsWindowEnabled(c->Handle()))
      Out.push_back(c);
    CollectTabStops(c, Out);
  }
}
}  // namespace

TWinControl* TForm::NextTabStop(TWinControl* Focused, bool Forward) {
  std::vector<TWinControl*> stops;
  CollectTabStops(this, stops);
  auto at = std::find(stops.begin(), stops.end(), Focused);
  if (stops.empty() || (stops.size() == 1 && at != stops.end())) return nullptr;
  size_t n = stops.size();
  if (at == stops.end()) return Forward ? stops.front() : stops.back();
  size_t i = size_t(at - stops.begin());
  return stops[Forward ? (i + 1) % n : (i + n - 1) % n];
}

// Tab (Shift+Tab back) and the arrows (Right and Down on, Left and Up back) move the focus to the
// next control with TabStop; Enter and Escape go to the form's OnKeyDown instead of the control.
// A control keeps a key that it takes itself (WM_GETDLGCODE, see TWinControl::DialogCode), and a
// Tab or arrow with nowhere to go stays the control's. Ctrl+Tab is not the form's.
bool TForm::DialogKey(TWinControl* Focused, const MSG& Msg) {
  const UINT wanted = WantedBy(Msg.wParam);
  if (!wanted) return false;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  if (Msg.wParam == VK_TAB && ctrl) return false;
  LRESULT code = SendMessageA(Msg.hwnd, WM_GETDLGCODE, Msg.wParam, LPARAM(&Msg));
  if (code & (wanted | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
  TShiftState shift;
  if (GetKeyState(VK_SHIFT) < 0) shift << ssShift;
  if (ctrl) shift << ssCtrl;
  if (HIWORD(Msg.lParam) & KF_ALTDOWN) shift << ssAlt;
  if (wanted == DLGC_WANTALLKEYS) {
    WORD key = WORD(Msg.wParam);
    KeyDown(key, shift);
    return true;
  }
  const bool forward = Msg.wParam == VK_TAB ? !shift.Contains(ssShift)
                                            : Msg.wParam == VK_RIGHT || Msg.wParam == VK_DOWN;
  TWinControl* next = NextTabStop(Focused, forward);
  if (!next) return false;
  next->SetFocus();
  return true;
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

// The one dispatch loop: takes each waiting message off the queue and dispatches it, until the
// queue is empty (false) or, with One, after the first message (true). A WM_QUIT sets Terminated
// and ends it (false).
bool TApplication::DispatchWaiting(bool One) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      FTerminated = true;
      return false;
    }
    // A key press for a control inside a form may be the form's navigation.
    TWinControl* focused = msg.message == WM_KEYDOWN ? FindControl(msg.hwnd) : nullptr;
    TForm* form = focused ? GetParentForm(focused) : nullptr;
    if (!form || form == focused || !form->DialogKey(focused, msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (One) return true;
  }
  return false;
}

bool TApplication::HandleMessage() {
  while (!FTerminated) {
    if (DispatchWaiting(true)) return !FTerminated;
    if (FTerminated) break;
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

void TApplication::ProcessMessages() { DispatchWaiting(false); }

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
