// VCL35 classes: TPersistent, string lists, TComponent with ownership and design state,
// the class registry (virtual constructors by name) and the component palette. The form-file
// reader and writer of this unit are declared in filer.h.
#pragma once
#include "sysutils.h"
#include "typinfo.h"

#include <exception>
#include <initializer_list>
#include <map>
#include <vector>

VCL_ENUM(TComponentStateFlag, csLoading, csReading, csWriting, csDestroying, csDesigning)
typedef Set<TComponentStateFlag, csLoading, csDesigning> TComponentState;

class VCL_API TPersistent : public TObject {
  VCL_CLASS(TPersistent, TObject)
  // Copies Source into this object; the default raises EConvertError.
  virtual void Assign(TPersistent* Source);
};

// A list of strings, each with an optional object (not owned). Indexes are 0-based; an
// index outside 0..Count()-1 raises EStringListError.
class VCL_API TStrings : public TPersistent {
  VCL_CLASS(TStrings, TPersistent)
  virtual int Count() const = 0;
  virtual AnsiString Strings(int Index) const = 0;
  virtual TObject* Objects(int Index) const = 0;
  virtual void Put(int Index, const AnsiString& S) = 0;
  virtual void PutObject(int Index, TObject* AObject) = 0;
  virtual void InsertObject(int Index, const AnsiString& S, TObject* AObject) = 0;  // 0..Count()
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;

  int Add(const AnsiString& S) { return AddObject(S, nullptr); }
  virtual int AddObject(const AnsiString& S, TObject* AObject);
  void Insert(int Index, const AnsiString& S) { InsertObject(Index, S, nullptr); }
  void AddStrings(TStrings* Strings);
  virtual int IndexOf(const AnsiString& S) const;  // case ignored (AnsiCompareText); -1 if absent
  int IndexOfObject(TObject* AObject) const;
  // Source must be a TStrings; assigning a list to itself leaves it unchanged.
  void Assign(TPersistent* Source) override;
  // All strings, each followed by CR LF; SetText splits at CR LF, LF or CR.
  AnsiString Text() const;
  void SetText(const AnsiString& Value);
  // Brackets a run of changes: the first BeginUpdate and the last EndUpdate tell the list
  // (SetUpdateState), which may hold back what it shows until the end, as a list control's window
  // does. They nest; Assign, AddStrings and SetText bracket their changes themselves.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

 protected:
  // Updating true at the first BeginUpdate, false at the last EndUpdate; the default does nothing.
  virtual void SetUpdateState(bool Updating);

 private:
  int FUpdateCount = 0;
};

// A published TStrings* is a string list (tkStrings), not a reference.
constexpr TTypeKind PropKindOf(TStrings**) { return tkStrings; }

// A string list as a form file writes it: '(', then each string quoted on a line of its own, the
// last one followed by ')':  "(\r\n'one'\r\n'two')"; an empty list is "()".
VCL_API AnsiString StringsText(const TStrings* Strings);
// The strings of such a text, whatever its line breaks (CR LF, LF or CR); EConvertError when it
// is not one.
VCL_API std::vector<AnsiString> ParseStringsText(const AnsiString& Text);

class VCL_API TStringList : public TStrings {
  VCL_CLASS(TStringList, TStrings)
  TStringList();
  ~TStringList() override;
  int Count() const override;
  AnsiString Strings(int Index) const override;
  TObject* Objects(int Index) const override;
  void Put(int Index, const AnsiString& S) override;
  void PutObject(int Index, TObject* AObject) override;
  void InsertObject(int Index, const AnsiString& S, TObject* AObject) override;
  void Delete(int Index) override;
  void Clear() override;

 private:
  void CheckIndex(int Index) const;
  struct Item {
    AnsiString S;
    TObject* O;
  };
  std::vector<Item> FItems;
};

// A component: owned components are freed with their owner; Name is unique among the
// owner's components. A component created with an owner in the design state is in the
// design state too.
class VCL_API TComponent : public TPersistent {
  VCL_CLASS(TComponent, TPersistent)
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  // The default of the published Tag: the field starts with it and form files leave it out.
  static constexpr int DefaultTag = 0;

  TComponent* Owner() const { return FOwner; }
  AnsiString Name() const { return FName; }
  // A valid identifier or empty; EComponentError when invalid or taken by a sibling.
  virtual void SetName(const AnsiString& Value);
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

  TComponentState ComponentState() const { return FComponentState; }
  // Puts this component and, with Recursive, every component it owns into (or out of) the
  // design state.
  void SetDesigning(bool Value, bool Recursive = true);

  int ComponentCount() const { return int(FComponents.size()); }
  TComponent* Components(int Index) const;  // EListError outside 0..ComponentCount()-1
  TComponent* FindComponent(const AnsiString& Name) const;  // case ignored; null if none
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  void DestroyComponents();

  // Called once after a form file has set every property of the component.
  virtual void Loaded();
  // The component whose block holds this one in a form file (a control's parent), or null for
  // the root's block; a form file's reader places a component it creates inside the component
  // of the enclosing block. A control overrides both.
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent*) {}
  // Called on the root of a form file once the file is checked, before it sets the root's
  // properties: a root whose field starts elsewhere than at its property's default puts it
  // there, since the file leaves defaults out.
  virtual void BeginReading() {}
  // Called on the root once every property of the file is set and every reference resolved,
  // before any Loaded: a root checks here that what its Loaded will do with the values can be
  // done (a form that scales to its monitor's DPI, that no edge leaves the range). An exception
  // fails the read; an EPropertyRangeError names the line that gave its property.
  virtual void EndReading() {}

  // Event handlers that form files refer to by name (see filer.h). The root component of a
  // form file provides them:  PublishMethod<TNotifyEvent>("FormPaint", Bind<&TMyForm::Paint>(this));
  template <class Event>
  void PublishMethod(const AnsiString& Name, const Event& Handler) {
    DefineMethod(Name, Handler.Method(), typeid(Event).name());
  }
  void DefineMethod(const AnsiString& Name, const TMethod& Method, const char* EventType);
  // Looks a handler up by name (case ignored); EventType is null when not found.
  bool FindMethod(const AnsiString& Name, TMethod& Method, const char*& EventType) const;
  // The name under which Method was published, or "".
  AnsiString MethodName(const TMethod& Method) const;

  // Internal: the reader and writer mark components while they work.
  void SetStateFlag(TComponentStateFlag Flag, bool On);

 private:
  struct MethodEntry {
    AnsiString Name;
    TMethod Method;
    const char* EventType;
  };
  TComponent* FOwner = nullptr;
  AnsiString FName;
  int FTag = DefaultTag;
  TComponentState FComponentState;
  std::vector<TComponent*> FComponents;
  std::vector<MethodEntry> FMethods;
};

typedef TClass TComponentClass;

// The metaclass's virtual constructor of a component class that can be built from an owner.
namespace vcl_detail {
template <class C>
struct Factory<C, std::enable_if_t<std::is_base_of_v<TComponent, C> && !std::is_abstract_v<C> &&
                                   std::is_constructible_v<C, TComponent*>>> {
  static TObject* Create(TObject* Owner) { return new C(static_cast<TComponent*>(Owner)); }
};
}  // namespace vcl_detail

// A property value that cannot stand, an edge scaled out of int's range say: an EInvalidOperation
// that names the component and the property, so that a form file's reader can name the line that
// gave the value.
class VCL_API EPropertyRangeError : public EInvalidOperation {
 public:
  EPropertyRangeError(const AnsiString& Msg, TComponent* AComponent, const AnsiString& APropName)
      : EInvalidOperation(Msg), Component(AComponent), PropName(APropName) {}
  ~EPropertyRangeError() override;
  TComponent* Component;
  AnsiString PropName;
};

// The units above reach streaming and are reached from it through these, which they fill in as
// they start, as the forms unit fills FindGlobalComponent; a null entry is done without.
// The form of that name, for a reference qualified by it ("Form2.Button1").
extern VCL_API TComponent* (*FindGlobalComponent)(const AnsiString& Name);
// Whether a component of class Child may sit inside the block of a Holder in a form file (a
// control only inside a windowed control); null lets every component hold any.
extern VCL_API bool (*CanHoldChild)(TClass Holder, TClass Child);
// An exception that has no caller to go to (one from a message handler, or from a reference
// resolved for a read that has returned): the application's HandleException.
extern VCL_API void (*ApplicationHandleException)(std::exception_ptr Fault, const char* Where);

// The class registry: form files create components by their registered class names.
VCL_API void RegisterClass(TClass AClass);
VCL_API void RegisterClasses(std::initializer_list<TClass> Classes);
VCL_API void UnRegisterClass(TClass AClass);
VCL_API TClass GetClass(const AnsiString& ClassName);   // case ignored; null if unknown
VCL_API TClass FindClass(const AnsiString& ClassName);  // EClassNotFound if unknown
// The virtual constructor: a new component of AClass owned by Owner. EInvalidOperation for
// a class without a factory (abstract, or not a component).
VCL_API TComponent* CreateComponent(TClass AClass, TComponent* Owner);

// The component palette: pages in order of first registration, classes in order within a
// page. RegisterComponents also registers each class.
struct TPalettePage {
  AnsiString Name;
  std::vector<TClass> Classes;
};
VCL_API void RegisterComponents(const AnsiString& Page, std::initializer_list<TClass> Classes);
VCL_API void RegisterComponents(const AnsiString& Page, const TClass* Classes, int Count);
VCL_API std::vector<TPalettePage> GetPalette();
VCL_API void ClearPalette();
// Drops every class (registry and palette) whose metaclass lives in Module.
VCL_API void UnRegisterModuleClasses(HMODULE Module);
