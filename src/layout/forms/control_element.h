// The "control" element: a framework widget placed in the document's layout.
//
// The element takes its widget from the host window's children by its "name",
// else from the document's OnCreateControl, else makes an instance of the
// class its "type" names, when the host allows that class (the binding's
// registry of host classes; form widget kinds are not classes and are never
// made here, nor is any component text of the element's content read). The
// widget is sized by the CSS width and height, gets the attributes that name
// properties the host lets markup set, and the element's font size in points.
// The element is a replaced inline-block box of the widget's size whose
// content is never laid out; before each paint the widget is moved over the
// element's content box and shown, and it is hidden whenever the element is
// not displayed. Paged output (printing) makes no widget.
#pragma once

#include <memory>

#include "layout/document/element.h"

namespace ht {

class TControlElement : public TElement {
  HT_NODE_CLASS(TControlElement);

 public:
  TControlElement() noexcept;
  ~TControlElement() override;

  // Whether the widget goes with the element (one made by the element or given
  // by OnCreateControl); a widget found among the host's children by name stays.
  bool OwnsControl = false;
  // The hosted widget; none until the first box building on a hosted, unpaged
  // document.
  std::unique_ptr<IHtHostedControl> Control;
  // The "name" attribute.
  String Name;
  // The height the widget is given before the canvas scale, where widgets sit
  // in viewport device pixels: the CSS height when given, else the widget's
  // own height when first seen; -1 until known.
  int32_t FControlHeight = -1;

  // The inherited handling; "name" also sets Name.
  void ParseAttribute(StringView Param, StringView Value) override;
  bool IsReplacedElement() const override { return true; }
  // The widget's size in CSS pixels, rounded (no ratio); false without a widget.
  bool HasIntrinsicSize(float& W, float& H, bool& HasRatio) override;
  // As any element; an inline control then becomes an inline-block.
  bool CalcStyle(TCSSStyleSheet& Styles) override;
  using TElement::CalcStyle;
  // Makes the widget once (not on paged output), then builds the one run of a
  // replaced box; the content is never laid out.
  void CalcBoxes(TFlow* Flow) override;
  // The content (such as component text) is not drawn.
  void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) override;
  // Before a paint: the widget over the content box (moved only when it is
  // more than 1 pixel off), shown.
  void UpdateControlPositions(bool Shown) override;
  // The widget is hidden.
  void UpdateHostedControls() override;
  // The current values of the widget's properties go into their attributes
  // first, so that the markup carries what the user changed.
  void FastInnerHTML(TFastString& FS) override;
  bool HasCustomWriters() const noexcept override { return true; }

  // The widget from the host's children, OnCreateControl or the host's class.
  void CreateControl();
  // The widget's scale and its font size in points from the element's font
  // (scaled by the canvas where widgets sit in viewport device pixels); then
  // FControlHeight from the widget's height when still unknown.
  void SyncControlFont();
  // Every attribute naming a property the widget lets markup set takes the
  // property's current value.
  void StoreControlProperties();
};

}  // namespace ht
