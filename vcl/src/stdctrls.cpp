// Standard controls of VCL35: TComboBox and TListBox on the system's COMBOBOX and LISTBOX
// windows. The control keeps its items and copies every change into its window; a new window
// gets them all.
#include "vcl/stdctrls.h"

#include <cstdio>
#include <vector>

// The system window class of a list control and the messages it understands; the two classes
// differ in nothing else the framework uses.
struct TListWindowClass {
  const char* SystemClass;
  DWORD Style;
  DWORD ExStyle;
  UINT InsertString, DeleteString, ResetContent, SetCurSel, GetCurSel;
  WORD SelChange;  // the WM_COMMAND notification of a selection the user made
};

namespace {
// clang-format off
const TListWindowClass ComboBoxClass = {
    "COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, 0,
    CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT, CB_SETCURSEL, CB_GETCURSEL, CBN_SELCHANGE};
const TListWindowClass ListBoxClass = {
    "LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, WS_EX_CLIENTEDGE,
    LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT, LB_SETCURSEL, LB_GETCURSEL, LBN_SELCHANGE};
// clang-format on

// Form files name both controls without the application registering them.
[[maybe_unused]] const bool ListControlsRegistered =
    (RegisterClasses({TComboBox::StaticClass(), TListBox::StaticClass()}), true);
}  // namespace

// ---------------------------------------------------------------------------------------
// The items: a string list that mirrors itself into the control's window.

class TCustomListControl::TItems : public TStrings {
  VCL_CLASS(TItems, TStrings)
  explicit TItems(TCustomListControl* Control) : FControl(Control) {}

  int Count() const override { return int(FItems.size()); }
  AnsiString Strings(int Index) const override { return At(Index).S; }
  TObject* Objects(int Index) const override { return At(Index).O; }

  void Put(int Index, const AnsiString& S) override {
    At(Index).S = S;
    if (!FControl->HandleAllocated()) return;
    // The window has no message to replace a text: the item goes and comes back, selected
    // again when it was.
    int selected = int(Send(FControl->FWindowClass.GetCurSel));
    Send(FControl->FWindowClass.DeleteString, Index);
    InsertInWindow(Index, S.c_str());
    if (selected == Index) Send(FControl->FWindowClass.SetCurSel, Index);
  }
  void PutObject(int Index, TObject* AObject) override { At(Index).O = AObject; }

  void InsertObject(int Index, const AnsiString& S, TObject* AObject) override {
    if (Index != Count()) CheckIndex(Index);
    if (FControl->HandleAllocated()) {
      InsertInWindow(Index, S.c_str());
    } else if (FControl->FItemIndex >= Index) {
      ++FControl->FItemIndex;  // the selected item moves down, as in the window
    }
    FItems.insert(FItems.begin() + Index, Item{S, AObject});
  }

  void Delete(int Index) override {
    CheckIndex(Index);
    FItems.erase(FItems.begin() + Index);
    if (FControl->HandleAllocated()) {
      Send(FControl->FWindowClass.DeleteString, Index);
    } else if (FControl->FItemIndex == Index) {
      FControl->FItemIndex = -1;
    } else if (FControl->FItemIndex > Index) {
      --FControl->FItemIndex;
    }
  }

  void Clear() override {
    FItems.clear();
    FControl->FItemIndex = -1;
    if (FControl->HandleAllocated()) Send(FControl->FWindowClass.ResetContent);
  }

  // Fills a new window with every item, its redraw off meanwhile: a window that draws itself
  // after each item takes a frame per item. It stays off while an update of the items goes on.
  void FillWindow() {
    FRedrawHeld = false;  // a new window draws
    SetRedraw(false);
    try {
      for (int i = 0; i < Count(); ++i) InsertInWindow(i, FItems[i].S.c_str());
    } catch (...) {
      if (!UpdateCount()) SetRedraw(true);
      throw;
    }
    if (!UpdateCount()) SetRedraw(true);
  }

 protected:
  // Between BeginUpdate and EndUpdate the window does not draw; it is drawn once at the end.
  void SetUpdateState(bool Updating) override {
    if (FControl->HandleAllocated()) SetRedraw(!Updating);
  }

 private:
  struct Item {
    AnsiString S;
    TObject* O;
  };
  void CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count())
      throw EStringListError(FormatStr("List index out of bounds (%d)", Index));
  }
  const Item& At(int Index) const {
    CheckIndex(Index);
    return FItems[Index];
  }
  Item& At(int Index) {
    CheckIndex(Index);
    return FItems[Index];
  }
  LRESULT Send(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0) {
    return SendMessageA(FControl->Handle(), Msg, WParam, LParam);
  }
  // WM_SETREDRAW off on a shown window, and on again where it was turned off, the window then
  // drawn once. A hidden window is left alone: it draws nothing meanwhile anyway, and the
  // default procedure would show it on the message.
  void SetRedraw(bool On) {
    HWND wnd = FControl->Handle();
    if (On == !FRedrawHeld) return;
    if (!On && !(GetWindowLongA(wnd, GWL_STYLE) & WS_VISIBLE)) return;
    SendMessageA(wnd, WM_SETREDRAW, On, 0);
    FRedrawHeld = !On;
    if (On) InvalidateRect(wnd, nullptr, TRUE);
  }
  void InsertInWindow(int Index, const char* S) {
    LRESULT at = Send(FControl->FWindowClass.InsertString, WPARAM(Index), LPARAM(S));
    if (at < 0)
      throw EOSError(FormatStr("Cannot add an item to the window of %s: no room left",
                               FControl->ClassName().c_str()));
  }

  TCustomListControl* FControl;
  std::vector<Item> FItems;
  bool FRedrawHeld = false;  // this list turned the window's redraw off
};
VCL_DEFINE_CLASS(TCustomListControl::TItems)

// ---------------------------------------------------------------------------------------
// TCustomListControl

VCL_BEGIN_CLASS(TCustomListControl)
  VCL_PROP_DEFAULT(Align, Align, SetAlign, DefaultAlign)
  VCL_PROP_DEFAULT(Visible, Visible, SetVisible, DefaultVisible)
  VCL_PROP_DEFAULT(TabStop, TabStop, SetTabStop, DefaultTabStop)
  VCL_PROP_DEFAULT(Color, Color, SetColor, DefaultColor)
  VCL_PROP(Items, Items, SetItems)
  VCL_PROP_DEFAULT(ItemIndex, ItemIndex, SetItemIndex, DefaultItemIndex)
VCL_END_CLASS

TCustomListControl::TCustomListControl(TComponent* AOwner, const TListWindowClass& WindowClass)
    : TWinControl(AOwner), FWindowClass(WindowClass), FItems(new TItems(this)) {
  SetTabStop(DefaultTabStop);
  SetColor(DefaultColor);
}

// The window's last messages, sent from ~TWinControl, reach TWinControl::WndProc, which never
// touches the items.
TCustomListControl::~TCustomListControl() { delete FItems; }

TStrings* TCustomListControl::Items() const { return FItems; }

void TCustomListControl::SetItems(TStrings* Value) { FItems->Assign(Value); }

int TCustomListControl::ItemIndex() {
  if (HandleAllocated()) return int(SendMessageA(Handle(), FWindowClass.GetCurSel, 0, 0));
  return FItemIndex;
}

void TCustomListControl::SetItemIndex(int Value) {
  if (Value < -1 || Value >= FItems->Count())
    throw EListError(FormatStr("ItemIndex %d is outside -1..%d, the %d items of %s", Value,
                               FItems->Count() - 1, FItems->Count(), ClassName().c_str()));
  FItemIndex = Value;
  if (HandleAllocated()) SendMessageA(Handle(), FWindowClass.SetCurSel, WPARAM(Value), 0);
}

void TCustomListControl::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // The system class's window data and procedure under the control's own class name: the
  // framework registers that name with its procedure in front and calls the system's behind it.
  WNDCLASSA system;
  if (!GetClassInfoA(nullptr, FWindowClass.SystemClass, &system))
    throw EOSError(AnsiString("No system window class ") + FWindowClass.SystemClass);
  HINSTANCE inst = Params.WindowClass.hInstance;
  Params.WindowClass = system;
  Params.WindowClass.hInstance = inst;
  Params.WindowClass.lpszClassName = nullptr;
  Params.Style |= FWindowClass.Style;
  Params.ExStyle |= FWindowClass.ExStyle;
}

void TCustomListControl::CreateWnd() {
  inherited::CreateWnd();
  SendMessageA(Handle(), WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  FItems->FillWindow();
  SendMessageA(Handle(), FWindowClass.SetCurSel, WPARAM(FItemIndex), 0);
}

void TCustomListControl::WndProc(TMessage& Message) {
  if (Message.Msg == CN_COMMAND && HIWORD(Message.WParam) == FWindowClass.SelChange) {
    FItemIndex = int(SendMessageA(Handle(), FWindowClass.GetCurSel, 0, 0));
    SelectionChanged();
    return;
  }
  // The selection outlives the window: a new one (RecreateWnd, a new parent) gets it back.
  if (Message.Msg == WM_DESTROY)
    FItemIndex = int(SendMessageA(Handle(), FWindowClass.GetCurSel, 0, 0));
  inherited::WndProc(Message);
}

// ---------------------------------------------------------------------------------------
// TComboBox and TListBox

VCL_BEGIN_CLASS(TComboBox)
  VCL_PROP(OnChange, OnChange, SetOnChange)
VCL_END_CLASS

TComboBox::TComboBox(TComponent* AOwner) : TCustomListControl(AOwner, ComboBoxClass) {}

void TComboBox::Change() { FOnChange(this); }
void TComboBox::SelectionChanged() { Change(); }

VCL_BEGIN_CLASS(TListBox)
  VCL_PROP(OnClick, OnClick, SetOnClick)
VCL_END_CLASS

TListBox::TListBox(TComponent* AOwner) : TCustomListControl(AOwner, ListBoxClass) {
  SetControlStyle(ControlStyle() >> csClickEvents);
}

void TListBox::SelectionChanged() { Click(); }
