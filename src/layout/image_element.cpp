/*
 * Turns an element's source attributes into a picture that the document's image lookup supplies.
 * ParseAttribute puts the address into FUrl and drops the held picture when it differs; LoadSource
 * hands FUrl to the document and keeps the result in HI. Data URLs also leave their head in
 * InlinePrefix, which Embedded reads back.
 */
#include "layout/image_element.h"

#include "canvas/canvas.h"
#include "canvas/drawing_objects.h"
#include "core/encoding/url.h"
#include "css/element_style.h"

namespace ht {

HT_NODE_CLASS_IMPL(TImageElement, TElement)

namespace {

bool StartsWithData(StringView S) {
  const String t = TrimLeft(S);
  return t.size() >= 5 && SameTextAscii(StringView(t).substr(0, 5), u"data:");
}

// Percent escapes decoded; a "+" stays a plus sign (it is no space in a path).
String DecodeSource(StringView S) {
  String t = TrimLeft(S);
  if (StartsWithData(t)) return t;
  String escaped;
  escaped.reserve(t.size());
  for (Char c : t) {
    // Escaped first so that decoding gives the plus back: "a+b%20c" becomes "a%2Bb%20c", then "a+b
    // c".
    if (c == u'+')
      escaped += u"%2B";
    else
      escaped += c;
  }
  return URLDecode(escaped);
}

}  // namespace

void TImageElement::SetUrl(StringView Value) {
  FUrl = String(Value);
  SetAttr(u"src", FUrl);
}

void TImageElement::ParseAttribute(StringView Param, StringView Value) {
  const String old = FUrl;
  if (Param == u"src" || Param == u"xlink:href") {
    FUrl = DecodeSource(Value);
    if (Param == u"src" && FUrl.size() < 1000) SetContent(FUrl);
  } else if (Param == u"hspace") {
    AddVirtualCSS(u"margin-left: " + String(Value) + u"px;margin-right: " + String(Value) + u"px;");
  } else if (Param == u"vspace") {
    AddVirtualCSS(u"margin-top: " + String(Value) + u"px;margin-bottom: " + String(Value) + u"px;");
  }
  // The prefix must go with the picture, or Embedded would stay true for an ordinary address.
  if (FUrl != old && HI) {
    HI = nullptr;
    InlinePrefix.clear();
    if (THtDocument* d = Document()) d->NeedRecalc = true;
  }
  TElement::ParseAttribute(Param, Value);
}

void TImageElement::LoadSource() {
  if (FUrl.empty() && !Content().empty()) FUrl = TrimLeft(Content());
  if (FUrl.empty()) return;
  THtDocument* d = Document();
  if (!d) return;
  const bool urlOnly =
      d->CanvasClass() && d->CanvasClass()->GetFlags().contains(THtCanvasFlag::hcfSupportsImageRef);
  HI = d->GetImage(FUrl, this, urlOnly);
  if (!HI) {
    // With the address emptied, a later call starts again from the content, if there is any.
    FUrl.clear();
  } else if (Embedded()) {
    const size_t comma = FUrl.find(u',');
    // "data:image/png;base64,AAAA" leaves "data:image/png;base64,"; without a comma the whole
    // address is kept.
    InlinePrefix = comma == String::npos ? FUrl : FUrl.substr(0, comma + 1);
    if (THtAttributes* a = Attributes()) a->ClearAttr(u"src");
  }
}

bool TImageElement::Loaded() const {
  return HI && HI->LoadState.load() == 2;
}

bool TImageElement::Embedded() const {
  return !InlinePrefix.empty() || StartsWithData(FUrl);
}

bool TImageElement::CalcStyle(TCSSStyleSheet& Styles) {
  const bool changed = TElement::CalcStyle(Styles);
  // This must follow the base call, which works out the display value; the switch is not reported
  // in the result.
  if (TBaseElementStyle* s = BaseStyle(); s && s->Display() == TDisplayStyle::dsInline)
    s->SetDisplay(TDisplayStyle::dsInlineBlock);
  return changed;
}

}  // namespace ht
