// The first paint of a 3dfx control, call for call: the paint pair, the device context, the
// driver's load and binding, the fixed size, the pixel format, the context, the clear colour, the
// form's subclassing, OnGLInit and the frame, and nothing more. The system calls that paint,
// invalidate, validate, size, load, choose or set a pixel format, swap or subclass are logged
// through the import tables of vcl35.dll and Drevik.dll, in one journal with the recording
// driver's calls and the control's events.
#include <map>

#include "fullscreen_fixture.h"

namespace {

// The journal of one test; the hooks write to it while it is set.
std::vector<std::string>* journal = nullptr;
void Note(const std::string& line) {
  if (!journal) return;
  // The binding's look-ups, one line for a run of them.
  const std::string lookUp = "GetProcAddress";
  if (line == lookUp && !journal->empty() && journal->back().rfind(lookUp + " x", 0) == 0) {
    journal->back() = lookUp + " x" + std::to_string(std::stoi(journal->back().substr(16)) + 1);
    return;
  }
  journal->push_back(line == lookUp ? lookUp + " x1" : line);
}

// Each hook notes its call and calls the system's function, kept in Real<Name>.
#define HOOK(result, dll, name, params, args, text) \
  result(WINAPI* Real##name) params = nullptr;      \
  result WINAPI Hook##name params {                 \
    Note(text);                                     \
    return Real##name args;                         \
  }
HOOK(HDC, "user32.dll", BeginPaint, (HWND w, LPPAINTSTRUCT p), (w, p), "BeginPaint")
HOOK(BOOL, "user32.dll", EndPaint, (HWND w, const PAINTSTRUCT* p), (w, p), "EndPaint")
HOOK(HDC, "user32.dll", GetDC, (HWND w), (w), "GetDC")
HOOK(int, "user32.dll", ReleaseDC, (HWND w, HDC dc), (w, dc), "ReleaseDC")
HOOK(BOOL, "user32.dll", SetWindowPos,
     (HWND w, HWND after, int x, int y, int cx, int cy, UINT flags),
     (w, after, x, y, cx, cy, flags),
     (flags & SWP_NOSIZE) ? std::string("SetWindowPos(no size)")
                          : "SetWindowPos(" + std::to_string(cx) + "x" + std::to_string(cy) + ")")
HOOK(BOOL, "user32.dll", MoveWindow, (HWND w, int x, int y, int cx, int cy, BOOL repaint),
     (w, x, y, cx, cy, repaint), "MoveWindow")
HOOK(BOOL, "user32.dll", InvalidateRect, (HWND w, const RECT* r, BOOL erase), (w, r, erase),
     "InvalidateRect")
HOOK(BOOL, "user32.dll", ValidateRect, (HWND w, const RECT* r), (w, r), "ValidateRect")
HOOK(BOOL, "user32.dll", RedrawWindow, (HWND w, const RECT* r, HRGN g, UINT f), (w, r, g, f),
     "RedrawWindow")
HOOK(BOOL, "user32.dll", UpdateWindow, (HWND w), (w), "UpdateWindow")
HOOK(BOOL, "user32.dll", SetPropA, (HWND w, LPCSTR n, HANDLE h), (w, n, h),
     std::string("SetPropA(") + n + ")")
HOOK(HANDLE, "user32.dll", RemovePropA, (HWND w, LPCSTR n), (w, n),
     std::string("RemovePropA(") + n + ")")
// The subclassing's store of a window procedure: SetWindowLongA in a 32-bit process (where
// SetWindowLongPtrA is a macro naming it), SetWindowLongPtrA in a 64-bit one.
#if defined(_WIN64)
const char WindowLongName[] = "SetWindowLongPtrA";
#else
const char WindowLongName[] = "SetWindowLongA";
#endif
HOOK(LONG_PTR, "user32.dll", SetWindowLongPtrA, (HWND w, int i, LONG_PTR v), (w, i, v),
     WindowLongName + ("(" + std::to_string(i) + ")"))
HOOK(int, "gdi32.dll", ChoosePixelFormat, (HDC dc, const PIXELFORMATDESCRIPTOR* p), (dc, p),
     "ChoosePixelFormat")
HOOK(BOOL, "gdi32.dll", SetPixelFormat, (HDC dc, int f, const PIXELFORMATDESCRIPTOR* p), (dc, f, p),
     "SetPixelFormat")
HOOK(int, "gdi32.dll", DescribePixelFormat, (HDC dc, int f, UINT n, LPPIXELFORMATDESCRIPTOR p),
     (dc, f, n, p), "DescribePixelFormat")
HOOK(BOOL, "gdi32.dll", SwapBuffers, (HDC dc), (dc), "SwapBuffers")
HOOK(HMODULE, "kernel32.dll", LoadLibraryA, (LPCSTR n), (n), std::string("LoadLibraryA(") + n + ")")
HOOK(BOOL, "kernel32.dll", FreeLibrary, (HMODULE m), (m), "FreeLibrary")
HOOK(FARPROC, "kernel32.dll", GetProcAddress, (HMODULE m, LPCSTR n), (m, n), "GetProcAddress")
#undef HOOK

struct Hook {
  const char* Dll;
  const char* Name;
  void* Replacement;
  void** Real;
};
#define HOOK_NAMED_ROW(dll, name, text) \
  { dll, text, reinterpret_cast<void*>(&Hook##name), reinterpret_cast<void**>(&Real##name) }
#define HOOK_ROW(dll, name) HOOK_NAMED_ROW(dll, name, #name)
const Hook Hooks[] = {
    HOOK_ROW("user32.dll", BeginPaint),
    HOOK_ROW("user32.dll", EndPaint),
    HOOK_ROW("user32.dll", GetDC),
    HOOK_ROW("user32.dll", ReleaseDC),
    HOOK_ROW("user32.dll", SetWindowPos),
    HOOK_ROW("user32.dll", MoveWindow),
    HOOK_ROW("user32.dll", InvalidateRect),
    HOOK_ROW("user32.dll", ValidateRect),
    HOOK_ROW("user32.dll", RedrawWindow),
    HOOK_ROW("user32.dll", UpdateWindow),
    HOOK_ROW("user32.dll", SetPropA),
    HOOK_ROW("user32.dll", RemovePropA),
    HOOK_NAMED_ROW("user32.dll", SetWindowLongPtrA, WindowLongName),
    HOOK_ROW("gdi32.dll", ChoosePixelFormat),
    HOOK_ROW("gdi32.dll", SetPixelFormat),
    HOOK_ROW("gdi32.dll", DescribePixelFormat),
    HOOK_ROW("gdi32.dll", SwapBuffers),
    HOOK_ROW("kernel32.dll", LoadLibraryA),
    HOOK_ROW("kernel32.dll", FreeLibrary),
    HOOK_ROW("kernel32.dll", GetProcAddress),
};
#undef HOOK_ROW
#undef HOOK_NAMED_ROW

// Points the import slots of the modules for the hooked functions at the hooks while it lives.
class ImportHooks {
 public:
  explicit ImportHooks(std::initializer_list<HMODULE> Modules) {
    for (const Hook& h : Hooks)
      *h.Real = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(h.Dll), h.Name));
    for (HMODULE m : Modules) Patch(m);
  }
  ~ImportHooks() {
    for (const auto& slot : slots_) Write(slot.first, slot.second);
  }
  ImportHooks(const ImportHooks&) = delete;
  ImportHooks& operator=(const ImportHooks&) = delete;
  size_t Patched() const { return slots_.size(); }

 private:
  void Patch(HMODULE Module) {
    auto base = reinterpret_cast<unsigned char*>(Module);
    auto nt = reinterpret_cast<IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
         imp->Name; imp++) {
      const char* dll = reinterpret_cast<const char*>(base + imp->Name);
      auto names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
      auto slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
      for (; names->u1.AddressOfData; names++, slots++) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        auto byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        for (const Hook& h : Hooks)
          if (lstrcmpiA(dll, h.Dll) == 0 &&
              lstrcmpA(reinterpret_cast<const char*>(byName->Name), h.Name) == 0) {
            slots_.push_back({slots, slots->u1.Function});
            Write(slots, reinterpret_cast<ULONG_PTR>(h.Replacement));
          }
      }
    }
  }
  static void Write(IMAGE_THUNK_DATA* Slot, ULONG_PTR Value) {
    DWORD old;
    VirtualProtect(&Slot->u1.Function, sizeof Slot->u1.Function, PAGE_READWRITE, &old);
    Slot->u1.Function = Value;
    VirtualProtect(&Slot->u1.Function, sizeof Slot->u1.Function, old, &old);
  }
  std::vector<std::pair<IMAGE_THUNK_DATA*, ULONG_PTR>> slots_;
};

class FirstPaint : public FullScreenTest {
 protected:
  void TearDown() override {
    journal = nullptr;
    FullScreenTest::TearDown();
  }
  std::vector<std::string> lines;
};

// A control of 150 x 120 with a clear colour, a 3dfx driver and ss800x600 gets its first paint;
// the journal holds every logged call and event of that paint and of the messages after it.
TEST_F(FirstPaint, IsExactlyTheSpecifiedCallsAndNothingMore) {
  const std::vector<std::string> start = {"BeginPaint", "EndPaint", "GetDC"};
  const std::vector<std::string> sized = {
      // The fixed size: the width, then the height; the paint draws the new size, so the
      // invalidation of the resize is taken back at once.
      "SetWindowPos(800x120)", "SetWindowPos(800x600)", "ValidateRect",
      // The pixel format: GDI32 declines the colour-index format, the driver chooses and sets it.
      "ChoosePixelFormat", "wglChoosePixelFormat", "SetPixelFormat", "wglSetPixelFormat",
      "wglCreateContext"};
  const std::vector<std::string> on = {
      "wglMakeCurrent", "glClearColor",
      // The form's subclassing.
      "SetPropA(DrevikSubclass)", WindowLongName + std::string("(-4)"),
      "SetPropA(DrevikOldWndProc)", "OnGLInit", "glClear", "OnGLPaint"};
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const struct {
    const char* what;
    const char* driver;
    bool fails;
    std::vector<std::string> expected;
  } cases[] = {
      {"a 3dfx driver with its own swap", rec::k3dfxFile, false,
       join({start,
             {"LoadLibraryA(3Dfxvgl.dll)", "GetProcAddress x77"},
             sized,
             on,
             {"wglSwapBuffers"}})},
      // The swap is the driver's alone: without one, nothing is swapped, and GDI32 is not asked.
      {"a 3dfx driver without a swap", rec::k3dfxNoSwap, false,
       join(
           {start, {"LoadLibraryA(3DFX\\..\\recgl_noswap.dll)", "GetProcAddress x77"}, sized, on})},
      {"a failing creation", rec::k3dfxFile, true,
       join({start,
             {"LoadLibraryA(3Dfxvgl.dll)", "GetProcAddress x77"},
             sized,
             {"OnGLError(Error creating context)"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rec::Driver driver(c.driver);
    ASSERT_TRUE(driver.ok()) << c.driver;
    driver.Reset();
    driver.SetResult("wglChoosePixelFormat", DriverFormat);
    if (c.fails) driver.SetResult("wglCreateContext", 0ull);
    driver.OnCall([](const RecCall& call) { Note(call.name); });
    // Set up without a parent: the colour's own paint request comes before the window exists.
    TDrevik* control = NewControl(c.driver, ss800x600, nullptr, true);
    control->SetBounds(0, 0, 150, 120);
    control->SetColor(clNavy);  // a clear colour, so the context gets it and each frame clears
    auto noteEvent = [](const char* name) {
      return TNotifyEvent(const_cast<char*>(name),
                          [](void* n, TObject*) { Note(static_cast<const char*>(n)); });
    };
    control->SetOnGLInit(noteEvent("OnGLInit"));
    control->SetOnGLPaint(noteEvent("OnGLPaint"));
    control->SetOnResize(noteEvent("OnResize"));
    control->SetOnGLError(TGLErrorEvent(nullptr, [](void*, TObject*, AnsiString text) {
      Note("OnGLError(" + text.StdString() + ")");
    }));
    // The control's window, made and shown; its first paint comes with the messages below.
    control->SetParent(form);
    HWND window = control->Handle();
    std::vector<std::string> seen;
    {
      ImportHooks hooks({GetModuleHandleA("vcl35.dll"), GetModuleHandleA("Drevik.dll")});
      ASSERT_GT(hooks.Patched(), 0u);
      journal = &seen;
      InvalidateRect(window, nullptr, FALSE);  // this program's own call, not logged
      Pump();
      Settle();
      journal = nullptr;
    }
    EXPECT_EQ(seen, c.expected);
    EXPECT_EQ(control->GetIsOn(), !c.fails);
    EXPECT_EQ(TPoint(control->Width(), control->Height()), TPoint(800, 600));
    driver.OnCall(nullptr);
    Delete(control);
    driver.Reset();
  }
}

// Outside a paint the creation's 3dfx size leaves the window invalid, so its next paint draws
// the new size.
TEST_F(FirstPaint, ASizeAppliedByMakeCurrentIsPaintedNext) {
  int paints = 0;
  TDrevik* control = NewControl(rec::k3dfxFile, ss800x600);
  control->SetBounds(0, 0, 150, 120);
  control->SetOnGLPaint(TNotifyEvent(&paints, [](void* n, TObject*) { ++*static_cast<int*>(n); }));
  ValidateRect(control->Handle(), nullptr);  // no paint pending before the creation
  ASSERT_TRUE(control->MakeCurrent());
  EXPECT_EQ(TPoint(control->Width(), control->Height()), TPoint(800, 600));
  EXPECT_TRUE(GetUpdateRect(control->Handle(), nullptr, FALSE));
  Pump();
  EXPECT_EQ(paints, 1);
}

}  // namespace
