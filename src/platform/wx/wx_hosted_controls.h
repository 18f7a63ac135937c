// Hosted widgets of the wxWidgets binding: the form kinds, classes a host
// registered by name, and windows found by name under the host's top-level
// window.
//
// Kinds: "edit" and "transparentedit" are a wxTextCtrl (password, alignment and
// border chosen at creation, made again when they change; SetHint,
// SetMaxLength, ChangeValue for values from code), "number" a
// wxSpinCtrlDouble, "date" and "time" a wxDatePickerCtrl and a
// wxTimePickerCtrl (made again when the date kind changes), "memo" a
// multi-line wxTextCtrl (wxTE_NO_VSCROLL without scroll bars), "combobox" a
// wxChoice and "listbox" a wxVListBox (wxLB_MULTIPLE when several items are
// selectable). An owner-drawn list box asks the engine for each item's height
// and has it draw each item, background and selection included, with a Cairo
// canvas on the DC's own Cairo context (the item's top left as the origin).
// Background and text colours are the widget's own colours.
// Text, spin, date, time, choice and list events are "change"; focus in and
// out are enter and exit; motion is a mouse move in the widget's pixels; a key
// down in the widget or any window inside it goes through the key table
// (WxKeyToVirtualKey) to OnKeyDown, and a handler that clears the key keeps it
// from the widget. Fonts take the engine's size as points (a pixel is 3/4
// point).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "layout/document/binding.h"

class wxWindow;

namespace ht {

// A class a host lets markup create by name: the factory makes the widget as
// a child of the host window, Properties lists what markup may set.
enum class THtWxPropertyType : uint8_t { ptInteger, ptEnumeration, ptFloat, ptInt64, ptText };
struct THtWxProperty {
  String Name;
  THtWxPropertyType Type = THtWxPropertyType::ptText;
  // The keys of an enumeration, in ordinal order.
  std::vector<String> Keys;
  // Reads and writes the property of the widget (a value as text: integers in
  // decimal, enumerations by key, floats with "."); the binding converts and
  // checks the text before Set is called.
  std::function<String(wxWindow* Widget)> Get;
  std::function<void(wxWindow* Widget, const String& Value)> Set;
};
struct THtWxControlClass {
  String Name;
  std::function<wxWindow*(wxWindow* Parent)> Factory;
  std::vector<THtWxProperty> Properties;
};

// A class name as the registry compares it: lower case, without "-".
String WxClassKey(StringView Name);
// A hidden child of Host of the form kind Kind (IsFormControlKind); nullptr for
// another name.
std::unique_ptr<IHtHostedControl> CreateWxFormControl(wxWindow* Host, StringView Kind);
// A hidden child of Host made by the class's factory, owned by the answer.
std::unique_ptr<IHtHostedControl> CreateWxClassControl(wxWindow* Host,
                                                       const THtWxControlClass& Class);
// The first window named Name (ignoring case) under Host's top-level window,
// depth first with children in order, re-parented into Host; not owned.
std::unique_ptr<IHtHostedControl> FindWxControl(wxWindow* Host, StringView Name);

// The window behind a hosted control of the wxWidgets binding, or null.
wxWindow* WxControlWidget(IHtHostedControl* Control);

}  // namespace ht
