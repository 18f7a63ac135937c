// Any bytes as RTF: the tokenizer ends after at most one token per byte and never
// moves backwards; the processor reads them in HTML and in text-only mode without
// leaving more groups open than it follows.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "office/base/office_document.h"
#include "office/rtf/rtf_control_words.h"
#include "office/rtf/rtf_pictures.h"
#include "office/rtf/rtf_processor.h"
#include "office/rtf/rtf_tables.h"

namespace {

// Keeps the units whose words add themselves to the control-word table.
[[gnu::used]] const bool* const kLinkRTFWords[] = {&ht::kRTFTableWordsAdded,
                                                   &ht::kRTFPictureWordsAdded};

class TPlainDocument : public ht::THtOfficeDocument {
 public:
  const ht::TOfficeDocumentClass& ClassInfo() const override {
    static const ht::TOfficeDocumentClass c{"TPlainDocument", nullptr};
    return c;
  }
  void Parse() override {}
};

void Process(const ht::TBytes& bytes, bool textOnly) {
  TPlainDocument doc;
  doc.SetTextOnly(textOnly);
  ht::TRTFProcessor p(bytes, &doc);
  p.Run();
  p.FinishPara();
  if (p.GroupWordCount > ht::TRTFProcessor::kMaxGroupWords) std::abort();
  if (p.Fonts.size() > size_t(ht::TRTFProcessor::kMaxTableEntries) ||
      p.Colors.size() > size_t(ht::TRTFProcessor::kMaxTableEntries))
    std::abort();
  for (const auto& para : p.MainDestination->Paras)
    if (!para->Raw && para->State == nullptr && para != p.SectionPara) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (ht::InitRTFControlWords(), true);
  (void)ready;
  const ht::TBytes bytes(data, data + size);
  ht::TRTFTokenizer t(bytes);
  t.CodePage = size > 0 && data[0] & 1 ? 932 : 0;
  t.UnicodeSymbolTail = size > 1 ? data[1] % 4 : 0;
  size_t tokens = 0, last = 0;
  while (t.NextToken()) {
    if (t.Position < last || t.Position > t.End || ++tokens > size) std::abort();
    last = t.Position;
  }
  Process(bytes, false);
  Process(bytes, true);
  return 0;
}
