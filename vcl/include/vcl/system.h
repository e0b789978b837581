// VCL35 object model: the export macro, AnsiString, TObject and its metaclass, sets of
// enumerations, and events (method pointers: object + code).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

#ifdef VCL_BUILD
#define VCL_API __declspec(dllexport)
#else
#define VCL_API __declspec(dllimport)
#endif

// Raises ERangeError for a character index outside 1..Length; the exceptions, and so its body,
// are the system utilities' (sysutils.h).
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
  // Through the system utilities, which define these five with the functions they name.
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

class TObject;
struct TMetaClass;
typedef const TMetaClass* TClass;  // a class reference, one per class

// ---------------------------------------------------------------------------------------
// Sets of enumerations. Set<TDialStyle, dsRound, dsNotched> holds 3 members in 1 byte, a set of
// 13 members takes 2 bytes: member n is bit (n % 8) of byte (n / 8). Two sets are equal when all
// their bytes are. Members range over 0..63.
template <class T, int MinEl, int MaxEl>
class Set {
  static_assert(MinEl >= 0 && MinEl <= MaxEl && MaxEl < 64, "set members must lie in 0..63");

 public:
  typedef T ElementType;
  static constexpr int Low = MinEl;
  static constexpr int High = MaxEl;
  static constexpr int Bytes = MaxEl / 8 + 1;

  Set() { Clear(); }
  Set& operator<<(T el) {
    int n = int(el);
    if (n >= MinEl && n <= MaxEl) FData[n / 8] |= (1u << (n % 8));
    return *this;
  }
  Set& operator>>(T el) {
    int n = int(el);
    if (n >= MinEl && n <= MaxEl) FData[n / 8] &= ~(1u << (n % 8));
    return *this;
  }
  bool Contains(T el) const {
    int n = int(el);
    return n >= MinEl && n <= MaxEl && (FData[n / 8] >> (n % 8)) & 1;
  }
  Set& Clear() {
    for (int i = 0; i < Bytes; ++i) FData[i] = 0;
    return *this;
  }
  bool Empty() const {
    for (int i = 0; i < Bytes; ++i)
      if (FData[i]) return false;
    return true;
  }

  // Bit n of the mask is member n.
  std::uint64_t ToMask() const {
    std::uint64_t m = 0;
    for (int i = 0; i < Bytes; ++i) m |= std::uint64_t(FData[i]) << (8 * i);
    return m;
  }
  static Set FromMask(std::uint64_t m) {
    Set s;
    for (int n = MinEl; n <= MaxEl; ++n)
      if ((m >> n) & 1) s.FData[n / 8] |= (1u << (n % 8));
    return s;
  }
  const unsigned char* Data() const { return FData; }

  friend Set operator+(Set a, const Set& b) {
    for (int i = 0; i < Bytes; ++i) a.FData[i] |= b.FData[i];
    return a;
  }
  friend Set operator*(Set a, const Set& b) {
    for (int i = 0; i < Bytes; ++i) a.FData[i] &= b.FData[i];
    return a;
  }
  friend Set operator-(Set a, const Set& b) {
    for (int i = 0; i < Bytes; ++i) a.FData[i] &= ~b.FData[i];
    return a;
  }
  friend bool operator==(const Set& a, const Set& b) {
    for (int i = 0; i < Bytes; ++i)
      if (a.FData[i] != b.FData[i]) return false;
    return true;
  }
  friend bool operator!=(const Set& a, const Set& b) { return !(a == b); }

 private:
  unsigned char FData[Bytes];
};

// ---------------------------------------------------------------------------------------
// Events. An event is a method pointer: Code (a plain function that receives Data first)
// and Data (the object). It is assigned when Code is not null. Bind<&TMyForm::Paint>(form)
// makes one from a member function; a captureless lambda taking (void* data, args...)
// works too: TNotifyEvent(this, [](void* self, TObject* sender) { ... }).

struct TMethod {
  void* Code = nullptr;
  void* Data = nullptr;
  friend bool operator==(const TMethod& a, const TMethod& b) {
    return a.Code == b.Code && a.Data == b.Data;
  }
  friend bool operator!=(const TMethod& a, const TMethod& b) { return !(a == b); }
};

template <class... Args>
struct TClosure {
  typedef void (*TCode)(void* Data, Args...);
  TCode Code = nullptr;
  void* Data = nullptr;

  TClosure() = default;
  TClosure(std::nullptr_t) {}
  TClosure(void* data, TCode code) : Code(code), Data(data) {}

  bool Assigned() const { return Code != nullptr; }
  explicit operator bool() const { return Code != nullptr; }
  // Calls the handler; an unassigned event is skipped.
  void operator()(Args... args) const {
    if (Code) Code(Data, std::forward<Args>(args)...);
  }

  TMethod Method() const {
    TMethod m;
    m.Code = reinterpret_cast<void*>(Code);
    m.Data = Data;
    return m;
  }
  static TClosure FromMethod(const TMethod& m) {
    return TClosure(m.Data, reinterpret_cast<TCode>(m.Code));
  }
  friend bool operator==(const TClosure& a, const TClosure& b) {
    return a.Code == b.Code && a.Data == b.Data;
  }
  friend bool operator!=(const TClosure& a, const TClosure& b) { return !(a == b); }
};

template <class... Args>
inline bool Assigned(const TClosure<Args...>& e) {
  return e.Code != nullptr;
}
template <class T>
inline bool Assigned(const T* p) {
  return p != nullptr;
}

namespace vcl_detail {
template <class F>
struct EventOf;
template <class... A>
struct EventOf<void(A...)> {
  typedef TClosure<A...> Type;
};
template <class M>
struct MethodClass;
template <class C, class R, class... A>
struct MethodClass<R (C::*)(A...)> {
  typedef C Class;
};
template <class C, class R, class... A>
struct MethodClass<R (C::*)(A...) const> {
  typedef C Class;
};

template <auto M>
struct BoundMethod {
  typedef typename MethodClass<decltype(M)>::Class C;
  C* Object;
  template <class... A>
  static void Thunk(void* data, A... args) {
    (static_cast<C*>(data)->*M)(std::forward<A>(args)...);
  }
  // Converts to any event type whose arguments the member function accepts.
  template <class... A>
  operator TClosure<A...>() const {
    return TClosure<A...>(Object, &Thunk<A...>);
  }
};
}  // namespace vcl_detail

// Declares an event type of one's own, parameter names allowed:
//   VCL_EVENT_TYPE(TTurnEvent, TObject* Sender, int Position)
#define VCL_EVENT_TYPE(Name, ...) typedef vcl_detail::EventOf<void(__VA_ARGS__)>::Type Name;

template <auto Member>
inline vcl_detail::BoundMethod<Member> Bind(
    typename vcl_detail::MethodClass<decltype(Member)>::Class* Object) {
  return vcl_detail::BoundMethod<Member>{Object};
}

// ---------------------------------------------------------------------------------------
// Metaclasses. Every class that declares VCL_CLASS has one: its name, its parent, a factory
// (the virtual constructor, for components that can be built from an owner) and its own
// published properties, which the type-information unit lays out and reads (typinfo.h).

struct TMetaClass {
  const char* Name;
  TClass Parent;
  TObject* (*Create)(TObject* Owner);  // null for abstract or non-component classes
  const void* Props;                   // PropCount records of typinfo.h's TPropInfo
  int PropCount;
  bool InheritsFrom(TClass Ancestor) const {
    for (TClass c = this; c; c = c->Parent)
      if (c == Ancestor) return true;
    return false;
  }
};

class VCL_API TObject {
 public:
  TObject() = default;
  virtual ~TObject();
  static TClass StaticClass();
  virtual TClass ClassType() const;
  AnsiString ClassName() const;
  bool InheritsFrom(TClass Ancestor) const { return ClassType()->InheritsFrom(Ancestor); }
};

// Tells whether an object still exists after a call that may have destroyed it. Code that calls
// out to an event handler, which may delete the very object it was called for, keeps one on the
// stack around the call and touches the object afterwards only while Alive(): TObject's
// destructor clears every guard that names it. Guards live on the framework's one thread.
class VCL_API TLivenessGuard {
 public:
  explicit TLivenessGuard(const TObject* Object);
  ~TLivenessGuard();
  TLivenessGuard(const TLivenessGuard&) = delete;
  TLivenessGuard& operator=(const TLivenessGuard&) = delete;
  bool Alive() const { return FObject != nullptr; }

 private:
  friend class TObject;
  const TObject* FObject;
  TLivenessGuard* FOuter;
};

// In a class body: VCL_CLASS(TMyControl, TWinControl). Declares the metaclass accessor, the
// ClassType override and `inherited`; leaves the access at public. The metaclass itself is
// defined once in a .cpp with VCL_BEGIN_CLASS/VCL_END_CLASS (typinfo.h) or VCL_DEFINE_CLASS.
#define VCL_CLASS(Class, Base) \
 public:                       \
  typedef Base inherited;      \
  static TClass StaticClass(); \
  TClass ClassType() const override { return StaticClass(); }
