/*
 * Shows a list of HTML items on top of a panel, and draws HTML rows inside an ordinary Qt item
 * view. Load renders the source's child nodes into one HTML text, and HTMLChanged then queries the
 * item elements and binds them to the nodes by position. FBound is the record checked before a
 * node's TagObject is followed, and RemoveClickedElement updates it when an element is freed.
 * Single-item changes run between BeginUpdate and EndUpdate, so that layout, query and repaint
 * come once at the outermost end. The row delegate caches documents by row, and measuring,
 * painting and mouse events share them through Row.
 */
#include "controls/views/list_view.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "canvas/matrix.h"
#include "controls/panel/icon_fonts.h"
#include "core/base/fast_string.h"
#include "core/base/math.h"
#include "core/html/html_colors.h"
#include "core/nodes/node_list.h"
#include "core/templates/template.h"
#include "core/xml_json/xml_node.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/style_objects.h"
#include "platform/qt/qt_canvas.h"

HT_REFLECT_DEFINE(ht::THtListview) {
  c.Unit(u"htcontrols");
  c.Field(u"OnChange", &ht::THtListview::OnChange);
  // Count is given a getter alone, while an assignment to Filter goes through SetFilter and so
  // hides and shows items at once.
  c.Property(u"Count", [](ht::THtListview& L) { return L.Count(); });
  c.Property(
      u"Filter", [](ht::THtListview& L) { return ht::String(L.Filter()); },
      [](ht::THtListview& L, ht::String V) { L.SetFilter(V); });
}

namespace ht {

namespace {

// The style sheet every list view starts with.
constexpr StringView kListStyles[] = {
    u".item {transition: background-color 0.1s ease;  padding: 10px 10px; border-bottom: solid "
    u"#eee 1px; font-family: Segoe UI; font-size: 9pt; background-color: window; position: "
    u"relative;}",
    u".item:hover {background-color: #eef5ff} ",
    u" .item.selected {background: highlight; color: highlighttext; }",
    u".hide {display: none}",
};

int32_t Round(double X) {
  return int32_t(RoundHalfEven(X));
}

}  // namespace

// ---------------------------------------------------------------------------------
// THtListview

THtListview::THtListview(QWidget* Parent, THtEngineConfig* Config) : THtPanel(Parent, Config) {
  InstallControlsUnit();
  // The handler captures this, so the destructor clears it before the members are torn down.
  FTemplate.OnChange = [this] { TemplateChanged(); };
  // The default sheet goes in as one entry, without a rebuild.
  String sheet;
  for (size_t i = 0; i < std::size(kListStyles); ++i) {
    if (i) sheet += u"\r\n";
    sheet += kListStyles[i];
  }
  // The handler is taken out while the sheet is added and put back afterwards. The explicit
  // nullptr is needed because a moved-from std::function is left in an unspecified state and might
  // still be callable.
  auto notify = std::move(Styles().OnChange);
  Styles().OnChange = nullptr;
  Styles().Add(sheet);
  Styles().OnChange = std::move(notify);
}

THtListview::~THtListview() {
  FTemplate.OnChange = nullptr;
  // The document goes with the panel. The nodes are the caller's and may be
  // gone already: they are not touched.
  FBound.clear();
}

// Renders the template once per child and hands the joined text to the panel. FSource must be set
// before SetHTML, because HTMLChanged reads it to bind the new elements. A null source renders no
// items. The source is kept as a plain pointer, so the caller must keep it alive while it is set
// here.
void THtListview::Load(THtXMLNode* ASource) {
  FSource = ASource;
  THtTemplate t(FTemplate.Text(), false);
  TFastString fs(65535);
  if (ASource)
    for (int32_t i = 0; i < ASource->Count(); ++i)
      fs.Add(t.Render(static_cast<THtXMLNode*>(ASource->GetNode(i))));
  SetHTML(fs.AsString());
}

void THtListview::UnbindAll() {
  // Only the children of the current source are written to (the caller keeps
  // it alive); a node is unbound when it points at an element of this view
  // that is bound to it. Nodes of an earlier source are left alone: that tree
  // may be freed already.
  if (FSource)
    for (int32_t i = 0; i < FSource->Count(); ++i) {
      THtNode* n = FSource->GetNode(i);
      // The TagObject is used only as a key here and is not dereferenced, so a pointer to an
      // element that is already gone simply isn't found. The second test leaves alone a node whose
      // element is recorded for another node.
      auto it = FBound.find(static_cast<TElement*>(n->TagObject));
      if (it != FBound.end() && it->second == n) n->TagObject = nullptr;
    }
  for (auto& [e, n] : FBound) e->TagObject = nullptr;
  FBound.clear();
  // The cached texts are keyed by element address. They go together with the bindings, or a new
  // element at a reused address would be filtered by an old item's text.
  FSearchText.clear();
}

// Writes both directions and the record. UpdateItem and DeleteItem accept a node only if FBound
// holds this same pair, so a binding made without the map entry would be rejected.
void THtListview::Bind(TElement* E, THtXMLNode* N) {
  E->TagObject = N;
  N->TagObject = E;
  FBound[E] = N;
}

// Refreshes FItems and FCount together. It has to run again after elements are added or removed,
// since GetItem, SetFilter and the keys work from this result.
void THtListview::QueryItems() {
  THtDocument* d = Doc();
  FItems = d ? d->JQuery(u".item") : nullptr;
  FCount = FItems ? FItems->GetCount() : 0;
}

void THtListview::HTMLChanged() {
  // The old document's elements are about to go: their nodes forget them first.
  THtDocument* before = Doc();
  // The token tells later whether the old document still exists. Comparing addresses alone is not
  // enough, because a new document may be allocated where the old one was.
  const std::weak_ptr<THtDocument*> alive =
      before ? before->AliveToken() : std::weak_ptr<THtDocument*>();
  // UnbindAll empties FBound, so the pairs are copied first for the case where the document turns
  // out to stay.
  std::vector<std::pair<TElement*, THtXMLNode*>> kept;
  for (auto& [e, n] : FBound) kept.emplace_back(e, n);
  UnbindAll();
  THtPanel::HTMLChanged();
  if (before && Doc() == before && !alive.expired()) {
    // A rebuild asked for inside a press waits for the release: the document
    // and its bindings stay until then.
    for (auto& [e, n] : kept)
      if (n) Bind(e, n);
    return;
  }
  // The selected element belonged to the old document. It is dropped directly, without
  // SetSelected, so OnChange does not fire for a rebuild.
  FSelected = nullptr;
  if (!Doc()) {
    FItems.reset();
    FCount = 0;
    return;
  }
  // Without a source there is nothing to bind, and Count is 0 here even if the HTML has elements
  // of class "item".
  if (!FSource) {
    FItems.reset();
    FCount = 0;
    return;
  }
  QueryItems();
  // Pairs by position up to the shorter side: with 5 nodes and 4 items, the fifth node stays
  // unbound. A template should yield one item element per node. If it yields two, 3 nodes give 6
  // elements, and nodes 0, 1 and 2 are bound to elements 0, 1 and 2, although elements 0 and 1
  // both came from node 0.
  const int32_t n = std::min(FSource->Count(), FCount);
  for (int32_t i = 0; i < n; ++i)
    Bind(static_cast<TElement*>(FItems->GetNode(i)), static_cast<THtXMLNode*>(FSource->GetNode(i)));
}

// Forgets an element that is being freed: as selection, as cached text and as binding. A selection
// lost this way raises no OnChange, which is why DeleteItem clears the selection itself first.
void THtListview::RemoveClickedElement(TElement* E) {
  THtPanel::RemoveClickedElement(E);
  if (FSelected == E) FSelected = nullptr;
  FSearchText.erase(E);
  auto it = FBound.find(E);
  if (it != FBound.end()) {
    THtXMLNode* n = it->second;
    FBound.erase(it);
    // The node may have been bound to another element since, and that newer reference must
    // survive.
    if (n->TagObject == E) n->TagObject = nullptr;
    E->TagObject = nullptr;
  }
}

// Inside an update bracket the source is not rendered again. The new template then takes effect
// with the next Load, AddItem or UpdateItem.
void THtListview::TemplateChanged() {
  if (FSource && FUpdateCounter == 0) Load(FSource);
}

// Appends one item to the body without rendering the others again. The node is not made a child of
// the source here, so a later Load shows it only if the caller has put it there.
TElement* THtListview::AddItem(THtXMLNode* ANode) {
  if (!ANode) throw EAssertionFailed(u"Assertion failure");
  // An item needs a document to live in, so a list that has none yet is built first.
  if (!Doc()) HTMLChanged();
  THtDocument* d = Doc();
  TElement* body = d->Body() ? d->Body() : d;
  BeginUpdate();
  TElement* e = nullptr;
  try {
    // The div is a placeholder whose ownership passes to the tree. SetOuterHTML then turns it into
    // the rendered template, and the same pointer goes on to stand for the item.
    e = body->Add(d->CreateElement(u"div").release());
    e->SetOuterHTML(THtTemplate::RenderTemplate(FTemplate.Text(), ANode, false));
    Bind(e, ANode);
  } catch (...) {
    // The bracket is closed on failure too. Otherwise the counter would stay above 0, and the
    // widget would remain without updates.
    EndUpdate();
    throw;
  }
  EndUpdate();
  return e;
}

void THtListview::UpdateItem(THtXMLNode* ANode) {
  if (!ANode || !ANode->TagObject) throw EAssertionFailed(u"Assertion failure");
  auto* e = static_cast<TElement*>(ANode->TagObject);
  // The record is searched by address before the element is touched, so a stale or foreign
  // TagObject raises instead of being followed.
  auto it = FBound.find(e);
  if (it == FBound.end() || it->second != ANode) throw EAssertionFailed(u"Assertion failure");
  // The same bracket as adding and deleting one: the list is laid out again and
  // repainted at once (a count that changes must show without a mouse move).
  BeginUpdate();
  try {
    e->SetOuterHTML(THtTemplate::RenderTemplate(FTemplate.Text(), ANode, false));
    // The cached text describes the old content. Dropping it makes the next FilterItem read the
    // item again.
    FSearchText.erase(e);
    // The new outer HTML keeps the item's selection.
    if (e == FSelected) e->AddClass(u"selected");
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  // And the filter, read from the item as it now is.
  if (!FFilter.empty() && FUpdateCounter == 0 && Doc()) {
    FilterItem(e, UnicodeLower(FFilter));
    Doc()->Refresh();
    viewport()->update();
  }
}

void THtListview::DeleteItem(TElement* AItem) {
  if (!AItem) return;
  // Done while the element still exists, so that an OnChange handler runs before the item is
  // freed.
  if (AItem == FSelected) SetSelected(nullptr);
  BeginUpdate();
  try {
    // Deleting the child frees the element, and the removal hook then unbinds its node.
    if (THtNode* p = AItem->THtNode::Parent()) p->DeleteChild(AItem);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Finds the element through the node and deletes it. A null node, or one not recorded as bound,
// raises rather than being ignored, unlike a null element in the other overload.
void THtListview::DeleteItem(THtXMLNode* ANode) {
  auto* e = ANode ? static_cast<TElement*>(ANode->TagObject) : nullptr;
  auto it = e ? FBound.find(e) : FBound.end();
  if (it == FBound.end() || it->second != ANode) throw EAssertionFailed(u"Assertion failure");
  DeleteItem(e);
}

void THtListview::Clear() {
  // FSource is kept, so a later template change outside an update loads the source again.
  SetHTML(u"");
}

// Index counts the item elements of the last query, including those the filter hides. An index
// outside 0 to count - 1 gives null.
TElement* THtListview::GetItem(int32_t Index) const {
  if (!FItems || Index < 0 || Index >= FItems->GetCount()) return nullptr;
  return static_cast<TElement*>(FItems->GetNode(Index));
}

// Brackets nest through the counter. With AddItem inside a caller's bracket it goes 1, 2, 1, and
// nothing is laid out until the caller's own EndUpdate brings it to 0, so adding 100 items costs
// one refresh.
void THtListview::BeginUpdate() {
  setUpdatesEnabled(false);
  ++FUpdateCounter;
}

void THtListview::EndUpdate() {
  // A surplus EndUpdate leaves the counter at 0 instead of making it negative, which would upset
  // the next bracket.
  if (FUpdateCounter > 0) --FUpdateCounter;
  if (FUpdateCounter == 0) setUpdatesEnabled(true);
  if (FUpdateCounter == 0 && Doc()) {
    Doc()->Refresh();
    QueryItems();
    viewport()->update();
  }
}

void THtListview::SetFilter(StringView Value) {
  // The text is stored even when it can't be applied yet, so Filter returns it and UpdateItem can
  // use it later.
  FFilter = String(Value);
  if (FUpdateCounter != 0) return;
  if (!FItems) return;
  // Lowered once here for the whole loop, since FilterItem expects a text that is already lower
  // case.
  const String f = UnicodeLower(Value);
  for (int32_t i = 0; i < FItems->GetCount(); ++i)
    FilterItem(static_cast<TElement*>(FItems->GetNode(i)), f);
  if (Doc()) Doc()->Refresh();
  // Hiding or showing items changes the content's height, so the bounds are taken after the new
  // layout.
  UpdateContentBounds();
  viewport()->update();
}

// Matches a plain substring regardless of case: the filter "AP" arrives as "ap", keeps "Apple" and
// "Grape" and hides "Pear". An empty filter shows the item without reading its text.
void THtListview::FilterItem(TElement* E, const String& LowerFilter) {
  if (LowerFilter.empty()) {
    E->RemoveClass(u"hide");
    return;
  }
  auto it = FSearchText.find(E);
  if (it == FSearchText.end()) {
    // A hidden item has no inner text: it counts as shown while it is read.
    if (TElementStyle* s = E->Style()) s->SetDisplay(TDisplayStyle::dsInline);
    // Reading the inner text is done once per item. Later filters reuse it until UpdateItem, the
    // removal hook or a rebuild drops the entry.
    it = FSearchText.emplace(E, UnicodeLower(E->GetInnerText())).first;
  }
  if (it->second.find(LowerFilter) != String::npos)
    E->RemoveClass(u"hide");
  else
    E->AddClass(u"hide");
}

// The test used by the keyboard, so that the selection does not move to an item the filter hides.
bool THtListview::Selectable(TElement* E) {
  return E && E->HasClass(u"item") && !E->HasClass(u"hide");
}

void THtListview::Changed() {
  if (OnChange) OnChange(Reflect::ObjectOf(this));
}

void THtListview::SetSelected(TElement* Value) {
  if (Value == FSelected) return;
  // Checked before anything changes, so a rejected element leaves the selection as it was.
  if (Value && !Value->HasClass(u"item"))
    throw Exception(u"Only elements with .item class may be selected");
  if (Value) {
    if (FSelected) FSelected->RemoveClass(u"selected");
    FSelected = Value;
    Value->AddClass(u"selected");
    ScrollIntoView(Value);
    viewport()->update();
  } else {
    FSelected = nullptr;
  }
  // Comes last, so that a handler reading Selected or SelectedNode sees the new state.
  Changed();
}

// Gives null also for a selected item without a node, such as an element left over when the HTML
// has more items than the source has children.
THtXMLNode* THtListview::SelectedNode() const {
  return FSelected ? static_cast<THtXMLNode*>(FSelected->TagObject) : nullptr;
}

void THtListview::DoElementClickEx(TElement* E, THtMouseButton Button, uint32_t Shift) {
  THtPanel::DoElementClickEx(E, Button, Shift);
  // The element passed in must itself carry the class; its ancestors are not searched here.
  if (E && !E->Tag().empty() && E->HasClass(u"item")) SetSelected(E);
}

void THtListview::keyPressEvent(QKeyEvent* Event) {
  TElement* next = nullptr;
  // Keys move an existing selection and don't start one. With nothing selected, or no selectable
  // item in that direction, the key goes to the panel.
  if (FSelected) {
    switch (Event->key()) {
      case Qt::Key_End:
        // Starts at the last item and walks back over siblings until one is selectable, so hidden
        // items at the end are passed over.
        if (FCount > 0 && FItems)
          for (auto* e = static_cast<TElement*>(FItems->GetNode(FItems->GetCount() - 1)); e;
               e = e->Previous())
            if (Selectable(e)) {
              next = e;
              break;
            }
        break;
      case Qt::Key_Home:
        if (FCount > 0 && FItems)
          for (auto* e = static_cast<TElement*>(FItems->GetNode(0)); e; e = e->Next())
            if (Selectable(e)) {
              next = e;
              break;
            }
        break;
      case Qt::Key_Left:
      case Qt::Key_Up:
        for (TElement* e = FSelected->Previous(); e; e = e->Previous())
          if (Selectable(e)) {
            next = e;
            break;
          }
        break;
      case Qt::Key_Right:
      case Qt::Key_Down:
        // Walks siblings rather than FItems. With A, a hidden B and C, Down on A selects C.
        for (TElement* e = FSelected->Next(); e; e = e->Next())
          if (Selectable(e)) {
            next = e;
            break;
          }
        break;
      default:
        break;
    }
  }
  if (next) {
    SetSelected(next);
    Event->accept();
    return;
  }
  THtPanel::keyPressEvent(Event);
}

// ---------------------------------------------------------------------------------
// THtListBoxItem

struct THtListBoxItem::TRowDoc {
  std::unique_ptr<THtDocument> Doc;
  String Text;
  // -1 means not measured yet. Row limits widths to at least 1, so it never equals a real one.
  int32_t LastWidth = -1;
};

THtListBoxItem::THtListBoxItem(QObject* Parent, THtEngineConfig* Config)
    : QStyledItemDelegate(Parent), FConfig(Config ? Config : &MainEngineConfig()) {
  InstallControlsUnit();
}

// Defined here because the map's unique_ptr needs the complete TRowDoc to delete it.
THtListBoxItem::~THtListBoxItem() = default;

// A model's internal pointer identifies the row where there is one; otherwise the row number
// serves as the key and is never dereferenced. The column plays no part.
const void* THtListBoxItem::RowKey(const QModelIndex& Index) {
  return Index.internalPointer() ? Index.internalPointer()
                                 : reinterpret_cast<const void*>(intptr_t(Index.row()));
}

// Call this after the last use of a TRowDoc reference, since it may free that document. The
// pointer's row stays, so that its hover and press state lasts between events.
void THtListBoxItem::DropRows() const {
  if (Active) return;
  for (auto it = FRows.begin(); it != FRows.end();)
    it = it->first == FPointerRow ? std::next(it) : FRows.erase(it);
}

THtListBoxItem::TRowDoc& THtListBoxItem::Row(const QStyleOptionViewItem& Option,
                                             const QModelIndex& Index) const {
  auto& slot = FRows[RowKey(Index)];
  if (!slot) slot = std::make_unique<TRowDoc>();
  TRowDoc& r = *slot;
  const String text = Index.data(Qt::DisplayRole).toString().toStdU16String();
  // The list's width: the view's viewport where the option gives a view.
  int32_t w = Option.rect.width();
  if (const auto* view = qobject_cast<const QAbstractScrollArea*>(Option.widget))
    w = view->viewport()->width();
  w = std::max(1, w);
  // A row key can come to stand for other content, so the text is compared on each call and a
  // change rebuilds the document. Font and colours are read only when it is built.
  if (r.Doc && r.Text != text) r.Doc.reset();
  if (!r.Doc) {
    const THtCanvasClass* cls = FConfig->DefaultCanvasClass();
    if (!cls) cls = &CanvasFMXClass();
    r.Doc = std::make_unique<THtDocument>(cls, false, FConfig);
    THtDocument& d = *r.Doc;
    d.DefaultBackgroundColor = 0x1FFFFFFF;
    d.DefaultFontName = Option.font.family().toStdU16String();
    // Qt reports a point size of -1 for a font set in pixels, and 9 is used then.
    d.DefaultFontSize = float(Option.font.pointSizeF() > 0 ? Option.font.pointSizeF() : 9);
    // Keeps the colour's low 24 bits and forces full opacity: 0x80123456 becomes 0xFF123456.
    d.DefaultTextColor = 0xFF000000u | (Option.palette.text().color().rgb() & 0xFFFFFF);
    d.DoubleBuffered = false;
    // A row repaints through its view (its canvas has no painter between paints).
    d.OnRepaint = [this](THtDocument*) {
      if (auto* view = qobject_cast<QAbstractItemView*>(parent())) view->viewport()->update();
    };
    d.Parse(text, THtmlEncoding::heUTF16, 0);
    r.Text = text;
    r.LastWidth = -1;
  }
  // Laying out is the costly part, so it is repeated only for a new width or a new document.
  if (r.LastWidth != w) {
    r.Doc->CalcSize(w, 0);
    r.LastWidth = w;
  }
  return r;
}

QSize THtListBoxItem::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  TRowDoc& r = Row(Option, Index);
  // The height is rounded up, so 20.2 gives 21 and the last line isn't cut. The size is computed
  // before DropRows may free the document.
  QSize s(Option.rect.width(), std::max(1, int(std::ceil(float(r.Doc->DocumentHeight)))));
  DropRows();
  return s;
}

void THtListBoxItem::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                           const QModelIndex& Index) const {
  TRowDoc& r = Row(Option, Index);
  const QRect q = Option.rect;
  // Save and restore enclose the drawing even when it throws, because the view goes on to paint
  // other rows with this painter.
  Painter->save();
  try {
    // The clip is set in the view's coordinates, before the origin moves to the row's corner.
    // Intersecting keeps the clip the view has set.
    Painter->setClipRect(q, Qt::IntersectClip);
    Painter->translate(q.left(), q.top());
    const TRect vp{0, 0, q.width(), q.height()};
    r.Doc->Draw(Painter, vp, vp, 0, 0, 0);
  } catch (...) {
  }
  Painter->restore();
  DropRows();
}

bool THtListBoxItem::editorEvent(QEvent* Event, QAbstractItemModel* Model,
                                 const QStyleOptionViewItem& Option, const QModelIndex& Index) {
  const QEvent::Type t = Event->type();
  if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick &&
      t != QEvent::MouseButtonRelease && t != QEvent::MouseMove)
    return QStyledItemDelegate::editorEvent(Event, Model, Option, Index);
  const auto* e = static_cast<const QMouseEvent*>(Event);
  const void* key = RowKey(Index);
  // The row left: its document's pointer goes away.
  if (key != FPointerRow && !FPressed) {
    const auto old = FRows.find(FPointerRow);
    if (old != FRows.end() && old->second->Doc) old->second->Doc->OnMouseMove(-100, -100, 0);
    // Set before DropRows, which then frees the row left behind and spares the new one.
    FPointerRow = key;
    DropRows();
  }
  TRowDoc& r = Row(Option, Index);
  THtDocument& d = *r.Doc;
  // A document the pointer reaches before its first paint is drawn once (off
  // screen), so that it knows where its boxes are.
  if (!d.Flags.contains(TElementFlag::efDrawn)) {
    QImage scratch(std::max(1, Option.rect.width()), std::max(1, Option.rect.height()),
                   QImage::Format_ARGB32_Premultiplied);
    QPainter p(&scratch);
    const TRect vp{0, 0, scratch.width(), scratch.height()};
    try {
      d.Draw(&p, vp, vp, 0, 0, 0);
    } catch (...) {
    }
  }
  // Converts from the view's pixels to the row's: an event at (15, 130) in a row starting at (0,
  // 120) reaches the document at (15, 10).
  const QPointF at = e->position() - QPointF(Option.rect.topLeft());
  const int32_t x = Round(at.x()), y = Round(at.y());
  uint32_t shift = QtMouseShift(e);
  // Qt sends a double click in place of the second press, so it is passed on as a press with an
  // extra flag.
  if (t == QEvent::MouseButtonDblClick) shift |= ssDouble;
  if (t == QEvent::MouseMove) {
    d.OnMouseMove(x, y, shift);
  } else if (t == QEvent::MouseButtonRelease) {
    FPressed = false;
    d.OnMouseDown(x, y, false, shift);
  } else {
    FPressed = true;
    d.OnMouseDown(x, y, true, shift);
  }
  if (auto* view = qobject_cast<QAbstractItemView*>(parent())) view->viewport()->update();
  return QStyledItemDelegate::editorEvent(Event, Model, Option, Index);
}

}  // namespace ht
