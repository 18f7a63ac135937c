/*
 * Builds compound files in memory with WriteCdf and reads them back through TCDFContainer, with no
 * outside tool involved. Intact files must give back the bytes put in; damaged ones are made by
 * patching single fields at the offsets CdfFile reports. Faults in the header or directory are
 * expected from the constructor, faults in a stream's sector chain only from ReadStream. The
 * patches address directory entries by number, so they depend on the item order in Sample.
 */
#include "office/base/compound_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cdf_writer.h"

using namespace ht;
using httest::CdfItem;
using httest::WriteCdf;

namespace {

// Entries are numbered from 1 in this order, so Inner's parent 3 is ObjectPool. WordDocument, at
// 5000 bytes, lies in ordinary sectors, CompObj and Inner in the mini stream, and Empty has no
// sectors. Reordering items breaks the tests that patch entry 1 or 2.
std::vector<CdfItem> Sample() {
  return {{u"WordDocument", 0, false, std::string(5000, 'w')},
          {u"\001CompObj", 0, false, "small"},
          {u"ObjectPool", 0, true, {}},
          {u"Inner", 3, false, std::string(100, 'i')},
          {u"Empty", 0, false, {}}};
}

}  // namespace

TEST(CDFContainer, ReadsStreamsAndStoragesOfBothVersions) {
  for (int version : {3, 4}) {
    std::istringstream in(WriteCdf(Sample(), version).Bytes);
    TCDFContainer cdf(in);
    EXPECT_EQ(cdf.MajorVersion(), version);
    ASSERT_GE(cdf.IndexOf(u"worddocument"), 0);  // names compare without case
    EXPECT_EQ(cdf.ReadStream(cdf.IndexOf(u"WordDocument")), std::string(5000, 'w'));
    EXPECT_EQ(cdf.ReadStream(cdf.IndexOf(u"\001CompObj")), "small");
    EXPECT_EQ(cdf.ReadStream(cdf.IndexOfPath(u"ObjectPool/Inner")), std::string(100, 'i'));
    EXPECT_EQ(cdf.ReadStream(cdf.IndexOf(u"Empty")), "");
    // A failed lookup is -1 for an index and a null pointer for a stream.
    EXPECT_EQ(cdf.IndexOf(u"Inner"), -1);  // only the root's children
    EXPECT_EQ(cdf.StreamByName(u"Missing"), nullptr);
    auto s = cdf.StreamByName(u"\001CompObj");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*s), {}), "small");
  }
}

// The container starts at the stream's current position, here after 4 foreign bytes, so its sector
// offsets count from there. The constructor must also leave the position where it found it.
TEST(CDFContainer, ReadsFromTheStreamPosition) {
  std::istringstream in("junk" + WriteCdf(Sample()).Bytes);
  in.seekg(4);
  TCDFContainer cdf(in);
  EXPECT_GE(cdf.IndexOf(u"WordDocument"), 0);
  EXPECT_EQ(in.tellg(), 4);
}

TEST(CDFContainer, DamagedFilesRaiseOneError) {
  using Patch = void (*)(httest::CdfFile&);
  // DirOffset + 128 is entry 1, WordDocument. Setting its right sibling, at + 72, to 1 makes it
  // point at itself. A sector shift of 12 is wrong here because the sample is version 3, which
  // uses 9.
  const std::vector<std::pair<const char*, Patch>> cases = {
      {"bad signature", [](httest::CdfFile& f) { f.Bytes[0] = 'X'; }},
      {"short header", [](httest::CdfFile& f) { f.Bytes.resize(300); }},
      {"bad version", [](httest::CdfFile& f) { httest::Put16(f.Bytes, 0x1A, 5); }},
      {"bad sector shift", [](httest::CdfFile& f) { httest::Put16(f.Bytes, 0x1E, 12); }},
      {"too many table sectors", [](httest::CdfFile& f) { httest::Put32(f.Bytes, 0x2C, 1000); }},
      {"directory outside the file",
       [](httest::CdfFile& f) { httest::Put32(f.Bytes, 0x30, 0x00FFFFFF); }},
      {"root is not a root", [](httest::CdfFile& f) { f.Bytes[f.DirOffset + 66] = 2; }},
      {"name too long",
       [](httest::CdfFile& f) { httest::Put16(f.Bytes, f.DirOffset + 128 + 64, 66); }},
      {"sibling loop",
       [](httest::CdfFile& f) { httest::Put32(f.Bytes, f.DirOffset + 128 + 72, 1); }},
      {"sibling out of range",
       [](httest::CdfFile& f) { httest::Put32(f.Bytes, f.DirOffset + 128 + 72, 4000); }},
      {"stream larger than the file",
       [](httest::CdfFile& f) { httest::Put32(f.Bytes, f.DirOffset + 128 + 120, 0x7FFFFFFF); }},
  };
  for (const auto& [name, patch] : cases) {
    SCOPED_TRACE(name);
    // Each case patches a fresh file, so damage does not add up.
    httest::CdfFile f = WriteCdf(Sample());
    patch(f);
    std::istringstream in(f.Bytes);
    try {
      // Construction alone must raise; no stream is read.
      TCDFContainer cdf(in);
      FAIL() << "no error";
    } catch (const EHtOfficeException& e) {
      EXPECT_EQ(e.Message(), u"Office container file is corrupted");
    }
  }
}

TEST(CDFContainer, ChainFaultsRaiseWhenTheStreamIsRead) {
  // The big stream's first sector points back at itself: a loop.
  httest::CdfFile f = WriteCdf(Sample());
  std::istringstream probe(f.Bytes);
  // Entry 1 is WordDocument. The table begins at sector 0 with 4 bytes per sector, so its link
  // sits at FatOffset + 4 * first. Here the stream starts at sector 5, after one table, two
  // directory, one mini table and one mini stream sector.
  const uint32_t first = TCDFContainer(probe).Entries()[1].Start;
  httest::Put32(f.Bytes, f.FatOffset + 4 * first, first);
  std::istringstream in(f.Bytes);
  // Construction succeeds although the chain is broken; the loop is met only when the stream is
  // read.
  TCDFContainer cdf(in);
  EXPECT_THROW(cdf.ReadStream(cdf.IndexOf(u"WordDocument")), EHtOfficeException);
  // A mini stream starting past the mini stream's end.
  httest::CdfFile g = WriteCdf(Sample());
  // Entry 2 is CompObj and + 116 its start. The sample's mini stream has just 3 mini sectors, so
  // 100000 is far outside.
  httest::Put32(g.Bytes, g.DirOffset + 2 * 128 + 116, 100000);
  std::istringstream in2(g.Bytes);
  TCDFContainer cdf2(in2);
  EXPECT_THROW(cdf2.ReadStream(cdf2.IndexOf(u"\001CompObj")), EHtOfficeException);
}

TEST(CDFContainer, StoragesNestAtMost64Deep) {
  for (int depth : {63, 65}) {
    std::vector<CdfItem> items;
    // Item i has parent i, the item before it, so each storage lies inside the previous one. With
    // 63 storages the leaf is at level 64 and loads; with 65 it is at level 66 and construction
    // raises.
    for (int i = 0; i < depth; ++i)
      items.push_back({u"S" + std::u16string(1, u'a' + i % 26), i, true, {}});
    items.push_back({u"leaf", depth, false, "x"});
    std::istringstream in(WriteCdf(items).Bytes);
    if (depth <= 63) {
      TCDFContainer cdf(in);
      // 65 entries occupy 17 directory sectors with room for 68, so finding the leaf last shows
      // that the unused slots are not listed.
      EXPECT_EQ(cdf.Entries().back().Name, u"leaf");
    } else {
      EXPECT_THROW(TCDFContainer cdf(in), EHtOfficeException);
    }
  }
}

// A file in memory is read in place, any other stream through reads: both give the
// same bytes, from a stream position past other data too, with a last sector cut
// short padded with zeros.
TEST(CDFContainer, InMemoryAndFileStreamsReadAlike) {
  // A plain streambuf over the same bytes that is not a string buffer, so the reader cannot take
  // it for an in-memory stream. The string must outlive it, as the buffer points into its
  // characters.
  struct TFileBuf : std::streambuf {
    explicit TFileBuf(std::string& S) { setg(S.data(), S.data(), S.data() + S.size()); }
    pos_type seekoff(off_type Off, std::ios_base::seekdir Dir, std::ios_base::openmode) override {
      char* p = Dir == std::ios_base::beg ? eback() : Dir == std::ios_base::cur ? gptr() : egptr();
      p += Off;
      // A target outside the data fails and leaves the position unchanged; the end itself is
      // allowed.
      if (p < eback() || p > egptr()) return pos_type(off_type(-1));
      setg(eback(), p, egptr());
      return pos_type(off_type(p - eback()));
    }
    // The base class version fails every absolute seek, which would break seekg(4) below.
    pos_type seekpos(pos_type Pos, std::ios_base::openmode M) override {
      return seekoff(off_type(Pos), std::ios_base::beg, M);
    }
  };
  int read = 0;
  for (int version : {3, 4}) {
    // The file ends with WordDocument's last sector, which holds 392 data bytes in version 3 and
    // 904 in version 4. The padding after them is longer than 100 bytes, so the cut removes only
    // zeros.
    for (size_t cut : {size_t(0), size_t(100)}) {
      std::string bytes = "junk" + WriteCdf(Sample(), version).Bytes;
      bytes.resize(bytes.size() - cut);
      std::istringstream mem(bytes);
      std::string copy = bytes;
      TFileBuf buf(copy);
      std::istream other(&buf);
      mem.seekg(4);
      other.seekg(4);
      try {
        // If a throws, b is never built and other is still at position 4, ready for the check in
        // the handler.
        TCDFContainer a(mem), b(other);
        ASSERT_EQ(a.Entries().size(), b.Entries().size());
        for (size_t i = 0; i < a.Entries().size(); ++i) {
          if (a.Entries()[i].Type != 2) continue;
          EXPECT_EQ(a.ReadStream(int32_t(i)), b.ReadStream(int32_t(i))) << version << cut << i;
        }
        ++read;
      } catch (const EHtOfficeException&) {
        // A cut that breaks the file breaks it for both.
        EXPECT_THROW(TCDFContainer c(other), EHtOfficeException);
      }
    }
  }
  // Two versions times two cuts: all four must read, so a run that went through the handler fails
  // here.
  EXPECT_EQ(read, 4);
}
