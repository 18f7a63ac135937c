// THtPDFCanvas: the canvas that turns the drawing calls of one page into the text
// of a PDF content stream. The PDF export gives every page its own canvas and plays
// the page's recording into it; at save time it takes the content bytes and the
// images, gradient brushes and link annotations the canvas collected, and the fonts
// of the shared font collection.
//
// Content is written in CSS pixels under a page transform that scales by 0.75 and
// flips y. Text is shown as glyph indexes of the font programs (Identity-H), one
// program per family and style, shared by every size.
//
// The canvas is for output only: it measures nothing and lists no fonts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "canvas/canvas.h"
#include "fonts/otf_font.h"
#include "fonts/otf_layout.h"
#include "pdf/syntax/pdf_writer.h"

namespace ht {

class THtPDFCanvas;
class THtPDFFontCollection;

// What the document needs to write one font: the program (owned by the font
// collection), the smallest and largest character code and glyph index drawn,
// and the text each drawn glyph stands for.
struct TPDFFontData {
  int32_t CIDMin = 0, CIDMax = 0;
  int32_t GIDMin = 0, GIDMax = 0;
  TOTFFont* OTFFont = nullptr;
  // Glyph index -> the characters it was drawn for (first drawing wins).
  std::map<uint16_t, String> GlyphText;
  // The glyphs drawn, components of composite glyphs included.
  std::vector<bool> Used;

  void MarkUsed(uint16_t Glyph);
  bool IsUsed(uint16_t Glyph) const { return Glyph < Used.size() && Used[Glyph]; }
};

// The canvas's font: the size written in Tf, and its program's data. RealName is the
// resource name "F" + number.
class THtFontPDF : public THtFont {
 public:
  using THtFont::THtFont;
  // The family after the fall-back to Arial when the system has no font file.
  void SetFamily(StringView AFamily) { FFamily = String(AFamily); }
  TPDFFontData* FontData = nullptr;  // owned by the collection
  // From the top of the line to the baseline: the font's ascent, as the screen
  // and printer canvases place glyphs.
  float BaselineOffset = 0;
};

// The fonts of one document: one font object per family, size and style, and one
// program (TPDFFontData) per family and style, in first-use order.
class THtPDFFontCollection : public THtFontCollection {
 public:
  explicit THtPDFFontCollection(const THtCanvasClass* ACanvasClass);
  ~THtPDFFontCollection() override;

  THtFont* GetFont(StringView AFamily, float ASize, THtFontStyles AStyle,
                   const std::vector<String>& AFeatures = {}) override;

  // The family-and-style entries in order (resource names F0, F1, ...): the first
  // font of each and its program data.
  struct TEntry {
    String Key;
    THtFontPDF* FirstFont = nullptr;
    std::unique_ptr<TPDFFontData> Data;
    std::unique_ptr<TOTFFont> Program;
  };
  const std::vector<std::unique_ptr<TEntry>>& Entries() const { return FEntries; }

  // The font that draws the character Ch in place of Font, whose program lacks it: the
  // installed family the system falls back on for it, in Font's size and style. Null
  // when no other font has the character.
  THtFontPDF* FallbackFont(THtFontPDF& Font, char32_t Ch);

  // The program bytes for a family and style (fontconfig's choice, the matched face of
  // a collection); empty when the system has none. Tests replace it.
  std::function<TBytes(StringView Family, THtFontStyles Style)> OnGetFontFile;
  // The family the system draws a character with that Family lacks (fontconfig's
  // choice among the fonts that have it); empty when none has it. Tests replace it.
  std::function<String(StringView Family, THtFontStyles Style, char32_t Ch)> OnGetFallbackFamily;

 private:
  std::unordered_map<String, std::unique_ptr<THtFontPDF>> FFonts;
  std::vector<std::unique_ptr<TEntry>> FEntries;
};

// The canvas's image: encoded bytes (JPEG, PNG, or another format the image
// converter decodes); a GIF is re-encoded as JPEG when it is set.
class THtImagePDF : public THtImage {
 public:
  void SetData(const TBytes& ABytes, bool Delayed) override;
  // Makes the picture's PDF form: JPEG bytes as they are; PNG, TIFF and the other
  // formats the image converter decodes re-encoded as JPEG, their alpha as a mask.
  // False when the picture cannot be written (it is then left off the page).
  bool PrepareForPDF();

  std::string PDFData;     // DCTDecode data
  std::string PDFMask;     // 8-bit alpha rows, Width x Height; empty: none
  int32_t Components = 3;  // of the JPEG data: 1 grey, 3 RGB, 4 CMYK
  bool AdobeCMYK = false;  // inverted CMYK (an Adobe marker)
};

// The bytes of the installed font file that fontconfig selects for a family and
// style; from a font collection (TTC) the matched face as a font of its own. Empty
// when the system has none.
TBytes PDFFontFile(StringView Family, THtFontStyles Style);
// The font program to embed, loaded from sfnt bytes; null when the bytes give none. A
// CFF-flavoured font comes with TrueType outlines (the font engine converts them on
// loading, glyph indexes kept); one whose outlines do not convert gives none.
std::unique_ptr<TOTFFont> LoadPDFFontProgram(const TBytes& Bytes);
// The font's Ascent, Descent and LineHeight from the program's vertical metrics, as the screen
// and printer canvases take them (whole pixels, as the browsers round them).
void SetProgramVerticalMetrics(THtFont& Font, const TOTFFont& Program);
// Characters that show nothing: no font is sought for them when the font lacks a glyph.
// Surrogates stay with the font too: programs are looked up one UTF-16 unit at a time.
bool ShowsNothing(Char C);
// Width and height of a JPEG, PNG or GIF from its header; false for other data.
bool PDFImageSize(const TBytes& Bytes, int32_t& Width, int32_t& Height);

// One link rectangle in PDF user space and its target.
struct THtPDFAnnotaion {
  TRectF R;
  String Destination;
};

// The class descriptor of PDF page canvases.
class THtPDFCanvasClass : public THtCanvasClass {
 public:
  String ClassName() const override { return u"THtPDFCanvas"; }
  std::unique_ptr<THtCanvas> CreateCanvas() const override;
  std::unique_ptr<THtFont> CreateFont(THtFontCollection* AOwner, StringView AFamily, float AHeight,
                                      THtFontStyles AStyle) const override;
  std::unique_ptr<THtImage> CreateImage() const override;
  std::unique_ptr<THtPath> CreatePath(bool AForClip) const override;
  std::unique_ptr<THtBitmap> CreateBitmap(int32_t, int32_t, bool) const override { return nullptr; }
  std::unique_ptr<THtFontCollection> CreateFontCollection() const override;
  // Raise "PDF canvas should be not used for UI".
  void GetFonts(std::vector<String>& List) const override;
  bool HasFont(StringView FontName) const override;
  // 0: the canvas measures nothing.
  float MeasureString(StringView, THtFont*, const THtTextStyle&, float, int32_t,
                      int32_t) const override {
    return 0;
  }
};
const THtPDFCanvasClass& PDFCanvasClass();

// The images of one document, shared by its pages: each distinct picture once, its
// index the XObject name "Im" + index.
class THtPDFImageList {
 public:
  // The index of the picture with these bytes, added when new (with Width x Height);
  // -1 when the picture cannot be written.
  int32_t IndexOf(const std::string& Bytes, int32_t Width, int32_t Height);
  int32_t Count() const { return int32_t(FItems.size()); }
  THtImagePDF* Image(int32_t Index) const { return FItems[size_t(Index)].get(); }

 private:
  std::vector<std::unique_ptr<THtImagePDF>> FItems;
  std::vector<std::string> FKeys;  // the bytes each picture was drawn with
  std::unordered_multimap<size_t, int32_t> FByHash;
  std::unordered_multimap<size_t, std::string> FFailed;  // pictures that cannot be written
};

class THtPDFCanvas : public THtCanvas {
 public:
  // Fonts and images are shared by the pages of one document; a canvas made without
  // them keeps its own.
  THtPDFCanvas(THtPDFFontCollection* AFontCollection, THtPDFImageList* AImageList);
  THtPDFCanvas();
  ~THtPDFCanvas() override;

  // The content bytes written so far.
  const std::string& Data() const { return FStream; }

  void BeginScene(const THtCanvasScene& AScene) override;
  void EndScene() override;
  void SaveState() override;
  void RestoreState() override;
  void IntersectClip(const TRectF& R) override;
  void IntersectClip(THtPath* ClipPath) override;
  void DrawPath(THtPen* Pen, THtPath* Path) override;
  void FillPath(THtBrush* Brush, THtPath* Path) override;
  void DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) override;
  void FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) override;
  void FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) override;
  using THtCanvas::DrawRectangle;
  using THtCanvas::FillRectangle;
  void DrawString(StringView s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                  int32_t AFirstChar, int32_t ALength) override;
  void DrawLink(const TRectF& R, StringView Href, bool IsAnchor) override;
  void MatrixTransform(const THtMatrixData& M, bool Add) override;
  void DrawShadow(THtPath*, const THtShadowProps&) override {}
  void DrawImage(THtImage* Image, const TRectF& R, float Opacity) override;

  // Optional: (colour, out operands) -> true to write the colour as CMYK.
  std::function<bool(uint32_t Color, std::string& Operands)> FColorConversion;
  // Clones of the gradient brushes of the page; index = shading name number.
  std::vector<std::unique_ptr<THtBrush>> Brushes;
  std::vector<THtPDFAnnotaion> Annotations;
  // The alpha values of the colours and images drawn on the page that are not
  // opaque; each is the graphics state "/A" + alpha of the page's ExtGState resources.
  std::set<uint8_t> Alphas;
  // The page height in points the content is flipped over; negative: the scene's
  // bottom x 72 / 96, rounded. The export sets the MediaBox height, so that the two
  // never differ by a rounding.
  int32_t PageHeightPoints = -1;
  THtPDFFontCollection* PDFFonts() const { return FFonts; }
  THtPDFImageList* ImageList() const { return FImageList; }

 private:
  void EndText();
  void WritePath(THtPath* Path);
  void WriteStroke(THtPen* Pen);
  void WriteFill(THtBrush* Brush);
  void WriteTextColor(uint32_t Color);
  // Before a painting operation in a colour that is not opaque: "q" and its alpha as
  // the constant opacity of fills and strokes; true when the caller ends it with "Q".
  bool BeginAlpha(uint8_t Alpha);
  THtFontPDF* PDFFont(THtFont* Font);
  // Bookkeeping of a drawn run: glyph and code ranges, used glyphs, each glyph's text.
  static void RecordGlyphs(TPDFFontData& Data, const THtLayout& Layout, StringView Text,
                           StringView Codes);

  std::string FStream;
  THtPDFWriter FOut{FStream};
  std::unique_ptr<THtPDFFontCollection> FOwnFonts;
  std::unique_ptr<THtPDFImageList> FOwnImages;
  THtPDFFontCollection* FFonts;
  THtPDFImageList* FImageList;
  TPDFFontData* FLastFont = nullptr;
  float FLastFontSize = 0;
  float FLastFontX = 0;
  float FLastFontY = 0;
  uint32_t FLastFontColor = 0;
  uint8_t FLastFontAlpha = 255;  // the constant opacity set in the open text object
  float FLastFontSpacing = 0;    // the character spacing (Tc) set in the open text object
  int64_t FHeightPt = 0;         // of the current scene
};

}  // namespace ht
