// Builds the web fonts of a page whose fonts embed the input as their program:
// the first byte picks the program kind (sfnt, CFF or Type 1) and the font kind
// (simple or Type0), the rest is the program. The page shows text in the font,
// then the style sheet with the @font-face rules is built. Errors are exceptions
// of the library (or swallowed by the object-error handler); nothing may crash,
// hang, leak or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/base/exception.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_page.h"

namespace {

std::string StreamText(const std::string& Dict, const std::string& Data) {
  return "<<" + Dict + " /Length " + std::to_string(Data.size()) + ">>\nstream\n" + Data +
         "\nendstream";
}

std::string File(uint8_t Selector, const std::string& Program) {
  static const char* const kFiles[] = {"/FontFile2 6 0 R", "/FontFile3 6 0 R", "/FontFile 6 0 R"};
  static const char* const kSubtypes[] = {"", " /Subtype /Type1C", " /Subtype /CIDFontType0C"};
  const int kind = Selector % 3;
  const bool type0 = (Selector / 3) % 2 == 1;
  const bool tounicode = (Selector / 6) % 2 == 1;
  const std::string descriptor = "<</Type /FontDescriptor /FontName /ABCDEF+Fuzz /Flags 32 "
                                 "/Ascent 800 /Descent -200 " +
                                 std::string(kFiles[kind]) +
                                 ((Selector / 12) % 2 ? " /CIDSet 8 0 R" : "") + ">>";
  std::string font;
  if (type0) {
    font = "<</Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Fuzz /Encoding /Identity-H "
           "/DescendantFonts [<</Type /Font /Subtype " +
           std::string(kind == 0 ? "/CIDFontType2" : "/CIDFontType0") +
           " /BaseFont /ABCDEF+Fuzz /W [1 [500 600 700]] /FontDescriptor 5 0 R" +
           ((Selector / 24) % 2 ? " /CIDToGIDMap 9 0 R" : "") + ">>]" +
           (tounicode ? " /ToUnicode 7 0 R" : "") + ">>";
  } else {
    font = std::string("<</Type /Font /Subtype ") + (kind == 0 ? "/TrueType" : "/Type1") +
           " /BaseFont /ABCDEF+Fuzz /FirstChar 32 /LastChar 40 /Widths [250 300 350 400 450 500 "
           "550 600 650] /Encoding <</Differences [33 /A /B /fi /uni0416 /space]>> "
           "/FontDescriptor 5 0 R" +
           (tounicode ? " /ToUnicode 7 0 R" : "") + ">>";
  }
  const std::string content = type0 ? "BT /F1 12 Tf 72 700 Td <0001000200030009> Tj ET"
                                    : "BT /F1 12 Tf 72 700 Td (! \"#$%\t) Tj ET";
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange "
      "<0000> <FFFF> endcodespacerange 2 beginbfchar <0001> <0041> <0021> <00660069> endbfchar "
      "1 beginbfrange <0002> <0009> <0061> endbfrange endcmap end end";
  const std::string bodies[] = {
      "<</Type /Catalog /Pages 2 0 R>>",
      "<</Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792]>>",
      "<</Type /Page /Parent 2 0 R /Contents 4 0 R /Resources <</Font <</F1 10 0 R>>>>>>",
      StreamText("", content),
      descriptor,
      StreamText(kSubtypes[kind], Program),
      StreamText("", cmap),
      StreamText("", std::string("\x14", 1)),
      StreamText("", std::string("\x00\x00\x00\x02\x00\x01\x00\x03", 8)),
      font,
  };
  std::string file = "%PDF-1.4\n";
  std::string xref = "xref\n0 11\n0000000000 65535 f \n";
  for (int i = 0; i < 10; ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", file.size());
    xref += entry;
    file += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const size_t at = file.size();
  return file + xref + "trailer\n<</Size 11 /Root 1 0 R>>\nstartxref\n" + std::to_string(at) +
         "\n%%EOF\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ht::TPDFDocument doc;
  doc.MaxDecodedSize = 1 << 20;
  doc.OnObjectError = [](ht::TPDFDocument*, const std::exception&) { return true; };
  try {
    doc.LoadFromBytes(File(data[0], std::string(reinterpret_cast<const char*>(data) + 1, size - 1)));
    doc.AsStyledHTML();
  } catch (const ht::Exception&) {
  }
  return 0;
}
