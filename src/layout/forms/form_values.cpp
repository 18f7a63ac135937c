// The values of the document's form fields: read by name, written from
// "name=value" lines, and whether every field is valid.
#include <cstddef>
#include <utility>
#include <vector>

#include "core/base/string.h"
#include "css/css_pseudo.h"
#include "layout/document/document.h"
#include "layout/forms/base_input_element.h"

namespace ht {

HT_NODE_CLASS_IMPL(TBaseInputElement, TElement)

namespace {

bool SameName(StringView A, StringView B) {
  return SameTextAscii(A, B) || UnicodeLower(A) == UnicodeLower(B);
}

// Sets Name to Value in the list (a name compared without case); an empty value
// takes the name out.
void PutValue(std::vector<std::pair<String, String>>& L, const String& Name, const String& Value) {
  for (size_t i = 0; i < L.size(); ++i)
    if (SameName(L[i].first, Name)) {
      if (Value.empty())
        L.erase(L.begin() + std::ptrdiff_t(i));
      else
        L[i].second = Value;
      return;
    }
  if (!Value.empty()) L.emplace_back(Name, Value);
}

}  // namespace

const std::vector<std::pair<String, String>>& THtDocument::FormValues() {
  FormValuesList.clear();
  for (TElement* e = NextElement(); e; e = e->NextElement()) {
    auto* in = dynamic_cast<TBaseInputElement*>(e);
    if (!in) continue;
    const String name = e->GetAttribute(u"name");
    if (!name.empty()) PutValue(FormValuesList, name, in->Value());
  }
  return FormValuesList;
}

void THtDocument::SetFormValues(const std::vector<String>& Lines) {
  for (const String& line : Lines) {
    // A line without "=" names nothing.
    const size_t eq = line.find(u'=');
    if (eq == String::npos || eq == 0) continue;
    const String name = line.substr(0, eq);
    const String value = line.substr(eq + 1);
    // Every field of the name takes the value, an empty one too; an empty
    // value clears them.
    for (TElement* e = NextElement(); e; e = e->NextElement())
      if (auto* in = dynamic_cast<TBaseInputElement*>(e))
        if (SameName(e->GetAttribute(u"name"), name)) in->SetValue(value);
  }
  FormValues();
}

bool THtDocument::FormValid() const {
  for (TElement* e = NextElement(); e; e = e->NextElement())
    if (dynamic_cast<TBaseInputElement*>(e) && e->CurrentPC().contains(TCSSPseudoClass::pcInvalid))
      return false;
  return true;
}

}  // namespace ht
