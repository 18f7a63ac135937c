/*
 * Ties an element's style to its document: it resolves var() from the document's style sheet,
 * picks and keeps the element's font, makes background brushes and starts transitions. A
 * transition pass goes from ApplyTransitions through TransitionStep, which compares a property's
 * current value with its recorded last one, to an animator handed over to the document. The
 * animator is given the address of the transition's Value or Color, and a later pass reads the
 * same field to carry on a change that is still running.
 */
#include "layout/document/style_objects.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "canvas/caches.h"
#include "canvas/canvas.h"
#include "canvas/drawing_objects.h"
#include "canvas/font_features.h"
#include "css/css_tokenizer.h"
#include "css/css_value.h"
#include "css/css_values.h"
#include "css/keyframes.h"
#include "css/measure.h"
#include "css/style_sheet.h"
#include "layout/document/document.h"
#include "layout/document/element.h"

namespace ht {

namespace {

using T = TCSSTokenType;

bool IsVarToken(const TCSSToken& Tok) {
  return Tok.Is(T::ctFunction) && Tok.Name == u"var";
}

// The fallback of a var() sequence: the tokens after the first comma at the
// function's own level, without the white space in front and the closing
// parenthesis of var() itself.
std::shared_ptr<TCSSTokens> FallbackTokens(const TCSSTokens& Tokens, size_t From) {
  // From lies inside var(), just past the name, so depth 0 is the level of var() itself and commas
  // inside a nested function do not count.
  int32_t depth = 0;
  size_t i = From;
  for (; i < Tokens.size(); ++i) {
    const TCSSToken& t = Tokens[i];
    if (t.Is(T::ctFunction) || t.Is(T::ctOpenPar)) ++depth;
    if (t.Is(T::ctClosePar)) --depth;
    if (depth <= 0 && t.Is(T::ctComma)) break;
  }
  if (i >= Tokens.size()) return nullptr;
  ++i;
  while (i < Tokens.size() && Tokens[i].Is(T::ctSpace)) ++i;
  auto out = std::make_shared<TCSSTokens>();
  depth = 0;
  for (; i < Tokens.size(); ++i) {
    const TCSSToken& t = Tokens[i];
    if (t.Is(T::ctFunction) || t.Is(T::ctOpenPar)) ++depth;
    // In "var(--a, rgb(1, 2))" the nested function raises depth to 1 and its parenthesis brings it
    // back to 0, so both are copied; the parenthesis of var() takes it to -1 and ends the copy.
    if (t.Is(T::ctClosePar) && --depth < 0) break;
    out->push_back(t);
  }
  while (!out->empty() && out->back().Is(T::ctSpace)) out->pop_back();
  // A fallback of nothing but white space counts as none, so callers leave the sequence alone.
  if (out->empty()) return nullptr;
  return out;
}

}  // namespace

TElement* TElementStyle::GetElement() const noexcept {
  // The cast is unchecked: it relies on Element holding a TElement, as SetElement stores.
  return static_cast<TElement*>(Element);
}

void TElementStyle::SetElement(TElement* Value) noexcept {
  Element = Value;
}

void TElementStyle::ResolveVariable(TCSSTokenSequence& Tokens) {
  // Onto the custom property's name: past "var(" and any white space.
  Tokens.Next();
  while (Tokens.T && (Tokens.T->Is(T::ctOpenPar) || Tokens.T->Is(T::ctSpace))) Tokens.Next();
  if (!Tokens.T || !Tokens.FPTokens) return;
  TElement* e = GetElement();
  THtDocument* doc = e ? e->Document() : nullptr;
  const String& name = Tokens.T->Name;
  // Init below moves the sequence to another token list, so the place of the original reference is
  // kept here for the case that the variables form a ring.
  TCSSTokens* const outer = Tokens.FPTokens;
  const size_t outerName = size_t(Tokens.Index);
  if (doc && name.size() >= 2) {
    auto& vars = doc->Styles().Variables;
    // The map's keys have no leading dashes: "--gap" is looked up as "gap".
    auto it = vars.find(name.substr(2));
    if (it != vars.end()) {
      Tokens.Init(&it->second.Tokens);
      // A variable whose value is itself var() resolves on; the guard stops a
      // variable that names itself.
      for (int depth = 0; Tokens.T && IsVarToken(*Tokens.T) && depth < 32; ++depth) {
        // The list holding the inner var() is remembered because a fallback must be read from the
        // list that its var() stands in.
        TCSSTokens* before = Tokens.FPTokens;
        Tokens.Next();
        while (Tokens.T && (Tokens.T->Is(T::ctOpenPar) || Tokens.T->Is(T::ctSpace))) Tokens.Next();
        if (!Tokens.T || Tokens.T->Name.size() < 2) return;
        auto nested = vars.find(Tokens.T->Name.substr(2));
        if (nested == vars.end()) {
          // The inner reference's own fallback wins over the outer one: with --a: var(--b, red)
          // and no --b, var(--a, blue) gives red.
          if (auto fb = FallbackTokens(*before, size_t(Tokens.Index) + 1)) Tokens.InitStore(fb);
          return;
        }
        Tokens.Init(&nested->second.Tokens);
      }
      // Still at var(): the variables name each other in a ring, so none of them
      // has a value and the reference takes its own fallback, as browsers do.
      if (Tokens.T && IsVarToken(*Tokens.T)) {
        // A chain still at var() after 32 rounds is treated like a ring.
        if (auto fb = FallbackTokens(*outer, outerName + 1)) Tokens.InitStore(fb);
      }
      return;
    }
  }
  // Reached without a document or with an unknown name; the sequence still stands on the original
  // reference.
  if (auto fb = FallbackTokens(*Tokens.FPTokens, size_t(Tokens.Index) + 1)) Tokens.InitStore(fb);
}

String TElementStyle::FontFamily() {
  TElement* e = GetElement();
  THtDocument* doc = e ? e->Document() : nullptr;
  const TCSSValue* v = FindProp(TCSSProperty::cspFontFamily, true);
  if (!v || v->Tokens.empty() || v->Inherit || v->Tokens[0].Name == u"inherit")
    return doc ? doc->DefaultFontName : TBaseElementStyle::FontFamily();
  const THtCanvasClass* cc = doc ? doc->CanvasClass() : nullptr;
  // A family draws when the output has it installed, or when the document's fonts
  // hold it (an @font-face family, under the name its data were added with).
  auto drawable = [&](const String& family) {
    // Called only after cc was found non-null, which also means that doc is set.
    if (cc->HasFont(family)) return true;
    THtFontCollection* fonts = doc->FontCollection();
    return fonts && fonts->HasCustomFont(doc->CustomFontName(family));
  };
  String last;
  const TCSSTokens& toks = v->Tokens;
  size_t i = 0;
  while (i < toks.size()) {
    String candidate;
    for (; i < toks.size() && !toks[i].Is(T::ctComma); ++i) {
      // The words of an unquoted name are separate tokens; they are joined with one space each,
      // whatever white space stood between them.
      if (toks[i].Is(T::ctSpace) || toks[i].Name.empty()) continue;
      if (!candidate.empty()) candidate += u' ';
      candidate += toks[i].Name;
    }
    ++i;  // the comma
    if (candidate.empty()) continue;
    // Without a canvas class nothing can be checked, so the first family named is returned
    // undecoded.
    if (!cc) return candidate;
    cc->DecodeFontFamily(candidate);
    if (drawable(candidate)) return candidate;
    // Kept in case no family can be drawn; each later candidate replaces it.
    last = std::move(candidate);
  }
  return last.empty() ? (doc ? doc->DefaultFontName : TBaseElementStyle::FontFamily()) : last;
}

// FFontStyle keeps one bit per style, so a style past the eighth bit would be lost in it and
// GetFont could not match the kept font.
static_assert(size_t(THtFontStyle::hfsBlack) < 8, "the kept font style is a byte");

namespace {

// font-kerning, inherited: none turns the font's kerning off.
bool NoKerning(const TStyledHTMLNode* E) {
  // The nearest element that declares the property decides, except that "inherit" passes the
  // question on to its parent. A declaration without a value ends the search with kerning on.
  for (; E; E = E->Parent()) {
    const TBaseElementStyle* s = E->BaseStyle();
    if (!s || !s->Declares(TCSSProperty::cspFontKerning)) continue;
    const TCSSValue* v = s->OwnProp(TCSSProperty::cspFontKerning);
    if (!v || v->Tokens.empty()) return false;
    // For a keyword the token's Color field holds its code: the inherit marker or the ordinal of
    // the kerning mode.
    const uint32_t c = v->Tokens[0].Color;
    if (c == kCSSInheritMarker) continue;
    return c == uint32_t(TFontKerningMode::kmNone);
  }
  return false;
}

}  // namespace

THtFont* TElementStyle::GetFont() {
  TElement* e = GetElement();
  THtDocument* doc = e ? e->Document() : nullptr;
  if (!doc || !doc->FontCollection()) return nullptr;
  const float size = FontSize().ToPixels() * Zoom * doc->FontScale;
  const THtFontStyles style = FontStyle();
  const uint32_t epoch = doc->FontEpoch();
  const bool noKerning = NoKerning(e);
  THtFont* font = nullptr;
  // An epoch of 0 never matches, so the font is then fetched on each call. The family is not
  // compared: a change to it has to come with a new epoch or through Reset, which clears FFont.
  // Kerning is read back from the kept font itself and needs no field of its own.
  if (FFont && epoch != 0 && epoch == FFontEpoch && size == FFontSize &&
      style.toBits() == FFontStyle && KerningOff(FFont->FontFeatureSettings) == noKerning) {
    font = FFont;
    font->SetStyle(style);  // as the collection hands a font out
  } else {
    const String family = doc->CustomFontName(FontFamily());
    static const std::vector<String> kUnkerned{String(kNoKerningFeature)};
    font = noKerning ? doc->FontCollection()->GetFont(family, size, style, kUnkerned)
                     : doc->FontCollection()->GetFont(family, size, style);
    FFont = font;
    FFontSize = size;
    FFontStyle = uint8_t(style.toBits());
    FFontEpoch = epoch;
  }
  // The surface scale is not among the compared values, so it is set on a kept font too.
  if (font) font->SetScale(e->SurfaceScale());
  return font;
}

void TElementStyle::Reset(bool ClearLastProps) {
  TBaseElementStyle::Reset(ClearLastProps);
  FFont = nullptr;
  TElement* e = GetElement();
  if (THtDocument* doc = e ? e->Document() : nullptr) doc->FontsChanged();
}

uint32_t TElementStyle::ApplyOpacity(uint32_t BGColor, float COpacity) noexcept {
  if (COpacity == 1.0f) return BGColor;
  // Alpha 255 at opacity 0.5 gives 127.5, which rounds to the even 128; alpha 1 gives 0.5, which
  // rounds to 0.
  const double a = std::nearbyint(double(BGColor >> 24) * double(COpacity));  // ties to even
  // An opacity outside 0..1 cannot spill into the colour bytes: alpha 200 at opacity 2 gives 400
  // and is held at 255.
  const uint32_t alpha = a <= 0 ? 0u : a >= 255 ? 255u : uint32_t(a);
  return (alpha << 24) | (BGColor & 0x00FFFFFFu);
}

THtBrush* TElementStyle::CreateBGColorBrush(uint32_t BGColor, float COpacity) {
  TElement* e = GetElement();
  THtDocument* doc = e ? e->Document() : nullptr;
  if (!doc) return nullptr;
  return doc->Surface().GetBrush(ApplyOpacity(BGColor, COpacity));
}

}  // namespace ht

// ---------------------------------------------------------------------------------
// Transitions

namespace ht {

namespace {

// The record of the property's value before this style pass, or nullptr when there is none. It
// points into LastProps and is good only while that list is unchanged.
const TCSSPropValueRec* LastPropOf(const TBaseElementStyle& S, TCSSProperty Prop) {
  for (const TCSSPropValueRec& e : S.LastProps())
    if (e.PropRec && e.PropRec->Prop == Prop) return &e;
  return nullptr;
}

}  // namespace

TCSSTransition& TElementStyle::PropertyTransition(StringView N, const TCSSTransition& T,
                                                  const TCSSPropRec& P) {
  TCSSTransitionList& list = EnsureTransitions();
  auto it = list.find(String(N));
  // An existing entry is returned as it is, without copying T again, so its running state and
  // current value survive.
  if (it != list.end()) return *it->second;
  auto copy = std::make_unique<TCSSTransition>();
  copy->Assign(T);
  // A set Prop marks the entry as belonging to one property; the search for the catch-all in
  // ApplyTransitions passes over such entries.
  copy->Prop = const_cast<TCSSPropRec*>(&P);
  // The reference outlives the move, since moving the unique_ptr leaves the object where it is.
  TCSSTransition& r = *copy;
  list.emplace(String(N), std::move(copy));
  return r;
}

int32_t TElementStyle::AnimatorDuration(const TCSSTransition& T, TAbstractAnimation& A,
                                        bool Scaled) {
  TCSSAnimation* a = Animation();
  if (!a || !a->InUse || a->Steps.empty()) return T.Duration;
  A.Animation = a;
  if (!Scaled) return a->StepTime;
  const int32_t step = std::clamp<int32_t>(a->Step, 0, int32_t(a->Steps.size()) - 1);
  // The step is a percentage of StepTime: 2000 with a step of 25 gives 500. Colours ask for this
  // scaled value, numbers for the whole StepTime.
  return RoundHalfEvenInt32(double(a->StepTime) * a->Steps[size_t(step)] / 100.0);
}

void TElementStyle::StartNumberTransition(THtDocument& Doc, StringView N, float S, float E,
                                          TCSSTransition& T, const TCSSPropRec& P) {
  // T is used directly only when it is the entry for N. Under "all", a shorthand or a transform
  // component, N gets an entry of its own, so that values running at the same time do not share
  // Value and Animator.
  TCSSTransition& pt = T.Prop && T.Prop->Name == N ? T : PropertyTransition(N, T, P);
  if (pt.Running) {
    // A change in flight goes on from where it is.
    S = pt.Value.load();
    if (pt.Animator) Doc.RemoveAnimation(pt.Animator);
  }
  auto a = std::make_unique<TAnimatedFloat>();
  a->Transition = &pt;
  a->Element = GetElement();
  a->Timing = pt.Timing;
  a->NeedRecalc = P.NeedRecalc;
  a->ChangeStyle = false;
  const int32_t duration = AnimatorDuration(pt, *a, false);
  int32_t delay = TransitionDelay();
  // A delay in the style comes first; when that is zero, a positive delay of the transition itself
  // applies.
  if (delay == 0 && pt.Delay > 0) delay = pt.Delay;
  pt.Delay = delay;
  // Animator does not own: the pointer is taken before ownership moves to the document, and the
  // animation is started before it is added there.
  pt.Animator = a.get();
  pt.Running = true;
  a->Start(S, E, duration, delay, &pt.Value);
  Doc.AddAnimation(std::move(a));
}

// Transform and background image are handled by property, the others by value type. Types without
// a case start no transition.
void TElementStyle::TransitionStep(THtDocument& Doc, const TCSSPropRec& P, TCSSTransition& T) {
  using PT = TCSSPropertyType;
  if (P.Prop == TCSSProperty::cspTransitionDelay) return;
  if (P.Prop == TCSSProperty::cspTransform) {
    TransformStep(Doc, P, T);
    return;
  }
  if (P.Prop == TCSSProperty::cspBackgroundImage) {
    // A new image cross-fades over the previous one, which the background keeps
    // while the transition runs from 0 to 1.
    const TCSSPropValueRec* last = LastPropOf(*this, P.Prop);
    if (!last) return;
    const TCSSValue* now = Declared(P.Prop);
    // Images are compared by hash, and a missing declaration counts as hash 0, so removing the
    // image is a change as well.
    if ((now ? uint32_t(now->ValueHash()) : 0u) == last->LastValue) return;
    TElementBackground& b = Background();
    b.Image2 = b.Image;
    StartNumberTransition(Doc, P.Name, 0.0f, 1.0f, T, P);
    return;
  }
  switch (P.PropType) {
    case PT::cptColor: {
      uint32_t now = 0;
      GetColorProp(P.Prop, now, false, false);
      const uint32_t old = GetLastColorProp(P.Prop, false);
      if (now == old) return;
      // No colour fades from and to transparent white.
      uint32_t start = old == 0 ? 0x00FFFFFFu : old;
      const uint32_t end = now == 0 ? 0x00FFFFFFu : now;
      TCSSTransition& pt = T.Prop ? T : PropertyTransition(P.Name, T, P);
      if (pt.Running && pt.Animator) {
        // A fade already on its way to this colour is left alone; restarting it on each style pass
        // would begin its duration again. With another target, the new fade starts from the colour
        // reached so far.
        if (auto* running = dynamic_cast<TAnimatedColor*>(pt.Animator);
            running && running->EndValue == end)
          return;
        start = pt.Color.load();
        Doc.RemoveAnimation(pt.Animator);
      }
      auto a = std::make_unique<TAnimatedColor>();
      a->Transition = &pt;
      a->Element = GetElement();
      a->Timing = T.Timing;
      a->NeedRecalc = false;
      a->ChangeStyle = false;
      const int32_t duration = AnimatorDuration(pt, *a, true);
      int32_t delay = TransitionDelay();
      if (delay == 0 && pt.Delay > 0) delay = pt.Delay;
      pt.Delay = delay;
      pt.Animator = a.get();
      pt.Running = true;
      a->Start(start, end, duration, delay, &pt.Color);
      Doc.AddAnimation(std::move(a));
      return;
    }
    case PT::cptNumber: {
      // Both sides begin at the default, so a property declared on one side only still has two
      // ends: opacity 0.5 set where none was before runs from 1 to 0.5.
      float now = P.DefaultValue, old = P.DefaultValue;
      GetNumberProp(P.Prop, now, false, false);
      GetLastNumberProp(P.Prop, old, false);
      if (now != old) StartNumberTransition(Doc, P.Name, old, now, T, P);
      return;
    }
    case PT::cptLength: {
      TMeasure m;
      m.Init(this);
      GetMeasureProp(P.Prop, m, GetPropParent(P), false, false);
      // Compared in pixels, so the same length written in another unit starts nothing. Without a
      // previous record the old length is 0.
      const float now = m.ToPixels();
      const TCSSPropValueRec* last = LastPropOf(*this, P.Prop);
      const float old = last ? last->LastFloat() : 0.0f;
      if (now != old) StartNumberTransition(Doc, P.Name, old, now, T, P);
      return;
    }
    default:
      return;
  }
}

// Splits the old and the new transform into components and starts a separate number transition for
// each one that differs, so one part can restart without disturbing the others.
void TElementStyle::TransformStep(THtDocument& Doc, const TCSSPropRec& P, TCSSTransition& T) {
  TTransform now, old;
  GetTransform(now, false);
  // The old transform is tied to this style as well, and when it has no tokens it stays cleared,
  // so its components take the defaults below.
  old.Style = this;
  old.Clear();
  TCSSTokens oldTokens;
  if (const TCSSPropValueRec* last = LastPropOf(*this, TCSSProperty::cspTransform))
    oldTokens = last->LastTokens;
  if (!oldTokens.empty()) {
    TCSSTokenSequence seq(&oldTokens);
    old.Parse(seq);
  }
  // Translations in pixels, the rest as written (scale factors, degrees).
  struct TComponent {
    const char16_t* Key;
    TMeasure* (TTransform::*Get)(bool);
    // The value that changes nothing, used where a transform lacks the component: 1 for a scale, 0
    // for the rest.
    float Default;
    bool Pixels;
  };
  static constexpr TComponent kComponents[] = {
      {u"transform.x", &TTransform::GetTranslateX, 0, true},
      {u"transform.y", &TTransform::GetTranslateY, 0, true},
      {u"transform.sx", &TTransform::GetScaleX, 1, false},
      {u"transform.sy", &TTransform::GetScaleY, 1, false},
      {u"transform.r", &TTransform::GetRotate, 0, false},
      {u"transform.rx", &TTransform::GetRotateX, 0, false}};
  for (const TComponent& c : kComponents) {
    const auto value = [&c](TTransform& Tr) {
      const TMeasure* m = (Tr.*c.Get)(false);
      return m ? (c.Pixels ? m->ToPixels() : m->Value()) : c.Default;
    };
    const float from = value(old), to = value(now);
    // The tolerance grows with the smaller value but is at least 0.0001: 1000 against 1000.05
    // allows 0.1 and counts as equal, while 1 against 1.001 allows 0.0001 and starts a transition.
    const float tolerance = std::max(1e-4f * std::min(std::fabs(from), std::fabs(to)), 1e-4f);
    if (std::fabs(from - to) > tolerance) StartNumberTransition(Doc, c.Key, from, to, T, P);
  }
}

int32_t TElementStyle::ApplyTransitions() {
  TElement* e = GetElement();
  THtDocument* doc = e ? e->Document() : nullptr;
  TCSSTransitionList* list = Transitions();
  if (!HasLastProps() || !doc || doc->Paged || !doc->EnableAnimations || !list || list->empty())
    return 0;
  // Held for the whole pass, so that other holders of this lock never see a transition whose
  // animator is only half replaced.
  std::lock_guard<std::recursive_mutex> g(doc->Animations().Lock());
  TCSSTransition* all = nullptr;
  for (auto& [name, t] : *list)
    if (!t->Prop && name == u"all") {
      all = t.get();
      break;
    }
  // The catch-all settles the whole pass. A property with an entry under its own name still gets
  // that entry's settings where PropertyTransition is asked, as it looks there before copying
  // "all".
  if (all) {
    TCSSproperties done;
    const auto step = [&](const TCSSPropRec* P) {
      if (!P || P->Prop == TCSSProperty::cspUnknown || done.contains(P->Prop)) return;
      // Keeps a property to one step, even if it is declared more than once or also turns up among
      // the last values.
      done.include(P->Prop);
      TransitionStep(*doc, *P, *all);
    };
    for (const TCSSValue* v : FProps) step(v->PropRec);
    // Properties no longer declared go back to their defaults too.
    for (const TCSSPropValueRec& last : LastProps())
      if (last.PropRec && !PropertySet.contains(last.PropRec->Prop)) step(last.PropRec);
    return 0;
  }
  // Steps may add per-property entries: walk a copy of the list.
  std::vector<TCSSTransition*> named;
  for (auto& [name, t] : *list)
    if (t->Prop) named.push_back(t.get());
  // The copied pointers stay good while the list grows, because each entry is a heap object of its
  // own. A shorthand is stepped through its longhands, each compared by itself.
  for (TCSSTransition* t : named) {
    if (!t->Prop->SubProps.empty())
      for (const TCSSPropRec* sub : t->Prop->SubProps) TransitionStep(*doc, *sub, *t);
    else
      TransitionStep(*doc, *t->Prop, *t);
  }
  return 0;
}

}  // namespace ht
