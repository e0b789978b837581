// Text, exception and path helpers of VCL35, and the members of AnsiString that use them.
#include "integer_text.h"
#include "vcl/sysutils.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Formats, parses, trims and compares text, takes file names apart, and defines the exception
// destructors. AnsiString's members only forward to the free functions. Integers are read in
// layers: ParseIntegerText splits a text into sign, base and magnitude, ParseInt fits that into 32
// bits, and StrToInt raises on failure where StrToIntDef returns its default. The path functions
// cut at the position LastDelimiter finds, counting from 1. No state is shared between calls.
Exception::~Exception() = default;
EFormFileError::~EFormFileError() = default;
#define VCL_DEFINE_EXCEPTION(Name, Base) Name::~Name() = default;
VCL_DEFINE_EXCEPTION(EConvertError, Exception)
VCL_DEFINE_EXCEPTION(ERangeError, Exception)
VCL_DEFINE_EXCEPTION(EListError, Exception)
VCL_DEFINE_EXCEPTION(EStringListError, EListError)
VCL_DEFINE_EXCEPTION(EComponentError, Exception)
VCL_DEFINE_EXCEPTION(EInvalidOperation, Exception)
VCL_DEFINE_EXCEPTION(EOSError, Exception)
VCL_DEFINE_EXCEPTION(EFilerError, Exception)
VCL_DEFINE_EXCEPTION(EClassNotFound, EFilerError)
VCL_DEFINE_EXCEPTION(EReadError, EFilerError)
VCL_DEFINE_EXCEPTION(EPackageError, Exception)

void RaiseRangeError(int Index, int Length) {
  throw ERangeError(FormatStr("Range check error: index %d outside 1..%d", Index, Length));
}

AnsiString AnsiString::LowerCase() const { return AnsiLowerCase(*this); }
AnsiString AnsiString::UpperCase() const { return AnsiUpperCase(*this); }
// The :: is needed: a plain Trim would find this member instead of the free function.
AnsiString AnsiString::Trim() const { return ::Trim(*this); }
int AnsiString::ToInt() const { return StrToInt(*this); }
int AnsiString::ToIntDef(int def) const { return StrToIntDef(*this, def); }

AnsiString AnsiLowerCase(const AnsiString& S) {
  std::string s = S.StdString();
  if (!s.empty()) CharLowerBuffA(&s[0], DWORD(s.size()));
  return AnsiString(std::move(s));
}

AnsiString AnsiUpperCase(const AnsiString& S) {
  std::string s = S.StdString();
  if (!s.empty()) CharUpperBuffA(&s[0], DWORD(s.size()));
  return AnsiString(std::move(s));
}

static int CompareLocale(const AnsiString& A, const AnsiString& B, DWORD Flags) {
  int r = CompareStringA(LOCALE_USER_DEFAULT, Flags, A.c_str(), A.Length(), B.c_str(), B.Length());
  // Shifts the result to the usual negative, zero, positive: 1 becomes -1 and 3 becomes 1.
  return r - CSTR_EQUAL;  // CSTR_LESS_THAN, CSTR_EQUAL, CSTR_GREATER_THAN are 1, 2, 3
}

int AnsiCompareStr(const AnsiString& A, const AnsiString& B) { return CompareLocale(A, B, 0); }
int AnsiCompareText(const AnsiString& A, const AnsiString& B) {
  return CompareLocale(A, B, NORM_IGNORECASE);
}
bool SameText(const AnsiString& A, const AnsiString& B) { return AnsiCompareText(A, B) == 0; }

bool IsIdent(const AnsiString& s) {
  if (s.IsEmpty()) return false;
  for (int i = 1; i <= s.Length(); ++i) {
    char c = s[i];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    // Only ASCII letters count, whatever the locale, and a digit may not come first: "_a1" passes,
    // "1a" does not.
    if (!letter && !(i > 1 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

AnsiString Trim(const AnsiString& S) {
  // Bytes are compared unsigned, or characters above 127 would be negative and trimmed as blanks.
  // For a text of two blanks, first ends at 3 and last stays 2, so the count below is 0.
  int first = 1, last = S.Length();
  while (first <= last && static_cast<unsigned char>(S[first]) <= ' ') ++first;
  while (last >= first && static_cast<unsigned char>(S[last]) <= ' ') --last;
  return S.SubString(first, last - first + 1);
}

AnsiString IntToStr(long long Value) { return FormatStr("%lld", Value); }

AnsiString IntToHex(long long Value, int Digits) {
  // Digits is a minimum width: 255 with 4 gives 00FF. A negative value shows its 64-bit pattern,
  // 16 digits.
  return FormatStr("%0*llX", Digits, static_cast<unsigned long long>(Value));
}

// A sign may precede either hexadecimal prefix. Magnitude and Hex are set only on success, but
// Negative may already have changed when this returns false.
bool ParseIntegerText(const AnsiString& Text, IntegerText& Out) {
  std::string s = Trim(Text).StdString();
  size_t i = 0;
  Out.Negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    Out.Negative = s[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Refuses an empty text, a lone sign and a prefix without digits, such as "$" or "0x".
  if (i >= s.size()) return false;
  unsigned long long v = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    v = v * base + d;
    // Checked after each digit, so v never exceeds 32 bits before the next multiplication, which
    // therefore cannot overflow 64 bits.
    if (v > 0xFFFFFFFFull) return false;
  }
  Out.Magnitude = v;
  Out.Hex = base == 16;
  return true;
}

// Parses a 32-bit integer, decimal with an optional sign or "$" / "0x" hexadecimal.
static bool ParseInt(const AnsiString& S, int& Out) {
  IntegerText t;
  if (!ParseIntegerText(S, t)) return false;
  if (!t.Hex) {
    // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
    if (t.Negative ? t.Magnitude > 0x80000000ull : t.Magnitude > 0x7FFFFFFFull) return false;
    Out = t.Negative ? int(-static_cast<long long>(t.Magnitude)) : int(t.Magnitude);
  } else {
    // Hexadecimal spells the 32 bits: $FFFFFFFF is -1.
    Out = int(static_cast<unsigned int>(t.Magnitude));
    if (t.Negative) Out = -Out;
  }
  return true;
}

int StrToInt(const AnsiString& S) {
  int v;
  if (!ParseInt(S, v)) throw EConvertError("'" + S + "' is not a valid integer value");
  return v;
}

int StrToIntDef(const AnsiString& S, int Default) {
  int v;
  return ParseInt(S, v) ? v : Default;
}

AnsiString StringOfChar(char C, int Count) {
  // A negative Count must become 0 here; converted to the string's unsigned length it would be
  // huge.
  return AnsiString(std::string(Count > 0 ? Count : 0, C));
}

AnsiString FormatStr(const char* Format, ...) {
  va_list args;
  va_start(args, Format);
  // The first vsnprintf only measures and uses up args, so the second, which writes, needs its own
  // copy.
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, Format, args);
  va_end(args);
  std::string s(n > 0 ? n : 0, '\0');
  if (n > 0) std::vsnprintf(&s[0], n + 1, Format, again);
  va_end(again);
  return AnsiString(std::move(s));
}

// 1-based position of the last '\' or ':' in FileName, 0 when there is none.
static int LastDelimiter(const AnsiString& FileName) {
  for (int i = FileName.Length(); i >= 1; --i)
    if (FileName[i] == '\\' || FileName[i] == ':') return i;
  return 0;
}

AnsiString ExtractFilePath(const AnsiString& FileName) {
  return FileName.SubString(1, LastDelimiter(FileName));
}

AnsiString ExtractFileName(const AnsiString& FileName) {
  int p = LastDelimiter(FileName);
  return FileName.SubString(p + 1, FileName.Length() - p);
}

AnsiString ExtractFileExt(const AnsiString& FileName) {
  int delim = LastDelimiter(FileName);
  // Stopping at the delimiter keeps a dot in a directory name from counting: C:\a.b\c has no
  // extension. The result includes the dot.
  for (int i = FileName.Length(); i > delim; --i)
    if (FileName[i] == '.') return FileName.SubString(i, FileName.Length() - i + 1);
  return AnsiString();
}

bool FileExists(const AnsiString& FileName) {
  DWORD a = GetFileAttributesA(FileName.c_str());
  // A directory does not count as a file, and neither does a name whose attributes cannot be read.
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
