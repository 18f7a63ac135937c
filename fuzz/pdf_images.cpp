// Draws an image made of the input: the bytes before the first NUL are the
// entries of the image dictionary, the rest its data. The page shows it as an
// image XObject (with a soft mask and a colour-key mask at hand in the
// resources), inside a form, and as an inline image with the same entries and
// data; then the picture is served by name as an un-embedded image would be.
// The page's svg must be well-formed XML; nothing may crash, hang, leak or read
// out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "canvas/document_converter.h"
#include "canvas/image_codecs.h"
#include "core/base/exception.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_page.h"
#include "pdf_checks.h"

namespace {

class TCodecs : public ht::IHtImageConverter {
 public:
  bool DecodeJPEG(const ht::TBytes& D, std::unique_ptr<ht::THtBitmapData>& Res) override {
    return ht::DecodeJPEGBytes(std::string_view(reinterpret_cast<const char*>(D.data()), D.size()),
                               Res);
  }
  bool EncodePNG(ht::THtBitmapData& B, ht::TBytes& Res) override {
    return ht::EncodePNGBytes(B, Res);
  }
  bool EncodeJPEG(ht::THtBitmapData& B, ht::TBytes& Res) override {
    return ht::EncodeJPEGBytes(B, Res);
  }
};

std::string Object(int N, const std::string& Body) {
  return std::to_string(N) + " 0 obj\n" + Body + "\nendobj\n";
}

std::string StreamText(const std::string& Dict, const std::string& Data) {
  return "<<" + Dict + " /Length " + std::to_string(Data.size()) + ">>\nstream\n" + Data +
         "\nendstream";
}

std::string File(const std::string& Dict, const std::string& Data) {
  const std::string content = "q 1 0 0 rg 100 0 0 80 10 10 cm /Im0 Do Q q 0 0 1 rg /Fm0 Do Q "
                              "q 50 0 0 50 200 200 cm BI " +
                              Dict + " ID\n" + Data + "\nEI Q";
  const std::string bodies[] = {
      "<</Type /Catalog /Pages 2 0 R>>",
      "<</Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792]>>",
      "<</Type /Page /Parent 2 0 R /Contents 4 0 R /Resources <</XObject <</Im0 5 0 R /Fm0 6 0 "
      "R>> /ColorSpace <</CS0 [/Indexed /DeviceRGB 1 <00000000ff00>]>>>>>>",
      StreamText("", content),
      StreamText("/Subtype /Image " + Dict, Data),
      StreamText("/Subtype /Form /Matrix [40 0 0 40 300 300]", "/Im0 Do"),
      StreamText("/Subtype /Image /Width 3 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
                 std::string("\x00\x80\xff\xff\x80\x00", 6)),
  };
  std::string file = "%PDF-1.4\n";
  std::string xref = "xref\n0 8\n0000000000 65535 f \n";
  for (int i = 0; i < 7; ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", file.size());
    xref += entry;
    file += Object(i + 1, bodies[i]);
  }
  const size_t at = file.size();
  return file + xref + "trailer\n<</Size 8 /Root 1 0 R>>\nstartxref\n" + std::to_string(at) +
         "\n%%EOF\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    ht::THtDocumentConverter::RegisterImageConverter(std::make_shared<TCodecs>());
    ht::THtBitmapData::MaxPixels = int64_t(1) << 20;
    return true;
  }();
  (void)once;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string dict = input.substr(0, nul);
  const std::string bytes = nul == std::string::npos ? std::string() : input.substr(nul + 1);
  ht::TPDFDocument doc;
  doc.MaxDecodedSize = 1 << 20;
  doc.EmbedImages = size % 2 == 0;
  doc.OnObjectError = [](ht::TPDFDocument*, const std::exception&) { return true; };
  try {
    doc.LoadFromBytes(File(dict, bytes));
    if (doc.PageCount() != 1) return 0;
    pdffuzz::CheckSVGs(doc.GetPage(0)->AsHTML());
    doc.GetEmbeddedData(u"5.ff0000");
    doc.GetEmbeddedData(u"5.0000ff");
  } catch (const ht::Exception&) {
  }
  return 0;
}
