// The element model of the layout engine.
//
// TElement is a styled HTML node (TStyledHTMLNode) that belongs to a document:
// every element reaches its THtDocument (document.h) through Document(), and the
// document is itself the root element of its tree. An element owns its children
// (through the node's child list); Document and Container are observers.
//
// The layout and paint passes grow on this class; this header fixes the shape
// they fill in. Text runs are TTextElement (text_element.h).
//
// Layers of the layout engine, each a sub-folder of src/layout with an include root
// of its own in the build (an upward include does not compile), from the bottom:
// document/ - the model: the framework binding, the event and script-adapter types,
// the engine configuration with its image loader and animation clock, the element,
// its text runs and its document, the tree, the style pass and the element's style,
// the selection, and the flow data an element owns (the line records of
// flow_lines.h, line blocks, overflow data, the small questions the passes ask of
// elements in layout_util). They form one ring of the model: an element and its
// document know each other, as do an element and its style, a container's runs
// are line blocks its children own, and a document reads its configuration, whose
// global object fetches the document's addresses and pictures and whose clock
// advances it. The model owns each container's line builder (SelfFlow) but asks it
// only through calls the flow code defines: the builder itself stands above.
// flow/ - the line builder (TFlow) and box building, lines, flex, positions,
// scrolling, pages, running elements.
// paint/ - painting of the tree and the page recorder. interact/ - hit testing,
// the mouse, dragging and sizing. Then side by side tables/, svg/, forms/ (with the
// hosted controls) and replaced/ (images, frames); the code below them asks them
// only through the virtual queries and hooks of TElement (IsTableCellElement,
// IsImageElement, ShapeAt, ForgetStructure ...), and what only a table knows of
// the selection, its cell mode, is defined with the tables. On top, in src/layout
// itself, the registration of the standard tags (default_elements.cpp) with the
// comment and details elements.
#pragma once

#include <array>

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
#include "css/styled_node.h"
#include "layout/document/binding.h"
#include "layout/document/element_events.h"
#include "layout/document/line_blocks.h"
#include "layout/document/overflow_data.h"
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
// Frees a flow where its type is known (with the flow code).
struct TFlowDelete {
  void operator()(TFlow* Flow) const noexcept;
};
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
  // (Marked stale this way, the element is visited by its parent's next pass
  // over every child.)
  void SetStyleCalculated(bool Value) noexcept;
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
  // The same for this element alone, from its siblings (false outside a
  // parent's child list).
  bool UpdateOwnPseudoClasses();
  // The ::before and ::after pseudo-elements (owned), or nullptr.
  TElement* BeforeElement() const noexcept { return static_cast<TElement*>(PseudoBefore()); }
  TElement* AfterElement() const noexcept { return static_cast<TElement*>(PseudoAfter()); }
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
  // True for the table module's table class.
  virtual bool IsTableElement() const { return false; }
  // True for the table module's row class.
  virtual bool IsTableRowElement() const { return false; }
  // A table drops the structure of its rows, row groups and columns until the next
  // style pass rebuilds it; other elements hold none.
  virtual void ForgetStructure() {}
  // True for the picture class (img) and the frames built on it.
  virtual bool IsImageElement() const { return false; }
  // True for the root of an inline SVG picture.
  virtual bool IsSVGRootElement() const { return false; }
  // True while the element's drawing records refer to objects the element owns
  // (a frame's own document with its pictures and fonts): recorded pages need it.
  virtual bool OwnsRecordedObjects() const { return false; }
  // In an inline picture of shapes (the SVG root): the topmost shape under the
  // document point X, Y, hit by its geometry; null when none (and for others).
  virtual TElement* ShapeAt(float X, float Y) {
    (void)X;
    (void)Y;
    return nullptr;
  }
  // A picture shows the data URL Url that CSS content generated (::before,
  // ::after); a new address drops the picture held. Others ignore it.
  virtual void ShowGeneratedPicture(const String& Url) { (void)Url; }
  // The element's picture now comes from Ref (a file of the page's local copy): a
  // picture takes it as its address, others as their "src" attribute.
  virtual void SetStoredSource(const String& Ref);
  // A picture not embedded yet turns its address into a data URL of its bytes
  // (loading them first); other elements have none.
  virtual void EmbedPicture() {}
  // A header cell that a grouping chip of Field was dropped on ungroups its table
  // by Field at its column; true when it did (false for others).
  virtual bool UngroupByChip(StringView Field) {
    (void)Field;
    return false;
  }
  // The size shown beside the element while the user resizes it ("120 px"; a
  // table cell of a percentage width shows the percentage of its table).
  virtual String ResizeHintText() const;
  // The z-index layers of a stacking context, ascending, 0 included; empty for
  // other elements.
  const std::vector<int32_t>& ZIndexes() const noexcept;
  // The layers for writing (the element's side record made on first use).
  std::vector<int32_t>& EnsureZIndexes();
  // Whether the element carries its side record of rarely used fields (for
  // tests and measurements).
  bool HasRareFields() const noexcept { return FRare != nullptr; }

  // The pseudo-classes for which the user-agent sheet or the document's sheet
  // hold rules that can match this element (pcBefore, pcAfter and pcMarker
  // decide whether ::before, ::after and ::marker rules are looked up).
  TCSSPseudo PseudoClasses;
  // In pages: where a block box that began on an earlier page goes on, in the
  // coordinates of its content box (the height of it the pages before held);
  // -1 while the box begins on the current page. The box is laid out whole, its
  // part above the page's top left out: its content goes on at the page's top.
  float PagedContentTop = -1;
  // The block stands below floats it clears (clearance): its top margin, and
  // a first child's that collapses with it, are taken into the clearance.
  bool HasClearance = false;
  // In pages: how a flex container is laid out, decided the first time it is
  // laid out after every flow started again. One whose flex layout fits on a
  // page keeps it and goes to a page whole; one higher than a page is laid out
  // as an ordinary flow that the pages cut, so that nothing of it is lost.
  enum class TFlexPaging : uint8_t { fpUndecided, fpFlex, fpFlow };
  TFlexPaging FlexPaging = TFlexPaging::fpUndecided;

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
  // The listeners added to the element, in order; null before the first.
  const std::vector<THtEventListener>* EventListeners() const noexcept {
    return FRare && !FRare->EventListeners.empty() ? &FRare->EventListeners : nullptr;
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
  // The line builder of the element's own content (owned), or null. The model owns
  // it but is no flow code: it asks the flow only through the two calls below and
  // the passes the flow code defines (TFlowDelete frees it there too).
  std::unique_ptr<TFlow, TFlowDelete> SelfFlow;
  // The first run of the own flow's chain; null without an own flow.
  THtLineBlock* SelfFlowFirstBlock() const;
  // Empties the own flow's chain (new content is built into it), when there is one.
  void ResetSelfFlow();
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
  // The start of a replaced element's box pass (image, control, SVG root): edges
  // and size flags, no content size yet, then the one atomic run in Flow. An
  // element shown as none makes no run and one without a parent is boxed as any
  // element: false then, and the pass ends.
  bool StartReplacedBoxes(TFlow* Flow);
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
  // (margins collapsed in an earlier pass are forgotten), flows rewound; notes
  // whether the subtree holds only inline content (InlineSubtree).
  virtual void BeforeCalcLayout();
  // Below the element there are only texts and inline elements (as the last
  // BeforeCalcLayout of the subtree found them): no box of the subtree but the
  // element's own counts in the document's extent, so its measure skips them.
  bool InlineSubtree() const noexcept { return FInlineSubtree; }
  // The subtree changed outside a whole layout: InlineSubtree is not known
  // until its next BeforeCalcLayout.
  void ForgetInlineSubtree() noexcept { FInlineSubtree = false; }
  // Margins and paddings given in percentages (or ems) again from the style,
  // against the container's width as it is now: the layout of the container
  // sets that width after box building and BeforeCalcLayout read them.
  void UpdateRelativeEdges();
  // In pages: the page that placed the element's flow is done (printed or
  // only laid out); what the element keeps of its own goes on from there. A
  // block box that goes on on the next page notes how far its content box
  // reached (PagedContentTop).
  virtual void PageDone();
  // Margin collapsing with the neighbour above in Flow (the previous block, or
  // the container for a first child); Value is the top margin in whole pixels.
  // The answer is how far the element moves up.
  // Placing: the element is being placed in Flow with its own top margin (a
  // negative one of a box with content then goes no further than its box:
  // what its first child's margin brings collapses with it later).
  // Negative: the most negative of the margins collapsed into Value (0 when it
  // holds none), which collapse on with the others as they are.
  int32_t CollapseTopMargin(TFlow* Flow, int32_t Value, bool Placing = false,
                            int32_t Negative = 0);
  // The element's top margin (Value) after empty blocks that margins collapse
  // through (how far it moves up); ForLine: for a line of the element's own
  // flow Flow, which goes where a block with no top margin would.
  int32_t CollapseThroughEmpty(TFlow* Flow, int32_t Value, bool ForLine = false,
                               int32_t Negative = 0);
  // The first line of the element's own flow Flow holds content: a negative
  // top margin held at the element's placement (for its first child's margin
  // to collapse with) collapses with what stands above it now.
  void CollapseHeldMargin(TFlow* Flow);
  // Collapsing of the last child's bottom margin with its container (the
  // container takes the larger margin); the answer is how much it grew, >= 0.
  int32_t CollapseBottomMargin(TFlow* Flow);
  // The end of Flow (this element's own, its last line LastLine) when its last blocks are empty ones
  // that margins collapse through: their margins, with the bottom margin of
  // the block before them, make one, which leaves the element with its bottom
  // margin where that can collapse with them (LeavesBottom), else ends the
  // content. False when the flow does not end so.
  bool CollapseTrailingEmpty(TFlow* Flow, bool LeavesBottom, int32_t LastLine);
  // Whether the element's vertical margins take part in collapsing.
  bool CollapsesMargins() const;
  // An empty in-flow block whose own top and bottom margins touch: no border
  // or padding above or below, no height and nothing in it (laid out).
  bool MarginsAdjoin() const;
  // Its top and bottom margins collapsed into one, in whole pixels.
  float OwnMarginsCollapsed() const;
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
  // The advance of "0" in the element's font per em, measured by the
  // document's canvas class.
  float ZeroAdvancePerEm() const override;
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
  // The left and top of the content box in device pixels of the surface's
  // current scene (its view port's origin, the document's offset and the
  // canvas scale applied), saturated at the 32-bit range: where hosts that
  // place widgets in viewport device pixels put an element's widget.
  int32_t DeviceLeft() const;
  int32_t DeviceTop() const;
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
  // Both live in the side record, made by the first transform.
  const THtMatrixData& M() const noexcept;
  THtCustomMatrix* MJoint() const noexcept;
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
  // The own transform for writing, at identity (the side record made on first
  // use), and the own transform back to identity (no record made).
  THtMatrixData& EnsureM();
  void ResetM() noexcept;

 private:
  // A script handle was given out: it is dropped when the element is freed.
  bool FHasScriptHandle = false;
  // A child was added, moved or taken out since the children's structural
  // pseudo-classes were computed, and the tags of those children (more than
  // the record holds, or a change of unknown tag: every child is computed
  // again).
  bool FChildPseudoStale = true;
  // The tags themselves are kept in the side record (FRare->ChangedTags).
  static constexpr uint8_t kAllChildTags = 3;
  uint8_t FChangedTagCount = kAllChildTags;
  // Notes a change among the children: one with tag Tag came, moved or went
  // (null: of unknown tag).
  void ChildrenChanged(const THtName* Tag) noexcept;
  // The structural pseudo-classes of the children that a change of the
  // recorded tags can reach: the first and last children and those of each
  // tag, from each end up to one computed before the change.
  void UpdateChangedChildPseudoClasses();
  // UpdateChangedChildPseudoClasses in the style pass; where rules match by
  // places among siblings, every child is styled again.
  void RenewChildPseudoClasses(const TCSSStyleSheet& Styles);
  // Some descendant's style is to be calculated again (set on the ancestors of
  // an element whose style changed; the style pass walks only such branches of
  // a clean tree).
  bool FDirtyBelow = true;
  // The children on the way to the elements marked since the last pass
  // (MarkDirtyAbove), with their places in the child list: the pass over a
  // clean element visits only them. More than the record holds, or a child
  // marked another way, and the pass visits every child.
  struct TDirtyChild {
    const TElement* E;
    int32_t Index;
  };
  // The children themselves are kept in the side record (FRare->DirtyChildren).
  static constexpr uint8_t kAllChildrenDirty = 3;
  uint8_t FDirtyChildCount = kAllChildrenDirty;
  // A child keeps counters: the siblings after it are styled on every pass.
  bool FChildCounters = true;
  void MarkDirtyAbove() noexcept;
  // What few elements use, apart so that the others do not carry it: the
  // layers of a stacking context, script listeners, and what changed among the
  // children between two style passes (edits). Made on first write.
  struct TRareFields {
    std::vector<int32_t> ZIndexes;
    std::vector<THtEventListener> EventListeners;
    std::array<THtName, 2> ChangedTags;
    std::array<TDirtyChild, 2> DirtyChildren{};
    THtMatrixData M;
    std::unique_ptr<THtCustomMatrix> MJoint;
  };
  TRareFields& EnsureRare();
  // EnsureRare for the noexcept bookkeeping: null when memory ran out (the
  // caller then records "every child").
  TRareFields* TryEnsureRare() noexcept;
  void NoteDirtyChild(const TElement* Child) noexcept;
  // The pass over the children of a clean element: the recorded ones, in
  // order, else every child (CalcChildStyles).
  bool CalcDirtyChildStyles(TCSSStyleSheet& Styles);
  // The runs of the subtree were taken out of their chains (the first element
  // of a freed subtree does it for all of it, while every element is whole).
  bool FRunsReleased = false;
  void ReleaseRuns() noexcept;
  bool FInlineSubtree = false;
  // After the flags, which it would leave a hole between.
  std::unique_ptr<TRareFields> FRare;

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

}  // namespace ht
