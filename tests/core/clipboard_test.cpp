// THtClipboard over an in-memory backend, the "HTML Format" block, DIB to BMP,
// and the encoded-image holder.
#include "core/system/clipboard.h"

#include <gtest/gtest.h>

#include <map>

#include "core/system/encoded_image.h"
#include "test_util.h"

namespace {

using ht::String;
using ht::THtClipboard;

// A clipboard in memory that records how it was set.
class FakeClipboard : public ht::THtClipboardBackend {
 public:
  bool HasFormat(std::string_view f) override { return formats.count(std::string(f)) > 0; }
  std::optional<std::string> GetFormat(std::string_view f) override {
    // A missing format gives nullopt, which differs from a format that is present with empty data.
    auto it = formats.find(std::string(f));
    if (it == formats.end()) return std::nullopt;
    return it->second;
  }
  void SetFormats(const std::vector<ht::THtClipboardItem>& items, bool replace) override {
    if (replace) formats.clear();
    // The order is that of the latest call, while formats keeps earlier entries unless replace is
    // set. The call is counted even when it brings no items.
    order.clear();
    for (const auto& i : items) {
      formats[i.Format] = i.Data;
      order.push_back(i.Format);
    }
    ++sets;
  }
  std::map<std::string, std::string> formats;
  std::vector<std::string> order;
  int sets = 0;
};

// Each test gets a new fake. The pointer is shared with THtClipboard, so a test can plant formats
// directly and look at what was stored.
class Clipboard : public testing::Test {
 protected:
  void SetUp() override {
    fake_ = std::make_shared<FakeClipboard>();
    THtClipboard::SetBackend(fake_);
  }
  // The backend is set for the whole process, so without this the next test would find the old
  // fake.
  void TearDown() override { THtClipboard::SetBackend(nullptr); }
  std::shared_ptr<FakeClipboard> fake_;
};

std::string Bytes(const ht::TBytes& b) {
  return std::string(b.begin(), b.end());
}

// The decimal number after "Name:" in an "HTML Format" block.
size_t Field(const std::string& block, const std::string& name) {
  // The leading line break ties the name to the start of a line. The value begins after CR, LF,
  // the name and the colon, hence size + 3, and the second search starts at + 2 to pass the break
  // just found.
  const size_t at = block.find("\r\n" + name + ":");
  EXPECT_NE(at, std::string::npos) << name;
  return std::stoul(
      block.substr(at + name.size() + 3, block.find("\r\n", at + 2) - at - name.size() - 3));
}

TEST(HtmlFormat, HeaderOfBoldX) {
  const std::string block = THtClipboard::BuildHTMLFormat(u"<b>x</b>", u"");
  EXPECT_EQ(block,
            "Version:0.9\r\nStartHTML:-1\r\nEndHTML:-1\r\nStartFragment:000115\r\n"
            "EndFragment:000125\r\nSourceURL:\r\n<!--StartFragment-->\r\n<b>x</b>\r\n"
            "<!--EndFragment-->");
  // The header with the start comment takes 115 bytes. The end offset is 115 + 8 + 2, because it
  // counts the line break after the fragment.
  EXPECT_EQ(block.substr(115, 8), "<b>x</b>");
  EXPECT_EQ(block.substr(125), "<!--EndFragment-->");
}

// The start moves with the address as written, after escaping: 115 + 20 = 135 for the plain one,
// and 115 + 28 = 143 for the 16 characters that grow to 28.
TEST(HtmlFormat, OffsetsPointAtFragmentAndEndComment) {
  struct Case {
    String html, url;
    std::string startField;
  } cases[] = {
      {u"<b>x</b>", u"abcdefghijklmnopqrst", "StartFragment:000135"},  // 20-byte address
      {u"<p>Привет</p>", u"", "StartFragment:000115"},                 // UTF-8 bytes count
      {u"a\r\nb", u"http://h/p?q=1 2", "StartFragment:000143"},        // escaped address
      {u"", u"", "StartFragment:000115"},
  };
  for (const auto& c : cases) {
    const std::string block = THtClipboard::BuildHTMLFormat(c.html, c.url);
    // Offsets count UTF-8 bytes, so the fragment is measured in that form: the Cyrillic paragraph
    // has 13 characters but 19 bytes.
    const std::string fragment = ht::StringToUtf8(c.html);
    EXPECT_NE(block.find(c.startField), std::string::npos) << block;
    const size_t start = Field(block, "StartFragment"), end = Field(block, "EndFragment");
    EXPECT_EQ(block.substr(start, fragment.size()), fragment);
    EXPECT_EQ(end, start + fragment.size() + 2);
    EXPECT_EQ(block.substr(end), "<!--EndFragment-->");
  }
  // In the address a space becomes "+", and ":", "/", "?" and "=" become lower-case hex escapes.
  EXPECT_NE(THtClipboard::BuildHTMLFormat(u"x", u"http://h/p?q=1 2")
                .find("SourceURL:http%3a%2f%2fh%2fp%3fq%3d1+2\r\n"),
            std::string::npos);
}

// With 999,882 bytes the end is 115 + 999,882 + 2 = 999,999. One byte more needs seven digits;
// both fields are then widened, which moves the start to 117 and the end to 1,000,002.
TEST(HtmlFormat, MillionByteBlocksWidenBothFields) {
  for (size_t n : {999'882u, 999'883u, 2'000'000u}) {
    const String html(n, u'a');
    const std::string block = THtClipboard::BuildHTMLFormat(html, u"");
    const size_t start = Field(block, "StartFragment"), end = Field(block, "EndFragment");
    EXPECT_EQ(block.substr(start, 3), "aaa") << n;
    // The byte before the fragment must be the end of the start comment's line, so an offset that
    // ignored the widening would fail here.
    EXPECT_EQ(block[start - 1], '\n') << n;
    EXPECT_EQ(block.substr(end), "<!--EndFragment-->") << n;
  }
  // The largest fragment that still fits six digits keeps the usual layout.
  EXPECT_NE(THtClipboard::BuildHTMLFormat(String(999'882, u'a'), u"")
                .find("StartFragment:000115\r\nEndFragment:999999\r\n"),
            std::string::npos);
  EXPECT_NE(THtClipboard::BuildHTMLFormat(String(999'883, u'a'), u"")
                .find("StartFragment:0000117\r\nEndFragment:1000002\r\n"),
            std::string::npos);
}

TEST_F(Clipboard, SetHtmlPlacesHtmlThenText) {
  THtClipboard::SetHTML(u"<b>x</b>", u"x", u"http://a/");
  EXPECT_EQ(fake_->order, (std::vector<std::string>{"text/html", "text/plain"}));
  EXPECT_EQ(fake_->formats["text/html"], "<b>x</b>");
  EXPECT_EQ(fake_->formats["text/plain"], "x");
  // An empty part is left out, and the call replaces what was there, so the earlier HTML is gone.
  THtClipboard::SetHTML(u"", u"only text", u"");
  EXPECT_EQ(fake_->order, (std::vector<std::string>{"text/plain"}));
  EXPECT_FALSE(THtClipboard::HasHTML());
  // With both parts empty the backend is still called, which empties the clipboard; that is the
  // third counted set.
  THtClipboard::SetHTML(u"", u"", u"");
  EXPECT_TRUE(fake_->formats.empty());
  EXPECT_EQ(fake_->sets, 3);
}

// A text that has a CR LF somewhere and does not end with one gets one added at the end.
TEST_F(Clipboard, TextGetsLineEndOnlyWhenItHasLineBreaks) {
  struct Case {
    String in;
    std::string stored;
  } cases[] = {
      {u"one", "one"},
      {u"one\r\ntwo", "one\r\ntwo\r\n"},
      {u"one\r\ntwo\r\n", "one\r\ntwo\r\n"},
      {u"one\ntwo", "one\ntwo"},  // a bare LF is no CR LF
      {u"Привет\r\nмир", "Привет\r\nмир\r\n"},
  };
  for (const auto& c : cases) {
    THtClipboard::SetHTML(u"", c.in, u"");
    EXPECT_EQ(fake_->formats["text/plain"], c.stored);
  }
}

// Plain HTML is wrapped into a block with an empty address, so callers get the same shape whatever
// the source wrote. With no HTML there is an empty string and no block.
TEST_F(Clipboard, GetHtmlGivesTheFormatBlock) {
  EXPECT_EQ(THtClipboard::GetHTML(), u"");
  fake_->formats["text/html"] = "<i>é</i>";
  EXPECT_EQ(THtClipboard::GetHTML(),
            ht::Utf8ToString(THtClipboard::BuildHTMLFormat(u"<i>é</i>", u"")));
  // A block written by a Windows-style writer stays as it is, up to its zero byte.
  const std::string block = THtClipboard::BuildHTMLFormat(u"<u>z</u>", u"http://s/");
  // The length is given because the literal starts with a zero byte, where a plain C string would
  // end.
  fake_->formats["text/html"] = block + std::string("\0junk", 5);
  EXPECT_EQ(THtClipboard::GetHTML(), ht::Utf8ToString(block));
  // UTF-16 with a byte-order mark, as some browsers write it.
  fake_->formats["text/html"] = std::string("\xFF\xFE<\0b\0>\0\x16\x04<\0", 12);
  // After the mark FF FE each character takes two bytes, low byte first: 16 04 is U+0416.
  EXPECT_EQ(THtClipboard::GetHTML(),
            ht::Utf8ToString(THtClipboard::BuildHTMLFormat(u"<b>Ж<", u"")));
}

TEST_F(Clipboard, TextRtfAndMathMlStopAtZero) {
  fake_->formats["text/plain"] = std::string("ab\0cd", 5);
  fake_->formats["text/rtf"] = std::string("{\\rtf1}\0x", 9);
  fake_->formats["application/mathml+xml"] = std::string("<math/>\0", 8);
  EXPECT_EQ(THtClipboard::GetText(), u"ab");
  EXPECT_EQ(THtClipboard::GetRTF(), u"{\\rtf1}");
  EXPECT_EQ(THtClipboard::GetMathML(), u"<math/>");
  EXPECT_TRUE(THtClipboard::HasRTF());
  EXPECT_TRUE(THtClipboard::HasMathML());
  fake_->formats.clear();
  // The second RTF format name is accepted when the first is absent.
  fake_->formats["application/rtf"] = "{\\rtf1 b}";
  EXPECT_TRUE(THtClipboard::HasRTF());
  EXPECT_EQ(THtClipboard::GetRTF(), u"{\\rtf1 b}");
  // Bytes above 127 stay one character each: the RTF reader decodes them.
  fake_->formats["text/rtf"] = "{\\rtf1 \xC3\xA9}";
  EXPECT_EQ(THtClipboard::GetRTF(), u"{\\rtf1 \u00C3\u00A9}");
  // A format that is missing reads as an empty string; the exception is kept for a missing
  // backend.
  EXPECT_EQ(THtClipboard::GetMathML(), u"");
  EXPECT_EQ(THtClipboard::GetText(), u"");
}

// RTF next to an image makes HasImage false, so a caller that asks for images first still comes to
// the RTF. SVG does not count as an image here.
TEST_F(Clipboard, ImagesAreHiddenByRtf) {
  for (const char* f : {"image/png", "image/jpeg", "image/gif", "image/bmp"}) {
    fake_->formats = {{f, "data"}};
    EXPECT_TRUE(THtClipboard::HasImage()) << f;
    fake_->formats["text/rtf"] = "{\\rtf1}";
    EXPECT_FALSE(THtClipboard::HasImage()) << f;
  }
  fake_->formats = {{"image/svg+xml", "<svg/>"}};
  EXPECT_FALSE(THtClipboard::HasImage());
}

// The best format is erased step by step. The preference is not the map's own order, in which GIF
// would come first.
TEST_F(Clipboard, GetImagePrefersJpegThenPngThenGif) {
  fake_->formats = {{"image/gif", "G"}, {"image/png", "P"}, {"image/jpeg", "J"}};
  EXPECT_EQ(Bytes(THtClipboard::GetImage()), "J");
  fake_->formats.erase("image/jpeg");
  EXPECT_EQ(Bytes(THtClipboard::GetImage()), "P");
  fake_->formats.erase("image/png");
  EXPECT_EQ(Bytes(THtClipboard::GetImage()), "G");
  fake_->formats.erase("image/gif");
  EXPECT_TRUE(THtClipboard::GetImage().empty());
}

// HasEMF is also true for a plain WMF, so the bytes from GetEMF may be of either kind.
TEST_F(Clipboard, MetafilesPreferEnhanced) {
  EXPECT_FALSE(THtClipboard::HasEMF());
  fake_->formats = {{"image/x-wmf", "W"}};
  EXPECT_TRUE(THtClipboard::HasEMF());
  EXPECT_EQ(Bytes(THtClipboard::GetEMF()), "W");
  fake_->formats["image/emf"] = "E";
  EXPECT_EQ(Bytes(THtClipboard::GetEMF()), "E");
}

// The format is chosen from the first bytes of the data. SVG and icon data has a kind of its own
// but no clipboard format here, so nothing is placed.
TEST_F(Clipboard, SetImagePlacesEncodedDataByKindWithoutEmptying) {
  fake_->formats["text/plain"] = "kept";
  struct Case {
    std::string bytes;
    const char* format;  // null: nothing placed
  } cases[] = {
      {"\xFF\xD8\xFF\xE0jpeg", "image/jpeg"},
      {"\x89PNG\r\n\x1a\npng", "image/png"},
      {"GIF89a...", "image/gif"},
      {"BM bmp file", "image/bmp"},
      {"<svg xmlns='http://www.w3.org/2000/svg'/>", nullptr},
      {std::string("\0\0\1\0ico", 7), nullptr},
      {"II*\0tiff", nullptr},
      {"plain words", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    // Comparing the number of calls shows that data without a format does not reach the backend at
    // all, not even with an empty list.
    const int before = fake_->sets;
    THtClipboard::SetImage(ht::THtEncodedImage(c.bytes));
    if (c.format) {
      EXPECT_EQ(fake_->formats[c.format], c.bytes);
      EXPECT_EQ(fake_->sets, before + 1);
    } else {
      EXPECT_EQ(fake_->sets, before) << c.bytes;
    }
  }
  // The text planted at the start is still there, so images are added without replacing other
  // formats.
  EXPECT_EQ(fake_->formats["text/plain"], "kept");
}

TEST_F(Clipboard, GetBitmapGivesABmpFile) {
  EXPECT_TRUE(THtClipboard::GetBitmap().empty());
  // Data that already starts with "BM" is passed on unchanged.
  fake_->formats["image/bmp"] = "BM already a file";
  EXPECT_EQ(Bytes(THtClipboard::GetBitmap()), "BM already a file");
  std::string dib(40 + 4, '\0');
  dib[0] = 40;
  dib[14] = 32;  // 32 bits per pixel, no colour table
  fake_->formats["image/bmp"] = dib;
  const std::string bmp = Bytes(THtClipboard::GetBitmap());
  // The 14 added bytes hold the file size 14 + 44 = 58 (3A) and the pixel offset 14 + 40 = 54
  // (36), low byte first.
  EXPECT_EQ(httest::Hex(bmp.substr(0, 14)), "42 4D 3A 00 00 00 00 00 00 00 36 00 00 00");
  EXPECT_EQ(bmp.substr(14), dib);
}

// The Has calls answer false without a backend, while reading and setting raise, so a caller can
// test first and needs no exception handling for that.
TEST_F(Clipboard, WithoutBackendHasIsFalseAndGetRaises) {
  THtClipboard::SetBackend(nullptr);
  EXPECT_FALSE(THtClipboard::HasHTML());
  EXPECT_FALSE(THtClipboard::HasText());
  EXPECT_FALSE(THtClipboard::HasImage());
  EXPECT_THROW(THtClipboard::GetText(), ht::EHtClipboardError);
  EXPECT_THROW(THtClipboard::SetHTML(u"a", u"a", u""), ht::EHtClipboardError);
  EXPECT_NO_THROW(THtClipboard::SetImage(ht::THtEncodedImage()));  // nothing to place
}

// Little-endian header fields of a DIB for the cases below.
std::string Dib(uint32_t headerSize, uint16_t bits, uint32_t compression, uint32_t used,
                size_t tail) {
  std::string d(headerSize + tail, '\0');
  // Writes the n low bytes of v, lowest first: 32 in two bytes becomes 20 00.
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) d[at + i] = char(v >> (8 * i));
  };
  put(0, headerSize, 4);
  // The 12-byte header keeps the bit count at offset 10 and has no fields for compression or
  // colours used, so those arguments are ignored for it.
  if (headerSize == 12) {
    put(10, bits, 2);
  } else {
    put(14, bits, 2);
    put(16, compression, 4);
    put(32, used, 4);
  }
  return d;
}

// Reads the four offset bytes of the file header. The top byte is made unsigned before the shift,
// since 128 or more shifted by 24 does not fit an int.
uint32_t PixelOffset(const ht::TBytes& bmp) {
  return bmp[10] | bmp[11] << 8 | bmp[12] << 16 | uint32_t(bmp[13]) << 24;
}

// The offset is 14, the header, the masks and the colour table together. Table entries take four
// bytes (256 * 4 = 1024) but three after a core header (16 * 3 = 48), and the four bytes left over
// stand for pixels.
TEST(DibToBmp, PixelOffsetCountsMasksAndColourTable) {
  // For the absurd count, 14 + 40 + 4 * 0xFFFFFFFF would wrap to 50 in 32-bit arithmetic, which
  // looks like a usable offset; such a block has to be rejected.
  struct Case {
    std::string dib;
    uint32_t offset;  // 0: rejected
  } cases[] = {
      {Dib(40, 8, 0, 0, 1024 + 4), 14 + 40 + 1024},  // full 256-colour table
      {Dib(40, 8, 0, 16, 64 + 4), 14 + 40 + 64},     // colours used
      {Dib(40, 1, 0, 0, 8 + 4), 14 + 40 + 8},        // two colours
      {Dib(40, 16, 3, 0, 12 + 4), 14 + 40 + 12},     // BI_BITFIELDS masks
      {Dib(40, 32, 6, 0, 16 + 4), 14 + 40 + 16},     // alpha bit fields
      {Dib(124, 32, 3, 0, 4), 14 + 124},             // V5 header holds its masks
      {Dib(12, 4, 0, 0, 48 + 4), 14 + 12 + 48},      // core header, RGB triples
      {Dib(40, 8, 0, 0, 1000), 0},                   // colour table cut short
      {Dib(40, 8, 0, 0xFFFFFFFF, 10), 0},            // absurd colour count
      {Dib(64, 24, 0, 0, 4), 0},                     // unknown header size
      {std::string("\x28\0\0\0", 4), 0},             // header cut short
      {"", 0},
  };
  for (const auto& c : cases) {
    const ht::TBytes bmp = ht::DibToBmpFile(c.dib);
    if (!c.offset) {
      EXPECT_TRUE(bmp.empty()) << httest::Hex(c.dib.substr(0, 20));
      continue;
    }
    ASSERT_EQ(bmp.size(), 14 + c.dib.size());
    EXPECT_EQ(PixelOffset(bmp), c.offset);
    EXPECT_EQ(bmp[2] | bmp[3] << 8 | bmp[4] << 16, int(bmp.size()));
    // The DIB follows the file header byte for byte.
    EXPECT_EQ(std::string(bmp.begin() + 14, bmp.end()), c.dib);
  }
}

// The kind depends on the leading bytes alone. PNG needs the CR LF after its name, and an icon
// needs type 1, not 2. SVG is found behind a byte-order mark, spaces and an XML declaration, but
// not when 5000 spaces push its tag too far back.
TEST(EncodedImage, KindFromFirstBytes) {
  using K = ht::THtImageKind;
  struct Case {
    std::string bytes;
    K kind;
  } cases[] = {
      {"BM", K::ikBMP},
      {"\xFF\xD8", K::ikJPEG},
      {"\x89PNG\r\n", K::ikPNG},
      {"\x89PNG\n", K::ikUnknown},
      {"GIF87a", K::ikGIF},
      {std::string("\0\0\1\0", 4), K::ikICO},
      {std::string("\0\0\2\0", 4), K::ikUnknown},
      {"II*\0", K::ikTIFF},
      {"MM\0*", K::ikTIFF},
      {"<svg width='1'/>", K::ikSVG},
      {"\xEF\xBB\xBF \n<?xml version='1.0'?><svg/>", K::ikSVG},
      {"<html><body/></html>", K::ikUnknown},
      {"<?xml version='1.0'?>" + std::string(5000, ' ') + "<svg/>", K::ikUnknown},
      {"svg", K::ikUnknown},
      {"", K::ikUnknown},
      {"B", K::ikUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(ht::SniffImageKind(c.bytes), c.kind) << c.bytes;
  ht::THtEncodedImage image("GIF89a");
  EXPECT_TRUE(image.HasEncoded());
  EXPECT_EQ(image.ImageKind(), K::ikGIF);
  // Pins the number behind the name, so a kind inserted before ikGIF makes this fail.
  EXPECT_EQ(static_cast<int>(image.ImageKind()), 5);
  // The kind goes back to unknown together with the data.
  image.Clear();
  EXPECT_FALSE(image.HasEncoded());
  EXPECT_EQ(image.ImageKind(), K::ikUnknown);
}

}  // namespace
