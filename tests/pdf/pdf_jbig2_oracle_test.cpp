// JBIG2 decoding judged by jbig2dec: streams made by the test encoder (generic
// regions of every template with nominal and moved AT pixels, with and without
// TPGDON; a globals symbol dictionary with page text regions, with SDREFAGG and
// SBREFINE, for every REFCORNER, transposed and not) are given to jbig2dec as a
// globals file and a page file; its PBM must equal our page pixel for pixel.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pdf/jbig2_test_encoder.h"
#include "pdf/syntax/pdf_jbig2.h"
#include "test_util.h"

using namespace ht;
using namespace httest;
using namespace jbig2test;

namespace {

// Our page as PBM rows (1 = black).
std::string OursAsPBM(const std::string& Page, const std::string& Globals, int W, int H) {
  // Decode pads each row to four bytes, PBM to one, so each row is cut from the longer stride: at
  // W = 130 the stride is 20 bytes and 17 of them are kept.
  const std::string out = TJBIG2Image::Decode(Page, Globals);
  const size_t stride = ((size_t(W) + 7) / 8 + 3) / 4 * 4, rb = (size_t(W) + 7) / 8;
  std::string rows;
  for (int y = 0; y < H; ++y) {
    std::string r = out.substr(size_t(y) * stride, rb);
    for (char& c : r) c = char(~c);
    // Clears the pad bits, since the comparison is over whole bytes. At W = 61 the last byte holds
    // five pixels and the mask 0xFF << 3 keeps just those.
    if (W % 8) r.back() = char(r.back() & (0xFF << (8 - W % 8)));
    rows += r;
  }
  // The header has to match jbig2dec's byte for byte, because the two files are compared as whole
  // strings.
  return "P4\n" + std::to_string(W) + " " + std::to_string(H) + "\n" + rows;
}

// Name goes into the temporary file names, so the tests number their cases to keep one case from
// reading another's output. A failing exit status is recorded together with the tool's messages,
// and the output file is still read afterwards.
std::string Jbig2dec(const std::string& Name, const std::string& Page, const std::string& Globals) {
  const std::string page = TempFile(Name + ".page.jb2", Page), out = TempDir() + Name + ".pbm";
  std::string cmd = "jbig2dec -q -t pbm -o " + out + " ";
  // One file: an embedded stream without globals (-e); two: globals and page.
  cmd += Globals.empty() ? "-e " : TempFile(Name + ".globals.jb2", Globals) + " ";
  int status = 0;
  const std::string log = RunCommand(cmd + page + " 2>&1", &status);
  EXPECT_EQ(status, 0) << Name << ": " << log;
  return ReadFile(out);
}

// About a third of the pixels are black. The seed fixes the picture, so a mismatch can be
// reproduced.
TPic Noise(int W, int H, uint32_t Seed) {
  std::mt19937 r(Seed);
  TPic p(W, H);
  for (auto& v : p.P) v = r() % 3 == 0;
  return p;
}

// Blocks of 5 x 7 pixels, with rows 0 to 2 of every eleven blank. Many rows therefore equal the
// one above, which is the case TPGDON codes with a single decision; Noise hardly ever has such
// rows.
TPic Shapes(int W, int H) {
  TPic p(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) p.Set(x, y, ((x / 5 + y / 7) % 3 == 0 && y % 11 > 2) ? 1 : 0);
  return p;
}

// Kind 0 is a left column with a bottom row, 1 is diagonal stripes, and other values give a cross.
// Kind 0 has no mirror symmetry, so a flipped glyph shows up as a mismatch.
TPic Glyph(int W, int H, int Kind) {
  TPic p(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      p.Set(x, y, Kind == 0 ? (x == 0 || y == H - 1) : Kind == 1 ? (x + y) % 3 == 0 : (x == W / 2 || y == H / 2));
  return p;
}

}  // namespace

TEST(PDFJBIG2Oracle, GenericRegionsMatchJbig2dec) {
  // Rows go in pairs by template, nominal pixels first and moved ones second: 0 and 1 for template
  // 0, 2 and 3 for template 1, and so on. Template 0 has four x, y pairs, the others one, with the
  // rest zero.
  const int8_t at[][8] = {{3, -1, -3, -1, 2, -2, -2, -2}, {4, -2, -4, -1, 1, -3, -3, -2}, {3, -1}, {-2, -2},
                          {2, -1},                        {-3, -2},                        {2, -1}, {-5, 0}};
  // Template 1 without TPGDON, and moved pixels of template 0 without it, are left out because our
  // decoder refuses them; pdf_jbig2_test.cpp checks those refusals.
  struct {
    int T, AT;
    bool TPGDON;
  } cases[] = {{0, 0, false}, {0, 0, true}, {0, 1, true}, {1, 2, true}, {1, 3, true}, {2, 4, false},
               {2, 4, true},  {2, 5, true}, {3, 6, false}, {3, 7, false}, {3, 7, true}};
  int n = 0;
  // The picture list is built once per case and n grows by two in it, so the noise seeds are 0, 2,
  // 4 and so on. Neither width, 61 or 130, is a multiple of 8, which brings the pad bits into
  // play.
  for (const auto& c : cases)
    for (const TPic& pic : {Noise(61, 33, uint32_t(n)), Shapes(130, 57)}) {
      const std::string page = PageInfo(0, uint32_t(pic.W), uint32_t(pic.H)) +
                               GenericRegion(1, pic, 0, 0, c.T, at[c.AT], c.TPGDON) + Segment(2, 49, {}, "");
      const std::string name = "generic" + std::to_string(n++);
      EXPECT_EQ(OursAsPBM(page, "", pic.W, pic.H), Jbig2dec(name, page, ""))
          << name << " template " << c.T << " TPGDON " << c.TPGDON;
    }
}

TEST(PDFJBIG2Oracle, TextRegionsOverGlobalSymbolsMatchJbig2dec) {
  const int8_t nominal0[8] = {3, -1, -3, -1, 2, -2, -2, -2}, nominal2[8] = {2, -1};
  const std::vector<TPic> glyphs = {Glyph(5, 7, 0), Glyph(6, 7, 1), Glyph(4, 9, 2)};
  std::vector<TNewSymbol> news;
  std::vector<const TPic*> syms;
  // syms keeps pointers into glyphs, so that vector must not change or go away while regions are
  // being encoded.
  for (const TPic& g : glyphs) news.push_back({g}), syms.push_back(&g);
  const std::vector<TPic> refined = {Glyph(5, 7, 1), Glyph(6, 7, 2), Glyph(4, 9, 0)};
  int n = 0;
  for (int refAgg = 0; refAgg < 2; ++refAgg) {
    std::string globals;
    std::vector<const TPic*> dictSyms = syms;
    if (!refAgg) {
      globals = SymbolDictionary(1, {}, {}, news, 0, nominal0, false);
    } else {
      std::vector<TNewSymbol> refs = {{refined[0], 0, 0, 0}, {refined[1], 1, 1, 0}, {refined[2], 2, 0, -1}};
      globals = SymbolDictionary(1, {}, {}, news, 2, nominal2, false) +
                SymbolDictionary(2, {1}, syms, refs, 2, nominal2, true);
      // The text region will refer to segment 2 alone, so symbol ids 0 to 2 now mean the refined
      // bitmaps. dictSyms must follow, or the encoder would work from other pictures than the
      // decoder.
      dictSyms = {&refined[0], &refined[1], &refined[2]};
    }
    for (int transposed = 0; transposed < 2; ++transposed)
      for (int corner = 0; corner < 4; ++corner)
        for (int refine = 0; refine < 2; ++refine) {
          TTextRegionSpec s;
          s.W = 40, s.H = 30, s.X = 3, s.Y = 2;
          s.RefCorner = corner;
          s.Transposed = transposed;
          s.Refine = refine;
          // A copy of symbol 1 with one pixel flipped, the target of the refined instance. The
          // strips hold its address, so it has to outlive the TextRegion call.
          TPic changed = *dictSyms[1];
          changed.Set(2, 3, !changed.At(2, 3));
          // Instances of a strip share a position across the strip: y = 2 for the first pair here,
          // x = 2 when transposed. The paired glyphs are also equally high (7) or equally wide
          // (5), so they stay aligned whichever corner is the reference.
          if (!transposed)
            s.Strips = {{{0, 1, 2}, {1, 8, 2, refine ? &changed : nullptr}}, {{2, 20, 0}}, {{1, 4, 15}}};
          else
            s.Strips = {{{0, 2, 1}, {0, 2, 10}}, {{1, 12, 3, refine ? &changed : nullptr}}, {{2, 20, 4}}, {{0, 27, 16}}};
          const std::vector<uint32_t> referred = {uint32_t(refAgg ? 2 : 1)};
          const std::string page =
              PageInfo(3, 46, 34) + TextRegion(4, 6, referred, dictSyms, s) + Segment(5, 49, {}, "");
          const std::string name = "text" + std::to_string(n++);
          EXPECT_EQ(OursAsPBM(page, globals, 46, 34), Jbig2dec(name, page, globals))
              << name << " refagg " << refAgg << " transposed " << transposed << " corner " << corner
              << " refine " << refine;
        }
  }
}

// Checks the decoder inside a real PDF: pikepdf wraps the streams as an image, pdftoppm renders
// it, and the result is compared pixel by pixel with our rows. The globals file is empty for the
// generic case, and the script then sets no DecodeParms.
TEST(PDFJBIG2Oracle, PikepdfImagesRenderAsWeDecode) {
  const int8_t nominal0[8] = {3, -1, -3, -1, 2, -2, -2, -2};
  const TPic glyph = Glyph(6, 7, 1);
  std::vector<TNewSymbol> news = {{glyph}};
  std::vector<const TPic*> syms = {&glyph};
  TTextRegionSpec s;
  s.W = 50, s.H = 20;
  s.Strips = {{{0, 2, 3}, {0, 12, 3}}, {{0, 30, 10}}};
  const TPic noise = Noise(50, 20, 11);
  struct {
    const char* Name;
    std::string Globals, Page;
  } cases[] = {
      {"pdfgeneric", "", PageInfo(0, 50, 20) + GenericRegion(1, noise, 0, 0, 0, nominal0, false)},
      {"pdftext", SymbolDictionary(1, {}, {}, news, 0, nominal0, false), PageInfo(2, 50, 20) + TextRegion(3, 6, {1}, syms, s)},
  };
  for (const auto& c : cases) {
    const std::string page = TempFile(std::string(c.Name) + ".page", c.Page);
    const std::string globals = TempFile(std::string(c.Name) + ".globals", c.Globals);
    const std::string pdf = TempDir() + c.Name + ".pdf";
    const std::string script =
        "import pikepdf,sys\n"
        "pdf=pikepdf.new()\n"
        "page=open(sys.argv[1],'rb').read(); g=open(sys.argv[2],'rb').read()\n"
        "d=pikepdf.Dictionary(Type=pikepdf.Name.XObject,Subtype=pikepdf.Name.Image,Width=50,Height=20,"
        "ColorSpace=pikepdf.Name.DeviceGray,BitsPerComponent=1,Filter=pikepdf.Name.JBIG2Decode)\n"
        "img=pikepdf.Stream(pdf,page,d)\n"
        "if g: img.DecodeParms=pikepdf.Dictionary(JBIG2Globals=pikepdf.Stream(pdf,g))\n"
        "p=pdf.add_blank_page(page_size=(50,20))\n"
        "p.Resources=pikepdf.Dictionary(XObject=pikepdf.Dictionary(Im0=img))\n"
        "p.Contents=pikepdf.Stream(pdf,b'q 50 0 0 20 0 0 cm /Im0 Do Q')\n"
        "pdf.save(sys.argv[3])\n";
    const std::string py = TempFile(std::string(c.Name) + ".py", script);
    int status = 0;
    const std::string log = RunCommand(std::string(Python()) + " " + py + " " + page + " " + globals + " " + pdf + " 2>&1", &status);
    ASSERT_EQ(status, 0) << log;
    const std::string out = TempDir() + c.Name + "_render";
    // At 288 dpi a point is four pixels, so the 50 x 20 page becomes 200 x 80, as the header check
    // below demands. The copy gives the numbered output a fixed name.
    RunCommand("pdftoppm -gray -r 288 " + pdf + " " + out + " && cat " + out + "-1.pgm > " + out + ".pgm", &status);
    ASSERT_EQ(status, 0);
    const std::string rendered = ReadFile(out + ".pgm");
    const std::string header = "P5\n200 80\n255\n";
    ASSERT_EQ(rendered.substr(0, header.size()), header) << c.Name;
    // Our rows: 0 = black after the decoder's inversion.
    const std::string ours = TJBIG2Image::Decode(c.Page, c.Globals);
    // 50 pixels take 7 bytes, padded to 8.
    const size_t stride = 8;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 50; ++x) {
        const bool black = !((uint8_t(ours[size_t(y) * stride + size_t(x / 8)]) >> (7 - x % 8)) & 1);
        // Samples inside the 4 x 4 block of each image pixel, away from its edges. For x = 10, y =
        // 3 that is row 14, column 42, or byte 2842 after the header.
        const bool shown = uint8_t(rendered[header.size() + size_t(4 * y + 2) * 200 + size_t(4 * x + 2)]) < 128;
        ASSERT_EQ(black, shown) << c.Name << " at " << x << "," << y;
      }
  }
}
