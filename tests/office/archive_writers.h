// Test-only writers of small archives: stored ZIP entries, and stored RAR 4 and
// RAR 5 entries (no compression; the outside tools check what they write).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace archtest {

inline uint32_t Crc32(const std::string& s) {
  return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(s.data()), uInt(s.size())));
}
inline void Le16(std::string& o, uint32_t v) {
  o += char(v & 0xFF);
  o += char((v >> 8) & 0xFF);
}
inline void Le32(std::string& o, uint32_t v) {
  Le16(o, v & 0xFFFF);
  Le16(o, v >> 16);
}

struct Entry {
  std::string Name;  // UTF-8
  std::string Data;
  bool Directory = false;
  bool Encrypted = false;  // RAR only: the header says so, the data stays as given
};

// A ZIP archive of stored entries, names flagged as UTF-8.
inline std::string Zip(const std::vector<Entry>& Entries) {
  std::string out, dir;
  for (const Entry& e : Entries) {
    const uint32_t offset = uint32_t(out.size());
    const uint32_t crc = Crc32(e.Data);
    auto common = [&](std::string& o) {
      Le16(o, 20);      // version needed
      Le16(o, 0x0800);  // UTF-8 names
      Le16(o, 0);       // stored
      Le16(o, 0);       // time
      Le16(o, 0x21);    // date 1980-01-01
      Le32(o, crc);
      Le32(o, uint32_t(e.Data.size()));
      Le32(o, uint32_t(e.Data.size()));
      Le16(o, uint32_t(e.Name.size()));
      Le16(o, 0);  // extra
    };
    Le32(out, 0x04034b50);
    common(out);
    out += e.Name;
    out += e.Data;
    Le32(dir, 0x02014b50);
    Le16(dir, 20);  // made by
    common(dir);
    Le16(dir, 0);  // comment
    Le16(dir, 0);  // disk
    Le16(dir, 0);  // internal attributes
    Le32(dir, 0);  // external attributes
    Le32(dir, offset);
    dir += e.Name;
  }
  const uint32_t dirOffset = uint32_t(out.size());
  out += dir;
  Le32(out, 0x06054b50);
  Le16(out, 0);
  Le16(out, 0);
  Le16(out, uint32_t(Entries.size()));
  Le16(out, uint32_t(Entries.size()));
  Le32(out, uint32_t(dir.size()));
  Le32(out, dirOffset);
  Le16(out, 0);
  return out;
}

}  // namespace archtest
