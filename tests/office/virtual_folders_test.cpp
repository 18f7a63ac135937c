// Virtual folders and the ZIP listing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "canvas/document_converter.h"
#include "core/io/zip_reader.h"
#include "office/archive_writers.h"
#include "office/office_converters.h"
#include "office/base/virtual_folders.h"
#include "office/archives/zip_listing.h"
#include "test_util.h"

using namespace ht;

namespace {

// Tests the registry of virtual folder classes, the base virtual folder, and the HTML page that
// lists a ZIP archive. The two descriptors below carry null handlers and serve as distinct
// addresses to compare. The listing tests share a fixture that registers an image converter before
// a test and removes it afterwards, since loading depends on that shared registration. Most of
// them go through Listing(), which builds a document from raw bytes; the last one takes the
// converter from the registry instead, so it has to initialise the office converters first.
const THtVirtualFolderClass kFirst{"TFirst", nullptr, nullptr};
const THtVirtualFolderClass kSecond{"TSecond", nullptr, nullptr};

// Registration normalises the extension to a lower-case form with a leading point, so "pst" and
// "PST" both become ".pst". Look-up lower-cases as well but expects the point to be there.
TEST(VirtualFolders, ExtensionsAreLowerCasedAndTheFirstRegistrationWins) {
  THtFolderClassFactory f;
  f.RegisterFolderClass(u"pst", &kFirst);
  f.RegisterFolderClass(u"PST", &kSecond);
  // A second registration under the same extension is appended rather than replacing the first.
  // Look-up returns the earlier entry.
  ASSERT_EQ(f.FolderClasses().size(), 2u);
  EXPECT_EQ(f.FolderClasses()[0].first, u".pst");
  EXPECT_EQ(f.FolderClasses()[1].first, u".pst");
  EXPECT_EQ(f.GetFolderClass(u".PST"), &kFirst);
  EXPECT_EQ(f.GetFolderClass(u".pst"), &kFirst);
  // No point is added on look-up.
  EXPECT_EQ(f.GetFolderClass(u"pst"), nullptr);
  f.RegisterFolderClass(u".Msg", &kSecond);
  EXPECT_EQ(f.GetFolderClass(u".MSG"), &kSecond);
  // The entries above went into a local factory, so the shared default one must not know them.
  EXPECT_EQ(THtFolderClassFactory::Default().GetFolderClass(u".pst"), nullptr);
}

TEST(VirtualFolders, BaseParsePathIsAbstract) {
  try {
    THtBaseVirtualFolder::Class().ParsePath(u"x.pst", nullptr);
    FAIL();
  } catch (const EAbstractError& e) {
    EXPECT_EQ(e.Message(), u"Abstract error");
  }
}

TEST(VirtualFolders, ChildrenShareTheOwnersFactoryAndKeepTheOwner) {
  THtFolderClassFactory own;
  // A folder with a factory of its own. F is set after construction, because the inherited
  // constructors know nothing of it.
  struct TRoot : THtBaseVirtualFolder {
    using THtBaseVirtualFolder::THtBaseVirtualFolder;
    THtFolderClassFactory* F = nullptr;
    THtFolderClassFactory* ClassFactory() override { return F; }
    bool IsFolder() const override { return true; }
  };
  auto root = std::make_shared<TRoot>(nullptr, u"/mail/box", u"box", 0, 0, nullptr);
  root->F = &own;
  // Watches the root's lifetime without extending it.
  std::weak_ptr<IHtVirtualFolder> weakRoot = root;
  auto child =
      THtBaseVirtualFolder::Class().Create(root, u"/mail/box/body.mbm", u"body.mbm", 45000.5, 12,
                                           std::make_unique<std::istringstream>("x"));
  root.reset();
  ASSERT_FALSE(weakRoot.expired());  // the child holds its owner
  // The child is a plain base folder, so it can have got this factory from its owner alone.
  EXPECT_EQ(child->ClassFactory(), &own);
  EXPECT_EQ(child->Name(), u"body.mbm");
  EXPECT_EQ(child->FullName(), u"/mail/box/body.mbm");
  // For a file, the location is its full name up to and including the last slash.
  EXPECT_EQ(child->Location(), u"/mail/box/");
  EXPECT_EQ(child->Owner()->Location(), u"/mail/box");  // a folder is its own location
  EXPECT_EQ(child->FileSize(), 12);
  EXPECT_EQ(child->Modified(), 45000.5);
  EXPECT_EQ(child->AsObject(), child.get());
  EXPECT_FALSE(child->IsFolder());
  EXPECT_EQ(child->FindFirst(), nullptr);
  EXPECT_EQ(child->FindNext(), nullptr);
  EXPECT_EQ(child->Find(u"a"), nullptr);
  EXPECT_EQ(child->AsStream(), nullptr);
  EXPECT_EQ(child->AsText(), u"");
  EXPECT_EQ(child->StateFlags(), u"");
  child.reset();
  // Releasing the child also frees the root, so the two do not hold each other in a cycle.
  EXPECT_TRUE(weakRoot.expired());
  auto lone = THtBaseVirtualFolder::Class().Create(nullptr, u"a", u"a", 0, 0, nullptr);
  EXPECT_EQ(lone->ClassFactory(), &THtFolderClassFactory::Default());
  // Neither an owner nor a slash in the name: the default factory applies and the location is
  // empty.
  EXPECT_EQ(lone->Location(), u"");
}

// An image converter whose file icons are a few bytes naming the extension.
class TIconConverter : public IHtImageConverter {
 public:
  // Puts both arguments into the bytes, so the page shows what was asked for: ".txt" and 0 give
  // "PNG.txt0".
  TBytes FileIcon(StringView Ext, int32_t Size) override {
    std::string s = "PNG" + httest::U8(Ext) + std::to_string(Size);
    return TBytes(s.begin(), s.end());
  }
};

// Loading needs an image converter: the tests run with one that makes icons.
class ZipListing : public ::testing::Test {
 protected:
  void SetUp() override {
    THtDocumentConverter::RegisterImageConverter(std::make_shared<TIconConverter>());
  }
  void TearDown() override { THtDocumentConverter::UnRegisterImageConverter(); }
};

// FileName becomes the front part of the entry links and ShortName the heading. An exception from
// loading passes through to the caller.
String Listing(const std::string& Bytes, bool Embed, StringView FileName = u"/d/arc.zip") {
  THtZipDocument doc;
  doc.EmbedImages = Embed;
  doc.FileName = String(FileName);
  doc.ShortName = u"arc.zip";
  std::istringstream in(Bytes);
  doc.LoadfromStream(in);
  return doc.AsHTML();
}

// Covers an ordinary name, a backslash as path separator, and an empty entry without an extension.
const std::string kThree =
    archtest::Zip({{"a.txt", "alpha"}, {"dir\\b.txt", "beta"}, {"noext", ""}});

// The link turns the backslash into a slash while the visible text keeps it. A name without an
// extension gets the "file" icon.
TEST_F(ZipListing, LinksAndIconAddresses) {
  EXPECT_EQ(
      httest::U8(Listing(kThree, false)),
      "<div class=\"docbody part\"><h3>arc.zip</h3>"
      "<div class=\"file\" style=\"padding: 3px 3px\"><a href=\"doc?name=/d/arc.zip/a.txt\">"
      "<img height=\"24\" class=\"icon\" style=\"vertical-align: text-bottom\" "
      "src=\"icons/txt.svg\"/> a.txt</a></div>"
      "<div class=\"file\" style=\"padding: 3px 3px\"><a href=\"doc?name=/d/arc.zip/dir/b.txt\">"
      "<img height=\"24\" class=\"icon\" style=\"vertical-align: text-bottom\" "
      "src=\"icons/txt.svg\"/> dir\\b.txt</a></div>"
      "<div class=\"file\" style=\"padding: 3px 3px\"><a href=\"doc?name=/d/arc.zip/noext\">"
      "<img height=\"24\" class=\"icon\" style=\"vertical-align: text-bottom\" "
      "src=\"icons/file.svg\"/> noext</a></div></div>");
}

TEST_F(ZipListing, EmbeddedIconsComeFromTheImageConverter) {
  const std::string html = httest::U8(Listing(kThree, true));
  // "PNG.txt0" and "PNG.0" ... "PNG.file0" in Base64.
  EXPECT_NE(html.find("src=\"data:image/png;base64,UE5HLnR4dDA=\"/> a.txt"), std::string::npos);
  EXPECT_NE(html.find("src=\"data:image/png;base64,UE5HLmZpbGUw\"/> noext"), std::string::npos);
  // A converter without icons leaves the addresses.
  THtDocumentConverter::RegisterImageConverter(std::make_shared<IHtImageConverter>());
  EXPECT_NE(httest::U8(Listing(kThree, true)).find("src=\"icons/txt.svg\""), std::string::npos);
}

// Quotes are encoded inside attributes but stay as they are in the link text. The extension starts
// after the last point, which makes it x"y here.
TEST_F(ZipListing, NamesAndAddressesAreEncoded) {
  const std::string html =
      httest::U8(Listing(archtest::Zip({{"<b>&\".x\"y", "1"}}), false, u"/d/a\"b.zip"));
  EXPECT_NE(html.find("href=\"doc?name=/d/a&quot;b.zip/&lt;b&gt;&amp;&quot;.x&quot;y\""),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("src=\"icons/x&quot;y.svg\""), std::string::npos) << html;
  EXPECT_NE(html.find("/> &lt;b&gt;&amp;\".x\"y</a>"), std::string::npos) << html;
}

TEST_F(ZipListing, EmptyArchiveIsOnlyTheHeading) {
  EXPECT_EQ(httest::U8(Listing(archtest::Zip({}), false)),
            "<div class=\"docbody part\"><h3>arc.zip</h3></div>");
}

TEST_F(ZipListing, NonArchiveRaisesTheReadersError) {
  // The reader's own exception type arrives unchanged, not wrapped in a document error.
  EXPECT_THROW(Listing(std::string(600, 'x'), false), EZipReadError);
}

TEST_F(ZipListing, ConvertsThroughTheRegistry) {
  // Registration has to come before GetConverter, which would otherwise have no "zip" entry to
  // find.
  InitOfficeConverters();
  auto conv = THtDocumentConverter::GetConverter(u"zip");
  ASSERT_NE(conv, nullptr);
  EXPECT_EQ(conv->DocumentClass(), "THtZipDocument");
  const std::string path = httest::TempFile("reg.zip", kThree);
  const std::string html = httest::U8(conv->ConvertFile(Utf8ToString(path), {}));
  EXPECT_NE(html.find("<h3>reg.zip</h3>"), std::string::npos);
  // The full path of the converted file is the front part of the links, and the heading is its
  // last component.
  EXPECT_NE(html.find("doc?name=" + path + "/dir/b.txt"), std::string::npos);
  FinalizeOfficeConverters();
}

}  // namespace
