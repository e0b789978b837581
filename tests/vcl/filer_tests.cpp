// Form files: every property kind written and read back with defaults left out, nesting
// of controls, event handlers by name, and malformed files rejected with their line and
// nothing left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "nested_forms.h"
#include "vcl.h"

// Builds small component trees, writes them as form-file text, reads that text back and compares
// the two, then feeds the reader broken files. A widget, a gadget and a form class, declared here
// with their property tables, give the reader and writer something to work on. They share the
// LiveParts counter, which their constructors raise and destructors lower; the fixture zeroes it
// before a test and expects zero after it. The classes must be registered before text is read,
// since the reader finds them by name. A test frees the tree it builds or reads, and deleting a
// form takes the components it owns with it.
VCL_ENUM(TTestMode, tmOff, tmSlow, tmFast)
VCL_ENUM(TTestFlag, tf0, tf1, tf2, tf3, tf4, tf5, tf6, tf7, tf8, tf9, tf10, tf11, tf12)
typedef Set<TTestFlag, tf0, tf12> TTestFlags;
// A second event signature beside TNotifyEvent, so that a handler can exist under a published name
// and still not fit the event a file assigns it to.
VCL_EVENT_TYPE(TTestErrorEvent, TObject* Sender, AnsiString err)

namespace {
// Plain TComponent and TForm objects are not counted, so a holder or designer on the stack does
// not disturb the checks.
int LiveParts = 0;  // widgets, gadgets and test forms alive
}

// A control with one published property of every kind.
class TTestWidget : public TWinControl {
  VCL_CLASS(TTestWidget, TWinControl)
  explicit TTestWidget(TComponent* AOwner) : TWinControl(AOwner) {
    ++LiveParts;
    // These bounds turn up in the expected text of the first test, where Left, Top, Width and
    // Height are written for a fresh widget.
    SetBounds(0, 0, 100, 100);
    // Must equal the default given for Flags in the property table below. Otherwise a fresh widget
    // would write a Flags line, and a value left out of a file would come back different.
    FFlags << tf0 << tf2;
  }
  ~TTestWidget() override { --LiveParts; }
  int Count() const { return FCount; }
  void SetCount(int Value) { FCount = Value; }
  short Small() const { return FSmall; }
  void SetSmall(const short Value) { FSmall = Value; }
  bool Active() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }
  AnsiString Label() const { return FLabel; }
  void SetLabel(const AnsiString& Value) { FLabel = Value; }
  TColor Tint() const { return FTint; }
  void SetTint(const TColor Value) { FTint = Value; }
  TTestMode Mode() const { return FMode; }
  void SetMode(TTestMode Value) { FMode = Value; }
  TTestFlags Flags() const { return FFlags; }
  void SetFlags(const TTestFlags Value) { FFlags = Value; }
  int Limit() const { return FLimit; }
  // Throws before storing, so a refused value leaves FLimit as it was. 100 is accepted and 101
  // refused; the reader has to turn this exception into a form-file error that carries the line.
  void SetLimit(int Value) {
    if (Value > 100) throw EInvalidOperation("Limit must not exceed 100");
    FLimit = Value;
  }
  // Both values are recorded before the inherited call, because in the VCL TComponent's Loaded
  // takes csLoading out of the state. Recorded afterwards, LoadedWhileLoading would be false even
  // for a correct read.
  void Loaded() override {
    LoadedWhileLoading = ComponentState().Contains(csLoading);
    LabelWhenLoaded = FLabel;
    inherited::Loaded();
  }
  TNotifyEvent FOnPing;
  TTestErrorEvent FOnFail;
  // Stays false if Loaded never runs, so finding it true proves both the call and its timing.
  bool LoadedWhileLoading = false;
  AnsiString LabelWhenLoaded;

 private:
  // The starting values here must match the defaults in the property table. The writer leaves out
  // a value equal to the default, and the reader then keeps what the constructor set: were FSmall
  // to start at 0 with a default of 32, a saved 32 would come back as 0.
  int FCount = 0;
  short FSmall = 32;
  bool FActive = true;
  AnsiString FLabel;
  TColor FTint = clNone;
  TTestMode FMode = tmOff;
  TTestFlags FFlags;
  int FLimit = 0;
};

// The order of the entries is the order that the property-list test expects. Label has no default,
// so it is written even when empty. Align and Visible use accessors the widget inherits, and the
// two events name their fields directly, without getter or setter.
VCL_BEGIN_CLASS(TTestWidget)
  VCL_PROP_DEFAULT(Count, Count, SetCount, 0)
  VCL_PROP_DEFAULT(Small, Small, SetSmall, 32)
  VCL_PROP_DEFAULT(Active, Active, SetActive, true)
  VCL_PROP(Label, Label, SetLabel)
  VCL_PROP_DEFAULT(Tint, Tint, SetTint, clNone)
  VCL_PROP_DEFAULT(Mode, Mode, SetMode, tmOff)
  VCL_PROP_DEFAULT(Flags, Flags, SetFlags, TTestFlags() << tf0 << tf2)
  VCL_PROP_DEFAULT(Limit, Limit, SetLimit, 0)
  VCL_PROP_DEFAULT(Align, Align, SetAlign, alNone)
  VCL_PROP_DEFAULT(Visible, Visible, SetVisible, true)
  VCL_EVENT(OnPing, FOnPing)
  VCL_EVENT(OnFail, FOnFail)
VCL_END_CLASS

// A non-visual component.
class TTestGadget : public TComponent {
  VCL_CLASS(TTestGadget, TComponent)
  explicit TTestGadget(TComponent* AOwner) : TComponent(AOwner) { ++LiveParts; }
  ~TTestGadget() override { --LiveParts; }
  AnsiString Title() const { return FTitle; }
  void SetTitle(const AnsiString& Value) { FTitle = Value; }

 private:
  // Equal to the default in the table below, so an untouched gadget is written with no property
  // lines.
  AnsiString FTitle = "untitled";
};
VCL_BEGIN_CLASS(TTestGadget)
  VCL_PROP_DEFAULT(Title, Title, SetTitle, "untitled")
VCL_END_CLASS

// A form that publishes two handlers for the files to name.
class TTestForm : public TForm {
  VCL_CLASS(TTestForm, TForm)
  explicit TTestForm(TComponent* AOwner) : TForm(AOwner) {
    ++LiveParts;
    // Publishing ties a name to a method of this instance together with its event type. The writer
    // turns a bound event back into the name, the reader looks the name up, and the type lets it
    // refuse FormFail for OnPing.
    PublishMethod<TNotifyEvent>("FormPing", Bind<&TTestForm::Ping>(this));
    PublishMethod<TTestErrorEvent>("FormFail", Bind<&TTestForm::Fail>(this));
  }
  ~TTestForm() override { --LiveParts; }
  void Ping(TObject*) { ++Pings; }
  void Fail(TObject*, AnsiString err) { LastError = err; }
  int Pings = 0;
  AnsiString LastError;
};
VCL_DEFINE_CLASS(TTestForm)

namespace {

class FilerTest : public ::testing::Test {
 protected:
  // Runs once for the suite. TForm is registered as well because one test reads a file whose root
  // is a plain TForm.
  static void SetUpTestSuite() {
    RegisterClasses({TTestWidget::StaticClass(), TTestGadget::StaticClass(),
                     TTestForm::StaticClass(), TForm::StaticClass()});
  }
  // Starting from zero keeps a component leaked by one test from failing the tests after it.
  void SetUp() override { LiveParts = 0; }
  void TearDown() override { EXPECT_EQ(LiveParts, 0) << "a component was left behind"; }

  // The form has no owner, so the caller must delete it.
  static TTestForm* NewForm() {
    auto* f = new TTestForm(nullptr);
    f->SetName("Form1");
    return f;
  }
  // Owner and parent are separate: the owner frees the widget and finds it by name, while the
  // parent decides where it nests in the text. A widget inside a panel is still owned by the form.
  static TTestWidget* NewWidget(TComponent* owner, TWinControl* parent, const char* name) {
    auto* w = new TTestWidget(owner);
    w->SetName(name);
    w->SetParent(parent);
    return w;
  }
};

TEST_F(FilerTest, DefaultsAreLeftOutAndPropertiesWithoutOneAreAlwaysWritten) {
  TTestForm* form = NewForm();
  NewWidget(form, form, "W1");
  // The pointer is not kept, as the form owns the gadget and frees it. Without a name its header
  // has just the class, with no colon.
  new TTestGadget(form);  // unnamed
  // Tag is among the widget's published properties too, as the last test shows, yet it has no line
  // here, unlike Left and Top, which are written even at 0.
  EXPECT_EQ(ComponentToText(form),
            "object Form1: TTestForm\r\n"
            "  Left = 0\r\n"
            "  Top = 0\r\n"
            "  Width = 320\r\n"
            "  Height = 240\r\n"
            "  Caption = ''\r\n"
            "  object W1: TTestWidget\r\n"
            "    Left = 0\r\n"
            "    Top = 0\r\n"
            "    Width = 100\r\n"
            "    Height = 100\r\n"
            "    Label = ''\r\n"
            "  end\r\n"
            "  object TTestGadget\r\n"
            "  end\r\n"
            "end\r\n");
  delete form;
}

TEST_F(FilerTest, EveryPropertyKindRoundTrips) {
  // Property, value as the file writes it. Every one differs from its default.
  const struct {
    const char* Prop;
    // Several values sit at an edge: -32768 is the lowest short, 100 the highest Limit the setter
    // takes, and tf12 the last set member, beyond the first byte of the set. In Label a quote is
    // doubled and control characters stand outside the quotes as #13, #10 and #9.
    const char* Text;
  } values[] = {
      {"Count", "-7"},
      {"Small", "-32768"},
      {"Active", "False"},
      {"Label", "'it''s'#13#10'two lines'#9'and a tab'"},
      {"Tint", "clRed"},
      {"Mode", "tmFast"},
      {"Flags", "[tf1, tf9, tf12]"},
      {"Limit", "100"},
      {"Align", "alClient"},
      {"Visible", "False"},
  };
  TTestForm* form = NewForm();
  TTestWidget* w = NewWidget(form, form, "W1");
  // Sets the values from the same notation the file uses, so the text written below can be
  // compared with the table word for word.
  for (const auto& v : values) SetPropText(w, GetPropInfo(w, v.Prop), v.Text);
  w->FOnPing = Bind<&TTestForm::Ping>(form);
  w->FOnFail = Bind<&TTestForm::Fail>(form);
  EXPECT_EQ(w->Label(), "it's\r\ntwo lines\tand a tab");
  AnsiString text = ComponentToText(form);
  // Pos gives a position counted from 1, or 0 when nothing is found, so it serves as a truth
  // value. The four spaces are the indent of a property one level below the root.
  for (const auto& v : values)
    EXPECT_TRUE(text.Pos(AnsiString("    ") + v.Prop + " = " + v.Text + "\r\n")) << v.Prop;
  EXPECT_TRUE(text.Pos("    OnPing = FormPing\r\n"));
  EXPECT_TRUE(text.Pos("    OnFail = FormFail\r\n"));
  // The first form is gone before the text is read, so nothing below can lean on it.
  delete form;

  auto* back = dynamic_cast<TTestForm*>(TextToComponent(text));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Name(), "Form1");
  auto* w2 = dynamic_cast<TTestWidget*>(back->FindComponent("W1"));
  ASSERT_NE(w2, nullptr);
  for (const auto& v : values)
    EXPECT_EQ(GetPropText(w2, GetPropInfo(w2, v.Prop)), v.Text) << v.Prop;
  EXPECT_EQ(w2->Parent(), back);
  // The events are bound to the handlers of the form that was read.
  w2->FOnPing(w2);
  w2->FOnFail(w2, "bad pixel format");
  EXPECT_EQ(back->Pings, 1);
  EXPECT_EQ(back->LastError, "bad pixel format");
  // Writing the tree that was read must give the same text, which also covers properties not
  // checked one by one.
  EXPECT_EQ(ComponentToText(back), text);
  // Loaded runs once per component, after all its properties, while csLoading is set.
  EXPECT_TRUE(w2->LoadedWhileLoading);
  EXPECT_EQ(w2->LabelWhenLoaded, "it's\r\ntwo lines\tand a tab");
  EXPECT_FALSE(w2->ComponentState().Contains(csLoading));
  EXPECT_FALSE(w2->ComponentState().Contains(csReading));
  delete back;
}

TEST_F(FilerTest, AnEmptySetDiffersFromANonEmptyDefaultAndIsWritten) {
  TTestForm* form = NewForm();
  TTestWidget* w = NewWidget(form, form, "W1");
  // The default is tf0 and tf2, so an empty set has to be written as []. Left out, it would be
  // read back as those two members.
  w->SetFlags(TTestFlags());
  // A colour without a name is written as $ and eight hex digits.
  w->SetTint(static_cast<TColor>(0x00123456));
  w->SetSmall(-1);
  AnsiString text = ComponentToText(form);
  EXPECT_TRUE(text.Pos("    Flags = []\r\n"));
  EXPECT_TRUE(text.Pos("    Tint = $00123456\r\n"));
  EXPECT_TRUE(text.Pos("    Small = -1\r\n"));
  delete form;
  TComponent* back = TextToComponent(text);
  auto* w2 = static_cast<TTestWidget*>(back->FindComponent("W1"));
  EXPECT_TRUE(w2->Flags().Empty());
  EXPECT_EQ(w2->Tint(), static_cast<TColor>(0x00123456));
  EXPECT_EQ(w2->Small(), -1);
  delete back;
}

TEST_F(FilerTest, ValuesAreReadWithoutRegardToCaseAndInEveryNotation) {
  // Lines end in a bare line feed and the last one has no line end at all; the reader must accept
  // both.
  const char* text =
      "OBJECT Form1: ttestform\n"
      "  object W1: TTESTWIDGET\n"
      "    count = $10\n"
      "    ACTIVE = false\n"
      "    tint = CLBLUE\n"
      "    mode = TMSLOW\n"
      "    flags = [ TF3 ,tf4 ]\n"
      "    small = $FFFF\n"
      "    label = 'a'#65#$42\n"
      "    onping = formping\n"
      "  END\n"
      "end";
  TComponent* back = TextToComponent(text);
  auto* w = static_cast<TTestWidget*>(back->FindComponent("W1"));
  EXPECT_EQ(w->Count(), 16);
  EXPECT_FALSE(w->Active());
  EXPECT_EQ(w->Tint(), clBlue);
  EXPECT_EQ(w->Mode(), tmSlow);
  EXPECT_EQ(w->Flags(), TTestFlags() << tf3 << tf4);
  // $FFFF is 65535, but it is taken as the 16-bit pattern of a short, which is -1. Decimal 40000
  // is refused as out of range in the table of malformed files.
  EXPECT_EQ(w->Small(), -1);
  // The pieces join without a separator: 'a', then #65, which is A, then #$42, which is 66 or B.
  EXPECT_EQ(w->Label(), "aAB");
  EXPECT_TRUE(Assigned(w->FOnPing));
  delete back;
}

TEST_F(FilerTest, ControlsSitInsideTheirParentsAndOtherComponentsAtTheRoot) {
  TTestForm* form = NewForm();
  TTestWidget* panel = NewWidget(form, form, "Panel");
  NewWidget(form, panel, "Inner");
  auto* g = new TTestGadget(form);
  g->SetName("Gadget");
  g->SetTitle("drivers");
  AnsiString text = ComponentToText(form);
  int panelAt = text.Pos("object Panel"), innerAt = text.Pos("    object Inner"),
      gadgetAt = text.Pos("  object Gadget");
  // Needed before the order is compared: a missing Panel would give 0, and 0 would pass as being
  // less than innerAt.
  EXPECT_TRUE(panelAt && innerAt && gadgetAt);
  EXPECT_LT(panelAt, innerAt);
  EXPECT_LT(innerAt, gadgetAt);
  delete form;

  TComponent* back = TextToComponent(text);
  auto* panel2 = dynamic_cast<TTestWidget*>(back->FindComponent("Panel"));
  auto* inner2 = dynamic_cast<TTestWidget*>(back->FindComponent("Inner"));
  auto* gadget2 = dynamic_cast<TTestGadget*>(back->FindComponent("Gadget"));
  ASSERT_TRUE(panel2 && inner2 && gadget2);
  EXPECT_EQ(inner2->Parent(), panel2);
  // Nesting in the file sets the parent, while the owner is the root. That is why FindComponent on
  // the root finds Inner.
  EXPECT_EQ(inner2->Owner(), back);
  EXPECT_EQ(panel2->Parent(), back);
  EXPECT_EQ(gadget2->Title(), "drivers");
  EXPECT_EQ(ComponentToText(back), text);
  delete back;
}

TEST_F(FilerTest, ComponentsReadUnderADesigningOwnerAreDesigning) {
  TComponent designer(nullptr);
  // Set before the read, since the components are expected to take the state from their owner.
  designer.SetDesigning(true);
  TComponent* back =
      TextToComponent("object F: TTestForm\n object W: TTestWidget\n end\nend\n", &designer);
  EXPECT_EQ(back->Owner(), &designer);
  EXPECT_TRUE(back->ComponentState().Contains(csDesigning));
  EXPECT_TRUE(back->FindComponent("W")->ComponentState().Contains(csDesigning));
  delete back;
}

// Each malformed file: the line that is named and a piece of the message.
struct Malformed {
  const char* What;
  const char* Text;
  int Line;
  // Just a part of the message, as short as "Flags" where the rest of the wording does not matter.
  const char* Fragment;
};

// Names compare without regard to case, so w clashes with W and count repeats Count. In the last
// entry A is complete before B's Limit fails, so there is an earlier sibling that must not
// survive.
const Malformed MalformedFiles[] = {
    {"unknown class", "object F: TTestForm\n  object X: TNoSuchClass\n  end\nend\n", 2,
     "class TNoSuchClass is not registered"},
    {"unknown root class", "object F: TNoSuchForm\nend\n", 1, "TNoSuchForm is not registered"},
    {"unknown property",
     "object F: TTestForm\n object W: TTestWidget\n  Colour = clRed\n end\nend\n", 3,
     "TTestWidget has no property Colour"},
    {"bad integer", "object F: TTestForm\n object W: TTestWidget\n  Count = 12x\n end\nend\n", 3,
     "'12x' is not a valid value for Count"},
    {"short out of range",
     "object F: TTestForm\n object W: TTestWidget\n  Small = 40000\n end\nend\n", 3,
     "outside -32768..32767"},
    {"bad boolean", "object F: TTestForm\n object W: TTestWidget\n  Active = yes\n end\nend\n", 3,
     "'yes' is not a valid value for Active"},
    {"bad enumeration", "object F: TTestForm\n object W: TTestWidget\n  Mode = tmWarp\n end\nend\n",
     3, "'tmWarp' is not a valid value for Mode (TTestMode)"},
    {"bad set member",
     "object F: TTestForm\n object W: TTestWidget\n  Flags = [tf1, tfX]\n end\nend\n", 3,
     "'tfX' is not a value of TTestFlag"},
    {"set without brackets",
     "object F: TTestForm\n object W: TTestWidget\n  Flags = tf1\n end\nend\n", 3,
     "a set is written [a, b]"},
    {"set with empty member",
     "object F: TTestForm\n object W: TTestWidget\n  Flags = [tf1,]\n end\nend\n", 3, "Flags"},
    {"unterminated string",
     "object F: TTestForm\n object W: TTestWidget\n  Label = 'abc\n end\nend\n", 3,
     "a string is written 'text'"},
    {"bad colour", "object F: TTestForm\n object W: TTestWidget\n  Tint = clPlaid\n end\nend\n", 3,
     "'clPlaid' is not a valid value for Tint"},
    {"missing end", "object F: TTestForm\n  object W: TTestWidget\nend\n", 1,
     "has no matching 'end'"},
    {"missing inner end", "object F: TTestForm\n  object W: TTestWidget\n", 2,
     "object TTestWidget has no matching 'end'"},
    {"end without object", "end\n", 1, "'end' without an open object"},
    {"text after the root", "object F: TTestForm\nend\nend\n", 3,
     "text after the end of the root object"},
    {"unknown handler",
     "object F: TTestForm\n object W: TTestWidget\n  OnPing = NoSuchHandler\n end\nend\n", 3,
     "no handler named NoSuchHandler for OnPing"},
    {"handler of another type",
     "object F: TTestForm\n object W: TTestWidget\n  OnPing = FormFail\n end\nend\n", 3,
     "handler FormFail does not fit OnPing"},
    {"duplicate name",
     "object F: TTestForm\n object W: TTestWidget\n end\n object w: TTestGadget\n end\nend\n", 4,
     "a component named w already exists"},
    {"control in a component",
     "object F: TTestForm\n object G: TTestGadget\n  object W: TTestWidget\n  end\n end\nend\n", 3,
     "cannot be placed inside TTestGadget"},
    {"property first", "Count = 1\nobject F: TTestForm\nend\n", 1, "must begin with 'object'"},
    {"not a property line", "object F: TTestForm\n  this is no property\nend\n", 2,
     "expected 'object', 'end' or 'Property = value'"},
    {"property twice",
     "object F: TTestForm\n object W: TTestWidget\n  Count = 1\n  count = 2\n end\nend\n", 4,
     "property count is given twice"},
    {"property without value", "object F: TTestForm\n  Caption =\nend\n", 2, "has no value"},
    {"bad component name", "object F: TTestForm\n object 1W: TTestWidget\n end\nend\n", 2,
     "'1W' is not a valid component name"},
    {"empty file", "\n  \n", 1, "holds no object"},
    {"setter refuses",
     "object F: TTestForm\n object A: TTestWidget\n end\n object B: TTestWidget\n  Limit = 101\n "
     "end\nend\n",
     5, "Limit must not exceed 100"},
};

TEST_F(FilerTest, MalformedFilesNameTheLineAndLeaveNothingBuilt) {
  // Owns whatever the reader might leave behind, so a half-built root would show in its
  // ComponentCount as well as in LiveParts.
  TComponent holder(nullptr);
  for (const Malformed& m : MalformedFiles) {
    SCOPED_TRACE(m.What);
    try {
      // Any exception not caught as EFormFileError fails the test, so the setter's
      // EInvalidOperation must not come through as it is.
      TextToComponent(m.Text, &holder);
      ADD_FAILURE() << "no error";
    } catch (const EFormFileError& e) {
      EXPECT_EQ(e.Line, m.Line);
      EXPECT_TRUE(e.Message.Pos("line " + IntToStr(m.Line) + ": ")) << e.Message;
      EXPECT_TRUE(e.Message.Pos(m.Fragment)) << e.Message;
    }
    EXPECT_EQ(holder.ComponentCount(), 0);
    EXPECT_EQ(LiveParts, 0);
  }
}

TEST_F(FilerTest, AFailedReadIntoAFormLeavesTheFormAsItWas) {
  TTestForm* form = NewForm();
  form->SetCaption("Before");
  TTestWidget* keep = NewWidget(form, form, "Keep");
  // The new name, the caption and New1 all come before the refused Limit, so each is a change that
  // must not be seen in the form afterwards.
  const char* bad =
      "object Form2: TTestForm\n"
      "  Caption = 'After'\n"
      "  object New1: TTestWidget\n"
      "  end\n"
      "  object New2: TTestWidget\n"
      "    Limit = 101\n"
      "  end\n"
      "end\n";
  EXPECT_THROW(TextIntoComponent(bad, form), EFormFileError);
  EXPECT_EQ(form->Caption(), "Before");
  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->ComponentCount(), 1);
  EXPECT_EQ(form->ControlCount(), 1);
  // The form and Keep; New1 and New2 are gone.
  EXPECT_EQ(LiveParts, 2);
  // A name already taken in the form, and a file of another class.
  try {
    // The name is checked against components already in the form, not just those in the file. The
    // class differs, so the clash is over the name alone.
    TextIntoComponent("object Form1: TTestForm\n  object Keep: TTestGadget\n  end\nend\n", form);
    ADD_FAILURE() << "no error";
  } catch (const EFormFileError& e) {
    EXPECT_EQ(e.Line, 2);
  }
  try {
    TextIntoComponent("object Form1: TTestWidget\nend\n", form);
    ADD_FAILURE() << "no error";
  } catch (const EFormFileError& e) {
    EXPECT_EQ(e.Line, 1);
    EXPECT_TRUE(e.Message.Pos("holds a TTestWidget, not a TTestForm")) << e.Message;
  }
  // A good file adds to the form.
  TextIntoComponent(
      "object Form1: TTestForm\n  Caption = 'After'\n  object New1: TTestWidget\n    Count = 3\n  "
      "end\nend\n",
      form);
  EXPECT_EQ(form->Caption(), "After");
  // Keep and New1: reading into a form adds components and does not replace those it has.
  EXPECT_EQ(form->ComponentCount(), 2);
  EXPECT_EQ(keep->Parent(), form);
  delete form;
}

TEST_F(FilerTest, AFileOfABaseClassReadsIntoTheDerivedForm) {
  // The designer writes the form it designs as a TForm; the application reads it into its own
  // form class, whose handlers the file names.
  TTestForm* form = NewForm();
  TextIntoComponent(
      "object Form1: TForm\r\n  Caption = 'Designed'\r\n"
      "  object W1: TTestWidget\r\n    Count = 3\r\n  end\r\nend\r\n",
      form);
  EXPECT_EQ(form->Caption(), "Designed");
  ASSERT_EQ(form->ComponentCount(), 1);
  EXPECT_TRUE(SameText(form->Components(0)->Name(), "W1"));
  // The file's class may be a base of the form's class, and the form keeps its own. TTestWidget as
  // root was refused above because TTestForm does not derive from it.
  EXPECT_TRUE(form->ClassType() == TTestForm::StaticClass());
  delete form;
}

TEST_F(FilerTest, FormFilesOnDisk) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  // GetTempPathA returns a path that ends in a backslash, so the file name is appended directly.
  AnsiString path = AnsiString(dir) + "vcl_filer_test.dfm";
  TTestForm* form = NewForm();
  NewWidget(form, form, "W1")->SetMode(tmSlow);
  WriteComponentFile(path, form);
  AnsiString text = ComponentToText(form);
  delete form;
  TComponent* back = ReadComponentFile(path);
  EXPECT_EQ(ComponentToText(back), text);
  delete back;
  // A file's errors name the file and the line.
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("object F: TTestForm\r\n  Count = 1\r\nend\r\n", f);
  std::fclose(f);
  try {
    ReadComponentFile(path);
    ADD_FAILURE() << "no error";
  } catch (const EFormFileError& e) {
    EXPECT_TRUE(e.Message.Pos(path + " line 2: TTestForm has no property Count")) << e.Message;
  }
  // Removes the test's file and also sets up the next check, which reads a path that no longer
  // exists.
  DeleteFileA(path.c_str());
  EXPECT_THROW(ReadComponentFile(path), EFilerError);
  TComponent plain(nullptr);
  EXPECT_THROW(WriteComponentFile(AnsiString(dir) + "no such dir\\x.dfm", &plain), EFilerError);
}

// Controls nest inside controls; other components nest in a file as well, and are read as
// components of the root (they hold no controls), so they come back written at the root.
TEST_F(FilerTest, NestingBelowTheLimitReadsAndAtTheLimitNamesTheLineAndLeavesNothing) {
  struct Kind {
    const char* Root;
    const char* Inner;
    bool Controls;
  };
  for (const Kind& k :
       {Kind{"TTestForm", "TTestWidget", true}, Kind{"TTestGadget", "TTestGadget", false}}) {
    for (const nested::Depth& d : nested::Depths) {
      SCOPED_TRACE(std::string(k.Inner) + ", " + d.What);
      TComponent holder(nullptr);
      const std::string text = nested::Text(k.Root, k.Inner, d);
      if (d.Reads) {
        std::unique_ptr<TComponent> root(TextToComponent(text, &holder));
        // Blocks counts the root too, and the root owns all the others directly, however deep they
        // nest in the file.
        EXPECT_EQ(root->ComponentCount(), d.Blocks - 1);
        TComponent* innermost = root->FindComponent(nested::Innermost(d));
        ASSERT_NE(innermost, nullptr);
        EXPECT_EQ(innermost->Owner(), root.get());
        // Starts at 1 and adds one for each control from the innermost up to and including the
        // form. Three nested blocks give 4, hence Blocks + 1; gadgets have no parent chain and
        // stay at 1.
        int depth = 1;
        if (k.Controls)
          for (TControl* c = dynamic_cast<TControl*>(innermost); c; c = c->Parent()) ++depth;
        EXPECT_EQ(depth, k.Controls ? d.Blocks + 1 : 1);  // the form itself counted once more
        AnsiString written = ComponentToText(root.get());
        // Exactly two spaces after the line break mean directly below the root. Gadgets are
        // written there however deep they were read, while a control keeps its depth, which holds
        // as a test as long as there are more than two blocks.
        EXPECT_EQ(written.Pos(AnsiString("\n  object ") + nested::Innermost(d) + ":") > 0,
                  !k.Controls);
        std::unique_ptr<TComponent> back(TextToComponent(written));
        EXPECT_EQ(ComponentToText(back.get()), written);
      } else {
        nested::ExpectRefusedAtTheLimit(text, holder, k.Inner);
        EXPECT_EQ(LiveParts, 0);
      }
    }
  }
}

// Into an existing form: the refused file leaves the form as it was.
TEST_F(FilerTest, AFileNestedToTheLimitLeavesTheFormItIsReadIntoAsItWas) {
  TTestForm* form = NewForm();
  form->SetCaption("Before");
  NewWidget(form, form, "Keep");
  // This entry must be one the reader refuses, or the test reports that no error came.
  std::string text = nested::Text("TTestForm", "TTestWidget", nested::Depths[1]);
  text.insert(text.find('\n') + 1, "Caption = 'After'\n");
  try {
    TextIntoComponent(text, form);
    ADD_FAILURE() << "no error";
  } catch (const EFormFileError& e) {
    EXPECT_EQ(e.Line, FormFileNestingLimit + 1);  // one line later: the caption's
  }
  EXPECT_EQ(form->Caption(), "Before");
  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->ComponentCount(), 1);
  EXPECT_EQ(LiveParts, 2);
  delete form;
}

// The writer refuses what the reader would: a tree whose controls nest to the limit.
TEST_F(FilerTest, ATreeNestedToTheLimitIsNotWritten) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  const AnsiString path = AnsiString(dir) + "vcl_filer_nested.dfm";
  // Clears a file left by an earlier run, since the last check expects none at this path.
  DeleteFileA(path.c_str());
  TTestForm* form = NewForm();
  TWinControl* innermost = form;
  // The form is depth 1, so the loop ends with the innermost widget at FormFileNestingLimit - 1,
  // the deepest that is still written. With a limit of 5 it would add W2, W3 and W4.
  for (int depth = 2; depth < FormFileNestingLimit; ++depth)
    innermost = NewWidget(form, innermost, ("W" + std::to_string(depth)).c_str());
  AnsiString text = ComponentToText(form);
  std::unique_ptr<TComponent> back(TextToComponent(text));
  EXPECT_EQ(ComponentToText(back.get()), text);
  back.reset();
  // One level more puts this widget exactly at the limit.
  NewWidget(form, innermost, "TooDeep");
  try {
    ComponentToText(form);
    ADD_FAILURE() << "no error";
  } catch (const EFilerError& e) {
    EXPECT_TRUE(e.Message.Pos("Cannot write TTestWidget TooDeep: nested " +
                              IntToStr(FormFileNestingLimit) + " deep"))
        << e.Message;
  }
  EXPECT_THROW(WriteComponentFile(path, form), EFilerError);
  // A refused write must not leave even an empty or partial file behind.
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "a file was written";
  delete form;
}

TEST_F(FilerTest, PropertyListsIncludeInheritedOnesAndRedeclaredNamesReplaceThem) {
  std::vector<const TPropInfo*> props = GetPropList(TTestWidget::StaticClass());
  std::vector<std::string> names;
  for (const TPropInfo* p : props) names.push_back(p->Name);
  // Inherited properties come first, then the widget's own in the order of its table.
  const std::vector<std::string> expected = {
      "Tag",  "Left", "Top",   "Width", "Height", "Count",   "Small",  "Active", "Label",
      "Tint", "Mode", "Flags", "Limit", "Align",  "Visible", "OnPing", "OnFail"};
  EXPECT_EQ(names, expected);
  const TPropInfo* small = GetPropInfo(TTestWidget::StaticClass(), "small");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->Kind, tkInteger);
  EXPECT_EQ(small->Size, 2);
  // Thirteen possible members need thirteen bits, so the set takes two bytes; the four values of
  // Mode fit in one.
  EXPECT_EQ(GetPropInfo(TTestWidget::StaticClass(), "Flags")->Size, 2);
  EXPECT_EQ(GetPropInfo(TTestWidget::StaticClass(), "Mode")->Size, 1);
  EXPECT_EQ(GetPropInfo(TTestWidget::StaticClass(), "OnFail")->Kind, tkMethod);
  // An unknown name gives null here and no exception, so callers must check before using the
  // result.
  EXPECT_EQ(GetPropInfo(TTestWidget::StaticClass(), "Nothing"), nullptr);
}

}  // namespace
