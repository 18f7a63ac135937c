// Placeholders for the parts of THtXMLNode that stand on the XML pull parser and the
// XPath evaluator. Each raises EInvalidOperation until its real definition replaces
// it; remove a placeholder together with adding the definition.
#include "core/xml_node.h"

namespace ht {

namespace {
[[noreturn]] void NotAvailable(const char16_t* What) {
  throw EInvalidOperation(String(What) + u" is not available");
}
}  // namespace

void THtXMLNode::LoadFromString(StringView) {
  NotAvailable(u"XML reading");
}
void THtXMLNode::ParseElement(THtmlParser&) {
  NotAvailable(u"XML reading");
}
String THtXMLNode::GetPIAttribute(StringView, StringView) const {
  return String();
}
void THtXMLNode::XPathSet(StringView, StringView) {
  NotAvailable(u"XPath");
}
String THtXMLNode::GetNode1(StringView) const {
  NotAvailable(u"XPath");
}

}  // namespace ht
