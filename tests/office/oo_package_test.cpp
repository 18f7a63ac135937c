// The package base of the ZIP-based readers: members by index and by name (ASCII
// case ignored), member streams, parts as node trees, and the refusals (no archive,
// an encrypted package, a missing or damaged member).
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "archive_writers.h"
#include "core/base/string.h"
#include "core/io/zip_reader.h"
#include "core/xml_json/xml_node.h"
#include "office/ooxml/ooxml_package.h"

namespace ht {
namespace {

// Adds only the class information to the package base. The factory is null because Open creates
// the object directly.
class TTestPackage : public TOODocument {
 public:
  const TOfficeDocumentClass& ClassInfo() const override {
    static const TOfficeDocumentClass info{"TTestPackage", nullptr, false, false, false};
    return info;
  }
};

// A refused package throws out of this function, and the half-opened document is freed on the way.
std::unique_ptr<TTestPackage> Open(const std::string& Bytes) {
  auto d = std::make_unique<TTestPackage>();
  d->LoadfromBytes(TBytes(Bytes.begin(), Bytes.end()));
  return d;
}

// The order of the members fixes the indexes used in the tests, so new ones belong at the end. The
// UTF-16 member is a byte order mark and "<r/>", 2 + 8 bytes; its length is given because the text
// contains zeros.
const std::string kBook = archtest::Zip({
    {"mimetype", "application/epub+zip"},
    {"META-INF/container.xml", "<container><rootfiles><rootfile full-path=\"a.opf\"/></rootfiles></container>"},
    {"OEBPS/Text/Ch1.xhtml", "<html><body><p>One</p></body></html>"},
    {"utf16.xml", std::string("\xFF\xFE<\0r\0/\0>\0", 10)},
    {"short", "ab"},
});

TEST(OOPackage, MembersByIndexAndName) {
  auto d = Open(kBook);
  ASSERT_TRUE(d->PackageOpen());
  ASSERT_EQ(d->MemberCount(), 5);
  EXPECT_EQ(d->MemberName(0), u"mimetype");
  EXPECT_EQ(d->MemberName(2), u"OEBPS/Text/Ch1.xhtml");
  // Case is ignored in every part of the path, but the whole name must match: leaving off the
  // final l of "xhtml" gives -1, and so does an empty name.
  struct Case {
    const char16_t* Name;
    int32_t Index;
  } cases[] = {
      {u"mimetype", 0},
      {u"MIMETYPE", 0},
      {u"meta-inf/container.xml", 1},
      {u"oebps/text/ch1.XHTML", 2},
      {u"OEBPS/Text/Ch1.xhtm", -1},
      {u"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(d->IndexOfMember(c.Name), c.Index) << StringToUtf8(c.Name);
  EXPECT_EQ(d->ReadMember(0), "application/epub+zip");
  EXPECT_EQ(d->ReadMember(u"Mimetype"), "application/epub+zip");
  // With five members, 5 is the first index out of range. A bad index raises, whereas
  // IndexOfMember answers an unknown name with -1.
  EXPECT_THROW(d->MemberName(5), EZipReadError);
  EXPECT_THROW(d->MemberName(-1), EZipReadError);
  EXPECT_THROW(d->ReadMember(7), EZipReadError);
  try {
    d->ReadMember(u"nothing.xml");
    FAIL() << "a missing member must raise";
  } catch (const EZipReadError& e) {
    EXPECT_EQ(std::string(e.what()), "File not found in zip");
  }
}

TEST(OOPackage, MemberStreamsOutliveTheDocument) {
  std::unique_ptr<std::istream> s;
  {
    auto d = Open(kBook);
    // The document is destroyed at the end of this block and the stream is read only afterwards,
    // so the stream must keep alive the bytes it needs.
    s = d->MemberStream(u"oebps/text/ch1.xhtml");
    EXPECT_THROW(d->MemberStream(u"missing"), EZipReadError);
    EXPECT_THROW(d->MemberStream(9), EZipReadError);
  }
  const std::string text((std::istreambuf_iterator<char>(*s)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "<html><body><p>One</p></body></html>");
}

TEST(OOPackage, LoadPartAtParsesUTF8AndMarkedUTF16) {
  auto d = Open(kBook);
  std::unique_ptr<THtXMLNode> c = d->LoadPartAt(1);
  ASSERT_TRUE(c);
  // The path starts below the root element: "container" itself is not named in it.
  const THtXMLNode* r = c->NodebyName(u"rootfiles/rootfile");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetAttribute(u"full-path"), u"a.opf");
  std::unique_ptr<THtXMLNode> u = d->LoadPartAt(3);
  EXPECT_EQ(u->Tag(), u"r");
  // Too short to hold an element: an empty tree.
  std::unique_ptr<THtXMLNode> e = d->LoadPartAt(4);
  EXPECT_EQ(e->Count(), 0);
  EXPECT_TRUE(e->Tag().empty());
  EXPECT_THROW(d->LoadPartAt(5), EZipReadError);
}

TEST(OOPackage, DocumentTreeIsOwned) {
  auto d = Open(kBook);
  EXPECT_EQ(d->DocumentTree(), nullptr);
  // The setter takes over the tree, and DocumentTree hands out a plain pointer that the caller
  // must not delete. Loading a part does not set the document's tree by itself.
  d->SetDocumentTree(d->LoadPartAt(1));
  ASSERT_NE(d->DocumentTree(), nullptr);
  EXPECT_EQ(d->DocumentTree()->Tag(), u"container");
}

TEST(OOPackage, RefusesWhatIsNoPackage) {
  // The compound-file signature: an encrypted package.
  std::string cdf("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  // The 8 signature bytes are filled up to 512, the size of a compound file's header.
  cdf.append(504, '\0');
  try {
    Open(cdf);
    FAIL() << "an encrypted package must raise";
  } catch (const EHtOfficeFileEncrypted& e) {
    EXPECT_EQ(std::string(e.what()), "The file is encrypted");
  }
  // Only a part of the signature is no encrypted package, just no archive.
  EXPECT_THROW(Open(std::string("\xD0\xCF\x11\xE0", 4)), EZipReadError);
  EXPECT_THROW(Open("plain text, no archive"), EZipReadError);
  EXPECT_THROW(Open(""), EZipReadError);
  // A damaged member (its bytes do not match the CRC) raises on reading only.
  std::string bad = archtest::Zip({{"a.xml", "<a>hello</a>"}});
  // Skips the 30-byte local header and the 5-byte name "a.xml", then changes the fourth byte of
  // the member's data.
  bad[30 + 5 + 3] = 'X';
  auto d = Open(bad);
  // Opening reads only the directory, so the damaged package still opens and lists its member.
  EXPECT_EQ(d->MemberCount(), 1);
  EXPECT_THROW(d->ReadMember(0), EZipReadError);
  EXPECT_THROW(d->LoadPartAt(0), EZipReadError);
}

}  // namespace
}  // namespace ht
