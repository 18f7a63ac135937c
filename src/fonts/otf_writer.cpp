// Writing a font as sfnt and as WOFF 1.0, and the conversions between them.
#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <typeinfo>

#include "core/io/zip.h"
#include "fonts/otf_cmap.h"
#include "fonts/otf_font.h"
#include "fonts/otf_glyf.h"
#include "fonts/otf_tables.h"

namespace ht {

namespace {

constexpr uint32_t kChecksumMagic = 0xB1B0AFBA;
constexpr size_t kHeadAdjustmentOffset = 8;
// Tables below this size are stored uncompressed in WOFF.
constexpr size_t kWOFFCompressMinimum = 256;
// Tables from this size up are compressed on threads of their own (each table is
// compressed alone, so the bytes do not depend on it).
constexpr size_t kWOFFParallelMinimum = 64 * 1024;
// Tables kept as their bytes from this size up start deflating while the font loads
// (PackWhileLoading).
constexpr size_t kWOFFPackWhileLoadingMinimum = 16 * 1024;

// Each table's deflated bytes (empty when it stays uncompressed); tables marked Done
// have theirs already.
template <class Tables>
std::vector<TBytes> CompressTables(const Tables& Written, const std::vector<bool>& Done) {
  std::vector<TBytes> packed(Written.size());
  std::vector<std::thread> pool;
  std::vector<std::exception_ptr> errors(Written.size());
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  for (size_t i = 0; i < Written.size(); ++i) {
    const TBytes& bytes = Written[i].Bytes;
    if (bytes.size() < kWOFFCompressMinimum || Done[i]) continue;
    if (bytes.size() < kWOFFParallelMinimum || cores < 2 || pool.size() + 1 >= cores) {
      THtZIP::Compress(bytes, packed[i]);
      continue;
    }
    pool.emplace_back([&, i] {
      try {
        THtZIP::Compress(Written[i].Bytes, packed[i]);
      } catch (...) {
        errors[i] = std::current_exception();
      }
    });
  }
  for (std::thread& t : pool) t.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
  return packed;
}

// A table written out: its bytes and its directory entry.
struct TWrittenTable {
  TOTFTable* Table;
  TBytes Bytes;
  uint32_t Checksum;
};

uint32_t Padded4(size_t N) {
  return uint32_t((N + 3) & ~size_t(3));
}

void WriteDirectory(TOTFWriter& S, std::vector<TOTFTableRec>& Dir) {
  std::stable_sort(Dir.begin(), Dir.end(),
                   [](const TOTFTableRec& a, const TOTFTableRec& b) { return a.tag < b.tag; });
  for (const TOTFTableRec& r : Dir) {
    S.WriteUInt32BE(r.tag);
    S.WriteUInt32BE(r.checkSum);
    S.WriteUInt32BE(r.offset);
    S.WriteUInt32BE(r.length);
  }
}

}  // namespace

void TOTFFont::StartPacking() {
  FPacked.clear();
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  if (cores < 2) return;
  // The tables written back as the bytes they were loaded with: those without a class
  // of their own, and the layout tables kept raw. The largest go first.
  std::vector<const TOTFUnknownTable*> raw;
  for (const auto& t : FTables) {
    const auto* u = dynamic_cast<const TOTFUnknownTable*>(t.get());
    if (!u || u->Data.size() < kWOFFPackWhileLoadingMinimum || t.get() == CFF) continue;
    const bool plain = typeid(*u) == typeid(TOTFUnknownTable) && u->Tag != OTFTag("CFF ") &&
                       u->Tag != OTFTag("CFF2");
    const bool layout = KeepLayoutRaw && (u->Tag == OTFTag("GSUB") || u->Tag == OTFTag("GPOS") ||
                                          u->Tag == OTFTag("kern"));
    if (plain || layout) raw.push_back(u);
  }
  std::stable_sort(raw.begin(), raw.end(), [](const TOTFUnknownTable* a, const TOTFUnknownTable* b) {
    return a->Data.size() > b->Data.size();
  });
  for (const TOTFUnknownTable* u : raw) {
    if (FPacked.size() + 1 >= cores) break;
    auto p = std::make_unique<TPackedTable>();
    p->Table = u;
    p->Source = u->Data;
    const TBytes* source = &p->Source;
    try {
      p->Packed = std::async(std::launch::async, [source] {
                    TBytes out;
                    THtZIP::Compress(*source, out);
                    return out;
                  }).share();
    } catch (const std::system_error&) {
      break;  // no thread to be had: the writer deflates the rest
    }
    FPacked.push_back(std::move(p));
  }
}

std::vector<TOTFTable*> TOTFFont::WriteOrder() const {
  std::vector<TOTFTable*> order;
  auto add = [&](TOTFTable* t) {
    if (t && std::find(order.begin(), order.end(), t) == order.end()) order.push_back(t);
  };
  add(OS2);
  add(cmap);
  add(head);
  add(hhea);
  add(maxp);
  add(name);
  add(hmtx);
  add(glyf);
  add(loca);
  add(post);
  add(FindTable(OTFTag("GPOS")));
  add(FindTable(OTFTag("GSUB")));
  for (const auto& t : FTables) add(t.get());
  return order;
}

// Serialises every table in write order, each on its own, and sets the head table's
// checkSumAdjustment in its bytes for the sfnt that these tables make in this order.
static std::vector<TWrittenTable> WriteTables(TOTFFont& Font,
                                              const std::vector<TOTFTable*>& Order) {
  std::vector<TWrittenTable> out;
  for (TOTFTable* t : Order) t->Written = false;
  for (TOTFTable* t : Order) {
    TOTFWriter w;
    t->SaveToStream(w);
    t->Written = true;
    out.push_back({t, std::move(w.Bytes()), 0});
  }
  // The directory and the tables as SaveToStream lays them out.
  const size_t n = out.size();
  Font.SetTableCount(int32_t(n));
  std::vector<TOTFTableRec> dir;
  uint32_t offset = uint32_t(12 + 16 * n);
  TWrittenTable* headTable = nullptr;
  for (TWrittenTable& w : out) {
    if (w.Table == Font.head && w.Bytes.size() >= kHeadAdjustmentOffset + 4) {
      headTable = &w;
      std::fill_n(w.Bytes.begin() + kHeadAdjustmentOffset, 4, 0);
    }
    w.Checksum = CalcTableChecksum(w.Bytes.data(), w.Bytes.size());
    dir.push_back({w.Table->Tag, w.Checksum, offset, uint32_t(w.Bytes.size())});
    offset += Padded4(w.Bytes.size());
  }
  TOTFWriter h;
  Font.WriteHeader(h);
  WriteDirectory(h, dir);
  uint32_t sum = CalcTableChecksum(h.Bytes().data(), h.Size());
  for (const TWrittenTable& w : out) sum += w.Checksum;
  if (headTable) {
    const uint32_t adjustment = kChecksumMagic - sum;
    for (int i = 0; i < 4; ++i)
      headTable->Bytes[kHeadAdjustmentOffset + size_t(i)] = uint8_t(adjustment >> (24 - 8 * i));
  }
  return out;
}

void TOTFFont::SaveToStream(TOTFWriter& S) {
  const size_t start = S.Position();
  const std::vector<TOTFTable*> order = WriteOrder();
  const std::vector<TWrittenTable> tables = WriteTables(*this, order);
  size_t total = S.Size() + 12 + 16 * tables.size();
  for (const TWrittenTable& w : tables) total += Padded4(w.Bytes.size());
  S.Reserve(total);
  WriteHeader(S);
  const size_t dirPos = S.Position();
  S.WriteZeros(16 * tables.size());
  Directory.clear();
  for (const TWrittenTable& w : tables) {
    S.PadTo4(start);
    Directory.push_back(
        {w.Table->Tag, w.Checksum, uint32_t(S.Position() - start), uint32_t(w.Bytes.size())});
    S.Write(w.Bytes);
  }
  const size_t end = S.Position();
  S.Seek(dirPos);
  std::vector<TOTFTableRec> dir = Directory;
  WriteDirectory(S, dir);
  Directory = dir;
  S.Seek(end);
}

void TOTFFont::SaveAsWOFF(TOTFWriter& S) {
  const size_t start = S.Position();
  const std::vector<TOTFTable*> order = WriteOrder();
  const std::vector<TWrittenTable> tables = WriteTables(*this, order);
  const size_t n = tables.size();
  S.WriteZeros(44);
  S.WriteZeros(20 * n);
  S.PadTo4(start);
  // The tables deflated while loading, where the bytes written are those deflated.
  std::vector<const TPackedTable*> early(n, nullptr);
  std::vector<bool> done(n, false);
  for (size_t i = 0; i < n; ++i)
    for (const auto& p : FPacked)
      if (p->Table == tables[i].Table && p->Source == tables[i].Bytes) {
        early[i] = p.get();
        done[i] = true;
        break;
      }
  std::vector<TBytes> compressed = CompressTables(tables, done);
  for (size_t i = 0; i < n; ++i)
    if (early[i]) compressed[i] = early[i]->Packed.get();
  std::vector<TWOFFTableEntry> entries;
  uint32_t sfntSize = 0;
  for (size_t i = 0; i < n; ++i) {
    const TWrittenTable& w = tables[i];
    const TBytes& packed = compressed[i];
    S.PadTo4(start);
    TWOFFTableEntry e;
    e.tag = w.Table->Tag;
    e.offset = uint32_t(S.Position() - start);
    e.origLength = uint32_t(w.Bytes.size());
    e.origChecksum = w.Checksum;
    sfntSize += Padded4(w.Bytes.size());
    if (!packed.empty() && packed.size() < w.Bytes.size()) {
      S.Write(packed);
      e.compLength = uint32_t(packed.size());
    } else {
      S.Write(w.Bytes);
      e.compLength = e.origLength;
    }
    entries.push_back(e);
  }
  S.PadTo4(start);
  const size_t end = S.Position();
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const TWOFFTableEntry& a, const TWOFFTableEntry& b) { return a.tag < b.tag; });
  S.Seek(start);
  S.WriteUInt32BE(WOFF_SIGNATURE);
  S.WriteUInt32BE(sfntVersion);
  S.WriteUInt32BE(uint32_t(end - start));
  S.WriteUInt16BE(uint16_t(n));
  S.WriteUInt16BE(0);
  S.WriteUInt32BE(uint32_t(12 + 16 * n) + sfntSize);
  S.WriteUInt16BE(1);
  S.WriteUInt16BE(0);
  S.WriteZeros(20);  // metadata and private block
  for (const TWOFFTableEntry& e : entries)
    for (uint32_t v : {e.tag, e.offset, e.compLength, e.origLength, e.origChecksum})
      S.WriteUInt32BE(v);
  S.Seek(end);
}

TBytes TOTFFont::SaveToBytes() {
  TOTFWriter w;
  SaveToStream(w);
  return std::move(w.Bytes());
}

TBytes TOTFFont::SaveAsWOFFBytes() {
  TOTFWriter w;
  SaveAsWOFF(w);
  return std::move(w.Bytes());
}

TBytes FontToWOFF(const TBytes& Bytes, const std::optional<String>& Name) {
  TOTFFont font;
  font.KeepLayoutRaw = true;
  font.PackWhileLoading = true;
  font.LoadFromBytes(Bytes);
  if (Name && font.name) font.name->SetFamilyName(*Name);
  return font.SaveAsWOFFBytes();
}

TBytes WOFFToFont(const TBytes& Bytes, const std::optional<String>& Name) {
  TOTFFont font;
  font.KeepLayoutRaw = true;
  font.LoadWOFF(Bytes);
  if (Name && font.name) font.name->SetFamilyName(*Name);
  return font.SaveToBytes();
}

}  // namespace ht
