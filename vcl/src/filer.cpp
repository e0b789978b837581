// Form files of VCL35: writes a component tree with its non-default published properties
// as text, and reads it back in three steps (parse, check, build) so that a bad file
// leaves nothing behind. Controls and forms are reached only through TComponent's virtual
// parent members and the entries the units above fill in (classes.h).
#include "classes_internal.h"
#include "propkinds.h"
#include "vcl/filer.h"

#include <cstdio>
#include <memory>
#include <algorithm>
#include <utility>

namespace {

// ---------------------------------------------------------------------------------------
// Writing

bool IsControlInside(TComponent* c, TComponent* block, TComponent* root) {
  TComponent* parent = c->GetParentComponent();
  // A parent outside the file cannot hold it there: such a component sits at the root.
  if (!parent || (parent != root && parent->Owner() != root)) parent = root;
  return parent == block;
}

// depth counts from 0 at the root; the reader refuses a block at FormFileNestingLimit.
void WriteObject(std::string& out, TComponent* c, TComponent* root, int depth) {
  if (depth + 1 >= FormFileNestingLimit)
    throw EFilerError("Cannot write " + c->ClassName() + " " + c->Name() + ": nested " +
                      IntToStr(FormFileNestingLimit) +
                      " deep, and a form file holds objects at most " +
                      IntToStr(FormFileNestingLimit - 1) + " deep");
  std::string indent(depth * 2, ' ');
  out += indent + "object ";
  if (!c->Name().IsEmpty()) out += c->Name().StdString() + ": ";
  out += c->ClassName().StdString() + "\r\n";
  for (const TPropInfo* p : GetPropList(c->ClassType())) {
    const TPropKind& kind = PropKinds[p->Kind];
    TPropValue v = kind.Read(c, p);
    if (p->HasDefault && kind.IsDefault(p, v)) continue;
    // Empty for an event without a handler the root publishes, or a reference the file cannot
    // name.
    AnsiString value = kind.FormText(root, p, v);
    if (value.IsEmpty()) continue;
    std::string text = value.StdString();
    // A string list's strings stand one a line, indented below the property's name.
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2 + depth * 2 + 4)
      text.insert(at + 2, indent + "    ");
    out += indent + "  " + p->Name + " = " + text + "\r\n";
  }
  for (int i = 0; i < root->ComponentCount(); ++i) {
    TComponent* k = root->Components(i);
    if (k != c && IsControlInside(k, c, root)) WriteObject(out, k, root, depth + 1);
  }
  out += indent + "end\r\n";
}

// ---------------------------------------------------------------------------------------
// References to components of other forms

// A reference read as "Form2.Button1" while no form of that name existed. It waits here until
// a later read brings the form; CheckFormReferences gives it up with an error. Its component's
// destruction drops it.
struct FormReference {
  TComponent* Instance;
  const TPropInfo* Info;
  AnsiString FormName, Name;
  AnsiString Source;
  int Line;
};

// Never freed: components destroyed while the process ends still look here.
std::vector<FormReference>& PendingFormReferences() {
  static auto* list = new std::vector<FormReference>;
  return *list;
}

EFormFileError ReferenceError(const FormReference& r, const AnsiString& msg) {
  return EFormFileError(r.Source + " line " + IntToStr(r.Line) + ": " + msg, r.Line);
}

// Sets the reference when its form exists: true once it is done with, set or failed (the
// failure in error); false while the form is missing.
bool ResolveFormReference(const FormReference& r, AnsiString& error) {
  TComponent* form = FindGlobalComponent ? FindGlobalComponent(r.FormName) : nullptr;
  if (!form) return false;
  TComponent* ref = form->FindComponent(r.Name);
  if (!ref) {
    error = "form " + r.FormName + " has no component named " + r.Name + " for " + r.Info->Name;
    return true;
  }
  if (!ref->InheritsFrom(r.Info->RefClass())) {
    error = r.FormName + "." + r.Name + " is a " + ref->ClassName() + ", which " + r.Info->Name +
            " cannot refer to";
    return true;
  }
  try {
    r.Info->SetObj(r.Instance, ref);
  } catch (const std::exception& e) {
    error = e.what();
  }
  return true;
}

// Resolves every waiting reference whose form exists now. A failure among them belongs to an
// earlier read, which has returned: it goes to the application, as a handler's exception does.
void ResolvePendingFormReferences() {
  auto& pending = PendingFormReferences();
  for (size_t i = 0; i < pending.size();) {
    FormReference r = pending[i];
    AnsiString error;
    if (!ResolveFormReference(r, error)) {
      ++i;
      continue;
    }
    pending.erase(pending.begin() + i);
    if (!error.IsEmpty() && ApplicationHandleException)
      ApplicationHandleException(std::make_exception_ptr(ReferenceError(r, error)),
                                 "a form reference");
  }
}

// ---------------------------------------------------------------------------------------
// Reading: the parsed tree

struct PropNode {
  int Line;
  AnsiString Name;
  AnsiString Text;
  const TPropInfo* Info = nullptr;
  TPropValue Value;  // of Text, once checked
};

struct ObjectNode {
  int Line;
  AnsiString Name;
  AnsiString ClassName;
  TClass Class = nullptr;
  std::vector<PropNode> Props;
  std::vector<std::unique_ptr<ObjectNode>> Children;
};

class Reader {
 public:
  explicit Reader(const AnsiString& Source) : FSource(Source) {}

  [[noreturn]] void Fail(int line, const AnsiString& msg) const {
    throw EFormFileError(FSource + " line " + IntToStr(line) + ": " + msg, line);
  }

  std::unique_ptr<ObjectNode> Parse(const AnsiString& text);
  void CheckClasses(ObjectNode& node, ObjectNode* enclosing);
  void CheckContent(ObjectNode& node, TComponent* root, std::vector<AnsiString>& names);
  void Build(ObjectNode& node, TComponent* self, TComponent* root, TComponent* parent,
             std::vector<TComponent*>& created);
  void ResolveReferences(TComponent* root);
  // The root's EndReading; a value it refuses fails on the line that gave it.
  void EndReading(TComponent* root);
  // The references to forms that do not exist yet, to wait once the read has succeeded.
  std::vector<FormReference> FWaiting;

 private:
  AnsiString FSource;
  // References to components by name, set once the whole tree is built (a reference may name
  // a component that comes later in the file).
  struct ReferenceFixup {
    TComponent* Instance;
    const TPropInfo* Info;
    AnsiString Name;
    int Line;
  };
  std::vector<ReferenceFixup> FFixups;
  // Each component built, with its block.
  std::vector<std::pair<TComponent*, const ObjectNode*>> FBuilt;
};

// Whether a line of a string list's value ends the list: its last character is a ')' outside
// any quoted string.
bool ClosesList(const AnsiString& line) {
  bool quoted = false;
  for (int i = 1; i <= line.Length(); ++i)
    if (line[i] == '\'') quoted = !quoted;
  return !quoted && !line.IsEmpty() && line[line.Length()] == ')';
}

// The first word of a line and the rest after it.
void SplitWord(const AnsiString& line, AnsiString& word, AnsiString& rest) {
  int i = 1;
  while (i <= line.Length() && line[i] != ' ' && line[i] != '\t') ++i;
  word = line.SubString(1, i - 1);
  rest = Trim(line.SubString(i, line.Length()));
}

std::unique_ptr<ObjectNode> Reader::Parse(const AnsiString& text) {
  std::unique_ptr<ObjectNode> root;
  std::vector<ObjectNode*> open;
  const std::string& s = text.StdString();
  size_t pos = 0;
  int line = 0;
  auto next = [&]() {
    size_t nl = s.find('\n', pos);
    std::string raw = s.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? s.size() : nl + 1;
    ++line;
    return Trim(AnsiString(raw));
  };
  while (pos < s.size()) {
    AnsiString l = next();
    if (l.IsEmpty()) continue;
    if (root && open.empty()) Fail(line, "text after the end of the root object");
    AnsiString word, rest;
    SplitWord(l, word, rest);
    if (SameText(word, "object")) {
      auto node = std::make_unique<ObjectNode>();
      node->Line = line;
      int colon = rest.Pos(":");
      if (colon) {
        node->Name = Trim(rest.SubString(1, colon - 1));
        node->ClassName = Trim(rest.SubString(colon + 1, rest.Length()));
        if (!IsIdent(node->Name)) Fail(line, "'" + node->Name + "' is not a valid component name");
      } else {
        node->ClassName = rest;
      }
      if (!IsIdent(node->ClassName))
        Fail(line, "'" + node->ClassName + "' is not a valid class name");
      // Refused before the tree grows deeper, so every later walk over it stays shallow.
      if (static_cast<int>(open.size()) + 1 >= FormFileNestingLimit)
        Fail(line, "object " + node->ClassName + " would nest " + IntToStr(FormFileNestingLimit) +
                       " deep; a form file nests objects at most " +
                       IntToStr(FormFileNestingLimit - 1) + " deep");
      ObjectNode* raw_node = node.get();
      if (open.empty())
        root = std::move(node);
      else
        open.back()->Children.push_back(std::move(node));
      open.push_back(raw_node);
    } else if (SameText(l, "end")) {
      if (open.empty()) Fail(line, "'end' without an open object");
      open.pop_back();
    } else {
      if (open.empty()) Fail(line, "the form file must begin with 'object'");
      int eq = l.Pos("=");
      if (!eq) Fail(line, "expected 'object', 'end' or 'Property = value'");
      PropNode p;
      p.Line = line;
      p.Name = Trim(l.SubString(1, eq - 1));
      p.Text = Trim(l.SubString(eq + 1, l.Length()));
      if (!IsIdent(p.Name)) Fail(line, "'" + p.Name + "' is not a valid property name");
      if (p.Text.IsEmpty()) Fail(line, "property " + p.Name + " has no value");
      // A string list goes on over the following lines, one quoted string a line, up to ')'.
      if (p.Text[1] == '(' && !ClosesList(p.Text)) {
        for (;;) {
          if (pos >= s.size()) Fail(p.Line, "the list of " + p.Name + " has no closing ')'");
          AnsiString item = next();
          if (item.IsEmpty()) continue;
          p.Text += "\n" + item;
          bool closes = ClosesList(item);
          if (closes) item = Trim(item.SubString(1, item.Length() - 1));
          if (!item.IsEmpty()) {
            try {
              ParseStrText(item);
            } catch (const EConvertError&) {
              Fail(line, item + " is not a quoted string, in the list of " + p.Name);
            }
          }
          if (closes) break;
        }
      }
      open.back()->Props.push_back(p);
    }
  }
  if (!root) Fail(1, "the form file holds no object");
  if (!open.empty())
    Fail(open.back()->Line, "object " + open.back()->ClassName + " has no matching 'end'");
  return root;
}

// Classes are checked before anything is created, the root included.
void Reader::CheckClasses(ObjectNode& node, ObjectNode* enclosing) {
  if (!node.Class) {
    node.Class = GetClass(node.ClassName);
    if (!node.Class) Fail(node.Line, "class " + node.ClassName + " is not registered");
  }
  if (!node.Class->InheritsFrom(TComponent::StaticClass()))
    Fail(node.Line, node.ClassName + " is not a component class");
  if (enclosing && !node.Class->Create)
    Fail(node.Line, "class " + node.ClassName + " cannot be created");
  if (enclosing && CanHoldChild && !CanHoldChild(enclosing->Class, node.Class))
    Fail(node.Line, node.ClassName + " is a control and cannot be placed inside " +
                        enclosing->ClassName + ", which holds no controls");
  for (auto& child : node.Children) CheckClasses(*child, &node);
}

// Properties, values, handlers and names, checked against the root that will hold them.
void Reader::CheckContent(ObjectNode& node, TComponent* root, std::vector<AnsiString>& names) {
  for (size_t i = 0; i < node.Props.size(); ++i) {
    PropNode& p = node.Props[i];
    p.Info = GetPropInfo(node.Class, p.Name);
    if (!p.Info) Fail(p.Line, AnsiString(node.Class->Name) + " has no property " + p.Name);
    for (size_t j = 0; j < i; ++j)
      if (node.Props[j].Info == p.Info) Fail(p.Line, "property " + p.Name + " is given twice");
    try {
      p.Value = PropKinds[p.Info->Kind].FormParse(root, p.Info, p.Name, p.Text);
    } catch (const EConvertError& e) {
      Fail(p.Line, e.Message);
    }
  }
  for (auto& child : node.Children) {
    if (!child->Name.IsEmpty()) {
      for (const AnsiString& n : names)
        if (SameText(n, child->Name))
          Fail(child->Line, "a component named " + child->Name + " already exists");
      names.push_back(child->Name);
    }
    CheckContent(*child, root, names);
  }
}

void Reader::Build(ObjectNode& node, TComponent* self, TComponent* root, TComponent* parent,
                   std::vector<TComponent*>& created) {
  int line = node.Line;
  try {
    if (!self) {
      self = CreateComponent(node.Class, root);
      created.push_back(self);
      self->SetStateFlag(csLoading, true);
      self->SetStateFlag(csReading, true);
      self->SetName(node.Name);
      if (parent) self->SetParentComponent(parent);
    }
    FBuilt.emplace_back(self, &node);
    for (const PropNode& p : node.Props) {
      line = p.Line;
      // A reference may name a component later in the file: it is set once all are built.
      if (p.Info->Kind == tkClass)
        FFixups.push_back({self, p.Info, p.Value.Str, p.Line});
      else
        PropKinds[p.Info->Kind].Write(self, p.Info, p.Value);
    }
  } catch (const EFormFileError&) {
    throw;
  } catch (const std::exception& e) {
    Fail(line, e.what());
  }
  for (auto& child : node.Children) Build(*child, nullptr, root, self, created);
}

void Reader::ResolveReferences(TComponent* root) {
  for (const ReferenceFixup& f : FFixups) {
    AnsiString formName, name = f.Name;
    if (SplitQualified(f.Name, formName, name) && !SameText(formName, root->Name())) {
      // A component of another form: set now when that form exists, else once it does.
      FormReference r{f.Instance, f.Info, formName, name, FSource, f.Line};
      AnsiString error;
      if (!ResolveFormReference(r, error))
        FWaiting.push_back(r);
      else if (!error.IsEmpty())
        Fail(f.Line, error);
      continue;
    }
    TComponent* ref = SameText(root->Name(), name) ? root : root->FindComponent(name);
    if (!ref) Fail(f.Line, "no component named " + f.Name + " for " + f.Info->Name);
    if (!ref->InheritsFrom(f.Info->RefClass()))
      Fail(f.Line,
           f.Name + " is a " + ref->ClassName() + ", which " + f.Info->Name + " cannot refer to");
    try {
      f.Info->SetObj(f.Instance, ref);
    } catch (const std::exception& e) {
      Fail(f.Line, e.what());
    }
  }
  FFixups.clear();
}

void Reader::EndReading(TComponent* root) {
  try {
    root->EndReading();
  } catch (const EPropertyRangeError& e) {
    // The line of the property when the file gives it, else the line of the component's block.
    int line = FBuilt.empty() ? 1 : FBuilt.front().second->Line;
    for (const auto& [component, node] : FBuilt) {
      if (component != e.Component) continue;
      line = node->Line;
      for (const PropNode& p : node->Props)
        if (SameText(p.Name, e.PropName)) line = p.Line;
    }
    Fail(line, e.Message);
  }
}

// The published values of a component, so a failed read can give them back.
struct Snapshot {
  AnsiString Name;
  std::vector<std::pair<const TPropInfo*, TPropValue>> Values;

  explicit Snapshot(TComponent* c) : Name(c->Name()) {
    for (const TPropInfo* p : GetPropList(c->ClassType()))
      Values.emplace_back(p, PropKinds[p->Kind].Read(c, p));
  }
  void Restore(TComponent* c) const {
    for (const auto& [info, value] : Values) {
      try {
        PropKinds[info->Kind].Write(c, info, value);
      } catch (...) {
      }
    }
    try {
      c->SetName(Name);
    } catch (...) {
    }
  }
};

// Reads Text into Root (given) or into a new root of the file's class (Root null).
TComponent* ReadTree(const AnsiString& Text, const AnsiString& Source, TComponent* Root,
                     TComponent* Owner) {
  Reader reader(Source);
  std::unique_ptr<ObjectNode> tree = reader.Parse(Text);
  if (Root) {
    // A form class reads the file of its own class or of a base: the designer writes a TForm,
    // the application reads it into its TMainForm. The properties are those of Root's class.
    TClass c = Root->ClassType();
    while (c && !SameText(tree->ClassName, c->Name)) c = c->Parent;
    if (!c)
      reader.Fail(tree->Line, "the form file holds a " + tree->ClassName + ", not a " +
                                  Root->ClassName() + " or a class it derives from");
    tree->Class = Root->ClassType();
    Owner = Root->Owner();
  }
  reader.CheckClasses(*tree, nullptr);
  if (!Root && !tree->Class->Create)
    reader.Fail(tree->Line, "class " + tree->ClassName + " cannot be created");
  if (Owner && !tree->Name.IsEmpty()) {
    TComponent* other = Owner->FindComponent(tree->Name);
    if (other && other != Root)
      reader.Fail(tree->Line, "a component named " + tree->Name + " already exists");
  }

  // The root exists from here on: its constructor publishes the handlers the file names.
  bool ownRoot = Root == nullptr;
  std::unique_ptr<Snapshot> before;
  std::vector<TComponent*> created;
  TComponent* root = Root;
  try {
    if (ownRoot) {
      root = CreateComponent(tree->Class, Owner);
    } else {
      before = std::make_unique<Snapshot>(root);
    }
    std::vector<AnsiString> names;
    for (int i = 0; i < root->ComponentCount(); ++i)
      if (!root->Components(i)->Name().IsEmpty()) names.push_back(root->Components(i)->Name());
    reader.CheckContent(*tree, root, names);

    root->SetStateFlag(csLoading, true);
    root->SetStateFlag(csReading, true);
    if (!tree->Name.IsEmpty() || ownRoot) root->SetName(tree->Name);
    root->BeginReading();
    reader.Build(*tree, root, root, nullptr, created);
    reader.ResolveReferences(root);
    reader.EndReading(root);
  } catch (...) {
    // Children first: each was created after the one that holds it.
    for (auto it = created.rbegin(); it != created.rend(); ++it) delete *it;
    if (ownRoot) {
      delete root;
    } else if (before) {
      before->Restore(root);
      root->SetStateFlag(csLoading, false);
      root->SetStateFlag(csReading, false);
    }
    throw;
  }
  root->SetStateFlag(csReading, false);
  root->Loaded();
  for (TComponent* c : created) {
    c->SetStateFlag(csReading, false);
    c->Loaded();
  }
  // This root may be the form that earlier reads were waiting for.
  auto& pending = PendingFormReferences();
  pending.insert(pending.end(), reader.FWaiting.begin(), reader.FWaiting.end());
  ResolvePendingFormReferences();
  return root;
}

AnsiString ReadFile(const AnsiString& FileName) {
  FILE* f = std::fopen(FileName.c_str(), "rb");
  if (!f) throw EFilerError("Cannot open file " + FileName);
  std::string data;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) throw EFilerError("Cannot read file " + FileName);
  return AnsiString(std::move(data));
}

}  // namespace

namespace {
// A component being destroyed takes its waiting references with it.
void DropFormReferences(TComponent* Instance) {
  auto& pending = PendingFormReferences();
  pending.erase(
      std::remove_if(pending.begin(), pending.end(),
                     [Instance](const FormReference& r) { return r.Instance == Instance; }),
      pending.end());
}
[[maybe_unused]] const bool DestroyedHandlerSet =
    (SetComponentDestroyedHandler(&DropFormReferences), true);
}  // namespace

void CheckFormReferences() {
  ResolvePendingFormReferences();
  auto& pending = PendingFormReferences();
  if (pending.empty()) return;
  const FormReference first = pending.front();
  const size_t others = pending.size() - 1;
  pending.clear();
  AnsiString msg = "no form named " + first.FormName + " for " + first.Info->Name + " (" +
                   first.FormName + "." + first.Name + ")";
  if (others)
    msg += FormatStr("; %u more references to missing forms were dropped", unsigned(others));
  throw ReferenceError(first, msg);
}

AnsiString ComponentToText(TComponent* Root) {
  std::string out;
  WriteObject(out, Root, Root, 0);
  return AnsiString(std::move(out));
}

void WriteComponentFile(const AnsiString& FileName, TComponent* Root) {
  AnsiString text = ComponentToText(Root);
  FILE* f = std::fopen(FileName.c_str(), "wb");
  if (!f) throw EFilerError("Cannot create file " + FileName);
  bool ok = std::fwrite(text.c_str(), 1, text.Length(), f) == size_t(text.Length());
  ok = std::fclose(f) == 0 && ok;
  if (!ok) throw EFilerError("Cannot write file " + FileName);
}

TComponent* TextToComponent(const AnsiString& Text, TComponent* Owner) {
  return ReadTree(Text, "Form file", nullptr, Owner);
}

TComponent* ReadComponentFile(const AnsiString& FileName, TComponent* Owner) {
  return ReadTree(ReadFile(FileName), FileName, nullptr, Owner);
}

void TextIntoComponent(const AnsiString& Text, TComponent* Root) {
  ReadTree(Text, "Form file", Root, nullptr);
}

void ReadComponentFileInto(const AnsiString& FileName, TComponent* Root) {
  ReadTree(ReadFile(FileName), FileName, Root, nullptr);
}
