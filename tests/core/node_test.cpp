// The node tree: building, navigation, search, element classes and interned names.
#include <gtest/gtest.h>

#include <thread>

#include "core/base/hash.h"
#include "core/html/element_classes.h"
#include "core/html/html_node.h"
#include "core/nodes/node.h"
#include "core/nodes/node_list.h"

namespace ht {
namespace {

// Counts live instances, to see that the tree frees what it owns.
int gLive = 0;
// The count is global, so a test that reads it sets it to zero first.
class TCountedNode : public THtmlNode {
  HT_NODE_CLASS(TCountedNode);

 public:
  TCountedNode() { ++gLive; }
  ~TCountedNode() override { --gLive; }
};
// The second argument names the base class, which InheritsFrom follows upwards.
HT_NODE_CLASS_IMPL(TCountedNode, THtmlNode)

class TOtherNode : public THtNode {
  // Derives straight from THtNode, so it cannot be mistaken for the HTML classes in the class
  // lookups below.
  HT_NODE_CLASS(TOtherNode);
};
HT_NODE_CLASS_IMPL(TOtherNode, THtNode)

THtNode* Add(THtNode* parent, StringView tag, THtNodeClass cls = &THtmlNode::StaticClass()) {
  THtNode* n = parent->CreateChild(cls);
  n->SetTag(tag);
  return n;
}

// The tag stays empty, and that is how these tests, like Walk, tell text from elements.
THtNode* AddText(THtNode* parent, StringView text) {
  THtNode* n = parent->CreateChild(&THtmlNode::StaticClass());
  n->SetContent(String(text));
  return n;
}

// Tags in document order from n to the end of the tree ("#" for text).
String Walk(const THtNode* n) {
  String r;
  // NextNode climbs out of a finished subtree, so the walk covers what follows n in the tree and
  // not just its descendants.
  for (; n; n = n->NextNode()) {
    if (!r.empty()) r += u" ";
    r += n->Tag().empty() ? u"#" : n->Tag();
  }
  return r;
}

// root(html(head, body(div#d1(p(#t1), p), div#d2(span))))
struct TSample {
  THtmlNode root;
  THtNode *html, *head, *body, *d1, *p1, *t1, *p2, *d2, *span;
  // Children are appended in creation order, so the order of these lines is the document order the
  // tests rely on.
  TSample() {
    html = Add(&root, u"html");
    head = Add(html, u"head");
    body = Add(html, u"body");
    d1 = Add(body, u"div");
    d1->SetAttr(u"id", u"d1");
    p1 = Add(d1, u"p");
    t1 = AddText(p1, u"one");
    p2 = Add(d1, u"p");
    d2 = Add(body, u"div");
    d2->SetAttr(u"id", u"d2");
    span = Add(d2, u"span");
  }
};

TEST(NodeClasses, CreateAndInherit) {
  EXPECT_EQ(THtmlNode::StaticClass().Name, u"THtmlNode");
  EXPECT_TRUE(TCountedNode::StaticClass().InheritsFrom(&THtNode::StaticClass()));
  EXPECT_TRUE(TCountedNode::StaticClass().InheritsFrom(&THtmlNode::StaticClass()));
  EXPECT_FALSE(THtmlNode::StaticClass().InheritsFrom(&TCountedNode::StaticClass()));
  // Create() returns an owning pointer to the base type; the checks confirm that the object behind
  // it has the derived type.
  auto n = TCountedNode::StaticClass().Create();
  EXPECT_EQ(&n->ClassType(), &TCountedNode::StaticClass());
  EXPECT_NE(dynamic_cast<TCountedNode*>(n.get()), nullptr);
}

TEST(NodeClasses, PlainTreesCreateTheRootsClass) {
  TCountedNode root;
  THtNode* a = Add(&root, u"a", &THtmlNode::StaticClass());
  THtNode* b = Add(a, u"b");
  // b and its parent are plain THtmlNode objects, yet the answer is the class of the root.
  EXPECT_EQ(b->GetElementClass(u"x", nullptr), &TCountedNode::StaticClass());
  EXPECT_EQ(root.GetElementClass(u"x", nullptr), &TCountedNode::StaticClass());
  TOtherNode other;
  // A node given as second argument decides the class in place of the root.
  EXPECT_EQ(b->GetElementClass(u"x", &other), &TOtherNode::StaticClass());
  EXPECT_THROW(root.CreateChild(nullptr), EArgumentException);
}

TEST(NodeNames, TagsAreInternedWithTheirHash) {
  THtNode a, b;
  a.SetTag(u"DIV");
  b.SetTag(u"DIV");
  EXPECT_EQ(a.Tag(), u"DIV");  // stored as given
  EXPECT_EQ(a.TagName(), b.TagName());
  EXPECT_EQ(&a.Tag(), &b.Tag());  // one shared string
  THtNode abc;
  abc.SetTag(u"aBC");
  // The hash ignores case while the stored text keeps it.
  EXPECT_EQ(abc.TagHash(), 0xB1012AACu);  // the hash of "abc"
  EXPECT_EQ(a.TagHash(), CalcRSHash(u"div"));
  b.SetTag(u"div");
  // Names that differ in case are different names with equal hashes, so an equal hash does not
  // prove equal names.
  EXPECT_FALSE(a.TagName() == b.TagName());
  EXPECT_EQ(a.TagHash(), b.TagHash());
  b.SetTag(u"");
  EXPECT_EQ(b.TagHash(), 0u);
  EXPECT_TRUE(b.TagName().IsEmpty());
}

TEST(NodeNames, UnusedNamesLeaveTheTable) {
  // Other names may already be in the table, so the test compares with this starting count and not
  // with zero.
  const size_t before = THtName::InternedCount();
  {
    THtName a(u"unique-name-for-this-test");
    THtName b = a;
    THtName c(u"unique-name-for-this-test");
    EXPECT_EQ(a, c);
    // Three objects, made by construction, by copy and by construction from equal text, share one
    // entry.
    EXPECT_EQ(THtName::InternedCount(), before + 1);
    // The entry has to outlive the moved-from b and the cleared a for as long as moved and c refer
    // to it.
    THtName moved = std::move(b);
    a = THtName();
    EXPECT_EQ(moved.Text(), u"unique-name-for-this-test");
  }
  EXPECT_EQ(THtName::InternedCount(), before);
}

TEST(NodeNames, ThreadsShareNames) {
  const size_t before = THtName::InternedCount();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 5000; ++i) {
        // The 16 shared names are taken and dropped by all eight threads at once, so an entry may
        // be losing its last user in one thread while another asks for it.
        THtName a(u"shared-" + IntToStr(i % 16));
        // These names belong to one thread, so their entries keep leaving and re-entering the
        // table while the other threads use it.
        THtName b(u"own-" + IntToStr(t) + u"-" + IntToStr(i % 7));
        THtName c = a;
        EXPECT_EQ(c.Text(), a.Text());
      }
    });
  for (auto& th : threads) th.join();
  // Counted after the joins, when no thread holds a name any more. A lost or doubled reference
  // would show here as a different count.
  EXPECT_EQ(THtName::InternedCount(), before);
}

TEST(NodeTree, ChildrenAreOwnedAndFreed) {
  gLive = 0;
  {
    TCountedNode root;
    THtNode* a = Add(&root, u"a", &TCountedNode::StaticClass());
    Add(a, u"b", &TCountedNode::StaticClass());
    THtNode* c = Add(&root, u"c", &TCountedNode::StaticClass());
    // The root counts too: root, a, b and c.
    EXPECT_EQ(gLive, 4);
    root.DeleteChild(c);
    EXPECT_EQ(gLive, 3);
    // Frees a and, with it, b, which leaves just the root.
    root.DeleteAllChildren();
    EXPECT_EQ(gLive, 1);
    EXPECT_NE(root.ChildNodeList(), nullptr);  // the list stays
    // Added so that leaving the scope has a child to free with the root.
    Add(&root, u"d", &TCountedNode::StaticClass());
  }
  EXPECT_EQ(gLive, 0);
}

TEST(NodeTree, DeleteChildOfAGrandchildFails) {
  TSample s;
  try {
    // p1 lies below body but is a child of d1, and DeleteChild looks at direct children alone.
    s.body->DeleteChild(s.p1);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Child node not found");
  }
  // The failed call must not have touched the parent that really holds the node.
  EXPECT_EQ(s.d1->Count(), 2);
  EXPECT_EQ(s.d1->GetNode(0), s.p1);
  THtNode leaf;
  // A node without children fails in the same way, for a foreign node and for nullptr.
  EXPECT_THROW(leaf.DeleteChild(s.p1), Exception);
  EXPECT_THROW(leaf.DeleteChild(nullptr), Exception);
}

TEST(NodeTree, AddChildRunsSetParentCreateChildDoesNot) {
  struct TTracking : THtmlNode {
    int calls = 0;
    void SetParent(THtNode* v) override {
      ++calls;
      THtNode::SetParent(v);
    }
  };
  THtmlNode root;
  auto t = std::make_unique<TTracking>();
  // Kept because t is empty once it has been moved into the tree; root owns the node from then on.
  TTracking* raw = t.get();
  // Shows that the counter works, so the unchanged count after AddNode means something.
  raw->SetParent(nullptr);
  EXPECT_EQ(raw->calls, 1);
  root.AddNode(std::move(t));  // sets the link directly
  EXPECT_EQ(raw->calls, 1);
  EXPECT_EQ(raw->Parent(), &root);
  THtNode* a = root.AddChild(&THtmlNode::StaticClass());
  EXPECT_EQ(a->Parent(), &root);
  EXPECT_EQ(root.Count(), 2);
}

TEST(NodeTree, AddNodeMovesANodeBetweenParents) {
  TSample s;
  // The node has a parent already, so it must leave the old child list before it joins the new
  // one; otherwise two lists would own it.
  s.d2->AddNode(s.p1);
  EXPECT_EQ(s.p1->Parent(), s.d2);
  EXPECT_EQ(s.d1->Count(), 1);
  EXPECT_EQ(s.d1->GetNode(0), s.p2);
  EXPECT_EQ(s.p2->NextSibling(), nullptr);
  EXPECT_EQ(s.span->NextSibling(), s.p1);
  // p1 brings its text along and now follows span at the end of the document.
  EXPECT_EQ(Walk(&s.root), u"# html head body div p div span p #");
  // Re-adding the last child keeps one entry.
  s.d2->AddNode(s.p1);
  EXPECT_EQ(s.d2->Count(), 2);
  // A node with a parent link but outside the parent's list is simply appended.
  auto loose = std::make_unique<THtmlNode>(u"loose");
  // Sets the link alone; d2's list does not contain the node, so AddNode finds nothing to take out
  // first.
  loose->SetParent(s.d2);
  s.d2->AddNode(std::move(loose));
  EXPECT_EQ(s.d2->Count(), 3);
  // Cycles are refused.
  EXPECT_THROW(s.p1->AddNode(s.d2), EInvalidOperation);
  // A node cannot go below itself, and the next line refuses a more distant ancestor.
  EXPECT_THROW(s.html->AddNode(s.html), EInvalidOperation);
  EXPECT_THROW(s.span->AddNode(s.root.GetNode(0)), EInvalidOperation);
  EXPECT_THROW(s.d2->AddNode(nullptr), EArgumentException);
}

TEST(NodeTree, ExchangeChildren) {
  TSample s;
  s.body->Exchange(s.d1, s.d2);
  EXPECT_EQ(s.body->GetNode(0), s.d2);
  EXPECT_EQ(s.d2->NextSibling(), s.d1);
  EXPECT_EQ(s.d1->NextSibling(), nullptr);
  // p1 is no child of body, so it has no position there to exchange.
  EXPECT_THROW(s.body->Exchange(s.d1, s.p1), EListError);
}

TEST(NodeTree, ChildAccess) {
  TSample s;
  // A node that has no children answers nullptr, while one that has children throws for an index
  // out of range.
  EXPECT_EQ(s.span->GetNode(0), nullptr);
  EXPECT_THROW(s.d1->GetNode(2), EListError);
  EXPECT_THROW(s.d1->GetNode(-1), EListError);
  EXPECT_EQ(s.d1->LastChild(), s.p2);
  EXPECT_EQ(s.span->LastChild(), nullptr);
  THtmlNode n;
  AddText(&n, u"t");
  THtNode* comment = Add(&n, u"!");
  THtNode* e = Add(&n, u"e");
  AddText(&n, u"u");
  // The search from either end passes over the text and the "!" node.
  EXPECT_EQ(n.FirstChildTag(), e);
  EXPECT_EQ(n.LastChildTag(), e);
  // ChildIndex leaves text out but counts the "!" node: the comment is 0 and e is 1. NodeIndex
  // counts text as well, so e is 2 there.
  EXPECT_EQ(comment->ChildIndex(), 0);
  EXPECT_EQ(e->ChildIndex(), 1);
  EXPECT_EQ(e->NodeIndex(), 2);
  // Without a parent the two differ again: NodeIndex gives -1 and ChildIndex gives 0.
  EXPECT_EQ(n.NodeIndex(), -1);
  EXPECT_EQ(n.ChildIndex(), 0);
  // TagIndex counts from zero among siblings with the same tag.
  EXPECT_EQ(s.d2->TagIndex(), 1);
  EXPECT_EQ(s.p2->TagIndex(), 1);
  EXPECT_EQ(s.body->Countof(u"div"), 2);
  EXPECT_EQ(s.body->Countof(u"DIV"), 0);
  EXPECT_EQ(s.span->Countof(u"div"), 0);
}

TEST(NodeNavigation, DocumentOrder) {
  TSample s;
  EXPECT_EQ(Walk(&s.root), u"# html head body div p # p div span");
  // From the last node of a subtree the walk goes on after the subtree.
  EXPECT_EQ(s.t1->NextNode(), s.p2);
  EXPECT_EQ(s.p2->NextNode(), s.d2);
  EXPECT_EQ(s.span->NextNode(), nullptr);
  EXPECT_EQ(Walk(s.p2), u"p div span");
  // The step back goes to the last node inside the preceding sibling d1, not to d1 itself.
  EXPECT_EQ(s.d2->PreviousNode(), s.p2);
  EXPECT_EQ(s.p2->PreviousNode(), s.t1);
  // A first child has no preceding sibling, so the step back leads to its parent.
  EXPECT_EQ(s.p1->PreviousNode(), s.d1);
  EXPECT_EQ(s.root.PreviousNode(), nullptr);
  EXPECT_EQ(s.d2->PreviousSibling(), s.d1);
  EXPECT_EQ(s.d1->PreviousSibling(), nullptr);
  EXPECT_EQ(s.root.PreviousSibling(), nullptr);
  // Last() goes down to the deepest last descendant; a leaf is its own last node.
  EXPECT_EQ(s.html->Last(), s.span);
  EXPECT_EQ(s.span->Last(), s.span);
  EXPECT_EQ(s.t1->Root(), &s.root);
  EXPECT_EQ(s.root.Root(), &s.root);
}

TEST(NodeNavigation, Path) {
  TSample s;
  // The root has no tag, so the path starts with a slash. For the same reason the text node's path
  // ends with one.
  EXPECT_EQ(s.d1->Path(), u"/html/body/div");
  EXPECT_EQ(s.t1->Path(), u"/html/body/div/p/");
  EXPECT_EQ(s.root.Path(), u"");
  THtmlNode top(u"html");
  THtNode* b = Add(&top, u"body");
  EXPECT_EQ(b->Path(), u"html/body");
}

TEST(NodeNavigation, Ancestry) {
  TSample s;
  // nullptr counts as an ancestor of any node, while a node is not its own ancestor.
  EXPECT_TRUE(s.span->HasAsParent(nullptr));
  EXPECT_TRUE(s.span->HasAsParent(s.html));
  EXPECT_FALSE(s.span->HasAsParent(s.span));
  EXPECT_FALSE(s.span->HasAsParent(s.d1));
  EXPECT_TRUE(s.span->HasParentTag(u"body"));
  EXPECT_FALSE(s.span->HasParentTag(u"span"));
  EXPECT_EQ(s.t1->UpTo(u"div"), s.d1);
  EXPECT_EQ(s.d1->UpTo(u"div"), nullptr);  // not the node itself
  // The nearest ancestor with one of the tags wins, whatever their order in the list: going up
  // from t1, the div comes before body.
  EXPECT_EQ(s.t1->UpTo({u"table", u"body", u"div"}), s.d1);
  EXPECT_EQ(s.t1->UpTo({u"table"}), nullptr);
}

TEST(NodeSearch, ByName) {
  TSample s;
  THtNode* a1 = Add(&s.root, u"a");
  THtNode* a2 = Add(&s.root, u"a");
  Add(a2, u"b");
  EXPECT_EQ(s.root.NodebyName(u"html/body/div"), s.d1);
  // The path takes the first match at each step and does not go back to try the second a.
  EXPECT_EQ(s.root.NodebyName(u"a/b"), nullptr);  // only the first a is searched
  THtNode* b1 = Add(a1, u"b");
  EXPECT_EQ(s.root.NodebyName(u"a/b"), b1);
  EXPECT_EQ(s.root.NodebyName(u"body"), nullptr);  // direct children only
  // The empty part after the slash finds no child of html.
  EXPECT_EQ(s.root.NodebyName(u"html/"), nullptr);
  EXPECT_EQ(s.span->NodebyName(u"x"), nullptr);
  EXPECT_EQ(s.body->NodebyNameIndex(u"div", 1), s.d2);
  EXPECT_EQ(s.body->NodebyNameIndex(u"div", 2), nullptr);
  EXPECT_EQ(s.root.FindNode(u"p"), s.p1);
  EXPECT_EQ(s.root.FindNode(u"span"), s.span);
  // The search covers descendants and leaves out the node it starts from.
  EXPECT_EQ(s.span->FindNode(u"span"), nullptr);
  EXPECT_EQ(s.root.FindNode(u"P"), nullptr);
}

TEST(NodeSearch, ByAttribute) {
  TSample s;
  s.p1->SetAttr(u"class", u"x");
  s.head->SetAttr(u"class", u"h");
  EXPECT_EQ(s.body->NodebyAttr(u"id", u"d2"), s.d2);
  EXPECT_EQ(s.body->NodebyAttr(u"id", u"D2"), nullptr);
  EXPECT_EQ(s.body->NodebyNameAttr(u"div", u"id", u"d2"), s.d2);
  // Tag and attribute must both match: d2 has the id, but it is a div.
  EXPECT_EQ(s.body->NodebyNameAttr(u"p", u"id", u"d2"), nullptr);
  // An empty tag name accepts any tag.
  EXPECT_EQ(s.root.FindNodebyAttr(u"", u"id", u"d2"), s.d2);
  EXPECT_EQ(s.root.FindNodebyAttr(u"p", u"class", u"x"), s.p1);
  EXPECT_EQ(s.root.FindNodebyAttr(u"div", u"class", u"x"), nullptr);
  // An empty value matches the first descendant without the attribute.
  EXPECT_EQ(s.root.FindNodebyAttr(u"", u"class", u""), s.html);
  // head has a class, so the search passes it and stops at body.
  EXPECT_EQ(s.html->FindNodebyAttr(u"", u"class", u""), s.body);
}

TEST(NodeText, TextContent) {
  THtmlNode root;
  // The content of the starting node is part of the result, and so is that of the comment further
  // down.
  root.SetContent(u"a");
  THtNode* e = Add(&root, u"e");
  AddText(e, u"b");
  THtNode* c = Add(&root, u"!");
  c->TagType = THTMLTokenType::htComment;
  c->SetContent(u"c");
  THtNode* t = AddText(&root, u"d");
  AddText(t, u"hidden");  // a text node's children do not count
  EXPECT_EQ(root.TextContent(), u"abcd");
}

TEST(HtmlNode, Basics) {
  THtmlNode n(u"DIV");
  EXPECT_EQ(n.Tag(), u"DIV");
  EXPECT_EQ(n.TagType, THTMLTokenType::htIdent);
  // The constructor sets the type by whether a tag is given.
  EXPECT_EQ(THtmlNode(u"").TagType, THTMLTokenType::htUnknown);
  n.SetId(u"x");
  EXPECT_EQ(n.Id(), u"x");
  n.SetStyleClass(u"a b");
  EXPECT_EQ(n.StyleClass(), u"a b");
  n.SetStyleClass(u"");
  // An empty class removes the attribute instead of storing an empty value.
  EXPECT_FALSE(n.HasAttribute(u"class"));
  THtmlNode bare;
  bare.SetStyleClass(u"");
  // Clearing a class that was never set must not create an attribute list.
  EXPECT_EQ(bare.Attributes(), nullptr);
  n.SetSelfStyle(u"color: red");
  EXPECT_EQ(n.SelfStyle(), u"color: red");
  EXPECT_TRUE(n.QuirksMode());
  EXPECT_FALSE(n.HasClass(u"a"));
  EXPECT_EQ(n.GetJQueryList(u"div", false), nullptr);
}

TEST(HtmlNode, EnumerateElements) {
  THtmlNode root;
  root.SetTag(u"body");
  THtNode* dp = Add(&root, u"DataPacket");
  AddText(dp, u"text");
  THtNode* c = Add(dp, u"!");
  c->TagType = THTMLTokenType::htComment;
  THtNode* pi = Add(&root, u"?");
  pi->TagType = THTMLTokenType::htDirective;
  THtNode* dp2 = Add(&root, u"datapacket");
  dp2->SetAttr(u"id", u"keep");
  THtNode* p = Add(&root, u"p");
  // Expected numbers are root 0, dp 1, dp2 2 and p 3; the text, the comment and the directive use
  // up none.
  static_cast<THtmlNode&>(root).EnumerateElements();
  EXPECT_EQ(root.GetAttribute(u"_id"), u"0");
  EXPECT_EQ(dp->GetAttribute(u"_id"), u"1");
  // The data packet element also gets its number as "id", unless it has one already, as dp2 does.
  // Other elements such as p get just "_id".
  EXPECT_EQ(dp->GetAttribute(u"id"), u"1");
  EXPECT_FALSE(c->HasAttribute(u"_id"));
  EXPECT_FALSE(pi->HasAttribute(u"_id"));
  EXPECT_EQ(dp2->GetAttribute(u"_id"), u"2");
  EXPECT_EQ(dp2->GetAttribute(u"id"), u"keep");
  EXPECT_EQ(p->GetAttribute(u"_id"), u"3");
  EXPECT_FALSE(p->HasAttribute(u"id"));
  // "_id" comes before "id" in the list.
  EXPECT_EQ(dp->Attributes()->GetName(0), u"_id");
  EXPECT_EQ(dp->Attributes()->GetName(1), u"id");
  // From a node inside, numbering runs to the end of the tree.
  static_cast<THtmlNode*>(dp2)->EnumerateElements();
  // Counting starts again at 0 from the chosen node, and nodes before it keep their old numbers.
  // dp and p now both have 1, so numbers are unique within one run alone.
  EXPECT_EQ(dp2->GetAttribute(u"_id"), u"0");
  EXPECT_EQ(p->GetAttribute(u"_id"), u"1");
  EXPECT_EQ(dp->GetAttribute(u"_id"), u"1");
}

TEST(HtmlNode, AbsoluteTagIndex) {
  TSample s;
  EXPECT_EQ(s.root.AbsoluteTagIndex(), 0);
  EXPECT_EQ(static_cast<THtmlNode*>(s.html)->AbsoluteTagIndex(), 1);
  // In document order: html 1, head 2, body 3, d1 4, p1 5, p2 6. The text t1 shares the 5 of the
  // element before it.
  EXPECT_EQ(static_cast<THtmlNode*>(s.p2)->AbsoluteTagIndex(), 6);  // text not counted
  EXPECT_EQ(static_cast<THtmlNode*>(s.t1)->AbsoluteTagIndex(), 5);
}

TEST(ElementClasses, Lookup) {
  TElementClasses reg;
  EXPECT_EQ(reg.DefaultClass, &THtmlNode::StaticClass());
  reg.Add(u"td", &TCountedNode::StaticClass());
  // Lookup lowers the tag it is given, but Add stores the name as it stands, so names have to be
  // registered in lower case.
  reg.Add(u"Th", &TCountedNode::StaticClass());
  EXPECT_EQ(reg.GetElementClass(u"TD"), &TCountedNode::StaticClass());
  EXPECT_EQ(reg.GetElementClass(u"td"), &TCountedNode::StaticClass());
  EXPECT_EQ(reg.GetElementClass(u"th"), &THtmlNode::StaticClass());  // "Th" is never found
  EXPECT_EQ(reg.GetElementClass(u"x"), &THtmlNode::StaticClass());
  // An empty tag does not fall back to the default class; it needs an entry of its own.
  EXPECT_EQ(reg.GetElementClass(u""), nullptr);
  reg.Add(u"*", &TOtherNode::StaticClass());
  EXPECT_EQ(reg.AnyTagClass, &TOtherNode::StaticClass());
  // The class for "*" takes precedence over DefaultClass for tags without an entry.
  EXPECT_EQ(reg.GetElementClass(u"x"), &TOtherNode::StaticClass());
  reg.Add(u"", &TOtherNode::StaticClass());
  EXPECT_EQ(reg.GetElementClass(u""), &TOtherNode::StaticClass());
  reg.Add(u"td", &THtmlNode::StaticClass());  // replaces
  EXPECT_EQ(reg.GetElementClass(u"Td"), &THtmlNode::StaticClass());
  // The entries are "td", "Th", "*" and the empty name; registering "td" again adds none.
  EXPECT_EQ(reg.Count(), 4);
  // Long enough to overrun a small fixed buffer, should lookup use one to lower the tag.
  const String longTag(300, u'Q');
  reg.Add(AsciiLower(longTag), &TCountedNode::StaticClass());
  EXPECT_EQ(reg.GetElementClass(longTag), &TCountedNode::StaticClass());
}

// Trees far deeper than any call stack allows: every walk is iterative.
TEST(DeepTree, HundredThousandLevels) {
  const int depth = 100000;
  gLive = 0;
  auto root = std::make_unique<TCountedNode>();
  THtNode* n = root.get();
  n->SetTag(u"r");
  for (int i = 0; i < depth; ++i) {
    n = n->CreateChild(&TCountedNode::StaticClass());
    n->SetTag(i % 2 ? u"a" : u"b");
    n->SetContent(u"x");
  }
  EXPECT_EQ(gLive, depth + 1);
  EXPECT_EQ(root->Last(), n);
  // Each level below the root holds one character.
  EXPECT_EQ(root->TextContent().size(), size_t(depth));
  EXPECT_EQ(root->FindNode(u"zz"), nullptr);
  EXPECT_EQ(root->FindNodebyAttr(u"", u"k", u"v"), nullptr);
  EXPECT_EQ(n->Root(), root.get());
  // The root gives "r", and each level adds a slash and one letter.
  EXPECT_EQ(n->Path().size(), size_t(1 + 2 * depth));
  EXPECT_EQ(n->NextNode(), nullptr);
  EXPECT_TRUE(n->HasParentTag(u"r"));
  static_cast<THtmlNode*>(root.get())->EnumerateElements();
  EXPECT_EQ(n->GetAttribute(u"_id"), IntToStr(depth));
  // Cut the chain in the middle, then free the rest with the root.
  THtNode* mid = root.get();
  // Stops 50000 levels down. Deleting below it leaves those levels and the root, hence depth / 2 +
  // 1 live nodes.
  for (int i = 0; i < depth / 2; ++i) mid = mid->GetNode(0);
  mid->DeleteAllChildren();
  EXPECT_EQ(gLive, depth / 2 + 1);
  root.reset();
  EXPECT_EQ(gLive, 0);
}

}  // namespace
}  // namespace ht
