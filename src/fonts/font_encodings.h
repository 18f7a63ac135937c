// The PDF reader's character-code maps: the five standard single-byte text encodings
// of PDF as ready maps, and the predefined CMaps of the Adobe character collections
// (Adobe-CNS1, Adobe-GB1, Adobe-Japan1, Adobe-Korea1), decoded on first use from their
// compact binary form among the font engine's resources and kept for the life of the
// process.
//
// Binary CMap form: a header byte (not read), then records. Record byte b: type b >> 5,
// sequence flag bit 4, data size (b & 15) + 1 bytes. Types 0 to 5 (code space range,
// not-defined range, CID character, CID range, Unicode character, Unicode range) carry
// an item count and items of fixed big-endian fields and variable-length numbers (7 bits
// a byte, most significant first, bit 7 set on all bytes but the last); type 7 is
// metadata (0xE0 a comment, 0xE1 the name of a parent CMap), a length and that many
// bytes.
//
// All maps are read-only once built and may be read from any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "canvas/cmap.h"
#include "core/base/string.h"

namespace ht {

class TPDFEncoding {
 public:
  TPDFEncoding() = delete;

  // Builds the five encodings; only the first call does anything (every accessor
  // calls it).
  static void BuildEncodings();
  // Frees the five encodings and the CMap cache with every cached CMap (the engine's
  // shutdown; nothing may use them at the same time). A later use builds them again.
  static void FreeEncodings();

  // The shared maps (never null; callers must not change them).
  static const THtCMap* StandardEncoding();
  static const THtCMap* WinAnsiEncoding();
  static const THtCMap* MacRomanEncoding();
  static const THtCMap* PDFDocEncoding();
  static const THtCMap* SymbolEncoding();

  // The shared decoded map of a predefined CMap (name matched ignoring ASCII case), or
  // nullptr when there is no such CMap or its data cannot be decoded. A CMap that names
  // a parent CMap holds the parent's mappings for every code it does not map itself.
  // CMaps whose name begins with "GB" map codes to Unicode through Adobe-GB1's table.
  static const THtCMap* GetCMap(StringView Name);
};

// Fills Map (appending, in resource order, unsorted) from one binary CMap and gives the
// name of its parent CMap in Parent (empty when it names none). Never reads past Data;
// raises Exception "Incorrect rectype in BCMap" for record type 6 and "Wrong datasize in
// BCMAP" for a fixed field of more than four bytes (Unicode characters may hold up to
// eight UTF-16 units: 16 bytes), a record cut short or a number out of range. Unicode
// values are UTF-16: a surrogate pair gives its code point, several characters a
// record with that text.
void DecodeBinaryCMap(std::string_view Data, THtCMap& Map, String* Parent = nullptr);

// Adds to Child the mappings of Parent for every code Child does not map itself.
void MergeParentCMap(THtCMap& Child, const THtCMap& Parent);

}  // namespace ht
