// Outside JSON into XML node trees: no crash, only the reader's own errors, and every tree that
// reads is written as valid UTF-8 and copied faithfully.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base/exception.h"
#include "core/xml_json/json_tokenizer.h"
#include "core/xml_json/xml_node.h"

using namespace ht;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  std::unique_ptr<THtXMLNode> n;
  try {
    n = THtXMLNode::CreatefromJSON(text);
  } catch (const EHtJSONParserException&) {
    return 0;
  } catch (const EConvertError&) {
    return 0;
  }
  const String code = n->Code();
  if (!IsValidUtf8(n->UTF8Code(true)) || !IsValidUtf8(n->UTF8FormattedCode(true))) std::abort();
  if (n->Clone()->Code() != code) std::abort();
  THtXMLNode copy;
  copy.Assign(n.get());
  if (copy.Code() != code) std::abort();
  return 0;
}
