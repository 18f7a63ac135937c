// The editor's side of the document's selection: select-all and reset, the
// word at the caret, a run of text selected by its style, the word under a
// point and the selection's rectangle for the input method.
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/base/math.h"
#include "css/css_value.h"
#include "css/element_style.h"
#include "css/style_sheet.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/document/line_blocks.h"
#include "layout/document/text_element.h"
#include "layout/flow/flow.h"

namespace ht {

namespace {

// The declarations of the first rule of a sheet.
std::vector<const TCSSValue*> FirstRuleDeclarations(const TCSSStyleSheet& Sheet) {
  // The pointers returned point into the sections of Sheet, so the sheet must outlive the vector;
  // SelectTextbyStyle keeps both as locals for that reason.
  std::vector<const TCSSValue*> r;
  const TCSSStyleMap* maps[] = {Sheet.Main.TagMap.get(), Sheet.Main.IdMap.get(),
                                Sheet.Main.ClassMap.get(), Sheet.Main.AttrMap.get(),
                                Sheet.Main.PseudoMap.get()};
  // The search ends at the first selector that has a section, and further rules are ignored. A
  // sheet without one gives an empty list.
  for (const TCSSStyleMap* m : maps) {
    if (!m) continue;
    for (int32_t i = 0; i < m->Count(); ++i)
      for (const TCSSSelector* sel : m->Lists(i)->Items)
        if (sel && sel->Section) {
          const TCSSValues& vs = sel->Section->CompiledValues.empty()
                                     ? sel->Section->Values
                                     : sel->Section->CompiledValues;
          for (const TCSSValue& v : vs) r.push_back(&v);
          return r;
        }
  }
  return r;
}

// One declaration against the computed style of a text element's run.
bool DeclarationMatches(const TCSSValue& V, TElement* E) {
  // A declaration that cannot be judged sets no condition, so an unknown property does not stop a
  // text from matching.
  if (!V.PropRec || V.Prop() == TCSSProperty::cspUnknown || V.Tokens.empty()) return true;
  const TBaseElementStyle* s = RunStyle(E);
  if (!s) return false;
  const TCSSValue* own = s->FindProp(V.Prop(), V.PropRec->Inherited);
  switch (V.PropRec->PropType) {
    case TCSSPropertyType::cptLength: {
      // A length the element does not have counts as a match, unlike a number, which is then held
      // against the property's default.
      if (!own) return true;
      // The element's own style is the base of relative units.
      TMeasure a = V.Measure, b = own->Measure;
      // Both measures are local copies, so giving them a style changes neither the sheet nor the
      // element. Whole pixels are compared: 13.6 and 14.4 both round to 14 and match, 13.4 does
      // not.
      a.Style = b.Style = const_cast<TBaseElementStyle*>(s);
      return std::lround(a.ToPixels()) == std::lround(b.ToPixels());
    }
    case TCSSPropertyType::cptNumber: {
      const float want = V.Tokens[0].AsFloat();
      if (!own || own->Tokens.empty()) return want == V.PropRec->DefaultValue;
      return own->Tokens[0].AsFloat() == want;
    }
    case TCSSPropertyType::cptString:
      if (!own || own->Tokens.empty()) return true;
      // Only the first token of each side is compared; later entries of a list do not count.
      return own->Tokens[0].Name == V.Tokens[0].Name;
    case TCSSPropertyType::cptColor:
    case TCSSPropertyType::cptEnum:
      // Enum values sit in the same Color field as colours, so one test serves both. A property
      // that is not set matches only a wanted value of 0.
      if (!own || own->Tokens.empty()) return V.Tokens[0].Color == 0;
      return own->Tokens[0].Color == V.Tokens[0].Color;
    default:
      return true;
  }
}

// An empty pattern matches each element it is asked about.
bool StyleMatches(const std::vector<const TCSSValue*>& Pattern, TElement* E) {
  for (const TCSSValue* v : Pattern)
    if (!DeclarationMatches(*v, E)) return false;
  return true;
}

// The order of the tests matters: null is caught first, and the cast is reached only for a text
// element.
bool IsVisibleText(TElement* E) {
  return E && E->IsText() && E->Visible() && !static_cast<TTextElement*>(E)->IsForcedBreak();
}

}  // namespace

void THtmlEditor::SelectAll() {
  THtDocument* d = Doc();
  if (!d) return;
  d->Selection.SelectAll();
  viewport()->update();
}

void THtmlEditor::ResetSelection() {
  THtDocument* d = Doc();
  if (!d) return;
  d->Selection.Clear();
  viewport()->update();
}

bool THtmlEditor::Selected() const {
  const TDocSelection* s = Selection();
  return s && !s->Empty();
}

void THtmlEditor::SelectWordAtCursor() {
  if (!Doc() || !fCurrent || !fCurrent->IsText()) return;
  auto* t = static_cast<TTextElement*>(fCurrent);
  if (t->IsForcedBreak()) return;
  // The caret's run is looked up without a fallback here: when there is none, the selection stays
  // as it was.
  THtLineBlock* b = CurrentRun(false);
  if (!b) return;
  b->SelectWordAt(Caret.CurrentChar, true, true);
  viewport()->update();
}

void THtmlEditor::SelectTextbyStyle(StringView CSS, TElement* FromElement) {
  THtDocument* d = Doc();
  if (!d) return;
  auto sheet = std::make_unique<TCSSStyleSheet>();
  // The caller passes bare declarations; the universal selector around them makes a rule the
  // parser can read.
  sheet->Parse(u"*{" + String(CSS) + u"}");
  const std::vector<const TCSSValue*> pattern = FirstRuleDeclarations(*sheet);
  // The search begins behind this element, which is itself never tested.
  TElement* from = FromElement ? FromElement : d;
  TElement* first = nullptr;
  for (TElement* e = from->NextLineElement(); e; e = e->NextLineElement())
    if (IsVisibleText(e) && StyleMatches(pattern, e)) {
      first = e;
      break;
    }
  if (!first) return;
  TElement* last = first;
  // Hidden texts, forced breaks and other line elements are passed over without ending the
  // stretch; the first visible text of another style ends it. With match, break, match, mismatch
  // the selection runs from the first text to the third element.
  for (TElement* e = first->NextLineElement(); e; e = e->NextLineElement()) {
    if (!IsVisibleText(e)) continue;
    if (!StyleMatches(pattern, e)) break;
    last = e;
  }
  d->Selection.SetStartElement(first);
  d->Selection.StartPos = std::max(1, first->FirstChar());
  d->Selection.SetEndElement(last);
  // The end position lies one past the last character: a LastChar of 5 gives 6.
  d->Selection.EndPos = last->LastChar() + 1;
  viewport()->update();
}

namespace {

// The word holding CharPos as written: the content its runs cover, where the
// runs show it after text-transform ("ß" upper-cased is "SS").
String ContentWordAt(TTextElement& T, int32_t CharPos) {
  THtLineBlock* b = T.CharBlock(CharPos);
  THtWord w;
  if (!b || !b->GetWord(w)) return {};
  String s;
  // A word can run through several elements, as when part of it is bold, so its runs are followed
  // from the first block to the last and their pieces joined.
  for (const THtLineBlock* x = w.StartBlock; x; x = x->NextBlock()) {
    if (x->E && x->E->IsText() && x->Count > 0) {
      const auto* t = static_cast<const TTextElement*>(x->E);
      const StringView c = t->ShownText();
      const int32_t from = t->ContentPos(x->Start), to = t->ContentPos(x->Start + x->Count);
      // Content positions count from 1 and the end is exclusive: from 3 to 6 takes three
      // characters at index 2. A range outside the text adds nothing.
      if (from >= 1 && size_t(from) <= c.size() && to > from)
        s += c.substr(size_t(from) - 1, size_t(to - from));
    } else {
      s += x->Text();
    }
    if (x == w.EndBlock) break;
  }
  return s;
}

}  // namespace

String THtmlEditor::WordAt(int32_t ScreenX, int32_t ScreenY, TTextElement*& E, int32_t& CharPos) {
  THtDocument* d = Doc();
  if (!d) return {};
  // A scale factor of zero or less is taken as 1, since the coordinates are divided by it.
  const float s = d->Surface().ScaleFactor() > 0 ? d->Surface().ScaleFactor() : 1.0f;
  // Screen pixels become layout units by adding the rounded scroll offset and then dividing by the
  // scale: 100 with an offset of 50 at scale 1.5 gives 100.
  const int32_t x = int32_t(RoundHalfEven((double(ScreenX) + RoundHalfEven(OffsetX)) / s));
  const int32_t y = int32_t(RoundHalfEven((double(ScreenY) + RoundHalfEven(OffsetY)) / s));
  TElement* e = nullptr;
  int32_t pos = 0;
  d->GetNearestElement(x, y, e, pos);
  auto* t = dynamic_cast<TTextElement*>(e);
  // E and CharPos are written only past this test, so a miss leaves the caller's values alone.
  if (!t || t->IsForcedBreak()) return {};
  E = t;
  CharPos = pos;
  return ContentWordAt(*t, pos);
}

String THtmlEditor::WordAtCursor() const {
  // The cast also covers a null current element, which gives an empty word.
  auto* t = dynamic_cast<TTextElement*>(fCurrent);
  if (!t || t->IsForcedBreak()) return {};
  return ContentWordAt(*t, Caret.CurrentChar);
}

TRectF THtmlEditor::GetSelectionRect() const {
  THtDocument* d = Doc();
  if (!d) return {};
  const float s = d->Surface().ScaleFactor() > 0 ? d->Surface().ScaleFactor() : 1.0f;
  const TDocSelection& sel = d->Selection;
  if (!sel.Empty()) {
    TElement* a = sel.RealStartElement();
    TElement* b = sel.RealEndElement();
    TPointF p1, p2;
    if (a->IsText())
      p1 = a->CharPoint(sel.RealStartPos(), false);
    else
      p1 = TPointF{a->GetSurfaceLeft() + a->OuterRect.Left, a->GetSurfaceTop() + a->OuterRect.Top};
    // For an element that is not text, the point asked for is one position further on, behind the
    // element and not before it.
    p2 = b->CharPoint(b->IsText() ? sel.RealEndPos() : sel.RealEndPos() + 1, false);
    const float ox = float(d->DocOffsetX()), oy = float(d->DocOffsetY());
    // The two corners are the points of the selection's ends, shifted by the document offset
    // before scaling; the lines between them are not measured.
    return TRectF{(p1.X + ox) * s, (p1.Y + oy) * s, (p2.X + ox) * s, (p2.Y + oy) * s};
  }
  // Without a selection the caret stands in as a rectangle of one by one pixel, given only while
  // it is visible.
  if (fCaretVisible && fCurrent)
    return TRectF{Caret.X * s, Caret.Y * s, Caret.X * s + 1, Caret.Y * s + 1};
  return {};
}

}  // namespace ht
