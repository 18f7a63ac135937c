// Inserting an HTML fragment at the caret, and the paste commands that feed it.
#include "canvas/document_converter.h"
#include "core/base/str_utils.h"
#include "core/html/html_encode.h"
#include "core/html/html_node.h"
#include "core/system/clipboard.h"
#include "css/element_style.h"
#include "editor/model/editor_nodes.h"
#include "editor/model/html_analyzer.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"
#include "office/rtf/editrtf_parser.h"

namespace ht {

namespace {

TElement* BlockAt(const TElement* E) {
  return E ? static_cast<TElement*>(E->NearestBlockParent()) : nullptr;
}

// The last line element inside Container, or null.
TElement* LastLineIn(TElement* Container) {
  for (TElement* e = LastOf(Container); e && e != Container; e = e->PreviousElement())
    if (e->IsLineElement()) return e;
  return nullptr;
}

// Moves E's children into its parent at its place and frees it.
void Dissolve(TElement* E) {
  E->MoveChildrentoParent(true);
  E->Parent()->DeleteChild(E);
}

}  // namespace

void THtmlEditor::DetachCaretFrom(TElement* Node) {
  if (!Node) return;
  THtDocument* d = Doc();
  if (fCurrent && (fCurrent == Node || fCurrent->HasAsParent(Node))) {
    TElement* next = LastOf(Node)->NextLineElement();
    if (next) {
      SetCurrent(next);
      Caret.CurrentChar = next->IsText() ? std::max(1, next->FirstChar()) : 0;
    } else if (TElement* prev = Node->PreviousLineElement()) {
      SetCurrent(prev);
      Caret.CurrentChar = prev->IsText() ? prev->LastChar() + 1 : 2;
    } else {
      SetCurrent(nullptr);
    }
  }
  if (d && !d->Selection.Empty() && d->Selection.PartiallyInSelection(Node)) d->Selection.Clear();
}

void THtmlEditor::FilterBySchema(TElement* Node) {
  for (int32_t i = 0; i < Node->Count();) {
    TElement* c = Node->Element(i);
    if (c->Tag().empty() || AllowsTag(Node->Parent() ? Node->Parent() : Node, c->Tag())) {
      FilterBySchema(c);
      ++i;
      continue;
    }
    // Refused: its children take its place and are looked at next.
    DetachCaretFrom(c);
    Dissolve(c);
  }
}

void THtmlEditor::InsertPlainText(StringView Leading, StringView Trailing) {
  const String text = String(Leading) + String(Trailing);
  if (text.empty() || !fCurrent) return;
  if (IsLineBreakRun(fCurrent) || !fCurrent->IsText()) {
    TTextElement* t = IsLineBreakRun(fCurrent) ? AddTextElement(nullptr, fCurrent, u"")
                                               : AddTextElement(fCurrent, nullptr, u"");
    t->SetAndPrepareContent(text);
    SetCurrent(t);
    TrackInsertion(t);
    Caret.CurrentChar = int32_t(Leading.size()) + 1;
    return;
  }
  auto* t = static_cast<TTextElement*>(fCurrent);
  if (!TrackChanges || InsideAdded(t)) {
    // The caret counts in the laid-out text, which text-transform may make
    // longer than the content ("ß" upper-cased is "SS"); it is left in the
    // content, as in a new run, until the run is laid out again.
    String s(t->Content());
    if (IsEmptyBlockText(t)) s.clear();
    const size_t at = std::min(s.size(), size_t(std::max(1, t->ContentPos(Caret.CurrentChar))) - 1);
    s.insert(at, text);
    t->SetAndPrepareContent(s);
    Caret.CurrentChar = int32_t(at) + 1 + int32_t(Leading.size());
    return;
  }
  TElement *l = nullptr, *r = nullptr;
  SplitTextAt(t, Caret.CurrentChar, l, r);
  TTextElement* n = l ? AddTextElement(nullptr, l, u"") : AddTextElement(r, nullptr, u"");
  n->SetAndPrepareContent(text);
  SetCurrent(n);
  TrackInsertion(n);
  Caret.CurrentChar = int32_t(Leading.size()) + 1;
}

// The span that carries an insertion: dissolved into its place, or kept as
// the insertion mark when changes are tracked.
void THtmlEditor::FinishInsertion(TElement* Span, bool ListItems) {
  if (!TrackChanges || InsideAdded(Span->Parent())) {
    FilterBySchema(Span);
    DetachCaretFrom(Span);
    Dissolve(Span);
    return;
  }
  Span->SetAttribute(u"class", u"_added");
  Span->SetAttribute(u"title", ChangeMarkTitle());
  if (ListItems && TagIn(Span->Parent(), {u"ul", u"ol"})) Span->SetTag(u"li");
}

TElement* THtmlEditor::InsertInlineFragment(StringView HTML) {
  THtDocument* d = Doc();
  TElement* before = nullptr;
  TElement* after = nullptr;
  if (IsTextRun(fCurrent)) {
    SplitTextAt(static_cast<TTextElement*>(fCurrent), Caret.CurrentChar, before, after);
    if (before && IsEmptyBlockText(before)) {
      // The placeholder of an empty block gives way to the fragment.
      after = before;
      before = nullptr;
    }
  } else {
    before = AddTextElement(nullptr, fCurrent, u"");
  }
  std::unique_ptr<TElement> owned = d->CreateElement(u"span");
  TElement* span = owned.get();
  span->SetTag(u"span");
  if (before)
    before->Parent()->InsertAfter(before, span);
  else
    after->Parent()->InsertBefore(after, span);
  owned.release();
  span->SetInnerHTML(String(HTML));
  if (after && IsEmptyBlockText(after)) after->Parent()->DeleteChild(after);
  TElement* first = span->Count() ? span->Element(0) : nullptr;
  d->RecalcIndexes();
  RelayoutDocument();
  TElement* last = LastLineIn(span);
  FinishInsertion(span, true);
  d->RecalcIndexes();
  RelayoutDocument();
  if (last) CarettoElement(last, last->IsText() ? last->LastChar() + 1 : 2, true, false);
  return first;
}

TElement* THtmlEditor::InsertBlockFragment(THtmlAnalyzer& A) {
  THtDocument* d = Doc();
  THtmlNode* root = A.Root();
  const bool single = A.SingleBlock();
  const bool whole = single && (HasOption(THtEditorOption::eoDisableBlockJoinOnPaste) ||
                                TagIn(root, {u"table", u"tr", u"td", u"ul", u"ol"}));
  if (!whole && root->Count() > 0 && !THtmlAnalyzer::IsBlockNode(root->GetNode(0))) {
    // The inline head continues the caret's block.
    String head;
    while (root->Count() > 0 && !THtmlAnalyzer::IsBlockNode(root->GetNode(0))) {
      head += root->GetNode(0)->Tag().empty()
                  ? HTMLEncode(root->GetNode(0)->Content().View())
                  : static_cast<THtmlNode*>(root->GetNode(0))->GetOuterHTML();
      root->DeleteChild(root->GetNode(0));
    }
    InsertInlineFragment(head);
  }
  const String html = whole ? root->GetOuterHTML() : root->GetInnerHTML();
  // The split point.
  TElement *partBefore = nullptr, *partAfter = nullptr;
  if (IsTextRun(fCurrent))
    SplitTextAt(static_cast<TTextElement*>(fCurrent), Caret.CurrentChar, partBefore, partAfter);
  else
    partBefore = fCurrent;
  if (partBefore && IsEmptyBlockText(partBefore)) partBefore = nullptr, partAfter = fCurrent;
  RelayoutDocument();
  TElement* block = BlockAt(partBefore ? partBefore : partAfter);
  // Where the caret goes after a single block whose text continued the caret's.
  TElementWatch after(*d, partAfter), before(*d, partBefore);
  TElement* parent = nullptr;
  TElement* anchor = nullptr;  // the span goes after it (before the first child when null)
  TElement* firstLine = block ? block->NextLineElement() : nullptr;
  if (whole && block && block->Tag() == u"li" && TagIn(root, {u"table"})) {
    // A table goes into the list item: a list holds items only. An empty
    // item (a new one holds a line break) is the table's alone.
    parent = block;
    if (IsBlankBlock(block)) {
      while (block->Count() > 0) block->DeleteChild(block->Element(0));
    } else if (partBefore) {
      anchor = partBefore;
      while (anchor->Parent() != block) anchor = anchor->Parent();
    } else if (partAfter) {
      TElement* a = partAfter;
      while (a->Parent() != block) a = a->Parent();
      anchor = static_cast<TElement*>(a->PreviousSibling());
    }
  } else if (!partBefore && partAfter && block && block->Parent() &&
             (firstLine == partAfter || IsEmptyBlockText(partAfter))) {
    parent = block->Parent();
    anchor = block->PreviousSibling() ? static_cast<TElement*>(block->PreviousSibling()) : nullptr;
    if (IsEmptyBlockText(partAfter) && block->Count() == 1) {
      // An empty paragraph is replaced by the blocks.
      anchor = block;
    }
  } else if (partAfter && block && block->Parent()) {
    TElement *b = nullptr, *nb = nullptr;
    SplitBlock(block->Tag(), partAfter, b, nb, false);
    parent = b->Parent();
    anchor = b;
  } else if (block && block->Parent()) {
    TElement* next = partBefore->NextLineElement();
    if (next && next->HasAsParent(block)) {
      after.E = next;  // the start of the block's second half
      TElement *b = nullptr, *nb = nullptr;
      SplitBlock(block->Tag(), next, b, nb, false);
      parent = b->Parent();
      anchor = b;
    } else {
      parent = block->Parent();
      anchor = block;
    }
  } else {
    parent = d->Body() ? d->Body() : d;
    anchor = partBefore;
  }
  std::unique_ptr<TElement> owned = d->CreateElement(u"span");
  TElement* span = owned.get();
  span->SetTag(u"span");
  if (anchor)
    parent->InsertAfter(anchor, span);
  else if (parent->Count())
    parent->InsertBefore(parent->Element(0), span);
  else
    parent->AppendChild(span);
  owned.release();
  span->SetInnerHTML(html);
  if (TagIn(span->Parent(), {u"ul", u"ol"}))
    for (int32_t i = 0; i < span->Count(); ++i)
      if (IsBlockTag(span->Element(i)->Tag())) span->Element(i)->SetTag(u"li");
  TElement* first = span->Count() ? span->Element(0) : nullptr;
  // An emptied paragraph the blocks replaced goes.
  if (anchor && IsBlankBlock(anchor) && anchor->Parent() && anchor != partBefore &&
      !anchor->HasAsParent(span) && anchor->Tag() == DefaultParaTag) {
    anchor->Parent()->DeleteChild(anchor);
  }
  d->RecalcIndexes();
  RelayoutDocument();
  TElement* caret = LastLineIn(span);
  FinishInsertion(span, false);
  d->RecalcIndexes();
  RelayoutDocument();
  if (single && !whole && !caret && after.E && after.E->Parent()) {
    // The block's text continued the paragraph at the caret, which split after
    // it: the caret stands at the start of the second half.
    CarettoElement(after.E, after.E->IsText() ? std::max(1, after.E->FirstChar()) : 1, true, false);
  } else if (single && !whole && !caret && before.E && before.E->Parent()) {
    CarettoElement(before.E, before.E->IsText() ? before.E->LastChar() + 1 : 2, true, false);
  } else if (caret) {
    CarettoElement(caret, caret->IsText() ? caret->LastChar() + 1 : 2, true, false);
  }
  return first;
}

TElement* THtmlEditor::AddHTMLAtCursor(StringView HTML) {
  if (HTML.empty()) return nullptr;
  THtDocument* d = Doc();
  if (!d) throw EHtmlEditorException(u"Document is not created");
  if (!d->Selection.Empty()) DeleteSelection(false, true, true);
  if (!fCurrent) CaretStart();
  if (!fCurrent) {
    // An empty document takes the whole fragment.
    String h(HTML);
    if (TrackChanges)
      h = u"<div class=\"_added\" title=\"" + HTMLEncodeAttr(ChangeMarkTitle()) + u"\">" + h +
          u"</div>";
    SetHTML(h);
    SetModified(true);
    Refresh(true);
    CaretEnd();
    return Doc() ? Doc()->Body() : nullptr;
  }
  if (fCurrent->UpTo(u"xtemplate") || !IsEditable(fCurrent)) return nullptr;
  THtmlAnalyzer a(HTML);
  TElement* block = BlockAt(fCurrent);
  if (!HasOption(THtEditorOption::eoDisableBlockJoinOnPaste)) {
    THtmlNode* first = a.FirstNode();
    THtLineBlock* run = fCurrent->FirstRun();
    THtLineBlock* prev = run ? run->PreviousVisible() : nullptr;
    const bool lineStart = (!run || !prev || prev->IsLineBreak() || !prev->SameLine(run)) &&
                           Caret.CurrentChar <= std::max(1, fCurrent->FirstChar());
    if (first != a.Root() && block && first->Tag() == block->Tag() &&
        !THtmlAnalyzer::NodeHasBlocks(first) && !lineStart && !IsEmptyBlockText(fCurrent)) {
      first->MoveChildrentoParent(true);
      first->Parent()->DeleteChild(first);
    }
  }
  TElement* result = nullptr;
  DisableCaret();
  try {
    if (a.PlainText()) {
      DocChanged(fCurrent->Parent(), THtEditorOperation::eopOther, true);
      String text;
      for (int32_t i = 0; i < a.Root()->Count(); ++i)
        text += a.Root()->GetNode(i)->Content().View();
      InsertPlainText(text, u"");
      RelayoutDocument();
      CaretToLaidOutText();
    } else if (a.HasBlocks()) {
      DocChanged(block && block->Parent() ? block->Parent() : block, THtEditorOperation::eopOther,
                 true);
      const String lead = a.LeadingText(), trail = a.TrailingText();
      if (!lead.empty() || !trail.empty()) {
        InsertPlainText(lead, trail);
        RelayoutDocument();
        CaretToLaidOutText();
        a.DeleteLeadingText();
        a.DeleteTrailingText();
      }
      if (!fCurrent->UpTo({u"ul", u"ol"})) a.CheckListItems();
      result = a.NeedsBlockSplit(fCurrent) ? InsertBlockFragment(a)
                                           : InsertInlineFragment(a.Root()->GetOuterHTML());
    } else {
      a.RemoveRedundantFormatting(fCurrent);
      DocChanged(fCurrent->Parent(), THtEditorOperation::eopOther, true);
      result = InsertInlineFragment(a.Root()->GetOuterHTML());
    }
  } catch (...) {
    EnableCaret();
    throw;
  }
  SetModified(true);
  Refresh(true);
  d->Selection.Clear();
  EnableCaret();
  UpdateCaret();
  return result;
}

void THtmlEditor::PasteTextfromClipboard() {
  if (GetReadOnly() || !THtClipboard::Backend()) return;
  if (!fCurrent) CaretEnd();
  if (!fCurrent) return;
  String text = HTMLEncode(THtClipboard::GetText());
  const TBaseElementStyle* st = RunStyle(fCurrent);
  const bool pre =
      st && (st->WhiteSpace == TWhiteSpace::wsPre || st->WhiteSpace == TWhiteSpace::wsPreWrap);
  if (!pre) PlainTextToHTML(text, Options());
  if (OnPrepareClipboardText) OnPrepareClipboardText(text);
  if (!text.empty()) AddHTMLAtCursor(text);
}

void THtmlEditor::PastefromClipboard() {
  // Without a clipboard the command is refused.
  if (GetReadOnly() || !THtClipboard::Backend()) return;
  if (!fCurrent) CaretEnd();
  if (!fCurrent) return;
  // A metafile or a picture first, unless RTF is there too: word processors
  // offer a picture of the text beside its RTF, which carries the most.
  if (THtClipboard::HasEMF() && !THtClipboard::HasRTF() && THtDocumentConverter::ImageConverter() &&
      PasteMetafile())
    return;
  if (THtClipboard::HasImage()) {
    try {
      PasteImageFromClipboard();
      return;
    } catch (const std::exception&) {
      // A picture that cannot be pasted: the next format is tried.
    }
  }
  if (THtClipboard::HasRTF()) {
    String html = editrtf::RTFtoHTML(StringView(THtClipboard::GetRTF()));
    PrepareClipboardHTML(html);
    if (!html.empty()) AddHTMLAtCursor(html);
    return;
  }
  if (THtClipboard::HasHTML()) {
    String html = THtClipboard::GetHTML();
    PrepareClipboardHTML(html);
    if (!html.empty()) AddHTMLAtCursor(html);
    return;
  }
  PasteTextfromClipboard();
}

}  // namespace ht
