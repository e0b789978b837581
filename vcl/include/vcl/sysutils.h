// VCL35 system utilities: the exception family and the string and path helpers. Everything here
// is 8-bit text in the user's ANSI code page.
#pragma once
#include "system.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The framework's RegisterClass(TClass) registers a component class by name; Win32 window
// classes are registered with RegisterClassA, spelled out.
#undef RegisterClass

#include <exception>

// The exception family. Message is the text shown to the user; what() returns it too.
class VCL_API Exception : public std::exception {
 public:
  explicit Exception(const AnsiString& Msg) : Message(Msg) {}
  ~Exception() override;
  const char* what() const noexcept override { return Message.c_str(); }
  AnsiString Message;
};

#define VCL_DECLARE_EXCEPTION(Name, Base) \
  class VCL_API Name : public Base {      \
   public:                                \
    using Base::Base;                     \
    ~Name() override;                     \
  };

VCL_DECLARE_EXCEPTION(EConvertError, Exception)      // text that is not a valid value
VCL_DECLARE_EXCEPTION(ERangeError, Exception)        // index outside a text or range
VCL_DECLARE_EXCEPTION(EListError, Exception)         // list index out of bounds
VCL_DECLARE_EXCEPTION(EStringListError, EListError)  // TStringList index out of bounds
VCL_DECLARE_EXCEPTION(EComponentError, Exception)    // bad or duplicate component name
VCL_DECLARE_EXCEPTION(EInvalidOperation, Exception)  // operation not possible in this state
VCL_DECLARE_EXCEPTION(EOSError, Exception)           // a Win32 call failed
VCL_DECLARE_EXCEPTION(EFilerError, Exception)        // form-file I/O
VCL_DECLARE_EXCEPTION(EClassNotFound, EFilerError)   // class name not registered
VCL_DECLARE_EXCEPTION(EReadError, EFilerError)       // form-file content
VCL_DECLARE_EXCEPTION(EPackageError, Exception)      // package loading

// A malformed form file. Line is the 1-based line the fault was found on; Message names it.
class VCL_API EFormFileError : public EReadError {
 public:
  EFormFileError(const AnsiString& Msg, int ALine) : EReadError(Msg), Line(ALine) {}
  ~EFormFileError() override;
  int Line;
};

// Text helpers. The Ansi* functions follow the user's locale through the Win32 character
// functions (CharLowerBuffA, CharUpperBuffA, CompareStringA).
VCL_API AnsiString AnsiLowerCase(const AnsiString& S);
VCL_API AnsiString AnsiUpperCase(const AnsiString& S);
VCL_API int AnsiCompareStr(const AnsiString& A, const AnsiString& B);
VCL_API int AnsiCompareText(const AnsiString& A, const AnsiString& B);  // case ignored
VCL_API bool SameText(const AnsiString& A, const AnsiString& B);        // case ignored
// A name of a component, class or property: a letter or '_', then letters, digits or '_'.
VCL_API bool IsIdent(const AnsiString& S);
VCL_API AnsiString Trim(const AnsiString& S);
VCL_API AnsiString IntToStr(long long Value);
VCL_API AnsiString IntToHex(long long Value, int Digits);  // upper-case digits, no prefix
VCL_API int StrToInt(const AnsiString& S);                 // decimal or $hex; EConvertError
VCL_API int StrToIntDef(const AnsiString& S, int Default);
VCL_API AnsiString StringOfChar(char C, int Count);
VCL_API AnsiString FormatStr(const char* Format, ...);  // printf rules

// Path helpers: the directory part runs up to and including the last '\' or ':'.
VCL_API AnsiString ExtractFilePath(const AnsiString& FileName);
VCL_API AnsiString ExtractFileName(const AnsiString& FileName);
VCL_API AnsiString ExtractFileExt(const AnsiString& FileName);  // from the last '.', dot included
VCL_API bool FileExists(const AnsiString& FileName);
