/*
 * Builds an archive in two growing strings, one for local headers with member data and one for the
 * matching directory records. Add packs and checksums the data and hands it to AddStored, which
 * appends to both strings. Bytes joins copies of them with the end record, so more members can be
 * added afterwards.
 */
#include "core/io/zip_writer.h"

#include <zlib.h>

#include "core/io/zip.h"

namespace ht {

namespace {

// Keeps every size and offset within the format's 32-bit fields.
constexpr size_t kMaxArchiveBytes = 0xFFFFFFF0u;

// Low byte first, as ZIP requires: 0x0314 becomes 14 03.
void Put16(std::string& B, uint32_t V) {
  B += char(V & 0xFF);
  B += char((V >> 8) & 0xFF);
}

void Put32(std::string& B, uint32_t V) {
  Put16(B, V & 0xFFFF);
  Put16(B, V >> 16);
}

[[noreturn]] void TooLarge() {
  throw EZipWriteError(u"Archive too large");
}

}  // namespace

uint16_t ZipPack(std::string_view Data, std::string& Stored) {
  if (Data.size() > kMaxArchiveBytes) TooLarge();
  // zlib's stream without its 2-byte header and 4-byte checksum is the raw deflate data.
  TBytes packed;
  THtZIP::Compress(TBytes(Data.begin(), Data.end()), packed);
  // The first test keeps the unsigned subtraction from wrapping. If 100 bytes pack to 60, the 54
  // from offset 2 are kept.
  if (packed.size() > 6 && packed.size() - 6 < Data.size()) {
    Stored.assign(reinterpret_cast<const char*>(packed.data()) + 2, packed.size() - 6);
    return 8;
  }
  Stored.assign(Data);
  return 0;
}

void THtZipWriter::AddStored(StringView Name, uint16_t Method, uint32_t Crc, uint32_t Size, uint16_t Time,
                             uint16_t Date, std::string_view Stored) {
  const std::string name = StringToUtf8(Name);
  // The name is counted twice because both headers carry it; 128 covers their fixed 30 and 46
  // bytes and the 22-byte end record.
  if (count_ >= 0xFFFF || name.size() > 0xFFFF ||
      out_.size() + central_.size() + 2 * name.size() + Stored.size() + 128 > kMaxArchiveBytes)
    TooLarge();
  // Taken before the local header is appended, since the directory record must point at that
  // header.
  const uint32_t offset = uint32_t(out_.size());
  const auto header = [&](std::string& B, bool Central) {
    Put32(B, Central ? 0x02014b50 : 0x04034b50);
    if (Central) Put16(B, 0x0314);  // made by: Unix, 2.0
    Put16(B, 20);
    Put16(B, 0x0800);  // names in UTF-8
    Put16(B, Method);
    Put16(B, Time);
    Put16(B, Date);
    Put32(B, Crc);
    Put32(B, uint32_t(Stored.size()));
    Put32(B, Size);
    Put16(B, uint32_t(name.size()));
    Put16(B, 0);
    if (Central) {
      Put16(B, 0);  // comment
      Put16(B, 0);  // disk
      Put16(B, 0);  // internal attributes
      Put32(B, 0100644u << 16);
      Put32(B, offset);
    }
    B += name;
  };
  header(out_, false);
  out_ += Stored;
  header(central_, true);
  ++count_;
}

void THtZipWriter::Add(StringView Name, std::string_view Data, uint16_t Time, uint16_t Date) {
  std::string stored;
  const uint16_t method = ZipPack(Data, stored);
  // ZipPack has already refused data too long for these 32-bit casts.
  AddStored(Name, method, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(Data.data()), uInt(Data.size()))),
            uint32_t(Data.size()), Time, Date, stored);
}

std::string THtZipWriter::Bytes() const {
  std::string r;
  r.reserve(out_.size() + central_.size() + 22);
  r = out_;
  r += central_;
  Put32(r, 0x06054b50);
  Put16(r, 0);
  Put16(r, 0);
  Put16(r, count_);
  Put16(r, count_);
  Put32(r, uint32_t(central_.size()));
  Put32(r, uint32_t(out_.size()));
  Put16(r, 0);
  return r;
}

}  // namespace ht
