// Character-code maps (CMaps) by ranges, and the small abstract font interface the
// PDF reader's fonts implement.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/base/string.h"
#include "core/system/font_style.h"

namespace ht {

// Code c in CStart..CEnd maps to c - CStart + CBase, or to Ligature when it is set.
struct THtCMapRec {
  uint32_t CStart = 0;
  uint32_t CEnd = 0;
  uint32_t CBase = 0;
  String Name;
  String Ligature;
};

using THtCMapRecs = std::vector<THtCMapRec>;
using PCMAPRec = THtCMapRec*;

class THtCMap {
 public:
  THtCMap() { FMap.fill(-1); }
  virtual ~THtCMap() = default;

  // Appends a range (no sorting; the lookup window is not rebuilt).
  void AddRec(uint32_t AStartChar, uint32_t AEndChar, int32_t ACIDBase, StringView ALigature,
              StringView AName);
  // Inserts a range at its sorted place.
  PCMAPRec InsertRec(uint32_t AStartChar, uint32_t AEndChar, int32_t ACIDBase, StringView ALigature,
                     StringView AName);
  // Sorts by start and rebuilds the 256-code lookup window.
  void Sort();
  void Clear();
  int32_t Count() const { return int32_t(FList.size()); }
  const THtCMapRecs& List() const { return FList; }
  // The range holding C (the ranges must be sorted), or nullptr.
  const THtCMapRec* Find(uint32_t C) const;
  uint32_t Decode(uint32_t c) const;
  // One-byte codes to text.
  String DecodeANSIBytes(const std::vector<uint8_t>& B) const;
  // Two-byte big-endian codes to text; an odd last byte is a code of its own.
  String DecodeBytes(const std::vector<uint8_t>& B) const;
  void Assign(const THtCMap& ASource, int32_t LastChar);
  bool FindLigature(StringView Liga, int32_t& Index) const;
  bool FindName(StringView Name, int32_t& Index) const;
  bool HasSupplementaryPlane() const;
  bool Unambiguous(int32_t LastChar) const;
  bool UnambiguousNames() const;
  int32_t BaseMin() const;
  int32_t CIDCount() const;

  bool IsIdentity = false;
  int32_t CIDShift = 0;
  int32_t CodeSpaceBytes = 1;

 private:
  void AppendCode(String& Out, uint32_t Code) const;

  THtCMapRecs FList;
  std::array<int32_t, 256> FMap;
  uint32_t FMapLow = 0;
  uint32_t FMapHi = 0;
};

class THtBaseFont {
 public:
  virtual ~THtBaseFont() = default;
  virtual int32_t GetGlyphCount() const { return 0; }
  virtual int32_t GetWidths(int32_t GID) const {
    (void)GID;
    return 0;
  }
  virtual uint32_t UnicodetoGID(uint32_t Code) const {
    (void)Code;
    return 0;
  }
  virtual uint16_t GIDtoUnicode(uint16_t Code) const {
    (void)Code;
    return 0;
  }
  virtual uint16_t GIDtoCID(uint16_t GID) const {
    (void)GID;
    return 0;
  }
  // The font's Unicode map (not owned by the caller), or nullptr.
  virtual THtCMap* ToUnicode() { return nullptr; }
  int32_t GlyphCount() const { return GetGlyphCount(); }
  // The sum of the widths of the text's UTF-16 units, in single precision.
  float TextWidth(StringView Text) const;

  String FontName, FamilyName;
  int32_t Ascent = 0, Descent = 0, UnderlinePosition = 0, UnderlineThickness = 0, ItalicAngle = 0,
          MissingWidth = 0;
  THtFontStyles Style;
  int32_t FirstChar = 0, LastChar = 0;
  bool IsTrueType = false;
};

}  // namespace ht
