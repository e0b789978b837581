// Test-side catcher of the exceptions that reach Application->HandleException: while one
// exists, Application->OnException notes each exception's text; it puts back the previous
// handler when it goes. Header-only.
//
//   ApplicationCatcher caught;
//   ... code that reports an exception to the application ...
//   EXPECT_EQ(caught.Texts, (std::vector<std::string>{"OnGLDestroy failed"}));
#ifndef DREVIK_TESTS_APPLICATION_CATCHER_H
#define DREVIK_TESTS_APPLICATION_CATCHER_H

#include <vcl.h>

#include <string>
#include <vector>

struct ApplicationCatcher {
  ApplicationCatcher() : Previous(Application->OnException()) {
    Application->SetOnException(
        TExceptionEvent(this, [](void* self, TObject*, const std::exception& e) {
          static_cast<ApplicationCatcher*>(self)->Texts.push_back(e.what());
        }));
  }
  ~ApplicationCatcher() { Application->SetOnException(Previous); }
  ApplicationCatcher(const ApplicationCatcher&) = delete;
  ApplicationCatcher& operator=(const ApplicationCatcher&) = delete;

  std::vector<std::string> Texts;
  TExceptionEvent Previous;
};

// Where an exception raised inside a call ends up: the caller (Thrown, the text it caught) or
// Application's handling (Reported, the texts it noted).
enum Route { ToCaller, ToApplication };
struct ExceptionOutcome {
  std::string Thrown;
  std::vector<std::string> Reported;
};

template <class Call>
ExceptionOutcome CatchExceptions(Call call) {
  ExceptionOutcome outcome;
  ApplicationCatcher caught;
  try {
    call();
  } catch (const std::exception& e) {
    outcome.Thrown = e.what();
  }
  outcome.Reported = caught.Texts;
  return outcome;
}

// The exception with this text arrived exactly once, where the route says, and nowhere else.
#define EXPECT_ARRIVED_ONCE(outcome, text, route)                                                \
  do {                                                                                           \
    const std::string expected_ = (text);                                                        \
    EXPECT_EQ((outcome).Thrown, (route) == ToCaller ? expected_ : std::string());                \
    EXPECT_EQ((outcome).Reported, (route) == ToApplication ? std::vector<std::string>{expected_} \
                                                           : std::vector<std::string>());        \
  } while (0)

#endif  // DREVIK_TESTS_APPLICATION_CATCHER_H
