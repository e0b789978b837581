// TComboBox and TListBox on real system windows: items that reach the window and outlive it,
// ItemIndex both ways, the events of a user's choice and none for the program's, and form files
// that hold the items and the selection and leave the defaults out.
#include <gtest/gtest.h>

#include <vector>

#include "vcl.h"

namespace {

// The two controls and the system messages that read their windows back.
struct ListKind {
  const char* Name;
  TCustomListControl* (*Make)(TComponent* Owner);
  UINT GetCount, GetText, SetCurSel, GetCurSel;
};
const ListKind Kinds[] = {
    {"TComboBox", [](TComponent* o) -> TCustomListControl* { return new TComboBox(o); },
     CB_GETCOUNT, CB_GETLBTEXT, CB_SETCURSEL, CB_GETCURSEL},
    {"TListBox", [](TComponent* o) -> TCustomListControl* { return new TListBox(o); }, LB_GETCOUNT,
     LB_GETTEXT, LB_SETCURSEL, LB_GETCURSEL},
};

// What the window itself holds, one text per item.
std::vector<AnsiString> WindowItems(const ListKind& k, HWND wnd) {
  std::vector<AnsiString> out;
  int n = int(SendMessageA(wnd, k.GetCount, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[256] = "";
    SendMessageA(wnd, k.GetText, WPARAM(i), LPARAM(text));
    out.push_back(text);
  }
  return out;
}

std::vector<AnsiString> ListItems(TStrings* s) {
  std::vector<AnsiString> out;
  for (int i = 0; i < s->Count(); ++i) out.push_back(s->Strings(i));
  return out;
}

// A form that counts the events of its two controls and publishes the handlers for form files.
class TListForm : public TForm {
  VCL_CLASS(TListForm, TForm)
  explicit TListForm(TComponent* AOwner) : TForm(AOwner) {
    PublishMethod<TNotifyEvent>("ListChanged", Bind<&TListForm::ListChanged>(this));
    SetClientWidth(300);
    SetClientHeight(200);
  }
  void ListChanged(TObject* Sender) {
    ++Events;
    LastSender = Sender;
    IndexSeen = static_cast<TCustomListControl*>(Sender)->ItemIndex();
  }
  int Events = 0;
  TObject* LastSender = nullptr;
  int IndexSeen = -2;  // ItemIndex as the last handler saw it
};

class ListControlTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    Form = new TListForm(nullptr);
    Form->SetName("Form1");
    List = Kind().Make(Form);
    List->SetName("List1");
    List->SetBounds(10, 10, 200, 120);
    List->SetParent(Form);
    TNotifyEvent handler = Bind<&TListForm::ListChanged>(Form);
    if (auto* combo = dynamic_cast<TComboBox*>(List)) combo->SetOnChange(handler);
    if (auto* box = dynamic_cast<TListBox*>(List)) box->SetOnClick(handler);
  }
  void TearDown() override { delete Form; }
  const ListKind& Kind() const { return Kinds[GetParam()]; }
  void Fill(std::initializer_list<const char*> items) {
    for (const char* s : items) List->Items()->Add(s);
  }
  TListForm* Form;
  TCustomListControl* List;
};

std::string KindName(const ::testing::TestParamInfo<int>& info) {
  return Kinds[info.param].Name + 1;
}

}  // namespace
VCL_DEFINE_CLASS(TListForm)

INSTANTIATE_TEST_SUITE_P(Kinds, ListControlTest, ::testing::Values(0, 1), KindName);

TEST_P(ListControlTest, TheWindowIsTheSystemsClassUnderTheControlsName) {
  HWND wnd = List->Handle();
  char name[64];
  GetClassNameA(wnd, name, sizeof name);
  EXPECT_STREQ(name, Kind().Name);
  EXPECT_EQ(FindControl(wnd), List);
  EXPECT_EQ(SendMessageA(wnd, Kind().GetCount, 0, 0), 0);  // the system's procedure answers
  EXPECT_TRUE(GetWindowLongA(wnd, GWL_STYLE) & WS_TABSTOP);
}

TEST_P(ListControlTest, EveryChangeOfItemsReachesTheWindow) {
  Fill({"alpha", "beta"});  // before the window: the new window gets them
  HWND wnd = List->Handle();
  EXPECT_EQ(WindowItems(Kind(), wnd), ListItems(List->Items()));
  // Each step, then the window compared with the list.
  struct Step {
    const char* What;
    void (*Do)(TStrings* s);
    std::vector<AnsiString> Expected;
  };
  const Step steps[] = {
      {"Add", [](TStrings* s) { s->Add("gamma"); }, {"alpha", "beta", "gamma"}},
      {"Insert", [](TStrings* s) { s->Insert(0, "first"); }, {"first", "alpha", "beta", "gamma"}},
      {"Insert at the end",
       [](TStrings* s) { s->Insert(4, "last"); },
       {"first", "alpha", "beta", "gamma", "last"}},
      {"Put", [](TStrings* s) { s->Put(2, "BETA"); }, {"first", "alpha", "BETA", "gamma", "last"}},
      {"Delete", [](TStrings* s) { s->Delete(1); }, {"first", "BETA", "gamma", "last"}},
      {"Text", [](TStrings* s) { s->SetText("one\r\ntwo\r\n"); }, {"one", "two"}},
      {"Clear", [](TStrings* s) { s->Clear(); }, {}},
      {"Assign",
       [](TStrings* s) {
         TStringList other;
         other.Add("x");
         other.Add("it's (here)");
         s->Assign(&other);
       },
       {"x", "it's (here)"}},
  };
  for (const Step& step : steps) {
    step.Do(List->Items());
    EXPECT_EQ(ListItems(List->Items()), step.Expected) << step.What;
    EXPECT_EQ(WindowItems(Kind(), wnd), step.Expected) << step.What;
  }
  // A bad index changes neither.
  EXPECT_THROW(List->Items()->Delete(2), EStringListError);
  EXPECT_THROW(List->Items()->Insert(3, "far"), EStringListError);
  EXPECT_EQ(WindowItems(Kind(), wnd), ListItems(List->Items()));
  // SetItems copies: the control keeps its own list.
  TStringList source;
  source.Add("copied");
  List->SetItems(&source);
  source.Add("later");
  EXPECT_EQ(WindowItems(Kind(), wnd), std::vector<AnsiString>{"copied"});
  EXPECT_NE(List->Items(), static_cast<TStrings*>(&source));
  EXPECT_EQ(Form->Events, 0);  // the program's changes fire nothing
}

TEST_P(ListControlTest, ItemIndexIsReadFromTheWindowAndSetIntoIt) {
  Fill({"a", "b", "c"});
  EXPECT_EQ(List->ItemIndex(), -1);
  List->SetItemIndex(1);  // no window yet: kept for it
  HWND wnd = List->Handle();
  EXPECT_EQ(SendMessageA(wnd, Kind().GetCurSel, 0, 0), 1);
  EXPECT_EQ(List->ItemIndex(), 1);
  List->SetItemIndex(2);
  EXPECT_EQ(SendMessageA(wnd, Kind().GetCurSel, 0, 0), 2);
  SendMessageA(wnd, Kind().SetCurSel, 0, 0);  // the window's selection changes under it
  EXPECT_EQ(List->ItemIndex(), 0);
  List->SetItemIndex(-1);
  EXPECT_EQ(SendMessageA(wnd, Kind().GetCurSel, 0, 0), -1);
  EXPECT_EQ(List->ItemIndex(), -1);
  EXPECT_EQ(Form->Events, 0);  // setting by program fires nothing
  // Outside -1..Count-1: a clear error, and the selection stays.
  List->SetItemIndex(1);
  EXPECT_THROW(List->SetItemIndex(3), EListError);
  EXPECT_THROW(List->SetItemIndex(-2), EListError);
  EXPECT_EQ(List->ItemIndex(), 1);
}

TEST_P(ListControlTest, TheSelectionFollowsItsItemWithAndWithoutAWindow) {
  for (bool window : {false, true}) {
    SCOPED_TRACE(window ? "with a window" : "without a window");
    List->Items()->Clear();
    Fill({"a", "b", "c"});
    if (window) List->HandleNeeded();
    List->SetItemIndex(1);
    List->Items()->Insert(0, "new");
    EXPECT_EQ(List->ItemIndex(), 2);
    List->Items()->Delete(3);  // after it
    EXPECT_EQ(List->ItemIndex(), 2);
    List->Items()->Put(2, "B");  // replaced in place, still selected
    EXPECT_EQ(List->ItemIndex(), 2);
    List->Items()->Delete(2);  // the selected one
    EXPECT_EQ(List->ItemIndex(), -1);
    List->SetItemIndex(1);
    List->Items()->Clear();
    EXPECT_EQ(List->ItemIndex(), -1);
    List->DestroyHandle();
  }
}

TEST_P(ListControlTest, AUsersChoiceFiresTheEventAfterItemIndexFollowedIt) {
  Fill({"a", "b", "c"});
  HWND wnd = List->Handle();
  List->SetItemIndex(0);
  // The key the user presses, as the window gets it.
  SendMessageA(wnd, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageA(wnd, WM_KEYUP, VK_DOWN, 0);
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_EQ(Form->Events, 1);
  EXPECT_EQ(Form->LastSender, List);
  EXPECT_EQ(Form->IndexSeen, 1);
  // The notification a choice sends, through the parent as the system sends it.
  SendMessageA(wnd, Kind().SetCurSel, 2, 0);
  SendMessageA(Form->Handle(), WM_COMMAND,
               MAKEWPARAM(0, dynamic_cast<TComboBox*>(List) ? CBN_SELCHANGE : LBN_SELCHANGE),
               LPARAM(wnd));
  EXPECT_EQ(Form->Events, 2);
  EXPECT_EQ(Form->IndexSeen, 2);
  // Other notifications fire nothing.
  SendMessageA(Form->Handle(), WM_COMMAND, MAKEWPARAM(0, 0x400), LPARAM(wnd));
  EXPECT_EQ(Form->Events, 2);
}

TEST_P(ListControlTest, ANewWindowGetsTheItemsAndTheSelectionTheUserMade) {
  Fill({"a", "b", "c"});
  HWND old = List->Handle();
  List->SetItemIndex(1);
  SendMessageA(old, WM_KEYDOWN, VK_DOWN, 0);  // the user selects the last item
  ASSERT_EQ(List->ItemIndex(), 2);
  List->RecreateWnd();
  ASSERT_TRUE(List->HandleAllocated());
  EXPECT_FALSE(IsWindow(old));
  EXPECT_EQ(WindowItems(Kind(), List->Handle()), (std::vector<AnsiString>{"a", "b", "c"}));
  EXPECT_EQ(SendMessageA(List->Handle(), Kind().GetCurSel, 0, 0), 2);
  // A new parent destroys the window; the one made under the parent has them too.
  auto* other = new TForm(Form);
  other->SetParent(Form);
  other->SetBounds(0, 0, 250, 150);
  other->Show();  // a child form: its window, under the form's
  List->SetParent(other);
  List->Items()->Add("d");  // changed while no window holds the list
  EXPECT_EQ(WindowItems(Kind(), List->Handle()), (std::vector<AnsiString>{"a", "b", "c", "d"}));
  EXPECT_EQ(List->ItemIndex(), 2);
  EXPECT_EQ(GetParent(List->Handle()), other->Handle());
  EXPECT_EQ(Form->Events, 1);  // the key press only
}

TEST(ListBoxTest, AClickOnAnItemSelectsItAndFiresOnClick) {
  TListForm form(nullptr);
  auto* box = new TListBox(&form);
  box->SetBounds(0, 0, 150, 150);
  box->SetParent(&form);
  box->SetOnClick(Bind<&TListForm::ListChanged>(&form));
  for (const char* s : {"one", "two", "three"}) box->Items()->Add(s);
  HWND wnd = box->Handle();
  RECT item;
  ASSERT_NE(SendMessageA(wnd, LB_GETITEMRECT, 2, LPARAM(&item)), LB_ERR);
  LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  SendMessageA(wnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(wnd, WM_LBUTTONUP, 0, at);
  EXPECT_EQ(form.IndexSeen, 2);
  EXPECT_EQ(form.Events, 1);
  EXPECT_EQ(form.LastSender, box);
  // Each click is one, on the selected item too, as the system notifies it.
  SendMessageA(wnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(wnd, WM_LBUTTONUP, 0, at);
  EXPECT_EQ(box->ItemIndex(), 2);
  EXPECT_EQ(form.Events, 2);
}

// ---------------------------------------------------------------------------------------
// Form files

TEST(ListFormFileTest, ItemsAndItemIndexRoundTripAndDefaultsStayOut) {
  TListForm form(nullptr);
  form.SetName("Form1");
  auto* combo = new TComboBox(&form);
  combo->SetName("Combo1");
  combo->SetParent(&form);
  auto* box = new TListBox(&form);
  box->SetName("List1");
  box->SetParent(&form);
  const char* blank =
      "object Form1: TListForm\r\n"
      "  Left = 0\r\n"
      "  Top = 0\r\n"
      "  Width = %d\r\n"
      "  Height = %d\r\n"
      "  Caption = ''\r\n"
      "  object Combo1: TComboBox\r\n"
      "    Left = 0\r\n"
      "    Top = 0\r\n"
      "    Width = 0\r\n"
      "    Height = 0\r\n"
      "  end\r\n"
      "  object List1: TListBox\r\n"
      "    Left = 0\r\n"
      "    Top = 0\r\n"
      "    Width = 0\r\n"
      "    Height = 0\r\n"
      "  end\r\n"
      "end\r\n";
  EXPECT_EQ(ComponentToText(&form), FormatStr(blank, form.Width(), form.Height()));

  for (const char* s : {"plain", "it's", "two\r\nlines", "(paren)"}) combo->Items()->Add(s);
  combo->SetItemIndex(2);
  combo->SetOnChange(Bind<&TListForm::ListChanged>(&form));
  box->Items()->Add("only");
  box->SetTabStop(false);
  const AnsiString text = ComponentToText(&form);
  EXPECT_NE(text.Pos("  object Combo1: TComboBox\r\n"
                     "    Left = 0\r\n"
                     "    Top = 0\r\n"
                     "    Width = 0\r\n"
                     "    Height = 0\r\n"
                     "    Items = (\r\n"
                     "      'plain'\r\n"
                     "      'it''s'\r\n"
                     "      'two'#13#10'lines'\r\n"
                     "      '(paren)')\r\n"
                     "    ItemIndex = 2\r\n"
                     "    OnChange = ListChanged\r\n"
                     "  end\r\n"
                     "  object List1: TListBox\r\n"
                     "    Left = 0\r\n"
                     "    Top = 0\r\n"
                     "    Width = 0\r\n"
                     "    Height = 0\r\n"
                     "    TabStop = False\r\n"
                     "    Items = (\r\n"
                     "      'only')\r\n"
                     "  end\r\n"),
            0)
      << text.c_str();

  TListForm read(nullptr);
  TextIntoComponent(text, &read);
  auto* combo2 = dynamic_cast<TComboBox*>(read.FindComponent("Combo1"));
  auto* box2 = dynamic_cast<TListBox*>(read.FindComponent("List1"));
  ASSERT_TRUE(combo2 && box2);
  EXPECT_EQ(ListItems(combo2->Items()), ListItems(combo->Items()));
  EXPECT_EQ(combo2->ItemIndex(), 2);
  EXPECT_EQ(ListItems(box2->Items()), std::vector<AnsiString>{"only"});
  EXPECT_EQ(box2->ItemIndex(), -1);
  EXPECT_FALSE(box2->TabStop());
  EXPECT_EQ(ComponentToText(&read), text);
  // The items read reach the window made afterwards, the selection with them.
  EXPECT_EQ(WindowItems(Kinds[0], combo2->Handle()), ListItems(combo->Items()));
  EXPECT_EQ(SendMessageA(combo2->Handle(), CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(read.Events, 0);
}

TEST(ListFormFileTest, AListOnOneLineOrEmptyReadsToo) {
  TListForm form(nullptr);
  TextIntoComponent(
      "object F: TListForm\n"
      "  object A: TListBox\n"
      "    Items = ('one')\n"
      "  end\n"
      "  object B: TListBox\n"
      "    items = ()\n"
      "  end\n"
      "  object C: TComboBox\n"
      "    Items = (\n"
      "\n"
      "      'x'#9'y'   \n"
      "      'a)' )\n"
      "    ItemIndex = 1\n"
      "  end\n"
      "end\n",
      &form);
  auto items = [&](const char* name) {
    return ListItems(static_cast<TCustomListControl*>(form.FindComponent(name))->Items());
  };
  EXPECT_EQ(items("A"), std::vector<AnsiString>{"one"});
  EXPECT_EQ(items("B"), std::vector<AnsiString>{});
  EXPECT_EQ(items("C"), (std::vector<AnsiString>{"x\ty", "a)"}));
  EXPECT_EQ(static_cast<TComboBox*>(form.FindComponent("C"))->ItemIndex(), 1);
}

TEST(ListFormFileTest, ABadListNamesItsLineAndLeavesTheFormAsItWas) {
  struct Bad {
    const char* What;
    const char* Text;
    int Line;
    const char* Fragment;
  };
  const Bad bad[] = {
      {"no closing parenthesis",
       "object F: TListForm\n object L: TListBox\n  Items = (\n   'a'\n end\nend\n", 5,
       "end is not a quoted string, in the list of Items"},
      {"end of file inside the list",
       "object F: TListForm\n object L: TListBox\n  Items = (\n   'a'\n", 3,
       "the list of Items has no closing ')'"},
      {"an unquoted item",
       "object F: TListForm\n object L: TListBox\n  Items = (\n   a)\n end\nend\n", 4,
       "a is not a quoted string"},
      {"not a list", "object F: TListForm\n object L: TListBox\n  Items = 'a'\n end\nend\n", 3,
       "Items: a string list is written"},
      {"a list for a string", "object F: TListForm\n  Caption = ('a')\nend\n", 2,
       "a string is written 'text'"},
      {"ItemIndex beyond the items",
       "object F: TListForm\n object L: TComboBox\n  Items = ('a')\n  ItemIndex = 1\n end\nend\n",
       4, "ItemIndex 1 is outside -1..0"},
      {"ItemIndex before Items",
       "object F: TListForm\n object L: TComboBox\n  ItemIndex = 0\n  Items = ('a')\n end\nend\n",
       3, "ItemIndex 0 is outside -1..-1"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.What);
    TListForm form(nullptr);
    form.SetCaption("kept");
    try {
      TextIntoComponent(b.Text, &form);
      ADD_FAILURE() << "read without error";
    } catch (const EFormFileError& e) {
      EXPECT_EQ(e.Line, b.Line) << e.Message.c_str();
      EXPECT_NE(e.Message.Pos(b.Fragment), 0) << e.Message.c_str();
    }
    EXPECT_EQ(form.ComponentCount(), 0);
    EXPECT_EQ(form.Caption(), "kept");
  }
}

TEST(ListFormFileTest, TheListsTextAsDesignersSetIt) {
  TListBox box(nullptr);
  const TPropInfo* items = GetPropInfo(&box, "Items");
  ASSERT_TRUE(items);
  EXPECT_EQ(items->Kind, tkStrings);
  EXPECT_TRUE(IsDefaultPropValue(&box, items));
  SetPropText(&box, items, "(\r\n'a'\r\n'b''s')");
  EXPECT_EQ(ListItems(box.Items()), (std::vector<AnsiString>{"a", "b's"}));
  EXPECT_EQ(GetPropText(&box, items), "(\r\n'a'\r\n'b''s')");
  EXPECT_FALSE(IsDefaultPropValue(&box, items));
  EXPECT_THROW(SetPropText(&box, items, "('a'"), EConvertError);
  EXPECT_EQ(box.Items()->Count(), 2);  // a bad text changes nothing
}

namespace {
// A list box that records the redraw switches its window gets.
class TRedrawListBox : public TListBox {
  VCL_CLASS(TRedrawListBox, TListBox)
  explicit TRedrawListBox(TComponent* AOwner) : TListBox(AOwner) {}
  std::vector<bool> Redraws;
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_SETREDRAW) Redraws.push_back(Message.WParam != 0);
    inherited::WndProc(Message);
  }
};

bool HasUpdateRegion(HWND wnd) {
  RECT r;
  return GetUpdateRect(wnd, &r, FALSE) != FALSE;
}
}  // namespace
VCL_DEFINE_CLASS(TRedrawListBox)

// The window of a shown list box is filled with its redraw off, and so are the changes between
// BeginUpdate and EndUpdate; the window is drawn once at the end (its update region pending) and
// stays shown. A window made again inside an update keeps its redraw off until EndUpdate. A
// hidden window gets no redraw switch and stays hidden. Messages, as the framework sends them.
TEST(ListBoxTest, AFillAndAnUpdateRunWithTheRedrawOffAndDrawOnceAtTheEnd) {
  struct Case {
    const char* What;
    bool Shown;
    void (*Do)(TListBox* box);
    std::vector<bool> Redraws;
  } cases[] = {
      {"a new window", true, [](TListBox* box) { box->HandleNeeded(); }, {false, true}},
      {"RecreateWnd",
       true,
       [](TListBox* box) { box->HandleNeeded(), box->RecreateWnd(); },
       {false, true, false, true}},
      {"BeginUpdate nested",
       true,
       [](TListBox* box) {
         box->HandleNeeded();
         box->Items()->BeginUpdate();
         box->Items()->BeginUpdate();
         box->Items()->Add("more");
         box->Items()->EndUpdate();
         box->Items()->EndUpdate();
       },
       {false, true, false, true}},
      {"RecreateWnd inside an update",
       true,
       [](TListBox* box) {
         box->HandleNeeded();
         box->Items()->BeginUpdate();
         box->RecreateWnd();
         box->Items()->EndUpdate();
       },
       {false, true, false, false, true}},
      {"hidden",
       false,
       [](TListBox* box) {
         box->HandleNeeded();
         box->Items()->BeginUpdate();
         box->Items()->Add("more");
         box->Items()->EndUpdate();
       },
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.What);
    TForm form(nullptr);
    form.Show();
    auto* box = new TRedrawListBox(&form);
    box->SetBounds(0, 0, 200, 150);
    box->SetVisible(k.Shown);
    for (int i = 0; i < 200; ++i) box->Items()->Add(IntToStr(i));
    box->SetParent(&form);
    ValidateRect(form.Handle(), nullptr);
    k.Do(box);
    EXPECT_EQ(box->Redraws, k.Redraws);
    HWND wnd = box->Handle();
    EXPECT_EQ(SendMessageA(wnd, LB_GETCOUNT, 0, 0), box->Items()->Count());
    EXPECT_EQ(IsWindowVisible(wnd) != FALSE, k.Shown);
    if (k.Shown) {
      EXPECT_TRUE(HasUpdateRegion(wnd));
    }
  }
}
