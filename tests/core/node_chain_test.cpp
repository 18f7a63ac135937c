// Children that readers link as a chain: every way of reading and changing them
// sees the same children as a child list would, and the list made from a chain
// keeps the links right.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/nodes/node_list.h"
#include "core/xml_json/xml_node.h"

namespace ht {
namespace {

std::string U8(StringView S) {
  return StringToUtf8(S);
}

// The children of n along the links, as tags ("#" for a node without tag).
std::string LinkedTags(const THtNode* n) {
  std::string r;
  for (const THtNode* c : n->Children()) r += (r.empty() ? "" : " ") + (c->Tag().empty() ? std::string("#") : U8(c->Tag()));
  return r;
}

// Every node below n: each child's parent is its node, the list (when there is one)
// and the links agree, and Count is their number.
void ExpectConsistent(const THtNode* n) {
  int32_t count = 0;
  const THtNode* last = nullptr;
  for (const THtNode* c : n->Children()) {
    ASSERT_EQ(c->Parent(), n) << U8(c->Tag());
    ExpectConsistent(c);
    last = c;
    ++count;
  }
  EXPECT_EQ(n->Count(), count) << U8(n->Tag());
  EXPECT_EQ(n->LastChild(), last) << U8(n->Tag());
}

std::unique_ptr<THtXMLNode> ReadBytes(const std::string& Xml) {
  auto n = std::make_unique<THtXMLNode>();
  n->LoadFromBytes(Xml, THtmlEncoding::heUTF8);
  return n;
}

constexpr const char* kList = "<list><a>1</a><b/><!--c--><a x=\"2\">two</a><d>t<e/>u</d></list>";

TEST(NodeChain, EveryReaderGivesChildrenTheListSees) {
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<THtXMLNode>()> Read;
    const char* Tags;
  };
  const TCase cases[] = {
      {"UTF-8 bytes", [] { return ReadBytes(kList); }, "a b # a d"},
      {"text", [] { return THtXMLNode::Create(Utf8ToString(kList)); }, "a b # a d"},
      {"JSON", [] { return THtXMLNode::CreatefromJSONBytes(R"({"a":[1,2,{"b":3}],"c":{"d":[]}})"); },
       "a c"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<THtXMLNode> root = c.Read();
    EXPECT_EQ(LinkedTags(root.get()), c.Tags);
    ExpectConsistent(root.get());
    // The list made on first use holds the same nodes in the same order.
    const String before = root->Code();
    const THtNodeList* l = root->ChildNodeList();
    ASSERT_NE(l, nullptr);
    int32_t i = 0;
    for (const THtNode* n : root->Children()) EXPECT_EQ(l->GetNode(i++), n);
    EXPECT_EQ(l->Count(), i);
    EXPECT_EQ(root->Code(), before);
    ExpectConsistent(root.get());
  }
}

TEST(NodeChain, PositionsAndSearchesReadTheChain) {
  std::unique_ptr<THtXMLNode> root = ReadBytes(kList);
  THtNode* second_a = root->NodebyNameIndex(u"a", 1);
  ASSERT_NE(second_a, nullptr);
  EXPECT_EQ(second_a->NodeIndex(), 3);
  EXPECT_EQ(second_a->ChildIndex(), 2);  // the comment has no tag
  EXPECT_EQ(second_a->TagIndex(), 1);
  EXPECT_EQ(second_a->PreviousSibling()->TagType, THTMLTokenType::htComment);
  EXPECT_EQ(root->FirstChild()->PreviousSibling(), nullptr);
  EXPECT_EQ(root->Countof(u"a"), 2);
  EXPECT_EQ(root->LastChildTag()->Tag(), u"d");
  EXPECT_EQ(root->NodebyAttr(u"x", u"2"), second_a);
  EXPECT_EQ(U8(root->FindNode(u"e")->Tag()), "e");
  EXPECT_EQ(U8(root->TextContent()), "1ctwotu");
  EXPECT_EQ(root->Last()->Tag(), u"");  // the text "u" after <e/>
  // Document order along the links, and back.
  std::string order;
  for (const THtNode* n = root.get(); n; n = n->NextNode()) order += n->Tag().empty() ? "#" : U8(n->Tag());
  EXPECT_EQ(order, "listab#ade#");
  EXPECT_EQ(root->Last()->PreviousNode()->Tag(), u"e");
}

// Each change starts from a freshly read tree, whose children are a chain.
TEST(NodeChain, ChangesToAReadTreeKeepTheLinks) {
  struct TCase {
    const char* Name;
    std::function<void(THtXMLNode& Root)> Change;
    const char* Code;
  };
  const TCase cases[] = {
      {"delete the first", [](THtXMLNode& r) { r.Delete(0); },
       "<list><b/><!--c--><a x=\"2\">two</a><d>t<e/>u</d></list>"},
      {"delete a child by node", [](THtXMLNode& r) { r.DeleteChild(r.GetNode(4)); },
       "<list><a>1</a><b/><!--c--><a x=\"2\">two</a></list>"},
      {"insert in the middle",
       [](THtXMLNode& r) { r.InsertNode(2, THtXMLNode::CreateFromName(u"n", u"v", nullptr)); },
       "<list><a>1</a><b/><n>v</n><!--c--><a x=\"2\">two</a><d>t<e/>u</d></list>"},
      {"exchange", [](THtXMLNode& r) { r.Exchange(r.GetNode(0), r.GetNode(4)); },
       "<list><d>t<e/>u</d><b/><!--c--><a x=\"2\">two</a><a>1</a></list>"},
      {"move the last child of one node to another",
       [](THtXMLNode& r) { r.GetNode(1)->AddNode(THtXMLNode::Cast(r.NodebyName(u"d")->LastChild())); },
       "<list><a>1</a><b>u</b><!--c--><a x=\"2\">two</a><d>t<e/></d></list>"},
      {"move a middle child into an earlier sibling",
       [](THtXMLNode& r) { r.NodebyName(u"b")->AddNode(THtXMLNode::Cast(r.NodebyNameIndex(u"a", 1))); },
       "<list><a>1</a><b><a x=\"2\">two</a></b><!--c--><d>t<e/>u</d></list>"},
      {"move the first child up",
       [](THtXMLNode& r) { r.AddNode(THtXMLNode::Cast(r.NodebyName(u"d")->FirstChild())); },
       "<list><a>1</a><b/><!--c--><a x=\"2\">two</a><d>tu</d><e/></list>"},
      {"extract", [](THtXMLNode& r) { r.Extract(r.NodebyName(u"b")); },
       "<list><a>1</a><!--c--><a x=\"2\">two</a><d>t<e/>u</d></list>"},
      {"delete all children of a child",
       [](THtXMLNode& r) { r.NodebyName(u"d")->DeleteAllChildren(); },
       "<list><a>1</a><b/><!--c--><a x=\"2\">two</a><d>t</d></list>"},
      {"a copy", [](THtXMLNode& r) { r.Assign(THtXMLNode::Cast(r.NodebyName(u"d"))); },
       "<d>t<e/>u</d>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<THtXMLNode> root = ReadBytes(kList);
    c.Change(*root);
    EXPECT_EQ(U8(root->Code()), c.Code);
    ExpectConsistent(root.get());
    // What it reads back as is the same tree.
    EXPECT_EQ(U8(ReadBytes(U8(root->Code()))->Code()), c.Code);
  }
}

TEST(NodeChain, AChildMovedOutOfAChainLeavesItWhole) {
  std::unique_ptr<THtXMLNode> from = ReadBytes("<r><a/><b/><c/></r>");
  THtXMLNode to;
  for (const char* tag : {"b", "c", "a"}) to.AddNode(from->NodebyName(Utf8ToString(tag)));
  EXPECT_EQ(LinkedTags(from.get()), "");
  EXPECT_EQ(LinkedTags(&to), "b c a");
  ExpectConsistent(from.get());
  ExpectConsistent(&to);
  // Emptied, it keeps an (empty) child list, as a list emptied does.
  EXPECT_EQ(U8(from->Code()), "<r></r>");
}

// Deeper than nodes are freed recursively: a tree no longer whole (its root renamed
// with a name of its own) is freed node by node, its chains without recursion.
TEST(NodeChain, DeepChainsAreFreedWithoutRecursion) {
  std::string xml;
  for (int i = 0; i < 1000; ++i) xml += "<e><f/>";
  for (int i = 0; i < 1000; ++i) xml += "</e>";
  std::unique_ptr<THtXMLNode> root = ReadBytes(xml);
  root->SetTag(u"renamed");
  int depth = 0;
  for (const THtNode* n = root.get(); n; n = n->LastChild()) ++depth;
  EXPECT_EQ(depth, 1001);  // the elements and the innermost <f/>
  root.reset();  // a sanitized build sees every node freed once
}

TEST(NodeChain, XPathCanDeleteWhatItFindsInAChain) {
  std::unique_ptr<THtXMLNode> root = ReadBytes("<r><a/><b/><a/><c><a/></c></r>");
  root->XPath(u"//a", [](THtNode* n, bool&) { n->Parent()->DeleteChild(n); });
  EXPECT_EQ(U8(root->Code()), "<r><b/><c></c></r>");
  ExpectConsistent(root.get());
}

}  // namespace
}  // namespace ht
