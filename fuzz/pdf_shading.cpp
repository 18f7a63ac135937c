// Paints shadings and patterns made of the input: the bytes before the first
// NUL are the entries of a shading dictionary (used by sh and by a shading
// pattern), the rest the content of a tiling pattern's cell and the data of a
// sampled function. The page's svg must be well-formed XML; nothing may crash,
// hang, leak or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/base/exception.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_page.h"
#include "pdf_checks.h"

namespace {

std::string StreamText(const std::string& Dict, const std::string& Data) {
  return "<<" + Dict + " /Length " + std::to_string(Data.size()) + ">>\nstream\n" + Data +
         "\nendstream";
}

std::string File(const std::string& Shading, const std::string& Cell) {
  const std::string content =
      "q 0 0 100 100 re W n /Sh0 sh /Sh1 sh Q /Pattern cs /P0 scn 10 10 50 50 re f "
      "/P1 scn 0 0 30 30 re B /P2 scn 5 5 5 5 re b* q 200 200 m 300 300 l 200 300 l h W* n /Sh0 "
      "sh Q";
  const std::string bodies[] = {
      "<</Type /Catalog /Pages 2 0 R>>",
      "<</Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792]>>",
      "<</Type /Page /Parent 2 0 R /Contents 4 0 R /Resources <</Shading <</Sh0 <<" + Shading +
          ">> /Sh1 <</ColorSpace /DeviceRGB /Coords [0 0 1 1] /Function 6 0 R>>>> /Pattern <</P0 "
          "<</PatternType 2 /Shading <<" +
          Shading + ">>>> /P1 5 0 R /P2 7 0 R>>>>>>",
      StreamText("", content),
      StreamText("/PatternType 1 /PaintType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources "
                 "<</Pattern <</P1 5 0 R>> /Shading <</Sh0 <<" +
                     Shading + ">>>>>>",
                 Cell),
      StreamText("/FunctionType 0 /Size [2] /BitsPerSample 8 /Domain [0 1] /Range [0 1 0 1 0 1]",
                 Cell),
      StreamText("/PatternType 2 /Shading <<" + Shading + ">>", Cell),
  };
  std::string file = "%PDF-1.4\n";
  std::string xref = "xref\n0 8\n0000000000 65535 f \n";
  for (int i = 0; i < 7; ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", file.size());
    xref += entry;
    file += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const size_t at = file.size();
  return file + xref + "trailer\n<</Size 8 /Root 1 0 R>>\nstartxref\n" + std::to_string(at) +
         "\n%%EOF\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string shading = input.substr(0, nul);
  const std::string cell = nul == std::string::npos ? std::string() : input.substr(nul + 1);
  ht::TPDFDocument doc;
  doc.MaxDecodedSize = 1 << 20;
  doc.OnObjectError = [](ht::TPDFDocument*, const std::exception&) { return true; };
  try {
    doc.LoadFromBytes(File(shading, cell));
    if (doc.PageCount() != 1) return 0;
    pdffuzz::CheckSVGs(doc.GetPage(0)->AsHTML());
  } catch (const ht::Exception&) {
  }
  return 0;
}
