// String lists, components (ownership, names, design state), sets, events, the class
// registry and the palette.
#include <gtest/gtest.h>

#include <vector>

#include "vcl.h"

// With two strings the valid indexes are 0 and 1, so -1, 2 and 100 try just below the range,
// exactly Count and far past it. Reading, writing and deleting all have to refuse them.
TEST(StringListTest, IndexOutsideTheListRaisesStringListError) {
  TStringList list;
  list.Add("a");
  list.Add("b");
  TObject marker;
  for (int bad : {-1, 2, 100}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(list.Strings(bad), EStringListError);
    EXPECT_THROW(list.Objects(bad), EStringListError);
    EXPECT_THROW(list.Put(bad, "x"), EStringListError);
    EXPECT_THROW(list.PutObject(bad, &marker), EStringListError);
    EXPECT_THROW(list.Delete(bad), EStringListError);
  }
  // Insert takes one position more than the accessors, 0 to Count: with two strings, 3 throws
  // while 2 appends.
  EXPECT_THROW(list.Insert(3, "x"), EStringListError);
  EXPECT_NO_THROW(list.Insert(2, "c"));  // Count itself is where Add inserts
  // Two Adds and one accepted Insert give 3, so none of the refused calls above changed the list.
  EXPECT_EQ(list.Count(), 3);
  // The index exception is a list error too, which TGLICDList's callers may catch.
  EXPECT_THROW(TStringList().Strings(0), EListError);
}

// The objects are locals of the test, so the list may only hold their addresses: freeing them in
// Delete, Clear or its destructor would destroy stack objects.
TEST(StringListTest, ObjectsTravelWithTheirStrings) {
  TStringList list;
  TObject one, two;
  EXPECT_EQ(list.AddObject("one", &one), 0);
  EXPECT_EQ(list.AddObject("two", &two), 1);
  // Inserting at 0 moves "one" to 1 and "two" to 2. Each pointer has to move with its string, and
  // the new entry starts with a null object.
  list.Insert(0, "zero");
  EXPECT_EQ(list.Objects(0), nullptr);
  EXPECT_EQ(list.Objects(2), &two);
  // Clears the pointer only. The string "two" stays, and IndexOf finds it at 1 once "zero" is
  // deleted.
  list.PutObject(2, nullptr);
  EXPECT_EQ(list.Objects(2), nullptr);
  list.Delete(0);
  EXPECT_EQ(list.Strings(0), "one");
  EXPECT_EQ(list.Objects(0), &one);
  EXPECT_EQ(list.IndexOf("TWO"), 1);  // case ignored
  EXPECT_EQ(list.IndexOf("three"), -1);
  EXPECT_EQ(list.IndexOfObject(&one), 0);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringListTest, AssignCopiesAndIsSafeOnItself) {
  TStringList a, b;
  TObject o;
  a.AddObject("x", &o);
  a.Add("y");
  b.Add("old");
  // Assign replaces and does not append: "old" is gone and Count is 2, not 3. The object pointers
  // are copied with the strings.
  b.Assign(&a);
  ASSERT_EQ(b.Count(), 2);
  EXPECT_EQ(b.Strings(1), "y");
  EXPECT_EQ(b.Objects(0), &o);
  // Clearing the target before copying would empty the source as well here, since both are the
  // same list.
  a.Assign(&a);
  EXPECT_EQ(a.Count(), 2);
  EXPECT_EQ(a.Strings(0), "x");
  // Appending a list to itself has to stop at the count it started with, 2 + 2 = 4. A loop that
  // reads Count afresh each time would chase its own additions.
  a.AddStrings(&a);
  EXPECT_EQ(a.Count(), 4);
  TComponent notStrings(nullptr);
  // A plain TComponent has no strings to give. The count is still 4 afterwards, so the refusal
  // comes before anything is cleared.
  EXPECT_THROW(a.Assign(&notStrings), EConvertError);
  EXPECT_EQ(a.Count(), 4);
}

TEST(StringListTest, TextSplitsAtLineBreaks) {
  TStringList list;
  // CR LF, LF and CR each end a line, and CR LF counts as one break; taken as two it would leave
  // an empty string after "a" and a count of 5. Text writes CR LF after every string, even the
  // last, which had no break in the input.
  list.SetText("a\r\nb\nc\rd");
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Strings(3), "d");
  EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n");
}

namespace {
// Raised by the constructor and lowered by the destructor of TProbe. Several tests share it, so a
// test sets it to 0 before counting.
int LiveProbes = 0;
class TProbe : public TComponent {
  // The constructor below is called from outside the class with no access label in sight, so this
  // macro has to leave the access public.
  VCL_CLASS(TProbe, TComponent)
  explicit TProbe(TComponent* AOwner) : TComponent(AOwner) { ++LiveProbes; }
  ~TProbe() override { --LiveProbes; }
};
}  // namespace
VCL_DEFINE_CLASS(TProbe)

TEST(ComponentTest, OwnedComponentsAreFreedWithTheirOwner) {
  // Two levels are built: owner owns a and one sibling, and a owns the fourth probe.
  // ComponentCount covers direct children only, hence 2 and not 3.
  LiveProbes = 0;
  auto* owner = new TProbe(nullptr);
  auto* a = new TProbe(owner);
  new TProbe(a);
  new TProbe(owner);
  EXPECT_EQ(LiveProbes, 4);
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(a->Owner(), owner);
  // Takes its own child along, 4 - 2 = 2. Had it stayed in the owner's list, deleting the owner
  // would free it a second time.
  delete a;  // leaves its owner's list
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(LiveProbes, 2);
  delete owner;
  EXPECT_EQ(LiveProbes, 0);
}

TEST(ComponentTest, NamesAreIdentifiersAndUniqueAmongSiblings) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName("Drevik1");
  EXPECT_THROW(b->SetName("drevik1"), EComponentError);  // case ignored
  for (const char* bad : {"1abc", "a b", "a-b", "ä"})
    EXPECT_THROW(b->SetName(bad), EComponentError) << bad;
  // A refused name leaves the old one in place, here still the empty one.
  EXPECT_EQ(b->Name(), "");
  b->SetName("Drevik2");
  EXPECT_EQ(owner.FindComponent("DREVIK2"), b);
  EXPECT_EQ(owner.FindComponent("nothing"), nullptr);
  EXPECT_EQ(a->ClassName(), "TComponent");
}

TEST(ComponentTest, DesignStateReachesTheWholeTreeAndNewComponents) {
  TComponent root(nullptr);
  auto* child = new TComponent(&root);
  auto* grandchild = new TComponent(child);
  EXPECT_FALSE(root.ComponentState().Contains(csDesigning));
  root.SetDesigning(true);
  EXPECT_TRUE(child->ComponentState().Contains(csDesigning));
  EXPECT_TRUE(grandchild->ComponentState().Contains(csDesigning));
  // Created after SetDesigning, so it can only have the state from its owner, at construction.
  auto* later = new TComponent(&root);
  EXPECT_TRUE(later->ComponentState().Contains(csDesigning));
  root.SetDesigning(false);
  EXPECT_FALSE(later->ComponentState().Contains(csDesigning));
}

// The members run from t0 = 0 to t12 = 12. The set needs 13 bits, so the second byte is used for
// t8 to t12.
VCL_ENUM(TThirteen, t0, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12)
typedef Set<TThirteen, t0, t12> TThirteens;

TEST(SetTest, ThirteenMembersInTwoBytesMemberNIsBitNMod8OfByteNDiv8) {
  static_assert(sizeof(TThirteens) == 2, "13 members fit in 2 bytes");
  static_assert(sizeof(TThirteen) == 1, "an enumeration is one byte");
  TThirteens s;
  // t0 is bit 0 of byte 0, 0x01. t9 is bit 1 of byte 1, 0x02, and t12 is bit 4 of byte 1, 0x10.
  s << t0 << t9 << t12;
  EXPECT_EQ(s.Data()[0], 0x01);
  EXPECT_EQ(s.Data()[1], 0x02 | 0x10);
  EXPECT_TRUE(s.Contains(t9));
  EXPECT_FALSE(s.Contains(t8));
  s >> t9;
  EXPECT_EQ(s.Data()[1], 0x10);
  EXPECT_EQ(TThirteens::FromMask(s.ToMask()), s);
  EXPECT_NE(s, TThirteens());
  EXPECT_TRUE(TThirteens().Empty());
  // The null pointer is there for its type alone, which selects the enumeration. ValueOf ignores
  // case, as "T3" shows.
  EXPECT_EQ(EnumInfo(static_cast<TThirteen*>(nullptr))->Name(12), "t12");
  EXPECT_EQ(EnumInfo(static_cast<TThirteen*>(nullptr))->ValueOf("T3"), 3);
}

namespace {
struct Listener {
  int Calls = 0;
  TObject* LastSender = nullptr;
  AnsiString LastText;
  void Notify(TObject* Sender) {
    ++Calls;
    LastSender = Sender;
  }
  void Error(TObject* Sender, const AnsiString& Text) {
    LastSender = Sender;
    LastText = Text;
  }
};
VCL_EVENT_TYPE(TTextEvent, TObject* Sender, AnsiString Text)
}  // namespace

TEST(EventTest, AssignedMeansCodeIsSetAndUnassignedIsSkipped) {
  Listener l;
  TNotifyEvent e;
  EXPECT_FALSE(Assigned(e));
  e(nullptr);  // skipped
  // The event keeps the address of l, not a copy, so the listener has to outlive each call through
  // the event.
  e = Bind<&Listener::Notify>(&l);
  EXPECT_TRUE(Assigned(e));
  TObject sender;
  e(&sender);
  EXPECT_EQ(l.Calls, 1);
  EXPECT_EQ(l.LastSender, &sender);
  // A member taking const AnsiString& binds to an event passing AnsiString by value.
  TTextEvent t = Bind<&Listener::Error>(&l);
  t(&sender, "no driver");
  EXPECT_EQ(l.LastText, "no driver");
  // Code and data as plain values, for events stored or compared.
  TMethod m = t.Method();
  EXPECT_EQ(m.Data, &l);
  EXPECT_EQ(TTextEvent::FromMethod(m), t);
  // A lambda without captures serves as the code, and the data pointer comes back as its first
  // argument. One call earlier plus 10 makes 11.
  TNotifyEvent lambda(&l, [](void* self, TObject*) { static_cast<Listener*>(self)->Calls += 10; });
  lambda(nullptr);
  EXPECT_EQ(l.Calls, 11);
}

TEST(RegistryTest, ClassesAreFoundByNameAndBuiltByTheirFactory) {
  RegisterClass(TProbe::StaticClass());
  EXPECT_EQ(FindClass("tprobe"), TProbe::StaticClass());
  EXPECT_EQ(GetClass("TNoSuchClass"), nullptr);
  EXPECT_THROW(FindClass("TNoSuchClass"), EClassNotFound);
  TComponent owner(nullptr);
  LiveProbes = 0;
  TComponent* c = CreateComponent(FindClass("TProbe"), &owner);
  EXPECT_EQ(c->ClassName(), "TProbe");
  EXPECT_EQ(c->Owner(), &owner);
  EXPECT_EQ(LiveProbes, 1);
  EXPECT_TRUE(c->InheritsFrom(TComponent::StaticClass()));
  EXPECT_FALSE(c->InheritsFrom(TControl::StaticClass()));
  // Abstract classes have no factory.
  EXPECT_THROW(CreateComponent(TStrings::StaticClass(), nullptr), EInvalidOperation);
  // The registry is global, so the class is taken out again before other tests look at it.
  UnRegisterClass(TProbe::StaticClass());
  EXPECT_EQ(GetClass("TProbe"), nullptr);
}

TEST(PaletteTest, PagesAndClassesKeepTheirRegistrationOrder) {
  // The palette is global too; pages left from earlier registrations would upset the counts below.
  ClearPalette();
  RegisterComponents("Ostrim", {TProbe::StaticClass(), TComponent::StaticClass()});
  RegisterComponents("Other", {TWinControl::StaticClass()});
  RegisterComponents("ostrim",
                     {TProbe::StaticClass(), TForm::StaticClass()});  // same page, no duplicate
  std::vector<TPalettePage> palette = GetPalette();
  ASSERT_EQ(palette.size(), 2u);
  // Page names match without regard to case and keep their first spelling, so the third call adds
  // TForm alone to "Ostrim": 2 + 1 = 3 classes.
  EXPECT_EQ(palette[0].Name, "Ostrim");
  ASSERT_EQ(palette[0].Classes.size(), 3u);
  EXPECT_EQ(palette[0].Classes[0], TProbe::StaticClass());
  EXPECT_EQ(palette[0].Classes[1], TComponent::StaticClass());
  EXPECT_EQ(palette[0].Classes[2], TForm::StaticClass());
  EXPECT_EQ(palette[1].Name, "Other");
  EXPECT_EQ(GetClass("TProbe"), TProbe::StaticClass());  // registered as well
  ClearPalette();
  UnRegisterClass(TProbe::StaticClass());
  EXPECT_TRUE(GetPalette().empty());
}

namespace {
// A list that records what SetUpdateState is told.
class TUpdateRecorder : public TStringList {
 public:
  std::vector<bool> States;

 protected:
  void SetUpdateState(bool Updating) override { States.push_back(Updating); }
};
}  // namespace

// The first BeginUpdate and the last EndUpdate reach SetUpdateState, once each however deep they
// nest; an EndUpdate too many does nothing. Assign, AddStrings and SetText bracket their changes.
TEST(StringListTest, BeginUpdateAndEndUpdateNestAndTheBulkChangesBracketThemselves) {
  TStringList other;
  other.Add("a");
  other.Add("b");
  struct Case {
    const char* What;
    // A plain function pointer, so the lambdas cannot capture anything and receive both lists as
    // arguments.
    void (*Do)(TStrings& s, TStrings& other);
    std::vector<bool> States;
    int Count;
  } cases[] = {
      {"nested",
       [](TStrings& s, TStrings&) {
         // Three EndUpdates answer two BeginUpdates. The extra one must neither report a second
         // false nor take UpdateCount below 0.
         s.BeginUpdate();
         s.BeginUpdate();
         s.Add("x");
         s.EndUpdate();
         s.EndUpdate();
         s.EndUpdate();
       },
       {true, false},
       1},
      {"Assign", [](TStrings& s, TStrings& o) { s.Assign(&o); }, {true, false}, 2},
      {"AddStrings", [](TStrings& s, TStrings& o) { s.AddStrings(&o); }, {true, false}, 2},
      {"SetText", [](TStrings& s, TStrings&) { s.SetText("1\r\n2\r\n3"); }, {true, false}, 3},
      {"Assign inside an update",
       [](TStrings& s, TStrings& o) {
         // The bracket inside Assign nests in this one, so only the outer pair is reported.
         s.BeginUpdate();
         s.Assign(&o);
         s.EndUpdate();
       },
       {true, false},
       2},
      {"Add alone", [](TStrings& s, TStrings&) { s.Add("x"); }, {}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.What);
    // A new list for each case, so neither the recorded states nor the strings carry over.
    TUpdateRecorder list;
    k.Do(list, other);
    EXPECT_EQ(list.States, k.States);
    EXPECT_EQ(list.Count(), k.Count);
    EXPECT_EQ(list.UpdateCount(), 0);
  }
}
