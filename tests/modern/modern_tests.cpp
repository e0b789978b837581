// The modern example as it runs: a 3.3 core context whose entries glad loaded through dvkLoadProc
// in an optimised build, the near square in front of the far one by the depth test, the outline
// that the stencil buffer keeps off the near square, the colours stored sRGB-encoded, and the
// projection right in the first frame (set in OnGLInit) and after a resize (OnResize). And glad
// loading every entry of OpenGL 4.5 through dvkLoadProc in a 4.5 core context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "modernform.h"

namespace {

// The frame as ReadFrame gives it: top-down rows of RGBA.
struct Frame {
  int Width = 0, Height = 0;
  std::vector<unsigned char> Rgba;
  // The pixel at window coordinates (bottom row 0), as GL counts them.
  const unsigned char* At(int X, int Y) const { return &Rgba[((Height - 1 - Y) * Width + X) * 4]; }
};

Frame Read(TDrevik* Control) {
  Frame f;
  f.Width = Control->ClientWidth();
  f.Height = Control->ClientHeight();
  f.Rgba.resize(f.Width * f.Height * 4);
  EXPECT_EQ(Control->ReadFrame(f.Rgba.data(), int(f.Rgba.size())), int(f.Rgba.size()));
  return f;
}

const GLfloat Black[3] = {0, 0, 0};

// One probe: a point in normalised device coordinates of the frame and the colour expected there.
struct Probe {
  const char* Where;
  double X, Y;  // -1 .. 1 across the control
  const GLfloat* Colour;
};

// A linear component as an sRGB framebuffer stores it, 0..255: 0.5 gives 188.
long Encoded(GLfloat linear) {
  double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return std::lround(v * 255);
}

void ExpectProbes(const Frame& f, const std::vector<Probe>& probes) {
  for (const Probe& p : probes) {
    int x = int((p.X + 1) / 2 * f.Width), y = int((p.Y + 1) / 2 * f.Height);
    const unsigned char* px = f.At(x, y);
    SCOPED_TRACE(std::string(p.Where) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                 ")");
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[c], Encoded(p.Colour[c]), 2) << c;
  }
}

class ModernExample : public ::testing::Test {
 protected:
  // One form for the program: Wine waits for the X server whenever a shown window goes away.
  static void SetUpTestSuite() {
    Application->CreateForm(form);
    form->Show();
    Application->ProcessMessages();  // the first paint creates the context: OnGLInit
    // Mesa's window buffer comes back sRGB-encoded only from the second frame that ReadFrame
    // reads; the frames the tests read are later ones, still with no OnResize since OnGLInit.
    std::vector<unsigned char> settle(4 * form->GL()->ClientWidth() * form->GL()->ClientHeight());
    form->GL()->ReadFrame(settle.data(), int(settle.size()));
  }
  static void TearDownTestSuite() {
    delete form;
    form = nullptr;
  }
  static TModernForm* form;
};
TModernForm* ModernExample::form = nullptr;

TEST_F(ModernExample, LoadsOpenGL33CoreThroughGlad) {
  ASSERT_TRUE(form->GL()->IsOn()) << form->Problem().c_str();
  EXPECT_EQ(form->Problem().StdString(), "");
  EXPECT_GE(form->LoadedVersion(), 33);
  GLint profile = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_EQ(profile, GL_CONTEXT_CORE_PROFILE_BIT);
}

// The squares' places follow from the projection: x is scaled by height / width, so in a
// 320 x 240 control the near square spans x -0.4875 .. 0.1125 and the far one -0.1125 .. 0.4875,
// both y -0.4 .. 0.4. Without the projection the near square would reach x -0.65.
TEST_F(ModernExample, TheFirstFrameHasTheProjectionAndTheNearSquareInFront) {
  ASSERT_TRUE(form->GL()->IsOn()) << form->Problem().c_str();
  ASSERT_EQ(form->GL()->ClientWidth(), 320);
  ASSERT_EQ(form->GL()->ClientHeight(), 240);
  ExpectProbes(
      Read(form->GL()),
      {{"the overlap, where the far square was drawn last", 0.0, 0.0, TModernForm::NearColour},
       // The outline square covers the near one too: the stencil's marks keep it off.
       {"the near square alone", -0.4, 0.3, TModernForm::NearColour},
       {"the far square alone", 0.4, -0.3, TModernForm::FarColour},
       // The ring between half sides 0.4 and 0.46 round the near square: x -0.5325 .. -0.4875.
       {"the outline left of the near square", -0.51, 0.0, TModernForm::OutlineColour},
       {"the outline above the near square, over nothing", -0.3, 0.43, TModernForm::OutlineColour},
       {"the outline right of the near square, over the far one", 0.135, 0.0,
        TModernForm::OutlineColour},
       {"left of the near square, inside it without the projection", -0.6, 0.0, Black},
       {"above both", 0.0, 0.6, Black},
       {"a corner", -0.95, -0.95, Black}});
}

// 480 x 240: x is scaled by 1/2, the near square spans x -0.325 .. 0.075.
TEST_F(ModernExample, AResizeKeepsTheSquaresSquare) {
  ASSERT_TRUE(form->GL()->IsOn()) << form->Problem().c_str();
  form->SetClientWidth(480);
  Application->ProcessMessages();
  ASSERT_EQ(form->GL()->ClientWidth(), 480);
  ExpectProbes(Read(form->GL()), {{"the overlap", 0.0, 0.0, TModernForm::NearColour},
                                  {"the near square alone", -0.3, 0.3, TModernForm::NearColour},
                                  {"the far square alone", 0.3, -0.3, TModernForm::FarColour},
                                  {"left of the near square", -0.4, 0.0, Black},
                                  {"right of the far square", 0.4, 0.0, Black}});
  form->SetClientWidth(320);
  Application->ProcessMessages();
}

// glad 2 loads every entry of the version the context gives; in a 4.5 core context it must find
// OpenGL 4.5, whose direct state access entries then work.
TEST_F(ModernExample, GladLoadsOpenGL45ThroughLoadProcInA45CoreContext) {
  struct Loaded {
    int version = -1;
    bool dsaEntries = false;
    GLint bufferSize = 0;
    std::vector<std::string> errors;
  } loaded;
  auto* gl = new TDrevik(form);
  gl->SetBounds(0, 0, 32, 32);
  gl->SetGLMajorVersion(4);
  gl->SetGLMinorVersion(5);
  gl->SetGLProfile(glpCore);
  gl->SetOnGLInit(TNotifyEvent(&loaded, [](void* self, TObject*) {
    auto* l = static_cast<Loaded*>(self);
    l->version = gladLoadGL(dvkLoadProc);
    l->dsaEntries = glCreateBuffers && glNamedBufferData && glGetNamedBufferParameteriv;
    if (!l->dsaEntries) return;
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    const unsigned char data[100] = {};
    glNamedBufferData(buffer, sizeof data, data, GL_STATIC_DRAW);
    glGetNamedBufferParameteriv(buffer, GL_BUFFER_SIZE, &l->bufferSize);
    glDeleteBuffers(1, &buffer);
  }));
  gl->SetOnGLError(TGLErrorEvent(&loaded, [](void* self, TObject*, AnsiString err) {
    static_cast<Loaded*>(self)->errors.push_back(err.StdString());
  }));
  gl->SetParent(form);
  Application->ProcessMessages();
  ASSERT_TRUE(gl->IsOn()) << (loaded.errors.empty() ? "no paint" : loaded.errors[0]);
  EXPECT_TRUE(loaded.errors.empty()) << loaded.errors[0];
  EXPECT_GE(GLAD_VERSION_MAJOR(loaded.version) * 10 + GLAD_VERSION_MINOR(loaded.version), 45);
  EXPECT_TRUE(GLAD_GL_VERSION_4_5);
  EXPECT_TRUE(loaded.dsaEntries);
  EXPECT_EQ(loaded.bufferSize, 100);
  delete gl;
  Application->ProcessMessages();
}

}  // namespace
