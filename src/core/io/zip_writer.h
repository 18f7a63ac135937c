// Writing a ZIP archive in memory: members in the order added, each stored or
// deflated (method 8, raw deflate through THtZIP), names in UTF-8, no extra fields
// and no ZIP64.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/exception.h"
#include "core/base/string.h"

namespace ht {

// An archive past 4 GB or 65,535 members: "Archive too large".
HT_DECLARE_EXCEPTION(EZipWriteError, Exception);

// The DOS date of 1980-01-01, the earliest a ZIP member can carry.
constexpr uint16_t kZipEpochDate = 0x21;

// The stored form of Data: its raw deflate bytes (method 8) when they are smaller,
// else Data itself (method 0). Returns the method.
uint16_t ZipPack(std::string_view Data, std::string& Stored);

class THtZipWriter {
 public:
  // Adds a member already in its stored form: Method 0 (stored) or 8 (deflated),
  // Crc and Size those of the inflated bytes, Time and Date in DOS form.
  void AddStored(StringView Name, uint16_t Method, uint32_t Crc, uint32_t Size, uint16_t Time, uint16_t Date,
                 std::string_view Stored);
  // Adds Data, deflated when that makes it smaller.
  void Add(StringView Name, std::string_view Data, uint16_t Time = 0, uint16_t Date = kZipEpochDate);
  // The archive: the members, their central directory and its end record.
  std::string Bytes() const;

 private:
  std::string out_, central_;
  uint32_t count_ = 0;
};

}  // namespace ht
