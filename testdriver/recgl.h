/* The control interface of the recording test driver recgl.dll: the journal record and the
 * functions a test calls to read the journal and to choose the driver's answers.
 * Shared by the driver itself and by tests/common/recording.h; plain C, cdecl, undecorated names. */
#ifndef RECGL_H
#define RECGL_H

#include <stddef.h>
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The most arguments any entry takes (glTexImage2D has 9). */
#define REC_MAX_ARGS 10
#define REC_TEXT_SIZE 256

/* How an argument was passed; tells how to read its bits. */
enum RecKind {
  REC_INT = 1,    /* signed 32-bit: GLint, GLsizei, int, BOOL */
  REC_UINT = 2,   /* unsigned 32-bit: GLenum, GLuint, GLbitfield, UINT */
  REC_FLOAT = 3,  /* 32-bit IEEE float, bits in the low half of bits[] */
  REC_DOUBLE = 4, /* 64-bit IEEE double */
  REC_PTR = 5     /* any pointer or handle, its address in the low half */
};

/* One call into the driver, as received. */
typedef struct RecCall {
  unsigned int sequence; /* 1 for the first call after the driver was loaded */
  int slot; /* from 1, in the entry list's order, then the extensions; 0 for wglGetProcAddress */
  const char* name;                      /* the export's name, e.g. "glBegin" */
  int argc;                              /* number of arguments */
  unsigned char kind[REC_MAX_ARGS];      /* enum RecKind of each argument */
  unsigned long long bits[REC_MAX_ARGS]; /* each argument's bits exactly as received */
  unsigned long long result;             /* bits of the value the entry returned (0 for void) */
  char text[REC_TEXT_SIZE];              /* e.g. "glViewport(0,0,100,100)" */
} RecCall;

/* Called on every call, after it was recorded and before the entry returns. */
typedef void (*RecCallback)(const RecCall* call, void* user);

/* Exported by every recgl variant (plain names, cdecl).
 * Answers after loading and after RecReset: wglCreateContext 0x00C0FFEE; wglDeleteContext,
 * wglMakeCurrent, wglSwapLayerBuffers, wglSwapBuffers, wglSetPixelFormat TRUE;
 * wglChoosePixelFormat and wglDescribePixelFormat 1; glGenLists 1; everything else 0 (glGetError
 * GL_NO_ERROR, glIsEnabled GL_FALSE, glRenderMode 0), glGetString null, wglGetProcAddress null. */
typedef void (*RecClearFn)(void);             /* RecClear: forget the journal */
typedef void (*RecResetFn)(void);             /* RecReset: forget journal, answers, callback */
typedef int (*RecCountFn)(void);              /* RecCount: calls in the journal */
typedef const RecCall* (*RecAtFn)(int index); /* RecAt: call 0..count-1, null outside */
typedef const char* (*RecJournalFn)(void);    /* RecJournal: all text lines, each ending "\n" */
/* RecSetResult: the bits that the named entry returns from now on; 0 when the name is not an
 * entry with a result. glGetString is answered by RecSetString instead. */
typedef int (*RecSetResultFn)(const char* entry, unsigned long long bits);
/* RecSetString: glGetString(name) returns a copy of text from now on (null text: returns null);
 * the result is the very pointer glGetString will return. */
typedef const char* (*RecSetStringFn)(unsigned int name, const char* text);
/* RecSetProcAddress: wglGetProcAddress(name) returns address; every other name gets null. */
typedef void (*RecSetProcAddressFn)(const char* name, void* address);
typedef void (*RecSetCallbackFn)(RecCallback callback, void* user);
/* RecSetRecording: 0 stops journal and callback (entries still answer), non-zero resumes. */
typedef void (*RecSetRecordingFn)(int on);
/* RecFormat: the text of one argument as journal lines show it (n bytes at most, with the 0):
 * integers in decimal, pointers as 0x%08x (16 digits in a 64-bit process) or NULL, floats %.9g,
 * doubles %.17g, -0, inf, -inf, and NaN as nan(0x<bits>). */
typedef void (*RecFormatFn)(int kind, unsigned long long bits, char* buf, size_t n);

#ifdef __cplusplus
}
#endif

#endif /* RECGL_H */
