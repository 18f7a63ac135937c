// Any bytes as the content of one run of a DOCX body whose prefixes name the
// drawing, shape, VML and math namespaces (the first byte chooses the image
// switches): drawings, pictures, word shapes with preset and custom geometry, VML and
// math render as HTML; the only acceptable failure is the library's own clear error,
// and a second render (from the same picture counter) gives the same HTML.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "office/ooxml/docx_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string xml =
      "<w:document xmlns:w=\"w\" xmlns:r=\"r\" xmlns:wp=\"wp\" xmlns:a=\"a\" xmlns:pic=\"pic\" xmlns:wps=\"wps\" "
      "xmlns:wpg=\"wpg\" xmlns:mc=\"mc\" xmlns:v=\"v\" xmlns:o=\"o\" xmlns:w10=\"w10\" xmlns:m=\"m\" xmlns:c=\"c\">"
      "<w:body><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" "
      "w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr><w:p><w:r>" +
      bytes + "</w:r></w:p></w:body></w:document>";
  ht::TDOCXDocument doc;
  doc.SetLoadImages(size == 0 || (data[0] & 1) == 0);
  doc.EmbedImages = size == 0 || (data[0] & 2) == 0;
  try {
    doc.LoadMainPartXML(ht::Utf8ToString(xml));
  } catch (const ht::Exception&) {
    return 0;
  }
  ht::String first, second;
  try {
    // The picture-pattern counter runs on across renders: each starts at 0.
    doc.ImageCounter = 0;
    doc.RenderBody();
    first = doc.Builder().AsString();
    doc.Builder().Clear();
    doc.ImageCounter = 0;
    doc.RenderBody();
    second = doc.Builder().AsString();
  } catch (const ht::Exception&) {
    return 0;
  }
  if (first != second) std::abort();
  return 0;
}
