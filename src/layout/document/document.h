// The document: the root element of its tree (THtDocument).
//
// THtDocument parses HTML once (Parse), normalises the top-level structure (one
// declaration list, quirks mode, html/head/body, Title), keeps its style sheet and
// computes the styles of its tree under its layout lock. It takes the registry,
// caches and default canvas class of its engine configuration. It owns the
// selection, the animations and the paging state of its tree; TElementWatch holds
// an element across code that may free it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "css/css_media.h"
#include "layout/document/doc_selection.h"
#include "layout/document/element.h"
#include "layout/document/element_animations.h"

namespace ht {

class THtMetaCanvasClass;

enum class THtQuirksMode : uint8_t { qmAuto, qmDocType, qmQuirks };

// The blended selection's outline of Rects (ordered by top, as the paint
// collects them): the pieces of one line merged, then one closed figure (winding
// fill) down the right edges, stepping in or out at every line, and back up the
// left edges. Nothing for no rectangles.
void BuildBlendedSelectionPath(std::vector<TRectF> Rects, THtPath& Path);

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
  // be called only once"). Last, a script adapter the document has compiles the
  // scripts it was given (a script error reaches the caller, the tree built).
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
  // Every element whose presentational attributes (bgcolor, width, align, face,
  // ...) gave it CSS gets that CSS in its style attribute (after the style it
  // had and ";"), and loses those attributes.
  void ConvertAttributesToStyle();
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
  // Advances whenever an element's font may change without its size or style
  // changing: a style pass, new fonts or another collection or canvas class. 0
  // (which a style never keeps) while DefaultFontName differs from the name the
  // last layout saw.
  uint32_t FontEpoch() const noexcept {
    return DefaultFontName == FEpochFontName ? FFontEpoch.load(std::memory_order_relaxed) : 0;
  }
  void FontsChanged() noexcept { FFontEpoch.fetch_add(1, std::memory_order_relaxed); }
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
  // The file's bytes as the configuration's binding answers them (Config null:
  // the main configuration): the main role gives every file as it is, the
  // wxWidgets role writes a ".bmp" file again as a 24-bit BMP. Empty for a blank
  // name or a file that cannot be read.
  static TBytes ImageFiletoBytes(StringView FileName, const THtEngineConfig* Config = nullptr);
  // The file as a string, as the binding answers it: the wxWidgets role widens
  // each byte to one character, the main role takes two bytes a character.
  // Empty for an empty name or a file that cannot be read.
  static String ImageFiletoString(StringView FileName, const THtEngineConfig* Config = nullptr);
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
  // After the first layout of a parsed document its script adapter's OnLoad
  // runs, once (a script error reaches the caller, the layout done).
  void CalcSize(int32_t AWidth, int32_t AHeight);
  virtual void CalcSize(const TRect& AViewPort);
  // Lays out the in-flow block Block again after a change inside it (the styles
  // computed), without the rest of the document: its own lines, then, where its
  // height changed, the boxes after it in each flow moved and the boxes holding
  // it grown, each placed as a whole layout would place it. False when the
  // change may reach further (the whole layout is then the caller's to do).
  bool RelayoutBlock(TElement* Block);
  // The same for blocks put in or taken out between two laid out siblings of
  // a block flow: Block was inserted after its previous sibling block (with
  // PreviousChanged, that sibling changed inside too), or the blocks after
  // Previous up to its next sibling block were removed. The blocks in between
  // are laid out, the block after them placed again below them and the later
  // ones moved by the difference; false where RelayoutBlock declines, or when
  // the change is not strictly between two blocks of the flow (the first or
  // the last line, text beside the blocks).
  bool RelayoutInsertedBlock(TElement* Block, bool PreviousChanged = false);
  bool RelayoutRemovedBlocks(TElement* Previous, bool PreviousChanged = false);
  // CalcSize of the scene's view port; the cached picture is stale afterwards.
  void Recalc();
  void Refresh();
  void ResetCache();
  bool NeedFullRepaint() const { return HasFixedAttachment || ForceFullRepaint; }
  // Paints into a native canvas; inside a paint it only sets NeedRepaint. A
  // document with a host (Control) keeps no canvas of the paint afterwards.
  void Draw(void* Canvas, const TRect& AViewPort, const TRect& AClipRect, float ADocOffsetX,
            float ADocOffsetY, uint64_t AWindowHandle);
  void Draw(void* Canvas, const TRect& DrawRect);
  // OnRepaint when assigned; else, for an unpaged document with a host the
  // binding can invalidate (IHtBinding::InvalidateHost), a request to the host
  // that leaves NeedRepaint set; else a paint into the current scene. Inside a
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
  // The text shown for a template expression: a text run inside an
  // "xtemplate" element keeps the expression as its content and is laid out,
  // measured, selected and read (VisibleText, GetInnerText) as what this
  // answers; nothing set, or an empty answer, shows the expression itself.
  std::function<String(TElement* Element, StringView Param)> OnGetTemplateParam;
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
  // The host HostCursor was given to (another Control's cursor is not known).
  void* CursorHost = nullptr;
  bool TouchEnabled = false;
  std::function<void(TElement* Sender)> OnElementResizeEnd;
  // A table's column moved from OldIndex to NewIndex (TTableElement::MoveColumn).
  std::function<void(TElement* Table, int32_t OldIndex, int32_t NewIndex)> AfterTableColumnMoved;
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
  // With TouchEnabled and a selection: the handle of the selection's start
  // (left) and of its end (right) at their caret points, each with the
  // magnifier while it is being dragged (TouchMarkerTracking); their places go
  // to the selection (LeftPoint, RightPoint), where a press finds them.
  void DrawTouchMarkers();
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
  // The CSS engine's properties as an XML table sorted by name: a row
  // <tr name="N"> per property with its name (a link to a CSS reference), its
  // value type, "yes" or "no" for inherited and its keywords. The same in every
  // configuration (the property table is the process's).
  static String SupportedCSSProperties();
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
  // A key pressed in an input's hosted edit: the widget, the key code and the
  // shift state (the handler may change the key).
  std::function<void(IHtHostedControl* Sender, uint16_t& Key, uint32_t Shift)> OnControlKeyDown;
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
  // The orientation a forced break asks of the page it stands at the top of
  // (met before the page held anything): that page is turned and laid out again.
  TCSSOrientation EmptyPageOrientation = TCSSOrientation::coDefault;
  // The elements whose forced breaks the current page's layout counted (laying
  // the page out again counts them again).
  std::vector<TElement*> PageBreaksMet;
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
  // Positioned boxes held for a later page: their run's flow placed them below
  // the page's bottom in a box that goes on there. Page: the page that printed
  // the run, -1 while it waits.
  struct THeldRun {
    const TFlow* Flow;
    THtLineBlock* Run;
    int32_t Page;
  };
  std::vector<THeldRun> PageHeldRuns;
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
  // Once the pages are recorded: frees the element tree (with its boxes, runs and
  // animations) while the recorded pages, the pictures and the fonts they refer to
  // stay, so that writing or printing the pages does not hold the laid-out
  // document as well. The document is empty afterwards; it still prints and
  // exports its pages. A tree whose drawing refers to objects of its own (a
  // frame's document) is kept. True when the tree was freed.
  bool ReleaseContent();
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
  // Recorder records it (the process's recording class when null).
  static void LoadSVGImage(THtImage* Image, const TBytes& Bytes, StringView Text,
                           THtEngineConfig* Config = nullptr, THtFontCollection* Fonts = nullptr,
                           const THtMetaCanvasClass* Recorder = nullptr);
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
  // An epoch moves only when an index was built on its value since it last
  // moved (ReadLayoutEpoch, ReadGeometryEpoch): a layout tells every flow it
  // lays out, and one step is as good as thousands.
  std::atomic<uint32_t> LayoutEpoch{1};
  void LayoutChanged() noexcept { Advance(LayoutEpoch, FLayoutEpochRead); }
  uint32_t ReadLayoutEpoch() noexcept { return Read(LayoutEpoch, FLayoutEpochRead); }
  // Counts the changes of where boxes stand: layout steps, animation steps, and
  // restyles that transform, float or position an element anew (a restyle of
  // colours leaves it). The hit indexes of the flows (TFlow::HitRanges) are good
  // for one value of it.
  std::atomic<uint32_t> GeometryEpoch{1};
  void GeometryChanged() noexcept {
    Advance(GeometryEpoch, FGeometryEpochRead);
    LayoutChanged();
  }
  uint32_t ReadGeometryEpoch() noexcept { return Read(GeometryEpoch, FGeometryEpochRead); }

 private:
  std::atomic<bool> FLayoutEpochRead{true}, FGeometryEpochRead{true};
  static void Advance(std::atomic<uint32_t>& Epoch, std::atomic<bool>& WasRead) noexcept {
    if (WasRead.load(std::memory_order_relaxed) &&
        WasRead.exchange(false, std::memory_order_relaxed))
      Epoch.fetch_add(1, std::memory_order_relaxed);
  }
  static uint32_t Read(std::atomic<uint32_t>& Epoch, std::atomic<bool>& WasRead) noexcept {
    WasRead.store(true, std::memory_order_relaxed);
    return Epoch.load(std::memory_order_relaxed);
  }

 public:
  bool Painting = false;
  bool Calculating = false;
  bool InLayout = false;
  // What measuring a flex item of a row at its content width gave (that width,
  // its border box's width, its narrowest content), kept while CalcSize runs:
  // the tree and the styles stand still then, so a level of nested flex boxes
  // measures its items once, not again for every layout of the level around it.
  struct TFlexMeasure {
    float Width, Laid, MinContent;
  };
  std::unordered_map<const TElement*, TFlexMeasure> FlexMeasures;
  bool IndexesStale = false;
  // The style pass restyled elements for their places among their siblings
  // (a sibling put in or taken out): RelayoutBlock and its kin decline until
  // the next whole layout, which lays those elements out too.
  bool RestyledByPlace = false;
  // A box of the last layout has a percentage height (RelayoutBlock then lays
  // out the whole document: such a height may follow its container's).
  bool PercentHeights = false;
  // The extent of the last measure (MeasureDocumentExtent) in document pixels:
  // where the root's content or a box holding a relaid block attained it,
  // RelayoutBlock takes the grown extent from them.
  float ExtentRight = -1, ExtentBottom = -1;
  int64_t ExtentBox = -1;  // the Index of the box that attained ExtentBottom
  // Every box the measure counted stays within the box it is laid out in (see
  // MeasureDocumentExtent): the extent is then the root's content, also after
  // a block shrank.
  bool ExtentContained = false;
  // How many times the extent was measured over every box.
  int32_t ExtentMeasures = 0;
  // Takes the measured extent: ExtentRight and ExtentBottom, and the document's
  // size in whole pixels from them.
  void SetExtent(float Right, float Bottom);
  // The end of a layout: the caches go, and OnSizeChanged hears of a size that
  // moved by more than a pixel from OldWidth x OldHeight (not while painting).
  void SizeSettled(int32_t OldWidth, int32_t OldHeight);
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
  // Multiplies every font size.
  float FontScale = 1.0f;
  // The zoom of a fit-in-one-page print (1 otherwise): the document is laid out on a page
  // larger by its inverse, and the page is drawn at this scale, pictures and all.
  float FitScale = 1.0f;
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
  // After the tree of a paint: the resize hint of an element being resized (on
  // screen) and the touch selection markers, in the tree's coordinates.
  void DrawOverlays(THtCanvas& ASurface);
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
  std::atomic<uint32_t> FFontEpoch{1};
  String FEpochFontName = u"Times New Roman";
  std::unique_ptr<TCSSStyleSheet> FStyles;
  std::vector<String> FProcessingInstructions;
  std::vector<String> FDocumentClasses;
  // @import URLs of the shared sheets merged into Styles.
  std::vector<String> FImportUrls;
  THtQuirksMode FQuirksModeSelector = THtQuirksMode::qmAuto;
  bool FQuirksMode = true;
  bool FParsed = false;
  // The script adapter was told that the document is loaded.
  bool FLoadAnnounced = false;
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
