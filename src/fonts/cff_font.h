// PostScript-outline fonts in the form the TrueType converter uses: glyph programs
// (charstrings), subroutines, the glyph list and the font-wide values. Filled from a
// Compact Font Format program (the "CFF " table of an OpenType font, or a bare CFF
// font of a PDF) or from a Type 1 font program (type1_reader.h).
// The charstring interpreter turns one glyph program into a path; it runs Type 2
// charstrings and, with a mode switch, Type 1 charstrings.
//
// Glyph programs come from PDFs, so every resource is bounded, each limit an
// EHtFontException: the argument stack holds 1025 values ("Charstring stack
// overflow"), subroutines nest 10 deep ("Charstring subroutines nested too deep"), a
// glyph runs at most 1,000,000 operators ("Charstring operator limit exceeded") and
// makes at most 65,535 outline points ("Too many points in glyph"). Every offset and
// count of a CFF program is checked against its data ("Incorrect CFF data").
//
// A font is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "canvas/cmap.h"
#include "core/base/string.h"
#include "fonts/otf_stream.h"

namespace ht {

class THtCustomPath;
struct TOTFGlyph;
struct TType1Parts;

// An INDEX of a CFF program: its elements in order.
using TCFFIndex = std::vector<TBytes>;
// Subroutines (or any list of glyph programs).
using TPSSubroutines = std::vector<TBytes>;
// The bytes of one glyph program.
using TCharstring = std::span<const uint8_t>;

// The glyph programs of a font as one block of bytes and the offset of each program in
// it (a record per glyph cost a third of cutting a CJK font). The bytes are its own, or,
// for a view, the loaded data's, which must then outlive it.
class TCFFCharStrings {
 public:
  size_t size() const { return FOffsets.empty() ? 0 : FOffsets.size() - 1; }
  bool empty() const { return size() == 0; }
  TCharstring operator[](size_t I) const {
    return TCharstring(Base() + FOffsets[I], FOffsets[I + 1] - FOffsets[I]);
  }
  // Appends a program (copied).
  void push_back(TCharstring Program);
  void clear();
  // Count programs whose offsets (relative to Data, ascending, already checked) are
  // Offsets[0..Count]; copies the bytes unless View.
  void Assign(const uint8_t* Data, const std::vector<uint32_t>& Offsets, bool View);

 private:
  const uint8_t* Base() const { return FView ? FView : FData.data(); }
  TBytes FData;
  const uint8_t* FView = nullptr;
  std::vector<uint32_t> FOffsets;
};

// One DICT entry: the operator (one-byte operators as is, escaped ones 12 x 256 + b, so
// 12 7 is 3079) and its operands.
struct TCFFDictValue {
  int32_t Operator = 0;
  std::vector<double> Operands;
};
using TCFFDict = std::vector<TCFFDictValue>;

// Reads an INDEX at the reader's position and leaves the reader after it. An empty
// INDEX is two bytes. Offsets that leave the data raise "Incorrect CFF data".
TCFFIndex ReadIndex(TOTFReader& S);
// The same into one block of programs (a view of the reader's data when View).
void ReadIndex(TOTFReader& S, TCFFCharStrings& Out, bool View);
// Parses DICT data into its entries in file order.
TCFFDict ParseDict(const TBytes& Data);
// The last entry of the operator, or nullptr.
const TCFFDictValue* FindDictValue(const TCFFDict& Dict, int32_t Operator);
// The entry's first operand rounded (halves to even), 0 without operands, Default
// without the entry.
int32_t DictInt(const TCFFDict& Dict, int32_t Operator, int32_t Default);

// The 391 standard strings of CFF (SID 0 to 390).
StringView CFFStandardString(int32_t SID);
// The glyph name of a standard accented-character code (0 to 251: StandardEncoding
// from 32, the extra Latin names below), empty for unassigned codes.
StringView StandardGlyphName(int32_t Code);

// One glyph of the glyph list.
struct TCFFGlyphEntry {
  uint16_t Unicode = 0;  // 0 when the name stands for a ligature
  uint16_t Code = 0;     // SID (CFF), CID (CID-keyed) or character code (Type 1)
  String Name;
  String Ligature;  // the characters a ligature glyph stands for
};

// An FDSelect range: glyphs from First on use Private DICT FD.
struct TCFFFDRange {
  uint16_t First = 0;
  uint8_t FD = 0;
};

class TCFFFont {
 public:
  TCFFFont();

  // Loads a CFF program from the reader's data (offsets relative to its start).
  void LoadFromStream(TOTFReader& S);
  // Set before loading: the glyph programs stay in the loaded data (no copy), which must
  // then outlive the font.
  bool ViewCharStrings = false;
  void LoadFromBytes(const TBytes& Bytes);
  // Loads a Type 1 font program (a .pfb's segment headers are taken out): read
  // directly, or through the PostScript interpreter when the program has a form the
  // direct reader does not know (Type1Interpreted is then set).
  void LoadType1(const TBytes& Bytes);
  // The same through the interpreter only.
  void LoadType1Interpreted(const TBytes& Bytes);
  bool Type1Interpreted = false;

  // The glyph number of the name; -1 when the name is unknown and for glyph 0.
  int32_t FindGlyphByName(StringView Name) const;
  // Standard string for SID <= 390, else String INDEX element SID - 391 (empty past it).
  String StringOfSID(int32_t SID) const;
  // The local subroutines of the FD that FDSelect gives the glyph, else those of
  // element 0, else nullptr.
  const TPSSubroutines* LocalSubrsForGlyph(int32_t Glyph) const;
  // The sum of Widths div max(their count, 1).
  int32_t AverageWidth() const;
  int32_t GlyphCount() const { return int32_t(CharStrings.size()); }

  // The glyph-name index: name to glyph entry number.
  std::unordered_map<String, int32_t> GlyphNames;
  TCFFIndex NameIndex, TopDictIndex, StringIndex, GlobalSubrs, FDArray;
  TCFFCharStrings CharStrings;
  std::vector<TPSSubroutines> LocalSubrs;  // per Private DICT (0: top-level or FD 0)
  TCFFDict TopDict;
  std::vector<TCFFDict> PrivateDicts;
  std::vector<TCFFDict> FDDicts;
  int32_t Charset = 0;
  std::vector<TCFFGlyphEntry> Glyphs;   // in glyph order
  std::vector<uint16_t> EncodingCodes;  // one code per glyph (from a CFF Encoding)
  int32_t UnderlinePosition = -100, UnderlineThickness = 50, ItalicAngle = 0;
  // Advance widths in thousandths of the em, one per glyph (set by the PDF reader).
  std::vector<uint16_t> Widths;
  int32_t CharstringType = 2;
  int16_t defaultWidthX = 0, nominalWidthX = 0;
  bool IsCFF = true;
  bool IsCID = false;
  // Character code to glyph, set by the caller before the conversion (not owned).
  const THtCMap* CMap = nullptr;
  std::vector<TCFFFDRange> FDSelect;
  String EncodingName;
  float FontMatrix[6] = {0.001f, 0, 0, 0.001f, 0, 0};
  String FontName, version, Notice, FullName, FamilyName, Weight, Copyright;
  bool isFixedPitch = false;
  // Metrics of the PDF font descriptor (thousandths of the em), set by the caller.
  uint16_t Ascent = 0;
  int32_t Descent = 0, XHeight = 0, CapHeight = 0;

 private:
  void AddGlyph(uint16_t Unicode, uint16_t Code, StringView Name, StringView Ligature);
  void AssignType1(const TType1Parts& Parts);
  void ReadCharset(TOTFReader& S);
  void ReadEncoding(TOTFReader& S, size_t Offset);
  void ReadPrivate(TOTFReader& S, const TCFFDict& Dict, size_t Element);
};

// The charstring interpreter: runs one glyph program and appends its outline to Path
// (records of kinds move, line, cubic Bézier and close). Type2 selects Type 2 (CFF)
// semantics, else Type 1. Glyph receives the width and side bearing a program gives.
// Stack holds what the program left (endchar's accented-character arguments, or a
// lone width).
class TCharstringInterpreter {
 public:
  static constexpr int32_t kMaxStack = 1025;
  static constexpr int32_t kMaxDepth = 10;
  static constexpr int64_t kMaxOperators = 1000000;
  static constexpr int32_t kMaxPoints = 65535;

  TCharstringInterpreter(TOTFGlyph& AGlyph, const TPSSubroutines& AGlobal,
                         const TPSSubroutines& ALocal, bool AType2, THtCustomPath& APath);
  void Run(TCharstring Program);

  int32_t Stack[kMaxStack];
  int32_t Count = 0;
  int32_t Hints = 0;
  bool WidthPending = false;

 private:
  void Execute(TCharstring Program, int32_t Depth);
  void Push(int32_t V);
  int32_t Pop();
  void TakeWidth(bool Take);
  void CallSubr(const TPSSubroutines& Subrs, int32_t Depth);
  void MoveTo(float X, float Y);
  void LineTo(float X, float Y);
  void CurveTo(float X1, float Y1, float X2, float Y2, float X3, float Y3);
  void ClosePath();
  void AddPoints(int32_t N);
  void CallOtherSubr();

  TOTFGlyph& FGlyph;
  const TPSSubroutines& FGlobal;
  const TPSSubroutines& FLocal;
  bool FType2;
  THtCustomPath& FPath;
  float FX = 0, FY = 0;  // the current point
  bool FOpen = false;    // a figure is open
  bool FEnded = false;   // endchar ran
  int64_t FOperators = 0;
  int32_t FPoints = 0;
  // Type 1 flex (othersubrs 0 to 2) and the values othersubrs hand to `pop`.
  bool FFlex = false;
  std::vector<float> FFlexPoints;
  std::vector<int32_t> FPSStack;
};

// Runs one glyph program into Path (see TCharstringInterpreter); Local may be the
// global subroutines when a font has no local ones. Returns what was left on the stack.
std::vector<int32_t> InterpretCharstring(TOTFGlyph& Glyph, TCharstring Charstring,
                                         const TPSSubroutines& Global, const TPSSubroutines& Local,
                                         bool Type2, THtCustomPath& Path);

}  // namespace ht
