// TStyledHTMLNode: the HTML node that carries a style: its class list (kept as
// lower-cased names with their hashes for selector matching), its computed-style
// object, and the hooks through which lengths reach the layout engine (viewport,
// pixel scale, root element). The layout engine's element derives from it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/geometry.h"
#include "core/html/html_node.h"
#include "css/element_style.h"

namespace ht {

struct TCSSClassRec {
  String s;           // lower case, trimmed
  uint32_t hash = 0;  // CalcRSHash(s)
};
using TClassesArray = std::vector<TCSSClassRec>;

class TStyledHTMLNode : public THtmlNode {
  HT_NODE_CLASS(TStyledHTMLNode);

 public:
  TStyledHTMLNode() noexcept = default;
  ~TStyledHTMLNode() override;

  TStyledHTMLNode* Parent() const noexcept {
    return static_cast<TStyledHTMLNode*>(THtNode::Parent());
  }

  TBaseElementStyle* BaseStyle() const noexcept { return FStyle.get(); }
  void SetBaseStyle(std::unique_ptr<TBaseElementStyle> Value);
  // The element's current pseudo-class set (empty without a style).
  TCSSPseudo CurrentPC() const noexcept { return FStyle ? FStyle->CurrentPC : TCSSPseudo(); }

  // The class names, lower-cased, with their hashes.
  const TClassesArray& ClassHashes() const noexcept { return FClassHashes; }
  // Rebuilds ClassHashes from the "class" attribute.
  void UpdateClassHashes();

  bool SetAttribute(StringView Name, String Value) override;
  void ParseAttributes(THtmlParser& Parser) override;
  using THtmlNode::ParseAttributes;

  // --- hooks of the layout engine
  // The rectangle vw and vh lengths measure against: here the node's OuterRect.
  virtual const TRectF* ViewportRect() const;
  // Device pixels per CSS pixel: 1 here.
  virtual float PixelScale() const;
  // The nearest ancestor tagged "html", else the topmost ancestor (the node itself
  // without parent).
  virtual TStyledHTMLNode* HtmlRoot() const;
  // Creates the style object (NewStyleObject) and links it to the node.
  virtual void CreateStyle();
  // The style object a node of this class uses.
  virtual std::unique_ptr<TBaseElementStyle> NewStyleObject() const;

  // The margin box in pixels, set by layout.
  TRectF OuterRect;

 protected:
  std::unique_ptr<TBaseElementStyle> FStyle;
  TClassesArray FClassHashes;
};

}  // namespace ht
