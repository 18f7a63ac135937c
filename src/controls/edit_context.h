// Toolbars and popups drawn as HTML: THtEditContextPanel holding
// THtEditContextItem entries.
//
// Each item writes its own fragment (Render; its root element's id is the
// item's Id) and reacts to clicks and to the pointer entering and leaving the
// elements of the panel document; a panel joins the fragments behind one style
// sheet and shows the document in a floating window (THtFloatWindow) or docked
// in a host widget (a THtPanel). A click on an element whose id is an item's
// Id goes to that item; any other click goes to every item's OnAnyClick and,
// in a drop-down (a panel whose parent is an item), to the parent item's
// OnSubmenuClick. A floating top-level toolbar fades out as the pointer moves
// away (UpdateState). Captions are translated through the language table of
// the ANSI code page.
//
// Items are created by class: CHtEditContextItem is a class descriptor (name,
// factory, the class-level IsApplicable and the separator and line-break
// traits), which every item class declares with HT_CONTEXT_ITEM(Class).
// The object the items work for (the editor, the preview controller) is held
// as a THtEditorRef: a pointer with its static type, cast back with As<T>().
#pragma once

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <type_traits>
#include <vector>

#include "canvas/path.h"
#include "core/base/exception.h"
#include "core/base/geometry.h"
#include "core/base/string.h"

class QObject;
class QWidget;

namespace ht {

class TElement;
class THtDocument;
class THtPanel;
class THtFloatWindow;
class THtXMLNode;
class THtEngineConfig;
class THtEditContextItem;
class THtEditContextPanel;
enum class THtMouseButton : uint8_t;

// Faults of the editor and its toolbars.
HT_DECLARE_EXCEPTION(EHtmlEditorException, Exception);

// The object a panel's items work for, with the type it was given as.
class THtEditorRef {
 public:
  THtEditorRef() = default;
  template <class T>
  explicit THtEditorRef(T* P) : FPtr(P), FType(P ? &typeid(T) : nullptr) {
    if constexpr (std::is_base_of_v<QObject, T>) FObject = P;
  }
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
  // The object as a Qt object (a component with an owner), or null.
  QObject* Component() const { return FObject; }

 private:
  void* FPtr = nullptr;
  const std::type_info* FType = nullptr;
  QObject* FObject = nullptr;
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
  void SetActive(bool AActive);
  // Opens the submenu under Sender, or closes it when it is open. The class
  // and width count only when the submenu is made.
  void ShowSubmenu(TElement* Sender, CHtEditContextItem SubmenuClass, int32_t DefaultWidth);
  bool SubmenuShown() const;
  int32_t Scaled(double N) const;
  THtEditContextPanel* Submenu() const { return FSubmenu.get(); }
  THtEditContextPanel* Owner() const { return FOwner; }
  THtDocument* Document() const;

  THtEditContextPanel* FOwner;
  std::unique_ptr<THtEditContextPanel> FSubmenu;
  int32_t FDefaultSubmenuWidth = 300;
  String Id;

 private:
  void EnsureSubmenu(CHtEditContextItem SubmenuClass, int32_t DefaultWidth);
};

class THtEditContextPanel {
 public:
  // AParent: the item whose submenu this is (null: a top-level panel). Config:
  // the engine configuration of the views (null: the main one).
  THtEditContextPanel(THtEditorRef AEditor, THtEditContextItem* AParent,
                      THtEngineConfig* Config = nullptr);
  virtual ~THtEditContextPanel();
  THtEditContextPanel(const THtEditContextPanel&) = delete;
  THtEditContextPanel& operator=(const THtEditContextPanel&) = delete;

  // Creates and appends an item of the class, unless it would repeat the last
  // item's class, or is a separator or line break at the start, or a separator
  // after a line break. Answers the panel, for chaining.
  THtEditContextPanel& Add(CHtEditContextItem AItemClass);
  // Appends an item (no rule); the panel owns it.
  THtEditContextPanel& Add(std::unique_ptr<THtEditContextItem> AItem);
  void Clear();
  int32_t Count() const { return int32_t(FItems.size()); }
  THtEditContextItem* GetItem(int32_t Index) const;

  // The panel document: the style sheet (AStyle last), the caption, the
  // applicable items' fragments (a class right after itself once).
  String Render(StringView AStyle);
  // Floating at the screen point; AOwner (may be null) owns the window.
  void Show(int32_t X, int32_t Y, QObject* AOwner);
  enum class TDock : uint8_t { alTop, alBottom };
  // Docked in AParent at its top or bottom edge (again: rendered anew).
  void ShowOn(QWidget* AParent, TDock Align = TDock::alTop);
  void Hide();
  bool Showing() const;
  bool SubmenuShown() const;
  void HideSubmenus();
  void UpdateItemsState();
  // The fading of a floating top-level toolbar for the pointer at the screen
  // point (MouseX, MouseY).
  void UpdateState(int32_t MouseX, int32_t MouseY, float EditorScale);
  int32_t Height() const;
  void OnElementClick(TElement* Sender, THtMouseButton Button, uint32_t Shift);
  void OnElementEnter(TElement* Sender);
  void OnElementExit(TElement* Sender);
  TPoint GetScreenPosition(TPoint P) const;
  void TranslateMouseMove(uint32_t Shift, int32_t X, int32_t Y);
  // Translates the captions of a window's buttons, check boxes, radio
  // buttons, labels and tab pages: the key is the widget's objectName and
  // "_caption", else its own text.
  void LocalizeForm(QWidget* F);
  String LocalizeText(StringView Key, StringView Text);
  virtual String Translate(StringView Key);

  THtDocument* Document() const;
  THtPanel* Panel() const;
  THtFloatWindow* Window() const;
  THtEditContextItem* Parent() const { return FParent; }
  const THtEditorRef& Editor() const { return FEditor; }

  String Caption;
  bool ShowHint = true;
  float Scale = 1.0f;
  float ScreenScale = 1.0f;
  bool Shadow = true;
  int32_t Opacity = 255;
  int32_t DefaultWidth = 600;
  int32_t LastDistance = 0;
  int32_t OffDistance = 0;
  const THtXMLNode* FTranslation = nullptr;
  std::function<TPoint(THtEditContextPanel* Sender, TPoint P)> OnGetScreenPosition;
  bool AutoHide = false;
  bool AllowCollapse = false;
  int32_t PanelTop = 0;

 private:
  void Connect(THtPanel* View);
  bool Applicable(const THtEditContextItem& Item) const;

  THtEditorRef FEditor;
  THtEditContextItem* FParent;
  THtEngineConfig* FConfig;
  std::vector<std::unique_ptr<THtEditContextItem>> FItems;
  QPointer<THtFloatWindow> FWindow;
  QPointer<THtPanel> FOwnPanel;
};

}  // namespace ht
