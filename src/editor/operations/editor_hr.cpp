// The horizontal rule inserted at the caret (AddHR), which the autoreplace
// entry of three hyphens and Enter also makes.
#include "editor/model/editor_nodes.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"

namespace ht {

namespace {

// Null and text elements give false, so callers can pass Parent() unchecked.
bool IsBlockLevel(const TElement* E) {
  using D = TDisplayStyle;
  if (!E || E->IsText()) return false;
  const D d = DisplayOf(E);
  // A table cell ends the climb too: a rule never goes into a row.
  return d == D::dsBlock || d == D::dsTable || d == D::dsTableRow || d == D::dsTableRowGroup ||
         d == D::dsTableCell || d == D::dsListItem || d == D::dsFlex;
}

// An element with a tag among the siblings before E (text runs do not count).
bool TaggedBefore(const TElement* E) {
  for (THtNode* n = E->PreviousSibling(); n; n = n->PreviousSibling())
    if (!n->Tag().empty()) return true;
  return false;
}

}  // namespace

TElement* THtmlEditor::AddHR() {
  THtDocument* d = Doc();
  if (!d || !CanEdit()) return nullptr;
  // Creation waits until the AllowsTag checks pass, because release() leaves a raw pointer that an
  // early return would leak.
  const auto newRule = [d] { return d->CreateElement(u"hr").release(); };
  TElement* hr = nullptr;
  TElement* cur = fCurrent;
  if (!cur) {
    TElement* body = d->Body() ? d->Body() : d;
    if (!AllowsTag(body, u"hr")) return nullptr;
    // Each branch calls DocChanged after its checks and before touching the tree, so a refused
    // insertion reports no change.
    DocChanged(body, THtEditorOperation::eopOther, true);
    hr = body->Add(newRule());
  } else if (auto* t = dynamic_cast<TTextElement*>(cur);
             t && IsTextRun(t) && Caret.CurrentChar > std::max(1, t->FirstChar())) {
    // The caret is past the run's start here: with FirstChar() at 1, position 2 splits the text,
    // while position 1 falls to the last branch.
    TElement* parent = t->Parent();
    if (!parent || !AllowsTag(parent, u"hr")) return nullptr;
    DocChanged(parent, THtEditorOperation::eopOther, true);
    TElement *left = nullptr, *right = nullptr;
    SplitTextAt(t, Caret.CurrentChar, left, right);
    if (left)
      hr = parent->InsertAfter(left, newRule());
    else
      hr = parent->InsertBefore(right, newRule());
    RelayoutDocument();
    // The caret moves to the start of the right half, after the relayout; with no right half it is
    // not moved here.
    if (right) CarettoElement(right, std::max(1, right->FirstChar()), true, false);
  } else {
    TElement* F = cur;
    // Climbs out of inline wrappers while F is their first child. For text in p > b > i, F ends as
    // b, so the rule does not land inside the formatting.
    while (F->Parent() && !IsBlockLevel(F->Parent()) && F->Parent()->GetNode(0) == F)
      F = F->Parent();
    TElement* B = IsBlockLevel(F) ? F : static_cast<TElement*>(F->NearestBlockParent());
    const bool run = IsTextRun(cur);
    if (!B || B->Tag() != u"p") {
      TElement* parent = F->Parent();
      if (!parent || !AllowsTag(parent, u"hr")) return nullptr;
      DocChanged(parent, THtEditorOperation::eopOther, true);
      hr = run ? parent->InsertBefore(F, newRule()) : parent->InsertAfter(F, newRule());
    } else {
      TElement* parent = B->Parent();
      if (!parent || !AllowsTag(parent, u"hr")) return nullptr;
      DocChanged(parent, THtEditorOperation::eopOther, true);
      // Without a tagged sibling before F, the paragraph stays whole. With a, br, b and the caret
      // at the start of b, the br forces a split and the rule goes between the halves.
      if (!run || !TaggedBefore(F)) {
        hr = run ? parent->InsertBefore(B, newRule()) : parent->InsertAfter(B, newRule());
      } else {
        TElement *block = nullptr, *second = nullptr;
        SplitBlock(u"p", F, block, second, false);
        hr = block && second ? parent->InsertAfter(block, newRule())
                             : parent->InsertBefore(B, newRule());
      }
    }
    RelayoutDocument();
  }
  // Reached only after the insertion step; refusals return null earlier and leave the modified
  // state alone.
  SetModified(true);
  return hr;
}

}  // namespace ht
