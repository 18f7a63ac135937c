/*
 * Turns a datapacket element, with its field descriptions, rows or query, and templates, into
 * table markup. The element hands its outer markup to a TDatapacketProcessor: Parse reads the
 * metadata and calls LoadData, which fetches, filters, computes, sorts and totals the rows;
 * GenerateHTML then takes them through ProcessRow and ParseRowTemplate and wraps the result with
 * ParseTableTemplate. Detail packets are processors of their own that load again for each master
 * row. Fields, FieldDesc and FCells run in parallel by index, so a change to the fields calls for
 * a rebuild of the other two. Expressions read the current row through fScriptVarsNode and RowNum.
 */
#include "reports/datapackets/datapacket.h"

#include <algorithm>
#include <unordered_map>

#include "core/base/date_parse.h"
#include "core/base/fast_string.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/html/html_encode.h"
#include "core/values/date_format.h"
#include "core/values/float_format.h"
#include "core/xml_json/xml_writer.h"
#include "reports/document/report_document.h"
#include "script/script_expression.h"
#include "script/script_host.h"
#include "script/script_parser.h"
#include "script/script_xml.h"

HT_REFLECT_CLASS_DECL(ht::TTotalList, void);

// Expressions reach this object through the name totals, which ResolveVar answers. Totals takes a
// field name, the other two the field's index.
HT_REFLECT_DEFINE(ht::TTotalList) {
  c.Unit(u"htreports");
  c.Method(
      u"Totals",
      [](ht::TTotalList& t, ht::String f, ht::String k) { return t.Totals(f, k); },
      {u"FieldName", u"TotalType"});
  c.Method(
      u"TotalValue",
      [](ht::TTotalList& t, int32_t i, ht::String k) { return t.TotalValue(i, k); },
      {u"FieldIndex", u"TotalType"});
  c.Method(
      u"TotalStringValue",
      [](ht::TTotalList& t, int32_t i, ht::String k) { return t.TotalStringValue(i, k); },
      {u"FieldIndex", u"TotalType"});
}

namespace ht {

HT_NODE_CLASS_IMPL(TDatapacketElement, THtmlNode)

namespace {

constexpr StringView kDefaultHeaderCell =
    u"<th {{{attributes}}}>{{{sort-before}}}{{{value}}}{{{sort-after}}}</th>";
// Opens the sort link around a caption; GenerateHeader supplies the matching end tag as
// sort-after, so the two must be changed together.
constexpr StringView kSortBefore = u"<a onclick=\"this.upto('table').SortColumn:=this.parent.Col;\">";

// A "detail" element of a cell rendered as a report of its own: a datapacket.
class TDetailElement : public TDatapacketElement {
  HT_NODE_CLASS(TDetailElement);

 public:
  // The base Process acts on the tag datapacket alone, so a detail element calls CreateTable
  // directly.
  void Process() override { CreateTable(); }
};
HT_NODE_CLASS_IMPL(TDetailElement, TDatapacketElement)

class TDetailReportDocument : public THtReportDocument {
 public:
  THtNodeClass GetElementClass(StringView Tag, THtNode* ARoot) override {
    if (SameTextAscii(Tag, u"detail")) return &TDetailElement::StaticClass();
    return THtReportDocument::GetElementClass(Tag, ARoot);
  }
};

// A prefix test that respects letter case: "total" and "total2" match, "Total" and "tot" do not.
// GenerateHTML sends matching rows to the footer.
bool StartsWithTotal(StringView s) {
  return s.size() >= 5 && s.substr(0, 5) == u"total";
}

// A name that can stand as an attribute name of a start tag.
bool IsPlainAttrName(StringView s) {
  // ProcessRow writes field names as attribute names of a row's start tag, where a blank, quote,
  // slash or equals sign would break the tag. Fields with such names are left out there.
  if (s.empty()) return false;
  for (Char c : s)
    if (c <= u' ' || c == u'"' || c == u'\'' || c == u'>' || c == u'<' || c == u'/' ||
        c == u'=' || c == u'&' || c == 0x7F)
      return false;
  return true;
}

// Appends the fragment: a blank, name="value" (the value attribute-encoded).
void AddFragment(String& s, StringView name, StringView value) {
  s += u' ';
  s += name;
  s += u"=\"";
  s += HTMLEncodeAttr(value);
  s += u'"';
}

std::vector<String> SplitNames(StringView s) {
  std::vector<String> out;
  size_t start = 0;
  // The bound includes s.size() so that an empty rest after a last comma is handled like any other
  // part and dropped. "a, ,b," gives a and b, and an empty text gives no names.
  while (start <= s.size()) {
    size_t comma = s.find(u',', start);
    if (comma == StringView::npos) comma = s.size();
    String part = Trim(s.substr(start, comma - start));
    if (!part.empty()) out.push_back(std::move(part));
    start = comma + 1;
  }
  return out;
}

std::vector<String> SplitBar(StringView s) {
  std::vector<String> out;
  size_t start = 0;
  // Empty parts stay, unlike in SplitNames, because a part's position is its header level: "A||B"
  // gives three parts, "A|" gives A and an empty one, and an empty text gives one empty part.
  for (;;) {
    const size_t bar = s.find(u'|', start);
    if (bar == StringView::npos) {
      out.emplace_back(s.substr(start));
      break;
    }
    out.emplace_back(s.substr(start, bar - start));
    start = bar + 1;
  }
  return out;
}

int32_t IntDef(StringView s, int32_t def) {
  int32_t v = 0;
  return TryStrToInt(Trim(s), v) ? v : def;
}

void ReplaceAll(String& s, StringView from, StringView to) {
  if (from.empty()) return;
  size_t p = 0;
  while ((p = s.find(from, p)) != String::npos) {
    s.replace(p, from.size(), to);
    // The search goes on behind the inserted text, so a replacement that contains the pattern is
    // not expanded again: "#" replaced by "a#b" ends after one step.
    p += to.size();
  }
}

// Restores a value on scope exit.
template <class T>
struct TRestore {
  T& ref;
  T saved;
  explicit TRestore(T& r) : ref(r), saved(r) {}
  // Also runs when an exception leaves the scope, so an expression that fails in mid-calculation
  // still gives the outer evaluation its own row back.
  ~TRestore() { ref = saved; }
  TRestore(const TRestore&) = delete;
  TRestore& operator=(const TRestore&) = delete;
};

}  // namespace

// --- the element --------------------------------------------------------------------------

void TDatapacketElement::Process() {
  // CreateTable empties the tag when it renders, so a later call finds no datapacket here and does
  // nothing.
  if (SameTextAscii(Tag(), u"datapacket")) CreateTable();
}

void TDatapacketElement::CreateTable() {
  // A packet inside another one is left alone, since the outer packet's markup already contains
  // it. For a TDetailElement an enclosing detail counts in the same way.
  for (THtNode* p = Parent(); p; p = p->Parent())
    if (SameTextAscii(p->Tag(), u"datapacket") ||
        (ClassType().InheritsFrom(&TDetailElement::StaticClass()) &&
         SameTextAscii(p->Tag(), u"detail")))
      return;
  auto processor = std::make_unique<TDatapacketProcessor>();
  Processed = true;
  // The markup has to be taken before SetTag empties the tag, as it is the processor's whole
  // input.
  processor->Parse(this, OuterHTML());
  SetTag(StringView());
  const String html = processor->GenerateHTML();
  processor.reset();
  if (THtAttributes* a = Attributes()) a->Clear();
  SetInnerHTML(u"<container>" + html + u"</container>");
}

void TDatapacketElement::FastInnerHTML(TFastString& FS) {
  bool nested = false;
  for (THtNode* p = Parent(); p && !nested; p = p->Parent())
    nested = SameTextAscii(p->Tag(), u"datapacket");
  // The first output of an outermost element triggers the rendering, and its children are then
  // written without a tag of their own. Later calls, and elements inside another datapacket, take
  // the ordinary path.
  if (Processed || nested) {
    THtmlNode::FastInnerHTML(FS);
    return;
  }
  Processed = true;
  Process();
  for (int32_t i = 0; i < Count(); ++i) GetNode(i)->FastInnerHTML(FS);
}

// --- helpers ------------------------------------------------------------------------------

namespace {

const THtText* FindRowValue(const THtAttributes& A, StringView Name) {
  if (const THtText* v = A.FindValue(Name)) return v;
  // A second lookup makes sense only if lowering changes the name: "Name" is tried as Name and
  // then as name, "name" just once.
  for (Char c : Name)
    if (c >= u'A' && c <= u'Z') return A.FindValue(AsciiLower(Name));
  return nullptr;
}

}  // namespace

String DatapacketRowAttr(const THtNode* Row, StringView Name) {
  // A null row, a row without attributes, an empty name and an unknown name give an empty text
  // alike, so the result does not tell a missing attribute from an empty one.
  const THtAttributes* a = Row ? Row->Attributes() : nullptr;
  if (!a || Name.empty()) return {};
  const THtText* v = FindRowValue(*a, Name);
  // A field whose name is not an XML name: its value stands under the escaped
  // form, of the name as written or lower-cased (a chart upper-cases the names
  // it is given), itself lower-cased where the rows went through the HTML parser.
  if (!v)
    if (const String x = XMLNameOf(Name); x != Name) {
      v = FindRowValue(*a, x);
      if (!v) v = a->FindValue(XMLNameOf(AsciiLower(Name)));
    }
  return v ? String(v->View()) : String();
}

// Makes Order the child list of Parent: the nodes are taken out, the listed ones put back in the
// given order, and the rest destroyed. Filtering, sorting and cutting use it, so pointers to
// dropped rows must not be kept. Nulls, nodes that are no children of Parent and repeats are
// skipped: rows A, B, C with the order C, A, C end as C, A.
void DatapacketSetRows(THtXMLNode* Parent, const std::vector<THtXMLNode*>& Order) {
  const int32_t n = Parent->Count();
  if (size_t(n) == Order.size()) {
    bool same = true;
    for (int32_t i = 0; i < n && same; ++i) same = Parent->GetNode(i) == Order[size_t(i)];
    if (same) return;
  }
  std::unordered_map<THtXMLNode*, std::unique_ptr<THtXMLNode>> all;
  all.reserve(size_t(n));
  // Taken from the end, so the indexes still to be visited do not shift.
  for (int32_t i = n - 1; i >= 0; --i) {
    THtXMLNode* c = Parent->GetNode(i);
    if (c) all.emplace(c, Parent->Extract(c));
  }
  for (THtXMLNode* r : Order) {
    auto it = all.find(r);
    if (it == all.end() || !it->second) continue;
    Parent->AddNode(std::move(it->second));
  }
  // What is left in the map was not in Order. Forget must run while these nodes still exist,
  // before the map frees them on return.
  for (auto& [p, owned] : all)
    if (owned) ScriptObjects::Forget(static_cast<THtNode*>(p));
}

// --- the processor ------------------------------------------------------------------------

struct TDatapacketProcessor::TCachedExpression {
  std::unique_ptr<THtScriptParser> Parser;
  std::unique_ptr<TScriptExpression> Expr;
  // Expr was built on a pointer to Parser, so it has to go first.
  ~TCachedExpression() { Expr.reset(); }
};

// One column's settings, read from its field element by PrepareCells so that rendering need not
// search the attributes for each cell. The Has flags tell a missing attribute from an empty one:
// empty="" still replaces a blank value, while without the attribute the value stays. Node and
// TemplateCell point into Fields, whose nodes must stay in place while cells are drawn.
struct TDatapacketProcessor::TCellField {
  int32_t Index = 0;
  THtXMLNode* Node = nullptr;
  String Name, Type, Empty, Class, Align, Background, Format, TotalFormat, Template,
      GroupTemplate, Style, Width, Total;
  bool Visible = true, Html = false, HasEmpty = false, RowSpan = false, HasAlign = false,
       HasBackground = false, HasStyle = false;
  THtXMLNode* TemplateCell = nullptr;
};

TDatapacketProcessor::TDatapacketProcessor() = default;

// The order matters: detail processors point back here through Master, and cached expressions hold
// callbacks on this object, so both go first. Then ScriptObjects forgets the objects still owned,
// before the members are freed. A packet handed over by RegisterPacket is no longer among them.
TDatapacketProcessor::~TDatapacketProcessor() {
  DetailPackets.clear();
  FExpressions.clear();
  if (Totals) ScriptObjects::Forget(Totals.get());
  if (OwnedRows) ScriptObjects::Forget(static_cast<THtNode*>(OwnedRows.get()));
  if (Packet) ScriptObjects::Forget(static_cast<THtNode*>(Packet.get()));
  if (GroupData) ScriptObjects::Forget(static_cast<THtNode*>(GroupData.get()));
}

THtReportDocument* TDatapacketProcessor::Report() const {
  // Null when the packet's root is no report document, so callers have to test the result.
  return dynamic_cast<THtReportDocument*>(Document);
}

// Called while an expression is calculated, so one compiled expression serves many rows. The order
// decides which meaning of a name wins: object names set by LoadData or GenerateHeader, then
// fieldindex and totals, then the row's own attributes, and last the built-in names. A column
// called rownum therefore hides the row number, whereas a column called totals is hidden once the
// Totals object exists.
void TDatapacketProcessor::ResolveVar(TExVariable& V) {
  const String lower = UnicodeLower(V.Name);
  for (const auto& [name, node] : FObjectVars)
    if (name == lower) {
      V.FValue = ObjecttoVariant(static_cast<THtNode*>(node));
      return;
    }
  if (lower == u"fieldindex" && FFieldIndex >= 0) {
    V.FValue = Variant(FFieldIndex);
    return;
  }
  if (lower == u"totals" && Totals) {
    V.FValue = ObjecttoVariant(Totals.get());
    return;
  }
  THtXMLNode* row = fScriptVarsNode;
  // Without a row, or with a row that has no attributes, the remaining names give an empty text,
  // built-in ones such as rownum included. Header captions are evaluated this way.
  if (!row || !row->Attributes() || row->Attributes()->Count() == 0) {
    V.FValue = Variant(String());
    return;
  }
  const THtAttributes* a = row->Attributes();
  const String upper = UnicodeUpper(V.Name);
  // Price is looked up as PRICE, then as price, then as written, and the first attribute found
  // wins.
  if (const THtText* v = a->FindValue(upper)) {
    V.FValue = Variant(String(v->View()));
    return;
  }
  if (const THtText* v = a->FindValue(lower)) {
    V.FValue = Variant(String(v->View()));
    return;
  }
  if (const THtText* v = a->FindValue(V.Name)) {
    V.FValue = Variant(String(v->View()));
    return;
  }
  if (lower == u"rownum") {
    V.FValue = Variant(RowNum);
  } else if (lower == u"context") {
    THtReportDocument* r = Report();
    V.FValue = ObjecttoVariant(r ? static_cast<THtNode*>(r->ReportContext.get()) : nullptr);
  } else if (lower == u"masterdata") {
    if (Master) V.FValue = ObjecttoVariant(static_cast<THtNode*>(Master->CurrentRow));
    else V.FValue = Variant();
  } else if (lower == u"currentrow") {
    V.FValue = ObjecttoVariant(static_cast<THtNode*>(row));
  } else if (lower == u"field") {
    V.FValue = Variant(CurrentField ? CurrentField->GetAttribute(u"name") : String());
  } else {
    V.FValue = Variant(String());
  }
}

// Compiles Text once and keeps the result under the full text, so fields with equal texts share
// one expression. Text must start with "=", as its first character is cut off. The pointer belongs
// to the cache and stays valid until the processor is destroyed.
TScriptExpression* TDatapacketProcessor::Expression(const String& Text) {
  auto it = FExpressions.find(Text);
  if (it != FExpressions.end()) return it->second->Expr.get();
  auto c = std::make_unique<TCachedExpression>();
  c->Parser = std::make_unique<THtScriptParser>(Text.substr(1));
  THtScriptParser& p = *c->Parser;
  SandboxReportScript(p, Report());
  p.fOnGetVar = [this](TExVariable& V) { ResolveVar(V); };
  RegisterFunc(p, u"totals(field, kind: string): extended", [this](String f, String k) {
    // LoadData creates Totals near its end, so a filter or computed column that calls this
    // function gets 0.
    return Totals ? Totals->Totals(f, k) : 0.0;
  });
  c->Expr = std::make_unique<TScriptExpression>(c->Parser.get());
  p.Tokenizer->NextNonSpace();
  c->Expr->ParseExpressionItems(&p);
  TScriptExpression* e = c->Expr.get();
  // Stored after parsing has succeeded, so a text that fails to parse leaves no entry behind.
  FExpressions.emplace(Text, std::move(c));
  return e;
}

// Attribute values can be constants or expressions: "right" comes back unchanged, "=price*2" is
// calculated with Row as the source of names, and a null result becomes an empty text. Row may be
// null; column names then give empty texts.
String TDatapacketProcessor::Evaluate(const String& Text, THtXMLNode* Row) {
  if (Text.empty() || Text[0] != u'=') return Text;
  TScriptExpression* e = Expression(Text);
  TRestore<THtXMLNode*> keep(fScriptVarsNode);
  fScriptVarsNode = Row;
  const Variant v = e->Calc();
  return v.IsEmptyOrNull() ? String() : v.AsString();
}

String TDatapacketProcessor::FieldValue(const THtNode* R, int32_t FieldIndex) const {
  if (!R || FieldIndex < 0 || size_t(FieldIndex) >= FieldDesc.size()) return {};
  const TDatapacketFieldDesc& d = FieldDesc[size_t(FieldIndex)];
  // A path wins outright: when it finds nothing, there is no fallback to an attribute named like
  // the field.
  if (!d.Path.empty()) return R->XPathValue(d.Path);
  const THtAttributes* a = R->Attributes();
  if (!a || d.Name.empty()) return {};
  if (const THtText* v = a->FindValue(d.Name)) return String(v->View());
  if (d.LowerName != d.Name)
    if (const THtText* v = a->FindValue(d.LowerName)) return String(v->View());
  return {};
}

// FieldDesc[i] describes child i of Fields, and FieldValue and PrepareCells rely on that. LoadData
// therefore calls this again after loading, after the script and after Transform.
void TDatapacketProcessor::BuildFieldDesc() {
  FieldDesc.clear();
  if (!Fields) return;
  {
    // Only "field" elements describe columns (a script may have added others).
    std::vector<THtXMLNode*> keep;
    for (int32_t i = 0; i < Fields->Count(); ++i)
      if (THtXMLNode* f = Fields->GetNode(i); f && f->Tag() == u"field") keep.push_back(f);
    DatapacketSetRows(Fields, keep);
  }
  for (int32_t i = 0; i < Fields->Count(); ++i) {
    THtXMLNode* f = Fields->GetNode(i);
    if (!f) continue;
    TDatapacketFieldDesc d;
    d.Name = f->GetAttribute(u"name");
    d.LowerName = AsciiLower(d.Name);
    d.Path = f->GetAttribute(u"path");
    const String prec = f->GetAttribute(u"precision");
    // HasPrecision tells "0" from no precision at all. The number is forced into 0 to 18: "25"
    // gives 18, while "-2" and "abc" give 0.
    d.HasPrecision = !prec.empty();
    d.Precision = IntDef(prec, 0);
    if (d.Precision > 18) d.Precision = 18;
    if (d.Precision < 0) d.Precision = 0;
    FieldDesc.push_back(std::move(d));
  }
}

// --- parsing and loading ------------------------------------------------------------------

void TDatapacketProcessor::Parse(THtNode* APacket, const String& html) {
  // Needed before the first Report() call, which casts this root to the report document.
  Document = APacket->Root();
  Packet = THtXMLNode::Create(html);
  Meta = Packet->NodebyName(u"metadata");
  if (!Meta) throw EHtReportException(u"METADATA not found in datapacket");
  Fields = Meta->NodebyName(u"fields");
  // An empty fields element is added when there is none, so the code that follows can use Fields
  // without a null test.
  if (!Fields) Fields = Meta->Add(u"fields");
  Minimize = Packet->GetAttribute(u"minimize") == u"true";
  Rows = Packet->NodebyName(u"rowdata");
  {
    std::vector<THtXMLNode*> keep;
    for (int32_t i = 0; i < Fields->Count(); ++i)
      if (THtXMLNode* f = Fields->GetNode(i); f && f->Tag() == u"field") keep.push_back(f);
    DatapacketSetRows(Fields, keep);
  }
  const String group = Meta->GetAttribute(u"group");
  // Split once here. LGroupCols stays null without grouping, and the later code tests for that.
  if (!group.empty()) LGroupCols = std::make_unique<std::vector<String>>(SplitNames(group));
  THtXMLNode* sql = Meta->NodebyName(u"sql");
  const String type = sql ? sql->GetAttribute(u"type") : String();
  if (THtReportDocument* r = Report())
    Adapter = r->GetAdapter(type);
  else
    Adapter = DefaultSQLAdapter();
  if (Adapter && Report()) Adapter->Report = Report();
  BuildFieldDesc();
  // A detail packet does not load here: its data can depend on the master's current row, so the
  // master's GenerateHTML calls LoadData for its rows one by one.
  if (!Master) LoadData();
  for (int32_t i = 0; i < Packet->Count(); ++i) {
    THtXMLNode* d = Packet->GetNode(i);
    if (!d || d->Tag() != u"detail") continue;
    auto dp = std::make_unique<TDatapacketProcessor>();
    // Master must be set before Parse, which would otherwise load the detail at once.
    dp->Master = this;
    dp->Parse(APacket, d->Code());
    DetailPackets.push_back(std::move(dp));
  }
  // Built after the details, because they change the default. With details each row becomes a
  // table of its own, so the outer template has neither table tags nor a thead; without them,
  // header, body and footer go into thead, tbody and tfoot.
  TableTemplate = NodetoTemplate(
      Packet->NodebyName(u"template-table"),
      DetailPackets.empty() ? StringView(u"<thead>{{{header}}}</thead>\r\n<tbody>{{{body}}}</tbody>"
                                         u"\r\n<tfoot>{{{footer}}}</tfoot>")
                            : StringView(u"{{{body}}}{{{footer}}}"),
      DetailPackets.empty() ? StringView(u"<table {{{attributes}}}>") : StringView(),
      DetailPackets.empty() ? StringView(u"</table>") : StringView());
}

// Fills Rows and brings them into their final form; the order of the steps counts. The filter sees
// the rows as loaded, the script sees the filtered ones, computed columns see what the script
// left, and sorting can use computed values. The cut follows the sort, so the last rows in sort
// order go. For a detail this runs again for each master row, so the results of the previous run
// are dropped first.
void TDatapacketProcessor::LoadData() {
  // After RegisterPacket the tree belongs to the report and is reached through HandedPacket.
  THtXMLNode* packet = Packet ? Packet.get() : HandedPacket;
  if (!packet) return;
  if (OwnedRows) {
    ScriptObjects::Forget(static_cast<THtNode*>(OwnedRows.get()));
    OwnedRows.reset();
  }
  if (Totals) {
    ScriptObjects::Forget(Totals.get());
    Totals.reset();
  }
  // A detail's rows written in the markup are loaded afresh for every master row:
  // filters and totals of one master row do not change the next one's.
  if (Master) {
    if (THtXMLNode* inline_rows = packet->NodebyName(u"rowdata")) {
      // The copy is taken at the first load, before a filter or script can touch the rows; each
      // load then puts a new clone at the same index.
      if (!fPristineRows) fPristineRows = inline_rows->Clone();
      const int32_t index = inline_rows->NodeIndex();
      ScriptObjects::Forget(static_cast<THtNode*>(inline_rows));
      packet->Delete(index);
      packet->InsertNode(index, fPristineRows->Clone());
    }
  }
  Rows = packet->NodebyName(u"rowdata");
  if (Rows) {
    // Rows are elements: texts and comments between them are no rows.
    std::vector<THtXMLNode*> keep;
    for (int32_t i = 0; i < Rows->Count(); ++i)
      if (THtXMLNode* r = Rows->GetNode(i); r && !r->Tag().empty()) keep.push_back(r);
    DatapacketSetRows(Rows, keep);
  }
  if (!Rows && !Adapter) throw EHtReportException(u"No SQL adapter available");
  THtReportDocument* report = Report();
  THtXMLNode* sql = Meta->NodebyName(u"sql");
  if (sql && Adapter && !Trim(sql->Value()).empty()) {
    const String text = report ? report->ProcessSQLTemplate(sql->Value()) : sql->Value();
    std::vector<Variant> params;
    // An XML adapter gets the master row itself as its one parameter, or none without a master.
    // Other adapters get one text per parameter name, in the order in which GetSQLParamNames lists
    // them.
    if (dynamic_cast<THtXMLAdapter*>(Adapter)) {
      if (Master) params.push_back(ObjecttoVariant(static_cast<THtNode*>(Master->CurrentRow)));
    } else {
      for (const String& name : GetSQLParamNames(text)) {
        String v;
        THtXMLNode* ctx = report ? report->ReportContext.get() : nullptr;
        // For a detail the value comes from the master row, with the name tried in capitals and
        // then in lower case, and an empty result falls back to the report context. At the top
        // level OnGetParam has priority; once it is set, the context is not asked.
        if (Master) {
          v = DatapacketRowAttr(Master->CurrentRow, UnicodeUpper(name));
          if (v.empty() && ctx) v = ctx->GetAttribute(name);
        } else if (report && report->OnGetParam) {
          v = report->OnGetParam(this, name);
        } else if (ctx) {
          v = ctx->HasAttribute(name) ? ctx->GetAttribute(name)
                                      : ctx->GetAttribute(UnicodeUpper(name));
        }
        params.emplace_back(v);
      }
    }
    struct TLimit {
      THtSQLAdapter* A;
      // The adapter outlives this load, so its limit goes back to 0 even if GetXML throws.
      ~TLimit() { A->RowLimit = 0; }
    } limit{Adapter};
    Adapter->RowLimit = report ? report->RowLimit : 0;
    std::unique_ptr<THtXMLNode> loaded = Adapter->GetXML(text, params);
    if (loaded) {
      if (THtXMLNode* rd = loaded->NodebyName(u"ROWDATA")) {
        // Extracted so that the rows survive the loaded tree, which is freed at the end of this
        // block.
        OwnedRows = loaded->Extract(rd);
        Rows = OwnedRows.get();
      }
      if (THtXMLNode* pf = loaded->NodebyName(u"METADATA/FIELDS"))
        for (int32_t i = 0; i < pf->Count(); ++i) {
          THtXMLNode* src = pf->GetNode(i);
          if (!src || src->Tag() != u"FIELD") continue;
          // The result's columns fill gaps in the declared fields and add no new ones. A type or
          // caption written in the packet wins over the adapter's.
          THtXMLNode* f = Fields->NodebyAttr(u"name", src->GetAttribute(u"name"));
          if (!f) continue;
          if (f->GetAttribute(u"type").empty()) f->SetAttr(u"type", src->GetAttribute(u"type"));
          if (f->GetAttribute(u"caption").empty())
            f->SetAttr(u"caption", src->GetAttribute(u"caption"));
          // Tested after the type has been filled in, so a float type reported by the adapter also
          // brings right alignment and a number format.
          const bool isFloat = f->GetAttribute(u"type") == u"float";
          if (isFloat && !f->HasAttribute(u"align")) f->SetAttr(u"align", u"right");
          if (isFloat && !f->HasAttribute(u"format")) f->SetAttr(u"format", u"#,0.##;-#,0.##");
        }
    }
  }
  BuildFieldDesc();
  // While LoadData runs, these names win over columns of the same name. They are cleared on
  // leaving, also after an exception, because the nodes behind them can change with the next load.
  FObjectVars = {{u"datapacket", packet}, {u"rowdata", Rows}, {u"fields", Fields}};
  if (report) FObjectVars.emplace_back(u"context", report->ReportContext.get());
  if (Master) FObjectVars.emplace_back(u"masterdata", Master->CurrentRow);
  struct TClearVars {
    std::vector<std::pair<String, THtXMLNode*>>& v;
    ~TClearVars() { v.clear(); }
  } clearVars{FObjectVars};

  // Filter.
  const String filter = Meta->XPathValue(u"sql/@filter");
  if (!filter.empty() && Rows) {
    TScriptExpression* e = Expression(u"=" + filter);
    std::vector<THtXMLNode*> keep;
    for (int32_t i = 0; i < Rows->Count(); ++i) {
      THtXMLNode* r = Rows->GetNode(i);
      TRestore<THtXMLNode*> keepRow(fScriptVarsNode);
      fScriptVarsNode = r;
      // Rows are dropped after the loop, so rownum in a filter is the position before filtering.
      RowNum = i;
      const Variant v = e->Calc();
      bool isFalse = false;
      // A row goes when the result is the boolean false, the number 0 or the text "false" in any
      // letter case. A result of another kind keeps it.
      if (v.VarType() == varBoolean)
        isFalse = !v.AsBoolean();
      else if (v.IsNumeric())
        isFalse = v.AsDouble() == 0;
      else if (v.IsString())
        isFalse = SameTextAscii(v.AsString(), u"false");
      if (!isFalse) keep.push_back(r);
    }
    DatapacketSetRows(Rows, keep);
  }

  // Script.
  std::unique_ptr<THtScriptParser> script;
  // The parser lives until LoadData ends, since its aftertotals function may be called as the very
  // last step.
  if (THtXMLNode* s = Meta->NodebyName(u"script")) {
    script = std::make_unique<THtScriptParser>(s->Value());
    SandboxReportScript(*script, Report());
    if (report) {
      for (const auto& [vname, node] : report->Vars) script->SetObj(vname, static_cast<THtNode*>(node));
      for (const auto& [oname, obj] : report->ReportScriptObjects) script->SetObj(oname, obj);
    }
    script->SetObj(u"datapacket", static_cast<THtNode*>(packet));
    script->SetObj(u"rowdata", static_cast<THtNode*>(Rows));
    script->SetObj(u"fields", static_cast<THtNode*>(Fields));
    if (report) {
      script->SetObj(u"report", report);
      script->SetObj(u"context", static_cast<THtNode*>(report->ReportContext.get()));
    }
    if (Adapter) script->SetObj(u"adapter", Adapter);
    if (Master) script->SetObj(u"masterdata", static_cast<THtNode*>(Master->CurrentRow));
    script->Run();
  }

  const bool designer = report && report->DesignerMode;
  // In designer mode no columns are computed, transformed or totalled, while sorting and the row
  // limit still apply.
  if (!designer) {
    BuildFieldDesc();
    ComputeColumns();
    Transform();
  }
  const String order = Meta->XPathValue(u"sql/@order");
  if (!order.empty() && Rows && Rows->Count() > 0) SortRows(order);
  // CutToMaxCount pairs FieldDesc[f] with child f of Fields, and Transform, or in designer mode
  // the script, has run since the last rebuild.
  BuildFieldDesc();
  const String maxcount = Meta->XPathValue(u"sql/@maxcount");
  if (!maxcount.empty() && Rows && Rows->Count() > 0) {
    // A text that is no number gives -1 and cuts nothing, while "0" folds the data rows into the
    // summary row.
    const int32_t n = IntDef(maxcount, -1);
    if (n >= 0) CutToMaxCount(n);
  }
  if (!designer) {
    Totals = std::make_unique<TTotalList>(this);
    // Comes after the cut, so Calculate is given the summary row together with the kept ones.
    Totals->Calculate(Fields, Rows, Meta, nullptr, LGroupCols.get(), false);
  }
  if (script && script->FindFunction(u"aftertotals")) script->RunFunction(u"aftertotals", {});
}

void TDatapacketProcessor::ComputeColumns() {
  std::vector<std::pair<String, TScriptExpression*>> computed;
  for (int32_t i = 0; i < Fields->Count(); ++i) {
    THtXMLNode* f = Fields->GetNode(i);
    String value = f ? f->GetAttribute(u"value") : String();
    if (value.empty()) continue;
    // The equals sign is optional here: "price*qty" and "=price*qty" lead to the same cached
    // expression.
    if (value[0] != u'=') value = u"=" + value;
    computed.emplace_back(f->GetAttribute(u"name"), Expression(value));
  }
  if (computed.empty() || !Rows) return;
  for (int32_t i = 0; i < Rows->Count(); ++i) {
    THtXMLNode* r = Rows->GetNode(i);
    TRestore<THtXMLNode*> keepRow(fScriptVarsNode);
    fScriptVarsNode = r;
    RowNum = i;
    // Results are written to the row at once and in field order, so a field can build on one
    // computed before it: with net as price*qty, a later field gross can use net.
    for (auto& [name, e] : computed) {
      if (name.empty()) continue;
      String text;
      try {
        const Variant v = e->Calc();
        text = v.IsEmptyOrNull() ? String() : v.AsString();
      } catch (const Exception& ex) {
        // A failing expression puts its message into that cell, and the remaining cells are still
        // computed.
        text = ex.Message();
      } catch (const std::exception& ex) {
        text = Utf8ToString(ex.what());
      }
      r->SetAttr(name, text);
    }
  }
}

void TDatapacketProcessor::SortRows(const String& Order) {
  String plain = Order;
  plain.erase(std::remove(plain.begin(), plain.end(), u'^'), plain.end());
  String type = u"string";
  // The comparison type is that of the field whose name equals the order text without its carets:
  // "^amount" sorts by number if amount is a float field. When no field has that name, as is usual
  // for a list such as "city,name", the keys are compared as text.
  if (THtXMLNode* f = Fields->NodebyAttr(u"name", plain)) type = AsciiLower(f->GetAttribute(u"type"));
  enum { kText, kFloat, kDate } kind = kText;
  if (type == u"float") kind = kFloat;
  else if (type == u"date" || type == u"datetime") kind = kDate;
  struct TKey {
    String Name;
    bool Desc;
  };
  std::vector<TKey> keys;
  for (String& k : SplitNames(Order)) {
    bool desc = false;
    // Each leading caret flips the direction, so "^price" is descending and "^^price" ascending
    // again.
    while (!k.empty() && k[0] == u'^') {
      desc = !desc;
      k.erase(0, 1);
    }
    keys.push_back({k, desc});
  }
  // Keys are converted once per row before sorting, so the comparisons need not parse dates and
  // numbers again. Either Texts or Numbers holds one entry per key; the other stays empty.
  struct TItem {
    THtXMLNode* Row;
    std::vector<String> Texts;
    std::vector<double> Numbers;
  };
  std::vector<TItem> items;
  items.reserve(size_t(Rows->Count()));
  for (int32_t i = 0; i < Rows->Count(); ++i) {
    TItem it{Rows->GetNode(i), {}, {}};
    for (const TKey& k : keys) {
      const String v = DatapacketRowAttr(it.Row, k.Name);
      if (kind == kText) {
        it.Texts.push_back(UnicodeLower(v));
      } else if (kind == kFloat) {
        it.Numbers.push_back(iStrToFloat(Trim(v)));
      } else {
        double d = 0;
        try {
          // An empty or unreadable date counts as 0, so it does not stop the sort.
          d = Trim(v).empty() ? 0 : StrToDateTimeMask(Trim(v), u"");
        } catch (const Exception&) {
          d = 0;
        }
        it.Numbers.push_back(d);
      }
    }
    items.push_back(std::move(it));
  }
  // Stable, so rows with equal keys keep the order they had. The first key that differs decides.
  std::stable_sort(items.begin(), items.end(), [&](const TItem& a, const TItem& b) {
    for (size_t k = 0; k < keys.size(); ++k) {
      int c = 0;
      if (kind == kText)
        c = a.Texts[k].compare(b.Texts[k]);
      else
        c = a.Numbers[k] < b.Numbers[k] ? -1 : a.Numbers[k] > b.Numbers[k] ? 1 : 0;
      if (c != 0) return keys[k].Desc ? c > 0 : c < 0;
    }
    return false;
  });
  std::vector<THtXMLNode*> order;
  order.reserve(items.size());
  for (const TItem& it : items) order.push_back(it.Row);
  DatapacketSetRows(Rows, order);
}

// Folds the surplus at the end into one summary row. With ten data rows and N = 3, the last seven
// are dropped and their values in columns with total="sum" are added up; a new row after the three
// kept ones shows "...(7)" in the first column and the sums in theirs. Rows whose type is total
// are not dropped.
void TDatapacketProcessor::CutToMaxCount(int32_t N) {
  if (Rows->Count() <= N) return;
  std::vector<bool> isSum(FieldDesc.size());
  std::vector<double> sums(FieldDesc.size());
  for (size_t f = 0; f < FieldDesc.size(); ++f) {
    THtXMLNode* field = Fields->GetNode(int32_t(f));
    isSum[f] = field && field->GetAttribute(u"total") == u"sum";
  }
  int32_t removed = Rows->Count() - N;
  std::vector<THtXMLNode*> rows;
  for (int32_t i = 0; i < Rows->Count(); ++i) rows.push_back(Rows->GetNode(i));
  std::vector<bool> drop(rows.size());
  int32_t remaining = int32_t(rows.size());
  for (size_t i = rows.size(); i-- > 0 && remaining > N;) {
    if (DatapacketRowAttr(rows[i], u"type") == u"total") {
      --removed;
      continue;
    }
    for (size_t f = 0; f < FieldDesc.size(); ++f)
      if (isSum[f]) sums[f] += iStrToFloat(Trim(FieldValue(rows[i], int32_t(f))));
    drop[i] = true;
    --remaining;
  }
  std::vector<THtXMLNode*> keep;
  for (size_t i = 0; i < rows.size(); ++i)
    if (!drop[i]) keep.push_back(rows[i]);
  // The sums had to be taken before this call, because it destroys the dropped rows.
  DatapacketSetRows(Rows, keep);
  THtXMLNode* r = Rows->Add(u"R");
  for (size_t f = 0; f < FieldDesc.size(); ++f) {
    if (FieldDesc[f].Name.empty()) continue;
    if (f == 0)
      r->SetAttr(FieldDesc[f].Name, u"...(" + IntToStr(removed) + u")");
    else if (isSum[f])
      r->SetAttr(FieldDesc[f].Name, FloatToStr(sums[f]));
  }
}

// --- templates ----------------------------------------------------------------------------

void TDatapacketProcessor::InstallTemplateHandlers(THtTemplate& T, bool SectionHandler) const {
  // The section callback keeps this raw pointer, so a template must not outlive the report
  // document. Without a report the template gets no handlers.
  THtReportDocument* r = Report();
  if (!r) return;
  if (SectionHandler)
    T.OnUpdateSection = [r](THtTemplate* Tm, StringView S) { r->LoadSectionObject(Tm, S); };
  if (r->OnGetTemplateVar) T.SetOnGetVariable(r->OnGetTemplateVar);
}

// XN is the packet's own template, or null for the default. A leading CDATA child is taken as it
// stands, other content as trimmed inner markup. CStart and CEnd supply the enclosing tags, so a
// row template need hold just the cells; with custom="true" they are left out and the template has
// to bring its own.
std::unique_ptr<THtTemplate> TDatapacketProcessor::NodetoTemplate(THtXMLNode* XN,
                                                                  StringView Default,
                                                                  StringView CStart,
                                                                  StringView CEnd) {
  String text;
  if (XN) {
    THtXMLNode* first = XN->Count() > 0 ? XN->GetNode(0) : nullptr;
    if (first && first->TagType == THTMLTokenType::htCData)
      text = String(first->Content().View());
    else
      text = Trim(XN->InnerCode());
    if (XN->GetAttribute(u"custom") != u"true") text = String(CStart) + text + String(CEnd);
  } else {
    text = String(CStart) + String(Default) + String(CEnd);
  }
  THtReportDocument* r = Report();
  auto t = std::make_unique<THtTemplate>(text, r ? r->ProcessTemplateScript : false);
  InstallTemplateHandlers(*t, true);
  return t;
}

// Must follow BuildFieldDesc, as entry i takes its name from FieldDesc[i] and its node from child
// i of Fields. A later change to these attributes does not reach the cells until GenerateHTML
// prepares them again.
void TDatapacketProcessor::PrepareCells() {
  FCells.clear();
  for (int32_t i = 0; i < int32_t(FieldDesc.size()); ++i) {
    TCellField c;
    c.Index = i;
    c.Node = Fields->GetNode(i);
    THtXMLNode* f = c.Node;
    c.Name = FieldDesc[size_t(i)].Name;
    c.Type = f->GetAttribute(u"type");
    c.Visible = f->GetAttribute(u"visible") != u"false";
    c.Html = f->GetAttribute(u"html") == u"true";
    c.HasEmpty = f->HasAttribute(u"empty");
    c.Empty = f->GetAttribute(u"empty");
    c.Class = f->GetAttribute(u"class");
    c.HasAlign = f->HasAttribute(u"align");
    c.Align = f->GetAttribute(u"align");
    c.HasBackground = f->HasAttribute(u"background");
    c.Background = f->GetAttribute(u"background");
    c.Format = f->GetAttribute(u"format");
    c.TotalFormat = f->GetAttribute(u"total_format");
    c.Template = f->GetAttribute(u"template");
    c.GroupTemplate = f->GetAttribute(u"group_template");
    c.HasStyle = f->HasAttribute(u"style");
    c.Style = f->GetAttribute(u"style");
    c.RowSpan = f->GetAttribute(u"rowspan") == u"*";
    c.Width = f->GetAttribute(u"width");
    c.Total = f->GetAttribute(u"total");
    c.TemplateCell = f->NodebyName(u"template-cell");
    FCells.push_back(std::move(c));
  }
}

// --- generation ---------------------------------------------------------------------------

String TDatapacketProcessor::GenerateHeader() {
  // Set first so that it also holds on the early return. ProcessRow then puts column widths on the
  // cells, and ParseRowTemplate leaves the header out.
  NoHeader = true;
  if (Meta->GetAttribute(u"header") == u"false") return {};
  NoHeader = false;
  const int32_t n = int32_t(FCells.size());
  std::vector<std::vector<String>> parts(static_cast<size_t>(n));
  int32_t D = 0;
  const bool autosort = Meta->GetAttribute(u"autosort") == u"true";
  for (int32_t i = 0; i < n; ++i) {
    const TCellField& c = FCells[size_t(i)];
    if (!c.Visible) continue;
    String caption = c.Node->GetAttribute(u"caption");
    if (caption.empty()) caption = c.Name;
    if (!caption.empty() && caption[0] == u'=') {
      // In a caption expression the name field stands for this field's element and fieldindex for
      // its position; both are reset afterwards.
      FObjectVars = {{u"field", c.Node}};
      struct TClear {
        std::vector<std::pair<String, THtXMLNode*>>& v;
        ~TClear() { v.clear(); }
      } clear{FObjectVars};
      TRestore<int32_t> keepIndex(FFieldIndex);
      FFieldIndex = i;
      caption = Evaluate(caption, nullptr);
    }
    parts[size_t(i)] = SplitBar(caption);
    // A single bar at the very end adds no level, so "Name|" stays a one-row caption. D becomes
    // the highest number of bars, which makes D + 1 header rows.
    const size_t first = caption.find(u'|');
    if (first != String::npos && first + 1 != caption.size())
      D = std::max<int32_t>(D, int32_t(std::count(caption.begin(), caption.end(), u'|')));
  }
  // Levels 0..J of captions a and b are one header cell.
  auto shares = [&](int32_t a, int32_t b, int32_t J) {
    const auto& pa = parts[size_t(a)];
    const auto& pb = parts[size_t(b)];
    // Both captions must have a further level below J, so the lowest level of a caption is not
    // merged: two columns both called Sales keep separate cells.
    if (int32_t(pa.size()) < J + 2 || int32_t(pb.size()) < J + 2) return false;
    for (int32_t k = 0; k <= J; ++k)
      if (pa[size_t(k)] != pb[size_t(k)]) return false;
    return true;
  };
  auto headerNode = THtXMLNode::Create(u"<header/>");
  std::vector<std::unique_ptr<THtXMLNode>> trs;
  for (int32_t j = 0; j <= D; ++j) trs.push_back(THtXMLNode::Create(u"<tr/>"));
  int32_t prev = -1;
  for (int32_t i = 0; i < n; ++i) {
    const TCellField& c = FCells[size_t(i)];
    if (!c.Visible) continue;
    String cellTemplate(kDefaultHeaderCell);
    if (THtXMLNode* th = c.Node->NodebyName(u"template-header")) cellTemplate = th->InnerCode();
    THtTemplate t(cellTemplate);
    InstallTemplateHandlers(t, false);
    t.SetVariable(u"rows", Rows);
    const auto& p = parts[size_t(i)];
    THtXMLNode* lastCell = nullptr;
    int32_t levels = 0;
    for (int32_t J = 0; J < int32_t(p.size()) && J <= D; ++J) {
      levels = J + 1;
      // The previous visible column shares this level, so the colspan of a cell already written
      // covers this column.
      if (prev >= 0 && shares(i, prev, J)) continue;
      int32_t span = 1;
      for (int32_t K = i + 1; K < n; ++K) {
        // A hidden column neither ends nor widens the span.
        if (!FCells[size_t(K)].Visible) continue;
        if (!shares(i, K, J)) break;
        ++span;
      }
      String attrs = u"field=\"" + HTMLEncodeAttr(c.Name) + u"\"";
      if (span > 1) AddFragment(attrs, u"colspan", IntToStr(span));
      if (!c.Width.empty()) AddFragment(attrs, u"width", c.Width);
      headerNode->SetAttr(u"value", p[size_t(J)]);
      headerNode->SetAttr(u"attributes", attrs);
      if (autosort) {
        headerNode->SetAttr(u"sort-before", kSortBefore);
        headerNode->SetAttr(u"sort-after", u"</a>");
      }
      const String out = t.Render(headerNode.get());
      std::unique_ptr<THtXMLNode> cell;
      try {
        cell = THtXMLNode::Create(out);
      } catch (const Exception&) {
        // A caption that is no markup of its own (a bare "&") is written as text.
        headerNode->SetAttr(u"value", HTMLEncode(p[size_t(J)]));
        cell = THtXMLNode::Create(t.Render(headerNode.get()));
      }
      if (cell->Tag().empty()) continue;
      lastCell = trs[size_t(J)]->AddNode(std::move(cell));
    }
    // The last cell stands in row levels - 1 of the rows 0 to D, so it needs D - levels + 2 rows
    // to reach the bottom. "Name" beside "Sales|Net" has levels 1 with D 1, which gives a rowspan
    // of 2.
    if (lastCell && levels < D + 1) lastCell->SetAttrI(u"rowspan", D - levels + 2);
    prev = i;
  }
  String header;
  for (auto& tr : trs) header += tr->Code() + u"\r\n";
  return header;
}

// Gives Value back unchanged when it is empty or a conversion throws, so an unsuitable format does
// not lose data. Format must not be empty, which ProcessRow checks, since its first character
// helps to select the kind of output.
String TDatapacketProcessor::FormatValue(const TCellField& F, const String& Value,
                                         const String& Format) const {
  if (Value.empty()) return Value;
  try {
    if (F.Type == u"date" || F.Type == u"datetime")
      return FormatDateTime(Format, StrToDateTimeMask(Trim(Value), u""));
    double number = 0;
    const size_t colon = Value.find(u':');
    if (colon == String::npos) {
      number = iStrToFloat(Trim(Value));
    } else {
      const String v = Trim(Value);
      // Nineteen characters are taken as a full date and time; a dash at index 4 means year first,
      // otherwise day first with dots.
      if (v.size() == 19) {
        number = StrToDateTimeMask(
            v, v.find(u'-') == 4 ? StringView(u"yyyy-mm-dd hh:nn:ss") : StringView(u"dd.mm.yyyy hh:nn:ss"));
      } else {
        const size_t c = v.find(u':');
        // Other values with a colon are durations whose hours may pass 23. "30:15:00" gives 30
        // hours and the time 00:15:00, so number becomes 30/24 + 15/1440, about 1.26 days.
        int64_t hours = 0;
        for (size_t i = 0; i < c; ++i) {
          // A sign or letter before the colon returns the text as it is, and the bound stops the
          // count long before it could overflow.
          if (v[i] < u'0' || v[i] > u'9' || hours > 100000000) return Value;
          hours = hours * 10 + (v[i] - u'0');
        }
        TDateTime t = 0;
        if (!TryStrToTime(u"00" + v.substr(c), t)) return Value;
        number = double(hours) / 24.0 + t;
      }
    }
    const Char f0 = Format[0];
    if (f0 == u'#' || f0 == u'-' || f0 == u'0') return Trim(FormatFloat(Format, number));
    // Total minutes, with 1440 to a day: 30:15:00 gives 1815.
    if (Format == u"mmm") return IntToStr(RoundHalfEven(number * 1440.0));
    if (Format == u"hhh:nn:ss") {
      // The clock part wraps at 24 hours, so 30:15:00 first reads 06:15:00. From one day on, its
      // two hour digits are replaced by the total hours, here 30.
      String text = FormatDateTime(u"hh:nn:ss", number);
      if (number >= 1 && text.size() >= 2)
        text = IntToStr(int64_t(number * 24.0)) + text.substr(2);
      return text;
    }
    return FormatDateTime(Format, number);
  } catch (const Exception&) {
    return Value;
  }
}

// Draws one cell in up to three stages: placeholders in Template are filled in, the field's
// template-cell renders the result with the row as its data, and detail elements in that output
// are rendered as reports. Value comes from the caller already encoded, unless the field has
// html="true". Without a template-cell the text goes into a plain td.
String TDatapacketProcessor::RenderCell(int32_t FieldIndex, const String& Template,
                                        const String& Value, THtXMLNode* Row,
                                        const String& detail, const String& attributes) {
  const TCellField& F = FCells[size_t(FieldIndex)];
  String text;
  if (Template.empty()) {
    text = Value;
  } else {
    text = Template;
    // An attribute is replaced in its own spelling and in capitals, so price fills @price@ and
    // @PRICE@ but not @Price@.
    if (text.find(u'@') != String::npos)
      if (const THtAttributes* a = Row->Attributes())
        for (int32_t i = 0; i < a->Count(); ++i) {
          const String& name = a->GetName(i);
          const String value =
              F.Html ? String(a->GetValue(i).View()) : HTMLEncodeAttr(a->GetValue(i).View());
          ReplaceAll(text, u"@" + name + u"@", value);
          ReplaceAll(text, u"@" + UnicodeUpper(name) + u"@", value);
        }
    if (text.find(u'#') != String::npos) ReplaceAll(text, u"#", Value);
    // Runs last, so a column that is itself called field has taken @FIELD@ before.
    if (text.find(u'@') != String::npos) ReplaceAll(text, u"@FIELD@", F.Name);
  }
  if (F.TemplateCell) {
    auto t = NodetoTemplate(F.TemplateCell, u"{{{value}}}", u"<td {{{attributes}}}>", u"</td>");
    t->SetVariable(u".", Row);
    t->SetVariable(u"row", Row);
    if (THtReportDocument* r = Report())
      for (const auto& [name, node] : r->Vars) t->SetVariable(name, node);
    // The template reads its input from attributes of the row, so the names detail, value and
    // attributes are taken on it.
    Row->SetAttr(u"detail", detail);
    Row->SetAttr(u"value", text);
    Row->SetAttr(u"attributes", attributes);
    THtContext* ctx = t->Context();
    ctx->IndexVar = RowNum;
    ctx->IndexCount = Rows ? Rows->Count() : 0;
    String out = t->Render(Row);
    if (out.find(u"<detail") != String::npos) out = RenderDetailReport(out);
    return out;
  }
  return u"<td " + Trim(attributes) + u">" + text + u"</td>";
}

// Renders cell output that holds detail elements as a small report of its own;
// TDetailReportDocument maps those elements to TDetailElement, which builds its table like a
// datapacket. Script settings, limits, handlers and variables are copied from the outer report and
// must be in place before Render.
String TDatapacketProcessor::RenderDetailReport(const String& Html) {
  TDetailReportDocument doc;
  doc.Parse(Html);
  doc.SQLAdapter = Adapter;
  if (THtReportDocument* r = Report()) {
    doc.Trusted = r->Trusted;
    doc.AllowedNames = r->AllowedNames;
    doc.ScriptLimits = r->ScriptLimits;
    doc.DesignerMode = r->DesignerMode;
    doc.RowLimit = r->RowLimit;
    doc.OnGetParam = r->OnGetParam;
    doc.OnGetTemplateVar = r->OnGetTemplateVar;
    doc.ReportContext->Assign(r->ReportContext.get());
    // Passed with false because the nodes stay with the outer report; RegisterPacket passes true
    // when it gives one away.
    for (const auto& [name, node] : r->Vars) doc.RegisterVariable(name, node, false);
  }
  return doc.Render();
}

// Writes the row that opens a group; LGroupCols must not be null. A cell stretches over the
// columns up to the next group column: with the columns city, name and sum grouped by city, one
// cell spans 3.
String TDatapacketProcessor::GroupHeaderRow(THtXMLNode* Row) {
  if (!GroupData) GroupData = THtXMLNode::Create(u"<R/>");
  const int32_t n = int32_t(FCells.size());
  auto isGroupCol = [&](const String& name) {
    return std::find(LGroupCols->begin(), LGroupCols->end(), name) != LGroupCols->end();
  };
  String cells;
  for (int32_t I = 0; I < n;) {
    const TCellField& c = FCells[size_t(I)];
    if (!c.Visible) {
      ++I;
      continue;
    }
    String value = FieldValue(Row, I);
    if (!c.Html) value = HTMLEncode(value);
    String attrs;
    if (!c.Align.empty()) AddFragment(attrs, u"align", c.Align);
    int32_t J = I + 1;
    while (J < n && !isGroupCol(FCells[size_t(J)].Name)) ++J;
    if (J > I + 1) AddFragment(attrs, u"colspan", IntToStr(J - I));
    cells += RenderCell(I, c.GroupTemplate.empty() ? c.Template : c.GroupTemplate, value, Row,
                        String(), attrs);
    // The values stay in GroupData after this row, so templates of the group's following rows can
    // read them as group.
    for (const String& g : *LGroupCols) GroupData->SetAttr(g, DatapacketRowAttr(Row, g));
    I = J;
  }
  return ParseRowTemplate(Row, String(), u"class=\"group\"", String(), true, false, cells);
}

// Returns the cells of one row and adds the row's own attributes to rowattr. It has to be called
// once per row and in order, with RowNum set, because RowSpans counts down from row to row.
String TDatapacketProcessor::ProcessRow(THtXMLNode* Row, String& rowattr, const String& detail) {
  const THtReportDocument* report = Report();
  const bool designer = report && report->DesignerMode;
  const String cls = DatapacketRowAttr(Row, u"class");
  String rowClass = cls;
  const String extra = DatapacketRowAttr(Row, u"ROW_CLASS");
  if (!extra.empty()) rowClass = rowClass.empty() ? extra : rowClass + u" " + extra;
  int32_t rowNumber = 0;
  // Rows with an integer in ROW get odd or even added: row 3 of class hot becomes "hot odd".
  // Testing for nonzero also covers negative odd numbers, whose remainder is -1.
  if (TryStrToInt(DatapacketRowAttr(Row, u"ROW"), rowNumber)) {
    rowClass += (rowNumber % 2 != 0) ? u" odd" : u" even";
    AddFragment(rowattr, u"row", IntToStr(rowNumber));
  }
  const int32_t n = int32_t(FCells.size());
  // Unless minimize="true", field values are repeated as attributes of the row; empty ones and
  // those of 50 characters or more are left out.
  if (!Minimize)
    for (int32_t j = 0; j < n; ++j) {
      const String v = FieldValue(Row, j);
      if (!v.empty() && v.size() < 50 && IsPlainAttrName(FCells[size_t(j)].Name))
        AddFragment(rowattr, FCells[size_t(j)].Name, v);
    }
  rowClass = Trim(rowClass);
  if (!rowClass.empty()) {
    AddFragment(rowattr, u"class", rowClass);
    rowattr = Trim(rowattr);
  }
  const bool spanAll = DatapacketRowAttr(Row, u"_colspan") == u"*";
  const bool isTotal = StartsWithTotal(cls);
  const bool typeTotal = DatapacketRowAttr(Row, u"type") == u"total";
  if (RowSpans.size() < size_t(n)) RowSpans.resize(size_t(n), 0);
  String cells;
  for (int32_t j = 0; j < n; ++j) {
    // A cell further up already covers this place through its rowspan. The count falls by one per
    // row until the column is written again.
    if (RowSpans[size_t(j)] >= 1) {
      --RowSpans[size_t(j)];
      continue;
    }
    const TCellField& F = FCells[size_t(j)];
    CurrentField = F.Node;
    if (!F.Visible) continue;
    const String raw = FieldValue(Row, j);
    String value = F.Html ? raw : HTMLEncode(raw);
    bool replaced = false;
    // The replacement may itself be an expression. Setting replaced keeps the format below from
    // being applied to it, and total rows keep their 0.
    if ((BlankString(value) || Trim(value) == u"0") && F.HasEmpty && !isTotal) {
      value = Evaluate(F.Empty, Row);
      replaced = true;
    }
    String cellAttrs;
    AddFragment(cellAttrs, u"field", F.Name);
    // Without a header the widths must sit on the cells. The first row is enough for a single
    // table, but with details each row is a table of its own and needs them again.
    if (NoHeader && (RowNum == 0 || !DetailPackets.empty()) && !F.Width.empty())
      AddFragment(cellAttrs, u"width", F.Width);
    String cellClass = Evaluate(F.Class, Row);
    const String rowCellClass = DatapacketRowAttr(Row, F.Name + u"_CLASS");
    if (!rowCellClass.empty()) cellClass += u" " + rowCellClass;
    if (!Minimize && !F.Type.empty()) cellClass += u" " + F.Type;
    cellClass = Trim(cellClass);
    if (!cellClass.empty()) AddFragment(cellAttrs, u"class", cellClass);
    if (F.HasAlign) AddFragment(cellAttrs, u"align", Evaluate(F.Align, Row));
    if (F.HasBackground) {
      const String bg = Evaluate(F.Background, Row);
      if (!bg.empty()) AddFragment(cellAttrs, u"bgcolor", bg);
    }
    String format;
    // A total row uses total_format and falls back to format when that gives nothing.
    if (isTotal) format = Evaluate(F.TotalFormat, Row);
    if (format.empty() && !replaced) format = Evaluate(F.Format, Row);
    // A total cell that shows the very text of the field's total attribute is left unformatted.
    if (!format.empty() && !designer && !(isTotal && value == F.Total))
      value = FormatValue(F, value, format);
    if (F.RowSpan && Rows && !isTotal) {
      // A span covers data rows of one group only: it never reaches into total rows
      // or across a group header written between two rows.
      auto groupKey = [&](THtXMLNode* r) {
        String key;
        if (LGroupCols)
          for (const String& g : *LGroupCols) key += u"|" + DatapacketRowAttr(r, g);
        return key;
      };
      const String key = groupKey(Row);
      int32_t count = 0;
      // Raw values are compared, before any formatting. A, A, A, B seen from the first row gives
      // count 2: this cell gets rowspan 3, and RowSpans makes the next two rows skip the column.
      for (int32_t k = RowNum + 1; k < Rows->Count(); ++k) {
        THtXMLNode* next = Rows->GetNode(k);
        if (FieldValue(next, j) != raw || StartsWithTotal(DatapacketRowAttr(next, u"class")) ||
            groupKey(next) != key)
          break;
        ++count;
      }
      if (count >= 1) {
        AddFragment(cellAttrs, u"rowspan", IntToStr(count + 1));
        RowSpans[size_t(j)] = count;
      }
    }
    if (designer) {
      if (typeTotal)
        cells += u"<td" + cellAttrs + u">" + value + u"</td>";
      else
        cells += u"<td" + cellAttrs + u"><xtemplate>{{" + value + u"}}</xtemplate></td>";
    } else if (isTotal) {
      cells += u"<td" + cellAttrs + u">" + value + u"</td>";
    } else {
      // Evaluated per row, so an expression can choose the template by the row's data.
      const String tmpl = Evaluate(F.Template, Row);
      if (F.HasStyle) {
        AddFragment(cellAttrs, u"style", Evaluate(F.Style, Row));
        cellAttrs = Trim(cellAttrs);
      }
      // Belongs with the break below: the first visible cell takes the full width and no further
      // cell is written.
      if (spanAll) AddFragment(cellAttrs, u"colspan", IntToStr(n));
      cells += RenderCell(j, tmpl, value, Row, detail, cellAttrs);
    }
    if (spanAll) break;
  }
  return cells;
}

// Wraps finished cells in the fitting template: group header, group totals or ordinary row. Each
// of the three is built on first use and kept in its slot, so a detail that loads many times
// builds it once. The values travel to the template as attributes of Row.
String TDatapacketProcessor::ParseRowTemplate(THtXMLNode* Row, const String& tableattr,
                                              const String& rowattr, const String& detail,
                                              bool IsGroup, bool IsTotals, const String& cells) {
  const bool details = !DetailPackets.empty();
  std::unique_ptr<THtTemplate>* slot = IsGroup ? &GroupRowTemplate
                                       : IsTotals ? &GroupTotalsTemplate
                                                  : &RowTemplate;
  if (!*slot) {
    THtXMLNode* packet = Packet ? Packet.get() : HandedPacket;
    const StringView tag = IsGroup    ? StringView(u"template-group-row")
                           : IsTotals ? StringView(u"template-group-totals")
                                      : StringView(u"template-row");
    StringView start, end;
    // With details an ordinary row becomes a complete table with its own header, followed by the
    // detail markup; group rows become tables too, but without header and detail.
    if (details && !IsGroup && !IsTotals) {
      start = u"<table {{{tableattributes}}}>{{{header}}}<tr {{{attributes}}}>";
      end = u"</tr></table>{{{detail}}}";
    } else if (details) {
      start = u"<table {{{tableattributes}}}><tr {{{attributes}}}>";
      end = u"</tr></table>";
    } else {
      start = u"<tr {{{attributes}}}>";
      end = u"</tr>";
    }
    *slot = NodetoTemplate(packet ? packet->NodebyName(tag) : nullptr, u"{{{_text}}}", start, end);
  }
  Row->SetAttr(u"_text", cells);
  Row->SetAttr(u"tableattributes", tableattr);
  Row->SetAttr(u"attributes", rowattr);
  Row->SetAttr(u"detail", detail);
  if (details && !NoHeader) Row->SetAttr(u"header", GenerateHeader());
  THtTemplate& t = **slot;
  t.SetVariable(u".", Row);
  t.SetVariable(u"row", Row);
  t.SetVariable(u"group", GroupData.get());
  String out = t.Render(Row);
  Row->SetAttr(u"_text", out);
  return out;
}

// The rows node serves as the template's data, so the parts are set on it first. Without that node
// the result is empty.
String TDatapacketProcessor::ParseTableTemplate(const String& attrs, const String& header,
                                                const String& body, const String& footer) {
  if (!Rows) return {};
  Rows->SetAttr(u"body", body);
  Rows->SetAttr(u"header", header);
  Rows->SetAttr(u"footer", footer);
  Rows->SetAttr(u"attributes", attrs);
  // Set on each call, because the template is kept while the master's current row changes.
  if (Master) TableTemplate->SetVariable(u"master", Master->CurrentRow);
  TableTemplate->SetVariable(u".", Rows);
  TableTemplate->SetVariable(u"rows", Rows);
  TableTemplate->SetVariable(u"fields", Fields);
  return TableTemplate->Render(Rows);
}

// Gives the packet's tree to the report under the packet's name, so the rows outlive this
// processor.
void TDatapacketProcessor::RegisterPacket() {
  THtReportDocument* report = Report();
  if (!report || !Packet || !Rows || Rows->Count() == 0) return;
  const String name = Packet->GetAttribute(u"name");
  // Loaded rows lie outside the packet's tree and are joined to it first; otherwise they would be
  // destroyed with this processor.
  if (OwnedRows && Rows == OwnedRows.get()) Packet->AddNode(OwnedRows.release());
  THtXMLNode* inlineRows = Packet->NodebyName(u"rowdata");
  // Taken before release() empties Packet, as the tree is still needed here.
  HandedPacket = Packet.get();
  report->RegisterVariable(name, Packet.release(), true);
  FPacketRegistered = true;
  // A packet named sales with a single row also offers that row as sales-data, and a last row of
  // class total as sales-total. Both point into the tree just handed over, hence the false.
  if (inlineRows && inlineRows->Count() == 1)
    report->RegisterVariable(name + u"-data", inlineRows->GetNode(0), false);
  if (inlineRows && inlineRows->Count() > 0) {
    THtXMLNode* last = inlineRows->GetNode(inlineRows->Count() - 1);
    if (last->GetAttribute(u"class") == u"total")
      report->RegisterVariable(name + u"-total", last, false);
  }
}

// Draws the loaded rows: first the header, since it sets NoHeader, on which the rows depend, then
// body and footer row by row, and last the table template around them. For a detail it runs once
// per master row, after LoadData.
String TDatapacketProcessor::GenerateHTML() {
  THtXMLNode* packet = Packet ? Packet.get() : HandedPacket;
  if (!packet) throw EHtReportException(u"No packet node in datapacket");
  BuildFieldDesc();
  PrepareCells();
  const bool repeatHeader = Meta->GetAttribute(u"group_header") == u"true";
  String body;
  String footer;
  const String tableAttrs = packet->Attributes() ? packet->Attributes()->AsString() : String();
  String header;
  const bool details = !DetailPackets.empty();
  if (details) {
    // With details the header is off unless header="true" asks for it; without them it is on
    // unless header="false".
    if (Meta->GetAttribute(u"header") == u"true")
      header = GenerateHeader();
    else
      NoHeader = true;
  } else {
    header = GenerateHeader();
  }
  if (RowSpans.size() != FCells.size()) RowSpans.assign(FCells.size(), 0);
  LastGroupValue.clear();
  const int32_t count = Rows ? Rows->Count() : 0;
  for (int32_t i = 0; i < count; ++i) {
    THtXMLNode* row = Rows->GetNode(i);
    RowNum = i;
    // Detail packets read CurrentRow through Master for their parameters, so it is set before they
    // load.
    CurrentRow = row;
    const String cls = DatapacketRowAttr(row, u"class");
    if (LGroupCols) {
      String key;
      // City Rome and kind A give the key "|Rome|A". The leading bar makes it differ from the
      // cleared LastGroupValue, so the first group gets its header even if its values are empty.
      // Total rows open no group.
      for (const String& g : *LGroupCols) key += u"|" + DatapacketRowAttr(row, g);
      if (key != LastGroupValue && !StartsWithTotal(cls)) {
        body += GroupHeaderRow(row);
        LastGroupValue = key;
        if (repeatHeader) body += header;
      }
    }
    String rowattr;
    if (DatapacketRowAttr(row, u"type") != u"group_totals") {
      String detail;
      if (details && !StartsWithTotal(cls))
        for (auto& d : DetailPackets) {
          d->LoadData();
          detail += d->GenerateHTML();
        }
      const String cells = ProcessRow(row, rowattr, detail);
      const String html = ParseRowTemplate(row, tableAttrs, rowattr, detail, false, false, cells);
      // Total rows are collected apart, so they land in the footer wherever they stand among the
      // rows.
      if (StartsWithTotal(cls)) {
        footer += html;
      } else {
        body += html;
        body += u'\r';
      }
    } else {
      // Group totals stay in the body at their place among the rows, and no details are loaded for
      // them.
      const String cells = ProcessRow(row, rowattr, String());
      body += ParseRowTemplate(row, tableAttrs, rowattr, String(), false, true, cells);
      body += u'\r';
    }
  }
  // The header already stands under the group headers, so the table gets none at the top.
  if (repeatHeader) header.clear();
  // With visible="false" the markup stays empty, but the packet can still be registered below and
  // serve as a data source.
  String result;
  if (packet->GetAttribute(u"visible") != u"false")
    result = ParseTableTemplate(tableAttrs, header, body, footer);
  // A detail reloads its rows for every master row, so it hands no packet to the
  // report (the report's variables would point at rows the next load frees).
  if (!packet->GetAttribute(u"name").empty() && Report() && Rows && Rows->Count() > 0 &&
      !FPacketRegistered && Packet && !Master)
    RegisterPacket();
  // Without data rows (a totals row of zeros is no data) hideempty writes nothing.
  bool anyData = false;
  for (int32_t i = 0; i < count && !anyData; ++i)
    anyData = !StartsWithTotal(DatapacketRowAttr(Rows->GetNode(i), u"class"));
  if (!FPacketRegistered && packet->GetAttribute(u"hideempty") == u"true" && !anyData)
    result.clear();
  return result;
}

}  // namespace ht
