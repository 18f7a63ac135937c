// The PDF page canvas and the PDF export: the empty-page golden file, page sizes,
// the content written for each drawing call, fonts and their programs, images,
// links and the exporter registered as "PDF".
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "canvas/document_converter.h"
#include "canvas/image_codecs.h"
#include "canvas/meta_canvas.h"
#include "canvas/test_canvas.h"
#include "core/system/font_manager.h"
#include "fonts/otf_cmap.h"
#include "fonts/otf_glyf.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/writer/pdf_canvas.h"
#include "pdf/writer/pdf_cmap_writer.h"
#include "pdf/writer/pdf_export.h"
#include "test_util.h"

using namespace ht;

namespace {

// One page of W x H pixels recorded by Draw, exported, saved.
std::string ExportOne(int32_t W, int32_t H, const std::function<void(THtCanvas&)>& Draw = {}) {
  // The meta canvas keeps a plain pointer to the font collection, so the collection is declared
  // before it: locals are destroyed in reverse order and the fonts outlive the canvas that refers
  // to them.
  UseTestCanvasClass();
  std::unique_ptr<THtFontCollection> fonts = TestCanvasClass().CreateFontCollection();
  THtMetaCanvas m;
  m.FontCollection = fonts.get();
  THtCanvasScene s;
  s.Init({0, 0, W, H}, nullptr);
  m.BeginScene(s);
  // The default argument is an empty std::function, and calling one throws std::bad_function_call.
  // The test lets callers leave Draw out and get a blank page.
  if (Draw) Draw(m);
  m.EndScene();
  THtPDFExport e;
  e.BeginDocument();
  // EXPECT rather than ASSERT, because the fatal macros contain a plain return and do not compile
  // in a function that returns a string. After a failure the export still runs to its end and the
  // caller compares what came out.
  EXPECT_TRUE(e.RenderPage(*m.Meta(), W, H));
  e.EndDocument();
  std::string out;
  e.SavetoStream(out);
  return out;
}

// A page canvas of 1123 pixels with a scene begun.
struct TPage {
  THtPDFCanvas C;
  TPage() {
    THtCanvasScene s;
    s.Init({0, 0, 794, 1123}, nullptr);
    C.BeginScene(s);
  }
  // Ends the scene before reading the data, so it belongs after the last drawing call. A text
  // object kept open for a further run on the same line is closed in the string returned.
  std::string Content() {
    C.EndScene();
    return C.Data();
  }
};

// The page transform in front of whatever a TPage draws. 0.75 is 72 points over 96 pixels per
// inch, and the negative scale with the offset turns y around: pixel row 0 lands at 842 and row 40
// at 842 - 30 = 812. The height is 1123 * 0.75 = 842.25, written as 842.
const std::string kStart = "0.75 0 0 -0.75 0 842 cm ";

}  // namespace

TEST(PDFExport, EmptyPageIsTheGoldenFile) {
  const std::string golden = httest::ReadFile(httest::DataPath("empty_page.pdf"));
  // Checked first and fatally, so that a missing or altered fixture shows up as such and not as a
  // difference in the export. The comparison after it is byte for byte, so nothing that changes
  // from run to run, such as a time stamp, can enter the output of a blank page.
  ASSERT_EQ(golden.size(), 704u);
  EXPECT_EQ(ExportOne(794, 1123), golden);
}

TEST(PDFExport, MediaBoxFromPixels) {
  struct Case {
    int32_t W, H;
    int32_t PW, PH;
  };
  // The first size has fractions: 794 pixels are 595.5 points and give 595, 1123 are 842.25 and
  // give 842. The other sizes are whole numbers of points (816 * 0.75 = 612, 1056 * 0.75 = 792, 96
  // * 0.75 = 72) and must come through the detour over float millimetres without losing one.
  for (const Case& c :
       {Case{794, 1123, 595, 842}, Case{816, 1056, 612, 792}, Case{96, 96, 72, 72}}) {
    const float wmm = float(c.W * 25.4 / 96), hmm = float(c.H * 25.4 / 96);
    EXPECT_EQ(TPDFWriteDocument::PointsOfMM(wmm), c.PW) << c.W;
    EXPECT_EQ(TPDFWriteDocument::PointsOfMM(hmm), c.PH) << c.H;
    const std::string pdf = ExportOne(c.W, c.H);
    const std::string box =
        "/MediaBox [0 0 " + std::to_string(c.PW) + " " + std::to_string(c.PH) + " ]";
    EXPECT_NE(pdf.find(box), std::string::npos) << box;
    // The content stream has to open with the same height as the page box. If the two were rounded
    // differently, the drawing would be shifted against the page by a point.
    const std::string flip = "stream\r\n0.75 0 0 -0.75 0 " + std::to_string(c.PH) + " cm ";
    EXPECT_NE(pdf.find(flip), std::string::npos) << c.H;
  }
}

TEST(PDFExport, TwoPagesNumberedInOrder) {
  UseTestCanvasClass();
  THtMetaCanvas m;
  m.BeginPaging(100, 50, 96, TCSSOrientation::coPortrait);
  m.FillRectangle(m.GetBrush(0xFFFF0000), 1, 2, 3, 4);
  m.NewPage(TCSSOrientation::coPortrait);
  m.FillRectangle(m.GetBrush(0xFF00FF00), 5, 6, 7, 8);
  m.EndPaging();
  // The exporter is registered ahead of the save, and the registry is cleared after it. The
  // registry is static and shared by the tests of the process, so an entry left behind would be
  // visible to the next one.
  RegisterPDFExporter();
  std::string pdf;
  m.SavetoPDFStream(pdf);
  THtPagedExporter::ClearExporters();
  // The text search pins the object numbers and the order of the pages, and loading the result
  // afterwards shows that the page tree can also be read back.
  EXPECT_NE(pdf.find("/Kids [3 0 R 4 0 R ]/Count 2"), std::string::npos);
  TPDFDocument doc;
  doc.LoadFromBytes(pdf);
  EXPECT_EQ(doc.PageCount(), 2);
}

// Content fragments written for drawing calls.
TEST(PDFCanvas, ContentOfDrawingCalls) {
  struct Case {
    const char* Name;
    std::function<void(THtPDFCanvas&)> Draw;
    std::string Expected;  // after the page transform
  };
  // Expected is compared whole, spaces included, so a doubled blank as in "1  w" counts. Colours
  // are ARGB with the bytes divided by 255: 0x80 is 128 / 255 = 0.50196. A stroked rectangle is
  // drawn half a pen width inside its box: 10 10 20 20 with a pen of 2 becomes 11 11 18 18, which
  // keeps the outer edge of the line on the box.
  const Case cases[] = {
      {"fill rect", [](THtPDFCanvas& c) { c.FillRectangle(c.GetBrush(0xFF80FF00), 1, 2, 3, 4); },
       "1 2 3 4 re 0.50196 1 0 rg f "},
      {"stroke rect",
       [](THtPDFCanvas& c) { c.DrawRectangle(c.GetPen(0xFF000000, 2), 10, 10, 20, 20); },
       "11 11 18 18 re 0 0 0 RG 2 w S "},
      {"line", [](THtPDFCanvas& c) { c.DrawLine(c.GetPen(0xFFFF0000, 1), 0, 1, 2, 3); },
       "1 0 0 RG 1  w 0 1 m 2 3 l S "},
      {"save restore",
       [](THtPDFCanvas& c) {
         c.SaveState();
         c.RestoreState();
       },
       "q Q "},
      {"matrix", [](THtPDFCanvas& c) { c.TranslateTransform(5, 6); }, "1 0 0 1 5 6 cm "},
      {"path clip",
       [](THtPDFCanvas& c) {
         auto p = c.NewPath();
         p->MoveTo(0, 0);
         p->LineTo(10, 0);
         p->CloseFigure();
         // W marks the path as a clip and takes effect with the next painting operator. The n
         // supplies one that paints nothing; without it the path would stay open for the following
         // operators.
         c.IntersectClip(p.get());
       },
       "0 0 m 10 0 l h W n "},
      {"quadratic as cubic",
       [](THtPDFCanvas& c) {
         auto p = c.NewPath();
         p->MoveTo(0, 0);
         THtPathRec* r = static_cast<THtCustomPath*>(p.get())->Add();
         r->Kind = THtPathRecKind::prQCurveto;
         // PDF has no quadratic curve, so the control point is raised to two cubic ones, each two
         // thirds of the way from an end point to it. From 0,0 over 3,3 to 6,0 this gives 2,2 and
         // 6 - 2, 0 + 2 = 4,2.
         r->Points = {{3, 3}, {6, 0}};
         c.FillPath(c.GetBrush(0xFF000000), p.get());
       },
       "0 0 m 2 2 4 2 6 0 c 0 0 0 rg f "},
      {"polyline",
       [](THtPDFCanvas& c) {
         auto p = c.NewPath();
         p->MoveTo(0, 0);
         THtPathRec* r = static_cast<THtCustomPath*>(p.get())->Add();
         r->Kind = THtPathRecKind::prPolyline;
         // The points of a polyline do not include its start: the line goes on from the current
         // point 0,0, and each point becomes one l operator.
         r->Points = {{1, 1}, {2, 0}};
         c.DrawPath(c.GetPen(0xFF000000, 1), p.get());
       },
       "0 0 m 1 1 l 2 0 l 0 0 0 RG 1 w S "},
      {"gradients",
       [](THtPDFCanvas& c) {
         // sh paints the whole clip area, so the rectangle is first made the clip, inside q and Q
         // to take it off again. One brush used for two rectangles still yields two shadings, B0
         // and B1.
         auto b = c.ClassType()->CreateGradientBrush({0, 0, 10, 0}, 0, 0, 90, {0, 0, 10, 10});
         b->SetGradientColors({0, 1}, {0xFFFF0000, 0xFF0000FF});
         c.FillRectangle(b.get(), 0, 0, 10, 10);
         c.FillRectangle(b.get(), 20, 0, 10, 10);
       },
       "0 0 10 10 re q W n /B0  sh Q 20 0 10 10 re q W n /B1  sh Q "},
      {"shadow writes nothing", [](THtPDFCanvas& c) { c.DrawShadow(nullptr, THtShadowProps()); },
       ""},
      // Colours that are not opaque paint under the graphics state of their alpha.
      {"fill with alpha",
       [](THtPDFCanvas& c) { c.FillRectangle(c.GetBrush(0x99008800), 1, 2, 3, 4); },
       "q /A153 gs 1 2 3 4 re 0 0.53333 0 rg f Q "},
      {"stroke with alpha",
       [](THtPDFCanvas& c) { c.DrawLine(c.GetPen(0x80FF0000, 1), 0, 1, 2, 3); },
       "q /A128 gs 1 0 0 RG 1  w 0 1 m 2 3 l S Q "},
      {"gradient of one alpha",
       [](THtPDFCanvas& c) {
         auto b = c.ClassType()->CreateGradientBrush({0, 0, 10, 0}, 0, 0, 90, {0, 0, 10, 10});
         // Both stops have alpha 0x80 = 128, so a single graphics state A128 can cover the
         // gradient. Its q and Q go around the pair that the gradient writes for its own clip.
         b->SetGradientColors({0, 1}, {0x80FF0000, 0x800000FF});
         c.FillRectangle(b.get(), 0, 0, 10, 10);
       },
       "q /A128 gs 0 0 10 10 re q W n /B0  sh Q Q "},
  };
  for (const Case& k : cases) {
    // A fresh page for each case: resource numbers start again at B0, and no transform or clip of
    // an earlier case is left in the content.
    TPage p;
    k.Draw(p.C);
    EXPECT_EQ(p.Content(), kStart + k.Expected) << k.Name;
  }
}

TEST(PDFCanvas, PageTransformRoundsHalfToEven) {
  // 1122, 2 and 10 pixels fall on ties, 841.5, 1.5 and 7.5 points, and go to the even neighbours
  // 842, 2 and 8. 1123 is no tie: 842.25 goes down to 842.
  for (auto [h, pts] : {std::pair{1123, "842"}, {1122, "842"}, {2, "2"}, {10, "8"}}) {
    THtPDFCanvas c;
    THtCanvasScene s;
    s.Init({0, 0, 100, h}, nullptr);
    c.BeginScene(s);
    // Read without ending the scene, since BeginScene alone has to write the transform.
    EXPECT_EQ(c.Data(), std::string("0.75 0 0 -0.75 0 ") + pts + " cm ") << h;
  }
}

TEST(PDFCanvas, TextObjectsJoinRunsOfOneLine) {
  TPage p;
  THtFont* f = p.C.FontCollection->GetFont(u"DejaVu Sans", 16, {});
  THtFont* big = p.C.FontCollection->GetFont(u"DejaVu Sans", 20, {});
  THtTextStyle black;
  black.Color = 0xFF000000;
  THtTextStyle red = black;
  red.Color = 0xFFFF0000;
  // The runs differ in one respect at a time: cd only moves along the line, ef changes the colour,
  // gh the size and ij the line. A colour change stays within the open text object, while a new
  // size or line closes it.
  p.C.DrawString(u"ab", {10, 100, 40, 120}, f, black, 1, -1);
  p.C.DrawString(u"cd", {50, 100, 80, 120}, f, black, 1, -1);
  p.C.DrawString(u"ef", {90, 100, 120, 120}, f, red, 1, -1);
  p.C.DrawString(u"gh", {130, 100, 160, 120}, big, red, 1, -1);
  p.C.DrawString(u"ij", {10, 200, 40, 220}, big, red, 1, -1);
  // The page is already flipped, so each text object flips y back with 1 0 0 -1, or the glyphs
  // would stand on their heads. The search strings stop after the x of the first Td, which leaves
  // its y unchecked.
  const std::string s = p.Content();
  // One object for the first three runs; relative x, 0, Td; the new colour before Td.
  const size_t bt = s.find("q 1 0 0 -1 0 100 cm 0 0 0 rg BT /F0 16 Tf 10 ");
  // The position found is where the next searches start. Later Td offsets count from the run
  // before, not from the page edge: 50 - 10 = 40 and 90 - 50 = 40.
  ASSERT_NE(bt, std::string::npos) << s;
  EXPECT_NE(s.find("Tj 40 0 Td <", bt), std::string::npos) << s;
  EXPECT_NE(s.find("Tj 1 0 0 rg 40 0 Td <", bt), std::string::npos) << s;
  // Another size: the object closes and a new one opens (same resource F0).
  EXPECT_NE(s.find("Tj ET Q\rq 1 0 0 -1 0 100 cm 1 0 0 rg BT /F0 20 Tf 130 "), std::string::npos)
      << s;
  EXPECT_NE(s.find("Tj ET Q\rq 1 0 0 -1 0 200 cm 1 0 0 rg BT /F0 20 Tf 10 "), std::string::npos)
      << s;
  // The tail is eight characters, the \r included. It shows that the last text object, open until
  // then for more runs, is closed at the end of the scene.
  EXPECT_EQ(s.substr(s.size() - 8), "Tj ET Q\r") << s;
  size_t objects = 0;
  for (size_t at = s.find("BT "); at != std::string::npos; at = s.find("BT ", at + 1)) ++objects;
  // Three objects for five runs: size 16 at 100, size 20 at 100 and size 20 at 200.
  EXPECT_EQ(objects, 3u) << s;
}

TEST(PDFCanvas, FontsShareOneProgramPerFamilyAndStyle) {
  THtPDFFontCollection fonts(&PDFCanvasClass());
  auto* a = static_cast<THtFontPDF*>(fonts.GetFont(u"DejaVu Sans", 10, {}));
  // Another size and another spelling of the case: this must be a font object of its own that
  // shares the program and resource name of the first, because the family is compared without
  // regard to case and the size stands in the Tf operator.
  auto* b = static_cast<THtFontPDF*>(fonts.GetFont(u"dejavu sans", 24, {}));
  auto* bold = static_cast<THtFontPDF*>(fonts.GetFont(u"DejaVu Sans", 10, {THtFontStyle::hfsBold}));
  auto* under =
      static_cast<THtFontPDF*>(fonts.GetFont(u"DejaVu Sans", 10, {THtFontStyle::hfsUnderline}));
  EXPECT_NE(a, b);
  EXPECT_EQ(a->FontData, b->FontData);
  EXPECT_EQ(a->RealName, u"F0");
  EXPECT_EQ(b->RealName, u"F0");
  EXPECT_EQ(bold->RealName, u"F1");
  EXPECT_NE(bold->FontData, a->FontData);
  // Underline is not part of the key, but the font takes the full style.
  EXPECT_EQ(under, a);
  // The request for an underlined font returned the very object that a points to and changed its
  // style. Whoever holds such a pointer sees the style of the latest request, so it has to be
  // requested again before drawing with another decoration.
  EXPECT_TRUE(a->Style().contains(THtFontStyle::hfsUnderline));
  ASSERT_NE(a->FontData->OTFFont, nullptr);
  // Loose bounds, since the exact metrics belong to the installed face.
  EXPECT_GT(a->Ascent, 5);
  EXPECT_GT(a->Descent, 0);
  EXPECT_EQ(fonts.Entries().size(), 2u);
}

TEST(PDFCanvas, MissingFontFileFallsBackToArial) {
  THtPDFFontCollection fonts(&PDFCanvasClass());
  std::vector<String> asked;
  // The hook records each family asked for. An empty byte array means that there is no file, which
  // sends the collection on to Arial, and Arial gets the real bytes.
  fonts.OnGetFontFile = [&](StringView Family, THtFontStyles Style) {
    asked.emplace_back(Family);
    return Family == u"Arial" ? PDFFontFile(Family, Style) : TBytes();
  };
  auto* f = static_cast<THtFontPDF*>(fonts.GetFont(u"No Such Family", 12, {}));
  // The font carries the name of the family that was loaded, not the one requested.
  EXPECT_EQ(f->Family(), u"Arial");
  // Two requests and no more: the family itself, then Arial. The size is asserted because the next
  // line indexes the second entry.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], u"Arial");
  ASSERT_NE(f->FontData->OTFFont, nullptr);
}

// Characters the font's program lacks are drawn with the family the system falls back
// on for them, in the same text object: the font changes with Tf between the pieces.
TEST(PDFCanvas, MissingCharactersComeFromTheFallbackFamily) {
  TPage p;
  auto* fonts = static_cast<THtPDFFontCollection*>(p.C.FontCollection);
  std::vector<std::pair<String, char32_t>> asked;
  // The hook stands in for the system's answer, so the outcome does not depend on how fallback is
  // configured on the machine, and it records which characters were asked about.
  fonts->OnGetFallbackFamily = [&](StringView Family, THtFontStyles, char32_t Ch) {
    asked.emplace_back(Family, Ch);
    return String(u"DejaVu Sans");
  };
  THtFont* f = fonts->GetFont(u"Liberation Sans", 16, {});
  THtTextStyle black;
  black.Color = 0xFF000000;
  // The missing character stands in the middle, so the string breaks into three pieces: "349 " in
  // F0, the rouble sign in F1 and "." in F0 again. The last piece shows that the font is switched
  // back.
  p.C.DrawString(u"349 \u20BD.", {10, 100, 90, 120}, f, black, 1, -1);
  const std::string s = p.Content();
  const size_t bt = s.find("BT /F0 16 Tf 10 ");
  ASSERT_NE(bt, std::string::npos) << s;
  // Each search starts at the previous hit, which proves the order. With Tj directly before the
  // font name there is no ET in between, so the pieces share one text object.
  const size_t f1 = s.find("Tj /F1 16 Tf <", bt);
  ASSERT_NE(f1, std::string::npos) << s;
  EXPECT_NE(s.find("Tj /F0 16 Tf <", f1), std::string::npos) << s;
  // One request for five characters: those that the font has are never put to the hook.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, u"Liberation Sans");
  EXPECT_EQ(asked[0].second, char32_t(0x20BD));
  ASSERT_EQ(fonts->Entries().size(), 2u);
  const THtPDFFontCollection::TEntry& fb = *fonts->Entries()[1];
  EXPECT_EQ(fb.FirstFont->Family(), u"DejaVu Sans");
  // GlyphText links a glyph to the characters it was drawn for. The fallback program drew a single
  // one, hence one entry, and that character is also the lowest code.
  ASSERT_EQ(fb.Data->GlyphText.size(), 1u);
  EXPECT_EQ(fb.Data->GlyphText.begin()->second, u"\u20BD");
  EXPECT_EQ(fb.Data->CIDMin, 0x20BD);
  // The font's own program draws the rest, the missing-glyph box nowhere.
  for (const auto& [glyph, text] : fonts->Entries()[0]->Data->GlyphText) {
    // Glyph 0 is the missing-glyph box of a TrueType font. If it turned up here, the rouble sign
    // would have been drawn by the wrong program.
    EXPECT_NE(glyph, 0);
    EXPECT_EQ(text.find(u'\u20BD'), String::npos);
  }
}

TEST(PDFCanvas, WithoutAFallbackTheFontDrawsAlone) {
  TPage p;
  auto* fonts = static_cast<THtPDFFontCollection*>(p.C.FontCollection);
  // An empty family name means that the system has nothing to offer. The string then stays in its
  // own font: no F1 is written and no second entry is made.
  fonts->OnGetFallbackFamily = [](StringView, THtFontStyles, char32_t) { return String(); };
  THtFont* f = fonts->GetFont(u"Liberation Sans", 16, {});
  p.C.DrawString(u"349 \u20BD", {10, 100, 90, 120}, f, THtTextStyle(), 1, -1);
  const std::string s = p.Content();
  EXPECT_EQ(s.find("/F1"), std::string::npos) << s;
  EXPECT_EQ(fonts->Entries().size(), 1u);
}

TEST(PDFCanvas, ClassAnswersAndMeasuring) {
  const THtPDFCanvasClass& cls = PDFCanvasClass();
  std::vector<String> list;
  try {
    cls.GetFonts(list);
    // Reached when nothing was thrown. FAIL records a fatal failure and returns from the test, so
    // it does not end up in the catch below.
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"PDF canvas should be not used for UI");
  }
  // The null font is never needed for an answer: the width is simply 0. Text drawn on this canvas
  // therefore comes with boxes worked out beforehand.
  EXPECT_EQ(cls.MeasureString(u"abc", nullptr, THtTextStyle(), 1, 1, -1), 0);
  EXPECT_EQ(cls.ClassName(), u"THtPDFCanvas");
  // A caller has to expect null here, as this class makes no bitmaps.
  EXPECT_EQ(cls.CreateBitmap(1, 1, false), nullptr);
}

TEST(PDFCanvas, SameImageTwiceIsOneXObject) {
  // A tiny JPEG: 1 x 1 pixel, three components.
  const std::string jpeg = httest::ReadFile(httest::DataPath("pixel.jpg"));
  ASSERT_FALSE(jpeg.empty());
  TPage p;
  THtImagePDF img;
  img.SetData(TBytes(jpeg.begin(), jpeg.end()), false);
  EXPECT_EQ(img.Width, 1);
  p.C.DrawImage(&img, {10, 20, 30, 60}, 1);
  THtImagePDF again;
  // A second image object with equal bytes. It has to be recognised by its content, since the two
  // objects share nothing else.
  again.SetData(TBytes(jpeg.begin(), jpeg.end()), false);
  p.C.DrawImage(&again, {0, 0, 5, 5}, 1);
  p.C.DrawImage(&again, {0, 0, 5, 5}, 0.5f);
  // The box is left, top, right, bottom, so 10 20 30 60 is 20 wide and 40 high. An image fills the
  // unit square with y upwards; the matrix starts at the bottom edge, 60, and scales by -40 to set
  // it upright on the flipped page. Opacity 0.5 is 127.5 of 255 and selects A128.
  EXPECT_EQ(p.Content(), kStart +
                             "q 20 0 0 -40 10 60 cm /Im0  Do Q\rq 5 0 0 -5 0 5 cm /Im0  Do Q\r"
                             "q /A128 gs q 5 0 0 -5 0 5 cm /Im0  Do Q\rQ ");
  EXPECT_EQ(p.C.ImageList()->Count(), 1);
}

// The alphas drawn on a page are its ExtGState resources; a page of opaque colours has none.
TEST(PDFExport, AlphasAreGraphicsStatesOfThePage) {
  const std::string pdf = ExportOne(100, 100, [](THtCanvas& c) {
    // Alpha 0x99 is 153, which names the state A153, and 153 / 255 = 0.6 is written for fills (ca)
    // and strokes (CA) alike. The opaque rectangle after it must not add a second state, so the
    // dictionary closes right behind the first.
    c.FillRectangle(c.GetBrush(0x99008800), 0, 0, 10, 10);
    c.FillRectangle(c.GetBrush(0xFF008800), 0, 0, 10, 10);
  });
  EXPECT_NE(pdf.find("/ExtGState <</A153 <</Type /ExtGState /ca 0.6 /CA 0.6 >>\r\n>>"),
            std::string::npos)
      << pdf;
  EXPECT_EQ(ExportOne(100, 100,
                      [](THtCanvas& c) { c.FillRectangle(c.GetBrush(0xFF008800), 0, 0, 10, 10); })
                .find("ExtGState"),
            std::string::npos);
}

TEST(PDFCanvas, ImagesThatCannotBeWrittenAreLeftOff) {
  TPage p;
  THtImagePDF img;
  // Begins like a BMP file but cannot be decoded. The image must leave no trace, neither a Do
  // operator in the content nor an entry in the image list, since a name without an object would
  // break the page.
  const std::string junk = "BM not really a bitmap";
  img.SetData(TBytes(junk.begin(), junk.end()), false);
  p.C.DrawImage(&img, {10, 20, 30, 60}, 1);
  EXPECT_EQ(p.Content(), kStart);
  EXPECT_EQ(p.C.ImageList()->Count(), 0);
}

TEST(PDFCanvas, LinksAndAnchors) {
  TPage p;
  p.C.DrawLink({0, 0, 100, 40}, u"https://example.com/", false);
  p.C.DrawLink({0, 0, 100, 40}, u"#top", true);
  // The "#top" link adds no annotation, so the list holds just the external one. The assertion
  // guards the index on the next line.
  ASSERT_EQ(p.C.Annotations.size(), 1u);
  const THtPDFAnnotaion& a = p.C.Annotations[0];
  EXPECT_FLOAT_EQ(a.R.Left, 0);
  EXPECT_FLOAT_EQ(a.R.Right, 75);
  // Annotation rectangles are in points from the bottom of the page, outside the page transform,
  // so they are converted separately. The lower edge at pixel 40 becomes 842 - 30 = 812 and is
  // kept in Top, the upper edge 842 in Bottom: Top is the smaller number.
  EXPECT_FLOAT_EQ(a.R.Top, 842 - 0.75f * 40);
  EXPECT_FLOAT_EQ(a.R.Bottom, 842);
  EXPECT_EQ(a.Destination, u"https://example.com/");
  EXPECT_EQ(p.Content(), kStart);
}

TEST(PDFCMapWriter, RangesAndSingleCodes) {
  THtCMap m;
  // A run of codes with consecutive characters: 3, 4 and 5 stand for A, B and C, and one bfrange
  // line covers them.
  m.AddRec(3, 5, 0x41, u"", u"");
  m.AddRec(16, 16, 0x61, u"", u"");
  // A code for more than one character, as with a ligature. The character value is 0 and the text
  // is used instead, written as UTF-16 units: 0066 for f and 0069 for i.
  m.AddRec(17, 17, 0, u"fi", u"");
  std::string out;
  THtPDFWriter w(out);
  WriteToUnicodeCMap(m, w);
  EXPECT_NE(out.find("1 beginbfrange <0003><0005><0041>endbfrange "), std::string::npos) << out;
  EXPECT_NE(out.find("2 beginbfchar <0010><0061><0011><00660069>endbfchar endcmap"),
            std::string::npos)
      << out;
  // rfind with position 0 can match at the very start only, which makes it a test for a prefix.
  EXPECT_EQ(out.rfind("/CIDInit /ProcSet findresource begin 12 dict begin begincmap ", 0), 0u);
}

TEST(PDFExport, FontObjectsAndProgram) {
  const std::string pdf = ExportOne(400, 200, [](THtCanvas& c) {
    THtTextStyle ts;
    ts.Color = 0xFF000000;
    c.DrawString(u"Hello Привет", {10, 10, 200, 30},
                 c.FontCollection->GetFont(u"DejaVu Sans", 14, {}), ts, 1, -1);
    c.DrawString(u"Bold", {10, 40, 200, 60},
                 c.FontCollection->GetFont(u"Times New Roman", 14,
                                           {THtFontStyle::hfsBold, THtFontStyle::hfsItalic}),
                 ts, 1, -1);
  });
  // A subset's name: six capitals, "+" and the family.
  const std::regex subset("/BaseFont /[A-Z]{6}\\+DejaVuSans ");
  // The tag letters are matched as a pattern, not as a value. Spaces are dropped from the family,
  // and a bold italic style follows it after a comma.
  EXPECT_TRUE(std::regex_search(pdf, subset));
  EXPECT_TRUE(std::regex_search(pdf, std::regex("/FontName /[A-Z]{6}\\+TimesNewRoman,BoldItalic ")));
  EXPECT_NE(pdf.find("/Subtype /CIDFontType2 "), std::string::npos);
  // Identity-H together with the identity CIDToGIDMap means that the two-byte codes in the content
  // are the glyph ids of the embedded program. For this reason a subset may not renumber its
  // glyphs.
  EXPECT_NE(pdf.find("/Encoding /Identity-H "), std::string::npos);
  EXPECT_NE(pdf.find("/CIDToGIDMap /Identity "), std::string::npos);
  EXPECT_NE(pdf.find("/CIDSystemInfo 4 0 R "), std::string::npos);
  EXPECT_NE(pdf.find("/FontFile2 "), std::string::npos);
  TPDFDocument doc;
  doc.LoadFromBytes(pdf);
  EXPECT_EQ(doc.PageCount(), 1);
}

// The embedded program keeps the glyphs drawn and what a viewer reads of them: the
// layout tables go, glyphs not drawn keep their ids with no outline and no advance,
// and the character map holds the characters drawn.
TEST(PDFExport, EmbeddedProgramsKeepOnlyWhatThePagesDraw) {
  const std::string pdf = ExportOne(400, 200, [](THtCanvas& c) {
    THtTextStyle ts;
    ts.Color = 0xFF000000;
    c.DrawString(u"Hi Жук", {10, 10, 200, 30}, c.FontCollection->GetFont(u"DejaVu Sans", 14, {}),
                 ts, 1, -1);
  });
  TPDFDocument doc;
  doc.LoadFromBytes(pdf);
  TPDFStreamObject* file = nullptr;
  // The descriptor is looked for by object number, up to 39, and the loop ends with the first
  // program found. dynamic_cast gives null for an object of another type, which passes over the
  // rest.
  for (int32_t n = 1; n < 40 && !file; ++n) {
    auto* d = dynamic_cast<TPDFDictionary*>(ResolvePDFObject(doc.GetObject(n)));
    if (d && d->GetString("Type") == "FontDescriptor")
      file = dynamic_cast<TPDFStreamObject*>(d->GetValue("FontFile2"));
  }
  ASSERT_NE(file, nullptr);
  // A reference into the stream object, which belongs to doc, so doc has to stay alive while it is
  // read.
  const std::string& bytes = file->GetData();
  EXPECT_LT(bytes.size(), 60000u);  // the installed face is over 700 KB
  TOTFFont f;
  f.LoadFromBytes(TBytes(bytes.begin(), bytes.end()));
  for (uint32_t tag : {OTFTag("GPOS"), OTFTag("GSUB"), OTFTag("GDEF"), OTFTag("kern")})
    EXPECT_EQ(f.FindTable(tag), nullptr) << tag;
  ASSERT_TRUE(f.glyf && f.cmap && f.hmtx);
  const uint32_t h = f.cmap->GlyphIndex(u'H'), zhe = f.cmap->GlyphIndex(u'Ж');
  EXPECT_NE(h, 0u);
  EXPECT_NE(zhe, 0u);
  // A character that was not drawn has left the cmap and maps to glyph 0.
  EXPECT_EQ(f.cmap->GlyphIndex(u'A'), 0u);
  EXPECT_GT(f.GetAdvanceWidth(int32_t(h)), 0);
  // A glyph not drawn: "A" of the installed face.
  TOTFFont installed;
  // The subset can no longer tell which glyph "A" was, so the id is taken from the complete face.
  // That works because the ids are the same in both.
  installed.LoadFromBytes(THtFontManager::GetFont(u"DejaVu Sans", {}));
  const uint32_t a = installed.cmap->GlyphIndex(u'A');
  // Guards the index below and shows at the same time that the glyph table was not cut short in
  // front of an unused glyph.
  ASSERT_LT(a, f.glyf->Glyphs.size());
  EXPECT_EQ(f.glyf->Glyphs[a].numberOfContours, 0);
  EXPECT_EQ(f.GetAdvanceWidth(int32_t(a)), 0);
  EXPECT_EQ(h, installed.cmap->GlyphIndex(u'H'));  // ids stay: the pages show them
}

// Our text mode reads our export line by line: each line is placed by cm of its own,
// and a heading came back glued to the paragraph under it.
TEST(PDFExport, TextModeReadsTheExportsLinesApart) {
  const std::string pdf = ExportOne(400, 200, [](THtCanvas& c) {
    THtTextStyle ts;
    ts.Color = 0xFF000000;
    c.DrawString(u"Heading", {10, 10, 200, 34},
                 c.FontCollection->GetFont(u"DejaVu Sans", 20, {THtFontStyle::hfsBold}), ts, 1, -1);
    c.DrawString(u"First line of text", {10, 40, 300, 56},
                 c.FontCollection->GetFont(u"DejaVu Sans", 12, {}), ts, 1, -1);
    c.DrawString(u"second line", {10, 58, 300, 74}, c.FontCollection->GetFont(u"DejaVu Sans", 12, {}),
                 ts, 1, -1);
  });
  TPDFDocument doc;
  doc.LoadFromBytes(pdf);
  // The lines are told apart by their positions alone, as no line end is written into the page.
  // The result has \r between the lines and none after the last.
  doc.SetTextMode(true);
  EXPECT_EQ(httest::U8(doc.AsText()), "Heading\rFirst line of text\rsecond line");
}

TEST(PDFExport, RegisteredAsPDF) {
  RegisterPDFExporter();
  THtPagedExporterClass cls = THtPagedExporter::FindExporter(u"PDF");
  ASSERT_NE(cls, nullptr);
  // What the registry hands out is a factory: calling it creates the exporter whose format is
  // checked.
  EXPECT_EQ(cls()->FileFormat(), u"PDF");
  THtPagedExporter::ClearExporters();
}

namespace {

// Decodes any GIF as a 2 x 2 picture; encodes JPEG through the codecs.
class TGifStub : public IHtImageConverter {
 public:
  // The bytes passed in are ignored, so the test needs no real GIF data behind the header.
  bool DecodeGIF(const TBytes&, std::unique_ptr<THtBitmapData>& Res) override {
    Res = std::make_unique<THtBitmapData>(2, 2, 32);
    Res->Clear(0xFF2040C0);
    return true;
  }
  // The encoding is real, so the signature checked in the test comes from an actual JPEG.
  bool EncodeJPEG(THtBitmapData& B, TBytes& Res) override { return EncodeJPEGBytes(B, Res); }
};

}  // namespace

TEST(PDFCanvas, GifBecomesJpeg) {
  // The length is given because the data holds NUL bytes, at which a plain C string would end: 6
  // for the signature, 7 for the sizes and flags, 1 for the trailer.
  const std::string gif("GIF89a\x02\x00\x02\x00\x00\x00\x00;", 14);
  {
    THtImagePDF img;
    img.SetData(TBytes(gif.begin(), gif.end()), false);
    EXPECT_EQ(img.GetStream(), nullptr);  // no converter: no bytes
    TPage p;
    p.C.DrawImage(&img, {0, 0, 2, 2}, 1);
    EXPECT_EQ(p.Content(), kStart);
  }
  // The converter is needed during SetData only, where the GIF is turned into JPEG bytes that the
  // image keeps. It is taken out again before the first assertion, so that a failing check cannot
  // leave it registered for other tests.
  THtDocumentConverter::RegisterImageConverter(std::make_shared<TGifStub>());
  THtImagePDF img;
  img.SetData(TBytes(gif.begin(), gif.end()), false);
  THtDocumentConverter::UnRegisterImageConverter();
  EXPECT_EQ(img.Format, ifJPEG);
  ASSERT_NE(img.GetStream(), nullptr);
  EXPECT_EQ(img.GetStream()->substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(img.Width, 2);
  TPage p;
  p.C.DrawImage(&img, {0, 0, 4, 4}, 1);
  // The matrix takes the size of the box, 4 by 4, not the 2 by 2 pixels of the picture.
  EXPECT_EQ(p.Content(), kStart + "q 4 0 0 -4 0 4 cm /Im0  Do Q\r");
}

TEST(PDFCanvas, UnderlineIsALineUnderTheBox) {
  TPage p;
  THtFont* f = p.C.FontCollection->GetFont(u"DejaVu Sans", 10, {THtFontStyle::hfsUnderline});
  THtTextStyle ts;
  ts.Color = 0xFF000000;
  ts.DecorationColor = 0xFF0000FF;
  p.C.DrawString(u"a", {1, 2, 30, 14}, f, ts, 1, -1);
  const std::string s = p.Content();
  // The line is stroked after the text object has closed, in the decoration colour and not that of
  // the text. It runs along the bottom of the box, y 14, from its left edge 1 to its right edge
  // 30, however wide the glyph is.
  EXPECT_NE(s.find("Tj ET Q\r0 0 1 RG 1  w 1 14 m 30 14 l S "), std::string::npos) << s;
}

TEST(PDFCanvas, FontFromACollectionIsTheMatchedFace) {
  // Noto Sans CJK KR is face 1 of its collection (fonts-noto-cjk, when installed).
  int32_t face = -1;
  const String file = THtFontManager::GetFontFileName(u"Noto Sans CJK KR", {}, face);
  // Without the collection on the machine there is nothing to compare, so the test is skipped
  // rather than failed. The length is checked first because substr would otherwise get a position
  // past the end.
  if (file.size() < 4 || file.substr(file.size() - 4) != u".ttc") GTEST_SKIP() << "no collection";
  EXPECT_EQ(face, 1);
  const TBytes bytes = PDFFontFile(u"Noto Sans CJK KR", {});
  // Twelve bytes are the header of a font file; the check also covers the four bytes read next.
  ASSERT_GE(bytes.size(), 12u);
  // A font of its own (CFF outlines), whose name table names the Korean face.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "OTTO");
  // Its CFF outlines come as TrueType ones, the file's cmap kept: a program to embed.
  const std::unique_ptr<TOTFFont> font = LoadPDFFontProgram(bytes);
  ASSERT_NE(font, nullptr);
  EXPECT_NE(font->cmap, nullptr);
  EXPECT_NE(font->glyf, nullptr);
  EXPECT_EQ(font->CFF, nullptr);
}
