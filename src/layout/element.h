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
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/html/html_parser.h"
#include "css/css_media.h"
#include "css/styled_node.h"
#include "layout/element_animations.h"
#include "layout/element_events.h"

namespace ht {

class THtDocument;
class THtEngineConfig;
class THtCanvas;
class THtCanvasClass;
class THtFontCollection;
class TCSSStyleSheet;
class TCSSWeightList;
class TElementStyle;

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
  // Appends E (taken out of its old parent first).
  void Add(TElement* E);
  // Inserts E before the child Before; "Element not found" when it is not a child.
  void InsertBefore(TElement* Before, TElement* E);
  // Inserts E after the child After, or as first child when After is null.
  void InsertAfter(TElement* After, TElement* E);
  // Inserts E at Index of the children (taken out of its old parent first).
  void InsertAt(int32_t Index, TElement* E);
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
  // CalcStyle with the document's sheet.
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

  // --- events
  // Queues the event for the element in the document.
  void RunEvent(StringView Event, uint32_t Shift = 0);
  // Unless the document's current mouse event was stopped, and only with a
  // script adapter: the "on" + Event attribute's code, then the first listener
  // of Event.
  void RunImmediateEvent(StringView Event);
  void AddEventListener(StringView Event, THtScriptObject AHandler);
  const std::vector<THtEventListener>* EventListeners() const noexcept {
    return FEventListeners.get();
  }

  // Place in document order: the element's number (the document's NextTagIndex
  // when it was numbered) in ten-thousandths, so that elements inserted later can
  // take values between their neighbours without renumbering.
  int64_t Index = 0;

 protected:
  THtDocument* FDocument = nullptr;

 private:
  std::unique_ptr<std::vector<THtEventListener>> FEventListeners;
  // A child was added, moved or taken out since the children's structural
  // pseudo-classes were computed.
  bool FChildPseudoStale = true;
  // Some descendant's style is to be calculated again (set on the ancestors of
  // an element whose style changed; the style pass walks only such branches of
  // a clean tree).
  bool FDirtyBelow = true;
  void MarkDirtyAbove() noexcept;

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
  bool IsText() const override { return true; }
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

  // --- state
  const THtCanvasClass* CanvasClass() const noexcept { return FCanvasClass; }
  void SetCanvasClass(const THtCanvasClass* Value);
  int32_t DPI() const noexcept { return FDPI; }
  void SetDPI(int32_t Value);
  THtCanvas& Surface() const { return *FSurface; }
  TCSSStyleSheet& Styles() const { return *FStyles; }
  // The fonts of the document's output (the canvas class's shared collection or
  // the document's own).
  THtFontCollection* FontCollection() const noexcept { return FFontCollection; }
  // The name a family declared by an @font-face rule of Styles was registered
  // under (looked up in lower case); other families unchanged.
  String CustomFontName(StringView Family) const;
  const std::vector<String>& ProcessingInstructins() const { return FProcessingInstructions; }
  const std::vector<String>& DocumentClasses() const { return FDocumentClasses; }
  void AddDocumentClass(StringView Name);
  // The text behind a URL (style sheets, frames): OnGetUrl's answer; empty text
  // without a handler.
  String GetURL(StringView Url, TElement* Element);
  // True when a "media" attribute's list (empty: all) names the document's Media.
  bool MediaMatches(StringView MediaList) const;

  // --- animations (transitions and keyframe animations of the elements)
  THtAnimationList& Animations() noexcept { return FAnimations; }
  // Takes the animator over.
  void AddAnimation(std::unique_ptr<TAbstractAnimation> Item);
  // Frees the animator when the document has it.
  void RemoveAnimation(TAbstractAnimation* Item);
  // Frees the animators of E (only those of Animation when given).
  void DeleteElementAnimations(TElement* E, const TCSSAnimation* Animation = nullptr);
  // The animation clock's step: advances the animators by StepTime ms under the
  // layout lock (the style pass reads what they write and may replace them);
  // sets NeedRecalc and NeedRepaint as they need. True when a value changed.
  bool StepAnimations(int32_t StepTime);

  // Supplies the text behind a URL.
  std::function<String(THtDocument* Sender, StringView Url, TElement* Element)> OnGetUrl;

  TElement* BodyElement = nullptr;
  // The element being dragged (drawn on layer 1000), or nullptr.
  TElement* DragElement = nullptr;
  // Runs element scripts (not owned; nullptr: scripting is off).
  THtScriptAdapter* ScriptAdapter = nullptr;
  // The mouse event being handled.
  THtMouseEvent Event;
  // Element events queued by RunEvent, dispatched by the document.
  std::vector<THtElementEvent> ElementEvents;
  // Whether ::before and ::after get their `content` evaluated.
  bool GeneratedContent = true;
  // Some displayed element is position: fixed.
  bool HasFixedAttachment = false;
  // The page being laid out (0-based).
  int32_t Page = 0;
  String Title;
  String CurrentFile;
  int32_t PrintDPI = 96;
  TCSSMedia Media = TCSSMedia::cmScreen;
  bool SharedStyles = true;
  bool Active = true;
  bool Destroying = false;
  bool Changed = false;
  bool NeedRecalc = true;
  bool NeedRepaint = false;
  bool Painting = false;
  bool Calculating = false;
  bool InLayout = false;
  bool IndexesStale = false;
  bool EnableAnimations = true;
  bool EnableResize = true;
  bool ShowImages = true;
  // Laid out in pages (z-index layers are then not used).
  bool Paged = false;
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
  // Held by the style and layout passes; readers on other threads take it too.
  std::recursive_mutex LayoutLock;
  // Guards the queued element events.
  std::recursive_mutex EventLock;

 private:
  void NormalizeStructure();
  // The first child with the tag (compared without case).
  TElement* ChildByTag(StringView Tag) const;

  THtEngineConfig* FConfig;
  THtAnimationList FAnimations;
  const THtCanvasClass* FCanvasClass = nullptr;
  std::unique_ptr<THtCanvas> FSurface;
  std::unique_ptr<THtFontCollection> FOwnFontCollection;
  THtFontCollection* FFontCollection = nullptr;
  std::unique_ptr<TCSSStyleSheet> FStyles;
  std::vector<String> FProcessingInstructions;
  std::vector<String> FDocumentClasses;
  THtQuirksMode FQuirksModeSelector = THtQuirksMode::qmAuto;
  bool FQuirksMode = true;
  bool FParsed = false;
  int32_t FDPI = 96;
};

}  // namespace ht

HT_ENUM_NAMES(ht::THtQuirksMode, u"qmAuto", u"qmDocType", u"qmQuirks");
