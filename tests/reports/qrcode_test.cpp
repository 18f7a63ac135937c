/*
 * Checks the QR encoder against known answers stage by stage: text to data codewords, codewords to
 * error correction and mask, then the finished symbol, its SVG text and the exceptions for bad
 * input. Small helpers turn results into strings, so a failed comparison prints what differed. The
 * expected values are written out, not computed, so a change in segment choice, level raising or
 * mask scoring shows up against a literal. The last test encodes in many threads at once and
 * compares with a single-threaded run.
 */
#include "reports/qrcodes/qrcode.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/encoding/codepage.h"

using namespace ht;

namespace {

std::string Hex(const std::vector<uint8_t>& v) {
  static const char* d = "0123456789ABCDEF";
  std::string r;
  for (uint8_t b : v) {
    if (!r.empty()) r += ' ';
    r += d[b >> 4];
    r += d[b & 15];
  }
  return r;
}

std::string Row(const TQrCode& q, int32_t y) {
  std::string r;
  for (int32_t x = 0; x < q.GetSize(); ++x) r += q.GetModule(x, y) ? '1' : '0';
  return r;
}

// ecl goes in as the lowest acceptable level and may come back higher, because the boost argument
// is true; version receives the one chosen between 1 and 40.
std::vector<uint8_t> DataCodewords(StringView text, TQRCodeEcc& ecl, int32_t& version) {
  return TQrCode::MakeDataCodewords(TQrSegment::MakeSegments(text), ecl, 1, 40, true, version);
}

// Catches E alone: a different exception type escapes and fails the test, while a call that
// doesn't throw yields a text that matches no expected message.
template <typename E>
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "(no exception)";
}

}  // namespace

// HELLO WORLD takes 4 mode bits, 9 count bits and 61 payload bits, 74 in all. That is over the 72
// bits of level High in version 1, so it stays at Quartile and EC, 11, EC pad it to 13 codewords.
// 01234567 takes 4 + 10 + 27 = 41 bits and rises from Medium to High. Empty text leaves just a
// zero byte before the padding.
TEST(QrCode, DataCodewordVectors) {
  struct Case {
    const char16_t* text;
    TQRCodeEcc ecl, want;
    const char* data;
  } cases[] = {
      {u"01234567", TQRCodeEcc::eccMedium, TQRCodeEcc::eccHigh, "10 20 0C 56 61 80 EC 11 EC"},
      {u"HELLO WORLD", TQRCodeEcc::eccQuartile, TQRCodeEcc::eccQuartile,
       "20 5B 0B 78 D1 72 DC 4D 43 40 EC 11 EC"},
      {u"", TQRCodeEcc::eccLow, TQRCodeEcc::eccHigh, "00 EC 11 EC 11 EC 11 EC 11"},
  };
  for (const Case& c : cases) {
    TQRCodeEcc ecl = c.ecl;
    int32_t version = 0;
    EXPECT_EQ(Hex(DataCodewords(c.text, ecl, version)), c.data);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(ecl, c.want);
  }
}

TEST(QrCode, HelloWorldSymbol) {
  IQrCode q = TQrCode::EncodeText(u"HELLO WORLD", TQRCodeEcc::eccMedium);
  ASSERT_EQ(q->GetVersion(), 1);
  EXPECT_EQ(q->GetErrorCorrectionLevel(), TQRCodeEcc::eccQuartile);
  EXPECT_EQ(q->GetMask(), 6);
  EXPECT_EQ(Row(*q, 0), "111111100001001111111");
  EXPECT_EQ(Row(*q, 8), "010111101100111011010");

  TQRCodeEcc ecl = TQRCodeEcc::eccMedium;
  int32_t version;
  const std::vector<uint8_t> data = DataCodewords(u"HELLO WORLD", ecl, version);
  // Version 1 has 26 codewords in a single block, so interleaving leaves the 13 data codewords in
  // front and the error correction starts at index 13.
  std::vector<uint8_t> all = q->AddEccAndInterleave(data);
  EXPECT_EQ(Hex(std::vector<uint8_t>(all.begin() + 13, all.end())),
            "A8 48 16 52 D9 36 9C 00 2E 0F B4 7A 10");

  // The penalty of every mask, measured on a copy with that mask in place.
  const TQrTemplate& tpl = TQrTemplate::GetInstance(1);
  // Built with mask 0 drawn in. Masks are XORed onto the modules, so applying mask 0 a second time
  // takes it off and leaves the bare symbol the loop needs.
  TQrCode c(1, TQRCodeEcc::eccQuartile, data, 0);
  c.ApplyMask(tpl.Masks()[0]);
  std::vector<int32_t> scores;
  for (int k = 0; k < 8; ++k) {
    // Format bits name the mask and count towards the penalty, so they are redrawn before each
    // score. The lowest score, 314 at index 6, agrees with the mask the encoder picked.
    c.DrawFormatBits(k);
    c.ApplyMask(tpl.Masks()[size_t(k)]);
    scores.push_back(c.GetPenaltyScore());
    c.ApplyMask(tpl.Masks()[size_t(k)]);
  }
  EXPECT_EQ(scores, (std::vector<int32_t>{347, 470, 506, 441, 539, 516, 314, 558}));
}

TEST(QrCode, VersionLevelAndMask) {
  // 13 bytes take 4 + 8 + 104 = 116 bits: within the 128 of Medium but over the 104 of Quartile,
  // so the level can't rise.
  IQrCode q = TQrCode::EncodeText(u"Hello, world!", TQRCodeEcc::eccMedium);
  EXPECT_EQ(q->GetVersion(), 1);
  EXPECT_EQ(q->GetErrorCorrectionLevel(), TQRCodeEcc::eccMedium);
  EXPECT_EQ(q->GetMask(), 2);
  IQrCode m3 = TQrCode::EncodeSegments(TQrSegment::MakeSegments(u"Hello"), TQRCodeEcc::eccLow, 1,
                                       40, 3, false);
  EXPECT_EQ(m3->GetMask(), 3);
  EXPECT_EQ(m3->GetErrorCorrectionLevel(), TQRCodeEcc::eccLow);
}

TEST(QrCode, Capacity) {
  EXPECT_EQ(TQrTemplate::GetNumRawDataModules(1), 208);
  EXPECT_EQ(TQrTemplate::GetNumRawDataModules(40), 29648);
  EXPECT_EQ(TQrCode::GetNumDataCodeWords(1, TQRCodeEcc::eccMedium), 16);
  EXPECT_EQ(TQrCode::GetNumDataCodeWords(40, TQRCodeEcc::eccLow), 2956);
  EXPECT_EQ(TQrCode::GetNumDataCodeWords(40, TQRCodeEcc::eccHigh), 1276);

  // 2953 bytes need 4 + 16 + 23624 = 23644 bits of the 23648 that 2956 codewords hold; one byte
  // more makes 23652, and no larger version is left.
  IQrCode big = TQrCode::EncodeBinary(std::vector<uint8_t>(2953, 'a'), TQRCodeEcc::eccLow);
  EXPECT_EQ(big->GetVersion(), 40);
  EXPECT_EQ(MessageOf<EArgumentOutOfRangeQRCodeGenLibException>(
                [] { TQrCode::EncodeBinary(std::vector<uint8_t>(2954, 'a'), TQRCodeEcc::eccLow); }),
            "Data too long");
  // The count field grows from version 10.
  const TQRSegmentArray three = {TQrSegment::MakeNumeric(u"123")};
  EXPECT_EQ(TQrSegment::GetTotalBits(three, 9), 4 + 10 + 10);
  EXPECT_EQ(TQrSegment::GetTotalBits(three, 10), 4 + 12 + 10);
}

TEST(QrCode, Failures) {
  const TQRSegmentArray none;
  // Each tuple breaks one rule: lowest version under 1, highest over 40, mask over 7, lowest above
  // highest. Mask -1 is valid and means automatic choice.
  for (const auto& range : {std::tuple{0, 40, -1}, {1, 41, -1}, {1, 40, 8}, {5, 4, -1}}) {
    const auto [lo, hi, mask] = range;
    EXPECT_EQ(MessageOf<EArgumentInvalidQRCodeGenLibException>([&, lo = lo, hi = hi, mask = mask] {
                TQrCode::EncodeSegments(none, TQRCodeEcc::eccLow, lo, hi, mask, true);
              }),
              "Invalid value");
  }
  EXPECT_EQ(
      MessageOf<EArgumentInvalidQRCodeGenLibException>([] { TQrSegment::MakeNumeric(u"12a"); }),
      "String contains non-numeric characters");
  EXPECT_EQ(MessageOf<EArgumentInvalidQRCodeGenLibException>(
                [] { TQrSegment::MakeAlphaNumeric(u"abc"); }),
            "String contains unencodable characters in alphanumeric mode");
  EXPECT_EQ(
      MessageOf<EArgumentOutOfRangeQRCodeGenLibException>([] { TQrSegment::MakeEci(1000000); }),
      "ECI assignment value out of range");
  EXPECT_EQ(MessageOf<ENullReferenceQRCodeGenLibException>(
                [] { TQrSegment::GetTotalBits({nullptr}, 1); }),
            "Segment instance cannot be nil");
  EXPECT_EQ(MessageOf<EArgumentOutOfRangeQRCodeGenLibException>(
                [] { TReedSolomonGenerator::GetInstance(31); }),
            "Degree out of range");
  EXPECT_EQ(
      MessageOf<EArgumentOutOfRangeQRCodeGenLibException>([] { TQrTemplate::GetInstance(41); }),
      "Version out of range");
  EXPECT_EQ(MessageOf<EArgumentOutOfRangeQRCodeGenLibException>(
                [] { TQrCode(41, TQRCodeEcc::eccLow, {}, -1); }),
            "Value out of range");
  EXPECT_EQ(MessageOf<EArgumentOutOfRangeQRCodeGenLibException>(
                [] { TQrCode(1, TQRCodeEcc::eccLow, {}, 8); }),
            "Mask out of range");
  EXPECT_THROW(TQrCode(1, TQRCodeEcc::eccLow, {1, 2, 3}, -1),
               EArgumentInvalidQRCodeGenLibException);

  TBitBuffer bb;
  EXPECT_EQ(MessageOf<EInvalidOperationQRCodeGenLibException>([&] { bb.AppendBits(1, 1); }),
            "BitBuffer not initialized");
  bb.InitBitBuffer();
  EXPECT_EQ(MessageOf<EArgumentOutOfRangeQRCodeGenLibException>([&] { bb.AppendBits(4, 2); }),
            "Value out of range");
  // 5 is 101 and goes in highest bit first. Index 3 is already past the end, which also shows that
  // the refused append above added nothing.
  bb.AppendBits(5, 3);
  EXPECT_EQ(bb.GetBit(0), 1);
  EXPECT_EQ(bb.GetBit(1), 0);
  EXPECT_THROW(bb.GetBit(3), EIndexOutOfRangeQRCodeGenLibException);
  EXPECT_EQ(MessageOf<EInvalidOperationQRCodeGenLibException>([&] { bb.GetBytes(); }),
            "Data is not a whole number of bytes");
  EXPECT_EQ(MessageOf<EArgumentInvalidQRCodeGenLibException>(
                [&] { bb.AppendBits(TQRCodeGenLibInt32Array{-1}, 4); }),
            "Last word must have low bits clear");
}

TEST(QrCode, BitBufferWordAppendAtAnyOffset) {
  for (int32_t offset = 0; offset < 40; ++offset) {
    TBitBuffer a, b;
    a.InitBitBuffer();
    b.InitBitBuffer();
    for (int32_t i = 0; i < offset; ++i) {
      a.AppendBits(uint32_t(i & 1), 1);
      b.AppendBits(uint32_t(i & 1), 1);
    }
    // 52 bits are one whole word plus the top 20 of the second, whose low 12 bits must be zero.
    // Buffer b gets the same bits in pieces of 28, 4 and 20.
    const TQRCodeGenLibInt32Array words = {int32_t(0xDEADBEEF), int32_t(0x12345000)};
    a.AppendBits(words, 52);
    b.AppendBits(0xDEADBEEF >> 4, 28);
    b.AppendBits(0xF, 4);
    b.AppendBits(0x12345, 20);
    ASSERT_EQ(a.BitLength(), b.BitLength());
    for (int32_t i = 0; i < a.BitLength(); ++i) ASSERT_EQ(a.GetBit(i), b.GetBit(i)) << offset;
  }
}

TEST(QrCode, FormatAndFunctionPatterns) {
  // Level M, mask 0: format bits 101010000010010, most significant first, read from
  // the copy beside the top-left finder (bits 14 to 9 at (0..5, 8)).
  IQrCode q = TQrCode::EncodeSegments({}, TQRCodeEcc::eccMedium, 1, 1, 0, false);
  std::string bits;
  // Column 6 and row 6 hold the timing patterns, so the path jumps from x = 5 to 7 and from y = 7
  // to 5, giving 6 + 3 + 6 = 15 bits.
  for (int x = 0; x <= 5; ++x) bits += q->GetModule(x, 8) ? '1' : '0';
  bits += q->GetModule(7, 8) ? '1' : '0';
  bits += q->GetModule(8, 8) ? '1' : '0';
  bits += q->GetModule(8, 7) ? '1' : '0';
  for (int y = 5; y >= 0; --y) bits += q->GetModule(8, y) ? '1' : '0';
  EXPECT_EQ(bits, "101010000010010");
  EXPECT_TRUE(q->GetModule(8, 13));  // the dark module of version 1
  EXPECT_FALSE(q->GetModule(-1, 0));
  EXPECT_FALSE(q->GetModule(0, 21));

  // Version 7: alignment centres 6, 22, 38 without the three finder corners, and
  // version information 000111110010010100 beside the bottom-left finder.
  IQrCode v7 = TQrCode::EncodeSegments({}, TQRCodeEcc::eccLow, 7, 7, 0, false);
  ASSERT_EQ(v7->GetSize(), 45);
  for (auto [x, y] : {std::pair{22, 22}, {38, 38}, {22, 6}, {6, 22}, {38, 22}}) {
    EXPECT_TRUE(v7->GetModule(x, y));
    EXPECT_FALSE(v7->GetModule(x + 1, y));
    EXPECT_TRUE(v7->GetModule(x + 2, y));
  }
  std::string vbits;
  // Three bits per column, with bit 0 at (0, 34) and bit 17 at (5, 36).
  for (int i = 17; i >= 0; --i) vbits += v7->GetModule(i / 3, 45 - 11 + i % 3) ? '1' : '0';
  EXPECT_EQ(vbits, "000111110010010100");
}

TEST(QrCode, SvgOfHelloWorld) {
  IQrCode q = TQrCode::EncodeText(u"HELLO WORLD", TQRCodeEcc::eccMedium);
  // A border of 1 on both sides turns 21 modules into a viewbox of 23 and moves module (0, 0) to
  // (1, 1).
  const String svg = q->ToSvgString(1, 100, u"", u"", 0xFF000000);
  EXPECT_TRUE(svg.starts_with(
      u"<svg stroke=\"none\" shape-rendering=\"crispEdges\" viewbox=\"0 0 23 23\" width=\"100\" "
      u"height=\"100\">\r\n<rect x=\"0\" y=\"0\" width=\"23\" height=\"23\" fill=\"#ffffff\"/>"
      u"<path  fill=\"#000000\"  d=\"M1 1h1 v1 h-1 zM2 1h1 v1 h-1 z"));
  EXPECT_TRUE(svg.ends_with(u"h1 v1 h-1 z\"/></svg>"));
  // Colours come in with alpha first and go out with alpha last, so 0x80FF0000 becomes #ff000080;
  // full alpha drops the two digits. The call also stores its colour in the object.
  const String styled = q->ToSvgString(1, 100, u"c", u"width:20mm", 0x80FF0000);
  EXPECT_NE(styled.find(u"crispEdges\" class=\"c\" style=\"width:20mm\" viewbox"), String::npos);
  EXPECT_NE(styled.find(u"<path  fill=\"#ff000080\"  d="), String::npos);
  EXPECT_EQ(q->ForegroundColor, 0x80FF0000u);
  // A style from a template cannot end its attribute.
  EXPECT_NE(q->ToSvgString(1, 100, u"", u"a\"><script>", 0xFF000000).find(u"style=\"a&quot;&gt;"),
            String::npos);
  EXPECT_NE(q->ToSvgString(0, 1, u"", u"", 0).find(u"<path  fill=\"none\""), String::npos);
}

TEST(QrCode, CyrillicIsOneByteSegmentInAnsiPage) {
  SetAnsiCodePage(1251);
  const TQRSegmentArray segs = TQrSegment::MakeSegments(u"Привет");
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_EQ(segs[0]->GetMode(), TQrSegmentMode::Bytes);
  // Six letters count as 6 because code page 1251 has one byte for each; UTF-8 would need 12.
  EXPECT_EQ(segs[0]->NumChars(), 6);
  EXPECT_EQ(TQrSegment::MakeSegments(u"Hello")[0]->GetMode(), TQrSegmentMode::Bytes);
}

TEST(QrCode, ThreadsGiveTheSameMatrices) {
  auto encodeAll = [] {
    std::vector<TQRCodeGenLibInt32Array> r;
    for (int32_t v = 1; v <= 40; ++v)
      for (TQRCodeEcc e : {TQRCodeEcc::eccLow, TQRCodeEcc::eccHigh}) {
        // The vector must fill the symbol exactly, as the constructor does no padding. Mask -1
        // makes each thread run the mask scoring too.
        const std::vector<uint8_t> data(size_t(TQrCode::GetNumDataCodeWords(v, e)), uint8_t(v * 7));
        r.push_back(TQrCode(v, e, data, -1).GetModules());
      }
    return r;
  };
  // Sized before the threads start, so each writes its own slot and the vector never moves under
  // them.
  std::vector<std::vector<TQRCodeGenLibInt32Array>> results(16);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] { results[i] = encodeAll(); });
  for (std::thread& t : threads) t.join();
  // The reference run comes after the joins, so within this test anything built on first use is
  // met by the threads first.
  const auto single = encodeAll();
  for (const auto& r : results) EXPECT_EQ(r, single);
}
