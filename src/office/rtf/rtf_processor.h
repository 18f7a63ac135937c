// The engine of the RTF reader: it pulls tokens from the tokenizer, keeps one
// formatting state per open group, dispatches control words through the
// process-wide control-word table (rtf_control_words.h) and routes text to the
// current destination, where it collects into paragraphs of styled spans.
//
// One processor serves one conversion on one thread: created over the file's bytes,
// run once, read by the renderers, then freed with its destinations, paragraphs and
// header tables.
//
// Limits: at most 1,025 groups are open at once; a group opened beyond them is
// skipped whole, up to its matching end. The font, colour, style, list and list
// override tables hold at most 32,768 entries each; further entries are read past.
// A table row takes at most 1,000 cell boundaries; further ones are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/base/fast_string.h"
#include "core/base/string.h"
#include "core/containers/dictionary.h"
#include "css/style_set.h"
#include "office/rtf/rtf_tokenizer.h"

namespace ht {

class THtOfficeDocument;
class TRTFProcessor;
class TRTFDestination;
struct TRTFListOverride;

// The borders of a paragraph or a cell: the side the border words act on, and a
// width in pixels and an ARGB colour per side (0 top, 1 right, 2 bottom, 3 left).
struct TRTFBorder {
  int32_t Side = 0;
  std::array<int32_t, 4> Width{};
  std::array<uint32_t, 4> Color{};
};

// One formatting state.
class TRTFState {
 public:
  // The destination to return to when the group that saved this state ends.
  TRTFDestination* Destination = nullptr;
  TCSSStyleSet ParaStyle;
  TCSSStyleSet CharStyle;
  int32_t CodePage = 0;
  // The font text decodes in (\f); the group's end gives the enclosing group's back.
  const TRTFFont* Font = nullptr;
  bool HasPard = false;  // on a finished paragraph's state: it followed \pard
  TRTFBorder Borders;
  bool InTable = false;
  bool CellEnd = false;
  bool RowEnd = false;
  bool LastRow = false;
  int32_t ListId = 0;
  int32_t ListLevel = 0;
  int32_t UnicodeSkip = 0;
  // Shape instances open around this state: a \shpinst inside a text box writes into a
  // destination of its own, one level deeper, and the level ends with its group.
  int32_t ShapeLevel = 0;

  // Copies the styles, code page, font, destination, in table, cell end, row end,
  // list id, list level, unicode skip and shape level; has pard, borders and last row
  // stay cleared.
  void Assign(const TRTFState& Other);
};

// The saved states of the open groups.
class TRTFStack {
 public:
  // Saves State and replaces it by a copy of it.
  void Push(std::unique_ptr<TRTFState>& State);
  // Frees State and puts the last saved state in its place; nothing when empty.
  void Pop(std::unique_ptr<TRTFState>& State);
  int32_t Count() const { return int32_t(FItems.size()); }
  const TRTFState& Top() const { return *FItems.back(); }

 private:
  std::vector<std::unique_ptr<TRTFState>> FItems;
};

// One cell of a table row definition.
struct TRTFCellProp {
  double Right = 0;       // right boundary in pixels
  double Width = 0;       // \clwWidth, raw
  int32_t WidthType = 0;  // \clftsWidth
  bool Merged = false;    // \clvmrg
  TRTFBorder Borders;
  TCSSStyleSet Style;
};

// One paragraph of a destination.
struct TRTFPara {
  std::unique_ptr<TRTFState> State;  // the state it was finished with
  String Text;                       // its HTML (or plain text in text-only mode)
  bool Raw = false;
  TRTFListOverride* List = nullptr;
  int32_t ListType = -1;
  int32_t LegacyListType = -1;
  int32_t CloseCount = 0;
  bool Nested = false;
  bool IsRow = false;
  bool IsLastRow = false;
  std::vector<TRTFCellProp> Cells;
  String TableAlignment;
};

// The paragraphs of a destination, in order. The processor owns every paragraph it
// makes until it is freed itself, so a paragraph that a handler holds (the current
// one, a table row, a section marker) stays valid whatever happens to the list that
// shows it (a text box that ends empties its list).
using TRTFParaList = std::vector<TRTFPara*>;

// Where text goes. The base appends text to the processor's run buffer and HTML to
// the current paragraph, and keeps its own list of paragraphs.
class TRTFDestination {
 public:
  explicit TRTFDestination(TRTFProcessor& AProcessor) : Processor(AProcessor) {}
  virtual ~TRTFDestination();
  TRTFDestination(const TRTFDestination&) = delete;
  TRTFDestination& operator=(const TRTFDestination&) = delete;

  virtual void AddText(StringView Text);
  virtual void AddHTML(StringView Html);
  // The group that ends is the processor's current group word.
  virtual void EndGroup();
  // Lists the paragraph (made by the processor's MakePara); returns it.
  virtual TRTFPara* AddPara(TRTFPara* Para);

  TRTFProcessor& Processor;
  TRTFParaList Paras;
  String Name;  // of a section header or footer
};

class TRTFMainDestination : public TRTFDestination {
 public:
  using TRTFDestination::TRTFDestination;
};

// Drops all text.
class TRTFNoneDestination : public TRTFDestination {
 public:
  using TRTFDestination::TRTFDestination;
  void AddText(StringView) override {}
  void AddHTML(StringView) override {}
};

// Collects text and HTML into its own text.
class TRTFPlainDestination : public TRTFDestination {
 public:
  using TRTFDestination::TRTFDestination;
  void AddText(StringView Text) override { this->Text += Text; }
  void AddHTML(StringView Html) override { Text += Html; }
  String Text;
};

// Old-style list numbering: its text is dropped.
class TRTFListDestination : public TRTFDestination {
 public:
  using TRTFDestination::TRTFDestination;
  void AddText(StringView) override {}
};

// \info: text collects in its own text; the end of a title, author or keywords
// group sets that document property.
class TRTFInfoDestination : public TRTFDestination {
 public:
  using TRTFDestination::TRTFDestination;
  void AddText(StringView Text) override { this->Text += Text; }
  void EndGroup() override;
  String Text;
};

// HTML carried inside the RTF (\htmltag): text goes unchanged into the current
// paragraph, and its paragraphs are raw paragraphs of the main destination.
class TRTFHTMLDestination : public TRTFDestination {
 public:
  using TRTFDestination::TRTFDestination;
  void AddText(StringView Text) override;
  TRTFPara* AddPara(TRTFPara* Para) override;
};

// The text of a shape instance; the end of the \shpinst group writes it as a text
// box paragraph of the main destination (rtf_pictures.cpp). Each level of nested
// shape instances has a destination of its own.
class TRTFShapeDestination : public TRTFDestination {
 public:
  using TRTFDestination::TRTFDestination;
  void EndGroup() override;
  // The shape style of the enclosing shape, given back when this one ends.
  TCSSStyleSet OuterStyle;
};

// One level of a list definition.
struct TRTFListLevel {
  int32_t StartAt = 0;
  int32_t NumberFormat = 0;
  int32_t Justification = 0;
  int32_t Follow = 0;
  int32_t Picture = 0;
};

// One \list of the list table.
struct TRTFListStyle {
  int64_t ListId = 0;
  int64_t TemplateId = 0;
  bool Simple = false;
  int64_t StyleId = 0;
  std::vector<TRTFListLevel> Levels;
  // Level min(I, last); nullptr when the list has no levels.
  const TRTFListLevel* Level(int32_t I) const;
};

// One \listoverride: its number (\ls) and the list it refers to (nullptr when the
// list id is unknown).
struct TRTFListOverride {
  int64_t Number = 0;
  TRTFListStyle* List = nullptr;
};

class TRTFProcessor {
 public:
  static constexpr int32_t kMaxGroupWords = 1025;
  static constexpr int32_t kMaxTableEntries = 32768;
  static constexpr int32_t kMaxRowCells = 1000;

  // Document may be null (then nothing is text-only and document properties go
  // nowhere). Raises EHtOfficeException when the converter start-up has not built
  // the control-word table.
  TRTFProcessor(TBytes Bytes, THtOfficeDocument* ADocument);
  ~TRTFProcessor();
  TRTFProcessor(const TRTFProcessor&) = delete;
  TRTFProcessor& operator=(const TRTFProcessor&) = delete;

  // Reads the whole file into the destinations; the caller then calls FinishPara.
  void Run();

  // The main loop: returns at the end of the data, or at the "}" that closes the
  // group that was open when it started (that "}" is not consumed).
  void ProcessGroup();
  void PushState();
  void PopState();
  void PushWord();
  void PopWord();
  // Reads tokens up to and past the "}" that brings Depth open groups to none (or
  // to the end of the data); the current token is taken as read.
  void SkipGroup(int64_t Depth = 1);
  // SkipGroup for a group whose "{" was just passed: the current token is its first
  // token and counts when it is a brace.
  void SkipOpenedGroup();
  // On the word \binN: passes over the N raw bytes after it (at most those that
  // remain), so binary data never reads as tokens.
  void SkipBinary();
  void FlushRun();
  // A new paragraph owned by the processor, in no destination's list yet.
  TRTFPara* MakePara();
  // The destination of a shape instance opened at the current state's shape level;
  // the state moves one level deeper.
  TRTFShapeDestination* EnterShape();
  // The destination that collects a field instruction, one per nesting depth of
  // instructions (emptied when it is taken); LeaveInstruction gives it back.
  TRTFPlainDestination* EnterInstruction();
  void LeaveInstruction();
  void NewPara();
  void FinishPara();
  TRTFPara& CurrentPara();
  // Sets a property of the character style, flushing the run first when the value
  // changes (an empty value removes the property).
  void SetCharProp(StringView Name, StringView Value);
  // The state's and the tokenizer's code page.
  void SetCodePage(int32_t Value);
  // The cell definition at the cell index of the row paragraph (extended as needed);
  // nullptr without a row paragraph or past the row's last possible cell.
  TRTFCellProp* CurrentCell();
  // Runs the handler of the current token when it is a known control word; true
  // when one ran. The tokenizer is left on the first token the handler did not use,
  // or on the word itself when the handler read nothing.
  bool RunControlWord();
  bool TextOnly() const;
  // The group word of the group enclosing the current one (empty at the top).
  StringView ParentGroupWord() const;
  // The colour of a colour-table index made opaque.
  uint32_t Color(int64_t Index) const { return Colors[size_t(Index)] + 0xFF000000u; }

  std::unique_ptr<TRTFTokenizer> Tokenizer;
  THtOfficeDocument* Document;
  TFastString RunBuffer{65535};
  std::unique_ptr<TRTFState> State;
  TRTFStack Stack;

  TRTFDestination* Destination = nullptr;  // current
  std::unique_ptr<TRTFMainDestination> MainDestination;
  std::unique_ptr<TRTFInfoDestination> InfoDestination;
  std::unique_ptr<TRTFNoneDestination> NoneDestination;
  std::unique_ptr<TRTFListDestination> ListDestination;
  std::unique_ptr<TRTFHTMLDestination> HTMLDestination;
  std::unique_ptr<TRTFDestination> HeaderDestination;  // made on first use
  std::unique_ptr<TRTFDestination> FooterDestination;
  std::vector<std::unique_ptr<TRTFDestination>> Sections;

  TRTFPara* Para = nullptr;  // current paragraph

  std::vector<String> GroupWords = std::vector<String>(size_t(kMaxGroupWords));
  int32_t GroupWordCount = 0;
  String GroupWord;  // the first word of the innermost open group

  // Header tables.
  std::unordered_map<int64_t, std::unique_ptr<TRTFFont>> Fonts;
  std::vector<uint32_t> Colors;  // 0x00RRGGBB
  // List id -> list; a list replaced by a later one with the same id stays in ListStore,
  // so the overrides that point at it stay valid.
  std::unordered_map<int64_t, TRTFListStyle*> Lists;
  std::vector<std::unique_ptr<TRTFListStyle>> ListStore;
  std::unordered_map<int64_t, std::unique_ptr<TRTFListOverride>> ListOverrides;
  THtStringList<TRTFState, true> Styles{64};

  // Settings and flags.
  int32_t AnsiCodePage = 0;  // \ansicpg
  int64_t DefaultFont = 0;   // \deff
  bool PardFlag = false;
  bool RowDefinition = false;
  bool HyperlinkOpen = false;
  bool SkipFieldResult = false;
  bool BorderBlockOpen = false;
  int32_t LegacyListType = -1;
  TRTFPara* RowPara = nullptr;
  int32_t CellIndex = 0;
  TRTFPara* SectionPara = nullptr;
  TRTFDestination* LastSectionHeader = nullptr;
  TRTFDestination* LastSectionFooter = nullptr;
  TCSSStyleSet ShapeStyle;
  String BackgroundColor;
  String SavedVerticalAlign;
  String SavedFontSize;
  // Page margins in pixels (\margl, \margr, \margt, \margb); 48 = 720 twips.
  int32_t MarginLeft = 48;
  int32_t MarginRight = 48;
  int32_t MarginTop = 48;
  int32_t MarginBottom = 48;
  // Pictures written as links (embedding off), by index; the document takes them.
  std::vector<TBytes> Pictures;
  // Paragraphs and table rows rendered so far (bounded by the document's MaxItems).
  int64_t ItemsRendered = 0;

 private:
  // Every paragraph made, listed or not. Destinations are never freed before the
  // processor either: a saved state may still name one.
  std::vector<std::unique_ptr<TRTFPara>> FParas;
  std::vector<std::unique_ptr<TRTFShapeDestination>> FShapeDestinations;
  std::vector<std::unique_ptr<TRTFPlainDestination>> FInstructionDestinations;
  size_t FInstructionDepth = 0;
};

}  // namespace ht
