// The fonts of a PDF on its reading side: a font dictionary becomes a TPDFFont
// with its kind, widths, the rules that turn shown bytes into codes and codes into
// the characters written to the page, its metrics, style and the family name the
// page output uses. A font program (FontFile, FontFile2, FontFile3) is parsed once
// into a TPDFFontStream shared by every font that names it.
//
// Outside data: a font program that does not parse counts as present but gives no
// glyph names; widths arrays grow only to the CIDs the W array names (at most
// 65,536); family names keep only letters, digits, space, "_", "+", "-" and ".".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/cmap.h"
#include "canvas/matrix.h"
#include "core/base/string.h"
#include "pdf/content/pdf_cmap.h"

namespace ht {

class TPDFDocument;
class TPDFDictionary;
class TPDFObject;
class TPDFStreamObject;
class TCFFFont;
class TOTFFont;

// Font kinds by Subtype.
enum TPDFFontKind : uint8_t {
  pfkType0 = 0,
  pfkType1 = 1,
  pfkType3 = 2,
  pfkTrueType = 3,  // and any other subtype
  pfkCIDType0 = 4,
  pfkCIDType2 = 5,
};

// Mapping modes: the character written for code c.
enum TPDFFontMapping : uint8_t {
  pfmDirect = 0,     // c + shift
  pfmEncoding = 1,   // the encoding map's value
  pfmToUnicode = 2,  // the ToUnicode map's value
};

// The stream's parsed CMap, made on the first call and kept by the stream.
TPDFCMap* StreamCMap(TPDFStreamObject& Stream);
// The encoding map of a simple font's Encoding dictionary (BaseEncoding and
// Differences); EncodingKind tells the base encoding.
std::unique_ptr<TPDFCMap> CreateEncodingMap(TPDFDictionary* Encoding, const TPDFEncodingFont& Font);

// A font family name safe inside CSS and SVG markup: characters other than
// letters, digits, space, "_", "+", "-" and "." become "_".
String PDFFontFamilyName(StringView Name);

// One parsed font program, shared by the fonts that name its stream.
class TPDFFontStream {
 public:
  // Kind 0 sfnt (FontFile2, or FontFile3 of Subtype OpenType), 1 CFF (other
  // FontFile3), 2 Type 1 (FontFile). Parses at once; a program that does not
  // parse leaves both fonts empty.
  TPDFFontStream(TPDFStreamObject* AStream, int32_t AKind);
  // The same from the stream's decoded bytes, reading nothing else of the document (so
  // that several programs can parse on threads of their own).
  TPDFFontStream(TPDFStreamObject* AStream, int32_t AKind, const TBytes& Bytes);
  ~TPDFFontStream();
  TPDFFontStream(const TPDFFontStream&) = delete;
  TPDFFontStream& operator=(const TPDFFontStream&) = delete;

  TPDFStreamObject* Stream;
  int32_t Kind;
  // The size of the decoded program in bytes (the measure of the work it costs).
  size_t Size = 0;
  std::unique_ptr<TCFFFont> CFF;
  std::unique_ptr<TOTFFont> OTF;
  // The fonts using it, in order of loading (not owned).
  std::vector<class TPDFFont*> Fonts;

 private:
  void Parse(const TBytes& Bytes);
};

// Work(0) to Work(Count - 1) on a few threads (this one among them), each taking the
// next index in turn; after all have ended, the error of the lowest index that raised
// one is raised. Bytes is the size of the whole work (the programs' bytes): a thread is
// started only for each kFontBytesPerThread of it, as a thread and the memory arena it
// brings cost more than a few small programs take on this one.
inline constexpr size_t kFontBytesPerThread = 512 * 1024;
void ForEachOnThreads(size_t Count, size_t Bytes, const std::function<void(size_t)>& Work);

// The program stream a font descriptor holds (FontFile2, FontFile3 or FontFile, in that
// order) and its kind as TPDFFontStream counts them; nullptr when it holds none.
TPDFStreamObject* DescriptorProgram(const TPDFDictionary& Descriptor, int32_t& Kind);

class TPDFFont : public THtBaseFont {
 public:
  TPDFFont(TPDFDocument* ADocument, TPDFDictionary* ADictionary, uint8_t AKind);
  ~TPDFFont() override;
  TPDFFont(const TPDFFont&) = delete;
  TPDFFont& operator=(const TPDFFont&) = delete;

  int32_t GetGlyphCount() const override { return int32_t(Widths.size()); }
  int32_t GetWidths(int32_t Code) const override;
  uint32_t UnicodetoGID(uint32_t Unicode) const override;
  uint16_t GIDtoUnicode(uint16_t Code) const override;
  uint16_t GIDtoCID(uint16_t Glyph) const override;
  THtCMap* ToUnicode() override { return ToUnicodeMap; }

  virtual void LoadWidths();
  void LoadToUnicode();
  // Sets FirstChar 30, LastChar 255 and the widths of a core-14 face by BaseFont;
  // other names leave the widths empty.
  void LoadStandardWidths();
  // Appends the characters and codes of one shown string.
  void DecodeText(std::string_view Bytes, TPDFLine& Line) const;
  // The advance of the line's codes at Size, in text space units.
  float RunWidth(const TPDFLine& Line, float Size) const;
  void MarkUsed(uint32_t Code);
  bool IsUsed(uint32_t Code) const;
  bool HasFontProgram() const { return Program != nullptr; }
  // The encoding map's entry for a code, or nullptr.
  const THtCMapRec* EncodingRecord(uint32_t Code) const;

  std::vector<int32_t> Widths;
  THtCMap* ToUnicodeMap = nullptr;
  int32_t CIDBase = 0;
  TPDFDocument* Document;
  bool EncodingShared = false;
  bool ToUnicodeShared = false;
  int32_t ObjectNumber = 0;
  std::string BaseFont;
  TPDFDictionary* Dictionary;
  TPDFDictionary* Descriptor = nullptr;
  std::vector<uint8_t> UsedCodes;
  bool HasUsedCodes = false;
  TPDFObject* EncodingObject = nullptr;
  int32_t SpaceWidth = 0;
  uint8_t EncodingKind = 0;
  uint8_t Kind;
  TPDFDictionary* CharProcs = nullptr;
  THtMatrixData FontMatrix = THtMatrixData::Identity();
  int32_t LineHeight = 1000;
  THtCMap* SystemToUnicode = nullptr;
  TPDFFontStream* Program = nullptr;
  int32_t Flags = 0;
  int32_t BytesPerCode = 1;
  int32_t Shift = 0;
  int32_t SpaceCode = 32;
  std::array<float, 4> FontBBox{0, 0, 0, 0};
  uint8_t Mapping = pfmDirect;
  THtCMap* EncodingMap = nullptr;
  // No map names the codes (a CID font in text mode): each shows as U+FFFD.
  bool UnknownCodes = false;

 protected:
  // Maps the font owns (the others are shared).
  std::unique_ptr<THtCMap> ownEncoding_;
  std::unique_ptr<THtCMap> ownToUnicode_;
  friend class TPDFFontLoader;
};

class TPDFType0Font : public TPDFFont {
 public:
  TPDFType0Font(TPDFDocument* ADocument, TPDFDictionary* ADictionary, uint8_t AKind);
  void LoadWidths() override;

  TPDFDictionary* Descendant = nullptr;
  int32_t CIDSetCount = 0;
  std::string CIDToGIDMap;
};

// The CID-to-Unicode table of Adobe's character collection of this ordering
// ("Japan1", "GB1", "CNS1", "Korea1"), read once from poppler-data's tables and kept
// for the process; CIDs the table leaves out, and those past its end, map to U+FFFD.
// nullptr for another ordering or when the table is not installed.
THtCMap* CIDCollectionToUnicode(std::string_view Ordering);

// Loads a font dictionary (the document's LoadFont); raises EHtOfficeException
// "Unknow PDF encoding " + the name for an encoding name that is no CMap.
std::unique_ptr<TPDFFont> LoadPDFFont(TPDFDocument* Document, TPDFDictionary* FontDictionary);

}  // namespace ht
