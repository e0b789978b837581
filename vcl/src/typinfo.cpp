// Published properties of VCL35: property lists over the class chain, and the text of
// each kind of value as form files and designers use it.
#include "vcl.h"
#include "integer_text.h"

#include <algorithm>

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

AnsiString StringsText(const TStrings* Strings) {
  std::string out = "(";
  for (int i = 0; i < Strings->Count(); ++i)
    out += "\r\n" + QuoteString(Strings->Strings(i)).StdString();
  return AnsiString(out + ")");
}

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
static bool ParseWide(const AnsiString& Text, long long& out) {
  IntegerText t;
  if (!ParseIntegerText(Text, t)) return false;
  out = t.Negative ? -static_cast<long long>(t.Magnitude) : static_cast<long long>(t.Magnitude);
  return true;
}

static AnsiString TypeNameOf(const TPropInfo* Prop) {
  switch (Prop->Kind) {
    case tkInteger:
      return FormatStr("%s%d-bit integer", Prop->Signed ? "" : "unsigned ", Prop->Size * 8);
    case tkBool:
      return "Boolean";
    case tkString:
      return "string";
    case tkColor:
      return "TColor";
    case tkEnum:
      return Prop->Enum->TypeName();
    case tkSet:
      return AnsiString("set of ") + Prop->Enum->TypeName();
    case tkMethod:
      return "event";
    case tkClass:
      return AnsiString("reference to ") + Prop->RefClass()->Name;
    case tkStrings:
      return "string list";
    default:
      return "unknown";
  }
}

[[noreturn]] static void BadValue(const TPropInfo* Prop, const AnsiString& Text,
                                  const AnsiString& why = "") {
  AnsiString msg =
      "'" + Text + "' is not a valid value for " + Prop->Name + " (" + TypeNameOf(Prop) + ")";
  if (!why.IsEmpty()) msg += ": " + why;
  throw EConvertError(msg);
}

long long ParseOrdText(const TPropInfo* Prop, const AnsiString& Text) {
  AnsiString t = Trim(Text);
  switch (Prop->Kind) {
    case tkInteger: {
      long long v;
      if (!ParseWide(t, v)) BadValue(Prop, t);
      int bits = Prop->Size * 8;
      bool hex = t.Pos("$") || t.Pos("0x") || t.Pos("0X");
      long long lo = Prop->Signed ? -(1LL << (bits - 1)) : 0;
      long long hi = Prop->Signed ? (1LL << (bits - 1)) - 1 : (1LL << bits) - 1;
      // Hexadecimal may spell a negative value by its bits ($FFFF for a short -1).
      if (hex && Prop->Signed && v > hi && v < (1LL << bits)) v -= 1LL << bits;
      if (v < lo || v > hi) BadValue(Prop, t, FormatStr("outside %lld..%lld", lo, hi));
      return v;
    }
    case tkBool:
      if (SameText(t, "True")) return 1;
      if (SameText(t, "False")) return 0;
      BadValue(Prop, t);
    case tkColor: {
      TColor c;
      if (IdentToColor(t, c)) return c;
      long long v;
      if (!ParseWide(t, v) || v < -0x80000000LL || v > 0xFFFFFFFFLL) BadValue(Prop, t);
      return static_cast<int>(static_cast<unsigned int>(v));
    }
    case tkEnum: {
      int v = Prop->Enum->ValueOf(t);
      if (v < 0) BadValue(Prop, t);
      return v;
    }
    case tkSet: {
      if (t.Length() < 2 || t[1] != '[' || t[t.Length()] != ']')
        BadValue(Prop, t, "a set is written [a, b]");
      AnsiString inner = Trim(t.SubString(2, t.Length() - 2));
      unsigned long long mask = 0;
      while (!inner.IsEmpty()) {
        int comma = inner.Pos(",");
        AnsiString name = Trim(comma ? inner.SubString(1, comma - 1) : inner);
        inner = comma ? Trim(inner.SubString(comma + 1, inner.Length())) : AnsiString();
        if (name.IsEmpty() || (comma && inner.IsEmpty()))
          BadValue(Prop, t, "a set member is missing");
        int v = Prop->Enum->ValueOf(name);
        if (v < 0 || v >= 64)
          BadValue(Prop, t, "'" + name + "' is not a value of " + Prop->Enum->TypeName());
        mask |= 1ULL << v;
      }
      return static_cast<long long>(mask);
    }
    default:
      throw EConvertError(AnsiString("property ") + Prop->Name + " has no ordinal value");
  }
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

AnsiString GetPropText(const TObject* Instance, const TPropInfo* Prop) {
  switch (Prop->Kind) {
    case tkString:
      return QuoteString(Prop->GetStr(Instance));
    case tkMethod:
      return AnsiString();
    case tkClass: {
      auto* ref = dynamic_cast<const TComponent*>(Prop->GetObj(Instance));
      return ref ? ref->Name() : AnsiString();
    }
    case tkStrings:
      return StringsText(Prop->GetList(Instance));
    case tkInteger:
      return IntToStr(Prop->GetOrd(Instance));
    case tkBool:
      return Prop->GetOrd(Instance) ? "True" : "False";
    case tkColor:
      return ColorToString(static_cast<TColor>(Prop->GetOrd(Instance)));
    case tkEnum: {
      long long v = Prop->GetOrd(Instance);
      AnsiString name = Prop->Enum->Name(int(v));
      return name.IsEmpty() ? IntToStr(v) : name;
    }
    case tkSet: {
      unsigned long long mask = static_cast<unsigned long long>(Prop->GetOrd(Instance));
      AnsiString out = "[";
      for (int n = 0; n < 64; ++n) {
        if (!((mask >> n) & 1)) continue;
        if (out.Length() > 1) out += ", ";
        AnsiString name = Prop->Enum->Name(n);
        out += name.IsEmpty() ? IntToStr(n) : name;
      }
      return out + "]";
    }
    default:
      return AnsiString();
  }
}

void SetPropText(TObject* Instance, const TPropInfo* Prop, const AnsiString& Text) {
  if (Prop->Kind == tkString) {
    AnsiString v;
    try {
      v = ParseStrText(Text);
    } catch (const EConvertError&) {
      BadValue(Prop, Text, "a string is written 'text'");
    }
    Prop->SetStr(Instance, v);
  } else if (Prop->Kind == tkMethod) {
    throw EConvertError(AnsiString("event ") + Prop->Name +
                        " is set through a handler, not a text");
  } else if (Prop->Kind == tkClass) {
    Prop->SetObj(Instance, FindReference(Instance, Prop, Trim(Text)));
  } else if (Prop->Kind == tkStrings) {
    std::vector<AnsiString> strings;
    try {
      strings = ParseStringsText(Text);
    } catch (const EConvertError& e) {
      BadValue(Prop, Text, e.Message);
    }
    TStringList list;
    for (const AnsiString& s : strings) list.Add(s);
    Prop->SetList(Instance, &list);
  } else {
    Prop->SetOrd(Instance, ParseOrdText(Prop, Text));
  }
}

bool IsDefaultPropValue(const TObject* Instance, const TPropInfo* Prop) {
  if (!Prop->HasDefault) return false;
  switch (Prop->Kind) {
    case tkString:
      return Prop->GetStr(Instance) == Prop->StrDefault;
    case tkMethod:
      return !Prop->GetMethod(Instance).Code;
    case tkClass:
      return !Prop->GetObj(Instance);
    case tkStrings:
      return Prop->GetList(Instance)->Count() == 0;
    default:
      return Prop->GetOrd(Instance) == Prop->OrdDefault;
  }
}
