// TDrevik's paint path and the peer it is measured and counted against, side by side: a TDrevik
// filling a form (ControlForm), and a hand-written Win32 + opengl32 program (Window): a top-level
// window holding a child window of its own class with a private device context, whose WM_PAINT
// validates, clears, draws and swaps through opengl32's own entry points. Both are driven by the
// same message pump (PumpFrame) and draw the same scene.
#ifndef DREVIK_TESTS_PAINT_PEERS_H
#define DREVIK_TESTS_PAINT_PEERS_H

#include <windows.h>

#include "Drevik.h"

namespace paint {

const GLbitfield kClearColorAndDepth = 0x4000 | 0x100;
const GLenum kTriangles = 0x0004;
const int kSceneTriangles = 2000;

// The GL calls of the scene, from the dvk wrappers or from the driver itself.
struct SceneCalls {
  void(WINAPI* Begin)(GLenum);
  void(WINAPI* End)();
  void(WINAPI* Color3f)(GLfloat, GLfloat, GLfloat);
  void(WINAPI* Vertex2f)(GLfloat, GLfloat);
};

inline SceneCalls WrapperCalls() { return {dvkBegin, dvkEnd, dvkColor3f, dvkVertex2f}; }

// kSceneTriangles small triangles over the whole viewport, 50 columns by 40 rows, each its own
// colour.
inline void DrawScene(const SceneCalls& gl) {
  const int columns = 50, rows = kSceneTriangles / columns;
  const GLfloat w = 2.0f / columns, h = 2.0f / rows;
  gl.Begin(kTriangles);
  for (int r = 0; r < rows; r++) {
    for (int c = 0; c < columns; c++) {
      const GLfloat x = -1.0f + c * w, y = -1.0f + r * h;
      gl.Color3f(GLfloat(c) / columns, GLfloat(r) / rows, 0.5f);
      gl.Vertex2f(x, y);
      gl.Vertex2f(x + w, y);
      gl.Vertex2f(x, y + h);
    }
  }
  gl.End();
}

// Points Entry at the export Name of Module (null when it has none). FARPROC matches no entry's
// type, so the address passes through void*.
template <class Fn>
void Bind(Fn& Entry, HMODULE Module, const char* Name) {
  Entry = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(Module, Name)));
}

// One frame as the system drives a window: invalidated with erasing, as an exposed window is,
// and the queue dispatched until it is empty; the queue generates the WM_PAINT. Never inlined, so
// that each frame reads the import slots afresh (a test points them elsewhere between frames).
__attribute__((noinline)) inline void PumpFrame(HWND Wnd) {
  InvalidateRect(Wnd, nullptr, TRUE);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

class Window {
 public:
  // A client area of Width x Height at (X, Y) on the screen, with the pixel format numbered
  // Format (the one the control was given, so both render into the same kind of surface).
  Window(int X, int Y, int Width, int Height, int Format) {
    if (!Registered()) return;
    RECT r = {0, 0, Width, Height};
    const DWORD frameStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE;
    AdjustWindowRect(&r, frameStyle, FALSE);
    frame_ = CreateWindowA("DrevikRawFrame", "raw loop", frameStyle, X, Y, r.right - r.left,
                           r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!frame_) return;
    wnd_ =
        CreateWindowA("DrevikRawGL", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                      0, 0, Width, Height, frame_, nullptr, GetModuleHandleA(nullptr), nullptr);
    for (Window*& slot : windows_) {
      if (!slot) {
        slot = this;
        break;
      }
    }
    dc_ = wnd_ ? GetDC(wnd_) : nullptr;
    HMODULE gl = LoadLibraryA("opengl32.dll");
    if (!dc_ || !gl) return;
    Bind(wgl_.CreateContext, gl, "wglCreateContext");
    Bind(wgl_.MakeCurrent, gl, "wglMakeCurrent");
    Bind(wgl_.DeleteContext, gl, "wglDeleteContext");
    Bind(wgl_.ClearColor, gl, "glClearColor");
    Bind(wgl_.Clear, gl, "glClear");
    Bind(wgl_.Viewport, gl, "glViewport");
    Bind(scene_.Begin, gl, "glBegin");
    Bind(scene_.End, gl, "glEnd");
    Bind(scene_.Color3f, gl, "glColor3f");
    Bind(scene_.Vertex2f, gl, "glVertex2f");
    PIXELFORMATDESCRIPTOR pfd = {};
    if (!DescribePixelFormat(dc_, Format, sizeof pfd, &pfd) || !SetPixelFormat(dc_, Format, &pfd))
      return;
    rc_ = wgl_.CreateContext(dc_);
    if (!rc_ || !MakeCurrent()) return;
    wgl_.Viewport(0, 0, Width, Height);
    wgl_.ClearColor(0, 0, 0, 0);
    ok_ = true;
  }
  ~Window() {
    if (rc_) {
      wgl_.MakeCurrent(nullptr, nullptr);
      wgl_.DeleteContext(rc_);
    }
    for (Window*& slot : windows_)
      if (slot == this) slot = nullptr;
    if (frame_) DestroyWindow(frame_);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool ok() const { return ok_; }
  HWND Handle() const { return wnd_; }
  bool MakeCurrent() { return wgl_.MakeCurrent(dc_, rc_) != FALSE; }
  // Whether each paint draws the scene after clearing.
  void SetScene(bool Draw) { drawScene_ = Draw; }
  int Paints() const { return paints_; }

 private:
  static bool Registered() {
    static const bool registered = [] {
      WNDCLASSA frame = {};
      frame.lpfnWndProc = DefWindowProcA;
      frame.hInstance = GetModuleHandleA(nullptr);
      frame.hCursor = LoadCursorA(nullptr, IDC_ARROW);
      frame.lpszClassName = "DrevikRawFrame";
      WNDCLASSA gl = frame;
      gl.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
      gl.lpfnWndProc = Proc;
      gl.lpszClassName = "DrevikRawGL";
      return RegisterClassA(&frame) && RegisterClassA(&gl);
    }();
    return registered;
  }

  // A program of this kind keeps its few windows in globals; no look-up reaches the system.
  static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    Window* self = nullptr;
    for (Window* w : windows_)
      if (w && w->wnd_ == Wnd) self = w;
    if (self && self->ok_) {
      if (Msg == WM_ERASEBKGND) return 1;  // the frame covers the whole client area
      if (Msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(Wnd, &ps);
        EndPaint(Wnd, &ps);
        self->wgl_.Clear(kClearColorAndDepth);
        if (self->drawScene_) DrawScene(self->scene_);
        SwapBuffers(self->dc_);
        self->paints_++;
        return 0;
      }
    }
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
  }

  struct {
    HGLRC(WINAPI* CreateContext)(HDC);
    BOOL(WINAPI* MakeCurrent)(HDC, HGLRC);
    BOOL(WINAPI* DeleteContext)(HGLRC);
    void(WINAPI* ClearColor)(GLclampf, GLclampf, GLclampf, GLclampf);
    void(WINAPI* Clear)(GLbitfield);
    void(WINAPI* Viewport)(GLint, GLint, GLsizei, GLsizei);
  } wgl_ = {};
  SceneCalls scene_ = {};
  static inline Window* windows_[4] = {};
  HWND frame_ = nullptr, wnd_ = nullptr;
  HDC dc_ = nullptr;
  HGLRC rc_ = nullptr;
  bool ok_ = false, drawScene_ = false;
  int paints_ = 0;
};

// A form at (X, Y) whose client area of Width x Height is one TDrevik on Wine's opengl32, cleared
// to black at every paint; its OnGLPaint draws the scene when asked to.
class ControlForm {
 public:
  ControlForm(int X, int Y, int Width, int Height) {
    form_ = new TForm(nullptr);
    form_->SetCaption("TDrevik");
    form_->SetLeft(X);
    form_->SetTop(Y);
    form_->SetClientWidth(Width);
    form_->SetClientHeight(Height);
    control_ = new TDrevik(form_);
    control_->SetColor(clBlack);
    control_->SetAlign(alClient);
    control_->SetParent(form_);
    control_->SetOnGLError(TGLErrorEvent(this, [](void* self, TObject*, AnsiString err) {
      static_cast<ControlForm*>(self)->error_ = err;
    }));
    form_->Show();
    // The first paint creates the context.
    PumpFrame(control_->Handle());
    rc_ = control_->IsOn() ? wglGetCurrent() : nullptr;
  }
  ~ControlForm() { delete form_; }
  ControlForm(const ControlForm&) = delete;
  ControlForm& operator=(const ControlForm&) = delete;

  bool ok() const { return rc_ != nullptr; }
  AnsiString Error() const { return error_; }
  TDrevik* Control() const { return control_; }
  HWND Handle() const { return control_->Handle(); }
  int PixelFormat() const { return GetPixelFormat(control_->GetGLCanvasHandle()); }
  // The control's context current again after a peer's (the control itself makes it current
  // only when another control's context is).
  bool MakeCurrent() { return wglMakeCurrentFn()(control_->GetGLCanvasHandle(), rc_) != FALSE; }
  void SetScene(bool Draw) {
    control_->SetOnGLPaint(
        Draw ? TNotifyEvent(this, [](void*, TObject*) { DrawScene(WrapperCalls()); })
             : TNotifyEvent());
  }

 private:
  static BOOL(WINAPI* wglMakeCurrentFn())(HDC, HGLRC) {
    BOOL(WINAPI * makeCurrent)(HDC, HGLRC);
    Bind(makeCurrent, GetModuleHandleA("opengl32.dll"), "wglMakeCurrent");
    return makeCurrent;
  }
  static HGLRC wglGetCurrent() {
    HGLRC(WINAPI * get)();
    Bind(get, GetModuleHandleA("opengl32.dll"), "wglGetCurrentContext");
    return get ? get() : nullptr;
  }

  TForm* form_ = nullptr;
  TDrevik* control_ = nullptr;
  HGLRC rc_ = nullptr;
  AnsiString error_;
};

}  // namespace paint

#endif  // DREVIK_TESTS_PAINT_PEERS_H
