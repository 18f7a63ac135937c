#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "canvas/document_converter.h"
#include "canvas/path.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf_test_file.h"

using namespace ht;

namespace {

using pdftest::Build;
using pdftest::Built;

const std::map<int, std::string> kTwoPages = {
    {1, "<</Type /Catalog /Pages 2 0 R>>"},
    {2, "<</Type /Pages /Kids [3 0 R 4 0 R] /Count 2>>"},
    {3, "<</Type /Page /Parent 2 0 R>>"},
    {4, "<</Type /Page /Parent 2 0 R>>"},
    {5, "(five)"},
    {6, "(six)"},
};

std::vector<int> PageNumbers(TPDFDocument& doc) {
  std::vector<int> out;
  for (int i = 0; i < doc.PageCount(); ++i) {
    EXPECT_EQ(doc.GetPage(i)->Index, i);
    out.push_back(doc.GetPage(i)->Dictionary->ObjectNumber);
  }
  return out;
}

std::string Text(TPDFDocument& doc, int n) {
  TPDFObject* o = ResolvePDFObject(doc.GetObject(n));
  return o ? o->GetText() : "<none>";
}

TEST(PDFDocument, TablesHeadersAndEntryEnds) {
  // Entries ending "n \n" and "n\r\n", junk before the header.
  for (const char* eol : {" \n", "\r\n"}) {
    for (const std::string& head :
         {std::string("%PDF-1.4\n"), std::string(100, 'x') + "%PDF-1.4\n"}) {
      TPDFDocument doc;
      doc.LoadFromBytes(Build(kTwoPages, "/Root 1 0 R", eol, head).Bytes);
      EXPECT_EQ(PageNumbers(doc), (std::vector<int>{3, 4})) << eol;
      EXPECT_EQ(Text(doc, 6), "six");
      EXPECT_EQ(doc.GetObject(9), nullptr);
    }
  }
  // startxref past the end: the last xref keyword is used.
  Built b = Build(kTwoPages);
  b.Bytes.replace(b.Bytes.rfind("startxref\n") + 10, std::to_string(b.XRef).size(), "99999999");
  TPDFDocument doc;
  doc.LoadFromBytes(b.Bytes);
  EXPECT_EQ(PageNumbers(doc), (std::vector<int>{3, 4}));
  // A damaged table with a readable trailer: no pages, but the trailer is read.
  b = Build(kTwoPages, "/Root 1 0 R /ID [<00112233445566778899aabbccddeeff><00>]");
  b.Bytes.replace(b.XRef, 4, "xrex");
  TPDFDocument damaged;
  damaged.LoadFromBytes(b.Bytes);
  EXPECT_EQ(damaged.PageCount(), 0);
  ASSERT_NE(damaged.Trailer, nullptr);
  EXPECT_EQ(damaged.DocumentID.size(), 17u);
}

TEST(PDFDocument, IncrementalUpdates) {
  // The update redefines 5, frees 6, and points back with Prev.
  Built b = Build(kTwoPages);
  const size_t firstXRef = b.XRef;
  std::string s = b.Bytes;
  const size_t five = s.size();
  s += "5 0 obj\n(new five)\nendobj\n";
  const size_t xref = s.size();
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", five);
  s += "xref\n5 2\n" + std::string(entry) + "0000000000 00001 f \n";
  s += "trailer\n<</Size 7 /Root 1 0 R /Prev " + std::to_string(firstXRef) + ">>\nstartxref\n" +
       std::to_string(xref) + "\n%%EOF\n";
  TPDFDocument doc;
  doc.LoadFromBytes(s);
  EXPECT_EQ(Text(doc, 5), "new five");
  EXPECT_EQ(doc.GetObject(6), nullptr);
  auto* page = dynamic_cast<TPDFDictionary*>(ResolvePDFObject(doc.GetObject(3)));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetString("Type"), "Page");
  // A Prev that points at its own section ends the chain.
  std::string loop = s;
  loop.replace(loop.rfind("/Prev ") + 6, std::to_string(firstXRef).size(), std::to_string(xref));
  TPDFDocument looped;
  looped.LoadFromBytes(loop);
  EXPECT_EQ(Text(looped, 5), "new five");
  EXPECT_EQ(looped.PageCount(), 0);  // the catalog's section was never reached
}

// A cross-reference stream with the given entries (type, field 2, field 3), W [1 4 2].
std::string XRefStreamData(const std::vector<std::array<uint32_t, 3>>& Entries) {
  std::string d;
  for (auto& e : Entries) {
    d += char(e[0]);
    for (int i = 3; i >= 0; --i) d += char((e[1] >> (8 * i)) & 0xFF);
    d += char((e[2] >> 8) & 0xFF);
    d += char(e[2] & 0xFF);
  }
  return d;
}

TEST(PDFDocument, CrossReferenceAndObjectStreams) {
  // Objects 1, 2 and 10 plainly, 11 and 12 in object stream 10; Index [0 3 10 3].
  std::string s = "%PDF-1.5\n";
  const size_t o1 = s.size();
  s += "1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n";
  const size_t o2 = s.size();
  s += "2 0 obj <</Type /Pages /Kids [11 0 R 12 0 R]>> endobj\n";
  const std::string objs = "11 0 12 30 <</Type /Page /N (a)>>        <</Type /Page>>";
  const size_t o10 = s.size();
  s += "10 0 obj <</Type /ObjStm /N 2 /First 11 /Length " + std::to_string(objs.size()) +
       ">>stream\n" + objs + "\nendstream endobj\n";
  const size_t x = s.size();
  const std::string data = XRefStreamData({{0, 0, 65535},
                                           {1, uint32_t(o1), 0},
                                           {1, uint32_t(o2), 0},
                                           {1, uint32_t(o10), 0},
                                           {2, 10, 0},
                                           {2, 10, 1},
                                           {1, uint32_t(x), 0}});
  s += "20 0 obj <</Type /XRef /W [1 4 2] /Index [0 3 10 4] /Root 1 0 R /Length " +
       std::to_string(data.size()) + ">>stream\n" + data + "\nendstream endobj\nstartxref\n" +
       std::to_string(x) + "\n%%EOF\n";
  TPDFDocument doc;
  doc.LoadFromBytes(s);
  EXPECT_EQ(doc.XRefOffsets.at(10), int64_t(o10));
  EXPECT_EQ(doc.XRefOffsets.at(11), -10);
  EXPECT_EQ(doc.XRefOffsets.at(13), int64_t(x));
  EXPECT_EQ(doc.XRefOffsets.count(3), 0u);
  EXPECT_EQ(PageNumbers(doc), (std::vector<int>{11, 12}));
  auto* page = dynamic_cast<TPDFDictionary*>(ResolvePDFObject(doc.GetObject(11)));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetString("N"), "a");
  const size_t loaded = doc.Objects.size();
  doc.GetObject(12);
  EXPECT_EQ(doc.Objects.size(), loaded);  // decoded once

  // W0 = 0 means type 1 for every entry.
  std::string plain = "%PDF-1.5\n";
  const size_t p1 = plain.size();
  plain += "1 0 obj (one) endobj\n";
  const size_t px = plain.size();
  std::string w0;
  for (uint32_t off : {0u, uint32_t(p1)}) w0 += std::string{char(off >> 8), char(off & 0xFF)};
  plain += "2 0 obj <</Type /XRef /W [0 2 0] /Length 4>>stream\n" + w0 +
           "\nendstream endobj\nstartxref\n" + std::to_string(px) + "\n%%EOF\n";
  TPDFDocument w0doc;
  w0doc.LoadFromBytes(plain);
  EXPECT_EQ(Text(w0doc, 1), "one");
}

TEST(PDFDocument, HybridFileFindsStreamOnlyObjects) {
  // The table lists 1 and 2; object 3 is only in the stream that XRefStm names.
  std::string s = "%PDF-1.5\n";
  const size_t o1 = s.size();
  s += "1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n";
  const size_t o2 = s.size();
  s += "2 0 obj <</Type /Pages /Kids [3 0 R]>> endobj\n";
  const size_t o3 = s.size();
  s += "3 0 obj <</Type /Page>> endobj\n";
  const size_t xs = s.size();
  const std::string data = XRefStreamData({{1, uint32_t(o3), 0}});
  s += "4 0 obj <</Type /XRef /W [1 4 2] /Index [3 1] /Length " + std::to_string(data.size()) +
       ">>stream\n" + data + "\nendstream endobj\n";
  const size_t x = s.size();
  char e1[32], e2[32];
  std::snprintf(e1, sizeof e1, "%010zu 00000 n \n", o1);
  std::snprintf(e2, sizeof e2, "%010zu 00000 n \n", o2);
  s += "xref\n0 3\n0000000000 65535 f \n" + std::string(e1) + e2 +
       "trailer\n<</Size 5 /Root 1 0 R /XRefStm " + std::to_string(xs) + ">>\nstartxref\n" +
       std::to_string(x) + "\n%%EOF\n";
  TPDFDocument doc;
  doc.LoadFromBytes(s);
  EXPECT_EQ(PageNumbers(doc), (std::vector<int>{3}));
}

TEST(PDFDocument, CyclesEndCleanly) {
  // Kids holding their parent, a node twice, and a self-needing object stream.
  auto tree = kTwoPages;
  tree[2] = "<</Type /Pages /Kids [3 0 R 2 0 R 7 0 R 3 0 R 4 0 R]>>";
  tree[7] = "<</Type /Pages /Kids [2 0 R 7 0 R]>>";
  TPDFDocument doc;
  doc.LoadFromBytes(Build(tree).Bytes);
  EXPECT_EQ(PageNumbers(doc), (std::vector<int>{3, 4}));

  std::string s = "%PDF-1.5\n";
  const size_t o5 = s.size();
  s += "5 0 obj <</Type /ObjStm /N 1 /First 4 /Length 6 0 R>>stream\n6 0 12\nendstream endobj\n";
  const size_t x = s.size();
  const std::string data = XRefStreamData({{1, uint32_t(o5), 0}, {2, 5, 0}});
  s += "9 0 obj <</Type /XRef /W [1 4 2] /Index [5 2] /Length " + std::to_string(data.size()) +
       ">>stream\n" + data + "\nendstream endobj\nstartxref\n" + std::to_string(x) + "\n%%EOF\n";
  TPDFDocument self;
  self.LoadFromBytes(s);
  EXPECT_NO_THROW(self.GetObject(6));
  EXPECT_NO_THROW(self.GetObject(5));
}

// An offset that gives a dictionary without its "7 0 obj" header: the node is
// read once and kept, so a tree whose node lists itself three times ends (read
// anew on each request, every copy was a node not yet visited, 3^64 of them).
TEST(PDFDocument, AnObjectWithoutItsHeaderIsReadOnce) {
  auto tree = kTwoPages;
  tree[2] = "<</Type /Pages /Kids [3 0 R 7 0 R 4 0 R]>>";
  tree[7] = "<</Type /Pages /Kids [7 0 R 7 0 R 7 0 R 3 0 R]>>";
  Built b = Build(tree);
  char entry[16], bare[16];
  std::snprintf(entry, sizeof entry, "%010zu", b.Offsets[7]);
  std::snprintf(bare, sizeof bare, "%010zu", b.Offsets[7] + std::string("7 0 obj\n").size());
  const size_t at = b.Bytes.find(entry, b.XRef);
  ASSERT_NE(at, std::string::npos);
  b.Bytes.replace(at, 10, bare);
  TPDFDocument doc;
  doc.LoadFromBytes(b.Bytes);
  EXPECT_EQ(PageNumbers(doc), (std::vector<int>{3, 4}));
  TPDFObject* node = doc.GetObject(7);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(doc.GetObject(7), node);
}

TEST(PDFDocument, DeepChainsEndCleanly) {
  // A page tree 100,000 levels deep, and 100,000 streams each taking its Length from the next.
  std::map<int, std::string> deep = {{1, "<</Type /Catalog /Pages 2 0 R>>"}};
  constexpr int kDepth = 100000;
  for (int n = 2; n < kDepth; ++n)
    deep[n] = "<</Type /Pages /Kids [" + std::to_string(n + 1) + " 0 R]>>";
  deep[kDepth] = "<</Type /Page>>";
  TPDFDocument tree;
  tree.LoadFromBytes(Build(deep).Bytes);
  EXPECT_EQ(tree.PageCount(), 0);
  std::map<int, std::string> lengths = {{1, "<</Type /Catalog>>"}};
  for (int n = 2; n < kDepth; ++n)
    lengths[n] = "<</Length " + std::to_string(n + 1) + " 0 R>>stream\nab\nendstream";
  lengths[kDepth] = "2";
  TPDFDocument chain;
  chain.LoadFromBytes(Build(lengths).Bytes);
  // A Length that names a stream is no integer: the load ends with the conversion
  // error once the chain of loads is cut, without exhausting the stack.
  EXPECT_THROW(chain.GetObject(2), EConvertError);
  auto* last = dynamic_cast<TPDFStreamObject*>(ResolvePDFObject(chain.GetObject(kDepth - 1)));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Data, "ab");
}

// A value that is no integer where one is wanted names its key and its object: an
// object that is a reference to itself, a name, a stream.
TEST(PDFDocument, NonIntegerValuesNameTheirKeyAndObject) {
  struct Case {
    const char* Length;
    std::string Object6;
    const char* Message;
  };
  const Case cases[] = {
      {"6 0 R", "6 0 R", "'6 0 R' is not a valid integer value (/Length of object 5)"},
      {"/Long", "1", "'Long' is not a valid integer value (/Length of object 5)"},
      {"6 0 R", "7 0 R", "'7 0 R' is not a valid integer value (/Length of object 5)"},
  };
  for (const Case& c : cases) {
    auto objects = kTwoPages;
    objects[5] = "<</Length " + std::string(c.Length) + ">>stream\nab\nendstream";
    objects[6] = c.Object6;
    objects[7] = "7 0 R";
    TPDFDocument doc;
    doc.LoadFromBytes(Build(objects).Bytes);
    try {
      doc.GetObject(5);
      ADD_FAILURE() << c.Length << ": no error";
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

TEST(PDFDocument, ObjectErrors) {
  auto objects = kTwoPages;
  objects[5] = "stream";
  const std::string file = Build(objects).Bytes;
  TPDFDocument raising;
  raising.LoadFromBytes(file);
  EXPECT_THROW(raising.GetObject(5), EHtOfficeException);
  EXPECT_EQ(Text(raising, 6), "six");  // the tokenizer was restored
  TPDFDocument swallowing;
  int asked = 0;
  swallowing.OnObjectError = [&](TPDFDocument*, const std::exception&) { return ++asked > 0; };
  swallowing.LoadFromBytes(file);
  EXPECT_EQ(swallowing.GetObject(5), nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Text(swallowing, 6), "six");
  // A Prev that is not a number ends the load with an invalid cast.
  TPDFDocument cast;
  EXPECT_THROW(cast.LoadFromBytes(Build(kTwoPages, "/Root 1 0 R /Prev /x").Bytes), EInvalidCast);
}

TEST(PDFDocument, TextStrings) {
  auto objects = kTwoPages;
  static const char utf16Title[] = "<</Title (\xFE\xFF\x00H\x00i\x04\x10)>>";
  objects[8] = std::string(utf16Title, sizeof utf16Title - 1);
  TPDFDocument utf16;
  utf16.LoadFromBytes(Build(objects, "/Root 1 0 R /Info 8 0 R").Bytes);
  EXPECT_EQ(utf16.Title, u"Hi\u0410");
  static const char docTitle[] = "<</Title (a\x80\x18\x00z\xA0\xE9)>>";
  objects[8] = std::string(docTitle, sizeof docTitle - 1);
  TPDFDocument doc;
  doc.LoadFromBytes(Build(objects, "/Root 1 0 R /Info 8 0 R").Bytes);
  EXPECT_EQ(doc.Title, u"a\u2022\u02D8 z\u20AC\u00E9");
  objects[8] = "<</Title <FEFF00410000>>>";
  TPDFDocument hex;
  hex.LoadFromBytes(Build(objects, "/Root 1 0 R /Info 8 0 R").Bytes);
  EXPECT_EQ(hex.Title, u"A ");
}

}  // namespace
