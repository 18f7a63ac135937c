// The PDF export judged by outside tools: qpdf --check finds nothing in the files;
// pdfinfo reads the page size; pdffonts lists the fonts as embedded CID TrueType with
// ToUnicode maps; pdftotext gives the text back; the font programs open in fontTools
// with the source outlines and widths, and pass ots-sanitize; pdfimages lists each
// picture once, a PNG with its soft mask; pikepdf reads the link annotation.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>

#include "canvas/document_converter.h"
#include "canvas/image_codecs.h"
#include "canvas/meta_canvas.h"
#include "canvas/test_canvas.h"
#include "pdf/writer/pdf_canvas.h"
#include "pdf/writer/pdf_export.h"
#include "test_util.h"

using namespace ht;

namespace {

// The shell's own lookup exits with 0 when the tool is on the path. Tests call this first and skip
// themselves, so a machine without the tool reports a skip and not a failure.
bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// PNG and JPEG through the image codecs, as the image converter of the program does.
class TCodecConverter : public IHtImageConverter {
 public:
  bool DecodePNG(const TBytes& Data, std::unique_ptr<THtBitmapData>& Res) override {
    // The view only borrows the bytes of Data; nothing is copied for the call.
    return DecodePNGBytes(std::string_view(reinterpret_cast<const char*>(Data.data()), Data.size()),
                          Res);
  }
  bool EncodeJPEG(THtBitmapData& B, TBytes& Res) override { return EncodeJPEGBytes(B, Res); }
  bool EncodePNG(THtBitmapData& B, TBytes& Res) override { return EncodePNGBytes(B, Res); }
};

// Draw does not paint into the PDF directly: its calls are recorded by a meta canvas, and the
// recording is then played into the export as a single page. W and H are pixels. Whatever Draw
// refers to, such as an image, has to live until this function returns.
std::string ExportPages(int32_t W, int32_t H, const std::function<void(THtCanvas&)>& Draw) {
  UseTestCanvasClass();
  std::unique_ptr<THtFontCollection> fonts = TestCanvasClass().CreateFontCollection();
  THtMetaCanvas m;
  // The canvas gets a bare pointer while the unique_ptr above keeps ownership. Being declared
  // before the canvas, the collection is destroyed after it.
  m.FontCollection = fonts.get();
  THtCanvasScene s;
  s.Init({0, 0, W, H}, nullptr);
  m.BeginScene(s);
  Draw(m);
  m.EndScene();
  THtPDFExport e;
  e.RenderPage(*m.Meta(), W, H);
  std::string out;
  e.SavetoStream(out);
  return out;
}

// Takes three signs together: the exit status, the sentence qpdf prints for a sound file, and the
// absence of any warning. The tool's whole output is shown when one of them fails.
void ExpectQpdfClean(const std::string& Path) {
  int status = 0;
  const std::string out = httest::RunCommand("qpdf --check '" + Path + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("No syntax or stream encoding errors found"), std::string::npos) << out;
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
}

// Both strings are drawn by TextPdf and expected back from pdftotext, so a change here alters the
// two sides together. The Cyrillic one shows that the mapping back to Unicode works beyond ASCII.
const char16_t kLatin[] = u"Quick brown fox 0123";
const char16_t kCyrillic[] = u"Съешь же ещё мягких булок";

std::string TextPdf() {
  // 816 x 1056 pixels at 0.75 point each make the 612 x 792 points that PageSizeAndFonts looks
  // for. The order of the DrawString calls matters as well, because that test expects the lines of
  // text in the same order.
  return ExportPages(816, 1056, [](THtCanvas& c) {
    THtTextStyle ts;
    ts.Color = 0xFF000000;
    THtFont* dejavu = c.FontCollection->GetFont(u"DejaVu Sans", 16, {});
    THtFont* dejavuBig = c.FontCollection->GetFont(u"DejaVu Sans", 24, {});
    THtFont* liberation = c.FontCollection->GetFont(u"Liberation Sans", 16, {});
    THtFont* times = c.FontCollection->GetFont(u"Times New Roman", 16,
                                               {THtFontStyle::hfsBold, THtFontStyle::hfsItalic});
    c.DrawString(kLatin, {40, 40, 600, 60}, dejavu, ts, 1, -1);
    c.DrawString(kCyrillic, {40, 80, 600, 100}, dejavu, ts, 1, -1);
    c.DrawString(kLatin, {40, 120, 600, 150}, dejavuBig, ts, 1, -1);
    c.DrawString(kLatin, {40, 170, 600, 190}, liberation, ts, 1, -1);
    c.DrawString(kCyrillic, {40, 210, 600, 230}, liberation, ts, 1, -1);
    c.DrawString(u"Times", {40, 250, 600, 270}, times, ts, 1, -1);
  });
}

}  // namespace

// The PDF comes from the test data and not from ExportPages, so a failure here concerns the stored
// file or the qpdf run, not a fresh export.
TEST(PDFExportOracle, QpdfFindsNothingInTheGoldenFile) {
  if (!Have("qpdf")) GTEST_SKIP() << "qpdf not installed";
  ExpectQpdfClean(httest::DataPath("empty_page.pdf"));
}

TEST(PDFExportOracle, PageSizeAndFonts) {
  for (const char* t : {"qpdf", "pdfinfo", "pdffonts", "pdftotext"})
    if (!Have(t)) GTEST_SKIP() << t << " not installed";
  const std::string path = httest::TempFile("text.pdf", TextPdf());
  ExpectQpdfClean(path);
  const std::string info = httest::RunCommand("pdfinfo '" + path + "'");
  EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
  const std::string fonts = httest::RunCommand("pdffonts '" + path + "'");
  // name, type, encoding, emb, sub, uni
  // Subsets: six capitals and "+" before the family.
  for (const char* name : {"+DejaVuSans ", "+LiberationSans ", "+TimesNewRoman,BoldItalic "}) {
    // The match starts at the plus sign, so the tag takes the six characters before it and the
    // newline of the previous row stands at at - 7. The check for at least 7 keeps that unsigned
    // subtraction from wrapping round.
    const size_t at = fonts.find(name);
    ASSERT_NE(at, std::string::npos) << name << "\n" << fonts;
    ASSERT_GE(at, 7u);
    EXPECT_EQ(fonts[at - 7], '\n') << fonts;
    for (size_t i = at - 6; i < at; ++i) EXPECT_TRUE(std::isupper(uint8_t(fonts[i]))) << fonts;
    // The row starts at at - 6, so its length is the distance from the plus sign to the newline,
    // plus 6.
    const std::string line = fonts.substr(at - 6, fonts.find('\n', at) - at + 6);
    EXPECT_NE(line.find("CID TrueType"), std::string::npos) << line;
    EXPECT_NE(line.find("Identity-H"), std::string::npos) << line;
    EXPECT_NE(line.find("yes yes yes"), std::string::npos) << line;  // emb, sub, uni
  }
  // Two sizes of DejaVu Sans: one font.
  size_t count = 0;
  // The space after the name keeps a styled face, which would go on with a comma, out of the
  // count.
  for (size_t p = fonts.find("+DejaVuSans "); p != std::string::npos;
       p = fonts.find("+DejaVuSans ", p + 1))
    ++count;
  EXPECT_EQ(count, 1u) << fonts;
  const std::string text = httest::RunCommand("pdftotext -raw -enc UTF-8 '" + path + "' -");
  // The form feed at the end is what pdftotext writes after a page.
  const std::string expected = httest::U8(kLatin) + "\n" + httest::U8(kCyrillic) + "\n" +
                               httest::U8(kLatin) + "\n" + httest::U8(kLatin) + "\n" +
                               httest::U8(kCyrillic) + "\nTimes\n\f";
  EXPECT_EQ(text, expected);
}

// The Python script gets the PDF, a directory and the source file of each font to compare with. A
// line of its output starting with "ok" ends in the path of a font file, which is then given to
// ots-sanitize. TextPdf also uses Times New Roman, but no source is passed for it, so two fonts
// are expected and not three.
TEST(PDFExportOracle, FontProgramsKeepOutlinesAndWidths) {
  for (const char* t : {"ots-sanitize", "qpdf"})
    if (!Have(t)) GTEST_SKIP() << t << " not installed";
  const std::string path = httest::TempFile("fonts.pdf", TextPdf());
  int status = 0;
  const std::string out = httest::RunCommand(
      std::string(httest::Python()) + " " + httest::DataPath("pdf_font_check.py") + " '" + path +
          "' '" + httest::TempDir() +
          "' DejaVuSans=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" +
          " LiberationSans=/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf 2>&1",
      &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  size_t fonts = 0;
  // The first search can match at the very start of the output, where no newline comes before.
  // Later ones match the newline itself, so p then stands one character before the row, and the
  // (out[p] == '\n') terms below skip it and shorten the length by one.
  for (size_t p = out.find("ok "); p != std::string::npos; p = out.find("\nok ", p + 1)) {
    ++fonts;
    const size_t nl = out.find('\n', p + 1);
    const std::string line = out.substr(p + (out[p] == '\n'), nl - p - (out[p] == '\n'));
    // The path is taken as the text after the last space, so a directory with a space in its name
    // would cut it short.
    const std::string file = line.substr(line.rfind(' ') + 1);
    int st = 0;
    const std::string ots = httest::RunCommand("ots-sanitize '" + file + "' 2>&1", &st);
    EXPECT_EQ(st, 0) << line << "\n" << ots;
  }
  // Without this count, output with no "ok" row would skip the loop and pass.
  EXPECT_EQ(fonts, 2u) << out;
}

TEST(PDFExportOracle, ImagesOnceAndPngWithSoftMask) {
  for (const char* t : {"qpdf", "pdfimages"})
    if (!Have(t)) GTEST_SKIP() << t << " not installed";
  THtDocumentConverter::RegisterImageConverter(std::make_shared<TCodecConverter>());
  // A 4 x 3 PNG with alpha.
  THtBitmapData bmp(4, 3, 32);
  // Alpha rises by column as 0, 60, 120, 180 over one constant colour, so no pixel is fully opaque
  // and the picture cannot do without its mask.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) bmp.SetPixel(x, y, uint32_t(((x * 60) << 24) | 0x00FF8000));
  TBytes png;
  ASSERT_TRUE(EncodePNGBytes(bmp, png));
  const std::string jpeg = httest::ReadFile(httest::DataPath("pixel.jpg"));
  // The recording refers to the images until it is played.
  auto j = THtImage::CreateFromBytes(TBytes(jpeg.begin(), jpeg.end()));
  j->Width = j->Height = 1;
  auto pi = THtImage::CreateFromBytes(png);
  pi->Width = 4;
  pi->Height = 3;
  // The JPEG is drawn twice from the same THtImage, which is what lets the object numbers be
  // compared below.
  const std::string pdf = ExportPages(300, 200, [&](THtCanvas& c) {
    c.DrawImage(j.get(), {10, 10, 50, 50}, 1);
    c.DrawImage(j.get(), {60, 10, 100, 50}, 1);
    c.DrawImage(pi.get(), {10, 60, 90, 120}, 1);
    c.DrawLink({10, 130, 110, 150}, u"https://example.com/a", false);
  });
  // The converter is registered for the class as a whole, not for one export. It is taken away
  // only after ExportPages has returned, since the recording is played inside that call.
  THtDocumentConverter::UnRegisterImageConverter();
  const std::string path = httest::TempFile("images.pdf", pdf);
  ExpectQpdfClean(path);
  const std::string list = httest::RunCommand("pdfimages -list '" + path + "'");
  // Header lines, then one line per image drawn: the JPEG twice (one object), the PNG
  // as an image and its smask.
  std::vector<std::string> rows;
  size_t p = 0;
  // Skips the two header lines. If a newline is missing, npos + 1 wraps to 0, so empty output
  // leaves no rows and fails the count below with the output shown.
  for (int i = 0; i < 2; ++i) p = list.find('\n', p) + 1;
  while (p < list.size()) {
    const size_t nl = list.find('\n', p);
    rows.push_back(list.substr(p, nl - p));
    p = nl == std::string::npos ? list.size() : nl + 1;
  }
  ASSERT_EQ(rows.size(), 4u) << list;
  // Splits at runs of blanks, so the padding of the table does not matter. Counted from 0, word 2
  // is the type, 3 the width, 8 the encoding and 10 the object number.
  auto words = [](const std::string& s) {
    std::vector<std::string> w;
    std::istringstream in(s);
    for (std::string x; in >> x;) w.push_back(x);
    return w;
  };
  // Indexing four rows relies on the ASSERT_EQ above, which leaves the test when the count
  // differs.
  const auto r0 = words(rows[0]), r1 = words(rows[1]), r2 = words(rows[2]), r3 = words(rows[3]);
  EXPECT_EQ(r0[2], "image");
  EXPECT_EQ(r0[8], "jpeg");
  EXPECT_EQ(r0[10], r1[10]) << list;  // the same object
  EXPECT_EQ(r2[2], "image");
  EXPECT_EQ(r2[3], "4");
  EXPECT_EQ(r3[2], "smask");
  EXPECT_NE(r0[10], r2[10]);
  // The link.
  const std::string py =
      "import pikepdf,sys\n"
      "d=pikepdf.open(sys.argv[1])\n"
      "p=d.pages[0]\n"
      "for a in p.Annots:\n"
      "  print(a.Subtype, list(a.Border), a.A.S, a.A.URI)\n";
  const std::string script = httest::TempFile("annots.py", py);
  const std::string annots =
      httest::RunCommand(std::string(httest::Python()) + " " + script + " '" + path + "' 2>&1");
  // The whole output is compared, so a second annotation on the page would fail too, and a Python
  // error would show up in the message because stderr is included.
  EXPECT_EQ(annots, "/Link [0, 0, 1] /URI https://example.com/a\n");
}
