// Several TDrevik controls in one process: each paints, resizes and sets its colour in its own
// context, made current again only when another control's context is current, and they share
// the one driver, which the last of them gives back.
#include "control_fixture.h"

namespace {

using Log = std::vector<std::string>;

class SeveralControls : public ControlTest {
 protected:
  // Two controls on the recording driver, both on, B's context current: "dcA"/"rcA", "dcB"/"rcB".
  void MakeBoth() {
    a = NewControl("dcA");
    b = NewControl("dcB");
    PaintWithContext(a, 0xA0A0, "rcA");
    PaintWithContext(b, 0xB0B0, "rcB");
    Take();
  }
  // Paints the control, whose creation gets the context handle Rc, named Name in the log.
  void PaintWithContext(TDrevik* Control, unsigned long long Rc, const char* Name) {
    rec.SetResult("wglCreateContext", Rc);
    pointerNames[Rc] = Name;
    Paint(Control);
    ASSERT_TRUE(Control->IsOn());
  }
  TProbeDrevik* a = nullptr;
  TProbeDrevik* b = nullptr;
};

TEST_F(SeveralControls, EachPaintsResizesAndSetsItsColourInItsOwnContext) {
  MakeBoth();
  Paint(a);
  EXPECT_EQ(Take(), (Log{"wglMakeCurrent(dcA,rcA)", "OnGLPaint", "wglSwapBuffers(dcA)",
                         "framework WM_PAINT"}));
  // Its own context is current now: no further call.
  Paint(a);
  EXPECT_EQ(Take(), (Log{"OnGLPaint", "wglSwapBuffers(dcA)", "framework WM_PAINT"}));

  b->SetBounds(200, 10, 150, 120);
  EXPECT_EQ(Take(), (Log{"wglMakeCurrent(dcB,rcB)", "glViewport(0,0,150,120)", "OnResize",
                         "framework WM_SIZE"}));

  a->SetColor(clWhite);
  EXPECT_EQ(Take(),
            (Log{"wglMakeCurrent(dcA,rcA)", "glClearColor(0.99609375,0.99609375,0.99609375,0)",
                 "glClear(16640)", "OnGLPaint", "wglSwapBuffers(dcA)", "framework WM_PAINT"}));
}

TEST_F(SeveralControls, DeletingAContextLeavesNoneCurrent) {
  MakeBoth();
  // OnGLDestroy runs in the context being deleted, so A's is made current for it.
  a->InvalidateGLHandle();
  EXPECT_EQ(Take(), (Log{"wglMakeCurrent(dcA,rcA)", "OnGLDestroy", "wglMakeCurrent(NULL,NULL)",
                         "wglDeleteContext(rcA)"}));
  Paint(b);
  EXPECT_EQ(Take(), (Log{"wglMakeCurrent(dcB,rcB)", "OnGLPaint", "wglSwapBuffers(dcB)",
                         "framework WM_PAINT"}));

  // Without OnGLDestroy, deleting B's context (current) releases it directly.
  PaintWithContext(a, 0xA1A1, "rcA2");
  b->SetOnGLDestroy(TNotifyEvent());
  Take();
  b->InvalidateGLHandle();
  EXPECT_EQ(Take(), (Log{"wglMakeCurrent(NULL,NULL)", "wglDeleteContext(rcB)"}));
  Paint(a);
  EXPECT_EQ(Take(), (Log{"wglMakeCurrent(dcA,rcA2)", "OnGLPaint", "wglSwapBuffers(dcA)",
                         "framework WM_PAINT"}));
}

TEST_F(SeveralControls, TheDriverStaysUntilTheLastControlGivesItBack) {
  MakeBoth();
  delete a;
  Take();
  EXPECT_EQ(dvkGetProcAddress("glBegin"), rec.Export("glBegin"));
  Paint(b);
  EXPECT_EQ(Take(), (Log{"wglMakeCurrent(dcB,rcB)", "OnGLPaint", "wglSwapBuffers(dcB)",
                         "framework WM_PAINT"}));
  delete b;
  EXPECT_EQ(dvkGetProcAddress("glBegin"), nullptr);
}

TEST_F(SeveralControls, GLICDChangedOnOneLeavesTheOtherDrawing) {
  MakeBoth();
  a->SetGLICD("RECGL.DLL");
  EXPECT_EQ(Take(), (Log{"wglMakeCurrent(dcA,rcA)", "OnGLDestroy", "wglMakeCurrent(NULL,NULL)",
                         "wglDeleteContext(rcA)"}));
  Paint(b);
  EXPECT_EQ(Take(), (Log{"wglMakeCurrent(dcB,rcB)", "OnGLPaint", "wglSwapBuffers(dcB)",
                         "framework WM_PAINT"}));
  // The same module under the other spelling joins the driver in use.
  PaintWithContext(a, 0xA2A2, "rcA3");
  EXPECT_EQ(Take().front(), "wglChoosePixelFormat(dcA,pfd)");
}

TEST_F(SeveralControls, AnotherDriverIsRefusedWhileOneIsInUse) {
  TProbeDrevik* first = NewControl("dcA");
  Paint(first);
  TProbeDrevik* other = NewControl("dcB", rec::kNoOptional);
  Take();
  Paint(other);
  EXPECT_EQ(Take(),
            (Log{"OnGLError: Error loading library recgl_nooptional.dll", "framework WM_PAINT"}));
  Paint(first);
  EXPECT_EQ(Take(), (Log{"OnGLPaint", "wglSwapBuffers(dcA)", "framework WM_PAINT"}));
  EXPECT_FALSE(other->IsOn());
}

}  // namespace
