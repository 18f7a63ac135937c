// What the form control elements share: the host window they make widgets in,
// the placement of a widget over an element's content box, fonts and the
// focus chain.
#pragma once

#include "layout/document/binding.h"
#include "layout/document/element.h"

namespace ht {

// The host window an element of Doc makes its widgets in: the document's
// Control when there is one, the document is not laid out for print (in
// pages, or for the print medium) and the host is not in design mode; else null.
void* FormWidgetHost(const THtDocument* Doc);

// The element's font size in pixels (16 without a style).
float FormFontSize(const TElement* E);

// Gives the widget the element's font family and size (unscaled pixels),
// where they differ from what it was given last.
void SyncWidgetFont(TElement* E, IHtHostedControl& C);

// The whole point size of the element's font for a framework that sizes fonts
// in device points (the viewport-device widget space): Round(Scale(px x 72 /
// 96)); 0 in any other widget space, or when it is out of range.
int32_t WidgetFontPoints(const TElement* E);

// Gives the widget those points where it has others (nothing when they are 0).
void SyncWidgetPoints(const TElement* E, IHtHostedControl& C);

// The device-pixel bounds of a widget over the element's content box, as wide
// as the content box and Height high: the host's content coordinates for a
// binding that places widgets there (the view's scroll offset taken out), the
// view port's otherwise.
TRectF WidgetBoundsOver(const TElement* E, float Height);

// The device-pixel height of E's widget over its content box: the box's height
// when E's CSS gives it one (the widget fills the box, as a browser draws the
// control), else the widget's own (and the box follows that).
float WidgetHeightOver(const TElement* E, const IHtHostedControl& C);

// Moves the widget to R when its place or size differs by more than a pixel.
// True when it was moved.
bool PlaceWidget(IHtHostedControl& C, const TRectF& R);

// The before-paint walk must reach the element (its ancestors are marked).
void MarkHasWidget(TElement* E);

// :focus on the element and :focus-within on it and every ancestor (or both
// off); the chain restyles.
void SetFocusChain(TElement* E, bool On);

// The widget's height in document pixels.
float WidgetHeightInDocument(const TElement* E, const IHtHostedControl& C);

}  // namespace ht
