// Decodes arbitrary bytes through a filter chain and predictor chosen by the
// first bytes, under a small size limit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/exception.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ht;
  // Three bytes choose the settings and the rest is the stream's data, so an input of exactly
  // three bytes decodes an empty stream.
  if (size < 3) return 0;
  static const char* const names[] = {"FlateDecode", "LZWDecode", "ASCII85Decode", "RunLengthDecode", "ASCIIHexDecode", "DCTDecode"};
  TPDFDocument doc;
  doc.MaxDecodedSize = 1 << 20;
  TPDFStreamObject s(&doc);
  s.Dictionary = std::make_unique<TPDFDictionary>(&doc);
  auto filters = std::make_unique<TPDFArray>(&doc);
  // A step of 7 modulo 6 moves one name on, so a chain never repeats a filter: bytes 5 and 0 give
  // three filters from index 1, LZWDecode, ASCII85Decode, RunLengthDecode.
  for (int i = 0; i < 1 + data[0] % 3; ++i) filters->AddName(names[(data[0] / 3 + i * 7 + data[1]) % 6]);
  s.Dictionary->Add("Filter", std::move(filters));
  auto parms = std::make_unique<TPDFDictionary>(&doc);
  static const int predictors[] = {1, 2, 10, 12, 15};
  static const int bits[] = {1, 2, 4, 8, 16};
  // One byte sets four parameters: 47 gives predictor 10, 2 colours, 4 bits and EarlyChange 0,
  // which turns 1 from 128 up.
  parms->SetInt("Predictor", predictors[data[1] % 5]);
  parms->SetInt("Colors", 1 + (data[1] / 5) % 4);
  parms->SetInt("BitsPerComponent", bits[(data[1] / 20) % 5]);
  parms->SetInt("Columns", 1 + data[2]);
  parms->SetInt("EarlyChange", data[1] >> 7);
  s.Dictionary->Add("DecodeParms", std::move(parms));
  s.Data.assign(reinterpret_cast<const char*>(data) + 3, size - 3);
  try {
    // An exception is an accepted outcome, but output over the limit traps, which the catch below
    // cannot swallow.
    if (s.GetData().size() > size_t(doc.MaxDecodedSize)) __builtin_trap();
  } catch (const ht::Exception&) {
  }
  return 0;
}
