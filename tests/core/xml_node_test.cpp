// The XML node built and changed through its own operations: paths, the text model,
// copying, namespaces, attributes and the index errors.
#include <gtest/gtest.h>

#include <string>

#include "core/nodes/node_list.h"
#include "core/xml_json/xml_node.h"
#include "test_util.h"

namespace {

using namespace ht;

using httest::U8;

// Gives the message of the library's exception, or "" when nothing was thrown, so a comparison
// with a message also fails if the call succeeds. Exceptions of other types pass through to the
// test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

// Appends a node with an empty tag, which is how text, comments and CDATA stand among the
// children; kind tells them apart. The parent owns the node, and the returned pointer only refers
// to it.
THtXMLNode* AddText(THtXMLNode* parent, StringView text,
                    THTMLTokenType kind = THTMLTokenType::htUnknown) {
  auto n = THtXMLNode::CreateFromName(u"", text, nullptr);
  n->TagType = kind;
  return parent->AddNode(std::move(n));
}

TEST(XMLNode, AddAndGetCreateNode) {
  THtXMLNode root;
  THtXMLNode* y1 = root.GetCreateNode(u"x/y");
  THtXMLNode* y2 = root.GetCreateNode(u"x/y");
  // The second call walks the existing x and y and returns the same node, so x is still the only
  // child.
  EXPECT_EQ(y1, y2);
  EXPECT_EQ(root.Count(), 1);
  EXPECT_EQ(U8(y1->Path()), "/x/y");
  EXPECT_EQ(y1->TagType, THTMLTokenType::htIdent);
  EXPECT_EQ(y1->TagHash(), THtName(u"y").Hash());
  // Add always makes new children.
  root.Add(u"x/y");
  root.Add(u"x/y");
  // One x comes from GetCreateNode and one from each Add, each with a y of its own.
  EXPECT_EQ(root.Count(), 3);
  EXPECT_EQ(root.Countof(u"x"), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(root.GetNode(i)->Count(), 1);
  // GetCreateNode finds the first x and creates a missing part below it.
  THtXMLNode* z = root.GetCreateNode(u"x/z");
  EXPECT_EQ(z->Parent(), root.GetNode(0));
  EXPECT_EQ(root.Count(), 3);
  // Empty parts give elements without tag.
  THtXMLNode* e = root.Add(u"a//b");
  // Add returns the deepest element of the path, here b; the nameless one stands between it and a.
  EXPECT_EQ(U8(e->Tag()), "b");
  EXPECT_TRUE(e->Parent()->Tag().empty());
  EXPECT_EQ(U8(e->Parent()->Parent()->Tag()), "a");
}

TEST(XMLNode, NodebyNameNodebyNameNSAndAttr) {
  THtXMLNode root;
  root.SetTag(u"config");
  // Add returns the new element, so the calls chain downwards: label becomes a child of wb:goods
  // and gets the attribute itself.
  root.Add(u"wb:goods")->Add(u"label")->SetAttr(u"barcode", u"1");
  root.Add(u"ozon:goods");
  root.Add(u"pallet");
  // NodebyName compares the whole tag, prefix included. NodebyNameNS also accepts the part after
  // the prefix, and of wb:goods and ozon:goods it returns the first in child order.
  EXPECT_EQ(root.NodebyName(u"goods"), nullptr);
  ASSERT_NE(root.NodebyNameNS(u"goods"), nullptr);
  EXPECT_EQ(U8(root.NodebyNameNS(u"goods")->Tag()), "wb:goods");
  EXPECT_EQ(U8(root.NodebyNameNS(u"wb:goods")->Tag()), "wb:goods");
  EXPECT_EQ(U8(root.NodebyNameNS(u"pallet")->Tag()), "pallet");
  // A match has to start at the beginning of the tag or right after the colon. "oods" and
  // "b:goods" are both endings of "wb:goods", yet neither is found.
  EXPECT_EQ(root.NodebyNameNS(u"oods"), nullptr);
  EXPECT_EQ(root.NodebyNameNS(u"b:goods"), nullptr);
  THtXMLNode* goods = root.NodebyName(u"wb:goods");
  EXPECT_EQ(U8(goods->LocalName()), "goods");
  EXPECT_EQ(U8(goods->Prefix()), "wb");
  EXPECT_EQ(U8(root.LocalName()), "config");
  EXPECT_EQ(U8(root.Prefix()), "");
  ASSERT_NE(root.NodebyName(u"wb:goods/label"), nullptr);
  EXPECT_EQ(goods->NodebyAttr(u"barcode", u"1"), goods->GetNode(0));
  EXPECT_EQ(goods->NodebyAttr(u"Barcode", u"1"), nullptr);
  EXPECT_EQ(goods->NodebyAttr(u"barcode", u"2"), nullptr);
  // A path that leads nowhere gives an empty value, so the caller needs no null check.
  EXPECT_EQ(U8(root.SafeNodeValue(u"missing/x")), "");
}

TEST(XMLNode, IndexErrors) {
  THtXMLNode root;
  EXPECT_EQ(ErrorOf([&] { root.GetNode(0); }), "Node index 0 out of range");
  root.Add(u"a");
  root.Add(u"b");
  EXPECT_EQ(U8(root.GetNode(1)->Tag()), "b");
  EXPECT_EQ(ErrorOf([&] { root.GetNode(2); }), "Node index 2 out of range");
  EXPECT_EQ(ErrorOf([&] { root.GetNode(-1); }), "Node index -1 out of range");
  EXPECT_THROW(root.GetNode(2), EHtXML);
  // Delete checks its index as GetNode does, and a refused call removes nothing: the valid
  // Delete(0) below still leaves one of the two children.
  EXPECT_EQ(ErrorOf([&] { root.Delete(2); }), "Node index 2 out of range");
  root.Delete(0);
  EXPECT_EQ(root.Count(), 1);
  EXPECT_EQ(U8(root.GetNode(0)->Tag()), "b");
  THtXMLNode other;
  // other lives on the stack and was never a child, so Extract must refuse it; a unique_ptr to it
  // would delete memory that is not from the heap.
  EXPECT_EQ(ErrorOf([&] { root.Extract(&other); }), "Child node not found");
}

TEST(XMLNode, TextModel) {
  // a holding "one", an empty b and "two".
  THtXMLNode a;
  a.SetTag(u"a");
  a.SetContent(u"one");
  a.Add(u"b");
  AddText(&a, u"two");
  AddText(&a, u"c", THTMLTokenType::htComment);
  // The value is the own content followed by the text of the tagless children in order, a
  // comment's text included: "one" + "two" + "c". The empty b adds nothing.
  EXPECT_EQ(U8(a.Value()), "onetwoc");
  EXPECT_TRUE(a.IsTextElement());
  // Writing the value: own content is there, so it takes the text.
  a.SetValue(u"new");
  EXPECT_EQ(U8(a.Content()), "new");
  // SetValue replaces one piece of text and not the whole value, so what is read back can be
  // longer than what was set.
  EXPECT_EQ(U8(a.Value()), "newtwoc");
  // No own content, children: the first child without tag takes it.
  THtXMLNode p;
  p.SetTag(u"p");
  p.Add(u"b");
  AddText(&p, u"old");
  AddText(&p, u"more");
  p.SetValue(u"x");
  // Child 0 is the element b, so the text goes to child 1 in place of "old". "more" is left alone,
  // which gives "xmore" below.
  EXPECT_EQ(U8(p.GetNode(1)->Content()), "x");
  EXPECT_EQ(U8(p.Content()), "");
  EXPECT_EQ(U8(p.Value()), "xmore");
  // Only element children: the own content takes it.
  THtXMLNode q;
  q.SetTag(u"q");
  q.Add(u"b");
  q.SetValue(u"v");
  EXPECT_EQ(U8(q.Content()), "v");
  // A node without tag takes it as content.
  THtXMLNode t;
  t.SetValue(u"t");
  EXPECT_EQ(U8(t.Content()), "t");
  THtXMLNode c;
  c.TagType = THTMLTokenType::htComment;
  c.SetContent(u"x");
  EXPECT_FALSE(c.IsTextElement());
  EXPECT_FALSE(c.HasChildNodes());
  EXPECT_TRUE(a.HasChildNodes());
}

// A tree with every kind of node and mark, for the copies.
std::unique_ptr<THtXMLNode> Rich() {
  auto r = THtXMLNode::CreateFromName(u"r", u"own", nullptr);
  r->TagType = THTMLTokenType::htIdent;
  r->SetAttr(u"k", u"v");
  // An attribute with an empty value has to arrive in a copy as present, not be dropped.
  r->SetAttr(u"A", u"");
  THtXMLNode* l = r->Add(u"list");
  l->SetIsArray(true);
  l->Add(u"value")->SetValue(u"1");
  THtXMLNode* s = r->Add(u"s");
  s->SetPreserveSpace(true);
  s->SetContent(u" ");
  AddText(s, u"c < d", THTMLTokenType::htComment);
  AddText(s, u"cdata", THTMLTokenType::htCData);
  AddText(s, u"text");
  // Nodes() is asked for on an element without children because ExpectSameTree compares whether a
  // child list exists, apart from how many nodes it holds.
  r->Add(u"empty")->Nodes();
  r->AddProcessingInstruction(u"pi x");
  return r;
}

// Walks both trees in step in document order. The loop runs while either side has a node, so a
// tree that ends early fails the assertion instead of passing as equal. Processing instructions
// are not compared. A failed ASSERT leaves only this function; the calling test goes on.
void ExpectSameTree(const THtNode* a, const THtNode* b) {
  for (; a || b; a = a->NextNode(), b = b->NextNode()) {
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Tag(), b->Tag());
    EXPECT_EQ(a->Content(), b->Content());
    EXPECT_EQ(a->TagType, b->TagType);
    EXPECT_EQ(a->Count(), b->Count());
    EXPECT_EQ(a->ChildNodeList() != nullptr, b->ChildNodeList() != nullptr);
    auto xa = dynamic_cast<const THtXMLNode*>(a);
    auto xb = dynamic_cast<const THtXMLNode*>(b);
    ASSERT_TRUE(xa && xb);
    EXPECT_EQ(xa->IsArray(), xb->IsArray());
    EXPECT_EQ(xa->PreserveSpace(), xb->PreserveSpace());
    // A missing attribute list counts as an empty one, so the two are taken as equal.
    const int na = a->Attributes() ? a->Attributes()->Count() : 0;
    const int nb = b->Attributes() ? b->Attributes()->Count() : 0;
    ASSERT_EQ(na, nb);
    for (int i = 0; i < na; ++i) {
      EXPECT_EQ(a->Attributes()->GetName(i), b->Attributes()->GetName(i));
      EXPECT_EQ(a->Attributes()->GetValue(i), b->Attributes()->GetValue(i));
    }
    // Order and child counts are checked above; the parent's tag also catches a node linked to the
    // wrong parent. Roots have no parent and are skipped.
    if (a->Parent() && b->Parent()) {
      EXPECT_EQ(a->Parent()->Tag(), b->Parent()->Tag());
    }
  }
}

TEST(XMLNode, CloneIsAFaithfulCopy) {
  auto r = Rich();
  auto c = r->Clone();
  ExpectSameTree(r.get(), c.get());
  // "<?pi x?>" takes eight of the ten characters cut off, and the other two are what is written
  // between it and the element.
  EXPECT_EQ(c->Code(), r->Code().substr(10));  // the processing instruction is not copied
  EXPECT_EQ(c->Parent(), nullptr);
  EXPECT_EQ(c->ProcessingInstructins(), nullptr);
  // The copy is independent.
  c->NodebyName(u"list")->Add(u"value");
  // Had the clone shared its child list with the source, this count would be 2.
  EXPECT_EQ(r->NodebyName(u"list")->Count(), 1);
}

// A subclass whose children are of its own class, for Assign.
class TMyNode : public THtXMLNode {
  HT_NODE_CLASS(TMyNode);

 public:
  // A node asks this for the class of a child it creates. As the child is a TMyNode too,
  // Add(u"a")->Add(u"b") gives that class at both levels.
  THtNodeClass GetElementClass(StringView, THtNode*) override { return &StaticClass(); }
};
HT_NODE_CLASS_IMPL(TMyNode, THtXMLNode)

TEST(XMLNode, AssignCopiesEverythingAndKeepsClasses) {
  auto r = Rich();
  THtXMLNode target;
  target.SetTag(u"old");
  target.SetAttr(u"gone", u"1");
  target.Add(u"gone");
  target.Assign(r.get());
  // The comparison also shows that the old tag and the old child are gone, as tags and child
  // counts must agree.
  ExpectSameTree(r.get(), &target);
  EXPECT_FALSE(target.HasAttribute(u"gone"));

  TMyNode my;
  my.SetTag(u"m");
  my.Add(u"a")->Add(u"b");
  THtXMLNode plain;
  plain.Assign(&my);
  // plain would create plain children by itself, so the class found here was taken from the source
  // nodes, at both depths.
  EXPECT_STREQ(StringToUtf8(String(plain.GetNode(0)->ClassType().Name)).c_str(), "TMyNode");
  EXPECT_STREQ(StringToUtf8(String(plain.GetNode(0)->GetNode(0)->ClassType().Name)).c_str(),
               "TMyNode");
  // Assigning a node's own descendant to it.
  THtXMLNode* a = my.GetNode(0);
  // The source sits inside the target, so its data must be taken over before the target's old
  // children go. Afterwards a must not be used: b has moved up one level and is the only child.
  my.Assign(a);
  EXPECT_EQ(U8(my.Tag()), "a");
  ASSERT_EQ(my.Count(), 1);
  EXPECT_EQ(U8(my.GetNode(0)->Tag()), "b");
  EXPECT_EQ(my.GetNode(0)->Parent(), &my);
}

TEST(XMLNode, InsertExtractAndMove) {
  THtXMLNode root;
  root.Add(u"a");
  root.Add(u"c");
  auto b = THtXMLNode::CreateFromName(u"b", u"", nullptr);
  // The list takes ownership and b is left empty; bp stays valid for as long as the node lives.
  THtXMLNode* bp = root.InsertNode(1, std::move(b));
  EXPECT_EQ(bp->Parent(), &root);
  // Inserting in the middle has to mend the sibling links on both sides: a to b, and b to c.
  EXPECT_EQ(root.GetNode(0)->NextSibling(), bp);
  EXPECT_EQ(bp->NextSibling(), root.GetNode(2));
  // With three children, 4 lies beyond even the place after the last. get() passes a plain
  // pointer, so the temporary unique_ptr still owns the node and frees it after the exception.
  EXPECT_THROW(root.InsertNode(4, THtXMLNode::CreateFromName(u"x", u"", nullptr).get()),
               EListError);
  // Moving a child inside its own list.
  root.InsertNode(0, root.GetNode(2));
  // The list was a, b, c; c is taken out first and then put at the front, so nothing is doubled or
  // lost.
  EXPECT_EQ(U8(root.Code()), "<c/><a/><b/>");
  // A node placed under itself would make a cycle that no walk or release of the tree could end.
  EXPECT_THROW(root.InsertNode(0, &root), EInvalidOperation);
  // Extract hands the node over.
  std::unique_ptr<THtXMLNode> x = root.Extract(bp);
  // The caller owns the node now, and its link to the old parent is cleared. In the list, a has
  // become the last child, so its sibling link must be null.
  EXPECT_EQ(x->Parent(), nullptr);
  EXPECT_EQ(root.Count(), 2);
  EXPECT_EQ(root.GetNode(1)->NextSibling(), nullptr);
  // AddNode takes a node out of its former parent.
  THtXMLNode other;
  other.AddNode(root.GetNode(0));
  EXPECT_EQ(root.Count(), 1);
  EXPECT_EQ(U8(other.GetNode(0)->Tag()), "c");
  EXPECT_EQ(other.GetNode(0)->Parent(), &other);
}

TEST(XMLNode, AttributesOperations) {
  THtXMLNode n;
  n.SetAttr(u"ID", u"1");
  n.SetAttr(u"id", u"2");
  EXPECT_EQ(n.Attributes()->Count(), 2);  // case-sensitive
  EXPECT_TRUE(n.Attributes()->CaseSensitive);
  // An empty value means removal. Only "id" goes, as names differ by case and "ID" is another
  // attribute.
  n.SetorRemoveAttribute(u"id", u"");
  EXPECT_FALSE(n.HasAttribute(u"id"));
  n.SetorRemoveAttribute(u"x", u"3");
  EXPECT_EQ(U8(n.GetAttribute(u"x")), "3");
  THtXMLNode none;
  none.SetorRemoveAttribute(u"x", u"");
  // Removing from a node without attributes must not create a list for it; the node also serves
  // below as a source that has none.
  EXPECT_EQ(none.Attributes(), nullptr);

  // LowerAttributes keeps the list searchable.
  THtXMLNode l;
  l.SetAttr(u"B", u"b");
  l.SetAttr(u"a", u"a");
  l.SetAttr(u"\u0416", u"zh");
  l.LowerAttributes();
  EXPECT_EQ(U8(l.GetAttribute(u"a")), "a");
  EXPECT_EQ(U8(l.GetAttribute(u"b")), "b");
  EXPECT_EQ(U8(l.GetAttribute(u"\u0436")), "zh");
  ASSERT_EQ(l.Attributes()->Count(), 3);
  EXPECT_EQ(U8(l.Attributes()->GetName(0)), "a");
  EXPECT_EQ(U8(l.Attributes()->GetName(1)), "b");
  EXPECT_EQ(U8(l.Attributes()->GetName(2)), "\xD0\xB6");
  // Names that become equal: the first in list order stays.
  THtXMLNode d;
  d.SetAttr(u"X", u"upper");
  d.SetAttr(u"x", u"lower");
  d.LowerAttributes();
  ASSERT_EQ(d.Attributes()->Count(), 1);
  // "X" sorts before "x", so it comes first in the list and its value is the one kept.
  EXPECT_EQ(U8(d.GetAttribute(u"x")), "upper");

  // CopyAttributesFrom replaces, or does nothing when the source has none.
  THtXMLNode src, dst;
  src.SetAttr(u"p", u"1");
  src.SetAttr(u"q", u"2");
  dst.SetAttr(u"old", u"x");
  dst.CopyAttributesFrom(&src);
  EXPECT_EQ(dst.Attributes()->Count(), 2);
  EXPECT_FALSE(dst.HasAttribute(u"old"));
  dst.CopyAttributesFrom(&none);
  EXPECT_EQ(dst.Attributes()->Count(), 2);
}

TEST(XMLNode, RemoveNamespacesSortAndPIs) {
  THtXMLNode root;
  root.SetTag(u"ns:root");
  root.Add(u"a:x")->Add(u"b:c:y");
  root.Add(u"z");
  root.GetNode(0)->SetAttr(u"p:attr", u"1");
  root.RemoveNamespaces();
  // Only the nodes below the root lose their prefix, and only up to the first colon, so "b:c:y"
  // becomes "c:y". Attribute names keep theirs.
  EXPECT_EQ(U8(root.Tag()), "ns:root");
  EXPECT_EQ(U8(root.GetNode(0)->Tag()), "x");
  EXPECT_EQ(U8(root.GetNode(0)->GetNode(0)->Tag()), "c:y");
  EXPECT_TRUE(root.GetNode(0)->HasAttribute(u"p:attr"));

  THtXMLNode list;
  for (const char16_t* v : {u"b", u"C", u"a"}) list.Add(u"i")->SetAttr(u"k", v);
  list.SortbyAttr(u"k", true);
  // Values are compared by character code, so "C" (0x43) comes before "a" (0x61). The list node
  // has no tag, so its code is that of its children alone.
  EXPECT_EQ(U8(list.Code()), "<i k=\"C\"/><i k=\"a\"/><i k=\"b\"/>");
  list.SortbyAttr(u"k", false);
  EXPECT_EQ(U8(list.GetNode(0)->GetAttribute(u"k")), "b");
  // Sorting must relink the siblings as well: "C" is last in descending order and may not point to
  // its former neighbour.
  EXPECT_EQ(list.GetNode(2)->NextSibling(), nullptr);
  THtXMLNode nothing;
  // Sorting a node that has no children has to do nothing rather than fail.
  nothing.SortbyAttr(u"k", true);

  root.AddProcessingInstruction(u"a 1");
  root.AddProcessingInstruction(u"b 2");
  ASSERT_NE(root.ProcessingInstructins(), nullptr);
  EXPECT_EQ(root.ProcessingInstructins()->size(), 2u);
}

TEST(XMLNode, CreateFromNameAndTagObject) {
  THtXMLNode parent;
  auto n = THtXMLNode::CreateFromName(u"n", u"v", &parent);
  EXPECT_EQ(n->Parent(), &parent);
  // The parent given here is only a link: the child list does not know the node, and n remains its
  // owner. The link can therefore be cleared below without extracting anything.
  EXPECT_EQ(parent.Count(), 0);
  EXPECT_EQ(U8(n->Value()), "v");
  n->SetParentLink(nullptr);
  EXPECT_EQ(n->Parent(), nullptr);
}

}  // namespace
