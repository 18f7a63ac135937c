/*
 * Installs, during static initialisation, the table of functions through which the node list
 * reaches HTML operations; each entry checks the node's class first and reports whether it
 * applied. The rest is default behaviour of HTML nodes: class and style texts are kept as
 * attributes, while the class hooks do nothing until a subclass overrides them. Two walks count
 * tagged nodes in document order, and one atomic pointer, shared by all threads, holds the
 * system-colour provider.
 */
#include "core/html/html_node.h"

#include <atomic>

namespace ht {

namespace {
std::atomic<THtThemeColorProc> gThemeColorPrc{&SysThemeColor};

// The node list's operations on HTML nodes.
template <void (THtmlNode::*Op)(StringView)>
bool ApplyToHtml(THtNode* Node, StringView Value) {
  // A node of another class gives nullptr, stays untouched and is reported as false.
  auto* h = dynamic_cast<THtmlNode*>(Node);
  if (h) (h->*Op)(Value);
  return h != nullptr;
}

// Each node of the list parses its own copy of the text.
bool SetInnerHTMLOf(THtNode* Node, StringView Html) {
  auto* h = dynamic_cast<THtmlNode*>(Node);
  if (h) h->SetInnerHTML(String(Html));
  return h != nullptr;
}

// Html keeps its old text when the answer is false, so test the result before using it.
bool GetInnerHTMLOf(THtNode* Node, String& Html) {
  auto* h = dynamic_cast<THtmlNode*>(Node);
  if (h) Html = h->GetInnerHTML();
  return h != nullptr;
}

bool GetInnerTextOf(THtNode* Node, String& Text) {
  auto* h = dynamic_cast<THtmlNode*>(Node);
  if (h) Text = h->GetInnerText();
  return h != nullptr;
}

constexpr THtmlNodeListOps kNodeListOps{&ApplyToHtml<&THtmlNode::AddClass>,
                                        &ApplyToHtml<&THtmlNode::RemoveClass>,
                                        &ApplyToHtml<&THtmlNode::ToggleClass>,
                                        &ApplyToHtml<&THtmlNode::CSS>,
                                        &GetInnerHTMLOf,
                                        &SetInnerHTMLOf,
                                        &GetInnerTextOf};
// Installed with this file, which every program that makes an HTML node links.
[[maybe_unused]] const bool kNodeListOpsInstalled = (SetHtmlNodeListOps(&kNodeListOps), true);
}  // namespace

HT_NODE_CLASS_IMPL(THtmlNode, THtNode)

THtmlNode::THtmlNode(StringView ATag) {
  SetTag(ATag);
  if (!ATag.empty()) TagType = THTMLTokenType::htIdent;
}

void THtmlNode::AfterParse() {}

void THtmlNode::SetStyleClass(StringView Value) {
  if (!Value.empty()) {
    SetAttribute(u"class", String(Value));
  } else if (FAttributes) {
    FAttributes->ClearAttr(u"class");
  }
}

void THtmlNode::SetSelfStyle(StringView Value) {
  SetAttribute(u"style", String(Value));
}

bool THtmlNode::QuirksMode() {
  return true;
}

void THtmlNode::CSS(StringView) {}
void THtmlNode::AddClass(StringView) {}
void THtmlNode::RemoveClass(StringView) {}
bool THtmlNode::HasClass(StringView) {
  return false;
}

void THtmlNode::ToggleClass(StringView CSSClass) {
  // Both calls are virtual; with the empty hooks here HasClass is false and AddClass changes
  // nothing.
  if (HasClass(CSSClass))
    RemoveClass(CSSClass);
  else
    AddClass(CSSClass);
}

int32_t THtmlNode::AbsoluteTagIndex() const noexcept {
  const THtNode* root = Root();
  int32_t r = 0;
  for (const THtNode* n = root; n; n = n->NextNode()) {
    // For root, text, body the body gets 1, as the text node has no tag.
    if (n != root && !n->Tag().empty()) ++r;
    if (n == this) break;
  }
  return r;
}

void THtmlNode::EnumerateElements() {
  int32_t counter = 0;
  for (THtNode* n = this; n; n = n->NextNode()) {
    // Skipped nodes use up no number: p, comment, b gives 0 and 1. AbsoluteTagIndex does count
    // tagged comments, so the two can differ.
    if (n->Tag().empty() || n->TagType == THTMLTokenType::htComment ||
        n->TagType == THTMLTokenType::htDirective)
      continue;
    const String number = IntToStr(counter);
    n->SetAttr(u"_id", number);
    if (SameTextAscii(n->Tag(), u"datapacket") && n->GetAttribute(u"id").empty())
      n->SetAttr(u"id", number);
    ++counter;
  }
}

void THtmlNode::SetThemeColorPrc(THtThemeColorProc Proc) noexcept {
  // Release pairs with the acquire in ThemeColorPrc: a thread that sees the new provider also sees
  // what was written before its installation.
  gThemeColorPrc.store(Proc ? Proc : &SysThemeColor, std::memory_order_release);
}

THtThemeColorProc THtmlNode::ThemeColorPrc() noexcept {
  return gThemeColorPrc.load(std::memory_order_acquire);
}

}  // namespace ht
