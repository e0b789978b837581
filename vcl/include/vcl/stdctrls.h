// VCL35 standard controls: TComboBox and TListBox, framework controls on the system's COMBOBOX
// and LISTBOX windows, with their items as a TStrings.
#pragma once
#include "controls.h"

struct TListWindowClass;  // the system class and messages of a list control (stdctrls.cpp)

// What TComboBox and TListBox share: the items, kept by the control and copied into every
// window it gets (the first, or one made again by RecreateWnd), and the selected item.
class VCL_API TCustomListControl : public TWinControl {
  VCL_CLASS(TCustomListControl, TWinControl)
  ~TCustomListControl() override;
  // Defaults of the published properties: the fields start with them, form files leave them out.
  static constexpr int DefaultItemIndex = -1;
  static constexpr bool DefaultTabStop = true;
  static constexpr TColor DefaultColor = clWindow;

  // The items, in order. Every change (Add, Insert, Delete, Put, Clear, Assign...) reaches the
  // window at once when it exists. The list is the control's own: SetItems copies Value into it.
  TStrings* Items() const;
  void SetItems(TStrings* Value);

  // The selected item's index, -1 for none. Follows the user's choices in the window; setting it
  // selects without firing an event. EListError outside -1..Items()->Count()-1: a form file
  // gives Items before ItemIndex.
  int ItemIndex();
  void SetItemIndex(int Value);

  void WndProc(TMessage& Message) override;

 protected:
  TCustomListControl(TComponent* AOwner, const TListWindowClass& WindowClass);
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // The user changed the selection (the window's selection-change notification).
  virtual void SelectionChanged() = 0;

 private:
  class TItems;
  const TListWindowClass& FWindowClass;
  TItems* FItems;
  int FItemIndex = DefaultItemIndex;  // the selection while no window holds it
};

// A drop-down list (the system's CBS_DROPDOWNLIST combo box): the user picks one of Items.
// OnChange fires when the user changes the selection; never when the program sets ItemIndex or
// changes Items.
class VCL_API TComboBox : public TCustomListControl {
  VCL_CLASS(TComboBox, TCustomListControl)
  explicit TComboBox(TComponent* AOwner);

  TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = Value; }

 protected:
  // Fires OnChange.
  virtual void Change();
  void SelectionChanged() override;

 private:
  TNotifyEvent FOnChange;
};

// A list of items, one of them selectable (the system's LISTBOX). OnClick (TControl's, published
// here) fires when the user selects an item: each click on one (the selected one too) and each
// key that moves the selection; never when the program sets ItemIndex or changes Items. Its
// mouse presses and releases make no OnClick or OnDblClick of their own (no csClickEvents).
class VCL_API TListBox : public TCustomListControl {
  VCL_CLASS(TListBox, TCustomListControl)
  explicit TListBox(TComponent* AOwner);

 protected:
  void SelectionChanged() override;
};
