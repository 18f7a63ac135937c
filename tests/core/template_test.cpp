// The template engine: tokenizing and parsing, substitutions and escaping, sections
// over node lists, formats, functions, host events, failures and threads.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/base/datetime.h"
#include "core/nodes/node_list.h"
#include "core/templates/template.h"
#include "core/templates/template_functions.h"
#include "core/values/format.h"
#include "core/values/format_settings.h"
#include "test_util.h"

namespace ht {
namespace {

using TNode = THtXMLNode;

// A node description for building context trees: tag (empty for a text node),
// attributes, own content, children.
struct N {
  String Tag;
  std::vector<std::pair<String, String>> Attrs = {};
  // Children come before the content because most nodes have none: a leaf with text is written
  // {u"size", {}, {}, u"XL"}.
  std::vector<N> Kids = {};
  String Content = {};
};

// The parent creates the node, and the children are added by recursion in the order of Kids, which
// is the order sections later iterate in.
TNode* AddTo(TNode* Parent, const N& d) {
  TNode* node = static_cast<TNode*>(Parent->CreateChild(&TNode::StaticClass()));
  node->SetTag(d.Tag);
  node->TagType = d.Tag.empty() ? THTMLTokenType::htUnknown : THTMLTokenType::htIdent;
  node->SetContent(d.Content);
  for (const auto& [k, v] : d.Attrs) node->SetAttr(k, v);
  for (const N& kid : d.Kids) AddTo(node, kid);
  return node;
}

// The root has no parent to create it, so the steps of AddTo are repeated on a node the caller
// owns. Tests work with raw pointers into this tree and must keep the returned pointer alive
// meanwhile.
std::unique_ptr<TNode> Build(const N& d) {
  auto root = std::make_unique<TNode>();
  root->SetTag(d.Tag);
  root->TagType = THTMLTokenType::htIdent;
  root->SetContent(d.Content);
  for (const auto& [k, v] : d.Attrs) root->SetAttr(k, v);
  for (const N& kid : d.Kids) AddTo(root.get(), kid);
  return root;
}

// Renders text over ctx. Every render here is checked once more as UTF-8, which
// must be the UTF-8 form of the UTF-16 text.
String Render(StringView text, TNode* ctx, bool json = false) {
  THtTemplate t(text);
  // The mode is set after parsing and before the first render, so it governs how values are
  // escaped, not how the text is split.
  t.SetJSONMode(json);
  const String r = t.Render(ctx);
  // When the first render throws, this line is not reached, so tests that expect an exception see
  // the one from the UTF-16 render.
  EXPECT_EQ(t.RenderUTF8(ctx), StringToUtf8(r)) << StringToUtf8(text);
  return r;
}

// A label list: <list title="Goods"><item name="a" price="1.5"/>...</list>
std::unique_ptr<TNode> Labels() {
  // The last price is deliberately no number, so formats over this list also meet a value they
  // cannot convert.
  return Build({u"list",
                {{u"title", u"Goods"}},
                {{u"item", {{u"name", u"a"}, {u"price", u"1.5"}}},
                 {u"item", {{u"name", u"b"}, {u"price", u"2"}}},
                 {u"item", {{u"name", u"c"}, {u"price", u"x"}}}}});
}

// Pins the process's default format settings for the test and restores them.
class TemplateFormatTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = DefaultFormatSettings();
    // Starting from the invariant settings makes the results independent of the machine's locale.
    // The two changed separators are what give "3,50" and "1 234 567,89" in the tests below.
    FormatSettings fs = FormatSettings::Invariant();
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u' ';
    SetDefaultFormatSettings(fs);
  }
  void TearDown() override { SetDefaultFormatSettings(saved_); }

 private:
  FormatSettings saved_;
};

// ---------------------------------------------------------------------------
// Tokenizer and parser

TEST(TemplateTokenizer, SplitsTagsTextAndRawElements) {
  struct Tok {
    int kind;
    String text;
  };
  const auto tokens = [](StringView s, bool script) {
    THtTemplateTokenizer tp(s);
    // Set before the first NextToken call, since it decides whether a script element is one raw
    // token or is searched for tags.
    tp.ProcessScript = script;
    std::vector<Tok> r;
    while (tp.NextToken()) r.push_back({int(tp.Token), tp.TokenText});
    // Once NextToken has returned false, the input must be used up.
    EXPECT_TRUE(tp.Empty);
    return r;
  };
  const auto t1 = tokens(u"a{{b}}c{{{d}}}e{{x}y}}", false);
  ASSERT_EQ(t1.size(), 6u);
  // The kinds checked here are 2 for plain text, 0 for a double-brace tag, 1 for a triple-brace
  // tag and, further down, 3 for a raw element.
  EXPECT_EQ(t1[0].kind, 2);
  EXPECT_EQ(t1[0].text, u"a");
  EXPECT_EQ(t1[1].kind, 0);
  EXPECT_EQ(t1[1].text, u"b");
  EXPECT_EQ(t1[3].kind, 1);
  EXPECT_EQ(t1[3].text, u"d");
  EXPECT_EQ(t1[5].text, u"x}y");  // a single "}" does not close a tag

  // A raw element runs to its closing tag (any case); "<template-" in any case at
  // a token start, "<script" only in exact case.
  const auto t2 =
      tokens(u"x<script type=a>{{no}}</SCRIPT>{{y}}<Template-z>{{q}}</template-Z>", false);
  ASSERT_EQ(t2.size(), 4u);
  EXPECT_EQ(t2[1].kind, 3);
  EXPECT_EQ(t2[1].text, u"<script type=a>{{no}}</SCRIPT>");
  EXPECT_EQ(t2[2].text, u"y");
  EXPECT_EQ(t2[3].kind, 3);
  EXPECT_EQ(t2[3].text, u"<Template-z>{{q}}</template-Z>");

  const auto t3 = tokens(u"<script>{{a}}</script>", true);
  // With scripts processed, the element's own tags are plain text, which gives "<script>", the tag
  // "a" and "</script>".
  ASSERT_EQ(t3.size(), 3u);
  EXPECT_EQ(t3[0].text, u"<script>");
  EXPECT_EQ(t3[1].text, u"a");

  // Unclosed tag and raw element run to the end.
  const auto t4 = tokens(u"{{a b", false);
  ASSERT_EQ(t4.size(), 1u);
  EXPECT_EQ(t4[0].text, u"a b");
  const auto t5 = tokens(u"{{{a}}", false);
  ASSERT_EQ(t5.size(), 1u);
  // A triple-brace tag needs three closing braces, so the two that are there stay in its text.
  EXPECT_EQ(t5[0].text, u"a}}");
  const auto t6 = tokens(u"<template-a>{{x}}", false);
  ASSERT_EQ(t6.size(), 1u);
  EXPECT_EQ(t6[0].kind, 3);
  // A name ends at a line break, so the closing tag is still found.
  const auto t7 = tokens(u"<script\ntype=a>{{x}}</script>{{y}}", false);
  ASSERT_EQ(t7.size(), 2u);
  EXPECT_EQ(t7[1].text, u"y");
}

TEST(TemplateTokenizer, Positions) {
  // Worked through: "ab" spans 1 to 2, the seven characters of "{{{c}}}" span 3 to 9, "d" is 10
  // and the unclosed "{{e" spans 11 to 13. The braces count as part of the token.
  THtTemplateTokenizer tp(u"ab{{{c}}}d{{e");
  std::vector<std::pair<int32_t, int32_t>> spans;
  while (tp.NextToken()) spans.emplace_back(tp.StartPos, tp.EndPos);
  // 1-based start, 0-based offset after the token.
  EXPECT_EQ(spans, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {3, 9}, {10, 10}, {11, 13}}));
}

TEST(TemplateParse, ItemKindsAndNames) {
  THtTemplate t(
      u"{{ a }}{{#  list }}x{{/list}}{{^n}}{{/n}}{{@! e }}{{/e}}{{&  raw }}{{{@ind}}}"
      u"{{&@ind2}}{{!c}}{{&lt;b}}{{#UPPER}}{{/UPPER}}{{}}");
  const auto& it = t.Items();
  // Sections hold their own content, so the "x" inside "list" is not counted here, and closing
  // tags leave no item.
  ASSERT_EQ(it.size(), 11u);
  EXPECT_EQ(it[0].Kind, THtTemplateItemKind::tiVariable);
  // A substitution keeps the spaces around its name, while sections and names after "&" have them
  // trimmed.
  EXPECT_EQ(it[0].Name, u" a ");
  EXPECT_TRUE(it[0].Escape);
  EXPECT_EQ(it[1].Kind, THtTemplateItemKind::tiSection);
  EXPECT_EQ(it[1].Name, u"list");
  ASSERT_EQ(it[1].Items.size(), 1u);
  // No function is registered as "list", so this is an ordinary section; "UPPER" below gets its
  // function already while parsing.
  EXPECT_FALSE(bool(it[1].func));
  EXPECT_TRUE(it[2].Inverted);
  // The prefix "@!" sets two flags at once: the test for a non-empty value, and its inversion.
  EXPECT_TRUE(it[3].NonEmpty);
  EXPECT_TRUE(it[3].Inverted);
  EXPECT_EQ(it[3].Name, u"e");
  EXPECT_FALSE(it[4].Escape);
  EXPECT_EQ(it[4].Name, u"raw");
  // An "@" marks the name as indirect both inside triple braces and after "&", and both forms also
  // turn escaping off.
  EXPECT_TRUE(it[5].Nested);
  EXPECT_FALSE(it[5].Escape);
  EXPECT_EQ(it[5].Name, u"ind");
  EXPECT_TRUE(it[6].Nested);
  EXPECT_EQ(it[6].Name, u"ind2");
  EXPECT_EQ(it[7].Kind, THtTemplateItemKind::tiComment);
  // The "&" that starts "&lt;" is not taken as the mark for unescaped output: the name stays whole
  // and escaping stays on.
  EXPECT_TRUE(it[8].Escape);
  EXPECT_EQ(it[8].Name, u"&lt;b");
  EXPECT_TRUE(bool(it[9].func));  // function names ignore case
  // An empty tag is kept as a comment rather than as a variable without a name.
  EXPECT_EQ(it[10].Kind, THtTemplateItemKind::tiComment);
}

TEST(TemplateParse, ClosingTagsMustMatchExactly) {
  // "{{/ list}}" does not close "list": the section runs to the end.
  THtTemplate t(u"{{#list}}a{{/ list}}b");
  ASSERT_EQ(t.Items().size(), 1u);
  // The three items inside the section are the text "a", the unmatched tag and the text "b".
  EXPECT_EQ(t.Items()[0].Items.size(), 3u);
  // A stray closing tag is a substitution.
  THtTemplate s(u"a{{/x}}b");
  ASSERT_EQ(s.Items().size(), 3u);
  EXPECT_EQ(s.Items()[1].Kind, THtTemplateItemKind::tiVariable);
  EXPECT_EQ(s.Items()[1].Name, u"/x");
}

TEST(TemplateParse, NestingIsLimited) {
  String ok, deep;
  // Exactly TemplateMaxNesting open sections are still accepted; the single one added below goes
  // over the limit. None is closed, so the limit applies to open sections as well.
  for (int i = 0; i < TemplateMaxNesting; ++i) ok += u"{{#a}}";
  EXPECT_NO_THROW(THtTemplate{ok});
  deep = ok + u"{{#a}}";
  try {
    THtTemplate t(deep);
    FAIL() << "no error";
  } catch (const EHtTemplate& e) {
    // The number in the message also pins the constant: changing TemplateMaxNesting means changing
    // this text.
    EXPECT_NE(e.Message().find(u"nested more than 256 levels"), String::npos);
  }
  // Closed sections do not add up.
  String flat;
  for (int i = 0; i < 1000; ++i) flat += u"{{#a}}x{{/a}}";
  EXPECT_NO_THROW(THtTemplate{flat});
}

TEST(TemplateParse, TextWithoutTagsIsNotParsed) {
  // None of these texts holds "{{", so even the raw elements produce no items and the text is
  // returned as it stands. The last case is an empty view.
  for (StringView s : {StringView(u"plain <script>x</script> <template-a>b</template-a>"),
                       StringView(u"{ } }} {x}"), StringView()}) {
    THtTemplate t(s);
    EXPECT_TRUE(t.Items().empty());
    EXPECT_EQ(t.Render(nullptr), s);
  }
}

// ---------------------------------------------------------------------------
// Substitutions

TEST(TemplateRender, EscapingModes) {
  auto ctx = Build({u"v", {{u"x", u"<b>\"&"}, {u"c", String(u"a\u00A0b\x01\tc\n")}}});
  EXPECT_EQ(Render(u"{{x}}", ctx.get()), u"&lt;b&gt;&quot;&amp;");
  EXPECT_EQ(Render(u"{{{x}}}", ctx.get()), u"<b>\"&");
  EXPECT_EQ(Render(u"{{&x}}", ctx.get()), u"<b>\"&");
  EXPECT_EQ(Render(u"{{& x }}", ctx.get()), u"<b>\"&");
  // Escaping for HTML turns control characters into numeric references, here U+0001 into "&#1;"
  // and the tab into "&#9;", but leaves the line feed alone.
  EXPECT_EQ(Render(u"{{c}}", ctx.get()), u"a&nbsp;b&#1;&#9;c\n");
  // JSON mode escapes the quote but leaves "<", ">" and "&" as they are, and below it also keeps
  // the no-break space.
  EXPECT_EQ(Render(u"{{x}}", ctx.get(), true), u"<b>\\\"&");
  EXPECT_EQ(Render(u"{{c}}", ctx.get(), true), u"a\u00A0b\\u0001\\tc\\n");
  EXPECT_EQ(Render(u"{{{x}}}", ctx.get(), true), u"<b>\"&");
  // A comment ends at the first "}}", so "{{! {{x}}" is one comment and x is not rendered.
  EXPECT_EQ(Render(u"a{{!c}}b{{! {{x}}", ctx.get()), u"ab");
  // Text beyond ASCII: kept, a pair too; an unpaired surrogate becomes U+FFFD as a
  // reference when escaped and as the character when not.
  auto wide =
      Build({u"v", {{u"w", String(u"\u0416\u20AC ") + Char(0xD800) + u"\U0001F600\u00A0"}}});
  EXPECT_EQ(Render(u"\u041A {{w}}|{{{w}}}", wide.get()),
            String(u"\u041A \u0416\u20AC &#xFFFD;\U0001F600&nbsp;|\u0416\u20AC ") + Char(0xD800) +
                u"\U0001F600\u00A0");
}

TEST(TemplateRender, NamesAndValues) {
  auto ctx =
      Build({u"label",
             {{u"name", u"Cup"}, {u"ref", u"name"}, {u" sp ", u"spaced"}},
             {{u"size", {}, {}, u"XL"}, {u"dims", {{u"w", u"10"}}, {{u"h", {}, {}, u"5"}}}}});
  TNode* c = ctx.get();
  // A name is found as an attribute (name) or as a child's text (size), and a dot steps into a
  // child first. Names that lead nowhere, also halfway through a path, render as nothing.
  EXPECT_EQ(Render(u"{{name}}|{{size}}|{{dims.w}}|{{dims.h}}|{{missing}}|{{dims.none.x}}", c),
            u"Cup|XL|10|5||");
  EXPECT_EQ(Render(u"{{ name }}|{{ sp }}", c), u"|spaced");  // spaces are part of the name
  // Outside a section the index is 1. A name after "%" comes back as a literal tag, which lets a
  // template write out another template.
  EXPECT_EQ(Render(u"{{-tag}}|{{-index}}|{{%name}}|{{dims.}}", c), u"label|1|{{name}}|");
  // The attribute ref holds "name", and name holds "Cup". The unescaped forms follow that chain,
  // whereas the plain double-brace form renders nothing.
  EXPECT_EQ(Render(u"{{@ref}}|{{&@ref}}|{{{@ref}}}", c), u"|Cup|Cup");
  EXPECT_EQ(Render(u"{{.@ref}}|{{.name}}", c), u"Cup|Cup");  // indirect attribute name
  // A section goes over the children of the named node, not the node itself, so the tag seen
  // inside is "h".
  EXPECT_EQ(Render(u"{{#dims}}{{-tag}}:{{.}}{{/dims}}", c), u"h:5");
  EXPECT_EQ(Render(u"{{.}}", c->NodebyName(u"size")), u"XL");
}

TEST(TemplateRender, XmlDocumentValues) {
  auto doc = THtXMLNode::Create(u"<a x=\"1\"><b>t</b><p>one<i/>two</p><e/></a>");
  EXPECT_EQ(
      Render(u"{{{.}}}|{{{context}}}", doc.get()),
      u"<a x=\"1\"><b>t</b><p>one<i/>two</p><e/></a>|<a x=\"1\"><b>t</b><p>one<i/>two</p><e/></a>");
  // A node that holds only text gives that text, while the node with child elements above gives
  // its markup.
  EXPECT_EQ(Render(u"{{.}}", doc->NodebyName(u"b")), u"t");
  // The value of p joins the text on both sides of the inner element. The section over b stays
  // empty because b has text but no child elements.
  EXPECT_EQ(Render(u"{{p}}|{{b}}|{{x}}|{{#b}}[{{.}}]{{/b}}|{{e}}", doc.get()), u"onetwo|t|1||");
  // The name is that of the context node itself, so the section goes over its three child
  // elements.
  EXPECT_EQ(Render(u"{{#a}}{{-tag}},{{/a}}", doc.get()), u"b,p,e,");
  // Attribute names of XML documents are case-sensitive.
  const std::vector<String> lines = {u"Name=X"};
  EXPECT_EQ(THtTemplate::RenderTemplate(u"[{{Name}}|{{name}}]", lines), u"[X|]");
}

TEST(TemplateRender, VariablesAndContext) {
  auto ctx = Build({u"a", {{u"x", u"1"}}});
  auto other = Build({u"o", {{u"y", u"2"}}, {{u"k", {{u"z", u"3"}}}}});
  THtTemplate t(u"{{x}}{{o.y}}{{o.k.z}}{{#o}}[{{z}}]{{/o}}{{context.x}}");
  t.SetVariable(u"o", other.get());
  // Piece by piece: x gives 1, o.y gives 2, o.k.z gives 3, the section over o visits its child k
  // and gives [3], and context.x gives 1 again.
  EXPECT_EQ(t.Render(ctx.get()), u"123[3]1");
  // Without a context the node registered as "." is used, and variables persist.
  EXPECT_EQ(t.Render(nullptr), u"123[3]1");
  // Now the variable node is the context as well. It has no x, so the first and last substitutions
  // go empty and "23[3]" remains.
  t.SetVariable(u".", other.get());
  EXPECT_EQ(t.Render(nullptr), u"23[3]");
  // A variable holding nothing renders empty and has no node list.
  t.SetVariable(u"o", nullptr);
  EXPECT_EQ(t.Render(ctx.get()), u"11");
}

TEST(TemplateRender, GetVariableEventComesFirst) {
  auto ctx = Build({u"a", {{u"x", u"1"}, {u"y", u"2"}}});
  THtTemplate t(u"{{x}}{{y}}{{#x}}s{{/x}}");
  std::vector<String> asked;
  // Returning true makes res the value; returning false lets the usual lookup go on, which is how
  // y still becomes 2.
  t.SetOnGetVariable(
      [&](THtTemplate* sender, THtTemplateContext* tc, StringView name, String& res) {
        EXPECT_EQ(sender, &t);
        EXPECT_EQ(tc, &t.TemplateContext());
        asked.emplace_back(name);
        // The context has its own x with the value 1, so the result shows that the event takes
        // precedence. The supplied text is still escaped.
        if (name == u"x") {
          res = u"<X>";
          return true;
        }
        return false;
      });
  EXPECT_EQ(t.Render(ctx.get()), u"&lt;X&gt;2");
  // The third question comes from the section. Its answer "<X>" is neither "true" nor a node list,
  // so the section renders nothing.
  EXPECT_EQ(asked, (std::vector<String>{u"x", u"y", u"x"}));
}

// ---------------------------------------------------------------------------
// Sections

TEST(TemplateSections, IterationIndexFirstLastAndOuterContext) {
  auto ctx = Labels();
  TNode* c = ctx.get();
  // The inverted test of -last puts a comma after each item except the final one, and the index
  // counts from 1.
  EXPECT_EQ(Render(u"{{#list}}{{-index}}{{^-last}},{{/-last}}{{/list}}", c), u"1,2,3");
  // The first item gives "[a", the later ones give "b." and "c.", because the two tests on -first
  // exclude each other.
  EXPECT_EQ(Render(u"{{#list}}{{#-first}}[{{/-first}}{{name}}{{^-first}}.{{/-first}}{{/list}}", c),
            u"[ab.c.");
  EXPECT_EQ(Render(u"{{#list}}{{name}}={{..title}};{{/list}}", c), u"a=Goods;b=Goods;c=Goods;");
  // After a section the context, index and count are as before.
  EXPECT_EQ(Render(u"{{#list}}{{/list}}{{title}}{{-index}}", c), u"Goods1");
  // ".." reaches through the pushes of -first and nested lists.
  auto nested = Build({u"r",
                       {{u"n", u"R"}},
                       {{u"g", {{u"n", u"G1"}}, {{u"i", {{u"n", u"i1"}}}, {u"i", {{u"n", u"i2"}}}}},
                        {u"g", {{u"n", u"G2"}}, {{u"i", {{u"n", u"i3"}}}}}}});
  // Each pair of dots goes up one level. Inside the section over g the context is an i, so "..n"
  // reads the g around it and "....n" reads r.
  EXPECT_EQ(Render(u"{{#r}}{{#g}}{{n}}:{{..n}}/{{....n}};{{/g}}{{/r}}", nested.get()),
            u"i1:G1/R;i2:G1/R;i3:G2/R;");
  // The -first section pushes the same context again, so one step up is still the first g and
  // gives "G1", not "R". The second g fails the test and adds nothing.
  EXPECT_EQ(Render(u"{{#r}}{{#-first}}{{..n}}{{/-first}}{{/r}}", nested.get()), u"G1");
  // ".." beyond the bottom of the stack is an error.
  EXPECT_THROW(Render(u"{{..n}}", nested.get()), EListError);
}

TEST(TemplateSections, ListOfTheContextNodeItselfAndDottedNames) {
  auto ctx = Build(
      {u"o", {}, {{u"a", {}, {{u"b", {}, {{u"x", {{u"v", u"1"}}}, {u"x", {{u"v", u"2"}}}}}}}}});
  // The dotted name leads to b, and the section goes over the two x nodes below it.
  EXPECT_EQ(Render(u"{{#a.b}}{{v}}{{/a.b}}", ctx.get()), u"12");
  EXPECT_EQ(Render(u"{{#a.c}}{{v}}{{/a.c}}", ctx.get()), u"");
  // Node paths in code are separated by slashes, unlike the dots used in template names.
  TNode* b = ctx->NodebyName(u"a/b");
  EXPECT_EQ(Render(u"{{#b}}{{v}}{{/b}}", b), u"12");  // the context node itself
}

TEST(TemplateSections, XPathNamesAndValues) {
  auto ctx = Labels();
  TNode* c = ctx.get();
  // With an XPath name the matched nodes themselves form the list, not their children. The closing
  // tag has to repeat the whole query.
  EXPECT_EQ(Render(u"{{#list/item[@name='b']}}{{name}}{{price}}{{/list/item[@name='b']}}", c),
            u"b2");
  EXPECT_EQ(Render(u"{{#./item}}{{name}}{{/./item}}|{{#/item}}{{name}}{{/item}}", c), u"abc|abc");
  // A query that matches nothing is an empty list, not a missing one: the inverted
  // section renders nothing.
  EXPECT_EQ(Render(u"[{{^./none}}x{{/./none}}{{#./none}}y{{/./none}}]", c), u"[]");
  // Here the inverted section does render, so this name counts as missing and not as an empty
  // list.
  EXPECT_EQ(Render(u"[{{^nostart/none}}x{{/nostart/none}}]", c), u"[x]");
  // A value whose name holds "/" and is no child path is an XPath value.
  EXPECT_EQ(Render(u"{{item[@name='b']/@price}}|{{item/@none}}", c), u"2|");
}

TEST(TemplateSections, DataPacketIteratesRowData) {
  auto ctx = Build(
      {u"report",
       {},
       {{u"DATAPACKET",
         {},
         {{u"METADATA", {}, {{u"FIELDS", {}, {{u"FIELD", {{u"attrname", u"n"}}}}}}},
          {u"ROWDATA",
           {},
           {{u"ROW", {{u"n", u"x"}}}, {u"ROW", {{u"n", u"y"}}}, {u"ROW", {{u"n", u"z"}}}}}}}}});
  // The section skips the metadata and goes down to the rows, so the index counts ROW nodes and n
  // is read from each of them.
  EXPECT_EQ(Render(u"{{#DATAPACKET}}{{-index}}{{n}} {{/DATAPACKET}}", ctx.get()), u"1x 2y 3z ");
  // Through a variable and an update event: "name(...)" names.
  THtTemplate t(u"{{#rows(5)}}{{n}}{{/rows(5)}}");
  std::vector<String> updates;
  // The event receives the full section name with its argument, but the variable is registered
  // under the part before the parenthesis. It runs before the list is looked up, so the variable
  // set here is used in the same render.
  t.OnUpdateSection = [&](THtTemplate*, StringView name) {
    updates.emplace_back(name);
    t.SetVariable(u"rows", ctx->NodebyName(u"DATAPACKET"));
  };
  EXPECT_EQ(t.Render(ctx.get()), u"xyz");
  EXPECT_EQ(updates, std::vector<String>{u"rows(5)"});
  // A variable node without children is a list of itself.
  THtTemplate one(u"{{#one(x)}}[{{n}}]{{/one(x)}}");
  one.OnUpdateSection = [&](THtTemplate*, StringView) {
    // GetNode counts from 0, so this is the second row, the one whose n is "y".
    one.SetVariable(u"one", ctx->NodebyName(u"DATAPACKET/ROWDATA")->GetNode(1));
  };
  EXPECT_EQ(one.Render(ctx.get()), u"[y]");
}

TEST(TemplateSections, TrueFalseAndInvertedTests) {
  struct Case {
    // Leaving the attribute out is a separate case from giving it an empty value.
    const char16_t* flag;  // nullptr: no attribute
    const char16_t* plain;
    const char16_t* inverted;
  };
  // Only "true", in any case, counts as true. "yes", an empty value and a missing attribute all
  // act like "false", and the inverted section renders for them.
  const Case cases[] = {
      {u"true", u"[a]", u""},  {u"TRUE", u"[a]", u""}, {u"false", u"", u"<a>"},
      {u"False", u"", u"<a>"}, {u"yes", u"", u"<a>"},  {u"", u"", u"<a>"},
      {nullptr, u"", u"<a>"},
  };
  for (const Case& k : cases) {
    auto ctx =
        k.flag ? Build({u"c", {{u"flag", k.flag}, {u"n", u"a"}}}) : Build({u"c", {{u"n", u"a"}}});
    // The section does not move the context for a logical value, so n is still found on the same
    // node.
    EXPECT_EQ(Render(u"{{#flag}}[{{n}}]{{/flag}}", ctx.get()), k.plain)
        << StringToUtf8(k.flag ? k.flag : u"-");
    EXPECT_EQ(Render(u"{{^flag}}<{{n}}>{{/flag}}", ctx.get()), k.inverted)
        << StringToUtf8(k.flag ? k.flag : u"-");
  }
  // An inverted section over a name with a node list renders nothing, even an empty
  // one; with children it renders nothing either.
  auto ctx = Labels();
  EXPECT_EQ(Render(u"{{^list}}none{{/list}}", ctx.get()), u"");
  EXPECT_EQ(Render(u"{{^nothing}}none{{/nothing}}", ctx.get()), u"none");
}

TEST(TemplateSections, TrueValueWithNodesRendersOnceInPlace) {
  // The child "flag" reads "true" and also has children: the section renders once,
  // with the context unchanged.
  auto doc = THtXMLNode::Create(u"<c n=\"C\"><flag>true<x n=\"X\"/><x n=\"Y\"/></flag></c>");
  // The tag "c", the name "C" and the index 1 all belong to the outer node. Iterating the children
  // would have given X and Y.
  EXPECT_EQ(Render(u"{{#flag}}[{{-tag}}{{n}}{{-index}}]{{/flag}}", doc.get()), u"[cC1]");
}

TEST(TemplateSections, NonEmptyAndTagTests) {
  auto ctx = Build({u"goods", {{u"a", u"x"}, {u"e", u""}}});
  // An attribute that is present but empty and one that is absent both count as empty. The closing
  // tags repeat the name without "@" or "@!".
  EXPECT_EQ(Render(u"{{@a}}A{{/a}}{{@e}}E{{/e}}{{@!a}}!A{{/a}}{{@!e}}!E{{/e}}{{@!zz}}!Z{{/zz}}",
                   ctx.get()),
            u"A!E!Z");
  // A "?" tests whether the context node's tag is the given name. Here the closing tag does keep
  // the "?".
  EXPECT_EQ(Render(u"{{#?goods}}G{{/?goods}}{{#?other}}O{{/?other}}{{^?goods}}g{{/?goods}}"
                   u"{{^?other}}o{{/?other}}",
                   ctx.get()),
            u"Go");
  // Without a context node the test is simply false, not an error.
  EXPECT_EQ(Render(u"{{#?x}}X{{/?x}}{{^?x}}none{{/?x}}", nullptr), u"none");
}

TEST(TemplateSections, IgnoreLogicalSections) {
  auto ctx = Build({u"c", {{u"t", u"true"}, {u"f", u"false"}, {u"n", u"1"}}});
  THtTemplate t(u"{{#f}}F{{/f}}{{^t}}T{{/t}}{{#?c}}C{{/?c}}{{#n}}N{{/n}}{{^zz}}Z{{/zz}}");
  // The tag test gives C and the missing zz gives Z. The value "1" is not "true" and has no nodes,
  // so N does not appear.
  EXPECT_EQ(t.Render(ctx.get()), u"CZ");
  // Set between two renders of the same template, so the option takes effect while rendering and
  // needs no new parse.
  t.IgnoreLogicalSections = true;
  // "false" renders once; an inverted section renders once whatever its value;
  // "?c" is an ordinary name; "n" has no node list.
  EXPECT_EQ(t.Render(ctx.get()), u"FTZ");
}

TEST(TemplateSections, UnclosedSectionRunsToTheEnd) {
  auto ctx = Labels();
  EXPECT_EQ(Render(u"{{#list}}{{name}}", ctx.get()), u"abc");
  EXPECT_EQ(Render(u"<{{#list}}{{name}}{{/list", ctx.get()), u"<abc");
}

TEST(TemplateSections, ScriptAndTemplateElements) {
  auto ctx = Build({u"c", {{u"x", u"1"}}});
  const String text = u"<script>var a='{{x}}';</script>{{x}}<template-row>{{x}}</template-row>";
  EXPECT_EQ(THtTemplate(text).Render(ctx.get()),
            u"<script>var a='{{x}}';</script>1<template-row>{{x}}</template-row>");
  // The second constructor argument opens script elements to tags, but "<template-" elements stay
  // raw either way.
  EXPECT_EQ(THtTemplate(text, true).Render(ctx.get()),
            u"<script>var a='1';</script>1<template-row>{{x}}</template-row>");
}

// ---------------------------------------------------------------------------
// Formats and functions

TEST_F(TemplateFormatTest, NumberAndDateFormats) {
  auto ctx = Build({u"c",
                    {{u"weight", u"3.5"},
                     {u"bad", u"abc"},
                     {u"date", u"2024-03-05"},
                     {u"when", u"05.03.2024 14:30:00"},
                     {u"notdate", u"hello"},
                     {u"empty", u""}}});
  TNode* c = ctx.get();
  // Stored numbers use a point whatever the settings say, and the output uses the pinned comma.
  // Rounding to no decimals takes 3.5 to 4, and a value that is no number is formatted as 0.
  EXPECT_EQ(Render(u"{{weight(#0.00)}}|{{weight(0)}}|{{bad(0.0)}}|{{weight(,0.00)}}", c),
            u"3,50|4|0,0|3,50");
  // Both ways of writing a date, year first and day first with dots, are read from the stored
  // text.
  EXPECT_EQ(Render(u"{{date(dd.mm.yyyy)}}|{{when(yyyy-mm-dd hh:nn)}}", c),
            u"05.03.2024|2024-03-05 14:30");
  // Text that is no date comes back unchanged, whereas an empty or missing value counts as day
  // zero, 30.12.1899.
  EXPECT_EQ(Render(u"{{notdate(dd.mm.yyyy)}}|{{empty(dd.mm.yyyy)}}|{{missing(yyyy)}}", c),
            u"hello|30.12.1899|1899");
  // An empty format leaves the value as it was stored, with its point.
  EXPECT_EQ(Render(u"{{weight()}}", c), u"3.5");
}

TEST_F(TemplateFormatTest, BuiltinFunctions) {
  auto ctx = Build({u"c", {{u"v", u"ab"}, {u"n", u"1234567.891"}}});
  TNode* c = ctx.get();
  struct Case {
    const char16_t* text;
    const char16_t* expected;
  };
  // A function gets the rendered text of its section: in the padleft case {{v}} is already "ab"
  // and width 5 adds three spaces. The malformed calls return their text unchanged, and
  // charstorects keeps a surrogate pair together in one box.
  const Case cases[] = {
      {u"{{#upper}}Привет x{{/upper}}", u"ПРИВЕТ X"},
      {u"{{#lower}}ÀB{{/lower}}", u"àb"},
      {u"{{#trim}} \t x y \n{{/trim}}", u"x y"},
      {u"{{#padleft}}5 {{v}}{{/padleft}}", u"   ab"},
      {u"{{#padleft}}1 {{v}}{{/padleft}}", u"ab"},
      {u"{{#padleft}}nospace{{/padleft}}", u"nospace"},
      {u"{{#eq}}{{v}}=ab:same{{/eq}}", u"same"},
      {u"{{#eq}}{{v}}=ac:same{{/eq}}", u""},
      {u"{{#eq}}no equals{{/eq}}", u"no equals"},
      {u"{{#charstorects}}a\U0001F600{{/charstorects}}",
       u"<div class=\"charrect\">a</div><div class=\"charrect\">\U0001F600</div>"},
      {u"{{#formatdate}}2024-03-05|dd.mm.yy{{/formatdate}}", u"05.03.24"},
      {u"{{#formatdate}}05.03.2024 yyyy{{/formatdate}}", u"2024"},
      {u"{{#formatdate}}nodate|yyyy{{/formatdate}}", u"nodate|yyyy"},
      {u"{{#formatdate}}2024-03-05{{/formatdate}}", u"2024-03-05"},
      {u"{{#UPPER}}{{#lower}}X{{/lower}}y{{/UPPER}}", u"XY"},
  };
  for (const Case& k : cases) EXPECT_EQ(Render(k.text, c), k.expected) << StringToUtf8(k.text);
  // The pattern's spaces are literal text, so short numbers keep the spaces before
  // their first digit.
  EXPECT_EQ(Render(u"{{#formatmoney}}{{n}}{{/formatmoney}}", c), u" 1 234 567,89");
  // Text that is no number is formatted as zero, so the expected value is built with the same
  // pattern.
  EXPECT_EQ(Render(u"{{#formatmoney}}abc{{/formatmoney}}", c), FormatFloat(u"# ### ### ##0.##", 0));
  // "date" formats the current time.
  const String year = Render(u"{{#date}}yyyy{{/date}}", c);
  EXPECT_EQ(year.size(), 4u);
  EXPECT_EQ(year, FormatDateTime(u"yyyy", Now()));
}

TEST(TemplateFunctions, RegistryOrderAndHostFunctions) {
  std::vector<String> names;
  // Read before anything is registered below, so the list holds just the built-in functions in
  // their fixed order.
  for (const auto& f : BuiltinTemplateFunctions()) names.emplace_back(f.Name);
  EXPECT_EQ(names,
            (std::vector<String>{u"upper", u"lower", u"trim", u"include", u"charstorects",
                                 u"padleft", u"date", u"formatmoney", u"formatdate", u"eq"}));
  RegisterTemplateFunction(u"Reverse", [](StringView s) { return String(s.rbegin(), s.rend()); });
  EXPECT_EQ(Render(u"{{#reverse}}abc{{/reverse}}{{#REVERSE}}xy{{/REVERSE}}", nullptr), u"cbayx");
  // Registering the name again in another case replaces the function instead of adding a second
  // one.
  RegisterTemplateFunction(u"reverse", [](StringView) { return String(u"replaced"); });
  EXPECT_EQ(Render(u"{{#Reverse}}abc{{/Reverse}}", nullptr), u"replaced");
  const auto all = TemplateFunctionNames();
  // Ten built-in functions plus one from this test, since the second registration replaced the
  // first. Another test that registers a name in the same process would change this count.
  EXPECT_EQ(all.size(), 11u);
}

TEST(TemplateFunctions, IncludeStaysInsideTheTemplatesFolder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(httest::TempDir()) / "template_include";
  fs::remove_all(root);
  fs::create_directories(root / "templates" / "parts");
  std::ofstream(root / "templates" / "parts" / "head.html") << "<h1>Привет</h1>";
  std::ofstream(root / "secret.txt") << "secret";
  // The link lies inside the folder but points out of it, so a check of the path's text alone
  // would accept it.
  fs::create_symlink(root / "secret.txt", root / "templates" / "link.txt");

  const String saved = TemplateIncludeFolder();
  SetTemplateIncludeFolder(Utf8ToString((root / "templates").string()));
  EXPECT_EQ(Render(u"[{{#include}}parts/head.html{{/include}}]", nullptr), u"[<h1>Привет</h1>]");
  // Turns the template error into its message so the checks can search it. Errors of another type,
  // such as the file error for a missing file, pass through.
  const auto fails = [](StringView path) {
    try {
      Render(u"{{#include}}" + String(path) + u"{{/include}}", nullptr);
    } catch (const EHtTemplate& e) {
      return e.Message();
    }
    return String(u"no error");
  };
  EXPECT_NE(fails(u"../secret.txt").find(u"must stay inside the templates folder"), String::npos);
  // This path begins in an existing subfolder and leaves only with its second "..", so looking at
  // the first component would not be enough.
  EXPECT_NE(fails(u"parts/../../secret.txt").find(u"must stay inside"), String::npos);
  EXPECT_NE(fails(Utf8ToString((root / "secret.txt").string())).find(u"must be relative"),
            String::npos);
  EXPECT_NE(fails(u"link.txt").find(u"must stay inside"), String::npos);
  EXPECT_NE(fails(u"").find(u"must be relative"), String::npos);
  // A missing file inside the folder is a file error.
  EXPECT_THROW(Render(u"{{#include}}parts/none.html{{/include}}", nullptr), EFOpenError);
  // With no folder set, even the file that was included above is refused.
  SetTemplateIncludeFolder(u"");
  EXPECT_NE(fails(u"parts/head.html").find(u"No templates folder"), String::npos);
  SetTemplateIncludeFolder(saved);
}

// ---------------------------------------------------------------------------
// Failures and threads

TEST(TemplateRender, ErrorsPropagateAndTheStackIsRestored) {
  auto ctx = Labels();
  // Only the first item gets as far as padleft, whose text is then "xa y". The part before the
  // space should be the width, and "xa" does not convert.
  THtTemplate t(u"{{#list}}{{#-first}}{{#padleft}}x{{name}} y{{/padleft}}{{/-first}}{{/list}}");
  // Unusual values, so that restoring them can be told apart from resetting them to a default.
  t.Context()->IndexVar = 7;
  t.Context()->IndexCount = 9;
  try {
    t.Render(ctx.get());
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'xa' is not a valid integer value");
  }
  // The error was thrown from inside three open sections, and each one must have removed what it
  // pushed.
  EXPECT_EQ(t.TemplateContext().Stack.Count(), 0);
  EXPECT_EQ(t.Context()->IndexVar, 7);
  EXPECT_EQ(t.Context()->IndexCount, 9);
  EXPECT_EQ(t.Context()->Context, ctx.get());

  THtTemplate e(u"{{#list}}{{x}}{{/list}}");
  e.SetOnGetVariable([](THtTemplate*, THtTemplateContext*, StringView name, String&) -> bool {
    // An exception from the host's handler leaves Render with its own type, and the stack is still
    // emptied.
    if (name == u"x") throw EHtTemplate(u"host failed");
    return false;
  });
  EXPECT_THROW(e.Render(ctx.get()), EHtTemplate);
  EXPECT_EQ(e.TemplateContext().Stack.Count(), 0);

  // A number that is too large is refused as a template error, unlike the conversion error above.
  EXPECT_THROW(Render(u"{{#padleft}}2000000 x{{/padleft}}", nullptr), EHtTemplate);
  THtContextStack s;
  THtContext c;
  try {
    s.Pop(c);
    FAIL();
  } catch (const EHtTemplate& x) {
    EXPECT_EQ(x.Message(), u"Pop from empty stack");
  }
}

// A UTF-8 render starts with room for the last one's output; renders of very
// different sizes one after another still give their own text, in a string that
// does not keep the room of the larger one.
TEST(TemplateRender, Utf8RendersOfDifferentSizes) {
  THtTemplate t(u"{{#list}}{{name}}\u0416{{/list}}");
  // A list that is filled below with names such as "<0>", which grow when they are escaped.
  auto big = Build({u"list"});
  for (int i = 0; i < 20000; ++i)
    AddTo(big.get(), {u"item", {{u"name", u"<" + IntToStr(i) + u">"}}});
  auto small = Labels();
  const std::string zhe = "\xD0\x96";
  // The second round lets the large render follow a small one too, so room is tested both growing
  // and shrinking.
  for (int round = 0; round < 2; ++round) {
    const std::string b = t.RenderUTF8(big.get());
    EXPECT_EQ(b, StringToUtf8(t.Render(big.get())));
    // The first name takes nine bytes once escaped and the letter takes two, so the twelfth byte
    // is the "&" that starts the next item.
    EXPECT_EQ(b.substr(0, 12), "&lt;0&gt;" + zhe + "&");
    const std::string s = t.RenderUTF8(small.get());
    EXPECT_EQ(s, "a" + zhe + "b" + zhe + "c" + zhe);
    // The small text is only 9 bytes, while the large one before it has more than 200000, so a
    // string that kept that room would fail here.
    EXPECT_LT(s.capacity(), 8192u);
  }
}

TEST(TemplateRender, OutputOfNestedListsIsBounded) {
  auto ctx = Labels();
  String text;
  // The name "context" keeps meaning the rendered node, so every level goes over the same three
  // items. Thirty levels would write the text 3^30 times, about 2 * 10^14, and only the limit ends
  // the render.
  for (int i = 0; i < 30; ++i) text += u"{{#context}}";
  text += u"0123456789";
  THtTemplate t(text);
  t.MaxOutputLength = 100000;
  try {
    t.Render(ctx.get());
    FAIL() << "no error";
  } catch (const EHtTemplate& e) {
    EXPECT_EQ(e.Message(), u"Template output exceeds 100000 characters");
  }
  EXPECT_EQ(t.TemplateContext().Stack.Count(), 0);
  // The limit and the clean-up of the stack hold for the UTF-8 output as well.
  EXPECT_THROW(t.RenderUTF8(ctx.get()), EHtTemplate);
  EXPECT_EQ(t.TemplateContext().Stack.Count(), 0);
  // Three levels stay well inside the limit.
  THtTemplate small(u"{{#context}}{{#context}}{{#context}}x{{/context}}{{/context}}{{/context}}");
  // Three items on three levels give 3 * 3 * 3 = 27 letters.
  EXPECT_EQ(small.Render(ctx.get()), String(27, u'x'));
}

TEST(TemplateRender, RenderTemplateAndLineContexts) {
  auto ctx = Build({u"c", {{u"a", u"x\"y"}}});
  EXPECT_EQ(THtTemplate::RenderTemplate(u"{{a}}|{{.a}}", ctx.get()), u"x&quot;y|x&quot;y");
  EXPECT_EQ(THtTemplate::RenderTemplate(u"{{a}}", ctx.get(), true), u"x\\\"y");
  const std::vector<String> lines = {u"name=Cup", u"size=X=L", u"junk", u"=v"};
  // Only the first "=" splits a line, so size keeps "X=L". The lines without a separator or
  // without a name do not disturb the others.
  EXPECT_EQ(THtTemplate::RenderTemplate(u"{{-tag}}:{{name}}:{{size}}", lines), u"v:Cup:X=L");
  THtTemplate t(u"{{name}}");
  EXPECT_EQ(t.ThreadSafeRender(lines), u"Cup");
}

TEST(TemplateRender, ThreadSafeRenderMatchesRender) {
  auto ctx = Labels();
  THtTemplate t(
      u"{{#list/item[@name='b']}}{{name}}{{/list/item[@name='b']}}"
      u"<ul>{{#list}}<li>{{-index}} {{name}} {{price(0.00)}}{{^-last}},{{/-last}}</li>"
      u"{{/list}}</ul>{{#upper}}{{title}}{{/upper}}");
  // Rendered once before any thread starts, so all 8000 results are compared with the same text.
  const String expected = t.Render(ctx.get());
  ASSERT_FALSE(expected.empty());
  // Atomic because eight threads may add to it; it is read only after all of them have been
  // joined.
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 1000; ++k)
        if (t.ThreadSafeRender(ctx.get()) != expected) ++mismatches;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
  // Variables of the template's own context are not visible there.
  t.SetVariable(u"extra", ctx.get());
  THtTemplate v(u"{{#extra}}x{{/extra}}");
  v.SetVariable(u"extra", ctx.get());
  // The ordinary render finds the variable and writes one "x" for each of its three items. The
  // thread-safe one starts from a context of its own, where the name is unknown.
  EXPECT_EQ(v.Render(nullptr), u"xxx");
  EXPECT_EQ(v.ThreadSafeRender(nullptr), u"");
}

}  // namespace
}  // namespace ht
