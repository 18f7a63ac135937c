// Loads a font from arbitrary parts and shows strings in it: the input is the
// font dictionary's entries, a NUL, the font program's bytes, a NUL and content
// text; its first byte picks FontFile, FontFile2 or FontFile3. The fonts load (a
// simple font and a Type0 font whose descendant shares the entries), the page
// converts to SVG and to plain text; the SVG must be well-formed. Nothing may crash,
// hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_page.h"
#include "pdf_checks.h"

namespace {

std::string Stream(const std::string& Data) {
  return "<</Length " + std::to_string(Data.size()) + ">>\nstream\n" + Data + "\nendstream";
}

std::string File(const std::vector<std::string>& Objects) {
  std::string file = "%PDF-1.4\n";
  std::string xref = "xref\n0 " + std::to_string(Objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t i = 0; i < Objects.size(); ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", file.size());
    xref += entry;
    file += std::to_string(i + 1) + " 0 obj\n" + Objects[i] + "\nendobj\n";
  }
  const size_t at = file.size();
  return file + xref + "trailer\n<</Size " + std::to_string(Objects.size() + 1) +
         " /Root 1 0 R>>\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string in(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t a = in.find('\0');
  const size_t b = a == std::string::npos ? std::string::npos : in.find('\0', a + 1);
  const std::string entries = in.substr(0, a);
  const std::string program = a == std::string::npos ? "" : in.substr(a + 1, b - a - 1);
  const std::string content = b == std::string::npos ? "" : in.substr(b + 1);
  static const char* kFiles[] = {"FontFile", "FontFile2", "FontFile3"};
  const std::string file = File({
      "<</Type /Catalog /Pages 2 0 R>>",
      "<</Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792]>>",
      "<</Type /Page /Parent 2 0 R /Contents 9 0 R /Resources <</Font <</F1 4 0 R /F2 10 0 R>> "
      "/ColorSpace <</C0 [/Indexed /DeviceRGB 1 <000000FF0000>] /C1 /DeviceCMYK>>>>>>",
      "<< " + entries + " /FontDescriptor 5 0 R >>",
      "<</Type /FontDescriptor /Ascent 800 /Descent -200 /" +
          std::string(kFiles[data[0] % 3]) + " 6 0 R>>",
      (data[0] & 4) ? "<</Length " + std::to_string(program.size()) +
                          " /Subtype /OpenType>>\nstream\n" + program + "\nendstream"
                    : Stream(program),
      Stream("1 begincodespacerange <0000> <FFFF> endcodespacerange 1 beginbfrange <0000> "
             "<00FF> <0041> endbfrange"),
      "<< /Subtype /CIDFontType2 /FontDescriptor 5 0 R " + entries + " >>",
      Stream(content + "\nBT /F1 12 Tf (ABC\\000\\377) Tj [(A) -250 <0001>] TJ /F2 9 Tf 1 0 0 rg "
                       "<00410042> Tj 0 -12 Td (x) ' ET /C0 cs 1 sc BT /F1 8 Tf (y) Tj ET"),
      "<</Type /Font /Subtype /Type0 /Encoding /Identity-H /ToUnicode 7 0 R /DescendantFonts "
      "[8 0 R]>>",
  });
  for (int mode = 0; mode < 2; ++mode) {
    ht::TPDFDocument doc;
    doc.MaxDecodedSize = 1 << 20;
    doc.OnObjectError = [](ht::TPDFDocument*, const std::exception&) { return true; };
    try {
      doc.LoadFromBytes(file);
      if (mode == 1) {
        doc.SetTextMode(true);
        doc.AsText();
      } else {
        pdffuzz::CheckSVGs(doc.GetPage(0)->AsHTML());
      }
    } catch (const ht::Exception&) {
    }
  }
  return 0;
}
