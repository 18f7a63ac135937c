// The RTF reader registered for ".rtf" files: the whole source read into memory, the
// RTF processor run over it, the body rendered into the builder (running footer and
// header blocks first, then the first-page ones of the sections, then the main text)
// and a style sheet built from the page margins, default font and background.
//
// With TextOnly set the builder holds the plain text instead, one CR LF terminated
// line per paragraph. Pictures written as links (EmbedImages off) are kept by index
// for GetImageData. The processor lives only inside Parse.
#pragma once

#include <cstdint>
#include <vector>

#include "office/base/office_document.h"

namespace ht {

class TRTFProcessor;

class TRTFDocument : public THtOfficeDocument {
 public:
  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }

  void Parse() override;
  String AsHTML() override;
  String AsText(const THtTextCallback& OnText) override;
  // The bytes of picture n for the decimal URL "n", else empty.
  TBytes GetImageData(StringView URL) override;
  String CSS() override { return FCSS; }

  int32_t MarginTop = 48;
  int32_t MarginRight = 48;
  int32_t MarginBottom = 48;
  int32_t MarginLeft = 48;
  const std::vector<TBytes>& Pictures() const { return FPictures; }

 private:
  void WriteText(TRTFProcessor& P);
  void RenderBody(TRTFProcessor& P);
  String BuildCSS(const TRTFProcessor& P) const;

  String FCSS;
  std::vector<TBytes> FPictures;
};

}  // namespace ht
