// Fixtures for the TDrevik tests: a shown form, controls that talk to the recording driver, and
// one log in which the driver's calls, the control's events and the messages that reach the
// framework's default handling appear in the order they happen.
#ifndef DREVIK_TESTS_CONTROL_FIXTURE_H
#define DREVIK_TESTS_CONTROL_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Drevik.h"
#include "recording.h"

// A TDrevik that opens its protected operations to the tests and reports the messages that
// reach the framework's default window procedure (the WindowClass.lpfnWndProc of its params).
class TProbeDrevik : public TDrevik {
  VCL_CLASS(TProbeDrevik, TDrevik)
  explicit TProbeDrevik(TComponent* AOwner) : TDrevik(AOwner) {}
  using TDrevik::GLError;
  using TDrevik::GLHandleNeeded;
  using TDrevik::WndProc;
  void CreateParams(TCreateParams& Params) override;

  // Where "framework WM_PAINT" and the like are logged; null: nowhere.
  static std::vector<std::string>* FrameworkLog;
};

// The recording driver answers every pixel-format and swap call only when GDI32 declines it.
// Wine's GDI32 offers no colour-index pixel format and has no format numbered DriverFormat, and
// it swaps nothing on a window without a pixel format; so a colour-index control on the
// recording driver, whose driver chooses DriverFormat, shows each of these calls in the journal.
constexpr int DriverFormat = 9999;
// The context handle the recording driver returns unless a test chooses another.
constexpr unsigned long long DefaultContext = 0x00C0FFEE;

// The form that every test puts its controls on, shown once for the whole program: Wine waits
// two seconds for the X server whenever a shown top-level window is hidden or destroyed.
TForm* SharedForm();

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Frees every control of the form; then no driver may be bound any more.
  void TearDown() override;

  // A control on the form, named in the log as Name ("dc" for its device context), that loads
  // the recording driver and reaches it for every call (see DriverFormat). Its properties and
  // events are set before its window exists, so setting them makes no call.
  TProbeDrevik* NewControl(const char* Name = "dc", const char* Driver = rec::kFull,
                           TColor Color = clNone);
  // Gives the control's device context a name in the log.
  void NameDc(TDrevik* Control, const std::string& Name);
  // Assigns the five events so that each logs its name and runs the matching handler below.
  void HookEvents(TDrevik* Control);

  // Delivers a paint message now, as the system does for an invalidated window.
  static void Paint(TDrevik* Control);
  // The log since the last call, and a fresh one from now on.
  std::vector<std::string> Take();

  rec::Driver rec{rec::kFull};
  TForm* form = nullptr;
  std::vector<std::string> log;
  std::vector<std::string> errors;
  std::map<unsigned long long, std::string> pointerNames;
  // The descriptors handed to wglChoosePixelFormat and wglSetPixelFormat, in order.
  std::vector<PIXELFORMATDESCRIPTOR> descriptors;
  // Extra work done by a handler, after it has logged its name.
  std::function<void(TDrevik*)> onInit, onPaint, onResize, onDestroy;
  std::function<void(TDrevik*, const AnsiString&)> onError;
  // Extra work done at each driver call, after it was logged.
  std::function<void(const RecCall&)> onCall;

 private:
  void Record(rec::Driver& driver, const RecCall& call);
};

// The entry's log line with pointers by name: "wglMakeCurrent(dc,rc)".
std::string LogLine(rec::Driver& driver, const RecCall& call,
                    const std::map<unsigned long long, std::string>& names);

#endif  // DREVIK_TESTS_CONTROL_FIXTURE_H
