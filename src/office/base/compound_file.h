// Compound files (versions 3 and 4), read field by field: the header, the sector
// allocation tables, the directory tree and the streams.
//
// Outside data: every sector number, chain and size is checked against the file;
// chains are followed with a visited set, so a loop ends in an error; storages nest
// at most 64 deep. Any fault raises EHtOfficeException "Office container file is
// corrupted".
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/document_converter.h"
#include "core/base/string.h"

namespace ht {

struct TCDFEntry {
  String Name;
  uint8_t Type = 0;  // 1 storage, 2 stream, 5 root
  uint32_t Start = 0;
  uint64_t Size = 0;
  int32_t Parent = -1;            // index of the storage holding it
  std::vector<int32_t> Children;  // in directory order
  String Path;                    // names from the root joined by "/"
};

class TCDFContainer {
 public:
  // Reads the compound file from the stream's position to its end; the streams' bytes
  // are read from it when asked for, so it must outlive the container.
  explicit TCDFContainer(std::istream& Stream);

  int32_t MajorVersion() const { return major_; }
  // Every entry reached from the root, the root first.
  const std::vector<TCDFEntry>& Entries() const { return entries_; }
  // The entry Name among the root's children (case ignored), -1 when absent.
  int32_t IndexOf(StringView Name) const;
  // The entry of a path of names joined by "/", -1 when absent.
  int32_t IndexOfPath(StringView Path) const;
  // The bytes of the stream at Index.
  std::string ReadStream(int32_t Index) const;
  // A new stream with the data of the root's stream Name; null when there is none.
  std::unique_ptr<std::istream> StreamByName(StringView Name) const;

 private:
  [[noreturn]] static void Corrupt();
  uint32_t Fat(uint32_t Sector) const;
  std::vector<uint32_t> Chain(uint32_t Start, const std::vector<uint32_t>& Table,
                              uint64_t Limit) const;
  std::string ReadChain(const std::vector<uint32_t>& Chain, uint64_t Size) const;
  std::string ReadMini(uint32_t Start, uint64_t Size) const;
  void ReadDirectory();

  void ReadAt(uint64_t Offset, size_t Count, char* Dest) const;
  std::string Sector(uint32_t Id) const;

  std::istream* stream_ = nullptr;
  // The file's bytes when the stream reads from memory (a string buffer), else empty.
  std::string_view memory_;
  int64_t base_ = 0;
  uint64_t fileSize_ = 0;
  uint32_t firstDir_ = 0;
  int32_t major_ = 3;
  uint32_t sectorSize_ = 512;
  uint32_t miniSize_ = 64;
  uint32_t cutoff_ = 4096;
  uint64_t sectorCount_ = 0;
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> miniFat_;
  std::string miniStream_;
  std::vector<TCDFEntry> entries_;
};

}  // namespace ht
