// A small compound-file writer for tests: storages and streams under the root, short
// streams in the mini stream, version 3 (512-byte sectors) or 4 (4096).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace httest {

// UTF-16LE bytes of a text (how a .msg file stores its string properties).
inline std::string Utf16LEBytes(const std::u16string& s) {
  std::string b;
  for (char16_t c : s) b += char(c & 0xFF), b += char(c >> 8);
  return b;
}

// Item i becomes directory entry i + 1, since entry 0 is the root, so Parent also serves directly
// as an entry index. Data is ignored for a storage.
struct CdfItem {
  std::u16string Name;
  int Parent = 0;  // 0: the root; k: the k-th item (1-based), a storage
  bool Storage = false;
  std::string Data;
};

// The offsets count from the start of Bytes, header included, so a test can patch one directory or
// table field in place.
struct CdfFile {
  std::string Bytes;
  size_t DirOffset = 0;  // byte offset of directory entry 0 (entries are contiguous)
  size_t FatOffset = 0;  // byte offset of the first allocation table sector
};

// Overwrites bytes in place, low byte first; the string must already reach past the field.
inline void Put16(std::string& b, size_t at, uint32_t v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char((v >> 8) & 0xFF);
}
inline void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

inline CdfFile WriteCdf(const std::vector<CdfItem>& items, int version = 3) {
  const uint32_t S = version == 4 ? 4096 : 512;
  const size_t n = items.size() + 1;
  auto ceilDiv = [](size_t a, size_t b) { return (a + b - 1) / b; };
  std::string mini;
  std::vector<uint32_t> miniFat;
  // An empty stream gets no sectors and keeps this end-of-chain mark as its start.
  std::vector<uint32_t> start(n, 0xFFFFFFFE);
  size_t bigSectors = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    if (it.Storage || it.Data.empty()) continue;
    // The cutoff must agree with the one written to the header at 0x38 and with the second pass
    // below. A 300-byte stream takes 5 mini sectors of 64 bytes, so mini grows by 320 bytes, the
    // last 20 of them zero.
    if (it.Data.size() < 4096) {
      const uint32_t first = uint32_t(mini.size() / 64);
      const size_t count = ceilDiv(it.Data.size(), 64);
      for (size_t k = 0; k < count; ++k)
        miniFat.push_back(k + 1 == count ? 0xFFFFFFFE : uint32_t(first + k + 1));
      mini += it.Data;
      mini.resize(size_t(first + count) * 64, '\0');
      start[i + 1] = first;
    } else {
      bigSectors += ceilDiv(it.Data.size(), S);
    }
  }
  const size_t d = ceilDiv(n * 128, S), m = ceilDiv(miniFat.size() * 4, S),
               ms = ceilDiv(mini.size(), S);
  // f allocation table sectors, then k DIFAT sectors for those past the header's 109.
  const size_t per = S / 4;
  // The table must also cover its own sectors and the DIFAT sectors, so f grows until its entries
  // reach the total. With 512-byte sectors one table sector covers 128 sectors; f = 110 is the
  // first size that needs a DIFAT sector.
  size_t f = 1, k = 0;
  for (;;) {
    k = f > 109 ? ceilDiv(f - 109, per - 1) : 0;
    if (f * per >= f + k + d + m + ms + bigSectors) break;
    ++f;
  }
  const size_t total = f + k + d + m + ms + bigSectors;
  std::vector<uint32_t> fat(f * per, 0xFFFFFFFF);
  for (size_t i = 0; i < f; ++i) fat[i] = 0xFFFFFFFD;
  for (size_t i = 0; i < k; ++i) fat[f + i] = 0xFFFFFFFC;
  // Links count consecutive sectors and ends the chain at the last; a count of 0 writes nothing.
  auto chain = [&fat](size_t first, size_t count) {
    for (size_t i = 0; i < count; ++i)
      fat[first + i] = i + 1 == count ? 0xFFFFFFFE : uint32_t(first + i + 1);
  };
  // Sector order is allocation table, DIFAT, directory, mini table, mini stream, then the big
  // streams in item order.
  const size_t base = f + k;  // the directory's first sector
  chain(base, d);
  chain(base + d, m);
  chain(base + d + m, ms);
  size_t next = base + d + m + ms;
  std::string body(total * S, '\0');
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    if (it.Storage || it.Data.size() < 4096) continue;
    const size_t count = ceilDiv(it.Data.size(), S);
    chain(next, count);
    start[i + 1] = uint32_t(next);
    body.replace(next * S, it.Data.size(), it.Data);
    next += count;
  }
  // The table is copied into the body only here, after the last chain call; a link made later
  // would not reach the file.
  for (size_t i = 0; i < fat.size(); ++i) Put32(body, 4 * i, fat[i]);
  // Each DIFAT sector holds per - 1 table sector numbers and, in its last slot, the next DIFAT
  // sector. The first one in version 3 holds numbers 109 to 235; slots at or past f are marked
  // free.
  for (size_t j = 0; j < k; ++j) {
    const size_t at = (f + j) * S;
    for (size_t i = 0; i + 1 < per; ++i) {
      const size_t id = 109 + j * (per - 1) + i;
      Put32(body, at + 4 * i, id < f ? uint32_t(id) : 0xFFFFFFFF);
    }
    Put32(body, at + 4 * (per - 1), j + 1 < k ? uint32_t(f + j + 1) : 0xFFFFFFFE);
  }
  for (size_t i = 0; i < miniFat.size(); ++i) Put32(body, (base + d) * S + 4 * i, miniFat[i]);
  // Spare slots must be marked free, as a zero would read as a link to mini sector 0.
  for (size_t i = miniFat.size(); i < m * per; ++i) Put32(body, (base + d) * S + 4 * i, 0xFFFFFFFF);
  body.replace((base + d + m) * S, mini.size(), mini);

  // Directory: each storage's children chained through their right sibling.
  const size_t dir = base * S;
  // Covers unused slots too: a zero link would point at the root entry instead of meaning none.
  for (size_t i = 0; i < d * S / 128; ++i) {
    Put32(body, dir + i * 128 + 68, 0xFFFFFFFF);
    Put32(body, dir + i * 128 + 72, 0xFFFFFFFF);
    Put32(body, dir + i * 128 + 76, 0xFFFFFFFF);
  }
  // 0 means no child yet, which is unambiguous because the root is nobody's child.
  std::vector<uint32_t> lastChild(n, 0);
  auto entry = [&](size_t idx, const std::u16string& name, uint8_t type, uint32_t st,
                   uint64_t size) {
    const size_t at = dir + idx * 128;
    for (size_t c = 0; c < name.size() && c < 31; ++c) Put16(body, at + 2 * c, name[c]);
    // The length is in bytes and includes the terminator: "WordDocument" gives (12 + 1) * 2 = 26.
    // Names are cut at 31 units to leave room for it in the 64-byte field.
    Put16(body, at + 64, uint32_t((std::min<size_t>(name.size(), 31) + 1) * 2));
    body[at + 66] = char(type);
    body[at + 67] = 1;
    Put32(body, at + 116, st);
    Put32(body, at + 120, uint32_t(size));
    Put32(body, at + 124, uint32_t(size >> 32));
  };
  // The root entry's start and size describe the mini stream, through which the short streams are
  // found.
  entry(0, u"Root Entry", 5, ms ? uint32_t(base + d + m) : 0xFFFFFFFE, mini.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    const size_t idx = i + 1, parent = size_t(it.Parent);
    entry(idx, it.Name, it.Storage ? 1 : 2, it.Storage ? 0 : start[idx],
          it.Storage ? 0 : it.Data.size());
    // The first child hangs from the parent's child link, each later one from the right link of
    // the child before it, so siblings keep item order.
    if (lastChild[parent] == 0)
      Put32(body, dir + parent * 128 + 76, uint32_t(idx));
    else
      Put32(body, dir + lastChild[parent] * 128 + 72, uint32_t(idx));
    lastChild[parent] = uint32_t(idx);
  }

  std::string h(S, '\0');
  const char sig[8] = {char(0xD0), char(0xCF), 0x11, char(0xE0),
                       char(0xA1), char(0xB1), 0x1A, char(0xE1)};
  h.replace(0, 8, sig, 8);
  Put16(h, 0x18, 0x3E);
  Put16(h, 0x1A, uint32_t(version));
  Put16(h, 0x1C, 0xFFFE);
  // The sector size as a power of two: 2^9 = 512, 2^12 = 4096.
  Put16(h, 0x1E, version == 4 ? 12 : 9);
  Put16(h, 0x20, 6);
  Put32(h, 0x28, version == 4 ? uint32_t(d) : 0);
  Put32(h, 0x2C, uint32_t(f));
  Put32(h, 0x30, uint32_t(base));
  Put32(h, 0x38, 4096);
  Put32(h, 0x3C, m ? uint32_t(base + d) : 0xFFFFFFFE);
  Put32(h, 0x40, uint32_t(m));
  Put32(h, 0x44, k ? uint32_t(f) : 0xFFFFFFFE);
  Put32(h, 0x48, uint32_t(k));
  for (int i = 0; i < 109; ++i) Put32(h, 0x4C + 4 * i, i < int(f) ? uint32_t(i) : 0xFFFFFFFF);
  CdfFile out;
  out.Bytes = h + body;
  // Sector 0 begins after the header, which fills one whole sector, hence the added S.
  out.DirOffset = S + dir;
  out.FatOffset = S;
  return out;
}

}  // namespace httest
