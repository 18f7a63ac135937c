// The chart processor's definition reading, data rows, ranges, stacks, palettes
// and scales. The SVG document and legend are in chart_document.cpp, the axes in
// chart_axes.cpp.
#include "reports/charts/chart_processor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <unordered_map>

#include "core/base/colors.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/html/html_colors.h"
#include "core/values/float_format.h"
#include "reports/datapackets/datapacket.h"
#include "reports/document/report_document.h"
#include "script/script_expression.h"
#include "script/script_parser.h"
#include "script/script_values.h"
#include "script/script_xml.h"

namespace ht {

namespace {

// Turns a chart definition into rows, value ranges, stacks, colours and scales for the chart types
// to draw from. Parse reads the definition into Packet and calls LoadRows, which points Rows at
// nodes owned by Packet or by SQLPacket. A field is either an attribute name or an expression
// starting with "="; expressions are compiled once and find their variables through the current
// row and two temporary contexts, for sorting and for filtering. CalcSeries and CollectStacks
// widen miny and maxy, so they have to run before GetYScale turns these into a scale.
constexpr StringView kStackFilterSeparator = u"~#~";

// The test is case sensitive and looks at the beginning only: "total" and "totals-row" match,
// "Total" and "subtotal" do not.
bool StartsWithTotal(StringView s) {
  return s.size() >= 5 && s.substr(0, 5) == u"total";
}

// Keeps only the element children of Rows (text between rows is no row) and,
// with DropTotals, none whose class begins with "total".
void CleanRows(THtXMLNode* Rows, bool DropTotals) {
  if (!Rows) return;
  // Runs from the end, so that a deletion does not shift the rows still to be checked.
  for (int32_t i = Rows->Count() - 1; i >= 0; --i) {
    THtXMLNode* r = Rows->GetNode(i);
    if (!r || r->Tag().empty() || (DropTotals && StartsWithTotal(r->GetAttribute(u"class")))) {
      // Script handles to a node have to be dropped before the node is freed. The same pair of
      // calls is used wherever this code deletes a row.
      if (r) ScriptObjects::Forget(static_cast<THtNode*>(r));
      Rows->Delete(i);
    }
  }
}

// Reorders the children of Parent to Order (a permutation of them).
void SetRowOrder(THtXMLNode* Parent, const std::vector<THtXMLNode*>& Order) {
  // All rows are taken out first and then appended, so ownership passes through this vector and
  // the rows end up in the given sequence.
  std::vector<std::unique_ptr<THtXMLNode>> owned;
  owned.reserve(Order.size());
  for (THtXMLNode* r : Order) owned.push_back(Parent->Extract(r));
  for (auto& r : owned)
    if (r) Parent->AddNode(std::move(r));
}

// Dates are tested separately because they count as numbers here too.
bool IsNumberVariant(const Variant& v) {
  return v.IsNumeric() || v.VarType() == varDate;
}

// The number of a value: numbers as they are, everything else through the
// lenient reader of its text.
double LenientNumber(const Variant& v) {
  if (IsNumberVariant(v)) return v.AsDouble();
  if (v.IsEmptyOrNull()) return 0;
  // True counts as -1 here; VariantNumber instead takes what AsDouble gives for a boolean.
  if (v.IsBoolean()) return v.AsBoolean() ? -1 : 0;
  if (v.IsString()) return iStrToFloat(v.AsString());
  return 0;
}

// The number of a value by the variant rules (texts are read as floats; what does
// not convert counts as 0).
double VariantNumber(const Variant& v) {
  if (v.IsEmptyOrNull()) return 0;
  if (v.IsString()) return iStrToFloat(v.AsString());
  if (v.IsNumeric() || v.IsBoolean() || v.VarType() == varDate) return v.AsDouble();
  return 0;
}

}  // namespace

namespace {

// Callers cut off the "=" before compiling: "=price*2" is evaluated as "price*2".
bool IsExpression(const String& Field) {
  return !Field.empty() && Field[0] == u'=';
}

}  // namespace

// --- string lists ------------------------------------------------------------------------

int32_t TChartStringList::IndexOf(StringView S) const {
  const String key = UnicodeLower(S);
  // The binary search is valid only while Items is ordered by lower-case text. Code that puts the
  // items in another order must clear Sorted first, which leads to the linear search below.
  if (Sorted) {
    auto it =
        std::lower_bound(Items.begin(), Items.end(), key,
                         [](const String& a, const String& k) { return UnicodeLower(a) < k; });
    return it != Items.end() && UnicodeLower(*it) == key ? int32_t(it - Items.begin()) : -1;
  }
  for (size_t i = 0; i < Items.size(); ++i)
    if (UnicodeLower(Items[i]) == key) return int32_t(i);
  return -1;
}

void TChartStringList::Add(const String& S) {
  // An unsorted list keeps duplicates and the order of insertion. A sorted one drops texts that
  // differ only in case: after "North", adding "north" changes nothing.
  if (!Sorted) {
    Items.push_back(S);
    return;
  }
  if (IndexOf(S) >= 0) return;
  const String key = UnicodeLower(S);
  auto it = std::lower_bound(Items.begin(), Items.end(), key,
                             [](const String& a, const String& k) { return UnicodeLower(a) < k; });
  Items.insert(it, S);
}

// --- expressions -------------------------------------------------------------------------

struct THtChartProcessor::TExpr {
  // Expr is built on a raw pointer to Parser, so it has to be destroyed before it.
  std::unique_ptr<THtScriptParser> Parser;
  std::unique_ptr<TScriptExpression> Expr;
  ~TExpr() { Expr.reset(); }
};

THtChartProcessor::THtChartProcessor() = default;

THtChartProcessor::~THtChartProcessor() {
  // The cached parsers hold callbacks into this object, so they go first.
  FExprCache.clear();
  // Scripts may still hold handles of the rows and the definition.
  if (SQLPacket) ScriptObjects::Forget(static_cast<THtNode*>(SQLPacket.get()));
  if (Packet) ScriptObjects::Forget(static_cast<THtNode*>(Packet.get()));
}

THtReportDocument* THtChartProcessor::Report() const {
  // Null when the root of the document is not a report. LoadRows then works from stored rows
  // instead of running a query.
  return dynamic_cast<THtReportDocument*>(Document);
}

// Returns the compiled form of Text, without its "=". The cache owns the result, and the pointer
// stays valid while the cache grows because the entries are allocated separately.
THtChartProcessor::TExpr* THtChartProcessor::Expression(StringView Text) {
  const String key(Text);
  auto it = FExprCache.find(key);
  if (it != FExprCache.end()) return it->second.get();
  auto c = std::make_unique<TExpr>();
  c->Parser = std::make_unique<THtScriptParser>(key);
  THtScriptParser& p = *c->Parser;
  // The parser is restricted and given its variable callback before any of the text is parsed.
  SandboxReportScript(p, Report());
  p.fOnGetVar = [this](TExVariable& V) { GetRowVariable(V); };
  c->Expr = std::make_unique<TScriptExpression>(c->Parser.get());
  // Moves the tokenizer to the first token, where the item parser begins.
  p.Tokenizer->NextNonSpace();
  c->Expr->ParseExpressionItems(&p);
  TExpr* e = c.get();
  // Stored only after parsing, so a text that throws leaves no half-built entry behind.
  FExprCache.emplace(key, std::move(c));
  return e;
}

Variant THtChartProcessor::Evaluate(TExpr& E, THtXMLNode* Row) {
  // GetRowVariable reads this node. It stays set after the call, so a caller that deletes rows
  // afterwards must take care of it, as LoadRows does.
  fScriptVarsNode = Row;
  return E.Expr->Calc();
}

// Resolves a name in a fixed order: the sort value, the filter's objects, then the attributes of
// the current row. A name found nowhere gives an empty text and no error.
void THtChartProcessor::GetRowVariable(TExVariable& V) {
  // Set only while SortKeys runs; "value" then hides a row attribute of that name.
  if (FSortValue) {
    if (UnicodeLower(V.Name) == u"value") {
      V.FValue = Variant(*FSortValue);
      return;
    }
  }
  if (!FObjectVars.empty()) {
    const String lower = UnicodeLower(V.Name);
    // The stored names are compared with the lower-case name, so entries of FObjectVars must be
    // written in lower case.
    for (const auto& [name, value] : FObjectVars)
      if (name == lower) {
        V.FValue = value;
        return;
      }
  }
  const THtAttributes* a = fScriptVarsNode ? fScriptVarsNode->Attributes() : nullptr;
  if (a) {
    // The upper-case spelling is tried before the lower-case one.
    if (const THtText* v = a->FindValue(UnicodeUpper(V.Name))) {
      V.FValue = Variant(String(v->View()));
      return;
    }
    if (const THtText* v = a->FindValue(UnicodeLower(V.Name))) {
      V.FValue = Variant(String(v->View()));
      return;
    }
  }
  V.FValue = Variant(String());
}

// --- field values ------------------------------------------------------------------------

String THtChartProcessor::GetRowText(int32_t Index, const String& Field) {
  // The plain text of a field. Unlike FieldText, it does not apply the value mark format to a
  // numeric result.
  THtXMLNode* row = Row(Index);
  if (IsExpression(Field)) {
    const Variant v = Evaluate(*Expression(StringView(Field).substr(1)), row);
    return v.IsEmptyOrNull() ? String() : v.AsString();
  }
  return DatapacketRowAttr(row, Field);
}

double THtChartProcessor::GetRowValue(int32_t Index, const String& Field) {
  // Goes through VariantNumber, while FieldNumber uses LenientNumber; the two part ways on
  // booleans.
  THtXMLNode* row = Row(Index);
  if (IsExpression(Field))
    return VariantNumber(Evaluate(*Expression(StringView(Field).substr(1)), row));
  return iStrToFloat(DatapacketRowAttr(row, Field));
}

double THtChartProcessor::FieldNumber(const String& Field, THtXMLNode* Row) {
  if (IsExpression(Field))
    return LenientNumber(Evaluate(*Expression(StringView(Field).substr(1)), Row));
  return iStrToFloat(DatapacketRowAttr(Row, Field));
}

String THtChartProcessor::FieldText(const String& Field, THtXMLNode* Row) {
  if (IsExpression(Field)) {
    const Variant v = Evaluate(*Expression(StringView(Field).substr(1)), Row);
    // Numbers and dates from an expression are formatted as value marks; an attribute is returned
    // as it stands.
    if (IsNumberVariant(v)) return FormatFloat(ValueMarkFormat(), v.AsDouble());
    return v.IsEmptyOrNull() ? String() : v.AsString();
  }
  return DatapacketRowAttr(Row, Field);
}

bool THtChartProcessor::FilterRecord(StringView AStackValue) const {
  // Without a filter list everything passes.
  return !StackFilterList || StackFilterList->Contains(AStackValue);
}

// --- parsing and rows --------------------------------------------------------------------

void THtChartProcessor::Parse(THtNode* APacket, const String& html) {
  Element = APacket;
  // Has to be set before Report() is called below, which looks at this root.
  Document = APacket->Root();
  Packet = THtXMLNode::Create(html);
  // The type is read before the adapter is chosen; a definition without an sql node asks for the
  // empty type.
  THtXMLNode* sql = Packet->NodebyName(u"sql");
  const String type = sql ? sql->GetAttribute(u"type") : String();
  if (THtReportDocument* r = Report()) {
    Adapter = r->GetAdapter(type);
    // The adapter is told which report it works for, since it comes from the report and is not
    // owned here.
    if (Adapter) Adapter->Report = r;
  } else {
    Adapter = DefaultSQLAdapter();
  }
  IsActive = APacket->GetAttribute(u"active") == u"true";
  Series = Packet->NodebyName(u"series");
  Legend.Node = Packet->NodebyName(u"legend");
  const String grid = Packet->GetAttribute(u"gridcolor");
  GridColor = grid.empty() ? 0xFFE0E0EA : HTMLColorToAlphaColor(grid);
  Direction =
      Packet->GetAttribute(u"direction") == u"rtl" ? TCSSDirection::cdRTL : TCSSDirection::cdLTR;
  const String vf = Packet->GetAttribute(u"valueformat");
  FDefaultValueFormat = vf.empty() ? String(u"#,0.##;-#,0.##") : vf;
  FYMarkFormat = Packet->GetAttribute(u"ymarkformat");
  FXMarkFormat = Packet->GetAttribute(u"xmarkformat");
  if (Legend.Node) FLegendFormat = Legend.Node->GetAttribute(u"valueformat");
  // The presence of the attribute counts, not its content: an empty value still creates a list,
  // with the empty text as its single entry.
  if (Packet->HasAttribute(u"stackfilter")) {
    StackFilterList = std::make_unique<TChartStringList>(true);
    const String f = Packet->GetAttribute(u"stackfilter");
    size_t start = 0;
    for (;;) {
      // "A~#~B" adds "A" and "B". The part after the last separator is added when find fails.
      const size_t p = f.find(kStackFilterSeparator, start);
      if (p == String::npos) {
        StackFilterList->Add(f.substr(start));
        break;
      }
      StackFilterList->Add(f.substr(start, p - start));
      start = p + kStackFilterSeparator.size();
    }
  }
  // Comes last because it relies on Document, Packet and Adapter being set.
  LoadRows();
}

// Tries three sources in turn: rows inside the definition, rows stored on the sql node when there
// is no report, and finally a query through the adapter. Rows stays null when none of them gives
// any.
void THtChartProcessor::LoadRows() {
  // Rows may point into SQLPacket, so it is cleared before that packet is freed.
  Rows = nullptr;
  RowsPresent = false;
  if (SQLPacket) {
    ScriptObjects::Forget(static_cast<THtNode*>(SQLPacket.get()));
    SQLPacket.reset();
  }
  if (THtXMLNode* inline_rows = Packet->NodebyName(u"rowdata")) {
    Rows = inline_rows;
    // Only rows written in the definition set this flag, and only they lose their total rows.
    RowsPresent = true;
    CleanRows(Rows, true);
    return;
  }
  THtXMLNode* sql = Packet->NodebyName(u"sql");
  if (!sql) return;
  THtReportDocument* report = Report();
  if (!report) {
    // A chart drawn again from its stored definition: the rows it stored.
    const String stored = sql->GetAttribute(u"rows");
    if (Trim(stored).empty()) return;
    // Packet takes ownership of the parsed rows, and Rows refers to them there.
    Rows = Packet->AddNode(THtXMLNode::Create(stored));
    CleanRows(Rows, false);
    return;
  }
  if (!Adapter) throw EHtReportException(u"No SQL adapter available");
  const String text = report->ProcessSQLTemplate(sql->Value());
  std::vector<Variant> params;
  // The xml adapter takes the current node as its parameter, and a chart has none.
  if (!dynamic_cast<THtXMLAdapter*>(Adapter)) {
    // One value for each name, in the order in which GetSQLParamNames lists them. The report's
    // callback takes precedence over the context attributes.
    for (const String& name : GetSQLParamNames(text)) {
      String v;
      if (report->OnGetParam)
        v = report->OnGetParam(nullptr, name);
      else
        v = report->ReportContext->GetAttribute(name);
      params.emplace_back(v);
    }
  }
  // A statement that is empty after template processing means no rows and no query.
  if (Trim(text).empty()) return;
  // Sets the adapter's limit back to 0 on every way out, exceptions included, so that it does not
  // carry over to a later query.
  struct TLimit {
    THtSQLAdapter* A;
    ~TLimit() { A->RowLimit = 0; }
  } limit{Adapter};
  Adapter->RowLimit = report->RowLimit;
  SQLPacket = Adapter->GetXML(text, params);
  if (!SQLPacket) return;
  Rows = SQLPacket->NodebyName(u"ROWDATA");
  CleanRows(Rows, false);
  const String filter = sql->GetAttribute(u"filter");
  if (filter.empty() || !Rows) return;
  // The names a filter may use besides the row's attributes. They take precedence over attributes
  // of the same name.
  FObjectVars = {{u"datapacket", ObjecttoVariant(static_cast<THtNode*>(Packet.get()))},
                 {u"rowdata", ObjecttoVariant(static_cast<THtNode*>(Rows))},
                 {u"report", ObjecttoVariant(Reflect::ObjectOf(report))},
                 {u"context", ObjecttoVariant(static_cast<THtNode*>(report->ReportContext.get()))}};
  // Empties the list on return and on an exception, so that these names do not hide row attributes
  // in later expressions.
  struct TClear {
    std::vector<std::pair<String, Variant>>& v;
    ~TClear() { v.clear(); }
  } clear{FObjectVars};
  // The filter is an expression by itself and is passed without a leading "=".
  TExpr* e = Expression(filter);
  for (int32_t i = Rows->Count() - 1; i >= 0; --i) {
    THtXMLNode* r = Rows->GetNode(i);
    const Variant v = Evaluate(*e, r);
    // A row goes only on a clear no: boolean false, the number 0 or the text "false" in any case.
    // An empty result or another text, even "0", keeps it.
    bool isFalse = false;
    if (v.IsBoolean())
      isFalse = !v.AsBoolean();
    else if (v.IsNumeric())
      isFalse = v.AsDouble() == 0;
    else if (v.IsString())
      isFalse = SameTextAscii(v.AsString(), u"false");
    if (isFalse) {
      ScriptObjects::Forget(static_cast<THtNode*>(r));
      Rows->Delete(i);
    }
  }
  // The last row evaluated may have been deleted, so no pointer to it may remain.
  fScriptVarsNode = nullptr;
}

// --- palettes ----------------------------------------------------------------------------

void THtChartProcessor::CalcColors(int32_t HueStep) {
  // Fills two palettes of at least 50 colours, the second starting as a copy of the first. Calling
  // it again starts from scratch.
  ccolors.assign(50, 0);
  ccolors2.assign(50, 0);
  uint32_t start = 0xFFE07070;
  int32_t satStep = 15;
  THtXMLNode* colors = Packet ? Packet->NodebyName(u"colors") : nullptr;
  std::vector<THtXMLNode*> children;
  if (colors) {
    if (colors->HasAttribute(u"start"))
      start = HTMLColorToAlphaColor(colors->GetAttribute(u"start"));
    // The attribute replaces the step passed by the chart type, and the new step also applies to
    // the second palette unless that sets its own.
    if (colors->HasAttribute(u"hue_step")) HueStep = colors->GetAttrI(u"hue_step");
    if (colors->HasAttribute(u"saturation_step")) satStep = colors->GetAttrI(u"saturation_step");
    for (int32_t i = 0; i < colors->Count(); ++i)
      if (THtXMLNode* c = colors->GetNode(i); c && !c->Tag().empty()) children.push_back(c);
  }
  ccolors[0] = ccolors2[0] = start;
  // Generated colours take their alpha from the start colour; only red, green and blue come from
  // the hue steps.
  const uint32_t alpha = start & 0xFF000000u;
  THSBRecord hsb = RGBColortoHSB(start);
  size_t i = 1;
  const size_t n = children.size();
  if (n > 0) {
    if (ccolors.size() < n) {
      ccolors.resize(n, 0);
      ccolors2.resize(n, 0);
    }
    // Listed colours fill the palette from entry 0 and so replace the start colour there.
    for (size_t k = 0; k < n; ++k)
      ccolors[k] = ccolors2[k] = HTMLColorToAlphaColor(Trim(children[k]->TextContent()));
    i = n;
  }
  // Leaves out the last entry, which SeriesColor does not reach either because it wraps at size -
  // 1.
  while (i + 1 < ccolors.size()) {
    if (n == 0) {
      hsb.Hue += HueStep;
    } else {
      // Later rounds repeat the listed colours with a growing shift of hue. With three colours and
      // a step of 20, entry 4 is colour 1 shifted by 20 and entry 7 the same colour shifted by 40.
      hsb = RGBColortoHSB(ccolors[i % n]);
      hsb.Hue += double(i / n) * HueStep;
    }
    if (hsb.Hue > 360 && HueStep > 0) {
      // Going back by 310 instead of 360 makes the next round begin at other hues: 365 becomes 55,
      // with the saturation raised as well.
      hsb.Hue -= 310;
      hsb.Saturation += satStep;
    }
    ccolors[i] = ccolors2[i] = alpha | (HSBRecordtoRGBColor(hsb) & 0x00FFFFFFu);
    ++i;
  }
  if (THtXMLNode* colors2 = Packet ? Packet->NodebyName(u"colors2") : nullptr) {
    uint32_t start2 = 0xFFE07070;
    int32_t sat2 = 15;
    if (colors2->HasAttribute(u"start"))
      start2 = HTMLColorToAlphaColor(colors2->GetAttribute(u"start"));
    if (colors2->HasAttribute(u"hue_step")) HueStep = colors2->GetAttrI(u"hue_step");
    if (colors2->HasAttribute(u"saturation_step")) sat2 = colors2->GetAttrI(u"saturation_step");
    const uint32_t alpha2 = start2 & 0xFF000000u;
    THSBRecord h2 = RGBColortoHSB(start2);
    ccolors2[0] = start2;
    // Unlike the first palette, this one is generated in full before listed colours overwrite its
    // beginning.
    for (size_t k = 1; k < ccolors2.size(); ++k) {
      h2.Hue += HueStep;
      if (h2.Hue > 360 && HueStep > 0) {
        h2.Hue -= 310;
        h2.Saturation += sat2;
      }
      ccolors2[k] = alpha2 | (HSBRecordtoRGBColor(h2) & 0x00FFFFFFu);
    }
    std::vector<THtXMLNode*> children2;
    for (int32_t k = 0; k < colors2->Count(); ++k)
      if (THtXMLNode* c = colors2->GetNode(k); c && !c->Tag().empty()) children2.push_back(c);
    if (ccolors2.size() < children2.size()) ccolors2.resize(children2.size(), 0);
    for (size_t k = 0; k < children2.size(); ++k)
      ccolors2[k] = HTMLColorToAlphaColor(Trim(children2[k]->TextContent()));
  }
}

uint32_t THtChartProcessor::SeriesColor(int32_t Index) const {
  if (ccolors.size() < 2) return 0xFFE07070;
  // Wraps any index into 0 to m - 1, negative ones included: with 50 entries m is 49, so 49 gives
  // entry 0 and -1 gives entry 48. The remainder of a negative number is negative in C++, hence
  // the second addition.
  const int64_t m = int64_t(ccolors.size()) - 1;
  return ccolors[size_t(((int64_t(Index) % m) + m) % m)];
}

uint32_t THtChartProcessor::SeriesColor2(int32_t Index) const {
  if (ccolors2.size() < 2) return 0xFFE07070;
  // The same wrapping as in SeriesColor, on the second palette.
  const int64_t m = int64_t(ccolors2.size()) - 1;
  return ccolors2[size_t(((int64_t(Index) % m) + m) % m)];
}

// --- ranges and stacks -------------------------------------------------------------------

void THtChartProcessor::CalcRange(const String& Field, double& Min, double& Max) {
  // Only widens the limits passed in, so the caller chooses their starting values and keeps them
  // when there are no rows.
  for (int32_t i = 0; i < RowCount(); ++i) {
    const double v = FieldNumber(Field, Row(i));
    Min = std::min(Min, v);
    Max = std::max(Max, v);
  }
}

void THtChartProcessor::CalcSeries(THtXMLNode* ASeries) {
  // A series that has a stack attribute counts as visible whatever the filter says about its name.
  const bool visible =
      FilterRecord(ASeries->GetAttribute(u"name")) || !ASeries->GetAttribute(u"stack").empty();
  const bool wantSum = ASeries->GetAttribute(u"showlegendsum") == u"true";
  const bool stacked = !stackfield.empty();
  IsSidebySide = ASeries->GetAttribute(u"sidebyside") == u"true";
  const bool boxplot = ASeries->GetAttribute(u"boxplot") == u"true";
  String q[5];
  if (boxplot) {
    static constexpr StringView kQ[5] = {u"q1", u"q2", u"q3", u"qmin", u"qmax"};
    for (int k = 0; k < 5; ++k) q[k] = ASeries->GetAttribute(kQ[k]);
  }
  double total = 0;
  // A hidden series is still read when its legend sum is wanted, but it does not touch the range
  // or the stacks.
  if (visible || wantSum) {
    for (int32_t i = 0; i < RowCount(); ++i) {
      THtXMLNode* row = Row(i);
      const double y = FieldNumber(yfield, row);
      const String x = FieldText(xfield, row);
      // Reckons 7 units for each character, so 12 characters give 84. The product is formed in 64
      // bits and capped before the cast.
      XLabelMaxWidth = int32_t(
          std::min<int64_t>(INT32_MAX, std::max<int64_t>(XLabelMaxWidth, 7 * int64_t(x.size()))));
      if (visible) {
        const double error = efield.empty() ? 0 : FieldNumber(efield, row);
        if (boxplot) {
          // The lower limits come from q1 and qmin, the upper ones from q3 and qmax. This case
          // comes before stacks and error values.
          miny = std::min(miny, FieldNumber(q[0], row));
          maxy = std::max(maxy, FieldNumber(q[2], row));
          miny = std::min(miny, FieldNumber(q[3], row));
          maxy = std::max(maxy, FieldNumber(q[4], row));
        } else if (stacked) {
          AddStackValue(DatapacketRowAttr(row, stackfield), DatapacketRowAttr(row, xfield), y, error);
        } else if (!efield.empty()) {
          // The error is a full width, half on either side: 10 with an error of 4 covers 8 to 12.
          // The value itself takes part as well, so a negative error cannot push it out of the
          // range.
          miny = std::min({miny, y - error / 2, y});
          maxy = std::max({maxy, y + error / 2, y});
        } else {
          miny = std::min(miny, y);
          maxy = std::max(maxy, y);
        }
      }
      total += y;
    }
  }
  // Stacks can be judged only after all rows are added, since a column's height is known only
  // then.
  if (visible && stacked) {
    for (const TStackValues& s : StackValues) {
      if (IsSidebySide) {
        // Side by side, single values set the height and not their sums.
        miny = std::min(miny, s.miny);
        maxy = std::max(maxy, s.maxy);
      } else {
        // errorvalue holds a sum of squares, so errors of 3 and 4 combine to 5, and a positive sum
        // of 30 reaches from 27.5 to 32.5.
        const double e = std::sqrt(s.errorvalue);
        miny = std::min({miny, s.summy, s.sumpy - e / 2});
        maxy = std::max({maxy, s.sumpy, s.sumpy + e / 2});
      }
    }
  }
  if (wantSum) {
    if (stacked) {
      for (const TStackSums& s : StackSums)
        ASeries->SetAttr(u"sumx-" + s.stack, FormatFloat(LegendFormat(), s.sumx));
    } else {
      ASeries->SetAttr(u"sumx", FormatFloat(LegendFormat(), total));
    }
  }
}

void THtChartProcessor::AddStackValue(const String& Stack, const String& XValue, double Value,
                                      double Error) {
  // Two separate totals are kept: StackSums adds up a stack over all x values, StackValues adds up
  // an x value over all stacks. New entries go to the end, so both keep the order of first
  // appearance.
  auto sum = std::find_if(StackSums.begin(), StackSums.end(),
                          [&](const TStackSums& s) { return s.stack == Stack; });
  if (sum == StackSums.end())
    StackSums.push_back({Stack, Value});
  else
    sum->sumx += Value;
  auto it = std::find_if(StackValues.begin(), StackValues.end(),
                         [&](const TStackValues& s) { return s.xvalue == XValue; });
  if (it == StackValues.end()) {
    TStackValues s;
    s.xvalue = XValue;
    // The first value sets both limits, so neither starts from 0.
    s.miny = s.maxy = Value;
    s.errorvalue = Error * Error;
    if (Value > 0)
      s.sumpy = Value;
    else
      s.summy = Value;
    StackValues.push_back(std::move(s));
    return;
  }
  // Positive values pile upwards and the others downwards, each with a sum of its own: 5, -2 and 3
  // give sumpy 8 and summy -2.
  if (Value > 0) {
    it->maxy = std::max(it->maxy, Value);
    it->sumpy += Value;
  } else {
    it->miny = std::min(it->miny, Value);
    it->summy += Value;
  }
  it->errorvalue += Error * Error;
}

void THtChartProcessor::CollectStacks(TXList& XValues, THtXMLNode* ASeries, bool SideBySide) {
  StackList = std::make_unique<TChartStringList>(true);
  XValues.clear();
  // With "*" the stacks are the y fields of the series, in their order in the definition, and not
  // the values of a column.
  const bool all = stackfield == u"*";
  if (all) {
    StackList->Sorted = false;
    for (int32_t i = 0; Series && i < Series->Count(); ++i)
      if (THtXMLNode* s = Series->GetNode(i); s && !s->Tag().empty())
        StackList->Add(s->GetAttribute(u"y"));
  }
  std::unordered_map<String, size_t> index;
  index.reserve(100);
  for (int32_t i = 0; i < RowCount(); ++i) {
    THtXMLNode* row = Row(i);
    if (!all) StackList->Add(DatapacketRowAttr(row, stackfield));
    const String x = GetRowText(i, xfield);
    // The size before the push is the index the new entry will get. The map finds repeated x
    // texts, while XValues keeps the order of first appearance.
    auto [it, added] = index.emplace(x, XValues.size());
    if (added) XValues.push_back({x, 0});
    TXListValue& entry = XValues[it->second];
    if (!all) {
      const double v =
          IsExpression(yfield) ? GetRowValue(i, yfield) : iStrToFloat(DatapacketRowAttr(row, yfield));
      // Side by side, values go straight into the range and entry.sum stays 0.
      if (SideBySide) {
        miny = std::min(miny, v);
        maxy = std::max(maxy, v);
      } else {
        entry.sum += v;
      }
    } else {
      for (const String& stack : StackList->Items) {
        const double v = iStrToFloat(DatapacketRowAttr(row, stack));
        if (SideBySide) {
          miny = std::min(miny, v);
          maxy = std::max(maxy, v);
        } else {
          entry.sum += v;
        }
      }
    }
  }
  const String stackorder = ASeries ? ASeries->GetAttribute(u"stackorder") : String();
  if (!stackorder.empty()) {
    // The order from the expression is not alphabetical, so lookups must stop using the binary
    // search.
    StackList->Sorted = false;
    SortByExpression(StackList->Items, stackorder);
  }
  // Sums of 0 from the side by side case also pass through here, so the range then includes 0.
  for (const TXListValue& v : XValues) {
    miny = std::min(miny, v.sum);
    maxy = std::max(maxy, v.sum);
  }
  const String xorder = ASeries ? ASeries->GetAttribute(u"x-order") : String();
  if (!xorder.empty()) {
    std::vector<String> texts;
    for (const TXListValue& v : XValues) texts.push_back(v.Text);
    const std::vector<int32_t> keys = SortKeys(texts, xorder);
    // Positions are sorted instead of entries, because the keys belong to the original positions.
    // The stable sort leaves equal keys in their previous order.
    std::vector<size_t> order(XValues.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    TXList sorted;
    for (size_t k : order) sorted.push_back(XValues[k]);
    XValues = std::move(sorted);
  }
}

// --- sorting -----------------------------------------------------------------------------

std::vector<int32_t> THtChartProcessor::SortKeys(const std::vector<String>& List,
                                                 const String& Expression) {
  // The parameter hides the method of the same name, hence this->.
  TExpr* e = this->Expression(Expression);
  std::vector<int32_t> keys;
  keys.reserve(List.size());
  // FSortValue points into List, so it is cleared even when the expression throws; GetRowVariable
  // would otherwise follow a stale pointer.
  struct TClear {
    const String*& v;
    ~TClear() { v = nullptr; }
  } clear{FSortValue};
  for (const String& s : List) {
    FSortValue = &s;
    const Variant v = e->Expr->Calc();
    // An empty result sorts as 0. Keys are whole numbers, so results that differ only in their
    // fraction can tie.
    keys.push_back(v.IsEmptyOrNull() ? 0 : v.AsInteger());
  }
  return keys;
}

void THtChartProcessor::SortByExpression(std::vector<String>& List, const String& Expression) {
  // Each text is evaluated once, before sorting. If "Mar" gives 3 and "Jan" gives 1, the list
  // becomes "Jan", "Mar".
  const std::vector<int32_t> keys = SortKeys(List, Expression);
  std::vector<size_t> order(List.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  std::vector<String> sorted;
  sorted.reserve(List.size());
  for (size_t k : order) sorted.push_back(List[k]);
  List = std::move(sorted);
}

// Largest sum first; equal sums keep their order.
void THtChartProcessor::SortBySum(TXList& List) {
  std::stable_sort(List.begin(), List.end(),
                   [](const TXListValue& a, const TXListValue& b) { return a.sum > b.sum; });
}

void THtChartProcessor::SortRows(const String& OrderExpression) {
  if (!Rows || Rows->Count() < 2) return;
  TExpr* e = Expression(OrderExpression);
  struct TKey {
    int rank;  // 0 empty, 1 number, 2 text
    double number;
    Variant text;
    THtXMLNode* row;
  };
  std::vector<TKey> keys;
  for (int32_t i = 0; i < Rows->Count(); ++i) {
    THtXMLNode* r = Rows->GetNode(i);
    const Variant v = Evaluate(*e, r);
    TKey k{0, 0, Variant(), r};
    // Texts are ranked as numbers, so "9" comes before "10".
    if (v.IsString()) {
      k.rank = 1;
      k.number = iStrToFloat(v.AsString());
    } else if (IsNumberVariant(v) || v.IsBoolean()) {
      k.rank = 1;
      k.number = v.AsDouble();
    } else if (!v.IsEmptyOrNull()) {
      k.rank = 2;
      k.text = Variant(VarToStr(v));
    }
    // NaN compares false with everything and would break the ordering std::stable_sort requires,
    // so it is placed below the other numbers.
    if (k.rank == 1 && std::isnan(k.number)) k.number = -DBL_MAX;
    keys.push_back(std::move(k));
  }
  // A total order whatever the expression gives: empty values first, then numbers,
  // then other values by their text.
  std::stable_sort(keys.begin(), keys.end(), [](const TKey& a, const TKey& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.rank == 1) return a.number < b.number;
    if (a.rank == 2) return VarCompareValue(a.text, b.text) == vrLessThan;
    return false;
  });
  std::vector<THtXMLNode*> order;
  for (const TKey& k : keys) order.push_back(k.row);
  // The nodes are only moved, so pointers to rows remain valid.
  SetRowOrder(Rows, order);
}

void THtChartProcessor::LimitCount(String& XField, String& YField, int32_t MaxCount) {
  // A negative limit, or one that is not below the number of rows, changes nothing.
  if (!Rows || MaxCount < 0 || MaxCount >= Rows->Count()) return;
  // The folded row needs an attribute to hold its sum, so the results of an expression are stored
  // as "_y_" first. YField is changed for the caller too, who then reads the stored values.
  if (IsExpression(YField)) {
    for (int32_t i = 0; i < Rows->Count(); ++i) Row(i)->SetAttr(u"_y_", GetRowText(i, YField));
    YField = u"_y_";
  }
  std::vector<std::pair<double, THtXMLNode*>> keys;
  for (int32_t i = 0; i < Rows->Count(); ++i)
    keys.emplace_back(iStrToFloat(DatapacketRowAttr(Row(i), YField)), Row(i));
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<THtXMLNode*> order;
  for (const auto& k : keys) order.push_back(k.second);
  // From here on keys[i] and Row(i) describe the same row, which the sum below depends on.
  SetRowOrder(Rows, order);
  double sum = 0;
  const int32_t count = Rows->Count();
  for (int32_t i = MaxCount; i < count; ++i) sum += keys[size_t(i)].first;
  // The first surplus row is reused for all of them, so MaxCount + 1 rows remain. With 10 rows and
  // a limit of 7 it is labelled "...(3)" and carries the sum of three values.
  THtXMLNode* folded = Row(MaxCount);
  folded->SetAttr(XField, u"...(" + IntToStr(count - MaxCount) + u")");
  folded->SetAttr(YField, FloatToStr(sum, FormatSettings::Invariant()));
  // Runs backwards and stops before the folded row.
  for (int32_t i = Rows->Count() - 1; i > MaxCount; --i) {
    ScriptObjects::Forget(static_cast<THtNode*>(Row(i)));
    Rows->Delete(i);
  }
}

// --- scales ------------------------------------------------------------------------------

namespace {

// Finds a step of one leading digit for about six divisions and widens the limits to multiples of
// it. From 0 to 100, a is 16.7 and p is 10, so the step is 20 and the scale 0 to 100. From 3 to 47
// the step is 7 and the scale 0 to 49.
void NiceScale(double& lo, double& hi, float& top, float& bottom, float& step) {
  // Equal limits would mean the logarithm of 0. hi is a reference, so the widened limit also stays
  // in the caller's field.
  if (std::fabs(lo - hi) <= 1e-12) hi = lo + 1;
  const float a = float(std::fabs(lo - hi)) / 6;
  const float p = float(std::pow(10.0, std::floor(std::log10(double(a)))));
  // a / p is at least 1, so the truncated factor is too and the step does not become 0.
  step = float(Trunc(double(a / p + 0.5f))) * p;
  bottom = step * float(std::floor(lo / step));
  top = step * float(std::ceil(hi / step));
}

}  // namespace

void THtChartProcessor::GetYScale(THtXMLNode*, float& ytop, float& ybottom, float& ystep) {
  // Works on the range gathered so far; values added later need another call.
  NiceScale(miny, maxy, ytop, ybottom, ystep);
}

void THtChartProcessor::GetXScale(THtXMLNode*, float& xtop, float& xbottom, float& xstep) {
  // The same rounding for the x range, including the change to maxx when both limits are equal.
  NiceScale(minx, maxx, xtop, xbottom, xstep);
}

}  // namespace ht
