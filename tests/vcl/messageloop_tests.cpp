// The message loop's clients: TTimer firing OnTimer through WM_TIMER, and Application's
// OnIdle. Each test runs a fresh application object's real loop (Run) until a handler ends
// it, or a watchdog does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl.h"

namespace {

TApplication* Watched = nullptr;
bool WatchdogFired = false;
void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD) {
  WatchdogFired = true;
  Watched->Terminate();
}

// Runs App's loop for at most Ms milliseconds; true when a handler ended it first (through
// Watched). Terminating is final, so each run takes an application object of its own.
bool RunFor(TApplication& App, UINT Ms) {
  Watched = &App;
  WatchdogFired = false;
  UINT_PTR watchdog = SetTimer(nullptr, 0, Ms, Watchdog);
  App.Run();
  KillTimer(nullptr, watchdog);
  return !WatchdogFired;
}

// The message-only windows of this thread (the timer's window is one).
int MessageWindows() {
  int n = 0;
  for (HWND w = nullptr; (w = FindWindowExA(HWND_MESSAGE, w, nullptr, nullptr));)
    if (GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId()) ++n;
  return n;
}

// Counts OnTimer calls; ends the loop at the StopAt-th, and runs Also on each.
struct Ticks {
  int StopAt = 0;
  int Calls = 0;
  TObject* Sender = nullptr;
  void (*Also)(Ticks&) = nullptr;
  TTimer* Timer = nullptr;
  void Tick(TObject* S) {
    ++Calls;
    Sender = S;
    if (Also) Also(*this);
    if (Calls == StopAt) Watched->Terminate();
  }
};

class MessageLoopTest : public ::testing::Test {
 protected:
  TComponent Owner{nullptr};
  Ticks T;
  static bool Run(UINT Ms) {
    TApplication app(nullptr);
    return RunFor(app, Ms);
  }
  TTimer* NewTimer(unsigned Interval) {
    auto* t = new TTimer(&Owner);
    t->SetInterval(Interval);
    t->SetOnTimer(Bind<&Ticks::Tick>(&T));
    T.Timer = t;
    return t;
  }
};

}  // namespace

TEST_F(MessageLoopTest, TimerPublishesEnabledIntervalAndOnTimerWithTheirDefaults) {
  TTimer t(nullptr);
  EXPECT_TRUE(t.Enabled());
  EXPECT_EQ(t.Interval(), 1000u);
  EXPECT_FALSE(t.OnTimer());
  std::vector<AnsiString> names;
  for (const TPropInfo* p : GetPropList(TTimer::StaticClass())) names.push_back(p->Name);
  EXPECT_EQ(names, (std::vector<AnsiString>{"Tag", "Enabled", "Interval", "OnTimer"}));
  EXPECT_EQ(GetPropInfo(&t, "Interval")->OrdDefault, 1000);
  EXPECT_EQ(GetPropInfo(&t, "Enabled")->OrdDefault, 1);
  EXPECT_EQ(GetClass("TTimer"), TTimer::StaticClass());  // form files know it unasked
}

TEST_F(MessageLoopTest, TimerFiresOnTimerThroughTheMessageLoop) {
  T.StopAt = 3;
  DWORD start = GetTickCount();
  TTimer* t = NewTimer(20);
  EXPECT_EQ(Owner.ComponentCount(), 1);
  ASSERT_TRUE(Run(5000)) << "OnTimer fired " << T.Calls << " times";
  EXPECT_EQ(T.Calls, 3);
  EXPECT_EQ(T.Sender, t);
  EXPECT_GE(GetTickCount() - start, 3 * 20u - 20u);  // the system's timer granularity aside
}

TEST_F(MessageLoopTest, NoTimerRunsUnlessEnabledWithAnIntervalAndAHandlerOutsideTheDesigner) {
  struct Case {
    const char* Name;
    void (*Setup)(TTimer*, TComponent* Owner);
  };
  const Case cases[] = {
      {"Enabled false", [](TTimer* t, TComponent*) { t->SetEnabled(false); }},
      {"Interval 0", [](TTimer* t, TComponent*) { t->SetInterval(0); }},
      {"no OnTimer", [](TTimer* t, TComponent*) { t->SetOnTimer(nullptr); }},
      {"designing", [](TTimer*, TComponent* owner) { owner->SetDesigning(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    T.Calls = 0;
    TComponent owner(nullptr);
    auto* t = new TTimer(&owner);
    c.Setup(t, &owner);  // before the timer could start, and after
    t->SetInterval(t->Interval() ? 5 : 0);
    if (std::string(c.Name) != "no OnTimer") t->SetOnTimer(Bind<&Ticks::Tick>(&T));
    c.Setup(t, &owner);
    EXPECT_FALSE(Run(150));
    EXPECT_EQ(T.Calls, 0);
  }
}

TEST_F(MessageLoopTest, EnabledFalseStopsARunningTimerAndTrueStartsItAgain) {
  T.Also = [](Ticks& t) {
    if (t.Calls == 1) t.Timer->SetEnabled(false);
  };
  NewTimer(5);
  EXPECT_FALSE(Run(150));
  EXPECT_EQ(T.Calls, 1);
  T.StopAt = 2;
  T.Timer->SetEnabled(true);
  EXPECT_TRUE(Run(5000));
  EXPECT_EQ(T.Calls, 2);
  // Interval 0 stops it the same way.
  T.Timer->SetInterval(0);
  EXPECT_FALSE(Run(100));
  EXPECT_EQ(T.Calls, 2);
}

TEST_F(MessageLoopTest, DestroyingATimerLeavesNoTimerAndNoWindow) {
  const int before = MessageWindows();
  TTimer* t = NewTimer(1);
  EXPECT_EQ(MessageWindows(), before + 1);
  Sleep(30);  // the timer is due
  delete t;
  EXPECT_EQ(MessageWindows(), before);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
  EXPECT_FALSE(Run(60));
  EXPECT_EQ(T.Calls, 0);
  EXPECT_EQ(Owner.ComponentCount(), 0);

  // Freed from inside its own OnTimer, and with its owner.
  T.Also = [](Ticks& t) { delete t.Timer; };
  NewTimer(5);
  EXPECT_FALSE(Run(100));
  EXPECT_EQ(T.Calls, 1);
  T.Also = nullptr;
  {
    TComponent owner(nullptr);
    (new TTimer(&owner))->SetOnTimer(Bind<&Ticks::Tick>(&T));
    EXPECT_EQ(MessageWindows(), before + 1);
  }
  EXPECT_EQ(MessageWindows(), before);
}

TEST_F(MessageLoopTest, AnExceptionInOnTimerGoesToTheApplication) {
  struct Catcher {
    AnsiString Text;
    void Caught(TObject*, const std::exception& E) { Text = E.what(); }
  } catcher;
  TExceptionEvent saved = Application->OnException();
  Application->SetOnException(Bind<&Catcher::Caught>(&catcher));
  T.StopAt = 1;
  T.Also = [](Ticks&) {
    Watched->Terminate();
    throw EInvalidOperation("thrown by OnTimer");
  };
  NewTimer(5);
  EXPECT_TRUE(Run(5000));
  Application->SetOnException(saved);
  EXPECT_EQ(catcher.Text, "thrown by OnTimer");
}

namespace {
class TTimerHolder : public TComponent {
  VCL_CLASS(TTimerHolder, TComponent)
  explicit TTimerHolder(TComponent* AOwner) : TComponent(AOwner) {}
};
}  // namespace
VCL_DEFINE_CLASS(TTimerHolder)

TEST_F(MessageLoopTest, ATimerReadFromAFormFileRunsOnceLoaded) {
  TTimerHolder holder(nullptr);
  holder.PublishMethod<TNotifyEvent>("HolderTick", Bind<&Ticks::Tick>(&T));
  TextIntoComponent(
      "object Holder: TTimerHolder\r\n"
      "  object Timer1: TTimer\r\n"
      "    Interval = 10\r\n"
      "    OnTimer = HolderTick\r\n"
      "  end\r\n"
      "end\r\n",
      &holder);
  auto* t = dynamic_cast<TTimer*>(holder.FindComponent("Timer1"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Interval(), 10u);
  EXPECT_TRUE(t->Enabled());
  T.StopAt = 1;
  EXPECT_TRUE(Run(5000));
  EXPECT_EQ(T.Sender, t);
  EXPECT_EQ(ComponentToText(&holder),
            "object Holder: TTimerHolder\r\n"
            "  object Timer1: TTimer\r\n"
            "    Interval = 10\r\n"
            "    OnTimer = HolderTick\r\n"
            "  end\r\n"
            "end\r\n");
}

// ---------------------------------------------------------------------------------------
// OnIdle

namespace {
// A window that counts the WM_APP messages dispatched to it.
class TCounting : public TWinControl {
  VCL_CLASS(TCounting, TWinControl)
  explicit TCounting(TComponent* AOwner) : TWinControl(AOwner) {}
  int Count = 0;
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_APP) ++Count;
    inherited::WndProc(Message);
  }
};

struct Idler {
  TApplication* App = nullptr;
  TCounting* Window = nullptr;
  bool Done = true;
  int Calls = 0;
  bool QueueWasEmpty = true;
  std::vector<int> Seen;  // WM_APP messages dispatched by each call
  int Throws = 0;         // calls that throw
  void Idle(TObject* Sender, bool& DoneArg) {
    ++Calls;
    EXPECT_EQ(Sender, App);
    EXPECT_TRUE(DoneArg);
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) QueueWasEmpty = false;
    DoneArg = Done;
    if (Calls <= Throws) throw EInvalidOperation("thrown by OnIdle");
    if (!Window) return;
    Seen.push_back(Window->Count);
    if (Window->Count == 3) PostMessageA(Window->Handle(), WM_APP, 0, 0);
    if (Window->Count == 4) App->Terminate();
  }
};
}  // namespace
VCL_DEFINE_CLASS(TCounting)

TEST_F(MessageLoopTest, OnIdleFiresWhenTheQueueHasRunEmpty) {
  TApplication App(nullptr);
  TCounting window(nullptr);
  Idler idler;
  idler.App = &App;
  idler.Window = &window;
  App.SetOnIdle(Bind<&Idler::Idle>(&idler));
  EXPECT_TRUE(App.OnIdle());
  for (int i = 0; i < 3; ++i) PostMessageA(window.Handle(), WM_APP, 0, 0);
  App.ProcessMessages();  // empties the queue without idling
  EXPECT_EQ(idler.Calls, 0);
  EXPECT_EQ(window.Count, 3);
  window.Count = 0;
  for (int i = 0; i < 3; ++i) PostMessageA(window.Handle(), WM_APP, 0, 0);
  // The first call comes once all three are dispatched; it posts a fourth, which wakes the
  // waiting loop, and the call after it ends the loop.
  ASSERT_TRUE(RunFor(App, 5000));
  ASSERT_GE(idler.Seen.size(), 2u);
  EXPECT_EQ(idler.Seen.front(), 3);
  EXPECT_EQ(idler.Seen.back(), 4);
  EXPECT_TRUE(idler.QueueWasEmpty);
}

TEST_F(MessageLoopTest, OnIdleDoneTrueWaitsForTheNextMessageAndFalseCallsAgain) {
  // Over 200 ms with no message but the watchdog's: a waiting loop idles once or twice, a
  // spinning one many times, and keeps dispatching (the watchdog still ends it).
  struct Case {
    bool Done;
    int Min, Max;
  };
  for (const Case& c : {Case{true, 1, 3}, Case{false, 100, 1 << 30}}) {
    SCOPED_TRACE(c.Done ? "Done true" : "Done false");
    TApplication app(nullptr);
    Idler idler;
    idler.App = &app;
    idler.Done = c.Done;
    app.SetOnIdle(Bind<&Idler::Idle>(&idler));
    EXPECT_FALSE(RunFor(app, 200));
    EXPECT_GE(idler.Calls, c.Min);
    EXPECT_LE(idler.Calls, c.Max);
  }
}

TEST_F(MessageLoopTest, AnExceptionInOnIdleIsReportedAndTheLoopWaits) {
  TApplication App(nullptr);
  struct Catcher {
    int Count = 0;
    void Caught(TObject*, const std::exception&) { ++Count; }
  } catcher;
  App.SetOnException(Bind<&Catcher::Caught>(&catcher));
  Idler idler;
  idler.App = &App;
  idler.Done = false;
  idler.Throws = 1;
  App.SetOnIdle(Bind<&Idler::Idle>(&idler));
  // The first call throws, so the loop waits instead of calling again at once, until the
  // watchdog's message ends it.
  EXPECT_FALSE(RunFor(App, 150));
  EXPECT_EQ(catcher.Count, 1);
  EXPECT_EQ(idler.Calls, 1);
}
