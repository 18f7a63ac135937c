/*
 * Checks the JBIG2 decoder against streams built in memory by the test encoder, with no outside
 * program involved. Most tests join a page information segment with region segments, run them
 * through DecodeCase, and compare the bytes with Expected, which puts a picture into the decoder's
 * output form. Symbol dictionaries are mostly passed separately as globals, and their segment
 * numbers must match those the text regions refer to. Two tests go below the stream level and
 * compare two routes to the same pixels: the generic region decoder with its flag off and on, and
 * JBIG2Combine against the bitmap's own Combine. Random data comes from fixed seeds.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "canvas/document_converter.h"
#include "canvas/pixel_buffer.h"
#include "pdf/jbig2_test_encoder.h"
#include "pdf/syntax/pdf_jbig2.h"

using namespace ht;
using namespace jbig2test;

namespace {

// AT pixels are x, y pairs relative to the pixel being decoded. Template 0 reads all four pairs,
// the other templates just the first, so an array made for template 0 can also be handed to
// template 3, where it means (4, -2) in the case of kMoved0.
const int8_t kNominal0[8] = {3, -1, -3, -1, 2, -2, -2, -2};
const int8_t kMoved0[8] = {4, -2, -4, -1, 1, -3, -3, -2};
const int8_t kNominal1[8] = {3, -1};
// Serves template 3 as well as template 2.
const int8_t kNominal2[8] = {2, -1};
const int8_t kMoved2[8] = {-3, -2};
const int8_t kMoved3[8] = {-5, 0};

// The decoder's form of a page: rows padded to 4 bytes, inverted (0 = black).
std::string Expected(const TPic& P) {
  // Whole bytes first, then up to a multiple of four: 37 pixels take 5 bytes and a stride of 8, 70
  // pixels take 9 and a stride of 12.
  const int stride = ((P.W + 7) / 8 + 3) / 4 * 4;
  std::string out(size_t(stride) * size_t(P.H), '\0');
  for (int y = 0; y < P.H; ++y)
    for (int x = 0; x < P.W; ++x)
      if (P.At(x, y)) out[size_t(y) * stride + size_t(x / 8)] |= char(0x80 >> (x % 8));
  // Inverting after all pixels are set also turns the padding into ones, which the decoder is
  // expected to deliver.
  for (char& c : out) c = char(~c);
  return out;
}

// Percent is the approximate share of black pixels; a given seed gives the same picture on every
// run.
TPic Noise(int W, int H, uint32_t Seed, int Percent = 30) {
  std::mt19937 r(Seed);
  TPic p(W, H);
  for (auto& v : p.P) v = int(r() % 100) < Percent;
  return p;
}

// Text-like: bars and blocks with blank and repeated rows.
TPic Shapes(int W, int H) {
  // Rows 3 to 6 are equal, and three rows in every eleven are blank, so TPGDON has repeated rows
  // to skip.
  TPic p(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) p.Set(x, y, ((x / 5 + y / 7) % 3 == 0 && y % 11 > 2) ? 1 : 0);
  return p;
}

// Turns a refusal into the word "error", so tables can list it beside pixel data. Every refusal
// must carry the same message; an exception of another type is not caught and fails the test. An
// empty result is different from a refusal: it is what a stream without page information gives.
std::string DecodeCase(const std::string& Data, const std::string& Globals = {}) {
  try {
    return TJBIG2Image::Decode(Data, Globals);
  } catch (const EHtOfficeException& e) {
    EXPECT_STREQ(e.what(), "Invalid JBIG2 image");
    return "error";
  }
}

// Kind 0 has no mirror symmetry, which exposes glyphs that land flipped; 1 is diagonal stripes and
// other values give a cross.
TPic Glyph(int W, int H, int Kind) {
  TPic p(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const bool on = Kind == 0 ? (x == 0 || y == H - 1) : Kind == 1 ? (x + y) % 3 == 0 : (x == W / 2 || y == H / 2);
      p.Set(x, y, on);
    }
  return p;
}

}  // namespace

TEST(PDFJBIG2, GenericRegionsRoundTrip) {
  struct {
    int T;
    const int8_t* AT;
    bool TPGDON;
  } cases[] = {{0, kNominal0, false}, {0, kNominal0, true}, {0, kMoved0, true},  {1, kNominal1, true},
               {2, kNominal2, false}, {2, kNominal2, true}, {2, kMoved2, true},  {3, kNominal2, false},
               {3, kMoved3, false},   {3, kMoved3, true}};
  // The streams have no end of page segment, so the decoder must deliver the page when the data
  // simply runs out.
  for (const auto& c : cases) {
    for (const TPic& pic : {Noise(37, 23, 7), Shapes(70, 41)}) {
      const std::string data = PageInfo(0, uint32_t(pic.W), uint32_t(pic.H)) +
                               GenericRegion(1, pic, 0, 0, c.T, c.AT, c.TPGDON);
      EXPECT_EQ(DecodeCase(data), Expected(pic)) << "template " << c.T << " TPGDON " << c.TPGDON;
    }
  }
}

TEST(PDFJBIG2, ShiftRegisterLoopsGiveTheGeneralContexts) {
  struct {
    int T;
    const int8_t* AT;
  } cases[] = {{0, kNominal0}, {2, kNominal2}, {3, kNominal2}, {3, kMoved3}, {3, kMoved0}};
  // Template 3's AT pixel at the ends of the registers that hold it, and past them.
  const int8_t at3[][8] = {{-29, -1}, {-30, -1}, {3, -1}, {0, -1}, {-32, 0}, {-33, 0}, {-1, 0}, {1, -3}};
  // Collects both tables as template and pointer pairs. The pointers lead into arrays that live
  // until the test ends.
  std::vector<std::pair<int, const int8_t*>> all;
  for (const auto& c : cases) all.push_back({c.T, c.AT});
  for (const auto& a : at3) all.push_back({3, a});
  std::mt19937 r(5);
  for (const auto& [t, at] : all) {
    for (bool tpgdon : {false, true}) {
      for (int w : {1, 8, 9, 13, 40, 64, 101}) {
        // Random bytes rather than an encoded picture: the arithmetic decoder makes pixels of any
        // input, and one wrong context soon changes everything after it.
        std::string coded(400, '\0');
        for (char& b : coded) b = char(r());
        THtBitmapData fast(w, 17, 1), general(w, 17, 1);
        // The two calls differ just in the fifth argument, which picks the general path when true.
        // Bytes() is compared whole, so the pad bits must agree too; the widths lie on and around
        // byte limits for that reason.
        JBIG2DecodeGenericRegion(coded, t, tpgdon, at, false, fast);
        JBIG2DecodeGenericRegion(coded, t, tpgdon, at, true, general);
        EXPECT_EQ(fast.Bytes(), general.Bytes()) << "template " << t << " AT " << int(at[0]) << ","
                                                 << int(at[1]) << " width " << w << " TPGDON " << tpgdon;
      }
    }
  }
}

TEST(PDFJBIG2, SegmentCases) {
  const TPic pic = Shapes(30, 12);
  const TPic blank(30, 12);
  const std::string page = PageInfo(0, 30, 12);
  const std::string region = GenericRegion(5, pic, 0, 0, 0, kNominal0, false);
  // A generic region header with other flags.
  auto withFlags = [&](int Flags) {
    std::string d = RegionInfo(30, 12, 0, 0);
    d += char(Flags);
    d.append(8, '\0');
    return Segment(5, 38, {}, d);
  };
  // Bit 0 of the flags selects Huffman coding. Everything after the flags is zero, counts
  // included, so no claimed symbol or instance can be the cause of the refusal.
  std::string huffDict, huffText;
  U16(huffDict, 1);
  huffDict.append(2, '\0');
  U32(huffDict, 0);
  U32(huffDict, 0);
  huffText = RegionInfo(30, 12, 0, 0);
  U16(huffText, 1);
  U32(huffText, 0);
  // A blank picture: every row equals the one above it, and the first equals the blank row assumed
  // above the region.
  TPic typical(30, 12);
  // Want is pixel data, "error" for a refusal, or empty when no page was ever set up. Segments to
  // be skipped stand before the region, so a wrong skip length would lose the picture. In the last
  // entry, offset 11 is the end of the segment header, where the region's width starts; it becomes
  // 0x40000000.
  struct {
    const char* Name;
    std::string Data;
    std::string Want;
  } cases[] = {
      {"a generic region", page + region, Expected(pic)},
      {"all rows typical", page + GenericRegion(5, typical, 0, 0, 1, kNominal1, true), Expected(typical)},
      {"template 1 without TPGDON", page + withFlags(2), "error"},
      {"MMR", page + withFlags(1), "error"},
      {"Huffman symbol dictionary", page + Segment(3, 0, {}, huffDict), "error"},
      {"Huffman text region", page + Segment(3, 6, {}, huffText), "error"},
      {"end of page and stripe skipped", page + Segment(3, 50, {}, "abcd") + region + Segment(6, 49, {}, ""),
       Expected(pic)},
      {"end of file ends", page + Segment(3, 51, {}, "") + region, Expected(blank)},
      {"long referred-to count", page + Segment(20, 62, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "xy", true) + region,
       Expected(pic)},
      // The refinement region's data would read as the next header unless skipped.
      {"refinement region skipped", page + Segment(3, 42, {}, std::string(40, '\x7F')) + region, Expected(pic)},
      {"refinement region 40 skipped", page + Segment(3, 40, {}, std::string(25, '\x01')) + region,
       Expected(pic)},
      {"no page information", region, ""},
      {"page height left open", PageInfo(0, 30, 0xFFFFFFFFu) + region, "error"},
      {"page over the cap", PageInfo(0, 1 << 15, 1 << 14), "error"},
      {"region over the cap", page + GenericRegion(5, TPic(1, 1), 0, 0, 0, kNominal0, false).replace(11, 4, "\x40\0\0\0", 4),
       "error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeCase(c.Data), c.Want) << c.Name;
  }
  // Moved AT pixels without TPGDON: template 0 and 2 need the nominal ones.
  std::string moved = GenericRegion(5, pic, 0, 0, 0, kMoved0, true);
  // The segment header takes 11 bytes and the region information 17 (four 32-bit fields and a
  // flags byte), so this is the generic region's own flags byte. Zero keeps template 0 and leaves
  // the moved AT pixels as the reason for refusal.
  moved[11 + 17] = char(0);  // TPGDON off
  EXPECT_EQ(DecodeCase(page + moved), "error");
}

TEST(PDFJBIG2, PageRowsArePaddedAndInverted) {
  // 100 pixels need 13 bytes, padded to 16, and three rows make 48. With no region drawn, every
  // bit is white.
  const std::string out = DecodeCase(PageInfo(0, 100, 3));
  ASSERT_EQ(out.size(), 48u);
  EXPECT_EQ(out, std::string(48, '\xFF'));
}

TEST(PDFJBIG2, RegionsOverTheWholePageCombineByTheirOperator) {
  // 100 x 3: rows of 13 bytes of pixels and 3 of padding, which stays white ($FF).
  const TPic a = Glyph(5, 3, 2), noise = Noise(100, 3, 4), more = Noise(40, 2, 5);
  const std::string globals = SymbolDictionary(1, {}, {}, {{a}}, 0, kNominal0, false);
  for (int op = 0; op < 5; ++op)
    for (int text = 0; text < 2; ++text)
      for (int defPixel = 0; defPixel < 1 + text; ++defPixel)
        for (int second = 0; second < 2; ++second) {
          std::string page = PageInfo(2, 100, 3);
          TPic region = noise;
          if (text) {
            TTextRegionSpec s;
            // Op combines the region with the page, while CombOp combines the symbols inside the
            // region; 0 is OR. Fixing CombOp leaves op as the one operator under test.
            s.W = 100, s.H = 3, s.Op = op, s.DefPixel = defPixel, s.CombOp = 0;
            // The second glyph covers columns 93 to 97, so it crosses from byte 11 into byte 12.
            s.Strips = {{{0, 10, 0}, {0, 93, 0}}};
            page += TextRegion(3, 6, {1}, {&a}, s);
            region = TPic(100, 3);
            for (int y = 0; y < 3; ++y)
              for (int x = 0; x < 100; ++x) {
                // The column ranges are tested before At, which keeps the glyph lookup within its
                // five columns.
                const bool inA = (x >= 10 && x < 15 && a.At(x - 10, y)) || (x >= 93 && x < 98 && a.At(x - 93, y));
                region.Set(x, y, defPixel || inA);
              }
          } else {
            page += GenericRegion(3, noise, 0, 0, 0, kNominal0, false, op);
          }
          // Over the blank page: OR, XOR and REPLACE give the region, AND nothing, XNOR its inverse.
          TPic want(100, 3);
          for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 100; ++x)
              want.Set(x, y, op == 1 ? 0 : op == 3 ? !region.At(x, y) : region.At(x, y));
          // A second, smaller region is XORed in at (50, 1), so the page left by the first must
          // still accept further drawing at an offset that is not on a byte limit.
          if (second) {
            page += GenericRegion(4, more, 50, 1, 0, kNominal0, false, 2);
            for (int y = 0; y < 2; ++y)
              for (int x = 0; x < 40; ++x)
                if (y + 1 < 3) want.Set(50 + x, 1 + y, want.At(50 + x, 1 + y) ^ more.At(x, y));
          }
          EXPECT_EQ(DecodeCase(page, globals), Expected(want))
              << "op " << op << " text " << text << " defpixel " << defPixel << " second " << second;
        }
}

TEST(PDFJBIG2, IntermediateTextRegionLeavesThePage) {
  const TPic a = Glyph(5, 7, 0);
  const std::string globals = SymbolDictionary(1, {}, {}, {{a}}, 0, kNominal0, false);
  TTextRegionSpec s;
  s.W = 20;
  s.H = 10;
  s.Strips = {{{0, 2, 1}}};
  // Type 4 is the intermediate form of text region, where the other tests use 6. Its glyph at (2,
  // 1) would leave black pixels if it were drawn, so a blank page proves that it was not.
  const std::string page = PageInfo(2, 20, 10) + TextRegion(3, 4, {1}, {&a}, s);
  EXPECT_EQ(DecodeCase(page, globals), Expected(TPic(20, 10)));
}

TEST(PDFJBIG2, TextRegionsPlaceGlobalSymbols) {
  const std::vector<TPic> glyphs = {Glyph(5, 7, 0), Glyph(6, 7, 1), Glyph(4, 9, 2)};
  std::vector<TNewSymbol> news;
  for (const TPic& g : glyphs) news.push_back({g});
  std::vector<const TPic*> syms;
  for (const TPic& g : glyphs) syms.push_back(&g);
  for (int refAgg = 0; refAgg < 2; ++refAgg) {
    std::string globals;
    std::vector<const TPic*> dictSyms = syms;
    std::vector<TPic> refined;
    if (!refAgg) {
      globals = SymbolDictionary(1, {}, {}, news, 0, kNominal0, false);
    } else {
      // A second dictionary refines the first one's symbols (SDREFAGG).
      refined = {Glyph(5, 7, 1), Glyph(6, 7, 2), Glyph(4, 9, 0)};
      std::vector<TNewSymbol> refs = {{refined[0], 0, 0, 0}, {refined[1], 1, 1, 0}, {refined[2], 2, 0, -1}};
      globals = SymbolDictionary(1, {}, {}, news, 2, kNominal2, false) +
                SymbolDictionary(2, {1}, syms, refs, 2, kNominal2, true);
      // Ids in the text region now mean the refined bitmaps, as the region refers to segment 2
      // alone. The pointers lead into refined, which is declared outside this block so that they
      // stay valid.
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
          // Symbol 1 with one pixel flipped, as the target of the refined instance. The strips
          // point to it, and both the encoder and the expected picture read it later.
          TPic changed = *dictSyms[1];
          changed.Set(2, 3, !changed.At(2, 3));
          if (!transposed)
            s.Strips = {{{0, 1, 2}, {1, 8, 2, refine ? &changed : nullptr}}, {{2, 20, 0}}, {{1, 4, 15}}};
          else
            s.Strips = {{{0, 2, 1}, {0, 2, 10}}, {{1, 12, 3, refine ? &changed : nullptr}}, {{2, 20, 4}}, {{0, 27, 16}}};
          TPic want(46, 34);
          // Adds the region's origin (3, 2) to the instance position: the glyph at (20, 0) starts
          // at page pixel (23, 2).
          auto put = [&](const TPic& g, int x, int y) {
            for (int yy = 0; yy < g.H; ++yy)
              for (int xx = 0; xx < g.W; ++xx)
                if (g.At(xx, yy)) want.Set(3 + x + xx, 2 + y + yy, 1);
          };
          // The reference corner plays no part here. Instance positions are top left corners, so
          // all four corners must give the same picture.
          for (const auto& st : s.Strips)
            for (const TInstance& in : st) put(in.Refined ? *in.Refined : *dictSyms[in.Id], in.X, in.Y);
          const std::vector<uint32_t> referred = refAgg ? std::vector<uint32_t>{2} : std::vector<uint32_t>{1};
          const std::string data = PageInfo(3, 46, 34) + TextRegion(4, 6, referred, dictSyms, s);
          EXPECT_EQ(DecodeCase(data, globals), Expected(want))
              << "refagg " << refAgg << " transposed " << transposed << " corner " << corner << " refine " << refine;
        }
  }
}

TEST(PDFJBIG2, CountsBeyondTheDataAreRefused) {
  std::string dict;
  U16(dict, 0);
  // Flags of zero leave Huffman coding off, so it is not the reason for the refusal. Just four
  // bytes follow the counts, far too few for 2^31 - 1 symbols.
  dict.append(8, '\0');
  U32(dict, 1);
  U32(dict, 0x7FFFFFFF);  // new symbols
  dict.append(4, '\0');
  EXPECT_EQ(DecodeCase(PageInfo(0, 10, 10) + Segment(1, 0, {}, dict)), "error");
  std::string text = RegionInfo(10, 10, 0, 0);
  U16(text, 0x10);
  U32(text, 0x7FFFFFFF);  // instances
  text.append(4, '\0');
  EXPECT_EQ(DecodeCase(PageInfo(0, 10, 10) + Segment(2, 6, {}, text)), "error");
}

TEST(PDFJBIG2, EmptyRegionsClaimingManyRowsEndAtOnce) {
  // Width 0 and a height of 2^28 - 1: nothing to decode, whatever the rows.
  std::string d = RegionInfo(0, (1 << 28) - 1, 0, 0);
  d += char(8);  // TPGDON: a bit per row otherwise
  d.append(8, '\0');
  // The page itself is 8 x 1 and stays blank: one byte, padded to four.
  EXPECT_EQ(DecodeCase(PageInfo(0, 8, 1) + Segment(1, 38, {}, d + "\x12\x34")), std::string(4, '\xFF'));
}

TEST(PDFJBIG2, ByteCombineEqualsTheBitmapCombine) {
  std::mt19937 r(9);
  for (int i = 0; i < 2000; ++i) {
    // 0 to 4 are the JBIG2 operators. 5 is none of them, and JBIG2Combine must then leave the
    // target unchanged, as a is left below.
    const int op = int(r() % 6);
    THtBitmapData a(int32_t(1 + r() % 90), int32_t(1 + r() % 9), 1), b(int32_t(1 + r() % 90), int32_t(1 + r() % 9), 1);
    for (auto& v : a.Bytes()) v = uint8_t(r());
    for (auto& v : b.Bytes()) v = uint8_t(r());
    THtBitmapData c = a;
    // Hands c a byte vector of its own, so that combining into a cannot alter it before its turn.
    c.SetData(std::vector<uint8_t>(a.Bytes()), a.Width(), a.Height(), 1);
    // x runs from -40 to 69 and y from -5 to 6, so the source can be clipped at any side or miss
    // the target altogether: 10 pixels wide at x = -40, it ends well to the left.
    const int32_t x = int32_t(r() % 110) - 40, y = int32_t(r() % 12) - 5;
    if (op <= 4) a.Combine(b, x, y, THtPixelOperation(op));
    JBIG2Combine(c, b, x, y, op);
    // Pixels only: pad bits are no part of the picture.
    for (int32_t yy = 0; yy < a.Height(); ++yy)
      for (int32_t xx = 0; xx < a.Width(); ++xx)
        ASSERT_EQ(a.GetPixel(xx, yy), c.GetPixel(xx, yy)) << "op " << op << " at " << x << "," << y;
  }
}
