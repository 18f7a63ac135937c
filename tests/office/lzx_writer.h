// A test-only LZX writer: blocks with code lengths given by the test, literals and
// matches coded with the canonical codes of those lengths, and uncompressed blocks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lzxtest {

class Writer {
 public:
  void Put(uint32_t V, int N) {
    for (int i = N - 1; i >= 0; --i) {
      acc_ = uint16_t((acc_ << 1) | ((V >> i) & 1));
      if (++n_ == 16) Flush();
    }
  }
  // Pads to a 16-bit boundary the way an uncompressed block needs: a whole zero
  // word when already aligned.
  void AlignForUncompressed() {
    if (n_ == 0) {
      Put(0, 16);
      return;
    }
    while (n_ != 0) Put(0, 1);
  }
  void Bytes(const std::string& S) { out_ += S; }
  void Le32(uint32_t V) {
    for (int i = 0; i < 4; ++i) out_ += char((V >> (8 * i)) & 0xFF);
  }
  std::string Finish() {
    while (n_ != 0) Put(0, 1);
    return out_;
  }

  void Header(bool Intel, uint32_t Size = 0) {
    Put(Intel ? 1 : 0, 1);
    if (Intel) {
      Put(Size >> 16, 16);
      Put(Size & 0xFFFF, 16);
    }
  }
  void BlockHeader(int Type, uint32_t Length) {
    Put(uint32_t(Type), 3);
    Put(Length >> 8, 16);
    Put(Length & 0xFF, 8);
  }
  // An uncompressed block's header, repeated offsets and bytes (and the pad byte of
  // an odd length).
  void Uncompressed(const std::string& Data, uint32_t Length, bool Pad = true) {
    BlockHeader(3, Length);
    AlignForUncompressed();
    Le32(1);
    Le32(1);
    Le32(1);
    Bytes(Data);
    if (Pad && (Length & 1)) out_ += '\0';
  }

  // Lengths of symbols First..Last-1 as pretree codes against Old (changes mod 17),
  // with a pretree of 12 four-bit and 8 five-bit codes.
  void Lengths(std::vector<uint8_t>& Old, const std::vector<uint8_t>& New, size_t First,
               size_t Last) {
    std::vector<uint8_t> pre(20);
    for (int i = 0; i < 20; ++i) pre[size_t(i)] = i < 12 ? 4 : 5;
    for (uint8_t l : pre) Put(l, 4);
    const auto codes = Codes(pre);
    for (size_t i = First; i < Last; ++i) {
      const uint32_t c = uint32_t((Old[i] + 17 - New[i]) % 17);
      Put(codes[c], pre[c]);
      Old[i] = New[i];
    }
  }

  // Canonical codes of a length set.
  static std::vector<uint32_t> Codes(const std::vector<uint8_t>& Len) {
    std::array<uint32_t, 18> count{}, next{};
    for (uint8_t l : Len) ++count[l];
    count[0] = 0;
    uint32_t code = 0;
    for (int l = 1; l <= 16; ++l) {
      next[size_t(l)] = code;
      code = (code + count[size_t(l)]) << 1;
    }
    std::vector<uint32_t> out(Len.size());
    for (size_t s = 0; s < Len.size(); ++s)
      if (Len[s]) out[s] = next[Len[s]]++;
    return out;
  }

 private:
  void Flush() {
    out_ += char(acc_ & 0xFF);
    out_ += char(acc_ >> 8);
    acc_ = 0;
    n_ = 0;
  }
  std::string out_;
  uint16_t acc_ = 0;
  int n_ = 0;
};

// A verbatim block over 16 window bits (512 main symbols): the main tree's lengths
// given, an empty length tree; Symbols are main-tree symbols with their extra bits
// (a pair of value and bit count after a match symbol).
struct Verbatim {
  std::vector<uint8_t> MainOld = std::vector<uint8_t>(512), LenOld = std::vector<uint8_t>(249);
  void Tree(Writer& W, const std::vector<uint8_t>& Main) {
    W.Lengths(MainOld, Main, 0, 256);
    W.Lengths(MainOld, Main, 256, 512);
    W.Lengths(LenOld, std::vector<uint8_t>(249), 0, 249);
    codes = Writer::Codes(Main);
    lens = Main;
  }
  void Sym(Writer& W, uint32_t S) { W.Put(codes[S], lens[S]); }
  std::vector<uint32_t> codes;
  std::vector<uint8_t> lens;
};

}  // namespace lzxtest
