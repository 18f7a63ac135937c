// TStyledHTMLNode: the HTML node that carries a style: its class list (kept as
// lower-cased names with their hashes for selector matching), its inline and
// programmatic CSS, the presentational HTML attributes turned into CSS, its
// computed-style object, element flags, CSS counters and the flow tests the
// cascade and the layout engine ask. The layout engine's element derives from it
// and overrides the hooks through which lengths and styles reach the layout
// (viewport, pixel scale, container, style class).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/enum_set.h"
#include "core/base/geometry.h"
#include "core/html/html_node.h"
#include "css/css_enums.h"
#include "css/css_selector.h"
#include "css/element_style.h"

namespace ht {

class TCSSStyleSheet;
class TCSSSection;
class TBlockFloats;
class THtNodeList;
class IHtNodeList;

enum class TElementFlag : uint8_t {
  efDrag,
  efDragMoved,
  efHasFloatElements,
  efHasAnimatedImages,
  efHSizeTracking,
  efVSizeTracking,
  efPBBeforeProcessed,
  efPBAfterProcessed,
  efPBInsideProcessed,
  efDrawn,
  efCompletelyDrawn,
  efSelfStyleProcessed,
  efDesignerSelected,
  efChecked,
  efMultiClass,
  efLineBreak,
  efNeedRecalc,
  efHasBlockElements,
  efHasBackground,
  efHasBorder,
  efVisible,
  efStyleCalculated,
  efHasCounters,
  efHasOutOfFlowElements,
  efText,
  efSpellChecked,
  efDestroying,
  efStackingContext,
  efTableCell,
  efVertical,
  efVMProcessed,
  efHasOverflow,
  efPseudoCalculated,
  // An inline box placed absolutely, made a block by the style pass: its static
  // position is still an inline box's.
  efBlockified
};
using TElementFlags = EnumSet<TElementFlag, 64>;

// What is known of an element's sizes: "Fixed" follows from its own style,
// "Definite" is known once its container's size is (every Fixed flag comes with its
// Definite flag). OuterDelta is the sum of the horizontal margins, borders and
// paddings, OuterVDelta the vertical sum.
enum class TCSSSizeFlag : uint8_t {
  sfFixedWidth,
  sfDefiniteWidth,
  sfFixedOuterDelta,
  sfDefiniteOuterDelta,
  sfFixedMinWidth,
  sfDefiniteMinWidth,
  sfFixedMaxWidth,
  sfDefiniteMaxWidth,
  sfFixedHeight,
  sfDefiniteHeight,
  sfFixedOuterVDelta,
  sfDefiniteOuterVDelta,
  sfFixedMinHeight,
  sfDefiniteMinHeight,
  sfFixedMaxHeight,
  sfDefiniteMaxHeight,
  sfGrowToContainer
};
using TCSSSizeFlags = EnumSet<TCSSSizeFlag, 32>;

struct TCSSCounter {
  String Name;
  int32_t Value = 0;
};

class TStyledHTMLNode : public THtmlNode {
  HT_NODE_CLASS(TStyledHTMLNode);

 public:
  TStyledHTMLNode() noexcept;
  ~TStyledHTMLNode() override;

  TStyledHTMLNode* Parent() const noexcept {
    return static_cast<TStyledHTMLNode*>(THtNode::Parent());
  }

  TBaseElementStyle* BaseStyle() const noexcept { return FStyle.get(); }
  void SetBaseStyle(std::unique_ptr<TBaseElementStyle> Value);
  // The element's current pseudo-class set (empty without a style).
  TCSSPseudo CurrentPC() const noexcept { return FStyle ? FStyle->CurrentPC : TCSSPseudo(); }

  // --- classes
  const TElementClassList& ClassHashes() const noexcept { return FClassHashes; }
  // Rebuilds ClassHashes from the "class" attribute (split at spaces only when the
  // element has efMultiClass).
  void UpdateClassHashes();
  bool HasClass(StringView CSSClass) override;
  void AddClass(StringView CSSClass) override;
  void RemoveClass(StringView CSSClass) override;
  void SetStyleClass(StringView Value) override;

  // --- attributes
  // The inherited setter; on a change the attribute is turned into CSS
  // (ParseAttribute), then UpdatePseudoClasses and StyleChanged(false).
  bool SetAttribute(StringView Name, StringView Value) override;
  void ParseAttributes(THtmlParser& Parser) override;
  using THtmlNode::ParseAttributes;
  // Presentational attributes to CSS (align, bgcolor, width, font size, ...).
  virtual void ParseAttribute(StringView Param, StringView Value);

  // --- inline and programmatic CSS
  void CSS(StringView Value) override;
  void AddVirtualCSS(StringView Css);
  void AddVirtualCSS2(StringView CSSName, StringView CSSValue);
  // Files presentational declarations in the own sheet (after a change of them).
  void AddPresentationalCSS(StringView Css);
  void AddCSS(StringView Css, bool UpdateStyleAttr, uint32_t AWeight);
  void ClearCSS(StringView PropName, bool UpdateStyleAttr);
  void AddCSSRecursive(StringView Css, bool UpdateStyleAttr);
  void ClearCSSRecursive(StringView PropName, bool UpdateStyleAttr);
  void UniqueSelfStyle();
  virtual void DropSelfStyleSheet();
  void SetOuterHTML(String Value) override;
  const String& VirtualSelfStyle() const noexcept;
  // Builds SelfStyleSheet from the programmatic CSS and the "style" attribute when
  // efSelfStyleProcessed is not set (the style pass's first step).
  void SettleSelfStyleSheet();
  // Empties the style for a new style pass (the snapshot of previous values stays).
  virtual void ResetStyle();

  // --- flags, counters
  void SetFlag(TElementFlag Flag, bool Value, bool RecursiveUp, bool RecursiveDown,
               TStyledHTMLNode* StopElement);
  virtual void StyleChanged(bool ForceRecalc);
  bool Visible() const { return Flags.contains(TElementFlag::efVisible); }
  bool IsLineBreak() const { return Flags.contains(TElementFlag::efLineBreak); }
  void SetCounter(StringView Name, int32_t Value);
  // Adds Step to the nearest counter Name in scope (the node's own, then its
  // previous siblings', then the same up the ancestors); the value saturates at
  // the ends of the 32-bit range. Nothing when no counter is in scope.
  void IncrementCounter(StringView Name, int32_t Step = 1);
  static String CounterToText(TListStyleType ListStyle, int32_t Value);
  static String IntToRoman(int32_t Value);
  static int32_t HtmlFontSizeToPx(StringView Value);
  static THAlign HAlignFromText(StringView Text);

  // --- text and parsing
  String GetInnerText() override;
  bool HasCustomWriters() const noexcept override { return FStyle != nullptr; }
  THtmlNode* InternalParse(THtmlParser& Parser) override;

  // --- selector queries (descendants only, document order)
  std::shared_ptr<IHtNodeList> GetJQueryList(StringView Query, bool FirstOnly) override;
  std::shared_ptr<IHtNodeList> JQuery(StringView Query, bool FirstOnly = false) const;
  // Calls Proc for each matching descendant until it clears its flag.
  void JQuery(StringView Query, const THtNodeProcRef& Proc) const;
  void FindBySelectors(const TCSSSection& Selectors, THtNodeList& List, bool FirstOnly) const;
  bool ForEachBySelectors(const TCSSSection& Selectors, const THtNodeProcRef& Proc) const;

  // --- structure and flow
  virtual TStyledHTMLNode* FindContainer();
  virtual void ContainerChanged() {}
  String Lang() const;
  bool OutofFlow() const;
  bool InFlow() const;
  bool IsBlock() const;
  bool IsBlockOrInlineBlock() const;
  bool IsBlockContainer() const;
  bool IsAbsoluteContainer() const;
  TStyledHTMLNode* BlockContainer() const;
  TStyledHTMLNode* NearestBlockParent() const;
  TStyledHTMLNode* OffsetParent() const;
  bool InFixedContext() const;
  bool InAbsoluteContext() const;
  TStyledHTMLNode* FirstNonEmptyChild() const;
  TStyledHTMLNode* LastNonEmptyChild() const;
  // The background colour of the nearest node with a background (0 at the first
  // block without one).
  uint32_t BackgroundColor() const;
  bool SameLine(const TStyledHTMLNode* E) const;
  // The declared height in whole pixels.
  virtual int32_t StyleHeight() const;
  // Position in document and surface coordinates: supplied by the layout engine.
  virtual float GetRealLeft() const { return 0; }
  virtual float GetRealTop() const { return 0; }
  virtual float GetSurfaceLeft() const { return GetRealLeft(); }
  virtual float GetSurfaceTop() const { return GetRealTop(); }
  // One HTML line per node of the subtree (tag, class, id, content, position and
  // outer rectangle), indented by Offset and two more spaces per level.
  void DebugPrint(StringView Offset, std::vector<String>& L) const;
  virtual int32_t StartLine() const { return 0; }
  virtual int32_t EndLine() const { return 0; }
  // A text run of the layout (its element class marks itself efText when made).
  bool IsText() const { return Flags.contains(TElementFlag::efText); }
  virtual bool IsReplacedElement() const { return false; }

  // --- hooks of the layout engine
  virtual const TRectF* ViewportRect() const;
  // The document's page width and height in pixels (percentage bases of the root).
  virtual const float* PageWidthRef() const { return nullptr; }
  virtual const float* PageHeightRef() const { return nullptr; }
  virtual float PixelScale() const;
  virtual TStyledHTMLNode* HtmlRoot() const;
  virtual void CreateStyle();
  virtual std::unique_ptr<TBaseElementStyle> NewStyleObject() const;
  virtual void UpdatePseudoClasses() {}
  virtual String ResolveContentText(StringView Text) { return String(Text); }
  virtual String DefaultFontFamily() const { return u"Arial"; }
  // The advance of the digit zero per em of the element's font (the ch unit):
  // half an em where no font can be measured.
  virtual float ZeroAdvancePerEm() const { return 0.5f; }
  virtual THAlign DefaultTextAlign() const { return THAlign::thStart; }
  virtual uint32_t DefaultBorderColor() const { return 0xFF808080u; }
  virtual uint32_t DefaultTextColor() const { return 0xFF000000u; }
  // The user-set width and height of the document's root element (0 for every
  // other element); a non-zero user width fixes the width.
  virtual int32_t GetUserWidth() const { return 0; }
  virtual int32_t GetUserHeight() const { return 0; }
  virtual void SetUserWidth(int32_t) {}
  virtual void SetUserHeight(int32_t) {}
  // The rounded width / height of the shown vertical / horizontal scroll bar, else 0.
  virtual int32_t VScrollBarWidth() const { return 0; }
  virtual int32_t HScrollBarHeight() const { return 0; }
  virtual float MinContentWidth() const { return 0; }
  virtual float MaxContentWidth() const { return 0; }

  // --- box metrics (the used edges, rectangles and size flags)
  // Takes the used margins (horizontal only), paddings and border widths from the
  // style; vertical writing turns them.
  void CalcEdges();
  // Reads again the paddings and border widths that depend on the container.
  void CalcRelativeEdges();
  TRectF BorderRect() const;
  TRectF PaddingRect() const;
  virtual TRectF InnerRect() const;
  // The box of one line of the element; the border box here.
  virtual TRectF Rects(int32_t Line) const;
  void OffsetRects(float dx, float dy);
  float CalcWidth() const { return OuterRect.Right - OuterRect.Left; }
  float CalcHeight() const { return OuterRect.Bottom - OuterRect.Top; }
  // InnerWidth and InnerHeight from OuterRect and the edges.
  virtual void CalcRects();
  float PageX() const;
  float PageY() const;
  float LeftDelta() const;
  float TopDelta() const;
  float RightDelta() const;
  float BottomDelta() const;
  float InnerDeltaX() const;
  float InnerDeltaY() const;
  float OuterDeltaX() const;
  float OuterDeltaY() const;
  // Size limits in whole pixels; no maximum is kMaxCSSSize.
  float MinWidth() const;
  float MaxWidth() const;
  float MinHeight() const;
  float MaxHeight() const;
  // Whether the width / height depends on the container.
  virtual bool RelativeWidth() const;
  bool RelativeHeight() const;
  // Marks this node and its containers up to the first fixed width as growing
  // with their container.
  void GrowtoContainer();
  // The number of columns (at least 1).
  int32_t ColumnCount() const;
  // Side 0 top, 2 bottom (CanCollapseMargin); 0 top, 1 right, 2 bottom, 3 left
  // (BlockMarginSet).
  bool CanCollapseMargin(int32_t Side) const;
  // An in-flow child whose parent's style is a flex container, by the styles
  // alone (a formatting context of its own). The layout's IsLaidOutFlexItem
  // asks whether its container lays it out in flex lines now.
  bool IsStyledFlexItem() const;
  bool BlockMarginSet(int32_t Side) const;
  // Which sizes the element's own style fixes and which its container's size
  // makes definite.
  void CalcSizeFlags(bool Reset);
  // X - Value for a right-to-left element, X + Value otherwise.
  void RTLInc(float& X, float Value) const { X = RTL() ? X - Value : X + Value; }
  static constexpr float kMaxCSSSize = 1073741824.0f;

  // --- floats
  // The float map of this block, or nullptr before its first use.
  TBlockFloats* FloatMap() const noexcept;
  // The float map, created on first use.
  TBlockFloats& GetFloatMap();
  // How far left / right floats reach in between y1 and y2 (0 without a map).
  float GetLeft(float y1, float y2) const;
  float GetRight(float y1, float y2) const;
  // The height below which the left / right floats end (0 without a map).
  float GetLeftClearTop(const TStyledHTMLNode* LastElement) const;
  float GetRightClearTop(const TStyledHTMLNode* LastElement) const;

  // The element's own sheet (its style attribute and the CSS of its
  // presentational attributes), or null; kept in the side record.
  const std::shared_ptr<TCSSStyleSheet>& SelfStyleSheet() const noexcept;
  void SetSelfStyleSheet(std::shared_ptr<TCSSStyleSheet> Value);
  // Page breaks inside this element are not avoided (its page-break-inside and its
  // ancestors' are not read). It and SizeFlags come first: they fill the end of
  // the node part.
  bool FIgnorePageBreakInside = false;
  TCSSSizeFlags SizeFlags;
  TElementFlags Flags;
  // The counters the element resets, in the order they were set.
  const std::vector<TCSSCounter>& Counters() const noexcept;
  TStyledHTMLNode* Container = nullptr;
  // The ::before and ::after pseudo-elements, or null (owned, kept in the side
  // record; their Parent is this node, but they are not in its child list).
  TStyledHTMLNode* PseudoBefore() const noexcept;
  TStyledHTMLNode* PseudoAfter() const noexcept;
  // The place of ::after (After) or ::before, made on first use: for making or
  // freeing one.
  std::unique_ptr<TStyledHTMLNode>& PseudoSlot(bool After);
  // Frees both pseudo-elements.
  void ResetPseudoElements() noexcept;
  TRectF OuterRect;
  float MarginTop = 0, MarginRight = 0, MarginBottom = 0, MarginLeft = 0;
  float BorderTop = 0, BorderRight = 0, BorderBottom = 0, BorderLeft = 0;
  float PaddingTop = 0, PaddingBottom = 0;
  // Used left and right padding as computed from the style; the accessors swap
  // them for right-to-left elements.
  float FPaddingLeft = 0, FPaddingRight = 0;
  float PaddingLeft() const { return RTL() ? FPaddingRight : FPaddingLeft; }
  float PaddingRight() const { return RTL() ? FPaddingLeft : FPaddingRight; }
  bool RTL() const { return FStyle && FStyle->CalculatedDirection == TCSSDirection::cdRTL; }
  float InnerWidth = 0;
  float InnerHeight = 0;

 protected:
  std::unique_ptr<TBaseElementStyle> FStyle;
  TElementClassList FClassHashes;
  // Runs ParseAttribute over the attributes in list order.
  void ApplyAttributesAsCSS();

 private:
  // What few elements carry, made on first write (every element of a long
  // table would otherwise keep them empty): its own sheet, the CSS its
  // presentational attributes give, the counters it resets, its float map, its
  // pseudo-elements.
  struct TStyledRare {
    std::unique_ptr<TStyledHTMLNode> Before;
    std::unique_ptr<TStyledHTMLNode> After;
    std::shared_ptr<TCSSStyleSheet> SelfStyleSheet;
    String VirtualSelfStyle;
    std::vector<TCSSCounter> Counters;
    std::unique_ptr<TBlockFloats> FloatMap;
    ~TStyledRare();
  };
  std::unique_ptr<TStyledRare> FStyledRare;
  TStyledRare& StyledRare();
  // Snapshots and drops the declarations before the own sheet changes.
  void ForgetDeclarations();
};

inline TStyledHTMLNode* TStyledHTMLNode::PseudoBefore() const noexcept {
  return FStyledRare ? FStyledRare->Before.get() : nullptr;
}

inline TStyledHTMLNode* TStyledHTMLNode::PseudoAfter() const noexcept {
  return FStyledRare ? FStyledRare->After.get() : nullptr;
}

}  // namespace ht

HT_ENUM_NAMES(ht::TElementFlag, u"efDrag", u"efDragMoved", u"efHasFloatElements",
              u"efHasAnimatedImages", u"efHSizeTracking", u"efVSizeTracking",
              u"efPBBeforeProcessed", u"efPBAfterProcessed", u"efPBInsideProcessed", u"efDrawn",
              u"efCompletelyDrawn", u"efSelfStyleProcessed", u"efDesignerSelected", u"efChecked",
              u"efMultiClass", u"efLineBreak", u"efNeedRecalc", u"efHasBlockElements",
              u"efHasBackground", u"efHasBorder", u"efVisible", u"efStyleCalculated",
              u"efHasCounters", u"efHasOutOfFlowElements", u"efText", u"efSpellChecked",
              u"efDestroying", u"efStackingContext", u"efTableCell", u"efVertical",
              u"efVMProcessed", u"efHasOverflow", u"efPseudoCalculated", u"efBlockified");
HT_ENUM_NAMES(ht::TCSSSizeFlag, u"sfFixedWidth", u"sfDefiniteWidth", u"sfFixedOuterDelta",
              u"sfDefiniteOuterDelta", u"sfFixedMinWidth", u"sfDefiniteMinWidth",
              u"sfFixedMaxWidth", u"sfDefiniteMaxWidth", u"sfFixedHeight", u"sfDefiniteHeight",
              u"sfFixedOuterVDelta", u"sfDefiniteOuterVDelta", u"sfFixedMinHeight",
              u"sfDefiniteMinHeight", u"sfFixedMaxHeight", u"sfDefiniteMaxHeight",
              u"sfGrowToContainer");
