/*
 * Parses short PDF snippets into object trees and checks what the lookups return and which bytes
 * come out when a tree is written again. Input goes from a string through the tokenizer into a
 * tree of owned objects; output goes from the tree through a writer into another string. The
 * expected strings are exact, trailing spaces and line ends included, so a change in the writer's
 * spacing shows up here. References are looked up in the document by object number, which is why
 * some tests add an object to it before or between checks.
 */
#include <gtest/gtest.h>

#include "canvas/document_converter.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_writer.h"

using namespace ht;

namespace {

// ReadObject starts from the tokenizer's current token, so the first token has to be fetched here.
// Afterwards the tokenizer stands on the object's last token, and a test that wants what follows
// calls Next itself.
std::unique_ptr<TPDFObject> Read(TPDFDocument& doc, TPDFTokenizer& t) {
  t.Next();
  return TPDFObject::ReadObject(t, &doc);
}

std::string Written(TPDFObject& o) {
  std::string out;
  THtPDFWriter w(out);
  o.WriteTo(w);
  return out;
}

// Names and numbers are followed by a space, which gives "792 ]", while a closing bracket has none
// after it, hence "]/UserUnit". The dictionary itself ends with a line break.
TEST(PDFObjects, DictionaryWritesExactly) {
  TPDFDocument doc;
  TPDFTokenizer t{std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /UserUnit 1.5 >>")};
  auto o = Read(doc, t);
  auto* d = dynamic_cast<TPDFDictionary*>(o.get());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Written(*d), "<</Type /Page /Parent 2 0 R /MediaBox [0 0 612 792 ]/UserUnit 1.5 >>\r\n");
  EXPECT_EQ(d->GetString("Type"), "Page");
  EXPECT_DOUBLE_EQ(d->GetFloat("UserUnit", 0), 1.5);
}

// A reference takes the two numbers right before R, so "[1 2 3 R]" holds the number 1 and the
// reference 2 3 R. An array that the input leaves open, as "[1 2", is accepted and written closed.
TEST(PDFObjects, ArrayNumbersAndReferences) {
  TPDFDocument doc;
  struct Case {
    const char* input;
    const char* written;
  } cases[] = {{"[12 5 ]", "[12 5 ]"},
               {"[12 5 R]", "[12 5 R ]"},
               {"[1 2 3 R]", "[1 2 3 R ]"},
               {"[1 null (s) <41> true /N [2]]", "[1 null (s)<41>true /N [2 ]]"},
               {"[1 2", "[1 2 ]"}};
  for (const auto& c : cases) {
    TPDFTokenizer t{std::string(c.input)};
    auto o = Read(doc, t);
    ASSERT_NE(o, nullptr) << c.input;
    EXPECT_EQ(Written(*o), c.written) << c.input;
  }
  // The written text alone can't tell one reference from two numbers and a loose R, since both
  // would print alike. The item count of 2 and the type of the second item settle it.
  TPDFTokenizer t{std::string("[1 2 3 R]")};
  auto o = Read(doc, t);
  auto* a = dynamic_cast<TPDFArray*>(o.get());
  ASSERT_EQ(a->Count(), 2);
  auto* r = dynamic_cast<TPDFObjectRef*>(a->Items[1].get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ObjectNumber, 2);
  EXPECT_EQ(r->Generation, 3);
}

// With a duplicate key the first value answers lookups, yet both entries are kept and written. A
// key whose value is null exists for HasKey but gives nullptr from GetValue.
TEST(PDFObjects, LookupsAndDuplicateKeys) {
  TPDFDocument doc;
  TPDFTokenizer t{std::string(
      "<</K 1 /K 2 /N null /A 2.5 /B 3.5 /C [7.6] /E [] /H <41> /S (x) /R 9 0 R /F (1,5) /T true>>")};
  auto o = Read(doc, t);
  auto* d = dynamic_cast<TPDFDictionary*>(o.get());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetInt("K", 0), 1);
  // Position 2 is right behind the opening "<<", so the entries are written in the order they were
  // read, with nothing before them.
  EXPECT_EQ(Written(*d).find("/K 1 /K 2 /N null\r\n"), 2u);
  EXPECT_TRUE(d->HasKey("N"));
  EXPECT_EQ(d->GetValue("N"), nullptr);
  // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. An array with one number
  // stands for that number, so [7.6] gives 8, and an empty array gives the default.
  EXPECT_EQ(d->GetInt("A", 0), 2);
  EXPECT_EQ(d->GetInt("B", 0), 4);
  EXPECT_EQ(d->GetInt("C", 0), 8);
  EXPECT_EQ(d->GetInt("E", -3), -3);
  EXPECT_EQ(d->GetInt("Missing", 11), 11);
  // GetString leaves a hex string out and returns nothing for it; GetKeyBytes decodes it, here the
  // byte 41 hex, an "A".
  EXPECT_EQ(d->GetString("H"), "");
  EXPECT_EQ(d->GetKeyBytes("H"), "A");
  EXPECT_EQ(d->GetString("S"), "x");
  EXPECT_EQ(d->GetValue("R"), nullptr);  // not loaded
  EXPECT_EQ(d->GetInt("R", 5), 5);
  // A number may also sit in a string, with a comma as its decimal sign. A string that is no
  // number at all, like (x) below, throws instead of giving the default.
  EXPECT_DOUBLE_EQ(d->GetFloat("F", 0), 1.5);
  EXPECT_TRUE(d->GetBool("T", false));
  EXPECT_THROW(d->GetInt("S", 0), EConvertError);
  // A loaded object resolves by number.
  auto target = std::make_unique<TPDFIndirectObject>(&doc);
  // The same dictionary answered 5 for R a moment ago and now answers 42. A reference is thus
  // resolved at lookup time, and an earlier miss is not remembered.
  target->ObjectNumber = 9;
  target->Value = std::make_unique<TPDFNumberObject>(&doc, 42);
  doc.AddObject(std::move(target));
  EXPECT_EQ(d->GetInt("R", 5), 42);
}

// A value within a tiny distance of a whole number is written as that number, also beyond 32 bits.
// Decimals are cut and not rounded: 0.3 is stored as 0.29999999999999998…, so five places give
// 0.29999.
TEST(PDFObjects, NumbersWrite) {
  TPDFDocument doc;
  struct Case {
    double v;
    const char* written;
  } cases[] = {{3.0000000000001, "3 "}, {3.5, "3.5 "}, {-7, "-7 "}, {5000000000.0, "5000000000 "}, {0.3, "0.29999 "}};
  for (const auto& c : cases) {
    TPDFNumberObject n(&doc, c.v);
    EXPECT_EQ(Written(n), c.written) << c.v;
  }
  EXPECT_EQ(TPDFNumberObject(&doc, 1.25).GetText(), "1.25");
}

// A space, "#" and "(" become #20, #23 and #28. The "#" has to be escaped too, or a reader would
// take it and the next two characters for an escape.
TEST(PDFObjects, NamesGetEscapes) {
  TPDFDocument doc;
  TPDFNameObject n(&doc, "A B#(");
  EXPECT_EQ(Written(n), "/A#20B#23#28 ");
  TPDFTokenizer t{Written(n)};
  auto back = Read(doc, t);
  EXPECT_EQ(back->GetText(), "A B#(");
}

// Length is believed when endstream follows the data it measures. With 50, 2 or no Length the data
// runs up to endstream instead, and so keeps the line break before it: "Hello\n", six bytes in
// place of five.
TEST(PDFObjects, IndirectObjectsAndStreams) {
  TPDFDocument doc;
  const std::string good = "4 0 obj\n<</Length 5>>\nstream\r\nHello\nendstream\nendobj\n5";
  const std::string longer = "4 0 obj\n<</Length 50>>\nstream\r\nHello\nendstream\nendobj\n5";
  const std::string shorter = "4 0 obj\n<</Length 2>>\nstream\r\nHello\nendstream\nendobj\n5";
  const std::string none = "4 0 obj\n<<>>\nstream\nHello\nendstream\nendobj\n5";
  struct Case {
    const std::string& input;
    std::string data;
  } cases[] = {{good, "Hello"}, {longer, "Hello\n"}, {shorter, "Hello\n"}, {none, "Hello\n"}};
  for (const auto& c : cases) {
    TPDFTokenizer t{c.input};
    auto o = Read(doc, t);
    auto* io = dynamic_cast<TPDFIndirectObject*>(o.get());
    ASSERT_NE(io, nullptr) << c.input;
    EXPECT_EQ(io->ObjectNumber, 4);
    auto* s = dynamic_cast<TPDFStreamObject*>(io->Value.get());
    ASSERT_NE(s, nullptr) << c.input;
    EXPECT_EQ(s->Data, c.data) << c.input;
    // After a stream the tokenizer stands on endobj.
    EXPECT_EQ(t.Current().Kind, tkEndObj) << c.input;
    // The 5 behind endobj shows that a wrong Length did not make the tokenizer stop early or run
    // past the end of the object.
    ASSERT_TRUE(t.Next());
    EXPECT_EQ(t.Current().Int, 5) << c.input;
  }
}

// With LoadImages off an image stream still becomes a stream object, but with empty data. Its
// bytes have to be skipped all the same, so that the next token is the 7 and not "abc". The flag
// acts during reading and must be set before it.
TEST(PDFObjects, ImageStreamWithoutImages) {
  TPDFDocument doc;
  doc.LoadImages = false;
  TPDFTokenizer t{std::string("<</Subtype /Image /Length 3>>stream\nabc\nendstream 7")};
  auto o = Read(doc, t);
  auto* s = dynamic_cast<TPDFStreamObject*>(o.get());
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->Data.empty());
  t.Next();
  EXPECT_EQ(t.Current().Int, 7);
}

// Strings carry the number and generation of the indirect object around them, however deep they
// sit: both items of the array belong to 12 3.
TEST(PDFObjects, StringsRecordTheirObject) {
  TPDFDocument doc;
  TPDFTokenizer t{std::string("12 3 obj [(a) <62>] endobj")};
  auto o = Read(doc, t);
  auto* a = dynamic_cast<TPDFArray*>(dynamic_cast<TPDFIndirectObject*>(o.get())->Value.get());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Items[0]->ObjectNumber, 12);
  EXPECT_EQ(a->Items[1]->ObjectNumber, 12);
  EXPECT_EQ(a->Items[1]->Generation, 3);
}

TEST(PDFObjects, IncorrectInput) {
  TPDFDocument doc;
  TPDFTokenizer t{std::string("[stream]")};
  try {
    Read(doc, t);
    FAIL();
  } catch (const EHtOfficeException& e) {
    EXPECT_STREQ(e.what(), "Incorrect PDF");
  }
  // Deep nesting has to end in an exception, because a reader that calls itself once per level
  // would otherwise use up the stack.
  TPDFTokenizer deep{std::string(100000, '[')};
  EXPECT_THROW(Read(doc, deep), EHtOfficeException);
  // Replacing zero characters at position 0 inserts the 300 openings, five characters apiece,
  // before the 1500 spaces.
  TPDFTokenizer deepDict{std::string(300 * 5, ' ').replace(0, 0, []() {
    std::string s;
    for (int i = 0; i < 300; ++i) s += "<</A ";
    return s;
  }())};
  EXPECT_THROW(Read(doc, deepDict), EHtOfficeException);
  // The depth limit must leave room for this: 200 nested arrays still read, while the 300 nested
  // dictionaries above do not.
  TPDFTokenizer ok{std::string(200, '[') + std::string(200, ']')};
  EXPECT_NE(Read(doc, ok), nullptr);
}

TEST(PDFObjects, WrittenCopiesReadBack) {
  TPDFDocument doc;
  // An indirect object without a value writes null, so an array keeps its items.
  TPDFTokenizer t{std::string("[1 2 obj R 3]")};
  auto o = Read(doc, t);
  EXPECT_EQ(Written(*o), "[null 3 ]");
  // A stream whose Length is null gets one numeric Length.
  for (const char* len : {"null"}) {
    TPDFTokenizer s{std::string("<</Length ") + len + ">>stream\nabc\nendstream"};
    auto stream = Read(doc, s);
    ASSERT_NE(stream, nullptr);
    // Null gives no length, so the data runs up to endstream and includes the line break: "abc\n"
    // makes 4.
    EXPECT_EQ(Written(*stream), "<</Length 4 >>\r\nstream\r\nabc\n\r\nendstream\r") << len;
  }
  // A Length kept in another object is read through it, written as a number of
  // the stream's own, and the other object stays as it was.
  TPDFTokenizer n{std::string("9 0 obj 3 endobj")};
  // Object 9 must be in the document before the stream is read. Its 3 then ends the data at "abc";
  // unresolved, the data would take in the line break as well.
  doc.AddObject(Read(doc, n));
  TPDFTokenizer s{std::string("<</Length 9 0 R>>stream\nabc\nendstream")};
  auto stream = Read(doc, s);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(Written(*stream), "<</Length 3 >>\r\nstream\r\nabc\r\nendstream\r");
  EXPECT_EQ(ResolvePDFObject(doc.GetObject(9))->GetNumber(), 3);
  auto* data = dynamic_cast<TPDFStreamObject*>(stream.get());
  data->Data = "abcdefgh";
  // The text is dropped on purpose; what counts is that writing eight bytes of data leaves object
  // 9 at 3.
  Written(*stream);
  EXPECT_EQ(ResolvePDFObject(doc.GetObject(9))->GetNumber(), 3);
}

// A setter replaces the value under its key, so Length appears once, unlike a duplicate key that
// was read from a file. In AddArray a std::string becomes a name, written /N, whereas SetString
// writes a string in parentheses and escapes the one inside.
TEST(PDFObjects, Setters) {
  TPDFDocument doc;
  TPDFDictionary d(&doc);
  d.SetInt("Length", 10);
  d.SetInt("Length", 12);
  d.SetName("Type", "XObject");
  d.SetString("T", "a(b");
  d.AddArray("Arr", {int32_t(1), 2.5, true, std::string("N")});
  d.SetRect("Box", 0, 1, 2, 3);
  TPDFObjectRef target(&doc, 7, 0);
  d.SetRef("P", target);
  EXPECT_EQ(Written(d), "<</Length 12 /Type /XObject /T (a\\(b)/Arr [1 2.5 true /N ]/Box [0 1 2 3 ]/P 7 0 R >>\r\n");
  // The six numbers are the PDF matrix a b c d e f, so dx is the fifth, 10. An empty array gives a
  // matrix with scale 1, not 0.
  TPDFArray m(&doc);
  for (double v : {2.0, 0.0, 0.0, 2.0, 10.0, 20.0}) m.AddNumber(v);
  EXPECT_FLOAT_EQ(m.GetMatrix().dx(), 10);
  EXPECT_FLOAT_EQ(TPDFArray(&doc).GetMatrix().m11(), 1);
}

}  // namespace
