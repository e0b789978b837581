// A TDrevik deleted from inside one of its own handlers, directly or through a handler of another
// control: neither the framework's message dispatch nor the control's own code touches it after
// the handler returns. Access violations are counted as they are raised, before any handler of
// the system's message dispatch could swallow them; ctest also runs these cases under Wine's heap
// checker, which fills freed memory, so that a use after the deletion faults at once.
#include "control_fixture.h"

#include <functional>

namespace {

// Counts the access violations raised in this process while it exists.
class FaultCounter {
 public:
  FaultCounter() : FHandler(AddVectoredExceptionHandler(1, &FaultCounter::Note)) { Count = 0; }
  ~FaultCounter() { RemoveVectoredExceptionHandler(FHandler); }
  static LONG CALLBACK Note(EXCEPTION_POINTERS* e) {
    if (e->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) ++Count;
    return EXCEPTION_CONTINUE_SEARCH;
  }
  static int Count;

 private:
  void* FHandler;
};
int FaultCounter::Count = 0;

class Deletion : public ControlTest {
 protected:
  // The control's mouse-down handler runs Work.
  void OnMouseDown(TDrevik* Control, std::function<void()> Work) {
    mouseWork[Control] = std::move(Work);
    Control->SetOnMouseDown(
        TMouseEvent(this, [](void* self, TObject* sender, TMouseButton, TShiftState, int, int) {
          auto* t = static_cast<Deletion*>(self);
          auto found = t->mouseWork.find(static_cast<TDrevik*>(sender));
          if (found != t->mouseWork.end()) found->second();
        }));
  }
  static void Click(TDrevik* Control) {
    SendMessageA(Control->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  }
  std::map<TDrevik*, std::function<void()>> mouseWork;
};

TEST_F(Deletion, AControlDeletedInsideItsOwnHandlerIsNotTouchedAfterwards) {
  const struct {
    const char* handler;
    // Makes the control (A, and B where the case needs one) ready and sets up the deletion.
    std::function<void(TProbeDrevik*&)> arrange;
    // Runs what fires the handler.
    std::function<void(TProbeDrevik*)> fire;
  } cases[] = {
      {"OnMouseDown", [this](TProbeDrevik*& a) { OnMouseDown(a, [&a] { delete a; }); },
       [](TProbeDrevik* a) { Click(a); }},
      {"OnResize",
       [this](TProbeDrevik*& a) {
         Paint(a);
         onResize = [](TDrevik* c) { delete c; };
       },
       [](TProbeDrevik* a) { a->SetWidth(70); }},
      {"OnGLInit", [this](TProbeDrevik*&) { onInit = [](TDrevik* c) { delete c; }; },
       [](TProbeDrevik* a) { Paint(a); }},
      {"OnGLError of a failed load",
       [this](TProbeDrevik*& a) {
         a->SetGLICD("no such driver.dll");
         onError = [](TDrevik* c, const AnsiString&) { delete c; };
       },
       [](TProbeDrevik* a) { Paint(a); }},
      {"OnGLError of a GLSamples fall-back",
       [this](TProbeDrevik*& a) {
         a->SetGLSamples(4);
         onError = [](TDrevik* c, const AnsiString&) { delete c; };
       },
       [](TProbeDrevik* a) { Paint(a); }},
      {"OnGLError of a GLDebug fall-back",
       [this](TProbeDrevik*& a) {
         a->SetGLDebug(true);
         onError = [](TDrevik* c, const AnsiString&) { delete c; };
       },
       [](TProbeDrevik* a) { Paint(a); }},
      {"OnGLPaint", [this](TProbeDrevik*&) { onPaint = [](TDrevik* c) { delete c; }; },
       [](TProbeDrevik* a) { Paint(a); }},
      {"OnGLPaint run by ReadFrame",
       [this](TProbeDrevik*& a) {
         a->SetGLICD(rec::kExtensions);  // has glReadPixels
         Paint(a);
         onPaint = [](TDrevik* c) { delete c; };
       },
       [](TProbeDrevik* a) {
         std::vector<unsigned char> rgba(100 * 100 * 4, 0xEE);
         EXPECT_EQ(a->ReadFrame(rgba.data(), int(rgba.size())), 0);
       }},
      {"OnGLDestroy run by SetGLICD",
       [this](TProbeDrevik*& a) {
         Paint(a);
         onDestroy = [](TDrevik* c) { delete c; };
       },
       [](TProbeDrevik* a) { a->SetGLICD("RECGL.DLL"); }},
      // The input events and the message hook: each handler deletes its control (messages
      // sent straight to the window; what they stand for is real input in tests/input).
      {"OnMouseUp of a captured drag",
       [](TProbeDrevik*& a) {
         a->SetOnMouseUp(TMouseEvent(nullptr, [](void*, TObject* c, TMouseButton, TShiftState, int,
                                                 int) { delete c; }));
       },
       [](TProbeDrevik* a) {
         Click(a);
         SendMessageA(a->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
       }},
      {"OnClick",
       [](TProbeDrevik*& a) {
         a->SetOnClick(TNotifyEvent(nullptr, [](void*, TObject* c) { delete c; }));
       },
       [](TProbeDrevik* a) {
         Click(a);
         SendMessageA(a->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
       }},
      {"OnKeyDown",
       [](TProbeDrevik*& a) {
         a->SetOnKeyDown(
             TKeyEvent(nullptr, [](void*, TObject* c, WORD&, TShiftState) { delete c; }));
       },
       [](TProbeDrevik* a) { SendMessageA(a->Handle(), WM_KEYDOWN, VK_LEFT, 1); }},
      {"OnKeyPress",
       [](TProbeDrevik*& a) {
         a->SetOnKeyPress(TKeyPressEvent(nullptr, [](void*, TObject* c, char&) { delete c; }));
       },
       [](TProbeDrevik* a) { SendMessageA(a->Handle(), WM_CHAR, 'a', 1); }},
      {"OnMouseWheel",
       [](TProbeDrevik*& a) {
         a->SetOnMouseWheel(TMouseWheelEvent(
             nullptr, [](void*, TObject* c, TShiftState, int, TPoint, bool&) { delete c; }));
       },
       [](TProbeDrevik* a) {
         SendMessageA(a->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
       }},
      {"OnGLCapture",
       [](TProbeDrevik*& a) {
         a->SetGLICD(rec::kExtensions);  // has glReadPixels
         a->SetOnGLCapture(TGLCaptureEvent(
             nullptr, [](void*, TObject* c, const unsigned char*, int, int) { delete c; }));
       },
       [](TProbeDrevik* a) { Paint(a); }},
      {"WindowProc",
       [](TProbeDrevik*& a) {
         a->SetWindowProc(TWndMethod(a, [](void* self, TMessage& m) {
           auto* c = static_cast<TProbeDrevik*>(self);
           if (m.Msg == WM_APP) delete c;
           else c->WndProc(m);
         }));
       },
       [](TProbeDrevik* a) { SendMessageA(a->Handle(), WM_APP, 0, 0); }},
      {"OnMouseDown of another control, sent from its own",
       [this](TProbeDrevik*& a) {
         TProbeDrevik* b = NewControl("dcB");
         b->SetLeft(150);
         OnMouseDown(b, [&a] { delete a; });
         OnMouseDown(a, [b] { Click(b); });
       },
       [](TProbeDrevik* a) { Click(a); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handler);
    TProbeDrevik* a = NewControl("dcA", rec::kFull, clRed);
    c.arrange(a);
    TLivenessGuard alive(a);
    {
      FaultCounter faults;
      c.fire(a);
      Application->ProcessMessages();
      EXPECT_EQ(FaultCounter::Count, 0);
    }
    EXPECT_FALSE(alive.Alive());
    onInit = onPaint = onResize = onDestroy = nullptr;
    onError = nullptr;
    mouseWork.clear();
    while (form->ControlCount()) delete form->Controls(0);
    Take();
    errors.clear();
  }
}

}  // namespace
