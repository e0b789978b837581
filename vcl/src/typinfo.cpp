// Published properties of VCL35: property lists over the class chain, and the table of
// property kinds: how each kind is read, written and spelt, for designers and form files.
#include "vcl.h"
#include "integer_text.h"
#include "propkinds.h"

#include <algorithm>
#include <cstring>

std::vector<const TPropInfo*> GetPropList(TClass AClass) {
  std::vector<TClass> chain;
  for (TClass c = AClass; c; c = c->Parent) chain.push_back(c);
  std::vector<const TPropInfo*> list;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (int i = 0; i < (*it)->PropCount; ++i) {
      const TPropInfo* p = &(*it)->Props[i];
      auto same = std::find_if(list.begin(), list.end(),
                               [&](const TPropInfo* q) { return SameText(q->Name, p->Name); });
      if (same != list.end())
        *same = p;
      else
        list.push_back(p);
    }
  }
  return list;
}

const TPropInfo* GetPropInfo(TClass AClass, const AnsiString& Name) {
  for (TClass c = AClass; c; c = c->Parent)
    for (int i = 0; i < c->PropCount; ++i)
      if (SameText(c->Props[i].Name, Name)) return &c->Props[i];
  return nullptr;
}

const TPropInfo* GetPropInfo(const TObject* Instance, const AnsiString& Name) {
  return GetPropInfo(Instance->ClassType(), Name);
}

AnsiString QuoteString(const AnsiString& S) {
  std::string out;
  bool open = false;
  for (int i = 1; i <= S.Length(); ++i) {
    unsigned char c = static_cast<unsigned char>(S[i]);
    if (c >= ' ' && c != 127) {
      if (!open) {
        out += '\'';
        open = true;
      }
      out += char(c);
      if (c == '\'') out += '\'';
    } else {
      if (open) {
        out += '\'';
        open = false;
      }
      out += '#' + std::to_string(c);
    }
  }
  if (open) out += '\'';
  if (out.empty()) out = "''";
  return AnsiString(std::move(out));
}

AnsiString ParseStrText(const AnsiString& Text) {
  const std::string& s = Text.StdString();
  std::string out;
  size_t i = 0;
  bool any = false;
  auto fail = [&]() -> AnsiString { throw EConvertError(Text + " is not a valid quoted string"); };
  while (i < s.size()) {
    char c = s[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c == '\'') {
      ++i;
      for (;;) {
        if (i >= s.size()) return fail();
        if (s[i] == '\'') {
          if (i + 1 < s.size() && s[i + 1] == '\'') {
            out += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += s[i++];
      }
    } else if (c == '#') {
      ++i;
      size_t start = i;
      while (i < s.size() && (isalnum(static_cast<unsigned char>(s[i])) || s[i] == '$')) ++i;
      int v;
      AnsiString num(s.substr(start, i - start));
      if (num.IsEmpty() || num[1] == '+' || num[1] == '-') return fail();
      v = StrToIntDef(num, -1);
      if (v < 0 || v > 255) return fail();
      out += char(v);
    } else {
      return fail();
    }
    any = true;
  }
  if (!any) return fail();
  return AnsiString(std::move(out));
}

// The strings of a list, in order.
static std::vector<AnsiString> ListOf(const TStrings* Strings) {
  std::vector<AnsiString> out;
  for (int i = 0; i < Strings->Count(); ++i) out.push_back(Strings->Strings(i));
  return out;
}

static AnsiString ListText(const std::vector<AnsiString>& Strings) {
  std::string out = "(";
  for (const AnsiString& s : Strings) out += "\r\n" + QuoteString(s).StdString();
  return AnsiString(out + ")");
}

AnsiString StringsText(const TStrings* Strings) { return ListText(ListOf(Strings)); }

std::vector<AnsiString> ParseStringsText(const AnsiString& Text) {
  AnsiString t = Trim(Text);
  if (t.Length() < 2 || t[1] != '(' || t[t.Length()] != ')')
    throw EConvertError("a string list is written as '(', its strings quoted one a line, and ')'");
  TStringList lines;
  lines.SetText(t.SubString(2, t.Length() - 2));
  std::vector<AnsiString> out;
  for (int i = 0; i < lines.Count(); ++i) {
    AnsiString line = Trim(lines.Strings(i));
    if (!line.IsEmpty()) out.push_back(ParseStrText(line));
  }
  return out;
}

// An integer written in decimal (with sign) or as $hex / 0x hex, within 64 bits.
static bool ParseWide(const AnsiString& Text, long long& Out) {
  IntegerText t;
  if (!ParseIntegerText(Text, t)) return false;
  Out = t.Negative ? -static_cast<long long>(t.Magnitude) : static_cast<long long>(t.Magnitude);
  return true;
}

[[noreturn]] static void BadValue(const TPropInfo* Prop, const AnsiString& Text,
                                  const AnsiString& Why = "") {
  AnsiString msg = "'" + Text + "' is not a valid value for " + Prop->Name + " (" +
                   PropKinds[Prop->Kind].TypeName(Prop) + ")";
  if (!Why.IsEmpty()) msg += ": " + Why;
  throw EConvertError(msg);
}

void vcl_detail::WrongReference(TClass Wanted, const TObject* Given) {
  throw EConvertError(AnsiString("a ") + Given->ClassType()->Name + " is not a " + Wanted->Name);
}

// The component that a reference's text names: empty for none, else a component of the
// instance's owner (or the owner itself) by that name.
static TObject* FindReference(const TObject* Instance, const TPropInfo* Prop,
                              const AnsiString& Name) {
  if (Name.IsEmpty()) return nullptr;
  auto* component = dynamic_cast<const TComponent*>(Instance);
  TComponent* owner = component ? component->Owner() : nullptr;
  TComponent* found = owner ? owner->FindComponent(Name) : nullptr;
  if (!found && owner && SameText(owner->Name(), Name)) found = owner;
  if (!found) BadValue(Prop, Name, "no component of that name");
  return found;
}

bool SplitQualified(const AnsiString& Text, AnsiString& Form, AnsiString& Name) {
  int dot = Text.Pos(".");
  if (!dot) return false;
  Form = Text.SubString(1, dot - 1);
  Name = Text.SubString(dot + 1, Text.Length());
  return true;
}

// A reference is written by name only when reading the file can find it by that name again:
// the root itself or one of its components.
static bool IsWritableReference(TObject* Ref, const TComponent* Root) {
  auto* component = dynamic_cast<TComponent*>(Ref);
  if (!component || component->Name().IsEmpty()) return false;
  return component == Root || Root->FindComponent(component->Name()) == component;
}

// A component of another form is written qualified by that form's name, "Form2.Button1", which
// reading resolves once that form exists. "" when the reference cannot be written at all.
static AnsiString ReferenceText(TObject* Ref, const TComponent* Root) {
  if (IsWritableReference(Ref, Root)) return static_cast<TComponent*>(Ref)->Name();
  auto* component = dynamic_cast<TComponent*>(Ref);
  if (!component || component->Name().IsEmpty()) return AnsiString();
  // The owner must be a form that a reader finds by its name.
  TComponent* form = component->Owner();
  if (!form || form == Root || !IsIdent(form->Name()) || !FindGlobalComponent ||
      FindGlobalComponent(form->Name()) != form ||
      form->FindComponent(component->Name()) != component)
    return AnsiString();
  return form->Name() + "." + component->Name();
}

// ---------------------------------------------------------------------------------------
// The kinds: each one's operations side by side, gathered into PropKinds below. In the
// form-file operations, Name is the property's name as the file spells it.

namespace {

// What the ordinal kinds share: the value is GetOrd's, a text is read by the kind's ParseOrd,
// and form files spell it as GetPropText does.
struct Ordinal {
  static TPropValue Read(const TObject* Instance, const TPropInfo* Prop) {
    TPropValue v;
    v.Ord = Prop->GetOrd(Instance);
    return v;
  }
  static void Write(TObject* Instance, const TPropInfo* Prop, const TPropValue& Value) {
    Prop->SetOrd(Instance, Value.Ord);
  }
  static bool IsDefault(const TPropInfo* Prop, const TPropValue& Value) {
    return Value.Ord == Prop->OrdDefault;
  }
  static TPropValue Parse(const TObject*, const TPropInfo* Prop, const AnsiString& Text) {
    TPropValue v;
    v.Ord = ParseOrdText(Prop, Text);
    return v;
  }
  static AnsiString FormText(const TComponent*, const TPropInfo* Prop, const TPropValue& Value) {
    return PropKinds[Prop->Kind].Text(Prop, Value);
  }
  static TPropValue FormParse(const TComponent*, const TPropInfo* Prop, const AnsiString&,
                              const AnsiString& Text) {
    return Parse(nullptr, Prop, Text);
  }
};

struct NotOrdinal {
  static constexpr long long (*ParseOrd)(const TPropInfo*, const AnsiString&) = nullptr;
};

struct IntegerKind : Ordinal {
  static AnsiString TypeName(const TPropInfo* Prop) {
    return FormatStr("%s%d-bit integer", Prop->Signed ? "" : "unsigned ", Prop->Size * 8);
  }
  static long long ParseOrd(const TPropInfo* Prop, const AnsiString& Text) {
    long long v;
    if (!ParseWide(Text, v)) BadValue(Prop, Text);
    int bits = Prop->Size * 8;
    bool hex = Text.Pos("$") || Text.Pos("0x") || Text.Pos("0X");
    long long lo = Prop->Signed ? -(1LL << (bits - 1)) : 0;
    long long hi = Prop->Signed ? (1LL << (bits - 1)) - 1 : (1LL << bits) - 1;
    // Hexadecimal may spell a negative value by its bits ($FFFF for a short -1).
    if (hex && Prop->Signed && v > hi && v < (1LL << bits)) v -= 1LL << bits;
    if (v < lo || v > hi) BadValue(Prop, Text, FormatStr("outside %lld..%lld", lo, hi));
    return v;
  }
  static AnsiString Text(const TPropInfo*, const TPropValue& Value) { return IntToStr(Value.Ord); }
};

struct BoolKind : Ordinal {
  static AnsiString TypeName(const TPropInfo*) { return "Boolean"; }
  static long long ParseOrd(const TPropInfo* Prop, const AnsiString& Text) {
    if (SameText(Text, "True")) return 1;
    if (SameText(Text, "False")) return 0;
    BadValue(Prop, Text);
  }
  static AnsiString Text(const TPropInfo*, const TPropValue& Value) {
    return Value.Ord ? "True" : "False";
  }
};

struct ColorKind : Ordinal {
  static AnsiString TypeName(const TPropInfo*) { return "TColor"; }
  static long long ParseOrd(const TPropInfo* Prop, const AnsiString& Text) {
    TColor c;
    if (IdentToColor(Text, c)) return c;
    long long v;
    if (!ParseWide(Text, v) || v < -0x80000000LL || v > 0xFFFFFFFFLL) BadValue(Prop, Text);
    return static_cast<int>(static_cast<unsigned int>(v));
  }
  static AnsiString Text(const TPropInfo*, const TPropValue& Value) {
    return ColorToString(static_cast<TColor>(Value.Ord));
  }
};

struct EnumKind : Ordinal {
  static AnsiString TypeName(const TPropInfo* Prop) { return Prop->Enum->TypeName(); }
  static long long ParseOrd(const TPropInfo* Prop, const AnsiString& Text) {
    int v = Prop->Enum->ValueOf(Text);
    if (v < 0) BadValue(Prop, Text);
    return v;
  }
  static AnsiString Text(const TPropInfo* Prop, const TPropValue& Value) {
    AnsiString name = Prop->Enum->Name(int(Value.Ord));
    return name.IsEmpty() ? IntToStr(Value.Ord) : name;
  }
};

// A set's ordinal is its member mask, bit n for the element of ordinal n.
struct SetKind : Ordinal {
  static AnsiString TypeName(const TPropInfo* Prop) {
    return AnsiString("set of ") + Prop->Enum->TypeName();
  }
  static long long ParseOrd(const TPropInfo* Prop, const AnsiString& Text) {
    if (Text.Length() < 2 || Text[1] != '[' || Text[Text.Length()] != ']')
      BadValue(Prop, Text, "a set is written [a, b]");
    AnsiString inner = Trim(Text.SubString(2, Text.Length() - 2));
    unsigned long long mask = 0;
    while (!inner.IsEmpty()) {
      int comma = inner.Pos(",");
      AnsiString name = Trim(comma ? inner.SubString(1, comma - 1) : inner);
      inner = comma ? Trim(inner.SubString(comma + 1, inner.Length())) : AnsiString();
      if (name.IsEmpty() || (comma && inner.IsEmpty()))
        BadValue(Prop, Text, "a set member is missing");
      int v = Prop->Enum->ValueOf(name);
      if (v < 0 || v >= 64)
        BadValue(Prop, Text, "'" + name + "' is not a value of " + Prop->Enum->TypeName());
      mask |= 1ULL << v;
    }
    return static_cast<long long>(mask);
  }
  static AnsiString Text(const TPropInfo* Prop, const TPropValue& Value) {
    unsigned long long mask = static_cast<unsigned long long>(Value.Ord);
    AnsiString out = "[";
    for (int n = 0; n < 64; ++n) {
      if (!((mask >> n) & 1)) continue;
      if (out.Length() > 1) out += ", ";
      AnsiString name = Prop->Enum->Name(n);
      out += name.IsEmpty() ? IntToStr(n) : name;
    }
    return out + "]";
  }
};

struct StringKind : NotOrdinal {
  static AnsiString TypeName(const TPropInfo*) { return "string"; }
  static TPropValue Read(const TObject* Instance, const TPropInfo* Prop) {
    TPropValue v;
    v.Str = Prop->GetStr(Instance);
    return v;
  }
  static void Write(TObject* Instance, const TPropInfo* Prop, const TPropValue& Value) {
    Prop->SetStr(Instance, Value.Str);
  }
  static bool IsDefault(const TPropInfo* Prop, const TPropValue& Value) {
    return Value.Str == Prop->StrDefault;
  }
  static AnsiString Text(const TPropInfo*, const TPropValue& Value) {
    return QuoteString(Value.Str);
  }
  static TPropValue Parse(const TObject*, const TPropInfo* Prop, const AnsiString& Text) {
    TPropValue v;
    try {
      v.Str = ParseStrText(Text);
    } catch (const EConvertError&) {
      BadValue(Prop, Text, "a string is written 'text'");
    }
    return v;
  }
  static AnsiString FormText(const TComponent*, const TPropInfo* Prop, const TPropValue& Value) {
    return Text(Prop, Value);
  }
  static TPropValue FormParse(const TComponent*, const TPropInfo*, const AnsiString& Name,
                              const AnsiString& Text) {
    TPropValue v;
    try {
      v.Str = ParseStrText(Text);
    } catch (const EConvertError&) {
      throw EConvertError(Text + " is not a valid value for " + Name +
                          ": a string is written 'text'");
    }
    return v;
  }
};

// Events have no text of their own: a form file names the root's handler.
struct MethodKind : NotOrdinal {
  static AnsiString TypeName(const TPropInfo*) { return "event"; }
  static TPropValue Read(const TObject* Instance, const TPropInfo* Prop) {
    TPropValue v;
    v.Method = Prop->GetMethod(Instance);
    return v;
  }
  static void Write(TObject* Instance, const TPropInfo* Prop, const TPropValue& Value) {
    Prop->SetMethod(Instance, Value.Method);
  }
  static bool IsDefault(const TPropInfo*, const TPropValue& Value) { return !Value.Method.Code; }
  static AnsiString Text(const TPropInfo*, const TPropValue&) { return AnsiString(); }
  static TPropValue Parse(const TObject*, const TPropInfo* Prop, const AnsiString&) {
    throw EConvertError(AnsiString("event ") + Prop->Name +
                        " is set through a handler, not a text");
  }
  // "" for a handler bound at run time that the root does not publish.
  static AnsiString FormText(const TComponent* Root, const TPropInfo*, const TPropValue& Value) {
    return Value.Method.Code ? Root->MethodName(Value.Method) : AnsiString();
  }
  static TPropValue FormParse(const TComponent* Root, const TPropInfo* Prop, const AnsiString& Name,
                              const AnsiString& Text) {
    if (!IsIdent(Text)) throw EConvertError("'" + Text + "' is not a valid handler name");
    TPropValue v;
    const char* type = nullptr;
    if (!Root->FindMethod(Text, v.Method, type))
      throw EConvertError("no handler named " + Text + " for " + Name + " (" + Root->ClassName() +
                          " publishes none by that name)");
    if (std::strcmp(type, Prop->EventType) != 0)
      throw EConvertError("handler " + Text + " does not fit " + Name + ": its event type differs");
    return v;
  }
};

// A reference to a component. A form file gives its name, which the reader sets once the
// whole tree is built (it may name a component that comes later in the file).
struct ReferenceKind : NotOrdinal {
  static AnsiString TypeName(const TPropInfo* Prop) {
    return AnsiString("reference to ") + Prop->RefClass()->Name;
  }
  static TPropValue Read(const TObject* Instance, const TPropInfo* Prop) {
    TPropValue v;
    v.Obj = Prop->GetObj(Instance);
    return v;
  }
  static void Write(TObject* Instance, const TPropInfo* Prop, const TPropValue& Value) {
    Prop->SetObj(Instance, Value.Obj);
  }
  static bool IsDefault(const TPropInfo*, const TPropValue& Value) { return !Value.Obj; }
  static AnsiString Text(const TPropInfo*, const TPropValue& Value) {
    auto* ref = dynamic_cast<const TComponent*>(Value.Obj);
    return ref ? ref->Name() : AnsiString();
  }
  static TPropValue Parse(const TObject* Instance, const TPropInfo* Prop, const AnsiString& Text) {
    TPropValue v;
    v.Obj = FindReference(Instance, Prop, Trim(Text));
    return v;
  }
  static AnsiString FormText(const TComponent* Root, const TPropInfo*, const TPropValue& Value) {
    return ReferenceText(Value.Obj, Root);
  }
  static TPropValue FormParse(const TComponent*, const TPropInfo*, const AnsiString& Name,
                              const AnsiString& Text) {
    AnsiString form, name;
    bool valid = SplitQualified(Text, form, name) ? IsIdent(form) && IsIdent(name) : IsIdent(Text);
    if (!valid) throw EConvertError("'" + Text + "' is not a valid component name for " + Name);
    TPropValue v;
    v.Str = Text;
    return v;
  }
};

struct StringsKind : NotOrdinal {
  static AnsiString TypeName(const TPropInfo*) { return "string list"; }
  static TPropValue Read(const TObject* Instance, const TPropInfo* Prop) {
    TPropValue v;
    v.List = ListOf(Prop->GetList(Instance));
    return v;
  }
  // The setter copies the strings into the property's own list.
  static void Write(TObject* Instance, const TPropInfo* Prop, const TPropValue& Value) {
    TStringList list;
    for (const AnsiString& s : Value.List) list.Add(s);
    Prop->SetList(Instance, &list);
  }
  static bool IsDefault(const TPropInfo*, const TPropValue& Value) { return Value.List.empty(); }
  static AnsiString Text(const TPropInfo*, const TPropValue& Value) { return ListText(Value.List); }
  static TPropValue Parse(const TObject*, const TPropInfo* Prop, const AnsiString& Text) {
    TPropValue v;
    try {
      v.List = ParseStringsText(Text);
    } catch (const EConvertError& e) {
      BadValue(Prop, Text, e.Message);
    }
    return v;
  }
  static AnsiString FormText(const TComponent*, const TPropInfo* Prop, const TPropValue& Value) {
    return Text(Prop, Value);
  }
  static TPropValue FormParse(const TComponent*, const TPropInfo*, const AnsiString& Name,
                              const AnsiString& Text) {
    TPropValue v;
    try {
      v.List = ParseStringsText(Text);
    } catch (const EConvertError& e) {
      throw EConvertError(Name + ": " + e.Message);
    }
    return v;
  }
};

template <class Kind>
constexpr TPropKind RowOf() {
  return {Kind::TypeName, Kind::ParseOrd, Kind::Read,     Kind::Write,    Kind::IsDefault,
          Kind::Text,     Kind::Parse,    Kind::FormText, Kind::FormParse};
}

}  // namespace

const TPropKind PropKinds[tkStrings + 1] = {
    {},                      // tkUnknown
    RowOf<IntegerKind>(),    // tkInteger
    RowOf<BoolKind>(),       // tkBool
    RowOf<StringKind>(),     // tkString
    RowOf<ColorKind>(),      // tkColor
    RowOf<EnumKind>(),       // tkEnum
    RowOf<SetKind>(),        // tkSet
    RowOf<MethodKind>(),     // tkMethod
    RowOf<ReferenceKind>(),  // tkClass
    RowOf<StringsKind>(),    // tkStrings
};

long long ParseOrdText(const TPropInfo* Prop, const AnsiString& Text) {
  auto parse = PropKinds[Prop->Kind].ParseOrd;
  if (!parse) throw EConvertError(AnsiString("property ") + Prop->Name + " has no ordinal value");
  return parse(Prop, Trim(Text));
}

AnsiString GetPropText(const TObject* Instance, const TPropInfo* Prop) {
  const TPropKind& kind = PropKinds[Prop->Kind];
  return kind.Text(Prop, kind.Read(Instance, Prop));
}

void SetPropText(TObject* Instance, const TPropInfo* Prop, const AnsiString& Text) {
  const TPropKind& kind = PropKinds[Prop->Kind];
  kind.Write(Instance, Prop, kind.Parse(Instance, Prop, Text));
}

bool IsDefaultPropValue(const TObject* Instance, const TPropInfo* Prop) {
  if (!Prop->HasDefault) return false;
  const TPropKind& kind = PropKinds[Prop->Kind];
  return kind.IsDefault(Prop, kind.Read(Instance, Prop));
}
