// Node texts in arenas: contents and attribute values keep their text through every
// change of size and through moves between trees (AddressSanitizer and
// LeakSanitizer judge the memory).
#include "core/nodes/node_text.h"

#include <memory>

#include "core/html/html_node.h"
#include "core/nodes/node_list.h"
#include "core/xml_json/xml_node.h"
#include "test_util.h"

namespace ht {
namespace {

using httest::U8;

String Repeat(StringView Piece, size_t Times) {
  String r;
  for (size_t i = 0; i < Times; ++i) r += Piece;
  return r;
}

const String kLong = Repeat(u"0123456789abcdef\u0416", 80);  // 1360 characters, > 1 KB
const String kNul = String(u"a\0b\0", 4) + u"c";

// One step of a text's life; Expect is the whole text after it.
struct TStep {
  enum TKind { Assign, Append, Resize, Truncate, Clear } Kind;
  String Arg;  // Assign, Append; Resize writes it at the end of the new size
  size_t N;    // Resize, Truncate
  String Expect;
  bool SameBlock;  // the block (its characters) stays where it was
};

void RunSteps(THtNodeArena* Arena, const std::vector<TStep>& Steps) {
  THtText t;
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(t.View(), u"");
  for (size_t i = 0; i < Steps.size(); ++i) {
    const TStep& s = Steps[i];
    const Char* before = t.data();
    switch (s.Kind) {
      case TStep::Assign:
        t.Assign(s.Arg, Arena);
        break;
      case TStep::Append:
        t.Append(s.Arg, Arena);
        break;
      case TStep::Resize: {
        Char* p = t.Resize(s.N, Arena);
        std::copy(s.Arg.begin(), s.Arg.end(), p + s.N - s.Arg.size());
        break;
      }
      case TStep::Truncate:
        t.Truncate(s.N);
        break;
      case TStep::Clear:
        t.Clear();
        break;
    }
    EXPECT_EQ(U8(t), U8(s.Expect)) << "step " << i;
    EXPECT_EQ(t.size(), s.Expect.size()) << "step " << i;
    EXPECT_LE(t.size(), t.Capacity()) << "step " << i;
    if (s.SameBlock) {
      EXPECT_EQ(t.data(), before) << "step " << i;
    }
    if (!t.empty()) {
      EXPECT_EQ(t.Arena(), Arena) << "step " << i;
    }
  }
}

std::vector<TStep> Steps() {
  using K = TStep;
  return {
      {K::Assign, u"", 0, u"", false},
      {K::Assign, u"ab", 0, u"ab", false},
      {K::Assign, u"cd", 0, u"cd", true},                                  // replaced in place
      {K::Append, u"e", 0, u"cde", true},                                  // fits the block
      {K::Append, Repeat(u"x", 40), 0, u"cde" + Repeat(u"x", 40), false},  // grows
      {K::Assign, u"short", 0, u"short", true},                            // shrinks in its block
      {K::Assign, kNul, 0, kNul, true},                                    // embedded U+0000
      {K::Assign, kLong, 0, kLong, false},  // beyond the arena's small sizes
      {K::Append, u"!", 0, kLong + u"!", false},
      {K::Assign, u"tiny", 0, u"tiny", false},  // a large block is not kept for it
      {K::Resize, u"yz", 6, u"tinyyz", false},
      {K::Truncate, u"", 3, u"tin", true},
      {K::Truncate, u"", 10, u"tin", true},  // no effect
      {K::Resize, u"", 0, u"", true},
      {K::Append, u"again", 0, u"again", true},
      {K::Clear, u"", 0, u"", false},
      {K::Append, u"new", 0, u"new", false},
  };
}

TEST(NodeText, ChangesOfSizeInAnArenaAndOnTheHeap) {
  THtNodeArena* arena = THtNodeArena::Create();
  RunSteps(arena, Steps());
  arena->Release();
  RunSteps(nullptr, Steps());
}

// Texts in an arena and on the heap, small and large, find their arena (or none)
// and outlive the arena's last other reference.
TEST(NodeText, BlocksInAnArenaAndOnTheHeap) {
  const String small(u"ab"), large = Repeat(u"L", 2 * THtNodeArena::kMaxSmall);
  for (const StringView v : {StringView(small), StringView(large)}) {
    SCOPED_TRACE(v.size());
    THtNodeArena* arena = THtNodeArena::Create();
    THtText inArena(v, arena), onHeap(v, nullptr);
    EXPECT_EQ(inArena.Arena(), arena);
    EXPECT_EQ(onHeap.Arena(), nullptr);
    arena->Release();
    EXPECT_EQ(inArena, v);
    EXPECT_EQ(onHeap, v);
    inArena.Append(v, inArena.Arena());
    EXPECT_EQ(inArena.size(), 2 * v.size());
    EXPECT_EQ(inArena.Arena(), arena);
    onHeap.Truncate(1);
    onHeap.ShrinkToFit();
    EXPECT_EQ(onHeap.View(), v.substr(0, 1));
    EXPECT_EQ(onHeap.Arena(), nullptr);
  }
}

TEST(NodeText, ReadsLikeAView) {
  THtNodeArena* arena = THtNodeArena::Create();
  THtText t(u"key=value", arena);
  const StringView v = t;
  EXPECT_EQ(v, u"key=value");
  EXPECT_TRUE(t == u"key=value");
  EXPECT_TRUE(u"key=value" == t);
  EXPECT_TRUE(t != String(u"key"));
  EXPECT_TRUE(t < StringView(u"l"));
  EXPECT_EQ(t.find(u'='), 3u);
  EXPECT_EQ(t.substr(4), u"value");
  EXPECT_EQ(u"[" + t + u"]", u"[key=value]");
  String s(t);  // a copy is explicit
  s += t;
  EXPECT_EQ(s, u"key=valuekey=value");
  String chars;
  for (Char c : t) chars.push_back(c);
  EXPECT_EQ(chars, t.ToString());
  // A text assigned a part of itself.
  t.Assign(t.substr(4), arena);
  EXPECT_EQ(t.View(), u"value");
  t.Append(t, arena);
  EXPECT_EQ(t.View(), u"valuevalue");
  THtText moved(std::move(t));
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(moved.View(), u"valuevalue");
  arena->Release();  // the text's block holds the arena until the text goes
  EXPECT_EQ(moved.Arena(), arena);
}

TEST(NodeText, FreedBlocksAreReused) {
  THtNodeArena* arena = THtNodeArena::Create();
  for (int i = 0; i < 100; ++i) THtText(Repeat(u"v", size_t(i)), arena);
  const size_t reserved = arena->ReservedBytes();
  for (int i = 0; i < 1000; ++i) THtText(Repeat(u"v", size_t(i % 100)), arena);
  EXPECT_EQ(arena->ReservedBytes(), reserved);
  arena->Release();
}

TEST(NodeText, ShrinkToFitGivesTheUnusedEndBack) {
  THtNodeArena* arena = THtNodeArena::Create();
  struct TCase {
    size_t Reserved, Used;
    bool Moves;  // copied into a block that fits
  } cases[] = {
      {100, 40, false},                         // small: the end goes back in place
      {100, 100, false},                        // nothing to give back
      {8, 1, false},      {3000, 2900, false},  // large and mostly used: kept
      {3000, 1000, true},                       // large and mostly unused: copied
      {3000, 100, true},  {100, 0, true},       // empty: no block
  };
  for (const TCase& c : cases) {
    THtText t;
    Char* p = t.Resize(c.Reserved, arena);
    for (size_t i = 0; i < c.Used; ++i) p[i] = Char(u'a' + i % 26);
    t.Truncate(c.Used);
    t.ShrinkToFit();
    EXPECT_EQ(t.size(), c.Used) << c.Reserved << " " << c.Used;
    for (size_t i = 0; i < c.Used; ++i) ASSERT_EQ(t[i], Char(u'a' + i % 26));
    EXPECT_EQ(t.data() != p, c.Moves) << c.Reserved << " " << c.Used;
    if (c.Reserved * 2 + 16 <= 1024 && c.Used) {
      EXPECT_EQ(THtText::BlockBytes(t.Capacity()), THtText::BlockBytes(c.Used));
    }
    // The end given back is used again: a block of that size comes from it.
    if (c.Used == 40) {
      const size_t tail = THtText::BlockBytes(100) - THtText::BlockBytes(40);
      THtText next(Repeat(u"n", (tail - THtText::BlockBytes(0)) / 2), arena);
      EXPECT_EQ(reinterpret_cast<const char*>(next.data()),
                reinterpret_cast<const char*>(t.data()) + THtText::BlockBytes(40));
    }
  }
  arena->Release();
}

// A text's first block, on either side of the largest block of the arena's pages,
// belongs to its arena, holds what is written and keeps its first part when trimmed.
TEST(NodeText, FirstBlocksAroundTheLargestSmallBlock) {
  const size_t largest = (THtNodeArena::kMaxSmall - THtText::BlockBytes(0)) / sizeof(Char);
  ASSERT_EQ(THtText::BlockBytes(largest), THtNodeArena::kMaxSmall);
  THtNodeArena* arena = THtNodeArena::Create();
  for (const size_t n : {size_t(1), largest - 1, largest, largest + 1, 4 * largest}) {
    SCOPED_TRACE(n);
    THtText t;
    Char* p = t.Resize(n, arena);
    ASSERT_NE(p, nullptr);
    for (size_t i = 0; i < n; ++i) p[i] = Char(u'a' + i % 26);
    EXPECT_EQ(t.size(), n);
    EXPECT_GE(t.Capacity(), n);
    EXPECT_EQ(t.Arena(), arena);
    const size_t kept = (n + 1) / 2;
    t.Truncate(kept);
    t.ShrinkToFit();
    ASSERT_EQ(t.size(), kept);
    for (size_t i = 0; i < kept; ++i) ASSERT_EQ(t[i], Char(u'a' + i % 26));
    EXPECT_EQ(t.Arena(), arena);
  }
  arena->Release();
}

std::unique_ptr<THtXMLNode> Load(StringView Xml) {
  auto doc = std::make_unique<THtXMLNode>();
  doc->LoadFromString(String(Xml));
  return doc;
}

// What a node holds, for comparing after moves.
std::string Dump(const THtNode* n) {
  std::string r = U8(n->Tag()) + "{" + U8(n->Content()) + "}";
  if (const THtAttributes* a = n->Attributes())
    for (const THtAttribute& e : a->List()) r += " " + U8(e.Name.Text()) + "=" + U8(e.Value);
  for (int32_t i = 0; i < n->Count(); ++i) r += " (" + Dump(n->GetNode(i)) + ")";
  return r;
}

TEST(NodeText, ValuesOutliveTheirTree) {
  const String xml =
      u"<r><x k=\"" + kLong + u"\" s=\"1\">text<y v=\"w\">" + kLong + u"</y></x><z/></r>";
  const std::string expected = Dump(Load(xml)->GetNode(0));
  struct TCase {
    const char* Name;
    // Takes node x out of tree a (which the test frees next) and returns what holds it.
    std::unique_ptr<THtNode> (*Move)(THtXMLNode* a, THtNode* x);
  };
  const TCase cases[] = {
      {"moved to another tree",
       [](THtXMLNode*, THtNode* x) -> std::unique_ptr<THtNode> {
         auto b = Load(u"<s/>");
         b->THtNode::AddNode(x);
         return b;
       }},
      {"extracted",
       [](THtXMLNode* a, THtNode* x) -> std::unique_ptr<THtNode> {
         a->Nodes().RemoveItem(x);
         auto holder = std::make_unique<THtNode>();
         holder->AddNode(std::unique_ptr<THtNode>(x));
         return holder;
       }},
  };
  for (const TCase& c : cases) {
    auto a = Load(xml);
    auto holder = c.Move(a.get(), a->GetNode(0));
    a.reset();
    THtNode* x = holder->GetNode(0);
    EXPECT_EQ(Dump(x), expected) << c.Name;
    // Changing the values of the moved node after its first tree is gone.
    x->SetContent(kLong);
    x->SetAttr(u"k", u"short");
    x->SetAttr(u"new", kLong);
    x->GetNode(0)->SetContent(u"");
    EXPECT_EQ(U8(x->Content()), U8(kLong)) << c.Name;
    EXPECT_EQ(x->GetAttribute(u"k"), u"short") << c.Name;
    EXPECT_EQ(x->GetAttribute(u"new"), kLong) << c.Name;
    EXPECT_TRUE(x->GetNode(0)->Content().empty()) << c.Name;
  }
}

TEST(NodeText, AttributesCopiedBetweenTrees) {
  auto a = Load(u"<r><x k=\"" + kLong + u"\" s=\"1\" e=\"\"/></r>");
  auto b = Load(u"<s><t s=\"old\"/></s>");
  THtNode* t = b->GetNode(0);
  t->CopyAttributesFrom(a->GetNode(0));
  auto c = std::make_unique<THtXMLNode>();
  c->CopyAttributesFrom(a->GetNode(0));  // THtXMLNode's own copy
  a.reset();
  EXPECT_EQ(Dump(t), "t{} e= k=" + U8(kLong) + " s=1");
  EXPECT_EQ(Dump(c.get()), "{} e= k=" + U8(kLong) + " s=1");
  // Onto itself: nothing changes.
  t->CopyAttributesFrom(t);
  EXPECT_EQ(Dump(t), "t{} e= k=" + U8(kLong) + " s=1");
  // Values of the copy live in its own tree's arena.
  EXPECT_EQ(t->Attributes()->GetValue(1).Arena(), b->EnsureArena());
}

TEST(NodeText, AttributeValuesWrittenThroughTheList) {
  THtmlNode root;
  root.Parse(u"<p a=1 b=\"two\">x</p>");
  THtAttributes& a = *root.GetNode(0)->Attributes();
  EXPECT_EQ(a.Arena(), root.EnsureArena());
  a.SetValue(0, kLong);
  Char* p = a.ResizeValue(1, 8);
  std::copy_n(u"decoded!", 8, p);
  a.TruncateValue(1, 7);
  EXPECT_EQ(a.GetValue(0), kLong);
  EXPECT_EQ(a.GetValue(1), u"decoded");
  EXPECT_EQ(a.GetValue(1).Arena(), root.EnsureArena());
  // Values are read back from the written form.
  THtmlNode again;
  again.Parse(root.GetNode(0)->Attributes()->AsString().insert(0, u"<p ") + u">");
  EXPECT_EQ(again.GetNode(0)->GetAttribute(u"b"), u"decoded");
}

TEST(NodeText, ContentWrittenInPlace) {
  auto doc = Load(u"<r>abc</r>");
  THtNode* r = doc.get();
  Char* p = r->ContentBuffer(6);
  EXPECT_EQ(StringView(p, 3), u"abc");  // the first characters stay
  std::copy_n(u"def", 3, p + 3);
  EXPECT_EQ(r->Content(), u"abcdef");
  r->TruncateContent(4);
  r->AppendContent(kNul);
  EXPECT_EQ(r->Content(), u"abcd" + kNul);
  EXPECT_EQ(r->Content().Arena(), doc->EnsureArena());
}

TEST(NodeText, RawBodyIsNotPrefixedByAnEarlierItem) {
  // The parser reads a script's body into the value its text items used before.
  THtmlNode root;
  root.Parse(u"<p>text</p><script></script><style>s</style>");
  const THtNode* script = root.FindNode(u"script");
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(U8(script->Content()), "");
  EXPECT_EQ(U8(root.FindNode(u"style")->Content()), "s");
}

}  // namespace
}  // namespace ht
