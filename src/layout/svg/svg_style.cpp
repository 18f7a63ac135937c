// The SVG computed style, the base of the SVG content elements (attributes to
// style, fill brush and stroke pen, clip paths, transforms), transform lists
// and the start-up registration of the SVG tags.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/base/str_utils.h"
#include "core/base/string_parser.h"
#include "css/css_parser.h"
#include "css/css_properties.h"
#include "css/css_value.h"
#include "css/css_values.h"
#include "css/element_style.h"
#include "css/style_sheet.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/paint/paint_util.h"
#include "layout/svg/svg_element.h"

namespace ht {

using P = TCSSProperty;
using T = TCSSTokenType;
using EF = TElementFlag;

// Turns SVG attributes and CSS values into paint, transforms and clips for content elements, and
// registers their tags. ParseAttribute makes an attribute a declaration or a field of the element;
// the cascade fills TSVGElementStyle through Inherit and ApplyValue; CalcStyle then reduces stroke
// width and opacity to plain numbers that the pen code and the hit tests read. Draw guards against
// re-entry, works out the opacity passed down from the parent, applies the transform and calls
// DrawInline, which shapes replace with their own painting. This helper compares attribute names
// without regard to ASCII case.
bool SVGAttrIs(StringView Name, StringView Expected) {
  return SameTextAscii(Name, Expected);
}

// An absent attribute and an empty one both give an empty string; Found tells them apart. The
// first match counts.
String SVGAttr(const THtNode* Node, StringView Name, bool* Found) {
  if (Found) *Found = false;
  const THtAttributes* a = Node ? Node->Attributes() : nullptr;
  if (!a) return {};
  for (int32_t i = 0; i < a->Count(); ++i)
    if (SameTextAscii(a->GetName(i), Name)) {
      if (Found) *Found = true;
      return a->GetValue(i).ToString();
    }
  return {};
}

namespace {

// The text after the first "#" up to the first ")"; the whole text without "#".
String RefId(StringView V) {
  const size_t h = V.find(u'#');
  if (h == StringView::npos) return String(V);
  StringView r = V.substr(h + 1);
  const size_t close = r.find(u')');
  if (close != StringView::npos) r = r.substr(0, close);
  // The quote that ends "url('#a')" comes before the bracket and is still there after the cut:
  // "a'" becomes "a".
  while (!r.empty() && (r.back() == u'\'' || r.back() == u'"' || r.back() == u' '))
    r.remove_suffix(1);
  return String(r);
}

// 0 stands for no readable colour and kSVGNone for an explicit "none"; the code that paints has to
// test for both.
uint32_t ReadSVGColor(TCSSTokenSequence& Seq) {
  if (!Seq.T) return 0;
  if (Seq.T->Is(T::ctIdent) && SameTextAscii(Seq.T->Name, u"none")) return kSVGNone;
  uint32_t c = 0;
  if (!Seq.ReadColor(c)) return 0;
  return c;
}

// The user-agent sheet gives `svg` a black fill; content elements have no
// default fill, so that declaration is not taken.
bool FromUserAgentSheet(const TCSSValue& V) {
  // The sheet is recognised by the identity of the value's section, so a value without a section
  // is taken as not from it.
  const TCSSStyleSheet* ua = GetDefaultStyleSheet();
  if (!ua || !V.Section) return false;
  for (const auto& sec : ua->Sections())
    if (sec.get() == V.Section) return true;
  return false;
}

StringView FirstWord(const TCSSTokenSequence& Seq) {
  return Seq.T ? StringView(Seq.T->Name) : StringView();
}

}  // namespace

// ---------------------------------------------------------------------------------
// TSVGElementStyle

TSVGElementStyle::TSVGElementStyle() {
  StrokeDashOffset.Init(this);
}

void TSVGElementStyle::Reset(bool ClearLastProps) {
  TElementStyle::Reset(ClearLastProps);
  StopOpacity = 1;
  Stroke = 0;
  Fill = 0;
  StopColor = 0;
  FillUrl.clear();
  ClipId.clear();
  StrokeDashArray.clear();
  StrokeLineJoin = THtLineJoin::ljMiter;
  StrokeLineCap = THtLineCap::lcFlat;
  FillRule = THtFillRule::frNonZero;
  TextAnchor = THtTextAnchor::taStart;
  DominantBaseline = TSVGDominantBaseline::dbAuto;
  ShapeRendering = TSVGShapeRendering::srDefault;
  StrokeDashOffset.Init(this);
  FStrokeWidth = 0;
  FStrokeOpacity = 1;
}

void TSVGElementStyle::ApplyValue(const TCSSValue& Value, TCSSTokenSequence& Tokens) {
  TElementStyle::ApplyValue(Value, Tokens);
  if (Value.Tokens.empty() || !Tokens.T) return;
  const StringView w = FirstWord(Tokens);
  switch (Value.Prop()) {
    case P::cspClipPath:
      ClipId = RefId(w.empty() ? StringView() : w);
      // When "url(...)" comes as a function, the name is in the token after it and replaces what
      // the line above found.
      if (Tokens.T->Is(T::ctFunction) && Tokens.Count > 1 && Value.Tokens.size() > 1)
        ClipId = RefId(u"#" + Value.Tokens[1].Name);
      break;
    case P::cspDominantBaseline:
      if (SameTextAscii(w, u"auto"))
        DominantBaseline = TSVGDominantBaseline::dbAuto;
      else if (SameTextAscii(w, u"alphabetic"))
        DominantBaseline = TSVGDominantBaseline::dbAlphabetic;
      else if (SameTextAscii(w, u"central"))
        DominantBaseline = TSVGDominantBaseline::dbCentral;
      else if (SameTextAscii(w, u"middle"))
        DominantBaseline = TSVGDominantBaseline::dbMiddle;
      break;
    case P::cspFill:
      if (FromUserAgentSheet(Value)) break;
      if (Tokens.T->Is(T::ctURI)) {
        FillUrl = Tokens.T->Name;
      } else if (Tokens.T->Is(T::ctFunction) && SameTextAscii(w, u"url")) {
        FillUrl = Value.Tokens.size() > 1 ? Value.Tokens[1].Name : String();
      } else {
        // GetFillBrush looks at FillUrl first, so a plain colour has to clear a url set by an
        // earlier declaration.
        FillUrl.clear();
        Fill = ReadSVGColor(Tokens);
      }
      // url(#id) and url('#id') alike: the reference keeps its "#".
      if (!FillUrl.empty() && FillUrl[0] != u'#') FillUrl = u"#" + RefId(FillUrl);
      break;
    case P::cspFillRule:
      FillRule = w == u"evenodd" ? THtFillRule::frEvenOdd : THtFillRule::frNonZero;
      break;
    case P::cspStroke:
      Stroke = ReadSVGColor(Tokens);
      break;
    case P::cspStopColor:
      StopColor = ReadSVGColor(Tokens);
      break;
    case P::cspStopOpacity:
      if (Tokens.T->Is(T::ctNumber))
        StopOpacity = Tokens.T->AsFloat();
      else if (Tokens.T->Is(T::ctPercentage))
        StopOpacity = Tokens.T->AsFloat() / 100;
      break;
    // Commas and words are skipped and units dropped: "5, 3" gives 5 and 3, while "none" gives an
    // empty list, which GetStrokePen takes as a solid line.
    case P::cspStrokeDasharray: {
      std::vector<float> a;
      for (const TCSSToken& t : Value.Tokens)
        if (t.Is(T::ctNumber) || t.Is(T::ctDimension)) a.push_back(t.AsFloat());
      StrokeDashArray = std::move(a);
      break;
    }
    case P::cspStrokeDashoffset:
      StrokeDashOffset.Decode(Tokens);
      break;
    case P::cspStrokeLinejoin:
      StrokeLineJoin = w == u"bevel"   ? THtLineJoin::ljBevel
                       : w == u"round" ? THtLineJoin::ljRound
                                       : THtLineJoin::ljMiter;
      break;
    case P::cspStrokeLinecap:
      StrokeLineCap = w == u"square"  ? THtLineCap::lcSquare
                      : w == u"round" ? THtLineCap::lcRound
                                      : THtLineCap::lcFlat;
      break;
    case P::cspShapeRendering:
      // The keyword compares exactly: "crispedges" is the default rendering.
      ShapeRendering =
          w == u"crispEdges" ? TSVGShapeRendering::srCrispEdges : TSVGShapeRendering::srDefault;
      break;
    case P::cspTextAnchor:
      if (w == u"end")
        TextAnchor = THtTextAnchor::taEnd;
      else if (w == u"middle")
        TextAnchor = THtTextAnchor::taMiddle;
      break;
    default:
      break;
  }
}

bool TSVGElementStyle::SameStyle(TBaseElementStyle& Style, bool Force) {
  if (!TElementStyle::SameStyle(Style, Force)) return false;
  // With Force the base class's comparison is enough; without it, the fill and stroke values must
  // match too.
  if (Force) return true;
  auto* o = dynamic_cast<TSVGElementStyle*>(&Style);
  if (!o) return false;
  return Fill == o->Fill && FillOpacity() == o->FillOpacity() && Stroke == o->Stroke &&
         StrokeWidth().Value() == o->StrokeWidth().Value() && StrokeOpacity() == o->StrokeOpacity();
}

void TSVGElementStyle::Inherit(const TBaseElementStyle& Parent) {
  TElementStyle::Inherit(Parent);
  // The root's style is of this type as well, so values set on "svg" reach the content through
  // this copy. ClipId and the stop values are not copied and stay with their element.
  if (auto* p = dynamic_cast<const TSVGElementStyle*>(&Parent)) {
    Fill = p->Fill;
    FillRule = p->FillRule;
    Stroke = p->Stroke;
    TextAnchor = p->TextAnchor;
    DominantBaseline = p->DominantBaseline;
    StrokeDashOffset.Assign(p->StrokeDashOffset);
    StrokeDashArray = p->StrokeDashArray;
    ShapeRendering = p->ShapeRendering;
  }
  // The zoom is applied once, by the root's ratios; SVG text never wraps.
  if (dynamic_cast<TSVGBaseElement*>(Element)) {
    // The root is not a TSVGBaseElement, so it keeps its zoom for HasIntrinsicSize to read.
    Zoom = 1;
    WhiteSpace = TWhiteSpace::wsNowrap;
  }
}

// Gives 1 when no value is found, and is capped at 1 so that it cannot raise the colour's alpha.
float TSVGElementStyle::FillOpacity() const {
  float v = 1;
  if (GetNumberProp(P::cspFillOpacity, v, true, false)) return std::min(v, 1.0f);
  return 1;
}

float TSVGElementStyle::StrokeOpacity() const {
  float v = 1;
  if (GetNumberProp(P::cspStrokeOpacity, v, true, false)) return v;
  return 1;
}

TMeasure TSVGElementStyle::StrokeWidth() const {
  TMeasure m;
  m.Init(const_cast<TSVGElementStyle*>(this));
  GetMeasureProp(P::cspStrokeWidth, m, nullptr, true, false);
  return m;
}

// Returns 0, fully transparent, for an unset fill or "none". An Opacity of 0.5 with a fill-opacity
// of 0.5 scales the colour's alpha by 0.25.
uint32_t TSVGElementStyle::FillColor(float Opacity) const {
  if (Fill == 0 || Fill == kSVGNone) return 0;
  // Opacity is the element's calculated opacity, which holds its own opacity already.
  return ApplyOpacity(Fill, Opacity * FillOpacity());
}

// ---------------------------------------------------------------------------------
// Transform lists

namespace {

float Arg(const TTransformItem& I, size_t K) {
  return K < I.Args.size() ? I.Args[K].Value() : 0.0f;
}

float ArgPx(const TTransformItem& I, size_t K) {
  if (K >= I.Args.size()) return 0;
  TMeasure m = I.Args[K];
  return m.FMUnit == TMeasureUnit::muNone ? m.Value() : m.ToPixels();
}

THtMatrixData MatrixOfTransform(const TTransform& Tr) {
  THtMatrixData m;
  using TT = TTransformType;
  // Walked from the end, because in a transform list the last item acts on a point first, and a
  // call on m adds a step after those already there. "translate(10,0) scale(2)" takes x 5 to 10 by
  // the scale and then to 20 by the move.
  for (auto it = Tr.Items.rbegin(); it != Tr.Items.rend(); ++it) {
    const TTransformItem& item = *it;
    if (item.Args.empty()) continue;
    switch (item.Kind) {
      case TT::ttTranslate:
      case TT::ttTranslate3d:
        m.Translate(ArgPx(item, 0), item.Args.size() > 1 ? ArgPx(item, 1) : 0.0f);
        break;
      case TT::ttTranslateX:
        m.Translate(ArgPx(item, 0), 0);
        break;
      case TT::ttTranslateY:
        m.Translate(0, ArgPx(item, 0));
        break;
      case TT::ttRotate: {
        const float a = Arg(item, 0);
        if (a == 0) break;
        if (item.Args.size() >= 3) {
          // rotate(a cx cy) turns about (cx, cy).
          const float cx = Arg(item, 1), cy = Arg(item, 2);
          // Moves the centre to the origin, turns, and moves it back; the three calls depend on
          // this order.
          m.Translate(-cx, -cy);
          m.Rotate(a);
          m.Translate(cx, cy);
        } else {
          m.Rotate(a);
        }
        break;
      }
      case TT::ttScale: {
        const float sx = Arg(item, 0);
        const float sy = item.Args.size() > 1 ? Arg(item, 1) : sx;
        if (sx != 1 || sy != 1) m.Scale(sx, sy);
        break;
      }
      case TT::ttScaleX:
        if (Arg(item, 0) != 1) m.Scale(Arg(item, 0), 1);
        break;
      case TT::ttScaleY:
        if (Arg(item, 0) != 1) m.Scale(1, Arg(item, 0));
        break;
      case TT::ttMatrix:
        if (item.Args.size() >= 6)
          m = THtMatrixData::Make(Arg(item, 0), Arg(item, 1), Arg(item, 2), Arg(item, 3),
                                  Arg(item, 4), Arg(item, 5));
        break;
      default:
        break;
    }
  }
  return m;
}

}  // namespace

THtMatrixData ParseTransformList(StringView Text, TBaseElementStyle* Style) {
  TCSSParser parser(Text, true);
  TCSSTokens all, tokens;
  parser.ReadTokens(all);
  // Blanks and comments are dropped before TTransform::Parse sees the tokens; text without other
  // tokens gives the identity matrix.
  for (TCSSToken& t : all)
    if (!t.Is(T::ctSpace) && !t.Is(T::ctComment)) tokens.push_back(t);
  TTransform tr;
  tr.Style = Style;
  if (tokens.empty()) return THtMatrixData();
  TCSSTokenSequence seq(&tokens);
  tr.Parse(seq);
  return MatrixOfTransform(tr);
}

// ---------------------------------------------------------------------------------
// TSVGBaseElement

HT_NODE_CLASS_IMPL(TSVGBaseElement, TElement)

THtNodeClass TSVGBaseElement::GetElementClass(StringView Tag, THtNode* ARoot) {
  if (SameTextAscii(Tag, u"a")) return &TSVGAElement::StaticClass();
  if (Tag.empty()) return nullptr;
  return TElement::GetElementClass(Tag, ARoot);
}

std::unique_ptr<TBaseElementStyle> TSVGBaseElement::NewStyleObject() const {
  return TBaseElementStyle::New<TSVGElementStyle>(*this);
}

// Null when there is no style or it is of another type; NewStyleObject makes the type this cast
// expects.
TSVGElementStyle* TSVGBaseElement::SVGStyle() const noexcept {
  return dynamic_cast<TSVGElementStyle*>(BaseStyle());
}

// Gives the nearest root: for content of an "svg" nested in another, the inner one. The element
// itself is not considered.
TSVGElement* TSVGBaseElement::SVGRoot() const {
  for (TElement* p = Parent(); p; p = p->Parent())
    if (auto* r = dynamic_cast<TSVGElement*>(p)) return r;
  return nullptr;
}

THtCanvas* TSVGBaseElement::Surface() const {
  THtDocument* d = Document();
  return d ? &d->Surface() : nullptr;
}

float TSVGBaseElement::Px(const TMeasure& M) const {
  // Works on a copy, since the measure must point to the current style before a unit such as em
  // can be turned into pixels. A length that is auto or not finite counts as 0.
  TMeasure m = M;
  m.Style = BaseStyle();
  if (m.GetAuto()) return 0;
  const float v = m.FMUnit == TMeasureUnit::muNone ? m.Value() : m.ToPixels();
  return std::isfinite(v) ? v : 0;
}

namespace {

// Presentation attributes that become declarations of the same name.
constexpr StringView kSVGDeclarations[] = {u"display",         u"fill",
                                           u"fill-opacity",    u"fill-rule",
                                           u"font-size",       u"opacity",
                                           u"stroke",          u"stroke-width",
                                           u"stroke-opacity",  u"stop-color",
                                           u"stop-opacity",    u"stroke-dasharray",
                                           u"stroke-linejoin", u"stroke-linecap",
                                           u"shape-rendering", u"transform",
                                           u"text-anchor",     u"stroke-dashoffset",
                                           u"visibility",      u"dominant-baseline",
                                           u"clip-path"};

bool IsDeclaration(StringView Name) {
  for (StringView d : kSVGDeclarations)
    if (SameTextAscii(Name, d)) return true;
  return false;
}

// A transform attribute is read as an SVG transform list: it becomes the CSS
// transform with the units SVG leaves out.
String TransformDeclaration(StringView Value) {
  String out;
  out.reserve(Value.size() + 8);
  // Numbers separated by blanks only become comma separated (CSS needs commas).
  bool inArgs = false, pendingSep = false;
  // Within brackets a run of blanks and commas is held back as one pending comma and written when
  // another argument follows, so none appears after "(" or before ")": "rotate( 45 10, 10 )"
  // becomes "rotate(45,10,10)". Outside brackets the text is copied as it stands.
  for (Char c : Value) {
    if (c == u'(') {
      inArgs = true;
      pendingSep = false;
      out += c;
    } else if (c == u')') {
      inArgs = false;
      pendingSep = false;
      out += c;
    } else if (inArgs && (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u',')) {
      if (out.back() != u'(') pendingSep = true;
    } else {
      if (pendingSep && inArgs) out += u',';
      pendingSep = false;
      out += c;
    }
  }
  return out;
}

}  // namespace

void TSVGBaseElement::ParseAttribute(StringView Param, StringView Value) {
  TElement::ParseAttribute(Param, Value);
  // The order of the branches matters: "clip-path" and "transform" are also in kSVGDeclarations
  // and must be caught before the general branch, the first to store its id, the second to have
  // its separators rewritten.
  if (SVGAttrIs(Param, u"clip-path")) {
    ClipId = RefId(Value);
  } else if (SVGAttrIs(Param, u"transform")) {
    AddVirtualCSS2(u"transform", TransformDeclaration(Value));
  } else if (IsDeclaration(Param)) {
    String name(Param);
    for (Char& c : name) c = AsciiLowerChar(c);
    AddVirtualCSS2(name, Value);
  } else if (SVGAttrIs(Param, u"font-family")) {
    AddVirtualCSS(u"font-family: '" + String(Value) + u"'");
  } else if (SVGAttrIs(Param, u"filter")) {
    FilterId = RefId(Value);
  } else if (SVGAttrIs(Param, u"dx")) {
    DX.Parse(Value);
  } else if (SVGAttrIs(Param, u"dy")) {
    DY.Parse(Value);
  } else if (SVGAttrIs(Param, u"x") || SVGAttrIs(Param, u"cx") || SVGAttrIs(Param, u"x1")) {
    // One field serves x, cx and x1: a rectangle reads it as its left edge, an ellipse as its
    // centre and a line as its start. HasX records that it was given, which a value of 0 would not
    // show.
    X.Parse(Value);
    HasX = true;
  } else if (SVGAttrIs(Param, u"y") || SVGAttrIs(Param, u"cy") || SVGAttrIs(Param, u"y1")) {
    Y.Parse(Value);
    HasY = true;
  } else if (SVGAttrIs(Param, u"offset")) {
    StopOffset.Parse(Value);
  }
}

bool TSVGBaseElement::CalcStyle(TCSSStyleSheet& Styles) {
  // The base call has to come first: the values below are derived from the finished cascade.
  const bool changed = TElement::CalcStyle(Styles);
  if (TSVGElementStyle* s = SVGStyle()) {
    // Layers are the root's: content elements draw in document order.
    s->ZIndex = 0;
    TMeasure w = s->StrokeWidth();
    w.Style = s;
    s->FStrokeWidth =
        w.GetAuto() ? 0 : (w.FMUnit == TMeasureUnit::muNone ? w.Value() : w.ToPixels());
    // The first test catches NaN, which is not equal to itself; a negative width counts as 0 too.
    if (!(s->FStrokeWidth == s->FStrokeWidth) || s->FStrokeWidth < 0) s->FStrokeWidth = 0;
    s->FStrokeOpacity = s->StrokeOpacity();
    // A clip-path from the style wins over the id from the attribute.
    if (!s->ClipId.empty()) ClipId = s->ClipId;
    // A group's filter passes to children without their own; a nested group takes it over too, so
    // it travels down level by level, provided parents are styled first.
    if (auto* g = dynamic_cast<TSVGGElement*>(Parent()); g && FilterId.empty())
      FilterId = g->FilterId;
  }
  return changed;
}

void TSVGBaseElement::CalcBoxes(TFlow* Flow) {
  for (int32_t i = 0; i < Count(); ++i)
    if (auto* c = dynamic_cast<TSVGBaseElement*>(Element(i))) c->CalcBoxes(Flow);
}

// Returns false when the element must not be drawn. Otherwise a transform other than the identity
// leaves one saved canvas state behind, which the guard in Draw undoes through RestoreTransform.
bool TSVGBaseElement::ApplyTransform(float, float) {
  const TBaseElementStyle* s = BaseStyle();
  if (!s || !s->HasTransform()) {
    ResetM();
    return true;
  }
  THtMatrixData& M = EnsureM();
  TTransform t;
  s->GetTransform(t, true);
  M = MatrixOfTransform(t);
  if (M.Flags == THtMatrixFlag::mfIdentity) return true;
  // A degenerate or overflowing transform draws nothing.
  const bool finite = std::isfinite(M.m11()) && std::isfinite(M.m12()) && std::isfinite(M.m21()) &&
                      std::isfinite(M.m22()) && std::isfinite(M.dx()) && std::isfinite(M.dy());
  // A zero row flattens the content to a line or a point, as "scaleX(0)" or "scale(0)" does.
  if (!finite || std::fabs(M.m11()) + std::fabs(M.m12()) == 0 ||
      std::fabs(M.m21()) + std::fabs(M.m22()) == 0) {
    // Draw returns before its guard exists, so nothing may be left to undo: the matrix goes back
    // to the identity and no state has been saved.
    M = THtMatrixData();
    return false;
  }
  if (THtCanvas* c = Surface()) {
    c->SaveState();
    c->MatrixTransform(M, true);
  }
  return true;
}

void TSVGBaseElement::Draw(TFlow* Flow, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  TBaseElementStyle* s = BaseStyle();
  // Drawing is true while the element is being drawn, so a reference that leads back to it ends
  // here instead of recursing without end.
  if (!d || !s || s->Display() == TDisplayStyle::dsNone || Drawing) return;
  Flags.include(EF::efDrawn);
  Flags.include(EF::efCompletelyDrawn);
  // A hidden group goes on, since a child may be visible in its own right.
  if (s->Visibility == TCSSVisibility::cvHidden && !dynamic_cast<TSVGGElement*>(this)) return;
  const TElement* p = Parent();
  // Opacity multiplies down the tree: 0.5 inside a group of 0.5 gives 0.25. It must be stored
  // before DrawInline, because the children read it from here.
  s->CalculatedOpacity =
      s->Opacity() * (p && p->BaseStyle() ? p->BaseStyle()->CalculatedOpacity : d->Opacity);
  if (s->CalculatedOpacity <= 0) return;
  if (!ApplyTransform(DI.CX, DI.CY)) return;
  // Built after ApplyTransform has succeeded, so the early returns above undo nothing, and the
  // clean-up runs even if drawing throws.
  struct TGuard {
    TSVGBaseElement* E;
    ~TGuard() {
      E->Drawing = false;
      E->RestoreTransform();
    }
  } guard{this};
  Drawing = true;
  DrawInline(Flow, DI);
}

void TSVGBaseElement::DrawInline(TFlow* Flow, const THtDrawInfo& DI) {
  // The default for containers: the clip stays on the canvas while the children draw, and the
  // guard removes it afterwards.
  const bool clipped = ApplyClipPath();
  struct TGuard {
    THtCanvas* C;
    ~TGuard() {
      if (C) C->RestoreState();
    }
  } guard{clipped ? Surface() : nullptr};
  for (int32_t i = 0; i < Count(); ++i) {
    TElement* c = Element(i);
    if (!c || c->IsText() || DisplayOf(c) == TDisplayStyle::dsNone) continue;
    c->Draw(Flow, DI);
  }
}

void TSVGBaseElement::ResolveClipPath() {
  // A found node is kept in ClipNode; a missing one is searched for again at the next call.
  if (ClipNode || ClipId.empty()) return;
  TSVGElement* root = SVGRoot();
  if (!root) return;
  for (THtNode* n = root->NextNode(); n && n != root->Last()->NextNode(); n = n->NextNode())
    if (SameTextAscii(n->Tag(), u"clippath") && SVGAttr(n, u"id") == ClipId) {
      ClipNode = n;
      return;
    }
}

// True means that the canvas state was saved and the caller must restore it once; false means that
// the canvas was left as it was.
bool TSVGBaseElement::ApplyClipPath() {
  ResolveClipPath();
  THtCanvas* c = Surface();
  if (!ClipNode || !c) return false;
  auto* clip = dynamic_cast<TSVGBaseElement*>(ClipNode);
  // The clip path's Drawing flag shows that its outline is being collected already, which stops a
  // clip path that refers to itself.
  if (!clip || clip->Drawing) return false;
  THtDocument* d = Document();
  std::unique_ptr<THtPath> path = d->CanvasClass()->CreatePath(true);
  // With winding, shapes that overlap and run the same way count as one area, where even-odd would
  // cut a hole.
  path->SetFillModeWinding(true);
  clip->Drawing = true;
  for (int32_t i = 0; i < clip->Count(); ++i)
    if (auto* e = dynamic_cast<TSVGBaseElement*>(clip->Element(i))) e->AddGeometry(*path);
  clip->Drawing = false;
  path->EndPath();
  c->SaveState();
  c->IntersectClip(path.get());
  return true;
}

void TSVGBaseElement::AddGeometry(THtPath& Path) {
  // The same flag as in Draw, here against cycles while an outline is collected.
  if (Drawing) return;
  Drawing = true;
  for (int32_t i = 0; i < Count(); ++i)
    if (auto* e = dynamic_cast<TSVGBaseElement*>(Element(i))) e->AddGeometry(Path);
  Drawing = false;
}

void TSVGBaseElement::GetStats(TSVGStats& Stats) {
  ++Stats.Primitives;
  for (int32_t i = 0; i < Count(); ++i)
    if (auto* e = dynamic_cast<TSVGBaseElement*>(Element(i))) e->GetStats(Stats);
}

bool TSVGBaseElement::ContainsPoint(float X, float Y) {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (auto* e = dynamic_cast<TSVGBaseElement*>(Element(i))) {
      TPointF p{X, Y};
      e->UntransformPoint(p);
      if (e->ContainsPoint(p.X, p.Y)) return true;
    }
  return false;
}

bool TSVGBaseElement::HasFill(float Opacity) const {
  const TSVGElementStyle* s = SVGStyle();
  // A url counts as a fill without a look at the gradient. For a colour the element's own opacity
  // is included; the shapes' hit tests pass 1, so the opacity of ancestors plays no part.
  return s && (!s->FillUrl.empty() ||
               AlphaOf(s->FillColor(Opacity * std::min(s->Opacity(), 1.0f))) != 0);
}

bool TSVGBaseElement::HasVisibleStroke() const {
  const TSVGElementStyle* s = SVGStyle();
  if (!s || s->Stroke == 0 || s->Stroke == kSVGNone || s->FStrokeWidth == 0) return false;
  if (s->FStrokeOpacity == 0 && s->Declares(P::cspStrokeOpacity)) return false;
  const float o = std::min(s->Opacity(), 1.0f) * s->FStrokeOpacity;
  return AlphaOf(TElementStyle::ApplyOpacity(s->Stroke, o)) != 0;
}

// Callers do not free the brush: a gradient belongs to the element's FillBrush, a solid one comes
// from the canvas. Null means that there is no fill to paint.
THtBrush* TSVGBaseElement::GetFillBrush(float Opacity, const TRectF& Rect) {
  TSVGElementStyle* s = SVGStyle();
  THtCanvas* c = Surface();
  if (!s || !c) return nullptr;
  if (!s->FillUrl.empty()) {
    // The stops' colours carry the opacity the brush was made for.
    if (!FillBrush || FillBrushOpacity != Opacity) {
      FillBrush = CreateGradientBrush(*this, Rect, Opacity);
      FillBrushOpacity = Opacity;
    }
    return FillBrush.get();
  }
  const uint32_t color = s->FillColor(Opacity);
  if (AlphaOf(color) == 0) return nullptr;
  return c->GetBrush(color);
}

THtPen* TSVGBaseElement::GetStrokePen(float Opacity) {
  TSVGElementStyle* s = SVGStyle();
  THtCanvas* c = Surface();
  if (!s || !c || s->Stroke == 0 || s->Stroke == kSVGNone) return nullptr;
  // A declared stroke-width or stroke-opacity of 0 paints no stroke; an absent
  // width draws 1 pixel.
  if (s->Declares(P::cspStrokeWidth) && s->FStrokeWidth == 0) return nullptr;
  if (s->Declares(P::cspStrokeOpacity) && s->FStrokeOpacity == 0) return nullptr;
  const uint32_t color = TElementStyle::ApplyOpacity(
      s->Stroke, s->FStrokeOpacity != 0 ? s->FStrokeOpacity * Opacity : Opacity);
  if (AlphaOf(color) == 0) return nullptr;
  // The values below are set on each call, an empty dash list included, so the result does not
  // depend on what the pen held before.
  THtPen* pen = c->GetPen(color, 1);
  pen->SetLineJoin(s->StrokeLineJoin);
  pen->SetLineCap(s->StrokeLineCap);
  pen->SetWidth(s->FStrokeWidth != 0 ? s->FStrokeWidth : 1);
  TMeasure off = s->StrokeDashOffset;
  off.Style = s;
  pen->SetDashOffset(off.GetAuto() ? 0 : off.ToPixels());
  if (!s->StrokeDashArray.empty()) {
    TSingleArray dashes(s->StrokeDashArray.begin(), s->StrokeDashArray.end());
    pen->SetDashes(dashes);
  } else {
    pen->SetDashes(TSingleArray());
  }
  return pen;
}

bool TSVGBaseElement::StrokeNeeded(THtBrush* Brush, THtPen* Pen) {
  if (!Pen || AlphaOf(Pen->Color()) == 0) return false;
  // A stroke in the very colour of a solid fill is left out, alpha included in the comparison;
  // over a gradient it is drawn.
  return !(Brush && Brush->Kind == THtBrushKind::hbSolid && Brush->Color() == Pen->Color());
}

// ---------------------------------------------------------------------------------
// Registration

namespace {

struct TSVGTag {
  StringView Tag;
  THtNodeClass Class;
};

}  // namespace

void RegisterSVGElements(THtEngineConfig& Config) {
  // Once per property table: a CSS engine started again has a new one.
  static std::mutex lock;
  {
    // The check and the registration must be one step, or two engines starting at once could both
    // find the property missing. "stroke-dasharray" stands for the whole set.
    std::lock_guard<std::mutex> g(lock);
    if (!FindCSSProp(u"stroke-dasharray")) RegisterSVGCSSProperties();
  }
  // Several tags may share a class, which can then tell them apart by Tag(), as the polyline class
  // does to close a polygon.
  const TSVGTag tags[] = {
      {u"svg", &TSVGElement::StaticClass()},
      {u"g", &TSVGGElement::StaticClass()},
      {u"switch", &TSVGGElement::StaticClass()},
      {u"rect", &TSVGRectElement::StaticClass()},
      {u"line", &TSVGLineElement::StaticClass()},
      {u"path", &TSVGPathElement::StaticClass()},
      {u"polygon", &TSVGPolyLineElement::StaticClass()},
      {u"polyline", &TSVGPolyLineElement::StaticClass()},
      {u"ellipse", &TSVGEllipseElement::StaticClass()},
      {u"circle", &TSVGCircleElement::StaticClass()},
      {u"text", &TSVGTextElement::StaticClass()},
      {u"tspan", &TSVGTextElement::StaticClass()},
      {u"image", &TSVGImageElement::StaticClass()},
      {u"radialelement", &TSVGBaseElement::StaticClass()},
      {u"stop", &TSVGBaseElement::StaticClass()},
      {u"use", &TSVGUseElement::StaticClass()},
      {u"foreignobject", &TSVGForeignObject::StaticClass()},
      {u"radialgradient", &TSVGDefsElement::StaticClass()},
      {u"lineargradient", &TSVGDefsElement::StaticClass()},
      {u"defs", &TSVGDefsElement::StaticClass()},
      {u"clippath", &TSVGClipPathElement::StaticClass()},
      {u"symbol", &TSVGBaseElement::StaticClass()},
  };
  for (const TSVGTag& t : tags) Config.RegisterElementClass(t.Tag, t.Class);
}

}  // namespace ht
