// The font service and the engine's start-up and shutdown: use counting, the service
// registered and unregistered, its two conversions, their errors, and many threads.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/cmap.h"
#include "core/base/datetime.h"
#include "font_test_util.h"
#include "fonts/font_encodings.h"
#include "fonts/font_resources.h"
#include "fonts/font_service.h"
#include "fonts/glyph_names.h"
#include "fonts/otf_cmap.h"
#include "fonts/otf_font.h"

namespace {

using ht::TBytes;

struct Description : ht::THtBaseFont {
  Description() {
    FontName = u"Service1";
    Ascent = 900;
    Descent = -200;
    UnderlinePosition = -100;
    UnderlineThickness = 50;
  }
  ht::THtCMap* ToUnicode() override { return &Map; }
  ht::THtCMap Map;
};

// Characters 0x21 .. 0x84 of a font mapped to their glyphs, as the PDF writer hands them.
void MapCharacters(const TBytes& Font, Description& D) {
  ht::TOTFFont f;
  f.LoadFromBytes(Font);
  for (uint32_t c = 0x21; c < 0x21 + 100; ++c)
    if (const uint32_t g = f.cmap->GlyphIndex(c)) D.Map.AddRec(c, c, int32_t(g), u"", u"");
  D.Map.Sort();
}

// A written font with its dates pinned, for comparing two writes.
TBytes Pinned(const TBytes& Woff) {
  ht::TOTFFont f;
  f.LoadWOFF(Woff);
  f.Clock = [] { return ht::EncodeDate(2024, 3, 1); };
  return f.SaveToBytes();
}

TEST(FontService, InitAndDoneCountUses) {
  ASSERT_EQ(ht::FontEngineUseCount(), 0);
  ht::FontEngineInit();
  ht::FontEngineInit();
  EXPECT_EQ(ht::FontEngineUseCount(), 2);
  ASSERT_NE(ht::THtCanvas::FontService(), nullptr);
  EXPECT_NE(dynamic_cast<ht::THtFontService*>(ht::THtCanvas::FontService().get()), nullptr);
  EXPECT_NE(ht::GlyphNameToCode(u"Aacute"), 0);
  ht::FontEngineDone();
  EXPECT_NE(ht::THtCanvas::FontService(), nullptr);
  ht::FontEngineDone();
  EXPECT_EQ(ht::FontEngineUseCount(), 0);
  EXPECT_EQ(ht::THtCanvas::FontService(), nullptr);
  // A further Done changes nothing; the tables come back on a new start.
  ht::FontEngineDone();
  EXPECT_EQ(ht::FontEngineUseCount(), 0);
  ht::FontEngineInit();
  EXPECT_EQ(ht::GlyphNameToCode(u"Aacute"), 0xC1);
  EXPECT_NE(ht::TPDFEncoding::WinAnsiEncoding(), nullptr);
  EXPECT_NE(ht::TPDFEncoding::GetCMap(u"UniGB-UCS2-H"), nullptr);
  ht::FontEngineDone();
  EXPECT_EQ(ht::THtCanvas::FontService(), nullptr);
}

// The maps a thread remembers belong to one start of the engine: after a stop and a
// start the same name gives the new cache's map, never the freed one.
TEST(FontService, CMapsOfAnEarlierStartAreNotHandedOut) {
  // One CID character each: code 0x10 to CID 7, later to CID 9.
  ht::RegisterFontResource(u"CTEST-GENERATION", std::string("\x00\x40\x01\x10\x07", 5));
  ht::FontEngineInit();
  const ht::THtCMap* first = ht::TPDFEncoding::GetCMap(u"Test-Generation");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Decode(0x10), 7u);
  ht::FontEngineDone();
  ht::RegisterFontResource(u"CTEST-GENERATION", std::string("\x00\x40\x01\x10\x09", 5));
  ht::FontEngineInit();
  const ht::THtCMap* again = ht::TPDFEncoding::GetCMap(u"Test-Generation");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Decode(0x10), 9u);
  EXPECT_EQ(again, ht::TPDFEncoding::GetCMap(u"TEST-GENERATION"));
  ht::FontEngineDone();
}

TEST(FontService, SubsetToWOFFAndBack) {
  FONTTEST_REQUIRE(fonttest::kNimbusSans);
  ht::FontEngineInit();
  const auto service = ht::THtCanvas::FontService();
  ASSERT_NE(service, nullptr);
  const TBytes otf = fonttest::ReadBytes(fonttest::kNimbusSans);
  Description d;
  MapCharacters(otf, d);
  const TBytes woff = service->SubsetFontToWOFF(otf, d);
  const TBytes sfnt = service->WOFFToFont(woff, u"Renamed");
  ht::TOTFFont back;
  back.LoadFromBytes(sfnt);
  EXPECT_TRUE(back.IsTrueType());
  ASSERT_NE(back.glyf, nullptr);
  EXPECT_NE(back.cmap->GlyphIndex('A'), 0u);
  // Errors reach the caller unchanged.
  fonttest::Bytes bad;
  bad.u32(ht::WOFF_SIGNATURE).u32(0x00010000).u32(0).u16(1).u16(0).zeros(28);
  bad.u32(ht::OTFTag("head")).u32(64).u32(60).u32(60).u32(0);
  EXPECT_EQ(fonttest::Message([&] { service->WOFFToFont(bad.b, u"X"); }), "Incorrect WOFF file");
  ht::FontEngineDone();
}

TEST(FontService, ThreadsMatchOne) {
  FONTTEST_REQUIRE(fonttest::kNimbusSans);
  ht::FontEngineInit();
  const auto service = ht::THtCanvas::FontService();
  const TBytes otf = fonttest::ReadBytes(fonttest::kNimbusSans);
  Description d;
  MapCharacters(otf, d);
  const TBytes one = Pinned(service->SubsetFontToWOFF(otf, d));
  std::vector<TBytes> results(16);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] {
      Description own;
      own.Map = d.Map;
      results[i] = Pinned(service->SubsetFontToWOFF(otf, own));
    });
  for (std::thread& t : threads) t.join();
  for (const TBytes& r : results) EXPECT_TRUE(r == one);
  ht::FontEngineDone();
}

}  // namespace
