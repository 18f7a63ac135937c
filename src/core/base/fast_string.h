// Chunked, append-only text builders.
//
// TFastString (UTF-16) is the builder every serialiser writes through;
// TFastRawString is its 8-bit twin (UTF-8 output of the XML writers, attribute
// bytes). Text is kept as a chain of separately allocated chunks, so appending
// never moves text already stored; the whole text is assembled once, when asked.
//
// Chunk model: the first chunk record lives inside the builder, later ones on the
// heap. The text is the concatenation, in chain order, of the first `used`
// characters of every chunk. A piece that does not fit the room left in the tail
// goes whole into a new chunk of max(delta, piece) characters, and the room left
// behind stays empty. Every piece appended by one call lies in one chunk.
//
// A builder is used by one thread at a time. Derived writers (the SVG writer, for
// one) may use the protected reservation helpers to write in place.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/base/string.h"

namespace ht {

namespace detail {

template <typename C>
struct TTextChunk {
  C* buffer = nullptr;
  int32_t capacity = 0;  // characters (bytes for the 8-bit builder)
  int32_t used = 0;
  TTextChunk* next = nullptr;
};

// The chunk chain shared by both builders. Counts are in code units of C.
template <typename C>
class TChunkedText {
 public:
  using Chunk = TTextChunk<C>;
  using View = std::basic_string_view<C>;
  using Str = std::basic_string<C>;

  TChunkedText(const TChunkedText&) = delete;
  TChunkedText& operator=(const TChunkedText&) = delete;

  // Number of characters held.
  int32_t TotalLength() const { return FTotal + FTail->used; }

  // Frees every buffer and every chunk after the first: as after construction.
  void Clear();
  // Empties the text, keeping the first chunk's buffer for reuse.
  void ClearandLeaveSpace();

  // Links a fresh tail with room for max(delta, N) characters (the tail itself is
  // reused while it has no buffer) and returns its empty buffer. The caller that
  // writes into it must count what it wrote in the tail's `used`.
  C* NewChunk(int32_t N);

  // The text begins with s; false for an empty s and for an empty builder.
  bool StartsWith(View s) const;
  // The text ends with s; false for an empty builder, true for an empty s otherwise.
  bool EndsWith(View s) const;
  // 1-based position of the first occurrence of s, 0 when absent or s is empty.
  // Matches may span any number of chunks.
  int32_t PosOf(View s) const;
  // The last character, 0 for an empty builder.
  C LastChar() const;

  void ToString(Str& s) const;
  Str AsString() const;
  // The text from the 1-based StartPos on; StartPos <= 1 gives all of it.
  void ToStringFrom(Str& s, int32_t StartPos) const;

  // Removes the last ACount characters (all of them when ACount is larger).
  void DeletefromEnd(int32_t ACount);
  // Removes trailing characters <= U+0020.
  void TrimTrailingBlanks();
  // Removes trailing U+0020 characters.
  void TrimTrailingSpaces();

  // The chain, for writers and tests that look at the chunk layout.
  const Chunk& FirstChunk() const { return FFirst; }
  const Chunk& TailChunk() const { return *FTail; }
  int32_t Delta() const { return FDelta; }

 protected:
  explicit TChunkedText(int32_t ADelta);
  ~TChunkedText();

  // Room for n characters in one piece: in the tail when it fits, else in a new
  // chunk. Write there, then Commit(n) (or less).
  C* Reserve(size_t n) {
    Chunk* t = FTail;
    if (n <= size_t(t->capacity - t->used)) return t->buffer + t->used;
    return Grow(n);
  }
  void Commit(size_t n) { FTail->used += int32_t(n); }

  void Append(const C* src, size_t n) {
    if (n == 0) return;
    C* dst = Reserve(n);
    if (n <= 4) {
      for (size_t i = 0; i < n; ++i) dst[i] = src[i];
    } else {
      std::memcpy(dst, src, n * sizeof(C));
    }
    Commit(n);
  }
  void AppendOne(C c) {
    *Reserve(1) = c;
    Commit(1);
  }
  void AppendTwo(C c1, C c2) {
    C* d = Reserve(2);
    d[0] = c1;
    d[1] = c2;
    Commit(2);
  }
  void AppendSpaces(int32_t count);
  // Decimal form: "-" on its own, then one digit, a pair, or all digits in one piece.
  void AppendInt(int64_t value);
  void PrependText(View s);
  // Moves (or, for a small single-chunk source, copies) the text of src behind ours.
  void GrabFrom(TChunkedText& src);
  void CopyTo(C* out) const;

  Chunk FFirst;
  Chunk* FTail;
  int32_t FTotal = 0;
  int32_t FDelta;

 private:
  C* Grow(size_t n);
  void FreeChunksAfter(Chunk* c);
  void TruncateTo(int32_t length);
  template <typename Pred>
  void TrimTrailing(Pred blank);
  // Locates the 0-based text position pos: its chunk and the offset inside it.
  const Chunk* Locate(int64_t pos, size_t& offset) const;
  static bool MatchesAt(const Chunk* c, size_t offset, View s);
};

extern template class TChunkedText<char16_t>;
extern template class TChunkedText<char>;

}  // namespace detail

// The UTF-16 builder. Append operations return the builder, so calls chain.
class TFastString : public detail::TChunkedText<Char> {
 public:
  explicit TFastString(int32_t ADelta = 1024);
  virtual ~TFastString();

  // Free text the builder never reads; writers of a content-type declaration take
  // the character-set name from it.
  String Charset;
  // Set for output that refers to characters by number (an ASCII copy with
  // character references): the HTML text escapers then write every character
  // as itself except the markup ones, the no-break space and control
  // characters, and leave the numbering to the writer.
  bool KeepCharacters = false;

  // Appends the text to Out as UTF-8, chunk by chunk, without assembling it: the bytes
  // of StringToUtf8(AsString()) (a surrogate pair split between chunks stays one).
  void AppendUtf8To(std::string& Out) const;

  TFastString& Add(StringView s) {
    Append(s.data(), s.size());
    return *this;
  }
  // L characters from Src; L <= 0 changes nothing.
  TFastString& Add(const Char* Src, int64_t L) {
    if (L > 0) Append(Src, size_t(L));
    return *this;
  }
  // Decimal form of a 64-bit integer (the most negative one included).
  TFastString& Add(int64_t Value) {
    AppendInt(Value);
    return *this;
  }
  // Fixed point with at most Digits (0 to 8) decimals, halves to even, trailing
  // zeros dropped, no point for whole results; Zero writes "0.5" instead of ".5".
  // NaN and infinities are written "NAN", "INF" and "-INF".
  TFastString& Add(double Value, int64_t Digits, bool Zero);
  // A character is appended with AddChar; Add(u'x') would write its code.
  template <typename T>
  requires std::same_as<T, Char> TFastString& Add(T) = delete;

  TFastString& AddChar(Char c) {
    AppendOne(c);
    return *this;
  }
  TFastString& Add2Char(Char c1, Char c2) {
    AppendTwo(c1, c2);
    return *this;
  }
  TFastString& AddSpaces(int32_t SpaceCount) {
    AppendSpaces(SpaceCount);
    return *this;
  }
  // Puts s in front of the text.
  TFastString& Prepend(StringView s) {
    PrependText(s);
    return *this;
  }
  // Appends the text of ASource. A single-chunk source less than half full is
  // copied and keeps its text; otherwise its chunks are moved behind ours without
  // copying, and ASource is left empty (and usable).
  TFastString& Grab(TFastString& ASource) {
    GrabFrom(ASource);
    return *this;
  }

  // Copies the text (two bytes per character, no terminator) into a buffer that
  // holds at least TotalLength() characters.
  void SavetoBuffer(void* ABuffer) const;
  // Writes the text as UTF-16 little-endian bytes, without a byte-order mark.
  void SavetoStream(std::ostream& AStream) const;
};

// The 8-bit builder: bytes in, bytes out, no code-page conversion.
class TFastRawString : public detail::TChunkedText<char> {
 public:
  explicit TFastRawString(int32_t ADelta = 1024);
  virtual ~TFastRawString();

  TFastRawString& Add(std::string_view s) {
    Append(s.data(), s.size());
    return *this;
  }
  TFastRawString& Add(const void* Src, int32_t Len) {
    if (Len > 0) Append(static_cast<const char*>(Src), size_t(Len));
    return *this;
  }
  TFastRawString& AddChar(char c) {
    AppendOne(c);
    return *this;
  }
  TFastRawString& Add2Char(char c1, char c2) {
    AppendTwo(c1, c2);
    return *this;
  }
  TFastRawString& AddSpaces(int32_t SpaceCount) {
    AppendSpaces(SpaceCount);
    return *this;
  }
  TFastRawString& AddInt(int32_t Value) {
    AppendInt(Value);
    return *this;
  }
  // In-place writing: BeginWrite gives room for N bytes in one piece; the writer
  // fills a prefix of it and hands its end to EndWrite.
  char* BeginWrite(size_t N) { return Reserve(N); }
  void EndWrite(const char* End) { Commit(size_t(End - (FTail->buffer + FTail->used))); }
  // Appends s as UTF-8: a surrogate pair gives four bytes, an unpaired surrogate
  // U+FFFD (the same bytes as StringToUtf8).
  TFastRawString& AddUTF8(StringView s);

  // The same bytes as ToString, as UTF-8 text.
  void ToUTF8String(std::string& s) const { ToString(s); }
};

}  // namespace ht
