/*
 * Turns a list of items into a page of coloured tiles and keeps list and page in the same order
 * while tiles are dragged. Rendering writes one link per item whose id attribute is the item's Id;
 * clicks and drops go back from the element to its item through that id. A drop is handled on
 * mouse release: the new place is worked out from the layout and the drag offset, then the element
 * and the list entry both move. A later render rebuilds the page from the list alone, so a move
 * made only in the page would be lost.
 */
#include "controls/windows/tile_panel.h"

#include <QMouseEvent>
#include <cmath>
#include <limits>

#include "controls/panel/icon_fonts.h"
#include "core/base/math.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element_events.h"

namespace ht {

namespace {

constexpr uint32_t kPalette[11] = {0xA4C400, 0xF0A30A, 0x1BA1E2, 0xE51400, 0xAA00FF, 0x00ABA9,
                                   0x76608A, 0xE3C800, 0x008A00, 0x647687, 0xB81B6C};

// These are pieces of one text, not one rule each: the .panel rule runs over several entries and
// .info opens at the end of the .desc line. Their order matters.
constexpr StringView kTileStyles[] = {
    u" body {background-color: #333; font-family: Segoe UI Light; }",
    u" .main {width:95%; height: 100%; margin: 5 10 10 10;}",
    u" a {text-decoration: none}",
    u".title {font-size: 26px; margin: 10 15 5 3; color: white}",
    u".paneltitle {display: inline-block;  font-size: 11px; color: white; }",
    u".panel { display: inline-block; draggable:true; margin: 2 2 2 2;",
    u" padding: 3 3 3 3; width: 360px; height: 120px;",
    u" opacity: 0.7; border: solid 1px; border-color: #333;",
    u" transition: left 0.8s; transition: top 0.8s;",
    u" transition: border-color 0.2s; transition: opacity 0.2s; position: relative;}",
    u".panel:hover {border-color: white; opacity: 0.99;}",
    u".desc {font-size: 12px; margin: 2 0 0 0; color: white;}.info {",
    u" font-size: 12px; float: right; color: white; font-weight: bold;",
    u" margin-right: 5}",
};

// Fills the digits from the right, four bits at a time, so short values keep their leading zeros
// (0xABA9 gives 00ABA9) and bits above the low 24 are dropped.
String Hex6(uint32_t V) {
  static constexpr char16_t digits[] = u"0123456789ABCDEF";
  String s(6, u'0');
  for (int i = 5; i >= 0; --i) {
    s[size_t(i)] = digits[V & 0xF];
    V >>= 4;
  }
  return s;
}

int32_t Round(double X) {
  return int32_t(RoundHalfEven(X));
}

// The document place of an element's margin box.
TRectF DocBox(const TElement& E) {
  const float l = E.GetRealLeft() + E.OuterRect.Left, t = E.GetRealTop() + E.OuterRect.Top;
  return TRectF{l, t, l + E.OuterRect.Width(), t + E.OuterRect.Height()};
}

}  // namespace

uint32_t MetroPaletteColor(int32_t ImageIndex) {
  // A negative index (no image) counts as 0, and larger ones wrap round: 13 takes entry 2.
  return kPalette[std::max(ImageIndex, 0) % 11];
}

// ---------------------------------------------------------------------------------
// Items

THtMetroItem::THtMetroItem(StringView AId, StringView ACaption, StringView ADescription,
                           StringView AInfo, int32_t AImageIndex, uint32_t AColor,
                           StringView ACustomHTML)
    : Id(AId),
      Caption(ACaption),
      Description(ADescription),
      Info(AInfo),
      CustomHTML(ACustomHTML),
      ImageIndex(AImageIndex),
      Color(AColor) {}

String THtMetroItem::AsHTML(int32_t ItemWidth, int32_t ItemHeight) const {
  // A long text gets a double-width tile: with ItemWidth 180, a caption of 21 characters gives 370
  // and one of 20 stays at 180. Markup in the texts counts towards the length.
  const int32_t w = Caption.size() > 20 || Description.size() > 50 ? ItemWidth * 2 + 10 : ItemWidth;
  String s = u"<a id=\"" + Id + u"\" href=\"1\" class=\"panel\" style=\"background-color: #e0" +
             Hex6(Color) + u"; width: " + IntToStr(w) + u"px; height: " + IntToStr(ItemHeight) +
             u"px;\"><div class=\"info\">" + Info +
             u"</div><table style=\"width: 100%\"><tr><td style=\"vertical-align: top\">";
  if (ImageIndex >= 0) s += u"<img src=\"" + IntToStr(ImageIndex) + u"\"/>";
  s += u"</td><td><div class=\"paneltitle\">" + Caption + u"</div><div class=\"desc\">" +
       Description + u"</div></td></tr></table>" + CustomHTML + u"</a>";
  return s;
}

THtMetroItem* THtMetroList::AddItem(std::unique_ptr<THtMetroItem> AItem) {
  if (!AItem) return nullptr;
  // Zero means no colour, so black has to come with a non-zero top byte: 0xFF000000 passes the
  // test and is stored as 0, while a plain 0 takes a palette colour.
  AItem->Color =
      AItem->Color != 0 ? AItem->Color & 0xFFFFFFu : MetroPaletteColor(AItem->ImageIndex);
  FItems.push_back(std::move(AItem));
  return FItems.back().get();
}

// With duplicate Ids the first item wins, so clicks and drops on a later one would act on the
// first.
THtMetroItem* THtMetroList::FindItem(StringView ID) const {
  for (const auto& i : FItems)
    if (i->Id == ID) return i.get();
  return nullptr;
}

int32_t THtMetroList::IndexOf(const THtMetroItem* Item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Item) return int32_t(i);
  return -1;
}

void THtMetroList::Move(int32_t CurIndex, int32_t NewIndex) {
  const int32_t n = Count();
  if (CurIndex < 0 || CurIndex >= n || NewIndex < 0 || NewIndex >= n || CurIndex == NewIndex)
    return;
  // The item is taken out before its slot is erased, so it is not destroyed and pointers to it
  // stay valid. NewIndex is its final place: moving 0 to 2 in A B C D gives B C A D.
  auto item = std::move(FItems[size_t(CurIndex)]);
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, std::move(item));
}

// ---------------------------------------------------------------------------------
// Panel

String THtMetroPanel::TileStyles() {
  String s;
  for (size_t i = 0; i < std::size(kTileStyles); ++i) {
    if (i) s += u"\r\n";
    s += kTileStyles[i];
  }
  return s;
}

THtMetroPanel::THtMetroPanel(QWidget* Parent, THtEngineConfig* Config) : THtPanel(Parent, Config) {
  InstallControlsUnit();
  // Tile and close clicks both arrive through this handler; assigning another OnUrlClick to the
  // panel cuts off OnItemClick and OnCloseClick.
  OnUrlClick = [this](TElement* E) { TileClick(E); };
  TouchScroll = false;
  viewport()->ungrabGesture(Qt::PanGesture);
  SetStyles(TileStyles());
}

THtMetroPanel::~THtMetroPanel() = default;

void THtMetroPanel::SetItemWidth(int32_t Value) {
  fItemWidth = Value;
  Render();
}

void THtMetroPanel::SetItemHeight(int32_t Value) {
  fItemHeight = Value;
  Render();
}

// Changes to Caption, Items or CloseButtonIndex appear only after this is called; the two size
// setters call it themselves.
void THtMetroPanel::Render() {
  String h = u"<body width=\"100%\" height=\"100%\"><div class=\"main\">";
  if (CloseButtonIndex >= 0)
    h += u"<div style=\"float:right; width: 70px\"><a id=\"close\"><img src=\"" +
         IntToStr(CloseButtonIndex) + u"\"/></a></div>";
  h += u"<div class=\"title\">" + Caption + u"</div>";
  for (int32_t i = 0; i < Items.Count(); ++i)
    h += Items.GetItem(i)->AsHTML(fItemWidth, fItemHeight);
  h += u"</div></body>";
  SetHTML(h);
}

void THtMetroPanel::TileClick(TElement* E) {
  if (!E) return;
  const String id = E->GetAttribute(u"id");
  // Tested before the items, which makes "close" a reserved id: an item using it would never reach
  // OnItemClick.
  if (id == u"close") {
    if (OnCloseClick) OnCloseClick(this);
    return;
  }
  if (THtMetroItem* item = Items.FindItem(id))
    if (OnItemClick) OnItemClick(item);
}

// Needs a document and the drag offset still in place; the caller clears the offset afterwards.
void THtMetroPanel::DropTile(TElement* D) {
  THtDocument* doc = Doc();
  THtMetroItem* item = Items.FindItem(D->GetAttribute(u"id"));
  TElement* c = D->Parent();
  if (!item || !c) return;
  // Where the tile was dropped, in document pixels.
  const TRectF box = DocBox(*D);
  const float x = float(Round(box.Left + doc->DragX)), y = float(Round(box.Top + doc->DragY));
  // The line of tiles whose top is nearest, then the tile of it nearest to x.
  float bestTop = 0, bestD = std::numeric_limits<float>::max();
  for (TElement* e = c->Element(0); e; e = e->Next())
    if (e->Tag() == u"a" && e->HasClass(u"panel")) {
      const float d = std::fabs(DocBox(*e).Top - y);
      if (d < bestD) {
        bestD = d;
        bestTop = DocBox(*e).Top;
      }
    }
  TElement* n = nullptr;
  float nd = std::numeric_limits<float>::max();
  // The exact float comparison works because bestTop was copied from the same calculation. The
  // distance is 0 when x, the dropped tile's left edge, lies within a tile; for a tile from 10 to
  // 190, x = 200 gives 10. The dragged tile competes too, at its old place, and if it wins nothing
  // moves.
  for (TElement* e = c->Element(0); e; e = e->Next())
    if (e->Tag() == u"a" && e->HasClass(u"panel") && DocBox(*e).Top == bestTop) {
      const TRectF r = DocBox(*e);
      const float d = x < r.Left ? r.Left - x : (x > r.Right ? x - r.Right : 0);
      if (d < nd) {
        nd = d;
        n = e;
      }
    }
  if (!n || n == D) return;
  THtMetroItem* other = Items.FindItem(n->GetAttribute(u"id"));
  if (!other) return;
  const int32_t cur = Items.IndexOf(item);
  int32_t next = Items.IndexOf(other);
  const TRectF nb = DocBox(*n);
  // The centres decide the side. Move wants the index after removal, hence the corrections: from 0
  // to before 3 the target slides to 2, so next is 2; from 3 to after 0, next is 1.
  if (x + box.Width() / 2 < nb.Left + nb.Width() / 2) {
    c->InsertBefore(n, D);
    if (next > cur) --next;
  } else {
    c->InsertAfter(n, D);
    if (next < cur) ++next;
  }
  Items.Move(cur, next);
  // Also fires when the order is unchanged, with equal indices, as when tile 0 is dropped just
  // before tile 1.
  if (OnItemMoved) OnItemMoved(this, item, cur, next);
}

void THtMetroPanel::mouseReleaseEvent(QMouseEvent* Event) {
  THtDocument* doc = Doc();
  if (Event->button() != Qt::LeftButton || !doc) {
    THtPanel::mouseReleaseEvent(Event);
    return;
  }
  TElement* d = doc->DragElement;
  if (d && d->Flags.contains(TElementFlag::efDragMoved)) {
    if (!Items.FindItem(d->GetAttribute(u"id"))) {
      THtPanel::mouseReleaseEvent(Event);
      return;
    }
    // The drop comes first because it reads DragX and DragY, which are zeroed below.
    DropTile(d);
    doc->Recalc();
    d->Flags.exclude(TElementFlag::efDragMoved);
    d->EndDrag(0, 0);
    doc->DragElement = nullptr;
    doc->RecalcStyles();
    doc->DragX = doc->DragY = 0;
    viewport()->update();
  } else if (d) {
    // A press that never moved is no drag: the mark is removed and the base class gets the release
    // with no drag element set.
    d->Flags.exclude(TElementFlag::efDrag);
    doc->DragElement = nullptr;
  }
  THtPanel::mouseReleaseEvent(Event);
}

}  // namespace ht
