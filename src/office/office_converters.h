// The converter objects of the document formats, their registration with the
// document-converter registry, and the format qualifier that recognises a format
// from the first 512 bytes of a stream.
#pragma once

#include <istream>
#include <string_view>

#include "canvas/document_converter.h"
#include "office/base/office_document.h"

namespace ht {

// Forwards to the class entry points of the reader class DocumentClass() names. A
// class that is not part of the build yet raises "DocumentClass not implemented".
class TBaseConverterInt : public IHtDocumentConverter {
 public:
  explicit TBaseConverterInt(std::string_view AClassName) : className_(AClassName) {}
  String ConvertFile(StringView FileName,
                     const THtPasswordRequestEvent& OnPasswordRequest) override;
  String ConvertStream(std::istream& Stream,
                       const THtPasswordRequestEvent& OnPasswordRequest) override;
  String ConvertStreamtoText(std::istream& Stream, const THtPasswordRequestEvent& OnPasswordRequest,
                             const THtTextCallback& AOnText) override;
  std::string_view DocumentClass() const override { return className_; }

 private:
  const TOfficeDocumentClass& Class() const;
  std::string_view className_;
};

class THtFormatQualifier : public IHtDocumentFormatQualifier {
 public:
  // "" for anything unrecognised; never raises; the position is kept.
  String DetectFormat(std::istream& Stream) override;
};

// Registers the office formats and the format qualifier; later calls do nothing
// until as many FinalizeOfficeConverters calls have been made.
void InitOfficeConverters();
void FinalizeOfficeConverters();

// Hooks the PDF and DOCX readers fill at start-up; the office start-up runs them.
void SetOfficeStartupHooks(void (*InitPDFCharClasses)(), void (*RegisterDOCXElementClasses)(),
                           void (*RegisterPDFExporter)());

}  // namespace ht
