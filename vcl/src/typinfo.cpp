// Type information of VCL35: the value names of enumerations, property lists over the class
// chain, and the rows of the property kinds this unit owns (integers, Booleans, strings,
// enumerations, sets): how each is read, written and spelt, for designers and form files.
#include "vcl/typinfo.h"
#include "integer_text.h"
#include "propkinds.h"
#include "vcl/sysutils.h"

#include <algorithm>
#include <cstring>

// Splits "a, b,c" (the stringized list of a VCL_ENUM) into its names.
TEnumInfo::TEnumInfo(const char* TypeName, const char* CommaSeparatedNames)
    : FTypeName(TypeName), FNames(nullptr), FTable(nullptr), FCount(0) {
  // All names go into one block, FNames, and FTable points at their starts. Each name's terminator
  // takes the place of its comma or of the final null, so len + 1 bytes are enough: "a, b,c" needs
  // 6 of its 7. The table gets one slot more than there are commas, here 3.
  size_t len = std::strlen(CommaSeparatedNames);
  FNames = new char[len + 1];
  int commas = 0;
  for (size_t i = 0; i < len; ++i) commas += CommaSeparatedNames[i] == ',';
  FTable = new const char*[commas + 1];
  char* out = FNames;
  const char* p = CommaSeparatedNames;
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    // Blanks after the last comma end the list without adding a name.
    if (!*p) break;
    const char* start = out;
    while (*p && *p != ',' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') *out++ = *p++;
    *out++ = '\0';
    // A name's position in the list becomes its ordinal, which Name and ValueOf rely on. Anything
    // between a blank after the name and the next comma is skipped.
    FTable[FCount++] = start;
    while (*p && *p != ',') ++p;
    if (*p == ',') ++p;
  }
}

TEnumInfo::~TEnumInfo() {
  delete[] FTable;
  delete[] FNames;
}

// An ordinal outside the list gives an empty text, which the Text operations of enumerations and
// sets take as the sign to write the number.
AnsiString TEnumInfo::Name(int Value) const {
  return Value >= 0 && Value < FCount ? AnsiString(FTable[Value]) : AnsiString();
}

// Case is ignored, the first match wins, and -1 means that no name fits.
int TEnumInfo::ValueOf(const AnsiString& Name) const {
  for (int i = 0; i < FCount; ++i)
    if (SameText(Name, FTable[i])) return i;
  return -1;
}

static const TPropInfo* PropsOf(TClass AClass) {
  return static_cast<const TPropInfo*>(AClass->Props);
}

// Walks the chain from the root class down, so inherited properties come first. A class that
// publishes a name again replaces the entry but keeps its place: a base with Left, Color and a
// descendant with Color, Items give Left, the descendant's Color, Items. The pointers lead into
// the classes' own tables, so the caller frees nothing.
std::vector<const TPropInfo*> GetPropList(TClass AClass) {
  std::vector<TClass> chain;
  for (TClass c = AClass; c; c = c->Parent) chain.push_back(c);
  std::vector<const TPropInfo*> list;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (int i = 0; i < (*it)->PropCount; ++i) {
      const TPropInfo* p = &PropsOf(*it)[i];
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

// Searches from the class itself upwards, so the most derived declaration wins, the same one
// GetPropList keeps. Gives null when no class in the chain has the name.
const TPropInfo* GetPropInfo(TClass AClass, const AnsiString& Name) {
  for (TClass c = AClass; c; c = c->Parent)
    for (int i = 0; i < c->PropCount; ++i)
      if (SameText(PropsOf(c)[i].Name, Name)) return &PropsOf(c)[i];
  return nullptr;
}

const TPropInfo* GetPropInfo(const TObject* Instance, const AnsiString& Name) {
  // Looks in the object's actual class, not the static type of the pointer; Instance must not be
  // null.
  return GetPropInfo(Instance->ClassType(), Name);
}

// Printable characters go inside quotes and control characters outside them as # and their decimal
// code, so a, line feed, b becomes 'a'#10'b'. ParseStrText reads this form back.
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
      // A quote inside the text is doubled, or the reader would take it for the end of the piece.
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
  // An empty string still needs a pair of quotes, since ParseStrText refuses a blank text.
  if (out.empty()) out = "''";
  return AnsiString(std::move(out));
}

// Joins quoted pieces and # codes in the order they stand, ignoring blanks between them: 'a' 'b'
// gives ab, while 'a''b' gives a'b.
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
        // The text ended inside a quoted piece.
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
      // Takes letters and $ as well as digits, so that a code may be hexadecimal, as in #$0A.
      size_t start = i;
      while (i < s.size() && (isalnum(static_cast<unsigned char>(s[i])) || s[i] == '$')) ++i;
      int v;
      AnsiString num(s.substr(start, i - start));
      if (num.IsEmpty() || num[1] == '+' || num[1] == '-') return fail();
      v = StrToIntDef(num, -1);
      // The default of -1 makes an unreadable number fail the same test as one too large for a
      // byte.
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

// An integer written in decimal (with sign) or as $hex / 0x hex, within 64 bits.
bool ParseWide(const AnsiString& Text, long long& Out) {
  // ParseIntegerText lets no magnitude above $FFFFFFFF through, so neither the conversion nor the
  // negation can overflow. Fitting the value to the property's size is left to the caller.
  IntegerText t;
  if (!ParseIntegerText(Text, t)) return false;
  Out = t.Negative ? -static_cast<long long>(t.Magnitude) : static_cast<long long>(t.Magnitude);
  return true;
}

// The type in brackets comes from the row of the property's kind, so that row must be filled
// before this is called. A bad text for a signed 4-byte property Left reads: 'x' is not a valid
// value for Left (32-bit integer).
void BadPropValue(const TPropInfo* Prop, const AnsiString& Text, const AnsiString& Why) {
  AnsiString msg = "'" + Text + "' is not a valid value for " + Prop->Name + " (" +
                   PropKinds[Prop->Kind].TypeName(Prop) + ")";
  if (!Why.IsEmpty()) msg += ": " + Why;
  throw EConvertError(msg);
}

void vcl_detail::WrongReference(TClass Wanted, const TObject* Given) {
  throw EConvertError(AnsiString("a ") + Given->ClassType()->Name + " is not a " + Wanted->Name);
}

// ---------------------------------------------------------------------------------------
// This unit's kinds: each one's operations side by side, gathered into PropKinds below. In the
// form-file operations, Name is the property's name as the file spells it.

namespace {

struct IntegerKind : Ordinal {
  static AnsiString TypeName(const TPropInfo* Prop) {
    return FormatStr("%s%d-bit integer", Prop->Signed ? "" : "unsigned ", Prop->Size * 8);
  }
  static long long ParseOrd(const TPropInfo* Prop, const AnsiString& Text) {
    long long v;
    if (!ParseWide(Text, v)) BadPropValue(Prop, Text);
    int bits = Prop->Size * 8;
    // ParseWide hands back only the value, so the text is searched again to learn whether it was
    // hexadecimal.
    bool hex = Text.Pos("$") || Text.Pos("0x") || Text.Pos("0X");
    // For 2 bytes the limits are -32768..32767 signed and 0..65535 unsigned. With these, $FFFF for
    // a signed property is 65535, above hi but below 65536, and the step below turns it into -1,
    // while a decimal 65535 is refused.
    long long lo = Prop->Signed ? -(1LL << (bits - 1)) : 0;
    long long hi = Prop->Signed ? (1LL << (bits - 1)) - 1 : (1LL << bits) - 1;
    // Hexadecimal may spell a negative value by its bits ($FFFF for a short -1).
    if (hex && Prop->Signed && v > hi && v < (1LL << bits)) v -= 1LL << bits;
    if (v < lo || v > hi) BadPropValue(Prop, Text, FormatStr("outside %lld..%lld", lo, hi));
    return v;
  }
  static AnsiString Text(const TPropInfo*, const TPropValue& Value) { return IntToStr(Value.Ord); }
};

struct BoolKind : Ordinal {
  static AnsiString TypeName(const TPropInfo*) { return "Boolean"; }
  static long long ParseOrd(const TPropInfo* Prop, const AnsiString& Text) {
    if (SameText(Text, "True")) return 1;
    if (SameText(Text, "False")) return 0;
    // Numbers are refused too; only the two words are read. BadPropValue does not return, so no
    // value is needed after it.
    BadPropValue(Prop, Text);
  }
  static AnsiString Text(const TPropInfo*, const TPropValue& Value) {
    return Value.Ord ? "True" : "False";
  }
};

struct EnumKind : Ordinal {
  static AnsiString TypeName(const TPropInfo* Prop) { return Prop->Enum->TypeName(); }
  static long long ParseOrd(const TPropInfo* Prop, const AnsiString& Text) {
    int v = Prop->Enum->ValueOf(Text);
    if (v < 0) BadPropValue(Prop, Text);
    return v;
  }
  static AnsiString Text(const TPropInfo* Prop, const TPropValue& Value) {
    AnsiString name = Prop->Enum->Name(int(Value.Ord));
    // An ordinal outside the list is shown as its number rather than as an empty text.
    return name.IsEmpty() ? IntToStr(Value.Ord) : name;
  }
};

// A set's ordinal is its member mask, bit n for the element of ordinal n.
struct SetKind : Ordinal {
  static AnsiString TypeName(const TPropInfo* Prop) {
    return AnsiString("set of ") + Prop->Enum->TypeName();
  }
  static long long ParseOrd(const TPropInfo* Prop, const AnsiString& Text) {
    // The length is tested first, so that an empty text is refused before its characters are
    // looked at.
    if (Text.Length() < 2 || Text[1] != '[' || Text[Text.Length()] != ']')
      BadPropValue(Prop, Text, "a set is written [a, b]");
    AnsiString inner = Trim(Text.SubString(2, Text.Length() - 2));
    unsigned long long mask = 0;
    // Each turn takes one name off the front. With a = 0 and c = 2, "a, c" sets bit 0, then bit 2,
    // giving a mask of 5. An empty set skips the loop and gives 0.
    while (!inner.IsEmpty()) {
      int comma = inner.Pos(",");
      AnsiString name = Trim(comma ? inner.SubString(1, comma - 1) : inner);
      inner = comma ? Trim(inner.SubString(comma + 1, inner.Length())) : AnsiString();
      // The second test catches a trailing comma, as in [a,], which would otherwise end the loop
      // unnoticed.
      if (name.IsEmpty() || (comma && inner.IsEmpty()))
        BadPropValue(Prop, Text, "a set member is missing");
      int v = Prop->Enum->ValueOf(name);
      // The mask has 64 bits, so an element of ordinal 64 or more cannot be held and must not
      // reach the shift.
      if (v < 0 || v >= 64)
        BadPropValue(Prop, Text, "'" + name + "' is not a value of " + Prop->Enum->TypeName());
      // A name given twice sets the same bit again and changes nothing.
      mask |= 1ULL << v;
    }
    return static_cast<long long>(mask);
  }
  static AnsiString Text(const TPropInfo* Prop, const TPropValue& Value) {
    unsigned long long mask = static_cast<unsigned long long>(Value.Ord);
    AnsiString out = "[";
    // Members come out in ordinal order, whatever order they were written in.
    for (int n = 0; n < 64; ++n) {
      if (!((mask >> n) & 1)) continue;
      // A length above 1 means a member already follows the bracket, so only later members get a
      // comma in front.
      if (out.Length() > 1) out += ", ";
      AnsiString name = Prop->Enum->Name(n);
      out += name.IsEmpty() ? IntToStr(n) : name;
    }
    return out + "]";
  }
};

// NotOrdinal leaves the ParseOrd entry null, which makes ParseOrdText refuse string properties;
// Accessed supplies Read, Write and IsDefault on the Str field.
struct StringKind : NotOrdinal, Accessed<&TPropValue::Str, &TPropInfo::GetStr, &TPropInfo::SetStr> {
  static AnsiString TypeName(const TPropInfo*) { return "string"; }
  static AnsiString Text(const TPropInfo*, const TPropValue& Value) {
    return QuoteString(Value.Str);
  }
  static TPropValue Parse(const TObject*, const TPropInfo* Prop, const AnsiString& Text) {
    TPropValue v;
    try {
      v.Str = ParseStrText(Text);
    } catch (const EConvertError&) {
      // The error of ParseStrText names no property, so it is replaced by one that does.
      BadPropValue(Prop, Text, "a string is written 'text'");
    }
    return v;
  }
  static AnsiString FormText(const TObject*, const TPropInfo* Prop, const TPropValue& Value) {
    return Text(Prop, Value);
  }
  static TPropValue FormParse(const TObject*, const TPropInfo*, const AnsiString& Name,
                              const AnsiString& Text) {
    TPropValue v;
    try {
      v.Str = ParseStrText(Text);
    } catch (const EConvertError&) {
      // Built by hand because BadPropValue would use the declared name, not the file's spelling.
      throw EConvertError(Text + " is not a valid value for " + Name +
                          ": a string is written 'text'");
    }
    return v;
  }
};

}  // namespace

// Constant, so the rows stand before any unit's start-up fills in its own.
TPropKind PropKinds[tkStrings + 1] = {
    {},                    // tkUnknown
    RowOf<IntegerKind>(),  // tkInteger
    RowOf<BoolKind>(),     // tkBool
    RowOf<StringKind>(),   // tkString
    {},                    // tkColor: graphics.cpp
    RowOf<EnumKind>(),     // tkEnum
    RowOf<SetKind>(),      // tkSet
    {},                    // tkMethod: classes.cpp
    {},                    // tkClass: classes.cpp
    {},                    // tkStrings: classes.cpp
};

long long ParseOrdText(const TPropInfo* Prop, const AnsiString& Text) {
  auto parse = PropKinds[Prop->Kind].ParseOrd;
  if (!parse) throw EConvertError(AnsiString("property ") + Prop->Name + " has no ordinal value");
  // Trimming here lets every ParseOrd compare its text without regard to outer blanks.
  return parse(Prop, Trim(Text));
}

AnsiString GetPropText(const TObject* Instance, const TPropInfo* Prop) {
  // Works only for a kind whose row is filled; an empty row holds null function pointers.
  const TPropKind& kind = PropKinds[Prop->Kind];
  return kind.Text(Prop, kind.Read(Instance, Prop));
}

void SetPropText(TObject* Instance, const TPropInfo* Prop, const AnsiString& Text) {
  const TPropKind& kind = PropKinds[Prop->Kind];
  // The text is parsed completely before Write is called, so a bad one raises with the property
  // unchanged.
  kind.Write(Instance, Prop, kind.Parse(Instance, Prop, Text));
}

bool IsDefaultPropValue(const TObject* Instance, const TPropInfo* Prop) {
  // Without a declared default the answer is false, and the getter is not called.
  if (!Prop->HasDefault) return false;
  const TPropKind& kind = PropKinds[Prop->Kind];
  return kind.IsDefault(Prop, kind.Read(Instance, Prop));
}
