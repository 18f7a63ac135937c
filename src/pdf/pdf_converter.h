// PDF to HTML through the converter framework: the converter object registered
// for the file type "PDF", which loads a TPDFDocument and returns its styled
// HTML or its text.
#pragma once

#include <istream>
#include <string_view>

#include "canvas/document_converter.h"
#include "core/base/string.h"

namespace ht {

class TPDFConverterInt : public IHtDocumentConverter {
 public:
  String ConvertFile(StringView FileName,
                     const THtPasswordRequestEvent& OnPasswordRequest) override;
  String ConvertStream(std::istream& Stream,
                       const THtPasswordRequestEvent& OnPasswordRequest) override;
  String ConvertStreamtoText(std::istream& Stream, const THtPasswordRequestEvent& OnPasswordRequest,
                             const THtTextCallback& AOnText) override;
  std::string_view DocumentClass() const override { return "TPDFDocument"; }
};

// The office start-up, then the PDF converter in place of the framework's
// placeholder for "PDF"; each call is paired with FinalizePDFConverters.
void InitPDFConverters();
void FinalizePDFConverters();

}  // namespace ht
