// THtmlTreeBuilder: parser items to a THtmlNode tree, with the repairs this system
// expects of malformed HTML (implied closes, table structure, stray table content,
// reopened formatting elements, void elements, bounded depth).
//
// The builder owns the state of one parse: how deep the open elements go and which
// formatting elements a misnested end tag closed too early. It attaches itself to
// the parser it reads, so that every node's InternalParse (the hook a node class may
// override) reaches the same builder; a node whose InternalParse is called on a
// parser without one gets a builder for the length of that call.
//
// The builder recurses once per open element through the nodes' InternalParse; the
// depth limit keeps the recursion, and the tree, at about 260 levels whatever the
// input.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/containers/object_list.h"
#include "core/html/html_node.h"
#include "core/html/html_parser.h"
#include "core/html/html_tags.h"

namespace ht {

class THtmlTreeBuilder {
 public:
  // Attaches to Parser unless a builder is attached already (then this one only
  // serves its own calls).
  explicit THtmlTreeBuilder(THtmlParser& Parser);
  ~THtmlTreeBuilder();
  THtmlTreeBuilder(const THtmlTreeBuilder&) = delete;
  THtmlTreeBuilder& operator=(const THtmlTreeBuilder&) = delete;

  // Elements deeper than this are not kept as levels: a bare start tag (no
  // attributes) is dropped with its end tag, its content going into the deepest
  // element, so that markup nested without end costs no node per level; one with
  // attributes closes the current element's parent and is made beside it.
  static constexpr int32_t MaxStackLevel = 256;

  // Builds Node from the parser's items: unless the parser repeats its current item,
  // that item is Node's own start tag; the following items are its content. Returns
  // nullptr when Node ended normally (its end tag, the end of the text), else the
  // node that is closed together with everything inside it (an implied close, a
  // misnested end tag, the depth limit).
  THtmlNode* BuildElement(THtmlNode* Node);
  // The item loop of BuildElement, Node's start tag already taken.
  THtmlNode* BuildContent(THtmlNode* Node);

 private:
  // What placing one item decided: go on with the next item, or end the node being
  // built with Result.
  struct TStep {
    bool End = false;
    THtmlNode* Result = nullptr;
  };
  static TStep Next() { return {}; }
  static TStep EndWith(THtmlNode* Result) { return {true, Result}; }

  // One item into Node.
  TStep Place(THtmlNode* Node);

  // --- end tags
  TStep EndTag(THtmlNode* Node);
  // The open element a misnested end tag closes, noting the formatting elements
  // on the way for reopening; nullptr when the end tag closes nothing.
  THtmlNode* FindClosedByEndTag(THtmlNode* Node, const THtName& Tag);

  // --- items that open no element
  TStep ReopenFormatting(THtmlNode* Node);
  void AddRawBody(THtmlNode* Node);
  void AddMarkup(THtmlNode* Node);
  void AddText(THtmlNode* Node);

  // --- start tags
  TStep StartTag(THtmlNode* Node);
  // The table repairs and implied closes before a start tag of a non-void element;
  // true when they decided the step.
  bool RepairBeforeStartTag(THtmlNode* Node, const htmltags::TTagInfo& Tag, TStep& Step);
  // A cell directly in a table gets a row around it; false without row class.
  bool WrapCellInRow(THtmlNode* Node, TStep& Step);
  // A paragraph directly in a table gets a row and a cell around it.
  bool WrapParagraphInCell(THtmlNode* Node, TStep& Step);
  // Block content in a row goes into the row's last cell; false without one.
  bool PlaceInLastCell(THtmlNode* Node, TStep& Step);
  // A void element directly in a tbody goes just before the (open) table.
  TStep AddBeforeTable(THtmlNode* Node, const THtName& Tag);
  TStep AddElement(THtmlNode* Node, const THtName& Tag);

  // After a nested build returned X: Node ends too when X is not one of its children.
  TStep AfterChild(THtmlNode* Node, THtmlNode* X);
  // The class Node answers for a child element; nullptr when there is none or it
  // is no HTML node class (such a child cannot parse).
  THtNodeClass ElementClass(THtmlNode* Node, StringView Tag) const;

  THtmlParser& FParser;
  bool FAttached = false;
  // Elements open around the current item.
  int32_t FStackLevel = 0;
  // Formatting elements to reopen after a misnested end tag (not owned).
  THtObjectList<THtmlNode> FIncorrectStack;
  // The start tags dropped past the depth limit and not yet ended, by name: their end
  // tags are dropped too.
  std::vector<std::pair<THtName, int64_t>> FDropped;
};

}  // namespace ht
