/* Drevik: an OpenGL drawing surface for forms, with a driver DLL chosen at run time.
 * Declares the exported dvk wrappers (generated from the entry list below), the dvku viewing
 * functions and, for C++, the components TDrevik, TGLICDList and TGLICDDetails. */
#ifndef DREVIK_H
#define DREVIK_H

/* The package's version. The build reads these three lines: they are the only place it stands. */
#define DREVIK_VERSION_MAJOR 1
#define DREVIK_VERSION_MINOR 0
#define DREVIK_VERSION_PATCH 0
/* 1 when this header's version is major.minor.patch or later, else 0; usable in #if:
 *   #if DREVIK_VERSION_AT_LEAST(1, 0, 0) */
#define DREVIK_VERSION_AT_LEAST(major, minor, patch) \
  (DREVIK_VERSION_MAJOR > (major) ||                 \
   (DREVIK_VERSION_MAJOR == (major) &&               \
    (DREVIK_VERSION_MINOR > (minor) ||               \
     (DREVIK_VERSION_MINOR == (minor) && DREVIK_VERSION_PATCH >= (patch)))))

#include <windows.h>

#ifdef DREVIK_BUILD
#define DVK_API __declspec(dllexport)
#else
#define DVK_API __declspec(dllimport)
#endif

/* The OpenGL 1.1 scalar types, spelled as <GL/gl.h> spells them (identical typedefs may coexist). */
typedef unsigned int GLenum;
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef signed char GLbyte;
typedef short GLshort;
typedef int GLint;
typedef int GLsizei;
typedef unsigned char GLubyte;
typedef unsigned short GLushort;
typedef unsigned int GLuint;
typedef float GLfloat;
typedef float GLclampf;
typedef double GLdouble;
typedef double GLclampd;
typedef void GLvoid;

/* The driver entries in binding order, slot 1 first. Each line:
 *   X(kind, result, prefix, name, (parameters), (arguments))
 * kind REQ: required entry, exported as a plain forwarder dvk<name>;
 * kind OPT: optional entry, exported as a routing function that asks GDI32 first.
 * The export looked up in the driver is <prefix><name>, the wrapper is dvk<name>. */
/* One line per entry, as people and scripts read the list; the formatter leaves it alone. */
/* clang-format off */
#define DVK_ENTRIES(X) \
  X(REQ, void, gl, AlphaFunc, (GLenum func, GLclampf ref), (func, ref)) \
  X(REQ, void, gl, Begin, (GLenum mode), (mode)) \
  X(REQ, void, gl, BindTexture, (GLenum target, GLuint texture), (target, texture)) \
  X(REQ, void, gl, BlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor)) \
  X(REQ, void, gl, Clear, (GLbitfield mask), (mask)) \
  X(REQ, void, gl, ClearColor, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha), (red, green, blue, alpha)) \
  X(REQ, void, gl, ClearDepth, (GLclampd depth), (depth)) \
  X(REQ, void, gl, Color3f, (GLfloat red, GLfloat green, GLfloat blue), (red, green, blue)) \
  X(REQ, void, gl, Color3fv, (const GLfloat* v), (v)) \
  X(REQ, void, gl, Color4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha)) \
  X(REQ, void, gl, Color4fv, (const GLfloat* v), (v)) \
  X(REQ, void, gl, CullFace, (GLenum mode), (mode)) \
  X(REQ, void, gl, DepthFunc, (GLenum func), (func)) \
  X(REQ, void, gl, Disable, (GLenum cap), (cap)) \
  X(REQ, void, gl, Enable, (GLenum cap), (cap)) \
  X(REQ, void, gl, End, (void), ()) \
  X(REQ, void, gl, Finish, (void), ()) \
  X(REQ, void, gl, FrontFace, (GLenum mode), (mode)) \
  X(REQ, void, gl, Frustum, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar), (left, right, bottom, top, zNear, zFar)) \
  X(REQ, GLenum, gl, GetError, (void), ()) \
  X(REQ, void, gl, GetFloatv, (GLenum pname, GLfloat* params), (pname, params)) \
  X(REQ, void, gl, GetIntegerv, (GLenum pname, GLint* params), (pname, params)) \
  X(REQ, const GLubyte*, gl, GetString, (GLenum name), (name)) \
  X(REQ, void, gl, Hint, (GLenum target, GLenum mode), (target, mode)) \
  X(REQ, GLboolean, gl, IsEnabled, (GLenum cap), (cap)) \
  X(REQ, void, gl, LoadIdentity, (void), ()) \
  X(REQ, void, gl, LoadMatrixf, (const GLfloat* m), (m)) \
  X(REQ, void, gl, MatrixMode, (GLenum mode), (mode)) \
  X(REQ, void, gl, MultMatrixf, (const GLfloat* m), (m)) \
  X(REQ, void, gl, Ortho, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar), (left, right, bottom, top, zNear, zFar)) \
  X(REQ, void, gl, PixelStorei, (GLenum pname, GLint param), (pname, param)) \
  X(REQ, void, gl, PolygonOffset, (GLfloat factor, GLfloat units), (factor, units)) \
  X(REQ, void, gl, PopMatrix, (void), ()) \
  X(REQ, void, gl, PushMatrix, (void), ()) \
  X(REQ, void, gl, Rotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z)) \
  X(REQ, void, gl, Scalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z)) \
  X(REQ, void, gl, ShadeModel, (GLenum mode), (mode)) \
  X(REQ, void, gl, TexCoord2f, (GLfloat s, GLfloat t), (s, t)) \
  X(REQ, void, gl, TexCoord2fv, (const GLfloat* v), (v)) \
  X(REQ, void, gl, TexCoord3f, (GLfloat s, GLfloat t, GLfloat r), (s, t, r)) \
  X(REQ, void, gl, TexCoord3fv, (const GLfloat* v), (v)) \
  X(REQ, void, gl, TexEnvf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param)) \
  X(REQ, void, gl, TexImage2D, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const GLvoid* pixels), (target, level, internalformat, width, height, border, format, type, pixels)) \
  X(REQ, void, gl, TexParameterf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param)) \
  X(REQ, void, gl, Translatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z)) \
  X(REQ, void, gl, Vertex2f, (GLfloat x, GLfloat y), (x, y)) \
  X(REQ, void, gl, Vertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z)) \
  X(REQ, void, gl, Vertex3fv, (const GLfloat* v), (v)) \
  X(REQ, void, gl, Vertex4f, (GLfloat x, GLfloat y, GLfloat z, GLfloat w), (x, y, z, w)) \
  X(REQ, void, gl, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height)) \
  X(REQ, void, gl, CallList, (GLuint list), (list)) \
  X(REQ, void, gl, Flush, (void), ()) \
  X(REQ, void, gl, NewList, (GLuint list, GLenum mode), (list, mode)) \
  X(REQ, void, gl, PushName, (GLuint name), (name)) \
  X(REQ, void, gl, Color3d, (GLdouble red, GLdouble green, GLdouble blue), (red, green, blue)) \
  X(REQ, void, gl, Vertex3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z)) \
  X(REQ, void, gl, PopName, (void), ()) \
  X(REQ, void, gl, EndList, (void), ()) \
  X(REQ, void, gl, SelectBuffer, (GLsizei size, GLuint* buffer), (size, buffer)) \
  X(REQ, GLint, gl, RenderMode, (GLenum mode), (mode)) \
  X(REQ, void, gl, InitNames, (void), ()) \
  X(REQ, void, gl, GetDoublev, (GLenum pname, GLdouble* params), (pname, params)) \
  X(REQ, void, gl, MultMatrixd, (const GLdouble* m), (m)) \
  X(REQ, void, gl, Translated, (GLdouble x, GLdouble y, GLdouble z), (x, y, z)) \
  X(REQ, void, gl, DeleteLists, (GLuint list, GLsizei range), (list, range)) \
  X(REQ, GLuint, gl, GenLists, (GLsizei range), (range)) \
  X(REQ, void, gl, PushAttrib, (GLbitfield mask), (mask)) \
  X(REQ, void, gl, PopAttrib, (void), ()) \
  X(REQ, void, gl, Vertex2i, (GLint x, GLint y), (x, y)) \
  X(REQ, HGLRC, wgl, CreateContext, (HDC dc), (dc)) \
  X(REQ, BOOL, wgl, DeleteContext, (HGLRC rc), (rc)) \
  X(REQ, BOOL, wgl, MakeCurrent, (HDC dc, HGLRC rc), (dc, rc)) \
  X(REQ, BOOL, wgl, SwapLayerBuffers, (HDC dc, UINT planes), (dc, planes)) \
  X(OPT, BOOL, wgl, SwapBuffers, (HDC dc), (dc)) \
  X(OPT, int, wgl, ChoosePixelFormat, (HDC dc, const PIXELFORMATDESCRIPTOR* pfd), (dc, pfd)) \
  X(OPT, int, wgl, DescribePixelFormat, (HDC dc, int format, UINT size, PIXELFORMATDESCRIPTOR* pfd), (dc, format, size, pfd)) \
  X(OPT, BOOL, wgl, SetPixelFormat, (HDC dc, int format, const PIXELFORMATDESCRIPTOR* pfd), (dc, format, pfd))
/* clang-format on */

#ifdef __cplusplus
extern "C" {
#endif

/* The driver wrappers, one per entry: dvkAlphaFunc ... dvkSetPixelFormat. */
#define DVK_DECLARE_WRAPPER(kind, result, prefix, name, params, args) \
  DVK_API result WINAPI dvk##name params;
DVK_ENTRIES(DVK_DECLARE_WRAPPER)
#undef DVK_DECLARE_WRAPPER

/* ==== driver: other entry points ==== */

/* Any other entry point of the bound driver (glReadPixels, glDrawArrays, extensions): the driver's
 * own export of that name if it has one, else what its "wglGetProcAddress" returns for the name
 * (extension entries need a current context). Null when no driver is bound, the name is null or
 * a pointer below 0x10000 (never taken as an ordinal), or neither knows it. Looked up at each
 * call; cast the result to the entry's stdcall type. */
DVK_API PROC WINAPI dvkGetProcAddress(const char* name);

/* The same look-up in the form loader libraries take (glad's gladLoadGL, and the type of GLFW's
 * glfwGetProcAddress and SDL's SDL_GL_GetProcAddress): a plain C function, not stdcall, whose
 * result is a generic function pointer, so `gladLoadGL(dvkLoadProc)` needs no cast. Both look-ups
 * give null where a driver's wglGetProcAddress answers a failure with 1, 2, 3 or -1. */
typedef void (*dvkProc)(void);
DVK_API dvkProc dvkLoadProc(const char* name);

/* ==== package: version ==== */

/* The version of the loaded Drevik.dll as "major.minor.patch", the text of the DREVIK_VERSION_*
 * macros it was built with ("1.0.0"): a program compares it with the macros of the header it was
 * compiled with. A constant text, never null. */
DVK_API const char* WINAPI dvkVersionString(void);

/* ==== discovery: driver files ==== */

/* TRUE when the file is a DLL of the program's own architecture (32-bit in a 32-bit program,
 * 64-bit in a 64-bit one) whose export table has every required driver entry (all but the
 * optional wgl pixel-format and swap entries), so the control can bind it; FALSE for any other
 * file, one that cannot be read, or a null or empty name. Only the file's headers and
 * export table are read: the DLL is not loaded and none of its code runs. */
DVK_API BOOL WINAPI IsOpenGLDriver(const char* FileName);

/* ==== viewmath: viewing functions ==== */

/* Matrices are 16 doubles in column-major order (row r, column c at index c*4 + r); a viewport is
 * x, y, width, height. dvkuUnProject returns 1 and writes the object point, or 0 and writes nothing
 * (singular matrices, a point at infinity, a viewport of zero size). The other four multiply the
 * driver's current matrix by their transform. */
DVK_API GLint WINAPI dvkuUnProject(GLdouble winx, GLdouble winy, GLdouble winz,
                                   const GLdouble* model, const GLdouble* proj,
                                   const GLint* viewport, GLdouble* objx, GLdouble* objy,
                                   GLdouble* objz);
DVK_API void WINAPI dvkuOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top);
DVK_API void WINAPI dvkuPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);
DVK_API void WINAPI dvkuLookAt(GLdouble eyex, GLdouble eyey, GLdouble eyez, GLdouble centerx,
                               GLdouble centery, GLdouble centerz, GLdouble upx, GLdouble upy,
                               GLdouble upz);
/* A region of zero width or height leaves the matrix alone; a negative size mirrors it. */
DVK_API void WINAPI dvkuPickMatrix(GLdouble x, GLdouble y, GLdouble width, GLdouble height,
                                   const GLint* viewport);

#ifdef __cplusplus
}
#endif

/* The classes need the framework's headers. Code that uses only the C part above (the viewing
 * functions, the version, the driver-file check, and the wrappers while a TDrevik holds a driver)
 * defines DREVIK_NO_CLASSES and needs nothing else. */
#if defined(__cplusplus) && !defined(DREVIK_NO_CLASSES)
/* ==== classes ==== */
#include <vcl.h>

#include <exception>
#include <vector>

/* ---- discovery: TGLICDList, TGLICDDetails ---- */

/* One driver DLL found by TGLICDList: its full path and the texts of its version resource.
 * Created and filled only by TGLICDList::BuildList, freed only by TGLICDList::DeleteList. */
class DVK_API TGLICDDetails : public TObject {
  VCL_CLASS(TGLICDDetails, TObject)
  TGLICDDetails();
  ~TGLICDDetails() override;

  AnsiString FileName;    /* the pattern's directory followed by the file name found */
  AnsiString Company;     /* "CompanyName"; empty when the file has none */
  AnsiString Description; /* "FileDescription" with the company name cut out */
  AnsiString Version;     /* "FileVersion" */
  bool Is3dfx;            /* the three texts mention 3dfx, in any letter case */
};

/* Lists the OpenGL driver DLLs along a search path of file patterns (a directory, then a
 * file-name wildcard). The list is built on the first query and kept until DeleteList or
 * SetSearchPath; its strings are the display texts "file.dll - Company Description Version",
 * its objects the TGLICDDetails records. Both lists stay owned by the component. */
class DVK_API TGLICDList : public TComponent {
  VCL_CLASS(TGLICDList, TComponent)
  explicit TGLICDList(TComponent* AOwner);
  ~TGLICDList() override;

  /* The search path; created on first use as the application's directory with "\*.dll",
   * then the Windows and the system directory with "\open*.dll". */
  TStrings* GetSearchPath();
  /* Copies the given patterns (the caller keeps its list) and discards the built list. */
  void SetSearchPath(TStrings* path);
  void BuildList();
  void DeleteList();
  int GetCount();
  /* EStringListError for an index outside 0..GetCount()-1. */
  TGLICDDetails* GetDetail(int index);
  /* The entry of that full path, else the first entry of that file name (case ignored);
   * 0 when none matches. */
  int FilenameToIndex(const AnsiString& name);
  TStrings* GetList();

 private:
  TStringList* FDriverList;
  TStringList* FSearchPath;
};

/* ---- control: TDrevik ---- */

/* What a context offers for reading its frames back, learnt once per context (package-internal). */
struct ReadBackOffers {
  bool Learnt;
  int Major, Minor;
  bool DoubleBuffered, FramebufferObjects, PackInvert, PixelTransfer;
  /* The driver writes rows top row first into pixel-pack buffers: a capture reads through one. */
  bool ReadsThroughBuffer;
  /* The capture's pixel-pack buffer (0: none made yet) and the bytes it holds. */
  GLuint PackBuffer;
  long long PackBufferSize;
};

/* Pixel-format flags that GLFlags can name; each stands for the PFD_ flag of the same name. */
VCL_ENUM(TGLFlag, f_DOUBLEBUFFER, f_DRAW_TO_BITMAP, f_DRAW_TO_WINDOW, f_GENERIC_ACCELERATED,
         f_GENERIC_FORMAT, f_NEED_PALETTE, f_NEED_SYSTEM_PALETTE, f_SUPPORT_GDI, f_SUPPORT_OPENGL,
         f_STEREO, f_SWAP_COPY, f_SWAP_EXCHANGE, f_SWAP_LAYER_BUFFERS)
VCL_ENUM(TGLPixelType, pt_TYPE_RGBA, pt_TYPE_COLORINDEX)
/* The fixed screen sizes a 3dfx driver runs at. */
VCL_ENUM(TGLScreenSize, ss512x384, ss640x480, ss800x600, ss1024x768)
/* A set of TGLFlag in 2 bytes: member n is bit n % 8 of byte n / 8. */
typedef Set<TGLFlag, f_DOUBLEBUFFER, f_SWAP_LAYER_BUFFERS> TGLFlags;
/* OnGLError(Sender, err): err is the text of the failure. */
VCL_EVENT_TYPE(TGLErrorEvent, TObject*, AnsiString)
/* The context profile that GLMajorVersion.GLMinorVersion asks for. */
VCL_ENUM(TGLProfile, glpCompatibility, glpCore)
/* OnGLDebugMessage(Sender, source, type, id, severity, message): one message of the driver's
 * debug output, with the GL_DEBUG_SOURCE_, GL_DEBUG_TYPE_ and GL_DEBUG_SEVERITY_ values. */
VCL_EVENT_TYPE(TGLDebugMessageEvent, TObject*, GLenum, GLenum, GLuint, GLenum, AnsiString)
/* OnGLCapture(Sender, Pixels, Width, Height): the frame a paint just drew, Width x Height, top
 * row first, 4 bytes (RGBA) a pixel, rows packed; the pixels are valid during the call only. */
VCL_EVENT_TYPE(TGLCaptureEvent, TObject*, const unsigned char*, int, int)
/* OnMouseDelta(Sender, DX, DY, Shift): the mouse's motion while RelativeMouse holds it, right and
 * down positive, unbounded by the screen's edges. */
VCL_EVENT_TYPE(TMouseDeltaEvent, TObject*, int, int, TShiftState)

/* What OnGLError's last report was (LastReportKind): a failure, after which the work that
 * reported gives up (no context, no frame), or a notice, after which it goes on with the
 * fall-back the text names; grNone before any report. */
enum TGLReportKind { grNone, grFailure, grNotice };
/* Which report it was (LastReportId): one value a row of the table of OnGLError's texts, in the
 * table's order (docs/reference.md gives each beside its text); griNone before any report. */
#define DVK_REPORTS(X) \
  X(LoadFailed) \
  X(ChooseFailed) \
  X(SetFailed) \
  X(CreateFailed) \
  X(VersionUnavailable) \
  X(VersionWithDebugUnavailable) \
  X(VersionWithoutProbe) \
  X(SamplesWithoutChoice) \
  X(SamplesFewer) \
  X(SamplesNone) \
  X(SamplesWithoutProbe) \
  X(SizeLowered) \
  X(DebugWithoutContext) \
  X(DebugWithoutProbe) \
  X(DebugWithoutCallback) \
  X(ForwardCompatibleWithoutContext) \
  X(SRGBUnavailable) \
  X(SRGBNone) \
  X(SRGBWithoutProbe) \
  X(RobustUnavailable) \
  X(RobustWithoutProbe) \
  X(ContextLost) \
  X(RecreationStopped) \
  X(SwapIntervalMissing) \
  X(SwapIntervalFailed) \
  X(ShareListsMissing) \
  X(ShareListsFailed) \
  X(ReadFrameWithoutReadPixels) \
  X(CaptureWithoutContext) \
  X(CaptureTooLarge) \
  X(CaptureWithoutReadPixels)
#define DVK_REPORT_ID(name) gri##name,
enum TGLReportId { griNone, DVK_REPORTS(DVK_REPORT_ID) };
#undef DVK_REPORT_ID

/* An OpenGL drawing surface in a form. The first paint loads the driver DLL named by GLICD,
 * creates a rendering context on the window's own device context from the pixel-format
 * properties and fires OnGLInit; every paint then clears with Color (unless clNone), fires
 * OnGLPaint and swaps the buffers. A change of GLICD, ScreenSize3dfx or a pixel-format
 * property deletes the context; the next paint creates it again. A window takes one pixel
 * format for its life, so when the next format chosen differs from the one its window holds,
 * the control's window is created anew (RecreateWnd) first. Failures go to OnGLError.
 * Properties are reader/writer pairs: GLColorBits() / SetGLColorBits(32). */
class DVK_API TDrevik : public TWinControl {
  VCL_CLASS(TDrevik, TWinControl)
  explicit TDrevik(TComponent* AOwner);
  ~TDrevik() override;

  /* Defaults of the published properties: the fields start with them and form files leave
   * them out. GLFlags' default is DefaultGLFlags(). */
  static constexpr short DefaultGLColorBits = 32;
  static constexpr short DefaultGLDepthBits = 32;
  static constexpr TGLPixelType DefaultGLPixelType = pt_TYPE_RGBA;
  static constexpr TColor DefaultColor = clNone;
  static constexpr TGLScreenSize DefaultScreenSize3dfx = ss512x384;
  static constexpr int DefaultSwapInterval = -1;
  static constexpr int DefaultGLSamples = 0;
  static constexpr int DefaultGLMajorVersion = 0;
  static constexpr int DefaultGLMinorVersion = 0;
  static constexpr TGLProfile DefaultGLProfile = glpCompatibility;
  static constexpr bool DefaultGLDebug = false;
  static constexpr short DefaultGLAlphaBits = 0;
  static constexpr short DefaultGLStencilBits = 0;
  static constexpr short DefaultGLAccumBits = 0;
  static constexpr bool DefaultGLsRGB = false;
  static constexpr bool DefaultGLForwardCompatible = false;
  static constexpr bool DefaultGLRobust = false;
  static constexpr bool DefaultWantAllKeys = false;
  /* The constructor's flags: double buffer, draw to window, support OpenGL. */
  static TGLFlags DefaultGLFlags();

  /* What a creation of the context asks for. The pixel-format and context properties are
   * stored in these records (FRequest) and the creation takes them whole; each field starts
   * with its property's default. A new attribute is: its default above and its field here; its
   * reader and writer below; the writer's one line (SetReleasing) and the property's row in
   * control/drevik.cpp; its use in control/creation.cpp (FormatAttributes or ContextAttributes,
   * and NeedsAttributes here where it needs the extension entries); a report row in
   * control/reports.cpp, DVK_REPORTS and docs/reference.md where it can fall back; its row in
   * docs/reference.md's property table. */
  struct TFormatRequest {
    TGLFlags Flags = DefaultGLFlags();
    TGLPixelType PixelType = DefaultGLPixelType;
    short ColorBits = DefaultGLColorBits;
    short DepthBits = DefaultGLDepthBits;
    short AlphaBits = DefaultGLAlphaBits;
    short StencilBits = DefaultGLStencilBits;
    short AccumBits = DefaultGLAccumBits;
    /* More than 0: a multisampled format through wglChoosePixelFormatARB. */
    int Samples = DefaultGLSamples;
    /* An sRGB-capable format through wglChoosePixelFormatARB. */
    bool SRGB = DefaultGLsRGB;
    /* Whether the format is chosen through wglChoosePixelFormatARB. */
    bool NeedsAttributes() const { return Samples > 0 || SRGB; }
  };
  struct TContextRequest {
    /* 0.0: the driver's plain context. */
    int MajorVersion = DefaultGLMajorVersion;
    int MinorVersion = DefaultGLMinorVersion;
    TGLProfile Profile = DefaultGLProfile;
    bool Debug = DefaultGLDebug;
    bool ForwardCompatible = DefaultGLForwardCompatible;
    /* A context that reports a reset and is lost by it (WGL_ARB_create_context_robustness). */
    bool Robust = DefaultGLRobust;
    bool AsksForVersion() const { return MajorVersion != 0 || MinorVersion != 0; }
    /* Whether the context goes through wglCreateContextAttribsARB. */
    bool NeedsAttributes() const {
      return AsksForVersion() || Debug || ForwardCompatible || Robust;
    }
  };
  struct TRequest {
    TFormatRequest Format;
    TContextRequest Context;
  };

  /* Published properties. */
  AnsiString GLICD() const { return FGLICD; }
  void SetGLICD(AnsiString Value);
  short GLColorBits() const { return FRequest.Format.ColorBits; }
  void SetGLColorBits(const short Value);
  short GLDepthBits() const { return FRequest.Format.DepthBits; }
  void SetGLDepthBits(const short Value);
  TGLFlags GLFlags() const { return FRequest.Format.Flags; }
  void SetGLFlags(const TGLFlags Value);
  TGLPixelType GLPixelType() const { return FRequest.Format.PixelType; }
  void SetGLPixelType(const TGLPixelType Value);
  /* The clear colour; clNone: the control never clears. Hides TControl's Color. */
  TColor Color() const { return FColor; }
  void SetColor(const TColor Value);
  TGLScreenSize ScreenSize3dfx() const { return FScreenSize3dfx; }
  void SetScreenSize(TGLScreenSize Value);
  /* Frames between swaps (WGL_EXT_swap_control), set after each creation and at once while on;
   * -1 leaves the driver's setting alone. */
  int SwapInterval() const { return FSwapInterval; }
  void SetSwapInterval(int Value);
  /* Samples per pixel of a multisampled format (WGL_ARB_pixel_format); 0: the plain format. */
  int GLSamples() const { return FRequest.Format.Samples; }
  void SetGLSamples(int Value);
  /* The context's GL version and profile (WGL_ARB_create_context); 0.0: the driver's plain
   * context. */
  int GLMajorVersion() const { return FRequest.Context.MajorVersion; }
  void SetGLMajorVersion(int Value);
  int GLMinorVersion() const { return FRequest.Context.MinorVersion; }
  void SetGLMinorVersion(int Value);
  TGLProfile GLProfile() const { return FRequest.Context.Profile; }
  void SetGLProfile(TGLProfile Value);
  /* A debug context whose messages reach OnGLDebugMessage. */
  bool GLDebug() const { return FRequest.Context.Debug; }
  void SetGLDebug(bool Value);
  /* Alpha, stencil and accumulation bits of the pixel format (the descriptor's cAlphaBits,
   * cStencilBits, cAccumBits; the matching attributes where the format is chosen through
   * wglChoosePixelFormatARB); 0: none asked for. */
  short GLAlphaBits() const { return FRequest.Format.AlphaBits; }
  void SetGLAlphaBits(short Value);
  short GLStencilBits() const { return FRequest.Format.StencilBits; }
  void SetGLStencilBits(short Value);
  short GLAccumBits() const { return FRequest.Format.AccumBits; }
  void SetGLAccumBits(short Value);
  /* An sRGB-capable framebuffer (WGL_ARB_framebuffer_sRGB or WGL_EXT_framebuffer_sRGB); the
   * application enables GL_FRAMEBUFFER_SRGB to write encoded values. */
  bool GLsRGB() const { return FRequest.Format.SRGB; }
  void SetGLsRGB(bool Value);
  /* A forward-compatible context (WGL_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB). */
  bool GLForwardCompatible() const { return FRequest.Context.ForwardCompatible; }
  void SetGLForwardCompatible(bool Value);
  /* A context that reports resets (WGL_ARB_create_context_robustness, lose context on reset):
   * after a reset the lost context is released as a property change releases it (OnGLDestroy
   * first), OnGLError says so, and the next paint creates a new one and fires OnGLInit. */
  bool GLRobust() const { return FRequest.Context.Robust; }
  void SetGLRobust(bool Value);
  /* Another control whose share group this one joins: a context shares textures, buffers and
   * display lists with the first context of its group that exists when it is created. */
  TDrevik* ShareWith() const { return FShareWith; }
  void SetShareWith(TDrevik* Value);
  /* With the focus the control takes the arrow keys as keys, and typed characters; with
   * WantAllKeys Tab, Enter and Escape as well, which the form's navigation keeps otherwise
   * (the control's answer to WM_GETDLGCODE). */
  bool WantAllKeys() const { return FInput.WantAllKeys; }
  void SetWantAllKeys(bool Value) { FInput.WantAllKeys = Value; }

  /* The relative mouse of a first-person or fly camera (public, not streamed). While it is on and
   * the control has the focus, the control holds the mouse: the cursor is hidden and kept
   * inside the control, OnMouseDelta receives the motion (raw input where the system delivers
   * it; otherwise the cursor is put back in the middle and the difference reported) and
   * OnMouseMove is not fired. Turning it off, losing the focus (the form deactivated too), a
   * 3dfx full-screen mode confining the mouse, the window's or the control's destruction and
   * the process's end give the cursor's visibility, its clip rectangle and its place back as
   * they were; the focus coming back while it is on takes the mouse again. */
  bool RelativeMouse() const { return FInput.RelativeMouse; }
  void SetRelativeMouse(bool Value);
  /* True while the relative mouse holds the mouse. */
  bool HoldsMouse() const { return FInput.MouseHeld; }
  TMouseDeltaEvent OnMouseDelta() const { return FInput.OnMouseDelta; }
  void SetOnMouseDelta(TMouseDeltaEvent Value) { FInput.OnMouseDelta = Value; }

  /* Published events. OnGLInit: a new context is current; OnGLPaint: draw the frame;
   * OnGLDestroy: the context is about to be deleted and is still current (free textures and
   * display lists here), and the properties still hold the values it was made with; OnGLError:
   * creating the context failed, or a context feature fell back (the text says which, and
   * LastReportKind and LastReportId tell it without reading the text; docs/reference.md lists
   * every one); OnResize: the viewport was set to
   * the new size.
   * An exception from OnGLDestroy never keeps the context: it is deleted, the full-screen mode
   * left and the desktop given back all the same. The exception is then rethrown to the caller
   * of InvalidateGLHandle or of the property setter that deleted the context, once the setter
   * has done all its work (new value stored, for GLICD the driver released). When the window
   * or the control is destroyed there is no caller to take it; it goes, like any exception
   * from a message handler, to Application->HandleException. */
  TNotifyEvent OnGLInit() const { return FOnGLInit; }
  void SetOnGLInit(TNotifyEvent Value) { FOnGLInit = Value; }
  TNotifyEvent OnGLPaint() const { return FOnGLPaint; }
  void SetOnGLPaint(TNotifyEvent Value) { FOnGLPaint = Value; }
  TNotifyEvent OnGLDestroy() const { return FOnGLDestroy; }
  void SetOnGLDestroy(TNotifyEvent Value) { FOnGLDestroy = Value; }
  TGLErrorEvent OnGLError() const { return FOnGLError; }
  void SetOnGLError(TGLErrorEvent Value) { FOnGLError = Value; }
  TNotifyEvent OnResize() const { return FOnResize; }
  void SetOnResize(TNotifyEvent Value) { FOnResize = Value; }
  TGLDebugMessageEvent OnGLDebugMessage() const { return FOnGLDebugMessage; }
  void SetOnGLDebugMessage(TGLDebugMessageEvent Value) { FOnGLDebugMessage = Value; }
  /* OnGLCapture: each paint hands the frame it drew to the handler, after OnGLPaint and before
   * the swap, read as ReadFrame reads (the application's state given back). Unassigned, a paint
   * reads nothing. A frame that cannot be captured (no context, too large, no glReadPixels) is
   * reported once through OnGLError, until a capture succeeds again; the paint goes on. */
  TGLCaptureEvent OnGLCapture() const { return FCapture.Handler; }
  void SetOnGLCapture(TGLCaptureEvent Value) { FCapture.Handler = Value; }

  /* Renders one frame as a paint does (clear, OnGLPaint) without swapping and copies it as
   * top-down RGBA rows, 4 bytes a pixel, ClientWidth x ClientHeight, from the default
   * framebuffer, whatever pixel-pack, framebuffer, pixel-transfer state or read buffer the
   * application left set (it is put back afterwards); it adds no GL error and leaves one that
   * was pending. Straight after a resize the frame is drawn at the new client size: the first
   * read after one swaps once first. Returns the bytes written; 0, with nothing written, when
   * the control is off, bufferSize is too small, the call comes from a thread other than the
   * window's, or from the OnGLPaint of a ReadFrame of this control. */
  int ReadFrame(void* rgba, int bufferSize);

  /* Makes the control's context current, creating it first (OnGLInit included) when it has none
   * and can have one, so that objects can be made outside the events; the control's other work
   * keeps track of it. The driver is asked which context is current, so a context the
   * application made current meanwhile is replaced. False, changing nothing, when the control
   * has no context and cannot make one, while its window is being destroyed, or from a thread
   * other than its window's. */
  bool MakeCurrent();

  /* The last report through OnGLError, during its handler and after it: its kind, its row
   * and, where the system knows more than the text says, why (empty otherwise). A driver that
   * cannot be bound gives the system's error text for a file that cannot be loaded, or names
   * the first required entry that a loaded DLL lacks. grNone, griNone and empty before any
   * report. */
  TGLReportKind LastReportKind() const { return FLastReport.Kind; }
  TGLReportId LastReportId() const { return FLastReport.Id; }
  AnsiString LastReportDetail() const { return FLastReport.Detail; }

  /* True exactly while the control holds a rendering context. */
  bool GetIsOn() const;
  bool IsOn() const { return GetIsOn(); }
  /* The device context of the control's window, obtained on first use and kept with it. */
  HDC GetGLCanvasHandle();
  /* Deletes the rendering context, if any, and leaves full-screen mode; rethrows an exception
   * of OnGLDestroy afterwards. */
  void InvalidateGLHandle();

  void WndProc(TMessage& Message) override;

  /* Full-screen mode of a 3dfx driver: subclassing of the parent form, mouse confinement. */
  void EnterMode();
  void ExitMode();
  void ClipMouse();
  void UnclipMouse();
  /* The subclassed form's messages, handed on by FormWndProc with the form's previous window
   * procedure. */
  LRESULT SubclassFormProc(FARPROC PrevWndProc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

 protected:
  void CreateParams(TCreateParams& Params) override;
  /* Creates the rendering context when none exists (the paint handler calls it every time). */
  void GLHandleNeeded();
  /* Reports a failure through OnGLError. */
  void GLError(AnsiString err);
  /* Scales like any control, except that an applied 3dfx size, the driver's screen in physical
   * pixels, stays: only the place and the size put back afterwards are scaled. */
  void ChangeScale(int M, int D) override;
  /* The keys taken from the form's navigation: the arrows and characters, with WantAllKeys
   * Tab, Enter and Escape too (control/input.cpp). */
  UINT DialogCode() override;
  /* Fires OnMouseMove unless the relative mouse holds the mouse (control/input.cpp). */
  void MouseMove(TShiftState Shift, int X, int Y) override;

 private:
  /* This control's hold on the process's driver: AcquireDriver loads GLICD unless this control
   * holds it already; ReleaseDriver gives back a hold this control took. */
  bool AcquireDriver();
  void ReleaseDriver();
  /* The fixed size of a 3dfx driver: applied (saving size and alignment) before the first
   * creation, put back when the full-screen mode ends. */
  void ApplyScreenSize3dfx();
  void RestoreSavedSize();
  /* Sets the clear colour of the current context from FColor. */
  void ApplyClearColor();
  /* Makes this control's context current when another control's context is. */
  void MakeOwnContextCurrent();
  /* Asks the driver (its wglGetCurrentContext, where it exports one) which context is current
   * on the thread. When the package's record names this control but the driver's answer is
   * another context (the application made its own current, or none, with dvkMakeCurrent), the
   * record is dropped, so that MakeOwnContextCurrent makes the call. */
  void CheckCurrentContext();
  /* The calling thread is the one the control's window belongs to (the one that made the
   * control, while it has no window). */
  bool OnOwnThread();
  /* A property change or InvalidateGLHandle: contexts are made again after losses that stopped
   * them. */
  void RecreateAfterLosses();
  /* Reads the frame just drawn and hands it to OnGLCapture, or reports once why it cannot;
   * false when a handler deleted the control. */
  bool CaptureFrame();
  /* Deletes the capture's pixel-pack buffer, if any, and forgets what the context offers for a
   * read: the context is about to go. */
  void ForgetReadBack();
  /* One frame into the back buffer, as a paint renders it: own context current, the clear
   * (unless the colour is clNone), OnGLPaint and, for a robust context, the reset status; false
   * when a handler deleted the control. The context is gone afterwards when it was lost. */
  bool RenderFrame();
  /* After a frame of a context that reports resets: a lost context is released and reported. */
  bool ReleaseLostContext();
  /* InvalidateGLHandle's work, completed whatever OnGLDestroy does; returns the handler's
   * exception, if it threw one, for the caller to pass on. */
  std::exception_ptr ReleaseContext();

  /* Makes current again the context that was current before a temporary one. */
  friend void RestoreCurrentContext();

  /* The one teardown: gives back what What names of everything the control holds, from the
   * context outwards, each part only when held, and returns an exception of OnGLDestroy for the
   * caller to pass on. The ways out differ only in what they give back: the destructor
   * everything; WM_DESTROY the context, the full-screen mode and the device context; SetGLICD the
   * context and the driver; a property change the context; the package's finalization the mode
   * and the mouse. */
  enum THoldings : unsigned {
    hoContext = 1,        /* the rendering context, with the mode it entered */
    hoFullScreen = 2,     /* a mode entered or a mouse confined without a context */
    hoMouse = 4,          /* the mouse (relative or confined), given back first */
    hoDeviceContext = 8,  /* the window's device context */
    hoDriver = 16,        /* this control's hold on the driver */
    hoEverything = 31
  };
  std::exception_ptr GiveBack(unsigned What);
  friend void LeaveFullScreenModes();
  friend void FreeConfinedMice();
  /* The report path and a creation's host (control/control.h). */
  class TReporter;

  /* The one shape of a setter whose property the context is made with (GLICD, ScreenSize3dfx,
   * the pixel-format and context properties): an equal value does nothing; otherwise What is
   * given back first (the context; for GLICD the driver too), so that OnGLDestroy sees the
   * values the context was made with, then Value is stored for the next paint's creation. An
   * exception of OnGLDestroy reaches the caller once the value is stored (control/drevik.cpp). */
  template <typename T>
  void SetReleasing(T& Field, const T& Value, unsigned What = hoContext);

  /* Swap interval and debug output of the new, current context. */
  void ApplyContextFeatures();
  /* The first other context of this control's share group, or 0. */
  HGLRC ShareGroupContext() const;
  /* Joins the list of live controls, and leaves it clearing every ShareWith naming this one. */
  void JoinControls();
  void LeaveControls();
  static void WINAPI DebugMessageCallback(GLenum source, GLenum type, GLuint id, GLenum severity,
                                          GLsizei length, const char* message, const void* user);

  /* The 3dfx full-screen mode, each part taken and given back by its own pair
   * (control/fullscreen.cpp): the form subclassed, the fixed size applied in place of the
   * control's own, the mouse confined. */
  struct TFullScreen {
    /* The window EnterMode subclassed while the mode lasts: the parent form's, or the control's
     * own when it has no form; 0 otherwise. */
    HWND FFormHandle = 0;
    /* Width, Height and Align just before the 3dfx size was applied; valid while FSizeSaved. */
    int FSavedWidth = 0;
    int FSavedHeight = 0;
    TAlign FSavedAlign = alNone;
    bool FSizeSaved = false;
    /* The mouse is confined; the clip rectangle and acceleration in force before it was. */
    bool FMouseClipped = false;
    TRect FSavedClipRect;
    int FSavedMouseAccel = 0;
  };

  /* The properties. */
  AnsiString FGLICD = "opengl32.dll";
  TGLScreenSize FScreenSize3dfx = DefaultScreenSize3dfx;
  TColor FColor = DefaultColor;
  /* The pixel-format and context properties: GLColorBits is FRequest.Format.ColorBits,
   * GLDepthBits .DepthBits, GLFlags .Flags, GLPixelType .PixelType, and so on. */
  TRequest FRequest;
  int FSwapInterval = DefaultSwapInterval;
  TDrevik* FShareWith = nullptr;
  /* The events. */
  TNotifyEvent FOnGLPaint;
  TNotifyEvent FOnGLInit;
  TNotifyEvent FOnGLDestroy;
  TGLErrorEvent FOnGLError;
  TNotifyEvent FOnResize;
  TGLDebugMessageEvent FOnGLDebugMessage;
  /* This control's hold on the driver, the latch of a failed load, the window's device context
   * and the rendering context. */
  HMODULE FDriverHandle = 0;
  bool FLoadFailed = false;
  HDC FDC = 0;
  HGLRC FRC = 0;
  /* Inside a paint's creation: a 3dfx size applied there is drawn by that paint. */
  bool FCreatingInPaint = false;
  TFullScreen FFullScreen;
  /* What LastReportKind, LastReportId and LastReportDetail tell. */
  struct TLastReport {
    TGLReportKind Kind = grNone;
    TGLReportId Id = griNone;
    AnsiString Detail;
  };
  TLastReport FLastReport;
  /* The context was made with lose-context-on-reset. */
  bool FReportsResets = false;
  /* ReadFrame is under way: one called from the OnGLPaint it runs returns 0. */
  bool FReadingFrame = false;
  /* The window changed size since the last frame was rendered: ReadFrame lets the window
   * system catch up before it draws. */
  bool FResizedSinceFrame = false;
  /* The thread that made the control. */
  DWORD FThread = 0;
  /* The window is being destroyed (its WM_DESTROY has come and its WM_NCDESTROY not yet), or
   * the control is: no context is made on it. */
  bool FWindowGoing = false;
  /* Contexts lost one after another without a good frame between them; at
   * LossesBeforeStop no new one is made until a property change or InvalidateGLHandle. */
  int FLossesInARow = 0;
  bool FRecreationStopped = false;

  /* Keys, focus on press, the mouse's capture during a drag and the relative mouse
   * (control/input.cpp). */
  struct TInputState {
    bool WantAllKeys = DefaultWantAllKeys;
    /* One bit per TMouseButton pressed in the control and not yet released: the first press
     * captures the mouse, the last release lets it go. */
    unsigned HeldButtons = 0;
    /* Buttons whose drag ended when the capture was taken away: their late release is not
     * reported again. */
    unsigned EndedButtons = 0;
    /* The thread's active window when the drag began. */
    HWND ActiveAtPress = 0;
    bool RelativeMouse = false;
    TMouseDeltaEvent OnMouseDelta;
    /* What HoldMouse took and ReleaseMouse gives back, valid while MouseHeld. */
    bool MouseHeld = false;
    RECT SavedClipRect = {0, 0, 0, 0};
    POINT SavedCursorPos = {0, 0};
    /* The motion comes as WM_INPUT. */
    bool RawInput = false;
    /* The process had a raw-input registration for the mouse, SavedRawMouse. */
    bool HadRawMouse = false;
    RAWINPUTDEVICE SavedRawMouse = {0, 0, 0, 0};
    /* The last place an absolute raw device reported. */
    POINT LastAbsolute = {0, 0};
    bool HasLastAbsolute = false;
  } FInput;
  /* The input part of WndProc: true when the message is handled, or the control is gone. */
  bool InputMessage(TMessage& Message);
  /* A button pressed or released in the control: the focus, the capture, the drag's end. */
  bool ButtonMessage(TMessage& Message);
  /* The capture was taken away during a drag: each held button gets its one OnMouseUp. */
  void EndDrag();
  /* Ends the drag by letting go of the capture (another window was activated). */
  void LetGoOfDrag();
  /* HoldMouse and ReleaseMouse are the two halves of the relative mouse's change of the
   * desktop: the clip rectangle, cursor count and place and raw-input registration taken there
   * are the ones given back here. HoldMouse takes the mouse when RelativeMouse is on, the
   * control has the focus and no full-screen mode confines the mouse. */
  void HoldMouse();
  void ReleaseMouse();
  /* The relative mouse's motion: WM_INPUT, or a move away from the middle without raw input. */
  void RawMotion(LPARAM Input);
  void WarpedMotion(TShiftState Shift, int X, int Y);
  /* Clips the cursor to the control's rectangle on the screen as it is now. */
  void ClipToControl();
  friend void ReleaseHeldMice();
  /* The frames read back from the context (control/readframe.cpp). */
  struct TFrameReadBack {
    /* OnGLCapture's handler. */
    TGLCaptureEvent Handler;
    /* The buffer each captured frame is read into, kept between frames and grown only. */
    std::vector<unsigned char> Pixels;
    /* A capture that could not be made was reported; cleared when one is made again. */
    bool Reported = false;
    /* OnGLCapture is running: a paint from inside it hands on no frame, so that the pixels the
     * handler holds stay as they are. */
    bool Running = false;
    /* What the context offers for a read (ReadFrame's and the capture's), learnt at its first
     * read and forgotten when the context goes, so that no frame asks the driver again. */
    ReadBackOffers Offers = {};
  } FCapture;
};

#endif

#endif /* DREVIK_H */
