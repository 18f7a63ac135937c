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

// RAR 4: marker, archive header, stored file headers (DOS time 2024-05-06 07:08:10,
// Unix attributes), end of archive. Names are ASCII.
inline std::string Rar4(const std::vector<Entry>& Entries) {
  auto block = [](std::string body) {  // body from HEAD_TYPE on, without CRC and size
    // HEAD_TYPE, HEAD_FLAGS, then HEAD_SIZE goes in after them.
    std::string h = body.substr(0, 3);
    Le16(h, uint32_t(body.size() + 4));
    h += body.substr(3);
    std::string out;
    Le16(out, Crc32(h) & 0xFFFF);
    return out + h;
  };
  std::string out("Rar!\x1A\x07\x00", 7);
  std::string arc;
  arc += char(0x73);
  Le16(arc, 0);
  Le16(arc, 0);
  Le32(arc, 0);
  out += block(arc);
  for (const Entry& e : Entries) {
    std::string b;
    b += char(0x74);
    uint32_t flags = 0x8000;
    if (e.Directory) flags |= 0xE0;
    if (e.Encrypted) flags |= 0x04;
    Le16(b, flags);
    Le32(b, uint32_t(e.Data.size()));  // packed
    Le32(b, uint32_t(e.Data.size()));  // unpacked
    b += char(3);                      // Unix
    Le32(b, Crc32(e.Data));
    Le32(b, (uint32_t((2024 - 1980) << 9 | 5 << 5 | 6) << 16) | (7 << 11 | 8 << 5 | 5));
    b += char(29);    // version
    b += char(0x30);  // stored
    Le16(b, uint32_t(e.Name.size()));
    Le32(b, e.Directory ? 040755 : 0100644);
    b += e.Name;
    out += block(b) + e.Data;
  }
  std::string end;
  end += char(0x7B);
  Le16(end, 0x4000);
  out += block(end);
  return out;
}

inline void VInt(std::string& o, uint64_t v) {
  do {
    uint8_t b = v & 0x7F;
    v >>= 7;
    if (v) b |= 0x80;
    o += char(b);
  } while (v);
}

// RAR 5: signature, main header, stored file headers (Unix time 1715000000, CRC32),
// end of archive.
inline std::string Rar5(const std::vector<Entry>& Entries) {
  auto header = [](const std::string& Fields) {  // from the header type on
    std::string sized;
    VInt(sized, Fields.size());
    sized += Fields;
    std::string out;
    Le32(out, Crc32(sized));
    return out + sized;
  };
  std::string out("Rar!\x1A\x07\x01\x00", 8);
  std::string main;
  VInt(main, 1);                           // main archive header
  VInt(main, 0x01);                        // an extra area follows
  VInt(main, 3);                           // its size
  VInt(main, 0);                           // archive flags
  main += std::string("\x02\x01\x00", 3);  // a locator record without offsets
  out += header(main);
  for (const Entry& e : Entries) {
    std::string f;
    VInt(f, 2);     // file header
    VInt(f, 0x02);  // a data area follows
    VInt(f, e.Data.size());
    VInt(f, (e.Directory ? 0x01 : 0) | 0x02 | 0x04);  // directory, time, CRC
    VInt(f, e.Data.size());
    VInt(f, e.Directory ? 040755 : 0100644);
    Le32(f, 1715000000);
    Le32(f, Crc32(e.Data));
    VInt(f, 0);  // version 0, stored
    VInt(f, 1);  // Unix
    VInt(f, e.Name.size());
    f += e.Name;
    out += header(f) + e.Data;
  }
  std::string end;
  VInt(end, 5);
  VInt(end, 0);
  VInt(end, 0);
  out += header(end);
  return out;
}

}  // namespace archtest
