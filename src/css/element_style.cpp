#include "css/element_style.h"

#include "css/css_value.h"
#include "css/style_sheet.h"
#include "css/styled_node.h"

namespace ht {

TMeasure TBaseElementStyle::FontSize() const {
  TMeasure m;
  m.Init(const_cast<TBaseElementStyle*>(this));
  m.SetPx(IntFontSize);
  return m;
}

void TBaseElementStyle::ClearProps() {
  FDeclared.fill(nullptr);
  Props.clear();
}

void TBaseElementStyle::SetProps(const TCSSWeightList& List, bool Add) {
  if (!Add) ClearProps();
  TCSSproperties taken;
  const auto& items = List.Items();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const TCSSValue* v = it->FObject;
    const TCSSProperty p = v->Prop();
    if (p == TCSSProperty::cspUnknown || taken.contains(p)) continue;
    taken.include(p);
    Props.include(p);
    FDeclared[size_t(p)] = v;
  }
}

const TCSSValue* TBaseElementStyle::Lookup(TCSSProperty Prop) const {
  const TCSSPropRec* rec = CSSPropById(Prop);
  for (const TBaseElementStyle* s = this; s;) {
    const TCSSValue* v = s->FDeclared[size_t(Prop)];
    if (v && !v->Inherit) return v;
    if (!v && !(rec && rec->Inherited)) return nullptr;
    const TStyledHTMLNode* parent = s->Element ? s->Element->Parent() : nullptr;
    s = parent ? parent->BaseStyle() : nullptr;
  }
  return nullptr;
}

int32_t TBaseElementStyle::EnumOf(TCSSProperty Prop, int32_t Default) const {
  const TCSSValue* v = Lookup(Prop);
  if (!v || v->Tokens.empty()) return Default;
  const uint32_t c = v->Tokens[0].Color;
  return c == kCSSBadKeywordMarker || c == kCSSInheritMarker ? Default : int32_t(c);
}

TDisplayStyle TBaseElementStyle::Display() const {
  return TDisplayStyle(EnumOf(TCSSProperty::cspDisplay, int32_t(TDisplayStyle::dsInline)));
}
TElementPosition TBaseElementStyle::Position() const {
  return TElementPosition(EnumOf(TCSSProperty::cspPosition, int32_t(TElementPosition::epStatic)));
}
TFloat TBaseElementStyle::Float() const {
  return TFloat(EnumOf(TCSSProperty::cspFloat, int32_t(TFloat::fNone)));
}
TListStyleType TBaseElementStyle::ListStyleType() const {
  return TListStyleType(EnumOf(TCSSProperty::cspListStyleType, int32_t(TListStyleType::lstDisk)));
}

TElementOverflow TBaseElementStyle::OverflowX() const {
  return TElementOverflow(EnumOf(TCSSProperty::cspOverflowX, int32_t(TElementOverflow::eoVisible)));
}
TElementOverflow TBaseElementStyle::OverflowY() const {
  return TElementOverflow(EnumOf(TCSSProperty::cspOverflowY, int32_t(TElementOverflow::eoVisible)));
}

bool TBaseElementStyle::HasTransform() const {
  const TCSSValue* v = Declared(TCSSProperty::cspTransform);
  return v && !v->Tokens.empty() && v->Tokens[0].Name != u"none";
}

bool TBaseElementStyle::BackgroundPresent() const {
  const TCSSValue* c = Declared(TCSSProperty::cspBackgroundColor);
  const TCSSValue* i = Declared(TCSSProperty::cspBackgroundImage);
  return (c && !c->Tokens.empty() && c->Tokens[0].Color != 0 && c->Tokens[0].Color != 1 &&
          c->Tokens[0].Color != kCSSInheritMarker) ||
         (i && !i->Tokens.empty() && i->Tokens[0].Name != u"none");
}

uint32_t TBaseElementStyle::BackgroundColor() const {
  const TCSSValue* c = Declared(TCSSProperty::cspBackgroundColor);
  if (!c || c->Tokens.empty()) return 0;
  const uint32_t v = c->Tokens[0].Color;
  return v == 1 || v == kCSSInheritMarker ? 0 : v;
}

uint32_t TBaseElementStyle::Color() const {
  const TCSSValue* v = Lookup(TCSSProperty::cspColor);
  if (v && !v->Tokens.empty() && v->Tokens[0].Color != 1) return v->Tokens[0].Color;
  return Element ? Element->DefaultTextColor() : 0xFF000000u;
}

}  // namespace ht
