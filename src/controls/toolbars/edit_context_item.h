// THtEditContextItem: one entry of a toolbar or popup drawn as HTML, and its
// class descriptor; the panel that joins and shows the entries is
// THtEditContextPanel (edit_context.h, on the Qt widgets).
//
// Each item writes its own fragment (Render; its root element's id is the
// item's Id) and reacts to clicks and to the pointer entering and leaving the
// elements of the panel document. Items are created by class:
// CHtEditContextItem is a class descriptor (name, factory, the class-level
// IsApplicable and the separator and line-break traits), which every item class
// declares with HT_CONTEXT_ITEM(Class). The object the items work for (the
// editor, the preview controller) is held as a THtEditorRef: a pointer with its
// static type, cast back with As<T>().
#pragma once

#include <cstdint>
#include <memory>
#include <typeinfo>

#include "canvas/path.h"  // EInvalidCast
#include "core/base/exception.h"
#include "core/base/geometry.h"
#include "core/base/string.h"

namespace ht {

class TElement;
class THtDocument;
class THtEditContextItem;
class THtEditContextPanel;
enum class THtMouseButton : uint8_t;

// Faults of the editor and its toolbars.
HT_DECLARE_EXCEPTION(EHtmlEditorException, Exception);

// The object a panel's items work for, with the type it was given as.
class THtEditorRef {
 public:
  THtEditorRef() = default;
  // AComponent: the framework object the editor is, which owns the floating
  // windows its toolbars open (null: none).
  template <class T>
  explicit THtEditorRef(T* P, void* AComponent = nullptr)
      : FPtr(P), FType(P ? &typeid(T) : nullptr), FComponent(P ? AComponent : nullptr) {}
  bool Empty() const { return !FPtr; }
  // The object as a T; null when empty; EInvalidCast when it was given as
  // another type.
  template <class T>
  T* As() const {
    if (!FPtr) return nullptr;
    if (*FType != typeid(T)) throw EInvalidCast(u"Invalid class typecast");
    return static_cast<T*>(FPtr);
  }
  template <class T>
  bool Is() const {
    return FPtr && *FType == typeid(T);
  }
  // The framework object given with the editor, or null.
  void* Component() const { return FComponent; }

 private:
  void* FPtr = nullptr;
  const std::type_info* FType = nullptr;
  void* FComponent = nullptr;
};

struct THtEditContextItemClass {
  const char* Name;
  std::unique_ptr<THtEditContextItem> (*Create)(THtEditContextPanel* AOwner);
  bool (*IsApplicable)(const THtEditorRef& E, bool AllowCollapse);
  // A separator / a line break (Add keeps neither at the start, nor a
  // separator right after a line break).
  bool IsSpace;
  bool IsLineBreak;
};
using CHtEditContextItem = const THtEditContextItemClass*;

// Declares the class descriptor of an item class T (inside its body; T is
// constructible from its owner panel).
#define HT_CONTEXT_ITEM(T)                                                                 \
 public:                                                                                   \
  static ::ht::CHtEditContextItem Class() {                                                \
    static const ::ht::THtEditContextItemClass c{                                          \
        #T,                                                                                \
        [](::ht::THtEditContextPanel* O) -> std::unique_ptr<::ht::THtEditContextItem> {     \
          return std::make_unique<T>(O);                                                   \
        },                                                                                 \
        &T::IsApplicable, T::kIsSpace, T::kIsLineBreak};                                   \
    return &c;                                                                             \
  }                                                                                        \
  ::ht::CHtEditContextItem ClassType() const override { return Class(); }

class THtEditContextItem {
 public:
  explicit THtEditContextItem(THtEditContextPanel* AOwner);
  virtual ~THtEditContextItem();
  THtEditContextItem(const THtEditContextItem&) = delete;
  THtEditContextItem& operator=(const THtEditContextItem&) = delete;

  static CHtEditContextItem Class();
  virtual CHtEditContextItem ClassType() const { return Class(); }
  // Class level: whether the item shows for the editor.
  static bool IsApplicable(const THtEditorRef&, bool) { return true; }
  static constexpr bool kIsSpace = false;
  static constexpr bool kIsLineBreak = false;

  // The owner panel's text for Key; Default when there is none and Default is
  // not empty.
  virtual String Translate(StringView Key, StringView Default);
  // The item's fragment (sets Id).
  virtual String Render() { return {}; }
  // Shows the editor's state on the item's element (base: the submenu's items).
  virtual void UpdateState();
  virtual void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift);
  virtual void OnElementEnter(TElement* Sender);
  virtual void OnElementExit(TElement* Sender);
  virtual void OnAnyClick(TElement* Sender, THtMouseButton Button, uint32_t Shift);
  // Opens the submenu at a screen point (or closes it when open).
  virtual void ShowSubmenuAt(TPoint P, CHtEditContextItem SubmenuClass, int32_t DefaultWidth);
  virtual void HideSubmenu();
  virtual void OnSubmenuClick(TElement* Sender, THtMouseButton Button, uint32_t Shift);
  virtual void OnSubmenuElementEnter(TElement* Sender);
  virtual void OnSubmenuElementExit(TElement* Sender);

  // The element of the panel document whose id is Id; "Element not found for
  // context item %s" when there is none.
  TElement* SelfElement() const;
  // Adds or removes the "active" class; the owner panel restyles only when it
  // changed.
  void SetActive(bool AActive);
  // Opens the submenu under Sender, or closes it when it is open. The class
  // and width count only when the submenu is made.
  void ShowSubmenu(TElement* Sender, CHtEditContextItem SubmenuClass, int32_t DefaultWidth);
  bool SubmenuShown() const;
  int32_t Scaled(double N) const;
  THtEditContextPanel* Submenu() const { return FSubmenu.get(); }
  THtEditContextPanel* Owner() const { return FOwner; }
  THtDocument* Document() const;
  // The owner panel's editor (empty without an owner).
  THtEditorRef Editor() const;
  // Refreshes the owner panel's document and repaints its view (an item's
  // visible state changed).
  void Repaint();

  THtEditContextPanel* FOwner;
  std::unique_ptr<THtEditContextPanel> FSubmenu;
  int32_t FDefaultSubmenuWidth = 300;
  String Id;

 private:
  void EnsureSubmenu(CHtEditContextItem SubmenuClass, int32_t DefaultWidth);
};

}  // namespace ht
