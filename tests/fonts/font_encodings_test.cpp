// The PDF text encodings, the binary CMap decoder and the predefined CMap cache.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/base/exception.h"
#include "fonts/font_encodings.h"
#include "fonts/font_resources.h"
#include "test_util.h"

namespace {

using ht::TPDFEncoding;

// Takes ints so that values above 127 need no cast, and appends them one by one, so zero bytes
// stay in the data where a plain string literal would end.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(char(uint8_t(v)));
  return s;
}

// "start-end:base" of every record, in order.
std::string Recs(const ht::THtCMap& M) {
  std::string s;
  for (const auto& r : M.List())
    s += std::to_string(r.CStart) + "-" + std::to_string(r.CEnd) + ":" + std::to_string(r.CBase) +
         " ";
  return s;
}

TEST(PDFEncodings, Tables) {
  const ht::THtCMap* win = TPDFEncoding::WinAnsiEncoding();
  // The codes that WinAnsi leaves free, and 160, must have records of their own: 8226 is 0x2022,
  // the bullet.
  for (uint32_t c : {127, 129, 141, 143, 144, 157, 160}) {
    SCOPED_TRACE(c);
    const ht::THtCMapRec* r = win->Find(c);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->CBase, 8226u);
    EXPECT_EQ(httest::U8(r->Name), "bullet");
  }
  // 128 lies between two bullet codes but has its own character, the euro sign. StandardEncoding
  // has no record there, so its Find gives null.
  EXPECT_EQ(win->Decode(0x80), 0x20ACu);
  EXPECT_EQ(TPDFEncoding::StandardEncoding()->Find(128), nullptr);
  struct Case {
    const ht::THtCMap* Map;
    uint32_t Code, Value;
    const char* Name;
  };
  // The rows include codes on which the encodings differ: 0xA0 is the euro in PDFDocEncoding but a
  // bullet in WinAnsiEncoding above.
  const Case cases[] = {
      {TPDFEncoding::StandardEncoding(), 0x27, 0x2019, "quoteright"},
      {TPDFEncoding::StandardEncoding(), 0xE8, 0x0141, "Lslash"},
      {TPDFEncoding::MacRomanEncoding(), 0x80, 0x00C4, "Adieresis"},
      {TPDFEncoding::MacRomanEncoding(), 0xDB, 0x00A4, "currency"},
      {TPDFEncoding::PDFDocEncoding(), 0xA0, 0x20AC, "Euro"},
      {TPDFEncoding::PDFDocEncoding(), 0x18, 0x02D8, "breve"},
      {TPDFEncoding::SymbolEncoding(), 0x61, 0x03B1, "alpha"},
      {TPDFEncoding::SymbolEncoding(), 0xE6, 0xF8EB, "parenlefttp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const ht::THtCMapRec* r = c.Map->Find(c.Code);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->CBase, c.Value);
    EXPECT_EQ(httest::U8(r->Name), c.Name);
  }
  for (const ht::THtCMap* m : {TPDFEncoding::StandardEncoding(), TPDFEncoding::WinAnsiEncoding(),
                               TPDFEncoding::MacRomanEncoding(), TPDFEncoding::PDFDocEncoding(),
                               TPDFEncoding::SymbolEncoding()}) {
    const auto& l = m->List();
    // Without the size check the loop below would pass on an empty list.
    ASSERT_GT(l.size(), 100u);
    for (size_t i = 1; i < l.size(); ++i) EXPECT_LT(l[i - 1].CStart, l[i].CStart);
  }
}

TEST(BinaryCMap, Records) {
  struct Case {
    const char* What;
    std::string Data;
    // Ranges are stored as start and length: 0x8140 plus 0x3E ends at 33150, and after a gap of 17
    // the next starts at 33150 + 1 + 17 = 33168. Of a longer Unicode text only the first character
    // is kept, so 0x66 0x66 0x69 gives 102, but the surrogate pair D83D DE00 is joined to 128512.
    std::string Records;
    int CodeSpaceBytes;
  };
  // The high three bits of a record's first byte are its type, 0x10 is the sequence flag and the
  // low four bits are the field size less one: 0x51 is type 2, in sequence, with two-byte codes.
  // Numbers hold seven bits a byte, a set high bit meaning that more follow: 0x81 0x48 is 128 + 72
  // = 200. Signed numbers keep the sign in the lowest bit: 4 is 2, 1 is -1, so the first row's
  // CIDs run 100, 100 + 1 + 2 = 103, 103 + 1 - 1 = 103.
  const Case cases[] = {
      // A CID character record with the sequence flag and three items: CIDs step by
      // the signed delta plus one.
      {"cid chars in sequence", Bytes({0, 0x51, 3, 0x12, 0x34, 100, 4, 1}),
       "4660-4660:100 4661-4661:103 4662-4662:103 ", 1},
      {"cid chars with gaps", Bytes({0, 0x40, 2, 0x10, 7, 2, 3}), "16-16:7 19-19:6 ", 1},
      {"cid ranges", Bytes({0, 0x61, 2, 0x81, 0x40, 0x3E, 0x81, 0x01, 0x11, 0x05, 0x02}),
       "33088-33150:129 33168-33173:2 ", 1},
      {"cid ranges in sequence", Bytes({0, 0x70, 2, 0x20, 0x5E, 1, 3, 0x81, 0x48}),
       "32-126:1 127-130:200 ", 1},
      {"code space of two bytes", Bytes({0, 0x01, 1, 0x81, 0x40, 0x7F}), "", 2},
      {"code space of one byte", Bytes({0, 0x00, 2, 0x00, 0x40, 0x20, 0x3F}), "", 1},
      {"not-defined range: its start", Bytes({0, 0x20, 1, 0x00, 0x1F, 1}), "0-0:1 ", 1},
      {"unicode chars", Bytes({0, 0x81, 2, 0x00, 0x20, 0x00, 0x41, 0, 0}), "32-32:65 33-33:66 ", 1},
      {"unicode pair", Bytes({0, 0x83, 1, 0x01, 0x00, 0xD8, 0x3D, 0xDE, 0x00}), "256-256:128512 ",
       1},
      // Unicode values wrap at their field's width.
      {"unicode chars wrapping", Bytes({0, 0x81, 2, 0x20, 0x00, 0xFF, 0xFE, 0x00, 0x04}),
       "8192-8192:65534 8193-8193:1 ", 1},
      {"unicode text of three units",
       Bytes({0, 0x85, 1, 0x00, 0x41, 0x00, 0x66, 0x00, 0x66, 0x00, 0x69}), "65-65:102 ", 1},
      {"unicode text of eight units",
       Bytes({0,    0x8F, 2,    0x00, 0x41, 0, 0x61, 0, 0x62, 0,    0x63, 0,
              0x64, 0,    0x65, 0,    0x66, 0, 0x67, 0, 0x68, 0x00, 0x02}),
       "65-65:97 66-66:97 ", 1},
      {"unicode ranges", Bytes({0, 0xB1, 2, 0x00, 0x41, 25, 0x00, 0x61, 4, 0x30, 0x00}),
       "65-90:97 91-95:12288 ", 1},
      {"comment and parent", Bytes({1, 0xE0, 2, 'h', 'i', 0xE1, 1, 'H'}), "", 1},
      {"empty", "", "", 1},
      {"header only", Bytes({0}), "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ht::THtCMap m;
    // Filled beforehand, so the check below shows that decoding clears the parent when the data
    // names none, even for empty data.
    ht::String parent = u"x";
    ht::DecodeBinaryCMap(c.Data, m, &parent);
    EXPECT_EQ(Recs(m), c.Records);
    EXPECT_EQ(m.CodeSpaceBytes, c.CodeSpaceBytes);
    EXPECT_EQ(httest::U8(parent), std::string(c.What) == "comment and parent" ? "H" : "");
  }
}

TEST(BinaryCMap, BadData) {
  struct Case {
    const char* What;
    std::string Data;
    const char* Message;
  };
  // The first two rows are used again by index after the loop, so they must stay first. 0xC0 >> 5
  // is type 6, and the low bits of 0x64 ask for 4 + 1 = 5 bytes. A range from 0xFFFFFFF0 with
  // length 0x7F would end at 0x10000006F, beyond 32 bits.
  const Case cases[] = {
      {"record type 6", Bytes({0, 0xC0, 1, 0, 0}), "Incorrect rectype in BCMap"},
      {"5-byte field", Bytes({0, 0x64, 1, 1, 2, 3, 4, 5, 0, 0}), "Wrong datasize in BCMAP"},
      {"record cut short", Bytes({0, 0x41, 3, 0x12, 0x34, 100, 4}), "Wrong datasize in BCMAP"},
      {"count cut short", Bytes({0, 0x40, 0x80}), "Wrong datasize in BCMAP"},
      {"comment longer than the data", Bytes({0, 0xE0, 9, 'a'}), "Wrong datasize in BCMAP"},
      {"number of six bytes", Bytes({0, 0x40, 1, 1, 0x81, 0x81, 0x81, 0x81, 0x81, 0x01}),
       "Wrong datasize in BCMAP"},
      {"code past 32 bits", Bytes({0, 0x63, 1, 0xFF, 0xFF, 0xFF, 0xF0, 0x7F, 0}),
       "Wrong datasize in BCMAP"},
      {"negative CID", Bytes({0, 0x40, 2, 1, 0, 5}), "Wrong datasize in BCMAP"},
      {"unicode value of five bytes", Bytes({0, 0x84, 1, 0, 0x41, 1, 2, 3, 4, 5}),
       "Wrong datasize in BCMAP"},
      {"unicode delta of twenty bytes",
       Bytes({0,    0x8F, 2,    0,    0x41, 0,    0,    0,    0,    0,    0,    0,    0,    0,
              0,    0,    0,    0,    0,    0,    0x66, 0,    0x81, 0x81, 0x81, 0x81, 0x81, 0x81,
              0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x01}),
       "Wrong datasize in BCMAP"},
      {"unicode range of six bytes", Bytes({0, 0xA5, 1, 0, 0x41, 0, 1, 2, 3, 4, 5, 6}),
       "Wrong datasize in BCMAP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ht::THtCMap m;
    try {
      ht::DecodeBinaryCMap(c.Data, m);
      ADD_FAILURE() << "no error";
    } catch (const ht::Exception& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
  // GetCMap gives null for both and caches nothing.
  ht::RegisterFontResource(u"CTEST-TYPE6", cases[0].Data);
  ht::RegisterFontResource(u"CTEST-WIDE", cases[1].Data);
  // The lookup adds the leading C and ignores case, so Test-Type6 means CTEST-TYPE6. The decoder's
  // exception must not get out of GetCMap.
  EXPECT_EQ(TPDFEncoding::GetCMap(u"Test-Type6"), nullptr);
  EXPECT_EQ(TPDFEncoding::GetCMap(u"test-wide"), nullptr);
  // Asked a second time because a half-filled map left in the cache would come back here instead
  // of null.
  EXPECT_EQ(TPDFEncoding::GetCMap(u"Test-Type6"), nullptr);
}

TEST(PredefinedCMaps, Lookups) {
  const ht::THtCMap* a = TPDFEncoding::GetCMap(u"UniJIS-UCS2-H");
  ASSERT_NE(a, nullptr);
  // Equal addresses, not just equal contents: spellings that differ only in case share one cached
  // map.
  EXPECT_EQ(a, TPDFEncoding::GetCMap(u"UNIJIS-UCS2-H"));
  EXPECT_EQ(TPDFEncoding::GetCMap(u"Identity-H"), nullptr);
  EXPECT_EQ(TPDFEncoding::GetCMap(u""), nullptr);
  struct Case {
    const char16_t* Name;
    uint32_t Code, Value;
    int CodeSpaceBytes;
  };
  // The first and third rows link up: GB-EUC-H takes 0xB0A1 to Unicode 0x554A, which UniGB-UCS2-H
  // takes to CID 940. At 0x8141 the vertical map's own 7887 must win over the 634 of 90ms-RKSJ-H.
  const Case cases[] = {
      {u"GB-EUC-H", 0xB0A1, 0x554A, 2},   // GB 2312 to Unicode
      {u"GBK-EUC-H", 0x8140, 0x4E02, 2},  // GBK to Unicode
      {u"UniGB-UCS2-H", 0x554A, 940, 2},  // Unicode to CID
      {u"UniGB-UCS2-H", 0x4E00, 4162, 2},     {u"90ms-RKSJ-H", 0x8141, 634, 2},
      {u"90ms-RKSJ-V", 0x8141, 7887, 2},       // its own vertical form
      {u"90ms-RKSJ-V", 0x889F, 1125, 2},       // the parent's
      {u"Adobe-GB1-UCS2", 0x0063, 0x00B7, 2},  // CID to Unicode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(httest::U8(c.Name) + " " + std::to_string(c.Code));
    const ht::THtCMap* m = TPDFEncoding::GetCMap(c.Name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Decode(c.Code), c.Value);
    EXPECT_EQ(m->CodeSpaceBytes, c.CodeSpaceBytes);
    const auto& l = m->List();
    // Comparing CEnd with the next CStart catches overlaps too: a parent range still covering a
    // code that the child map replaces would fail here.
    for (size_t i = 1; i < l.size(); ++i) ASSERT_LT(l[i - 1].CEnd, l[i].CStart);
  }
}

TEST(PredefinedCMaps, EveryOneDecodes) {
  int n = 0;
  for (const ht::String& name : ht::FontResourceNames()) {
    if (name.size() < 2 || name[0] != u'C') continue;
    SCOPED_TRACE(httest::U8(name));
    // Resource names carry the C that GetCMap adds itself, so it is taken off first.
    const ht::THtCMap* m = TPDFEncoding::GetCMap(name.substr(1));
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->Count(), 0);
    // Sorted and without overlaps, as the binary search of Find needs.
    const auto& l = m->List();
    for (size_t i = 1; i < l.size(); ++i) ASSERT_LT(l[i - 1].CEnd, l[i].CStart);
    ++n;
  }
  // The count is exact, so a lost resource is noticed; adding a CMap means raising this number.
  EXPECT_EQ(n, 167);
}

TEST(PredefinedCMaps, ThreadsShareOneObject) {
  std::vector<std::thread> threads;
  // Each thread writes only its own element and the main thread reads after the joins, so no lock
  // is needed.
  std::vector<const ht::THtCMap*> got(16);
  std::atomic<int> ready{0};
  for (size_t i = 0; i < got.size(); ++i)
    threads.emplace_back([&, i] {
      // A start gate: each thread counts itself in and spins until all 16 have arrived, so that
      // the lookups overlap as far as possible.
      ready.fetch_add(1);
      while (ready.load() < int(got.size())) std::this_thread::yield();
      got[i] = TPDFEncoding::GetCMap(i % 2 ? u"UniKS-UCS2-H" : u"uniks-ucs2-h");
    });
  for (auto& t : threads) t.join();
  // Sixteen nulls would also be equal to each other, so one result is checked first.
  ASSERT_NE(got[0], nullptr);
  for (const auto* p : got) EXPECT_EQ(p, got[0]);
}

}  // namespace
