// JSON bytes into XML node trees, two ways: straight from the bytes (LoadFromJSONBytes)
// and from the text the bytes decode to (LoadFromJSON of StreamtoText). For any bytes
// and encoding both give the same tree (tags, kinds, contents, attributes in order,
// marks, classes) or the same error class and message, with the same partial tree.
// The first byte of the input chooses the encoding the caller names.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <typeinfo>

#include "core/base/exception.h"
#include "core/encoding/text_input.h"
#include "core/nodes/attributes.h"
#include "core/nodes/node_list.h"
#include "core/xml_json/xml_node.h"

using namespace ht;

namespace {

// The error's class and message, or "" when Load read the document.
template <class TLoad>
std::string Outcome(TLoad Load) {
  try {
    Load();
  } catch (const Exception& e) {
    return std::string(typeid(e).name()) + ": " + e.what();
  }
  return "";
}

void Same(const THtNode& A, const THtNode& B) {
  if (typeid(A) != typeid(B) || A.TagName() != B.TagName() || A.TagType != B.TagType ||
      A.Content() != B.Content())
    std::abort();
  const auto* xa = dynamic_cast<const THtXMLNode*>(&A);
  const auto* xb = dynamic_cast<const THtXMLNode*>(&B);
  if (!xa || !xb || xa->IsArray() != xb->IsArray() || xa->PreserveSpace() != xb->PreserveSpace())
    std::abort();
  const int32_t na = A.Attributes() ? A.Attributes()->Count() : 0;
  const int32_t nb = B.Attributes() ? B.Attributes()->Count() : 0;
  if (na != nb) std::abort();
  for (int32_t i = 0; i < na; ++i) {
    const THtAttribute& x = A.Attributes()->List()[size_t(i)];
    const THtAttribute& y = B.Attributes()->List()[size_t(i)];
    if (x.Name != y.Name || x.Value != y.Value) std::abort();
  }
  if (A.Count() != B.Count()) std::abort();
  for (int32_t i = 0; i < A.Count(); ++i) {
    const THtNode* ca = A.ChildNodeList()->Items()[size_t(i)];
    const THtNode* cb = B.ChildNodeList()->Items()[size_t(i)];
    if (ca->Parent() != &A || cb->Parent() != &B) std::abort();
    Same(*ca, *cb);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr THtmlEncoding kEncodings[] = {THtmlEncoding::heDefault, THtmlEncoding::heUTF8,
                                                 THtmlEncoding::heUTF16, THtmlEncoding::heANSI};
  const THtmlEncoding encoding = kEncodings[data[0] % 4];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  THtXMLNode direct, decoded;
  const std::string a = Outcome([&] { direct.LoadFromJSONBytes(bytes, encoding); });
  const std::string b = Outcome([&] {
    decoded.LoadFromJSON(bytes.size() < 3 ? DecodeTextBytes(bytes)
                                          : THtXMLNode::StreamtoText(bytes, encoding));
  });
  if (a != b) std::abort();
  Same(direct, decoded);
  return 0;
}
