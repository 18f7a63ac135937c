// Line elements and the selected-HTML writer of elements.
#include <initializer_list>

#include "core/base/fast_string.h"
#include "core/base/str_utils.h"
#include "core/html/html_encode.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/text_element.h"

namespace ht {

namespace {

using D = TDisplayStyle;

bool TagIn(const TElement* E, std::initializer_list<StringView> Tags) {
  for (StringView t : Tags)
    if (E->Tag() == t) return true;
  return false;
}

bool Inside(const TElement* E, const TElement* A) {
  for (const TElement* x = E; x; x = x->Parent())
    if (x == A) return true;
  return false;
}

D DisplayOf(const TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  return s ? s->Display() : D::dsInline;
}

bool IsInlineLevel(const TElement* E) {
  if (E->IsText()) return true;
  const D d = DisplayOf(E);
  return d == D::dsInline || d == D::dsInlineBlock || d == D::dsInlineFlex || d == D::dsInlineTable;
}

bool IsBlockLevel(const TElement* E) {
  return !IsInlineLevel(E) && DisplayOf(E) != D::dsNone;
}

bool OutOfFlowOrFloated(const TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s || E->IsText()) return false;
  const TElementPosition p = s->Position();
  return p == TElementPosition::epAbsolute || p == TElementPosition::epFixed ||
         p == TElementPosition::epRunning || s->Float() != TFloat::fNone;
}

// The element's containing block (a text run's is found from its parent).
const TStyledHTMLNode* ContainerOf(const TElement* E) {
  if (E->Container) return E->Container;
  const TElement* p = E->Parent();
  for (; p && p->Parent(); p = p->Parent()) {
    const TBaseElementStyle* s = p->BaseStyle();
    if (!s || s->Display() != D::dsInline || s->Float() != TFloat::fNone) break;
  }
  return p;
}

bool IsLineBreakElement(const TElement* E) {
  return E->IsLineBreak() || (E->IsText() && E->Tag() == u"br");
}

}  // namespace

// ---------------------------------------------------------------------------------
// Line elements

bool TElement::IsLineElement() const {
  if (IsText()) return Visible();
  if (!Visible() || OutOfFlowOrFloated(this) || !IsReplacedElement()) return false;
  const TBaseElementStyle* s = BaseStyle();
  if (s && s->Position() != TElementPosition::epStatic &&
      s->Position() != TElementPosition::epRelative)
    return false;
  const D d = DisplayOf(this);
  return d == D::dsInline || d == D::dsInlineBlock || d == D::dsInlineFlex || d == D::dsInlineTable;
}

// ---------------------------------------------------------------------------------
// Selected HTML

String TTextElement::SelectedHTMLText() const {
  const THtDocument* d = Document();
  if (!d) return String();
  const StringView text = Content();
  int32_t from = 1, to = 0;
  if (!SelectedRange(int32_t(Text().size()), from, to)) return String();
  // A template expression goes whole, however much of what it shows is selected.
  if (d->Selection.FullSelected(this) || ShowsParam) return String(text);
  // The selection counts in the laid-out text; the content may be shorter.
  from = std::max(ContentPos(std::max(from, 1)), 1);
  to = std::min(ContentPos(to + 1) - 1, int32_t(text.size()));
  if (to < from) return String();
  return String(text.substr(size_t(from - 1), size_t(to - from + 1)));
}

bool TElement::HasCustomWriters() const noexcept {
  if (TStyledHTMLNode::HasCustomWriters()) return true;
  const THtDocument* d = Document();
  return d && d->SelectedHTMLOnly;
}

void TElement::FastInnerHTML(TFastString& FS) {
  THtDocument* d = Document();
  if (!d || !d->SelectedHTMLOnly) {
    TStyledHTMLNode::FastInnerHTML(FS);
    return;
  }
  const TDocSelection& sel = d->Selection;
  if (!sel.PartiallyInSelection(this)) return;
  if (IsText()) {
    if (IsLineBreakElement(this))
      FS.Add(u"<br/>");
    else
      FS.Add(HTMLEncode(static_cast<const TTextElement*>(this)->SelectedHTMLText()));
    return;
  }
  const TElement* start = sel.RealStartElement();
  const TElement* end = sel.RealEndElement();
  bool keep = false;
  // A link, inline markup or another non-paragraph holding the start keeps its tags.
  if ((IsInlineLevel(this) || !TagIn(this, {u"p", u"div", u"td", u"th", u"tr"})) &&
      start->Parent() == this)
    keep = true;
  // Paragraphs when the selection spans blocks, or they are wholly in it.
  if (!keep && TagIn(this, {u"p", u"li", u"blockquote"}) &&
      (ContainerOf(start) != ContainerOf(end) || sel.FullSelected(this)))
    keep = true;
  // Tables holding an end of a cell range, and their columns.
  if (!keep && sel.CellMode &&
      ((Tag() == u"table" &&
        (Inside(sel.StartElement(), this) || Inside(sel.EndElement(), this))) ||
       Tag() == u"col"))
    keep = true;
  // A block that only reaches the selection's end at its first line writes nothing.
  if (!sel.CellMode && IsBlockLevel(this) && !IsReplacedElement() && sel.RealEndPos() <= 1)
    if (const TElement* next = NextLineElement();
        next && Inside(next, this) && next->Index >= end->Index)
      return;
  if (!keep && (!sel.FullSelected(this) || this == d->Body()) &&
      !TagIn(this, {u"span", u"b", u"i", u"u", u"s"})) {
    for (int32_t i = 0; i < Count(); ++i)
      if (auto* c = dynamic_cast<THtmlNode*>(GetNode(i))) c->FastInnerHTML(FS);
    return;
  }
  TStyledHTMLNode::FastInnerHTML(FS);
}

String THtDocument::GetSelectedHTML() {
  if (Selection.Empty() || !BodyElement) return String();
  if (IndexesStale) RecalcIndexes();
  struct Reset {
    bool& Flag;
    ~Reset() { Flag = false; }
  } reset{SelectedHTMLOnly};
  SelectedHTMLOnly = true;
  return BodyElement->GetInnerHTML();
}

}  // namespace ht
