// Scaling forms and controls by M / D without windows: a control scaled back to a scale it had
// gets the bounds it had there, aligned or not, however often it was scaled in between (through
// WM_DPICHANGED, sent as a message, or ScaleBy); a scale that would take an edge out of int's
// range is refused and changes nothing, from ScaleBy and from a form file, which names the line.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "vcl.h"

namespace {

// A form with a control of every alignment, sizes odd so that rounding shows, and a panel whose
// own aligned child scales with it.
struct AlignedForm {
  TForm* Form;
  std::vector<TControl*> Controls;  // the form first

  AlignedForm() : Form(new TForm(nullptr)) {
    Form->SetBounds(50, 40, 10, 10);
    Form->SetClientWidth(301);
    Form->SetClientHeight(211);
    Controls.push_back(Form);
    struct Child {
      TAlign Align;
      TRect Bounds;
    } children[] = {{alNone, TRect(7, 11, 40, 30)},   {alTop, TRect(0, 0, 0, 17)},
                    {alBottom, TRect(0, 0, 0, 29)},   {alLeft, TRect(0, 0, 13, 0)},
                    {alRight, TRect(0, 0, 23, 0)},    {alClient, TRect(0, 0, 0, 0)},
                    {alNone, TRect(101, 53, 164, 94)}};
    for (const Child& c : children) Add(Form, c.Align, c.Bounds);
    auto* panel = static_cast<TWinControl*>(Controls.back());
    Add(panel, alBottom, TRect(0, 0, 0, 9));
    Add(panel, alRight, TRect(0, 0, 7, 0));
  }
  ~AlignedForm() { delete Form; }

  void Add(TWinControl* Parent, TAlign Align, const TRect& Bounds) {
    auto* c = new TWinControl(Form);
    c->SetParent(Parent);
    c->SetBounds(Bounds.left, Bounds.top, Bounds.Width(), Bounds.Height());
    c->SetAlign(Align);
    Controls.push_back(c);
  }
  std::vector<TRect> Bounds() const {
    std::vector<TRect> out;
    for (TControl* c : Controls) out.push_back(c->BoundsRect());
    return out;
  }
};

std::string Describe(const std::vector<TRect>& bounds) {
  std::string out;
  for (const TRect& r : bounds)
    out += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.Width()) + "x" + std::to_string(r.Height()) + ") ";
  return out;
}

// A WM_DPICHANGED as the system sends it: the new DPI and a window rectangle for it, here the
// form's first bounds scaled from 96.
void SendDpiChanged(TForm* form, const TRect& at96, int dpi) {
  RECT suggested = {at96.left, at96.top, at96.left + ScaleValue(at96.Width(), dpi, 96),
                    at96.top + ScaleValue(at96.Height(), dpi, 96)};
  form->Perform(WM_DPICHANGED, MAKEWPARAM(dpi, dpi), LPARAM(&suggested));
}

}  // namespace

// Each path of DPIs is walked fifty times; at every DPI after its first visit, every control's
// bounds are those of the first visit.
TEST(ScalingTest, ScaledBackToADpiItHadEveryControlHasTheBoundsItHadThere) {
  struct Case {
    const char* How;
    bool ByMessage;
    std::vector<int> Path;
  } cases[] = {
      {"WM_DPICHANGED 96-144", true, {144, 96}},
      {"WM_DPICHANGED 96-120-168-144", true, {120, 168, 144, 96}},
      {"ScaleBy 96-168", false, {168, 96}},
      {"ScaleBy 96-144-120-192-72", false, {144, 120, 192, 72, 96}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.How);
    AlignedForm f;
    f.Form->SetPixelsPerInch(96);
    const TRect formAt96 = f.Form->BoundsRect();
    std::map<int, std::vector<TRect>> seen = {{96, f.Bounds()}};
    int dpi = 96;
    for (int round = 0; round < 50; ++round) {
      for (int next : k.Path) {
        if (k.ByMessage)
          SendDpiChanged(f.Form, formAt96, next);
        else
          f.Form->ScaleBy(next, dpi);
        dpi = next;
        std::vector<TRect> now = f.Bounds();
        auto [it, first] = seen.emplace(dpi, now);
        if (!first) {
          ASSERT_EQ(Describe(now), Describe(it->second)) << "round " << round << " at " << dpi;
        }
      }
    }
  }
}

// ScaleBy checks the whole tree first: an edge that would leave int's range raises
// EPropertyRangeError (an EInvalidOperation) naming the control, and no bounds change.
TEST(ScalingTest, AScaleThatWouldLeaveTheRangeIsRefusedAndChangesNothing) {
  struct Case {
    int M, D;
    TRect Last;   // the bounds of the last control
    int Refused;  // the control named: 0 the form, 7 the last
  } cases[] = {
      {INT_MAX, 1, TRect(101, 53, 164, 94), 0},
      {3, 1, TRect(INT_MAX / 2, 0, INT_MAX / 2 + 10, 10), 7},
      {2, 1, TRect(0, 0, INT_MAX - 10, 10), 7},
      {1000, 1, TRect(0, -3000000, 10, 10), 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.M << " / " << k.D);
    AlignedForm f;
    TControl* last = f.Controls[7];
    last->SetBounds(k.Last.left, k.Last.top, k.Last.Width(), k.Last.Height());
    last->SetName("Last");
    const std::vector<TRect> before = f.Bounds();
    try {
      f.Form->ScaleBy(k.M, k.D);
      ADD_FAILURE() << "no error";
    } catch (const EPropertyRangeError& e) {
      EXPECT_EQ(e.Component, f.Controls[k.Refused]);
      EXPECT_NE(std::string(e.what()).find(k.Refused ? "Last" : "TForm"), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(Describe(f.Bounds()), Describe(before));
    EXPECT_THROW(f.Form->ScaleBy(k.M, k.D), EInvalidOperation);
  }
}

// A form file of 1 pixel per inch read at 96 scales by 96: a value that leaves int's range then
// fails the read on its line, as a value out of range in the file does, and nothing is left.
TEST(ScalingTest, AFormFileValueThatScalesOutOfRangeNamesItsLine) {
  RegisterClasses({TForm::StaticClass(), TWinControl::StaticClass()});
  ASSERT_EQ(Screen->PixelsPerInch(), 96);
  struct Case {
    const char* Values;
    int Line;
    const char* Property;
  } cases[] = {
      {"    Left = 30000000\n    Top = 0\n    Width = 10\n    Height = 10\n", 4, "Left"},
      {"    Left = 0\n    Top = 0\n    Width = 30000000\n    Height = 10\n", 6, "Width"},
      {"    Left = 0\n    Top = -30000000\n    Width = 10\n    Height = 10\n", 5, "Top"},
      {"    Left = 20000000\n    Top = 0\n    Width = 10000000\n    Height = 10\n", 6, "Width"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Values);
    std::string text = std::string(
                           "object Scaled: TForm\n  PixelsPerInch = 1\n  object Panel: "
                           "TWinControl\n") +
                       k.Values + "  end\nend\n";
    try {
      TComponent* read = TextToComponent(AnsiString(text));
      delete read;
      ADD_FAILURE() << "no error";
    } catch (const EFormFileError& e) {
      EXPECT_EQ(e.Line, k.Line) << e.what();
      EXPECT_NE(std::string(e.what()).find(k.Property), std::string::npos) << e.what();
    }
    TForm target(nullptr);
    target.SetBounds(1, 2, 300, 200);
    EXPECT_THROW(TextIntoComponent(AnsiString(text), &target), EFormFileError);
    EXPECT_EQ(target.BoundsRect(), TRect(1, 2, 301, 202));
    EXPECT_EQ(target.ControlCount(), 0);
  }
  // In range after scaling, the same file reads.
  TComponent* read = TextToComponent(
      "object Scaled: TForm\n  PixelsPerInch = 1\n  object Panel: TWinControl\n    Left = 1000\n"
      "  end\nend\n");
  EXPECT_EQ(static_cast<TForm*>(read)->Controls(0)->Left(), 96000);
  delete read;
}
