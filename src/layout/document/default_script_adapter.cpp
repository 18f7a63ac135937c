// The default script adapter and the host's handler registry it calls.
#include "layout/document/element_events.h"

#include "layout/document/document.h"
#include "layout/document/element.h"

namespace ht {

void THtHostHandlers::RegisterHandler(StringView Name, THtHostHandler Handler) {
  if (!Handler) {
    UnregisterHandler(Name);
    return;
  }
  FHandlers[AsciiLower(Name)] = std::move(Handler);
}

void THtHostHandlers::UnregisterHandler(StringView Name) {
  FHandlers.erase(AsciiLower(Name));
}

const THtHostHandler* THtHostHandlers::FindHandler(StringView Name) const {
  const auto it = FHandlers.find(AsciiLower(Name));
  return it == FHandlers.end() ? nullptr : &it->second;
}

void THtScriptAdapter::AddScript(StringView Script, StringView ScriptType) {
  (void)Script;
  (void)ScriptType;
}

void THtScriptAdapter::OnLoad(THtDocument* ADocument) {
  (void)ADocument;
}

void THtScriptAdapter::Run(TElement* Element, StringView Event, StringView Code) {
  (void)Event;
  static constexpr StringView kPrefix = u"form.";
  if (!Element || Code.size() < kPrefix.size() ||
      !SameTextAscii(Code.substr(0, kPrefix.size()), kPrefix))
    return;
  const THtDocument* d = Element->Document();
  if (!d || !d->Control || !d->HostHandlers) return;
  const THtHostHandler* found = d->HostHandlers->FindHandler(Code.substr(kPrefix.size()));
  if (!found) return;
  // A copy: the handler may unregister itself, free the element, or replace this
  // adapter (freeing it); nothing is touched after the call.
  const THtHostHandler handler = *found;
  handler(Element);
}

void THtScriptAdapter::RegisterObject(StringView Name, const Variant& Value) {
  (void)Name;
  (void)Value;
}

void THtScriptAdapter::RunFunction(TElement* Element, THtScriptObject Handler) {
  (void)Element;
  (void)Handler;
}

Variant THtScriptAdapter::RunFunction(TElement* Element, StringView Func,
                                      std::vector<Variant> Params) {
  (void)Element;
  (void)Func;
  (void)Params;
  return Variant::Null();
}

}  // namespace ht
