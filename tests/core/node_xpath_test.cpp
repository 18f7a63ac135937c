// XPath queries over node trees: the list, procedure and value forms.
#include <gtest/gtest.h>

#include "core/html/html_node.h"
#include "core/nodes/node.h"
#include "core/nodes/node_list.h"

namespace ht {
namespace {

THtNode* El(THtNode* parent, StringView tag,
            std::initializer_list<std::pair<StringView, StringView>> attrs = {}) {
  THtNode* n = parent->CreateChild(&THtmlNode::StaticClass());
  n->SetTag(tag);
  for (auto& [k, v] : attrs) n->SetAttr(k, String(v));
  return n;
}

THtNode* Txt(THtNode* parent, StringView text) {
  THtNode* n = parent->CreateChild(&THtmlNode::StaticClass());
  n->SetContent(String(text));
  return n;
}

// Names of the listed nodes: the "name" attribute, else the tag, "#" for text.
String Names(const std::shared_ptr<IHtNodeList>& l) {
  String r;
  for (THtNode* n : *l) {
    if (!r.empty()) r += u' ';
    const String name = n->GetAttribute(u"name");
    r += !name.empty() ? name : n->Tag().empty() ? String(u"#") : n->Tag();
  }
  return r;
}

// doc(config(goods(#, label A(size M, !), #, label B, group(label C)),
//            characteristics(object 88952, object 1)))
struct TGoods {
  THtmlNode doc;
  THtNode *config, *goods, *a, *b, *group, *c, *chars;
  TGoods() {
    config = El(&doc, u"config");
    goods = El(config, u"goods");
    Txt(goods, u"\n  ");
    a = El(goods, u"label", {{u"barcode", u"123"}, {u"name", u"A"}, {u"price", u"250"}});
    Txt(El(a, u"size"), u"M");
    THtNode* comment = El(a, u"!");
    comment->TagType = THTMLTokenType::htComment;
    comment->SetContent(u"note");
    Txt(goods, u"\n  ");
    b = El(goods, u"label", {{u"barcode", u"456"}, {u"name", u"B"}, {u"price", u"9"}});
    group = El(goods, u"group", {{u"name", u"G"}});
    c = El(group, u"label", {{u"barcode", u"123"}, {u"name", u"C"}, {u"price", u"x"}});
    chars = El(config, u"characteristics");
    El(chars, u"object", {{u"id", u"88952"}, {u"value", u"red"}});
    El(chars, u"object", {{u"id", u"1"}, {u"value", u"blue"}});
  }
};

TEST(XPath, ChildAndDeepSteps) {
  TGoods t;
  EXPECT_EQ(Names(t.goods->XPath(u"label[@barcode='123']")), u"A");
  EXPECT_EQ(Names(t.goods->XPath(u"//label[@barcode='123']")), u"A C");
  EXPECT_EQ(Names(t.config->XPath(u"goods/label[@barcode='123']")), u"A");
  EXPECT_EQ(Names(t.config->XPath(u"//label[@barcode='123']")), u"A C");
  EXPECT_EQ(Names(t.config->XPath(u"goods//label")), u"A B C");
  EXPECT_EQ(Names(t.config->XPath(u"//label", true)), u"A");
  EXPECT_EQ(Names(t.goods->XPath(u"*")), u"# A # B G");
  EXPECT_EQ(Names(t.goods->XPath(u"group/*")), u"C");
  // Names are compared exactly.
  EXPECT_EQ(Names(t.goods->XPath(u"Label")), u"");
  EXPECT_EQ(Names(t.goods->XPath(u"")), u"");
  EXPECT_EQ(Names(t.goods->XPath(u"/")), u"");
}

TEST(XPath, RepeatedDeepStepsOverADeepTreeStayLinear) {
  // 40 nested "a" elements: "//a//a//a..." reaches each node along very many
  // ancestor chains; each (step, node) is visited once, so this ends at once.
  THtmlNode doc;
  THtNode* n = &doc;
  for (int i = 0; i < 40; ++i) n = El(n, u"a", {{u"name", String(1, char16_t(u'A' + i % 26))}});
  String path;
  for (int i = 0; i < 12; ++i) path += u"//a";
  const std::shared_ptr<IHtNodeList> deep = doc.XPath(path);
  EXPECT_EQ(deep->GetCount(), 40 - 11);
  EXPECT_EQ(Names(doc.XPath(path, true)), u"L");
}

TEST(XPath, NestedConditionsAreEvaluatedOncePerNode) {
  // Each condition holds a "//" path with a condition of its own: evaluated afresh
  // for every candidate, this takes about 180^4 steps; once per (path, node), at once.
  THtmlNode doc;
  for (int i = 0; i < 60; ++i) El(El(El(&doc, u"a"), u"b"), u"c");
  EXPECT_EQ(doc.XPath(u"//a[//b[//c[//b[//c]]]]")->GetCount(), 60);
  EXPECT_EQ(doc.XPath(u"//a[//b[//c[//b[//x]]]]")->GetCount(), 0);
  EXPECT_EQ(doc.XPath(u"//a[b[c]]")->GetCount(), 60);
}

TEST(XPath, ProcedureSeesConditionsAfterItsOwnChanges) {
  // a1 > a2 > c > d: the procedure gets a2 first and takes d away, so a1 no longer
  // passes the condition it shares a nested path with.
  THtmlNode doc;
  THtNode* a1 = El(&doc, u"a", {{u"name", u"1"}});
  THtNode* a2 = El(a1, u"a", {{u"name", u"2"}});
  THtNode* c = El(a2, u"c");
  El(c, u"d");
  EXPECT_EQ(Names(doc.XPath(u"//a[.//c[d]]")), u"1 2");
  String order;
  doc.XPath(u"//a[.//c[d]]", [&](THtNode* n, bool&) {
    order += n->GetAttribute(u"name");
    if (c->Count() > 0) c->DeleteChild(c->GetNode(0));
  });
  EXPECT_EQ(order, u"2");
}

TEST(XPath, TextAttributeParentAndCurrentSteps) {
  TGoods t;
  THtNode* p = El(&t.doc, u"p");
  Txt(p, u"a");
  Txt(El(p, u"b"), u"x");
  Txt(p, u"c");
  auto texts = p->XPath(u"text()");
  ASSERT_EQ(texts->GetCount(), 2);
  EXPECT_EQ(texts->GetNode(0)->Content(), u"a");
  EXPECT_EQ(texts->GetNode(1)->Content(), u"c");
  // A final attribute step lists the nodes that have the attribute.
  EXPECT_EQ(Names(t.config->XPath(u"//label/@price")), u"A B C");
  EXPECT_EQ(Names(t.config->XPath(u"//group/@price")), u"");
  // ".." as the last step, in all three forms; a node reached twice is listed once.
  EXPECT_EQ(Names(t.a->XPath(u"..")), u"goods");
  EXPECT_EQ(Names(t.goods->XPath(u"label/..")), u"goods");
  EXPECT_EQ(t.a->XPathValue(u".."), t.goods->TextContent());
  String called;
  t.a->XPath(u"..", [&](THtNode* n, bool&) { called += n->Tag(); });
  EXPECT_EQ(called, u"goods");
  EXPECT_EQ(Names(t.a->XPath(u"../../characteristics/*[0]")), u"object");
  EXPECT_EQ(Names(t.doc.XPath(u"..")), u"");
  // "current" is the given node, or the node asked.
  EXPECT_EQ(Names(t.a->XPath(u"current")), u"A");
  EXPECT_EQ(Names(t.a->XPath(u"current", false, t.b)), u"B");
  THtNode* want = El(&t.doc, u"want", {{u"code", u"456"}});
  EXPECT_EQ(Names(t.goods->XPath(u"label[@barcode=current/@code]", false, want)), u"B");
  EXPECT_EQ(Names(t.goods->XPath(u"label[@barcode!=current/@code]", false, want)), u"A");
}

TEST(XPath, Values) {
  TGoods t;
  EXPECT_EQ(t.config->XPathValue(u"characteristics/object[@id='88952']/@value"), u"red");
  EXPECT_EQ(t.config->XPathValue(u"characteristics/object/@value"), u"red");
  EXPECT_EQ(t.config->XPathValue(u"goods/label/@name"), u"A");
  // An element's TextContent, comments included.
  EXPECT_EQ(t.config->XPathValue(u"goods/label"), u"Mnote");
  EXPECT_EQ(t.config->XPathValue(u"goods/label[@name='B']/@missing"), u"");
  EXPECT_EQ(t.config->XPathValue(u"nothing"), u"");
  EXPECT_EQ(t.config->XPathValue(u""), u"");
  // The first non-empty value wins: a node without the attribute is passed over.
  EXPECT_EQ(t.config->XPathValue(u"//*/@price"), u"250");
  EXPECT_EQ(t.config->XPathValue(u"//group/label/@name"), u"C");
  // A final "//" step: a match nested in the first match replaces its text.
  THtmlNode d;
  THtNode* outer = El(&d, u"div");
  Txt(outer, u"x");
  Txt(El(El(outer, u"span"), u"div"), u"y");
  EXPECT_EQ(d.XPathValue(u"//div"), u"y");
  EXPECT_EQ(d.XPathValue(u"div"), u"xy");
}

TEST(XPath, PositionsAndComparisons) {
  TGoods t;
  // Positions count the earlier siblings that have a tag.
  EXPECT_EQ(Names(t.goods->XPath(u"label[0]")), u"A");
  EXPECT_EQ(Names(t.goods->XPath(u"label[1]")), u"B");
  EXPECT_EQ(Names(t.goods->XPath(u"*[2]")), u"G");
  EXPECT_EQ(Names(t.goods->XPath(u"*[last()]")), u"G");
  EXPECT_EQ(Names(t.goods->XPath(u"label[last()]")), u"");
  EXPECT_EQ(Names(t.goods->XPath(u"//label[last()]")), u"C");
  // Numeric comparisons; text that is not a number compares false.
  EXPECT_EQ(Names(t.goods->XPath(u"//label[@price>10]")), u"A");
  EXPECT_EQ(Names(t.goods->XPath(u"//label[@price<'10']")), u"B");
  EXPECT_EQ(Names(t.goods->XPath(u"//label[@price<=250]")), u"A B");
  EXPECT_EQ(Names(t.goods->XPath(u"//label[@price>=9]")), u"A B");
  EXPECT_EQ(Names(t.goods->XPath(u"//label[@name<5]")), u"");
  EXPECT_EQ(Names(t.goods->XPath(u"//label[@name>'A']")), u"");
  EXPECT_EQ(Names(t.config->XPath(u"//object[@id>4600000000000]")), u"");
  EXPECT_EQ(Names(t.config->XPath(u"//object[@id<4600000000000]")), u"object object");
  // An unquoted number is a literal.
  EXPECT_EQ(Names(t.goods->XPath(u"label[@barcode=456]")), u"B");
  EXPECT_EQ(Names(t.goods->XPath(u"label[@barcode = '456']")), u"B");
}

TEST(XPath, ConditionsAndConnectives) {
  TGoods t;
  THtNode* g = t.goods;
  EXPECT_EQ(Names(g->XPath(u"//label[@barcode='123' and @name='C']")), u"C");
  EXPECT_EQ(Names(g->XPath(u"label[@name='A' or @name='B']")), u"A B");
  EXPECT_EQ(Names(g->XPath(u"//label[@barcode='123' and not @name='A']")), u"C");
  EXPECT_EQ(Names(g->XPath(u"//label[not @price>10]")), u"B C");
  EXPECT_EQ(Names(g->XPath(u"*[@price]")), u"A B");
  EXPECT_EQ(Names(g->XPath(u"*[@price or @name='G']")), u"A B G");
  // Relative paths: presence, and their values compared.
  EXPECT_EQ(Names(g->XPath(u"label[size]")), u"A");
  EXPECT_EQ(Names(g->XPath(u"label[size='M']")), u"A");
  EXPECT_EQ(Names(g->XPath(u"*[label/@name='C']")), u"G");
  EXPECT_EQ(Names(g->XPath(u"*[label[@name='C']]")), u"G");
  // text() as an operand.
  EXPECT_EQ(Names(g->XPath(u"//size[text()='M']")), u"size");
  EXPECT_EQ(Names(g->XPath(u"label[text()]")), u"A");
  // A quoted literal alone tests for non-empty text.
  EXPECT_EQ(Names(g->XPath(u"label['x']")), u"A B");
  EXPECT_EQ(Names(g->XPath(u"label['']")), u"");
  // Comparing with an empty literal compares, rather than testing presence.
  EXPECT_EQ(Names(g->XPath(u"*[@price='']")), u"# # G");
  EXPECT_EQ(Names(g->XPath(u"*[@price!='']")), u"A B");
}

TEST(XPath, RootAndRelativeStarts) {
  TGoods t;
  EXPECT_EQ(Names(t.c->XPath(u"/config/goods/label")), u"A B");
  EXPECT_EQ(Names(t.c->XPath(u"config/goods/label")), u"");
  // "//" at the start searches from the root; ".//" from the node.
  EXPECT_EQ(Names(t.c->XPath(u"//label[@name='B']")), u"B");
  EXPECT_EQ(Names(t.c->XPath(u".//label[@name='B']")), u"");
  EXPECT_EQ(Names(t.group->XPath(u".//label")), u"C");
  EXPECT_EQ(Names(t.group->XPath(u"//label")), u"A B C");
  EXPECT_EQ(Names(t.c->XPath(u"/config//label[@name='B']")), u"B");
  EXPECT_EQ(Names(t.config->XPath(u"./goods/group")), u"G");
}

TEST(XPath, ProcedureForm) {
  THtmlNode doc;
  THtNode* a1 = El(&doc, u"a", {{u"name", u"1"}});
  THtNode* a2 = El(a1, u"a", {{u"name", u"2"}});
  El(a2, u"a", {{u"name", u"3"}});
  El(a1, u"a", {{u"name", u"4"}});
  // Descendants first in the procedure form; the list form is in document order.
  EXPECT_EQ(Names(doc.XPath(u"//a")), u"1 2 3 4");
  String order;
  doc.XPath(u"//a", [&](THtNode* n, bool&) { order += n->GetAttribute(u"name"); });
  EXPECT_EQ(order, u"3241");
  order.clear();
  doc.XPath(u"//a", [&](THtNode* n, bool& go) {
    order += n->GetAttribute(u"name");
    go = order.size() < 2;
  });
  EXPECT_EQ(order, u"32");
  // Attribute and current steps pass the nodes the list form lists.
  order.clear();
  doc.XPath(u"//a/@name", [&](THtNode* n, bool&) { order += n->GetAttribute(u"name"); });
  EXPECT_EQ(order, u"3241");
  // A reference to a procedure works as well.
  int count = 0;
  const THtNodeProcRef proc = [&](THtNode*, bool&) { ++count; };
  doc.XPath(u"a/a", proc);
  EXPECT_EQ(count, 2);
}

TEST(XPath, ProcedureMayDeleteItsNode) {
  THtmlNode doc;
  THtNode* list = El(&doc, u"list");
  for (int i = 0; i < 5; ++i) {
    THtNode* item = El(list, u"item");
    El(item, u"item");
    Txt(list, u" ");
  }
  int calls = 0;
  doc.XPath(u"//item", [&](THtNode* n, bool&) {
    ++calls;
    n->Parent()->DeleteChild(n);
  });
  EXPECT_EQ(calls, 10);
  EXPECT_EQ(list->Count(), 5);  // the five text nodes
  EXPECT_EQ(doc.XPath(u"//item")->GetCount(), 0);
}

TEST(XPath, DeepTreesAndLongPaths) {
  constexpr int kDepth = 100000;
  THtmlNode doc;
  THtNode* n = &doc;
  for (int i = 0; i < kDepth; ++i) n = El(n, u"d");
  THtNode* leaf = El(n, u"leaf", {{u"id", u"bottom"}});
  Txt(leaf, u"deep");
  auto found = doc.XPath(u"//leaf");
  ASSERT_EQ(found->GetCount(), 1);
  EXPECT_EQ(found->GetNode(0), leaf);
  EXPECT_EQ(doc.XPathValue(u"//leaf/@id"), u"bottom");
  EXPECT_EQ(doc.XPathValue(u"//d[leaf]/leaf"), u"deep");
  EXPECT_EQ(doc.XPath(u"//d")->GetCount(), kDepth);
  int calls = 0;
  doc.XPath(u"//d", [&](THtNode*, bool&) { ++calls; });
  EXPECT_EQ(calls, kDepth);
  EXPECT_EQ(leaf->XPath(u"/d")->GetCount(), 1);

  // A path of as many steps as the tree is deep.
  String path;
  for (int i = 0; i < kDepth; ++i) path += u"d/";
  path += u"leaf";
  EXPECT_EQ(doc.XPathValue(path), u"deep");
  // Relative paths nested in conditions beyond any reasonable depth find nothing
  // rather than exhausting the stack.
  String nested;
  for (int i = 0; i < 5000; ++i) nested += u"d[";
  nested += u"leaf";
  for (int i = 0; i < 5000; ++i) nested += u"]";
  EXPECT_EQ(doc.XPath(nested)->GetCount(), 0);
  EXPECT_EQ(doc.XPath(u"d[d[d[d]]]")->GetCount(), 1);
}

}  // namespace
}  // namespace ht
