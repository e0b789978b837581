// VCL35 system utilities: the export macro, AnsiString, the exception family and the
// string and path helpers. Everything here is 8-bit text in the user's ANSI code page.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The framework's RegisterClass(TClass) registers a component class by name; Win32 window
// classes are registered with RegisterClassA, spelled out.
#undef RegisterClass

#include <cstddef>
#include <exception>
#include <ostream>
#include <string>

#ifdef VCL_BUILD
#define VCL_API __declspec(dllexport)
#else
#define VCL_API __declspec(dllimport)
#endif

class AnsiString;
[[noreturn]] VCL_API void RaiseRangeError(int Index, int Length);

// 8-bit text with value semantics. Character positions are 1-based, as in the framework:
// s[1] is the first character, SubString(1, n) the first n characters, Pos returns 0 when
// the text is not found.
class AnsiString {
 public:
  AnsiString() = default;
  AnsiString(const char* s) : FData(s ? s : "") {}
  AnsiString(const char* s, int length)
      : FData(s ? std::string(s, length > 0 ? length : 0) : std::string()) {}
  AnsiString(const std::string& s) : FData(s) {}
  AnsiString(std::string&& s) : FData(std::move(s)) {}

  const char* c_str() const { return FData.c_str(); }
  int Length() const { return static_cast<int>(FData.size()); }
  bool IsEmpty() const { return FData.empty(); }
  void SetLength(int length) { FData.resize(length > 0 ? length : 0); }
  const std::string& StdString() const { return FData; }

  // 1-based; an index outside 1..Length() raises ERangeError.
  char operator[](int index) const {
    if (index < 1 || index > Length()) RaiseRangeError(index, Length());
    return FData[index - 1];
  }
  char& operator[](int index) {
    if (index < 1 || index > Length()) RaiseRangeError(index, Length());
    return FData[index - 1];
  }

  // Count characters from 1-based Index; clamped to the text, never raises.
  AnsiString SubString(int index, int count) const {
    if (index < 1) {
      count += index - 1;
      index = 1;
    }
    if (count <= 0 || index > Length()) return AnsiString();
    return AnsiString(FData.substr(index - 1, count));
  }
  // 1-based position of the first occurrence of Sub; 0 when absent or Sub is empty.
  int Pos(const AnsiString& sub) const {
    if (sub.IsEmpty()) return 0;
    std::string::size_type p = FData.find(sub.FData);
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
  }
  AnsiString& Delete(int index, int count) {
    if (index >= 1 && index <= Length() && count > 0) FData.erase(index - 1, count);
    return *this;
  }
  AnsiString& Insert(const AnsiString& s, int index) {
    if (index < 1) index = 1;
    if (index > Length() + 1) index = Length() + 1;
    FData.insert(index - 1, s.FData);
    return *this;
  }
  VCL_API AnsiString LowerCase() const;  // AnsiLowerCase
  VCL_API AnsiString UpperCase() const;  // AnsiUpperCase
  VCL_API AnsiString Trim() const;       // drops control characters and spaces at both ends
  VCL_API int ToInt() const;             // raises EConvertError
  VCL_API int ToIntDef(int def) const;

  AnsiString& operator+=(const AnsiString& s) {
    FData += s.FData;
    return *this;
  }
  AnsiString& operator+=(char c) {
    FData += c;
    return *this;
  }
  friend AnsiString operator+(const AnsiString& a, const AnsiString& b) {
    return AnsiString(a.FData + b.FData);
  }
  friend AnsiString operator+(const AnsiString& a, const char* b) {
    return AnsiString(a.FData + (b ? b : ""));
  }
  friend AnsiString operator+(const char* a, const AnsiString& b) {
    return AnsiString((a ? a : "") + b.FData);
  }
  friend AnsiString operator+(const AnsiString& a, char c) { return AnsiString(a.FData + c); }
  // Byte-wise comparison (case and locale play no part).
  friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.FData == b.FData; }
  friend bool operator!=(const AnsiString& a, const AnsiString& b) { return a.FData != b.FData; }
  friend bool operator<(const AnsiString& a, const AnsiString& b) { return a.FData < b.FData; }
  friend bool operator>(const AnsiString& a, const AnsiString& b) { return a.FData > b.FData; }
  friend bool operator<=(const AnsiString& a, const AnsiString& b) { return a.FData <= b.FData; }
  friend bool operator>=(const AnsiString& a, const AnsiString& b) { return a.FData >= b.FData; }
  friend std::ostream& operator<<(std::ostream& os, const AnsiString& s) { return os << s.FData; }

 private:
  std::string FData;
};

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
