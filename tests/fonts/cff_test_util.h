// Small CFF programs and Type 1 fonts built field by field for the CFF tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/string.h"

namespace cfftest {

using ht::TBytes;

inline TBytes Cat(std::initializer_list<TBytes> parts) {
  TBytes out;
  for (const TBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// An INDEX of the elements with offsets of OffSize bytes.
inline TBytes Index(const std::vector<TBytes>& Elements, int OffSize = 1) {
  TBytes out{uint8_t(Elements.size() >> 8), uint8_t(Elements.size())};
  if (Elements.empty()) return out;
  out.push_back(uint8_t(OffSize));
  uint32_t offset = 1;
  auto put = [&](uint32_t v) {
    for (int k = OffSize - 1; k >= 0; --k) out.push_back(uint8_t(v >> (8 * k)));
  };
  put(offset);
  for (const TBytes& e : Elements) put(offset += uint32_t(e.size()));
  for (const TBytes& e : Elements) out.insert(out.end(), e.begin(), e.end());
  return out;
}

// A DICT integer in five bytes (operand 29), so offsets do not change sizes.
inline TBytes Int(int32_t v) {
  return {29, uint8_t(uint32_t(v) >> 24), uint8_t(uint32_t(v) >> 16), uint8_t(uint32_t(v) >> 8),
          uint8_t(v)};
}

// A charstring number (operand 28 beyond 1131: Type 2 only).
inline TBytes Num(int32_t v) {
  if (v >= -107 && v <= 107) return {uint8_t(v + 139)};
  if (v >= 108 && v <= 1131) return {uint8_t(247 + (v - 108) / 256), uint8_t((v - 108) % 256)};
  if (v >= -1131 && v <= -108) return {uint8_t(251 + (-v - 108) / 256), uint8_t((-v - 108) % 256)};
  if (v >= -32768 && v <= 32767) return {28, uint8_t(uint16_t(v) >> 8), uint8_t(v)};
  return {255, uint8_t(uint32_t(v) >> 24), uint8_t(uint32_t(v) >> 16), uint8_t(uint32_t(v) >> 8),
          uint8_t(v)};
}

// A glyph program from numbers and operators ("op:N" / "esc:N" for raw operator bytes).
inline TBytes CS(std::initializer_list<int32_t> Numbers, std::initializer_list<int> Ops) {
  TBytes out;
  for (int32_t n : Numbers) {
    TBytes b = Num(n);
    out.insert(out.end(), b.begin(), b.end());
  }
  for (int op : Ops) {
    if (op >= 1200) {
      out.push_back(12);
      out.push_back(uint8_t(op - 1200));
    } else {
      out.push_back(uint8_t(op));
    }
  }
  return out;
}

struct TCFFBuild {
  std::vector<TBytes> CharStrings;
  std::vector<uint16_t> SIDs;   // glyphs 1.. (charset format 0)
  std::vector<TBytes> Strings;  // String INDEX
  std::vector<TBytes> LocalSubrs;
  std::vector<TBytes> GlobalSubrs;
  TBytes PrivateExtra;  // more Private DICT entries
  TBytes TopExtra;      // more Top DICT entries
};

inline TBytes BuildCFF(const TCFFBuild& B) {
  const TBytes header{1, 0, 4, 4};
  const TBytes names = Index({{'T', 'e', 's', 't'}});
  const TBytes strings = Index(B.Strings);
  const TBytes gsubrs = Index(B.GlobalSubrs);
  TBytes charset{0};
  for (uint16_t s : B.SIDs) {
    charset.push_back(uint8_t(s >> 8));
    charset.push_back(uint8_t(s));
  }
  const TBytes charstrings = Index(B.CharStrings, 2);
  const TBytes local = B.LocalSubrs.empty() ? TBytes() : Index(B.LocalSubrs, 2);
  const size_t privateSize = B.PrivateExtra.size() + (local.empty() ? 0 : 6);
  const size_t topSize = 23 + B.TopExtra.size();
  const size_t topIndexSize = 2 + 1 + 2 + topSize;
  const size_t charsetAt =
      header.size() + names.size() + topIndexSize + strings.size() + gsubrs.size();
  const size_t charstringsAt = charsetAt + charset.size();
  const size_t privateAt = charstringsAt + charstrings.size();
  TBytes priv = B.PrivateExtra;
  if (!local.empty()) priv = Cat({priv, Int(int32_t(privateSize)), {19}});
  const TBytes top = Cat({B.TopExtra,
                          Int(int32_t(charsetAt)),
                          {15},
                          Int(int32_t(charstringsAt)),
                          {17},
                          Int(int32_t(privateSize)),
                          Int(int32_t(privateAt)),
                          {18}});
  return Cat({header, names, Index({top}), strings, gsubrs, charset, charstrings, priv, local});
}

// The Type 1 cipher with Lead leading bytes (eexec key 55665, glyph programs 4330);
// a negative Lead leaves the text as it is.
inline std::string Encrypt(const std::string& Plain, uint16_t Key, int Lead = 4) {
  if (Lead < 0) return Plain;
  std::string out;
  uint16_t r = Key;
  for (uint8_t p : std::string(size_t(Lead), '\x01') + Plain) {
    const uint8_t c = uint8_t(p ^ (r >> 8));
    out.push_back(char(c));
    r = uint16_t((c + r) * 52845u + 22719u);
  }
  return out;
}

// A Type 1 font: Encoding text (ending with "readonly def"), glyph programs by name,
// subroutines; Private text goes into the private dictionary before /Subrs, and the
// glyph programs and subroutines are encrypted with LenIV leading bytes.
inline TBytes Type1Font(const std::string& Encoding,
                        const std::vector<std::pair<std::string, TBytes>>& Glyphs,
                        const std::vector<TBytes>& Subrs = {}, const std::string& Private = "",
                        int LenIV = 4) {
  std::string secret =
      "dup /Private 8 dict dup begin\n"
      "/RD {string currentfile exch readstring pop} executeonly def\n"
      "/ND {noaccess def} executeonly def\n/NP {noaccess put} executeonly def\n" +
      Private + "\n/Subrs " + std::to_string(Subrs.size()) + " array\n";
  for (size_t i = 0; i < Subrs.size(); ++i) {
    const std::string e = Encrypt(std::string(Subrs[i].begin(), Subrs[i].end()), 4330, LenIV);
    secret += "dup " + std::to_string(i) + " " + std::to_string(e.size()) + " RD " + e + " NP\n";
  }
  secret += "ND\n2 index /CharStrings " + std::to_string(Glyphs.size()) + " dict dup begin\n";
  for (const auto& [name, cs] : Glyphs) {
    const std::string e = Encrypt(std::string(cs.begin(), cs.end()), 4330, LenIV);
    secret += "/" + name + " " + std::to_string(e.size()) + " RD " + e + " ND\n";
  }
  secret +=
      "end\nend\nreadonly put\nnoaccess put\n"
      "dup /FontName get exch definefont pop\nmark currentfile closefile\n";
  const std::string text =
      "%!PS-AdobeFont-1.0: Test\n10 dict begin\n"
      "/FontInfo 2 dict dup begin /ItalicAngle -12 def end readonly def\n"
      "/FontName /Test def\n" +
      Encoding + "\ncurrentdict end\ncurrentfile eexec\n" + Encrypt(secret, 55665) + "\n" +
      std::string(512, '0') + "\ncleartomark\n";
  return TBytes(text.begin(), text.end());
}

}  // namespace cfftest
