// Selecting and reading words in runs and text elements, and a word's place in
// the document's running text.
#include "layout/document/text_words.h"

#include <unicode/uchar.h>

#include "core/base/control_chars.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/text_element.h"

namespace ht {

// Surrogate halves stay as they are, since half of a pair has no case mapping of its own, and a
// mapping above U+FFFF is dropped because it would not fit in one unit. The result therefore keeps
// the length of S.
String LowerUnits(StringView S) {
  String r(S);
  for (Char& c : r) {
    if (c < 128) {
      c = AsciiLowerChar(c);
    } else if (c < 0xD800 || c > 0xDFFF) {
      const UChar32 l = u_tolower(UChar32(c));
      if (l <= 0xFFFF) c = Char(l);
    }
  }
  return r;
}

// Apostrophe and underscore are not in the list, so "don't" and "a_b" each count as one word.
bool IsWordDelimiter(Char C) {
  switch (C) {
    case kTabChar:
    case kLineFeedChar:
    case kCarriageReturnChar:
    case u' ':
    case 0xA0:
    case u'+':
    case u'-':
    case u',':
    case u'.': case u':': case u';': case u'/': case u'\\': case u'=': case u'[': case u']':
    case u'(': case u')': case u'!': case u'~': case u'<': case u'>': case u'"': case u'|':
    case u'?': case 0x2026: case u'*':
      return true;
    default:
      return false;
  }
}

namespace {

// Narrower than IsWordDelimiter: blank space within a line, where a two-sided word selection gives
// up.
bool IsGap(Char C) {
  return C == kTabChar || C == u' ' || C == 0xA0;
}

// Null when the block has no element or the element is in no document, so callers test the result
// first.
TDocSelection* SelectionOf(const THtLineBlock* B) {
  THtDocument* d = B->E ? B->E->Document() : nullptr;
  return d ? &d->Selection : nullptr;
}

void SetStart(TDocSelection& S, TElement* E, int32_t Pos) {
  S.SetStartElement(E);
  S.StartPos = Pos;
}

void SetEnd(TDocSelection& S, TElement* E, int32_t Pos) {
  S.SetEndElement(E);
  S.EndPos = Pos;
}

// The neighbour continues the word: on the same line, not a break, text.
bool Continues(const THtLineBlock* B, const THtLineBlock* N) {
  return N && !N->IsLineBreak() && N->IsText() && B->SameLine(N);
}

// The next (previous) block past the start and end markers of inline
// elements: a word goes on through "ab<b>cd</b>".
THtLineBlock* NextPastMarkers(const THtLineBlock* B) {
  THtLineBlock* n = B->Next();
  while (n && n->IsInlineMarker() && !n->IsText()) n = n->Next();
  return n;
}
THtLineBlock* PreviousPastMarkers(const THtLineBlock* B) {
  THtLineBlock* p = B->Previous();
  while (p && p->IsInlineMarker() && !p->IsText()) p = p->Previous();
  return p;
}

}  // namespace

// Left and Right name the sides still to be found. When the word runs over an edge of this block,
// that one side is handed to the neighbour, which writes its end of the selection with its own
// element. CharPos is an index into the element's content, so the offset in this block's text is
// CharPos - Start.
void THtLineBlock::SelectWordAt(int32_t CharPos, bool Left, bool Right) {
  TDocSelection* sel = SelectionOf(this);
  if (!sel) return;
  if (CharPos > LastChar() || Count == 0) {
    THtLineBlock* n = Next();
    // A position past this block, or an empty block, moves on to the next block when both sides
    // are wanted; a one-sided call ends here with its side unset.
    if (Left && Right && n && !n->IsLineBreak() && SameBlock(n)) n->SelectWordAt(n->Start, true, true);
    return;
  }
  if (CharPos < Start) CharPos = Start;
  const String text = Text();
  auto at = [&](int32_t Pos) { return text[size_t(Pos - Start)]; };
  bool searchLeft = Left;
  if (Left && Right) {
    // A position on blank space leaves the selection as it was.
    if (IsGap(at(CharPos))) return;
    if (CharPos > Start && IsGap(at(CharPos - 1))) {
      SetStart(*sel, E, CharPos);
      searchLeft = false;
    } else if (CharPos == Start) {
      // At the first character the start is settled if nothing before it can continue the word;
      // otherwise the search below may go on into the previous block.
      THtLineBlock* p = Previous();
      if (!p || p->IsLineBreak() || !SameBlock(p)) {
        SetStart(*sel, E, Start);
        searchLeft = false;
      }
    }
  }
  if (searchLeft) {
    // Holds the offset plus one, so that 0 can mean no delimiter. With Start 1, text "a+cd" and
    // CharPos 4, the '+' at 2 gives 2, and the selection starts at 3, the 'c'.
    int32_t found = 0;
    for (int32_t i = CharPos; i >= Start; --i)
      if (IsWordDelimiter(at(i))) {
        found = i - Start + 1;
        break;
      }
    if (found) {
      SetStart(*sel, E, Start + found);
    } else if (THtLineBlock* p = PreviousPastMarkers(this); Continues(this, p)) {
      // If the neighbour ends with a delimiter, the start lands just past that character and none
      // of its text is taken.
      p->SelectWordAt(p->LastChar(), true, false);
    } else {
      SetStart(*sel, E, Start);
    }
  }
  if (Right) {
    // With Start 1, text "cd+" and CharPos 1, the '+' at 3 gives 3 and the end becomes 3: the end
    // position is exclusive, so the delimiter stays out.
    int32_t found = 0;
    for (int32_t i = CharPos; i <= LastChar(); ++i)
      if (IsWordDelimiter(at(i))) {
        found = i - Start + 1;
        break;
      }
    if (found) {
      SetEnd(*sel, E, Start + found - 1);
    } else if (THtLineBlock* n = NextPastMarkers(this); Continues(this, n)) {
      n->SelectWordAt(n->Start, false, true);
      return;
    } else {
      SetEnd(*sel, E, Start + Count);
    }
    // A call that hands the right side on has returned above, so this runs for the block where the
    // word ends, after the left side was handled.
    if (auto* t = dynamic_cast<TTextElement*>(E)) t->GetSelectionRange();
  }
}

int32_t THtWord::AbsoluteStart() const {
  return StartBlock ? StartBlock->E->AbsoluteLinePosition() + StartBlock->Start : 0;
}

// Gives the place of the last character itself, whereas Select sets the end one past it.
int32_t THtWord::AbsoluteEnd() const {
  return EndBlock ? EndBlock->E->AbsoluteLinePosition() + EndBlock->LastChar() : 0;
}

// Compares elements, not character positions, so one selected element among the word's blocks is
// enough. Without an EndBlock the walk runs to the last block.
bool THtWord::InSelection() const {
  TDocSelection* sel = StartBlock ? SelectionOf(StartBlock) : nullptr;
  if (!sel || sel->Empty()) return false;
  for (const THtLineBlock* b = StartBlock; b; b = b->NextBlock()) {
    if (sel->InSelection(b->E)) return true;
    if (b == EndBlock) break;
  }
  return false;
}

void THtWord::Select() const {
  TDocSelection* sel = StartBlock && EndBlock ? SelectionOf(StartBlock) : nullptr;
  if (!sel) return;
  SetStart(*sel, StartBlock->E, StartBlock->Start);
  SetEnd(*sel, EndBlock->E, EndBlock->LastChar() + 1);
}

void SelectWordAt(TTextElement& T, int32_t CharPos) {
  CharPos = std::clamp(CharPos, T.FirstChar(), T.LastChar());
  if (CharPos <= 0 || T.LineBlocks.Count() == 0) return;
  T.LineBlocks.GetBlock(T.CharBlockIndex(CharPos))->SelectWordAt(CharPos, true, true);
}

void SelectPara(TTextElement& T) {
  static const StringView kTags[] = {u"td", u"th", u"p",  u"li", u"h1", u"h2", u"h3",
                                     u"h4", u"h5", u"pre", u"dd", u"dt", u"blockquote"};
  TElement* para = nullptr;
  for (TElement* x = T.Parent(); x && !para; x = x->Parent())
    for (StringView t : kTags)
      if (x->Tag() == t) {
        para = x;
        break;
      }
  THtDocument* d = T.Document();
  if (!para || !d) return;
  // NextLineElement can leave the paragraph, so its results are tested by climbing their parents.
  // If the first one is already outside, nothing is selected.
  TElement* first = para->NextLineElement();
  auto inside = [para](const TElement* e) {
    for (const TElement* x = e; x; x = x->Parent())
      if (x == para) return true;
    return false;
  };
  if (!first || !inside(first)) return;
  TElement* end = first;
  for (TElement* n = end->NextLineElement(); n && inside(n); n = n->NextLineElement()) end = n;
  SetStart(d->Selection, first, 1);
  // A text whose last character is at 5 ends at 6; an element without text ends at position 1.
  SetEnd(d->Selection, end, end->IsText() ? end->LastChar() + 1 : 1);
}

String GetWordAt(TTextElement& T, int32_t CharPos) {
  THtLineBlock* b = T.CharBlock(CharPos);
  THtWord w;
  return b && b->GetWord(w) ? w.Text() : String();
}

void ReplaceWordAt(TTextElement& T, int32_t CharPos, StringView NewWord) {
  THtDocument* d = T.Document();
  if (!d) return;
  SelectWordAt(T, CharPos);
  d->Selection.SetText(NewWord);
  d->Selection.Clear();
}

namespace {

TTextElement* VisibleText(TElement* E) {
  auto* t = dynamic_cast<TTextElement*>(E);
  return t && t->Visible() ? t : nullptr;
}

}  // namespace

// The walk begins after E, so E itself is not a candidate.
TTextElement* NextTextElement(const TElement& E) {
  for (TElement* x = E.NextElement(); x; x = x->NextElement())
    if (TTextElement* t = VisibleText(x)) return t;
  return nullptr;
}

TTextElement* PreviousTextElement(const TElement& E) {
  for (TElement* x = E.PreviousElement(); x; x = x->PreviousElement())
    if (TTextElement* t = VisibleText(x)) return t;
  return nullptr;
}

}  // namespace ht
