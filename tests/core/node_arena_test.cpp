// Node memory: nodes of a loaded tree live in the tree's arena; a node taken out of
// the tree or moved to another tree stays valid after the tree is freed (AddressSanitizer
// and LeakSanitizer judge the memory).
#include "core/nodes/node_arena.h"

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "core/base/str_utils.h"
#include "core/html/html_node.h"
#include "core/nodes/node_list.h"
#include "core/xml_json/xml_node.h"
#include "core/xml_json/xml_utf8_reader.h"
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

// The readers of XML and JSON bytes place held names (uncounted) in their trees.
std::unique_ptr<THtXMLNode> LoadBytes(std::string_view Doc, bool Json) {
  auto doc = std::make_unique<THtXMLNode>();
  if (Json)
    doc->LoadFromJSONBytes(Doc);
  else
    doc->LoadFromBytes(Doc);
  return doc;
}

// A reader that knows its input's size sizes the first block for it; the hint
// changes nothing once the arena has a block.
TEST(NodeArena, ExpectedBytesSizeTheFirstBlock) {
  const struct {
    size_t Expected, First;
  } cases[] = {{0, 4096}, {100, 4096}, {5000, 8192}, {60000, 65536}, {size_t(1) << 30, 262144}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expected);
    THtNodeArena* arena = THtNodeArena::Create();
    arena->ExpectBytes(c.Expected);
    void* p = arena->Allocate(64);
    EXPECT_EQ(arena->ReservedBytes(), c.First);
    arena->ExpectBytes(size_t(1) << 20);
    void* q = arena->Allocate(64);
    EXPECT_EQ(arena->ReservedBytes(), c.First);
    arena->Free(p, 64);
    arena->Free(q, 64);
    arena->Release();
  }
}

TEST(NodeArena, HeldNamesCountNothingAndCopiesOfThemDo) {
  THtNodeArena* arena = THtNodeArena::Create();
  const size_t before = THtName::InternedCount();
  THtName counted(u"arena-held-name-test");
  THtName held = arena->HoldName(counted);
  EXPECT_TRUE(held.IsHeld());
  EXPECT_FALSE(counted.IsHeld());
  EXPECT_EQ(held, counted);
  EXPECT_EQ(held.Text(), u"arena-held-name-test");
  EXPECT_EQ(held.Hash(), counted.Hash());
  EXPECT_EQ(arena->HoldName(held), held);  // held once
  EXPECT_EQ(arena->HeldNameCount(), 1u);
  EXPECT_TRUE(arena->HoldName(THtName()).IsEmpty());
  THtName borrowed = THtName::Borrow(held);
  EXPECT_TRUE(borrowed.IsHeld());
  EXPECT_FALSE(THtName::Borrow(counted).IsHeld());
  THtName copy = held;  // a copy may go anywhere
  EXPECT_FALSE(copy.IsHeld());
  THtName assigned;
  assigned = held;
  EXPECT_FALSE(assigned.IsHeld());
  counted = THtName();
  held = THtName();
  borrowed = THtName();
  arena->Release();
  // The copies keep the entry after the arena went.
  EXPECT_EQ(copy.Text(), u"arena-held-name-test");
  EXPECT_EQ(assigned, copy);
  copy = THtName();
  assigned = THtName();
  EXPECT_EQ(THtName::InternedCount(), before);
}

TEST(NodeArena, ReadTreesHoldTheirNamesInTheirArena) {
  const struct {
    std::string_view Doc;
    bool Json;
    const char16_t* Child;
    const char16_t* Attr;
  } cases[] = {
      {"<held-root held-a=\"1\"><held-x held-b=\"2\">t</held-x><held-x/></held-root>", false,
       u"held-x", u"held-b"},
      {R"({"held-m": 1, "held-list": [{"held-n": "v"}, 2]})", true, u"held-list", u"held-m"},
  };
  // The names every reader uses are interned for good by its first document.
  LoadBytes(R"([{"a": [1]}])", true);
  LoadBytes("<w a=\"1\"/>", false);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Doc));
    // The XML reader keeps the names a thread read for its next documents, until
    // the thread lets them go.
    ReleaseKeptXMLNames();
    const size_t before = THtName::InternedCount();
    auto doc = LoadBytes(c.Doc, c.Json);
    ASSERT_GT(doc->Count(), 0);
    THtNode* child = doc->NodebyName(c.Child);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->TagName().IsHeld());
    EXPECT_GT(doc->EnsureArena()->HeldNameCount(), 0u);
    const THtAttributes* attrs = c.Json ? doc->Attributes() : child->Attributes();
    ASSERT_NE(attrs, nullptr);
    ASSERT_GT(attrs->Count(), 0);
    EXPECT_TRUE(attrs->List()[0].Name.IsHeld());
    EXPECT_EQ(attrs->GetName(0), c.Attr);
    // A copy of a name outlives the tree; the tree's names go with it.
    THtName kept = child->TagName();
    doc.reset();
    EXPECT_EQ(kept.Text(), c.Child);
    if (!c.Json) {
      EXPECT_EQ(THtName::InternedCount(), before + 4);  // kept by the thread
      ReleaseKeptXMLNames();
    }
    EXPECT_EQ(THtName::InternedCount(), before + 1);
    kept = THtName();
    EXPECT_EQ(THtName::InternedCount(), before);
  }
}

TEST(NodeArena, NodeWithHeldNamesMovedToAnotherTreeKeepsThem) {
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json);
    auto a = json ? LoadBytes(R"({"moved-x": {"moved-k": "v", "moved-z": {}}})", true)
                  : LoadBytes("<r><moved-x moved-k=\"v\"><moved-z/></moved-x></r>", false);
    auto b = LoadBytes("<s/>", false);
    THtNode* x = a->GetNode(0);
    ASSERT_TRUE(x->TagName().IsHeld());
    b->THtNode::AddNode(x);
    a.reset();
    THtNode* moved = b->GetNode(0);
    EXPECT_EQ(moved->Tag(), u"moved-x");
    EXPECT_EQ(moved->GetAttribute(u"moved-k"), u"v");
    EXPECT_EQ(moved->Attributes()->GetName(0), u"moved-k");
    EXPECT_EQ(moved->GetNode(0)->Tag(), u"moved-z");
    EXPECT_EQ(b->XPath(u"moved-x/moved-z")->GetCount(), 1);
  }
}

// A loaded element keeps its attributes beside its list in its tree's arena: moved
// to another tree (either tree freed first), changed and grown there, or cloned.
TEST(NodeArena, LoadedAttributesMovedChangedAndCloned) {
  for (const bool freeFirstTreeFirst : {false, true}) {
    SCOPED_TRACE(freeFirstTreeFirst);
    auto a = LoadBytes("<r><x k=\"v\" m=\"w\"><z q=\"1\"/></x></r>", false);
    auto b = LoadBytes("<s/>", false);
    THtNode* x = a->GetNode(0);
    b->THtNode::AddNode(x);
    std::unique_ptr<THtXMLNode> clone = static_cast<THtXMLNode*>(x)->Clone();
    if (freeFirstTreeFirst) a.reset();
    EXPECT_TRUE(x->SetAttr(u"k", u"changed"));
    EXPECT_TRUE(x->SetAttr(u"a", u"grown"));
    x->Attributes()->ClearAttr(u"m");
    EXPECT_EQ(x->Attributes()->AsString(), u"a=\"grown\" k=\"changed\"");
    EXPECT_EQ(x->GetNode(0)->GetAttribute(u"q"), u"1");
    if (!freeFirstTreeFirst) b.reset();
    a.reset();
    EXPECT_EQ(clone->Attributes()->AsString(), u"k=\"v\" m=\"w\"");
    EXPECT_EQ(clone->GetNode(0)->GetAttribute(u"q"), u"1");
    clone->SetAttr(u"n", u"new");
    EXPECT_EQ(clone->GetAttribute(u"n"), u"new");
  }
}

// Every small allocation finds its arena from its address, in the first page of a
// block and in the later ones, whatever its size; large ones come from the heap.
TEST(NodeArena, SmallMemoryFindsItsArenaFromItsAddress) {
  THtNodeArena* a = THtNodeArena::Create();
  THtNodeArena* b = THtNodeArena::Create();
  struct TPiece {
    void* P;
    size_t Size;
    THtNodeArena* Arena;
  };
  std::vector<TPiece> pieces;
  for (size_t i = 0; i < 3000; ++i) {
    THtNodeArena* arena = i % 3 ? a : b;
    const size_t size = 8 + (i * 37) % (THtNodeArena::kMaxSmall - 7);
    void* p = arena->Allocate(size);
    std::memset(p, 0xA5, size);  // the pages' heads stay outside
    pieces.push_back({p, size, arena});
  }
  for (const TPiece& x : pieces) ASSERT_EQ(THtNodeArena::Owner(x.P), x.Arena);
  EXPECT_GT(a->ReservedBytes(), 4 * THtNodeArena::kPage);  // blocks of many pages
  void* large = a->Allocate(THtNodeArena::kMaxSmall + 1);
  std::memset(large, 0, THtNodeArena::kMaxSmall + 1);
  a->Free(large, THtNodeArena::kMaxSmall + 1);
  for (const TPiece& x : pieces) x.Arena->Free(x.P, x.Size);
  a->Release();
  b->Release();
}

// A small tree keeps little memory.
TEST(NodeArena, TenNodeTreeReservesLittle) {
  auto doc = Load(u"<r a=\"1\"><x>one</x><x>two</x><y b=\"2\"/><z/><z/><z/><z/><z/></r>");
  EXPECT_LE(doc->EnsureArena()->ReservedBytes(), 4096u);
}

// Objects made outside every scope live on the heap, from any thread, and may be
// freed on another thread than the one that made them.
// The blocks of freed trees are kept for the next tree until given back: then the
// next tree takes new ones and works the same. (Under AddressSanitizer nothing is kept.)
TEST(NodeArena, KeptBlocksGoBackToTheHeap) {
  String xml = u"<r>";
  for (int i = 0; i < 2000; ++i) xml += u"<item n=\"" + IntToStr(i) + u"\">some text</item>";
  xml += u"</r>";
  Load(xml).reset();
  THtNodeArena::ReleaseKeptBlocks();
  EXPECT_EQ(THtNodeArena::KeptBytes(), 0u);
  auto doc = Load(xml);
  ASSERT_EQ(doc->Count(), 2000);
  EXPECT_EQ(doc->GetNode(1999)->GetAttribute(u"n"), u"1999");
  const size_t reserved = doc->EnsureArena()->ReservedBytes();
  doc.reset();
  // Only this tree's blocks are kept now.
  EXPECT_LE(THtNodeArena::KeptBytes(), reserved);
}

TEST(NodeArena, HeapObjectsFromManyThreads) {
  std::vector<std::unique_ptr<THtNode>> made(4 * 500);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&made, t] {
      for (int i = 0; i < 500; ++i) {
        auto n = std::make_unique<THtXMLNode>();
        n->SetAttr(u"k", u"v");
        made[size_t(t * 500 + i)] = std::move(n);
      }
    });
  for (std::thread& t : threads) t.join();
  threads.clear();
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&made, t] {
      for (int i = 0; i < 500; ++i) made[size_t(((t + 1) % 4) * 500 + i)].reset();
    });
  for (std::thread& t : threads) t.join();
  for (const auto& n : made) EXPECT_EQ(n, nullptr);
}

// A node made on the heap joins a loaded tree and leaves it again; nodes of the tree
// go the other way; either side is freed first.
TEST(NodeArena, HeapNodeAndTreeNodeChangePlaces) {
  for (const bool treeFirst : {false, true}) {
    SCOPED_TRACE(treeFirst);
    auto tree = Load(u"<r><x k=\"v\">text</x></r>");
    auto heap = std::make_unique<THtXMLNode>();
    heap->SetContent(u"heap content");
    THtNode* x = tree->GetNode(0);
    heap->THtNode::AddNode(x);
    THtXMLNode* h = heap.release();
    tree->THtNode::AddNode(h);
    if (treeFirst) {
      ASSERT_GE(tree->Nodes().RemoveItem(h), 0);
      tree.reset();
      EXPECT_EQ(h->GetNode(0)->GetAttribute(u"k"), u"v");
      EXPECT_EQ(h->Content(), u"heap content");
      delete h;
    } else {
      ASSERT_EQ(tree->Count(), 1);
      EXPECT_EQ(tree->GetNode(0)->GetNode(0)->Content(), u"text");
      tree.reset();
    }
  }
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
