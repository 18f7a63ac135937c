// Node memory: nodes of a loaded tree live in the tree's arena; a node taken out of
// the tree or moved to another tree stays valid after the tree is freed (AddressSanitizer
// and LeakSanitizer judge the memory).
#include "core/nodes/node_arena.h"

#include <memory>

#include "core/html/html_node.h"
#include "core/nodes/node_list.h"
#include "core/xml_json/xml_node.h"
#include "test_util.h"

namespace ht {
namespace {

std::unique_ptr<THtXMLNode> Load(StringView Xml) {
  auto doc = std::make_unique<THtXMLNode>();
  doc->LoadFromString(String(Xml));
  return doc;
}

TEST(NodeArena, LoadedTreeLivesInItsArena) {
  auto doc = Load(u"<r a=\"1\"><x b=\"2\">t</x><y/></r>");
  THtNodeArena* arena = doc->EnsureArena();
  EXPECT_GT(arena->ReservedBytes(), 0u);
  EXPECT_EQ(doc->GetNode(0)->EnsureArena(), arena);
  EXPECT_EQ(doc->GetNode(1)->EnsureArena(), arena);
}

TEST(NodeArena, NodeMovedToAnotherTreeOutlivesItsFirstTree) {
  auto a = Load(u"<r><x k=\"long attribute value\">some text content</x><y/></r>");
  auto b = Load(u"<s/>");
  THtNode* x = a->GetNode(0);
  b->THtNode::AddNode(x);
  a.reset();
  ASSERT_EQ(b->Count(), 1);
  EXPECT_EQ(b->GetNode(0)->GetAttribute(u"k"), u"long attribute value");
  EXPECT_EQ(b->GetNode(0)->Content(), u"some text content");
  // New children of the moved node go to its own arena, which lives on.
  b->GetNode(0)->AddChild(&THtXMLNode::StaticClass())->SetAttr(u"n", u"v");
  EXPECT_EQ(b->GetNode(0)->GetNode(0)->GetAttribute(u"n"), u"v");
}

TEST(NodeArena, NodeTakenOutOfItsTreeOutlivesIt) {
  auto a = Load(u"<r><x k=\"v\"><z/></x></r>");
  THtNode* x = a->GetNode(0);
  ASSERT_GE(a->Nodes().RemoveItem(x), 0);
  std::unique_ptr<THtNode> owned(x);
  a.reset();
  EXPECT_EQ(owned->GetAttribute(u"k"), u"v");
  EXPECT_EQ(owned->Count(), 1);
  owned->DeleteAllChildren();
  EXPECT_EQ(owned->Count(), 0);
}

TEST(NodeArena, FreedNodesAreReused) {
  THtmlNode root;
  root.Parse(u"<p>a</p>");
  THtNodeArena* arena = root.EnsureArena();
  for (int i = 0; i < 50; ++i) root.Parse(u"<p class=x>a</p><div><b>b</b></div>");
  const size_t reserved = arena->ReservedBytes();
  for (int i = 0; i < 200; ++i) root.Parse(u"<p class=x>a</p><div><b>b</b></div>");
  EXPECT_EQ(arena->ReservedBytes(), reserved);
}

TEST(NodeArena, ScopePlacesObjectsAndHeapWithoutOne) {
  THtNodeArena* arena = THtNodeArena::Create();
  {
    THtNodeArena::TScope scope(arena);
    EXPECT_EQ(THtNodeArena::Current(), arena);
    {
      THtNodeArena::TScope heap(nullptr);
      EXPECT_EQ(THtNodeArena::Current(), nullptr);
    }
    EXPECT_EQ(THtNodeArena::Current(), arena);
    auto n = std::make_unique<THtNode>();
    EXPECT_EQ(n->EnsureArena(), arena);
  }
  EXPECT_EQ(THtNodeArena::Current(), nullptr);
  arena->Release();
}

TEST(NodeArena, DeepTreeIsFreed) {
  String xml;
  for (int i = 0; i < 1000; ++i) xml += u"<a>";
  for (int i = 0; i < 1000; ++i) xml += u"</a>";
  auto doc = Load(xml);
  EXPECT_EQ(doc->Last()->Path().size(), 1000u * 2 - 1);
}

}  // namespace
}  // namespace ht
