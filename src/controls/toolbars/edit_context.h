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
// the ANSI code page. The items, their class descriptors and the editor
// reference are framework-free (edit_context_item.h).
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "canvas/path.h"
#include "controls/toolbars/edit_context_item.h"
#include "core/base/geometry.h"
#include "core/base/string.h"

class QWidget;

namespace ht {

class TElement;
class THtDocument;
class THtPanel;
class THtFloatWindow;
class THtXMLNode;
class THtEngineConfig;

// An editor that is a Qt object: its toolbars' floating windows are owned by it.
template <class T>
  requires std::is_base_of_v<QObject, T>
THtEditorRef QtEditorRef(T* P) {
  return THtEditorRef(P, static_cast<QObject*>(P));
}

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
  // Lets every applicable item show the editor's state; restyles and repaints
  // the document only when an item's visible state changed.
  void UpdateItemsState();
  // How often UpdateItemsState found a change and restyled the document.
  int32_t Restyles() const { return FRestyles; }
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
  int32_t FRestyles = 0;
  // Set by an item whose visible state changed (SetActive, Repaint).
  bool FStateChanged = false;
  friend class THtEditContextItem;
};

}  // namespace ht
