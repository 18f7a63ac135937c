// DOCX tables: grid widths, floating position, indent, borders, default cell
// margins, row heights, spans, vertical merges, banding, and the table builders.
#include <vector>

#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/values/number_text.h"
#include "css/measure.h"
#include "office/ooxml/docx_document.h"

namespace ht {

namespace {

// Writes tables, rows and cells as HTML and offers the methods that build the same nodes. A
// table's AsHTML works out borders and default padding first and leaves them in InlineCellStyle or
// CellClass, then numbers its rows and renders the children; the cells read those results, so the
// order matters. Each cell finds its nearest table, looks down the following rows for the length
// of a vertical merge, and puts its own properties after the table's. Document lengths are mostly
// in twentieths of a point, 15 to a pixel, and are converted both ways.
int32_t IntOr0(StringView s) {
  int32_t v = 0;
  return TryStrToInt(s, v) ? v : 0;
}

String Px2(double v) {
  return FloatToStrDigits(v, 2);
}

}  // namespace

// Looks among the direct children and stops at the first row, so a long table without properties
// is not walked to its end. Properties placed after a row are not found.
const THtXMLNode* TDOCXTableNode::TableProps() const {
  for (int32_t i = 0, n = Count(); i < n; ++i) {
    const THtNode* c = THtNode::GetNode(i);
    if (c->Tag() == u"w:tblPr") return THtXMLNode::Cast(const_cast<THtNode*>(c));
    if (c->Tag() == u"w:tr") break;
  }
  return nullptr;
}

String TDOCXTableNode::StyleName() {
  const THtXMLNode* pr = TableProps();
  const THtXMLNode* st = pr ? pr->NodebyName(u"w:tblStyle") : nullptr;
  return st ? st->GetAttribute(u"w:val") : String();
}

// Returns the raw attribute text; an absent flag and an absent w:tblLook both give an empty
// string.
String TDOCXTableNode::LookFlag(StringView Name) const {
  const THtXMLNode* pr = TableProps();
  const THtXMLNode* look = pr ? pr->NodebyName(u"w:tblLook") : nullptr;
  return look ? look->GetAttribute(Name) : String();
}

void TDOCXTableNode::SetStyleName(StringView Value) {
  GetCreateNode(u"w:tblPr/w:tblStyle")->SetAttr(u"w:val", Value);
}

String TDOCXTableNode::TableWidth() {
  const THtXMLNode* w = NodebyName(u"w:tblPr/w:tblW");
  return w ? TDOCXDocument::TableWidthCSS(w) + u";" : String();
}

// Looks in the table itself, then in its style, then in the style that one is based on, and goes
// no further up. The first hit is returned whole, so a w:tblBorders on the table hides the style's
// entirely instead of being merged with it.
THtXMLNode* TDOCXTableNode::FindTableProperty(StringView Path) {
  if (THtXMLNode* n = NodebyName(Path)) return n;
  TDOCXDocument* doc = Document();
  const String sn = StyleName();
  if (!doc || sn.empty()) return nullptr;
  THtXMLNode* st = doc->StyleById(sn);
  if (!st) return nullptr;
  if (THtXMLNode* n = st->NodebyName(Path)) return n;
  const String based = st->GetNode1(u"w:basedOn/@w:val");
  if (based.empty()) return nullptr;
  THtXMLNode* b = doc->StyleById(based);
  return b ? b->NodebyName(Path) : nullptr;
}

// Only widths of type dxa count, others give 0. A value of 108 is 108 * 96 / 1440 = 7.2 pixels.
float TDOCXTableNode::CellMargin(StringView Side) {
  const THtXMLNode* n = FindTableProperty(u"w:tblPr/w:tblCellMar/" + String(Side));
  if (!n || n->GetAttribute(u"w:type") != u"dxa") return 0;
  return float(iStrToFloat(n->GetAttribute(u"w:w")) * 96 / 1440);
}

float TDOCXTableNode::TableIndent() {
  const THtXMLNode* n = FindTableProperty(u"w:tblPr/w:tblInd");
  if (!n) return 0;
  const String w = n->GetAttribute(u"w:w");
  // A width with a pt suffix carries its own unit, so it is handled before the type is checked. It
  // is rounded to whole pixels, 5.4pt giving 7, while a dxa value keeps its fraction.
  if (StrEndsWith(w, u"pt"))
    return float(RoundHalfEven(iStrToFloat(w.substr(0, w.size() - 2)) * 96 / 72));
  if (n->GetAttribute(u"w:type") != u"dxa") return 0;
  return float(iStrToFloat(w) * 96 / 1440);
}

THtXMLNode* TDOCXTableNode::GridColumn(int32_t Index) const {
  const THtNode* g = THtNode::NodebyName(u"w:tblGrid");
  return g ? THtXMLNode::Cast(g->NodebyNameIndex(u"w:gridCol", Index)) : nullptr;
}

int32_t TDOCXTableNode::GridColumnCount() const {
  const THtNode* g = THtNode::NodebyName(u"w:tblGrid");
  return g ? g->Countof(u"w:gridCol") : 0;
}

TDOCXTableRowNode* TDOCXTableNode::AddRow() {
  return AddTyped<TDOCXTableRowNode>(u"w:tr");
}

void TDOCXTableNode::AddColumn(float ColWidth) {
  THtXMLNode* c = GetCreateNode(u"w:tblGrid")->Add(u"w:gridCol");
  // A width of 0 leaves the attribute out, and AsHTML then writes a col without a width. Otherwise
  // pixels become twentieths of a point, 100 giving 1500.
  if (ColWidth != 0) c->SetAttrI(u"w:w", int32_t(RoundHalfEven(double(ColWidth) * 1440 / 96)));
}

void TDOCXTableNode::SetTableWidth(StringView Value) {
  THtXMLNode* w = GetCreateNode(u"w:tblPr/w:tblW");
  if (StrEndsWith(Value, u"%")) {
    // Percentages are stored in fiftieths of a percent, so 50% becomes 2500.
    w->SetAttrI(u"w:w", IntOr0(Value.substr(0, Value.size() - 1)) * 50);
    w->SetAttr(u"w:type", u"pct");
  } else if (Value == u"auto") {
    w->SetAttr(u"w:w", u"0");
    w->SetAttr(u"w:type", u"auto");
  } else {
    TMeasure m;
    m.Parse(Value);
    const double v = m.FValue;
    // A point is 20 units and a pixel 15, so 10pt is stored as 200 and 100px as 1500.
    w->SetAttrI(u"w:w", int32_t(m.FMUnit == TMeasureUnit::muPt ? RoundHalfEven(v * 20)
                                                               : RoundHalfEven(v * 1440 / 96)));
    w->SetAttr(u"w:type", u"dxa");
  }
}

void TDOCXTableNode::AsHTML(TFastString& AOut) {
  TDOCXDocument* doc = Document();
  AOut.Add(u"<table id=\"_t").Add(doc ? doc->NextTableId() : 0).Add(u"\"");
  const String sn = StyleName();
  if (!sn.empty() && doc)
    AOut.Add(u" class=\"").Add(HTMLEncodeAttr(doc->StyleIndexer.ResolveClassName(u"s_" + sn))).Add(u"\"");
  AOut.Add(u" style=\"border-collapse: collapse;");
  const String tw = TableWidth();
  if (!tw.empty()) AOut.Add(u"width:").Add(tw).Add(u";");
  if (const THtXMLNode* P = FindTableProperty(u"w:tblPr/w:tblpPr")) {
    if (P->GetAttribute(u"w:tblpXSpec") == u"right") {
      AOut.Add(u"float:right;clear:both;");
      if (P->HasAttribute(u"w:leftFromText"))
        AOut.Add(u"margin-left:").Add(Px2(iStrToFloat(P->GetAttribute(u"w:leftFromText")) * 96 / 1440)).Add(u"px;");
    } else if (P->HasAttribute(u"w:rightFromText")) {
      AOut.Add(u"margin-right:").Add(Px2(iStrToFloat(P->GetAttribute(u"w:rightFromText")) * 96 / 1440)).Add(u"px;");
    }
  }
  const float indent = TableIndent();
  if (indent != 0) AOut.Add(u"margin-left:").Add(Px2(indent)).Add(u"px;");
  AOut.Add(u"\">");
  TCSSStyleSet set;
  if (const THtXMLNode* b = FindTableProperty(u"w:tblPr/w:tblBorders")) ParseBorders(b, set);
  const float t = CellMarginTop(), r = CellMarginRight(), bt = CellMarginBottom(), l = CellMarginLeft();
  const auto pad = [&](StringView name, float v) {
    // Zero margins are left out, so a table without cell margins or borders keeps the set empty
    // and its cells get no table-level style.
    if (v != 0) set.SetValue(name, Px2(v) + u"px");
  };
  if (t == r && t == bt && t == l) {
    pad(u"padding", t);
  } else {
    pad(u"padding-top", t);
    pad(u"padding-left", l);
    pad(u"padding-right", r);
    pad(u"padding-bottom", bt);
  }
  InlineCellStyle.clear();
  CellClass.clear();
  if (set.Count() > 0) {
    // With fewer than 20 child nodes the style text is repeated in each cell; from 20 on it is
    // registered once as a class that the cells name. Both fields were cleared just before, so a
    // second rendering does not see old values.
    if (Count() < 20)
      InlineCellStyle = set.AsString();
    else if (doc)
      CellClass = doc->StyleIndexer.IndexStyle(set.AsString());
  }
  // The rows are numbered for the banding of their cells, and only while they render:
  // a row asked later (the tree may have changed) counts again.
  std::vector<TDOCXTableRowNode*> rows;
  for (int32_t i = 0, n = Count(); i < n; ++i)
    if (THtNode* c = THtNode::GetNode(i); &c->ClassType() == &TDOCXTableRowNode::StaticClass()) {
      auto* r = static_cast<TDOCXTableRowNode*>(c);
      r->renderedRow_ = int32_t(rows.size());
      rows.push_back(r);
    }
  // The destructor resets the numbers even if rendering the children throws. The value -1 sends
  // Row back to counting, and a leftover number would go stale once rows are added or removed.
  struct Unnumber {
    std::vector<TDOCXTableRowNode*>& Rows;
    ~Unnumber() {
      for (TDOCXTableRowNode* r : Rows) r->renderedRow_ = -1;
    }
  } unnumber{rows};
  ChildrenHTML(AOut);
  for (int32_t i = 0, n = GridColumnCount(); i < n; ++i) {
    const THtXMLNode* c = GridColumn(i);
    if (c && c->HasAttribute(u"w:w"))
      AOut.Add(u"<col width=\"").Add(RoundHalfEven(double(IntOr0(c->GetAttribute(u"w:w"))) * 96 / 1440)).Add(u"\"/>");
    else
      AOut.Add(u"<col/>");
  }
  AOut.Add(u"</table>");
}

// --- rows

String TDOCXTableRowNode::Height() const {
  const THtXMLNode* h = NodebyName(u"w:trPr/w:trHeight");
  if (!h) return {};
  // Heights are in twentieths of a point, 15 to a pixel at 96 per inch: 300 gives 20 pixels.
  return FloatToStrDigits(double(IntOr0(h->GetAttribute(u"w:val"))) / 15, 2) + u"px";
}

int32_t TDOCXTableRowNode::SkippedColumns() const {
  return IntOr0(GetNode1(u"w:trPr/w:gridBefore/@w:val"));
}

// While the table renders, the stored number is returned at once. Otherwise the rows before this
// one are counted, which costs more with each row and is why rendering numbers them in advance.
int32_t TDOCXTableRowNode::Row() const {
  if (renderedRow_ >= 0) return renderedRow_;
  int32_t r = 0;
  const THtNode* parent = THtNode::Parent();
  if (!parent) return 0;
  for (int32_t i = 0, n = parent->Count(); i < n; ++i) {
    const THtNode* p = parent->GetNode(i);
    if (p == this) break;
    if (&p->ClassType() == &TDOCXTableRowNode::StaticClass()) ++r;
  }
  return r;
}

// Column is a grid column that counts those the row skips at its start. With one skipped column
// and cells spanning 2 and 1, column 2 leaves a rest of 1, which the first cell's span takes to
// -1, so that cell is returned. A column within the skipped ones gives null, as does a row without
// cells.
THtXMLNode* TDOCXTableRowNode::CellAtColumn(int32_t Column) const {
  int32_t rest = Column - SkippedColumns();
  if (rest < 0) return nullptr;
  THtXMLNode* last = nullptr;
  for (int32_t i = 0, n = Count(); i < n; ++i) {
    auto* c = dynamic_cast<TDOCXTableCellNode*>(THtNode::GetNode(i));
    if (!c) continue;
    last = c;
    rest -= c->GridSpan();
    if (rest < 0) return c;
  }
  // The row's cells end before the column: its last cell (which ends a span unless
  // it continues one).
  return last;
}

TDOCXTableCellNode* TDOCXTableRowNode::AddCell() {
  auto* c = AddTyped<TDOCXTableCellNode>(u"w:tc");
  // The properties are created at once so that they are the first child, ahead of any content
  // added later.
  c->Add(u"w:tcPr");
  return c;
}

void TDOCXTableRowNode::AsHTML(TFastString& AOut) {
  AOut.Add(u"<tr");
  const String h = Height();
  if (!h.empty()) AOut.Add(u" style=\"height:").Add(h).Add(u"\"");
  AOut.Add(u">");
  // The cap keeps a huge w:gridBefore from producing an endless run of empty cells. A negative
  // number writes none.
  const int32_t skipped = std::min(SkippedColumns(), 1000);
  for (int32_t i = 0; i < skipped; ++i) AOut.Add(u"<td></td>");
  ChildrenHTML(AOut);
  AOut.Add(u"</tr>");
}

// --- cells

int32_t TDOCXTableCellNode::GridSpan() const {
  const THtXMLNode* g = NodebyName(u"w:tcPr/w:gridSpan");
  if (!g) return 1;
  // A span that is not a whole number counts one column.
  int32_t v = 0;
  return TryStrToInt(g->GetAttribute(u"w:val"), v) ? v : 1;
}

// Adds up the spans of the cells before this one, so a cell that follows one spanning 2 and one
// spanning 1 is at column 3.
int32_t TDOCXTableCellNode::Column() const {
  int32_t c = 0;
  const THtNode* parent = THtNode::Parent();
  if (!parent) return 0;
  for (int32_t i = 0, n = parent->Count(); i < n; ++i) {
    const THtNode* p = parent->GetNode(i);
    if (p == this) break;
    if (&p->ClassType() == &TDOCXTableCellNode::StaticClass())
      c += static_cast<const TDOCXTableCellNode*>(p)->GridSpan();
  }
  return c;
}

// A w:vMerge without a value continues the merge from above, so anything but restart counts as
// continuing.
bool TDOCXTableCellNode::VMerged() const {
  const THtXMLNode* v = NodebyName(u"w:tcPr/w:vMerge");
  return v && v->GetAttribute(u"w:val") != u"restart";
}

void TDOCXTableCellNode::SetGridSpan(int32_t Value) {
  Props()->GetCreateNode(u"w:gridSpan")->SetAttrI(u"w:val", Value);
}

void TDOCXTableCellNode::StartVMerge() {
  Props()->GetCreateNode(u"w:vMerge")->SetAttr(u"w:val", u"restart");
}

void TDOCXTableCellNode::SetShading(uint32_t Color) {
  SetShadingFill(Props()->GetCreateNode(u"w:shd"), Color);
}

void TDOCXTableCellNode::SetVerticalAlign(TVAlign Value) {
  const char16_t* v = Value == TVAlign::vaTop      ? u"top"
                      : Value == TVAlign::vaBottom ? u"bottom"
                      : Value == TVAlign::vaMiddle ? u"center"
                                                   : nullptr;
  // An alignment outside the three handled ones leaves the cell's properties as they were.
  if (v) Props()->GetCreateNode(u"w:vAlign")->SetAttr(u"w:val", v);
}

void TDOCXTableCellNode::SetCellMargins(const TRectF& Margins) {
  THtXMLNode* m = Props()->GetCreateNode(u"w:tcMar");
  const std::pair<const char16_t*, float> sides[] = {
      {u"w:start", Margins.Left}, {u"w:end", Margins.Right}, {u"w:top", Margins.Top}, {u"w:bottom", Margins.Bottom}};
  // Each side is stored in twentieths of a point with its type beside it; 5 pixels become 75. All
  // four are written, zeros included.
  for (const auto& [name, px] : sides) {
    THtXMLNode* s = m->GetCreateNode(name);
    s->SetAttrI(u"w:w", int32_t(RoundHalfEven(double(px) * 1440 / 96)));
    s->SetAttr(u"w:type", u"dxa");
  }
}

void TDOCXTableCellNode::AsHTML(TFastString& AOut) {
  // A continued cell writes nothing, because the rowspan of the cell that started the merge
  // already covers its place. A td here would push the rest of the row to the right.
  if (VMerged()) return;
  AOut.Add(u"<td");
  const int32_t span = GridSpan();
  if (span > 1) AOut.Add(u" colspan=\"").Add(span).Add(u"\"");
  TDOCXTableNode* table = nullptr;
  THtNode* row = THtNode::Parent();
  // The walk begins above the row and ends at the first table, so a cell in a nested table takes
  // its style from the inner one.
  for (THtNode* p = row ? row->Parent() : nullptr; p; p = p->Parent())
    if (&p->ClassType() == &TDOCXTableNode::StaticClass()) {
      table = static_cast<TDOCXTableNode*>(p);
      break;
    }
  TCSSStyleSet set;
  String styleText;
  if (table) {
    const int32_t column = Column();
    if (MergeStart() && row) {
      int32_t count = 1;
      // Counts the rows that continue the merge in this column and stops at the first cell that
      // does not. A restart cell with two continued cells below gives a rowspan of 3. Siblings
      // that are not rows, and rows with no cell to offer, are passed over without being counted.
      for (THtNode* n = row->NextSibling(); n; n = n->NextSibling()) {
        auto* r = dynamic_cast<TDOCXTableRowNode*>(n);
        if (!r) continue;
        auto* c = dynamic_cast<TDOCXTableCellNode*>(r->CellAtColumn(column));
        if (!c) continue;
        if (!c->VMerged()) break;
        ++count;
      }
      if (count > 1) AOut.Add(u" rowspan=\"").Add(count).Add(u"\"");
    }
    if (THtXMLNode* st = table->StyleNode()) {
      // Applies the first conditional format of the given type to the set. The vertical band goes
      // in first, then the horizontal one, and the cell's own properties follow further down.
      const auto band = [&](StringView type) {
        for (int32_t i = 0, n = st->Count(); i < n; ++i) {
          auto* x = THtXMLNode::Cast(st->THtNode::GetNode(i));
          if (x && x->Tag() == u"w:tblStylePr" && x->GetAttribute(u"w:type") == type) {
            ParseStyle(x, set, Document(), false);
            return;
          }
        }
      };
      if (table->UseVBand()) band(column % 2 ? u"band1Vert" : u"band2Vert");
      auto* r = dynamic_cast<TDOCXTableRowNode*>(row);
      if (table->UseHBand() && r) band(r->Row() % 2 ? u"band1Horz" : u"band2Horz");
    }
    styleText = table->InlineCellStyle;
    if (!table->CellClass.empty()) AOut.Add(u" class=\"").Add(table->CellClass).Add(u"\"");
  }
  if (const THtXMLNode* pr = NodebyName(u"w:tcPr")) ParseStyle(pr, set, Document(), false);
  // The cell's declarations come after the table's in the same attribute, so in CSS they win where
  // both name a property. They also win over CellClass, since inline style beats a class.
  if (set.Count() > 0) styleText += set.AsString();
  if (!styleText.empty()) AOut.Add(u" style=\"").Add(styleText).Add(u"\"");
  AOut.Add(u">");
  // A bookmark standing directly before the cell has no valid place between two td elements, so
  // its anchor is written inside this one.
  if (auto* bm = dynamic_cast<TDOCXBookmarkNode*>(PreviousSiblingFast())) {
    const String name = HTMLEncodeAttr(bm->GetAttribute(u"w:name"));
    AOut.Add(u"<a class=\"bookmark\" id=\"").Add(name).Add(u"\" _toc_id=\"").Add(name).Add(u"\"></a>");
  }
  // Lists opened inside the cell close at its end.
  TDOCXDocument* doc = Document();
  // The old floor is kept and put back afterwards, because cells of a nested table go through the
  // same steps while the outer cell is still rendering.
  const size_t floor = doc ? doc->ListFloor : 0;
  if (doc) doc->ListFloor = doc->ListStack.size();
  ChildrenHTML(AOut);
  if (doc) {
    doc->CloseLists(AOut);
    doc->ListFloor = floor;
  }
  AOut.Add(u"</td>");
}

}  // namespace ht
