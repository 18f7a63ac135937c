/*
 * Compresses and inflates byte arrays with zlib and offers a seekable, read-only stream over
 * compressed data. The static THtZIP calls forward to a replaceable implementation, created on
 * first use and shared by all threads under a lock. ZDecompress wraps its input in an in-memory
 * stream and reads it through TFixedZDecompressionStream, which enforces the size limit in force
 * when it was constructed. That stream tracks its own offset in the source, so it can share the
 * source with other readers, return unused input and start over.
 */
#include "core/io/zip.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>
#include <streambuf>

namespace ht {

namespace {

constexpr const char* kInvalidOperation = "Invalid ZStream operation!";
constexpr const char* kUnexpectedEnd = "Unexpected end of compressed data";
constexpr const char* kTooLarge = "Decompressed data exceeds the size limit";
constexpr size_t kInputBufferSize = 65536;
constexpr int64_t kSkipBlock = 8192;
constexpr int64_t kResultChunk = 1048576;

// Starts at 1 GiB. It is atomic because any thread may change it while others begin to decompress.
std::atomic<int64_t> g_maxDecompressedSize{int64_t(1) << 30};

// Guards g_impl alone; the compression work itself runs outside the lock.
std::mutex g_implLock;
std::shared_ptr<IHtZipImplementation> g_impl;

[[noreturn]] void RaiseZlib(int code) {
  throw EZDecompressionError(zError(code));
}

// A read-only, seekable view of a byte range as a std::streambuf.
class ByteViewBuf : public std::streambuf {
 public:
  ByteViewBuf(const uint8_t* data, size_t size) {
    // The cast only satisfies setg, which wants char*. No put area is set, so the bytes are never
    // written, but they must outlive this object.
    char* p = reinterpret_cast<char*>(const_cast<uint8_t*>(data));
    setg(p, p, p + size);
  }

 protected:
  pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                   std::ios_base::openmode which) override {
    if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
    off_type base = 0;
    if (dir == std::ios_base::cur)
      base = gptr() - eback();
    else if (dir == std::ios_base::end)
      base = egptr() - eback();
    const off_type to = base + off;
    // Standing exactly at the end is allowed, beyond it is not. In a view of 10 bytes read up to
    // 4, moving by 3 from the current place gives 7, and moving by 1 from the end is refused.
    if (to < 0 || to > egptr() - eback()) return pos_type(off_type(-1));
    setg(eback(), eback() + to, egptr());
    return pos_type(to);
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }
};

int64_t SourceTell(std::istream& s) {
  // A read that hit the end leaves failure flags behind, and tellg would then report -1 although
  // the position is known. The flags are cleared first so that -1 means a source that cannot tell
  // its position.
  s.clear();
  const auto p = s.tellg();
  return p < 0 ? -1 : int64_t(p);
}

void SourceSeek(std::istream& s, int64_t pos) {
  s.clear();
  s.seekg(std::streamoff(pos));
}

size_t SourceRead(std::istream& s, uint8_t* buf, size_t n) {
  s.clear();
  s.read(reinterpret_cast<char*>(buf), std::streamsize(n));
  const auto got = s.gcount();
  // A short read at the end of the source is normal here and is reported by the count, so the
  // flags it sets are cleared again.
  s.clear();
  return got > 0 ? size_t(got) : 0;
}

// A deflate stream of the default level kept by each thread. compress() sets up and frees
// some 256 KB of state a call, which many small inputs (the tables of a web font) pay for
// in memory touched anew each time; a reset stream gives the bytes a new one gives.
class TThreadDeflater {
 public:
  TThreadDeflater() = default;
  // zlib's internal state points back to its z_stream, so a copied or moved struct would not work.
  TThreadDeflater(const TThreadDeflater&) = delete;
  TThreadDeflater& operator=(const TThreadDeflater&) = delete;
  ~TThreadDeflater() {
    if (ready_) deflateEnd(&z_);
  }

  z_stream& Start() {
    if (ready_ && deflateReset(&z_) == Z_OK) return z_;
    if (ready_) deflateEnd(&z_);
    // Cleared before deflateInit, so if that fails and this throws, the destructor does not end a
    // stream that was never set up.
    ready_ = false;
    z_ = z_stream{};
    const int r = deflateInit(&z_, Z_DEFAULT_COMPRESSION);
    if (r != Z_OK) throw EZCompressionError(zError(r));
    ready_ = true;
    return z_;
  }

 private:
  z_stream z_{};
  bool ready_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------
// TDefZipImplementation

void TDefZipImplementation::Compress(const TBytes& Src, TBytes& Dest, bool /*BestSpeed*/) {
  // One stream per thread, so no lock is needed, and the state is released when the thread ends.
  static thread_local TThreadDeflater deflater;
  z_stream& z = deflater.Start();
  // The worst-case size for this input, so the loop cannot run out of output room; the array is
  // cut to the real length at the end. Src and Dest must be different arrays, as Dest is resized
  // before Src is read.
  uLong left = compressBound(uLong(Src.size()));
  Dest.resize(left);
  // compress()'s loop: input and output handed over in pieces of at most UINT_MAX bytes.
  constexpr uLong kMax = UINT_MAX;
  uLong source = uLong(Src.size());
  z.next_in = const_cast<Bytef*>(Src.data());
  z.next_out = Dest.data();
  z.avail_in = z.avail_out = 0;
  int r;
  do {
    if (z.avail_out == 0) {
      z.avail_out = uInt(std::min(left, kMax));
      left -= z.avail_out;
    }
    if (z.avail_in == 0) {
      z.avail_in = uInt(std::min(source, kMax));
      source -= z.avail_in;
    }
    // Z_FINISH is passed only once the last piece has been handed over. Empty input goes straight
    // to it and still yields a valid, short zlib stream.
    r = deflate(&z, source ? Z_NO_FLUSH : Z_FINISH);
  } while (r == Z_OK);
  if (r != Z_STREAM_END) throw EZCompressionError(zError(r));
  Dest.resize(size_t(z.total_out));
}

void TDefZipImplementation::Decompress(const TBytes& Src, TBytes& Dest) {
  if (Src.empty() && Dest.empty()) return;
  // The caller sizes Dest to the expected length beforehand. A larger result fails with
  // Z_BUF_ERROR, and a shorter one leaves the size of Dest unchanged.
  uLongf len = uLongf(Dest.size());
  const int r = uncompress(Dest.data(), &len, Src.data(), uLong(Src.size()));
  if (r != Z_OK) RaiseZlib(r);
}

void TDefZipImplementation::ZCompress(const TBytes& Src, TBytes& Dest, bool BestSpeed) {
  Dest.clear();
  uLongf len = compressBound(uLong(Src.size()));
  Dest.resize(len);
  const int r = compress2(Dest.data(), &len, Src.data(), uLong(Src.size()),
                          BestSpeed ? Z_BEST_SPEED : Z_BEST_COMPRESSION);
  if (r != Z_OK) throw EZCompressionError(zError(r));
  Dest.resize(len);
}

void TDefZipImplementation::ZDecompress(const TBytes& Src, TBytes& Dest) {
  Dest.clear();
  if (Src.empty()) return;
  ByteViewBuf buf(Src.data(), Src.size());
  std::istream in(&buf);
  TFixedZDecompressionStream z(in, 15);
  // The result grows as it is inflated, but never beyond one byte past the limit
  // (the byte that shows the limit is passed), and it takes its full room before
  // it holds half the limit, so that no later move of the bytes doubles them: the
  // memory used stays near the limit also for a stream that would inflate far
  // beyond it.
  const int64_t limit = THtZIP::MaxDecompressedSize();
  // One byte more than the limit lets Read produce the byte that proves an overrun. At INT64_MAX
  // the addition would overflow, so it is left out.
  const int64_t cap = limit < INT64_MAX ? limit + 1 : limit;
  for (;;) {
    const size_t old = Dest.size();
    const int64_t want = std::min<int64_t>(kResultChunk, cap - int64_t(old));
    if (want <= 0) break;
    if (old + size_t(want) > Dest.capacity()) {
      int64_t room = std::max<int64_t>(int64_t(Dest.capacity()) * 2, int64_t(old) + want);
      // With the 1 GiB limit and a Dest that starts without capacity, the room grows 1, 2, 4 and
      // so on to 512 MiB, then jumps to 1 GiB plus one byte. With a limit of 1000 it is 1001 bytes
      // at once.
      if (room > limit / 2) room = cap;
      Dest.reserve(size_t(room));
    }
    Dest.resize(old + size_t(want));
    const int64_t n = z.Read(Dest.data() + old, want);
    Dest.resize(old + size_t(n));
    if (n < want) break;
  }
  // A short read does not tell a finished stream from one that was cut off, so the end marker is
  // checked here.
  if (!z.Ended()) {
    if (z.LastResult() == Z_NEED_DICT) RaiseZlib(Z_NEED_DICT);
    throw EZDecompressionError(kUnexpectedEnd);
  }
}

// ---------------------------------------------------------------------------
// THtZIP

void THtZIP::RegisterImplementation(std::shared_ptr<IHtZipImplementation> AImplementation) {
  std::lock_guard guard(g_implLock);
  // Passing null brings back the built-in implementation, because Implementation creates it
  // whenever none is set.
  g_impl = std::move(AImplementation);
}

std::shared_ptr<IHtZipImplementation> THtZIP::Implementation() {
  std::lock_guard guard(g_implLock);
  if (!g_impl) g_impl = std::make_shared<TDefZipImplementation>();
  // Returns a shared owner, so a call in progress keeps its implementation alive while another
  // thread registers a new one.
  return g_impl;
}

void THtZIP::Compress(const TBytes& Src, TBytes& Dest, bool BestSpeed) {
  Implementation()->Compress(Src, Dest, BestSpeed);
}
void THtZIP::Decompress(const TBytes& Src, TBytes& Dest) {
  Implementation()->Decompress(Src, Dest);
}
void THtZIP::ZCompress(const TBytes& Src, TBytes& Dest, bool BestSpeed) {
  Implementation()->ZCompress(Src, Dest, BestSpeed);
}
void THtZIP::ZDecompress(const TBytes& Src, TBytes& Dest) {
  Implementation()->ZDecompress(Src, Dest);
}

int64_t THtZIP::MaxDecompressedSize() {
  return g_maxDecompressedSize.load(std::memory_order_relaxed);
}
void THtZIP::SetMaxDecompressedSize(int64_t bytes) {
  // Negative values become 0, which lets only empty results through. Streams that already exist
  // keep the limit they copied.
  g_maxDecompressedSize.store(std::max<int64_t>(bytes, 0), std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// TFixedZDecompressionStream

TFixedZDecompressionStream::TFixedZDecompressionStream(std::istream& source, int WindowBits)
    : OwnsStream(false), source_(&source), maxSize_(THtZIP::MaxDecompressedSize()) {
  // -1 marks a source that cannot tell its position. It can still be read forwards, but Reset
  // refuses it and unused input is not given back.
  startPos_ = consumedPos_ = SourceTell(*source_);
  input_ = std::make_unique<uint8_t[]>(kInputBufferSize);
  const int r = inflateInit2(&zs_, WindowBits);
  if (r != Z_OK) RaiseZlib(r);
}

TFixedZDecompressionStream::TFixedZDecompressionStream(std::unique_ptr<std::istream> source,
                                                       int WindowBits)
    : TFixedZDecompressionStream(*source, WindowBits) {
  // The delegated constructor has stored the address of the stream, which stays the same when
  // ownership moves here. The pointer must not be null, as it is dereferenced first.
  owned_ = std::move(source);
  OwnsStream = true;
}

TFixedZDecompressionStream::~TFixedZDecompressionStream() {
  inflateEnd(&zs_);
}

// Inflates up to count bytes and returns how many were produced; fewer means the compressed data
// ended, a dictionary is needed or the source ran dry. Corrupt data and passing the size limit
// throw.
int64_t TFixedZDecompressionStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int64_t room = count;
  while (room > 0) {
    // Both states are final until Reset, so further reads return 0 without touching the source.
    if (lastResult_ == Z_STREAM_END || lastResult_ == Z_NEED_DICT) break;
    if (zs_.avail_in == 0) {
      // Another reader may have moved the shared source.
      if (consumedPos_ >= 0 && SourceTell(*source_) != consumedPos_)
        SourceSeek(*source_, consumedPos_);
      const size_t n = SourceRead(*source_, input_.get(), kInputBufferSize);
      if (consumedPos_ >= 0) consumedPos_ += int64_t(n);
      zs_.next_in = input_.get();
      zs_.avail_in = uInt(n);
    }
    // Inflate even without new input: zlib may still hold output from earlier input.
    const uInt chunk = uInt(std::min<int64_t>(room, INT_MAX));
    zs_.next_out = out;
    zs_.avail_out = chunk;
    const int r = inflate(&zs_, Z_NO_FLUSH);
    const uInt produced = chunk - zs_.avail_out;
    out += produced;
    room -= produced;
    lastResult_ = r;
    // Z_BUF_ERROR is negative but only says that no progress was possible, so it ends the loop
    // below without an exception and a later Read may try again.
    if (r < 0 && r != Z_BUF_ERROR) RaiseZlib(r);
    if (int64_t(zs_.total_out) > maxSize_) throw EZDecompressionError(kTooLarge);
    if (r == Z_BUF_ERROR) break;  // no progress: the source has no more input
  }
  if (lastResult_ == Z_STREAM_END && zs_.avail_in > 0) {
    // Give back the input behind the compressed data.
    if (consumedPos_ >= 0) {
      // If a source starting at 0 delivered 65536 bytes and the compressed data ended after 1000,
      // avail_in is 64536 and the source goes back to 1000, where the next reader can continue.
      consumedPos_ -= int64_t(zs_.avail_in);
      SourceSeek(*source_, consumedPos_);
    }
    zs_.avail_in = 0;
  }
  return count - room;
}

int64_t TFixedZDecompressionStream::Read(TBytes& Buffer, int64_t Offset, int64_t Count) {
  // The sum is formed unsigned, where two non-negative 64-bit values cannot wrap around.
  if (Offset < 0 || Count < 0 || uint64_t(Offset) + uint64_t(Count) > Buffer.size())
    throw EZDecompressionError(kInvalidOperation);
  return Read(Buffer.data() + Offset, Count);
}

int64_t TFixedZDecompressionStream::Write(const void*, int64_t) {
  throw EZDecompressionError(kInvalidOperation);
}

int64_t TFixedZDecompressionStream::Write(const TBytes&, int64_t, int64_t) {
  throw EZDecompressionError(kInvalidOperation);
}

void TFixedZDecompressionStream::Reset() {
  if (startPos_ < 0) throw EZDecompressionError(kInvalidOperation);  // source cannot seek
  inflateReset(&zs_);
  // Input buffered from the old position must be dropped, or it would be inflated as the start of
  // the data.
  zs_.avail_in = 0;
  zs_.next_in = nullptr;
  lastResult_ = Z_OK;
  consumedPos_ = startPos_;
  SourceSeek(*source_, startPos_);
}

// Compressed data cannot be entered in the middle, so skipping means inflating and discarding. It
// stops quietly at the end of the data, and Seek then returns a smaller position than asked for.
void TFixedZDecompressionStream::Skip(int64_t distance) {
  uint8_t block[kSkipBlock];
  while (distance > 0) {
    const int64_t want = std::min(distance, kSkipBlock);
    const int64_t got = Read(block, want);
    if (got <= 0) break;
    distance -= got;
  }
}

int64_t TFixedZDecompressionStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  // Going back means starting over: from position 100, a seek to 40 rewinds the source and
  // inflates 40 bytes again.
  if (Origin == TSeekOrigin::soBeginning && Offset < Position()) Reset();
  if (Origin == TSeekOrigin::soCurrent && Offset >= 0) {
    Skip(Offset);
  } else if (Origin == TSeekOrigin::soBeginning && Offset >= Position()) {
    Skip(Offset - Position());
  } else if (Origin == TSeekOrigin::soEnd && Offset == 0) {
    uint8_t block[kSkipBlock];
    while (Read(block, kSkipBlock) > 0) {
    }
  } else {
    throw EZDecompressionError(kInvalidOperation);
  }
  return Position();
}

int64_t TFixedZDecompressionStream::Size() {
  if (size_ < 0) {
    const int64_t pos = Position();
    size_ = Seek(0, TSeekOrigin::soEnd);
    // Returns to where the caller was, which takes a Reset and so a seekable source unless the
    // stream was already at its end. The result is cached, so this full pass happens once.
    Seek(pos, TSeekOrigin::soBeginning);
  }
  return size_;
}

}  // namespace ht
