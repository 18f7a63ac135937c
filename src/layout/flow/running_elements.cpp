// Running elements and footnotes of printed documents: collecting them, the page
// rules that choose where they show, and drawing the header, footer and
// footnotes into a page's reserves.
#include <algorithm>
#include <cmath>

#include "core/base/math.h"
#include "css/element_style.h"
#include "css/style_sheet.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/flow/flow.h"
#include "layout/flow/page_break_element.h"

namespace ht {

namespace {

using EF = TElementFlag;

// Page rules of the `page` property (see TBaseElementStyle::Page).
constexpr int32_t kLast = -9991, kOdd = -9992, kEven = -9993, kAllButLast = -9994;

// Used as a pair around drawing: cleared before a running element or note is laid out and drawn,
// set again afterwards.
void SetCompletelyDrawn(TElement* E, bool Value) {
  E->SetFlag(EF::efCompletelyDrawn, Value, false, true, nullptr);
}

bool RunningNameIs(const TElement* E, StringView Name) {
  const TBaseElementStyle* s = E->BaseStyle();
  return s && s->RunningBlock() == Name;
}

// Lays E out again for this page, where it stands in its frame.
void LayoutAgain(TElement* E) {
  E->CalcBlockBoxes(nullptr);
  E->BeforeCalcLayout();
  E->PlaceAbsolute();
  E->LayoutOutOfFlowElements();
}

}  // namespace

// APage is the page that counting starts from: a section's FirstPage, or 0 without sections. With
// APage 4, page 4 is odd (difference 0) and page 5 even. Text, an element without a document or
// style, and page rule 0 are visible everywhere.
bool TElement::VisibleOnPage(int32_t APage) const {
  const THtDocument* d = Document();
  const TBaseElementStyle* s = IsText() ? nullptr : BaseStyle();
  if (!d || !s) return true;
  const int32_t p = s->Page();
  if (p == 0) return true;
  if (p == 1) return APage == d->Page;
  if (p == d->ForcedPage + 1) return true;
  // The last page is known by the document's own efCompletelyDrawn flag, so the answer for kLast
  // and kAllButLast follows the state of the layout at the time of the call.
  const bool last = d->Flags.contains(EF::efCompletelyDrawn);
  switch (p) {
    case kLast:
      return last;
    case kAllButLast:
      return !last;
    case kOdd:
      return (int64_t(d->Page) - APage) % 2 == 0;
    case kEven:
      return (int64_t(d->Page) - APage) % 2 != 0;
    default:
      break;
  }
  // Other negative rules mean "from that page on": -3 holds once ForcedPage + 1 is 3 or more. The
  // 64-bit negation also holds for the smallest int32_t.
  if (p < 0) return int64_t(d->ForcedPage) + 1 >= -int64_t(p);
  return false;
}

void SelectPageRunningElements(const THtDocument& Doc,
                               const std::function<void(TElement* E, bool IsFooter)>& Take) {
  bool heading = false, footer = false;
  // Walking from the end lets the element listed last win over earlier ones of the same name.
  for (size_t i = Doc.RunningElements.size(); i-- > 0;) {
    TElement* e = Doc.RunningElements[i];
    if (!e->VisibleOnPage(0)) continue;
    const bool isFooter = RunningNameIs(e, u"footer");
    // An element named neither footer nor heading is taken each time; once any of the non-footers
    // is taken, one named heading is passed over.
    if (isFooter ? footer : (RunningNameIs(e, u"heading") && heading)) continue;
    (isFooter ? footer : heading) = true;
    Take(e, isFooter);
  }
}

void THtDocument::AddRunningElement(TElement* E) {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  if (!s || s->Float() == TFloat::fFootNote) return;
  if (std::find(RunningElements.begin(), RunningElements.end(), E) == RunningElements.end())
    RunningElements.push_back(E);
}

void THtDocument::AddFootNote(TElement* E) {
  if (!E || std::find(FootNotes.begin(), FootNotes.end(), E) != FootNotes.end()) return;
  FootNotes.push_back(E);
  // A note not laid out yet is measured first.
  if (E->CalcHeight() <= 0) {
    E->BeforeCalcLayout();
    E->PlaceAbsolute();
  }
  // The note's height is taken from the page's content room at once. The duplicate test above
  // keeps a note met twice from being counted twice.
  PageMargins.Bottom = PageReserve(double(PageMargins.Bottom) + double(E->CalcHeight()));
}

void THtDocument::LayoutAndDrawRunningElement(TElement* E) {
  E->Flags.exclude(EF::efStyleCalculated);
  E->CalcStyle(Styles());
  SetCompletelyDrawn(E, false);
  LayoutAgain(E);
  // Cleared before drawing, so that marks left by this restyling and layout do not stand as a
  // change of the document.
  Changed = false;
  NeedRecalc = false;
  THtDrawInfo di;
  E->Draw(SelfFlow.get(), di);
  SetCompletelyDrawn(E, true);
}

void THtDocument::DrawRunningElements() {
  if (RunningElements.empty()) return;
  const bool hadContent = PageHasContent;
  const bool wasInLayout = InLayout;
  // Put back on every way out, exceptions included: a header or footer must not make an otherwise
  // empty page count as having content.
  struct TRestore {
    THtDocument& D;
    bool Had, Was;
    ~TRestore() {
      D.PageHasContent = Had;
      D.InLayout = Was;
    }
  } restore{*this, hadContent, wasInLayout};
  InLayout = true;
  if (CurrentPageBreak) {
    if (TElement* h = CurrentPageBreak->Header()) LayoutAndDrawRunningElement(h);
    if (TElement* f = CurrentPageBreak->Footer()) LayoutAndDrawRunningElement(f);
    return;
  }
  SelectPageRunningElements(*this, [this](TElement* E, bool) { LayoutAndDrawRunningElement(E); });
}

void THtDocument::DrawFootNotes() {
  if (FootNotes.empty()) return;
  float sum = 0;
  for (TElement* e : FootNotes) {
    SetCompletelyDrawn(e, false);
    LayoutAgain(e);
    Changed = false;
    NeedRecalc = false;
    // Each height is rounded by itself, as in the drawing loop below, so FootNoteHeight equals the
    // final y: two notes of 10.4 give 20, not 21.
    sum += float(RoundHalfEven(e->CalcHeight()));
  }
  FootNoteHeight = sum;
  float y = 0;
  for (TElement* e : FootNotes) {
    const float w = e->OuterRect.Width(), h = e->OuterRect.Height();
    e->OuterRect = TRectF{float(PageMargins.Left), y, float(PageMargins.Left) + w, y + h};
    THtDrawInfo di;
    e->Draw(SelfFlow.get(), di);
    SetCompletelyDrawn(e, true);
    y += float(RoundHalfEven(e->CalcHeight()));
  }
  // The list belongs to one page; the next page collects its own notes.
  FootNotes.clear();
}

}  // namespace ht
