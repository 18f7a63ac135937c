/*
 * Draws a toolbar button and its drop-down page, and turns clicks on that page into CSS for one
 * element or for the selected cells. The button item holds the whole state (side bits, width,
 * style, colour, padding, radius); the panel keeps just a pointer to it, set in its Render. A
 * click goes through OnAnyClick, which changes the state, then BorderPanelMarkChecked, which shows
 * it on the page, then BorderPanelApply, which finds the target again and writes the CSS.
 * OnAnyClick reads the :checked marks left by the previous pass to choose between setting and
 * clearing a side.
 */
#include "editor/items/edit_items_borders.h"

#include <algorithm>
#include <cmath>

#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "css/element_style.h"
#include "editor/items/edit_items_util.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"

namespace ht {

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

bool TagIn(const TElement* E, std::initializer_list<const char16_t*> Tags) {
  if (!E) return false;
  for (const char16_t* t : Tags)
    if (E->Tag() == t) return true;
  return false;
}

bool IsBlockDisplay(TElement* E) {
  TBaseElementStyle* s = E && !E->IsText() ? E->BaseStyle() : nullptr;
  if (!s) return false;
  switch (s->Display()) {
    case TDisplayStyle::dsBlock:
    case TDisplayStyle::dsTable:
    case TDisplayStyle::dsTableRow:
    case TDisplayStyle::dsTableRowGroup:
    case TDisplayStyle::dsListItem:
    case TDisplayStyle::dsFlex:
      return true;
    default:
      return false;
  }
}

// Ties go to the even number, so 2.5 becomes 2 and 3.5 becomes 4.
int32_t WholePx(float V) {
  return int32_t(RoundHalfEven(double(V)));
}

// The background colour an element of the page is drawn with.
uint32_t SwatchColor(TElement* E) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s ? s->BackgroundColor() : 0;
}

// The index is the side number that bit n of CurrentBorder and the bs attribute of the side
// toggles refer to, so reordering the entries would put lines on the wrong sides.
const char16_t* const kSideProps[4] = {u"border-top", u"border-right", u"border-bottom",
                                       u"border-left"};

// One absolutely placed control of the page.
String Control(StringView Id, StringView Attrs, StringView Classes, int32_t Left, int32_t Top,
               StringView Style, StringView Content) {
  String s = u"<div id=\"" + String(Id) + u"\"";
  if (!Attrs.empty()) s += u" " + String(Attrs);
  s += u" class=\"" + String(Classes) + u"\" style=\"left:" + IntToStr(Left) + u"px;top:" +
       IntToStr(Top) + u"px;" + String(Style) + u"\">" + String(Content) + u"</div>";
  return s;
}

}  // namespace

bool IsChecked(const TElement* E) {
  return E && !E->IsText() && E->CurrentPC().contains(TCSSPseudoClass::pcChecked);
}

void SetChecked(TElement* E, bool Value) {
  if (!E || E->IsText()) return;
  if (TBaseElementStyle* s = E->BaseStyle()) s->ApplyPseudoClass(TCSSPseudoClass::pcChecked, Value);
}

// Each colour channel moves the given percentage of the way to 255, or to 0 for a negative
// Percent. For a channel of 240, 10 gives 240 + 15 * 0.1 = 241.5, rounded to 242, and -10 gives
// 240 * 0.9 = 216. The clamp keeps a Percent beyond 100 either way from spilling into the
// neighbouring channel.
String ShadeOfBtnFace(int32_t Percent) {
  const uint32_t c = SystemColorByName(u"btnface");
  uint32_t out = c & 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    const double v = double((c >> shift) & 0xFF);
    const double w = Percent >= 0 ? v + (255.0 - v) * double(Percent) / 100.0
                                  : v * (1.0 + double(Percent) / 100.0);
    out |= uint32_t(std::clamp<int64_t>(RoundHalfEven(w), 0, 255)) << shift;
  }
  return u"#" + HTMLColortoHex(out);
}

// ---------------------------------------------------------------------------
// THtEditContextBorder

TElement* THtEditContextBorder::FindTarget() const {
  THtmlEditor* ed = Editor();
  THtDocument* d = ed ? ed->Doc() : nullptr;
  TElement* cur = ed ? ed->Current() : nullptr;
  if (!d || !cur) return nullptr;
  TElement* start = cur;
  if (!d->Selection.Empty()) {
    TElement* top = d->Selection.TopElement();
    if (top && top != d && top != d->Body()) start = top;
  }
  TElement* target = nullptr;
  // An image is its own target, even inside a table cell. For anything else the nearest td or th
  // going up from start wins over nearer blocks, so a caret in a paragraph within a cell puts the
  // border on the cell.
  if (cur->Tag() != u"img") {
    for (TElement* e = start; e && !target; e = e->Parent())
      if (TagIn(e, {u"td", u"th"})) target = e;
  } else {
    target = cur;
  }
  if (!target) {
    if (IsBlockDisplay(start))
      target = start;
    else
      target = static_cast<TElement*>(start->NearestBlockParent());
  }
  if (!target || target == d->Body() || target == d) return nullptr;
  return target;
}

void THtEditContextBorder::UpdateState() {
  THtEditContextHTMLItem::UpdateState();
  EditorElement = FindTarget();
  if (!EditorElement) return;
  // Defaults for an element without a style object or without a drawn border, so that the first
  // side switched on in the panel has a line to be drawn with.
  CurrentLineWidth = 1;
  CurrentLinerStyle = uint8_t(TLineStyle::lsSolid);
  CurrentPadding = -1;
  CurrentRadius = -1;
  CurrentColor = kOpaqueBlack;
  TBaseElementStyle* s = EditorElement->BaseStyle();
  if (!s) return;
  const int32_t pads[4] = {WholePx(s->PaddingTopPx()), WholePx(s->PaddingRightPx()),
                           WholePx(s->PaddingBottomPx()), WholePx(s->PaddingLeftPx())};
  // Padding is reported only when all four sides agree: 4, 4, 4, 4 gives 4, while 4, 8, 4, 8
  // leaves -1, so BorderPanelCSS writes no padding and the uneven values survive. As lo starts at
  // 1000, a uniform padding above that also stays at -1.
  int32_t lo = 1000, hi = 0;
  for (int32_t p : pads) {
    lo = std::min(lo, p);
    hi = std::max(hi, p);
  }
  if (lo == hi) CurrentPadding = lo;
  CurrentRadius = s->MaxBorderRadius();
  // The first side with a line, in index order, supplies style and colour for all sides, since the
  // state holds just one of each. The width is the largest of the four, and at least 1.
  int first = -1;
  for (int side = 0; side < 4 && first < 0; ++side)
    if (s->BorderSideStyle(side) != TLineStyle::lsNone) first = side;
  // An element with no line at all clears the side bits. Otherwise CurrentBorder stays as it was,
  // even if the element's sides differ from it.
  if (first < 0) {
    CurrentBorder = 0;
    return;
  }
  int32_t w = 1;
  for (int side = 0; side < 4; ++side) w = std::max(w, WholePx(s->BorderWidthPx(side)));
  CurrentLineWidth = w;
  CurrentLinerStyle = uint8_t(s->BorderSideStyle(first));
  CurrentColor = s->BorderSideColor(first);
}

// The result goes straight after a property name such as border-top. The preview square and the
// CSS written on the target both use it, so the two show the same line.
String THtEditContextBorder::BorderSuffix() const {
  const char16_t* style = CurrentLinerStyle == uint8_t(TLineStyle::lsSolid)    ? u" solid "
                          : CurrentLinerStyle == uint8_t(TLineStyle::lsDotted) ? u" dotted "
                                                                               : u" dashed ";
  return u": " + String(style) + HTMLColortoStr(CurrentColor) + u" " + IntToStr(CurrentLineWidth) +
         u"px;";
}

String THtEditContextBorder::BorderBoxCSS() const {
  String s;
  const String suffix = BorderSuffix();
  for (int side = 0; side < 4; ++side)
    if (CurrentBorder & (1u << side)) s += String(kSideProps[side]) + suffix;
  return s;
}

String THtEditContextBorder::Render() {
  Id = u"border";
  // The state must be read before BorderBoxCSS, which builds the preview from it. If no side is
  // on, the dotted silver outline keeps the square visible.
  UpdateState();
  const String box = BorderBoxCSS();
  String s =
      u"<style>.box {display: inline-block; box-sizing:border-box;height:15px;width:15px;"
      u"position: absolute;top:5px;";
  if (box.empty()) s += u"border:dotted silver 1px;";
  s += box + u"}</style>";
  s += u"<div id=\"border\" class=\"ecbutton fade down\" style=\"padding-right:14px; \" title=\"" +
       HTMLEncodeAttr(Translate(u"Border style", u"")) +
       u"\"><div class=\"box\"></div>&nbsp;</div>";
  return s;
}

void THtEditContextBorder::OnClick(TElement* Sender, THtMouseButton, uint32_t) {
  ShowSubmenu(Sender, THtEditContextBorderPanel::Class(), 600);
}

// ---------------------------------------------------------------------------
// THtEditContextBorderPanel

String THtEditContextBorderPanel::Render() {
  // Until this has run BorderItem is null. UpdateState, OnAnyClick and the methods that mark,
  // build and apply check for that; BorderPanelColor does not and relies on OnAnyClick having done
  // so.
  BorderItem = FOwner ? dynamic_cast<THtEditContextBorder*>(FOwner->Parent()) : nullptr;
  if (!BorderItem) throw EInvalidCast(u"Invalid class typecast");
  Id.clear();
  const String light = ShadeOfBtnFace(10), dark = ShadeOfBtnFace(-10);
  String s =
      u"<style>body {min-height: 192px; font-size: 13px}\r\n"
      u"body > div {position: absolute}\r\n"
      u".x {width: 20px; height: 20px; border: dotted silver 1px}\r\n"
      u".lt {width: 60px; height: 10px; border: none; border-bottom: solid silver 1px}\r\n"
      u".ma {border: solid menu 1px; color: btntext; text-align: center; min-width: 14px; "
      u"line-height: 16px}\r\n"
      u".s {box-shadow: 1px 1px 2px rgba(0,0,0,0.15)}\r\n"
      u".x, .ma {background: linear-gradient(to bottom, " +
      light + u", btnface 50%, " + dark +
      u" 100%)}\r\n"
      u".x:hover, .ma:hover, .lt:hover {background: #ffea70; border-color: darkorange}\r\n"
      u".x:active, .ma:active, .lt:active {background: #ffef90}\r\n"
      u"#all {border: solid silver 2px}\r\n"
      u"#left {border-left: solid silver 2px}\r\n"
      u"#top {border-top: solid silver 2px}\r\n"
      u"#right {border-right: solid silver 2px}\r\n"
      u"#bottom {border-bottom: solid silver 2px}\r\n"
      u"#all:checked, #none:checked {border-color: darkorange}\r\n"
      u"#left:checked {border-left-color: darkorange}\r\n"
      u"#top:checked {border-top-color: darkorange}\r\n"
      u"#right:checked {border-right-color: darkorange}\r\n"
      u"#bottom:checked {border-bottom-color: darkorange}\r\n"
      u".lt:checked {border-bottom-color: darkorange}\r\n"
      u".ma:checked {border-color: darkorange; color: darkorange}\r\n"
      u"</style>";
  // Presets and side toggles.
  s += Control(u"all", u"bs=\"15\" set=\"true\"", u"x s", 20, 5, u"", u"");
  // OnAnyClick acts on the attributes: bs is a side number, or, together with set, a whole mask
  // (15 is 1 + 2 + 4 + 8). BorderPanelMarkChecked finds these six controls by id, so the ids must
  // match there.
  s += Control(u"none", u"bs=\"0\" set=\"true\"", u"x s", 54, 6, u"", u"");
  s += Control(u"left", u"bs=\"3\"", u"x", 10, 70, u"", u"");
  s += Control(u"top", u"bs=\"0\"", u"x", 39, 52, u"", u"");
  s += Control(u"right", u"bs=\"1\"", u"x", 68, 70, u"", u"");
  s += Control(u"bottom", u"bs=\"2\"", u"x", 39, 88, u"", u"");
  // Line samples: solid 1 to 5 pixels, dotted, dashed.
  for (int32_t w = 1; w <= 5; ++w)
    s += Control(u"line" + IntToStr(w), u"ls=\"2\" w=\"" + IntToStr(w) + u"\"", u"lt", 119,
                 5 + (w - 1) * 15, u"border-bottom: solid windowtext " + IntToStr(w) + u"px;", u"");
  s += Control(u"dotted", u"ls=\"3\" w=\"1\"", u"lt", 119, 80,
               u"border-bottom: dotted windowtext 1px;", u"");
  s += Control(u"dashed", u"ls=\"4\" w=\"1\"", u"lt", 119, 95,
               u"border-bottom: dashed windowtext 1px;", u"");
  // Paddings.
  const int32_t pads[5] = {0, 2, 5, 8, 12};
  const TPoint padAt[5] = {{11, 141}, {34, 139}, {60, 135}, {90, 131}, {122, 125}};
  for (int i = 0; i < 5; ++i)
    s += Control(u"pad" + IntToStr(pads[i]), u"p=\"" + IntToStr(pads[i]) + u"\"", u"ma", padAt[i].X,
                 padAt[i].Y, u"padding:" + IntToStr(pads[i] / 2) + u"px;", u"A");
  // The two "+" buttons have no p or r attribute, so BorderPanelMarkChecked does not mark them and
  // every further click adds another step.
  s += Control(u"mp", u"", u"ma s", 159, 127,
               u"color: gray; font-size: 18px; border: none; border-radius: 9px; width: 18px; "
               u"height: 18px;",
               u"+");
  // Corner radii.
  const int32_t radii[5] = {0, 3, 5, 7, 9};
  const int32_t radiusLeft[5] = {11, 39, 67, 94, 124};
  for (int i = 0; i < 5; ++i)
    s += Control(u"rad" + IntToStr(radii[i]), u"r=\"" + IntToStr(radii[i]) + u"\"", u"ma",
                 radiusLeft[i], 165,
                 u"width: 22px; height: 20px; border-radius:" + IntToStr(radii[i]) + u"px;", u"R");
  s += Control(u"rp", u"", u"ma s", 159, 161,
               u"color: btntext; font-size: 18px; width: 18px; height: 18px;", u"+");
  // The palette.
  s += u"<div style=\"left:190px;top:0px;width:200px;height:190px;border-left:solid menubar 1px;"
       u"padding-left:10px\">" +
       ColorPaletteHTML(*this) + u"</div>";
  return s;
}

void THtEditContextBorderPanel::UpdateState() {
  THtEditContextHTMLItem::UpdateState();
  if (BorderItem && Document()) BorderPanelMarkChecked();
}

bool THtEditContextBorderPanel::BorderPanelColor(TElement* Sender) {
  const String id = AttrOf(Sender, u"id");
  if (id == u"c") {
    BorderItem->SelectedColor = SwatchColor(Sender);
    return true;
  }
  if (id == u"other") {
    uint32_t color = BorderItem->CurrentColor;
    if (!ChooseColor(color)) return false;
    BorderItem->SelectedColor = color;
    return true;
  }
  return false;
}

void THtEditContextBorderPanel::OnAnyClick(TElement* Sender, THtMouseButton Button,
                                           uint32_t Shift) {
  const String id = AttrOf(Sender, u"id");
  if (id.empty() || !BorderItem) {
    THtEditContextHTMLItem::OnAnyClick(Sender, Button, Shift);
    return;
  }
  THtEditContextBorder& B = *BorderItem;
  const bool preset = AttrOf(Sender, u"set") == u"true";
  const bool hasBs = Sender->HasAttribute(u"bs");
  const int32_t bs = IntOf(AttrOf(Sender, u"bs"));
  // Of the checked controls only a side toggle switches something off: with CurrentBorder 15,
  // clicking left (bs 3) gives 15 & ~8 = 7. A checked preset ends here with nothing written, while
  // a checked line, padding or radius sample changes no value but still writes the state to the
  // current target.
  if (IsChecked(Sender)) {
    if (preset) return;
    if (hasBs && bs >= 0 && bs <= 7) B.CurrentBorder = uint8_t(B.CurrentBorder & ~(1u << bs));
  } else {
    if (hasBs) {
      if (preset)
        B.CurrentBorder = uint8_t(bs);
      else if (bs >= 0 && bs <= 7)
        B.CurrentBorder = uint8_t(B.CurrentBorder | (1u << bs));
    }
    if (Sender->HasAttribute(u"w")) B.CurrentLineWidth = IntOf(AttrOf(Sender, u"w"));
    if (Sender->HasAttribute(u"ls")) B.CurrentLinerStyle = uint8_t(IntOf(AttrOf(Sender, u"ls")));
    if (Sender->HasAttribute(u"p")) B.CurrentPadding = IntOf(AttrOf(Sender, u"p"));
    if (Sender->HasAttribute(u"r")) B.CurrentRadius = IntOf(AttrOf(Sender, u"r"));
    if (id == u"mp") B.CurrentPadding += 2;
    if (id == u"rp") B.CurrentRadius += 2;
    if (id == u"auto") B.CurrentColor = kOpaqueBlack;
    if (id == u"c" || id == u"other") {
      // A cancelled colour dialog leaves before the marks or the CSS are touched.
      if (!BorderPanelColor(Sender)) return;
      B.CurrentColor = B.SelectedColor;
    }
  }
  if (!Document()) return;
  BorderPanelMarkChecked();
  BorderPanelApply();
}

void THtEditContextBorderPanel::BorderPanelMarkChecked() {
  THtDocument* d = Document();
  if (!d || !BorderItem) return;
  const THtEditContextBorder& B = *BorderItem;
  SetChecked(FindById(d, u"top"), B.CurrentBorder & 1);
  SetChecked(FindById(d, u"right"), B.CurrentBorder & 2);
  SetChecked(FindById(d, u"bottom"), B.CurrentBorder & 4);
  SetChecked(FindById(d, u"left"), B.CurrentBorder & 8);
  SetChecked(FindById(d, u"all"), B.CurrentBorder == 15);
  SetChecked(FindById(d, u"none"), B.CurrentBorder == 0);
  // Only direct children of the body are visited, which is where the controls sit. A line sample
  // must match on both width and style, because the dotted, the dashed and the thinnest solid one
  // share w = 1. A value between presets, such as a padding of 3, or the -1 for unknown leaves its
  // group with nothing marked.
  if (TElement* body = d->Body())
    for (int32_t i = 0; i < body->Count(); ++i) {
      TElement* e = body->Element(i);
      if (!e || e->IsText()) continue;
      if (e->HasAttribute(u"w"))
        SetChecked(e, AttrOf(e, u"w") == IntToStr(B.CurrentLineWidth) &&
                          AttrOf(e, u"ls") == IntToStr(B.CurrentLinerStyle));
      else if (e->HasAttribute(u"p"))
        SetChecked(e, AttrOf(e, u"p") == IntToStr(B.CurrentPadding));
      else if (e->HasAttribute(u"r"))
        SetChecked(e, AttrOf(e, u"r") == IntToStr(B.CurrentRadius));
    }
  Repaint();
}

String THtEditContextBorderPanel::BorderPanelCSS() const {
  if (!BorderItem) return {};
  const THtEditContextBorder& B = *BorderItem;
  const String suffix = B.BorderSuffix();
  String s;
  // Sides that are off are written as none instead of being left out, so a border the target had
  // before is removed. With CurrentBorder 5, top and bottom get the line, right and left get none.
  for (int side = 0; side < 4; ++side)
    s += String(kSideProps[side]) + ((B.CurrentBorder & (1u << side)) ? suffix : u": none;");
  if (B.CurrentPadding != -1) {
    const String v = IntToStr(B.CurrentPadding);
    // The left padding is not written for these tags; in ul and ol it holds the default indent of
    // the markers.
    if (TagIn(B.EditorElement, {u"ul", u"ol", u"dd"}))
      s += u"padding-top:" + v + u"px;padding-right:" + v + u"px;padding-bottom:" + v + u"px;";
    else
      s += u"padding: " + v + u"px " + v + u"px;";
  }
  if (B.CurrentRadius != -1) {
    // From 9 up the radius becomes 50%, which rounds the box into an ellipse, or a circle if it is
    // square. One "+" step from 7 already gets there.
    if (B.CurrentRadius < 9)
      s += u"border-radius: " + IntToStr(B.CurrentRadius) + u"px;";
    else
      s += u"border-radius: 50%;";
  }
  return s;
}

void THtEditContextBorderPanel::BorderPanelApply() {
  if (!BorderItem) return;
  THtmlEditor* ed = Editor();
  THtDocument* d = ed ? ed->Doc() : nullptr;
  if (!d) return;
  // The target as the caret shows it now: an element kept from an earlier
  // state of the toolbar may have left the tree since (undo, a new document).
  BorderItem->EditorElement = BorderItem->FindTarget();
  TElement* target = BorderItem->EditorElement;
  if (!target) return;
  // Built only after EditorElement has been refreshed, because BorderPanelCSS looks at its tag to
  // choose the padding form.
  const String css = BorderPanelCSS();
  TDocSelection& sel = d->Selection;
  // Cells selected as a block get the CSS through the editor in one call; otherwise only the
  // target is styled. DocChanged comes before the write in both branches and must stay there for
  // the click to be one undo step.
  if (sel.Empty() || !sel.CellMode) {
    ed->DocChanged(target, THtEditorOperation::eopOther, true);
    target->AddCSS(css, true, 0);
  } else {
    ed->DocChanged(sel.TopElement(), THtEditorOperation::eopOther, true);
    ed->SetSelectionCSS(css);
  }
  ed->Refresh(true);
}

}  // namespace ht
