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

void THtmlNode::InternalParse(THtmlParser&) {
  NotAvailable(u"HTML parsing");
}
void THtmlNode::SetInnerHTML(StringView) {
  NotAvailable(u"HTML parsing");
}
void THtmlNode::SetOuterHTML(StringView) {
  NotAvailable(u"HTML parsing");
}
THtmlNode* THtmlNode::FindImpliedClose(StringView, THtmlNode*) {
  NotAvailable(u"HTML parsing");
}
void THtmlNode::SetInnerText(StringView) {
  NotAvailable(u"HTML parsing");
}
void THtmlNode::Parse(StringView) {
  NotAvailable(u"HTML parsing");
}
void THtmlNode::ParseAttributes(THtmlParser&) {
  NotAvailable(u"HTML parsing");
}
void THtmlNode::ParseAttributes(StringView) {
  NotAvailable(u"HTML parsing");
}
void THtmlNode::MoveChildrentoParent(bool) {
  NotAvailable(u"HTML tree editing");
}
THtmlNode* THtmlNode::AddHTML(StringView) {
  NotAvailable(u"HTML parsing");
}
void THtmlNode::MoveChildrento(THtmlNode*, int32_t) {
  NotAvailable(u"HTML tree editing");
}
void THtmlNode::MoveNode(THtmlNode*, THtmlNode*) {
  NotAvailable(u"HTML tree editing");
}

}  // namespace ht
