// Block formatting: paragraph alignment, vertical alignment of table cells,
// heading levels and line height. Each command records its own undo state
// before it changes the tree and writes the CSS into the blocks' own styles
// (the style attributes kept in step).
#include "core/base/str_utils.h"
#include "css/element_style.h"
#include "editor/model/editor_nodes.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"

namespace ht {

namespace {

using D = TDisplayStyle;

bool IsBlockDisplay(const TElement* E) {
  return !E->IsText() && OneOf(DisplayOf(E), {D::dsBlock, D::dsTable, D::dsTableRow,
                                              D::dsTableRowGroup, D::dsListItem, D::dsFlex});
}

TElement* BlockParentOf(const TElement* E) {
  return E ? static_cast<TElement*>(E->NearestBlockParent()) : nullptr;
}

// Drops the block's align attribute and gives it the declaration.
void AlignBlock(TElement* B, StringView CSS) {
  DropAttribute(B, u"align");
  B->AddCSS(CSS, true, 0);
}

}  // namespace

void THtmlEditor::SetAlignment(StringView Align) {
  THtDocument* d = Doc();
  if (!d || !fCurrent) return;
  const String css = u"text-align: " + String(Align) + u";";
  TDocSelection& sel = d->Selection;
  if (!sel.Empty() && fCurrent->IsLineElement()) {
    TElement* T = sel.TopElement();
    TElement* start = sel.RealStartElement();
    // An inline top element does not hold the style of the block around it.
    while (T && T->Parent() && (T->IsText() || DisplayOf(T) == D::dsInline)) T = T->Parent();
    DocChanged(T && start && T == start->Container && T->Parent() ? T->Parent() : T,
               THtEditorOperation::eopOther, true);
    if (sel.CellMode) {
      SetCellsCSS(css);
    } else {
      TElement* L = start;
      TElement* end = sel.RealEndElement();
      TElement* B = BlockParentOf(L);
      if (B && sel.FullSelected(B) && sel.LastSelected() && sel.LastSelected()->HasAsParent(B)) {
        AlignBlock(B, css);
        Refresh(!CaretDisabled());
        return;
      }
      while (L && L->Index <= end->Index && sel.InSelection(L)) {
        if (L == end && sel.RealEndPos() == 0) break;
        TElement* R = BlockParentOf(L);
        if (!R || !sel.PartiallyInSelection(R)) {
          L = L->NextLineElement();
          continue;
        }
        AlignBlock(R, css);
        for (TElement* e = R->NextElement(); e && e->HasAsParent(R); e = e->NextElement())
          if (IsBlockDisplay(e)) AlignBlock(e, css);
        L = LastOf(R)->NextLineElement();
      }
    }
  } else {
    TElement* T = fCurrent->IsLineElement() ? BlockParentOf(fCurrent) : fCurrent;
    if (!T) return;
    DocChanged(T, THtEditorOperation::eopOther, true);
    AlignBlock(T, css);
  }
  Refresh(!CaretDisabled());
}

void THtmlEditor::SetVerticalAlignment(StringView VAlign) {
  THtDocument* d = Doc();
  if (!d || !fCurrent) return;
  const String css = u"vertical-align: " + String(VAlign) + u";";
  TDocSelection& sel = d->Selection;
  if (sel.Empty() || !sel.CellMode) {
    auto* C = static_cast<TElement*>(fCurrent->UpTo({u"td", u"th"}));
    if (!C) return;
    DocChanged(C, THtEditorOperation::eopOther, true);
    C->AddCSS(css, true, 0);
  } else {
    DocChanged(sel.TopElement(), THtEditorOperation::eopOther, true);
    SetCellsCSS(css);
  }
  Refresh(true);
}

void THtmlEditor::SetHeaderLevel(int32_t Level) {
  THtDocument* d = Doc();
  // Headings go from h1 to h6; other levels would make tags no reader knows.
  if (!d || !fCurrent || Level < 0 || Level > 6) return;
  TElement* T = BlockParentOf(fCurrent);
  // A block that holds blocks (a division of paragraphs, an item holding a list) stays:
  // as a paragraph or heading its HTML would parse back to another tree.
  if (!T || T == d || TagIn(T, {u"td", u"th"}) || HoldsBlocks(T)) return;
  const String tag = Level == 0 ? DefaultParaTag : u"h" + IntToStr(Level);
  DocChanged(T, THtEditorOperation::eopOther, true);
  T->SetTag(tag);
  T->StyleChanged(true);
  Refresh(true);
}

void THtmlEditor::SetLineHeight(StringView LineHeight) {
  THtDocument* d = Doc();
  if (!d || !fCurrent) return;
  const String css = u"line-height: " + String(LineHeight) + u";";
  TDocSelection& sel = d->Selection;
  if (sel.Empty()) {
    TElement* T = BlockParentOf(fCurrent);
    if (!T || T == d) return;
    DocChanged(T, THtEditorOperation::eopOther, true);
    T->AddCSS(css, true, 0);
    Refresh(true);
    return;
  }
  TElement* top = sel.TopElement();
  DocChanged(top, THtEditorOperation::eopOther, true);
  TElement* end = sel.RealEndElement();
  TElement* prev = nullptr;
  for (TElement* P = sel.RealStartElement(); P && P != end; P = P->NextElement()) {
    TElement* B = IsBlockDisplay(P) ? P : BlockParentOf(P);
    if (B && B != prev && sel.FullSelected(B)) B->AddCSS(css, true, 0);
    prev = B;
  }
  if (top) top->StyleChanged(true);
  Refresh(true);
}

}  // namespace ht
