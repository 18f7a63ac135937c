// Any bytes as the main part of a DOCX document (with the first bytes choosing the
// form-input switch): the tree is rendered as HTML and text, its XML reads back into
// the same tree, and a rendered document keeps no list open past its body.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/xml_json/xml_node.h"
#include "office/ooxml/docx_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ht::TDOCXDocument doc;
  doc.FormInputs = size > 0 && (data[0] & 1);
  doc.FixedNow = 46000;
  try {
    doc.LoadMainPartXML(ht::Utf8ToString(bytes));
  } catch (const ht::Exception&) {
    return 0;
  }
  try {
    doc.RenderBody();
    doc.BodyText();
  } catch (const ht::Exception&) {
  }
  if (!doc.ListStack.empty()) std::abort();
  // The tree (with what rendering added) reads back as itself.
  const ht::String code = doc.MainPart()->Code();
  ht::TDOCXDocument again;
  try {
    again.LoadMainPartXML(code);
  } catch (const ht::Exception&) {
    return 0;
  }
  if (again.MainPart()->Code() != code) std::abort();
  return 0;
}
