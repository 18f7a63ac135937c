// The UTF-8 reader of XML against the general reader: for any bytes the UTF-8
// reader accepts, the general reader (StreamtoText, then LoadFromString) builds the
// same tree, node for node, and the saved forms are equal; bytes it hands over leave
// the node untouched. Each input is also tried as the internal subset of a document
// type declaration, where the UTF-8 reader must read only what leaves no trace in
// the general reader's tree.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "core/xml_json/xml_node.h"
#include "core/xml_json/xml_utf8_reader.h"

using namespace ht;

namespace {

// Everything a node holds, in document order: class, kind, tag, own content,
// attributes in list order, marks, trailing blanks and child counts; then the
// processing instructions and the prolog.
String Dump(const THtXMLNode& Root) {
  String out;
  for (const THtNode* n = &Root; n; n = n->NextNode()) {
    const auto* x = dynamic_cast<const THtXMLNode*>(n);
    out += String(n->ClassType().Name) + u" " + IntToStr(int32_t(n->TagType)) + u" <" + n->Tag() +
           u"> [" + n->Content() + u"] " + IntToStr(n->Count()) + u" " +
           (x && x->PreserveSpace() ? u"p" : u"-");
    if (x && x->TrailingBlanks() > 0) out += u" t" + IntToStr(int64_t(x->TrailingBlanks()));
    if (const THtAttributes* a = n->Attributes())
      for (int32_t i = 0; i < a->Count(); ++i)
        out += u" " + a->GetName(i) + u"=[" + a->GetValue(i) + u"]";
    out += u"\n";
  }
  if (const auto* pis = Root.ProcessingInstructins())
    for (const String& pi : *pis) out += u"<?" + pi + u"?>\n";
  if (const auto* items = Root.Prolog())
    for (const TXMLPrologItem& i : *items)
      out += (i.AfterRoot ? u"after " : u"before ") + IntToStr(int32_t(i.Kind)) + u" " +
             IntToStr(i.PIsBefore) + u" [" + i.Text + u"]\n";
  return out;
}

bool IsEmpty(const THtXMLNode& n) {
  return n.Tag().empty() && n.Content().empty() && n.Count() == 0 &&
         (!n.Attributes() || n.Attributes()->Count() == 0) && !n.ProcessingInstructins() &&
         !n.Prolog() && n.TagType == THTMLTokenType::htUnknown && !n.PreserveSpace();
}

void Check(std::string_view Bytes, THtmlEncoding Encoding) {
  THtXMLNode fast;
  if (!ReadUtf8XML(fast, Bytes, Encoding)) {
    if (!IsEmpty(fast)) std::abort();
    return;
  }
  // The general reader must read what the UTF-8 reader accepted, without error.
  THtXMLNode general;
  general.LoadFromString(THtXMLNode::StreamtoText(Bytes, Encoding));
  if (Dump(fast) != Dump(general)) std::abort();
  if (fast.Code() != general.Code() || fast.UTF8Code(true) != general.UTF8Code(true)) std::abort();
  // The bytes entry point takes the same way.
  THtXMLNode loaded;
  loaded.LoadFromBytes(Bytes, Encoding);
  if (Dump(loaded) != Dump(general)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes, THtmlEncoding::heDefault);
  Check(bytes, THtmlEncoding::heUTF8);
  const std::string subset = "<!DOCTYPE r [" + std::string(bytes) + "]><r>t</r>";
  Check(subset, THtmlEncoding::heDefault);
  return 0;
}
