/*
 * Implements THtmlNode's attribute setters, its two ways of numbering nodes and the process-wide
 * theme-colour provider. Both numberings follow NextNode order, but they start at different nodes
 * and skip different ones, so their results need not agree.
 */
#include "core/html_node.h"

#include <atomic>

namespace ht {

namespace {
std::atomic<THtThemeColorProc> gThemeColorPrc{&SysThemeColor};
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
    // Reached only when attributes exist, so clearing the class of a node without any changes
    // nothing.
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
  if (HasClass(CSSClass))
    RemoveClass(CSSClass);
  else
    AddClass(CSSClass);
}

int32_t THtmlNode::AbsoluteTagIndex() const noexcept {
  const THtNode* root = Root();
  int32_t r = 0;
  for (const THtNode* n = root; n; n = n->NextNode()) {
    // The root never counts, even with a tag: it gives 0, the first tagged node after it 1. An
    // untagged node gets the number of the last tagged one before it.
    if (n != root && !n->Tag().empty()) ++r;
    if (n == this) break;
  }
  return r;
}

void THtmlNode::EnumerateElements() {
  int32_t counter = 0;
  for (THtNode* n = this; n; n = n->NextNode()) {
    // Skipped nodes use up no number: element, comment, element get 0 and 1.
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
  // Null brings back SysThemeColor, so ThemeColorPrc never returns null.
  gThemeColorPrc.store(Proc ? Proc : &SysThemeColor, std::memory_order_release);
}

THtThemeColorProc THtmlNode::ThemeColorPrc() noexcept {
  return gThemeColorPrc.load(std::memory_order_acquire);
}

}  // namespace ht
