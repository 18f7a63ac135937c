// Finding elements: by id or attribute, by their number among tagged elements,
// by a point of the laid-out document and by a position in its running text.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/nodes/node_list.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/flow_lines.h"
#include "layout/document/text_element.h"

namespace ht {

namespace {

// A text run, or the run of an element that is an atom of line layout.
bool IsLineRun(const THtLineBlock* B) {
  return B->IsText() || (B->E && B->E->IsLineElement());
}

// The element whose own flow holds the run B (null when none is found).
TElement* RunContainer(const THtLineBlock* B) {
  // The walk starts at the parent, so a run whose own element has SelfFlow is still placed by the
  // flow around it.
  for (TElement* x = B->E ? B->E->Parent() : nullptr; x; x = x->Parent())
    if (x->SelfFlow) return x;
  return nullptr;
}

// The run B in document pixels.
TRectF RunDocumentRect(const THtLineBlock* B) {
  TRectF r = B->R();
  // The run's rectangle is relative to the element holding its flow, so that element's position,
  // outer rectangle and shift are added. Without a container the rectangle is returned unshifted.
  if (const TElement* c = RunContainer(B)) {
    const float dx = c->GetRealLeft() + c->OuterRect.Left + c->LeftDelta();
    const float dy = c->GetRealTop() + c->OuterRect.Top + c->TopDelta();
    r = TRectF{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
  }
  return r;
}

// The line run of Scope's content nearest to the point (by the distance to
// its rectangle); null when Scope has none.
THtLineBlock* NearestLineBlockIn(const TElement* Scope, float X, float Y) {
  THtLineBlock* best = nullptr;
  double bestD = std::numeric_limits<double>::max();
  // NextElement goes on past the subtree, so the walk has to stop after Scope's last descendant.
  const TElement* last = static_cast<const TElement*>(Scope->Last());
  for (const TElement* e = Scope; e; e = e->NextElement()) {
    for (int32_t i = 0; i < e->LineBlocks.Count(); ++i) {
      THtLineBlock* b = e->LineBlocks.GetBlock(i);
      if (b->IsHidden() || !IsLineRun(b)) continue;
      const TRectF r = RunDocumentRect(b);
      // On an axis where the point lies within the rectangle the distance is 0. X 5 and Y 30
      // against a run spanning 10 to 50 across and 0 to 20 down give dx 5, dy 10 and d 125. The
      // strict test below keeps the earlier of two equally near runs.
      const double dx = X < r.Left ? r.Left - X : (X > r.Right ? X - r.Right : 0);
      const double dy = Y < r.Top ? r.Top - Y : (Y > r.Bottom ? Y - r.Bottom : 0);
      const double d = dx * dx + dy * dy;
      if (d < bestD) {
        bestD = d;
        best = b;
      }
    }
    if (e == last) break;
  }
  return best;
}

bool IsCellTag(const TElement* E) {
  return E->Tag() == u"td" || E->Tag() == u"th";
}

}  // namespace

TRectF THtLineBlock::RealRect() const {
  return RunDocumentRect(this);
}

TPointF TTextElement::CharPoint(int32_t CharIndex, bool AfterPrevious) const {
  if (LineBlocks.Count() == 0) return TPointF{-1, -1};
  int32_t i = CharBlockIndex(CharIndex);
  const THtLineBlock* b = LineBlocks.GetBlock(i);
  // An index that begins one run also ends the run before it. With a run of Start 4 and Count 3
  // before one of Start 7, CharIndex 7 and AfterPrevious pick the first run with n = 3, its far
  // edge, instead of the start of the second.
  if (AfterPrevious && i > 0 && CharIndex == b->Start) {
    int32_t k = i - 1;
    while (k > 0 && LineBlocks.GetBlock(k)->IsHidden()) --k;
    if (!LineBlocks.GetBlock(k)->IsHidden()) b = LineBlocks.GetBlock(k);
  }
  if (b->IsHidden()) return TPointF{-1, -1};
  const TRectF r = RunDocumentRect(b);
  // The clamp keeps the measured part inside the run. A line break counts as having no width, and
  // right-to-left runs are measured from their right edge.
  const int32_t n = std::clamp(CharIndex - b->Start, 0, b->Count);
  const float w = n > 0 && !b->IsLineBreak() ? TextWidth(Text(), b->Start, n) : 0.0f;
  const float x = b->Bidi == THtTextRunBidi::bdRTL ? r.Right - w : r.Left + w;
  return TPointF{x, r.Top};
}

TElement* THtDocument::GetElementbyId(StringView AID) const {
  // An empty id names no element (not the first one without an id).
  if (AID.empty()) return nullptr;
  for (TElement* e = NextElement(); e; e = e->NextElement())
    if (e->GetAttribute(u"id") == AID) return e;
  return nullptr;
}

void THtDocument::GetElementsbyID(StringView ID, THtNodeList& List) const {
  if (ID.empty()) return;
  GetElementsbyAttr(u"id", ID, List);
}

void THtDocument::GetElementsbyAttr(StringView AttrName, StringView AttrValue,
                                    THtNodeList& List) const {
  // Matches are appended to what List already holds. An empty AttrValue is compared like any
  // other, so GetElementsbyID has to turn an empty id away first.
  for (TElement* e = NextElement(); e; e = e->NextElement())
    if (e->GetAttribute(AttrName) == AttrValue) List.Add(e);
}

TElement* THtDocument::ElementbyAbsoluteTagIndex(int32_t AIndex) const {
  TElement* e = const_cast<THtDocument*>(this);
  // An index of 0 or below gives the document itself, and one past the last tagged element gives
  // null. Untagged elements are passed without being counted.
  while (e && AIndex > 0) {
    e = e->NextElement();
    if (e && !e->Tag().empty()) --AIndex;
  }
  return e;
}

void THtDocument::GetLineBlockAt(float X, float Y, StringView ATag, StringView AStyleClass,
                                 THtLineBlock*& Res) {
  TElement::GetLineBlockAt(X, Y, ATag, AStyleClass, Res, THtDrawInfo{});
}

TElement* THtDocument::GetElementbyAbsolutePosition(int32_t Value, bool SelectRight) const {
  if (Value == -1) return nullptr;
  int32_t sum = 0;
  TElement* cand = nullptr;
  for (TElement* e = const_cast<THtDocument*>(this); e; e = e->NextElement()) {
    // sum is the position reached at the end of e. With two text elements of 5 and 4 positions,
    // Value 7 passes the first (sum 5) and stops in the second (sum 9).
    sum += e->AbsolutePositionDelta();
    const bool text = e->IsText();
    if (text && (!cand || Value < sum)) cand = e;
    if (Value < sum || (Value == sum && text)) {
      if (e->IsLineElement()) cand = e;
      break;
    }
  }
  if (!cand) return nullptr;
  // Value then lies on the border behind cand, and SelectRight prefers the line element that
  // follows; the last one has no successor and is kept.
  if (SelectRight && Value == sum)
    if (TElement* n = cand->NextLineElement()) return n;
  return cand;
}

THtLineBlock* THtDocument::GetLineBlockbyAbsoluteCharPosition(int32_t& CharPos) const {
  auto* t = dynamic_cast<TTextElement*>(GetElementbyAbsolutePosition(CharPos, true));
  if (!t) return nullptr;
  // CharPos comes in as a document position and leaves as an index into the text. Position 7 in an
  // element starting at 5 is its visible character 3. When no text element is found, CharPos stays
  // as given.
  CharPos = t->CharIndexOfVisible(CharPos - t->AbsoluteLinePosition() + 1);
  return t->CharBlock(CharPos);
}

void THtDocument::GetNearestElement(int32_t x, int32_t y, TElement*& E, int32_t& CharPos) {
  E = nullptr;
  CharPos = 0;
  THtLineBlock* b = nullptr;
  GetLineBlockAt(float(x), float(y), u"", u"", b);
  if (!b) b = FirstRun();
  if (!b) return;
  TElement* scope = b->E;
  if (scope && scope->Tag() == u"html" && BodyElement) scope = BodyElement;
  // The point hit a box and not a line run, so the nearest run of that box's content stands in for
  // it.
  if (!IsLineRun(b)) {
    b = scope ? NearestLineBlockIn(scope, float(x), float(y)) : nullptr;
    if (!b) return;
  }
  if (b->E->Count() == 0) {
    // An empty table cell is reported as no element, with E still null.
    if (IsCellTag(b->E)) return;
    if (!b->IsText() && IsLineRun(b)) {
      E = b->E;
      return;
    }
  }
  while (b && !IsLineRun(b)) b = b->NextVisible();
  if (!b) return;
  if (b->IsText())
    if (auto* t = dynamic_cast<TTextElement*>(b->E)) {
      // The two rectangles differ by the container's offset. A run at 10 in its flow and at 110 in
      // the document turns x 115 into 15.
      const TRectF r = RunDocumentRect(b);
      const TRectF own = b->R();
      // NearestSpace takes the point in the coordinates of the run's rectangle.
      CharPos = t->NearestSpace(float(x) - r.Left + own.Left, float(y) - r.Top + own.Top, b);
    }
  E = b->E;
}

}  // namespace ht
