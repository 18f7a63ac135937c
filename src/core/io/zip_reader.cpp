/*
 * Feeds a caller's stream to minizip through I/O callbacks, lists the archive's members once on
 * construction and inflates a member on request. The callbacks keep their own position in Source,
 * so the stream may be moved elsewhere between calls. The names and the directory positions are
 * filled in step and share one index, which Read uses to jump back to a member. An archive without
 * members leaves the minizip handle null and both lists empty, so Read's index check throws before
 * the handle is used. All reads of one reader share that handle and its single current member, so
 * they must not overlap.
 */
#include "core/io/zip_reader.h"

#include <unzip.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>

namespace ht {

// The archive's bytes are the stream from its position at creation to its end.
struct THtZipReader::Source {
  std::istream* Stream;
  int64_t Base;
  int64_t Size;
  int64_t Pos = 0;
  bool Failed = false;
};

namespace {

using Src = THtZipReader::Source;

// The request is cut to the archive's range: with Size 100 and Pos 90, a request for 64 bytes
// reads 10. clear() comes first because seekg does nothing while the fail bit from an earlier
// short read is set. A short read sets Failed, which stays set and is what ErrorFn reports.
uLong ReadFn(voidpf, voidpf stream, void* buf, uLong size) {
  auto* s = static_cast<Src*>(stream);
  if (s->Pos >= s->Size) return 0;
  const int64_t n = std::min<int64_t>(int64_t(size), s->Size - s->Pos);
  s->Stream->clear();
  s->Stream->seekg(s->Base + s->Pos);
  s->Stream->read(static_cast<char*>(buf), n);
  const int64_t got = s->Stream->gcount();
  if (got < n) s->Failed = true;
  s->Pos += got;
  return uLong(got);
}

uLong WriteFn(voidpf, voidpf, const void*, uLong) {
  return 0;
}

ZPOS64_T TellFn(voidpf, voidpf stream) {
  return ZPOS64_T(static_cast<Src*>(stream)->Pos);
}

// Moves only Pos; the stream itself is moved by the next ReadFn. A target equal to Size is
// accepted, so seeking to the end and then asking TellFn gives the archive's length.
long SeekFn(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* s = static_cast<Src*>(stream);
  int64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR)
    base = s->Pos;
  else if (origin == ZLIB_FILEFUNC_SEEK_END)
    base = s->Size;
  if (offset > ZPOS64_T(INT64_MAX)) return -1;
  const int64_t to = base + int64_t(offset);
  if (to < 0 || to > s->Size) return -1;
  s->Pos = to;
  return 0;
}

// Nothing is released here: the caller owns the stream and the reader frees the Source.
int CloseFn(voidpf, voidpf) {
  return 0;
}

int ErrorFn(voidpf, voidpf stream) {
  return static_cast<Src*>(stream)->Failed ? 1 : 0;
}

// The opaque pointer is the Source; returning it makes it the stream argument of the other
// callbacks, so the file name and mode go unused.
voidpf Open64Fn(voidpf opaque, const void*, int) {
  return opaque;
}

// An archive without members: the end-of-directory record (after at most a 64 KiB
// comment) counts no entries and no directory bytes and starts the directory
// where it stands. minizip refuses to open one.
bool IsEmptyArchive(Src& S) {
  // The record's fixed part is 22 bytes. A shorter stream makes the loop below start at a negative
  // index, so the answer is false.
  const int64_t tail = std::min<int64_t>(S.Size, 22 + 65535);
  std::string buf(size_t(tail), '\0');
  S.Stream->clear();
  S.Stream->seekg(S.Base + S.Size - tail);
  S.Stream->read(buf.data(), tail);
  if (S.Stream->gcount() != tail) return false;
  for (int64_t i = tail - 22; i >= 0; --i) {
    const auto* p = reinterpret_cast<const unsigned char*>(buf.data() + i);
    if (p[0] != 'P' || p[1] != 'K' || p[2] != 5 || p[3] != 6) continue;
    const int64_t comment = p[20] | (p[21] << 8);
    // The comment must reach exactly to the end of the stream, so a signature that merely occurs
    // inside a comment is passed over.
    if (i + 22 + comment != tail) continue;
    for (int k = 4; k < 16; ++k)
      if (p[k] != 0) return false;
    // The offset is relative to Base. For a bare 22-byte archive, tail is 22 and i is 0, so the
    // directory offset must be 0.
    const int64_t dir =
        int64_t(p[16]) | (int64_t(p[17]) << 8) | (int64_t(p[18]) << 16) | (int64_t(p[19]) << 24);
    return dir == S.Size - tail + i;
  }
  return false;
}

std::atomic<int64_t> gMaxRatio{100};

// Inflated bytes past the grace size and past the ratio limit for Stored bytes.
bool PassesRatio(int64_t Inflated, int64_t Stored) {
  const int64_t ratio = gMaxRatio.load(std::memory_order_relaxed);
  if (ratio <= 0 || Inflated <= THtZipReader::kRatioGrace) return false;
  // Counting at least one stored byte keeps the limit above zero. With ratio 100 and 20,000 stored
  // bytes, 2,000,001 inflated bytes pass the limit and 2,000,000 do not. The division below avoids
  // overflow in the product.
  const int64_t stored = std::max<int64_t>(Stored, 1);
  return stored > INT64_MAX / ratio ? false : Inflated > stored * ratio;
}

}  // namespace

int64_t THtZipReader::MaxCompressionRatio() {
  return gMaxRatio.load(std::memory_order_relaxed);
}

void THtZipReader::SetMaxCompressionRatio(int64_t Ratio) {
  gMaxRatio.store(Ratio, std::memory_order_relaxed);
}

THtZipReader::THtZipReader(std::istream& Stream) {
  auto src = std::make_unique<Source>();
  src->Stream = &Stream;
  Stream.clear();
  src->Base = int64_t(Stream.tellg());
  Stream.seekg(0, std::ios::end);
  const int64_t end = int64_t(Stream.tellg());
  Stream.seekg(src->Base);
  // tellg gives -1 on failure, so a stream that cannot be positioned is rejected here.
  if (src->Base < 0 || end < src->Base) throw EZipReadError(u"Invalid zip file");
  src->Size = end - src->Base;
  zlib_filefunc64_def io{};
  io.zopen64_file = Open64Fn;
  io.zread_file = ReadFn;
  io.zwrite_file = WriteFn;
  io.ztell64_file = TellFn;
  io.zseek64_file = SeekFn;
  io.zclose_file = CloseFn;
  io.zerror_file = ErrorFn;
  io.opaque = src.get();
  unzFile z = unzOpen2_64("", &io);
  if (!z) {
    if (!IsEmptyArchive(*src)) throw EZipReadError(u"Invalid zip file");
    source_ = src.release();
    return;
  }
  // The destructor does not run when a constructor throws, so from here on the catch block has to
  // release both the handle and the Source.
  source_ = src.release();
  unz_ = z;
  try {
    unz_global_info64 gi{};
    if (unzGetGlobalInfo64(z, &gi) != UNZ_OK) throw EZipReadError(u"Invalid zip file");
    // Each central directory record takes at least 46 bytes.
    if (gi.number_entry > ZPOS64_T(source_->Size / 46 + 1))
      throw EZipReadError(u"Invalid zip file");
    int rc = unzGoToFirstFile(z);
    while (rc == UNZ_OK) {
      unz_file_info64 fi{};
      // Holds the longest name a 16-bit length allows, 65,535 bytes, plus a terminator.
      char name[65536];
      if (unzGetCurrentFileInfo64(z, &fi, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
        throw EZipReadError(u"Invalid zip file");
      const std::string_view raw(name, std::min<size_t>(fi.size_filename, sizeof name - 1));
      names_.push_back((fi.flag & 0x800) != 0 ? Utf8ToString(raw) : String(raw.begin(), raw.end()));
      unz64_file_pos pos{};
      if (unzGetFilePos64(z, &pos) != UNZ_OK) throw EZipReadError(u"Invalid zip file");
      // Directory sizes are unsigned 64-bit; capping them keeps a huge claim from turning
      // negative.
      const auto clamp = [](ZPOS64_T v) { return int64_t(std::min<ZPOS64_T>(v, INT64_MAX)); };
      positions_.push_back({pos.pos_in_zip_directory, pos.num_of_file,
                            clamp(fi.compressed_size), clamp(fi.uncompressed_size)});
      rc = unzGoToNextFile(z);
    }
    // Any result but UNZ_OK ends the loop, and only the end-of-list code means that the directory
    // was read completely.
    if (rc != UNZ_END_OF_LIST_OF_FILE) throw EZipReadError(u"Invalid zip file");
  } catch (...) {
    unzClose(z);
    delete source_;
    throw;
  }
}

THtZipReader::~THtZipReader() {
  if (unz_) unzClose(unz_);
  delete source_;
}

int32_t THtZipReader::IndexOf(StringView Name) const {
  // With duplicate names, the first in directory order wins.
  for (size_t i = 0; i < names_.size(); ++i)
    if (SameTextAscii(names_[i], Name)) return int32_t(i);
  return -1;
}

std::string THtZipReader::Read(int32_t Index, int64_t MaxSize) {
  if (Index < 0 || size_t(Index) >= positions_.size()) throw EZipReadError(u"Invalid zip member");
  unzFile z = static_cast<unzFile>(unz_);
  unz64_file_pos pos{positions_[size_t(Index)].DirOffset, positions_[size_t(Index)].FileNumber};
  if (unzGoToFilePos64(z, &pos) != UNZ_OK) throw EZipReadError(u"Invalid zip member");
  unz_file_info64 fi{};
  if (unzGetCurrentFileInfo64(z, &fi, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    throw EZipReadError(u"Invalid zip member");
  if ((fi.flag & 1) != 0) throw EZipReadError(u"Invalid zip member");
  // A negative MaxSize means no size bound; the ratio limit still applies.
  if (MaxSize >= 0 && fi.uncompressed_size > uint64_t(MaxSize))
    throw EZipReadError(u"Zip member too large");
  const int64_t stored = positions_[size_t(Index)].Compressed;
  if (PassesRatio(positions_[size_t(Index)].Uncompressed, stored))
    throw EZipReadError(u"Zip member compression ratio too high");
  if (unzOpenCurrentFile(z) != UNZ_OK) throw EZipReadError(u"Invalid zip member");
  // While inflating, the ratio is judged on the stored bytes taken so far (a
  // directory may claim more than the member holds).
  const ZPOS64_T start = unzGetCurrentFileZStreamPos64(z);
  std::string out;
  // The size the directory gives is only a hint: the data decides.
  out.reserve(size_t(std::min<uint64_t>(fi.uncompressed_size, 1u << 24)));
  char buf[65536];
  int n = 0;
  while ((n = unzReadCurrentFile(z, buf, sizeof buf)) > 0) {
    // Checked before appending, so the result never grows past MaxSize even when the directory
    // understates the size.
    if (MaxSize >= 0 && int64_t(out.size()) + n > MaxSize) {
      unzCloseCurrentFile(z);
      throw EZipReadError(u"Zip member too large");
    }
    const ZPOS64_T taken = unzGetCurrentFileZStreamPos64(z) - start;
    if (PassesRatio(int64_t(out.size()) + n, int64_t(std::min<ZPOS64_T>(taken, INT64_MAX)))) {
      unzCloseCurrentFile(z);
      throw EZipReadError(u"Zip member compression ratio too high");
    }
    out.append(buf, size_t(n));
  }
  // unzCloseCurrentFile checks the CRC once the whole member was read.
  const int closed = unzCloseCurrentFile(z);
  // The member is closed before n is examined, so a failed read does not leave it open in the
  // handle.
  if (n < 0 || closed != UNZ_OK) throw EZipReadError(u"Invalid zip member");
  return out;
}

}  // namespace ht
