// VCL35 extra controls: TTimer, a component that fires OnTimer every Interval milliseconds
// through the application's message loop (WM_TIMER of a hidden message-only window).
#pragma once
#include "controls.h"

// Runs only while Enabled, Interval > 0 and OnTimer is assigned, and never in the design
// state; while a form file is read it starts once the file is loaded. Changing any of the
// three restarts the count. Destroying the timer kills it and frees its window.
class VCL_API TTimer : public TComponent {
  VCL_CLASS(TTimer, TComponent)
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  // Defaults of the published properties: the fields start with them, form files leave them out.
  static constexpr bool DefaultEnabled = true;
  static constexpr unsigned DefaultInterval = 1000;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  // Milliseconds between two OnTimer calls; 0 stops the timer.
  unsigned Interval() const { return FInterval; }
  void SetInterval(unsigned Value);
  TNotifyEvent OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent Value);

  void Loaded() override;

 protected:
  // Called for each WM_TIMER; fires OnTimer.
  virtual void Timer();

 private:
  void UpdateTimer();
  friend struct TimerWindow;

  HWND FWindow = nullptr;  // created when the timer first runs
  bool FRunning = false;
  bool FEnabled = DefaultEnabled;
  unsigned FInterval = DefaultInterval;
  TNotifyEvent FOnTimer;
};
