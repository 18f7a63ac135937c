#include "editor/items/edit_items_tables.h"

#include <cmath>

#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "css/element_style.h"
#include "css/style_set.h"
#include "editor/items/edit_items_borders.h"
#include "editor/items/edit_items_util.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/tables/table_element.h"

namespace ht {

namespace {

constexpr int32_t kGridCols = 10, kGridRows = 8;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

bool TagIn(const TElement* E, std::initializer_list<const char16_t*> Tags) {
  if (!E) return false;
  for (const char16_t* t : Tags)
    if (E->Tag() == t) return true;
  return false;
}

bool CellSelection(THtmlEditor* Ed) {
  THtDocument* d = Ed ? Ed->Doc() : nullptr;
  return d && d->Selection.CellMode && !d->Selection.Empty();
}

// E is an element of D's tree. E is compared, never read: a pointer kept
// from an earlier state of the document may point at a freed element.
bool InDocument(THtDocument* D, const TElement* E) {
  if (!D || !E) return false;
  for (const TElement* e = D; e; e = e->NextElement())
    if (e == E) return true;
  return false;
}

// Adds the declarations to E's own style and writes them into its style
// attribute; declarations added to the live style only stay out of it.
void AddCSSToAttribute(TElement* E, StringView Css) {
  TCSSStyleSet set;
  set.Parse(E->GetAttribute(u"style"));
  TCSSStyleSet add;
  add.Parse(Css);
  set.Merge(add);
  E->AddCSS(Css, false, 0);
  E->SetAttr(u"style", set.AsString());
}

uint32_t SwatchColor(TElement* E) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s ? s->BackgroundColor() : 0;
}

String PlacedControl(StringView Id, StringView Attrs, StringView Classes, int32_t Left, int32_t Top,
                     StringView Style, StringView Content) {
  String s = u"<div id=\"" + String(Id) + u"\"";
  if (!Attrs.empty()) s += u" " + String(Attrs);
  s += u" class=\"" + String(Classes) + u"\" style=\"left:" + IntToStr(Left) + u"px;top:" +
       IntToStr(Top) + u"px;" + String(Style) + u"\">" + String(Content) + u"</div>";
  return s;
}

constexpr char16_t kTableIcon[] =
    u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"14\" height=\"14\" viewBox=\"0 0 14 14\">"
    u"<path stroke=\"windowtext\" d=\"M0.5 0.5h13v13h-13z M0.5 4.5h13 M0.5 9h13 M5 0.5v13 "
    u"M9.5 0.5v13\"/></svg>";

}  // namespace

bool TableGridCell(TElement* E, int32_t& Col, int32_t& Row) {
  if (!E || E->IsText() || E->Tag() != u"td") return false;
  TElement* tr = E->Parent();
  if (!tr || tr->Tag() != u"tr") return false;
  TElement* table = tr->Parent();
  while (table && table->Tag() != u"table") table = table->Parent();
  if (!table || AttrOf(table, u"id") != u"main") return false;
  const int32_t c = IntOf(AttrOf(E, u"id"));
  if (c < 1 || c > kGridCols) return false;
  int32_t r = 0;
  TElement* group = tr->Parent();
  for (int32_t i = 0; i < group->Count(); ++i) {
    TElement* k = group->Element(i);
    if (k == tr) break;
    if (k && k->Tag() == u"tr") ++r;
  }
  Col = c - 1;
  Row = r;
  return true;
}

// ---------------------------------------------------------------------------
// THtEditContextAddTable

TTableElement* THtEditContextAddTable::EditedTable() const {
  THtmlEditor* ed = Editor();
  if (!EditorElement || !ed || !InDocument(ed->Doc(), EditorElement) ||
      !EditorElement->IsTableElement())
    return nullptr;
  return static_cast<TTableElement*>(EditorElement);
}

String THtEditContextAddTable::Render() {
  Id = u"addtable";
  UpdateState();
  const String title =
      EditorElement ? Translate(u"Table properties", u"") : Translate(u"Insert table", u"");
  String s = u"<div id=\"addtable\" class=\"ecbutton down fade\" style=\"width:16px\" title=\"" +
             HTMLEncodeAttr(title) + u"\">" + kTableIcon + u"</div>";
  FSubmenuClass = THtEditContextAddTableList::Class();
  FDefaultSubmenuWidth = 600;
  CurrentWidth = 100;
  CurrentPadding = 2;
  return s;
}

void THtEditContextAddTable::UpdateState() {
  THtEditContextLiveItem::UpdateState();
  THtmlEditor* ed = Editor();
  THtDocument* d = ed ? ed->Doc() : nullptr;
  EditorElement = CellSelection(ed) ? d->Selection.SelectedTable() : FAddedTable;
  if (EditorElement && !InDocument(d, EditorElement)) EditorElement = nullptr;
  TTableElement* t = EditedTable();
  if (!t) {
    EditorElement = nullptr;
    return;
  }
  CurrentLineWidth = t->CellBorderWidth;
  CurrentPadding = t->CellPadding;
  CurrentSpacing = t->VCellSpacing;
  TBaseElementStyle* s = t->BaseStyle();
  CurrentColor = s ? s->BorderTopColor() : kOpaqueBlack;
  if (!s) return;
  const TMeasure w = s->Width();
  if (w.GetAuto())
    CurrentWidth = 0;
  else if (w.MUnit() == TMeasureUnit::muPercent)
    CurrentWidth = int32_t(RoundHalfEven(double(w.Value())));
  else
    CurrentWidth = -1;
}

THtEditorState* THtEditContextAddTable::SaveState() {
  THtmlEditor* ed = Editor();
  THtDocument* d = ed ? ed->Doc() : nullptr;
  if (!d) return nullptr;
  TElement* scope = nullptr;
  if (!d->Selection.Empty())
    scope = d->Selection.TopElement();
  else if (TElement* cur = ed->Current())
    scope = static_cast<TElement*>(cur->NearestBlockParent());
  if (scope && scope->Parent()) scope = scope->Parent();
  FLastState = std::make_unique<THtEditorState>(*ed, scope ? scope : d);
  return FLastState.get();
}

bool THtEditContextAddTable::IsCommitElement(TElement* Sender) {
  int32_t c = 0, r = 0;
  return TableGridCell(Sender, c, r);
}

void THtEditContextAddTable::OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) {
  FAddedTable = nullptr;
  if (!SubmenuShown()) FPropertiesChanged = false;
  UpdateState();
  THtEditContextLiveItem::OnClick(Sender, Button, Shift);
  if (SubmenuShown()) AddTableMarkChecked();
}

void THtEditContextAddTable::InsertLiveTable(int32_t Cols, int32_t Rows) {
  THtmlEditor* ed = Editor();
  THtDocument* d = ed ? ed->Doc() : nullptr;
  TElement* cur = ed ? ed->Current() : nullptr;
  if (!d || !cur) return;
  TElement* block = static_cast<TElement*>(cur->NearestBlockParent());
  if (!block) block = cur;
  if (TBaseElementStyle* s = block->BaseStyle();
      s &&
      (s->Display() == TDisplayStyle::dsTableRow || s->Display() == TDisplayStyle::dsTableRowGroup))
    return;
  // The table goes before the caret's block, which moves into its first cell.
  // A block that is the body or a table cell stays where it is: the table then
  // goes before the caret's element among its children, and nothing moves.
  TElement* parent = block->Parent();
  TElement* before = block;
  bool moveBlock = true;
  if (block == d->Body() || block == d || TagIn(block, {u"td", u"th"}) || !parent) {
    moveBlock = false;
    parent = block == cur ? cur->Parent() : block;
    before = cur;
    while (before && before->Parent() != parent) before = before->Parent();
    if (!parent || !before) return;
  }
  std::unique_ptr<TElement> owned = d->CreateElement(u"table");
  TElement* table = parent->InsertBefore(before, owned.get());
  owned.release();
  String rows;
  for (int32_t r = 0; r < Rows; ++r) {
    rows += u"<tr>";
    for (int32_t c = 0; c < Cols; ++c) rows += u"<td>&nbsp;</td>";
    rows += u"</tr>";
  }
  table->SetInnerHTML(rows);
  table->SetAttribute(u"style", u"width: 100%; table-layout: fixed");
  if (moveBlock) {
    TElement* cell = table->NextElement();
    while (cell && cell->Tag() != u"td") cell = cell->NextElement();
    if (cell) {
      cell->InsertAfter(nullptr, block);
      if (TagIn(block, {u"p", u"h1", u"h2", u"h3", u"h4", u"h5", u"li"}) && block != cur) {
        block->MoveChildrentoParent(true);
        block->Parent()->DeleteChild(block);
      }
    }
  }
  EditorElement = table;
  FAddedTable = table;
  table->SetPseudoClass(TCSSPseudoClass::pcHover, true, false);
  AddTableApply();
  ed->Refresh(true);
  NeedRestore = true;
  FDocumentChanged = true;
}

void THtEditContextAddTable::OnSubmenuElementEnter(TElement* Sender) {
  int32_t c = 0, r = 0;
  if (!TableGridCell(Sender, c, r)) return;
  THtmlEditor* ed = Editor();
  if (TTableElement* t = EditedTable()) {
    t->SetRowCount(r + 1);
    t->SetColCount(c + 1);
    ed->Refresh(true);
    return;
  }
  if (NeedRestore && FLastState) {
    RestoreLastState();
    NeedRestore = false;
    FDocumentChanged = false;
    EditorElement = nullptr;
    FAddedTable = nullptr;
  }
  InsertLiveTable(c + 1, r + 1);
}

bool THtEditContextAddTable::AddTableColor(TElement* Sender) {
  const String id = AttrOf(Sender, u"id");
  if (id == u"c") {
    CurrentColor = SwatchColor(Sender);
  } else if (id == u"auto") {
    CurrentColor = kOpaqueBlack;
  } else if (id == u"other") {
    uint32_t color = CurrentColor;
    if (ChooseColor(color)) CurrentColor = color;
  } else {
    return false;
  }
  return true;
}

void THtEditContextAddTable::OnSubmenuClick(TElement* Sender, THtMouseButton Button,
                                            uint32_t Shift) {
  // The inner box of a spacing sample belongs to its sample.
  if (Sender && Sender->HasClass(u"b") && Sender->Parent() && Sender->Parent()->HasAttribute(u"m"))
    Sender = Sender->Parent();
  if (AddTableColor(Sender)) {
    AddTableApply();
    return;
  }
  const String id = AttrOf(Sender, u"id");
  if (id.empty() || (Sender && Sender->Tag() == u"td")) {
    THtEditContextLiveItem::OnSubmenuClick(Sender, Button, Shift);
    return;
  }
  if (!IsChecked(Sender)) {
    if (Sender->HasAttribute(u"w")) CurrentLineWidth = IntOf(AttrOf(Sender, u"w"));
    if (Sender->HasAttribute(u"p")) CurrentPadding = IntOf(AttrOf(Sender, u"p"));
    if (Sender->HasAttribute(u"m")) CurrentSpacing = IntOf(AttrOf(Sender, u"m"));
    if (id == u"pp") CurrentPadding += 2;
    if (id == u"mp") CurrentSpacing += 2;
    if (Sender->HasAttribute(u"ww")) CurrentWidth = IntOf(AttrOf(Sender, u"ww"));
  }
  if (SubmenuShown()) AddTableMarkChecked();
  AddTableApply();
}

void THtEditContextAddTable::AddTableApply() {
  TTableElement* t = EditedTable();
  if (!t) return;
  if (t != FAddedTable) FPropertiesChanged = true;
  if (CurrentWidth == 0) {
    t->SetAttribute(u"width", u"");
    t->ClearCSS(u"width", false);
  } else if (CurrentWidth > 0) {
    t->SetAttribute(u"width", IntToStr(CurrentWidth) + u"%");
    t->AddCSS(u"table-layout:auto", false, 0);
  }
  if (CurrentSpacing > 0)
    t->AddCSS(u"border-collapse: separate", false, 0);
  else
    AddCSSToAttribute(t, u"border-collapse: collapse");
  t->SetAttribute(u"cellspacing", IntToStr(CurrentSpacing));
  t->SetAttribute(u"cellpadding", IntToStr(CurrentPadding));
  if (CurrentLineWidth > 0) {
    t->SetAttribute(u"border", IntToStr(CurrentLineWidth));
  } else {
    if (THtAttributes* a = t->Attributes()) a->ClearAttr(u"border");
    for (const char16_t* p : {u"border", u"border-style", u"border-width"}) t->ClearCSS(p, false);
    t->CellBorderWidth = 0;
    t->StyleChanged(true);
  }
  const String color = HTMLColortoStr(CurrentColor);
  t->SetAttribute(u"bordercolor", color);
  AddCSSToAttribute(t, u"border-color: " + color);
  if (THtmlEditor* ed = Editor()) ed->Refresh(true);
}

void THtEditContextAddTable::AddTableMarkChecked() {
  THtDocument* d = FSubmenu ? FSubmenu->Document() : nullptr;
  if (!d) return;
  SetChecked(FindById(d, u"w50"), CurrentWidth == 50);
  SetChecked(FindById(d, u"w75"), CurrentWidth == 75);
  SetChecked(FindById(d, u"w100"), CurrentWidth == 100);
  SetChecked(FindById(d, u"wauto"), CurrentWidth == 0);
  if (TElement* box = FindById(d, u"tableborder"))
    for (int32_t i = 0; i < box->Count(); ++i) {
      TElement* e = box->Element(i);
      if (!e || e->IsText()) continue;
      if (e->HasAttribute(u"w"))
        SetChecked(e, AttrOf(e, u"w") == IntToStr(CurrentLineWidth));
      else if (e->HasAttribute(u"p"))
        SetChecked(e, AttrOf(e, u"p") == IntToStr(CurrentPadding));
      else if (e->HasAttribute(u"m"))
        SetChecked(e, AttrOf(e, u"m") == IntToStr(CurrentSpacing));
    }
  if (FSubmenu->Count() > 0) FSubmenu->GetItem(0)->Repaint();
}

void THtEditContextAddTable::HideSubmenu() {
  if (FLastState) EditorElement = nullptr;
  FAddedTable = nullptr;
  NeedRestore = false;
  // Settings written on a table of the document (no table inserted in this
  // visit) are kept as one undo step; a live insertion is taken out again.
  if (FLastState && FPropertiesChanged && !FDocumentChanged) Commit();
  FPropertiesChanged = false;
  THtEditContextLiveItem::HideSubmenu();
}

// ---------------------------------------------------------------------------
// THtEditContextAddTableList

String THtEditContextAddTableList::Render() {
  auto* owner = FOwner ? dynamic_cast<THtEditContextAddTable*>(FOwner->Parent()) : nullptr;
  const bool editing = owner && owner->EditedTable();
  const String light = ShadeOfBtnFace(10), dark = ShadeOfBtnFace(-10);
  String s =
      u"<style>body {font-size: 12pt; min-height: 192px}\r\n"
      u"#main td {width: 12px; height: 14px; border: solid silver 1px; padding: 0px}\r\n"
      u"#main td:hover, #main td:checked {background: orange; border-color: darkorange}\r\n"
      u"#title {color: navy; text-align: center; font-size: 18px; font-family: Arial}\r\n"
      u"#tableborder {position: relative; width: 190px; height: 190px}\r\n"
      u"#tableborder > div {position: absolute}\r\n"
      u".x {width: 20px; height: 20px; border: dotted silver 1px}\r\n"
      u".lt {width: 60px; height: 10px; border: none; border-bottom: solid silver 1px}\r\n"
      u".ma {border: solid menu 1px; color: btntext; text-align: center; min-width: 14px; "
      u"line-height: 16px; font-size: 13px}\r\n"
      u".s {box-shadow: 1px 1px 2px rgba(0,0,0,0.15)}\r\n"
      u".mx {color: btntext; background: graytext; font-size: 11px; line-height: 12px}\r\n"
      u".mx .b {border: solid btnface 1px; background: window}\r\n"
      u".w {height: 14px; font-size: 10px; line-height: 12px; text-align: center}\r\n"
      u".x, .ma, .w {background: linear-gradient(to bottom, " +
      light + u", btnface 50%, " + dark +
      u" 100%)}\r\n"
      u".x:hover, .ma:hover, .lt:hover, .mx:hover {background: #ffea70; border-color: "
      u"darkorange}\r\n"
      u".x:active, .ma:active, .lt:active, .mx:active {background: #ffef90}\r\n"
      u".x:checked, .ma:checked, .mx:checked {border-color: darkorange; color: darkorange}\r\n"
      u".lt:checked {border-bottom-color: darkorange}\r\n"
      u"</style>";
  String controls = u"<div id=\"tableborder\">";
  controls += PlacedControl(u"lw0", u"ls=\"2\" w=\"0\"", u"lt", 122, 5,
                            u"border-bottom: dotted windowtext 1px;", u"");
  for (int32_t w = 1; w <= 5; ++w)
    controls +=
        PlacedControl(u"lw" + IntToStr(w), u"ls=\"2\" w=\"" + IntToStr(w) + u"\"", u"lt", 122,
                      5 + w * 15, u"border-bottom: solid windowtext " + IntToStr(w) + u"px;", u"");
  const struct {
    const char16_t *Id, *Value, *Caption;
    int32_t Top, Width;
  } widths[] = {{u"w50", u"50", u"50%", 10, 50},
                {u"w75", u"75", u"75%", 35, 75},
                {u"w100", u"100", u"100%", 60, 100},
                {u"wauto", u"0", u"Auto", 85, 70}};
  for (const auto& w : widths)
    controls += PlacedControl(w.Id, u"ww=\"" + String(w.Value) + u"\"", u"x s w", 10, w.Top,
                              u"width:" + IntToStr(w.Width) + u"px;",
                              HTMLEncode(Translate(w.Caption, u"")));
  const int32_t pads[5] = {0, 2, 5, 8, 12};
  const TPoint padAt[5] = {{11, 126}, {34, 124}, {60, 120}, {90, 116}, {122, 110}};
  for (int i = 0; i < 5; ++i)
    controls +=
        PlacedControl(u"pad" + IntToStr(pads[i]), u"p=\"" + IntToStr(pads[i]) + u"\"", u"ma",
                      padAt[i].X, padAt[i].Y, u"padding:" + IntToStr(pads[i] / 2) + u"px;", u"A");
  controls += PlacedControl(u"pp", u"", u"ma s", 159, 112, u"width: 18px;", u"+");
  const int32_t gaps[5] = {0, 2, 4, 6, 8};
  const TPoint gapAt[5] = {{11, 155}, {34, 153}, {60, 151}, {89, 149}, {121, 147}};
  for (int i = 0; i < 5; ++i)
    controls += PlacedControl(
        u"sp" + IntToStr(gaps[i]), u"m=\"" + IntToStr(gaps[i]) + u"\"", u"mx", gapAt[i].X,
        gapAt[i].Y, u"", u"<div class=\"b\" style=\"margin:" + IntToStr(gaps[i]) + u"px\">M</div>");
  controls += PlacedControl(u"mp", u"", u"ma s", 159, 153, u"width: 18px;", u"+");
  controls += u"</div>";
  controls +=
      u"<div style=\"position: absolute; left: 190px; top: 0px; width: 200px; height: "
      u"190px; border-left: solid btnface 1px; padding-left: 10px\">" +
      ColorPaletteHTML(*this) + u"</div>";
  if (editing) return s + u"<div style=\"position: relative\">" + controls + u"</div>";
  String grid = u"<table id=\"main\" cellspacing=\"2\" style=\"border-collapse: separate\">";
  for (int32_t r = 0; r < kGridRows; ++r) {
    grid += u"<tr>";
    for (int32_t c = 1; c <= kGridCols; ++c) grid += u"<td id=\"" + IntToStr(c) + u"\"></td>";
    grid += u"</tr>";
  }
  grid += u"</table>";
  return s +
         u"<table><tr><td style=\"vertical-align: top; width: 162px\"><div id=\"title\">1 x "
         u"1</div>" +
         grid + u"</td><td style=\"padding: 5px; position: relative; vertical-align: top\">" +
         controls + u"</td></tr></table>";
}

void THtEditContextAddTableList::OnElementEnter(TElement* Sender) {
  int32_t col = 0, row = 0;
  if (!TableGridCell(Sender, col, row)) return;
  THtDocument* d = Document();
  if (!d) return;
  if (TElement* title = FindById(d, u"title"))
    SetValueIfChanged(title, u"", IntToStr(col + 1) + u" x " + IntToStr(row + 1));
  for (TElement* e = d; e; e = e->NextElement()) {
    int32_t c = 0, r = 0;
    if (TableGridCell(e, c, r)) SetChecked(e, r <= row && c <= col);
  }
  Repaint();
}

// ---------------------------------------------------------------------------
// THtEditContextMergeCells

bool THtEditContextMergeCells::IsApplicable(const THtEditorRef& E, bool) {
  return E.Is<THtmlEditor>() && CellSelection(E.As<THtmlEditor>());
}

String THtEditContextMergeCells::Render() {
  Id = u"mergecells";
  return u"<div id=\"mergecells\" class=\"ecbutton fade\" title=\"" +
         HTMLEncodeAttr(Translate(u"Merge Cells", u"")) +
         u"\"><span style=\"font-size: 18px; line-height: 16px; color: darkorange\">&#9869;"
         u"</span></div>";
}

void THtEditContextMergeCells::OnClick(TElement*, THtMouseButton, uint32_t) {
  Editor()->MergeSelectedCells();
}

}  // namespace ht
