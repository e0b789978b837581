// One frame of a TDrevik makes exactly the user32 and gdi32 calls of one frame of a raw Win32 +
// opengl32 loop: no window-property look-up per message, no second BeginPaint/EndPaint after the
// control has painted. Every user32 and gdi32 import of this program, vcl35.dll and Drevik.dll is
// pointed at a counting stub while the frames run.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "paint_peers.h"

namespace {

// Counts the calls through the user32 and gdi32 imports of the watched modules. Each import slot
// is pointed at a stub of its own, `inc dword [count]; jmp [real]`, which leaves the arguments and
// the result alone whatever the function's signature.
class ImportCounter {
 public:
  explicit ImportCounter(const std::vector<HMODULE>& Modules) {
    std::vector<IMAGE_THUNK_DATA*> found;
    for (HMODULE m : Modules) Collect(m, found);
    stubs_ = static_cast<Stub*>(VirtualAlloc(nullptr, found.size() * sizeof(Stub),
                                             MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
    if (!stubs_) return;
    for (size_t i = 0; i < found.size(); i++) {
      Stub& s = stubs_[i];
      s.real = found[i]->u1.Function;
      s.count = 0;
      s.inc[0] = 0xFF;  // inc dword [&count]
      s.inc[1] = 0x05;
      *reinterpret_cast<DWORD*>(s.inc + 2) = Operand(&s.count, s.inc + sizeof s.inc);
      s.jmp[0] = 0xFF;  // jmp [&real]
      s.jmp[1] = 0x25;
      *reinterpret_cast<DWORD*>(s.jmp + 2) = Operand(&s.real, s.jmp + sizeof s.jmp);
      Write(found[i], reinterpret_cast<ULONG_PTR>(s.inc));
    }
    FlushInstructionCache(GetCurrentProcess(), stubs_, found.size() * sizeof(Stub));
    slots_ = found;
  }
  ~ImportCounter() {
    for (size_t i = 0; i < slots_.size(); i++) Write(slots_[i], stubs_[i].real);
    if (stubs_) VirtualFree(stubs_, 0, MEM_RELEASE);
  }
  ImportCounter(const ImportCounter&) = delete;
  ImportCounter& operator=(const ImportCounter&) = delete;

  size_t Watched() const { return slots_.size(); }
  // The calls since the last Take, by function name ("user32.dll!BeginPaint"), whichever module
  // made them.
  std::map<std::string, int> Take() {
    std::map<std::string, int> calls;
    for (size_t i = 0; i < slots_.size(); i++) {
      if (stubs_[i].count) calls[names_[i]] += stubs_[i].count;
      stubs_[i].count = 0;
    }
    return calls;
  }

 private:
#pragma pack(push, 1)
  struct Stub {
    unsigned char inc[6];
    unsigned char jmp[6];
    DWORD count;
    ULONG_PTR real;
  };
#pragma pack(pop)

  // The memory operand of `FF 05` and `FF 25`: the address itself on i686; on x86_64 the same
  // encodings address relative to the next instruction.
  static DWORD Operand(const void* At, const unsigned char* Next) {
#if defined(_WIN64)
    return DWORD(reinterpret_cast<const unsigned char*>(At) - Next);
#else
    (void)Next;
    return reinterpret_cast<DWORD>(At);
#endif
  }

  void Collect(HMODULE Module, std::vector<IMAGE_THUNK_DATA*>& Found) {
    auto base = reinterpret_cast<unsigned char*>(Module);
    auto nt = reinterpret_cast<IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
         imp->Name; imp++) {
      const char* dll = reinterpret_cast<const char*>(base + imp->Name);
      if (lstrcmpiA(dll, "user32.dll") != 0 && lstrcmpiA(dll, "gdi32.dll") != 0) continue;
      auto names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
      auto slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
      for (; names->u1.AddressOfData; names++, slots++) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        auto byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        std::string name = std::string(dll) + "!" + reinterpret_cast<const char*>(byName->Name);
        for (char& c : name)
          if (c >= 'A' && c <= 'Z' && &c < &name[name.find('!')]) c = char(c - 'A' + 'a');
        names_.push_back(name);
        Found.push_back(slots);
      }
    }
  }
  static void Write(IMAGE_THUNK_DATA* Slot, ULONG_PTR Value) {
    DWORD old;
    VirtualProtect(&Slot->u1.Function, sizeof Slot->u1.Function, PAGE_READWRITE, &old);
    Slot->u1.Function = Value;
    VirtualProtect(&Slot->u1.Function, sizeof Slot->u1.Function, old, &old);
  }

  Stub* stubs_ = nullptr;
  std::vector<IMAGE_THUNK_DATA*> slots_;
  std::vector<std::string> names_;
};

std::string Show(const std::map<std::string, int>& calls) {
  std::string s;
  for (const auto& c : calls) s += "  " + c.first + " x" + std::to_string(c.second) + "\n";
  return s;
}

TEST(FrameCalls, AControlFrameMakesExactlyTheUser32AndGdi32CallsOfARawLoopFrame) {
  paint::ControlForm control(0, 0, 320, 240);
  ASSERT_TRUE(control.ok()) << control.Error().c_str();
  paint::Window raw(340, 0, 320, 240, control.PixelFormat());
  ASSERT_TRUE(raw.ok());
  struct Case {
    const char* label;
    bool scene;
  };
  for (const Case& c : {Case{"clear only", false}, Case{"2,000 triangles", true}}) {
    SCOPED_TRACE(c.label);
    control.SetScene(c.scene);
    raw.SetScene(c.scene);
    // Both warmed up first: the first frames may still create or settle something.
    for (int i = 0; i < 3; i++) {
      ASSERT_TRUE(control.MakeCurrent());
      paint::PumpFrame(control.Handle());
      ASSERT_TRUE(raw.MakeCurrent());
      paint::PumpFrame(raw.Handle());
    }
    ASSERT_TRUE(control.MakeCurrent());
    std::map<std::string, int> controlFrame, rawFrame;
    {
      ImportCounter counter({GetModuleHandleA(nullptr), GetModuleHandleA("vcl35.dll"),
                             GetModuleHandleA("Drevik.dll")});
      ASSERT_GT(counter.Watched(), 0u);
      paint::PumpFrame(control.Handle());
      controlFrame = counter.Take();
    }
    ASSERT_TRUE(raw.MakeCurrent());
    const int paints = raw.Paints();
    {
      ImportCounter counter({GetModuleHandleA(nullptr), GetModuleHandleA("vcl35.dll"),
                             GetModuleHandleA("Drevik.dll")});
      paint::PumpFrame(raw.Handle());
      rawFrame = counter.Take();
    }
    EXPECT_EQ(raw.Paints(), paints + 1);
    // The counters saw a whole frame: the pump's invalidation, the paint pair and the swap.
    EXPECT_EQ(rawFrame["user32.dll!InvalidateRect"], 1) << Show(rawFrame);
    EXPECT_EQ(rawFrame["user32.dll!BeginPaint"], 1);
    EXPECT_EQ(rawFrame["user32.dll!EndPaint"], 1);
    EXPECT_EQ(rawFrame["gdi32.dll!SwapBuffers"], 1);
    EXPECT_EQ(controlFrame, rawFrame) << "TDrevik's frame:\n"
                                      << Show(controlFrame) << "raw loop's frame:\n"
                                      << Show(rawFrame);
  }
}

}  // namespace
