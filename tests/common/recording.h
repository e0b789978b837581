// Test-side access to the recording driver (testdriver/recgl.c): load a variant, read and clear
// its journal, choose its answers, watch each call as it happens. Header-only.
//
//   rec::Driver rec("recgl.dll");        // LoadLibraryA; holds one reference until destroyed
//   rec.Reset();                         // empty journal, default answers (testdriver/recgl.h)
//   rec.SetResult("wglCreateContext", 0); // from now on wglCreateContext returns null
//   ... code under test calls the driver ...
//   EXPECT_EQ(rec.Lines(), (std::vector<std::string>{"glViewport(0,0,100,100)"}));
//   EXPECT_EQ(rec.Call(0).bits[0], rec::Bits(-0.0));        // raw bits of argument 0
//   rec.OnCall([&](const RecCall& c) { order.push_back(c.name); });
//
// Texts of values as lines show them: rec::Text(1.5f), rec::Text(-0.0), rec::Text(ptr).
// The journal belongs to the module: a driver loaded under another file name (3Dfxvgl.dll) is
// another module with its own journal.
#ifndef DREVIK_TESTS_RECORDING_H
#define DREVIK_TESTS_RECORDING_H

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "testdriver/recgl.h"

namespace rec {

// The variants built from recgl.c, by file name in the bin directory.
constexpr const char* kFull = "recgl.dll";  // every entry and wglGetProcAddress
constexpr const char* kNoVertex2i = "recgl_novertex2i.dll";
constexpr const char* kNoSwapLayer = "recgl_noswaplayer.dll";
constexpr const char* kNoOptional = "recgl_nooptional.dll";    // none of the optional wgl entries
constexpr const char* kNoAlphaFunc = "recgl_noalphafunc.dll";  // lacks the first entry looked up
// Answers like recgl.dll but records nothing (journal always empty): a peer for timing.
constexpr const char* kNoop = "recgl_noop.dll";
// recgl.dll built for the other architecture: every entry, but a machine this process cannot load.
constexpr const char* kForeign = "recgl_foreign.dll";
// recgl.dll with the extension entries exported and recorded too (wglChoosePixelFormatARB,
// wglCreateContextAttribsARB, wglSwapIntervalEXT, wglShareLists, glReadPixels,
// glDebugMessageCallback); recgl.dll itself has none of them.
constexpr const char* kExtensions = "recgl_ext.dll";
// recgl_ext.dll whose WGL extension list (wglGetExtensionsStringARB) names
// WGL_ARB_create_context_robustness instead of WGL_ARB_framebuffer_sRGB; both variants report a
// reset status set with SetResult("glGetGraphicsResetStatusARB", ...) once.
constexpr const char* kRobust = "recgl_robust.dll";
constexpr const char* k3dfxFile = "3Dfxvgl.dll";     // copy of recgl.dll
constexpr const char* k3dfxDir = "3DFX\\recgl.dll";  // copy of recgl.dll
// recgl_noswap.dll, which lacks "wglSwapBuffers", under a 3dfx name (the directory part counts).
constexpr const char* k3dfxNoSwap = "3DFX\\..\\recgl_noswap.dll";

// Whether a module of that name is loaded in this process.
inline bool IsLoaded(const char* name) { return GetModuleHandleA(name) != nullptr; }

inline unsigned long long Bits(float f) {
  unsigned int u;
  std::memcpy(&u, &f, 4);
  return u;
}
inline unsigned long long Bits(double d) {
  unsigned long long u;
  std::memcpy(&u, &d, 8);
  return u;
}
inline unsigned long long Bits(const void* p) { return reinterpret_cast<uintptr_t>(p); }
inline float FloatFromBits(unsigned int u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
inline double DoubleFromBits(unsigned long long u) {
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

class Driver {
 public:
  explicit Driver(const char* path = kFull) : module_(LoadLibraryA(path)) {
    if (!module_) return;
    Bind(clear_, "RecClear");
    Bind(reset_, "RecReset");
    Bind(count_, "RecCount");
    Bind(at_, "RecAt");
    Bind(journal_, "RecJournal");
    Bind(setResult_, "RecSetResult");
    Bind(setString_, "RecSetString");
    Bind(setProc_, "RecSetProcAddress");
    Bind(setCallback_, "RecSetCallback");
    Bind(setRecording_, "RecSetRecording");
    Bind(format_, "RecFormat");
  }
  ~Driver() {
    if (!module_) return;
    if (setCallback_ && onCall_) setCallback_(nullptr, nullptr);
    FreeLibrary(module_);
  }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // True when the DLL loaded and has every control function.
  bool ok() const {
    return module_ && clear_ && reset_ && count_ && at_ && journal_ && setResult_ && setString_ &&
           setProc_ && setCallback_ && setRecording_ && format_;
  }
  HMODULE module() const { return module_; }
  // The driver's own export of that name (e.g. to call an entry directly), or null.
  FARPROC Export(const char* name) const { return GetProcAddress(module_, name); }

  void Clear() { clear_(); }
  void Reset() {
    onCall_ = nullptr;
    reset_();
  }
  int Count() const { return count_(); }
  const RecCall& Call(int i) const {
    static const RecCall none{};
    const RecCall* c = at_(i);
    return c ? *c : none;
  }
  std::vector<RecCall> Calls() const {
    std::vector<RecCall> calls;
    for (int i = 0; i < Count(); i++) calls.push_back(*at_(i));
    return calls;
  }
  // One text line per call, e.g. "glClearColor(1,0,0,0)".
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < Count(); i++) lines.push_back(at_(i)->text);
    return lines;
  }
  // All lines, each ending in "\n".
  std::string Text() const { return journal_(); }
  // The entry names of the calls, in order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < Count(); i++) names.push_back(at_(i)->name);
    return names;
  }

  // The bits the entry returns from now on (handles and pointers by address); false when the
  // name is not an entry with a result.
  bool SetResult(const char* entry, unsigned long long bits) {
    return setResult_(entry, bits) != 0;
  }
  bool SetResult(const char* entry, const void* pointer) { return SetResult(entry, Bits(pointer)); }
  // glGetString(name) returns a copy of text (null: returns null); gives that copy's address.
  const char* SetString(unsigned int name, const char* text) { return setString_(name, text); }
  // wglGetProcAddress(name) answers address; other names get null.
  void SetProcAddress(const char* name, const void* address) {
    setProc_(name, const_cast<void*>(address));
  }
  // Runs on every call into the driver, after it was recorded; empty function to stop.
  void OnCall(std::function<void(const RecCall&)> f) {
    onCall_ = std::move(f);
    setCallback_(onCall_ ? &Driver::Trampoline : nullptr, this);
  }
  // false: calls are neither recorded nor reported (the entries still answer).
  void SetRecording(bool on) { setRecording_(on ? 1 : 0); }

  // An argument's text as the journal shows it.
  std::string Format(int kind, unsigned long long bits) const {
    char buf[64];
    format_(kind, bits, buf, sizeof buf);
    return buf;
  }
  std::string Text(float f) const { return Format(REC_FLOAT, Bits(f)); }
  std::string Text(double d) const { return Format(REC_DOUBLE, Bits(d)); }
  std::string Text(const void* p) const { return Format(REC_PTR, Bits(p)); }

 private:
  template <class F>
  void Bind(F& f, const char* name) {
    f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  static void Trampoline(const RecCall* call, void* user) {
    auto* self = static_cast<Driver*>(user);
    if (self->onCall_) self->onCall_(*call);
  }

  HMODULE module_;
  RecClearFn clear_ = nullptr;
  RecResetFn reset_ = nullptr;
  RecCountFn count_ = nullptr;
  RecAtFn at_ = nullptr;
  RecJournalFn journal_ = nullptr;
  RecSetResultFn setResult_ = nullptr;
  RecSetStringFn setString_ = nullptr;
  RecSetProcAddressFn setProc_ = nullptr;
  RecSetCallbackFn setCallback_ = nullptr;
  RecSetRecordingFn setRecording_ = nullptr;
  RecFormatFn format_ = nullptr;
  std::function<void(const RecCall&)> onCall_;
};

}  // namespace rec

#endif  // DREVIK_TESTS_RECORDING_H
