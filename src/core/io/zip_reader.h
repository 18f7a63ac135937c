// A read-only ZIP archive over a seekable stream, on minizip's unzip (ZIP64 and data
// descriptors included): the member names and lookup by name.
//
// Outside data: a stream that is not an archive, or whose central directory cannot
// be read, raises EZipReadError "Invalid zip file"; member names are decoded as
// UTF-8 when the archive says so, else one character per byte. Besides the caller's
// size bound, a member that inflates to more than MaxCompressionRatio() bytes per
// stored byte once past kRatioGrace bytes is refused (a decompression bomb: 200 MB
// of zeros deflate to about 200 KB, a ratio near 1000; office XML and text stay far
// below 100).
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "core/base/string.h"

namespace ht {

HT_DECLARE_EXCEPTION(EZipReadError, Exception);

class THtZipReader {
 public:
  // Reads the archive that starts at the stream's current position; the stream
  // must outlive the reader.
  explicit THtZipReader(std::istream& Stream);
  ~THtZipReader();
  THtZipReader(const THtZipReader&) = delete;
  THtZipReader& operator=(const THtZipReader&) = delete;

  int32_t Count() const { return int32_t(names_.size()); }
  const String& Name(int32_t Index) const { return names_.at(size_t(Index)); }
  // The index of the member Name (ASCII case ignored), -1 when absent.
  int32_t IndexOf(StringView Name) const;
  // The sizes the central directory gives for member Index: its stored
  // (compressed) bytes and its inflated bytes (a claim the data must keep).
  int64_t CompressedSize(int32_t Index) const { return positions_.at(size_t(Index)).Compressed; }
  int64_t Size(int32_t Index) const { return positions_.at(size_t(Index)).Uncompressed; }
  // The inflated bytes of member Index, their CRC checked. A member whose bytes pass
  // MaxSize raises EZipReadError "Zip member too large", one whose inflated bytes pass
  // both kRatioGrace and MaxCompressionRatio() times its stored bytes "Zip member
  // compression ratio too high" (judged on the directory's sizes before inflating, and
  // while inflating on the stored bytes taken so far, which a directory claiming more
  // stored bytes than the member has cannot hide); a damaged member, one that is
  // encrypted or an index outside the list raise "Invalid zip member".
  std::string Read(int32_t Index, int64_t MaxSize);

  // The ratio limit, for every reader (default 100; 0 or less: none).
  static int64_t MaxCompressionRatio();
  static void SetMaxCompressionRatio(int64_t Ratio);
  // Inflated bytes a member may reach whatever its ratio.
  static constexpr int64_t kRatioGrace = int64_t(1) << 20;

  // The archive's byte range in the stream (for minizip's callbacks).
  struct Source;

 private:
  Source* source_;
  void* unz_ = nullptr;
  std::vector<String> names_;
  struct Position {
    uint64_t DirOffset;
    uint64_t FileNumber;
    int64_t Compressed;
    int64_t Uncompressed;
  };
  std::vector<Position> positions_;
};

}  // namespace ht
