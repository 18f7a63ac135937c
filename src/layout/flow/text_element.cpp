// Text elements: their text cut into measured runs, the runs handed to the
// container's line builder, and the character geometry over the laid-out runs.
#include <algorithm>
#include <cmath>

#include "canvas/canvas.h"
#include "core/base/control_chars.h"
#include "core/base/fast_string.h"
#include "core/base/math.h"
#include "core/base/string.h"
#include "core/base/text_case.h"
#include "core/base/text_direction.h"
#include "css/css_value.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/document/style_objects.h"
#include "layout/document/text_element.h"
#include "layout/flow/flow.h"

namespace ht {

using F = THtTextRunFlag;
using WS = TWhiteSpace;

namespace {

// The no-break space counts as a space here; CalcBoxes takes it out again where only collapsible
// white space may count.
bool IsSpaceChar(Char c) {
  return c == u' ' || c == kTabChar || c == kLineFeedChar || c == kCarriageReturnChar || c == 0xA0;
}

bool IsHighSurrogateChar(Char c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

// The character T's text follows for word purposes: the last one of the
// nearest text before it in the same inline content ("hel<b>lo</b>" is one
// word); 0 at the start of a block, after a line break or an atomic box.
char32_t CharBefore(const TTextElement* T) {
  // Back over the siblings, into inline elements from their end, and out of
  // inline parents.
  auto inlineBox = [](const TElement* e) {
    return DisplayOf(e) == TDisplayStyle::dsInline && !e->IsReplacedElement();
  };
  // Each turn steps to the previous sibling, or out to the parent when there is none. Leaving or
  // entering anything but a plain inline box ends the search with 0, since a word cannot go on
  // across it.
  const TElement* e = T;
  for (;;) {
    const TElement* p = e->Previous();
    if (!p) {
      e = e->Parent();
      if (!e || !inlineBox(e)) return 0;
      continue;
    }
    // Goes down along the last children to the text nearest the starting point. An inline element
    // without children ends the descent, and the outer loop goes on before it.
    for (e = p; !e->IsText(); e = static_cast<const TElement*>(e->LastChild())) {
      if (!inlineBox(e)) return 0;
      if (!e->LastChild()) break;
    }
    if (!e->IsText()) continue;
    const auto* t = static_cast<const TTextElement*>(e);
    if (t->IsForcedBreak()) return 0;
    const StringView c = t->ShownText();
    if (c.empty()) continue;
    const Char last = c.back();
    // A surrogate pair is joined into one code point, so that a letter outside the basic plane is
    // judged as a whole.
    if (c.size() >= 2 && last >= 0xDC00 && last <= 0xDFFF && IsHighSurrogateChar(c[c.size() - 2]))
      return 0x10000 + ((char32_t(c[c.size() - 2]) - 0xD800) << 10) + (last - 0xDC00);
    return last;
  }
}

}  // namespace

TTextElement::TTextElement() noexcept {
  Flags.include(TElementFlag::efText);
}
TTextElement::~TTextElement() = default;

// The tag is tested too, so a br counts as a break even before CalcBoxes has set efLineBreak on
// it.
bool TTextElement::IsForcedBreak() const {
  return IsLineBreak() || Tag() == u"br";
}

// Allocated on first use; code that only reads must accept that FExtras is null, as DropOwnText
// does.
TTextElement::TTextExtras& TTextElement::Extras() {
  if (!FExtras) FExtras = std::make_unique<TTextExtras>();
  return *FExtras;
}

void TTextElement::SetOwnText(String S) {
  FShowsLineFeed = false;
  Extras().OwnText = std::move(S);
}

// The position map describes the own text, so both go together: a map left behind would be applied
// to a text it does not fit.
void TTextElement::DropOwnText() noexcept {
  FShowsLineFeed = false;
  if (!FExtras) return;
  FExtras->OwnText.reset();
  FExtras->Source.clear();
}

void TTextElement::SetContent(StringView Value) {
  // Runs cut from the old content read it until the text is prepared again.
  if (TextPrepared && !HasOwnText()) SetOwnText(String(Content().View()));
  TElement::SetContent(Value);
  // The runs stay as they are for now; the next CalcBoxes with a flow sees this and cuts them
  // again through PrepareText.
  TextPrepared = false;
  ShowsParam = false;
}

// Empty stands for "show the content": no template parameter, no document, no callback, or a
// callback that answers nothing. PrepareText and the inner text readers rely on that.
String TTextElement::TemplateText() const {
  if (!IsTemplateParam()) return String();
  const THtDocument* d = Document();
  if (!d || !d->OnGetTemplateParam) return String();
  return d->OnGetTemplateParam(const_cast<TTextElement*>(this), Content().View());
}

// --- characters over the runs

int32_t TTextElement::FirstChar() const {
  // Character positions are 1-based and 0 means no character. Before the runs are made the answer
  // comes from the content alone.
  if (!FRunsMade) return Content().empty() ? 0 : 1;
  const THtLineBlock* b = FirstRun();
  return b ? b->Start : 0;
}

int32_t TTextElement::LastChar() const {
  if (!FRunsMade) return int32_t(Content().size());
  const THtLineBlock* b = LastRun();
  return b ? std::min(b->Start + b->Count - 1, ShownLength()) : 0;
}

// The content position just past the end is mapped to the text and stepped back by one, so a
// transform that lengthens the text is counted: one "ß" shown as "SS" gives 2.
int32_t TTextElement::ShownLength() const {
  return TextPos(int32_t(ShownText().size()) + 1) - 1;
}

// Answers 0 when no run is visible, which no real character position can be.
int32_t TTextElement::FirstVisibleChar() const {
  for (int32_t i = 0; i < LineBlocks.Count(); ++i)
    if (!LineBlocks.GetBlock(i)->IsHidden()) return LineBlocks.GetBlock(i)->Start;
  return 0;
}

int32_t TTextElement::LastVisibleChar() const {
  const THtLineBlock* b = LastVisibleRun();
  return b ? std::min(b->Start + b->Count - 1, ShownLength()) : 0;
}

THtLineBlock* TTextElement::LastRun() const {
  return LineBlocks.Count() ? LineBlocks.GetBlock(LineBlocks.Count() - 1) : nullptr;
}

THtLineBlock* TTextElement::LastVisibleRun() const {
  for (int32_t i = LineBlocks.Count() - 1; i >= 0; --i)
    if (!LineBlocks.GetBlock(i)->IsHidden()) return LineBlocks.GetBlock(i);
  return nullptr;
}

// The last run that starts at or before CharIndex. An index before the first run gives the first,
// one past the end gives the last, and null comes back only when there are no runs.
THtLineBlock* TTextElement::CharBlock(int32_t CharIndex) const {
  THtLineBlock* r = FirstRun();
  for (int32_t i = 0; i < LineBlocks.Count(); ++i)
    if (LineBlocks.GetBlock(i)->Start <= CharIndex) r = LineBlocks.GetBlock(i);
  return r;
}

int32_t TTextElement::VisibleLength() const {
  int32_t n = 0;
  for (int32_t i = 0; i < LineBlocks.Count(); ++i)
    if (!LineBlocks.GetBlock(i)->IsHidden()) n += LineBlocks.GetBlock(i)->Count;
  return n;
}

String TTextElement::VisibleText() const {
  // The runs' characters of the content (an editor edits it), not of the
  // transformed text the runs show.
  const StringView c = ShownText();
  String s;
  for (int32_t i = 0; i < LineBlocks.Count(); ++i) {
    const THtLineBlock* b = LineBlocks.GetBlock(i);
    if (b->IsHidden() || b->Start <= 0 || b->Count <= 0) continue;
    // Both ends are mapped, with the second exclusive: a run over both letters of "SS" made from
    // "ß" gives positions 1 and 2, which is the one character "ß".
    const int32_t from = ContentPos(b->Start), to = ContentPos(b->Start + b->Count);
    // A run that holds only the second half of what one character became maps to an empty span and
    // adds nothing, so the character is not written twice when a line break cuts between the
    // halves.
    if (from < 1 || size_t(from) > c.size() || to <= from) continue;
    s += c.substr(size_t(from) - 1, size_t(to - from));
  }
  return s;
}

// The 1-based place of a text position among the visible characters of the content. Where text and
// content match one to one, this is VisibleCharIndex; with a position map the lengths are counted
// in content characters.
int32_t TTextElement::VisibleContentIndex(int32_t ACharIndex) const {
  if (!Source()) return VisibleCharIndex(ACharIndex);
  int32_t seen = 0;
  for (int32_t i = 0; i < LineBlocks.Count(); ++i) {
    const THtLineBlock* b = LineBlocks.GetBlock(i);
    if (b->IsHidden() || b->Count <= 0) continue;
    const int32_t from = ContentPos(b->Start);
    if (ACharIndex >= b->Start && ACharIndex < b->Start + b->Count)
      return std::max(0, seen + ContentPos(ACharIndex) - from + 1);
    seen += std::max(0, ContentPos(b->Start + b->Count) - from);
  }
  return seen + 1;
}

// Source holds the 0-based content index of each text character and one end entry. For "ß" shown
// as "SS" it is {0, 0, 1}: text position 1 gives 1, while 2 and 3 both give 2. Without a map,
// positions are the same on both sides.
int32_t TTextElement::ContentPos(int32_t TextPos) const {
  const std::vector<int32_t>* source = Source();
  if (!source || TextPos < 1) return TextPos;
  const std::vector<int32_t>& m = *source;
  const int32_t n = int32_t(m.size()) - 1;
  // Past the end both sides go on in step: with the map {0, 0, 1}, text position 4 gives content
  // position 3.
  if (TextPos > n) return m.back() + 1 + TextPos - n - 1;
  auto i = m.begin() + (TextPos - 1);
  // Inside what one character became: the caret is after it.
  if (i != m.begin() && i[-1] == *i) i = std::upper_bound(i, m.end(), *i);
  return i == m.end() ? m.back() + 1 : *i + 1;
}

// The reverse of ContentPos. The lower bound picks the first text character made from the content
// character, so with "aß" shown as "aSS" content position 2 gives text position 2 and never 3.
int32_t TTextElement::TextPos(int32_t ContentPos) const {
  const std::vector<int32_t>* source = Source();
  if (!source || ContentPos < 1) return ContentPos;
  const std::vector<int32_t>& m = *source;
  if (ContentPos > m.back()) return int32_t(m.size()) + ContentPos - m.back() - 1;
  return int32_t(std::lower_bound(m.begin(), m.end(), ContentPos - 1) - m.begin()) + 1;
}

// Pos is the 1-based character the caret would stand before. Positions outside the text count as
// stops, so a search that moves the caret always ends.
bool TTextElement::IsCaretStop(int32_t Pos) const {
  const StringView t = Text();
  if (Pos < 1 || size_t(Pos) > t.size()) return true;
  if (IsArabicMark(t[size_t(Pos) - 1])) return false;
  if (Pos == 1) return true;
  if (IsHighSurrogateChar(t[size_t(Pos) - 2])) return false;
  const std::vector<int32_t>* source = Source();
  // Two neighbouring text characters with the same source came from one content character, and
  // there is no content position between them.
  return !source || source->size() <= size_t(Pos) ||
         (*source)[size_t(Pos) - 2] != (*source)[size_t(Pos) - 1];
}

// A hidden run has no place on a line, so the nearest visible run before it is taken. Index 0 is
// also the answer when there are no runs, so the caller cannot tell the two apart.
int32_t TTextElement::CharBlockIndex(int32_t n) const {
  const THtLineBlock* b = CharBlock(n);
  if (!b) return 0;
  int32_t i = LineBlocks.IndexOf(b);
  while (i > 0 && LineBlocks.GetBlock(i)->IsHidden()) --i;
  return std::max(0, i);
}

// Turns a 1-based index among the visible characters into a text position. With visible runs of
// Start 1, Count 3 and Start 6, Count 2, index 4 gives 6: the characters between the runs are not
// counted. Index 0 gives the start of the first visible run.
int32_t TTextElement::CharIndex(int32_t AVisibleIndex) const {
  int32_t seen = 0;
  for (int32_t i = 0; i < LineBlocks.Count(); ++i) {
    const THtLineBlock* b = LineBlocks.GetBlock(i);
    if (b->IsHidden()) continue;
    if (AVisibleIndex <= seen + b->Count) return b->Start + std::max(0, AVisibleIndex - seen - 1);
    seen += b->Count;
  }
  return int32_t(Text().size()) + 1;
}

// Like CharIndex, but each run counts with its own VisibleLength instead of Count, as
// VisibleCharIndex does, so these two undo each other. Runs of length 0 are stepped over.
int32_t TTextElement::CharIndexOfVisible(int32_t a) const {
  int32_t seen = 0;
  for (int32_t i = 0; i < LineBlocks.Count(); ++i) {
    const THtLineBlock* b = LineBlocks.GetBlock(i);
    const int32_t n = b->VisibleLength();
    if (n > 0 && a <= seen + n) return b->Start + std::max(0, a - seen - 1);
    seen += n;
  }
  return LastVisibleChar() + 1;
}

// With runs of Start 1, Count 3 and Start 6, Count 2, position 6 gives 4. A position in no visible
// run falls through to one past the total.
int32_t TTextElement::VisibleCharIndex(int32_t ACharIndex) const {
  int32_t seen = 0;
  for (int32_t i = 0; i < LineBlocks.Count(); ++i) {
    const THtLineBlock* b = LineBlocks.GetBlock(i);
    if (!b->IsHidden() && ACharIndex >= b->Start && ACharIndex < b->Start + b->Count)
      return std::max(0, seen + ACharIndex - b->Start + 1);
    seen += b->VisibleLength();
  }
  return seen + 1;
}

// Line counts from the element's first line. The left, top and bottom come from the first run
// found there, and later runs on the line only move the right edge out. When the line has no run
// the next line that has one answers; past the last line the rectangle is empty.
TRectF TTextElement::Rects(int32_t Line) const {
  TRectF r{};
  bool found = false;
  int32_t line = 0;
  for (int32_t i = 0; i < LineBlocks.Count(); ++i) {
    const THtLineBlock* b = LineBlocks.GetBlock(i);
    if (!found) {
      if (b->Line < StartLine() + Line) continue;
      r = b->R();
      line = b->Line;
      found = true;
    } else if (b->Line == line) {
      r.Right = std::max(r.Right, b->R().Right);
    } else {
      break;
    }
  }
  return r;
}

// A break counts as two characters because the inner text writes it as a carriage return and a
// line feed; the two must agree for absolute positions to fit that text.
int32_t TTextElement::AbsolutePositionDelta() const {
  return IsForcedBreak() ? 2 : VisibleLength();
}

String TTextElement::GetInnerText() {
  if (IsForcedBreak()) return u"\r\n";
  String s;
  // Once prepared, the text is read from the runs, so collapsed and trimmed white space is missing
  // from it. Before that a template's answer is used, then the plain content.
  if (TextPrepared) {
    s = VisibleText();
  } else if (String shown = TemplateText(); !shown.empty()) {
    s = std::move(shown);
  } else {
    return TElement::GetInnerText();
  }
  // With normal white space a line feed is shown as a space, so it is returned as one; the other
  // modes keep it.
  const TBaseElementStyle* st = RunStyle(this);
  if (!st || st->WhiteSpace == WS::wsNormal)
    for (Char& c : s)
      if (c == kLineFeedChar || c == kCarriageReturnChar) c = u' ';
  return s;
}

String TTextElement::GetRawInnerText() {
  if (IsForcedBreak()) return u"\r\n";
  if (TextPrepared) return VisibleText();
  if (String shown = TemplateText(); !shown.empty()) return shown;
  return TElement::GetRawInnerText();
}

void TTextElement::FastInnerHTML(TFastString& FS) {
  const THtDocument* d = Document();
  // A break with attributes keeps them (written by the element writer).
  const bool plain = !Attributes() || Attributes()->List().empty();
  if (IsForcedBreak() && plain && (!d || !d->SelectedHTMLOnly)) {
    FS.Add(u"<br/>");
    return;
  }
  TElement::FastInnerHTML(FS);
}

// --- measuring

float TTextElement::FontScale() const {
  const THtDocument* d = Document();
  if (!d) return 1;
  if (d->Paged) return float(d->PrintDPI) / 96.0f;
  return d->Surface().ScaleFactor();
}

// AFirstChar is 1-based and a negative Alength means up to the end of s: for 10 characters and
// AFirstChar 4 that is 7.
float TTextElement::TextWidth(StringView s, int32_t AFirstChar, int32_t Alength) const {
  if (s.empty() || Alength == 0 || !Font || Font->Size() == 0) return 0;
  if (Alength < 0) Alength = int32_t(s.size()) - AFirstChar + 1;
  // In a fixed-width font the width is a plain product, without asking the canvas. One CJK
  // ideograph in the range rules this out, because its glyph need not have the font's fixed width.
  if (Font->Fixed && Font->FixedCharWidth > 0) {
    bool cjk = false;
    for (int32_t i = AFirstChar - 1; i < AFirstChar - 1 + Alength && i < int32_t(s.size()); ++i) {
      const Char c = s[size_t(i)];
      if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)) cjk = true;
    }
    if (!cjk) return Font->FixedCharWidth * float(Alength);
  }
  const THtDocument* d = Document();
  const THtCanvasClass* cc = d ? d->CanvasClass() : DefaultCanvasClass;
  if (!cc) return 0;
  return cc->MeasureString(s, Font, TextStyle.Full(), FontScale(), AFirstChar, Alength);
}

// The advance of A when B follows, less the advance of A alone: 9.2 against 10 gives -0.8. Only
// the first character is measured in both calls, so B's own width never enters.
float TTextElement::PairKerning(Char A, Char B) const {
  if (!Font || Font->Size() == 0) return 0;
  const THtDocument* d = Document();
  const THtCanvasClass* cc = d ? d->CanvasClass() : DefaultCanvasClass;
  if (!cc) return 0;
  const THtTextStyle style = TextStyle.Full();
  const Char pair[2] = {A, B};
  return cc->MeasureString(StringView(pair, 2), Font, style, FontScale(), 1, 1) -
         cc->MeasureString(StringView(pair, 1), Font, style, FontScale(), 1, 1);
}

float TTextElement::KerningAcross(const THtLineBlock& Own, const TTextElement& Next,
                                  const THtLineBlock& First) const {
  // Only two different texts with the same font object, letter spacing and word spacing, both left
  // to right, can be kerned as if they were one; a fixed-width font has nothing to adjust.
  if (&Next == this || !Font || Font != Next.Font || Font->Fixed || TextStyle.RTL ||
      Next.TextStyle.RTL || TextStyle.LetterSpacing != Next.TextStyle.LetterSpacing ||
      TextStyle.WordSpacing != Next.TextStyle.WordSpacing)
    return 0;
  // Both runs hold characters of their texts, white space standing for a space.
  const auto charOf = [](const TTextElement& T, const THtLineBlock& B, bool Last) -> Char {
    // Answers 0 for a run of another element, an empty run or a line break, which the caller reads
    // as "no kerning here".
    if (B.E != &T || B.Count <= 0 || B.IsLineBreak() ||
        B.Flags.contains(THtTextRunFlag::trfLineBreak))
      return 0;
    const StringView text = T.Text();
    const int32_t at = B.Start - 1 + (Last ? B.Count - 1 : 0);
    if (at < 0 || size_t(at) >= text.size()) return 0;
    if (B.Flags.contains(THtTextRunFlag::trfBlank)) return u' ';
    return text[size_t(at)];
  };
  const Char a = charOf(*this, Own, true), b = charOf(Next, First, false);
  if (a == 0 || b == 0) return 0;
  // The same list of families (a list that starts with the same family is
  // another font to a browser).
  const TBaseElementStyle* sa = RunStyle(this);
  const TBaseElementStyle* sb = RunStyle(&Next);
  if (!sa || !sb) return 0;
  const TCSSValue* fa = sa->FindProp(TCSSProperty::cspFontFamily, true);
  const TCSSValue* fb = sb->FindProp(TCSSProperty::cspFontFamily, true);
  // Equal pointers mean the same declaration, and no comparison is needed. Otherwise the lists
  // must agree in length, names and order.
  if (fa != fb) {
    if (!fa || !fb || fa->Tokens.size() != fb->Tokens.size()) return 0;
    for (size_t i = 0; i < fa->Tokens.size(); ++i)
      if (fa->Tokens[i].Name != fb->Tokens[i].Name) return 0;
  }
  return PairKerning(a, b);
}

// A declared line height can raise the font's own line height but not lower it: 12 declared with a
// font of 18 gives 18.
float TTextElement::LineHeight() const {
  const float fontLH = Font ? Font->LineHeight : OwnerFontSize(this);
  float px = 0;
  if (!SpecifiedLineHeight(this, px)) return fontLH;
  return std::max(px, fontLH);
}

bool TTextElement::ApplyFont() {
  auto* st = dynamic_cast<TElementStyle*>(const_cast<TBaseElementStyle*>(RunStyle(this)));
  if (!st) return false;
  THtFont* f = st->GetFont();
  // The widths depend on the scale they were measured at. Going from screen to print can change
  // the scale and keep the font, so the runs are then measured again although the answer is false:
  // it tells of a changed font only.
  const bool scaleChanged = FRunsMade && TextRuns.FontScale != FontScale();
  const bool changed = f != Font;
  Font = f;
  if (changed || scaleChanged) MeasureRuns();
  return changed;
}

// Measures the word runs only. Space runs depend on the white space mode and on their neighbours,
// so MeasureSpaces sets their widths afterwards.
void TTextElement::MeasureRuns() {
  if (!FRunsMade) return;
  const THtDocument* d = Document();
  const THtCanvasClass* cc = d ? d->CanvasClass() : DefaultCanvasClass;
  const THtTextStyle style = TextStyle.Full();
  for (int32_t i = 0; i < TextRuns.Count(); ++i) {
    THtTextRun* r = TextRuns.GetRun(i);
    if (r->Flags.contains(F::trfSpace)) continue;
    r->LogicalWidth = (!Font || Font->Size() == 0 || !cc)
                          ? 0
                          : cc->MeasureString(Text(), Font, style, FontScale(), r->Start, r->Count);
  }
  // Remembered so that ApplyFont can tell when these widths no longer fit.
  TextRuns.FontScale = FontScale();
}

void TTextElement::PrepareText() {
  // A template expression is laid out as the text it shows; the content
  // keeps the expression.
  String shown = TemplateText();
  ShowsParam = !shown.empty();
  // A view, not a copy: it reads shown or the content, so shown may be moved away only after the
  // transform is done.
  const StringView base = ShowsParam ? StringView(shown) : Content().View();
  String transformed;
  std::vector<int32_t> source;
  bool isTransformed = false;
  FPreparedTransform = TCSSTextTransform::cttNone;
  if (const TBaseElementStyle* s = RunStyle(this)) {
    const TCSSTextTransform t = s->TextTransform();
    FPreparedTransform = t;
    if (t == TCSSTextTransform::cttLowerCase || t == TCSSTextTransform::cttUpperCase) {
      const bool lower = t == TCSSTextTransform::cttLowerCase;
      transformed = lower ? UnicodeLower(base) : UnicodeUpper(base);
      isTransformed = transformed != base;
      // Positions map between the text and the content only where the
      // transform changed the length.
      if (transformed.size() != base.size()) {
        transformed = lower ? UnicodeLower(base, source) : UnicodeUpper(base, source);
      }
    } else if (t == TCSSTextTransform::cttCapitalize) {
      // The character before is kept with the result. CalcBoxes compares it on the next layout,
      // since a change in the neighbouring text can turn the start of this one into the middle of
      // a word.
      FPreparedBefore = CharBefore(this);
      transformed = UnicodeCapitalize(base, FPreparedBefore);
      isTransformed = transformed != base;
    }
  }
  // The text is kept apart from the content only where it differs from it.
  DropOwnText();
  if (isTransformed)
    SetOwnText(std::move(transformed));
  else if (ShowsParam)
    SetOwnText(std::move(shown));
  // Must come after the own text is replaced, because DropOwnText clears the map.
  if (!source.empty()) Extras().Source = std::move(source);
  TextPrepared = true;
  // Taken only now: the runs hold positions in the text that is shown, which may be longer or
  // shorter than the content.
  const StringView text = Text();
  FRunsMade = true;
  TextRuns.Clear();
  const THtDocument* d = Document();
  const THtCanvasClass* cc = d ? d->CanvasClass() : DefaultCanvasClass;
  if (cc)
    cc->SplitString(text, TextRuns);
  else
    SplitTextRuns(text, TextRuns);
  // Without a font yet the widths wait for ApplyFont, which measures the runs when the font is
  // set.
  if (Font) MeasureRuns();
}

// Chooses the range of runs that take part in the layout and gives the space runs their widths.
// CreateBlocks reads both, so it must run after this.
void TTextElement::MeasureSpaces() {
  FirstRunIndex = 0;
  LastRunIndex = TextRuns.Count() - 1;
  const TBaseElementStyle* st = RunStyle(this);
  const WS w = IsForcedBreak() ? WS::wsPreLine : (st ? st->WhiteSpace : WS::wsNormal);
  const bool collapse = CollapsesWhiteSpace(w);
  auto blank = [&](int32_t i) { return TextRuns.GetRun(i)->Flags.contains(F::trfBlank); };
  // Collapsible white space at a block's edge takes no room. If every run is blank the first index
  // passes the last, and CreateBlocks then makes no blocks.
  if (collapse && !IsForcedBreak()) {
    if (LeftIsBlock)
      while (FirstRunIndex <= LastRunIndex && blank(FirstRunIndex)) ++FirstRunIndex;
    if (RightIsBlock)
      while (LastRunIndex >= FirstRunIndex && blank(LastRunIndex)) --LastRunIndex;
  }
  const TElement* container = FlowContainer(this);
  const TBaseElementStyle* cs = container ? container->BaseStyle() : nullptr;
  const bool tabStops = cs && cs->TabStops();
  const bool zeroFont = !Font || Font->Size() == 0;
  const float advance =
      Font ? Font->SpaceWidth + TextStyle.LetterSpacing + TextStyle.WordSpacing : 0;
  // The font's kerning between the white space C that ends a run and the
  // character after it (at 0-based Next in the text), which the space's
  // advance takes as the words' advances take theirs.
  const StringView text = Text();
  const auto kerning = [&](Char C, int32_t Next) -> float {
    if (zeroFont || Next < 0 || size_t(Next) >= text.size()) return 0;
    return PairKerning(C, text[size_t(Next)]);
  };
  for (int32_t i = FirstRunIndex; i <= LastRunIndex; ++i) {
    THtTextRun* r = TextRuns.GetRun(i);
    if (!r->Flags.contains(F::trfSpace)) continue;
    // An earlier layout may have collapsed this run into another one; it starts out visible and is
    // hidden again below if that still holds.
    r->Flags.exclude(F::trfHidden);
    if (zeroFont) {
      r->LogicalWidth = 0;
    } else if (r->Flags.contains(F::trfTab) && tabStops) {
      // With tab stops each tab is 24 wide, whatever the font: two tabs give 48.
      r->LogicalWidth = float(r->Count) * 24;
    } else if (!r->Flags.contains(F::trfBlank) || w == WS::wsPre || w == WS::wsPreWrap) {
      // Start is 1-based, so this is the 0-based index of the character after the run: Start 4 and
      // Count 2 give 5, and next - 1 is the run's own last character.
      const int32_t next = r->Start - 1 + r->Count;
      r->LogicalWidth = advance * float(r->Count) + kerning(text[size_t(next - 1)], next);
    } else {
      // The blank runs that follow collapse into this one, a space.
      THtTextRun* last = r;
      // The index moves along with the collapsed runs, so the outer loop does not visit them and
      // undo the hiding. A tab that has a tab stop keeps its own run.
      while (i + 1 <= LastRunIndex && blank(i + 1) &&
             !(tabStops && TextRuns.GetRun(i + 1)->Flags.contains(F::trfTab))) {
        last = TextRuns.GetRun(++i);
        last->LogicalWidth = 0;
        last->Flags.include(F::trfHidden);
      }
      // One space's advance whatever the number of characters, kerned against the character after
      // the last collapsed run, which is what stands next to it on the line.
      r->LogicalWidth = advance + kerning(u' ', last->Start - 1 + last->Count);
    }
  }
}

// Copies the chosen runs into line blocks and hands them to the flow in text order. Blocks of an
// earlier layout are used again by index, so each field that cutting or placing may have changed
// is set anew.
void TTextElement::CreateBlocks(TFlow* Flow) {
  int32_t k = 0;
  if (FirstRunIndex <= LastRunIndex) {
    const TBaseElementStyle* st = RunStyle(this);
    const bool forced = IsForcedBreak();
    const WS w = forced ? WS::wsPreLine : (st ? st->WhiteSpace : WS::wsNormal);
    const TElement* container = FlowContainer(this);
    const TBaseElementStyle* cs = container ? container->BaseStyle() : nullptr;
    const bool tabStops = cs && cs->TabStops();
    // (Text is aligned as the inline box it stands in is.)
    const TElement* box = Parent();
    const TVAlign valign = box && box != container && !box->IsText() &&
                                   DisplayOf(box) == TDisplayStyle::dsInline
                               ? DeclaredVerticalAlign(box)
                               : TVAlign::vaBaseLine;
    float specified = 0;
    const bool normalLineHeight = !SpecifiedLineHeight(this, specified);
    for (int32_t i = FirstRunIndex; i <= LastRunIndex; ++i) {
      const THtTextRun* r = TextRuns.GetRun(i);
      const bool lineBreak = r->Flags.contains(F::trfLineBreak);
      // Hidden runs get no block, except line breaks in wsPre and wsPreWrap, where the line must
      // still end.
      if (r->Flags.contains(F::trfHidden) && !(lineBreak && (w == WS::wsPre || w == WS::wsPreWrap)))
        continue;
      THtLineBlock* b =
          k < LineBlocks.Count() ? LineBlocks.GetBlock(k) : LineBlocks.CreateBlock(this);
      ++k;
      b->LogicalWidth = r->LogicalWidth;
      b->Start = r->Start;
      b->Bidi = r->Bidi;
      b->Line = 0;
      b->Left = b->Top = 0;
      b->LogicalHeight = Font ? Font->LineHeight : 0;
      b->Ascent = Font ? Font->Ascent : 0;
      // A normal line is as high as the fallback fonts of its characters make it.
      if (Font && normalLineHeight)
        Font->TextLineMetrics(Text(), r->Start, r->Count, b->Ascent, b->LogicalHeight);
      b->VAlign = valign;
      THtTextRunFlags f = r->Flags;
      f.exclude(F::trfHidden);
      const bool blankRun = f.contains(F::trfBlank);
      int32_t count = r->Count;
      switch (w) {
        // Nothing may break here, so the break flags go. A blank run counts as one character, the
        // single space it shows.
        case WS::wsNowrap:
          f.exclude(F::trfBreakBefore);
          f.exclude(F::trfBreakAfter);
          f.exclude(F::trfLineBreak);
          f.include(F::trfText);
          if (blankRun) {
            count = 1;
            f.include(F::trfCollapsible);
          }
          break;
        case WS::wsPre:
          f.exclude(F::trfBreakBefore);
          f.exclude(F::trfBreakAfter);
          f.include(F::trfText);
          // The break ends the line but takes no room on it.
          if (lineBreak) b->LogicalWidth = 0;
          break;
        default:
          if (forced) {
            f.include(F::trfText);
            f.include(F::trfLineBreak);
            // A forced break keeps a width of 1 instead of its measured width.
            b->LogicalWidth = 1;
          } else {
            f.include(F::trfText);
            if (w == WS::wsNormal) f.exclude(F::trfLineBreak);
            if (!blankRun || w == WS::wsPreWrap) {
              if (w == WS::wsPreWrap && lineBreak) b->LogicalWidth = 1;
            } else if (f.contains(F::trfTab) && tabStops) {
              f.include(F::trfCollapsible);
            } else {
              // Collapsed white space shows one space, so the block covers one character: "a",
              // three spaces, "b" has a visible length of 3. The position of the next run still
              // comes from its own Start.
              count = 1;
              f.exclude(F::trfTab);
              f.include(F::trfCollapsible);
            }
          }
      }
      b->Flags = f;
      b->Count = count;
      // The block is handed over only when complete, since the flow reads its width and flags to
      // place it.
      if (Flow) Flow->AddBlock(b);
    }
  }
  // Drops blocks left from a longer text or from cuts made while lines were built before.
  LineBlocks.Truncate(k);
}

// The steps build on each other: text style, prepared text, font, space widths, blocks. Without a
// flow only Empty is worked out from the content, and the existing runs stay.
void TTextElement::CalcBoxes(TFlow* Flow) {
  const bool forced = IsForcedBreak();
  Empty = Content().empty() && !forced;
  if (Empty || !Flow) {
    if (Empty) LineBlocks.Clear();
    return;
  }
  // The text style the runs are measured with.
  if (const TBaseElementStyle* s = RunStyle(this)) {
    const float fs = s->FontSize().ToPixels();
    TMeasure ls = s->LetterSpacing(), wsp = s->WordSpacing();
    // Relative spacings are resolved against the font size through this pointer to a local, so
    // they must be converted within this block.
    ls.Parent = wsp.Parent = &fs;
    const float l = ls.GetAuto() ? 0 : ls.ToPixels();
    const float w = wsp.GetAuto() ? 0 : wsp.ToPixels();
    const bool rtl = s->CalculatedDirection == TCSSDirection::cdRTL;
    // The word widths include this spacing, and ApplyFont measures again only for a new font or
    // scale, so a change here has to force a new preparation.
    if (l != TextStyle.LetterSpacing || w != TextStyle.WordSpacing || rtl != TextStyle.RTL) {
      TextStyle.LetterSpacing = l;
      TextStyle.WordSpacing = w;
      TextStyle.RTL = rtl;
      TextPrepared = false;
    }
    // A transform set since (by a script or a new class) changes the text.
    // Capitalized words may go on from the text before, which may have changed.
    if (s->TextTransform() != FPreparedTransform ||
        (FPreparedTransform == TCSSTextTransform::cttCapitalize &&
         CharBefore(this) != FPreparedBefore))
      TextPrepared = false;
  }
  // A template expression shows what the callback answers now: the variables
  // or the way they are shown may have changed since it was laid out.
  if (IsTemplateParam()) TextPrepared = false;
  if (!TextPrepared) PrepareText();
  if (forced) {
    Flags.include(TElementFlag::efLineBreak);
    // Whatever its content, a break is laid out as one line feed; the runs are cut again from that
    // text.
    if (Text() != u"\n") {
      DropOwnText();
      FShowsLineFeed = true;
      TextRuns.Clear();
      SplitTextRuns(Text(), TextRuns);
    }
  }
  Empty = Text().empty();
  const TBaseElementStyle* st = RunStyle(this);
  const WS w = forced ? WS::wsPreLine : (st ? st->WhiteSpace : WS::wsNormal);
  bool blank = true;
  for (Char c : Text())
    if (!IsSpaceChar(c) || c == 0xA0) blank = false;
  // White space next to a block makes no boxes at all, or the blanks between two block tags would
  // open a line of their own. The no-break space does not count as blank here.
  if ((w == WS::wsNormal || w == WS::wsNowrap) && NearBlock && blank && !forced) {
    LineBlocks.Clear();
    Empty = true;
    return;
  }
  // The font comes first because MeasureSpaces needs its space width, and CreateBlocks copies the
  // finished widths.
  ApplyFont();
  MeasureSpaces();
  CreateBlocks(Flow);
  // Judged anew from the blocks made: a text whose blocks are all hidden, or that has none, counts
  // as empty.
  Empty = true;
  for (int32_t i = 0; i < LineBlocks.Count(); ++i)
    if (!LineBlocks.GetBlock(i)->IsHidden()) Empty = false;
}

// --- cutting runs

THtLineBlock* TTextElement::CutBlock(THtLineBlock* LB, int32_t A, float W) {
  const int32_t at = LineBlocks.IndexOf(LB);
  THtLineBlock* v = LineBlocks.InsertBlock(at < 0 ? LineBlocks.Count() : at + 1, this);
  v->Start = LB->Start + A;
  v->Count = LB->Count - A;
  v->LogicalWidth = LB->LogicalWidth - W;
  v->Flags = LB->Flags;
  v->Bidi = LB->Bidi;
  v->Line = LB->Line;
  v->LogicalHeight = LB->LogicalHeight;
  v->Ascent = LB->Ascent;
  v->VAlign = LB->VAlign;
  v->Left = LB->Left + W;
  v->Top = LB->Top;
  // The old follower is read before LB is linked to the new block, or the rest of the chain would
  // be lost.
  THtLineBlock* next = LB->NextBlock();
  LB->SetNextBlock(v);
  if (next) v->SetNextBlock(next);
  LB->Count = A;
  LB->LogicalWidth = W;
  return v;
}

// Cuts LB at the last character that still ends within Offset. When no cut is made LB itself comes
// back: fewer than two characters, a width under 8, or a first character that does not fit.
THtLineBlock* TTextElement::SplitBlock(THtLineBlock* LB, float Offset) {
  if (!LB || LB->Count < 2 || std::fabs(LB->LogicalWidth) < 8) return LB;
  const float avg = LB->LogicalWidth / float(LB->Count);
  // The average character width gives a starting point, so few measurements are needed: 10
  // characters of width 80 and Offset 30 start at 4. If those four measure 33, the loop steps back
  // to 3.
  const double guess = avg > 0 ? std::nearbyint(double(Offset) / avg) : 1;
  int32_t a = int32_t(std::clamp(guess, 1.0, double(LB->Count - 1)));
  float w = TextWidth(Text(), LB->Start, a);
  if (Offset < w) {
    while (a > 0 && Offset < w) {
      --a;
      w = TextWidth(Text(), LB->Start, a);
    }
    if (a == 0) return LB;
  } else {
    // The limit keeps characters for the second part, however large Offset is.
    while (a + 1 < LB->Count - 1 && TextWidth(Text(), LB->Start, a + 1) <= Offset) {
      ++a;
      w = TextWidth(Text(), LB->Start, a);
    }
  }
  return CutBlock(LB, a, w);
}

THtLineBlock* TTextElement::SplitBlockAtChar(THtLineBlock* LB, int32_t CharPos) {
  // A cut at or past the end would leave the second part without characters.
  if (!LB || CharPos <= 0 || CharPos >= LB->Count) return LB;
  // CharPos counts from the block's own start, not from the start of the text.
  return CutBlock(LB, CharPos, TextWidth(Text(), LB->Start, CharPos));
}

// --- caret positions

int32_t TTextElement::NearestSpace(float X, float Y, THtLineBlock* LB) const {
  (void)Y;
  if (!LB) return FirstChar();
  const float m = Font ? Font->MinCharWidth : 0;
  const bool rtl = LB->Bidi == THtTextRunBidi::bdRTL;
  const int32_t start = LB->Start, end = LB->Start + LB->Count;
  const float left = LB->Left, right = LB->Left + std::fabs(LB->LogicalWidth);
  // Points just inside either edge, or beyond it, snap to the end of the run there. In
  // right-to-left text the left edge is the end of the run and the right edge its start.
  if (X < left + m / 2) return rtl ? end : start;
  if (X > right - m / 3) return rtl ? start : end;
  // Distance is measured from where reading starts, so the search below works alike in both
  // directions.
  const float off = rtl ? right - X : X - left;
  auto width = [&](int32_t p) { return TextWidth(Text(), start, p - start); };
  int32_t lo = start, hi = end;
  // A binary search: lo stays at a position whose width is at most off, and hi above it, until
  // they are neighbours.
  while (hi - lo >= 2) {
    const int32_t mid = (lo + hi) / 2;
    if (width(mid) <= off)
      lo = mid;
    else
      hi = mid;
  }
  // The nearer side of the character under the point wins: between widths 20 and 28, an offset of
  // 23 goes to lo and 25 to hi.
  const float wlo = width(lo), whi = width(hi);
  int32_t ans = off - wlo < (whi - wlo) / 2 ? lo : hi;
  // Never between the halves of a pair, between a letter and its mark, nor
  // inside what one letter became.
  while (ans < end && !IsCaretStop(ans)) ++ans;
  return ans;
}

// --- characters under a point

int32_t TTextElement::CharAtPoint(float X, float Y) const {
  const TPointF p{X, Y};
  for (int32_t i = 0; i < LineBlocks.Count(); ++i) {
    const TRectF r = Rects(i);
    if (!RectFContainsPoint(r, p)) continue;
    // The line's text is measured from its first run on, in one piece.
    const THtLineBlock* first = nullptr;
    for (int32_t k = 0; k < LineBlocks.Count() && !first; ++k)
      if (LineBlocks.GetBlock(k)->Line >= StartLine() + i) first = LineBlocks.GetBlock(k);
    if (!first) return 0;
    const double x = RoundHalfEven(double(X) - double(r.Left));
    const int32_t rest = int32_t(Text().size()) - first->Start + 1;
    // Counts the characters that end before the point: with ends at 8, 16 and 24 and x at 20, c
    // becomes 2 and the third character is the answer. The limit keeps the result within the text.
    int32_t c = 0;
    while (c + 1 < rest && RoundHalfEven(double(TextWidth(Text(), first->Start, c + 1))) < x) ++c;
    return first->Start + c;
  }
  return 0;
}

// The line is counted from the element's first line, as Rects takes it; -1 means that the point is
// on none.
int32_t TTextElement::LineAt(float X, float Y) const {
  const TPointF p{float(RoundHalfEven(X)), float(RoundHalfEven(Y))};
  const int32_t first = StartLine(), last = EndLine();
  for (int32_t l = first; l <= last; ++l)
    if (RectFContainsPoint(Rects(l - first), p)) return l - first;
  return -1;
}

// The visible characters of the runs before the holder are added, then the offset inside it, so
// white space collapsed away before the position is not counted. Without runs the 1-based index
// itself gives the offset.
int32_t TTextElement::AbsoluteCharPosition(int32_t CharIndex) const {
  int32_t pos = AbsoluteLinePosition();
  const THtLineBlock* holder = CharBlock(CharIndex);
  if (!holder) return pos + std::max(0, CharIndex - 1);
  for (int32_t i = 0; i < LineBlocks.Count() && LineBlocks.GetBlock(i) != holder; ++i)
    pos += LineBlocks.GetBlock(i)->VisibleLength();
  return pos + CharIndex - holder->Start;
}

// --- editing

void TTextElement::SetAndPrepareContent(StringView S) {
  const TBaseElementStyle* st = RunStyle(this);
  const WS w = st ? st->WhiteSpace : WS::wsNormal;
  String s(S);
  // Edited text must show the spaces that were typed. Modes that keep white space need no help; in
  // the others, spaces that would collapse are turned into no-break spaces below.
  if (w != WS::wsPre && w != WS::wsPreWrap && !s.empty()) {
    auto skip = [](const THtLineBlock* b) {
      return b->Flags.contains(F::trfBlank) || b->IsHidden() || b->IsInlineMarker();
    };
    const THtLineBlock* first = FirstRun();
    const THtLineBlock* last = LastRun();
    // Looks past blanks, hidden runs and inline markers for the nearest run with content on each
    // side. None at all, or a block, means that a space at that end of the text would vanish.
    const THtLineBlock* before = first ? first->PreviousBlock() : nullptr;
    while (before && skip(before)) before = before->PreviousBlock();
    const THtLineBlock* after = last ? last->NextBlock() : nullptr;
    while (after && skip(after)) after = after->NextBlock();
    const bool startNearBlock = !before || before->Flags.contains(F::trfBlock);
    const bool endNearBlock = !after || after->Flags.contains(F::trfBlock);
    // A space at the start of a line would vanish too, so a first run whose predecessor is on
    // another line is treated like one beside a block.
    const bool lineStart = !first || !before || before->Line != first->Line;
    if (s.front() == u' ' && (startNearBlock || lineStart)) s.front() = 0xA0;
    if (s.back() == u' ' && endNearBlock) s.back() = 0xA0;
    // A lone no-break space between two other characters is not needed to keep the space visible,
    // so it becomes a plain one and the line can break there again.
    for (size_t i = 1; i + 1 < s.size(); ++i)
      if (s[i] == 0xA0 && s[i - 1] != u' ' && s[i + 1] != u' ' && s[i - 1] != 0xA0 &&
          s[i + 1] != 0xA0)
        s[i] = u' ';
    // Each turn replaces the first space of a pair, so the search ends: three spaces become two
    // no-break spaces and a plain one, which still lets the line break after them.
    for (size_t p = s.find(u"  "); p != String::npos; p = s.find(u"  ")) s[p] = 0xA0;
  }
  SetContent(s);
  // The runs read the new content until they are cut again.
  DropOwnText();
  // The container's text is no longer the one that was checked, so its spelling mark is taken off.
  if (TElement* c = FlowContainer(this)) c->Flags.exclude(TElementFlag::efSpellChecked);
  if (TElement* p = Parent()) p->StyleChanged(true);
}

}  // namespace ht
