// The document converter registry with converters and a qualifier of the test's own.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "canvas/document_converter.h"
#include "core/base/exception.h"
#include "test_util.h"

namespace ht {
namespace {

// Stands in for a real converter: each result names the method called and the tag given at
// construction, so one string comparison shows both which converter was picked and by which route.
// The class name can be set apart from the tag because converters are unregistered by class.
struct FakeConverter : IHtDocumentConverter {
  explicit FakeConverter(String tag, std::string cls = "Fake")
      : Tag(std::move(tag)), Class(std::move(cls)) {}
  String ConvertFile(StringView, const THtPasswordRequestEvent&) override { return u"file:" + Tag; }
  String ConvertStream(std::istream&, const THtPasswordRequestEvent&) override {
    return u"stream:" + Tag;
  }
  String ConvertStreamtoText(std::istream&, const THtPasswordRequestEvent&,
                             const THtTextCallback&) override {
    return u"text:" + Tag;
  }
  std::string_view DocumentClass() const override { return Class; }
  String Tag;
  std::string Class;
};

// Recognises "{\rtf" and the compound-file signature; counts the streams it reads.
struct FakeQualifier : IHtDocumentFormatQualifier {
  String DetectFormat(std::istream& s) override {
    ++Reads;
    // Zeroed first, so content shorter than 8 bytes is compared against zeros and not against
    // leftover memory.
    char head[8] = {};
    s.read(head, 8);
    if (std::string(head, 5) == "{\\rtf") return u"RTF";
    if (std::string(head, 4) == "\xD0\xCF\x11\xE0") return u"DOC";
    // An empty string means the format is not recognised; the registry may then fall back to the
    // extension.
    return u"";
  }
  int Reads = 0;
};

// The registry is static and shared by the whole process, so it is emptied before and after each
// test. The fixture keeps its own pointer to the qualifier in order to read the counter after the
// registry has used it.
class DocumentConverter : public testing::Test {
 protected:
  void SetUp() override {
    THtDocumentConverter::Finalize();
    // The order matters: DOCX is the fifth entry, and a later test reads it back as index 4.
    for (const char16_t* t : {u"DOC", u"HTML", u"TXT", u"RTF", u"DOCX"})
      THtDocumentConverter::RegisterConverter(t, u"*.x", u"Name",
                                              std::make_shared<FakeConverter>(t));
    Qualifier = std::make_shared<FakeQualifier>();
    THtDocumentConverter::RegisterFormatQualifier(Qualifier);
  }
  void TearDown() override { THtDocumentConverter::Finalize(); }
  std::shared_ptr<FakeQualifier> Qualifier;
};

TEST_F(DocumentConverter, ExtensionsKnownWithoutReadingContent) {
  // The content is RTF on purpose. The result is still HTML, and the counter stays at 0, so for
  // this extension the name decides before any content is looked at.
  const std::string htm = httest::TempFile("page.htm", "{\\rtf1}");
  EXPECT_EQ(THtDocumentConverter::FiletoHTML(Utf8ToString(htm)), u"file:HTML");
  const std::string txt = httest::TempFile("notes.TXT", "{\\rtf1}");
  EXPECT_EQ(THtDocumentConverter::FiletoHTML(Utf8ToString(txt)), u"file:TXT");
  EXPECT_EQ(Qualifier->Reads, 0);
}

TEST_F(DocumentConverter, ContentRecognisedByTheQualifier) {
  const std::string bin =
      httest::TempFile("word.bin", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  // No converter is registered for bin, so the signature in the content is what leads to DOC, for
  // the HTML and the text route alike.
  EXPECT_EQ(THtDocumentConverter::FiletoHTML(Utf8ToString(bin)), u"file:DOC");
  EXPECT_EQ(THtDocumentConverter::FiletoText(Utf8ToString(bin), nullptr), u"text:DOC");
  // Unknown content: HTML looks the bare extension up, text does not.
  const std::string xyz = httest::TempFile("thing.docx", "plain");
  EXPECT_EQ(THtDocumentConverter::FiletoHTML(Utf8ToString(xyz)), u"file:DOCX");
  EXPECT_EQ(THtDocumentConverter::FiletoText(Utf8ToString(xyz), nullptr), u"");
  const std::string none = httest::TempFile("thing.zzz", "plain");
  EXPECT_EQ(THtDocumentConverter::FiletoHTML(Utf8ToString(none)), u"");
}

TEST_F(DocumentConverter, LookupIgnoresCaseAndRegistrationIsExact) {
  EXPECT_NE(THtDocumentConverter::GetConverter(u"docx"), nullptr);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"pdf"), nullptr);
  THtDocumentConverter::RegisterConverter(u"docx", u"*.docx", u"lower",
                                          std::make_shared<FakeConverter>(u"lower"));
  // Registration compares names exactly, so docx becomes a sixth entry beside DOCX, although a
  // lookup treats the two as equal. The lookup below still answers with the first one.
  EXPECT_EQ(THtDocumentConverter::ConverterCount(), 6);
  std::istringstream s("x");
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"DOCX")->ConvertStream(s, nullptr), u"stream:DOCX");
  THtDocumentConverter::RegisterConverter(u"DOCX", u"*.new", u"New",
                                          std::make_shared<FakeConverter>(u"new"));
  // Registering the exact name DOCX again adds nothing, and the entry at index 4 keeps its old
  // mask.
  EXPECT_EQ(THtDocumentConverter::ConverterCount(), 6);
  EXPECT_EQ(THtDocumentConverter::Converters(4).FileExt, u"*.x");
  // With 6 entries the last valid index is 5, so 6 is the first one that throws.
  EXPECT_THROW(THtDocumentConverter::Converters(6), EListError);
  THtDocumentConverter::RegisterConverter(u"PDF", u"*.pdf", u"PDF",
                                          std::make_shared<FakeConverter>(u"p", "Pdf"));
  // Removal goes by what DocumentClass returns, here Pdf, and not by the registered name PDF. The
  // other converters report Fake and so are not matched.
  THtDocumentConverter::UnRegisterConverter("Pdf");
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"PDF"), nullptr);
  // Simple case folding, not the process locale.
  THtDocumentConverter::RegisterConverter(u"ДОК", u"*.док", u"Док",
                                          std::make_shared<FakeConverter>(u"cyr"));
  EXPECT_NE(THtDocumentConverter::GetConverter(u"док"), nullptr);
}

TEST_F(DocumentConverter, StreamsAndMissingFiles) {
  // A file that does not exist gives an empty format and no exception.
  EXPECT_EQ(THtDocumentConverter::GetFileFormat(u"/no/such/file.doc"), u"");
  std::istringstream rtf("{\\rtf1 hello}");
  // A stream has no file name and the extension passed is empty, so the qualifier alone can find
  // the format.
  EXPECT_EQ(THtDocumentConverter::StreamtoHTML(rtf, u""), u"stream:RTF");
  // A null pointer takes the qualifier away. The same content then yields an empty result for HTML
  // and for text, again without an exception.
  THtDocumentConverter::RegisterFormatQualifier(nullptr);
  std::istringstream again("{\\rtf1 hello}");
  EXPECT_EQ(THtDocumentConverter::StreamtoHTML(again, u""), u"");
  EXPECT_EQ(THtDocumentConverter::StreamtoText(again, nullptr), u"");
}

TEST_F(DocumentConverter, DecodersAndImageConverter) {
  // Decoders are looked up without regard to case, like converters. A format that has none gives
  // back an empty function, so test the result before calling it.
  THtDocumentConverter::RegisterDecoder(u"wmf", [](const TBytes& in, TBytes& out) {
    out = in;
    return true;
  });
  auto d = THtDocumentConverter::GetDecoder(u"WMF");
  ASSERT_TRUE(d);
  TBytes out;
  EXPECT_TRUE(d(TBytes{1, 2}, out));
  EXPECT_FALSE(THtDocumentConverter::GetDecoder(u"EMF"));
  EXPECT_EQ(THtDocumentConverter::ImageConverter(), nullptr);
  // There is a single image converter and not a list: it is null until one is registered and null
  // again after it is removed.
  THtDocumentConverter::RegisterImageConverter(std::make_shared<IHtImageConverter>());
  EXPECT_NE(THtDocumentConverter::ImageConverter(), nullptr);
  THtDocumentConverter::UnRegisterImageConverter();
  EXPECT_EQ(THtDocumentConverter::ImageConverter(), nullptr);
}

}  // namespace
}  // namespace ht
