// The HTML tree builder: repairs of malformed markup, depth limit, and the editing
// operations that parse HTML into a tree.
#include <gtest/gtest.h>

#include <functional>

#include "core/html/html_node.h"
#include "core/html/html_parser.h"
#include "core/html/html_tags.h"
#include "core/nodes/node_list.h"

namespace ht {
namespace {

// A compact structural dump: elements as tag[attributes](children), text quoted,
// comments as <!--text-->.
void DumpInto(const THtNode* n, std::string& out) {
  if (n->TagType == THTMLTokenType::htComment) {
    out += "<!--" + StringToUtf8(n->Content()) + "-->";
    return;
  }
  if (n->Tag().empty()) {
    out += "\"" + StringToUtf8(n->Content()) + "\"";
    return;
  }
  out += StringToUtf8(n->Tag());
  if (n->Attributes() && n->Attributes()->Count() > 0) {
    out += "[";
    bool first = true;
    for (const THtAttribute& a : n->Attributes()->List()) {
      if (!first) out += " ";
      first = false;
      out += StringToUtf8(a.Name.Text()) + "=" + StringToUtf8(a.Value);
    }
    out += "]";
  }
  if (!n->Content().empty()) out += "{" + StringToUtf8(n->Content()) + "}";
  if (n->Count() > 0) {
    out += "(";
    for (int32_t i = 0; i < n->Count(); ++i) DumpInto(n->GetNode(i), out);
    out += ")";
  }
}

std::string Children(const THtNode& n) {
  std::string out;
  for (int32_t i = 0; i < n.Count(); ++i) DumpInto(n.GetNode(i), out);
  return out;
}

// Parent and sibling links agree with the child lists everywhere.
void CheckLinks(const THtNode& root) {
  std::vector<const THtNode*> stack{&root};
  while (!stack.empty()) {
    const THtNode* n = stack.back();
    stack.pop_back();
    for (int32_t i = 0; i < n->Count(); ++i) {
      const THtNode* c = n->GetNode(i);
      ASSERT_EQ(c->Parent(), n);
      ASSERT_EQ(c->NextSibling(), i + 1 < n->Count() ? n->GetNode(i + 1) : nullptr);
      stack.push_back(c);
    }
  }
}

std::string Tree(StringView html) {
  THtmlNode root;
  root.Parse(String(html));
  CheckLinks(root);
  return Children(root);
}

int32_t Depth(const THtNode& root) {
  int32_t best = 0;
  std::vector<std::pair<const THtNode*, int32_t>> stack{{&root, 1}};
  while (!stack.empty()) {
    auto [n, d] = stack.back();
    stack.pop_back();
    best = std::max(best, d);
    for (int32_t i = 0; i < n->Count(); ++i) stack.push_back({n->GetNode(i), d + 1});
  }
  return best;
}

TEST(HtmlTreeBuilder, ImpliedCloses) {
  struct Case {
    const char16_t* in;
    const char* out;
  } cases[] = {
      {u"<p>a<p>b", "p(\"a\")p(\"b\")"},
      {u"<ul><li>a<li>b</ul>c", "ul(li(\"a\")li(\"b\"))\"c\""},
      {u"<dl><dt>a<dd>b<dt>c</dl>", "dl(dt(\"a\")dd(\"b\")dt(\"c\"))"},
      {u"<head><title>t</title><div>x", "head(title(\"t\"))div(\"x\")"},
      {u"<head><title>t", "head(title(\"t\"))"},
      {u"<head><meta a=1><body>x", "head(meta[a=1])body(\"x\")"},
      {u"<p>a<hr>b", "p(\"a\"hr\"b\")"},
      {u"<p>a<div>b", "p(\"a\")div(\"b\")"},
      {u"<a href=1>x<a href=2>y", "a[href=1](\"x\")a[href=2](\"y\")"},
      {u"<a>x<table><tr><td><a>y</table>", "a(\"x\"table(tr(td(a(\"y\")))))"},
      {u"<li>a<li>b", "li(\"a\"li(\"b\"))"},  // without a list they nest
      // A list item closes the open item of its list only: the div that groups a
      // term with its value stays open around it, and so do a nested list and a
      // table cell (html5lib's trees).
      {u"<dl><div><dt>a<dd>b</div><div><dt>c<dd>d</div></dl>",
       "dl(div(dt(\"a\")dd(\"b\"))div(dt(\"c\")dd(\"d\")))"},
      {u"<ul><div><li>a<li>b</div></ul>", "ul(div(li(\"a\")li(\"b\")))"},
      {u"<ul><li>a<div>b<li>c</ul>", "ul(li(\"a\"div(\"b\"))li(\"c\"))"},
      {u"<dl><dd><dl><dd>a</dl></dl>", "dl(dd(dl(dd(\"a\"))))"},
      {u"<ul><li><table><tr><td>x<li>y</table></ul>", "ul(li(table(tr(td(\"x\"li(\"y\"))))))"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tree(c.in), c.out) << StringToUtf8(c.in);
}

// The tags a browser closes an open p at (the HTML standard's list) are known to the
// tag table, the builder's own closing set among them; the editor keeps paragraphs
// free of them.
TEST(HtmlTreeBuilder, TagsABrowserClosesAParagraphAt) {
  for (const char16_t* tag :
       {u"address", u"article", u"aside",   u"blockquote", u"center", u"details",  u"dialog",
        u"dir",     u"div",     u"dl",      u"dd",         u"dt",     u"fieldset", u"figcaption",
        u"figure",  u"footer",  u"form",    u"h1",         u"h6",     u"header",   u"hgroup",
        u"hr",      u"li",      u"listing", u"main",       u"menu",   u"nav",      u"ol",
        u"p",       u"pre",     u"section", u"summary",    u"table",  u"ul",       u"xmp"})
    EXPECT_TRUE(htmltags::Has(THtName(tag), htmltags::tfClosesPInBrowsers)) << StringToUtf8(tag);
  for (const char16_t* tag : {u"span", u"a", u"td", u"tr", u"img", u"br", u"b", u"font", u"x"})
    EXPECT_FALSE(htmltags::Has(THtName(tag), htmltags::tfClosesPInBrowsers)) << StringToUtf8(tag);
  for (const char16_t* tag : {u"div", u"ul", u"h3", u"p", u"section"})
    EXPECT_TRUE(htmltags::Has(THtName(tag), htmltags::tfClosesP)) << StringToUtf8(tag);
  for (const char16_t* tag : {u"hr", u"table", u"form", u"li"})
    EXPECT_FALSE(htmltags::Has(THtName(tag), htmltags::tfClosesP)) << StringToUtf8(tag);
}

TEST(HtmlTreeBuilder, Tables) {
  struct Case {
    const char16_t* in;
    const char* out;
  } cases[] = {
      {u"<table><td>x</table>", "table(tr(td(\"x\")))"},
      {u"<table><tr><td>a<td>b<tr><td>c</table>", "table(tr(td(\"a\")td(\"b\"))tr(td(\"c\")))"},
      {u"<table><p>a</table>", "table(tr(td(p(\"a\"))))"},
      {u"<table><tbody><tr><td>a</td></tr></tbody></table>", "table(tbody(tr(td(\"a\"))))"},
      // A footer group opened in an open cell closes the cell and its row, as a
      // body group does; a cell directly in it makes its row there.
      {u"<table><tr><td>a<tfoot><tr><td>b</table>",
       "table(tr(td(\"a\"))tfoot(tr(td(\"b\"))))"},
      {u"<table><td>a<tfoot><td>b</tfoot></table>", "table(tr(td(\"a\"))tfoot(tr(td(\"b\"))))"},
      // Stray elements closed inside a table or a row end up after the table.
      {u"<table><div>x</div><tr><td>1</td></tr></table>", "table(tr(td(\"1\")))div(\"x\")"},
      {u"<table><tr><div>x</div><td>1</table>", "table(tr(td(\"1\")))div(\"x\")"},
      // A void element directly in a tbody is placed just before the table.
      {u"<div><table><tbody><input name=a><tr><td>1</table></div>",
       "div(input[name=a]table(tbody(tr(td(\"1\")))))"},
      // Block content in a row goes into the last cell; other content closes the table.
      {u"<table><tr><td>a<tr><div>b</div></table>", "table(tr(td(\"a\"))tr)div(\"b\")"},
      {u"<table><tr><td>a</td><div>b</div></tr></table>", "table(tr(td(\"a\"div(\"b\"))))"},
      {u"<table><tr><td>a</td><b>b</b></table>", "table(tr(td(\"a\")))b(\"b\")"},
      {u"<table><tr><td>a</td></tr></table>x", "table(tr(td(\"a\")))\"x\""},
      // Captions and column groups are table parts and stay.
      {u"<table><caption>c</caption><colgroup><col></colgroup><tr><td>1</table>",
       "table(caption(\"c\")colgroup(col)tr(td(\"1\")))"},
      {u"<table><tr><td><table><tr><td>in</table>out</table>",
       "table(tr(td(table(tr(td(\"in\")))\"out\")))"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tree(c.in), c.out) << StringToUtf8(c.in);
}

TEST(HtmlTreeBuilder, MisnestedEndTags) {
  struct Case {
    const char16_t* in;
    const char* out;
  } cases[] = {
      {u"<b><i>x</b>y</i>", "b(i(\"x\"))i(\"y\")"},
      {u"<b class=c><u>x</b><!--c-->y", "b[class=c](u(\"x\"))u(<!--c-->\"y\")"},
      {u"<div><span>a</div>b", "div(span(\"a\"))\"b\""},
      {u"<div><span>a</span></div>b", "div(span(\"a\"))\"b\""},
      {u"<span><div>a</span>b</div>c", "span(div(\"a\"\"b\")\"c\")"},  // span does not cross div
      {u"<body><p>a</body>b</html>c", "body(p(\"a\"\"b\"\"c\"))"},     // nor body, nor html
      {u"<p>a</x>b", "p(\"a\"\"b\")"},
      {u"<table><tr><td><b>a</p>b</table>", "table(tr(td(b(\"a\"\"b\"))))"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tree(c.in), c.out) << StringToUtf8(c.in);
}

TEST(HtmlTreeBuilder, OtherItems) {
  EXPECT_EQ(Tree(u"<!DOCTYPE html><!--c--><script>a<b</script><style>p{}</style><?pi x?>"),
            "<!--c-->script{a<b}style{p{}}?{pi x}");
  THtmlNode root;
  root.Parse(u"<![CDATA[x<y]]><!--c-->");
  ASSERT_EQ(root.Count(), 2);
  EXPECT_EQ(root.GetNode(0)->TagType, THTMLTokenType::htCData);
  EXPECT_EQ(root.GetNode(0)->Tag(), u"");
  EXPECT_EQ(root.GetNode(0)->Content(), u"x<y");
  EXPECT_EQ(root.GetNode(1)->Tag(), u"!");
  EXPECT_EQ(root.GetNode(1)->TagType, THTMLTokenType::htComment);
}

TEST(HtmlTreeBuilder, ParseRenamesBareRootToBody) {
  THtmlNode root;
  root.Parse(u"plain text");
  EXPECT_EQ(root.Tag(), u"body");
  EXPECT_EQ(root.TagType, THTMLTokenType::htUnknown);
  EXPECT_EQ(Children(root), "\"plain text\"");
  THtmlNode doc;
  doc.Parse(u"<html><body>x</body></html>");
  EXPECT_EQ(doc.Tag(), u"");
  EXPECT_EQ(Children(doc), "html(body(\"x\"))");
}

TEST(HtmlTreeBuilder, DepthStaysBounded) {
  String html;
  for (int i = 0; i < 300; ++i) html += u"<div>";
  THtmlNode root;
  root.Parse(html);
  EXPECT_EQ(Depth(root), 257);
  // A start tag that would go deeper makes no element: the 44 divs past the limit
  // are not kept, as separate levels or as siblings.
  const THtNode* n = &root;
  int32_t depth = 1;
  while (n->Count() == 1) {
    n = n->GetNode(0);
    ++depth;
  }
  EXPECT_EQ(depth, 257);
  EXPECT_EQ(n->Count(), 0);
  // Their end tags go with them: what follows them lands where it belongs.
  String closed;
  for (int i = 0; i < 300; ++i) closed += u"<div>";
  closed += u"deep";
  for (int i = 0; i < 300; ++i) closed += u"</div>";
  closed += u"<p>after</p>";
  THtmlNode page;
  page.Parse(closed);
  ASSERT_EQ(page.Count(), 2);
  EXPECT_EQ(page.GetNode(1)->Tag(), u"p");
  EXPECT_EQ(page.GetNode(0)->TextContent(), u"deep");
  int32_t nodes = 0;
  for (const THtNode* m = &page; m; m = m->NextNode()) ++nodes;
  EXPECT_EQ(nodes, 1 + 257 + 2);

  // No recursion follows the depth of the input.
  String deep;
  for (int i = 0; i < 100000; ++i) deep += u"<span>";
  THtmlNode big;
  big.Parse(deep + u"x");
  // Text and void elements may still go into the deepest element.
  EXPECT_LE(Depth(big), 258);
  CheckLinks(big);
  // The memory of markup nested without end follows the limit, not the input: no
  // node per level past it.
  int32_t kept = 0;
  for (const THtNode* m = &big; m; m = m->NextNode()) ++kept;
  EXPECT_LE(kept, 260);
  deep.clear();
  for (int i = 0; i < 3000; ++i) deep += u"<div><b>";
  deep += u"x";
  for (int i = 0; i < 3000; ++i) deep += u"</i></div>y";
  big.Parse(deep);
  EXPECT_LE(Depth(big), 258);
  CheckLinks(big);
}

TEST(HtmlTreeBuilder, FragmentsStayInsideTheirNode) {
  // A fragment's implied closes cannot close the node it is added to.
  THtmlNode root;
  root.Parse(u"<ul><li>a</li></ul>");
  auto* ul = static_cast<THtmlNode*>(root.GetNode(0));
  THtmlNode* first = ul->AddHTML(u"<li>b</li><li>c</li>");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Tag(), u"li");
  EXPECT_EQ(Children(root), "ul(li(\"a\")li(\"b\")li(\"c\"))");
  EXPECT_EQ(ul->AddHTML(u""), nullptr);
  // Nor can its stray end tags.
  ul->AddHTML(u"<li>d</ul>e");
  EXPECT_EQ(Children(root), "ul(li(\"a\")li(\"b\")li(\"c\")li(\"d\"\"e\"))");
  CheckLinks(root);
}

TEST(HtmlTreeBuilder, InnerAndOuterHtml) {
  THtmlNode root;
  root.Parse(u"<table id=t><tr><td>old</td></tr></table><p>x</p>");
  auto* table = static_cast<THtmlNode*>(root.GetNode(0));
  table->SetInnerHTML(u"<tr><td>1<td>2</tr><tr><td>3</tr>");
  EXPECT_EQ(Children(root), "table[id=t](tr(td(\"1\")td(\"2\"))tr(td(\"3\")))p(\"x\")");
  auto* row = static_cast<THtmlNode*>(table->GetNode(0));
  row->SetInnerHTML(u"<td>a</td><td>b</td>");
  EXPECT_EQ(Children(*table), "tr(td(\"a\")td(\"b\"))tr(td(\"3\"))");
  auto* para = static_cast<THtmlNode*>(root.GetNode(1));
  para->SetInnerHTML(u"<B>bold</B> <p>q");
  EXPECT_EQ(Children(*para), "b(\"bold\")\" \"p(\"q\")");

  para->SetOuterHTML(u"<!DOCTYPE x> <section class=s>inside</section>after");
  EXPECT_EQ(Children(root),
            "table[id=t](tr(td(\"a\")td(\"b\"))tr(td(\"3\")))section[class=s](\"inside\")");
  para->SetOuterHTML(u"just text");
  EXPECT_EQ(para->Tag(), u"");
  EXPECT_EQ(para->Count(), 0);
  CheckLinks(root);
}

TEST(HtmlTreeBuilder, InnerText) {
  THtmlNode root;
  root.Parse(u"<p>old<b>x</b></p><div><b>y</b>z</div>");
  auto* p = static_cast<THtmlNode*>(root.GetNode(0));
  THtNode* text = p->GetNode(0);
  p->SetInnerText(u"<new>");
  EXPECT_EQ(p->Count(), 1);
  EXPECT_EQ(p->GetNode(0), text);  // the first text node is kept
  EXPECT_EQ(text->Content(), u"<new>");
  auto* div = static_cast<THtmlNode*>(root.GetNode(1));
  div->SetInnerText(u"t");
  EXPECT_EQ(Children(*div), "\"t\"");
}

TEST(HtmlTreeBuilder, Attributes) {
  THtmlNode n(u"x");
  n.ParseAttributes(u"A=1 b='two' checked");
  EXPECT_EQ(n.GetAttribute(u"a"), u"1");
  EXPECT_EQ(n.GetAttribute(u"b"), u"two");
  EXPECT_EQ(n.GetAttribute(u"checked"), u"checked");
}

TEST(HtmlTreeBuilder, MovingChildren) {
  THtmlNode root;
  root.Parse(u"<div>a<b>b</b>c</div><p>p</p>");
  auto* div = static_cast<THtmlNode*>(root.GetNode(0));
  auto* p = static_cast<THtmlNode*>(root.GetNode(1));
  div->MoveChildrento(p, 0);
  EXPECT_EQ(Children(root), "divp(\"a\"b(\"b\")\"c\"\"p\")");
  CheckLinks(root);
  p->MoveNode(static_cast<THtmlNode*>(p->GetNode(3)), static_cast<THtmlNode*>(p->GetNode(0)));
  EXPECT_EQ(Children(*p), "\"p\"\"a\"b(\"b\")\"c\"");
  p->MoveChildrentoParent(false);
  EXPECT_EQ(Children(root), "divp\"p\"\"a\"b(\"b\")\"c\"");
  CheckLinks(root);
  auto* b = static_cast<THtmlNode*>(root.GetNode(4));
  EXPECT_THROW(root.MoveChildrento(static_cast<THtmlNode*>(b->GetNode(0)), 0), EInvalidOperation);
  EXPECT_THROW(root.MoveNode(b, static_cast<THtmlNode*>(b->GetNode(0))), EListError);
}

TEST(HtmlTreeBuilder, RepairsThatWouldLoseTheRest) {
  // A cell closed after a paragraph put straight into a table keeps its row open.
  EXPECT_EQ(Tree(u"<table><p>a<td>b</table>c"), "table(tr(td(p(\"a\"))td(\"b\")))\"c\"");
  EXPECT_EQ(Tree(u"<table><p>a</td>b</table>c"), "table(tr(td(p(\"a\"))\"b\"))\"c\"");
}

}  // namespace
}  // namespace ht
