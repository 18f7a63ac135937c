// Any bytes as a text, CSV and HTML file: HTML or a clear error; the CSV rows of a
// small window (the first byte picks the read size) are checked to hold no more
// cells and no longer cells than the reader's limits.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "office/text/html_container.h"
#include "office/text/text_document.h"
#include "office_checks.h"

namespace {

class TCheckedCSV : public ht::TCSVDocument {
 protected:
  void BeginRow() override { cells_ = 0; }
  void AddCell(ht::StringView Value) override {
    if (Value.size() > kMaxCellLength || ++cells_ > kMaxRowCells) std::abort();
  }
  void EndRow() override {}

 private:
  int32_t cells_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  htfuzz::LoadOfficeDocument<ht::TTextDocument>(bytes);
  htfuzz::LoadOfficeDocument<ht::TCSVDocument>(bytes);
  htfuzz::LoadOfficeDocument<ht::THTMLContainer>(bytes);
  TCheckedCSV csv;
  try {
    csv.LoadfromBytes(ht::TBytes(bytes.begin(), bytes.end()));
    int rows = 0;
    while (csv.ReadRow())
      if (++rows > int(size) + 1) std::abort();  // every row consumes a character
    ht::TTextDocument text;
    text.LoadfromBytes(ht::TBytes(bytes.begin(), bytes.end()));
    if (text.AsText({}).size() > size) std::abort();
  } catch (const ht::Exception&) {
  }
  return 0;
}
