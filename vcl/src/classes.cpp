// Classes of VCL35: TPersistent, the string lists, TComponent, the class registry, the component
// palette, the entries through which the units above reach streaming, and the property kinds of
// this unit's types (events, component references, string lists).
#include "vcl/classes.h"
#include "classes_internal.h"
#include "propkinds.h"

#include <algorithm>
#include <cstring>

// Implements copying for persistent objects, the string lists, the owner tree of components, and
// the process-wide tables of registered classes and palette pages. TStrings builds its larger
// operations on a few basic calls, such as Count, InsertObject and Clear, which TStringList
// answers from one vector. An owner keeps its components in FComponents and each of them points
// back through FOwner, so inserting, removing and destroying must change both sides together. The
// closing section turns events, component references and string lists into form text and back;
// each kind's static functions become one row of PropKinds while the module's globals are
// initialised.
VCL_DEFINE_CLASS(TPersistent)
VCL_DEFINE_CLASS(TStrings)
VCL_DEFINE_CLASS(TStringList)
VCL_BEGIN_CLASS(TComponent)
  VCL_PROP_DEFAULT(Tag, Tag, SetTag, DefaultTag)
VCL_END_CLASS

EPropertyRangeError::~EPropertyRangeError() = default;

// The end of the line for a copy that no descendant took over, so it always throws.
// TStrings::Assign comes here for a source that is not a string list; a null Source is reported as
// "nil".
void TPersistent::Assign(TPersistent* Source) {
  throw EConvertError("Cannot assign a " + (Source ? Source->ClassName() : AnsiString("nil")) +
                      " to a " + ClassName());
}

// ---------------------------------------------------------------------------------------
// TStrings

namespace {
// BeginUpdate and, however the scope is left, EndUpdate.
class TUpdateScope {
 public:
  explicit TUpdateScope(TStrings& Strings) : FStrings(Strings) { FStrings.BeginUpdate(); }
  ~TUpdateScope() { FStrings.EndUpdate(); }
  // A copy would call EndUpdate a second time for a single BeginUpdate and end an outer update too
  // early.
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

 private:
  TStrings& FStrings;
};
}  // namespace

int TStrings::AddObject(const AnsiString& S, TObject* AObject) {
  // Taken before the insertion, while Count() is still the index that the new string will get.
  int i = Count();
  InsertObject(i, S, AObject);
  return i;
}

void TStrings::AddStrings(TStrings* Strings) {
  // The loop below reads Count() again on each pass, so a list added to itself would grow as fast
  // as it is read and never finish. The temporary copy fixes the number of strings.
  if (Strings == this) {
    TStringList copy;
    copy.Assign(Strings);
    AddStrings(&copy);
    return;
  }
  TUpdateScope update(*this);
  for (int i = 0; i < Strings->Count(); ++i) AddObject(Strings->Strings(i), Strings->Objects(i));
}

// Updates nest, and only the outermost pair reaches SetUpdateState. With two begins and two ends
// the count runs 1, 2, 1, 0: the state is set at the first step and cleared at the last.
void TStrings::BeginUpdate() {
  if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, so the count cannot fall below zero.
  if (FUpdateCount > 0 && --FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

// Searches from the front, so of several equal strings the lowest index is returned. Case is
// ignored, and -1 means not found.
int TStrings::IndexOf(const AnsiString& S) const {
  for (int i = 0; i < Count(); ++i)
    if (AnsiCompareText(Strings(i), S) == 0) return i;
  return -1;
}

// Compares pointers, not contents. A null AObject finds the first string that has no object
// attached.
int TStrings::IndexOfObject(TObject* AObject) const {
  for (int i = 0; i < Count(); ++i)
    if (Objects(i) == AObject) return i;
  return -1;
}

void TStrings::Assign(TPersistent* Source) {
  if (Source == this) return;
  // A null Source also fails this cast, and the base method then throws.
  TStrings* src = dynamic_cast<TStrings*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  // Copy first, so a failure leaves this list as it was.
  std::vector<std::pair<AnsiString, TObject*>> items;
  // Only the pointers to the attached objects are copied, so afterwards both lists refer to the
  // same objects.
  for (int i = 0; i < src->Count(); ++i) items.emplace_back(src->Strings(i), src->Objects(i));
  TUpdateScope update(*this);
  Clear();
  for (auto& it : items) AddObject(it.first, it.second);
}

// Each string is followed by a line break, the last one included. The strings "a" and "" give
// "a\r\n\r\n", which SetText splits into the same two strings again; an empty list gives "".
AnsiString TStrings::Text() const {
  AnsiString out;
  for (int i = 0; i < Count(); ++i) out += Strings(i) + "\r\n";
  return out;
}

// Replaces the contents with the lines of Value. A line may end in CR LF, a lone CR or a lone LF:
// "a\nb\r\n\r\nc" gives a, b, an empty string and c.
void TStrings::SetText(const AnsiString& Value) {
  TUpdateScope update(*this);
  Clear();
  const std::string& s = Value.StdString();
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      Add(AnsiString(s.substr(start, i - start)));
      // Steps over the LF of a CR LF pair; otherwise each such pair would add an empty string.
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // Text after the last break is a line of its own, but a closing break does not start another:
  // "a" and "a\r\n" both give one string.
  if (start < s.size()) Add(AnsiString(s.substr(start)));
}

// ---------------------------------------------------------------------------------------
// TStringList

TStringList::TStringList() = default;
TStringList::~TStringList() = default;

void TStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= int(FItems.size()))
    throw EStringListError(FormatStr("List index out of bounds (%d)", Index));
}

int TStringList::Count() const { return int(FItems.size()); }

AnsiString TStringList::Strings(int Index) const {
  CheckIndex(Index);
  return FItems[Index].S;
}

TObject* TStringList::Objects(int Index) const {
  CheckIndex(Index);
  return FItems[Index].O;
}

void TStringList::Put(int Index, const AnsiString& S) {
  CheckIndex(Index);
  FItems[Index].S = S;
}

void TStringList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  FItems[Index].O = AObject;
}

void TStringList::InsertObject(int Index, const AnsiString& S, TObject* AObject) {
  // An Index equal to the count is allowed and appends, which AddObject relies on. Other values
  // must name an existing string.
  if (Index != int(FItems.size())) CheckIndex(Index);
  FItems.insert(FItems.begin() + Index, Item{S, AObject});
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  FItems.erase(FItems.begin() + Index);
}

void TStringList::Clear() { FItems.clear(); }

// ---------------------------------------------------------------------------------------
// TComponent

TComponent::TComponent(TComponent* AOwner) {
  // The new component has no name yet, so InsertComponent cannot meet a name clash here.
  if (AOwner) AOwner->InsertComponent(this);
}

// Null until another unit sets it. Until then ReferenceText cannot write a reference to a
// component of another form and gives "".
TComponent* (*FindGlobalComponent)(const AnsiString& Name) = nullptr;
bool (*CanHoldChild)(TClass Holder, TClass Child) = nullptr;
void (*ApplicationHandleException)(std::exception_ptr Fault, const char* Where) = nullptr;

namespace {
void (*ComponentDestroyed)(TComponent* Component) = nullptr;
}  // namespace

// There is room for one handler: a later call replaces the earlier one, and null switches the
// notice off.
void SetComponentDestroyedHandler(void (*Handler)(TComponent* Component)) {
  ComponentDestroyed = Handler;
}

// The order matters. The flag is set first, so that the handler and the owned components can see
// it, and the handler runs while the owner link and the owned components are still in place.
// Destructors of descendants have already run by then, so the handler must treat the object as a
// plain TComponent.
TComponent::~TComponent() {
  FComponentState << csDestroying;
  if (ComponentDestroyed) ComponentDestroyed(this);
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(const AnsiString& Value) {
  if (Value == FName) return;
  if (!Value.IsEmpty() && !IsIdent(Value))
    throw EComponentError("'" + Value + "' is not a valid component name");
  // Names are unique within one owner, but an empty name is exempt: many components may be
  // unnamed.
  if (FOwner && !Value.IsEmpty()) {
    TComponent* other = FOwner->FindComponent(Value);
    // The lookup ignores case, so renaming button1 to Button1 finds this same component, which is
    // no clash.
    if (other && other != this)
      throw EComponentError("A component named " + Value + " already exists");
  }
  FName = Value;
}

// With Recursive, each owned component passes the value on to its own components, so the whole
// tree below changes.
void TComponent::SetDesigning(bool Value, bool Recursive) {
  SetStateFlag(csDesigning, Value);
  if (Recursive)
    for (TComponent* c : FComponents) c->SetDesigning(Value, true);
}

void TComponent::SetStateFlag(TComponentStateFlag Flag, bool On) {
  if (On)
    FComponentState << Flag;
  else
    FComponentState >> Flag;
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount())
    throw EListError(FormatStr("List index out of bounds (%d)", Index));
  return FComponents[Index];
}

// Looks at directly owned components only, not at those that they own in turn. Case is ignored,
// and an empty name finds nothing, although unnamed components may be in the list.
TComponent* TComponent::FindComponent(const AnsiString& Name) const {
  if (Name.IsEmpty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, Name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  // Leaving the old owner first keeps a component in one list at a time. It also lets a component
  // be inserted again into its present owner without clashing with its own name.
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  if (!AComponent->FName.IsEmpty() && FindComponent(AComponent->FName))
    throw EComponentError("A component named " + AComponent->FName + " already exists");
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  // Design state is handed down from a designing owner. An owner that is not designing leaves the
  // component's flag as it is.
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
}

// Unlinks without deleting, so the component lives on without an owner. One that is not in the
// list is left unchanged, its FOwner included.
void TComponent::RemoveComponent(TComponent* AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it == FComponents.end()) return;
  FComponents.erase(it);
  AComponent->FOwner = nullptr;
}

// The list shrinks only through RemoveComponent in each destructor, so the last entry must be
// looked up afresh on every pass; an iterator would not survive. The link in FOwner has to be
// intact, or the same pointer would be deleted twice.
void TComponent::DestroyComponents() {
  // Last first; each destructor takes itself out of the list (and may free others).
  while (!FComponents.empty()) delete FComponents.back();
}

void TComponent::Loaded() { FComponentState >> csLoading; }

// A name stands for one method: defining it again, in whatever case, replaces both the method and
// its type. EventType is kept as a pointer, so its text must outlive the entry; a typeid name
// does.
void TComponent::DefineMethod(const AnsiString& Name, const TMethod& Method,
                              const char* EventType) {
  for (MethodEntry& e : FMethods)
    if (SameText(e.Name, Name)) {
      e.Method = Method;
      e.EventType = EventType;
      return;
    }
  FMethods.push_back(MethodEntry{Name, Method, EventType});
}

// On failure Method keeps its old value and EventType becomes null.
bool TComponent::FindMethod(const AnsiString& Name, TMethod& Method, const char*& EventType) const {
  for (const MethodEntry& e : FMethods)
    if (SameText(e.Name, Name)) {
      Method = e.Method;
      EventType = e.EventType;
      return true;
    }
  EventType = nullptr;
  return false;
}

// The reverse of FindMethod. A method published under two names gives the one defined first, and
// an unpublished method gives "".
AnsiString TComponent::MethodName(const TMethod& Method) const {
  for (const MethodEntry& e : FMethods)
    if (e.Method == Method) return e.Name;
  return AnsiString();
}

// ---------------------------------------------------------------------------------------
// Class registry and palette

namespace {
// A static inside the function is built at the first call, so classes can be registered from the
// initialisers of other units, whatever order those run in.
std::vector<TClass>& Registry() {
  static std::vector<TClass> classes;
  return classes;
}
std::vector<TPalettePage>& Palette() {
  static std::vector<TPalettePage> pages;
  return pages;
}
}  // namespace

void RegisterClass(TClass AClass) {
  auto& reg = Registry();
  for (TClass& c : reg) {
    if (c == AClass) return;
    // A class of the same name (a package loaded again) replaces the old entry.
    if (SameText(c->Name, AClass->Name)) {
      c = AClass;
      return;
    }
  }
  reg.push_back(AClass);
}

void RegisterClasses(std::initializer_list<TClass> Classes) {
  for (TClass c : Classes) RegisterClass(c);
}

// Matches the metaclass pointer, not the name. If a class of the same name has already replaced
// AClass, the newer entry stays. Palette pages are not touched.
void UnRegisterClass(TClass AClass) {
  auto& reg = Registry();
  reg.erase(std::remove(reg.begin(), reg.end(), AClass), reg.end());
}

// Returns null for an unknown name, where FindClass throws.
TClass GetClass(const AnsiString& ClassName) {
  for (TClass c : Registry())
    if (SameText(c->Name, ClassName)) return c;
  return nullptr;
}

TClass FindClass(const AnsiString& ClassName) {
  TClass c = GetClass(ClassName);
  if (!c) throw EClassNotFound("Class " + ClassName + " not found");
  return c;
}

TComponent* CreateComponent(TClass AClass, TComponent* Owner) {
  // Create is null for a class whose Factory gives no way to build it from an owner.
  if (!AClass->Create)
    throw EInvalidOperation(AnsiString("Cannot create an instance of ") + AClass->Name);
  // The cast is unchecked: it relies on a class that has a Create being a component class.
  return static_cast<TComponent*>(AClass->Create(Owner));
}

void RegisterComponents(const AnsiString& Page, const TClass* Classes, int Count) {
  auto& pages = Palette();
  auto page = std::find_if(pages.begin(), pages.end(),
                           [&](const TPalettePage& p) { return SameText(p.Name, Page); });
  if (page == pages.end()) {
    pages.push_back(TPalettePage{Page, {}});
    // Adding a page may move the vector's storage, so the old iterator cannot be used and is taken
    // again.
    page = pages.end() - 1;
  }
  for (int i = 0; i < Count; ++i) {
    RegisterClass(Classes[i]);
    // Registering a class twice on one page lists it once, but it may stand on several pages.
    if (std::find(page->Classes.begin(), page->Classes.end(), Classes[i]) == page->Classes.end())
      page->Classes.push_back(Classes[i]);
  }
}

void RegisterComponents(const AnsiString& Page, std::initializer_list<TClass> Classes) {
  RegisterComponents(Page, Classes.begin(), int(Classes.size()));
}

// Returns a copy, so the caller's list does not change when pages are added or cleared later.
std::vector<TPalettePage> GetPalette() { return Palette(); }

// The classes stay registered and can still be found by name.
void ClearPalette() { Palette().clear(); }

static HMODULE ModuleOf(const void* address) {
  HMODULE m = nullptr;
  // The first flag makes the call take an address inside a module instead of a file name. The
  // second leaves the module's reference count alone, so no FreeLibrary is due. When no module
  // holds the address, m stays null.
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      static_cast<LPCSTR>(address), &m);
  return m;
}

void UnRegisterModuleClasses(HMODULE Module) {
  // A metaclass is a static object of the module that defines the class, so its address tells
  // where it came from. This has to run while Module is still loaded; afterwards its addresses
  // belong to no module and nothing would match.
  auto inModule = [&](TClass c) { return ModuleOf(c) == Module; };
  auto& reg = Registry();
  reg.erase(std::remove_if(reg.begin(), reg.end(), inModule), reg.end());
  auto& pages = Palette();
  for (TPalettePage& p : pages)
    p.Classes.erase(std::remove_if(p.Classes.begin(), p.Classes.end(), inModule), p.Classes.end());
  pages.erase(std::remove_if(pages.begin(), pages.end(),
                             [](const TPalettePage& p) { return p.Classes.empty(); }),
              pages.end());
}

// ---------------------------------------------------------------------------------------
// The property kinds of this unit's types: events (handlers the root component publishes),
// references to components, and string lists. Their rows join the type-information unit's table
// as the DLL starts.

// The strings of a list, in order.
static std::vector<AnsiString> ListOf(const TStrings* Strings) {
  std::vector<AnsiString> out;
  for (int i = 0; i < Strings->Count(); ++i) out.push_back(Strings->Strings(i));
  return out;
}

// An empty list gives "()". The strings a and b give an opening parenthesis, then 'a' and 'b' each
// on a new line, with the closing parenthesis right after 'b'. QuoteString writes a line break
// inside a string as #13#10, so each string stays on one line.
static AnsiString ListText(const std::vector<AnsiString>& Strings) {
  std::string out = "(";
  for (const AnsiString& s : Strings) out += "\r\n" + QuoteString(s).StdString();
  return AnsiString(out + ")");
}

AnsiString StringsText(const TStrings* Strings) { return ListText(ListOf(Strings)); }

std::vector<AnsiString> ParseStringsText(const AnsiString& Text) {
  AnsiString t = Trim(Text);
  // AnsiString counts characters from 1. The length test comes first so that a lone "(" cannot
  // serve as both parentheses.
  if (t.Length() < 2 || t[1] != '(' || t[t.Length()] != ')')
    throw EConvertError("a string list is written as '(', its strings quoted one a line, and ')'");
  TStringList lines;
  // Drops the two parentheses: for "()" the length is 2, so 0 characters remain and the list is
  // empty.
  lines.SetText(t.SubString(2, t.Length() - 2));
  std::vector<AnsiString> out;
  for (int i = 0; i < lines.Count(); ++i) {
    AnsiString line = Trim(lines.Strings(i));
    // The break after "(" yields a blank first line, which is skipped. An empty string of the list
    // is not lost by this, since it is written as '' and that line is not blank.
    if (!line.IsEmpty()) out.push_back(ParseStrText(line));
  }
  return out;
}

// The component that a reference's text names: empty for none, else a component of the
// instance's owner (or the owner itself) by that name.
static TObject* FindReference(const TObject* Instance, const TPropInfo* Prop,
                              const AnsiString& Name) {
  if (Name.IsEmpty()) return nullptr;
  auto* component = dynamic_cast<const TComponent*>(Instance);
  TComponent* owner = component ? component->Owner() : nullptr;
  TComponent* found = owner ? owner->FindComponent(Name) : nullptr;
  // The owner is not in its own list, so it is tried separately, and a component it owns by that
  // name wins.
  if (!found && owner && SameText(owner->Name(), Name)) found = owner;
  if (!found) BadPropValue(Prop, Name, "no component of that name");
  return found;
}

// Splits at the first dot. In "Form2.Button1" the dot is at 6, giving 5 characters for Form and
// the rest from 7 for Name. "A.B.C" gives "A" and "B.C". Without a dot the result is false and
// both outputs keep their values.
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
  // The name alone is not enough: looking it up in Root must lead back to this very object, or
  // reading would bind to another component.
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
  // Each test stands for a step that reading has to repeat: find the form by its name, then the
  // component within it, and arrive at the same two objects. The hook is tested for null before it
  // is called.
  if (!form || form == Root || !IsIdent(form->Name()) || !FindGlobalComponent ||
      FindGlobalComponent(form->Name()) != form ||
      form->FindComponent(component->Name()) != component)
    return AnsiString();
  return form->Name() + "." + component->Name();
}

namespace {

// The root component of a form file, as the reader hands it to a row.
const TComponent* RootOf(const TObject* Root) { return static_cast<const TComponent*>(Root); }

// Events have no text of their own: a form file names the root's handler.
struct MethodKind : NotOrdinal,
                    Accessed<&TPropValue::Method, &TPropInfo::GetMethod, &TPropInfo::SetMethod> {
  static AnsiString TypeName(const TPropInfo*) { return "event"; }
  // Unassigned without code, whatever object it names.
  static bool IsDefault(const TPropInfo*, const TPropValue& Value) { return !Value.Method.Code; }
  static AnsiString Text(const TPropInfo*, const TPropValue&) { return AnsiString(); }
  static TPropValue Parse(const TObject*, const TPropInfo* Prop, const AnsiString&) {
    throw EConvertError(AnsiString("event ") + Prop->Name +
                        " is set through a handler, not a text");
  }
  // "" for a handler bound at run time that the root does not publish.
  static AnsiString FormText(const TObject* Root, const TPropInfo*, const TPropValue& Value) {
    // Looks the handler up in the root's published methods, the same table that FormParse reads.
    return Value.Method.Code ? RootOf(Root)->MethodName(Value.Method) : AnsiString();
  }
  static TPropValue FormParse(const TObject* Root, const TPropInfo* Prop, const AnsiString& Name,
                              const AnsiString& Text) {
    if (!IsIdent(Text)) throw EConvertError("'" + Text + "' is not a valid handler name");
    TPropValue v;
    const char* type = nullptr;
    if (!RootOf(Root)->FindMethod(Text, v.Method, type))
      throw EConvertError("no handler named " + Text + " for " + Name + " (" + Root->ClassName() +
                          " publishes none by that name)");
    // Compares the text of the type names, not their addresses, since the same type may have its
    // name stored in several places. The type is set because FindMethod succeeded.
    if (std::strcmp(type, Prop->EventType) != 0)
      throw EConvertError("handler " + Text + " does not fit " + Name + ": its event type differs");
    return v;
  }
};

// A reference to a component. A form file gives its name, which the reader sets once the
// whole tree is built (it may name a component that comes later in the file).
struct ReferenceKind : NotOrdinal, Accessed<&TPropValue::Obj, &TPropInfo::GetObj, &TPropInfo::SetObj> {
  static AnsiString TypeName(const TPropInfo* Prop) {
    return AnsiString("reference to ") + Prop->RefClass()->Name;
  }
  // Gives the bare name even for a component of another form; FormText is the one that qualifies
  // it.
  static AnsiString Text(const TPropInfo*, const TPropValue& Value) {
    auto* ref = dynamic_cast<const TComponent*>(Value.Obj);
    return ref ? ref->Name() : AnsiString();
  }
  // Resolves the name at once among the components of the instance's owner, unlike FormParse,
  // which leaves that for later. Blank text gives a null reference.
  static TPropValue Parse(const TObject* Instance, const TPropInfo* Prop, const AnsiString& Text) {
    TPropValue v;
    v.Obj = FindReference(Instance, Prop, Trim(Text));
    return v;
  }
  static AnsiString FormText(const TObject* Root, const TPropInfo*, const TPropValue& Value) {
    return ReferenceText(Value.Obj, RootOf(Root));
  }
  static TPropValue FormParse(const TObject*, const TPropInfo*, const AnsiString& Name,
                              const AnsiString& Text) {
    AnsiString form, name;
    // A qualified name needs an identifier on both sides of the dot; a plain one must be an
    // identifier as a whole.
    bool valid = SplitQualified(Text, form, name) ? IsIdent(form) && IsIdent(name) : IsIdent(Text);
    if (!valid) throw EConvertError("'" + Text + "' is not a valid component name for " + Name);
    TPropValue v;
    // Only the spelling has been checked. The name travels in Str, and Obj is not filled in here.
    v.Str = Text;
    return v;
  }
};

// The getter gives the object's own list; the setter copies the strings into it.
struct StringsKind : NotOrdinal, ValueIn<&TPropValue::List> {
  static AnsiString TypeName(const TPropInfo*) { return "string list"; }
  static TPropValue Read(const TObject* Instance, const TPropInfo* Prop) {
    TPropValue v;
    // The strings are copied out, so the value does not follow later changes to the object's list.
    // Objects attached to the strings are not carried along.
    v.List = ListOf(static_cast<TStrings*>(Prop->GetObj(Instance)));
    return v;
  }
  static void Write(TObject* Instance, const TPropInfo* Prop, const TPropValue& Value) {
    // This list lives only until the function returns, so the property's setter must copy the
    // strings and not keep the pointer.
    TStringList list;
    for (const AnsiString& s : Value.List) list.Add(s);
    Prop->SetObj(Instance, &list);
  }
  static AnsiString Text(const TPropInfo*, const TPropValue& Value) { return ListText(Value.List); }
  static TPropValue Parse(const TObject*, const TPropInfo* Prop, const AnsiString& Text) {
    TPropValue v;
    try {
      v.List = ParseStringsText(Text);
    } catch (const EConvertError& e) {
      BadPropValue(Prop, Text, e.Message);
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
      v.List = ParseStringsText(Text);
    } catch (const EConvertError& e) {
      // Puts the name handed in by the reader before the message, because ParseStringsText does
      // not know which property it is parsing.
      throw EConvertError(Name + ": " + e.Message);
    }
    return v;
  }
};

// The comma expression exists for its assignments, which run when this constant is initialised;
// the final true merely gives it a value. Each row sits at the index of its TTypeKind.
[[maybe_unused]] const bool ComponentKindsSet = (PropKinds[tkMethod] = RowOf<MethodKind>(),
                                                 PropKinds[tkClass] = RowOf<ReferenceKind>(),
                                                 PropKinds[tkStrings] = RowOf<StringsKind>(), true);

}  // namespace
