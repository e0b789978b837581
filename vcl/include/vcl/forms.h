// VCL35 forms: TForm (a top-level window) with its DPI, GetParentForm, the global Application
// (executable name, message loop, forms) and the global Screen (the system's DPI).
//
// A form's PixelsPerInch is the DPI its positions and sizes are in. A form file written at
// another DPI than the one the form lives at is scaled once it is read (TForm::Scaled), and a
// form that receives WM_DPICHANGED takes the suggested rectangle and scales its controls.
// Programs declare per-monitor DPI awareness in their manifests; a program that does not is
// scaled by the system as a bitmap instead.
#pragma once
#include "controls.h"

#include <cstdlib>
#include <exception>
#include <typeinfo>

class VCL_API TForm : public TWinControl {
  VCL_CLASS(TForm, TWinControl)
  explicit TForm(TComponent* AOwner);
  ~TForm() override;
  // A form starts hidden, in the button face colour; form files leave these values out.
  static constexpr bool DefaultVisible = false;
  static constexpr TColor DefaultColor = clBtnFace;

  AnsiString Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value);
  // Show() / SetVisible(true) creates the form's window (and its children's), shows and
  // activates it.
  void SetVisible(bool Value) override;
  // Hides the form; the main form's closing ends Application->Run.
  void Close();
  // True while the form's window is the active window (WM_ACTIVATE).
  bool Active() const { return FActive; }

  // High DPI. PixelsPerInch: the DPI the form's positions and sizes are in; a new form
  // takes Screen->PixelsPerInch(), a form file gives the DPI it was written at (96, the
  // default, when it names none), and WM_DPICHANGED gives the new one. Setting it scales
  // nothing, nor does ScaleBy change it: a form laid out in code for 96 DPI is brought to the
  // screen's with ScaleBy(Screen->PixelsPerInch(), 96). It must be positive.
  // Scaled: a form file of another DPI is scaled to the form's monitor's DPI once it is read,
  // and WM_DPICHANGED is followed; false keeps every size in pixels as given.
  static constexpr int DefaultPixelsPerInch = 96;
  static constexpr bool DefaultScaled = true;
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value);
  bool Scaled() const { return FScaled; }
  void SetScaled(bool Value) { FScaled = Value; }
  void Loaded() override;

  // The form's window became active, stopped being active, or the form was closed.
  TNotifyEvent OnActivate() const { return FOnActivate; }
  void SetOnActivate(TNotifyEvent Value) { FOnActivate = Value; }
  TNotifyEvent OnDeactivate() const { return FOnDeactivate; }
  void SetOnDeactivate(TNotifyEvent Value) { FOnDeactivate = Value; }
  TNotifyEvent OnClose() const { return FOnClose; }
  void SetOnClose(TNotifyEvent Value) { FOnClose = Value; }

  // The keys of the form's controls go to the form's OnKeyDown, OnKeyUp and OnKeyPress first; a
  // key its handler sets to 0 reaches the control no more. Published, default false.
  static constexpr bool DefaultKeyPreview = false;
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool Value) { FKeyPreview = Value; }

  void WndProc(TMessage& Message) override;
  TRect ClientRect() override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void BeginReading() override;
  // Checks the scale that Loaded will apply.
  void EndReading() override;
  // A top-level form scales its client area, not its frame nor its place on the screen.
  void ChangeScale(int M, int D) override;
  void CheckScale(int M, int D) override;
  bool PreviewsKeys() const override { return FKeyPreview; }

 private:
  friend class TApplication;
  // The form's keyboard navigation, for a key press about to be dispatched to Focused, one of
  // its controls: true when the form took the key. See the definition.
  bool DialogKey(TWinControl* Focused, const MSG& Msg);
  // The next control with TabStop after Focused in the tab order (its place among the form's
  // controls, depth first), Forward or back, going round; null when there is no other.
  TWinControl* NextTabStop(TWinControl* Focused, bool Forward);
  // WM_DPICHANGED: the controls scaled to the new DPI, then the suggested rectangle taken;
  // false when the form does not follow it (not Scaled, or no DPI given).
  bool DpiChanged(TMessage& Message);
  // The DPI Loaded scales a form just read to, 0 when it does not scale it.
  int LoadedScale();
  // The client area Loaded scales: the file's, in the frame of Dpi.
  TRect LoadedClient(int Dpi);
  // The DPI of the form's monitor (of the screen while it has no window).
  int MonitorPixelsPerInch();
  // The width and height of the frame around the client area at Dpi.
  TPoint FrameSize(int Dpi);

  int FPixelsPerInch = DefaultPixelsPerInch;
  bool FScaled = DefaultScaled;
  AnsiString FCaption;
  bool FActive = false;
  bool FKeyPreview = DefaultKeyPreview;
  TNotifyEvent FOnActivate;
  TNotifyEvent FOnDeactivate;
  TNotifyEvent FOnClose;
};

// The form of that name (case ignored), the one made last when several share it; null if none.
VCL_API TForm* FindForm(const AnsiString& Name);
// The form that holds Control (walking up the parents), or null.
VCL_API TForm* GetParentForm(TControl* Control);

namespace vcl_detail {
VCL_API void __cdecl DestroyApplicationForms();  // Application->DestroyForms()
// Registers DestroyApplicationForms with the C runtime of the module that calls it, once: the
// program's exit runs it before the process unloads any DLL, while a runtime package's own
// finalization would run after the packages that require it are gone.
inline void DestroyFormsAtExit() {
  static const bool registered = std::atexit(&DestroyApplicationForms) == 0;
  (void)registered;
}
// The program hands the framework its DestroyFormsAtExit as it starts; the first form the
// application comes to own calls it, however the form was made (CreateForm, a form file read
// with Application as owner, new TForm(Application)). A DLL's call is ignored: only the
// program's exit comes before the packages are unloaded.
VCL_API void SetProgramExitRegistration(void (*Register)());
inline const bool ProgramExitRegistrationSet =
    (SetProgramExitRegistration(&DestroyFormsAtExit), true);
}  // namespace vcl_detail

typedef TClosure<TObject*, const std::exception&> TExceptionEvent;
// OnIdle(Sender, Done): Done comes in true; left true, the loop waits for the next message,
// set false, it calls OnIdle again as soon as the queue is empty once more.
VCL_EVENT_TYPE(TIdleEvent, TObject* Sender, bool& Done)

class VCL_API TApplication : public TComponent {
  VCL_CLASS(TApplication, TComponent)
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // Full path of the running program (GetModuleFileNameA).
  AnsiString ExeName;
  AnsiString Title;

  // A new form of class T owned by the application; the first one becomes the main form. The
  // application destroys it when the program ends (DestroyForms), unless the program deletes it
  // first, which takes it off the application's components.
  template <class T>
  void CreateForm(T*& Reference) {
    vcl_detail::DestroyFormsAtExit();
    Reference = new T(this);
    if (!FMainForm) FMainForm = Reference;
  }
  // Destroys every component the application owns, last made first; a form's window goes first,
  // while the form is whole, so that what its controls do as their windows go (a rendering
  // context's OnGLDestroy, a full-screen mode left) runs with the form's handlers intact. Runs
  // when the program ends: when main returns or exit is called, before the DLLs, the packages
  // among them, are unloaded. The destructor runs it too.
  void DestroyForms();
  TForm* MainForm() const { return FMainForm; }
  void SetMainForm(TForm* Form) { FMainForm = Form; }

  // Shows the main form and dispatches messages until Terminate (or WM_QUIT).
  void Run();
  // Dispatches every message waiting in the queue, then returns (no OnIdle).
  void ProcessMessages();
  // Waits for one message and dispatches it, firing OnIdle whenever the queue is empty
  // meanwhile; false once the application is terminated.
  bool HandleMessage();
  void Terminate();
  bool Terminated() const { return FTerminated; }

  // An exception that escaped a message handler: OnException gets it, otherwise its text
  // goes to the standard error stream. Exceptions never unwind through Win32 frames.
  void HandleException(const std::exception& E);
  // The same for any exception caught as a pointer, or the one being handled (inside a catch
  // block): one that is no std::exception is reported as "Unknown exception in <Where>". A
  // null Fault is nothing to report.
  void HandleException(std::exception_ptr Fault, const char* Where);
  void HandleCurrentException(const char* Where) {
    HandleException(std::current_exception(), Where);
  }
  TExceptionEvent OnException() const { return FOnException; }
  void SetOnException(TExceptionEvent Value) { FOnException = Value; }

  // Fired by the message loop (Run, HandleMessage) each time the queue has run empty.
  TIdleEvent OnIdle() const { return FOnIdle; }
  void SetOnIdle(TIdleEvent Value) { FOnIdle = Value; }

 private:
  bool DispatchWaiting(bool One);
  void Idle();

  TIdleEvent FOnIdle;
  TExceptionEvent FOnException;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
};

extern VCL_API TApplication* Application;

// The screen: the system's pixels per inch, which new forms take.
class VCL_API TScreen : public TComponent {
  VCL_CLASS(TScreen, TComponent)
  explicit TScreen(TComponent* AOwner);

  // Logical pixels per inch of the screen: GetDeviceCaps(LOGPIXELSY) of the screen's device
  // context, read on first use and kept, as the system's DPI changes only with a new logon.
  // Under Wine it follows the LogPixels value of HKCU\Control Panel\Desktop.
  int PixelsPerInch();

 private:
  int FPixelsPerInch = 0;
};

extern VCL_API TScreen* Screen;
