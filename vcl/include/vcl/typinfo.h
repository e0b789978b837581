// VCL35 type information: the value names of enumerations, and published properties. A class
// lists its properties once, in its metaclass definition, and form streaming and designers read
// and write every one of them through these records.
//
//   // header, in the class body:                // one .cpp:
//   VCL_CLASS(TMyControl, TWinControl)            VCL_BEGIN_CLASS(TMyControl)
//                                                   VCL_PROP(Caption, Caption, SetCaption)
//                                                   VCL_PROP_DEFAULT(Ticks, Ticks, SetTicks, 12)
//                                                   VCL_PROP(OnTurn, OnTurn, SetOnTurn)
//                                                 VCL_END_CLASS
//
// Getter and setter are members of the class or of a base: a member function (T Get() const,
// void Set(T) or void Set(const T&)) or a data member. The value type decides the kind:
// int/short/long/unsigned (tkInteger), bool (tkBool), AnsiString (tkString), a VCL_ENUM
// enumeration (tkEnum), a Set<> of one (tkSet), a TClosure (tkMethod), a pointer to a component
// class (tkClass: a reference, written by the component's name). A type of a unit above may name
// its own kind with an overload PropKindOf(T*) beside it: TColor (tkColor, graphics.h) and
// TStrings* (tkStrings, classes.h: the getter gives the object's own list, the setter copies into
// it; written as its strings, one a line, and left out while the list is empty).
// A property without a default is always written; one with a default is written only when
// its value differs. A reference's default is always null: it is written only when set. A class
// that repeats a base class's property name replaces it.
#pragma once
#include "system.h"

#include <typeinfo>
#include <vector>

// ---------------------------------------------------------------------------------------
// Enumerations with value names. VCL_ENUM(TAlign, alNone, alTop) declares
//   enum TAlign : unsigned char { alNone, alTop };
// and the names that form files and designers use. Values are numbered from 0 in order;
// write no "= value" in the list.

class VCL_API TEnumInfo {
 public:
  TEnumInfo(const char* TypeName, const char* CommaSeparatedNames);
  ~TEnumInfo();
  const char* TypeName() const { return FTypeName; }
  int Count() const { return FCount; }
  AnsiString Name(int Value) const;           // "" when Value is out of range
  int ValueOf(const AnsiString& Name) const;  // case ignored; -1 when not a value
 private:
  const char* FTypeName;
  char* FNames;         // the names, each zero-terminated
  const char** FTable;  // FCount pointers into FNames
  int FCount;
};

#define VCL_ENUM(Name, ...)                           \
  enum Name : unsigned char { __VA_ARGS__ };          \
  inline const TEnumInfo* EnumInfo(Name*) {           \
    static const TEnumInfo info(#Name, #__VA_ARGS__); \
    return &info;                                     \
  }
// Names for an enumeration declared elsewhere: VCL_ENUM_NAMES(TFoo, "foA, foB").
#define VCL_ENUM_NAMES(Name, NamesText)            \
  inline const TEnumInfo* EnumInfo(Name*) {        \
    static const TEnumInfo info(#Name, NamesText); \
    return &info;                                  \
  }

enum TTypeKind {
  tkUnknown,
  tkInteger,
  tkBool,
  tkString,
  tkColor,
  tkEnum,
  tkSet,
  tkMethod,
  tkClass,
  tkStrings
};

struct TPropInfo {
  const char* Name = nullptr;
  TTypeKind Kind = tkUnknown;
  int Size = 0;                     // bytes of the value: short 2, int 4, enum 1, set bytes...
  bool Signed = true;               // tkInteger: signed type
  const TEnumInfo* Enum = nullptr;  // tkEnum: the type; tkSet: the element type
  const char* EventType = nullptr;  // tkMethod: typeid name of the closure type
  bool HasDefault = false;
  long long OrdDefault = 0;  // ordinal kinds: value, bool 0/1, enum ordinal, set mask
  AnsiString StrDefault;     // tkString
  // Ordinal kinds (tkInteger, tkBool, tkColor, tkEnum, tkSet as a member mask).
  long long (*GetOrd)(const TObject*) = nullptr;
  void (*SetOrd)(TObject*, long long) = nullptr;
  // tkString.
  AnsiString (*GetStr)(const TObject*) = nullptr;
  void (*SetStr)(TObject*, const AnsiString&) = nullptr;
  // tkMethod.
  TMethod (*GetMethod)(const TObject*) = nullptr;
  void (*SetMethod)(TObject*, const TMethod&) = nullptr;
  // tkClass and tkStrings: the class referred to (a function, since a class may refer to itself
  // while its own property list is being built); SetObj raises EConvertError for another class.
  // A string list's getter gives the object's own list, its setter copies a list into it.
  TClass (*RefClass)() = nullptr;
  TObject* (*GetObj)(const TObject*) = nullptr;
  void (*SetObj)(TObject*, TObject*) = nullptr;
};

// The kind of a type that the rules above do not tell: none, unless the type's own unit declares
// a closer overload (found by argument-dependent lookup where a property is made).
constexpr TTypeKind PropKindOf(const volatile void*) { return tkUnknown; }

namespace vcl_detail {
template <class M>
struct Member;
template <class C, class T>
struct Member<T C::*> {
  typedef C Class;
  typedef std::decay_t<T> Value;
  static constexpr bool IsFunction = false;
};
template <class C, class R>
struct Member<R (C::*)() const> {
  typedef C Class;
  typedef std::decay_t<R> Value;
  static constexpr bool IsFunction = true;
};
template <class C, class R>
struct Member<R (C::*)()> {
  typedef C Class;
  typedef std::decay_t<R> Value;
  static constexpr bool IsFunction = true;
};
template <class C, class R, class A>
struct Member<R (C::*)(A)> {
  typedef C Class;
  typedef std::decay_t<A> Value;
  static constexpr bool IsFunction = true;
};

template <auto G>
typename Member<decltype(G)>::Value Read(const TObject* o) {
  typedef Member<decltype(G)> M;
  auto* c = const_cast<typename M::Class*>(static_cast<const typename M::Class*>(o));
  if constexpr (M::IsFunction)
    return (c->*G)();
  else
    return c->*G;
}
template <auto S, class T>
void Write(TObject* o, const T& v) {
  typedef Member<decltype(S)> M;
  auto* c = static_cast<typename M::Class*>(o);
  if constexpr (M::IsFunction)
    (c->*S)(v);
  else
    c->*S = v;
}

template <class T>
struct IsSet : std::false_type {};
template <class T, int A, int B>
struct IsSet<Set<T, A, B>> : std::true_type {};
template <class T>
struct IsClosure : std::false_type {};
template <class... A>
struct IsClosure<TClosure<A...>> : std::true_type {};

// Raises EConvertError: an object of another class given to a reference to Wanted.
[[noreturn]] VCL_API void WrongReference(TClass Wanted, const TObject* Given);

template <class T>
constexpr bool IsObjectPointer() {
  if constexpr (std::is_pointer_v<T>)
    return std::is_base_of_v<TObject, std::remove_pointer_t<T>>;
  else
    return false;
}

template <class T>
constexpr TTypeKind KindOf() {
  if constexpr (PropKindOf(static_cast<T*>(nullptr)) != tkUnknown)
    return PropKindOf(static_cast<T*>(nullptr));
  else if constexpr (std::is_same_v<T, bool>)
    return tkBool;
  else if constexpr (std::is_same_v<T, AnsiString>)
    return tkString;
  else if constexpr (std::is_enum_v<T>)
    return tkEnum;
  else if constexpr (std::is_integral_v<T> && sizeof(T) <= 4)
    return tkInteger;
  else if constexpr (IsSet<T>::value)
    return tkSet;
  else if constexpr (IsClosure<T>::value)
    return tkMethod;
  else if constexpr (IsObjectPointer<T>())
    return tkClass;
  else
    return tkUnknown;
}

template <class T>
long long ToOrd(const T& v) {
  if constexpr (IsSet<T>::value)
    return static_cast<long long>(v.ToMask());
  else
    return static_cast<long long>(v);
}
template <class T>
T FromOrd(long long v) {
  if constexpr (IsSet<T>::value)
    return T::FromMask(static_cast<std::uint64_t>(v));
  else if constexpr (std::is_same_v<T, bool>)
    return v != 0;
  else
    return static_cast<T>(v);
}

template <auto G, auto S>
TPropInfo MakeProp(const char* name) {
  typedef typename Member<decltype(G)>::Value T;
  static_assert(std::is_same_v<T, typename Member<decltype(S)>::Value>,
                "getter and setter of a property must have the same type");
  constexpr TTypeKind kind = KindOf<T>();
  static_assert(kind != tkUnknown, "this type cannot be a published property");
  TPropInfo p;
  p.Name = name;
  p.Kind = kind;
  p.Size = sizeof(T);
  if constexpr (kind == tkString) {
    p.GetStr = [](const TObject* o) { return Read<G>(o); };
    p.SetStr = [](TObject* o, const AnsiString& v) { Write<S>(o, v); };
  } else if constexpr (kind == tkMethod) {
    p.EventType = typeid(T).name();
    p.GetMethod = [](const TObject* o) { return Read<G>(o).Method(); };
    p.SetMethod = [](TObject* o, const TMethod& m) { Write<S>(o, T::FromMethod(m)); };
  } else if constexpr (kind == tkClass || kind == tkStrings) {
    p.HasDefault = true;
    p.RefClass = &std::remove_pointer_t<T>::StaticClass;
    p.GetObj = [](const TObject* o) -> TObject* { return Read<G>(o); };
    p.SetObj = [](TObject* o, TObject* v) {
      T ref = dynamic_cast<T>(v);
      if (v && !ref) WrongReference(std::remove_pointer_t<T>::StaticClass(), v);
      Write<S>(o, ref);
    };
  } else {
    if constexpr (kind == tkInteger) p.Signed = std::is_signed_v<T>;
    if constexpr (kind == tkEnum) p.Enum = EnumInfo(static_cast<T*>(nullptr));
    if constexpr (kind == tkSet) p.Enum = EnumInfo(static_cast<typename T::ElementType*>(nullptr));
    p.GetOrd = [](const TObject* o) { return ToOrd<T>(Read<G>(o)); };
    p.SetOrd = [](TObject* o, long long v) { Write<S>(o, FromOrd<T>(v)); };
  }
  return p;
}

template <auto G, auto S>
TPropInfo MakeProp(const char* name, const typename Member<decltype(G)>::Value& def) {
  typedef typename Member<decltype(G)>::Value T;
  TPropInfo p = MakeProp<G, S>(name);
  p.HasDefault = true;
  if constexpr (std::is_same_v<T, AnsiString>)
    p.StrDefault = def;
  else if constexpr (!IsClosure<T>::value)
    p.OrdDefault = ToOrd<T>(def);
  return p;
}

// The metaclass's virtual constructor: none, unless the unit of the class's base gives one (the
// classes unit does, for every component class that can be built from an owner).
template <class C, class = void>
struct Factory {
  static constexpr TObject* (*Create)(TObject*) = nullptr;
};
}  // namespace vcl_detail

#define VCL_STRINGIZE_(x) #x
#define VCL_STRINGIZE(x) VCL_STRINGIZE_(x)

// Metaclass definitions (one .cpp per class). Name is the published name; Getter and
// Setter are member names of the class (or a base).
/* The three macros open and close one function between them; the formatter leaves them alone. */
/* clang-format off */
#define VCL_BEGIN_CLASS(Class)                                                       \
  TClass Class::StaticClass() {                                                      \
    typedef Class ThisClass;                                                         \
    static const char* const name_ = VCL_STRINGIZE(Class);                           \
    static const TPropInfo props_[] = {
#define VCL_PROP(Name, Getter, Setter) \
      vcl_detail::MakeProp<&ThisClass::Getter, &ThisClass::Setter>(#Name),
#define VCL_PROP_DEFAULT(Name, Getter, Setter, Default) \
      vcl_detail::MakeProp<&ThisClass::Getter, &ThisClass::Setter>(#Name, Default),
// An event published straight from a data member of the class, read and written as it is.
#define VCL_EVENT(Name, Field) \
      vcl_detail::MakeProp<&ThisClass::Field, &ThisClass::Field>(#Name),
#define VCL_END_CLASS                                                                \
      TPropInfo()};                                                                  \
    static const TMetaClass meta_ = {                                                \
        name_, inherited::StaticClass(), vcl_detail::Factory<ThisClass>::Create,         \
        props_, int(sizeof(props_) / sizeof(props_[0])) - 1};                        \
    return &meta_;                                                                   \
  }
/* clang-format on */
// A class with no published properties of its own.
#define VCL_DEFINE_CLASS(Class)                                                      \
  TClass Class::StaticClass() {                                                      \
    static const TMetaClass meta_ = {VCL_STRINGIZE(Class), inherited::StaticClass(), \
                                     vcl_detail::Factory<Class>::Create, nullptr, 0};    \
    return &meta_;                                                                   \
  }

// Every published property of a class, base classes first; a redeclared name takes the
// base's place.
VCL_API std::vector<const TPropInfo*> GetPropList(TClass AClass);
// The property of that name (case ignored), or null.
VCL_API const TPropInfo* GetPropInfo(TClass AClass, const AnsiString& Name);
VCL_API const TPropInfo* GetPropInfo(const TObject* Instance, const AnsiString& Name);

// The value as a form file writes it: 42, True, 'text', clRed, pt_TYPE_RGBA, [f_A, f_B], a string
// list as StringsText gives it.
// tkMethod values have no text of their own (form files name handlers; see filer.h).
VCL_API AnsiString GetPropText(const TObject* Instance, const TPropInfo* Prop);
// Parses Text as GetPropText writes it and sets the property through its setter.
// Raises EConvertError naming the property when Text is not a valid value.
VCL_API void SetPropText(TObject* Instance, const TPropInfo* Prop, const AnsiString& Text);
// Parses without setting: the ordinal (or string, in Str) that Text stands for.
VCL_API long long ParseOrdText(const TPropInfo* Prop, const AnsiString& Text);
VCL_API AnsiString ParseStrText(const AnsiString& Text);  // a quoted form-file string
VCL_API AnsiString QuoteString(const AnsiString& S);      // 'it''s'#13#10'ok'
// True when the property has a default and the value equals it.
VCL_API bool IsDefaultPropValue(const TObject* Instance, const TPropInfo* Prop);
