// Extra controls of VCL35: TTimer and its hidden window, which receives the WM_TIMER
// messages and calls the timer from the application's message loop.
#include "vcl/extctrls.h"
#include "vcl/forms.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

VCL_BEGIN_CLASS(TTimer)
  VCL_PROP_DEFAULT(Enabled, Enabled, SetEnabled, DefaultEnabled)
  VCL_PROP_DEFAULT(Interval, Interval, SetInterval, DefaultInterval)
  VCL_PROP(OnTimer, OnTimer, SetOnTimer)
VCL_END_CLASS

namespace {
// Form files name TTimer without the application registering it.
[[maybe_unused]] const bool TimerRegistered = (RegisterClass(TTimer::StaticClass()), true);

const char* const TimerWindowClass = "TTimerWindow";
const UINT_PTR TimerId = 1;
}  // namespace

// The timer's message-only window: its user data is the timer.
struct TimerWindow {
  static HINSTANCE Instance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

  static HWND Create(TTimer* Timer) {
    WNDCLASSA existing;
    if (!GetClassInfoA(Instance(), TimerWindowClass, &existing)) {
      WNDCLASSA wc = {};
      wc.lpfnWndProc = Proc;
      wc.hInstance = Instance();
      wc.lpszClassName = TimerWindowClass;
      if (!RegisterClassA(&wc))
        throw EOSError(FormatStr("Cannot register window class %s: Win32 error %lu",
                                 TimerWindowClass, GetLastError()));
    }
    HWND wnd = CreateWindowExA(0, TimerWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               Instance(), nullptr);
    if (!wnd)
      throw EOSError(
          FormatStr("Cannot create the timer's window: Win32 error %lu", GetLastError()));
    SetWindowLongPtrA(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Timer));
    return wnd;
  }

  static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg != WM_TIMER || WParam != TimerId) return DefWindowProcA(Wnd, Msg, WParam, LParam);
    auto* timer = reinterpret_cast<TTimer*>(GetWindowLongPtrA(Wnd, GWLP_USERDATA));
    if (!timer) return 0;
    // A component put into the design state after it started does not fire there.
    if (timer->ComponentState().Contains(csDesigning)) {
      timer->UpdateTimer();
      return 0;
    }
    // No exception may unwind through the system's message dispatch. The handler may free
    // the timer, so nothing touches it afterwards.
    try {
      timer->Timer();
    } catch (...) {
      Application->HandleCurrentException("OnTimer");
    }
    return 0;
  }
};

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
  if (FWindow) {
    // Destroying the window kills its timer; a WM_TIMER already taken from the queue finds
    // no timer in the window any more.
    SetWindowLongPtrA(FWindow, GWLP_USERDATA, 0);
    KillTimer(FWindow, TimerId);
    DestroyWindow(FWindow);
  }
}

void TTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned Value) {
  if (Value == FInterval) return;
  FInterval = Value;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
  FOnTimer = Value;
  UpdateTimer();
}

void TTimer::Loaded() {
  inherited::Loaded();
  UpdateTimer();
}

void TTimer::Timer() { FOnTimer(this); }

void TTimer::UpdateTimer() {
  if (FRunning) {
    KillTimer(FWindow, TimerId);
    FRunning = false;
  }
  const TComponentState state = ComponentState();
  if (!FEnabled || FInterval == 0 || !FOnTimer || state.Contains(csDesigning) ||
      state.Contains(csLoading))
    return;
  if (!FWindow) FWindow = TimerWindow::Create(this);
  if (!SetTimer(FWindow, TimerId, FInterval, nullptr))
    throw EOSError(FormatStr("Cannot start a timer: Win32 error %lu", GetLastError()));
  FRunning = true;
}
