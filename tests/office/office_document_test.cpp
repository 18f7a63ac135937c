/*
 * Tests the base class of the document readers through a small subclass whose Parse copies the
 * source bytes into the HTML builder and adds a few pictures. A load sets the source and runs
 * Parse; AsHTML, FullHTML, AsText and SavetoStream then give the result in different forms. The
 * image converter and the list of formats are registered for the whole process, so tests that
 * touch them must put them back, or a later test would see the leftovers. The remaining tests
 * check page sizes, unit and character conversions, and the start-up registration of the formats.
 */
#include "office/base/office_document.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cdf_writer.h"
#include "office/office_converters.h"
#include "office/base/office_routines.h"

using namespace ht;

namespace {

// A reader whose body is its source's bytes, with three pictures.
class TTestDocument : public THtOfficeDocument {
 public:
  // The descriptor pairs a name with a factory, through which ConvertStreamtoText makes its own
  // document. ClassInfo returns the same object, and its name appears in error messages such as
  // the one for Parts.
  static const TOfficeDocumentClass& Class() {
    static const TOfficeDocumentClass c{"TTestDocument",
                                        [] { return std::make_unique<TTestDocument>(); }};
    return c;
  }
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }
  void Parse() override {
    // The switches are copied while parsing because their values after the load need not be those
    // that Parse saw.
    SeenLoadImages = LoadImages;
    SeenLoadFonts = LoadFonts;
    std::string s(std::istreambuf_iterator<char>(*Source()), {});
    Builder().Add(Utf8ToString(s));
    // Picture i holds the bytes {i, i}, so a lookup by index shows which picture was returned.
    for (uint8_t i = 0; i < 4; ++i) images_.push_back({TBytes{i, i}, u".png"});
  }
  const TOfficeImage* GetImage(int32_t Index) override {
    return Index >= 0 && size_t(Index) < images_.size() ? &images_[size_t(Index)] : nullptr;
  }
  String CSS() override { return css_; }
  String css_;
  bool SeenLoadImages = true, SeenLoadFonts = true;
  std::vector<TOfficeImage> images_;
};

// Keeps the data and the size it was called with, so that a test can compare them, and answers
// with a fixed SVG.
struct RecordingConverter : IHtImageConverter {
  String EMFtoSVG(void*, TBytes& Data, int32_t W, int32_t H, StringView, bool) override {
    Got = Data;
    Width = W;
    Height = H;
    return u"<svg/>";
  }
  TBytes Got;
  int32_t Width = 0, Height = 0;
};

class OfficeDocument : public ::testing::Test {
 protected:
  // A converter left registered would let stream loads succeed in
  // LoadsNeedAnImageConverterButBytesDoNot, which expects them to throw.
  void TearDown() override { THtDocumentConverter::UnRegisterImageConverter(); }
};

}  // namespace

TEST(OfficeObject, PageSizetoCSS) {
  // Named sizes are matched with a tolerance: 796 x 1121 still counts as A4, whose exact size here
  // is 794 x 1123. A size that matches no name is written in whole pixels, 100.5 as 100px.
  const std::vector<std::tuple<float, float, const char16_t*>> cases = {
      {794, 1123, u"A4 portrait"},      {1123, 794, u"A4 landscape"},
      {796, 1121, u"A4 portrait"},      {816, 1056, u"letter portrait"},
      {816, 1247, u"folio portrait"},   {600, 400, u"600px 400px"},
      {559.4f, 793.6f, u"A5 portrait"}, {100.5f, 200.5f, u"100px 200px"}};
  for (const auto& [w, h, want] : cases)
    EXPECT_EQ(TOfficeObject::PageSizetoCSS(w, h), want) << w << "x" << h;
}

TEST_F(OfficeDocument, LoadsNeedAnImageConverterButBytesDoNot) {
  TTestDocument a;
  std::istringstream in("<p>x</p>");
  try {
    a.LoadfromStream(in);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Please add htimage or fmx.htimage to uses list");
  }
  EXPECT_THROW(a.LoadfromFile(u"/nonexistent"), Exception);
  TTestDocument b;
  b.LoadfromBytes(TBytes{'<', 'b', '>', 'y', '<', '/', 'b', '>'});
  EXPECT_EQ(b.AsHTML(), u"<b>y</b>");
  EXPECT_EQ(b.FullHTML(), b.AsHTML());
  b.css_ = u"p{}";
  EXPECT_EQ(b.FullHTML(), u"<style>p{}</style><b>y</b>");
  TTestDocument c;
  // Text-only mode clears both switches, and the stream load below then passes with no converter
  // registered. It has to be set before the load.
  c.SetTextOnly(true);
  EXPECT_FALSE(c.LoadImages);
  EXPECT_FALSE(c.LoadFonts);
  std::istringstream in2("t");
  c.LoadfromStream(in2);
  EXPECT_EQ(c.AsHTML(), u"t");
}

TEST_F(OfficeDocument, ClassEntryPoints) {
  THtDocumentConverter::RegisterImageConverter(std::make_shared<IHtImageConverter>());
  std::istringstream in("<p>one</p><p>two</p>");
  const String text = THtOfficeDocument::ConvertStreamtoText(TTestDocument::Class(), in, {}, {});
  EXPECT_NE(text.find(u"one"), String::npos);
  EXPECT_EQ(text.find(u"<p>"), String::npos);
  TTestDocument d;
  std::istringstream in2("<p>a</p>");
  d.LoadfromStream(in2);
  EXPECT_TRUE(d.SeenLoadImages);
  // The name is read as a decimal index. Text that is no number and an index past the last picture
  // both give empty data rather than an exception.
  EXPECT_EQ(d.GetImageData(u"3"), (TBytes{3, 3}));
  EXPECT_TRUE(d.GetImageData(u"x3").empty());
  EXPECT_TRUE(d.GetImageData(u"9").empty());
  // AsText must leave the switches as it found them. One of them is set to false first, so that a
  // plain reset of all to true would be noticed.
  d.EmbedImages = false;
  d.AsText({});
  EXPECT_TRUE(d.LoadImages);
  EXPECT_FALSE(d.EmbedImages);
  EXPECT_TRUE(d.EmbedFonts);
  try {
    d.Parts(0);
    FAIL();
  } catch (const EHtOfficeException& e) {
    EXPECT_EQ(e.Message(), u"TTestDocument do not support parts");
  }
  std::ostringstream out;
  d.SavetoStream(out);
  // The output is UTF-16LE without a byte order mark: 8 characters make 16 bytes. The length is
  // given because the literal contains zero bytes.
  EXPECT_EQ(out.str(), std::string("<\0p\0>\0a\0<\0/\0p\0>\0", 16));
}

TEST_F(OfficeDocument, ConvertStreamtoTextTurnsPicturesAndFontsOff) {
  THtDocumentConverter::RegisterImageConverter(std::make_shared<IHtImageConverter>());
  // These are static because a local class cannot use the automatic variables of its function, and
  // the document made inside ConvertStreamtoText is out of reach. They start as true, so false
  // proves that Parse ran.
  static bool images = true, fonts = true;
  struct Probe : TTestDocument {
    static const TOfficeDocumentClass& Class() {
      static const TOfficeDocumentClass c{"Probe", [] { return std::make_unique<Probe>(); }};
      return c;
    }
    const TOfficeDocumentClass& ClassInfo() const override { return Class(); }
    void Parse() override {
      images = LoadImages;
      fonts = LoadFonts;
    }
  };
  std::istringstream in("x");
  THtOfficeDocument::ConvertStreamtoText(Probe::Class(), in, {}, {});
  EXPECT_FALSE(images);
  EXPECT_FALSE(fonts);
}

TEST_F(OfficeDocument, OLEPresentationtoSVG) {
  auto conv = std::make_shared<RecordingConverter>();
  THtDocumentConverter::RegisterImageConverter(conv);
  // Builds a presentation stream of nine 4-byte fields, 36 bytes, with the data right behind them.
  // The resize cuts off the spare bytes, so "EMF" starts at offset 36 and matches the data size of
  // 3.
  auto pres = [](uint32_t format) {
    std::string s(4 * 9 + 16, '\0');
    httest::Put32(s, 0, format);
    httest::Put32(s, 4, 4);    // target device size
    httest::Put32(s, 24, 10);  // width
    httest::Put32(s, 28, 20);  // height
    httest::Put32(s, 32, 3);   // data size
    s.resize(36);
    return s + "EMF";
  };
  TTestDocument d;
  {
    std::istringstream in(httest::WriteCdf({{u"Other", 0, false, pres(3)}}).Bytes);
    EXPECT_EQ(d.OLEPresentationtoSVG(in, 5, 6, u""), u"");
  }
  {
    std::istringstream in(httest::WriteCdf({{u"\002OlePres000", 0, false, pres(8)}}).Bytes);
    EXPECT_EQ(d.OLEPresentationtoSVG(in, 5, 6, u""), u"");
  }
  std::istringstream in(httest::WriteCdf({{u"\002OlePres000", 0, false, pres(3)}}).Bytes);
  EXPECT_EQ(d.OLEPresentationtoSVG(in, 50, 60, u""), u"<svg/>");
  EXPECT_EQ(conv->Got, (TBytes{'E', 'M', 'F'}));
  // The size passed by the caller reaches the converter, not the 10 x 20 stored in the stream.
  EXPECT_EQ(conv->Width, 50);
  EXPECT_EQ(conv->Height, 60);
}

TEST(OfficeRoutines, Table) {
  // A pixel is 15 twips: 1440 / 15 is 96, and 22 / 15 is cut to 1. The floating-point form keeps
  // fractions.
  EXPECT_EQ(TwipsToPixels(1440), 96);
  EXPECT_EQ(TwipsToPixels(22), 1);
  EXPECT_EQ(TwipsToPixels(-1), 0);
  EXPECT_DOUBLE_EQ(TwipsToPixelsF(30), 2.0);
  EXPECT_EQ(SymbolToUnicode(0x61), 0x03B1u);
  // Codes in the 0xF000 range are looked up by their low byte, so 0xF061 gives the same alpha as
  // 0x61. A code without a mapping comes back unchanged.
  EXPECT_EQ(SymbolToUnicode(0xF061), 0x03B1u);
  EXPECT_EQ(SymbolToUnicode(0x0100), 0x0100u);
  EXPECT_EQ(SymbolToUnicode(0xF0F0), 0xF0F0u);
  EXPECT_EQ(NfcToListStyleType(57), u"decimal");
  EXPECT_EQ(NfcToListStyleType(2), u"lower-roman");
  EXPECT_EQ(NfcToListStyleType(61), u"upper-alpha");
  EXPECT_EQ(NfcToListStyleType(60), u"lower-alpha");
  EXPECT_EQ(NfcToListStyleType(23), u"disc");
  EXPECT_EQ(NfcToListStyleType(-1), u"none");
  EXPECT_EQ(PackRGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(BytesToStringCP("\xC0\xC1", 1251), u"\u0410\u0411");
  // The third argument is the byte to start from and the fourth the number of bytes, so this call
  // skips the "x".
  EXPECT_EQ(BytesToStringCP("x\xD0\x96", 65001, 1), u"\u0416");
  EXPECT_EQ(BytesToStringCP("abc", 1252, 1, 1), u"b");
  EXPECT_EQ(BytesToStringCP("", 1252), u"");
  EXPECT_EQ(BytesToStringCP("\xE9", 12345), u"\u00E9");  // unknown page: one per byte
  EXPECT_EQ(BytesToStringASCII("\x41\xFF"), u"A\u00FF");
  std::istringstream in("\xC0xyz");
  EXPECT_EQ(ReadEncodedString(in, 2, 1251), u"\u0410x");
  EXPECT_THROW(ReadEncodedString(in, 10, 1251), Exception);
}

TEST(OfficeConverters, RegistersTheFormatsInOrder) {
  // The list is emptied first, so that the count below comes from InitOfficeConverters alone.
  THtDocumentConverter::Finalize();
  InitOfficeConverters();
  InitOfficeConverters();  // nested start-up does nothing more
  ASSERT_EQ(THtDocumentConverter::ConverterCount(), 31);
  EXPECT_EQ(THtDocumentConverter::Converters(0).FileType, u"DOC");
  EXPECT_EQ(THtDocumentConverter::Converters(4).Name, u"Excel Binary");
  EXPECT_EQ(THtDocumentConverter::Converters(24).FileExt, u"*.tif");
  auto xlsb = THtDocumentConverter::GetConverter(u"xlsb");
  ASSERT_NE(xlsb, nullptr);
  EXPECT_EQ(xlsb->DocumentClass(), "TXLSXDocument");
  std::istringstream in("x");
  try {
    // The PDF reader stands above this library: its class is not part of it.
    THtDocumentConverter::GetConverter(u"pdf")->ConvertStream(in, {});
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"DocumentClass not implemented");
  }
  FinalizeOfficeConverters();
  FinalizeOfficeConverters();
  THtDocumentConverter::Finalize();
}
