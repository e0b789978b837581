/* recgl: an OpenGL driver DLL for tests. It exports the driver entries of DVK_ENTRIES (stdcall,
 * undecorated names), records every call with its arguments bit for bit in a journal, and returns
 * answers that the test chose (recgl.h). It draws nothing.
 * Variants come from this one source: compiled with -DRECGL_LACKS_<export>=~,1 a given entry is not
 * exported, with -DRECGL_LACKS_OPT=~,1 none of the optional ones is; -DRECGL_PROC_ADDRESS adds
 * "wglGetProcAddress"; -DRECGL_EXTENSIONS adds the extension entries of REC_EXTENSIONS (recorded
 * like the 77, in slots after them); -DRECGL_NOOP gives entries that only answer, recording
 * nothing, as a peer for timing the call path; -DRECGL_REFUSES_LOAD gives a driver whose DllMain
 * refuses to attach, so its export table is complete but loading it fails; -DRECGL_ROBUST names
 * WGL_ARB_create_context_robustness instead of the sRGB extension in its WGL extension list. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Drevik.h"
#include "testdriver/recgl.h"

#define REC_EXPORT __declspec(dllexport)

/* ---- Which entries this variant exports ------------------------------------------------------ */

/* REC_PROBE(X) is 1 when X was defined as "~,1", else 0. */
#define REC_SECOND(a, b, ...) b
#define REC_PROBE_(...) REC_SECOND(__VA_ARGS__, 0, ~)
#define REC_PROBE(x) REC_PROBE_(x)
#define REC_CAT_(a, b) a##b
#define REC_CAT(a, b) REC_CAT_(a, b)
#define REC_OR_00 0
#define REC_OR_01 1
#define REC_OR_10 1
#define REC_OR_11 1
#define REC_OR(a, b) REC_CAT(REC_OR_, REC_CAT(a, b))
#define REC_LACKS(kind, prefix, name) \
  REC_OR(REC_PROBE(RECGL_LACKS_##kind), REC_PROBE(RECGL_LACKS_##prefix##name))
/* A lacking entry is still compiled (every variant runs the same code) but is not exported:
 * with dllexport on the others, the linker exports nothing else. */
#define REC_LINKAGE_0 REC_EXPORT
#define REC_LINKAGE_1
#define REC_LINKAGE(kind, prefix, name) REC_CAT(REC_LINKAGE_, REC_LACKS(kind, prefix, name))

/* ---- Slots and names ------------------------------------------------------------------------- */

/* Entries beyond the 77 that a driver offers through extensions, in slots 78 on; exported only by
 * the RECGL_EXTENSIONS variant. Each line as in DVK_ENTRIES, of kind EXT. */
/* clang-format off */
#define REC_EXTENSIONS(X) \
  X(EXT, BOOL, wgl, ChoosePixelFormatARB, (HDC dc, const int* attributes, const FLOAT* fattributes, UINT max, int* formats, UINT* count), (dc, attributes, fattributes, max, formats, count)) \
  X(EXT, HGLRC, wgl, CreateContextAttribsARB, (HDC dc, HGLRC share, const int* attributes), (dc, share, attributes)) \
  X(EXT, BOOL, wgl, SwapIntervalEXT, (int interval), (interval)) \
  X(EXT, BOOL, wgl, ShareLists, (HGLRC existing, HGLRC created), (existing, created)) \
  X(EXT, void, gl, ReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels), (x, y, width, height, format, type, pixels)) \
  X(EXT, void, gl, DebugMessageCallback, (const void* callback, const void* user), (callback, user)) \
  X(EXT, const char*, wgl, GetExtensionsStringARB, (HDC dc), (dc)) \
  X(EXT, GLenum, gl, GetGraphicsResetStatusARB, (void), ())
/* clang-format on */

#define REC_SLOT_ENUM(kind, result, prefix, name, params, args) REC_SLOT_##prefix##name,
enum { REC_SLOT_NONE, DVK_ENTRIES(REC_SLOT_ENUM) REC_EXTENSIONS(REC_SLOT_ENUM) REC_SLOT_COUNT };
#undef REC_SLOT_ENUM

#define REC_NAME(kind, result, prefix, name, params, args) #prefix #name,
static const char* const rec_names[REC_SLOT_COUNT] = {
    "wglGetProcAddress", DVK_ENTRIES(REC_NAME) REC_EXTENSIONS(REC_NAME)};
#undef REC_NAME

/* Whether the entry returns a value (void entries cannot be given an answer). */
#define REC_HAS_RESULT(kind, result, prefix, name, params, args) \
  rec_has_result[REC_SLOT_##prefix##name] = !__builtin_types_compatible_p(result, void);

/* ---- State ------------------------------------------------------------------------------------ */

static RecCall* rec_journal;
static int rec_count, rec_capacity;
static unsigned int rec_sequence;
static char* rec_text;
static int rec_recording = 1;
static RecCallback rec_callback;
static void* rec_callback_user;
static unsigned long long rec_results[REC_SLOT_COUNT];
static unsigned char rec_has_result[REC_SLOT_COUNT];

#define REC_MAX_STRINGS 16
static struct {
  unsigned int name;
  char* text;
} rec_strings[REC_MAX_STRINGS];
static int rec_string_count;

static char* rec_proc_name;
static void* rec_proc_address;

/* The answers every test starts with: a working driver that made one context. */
static void rec_default_results(void) {
  memset(rec_results, 0, sizeof rec_results);
  rec_results[REC_SLOT_wglCreateContext] = 0x00C0FFEE;
  rec_results[REC_SLOT_wglDeleteContext] = TRUE;
  rec_results[REC_SLOT_wglMakeCurrent] = TRUE;
  rec_results[REC_SLOT_wglSwapLayerBuffers] = TRUE;
  rec_results[REC_SLOT_wglSwapBuffers] = TRUE;
  rec_results[REC_SLOT_wglChoosePixelFormat] = 1;
  rec_results[REC_SLOT_wglDescribePixelFormat] = 1;
  rec_results[REC_SLOT_wglSetPixelFormat] = TRUE;
  rec_results[REC_SLOT_glGenLists] = 1;
  rec_results[REC_SLOT_wglChoosePixelFormatARB] = 1;
  rec_results[REC_SLOT_wglCreateContextAttribsARB] = 0x00C0FFEE;
  rec_results[REC_SLOT_wglSwapIntervalEXT] = TRUE;
  rec_results[REC_SLOT_wglShareLists] = TRUE;
}

static void rec_free_answers(void) {
  for (int i = 0; i < rec_string_count; i++) free(rec_strings[i].text);
  rec_string_count = 0;
  free(rec_proc_name);
  rec_proc_name = NULL;
  rec_proc_address = NULL;
}

/* ---- Recording -------------------------------------------------------------------------------- */

/* REC_UNUSED: the no-op variant compiles the recording functions without calling them. */
#define REC_UNUSED __attribute__((unused))

static REC_UNUSED RecCall* rec_begin(int slot) {
  if (!rec_recording) return NULL;
  if (rec_count == rec_capacity) {
    int capacity = rec_capacity ? rec_capacity * 2 : 256;
    RecCall* grown = (RecCall*)realloc(rec_journal, (size_t)capacity * sizeof(RecCall));
    if (!grown) return NULL;
    rec_journal = grown;
    rec_capacity = capacity;
  }
  RecCall* c = &rec_journal[rec_count++];
  memset(c, 0, sizeof *c);
  c->sequence = ++rec_sequence;
  c->slot = slot;
  c->name = rec_names[slot];
  return c;
}

/* Writes the text of one argument to buf (size n); distinct bits always give distinct text. */
REC_EXPORT void RecFormat(int kind, unsigned long long bits, char* buf, size_t n) {
  if (!buf || n == 0) return;
  switch (kind) {
    case REC_INT:
      snprintf(buf, n, "%d", (int)(uint32_t)bits);
      break;
    case REC_UINT:
      snprintf(buf, n, "%u", (unsigned)bits);
      break;
    case REC_PTR:
      /* pointer-sized: the low 32 bits of a 32-bit process, all 64 of a 64-bit one */
      bits &= UINTPTR_MAX;
      if (bits == 0)
        snprintf(buf, n, "NULL");
      else
        snprintf(buf, n, "0x%0*llx", (int)(2 * sizeof(void*)), bits);
      break;
    case REC_FLOAT: {
      uint32_t u = (uint32_t)bits;
      float f;
      memcpy(&f, &u, 4);
      if ((u & 0x7F800000u) == 0x7F800000u && (u & 0x007FFFFFu))
        snprintf(buf, n, "nan(0x%08x)", u);
      else if ((u & 0x7FFFFFFFu) == 0x7F800000u)
        snprintf(buf, n, "%sinf", (u >> 31) ? "-" : "");
      else if ((u & 0x7FFFFFFFu) == 0)
        snprintf(buf, n, "%s0", (u >> 31) ? "-" : "");
      else
        snprintf(buf, n, "%.9g", (double)f);
      break;
    }
    case REC_DOUBLE: {
      double d;
      memcpy(&d, &bits, 8);
      const unsigned long long exp = 0x7FF0000000000000ull, frac = 0x000FFFFFFFFFFFFFull;
      if ((bits & exp) == exp && (bits & frac))
        snprintf(buf, n, "nan(0x%016llx)", bits);
      else if ((bits & ~(1ull << 63)) == exp)
        snprintf(buf, n, "%sinf", (bits >> 63) ? "-" : "");
      else if ((bits & ~(1ull << 63)) == 0)
        snprintf(buf, n, "%s0", (bits >> 63) ? "-" : "");
      else
        snprintf(buf, n, "%.17g", d);
      break;
    }
    default:
      snprintf(buf, n, "?");
      break;
  }
}

static REC_UNUSED void rec_arg(RecCall* c, int kind, const void* where, size_t size) {
  if (!c || c->argc >= REC_MAX_ARGS) return;
  unsigned long long bits = 0;
  memcpy(&bits, where, size);
  c->kind[c->argc] = (unsigned char)kind;
  c->bits[c->argc] = bits;
  c->argc++;
}

/* Builds the text line, stores the result and tells the test. */
static void rec_end(RecCall* c, unsigned long long result) {
  if (!c) return;
  c->result = result;
  size_t used = (size_t)snprintf(c->text, sizeof c->text, "%s(", c->name);
  for (int i = 0; i < c->argc && used < sizeof c->text; i++) {
    if (i) c->text[used++] = ',';
    RecFormat(c->kind[i], c->bits[i], c->text + used, sizeof c->text - used);
    used += strlen(c->text + used);
  }
  if (used + 1 < sizeof c->text) {
    c->text[used++] = ')';
    c->text[used] = 0;
  }
  if (rec_callback) rec_callback(c, rec_callback_user);
}

/* The kind of an argument from its type; the size check guards the list against a new type (a
 * pointer or handle is pointer-sized, a double 8 bytes, everything else 4). */
#define REC_KIND_OF(a)             \
  _Generic((a), float              \
           : REC_FLOAT, double     \
           : REC_DOUBLE, int       \
           : REC_INT, unsigned int \
           : REC_UINT, default     \
           : REC_PTR)
#define REC_ARG(a)                                                                             \
  _Static_assert(sizeof(a) == (REC_KIND_OF(a) == REC_DOUBLE ? 8                               \
                               : REC_KIND_OF(a) == REC_PTR  ? sizeof(void*)                   \
                                                            : 4),                             \
                 "argument of odd size");                                                     \
  rec_arg(c, REC_KIND_OF(a), &(a), sizeof(a));

/* REC_EACH(a, b, ...) applies REC_ARG to each of up to 9 arguments, and to none for (). */
#define REC_NARGS(...) REC_NARGS_(0, ##__VA_ARGS__, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define REC_NARGS_(_0, _1, _2, _3, _4, _5, _6, _7, _8, _9, n, ...) n
#define REC_EACH(...) REC_CAT(REC_EACH_, REC_NARGS(__VA_ARGS__))(__VA_ARGS__)
#define REC_EACH_0()
#define REC_EACH_1(a) REC_ARG(a)
#define REC_EACH_2(a, ...) REC_ARG(a) REC_EACH_1(__VA_ARGS__)
#define REC_EACH_3(a, ...) REC_ARG(a) REC_EACH_2(__VA_ARGS__)
#define REC_EACH_4(a, ...) REC_ARG(a) REC_EACH_3(__VA_ARGS__)
#define REC_EACH_5(a, ...) REC_ARG(a) REC_EACH_4(__VA_ARGS__)
#define REC_EACH_6(a, ...) REC_ARG(a) REC_EACH_5(__VA_ARGS__)
#define REC_EACH_7(a, ...) REC_ARG(a) REC_EACH_6(__VA_ARGS__)
#define REC_EACH_8(a, ...) REC_ARG(a) REC_EACH_7(__VA_ARGS__)
#define REC_EACH_9(a, ...) REC_ARG(a) REC_EACH_8(__VA_ARGS__)

/* The answer of glGetString depends on its argument; every other entry has one answer. */
static unsigned long long rec_answer(int slot, const RecCall* c, unsigned int first_arg) {
  (void)c;
  if (slot == REC_SLOT_glGetString) {
    for (int i = 0; i < rec_string_count; i++)
      if (rec_strings[i].name == first_arg) return (uintptr_t)rec_strings[i].text;
    return 0;
  }
  return rec_results[slot];
}

/* ---- The entries ------------------------------------------------------------------------------- */

#define REC_FIRST_(a, ...) a
#define REC_FIRST(...) REC_FIRST_(__VA_ARGS__ + 0, ~)

#ifdef RECGL_NOOP
/* Nothing is recorded: the entry costs little more than its call and return. The arguments are
 * named in code that never runs, so the compiler sees them read and emits nothing for them. */
#define REC_RECORD(slot, args) \
  RecCall* c = NULL;           \
  if (0) {                     \
    REC_EACH args              \
  }
#else
#define REC_RECORD(slot, args)  \
  RecCall* c = rec_begin(slot); \
  REC_EACH args
#endif

#define REC_DEFINE(kind, result, prefix, name, params, args)                                    \
  REC_LINKAGE(kind, prefix, name) result WINAPI prefix##name params {                           \
    REC_RECORD(REC_SLOT_##prefix##name, args)                                                   \
    unsigned long long answer =                                                                 \
        REC_SLOT_##prefix##name == REC_SLOT_glGetString                                         \
            ? rec_answer(REC_SLOT_##prefix##name, c, (unsigned int)(uintptr_t)(REC_FIRST args)) \
            : rec_results[REC_SLOT_##prefix##name];                                             \
    rec_end(c, answer);                                                                         \
    return (result)(uintptr_t)answer;                                                           \
  }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wint-conversion"
#pragma GCC diagnostic ignored "-Wpointer-to-int-cast"
DVK_ENTRIES(REC_DEFINE)

/* ---- The extension entries ---------------------------------------------------------------------- */

#ifdef RECGL_EXTENSIONS
#define REC_EXT_LINKAGE REC_EXPORT
#else
#define REC_EXT_LINKAGE /* compiled, not exported (see REC_LINKAGE) */
#endif

/* Outputs are written before the test's callback runs, so a test may change them there. */
#define REC_EXT_BEGIN(prefix, name, args)          \
  RecCall* c = rec_begin(REC_SLOT_##prefix##name); \
  REC_EACH args unsigned long long answer = rec_results[REC_SLOT_##prefix##name];

/* Writes the answer as the one format found (none for 0) and succeeds. */
REC_EXT_LINKAGE BOOL WINAPI wglChoosePixelFormatARB(HDC dc, const int* attributes,
                                                    const FLOAT* fattributes, UINT max,
                                                    int* formats, UINT* count) {
  REC_EXT_BEGIN(wgl, ChoosePixelFormatARB, (dc, attributes, fattributes, max, formats, count))
  if (formats && max > 0) formats[0] = (int)answer;
  if (count) *count = answer != 0;
  rec_end(c, TRUE);
  return TRUE;
}

REC_EXT_LINKAGE HGLRC WINAPI wglCreateContextAttribsARB(HDC dc, HGLRC share,
                                                        const int* attributes) {
  REC_EXT_BEGIN(wgl, CreateContextAttribsARB, (dc, share, attributes))
  rec_end(c, answer);
  return (HGLRC)(uintptr_t)answer;
}

REC_EXT_LINKAGE BOOL WINAPI wglSwapIntervalEXT(int interval) {
  REC_EXT_BEGIN(wgl, SwapIntervalEXT, (interval))
  rec_end(c, answer);
  return (BOOL)answer;
}

REC_EXT_LINKAGE BOOL WINAPI wglShareLists(HGLRC existing, HGLRC created) {
  REC_EXT_BEGIN(wgl, ShareLists, (existing, created))
  rec_end(c, answer);
  return (BOOL)answer;
}

/* Fills an RGBA, unsigned-byte read with the pattern x, y, 0x5A, 0xFF (low 8 bits of x and y). */
REC_EXT_LINKAGE void WINAPI glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height,
                                         GLenum format, GLenum type, GLvoid* pixels) {
  REC_EXT_BEGIN(gl, ReadPixels, (x, y, width, height, format, type, pixels))
  (void)answer;
  if (pixels && format == 0x1908 && type == 0x1401) {
    unsigned char* p = (unsigned char*)pixels;
    for (GLsizei row = 0; row < height; row++)
      for (GLsizei col = 0; col < width; col++, p += 4) {
        p[0] = (unsigned char)(x + col);
        p[1] = (unsigned char)(y + row);
        p[2] = 0x5A;
        p[3] = 0xFF;
      }
  }
  rec_end(c, 0);
}

REC_EXT_LINKAGE void WINAPI glDebugMessageCallback(const void* callback, const void* user) {
  REC_EXT_BEGIN(gl, DebugMessageCallback, (callback, user))
  (void)answer;
  rec_end(c, 0);
}

/* The WGL extensions this variant names. */
#ifdef RECGL_ROBUST
#define REC_WGL_EXTENSIONS                                                                  \
  "WGL_ARB_extensions_string WGL_ARB_pixel_format WGL_ARB_multisample WGL_ARB_create_context " \
  "WGL_ARB_create_context_profile WGL_ARB_create_context_robustness WGL_EXT_swap_control"
#else
#define REC_WGL_EXTENSIONS                                                                  \
  "WGL_ARB_extensions_string WGL_ARB_pixel_format WGL_ARB_multisample WGL_ARB_create_context " \
  "WGL_ARB_create_context_profile WGL_ARB_framebuffer_sRGB WGL_EXT_swap_control"
#endif

REC_EXT_LINKAGE const char* WINAPI wglGetExtensionsStringARB(HDC dc) {
  REC_EXT_BEGIN(wgl, GetExtensionsStringARB, (dc))
  (void)answer;
  rec_end(c, (uintptr_t)REC_WGL_EXTENSIONS);
  return REC_WGL_EXTENSIONS;
}

/* Reports the answer the test set once, as a driver reports a reset, then GL_NO_ERROR again. */
REC_EXT_LINKAGE GLenum WINAPI glGetGraphicsResetStatusARB(void) {
  REC_EXT_BEGIN(gl, GetGraphicsResetStatusARB, ())
  rec_results[REC_SLOT_glGetGraphicsResetStatusARB] = 0;
  rec_end(c, answer);
  return (GLenum)answer;
}

#ifdef RECGL_PROC_ADDRESS
/* Answers the one name the test chose; records the call with the name in the text. */
REC_EXPORT PROC WINAPI wglGetProcAddress(LPCSTR name) {
  RecCall* c = rec_begin(0);
  rec_arg(c, REC_PTR, &name, sizeof name);
  void* answer =
      name && rec_proc_name && strcmp(name, rec_proc_name) == 0 ? rec_proc_address : NULL;
  if (c) {
    c->result = (uintptr_t)answer;
    snprintf(c->text, sizeof c->text, "wglGetProcAddress(\"%.200s\")", name ? name : "(null)");
    if (rec_callback) rec_callback(c, rec_callback_user);
  }
  return (PROC)answer;
}
#endif
#pragma GCC diagnostic pop

/* ---- Control functions ------------------------------------------------------------------------- */

REC_EXPORT void RecClear(void) {
  rec_count = 0;
  free(rec_text);
  rec_text = NULL;
}

REC_EXPORT void RecReset(void) {
  RecClear();
  rec_default_results();
  rec_free_answers();
  rec_callback = NULL;
  rec_callback_user = NULL;
  rec_recording = 1;
}

REC_EXPORT int RecCount(void) { return rec_count; }

REC_EXPORT const RecCall* RecAt(int index) {
  return index >= 0 && index < rec_count ? &rec_journal[index] : NULL;
}

REC_EXPORT const char* RecJournal(void) {
  size_t size = 1;
  for (int i = 0; i < rec_count; i++) size += strlen(rec_journal[i].text) + 1;
  char* text = (char*)malloc(size);
  if (!text) return "";
  size_t used = 0;
  for (int i = 0; i < rec_count; i++) {
    size_t n = strlen(rec_journal[i].text);
    memcpy(text + used, rec_journal[i].text, n);
    used += n;
    text[used++] = '\n';
  }
  text[used] = 0;
  free(rec_text);
  rec_text = text;
  return rec_text;
}

REC_EXPORT int RecSetResult(const char* entry, unsigned long long bits) {
  if (!entry) return 0;
  for (int slot = 1; slot < REC_SLOT_COUNT; slot++) {
    if (strcmp(rec_names[slot], entry) == 0) {
      if (!rec_has_result[slot] || slot == REC_SLOT_glGetString) return 0;
      rec_results[slot] = bits;
      return 1;
    }
  }
  return 0;
}

REC_EXPORT const char* RecSetString(unsigned int name, const char* text) {
  int i = 0;
  while (i < rec_string_count && rec_strings[i].name != name) i++;
  if (i == rec_string_count) {
    if (rec_string_count == REC_MAX_STRINGS) return NULL;
    rec_string_count++;
    rec_strings[i].name = name;
    rec_strings[i].text = NULL;
  }
  free(rec_strings[i].text);
  rec_strings[i].text = text ? _strdup(text) : NULL;
  return rec_strings[i].text;
}

REC_EXPORT void RecSetProcAddress(const char* name, void* address) {
  free(rec_proc_name);
  rec_proc_name = name ? _strdup(name) : NULL;
  rec_proc_address = address;
}

REC_EXPORT void RecSetCallback(RecCallback callback, void* user) {
  rec_callback = callback;
  rec_callback_user = user;
}

REC_EXPORT void RecSetRecording(int on) { rec_recording = on != 0; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
#ifdef RECGL_REFUSES_LOAD
    return FALSE;
#endif
    DVK_ENTRIES(REC_HAS_RESULT)
    REC_EXTENSIONS(REC_HAS_RESULT)
    rec_default_results();
  } else if (reason == DLL_PROCESS_DETACH) {
    RecClear();
    free(rec_journal);
    rec_free_answers();
  }
  return TRUE;
}
