// Outside XML into node trees: no crash, only the reader's own errors, bounded
// nesting, every tree that reads is written as valid UTF-8 and its saved forms read
// back to the same tree; copies are faithful and paths can be set.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base/exception.h"
#include "core/base/str_utils.h"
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

// The two trees hold the same nodes: tag, kind, own content, attributes in order and
// children, in document order. With Layout false, blank own content of an element
// with children and without xml:space="preserve" is not compared (the compact
// UTF-16 form leaves it out).
bool SameTree(const THtNode* a, const THtNode* b, bool Layout) {
  const auto content = [Layout](const THtNode* n) -> String {
    const auto* x = dynamic_cast<const THtXMLNode*>(n);
    if (!Layout && !n->Tag().empty() && n->Count() > 0 && !(x && x->PreserveSpace()) &&
        BlankString(n->Content()))
      return String();
    return n->Content().ToString();
  };
  for (; a || b; a = a->NextNode(), b = b->NextNode()) {
    if (!a || !b) return false;
    if (a->Tag() != b->Tag() || a->TagType != b->TagType || a->Count() != b->Count() ||
        content(a) != content(b))
      return false;
    const THtAttributes* aa = a->Attributes();
    const THtAttributes* ba = b->Attributes();
    const int32_t an = aa ? aa->Count() : 0, bn = ba ? ba->Count() : 0;
    if (an != bn) return false;
    for (int32_t i = 0; i < an; ++i)
      if (aa->GetName(i) != ba->GetName(i) || aa->GetValue(i) != ba->GetValue(i)) return false;
  }
  return true;
}

// The prolog's items (WithPIs, the processing instructions among them too).
String Prolog(const THtXMLNode& N, bool WithPIs) {
  String out;
  if (const auto* items = N.Prolog())
    for (const TXMLPrologItem& i : *items)
      if (WithPIs || i.Kind != THTMLTokenType::htDirective)
        out += (i.AfterRoot ? u"after " : u"before ") + IntToStr(int32_t(i.Kind)) + u" [" + i.Text +
               u"]\n";
  return out;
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
  // What we save, we read back to the same tree: the UTF-8 form of the files
  // exactly, the compact UTF-16 form up to the layout blanks it leaves out, with
  // the processing instructions before the root.
  {
    std::unique_ptr<THtXMLNode> saved =
        Read(THtXMLNode::StreamtoText(n->UTF8Code(true), THtmlEncoding::heDefault));
    if (!saved || !SameTree(n.get(), saved.get(), true)) std::abort();
    std::unique_ptr<THtXMLNode> again = Read(code);
    if (!again || !SameTree(n.get(), again.get(), false)) std::abort();
    const auto* p1 = n->ProcessingInstructins();
    const auto* p2 = again->ProcessingInstructins();
    if ((p1 && !p1->empty()) != (p2 && !p2->empty()) || (p1 && p2 && *p1 != *p2)) std::abort();
    // The prolog reads back from both: whole from the compact UTF-16 form, without
    // its instructions from the UTF-8 form.
    if (Prolog(*n, true) != Prolog(*again, true) || Prolog(*n, false) != Prolog(*saved, false))
      std::abort();
  }
  if (n->Clone()->Code().size() > code.size()) std::abort();
  THtXMLNode copy;
  copy.Assign(n.get());
  if (copy.Clone()->Code() != n->Clone()->Code()) std::abort();
  n->XPathSet(u"//label[@barcode='1']/@qty", u"2");
  n->XPathSet(u"a/b/@c", u"d");
  return 0;
}
