// Small questions the inline layout asks of elements and their styles.
#pragma once

#include <initializer_list>

#include "css/element_style.h"
#include "layout/document/element.h"

namespace ht {

// The display of an element (text runs are inline).
inline TDisplayStyle DisplayOf(const TElement* E) {
  const TBaseElementStyle* s = E && !E->IsText() ? E->BaseStyle() : nullptr;
  return s ? s->Display() : TDisplayStyle::dsInline;
}

// E has a style and is displayed (its display is not none).
inline bool Displayed(const TElement* E) {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s && s->Display() != TDisplayStyle::dsNone;
}

inline bool OneOf(TDisplayStyle V, std::initializer_list<TDisplayStyle> L) {
  for (TDisplayStyle d : L)
    if (d == V) return true;
  return false;
}

// Displays laid out as one atomic box inside a line.
inline bool IsAtomicDisplay(TDisplayStyle D) {
  using S = TDisplayStyle;
  return D == S::dsInlineBlock || D == S::dsTableCell || D == S::dsInlineFlex ||
         D == S::dsInlineTable;
}

inline bool IsInlineLevelDisplay(TDisplayStyle D) {
  using S = TDisplayStyle;
  return D == S::dsInline || D == S::dsInlineBlock || D == S::dsInlineFlex || D == S::dsInlineTable;
}

inline bool IsBlockLikeDisplay(TDisplayStyle D) {
  using S = TDisplayStyle;
  return D == S::dsBlock || D == S::dsTable || D == S::dsTableRow || D == S::dsTableRowGroup ||
         D == S::dsListItem || D == S::dsFlex;
}

// The element starts a block formatting context of its own (its lines and
// boxes keep clear of outside floats, and it contains its floats).
bool AvoidsFloats(const TElement* E);
// The run of a floated box in its container's flow (a footnote is a running
// element, taken out of the flow, not floated in it).
bool IsFloatRun(const THtLineBlock* B);
// The element's declared line-height in pixels (a unitless number times its
// font size); false for normal or none declared.
bool SpecifiedLineHeight(const TElement* E, float& Px);
// The scale factor of the surface the element's document draws on (1 outside one).
float SurfaceScaleOf(const TElement* E);
// The font size of the element in pixels.
float OwnerFontSize(const TElement* E);
// The vertical-align the element declares (baseline when it declares none): a
// box inside a raised or lowered inline box stands on that box's baseline and
// moves with it, it is not aligned again.
TVAlign DeclaredVerticalAlign(const TElement* E);
// How far the baseline of inline box E stands above the baseline of its line
// in Owner's flow (0 for Owner): raised or lowered by its own alignment and
// with the inline boxes around it.
float InlineBoxBaseline(const TElement* E, const TElement* Owner);

}  // namespace ht

namespace ht {
// The style that rules a run's element: its own, or its parent's for text.
const TBaseElementStyle* RunStyle(const TElement* E);
// The font a style measures its text with (none before styles are computed).
THtFont* StyleFont(const TBaseElementStyle* S);
// The block container whose flow holds the element's runs: the nearest
// ancestor that is not an unfloated inline element (null for the root).
TElement* FlowContainer(const TElement* E);
// An in-flow block box (block, list item or flex container) below the root.
bool InFlowBlockBox(const TElement* E);
// Taken out of the flow by its position: absolute, fixed or running.
bool OutOfFlowPositioned(const TElement* E);
// The percentages of an absolutely positioned or fixed box's paddings and
// margins, of its containing block's width (the edges its container gave
// them are replaced).
void ResolveOutOfFlowEdges(TElement* E);
// White space of this mode collapses (normal, nowrap, pre-line).
inline bool CollapsesWhiteSpace(TWhiteSpace W) {
  return W == TWhiteSpace::wsNormal || W == TWhiteSpace::wsNowrap || W == TWhiteSpace::wsPreLine;
}
// The width of a block box from its container's (auto fills it, auto side
// margins centre a narrower box, box-sizing applied) and a percentage height
// against a container of definite height.
void ResolveBlockSize(TElement* E);
// The width of a float or an inline-block or inline-flex box: a declared width
// (a percentage of its container's, as for a block), else shrunk to its
// content within the container's width; min-width and max-width applied.
void ResolveShrinkWidth(TElement* E);
// The width left beside the floats of Container over E's margin box (in
// Container's content coordinates).
float RoomBesideFloats(const TElement* E, const TElement* Container);
// A percentage height against PercentHeightBase's box where that has a definite
// height (the inner height set, fixed and definite); in any other the height is
// the content's.
void ResolvePercentHeight(TElement* E);
// In quirks mode the body of auto height stretches to its root's content box
// less its own margins (the root stretches to the view less its margins, see
// the document's CalcSize; on a page the root's content box is the page's):
// the inner height the body stretches to, or -1 for any element that does not.
float QuirksStretchHeight(const TElement* E);
// How much higher than its content (and min-height) a quirks-mode stretch made
// E (0 for an element that did not stretch): the document's extent leaves it
// out, so a panel that takes the document's height does not keep the view's.
float QuirksStretchExcess(const TElement* E);
// The box a percentage height of E's is taken of: its flow container, and in
// quirks mode the nearest one above it whose height is definite, past
// containers of auto height that are not table cells, positioned or flex
// containers (null where there is none).
TElement* PercentHeightBase(const TElement* E);
// Displayed flex or inline-flex.
bool IsFlexContainer(const TElement* E);
// A flex container whose flow lays out flex lines: always on screen; in pages
// unless the container is higher than a page (see TElement::FlexPaging), which
// is laid out as an ordinary flow.
bool FlexLaidOut(const TElement* E);
// In pages, the first layout of a flex container whose way is not decided yet
// (its CalcLayout): laid out as flex, kept so when its border box fits in a
// page's content height or it is in a box that is never broken, else laid out
// again as an ordinary flow. Returns what CalcLayout returns.
bool FlexPagingUndecided(const TElement* E);
bool LayOutPagedFlex(TElement* E);
// An item of such a container as it is laid out now (in flex lines, not as
// the ordinary flow a paged container may fall back to): a displayed child
// with a run that is not text and not positioned absolute or fixed. (The
// style's answer alone is TStyledHTMLNode::IsStyledFlexItem.)
bool IsLaidOutFlexItem(const TElement* E);
// An item of such a container laid out in flex lines whose main axis is
// horizontal (asked also while the boxes are built, before the item has its run).
bool IsLaidOutFlexRowItem(const TElement* E);
// The baseline of E's first line box from the top of its border box: a block
// child's first line box counts, a flex container gives its first item's; false
// without a line box.
bool FirstLineBaseline(const TElement* E, float& Baseline);
// The baseline of a flex container from the top of its border box: the one its
// first row's baseline-aligned items share, else its first item's first
// baseline, else that item's bottom border edge; false without items.
bool FlexBaseline(const TElement* E, float& Baseline);
// The border box of a laid-out box in document pixels (its margin box lies in
// its frame, whose origin is at RealLeft, RealTop).
TRectF DocumentBorderBox(const TElement* E);
// The same for a box whose frame origin (FrameOrigin) is known.
TRectF DocumentBorderBox(const TElement* E, TPointF Origin);
// The document position of the origin of E's frame: (RealLeft, RealTop).
TPointF FrameOrigin(const TElement* E);
// The box an absolute element is placed against: the nearest ancestor that is
// positioned, floated or transformed, else the root.
TElement* AbsoluteContainingBlock(const TElement* E);
// Widens Right and Bottom to the border boxes of the document's block-level
// boxes, except fixed and running ones and what scroll boxes clip.
// Bottom attained by a box, AttainedBy receives its Index (as Bottom was given:
// the document's Index). Contained tells whether every box it counts stays
// within the box it is laid out in (the root: within Bottom as given or its
// content box, RootContentBottom, where that reaches further) and
// would stay there when that box shrank with its content: no negative
// margins and no offsets from the flow. The extent is then the root's
// content (see THtDocument::ExtentContained). Hidden subtrees (display none)
// count nothing; the subtree of a box with only inline content below it
// (TElement::InlineSubtree) is skipped unless EveryNode asks for every node to
// be visited (tests compare the two).
void MeasureDocumentExtent(THtDocument& Doc, float& Right, float& Bottom,
                           int64_t* AttainedBy = nullptr, bool* Contained = nullptr,
                           bool EveryNode = false);
// The bottom of the root's content box in document pixels.
float RootContentBottom(const THtDocument& Doc);

// Auto side margins of a block-level box share the room Rest its border box
// leaves in its container's width (a table's align=center counts as both
// auto); without auto margins a container centred by align=center centres the
// margin box.
void ShareAutoMargins(TElement* E, float Rest);
// E's min-width and max-width for its content box: with box-sizing border-box
// (padding-box) they hold the paddings and borders (the paddings). Max >= Min.
void ContentWidthLimits(const TElement* E, float& Min, float& Max);
// The same for min-height and max-height.
void ContentHeightLimits(const TElement* E, float& Min, float& Max);
// A content width W of E within its min-width and max-width, as it counts in
// its container's content widths (a percentage limit has no base there).
float WithinWidthLimits(const TElement* E, float W);

// The root box's declared height: a length, or a percentage of ViewHeight (the
// view's height on screen, the page's content height when paged). It makes the
// root's height fixed and definite; nothing changes when the root's height is auto.
void ResolveRootHeight(THtDocument& Doc, float ViewHeight);

// A box that lays out a table of elements displayed as table parts without
// being of the table classes: a box displayed as a table, a row without a
// table, a block or inline-block holding nothing but cells.
bool IsCSSTableBox(const TElement* E);
// Lays that table out: columns, rows as high as their cells, the cells'
// content aligned; the result as CalcLayout's.
bool LayoutCSSTable(TElement* E);
// A box displayed as a table that holds no table parts: one anonymous cell of
// all its content, laid out as a block inside the table's cell spacing.
bool IsCSSTableOfContent(const TElement* E);
// The spacing around that anonymous cell across (X) and down (Y); 0 for any
// other box. A width or height given to the table includes it.
void CSSTableInset(const TElement* E, float& X, float& Y);
// Adds that spacing to E's paddings as they come from its style.
void AddCSSTableInset(TElement* E);

}  // namespace ht
