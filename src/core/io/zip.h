// Compression facade: every compress / decompress of the library goes through
// THtZIP, which forwards to a replaceable implementation (zlib by default).
//
// Outside data: decompression checks zlib's result and raises
// EZDecompressionError on corrupt or truncated input; the inflated size is
// bounded by THtZIP::MaxDecompressedSize() against decompression bombs.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>

#include <zlib.h>

#include "core/base/exception.h"
#include "core/base/string.h"

namespace ht {

// Failures of decompression: zlib's message text or "Invalid ZStream operation!".
HT_DECLARE_EXCEPTION(EZDecompressionError, Exception);
// Failures of compression.
HT_DECLARE_EXCEPTION(EZCompressionError, Exception);

// A compression back end. Implementations must be usable from any thread.
class IHtZipImplementation {
 public:
  virtual ~IHtZipImplementation() = default;
  // zlib format, default level; Dest is replaced by the compressed bytes.
  virtual void Compress(const TBytes& Src, TBytes& Dest, bool BestSpeed) = 0;
  // Inflates Src into Dest, which the caller has sized to the uncompressed length.
  virtual void Decompress(const TBytes& Src, TBytes& Dest) = 0;
  // zlib format at level 1 (BestSpeed) or 9; Dest is replaced.
  virtual void ZCompress(const TBytes& Src, TBytes& Dest, bool BestSpeed) = 0;
  // Inflates a zlib stream of unknown uncompressed length; Dest is replaced.
  virtual void ZDecompress(const TBytes& Src, TBytes& Dest) = 0;
};

// The zlib implementation.
class TDefZipImplementation : public IHtZipImplementation {
 public:
  void Compress(const TBytes& Src, TBytes& Dest, bool BestSpeed) override;
  // Raises EZDecompressionError when Src is not a complete zlib stream whose
  // data fills Dest at most (zlib's "data error" / "buffer error"). Dest keeps
  // its length; bytes past the inflated data are left as they were.
  void Decompress(const TBytes& Src, TBytes& Dest) override;
  void ZCompress(const TBytes& Src, TBytes& Dest, bool BestSpeed) override;
  // Raises EZDecompressionError on corrupt or truncated input and when the
  // result would exceed THtZIP::MaxDecompressedSize().
  void ZDecompress(const TBytes& Src, TBytes& Dest) override;
};

class THtZIP {
 public:
  THtZIP() = delete;

  // Replaces the registered implementation (nullptr restores the default).
  static void RegisterImplementation(std::shared_ptr<IHtZipImplementation> AImplementation);
  static std::shared_ptr<IHtZipImplementation> Implementation();

  static void Compress(const TBytes& Src, TBytes& Dest, bool BestSpeed = false);
  static void Decompress(const TBytes& Src, TBytes& Dest);
  static void ZCompress(const TBytes& Src, TBytes& Dest, bool BestSpeed = false);
  static void ZDecompress(const TBytes& Src, TBytes& Dest);

  // Upper bound of an inflated result of unknown size (default 1 GiB).
  static int64_t MaxDecompressedSize();
  static void SetMaxDecompressedSize(int64_t bytes);
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// An inflating read stream over a source stream. Every read first moves the
// source back to the position up to which this stream has consumed input, so
// several readers may share one source. When the compressed data ends, the
// consumed position (and the source) stand on the first byte behind it.
class TFixedZDecompressionStream {
 public:
  // WindowBits as zlib: 8..15 zlib format, -8..-15 raw deflate, +16 gzip, +32 auto.
  explicit TFixedZDecompressionStream(std::istream& source, int WindowBits = 15);
  // Owning form: the source is freed with the stream.
  TFixedZDecompressionStream(std::unique_ptr<std::istream> source, int WindowBits = 15);
  ~TFixedZDecompressionStream();
  TFixedZDecompressionStream(const TFixedZDecompressionStream&) = delete;
  TFixedZDecompressionStream& operator=(const TFixedZDecompressionStream&) = delete;

  // Inflates up to count bytes into buffer; returns the bytes produced (fewer
  // only at the end of the data or of the source; Ended() tells which).
  int64_t Read(void* buffer, int64_t count);
  int64_t Read(TBytes& Buffer, int64_t Offset, int64_t Count);
  // Always raises "Invalid ZStream operation!".
  [[noreturn]] int64_t Write(const void* buffer, int64_t count);
  [[noreturn]] int64_t Write(const TBytes& Buffer, int64_t Offset, int64_t Count);
  // Moves the uncompressed position; returns it. Backwards means inflating again
  // from the start; forward and to the end inflate and discard.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin);
  int64_t Position() const { return int64_t(zs_.total_out); }
  // The uncompressed length (found once by inflating to the end).
  int64_t Size();

  // True once the compressed data has ended (zlib's stream end).
  bool Ended() const { return lastResult_ == Z_STREAM_END; }
  // zlib's last inflate result.
  int LastResult() const { return lastResult_; }
  // Source position up to which compressed input has been used.
  int64_t ConsumedPosition() const { return consumedPos_; }

  // Bound on the bytes produced (default THtZIP::MaxDecompressedSize() at creation).
  void SetMaxSize(int64_t bytes) { maxSize_ = bytes; }

 private:
  void Skip(int64_t distance);
  void Reset();

  bool OwnsStream;
  std::istream* source_;
  std::unique_ptr<std::istream> owned_;
  int64_t startPos_ = 0;
  int64_t consumedPos_ = 0;
  z_stream zs_{};
  std::unique_ptr<uint8_t[]> input_;
  int64_t size_ = -1;
  int lastResult_ = Z_OK;
  int64_t maxSize_;
};

}  // namespace ht
