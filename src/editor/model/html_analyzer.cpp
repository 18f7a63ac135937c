/*
 * Parses a piece of HTML and tells what it is made of: blocks, inline markup, table cells, loose
 * text at its ends, and whether it fits at a given place. The constructor brings the tree into one
 * of two forms that the other methods rely on: a lone element becomes the root itself, otherwise
 * the root has no tag and holds the top-level nodes. The questions read the tree afresh and keep
 * no results, so after a method that deletes, wraps or unwraps nodes they answer for the changed
 * tree.
 */
#include "editor/model/html_analyzer.h"

#include <algorithm>
#include <initializer_list>

#include "core/html/html_node.h"
#include "core/html/html_tags.h"

namespace ht {

namespace {

bool TagIn(StringView Tag, std::initializer_list<StringView> Tags) {
  return std::find(Tags.begin(), Tags.end(), Tag) != Tags.end();
}

// Nbsp tells whether a no-break space counts as blank. The constructor says no and so keeps such
// text as content; CheckListItems says yes. Empty text is blank.
bool IsBlank(StringView Text, bool Nbsp) {
  for (Char c : Text)
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r' && !(Nbsp && c == 0xA0)) return false;
  return true;
}

bool IsHeading(StringView Tag) {
  return TagIn(Tag, {u"h1", u"h2", u"h3", u"h4", u"h5", u"h6"});
}

// Moves Node's children into its parent at its place, then frees it.
void Unwrap(THtNode* Node) {
  // Node needs a parent and must be a THtmlNode, as the cast is unchecked. The children move out
  // first, or they would go with the deleted node.
  static_cast<THtmlNode*>(Node)->MoveChildrentoParent(true);
  Node->Parent()->DeleteChild(Node);
}

}  // namespace

bool IsBlockTag(StringView Tag) {
  return TagIn(
      Tag, {u"div", u"p", u"li", u"ul", u"ol", u"html", u"address", u"blockquote", u"body", u"dd",
            u"dl", u"dt", u"fieldset", u"form", u"frame", u"frameset", u"h1", u"h2", u"h3", u"h4",
            u"h5", u"h6", u"noframes", u"center", u"dir", u"hr", u"menu", u"pre", u"td", u"th",
            u"tr", u"table", u"thead", u"tbody", u"tfoot", u"caption",
            // Newer blocks: inside a paragraph they would end it when read back.
            u"article", u"aside", u"details", u"dialog", u"figcaption", u"figure", u"footer",
            u"header", u"hgroup", u"main", u"nav", u"section", u"summary"});
}

THtmlAnalyzer::THtmlAnalyzer(StringView HTML) : fNode(std::make_unique<THtmlNode>()) {
  THtmlNode& root = *fNode;
  root.Parse(String(HTML));
  // Blank text after a leading block carries nothing, and dropping it lets "<p>a</p>" with a line
  // end behind it count as a lone element. After inline markup the space is kept, since it may
  // separate words.
  if (root.Count() > 1 && IsBlockTag(root.GetNode(0)->Tag())) {
    while (root.Count() > 1) {
      THtNode* last = root.LastChild();
      if (!last->Tag().empty() || !IsBlank(last->Content().View(), false)) break;
      root.DeleteChild(last);
    }
  }
  THtNode* only = root.Count() == 1 ? root.GetNode(0) : nullptr;
  if (only && !only->Tag().empty() && &only->ClassType() == &root.ClassType() &&
      only->TagType != THTMLTokenType::htComment && only->TagType != THTMLTokenType::htDirective) {
    // Folding copies everything needed from the child before deleting it: "<p class="x">a</p>"
    // leaves a root tagged p, with that class and the text as its direct child.
    root.CopyAttributesFrom(only);
    root.SetTag(only->TagName());
    root.TagType = only->TagType;
    static_cast<THtmlNode*>(only)->MoveChildrentoParent(true);
    root.DeleteChild(only);
    // A body is only a wrapper: its children become top-level nodes of an untagged root.
    if (root.Tag() == u"body") root.SetTag(StringView());
  } else {
    root.SetTag(StringView());
  }
}

THtmlAnalyzer::~THtmlAnalyzer() = default;

bool THtmlAnalyzer::RootTagged() const {
  return !fNode->Tag().empty() && fNode->Tag() != u"body";
}

// Never null: an empty tree gives the root itself.
THtmlNode* THtmlAnalyzer::FirstNode() const {
  if (RootTagged() || fNode->Count() == 0) return fNode.get();
  return fNode->GetNode(0);
}

THtNode* THtmlAnalyzer::FindNode(StringView Tag) const {
  return fNode->FindNode(Tag);
}

bool THtmlAnalyzer::HasRootTag(StringView Tag) const {
  for (int32_t i = 0; i < fNode->Count(); ++i)
    if (fNode->GetNode(i)->Tag() == Tag) return true;
  return false;
}

// Looks below Node only, not at Node itself. The walk ends at the node that follows the subtree,
// which is null when the subtree is the last of the tree. Nodes before the first tagged child are
// text and can be skipped.
bool THtmlAnalyzer::NodeHasBlocks(const THtNode* Node) {
  if (!Node) return false;
  const THtNode* first = Node->FirstChildTag();
  if (!first) return false;
  const THtNode* stop = Node->Last()->NextNode();
  for (const THtNode* n = first; n && n != stop; n = n->NextNode())
    if (IsBlockTag(n->Tag())) return true;
  return false;
}

bool THtmlAnalyzer::IsBlockNode(const THtNode* Node) {
  return Node && (IsBlockTag(Node->Tag()) || NodeHasBlocks(Node));
}

// A folded root needs its own test, as NodeHasBlocks leaves out the node it is given.
bool THtmlAnalyzer::HasBlocks() const {
  return NodeHasBlocks(fNode.get()) || (RootTagged() && IsBlockTag(fNode->Tag()));
}

// The walk starts at the root, so a folded "<b>a</b>" counts. Text alone does not: "<p>a</p>"
// gives false, "<p><b>a</b></p>" true.
bool THtmlAnalyzer::HasInline() const {
  for (const THtNode* n = fNode.get(); n; n = n->NextNode()) {
    if (n->Tag().empty() || IsBlockTag(n->Tag())) continue;
    const THTMLTokenType t = n->TagType;
    if (t == THTMLTokenType::htScript || t == THTMLTokenType::htStyle ||
        t == THTMLTokenType::htComment || t == THTMLTokenType::htDirective || n->Tag() == u"!" ||
        n->Tag() == u"script" || n->Tag() == u"style")
      continue;
    return true;
  }
  return false;
}

bool THtmlAnalyzer::HasTableCells() const {
  for (const THtNode* n = fNode.get(); n; n = n->NextNode())
    if (n->Tag() == u"td" || n->Tag() == u"th") return true;
  return false;
}

// Top-level nodes suffice, as a deeper tag would need a tagged node above it. Empty input counts
// as plain text.
bool THtmlAnalyzer::PlainText() const {
  if (RootTagged()) return false;
  for (int32_t i = 0; i < fNode->Count(); ++i)
    if (!fNode->GetNode(i)->Tag().empty()) return false;
  return true;
}

// The second test covers a block inside a body, which the constructor does not fold into the root.
bool THtmlAnalyzer::SingleBlock() const {
  if (RootTagged() && IsBlockTag(fNode->Tag())) return true;
  return fNode->Count() == 1 && IsBlockTag(fNode->GetNode(0)->Tag());
}

// The text of a folded block lies inside that block and is not leading text, hence the early
// return. "a<p>b</p>c" gives "a" here and "c" from TrailingText.
String THtmlAnalyzer::LeadingText() const {
  String s;
  if (fNode->Count() == 0 || (RootTagged() && SingleBlock())) return s;
  for (int32_t i = 0; i < fNode->Count(); ++i) {
    const THtNode* n = fNode->GetNode(i);
    if (!n->Tag().empty()) break;
    s += n->Content().View();
  }
  return s;
}

String THtmlAnalyzer::TrailingText() const {
  String s;
  if (fNode->Count() == 0 || (RootTagged() && SingleBlock())) return s;
  // Steps back over the closing text nodes first, then reads forward, so the pieces keep their
  // order. With no tagged node at all this is the whole text, the same that LeadingText gives.
  int32_t i = fNode->Count();
  while (i > 0 && fNode->GetNode(i - 1)->Tag().empty()) --i;
  for (; i < fNode->Count(); ++i) s += fNode->GetNode(i)->Content().View();
  return s;
}

// On text without tags this empties the tree, so take TrailingText before calling it if both are
// needed.
void THtmlAnalyzer::DeleteLeadingText() {
  while (fNode->Count() > 0 && fNode->GetNode(0)->Tag().empty())
    fNode->DeleteChild(fNode->GetNode(0));
}

void THtmlAnalyzer::DeleteTrailingText() {
  while (fNode->Count() > 0 && fNode->LastChild()->Tag().empty())
    fNode->DeleteChild(fNode->LastChild());
}

// Gathers loose top-level items into new lists. Blank text between items goes along; another node
// ends the list, and a later item starts a new one. Item, space, item, paragraph becomes one ul of
// three nodes, then the paragraph.
void THtmlAnalyzer::CheckListItems() {
  THtmlNode& root = *fNode;
  THtmlNode* list = nullptr;
  for (int32_t i = 0; i < root.Count();) {
    THtmlNode* n = root.GetNode(i);
    if (n->Tag() == u"li") {
      if (!list) {
        auto ul = std::make_unique<THtmlNode>(u"ul");
        list = static_cast<THtmlNode*>(root.AddNode(std::move(ul)));
        root.MoveNode(list, n);
        ++i;  // the list now stands where the item stood
      }
      // Adding n to the list takes it out of the root, so the next node slides to index i and i
      // must not advance.
      list->AddNode(n);
    } else if (n->Tag().empty() && list && IsBlank(n->Content().View(), true)) {
      list->AddNode(n);
    } else {
      list = nullptr;
      ++i;
    }
  }
}

// Tells whether the content cannot stand inside the block around E, so that this block has to be
// split. Without such a block, or in one that may hold blocks, the answer is false.
bool THtmlAnalyzer::NeedsBlockSplit(const THtNode* E) const {
  const THtNode* b = E;
  while (b && !IsBlockTag(b->Tag())) b = b->Parent();
  if (!b) return false;
  const String& bt = b->Tag();
  if (TagIn(bt,
            {u"html", u"body", u"td", u"th", u"table", u"dl", u"dd", u"blockquote", u"ul", u"ol"}))
    return false;
  const bool para = IsHeading(bt) || bt == u"p";
  const bool paraOrItem = para || bt == u"li";
  const THtNode* n = FirstNode();
  const THtNode* stop = fNode->Last()->NextNode();
  while (n && n != stop) {
    const String& t = n->Tag();
    // Example: a ul going into an li passes, as lists nest, but into a p or a heading it forces a
    // split; a p forces one in all three.
    if (paraOrItem && (IsHeading(t) || t == u"p" || t == u"li" || t == u"table")) return true;
    if (para && TagIn(t, {u"ol", u"ul", u"dl", u"blockquote"})) return true;
    // A paragraph holds no block a browser closes it at: left inside, the saved
    // document would read back as another tree.
    if (bt == u"p" && htmltags::Has(n->TagName(), htmltags::tfClosesPInBrowsers)) return true;
    // What lies inside a block is that block's own matter, so the walk skips it. The climb stops
    // at the root: a folded block root has no siblings to go on with, and the walk ends.
    if (IsBlockTag(t)) {
      // Past the block: its next sibling, or the next sibling of an ancestor.
      const THtNode* x = n;
      while (x && x != fNode.get() && !x->NextSibling()) x = x->Parent();
      n = x && x != fNode.get() ? x->NextSibling() : nullptr;
    } else {
      n = n->NextNode();
    }
  }
  return false;
}

// Drops top-level formatting that the place E already has, such as a b pasted into bold text. A
// tag with attributes stays, since they may carry more than the tag does.
void THtmlAnalyzer::RemoveRedundantFormatting(const THtNode* E) {
  if (!E) return;
  bool changed = true;
  while (changed) {
    changed = false;
    for (int32_t i = 0; i < fNode->Count(); ++i) {
      THtNode* n = fNode->GetNode(i);
      if (!TagIn(n->Tag(), {u"i", u"b", u"u", u"s", u"sub", u"sup", u"code"}) ||
          (n->Attributes() && n->Attributes()->Count() > 0) || !E->UpTo(n->Tag()))
        continue;
      Unwrap(n);
      // Unwrapping brings the children up to the top level, where they may be redundant too, so
      // the scan starts again. Each round frees one node, which ends the loop.
      changed = true;
      break;
    }
  }
}

}  // namespace ht
