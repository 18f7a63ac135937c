// The style pass of an element: the cascade, the pseudo-elements and their
// generated content, list markers, keyframe animations, the stacking context and
// the flags later passes read.
#include <algorithm>

#include "canvas/canvas.h"
#include "core/base/exception.h"
#include "core/nodes/node_list.h"
#include "css/css_properties.h"
#include "css/keyframes.h"
#include "css/style_sheet.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/style_objects.h"
#include "layout/document/text_element.h"

namespace ht {

namespace {

using D = TDisplayStyle;
using PC = TCSSPseudoClass;
using EF = TElementFlag;

constexpr int32_t kInlineWeight = int32_t(0xFF000000u);

// The element's rules; consumed before the pass goes down to the children.
thread_local TCSSWeightList tElementRules;

template <class S, class E>
void Put(S& Set, E Member, bool On) {
  if (On)
    Set.include(Member);
  else
    Set.exclude(Member);
}

bool OneOf(D Value, std::initializer_list<D> L) {
  return std::find(L.begin(), L.end(), Value) != L.end();
}

bool IsHiddenNode(const TElement& E) {
  return E.TagType == THTMLTokenType::htScript || E.TagType == THTMLTokenType::htStyle ||
         E.TagType == THTMLTokenType::htComment || E.TagType == THTMLTokenType::htDirective ||
         SameTextAscii(E.Tag(), u"script") || SameTextAscii(E.Tag(), u"style");
}

bool IsOutOfFlowPosition(TElementPosition P) {
  return P == TElementPosition::epAbsolute || P == TElementPosition::epFixed ||
         P == TElementPosition::epRunning;
}

bool IsOutOfFlow(const TBaseElementStyle& S) {
  return IsOutOfFlowPosition(S.Position()) || S.Float() != TFloat::fNone;
}

// The counter Name on N itself, or nullptr.
const TCSSCounter* OwnCounter(const THtNode* N, StringView Name) {
  const auto* s = dynamic_cast<const TStyledHTMLNode*>(N);
  if (!s) return nullptr;
  for (const TCSSCounter& c : s->Counters())
    if (c.Name == Name) return &c;
  return nullptr;
}

// The nearest counter Name at the level of N: N, then its previous siblings.
const TCSSCounter* CounterAtLevel(const THtNode* N, StringView Name) {
  for (const THtNode* x = N; x; x = x->PreviousSibling())
    if (const TCSSCounter* c = OwnCounter(x, Name)) return c;
  return nullptr;
}

// Generated content that is a picture: a data URL of an image.
bool IsDataImage(StringView S) {
  return S.size() >= 10 && SameTextAscii(S.substr(0, 10), u"data:image");
}

TListStyleType ListStyleOf(StringView Name) {
  int32_t v = -1;
  if (!Name.empty() && StrToEnumValue<TListStyleType>(u"lst", Name, v)) return TListStyleType(v);
  return TListStyleType::lstDecimal;
}

// The arguments of the function token at I (without commas), and the index of
// its closing parenthesis (or the end).
size_t FunctionArgs(const TCSSTokens& T, size_t I, std::vector<const TCSSToken*>& Args,
                    std::vector<bool>& CommaBefore) {
  Args.clear();
  CommaBefore.clear();
  int32_t depth = 0;
  bool comma = false;
  // The tokenizer gives a function name and its parenthesis as two tokens.
  size_t j = I + 1;
  if (j < T.size() && T[j].Is(TCSSTokenType::ctOpenPar)) ++j;
  for (; j < T.size(); ++j) {
    const TCSSToken& t = T[j];
    if (t.Is(TCSSTokenType::ctFunction)) {
      if (j + 1 < T.size() && T[j + 1].Is(TCSSTokenType::ctOpenPar)) ++j;
      ++depth;
      continue;
    }
    if (t.Is(TCSSTokenType::ctOpenPar)) {
      ++depth;
      continue;
    }
    if (t.Is(TCSSTokenType::ctClosePar)) {
      if (depth == 0) break;
      --depth;
      continue;
    }
    if (depth > 0) continue;
    if (t.Is(TCSSTokenType::ctComma)) {
      comma = true;
      continue;
    }
    Args.push_back(&t);
    CommaBefore.push_back(comma);
    comma = false;
  }
  return j;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Generated content

String TElement::GeneratedContent(const TCSSTokens& Tokens, TElement* Origin) {
  String r;
  std::vector<const TCSSToken*> args;
  std::vector<bool> commas;
  THtDocument* doc = Origin ? Origin->Document() : nullptr;
  for (size_t i = 0; i < Tokens.size(); ++i) {
    const TCSSToken& t = Tokens[i];
    if (t.Is(TCSSTokenType::ctIdent)) {
      if (t.Name == u"none")
        r.clear();
      else
        r += t.Name;
      continue;
    }
    if (t.Is(TCSSTokenType::ctString)) {
      r += t.Name;
      continue;
    }
    // url(data:image/...): the pseudo-element shows the picture (other URLs
    // generate nothing).
    if (t.Is(TCSSTokenType::ctURI)) {
      if (IsDataImage(t.Name)) r += t.Name;
      continue;
    }
    if (!t.Is(TCSSTokenType::ctFunction)) continue;
    const size_t close = FunctionArgs(Tokens, i, args, commas);
    const StringView fn = t.Name;
    const String name = args.empty() ? String() : args[0]->Name;
    if (fn == u"attr") {
      if (Origin && !name.empty()) r += Origin->GetAttribute(name);
    } else if (fn == u"counter" && !name.empty()) {
      const TListStyleType style =
          args.size() > 1 ? ListStyleOf(args[1]->Name) : TListStyleType::lstDecimal;
      if (name == u"page") {
        r += IntToStr(doc ? doc->Page + 1 : 1);
      } else if (name == u"pagecount") {
        r += u"$$|$#";
      } else if (name == u"list-item") {
        if (Origin) {
          int32_t start = 1;
          const auto* c = Origin->Parent();
          if (!c || !TryStrToInt(Trim(c->GetAttribute(u"start")), start)) start = 1;
          r += CounterToText(style, Origin->TagIndex() + start);
        }
      } else {
        for (const THtNode* n = Origin; n; n = n->Parent())
          if (const TCSSCounter* c = CounterAtLevel(n, name)) {
            r += CounterToText(style, c->Value);
            break;
          }
      }
    } else if (fn == u"counters" && !name.empty()) {
      const String sep = args.size() > 1 ? args[1]->Name : String();
      String collected;
      bool any = false;
      for (const THtNode* n = Origin; n; n = n->Parent())
        if (const TCSSCounter* c = CounterAtLevel(n, name)) {
          collected = any ? IntToStr(c->Value) + sep + collected : IntToStr(c->Value);
          any = true;
        }
      r += collected;
    }
    i = close;
  }
  return r;
}

String TElement::ResolveContent(StringView Source) {
  String s(Source);
  if (s == u"none") return s;
  // attr(name) at the start: the parent's attribute.
  if (s.starts_with(u"attr(")) {
    const size_t close = s.find(u')');
    const String name =
        Trim(StringView(s).substr(5, close == String::npos ? String::npos : close - 5));
    const THtNode* p = Parent();
    s = p ? p->GetAttribute(name) : String();
  }
  const auto replaceAll = [&s](StringView What, StringView With) {
    for (size_t at = s.find(What); at != String::npos; at = s.find(What, at + With.size()))
      s.replace(at, What.size(), With);
  };
  THtDocument* doc = Document();
  replaceAll(u"counter(page)", IntToStr(doc ? doc->Page + 1 : 1));
  replaceAll(u"counter(pagecount)", u"$$|$#");
  const bool plural = s.starts_with(u"counters(");
  if (!plural && !s.starts_with(u"counter(")) return s;
  const size_t open = plural ? 9 : 8;
  const size_t close = s.find(u')');
  if (close == String::npos) return s;
  const String inner(StringView(s).substr(open, close - open));
  String rest = s.substr(close + 1);
  const size_t comma = inner.find(u',');
  const String name = Trim(StringView(inner).substr(0, comma));
  const String extra = comma == String::npos ? String() : inner.substr(comma + 1);
  if (!plural) {
    const TListStyleType style = ListStyleOf(Trim(extra));
    for (const TStyledHTMLNode* n = this; n; n = n->Parent())
      if (const TCSSCounter* c = OwnCounter(n, name)) return CounterToText(style, c->Value) + rest;
    return rest;
  }
  for (const TStyledHTMLNode* n = this; n; n = n->Parent())
    if (const TCSSCounter* c = OwnCounter(n, name)) rest = IntToStr(c->Value) + extra + rest;
  return rest;
}

// ---------------------------------------------------------------------------------
// The pass

bool TElement::RecalcStyle() {
  THtDocument* d = Document();
  if (!d) return false;
  // New styles may paint elsewhere (the flows' paint indexes are made again).
  d->LayoutChanged();
  // Counters are stepped in document order through their scope: inside one, the
  // restyle starts at the element that resets the counter (at its parent when the
  // reset is on an earlier sibling), else the counters would be stepped again.
  // The earlier siblings are read by position in the parent's list (a step back
  // by Previous looks the node up again, which made this walk quadratic).
  TElement* from = this;
  for (TElement* a = this; a; a = a->Parent()) {
    if (a->Flags.contains(EF::efHasCounters)) from = a;
    const TElement* p = a->Parent();
    const THtNodeList* siblings = p ? p->ChildNodeList() : nullptr;
    if (!siblings) continue;
    for (const THtNode* s : siblings->Items()) {
      if (s == a) break;
      if (static_cast<const TElement*>(s)->Flags.contains(EF::efHasCounters)) {
        from = a->Parent();
        break;
      }
    }
  }
  if (from != this) from->StyleChanged(false);
  return from->CalcStyle(d->Styles());
}

void TElement::MarkDirtyAbove() noexcept {
  // Up to the root: every ancestor records the way down, also one that was
  // marked before for another child.
  const TElement* c = this;
  for (TElement* p = Parent(); p; c = p, p = p->Parent()) {
    p->NoteDirtyChild(c);
    p->FDirtyBelow = true;
  }
}

void TElement::NoteDirtyChild(const TElement* Child) noexcept {
  if (FDirtyChildCount >= kAllChildrenDirty) return;
  for (uint8_t i = 0; i < FDirtyChildCount; ++i)
    if (FRare->DirtyChildren[i].E == Child) return;
  const THtNodeList* l = FDirtyChildCount < kAllChildrenDirty - 1 ? ChildNodeList() : nullptr;
  // The child's place: edits mark the same children, or their neighbours, from
  // one pass to the next, so the places recorded last (kept in the record
  // after the pass) are tried before the list is searched.
  int32_t at = -1;
  if (l && FRare) {
    const int32_t n = l->Count();
    for (const TDirtyChild& d : FRare->DirtyChildren)
      for (const int32_t i : {d.Index, d.Index + 1, d.Index - 1})
        if (at < 0 && i >= 0 && i < n && l->GetNode(i) == Child) at = i;
  }
  if (l && at < 0) at = l->IndexOf(Child);
  TRareFields* rare = at >= 0 ? TryEnsureRare() : nullptr;
  if (!rare) {
    FDirtyChildCount = kAllChildrenDirty;
    return;
  }
  rare->DirtyChildren[FDirtyChildCount++] = {Child, at};
}

void TElement::SetStyleCalculated(bool Value) noexcept {
  if (Value) {
    Flags.include(EF::efStyleCalculated);
    return;
  }
  Flags.exclude(EF::efStyleCalculated);
  if (TElement* p = Parent()) p->FDirtyChildCount = kAllChildrenDirty;
}

bool TElement::CalcDirtyChildStyles(TCSSStyleSheet& Styles) {
  bool changed = false;
  // A child put in, moved or taken out: the structural pseudo-classes it
  // reaches, which records the children whose set changed.
  if (FChildPseudoStale) RenewChildPseudoClasses(Styles);
  // Children marked while their siblings are styled are visited in the same
  // pass, as the pass over every child would reach them.
  for (int round = 0; FDirtyChildCount > 0; ++round) {
    const THtNodeList* l = ChildNodeList();
    if (!l) {
      FDirtyChildCount = 0;
      return changed;
    }
    // (A child whose structural pseudo-classes changed is recorded too.)
    if (FChildPseudoStale) RenewChildPseudoClasses(Styles);
    if (FDirtyChildCount >= kAllChildrenDirty || FChildCounters || round > 2)
      return CalcChildStyles(Styles) || changed;
    std::array<TDirtyChild, 2> dirty = FRare->DirtyChildren;
    const uint8_t n = FDirtyChildCount;
    FDirtyChildCount = 0;
    if (n == 2 && dirty[1].Index < dirty[0].Index) std::swap(dirty[0], dirty[1]);
    // A record the list no longer matches (a child taken out or moved): every child.
    for (uint8_t i = 0; i < n; ++i)
      if (dirty[i].Index >= l->Count() || l->GetNode(dirty[i].Index) != dirty[i].E)
        return CalcChildStyles(Styles) || changed;
    for (uint8_t i = 0; i < n; ++i) {
      auto* e = static_cast<TElement*>(l->GetNode(dirty[i].Index));
      changed = e->CalcStyle(Styles) || changed;
      if (!e->Flags.contains(EF::efHasCounters)) continue;
      // A child that now keeps counters: the siblings after it step them.
      FChildCounters = true;
      for (int32_t j = dirty[i].Index + 1; j < l->Count(); ++j)
        if (auto* s = dynamic_cast<TElement*>(l->GetNode(j))) {
          s->Flags.exclude(EF::efStyleCalculated);
          changed = s->CalcStyle(Styles) || changed;
        }
      break;
    }
  }
  return changed;
}

void TElement::StyleChanged(bool ForceRecalc) {
  TStyledHTMLNode::StyleChanged(ForceRecalc);
  MarkDirtyAbove();
  THtDocument* d = Document();
  if (!d) return;
  if (ForceRecalc) d->NeedRecalc = true;
  if (!d->Active && !ForceRecalc) return;
  d->Changed = true;
  // Sibling selectors may read this element's state: the next element sibling
  // (text runs are not matched) is styled again too.
  for (TElement* s = Next(); s; s = s->Next())
    if (!s->IsText()) {
      s->Flags.exclude(TElementFlag::efStyleCalculated);
      if (TElement* p = Parent()) p->NoteDirtyChild(s);
      break;
    }
}

void TElement::CollectPseudoClasses() {
  PseudoClasses.clear();
  GetDefaultStyleSheet()->GetElementPseudoClasses(this, PseudoClasses);
  if (THtDocument* d = Document()) d->Styles().GetElementPseudoClasses(this, PseudoClasses);
}

void TElement::BuildSelfStyleSheet() {
  DropSelfStyleSheet();
  const String self = SelfStyle();
  if (VirtualSelfStyle().empty() && self.empty()) {
    Flags.include(EF::efSelfStyleProcessed);
    return;
  }
  THtDocument* d = Document();
  if (d && d->SharedStyles && VirtualSelfStyle().empty()) {
    // Elements with the same style text share one parsed sheet.
    TSelfStyles& cache = d->Config().SelfStyles();
    std::shared_ptr<TCSSStyleSheet> sheet;
    if (!cache.FindSS(self, sheet)) {
      auto parsed = std::make_shared<TCSSStyleSheet>();
      parsed->ParseValues(self, kInlineWeight);
      sheet = cache.AddSS(self, std::move(parsed));
    }
    sheet->RefCounter.fetch_add(1);
    SetSelfStyleSheet(std::move(sheet));
  } else {
    SetSelfStyleSheet(std::make_shared<TCSSStyleSheet>());
    SelfStyleSheet()->ParsePresentationalValues(VirtualSelfStyle());
    SelfStyleSheet()->ParseValues(self, kInlineWeight);
  }
  Flags.include(EF::efSelfStyleProcessed);
}

namespace {

// Whether a rule matches elements by their places among their siblings.
bool MatchesByPlace(const TCSSStyleSheet& Styles) {
  for (const TCSSStyleSheet* s :
       {static_cast<const TCSSStyleSheet*>(GetDefaultStyleSheet()), &Styles})
    if (s->SelectorPseudo.contains(PC::pcNthChild) || s->SelectorPseudo.contains(PC::pcNthOfType))
      return true;
  return false;
}

}  // namespace

void TElement::RenewChildPseudoClasses(const TCSSStyleSheet& Styles) {
  UpdateChangedChildPseudoClasses();
  if (!MatchesByPlace(Styles)) return;
  // The places of the children after the change moved: every child is
  // matched again.
  if (const THtNodeList* l = ChildNodeList())
    for (THtNode* n : *l)
      if (auto* e = dynamic_cast<TElement*>(n); e && !e->Tag().empty())
        e->Flags.exclude(EF::efStyleCalculated);
  FDirtyChildCount = kAllChildrenDirty;
  FDirtyBelow = true;
  MarkDirtyAbove();
  if (THtDocument* d = Document()) d->RestyledByPlace = true;
}

bool TElement::CalcChildStyles(TCSSStyleSheet& Styles) {
  const THtNodeList* l = ChildNodeList();
  if (!l) return false;
  // A child added, moved or taken out here renews the structural
  // pseudo-classes its change can reach.
  if (FChildPseudoStale) RenewChildPseudoClasses(Styles);
  FDirtyChildCount = 0;
  bool changed = false;
  // A child that resets counters is styled again on every pass, so are the
  // siblings after it: they step its counters in order.
  bool counting = false;
  // By index: a child's pass never adds or removes its siblings.
  for (int32_t i = 0; i < l->Count(); ++i)
    if (auto* e = dynamic_cast<TElement*>(l->GetNode(i))) {
      if (counting) e->Flags.exclude(EF::efStyleCalculated);
      changed = e->CalcStyle(Styles) || changed;
      counting = counting || e->Flags.contains(EF::efHasCounters);
    }
  FChildCounters = counting;
  return changed;
}

void TElement::ApplyAnimation(TCSSStyleSheet& Styles, TCSSWeightList& L) {
  TBaseElementStyle* s = BaseStyle();
  THtDocument* doc = Document();
  if (s->Animation() && !s->Animation()->InUse) {
    // The animator reads the animation: it goes first, under the list's lock.
    if (doc) doc->DeleteElementAnimations(this, nullptr);
    s->ResetAnimation();
  }
  TCSSAnimation* a = s->Animation();
  if (!a || a->Name.empty() || !doc || !doc->EnableAnimations) return;
  if (a->Steps.empty()) {
    Styles.GetAnimationSteps(a->Name, a->Steps);
    if (a->Steps.empty()) return;
    auto animator = std::make_unique<TAnimatedElement>();
    animator->Element = this;
    animator->ChangeStyle = true;
    animator->NeedRecalc = true;
    doc->AddAnimation(std::move(animator));
  }
  const int32_t step = a->CalcStepTime();
  if (step < 0 || size_t(step) >= a->Steps.size()) return;
  L.Clear();
  Styles.GetAnimationSelectors(a->Name, step, L);
  s->SetProps(L, true);
}

bool TElement::PseudoElementRules(TCSSStyleSheet& Styles, TCSSPseudoClass Which,
                                  TCSSWeightList& L) {
  if (!PseudoClasses.contains(Which)) return false;
  const TCSSStyleSheet* ua = GetDefaultStyleSheet();
  const auto maps = [Which](const TCSSStyleSheet& S) {
    return Which == PC::pcBefore ? S.Before.get() : S.After.get();
  };
  if (!maps(*ua) && !maps(Styles)) return false;
  L.Clear();
  TCSSPseudo bit;
  bit.include(Which);
  if (const TCSSStyleMaps* m = maps(*ua)) ua->GetElementSelectors(this, L, *m, bit);
  if (const TCSSStyleMaps* m = maps(Styles)) Styles.GetElementSelectors(this, L, *m, bit);
  return true;
}

void TElement::BuildPseudoElement(TCSSStyleSheet& Styles, TCSSPseudoClass Which,
                                  TCSSWeightList* L) {
  const bool after = Which != PC::pcBefore;
  // Without rules and without one made before there is nothing to do (and no
  // side record to make).
  if (!(L && L->Count() > 0) && !(after ? PseudoAfter() : PseudoBefore())) return;
  std::unique_ptr<TStyledHTMLNode>& slot = PseudoSlot(after);
  THtDocument* doc = Document();
  bool createdOrFreed = false;
  if (L && L->Count() > 0) {
    if (!slot) {
      auto p = std::make_unique<TElement>();
      p->SetTag(Which == PC::pcBefore ? u"::before" : u"::after");
      p->TagType = THTMLTokenType::htIdent;
      p->SetParent(this);
      p->FDocument = doc;
      p->Flags.include(EF::efPseudoCalculated);
      p->FindContainer();
      slot = std::move(p);
      createdOrFreed = true;
    }
    auto* p = static_cast<TElement*>(slot.get());
    p->SetContent(String());
    p->Index = Index;
    if (!p->BaseStyle()) p->CreateStyle();
    TBaseElementStyle* ps = p->BaseStyle();
    if (!ps->HasLastProps()) ps->SaveLastProps();
    p->ResetStyle();
    ps->Inherit(*BaseStyle());
    ps->SetProps(*L, false);
    const TCSSValue* cv = ps->Declared(TCSSProperty::cspContent);
    const auto keyword = [cv](StringView K) {
      return cv && cv->Tokens.size() == 1 && cv->Tokens[0].Is(TCSSTokenType::ctIdent) &&
             cv->Tokens[0].Name == K;
    };
    const bool none = keyword(u"none");
    // Without content (none, normal or no content property) it stays an element but makes
    // no box: "*::before {box-sizing: border-box}" adds nothing to a page.
    if (!cv || none || keyword(u"normal")) {
      ps->SetDisplay(D::dsNone);
      p->Flags.exclude(EF::efVisible);
    }
    // A generated child that goes takes the pseudo-element's runs out of the
    // flows first, and empties its own flow, which would point at the child's
    // runs still (they are laid out again on the next pass).
    const auto dropChild = [p](TElement* Child) {
      p->DropSubtreeRuns();
      p->DeleteChild(Child);
    };
    // Text or a picture generated by an earlier pass goes when there is none now.
    const auto dropGeneratedText = [p, &dropChild] {
      if (p->Count() == 1 && (p->Element(0)->IsText() || p->Element(0)->IsImageElement()))
        dropChild(p->Element(0));
    };
    if (none) dropGeneratedText();
    if (!none) {
      const String content =
          cv && (!doc || doc->GeneratedContent) ? GeneratedContent(cv->Tokens, this) : String();
      p->FindContainer();
      if ((ps->Position() != TElementPosition::epStatic &&
           ps->Position() != TElementPosition::epRelative) ||
          ps->Float() != TFloat::fNone)
        if (!OneOf(ps->Display(), {D::dsInlineBlock, D::dsNone})) ps->SetDisplay(D::dsBlock);
      p->UpdateStyleFlags();
      const bool parentVisible =
          !Parent() || Flags.contains(EF::efVisible) || !Flags.contains(EF::efStyleCalculated);
      Put(p->Flags, EF::efVisible,
          ps->Display() != D::dsNone && ps->Visibility != TCSSVisibility::cvHidden &&
              parentVisible);
      if (content.empty()) {
        dropGeneratedText();
        p->CalcChildStyles(Styles);
      } else if (IsDataImage(content)) {
        // One picture child shows the data URL.
        TElement* first = p->Count() > 0 ? p->Element(0) : nullptr;
        TElement* image = first && first->IsImageElement() ? first : nullptr;
        if (first && !image) dropChild(first);
        if (!image) {
          const THtEngineConfig& config = doc ? doc->Config() : MainEngineConfig();
          std::unique_ptr<TElement> im(
              static_cast<TElement*>(config.PictureClass->Create().release()));
          image = im.get();
          image->SetTag(u"img");
          image->TagType = THTMLTokenType::htIdent;
          p->AddNode(std::move(im));
          image->SetParent(p);
        }
        image->ShowGeneratedPicture(content);
        image->FindContainer();
        image->CalcStyle(Styles);
      } else {
        // One text child holds the generated text.
        TElement* text = p->Count() > 0 ? p->Element(0) : nullptr;
        if (text && !text->IsText()) {
          dropChild(text);
          text = nullptr;
        }
        if (!text) {
          auto t = std::make_unique<TTextElement>();
          text = t.get();
          p->AddNode(std::move(t));
          text->SetParent(p);
        }
        text->SetContent(content);
        text->Flags.include(EF::efStyleCalculated);
      }
      static_cast<TElementStyle*>(ps)->ApplyTransitions();
    }
  } else if (slot) {
    if (doc) doc->DeleteElementAnimations(static_cast<TElement*>(slot.get()));
    slot.reset();
    createdOrFreed = true;
  }
  if (createdOrFreed && doc) {
    doc->NeedRecalc = true;
    doc->NeedRepaint = true;
  }
  if (auto* p = static_cast<TElement*>(slot.get())) {
    TBaseElementStyle* ps = p->BaseStyle();
    bool nr = false, np = false;
    ps->StyleChanged(nr, np);
    if (doc) {
      doc->NeedRecalc = doc->NeedRecalc || nr;
      doc->NeedRepaint = doc->NeedRepaint || np;
    }
    ps->ForgetLastProps();
    p->UpdateStackingContext();
  }
}

void TElement::ApplyMarker(TCSSStyleSheet& Styles) {
  TBaseElementStyle* s = BaseStyle();
  if (s->Display() != D::dsListItem || !Styles.Marker) return;
  TCSSWeightList& wl = tElementRules;
  wl.Clear();
  TCSSPseudo bit;
  bit.include(PC::pcMarker);
  Styles.GetElementSelectors(this, wl, *Styles.Marker, bit);
  if (wl.Count() == 0) return;
  s->SetProps(wl, true);
  if (const TCSSValue* cv = s->OwnProp(TCSSProperty::cspContent))
    SetContent(GeneratedContent(cv->Tokens, this));
}

void TElement::ResetStyle() {
  TStyledHTMLNode::ResetStyle();
  TBaseElementStyle* s = BaseStyle();
  const THtDocument* doc = Document();
  const TElement* body = doc ? doc->Body() : nullptr;
  // The body's ancestors (the root, "html") take nothing: the body inherits from
  // them, so a bold body would stay bold after its rule is gone.
  if (!s || !body || !body->BaseStyle()) return;
  for (const THtNode* a = body; a; a = a->Parent())
    if (a == this) return;
  s->CalculatedTextStyle = body->BaseStyle()->CalculatedTextStyle;
}

bool TElement::CalcStyle(TCSSStyleSheet& Styles) {
  // A clean element under a clean parent is skipped; its children are visited.
  // (Tested first: most of a restyle after a hover is this walk.)
  if (Flags.contains(EF::efStyleCalculated) && !Flags.contains(EF::efHasCounters)) {
    const TElement* p = Parent();
    if (!p || p->Flags.contains(EF::efStyleCalculated)) {
      const bool changed = BaseStyle() && BaseStyle()->PropertySet.empty() && !Tag().empty();
      // Nothing below was marked changed: the walk stops here.
      if (!FDirtyBelow) return changed;
      FDirtyBelow = false;
      return (Count() > 0 && CalcDirtyChildStyles(Styles)) || changed;
    }
  }
  // Text runs are styled with their parent.
  if (Tag().empty()) {
    Flags.include(EF::efStyleCalculated);
    const TElement* p = Parent();
    Put(Flags, EF::efVisible, !p || p->Flags.contains(EF::efVisible));
    return false;
  }
  if (!BaseStyle()) CreateStyle();
  TBaseElementStyle* s = BaseStyle();
  THtDocument* doc = Document();
  bool changed = s->PropertySet.empty();
  if (IsHiddenNode(*this)) {
    s->SetDisplay(D::dsNone);
    Flags.exclude(EF::efVisible);
    Flags.include(EF::efStyleCalculated);
    return changed;
  }
  const TCSSPseudo oldPC = s->CurrentPC;
  if (Flags.contains(EF::efHasCounters))
    SetFlag(EF::efStyleCalculated, false, false, true, nullptr);
  // A clean element under a clean parent is skipped; its children are visited.
  if (Flags.contains(EF::efStyleCalculated)) {
    const TElement* p = Parent();
    if (!p || p->Flags.contains(EF::efStyleCalculated)) return CalcChildStyles(Styles) || changed;
  }
  // Styled again: so are the descendants (they inherit from this style).
  Flags.exclude(EF::efStyleCalculated);
  if (doc && SameTextAscii(Tag(), u"body") && doc->Body() != this && Parent() &&
      SameTextAscii(Parent()->Tag(), u"foreignobject"))
    SetTag(u"xbody");
  Flags.exclude(EF::efHasOutOfFlowElements);
  if (!Flags.contains(EF::efPseudoCalculated)) {
    // The parent's pending change first (it reaches other children), then
    // this child's own place.
    TElement* p = Parent();
    if (p && p->FChildPseudoStale) p->RenewChildPseudoClasses(Styles);
    if (!Flags.contains(EF::efPseudoCalculated) && !UpdateOwnPseudoClasses())
      Flags.include(EF::efPseudoCalculated);
  }
  const D oldDisplay = s->Display();
  const TCSSVisibility oldVisibility = s->Visibility;
  // What moves the element's frame without a layout (hit testing keeps indexes
  // of where frames stand).
  const bool oldTransform = s->HasTransform();
  const TFloat oldFloat = s->Float();
  const TElementPosition oldPosition = s->Position();
  const bool paged = doc && doc->Paged;
  if (!paged && !s->HasLastProps()) s->SaveLastProps();
  // The clock steps the element's keyframe animation on its own thread under the
  // animation list's lock. The reset below marks the animation unused until the
  // rules declare it again, rewrites its settings and applies its step: held from
  // here to the step applied, so the clock neither drops a running animation
  // half-way nor reads it while it is being set.
  std::unique_lock<std::recursive_mutex> animationLock;
  if (doc) animationLock = std::unique_lock<std::recursive_mutex>(doc->Animations().Lock());
  ResetStyle();
  if (const TElement* p = Parent(); p && p->BaseStyle()) s->Inherit(*p->BaseStyle());
  if (!Flags.contains(EF::efSelfStyleProcessed)) BuildSelfStyleSheet();
  // Which pseudo-element rules can match follows the element's classes and
  // attributes, which may have changed since the last pass.
  CollectPseudoClasses();
  Put(s->CurrentPC, PC::pcEmpty, Content().empty() && Count() == 0);

  TCSSWeightList& wl = tElementRules;
  wl.Clear();
  const TCSSStyleSheet* ua = GetDefaultStyleSheet();
  ua->GetElementSelectors(this, wl, ua->Main, {});
  Styles.GetElementSelectors(this, wl, Styles.Main, {});
  if (SelfStyleSheet()) SelfStyleSheet()->GetAllSelectors(wl);
  AddMarkupDefaults(wl);
  s->SetProps(wl, false);
  // The root is a block.
  if (!Parent()) s->SetDisplay(D::dsBlock);
  {
    // The root's font size, when it declares none, is the document's default
    // (ems on the root count from it too).
    if (!Parent()) {
      const THtDocument* doc = Document();
      s->IntFontSize = doc ? doc->DefaultFontSize : 16.0f;
    }
    const float px = s->FontSize().ToPixels();
    s->IntFontSize = s->Zoom == 0 ? 1.0f : px / s->Zoom;
  }
  ApplyAnimation(Styles, wl);
  if (animationLock.owns_lock()) animationLock.unlock();
  UpdateStackingContext();

  // ::before and ::after. A replaced element (a picture) has none: its content is
  // not made of elements (and a generated picture would otherwise nest without end).
  for (PC which : {PC::pcBefore, PC::pcAfter}) {
    TCSSWeightList rules;
    const bool any = !IsReplacedElement() && PseudoElementRules(Styles, which, rules);
    BuildPseudoElement(Styles, which, any ? &rules : nullptr);
  }
  // A footnote's ::after stays in the text as its call mark.
  if (TStyledHTMLNode* mark = PseudoAfter();
      mark && s->Position() == TElementPosition::epRunning && s->Float() == TFloat::fFootNote) {
    mark->Container = NearestBlockParent();
    mark->SetAttribute(u"title", GetInnerText());
  }
  ApplyMarker(Styles);
  if ((s->Float() != TFloat::fNone || IsOutOfFlowPosition(s->Position())) &&
      !OneOf(s->Display(),
             {D::dsInlineBlock, D::dsNone, D::dsTable, D::dsTableCell, D::dsFlex, D::dsInlineFlex}))
    s->SetDisplay(D::dsBlock);

  const bool displayChanged = s->Display() != oldDisplay;
  const bool visibilityChanged = s->Visibility != oldVisibility;
  if (doc &&
      (s->HasTransform() != oldTransform || s->Float() != oldFloat || s->Position() != oldPosition))
    doc->GeometryChanged();
  if (Container != this) {
    if (s->Display() != D::dsNone && s->HasLastProps()) {
      bool nr = false, np = false;
      changed = s->StyleChanged(nr, np) || changed;
      if (doc) {
        doc->NeedRecalc = doc->NeedRecalc || nr;
        doc->NeedRepaint = doc->NeedRepaint || np;
      }
    } else {
      changed = changed || displayChanged || visibilityChanged;
    }
  }
  if (doc && displayChanged) {
    doc->NeedRecalc = true;
    doc->NeedRepaint = true;
  } else if (doc && visibilityChanged) {
    doc->NeedRepaint = true;
  }
  if ((changed || s->CurrentPC != oldPC) && (s->Declares(TCSSProperty::cspTransition) ||
                                             (s->Transitions() && !s->Transitions()->empty())))
    static_cast<TElementStyle*>(s)->ApplyTransitions();
  s->ForgetLastProps();
  if (const TFloat f = s->Float(); f == TFloat::fLeft || f == TFloat::fRight)
    if (TStyledHTMLNode* bc = BlockContainer()) bc->Flags.include(EF::efHasFloatElements);
  const TElement* parent = Parent();
  Put(Flags, EF::efVisible,
      s->Display() != D::dsNone && s->Visibility != TCSSVisibility::cvHidden &&
          (!parent || parent->Flags.contains(EF::efVisible)) &&
          (paged || s->Position() != TElementPosition::epRunning));
  if (paged && s->Position() == TElementPosition::epRunning) doc->AddRunningElement(this);
  if (changed) UpdateStyleFlags();
  FDirtyBelow = false;
  changed = CalcChildStyles(Styles) || changed;
  Flags.include(EF::efStyleCalculated);
  for (const auto* p : {PseudoBefore(), PseudoAfter()})
    if (p && p->BaseStyle() && IsOutOfFlow(*p->BaseStyle())) {
      SetFlag(EF::efHasOutOfFlowElements, true, true, false, nullptr);
      break;
    }
  if (parent && Flags.contains(EF::efVisible) &&
      (IsOutOfFlow(*s) || s->Position() == TElementPosition::epRelative))
    Parent()->SetFlag(EF::efHasOutOfFlowElements, true, true, false, nullptr);
  return changed;
}

// ---------------------------------------------------------------------------------
// Stacking context and flags

void TElement::UpdateStackingContext() {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  THtDocument* doc = Document();
  const bool paged = doc && doc->Paged;
  if (FRare) FRare->ZIndexes.clear();
  auto* container = static_cast<TElement*>(FindContainer());
  TElementPosition pos = s->Position();
  const TFloat fl = s->Float();
  const bool stacking =
      s->Declares(TCSSProperty::cspOpacity) || s->Declares(TCSSProperty::cspTransform) ||
      s->Declares(TCSSProperty::cspZIndex) || pos == TElementPosition::epAbsolute ||
      pos == TElementPosition::epFixed || container == this || IsReplacedElement() ||
      (doc && doc->Body() == this) || !Parent() ||
      (paged && (pos == TElementPosition::epRunning || fl == TFloat::fFootNote));
  if (stacking) {
    EnsureZIndexes().push_back(0);
    Flags.include(EF::efStackingContext);
  } else {
    Flags.exclude(EF::efStackingContext);
  }
  // Floated and absolutely placed inline boxes are blocks.
  Flags.exclude(EF::efBlockified);
  if ((fl != TFloat::fNone || pos == TElementPosition::epAbsolute ||
       pos == TElementPosition::epFixed) &&
      s->Display() == D::dsInline) {
    s->SetDisplay(D::dsBlock);
    if (fl == TFloat::fNone) Flags.include(EF::efBlockified);
  }
  if (Flags.contains(EF::efDrag) && pos == TElementPosition::epStatic) {
    s->SetPosition(TElementPosition::epRelative);
    pos = TElementPosition::epRelative;
  }
  // A footnote float is a running element of class "footnote".
  if (fl == TFloat::fFootNote) {
    if (!HasClass(u"footnote")) AddClass(u"footnote");
    s->SetPosition(TElementPosition::epRunning);
    pos = TElementPosition::epRunning;
    if (s->Display() == D::dsInline) s->SetDisplay(D::dsBlock);
  }
  container = static_cast<TElement*>(FindContainer());
  const TBaseElementStyle* cs = container && container != this ? container->BaseStyle() : nullptr;
  const D cd = cs ? cs->Display() : D::dsBlock;
  if (s->Display() == D::dsTableRowGroup && !OneOf(cd, {D::dsTable, D::dsInlineTable}))
    s->SetDisplay(D::dsBlock);
  Flags.exclude(EF::efTableCell);
  if (s->Display() == D::dsTableCell && !IsTableCellElement()) {
    s->SetDisplay(D::dsInlineBlock);
    Flags.include(EF::efTableCell);
  }
  if (s->Display() == D::dsInline && cs && OneOf(cd, {D::dsFlex, D::dsInlineFlex}))
    s->SetDisplay(D::dsInlineBlock);

  // The z-index layer.
  int32_t z = s->ZIndex;
  if (z != 0)
    z = std::clamp(z, -100000000, 100000000) * 3;
  else if (pos != TElementPosition::epStatic || fl != TFloat::fNone)
    z = 1;
  if (cs && container != this && !container->IsStackingContext()) z += cs->ZIndex;
  if (doc && doc->DragElement == this) z = 1000;
  // Printed pages stack their boxes as the screen does; a page's running header, footer or
  // footnote is drawn on its own in the page's margin, its boxes in layers of its own.
  if (!Parent() || (paged && pos == TElementPosition::epRunning)) z = 0;
  s->ZIndex = z;
  if (z != 0)
    for (auto* c = container; c; c = c->Parent() ? static_cast<TElement*>(c->Container) : nullptr) {
      if (c->IsStackingContext() || !c->Parent()) {
        std::vector<int32_t>& layers = c->EnsureZIndexes();
        auto it = std::lower_bound(layers.begin(), layers.end(), z);
        if (it == layers.end() || *it != z) layers.insert(it, z);
        break;
      }
      if (c == c->Container) break;
    }
  // Opacity multiplies down the tree.
  if (const TElement* p = Parent(); p && p->BaseStyle())
    s->CalculatedOpacity = s->Opacity() * p->BaseStyle()->CalculatedOpacity;
  else
    s->CalculatedOpacity = doc ? doc->Opacity : 1.0f;
  const TCSSWritingMode wm = s->WritingMode();
  Put(Flags, EF::efVertical, wm != TCSSWritingMode::wmHorizontalTB);
}

void TElement::UpdateStyleFlags() {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  if (s->Position() == TElementPosition::epFixed && s->Display() != D::dsNone)
    if (THtDocument* d = Document()) d->HasFixedAttachment = true;
  Put(Flags, EF::efHasBackground, s->BackgroundPresent());
  Put(Flags, EF::efHasBorder,
      s->BorderPresent() || s->PageBreakBefore() == TCSSPageBreak::pbAlways ||
          s->PageBreakAfter() == TCSSPageBreak::pbAlways);
}

// ---------------------------------------------------------------------------------
// The document's animation list

void THtDocument::AddAnimation(std::unique_ptr<TAbstractAnimation> Item) {
  FAnimations.Add(std::move(Item));
  FSubscribePending = true;
}

void THtDocument::RemoveAnimation(TAbstractAnimation* Item) {
  FAnimations.Remove(Item);
}

bool THtDocument::StepAnimations(int32_t StepTime) {
  std::lock_guard<std::recursive_mutex> g(LayoutLock);
  bool recalc = false, restyle = false;
  const bool changed = FAnimations.Step(StepTime, recalc, &restyle);
  if (restyle) Changed = true;
  if (recalc) NeedRecalc = true;
  if (changed) NeedRepaint = true;
  return changed;
}

void TElement::DeleteAllAnimations() {
  if (THtDocument* d = Document()) d->DeleteElementAnimations(this);
}

void THtDocument::DeleteElementAnimations(TElement* E, const TCSSAnimation* Animation) {
  FAnimations.DeleteElementAnimations(E, Animation);
}

}  // namespace ht
