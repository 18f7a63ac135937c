// SVG text, groups, images, `use`, definitions and clip paths, and the paint
// servers of fill references (linear and radial gradients, images).
#include <algorithm>
#include <cmath>

#include "core/base/str_utils.h"
#include "core/base/string_parser.h"
#include "core/encoding/url.h"
#include "core/html/html_colors.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/layout_util.h"
#include "layout/document/text_element.h"
#include "layout/paint/paint_util.h"
#include "layout/svg/svg_element.h"

namespace ht {

using EF = TElementFlag;

// Draws the parts of inline SVG that place or reuse content: text, images, `use` instances, HTML
// blocks, and the brushes behind fill references. Text is laid out once into pieces by its
// outermost `text` element, and both drawing and hit testing read those pieces. Images and `use`
// targets are looked up on demand and remembered in the element. A `use` draws its target in
// place, held back by the target's Drawing flag and by an instance budget on the outermost root.
// CreateGradientBrush finds the referenced node by id and turns it into an image, linear or radial
// brush that the caller owns.
HT_NODE_CLASS_IMPL(TSVGText, TTextElement)
HT_NODE_CLASS_IMPL(TSVGTextElement, TSVGBaseElement)
HT_NODE_CLASS_IMPL(TSVGGElement, TSVGBaseElement)
HT_NODE_CLASS_IMPL(TSVGAElement, TSVGBaseElement)
HT_NODE_CLASS_IMPL(TSVGImageElement, TSVGBaseElement)
HT_NODE_CLASS_IMPL(TSVGUseElement, TSVGBaseElement)
HT_NODE_CLASS_IMPL(TSVGForeignObject, TElement)
HT_NODE_CLASS_IMPL(TSVGDefsElement, TSVGBaseElement)
HT_NODE_CLASS_IMPL(TSVGClipPathElement, TSVGBaseElement)

// ---------------------------------------------------------------------------------
// Text

THtNodeClass TSVGTextElement::GetElementClass(StringView Tag, THtNode* ARoot) {
  // An empty tag stands for a text node. TSVGText derives from TTextElement, which is the type the
  // layout walk looks for when it collects pieces.
  if (Tag.empty()) return &TSVGText::StaticClass();
  return TSVGBaseElement::GetElementClass(Tag, ARoot);
}

// True when the direct parent is also a text element. The outermost one then owns layout and
// drawing, so CalcBoxes and Draw do nothing here.
bool TSVGTextElement::IsTSpan() const {
  return dynamic_cast<TSVGTextElement*>(Parent()) != nullptr;
}

void TSVGTextElement::ParseAttribute(StringView Param, StringView Value) {
  TSVGBaseElement::ParseAttribute(Param, Value);
  if (SVGAttrIs(Param, u"xml:space") && Value == u"preserve") {
    AddVirtualCSS2(u"white-space", u"nowrap");
  } else if (SVGAttrIs(Param, u"dx") && Value.find(u' ') != StringView::npos) {
    // A dx with blanks is a list of per-character shifts, kept apart from the single DX. The size
    // limit also ends the loop should the parser stop advancing on odd input.
    DXList.clear();
    TStringParser sp(Value);
    while (sp.GetCurrent() != 0 && DXList.size() < 100000) {
      DXList.push_back(float(sp.ReadNum()));
      while (sp.GetCurrent() == u' ') sp.Next();
    }
    // The base class may have read the list as one number. Resetting DX keeps that number from
    // moving the pen as well.
    DX = TMeasure();
  }
  // Every attribute drops the cached layout, since position, shift or font may have changed; the
  // next CalcBoxes rebuilds the pieces.
  BoxesCalculated = false;
}

namespace {

// White space of SVG text: runs of blanks become one space.
String CollapseBlanks(StringView S, bool& LastWasSpace) {
  // LastWasSpace carries over from one text node to the next, so a blank is not doubled across a
  // tspan border: "a " followed by " b" gives "a " and "b".
  String out;
  out.reserve(S.size());
  for (Char c : S) {
    const bool blank = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
    if (blank) {
      if (!LastWasSpace) out += u' ';
      LastWasSpace = true;
    } else {
      out += c;
      LastWasSpace = false;
    }
  }
  return out;
}

// Lays out a text subtree in document order with one pen shared by all nested tspans. LastWasSpace
// starts as true, so blanks at the very start of the text vanish. Pieces and Texts grow together
// and must keep equal length, because Draw uses one index for both.
struct TTextWalk {
  THtDocument* Doc;
  const THtCanvasClass* Cls;
  float PenX = 0, PenY = 0;
  bool LastWasSpace = true;
  std::vector<TSVGTextPiece>& Pieces;
  std::vector<String>& Texts;

  void Walk(TSVGTextElement& E, bool IsRoot) {
    // The root's x, y, dx and dy are already in the pen, set by CalcBoxes; applying them here
    // again would shift the text twice. For a tspan, x and y replace the pen and dx and dy add to
    // it: with the pen at 80, x=10 and dx=5 give 15.
    if (!IsRoot) {
      if (E.HasX) PenX = E.X.FMUnit == TMeasureUnit::muNone ? E.X.Value() : E.X.ToPixels();
      if (E.HasY) PenY = E.Y.FMUnit == TMeasureUnit::muNone ? E.Y.Value() : E.Y.ToPixels();
      if (!E.DX.GetAuto()) PenX += E.DX.Value();
      if (!E.DY.GetAuto()) PenY += E.DY.Value();
    }
    auto* es = dynamic_cast<TElementStyle*>(E.BaseStyle());
    THtFont* font = es ? es->GetFont() : nullptr;
    for (int32_t i = 0; i < E.Count(); ++i) {
      TElement* c = E.Element(i);
      if (auto* t = dynamic_cast<TTextElement*>(c)) {
        String text = CollapseBlanks(t->Content(), LastWasSpace);
        // A node whose blanks were all swallowed gets no piece, so neither list grows.
        if (text.empty()) continue;
        TSVGTextPiece p;
        p.Node = t;
        p.Owner = &E;
        THtTextStyle ts;
        const float w = font && Cls ? Cls->MeasureString(text, font, ts, 1, 1, -1) : 0;
        const float ascent = font ? font->Ascent : 0;
        const float lh = font ? std::max(font->LineHeight, font->Ascent + font->Descent) : 0;
        // PenY is the baseline, so the box starts one ascent above it: y=20 with ascent 12 and
        // line height 15 gives a box from 8 to 23.
        p.R = TRectF{PenX, PenY - ascent, PenX + w, PenY - ascent + lh};
        PenX += w;
        Pieces.push_back(p);
        Texts.push_back(std::move(text));
      } else if (auto* sub = dynamic_cast<TSVGTextElement*>(c)) {
        // A hidden tspan is skipped with its whole subtree and does not move the pen.
        if (DisplayOf(sub) != TDisplayStyle::dsNone) Walk(*sub, false);
      }
    }
  }
};

}  // namespace

void TSVGTextElement::CalcBoxes(TFlow*) {
  if (IsTSpan() || BoxesCalculated) return;
  // Set before the early returns below, so an element without a document or children is not laid
  // out again until an attribute changes.
  BoxesCalculated = true;
  Pieces.clear();
  FTexts.clear();
  THtDocument* d = Document();
  if (!d || Count() == 0) return;
  TTextWalk w{d, d->CanvasClass(), Px(X), Px(Y), true, Pieces, FTexts};
  if (!DX.GetAuto()) w.PenX += DX.Value();
  if (!DY.GetAuto()) w.PenY += DY.Value();
  // The anchor width is measured from here, after dx has been added, and not from the x attribute.
  const float start = w.PenX;
  w.Walk(*this, true);
  // Trailing blank of the whole text.
  if (!FTexts.empty() && !FTexts.back().empty() && FTexts.back().back() == u' ') {
    // The last piece is measured again without its blank, as the blank would push end- and
    // middle-anchored text to the left. The piece stays in both lists even if its text is now
    // empty.
    FTexts.back().pop_back();
    THtTextStyle ts;
    auto* es = dynamic_cast<TElementStyle*>(Pieces.back().Owner->BaseStyle());
    THtFont* font = es ? es->GetFont() : nullptr;
    if (font)
      Pieces.back().R.Right =
          Pieces.back().R.Left + d->CanvasClass()->MeasureString(FTexts.back(), font, ts, 1, 1, -1);
  }
  float width = 0;
  // The furthest right edge counts, since a tspan with its own x may lie left of an earlier piece.
  for (const TSVGTextPiece& p : Pieces) width = std::max(width, p.R.Right - start);
  const TSVGElementStyle* s = SVGStyle();
  // The whole text moves as one block. With start 100 and a furthest right edge of 160 the width
  // is 60, so a middle anchor shifts by -30 and the text spans 70 to 130.
  const float shift = !s                                         ? 0
                      : s->TextAnchor == THtTextAnchor::taEnd    ? -width
                      : s->TextAnchor == THtTextAnchor::taMiddle ? -width / 2
                                                                 : 0;
  // Inverted limits let the first piece set every side through min and max. Without pieces they
  // would remain, hence the reset after the loop.
  GeometryBox = TRectF{2147483648.0f, 2147483648.0f, -2147483648.0f, -2147483648.0f};
  for (TSVGTextPiece& p : Pieces) {
    p.R.Left += shift;
    p.R.Right += shift;
    GeometryBox.Left = std::min(GeometryBox.Left, p.R.Left);
    GeometryBox.Top = std::min(GeometryBox.Top, p.R.Top);
    GeometryBox.Right = std::max(GeometryBox.Right, p.R.Right);
    GeometryBox.Bottom = std::max(GeometryBox.Bottom, p.R.Bottom);
  }
  if (Pieces.empty()) GeometryBox = TRectF{};
}

void TSVGTextElement::Draw(TFlow* Flow, const THtDrawInfo& DI) {
  // Text draws from its `text` element: a tspan's pieces are placed there.
  if (IsTSpan()) return;
  THtDocument* d = Document();
  TSVGElementStyle* s = SVGStyle();
  if (!d || !s || s->Display() == TDisplayStyle::dsNone || Drawing) return;
  Flags.include(EF::efDrawn);
  Flags.include(EF::efCompletelyDrawn);
  const TElement* p = Parent();
  // The parent must have been drawn first, because its calculated opacity is the factor here;
  // without a parent style the document's opacity is used.
  s->CalculatedOpacity =
      s->Opacity() * (p && p->BaseStyle() ? p->BaseStyle()->CalculatedOpacity : d->Opacity);
  if (s->CalculatedOpacity <= 0) return;
  CalcBoxes(Flow);
  if (Pieces.empty()) return;
  // A degenerate transform pushes nothing, so this return has to come before the guard, whose
  // destructor pops the transform.
  if (!ApplyTransform(DI.CX, DI.CY)) return;
  struct TGuard {
    TSVGTextElement* E;
    ~TGuard() {
      E->Drawing = false;
      E->RestoreTransform();
    }
  } guard{this};
  Drawing = true;
  THtCanvas& c = d->Surface();
  for (size_t i = 0; i < Pieces.size(); ++i) {
    const TSVGTextPiece& piece = Pieces[i];
    TSVGBaseElement* owner = piece.Owner;
    TSVGElementStyle* os = owner->SVGStyle();
    if (!os || os->Visibility == TCSSVisibility::cvHidden) continue;
    // CalculatedOpacity already holds this element's own opacity, so only a tspan multiplies in
    // another factor: 0.5 on the text and 0.5 on the tspan give 0.25.
    const float o = s->CalculatedOpacity * (owner == this ? 1.0f : std::min(os->Opacity(), 1.0f));
    // A tspan without a fill of its own paints with its text's brush and box.
    THtBrush* brush = nullptr;
    if (owner != this && !os->Declares(TCSSProperty::cspFill) && !SVGStyle()->FillUrl.empty())
      brush = GetFillBrush(o, GeometryBox);
    else
      brush = owner->GetFillBrush(o, owner == this ? GeometryBox : piece.R);
    THtPen* pen = owner->GetStrokePen(o);
    if (!brush && !pen) continue;
    // The canvas hands out one shared solid brush: a copy keeps the fill when
    // the pen is taken after it.
    std::unique_ptr<THtBrush> own;
    if (brush && brush->Kind == THtBrushKind::hbSolid) {
      own = std::make_unique<THtBrush>(brush->Color());
      brush = own.get();
    }
    auto* es = dynamic_cast<TElementStyle*>(os);
    THtFont* font = es ? es->GetFont() : nullptr;
    if (!font) continue;
    THtTextStyle ts;
    // The text takes the opacity of its element and of the groups around it, as the
    // shapes' brushes do; its fill-opacity goes with the text style.
    ts.Color = TElementStyle::ApplyOpacity(
        os->Fill != 0 && os->Fill != kSVGNone ? os->Fill : os->TextColor(), o);
    ts.Opacity = os->FillOpacity();
    const TSVGTextElement* spacingOf = dynamic_cast<TSVGTextElement*>(owner);
    // The dx list of the text or tspan that directly holds the piece goes to the canvas as
    // character spacing; it is not part of the measured widths.
    TSingleArray spacing;
    if (spacingOf && !spacingOf->DXList.empty())
      spacing.assign(spacingOf->DXList.begin(), spacingOf->DXList.end());
    TRectF r = piece.R;
    // Huge or broken coordinates can overflow to infinity or NaN; such a piece is left out while
    // the others still draw.
    if (!std::isfinite(r.Left) || !std::isfinite(r.Top) || !std::isfinite(r.Right) ||
        !std::isfinite(r.Bottom))
      continue;
    // Left and top keep the piece in place, while the right and bottom edges reach at least to
    // those of the whole text.
    r.Right = std::max(r.Right, GeometryBox.Right);
    r.Bottom = std::max(r.Bottom, GeometryBox.Bottom);
    c.DrawStringEx(FTexts[i], r, font, ts, spacing, brush, pen, 1, -1);
  }
}

bool TSVGTextElement::ContainsPoint(float PX, float PY) {
  // The point arrives in the parent's units and is brought into the element's own space, where the
  // boxes lie.
  TPointF p{PX, PY};
  UntransformPoint(p);
  CalcBoxes(nullptr);
  // The rounded point is tested against the box of the whole text, so gaps between pieces hit too
  // and an edge gains up to half a unit. The unrounded point is then tried on each piece.
  const float x = std::round(p.X), y = std::round(p.Y);
  if (x >= GeometryBox.Left && x <= GeometryBox.Right && y >= GeometryBox.Top &&
      y <= GeometryBox.Bottom)
    return true;
  for (const TSVGTextPiece& piece : Pieces)
    if (p.X >= piece.R.Left && p.X <= piece.R.Right && p.Y >= piece.R.Top && p.Y <= piece.R.Bottom)
      return true;
  return false;
}

void TSVGTextElement::GetStats(TSVGStats& Stats) {
  TSVGBaseElement::GetStats(Stats);
  ++Stats.Texts;
}

// ---------------------------------------------------------------------------------
// Groups

bool TSVGGElement::ContainsPoint(float X, float Y) {
  return TSVGBaseElement::ContainsPoint(X, Y);
}

// ---------------------------------------------------------------------------------
// Image

void TSVGImageElement::ParseAttribute(StringView Param, StringView Value) {
  // The loaded image is dropped only when the address really changes; setting the same value again
  // keeps it. A data: address stays as written, while other links are URL-decoded.
  const String old = Url;
  if (SVGAttrIs(Param, u"src"))
    Url = String(Value);
  else if (SVGAttrIs(Param, u"xlink:href"))
    Url = Value.starts_with(u"data:") ? String(Value) : URLDecode(Value);
  if (Url != old) HI = nullptr;
  TSVGBaseElement::ParseAttribute(Param, Value);
}

void TSVGImageElement::LoadImage() {
  THtDocument* d = Document();
  if (Url.empty() || !d) return;
  HI = d->GetImage(Url, this);
  // Clearing the address after a failure makes later calls return at the first test, so a missing
  // image is not requested at every draw.
  if (!HI) Url.clear();
}

void TSVGImageElement::CalcBoxes(TFlow* Flow) {
  if (DisplayOf(this) == TDisplayStyle::dsNone) return;
  TSVGBaseElement::CalcBoxes(Flow);
  THtDocument* d = Document();
  // With lazy loading the request waits until DrawInline.
  if (!HI && d && !d->LazyImageLoading) LoadImage();
}

// Starts from the image's own size times the zoom, then lets the style override it. With one side
// given, the other follows the image's ratio: a 200x100 image with width 50 gets height 25. With
// both given, the ratio is not kept. Before the image is ready, a side without a style value keeps
// its earlier size.
void TSVGImageElement::UpdateContentSize() {
  const TBaseElementStyle* s = BaseStyle();
  // Outputs decode a picture's bytes at its first use.
  const bool ready = HI && HI->IsLoaded() && HI->Width > 0 && HI->Height > 0;
  if (ready) {
    const float z = s ? s->Zoom : 1;
    ContentWidth = std::round(HI->Width * z);
    ContentHeight = std::round(HI->Height * z);
  }
  if (!s) return;
  const TMeasure w = s->Width(), h = s->Height();
  if (!w.GetAuto()) {
    ContentWidth = w.FMUnit == TMeasureUnit::muNone ? w.Value() : w.ToPixels();
    if (h.GetAuto() && ready) ContentHeight = ContentWidth * HI->Height / HI->Width;
  }
  if (!h.GetAuto()) {
    ContentHeight = h.FMUnit == TMeasureUnit::muNone ? h.Value() : h.ToPixels();
    if (w.GetAuto() && ready) ContentWidth = ContentHeight * HI->Width / HI->Height;
  }
}

void TSVGImageElement::DrawInline(TFlow*, const THtDrawInfo&) {
  THtCanvas* c = Surface();
  const TBaseElementStyle* s = BaseStyle();
  THtDocument* d = Document();
  if (!c || !s || !d) return;
  if (!HI) LoadImage();
  UpdateContentSize();
  // Set even when there is no image, so the geometry box matches the current position and size.
  GeometryBox = TRectF{Px(X), Px(Y), Px(X) + ContentWidth, Px(Y) + ContentHeight};
  if (!HI) return;
  c->DrawImage(HI, GeometryBox, s->CalculatedOpacity);
}

bool TSVGImageElement::ContainsPoint(float X, float Y) {
  // Size and box are computed afresh, so hit testing does not depend on an earlier draw.
  UpdateContentSize();
  GeometryBox =
      TRectF{Px(this->X), Px(this->Y), Px(this->X) + ContentWidth, Px(this->Y) + ContentHeight};
  TPointF p{X, Y};
  UntransformPoint(p);
  return p.X >= GeometryBox.Left && p.X <= GeometryBox.Right && p.Y >= GeometryBox.Top &&
         p.Y <= GeometryBox.Bottom;
}

// ---------------------------------------------------------------------------------
// Use

void TSVGUseElement::ResolveTarget() {
  if (TargetResolved) return;
  // Set before the search, so a reference that fails is not looked up again at each draw.
  TargetResolved = true;
  const THtAttributes* a = Attributes();
  if (!a) return;
  String id;
  for (int32_t i = 0; i < a->Count(); ++i) {
    const String& n = a->GetName(i);
    // Accepts any prefixed name ending in ":href", such as xlink:href, in any case.
    if (n.size() > 5 && SameTextAscii(StringView(n).substr(n.size() - 5), u":href")) {
      const String v = a->GetValue(i).ToString();
      // The first character is dropped as the "#": "#icon" gives "icon". A value of one character
      // or less leaves the id empty and the target null.
      id = v.size() > 1 ? v.substr(1) : String();
      break;
    }
  }
  TSVGElement* root = SVGRoot();
  if (id.empty() || !root) return;
  // The node after the root's last descendant bounds the walk to this root's subtree.
  THtNode* end = root->Last()->NextNode();
  for (THtNode* n = root->NextNode(); n && n != end; n = n->NextNode())
    if (SVGAttr(n, u"id") == id) {
      auto* e = dynamic_cast<TSVGBaseElement*>(n);
      // An ancestor or the element itself is refused, since drawing it would lead straight back
      // here. The first node with the id ends the search even when it is refused.
      if (e && !HasAsParent(e) && e != this) Target = e;
      return;
    }
}

bool TSVGUseElement::TakeInstance() const {
  // The loop runs to the top and keeps the last root found, so nested roots draw on one shared
  // budget. The method is const but lowers the counter held by that root.
  TSVGElement* outermost = nullptr;
  for (TElement* p = Parent(); p; p = p->Parent())
    if (auto* r = dynamic_cast<TSVGElement*>(p)) outermost = r;
  if (!outermost || outermost->UseInstancesLeft <= 0) return false;
  --outermost->UseInstancesLeft;
  return true;
}

void TSVGUseElement::DrawInline(TFlow* Flow, const THtDrawInfo& DI) {
  ResolveTarget();
  THtCanvas* c = Surface();
  TSVGElementStyle* s = SVGStyle();
  // A target already being drawn (a `use` reaching back into what draws it)
  // draws nothing, and past the root's budget of instances nothing more is made.
  if (!Target || !c || !s || Target->Drawing || !TakeInstance()) return;
  TSVGElementStyle* ts = Target->SVGStyle();
  if (!ts) return;
  TSurfaceStateGuard state;
  if (HasX || HasY) {
    state.Save(*c);
    c->TranslateTransform(Px(X), Px(Y));
  }
  // The use's own fill and stroke apply to the target for this draw only.
  const uint32_t oldFill = ts->Fill, oldStroke = ts->Stroke;
  // Only a plain colour is handed down; a `use` filled by a url leaves the target's fill as it is.
  if (s->Declares(TCSSProperty::cspFill) && s->FillUrl.empty()) ts->Fill = s->Fill;
  if (s->Declares(TCSSProperty::cspStroke)) ts->Stroke = s->Stroke;
  // Puts the target's colours back on every way out. The style object is shared with the target's
  // normal drawing and with other instances, which would otherwise inherit this one's colours.
  struct TRestore {
    TSVGElementStyle* S;
    uint32_t F, St;
    ~TRestore() {
      S->Fill = F;
      S->Stroke = St;
    }
  } restore{ts, oldFill, oldStroke};
  Target->Draw(Flow, DI);
}

void TSVGUseElement::AddGeometry(THtPath& Path) {
  ResolveTarget();
  if (!Target || Target->Drawing || Drawing || !TakeInstance()) return;
  // Marks this `use` as busy, so a chain of references that returns to it adds nothing and does
  // not recurse without end.
  Drawing = true;
  Target->AddGeometry(Path);
  Drawing = false;
}

// ---------------------------------------------------------------------------------
// foreignObject

void TSVGForeignObject::ParseAttribute(StringView Param, StringView Value) {
  TElement::ParseAttribute(Param, Value);
  // These attributes become CSS declarations of the same name, while x and y become left and top,
  // which CalcLayout reads back as the position.
  static constexpr StringView kDeclarations[] = {u"display", u"font-size", u"opacity",
                                                 u"transform", u"text-anchor"};
  for (StringView d : kDeclarations)
    if (SVGAttrIs(Param, d)) {
      AddVirtualCSS2(d, Value);
      return;
    }
  if (SVGAttrIs(Param, u"font-family"))
    AddVirtualCSS(u"font-family: '" + String(Value) + u"'");
  else if (SVGAttrIs(Param, u"x"))
    AddVirtualCSS2(u"left", Value);
  else if (SVGAttrIs(Param, u"y"))
    AddVirtualCSS2(u"top", Value);
}

bool TSVGForeignObject::CalcStyle(TCSSStyleSheet& Styles) {
  const bool changed = TElement::CalcStyle(Styles);
  if (TBaseElementStyle* s = BaseStyle()) {
    // Applied after the normal style pass, so a style sheet cannot take the block out of absolute
    // placement.
    s->SetPosition(TElementPosition::epAbsolute);
    s->ZIndex = 0;
  }
  return changed;
}

namespace {

// A `left`/`top` offset in user units; percentages of the root's box side.
float UserOffset(const TMeasure& M, float Side) {
  if (M.GetAuto()) return 0;
  // With a side of 300, 10% gives 30. Auto and values that are not finite give 0, so the box never
  // receives NaN.
  const float v = M.MUnit() == TMeasureUnit::muPercent ? M.Value() * Side / 100 : M.ToPixels();
  return std::isfinite(v) ? v : 0;
}

}  // namespace

bool TSVGForeignObject::CalcLayout() {
  const TBaseElementStyle* s = BaseStyle();
  const TSVGElement* root = nullptr;
  for (const THtNode* p = Parent(); p && !root; p = p->Parent())
    root = dynamic_cast<const TSVGElement*>(p);
  const float w = root ? root->InnerWidth : 0, h = root ? root->InnerHeight : 0;
  const float x = s ? UserOffset(s->Left(), w) : 0, y = s ? UserOffset(s->Top(), h) : 0;
  // The size is read before OuterRect is overwritten: the box moves but keeps its width and
  // height. This must happen before the base layout, which works from the placed box.
  const float width = OuterRect.Width(), height = OuterRect.Height();
  OuterRect = TRectF{x, y, x + width, y + height};
  return TElement::CalcLayout();
}

// ---------------------------------------------------------------------------------
// Definitions

bool TSVGDefsElement::CalcStyle(TCSSStyleSheet& Styles) {
  const bool changed = TSVGBaseElement::CalcStyle(Styles);
  // Forced after the style pass, so no style sheet can make definitions visible.
  if (TBaseElementStyle* s = BaseStyle()) s->SetDisplay(TDisplayStyle::dsNone);
  return changed;
}

// ---------------------------------------------------------------------------------
// Paint servers

namespace {

// Searches the descendants of From in document order, without From itself. The first match wins
// when an id occurs twice, and an empty id finds nothing.
THtNode* FindById(THtNode* From, StringView Id) {
  if (!From || Id.empty()) return nullptr;
  THtNode* end = From->Last()->NextNode();
  for (THtNode* n = From->NextNode(); n && n != end; n = n->NextNode())
    if (SVGAttr(n, u"id") == Id) return n;
  return nullptr;
}

// A coordinate of a linear gradient: a percentage as a fraction, else the number.
float Fraction(StringView V) {
  TMeasure m;
  m.Parse(V);
  if (m.FMUnit == TMeasureUnit::muPercent) return m.Value() / 100;
  return m.Value();
}

// A radial length: a percentage of Base, else pixels.
float RadialLength(StringView V, float Base) {
  TMeasure m;
  m.Parse(V);
  if (m.FMUnit == TMeasureUnit::muPercent) return m.Value() * Base / 100;
  return m.FMUnit == TMeasureUnit::muNone ? m.Value() : m.ToPixels();
}

// The computed style decides when the stop has one; the raw attributes are read only for nodes
// without an SVG style.
uint32_t StopColorOf(THtNode* Stop, float& Opacity) {
  Opacity = 1;
  uint32_t color = 0;
  bool styled = false;
  if (auto* e = dynamic_cast<TSVGBaseElement*>(Stop))
    if (TSVGElementStyle* s = e->SVGStyle()) {
      color = s->StopColor;
      Opacity = s->StopOpacity;
      styled = true;
    }
  if (!styled) {
    bool found = false;
    const String c = SVGAttr(Stop, u"stop-color", &found);
    if (found) {
      const uint32_t v = HTMLColorToAlphaColor(c);
      color = v == 1 ? 0 : v;
    }
    const String o = SVGAttr(Stop, u"stop-opacity", &found);
    if (found) Opacity = float(iStrToFloat(o));
  }
  // The marker for none is not a real colour and must not reach the brush as one.
  if (color == kSVGNone) color = 0;
  return color;
}

}  // namespace

std::unique_ptr<THtBrush> CreateGradientBrush(TSVGBaseElement& Element, const TRectF& Rect,
                                              float Opacity) {
  TSVGElementStyle* s = Element.SVGStyle();
  TSVGElement* root = Element.SVGRoot();
  THtDocument* d = Element.Document();
  // A usable reference needs the "#" and at least one more character.
  if (!s || !root || !d || s->FillUrl.size() < 2) return nullptr;
  THtNode* node = FindById(root, StringView(s->FillUrl).substr(1));
  if (!node) return nullptr;
  std::unique_ptr<THtBrush> brush = d->CanvasClass()->CreateBrush(0);
  // A group holding an image paints with that image.
  for (THtNode* n = node->NextNode(); n && n != node->Last()->NextNode(); n = n->NextNode())
    if (auto* img = dynamic_cast<TSVGImageElement*>(n)) {
      // An image inside a definition may never have been drawn, so it is loaded here. If that
      // fails there is no brush at all.
      if (!img->HI) img->LoadImage();
      if (!img->HI) return nullptr;
      brush->Kind = THtBrushKind::hbImage;
      brush->Image = img->HI;
      return brush;
    }
  const bool radial = SameTextAscii(node->Tag(), u"radialgradient");
  const bool user = SVGAttr(node, u"gradientUnits") == u"userSpaceOnUse";
  bool hasTransform = false;
  const String transform = SVGAttr(node, u"gradienttransform", &hasTransform);
  const THtMatrixData m = hasTransform ? ParseTransformList(transform, s) : THtMatrixData();
  const float bw = Rect.Width(), bh = Rect.Height();
  float x1 = 0, y1 = 0, x2 = 1, y2 = 0, r = 0;
  if (radial) {
    bool has = false;
    float cx = 0, cy = 0, fx, fy;
    String v = SVGAttr(node, u"cx", &has);
    if (has) cx = RadialLength(v, bw);
    v = SVGAttr(node, u"cy", &has);
    if (has) cy = RadialLength(v, bh);
    v = SVGAttr(node, u"fx", &has);
    fx = has ? RadialLength(v, bw) : cx;
    v = SVGAttr(node, u"fy", &has);
    fy = has ? RadialLength(v, bh) : cy;
    v = SVGAttr(node, u"r", &has);
    // The radius takes its percentage from the longer side: 50% on a 200x100 box gives 100.
    if (has) r = RadialLength(v, std::max(bw, bh));
    // Coordinates relative to the box are moved to its corner; in user space they are already
    // absolute.
    if (!user) {
      cx += Rect.Left;
      fx += Rect.Left;
      cy += Rect.Top;
      fy += Rect.Top;
    }
    // The centre is the circle's; the focal point rides along as the offset.
    brush->CreateRadialGradient(fx, fy, cx, cy, cx, cy, r, m);
  } else {
    bool has = false;
    String v = SVGAttr(node, u"x1", &has);
    if (has) x1 = Fraction(v);
    v = SVGAttr(node, u"y1", &has);
    if (has) y1 = Fraction(v);
    v = SVGAttr(node, u"x2", &has);
    if (has) x2 = Fraction(v);
    v = SVGAttr(node, u"y2", &has);
    if (has) y2 = Fraction(v);
    // Degrees run clockwise from straight up: left to right is 90, top to bottom 180, and from
    // (0,0) to (1,1) 135. Level lines are handled apart, which also gives a defined angle when
    // both points coincide.
    float angle;
    if (y1 == y2)
      angle = x2 > x1 ? 90.0f : 270.0f;
    else
      angle = float(std::atan2(double(x2 - x1), double(y1 - y2)) * 180 / M_PI);
    TRectF line;
    // Two equal points give no direction, so the whole box serves as the line.
    if (x1 == x2 && y1 == y2) {
      line = Rect;
    } else if (!user) {
      line =
          TRectF{Rect.Left + bw * x1, Rect.Top + bh * y1, Rect.Left + bw * x2, Rect.Top + bh * y2};
    } else {
      line = TRectF{x1, y1, x2, y2};
    }
    brush->CreateGradient(line, 0, 0, angle, Rect);
    brush->Matrix = m;
  }
  // The stops: those of the gradient the href names, else the gradient's own.
  THtNode* source = node;
  // Only the stops are borrowed; coordinates, units and transform stay those of the referencing
  // gradient. The first attribute present decides, and if its id is not found the gradient's own
  // stops are used.
  for (StringView attr : {StringView(u"xlink:href"), StringView(u"href")}) {
    bool has = false;
    const String ref = SVGAttr(node, attr, &has);
    if (!has) continue;
    // The search covers the whole document, so stops may come from another `svg`, whereas the fill
    // reference itself is resolved within its own root.
    THtNode* top = d;
    if (THtNode* other = ref.size() > 1 ? FindById(top, StringView(ref).substr(1)) : nullptr)
      source = other;
    break;
  }
  std::vector<THtNode*> stops;
  for (int32_t i = 0; i < source->Count(); ++i)
    if (THtNode* n = source->GetNode(i); SameTextAscii(n->Tag(), u"stop")) stops.push_back(n);
  TSingleArray positions(stops.size(), 0.0f);
  TCardinalArray colors(stops.size(), 0u);
  const float fillOpacity = s->FillOpacity();
  for (size_t i = 0; i < stops.size(); ++i) {
    bool has = false;
    const String off = SVGAttr(stops[i], u"offset", &has);
    if (!has) continue;
    float stopOpacity = 1;
    const uint32_t color = StopColorOf(stops[i], stopOpacity);
    // Three factors multiply into the stop's alpha: stop opacity 0.5, fill opacity 0.5 and element
    // opacity 0.8 give 0.2. The brush is therefore valid for this Opacity only.
    colors[i] = TElementStyle::ApplyOpacity(color, stopOpacity * fillOpacity * Opacity);
    TMeasure mo;
    mo.Parse(off);
    if (mo.FMUnit == TMeasureUnit::muPercent) {
      positions[i] = mo.Value() / 100;
    } else if (mo.FMUnit == TMeasureUnit::muNone) {
      positions[i] = mo.Value();
    } else {
      const float len = radial ? brush->Radius : std::max(std::fabs(x2 - x1), std::fabs(y2 - y1));
      const float f = len > 0 ? std::min(mo.ToPixels() / len, 1.0f) : 1.0f;
      positions[stops.size() - 1 - i] = 1 - f;
    }
    // Offsets outside the line are pulled to its ends: 150% becomes 1.
    positions[i] = std::clamp(positions[i], 0.0f, 1.0f);
  }
  brush->SetGradientColors(positions, colors);
  return brush;
}

}  // namespace ht
