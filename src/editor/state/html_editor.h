// THtmlEditor: the WYSIWYG HTML editing control.
//
// The editor is a document panel (THtPanel) that edits the live element tree of
// its document in place. It keeps a caret in that tree: the current element (a
// line element: visible text, a line break, or an inline replaced element) and
// a 1-based character index in it (for an element that is not text, 1 stands
// before it and 2 after it). The document's selection counts 0 and 1 for such
// an element; the editor converts wherever it reads or writes selection ends.
//
// The absolute caret position is one integer that survives rebuilding the
// tree: the running text position of the caret (a line break counts two, a
// picture or a table cell one, every visible character one).
//
// Before a command changes the tree it calls DocChanged with the smallest
// element holding the whole change; the element's HTML is kept on the undo
// stack (History) with the caret and the selection as absolute positions.
// Undo puts the HTML back into the element found again by its tag index; redo
// does the same from RedoHistory. At most 30 snapshots per stack.
//
// The caret is painted on the viewport: 1 pixel wide, black or white after the
// background under it, blinking at the platform's cursor flash time while the
// control has the focus. GUI thread only.
//
// Layers of the editor, each a sub-folder of src/editor with an include root of its
// own in the build (an upward include does not compile), from the bottom, side by
// side: model/ - the questions asked of nodes, the schema, the analysis of fragments
// and the template variables; keys/ - the key table and the input method's adapter.
// Then formula/ - the formula editor and its items, above the formula library;
// state/ - this editor with its undo and redo, caret, selection and caret motion.
// On the state, side by side: operations/ (typing, deletion, paragraphs, lists,
// text style, blocks, tables, inserted elements, tags, templates, the formula
// band), input/ (keyboard, mouse, drop, the input method, track changes),
// clipboard/ (copy and paste) and items/ (the toolbar items and their forms). Then
// toolbars/ on the items, and services/ on top - the platform services a program
// installs. The editor's members are declared here and defined in the layer their
// code belongs to.
#pragma once

#include <QTimer>

class QKeyEvent;
class QMouseEvent;
class QMimeData;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QInputMethodEvent;
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "controls/panel/panel.h"
#include "controls/toolbars/edit_context.h"  // EHtmlEditorException, shared with the editor toolbars
#include "core/base/enum_set.h"
#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/values/events.h"
#include "css/css_enums.h"
#include "css/measure.h"
#include "editor/model/template_storage.h"  // THtTemplateMode, the variable store

namespace ht {

class THtmlEditor;
class THtEditorSchema;
struct TElementWatch;
class THtmlAnalyzer;
class THtMathEditor;
class THtTemplateStorage;
class THtIMEAdapter;
class TTextElement;
class TImageElement;
class TTableElement;

struct THtCaret {
  // Top left of the caret in document units of the visible area (the document
  // point less the scroll offset in document units).
  float X = 0, Y = 0;
  int32_t CurrentChar = 0;
  // Remembered column for vertical motion (document units with the horizontal
  // scroll offset).
  float UserX = 0;
  // Height in document units.
  int32_t Height = 16;
  // An absolute position on an element boundary means the element to the right.
  bool SelectRight = false;
};

enum class THtEditorOption : uint8_t {
  eoCaretVisible,
  eoSelectionDisabled,
  eoAnimateCaret,
  eoEmbedDroppedImages,
  eoEmbedPastedImages,
  eoEmbedPastedStyles,
  eoClearPastedFormatting,
  eoProportionalImageResize,
  eoAddColMarks,
  eoAddRowMarks,
  eoUrlDetection,
  eoEnterSoftBreak,
  eoSelectionToolbar,
  eoHighlightCurrentBlock,
  eoPasteTextAsPara,
  eoPasteTextBlockAsPara,
  eoContextToolbar,
  eoDisableBlockJoinOnPaste
};
using THtEditorOptions = EnumSet<THtEditorOption, 32>;

enum class THtEditorOperation : uint8_t { eopOther, eopTyping, eopBackspace, eopAutocorrect };
enum class TTextCaseAction : uint8_t {
  tcaSentense,
  tcaLower,
  tcaUpper,
  tcaFirstUpper,
  tcaChangeCase
};

// One autoreplace entry: typing Template becomes Value (with Block, the block
// around it becomes that tag with Attributes).
struct THtAutoreplaceItem {
  // The typed key that triggers the entry: the last character of Template.
  Char Key = 0;
  String Template, Value, Block, Attributes;
};

// Host services the editor asks when a host fills them (process-wide slots,
// empty by default; GUI thread only).
//
// A spelling engine. The last argument of the first three operations belongs
// to the engine: the editor always passes 0.
class IHtSpellChecker {
 public:
  virtual ~IHtSpellChecker() = default;
  // Whether Word is spelt right.
  virtual bool IsCorrect(StringView Word, int32_t Flags) = 0;
  // The words to offer instead of Word, best first.
  virtual std::vector<String> GetSuggestions(StringView Word, int32_t Flags) = 0;
  // True with NewWord set when Word should be replaced.
  virtual bool CorrectSpelling(StringView Word, String& NewWord, int32_t Flags) = 0;
  // Word goes into the user's dictionary.
  virtual void AddWord(StringView Word) = 0;
};
class IHtWordPrediction {
 public:
  virtual ~IHtWordPrediction() = default;
  // The whole predicted word for the word being typed after the line's text.
  virtual String PredictWord(StringView LineBefore, StringView Word) = 0;
};
extern std::shared_ptr<IHtSpellChecker> SpellCheckerService;
extern std::shared_ptr<IHtWordPrediction> HtWordPredictionService;

// The character and paragraph format at the caret.
struct THtEditorTextStyle {
  String fFontName;
  TMeasure fFontSize;
  bool fBold = false, fItalic = false, fUnderline = false, fStrikeout = false;
  bool fSubscript = false, fSuperscript = false;
  uint32_t fColor = 0, fBgColor = 0, fBorderColor = 0;
  THtmlEditor* fEditor = nullptr;
  bool selempty = false;
  bool fStyleChanged = false;
  TCSSTextTransform fTextTransform = TCSSTextTransform::cttNone;
  THAlign fParaAlign = THAlign::thInherit;
  String fLeftMargin;
  bool fOrderedList = false, fUnorderedList = false;
  TVAlign fVAlign = TVAlign::vaTop;

  // The editor the font-size record belongs to (no operation reads it).
  struct THtFontSize {
    THtmlEditor* fEditor = nullptr;
  } FontSizeValue;

  void Init(THtmlEditor* AEditor) {
    fEditor = AEditor;
    FontSizeValue.fEditor = AEditor;
  }
  // Reads the format of E and of the document's selection.
  void Assign(TElement* E);
  // Copies every field of TS but the editor and the pending flag.
  void Assign(const THtEditorTextStyle& TS);
  // The character part equals the format of E.
  bool Same(TElement* E) const;
  float FontSizePx() const { return fFontSize.ToPixels(); }

  // The setters store the value and apply it at once to the selection, or to
  // the word at the caret; with nothing to apply it to the value stays pending
  // for the next typed character (editor_text_style.cpp).
  void SetBold(bool Value);
  void SetItalic(bool Value);
  void SetUnderline(bool Value);
  void SetStrikeout(bool Value);
  void SetSubscript(bool Value);
  void SetSuperscript(bool Value);
  void SetColor(uint32_t Value);
  void SetBgColor(uint32_t Value);
  void SetFontName(StringView Value);
  void SetTextTransform(TCSSTextTransform Value);
  void SetParaAlign(THAlign Value);
  void SetVAlign(TVAlign Value);
  // The font size of the current element in AUnit ("Editor selection is
  // empty" without one).
  float GetFontSizeValue(TMeasureUnit AUnit) const;
  // The font size of the selection, or the pending size.
  void SetFontSizeValue(float Value, TMeasureUnit AUnit);
  // Removes PropName from the own styles of every element below the current one.
  void ClearCSS(StringView PropName);
  // Prepares the selection (the word at the caret with SelectWord) and records
  // the undo state; false when there is nothing to change.
  bool StartUpdate(bool SelectWord);
  void EndUpdate();

  bool Bold() const { return fBold; }
  bool Italic() const { return fItalic; }
  bool Underline() const { return fUnderline; }
  bool Strikeout() const { return fStrikeout; }
  bool Subscript() const { return fSubscript; }
  bool Superscript() const { return fSuperscript; }
  uint32_t Color() const { return fColor; }
  uint32_t BgColor() const { return fBgColor; }
  const String& FontName() const { return fFontName; }
  TCSSTextTransform TextTransform() const { return fTextTransform; }
  THAlign ParaAlign() const { return fParaAlign; }
  TVAlign VAlign() const { return fVAlign; }
};

// One undo snapshot.
class THtEditorState {
 public:
  // Takes the snapshot of Element (the document when it is the document, when
  // it is null or when it is not below the body), or of PartCount tagged
  // siblings from Element on.
  THtEditorState(THtmlEditor& Editor, TElement* Element, int32_t PartCount = 0);

  THtEditorOperation Operation = THtEditorOperation::eopOther;
  int32_t CaretPosition = -1;
  int32_t SelectionStart = 0, SelectionEnd = 0;
  // -1: the whole document; otherwise the number of steps of Path.
  int32_t TagIndex = -1;
  // Where the held element is found again: its place among the tagged
  // children of each element on the way down from the body (empty: the body).
  std::vector<int32_t> Path;
  // A run of siblings instead of one element (Enter, a block join): Path names
  // the first, ElementCode holds PartCount tagged siblings from it on, and
  // their parent then had ParentTagCount tagged children; 0 for one element.
  int32_t PartCount = 0, ParentTagCount = 0;
  // CaretPosition and the selection count from the start of the held part
  // (the document before it is walked only when the snapshot is applied).
  bool PartRelative = false;
  int32_t CurrentTagIndex = 0;
  float OffsetX = 0, OffsetY = 0;
  bool CaretAtStart = false;
  String ElementCode;
  // The text element typed into (typing and backspace), for merging typing;
  // cleared when the element leaves the tree.
  TElement* TextElement = nullptr;
  bool CellMode = false;
};

class THtEditorStateStack {
 public:
  static constexpr int32_t HistoryLimit = 30;
  explicit THtEditorStateStack(THtmlEditor& AEditor) : Editor(AEditor) {}

  int32_t Count() const { return int32_t(Stack.size()); }
  // Drops the newest snapshot ("Pop from empty editor state stack" when there
  // is none; nothing under DisableHistory).
  void DeleteLastState();
  const THtEditorState& Get(int32_t Index) const { return *Stack[size_t(Index)]; }
  void Clear() { Stack.clear(); }
  // Takes a snapshot made earlier as the newest step, also under
  // DisableHistory (a toolbar's committed preview); the oldest step goes past
  // the limit, and on the undo stack the redo stack is emptied.
  void Push(std::unique_ptr<THtEditorState> State);
  // Puts the snapshot's HTML back into its element (SaveOpposite: the replaced
  // state goes to the other stack first).
  void ApplyState(THtEditorState& State, bool SaveOpposite);

  std::vector<std::unique_ptr<THtEditorState>> Stack;
  THtmlEditor& Editor;

 private:
  friend class THtmlEditor;
  void Push(TElement* Element, THtEditorOperation Operation, int32_t PartCount = 0);
  void Pop(bool Repaint);
};

class THtmlEditor : public THtPanel {
 public:
  using THtSurrogatePairEvent = std::function<bool(THtmlEditor* Sender, Char cHigh, Char cLow)>;
  using TWordCorrectionEvent = std::function<bool(TElement* E, StringView AWord, String& NewWord)>;
  using TElementNotifyEvent = std::function<void(TElement* Sender)>;

  explicit THtmlEditor(QWidget* Parent = nullptr, THtEngineConfig* Config = nullptr);
  ~THtmlEditor() override;

  // After the host configured the control: an empty HTML becomes one empty
  // default paragraph.
  void Loaded();

  // --- options and settings
  THtEditorOptions Options() const { return fEditorOptions; }
  void SetOptions(THtEditorOptions Value);
  bool HasOption(THtEditorOption O) const { return fEditorOptions.contains(O); }
  virtual bool GetReadOnly() const { return fReadOnly; }
  virtual void SetReadOnly(bool Value);
  bool ReadOnly() const { return GetReadOnly(); }
  virtual bool CanEdit() const { return !fReadOnly; }
  bool Modified() const { return fChanged; }
  virtual void SetModified(bool Value);
  uint32_t BlockHighlightColor() const { return fBlockHighlightColor; }
  void SetBlockHighlightColor(uint32_t Value);
  bool SpellChecking() const { return fSpellChecking; }
  void SetSpellChecking(bool Value);
  THtTemplateMode TemplateMode() const { return fTemplateMode; }
  void SetTemplateMode(THtTemplateMode Value);
  bool DisableHistory() const { return fDisableHistory; }
  void SetDisableHistory(bool Value) { fDisableHistory = Value; }
  TDocSelection* Selection() const;

  String DefaultParaTag = u"p";
  String Author;
  bool TrackChanges = false, WantTabs = false, WantReturns = true;
  int32_t TabSpaces = 4;
  bool PreserveStyleOnNewBlock = false, WordCorrection = false;
  THtCursor DefaultCursor = THtCursor::hcText;
  THtmlEncoding Encoding = THtmlEncoding::heUTF8;

  // --- events (the sender is the editor; scripts assign them through the
  // event adapters)
  TNotifyEvent OnCaretMoved, OnChange, AfterChange, AfterLoad, AfterSave, OnBeforePopup;
  // Calls Event, when set, with the editor as its sender.
  void Notify(const TNotifyEvent& Event) {
    if (Event) Event(Reflect::ObjectOf(this));
  }
  std::function<bool(TElement* Element, StringView Word)> OnSpellCheck;
  THtSurrogatePairEvent OnSurrogatePair;
  TWordCorrectionEvent OnWordCorrection;
  TElementNotifyEvent OnURLDetected;

  // --- change notification
  void DocChanged(TElement* TopElement, THtEditorOperation AOperation, bool ClearRedo);
  // DocChanged for a change that stays within Count tagged siblings from First
  // on, adding or removing siblings only there: the snapshot holds them alone,
  // not their parent.
  void DocChangedPart(TElement* First, int32_t Count, THtEditorOperation AOperation);
  void Refresh(bool ARepaint);
  void FinalizeEditing();
  // Writes the open formula editor's formula into its element (one undo step)
  // and frees the formula editor.
  void FinishMathEditing();
  virtual bool Focused() const;
  TPoint DoctoScreen(int32_t x, int32_t y) const;
  virtual bool CheckSpelling(TElement* Element, StringView Word);

  // --- caret and current position
  TElement* Current() const { return fCurrent; }
  // Moves the block highlight; does not place the caret. The element must be
  // laid out (a container and a computed style), else "Assertion failure"
  // and the current element stays as it was.
  void SetCurrent(TElement* Value);
  bool CurrentIsText() const;
  TTextElement* CurrentText() const;
  THtLineBlock* CurrentRun(bool UseLineEndFlag) const;
  Char CharAtCursor() const;
  bool CarettoElement(TElement* E, int32_t CharPos, bool UpdateUserX, bool AfterPrevious);
  bool CarettoElement(TElement* E, THtLineBlock* LB, float X, float Y, bool UpdateUserX);
  void SetCaret(float X, float Y);
  void UpdateCaret();
  void DisableCaret() { fCaretDisabled = true; }
  void EnableCaret();
  bool CaretDisabled() const { return fCaretDisabled; }
  void SaveCaret();
  void RestoreCaret();
  int32_t GetAbsoluteCaretPosition() const;
  void SetAbsoluteCaretPosition(int32_t Value);
  int32_t AbsoluteCaretPosition() const { return GetAbsoluteCaretPosition(); }
  TElement* GetElementbyAbsolutePosition(int32_t Value, bool SelectRight) const;
  virtual void DoCaretMoved();
  void ShowCaret();
  void HideCaret();
  void RecalcCaretPoint();
  // Places the caret on the first line element of the document.
  void CaretStart();
  bool CaretVisible() const { return fCaretVisible; }
  // The colour the caret is painted in.
  uint32_t CaretColor() const { return fCaretColor; }
  bool GetLineEndFlag() const { return LineEndFlag; }

  // --- caret motion (editor_motion.cpp). The Boolean answers say whether the
  // caret moved.
  bool CaretNext();
  bool CaretPrevious(bool IsBackspace = false);
  void CaretNextWord();
  void CaretPreviousWord();
  void CaretLineStart();
  void CaretLineEnd();
  void CaretParaStart();
  void CaretParaEnd();
  void CaretPageUp();
  void CaretPageDown();
  void CaretEnd();
  bool CaretUp();
  bool CaretDown();
  void CaretNextCell();
  void CaretPreviousCell();
  void CaretFirstCell();
  void CaretLastCell();
  // Only set the current element and index; the caller follows with UpdateCaret.
  void CarettoStartof(TElement* E);
  void CarettoEndof(TElement* E);
  // A click, a drop or a page step at a point of the view (control pixels).
  void SetCarettoPoint(float x, float y);
  // Appends an empty default paragraph to the body; its text run.
  TElement* AddDefaultPara();
  // E is the placeholder run of an empty block (one no-break space).
  static bool IsEmptyBlockText(TElement* E);
  // The image or SVG picture selected as a whole, or null.
  TElement* SelectedImage() const { return fSelectedImage; }

  // --- selection (editor_selection.cpp)
  void SelectAll();
  void ResetSelection();
  bool Selected() const;
  TDocSelection* GetSelection() const { return Selection(); }
  void SelectWordAtCursor();
  // Selects the first run of text elements from FromElement on whose computed
  // style matches the declarations of CSS.
  void SelectTextbyStyle(StringView CSS, TElement* FromElement);
  String WordAt(int32_t ScreenX, int32_t ScreenY, TTextElement*& E, int32_t& CharPos);
  String WordAtCursor() const;
  TRectF GetSelectionRect() const;

  // --- typing and autocorrect (editor_typing.cpp)
  void AddChar(Char Key);
  void AddString(StringView Str);
  TTextElement* AddTextElement(TElement* EBefore, TElement* EAfter, StringView s = u"");
  // The word-end handler; true when Text was changed and must be stored.
  virtual bool AutoCorrect(Char Key, String& Text, int32_t& CharPos, bool LineStart);
  void SplitTextAt(TTextElement* E, int32_t CharPos, TElement*& Left, TElement*& Right);
  void ApplyPendingFormat(TElement* E);
  void RelayoutAround(TElement* E);
  // After Enter or a block join: Block was put in after its previous sibling
  // (Inserted) or the block after it was taken out, the previous sibling
  // (Inserted) or Block itself changed with it when Changed; the blocks
  // around the change are laid out on their own where the engine can, else
  // the whole document.
  void RelayoutSiblings(TElement* Block, bool Inserted, bool Changed);
  void TrackInsertion(TElement* E);
  static bool InsideAdded(const TElement* E);
  static bool InsideDeleted(const TElement* E);
  // Not "contenteditable: false" and not inside a tracked deletion.
  static bool IsEditable(const TElement* E);
  bool AllowsTag(THtNode* Parent, StringView Tag) const;
  void FillSelectedCells(StringView HTML);
  // The editable cells the selection covers whole, in document order (not the
  // caret's).
  std::vector<TElement*> SelectedCells() const;
  void PredictWord();
  void RemoveInlineTag(TElement* E, StringView Tag, StringView Attributes);
  // The block action of an autoreplace entry once its text is replaced: a list
  // ("ul", "ol") or a quote ("blockquote") at the caret's block.
  void RunAutoreplaceBlock(const THtAutoreplaceItem& Item, const String& Text, int32_t CharPos);
  // The last AutoCorrect ran a block entry ending in Enter (the rule): its block
  // takes the place of the paragraph the Enter would have split off.
  bool fEnterTakenByBlock = false;
  // The word-correction hook: OnWordCorrection, else the spelling service.
  virtual bool CorrectWord(TElement* E, StringView Word, String& NewWord);
  String PredictedWord() const { return FPredictedWord; }
  String PredictedTail() const { return FPredictedTail; }
  // The schema check before an element is created (none set: all allowed).
  std::function<bool(THtNode* Parent, StringView Tag)> SchemaCanAddTag;
  // --- input methods (editor_ime.cpp)
  // Keeps the input method's line text and the element tree in step; made
  // and freed with the editor.
  std::unique_ptr<THtIMEAdapter> FImeAdapter;
  // A composition is in progress; the editor is itself updating the text
  // service (its notifications are not processed meanwhile).
  bool FImeInput = false, FImeProcessing = false;
  // The on-screen keyboard showed (KeyboardRect in screen pixels) or hid:
  // VirtualKeyboardOffset follows, and the caret comes back into view.
  virtual void VKStateChanged(bool Visible, const QRect& KeyboardRect);
  // Places (Show) or hides the platform caret.
  void SyncPlatformCaret(bool Show);
  // Control pixels to document units: Round(V / the document's scale).
  int32_t ViewToDocument(int32_t V) const;
  float ViewToDocument(float V) const;

  // --- inline tags (editor_tags.cpp)
  TTextElement* WrapbyTag(TTextElement* T, StringView Tag, StringView Attributes,
                          StringView PropName, StringView PropValue, int32_t StartPos,
                          int32_t EndPos);
  void TagSelection(StringView Tag, StringView attributes);
  void UntagSelection(StringView Tag, StringView attributes);
  void UnwrapAncestor(TTextElement* T, TElement* Ancestor, std::vector<TElement*>* Pending);
  void SetCellsCSS(StringView CSS);
  void ClearCellsCSS(StringView PropName);
  static bool SameTagAndAttributes(TStyledHTMLNode* Node, StringView Tag, StringView Attributes);
  // Wraps BL in a new plain element; null when BL has no parent or the schema
  // refuses the tag. Nothing is recalculated.
  TElement* WrapBlock(TElement* BL, StringView Tag, StringView Attributes);

  // --- inserted elements
  // A horizontal rule at the caret (the end of the body without one); null
  // when the schema refuses it (editor_hr.cpp).
  TElement* AddHR();
  // Puts Element (new, or moved from its place) at the character CharPos of
  // InsertTo: before a text run at its start, between the halves of a run
  // split there, else after InsertTo (MoveCaret set in the last two cases).
  // One undo state; false, nothing changed, when the schema refuses it
  // (editor_inserted.cpp).
  bool InsertElementTo(TElement* Element, TElement* InsertTo, int32_t CharPos, bool& MoveCaret);
  // A picture at the caret from bytes (a data URL, "bitmap" without a
  // format) or, with no bytes, linked by Url; one undo state; null when the
  // schema refuses it.
  TImageElement* AddImageAtCursor(const TBytes& ImageData, StringView Url, StringView AFormat,
                                  StringView AStyle);
  // A picture linked by Url with its "align" and pixel size (when positive);
  // records no undo state; null without a current element or when the
  // schema refuses "img".
  TImageElement* AddImageAtCursor(StringView Url, int32_t AWidth, int32_t AHeight,
                                  StringView Align);
  // "data:image/" FORMAT ";base64," and the bytes in MIME Base64.
  static String ImageDataUrl(const TBytes& ImageData, StringView AFormat);
  // A footnote span ("float:footnote") holding Footnote as text at the caret,
  // or after the selection; one undo state; null, nothing recorded, when the
  // schema refuses it.
  TElement* InsertFootnote(StringView Footnote);
  // The footnote P is, or is the content of; null when none.
  static TElement* FootnoteAt(TElement* P);
  // Asks for the footnote's new text ("Edit footnote") and sets it as text,
  // one undo step; false when cancelled.
  bool EditFootnote(TElement* Footnote);

  // --- tables (editor_tables.cpp)
  // A new table at the caret, after the caret's line (never inside a
  // heading): HeaderRows rows of "th" in a "thead", then Rows rows of "td",
  // each cell holding CellContent; null when the schema refuses "table".
  TElement* AddTable(int32_t Cols, int32_t Rows, StringView Attributes, StringView CellContent,
                     int32_t HeaderRows);
  // The markup AddTable inserts (CR LF line breaks, two spaces a level).
  static String TableMarkup(int32_t Cols, int32_t Rows, StringView Attributes,
                            StringView CellContent, int32_t HeaderRows);
  // Removes the row (marked "_deleted" when changes are tracked); the undo
  // state is the table's, its parent's for the last row.
  void DeleteTableRow(TTableElement* Table, int32_t Row);
  // The selected rectangle of cells becomes one cell (one undo state);
  // refused, nothing recorded, when a merged cell reaches out of it.
  void MergeSelectedCells();
  // The selected merged cell (or the caret's, without a selection) splits
  // into single cells again.
  void UnMergeSelectedCell();

  // --- deletion (editor_delete.cpp)
  // Deletes what the selection covers: the whole document leaves one empty
  // default paragraph, a rectangle of cells empties them, a whole table goes;
  // otherwise the tail of the first run, what lies wholly between and the head
  // of the last run go, and the blocks at the ends are not joined. The caret
  // goes to where the selection started.
  virtual void DeleteSelection(bool DeleteEmptyElements, bool AddtoHistory, bool DoRefresh);
  // Delete: the character at index CharIndex of E, or, past its end, what
  // follows (a line break, a blank run, a list, a table; a following block is
  // joined into E's block). Never across a table cell.
  void DeleteChar(TElement* E, int32_t CharIndex);
  // Backspace at the caret.
  void DeletePreviousChar();
  // Ctrl+Backspace: from the start of the previous word to the caret.
  void DeletePreviousWord();
  // Moves Block's children after After in Parent and removes Block.
  void MergeBlockInto(THtNode* Block, TElement* Parent, TElement* After, bool Recalc);
  static bool IsBlankBlock(const THtNode* N);
  static bool IsEmptyInline(const THtNode* N);
  static bool IsBlankNode(const THtNode* N);
  static bool IsEmptyNode(const THtNode* N);
  void DeleteElement(TElement* E, bool AddHistory, bool CaretForward);
  // Removes E, or the list it is the only item of; the caret leaves it first.
  void RemoveElement(TElement* E);
  void RemoveTextElement(TTextElement* T);
  // Marks E deleted (track changes): wrapped in a "_deleted" span.
  void TrackDeletion(TElement* E);

  // --- paragraphs (editor_paragraphs.cpp)
  // Enter in a paragraph-like block: the block splits at the caret (at its
  // end a new default paragraph opens); the new block, or null.
  TElement* SplitBlockAtCursor(bool AddHistory);
  // An empty block after the caret's block (null when the schema refuses it).
  TElement* AddPara();
  // A line break after AddAfter, or Enter (Soft: Shift+Enter) at the caret.
  TElement* AddLineBreak(TElement* AddAfter, bool AddHistory, bool Soft);
  TElement* SplitListItem();
  // Splits the nearest ancestor of E tagged Tag before E ("Cannot split block -
  // p element not found" when there is none).
  bool SplitBlock(StringView Tag, TElement* E, TElement*& Block, TElement*& NewBlock,
                  bool SkipFirst);
  void SplitBlocktoRoot(TTextElement* T, int32_t CharPos);
  void RemoveTrailingEmptyPara();

  // --- keyboard (editor_keyboard.cpp). Keys are virtual key codes (Backspace
  // 8, Tab 9, Enter 13, Delete 46, letters 65 to 90, ...); Shift is a set of
  // the shift-state bits (ssShift, ssAlt, ssCtrl).
  // One key: a typed text goes unit by unit to KeyPressed, other keys through
  // the key table. Key ends as 0.
  virtual void KeyDown(int32_t& Key, String& KeyText, uint32_t Shift);
  // One typed character, or Backspace (8), Tab (9), Enter (13), Escape (27)
  // and Ctrl+Backspace (127).
  virtual void KeyPressed(Char& Key);
  // Tab offered before the focus moves: kept (Key 0) with WantTabs.
  virtual void DialogKey(int32_t& Key, uint32_t Shift);
  // A host's handler sees every key first and may clear Key or KeyText.
  std::function<void(THtmlEditor* Sender, int32_t& Key, String& KeyText, uint32_t Shift)> OnKeyDown;
  uint32_t LastShiftState() const { return fLastShiftState; }
  bool TableDrawMode() const { return fTableDrawMode; }
  void SetTableDrawMode(bool Value) { fTableDrawMode = Value; }
  // Commands of the paste and spelling parts that keys reach.
  virtual void PastefromClipboard();
  virtual void ShowNextMisspelledWord();
  // Opens the formula editor over a "math" element (editor_math_host.cpp): the
  // pending edit is finished first; a band of the view's width, 160 high,
  // from 80 above the formula's bottom, kept 80 from the view's top and 160
  // from its bottom. The formula goes back into the element (one undo step)
  // when editing ends (FinalizeEditing).
  virtual void ShowMathEditor(TElement* Math);
  // Hides the selection and spelling toolbars that show (editor_toolbars.cpp);
  // they are kept.
  virtual void HideAllToolbars();

  // --- spelling (editor_spelling.cpp)
  // The spelling toolbar for the word at the caret when its run is flagged
  // misspelt (with spell checking on and a spelling service set), else the
  // floating toolbars hide.
  void ShowSpellcheckerSuggestions();
  // Builds the spelling toolbar anew (the suggestions, then the word itself to
  // add) and shows it at the point of the view (control pixels).
  virtual void ShowSpellToolbar(int32_t X, int32_t Y, float AScale);
  // Hides the spelling toolbar when it shows (it is kept).
  void HideSpellToolbar();
  // The spelling toolbar, owned by the editor; null until first shown.
  std::unique_ptr<THtEditContextPanel> SpellToolbar;
  // Suggestions are shown once the running smooth scroll ends.
  bool FShowSpellCheckerAfterScroll = false;
  // The document's table of contents and its search result for the words of s
  // (all of them), as the document makes them; empty without a document.
  String CreateTableofContents();
  String CreateSearchResult(StringView s);
  // A showing spelling toolbar moves with the text and hides once scrolled
  // above the editor.
  void Scroll(float DX, float DY, bool AUpdateScrollBars = true) override;
  void StopSmoothScroll() override;

  // --- text style (editor_text_style.cpp)
  // Captures the character format at the start of the selection as CSS for
  // the format painter.
  void GetFormatFromSelection();
  const String& FormatPainter() const { return FFormatPainter; }
  // A captured format goes to the selection just made with the mouse (one
  // undo step), and is used up.
  void ApplyFormatPainter();

  // --- block formatting (editor_blocks.cpp). Each records its own undo state.
  // "text-align" of the blocks of the selection, or of the caret's block.
  virtual void SetAlignment(StringView Align);
  // "vertical-align" of the caret's cell or of the selected cells.
  virtual void SetVerticalAlignment(StringView VAlign);
  // The caret's block becomes "h" + Level, or a DefaultParaTag block for 0;
  // any other level, table cells and the document itself are left alone.
  virtual void SetHeaderLevel(int32_t Level);
  // "line-height" of the caret's block, or of the blocks selected whole.
  virtual void SetLineHeight(StringView LineHeight);

  // --- lists and indentation (editor_lists.cpp)
  // Retypes the list around the caret, or makes the selected blocks items of
  // a list of that tag.
  virtual void SetListStyle(StringView ListStyle, StringView ListStyleType);
  // The selected items (or the caret's) become paragraphs.
  virtual void UnListSelection();
  virtual void IncreaseIdent();
  virtual void DecreaseIdent();
  // The caret's block, or the selected blocks, become list items of ListTag
  // (in a new list inside Target when given).
  void ListSelection(StringView ListTag, TElement* Target);
  void MakeListItem(TElement* E, StringView ListTag, TElement* Target);
  // Turns E (an "li" or a "blockquote") one level out.
  void OutdentBlock(TElement* E);
  // The "li" or "p" around E, else its nearest block; null at the document.
  TElement* IndentBlockOf(TElement* E) const;

  // --- selection CSS, letter case and clearing (editor_selection_css.cpp)
  // CSS declarations on the selected text (no undo state: callers record).
  void SetSelectionCSS(StringView CSS);
  // Letter case of the selected text, code point by code point (no undo state).
  void SetSelectionCase(TTextCaseAction CaseAction);
  // Strips inline formatting from the selection (one undo state when it changed).
  void ClearSelectionFormatting();

  // --- running page header and footer (editor_running.cpp): inner HTML of the
  // element running as "heading", resp. "footer"; writing creates the element
  // first in the body when there is none, as one undo step.
  String GetPageHeader();
  void SetPageHeader(StringView Value);
  String GetPageFooter();
  void SetPageFooter(StringView Value);

  // --- copy, cut and save (editor_clipboard.cpp)
  // The selection as HTML and text; without one the picture at the caret (its
  // encoded bytes only), or the replaced or block element at the caret whole
  // (its outer HTML and text); text at the caret copies nothing. The source
  // address is the panel's location.
  void CopySelectiontoClipboard() override;
  // Copies, then deletes the selection unless the editor is read-only.
  virtual void CutSelectiontoClipboard();
  // Writes the document (when there is one) in Encoding, remembers the file,
  // clears Modified and fires AfterSave.
  void SavetoFile(StringView FileName);
  // Pasted plain text to HTML: CR LF to "<br/>", or to paragraph breaks with
  // eoPasteTextAsPara (every one) and eoPasteTextBlockAsPara (runs of blank
  // lines); pairs of spaces keep their width as a no-break space and a space.
  static void PlainTextToHTML(String& Text, THtEditorOptions Options);
  // --- paste (editor_paste.cpp)
  // The last chance to rewrite the HTML a paste is about to insert.
  std::function<void(String& ClipboardHTML)> OnPrepareClipboardText;
  // Rewrites the bytes of a picture about to be pasted or embedded.
  std::function<void(THtmlEditor* Sender, TBytes& ClipboardImage)> OnPrepareClipboardImage;
  // Then this one; setting Handled stops a drop of picture files there.
  std::function<void(THtmlEditor* Sender, TBytes& ClipboardImage, bool& Handled)>
      OnPrepareClipboardImageEx;
  // Cleans HTML from the clipboard (an "HTML Format" block or a bare
  // fragment): style blocks added to the document with eoEmbedPastedStyles,
  // the fragment between its markers (a whole page gives its body's content),
  // pictures resolved against the source address (or embedded with
  // eoEmbedPastedImages), office pictures (v:imagedata) made img elements,
  // bare table rows put into a table, formatting cleared with
  // eoClearPastedFormatting, and made inert (MakeInertHTML); then
  // OnPrepareClipboardText.
  void PrepareClipboardHTML(String& HTML);
  // The HTML without script, iframe, frame, object, embed and control
  // elements, "on..." attributes, and with "#" for javascript: and vbscript:
  // addresses in href, src, action and background (whatever their prefix, as
  // xlink:href). Unchanged HTML comes back as it was.
  static String MakeInertHTML(StringView HTML);
  // A pasted picture to embed: fetched through the panel's image fetch for
  // http and https addresses only, at most 16 MiB; empty otherwise.
  TBytes FetchPastedImage(StringView Src);
  // Inserts an HTML fragment at the caret as one undo step (a selection is
  // deleted first, as a step of its own): plain text into the caret's run,
  // inline content in place, blocks splitting the caret's block where it
  // cannot hold them. The first node inserted (the body for an empty
  // document), or null; "Document is not created" without a document.
  TElement* AddHTMLAtCursor(StringView HTML);
  // The style blocks' contents of pasted HTML, one after the other.
  static String PastedStyles(StringView HTML);
  // CSS of pasted style blocks added to the document's rules: to its "style"
  // element when it has one, else to a new one before the body when the
  // schema allows it there; styles are calculated again.
  void EmbedPastedStyles(StringView CSS);
  // Replacement markup for the bytes of a pasted office metafile picture
  // (wmf or emf, gzipped as wmz and emz): the image converter's SVG, empty
  // without a converter or when it has none to give.
  static String OfficeMetafileHTML(const TBytes& Bytes);
  // PastefromClipboard (with the key commands above) takes the first of: a
  // metafile (through the image converter, unless RTF is there too), a
  // picture, RTF (converted), HTML, text; cleaned and inserted at the caret.
  // The clipboard's text only.
  void PasteTextfromClipboard();
  // The clipboard's picture at the caret as an embedded img (the platform's
  // picture as PNG, else the raw JPEG, PNG or GIF data), after the two
  // picture events; nothing without a picture or when a handler took it.
  void PasteImageFromClipboard();
  // The clipboard's metafile converted to SVG by the image converter and
  // inserted; false (nothing changed) without a converter, a metafile or a
  // result.
  bool PasteMetafile();
  // The platform's clipboard picture (a bitmap) encoded as PNG; empty when
  // there is none.
  static TBytes ClipboardPNGImage();
  // Leading + Trailing at the caret, the caret after Leading, counted in the
  // content until the run is laid out again (see CaretToLaidOutText).
  void InsertPlainText(StringView Leading, StringView Trailing);
  // A caret an edit left counted in the content of its run goes to the
  // laid-out text, once the run is laid out again: text-transform may make
  // that longer ("ß" upper-cased is "SS").
  void CaretToLaidOutText();
  // Moves the caret out of Node, which is about to leave the tree, and drops
  // a selection that reaches into it.
  void DetachCaretFrom(TElement* Node);
  // Dissolves the children of Node the schema refuses (their content stays).
  void FilterBySchema(TElement* Node);
  // Installs an edit schema (XML Schema subset, see THtEditorSchema): the
  // schema check answers from it from now on. A schema that does not parse, or
  // holds a bad "maxOccurs", raises and the previous one stays.
  void SetEditSchema(StringView XSDSchema);

  // --- track changes (editor_track_changes.cpp)
  // Every mark in document order as "<body>" + one link per mark + "</body>":
  // the mark's absolute position, its title (markup only in the form typing
  // writes it, else encoded) and its first 200 UTF-16 units of text, encoded.
  String ChangesReport();
  // Accepts every change: insertion marks lose their class, deletion marks go
  // with their content; one undo state for the body when there was a mark.
  void ApplyAllChanges();

  // --- template variables (template_storage.cpp, editor_templates.cpp)
  // The variables offered for templates; created and freed with the editor.
  std::unique_ptr<THtTemplateStorage> Templates;
  // The display text of a template expression: the host's OnGetParam first,
  // else the variable by TemplateMode.
  String DoGetParam(TElement* Element, StringView Param) override;

  // --- undo and redo
  void Undo();
  void Redo();
  bool CanUndo() const;
  bool CanRedo() const;

  THtCaret Caret;
  THtEditorTextStyle TextStyle;
  TElement* DesignerElement = nullptr;
  std::unique_ptr<THtEditorStateStack> History, RedoHistory;
  int32_t NewTableCols = 0, NewTableRows = 0;
  String AddTableAttributes;
  std::vector<THtAutoreplaceItem> AutoreplaceList;
  // The formula being edited in MathEditor, and the formula editor (a child
  // widget over the formula's line).
  TElement* MathElement = nullptr;
  std::unique_ptr<THtMathEditor> MathEditor;
  // The formula editor's top in content pixels (its top in the view plus the
  // scroll offset): it scrolls with the document (editor_math_host.cpp).
  int32_t MathEditorTop = 0;
  void PlaceMathEditor();
  const THtEditorTextStyle& GetLastStyle() const { return LastStyle; }

  void RegisterAutoreplace(StringView Template, StringView Value, StringView Block = u"",
                           StringView Attributes = u"");

  // --- mouse, touch and drops (editor_mouse.cpp, editor_drop.cpp)
  // A gesture after the panel's handling: a long tap puts the caret at the
  // start of the word it selected.
  void GestureInput(int32_t Gesture, Qt::GestureState State, QPointF At,
                    qreal TotalScaleFactor = 1) override;
  // Dropped data at a point of the view (control pixels): local files as
  // pictures (DropFiles), else HTML through the paste cleaning, else text as
  // a pasted text; one undo step. Raises when a file cannot be read.
  void DragDrop(const QMimeData& Data, QPointF Point);
  // The pictures among Files at the point: linked by their file addresses
  // ("align" left in the control's left fifth, right in its right fifth), or
  // embedded with eoEmbedDroppedImages; one undo step.
  void DropFiles(const std::vector<String>& Files, TPoint Point);
  // "file://" and the path, each segment encoded by HtEncodeUrl (a space as
  // "%20"): every file address the editor writes.
  static String FileUrl(StringView Path);
  // A host that takes drops itself.
  std::function<void(THtmlEditor* Sender, const QMimeData& Data, QPointF Point)> OnDragDrop;
  // The message of the last drop that failed (a file that cannot be read).
  String LastDropError;
  // An element of the document dragged to Point (document units): it floats
  // right or left near the edges and moves to the text nearest the point.
  void ElementDragEnded(TElement* E, TPointF Point);
  // A picture resized by the user: its CSS size wins over its attributes.
  void ElementResizeEnded(TElement* E);

  // --- floating toolbars (editor_toolbars.cpp). Both are owned by the editor
  // and only hidden by HideAllToolbars; a new one replaces the old.
  // Builds the selection toolbar at the point of the view (control pixels):
  // beside a picture at the caret with nothing selected (the picture items,
  // exactly at the point, opaque, not fading), else the formatting items 30
  // right of and 80 above the point, times AScale.
  // OnCreateSelectionToolbar, when set, makes SelectionToolbar instead.
  virtual void ShowSelectionToolbar(int32_t X, int32_t Y, float AScale);
  std::unique_ptr<THtEditContextPanel> SelectionToolbar;
  TNotifyEvent OnCreateSelectionToolbar;
  // A point of the view (control pixels) on the screen.
  TPoint ViewToScreen(int32_t X, int32_t Y) const;
  // A release on the picture E with nothing selected: its toolbar at its
  // right, or above it (below when that leaves the view) where the view is
  // too narrow.
  void ShowPictureToolbar(TElement* E);
  TElement* TableDrawElement() const { return fTableDrawElement; }

  // --- the docked context toolbar (editor_context_toolbar.cpp), with the
  // option eoContextToolbar: made at the first caret move, painted by the
  // editor over a blur of the band along its bottom edge (above an on-screen
  // keyboard), freed when new HTML is loaded.
  std::unique_ptr<THtEditContextPanel> ContextToolbar;
  // The host fills a new toolbar itself (else the default items go in).
  std::function<void(THtmlEditor* Sender, THtEditContextPanel& Toolbar)> OnCreateContextToolbar;
  // Raised by a toolbar item after it acted on the document (Action: the item).
  std::function<void(THtmlEditor* Editor, THtEditContextItem* Action)> OnAfterAction;
  void CreateContextToolbar();
  // Renders the toolbar again (a new toolbar document only when the text
  // changed) and refreshes its items (restyled only when one changed).
  void UpdateContextToolbar();
  // How often the band's document was built anew from its rendered text.
  int32_t ContextToolbarBuilds() const { return FContextToolbarBuilds; }
  int32_t ContextToolbarTop() const;
  // The band's height in control pixels (0 without a toolbar).
  int32_t ContextToolbarHeight() const;
  bool InContextToolbar(int32_t X, int32_t Y) const;
  TPoint ContextToolbarScreenPosition(THtEditContextPanel* Panel, TPoint P) const;
  bool MouseInContextToolbar() const { return FMouseInContext; }

  // The panel's hooks.
  void HTMLChanged() override;
  void CreateDocument() override;
  void ElementDeleted(TElement* E) override;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void scrollContentsBy(int DX, int DY) override;
  void resizeEvent(QResizeEvent* Event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void inputMethodEvent(QInputMethodEvent* Event) override;
  bool focusNextPrevChild(bool Next) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  virtual void DoEnter();
  virtual void DoExit();
  int32_t ScaledDocumentHeight() const override;
  int32_t ViewportHeight() const override;
  void DrawDocument(QPainter& P, const TRect& ViewPort, float AOffsetX, float AOffsetY) override;
  // A press, move or release inside the toolbar band goes to the toolbar;
  // true when it was taken.
  bool RouteToContextToolbar(QMouseEvent& Event);
  void DrawPredictedWord(QPainter& P);
  // The composed text of an input method, underlined.
  void PaintPreedit(QPainter& P);
  bool FMouseInContext = false;
  // The text the band's document was last built from.
  String FContextToolbarHtml;
  int32_t FContextToolbarBuilds = 0;
  void ActivateCaret();
  void UpdateCaretHeight();

  TElement* ShiftElement = nullptr;
  int32_t ShiftPos = 0;
  TElement* fCurrent = nullptr;
  bool fCaretVisible = false, fCaretDisabled = false;
  int32_t fCaretSavedPos = -1;
  // The caret a command found before it moved the caret and then recorded
  // (Backspace's step back, Ctrl+Backspace's word start): its snapshots hold
  // this one, and no selection. E points at the watched element (null inside).
  struct TCommandCaret {
    TElement* const* E = nullptr;
    int32_t Char = 0;
  } fCommandCaret;
  // Sets the caret aside for the command it is made in.
  struct TKeepCommandCaret {
    explicit TKeepCommandCaret(THtmlEditor& Editor);
    ~TKeepCommandCaret();
    THtmlEditor& Ed;
    TCommandCaret Saved;
    std::unique_ptr<TElementWatch> Watch;
  };
  bool fChanged = false;
  bool fReadOnly = false;
  bool LineEndFlag = false;
  THtEditorTextStyle LastStyle;
  TElement* fSelectedImage = nullptr;
  Char FLastSurrogate = 0;
  String FPredictedWord, FPredictedTail;
  uint32_t fLastShiftState = 0;
  bool fLeftShiftDown = false, fRightShiftDown = false, fRightAltDown = false;
  bool fTableDrawMode = false;
  TElement* fTableDrawElement = nullptr;
  String FFormatPainter;

 private:
  friend struct THtEditorTextStyle;
  // Motion helpers.
  bool CaretAtEndOf(TElement* Node) const;
  // A new text run holding one no-break space after the table that holds E
  // (the caret goes to it); null when E is in no table.
  TElement* AddLineAfterTable(TElement* Table);
  // Places the caret at (E, Index) with the usual flags.
  void MoveTo(TElement* E, int32_t Index, bool AfterPrevious = false);
  // Typing helpers.
  void TypeNewRun(Char Key);
  void TypeAtLinkEnd(Char Key, TElement* Link);
  // Puts Key into the current run's content; the caret is left before it,
  // counted in the content (the caller maps it once the run is laid out).
  void TypeInPlace(Char Key);
  bool MoveOutOfTemplate();
  // Fragment insertion helpers (editor_insert.cpp).
  TElement* InsertInlineFragment(StringView HTML);
  TElement* InsertBlockFragment(THtmlAnalyzer& A);
  void FinishInsertion(TElement* Span, bool ListItems);
  String ChangeMarkTitle() const;
  friend class THtEditorStateStack;
  friend class THtEditorState;
  // Lays the document out again after the tree changed.
  void RelayoutDocument();
  // The caret rectangle on the viewport (control pixels).
  QRect CaretRect() const;
  void MovePlatformCaret();
  void BlinkCaret();
  bool ShiftDown() const;
  // Keyboard helpers.
  void TrackModifierKey(const QKeyEvent& E, bool Down);
  bool ShiftPressed() const;
  bool CtrlPressed() const;
  bool LeftAlt(uint32_t Shift) const;
  void UpdateAnchor(uint32_t Shift);
  // The key table: the action of a key code under the shift state.
  void KeyTable(int32_t Key, uint32_t Shift);
  void SetContentScaleKept(float Value);
  void MouseDown(QMouseEvent& Event, bool Double);
  // A compound command (a drop, a new table) as one undo step of Scope (the
  // body by default), the steps inside recording nothing (editor_drop.cpp);
  // Done(false) takes the step back when nothing changed.
  struct TDropStep {
    explicit TDropStep(THtmlEditor& Editor, TElement* Scope = nullptr);
    ~TDropStep();
    void Done(bool Changed);
    THtmlEditor& Ed;
    bool Recorded = false, OldDisable = false, Finished = false;
  };
  // Table drawing mode: the pending table at the caret, sized by the mouse.
  void StartTableDrawing(QPointF At);
  // A release on a row or column insertion mark of the active table.
  void InsertAtTableMark();
  // An empty cell under the point gets a line to drop into.
  void FillEmptyCellAt(QPointF At);

  THtEditorOptions fEditorOptions;
  std::unique_ptr<THtEditorSchema> fEditorSchema;
  bool fDisableHistory = false;
  bool fSpellChecking = false;
  uint32_t fBlockHighlightColor = 0x508080A0u;
  THtTemplateMode fTemplateMode = THtTemplateMode::htmName;
  uint32_t fCaretColor = 0xFF000000u;
  bool fCaretBlinkOn = true;
  QRect fPaintedCaret;
  QTimer* fBlinkTimer = nullptr;
};

// The styles every editor starts with.
extern const char16_t* const kEditorDefaultStyles;

}  // namespace ht

HT_REFLECT_CLASS_DECL(ht::THtmlEditor, void);
