// The HTML writers judged by outside readers: Python's html.unescape reads our
// escaped text back, and libxml2's HTML parser (xmllint) accepts our markup without
// a complaint and finds the same text and attribute values in it.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/fast_string.h"
#include "core/encoding/codepage.h"
#include "core/encoding/text_input.h"
#include "core/html/html_node.h"
#include "core/nodes/node_list.h"
#include "test_util.h"

namespace ht {
namespace {

std::string Quote(const std::string& s) {
  return "'" + s + "'";
}

// Every character from TAB to U+FFFF (surrogates and the C0 controls that HTML
// forbids as references left out) and a few outside the basic plane.
String AllCharacters() {
  String s;
  for (char32_t c = 9; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    AppendCodePoint(s, c);
    if (c % 64 == 0) s += u' ';
  }
  for (char32_t c : {0x10000u, 0x1D504u, 0x1F600u, 0x10FFFDu}) AppendCodePoint(s, c);
  return s;
}

TEST(HtmlWriterOracle, PythonUnescapesWhatWeEscape) {
  const std::string text = StringToUtf8(AllCharacters());
  const std::string in = httest::TempFile("escape_in.txt", text);
  for (const char* mode : {"text", "attr", "xml"}) {
    SCOPED_TRACE(mode);
    const std::string escaped =
        httest::RunCommand(httest::Htcli(std::string("html-encode ") + mode + " " + in));
    ASSERT_GT(escaped.size(), text.size());
    // No markup character is left bare: every "&" starts a reference, and there is
    // no "<" or ">" (nor, in attributes, a double quote).
    EXPECT_EQ(escaped.find('<'), std::string::npos);
    EXPECT_EQ(escaped.find('>'), std::string::npos);
    if (std::string(mode) != "text") {
      EXPECT_EQ(escaped.find('"'), std::string::npos);
    }
    const std::string out = httest::TempFile("escape_out.txt", escaped);
    int status = 0;
    const std::string verdict =
        httest::RunCommand(std::string(httest::Python()) +
                               " -c \"import html,sys\n"
                               "a=open(sys.argv[1],encoding='utf-8',newline='').read()\n"
                               "b=open(sys.argv[2],encoding='utf-8',newline='').read()\n"
                               "u=html.unescape(b)\n"
                               "print('same' if u==a else 'differs at %d' % next(i for i in "
                               "range(len(a)) if i>=len(u) or u[i]!=a[i]))\" " +
                               in + " " + out,
                           &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(verdict, "same\n");
  }
}

THtNode* El(THtNode* parent, StringView tag) {
  THtNode* n = parent->CreateChild(&THtmlNode::StaticClass());
  n->SetTag(tag);
  n->TagType = THTMLTokenType::htIdent;
  return n;
}

THtNode* Txt(THtNode* parent, StringView text) {
  THtNode* n = parent->CreateChild(&THtmlNode::StaticClass());
  n->SetContent(String(text));
  return n;
}

// A page with the cases the writer treats specially. Its characters have names that
// HTML 4 knows (libxml2 reads only those) or are written as themselves.
struct TPage {
  THtmlNode root;
  String text =
      u"a < b && c > d \"q\" 'a' \u00A0\u2192\u20AC\u2264 \u0416\u03A9\u2014 \U0001F600 x\ty";
  String value = u"say \"hi\"\t& <go> \u00A0\u2192";
  TPage() {
    THtNode* html = El(&root, u"html");
    THtNode* head = El(html, u"head");
    THtNode* meta = El(head, u"meta");
    meta->SetAttr(u"http-equiv", u"content-type");
    meta->SetAttr(u"content", u"text/html; charset=utf-8");
    Txt(El(head, u"title"), u"T & T");
    THtNode* style = El(head, u"style");
    style->TagType = THTMLTokenType::htStyle;
    style->SetContent(u"p > b { color: red }");
    THtNode* body = El(html, u"body");
    THtNode* p = El(body, u"p");
    p->SetAttr(u"id", u"t");
    Txt(p, text);
    THtNode* form = El(body, u"form");
    THtNode* input = El(form, u"input");
    input->SetAttr(u"type", u"checkbox");
    input->SetAttr(u"checked", u"checked");
    input->SetAttr(u"value", value);
    El(form, u"br");
    El(body, u"div");
    El(body, u"hr");
    THtNode* img = El(body, u"img");
    img->SetAttr(u"src", u"a b.png");
    img->SetAttr(u"alt", u"");
    THtNode* c = El(body, u"!");
    c->TagType = THTMLTokenType::htComment;
    c->SetContent(u" a < b ");
    THtNode* tr = El(El(El(body, u"table"), u"tbody"), u"tr");
    Txt(El(tr, u"td"), u"1");
    Txt(El(tr, u"th"), u"2");
    THtNode* ul = El(body, u"ul");
    for (int i = 0; i < 3; ++i) Txt(El(El(ul, u"li"), u"b"), u"item");
    THtNode* script = El(body, u"script");
    script->TagType = THTMLTokenType::htScript;
    script->SetContent(u"if (a < b && c) document.write('x');");
    THtNode* xbody = El(body, u"div");
    Txt(El(xbody, u"span"), u"nested");
  }
};

TEST(HtmlWriterOracle, XmllintAcceptsOurHtml) {
  TPage page;
  // Written as UTF-8 with the character set in the content-type declaration.
  TFastString compact, formatted;
  compact.Charset = formatted.Charset = u"utf-8";
  page.root.FastInnerHTML(compact);
  bool afterBlock = false;
  page.root.FastFormattedHTML(formatted, 0, 2, afterBlock);
  const std::pair<const char*, String> outputs[] = {{"compact.html", compact.AsString()},
                                                    {"formatted.html", formatted.AsString()}};
  auto xpath = [](const std::string& expr, const std::string& file) {
    return httest::RunCommand("xmllint --html --xpath " + Quote(expr) + " " + file +
                              " 2>/dev/null");
  };
  for (const auto& [name, html] : outputs) {
    SCOPED_TRACE(name);
    const std::string file = httest::TempFile(name, StringToUtf8(html));
    int status = 0;
    EXPECT_EQ(httest::RunCommand("xmllint --html --noout " + file + " 2>&1", &status), "");
    EXPECT_EQ(status, 0);
    // libxml2 reads back the text and the attribute value we wrote (the indented
    // form puts the paragraph's text on a line of its own).
    const std::string text = xpath("string(//p[@id=\"t\"])", file);
    if (std::string(name) == "compact.html")
      EXPECT_EQ(text, StringToUtf8(page.text) + "\n");
    else
      EXPECT_NE(text.find(StringToUtf8(page.text)), std::string::npos) << text;
    EXPECT_EQ(xpath("string(//input/@value)", file), StringToUtf8(page.value) + "\n");
    EXPECT_EQ(xpath("string(//input/@checked)", file), "checked\n");
    EXPECT_EQ(xpath("count(//li/b)", file), "3\n");
    EXPECT_EQ(xpath("string(//title)", file), "T & T\n");
    EXPECT_EQ(xpath("string(//td)", file), "1\n");
  }
}

std::vector<std::string> Corpus() { return httest::DataFiles("html", ".html"); }

std::string XmllintXPath(const std::string& expr, const std::string& file) {
  return httest::RunCommand("xmllint --html --xpath " + Quote(expr) + " " + file + " 2>/dev/null");
}

// libxml2's complaints about an HTML file, less those about element names that its
// HTML 4 tables do not know (article, section, time ...).
std::string XmllintComplaints(const std::string& file) {
  return httest::RunCommand("xmllint --html --noout " + file +
                            " 2>&1 | grep 'parser error' | grep -v 'Tag [A-Za-z0-9]* invalid'");
}

// Pages parsed and written back, compact and indented, are HTML that libxml2 reads
// without a complaint; and libxml2 finds in the compact form what our XPath finds
// (paths without positions: ours count from 0, XPath 1.0 from 1). The files get a
// UTF-8 byte-order mark, from which libxml2 takes the encoding.
TEST(HtmlWriterOracle, XmllintAcceptsParsedPagesWrittenBack) {
  const auto files = Corpus();
  ASSERT_GE(files.size(), 5u);
  const std::string bom = "\xEF\xBB\xBF";
  for (const auto& f : files) {
    SCOPED_TRACE(f);
    const std::string name = std::filesystem::path(f).filename().string();
    std::string compact;
    for (const char* command : {"html", "html-formatted"}) {
      SCOPED_TRACE(command);
      int status = 0;
      const std::string out =
          httest::RunCommand(httest::Htcli(std::string(command) + " " + f), &status);
      ASSERT_EQ(status, 0);
      const std::string file = httest::TempFile(std::string(command) + "_" + name, bom + out);
      EXPECT_EQ(XmllintComplaints(file), "");
      if (std::string(command) == "html") compact = file;
    }
    THtmlNode doc;
    doc.Parse(DecodeTextBytes(httest::ReadFile(compact)));
    for (const char* path :
         {"//p", "//td", "//li", "//a", "//b", "//div", "//input", "//tr[td]", "//ul[li]/li"}) {
      SCOPED_TRACE(path);
      const std::string expr = std::string("count(") + path + ")";
      EXPECT_EQ(XmllintXPath(expr, compact),
                std::to_string(doc.XPath(Utf8ToString(path))->GetCount()) + "\n");
    }
    for (const char* path : {"//a/@href", "//input/@value", "//td", "//p[b]", "//li[a]"}) {
      SCOPED_TRACE(path);
      EXPECT_EQ(XmllintXPath(std::string("string(") + path + ")", compact),
                StringToUtf8(doc.XPathValue(Utf8ToString(path))) + "\n");
    }
  }
}

}  // namespace
}  // namespace ht
