// The template variable store: variables, their lookup and their display text.
#include "editor/model/template_storage.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <vector>

#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "core/nodes/node_list.h"
#include "core/templates/template.h"
#include "core/xml_json/xml_node.h"
#include "platform/qt/qt_strings.h"

namespace ht {

namespace {

std::unique_ptr<THtXMLNode> EmptyVars() { return THtXMLNode::Create(u"<varibles/>"); }

// The registry holds lower-cased names: a name written otherwise is not one.
bool IsRegisteredFunction(StringView Name) {
  if (Name.empty()) return false;
  for (const String& caption : TemplateFunctionNames())
    if (AsciiLower(caption) == Name) return true;
  return false;
}

}  // namespace

THtTemplateStorage::THtTemplateStorage(THtmlEditor* AEditor)
    : fEditor(AEditor), fVars(EmptyVars()) {}

THtTemplateStorage::~THtTemplateStorage() = default;

// Destroys the old tree, so node pointers from FindVariable, and those held by the actions of
// CreateMenu, must not be used after it.
void THtTemplateStorage::Clear() { fVars = EmptyVars(); }

void THtTemplateStorage::RegisterVariable(std::unique_ptr<THtXMLNode> AData) {
  // The tree takes ownership of the node; null is ignored.
  if (AData) fVars->AddNode(std::move(AData));
}

THtXMLNode* THtTemplateStorage::FindVariable(StringView AName) const {
  // With no "(" the find gives npos and the whole name stays. "order.number(x)" is cut to
  // "order.number" and looked up as the path "order/number".
  String path(AName.substr(0, AName.find(u'(')));
  std::replace(path.begin(), path.end(), u'.', u'/');
  if (path.empty()) return nullptr;
  try {
    const std::shared_ptr<IHtNodeList> found = fVars->XPath(path, true);
    return found ? dynamic_cast<THtXMLNode*>(found->FirstNode()) : nullptr;
  } catch (const Exception&) {
    // A name that is no path names no variable.
    return nullptr;
  }
}

void THtTemplateStorage::CreateMenu(QMenu* AMenu) const {
  if (!AMenu) return;
  // Cleared first, so filling the same menu again leaves no duplicates.
  AMenu->clear();
  for (int32_t i = 0; i < fVars->Count(); ++i) {
    THtNode* v = fVars->GetNode(i);
    if (v->Tag().empty()) continue;
    auto* a = new QAction(ToQString(v->GetAttribute(u"caption")), AMenu);
    a->setData(QVariant::fromValue(static_cast<void*>(v)));
    AMenu->addAction(a);
  }
}

THtXMLNode* THtTemplateStorage::VariableOf(const QAction* Action) {
  return Action ? static_cast<THtXMLNode*>(Action->data().value<void*>()) : nullptr;
}

String THtTemplateStorage::DisplayText(StringView Expression, THtTemplateMode Mode) const {
  String e(Expression), prefix;
  int32_t opened = 0;
  // Peels the leading sections: "{{#upper}}{{order.number}}{{/upper}}" leaves
  // "{{order.number}}{{/upper}}" and, if "upper" is registered, the prefix "upper(". A section
  // with an unregistered name is peeled too but adds nothing to the text.
  while (e.starts_with(u"{{#")) {
    e.erase(0, 3);
    const size_t close = e.find(u"}}");
    const String name = e.substr(0, close);
    // An unclosed section takes the rest with it, so the loop ends, no variable is looked up and
    // the expression comes back unchanged.
    e.erase(0, close == String::npos ? String::npos : close + 2);
    if (IsRegisteredFunction(name)) {
      prefix += name + u"(";
      ++opened;
    }
  }
  String text;
  if (e.size() > 2) {
    // The search starts after the opening braces and stops at the first "}}", so closing sections
    // behind the variable play no part.
    const size_t close = e.find(u"}}", 2);
    const THtXMLNode* v = FindVariable(StringView(e).substr(2, close == String::npos ? String::npos : close - 2));
    if (v && Mode == THtTemplateMode::htmValue) {
      text = v->GetAttribute(u"sample");
    } else if (v) {
      // From the variable up to the root, outermost first.
      std::vector<String> parts;
      // The root is left out: for "order.number" this collects "number", then "order", and the
      // reverse loop joins them with a dot.
      for (const THtNode* n = v; n && n != fVars.get(); n = n->Parent())
        parts.push_back(Mode == THtTemplateMode::htmName ? n->Tag() : n->GetAttribute(u"caption"));
      for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        text += (it == parts.rbegin() ? u"" : u".") + *it;
    }
  }
  // Tested before the prefix is added, so an unknown variable or an empty sample never shows as a
  // bare "upper()".
  if (text.empty()) return String(Expression);
  return prefix + text + String(size_t(opened), u')');
}

}  // namespace ht
