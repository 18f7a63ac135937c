/*
 * Gathers drawn pages in memory and writes them as one PDF when the export is saved. RenderPage
 * plays each recording into a canvas of its own, while fonts and pictures collect in two lists
 * shared by all the canvases. Saving turns the images, then the fonts, then each page's shadings,
 * links, opacities and content into numbered objects, and writes the object table last. Fonts are
 * cut to their drawn glyphs only at that point, because any page may still add glyphs. Objects
 * refer to each other by number, so an object must be registered before a reference to it is made.
 */
#include "pdf/writer/pdf_export.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "canvas/meta_list.h"
#include "core/base/exception.h"
#include "core/base/math.h"
#include "fonts/otf_cmap.h"
#include "fonts/otf_glyf.h"
#include "fonts/otf_tables.h"
#include "pdf/syntax/pdf_writer.h"
#include "pdf/writer/pdf_cmap_writer.h"

namespace ht {

namespace {

// a x b / c rounded to the nearest integer, halves away from zero.
int64_t PDFMulDiv(int64_t a, int64_t b, int64_t c) {
  // A zero divisor gives 0. For negative values ceil mirrors floor: -5 x 1 / 2 is -2.5, and
  // ceil(-3.0) gives -3, where floor(-2.0) would give -2.
  if (c == 0) return 0;
  const double v = double(a) * double(b) / double(c);
  return int64_t(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

std::unique_ptr<TPDFArray> NumberArray(std::initializer_list<double> Values) {
  auto a = std::make_unique<TPDFArray>(nullptr);
  for (double v : Values) a->AddNumber(v);
  return a;
}

std::unique_ptr<TPDFArray> BoolArray(bool A, bool B) {
  auto a = std::make_unique<TPDFArray>(nullptr);
  a->Add(std::make_unique<TPDFBooleanObject>(nullptr, A ? "true" : "false"));
  a->Add(std::make_unique<TPDFBooleanObject>(nullptr, B ? "true" : "false"));
  return a;
}

// A reference made from a bare number, for the CIDSystemInfo object, which has a number but no
// object in the table.
std::unique_ptr<TPDFObjectRef> RefTo(int32_t Number) {
  return std::make_unique<TPDFObjectRef>(nullptr, Number, 0);
}

// Family without spaces plus a style suffix: "Times New Roman" in bold becomes
// "TimesNewRoman,Bold".
std::string BaseFontName(const THtFontPDF& Font) {
  std::string name;
  for (Char c : Font.Family())
    if (c != u' ') name += StringToUtf8(String(1, c));
  const bool bold = Font.Style().contains(THtFontStyle::hfsBold);
  const bool italic = Font.Style().contains(THtFontStyle::hfsItalic);
  if (bold && italic)
    name += ",BoldItalic";
  else if (italic)
    name += ",Italic";
  else if (bold)
    name += ",Bold";
  return name;
}

// The ToUnicode map of a font: each drawn glyph to the text it was drawn for, runs
// of consecutive glyphs on consecutive characters (within one 256-code block) as
// one range.
void BuildToUnicode(const TPDFFontData& Data, THtCMap& Map) {
  bool open = false;
  uint32_t gs = 0, ge = 0, cs = 0;
  // Writes the pending run, if there is one. It must be called before a record of another kind or
  // a new run starts, and once more after the loop for the last run.
  auto flush = [&] {
    if (open) Map.AddRec(gs, ge, int32_t(cs), u"", u"");
    open = false;
  };
  for (const auto& [glyph, text] : Data.GlyphText) {
    if (text.empty()) continue;
    // Text of several units, such as "fi", and a lone surrogate can't be counted upwards, so each
    // gets a record of its own that carries the text.
    const bool single = text.size() == 1 && (text[0] < 0xD800 || text[0] > 0xDFFF);
    if (!single) {
      flush();
      Map.AddRec(glyph, glyph, 0, text, u"");
      continue;
    }
    const uint32_t c = text[0];
    // Glyphs 36, 37, 38 drawn for A, B, C become one range 36 to 38 starting at 0x41. A bfrange
    // may vary only the last byte of a code, so glyph 0x100 after 0xFF starts a new range.
    if (open && glyph == ge + 1 && c == cs + (glyph - gs) && (glyph >> 8) == (gs >> 8) &&
        (c >> 8) == (cs >> 8)) {
      ge = glyph;
      continue;
    }
    flush();
    open = true;
    gs = ge = glyph;
    cs = c;
  }
  flush();
  Map.Sort();
}

// The six capital letters that tag a subset's name ("ABCDEF+Arial"): a hash of the
// family and the glyphs kept, so that two different subsets are told apart.
std::string SubsetTag(const std::string& Base, const TPDFFontData& Data) {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](uint64_t V) {
    h ^= V;
    h *= 1099511628211ull;
  };
  // The name goes in first, then the index of each used glyph in ascending order, so the same
  // family, style and glyphs give the same tag in every run.
  for (char c : Base) mix(uint8_t(c));
  for (size_t g = 0; g < Data.Used.size(); ++g)
    if (Data.Used[g]) mix(g);
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    // Takes the hash as digits in base 26, lowest first: a value of 27 would give "BBAAAA".
    tag += char('A' + h % 26);
    h /= 26;
  }
  return tag;
}

// Keeps what a viewer reads of an embedded CIDFontType2 program (and what font
// checkers ask for): outlines, metrics, hinting, names and a character map of the
// characters drawn. Layout tables (GPOS, GSUB, kern ...) are of no use once the page
// has placed every glyph, and they were most of a face's bytes.
void ShrinkForEmbedding(TOTFFont& Program, const TPDFFontData& Data) {
  static const uint32_t kKeep[] = {OTFTag("head"), OTFTag("hhea"), OTFTag("maxp"), OTFTag("loca"),
                                   OTFTag("glyf"), OTFTag("hmtx"), OTFTag("cvt "), OTFTag("fpgm"),
                                   OTFTag("prep"), OTFTag("gasp"), OTFTag("name"), OTFTag("OS/2"),
                                   OTFTag("post"), OTFTag("cmap")};
  // Runs from the last table to the first, so that removing one doesn't shift those still to be
  // looked at.
  for (int32_t i = Program.TableCount(); i-- > 0;) {
    const uint32_t tag = Program.Table(i)->Tag;
    if (std::find(std::begin(kKeep), std::end(kKeep), tag) == std::end(kKeep))
      Program.RemoveTable(tag);
  }
  std::map<uint32_t, uint16_t> chars;  // the first glyph drawn for a character
  for (const auto& [glyph, text] : Data.GlyphText) {
    // Stays 0 for text that is not one character, such as a ligature, and such text gets no entry
    // in the character map. The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    uint32_t c = text.size() == 1 ? text[0] : 0;
    if (text.size() == 2 && text[0] >= 0xD800 && text[0] < 0xDC00 && text[1] >= 0xDC00 &&
        text[1] < 0xE000)
      c = 0x10000 + ((uint32_t(text[0]) - 0xD800) << 10) + (uint32_t(text[1]) - 0xDC00);
    // A lone surrogate is no character and is left out. emplace keeps the glyph already stored
    // when a character comes up again.
    if (c != 0 && (c < 0xD800 || c >= 0xE000)) chars.emplace(c, glyph);
  }
  THtCMap map;
  for (const auto& [c, glyph] : chars) map.AddRec(c, c, int32_t(glyph), u"", u"");
  map.Sort();
  Program.BuildCMap(map);
  // Unused glyphs keep their ids (the pages show glyph ids) with no outline and
  // zero metrics.
  Program.GlyphUsed.assign(Data.Used.size() / 8 + 1, 0);
  if (Program.glyf) {
    const std::vector<TOTFGlyph>& glyphs = Program.glyf->Glyphs;
    // Reads the Used flags that AddFonts sets, so those must be in place before this function is
    // called.
    for (size_t g = 0; g < glyphs.size(); ++g)
      if (glyphs[g].Used) {
        // The program can hold more glyphs than Used has entries, so the bit map grows when a kept
        // glyph lies beyond it.
        if (g / 8 >= Program.GlyphUsed.size()) Program.GlyphUsed.resize(g / 8 + 1, 0);
        Program.SetGlyphUsed(int32_t(g));
      }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The document

TPDFWriteDocument::TPDFWriteDocument() : FFonts(&PDFCanvasClass()) {
  // The empty slot keeps object n in slot n, and the writing loop starts at 1.
  FTable.emplace_back();  // object 0
  auto catalog = std::make_unique<TPDFDictionary>(this);
  FCatalog = Register(std::move(catalog));
  FPageTree = Register(std::make_unique<TPDFDictionary>(this));
  FCatalog->SetName("Type", "Catalog");
  FCatalog->SetRef("Pages", *FPageTree);
  FPageTree->SetName("Type", "Pages");
  // NewPage casts this value to an array without a test, so Kids has to exist from the start.
  FPageTree->Add("Kids", std::make_unique<TPDFArray>(this));
  FPageTree->SetInt("Count", 0);
}

TPDFWriteDocument::~TPDFWriteDocument() = default;

void TPDFWriteDocument::AddWriteObject(std::unique_ptr<TPDFObject> Object) {
  // Number and slot agree only because each number taken goes with exactly one entry pushed.
  // SaveToStream does the same by hand for CIDSystemInfo.
  Object->ObjectNumber = FNextNumber++;
  Object->Generation = 0;
  FTable.push_back(std::move(Object));
}

int32_t TPDFWriteDocument::PointsOfMM(float MM) {
  // 210 mm gives 15120 / 25.4 = 595.28, so 595 points; 297 mm gives 841.89, so 842.
  const float product = MM * 72.0f;
  return int32_t(RoundHalfEven(double(product) / 25.4));
}

TPDFWritePage* TPDFWriteDocument::NewPage(float WidthMM, float HeightMM) {
  TPDFDictionary* d = Register(std::make_unique<TPDFDictionary>(this));
  d->SetName("Type", "Page");
  d->SetRef("Parent", *FPageTree);
  const int32_t heightPt = PointsOfMM(HeightMM);
  d->Add("MediaBox", NumberArray({0, 0, double(PointsOfMM(WidthMM)), double(heightPt)}));
  // Pages appear in the file in the order of the NewPage calls.
  static_cast<TPDFArray*>(FPageTree->GetValue("Kids"))->AddRef(*d);
  auto page = std::make_unique<TPDFWritePage>();
  page->Dictionary = d;
  // All pages share the two collections, so a font used on several pages is embedded once, with
  // the glyphs of all of them.
  page->Canvas = std::make_unique<THtPDFCanvas>(&FFonts, &FImages);
  page->Canvas->PageHeightPoints = heightPt;
  FPages.push_back(std::move(page));
  return FPages.back().get();
}

void TPDFWriteDocument::AddImages() {
  for (int32_t i = 0; i < FImages.Count(); ++i) {
    THtImagePDF& img = *FImages.Image(i);
    // Made with the first image, so a document without images has no XObject dictionary and its
    // pages get no such entry.
    if (!FXObjects) FXObjects = Register(std::make_unique<TPDFDictionary>(this));
    auto stream = std::make_unique<TPDFStreamObject>(this);
    stream->Dictionary = std::make_unique<TPDFDictionary>(this);
    TPDFDictionary& d = *stream->Dictionary;
    d.SetName("Subtype", "Image");
    d.SetInt("Width", img.Width);
    d.SetInt("Height", img.Height);
    // A count other than 1 or 4 is taken as RGB; PrepareForPDF sets 3 for the pictures it encodes
    // itself.
    d.SetName("ColorSpace", img.Components == 1   ? "DeviceGray"
                            : img.Components == 4 ? "DeviceCMYK"
                                                  : "DeviceRGB");
    d.SetInt("BitsPerComponent", 8);
    d.SetName("Filter", "DCTDecode");
    // JPEGs with the Adobe marker store CMYK inverted. Each pair "1 0" flips a channel, so that
    // sample 0 reads as full ink.
    if (img.Components == 4 && img.AdobeCMYK)
      d.Add("Decode", NumberArray({1, 0, 1, 0, 1, 0, 1, 0}));
    stream->Data = img.PDFData;
    TPDFStreamObject* s = Register(std::move(stream));
    if (!img.PDFMask.empty()) {
      auto mask = std::make_unique<TPDFStreamObject>(this);
      mask->Dictionary = std::make_unique<TPDFDictionary>(this);
      TPDFDictionary& m = *mask->Dictionary;
      m.SetName("Subtype", "Image");
      m.SetInt("Width", img.Width);
      m.SetInt("Height", img.Height);
      m.SetName("ColorSpace", "DeviceGray");
      m.SetInt("BitsPerComponent", 8);
      // The mask has no Filter entry because its bytes are plain 8-bit gray values, unlike the
      // JPEG data of the image.
      mask->Data = img.PDFMask;
      TPDFStreamObject* ms = Register(std::move(mask));
      s->Dictionary->SetRef("SMask", *ms);
    }
    // The name carries the index in the shared image list, so it means the same picture on every
    // page.
    FXObjects->SetRef("Im" + std::to_string(i), *s);
  }
}

void TPDFWriteDocument::AddFonts(int32_t CIDSystemInfo, TPDFDictionary& FontResources) {
  const auto& entries = FFonts.Entries();
  for (size_t index = 0; index < entries.size(); ++index) {
    const THtPDFFontCollection::TEntry& e = *entries[index];
    TPDFFontData& data = *e.Data;
    TOTFFont* program = e.Program.get();
    // A font without a program or without drawn glyphs is skipped, but its index still counts: if
    // F1 is left out, the next font is still F2.
    if (!program || data.Used.empty() || data.GIDMin > data.GIDMax) continue;
    const std::string base = SubsetTag(BaseFontName(*e.FirstFont), data) + "+" +
                             BaseFontName(*e.FirstFont);
    // A signature covers the font file as it was, so it can't hold once glyphs and tables are cut.
    program->RemoveTable(OTFTag("DSIG"));
    const int64_t em = program->UnitsPerEm() > 0 ? program->UnitsPerEm() : 1000;
    // PDF font metrics are in thousandths of the em: an advance of 1229 in a font of 2048 units
    // per em becomes 600.
    auto units = [&](int64_t v) { return double(PDFMulDiv(v, 1000, em)); };

    TPDFDictionary* type0 = Register(std::make_unique<TPDFDictionary>(this));
    TPDFDictionary* cid = Register(std::make_unique<TPDFDictionary>(this));
    TPDFDictionary* desc = Register(std::make_unique<TPDFDictionary>(this));
    type0->SetName("Type", "Font");
    type0->SetName("Subtype", "Type0");
    type0->SetName("BaseFont", base);
    // Identity-H makes each two-byte code a CID, and the Identity CIDToGIDMap below makes each CID
    // a glyph index. Page content thus holds glyph indexes, and the embedded program must not
    // renumber its glyphs.
    type0->SetName("Encoding", "Identity-H");
    auto kids = std::make_unique<TPDFArray>(this);
    kids->AddRef(*cid);
    type0->Add("DescendantFonts", std::move(kids));
    cid->SetName("Type", "Font");
    cid->SetName("Subtype", "CIDFontType2");
    cid->SetName("BaseFont", base);
    cid->SetName("CIDToGIDMap", "Identity");
    cid->Add("CIDSystemInfo", RefTo(CIDSystemInfo));
    cid->SetRef("FontDescriptor", *desc);
    desc->SetName("Type", "FontDescriptor");
    desc->SetName("FontName", base);
    desc->SetInt("Flags", 32);
    if (program->head)
      desc->Add("FontBBox", NumberArray({units(program->head->xMin), units(program->head->yMin),
                                         units(program->head->xMax), units(program->head->yMax)}));
    // The angle is a 16.16 fixed-point number: -786432 / 65536 = -12 degrees.
    if (program->post) desc->SetFloat("ItalicAngle", program->post->italicAngle / 65536.0);
    if (program->hhea) {
      desc->SetFloat("Ascent", units(program->hhea->ascender));
      desc->SetFloat("Descent", units(program->hhea->descender));
      desc->SetFloat("Leading", units(program->hhea->lineGap));
    }
    desc->SetInt("StemV", 100);
    if (program->OS2) {
      desc->SetFloat("CapHeight", units(program->OS2->sCapHeight));
      desc->SetFloat("AvgWidth", units(program->OS2->xAvgCharWidth));
      desc->SetFloat("MissingWidth", units(program->OS2->xAvgCharWidth));
    }
    if (program->hhea) desc->SetFloat("MaxWidth", units(program->hhea->advanceWidthMax));

    // Widths of the glyphs drawn, one run of widths per run of consecutive glyphs (the
    // whole range GIDMin .. GIDMax took kilobytes for a label in Latin and Cyrillic).
    auto w = std::make_unique<TPDFArray>(this);
    // Both loops advance g. With glyphs 3, 4 and 7 used, the inner loop stops at 5, which is
    // unused, and the outer step may pass over it. The array becomes 3 [w3 w4] 7 [w7].
    for (int32_t g = data.GIDMin; g <= data.GIDMax; ++g) {
      if (!data.IsUsed(uint16_t(g))) continue;
      w->AddNumber(g);
      auto widths = std::make_unique<TPDFArray>(this);
      for (; g <= data.GIDMax && data.IsUsed(uint16_t(g)); ++g)
        widths->AddNumber(units(uint16_t(program->GetAdvanceWidth(g))));
      w->Add(std::move(widths));
    }
    cid->Add("W", std::move(w));

    // ToUnicode.
    THtCMap map;
    BuildToUnicode(data, map);
    auto tu = std::make_unique<TPDFStreamObject>(this);
    THtPDFWriter cw(tu->Data);
    WriteToUnicodeCMap(map, cw);
    type0->SetRef("ToUnicode", *Register(std::move(tu)));

    // The program with the glyphs drawn (and .notdef).
    if (program->glyf) {
      std::vector<TOTFGlyph>& glyphs = program->glyf->Glyphs;
      for (size_t g = 0; g < glyphs.size(); ++g)
        glyphs[g].Used = g == 0 || data.IsUsed(uint16_t(g));
    }
    // The order matters: the Used flags are set above, GlyphUsed is emptied here, and
    // ShrinkForEmbedding fills it again from those flags. Clearing it later would lose the marks
    // before the program is saved.
    program->GlyphUsed.clear();
    program->ResetTables();
    ShrinkForEmbedding(*program, data);
    TOTFWriter fw;
    program->SaveToStream(fw);
    auto ff = std::make_unique<TPDFStreamObject>(this);
    ff->Dictionary = std::make_unique<TPDFDictionary>(this);
    const TBytes& bytes = fw.Bytes();
    ff->Data.assign(bytes.begin(), bytes.end());
    ff->Dictionary->SetInt("Length1", int64_t(ff->Data.size()));
    desc->SetRef("FontFile2", *Register(std::move(ff)));
    // The name uses the position in the font collection, not a count of the fonts written.
    FontResources.SetRef("F" + std::to_string(index), *type0);
  }
}

void TPDFWriteDocument::AddShadings(TPDFWritePage& Page, TPDFDictionary& Resources) {
  TPDFDictionary* sh = Register(std::make_unique<TPDFDictionary>(this));
  Resources.SetRef("Shading", *sh);
  THtPDFCanvas& c = *Page.Canvas;
  for (size_t k = 0; k < c.Brushes.size(); ++k) {
    const THtBrush& b = *c.Brushes[k];
    auto d = std::make_unique<TPDFDictionary>(this);
    d->SetInt("ShadingType", 2);
    d->Add("Extend", BoolArray(true, true));
    auto f = std::make_unique<TPDFDictionary>(this);
    f->SetInt("FunctionType", 2);
    f->SetInt("N", 1);
    // A brush without colours is written as opaque black at both ends.
    const uint32_t c0 = b.GradientColors.empty() ? 0xFF000000 : b.GradientColors.front();
    const uint32_t c1 = b.GradientColors.empty() ? 0xFF000000 : b.GradientColors.back();
    std::string t0, t1;
    // Both colours must convert, or both are written as RGB: a shading has one colour space, and
    // C0 and C1 need the same number of components.
    const bool cmyk =
        c.FColorConversion && c.FColorConversion(c0, t0) && c.FColorConversion(c1, t1);
    auto colour = [&](uint32_t col, const std::string& text) {
      auto a = std::make_unique<TPDFArray>(this);
      if (cmyk) {
        size_t p = 0;
        // Splits the converted text at spaces: "0 0.5 1 0" gives four numbers. Empty parts from
        // doubled spaces are dropped.
        while (p < text.size()) {
          const size_t q = text.find(' ', p);
          const std::string part =
              text.substr(p, q == std::string::npos ? std::string::npos : q - p);
          if (!part.empty()) a->AddNumber(std::atof(part.c_str()));
          if (q == std::string::npos) break;
          p = q + 1;
        }
      } else {
        // 0xFFFF8000 becomes 1, 0.50196, 0. The alpha byte is not used here.
        a->AddNumber(((col >> 16) & 0xFF) / 255.0);
        a->AddNumber(((col >> 8) & 0xFF) / 255.0);
        a->AddNumber((col & 0xFF) / 255.0);
      }
      return a;
    };
    f->Add("C0", colour(c0, t0));
    f->Add("C1", colour(c1, t1));
    f->Add("Domain", NumberArray({0, 1}));
    d->Add("Function", std::move(f));
    const TRectF& r = b.GradientRect;
    // The rectangle serves as a line: the gradient runs from (Left, Top) to (Right, Bottom), and
    // Extend carries the end colours on beyond both points.
    d->Add("Coords", NumberArray({r.Left, r.Top, r.Right, r.Bottom}));
    d->SetName("ColorSpace", cmyk ? "DeviceCMYK" : "DeviceRGB");
    // Each page has its own shading dictionary, so B0 on one page and B0 on another are different
    // brushes.
    sh->Add("B" + std::to_string(k), std::move(d));
  }
}

void TPDFWriteDocument::AddAnnotations(TPDFWritePage& Page) {
  auto annots = std::make_unique<TPDFArray>(this);
  for (const THtPDFAnnotaion& a : Page.Canvas->Annotations) {
    TPDFDictionary* d = Register(std::make_unique<TPDFDictionary>(this));
    d->SetName("Type", "Annot");
    d->SetName("Subtype", "Link");
    // The rectangle is written as the canvas recorded it, with no scaling or flipping here.
    d->SetRect("Rect", a.R.Left, a.R.Top, a.R.Right, a.R.Bottom);
    d->Add("Border", NumberArray({0, 0, 1}));
    auto act = std::make_unique<TPDFDictionary>(this);
    act->SetName("Type", "Action");
    act->SetName("S", "URI");
    act->SetString("URI", StringToUtf8(a.Destination));
    d->Add("A", std::move(act));
    annots->AddRef(*d);
  }
  // A page without links gets an empty array.
  Page.Dictionary->Add("Annots", std::move(annots));
}

void TPDFWriteDocument::SaveToStream(std::string& Stream) {
  // Saving registers new objects and cuts the font programs in place, so it can't be repeated on
  // the same document.
  if (FSaved) throw Exception(u"The PDF document is saved once");
  FSaved = true;
  FPageTree->SetInt("Count", int64_t(FPages.size()));
  // Must come before the page loop, which reads FXObjects to decide whether a page gets an XObject
  // entry.
  AddImages();
  // Takes a number and an empty slot together, so later objects still sit in the slot of their
  // number. The writing loop skips the empty slot.
  const int32_t cidSystemInfo = FNextNumber++;
  FTable.emplace_back();  // the CIDSystemInfo slot, written apart
  auto fontRes = std::make_unique<TPDFDictionary>(this);
  TPDFDictionary* fr = fontRes.get();
  AddFonts(cidSystemInfo, *fr);
  // The dictionary needs its number before the pages refer to it below. fr stays valid, since only
  // the ownership moves.
  Register(std::move(fontRes));
  for (auto& page : FPages) {
    TPDFDictionary& pd = *page->Dictionary;
    TPDFDictionary* res = dynamic_cast<TPDFDictionary*>(pd.GetValue("Resources"));
    if (!res) {
      pd.Add("Resources", std::make_unique<TPDFDictionary>(this));
      res = static_cast<TPDFDictionary*>(pd.Entries.back().Value.get());
    }
    // Entries already present in a page's own resources are kept.
    if (!res->HasKey("Font")) res->SetRef("Font", *fr);
    if (FXObjects && !res->HasKey("XObject")) res->SetRef("XObject", *FXObjects);
    AddShadings(*page, *res);
    AddAnnotations(*page);
    // The constant opacities of the colours that are not opaque.
    if (!page->Canvas->Alphas.empty()) {
      auto states = std::make_unique<TPDFDictionary>(this);
      for (const uint8_t a : page->Canvas->Alphas) {
        auto gs = std::make_unique<TPDFDictionary>(this);
        gs->SetName("Type", "ExtGState");
        // Rounded to the five places numbers are written with (they are cut there).
        const double opacity = a / 255.0 + 0.000005;
        // ca is the opacity of fills, CA that of strokes.
        gs->SetFloat("ca", opacity);
        gs->SetFloat("CA", opacity);
        states->Add("A" + std::to_string(a), std::move(gs));
      }
      res->Add("ExtGState", std::move(states));
    }
    res->Add("ProcSet", std::make_unique<TPDFArray>(this));
    auto* procset = static_cast<TPDFArray*>(res->Entries.back().Value.get());
    for (const char* n : {"PDF", "Text", "ImageC"}) procset->AddName(n);
    auto content = std::make_unique<TPDFStreamObject>(this);
    content->Data = page->Canvas->Data();
    pd.SetRef("Contents", *Register(std::move(content)));
  }
  // By now every object is registered and numbered. References hold only numbers, so an object may
  // point to one that is written later.
  THtPDFWriter w(Stream);
  w.WriteHeader();
  w.AddXRef(cidSystemInfo, 0, int64_t(w.Position()));
  w.Int(cidSystemInfo)
      .Name("0 obj <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> endobj\n");
  for (size_t n = 1; n < FTable.size(); ++n) {
    TPDFObject* o = FTable[n].get();
    if (!o) continue;
    // The position has to be taken right before the object's first byte, because the
    // cross-reference table points there.
    w.AddXRef(o->ObjectNumber, o->Generation, int64_t(w.Position()));
    w.Int(o->ObjectNumber).Int(o->Generation).Name("obj ");
    o->WriteTo(w);
    w.Name("endobj\n");
  }
  w.WriteTrailer(FCatalog->ObjectNumber);
}

// ---------------------------------------------------------------------------
// The exporter

THtPDFExport::THtPDFExport() : FDocument(std::make_unique<TPDFWriteDocument>()) {}

THtPDFExport::~THtPDFExport() = default;

bool THtPDFExport::RenderPage(const THtMetaList& AMeta, int32_t APageWidthPixels,
                              int32_t APageHeightPixels) {
  // The result of the base class is only passed on; the page is made and played whatever it is.
  const bool result = THtPagedExporter::RenderPage(AMeta, APageWidthPixels, APageHeightPixels);
  // Pixels count as 96 to the inch: 816 pixels are 215.9 mm, which NewPage turns into 612 points.
  FPage =
      FDocument->NewPage(float(APageWidthPixels * 25.4 / 96), float(APageHeightPixels * 25.4 / 96));
  THtCanvasScene scene;
  scene.Init(TRect{0, 0, APageWidthPixels, APageHeightPixels}, nullptr);
  THtPDFCanvas& c = *FPage->Canvas;
  c.BeginScene(scene);
  AMeta.Play(c, 1);
  c.EndScene();
  return result;
}

void THtPDFExport::SavetoStream(std::string& AStream) {
  // Emptied first, so that the file header is the first thing in the string. A second call empties
  // it too and then throws.
  AStream.clear();
  FDocument->SaveToStream(AStream);
}

void RegisterPDFExporter() {
  THtPagedExporter::RegisterExporter(u"PDF", []() -> std::unique_ptr<THtPagedExporter> {
    // Each call makes a new exporter with a document of its own, as a document can be saved only
    // once.
    return std::make_unique<THtPDFExport>();
  });
}

}  // namespace ht
