// The element model of the layout engine and its root, the document.
//
// TElement is a styled HTML node (TStyledHTMLNode) that belongs to a document:
// every element reaches its THtDocument through Document(), and the document is
// itself the root element of its tree. An element owns its children (through the
// node's child list); Document and Container are observers.
//
// THtDocument parses HTML once (Parse), normalises the top-level structure (one
// declaration list, quirks mode, html/head/body, Title), keeps its style sheet and
// computes the styles of its tree under its layout lock. It takes the registry,
// caches and default canvas class of its engine configuration.
//
// The layout and paint passes grow on these classes; this header fixes the shape
// they fill in.
//
// Layers of the layout engine, from the bottom: the framework binding, the event
// and script-adapter types, animations, paint helpers and paper sizes; the overflow
// data. Above them one ring is part of the model and stays: the element and its
// document (this header), the element's style (style_objects: an element and its
// style know each other), the flow that lays out a container's children and the
// line blocks the children own in it, with the small questions the passes ask of
// elements (layout_util), and the document's selection, which holds elements and
// in cell mode spans table cells (so the table classes share it). Above the ring:
// the element classes (text, tables, images, SVG, forms, details, frames ...) with
// the layout and paint passes in their own sources; then the engine configuration
// with its image loader (a second ring of the model: the configuration's global
// object owns the loader, and the loader fetches through the global's URL handler)
// and the document's sources that read the configuration; the element classes
// that read it; and at the top the registration of the standard tags
// (default_elements.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "canvas/canvas.h"
#include "core/html/html_parser.h"
#include "css/css_media.h"
#include "css/styled_node.h"
#include "layout/binding.h"
#include "layout/doc_selection.h"
#include "layout/element_animations.h"
#include "layout/element_events.h"
#include "layout/line_blocks.h"
#include "layout/overflow_data.h"

namespace ht {

class THtDocument;
class THtEngineConfig;
class THtMetaTextRec;
class TPageBreakElement;

// A page reserve in whole pixels: 0 for a negative or unreadable length, at
// most ten metres.
int32_t PageReserve(double Px);
class THtCanvas;
class THtCanvasClass;
class THtFontCollection;
class THtImage;
class THtImages;
class THtBitmap;
class TCSSStyleSheet;
class TCSSWeightList;
class TElementStyle;
class TAbstractAnimation;
class TFlow;
class THtFont;
struct THtDrawInfo;

// Where a point lies relative to an element's content.
enum class THitTestArea : uint8_t { htOutside, htBefore, htInside, htAfter };

class TElement : public TStyledHTMLNode {
  HT_NODE_CLASS(TElement);

 public:
  TElement() noexcept;
  ~TElement() override;

  TElement* Parent() const noexcept { return static_cast<TElement*>(THtNode::Parent()); }
  // The document of the tree (found from the root when not yet known); nullptr
  // for an element outside any document.
  THtDocument* Document() const noexcept;

  // --- tree
  THtNodeClass GetElementClass(StringView Tag, THtNode* ARoot) override;
  void SetParent(THtNode* Value) override;
  // Appends E (taken out of its old parent first); E.
  TElement* Add(TElement* E);
  // Inserts E before the child Before; "Element not found" when it is not a
  // child (E is then left where it was). E.
  TElement* InsertBefore(TElement* Before, TElement* E);
  // Inserts E after the child After, or as first child when After is null;
  // "Element not found" as InsertBefore. E.
  TElement* InsertAfter(TElement* After, TElement* E);
  // Inserts E at Index of the children (taken out of its old parent first). E
  // gets a key between its new neighbours in document order; where none fits
  // (or E brings a subtree) the document is asked to renumber. A text element
  // keeps no style object of its own: it reads its new parent's. An element
  // coming from another document is forgotten there (ForgetElement).
  void InsertAt(int32_t Index, TElement* E);

  // --- editing the tree from markup, and walking it (element_tree.cpp,
  // element_navigation.cpp)
  // The node tree's create-and-append steps: the child takes the next key of
  // the document's counter and the document is asked to renumber.
  THtNode* CreateChild(THtNodeClass NodeClass) override;
  THtNode* AddChild(THtNodeClass NodeClass) override;
  // Parses HTML and appends the nodes; the document restyles. The first node added.
  THtmlNode* AddHTML(String HTML) override;
  // Parses HTML and inserts the nodes before the first child; the document
  // restyles. The first node inserted, null when the HTML gave none.
  TElement* InsertHTML(String HTML);
  // The writers ask the document for layout, paint and (for markup) renumbering;
  // the inline style is applied again by the next style pass.
  void SetInnerHTML(String Value) override;
  void SetOuterHTML(String Value) override;
  void SetInnerText(StringView Value) override;
  void SetSelfStyle(StringView Value) override;
  // Adds or removes a pseudo-class state on the style (on the whole subtree with
  // Recursive, depth first).
  void SetPseudoClass(TCSSPseudoClass PClass, bool AAdd, bool Recursive);
  // Fresh whole-number keys from the document's counter for the subtree, in order.
  void Renumber();
  // The computed style is valid (efStyleCalculated).
  bool StyleCalculated() const noexcept { return Flags.contains(TElementFlag::efStyleCalculated); }
  void SetStyleCalculated(bool Value) noexcept {
    Value ? Flags.include(TElementFlag::efStyleCalculated)
          : Flags.exclude(TElementFlag::efStyleCalculated);
  }
  // The next element in document order that is visible; nullptr at the end.
  TElement* NextVisibleElement() const;
  // The previous element in document order that carries line content (as
  // NextLineElement, but an empty inline table does not stop the walk).
  TElement* PreviousLineElement() const;
  // The element's start in the document's text positions: the sum of
  // AbsolutePositionDelta over the elements before it in document order.
  int32_t AbsoluteLinePosition() const;
  // The characters the element adds to the running text: 1 for a replaced
  // element that is a line element (a picture), else 0.
  virtual int32_t AbsolutePositionDelta() const;
  // Appends E as the last child (taken out of its old parent first); E.
  TElement* AppendChild(TElement* E);
  // The first ancestor of the element's parent that AElement also has as an
  // ancestor; nullptr when none.
  TElement* CommonParentWith(const TElement* AElement) const;
  // The nearest sibling after / before the element that is not a text element,
  // or is a text element with non-blank text (line breaks and blank texts are
  // passed over); nullptr when none.
  TElement* NextNonEmptySibling() const;
  TElement* PreviousNonEmptySibling() const;
  // Takes the child E out of the tree; the caller owns it.
  std::unique_ptr<TElement> Extract(TElement* E);
  // The next and previous element in document order; nullptr past the ends.
  TElement* NextElement() const noexcept { return static_cast<TElement*>(NextNode()); }
  TElement* PreviousElement() const noexcept { return static_cast<TElement*>(PreviousNode()); }
  TElement* Next() const noexcept { return static_cast<TElement*>(NextSibling()); }
  TElement* Previous() const noexcept { return static_cast<TElement*>(PreviousSibling()); }
  TElement* Element(int32_t Index) const { return static_cast<TElement*>(GetNode(Index)); }

  // --- parsing
  bool QuirksMode() override;
  virtual bool IsQuirksMode() const;
  // Reads the attributes of the start tag; then adds the element's class names
  // to the document's DocumentClasses, a "style" element (no type, or
  // "text/css") hands its text to the document's ParseStyles and a "link" to a
  // style sheet of a matching medium fetches the sheet into the document's Styles.
  void ParseAttributes(THtmlParser& Parser) override;
  using TStyledHTMLNode::ParseAttributes;

  // Presentational attributes; on "body", "link" also colours the document's links.
  void ParseAttribute(StringView Param, StringView Value) override;
  // Parses attribute text as it would stand inside a start tag into the element.
  void ParseAttributesString(StringView S);

  // --- the style pass
  // Styles the element and its subtree with the document's sheet Styles (the
  // user-agent sheet first, the element's own sheet last); true when something
  // changed that needs a new layout or a repaint. An element whose style is
  // calculated, under a parent whose style is too, is skipped (its children are
  // still visited). Scripts and styles are not shown. Builds and frees the
  // ::before and ::after pseudo-elements and their generated content, gives list
  // items their marker text, starts transitions, and sets the flags later passes
  // read (efVisible, efHasFloatElements, efHasOutOfFlowElements, efStyleCalculated).
  virtual bool CalcStyle(TCSSStyleSheet& Styles);
  // CalcStyle with the document's sheet. Inside the scope of a CSS counter the
  // pass runs from the element that resets it, so the counters count once.
  bool RecalcStyle();
  // CalcStyle on every child in order; the results or-ed.
  virtual bool CalcChildStyles(TCSSStyleSheet& Styles);
  // The stacking context and z-index layer of the element, after the cascade:
  // floats and out-of-flow boxes become blocks; a footnote float becomes a
  // running element of class "footnote"; the dragged element is relative and on
  // layer 1000; table cells outside tables become inline-blocks (efTableCell);
  // inline children of flex containers become inline-blocks; the z-index layer
  // (z-index x 3; 1 for positioned or floated boxes without one; plus the
  // container's layer when the container is no stacking context) is listed in the
  // ZIndexes of the nearest stacking context; the opacity is multiplied with the
  // parent's; efVertical.
  virtual void UpdateStackingContext();
  // efHasBackground, efHasBorder, and the document's HasFixedAttachment.
  virtual void UpdateStyleFlags();
  // Fills PseudoClasses from the user-agent sheet and the document's sheet.
  virtual void CollectPseudoClasses();
  // Adds to the element's matched declarations (Rules) the defaults its markup
  // gives for what no rule sets (a table's cell padding and border for its
  // cells); nothing here.
  virtual void AddMarkupDefaults(TCSSWeightList& /*Rules*/) {}
  // Empties the style for a new pass; it starts from the text style (bold,
  // italic, underline, strike-out) the body element's style calculated (an
  // element with a parent then inherits its parent's). The body and its
  // ancestors start empty.
  void ResetStyle() override;
  // The text of a `content` value as a string (the legacy form): counter(),
  // counters() and attr() at its start, counter(page) and counter(pagecount)
  // anywhere.
  virtual String ResolveContent(StringView Source);
  String ResolveContentText(StringView Text) override { return ResolveContent(Text); }
  // The text of a `content` declaration for the originating element Origin:
  // strings, identifiers ("none" empties), attr(), counter(), counters(),
  // counter(page) and counter(pagecount).
  static String GeneratedContent(const TCSSTokens& Tokens, TElement* Origin);
  // Elements style themselves with TElementStyle.
  std::unique_ptr<TBaseElementStyle> NewStyleObject() const override;
  // The structural pseudo-classes of the element's element children (first,
  // last and only child; first, last and only of their type), and :link on
  // exactly the "a" children that have "href"; a child whose set changed is
  // styled again. Creates the children's style objects; sets their
  // efPseudoCalculated.
  void UpdateChildPseudoClasses();
  // The ::before and ::after pseudo-elements (owned), or nullptr.
  TElement* BeforeElement() const noexcept { return static_cast<TElement*>(Before.get()); }
  TElement* AfterElement() const noexcept { return static_cast<TElement*>(After.get()); }
  void StyleChanged(bool ForceRecalc) override;
  // Drops the remembered document (found again from the tree when asked).
  void ForgetDocumentLink() noexcept { FDocument = nullptr; }
  bool IsStackingContext() const noexcept;
  // The scale of the surface the element is drawn on (fonts are scaled to it).
  virtual float SurfaceScale() const { return 1.0f; }
  // The style object of the element (a TElementStyle), or nullptr before the
  // first style pass.
  TElementStyle* Style() const noexcept;
  // True for the table module's cell class.
  virtual bool IsTableCellElement() const { return false; }
  // The z-index layers of a stacking context, ascending, 0 included; empty for
  // other elements.
  std::vector<int32_t> ZIndexes;

  // The pseudo-classes for which the user-agent sheet or the document's sheet
  // hold rules that can match this element (pcBefore, pcAfter and pcMarker
  // decide whether ::before, ::after and ::marker rules are looked up).
  TCSSPseudo PseudoClasses;

  // The document drops every animation of the element.
  void DeleteAllAnimations();

  // --- text positions and selection output
  // The first and last character position of the element's text (text elements:
  // 1 and the length of their text, 0 and 0 when empty; pictures 0 and 1; other
  // elements 0).
  virtual int32_t FirstChar() const { return 0; }
  virtual int32_t LastChar() const { return 0; }
  // Whether the element is an atom of line layout (visible text; a visible,
  // static or relative, unfloated inline-level replaced element).
  bool IsLineElement() const;
  // The next element in document order that carries line content: laid-out text
  // with visible characters, or an empty inline-block, inline-flex or
  // inline-table; hidden, out-of-flow, floated, block-level, unlaid-out and dying
  // elements are passed over (element_navigation.cpp).
  TElement* NextLineElement() const;
  // The element as HTML. While the document writes its selection
  // (SelectedHTMLOnly), only what lies in the selection is written: text as its
  // selected part, elements with their tags where the selection needs them
  // (links, paragraphs, tables, inline markup), others by their children only.
  void FastInnerHTML(TFastString& FS) override;
  bool HasCustomWriters() const noexcept override;

  // --- events
  // Queues the event for the element in the document.
  void RunEvent(StringView Event, uint32_t Shift = 0);
  // Unless the document's current mouse event was stopped, and only with a
  // script adapter (made by EnsureScriptAdapter when there is code or a
  // listener): the "on" + Event attribute's code, then the first listener of
  // Event; not the listener when the code took the element out of the document.
  void RunImmediateEvent(StringView Event);
  void AddEventListener(StringView Event, THtScriptObject AHandler);
  // Calls the script function FunctionName with the element as its one
  // argument, through the document's script adapter (nothing without one).
  virtual void ExecuteScript(StringView FunctionName);
  // Calls FunctionName with the element and Obj; the result as an integer (0
  // without an adapter, and for an empty or null result).
  virtual int32_t EvaluateScript(StringView FunctionName, const Variant& Obj);
  // The element as scripts see it: an object handle that resolves to nothing
  // once the element is freed (never its address).
  Variant ScriptHandle();

  // The pointer enters the element: :hover goes on; when that changed it, the
  // document's element-enter notification (DoElementEnter) and, for a link
  // (:link), the document's OnURLEnter.
  virtual void MouseEnter();
  // The pointer leaves: :hover goes off; when that changed it, DoElementExit
  // and, for a link, OnURLExit.
  virtual void MouseLeave();
  const std::vector<THtEventListener>* EventListeners() const noexcept {
    return FEventListeners.get();
  }

  // --- hit testing, mouse movement, dragging and user sizing (hit_test.cpp,
  // element_drag.cpp, element_sizing.cpp). Points are document coordinates.
  // Whether the point hits the element's own shape or, unless SelfOnly, a
  // descendant's (Outside: the point lies outside a clipping ancestor, so only
  // descendants can be hit). An element being resized always answers true;
  // one not drawn in the last paint, hidden or being dragged never does.
  virtual bool HitTest(float X, float Y, bool SelfOnly, bool Outside);
  // The test behind HitTest with the origin of the element's box given.
  virtual bool ContainsPoint(float X, float Y, float Left, float Top, bool SelfOnly, bool Outside);
  // Where the point lies relative to the element's content.
  THitTestArea HitTestEx(float X, float Y);
  // The hit search of one element and its descendants for the layer DI.ZIndex:
  // the topmost element under the point becomes the document's Event.Target;
  // resize edges and designer handles set the document's Cursor and
  // SizingElement. False here (tables answer whether a designer mark changed).
  virtual bool MouseMove(float X, float Y, uint32_t State, bool Outside, const THtDrawInfo& DI);
  // A mouse move while the element is dragged: "dragstart" once the point is
  // more than 10 pixels from where the drag began; the drag offset.
  void DragMove(float X, float Y, uint32_t Shift);
  // A mouse move while the user resizes the element: the user width / height.
  void SizeMove(float X, float Y);
  // Every element under the point whose layer is MinZ or above, descendants
  // before their ancestors.
  void CollectElementsAt(float X, float Y, int32_t MinZ, bool Outside, std::vector<TElement*>& List,
                         const THtDrawInfo& DI);
  // The run nearest to the point (caret placement).
  virtual THtLineBlock* GetNearestLineBlockAt(float X, float Y);
  // Press (Down) and release on the element: :active, "mousedown", "mouseup"
  // and the click, the start of sizing and dragging, the end of a drag.
  virtual void DoMouseDown(float X, float Y, bool Down, bool& Ignore, uint32_t Shift);
  virtual void BeginDrag(float X, float Y);
  virtual void EndDrag(float X, float Y);
  // The drop of a dragged child of a "sortable" container: it moves before or
  // after the item under the point; the items slide to their new places.
  void DropSortable(float X, float Y);
  virtual void BeginSizing(bool Horizontal, bool Vertical, float X, float Y);
  void EndSizing();
  // The user size becomes the element's width and height CSS; sizing ends.
  virtual void ApplyUserSize();
  void SetUserWidth(int32_t Value) override;
  void SetUserHeight(int32_t Value) override;
  // Scroll boxes under the point scroll by a tenth of the wheel delta.
  virtual void MouseWheel(uint32_t Shift, int32_t WheelDelta, TPointF MousePos);
  // Not hidden, visible, drawn in the last paint and not being dragged.
  bool HitTestable() const;
  // The handle (1 top-left .. 8 bottom-right, 0 none) of the rectangle R under
  // the point, and the cursor of a handle.
  static int32_t SizeHandleAt(const TRectF& R, float X, float Y);
  static THtCursor SizeHandleCursor(int32_t Handle);
  static THtCursor CSSCursorToCursor(TCSSCursor Cursor);

  // --- box building and inline layout
  // The element's runs (owned): the opening and closing runs of an inline
  // element, the one run of an atomic or block box, the text runs of a text.
  THtLineBlocks LineBlocks;
  // The line builder of the element's own content (owned), or null.
  std::unique_ptr<TFlow> SelfFlow;
  float ContentWidth = 0, ContentHeight = 0;
  // Offset of the content from the top of the content box: the vertical
  // alignment of a table cell's content (UpdateVAlign); 0 for other elements.
  float VDelta = 0;
  // The inner height a root or body of auto height stretches to in quirks mode
  // during the current layout (-1: it does not stretch): at least so high, and
  // definite, while its own boxes keep the content's extent.
  float QuirksStretch = -1;
  // Builds the element's runs into Flow (the container's line builder; null:
  // built but not appended).
  virtual void CalcBoxes(TFlow* Flow);
  // CalcBoxes(Flow) of every displayed child in order.
  virtual void CalcChildBoxes(TFlow* Flow);
  // The runs of the subtree from an earlier pass leave their chains, and its flows
  // keep no lines of them (a child that is laid out no more).
  void DropSubtreeRuns();
  void CalcBlockBoxes(TFlow* Flow);
  void CalcInlineBoxes(TFlow* Flow);
  // The own line builder, created when missing.
  TFlow& EnsureSelfFlow();
  // Folds the element's own width limits into its flow's content widths.
  virtual void UpdateMinMaxWidths(float AMinWidth, float AMaxWidth);
  // The intrinsic size of a replaced element, and whether its ratio holds.
  virtual bool HasIntrinsicSize(float& W, float& H, bool& HasRatio) {
    (void)W, (void)H, (void)HasRatio;
    return false;
  }
  // Lays out the element's own flow in its inner width; the answer of its line
  // building (true when a child's layout changed), true without a flow. In
  // pages a flow goes on where the last page ended it.
  virtual bool CalcLayout();
  // Moves the element's box to its first run (atomic boxes and floats).
  virtual void PositionElement(THtLineBlock* LB);
  // Prepares the subtree for a layout pass: vertical margins from the style
  // (margins collapsed in an earlier pass are forgotten), flows rewound.
  virtual void BeforeCalcLayout();
  // Margins and paddings given in percentages (or ems) again from the style,
  // against the container's width as it is now: the layout of the container
  // sets that width after box building and BeforeCalcLayout read them.
  void UpdateRelativeEdges();
  // In pages: the page that placed the element's flow is done (printed or
  // only laid out); what the element keeps of its own goes on from there.
  virtual void PageDone() {}
  // Margin collapsing with the neighbour above in Flow (the previous block, or
  // the container for a first child); Value is the top margin in whole pixels.
  // The answer is how far the element moves up.
  int32_t CollapseTopMargin(TFlow* Flow, int32_t Value);
  // Collapsing of the last child's bottom margin with its container (the
  // container takes the larger margin); the answer is how much it grew, >= 0.
  int32_t CollapseBottomMargin(TFlow* Flow);
  // Whether the element's vertical margins take part in collapsing.
  bool CollapsesMargins() const;
  // The box's extent counts its used margins (set by the layout: auto side
  // margins, margins collapsed into it).
  void MarkMarginsUsed();
  // The first run (null without runs); the last and the last visible run of
  // the element's text (for elements that are not text: of their last text
  // descendant, else their first run).
  THtLineBlock* FirstRun() const;
  virtual THtLineBlock* LastRun() const;
  virtual THtLineBlock* LastVisibleRun() const;
  // The line of the first run / of the last run that is not hidden (0 without runs).
  int32_t StartLine() const override;
  int32_t EndLine() const override;
  // The content widths of the own flow (0 without one).
  float MinContentWidth() const override;
  float MaxContentWidth() const override;
  // The topmost run under (X, Y) of an element matching ATag ("*": any element
  // with a tag) and AStyleClass, searched from this element down; Res keeps its
  // value when nothing is found.
  void GetLineBlockAt(float X, float Y, StringView ATag, StringView AStyleClass, THtLineBlock*& Res,
                      const THtDrawInfo& DI, bool Outside = false);

  // --- positioned elements, scrolling and element positions
  // The out-of-flow pass over the subtree, after the flow layout: every
  // absolute, fixed and running box is sized and placed against its
  // containing block (PlaceAbsolute). Visits only the branches the style pass
  // marked efHasOutOfFlowElements.
  void LayoutOutOfFlowElements();
  // Sizes an absolute, fixed or running element, lays out its content and
  // places its OuterRect in the frame of its containing block.
  void PlaceAbsolute();
  // Moves a relatively positioned box by its offsets (left before right, top
  // before bottom).
  void ApplyRelativeOffset();
  // The document position of the origin in which OuterRect is given: the
  // content box of the container, the padding box of an absolute element's
  // containing block, the view for fixed elements, the page margins for
  // running ones. The surface position differs for fixed and running elements.
  float GetRealLeft() const override;
  float GetRealTop() const override;
  float GetSurfaceLeft() const override;
  float GetSurfaceTop() const override;
  // The document's view rectangle (the base of vw and vh).
  const TRectF* ViewportRect() const override;
  // The size the user is giving the element while resizing it (the document's
  // SizingElement), else 0.
  int32_t GetUserWidth() const override;
  int32_t GetUserHeight() const override;
  // The rounded thickness of a shown scroll bar, else 0.
  int32_t VScrollBarWidth() const override;
  int32_t HScrollBarHeight() const override;
  // The scroll-bar state of a scroll box after its flow was laid out (the
  // overflow data is made when the document has a host control); true when
  // the width of the vertical bar changed, so the lines must be broken again.
  bool UpdateScrollBars();
  // Scroll offsets (0, and no effect, without overflow data); writing goes
  // through the overflow data's clamping writers. The document answers its
  // view's scroll position instead.
  virtual int32_t ScrollLeft() const;
  virtual int32_t ScrollTop() const;
  virtual void SetScrollLeft(int32_t Value);
  virtual void SetScrollTop(int32_t Value);
  // The offsets of the element's own content in its box (0 without overflow
  // data; also for the document, whose view offset is applied apart).
  int32_t OverflowOffsetX() const noexcept { return Overflow ? Overflow->HOffset() : 0; }
  int32_t OverflowOffsetY() const noexcept { return Overflow ? Overflow->VOffset() : 0; }
  // Before a paint: the bars of the scroll boxes in the subtree are placed over
  // their boxes, or hidden where the box is not shown (not visible, or under an
  // element without display); elements with hosted widgets place or hide them
  // the same way (UpdateControlPositions). The walk enters only branches marked
  // efHasOverflow, which scroll boxes and elements with widgets set upwards.
  void UpdateScrollBarPositions();
  // Scrolls this scroll box vertically so that its descendant E is in view.
  void ScrollIntoView(TElement* E);
  // The box of an inline element on its Line-th line (from StartLine), in its
  // container's content box, as wide as its runs there; the border box for
  // other elements and for inline ones with fewer than two runs.
  TRectF Rects(int32_t Line) const override;
  // The device-pixel position of the element's first line on the surface.
  TPoint AbsolutePosition() const;
  // The scroll state of a scroll box (owned), or null.
  std::unique_ptr<TOverflowData> Overflow;

  // --- painting
  // Draws the merged text run of this container's flow that starts at the
  // text run S: one canvas text call for as long a stretch of S's line as
  // shares font, direction, layer and shadow. MergeMask is the run flags a
  // text run of another element must show to join (widened for justified text
  // and word-spacing). Answers the last run merged; the run walk goes on after it.
  THtLineBlock* DrawTextRun(THtLineBlock* S, const THtDrawInfo& DI, THtTextRunFlags& MergeMask);
  // The words of the own flow: runs of plain text joined across inline markers
  // (with LettersOnly, only words starting with a letter). False when there is
  // no (further) word.
  bool GetFirstWord(THtWord& W);
  bool GetNextSiblingWord(THtWord& W, bool LettersOnly);
  // Once per element (efSpellChecked): every word of the own flow that starts
  // with a letter goes to the document's OnSpellCheck; the runs of a word it
  // rejects are marked trfSpellIncorrect, the others unmarked.
  void ProcessSpellcheck();

  // Painting of the element's box and content (element_paint.cpp and beside it).
  // Every surface state change made here is undone on every path, also when a
  // nested draw throws.
  // Entry point for one element: position offset, visibility, transform, layer.
  virtual void Draw(TFlow* Flow, const THtDrawInfo& DI);
  // Adjusts the draw info of a positioned, floated, dragged or transformed element.
  virtual void PositionOffset(THtDrawInfo& DI);
  // x += box left + left delta, y += box top + top delta + VDelta.
  virtual void ClientToParent(float& X, float& Y) const;
  // The runs of the own flow: merged text and the owners of the other runs.
  virtual void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI);
  virtual void DrawInline(TFlow* Flow, const THtDrawInfo& DI);
  virtual void DrawBlock(TFlow* Flow, const THtDrawInfo& DI);
  virtual void DrawTable(TFlow* Flow, const THtDrawInfo& DI) { DrawBlock(Flow, DI); }
  virtual void DrawRun(TFlow* Flow, THtLineBlock* Run, const THtDrawInfo& DI);
  // An element that is not drawn hides the hosted controls of its subtree.
  virtual void UpdateHostedControls();
  // Before a paint (UpdateScrollBarPositions' walk): an element with hosted
  // widgets of its own places them over its box and shows them (Shown), or
  // hides them (the element or an ancestor is not displayed). Nothing here.
  virtual void UpdateControlPositions(bool Shown) { (void)Shown; }
  // Whether the painted area, offset by (CX, CY), meets the visible area.
  virtual bool IntersectsView(float CX, float CY);
  bool RectInView(const TRectF& R) const;
  bool StartsOnCurrentPage() const;
  // Whether the element's CSS `page` rule lets it show on page Page of the
  // document being paged (running elements and section headers read it).
  bool VisibleOnPage(int32_t Page) const;
  // Paged: the element's line rectangles as anchors named by its id.
  void DrawAnchors(const THtDrawInfo& DI);
  virtual void FillBackground(const THtDrawInfo& DI);
  // One background image layer (the previous one first, mid-transition).
  void DrawBackgroundImage(const TRectF& R, TBaseElementStyle* AStyle, bool ATransition,
                           float AOpacity, const THtDrawInfo& DI);
  virtual void DrawBorder(const THtDrawInfo& DI);
  virtual void DrawOutline(const THtDrawInfo& DI);
  void DrawBoxShadow(const THtDrawInfo& DI, bool Inset);
  void DrawListMarker(const THtDrawInfo& DI);
  void DrawLinkAreas(const THtDrawInfo& DI);
  TRectF DesignerRect() const;
  void DrawDesignerSelection(const THtDrawInfo& DI);
  void DrawSizeHandle(float X, float Y, float Size, uint32_t Color, int32_t Kind);
  void DrawGridFrame(const THtDrawInfo& DI);
  // The box of the element on line Line (counted from its start line): the
  // border box of a block, the share of an inline element's runs on that line.
  TRectF LineRect(int32_t Line) const;

  // --- geometry and transforms (element_geometry.cpp)
  // Builds M from the style's transform; false when a scale factor is 0.
  bool CalcTransformMatrix(float CX, float CY);
  // Brackets the painting of a transformed element; false: do not paint it.
  virtual bool ApplyTransform(float CX, float CY);
  void RestoreTransform();
  // P through the inverse of M (unchanged for the identity or a singular M).
  virtual void UntransformPoint(TPointF& P) const;
  void InverseTransformPoint(TPointF& P) const { UntransformPoint(P); }
  // New paths (the caller owns them) of R with the element's corner radii:
  // circular corners for the border, elliptical ones for the padding box.
  std::unique_ptr<THtPath> BorderPath(const TRectF& R) const;
  std::unique_ptr<THtPath> PaddingPath(const TRectF& R) const;
  // The CSS blur filter of the element.
  void DrawFilterBlur(const THtDrawInfo& DI);
  // The start of BorderPath and PaddingPath: the path, and R as a rectangle
  // when it is empty or has square corners (Done).
  std::unique_ptr<THtPath> StartBoxPath(const TRectF& R, bool ForClip, float& MX, float& MY,
                                        bool& Done) const;
  bool IsFixed() const;
  // A point of the element's frame (OuterRect's coordinates) in the document,
  // through the accumulated transform of its nearest transformed container.
  TPointF ClienttoDocument(const TPointF& P) const;
  // A point of the element's frame in device pixels of the host control.
  TPoint ClientToDestCanvas(const TPoint& P) const;
  // The border box as the surface shows it: where it was last drawn (its
  // computed place before the first draw), through the accumulated transform
  // of the element or its nearest transformed ancestor and the surface's root
  // matrix.
  TRectF GetBoundingClientRect() const;
  // The document point of the caret before CharIndex: an inline-level element
  // counts as one character (before it below 2, after it from 2 on); other
  // elements answer their content box's top left.
  virtual TPointF CharPoint(int32_t CharIndex, bool AfterPrevious) const;
  // Whether the element, where it was last drawn, meets the visible area.
  bool InView();
  // The element's own transform (identity flags: none) and the transform
  // accumulated down to it (null without one).
  THtMatrixData M;
  std::unique_ptr<THtCustomMatrix> MJoint;
  // Sets MJoint to the nearest ancestor's accumulated transform followed by Own.
  void JoinTransform(const THtMatrixData& Own);
  // The page on which the element was first drawn (-1 before).
  int32_t StartPage = -1;
  // The surface offset of the coordinate system of OuterRect at the last draw.
  float SurfaceLeft = 0, SurfaceTop = 0;

  // Place in document order: the element's number (the document's NextTagIndex
  // when it was numbered) in ten-thousandths, so that elements inserted later can
  // take values between their neighbours without renumbering.
  int64_t Index = 0;

 protected:
  THtDocument* FDocument = nullptr;

 private:
  std::unique_ptr<std::vector<THtEventListener>> FEventListeners;
  // A script handle was given out: it is dropped when the element is freed.
  bool FHasScriptHandle = false;
  // A child was added, moved or taken out since the children's structural
  // pseudo-classes were computed.
  bool FChildPseudoStale = true;
  // Some descendant's style is to be calculated again (set on the ancestors of
  // an element whose style changed; the style pass walks only such branches of
  // a clean tree).
  bool FDirtyBelow = true;
  void MarkDirtyAbove() noexcept;
  // The runs of the subtree were taken out of their chains (the first element
  // of a freed subtree does it for all of it, while every element is whole).
  bool FRunsReleased = false;
  void ReleaseRuns() noexcept;

  // The rules of one pseudo-element (pcBefore or pcAfter) into L; false when
  // no rule can match.
  bool PseudoElementRules(TCSSStyleSheet& Styles, TCSSPseudoClass Which, TCSSWeightList& L);
  // Builds, restyles or frees ::before (pcBefore) or ::after (pcAfter).
  void BuildPseudoElement(TCSSStyleSheet& Styles, TCSSPseudoClass Which, TCSSWeightList* L);
  // The element's own sheet from its style attribute and programmatic CSS
  // (shared between elements of equal text through the engine's cache).
  void BuildSelfStyleSheet();
  // The list item's marker text from the ::marker rules.
  void ApplyMarker(TCSSStyleSheet& Styles);
  // Starts the keyframe animation the style names with the rules of its step L.
  void ApplyAnimation(TCSSStyleSheet& Styles, TCSSWeightList& L);
};

// A text run of the tree (the empty tag) and a line break ("br").
class TTextElement : public TElement {
  HT_NODE_CLASS(TTextElement);

 public:
  TTextElement() noexcept;
  ~TTextElement() override;
  bool IsText() const override { return true; }
  // Once laid out, from the runs: the first run's Start, and the last run's
  // last character (within the content); 0 without runs. Before the first box
  // building, 1 and the content's length (0 and 0 when empty).
  int32_t FirstChar() const override;
  int32_t LastChar() const override;
  // The same over the runs that are not hidden; 0 when there are none.
  int32_t FirstVisibleChar() const;
  int32_t LastVisibleChar() const;
  // The selected part of the text, unescaped: all of it when the element is fully
  // selected; empty outside the selection.
  String SelectedHTMLText() const;

  // --- text and runs
  // A forced line break ("br", or marked efLineBreak).
  bool IsForcedBreak() const;
  void SetContent(StringView Value) override;
  // Content typed by an editor: under white-space other than pre and pre-wrap,
  // spaces that collapsing would swallow become no-break spaces (a leading one
  // next to a block or at a line start, a trailing one next to a block, one of
  // each pair of spaces).
  void SetAndPrepareContent(StringView S);
  // "\r\n" for a forced line break, else the visible text once laid out (the
  // content before); under white-space normal line feeds become spaces.
  String GetInnerText() override;
  String GetRawInnerText() override;
  bool HasCustomWriters() const noexcept override { return true; }
  // "<br/>" for a forced line break without attributes.
  void FastInnerHTML(TFastString& FS) override;
  // Characters the element adds to the running text: 2 for a forced line
  // break, else its visible length.
  int32_t AbsolutePositionDelta() const override;
  // Prepares the text, measures it and appends its runs to Flow.
  void CalcBoxes(TFlow* Flow) override;
  bool CalcLayout() override { return FirstRun() != nullptr; }
  // Makes Font current (remeasuring the runs when needed); true when a new
  // font was taken.
  bool ApplyFont();
  // The element's line height in pixels (never below the font's).
  float LineHeight() const;
  // Width of Alength characters of s from the 1-based AFirstChar (-1: to the
  // end); 0 for an empty string, no length or a font of size 0.
  float TextWidth(StringView s, int32_t AFirstChar, int32_t Alength) const;
  THtLineBlock* LastRun() const override;
  THtLineBlock* LastVisibleRun() const override;
  // The last run whose Start <= CharIndex (the first run when before all).
  THtLineBlock* CharBlock(int32_t CharIndex) const;
  int32_t VisibleLength() const;
  String VisibleText() const;
  // Index in LineBlocks of CharBlock(n), moved back over hidden runs.
  int32_t CharBlockIndex(int32_t n) const;
  // The text position of the AVisibleIndex-th visible character (1-based;
  // hidden runs skipped); the length of Text + 1 past the end.
  int32_t CharIndex(int32_t AVisibleIndex) const;
  // The same walk over the runs' visible lengths; LastVisibleChar + 1 past the end.
  int32_t CharIndexOfVisible(int32_t a) const;
  // The visible position (1-based) of a text position; past the end, the
  // visible length + 1.
  int32_t VisibleCharIndex(int32_t ACharIndex) const;
  // The rectangle of the element's runs on its Line-th line (from StartLine);
  // all zero when it has none there.
  TRectF Rects(int32_t Line) const override;
  // The caret position in run LB nearest to the point (element coordinates):
  // never inside a surrogate pair or before an Arabic combining mark.
  int32_t NearestSpace(float X, float Y, THtLineBlock* LB) const;
  // The document point (top of the run) of the caret before CharIndex; with
  // AfterPrevious an index that starts a run is shown at the end of the run
  // before it. X is -1 when the element has no visible run.
  TPointF CharPoint(int32_t CharIndex, bool AfterPrevious) const override;
  // Cuts LB where Offset pixels of it end (not for a run of under 2 characters
  // or narrower than 8 pixels); the second part, or LB when nothing was cut.
  THtLineBlock* SplitBlock(THtLineBlock* LB, float Offset);
  // Cuts LB after CharPos characters; LB when CharPos is 0 or less, or when it
  // leaves nothing for the second part.
  THtLineBlock* SplitBlockAtChar(THtLineBlock* LB, int32_t CharPos);

  // The laid-out text: the content after text-transform.
  String Text;
  std::unique_ptr<THtTextRuns> TextRuns;
  int32_t FirstRunIndex = 0, LastRunIndex = -1;
  // --- drawing and selection
  // Draws the element's runs in the layer DI.ZIndex (offset by DI.CX, DI.CY).
  void Draw(TFlow* Flow, const THtDrawInfo& DI) override;
  // Draws one run at the flow's drawing offset (PenX, PenY).
  void DrawRun(TFlow* Flow, THtLineBlock* LB, const THtDrawInfo& DI) override;
  // Draws the run LB in R (surface coordinates): search matches, selection,
  // text (with its shadow), spelling mark.
  void DT(THtLineBlock* LB, TFlow* Flow, const TRectF& R, const THtDrawInfo& DI);
  // ApplyFont, then with ApplyColor the drawing colours, opacity COpacity,
  // decoration and font style from the style.
  bool ApplyFont(float COpacity, bool ApplyColor);
  // The parts of a drawn run R of LB: the matches of the document's
  // HighlightText, the selected range (alpha $40 of the binding's highlight
  // colour), the wavy red line under a misspelt run.
  void DrawHighlight(THtLineBlock* LB, TFlow* Flow, const TRectF& R);
  void DrawSelection(THtLineBlock* LB, TFlow* Flow, const TRectF& R);
  void DrawSpelling(THtLineBlock* LB, const TRectF& R);
  // The left and right edge (offsets in R) of the selected part of LB; false
  // when the run holds no selected character.
  bool SelectionEdges(THtLineBlock* LB, float RunWidth, float& X1, float& X2) const;
  // The touch marker of the selection's start (IsStart) or end at the caret
  // rectangle R (caret x and y, 10 wide, the font size high): the magnifier
  // while a marker is dragged, the handle below R and a line up to the caret;
  // the handle's place goes to the selection (LeftPoint, RightPoint).
  void DrawSelectionMarker(const TRectF& R, bool IsStart);
  // The bubble above R showing the caret's line again at 1.5 times its size.
  void DrawMagnifier(const TRectF& R, bool IsStart);
  // The selected characters From .. To of the element's text of Length
  // characters; false when the element is not in the document's selection.
  bool SelectedRange(int32_t Length, int32_t& From, int32_t& To) const;
  // Nothing but spaces, tabs, line feeds and carriage returns.
  static bool IsBlank(StringView S);
  // InSelection, SelStart and SelEnd from the document's selection (cleared
  // when selection is off or has no two ends).
  void UpdatePositions();
  void GetSelectionRange();
  // The selected part as plain text (no-break spaces as spaces; line feeds too
  // under white-space normal); empty outside the selection.
  String SelectedText();
  // A part of the element is selected: SelStart .. SelEnd (1-based, inclusive).
  bool InSelection = false;
  int32_t SelStart = 0, SelEnd = 0;

  THtFont* Font = nullptr;
  bool Empty = true;
  bool TextPrepared = false;
  bool FontChanged = true;
  bool LeftIsBlock = false, RightIsBlock = false, NearBlock = false;
  THtTextStyle TextStyle;

 private:
  void PrepareText();
  void MeasureRuns();
  void MeasureSpaces();
  void CreateBlocks(TFlow* Flow);
  THtLineBlock* CutBlock(THtLineBlock* LB, int32_t A, float W);
  float FontScale() const;
};

enum class THtQuirksMode : uint8_t { qmAuto, qmDocType, qmQuirks };

class THtDocument : public TElement {
  HT_NODE_CLASS(THtDocument);

 public:
  // A document of the main engine configuration on its default canvas class.
  THtDocument();
  // ACanvasClass null: the configuration's default canvas class; without one
  // "No canvas class provided to HTML document". Config null: the main one.
  explicit THtDocument(const THtCanvasClass* ACanvasClass, bool AThreaded = false,
                       THtEngineConfig* Config = nullptr);
  ~THtDocument() override;

  THtEngineConfig& Config() const noexcept { return *FConfig; }

  // --- element factory
  THtNodeClass GetElementClass(StringView Tag, THtNode* ARoot) override;
  // A new, unattached element of the class registered for the tag.
  std::unique_ptr<TElement> CreateElement(StringView ATag);
  // A new, unattached text element.
  std::unique_ptr<TElement> CreateTextNode(StringView AContent);

  // --- parsing
  // Builds the tree from HTML; only once per document ("THtDOcument.Parse should
  // be called only once").
  virtual void Parse(String HTML, THtmlEncoding AEncoding = THtmlEncoding::heUTF16,
                     uint32_t ACodePage = 0);
  bool IsQuirksMode() const override { return FQuirksMode; }
  // The base of the root's percentage heights and height limits: the view's
  // height on screen, the page's content height when paged.
  const float* PageHeightRef() const override { return &RootHeightBase; }
  float RootHeightBase = 0;
  // Paged: how much of the root's content box the pages before this one held,
  // the content box's whole height as the last page found it, and whether this
  // page is one the root box goes on to past the content (nothing else on it).
  float RootHeightPrinted = 0;
  float RootHeightWhole = 0;
  bool RootOnlyPage = false;
  THtQuirksMode QuirksModeSelector() const noexcept { return FQuirksModeSelector; }
  void SetQuirksModeSelector(THtQuirksMode Value);
  // Adds the rules of a style text to Styles (through the shared inline-style
  // cache with SharedStyles).
  void ParseStyles(StringView StyleText);
  // The style pass over the whole tree; false while painting.
  bool CalcStyle();
  using TElement::CalcStyle;
  void RecalcStyles();
  // Head element, created (first child of "html", else of the document) when
  // there is none.
  TElement* Head();
  TElement* Body() const noexcept { return BodyElement; }
  // Appends a "style" / "script" element to the head (or the document).
  TElement* AddStyleElement(StringView StyleContent);
  TElement* AddScriptElement(StringView ScriptContent);
  // Numbers the elements in document order (NextTagIndex).
  void RecalcIndexes();

  // --- elements leaving the tree (element_tree.cpp)
  // Drops every reference the document holds to E: a selection ending in it,
  // the sizing, drag and active-table elements, the mouse event's target, its
  // queued events and animations; hover and press move up to E's nearest
  // ancestor that is not being destroyed. With Freed, OnElementDeleted(E).
  // NeedRecalc.
  void ForgetElement(TElement* E, bool Freed = true);
  // ForgetElement for Root and its subtree (with their pseudo-elements), which
  // leave the document (freed, taken out or moved to another document); hover
  // and press inside it move to the nearest ancestor of Root that stays.
  void ForgetSubtree(TElement* Root, bool Freed);
  // An element of the document is being freed.
  std::function<void(TElement* Element)> OnElementDeleted;
  // The table being edited, or nullptr.
  TElement* ActiveTable = nullptr;

  // --- state
  const THtCanvasClass* CanvasClass() const noexcept { return FCanvasClass; }
  void SetCanvasClass(const THtCanvasClass* Value);
  int32_t DPI() const noexcept { return FDPI; }
  void SetDPI(int32_t Value);
  // The surface being drawn on (another one during RawPaint).
  THtCanvas& Surface() const { return *FActiveSurface; }
  TCSSStyleSheet& Styles() const { return *FStyles; }
  // The fonts of the document's output (the canvas class's shared collection or
  // the document's own).
  THtFontCollection* FontCollection() const noexcept { return FFontCollection; }
  // Measures and records with Fonts (not owned; it must outlive the document and
  // what it records) in place of the document's own.
  void UseFontCollection(THtFontCollection* Fonts);
  // The name a family declared by an @font-face rule of Styles was registered
  // under (looked up in lower case); other families unchanged.
  String CustomFontName(StringView Family) const;
  const std::vector<String>& ProcessingInstructins() const { return FProcessingInstructions; }
  const std::vector<String>& DocumentClasses() const { return FDocumentClasses; }
  void AddDocumentClass(StringView Name);
  // The text behind a URL (style sheets, frames): OnGetUrl's answer; empty text
  // without a handler.
  String GetURL(StringView Url, TElement* Element);

  // --- loading and saving (document_files.cpp)
  // Reads a file: a byte-order mark decides (UTF-8: heUTF8, UTF-16: heUTF16);
  // without one the bytes are UTF-8 when they are valid UTF-8 (heUTF8 when they
  // hold any non-ASCII byte), else the ANSI code page (heDefault). Lines are
  // joined with CR LF, one after the last. CurrentFile := FileName, then Parse.
  void LoadfromFile(StringView FileName);
  // Reads the rest of the stream: a byte-order mark decides and is skipped;
  // without one UTF-16LE for heUTF16, the ANSI code page for heANSI, UTF-8 for
  // heUTF8, and for heDefault UTF-8 when valid, else the ANSI code page.
  void LoadfromStream(std::istream& AStream, THtmlEncoding AEncoding = THtmlEncoding::heDefault,
                      uint32_t ACodePage = 0);
  // The whole document as HTML (restyled first when Changed): processing
  // instructions, then the children, in the document's own tag when it has no
  // "html" child and at least two children. Content-type declarations name the
  // charset of Encoding.
  String GetOuterHTML() override;
  // The same indented by Spaces blanks per level, without the restyle.
  String FormattedHTML(int32_t Spaces);
  // heDefault and heUTF8: SaveToFileUTF8; heANSI: SaveToFileANSI(FileName, 0);
  // heUTF16: SavetoFileUnicode.
  void SavetoFile(StringView FileName, THtmlEncoding AEncoding = THtmlEncoding::heUTF8);
  // The savers replace the file atomically (a failure keeps the old file and
  // reaches the caller) and restore Encoding and Codepage on every path. All but
  // SaveToStreamANSIEncoded wrap a document without "html" in <html>...</html>.
  // EF BB BF and UTF-8.
  void SaveToFileUTF8(StringView FileName);
  // FF FE and UTF-16LE.
  void SavetoFileUnicode(StringView FileName);
  // The code page (0: the ANSI one), no mark; missing characters become "?".
  void SaveToFileANSI(StringView FileName, uint32_t ACodePage);
  // ASCII, every other UTF-16 code unit as "&#N;".
  void SaveToFileANSIEncoded(StringView FileName);
  void SaveToStreamANSIEncoded(std::ostream& AStream);
  // heUTF16: FF FE and UTF-16LE; heANSI: the ANSI code page; else EF BB BF, UTF-8.
  void SavetoStream(std::ostream& AStream, THtmlEncoding AEncoding);
  // The page at FileName and its linked style sheets (and, with OnGetImage, its
  // pictures) in the folder FileName + ".files", the links pointing there. A
  // resource that fails is skipped; every file stays inside that folder.
  void SavetoLocalFile(StringView FileName, THtmlEncoding AEncoding = THtmlEncoding::heUTF8);
  // Every picture that holds data and is not embedded yet gets a
  // "data:image/<format>;base64," source; a second call changes nothing.
  void EmbedAllImages();
  // The file's bytes; empty for a blank name or a file that cannot be read.
  static TBytes ImageFiletoBytes(StringView FileName);
  // True when a "media" attribute's list (empty: all) names the document's Media.
  bool MediaMatches(StringView MediaList) const;

  // --- animations (transitions and keyframe animations of the elements)
  THtAnimationList& Animations() noexcept { return FAnimations; }
  // Takes the animator over; the document joins the clock after the style pass
  // (ApplyClockResults).
  void AddAnimation(std::unique_ptr<TAbstractAnimation> Item);
  // Frees the animator when the document has it.
  void RemoveAnimation(TAbstractAnimation* Item);
  // Frees the animators of E (only those of Animation when given).
  void DeleteElementAnimations(TElement* E, const TCSSAnimation* Animation = nullptr);
  // The animation clock's step: advances the animators by StepTime ms under the
  // layout lock (the style pass reads what they write and may replace them);
  // sets NeedRecalc and NeedRepaint as they need (and Changed when an element
  // wants a new style pass: ApplyClockResults marks it). True when a value changed.
  bool StepAnimations(int32_t StepTime);

  // Supplies the text behind a URL.
  std::function<String(THtDocument* Sender, StringView Url, TElement* Element)> OnGetUrl;

  // --- images
  // The image behind a URL, from the document's cache or fetched: data URLs
  // (decoded once, cached by a checksum of their payload), virtual sources,
  // background loading (an empty image in LoadState 1, filled by the loader),
  // OnGetImageObject, OnGetImage, local files (when no handler is assigned), then
  // GetURL. A URL that gave nothing is cached as nothing and not fetched again.
  // Null when there is no image. The cache owns the image.
  THtImage* GetImage(StringView Url, TElement* Element = nullptr, bool SetURLOnly = false);
  // No image of the cache is still loading in the background.
  bool AllImagesLoaded();
  // Frees the cached images (under AnimationLock).
  void ClearSharedImages();
  void ResetImageCache();
  THtImages* ImageCache() const noexcept { return FImageCache.get(); }
  // Images come through the configuration's loader thread; GetImage answers at
  // once.
  bool BackgroundImageLoading = false;
  bool LazyImageLoading = false;
  // The bytes of an image (may run on the loader thread).
  std::function<TBytes(THtDocument* Sender, StringView Url, TElement* Element)> OnGetImage;
  // A ready image object (the cache takes it).
  std::function<std::unique_ptr<THtImage>(THtDocument* Sender, StringView Url, TElement* Element)>
      OnGetImageObject;
  // A background load finished or failed; on the loader thread.
  std::function<void(THtImage* Sender)> AfterImageLoaded;
  std::function<void(THtImage* Sender)> OnImageLoadedFailed;
  // Expires when the document is freed: work posted for the document checks it.
  std::weak_ptr<THtDocument*> AliveToken() const { return FAlive; }

  // --- layout and painting
  // Lays the document out for a view port of AWidth x AHeight device pixels.
  void CalcSize(int32_t AWidth, int32_t AHeight);
  virtual void CalcSize(const TRect& AViewPort);
  // CalcSize of the scene's view port; the cached picture is stale afterwards.
  void Recalc();
  void Refresh();
  void ResetCache();
  bool NeedFullRepaint() const { return HasFixedAttachment || ForceFullRepaint; }
  // Paints into a native canvas; inside a paint it only sets NeedRepaint.
  void Draw(void* Canvas, const TRect& AViewPort, const TRect& AClipRect, float ADocOffsetX,
            float ADocOffsetY, uint64_t AWindowHandle);
  void Draw(void* Canvas, const TRect& DrawRect);
  // OnRepaint when assigned, else a paint into the current scene; inside a
  // paint it only sets NeedRepaint.
  virtual void Repaint();
  void PaintScene();
  // Paints onto another surface inside a scene the caller began.
  void RawPaint(THtCanvas& ASurface, const THtCanvasScene& AScene);
  // A new bitmap of the canvas class, RDest.Right x RDest.Bottom, with RSource
  // drawn at AScale (the document's and the surface's DPI become 96 x AScale).
  virtual std::unique_ptr<THtBitmap> AsBitmap(const TRect& RSource, const TRect& RDest,
                                              float AScale);
  // --- text painting
  // The search string whose matches are highlighted in HighlightTextColor
  // (compared with lower-cased text; empty: none).
  String HighlightText;
  // Selected text is drawn without its highlight.
  bool HideSelection = false;
  bool EnableSelection = true;
  // Words are checked (OnSpellCheck) and misspelt ones underlined in red.
  bool SpellChecking = false;
  // Text is drawn in DefaultTextColor only.
  bool DefaultColorOnly = false;
  // The touch selection handles' look, and whether one is being dragged (its
  // magnifier shows).
  THtSelectHandleStyle SelectHandleStyle = THtSelectHandleStyle::shPlatform;
  THtTouchMarkerTracking TouchMarkerTracking = THtTouchMarkerTracking::tmNone;
  // Whether Word (the text of a word starting at Sender) is spelt right.
  std::function<bool(TElement* Sender, StringView Word)> OnSpellCheck;
  // A painted piece of the selection (kept in order of lines, for the blended
  // selection outline).
  void AddSelectionRect(const TRectF& R);
  const std::vector<TRectF>& SelectionRects() const noexcept { return FSelectionRects; }

  std::function<void(THtDocument* Sender)> OnRepaint;
  std::function<void(THtDocument* Sender)> BeforePaint;
  std::function<void(THtDocument* Sender, THtCanvasScene& Scene)> BeforeBeginScene;
  std::function<void(THtDocument* Sender, THtCanvasScene& Scene)> BeforeEndScene;
  std::function<void(THtDocument* Sender)> OnSizeChanged;

  THtCanvasScene Scene;
  // The view port in CSS pixels.
  TRectF ViewRect;
  int32_t ScaledClientWidth = 0, ScaledClientHeight = 0;
  int32_t DocumentWidth = 0, DocumentHeight = 0;
  int32_t PageWidthPixels = 0, PageHeightPixels = 0;
  int32_t PaintCount = 0;
  float FDocOffsetX = 0, FDocOffsetY = 0;
  // The view's scroll position: the negated view offsets, rounded; writing one
  // sets the offset and repaints.
  int32_t ScrollLeft() const override;
  int32_t ScrollTop() const override;
  void SetScrollLeft(int32_t Value) override;
  void SetScrollTop(int32_t Value) override;
  // The view offsets, rounded.
  int32_t DocOffsetX() const;
  int32_t DocOffsetY() const;
  int32_t CachedScrollOffsetX = 0, CachedScrollOffsetY = 0;
  bool CacheCoversDocument = false;
  bool fCacheReady = false;
  bool LayoutInvalid = false;
  bool Transparent = false;
  bool BlendedSelection = false;
  bool ForceFullRepaint = false;
  bool EditorMode = false;
  bool AdaptiveZoom = false;
  bool DependOnViewport = false;
  // The back buffer of double-buffered painting.
  std::unique_ptr<THtBitmap> B;
  // The host window showing the document (binding-specific), or null.
  void* Control = nullptr;

  TElement* BodyElement = nullptr;
  // The element being dragged (drawn on layer 1000), or nullptr.
  TElement* DragElement = nullptr;
  // --- mouse state of the element layer (hit_test.cpp, element_drag.cpp):
  // the cursor asked for; where the drag began, the current drag offset and
  // the position the dragged element had; a drop at the end of a drag.
  THtCursor Cursor = THtCursor::hcDefault;
  TPointF DragPoint;
  float DragX = 0, DragY = 0;
  TElementPosition DragOldPosition = TElementPosition::epStatic;
  std::function<void(TElement* Sender, float X, float Y)> OnElementDragEnd;
  // Elements taken out of the tree during a mouse step (a dropped group chip),
  // freed by FreeReleasedElements once the step has returned.
  std::vector<std::unique_ptr<TElement>> ReleasedElements;
  void FreeReleasedElements() { ReleasedElements.clear(); }
  // The root's hit search at the point: Event.Target is cleared, then set by
  // the walk over every z-index layer of the document, topmost first.
  TElement* HitTestPoint(float X, float Y, uint32_t State = 0);
  // --- the script adapter, which runs element scripts. Reading the property is
  // EnsureScriptAdapter: when the document has none, it makes one with its
  // configuration's ScriptAdapterClass (none when that is empty), which the
  // document owns and frees with itself. ScriptAdapter() only answers the current
  // one (nullptr: none yet). Writing frees an owned adapter (unless it is Value
  // itself, which stays) and stores Value, not owned; nullptr drops the adapter,
  // and the next read makes a new one from the class.
  THtScriptAdapter* ScriptAdapter() const noexcept { return FScriptAdapter; }
  THtScriptAdapter* EnsureScriptAdapter();
  void SetScriptAdapter(THtScriptAdapter* Value);
  bool OwnsScriptAdapter() const noexcept { return FOwnedScriptAdapter != nullptr; }
  // The handlers the host (Control) offers to "form." scripts; the host sets it
  // together with Control (shared: a host rebuilding its documents gives each the
  // same registry). Without a host or handlers, "form." scripts do nothing.
  std::shared_ptr<THtHostHandlers> HostHandlers;
  // --- mouse input from the host (document_mouse.cpp). X, Y and MousePos are
  // view-port pixels. Each entry point dispatches the element events it queued
  // and, once the outermost one returns, frees the elements released meanwhile.
  // A press (Down) or release: touch markers, selection, the press and release
  // of the target chain, the end of dragging, sizing and crop mode.
  void OnMouseDown(int32_t X, int32_t Y, bool Down, uint32_t Shift);
  // Hit test, hover, cursor, dragging, sizing and selection by mouse; what a
  // step raises is swallowed.
  void OnMouseMove(int32_t X, int32_t Y, uint32_t State);
  void OnMouseWheel(uint32_t Shift, int32_t WheelDelta, TPoint MousePos);
  // View-port pixels to document points (the surface scale and the scroll
  // offset), and back.
  TPointF ViewporttoDocument(const TPointF& P) const;
  TPointF DocumenttoViewport(const TPointF& P) const;
  // The element of the run under the view-port point that matches the tag and
  // class filters; null when there is none.
  TElement* GetElementAt(int32_t X, int32_t Y, StringView ATag, StringView AStyleClass);
  // The elements under the view-port point, topmost layer first; in a layer
  // descendants before their ancestors. Text runs, nodes without a tag (a
  // document without an html element) and pointer-events: none are not listed.
  std::shared_ptr<IHtNodeList> ElementsFromPoint(float x, float y);
  // The scroll offset at the last press; the elements a drag is over (the
  // element under the pointer and its ancestors); the cursor shown where no
  // element asks for one, and the one last given to the host; touch input
  // (selection markers); a resize by the user has ended.
  TPoint MouseDownOffset;
  std::vector<TElement*> DragOverElements;
  THtCursor DefaultCursor = THtCursor::hcDefault;
  THtCursor HostCursor = THtCursor::hcDefault;
  bool TouchEnabled = false;
  std::function<void(TElement* Sender)> OnElementResizeEnd;
  // Entry points running (an entry point called from another, or from a handler).
  int32_t MouseStepDepth = 0;
  // Elements a caller holds across code that may free them (script handlers):
  // a watched pointer becomes null when its element leaves the document.
  std::vector<TElement**> ElementWatches;
  // The mouse event being handled.
  THtMouseEvent Event;
  // Element events queued by RunEvent, dispatched by the document.
  std::vector<THtElementEvent> ElementEvents;
  // Dispatches the queued element events to the script adapter, in order: each
  // element's "on" + event attribute code, then its first listener of the event,
  // then OnClick for "click" and "dblclick". Events queued meanwhile wait for the
  // next dispatch; a click on a link ends the batch, and so does StopPropagation.
  // Elements with a "disabled" attribute other than "false" get none. Nothing
  // while a dispatch runs; without a script adapter the queue is dropped.
  void ProcessElementEvents();
  // Empties the queue.
  void ClearElementsEvents();
  // The element queues "click", and "dblclick" too with ssDouble.
  void DoOnClick(TElement* Sender, uint32_t Shift);
  // A dispatch of element events is running.
  bool DispatchingEvents = false;
  // A "click" or "dblclick" was dispatched to the element.
  std::function<void(TElement* Sender)> OnClick;

  // --- selection
  // What the user selected.
  TDocSelection Selection{this};
  // The element writers write only the selected part (GetSelectedHTML).
  bool SelectedHTMLOnly = false;
  // The selection as HTML: the body's inner HTML written with SelectedHTMLOnly;
  // empty for an empty selection.
  String GetSelectedHTML();
  // The selection as plain text: selected parts of texts, CR LF between
  // blocks and for line breaks, a space after each selected cell.
  String GetSelectedText();
  // NextTagIndex, then one more.
  int32_t GenIndex() { return NextTagIndex++; }
  // The size hint of SizingElement ("37.5%", "120 px"), and its drawing in a
  // rounded box beside the element; OnShowResizeHint, when set, is called
  // instead of drawing.
  String ResizeHintText() const;
  void DrawResizeHint();
  std::function<void(TElement* Sender)> OnShowResizeHint;

  // --- lookups and form values (document_lookup.cpp); walks in document order
  // The first element whose id is AID (case-sensitive), or null; an empty AID
  // names none.
  TElement* GetElementbyId(StringView AID) const;
  // Appends every element whose id is ID (an empty ID lists none) / whose
  // attribute AttrName is AttrValue (a missing attribute counts as empty).
  void GetElementsbyID(StringView ID, THtNodeList& List) const;
  void GetElementsbyAttr(StringView AttrName, StringView AttrValue, THtNodeList& List) const;
  // The AIndex-th element with a tag (the document for 0 or less; null past the end).
  TElement* ElementbyAbsoluteTagIndex(int32_t AIndex) const;
  using TElement::GetLineBlockAt;
  // The run under the document point (drawing offsets 0).
  void GetLineBlockAt(float X, float Y, StringView ATag, StringView AStyleClass,
                      THtLineBlock*& Res);
  // The element holding an absolute text position (null for -1); with
  // SelectRight, the line element after a text that ends at Value.
  TElement* GetElementbyAbsolutePosition(int32_t Value, bool SelectRight) const;
  // The run holding an absolute position; CharPos becomes its content index.
  THtLineBlock* GetLineBlockbyAbsoluteCharPosition(int32_t& CharPos) const;
  // The line element nearest to the point and, for a text, the caret position.
  void GetNearestElement(int32_t x, int32_t y, TElement*& E, int32_t& CharPos);
  // name=value of every named form field (a later field of a name wins; empty
  // values are left out). Rebuilt on every call.
  const std::vector<std::pair<String, String>>& FormValues();
  // "name=value" lines (the value after the first "="): each value goes into
  // every field of that name, an empty value clears the fields.
  void SetFormValues(const std::vector<String>& Lines);
  // No form field is :invalid.
  bool FormValid() const;
  std::vector<std::pair<String, String>> FormValuesList;

  // --- text search, contents and words (document_search.cpp)
  // The first text element from StartElement on (backward unless Down) holding
  // Text from TextPos (1-based) on; TextPos becomes the match's position. The
  // text is lower-cased one UTF-16 unit at a time unless CaseSensitive.
  TElement* FindText(StringView Text, int32_t& TextPos, TElement* StartElement, bool Down,
                     bool CaseSensitive);
  // Every match of the words of s as numbered links with excerpts, under the
  // h2 heading they follow; "<h3>-</h3>" when nothing matched.
  String CreateSearchResult(StringView s, bool AllWords);
  // The headings h1 to h5 as "<hN content=\"text\">text</hN>".
  String CreateTableofContents();
  // The visible words of the document, one after the other.
  bool GetFirstWord(THtWord& W);
  bool GetNextWord(THtWord& W, bool LettersOnly);
  // Replaces the word and moves W to the word now starting at or after its place.
  bool ReplaceWord(THtWord& W, StringView NewText);
  // Stores the text to highlight lower-cased and repaints.
  void SetHighlightText(StringView Value);

  // --- hover
  // OnElementEnter (OnElementExit), then the element queues "mouseover"
  // ("mouseout"). Element hover calls them when :hover goes on (off).
  void DoElementEnter(TElement* Sender);
  void DoElementExit(TElement* Sender);
  // The hover steps of a mouse move whose hit test found Target (null: none):
  // the hovered elements that are not Target or one of its ancestors are left
  // (MouseLeave, innermost first); then Target and each ancestor up to the
  // document queue "mousemove" with State and, unless hovered already, are
  // entered (MouseEnter). After each walk that changed :hover, the outermost
  // element whose :hover changed (its parent for a text run) and its next
  // sibling that is not a text run are restyled. HoverElement becomes Target.
  void UpdateHover(TElement* Target, uint32_t State = 0);
  // The target of the last mouse move; moves up to the nearest ancestor that
  // stays when it is freed.
  TElement* HoverElement = nullptr;
  // The element that received the last press (until its release).
  TElement* MouseDownElement = nullptr;
  // The pointer enters or leaves an element / a link.
  std::function<void(TElement* Sender)> OnElementEnter;
  std::function<void(TElement* Sender)> OnElementExit;
  std::function<void(TElement* Sender)> OnURLEnter;
  std::function<void(TElement* Sender)> OnURLExit;
  // --- hosted controls. OnCreateControl may supply the control of a "control"
  // element that no host child provides (the element owns what it returns);
  // AfterControlCreated sees every hosted control an element made, before its
  // first paint; OnControlMouseUp follows a mouse release over a hosted widget.
  std::function<std::unique_ptr<IHtHostedControl>(THtDocument& Sender, TElement& Element)>
      OnCreateControl;
  std::function<void(TElement* Element, IHtHostedControl* Control)> AfterControlCreated;
  std::function<void(THtDocument* Sender)> OnControlMouseUp;
  // Whether ::before and ::after get their `content` evaluated.
  bool GeneratedContent = true;
  // Some displayed element is position: fixed.
  bool HasFixedAttachment = false;
  // Painting options: called before each element draws; the dashed page-break
  // markers on screen; the designer overlays (selection colour, highlighted
  // current block, grid frames of borderless cells, proportional image resizing).
  std::function<void(TElement* Element)> BeforeElementDraw;
  bool ShowPageBreaks = false;
  uint32_t DesignerSelectionColor = 0;
  bool HighlightCurrentBlock = false;
  bool DesignerGrid = false;
  // The designer offers marks to add a row or a column to a hovered table.
  bool AddRowMarks = false, AddColMarks = false;
  bool ProportionalImageResize = true;
  // The resize handle being dragged (1 to 8, 0 none) and whether Shift was held.
  int32_t ActiveResizeHandle = 0;
  bool FreeResize = false;
  // The page being laid out (0-based).
  int32_t Page = 0;
  // The element the user is resizing and the size it is being given (0: none).
  TElement* SizingElement = nullptr;
  int32_t SizingUserWidth = 0, SizingUserHeight = 0;
  // The user resizes a picture with Shift held: its end crops the picture.
  bool CropMode = false;
  // How many frames hold this document (0: a top document).
  int32_t FrameDepth = 0;
  // --- paged layout: line building reads and writes these while a page is laid out.
  // The current page already holds content.
  bool PageHasContent = false;
  // Forced page breaks met so far, and the orientation a forced break asks of
  // the page after it.
  int32_t ForcedBreakCount = 0;
  TCSSOrientation NextPageOrientation = TCSSOrientation::coDefault;
  // The page's margins in whole pixels (running elements sit in them).
  TRect PageMargins;
  // The bottom of the page's content area in document pixels (paged), else the
  // bottom of the document's content box; both less the vertical scroll offset.
  float PageBottom() const;
  // --- printed pages: page geometry (page_geometry.cpp), the page loop
  // (document_pages.cpp), running elements and footnotes (running_elements.cpp),
  // printing and the preview template (document_print.cpp).
  // The paper in millimetres, already turned for landscape.
  float PageWidthMM = 0, PageHeightMM = 0;
  bool FitInOnePage = false;
  // Forced page breaks met before the current page (page rules count with it).
  int32_t ForcedPage = 0;
  // The height of the footnotes drawn on the page being painted.
  float FootNoteHeight = 0;
  // Something was placed that the page cannot show: wider than the page's
  // content width, or taller than an empty page (a label would print clipped).
  bool PageOverflow = false;
  // Running header and footer elements met by the style pass, and the
  // footnotes met by line building on the current page (not owned).
  std::vector<TElement*> RunningElements;
  std::vector<TElement*> FootNotes;
  // The elements paging left unfinished on the page just laid out (Subtree:
  // their descendants too), so that the next page marks only those finished
  // again; PageResetWhole: walk the whole tree instead (the first page, or
  // after elements left the document).
  struct TUnfinishedElement {
    TElement* E;
    bool Subtree;
  };
  std::vector<TUnfinishedElement> PageUnfinished;
  bool PageResetWhole = true;
  // Per paging, the children the out-of-flow pass goes into, of containers
  // with many children (their child count when listed).
  struct TOutOfFlowChildren {
    const TElement* Container;
    int32_t Count;
    std::vector<TElement*> Children;
  };
  std::vector<TOutOfFlowChildren> PageOutOfFlowChildren;
  // The content width the whole document was checked against before paging
  // (pages made narrower by a section check their own content).
  int32_t PageCheckedWidth = 0;
  // The section whose header, footer, size and margins apply now.
  TPageBreakElement* CurrentPageBreak = nullptr;
  // Called before each page is laid out; false drops that page and ends paging.
  std::function<bool(THtDocument* Sender, int32_t Page)> OnNewPage;
  // The orientation (the first read after a parse reads the @page rule).
  TCSSOrientation Orientation();
  void SetOrientation(TCSSOrientation Value) { FOrientation = Value; }
  void GetPageBounds(TCSSOrientation CustomOrientation, StringView CustomPageSize,
                     float DefaultMarginMM);
  void ApplyPageSize(StringView ASize);
  void CalcPageMargins();
  // The recorded text run of page Page under (X, Y), or null.
  THtMetaTextRec* GetMetaTextRecAt(int32_t Page, float X, float Y) const;
  virtual void GeneratePagesForPrint(float APageWidthMM, float APageHeightMM, bool AFitInOnePage,
                                     int32_t ATopOffset);
  virtual void BeginPaging(float APageWidthMM, float APageHeightMM, bool AFitInOnePage,
                           int32_t ATopOffset);
  bool NextPage(int32_t TopOffset);
  void EndPaging();
  float LastPageHeight() const;
  void AddRunningElement(TElement* E);
  void AddFootNote(TElement* E);
  // The paged extras of a page's paint: footnotes, then header and footer.
  void DrawFootNotes();
  void DrawRunningElements();
  void LayoutAndDrawRunningElement(TElement* E);
  // Plays the recorded pages to the printer (pages the document first when needed).
  bool Print(void* PrintDialog, bool APrintAsBitmap);
  static TBytes HTMLtoPDF(StringView AHTML, StringView AStyles, const THtCanvasClass* ACanvasClass,
                          THtEngineConfig* Config = nullptr);
  static void HTMLtoPDFFile(StringView AHTML, StringView FileName,
                            const THtCanvasClass* ACanvasClass, THtEngineConfig* Config = nullptr);
  static String GeneratePrintPreviewTemplate(THtDocument* PrintDoc, int32_t Zoom, int32_t HPages,
                                             int32_t VPages, bool ColumnView);
  static String GeneratePageDivs(THtDocument* PrintDoc, float Scale);
  // Draws SVG or HTML source (Text, else Bytes) into Image as a recorded picture.
  // Its text refers to the fonts of Fonts (the drawing document's, which outlive
  // the picture); without them to the canvas class's shared fonts, or else to a
  // collection kept for the process (a picture's text never outlives its fonts).
  static void LoadSVGImage(THtImage* Image, const TBytes& Bytes, StringView Text,
                           THtEngineConfig* Config = nullptr, THtFontCollection* Fonts = nullptr);
  String Title;
  String CurrentFile;
  int32_t PrintDPI = 96;
  TCSSMedia Media = TCSSMedia::cmScreen;
  bool SharedStyles = true;
  bool Active = true;
  bool Destroying = false;
  // Styles, layout and paint wanted. The animation clock and the image loader set
  // them from their threads; the main thread acts on them.
  std::atomic<bool> Changed{false};
  std::atomic<bool> NeedRecalc{true};
  std::atomic<bool> NeedRepaint{false};
  // Counts the changes of layout and style (and animation steps): the paint
  // indexes of the flows (TFlow::PaintRanges) are good for one value of it.
  std::atomic<uint32_t> LayoutEpoch{1};
  void LayoutChanged() noexcept { LayoutEpoch.fetch_add(1, std::memory_order_relaxed); }
  bool Painting = false;
  bool Calculating = false;
  bool InLayout = false;
  bool IndexesStale = false;
  bool EnableAnimations = true;
  bool EnableResize = true;
  bool ShowImages = true;
  // Laid out in pages (z-index layers are then not used; animations stand still).
  std::atomic<bool> Paged{false};
  // The document is shown (its "Visible"); a hidden one keeps its animations
  // frozen.
  std::atomic<bool> DocumentVisible{true};
  bool DoubleBuffered = false;
  THtmlEncoding Encoding = THtmlEncoding::heUTF16;
  uint32_t Codepage = 0;
  int32_t ClientWidth = 0, ClientHeight = 0, DeviceWidth = 0;
  int32_t NextTagIndex = 1;
  int32_t MaxNonBreakPart = 10;
  float DefaultFontSize = 16.0f;
  String DefaultFontName = u"Times New Roman";
  uint32_t DefaultBackgroundColor = 0x00FFFFFFu;
  uint32_t DefaultTextColor = 0xFF000000u;
  uint32_t HighlightTextColor = 0xFFFFEF80u;
  float Opacity = 1.0f;
  // Multiplies every font size (below 1 while a fit-in-one-page print shrinks
  // the document).
  float FontScale = 1.0f;
  // --- the animation clock. The configuration's clock steps the document on its
  // own thread while it has animations or animated images in view.
  // Registers the document with the clock (once). Never called while the
  // animation list's lock is held (the clock takes its document list, then ours):
  // animations added by the style pass subscribe when the pass is over.
  void SubscribetoAnimation();
  void DeleteAllAnimations() { FAnimations.Clear(); }
  int32_t AnimationCount() const { return int32_t(FAnimations.Count()); }
  // One pass of the clock (its thread): animated images in view and the
  // animations advance by Step ms. Only sets flags (Changed, NeedRecalc,
  // NeedRepaint) for the main thread.
  virtual void Animate(int32_t Step);
  // An animator has finished (the clock's thread, before it is freed):
  // OnAnimationEnd, then its element queues "transitionend".
  void DoAnimationEnd(TAbstractAnimation& A);
  std::function<void(THtDocument* Sender, TAbstractAnimation* AAnimation)> OnAnimationEnd;
  // What the clock left for the main thread: elements to restyle, a stale cached
  // picture, a pending subscription (run before styles, layout and paint).
  void ApplyClockResults();
  // An animated image was drawn in view by the last paint.
  std::atomic<bool> HasAnimatedImages{false};
  std::atomic<bool> SubscribedtoAnimation{false};
  // Guards the image cache during the clock's image step.
  std::recursive_mutex AnimationLock;

  // Held by the style and layout passes; readers on other threads take it too.
  std::recursive_mutex LayoutLock;
  // Guards the queued element events.
  std::recursive_mutex EventLock;

 private:
  void NormalizeStructure();
  // Loads the @font-face fonts of Styles into the font collection.
  void LoadCustomFonts();
  // The first child with the tag (compared without case).
  TElement* ChildByTag(StringView Tag) const;

  void DrawBlendedSelection();
  // Draws the element tree on the surface (state saved and restored around it).
  void DrawTree(THtCanvas& ASurface);
  // The body's own opaque background clears the view, so the default one need not.
  bool BodyClearsView() const;
  // The element events being dispatched (freed elements are cleared in it).
  std::vector<THtElementEvent> FDispatchedEvents;
  // The script adapter, and the same one when the document owns it.
  THtScriptAdapter* FScriptAdapter = nullptr;
  std::unique_ptr<THtScriptAdapter> FOwnedScriptAdapter;
  friend class TElement;
  THtImage* CacheImage(StringView Key, std::unique_ptr<THtImage> Image);
  std::unique_ptr<THtImage> NewImage() const;

  THtEngineConfig* FConfig;
  std::shared_ptr<THtDocument*> FAlive;
  std::unique_ptr<THtImages> FImageCache;
  // URLs that gave no image (lower case), not fetched again.
  std::unordered_set<String> FMissingImages;
  std::vector<TRectF> FSelectionRects;
  THtAnimationList FAnimations;
  // An animation was added: the document joins the clock once no lock is held.
  std::atomic<bool> FSubscribePending{false};
  // A paint-only change of the clock: the cached picture is stale.
  std::atomic<bool> FCacheStale{false};
  const THtCanvasClass* FCanvasClass = nullptr;
  std::unique_ptr<THtCanvas> FSurface;
  THtCanvas* FActiveSurface = nullptr;
  std::unique_ptr<THtFontCollection> FOwnFontCollection;
  THtFontCollection* FFontCollection = nullptr;
  std::unique_ptr<TCSSStyleSheet> FStyles;
  std::vector<String> FProcessingInstructions;
  std::vector<String> FDocumentClasses;
  // @import URLs of the shared sheets merged into Styles.
  std::vector<String> FImportUrls;
  THtQuirksMode FQuirksModeSelector = THtQuirksMode::qmAuto;
  bool FQuirksMode = true;
  bool FParsed = false;
  int32_t FDPI = 96;
  TCSSOrientation FOrientation = TCSSOrientation::coPortrait;
  bool FOrientationRead = false;
  // The paper as last read, before turning for landscape (the page size is
  // derived from it on every read, so reading twice never turns it back).
  float FPaperWidthMM = 0, FPaperHeightMM = 0;
  // The current page is the document's page turned by a forced break's
  // orientation: the page after it takes the document's page again.
  bool FBreakTurnedPage = false;
  // The page rule's element, styled against Styles; the caller frees it.
  std::unique_ptr<TElement> PageRuleElement();
  void SetPaper(float AWidthMM, float AHeightMM);
  void MeasureRunningElements(bool Relayout);
};

// Holds an element of the document across code that may free it: E becomes
// null when the element leaves the document.
struct TElementWatch {
  THtDocument& D;
  TElement* E;
  TElementWatch(THtDocument& ADoc, TElement* AE) : D(ADoc), E(AE) {
    D.ElementWatches.push_back(&E);
  }
  ~TElementWatch() {
    for (auto it = D.ElementWatches.end(); it != D.ElementWatches.begin();)
      if (*--it == &E) {
        D.ElementWatches.erase(it);
        break;
      }
  }
  TElementWatch(const TElementWatch&) = delete;
  TElementWatch& operator=(const TElementWatch&) = delete;
};

}  // namespace ht

HT_ENUM_NAMES(ht::THtQuirksMode, u"qmAuto", u"qmDocType", u"qmQuirks");
