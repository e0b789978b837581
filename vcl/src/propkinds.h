// Inside VCL35: what each kind of published property does, one row per TTypeKind. Property
// texts (typinfo.cpp) and form files (filer.cpp) read, write and spell every value through
// these rows.
#ifndef VCL35_PROPKINDS_H
#define VCL35_PROPKINDS_H

#include "vcl.h"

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
  // The same in a form file written for Root or read into it: events by the names of Root's
  // handlers, references by the names of components. FormText gives "" for a value the file
  // leaves out; FormParse raises EConvertError with the form file's message, which calls the
  // property Name, as the file spells it.
  AnsiString (*FormText)(const TComponent* Root, const TPropInfo* Prop, const TPropValue& Value);
  TPropValue (*FormParse)(const TComponent* Root, const TPropInfo* Prop, const AnsiString& Name,
                          const AnsiString& Text);
};

// Indexed by TTypeKind; the tkUnknown row is empty, as no property has that kind.
extern const TPropKind PropKinds[tkStrings + 1];

// A reference in a form file, "Button1" or "Form2.Button1": false for a plain name, else true
// with the two names.
bool SplitQualified(const AnsiString& Text, AnsiString& Form, AnsiString& Name);

#endif  // VCL35_PROPKINDS_H
