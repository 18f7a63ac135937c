// The DOCX reader: WordprocessingML parts parse into typed nodes (the element-class
// table picks each node's class by tag) that write themselves as HTML and as plain
// text, reaching the document's rendering state (relationships, lists, fields,
// sections, style indexer) through the root's tag object.
//
// Classes: TDOCXNode (the base, with the translation of property elements to CSS),
// paragraphs (TDOCXPNode), runs and their leaves (TDOCXRNode, TDOCXTNode,
// TDOCXBrNode, TDOCXShapeNode), tables (TDOCXTableNode, TDOCXTableRowNode,
// TDOCXTableCellNode), sections, fields, hyperlinks, text inputs, content controls
// and bookmarks; the numbering of lists (TDOCXNumbering) and the document itself
// (TDOCXDocument). Header, footer, comment, chart, math and drawing elements have
// their classes in docx_parts.h.
//
// One document, one thread: rendering adds w:pPr and w:rPr elements where the
// builder operations need them, so trees are not const while they render.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/base/fast_string.h"
#include "core/base/geometry.h"
#include "core/base/string.h"
#include "core/xml_json/xml_node.h"
#include "css/css_enums.h"
#include "css/style_set.h"
#include "office/ooxml/ooxml_package.h"

namespace ht {

class TBaseElementStyle;
class TDOCXDocument;
class TDOCXPNode;
class TDOCXSectionNode;
class TDOCXNumbering;


// Creates the element-class table (once, at start-up).
void RegisterDOCXElementClasses();
// Frees it (at shut-down).
void FreeDOCXElementClasses();

// Twips (or a value ending in "pt", taken as points) as twips; 0 when neither.
int32_t DOCXMeasureToTwips(StringView Text);
// DOCXMeasureToTwips(Text) / Divisor with at most one decimal; a negative value is 0
// unless AllowNegative.
String DOCXTwipsToCSS(StringView Text, int32_t Divisor, bool AllowNegative);
// "black" for w:val "auto", else the colour of w:val as "#rrggbb".
String DOCXColorToCSS(const THtXMLNode* Node);
// The characters of a font name that could end a CSS value or an attribute removed.
String DOCXSafeFontName(StringView Name);

// Calls Fn for every descendant of Node (not Node itself) tagged Tag, in document
// order.
template <class F>
void ForEachDescendant(const THtNode* Node, StringView Tag, F&& Fn) {
  if (!Node || Node->Count() == 0) return;
  const THtNode* end = Node;
  while (end && !end->NextSibling()) end = end->Parent();
  const THtNode* stop = end ? end->NextSibling() : nullptr;
  for (THtNode* n = Node->GetNode(0); n && n != stop; n = n->NextNode())
    if (n->Tag() == Tag) Fn(n);
}

class TDOCXNode : public THtXMLNode {
  HT_NODE_CLASS(TDOCXNode);

 public:
  THtNodeClass GetElementClass(StringView Tag, THtNode* ARoot) override;

  virtual String StyleName() { return {}; }
  virtual void SetStyleName(StringView) {}
  // The document of the tree (the root's tag object); nullptr for a free tree.
  TDOCXDocument* Document() const;
  // The children's HTML, in order.
  virtual void AsHTML(TFastString& AOut);
  // The children's text, in order.
  virtual void AsText(TFastString& AOut);
  // Removes the node from its parent (the node is freed).
  virtual void Delete();
  using THtXMLNode::Delete;

  // The w:style element named by StyleName; cached once found.
  THtXMLNode* StyleNode();
  // The node's index in its parent while the parent renders its children.
  int32_t RenderIndex = -1;
  // The previous sibling, found through RenderIndex while rendering.
  THtNode* PreviousSiblingFast() const;
  bool InHeader() const { return HasParentTag(u"w:hdr"); }
  bool InFooter() const { return HasParentTag(u"w:ftr"); }

  // CSS for the children of a property element (w:pPr, w:rPr, w:tcPr ...), added to
  // Style. IsPara suppresses the run-level parts for a paragraph that has content.
  static void ParseStyle(const THtXMLNode* PX, TCSSStyleSet& Style, TDOCXDocument* Document,
                         bool IsPara);
  static void ParseBorders(const THtXMLNode* PX, TCSSStyleSet& Style);
  static String ParseBorder(const THtXMLNode* Border);

  // Run properties, the node's own w:rPr first, then its style's.
  float FontSize();
  uint32_t TextColor();
  uint32_t HighlightColor();
  int32_t TextStyle();

 protected:
  // The children's AsHTML from child index From on.
  void ChildrenHTML(TFastString& AOut, int32_t From = 0);
  // The child element Tag, created (of the table's class) as the first child when
  // absent.
  THtXMLNode* EnsureFirstChild(StringView Tag);
  // Appends a new child of class T under Tag: the builders make their nodes by class,
  // not through the element-class table (which may not be filled).
  template <class T>
  T* AddTyped(StringView Tag) {
    auto n = std::make_unique<T>();
    n->SetTag(Tag);
    n->TagType = THTMLTokenType::htIdent;
    return static_cast<T*>(AddNode(std::move(n)));
  }
  // The run-property element Path under the node's w:rPr, else under its style's.
  const THtXMLNode* RunProp(StringView Name);

 private:
  THtXMLNode* styleNode_ = nullptr;
};

// The part's root and w:body: the limits of the document stop the parse.
class TDOCXRootNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXRootNode);

 public:
  void ParseElement(THtmlParser& P) override;
};

struct TDOCXTabStop {
  String Kind;
  int32_t Position = 0;
  bool Cleared = false;
};

class TDOCXRNode;
class TDOCXBrNode;

class TDOCXPNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXPNode);

 public:
  TCSSStyleSet Style;
  std::vector<TDOCXTabStop> TabStops;

  String StyleName() override;
  void SetStyleName(StringView Value) override;
  void AsHTML(TFastString& AOut) override;
  void AsText(TFastString& AOut) override;

  String HTMLTag();
  bool IsEmpty() const;
  bool IsNumbered();
  int32_t NumId();
  int32_t ListLevel();
  TDOCXNumbering* Numbering();
  THtXMLNode* ListProps();
  THtXMLNode* Props();
  bool ContextualSpacing();
  float MarkFontSize();
  THtXMLNode* FrameProps();
  TRectF Metrics();
  int32_t TabOffset(int32_t Index);
  String Text();

  // Builders.
  void SetMargins(const TRectF& R);
  void SetShading(uint32_t Color);
  void SetAlignment(THAlign Align);
  void SetNumId(int32_t Value);
  void SetListLevel(int32_t Value);
  TDOCXRNode* AddSpan();
  TDOCXBrNode* AddLineBreak(bool ColumnBreak);
  // Margins, shading and alignment from the computed style of an HTML block.
  void ApplyHTMLParagraphStyle(TBaseElementStyle& ASource);

  bool HasBorder();
  String BorderCSS();
  static bool SameBorders(TDOCXPNode* A, THtNode* B);
  String FrameCSS(const THtXMLNode* F);

 private:
  const THtXMLNode* NumPr();
  void TabStopsCSS();
  void AddTabStop(StringView Kind, int32_t Position, bool Clear);
  void ListsHTML(TFastString& AOut);
};

class TDOCXRNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXRNode);

 public:
  TCSSStyleSet Style;
  bool IsSymbol = false;

  String StyleName() override { return GetNode1(u"w:rPr/w:rStyle/@w:val"); }
  void SetStyleName(StringView Value) override;
  void AsHTML(TFastString& AOut) override;

  THtXMLNode* Props();
  // The nearest w:p; EHtOfficeException "w:r element do not have w:p parent".
  TDOCXPNode* Para() const;
  bool WebHidden() const { return NodebyName(u"w:rPr/w:webHidden") != nullptr; }
  bool HasGraphic() const;
  void AddLineBreak();
  String Text() const;
  void SetText(StringView Value);
  void ComputeStyle();
  String FontName();

  // Writes what the computed style of an HTML span has beyond the run's own.
  void ApplyHTMLSpanStyle(TBaseElementStyle& ASource);
  // Builders of run properties.
  void SetFontName(StringView Name);
  void SetFontSize(float Points);
  void SetTextColor(uint32_t Color);
  void SetHighlightColor(uint32_t Color);
  void SetTextStyle(int32_t Flags);
  void SetVerticalAlign(TVAlign Value);
};

class TDOCXTNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXTNode);

 public:
  void AsHTML(TFastString& AOut) override;
  void AsText(TFastString& AOut) override;
};

class TDOCXBrNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXBrNode);

 public:
  void AsHTML(TFastString& AOut) override;
};

class TDOCXShapeNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXShapeNode);

 public:
  void AsHTML(TFastString& AOut) override;
};

class TDOCXTableRowNode;
class TDOCXTableCellNode;

class TDOCXTableNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXTableNode);

 public:
  String InlineCellStyle;
  String CellClass;

  String StyleName() override;
  void SetStyleName(StringView Value) override;
  void AsHTML(TFastString& AOut) override;

  String TableWidth();
  bool UseHBand() const { return LookFlag(u"w:noHBand") != u"1"; }
  bool UseVBand() const { return LookFlag(u"w:noVBand") != u"1"; }
  // The w:tblPr child, looked for before the first row only (where the schema puts
  // it): every cell asks, and a path lookup would walk all rows.
  const THtXMLNode* TableProps() const;
  THtXMLNode* FindTableProperty(StringView Path);
  float CellMarginTop() { return CellMargin(u"w:top"); }
  float CellMarginLeft() { return CellMargin(u"w:left"); }
  float CellMarginRight() { return CellMargin(u"w:right"); }
  float CellMarginBottom() { return CellMargin(u"w:bottom"); }
  float TableIndent();
  THtXMLNode* GridColumn(int32_t Index) const;
  int32_t GridColumnCount() const;

  TDOCXTableRowNode* AddRow();
  void AddColumn(float ColWidth);
  void SetTableWidth(StringView Value);

 private:
  float CellMargin(StringView Side);
  String LookFlag(StringView Name) const;
};

class TDOCXTableRowNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXTableRowNode);

 public:
  void AsHTML(TFastString& AOut) override;
  String Height() const;
  int32_t SkippedColumns() const;
  // The row's index among the table's rows: numbered once while the table renders
  // (so its cells ask in constant time), counted otherwise.
  int32_t Row() const;
  THtXMLNode* CellAtColumn(int32_t Column) const;
  TDOCXTableCellNode* AddCell();

 private:
  friend class TDOCXTableNode;
  int32_t renderedRow_ = -1;
};

class TDOCXTableCellNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXTableCellNode);

 public:
  THAlign TextAlign = THAlign::thInherit;

  void AsHTML(TFastString& AOut) override;
  THtXMLNode* Props() { return GetCreateNode(u"w:tcPr"); }
  int32_t GridSpan() const;
  int32_t Column() const;
  bool VMerged() const;
  bool MergeStart() const { return GetNode1(u"w:tcPr/w:vMerge/@w:val") == u"restart"; }

  void SetGridSpan(int32_t Value);
  void StartVMerge();
  void SetShading(uint32_t Color);
  void SetVerticalAlign(TVAlign Value);
  void SetCellMargins(const TRectF& Margins);
  // Borders, shading, alignment and margins from the computed style of an HTML cell.
  void ApplyHTMLCellStyle(TBaseElementStyle& ASource);
};

// The DOCX border name of a CSS line style.
String BorderStyleToDOCX(TLineStyle Style);
// Writes Color as the w:fill of a w:shd element (six lower-case hex digits), with the
// pattern "clear" that the schema asks for unless the element has one.
void SetShadingFill(THtXMLNode* Shd, uint32_t Color);

class TDOCXSectionNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXSectionNode);

 public:
  bool IsStart = false;
  void ParseElement(THtmlParser& P) override;
  void AsHTML(TFastString& AOut) override;
  TDOCXSectionNode* NextSection();
};

class TDOCXFieldNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXFieldNode);

 public:
  String Instruction;
  void ParseElement(THtmlParser& P) override;
  void AsHTML(TFastString& AOut) override;
};

class TDOCXInstrNode : public TDOCXTNode {
  HT_NODE_CLASS(TDOCXInstrNode);

 public:
  void ParseElement(THtmlParser& P) override;
  void AsHTML(TFastString& AOut) override;
};

class TDOCXTextInputNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXTextInputNode);

 public:
  void AsHTML(TFastString& AOut) override;
};

class TDOCXHyperlinkNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXHyperlinkNode);

 public:
  void AsHTML(TFastString& AOut) override;
};

class TDOCXSDTNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXSDTNode);

 public:
  void AsHTML(TFastString& AOut) override;
  String ControlId() const { return GetNode1(u"w:sdtPr/w:id/@w:val"); }
  String ControlTag() const { return GetNode1(u"w:sdtPr/w:tag/@w:val"); }
};

// A bookmark start: writes nothing of its own; cells and TOC entries read its name.
class TDOCXBookmarkNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXBookmarkNode);

 public:
  String ID() const { return GetAttribute(u"w:id"); }
  String Name() const { return GetAttribute(u"w:name"); }
  // The text up to the matching w:bookmarkEnd.
  String Text() const;
  // An anchor named after the bookmark (not inside a table row), then the children.
  void AsHTML(TFastString& AOut) override;
};

// One w:num instance of the numbering part, 21 levels.
class TDOCXNumbering {
 public:
  static constexpr int32_t LevelCount = 21;
  std::array<TListStyleType, LevelCount> Formats{};
  std::array<int32_t, LevelCount> Starts{};
  std::array<int32_t, LevelCount> Counters{};
  std::array<THtXMLNode*, LevelCount> LevelProps{};
  std::array<String, LevelCount> LevelText;
  THtXMLNode* Num = nullptr;
  THtXMLNode* Abstract = nullptr;
  bool Interrupted = false;
  TDOCXDocument* Owner = nullptr;

  void Advance(int32_t Level);
  String MarkerText(int32_t Level) const;
  String NumIdText() const { return Num ? Num->GetAttribute(u"w:numId") : String(); }
};

struct TDOCXListStackItem {
  TDOCXNumbering* Numbering = nullptr;
  int32_t Level = 0;
};

class TDOCXDocument : public TOODocument {
 public:
  TDOCXDocument();
  ~TDOCXDocument() override;

  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }

  void Parse() override;
  String CSS() override;
  // The body's plain text: w:t and w:instrText contents, CR LF after each paragraph.
  String BodyText();

  // The state the nodes reach while they render.
  THtXMLNode* Styles() const { return styles_.get(); }
  THtXMLNode* StyleById(StringView Id);
  TStyleIndexer StyleIndexer;
  String ThemeFontName(StringView Name) const;
  String CommentTitle;
  // Header and footer blocks being rendered (a reference inside one renders nothing).
  int32_t RunningBlockDepth = 0;
  // The root of the comments part (its children are the w:comment elements);
  // nullptr without one.
  THtXMLNode* Comments() const { return comments_.get(); }
  void SetCommentsXML(String XML);
  // Marks a part of the package deleted (the writer leaves it out).
  void DeletePackageFile(StringView FileName);
  bool IsPackageFileDeleted(StringView FileName) const;
  // Registers a part the writer adds to the package, with its bytes.
  void AddPackageFile(StringView Path, const TBytes& Data);
  // The bytes of an added part; nullptr when none was added under Path.
  const TBytes* AddedPackageFile(StringView Path) const;
  // Appends a Default content type for FileName's extension (bin, emf, jpeg, jpg,
  // png, rels, tiff, wmf, xml, gif) unless one is there.
  void AddContentType(StringView FileName);
  // The content types the writer adds (a Types element), created on first use.
  THtXMLNode* ContentTypes();
  // The relationships of the main part (nullptr before Parse).
  TOORelations* MainRelations() const { return relations_.get(); }
  TDOCXFieldNode* CurrentField = nullptr;
  std::vector<TDOCXSectionNode*> Sections;
  TDOCXSectionNode* CurrentSection = nullptr;
  int32_t ParsedSections = 0;
  int32_t SectionCounter = 1;
  TRectF PageMargins{};  // left, top, right, bottom
  float HeaderDistance = 0;
  float FooterDistance = 0;
  int32_t PageWidthPx() const;
  int32_t PageHeightPx() const;
  std::vector<TDOCXListStackItem> ListStack;
  // Items below this index belong to an enclosing table cell's caller: paragraphs
  // inside the cell neither close nor interrupt them.
  size_t ListFloor = 0;
  void PushList(TDOCXNumbering* Numbering, int32_t Level);
  TDOCXListStackItem PopList();
  // Closes the open lists above ListFloor (not marking them interrupted).
  void CloseLists(TFastString& AOut);
  TDOCXNumbering* FindNumbering(StringView NumId);
  // The numberings made so far of one abstract definition, in order of creation.
  std::vector<TDOCXNumbering*> NumberingsOf(const THtXMLNode* Abstract) const;
  std::vector<THtTOCRec> TOC;
  void AddTOCEntry(TDOCXPNode* Para);
  int32_t NextTableId() { return ++tableCounter_; }
  static String TableWidthCSS(const THtXMLNode* Node);
  // The preview picture of a w:object (its v:shape/v:imagedata): a metafile as
  // inline SVG, another picture as an img in a box of the shape's style.
  void RenderObject(THtXMLNode* Node, TFastString& AOut);
  // The date DATE fields write; the clock when 0.
  TDateTime FixedNow = 0;
  // A raster picture the body shows in more than one place, when pictures are
  // embedded: the class whose style-sheet rule carries its data address once (its
  // bytes read the first time), so that each img writes the class and a transparent
  // pixel instead of the whole picture. Empty for a picture shown once, or when
  // pictures are linked or left out. MediaType is the picture's, for its data address.
  String SharedPictureClass(StringView Target, StringView MediaType);
  // The src of an img whose picture is its class's background: one transparent pixel.
  static constexpr const char16_t* kSharedPictureSource =
      u"data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";

  // The main part's tree, nullptr before Parse.
  THtXMLNode* MainPart() const { return main_.get(); }
  THtXMLNode* Body() const;
  // Parses document.xml text as the main part (no package), for tests and tools.
  void LoadMainPartXML(String XML);
  void SetStylesXML(String XML);
  void SetNumberingXML(String XML);
  // Renders the main part into the builder.
  void RenderBody();

  // --- writing (HTML to DOCX)
  // Builds the document from HTML (styled by the CSS engine with the page's style
  // elements): the main part through the builder operations of the nodes, a styles
  // part (Normal, Heading1 to Heading6), a numbering part for the lists and the
  // pictures; relative picture sources are files below BaseFolder (none when empty).
  void BuildFromHTML(StringView HTML, StringView BaseFolder);
  // The built document as a DOCX package; EHtOfficeException "No document was built"
  // before BuildFromHTML.
  std::string DOCXBytes();
  // DOCXBytes saved as the file FileName (a temporary file renamed over it).
  void SaveDOCX(StringView FileName);

 private:
  void BuildStyleClasses();
  // Counts the body's uses of each picture part (a:blip and v:imagedata).
  void CountPictureUses();
  void ParseStyleChain(THtXMLNode* Style, TCSSStyleSet& Set, int32_t Depth,
                       std::vector<THtXMLNode*>& Seen);

  std::unique_ptr<THtXMLNode> main_;
  std::unique_ptr<THtXMLNode> styles_;
  std::unique_ptr<THtXMLNode> numberingPart_;
  std::unique_ptr<TOORelations> relations_;
  std::unique_ptr<THtXMLNode> comments_;
  std::vector<String> deletedFiles_;
  std::vector<std::pair<String, TBytes>> addedFiles_;
  std::unique_ptr<THtXMLNode> contentTypes_;
  std::unordered_map<String, THtXMLNode*> styleCache_;
  std::unordered_map<String, std::unique_ptr<TDOCXNumbering>> numberings_;
  std::vector<TDOCXNumbering*> numberingOrder_;
  String docParaCSS_;
  int32_t tableCounter_ = 0;
  // How often the body names each picture part; the classes of those shown more
  // than once, and their rules, in order of first use.
  std::unordered_map<String, int32_t> pictureUses_;
  std::unordered_map<String, String> sharedPictures_;
  std::vector<String> sharedPictureRules_;
  // The numbering part the writer made (empty without lists).
  String numberingXML_;
};

}  // namespace ht
