/*
 * Turns a report's template text into finished HTML. Rendering first runs the objects declared in
 * the raw text, in document order; their queries, expressions and scripts leave results as named
 * variables or as attributes of the context node. The template is then expanded from both stores,
 * and the result is parsed into the document's own tree and written out. Adapters made for a named
 * type and nodes handed over for keeping belong to the document, so the raw pointers held by
 * variables, templates and scripts stay usable while it lives. The text has to be set before
 * parameters are applied, and parameters before rendering.
 */
#include "reports/document/report_document.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <mutex>

#include "core/html/html_parser.h"
#include "core/io/files.h"
#include "reports/document/report_elements.h"
#include "script/script_expression.h"
#include "script/script_host.h"
#include "script/script_parser.h"

// A script reaches the document under the name "report" and can use the members listed here.
// ReportContext is handed out as a plain pointer; the document keeps ownership.
HT_REFLECT_DEFINE(ht::THtReportDocument) {
  c.Unit(u"htreports");
  c.Method(u"Render", [](ht::THtReportDocument& d) { return d.Render(); });
  c.Method(u"ProcessTemplate",
           [](ht::THtReportDocument& d, ht::String t) { return d.ProcessTemplate(t); },
           {u"Template"});
  c.Method(u"Parse", [](ht::THtReportDocument& d, ht::String t) { d.Parse(std::move(t)); },
           {u"Text"});
  c.Property(u"ReportContext", [](ht::THtReportDocument& d) { return d.ReportContext.get(); });
  c.Method(u"GetVariable",
           [](ht::THtReportDocument& d, ht::String name) { return d.FindVariable(name); },
           {u"Name"});
}

HT_REFLECT_DEFINE(ht::THtSQLAdapter) {
  c.Unit(u"htreports");
  c.Method(u"Select", [](ht::THtSQLAdapter& a, ht::String sql) { return a.Select(sql, {}); },
           {u"SQL"});
}

namespace ht {

HT_NODE_CLASS_IMPL(THtReportDocument, THtmlNode)

namespace {

// Renders in progress on this thread (nested through report objects and
// "runhtreport").
thread_local int32_t tRenderDepth = 0;

// Counts one render for the lifetime of a local variable, so the count also drops when a render
// ends by an exception.
struct TRenderDepthGuard {
  TRenderDepthGuard() {
    // The check comes before the increment: a constructor that throws gets no destructor call, so
    // a refused render must leave the count as it was.
    if (tRenderDepth >= kMaxReportNesting)
      throw EHtReportException(u"Reports nested too deeply (more than " +
                               IntToStr(kMaxReportNesting) + u" levels)");
    ++tRenderDepth;
  }
  ~TRenderDepthGuard() { --tRenderDepth; }
  TRenderDepthGuard(const TRenderDepthGuard&) = delete;
  TRenderDepthGuard& operator=(const TRenderDepthGuard&) = delete;
};

// Looks at one UTF-16 unit at a time. Letters beyond ASCII pass, but the halves of a surrogate
// pair are not letters, so characters outside the basic plane are refused.
bool IsSafeSQLChar(Char c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
         c == u'_' || c == u'.' || (c >= 0x80 && u_isalpha(UChar32(c)));
}

// A number or a name: what may stand outside a quoted literal.
bool IsSafeSQLValue(StringView v) {
  // A minus sign is accepted only in front of a digit: "-5" and "-1.5" pass, while "-", "--" and
  // "-x" fail. An empty value passes too, as there is no character to refuse.
  size_t i = 0;
  if (v.size() > 1 && v[0] == u'-' && v[1] >= u'0' && v[1] <= u'9') i = 1;
  for (; i < v.size(); ++i)
    if (!IsSafeSQLChar(v[i])) return false;
  return true;
}

// Searches direct children only and compares the tag exactly; nullptr when there is none.
THtmlNode* ChildByTag(THtmlNode* Parent, StringView Tag) {
  for (int32_t i = 0; i < Parent->Count(); ++i) {
    THtmlNode* c = Parent->GetNode(i);
    if (c->Tag() == Tag) return c;
  }
  return nullptr;
}

}  // namespace

// --- start-up -------------------------------------------------------------------------------

const String& ReportDefaultStyle() {
  // Built on the first call and kept for the life of the process, so the returned reference stays
  // valid.
  static const String style =
      u"body {background: white}\r\n"
      u"@page {margin: 5mm 5mm}\r\n"
      u".page, .pagecount {display: inline}\r\n"
      u".page:before {content: counter(page)}\r\n"
      u".pagecount:before {content: counter(pagecount)}\r\n"
      u".float {text-align: right}\r\n"
      u".integer {text-align: center}\r\n"
      u".date {text-align: center}\r\n"
      u"table {border-collapse: collapse}\r\n"
      u".sort-up:after {content: \" \\25BC\"; text-decoration: none}\r\n"
      u".sort-down:after {content: \" \\25B2\"; text-decoration: none}\r\n"
      u"th a {color: inherit; text-decoration: none}\r\n"
      u"th a:hover {text-decoration: underline}\r\n"
      u".pageheader {position: running(heading); text-align: center}\r\n"
      u".pagefooter {position: running(footer); text-align: center}\r\n"
      u".group-tag {display: inline-block; background: #8a8; border: solid white 1px; "
      u"border-radius: 3px; box-shadow: 3 3 3 #444; draggable: true; color: white; margin: 1 4; "
      u"padding: 2 4}\r\n"
      u".group-tag a {color: inherit; text-decoration: none}\r\n"
      u"pagebreak {display: block; page-break-after: always}\r\n"
      u".chartmenubutton {color: gray; position: absolute; margin-left: 5px; margin-top: 10px; "
      u"display: none}\r\n"
      u".chartmenu {visibility: hidden; position: absolute; opacity: 0; transition: all 0.3s "
      u"ease; top: 30px; width: 100px; border: solid silver 1px; background: white; box-shadow: "
      u"3px 3px 5px #aaa}\r\n"
      u".chartsubmenu {display: none; position: absolute; color: gray; left: 80px; width: "
      u"150px; border: solid silver 1px; background: white; box-shadow: 3px 3px 5px #aaa}\r\n"
      u".chartmenu-item {padding: 3px 3px}\r\n"
      u".chartmenu-item:hover .chartsubmenu {display: block; opacity: 0.95; top: 0px}\r\n"
      u".chartmenu-item:hover {background: highlight; color: white}\r\n"
      u".chart:hover .chartmenubutton {display: block}\r\n"
      u".chartmenubutton:hover .chartmenu {visibility: visible; opacity: 0.95; top: 20px}\r\n"
      u".sidebutton {display: none}\r\n"
      u"svg:hover .sidebutton {display: inline}\r\n"
      u".valuemark {font-size: 9px; color: navy}\r\n";
  return style;
}

// The SQL adapters' start-up (report_sql_adapters.cpp).
void RegisterSQLAdapters();

void RegisterReportAdapters() {
  static std::once_flag once;
  // Registering a name again replaces its class. Running this body once keeps a later call from
  // undoing a replacement that a host made in between.
  std::call_once(once, [] {
    RegisterDirectoryAdapter();
    for (const char16_t* name : {u"xml", u"json"})
      RegisterSQLAdapterClass(name,
                              [](const String& p) { return std::make_unique<THtXMLAdapter>(p); });
    RegisterSQLAdapters();
  });
}

// Sets a script parser's limits, and so has to run before the script does. Without a report the
// strictest case applies: restricted, with the document limits. With one, the Trusted flag
// decides: when set, the parser keeps the limits it came with; when clear, it gets the report's
// own. The list of allowed names is passed on in both cases.
void SandboxReportScript(THtScriptParser& P, const THtReportDocument* Report) {
  if (!Report) {
    P.Restricted = true;
    P.SetLimits(THtScriptLimits::Document());
    return;
  }
  P.Restricted = !Report->Trusted;
  P.AllowedNames = Report->AllowedNames;
  if (!Report->Trusted) P.SetLimits(Report->ScriptLimits);
}

// Splits the text at the delimiters and takes the words that begin with a colon. The order of
// first appearance is kept, because the values are later passed by position. Names differing only
// in case count as one, in the first spelling: "a=:Id and b=:ID" gives just "Id". A cast such as
// "a::int" is no parameter, since its word begins with "a".
std::vector<String> GetSQLParamNames(StringView SQL) {
  static constexpr StringView kDelimiters = u" ,.+-*/<>=?()[]\r\n";
  std::vector<String> names;
  size_t i = 0;
  while (i < SQL.size()) {
    while (i < SQL.size() && kDelimiters.find(SQL[i]) != StringView::npos) ++i;
    const size_t start = i;
    while (i < SQL.size() && kDelimiters.find(SQL[i]) == StringView::npos) ++i;
    if (i > start && SQL[start] == u':') {
      const String name = Trim(SQL.substr(start + 1, i - start - 1));
      const String lower = UnicodeLower(name);
      if (std::none_of(names.begin(), names.end(),
                       [&](const String& n) { return UnicodeLower(n) == lower; }))
        names.push_back(name);
    }
  }
  return names;
}

// --- xml ------------------------------------------------------------------------------------

THtXMLAdapter::THtXMLAdapter(const String& AParams) : THtSQLAdapter(AParams) {
  PreserveAttributeCase = true;
}

// Resolves the name to a start node and copies nodes from there into a new packet. "orders/R[1]"
// splits at the first slash into the name "orders" and the path "R[1]", so later slashes stay in
// the path. An unknown name gives nullptr, whereas a known one whose path matches nothing gives a
// packet without rows.
std::unique_ptr<THtXMLNode> THtXMLAdapter::GetXML(const String& SQL,
                                                  std::span<const Variant> Params) {
  const size_t slash = SQL.find(u'/');
  const String name = slash == String::npos ? SQL : SQL.substr(0, slash);
  const String xpath = slash == String::npos ? String() : SQL.substr(slash + 1);
  THtNode* current = nullptr;
  if (!Params.empty()) current = VariantToObjectOrNil(Params[0]).As<THtNode>();
  THtNode* start = nullptr;
  // "current" takes precedence over a report variable of that name as soon as a parameter is
  // given, even if that parameter holds no node; the result is then nullptr.
  if (name == u"current" && !Params.empty()) {
    start = current;
  } else if (Report) {
    start = Report->FindVariable(name);
    // "context", in any case, replaces whatever variable was found under that name.
    if (AsciiLower(name) == u"context") start = Report->ReportContext.get();
  }
  if (!start) return nullptr;
  auto packet = THtXMLNode::Create(u"<DATAPACKET><METADATA/><ROWDATA/></DATAPACKET>");
  THtXMLNode* rows = packet->NodebyName(u"ROWDATA");
  // Rows are cloned because the packet owns its children, while the source nodes stay in the
  // report. Nodes that are not XML nodes are skipped.
  auto copy = [rows](THtNode* n) {
    if (auto* x = THtXMLNode::Cast(n)) rows->AddNode(x->Clone());
  };
  if (xpath.empty()) {
    copy(start);
  } else {
    std::shared_ptr<IHtNodeList> list = start->XPath(xpath, false, current);
    for (int32_t i = 0; list && i < list->GetCount(); ++i) copy(list->GetNode(i));
  }
  return packet;
}

// --- the document ---------------------------------------------------------------------------

THtReportDocument::THtReportDocument() {
  InitReportEngine();
  ReportContext = THtXMLNode::Create(u"<C/>");
  ReportContext->SetAttr(u"defaultstyle", ReportDefaultStyle());
}

THtReportDocument::~THtReportDocument() {
  // Background loads stop before the nodes they may read go.
  for (auto& a : fOwnedAdapters) a->StopLoad();
  // Handles are cleared while the nodes still exist, because the nodes themselves are the keys to
  // look the handles up.
  ForgetHandles();
  // The children go here and not in the base destructor, which runs only after this class's own
  // members are destroyed.
  DeleteAllChildren();
}

void THtReportDocument::ForgetHandles() {
  // Scripts may still hold handles of the document's nodes: they read nil from now.
  ScriptObjects::Forget(ReportContext.get());
  // Covers only nodes the document owns. Variables registered without FreeAfterUse belong to
  // someone else, and their handles are left alone.
  for (auto& n : fOwnedNodes) ScriptObjects::Forget(n.get());
  ScriptObjects::Forget(this);
}

std::unique_ptr<THtReportDocument> THtReportDocument::CreatefromFile(StringView FileName) {
  auto d = std::make_unique<THtReportDocument>();
  d->Parse(LoadFileToStr(FileName));
  return d;
}

std::unique_ptr<THtReportDocument> THtReportDocument::CreatefromString(StringView AText) {
  auto d = std::make_unique<THtReportDocument>();
  d->Parse(String(AText));
  return d;
}

void THtReportDocument::Parse(String html) {
  // Only stores the text. The tree is built by Render, since the template has to be expanded
  // before its HTML can be parsed.
  fText = std::move(html);
}

THtNodeClass THtReportDocument::GetElementClass(StringView Tag, THtNode*) {
  return ReportElementClasses().GetElementClass(Tag);
}

// Keeps Vars sorted by lower-cased name, which the binary search here and in FindVariable depends
// on; an entry added in any other way would break both. Registering a name again replaces the
// pointer. An owned node that is replaced stays in fOwnedNodes, so pointers to it taken earlier
// remain valid.
void THtReportDocument::RegisterVariable(StringView Name, THtXMLNode* V, bool FreeAfterUse) {
  if (FreeAfterUse && V) fOwnedNodes.emplace_back(V);
  const String key = UnicodeLower(Name);
  auto it = std::lower_bound(Vars.begin(), Vars.end(), key,
                             [](const auto& e, const String& k) { return e.first < k; });
  if (it != Vars.end() && it->first == key)
    it->second = V;
  else
    Vars.insert(it, {key, V});
}

// A name registered with a null node gives the same result as an unknown name.
THtXMLNode* THtReportDocument::FindVariable(StringView Name) const {
  const String key = UnicodeLower(Name);
  auto it = std::lower_bound(Vars.begin(), Vars.end(), key,
                             [](const auto& e, const String& k) { return e.first < k; });
  return it != Vars.end() && it->first == key ? it->second : nullptr;
}

// Entries are appended without a check for duplicates; ReportGetVar takes the first one with a
// matching name.
void THtReportDocument::RegisterScriptObject(StringView Name, const ReflectObject& AObject) {
  ReportScriptObjects.emplace_back(UnicodeLower(Name), AObject);
}

// Supplies names to value expressions. Variables come first, then script objects, then context
// attributes, so a variable hides an attribute of the same name.
void THtReportDocument::ReportGetVar(TExVariable& V) {
  const String lower = UnicodeLower(V.Name);
  if (THtXMLNode* n = FindVariable(lower)) {
    V.FValue = ObjecttoVariant(n);
    return;
  }
  for (const auto& [name, obj] : ReportScriptObjects)
    if (name == lower) {
      V.FValue = ObjecttoVariant(obj);
      return;
    }
  // The upper-case spelling is tried first because packets carry upper-cased field names: "Total"
  // looks for "TOTAL" and then for "total".
  const String upper = UnicodeUpper(V.Name);
  if (ReportContext->HasAttribute(upper))
    V.FValue = Variant(ReportContext->GetAttribute(upper));
  else
    V.FValue = Variant(ReportContext->GetAttribute(lower));
}

// Gives the template the registered variables by name and the context node as ".", the node that
// plain names start from. The section callback captures this document, which is fine because the
// template lives only for this call.
String THtReportDocument::ProcessTemplate(StringView ATemplate) {
  THtTemplate t(ATemplate, ProcessTemplateScript);
  for (const auto& [name, node] : Vars) t.SetVariable(name, node);
  t.OnUpdateSection = [this](THtTemplate* T, StringView Section) { LoadSectionObject(T, Section); };
  t.SetVariable(u".", ReportContext.get());
  if (OnGetTemplateVar) t.SetOnGetVariable(OnGetTemplateVar);
  return t.Render(nullptr);
}

// Copies the SQL while tracking where it stands, and expands tags on the way. Pasted values go
// straight to the output and are not scanned again, so a value holding "{{" is not expanded a
// second time and the tracked position depends on the template text alone.
String THtReportDocument::ProcessSQLTemplate(StringView ASQL) {
  String out;
  // Where the text stands: in a quoted literal (quote is its quote character), in a
  // comment (comment is its end: a line feed or "*/"), or in plain SQL. Quotes in
  // comments open no literal; values in comments are checked as in plain SQL.
  Char quote = 0;
  StringView comment;
  size_t i = 0;
  // Inside a literal the quote character is doubled: O'Brien within single quotes becomes
  // O''Brien. Elsewhere the value has to be a number or a name, so "42" and "orders" pass, while
  // "1 or 1=1" fails at the space and ends the whole template with an exception.
  auto paste = [&](const String& value, StringView tag) {
    if (quote) {
      for (Char c : value) {
        out += c;
        if (c == quote) out += c;
      }
    } else if (IsSafeSQLValue(value)) {
      out += value;
    } else {
      throw EHtReportException(u"Unsafe value in SQL template: " + String(tag));
    }
  };
  while (i < ASQL.size()) {
    // The test for a tag comes before the test for a comment, so tags inside comments are expanded
    // and checked too.
    if (ASQL.compare(i, 2, u"{{") != 0) {
      if (!comment.empty()) {
        if (ASQL.compare(i, comment.size(), comment) == 0) {
          out += comment;
          i += comment.size();
          comment = {};
        } else {
          out += ASQL[i++];
        }
        continue;
      }
      if (!quote && (ASQL.compare(i, 2, u"--") == 0 || ASQL.compare(i, 2, u"/*") == 0)) {
        // A "--" comment runs to the line feed; a carriage return alone does not end it.
        comment = ASQL[i] == u'-' ? StringView(u"\n") : StringView(u"*/");
        out += ASQL.substr(i, 2);
        i += 2;
        continue;
      }
      const Char c = ASQL[i++];
      // The other kind of quote is plain text inside a literal. A doubled quote, as in 'it''s',
      // closes the literal and reopens it at once, so the state is right again after the pair.
      if (quote ? c == quote : (c == u'\'' || c == u'"')) quote = quote ? 0 : c;
      out += c;
      continue;
    }
    const bool triple = ASQL.compare(i, 3, u"{{{") == 0;
    const StringView close = triple ? StringView(u"}}}") : StringView(u"}}");
    const size_t inner = i + (triple ? 3 : 2);
    const size_t end = ASQL.find(close, inner);
    if (end == StringView::npos) {  // an unclosed tag is text
      out += ASQL.substr(i);
      break;
    }
    const StringView tag = ASQL.substr(i, end + close.size() - i);
    String name = Trim(ASQL.substr(inner, end - inner));
    i = end + close.size();
    // Empty tags, template comments and closing tags without an open section are dropped from the
    // SQL.
    if (name.empty() || name[0] == u'!' || name[0] == u'/') continue;
    if (name[0] == u'#' || name[0] == u'^' || name[0] == u'@') {
      // A section is rendered whole and pasted as one value.
      String sectionName = Trim(StringView(name).substr(name[1] == u'!' ? 2 : 1));
      // Tags are matched by exact text: the end is "{{/name}}" without inner spaces, and a nested
      // section counts only if its opening tag is spelled like this one.
      const String closeTag = u"{{/" + sectionName + u"}}";
      const String openTag = String(tag);
      // Finds the end that belongs to this section. In "{{#a}}x{{#a}}y{{/a}}z{{/a}}" the inner
      // opening raises depth to 2, the first end lowers it to 1, and the second brings it to 0 and
      // sets stop.
      size_t depth = 1, p = i, stop = StringView::npos;
      while (depth > 0) {
        const size_t nextClose = ASQL.find(closeTag, p);
        if (nextClose == StringView::npos) break;
        const size_t nextOpen = ASQL.find(openTag, p);
        if (nextOpen != StringView::npos && nextOpen < nextClose) {
          ++depth;
          p = nextOpen + openTag.size();
        } else if (--depth == 0) {
          stop = nextClose;
        } else {
          p = nextClose + closeTag.size();
        }
      }
      // A section without an end runs to the end of the text.
      const size_t blockEnd = stop == StringView::npos ? ASQL.size() : stop + closeTag.size();
      const StringView block = ASQL.substr(i - tag.size(), blockEnd - (i - tag.size()));
      i = blockEnd;
      // The place where the section stands decides how its output is checked. In plain SQL a list
      // built as "1,2" is refused because of the comma; inside a literal it is accepted.
      paste(Trim(ProcessTemplate(block)), block);
      continue;
    }
    if (name[0] == u'&') name = Trim(StringView(name).substr(1));
    // The tag is rendered in the triple-brace form, whichever form was written. That is Mustache's
    // raw form; HTML escapes would alter the data, and paste does the quoting SQL needs.
    paste(ProcessTemplate(u"{{{" + name + u"}}}"), tag);
  }
  return out;
}

String THtReportDocument::Render() {
  TRenderDepthGuard depth;
  // A second render starts from an empty tree.
  DeleteAllChildren();
  // Has to come before the template is expanded, because the template reads the variables and
  // context attributes set here.
  CalcReportObjects();
  String text = ProcessTemplate(fText);
  THtmlParser parser(std::move(text), false);
  parser.GlobalRoot = this;
  parser.Root = this;
  parser.Encoding = THtmlEncoding::heUTF16;
  // The text is already UTF-16 in memory, so a charset named in a meta tag must not change how it
  // is read.
  parser.IgnoreMetaEncoding = true;
  String prefix;
  bool more = parser.NextItem();
  while (more && parser.TagType == THTMLTokenType::htComment) more = parser.NextItem();
  // Leading "<!...>" items, such as a doctype, are collected as text and put back in front of the
  // output, each on its own line. Comments ahead of them are dropped.
  while (more && parser.TagType == THTMLTokenType::htCustom) {
    prefix += u"<!" + parser.Value + u">\r\n";
    more = parser.NextItem();
    if (more && (parser.TagType == THTMLTokenType::htSpace ||
                 (parser.TagType == THTMLTokenType::htString && Trim(parser.Value).empty())))
      more = parser.NextItem();
  }
  if (more) {
    // The loops above have already read the first token of the content. This makes the parser
    // deliver it again, so the first element is not lost.
    parser.RepeatCurrent = true;
    InternalParse(parser);
  }
  // The object definitions, with their SQL and scripts, are taken out of the tree before it is
  // written.
  if (THtNode* objects = FindNode(u"report-objects")) objects->Parent()->DeleteChild(objects);
  return prefix + OuterHTML();
}

// --- report objects and parameters ----------------------------------------------------------

void THtReportDocument::CalcReportObjects() {
  // Works on a separate parse of the raw text, so the definitions are read with their template
  // tags still in place. Objects run in document order, so a later one can use the results of an
  // earlier one.
  THtmlNode temp;
  temp.Parse(fText);
  auto* objects = static_cast<THtmlNode*>(temp.FindNode(u"report-objects"));
  if (!objects) return;
  const bool allSilent = objects->GetAttribute(u"silent") == u"true";
  for (int32_t i = 0; i < objects->Count(); ++i) {
    THtmlNode* obj = objects->GetNode(i);
    if (obj->Tag() != u"object") continue;
    try {
      RunObject(obj);
    } catch (const std::exception&) {
      if (!allSilent && obj->GetAttribute(u"silent") != u"true") throw;
    }
  }
}

// Builds the values an adapter expects. XML adapters get the context node as their single
// parameter, which becomes their "current" node. Other adapters get one text value per name in the
// SQL, in that order.
std::vector<Variant> THtReportDocument::AdapterParams(THtSQLAdapter* A, StringView SQL,
                                                      const THtNode* Values) {
  std::vector<Variant> params;
  if (dynamic_cast<THtXMLAdapter*>(A)) {
    params.push_back(ObjecttoVariant(ReportContext.get()));
    return params;
  }
  for (const String& name : GetSQLParamNames(SQL)) {
    // A name is looked up as written and then in upper case, so ":id" finds the field "ID" of a
    // packet row. Without a source node the values are empty, but there is still one per name, so
    // positions stay right.
    String v;
    if (Values) {
      v = Values->HasAttribute(name) ? Values->GetAttribute(name)
                                     : Values->GetAttribute(UnicodeUpper(name));
    }
    params.emplace_back(v);
  }
  return params;
}

// Runs one object in fixed stages: requirement, data, value, script. Each stage is optional, and a
// later one sees what the earlier ones stored.
void THtReportDocument::RunObject(THtmlNode* Obj) {
  const String name = Obj->GetAttribute(u"name");
  // Requirement.
  const String requiresText = Obj->GetAttribute(u"requires");
  // The requirement is a template: if it renders to nothing but blanks, the parameters it names
  // count as missing.
  if (!requiresText.empty() && Trim(ProcessTemplate(requiresText)).empty()) {
    const String message = Obj->GetAttribute(u"requires-message");
    throw EHtReportException(message.empty() ? u"Report requires " + requiresText + u" parameters"
                                             : message);
  }
  // Data.
  const String sqlText = Obj->GetAttribute(u"sql");
  if (!sqlText.empty()) {
    const String sql = ProcessSQLTemplate(sqlText);
    const String type = Obj->GetAttribute(u"type");
    THtSQLAdapter* adapter = GetAdapter(type);
    if (!adapter) throw EHtReportException(u"No SQL adapter found for type " + type);
    const std::vector<Variant> params = AdapterParams(adapter, sql, ReportContext.get());
    adapter->RowLimit = RowLimit;
    std::unique_ptr<THtXMLNode> packet = adapter->GetXML(sql, params);
    if (packet) {
      THtXMLNode* rows = packet->NodebyName(u"ROWDATA");
      // A result without rows registers nothing, so the name keeps whatever it stood for before.
      if (rows && rows->Count() > 0) {
        THtXMLNode* first = rows->GetNode(0);
        const THtAttributes* attrs = first->Attributes();
        // A single row with just two attributes, the second named XML, carries a whole document as
        // its value: for ROW="0" XML="<a/>" the variable becomes the parsed <a/> instead of the
        // packet.
        if (rows->Count() == 1 && attrs && attrs->Count() == 2 && attrs->GetName(1) == u"XML") {
          RegisterVariable(name, THtXMLNode::Create(attrs->GetValue(1).ToString()));
        } else {
          // The first row's fields are copied onto the packet itself, so they can be read from the
          // variable directly, without stepping through the rows.
          packet->CopyAttributesFrom(first);
          RegisterVariable(name, std::move(packet));
        }
      }
    }
  }
  // Value.
  const String value = Obj->GetAttribute(u"value");
  if (!value.empty()) {
    TScriptExpression e;
    e.Parse(value);
    THtScriptParser* p = e.Parser();
    // The limits and the name lookup are set on the expression's own parser after parsing and
    // before Calc, which does the evaluation.
    SandboxReportScript(*p, this);
    p->fOnGetVar = [this](TExVariable& V) { ReportGetVar(V); };
    String text = e.Calc().AsString();
    // A result that contains "{{" is treated as a template and expanded before it is stored.
    if (text.find(u"{{") != String::npos) text = ProcessTemplate(text);
    ReportContext->SetAttr(name, text);
  }
  // Script.
  String script;
  // A script child element takes precedence over the script attribute.
  if (THtmlNode* s = ChildByTag(Obj, u"script"))
    script = s->TextContent();
  else
    script = Obj->GetAttribute(u"script");
  if (!script.empty()) {
    // An object without SQL gets an empty node under its name for the script to fill. With SQL
    // this is skipped, as it would replace the data just loaded.
    if (sqlText.empty()) RegisterVariable(name, THtXMLNode::Create(u"<Object/>"));
    THtScriptParser p(script);
    p.FProgramName = FName + u"." + name;
    SandboxReportScript(p, this);
    for (const auto& [vname, node] : Vars) p.SetObj(vname, node);
    for (const auto& [oname, obj] : ReportScriptObjects) p.SetObj(oname, obj);
    p.SetObj(u"report", this);
    p.SetObj(u"context", ReportContext.get());
    // Only the document's own adapter is offered to scripts; the process-wide default is not.
    if (SQLAdapter) p.SetObj(u"adapter", SQLAdapter);
    p.Run();
  }
}

// Moves "name=value" lines into the context for the parameters the report declares; lines for
// undeclared names are ignored. Names are compared exactly.
void THtReportDocument::ApplyParameters(const std::vector<String>& ParamList) {
  THtmlNode temp;
  temp.Parse(fText);
  auto* params = static_cast<THtmlNode*>(temp.FindNode(u"report-params"));
  if (!params) return;
  auto scratch = THtXMLNode::Create(u"<p/>");
  for (int32_t i = 0; i < params->Count(); ++i) {
    THtmlNode* param = params->GetNode(i);
    if (param->Tag() != u"param") continue;
    const String name = param->GetAttribute(u"name");
    String value;
    for (const String& line : ParamList) {
      const size_t eq = line.find(u'=');
      if (eq != String::npos && StringView(line).substr(0, eq) == name) {
        // The first matching line wins, and only its first "=" separates: "filter=a=b" gives
        // "a=b".
        value = line.substr(eq + 1);
        break;
      }
    }
    if (!value.empty()) {
      THtTemplate t(param->GetAttribute(u"template"), ProcessTemplateScript);
      // The parameter's template sees a node with a single attribute, value. With the template
      // "{{value}} km" and the input 5, the context gets "5 km" under the name and the plain 5
      // under the name with "_value" added.
      scratch->SetAttr(u"value", value);
      if (OnGetTemplateVar) t.SetOnGetVariable(OnGetTemplateVar);
      ReportContext->SetAttr(name, t.Render(scratch.get()));
      ReportContext->SetAttr(name + u"_value", value);
    } else if (THtAttributes* a = ReportContext->Attributes()) {
      // A parameter that is missing or empty loses its attribute, so a value from an earlier call
      // does not remain under its name.
      a->ClearAttr(name);
    }
  }
}

void THtReportDocument::LoadSectionObject(THtTemplate* Template, StringView SectionName) {
  // A section name may carry arguments in parentheses; the object is looked up by the part before
  // them.
  const String name(SectionName.substr(0, SectionName.find(u'(')));
  auto* objects = static_cast<THtmlNode*>(FindNode(u"report-objects"));
  if (!objects) return;
  THtmlNode* obj = nullptr;
  for (int32_t i = 0; i < objects->Count() && !obj; ++i)
    if (objects->GetNode(i)->GetAttribute(u"name") == name) obj = objects->GetNode(i);
  if (!obj) return;
  const String sql = obj->GetAttribute(u"sql");
  if (sql.empty()) return;
  const String type = obj->GetAttribute(u"type");
  THtSQLAdapter* adapter = GetAdapter(type);
  if (!adapter) throw EHtReportException(u"No SQL adapter found for type " + type);
  THtContext* ctx = Template ? Template->Context() : nullptr;
  // Values come from the node the template currently stands on, not from the report context, so a
  // query inside a row can use that row's fields.
  const std::vector<Variant> params = AdapterParams(adapter, sql, ctx ? ctx->Context : nullptr);
  std::unique_ptr<THtXMLNode> packet = adapter->GetXML(sql, params);
  if (!packet) return;
  THtXMLNode* rows = packet->NodebyName(u"ROWDATA");
  if (!rows || rows->Count() == 0) return;
  packet->CopyAttributesFrom(rows->GetNode(0));
  // The template gets a plain pointer, so the packet then moves to fOwnedNodes to outlive it. The
  // order matters: after the move, packet is empty.
  if (Template) Template->SetVariable(name, packet.get());
  fOwnedNodes.push_back(std::move(packet));
}

// An empty name gives the document's adapter or else the process default, which may be null. A
// named type gives a new adapter on each call, and the document keeps it until it is destroyed; an
// unknown type gives nullptr.
THtSQLAdapter* THtReportDocument::GetAdapter(StringView AdapterName) {
  if (AdapterName.empty()) return SQLAdapter ? SQLAdapter : DefaultSQLAdapter();
  String type(AdapterName), params;
  const size_t open = AdapterName.find(u'(');
  if (open != StringView::npos) {
    type = String(AdapterName.substr(0, open));
    // For "directory(reports)" the type is "directory" and the parameter text "reports"; the last
    // character is taken to be the closing parenthesis and is cut off.
    params = String(AdapterName.substr(open + 1, AdapterName.size() - open - 2));
  }
  THtSQLAdapterClass cls = FindSQLAdapterClass(type);
  if (!cls) return nullptr;
  std::unique_ptr<THtSQLAdapter> a = cls(params);
  // Must be set before the adapter is used: XML adapters find variables and the context through
  // it, and without it only "current" can be resolved.
  a->Report = this;
  fOwnedAdapters.push_back(std::move(a));
  return fOwnedAdapters.back().get();
}

}  // namespace ht
