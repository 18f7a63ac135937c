#include "css/styled_node.h"

#include "core/base/hash.h"

namespace ht {

HT_NODE_CLASS_IMPL(TStyledHTMLNode, THtmlNode)

TStyledHTMLNode::~TStyledHTMLNode() = default;

void TStyledHTMLNode::SetBaseStyle(std::unique_ptr<TBaseElementStyle> Value) {
  FStyle = std::move(Value);
  if (FStyle) FStyle->Element = this;
}

void TStyledHTMLNode::UpdateClassHashes() {
  FClassHashes.clear();
  const String cls = GetAttribute(u"class");
  size_t i = 0;
  while (i < cls.size()) {
    while (i < cls.size() && cls[i] <= 32) ++i;
    const size_t start = i;
    while (i < cls.size() && cls[i] > 32) ++i;
    if (i > start) {
      TCSSClassRec r;
      r.s = AsciiLower(StringView(cls).substr(start, i - start));
      r.hash = CalcRSHash(r.s);
      FClassHashes.push_back(std::move(r));
    }
  }
}

bool TStyledHTMLNode::SetAttribute(StringView Name, String Value) {
  const bool isClass = Name == u"class";
  const bool r = THtmlNode::SetAttribute(Name, std::move(Value));
  if (isClass) UpdateClassHashes();
  return r;
}

void TStyledHTMLNode::ParseAttributes(THtmlParser& Parser) {
  THtmlNode::ParseAttributes(Parser);
  UpdateClassHashes();
}

const TRectF* TStyledHTMLNode::ViewportRect() const {
  return &OuterRect;
}

float TStyledHTMLNode::PixelScale() const {
  return 1.0f;
}

TStyledHTMLNode* TStyledHTMLNode::HtmlRoot() const {
  const TStyledHTMLNode* top = this;
  for (TStyledHTMLNode* p = Parent(); p; p = p->Parent()) {
    if (p->Tag() == u"html") return p;
    top = p;
  }
  return const_cast<TStyledHTMLNode*>(top);
}

void TStyledHTMLNode::CreateStyle() {
  SetBaseStyle(NewStyleObject());
}

std::unique_ptr<TBaseElementStyle> TStyledHTMLNode::NewStyleObject() const {
  return std::make_unique<TBaseElementStyle>();
}

}  // namespace ht
