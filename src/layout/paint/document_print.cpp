// What becomes of a document's recorded pages: printing, PDF through the paged
// exporter registered as "PDF", and the HTML of the print preview, whose page
// images are the recorded pages (an image's source is its page index).
#include <algorithm>
#include <cmath>
#include <memory>

#include "canvas/canvas.h"
#include "canvas/meta_canvas.h"
#include "canvas/meta_list.h"
#include "core/base/exception.h"
#include "core/base/math.h"
#include "core/html/html_parser.h"
#include "core/nodes/attributes.h"
#include "core/nodes/node_arena.h"
#include "core/values/number_text.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/flow/flow.h"

namespace ht {

namespace {

// Widening char by char is enough because decimal digits and the minus sign are plain ASCII.
String Int(int64_t V) {
  std::string s = std::to_string(V);
  return String(s.begin(), s.end());
}

// Half-way values go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. NaN and infinities
// become 0, and the clamp keeps the cast within int32_t, where an out-of-range conversion would be
// undefined.
int32_t Round(double X) {
  if (!std::isfinite(X)) return 0;
  return int32_t(RoundHalfEven(std::clamp(X, -1.0e9, 1.0e9)));
}

// Index is zero-based and serves as the id suffix, the page attribute and the image source alike,
// so page 3 of the document is "pageimage2" with src "2".
String PageImage(int64_t Index) {
  const String i = Int(Index);
  return u"<img id=\"pageimage" + i + u"\" class=\"pageimage\" page=\"" + i + u"\" src=\"" + i +
         u"\"/>";
}

// The class whose surfaces print: the given one, or the engine's default.
const THtCanvasClass* PdfCanvasClass(const THtCanvasClass* ACanvasClass, THtEngineConfig& Config,
                                     bool AlwaysPrintClass) {
  // The config is asked for its default only when the caller gave no class; the exception below is
  // reached when neither yields one.
  const THtCanvasClass* cls = ACanvasClass ? ACanvasClass : Config.DefaultCanvasClass();
  // Each role names the unit that would have installed its default canvas.
  if (!cls)
    throw Exception(Config.Binding().Traits().RequiresCanvasClass
                        ? u"VCL default canvas class is null: add htcanvasgdip to uses list"
                        : u"FMX default canvas class is null: add fmx.htcanvasfmx to uses list");
  // Only an explicitly given class can be used as it stands, and only when AlwaysPrintClass is
  // false. The engine's default goes through PrintCanvasClass() in both cases.
  return ACanvasClass && !AlwaysPrintClass ? cls : cls->PrintCanvasClass();
}

// One preview sheet holding two recorded pages. The sheet number shown is one-based while the page
// attribute is zero-based: I = 1 gives id "page2", page "1" and the images 2 and 3.
String TwoSheet(int64_t I, int32_t VPages) {
  const String n = Int(I + 1), k = Int(I);
  String s = u"<div id=\"page" + n + u"\" page=\"" + k +
             u"\" class=\"page\"><div class=\"pagenum\">" + n + u"</div>";
  // Two pages vertically are stacked in two rows with a line between them; otherwise they stand
  // side by side in one row. The page order is the same in both.
  if (VPages == 2)
    s += u"<table width=\"100%\" height=\"100%\" cellspacing=\"0\"><tr height=\"50%\"><td "
         u"width=\"100%\" style=\"border-bottom: solid #ea5 1px\">" +
         PageImage(2 * I) + u"</td></tr><tr height=\"50%\"><td width=\"100%\">" +
         PageImage(2 * I + 1) + u"</td></tr></table></div>";
  else
    s += u"<table width=\"100%\" height=\"100%\" cellspacing=\"0\"><tr height=\"100%\"><td "
         u"width=\"50%\" style=\"border-right: solid #ea5 1px\">" +
         PageImage(2 * I) + u"</td><td width=\"50%\">" + PageImage(2 * I + 1) +
         u"</td></tr></table></div>";
  return s;
}

// A two by two grid filled row by row: sheet I = 1 shows images 4 and 5 above 6 and 7. Borders are
// drawn only on the edges between cells, so the outer rim stays free.
String FourSheet(int64_t I) {
  const String n = Int(I + 1), k = Int(I);
  return u"<div id=\"page" + n + u"\" class=\"page\" page=\"" + k + u"\" ><div class=\"pagenum\">" +
         n + u"</div>" + u"<table cellspacing=\"0\" style=\"height: 100%; \"><tr height=\"50%\">" +
         u"<td width=\"50%\" style=\"border-bottom: solid #ea5 1px;border-right: solid #ea5 "
         u"1px;\">" +
         PageImage(4 * I) + u"</td><td width=\"50%\" style=\"border-bottom: solid #ea5 1px;\">" +
         PageImage(4 * I + 1) +
         u"</td></tr><tr height=\"50%\"><td width=\"50%\" style=\"border-right: solid #ea5 "
         u"1px;\">" +
         PageImage(4 * I + 2) + u"</td><td width=\"50%\">" + PageImage(4 * I + 3) +
         u"</td></tr></table></div>";
}

// Six pages in reading order, either three columns by two rows or two columns by three rows. Sheet
// I = 1 starts at image 6 and ends at 11 in both shapes.
String SixSheet(int64_t I, int32_t HPages) {
  const String n = Int(I + 1), k = Int(I);
  const String both = u"border-bottom: solid #ea5 1px;border-right: solid #ea5 1px;";
  String s = u"<div id=\"page" + n + u"\" class=\"page\" page=\"" + k +
             u"\"><div class=\"pagenum\">" + n + u"</div>";
  // An empty Style leaves the attribute out; the bottom right cell uses this, having no inner edge
  // to mark.
  const auto cell = [](StringView Width, StringView Style, int64_t Page) {
    String c = u"<td width=\"" + String(Width) + u"\"";
    if (!Style.empty()) c += u" style=\"" + String(Style) + u"\"";
    return c + u">" + PageImage(Page) + u"</td>";
  };
  if (HPages == 3) {
    const String w = u"33.3%";
    s += u"<table cellspacing=\"0\" style=\"height: 100%\"><tr height=\"50%\">" +
         cell(w, both, 6 * I) + cell(w, both, 6 * I + 1) +
         cell(w, u"border-bottom: solid #ea5 1px;", 6 * I + 2) + u"</tr><tr height=\"50%\">" +
         cell(w, u"border-right: solid #ea5 1px;", 6 * I + 3) +
         cell(w, u"border-right: solid #ea5 1px;", 6 * I + 4) + cell(w, u"", 6 * I + 5) +
         u"</tr></table></div>";
  } else {
    const String w = u"50%";
    s += u"<table cellspacing=\"0\" style=\"height: 100%\"><tr height=\"33.3%\">" +
         cell(w, both, 6 * I) + cell(w, u"border-bottom: solid #ea5 1px;", 6 * I + 1) +
         u"</tr><tr height=\"33.3%\">" + cell(w, both, 6 * I + 2) +
         cell(w, u"border-bottom: solid #ea5 1px;", 6 * I + 3) + u"</tr><tr height=\"33.3%\">" +
         cell(w, u"border-right: solid #ea5 1px;", 6 * I + 4) + cell(w, u"", 6 * I + 5) +
         u"</tr></table></div>";
  }
  return s;
}

}  // namespace

// Pages are generated only if the document is not paged yet, so an earlier paging is printed as it
// stands. The bitmap flag has to be on the surface before its Print runs.
bool THtDocument::Print(void* PrintDialog, bool APrintAsBitmap) {
  if (!Paged) GeneratePagesForPrint(0, 0, false, 0);
  Surface().FPrintAsBitmap = APrintAsBitmap;
  return Surface().Print(PrintDialog, Title);
}

// Frees the element tree while the pages recorded on the surface stay, so that they can still be
// written. Returns false, with nothing changed, as soon as one element reports that it owns
// recorded objects. The PDF functions ignore the result: a refusal just means the tree stays in
// memory during the save.
bool THtDocument::ReleaseContent() {
  for (THtNode* n = NextNode(); n; n = n->NextNode())
    if (auto* e = dynamic_cast<TElement*>(n); e && e->OwnsRecordedObjects()) return false;
  std::lock_guard<std::recursive_mutex> g(LayoutLock);
  DeleteAllAnimations();
  // Every subtree forgets itself in the document as it goes (hover, selection,
  // events, watches); what paging keeps of elements goes here.
  DeleteAllChildren();
  FreeReleasedElements();
  // From here to the page lists, the layout state is emptied along with the elements it was built
  // from, so that no later layout starts from freed nodes.
  LineBlocks.Clear();
  SelfFlow.reset();
  BodyElement = nullptr;
  CurrentPageBreak = nullptr;
  RunningElements.clear();
  FootNotes.clear();
  PageBreaksMet.clear();
  PageUnfinished.clear();
  PageOutOfFlowChildren.clear();
  PageHeldRuns.clear();
  // These flags mark the layout as stale, so content parsed into this document later is not taken
  // for already calculated.
  PageResetWhole = true;
  NeedRecalc = true;
  // The tree's arena keeps its blocks while anything refers to it, the document
  // first: with the child list gone and the document's own attributes copied to
  // the heap it goes (or lives on with a node still alive elsewhere), and a new
  // tree gets a new arena.
  FreeChildren();
  // Attributes living on the heap already need no copy. The null scope keeps the copy out of the
  // arena; made inside it, the copy would go on referring to the memory that is about to be let
  // go.
  if (FAttributes && FAttributes->Arena()) {
    THtNodeArena::TScope heap(nullptr);
    auto own = std::make_unique<THtAttributes>();  // CopyFrom takes its kind
    own->CopyFrom(*FAttributes);
    FAttributes = std::move(own);
  }
  // This drops only the document's own reference, so it must follow the move of the attributes
  // above.
  FArena.Reset(nullptr);
  // What follows (writing the pages) needs the memory more than the next tree.
  THtNodeArena::ReleaseKeptBlocks();
  return true;
}

// Builds a temporary document, pages it and returns the PDF as bytes. Passing true means that even
// a class given by the caller is replaced by its print class, unlike in HTMLtoPDFFile.
TBytes THtDocument::HTMLtoPDF(StringView AHTML, StringView AStyles,
                              const THtCanvasClass* ACanvasClass, THtEngineConfig* Config) {
  THtEngineConfig& config = Config ? *Config : MainEngineConfig();
  const THtCanvasClass* cls = PdfCanvasClass(ACanvasClass, config, true);
  THtDocument doc(cls, true, &config);
  // Extra styles are parsed before the HTML, so they are in place when the content arrives.
  if (!AStyles.empty()) doc.ParseStyles(AStyles);
  doc.Parse(String(AHTML), THtmlEncoding::heUTF16, 0);
  doc.GeneratePagesForPrint(0, 0, false, 0);
  // Saving works from the recorded pages, so the tree can go first, which keeps it from sharing
  // memory with the PDF output.
  doc.ReleaseContent();
  // The string is used as a byte buffer, not as text; its contents are copied unchanged into the
  // result.
  std::string stream;
  doc.Surface().SavetoPDFStream(stream);
  return TBytes(stream.begin(), stream.end());
}

void THtDocument::HTMLtoPDFFile(StringView AHTML, StringView FileName,
                                const THtCanvasClass* ACanvasClass, THtEngineConfig* Config) {
  THtEngineConfig& config = Config ? *Config : MainEngineConfig();
  // With false, a class given by the caller draws the pages itself, and only the engine's default
  // is exchanged for its print class.
  const THtCanvasClass* cls = PdfCanvasClass(ACanvasClass, config, false);
  THtDocument doc(cls, true, &config);
  doc.Parse(String(AHTML), THtmlEncoding::heUTF16, 0);
  doc.GeneratePagesForPrint(0, 0, false, 0);
  doc.ReleaseContent();
  doc.Surface().SavetoPDF(FileName);
}

// Turns markup into a recorded drawing held by Image: a temporary document is laid out, drawn once
// onto a recording surface, and the recording is handed over. Text wins over Bytes when both are
// given. A null Image makes this a no-op.
void THtDocument::LoadSVGImage(THtImage* Image, const TBytes& Bytes, StringView Text,
                               THtEngineConfig* Config, THtFontCollection* Fonts,
                               const THtMetaCanvasClass* Recorder) {
  if (!Image) return;
  THtEngineConfig& config = Config ? *Config : MainEngineConfig();
  const THtMetaCanvasClass& recorder = Recorder ? *Recorder : MetaCanvasClass();
  THtDocument doc(&recorder, false, &config);
  // The recording keeps pointers to the fonts its text was measured with: a
  // collection of the temporary document's own would be freed with it.
  if (!Fonts) Fonts = recorder.SharedFontCollection();
  if (!Fonts) {
    // Created on first use and kept until the program ends, so recordings made with it never
    // outlive their fonts. Later calls that bring no collection share this one.
    static const std::unique_ptr<THtFontCollection> kept = MetaCanvasClass().CreateFontCollection();
    Fonts = kept.get();
  }
  doc.UseFontCollection(Fonts);
  if (!Text.empty()) {
    doc.Parse(String(Text));
  } else {
    // Decoding fills in encoding and codepage, and both go on to Parse along with the decoded
    // text.
    THtmlEncoding encoding = THtmlEncoding::heDefault;
    uint32_t codepage = 0;
    String text =
        DecodeHtmlBytes(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()),
                        encoding, codepage);
    doc.Parse(std::move(text), encoding, codepage);
  }
  doc.DoubleBuffered = false;
  doc.Transparent = true;
  doc.CalcSize(300, 150);
  const int32_t w = Round(doc.ContentWidth), h = Round(doc.ContentHeight);
  // A measured size of zero or less is replaced by 1000 for the drawing area only; the image's
  // Width and Height below keep the measured values. A content of 0 by 40 is thus drawn into 1000
  // by 40.
  const TRect r{0, 0, w > 0 ? w : 1000, h > 0 ? h : 1000};
  Image->IsMeta = true;
  doc.DefaultBackgroundColor = 0;
  doc.Draw(Image, r, r, 0, 0, 0);
  // The cast holds because the document was constructed with a recording canvas class.
  auto& surface = static_cast<THtMetaCanvas&>(doc.Surface());
  // The recording is detached from the surface because doc, and the surface with it, ends with
  // this function. The unique_ptr holds it until release() gives it to the image.
  std::unique_ptr<THtMetaList> list = surface.DetachMeta();
  if (list) list->Unify();
  Image->SetMeta(list.release(), false);
  Image->Width = w;
  Image->Height = h;
  Image->Loaded = true;
}

// One div per recorded page, each sized from its own page, so mixed page formats keep their
// proportions. The inline size overrides the .page rule of the template, which knows only the
// first page.
String THtDocument::GeneratePageDivs(THtDocument* PrintDoc, float Scale) {
  String r;
  THtCanvas& surface = PrintDoc->Surface();
  for (int32_t i = 0; i < surface.PageCount(); ++i) {
    const THtPage* p = surface.GetPage(i);
    const String n = Int(i + 1), k = Int(i);
    const String w = FloatToStrDigits(double(p->WidthPx) * Scale, 2);
    const String h = FloatToStrDigits(double(p->HeightPx) * Scale, 2);
    r += u"<div class=\"page\" id=\"page" + n + u"\" page=\"" + k + u"\" style=\"width:" + w +
         u"px;height:" + h + u"px\">" + PageImage(i) + u"<div class=\"pagenum\">" + n +
         u"</div></div>";
  }
  // This last tag closes the container div that GeneratePrintPreviewTemplate opened, not anything
  // opened here.
  return r + u"</div>";
}

// PrintDoc must have its pages already, since none are generated here; a null document or one
// without pages gives an empty string. Zoom is a percentage.
String THtDocument::GeneratePrintPreviewTemplate(THtDocument* PrintDoc, int32_t Zoom,
                                                 int32_t HPages, int32_t VPages, bool ColumnView) {
  if (!PrintDoc || PrintDoc->Surface().PageCount() == 0) return String();
  const THtPage* first = PrintDoc->Surface().GetPage(0);
  const double s = double(Zoom) / 100;
  int32_t w = first->WidthPx, h = first->HeightPx;
  // The sum of columns and rows selects the layout: 2 is one page per sheet, 3 two pages, 4 four
  // pages and 5 six pages. It is taken in 64 bits so that large arguments cannot overflow.
  const int64_t sum = int64_t(HPages) + VPages;
  // Two or six portrait pages fill a sheet turned on its side, so width and height trade places.
  if (sum == 3 || sum == 5) std::swap(w, h);
  // The margin follows the zoom but never falls below 4: at 100 it is 12, with 18 for the body's
  // top and bottom, while at 25 the computed 3 is raised to 4.
  const int32_t m = std::max(4, Round(double(Zoom) * 12 / 100));
  String r = u"<style> body {margin: " + Int(Round(m * 1.5)) + u"px " + Int(m) +
             u"px} .page {width: " + Int(Round(s * w)) + u"px; height: " + Int(Round(s * h)) +
             u"px; margin: " + Int(m) + u"px " + Int(m) +
             u"px; } .pageimage {width: 100%; display: block;  } td {vertical-align: top}  "
             u".title {text-align: center; color: #fe9; font-size: 18px; font-family: Arial; "
             u"padding-top: 5px;}</style><body class=\"" +
             String(ColumnView ? u"column" : u"row") +
             u"\"><div class=\"title\" id=\"title\"></div><div id=\"container\" "
             u"class=\"sortable\">";
  const int64_t pages = PrintDoc->Surface().PageCount();
  switch (sum) {
    case 2:
      // Returns at once because GeneratePageDivs has closed the container already; going on to the
      // common ending would add a second closing tag.
      return r + GeneratePageDivs(PrintDoc, float(s));
    case 3:
      // The division rounds up so that a partly filled last sheet is included: 5 pages give (5 +
      // 1) / 2 = 3 sheets here, and 2 sheets in the four-page layout.
      for (int64_t i = 0; i < (pages + 1) / 2; ++i) r += TwoSheet(i, VPages);
      break;
    case 4:
      for (int64_t i = 0; i < (pages + 3) / 4; ++i) r += FourSheet(i);
      break;
    case 5:
      for (int64_t i = 0; i < (pages + 5) / 6; ++i) r += SixSheet(i, HPages);
      break;
    default:
      break;
  }
  return r + u"</div>";
}

}  // namespace ht
