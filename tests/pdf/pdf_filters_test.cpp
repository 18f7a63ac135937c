/*
 * Gives the stream decoders short inputs written by hand, and longer ones from two local encoders,
 * and compares the decoded bytes. The decoders are first called directly with their limits and
 * parameters, then through TPDFStreamObject, where the dictionary chooses the filters and their
 * order. Cut, damaged or oversized data is expected to yield the bytes decoded so far or an empty
 * string, not an exception. The last tests cover objects packed in a stream and the writer's own
 * compression.
 */
#include <gtest/gtest.h>

#include <map>

#include <zlib.h>

#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_filters.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_writer.h"

using namespace ht;

namespace {

// 256 MiB, the output limit for the cases that are not about the limit.
constexpr int64_t kCap = int64_t(256) << 20;

std::string Deflate(const std::string& s) {
  // compressBound gives the worst case, so the buffer suffices even for data that does not shrink.
  // compress then sets n to the length really used, and the string is cut to it.
  uLongf n = compressBound(uLong(s.size()));
  std::string out(n, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(s.data()), uLong(s.size()));
  out.resize(n);
  return out;
}

// MSB-first LZW encoder without clears, for known code widths.
std::string LzwEncode(const std::string& in, int early, bool clearFirst, size_t clearAt = std::string::npos) {
  // acc is never cleared: bits already written move up and are dropped by the cast to char. At
  // most 7 waiting bits and 12 new ones count, which fits 32 bits.
  std::string out;
  uint32_t acc = 0;
  int bits = 0, width = 9, next = 258;
  auto put = [&](int code) {
    acc = (acc << width) | uint32_t(code);
    bits += width;
    while (bits >= 8) {
      out += char(acc >> (bits - 8));
      bits -= 8;
    }
  };
  std::map<std::string, int> table;
  for (int i = 0; i < 256; ++i) table[std::string(1, char(i))] = i;
  if (clearFirst) put(256);
  std::string w;
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (i == clearAt) {
      // The pending string is written before the clear, as its code belongs to the old table. No
      // entry is added for it here, so the width test that follows uses >= where the main loop,
      // which has just advanced next, uses >.
      put(table[w]);
      // The decoder adds an entry for this code and may widen before the clear.
      if (next + early >= (1 << width) && width < 12) ++width;
      put(256);
      table.clear();
      for (int k = 0; k < 256; ++k) table[std::string(1, char(k))] = k;
      width = 9;
      next = 258;
      w.clear();
    }
    std::string wc = w + c;
    if (w.empty() || table.count(wc)) {
      w = wc;
      continue;
    }
    put(table[w]);
    // Codes end at 4095, the largest in 12 bits; a full table is used on unchanged. With early 1
    // the width goes to 10 once next reaches 513 - 1 = 512, with early 0 at 513.
    if (next < 4096) table[wc] = next++;
    // The decoder's table is one entry behind, so its width grows one code later.
    if (next + early > (1 << width) && width < 12) ++width;
    w = std::string(1, c);
  }
  if (!w.empty()) {
    put(table[w]);
    // The decoder also adds an entry for this last code, so the end code 257 may already need the
    // larger width.
    if (next + early >= (1 << width) && width < 12) ++width;
  }
  put(257);
  // The rest is moved to the top of a last byte and filled up with zero bits.
  if (bits > 0) out += char(acc << (8 - bits));
  return out;
}

TEST(PDFFilters, RunLength) {
  // A length byte below 128 copies that many bytes plus one: 2 copies ABC. One above 128 repeats
  // the next byte 257 - n times: 0xFE gives 3 times D. 128 ends the data, so zz is ignored.
  EXPECT_EQ(PDFDecodeRunLength(std::string("\x02" "ABC\xFE" "D\x80" "zz"), kCap), "ABCDDD");
  EXPECT_EQ(PDFDecodeRunLength(std::string("\x05" "AB"), kCap), "AB");
  EXPECT_EQ(PDFDecodeRunLength(std::string("\xFE"), kCap), "");
  // 0x81 asks for 257 - 129 = 128 copies, cut to the limit of 10.
  EXPECT_EQ(PDFDecodeRunLength(std::string("\x81" "x"), 10).size(), 10u);
}

TEST(PDFFilters, ASCII85) {
  // Five characters make four bytes. In a short last group n characters make n - 1 bytes, so 9jqo
  // gives "Man" and a single 9 gives nothing. z stands for four zero bytes, and blanks, line ends,
  // the <~ prefix and a missing ~> make no difference.
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {{"9jqo^~>", "Man "},
               {"9jqo^", "Man "},
               {"<~9jqo^~>", "Man "},
               {"9j qo^~>", "Man "},
               {"9j\r\nqo^~>", "Man "},
               {"z~>", std::string(4, '\0')},
               {"9jqo^BlbD-BleB1DJ+*+F(f,q~>", "Man is distinguished"},
               {"9jqo~>", "Man"},
               {"9~>", ""},
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(PDFDecodeASCII85(c.in, kCap), c.out) << c.in;
}

TEST(PDFFilters, ASCIIHex) {
  // An odd last digit counts as if a 0 followed: 6 becomes 0x60, the backquote. Digits after > are
  // not read.
  EXPECT_EQ(PDFDecodeASCIIHex("48 65\n6c6C6>"), "Hell`");
  EXPECT_EQ(PDFDecodeASCIIHex("414>4242"), "A@");
}

TEST(PDFFilters, Flate) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += std::to_string(i) + ",";
  const std::string z = Deflate(text);
  EXPECT_EQ(PDFDecodeFlate(z, kCap), text);
  // A cut stream gives the bytes inflated so far; so does a data error.
  const std::string cut = PDFDecodeFlate(z.substr(0, z.size() / 2), kCap);
  EXPECT_GT(cut.size(), 0u);
  EXPECT_EQ(text.compare(0, cut.size(), cut), 0);
  std::string broken = z;
  broken[broken.size() / 2] ^= 0x55;
  broken[broken.size() / 2 + 1] ^= 0x55;
  const std::string partial = PDFDecodeFlate(broken, kCap);
  // Only the first 100 bytes are compared, as what is inflated near the damage may be wrong.
  EXPECT_EQ(text.compare(0, std::min(partial.size(), size_t(100)), partial.substr(0, 100)), 0);
  // A bomb stops at the limit.
  const std::string bomb = Deflate(std::string(50 << 20, 'a'));
  EXPECT_EQ(PDFDecodeFlate(bomb, 1 << 20).size(), size_t(1) << 20);
  EXPECT_EQ(PDFDecodeFlate("garbage", kCap), "");
}

TEST(PDFFilters, LZWWidths) {
  // Enough distinct pairs to pass next codes 511, 1023 and 2047.
  std::string text;
  // The added i / 13 shifts the pattern slowly, so that new pairs keep coming and the table fills.
  for (int i = 0; i < 20000; ++i) text += char((i * 7 + i / 13) & 0xFF);
  for (int early : {1, 0}) {
    // early 1 is the PDF default and widens the codes one entry sooner than 0. A mismatch between
    // the two sides would garble everything from code 511 on.
    EXPECT_EQ(PDFDecodeLZW(LzwEncode(text, early, true), kCap, early), text) << early;
    EXPECT_EQ(PDFDecodeLZW(LzwEncode(text, early, false), kCap, early), text) << early;
  }
  // The classic example of the PDF reference.
  const std::string ref("\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", 9);
  EXPECT_EQ(PDFDecodeLZW(ref, kCap), std::string("-----A---B"));
  // A clear in the middle resets to 9 bits.
  for (int early : {1, 0})
    EXPECT_EQ(PDFDecodeLZW(LzwEncode(text, early, false, 15000), kCap, early), text) << early;
  // A code beyond the table right after a clear ends the data.
  EXPECT_EQ(PDFDecodeLZW(std::string("\x80\x4B\x00", 3), kCap), "");
  // A bomb stops at the limit.
  const std::string zeros = LzwEncode(std::string(100000, '\0'), 1, true);
  // The limit falls inside a code: runs of 1, 2, 3 and so on reach 990 after 44 codes, and the
  // next one, of 45, is cut after 10 bytes.
  EXPECT_EQ(PDFDecodeLZW(zeros, 1000).size(), 1000u);
}

TEST(PDFFilters, Predictors) {
  // PNG Up rows: each row is the running column sum.
  const std::string in("\x02\x01\x02\x03\x02\x01\x01\x01\x00\x05\x05\x05", 12);
  // The tag in front of each row decides, not the predictor number 12: the second row is 1+1, 2+1,
  // 3+1, and the third has tag 0 and is taken as it stands.
  EXPECT_EQ(PDFPredictorDecode(in, 12, 1, 3, 8, kCap), std::string("\x01\x02\x03\x02\x03\x04\x05\x05\x05", 9));
  // Sub, Average, Paeth and an unknown tag (None).
  const std::string sub("\x01\x01\x01\x01", 4);
  EXPECT_EQ(PDFPredictorDecode(sub, 11, 1, 3, 8, kCap), std::string("\x01\x02\x03", 3));
  const std::string avg("\x02\x02\x02\x02\x03\x01\x01\x01", 8);
  // Average adds half the sum of left and upper byte, rounded down: 1 + (0+2)/2 = 2, 1 + (2+2)/2 =
  // 3, 1 + (3+2)/2 = 3.
  EXPECT_EQ(PDFPredictorDecode(avg, 13, 1, 3, 8, kCap), std::string("\x02\x02\x02\x02\x03\x03", 6));
  const std::string unknown("\x07\x09\x08", 3);
  EXPECT_EQ(PDFPredictorDecode(unknown, 15, 1, 2, 8, kCap), std::string("\x09\x08", 2));
  // TIFF: left neighbour added, 8 and 16 bits.
  EXPECT_EQ(PDFPredictorDecode(std::string("\x01\x01\x01\x05\x01\x01", 6), 2, 1, 3, 8, kCap),
            std::string("\x01\x02\x03\x05\x06\x07", 6));
  // Samples of 16 bits are added as big-endian numbers, with the carry: 0x00FF + 0x0001 = 0x0100.
  EXPECT_EQ(PDFPredictorDecode(std::string("\x00\xFF\x00\x01", 4), 2, 1, 2, 16, kCap),
            std::string("\x00\xFF\x01\x00", 4));
  // A short last row leaves zero bytes; a huge row gives no data.
  EXPECT_EQ(PDFPredictorDecode(std::string("\x00\x01", 2), 12, 1, 3, 8, kCap), std::string("\x01\x00\x00", 3));
  // A row here would take about 1.1e12 bytes, far above the limit and beyond 32-bit arithmetic.
  EXPECT_EQ(PDFPredictorDecode(std::string("\x00\x01", 2), 12, 255, 2147483647, 16, kCap), "");
  // No data with a huge row: nothing, and nothing the size of a row is made.
  EXPECT_EQ(PDFPredictorDecode(std::string(), 12, 255, 2147483647, 16, kCap), "");
}

TEST(PDFFilters, StreamChainAndObjectStream) {
  TPDFDocument doc;
  const std::string body = "10 0 11 6 ";
  const std::string payload = body + "(first) <</A 10 0 R>>";
  const std::string z = Deflate(payload);
  const std::string file = "5 0 obj\n<</Type /ObjStm /N 2 /First " + std::to_string(body.size()) +
                           " /Filter /FlateDecode /Length " + std::to_string(z.size()) + ">>\nstream\n" + z +
                           "\nendstream\nendobj\n";
  TPDFTokenizer t{file};
  t.Next();
  auto o = TPDFObject::ReadObject(t, &doc);
  auto* s = dynamic_cast<TPDFStreamObject*>(dynamic_cast<TPDFIndirectObject*>(o.get())->Value.get());
  ASSERT_NE(s, nullptr);
  // Decoding an object stream hands its objects over to the document, after which the raw data is
  // dropped.
  s->EnsureDecoded();
  EXPECT_TRUE(s->Data.empty());
  ASSERT_NE(doc.GetObject(10), nullptr);
  ASSERT_NE(doc.GetObject(11), nullptr);
  auto* first = dynamic_cast<TPDFIndirectObject*>(doc.GetObject(10));
  EXPECT_EQ(first->Value->GetText(), "first");
  EXPECT_TRUE(dynamic_cast<TPDFStringObject*>(first->Value.get())->FromObjectStream);
  auto* d = dynamic_cast<TPDFDictionary*>(dynamic_cast<TPDFIndirectObject*>(doc.GetObject(11))->Value.get());
  ASSERT_NE(d, nullptr);
  // The value is the reference 10 0 R, so this also shows that unpacked objects find each other
  // through the document.
  EXPECT_EQ(d->GetString("A"), "first");
}

TEST(PDFFilters, StreamFilterNames) {
  TPDFDocument doc;
  // Filters run in the order of the array: ASCII85 first yields a length byte 2 and ABC, which
  // RunLength then expands. DCTDecode and unknown names pass the data on unchanged.
  struct Case {
    std::string dict;
    std::string raw;
    std::string decoded;
  } cases[] = {
      {"/Filter /AHx", "414243>", "ABC"},
      {"/Filter [/A85 /RL]", "!^T.?~>", "ABC"},
      {"/Filter [/FlateDecode /DCTDecode]", Deflate("jpeg"), "jpeg"},
      {"/Filter /FlateDecode /DecodeParms <</Predictor 12 /Columns 2>>",
       Deflate(std::string("\x02\x01\x01\x02\x01\x01", 6)), std::string("\x01\x01\x02\x02", 4)},
      {"/Filter /Unknown", "raw", "raw"},
  };
  for (const auto& c : cases) {
    TPDFStreamObject s(&doc);
    TPDFTokenizer t{"<<" + c.dict + ">>"};
    t.Next();
    s.Dictionary.reset(dynamic_cast<TPDFDictionary*>(TPDFObject::ReadObject(t, &doc).release()));
    s.Data = c.raw;
    EXPECT_EQ(s.GetData(), c.decoded) << c.dict;
  }
}

TEST(PDFFilters, StreamWritesCompressedPast128Bytes) {
  TPDFDocument doc;
  // The two sides of the threshold: 128 bytes are written plain, 129 are deflated. The second case
  // is checked by reading it back, not by its compressed bytes.
  for (size_t n : {128u, 129u}) {
    TPDFStreamObject s(&doc);
    s.Data = std::string(n, 'q');
    std::string out;
    THtPDFWriter w(out);
    s.WriteTo(w);
    if (n == 128) {
      EXPECT_EQ(out, "<</Length 128 >>\r\nstream\r\n" + std::string(128, 'q') + "\r\nendstream\r");
    } else {
      EXPECT_NE(out.find("/Filter /FlateDecode "), std::string::npos);
      TPDFTokenizer t{out};
      t.Next();
      auto back = TPDFObject::ReadObject(t, &doc);
      EXPECT_EQ(back->GetBytes(), std::string(n, 'q'));
    }
  }
}

}  // namespace
