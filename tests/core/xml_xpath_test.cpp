// Setting values through paths (XPathSet) and the Node[] property of the XML node.
#include <gtest/gtest.h>

#include <string>

#include "core/xml_json/xml_node.h"
#include "test_util.h"

namespace {

using namespace ht;

using httest::U8;

std::unique_ptr<THtXMLNode> Xml(std::string_view text) {
  return THtXMLNode::Create(Utf8ToString(text));
}

std::string Set(std::string_view xml, std::string_view path, std::string_view value) {
  auto n = Xml(xml);
  n->XPathSet(Utf8ToString(path), Utf8ToString(value));
  return U8(n->Code());
}

TEST(XMLXPathSet, CreatesMissingElements) {
  THtXMLNode n;
  n.XPathSet(u"a/b", u"1");
  EXPECT_EQ(U8(n.Code()), "<a><b>1</b></a>");
  n.XPathSet(u"a/b", u"2");
  EXPECT_EQ(U8(n.Code()), "<a><b>2</b></a>");
  EXPECT_EQ(U8(n.GetNode1(u"a/b")), "2");
  n.SetNode(u"a/c/@x", u"3");
  EXPECT_EQ(U8(n.Code()), "<a><b>2</b><c x=\"3\"/></a>");
  // A leading "/" does not move to the root.
  THtXMLNode* b = n.NodebyName(u"a/b");
  b->XPathSet(u"/d", u"4");
  EXPECT_EQ(U8(n.Code()), "<a><b>2<d>4</d></b><c x=\"3\"/></a>");
  n.XPathSet(u"", u"nothing");
  n.XPathSet(u"current", u"nothing");
  n.XPathSet(u"a/current/@x", u"nothing");
  EXPECT_EQ(U8(n.Code()), "<a><b>2<d>4</d></b><c x=\"3\"/></a>");
}

TEST(XMLXPathSet, Table) {
  struct Case {
    const char* xml;
    const char* path;
    const char* value;
    const char* result;
  } cases[] = {
      {"<r/>", "settings/printer", "P", "<r><settings><printer>P</printer></settings></r>"},
      {"<r/>", "@width", "10", "<r width=\"10\"/>"},
      {"<r w=\"1\"/>", "@w", "", "<r w=\"\"/>"},
      // Every existing a gets the attribute; one a is made when none exists.
      {"<r><a/><b/><a w=\"0\"/></r>", "a/@w", "1", "<r><a w=\"1\"/><b/><a w=\"1\"/></r>"},
      {"<r><b/></r>", "a/@w", "1", "<r><b/><a w=\"1\"/></r>"},
      // The last element step writes the first match only.
      {"<r><a>x</a><a>y</a></r>", "a", "z", "<r><a>z</a><a>y</a></r>"},
      // Conditions: only matching elements change, nothing is created.
      {"<r><item id=\"1\"/><item id=\"3\" qty=\"0\"/></r>", "item[@id='3']/@qty", "5",
       "<r><item id=\"1\"/><item id=\"3\" qty=\"5\"/></r>"},
      {"<r><item id=\"1\"/></r>", "item[@id='3']/@qty", "5", "<r><item id=\"1\"/></r>"},
      {"<r><i/><i/><i/></r>", "i[1]/@n", "2", "<r><i/><i n=\"2\"/><i/></r>"},
      {"<r><i/><i/></r>", "i[last()]", "L", "<r><i/><i>L</i></r>"},
      {"<r><i>a</i><i>b</i></r>", "i[text()='b']/@hit", "1", "<r><i>a</i><i hit=\"1\">b</i></r>"},
      {"<r><i><k>1</k></i><i><k>2</k></i></r>", "i[k='2']/@hit", "1",
       "<r><i><k>1</k></i><i hit=\"1\"><k>2</k></i></r>"},
      {"<r><i v=\"5\"/><i v=\"50\"/></r>", "i[@v>10]/@big", "1",
       "<r><i v=\"5\"/><i big=\"1\" v=\"50\"/></r>"},
      // "*" never creates; as the last step it writes the first child.
      {"<r/>", "*/@x", "1", "<r/>"},
      {"<r><a/><b/></r>", "*/@x", "1", "<r><a x=\"1\"/><b x=\"1\"/></r>"},
      {"<r><a/><b/></r>", "*", "v", "<r><a>v</a><b/></r>"},
      // ".." writes the parent, or goes on from it.
      {"<r><a/></r>", "a/..", "P", "<r>P<a/></r>"},
      {"<r><a/></r>", "a/../@p", "1", "<r p=\"1\"><a/></r>"},
      {"<r/>", "../x", "1", "<r/>"},
      // "text()" writes the first text child, or makes one.
      {"<r>one<b/>two</r>", "text()", "T", "<r>one<b/>T</r>"},
      {"<r><b/></r>", "text()", "T", "<r><b/>T</r>"},
      // "//": every match at any depth; a direct child only when nothing matched.
      {"<r><a><x/></a><x/><b><c><x/></c></b></r>", "//x", "v",
       "<r><a><x>v</x></a><x>v</x><b><c><x>v</x></c></b></r>"},
      {"<r><a><b/></a></r>", "//x", "v", "<r><a><b/></a><x>v</x></r>"},
      {"<r><g><item id=\"2\"/></g><item id=\"2\"/><item id=\"3\"/></r>", "//item[@id='2']/@q", "1",
       "<r><g><item id=\"2\" q=\"1\"/></g><item id=\"2\" q=\"1\"/><item id=\"3\"/></r>"},
      {"<r><g/></r>", "g//y/@z", "1", "<r><g><y z=\"1\"/></g></r>"},
      // Namespace prefixes are part of the name.
      {"<config><wb:goods/></config>", "wb:goods/label/@name", "N",
       "<config><wb:goods><label name=\"N\"/></wb:goods></config>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Set(c.xml, c.path, c.value), c.result) << c.path;
}

TEST(XMLXPathSet, DeepTreesWithoutRecursion) {
  // A chain far deeper than the reader allows, made through "/" in a JSON name.
  std::u16string name;
  for (int i = 0; i < 100000; ++i) name += u"n/";
  name += u"x";
  THtXMLNode root;
  root.SetTag(u"r");
  root.Add(name);
  root.XPathSet(u"//x/@hit", u"1");
  THtXMLNode* n = &root;
  while (n->Count() > 0) n = n->GetNode(0);
  EXPECT_EQ(U8(n->Tag()), "x");
  EXPECT_EQ(U8(n->GetAttribute(u"hit")), "1");
  EXPECT_EQ(root.Count(), 1);
}

TEST(XMLXPathSet, ConditionsOnLargeListsStayLinear) {
  THtXMLNode goods;
  goods.SetTag(u"goods");
  for (int i = 0; i < 20000; ++i) goods.Add(u"label")->SetAttrI(u"barcode", i);
  goods.XPathSet(u"label[@barcode='19999']/@qty", u"7");
  EXPECT_EQ(U8(goods.GetNode(19999)->GetAttribute(u"qty")), "7");
  EXPECT_FALSE(goods.GetNode(0)->HasAttribute(u"qty"));
  EXPECT_EQ(U8(goods.GetNode1(u"label[@barcode='19999']/@qty")), "7");
}

}  // namespace
