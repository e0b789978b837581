// Inside VCL35: what each kind of published property does, one row per TTypeKind. Property
// texts (typinfo.cpp) and form files (filer.cpp) read, write and spell every value through
// these rows. The type-information unit fills the rows of its own kinds; the units above fill
// those of their types as the DLL starts: events, references and string lists (classes.cpp),
// colours (graphics.cpp).
#ifndef VCL35_PROPKINDS_H
#define VCL35_PROPKINDS_H

#include "vcl/typinfo.h"

#include <vector>

// A property's value held apart from its object; the field of its kind is the one used.
struct TPropValue {
  long long Ord = 0;             // the ordinal kinds, as GetOrd gives it
  AnsiString Str;                // tkString; tkClass read from a form file: the name it gives
  TMethod Method;                // tkMethod
  TObject* Obj = nullptr;        // tkClass
  std::vector<AnsiString> List;  // tkStrings
};

struct TPropKind {
  // The type as error texts name it: "16-bit integer", "set of TFontStyle".
  AnsiString (*TypeName)(const TPropInfo* Prop);
  // The ordinal of a trimmed text (ParseOrdText); null for a kind without ordinals.
  long long (*ParseOrd)(const TPropInfo* Prop, const AnsiString& Text);
  // The value through the property's getter, and a value through its setter.
  TPropValue (*Read)(const TObject* Instance, const TPropInfo* Prop);
  void (*Write)(TObject* Instance, const TPropInfo* Prop, const TPropValue& Value);
  // Whether a value equals the property's default, for a property that has one.
  bool (*IsDefault)(const TPropInfo* Prop, const TPropValue& Value);
  // The value's text (GetPropText), and the value of a text for Instance (SetPropText: a
  // reference names a component of Instance's owner).
  AnsiString (*Text)(const TPropInfo* Prop, const TPropValue& Value);
  TPropValue (*Parse)(const TObject* Instance, const TPropInfo* Prop, const AnsiString& Text);
  // The same in a form file written for Root (the file's root component) or read into it:
  // events by the names of Root's handlers, references by the names of components. FormText
  // gives "" for a value the file leaves out; FormParse raises EConvertError with the form
  // file's message, which calls the property Name, as the file spells it.
  AnsiString (*FormText)(const TObject* Root, const TPropInfo* Prop, const TPropValue& Value);
  TPropValue (*FormParse)(const TObject* Root, const TPropInfo* Prop, const AnsiString& Name,
                          const AnsiString& Text);
};

// Indexed by TTypeKind; the tkUnknown row stays empty, as no property has that kind.
extern TPropKind PropKinds[tkStrings + 1];

// Raises EConvertError: Text is not a value of Prop, for the reason Why when one is given.
[[noreturn]] void BadPropValue(const TPropInfo* Prop, const AnsiString& Text,
                               const AnsiString& Why = "");
// An integer written in decimal (with sign) or as $hex / 0x hex, within 64 bits.
bool ParseWide(const AnsiString& Text, long long& Out);

// The parts of a row that every kind shares. A value sits in one field of TPropValue, and it is
// the default when that field holds the property's default (OrdDefault, StrDefault, and for the
// other kinds the empty value: no handler, no reference, no strings).
template <auto Field>
struct ValueIn {
  static bool IsDefault(const TPropInfo* Prop, const TPropValue& Value) {
    TPropValue def;
    def.Ord = Prop->OrdDefault;
    def.Str = Prop->StrDefault;
    return Value.*Field == def.*Field;
  }
};
// A value read through one of the property's getters and written through its setter as it is.
template <auto Field, auto Getter, auto Setter>
struct Accessed : ValueIn<Field> {
  static TPropValue Read(const TObject* Instance, const TPropInfo* Prop) {
    TPropValue v;
    v.*Field = (Prop->*Getter)(Instance);
    return v;
  }
  static void Write(TObject* Instance, const TPropInfo* Prop, const TPropValue& Value) {
    (Prop->*Setter)(Instance, Value.*Field);
  }
};

// What the ordinal kinds share: the value is GetOrd's, a text is read by the kind's ParseOrd,
// and form files spell it as GetPropText does.
struct Ordinal : Accessed<&TPropValue::Ord, &TPropInfo::GetOrd, &TPropInfo::SetOrd> {
  static TPropValue Parse(const TObject*, const TPropInfo* Prop, const AnsiString& Text) {
    TPropValue v;
    v.Ord = ParseOrdText(Prop, Text);
    return v;
  }
  static AnsiString FormText(const TObject*, const TPropInfo* Prop, const TPropValue& Value) {
    return PropKinds[Prop->Kind].Text(Prop, Value);
  }
  static TPropValue FormParse(const TObject*, const TPropInfo* Prop, const AnsiString&,
                              const AnsiString& Text) {
    return Parse(nullptr, Prop, Text);
  }
};

struct NotOrdinal {
  static constexpr long long (*ParseOrd)(const TPropInfo*, const AnsiString&) = nullptr;
};

// A kind's row from a struct of its operations.
template <class Kind>
constexpr TPropKind RowOf() {
  return {Kind::TypeName, Kind::ParseOrd, Kind::Read,     Kind::Write,    Kind::IsDefault,
          Kind::Text,     Kind::Parse,    Kind::FormText, Kind::FormParse};
}

#endif  // VCL35_PROPKINDS_H
