// Builders of small EMF, EMF+ and WMF streams for the metafile player's tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/base/string.h"
#include "office/images/emf_image.h"

namespace emftest {

// Writes the low byte first whatever the host's byte order, and drops the bits above 16.
inline void Put16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
// Copies the bits of the float; a cast to an integer would convert the value instead.
inline void PutF(std::string& s, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  Put32(s, u);
}
// The list is signed, so a constant above 0x7FFFFFFF needs an int32_t cast at the call, or the
// braces reject it as narrowing.
inline std::string I32s(std::initializer_list<int32_t> v) {
  std::string s;
  for (int32_t x : v) Put32(s, uint32_t(x));
  return s;
}
// Keeps the low 16 bits of each value, so a negative number comes out in two's complement: -12
// gives the bytes F4 FF.
inline std::string I16s(std::initializer_list<int32_t> v) {
  std::string s;
  for (int32_t x : v) Put16(s, uint32_t(x) & 0xFFFF);
  return s;
}
inline std::string Fs(std::initializer_list<float> v) {
  std::string s;
  for (float x : v) PutF(s, x);
  return s;
}
// Stops at the terminator and does not write it. Callers take size() / 2 as the character count,
// in which a surrogate pair counts as two.
inline std::string U16Text(const char16_t* t) {
  std::string s;
  for (; *t; ++t) Put16(s, *t);
  return s;
}

// An EMF: records appended with Rec, Build gives the header, the records and EOF.
struct Emf {
  std::string recs;
  int32_t handles = 16;
  int32_t left = 0, top = 0, right = 100, bottom = 100;

  // Pads the payload to a multiple of 4, then counts the 8 bytes of type and size as well: 5
  // payload bytes become 8, and the size field says 16.
  Emf& Rec(uint32_t type, const std::string& payload) {
    std::string p = payload;
    while (p.size() % 4) p += '\0';
    Put32(recs, type);
    Put32(recs, uint32_t(p.size() + 8));
    recs += p;
    return *this;
  }
  // A record whose size field is given as is.
  Emf& RawRec(uint32_t type, uint32_t size, const std::string& payload) {
    // Nothing is padded or checked here, so the size field may disagree with the payload.
    Put32(recs, type);
    Put32(recs, size);
    recs += payload;
    return *this;
  }
  // An EMF+ comment holding the given EMF+ records.
  Emf& Plus(const std::string& plusRecords) {
    // The length covers the 4-byte "EMF+" mark and the records, but not the padding that Rec may
    // add afterwards.
    std::string p;
    Put32(p, uint32_t(plusRecords.size() + 4));
    p += "EMF+";
    p += plusRecords;
    return Rec(70, p);
  }
  // Leaves recs untouched, so it can be called again after more records. A nonzero totalDelta
  // makes the file size in the header differ from the real one by that many bytes.
  std::string Build(int64_t totalDelta = 0) const {
    std::string h;
    Put32(h, 1);
    Put32(h, 108);
    h += I32s({left, top, right, bottom});
    // The frame is in hundredths of a millimetre: 2540 is one inch.
    h += I32s({0, 0, 2540, 2540});
    Put32(h, 0x464D4520);
    Put32(h, 0x10000);
    std::string eof;
    Put32(eof, 14);
    Put32(eof, 20);
    // The last word of the end record repeats its size: five words of 4 bytes are 20.
    eof += I32s({0, 0, 20});
    const uint32_t total = uint32_t(108 + recs.size() + eof.size());
    Put32(h, uint32_t(total + totalDelta));
    Put32(h, 3);
    Put16(h, uint32_t(handles));
    Put16(h, 0);
    // The device is 1024 x 768 pixels and 320 x 240 mm, given again in micrometres at the end.
    // These twelve words bring the header to the 108 bytes it declares.
    h += I32s({0, 0, 0, 1024, 768, 320, 240, 0, 0, 0, 320000, 240000});
    return h + recs + eof;
  }
};

// One EMF+ record.
inline std::string PlusRec(uint16_t type, uint16_t flags, const std::string& data) {
  // The first size includes the 12 bytes of this header and the second is the data alone: 4 data
  // bytes give 16 and 4. No padding is added.
  std::string r;
  Put16(r, type);
  Put16(r, flags);
  Put32(r, uint32_t(data.size() + 12));
  Put32(r, uint32_t(data.size()));
  return r + data;
}

// A WMF: records with Rec, Build gives the (optionally placeable) header and EOF.
struct Wmf {
  std::string recs;
  int32_t objects = 8;
  uint16_t type = 1;

  // WMF sizes count 16-bit words, including 3 for the size and function fields: a payload of 5
  // bytes is padded to 6 and gives 3 + 3 = 6.
  Wmf& Rec(uint16_t func, const std::string& payload) {
    std::string p = payload;
    if (p.size() % 2) p += '\0';
    Put32(recs, uint32_t(3 + p.size() / 2));
    Put16(recs, func);
    recs += p;
    return *this;
  }
  std::string Build(bool placeable = false, int32_t upi = 1440, int32_t box = 1440) const {
    std::string out;
    // The placeable header goes before the normal one and is not part of the word count below. By
    // default the box is 1440 units at 1440 per inch, which is one inch.
    if (placeable) {
      Put32(out, 0x9AC6CDD7);
      Put16(out, 0);
      out += I16s({0, 0, box, box, upi});
      Put32(out, 0);
      Put16(out, 0);
    }
    // The end record is 3 words long with function 0. The length argument keeps the zero bytes in
    // the string.
    const std::string eof = std::string("\x03\x00\x00\x00\x00\x00", 6);
    const uint32_t words = uint32_t((18 + recs.size() + eof.size()) / 2);
    Put16(out, type);
    Put16(out, 9);
    Put16(out, 0x0300);
    Put32(out, words);
    Put16(out, uint32_t(objects));
    Put32(out, 16);
    Put16(out, 0);
    return out + recs + eof;
  }
};

// The rectangle comes last here, though the player takes it second, so that most tests can leave
// it out.
inline ht::String Svg(const std::string& bytes, ht::StringView style = u"",
                      bool textOnly = false, ht::String* error = nullptr,
                      ht::TRect rect = {}) {
  return ht::THtEMFImage::EMFtoSVG(bytes, rect, style, textOnly, error, 0);
}

inline std::string Utf8(const ht::String& s) { return ht::StringToUtf8(s); }

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
inline int Count(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

}  // namespace emftest
