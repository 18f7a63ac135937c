// Placeholders for the HTML tree builder and serialisers of THtmlNode, which live in
// their own files. Each raises EInvalidOperation until its real definition replaces
// it; remove a placeholder together with adding the definition.
#include "core/html_node.h"

namespace ht {

namespace {
[[noreturn]] void NotAvailable(const char16_t* What) {
  throw EInvalidOperation(String(What) + u" is not available");
}
}  // namespace

String THtmlNode::GetInnerHTML() {
  NotAvailable(u"HTML writing");
}
String THtmlNode::GetOuterHTML() {
  NotAvailable(u"HTML writing");
}
String THtmlNode::GetInnerText() {
  NotAvailable(u"Text extraction");
}
String THtmlNode::GetRawInnerText() {
  NotAvailable(u"Text extraction");
}
void THtmlNode::FastInnerHTML(TFastString&) {
  NotAvailable(u"HTML writing");
}
void THtmlNode::FastInnerText(TFastString&) {
  NotAvailable(u"Text extraction");
}
void THtmlNode::FastFormattedHTML(TFastString&, int32_t, int32_t, bool&) {
  NotAvailable(u"HTML writing");
}
String THtmlNode::HTMLtoText(StringView) {
  NotAvailable(u"Text extraction");
}

}  // namespace ht
