/*
 * Turns drawing calls into PDF content operators in FOut and gathers beside them what the page's
 * resources must define: glyphs used, images, gradient brushes, alpha values and link rectangles.
 * Fonts are cached for each family, size, style and feature list, while fonts of one family and
 * style share a single program and its usage record. Consecutive strings of the same font data,
 * size and line top stay in one open text object. Shapes, images, clips and saved states therefore
 * call EndText before they write, or their operators would land inside that object and its q and Q
 * would no longer pair.
 */
#include "pdf/writer/pdf_canvas.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "canvas/document_converter.h"
#include "canvas/font_features.h"
#include "canvas/pixel_buffer.h"
#include "core/base/exception.h"
#include "core/base/math.h"
#include "core/io/files.h"
#include "core/system/font_manager.h"
#include "fonts/otf_glyf.h"
#include "fonts/otf_layout.h"
#include "fonts/otf_tables.h"

namespace ht {

namespace {

// The style as one character of the font keys.
Char StyleChar(THtFontStyles S) {
  // Each style sets the bit of its enum value, and the sum is added to '0', so two different sets
  // give different characters. Bits 0 and 1 together give '3'.
  uint32_t bits = 0;
  for (THtFontStyle f : {THtFontStyle::hfsBold, THtFontStyle::hfsItalic, THtFontStyle::hfsUnderline,
                         THtFontStyle::hfsStrikeOut, THtFontStyle::hfsLight,
                         THtFontStyle::hfsUltraLight, THtFontStyle::hfsBlack})
    if (S.contains(f)) bits |= 1u << uint32_t(f);
  return Char(u'0' + bits);
}

// Sizes that agree after rounding to two decimals give the same key, so 12.001 and 12 share a
// font.
String SizeText(float Size) {
  // Two decimals at most, trailing zeros dropped.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", double(Size));
  std::string s(buf);
  // The zeros are cut only behind a decimal point, so that a text without one cannot lose digits
  // of its whole part.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return Utf8ToString(s);
}

TBytes SystemFontFile(StringView Family, THtFontStyles Style) {
  return PDFFontFile(Family, Style);
}

}  // namespace

// ---------------------------------------------------------------------------
// Font data

void TPDFFontData::MarkUsed(uint16_t Glyph) {
  // Marks the glyph and, through composite glyphs, the components it is built from; without them
  // an accented letter could lose its parts when only used glyphs are kept. It is a std::function
  // because the lambda calls itself.
  std::function<void(uint16_t, int)> mark = [&](uint16_t G, int Depth) {
    // Bounds the recursion for long chains of components. A cycle ends earlier, because Used is
    // set before the components are visited.
    if (Depth > 16) return;
    if (G >= Used.size()) Used.resize(size_t(G) + 1, false);
    if (Used[G]) return;
    Used[G] = true;
    if (OTFFont && OTFFont->glyf && G < OTFFont->glyf->Glyphs.size()) {
      const TOTFGlyph& g = OTFFont->glyf->Glyphs[G];
      if (!g.Empty && g.IsComposite())
        for (uint16_t c : g.ComponentGlyphs())
          if (c < OTFFont->glyf->Glyphs.size()) mark(c, Depth + 1);
    }
  };
  mark(Glyph, 0);
}

// ---------------------------------------------------------------------------
// Font collection

void SetProgramVerticalMetrics(THtFont& Font, const TOTFFont& Program) {
  // The hhea and OS/2 tables may be absent, so their values are copied only when present and the
  // flags tell which groups are filled.
  THtFaceVerticalMetrics face;
  face.UnitsPerEm = Program.UnitsPerEm();
  if (Program.hhea) {
    face.HheaAscender = Program.hhea->ascender;
    face.HheaDescender = Program.hhea->descender;
    face.HheaLineGap = Program.hhea->lineGap;
  }
  if (Program.OS2) {
    face.HasTypo = face.HasWin = true;
    face.FsSelection = Program.OS2->fsSelection;
    face.TypoAscender = Program.OS2->sTypoAscender;
    face.TypoDescender = Program.OS2->sTypoDescender;
    face.TypoLineGap = Program.OS2->sTypoLineGap;
    face.WinAscent = Program.OS2->usWinAscent;
    face.WinDescent = Program.OS2->usWinDescent;
  }
  // When the face values give no usable metrics, the program's scaled ascent and descent are taken
  // and the line has no extra gap.
  if (!Font.SetFaceVerticalMetrics(face)) {
    Font.Ascent = float(Program.ScaledAscent(Font.Height()));
    Font.Descent = float(Program.ScaledDescent(Font.Height()));
    Font.LineHeight = Font.Ascent + Font.Descent;
  }
}

// Both hooks start with the system's fonts and may be replaced or emptied; the code that calls
// them tests them first.
THtPDFFontCollection::THtPDFFontCollection(const THtCanvasClass* ACanvasClass)
    : THtFontCollection(ACanvasClass, false),
      OnGetFontFile(SystemFontFile),
      OnGetFallbackFamily(THtFontManager::FallbackFamily) {}

THtPDFFontCollection::~THtPDFFontCollection() = default;

// Looks in two caches. FFonts holds a font for each full key, and FEntries holds the loaded
// program for a family and style, since size and features need no other file. A first request for
// Arial 12 loads the program; Arial 14 then makes a new font on the same entry.
THtFont* THtPDFFontCollection::GetFont(StringView AFamily, float ASize, THtFontStyles AStyle,
                                       const std::vector<String>& AFeatures) {
  THtFontStyles style = AStyle;
  // Underline and strikeout have no font file of their own, so they stay out of both keys.
  style.exclude(THtFontStyle::hfsUnderline);
  style.exclude(THtFontStyle::hfsStrikeOut);
  const String lower = AsciiLower(AFamily);
  // Fonts of other features (kerning off) are fonts of their own on the same program.
  String key = lower + u"|" + SizeText(ASize) + u"|" + StyleChar(style);
  for (const String& f : AFeatures) key += u"|" + f;
  auto it = FFonts.find(key);
  THtFontPDF* font = nullptr;
  if (it != FFonts.end()) {
    font = it->second.get();
  } else {
    // The name passed on is cut to 31 characters, while the keys keep the full name, so two long
    // names that differ later remain separate fonts.
    const String family(AFamily.substr(0, 31));
    std::unique_ptr<THtFont> made = CanvasClass()->CreateFont(this, family, ASize, style);
    auto* f = dynamic_cast<THtFontPDF*>(made.get());
    if (!f) throw Exception(u"PDF canvas fonts must be THtFontPDF");
    // Ownership moves after the cast has succeeded; a font of another type is still freed by made.
    made.release();
    FFonts.emplace(key, std::unique_ptr<THtFontPDF>(f));
    font = f;
    font->SetFontKey(key);
    font->FontFeatureSettings = AFeatures;
    const String key2 = lower + u"|" + StyleChar(style);
    // The position in FEntries becomes the font's resource name, so entries are appended and never
    // reordered here.
    size_t index = 0;
    while (index < FEntries.size() && FEntries[index]->Key != key2) ++index;
    if (index == FEntries.size()) {
      auto e = std::make_unique<TEntry>();
      e->Key = key2;
      e->FirstFont = font;
      e->Data = std::make_unique<TPDFFontData>();
      TBytes bytes = OnGetFontFile ? OnGetFontFile(family, style) : TBytes();
      std::unique_ptr<TOTFFont> program = LoadPDFFontProgram(bytes);
      if (!program) {
        // The Arial program is stored under the family that was asked for, so the failed lookup is
        // not repeated. If Arial cannot be loaded either, OTFFont stays null and DrawString
        // returns without drawing.
        font->SetFamily(u"Arial");
        bytes = OnGetFontFile ? OnGetFontFile(u"Arial", style) : TBytes();
        program = LoadPDFFontProgram(bytes);
      }
      e->Program = std::move(program);
      e->Data->OTFFont = e->Program.get();
      FEntries.push_back(std::move(e));
    }
    TEntry& entry = *FEntries[index];
    // Points into an entry the collection owns. The entries are held by pointer, so the address
    // stays the same when the vector grows, but the font must not be used after the collection is
    // gone.
    font->FontData = entry.Data.get();
    if (TOTFFont* p = entry.Program.get()) {
      // The vertical metrics the screen and printer canvases take (whole
      // pixels, as the browsers round them), so a page exported here breaks
      // into the same lines at the same heights; the baseline stands the
      // ascent below a line's top, where they put it.
      SetProgramVerticalMetrics(*font, *p);
      font->BaselineOffset = font->Ascent;
    }
    // Sizes of one family and style share a name such as F0; the size is given in the content
    // stream with Tf.
    font->RealName = u"F" + Utf8ToString(std::to_string(index));
  }
  // Runs for cached fonts too, because the keys leave out underline and strikeout: the font
  // carries the decorations of the latest request.
  font->SetStyle(AStyle);
  return font;
}

THtFontPDF* THtPDFFontCollection::FallbackFont(THtFontPDF& Font, char32_t Ch) {
  // The probe below holds a single UTF-16 unit, so characters above U+FFFF get no fallback.
  if (!OnGetFallbackFamily || Ch > 0xFFFF) return nullptr;
  const String family = OnGetFallbackFamily(Font.Family(), Font.Style(), Ch);
  if (family.empty() || SameTextAscii(family, Font.Family())) return nullptr;
  auto* f = static_cast<THtFontPDF*>(
      GetFont(family, Font.Height(), Font.Style(), Font.FontFeatureSettings));
  // The same font data would lack the same character, so switching to it would gain nothing.
  if (!f || !f->FontData || f->FontData == Font.FontData || !f->FontData->OTFFont) return nullptr;
  // The family's program must have the character itself (a family without a font
  // file is drawn with the Arial program).
  THtLayout probe;
  const Char c = Char(Ch);
  return f->FontData->OTFFont->LayoutText(StringView(&c, 1), f->Height(), probe) ? f : nullptr;
}

// ---------------------------------------------------------------------------
// Images

void THtImagePDF::SetData(const TBytes& ABytes, bool Delayed) {
  THtImage::SetData(ABytes, Delayed);
  Loaded = true;
  // PDF has no filter for GIF data, so the picture is decoded and stored again as JPEG.
  if (Format == ifGIF) {
    std::shared_ptr<IHtImageConverter> conv = THtDocumentConverter::ImageConverter();
    std::unique_ptr<THtBitmapData> bmp;
    TBytes jpeg;
    if (conv && conv->DecodeGIF(ABytes, bmp) && bmp && conv->EncodeJPEG(*bmp, jpeg) &&
        !jpeg.empty()) {
      THtImage::SetData(jpeg, false);
      // The size comes from the decoded bitmap and not from the new JPEG bytes.
      Width = bmp->Width();
      Height = bmp->Height();
    } else {
      // Without a converter the image keeps no bytes.
      Clear();
    }
    Format = ifJPEG;
    return;
  }
  int32_t w = 0, h = 0;
  // When the size cannot be read from the bytes, Width and Height keep what the base class left
  // there.
  if (PDFImageSize(ABytes, w, h)) {
    Width = w;
    Height = h;
  }
}

// Returns the number of an image, adding it on first use, or -1 if it cannot be put in a PDF.
// Equal bytes give the same number, so a logo drawn on ten pages that share this list is stored
// once.
int32_t THtPDFImageList::IndexOf(const std::string& Bytes, int32_t Width, int32_t Height) {
  const size_t hash = std::hash<std::string>()(Bytes);
  auto failed = FFailed.equal_range(hash);
  for (auto it = failed.first; it != failed.second; ++it)
    if (it->second == Bytes) return -1;
  auto range = FByHash.equal_range(hash);
  for (auto it = range.first; it != range.second; ++it)
    if (FKeys[size_t(it->second)] == Bytes) return it->second;
  auto img = std::make_unique<THtImagePDF>();
  img->SetData(TBytes(Bytes.begin(), Bytes.end()), false);
  // The caller's size is a stand-by for data that did not reveal its own.
  if (img->Width == 0 || img->Height == 0) {
    img->Width = Width;
    img->Height = Height;
  }
  // Taken before the push, so it is the place the image will have in FItems. FKeys has to grow in
  // step, since the lookup above uses the same number for both.
  const int32_t index = img->PrepareForPDF() ? int32_t(FItems.size()) : -1;
  if (index < 0) {
    FFailed.emplace(hash, Bytes);
    return -1;
  }
  // Keyed by the bytes as drawn (a GIF keeps its own bytes as the key).
  FItems.push_back(std::move(img));
  FKeys.push_back(Bytes);
  FByHash.emplace(hash, index);
  return index;
}

// ---------------------------------------------------------------------------
// Canvas class

std::unique_ptr<THtCanvas> THtPDFCanvasClass::CreateCanvas() const {
  return std::make_unique<THtPDFCanvas>();
}

std::unique_ptr<THtFont> THtPDFCanvasClass::CreateFont(THtFontCollection* AOwner,
                                                       StringView AFamily, float AHeight,
                                                       THtFontStyles AStyle) const {
  return std::make_unique<THtFontPDF>(AOwner, AFamily, AHeight, AStyle);
}

std::unique_ptr<THtImage> THtPDFCanvasClass::CreateImage() const {
  return std::make_unique<THtImagePDF>();
}

std::unique_ptr<THtPath> THtPDFCanvasClass::CreatePath(bool AForClip) const {
  return std::make_unique<THtCustomPath>(AForClip);
}

std::unique_ptr<THtFontCollection> THtPDFCanvasClass::CreateFontCollection() const {
  return std::make_unique<THtPDFFontCollection>(this);
}

void THtPDFCanvasClass::GetFonts(std::vector<String>&) const {
  throw Exception(u"PDF canvas should be not used for UI");
}

bool THtPDFCanvasClass::HasFont(StringView) const {
  throw Exception(u"PDF canvas should be not used for UI");
}

const THtPDFCanvasClass& PDFCanvasClass() {
  // A single instance for the whole program, as canvases and font collections are constructed with
  // its address.
  static const THtPDFCanvasClass cls;
  return cls;
}

// ---------------------------------------------------------------------------
// Canvas

THtPDFCanvas::THtPDFCanvas(THtPDFFontCollection* AFontCollection, THtPDFImageList* AImageList)
    : THtCanvas(&PDFCanvasClass()), FFonts(AFontCollection), FImageList(AImageList) {
  // Collections passed in stay the caller's and must outlive the canvas. Sharing them between
  // canvases keeps the F and Im numbers the same on all of those pages; without them the canvas
  // makes and owns its own.
  if (!FFonts) {
    FOwnFonts = std::make_unique<THtPDFFontCollection>(&PDFCanvasClass());
    FFonts = FOwnFonts.get();
  }
  if (!FImageList) {
    FOwnImages = std::make_unique<THtPDFImageList>();
    FImageList = FOwnImages.get();
  }
  FontCollection = FFonts;
}

THtPDFCanvas::THtPDFCanvas() : THtPDFCanvas(nullptr, nullptr) {}

THtPDFCanvas::~THtPDFCanvas() = default;

// FLastFont doubles as the sign that a text object is open, so a second call writes nothing. "ET
// Q" closes the BT and the q that DrawString wrote.
void THtPDFCanvas::EndText() {
  if (!FLastFont) return;
  FOut.Name("ET Q\r");
  FLastFont = nullptr;
}

// Opaque drawing needs no graphics state and returns false. Otherwise, 128 for instance, it writes
// "q /A128 gs " and returns true, and the caller must then write the matching Q. Alphas collects
// the values whose states the page's resources have to define.
bool THtPDFCanvas::BeginAlpha(uint8_t Alpha) {
  if (Alpha == 255) return false;
  Alphas.insert(Alpha);
  FOut.Name("q /A").Int(Alpha).Name("gs ");
  return true;
}

namespace {

uint8_t AlphaOf(uint32_t Color) {
  // Colours are held as alpha, red, green and blue from the top byte down.
  return uint8_t(Color >> 24);
}
uint8_t AlphaOf(THtPen* Pen) {
  // No pen means opaque here, which agrees with the black that WriteStroke then uses.
  return Pen ? AlphaOf(Pen->Color()) : 255;
}
// A shading carries no alpha of its own: a gradient whose stops share one alpha paints
// under it; stops of different alphas paint opaque.
uint8_t AlphaOf(THtBrush* Brush) {
  if (!Brush) return 255;
  if (Brush->Kind == THtBrushKind::hbSolid) return AlphaOf(Brush->Color());
  const TCardinalArray& stops = Brush->GradientColors;
  if (stops.empty()) return 255;
  for (uint32_t c : stops)
    if (AlphaOf(c) != AlphaOf(stops[0])) return 255;
  return AlphaOf(stops[0]);
}

}  // namespace

void THtPDFCanvas::BeginScene(const THtCanvasScene& AScene) {
  // A negative PageHeightPoints means that none was set; the height then comes from the viewport,
  // 96 pixels to 72 points. 1123 pixels give 842.25, rounded to 842.
  const int64_t h = PageHeightPoints >= 0 ? PageHeightPoints
                                          : RoundHalfEven(double(AScene.ViewPort.Bottom) * 72 / 96);
  FHeightPt = h;
  // PDF measures upward from the bottom of the page in points. This matrix scales pixels by 0.75
  // and turns the y axis over, so y = 0 lands at the height h and the drawing code can keep to
  // pixels that run downward.
  FOut.Name("0.75 0 0 -0.75 0 ").Name(std::to_string(h)).Name(" cm ");
  THtCanvas::BeginScene(AScene);
}

void THtPDFCanvas::EndScene() {
  EndText();
  THtCanvas::EndScene();
}

void THtPDFCanvas::SaveState() {
  // The open text object has a q of its own and must be closed first, so that saves and restores
  // nest properly.
  EndText();
  THtCanvas::SaveState();
  FOut.Name("q ");
}

void THtPDFCanvas::RestoreState() {
  EndText();
  THtCanvas::RestoreState();
  FOut.Name("Q ");
}

void THtPDFCanvas::MatrixTransform(const THtMatrixData& M, bool Add) {
  EndText();
  THtCanvas::MatrixTransform(M, Add);
  FOut.Float(M.m11()).Float(M.m12()).Float(M.m21()).Float(M.m22()).Float(M.dx()).Float(M.dy());
  FOut.Name("cm ");
}

// Writes the path's segments without painting them; the caller adds the operator that strokes,
// fills or clips. A null path writes nothing.
void THtPDFCanvas::WritePath(THtPath* Path) {
  EndText();
  const THtCustomPath* cp = Path ? Path->CustomPath() : nullptr;
  if (!cp) return;
  for (int32_t i = 0; i < cp->Count(); ++i) {
    const THtPathRec& r = *cp->GetRec(i);
    switch (r.Kind) {
      case THtPathRecKind::prMoveTo:
        FOut.Moveto(r.Point.X, r.Point.Y);
        break;
      case THtPathRecKind::prLineTo:
        FOut.Lineto(r.Point.X, r.Point.Y);
        break;
      case THtPathRecKind::prCurveTo:
        // Three points make one curve; one or two points left over at the end are ignored.
        for (size_t g = 0; g + 3 <= r.Points.size(); g += 3)
          FOut.Curveto(r.Points[g].X, r.Points[g].Y, r.Points[g + 1].X, r.Points[g + 1].Y,
                       r.Points[g + 2].X, r.Points[g + 2].Y);
        break;
      case THtPathRecKind::prArc: {
        if (r.Points.size() < 3) break;
        const TPointF o = r.Points[0], sz = r.Points[1];
        double start = 0, sweep = 0;
        ArcParametric(r, start, sweep);
        TPointFArray pts;
        // PDF has no arc operator, so the arc is replaced by cubic curves around the centre of its
        // box, with half the box size as radii.
        ArctoBezier(o.X + sz.X / 2, o.Y + sz.Y / 2, sz.X / 2, sz.Y / 2, start, sweep, pts);
        if (pts.empty()) break;
        // Joins the point the path has reached to the start of the arc; the curves then continue
        // from there.
        FOut.Lineto(pts[0].X, pts[0].Y);
        for (size_t g = 1; g + 3 <= pts.size(); g += 3)
          FOut.Curveto(pts[g].X, pts[g].Y, pts[g + 1].X, pts[g + 1].Y, pts[g + 2].X, pts[g + 2].Y);
        break;
      }
      case THtPathRecKind::prCloseFigure:
        FOut.Name("h ");
        break;
      case THtPathRecKind::prEllipse:
        if (r.Points.size() >= 2)
          FOut.Ellipse(r.Points[0].X, r.Points[0].Y, r.Points[1].X, r.Points[1].Y);
        break;
      case THtPathRecKind::prQCurveto: {
        // Each quadratic segment (control, end) as the cubic that draws the same curve.
        TPointF p0 = i > 0 ? cp->LastPoint() : TPointF{};
        // The record holds control and end points but not its start, which is looked up in the
        // record before it: the last point of a curve or polyline, or the single point of a move
        // or line.
        if (i > 0) {
          const THtPathRec& prev = *cp->GetRec(i - 1);
          if ((prev.Kind == THtPathRecKind::prCurveTo || prev.Kind == THtPathRecKind::prQCurveto ||
               prev.Kind == THtPathRecKind::prPolyline) &&
              !prev.Points.empty())
            p0 = prev.Points.back();
          else if (prev.Kind == THtPathRecKind::prMoveTo || prev.Kind == THtPathRecKind::prLineTo)
            p0 = prev.Point;
        }
        for (size_t g = 0; g + 2 <= r.Points.size(); g += 2) {
          const TPointF c = r.Points[g], e = r.Points[g + 1];
          // The cubic's control points lie two thirds of the way from each end to the quadratic's.
          // From (0,0) by (3,3) to (6,0) they are (2,2) and (4,2).
          const double c1x = p0.X + 2.0 / 3.0 * (c.X - p0.X), c1y = p0.Y + 2.0 / 3.0 * (c.Y - p0.Y);
          const double c2x = e.X + 2.0 / 3.0 * (c.X - e.X), c2y = e.Y + 2.0 / 3.0 * (c.Y - e.Y);
          FOut.Curveto(c1x, c1y, c2x, c2y, e.X, e.Y);
          p0 = e;
        }
        break;
      }
      case THtPathRecKind::prPolyline:
        for (const TPointF& p : r.Points) FOut.Lineto(p.X, p.Y);
        break;
      case THtPathRecKind::prStartFigure:
        break;
    }
  }
}

// Without a pen the stroke is black and one unit wide. If FColorConversion is set and accepts the
// colour, its text becomes the operands of K, the CMYK stroking operator; otherwise the colour is
// written as RGB.
void THtPDFCanvas::WriteStroke(THtPen* Pen) {
  const uint32_t color = Pen ? Pen->Color() : 0xFF000000;
  const float width = Pen ? Pen->Width() : 1;
  std::string t;
  if (FColorConversion && FColorConversion(color, t)) {
    FOut.Name(t).Name(" K ");
  } else {
    FOut.Color(color).Name("RG ");
  }
  FOut.Float(width).Name("w ").Name("S ");
}

void THtPDFCanvas::WriteFill(THtBrush* Brush) {
  if (!Brush || Brush->Kind == THtBrushKind::hbSolid) {
    const uint32_t color = Brush ? Brush->Color() : 0xFF000000;
    std::string t;
    if (FColorConversion && FColorConversion(color, t))
      FOut.Name(t).Name(" k f ");
    else
      FOut.Color(color).Name("rg f ");
    return;
  }
  // The brush is cloned because the shading is named by its position in Brushes, and its
  // definition is needed after the caller's brush may be gone.
  Brushes.push_back(Brush->Clone());
  // The path serves as a clip through which the shading is painted; the Q then removes that clip
  // from what follows.
  FOut.Name("q W n /B").Int(int64_t(Brushes.size() - 1)).Name(" sh Q ");
}

void THtPDFCanvas::IntersectClip(const TRectF& R) {
  EndText();
  // W makes the rectangle a clip and n ends the path without painting it. A clip can only shrink,
  // so a wider one comes back only with the Q of RestoreState.
  FOut.Float(R.Left).Float(R.Top).Float(R.Width()).Float(R.Height()).Name("re W n ");
}

void THtPDFCanvas::IntersectClip(THtPath* ClipPath) {
  WritePath(ClipPath);
  FOut.Name("W n ");
}

// Colours that are not opaque paint under a graphics state of their alpha, saved and
// restored around the one operation.

void THtPDFCanvas::DrawPath(THtPen* Pen, THtPath* Path) {
  // Has to come before BeginAlpha. If the EndText inside WritePath closed the text instead, its
  // "ET Q" would follow the alpha's q and undo the wrong state.
  EndText();
  const bool alpha = BeginAlpha(AlphaOf(Pen));
  WritePath(Path);
  WriteStroke(Pen);
  if (alpha) FOut.Name("Q ");
}

void THtPDFCanvas::FillPath(THtBrush* Brush, THtPath* Path) {
  EndText();
  const bool alpha = BeginAlpha(AlphaOf(Brush));
  WritePath(Path);
  WriteFill(Brush);
  if (alpha) FOut.Name("Q ");
}

void THtPDFCanvas::DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) {
  EndText();
  const bool alpha = BeginAlpha(AlphaOf(Pen));
  FOut.Color(Pen ? Pen->Color() : 0xFF000000).Name("RG ").Float(Pen ? Pen->Width() : 1);
  FOut.Name(" w ").Float(x1).Float(y1).Name("m ").Float(x2).Float(y2).Name("l S ");
  if (alpha) FOut.Name("Q ");
}

void THtPDFCanvas::DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) {
  EndText();
  const bool alpha = BeginAlpha(AlphaOf(Pen));
  const float pw = Pen ? Pen->Width() : 1;
  // A stroke is centred on its path, so the rectangle is drawn in by half the pen to keep the ink
  // inside. With X 10, w 100 and a pen of 2, the path runs from 11 to 109 and the ink from 10 to
  // 110.
  FOut.Float(X + pw / 2).Float(Y + pw / 2).Float(w - pw).Float(h - pw).Name("re ");
  WriteStroke(Pen);
  if (alpha) FOut.Name("Q ");
}

void THtPDFCanvas::FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) {
  EndText();
  const bool alpha = BeginAlpha(AlphaOf(Brush));
  FOut.Float(X).Float(Y).Float(w).Float(h).Name("re ");
  WriteFill(Brush);
  if (alpha) FOut.Name("Q ");
}

void THtPDFCanvas::DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) {
  EndText();
  const bool alpha = BeginAlpha(AlphaOf(Pen));
  // Unlike in DrawRectangle, the outline is centred on the edge of the box, so half the pen lies
  // outside it.
  FOut.Ellipse(X, Y, w, h);
  WriteStroke(Pen);
  if (alpha) FOut.Name("Q ");
}

void THtPDFCanvas::FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) {
  EndText();
  const bool alpha = BeginAlpha(AlphaOf(Brush));
  FOut.Ellipse(X, Y, w, h);
  WriteFill(Brush);
  if (alpha) FOut.Name("Q ");
}

void THtPDFCanvas::DrawImage(THtImage* Image, const TRectF& R, float Opacity) {
  if (!Image) return;
  if (Image->IsMeta && Image->Meta()) {
    // A vector picture is drawn as its recording.
    THtCanvas::DrawImage(Image, R, Opacity);
    return;
  }
  const std::string* bytes = Image->GetStream();
  if (!bytes || bytes->empty()) return;
  EndText();
  const int32_t index = FImageList->IndexOf(*bytes, Image->Width, Image->Height);
  // An image that cannot be prepared for PDF is left out.
  if (index < 0) return;
  // Clamping keeps the product within 0 to 255 before it is narrowed to a byte; 0.5 gives 127.5,
  // which rounds to 128.
  const double opacity = std::clamp(double(Opacity), 0.0, 1.0);
  const bool alpha = BeginAlpha(uint8_t(RoundHalfEven(opacity * 255)));
  // PDF paints an image into a unit square that stands upright with y upward. The page matrix has
  // turned y over, so the height is negative and the origin is the bottom edge: a box from (10,20)
  // to (110,70) gives "100 0 0 -50 10 70 cm".
  FOut.Name("q ").Float(R.Right - R.Left).Name("0 0 ").Float(R.Top - R.Bottom);
  FOut.Float(R.Left).Float(R.Bottom).Name("cm /Im").Int(index).Name(" Do Q\r");
  if (alpha) FOut.Name("Q ");
}

void THtPDFCanvas::DrawLink(const TRectF& R, StringView Href, bool IsAnchor) {
  if (IsAnchor) return;
  // Link rectangles are page coordinates that the content's matrices do not touch, so the
  // transformation and the change to points are done here. With a height of 842, a top at 100
  // pixels becomes 842 - 75 = 767.
  const TRectF m = FCurrentMatrix.TransformRect(R);
  const float H = float(FHeightPt);
  float l = 0.75f * m.Left, r = 0.75f * m.Right;
  float t = H - 0.75f * m.Top, b = H - 0.75f * m.Bottom;
  // Turning y over exchanges top and bottom, and a matrix may mirror x, so both pairs are put in
  // rising order.
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  Annotations.push_back(THtPDFAnnotaion{TRectF{l, t, r, b}, String(Href)});
}

// A font of this canvas's collection is used as it is. Any other font is looked up again here by
// name, size, style and features, because the glyphs it uses must be recorded in this collection's
// data. A null font gives null.
THtFontPDF* THtPDFCanvas::PDFFont(THtFont* Font) {
  if (auto* f = dynamic_cast<THtFontPDF*>(Font); f && f->Owner() == FFonts) return f;
  if (!Font) return nullptr;
  return static_cast<THtFontPDF*>(
      FFonts->GetFont(Font->RealName.empty() ? Font->Family() : Font->RealName, Font->Height(),
                      Font->Style(), Font->FontFeatureSettings));
}

void THtPDFCanvas::WriteTextColor(uint32_t Color) {
  std::string t;
  // Glyphs are painted by filling, hence the fill operators k and rg, not the K and RG of strokes.
  if (FColorConversion && FColorConversion(Color, t))
    FOut.Name(t).Name(" k ");
  else
    FOut.Color(Color).Name("rg ");
}

// Control characters, zero-width and direction marks, the byte order mark and single surrogates
// leave no ink, so a missing glyph for one of them is no reason to change fonts.
bool ShowsNothing(Char C) {
  return C < 0x20 || (C >= 0x7F && C < 0xA0) || (C >= 0x200B && C <= 0x200F) ||
         (C >= 0x2028 && C <= 0x202E) || (C >= 0x2060 && C <= 0x2064) || C == 0xFEFF ||
         (C >= 0xD800 && C <= 0xDFFF);
}

// Cuts the text into pieces by font, then shapes and kerns each piece and writes it as glyph
// codes, recording the glyphs used. AFirstChar counts from 1, and values below 1 also mean the
// start; a negative ALength means up to the end.
void THtPDFCanvas::DrawString(StringView s, const TRectF& R, THtFont* Font,
                              const THtTextStyle& TextStyle, int32_t AFirstChar, int32_t ALength) {
  THtFontPDF* font = PDFFont(Font);
  if (!font || !font->FontData || !font->FontData->OTFFont) return;
  const size_t first = AFirstChar > 0 ? size_t(AFirstChar - 1) : 0;
  if (first >= s.size()) return;
  const StringView part =
      ALength < 0 ? s.substr(first) : s.substr(first, std::min(size_t(ALength), s.size() - first));
  if (part.empty()) return;

  // Each character is drawn with the font when its program has it, else with the
  // installed font the system falls back on for it; consecutive characters of one
  // font make one piece, shown one after the other in the same text object.
  struct TPiece {
    THtFontPDF* Font;
    size_t Start, Count;
  };
  std::vector<TPiece> pieces;
  THtLayout layout;
  // A true result means that the font has the whole text, so one piece is enough.
  if (font->FontData->OTFFont->LayoutText(part, font->Height(), layout) || !FFonts) {
    pieces.push_back({font, 0, part.size()});
  } else {
    for (size_t i = 0; i < part.size(); ++i) {
      THtFontPDF* f = font;
      // The index i serves the text and the layout alike. This needs one glyph for each UTF-16
      // unit, so it has to happen before ApplyFeatures, which may join glyphs.
      if (layout.Glyphs[i].Glyph == 0 && !ShowsNothing(part[i]))
        if (THtFontPDF* fb = FFonts->FallbackFont(*font, part[i])) f = fb;
      if (!pieces.empty() && pieces.back().Font == f)
        ++pieces.back().Count;
      else
        pieces.push_back({f, i, 1});
    }
  }

  const uint32_t color = TextStyle.Color;
  for (size_t k = 0; k < pieces.size(); ++k) {
    THtFontPDF& pf = *pieces[k].Font;
    TPDFFontData& data = *pf.FontData;
    const StringView text = part.substr(pieces[k].Start, pieces[k].Count);
    // Shapes the piece afresh: the first layout was made from the whole text and the main font,
    // and a fallback piece needs its own glyphs.
    data.OTFFont->LayoutText(text, pf.Height(), layout);
    // font-kerning: none: the glyphs at their own advances, as the text was measured.
    if (KerningOff(pf.FontFeatureSettings)) layout.DisableKerning();
    data.OTFFont->ApplyFeatures(layout);
    std::vector<uint16_t> glyphs;
    glyphs.reserve(layout.Glyphs.size());
    for (const THtLayoutGlyph& g : layout.Glyphs) glyphs.push_back(g.Glyph);
    if (glyphs.empty()) continue;
    if (k == 0) {
      float x = R.Left;
      const float top = R.Top;
      // The baseline where the screen and printer canvases put it, the line's top plus
      // the font's ascender.
      float dy = pf.BaselineOffset;
      // The same font data, size and line top let the open text object go on. Td counts from the
      // start of the previous string, so after one at x = 10 a string at 50 moves by 40, with no
      // change in height.
      if (FLastFont == &data && SameValueF(FLastFontSize, pf.Height()) &&
          SameValueF(FLastFontY, top)) {
        if (color != FLastFontColor) WriteTextColor(color);
        x -= FLastFontX;
        dy = 0;
      } else {
        EndText();
        // Turns y upward again, or the page matrix would show the glyphs upside down. The origin
        // moves to the line's top, so the baseline lies at minus the ascent.
        FOut.Name("q 1 0 0 -1 0 ").Float(top).Name("cm ");
        WriteTextColor(color);
        FOut.Name("BT /").Name(StringToUtf8(pf.RealName)).Name(" ").Float(pf.Height());
        FOut.Name("Tf ");
        FLastFontY = top;
        // These are the values in force at the start of a new object; the Q of the last one undid
        // whatever it had set.
        FLastFontX = 0;
        FLastFontAlpha = 255;
        FLastFontSpacing = 0;
      }
      // Text that is not opaque: the alpha as the text object's constant opacity (the
      // object's "Q" restores it).
      if (AlphaOf(color) != FLastFontAlpha) {
        FLastFontAlpha = AlphaOf(color);
        // A return to opaque text within an open object writes /A255, so 255 can enter Alphas here
        // although BeginAlpha never adds it.
        Alphas.insert(FLastFontAlpha);
        FOut.Name("/A").Int(FLastFontAlpha).Name("gs ");
      }
      FLastFontColor = color;
      FOut.Float(x).Float(-dy).Name("Td ");
      // Adds up the moves, so FLastFontX is the start of this string in page pixels for the next
      // one to subtract.
      FLastFontX += x;
    } else {
      // A piece in another font goes on where the one before it ended.
      FOut.Name("/").Name(StringToUtf8(pf.RealName)).Name(" ").Float(pf.Height()).Name("Tf ");
    }
    // After a fallback piece this is the fallback's data, so a following string in the main font
    // opens a new text object with its own Tf.
    FLastFont = &data;
    FLastFontSize = pf.Height();
    // Letter spacing after every glyph, as the layout measured it after every character.
    if (!SameValueF(TextStyle.LetterSpacing, FLastFontSpacing)) {
      FLastFontSpacing = TextStyle.LetterSpacing;
      FOut.Float(FLastFontSpacing).Name("Tc ");
    }
    // The face's kerning: where a glyph's shaped advance differs from its width
    // (the pair's adjustment, or the next glyph's offset of an old kern table),
    // the text goes on by the difference, in thousandths of an em.
    const TOTFFont& program = *data.OTFFont;
    // A program without a valid em size gives 0, which switches the kerning below off.
    const double units = program.UnitsPerEm() > 0 ? 1000.0 / program.UnitsPerEm() : 0;
    std::vector<int32_t> adjust(glyphs.size(), 0);
    bool kerned = false;
    for (size_t i = 0; units > 0 && i < glyphs.size(); ++i) {
      int32_t d = layout.Glyphs[i].XAdvance - program.GetAdvanceWidth(glyphs[i]);
      if (i + 1 < glyphs.size()) d += layout.Glyphs[i + 1].XOffset;
      // TJ subtracts its numbers from the position, hence the minus. With 2048 units to the em, an
      // advance of 1000 where the width is 1100 gives -100 * 1000 / 2048, about -49, which is
      // written as 49 and draws the next glyph closer.
      adjust[i] = -int32_t(std::lround(d * units));
      // An adjustment behind the last glyph moves nothing in this piece and does not count as
      // kerning.
      kerned = kerned || (adjust[i] != 0 && i + 1 < glyphs.size());
    }
    if (!kerned) {
      FOut.HexString(glyphs).Name("Tj ");
    } else {
      FOut.Name("[");
      std::vector<uint16_t> piece;
      for (size_t i = 0; i < glyphs.size(); ++i) {
        piece.push_back(glyphs[i]);
        // Glyphs gather in one string until an adjustment interrupts it: glyphs 1, 2, 3 with 49
        // after the second give "[<00010002>49 <0003>] TJ".
        if (adjust[i] == 0 || i + 1 == glyphs.size()) continue;
        FOut.HexString(piece).Int(adjust[i]);
        piece.clear();
      }
      if (!piece.empty()) FOut.HexString(piece);
      FOut.Name("] TJ ");
    }
    // The code range of a font drawn alone covers the whole text passed in.
    RecordGlyphs(data, layout, text, pieces.size() == 1 ? s : text);
  }

  if (font->Style().contains(THtFontStyle::hfsUnderline)) {
    EndText();
    // The line runs along the bottom edge of R for its full width, so R decides its place and
    // length, not the shaped text.
    DrawLine(GetPen(TextStyle.DecorationColor, 1), R.Left, R.Bottom, R.Right, R.Bottom);
  }
}

void THtPDFCanvas::RecordGlyphs(TPDFFontData& Data, const THtLayout& Layout, StringView Text,
                                StringView Codes) {
  // A ligature stands for the characters up to the next glyph's.
  if (Data.CIDMin == 0) {
    Data.CIDMin = 0xFFFF;
    Data.GIDMin = 0xFFFF;
  }
  size_t pos = 0;
  for (size_t k = 0; k < Layout.Glyphs.size(); ++k) {
    const uint16_t g = Layout.Glyphs[k].Glyph;
    Data.GIDMin = std::min<int32_t>(Data.GIDMin, g);
    Data.GIDMax = std::max<int32_t>(Data.GIDMax, g);
    Data.MarkUsed(g);
    size_t end = pos + 1;
    if (k + 1 < Layout.Glyphs.size()) {
      // The text of a glyph ends where the next glyph's character begins. In "office" with an
      // "ffi" ligature, that glyph starts at 1 and the next character is 'c' at 4, so it stands
      // for "ffi".
      const uint32_t next = Layout.Glyphs[k + 1].CharCode;
      while (end < Text.size() && Text[end] != next) ++end;
    } else {
      end = Text.size();
    }
    // The first text met for a glyph is kept. Glyph 0 stands for a missing character and gets no
    // text.
    if (pos < Text.size() && g != 0 && !Data.GlyphText.count(g))
      Data.GlyphText.emplace(g, String(Text.substr(pos, std::min(end, Text.size()) - pos)));
    pos = end;
  }
  // Codes may be longer than Text, so the code range can take in characters that were not drawn in
  // this call.
  for (Char c : Codes) {
    Data.CIDMin = std::min<int32_t>(Data.CIDMin, c);
    Data.CIDMax = std::max<int32_t>(Data.CIDMax, c);
  }
}

}  // namespace ht
