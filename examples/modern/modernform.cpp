// The modern example's form: the context's properties, glad's loading in OnGLInit, the shader
// program, the vertex array and buffer, the projection set in OnGLInit and OnResize, the outline
// through the stencil buffer and the sRGB encoding.
#include "modernform.h"

VCL_DEFINE_CLASS(TModernForm)

namespace {

const char* const VertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 colour;
uniform vec2 scale;  // the projection: keeps squares square whatever the control's proportions
out vec3 vertexColour;
void main() {
  gl_Position = vec4(position.xy * scale, position.z, 1.0);
  vertexColour = colour;
}
)";

const char* const FragmentShader = R"(#version 330 core
in vec3 vertexColour;
out vec4 fragmentColour;
void main() { fragmentColour = vec4(vertexColour, 1.0); }
)";

// One square: centre, half side and depth (-1 near .. 1 far), as two triangles.
struct Square {
  GLfloat X, Y, HalfSide, Depth;
  const GLfloat* Colour;
};

// Six vertices of x, y, z, r, g, b for each square, in drawing order.
constexpr int VertexFloats = 6, SquareVertices = 6;
void AppendSquare(GLfloat* out, const Square& s) {
  const GLfloat corners[SquareVertices][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  for (const auto& c : corners) {
    const GLfloat v[VertexFloats] = {s.X + c[0] * s.HalfSide,
                                     s.Y + c[1] * s.HalfSide,
                                     s.Depth,
                                     s.Colour[0],
                                     s.Colour[1],
                                     s.Colour[2]};
    for (GLfloat f : v) *out++ = f;
  }
}

}  // namespace

const GLfloat TModernForm::NearColour[3] = {1.0f, 0.5f, 0.0f};
const GLfloat TModernForm::FarColour[3] = {0.0f, 0.5f, 1.0f};
const GLfloat TModernForm::OutlineColour[3] = {1.0f, 1.0f, 1.0f};

TModernForm::TModernForm(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Modern OpenGL, Drevik");
  SetClientWidth(320);
  SetClientHeight(240);
  FGL = new TDrevik(this);
  FGL->SetParent(this);
  FGL->SetAlign(alClient);
  FGL->SetTabStop(true);   // a click gives it the focus, so keys reach it
  FGL->SetColor(clBlack);  // colour and depth cleared before every paint
  FGL->SetGLMajorVersion(3);
  FGL->SetGLMinorVersion(3);
  FGL->SetGLProfile(glpCore);
  FGL->SetGLStencilBits(8);  // the outline round the near square is drawn through it
  FGL->SetGLsRGB(true);      // an sRGB-capable format: Init switches the encoding on
  FGL->SetOnGLInit(Bind<&TModernForm::Init>(this));
  FGL->SetOnResize(Bind<&TModernForm::Reshape>(this));
  FGL->SetOnGLPaint(Bind<&TModernForm::Paint>(this));
  FGL->SetOnGLDestroy(Bind<&TModernForm::Release>(this));
  FGL->SetOnGLError(Bind<&TModernForm::Failed>(this));
}

// The context is current here: load the entries, make the objects, and set the projection, since
// the control's first size arrived before the context existed and fired no OnResize.
void TModernForm::Init(TObject* Sender) {
  FProblem = AnsiString();
  int version = gladLoadGL(dvkLoadProc);
  FLoadedVersion = GLAD_VERSION_MAJOR(version) * 10 + GLAD_VERSION_MINOR(version);
  if (FLoadedVersion < 33) {
    FLoadedVersion = 0;
    Fail("glad could not load OpenGL 3.3 from the driver");
    return;
  }
  FProgram = CompileProgram();
  if (!FProgram) return;
  FScaleLocation = glGetUniformLocation(FProgram, "scale");

  // The far square is drawn after the near one and overlaps it: the depth test keeps the near
  // one in front. The third square, the near one grown by 0.06, is the outline: drawn only where
  // the near square left no mark in the stencil buffer, it shows as a ring.
  const Square squares[] = {{-0.25f, 0.0f, 0.4f, -0.5f, NearColour},
                            {0.25f, 0.0f, 0.4f, 0.5f, FarColour},
                            {-0.25f, 0.0f, 0.46f, -1.0f, OutlineColour}};
  GLfloat vertices[3 * SquareVertices * VertexFloats];
  for (int i = 0; i < 3; ++i)
    AppendSquare(vertices + i * SquareVertices * VertexFloats, squares[i]);
  glGenVertexArrays(1, &FVertexArray);
  glBindVertexArray(FVertexArray);
  glGenBuffers(1, &FBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, FBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
  const GLsizei stride = VertexFloats * sizeof(GLfloat);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(3 * sizeof(GLfloat)));
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // The shader's linear colours are stored sRGB-encoded (0.5 as 187 or 188 of 255, by rounding).
  glEnable(GL_FRAMEBUFFER_SRGB);
  glEnable(GL_STENCIL_TEST);
  glStencilMask(0xFF);
  Reshape(Sender);
}

// The projection as a scale of x: a square stays square in any control. The control has set the
// viewport to its size before OnResize; a new context's viewport is the window's size already.
void TModernForm::Reshape(TObject* Sender) {
  if (!FProgram) return;
  auto* gl = static_cast<TDrevik*>(Sender);
  GLfloat aspect = gl->Height() > 0 ? GLfloat(gl->Width()) / gl->Height() : 1.0f;
  glUseProgram(FProgram);
  glUniform2f(FScaleLocation, 1.0f / aspect, 1.0f);
}

void TModernForm::Paint(TObject*) {
  if (!FProgram) return;
  glUseProgram(FProgram);
  glBindVertexArray(FVertexArray);
  // The control clears colour and depth; the stencil marks are this frame's own.
  glClear(GL_STENCIL_BUFFER_BIT);
  // The near square marks its pixels with 1, the far one marks nothing.
  glStencilFunc(GL_ALWAYS, 1, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glDrawArrays(GL_TRIANGLES, 0, SquareVertices);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glDrawArrays(GL_TRIANGLES, SquareVertices, SquareVertices);
  // The outline over everything, except where the near square marked.
  glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
  glDisable(GL_DEPTH_TEST);
  glDrawArrays(GL_TRIANGLES, 2 * SquareVertices, SquareVertices);
  glEnable(GL_DEPTH_TEST);
}

// The context is current: the objects go with it. glad's entries are kept, and loaded again by
// the next OnGLInit (a new context may give other entries).
void TModernForm::Release(TObject*) {
  if (FBuffer) glDeleteBuffers(1, &FBuffer);
  if (FVertexArray) glDeleteVertexArrays(1, &FVertexArray);
  if (FProgram) glDeleteProgram(FProgram);
  FBuffer = FVertexArray = FProgram = 0;
  FLoadedVersion = 0;
}

void TModernForm::Failed(TObject*, AnsiString err) { Fail(err); }

void TModernForm::Fail(const AnsiString& What) {
  FProblem = What;
  SetCaption(What);
}

// The shader program, or 0 with the compiler's or linker's log reported.
GLuint TModernForm::CompileProgram() {
  GLuint program = glCreateProgram();
  const struct {
    GLenum Kind;
    const char* Source;
    const char* Name;
  } stages[] = {{GL_VERTEX_SHADER, VertexShader, "vertex"},
                {GL_FRAGMENT_SHADER, FragmentShader, "fragment"}};
  char log[512] = "";
  for (const auto& stage : stages) {
    GLuint shader = glCreateShader(stage.Kind);
    glShaderSource(shader, 1, &stage.Source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
      glGetShaderInfoLog(shader, sizeof log, nullptr, log);
      glDeleteShader(shader);
      glDeleteProgram(program);
      Fail(AnsiString("The ") + stage.Name + " shader does not compile: " + log);
      return 0;
    }
    glAttachShader(program, shader);
    glDeleteShader(shader);  // freed with the program
  }
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    glDeleteProgram(program);
    Fail(AnsiString("The shader program does not link: ") + log);
    return 0;
  }
  return program;
}
