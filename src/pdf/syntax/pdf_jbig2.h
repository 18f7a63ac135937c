// JBIG2 decoding of PDF images (JBIG2Decode): the embedded organisation of ITU-T
// T.88 (segments without a file header, optionally after a JBIG2Globals stream),
// in the arithmetic-coded subset PDF producers use: symbol dictionaries, text
// regions, generic regions with or without typical prediction, and refinement
// inside text regions and symbol dictionaries. Huffman coding, MMR, halftones,
// patterns and refinement region segments are not decoded (the last are skipped).
// Every unsupported or inconsistent feature, and every page, region or symbol
// over the pixel cap, raises EHtOfficeException "Invalid JBIG2 image".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "canvas/pixel_buffer.h"

namespace ht {

class TJBIG2Segment;

// The page: a 1-bit buffer, 1 = black.
class TJBIG2Image : public THtBitmapData {
 public:
  explicit TJBIG2Image(int32_t AWidth = 0, int32_t AHeight = 0, int32_t ABits = 1);
  ~TJBIG2Image();

  // The page's rows (THtBitmapData layout, rows padded to 4 bytes) with every byte
  // inverted, 0 = black as a 1-bit DeviceGray image has it. Globals may be empty;
  // data without a page information segment gives an empty result.
  static std::string Decode(std::string_view Data, std::string_view Globals);
  void LoadSegments(std::string_view Bytes);

  // Combines a region into the page at X, Y with operator Op. The first region of a
  // page that covers it whole and would only copy its pixels (OR, XOR or REPLACE over
  // the blank page) becomes the page's buffer instead; CleanPadding says that its pad
  // bits are 0, as the page's must stay.
  void Place(THtBitmapData&& Region, int32_t X, int32_t Y, int Op, bool CleanPadding);

  std::map<uint32_t, std::unique_ptr<TJBIG2Segment>> Segments;

 private:
  bool FBlank = false;  // nothing was combined into the page since its page information
};

// The generic region pixel loop on its own (for tests and benchmarks): Coded is
// arithmetic-coded data, Bitmap a zeroed 1-bit buffer of the region's size, AT the
// adaptive pixels (x, y pairs; four for template 0, one else). General selects the
// pixel-by-pixel rule even where a shift-register loop exists.
void JBIG2DecodeGenericRegion(std::string_view Coded, int Template, bool TPGDON,
                              const int8_t AT[8], bool General, THtBitmapData& Bitmap);

// Combines a 1-bit Source into Target with its top-left corner at X, Y, clipped:
// operators 0 OR, 1 AND, 2 XOR, 3 XNOR, 4 REPLACE (others change nothing).
void JBIG2Combine(THtBitmapData& Target, const THtBitmapData& Source, int32_t X, int32_t Y, int Op);

}  // namespace ht
