// The report document: rendering, report objects, variables and parameters.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/string.h"
#include "core/html/html_node.h"
#include "reports/barcodes/barcode_element.h"
#include "reports/document/report_document.h"
#include "reports/document/report_elements.h"
#include "script/script_expression.h"
#include "script/script_parser.h"
#include "test_util.h"

using namespace ht;
using httest::U8;

namespace {

// Takes THtReportDocument from template text to rendered text and compares exact strings. The
// usual path is CreatefromString, then values set on ReportContext, then Render, which works out
// the report objects so that their results can fill the {{...}} tags. RenderText and RenderError
// wrap this path for the tables of cases; later tests call ProcessSQLTemplate, ReportGetVar or
// ApplyParameters directly. SQL objects get their packets from TFixedAdapter, whose static state
// outlives a test, so both tests that use it set Packet before anything else reads it.
const char16_t* kLabel =
    u"<!-- c --><!DOCTYPE html><div id=\"main\" printwidth=\"58\" printheight=\"40\">"
    u"<barcode code=\"{{barcode}}\" type=\"auto\" height=\"30\"/><qrcode code=\"{{barcode}}\" "
    u"width=\"80\"/><p>{{name}}</p></div>";

// Parses a new document on each call, so no variable or attribute carries over from one case to
// the next.
std::string RenderText(StringView tpl, std::vector<std::pair<String, String>> ctx = {}) {
  auto d = THtReportDocument::CreatefromString(tpl);
  for (auto& [k, v] : ctx) d->ReportContext->SetAttr(k, v);
  return U8(d->Render());
}

// The message of the exception Render raises; "" when it raises none.
std::string RenderError(StringView tpl, std::vector<std::pair<String, String>> ctx = {}) {
  try {
    RenderText(tpl, std::move(ctx));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(ReportDocument, LabelRoad) {
  auto d = THtReportDocument::CreatefromString(kLabel);
  // The last digit is a valid EAN-13 check digit: 4*1 + 6*3 = 22, and 8 more makes 30. With type
  // auto this gives the 95 modules seen in the viewbox below.
  d->ReportContext->SetAttr(u"barcode", u"4600000000008");
  d->ReportContext->SetAttr(u"name", u"Футболка");
  const std::string out = U8(d->Render());
  EXPECT_TRUE(out.starts_with("<!DOCTYPE html>\r\n<div id=\"main\"")) << out;
  EXPECT_NE(out.find("viewbox=\"0 0 95 30\""), std::string::npos) << out;
  // The template gives the qrcode only a width; the height follows it.
  EXPECT_NE(out.find("width=\"80\" height=\"80\""), std::string::npos) << out;
  EXPECT_NE(out.find("<p>Футболка</p>"), std::string::npos) << out;
  EXPECT_EQ(out.find("<barcode"), std::string::npos);
  EXPECT_EQ(out.find("<qrcode"), std::string::npos);
  EXPECT_EQ(out.find("c -->"), std::string::npos);
  // A second render clears the tree and gives the same text.
  EXPECT_EQ(U8(d->Render()), out);
}

TEST(ReportDocument, PlainTemplatesAndDeclarations) {
  // A doctype is followed by exactly one CR LF in the output: a single LF in the template becomes
  // one here, and the label template above, with no break at all, gets one too. A name that is not
  // in the context renders as nothing.
  struct Case {
    const char16_t* tpl;
    const char* out;
  } cases[] = {
      {u"<p>a<b>b</b></p>", "<p>a<b>b</b></p>"},
      {u"<!--x--><!--y--><p>1</p>", "<p>1</p>"},
      {u"<!DOCTYPE html>\n<p>1</p>", "<!DOCTYPE html>\r\n<p>1</p>"},
      {u"", ""},
      {u"<p>{{missing}}</p>", "<p></p>"},
      {u"<report-objects><object name=\"a\" value=\"1\"/></report-objects><p>{{a}}</p>",
       "<p>1</p>"},
  };
  for (const Case& c : cases) EXPECT_EQ(RenderText(c.tpl), c.out) << U8(c.tpl);
}

// A script object can be used by name in its own script, where its Tag is Object, and what the
// script sets on it is read as {{o.k}}. A script can also write to context, which later tags see
// as plain names.
TEST(ReportDocument, ReportObjects) {
  // A value is an expression whose result is filled as a template again: '{{'+'w}}' yields {{w}},
  // which then becomes deep. Context attributes can be used in it by name, so barcode+'!' gives
  // 46!.
  struct Case {
    const char16_t* tpl;
    // For requires, an attribute that is present but empty counts as missing. That ends Render
    // with requires-message or the default text. With silent, on the object or on the whole list,
    // only that object is skipped: {{a}} stays empty although it has a value, and b still gives 7.
    std::vector<std::pair<String, String>> ctx;
    const char* out;    // the render, when it succeeds
    const char* error;  // else its message
  } cases[] = {
      {u"<report-objects><object name=\"v\" value=\"2+3\"/></report-objects>{{v}}", {}, "5", ""},
      {u"<report-objects><object name=\"v\" value=\"'{{'+'w}}'\"/></report-objects>{{v}}",
       {{u"w", u"deep"}},
       "deep",
       ""},
      {u"<report-objects><object name=\"v\" value=\"barcode+'!'\"/></report-objects>{{v}}",
       {{u"barcode", u"46"}},
       "46!",
       ""},
      {u"<report-objects><object name=\"a\" requires=\"{{barcode}}\"/></report-objects>x",
       {{u"barcode", u""}},
       "",
       "Report requires {{barcode}} parameters"},
      {u"<report-objects><object name=\"a\" requires=\"{{barcode}}\" requires-message=\"Нет "
       u"штрихкода\"/></report-objects>x",
       {},
       "",
       "Нет штрихкода"},
      {u"<report-objects><object name=\"a\" requires=\"{{barcode}}\" silent=\"true\" "
       u"value=\"1\"/></report-objects>x{{a}}",
       {},
       "x",
       ""},
      {u"<report-objects silent=\"true\"><object name=\"a\" requires=\"{{barcode}}\"/>"
       u"<object name=\"b\" value=\"7\"/></report-objects>{{b}}",
       {},
       "7",
       ""},
      {u"<report-objects><object name=\"a\" requires=\"{{barcode}}\"/></report-objects>x",
       {{u"barcode", u"1"}},
       "x",
       ""},
      {u"<report-objects><object name=\"a\" sql=\"select 1\" type=\"nosuch\"/></report-objects>",
       {},
       "",
       "No SQL adapter found for type nosuch"},
      {u"<report-objects><object name=\"o\" script=\"o.SetAttr('k', 'v');\"/></report-objects>"
       u"{{o.k}}",
       {},
       "v",
       ""},
      {u"<report-objects><object name=\"o\"><script>o.SetAttr('t', o.Tag);</script></object>"
       u"</report-objects>{{o.t}}",
       {},
       "Object",
       ""},
      {u"<report-objects><object name=\"o\" script=\"context.SetAttr('z', '9');\"/>"
       u"</report-objects>{{z}}",
       {},
       "9",
       ""},
  };
  for (const Case& c : cases) {
    // A case expects a failure just when error is not empty, so out is ignored for those.
    if (*c.error)
      EXPECT_EQ(RenderError(c.tpl, c.ctx), c.error) << U8(c.tpl);
    else
      EXPECT_EQ(RenderText(c.tpl, c.ctx), c.out) << U8(c.tpl);
  }
}

namespace {

// An adapter whose packet is fixed text (the SQL it was given is kept).
class TFixedAdapter : public THtSQLAdapter {
 public:
  explicit TFixedAdapter(const String& p) : THtSQLAdapter(p) {}
  // Same duty as in any adapter subclass: the load has to end while the overridden GetXML can
  // still be called.
  ~TFixedAdapter() override { StopLoad(); }
  // Replaces the whole fetch, so no data set is created and the packet text is parsed as it
  // stands. An empty Packet gives null, the answer of a query without a result.
  std::unique_ptr<THtXMLNode> GetXML(const String& SQL, std::span<const Variant> P) override {
    LastSQL() = SQL;
    // The span only refers to the caller's values; they are copied so that a test can look at them
    // after Render has returned.
    LastParams().assign(P.begin(), P.end());
    if (Packet().empty()) return nullptr;
    return THtXMLNode::Create(Packet());
  }
  // Static because the document creates the adapter through the registered factory, and the test
  // never holds the instance. The same goes for LastSQL and LastParams.
  static String& Packet() {
    static String p;
    return p;
  }
  static String& LastSQL() {
    static String s;
    return s;
  }
  static std::vector<Variant>& LastParams() {
    static std::vector<Variant> p;
    return p;
  }
};

// Ties type="fixed" to TFixedAdapter. Both tests that need the type call this, so either can run
// alone.
void RegisterFixed() {
  RegisterSQLAdapterClass(u"fixed",
                          [](const String& p) { return std::make_unique<TFixedAdapter>(p); });
}

}  // namespace

TEST(ReportDocument, PacketsFromAdapters) {
  RegisterFixed();
  const String tpl =
      u"<report-objects><object name=\"d\" sql=\"select * from t where a=:a and b=:B\" "
      u"type=\"fixed\"/></report-objects>{{#d}}[{{X}}]{{/d}}/{{d.X}}";
  // One row with an XML column: the column's document becomes the variable.
  TFixedAdapter::Packet() =
      u"<DATAPACKET><ROWDATA><R ROW=\"0\" XML=\"&lt;doc&gt;&lt;i k=&quot;1&quot;/&gt;&lt;i "
      u"k=&quot;2&quot;/&gt;&lt;/doc&gt;\"/></ROWDATA></DATAPACKET>";
  {
    auto d = THtReportDocument::CreatefromString(
        u"<report-objects><object name=\"doc\" sql=\"q\" type=\"fixed\"/></report-objects>"
        u"{{#doc}}{{k}}{{/doc}}");
    // The section runs once for each child of doc, so the two i nodes with k 1 and 2 give 12.
    EXPECT_EQ(U8(d->Render()), "12");
    ASSERT_NE(d->FindVariable(u"DOC"), nullptr);
    EXPECT_EQ(U8(d->FindVariable(u"doc")->Tag()), "doc");
  }
  // Rows: the first row's values also sit on the packet.
  TFixedAdapter::Packet() =
      u"<DATAPACKET><METADATA/><ROWDATA><R ROW=\"0\" X=\"1\"/><R ROW=\"1\" "
      u"X=\"2\"/></ROWDATA></DATAPACKET>";
  auto d = THtReportDocument::CreatefromString(tpl);
  d->ReportContext->SetAttr(u"a", u"x");
  d->ReportContext->SetAttr(u"B", u"y");
  // The section prints one bracket for each row; {{d.X}} after the slash reads the copy on the
  // packet itself, which comes from row 0.
  EXPECT_EQ(U8(d->Render()), "[1][2]/1");
  EXPECT_EQ(U8(d->FindVariable(u"d")->GetAttribute(u"X")), "1");
  // :a and :B reach the adapter as bound values in the order of the SQL text, taken from the
  // context attributes of the same names.
  ASSERT_EQ(TFixedAdapter::LastParams().size(), 2u);
  EXPECT_EQ(U8(TFixedAdapter::LastParams()[0].AsString()), "x");
  EXPECT_EQ(U8(TFixedAdapter::LastParams()[1].AsString()), "y");
  // No rows: no variable.
  TFixedAdapter::Packet() = u"<DATAPACKET><METADATA/><ROWDATA/></DATAPACKET>";
  auto e = THtReportDocument::CreatefromString(tpl);
  e->Render();
  EXPECT_EQ(e->FindVariable(u"d"), nullptr);
}

TEST(ReportDocument, SqlTemplateValues) {
  RegisterFixed();
  // With an empty packet the adapter returns null, so rows left by another test cannot play a part
  // here.
  TFixedAdapter::Packet() = u"";
  // The place of the tag decides how its value is treated. Inside '...' each single quote is
  // doubled, inside "..." each double quote, so x' or '1'='1 stays one literal. Outside quotes
  // nothing is escaped and the value has to look like a number or a name: -12.5 and
  // schema.Товары_1 pass, while 1; drop table t is refused. Triple braces do not get round this
  // check.
  struct Case {
    const char16_t* sql;
    // Values are not HTML-encoded on this path: a&b< inside a literal reaches the SQL unchanged.
    const char16_t* value;
    const char* result;  // the SQL the adapter gets, or the error
  } cases[] = {
      {u"select * from t where a='{{v}}'", u"x' or '1'='1",
       "select * from t where a='x'' or ''1''=''1'"},
      {u"select * from t where a=\"{{v}}\"", u"a\"b'", "select * from t where a=\"a\"\"b'\""},
      {u"select * from t where a={{v}}", u"1; drop table t", "Unsafe value in SQL template: {{v}}"},
      {u"select * from t where a={{{v}}}", u"1 or 1=1", "Unsafe value in SQL template: {{{v}}}"},
      {u"select * from t where a={{v}}", u"-12.5", "select * from t where a=-12.5"},
      {u"select * from {{v}}", u"schema.Товары_1", "select * from schema.Товары_1"},
      {u"select '{{v}}' || {{v}}", u"ab", "select 'ab' || ab"},
      {u"select 'it''s {{v}}'", u"'", "select 'it''s '''"},
      {u"select {{v}}", u"a&b", "Unsafe value in SQL template: {{v}}"},
      {u"select '{{v}}'", u"a&b<", "select 'a&b<'"},
      {u"select 1{{! note }}", u"", "select 1"},
      {u"select {{#v}}x{{/v}}", u"true", "select x"},
      // Quotes in comments open no literal.
      {u"-- it's\nselect {{v}}", u"1 or 1=1", "Unsafe value in SQL template: {{v}}"},
      {u"/* ' */ select {{v}} -- '", u"1 or 1=1", "Unsafe value in SQL template: {{v}}"},
      {u"-- {{v}} '\nselect {{v}}", u"a b", "Unsafe value in SQL template: {{v}}"},
      {u"select '--{{v}}' /* {{v}} */", u"x", "select '--x' /* x */"},
  };
  for (const Case& c : cases) {
    auto d = THtReportDocument::CreatefromString(
        u"<report-objects><object name=\"d\" type=\"fixed\"/></report-objects>");
    d->ReportContext->SetAttr(u"v", c.value);
    std::string got;
    try {
      // Only EHtReportException counts as a refusal; another exception type escapes and fails the
      // test.
      got = U8(d->ProcessSQLTemplate(c.sql));
    } catch (const EHtReportException& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.result) << U8(c.sql);
  }
  // Through a report object: the unsafe value stops Render.
  auto d = THtReportDocument::CreatefromString(
      u"<report-objects><object name=\"d\" sql=\"select * from t where a={{v}}\" "
      u"type=\"fixed\"/></report-objects>");
  // Outside quotes this text would end the statement and start a second one, so Render has to
  // throw instead of going on.
  d->ReportContext->SetAttr(u"v", u"1; drop table t");
  EXPECT_THROW(d->Render(), EHtReportException);
}

TEST(ReportDocument, Variables) {
  auto d = THtReportDocument::CreatefromString(u"");
  // Evaluates one expression with names resolved by ReportGetVar, without rendering a template.
  auto value = [&](StringView expr) {
    TScriptExpression e;
    e.Parse(expr);
    // Has to be set before Calc, which asks this handler for the value of each name it meets.
    e.Parser()->fOnGetVar = [&](TExVariable& V) { d->ReportGetVar(V); };
    return U8(e.Calc().AsString());
  };
  // An attribute stored in all upper or all lower case is found however the expression spells it.
  // One stored as Barcode is not found for barcode and reads as an empty string.
  d->ReportContext->SetAttr(u"BARCODE", u"upper");
  EXPECT_EQ(value(u"barcode"), "upper");
  EXPECT_EQ(value(u"Barcode"), "upper");
  // Cleared so that the next lookup can succeed only through the lower-case attribute.
  d->ReportContext->Attributes()->ClearAttr(u"BARCODE");
  d->ReportContext->SetAttr(u"barcode", u"lower");
  EXPECT_EQ(value(u"BarCode"), "lower");
  d->ReportContext->Attributes()->ClearAttr(u"barcode");
  d->ReportContext->SetAttr(u"Barcode", u"mixed");
  EXPECT_EQ(value(u"barcode"), "");
  // A variable shadows the context attribute of its name.
  d->ReportContext->SetAttr(u"items", u"text");
  EXPECT_EQ(value(u"items"), "text");
  auto items = THtXMLNode::Create(u"<items n=\"3\"/>");
  // Kept because the unique_ptr is given away below; it is used only to compare addresses, never
  // to reach the node.
  THtXMLNode* itemsNode = items.get();
  d->RegisterVariable(u"Items", std::move(items));
  EXPECT_EQ(value(u"items.GetAttribute('n')"), "3");
  // A second registration (any case) keeps one entry with the last node.
  auto second = THtXMLNode::Create(u"<items n=\"4\"/>");
  // second goes on owning the node, so false tells the document not to take it over.
  d->RegisterVariable(u"ITEMS", second.get(), false);
  EXPECT_EQ(d->Vars.size(), 1u);
  EXPECT_EQ(d->FindVariable(u"items"), second.get());
  EXPECT_NE(d->FindVariable(u"items"), itemsNode);
  EXPECT_EQ(value(u"items.GetAttribute('n')"), "4");
}

namespace {

// Gives the DataPacket tag a class that differs from the THtmlNode fallback.
class TTestPacketElement : public THtmlNode {
  HT_NODE_CLASS(TTestPacketElement);
};
HT_NODE_CLASS_IMPL(TTestPacketElement, THtmlNode)

}  // namespace

TEST(ReportDocument, ElementClasses) {
  // An unregistered tag yields THtmlNode, so this registers only if nothing holds the name yet and
  // leaves an existing class in place.
  if (ReportElementClasses().GetElementClass(u"datapacket") == &THtmlNode::StaticClass())
    RegisterReportElementClass(u"DataPacket", &TTestPacketElement::StaticClass());
  THtReportDocument d;
  // Read back from the registry rather than assumed to be TTestPacketElement, since another class
  // may already hold the tag.
  const THtNodeClassInfo* packet = ReportElementClasses().GetElementClass(u"datapacket");
  EXPECT_NE(packet, &THtmlNode::StaticClass());
  EXPECT_EQ(d.GetElementClass(u"DataPacket", nullptr), packet);
  EXPECT_EQ(d.GetElementClass(u"BARCODE", nullptr), &TBarcodeElement::StaticClass());
  EXPECT_EQ(d.GetElementClass(u"div", nullptr), &THtmlNode::StaticClass());
}

TEST(ReportDocument, RunHtReport) {
  auto run = [](const std::string& script) {
    THtScriptParser p(Utf8ToString(script));
    p.Restricted = true;  // an outside template's script may still render reports
    p.Run();
    return U8(p.GetVar(u"x").AsString());
  };
  InitReportEngine();
  // The attributes on the root of the second argument become the inner report's context, so x="1"
  // fills {{x}}.
  EXPECT_EQ(run("x := runhtreport('<p>{{x}}</p>', '<p x=\"1\"/>');"), "<p>1</p>");
  // Without parameters the context holds only the default style.
  EXPECT_EQ(run("x := runhtreport('<style>{{{defaultstyle}}}</style>', '');"),
            "<style>" + U8(ReportDefaultStyle()) + "</style>");
  EXPECT_EQ(run("x := runhtreport('[{{x}}{{y}}]', '');"), "[]");
}

TEST(ReportDocument, NestingStops) {
  // A template that passes itself on renders 16 levels, then stops.
  const String loop =
      u"<report-objects><object name=\"v\" value=\"runhtreport(self, '&lt;p self=&quot;' + "
      u"HTMLEncodeAttr(self) + '&quot;/&gt;')\"/></report-objects>";
  auto e = THtReportDocument::CreatefromString(loop);
  // Seeds the first level; deeper ones receive self through the XML they are passed.
  e->ReportContext->SetAttr(u"self", loop);
  try {
    e->Render();
    // FAIL returns from the test instead of throwing, so the handler below does not catch it.
    FAIL() << "no error";
  } catch (const EHtReportException& ex) {
    EXPECT_NE(std::string(ex.what()).find("nested too deeply"), std::string::npos) << ex.what();
  }
}

TEST(ReportDocument, ScriptProfile) {
  const std::string file = httest::TempFile("report_profile.txt", "secret");
  const String tpl =
      Utf8ToString("<report-objects><object name=\"v\" value=\"LoadFileToStr('" + file +
                   "')\"/><object name=\"s\" script=\"context.SetAttr('e', FileExists('" + file +
                   "'));\"/></report-objects>{{v}}|{{e}}");
  // An outside template cannot read files, neither in values nor in scripts.
  auto d = THtReportDocument::CreatefromString(tpl);
  EXPECT_THROW(d->Render(), std::exception);
  // In tpl the value object comes first and its error already ends Render; the refusal of
  // FileExists in a script needs a template without it.
  const String scriptOnly =
      Utf8ToString("<report-objects><object name=\"s\" script=\"context.SetAttr('e', FileExists('" +
                   file + "'));\"/></report-objects>{{e}}");
  EXPECT_NE(RenderError(scriptOnly).find("FileExists is not available to documents"),
            std::string::npos);
  // A trusted one can.
  auto t = THtReportDocument::CreatefromString(tpl);
  // Lifts the limit for values and scripts alike: the first object yields the file's text and the
  // second the word True.
  t->Trusted = true;
  EXPECT_EQ(U8(t->Render()), "secret|True");
  // Or a host allows a name.
  auto a = THtReportDocument::CreatefromString(scriptOnly);
  // Opens just this one function while Trusted stays off; the template needs no other restricted
  // name.
  a->AllowedNames.push_back(u"FileExists");
  EXPECT_EQ(U8(a->Render()), "True");
}

TEST(ReportDocument, ApplyParameters) {
  auto d = THtReportDocument::CreatefromString(
      u"<report-params><param name=\"from\" template=\"с {{value}}\"/><param name=\"to\"/>"
      u"</report-params>{{from}}/{{from_value}}/{{to}}");
  d->ReportContext->SetAttr(u"to", u"old");
  // from passes through its own template, giving с 2024-01-01, while the bare text is kept as
  // from_value. to is declared but not supplied, so its old value is removed.
  d->ApplyParameters({u"from=2024-01-01"});
  EXPECT_EQ(U8(d->ProcessTemplate(u"{{from}}/{{from_value}}/{{to}}")), "с 2024-01-01/2024-01-01/");
  // An empty attribute would render just like a missing one, so the removal is checked separately.
  EXPECT_FALSE(d->ReportContext->HasAttribute(u"to"));
}

TEST(ReportDocument, SqlParamNames) {
  // A name is listed once, at its first use and in that spelling, and repeats are matched without
  // regard to case: :A, :a gives only A. Brackets, commas and spaces end a name.
  struct Case {
    const char16_t* sql;
    std::vector<String> names;
  } cases[] = {
      {u"select * from t where a=:from and b<:to or c=:from", {u"from", u"to"}},
      {u"select :A, :a,:b(:c)", {u"A", u"b", u"c"}},
      {u"select 1", {}},
      {u"where x=[:p]\r\n and y in (:q,:p)", {u"p", u"q"}},
  };
  for (const Case& c : cases) EXPECT_EQ(GetSQLParamNames(c.sql), c.names) << U8(c.sql);
}

TEST(ReportDocument, CreatefromFile) {
  // The first three bytes are the UTF-8 byte order mark, which must not show up in the rendered
  // text.
  const std::string path = httest::TempFile("report_file.html", "\xEF\xBB\xBF<p>{{name}}</p>");
  auto d = THtReportDocument::CreatefromFile(Utf8ToString(path));
  d->ReportContext->SetAttr(u"name", u"Имя");
  EXPECT_EQ(U8(d->Render()), "<p>Имя</p>");
}

TEST(ReportDocument, ScriptClass) {
  InitReportEngine();
  // A script builds, fills and renders a document through the class itself, even with Restricted
  // set.
  THtScriptParser p(
      u"d := THtReportDocument.Create(); d.Parse('<b>{{k}}</b>'); "
      u"d.ReportContext.SetAttr('k', 'v'); x := d.Render(); "
      u"c := HSBtoRGBColor(0, 100, 100);");
  p.Restricted = true;
  p.Run();
  EXPECT_EQ(U8(p.GetVar(u"x").AsString()), "<b>v</b>");
  // Hue 0 at full saturation and brightness is pure red; the mask leaves out anything above the 24
  // colour bits.
  EXPECT_EQ(p.GetVar(u"c").AsInt64() & 0xFFFFFF, 0xFF0000 & 0xFFFFFF);
}
