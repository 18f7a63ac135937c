// Node lists: child-list upkeep of sibling links, query-list operations, sorting.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/html/html_node.h"
#include "core/nodes/node_list.h"

namespace ht {
namespace {

// An HTML node with the class and script hooks of a styled element, reduced to what
// the list operations need: classes live in the "class" attribute, CSS declarations
// are recorded, and script handlers are run with the node.
class TScriptNode : public THtmlNode {
  // Pairs with HT_NODE_CLASS_IMPL after the class. Add passes the resulting StaticClass() to
  // CreateChild, so the children of these trees have the hooks below.
  HT_NODE_CLASS(TScriptNode);

 public:
  std::vector<String> Declarations;
  void CSS(StringView Value) override { Declarations.emplace_back(Value); }
  bool HasClass(StringView C) override {
    // Blanks on both sides make the search match whole names: " xy " does not contain " x ".
    const String cls = u" " + StyleClass() + u" ";
    return cls.find(u" " + String(C) + u" ") != String::npos;
  }
  void AddClass(StringView C) override {
    if (HasClass(C)) return;
    const String cls = StyleClass();
    // The empty case keeps a leading blank out of the attribute, which the tests compare as exact
    // text.
    SetStyleClass(cls.empty() ? String(C) : cls + u" " + String(C));
  }
  void RemoveClass(StringView C) override {
    String cls = u" " + StyleClass() + u" ";
    const size_t p = cls.find(u" " + String(C) + u" ");
    if (p == String::npos) return;
    // Erases the leading blank and the name, so the blank after it still parts the neighbours: " a
    // x b " becomes " a b ". Trim then takes off the outer padding.
    cls.erase(p, C.size() + 1);
    SetStyleClass(Trim(cls));
  }
  void CallScript(const THtNodeScriptProc& Handler) override { Handler(this); }
  int32_t CallScriptWith(const THtNodeScriptFunc& Handler, THtNode* Obj) override {
    // The handler's answer is the order of the pair: negative puts this node ahead of Obj.
    // SortElements depends on it.
    return Handler(this, Obj);
  }
};
HT_NODE_CLASS_IMPL(TScriptNode, THtmlNode)

THtNode* Add(THtNode* parent, StringView tag) {
  // The parent owns the new child; callers get a plain pointer that they must not free.
  THtNode* n = parent->CreateChild(&TScriptNode::StaticClass());
  n->SetTag(tag);
  return n;
}

// Every NextSibling of an owning list is the next item; the last is nullptr.
void ExpectLinked(const THtNodeList& l) {
  // A failing ASSERT leaves just this helper, not the test that called it. A caller that loops has
  // to ask HasFatalFailure() itself.
  for (int32_t i = 0; i < l.Count(); ++i)
    ASSERT_EQ(l.GetNode(i)->NextSibling(), i + 1 < l.Count() ? l.GetNode(i + 1) : nullptr)
        << "at " << i;
}

// Takes the interface, so that owning lists and query lists can both be printed. The comma depends
// on r having text, so empty tags at the front leave no trace.
String Tags(const IHtNodeList& l) {
  String r;
  for (THtNode* n : l) {
    if (!r.empty()) r += u",";
    r += n->Tag();
  }
  return r;
}

TEST(NodeList, OwningListKeepsSiblingLinksUnderRandomEdits) {
  // The fixed seed repeats the same numbers in each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  TScriptNode root;
  THtNodeList& l = root.Nodes();
  // Takes over the nodes that RemoveItem unlinks, because the list no longer frees them.
  std::vector<std::unique_ptr<THtNode>> detached;
  int made = 0;
  for (int step = 0; step < 3000; ++step) {
    const int op = int(rng() % 5);
    const int32_t n = l.Count();
    // Makes a node for direct insertion into the list. The parent link is set by hand as the node
    // does not pass through root.AddNode; the list owns it once it is in.
    auto fresh = [&] {
      auto* x = new TScriptNode();
      x->SetTag(u"n" + IntToStr(made++));
      x->SetParent(&root);
      return x;
    };
    switch (op) {
      case 0:
        l.Add(fresh());
        break;
      case 1:
        // An index equal to the count is valid and appends. The + 1 also keeps the divisor above
        // zero for an empty list.
        l.Insert(int32_t(rng() % uint32_t(n + 1)), fresh());
        break;
      case 2:
        if (n) l.Delete(int32_t(rng() % uint32_t(n)));
        break;
      case 3:
        // Both indexes may be equal or adjacent, the cases where swapping sibling links is easiest
        // to get wrong. The test on n avoids a remainder by zero.
        if (n) l.Exchange(int32_t(rng() % uint32_t(n)), int32_t(rng() % uint32_t(n)));
        break;
      case 4:
        if (n) {
          THtNode* x = l.GetNode(int32_t(rng() % uint32_t(n)));
          // Looked up before the removal, since RemoveItem has to report the position the node had
          // until then.
          const int32_t i = l.IndexOf(x);
          EXPECT_EQ(l.RemoveItem(x), i);
          EXPECT_EQ(x->NextSibling(), nullptr);
          detached.emplace_back(x);
        }
        break;
    }
    ExpectLinked(l);
    // Ends the run at the first broken link; otherwise the remaining steps would report the same
    // damage again.
    if (HasFatalFailure()) return;
  }
  // A node that is not in the list is reported as -1, without an exception.
  THtNode stranger;
  EXPECT_EQ(l.RemoveItem(&stranger), -1);
}

TEST(NodeList, QueryListsNeverTouchLinks) {
  TScriptNode root;
  THtNode* a = Add(&root, u"a");
  THtNode* b = Add(&root, u"b");
  THtNode* c = Add(&root, u"c");
  // The edits lead from [c,a] to [c,b,a], then [a,b,c] after the exchange, [b,c] after Delete and
  // [c] after RemoveItem. The document keeps a, b, c throughout.
  auto q = THtNodeList::NewQueryList();
  q->Add(c);
  q->Add(a);
  q->Insert(1, b);
  q->Exchange(0, 2);
  q->Delete(0);
  q->RemoveItem(b);
  q->SortbyAttr(u"x", THtSortCompareType::scCaseSensitive, true);
  q->Clear();
  EXPECT_EQ(a->NextSibling(), b);
  EXPECT_EQ(b->NextSibling(), c);
  EXPECT_EQ(c->NextSibling(), nullptr);
  EXPECT_EQ(root.Count(), 3);  // nothing was freed
}

TEST(NodeList, IndexErrors) {
  TScriptNode root;
  THtNodeList& l = root.Nodes();
  Add(&root, u"a");
  // With one item, 0 is the sole valid index. The count itself is already out of range for
  // GetNode, Delete and Exchange, though Insert would accept it.
  EXPECT_THROW(l.GetNode(1), EListError);
  EXPECT_THROW(l.GetNode(-1), EListError);
  EXPECT_THROW(l.Delete(1), EListError);
  EXPECT_THROW(l.Exchange(0, 1), EListError);
  // A failed insertion into an owning list frees the node (no leak under ASan).
  EXPECT_THROW(l.Insert(3, new TScriptNode()), EListError);
  EXPECT_EQ(l.Count(), 1);
  EXPECT_THROW(l.Add(nullptr), EArgumentException);
  EXPECT_THROW(l.Insert(0, nullptr), EArgumentException);
  // The refused insertions must leave the list as it was.
  EXPECT_EQ(l.Count(), 1);
  auto q = THtNodeList::NewQueryList();
  q->Add(nullptr);  // a query list may hold an empty entry
  // The empty entry is passed over when values are joined.
  EXPECT_EQ(q->GetAttr(u"x"), u"");
  try {
    l.GetNode(5);
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (5)");
  }
}

// Nodes the caller owns go in as std::unique_ptr; where they cannot go they are
// freed with the error (no leak under ASan).
TEST(NodeList, OwnedNodesGoInAsUniquePointers) {
  THtmlNode root;
  THtNodeList& l = root.GetNodes();
  l.Add(std::make_unique<THtmlNode>(u"a"));
  // Inserting at the front has to link the new node to the old first item, as well as shift the
  // entries.
  l.Insert(0, std::make_unique<THtmlNode>(u"b"));
  EXPECT_EQ(l.GetNode(0)->Tag(), u"b");
  EXPECT_EQ(l.GetNode(0)->NextSibling(), l.GetNode(1));
  auto q = THtNodeList::NewQueryList();
  // A query list does not own its entries, so it has nowhere to keep a node whose ownership is
  // handed over. The list must stay empty after the error.
  EXPECT_THROW(q->Add(std::make_unique<THtmlNode>(u"c")), EInvalidOperation);
  EXPECT_THROW(q->Insert(0, std::make_unique<THtmlNode>(u"c")), EInvalidOperation);
  EXPECT_EQ(q->Count(), 0);
  // A loose subtree cannot be added below itself.
  auto loose = std::make_unique<THtmlNode>(u"d");
  // inner belongs to the subtree held by loose; adding loose below it would make the subtree own
  // itself. inner is not used after the call.
  THtNode* inner = loose->AddChild(&THtmlNode::StaticClass());
  EXPECT_THROW(inner->AddNode(std::move(loose)), EInvalidOperation);
  EXPECT_EQ(root.AddNode(std::make_unique<THtmlNode>(u"e"))->Parent(), &root);
  EXPECT_EQ(root.Count(), 3);
}

TEST(NodeList, InterfaceAndEnumeration) {
  TScriptNode root;
  THtNode* a = Add(&root, u"a");
  Add(&root, u"b");
  std::shared_ptr<IHtNodeList> q = THtNodeList::NewQueryList();
  // An empty list answers nullptr here, whereas GetNode(0) would throw.
  EXPECT_EQ(q->FirstNode(), nullptr);
  EXPECT_EQ(q->AddNode(a), a);
  q->AddNode(root.GetNode(1));
  EXPECT_EQ(q->GetCount(), 2);
  EXPECT_EQ(Tags(*q), u"a,b");
  EXPECT_EQ(Tags(root.Nodes()), u"a,b");
  EXPECT_EQ(q->FirstNode(), a);
  // Shows that neither AddNode nor the enumeration leaves another reference behind: dropping q
  // ends the list, while the nodes stay with root.
  std::weak_ptr<IHtNodeList> w = q;
  q.reset();
  EXPECT_TRUE(w.expired());
  EXPECT_EQ(root.Count(), 2);
}

TEST(NodeList, GetAttrJoinsFromTheFirstNonEmptyValue) {
  TScriptNode root;
  auto q = THtNodeList::NewQueryList();
  for (const char16_t* v : {u"", u"a", u"", u"b"}) {
    THtNode* n = Add(&root, u"x");
    n->SetAttr(u"v", v);
    q->Add(n);
  }
  // The first empty value adds nothing. After "a" each further value gets its comma, even an empty
  // one, hence the two commas before "b".
  EXPECT_EQ(q->GetAttr(u"v"), u"a,,b");
  // This node has no "v" at all, which counts as one more empty value at the front.
  q->Insert(0, Add(&root, u"y"));
  EXPECT_EQ(q->GetAttr(u"v"), u"a,,b");
  EXPECT_EQ(q->GetAttr(u"none"), u"");
  q->SetAttr(u"v", u"z");
  // SetAttr writes to each entry, so the node that lacked the attribute has it now too.
  EXPECT_EQ(q->GetAttr(u"v"), u"z,z,z,z,z");
  EXPECT_EQ(q->GetCSS(u"color"), u"");
}

TEST(NodeList, SortbyAttrWithSeveralKeys) {
  TScriptNode root;
  struct {
    const char16_t* price;
    const char16_t* name;
  } rows[] = {{u"10", u"2"},  {u"2.5", u"1"}, {u"10", u"3"}, {u"1,5", u"9"},
              {u"2.5", u"4"}, {u"abc", u"5"}, {u"10", u"1"}};
  // No two rows share both price and name, so each sort has exactly one correct result, whether or
  // not it is stable.
  for (const auto& r : rows) {
    THtNode* n = Add(&root, u"item");
    n->SetAttr(u"price", r.price);
    n->SetAttr(u"name", r.name);
  }
  root.Nodes().SortbyAttr(u"price,^name", THtSortCompareType::scFloat, true);
  // Every key is read as the type says: "abc" is 0, "1,5" is 1.5.
  EXPECT_EQ(root.Nodes().GetAttr(u"name"), u"5,9,4,1,3,2,1");
  ExpectLinked(root.Nodes());
  // Document order is read from the sorted list, so the walk from root must start at the new first
  // child.
  EXPECT_EQ(root.NextNode(), root.GetNode(0));
  // Descending turns every key around, "^" keys included.
  root.Nodes().SortbyAttr(u"price,^name", THtSortCompareType::scFloat, false);
  // Price 10 comes first with names 1,2,3, then 2.5 with 1,4, then 1.5 and 0: the exact mirror of
  // the ascending result.
  EXPECT_EQ(root.Nodes().GetAttr(u"name"), u"1,2,3,1,4,9,5");
  ExpectLinked(root.Nodes());
}

TEST(NodeList, SortbyAttrComparisons) {
  TScriptNode root;
  for (const char16_t* v : {u"b", u"B", u"a", u"C"}) Add(&root, u"x")->SetAttr(u"k", v);
  root.Nodes().SortbyAttr(u"k", THtSortCompareType::scCaseSensitive, true);
  // Case-sensitive order goes by character code, which puts capitals before small letters.
  EXPECT_EQ(root.Nodes().GetAttr(u"k"), u"B,C,a,b");
  root.Nodes().SortbyAttr(u"k", THtSortCompareType::scCaseInsensitive, false);
  // "b" and "B" compare equal here, so their order is left open and just the two ends are checked.
  const String desc = root.Nodes().GetAttr(u"k");
  EXPECT_EQ(desc.substr(0, 2), u"C,");
  EXPECT_EQ(desc.substr(desc.size() - 2), u",a");

  // Keys are not trimmed: " b" names an attribute with a leading blank.
  TScriptNode r2;
  // "a" is the same on all three nodes, so the second key alone decides. Were it trimmed to "b",
  // no node would have it and there would be nothing to sort by.
  for (int i = 0; i < 3; ++i) {
    THtNode* n = Add(&r2, u"x");
    n->SetAttr(u"a", u"1");
    n->SetAttr(u" b", IntToStr(i));
  }
  r2.Nodes().SortbyAttr(u"a, b", THtSortCompareType::scFloat, false);
  EXPECT_EQ(r2.Nodes().GetAttr(u" b"), u"2,1,0");
}

TEST(NodeList, SortbyDateFailsBeforeMovingAnything) {
  TScriptNode root;
  for (const char16_t* v : {u"05.03.2024", u"", u"2023-12-31", u"01.01.2024"})
    Add(&root, u"x")->SetAttr(u"d", v);
  root.Nodes().SortbyAttr(u"d", THtSortCompareType::scDate, true);
  // Both date forms compare by date, not as text. The empty date sorts first, but GetAttr drops a
  // leading empty value, so the next line checks that node directly.
  EXPECT_EQ(root.Nodes().GetAttr(u"d"), u"2023-12-31,01.01.2024,05.03.2024");
  EXPECT_EQ(root.GetNode(0)->GetAttribute(u"d"), u"");
  // There is no month 13, so this value cannot be converted. All nodes must keep their places when
  // the sort fails.
  Add(&root, u"x")->SetAttr(u"d", u"13.13.2024");
  const String before = root.Nodes().GetAttr(u"d");
  EXPECT_THROW(root.Nodes().SortbyAttr(u"d", THtSortCompareType::scDate, false), EConvertError);
  EXPECT_EQ(root.Nodes().GetAttr(u"d"), before);
  ExpectLinked(root.Nodes());
}

TEST(NodeList, SortbyAttrManyNodes) {
  std::mt19937 rng(3);
  TScriptNode root;
  // With 100 possible values for 5000 nodes, long runs of equal keys are certain.
  for (int i = 0; i < 5000; ++i) Add(&root, u"x")->SetAttrI(u"k", int32_t(rng() % 100));
  root.Nodes().SortbyAttr(u"k", THtSortCompareType::scFloat, true);
  for (int32_t i = 1; i < root.Count(); ++i)
    ASSERT_LE(root.GetNode(i - 1)->GetAttrI(u"k"), root.GetNode(i)->GetAttrI(u"k"));
  ExpectLinked(root.Nodes());
}

TEST(NodeList, SortElementsByScript) {
  TScriptNode root;
  THtNode* body = Add(&root, u"body");
  std::vector<THtNode*> kids;
  for (int v : {3, 1, 2}) {
    THtNode* n = Add(body, u"li");
    n->SetAttrI(u"v", v);
    kids.push_back(n);
  }
  auto byValue = [](THtNode* a, THtNode* b) -> int32_t {
    // A difference works as a comparison for small values like these; values far apart could
    // overflow int32_t.
    return a->GetAttrI(u"v") - b->GetAttrI(u"v");
  };
  // A query list of siblings: the document order follows the sort.
  auto q = THtNodeList::NewQueryList();
  for (THtNode* k : kids) q->Add(k);
  q->SortElements(byValue, false);
  EXPECT_EQ(q->GetAttr(u"v"), u"1,2,3");
  // Sorting the query list also reorders the child list its siblings live in, and their links must
  // be rebuilt with it.
  EXPECT_EQ(body->Nodes().GetAttr(u"v"), u"1,2,3");
  ExpectLinked(body->Nodes());
  // The child list itself.
  body->Nodes().SortElements(
      [](THtNode* a, THtNode* b) { return b->GetAttrI(u"v") - a->GetAttrI(u"v"); }, true);
  EXPECT_EQ(body->Nodes().GetAttr(u"v"), u"3,2,1");
  ExpectLinked(body->Nodes());

  // A comparison that makes no sense still ends, inside the list.
  std::mt19937 rng(11);
  for (int i = 0; i < 300; ++i) Add(body, u"li");
  // Answers -1, 0 or 1 at random. The cast comes before the subtraction, so that 0 - 1 is -1 and
  // not a huge unsigned number.
  body->Nodes().SortElements([&](THtNode*, THtNode*) { return int32_t(rng() % 3) - 1; }, true);
  EXPECT_EQ(body->Count(), 303);
  ExpectLinked(body->Nodes());

  // Plain nodes answer 0: nothing is lost.
  THtmlNode plain;
  for (int i = 0; i < 5; ++i) plain.CreateChild(&THtmlNode::StaticClass())->SetAttrI(u"v", i);
  // THtmlNode does not run the handler, so all five nodes compare equal.
  plain.Nodes().SortElements(byValue, true);
  EXPECT_EQ(plain.Count(), 5);
  ExpectLinked(plain.Nodes());
}

TEST(NodeList, FirstAndLast) {
  TScriptNode root;
  for (const char16_t* t : {u"a", u"b", u"c", u"d"}) Add(&root, t);
  auto q = THtNodeList::NewQueryList();
  for (THtNode* n : root.Nodes()) q->Add(n);
  // Last() cuts the query list itself down to one entry; the nodes it drops live on in root.
  EXPECT_EQ(Tags(q->Last()), u"d");
  EXPECT_EQ(root.Count(), 4);
  // On a child list the dropped nodes are freed.
  root.Nodes().First();
  EXPECT_EQ(Tags(root.Nodes()), u"a");
  // The link to the freed "b" must be cleared, or it would dangle.
  EXPECT_EQ(root.GetNode(0)->NextSibling(), nullptr);
  Add(&root, u"e");
  Add(&root, u"f");
  root.Nodes().Last();
  EXPECT_EQ(Tags(root.Nodes()), u"f");
  ExpectLinked(root.Nodes());
}

TEST(NodeList, ParentAndChildren) {
  TScriptNode root;
  THtNode* a = Add(&root, u"a");
  THtNode* b = Add(&root, u"b");
  Add(a, u"a1");
  Add(a, u"a2");
  Add(b, u"b1");
  auto q = THtNodeList::NewQueryList();
  q->Add(b);
  q->Add(a);
  // Children() replaces the entries with their children, taken in list order and not document
  // order: b was added first, so b1 leads.
  EXPECT_EQ(Tags(q->Children()), u"b1,a1,a2");
  q->Add(&root);  // no parent: dropped
  // Four entries become three: b1 gives b, a1 and a2 each give a, and root gives nothing.
  EXPECT_EQ(q->Parent().Count(), 3);
  EXPECT_EQ(Tags(*q), u"b,a,a");  // duplicates stay
  // These calls replace a list's entries with other nodes, which a child list refuses because it
  // owns its entries.
  EXPECT_THROW(root.Nodes().Parent(), EInvalidOperation);
  EXPECT_THROW(root.Nodes().Children(), EInvalidOperation);
  EXPECT_THROW(root.Nodes().Append(u"x"), EInvalidOperation);
  EXPECT_THROW(root.Nodes().SetText(u"x"), EInvalidOperation);
  EXPECT_EQ(root.Count(), 2);
}

TEST(NodeList, AppendAndSetText) {
  TScriptNode root;
  THtNode* a = Add(&root, u"a");
  THtNode* b = Add(&root, u"b");
  auto q = THtNodeList::NewQueryList();
  q->Add(a);
  q->Add(b);
  // Append adds a child to each entry and then lists the new children, so Attribute reaches the
  // spans and not a and b.
  q->Append(u"span").Attribute(u"k", u"v");
  EXPECT_EQ(Tags(*q), u"span,span");
  EXPECT_EQ(a->LastChild()->GetAttribute(u"k"), u"v");
  // The new child takes the class of the tree's root.
  EXPECT_EQ(&a->LastChild()->ClassType(), &TScriptNode::StaticClass());
  q->SetText(u"hi");
  EXPECT_EQ(q->Count(), 2);
  // SetText has moved the list on again, now to the text nodes, which have content and no tag.
  EXPECT_EQ(q->GetNode(0)->Content(), u"hi");
  EXPECT_EQ(q->GetNode(0)->Tag(), u"");
  EXPECT_EQ(root.TextContent(), u"hihi");
  ExpectLinked(a->Nodes());
}

TEST(NodeList, ClassesStylesEventsAndScripts) {
  TScriptNode root;
  auto q = THtNodeList::NewQueryList();
  for (const char16_t* c : {u"x", u"", u"x y"}) {
    THtNode* n = Add(&root, u"p");
    static_cast<THtmlNode*>(n)->SetStyleClass(c);
    q->Add(n);
  }
  // Toggling twice gives every node its classes back (the order within may change).
  q->ToggleClass(u"x").ToggleClass(u"x");
  // The first toggle gives "", "x", "y"; the second gives "x", "", "y x", because a class put back
  // goes to the end.
  EXPECT_EQ(q->GetAttr(u"class"), u"x,,y x");
  q->AddClass(u"z");
  EXPECT_EQ(q->GetAttr(u"class"), u"x z,z,y x z");
  q->RemoveClass(u"x");
  EXPECT_EQ(q->GetAttr(u"class"), u"z,z,y z");
  // The same calls must chain through the interface as well.
  static_cast<IHtNodeList&>(*q).AddClass(u"w").RemoveClass(u"z");
  EXPECT_EQ(q->GetAttr(u"class"), u"w,w,y w");

  q->Style(u"color", u"red");
  EXPECT_EQ(static_cast<TScriptNode*>(q->GetNode(2))->Declarations,
            std::vector<String>{u"color: red"});
  q->on(u"click", u"go()");
  // The attribute name is "on" followed by the event name.
  EXPECT_EQ(q->GetAttr(u"onclick"), u"go(),go(),go()");
  int seen = 0;
  q->Each([&](THtNode* n) {
    EXPECT_EQ(n->Parent(), &root);
    ++seen;
  });
  EXPECT_EQ(seen, 3);

  // Plain nodes and non-HTML nodes are left alone by the HTML operations.
  THtNode plain;
  // A THtNode has no class or style hooks, so the HTML operations have to check the type of each
  // entry before using it.
  q->Add(&plain);
  q->AddClass(u"v");
  q->SetCSS(u"a", u"b");
  EXPECT_FALSE(plain.HasAttribute(u"class"));
}

TEST(NodeList, RemoveDeletesQueryNodesFromTheDocument) {
  TScriptNode root;
  THtNode* a = Add(&root, u"a");
  THtNode* a1 = Add(a, u"a1");
  THtNode* b = Add(&root, u"b");
  Add(&root, u"c");
  THtNode loose;
  auto q = THtNodeList::NewQueryList();
  // Hard cases for freeing: a1 is freed along with its ancestor a, b appears twice, and loose has
  // no parent to be deleted from and lives on the stack. No node may be freed twice.
  q->Add(a1);
  q->Add(b);
  q->Add(a);  // a1 goes with a
  q->Add(b);  // listed twice
  q->Add(&loose);
  q->Remove();
  EXPECT_EQ(q->Count(), 0);
  EXPECT_EQ(Tags(root.Nodes()), u"c");
  ExpectLinked(root.Nodes());
  // On a child list the nodes are freed.
  Add(&root, u"d");
  root.Nodes().Remove();
  EXPECT_EQ(root.Count(), 0);
}

TEST(NodeList, DeepSubtreesAreFreedWithTheirList) {
  auto root = std::make_unique<TScriptNode>();
  THtNode* n = root.get();
  for (int i = 0; i < 50000; ++i) n = Add(n, u"d");
  // Freeing the chain with one nested call per level could exhaust the stack at this depth.
  root->Nodes().Delete(0);
  EXPECT_EQ(root->Count(), 0);
}

}  // namespace
}  // namespace ht
