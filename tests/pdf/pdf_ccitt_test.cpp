/*
 * Feeds hand-written CCITT fax codes, spelled as bit texts, to the decoder and compares the
 * resulting rows as hex. Bits packs the texts into bytes, and DecodeCase turns the decoder's
 * exception into the word "error", so good and bad input share one table. Further tests cover
 * default and parsed parameters, the pixel cap, and the hook that picks the codec from a stream's
 * Filter entry.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "canvas/document_converter.h"
#include "canvas/pixel_buffer.h"
#include "pdf/syntax/pdf_ccitt.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_filters.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_tokenizer.h"

using namespace ht;

namespace {

// Code texts ("0"/"1", blanks ignored) packed MSB first, the last byte filled with 0 bits.
std::string Bits(const std::string& Text) {
  std::string out;
  int n = 0;
  uint8_t acc = 0;
  for (char c : Text) {
    if (c != '0' && c != '1') continue;
    acc = uint8_t(acc << 1 | (c == '1'));
    if (++n == 8) {
      out += char(acc);
      acc = 0;
      n = 0;
    }
  }
  // Moves the leftover bits to the top of their byte. kRow10 has 10 bits, 10001111 00: the loop
  // puts out 8F, n is 2 here, and the last byte is 00.
  if (n) out += char(acc << (8 - n));
  return out;
}

std::string Hex(const std::string& S) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  // A signed char would make a byte such as E7 negative and index before the digits.
  for (unsigned char c : S) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

// Eleven 0 bits and a 1. Two in a row end the Group 4 data below, six the one-dimensional data.
const std::string kEOL = "000000000001";
// Columns 10: white 3, black 2, white 5 -> 1110011111.
const std::string kRow10 = "1000 11 1100";
// 11100111 11 plus six 0 pad bits. With BlackIs1 the colours flip but the pad does not: 00011000
// 00, hex 1800.
const std::string kRow10Hex = "E7C0";

// K below 0 selects Group 4, 0 one-dimensional rows, and above 0 mixed rows with a tag bit after
// the EOL. Rows 0 gives no row count.
struct TCase {
  const char* Name;
  int K, Columns, Rows;
  bool BlackIs1, Align;
  std::string Data;
  std::string Expected;  // hex; "error" for the exception
};

// Decode rewrites its argument in place, hence the copy. An exception of another type is not
// caught here and fails the test.
std::string DecodeCase(const TCase& C) {
  TPDFCCITTFaxDecoder d(C.K, C.Columns, C.Rows, C.BlackIs1, C.Align);
  std::string data = C.Data;
  try {
    d.Decode(data);
  } catch (const EHtOfficeException& e) {
    EXPECT_STREQ(e.what(), "Incorrect CCITT image in PDF");
    return "error";
  }
  return Hex(data);
}

std::string Repeat(const std::string& S, int N) {
  std::string out;
  for (int i = 0; i < N; ++i) out += S;
  return out;
}

}  // namespace

TEST(PDFCCITT, DecodesTableOfCases) {
  // Horizontal mode codes runs in pairs, white then black, so the last five white columns need a
  // black run of 0. The colour changes at columns 3 and 5, which the second rows below refer to.
  const std::string g4Row = "001 1000 11" /* H w3 b2 */ "001 1100 0000110111" /* H w5 b0 */;
  // VR1 twice moves the changes from 3 and 5 to 4 and 6, 1111001111 or F3C0; VL1 twice moves them
  // to 2 and 4, 1100111111 or CFC0; the pass code skips both and leaves a white row, FFC0. A row
  // of 5130 columns takes 641 full bytes and 2 bits, hence its closing C0.
  const TCase cases[] = {
      {"columns 10", 0, 10, 0, false, false, Bits(kRow10), kRow10Hex},
      {"leading EOL", 0, 10, 0, false, false, Bits(kEOL + kRow10), kRow10Hex},
      {"two rows", 0, 10, 0, false, false, Bits(kRow10 + "0111 011 1011"), kRow10Hex + "C3C0"},
      {"six EOLs end", 0, 10, 0, false, false, Bits(kRow10 + Repeat(kEOL, 6) + kRow10), kRow10Hex},
      {"Rows 3 stops", 0, 10, 3, false, false, Bits(Repeat(kEOL + kRow10, 5)),
       kRow10Hex + kRow10Hex + kRow10Hex},
      {"BlackIs1", 0, 10, 0, true, false, Bits(kRow10), "1800"},
      // Each row starts on a byte: 10 bits of row, 6 fill bits.
      {"EncodedByteAlign", 0, 10, 0, false, true, Bits(kRow10 + "000000" + kRow10), kRow10Hex + kRow10Hex},
      {"without align the fill is a code", 0, 10, 0, false, false,
       Bits(kRow10 + "000000" + kRow10), "error"},
      {"runs 2560 + 2560 + 10", 0, 5130, 0, false, false,
       Bits("000000011111 000000011111 00111"), Repeat("FF", 641) + "C0"},
      {"run past the columns", 0, 10, 0, false, false, Bits("1100 11 1100"), "error"},
      {"positive run in the return to control", 0, 10, 0, false, false,
       Bits(kRow10 + kEOL + kEOL + "1000"), "error"},
      {"Group 4 with end of block", -1, 10, 0, false, false, Bits(g4Row + kEOL + kEOL), kRow10Hex},
      // Second row: V0 V0 V0 (the changes of the row above).
      {"Group 4 vertical", -1, 10, 0, false, false, Bits(g4Row + "1 1 1" + kEOL + kEOL),
       kRow10Hex + kRow10Hex},
      {"Group 4 VR1", -1, 10, 0, false, false, Bits(g4Row + "011 011 1" + kEOL + kEOL),
       kRow10Hex + "F3C0"},
      {"Group 4 pass", -1, 10, 0, false, false, Bits(g4Row + "0001 1" + kEOL + kEOL),
       kRow10Hex + "FFC0"},
      {"Group 4 ends mid-row", -1, 10, 0, false, false, Bits("001 1000 11"), "error"},
      {"Group 4 code mid-row", -1, 10, 0, false, false, Bits("001 1000 11" + kEOL), "error"},
      // 26 bits of row, 6 fill bits, a row of three V0, 5 fill bits.
      {"Group 4 aligned rows", -1, 10, 0, false, true,
       Bits(g4Row + "000000" + "111" + "00000" + kEOL + kEOL), kRow10Hex + kRow10Hex},
      {"Group 4 VL1", -1, 10, 0, false, false, Bits(g4Row + "010 010 1" + kEOL + kEOL),
       kRow10Hex + "CFC0"},
      // Row 1: white 1, black 1, white 8. Row 2: VL1 turns black at 0, VL2 back to white
      // at 0 (the change cancelled), then V0 V0 V0 follow row 1 again.
      {"Group 4 change back at the row start", -1, 10, 0, false, false,
       Bits("001 000111 010" "001 10011 0000110111" "010 000010 1 1 1" + kEOL + kEOL), "BFC0BFC0"},
      // Row 1 changes at 1, 2, 3 and 4. Row 2: VR3 from b1 = 1 turns black at 4; b1 for
      // white then steps over 2, 3 and 4 to the row's end, where V0 ends the row.
      {"Group 4 b1 steps over the reference row", -1, 10, 0, false, false,
       Bits("001 000111 010" "001 000111 010" "001 1110 0000110111" "0000011 1" + kEOL + kEOL),
       "AFC0" "F000"},
      {"mixed: 1D then 2D rows", 1, 10, 0, false, false,
       Bits(kEOL + "1" + kRow10 + kEOL + "0" + "111" + kEOL + "0" + "111" + Repeat(kEOL + "1", 6)),
       kRow10Hex + kRow10Hex + kRow10Hex},
      {"mixed: first row tagged 2D", 1, 10, 0, false, false, Bits(kEOL + "0" + "111"), "error"},
      {"mixed: short EOL", 1, 10, 0, false, false, Bits("0000001" "1" + kRow10), "error"},
      {"mixed with Rows", 2, 10, 2, false, false, Bits(kEOL + "1" + kRow10 + kEOL + "1" + kRow10 + kEOL),
       kRow10Hex + kRow10Hex},
  };
  for (const TCase& c : cases) EXPECT_EQ(DecodeCase(c), c.Expected) << c.Name;
}

TEST(PDFCCITT, DefaultParmsGive216ByteRows) {
  // A white row of 1728: make-up 1728 and terminating 0.
  std::string data = Bits("010011011 00110101");
  TPDFCCITTFaxDecoder d(nullptr);
  EXPECT_EQ(d.Columns, 1728);
  EXPECT_EQ(d.K, 0);
  d.Decode(data);
  // 1728 columns fill 1728 / 8 = 216 bytes, and white is 1 bits as BlackIs1 is off by default.
  EXPECT_EQ(data, std::string(216, '\xFF'));
}

// In an array the null entry is passed over and the dictionary after it is used. A name or a
// number in place of a dictionary leaves the defaults.
TEST(PDFCCITT, ReadsDecodeParms) {
  TPDFDocument doc;
  struct {
    const char* Text;
    int K, Columns, Rows;
    bool BlackIs1, Align;
  } cases[] = {
      {"<</K -1 /Columns 10 /Rows 7 /BlackIs1 true /EncodedByteAlign true>>", -1, 10, 7, true, true},
      {"[null <</K 2 /Columns 33>>]", 2, 33, 0, false, false},
      {"/Name", 0, 1728, 0, false, false},
      {"12", 0, 1728, 0, false, false},
  };
  for (const auto& c : cases) {
    TPDFTokenizer t{std::string(c.Text)};
    t.Next();
    std::unique_ptr<TPDFObject> o = TPDFObject::ReadObject(t, &doc);
    TPDFCCITTFaxDecoder d(o.get());
    EXPECT_EQ(d.K, c.K) << c.Text;
    EXPECT_EQ(d.Columns, c.Columns) << c.Text;
    EXPECT_EQ(d.Rows, c.Rows) << c.Text;
    EXPECT_EQ(d.BlackIs1, c.BlackIs1) << c.Text;
    EXPECT_EQ(d.EncodedByteAlign, c.Align) << c.Text;
  }
}

TEST(PDFCCITT, PixelCap) {
  const TCase over = {"columns x rows over the cap", 0, 1 << 15, 1 << 14, false, false, Bits(kRow10), "error"};
  EXPECT_EQ(DecodeCase(over), "error");
  const TCase zero = {"no columns", 0, 0, 0, false, false, Bits(kRow10), "error"};
  EXPECT_EQ(DecodeCase(zero), "error");
  // Rows 0: decoding stops with the error when the rows reach the cap.
  const int64_t saved = THtBitmapData::MaxPixels;
  // Three rows of 10 columns make exactly 30 pixels and pass; a fourth would make 40 and gives the
  // error.
  THtBitmapData::MaxPixels = 30;
  const TCase rows0 = {"rows 0 reaching the cap", 0, 10, 0, false, false, Bits(Repeat(kRow10, 4)), "error"};
  const TCase rows3 = {"three rows within it", 0, 10, 0, false, false, Bits(Repeat(kRow10, 3)),
                       Repeat(kRow10Hex, 3)};
  EXPECT_EQ(DecodeCase(rows0), "error");
  EXPECT_EQ(DecodeCase(rows3), rows3.Expected);
  // The limit is static, so 30 would stay in force for later tests in the process. The EXPECT
  // checks above carry on after a failure and still reach this line.
  THtBitmapData::MaxPixels = saved;
}

// For a CCITT filter, named in full or as CCF in an array, the hook returns true and replaces the
// data. For DCTDecode it returns false and must leave the bytes as they were.
TEST(PDFCCITT, PictureCodecHookDecodesTheStream) {
  TPDFDocument doc;
  struct {
    const char* Dict;
    bool Decoded;
    std::string Want;
  } cases[] = {
      {"<</Filter /CCITTFaxDecode /DecodeParms <</Columns 10>>>>", true, kRow10Hex},
      {"<</Filter [/CCF] /DecodeParms [<</Columns 10 /BlackIs1 true>>]>>", true, "1800"},
      {"<</Filter /DCTDecode>>", false, Hex(Bits(kRow10))},
  };
  for (const auto& c : cases) {
    TPDFStreamObject s(&doc);
    TPDFTokenizer t{std::string(c.Dict)};
    t.Next();
    s.Dictionary.reset(dynamic_cast<TPDFDictionary*>(TPDFObject::ReadObject(t, &doc).release()));
    std::string data = Bits(kRow10);
    EXPECT_EQ(PDFDecodePictureCodec(s, data), c.Decoded) << c.Dict;
    EXPECT_EQ(Hex(data), c.Want) << c.Dict;
  }
}
