// THtListview: a list made of HTML, one rendered template per child node.
//
// Load renders the item template once for every child node of a source node
// and shows the concatenation as the panel's HTML. After every rebuild the i-th
// element with class "item" and the i-th child node point at each other through
// their TagObject references (binding is positional). The list keeps one
// selection (class "selected"), moves it with the arrow, Home and End keys, and
// hides items not containing a filter text (class "hide").
//
// Bindings never dangle: an item element that is freed (DeleteItem, a new outer
// HTML of a parent) clears its node's TagObject through the document's removal
// hook, and a rebuild clears the bindings of the source's children before it
// binds again. UpdateItem and DeleteItem of a node not bound to an element of
// the current document (checked against the view's own record, without
// reading the element) raise "Assertion failure".
//
// THtListBoxItem: a delegate of a QListWidget that draws each row's text as the
// HTML of a document of its own.
#pragma once

#include <QStyledItemDelegate>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "controls/panel/panel.h"
#include "core/values/events.h"

namespace ht {

class THtXMLNode;
class IHtNodeList;

class THtListview : public THtPanel {
 public:
  explicit THtListview(QWidget* Parent = nullptr, THtEngineConfig* Config = nullptr);
  ~THtListview() override;

  // The item template (a change reloads the source outside an update).
  THtStrings& Template() { return FTemplate; }
  void SetTemplate(StringView Text) { FTemplate.SetText(Text); }

  void Load(THtXMLNode* ASource);
  TElement* AddItem(THtXMLNode* ANode);
  // Renders the node's item again inside an update bracket (laid out and
  // repainted at once); the item stays selected and filtered as it was.
  void UpdateItem(THtXMLNode* ANode);
  void DeleteItem(TElement* AItem);
  void DeleteItem(THtXMLNode* ANode);
  void Clear();
  TElement* GetItem(int32_t Index) const;
  void BeginUpdate();
  void EndUpdate();
  int32_t UpdateCounter() const { return FUpdateCounter; }

  TElement* Selected() const { return FSelected; }
  void SetSelected(TElement* Value);
  THtXMLNode* SelectedNode() const;
  int32_t Count() const { return FCount; }
  const String& Filter() const { return FFilter; }
  void SetFilter(StringView Value);
  THtXMLNode* Source() const { return FSource; }

  // The selection changed (the sender is the list view; scripts assign it
  // through the event adapters).
  TNotifyEvent OnChange;

  void HTMLChanged() override;

 protected:
  void DoElementClickEx(TElement* E, THtMouseButton Button, uint32_t Shift) override;
  // The document's removal hook: a freed item element unbinds its node.
  void RemoveClickedElement(TElement* E) override;
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  void TemplateChanged();
  void QueryItems();
  void Bind(TElement* E, THtXMLNode* N);
  // Clears the bindings of the current document's elements and of the
  // current source's children.
  void UnbindAll();
  void Changed();
  // Hides the item unless its text holds the (lower-cased) filter.
  void FilterItem(TElement* E, const String& LowerFilter);
  static bool Selectable(TElement* E);

  std::shared_ptr<IHtNodeList> FItems;
  TElement* FSelected = nullptr;
  String FFilter;
  THtStrings FTemplate;
  int32_t FCount = 0;
  int32_t FUpdateCounter = 0;
  THtXMLNode* FSource = nullptr;
  // Elements of the current document and the nodes they are bound to.
  std::unordered_map<TElement*, THtXMLNode*> FBound;
  // The lower-cased inner text of an item, kept from the first filtering.
  std::unordered_map<TElement*, String> FSearchText;
};

// Draws the text of each row of a list widget as HTML (one document a row).
// Active keeps the documents between paints; otherwise a row builds and frees
// its document at every paint.
class THtListBoxItem : public QStyledItemDelegate {
 public:
  explicit THtListBoxItem(QObject* Parent = nullptr, THtEngineConfig* Config = nullptr);
  ~THtListBoxItem() override;
  // Keep each row's document between paints (else it is built for each paint).
  bool Active = false;
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override;
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  // Presses, moves and releases over a row reach the row's document in the row's
  // pixels, so that its links and handlers work; the row under the pointer (and
  // one pressed until its release) keeps its document meanwhile. Moving on to
  // another row moves the pointer of the one left to (-100, -100).
  bool editorEvent(QEvent* Event, QAbstractItemModel* Model, const QStyleOptionViewItem& Option,
                   const QModelIndex& Index) override;

 private:
  struct TRowDoc;
  TRowDoc& Row(const QStyleOptionViewItem& Option, const QModelIndex& Index) const;
  static const void* RowKey(const QModelIndex& Index);
  // Frees the documents of inactive rows, but the pointer's.
  void DropRows() const;
  THtEngineConfig* FConfig;
  mutable std::unordered_map<const void*, std::unique_ptr<TRowDoc>> FRows;
  // The row the pointer is over, and whether a press on it waits for its release.
  const void* FPointerRow = nullptr;
  bool FPressed = false;
};

}  // namespace ht

HT_REFLECT_CLASS_DECL(ht::THtListview, void);
