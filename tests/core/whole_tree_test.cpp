// Whole trees: a tree the byte readers build into an empty node is released with
// its arena when that node is freed, without visiting its nodes, for as long as the
// arena holds that tree and nothing else. Anything that may break this marks the
// arena mixed, and the tree is then freed node by node; nodes moved out of it stay
// valid (AddressSanitizer and LeakSanitizer judge the memory).
#include <malloc.h>

#include <memory>
#include <string>

#include "core/nodes/node_arena.h"
#include "core/nodes/node_list.h"
#include "core/xml_json/xml_node.h"
#include "test_util.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HT_TEST_HAS_ASAN 1
#endif
#endif
#ifndef HT_TEST_HAS_ASAN
#define HT_TEST_HAS_ASAN 0
#endif

namespace ht {
namespace {

constexpr std::string_view kXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n"
    "<shop id=\"7\"><item sku=\"a1\" price=\"1.5\">Чай <b>зелёный</b> tail</item>\n"
    "<item sku=\"a2\"><![CDATA[x<y]]><!-- note --></item><empty/></shop>\n<!-- after -->";
constexpr std::string_view kJson =
    R"({"shop":{"id":7,"items":[{"sku":"a1","price":1.5,"name":"Чай"},)"
    R"({"sku":"a2","tags":["x","y"],"dims":{"w":1,"h":2}}],"note":null}})";

std::unique_ptr<THtXMLNode> LoadXml(std::string_view Bytes = kXml) {
  auto doc = std::make_unique<THtXMLNode>();
  doc->LoadFromBytes(Bytes);
  return doc;
}

std::unique_ptr<THtXMLNode> LoadJson(std::string_view Bytes = kJson) {
  return THtXMLNode::CreatefromJSONBytes(Bytes);
}

THtNodeArena::TTreeKind KindOf(THtNode& Root) {
  return Root.EnsureArena()->TreeKind();
}

// A node class whose destructor counts itself.
int gCountedFreed = 0;
class TCountedNode : public THtXMLNode {
  HT_NODE_CLASS(TCountedNode);

 public:
  ~TCountedNode() override { ++gCountedFreed; }
};
HT_NODE_CLASS_IMPL(TCountedNode, THtXMLNode)

TEST(WholeTree, ReadersBuildWholeTrees) {
  const struct {
    const char* Name;
    bool Json;
    std::string_view Bytes;
    bool Whole;
  } cases[] = {
      {"xml", false, kXml, true},
      {"xml root only", false, "<r/>", true},
      {"json", true, kJson, true},
      {"json top-level list", true, R"({"a":1},{"b":[2,3]})", true},
      {"json scalar", true, "42", true},
      // "a/b" makes a chain of elements through Add, with counted names.
      {"json member with a slash", true, R"({"a/b":{"c":1}})", false},
      // Handed to the general reader (an entity it declares).
      {"xml with entity", false, "<!DOCTYPE r [<!ENTITY e \"v\">]><r>&e;</r>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto doc = c.Json ? LoadJson(c.Bytes) : LoadXml(c.Bytes);
    EXPECT_EQ(KindOf(*doc) == THtNodeArena::tkWhole, c.Whole);
    // Reading the tree keeps it whole.
    const std::string code = doc->UTF8Code(false);
    EXPECT_FALSE(code.empty());
    if (doc->Count() > 0) (void)doc->GetNode(0)->Nodes();  // a leaf's list is of its tree
    EXPECT_EQ(KindOf(*doc) == THtNodeArena::tkWhole, c.Whole);
    // Freed both ways, the same document is read again.
    auto again = c.Json ? LoadJson(c.Bytes) : LoadXml(c.Bytes);
    EXPECT_EQ(again->UTF8Code(false), code);
  }
}

// A document whose child list, text and attribute list outgrow the arena's blocks
// (each its own allocation).
std::string LargeDocument() {
  std::string xml = "<r>";
  for (int i = 0; i < 3000; ++i) xml += "<i/>";
  xml += "<t a=\"" + std::string(3000, 'v') + "\"";
  for (int i = 0; i < 100; ++i) xml += " a" + std::to_string(i) + "=\"1\"";
  xml += ">" + std::string(5000, 'x') + "</t></r>";
  return xml;
}

TEST(WholeTree, LargeAllocationsGoWithTheTree) {
  const std::string xml = LargeDocument();
  std::string json = "{\"l\":[";
  for (int i = 0; i < 3000; ++i) json += i ? ",{}" : "{}";
  json += "],\"s\":\"" + std::string(5000, 'x') + "\"}";
  const auto loadBoth = [&] {
    auto x = LoadXml(xml);
    auto j = LoadJson(json);
    EXPECT_EQ(KindOf(*x), THtNodeArena::tkWhole);
    EXPECT_EQ(KindOf(*j), THtNodeArena::tkWhole);
    EXPECT_EQ(x->GetNode(3000)->Content().size(), 5000u);
  };
  loadBoth();
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !HT_TEST_HAS_ASAN
  // Loaded and freed again and again, the heap stays as it was (LeakSanitizer
  // judges the sanitized build).
  const size_t before = mallinfo2().uordblks;
  for (int i = 0; i < 20; ++i) loadBoth();
  EXPECT_LT(mallinfo2().uordblks, before + 64 * 1024);
#else
  loadBoth();
#endif
}

TEST(WholeTree, ChangesThatMakeTheTreeMixedFreeItNodeByNode) {
  const struct {
    const char* Name;
    void (*Change)(THtXMLNode& Doc);
  } cases[] = {
      {"child created", [](THtXMLNode& d) { d.CreateChild(&THtXMLNode::StaticClass()); }},
      {"element added", [](THtXMLNode& d) { d.Add(u"new/deeper"); }},
      {"heap node added", [](THtXMLNode& d) { d.AddNode(std::make_unique<THtXMLNode>()); }},
      {"attribute set", [](THtXMLNode& d) { d.GetNode(0)->SetAttr(u"new", u"v"); }},
      {"tag set", [](THtXMLNode& d) { d.GetNode(0)->SetTag(u"renamed"); }},
      {"tag copied", [](THtXMLNode& d) { d.GetNode(0)->SetTag(d.GetNode(1)->TagName()); }},
      {"instruction on a child",
       [](THtXMLNode& d) { d.GetNode(0)->AddProcessingInstruction(u"pi x=\"1\""); }},
      {"attributes copied", [](THtXMLNode& d) { d.GetNode(1)->CopyAttributesFrom(d.GetNode(0)); }},
      {"assigned", [](THtXMLNode& d) { d.GetNode(1)->Assign(d.GetNode(0)); }},
      {"child moved", [](THtXMLNode& d) { d.AddNode(d.GetNode(1)->GetNode(0)); }},
      {"path set", [](THtXMLNode& d) { d.XPathSet(u"other/@k", u"v"); }},
  };
  for (const bool json : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (json ? " (json)" : " (xml)"));
      auto doc = json ? LoadJson() : LoadXml();
      ASSERT_EQ(KindOf(*doc), THtNodeArena::tkWhole);
      // The items: the shop's children, the JSON document's "items" array.
      THtXMLNode& at = json ? *doc->GetNode(0)->GetNode(0) : *doc;
      ASSERT_GE(at.Count(), 2);
      c.Change(at);
      EXPECT_EQ(KindOf(*doc), THtNodeArena::tkMixed);
      EXPECT_FALSE(doc->UTF8Code(false).empty());
    }
  }
}

TEST(WholeTree, NodeTakenOutOutlivesItsTree) {
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "xml");
    auto doc = json ? LoadJson() : LoadXml();
    THtXMLNode* from = json ? doc->GetNode(0) : doc.get();
    std::unique_ptr<THtXMLNode> taken = from->Extract(from->GetNode(0));
    ASSERT_TRUE(taken);
    EXPECT_EQ(KindOf(*doc), THtNodeArena::tkMixed);
    const std::string code = taken->UTF8Code(false);
    doc.reset();
    EXPECT_EQ(taken->UTF8Code(false), code);
    taken->SetAttr(u"later", u"v");
    taken->Add(u"child")->SetContent(u"text");
    EXPECT_NE(taken->UTF8Code(false), code);
  }
}

TEST(WholeTree, NodeOfAnotherClassIsFreedByItsDestructor) {
  gCountedFreed = 0;
  {
    auto doc = LoadXml();
    doc->AddNode(std::make_unique<TCountedNode>());
    EXPECT_EQ(KindOf(*doc), THtNodeArena::tkMixed);
  }
  EXPECT_EQ(gCountedFreed, 1);
  {
    auto doc = LoadJson();
    doc->GetNode(0)->CreateChild(&TCountedNode::StaticClass());
    EXPECT_EQ(KindOf(*doc), THtNodeArena::tkMixed);
  }
  EXPECT_EQ(gCountedFreed, 2);
}

// A node class whose children are of its own class, counted when freed.
class TOwnClassNode : public TCountedNode {
  HT_NODE_CLASS(TOwnClassNode);

 public:
  THtNodeClass GetElementClass(StringView, THtNode*) override { return &StaticClass(); }
};
HT_NODE_CLASS_IMPL(TOwnClassNode, TCountedNode)

TEST(WholeTree, ReadersMakeTheChildrenARootOfAnotherClassAsksFor) {
  // Read into a root that asks for its own class, every node of the tree is of it
  // and freed by its destructor; a root of another class that asks for plain nodes
  // reads the same tree as a plain root.
  struct TCase {
    const char* Name;
    bool Json;
  };
  for (const TCase& c : {TCase{"XML", false}, TCase{"JSON", true}}) {
    SCOPED_TRACE(c.Name);
    const auto load = [&](THtXMLNode& Root) {
      if (c.Json)
        Root.LoadFromJSONBytes(kJson);
      else
        Root.LoadFromBytes(kXml);
    };
    THtXMLNode plain;
    load(plain);
    int32_t nodes = 0;
    gCountedFreed = 0;
    {
      TOwnClassNode own;
      load(own);
      EXPECT_EQ(own.UTF8Code(false), plain.UTF8Code(false));
      for (THtNode* n = own.NextNode(); n; n = n->NextNode()) {
        EXPECT_EQ(&n->ClassType(), &TOwnClassNode::StaticClass());
        ++nodes;
      }
      EXPECT_GT(nodes, 5);
      EXPECT_EQ(KindOf(own), THtNodeArena::tkMixed);
    }
    EXPECT_EQ(gCountedFreed, nodes + 1);
    gCountedFreed = 0;
    {
      TCountedNode counted;
      load(counted);
      EXPECT_EQ(counted.UTF8Code(false), plain.UTF8Code(false));
      for (THtNode* n = counted.NextNode(); n; n = n->NextNode())
        EXPECT_EQ(&n->ClassType(), &THtXMLNode::StaticClass());
    }
    EXPECT_EQ(gCountedFreed, 1);
  }
}

TEST(WholeTree, ClonedSubtreeLivesApartFromItsTree) {
  for (const bool sourceFirst : {true, false}) {
    SCOPED_TRACE(sourceFirst ? "source freed first" : "clone freed first");
    auto doc = LoadXml();
    std::unique_ptr<THtXMLNode> clone = doc->GetNode(0)->Clone();
    const std::string code = doc->GetNode(0)->UTF8Code(false);
    EXPECT_EQ(KindOf(*doc), THtNodeArena::tkWhole);
    if (sourceFirst) {
      doc.reset();
      EXPECT_EQ(clone->UTF8Code(false), code);
    } else {
      clone.reset();
      EXPECT_EQ(doc->GetNode(0)->UTF8Code(false), code);
    }
  }
}

TEST(WholeTree, NodesBesideTheTreeInItsArenaOutliveIt) {
  // A node made in the tree's arena but kept apart.
  auto doc = LoadXml();
  std::unique_ptr<THtXMLNode> apart;
  {
    THtNodeArena::TScope scope(doc->EnsureArena());
    apart = std::make_unique<THtXMLNode>();
    apart->SetTag(u"apart");
    apart->SetContent(u"kept");
  }
  EXPECT_EQ(KindOf(*doc), THtNodeArena::tkMixed);
  doc.reset();
  EXPECT_EQ(apart->UTF8Code(false), "<apart>kept</apart>");

  // A node that names a node of the tree its parent, without being its child, takes
  // the tree's arena for its own.
  doc = LoadXml();
  std::unique_ptr<THtXMLNode> named = THtXMLNode::CreateFromName(u"n", u"v", doc->GetNode(0));
  named->Add(u"inner");
  named->SetParentLink(nullptr);
  EXPECT_EQ(KindOf(*doc), THtNodeArena::tkMixed);
  doc.reset();
  EXPECT_EQ(named->UTF8Code(false), "<n>v<inner/></n>");
}

TEST(WholeTree, RootReadAgainGetsAnArenaOfItsOwn) {
  auto doc = LoadXml();
  std::unique_ptr<THtXMLNode> taken = doc->Extract(doc->GetNode(0));
  doc->DeleteAllChildren();
  THtXMLNode empty;
  doc->Assign(&empty);
  ASSERT_EQ(doc->Count(), 0);
  THtNodeArena* first = doc->EnsureArena();
  const std::string code = taken->UTF8Code(false);
  doc->LoadFromBytes("<again><x/></again>");
  EXPECT_NE(doc->UTF8Code(false).find("<again><x/></again>"), std::string::npos);
  EXPECT_NE(doc->EnsureArena(), first);
  EXPECT_EQ(KindOf(*doc), THtNodeArena::tkWhole);
  doc.reset();
  EXPECT_EQ(taken->UTF8Code(false), code);
}

TEST(WholeTree, ReadingIntoAChildLeavesItsTreeMixed) {
  auto doc = LoadXml();
  THtXMLNode* fresh = doc->Add(u"fresh");
  fresh->LoadFromBytes("<in a=\"1\"><deep/></in>");
  EXPECT_EQ(KindOf(*doc), THtNodeArena::tkMixed);
  EXPECT_EQ(fresh->UTF8Code(false), "<in a=\"1\"><deep/></in>");
}

}  // namespace
}  // namespace ht
