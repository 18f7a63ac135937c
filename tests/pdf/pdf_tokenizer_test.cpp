/*
 * Feeds short byte strings to TPDFTokenizer and checks the token that Current() holds after each
 * successful Next(), then the searches that move through a whole file. Each test builds its own
 * tokenizers, so no state passes between tests. Within one tokenizer order matters: a later Next()
 * continues where the last token ended, and FindHeader() sets the start from which FindStartXRef()
 * counts its offset.
 */
#include <gtest/gtest.h>

#include "canvas/document_converter.h"
#include "pdf/syntax/pdf_tokenizer.h"

using namespace ht;

namespace {

struct LiteralCase {
  const char* input;
  std::string bytes;
};

// Balanced inner parentheses are kept as text, but a ")" followed by a line break ends the string
// even inside a nested one. An octal escape takes at most three digits, so \0053 is byte 5 and
// then "3", while \18 counts 8 as a digit: 1*8+8 = 16. A backslash before CR, LF or CRLF vanishes
// with the line break, and input that ends early still yields its bytes.
TEST(PDFTokenizer, LiteralStrings) {
  const LiteralCase cases[] = {
      {"(a(b)c)", "a(b)c"},
      {"(a\\)b)", "a)b"},
      {"(x\\101y)", "xAy"},
      {"(\\0053)", std::string("\x05" "3")},
      {"(\\18)", std::string("\x10")},
      {"(a\\qb)", "aqb"},
      {"(a\\\rb)", "ab"},
      {"(a\\\nb)", "ab"},
      {"(a\\\r\nb)", "ab"},
      {"(ab(c)\nmore)", "ab(c"},
      {"(a\\n\\t\\\\)", "a\n\t\\"},
      {"(open", "open"},
  };
  for (const auto& c : cases) {
    TPDFTokenizer t{std::string(c.input)};
    ASSERT_TRUE(t.Next()) << c.input;
    EXPECT_EQ(t.Current().Kind, tkString) << c.input;
    EXPECT_EQ(t.Current().Bytes, c.bytes) << c.input;
  }
}

TEST(PDFTokenizer, LongLiteralIsCut) {
  TPDFTokenizer t{"(" + std::string(70000, 'x') + ") 5"};
  ASSERT_TRUE(t.Next());
  EXPECT_EQ(t.Current().Bytes.size(), 65535u);
}

// Spaces between digits are skipped, and an odd last digit is the high half of its byte, so <4>
// gives 0x40.
TEST(PDFTokenizer, HexStrings) {
  struct Case {
    const char* input;
    std::string bytes;
    uint32_t code;
  } cases[] = {{"<48 65 6c6C>", "Hell", 1}, {"<4>", "\x40", 0}, {"<>", "", 0}, {"<4142>", "AB", 0}};
  for (const auto& c : cases) {
    TPDFTokenizer t{std::string(c.input)};
    ASSERT_TRUE(t.Next()) << c.input;
    EXPECT_EQ(t.Current().Kind, tkHexString) << c.input;
    EXPECT_EQ(t.Current().Bytes, c.bytes) << c.input;
    EXPECT_EQ(t.Current().Code, c.code) << c.input;
  }
}

// A slash ends the name before it, and a lone slash is a name with empty text. Escapes are
// decoded: #42 is "B", and #20 puts a space inside the name.
TEST(PDFTokenizer, Names) {
  TPDFTokenizer t{std::string("/A#42/a/b / /x#20y")};
  const char* names[] = {"AB", "a", "b", "", "x y"};
  for (const char* n : names) {
    ASSERT_TRUE(t.Next());
    EXPECT_EQ(t.Current().Kind, tkName);
    EXPECT_EQ(t.Current().Text, n);
  }
  TPDFTokenizer bad{std::string("/A#4G")};
  try {
    bad.Next();
    FAIL();
  } catch (const EHtOfficeException& e) {
    EXPECT_STREQ(e.what(), "Incorrect Hex string");
  }
  // Input that ends inside an escape throws too, rather than giving a shortened name.
  TPDFTokenizer cut{std::string("/A#4")};
  EXPECT_THROW(cut.Next(), EHtOfficeException);
}

// Real keeps six fraction digits, cut and not rounded: 3.14159265 gives 3.141592. Int drops the
// fraction, and a lone sign or dot reads as zero.
TEST(PDFTokenizer, Numbers) {
  struct Case {
    const char* input;
    int64_t i;
    double r;
  } cases[] = {{"-.5", 0, -0.5},  {"3.14159265", 3, 3.141592}, {"007", 7, 7}, {"+", 0, 0},
               {"-12", -12, -12}, {"1.5", 1, 1.5},             {".", 0, 0}};
  for (const auto& c : cases) {
    TPDFTokenizer t{std::string(c.input)};
    ASSERT_TRUE(t.Next()) << c.input;
    EXPECT_EQ(t.Current().Kind, tkNumber) << c.input;
    EXPECT_EQ(t.Current().Int, c.i) << c.input;
    EXPECT_DOUBLE_EQ(t.Current().Real, c.r) << c.input;
  }
  // A number too long for 48 bits is split; "1.5.3" is two numbers.
  // Digits stop being taken once the value reaches 2^48 - 1: the rest starts a new number.
  TPDFTokenizer t{std::string("12345678901234567 1.5.3")};
  ASSERT_TRUE(t.Next());
  // Fifteen digits are still below 281474976710655, so a sixteenth is taken; the value is then
  // past the limit and the 7 is left over.
  EXPECT_EQ(t.Current().Int, 1234567890123456);
  ASSERT_TRUE(t.Next());
  EXPECT_EQ(t.Current().Int, 7);
  ASSERT_TRUE(t.Next());
  EXPECT_DOUBLE_EQ(t.Current().Real, 1.5);
  ASSERT_TRUE(t.Next());
  EXPECT_DOUBLE_EQ(t.Current().Real, 0.3);
}

// "endobj" is matched as a prefix, while "obj" and "R" must be whole words.
TEST(PDFTokenizer, Keywords) {
  struct Case {
    const char* input;
    uint8_t kind;
  } cases[] = {{"endobj", tkEndObj}, {"endobjX", tkEndObj}, {"obj", tkObj},         {"objX", tkWord},
               {"R", tkRef},         {"RG", tkWord},        {"Rg", tkWord},         {"stream", tkStream},
               {"endstream", tkEndStream}, {"null", tkNull}, {"true", tkTrue},      {"false", tkFalse},
               {"T*", tkWord},       {"'", tkWord},         {">", tkString},        {">>", tkDictClose},
               {"<<", tkDictOpen},   {"[", tkArrayOpen},    {"]", tkArrayClose}};
  for (const auto& c : cases) {
    TPDFTokenizer t{std::string(c.input)};
    ASSERT_TRUE(t.Next()) << c.input;
    EXPECT_EQ(t.Current().Kind, c.kind) << c.input;
  }
  TPDFTokenizer t{std::string("T* d0")};
  ASSERT_TRUE(t.Next());
  EXPECT_EQ(t.Current().Code, PDFWordCode("T*"));
  EXPECT_EQ(t.RawText(t.Current()), "T*");
  ASSERT_TRUE(t.Next());
  EXPECT_EQ(t.RawText(t.Current()), "d0");
  EXPECT_FALSE(t.Next());
  EXPECT_TRUE(t.Eof);
}

TEST(PDFTokenizer, CommentsAndHistory) {
  TPDFTokenizer t{std::string("%a\n%b\n7")};
  ASSERT_TRUE(t.Next());
  EXPECT_EQ(t.Current().Kind, tkComment);
  EXPECT_EQ(t.RawText(t.Current()), "b");
  ASSERT_TRUE(t.Next());
  EXPECT_EQ(t.Current().Int, 7);
  // The current token is the 7, so one step back is the first slot: both comments used a single
  // slot, which holds the text of the second.
  EXPECT_EQ(&t.Token(-1), &t.Tokens[0]);
  t.TokenCount = 0;
  TPDFTokenizer u{std::string("1 2")};
  ASSERT_TRUE(u.Next());
  try {
    u.Token(-1);
    FAIL();
  } catch (const EHtOfficeException& e) {
    EXPECT_STREQ(e.what(), "PDF token index is outside token history");
  }
  TPDFTokenizer empty{std::string()};
  EXPECT_TRUE(empty.Eof);
  EXPECT_FALSE(empty.Next());
}

TEST(PDFTokenizer, HeaderAndStartXRef) {
  const std::string body = "%PDF-1.4\n1 0 obj\n<<>>\nendobj\nxref\n0 1\ntrailer\n<<>>\nstartxref\n";
  const std::string junk(100, 'j');
  const size_t xrefAt = body.find("xref");
  TPDFTokenizer t{junk + body + std::to_string(xrefAt) + "\n%%EOF\n"};
  t.FindHeader();
  EXPECT_EQ(t.FileStart, 100u);
  EXPECT_EQ(t.RawText(t.Current()), "PDF-1.4");
  ASSERT_TRUE(t.FindStartXRef());
  // XRefOffset stays relative to the header, here 29, while Position adds the 100 junk bytes and
  // becomes 129.
  EXPECT_EQ(t.XRefOffset, int32_t(xrefAt));
  EXPECT_EQ(t.Position, 100 + xrefAt);
  // An offset past the end falls back to the last "xref" before "startxref".
  TPDFTokenizer far{junk + body + "999999\n%%EOF"};
  far.FindHeader();
  ASSERT_TRUE(far.FindStartXRef());
  EXPECT_EQ(far.XRefOffset, int32_t(xrefAt));
  TPDFTokenizer none{std::string("no marks here")};
  EXPECT_FALSE(none.FindStartXRef());
  TPDFTokenizer tr{body};
  ASSERT_TRUE(tr.FindTrailer());
  EXPECT_EQ(tr.Position, body.find("trailer"));
}

}  // namespace
