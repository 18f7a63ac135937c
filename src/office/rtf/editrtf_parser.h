// The editor's RTF import: RTF text (clipboard RTF pasted into the HTML editor) to
// one HTML fragment in the form of word-processor HTML: paragraphs are p elements of
// class "MsoNormal" with inline styles inside a div of the classes "part docbody",
// and a style block carries the page margins, the default font and the rule of
// "MsoNormal". It reads with the converter's tokenizer under the editor's rules
// (rtf_tokenizer.h) and shares its code-page tables; its own classes live in
// ht::editrtf, apart from the converter's reader of the same names.
//
// Reading interprets every token at once: text goes into the pending run, a change
// of character formatting flushes the run as a styled span into the paragraph's
// pieces, the end of a paragraph joins them. Writing puts the paragraphs out in
// order, a border div around the paragraphs of one bordered "pard" block, lists as
// nested ul elements (editrtf_lists.cpp), table rows as tables on the column grid
// of their cell definitions (editrtf_tables.cpp), pictures and shapes as img
// elements and the page background in the style block (editrtf_pictures.cpp).
//
// Never raises for malformed RTF: a "}" without a group is ignored, missing "}"s end
// the text where it ends, unknown words do nothing and starred groups the import
// does not read are dropped whole. A code page the platform lacks leaves the current page as it was
// ("ansicpg", "lang") or decodes as 1252 (a font's character set).
//
// Limits: groups nested deeper than 10,000 are skipped; once the output passes 64
// times the input plus 1 MB, the conversion stops with what was written (every list
// it opened closed). List levels are 0 to 8; a row takes at most 1,000 cell
// definitions, a picture at most 64 MiB and a shape 1,024 properties; the rest is
// passed over.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/fast_string.h"
#include "core/base/string.h"
#include "css/style_set.h"
#include "office/rtf/rtf_tokenizer.h"

namespace ht {
class IHtImageConverter;
}

namespace ht::editrtf {

// The borders of a paragraph or cell: the side the next border words describe
// (0 top, 1 right, 2 bottom, 3 left), each side's width in pixels (0: none) and
// colour as ARGB (0: not given, drawn black).
struct TRTFBorder {
  int32_t BorderIndex = 0;
  std::array<int32_t, 4> BorderWidth{};
  std::array<uint32_t, 4> BorderColor{};
};

// The formatting state of one group.
struct TRTFState {
  TCSSStyleSet Para;
  TCSSStyleSet Span;
  int32_t CodePage = 0;
  String GroupName;
  bool Deleted = false;
  bool HasPard = false;
  TRTFBorder Border;
  bool InTable = false;
  bool IsCellEnd = false;
  bool IsRowEnd = false;
  int32_t ListID = 0;
  int32_t ListLevel = 0;
  String ListText;

  // A copy for a nested group or the next paragraph: the name, the pard, cell and row
  // marks, the list text and the border side start afresh.
  std::unique_ptr<TRTFState> Copy() const;
};

// One list level of the list table; only ListStyleType (the number format code)
// shapes the output.
struct TRTFListLevel {
  int32_t LevelStart = 0;
  int32_t ListStyleType = 0;
  int32_t Align = 0;
  int32_t LevelFollowText = 0;
  int32_t LevelPicture = 0;
};

// One list definition of the list table.
struct TRTFListStyle {
  int32_t ListID = 0;
  int32_t ListTemplateID = 0;
  bool IsOneLevel = false;
  int32_t ListStyleId = 0;
  std::vector<TRTFListLevel> Levels;

  // The level, or the last one past the end; nullptr without levels.
  const TRTFListLevel* Level(int32_t Value) const;
};

// One entry of the list override table: the "ls" number and the list it names
// (nullptr when the list table has no such list).
struct TRTFListOverride {
  int32_t ID = 0;
  const TRTFListStyle* Style = nullptr;
};

// One cell definition of a table row: the right edge in pixels, the preferred width
// (unit 2 fiftieths of a percent, 3 twips, others none), a vertical merge
// continuation, the borders and the CSS of the cell.
struct TRTFCellProp {
  double ColPos = 0;
  double Width = 0;
  int32_t WidthUnit = 0;
  bool VMerged = false;
  TRTFBorder Border;
  TCSSStyleSet Style;
};

// A paragraph, or (IsRow) the definition of a table row, which stands before the
// paragraphs of its cells.
struct TRTFPara {
  std::unique_ptr<TRTFState> Style;
  String HTML;
  // List placement, set after reading: the list the paragraph is an item of, the
  // number format of a list level that opens before it (-1: none), the next item
  // being deeper (this li stays open), the ul closed after it.
  const TRTFListOverride* List = nullptr;
  int32_t ListStartType = -1;
  int32_t ListCloseCount = 0;
  bool IncListLevel = false;
  // A row definition: its cells and the table's alignment ("left", "center", "right").
  bool IsRow = false;
  std::vector<TRTFCellProp> Row;
  String TableAlign;

  // The CSS list-style-type of ListStartType.
  String CSSListType() const;
};

class TRTFParser;

// Sees every picture before it is written and may replace its bytes and extension
// (".png", ".jpg", ".emf", ".wmf", ".bmp"); Width and Height are the picture's own
// size, MappingMode the metafile mapping mode (1 for other pictures).
using TRTFPrepareImageEvent = std::function<void(TRTFParser& Sender, TBytes& PictData,
                                                 String& Ext, int32_t Width, int32_t Height,
                                                 int32_t MappingMode)>;

struct TRTFFontEntry {
  String Key;  // the font number in decimal, or "fhiminor"
  TRTFFont Font;
};

class TRTFParser {
 public:
  static constexpr size_t kMaxDepth = 10000;
  static constexpr int32_t kMaxListLevel = 8;
  static constexpr int32_t kMaxRowCells = 1000;
  static constexpr size_t kMaxPictureBytes = size_t(64) << 20;
  static constexpr int32_t kMaxShapeProperties = 1024;

  // Bytes, one character each.
  explicit TRTFParser(TBytes RTF);

  // The output at which reading and writing stop (64 times the input plus 1 MB unless
  // set); set before Parse.
  void SetOutputLimit(size_t Characters) { FLimit = Characters; }
  // Reads the text and writes the paragraphs; once.
  void Parse();
  // The CSS of the style block.
  String Style() const;
  // The body: the div of the paragraphs.
  String Body() const { return FOut.AsString(); }
  // What RTFtoHTML returns: "<style>", CR LF, the CSS, CR LF, "</style>", the body.
  String Result() const;

  // Pictures (set before Parse): written as Base64 data addresses (EmbedImages, the
  // default) or collected in Pictures and written as ImageURL plus their index;
  // LoadImages false drops them all. With an image converter set, metafile pictures
  // are left out (the caller draws them).
  bool EmbedImages = true;
  bool LoadImages = true;
  String ImageURL;
  TRTFPrepareImageEvent OnPrepareImage;
  std::shared_ptr<IHtImageConverter> ImageConverter;
  std::vector<TBytes> Pictures;

  // Reads the file's bytes and converts them like RTFtoHTML, with the image converter.
  static String ConvertFile(const std::string& FileName, TRTFPrepareImageEvent PrepareImage,
                            std::shared_ptr<IHtImageConverter> AImageConverter);
  // Reads the rest of the stream and converts it like RTFtoHTML, without a picture
  // handler.
  static String ConvertStream(std::istream& Stream);

  // The formatting vocabulary (editrtf_format.cpp), public for the tests. Each
  // returns whether it took the word; ParaProp works on the given paragraph CSS and
  // border, CharProp on the given character CSS.
  bool ParaProp(StringView Name, int64_t Param, TCSSStyleSet& Para, TRTFBorder& Border);
  bool CharProp(StringView Name, int64_t Param, TCSSStyleSet& Span);
  static void BorderCSS(const TRTFBorder& Border, TCSSStyleSet& Style);
  // Twips to pixels at 96 per inch: 1 to 15 give 1, halves go to the even neighbour.
  static int64_t TwipsToPixels(int64_t Twips);

  const std::vector<uint32_t>& ColorTable() const { return FColors; }
  const std::vector<std::unique_ptr<TRTFFontEntry>>& FontTable() const { return FFonts; }
  const TRTFState& CurrentState() const { return *FState; }
  const std::vector<std::unique_ptr<TRTFPara>>& Paragraphs() const { return FParas; }
  const std::unordered_map<int32_t, std::unique_ptr<TRTFListStyle>>& ListTable() const {
    return FListTable;
  }
  const std::unordered_map<int32_t, std::unique_ptr<TRTFListOverride>>& ListOverrideTable()
      const {
    return FListOverrides;
  }
  // The document background for the style block ("#rrggbb"); empty when none.
  const String& BodyBackground() const { return FBodyBackground; }
  int32_t CodePage() const { return FState->CodePage; }

 private:
  bool Next();
  bool Is(TRTFTokenKind Kind) const { return FTok.Kind == Kind; }
  bool IsWord(StringView Word) const {
    return FTok.Kind == TRTFTokenKind::Word && FTok.Text == Word;
  }
  bool IsTextToken() const {
    return FTok.Kind == TRTFTokenKind::Text || FTok.Kind == TRTFTokenKind::CharText ||
           FTok.Kind == TRTFTokenKind::Semicolon;
  }
  bool OverLimit() const { return FSize > FLimit; }

  // Reading (editrtf_parser.cpp).
  void AddText(StringView Text);
  void AppendText(StringView Html);
  void AddPiece(String Piece);
  void GroupStart();
  void GroupEnd();
  void PushState(StringView GroupName);
  void SkipGroup();
  void SkipRaw();
  void FieldInstruction();
  void ReadHtmlTag();
  bool ControlWord();
  void ControlSymbol();
  void FlushText();
  void NewPara();
  void Pard();
  void WriteParagraphs();
  void SetCodePage(int32_t CP);
  void StartLink(StringView Instruction);
  void StartRow();
  TRTFCellProp* CurrentCell();
  // Pushes a state for the nested group whose "{" is the current token and reads its
  // first word (passing over a "*"); false at the end of the text.
  bool EnterGroup();

  // Lists (editrtf_lists.cpp).
  // The list table, or with Overrides the list override table.
  void ReadListTable(bool Overrides);
  void ReadList();
  void ReadListLevel(TRTFListStyle& List);
  void ReadListOverride();
  void ResolveLists();
  void OpenList(TRTFPara& P);
  void WriteListItem(TRTFPara& P);
  void CloseLists(const TRTFPara& P);

  // Tables (editrtf_tables.cpp).
  bool TableWord(StringView Name, int64_t Param);
  void WriteTable(size_t& Index);

  // Pictures, shapes and the background (editrtf_pictures.cpp).
  struct TPicture;
  String ReadPicture();
  void ReadPictureData(TPicture& Pict);
  void ReadShapeInstance(TPicture& Pict);
  void ReadShapeProperty(TPicture& Pict);
  String ReadShapeValue(TPicture& Pict);
  void ReadBackground();

  // Header tables and styles (editrtf_format.cpp).
  void ReadColorTable();
  void ReadFontTable();
  void ReadFont();
  void ReadStyleSheet();
  void ReadStyle();
  void ApplyStyle(int64_t Number);
  const TRTFFontEntry* FindFont(StringView Key) const;
  bool InColors(int64_t I) const { return I >= 0 && I < int64_t(FColors.size()); }
  String Color(int64_t I) const;

  TRTFTokenizer FTok;
  TFastString FOut;
  std::unique_ptr<TRTFState> FState;
  std::vector<std::unique_ptr<TRTFState>> FStack;
  String FSectionText;
  std::vector<String> FParaText;
  bool FParaHasText = false;
  bool FHasPard = false;
  String FListText;
  std::vector<std::unique_ptr<TRTFPara>> FParas;
  String FHyperlink;
  bool FHasBorderDiv = false;
  std::array<int64_t, 4> FMargins{96, 120, 96, 120};  // top, right, bottom, left

  std::vector<std::unique_ptr<TRTFFontEntry>> FFonts;
  std::vector<uint32_t> FColors;
  std::vector<std::pair<String, std::unique_ptr<TRTFState>>> FStyles;
  int64_t FDefFont = 0;
  int32_t FDocCodePage = 0;
  String FFontSizeBeforeSubSuper;
  String FFontAlignBeforeSubSuper;

  std::unordered_map<int32_t, std::unique_ptr<TRTFListStyle>> FListTable;
  std::unordered_map<int32_t, std::unique_ptr<TRTFListOverride>> FListOverrides;
  int32_t FOpenLists = 0;  // writing: ul elements open

  TRTFPara* FRowPara = nullptr;
  int32_t FCellIndex = 0;
  bool FInTRowd = false;

  TCSSStyleSet FShapeProps;
  String FBottomHTML;
  String FBodyBackground;

  size_t FSize = 0;   // the characters of output collected so far
  size_t FLimit = 0;  // 64 times the input plus 1 MB
  bool FParsed = false;
};

// The style block and the body: "<style>", CR LF, the CSS, CR LF, "</style>", the div.
// Pictures are embedded; OnPrepareImage, when given, sees each first.
String RTFtoHTML(std::string_view RTF, const TRTFPrepareImageEvent& OnPrepareImage = {});
// The same for a text whose units are bytes (a unit above 255 reads as "?").
String RTFtoHTML(StringView RTF, const TRTFPrepareImageEvent& OnPrepareImage = {});

}  // namespace ht::editrtf
