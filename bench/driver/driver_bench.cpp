// The dvk wrappers against the driver's own entry points in one run: the same immediate-mode call
// mix through the wrappers and directly through pointers from GetProcAddress on the bound module,
// on a no-op driver (the wrappers' own cost shows) and on Wine's opengl32 with a current context.
// Prints nanoseconds per call and the ratio; checks first that both paths make the same calls.
// The wrappers are reached through Drevik.dll's import table, as an application reaches them, and
// a driver is bound the way an application binds one: a TDrevik naming it paints once.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Drevik.h"
#include "recording.h"
#include "bench_clock.h"

namespace {

// The driver's own entries, typed, and their export names, both in the package's binding order.
#define DVK_SLOT_MEMBER(kind, result, prefix, name, params, args) result(WINAPI* name) params;
struct DriverEntries {
  DVK_ENTRIES(DVK_SLOT_MEMBER)
};
#undef DVK_SLOT_MEMBER
#define DVK_EXPORT_NAME(kind, result, prefix, name, params, args) #prefix #name,
const char* const DriverEntryName[] = {DVK_ENTRIES(DVK_EXPORT_NAME)};
#undef DVK_EXPORT_NAME
const int DriverEntryCount = sizeof DriverEntryName / sizeof DriverEntryName[0];
union DriverEntryTableT {
  DriverEntries entry;
  FARPROC slot[DriverEntryCount];
};

// A driver bound for as long as this lives: a TDrevik naming it paints once on the form, and its
// first paint loads the driver, binds the entries and makes the context current when the driver
// gives one. Only a failed load leaves nothing bound.
class BoundDriver {
 public:
  BoundDriver(TForm* Form, const char* File) : file_(File) {
    control_ = new TDrevik(Form);
    control_->SetGLICD(File);
    control_->SetBounds(0, 0, 64, 64);
    control_->SetOnGLError(TGLErrorEvent(this, [](void* self, TObject*, AnsiString err) {
      static_cast<BoundDriver*>(self)->error_ = err.StdString();
    }));
    control_->SetParent(Form);
    InvalidateRect(control_->Handle(), nullptr, FALSE);
    UpdateWindow(control_->Handle());
  }
  ~BoundDriver() { delete control_; }
  BoundDriver(const BoundDriver&) = delete;
  BoundDriver& operator=(const BoundDriver&) = delete;

  bool bound() const { return error_.rfind("Error loading library", 0) != 0 && module(); }
  bool current() const { return control_->IsOn(); }
  HMODULE module() const { return GetModuleHandleA(file_); }

 private:
  const char* file_;
  TDrevik* control_ = nullptr;
  std::string error_;
};

const GLenum kTriangles = 0x0004, kModelView = 0x1700, kProjection = 0x1701, kDepthTest = 0x0B71;
const int kPasses = 21;

const GLfloat kVertex[12][3] = {{0, 0, 0},  {1, 0, 0},  {0, 1, 0},  {1, 1, 0},
                                {0, 0, 1},  {1, 0, 1},  {0, 1, 1},  {1, 1, 1},
                                {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {-1, -1, -1}};
const GLdouble kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// One frame's worth of calls, on bounded state: each matrix is reset or pushed and popped.
// F(name) names the function that stands for the entry: dvk##name or a pointer of the driver.
#define DRIVER_MIX(F)                               \
  F(MatrixMode)(kProjection);                       \
  F(LoadIdentity)();                                \
  F(Frustum)(-1.0, 1.0, -0.75, 0.75, 1.0, 100.0);   \
  F(MatrixMode)(kModelView);                        \
  F(PushMatrix)();                                  \
  F(Translatef)(0.1f, -0.2f, -3.0f);                \
  F(Rotatef)(15.0f, 0.0f, 1.0f, 0.0f);              \
  F(MultMatrixd)(kIdentity);                        \
  F(Begin)(kTriangles);                             \
  for (int v = 0; v < 12; v++) {                    \
    F(Color3f)(kVertex[v][0], kVertex[v][1], 0.5f); \
    F(TexCoord2f)(kVertex[v][0], kVertex[v][2]);    \
    F(Vertex3fv)(kVertex[v]);                       \
  }                                                 \
  F(Vertex3f)(0.5f, 0.5f, 0.5f);                    \
  F(Vertex3d)(0.25, 0.5, 0.75);                     \
  F(Vertex2i)(1, 1);                                \
  F(End)();                                         \
  F(PopMatrix)();                                   \
  sink += F(IsEnabled)(kDepthTest);                 \
  sink += F(GetError)();

#define VIA_WRAPPER(name) dvk##name
#define VIA_DRIVER(name) direct.name

// What the drivers return, kept so that no result goes unread.
volatile unsigned sink;

__attribute__((noinline)) void MixThroughWrappers(int mixes) {
  for (int i = 0; i < mixes; i++) {
    DRIVER_MIX(VIA_WRAPPER)
  }
}

__attribute__((noinline)) void MixDirect(const DriverEntries& direct, int mixes) {
  for (int i = 0; i < mixes; i++) {
    DRIVER_MIX(VIA_DRIVER)
  }
}

// The bound module's own entry points, looked up once as an application that binds them would.
DriverEntries DirectEntries(HMODULE module) {
  DriverEntryTableT table = {};
  for (int i = 0; i < DriverEntryCount; i++)
    table.slot[i] = GetProcAddress(module, DriverEntryName[i]);
  return table.entry;
}

// The calls of one mix through each path, as the recording driver saw them; 0 when they differ.
int CallsPerMix(TForm* Form) {
  rec::Driver d(rec::kFull);
  BoundDriver binding(Form, rec::kFull);
  if (!d.ok() || !binding.bound()) {
    std::printf("recording driver %s not loadable\n", rec::kFull);
    return 0;
  }
  d.Reset();
  MixThroughWrappers(1);
  std::vector<std::string> wrapped = d.Lines();
  d.Clear();
  MixDirect(DirectEntries(binding.module()), 1);
  std::vector<std::string> direct = d.Lines();
  if (wrapped != direct || wrapped.empty()) {
    std::printf("the two paths make different calls (%d and %d)\n",
                static_cast<int>(wrapped.size()), static_cast<int>(direct.size()));
    return 0;
  }
  return static_cast<int>(wrapped.size());
}

// Best of kPasses alternating runs of both paths on the bound driver.
void Measure(const char* label, HMODULE module, int mixes, int callsPerMix) {
  const DriverEntries direct = DirectEntries(module);
  MixThroughWrappers(mixes / 10 + 1);  // warm both paths up
  MixDirect(direct, mixes / 10 + 1);
  double nsWrapped = 1e30, nsDirect = 1e30;
  const double calls = static_cast<double>(mixes) * callsPerMix;
  for (int pass = 0; pass < kPasses; pass++) {
    double t0 = Now();
    MixThroughWrappers(mixes);
    double t1 = Now();
    MixDirect(direct, mixes);
    double t2 = Now();
    nsWrapped = std::min(nsWrapped, (t1 - t0) * 1e9 / calls);
    nsDirect = std::min(nsDirect, (t2 - t1) * 1e9 / calls);
  }
  std::printf(
      "%-16s wrappers %7.2f ns/call   direct %7.2f ns/call   wrappers/direct %.3f"
      "   (%+.2f ns/call)\n",
      label, nsWrapped, nsDirect, nsWrapped / nsDirect, nsWrapped - nsDirect);
}

}  // namespace

int main() {
  TForm* form = new TForm(nullptr);
  form->SetCaption("driver_bench");
  form->Show();
  const int callsPerMix = CallsPerMix(form);
  if (!callsPerMix) return 1;
  std::printf(
      "Call mix: %d calls, the same through the wrappers and through the driver's own "
      "entries\n",
      callsPerMix);

  {
    BoundDriver noop(form, rec::kNoop);
    if (noop.bound())
      Measure(rec::kNoop, noop.module(), 20000, callsPerMix);
    else
      std::printf("%s not loadable\n", rec::kNoop);
  }
  {
    BoundDriver gl(form, "opengl32.dll");
    if (gl.current()) {
      Measure("opengl32.dll", gl.module(), 2000, callsPerMix);
      dvkFinish();
    } else {
      std::printf("opengl32.dll: no current context\n");
    }
  }
  delete form;
  return 0;
}
