#include "core/base/fast_string.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace ht {

namespace detail {

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of m so that they end at `end`; returns their count.
template <typename C>
int WriteDigits(uint64_t m, C* end) {
  C* p = end;
  while (m >= 100) {
    const unsigned r = unsigned(m % 100) * 2;
    m /= 100;
    p -= 2;
    p[0] = C(kDigitPairs[r]);
    p[1] = C(kDigitPairs[r + 1]);
  }
  if (m >= 10) {
    const unsigned r = unsigned(m) * 2;
    p -= 2;
    p[0] = C(kDigitPairs[r]);
    p[1] = C(kDigitPairs[r + 1]);
  } else {
    *--p = C('0' + m);
  }
  return int(end - p);
}

}  // namespace

template <typename C>
TChunkedText<C>::TChunkedText(int32_t ADelta)
    : FTail(&FFirst), FDelta(ADelta > 0 ? ADelta : 1024) {}

template <typename C>
TChunkedText<C>::~TChunkedText() {
  Clear();
}

template <typename C>
void TChunkedText<C>::FreeChunksAfter(Chunk* c) {
  Chunk* next = c->next;
  c->next = nullptr;
  while (next) {
    Chunk* after = next->next;
    delete[] next->buffer;
    delete next;
    next = after;
  }
}

template <typename C>
void TChunkedText<C>::Clear() {
  FreeChunksAfter(&FFirst);
  delete[] FFirst.buffer;
  FFirst = Chunk{};
  FTail = &FFirst;
  FTotal = 0;
}

template <typename C>
void TChunkedText<C>::ClearandLeaveSpace() {
  FreeChunksAfter(&FFirst);
  FFirst.used = 0;
  FTail = &FFirst;
  FTotal = 0;
}

template <typename C>
C* TChunkedText<C>::NewChunk(int32_t N) {
  if (N < 0) N = 0;
  // The length is a 32-bit count: a chunk never takes it past INT32_MAX.
  const int64_t room = int64_t(std::numeric_limits<int32_t>::max()) - TotalLength();
  if (N > room) throw std::length_error("TFastString: text too long");
  const int32_t size = int32_t(std::min<int64_t>(std::max(FDelta, N), room));
  if (size == 0) throw std::length_error("TFastString: text too long");
  // Allocate everything before linking, so a failure leaves the builder as it was.
  C* buffer = new C[size_t(size)];
  if (FTail->capacity != 0) {
    Chunk* chunk;
    try {
      chunk = new Chunk;
    } catch (...) {
      delete[] buffer;
      throw;
    }
    FTotal += FTail->used;
    FTail->next = chunk;
    FTail = chunk;
  }
  FTail->buffer = buffer;
  FTail->capacity = size;
  FTail->used = 0;
  return buffer;
}

template <typename C>
C* TChunkedText<C>::Grow(size_t n) {
  if (n > size_t(std::numeric_limits<int32_t>::max()))
    throw std::length_error("TFastString: text too long");
  return NewChunk(int32_t(n));
}

template <typename C>
void TChunkedText<C>::AppendSpaces(int32_t count) {
  if (count <= 0) return;
  C* d = Reserve(size_t(count));
  std::fill(d, d + count, C(' '));
  Commit(size_t(count));
}

template <typename C>
void TChunkedText<C>::AppendInt(int64_t value) {
  uint64_t m = uint64_t(value);
  if (value < 0) {
    AppendOne(C('-'));
    m = 0 - m;  // the magnitude, INT64_MIN included
  }
  if (m < 10) {
    AppendOne(C('0' + m));
  } else if (m < 100) {
    AppendTwo(C(kDigitPairs[m * 2]), C(kDigitPairs[m * 2 + 1]));
  } else {
    C buf[20];
    const int k = WriteDigits(m, buf + 20);
    Append(buf + 20 - k, size_t(k));
  }
}

template <typename C>
void TChunkedText<C>::PrependText(View s) {
  if (s.empty()) return;
  if (s.size() > size_t(std::numeric_limits<int32_t>::max() - TotalLength()))
    throw std::length_error("TFastString: text too long");
  C* buffer = new C[s.size()];
  Chunk* moved;
  try {
    moved = new Chunk(FFirst);
  } catch (...) {
    delete[] buffer;
    throw;
  }
  std::memcpy(buffer, s.data(), s.size() * sizeof(C));
  if (FTail == &FFirst) FTail = moved;
  FFirst.buffer = buffer;
  FFirst.capacity = int32_t(s.size());
  FFirst.used = int32_t(s.size());
  FFirst.next = moved;
  FTotal += int32_t(s.size());
}

template <typename C>
void TChunkedText<C>::GrabFrom(TChunkedText& src) {
  if (&src == this) {
    const Str copy = AsString();
    Append(copy.data(), copy.size());
    return;
  }
  const int32_t srcLength = src.TotalLength();
  if (srcLength == 0) return;
  if (srcLength > std::numeric_limits<int32_t>::max() - TotalLength())
    throw std::length_error("TFastString: text too long");
  if (src.FTail == &src.FFirst && src.FFirst.used < src.FFirst.capacity / 2) {
    Append(src.FFirst.buffer, size_t(src.FFirst.used));
    return;
  }
  // Hang the source's chain behind ours. Its first record lives inside the source,
  // so it is copied into a record of ours (our tail, while that has no buffer).
  Chunk* receiver;
  if (FTail->capacity == 0) {
    receiver = FTail;
  } else {
    receiver = new Chunk;
    FTotal += FTail->used;
    FTail->next = receiver;
  }
  *receiver = src.FFirst;
  FTotal += src.FTotal;
  FTail = src.FTail == &src.FFirst ? receiver : src.FTail;
  src.FFirst = Chunk{};
  src.FTail = &src.FFirst;
  src.FTotal = 0;
}

template <typename C>
void TChunkedText<C>::CopyTo(C* out) const {
  for (const Chunk* c = &FFirst; c; c = c->next) {
    if (c->used) std::memcpy(out, c->buffer, size_t(c->used) * sizeof(C));
    out += c->used;
  }
}

template <typename C>
void TChunkedText<C>::ToString(Str& s) const {
  s.resize(size_t(TotalLength()));
  CopyTo(s.data());
}

template <typename C>
typename TChunkedText<C>::Str TChunkedText<C>::AsString() const {
  Str s;
  ToString(s);
  return s;
}

template <typename C>
const typename TChunkedText<C>::Chunk* TChunkedText<C>::Locate(int64_t pos, size_t& offset) const {
  for (const Chunk* c = &FFirst; c; c = c->next) {
    if (pos < c->used) {
      offset = size_t(pos);
      return c;
    }
    pos -= c->used;
  }
  offset = 0;
  return nullptr;
}

template <typename C>
void TChunkedText<C>::ToStringFrom(Str& s, int32_t StartPos) const {
  if (StartPos <= 1) {
    ToString(s);
    return;
  }
  const int32_t total = TotalLength();
  if (StartPos > total) {
    s.clear();
    return;
  }
  s.resize(size_t(total - StartPos + 1));
  size_t offset;
  const Chunk* c = Locate(StartPos - 1, offset);
  C* out = s.data();
  for (; c; c = c->next, offset = 0) {
    const size_t n = size_t(c->used) - offset;
    if (n) std::memcpy(out, c->buffer + offset, n * sizeof(C));
    out += n;
  }
}

template <typename C>
bool TChunkedText<C>::MatchesAt(const Chunk* c, size_t offset, View s) {
  size_t k = 0;
  while (c && k < s.size()) {
    const size_t take = std::min(size_t(c->used) - offset, s.size() - k);
    if (take && std::memcmp(c->buffer + offset, s.data() + k, take * sizeof(C)) != 0) return false;
    k += take;
    c = c->next;
    offset = 0;
  }
  return k == s.size();
}

template <typename C>
bool TChunkedText<C>::StartsWith(View s) const {
  if (s.empty() || s.size() > size_t(TotalLength())) return false;
  return MatchesAt(&FFirst, 0, s);
}

template <typename C>
bool TChunkedText<C>::EndsWith(View s) const {
  const int32_t total = TotalLength();
  if (total == 0 || s.size() > size_t(total)) return false;
  if (s.empty()) return true;
  if (size_t(FTail->used) >= s.size())
    return std::memcmp(FTail->buffer + FTail->used - s.size(), s.data(), s.size() * sizeof(C)) == 0;
  size_t offset;
  const Chunk* c = Locate(int64_t(total) - int64_t(s.size()), offset);
  return MatchesAt(c, offset, s);
}

template <typename C>
int32_t TChunkedText<C>::PosOf(View s) const {
  const size_t m = s.size();
  if (m == 0 || m > size_t(TotalLength())) return 0;
  int64_t base = 0;
  for (const Chunk* c = &FFirst; c; c = c->next) {
    const View v(c->buffer, size_t(c->used));
    // Matches wholly inside this chunk come before any that start here and run
    // on into the following chunks.
    size_t crossFrom = 0;
    if (v.size() >= m) {
      const size_t p = v.find(s);
      if (p != View::npos) return int32_t(base + int64_t(p) + 1);
      crossFrom = v.size() - m + 1;
    }
    for (size_t j = crossFrom; j < v.size(); ++j)
      if (v[j] == s[0] && MatchesAt(c, j, s)) return int32_t(base + int64_t(j) + 1);
    base += c->used;
  }
  return 0;
}

template <typename C>
C TChunkedText<C>::LastChar() const {
  if (FTail->used) return FTail->buffer[FTail->used - 1];
  C last = C(0);
  for (const Chunk* c = &FFirst; c; c = c->next)
    if (c->used) last = c->buffer[c->used - 1];
  return last;
}

template <typename C>
void TChunkedText<C>::TruncateTo(int32_t length) {
  int32_t before = 0;
  for (Chunk* c = &FFirst; c; c = c->next) {
    if (before + c->used >= length) {
      c->used = length - before;
      FreeChunksAfter(c);
      FTail = c;
      FTotal = before;
      return;
    }
    before += c->used;
  }
}

template <typename C>
void TChunkedText<C>::DeletefromEnd(int32_t ACount) {
  if (ACount <= 0) return;
  if (FTail->used >= ACount) {
    FTail->used -= ACount;
    return;
  }
  TruncateTo(std::max(0, TotalLength() - ACount));
}

template <typename C>
template <typename Pred>
void TChunkedText<C>::TrimTrailing(Pred blank) {
  while (FTail->used > 0 && blank(FTail->buffer[FTail->used - 1])) --FTail->used;
  if (FTail->used > 0 || FTotal == 0) return;
  // The tail emptied: the blanks may go on in earlier chunks.
  std::vector<const Chunk*> chain;
  for (const Chunk* c = &FFirst; c; c = c->next) chain.push_back(c);
  int32_t keep = TotalLength();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Chunk* c = *it;
    int32_t i = c->used;
    while (i > 0 && blank(c->buffer[i - 1])) --i;
    keep -= c->used - i;
    if (i > 0) break;
  }
  TruncateTo(keep);
}

template <typename C>
void TChunkedText<C>::TrimTrailingBlanks() {
  TrimTrailing([](C c) { return std::make_unsigned_t<C>(c) <= 0x20; });
}

template <typename C>
void TChunkedText<C>::TrimTrailingSpaces() {
  TrimTrailing([](C c) { return c == C(' '); });
}

template class TChunkedText<char16_t>;
template class TChunkedText<char>;

}  // namespace detail

// ---- TFastString ------------------------------------------------------------

TFastString::TFastString(int32_t ADelta) : TChunkedText(ADelta) {}
TFastString::~TFastString() = default;

void TFastString::AppendUtf8To(std::string& Out) const {
  Out.reserve(Out.size() + size_t(TotalLength()));
  Char carry = 0;  // a high surrogate that ended the chunk before
  for (const Chunk* c = &FFirst; c; c = c->next) {
    StringView v(c->buffer, size_t(c->used));
    if (v.empty()) continue;
    if (carry != 0) {
      const Char pair[2] = {carry, v[0]};
      const bool joined = IsLowSurrogate(v[0]);
      AppendUtf8(Out, StringView(pair, joined ? 2 : 1));
      if (joined) v.remove_prefix(1);
      carry = 0;
    }
    if (!v.empty() && IsHighSurrogate(v.back()) && c->next) {
      carry = v.back();
      v.remove_suffix(1);
    }
    AppendUtf8(Out, v);
  }
  if (carry != 0) AppendUtf8(Out, StringView(&carry, 1));
}

namespace {

constexpr int64_t kPow10Int[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Values whose scaled form does not fit 64 bits: shortest exact decimal rounding.
void AddLargeFixed(TFastString& out, double value, int digits) {
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, digits);
  std::string_view text(buf, size_t(res.ptr - buf));
  if (text.find('.') != std::string_view::npos) {
    while (text.back() == '0') text.remove_suffix(1);
    if (text.back() == '.') text.remove_suffix(1);
  }
  out.Add(AsciiToString(text));
}

}  // namespace

TFastString& TFastString::Add(double Value, int64_t Digits, bool Zero) {
  if (std::isnan(Value)) return Add(StringView(u"NAN"));
  if (std::isinf(Value)) return Add(StringView(Value > 0 ? u"INF" : u"-INF"));
  const int digits = int(std::clamp<int64_t>(Digits, 0, 8));
  const int64_t M = kPow10Int[digits];
  constexpr double kLimit = 9.0e18;  // below 2^63
  if (std::fabs(Value) * double(M) >= kLimit) {
    AddLargeFixed(*this, Value, digits);
    return *this;
  }
  const double R = std::nearbyint(Value);
  if (digits == 0 || std::fabs(Value - R) * double(M) < 0.5) {
    AppendInt(int64_t(R));
    return *this;
  }
  int64_t N = int64_t(std::nearbyint(Value * double(M)));
  if (N % M == 0) {
    AppendInt(N / M);
    return *this;
  }
  if (N < 0) {
    AppendOne(u'-');
    N = -N;
  }
  Char digitBuf[20];
  const int k = detail::WriteDigits(uint64_t(N), digitBuf + 20);
  const Char* d = digitBuf + 20 - k;
  Char piece[40];
  int n = 0;
  const int whole = k > digits ? k - digits : 0;
  for (int i = 0; i < whole; ++i) piece[n++] = d[i];
  if (whole == 0 && Zero) piece[n++] = u'0';
  piece[n++] = u'.';
  for (int i = k; i < digits; ++i) piece[n++] = u'0';
  for (int i = whole; i < k; ++i) piece[n++] = d[i];
  while (piece[n - 1] == u'0') --n;  // N is no multiple of M: a non-zero decimal stays
  Append(piece, size_t(n));
  return *this;
}

void TFastString::SavetoBuffer(void* ABuffer) const {
  if (ABuffer) CopyTo(static_cast<Char*>(ABuffer));
}

void TFastString::SavetoStream(std::ostream& AStream) const {
  for (const Chunk* c = &FFirst; c; c = c->next) {
    if (!c->used) continue;
    if constexpr (std::endian::native == std::endian::little) {
      AStream.write(reinterpret_cast<const char*>(c->buffer), std::streamsize(c->used) * 2);
    } else {
      std::string bytes(size_t(c->used) * 2, '\0');
      for (int32_t i = 0; i < c->used; ++i) {
        bytes[size_t(i) * 2] = char(c->buffer[i] & 0xFF);
        bytes[size_t(i) * 2 + 1] = char(c->buffer[i] >> 8);
      }
      AStream.write(bytes.data(), std::streamsize(bytes.size()));
    }
  }
}

// ---- TFastRawString ---------------------------------------------------------

TFastRawString::TFastRawString(int32_t ADelta) : TChunkedText(ADelta) {}
TFastRawString::~TFastRawString() = default;

TFastRawString& TFastRawString::AddUTF8(StringView s) {
  const size_t n = s.size();
  if (n == 0) return *this;
  // Three bytes per code unit always suffice: a pair (two units) takes four bytes,
  // U+FFFD for an unpaired surrogate three.
  char* const start = Reserve(n * 3);
  char* p = start;
  size_t i = 0;
  while (i < n) {
    while (i + 1 < n && (s[i] | s[i + 1]) < 0x80) {
      p[0] = char(s[i]);
      p[1] = char(s[i + 1]);
      p += 2;
      i += 2;
    }
    if (i >= n) break;
    const char32_t c = s[i];
    if (c < 0x80) {
      *p++ = char(c);
      ++i;
    } else if (c < 0x800) {
      p[0] = char(0xC0 | (c >> 6));
      p[1] = char(0x80 | (c & 0x3F));
      p += 2;
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i + 1 < n && IsLowSurrogate(s[i + 1])) {
        const char32_t cp = 0x10000 + ((c - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
        p[0] = char(0xF0 | (cp >> 18));
        p[1] = char(0x80 | ((cp >> 12) & 0x3F));
        p[2] = char(0x80 | ((cp >> 6) & 0x3F));
        p[3] = char(0x80 | (cp & 0x3F));
        p += 4;
        i += 2;
      } else {
        p[0] = char(0xEF);  // U+FFFD
        p[1] = char(0xBF);
        p[2] = char(0xBD);
        p += 3;
        ++i;
      }
    } else {
      p[0] = char(0xE0 | (c >> 12));
      p[1] = char(0x80 | ((c >> 6) & 0x3F));
      p[2] = char(0x80 | (c & 0x3F));
      p += 3;
      ++i;
    }
  }
  Commit(size_t(p - start));
  return *this;
}

}  // namespace ht
