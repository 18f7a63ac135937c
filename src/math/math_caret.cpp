// Formula caret and editing: caret positions and their order, the linear
// caret index, hit testing, caret rectangles, typing, snippet insertion and
// deletion. Every walk is iterative, so formulas of any depth are safe.
#include <algorithm>
#include <memory>

#include "canvas/caches.h"
#include "canvas/drawing_objects.h"
#include "core/base/exception.h"
#include "core/base/string.h"
#include "math/math_element.h"

namespace ht {

namespace {

// Keeps the caret of an editable formula and edits the tree around it. A place is an element plus
// a CharPos: a text element has places 1 to TextEnd, another element has 1 for its start stop and
// 2 for its end stop. GetNextCaretPos and GetPreviousCaretPos walk these places in document order,
// while AbsolutePosition and SetAbsoluteCaretPosition number them in one shared count. The
// document hands typing and deleting to the caret's element, which changes the tree, places the
// caret and then calls Recalc. The caret has to leave a node before that node is deleted, since
// Caret.Element is a plain pointer.
bool HasKids(const TMathElement* E) {
  return E->Count() > 0;
}

TMathElement* FirstKid(const TMathElement* E) {
  return E->GetElement(0);
}

// On an element without children the index would be -1, so callers test HasKids first.
TMathElement* LastKid(const TMathElement* E) {
  return E->GetElement(E->Count() - 1);
}

// Null at the end of a row and also before a node that is no TMathElement; the walks treat both as
// the end of the row.
TMathElement* NextSib(const TMathElement* E) {
  return dynamic_cast<TMathElement*>(E->NextSibling());
}

TMathElement* PrevSib(const TMathElement* E) {
  return dynamic_cast<TMathElement*>(E->PreviousSibling());
}

// Decides between removing and replacing: a token emptied inside a sequence is deleted, one in
// another kind of parent becomes a placeholder so that its slot stays filled.
bool InSequence(const TMathElement* E) {
  const TMathElement* p = E->Parent();
  return p && p->IsSequence();
}

// The last caret position of a text element: after its last character.
int32_t TextEnd(const TMathElement* E) {
  return E->CharCount() + 1;
}

// CharPos kept inside the range of E's positions.
int32_t ClampPos(const TMathElement* E, int32_t CharPos) {
  // A text of 3 characters allows 1 to 4, an element that is no text allows 1 and 2.
  const int32_t last = E->IsText() ? TextEnd(E) : 2;
  return std::clamp(CharPos, 1, last);
}

// Inserts E into Parent's children at Index and returns it.
TMathElement* InsertChild(TMathElement* Parent, int32_t Index, std::unique_ptr<TMathElement> E) {
  // The raw pointer is taken first because the move below hands ownership to the child list and
  // leaves E empty.
  TMathElement* raw = E.get();
  raw->SetParent(Parent);
  Parent->Nodes().Insert(Index, std::move(E));
  return raw;
}

// The token is still detached here: the caller gives it a parent and an owner through InsertChild.
std::unique_ptr<TMathElement> NewMi(StringView S) {
  auto mi = std::make_unique<TMathTextElement>();
  mi->SetTag(u"mi");
  mi->SetContent(S);
  mi->TagType = THTMLTokenType::htTagStart;
  return mi;
}

// Puts the caret on E at CharPos (kept in range), as the current element.
void PlaceCaret(TMathDocument* D, TMathElement* E, int32_t CharPos) {
  if (!D) return;
  // SetCurrent changes the element and the focus but not CharPos, so the two are set together
  // here. With a null E there is no place to keep, and CharPos becomes 0.
  D->SetCurrent(E);
  D->Caret.CharPos = E ? ClampPos(E, CharPos) : 0;
}

void Recalc(TMathDocument* D) {
  if (D) D->Recalc();
}

// The caret element is E or lies inside it.
bool CaretIn(const TMathDocument* D, const TMathElement* E) {
  const TMathElement* c = D ? D->Current() : nullptr;
  return c && (c == E || c->HasAsParent(E));
}

}  // namespace

// --- positions --------------------------------------------------------------------

void TMathElement::GetNextCaretPos(TMathElement*& E, int32_t& CharPos) const {
  // E starts at this element and moves through the tree; a null E on return means there is no
  // later place. CharPos is read as a place in this element and written as a place in the returned
  // one.
  E = const_cast<TMathElement*>(this);
  if (IsText() && CharPos <= CharCount()) {
    ++CharPos;
    return;
  }
  // From the end stop the children already lie behind the caret, so the walk must not go down into
  // them again.
  bool leaving = CharPos == 2 && HasEndStop();
  for (;;) {
    if (HasKids(E) && !leaving && !E->IsText()) {
      E = FirstKid(E);
    } else if (TMathElement* n = NextSib(E)) {
      E = n;
    } else {
      // No sibling follows, so the walk climbs. An ancestor's end stop comes right after its last
      // child and is therefore tested before that ancestor's next sibling.
      for (;;) {
        E = E->Parent();
        if (!E) return;
        if (E->HasEndStop()) {
          CharPos = 2;
          return;
        }
        if (TMathElement* n = NextSib(E)) {
          E = n;
          break;
        }
      }
    }
    // This holds for the starting element alone; elements reached later are entered through their
    // first child.
    leaving = false;
    if (!E) return;
    if (E->IsText() || E->HasStartStop()) {
      // Into the next text child of the same row: its start shows where this
      // element ends, so the caret goes one further (within its range).
      const bool skip = E->IsText() && InSequence(this) && E->Parent() == Parent();
      // In a row of "ab" and "c", the step from place 3 of "ab" gives place 2 of "c", because
      // place 1 of "c" is the same spot on screen. An empty text has just place 1, which the
      // minimum keeps.
      CharPos = skip ? std::min(2, TextEnd(E)) : 1;
      return;
    }
  }
}

// Mirrors GetNextCaretPos: last children instead of first ones, end stops before contents, and
// start stops met while climbing. A null E means there is no earlier place.
void TMathElement::GetPreviousCaretPos(TMathElement*& E, int32_t& CharPos) const {
  E = const_cast<TMathElement*>(this);
  if (IsText() && CharPos > 1) {
    --CharPos;
    return;
  }
  // From its own end stop the caret goes back into the element's contents, so the descent starts
  // at the last child and not at a previous sibling.
  bool entering = CharPos == 2 && HasEndStop();
  if (entering) {
    while (HasKids(E) && !E->IsText()) {
      E = LastKid(E);
      if (!E) return;
      // Going backwards, an end stop is met before anything inside its element, so the descent
      // halts at the first one it finds.
      if (E->HasEndStop()) {
        CharPos = 2;
        return;
      }
    }
    if (E->IsText()) {
      CharPos = TextEnd(E);
      return;
    }
  }
  for (;;) {
    if (!PrevSib(E) && !entering) {
      // With nothing before E in its row, the walk climbs until an ancestor offers a start stop or
      // has a previous sibling to turn into.
      for (;;) {
        E = E->Parent();
        if (!E) return;
        if (E->HasStartStop()) {
          CharPos = 1;
          return;
        }
        if (PrevSib(E)) break;
      }
    }
    entering = false;
    if (TMathElement* p = PrevSib(E)) {
      E = p;
      if (E->HasEndStop()) {
        CharPos = 2;
        return;
      }
      while (HasKids(E) && !E->IsText()) {
        E = LastKid(E);
        if (!E) return;
        if (E->HasEndStop()) {
          CharPos = 2;
          return;
        }
      }
    } else {
      E = E->Parent();
      if (!E) return;
    }
    // An element that offers no stop and no text on this path is passed over, and the loop goes on
    // from it.
    if (E->IsText()) break;
  }
  // The end of a previous child of the same row shows where this one starts:
  // the caret goes before that child's last character.
  const bool skip = InSequence(this) && E->Parent() == Parent();
  // In a row of "ab" and "c", the step back from place 1 of "c" gives place 2 of "ab", since its
  // place 3 would look like no movement. An empty text gives 1.
  CharPos = skip ? std::max(1, E->CharCount()) : TextEnd(E);
}

// For a text this is the place before its last character, not after it: "ab" gives 2. CarettoEndOf
// relies on that and adds one where it wants the true end.
void TMathElement::LastCaretPos(TMathElement*& E, int32_t& CharPos) const {
  E = const_cast<TMathElement*>(this);
  if (IsText()) {
    CharPos = std::max(1, CharCount());
    return;
  }
  if (HasEndStop()) {
    CharPos = 2;
    return;
  }
  CharPos = 1;
  TMathElement* cur = E;
  int32_t pos = 1;
  // Without an end stop the last place is found by stepping forward from place 1 until a step
  // leaves the element. The cost grows with the number of places inside.
  for (;;) {
    TMathElement* next = nullptr;
    // The step works on a copy, so the step that leaves the element does not spoil the last place
    // found inside.
    int32_t p = pos;
    cur->GetNextCaretPos(next, p);
    if (!next || (next != this && !next->HasAsParent(this))) return;
    E = cur = next;
    CharPos = pos = p;
  }
}

// Walks the tree from the document and adds up the places passed before this one. For a row with
// both stops holding "ab" and "c": the row's start is 1, "ab" takes 2 to 4, "c" takes 5 and 6, and
// the row's end is 7. Places that stepping skips, such as 5, are counted too, so the index is not
// a number of steps. Without a document the result is 0.
int32_t TMathElement::AbsolutePosition(int32_t CharPos) const {
  const TMathDocument* d = Document();
  if (!d) return 0;
  int32_t sum = 0;
  const TMathElement* e = d;
  for (;;) {
    // The start of an element is answered on the way down; place 2 has to wait until the climb has
    // counted its contents.
    if (e == this && (IsText() || CharPos == 1)) return sum + CharPos;
    if (e->IsText())
      sum += TextEnd(e);
    else if (e->HasStartStop())
      sum += 1;
    if (HasKids(e) && !e->IsText()) {
      e = FirstKid(e);
      if (!e) return sum;
      continue;
    }
    while (!NextSib(e)) {
      e = e->Parent();
      if (!e) return sum;
      // The end stop is added before the comparison below, so the sum returned for this element
      // already includes its own place 2.
      if (e->HasEndStop()) sum += 1;
      if (e == this) return sum;
    }
    e = NextSib(e);
  }
}

// A token standing in a row takes no focus by itself, while a direct child of a parent that is no
// sequence does, whatever its own kind.
bool TMathElement::CanFocus() const {
  if (IsSequence() || Separate || HasStartStop()) return true;
  const TMathElement* p = Parent();
  return p && !p->IsSequence();
}

// --- hit testing and caret rectangles ---------------------------------------------

bool TMathElement::HitTest(float X, float Y, TMathElement*& Target, int32_t& CharPos) {
  const TRectF& r = OuterRect;
  // Outside its box an element with a parent declines, so the search goes on elsewhere. The root
  // accepts any point: left of the box gives place 1, everything else outside gives 2.
  if (X < r.Left || X > r.Right || Y < r.Top || Y > r.Bottom) {
    if (Parent()) return false;
    Target = this;
    CharPos = X < r.Left ? 1 : 2;
    return true;
  }
  // Children's rectangles are relative to the content box, so the point is moved there before they
  // are asked.
  const float x = X - r.Left - MarginLeft, y = Y - r.Top - MarginTop;
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (TMathElement* c = GetElement(i); c && c->HitTest(x, y, Target, CharPos)) return true;
  // The point is inside this element but in none of its children. Unless the next loop finds a
  // child to the left of it, the answer is the start of this element.
  Target = this;
  CharPos = 1;
  // Running backwards, the first match is the last child in order that ends left of the point and
  // spans its height; the caret goes to that child's end.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TMathElement* c = GetElement(i);
    if (!c || c->OuterRect.Right >= x || y < c->OuterRect.Top || y > c->OuterRect.Bottom)
      continue;
    Target = c;
    if (c->CharCount() > 0) {
      CharPos = TextEnd(c);
    } else {
      CharPos = 2;
      // A child without an end stop has no place 2, so LastCaretPos picks the last place inside
      // and may change Target to a descendant.
      if (!c->HasEndStop()) c->LastCaretPos(Target, CharPos);
    }
    break;
  }
  return true;
}

bool TMathTextElement::HitTest(float X, float Y, TMathElement*& Target, int32_t& CharPos) {
  const TRectF& r = OuterRect;
  if (X < r.Left || X > r.Right || Y < r.Top || Y > r.Bottom) return false;
  Target = this;
  CharPos = 1;
  // Without a font or a canvas class nothing can be measured, and the hit counts as the start of
  // the text.
  if (!Font || !CanvasClass) return true;
  const String text = Text();
  const float x = X - r.Left - MarginLeft;
  // Lengthens the measured prefix until the point no longer lies beyond its right edge less half
  // the narrowest character. With prefix widths 10 and 20 and a MinCharWidth of 6, x = 7 stays at
  // place 1 and x = 8 gives place 2. The loop stops at the latest one past the last character.
  while (CharPos <= int32_t(text.size()) &&
         x > CanvasClass->MeasureString(StringView(text).substr(0, size_t(CharPos)), Font,
                                        THtTextStyle(), 1, 1, -1) -
                 Font->MinCharWidth / 2)
    ++CharPos;
  return true;
}

// Adds up the same offsets as ContentContext does while drawing, from this element to the root.
// The centring offset chosen in Paint is not part of the result.
TRectF TMathElement::ToDocumentRect(TRectF R) const {
  float dx = 0, dy = 0;
  for (const TMathElement* e = this; e; e = e->Parent()) {
    dx += e->OuterRect.Left + e->MarginLeft;
    dy += e->OuterRect.Top;
  }
  return TRectF{R.Left + dx, R.Top + dy, R.Right + dx, R.Bottom + dy};
}

// The index plays no role here: an element without its own version reports its whole content box.
TRectF TMathElement::CharRect(int32_t) const {
  return ToDocumentRect(TRectF{0, 0, InnerWidth, InnerHeight});
}

TRectF TMathTextElement::CharRect(int32_t Index) const {
  const String text = Text();
  auto width = [&](int32_t n) {
    // Clamping makes the place after the last character a rectangle of no width: for "ab", Index 3
    // measures two characters for both edges.
    n = std::clamp(n, 0, int32_t(text.size()));
    if (n == 0 || !Font || !CanvasClass) return 0.0f;
    return CanvasClass->MeasureString(StringView(text).substr(0, size_t(n)), Font,
                                      THtTextStyle(), 1, 1, -1);
  };
  return ToDocumentRect(TRectF{width(Index - 1), 0, width(Index), InnerHeight});
}

TRectF TMathMrowElement::CharRect(int32_t Index) const {
  // The rectangle has no width, just a caret line: in the middle of an empty row, else at the left
  // edge for place 1 and at the right edge for place 2.
  const float x = Count() == 0 ? InnerWidth / 2 : Index == 1 ? 0 : InnerWidth;
  return ToDocumentRect(TRectF{x, 0, x, InnerHeight});
}

TRectF TMathPlaceholderElement::CharRect(int32_t) const {
  return ToDocumentRect(TRectF{InnerWidth / 2, 0, InnerWidth / 2, InnerHeight});
}

// --- typing -----------------------------------------------------------------------

void TMathTextElement::SetText(StringView Value) {
  // Untagged string children go first, so that old text does not stay beside the new content. The
  // loop runs backwards because a deletion shifts the indices after it.
  if (THtNodeList* l = ChildNodeList())
    for (int32_t i = l->Count() - 1; i >= 0; --i) {
      const THtNode* n = l->Items()[size_t(i)];
      if (n->Tag().empty() && n->TagType == THTMLTokenType::htString) l->Delete(i);
    }
  SetContent(Value);
}

void TMathElement::InsertString(StringView S, int32_t CharPos) {
  TMathDocument* d = Document();
  TMathElement* p = Parent();
  // Typing before an element of a row makes a new token in front of it. NodeIndex is read before
  // the insertion, so the token takes this element's index and the element moves one on.
  if (p && p->IsSequence() && CharPos == 1) {
    TMathElement* mi = InsertChild(p, NodeIndex(), NewMi(S));
    PlaceCaret(d, mi, int32_t(S.size()) + 1);
    Recalc(d);
    return;
  }
  // In other cases the text goes to the first child with the same CharPos; an element without
  // children takes nothing.
  TMathElement* first = HasKids(this) ? FirstKid(this) : nullptr;
  if (!first) return;
  // The caret moves to the child first, because a text element advances the caret only while it is
  // the current element.
  if (d && d->Current() == this) d->SetCurrent(first);
  first->InsertString(S, CharPos);
}

void TMathTextElement::InsertString(StringView S, int32_t CharPos) {
  String text = Text();
  // Places count from 1 and string indices from 0: "b" typed at place 2 of "ac" goes in at index
  // 1, giving "abc" with the caret at 3. A place below 1 is caught before the cast to size_t would
  // turn it into a huge number.
  const size_t at = CharPos < 1 ? 0 : std::min(size_t(CharPos - 1), text.size());
  text.insert(at, S);
  SetText(text);
  TMathDocument* d = Document();
  if (d && d->Current() == this)
    d->Caret.CharPos = ClampPos(this, CharPos + int32_t(S.size()));
  Recalc(d);
}

// The new token becomes a child of the row: in front at place 1, else at the end. In an empty row
// both come to index 0.
void TMathMrowElement::InsertString(StringView S, int32_t CharPos) {
  TMathDocument* d = Document();
  const int32_t at = HasKids(this) && CharPos == 1 ? 0 : Count();
  TMathElement* mi = InsertChild(this, at, NewMi(S));
  PlaceCaret(d, mi, int32_t(S.size()) + 1);
  Recalc(d);
}

// The typed token becomes a sibling and not a child, so the number of this element's own children
// stays the same. Without a parent nothing is inserted.
void TMathMultiScriptsElement::InsertString(StringView S, int32_t CharPos) {
  TMathElement* p = Parent();
  if (!p) return;
  TMathDocument* d = Document();
  const int32_t at = NodeIndex() + (HasKids(this) && CharPos == 1 ? 0 : 1);
  TMathElement* mi = InsertChild(p, at, NewMi(S));
  PlaceCaret(d, mi, int32_t(S.size()) + 1);
  Recalc(d);
}

// --- snippets ---------------------------------------------------------------------

void TMathElement::InsertMath(StringView S, int32_t CharPos) {
  // Text without any markup is treated as typing.
  if (S.find(u'<') == StringView::npos) {
    InsertString(S, CharPos);
    return;
  }
  // The snippet is outside input: a text that does not parse inserts nothing,
  // and what does parse is a formula tree with the model's limits.
  String xml, tag;
  try {
    THtXMLNode wrapper{String(S)};
    // One top node is used as it is. Several, as in "<mi>a</mi><mi>b</mi>", are wrapped in a row,
    // so that a single element is inserted in either case.
    if (wrapper.Count() == 1) {
      const auto* child = static_cast<const THtXMLNode*>(wrapper.GetNode(0));
      xml = child->Code();
      tag = child->Tag();
    } else {
      xml = u"<mrow>" + wrapper.InnerCode() + u"</mrow>";
      tag = u"mrow";
    }
  } catch (const Exception&) {
    return;
  }
  // A single node without a tag has no element class to create, so nothing is inserted.
  if (tag.empty()) return;
  std::unique_ptr<THtNode> made = MathElementClassOf(tag)->Create();
  // For a moment both pointers hold the same object. If the cast fails, n is null and made still
  // frees the node; otherwise made lets go of it below.
  std::unique_ptr<TMathElement> n(dynamic_cast<TMathElement*>(made.get()));
  if (!n) return;
  made.release();
  // Made from text: its own fields start at zero, its children get their
  // class defaults.
  n->MarginLeft = n->MarginRight = 0;
  n->VAlign = TVAlign::vaBaseLine;
  if (auto* t = dynamic_cast<TMathTableElement*>(n.get())) t->CellSpacing = 0;
  try {
    n->LoadFromString(xml);
  } catch (const Exception&) {
    // The tree read up to the fault stays, as for a whole formula.
  }
  TMathDocument* d = Document();
  TMathElement* placed = nullptr;
  TMathElement* p = Parent();
  const String& myTag = Tag();
  // An element that counts as text but carries a container tag takes the snippet inside; an
  // ordinary token gets it as a neighbour further down.
  if (IsText() && (myTag == u"mrow" || myTag == u"math" || myTag == u"menclose" ||
                   myTag == u"mtd")) {
    if (n->Tag() != u"mrow" || myTag != u"mrow") {
      placed = InsertChild(this, Count(), std::move(n));
    } else {
      CopyAttributesFrom(n.get());
      // A row put into a row is merged rather than nested. Children are taken from the front,
      // which keeps their order, and each is detached from n before this element owns it, since n
      // frees whatever it still holds.
      while (n->Count() > 0) {
        THtNode* c = n->GetNode(0);
        n->Nodes().RemoveItem(c);
        c->SetParent(this);
        Nodes().Add(std::unique_ptr<THtNode>(c));
      }
      placed = this;
    }
  } else if (HasStartStop() && CharPos == 1) {
    placed = InsertChild(this, 0, std::move(n));
  } else if (HasEndStop() && CharPos == 2) {
    placed = InsertChild(this, Count(), std::move(n));
  } else if (p && p->IsSequence()) {
    // A token is not split: in a text of 2 characters, place 3 puts the snippet after it, and
    // places 1 and 2 put it before.
    placed = InsertChild(p, NodeIndex() + (CharPos > CharCount() ? 1 : 0), std::move(n));
  }
  Recalc(d);
  if (!placed || !d) return;
  // The first empty row in the new part gets the caret, so typing goes on there. Without one, the
  // caret goes behind the snippet, to whichever place exists there.
  if (d->CarettoFirstPlaceholder(placed)) return;
  TMathElement* pp = placed->Parent();
  if (placed->HasEndStop()) {
    d->CarettoEndOf(placed);
  } else if (pp && pp->IsSequence() && NextSib(placed)) {
    d->CarettoStartOf(NextSib(placed));
  } else if (pp && pp->IsSequence() && pp->HasEndStop()) {
    PlaceCaret(d, pp, 2);
  } else {
    d->CarettoEndOf(placed);
  }
}

// --- deleting ---------------------------------------------------------------------

void TMathElement::DeleteForward(int32_t CharPos) {
  TMathDocument* d = Document();
  // Outside a sequence a child is not removed, as that would shift the slots of its siblings.
  if (!d || !InSequence(this)) return;
  if (CharPos == 1)
    d->DeleteElement(this);
  else if (TMathElement* n = NextSib(this))
    d->DeleteElement(n);
}

void TMathMrowElement::DeleteForward(int32_t CharPos) {
  TMathDocument* d = Document();
  // The start stop lies inside the row's edge, so the character after the caret is the first child
  // and not the row itself.
  if (d && CharPos == 1 && HasStartStop()) {
    if (TMathElement* f = FirstKid(this)) d->DeleteElement(f);
    return;
  }
  TMathElement::DeleteForward(CharPos);
}

void TMathTextElement::DeleteForward(int32_t CharPos) {
  TMathDocument* d = Document();
  if (!d) return;
  String text = Text();
  if (CharPos >= 1 && CharPos <= int32_t(text.size())) {
    // "abc" at place 2 loses "b" and the caret stays at 2, now before "c".
    text.erase(size_t(CharPos - 1), 1);
    if (!text.empty()) {
      SetText(text);
      if (d->Current() == this) d->Caret.CharPos = ClampPos(this, d->Caret.CharPos);
      Recalc(d);
    } else if (InSequence(this)) {
      d->DeleteElement(this);
    } else {
      d->ReplaceWithPlaceholder(this);
    }
    return;
  }
  // Past the end: the next node in document order loses its first character.
  for (const THtNode* up = this; up; up = up->Parent())
    if (up->NextSibling()) {
      // The climb ends at the nearest ancestor or self with a next sibling. That sibling gets
      // place 1: a text loses a character, while another element applies its own rule.
      if (auto* next = dynamic_cast<TMathElement*>(up->NextSibling())) next->DeleteForward(1);
      return;
    }
}

void TMathElement::DeleteBackward(int32_t CharPos) {
  TMathDocument* d = Document();
  // Before an element with a start stop, Backspace removes the whole previous sibling.
  if (d && HasStartStop() && CharPos == 1 && InSequence(this))
    if (TMathElement* p = PrevSib(this)) d->DeleteElement(p);
}

void TMathMrowElement::DeleteBackward(int32_t CharPos) {
  TMathDocument* d = Document();
  // From the end stop, Backspace takes the row's last child; other places are left alone.
  if (!d || CharPos != 2 || !HasEndStop() || !HasKids(this)) return;
  if (TMathElement* last = LastKid(this)) d->DeleteElement(last);
  // The last child is looked up anew because the previous one no longer exists. This also
  // overrides the place DeleteElement chose; a row left empty gets the caret at its start.
  if (TMathElement* last = HasKids(this) ? LastKid(this) : nullptr)
    d->CarettoEndOf(last);
  else
    PlaceCaret(d, this, 1);
}

void TMathTextElement::DeleteBackward(int32_t CharPos) {
  TMathDocument* d = Document();
  if (!d) return;
  // At the start of a token there is no character to take here, so the request goes to the element
  // holding the previous place.
  if (CharPos <= 1) {
    TMathElement* e = nullptr;
    int32_t pos = CharPos;
    GetPreviousCaretPos(e, pos);
    if (!e) return;
    // A previous token of the same row reports the place before its last
    // character; Backspace takes the character before the caret, its last.
    if (e->IsText() && e->Parent() == Parent() && InSequence(this) && pos == e->CharCount())
      pos = TextEnd(e);
    e->DeleteBackward(pos);
    return;
  }
  String text = Text();
  // A place beyond the text is taken as its end, which keeps the erase index in range.
  if (CharPos - 1 > int32_t(text.size())) CharPos = int32_t(text.size()) + 1;
  text.erase(size_t(CharPos - 2), 1);
  if (!text.empty()) {
    SetText(text);
    if (d->Current() == this) d->Caret.CharPos = ClampPos(this, CharPos - 1);
    Recalc(d);
  } else if (InSequence(this)) {
    // The neighbour is fetched first: after DeleteElement this element is gone and none of its
    // members may be used.
    TMathElement* prev = PrevSib(this);
    d->DeleteElement(this);
    if (prev) d->CarettoEndOf(prev);
  } else {
    d->ReplaceWithPlaceholder(this);
  }
}

// --- the document's caret ---------------------------------------------------------

void TMathDocument::SetCurrent(TMathElement* Value) noexcept {
  Caret.Element = Value;
  TMathElement* f = Value;
  // Focus may belong to another element than the caret. A sequence, the root, and an element that
  // is Separate or has a start stop keep it; otherwise it goes to the parent, and one level
  // further if that parent does not qualify either.
  if (Value && !Value->IsSequence() && Value->Parent()) {
    if (!Value->Separate && !Value->HasStartStop()) {
      f = Value->Parent();
      if (!f->IsSequence() && f->Parent() && !f->Separate && !f->HasStartStop()) f = f->Parent();
    }
  }
  // The document itself is not marked as focused; the pointer is null then.
  FocusedElement = f == this ? nullptr : f;
}

void TMathDocument::CaretStart() {
  int32_t pos = 1;
  TMathElement* e = this;
  // Without a start stop of its own, the root passes the caret on to the first place inside, or
  // keeps it if there is none.
  if (!HasStartStop()) GetNextCaretPos(e, pos);
  PlaceCaret(this, e ? e : this, e ? pos : 1);
}

void TMathDocument::CaretEnd() {
  // Without an end stop the step back from the end finds nothing (there is no
  // end to step back from): the last position inside the formula instead.
  int32_t pos = 2;
  TMathElement* e = this;
  if (!HasEndStop()) LastCaretPos(e, pos);
  PlaceCaret(this, e, pos);
}

// Returns false with no caret or at either end of the formula, and leaves the caret as it was.
// Loops that step until they are out of an element rely on this to finish.
bool TMathDocument::CaretStep(bool Forward) {
  if (!Caret.Element) return false;
  TMathElement* e = nullptr;
  int32_t pos = Caret.CharPos;
  if (Forward)
    Caret.Element->GetNextCaretPos(e, pos);
  else
    Caret.Element->GetPreviousCaretPos(e, pos);
  if (!e) return false;
  PlaceCaret(this, e, pos);
  return true;
}

void TMathDocument::CarettoStartOf(TMathElement* M) {
  if (!M) return;
  if (M->IsText() || M->HasStartStop()) {
    PlaceCaret(this, M, 1);
    return;
  }
  TMathElement* e = nullptr;
  int32_t pos = Caret.CharPos;
  M->GetNextCaretPos(e, pos);
  if (e) PlaceCaret(this, e, pos);
}

void TMathDocument::CarettoEndOf(TMathElement* M) {
  if (!M) return;
  TMathElement* e = nullptr;
  int32_t pos = 0;
  M->LastCaretPos(e, pos);
  // LastCaretPos stops before a text's last character; in a text with nothing after it the caret
  // goes one further: 2 becomes 3 for "ab". For an empty text PlaceCaret brings the result back to
  // 1.
  if (M->IsText() && M->Parent() && M->NextSibling() == nullptr) ++pos;
  PlaceCaret(this, e, pos);
}

bool TMathDocument::CarettoFirstPlaceholder(TMathElement* M) {
  if (!M) return false;
  for (THtNode* n = M; n; n = n->NextNode()) {
    // NextNode runs on past M's subtree, so the search ends at the first node outside it.
    if (n != M && !n->HasAsParent(M)) break;
    auto* e = dynamic_cast<TMathElement*>(n);
    if (e && e->Tag() == u"mrow" && e->Count() == 0) {
      PlaceCaret(this, e, 1);
      return true;
    }
  }
  return false;
}

int32_t TMathDocument::AbsoluteCaretPosition() const {
  return Caret.Element ? Caret.Element->AbsolutePosition(Caret.CharPos) : 0;
}

void TMathDocument::SetAbsoluteCaretPosition(int32_t N) {
  // The inverse of AbsolutePosition: the position whose index is N, found by
  // the same walk, so that the caret comes back where it was read.
  int32_t sum = 0;
  TMathElement* e = this;
  for (;;) {
    if (e->IsText()) {
      // N - sum is the place within this text. In the row of "ab" and "c" with both stops, N = 5
      // passes the start stop and three places, leaving 1 in "c".
      if (N - sum >= 1 && N - sum <= TextEnd(e)) return PlaceCaret(this, e, N - sum);
      sum += TextEnd(e);
    } else if (e->HasStartStop()) {
      // The stop is counted before the comparison, just as AbsolutePosition includes the stop it
      // returns.
      if (++sum == N) return PlaceCaret(this, e, 1);
    }
    if (HasKids(e) && !e->IsText()) {
      if (TMathElement* f = FirstKid(e)) {
        e = f;
        continue;
      }
    }
    while (!NextSib(e)) {
      e = e->Parent();
      if (!e) {
        // The walk ended without meeting N: a number below 1 means the start, one that is too
        // large means the end.
        if (N < 1) return PlaceCaret(this, this, 1);
        return CaretEnd();
      }
      if (e->HasEndStop() && ++sum == N) return PlaceCaret(this, e, 2);
    }
    e = NextSib(e);
  }
}

bool TMathDocument::Click(float X, float Y) {
  TMathElement* target = nullptr;
  int32_t pos = 1;
  if (!HitTest(X, Y, target, pos) || !target) return false;
  // The hit element has no place of its own, so the caret goes to the start of the next node in
  // document order that has one. If there is none, the caret stays and the click reports false.
  if (!target->IsText() && !target->HasStartStop() && !target->HasEndStop()) {
    TMathElement* next = nullptr;
    for (THtNode* n = target->NextNode(); n && !next; n = n->NextNode())
      if (auto* e = dynamic_cast<TMathElement*>(n); e && (e->IsText() || e->HasStartStop()))
        next = e;
    if (!next) return false;
    target = next;
    pos = 1;
  }
  PlaceCaret(this, target, pos);
  return true;
}

// Without a caret element, typing does nothing; the same holds for the two deletions below.
void TMathDocument::AddString(StringView S) {
  if (Caret.Element) Caret.Element->InsertString(S, Caret.CharPos);
}

void TMathDocument::DeleteCurrentChar() {
  if (Caret.Element) Caret.Element->DeleteForward(Caret.CharPos);
}

void TMathDocument::DeletePreviousChar() {
  if (Caret.Element) Caret.Element->DeleteBackward(Caret.CharPos);
}

void TMathDocument::DeleteElement(TMathElement* E) {
  TMathElement* parent = E ? E->Parent() : nullptr;
  // The root has no parent and cannot be deleted, and an element of another document is refused.
  if (!parent || E->Document() != this) return;
  // Kept so that the backward search starts from the original place and not from where the forward
  // search got stuck.
  const TMathCaret saved = Caret;
  // Read before the deletion, while E still has siblings to ask.
  const bool lastInSequence = parent->IsSequence() && E->NextSibling() == nullptr;
  while (CaretIn(this, E))
    if (!CaretNext()) break;
  if (CaretIn(this, E)) {
    Caret = saved;
    while (CaretIn(this, E))
      if (!CaretPrevious()) break;
  }
  // Neither direction led out of E. The caret is dropped rather than left pointing at a node that
  // is about to go.
  if (CaretIn(this, E)) SetCurrent(nullptr);
  parent->DeleteChild(E);
  // After the last child of a row the forward search may have left the row; this brings the caret
  // back to the row's end.
  if (lastInSequence && parent->HasEndStop()) PlaceCaret(this, parent, 2);
  // A caret on the former neighbours keeps its range.
  if (Caret.Element) Caret.CharPos = ClampPos(Caret.Element, Caret.CharPos);
  Recalc();
}

void TMathDocument::ReplaceWithPlaceholder(TMathElement* E) {
  TMathElement* parent = E ? E->Parent() : nullptr;
  // A row is not replaced, since an empty row is itself the placeholder.
  if (!parent || E->Tag() == u"mrow" || E->Document() != this) return;
  auto row = std::make_unique<TMathMrowElement>();
  row->SetTag(u"mrow");
  row->TagType = THTMLTokenType::htTagStart;
  const bool caretInside = CaretIn(this, E);
  // The row goes in at E's index and E is removed afterwards, so the slot keeps its position among
  // the siblings. The caret moves over in between, while both exist.
  TMathElement* placed = InsertChild(parent, E->NodeIndex(), std::move(row));
  if (caretInside) PlaceCaret(this, placed, 1);
  parent->DeleteChild(E);
  Recalc();
}

// Having no caret counts as sound. Otherwise the element must belong to this formula and CharPos
// must lie in the range that ClampPos keeps.
bool TMathDocument::CaretSound() const {
  const TMathElement* e = Caret.Element;
  if (!e) return true;
  if (e != this && !e->HasAsParent(this)) return false;
  return Caret.CharPos >= 1 && Caret.CharPos <= (e->IsText() ? TextEnd(e) : 2);
}

}  // namespace ht
