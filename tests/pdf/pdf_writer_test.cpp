/*
 * Runs writer calls against an in-memory string and compares the exact bytes that come out. Most
 * checks go through one helper that gives each expression its own writer and string. The trailer
 * cases hold a writer across several calls, because the cross-reference table is built from
 * entries added earlier.
 */
#include <gtest/gtest.h>

#include "pdf/syntax/pdf_writer.h"

using namespace ht;

namespace {

template <typename F>
std::string W(F f) {
  std::string out;
  THtPDFWriter w(out);
  f(w);
  return out;
}

TEST(PDFWriter, Numbers) {
  struct Case {
    double v;
    // Fractions are cut, not rounded, to five decimals (0.3 gives 0.29999), and a vanished
    // negative keeps its sign (-0.000001 gives -0).
    const char* s;
  } cases[] = {{0.3, "0.29999 "}, {1.0, "1 "},         {-0.000001, "-0 "}, {0, "0 "},
               {-0.75, "-0.75 "},  {12.000001, "12 "}, {128 / 255.0, "0.50196 "}, {0.05, "0.05 "}, {1.5, "1.5 "}};
  for (const auto& c : cases) EXPECT_EQ(W([&](THtPDFWriter& w) { w.Float(c.v); }), c.s) << c.v;
  EXPECT_EQ(W([](THtPDFWriter& w) { w.Int(-5); }), "-5 ");
  EXPECT_EQ(W([](THtPDFWriter& w) { w.Int(INT64_MIN); }), "-9223372036854775808 ");
  EXPECT_EQ(W([](THtPDFWriter& w) { w.PaddedInt(17, 10); }), "0000000017 ");
  // A number wider than the field loses its leading digits.
  EXPECT_EQ(W([](THtPDFWriter& w) { w.PaddedInt(123456, 3); }), "456 ");
  EXPECT_EQ(W([](THtPDFWriter& w) { w.Bool(true).Bool(false); }), "true false ");
}

TEST(PDFWriter, Strings) {
  EXPECT_EQ(W([](THtPDFWriter& w) { w.LiteralString(std::string_view("a(b)c\\")); }), "(a\\(b\\)c\\\\)");
  // Only the low byte of a UTF-16 unit survives here: 0x0141 becomes 0x41.
  EXPECT_EQ(W([](THtPDFWriter& w) { w.LiteralString(std::u16string_view(u"\n\r\u0141")); }), "(\\n\\r\x41)");
  // The explicit length keeps the leading NUL from ending the view.
  EXPECT_EQ(W([](THtPDFWriter& w) { w.HexString(std::string_view("\x00\xAB", 2)); }), "<00AB>");
  EXPECT_EQ(W([](THtPDFWriter& w) { w.HexString(std::vector<uint16_t>{0x1234}); }), "<1234>");
  EXPECT_EQ(W([](THtPDFWriter& w) { w.HexString(std::u16string_view(u"A\u20AC")); }), "<004120AC>");
}

TEST(PDFWriter, ColorAndPaths) {
  // The top byte, alpha, is not written; 0x80 / 255 gives 0.50196.
  EXPECT_EQ(W([](THtPDFWriter& w) { w.Color(0xFF80FF00); }), "0.50196 1 0 ");
  EXPECT_EQ(W([](THtPDFWriter& w) { w.Moveto(1, 2).Lineto(3.5, 4); }), "1 2 m 3.5 4 l ");
  const std::string e = W([](THtPDFWriter& w) { w.Ellipse(0, 0, 10, 20); });
  EXPECT_EQ(e.substr(0, 9), "0 10 m 0 ");
  EXPECT_EQ(e.substr(e.size() - 2), "h ");
}

TEST(PDFWriter, HeaderAndTrailer) {
  std::string out;
  THtPDFWriter w(out);
  w.WriteHeader();
  EXPECT_EQ(out, "%PDF-1.4\r%\xE2\xE3\xCF\xD3\r\n");
  // 8 + 1 + 1 + 4 + 2 bytes; startxref below repeats this offset.
  EXPECT_EQ(out.size(), 16u);
  // Entries arrive unsorted and object 3 twice: the table is sorted and the later offset, 77,
  // wins.
  w.AddXRef(2, 0, 40);
  w.AddXRef(1, 0, 15);
  w.AddXRef(3, 0, 99);
  w.AddXRef(3, 0, 77);
  const size_t p = out.size();
  w.WriteTrailer(1);
  EXPECT_EQ(out.substr(p), "xref\n0 4 \n0000000000 65535 f \n0000000015 00000 n \n0000000040 00000 n \n"
                           "0000000077 00000 n \ntrailer\n<</Size 4\n/Root 1 0 R>>\nstartxref\n16\n%%EOF");
  std::string empty;
  THtPDFWriter e(empty);
  e.WriteTrailer(1);
  EXPECT_EQ(empty, "xref\ntrailer\n<</Size 1\n/Root 1 0 R>>\nstartxref\n0\n%%EOF");
  std::string gaps;
  THtPDFWriter g(gaps);
  g.AddXRef(1, 0, 10);
  // Skipping objects 2 to 4 starts a second subsection.
  g.AddXRef(5, 2, 20);
  g.WriteTrailer(1);
  EXPECT_NE(gaps.find("0 2 \n0000000000 65535 f \n0000000010 00000 n \n5 1 \n0000000020 00002 n \n"),
            std::string::npos);
}

}  // namespace
