// Outside XML into node trees: no crash, only the reader's own errors, bounded
// nesting, every tree that reads is written as valid UTF-8, and, when its tag and
// attribute names are XML names (the writers write names as they are), its compact
// code reads back to the same code; copies are faithful and paths can be set.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base/exception.h"
#include "core/html/html_parser.h"
#include "core/xml_json/xml_node.h"

using namespace ht;

namespace {

std::unique_ptr<THtXMLNode> Read(const String& text) {
  try {
    return THtXMLNode::Create(text);
  } catch (const EHtXML&) {
  } catch (const EHtmlParserException&) {
  }
  return nullptr;
}

bool IsNameChar(Char c, bool first) {
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' ||
      (c >= 0x80 && !IsSurrogate(c) && c != 0xA0))
    return true;
  return !first && ((c >= u'0' && c <= u'9') || c == u'-' || c == u'.');
}

bool IsName(const String& s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (!IsNameChar(s[i], i == 0)) return false;
  return !s.empty();
}

// Every tag and attribute name of the tree is an XML name.
bool PlainNames(const THtNode* root) {
  for (const THtNode* x = root; x; x = x->NextNode()) {
    if (!x->Tag().empty() && !IsName(x->Tag())) return false;
    if (const THtAttributes* a = x->Attributes())
      for (const THtAttribute& e : a->List())
        if (!IsName(e.Name)) return false;
  }
  return true;
}

int Depth(const THtNode* n) {
  int d = 0;
  for (; n; n = n->Parent()) ++d;
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  String text;
  try {
    text = THtXMLNode::StreamtoText(bytes, THtmlEncoding::heDefault);
  } catch (const EHtXML&) {
    return 0;
  }
  std::unique_ptr<THtXMLNode> n = Read(text);
  if (!n) return 0;
  for (const THtNode* x = n.get(); x; x = x->NextNode())
    if (x->Count() == 0 && Depth(x) > XMLMaxLevel + 2) std::abort();
  const String code = n->Code();
  const std::string utf8 = n->UTF8Code(true);
  if (!IsValidUtf8(utf8) || !IsValidUtf8(n->UTF8FormattedCode(true))) std::abort();
  // What we write, we read back: the compact code is a fixed point from the second
  // round on (the first round may still fold layout and stray text).
  if (PlainNames(n.get())) {
    std::unique_ptr<THtXMLNode> again = Read(code);
    if (!again) std::abort();
    const String code2 = again->Code();
    std::unique_ptr<THtXMLNode> third = Read(code2);
    if (!third || third->Code() != code2) std::abort();
  }
  if (n->Clone()->Code().size() > code.size()) std::abort();
  THtXMLNode copy;
  copy.Assign(n.get());
  if (copy.Clone()->Code() != n->Clone()->Code()) std::abort();
  n->XPathSet(u"//label[@barcode='1']/@qty", u"2");
  n->XPathSet(u"a/b/@c", u"d");
  return 0;
}
