// CCITT fax decoding judged by outside encoders: bilevel pictures written as PBM,
// encoded by libtiff (tiffcp -c g4 / g3 / g3:2d, with and without fill bits) and by
// netpbm's pbmtog3; the raw strips, decoded with the parameters the TIFF gives,
// must equal the PBM rows. A G4 TIFF wrapped into a PDF by img2pdf must render
// in pdftoppm as we decode its image stream.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <random>
#include <string>
#include <vector>

#include "pdf/syntax/pdf_ccitt.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "test_util.h"

using namespace ht;
using namespace httest;

namespace {

struct TPicture {
  std::string Name;
  int W, H;
  std::string Rows;  // PBM rows: 1 = black, (W + 7) / 8 bytes each
};

TPicture Make(const std::string& Name, int W, int H, int Kind) {
  TPicture p{Name, W, H, std::string(size_t((W + 7) / 8) * size_t(H), '\0')};
  std::mt19937 r(uint32_t(W * 31 + H + Kind));
  const int rb = (W + 7) / 8;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      bool black = false;
      switch (Kind) {
        case 0:  // text-like: words of strokes on lines
          black = (y % 24) > 6 && (y % 24) < 18 && ((x / 9) % 7 != 0) && ((x + y / 3) % 5 < 2 || (y % 24) == 12);
          break;
        case 1:
          black = r() % 3 == 0;
          break;
        case 2:
          black = false;
          break;
        default:
          black = true;
      }
      if (black) p.Rows[size_t(y) * rb + size_t(x / 8)] |= char(0x80 >> (x % 8));
    }
  return p;
}

std::string WritePBM(const TPicture& P) {
  return TempFile(P.Name + ".pbm", "P4\n" + std::to_string(P.W) + " " + std::to_string(P.H) + "\n" + P.Rows);
}

std::string Decode(std::string Data, int K, int Columns, int Rows, bool BlackIs1, bool Align) {
  TPDFCCITTFaxDecoder d(K, Columns, Rows, BlackIs1, Align);
  d.Decode(Data);
  return Data;
}

// The strips of a CCITT TIFF decoded with the parameters its tags give.
std::string DecodeTIFF(const std::string& Path, int& Strips) {
  TIFF* t = TIFFOpen(Path.c_str(), "r");
  if (!t) return "no tiff";
  uint32_t w = 0, h = 0, rps = 0, opts = 0;
  uint16_t comp = 0, photo = 0, fill = 1;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rps);
  TIFFGetField(t, TIFFTAG_COMPRESSION, &comp);
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photo);
  TIFFGetFieldDefaulted(t, TIFFTAG_FILLORDER, &fill);
  if (comp == COMPRESSION_CCITTFAX3) TIFFGetField(t, TIFFTAG_GROUP3OPTIONS, &opts);
  const int k = comp == COMPRESSION_CCITTFAX4 ? -1 : (opts & GROUP3OPT_2DENCODING) ? 4 : 0;
  const bool align = opts & GROUP3OPT_FILLBITS;
  std::string out;
  Strips = int(TIFFNumberOfStrips(t));
  for (tstrip_t s = 0; s < TIFFNumberOfStrips(t); ++s) {
    const tmsize_t n = tmsize_t(TIFFRawStripSize(t, s));
    std::string raw(size_t(n), '\0');
    TIFFReadRawStrip(t, s, raw.data(), n);
    const uint32_t rows = std::min(rps, h - s * rps);
    out += Decode(raw, k, int(w), int(rows), photo == PHOTOMETRIC_MINISWHITE, align);
  }
  TIFFClose(t);
  return out;
}

std::vector<TPicture> Pictures() {
  std::vector<TPicture> v;
  const char* kinds[] = {"text", "noise", "white", "black"};
  for (int w : {1, 7, 1728, 2481})
    for (int k = 0; k < 4; ++k) v.push_back(Make(std::string(kinds[k]) + std::to_string(w), w, w > 100 ? 97 : 40, k));
  // Scans at 200 and 300 dpi: a strip of an A4 page of text.
  v.push_back(Make("text200dpi", 1728, 300, 0));
  v.push_back(Make("text300dpi", 2481, 400, 0));
  return v;
}

}  // namespace

TEST(PDFCCITTOracle, LibtiffStripsDecodeToThePBMRows) {
  const char* codings[] = {"g4", "g3", "g3:2d", "g3:fill", "g3:2d:fill"};
  for (const TPicture& p : Pictures()) {
    const std::string pbm = WritePBM(p);
    for (int white = 0; white < 2; ++white) {
      const std::string plain = TempDir() + p.Name + (white ? "w" : "b") + ".tif";
      int status = 0;
      RunCommand(std::string("pnmtotiff -none") + (white ? " -miniswhite" : " -minisblack") + " " + pbm + " > " + plain +
                     " 2>/dev/null",
                 &status);
      ASSERT_EQ(status, 0) << p.Name;
      for (const char* c : codings) {
        std::string tif = plain + "." + c + ".tif";
        for (char& ch : tif) if (ch == ':') ch = '_';
        RunCommand(std::string("tiffcp -r 64 -c ") + c + " " + plain + " " + tif, &status);
        ASSERT_EQ(status, 0) << p.Name << " " << c;
        int strips = 0;
        std::string got;
        try {
          got = DecodeTIFF(tif, strips);
        } catch (const std::exception& e) {
          got = e.what();
        }
        EXPECT_TRUE(got == p.Rows) << p.Name << " " << c << (white ? " min-is-white" : " min-is-black") << " strips "
                                   << strips << " got " << got.size() << " bytes of " << p.Rows.size();
      }
    }
  }
}

TEST(PDFCCITTOracle, Pbmtog3DecodesToThePBMRows) {
  for (const TPicture& p : Pictures()) {
    const std::string pbm = WritePBM(p);
    int status = 0;
    const std::string g3 = RunCommand("pbmtog3 -nofixedwidth " + pbm + " 2>/dev/null", &status);
    ASSERT_EQ(status, 0) << p.Name;
    std::string got;
    try {
      got = Decode(g3, 0, p.W, 0, true, false);
    } catch (const std::exception& e) {
      got = e.what();
    }
    EXPECT_TRUE(got == p.Rows) << p.Name << " got " << got.size() << " of " << p.Rows.size();
    // With Rows given the same.
    EXPECT_TRUE(Decode(g3, 0, p.W, p.H, true, false) == p.Rows) << p.Name;
  }
}

TEST(PDFCCITTOracle, Img2pdfPagesRenderAsWeDecode) {
  for (const TPicture& p : {Make("page_text", 1728, 300, 0), Make("page_noise", 301, 120, 1)}) {
    const std::string pbm = WritePBM(p);
    const std::string plain = TempDir() + p.Name + ".tif", g4 = TempDir() + p.Name + "g4.tif",
                      pdf = TempDir() + p.Name + ".pdf";
    int status = 0;
    RunCommand("pnmtotiff -none -miniswhite " + pbm + " > " + plain + " 2>/dev/null && tiffcp -c g4 -r 100000 " +
                   plain + " " + g4 + " && tiffset -s 282 72 " + g4 + " && tiffset -s 283 72 " + g4 +
                   " && tiffset -s 296 2 " + g4 + " && img2pdf " + g4 + " -o " + pdf,
               &status);
    ASSERT_EQ(status, 0) << p.Name;
    // Our decoding of the image stream, with the DecodeParms img2pdf wrote.
    TPDFDocument doc;
    doc.LoadFromFile(pdf);
    std::string ours;
    for (int n = 1; n < 20 && ours.empty(); ++n) {
      auto* io = dynamic_cast<TPDFIndirectObject*>(doc.GetObject(n));
      auto* s = io ? dynamic_cast<TPDFStreamObject*>(io->Value.get()) : nullptr;
      if (!s || !s->Dictionary || s->Dictionary->GetString("Filter").find("CCITTFax") == std::string::npos) continue;
      TPDFCCITTFaxDecoder d(s->Dictionary->GetValue("DecodeParms"));
      ours = s->GetData();
      d.Decode(ours);
      if (!d.BlackIs1)
        for (char& c : ours) c = char(~c);  // 1 = black, as PBM
      const int rb = (p.W + 7) / 8;
      for (size_t y = 0; y < ours.size() / size_t(rb); ++y)  // pad bits as the PBM has them
        if (p.W % 8) ours[y * rb + rb - 1] &= char(0xFF << (8 - p.W % 8));
    }
    ASSERT_FALSE(ours.empty()) << p.Name;
    // Rendered at four times the image's resolution (pdftoppm's scaler shifts pixels
    // at one to one); the centre of each 4 x 4 block is the image pixel.
    const std::string out = TempDir() + p.Name + "_render";
    RunCommand("pdftoppm -gray -r 288 " + pdf + " " + out + " && cat " + out + "-1.pgm > " + out + ".pgm", &status);
    ASSERT_EQ(status, 0);
    const std::string rendered = ReadFile(out + ".pgm");
    const std::string header = "P5\n" + std::to_string(4 * p.W) + " " + std::to_string(4 * p.H) + "\n255\n";
    ASSERT_EQ(rendered.substr(0, header.size()), header) << p.Name;
    const int rb = (p.W + 7) / 8;
    std::string sampled(ours.size(), '\0');
    for (int y = 0; y < p.H; ++y)
      for (int x = 0; x < p.W; ++x)
        if (uint8_t(rendered[header.size() + size_t(4 * y + 2) * size_t(4 * p.W) + size_t(4 * x + 2)]) < 128)
          sampled[size_t(y) * rb + size_t(x / 8)] |= char(0x80 >> (x % 8));
    EXPECT_TRUE(sampled == ours) << p.Name;
    EXPECT_TRUE(ours == p.Rows) << p.Name;
  }
}
