// THtmlAnalyzer: the shape of an HTML fragment about to be merged into the
// edited document, and the few rewrites the merge needs.
//
// The fragment is parsed once into a small node tree. When it is one element,
// that element becomes the root itself (a "body" root loses its tag again);
// otherwise the root is untagged and holds the top-level nodes. Text nodes are
// the untagged nodes. Tags compare exactly.
#pragma once

#include <memory>

#include "core/base/string.h"

namespace ht {

class THtNode;
class THtmlNode;

// One of the block tags (exact, case-sensitive): the 36 of HTML 4 and the
// newer ones a paragraph cannot hold.
bool IsBlockTag(StringView Tag);

class THtmlAnalyzer {
 public:
  explicit THtmlAnalyzer(StringView HTML);
  ~THtmlAnalyzer();

  THtmlNode* Root() const { return fNode.get(); }
  // The root when it is tagged (and not "body") or has no children, else its
  // first child.
  THtmlNode* FirstNode() const;
  THtNode* FindNode(StringView Tag) const;
  // The root has a direct child tagged Tag.
  bool HasRootTag(StringView Tag) const;
  // A descendant of Node (from its first tagged child, not leaving Node) has a
  // block tag.
  static bool NodeHasBlocks(const THtNode* Node);
  static bool IsBlockNode(const THtNode* Node);

  bool HasBlocks() const;
  // Some tagged node that is not a script, style, comment or directive has a
  // tag that is not a block tag.
  bool HasInline() const;
  bool HasTableCells() const;
  // Only untagged top-level nodes (an empty fragment is plain text).
  bool PlainText() const;
  bool SingleBlock() const;
  // The untagged top-level nodes before the first tagged one, resp. after the
  // last one; empty for a tagged single-block root.
  String LeadingText() const;
  String TrailingText() const;
  void DeleteLeadingText();
  void DeleteTrailingText();
  // Every run of top-level "li" nodes (with the blank text between and after
  // them) goes into a "ul" of its own.
  void CheckListItems();
  // Inserting the fragment at E must split the block around E.
  bool NeedsBlockSplit(const THtNode* E) const;
  // Unwraps top-level "i", "b", "u", "s", "sub", "sup" and "code" without
  // attributes whose tag E already has in force (an ancestor of that tag).
  void RemoveRedundantFormatting(const THtNode* E);

 private:
  bool RootTagged() const;
  std::unique_ptr<THtmlNode> fNode;
};

}  // namespace ht
