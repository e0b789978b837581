// The shared fixture of the TDrevik tests (control_fixture.h).
#include "control_fixture.h"

#include <cstring>

// Collects three sources in one vector, log: Record for driver calls, the lambdas of HookEvents
// for control events, and FrameworkDefault for window messages, which reaches the log through the
// static FrameworkLog pointer. SetUp connects the driver and that pointer before a test makes
// controls. TearDown deletes the controls while both are still connected, then disconnects them.
// The form outlives each test, so its controls have to be removed every time.
VCL_DEFINE_CLASS(TProbeDrevik)

std::vector<std::string>* TProbeDrevik::FrameworkLog = nullptr;

namespace {

// The framework's default procedure for probe windows: notes the messages that concern the
// control, then answers as DefWindowProcA.
LRESULT CALLBACK FrameworkDefault(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  static const struct {
    UINT Msg;
    const char* Name;
  } watched[] = {{WM_DESTROY, "WM_DESTROY"},
                 {WM_SIZE, "WM_SIZE"},
                 {WM_PAINT, "WM_PAINT"},
                 {WM_ERASEBKGND, "WM_ERASEBKGND"}};
  if (TProbeDrevik::FrameworkLog)
    for (const auto& w : watched)
      if (w.Msg == Msg) TProbeDrevik::FrameworkLog->push_back(std::string("framework ") + w.Name);
  return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

}  // namespace

void TProbeDrevik::CreateParams(TCreateParams& Params) {
  TDrevik::CreateParams(Params);
  // Set after the inherited call, so nothing that call writes to the field can replace this
  // procedure.
  Params.WindowClass.lpfnWndProc = FrameworkDefault;
}

std::string LogLine(rec::Driver& driver, const RecCall& call,
                    const std::map<unsigned long long, std::string>& names) {
  std::string line = std::string(call.name) + "(";
  for (int i = 0; i < call.argc; i++) {
    if (i) line += ",";
    unsigned long long bits = call.bits[i];
    auto named = names.find(bits);
    // Zero is tested before the name lookup, so a null pointer prints as NULL even if 0 was
    // registered as a name. Only pointer arguments are looked up: 0x00C0FFEE prints as rc when
    // passed as a pointer, but an integer of the same value goes to Format.
    if (call.kind[i] == REC_PTR && bits == 0)
      line += "NULL";
    else if (call.kind[i] == REC_PTR && named != names.end())
      line += named->second;
    else
      line += driver.Format(call.kind[i], bits);
  }
  return line + ")";
}

void ControlTest::SetUp() {
  ASSERT_TRUE(rec.ok()) << "recgl.dll is missing beside the test program";
  rec.Reset();
  rec.SetResult("wglChoosePixelFormat", DriverFormat);
  rec.OnCall([this](const RecCall& call) { Record(rec, call); });
  pointerNames[DefaultContext] = "rc";
  TProbeDrevik::FrameworkLog = &log;
  RegisterClasses({TForm::StaticClass(), TDrevik::StaticClass(), TProbeDrevik::StaticClass()});
  form = SharedForm();
}

void ControlTest::TearDown() {
  while (form->ControlCount()) delete form->Controls(0);
  while (form->ComponentCount()) delete form->Components(0);
  // Drops only this test's pointer; the form itself stays shown for the next test.
  form = nullptr;
  // The log is a member of this test object, so the static pointer must not outlive it.
  TProbeDrevik::FrameworkLog = nullptr;
  rec.Reset();
  // Every control has given the driver back: nothing is bound any more.
  EXPECT_EQ(dvkGetProcAddress("glBegin"), nullptr) << "a control kept the driver";
}

void ControlTest::Record(rec::Driver& driver, const RecCall& call) {
  std::string name = call.name;
  // Zero-based position of the descriptor pointer: wglChoosePixelFormat(dc, pfd) gives 1,
  // wglSetPixelFormat(dc, format, pfd) gives 2, and -1 means the call has none.
  int pfdArg = name == "wglChoosePixelFormat" ? 1 : name == "wglSetPixelFormat" ? 2 : -1;
  // A copy, so that the name pfd holds for this call only; the same address may hold something
  // else later.
  std::map<unsigned long long, std::string> names = pointerNames;
  if (pfdArg >= 0) {
    PIXELFORMATDESCRIPTOR pfd;
    std::memcpy(&pfd, reinterpret_cast<const void*>(uintptr_t(call.bits[pfdArg])), sizeof pfd);
    descriptors.push_back(pfd);
    names[call.bits[pfdArg]] = "pfd";
  }
  log.push_back(LogLine(driver, call, names));
  if (onCall) onCall(call);
}

TForm* SharedForm() {
  static TForm* form = [] {
    auto* f = new TForm(nullptr);
    f->SetName("Form1");
    f->SetBounds(40, 40, 400, 300);
    f->Show();
    return f;
  }();
  return form;
}

TProbeDrevik* ControlTest::NewControl(const char* Name, const char* Driver, TColor Color) {
  auto* control = new TProbeDrevik(form);
  control->SetGLICD(Driver);
  control->SetGLPixelType(pt_TYPE_COLORINDEX);
  control->SetColor(Color);
  HookEvents(control);
  control->SetParent(form);  // the form is shown: the control's window is made now
  // The handle is read once, here. If the control later gets a different device context, NameDc
  // must be called again for the log to name it.
  NameDc(control, Name);
  return control;
}

void ControlTest::NameDc(TDrevik* Control, const std::string& Name) {
  pointerNames[reinterpret_cast<uintptr_t>(Control->GetGLCanvasHandle())] = Name;
}

// The lambdas look up the handler members when an event fires, so a test may assign or replace
// them after the control is made. The sender is not used after its handler returns, which lets a
// handler delete it.
void ControlTest::HookEvents(TDrevik* Control) {
  Control->SetOnGLInit(TNotifyEvent(this, [](void* self, TObject* sender) {
    auto* t = static_cast<ControlTest*>(self);
    t->log.push_back("OnGLInit");
    if (t->onInit) t->onInit(static_cast<TDrevik*>(sender));
  }));
  Control->SetOnGLPaint(TNotifyEvent(this, [](void* self, TObject* sender) {
    auto* t = static_cast<ControlTest*>(self);
    t->log.push_back("OnGLPaint");
    if (t->onPaint) t->onPaint(static_cast<TDrevik*>(sender));
  }));
  Control->SetOnResize(TNotifyEvent(this, [](void* self, TObject* sender) {
    auto* t = static_cast<ControlTest*>(self);
    t->log.push_back("OnResize");
    if (t->onResize) t->onResize(static_cast<TDrevik*>(sender));
  }));
  Control->SetOnGLDestroy(TNotifyEvent(this, [](void* self, TObject* sender) {
    auto* t = static_cast<ControlTest*>(self);
    t->log.push_back("OnGLDestroy");
    if (t->onDestroy) t->onDestroy(static_cast<TDrevik*>(sender));
  }));
  Control->SetOnGLError(TGLErrorEvent(this, [](void* self, TObject* sender, AnsiString err) {
    auto* t = static_cast<ControlTest*>(self);
    t->log.push_back("OnGLError: " + err.StdString());
    t->errors.push_back(err.StdString());
    if (t->onError) t->onError(static_cast<TDrevik*>(sender), err);
  }));
}

void ControlTest::Paint(TDrevik* Control) {
  // UpdateWindow sends WM_PAINT only if the window has an update region, so the whole client area
  // is invalidated first; FALSE requests no background erase.
  InvalidateRect(Control->Handle(), nullptr, FALSE);
  UpdateWindow(Control->Handle());
}

std::vector<std::string> ControlTest::Take() {
  std::vector<std::string> taken;
  // Swapping empties the log but keeps the vector object in place, so FrameworkLog still points to
  // it.
  taken.swap(log);
  return taken;
}
