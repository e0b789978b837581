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
  ApplicationCatcher() : Previous(Application->OnException) {
    Application->OnException = TExceptionEvent(this, [](void* self, TObject*, const std::exception& e) {
      static_cast<ApplicationCatcher*>(self)->Texts.push_back(e.what());
    });
  }
  ~ApplicationCatcher() { Application->OnException = Previous; }
  ApplicationCatcher(const ApplicationCatcher&) = delete;
  ApplicationCatcher& operator=(const ApplicationCatcher&) = delete;

  std::vector<std::string> Texts;
  TExceptionEvent Previous;
};

#endif  // DREVIK_TESTS_APPLICATION_CATCHER_H
