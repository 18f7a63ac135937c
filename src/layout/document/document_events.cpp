// The document's side of element events: the dispatch of the queue, clicks,
// hover enter and exit.
#include "core/base/string.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"

namespace ht {

THtScriptAdapter* THtDocument::EnsureScriptAdapter() {
  if (FScriptAdapter || !FConfig->Started()) return FScriptAdapter;
  if (const THtScriptAdapterClass make = FConfig->Global().ScriptAdapterClass()) {
    FOwnedScriptAdapter = make();
    FScriptAdapter = FOwnedScriptAdapter.get();
  }
  return FScriptAdapter;
}

void THtDocument::SetScriptAdapter(THtScriptAdapter* Value) {
  // Writing back the adapter the document owns keeps it (freeing it would leave
  // Value dangling).
  if (Value && Value == FOwnedScriptAdapter.get()) return;
  // Cleared before the old adapter goes, so that nothing its destructor reaches
  // finds it.
  FScriptAdapter = Value;
  std::unique_ptr<THtScriptAdapter> old = std::move(FOwnedScriptAdapter);
  old.reset();
}

void THtDocument::ClearElementsEvents() {
  std::lock_guard<std::recursive_mutex> g(EventLock);
  ElementEvents.clear();
}

void THtDocument::DoOnClick(TElement* Sender, uint32_t Shift) {
  Sender->RunEvent(u"click", Shift);
  if (Shift & ssDouble) Sender->RunEvent(u"dblclick", Shift);
}

void THtDocument::ProcessElementEvents() {
  if (DispatchingEvents) return;
  {
    std::lock_guard<std::recursive_mutex> g(EventLock);
    if (ElementEvents.empty()) return;
  }
  // The adapter is made on the first batch (one for the document's life).
  // Without one nothing runs, and the queue is dropped: nothing would ever take
  // the events, and every mouse step adds some.
  if (!EnsureScriptAdapter()) {
    ClearElementsEvents();
    return;
  }
  {
    std::lock_guard<std::recursive_mutex> g(EventLock);
    FDispatchedEvents.swap(ElementEvents);
    ElementEvents.clear();
  }
  DispatchingEvents = true;
  struct Done {
    THtDocument& D;
    ~Done() {
      std::lock_guard<std::recursive_mutex> g(D.EventLock);
      D.FDispatchedEvents.clear();
      D.DispatchingEvents = false;
    }
  } done{*this};
  // By index, and the element looked up again after each handler: a handler may
  // free elements of the batch (they are cleared in it).
  for (size_t i = 0; i < FDispatchedEvents.size() && !Event.Stopped; ++i) {
    TElement* e = FDispatchedEvents[i].Element;
    if (!e) continue;
    const String name = FDispatchedEvents[i].Event;
    const uint32_t shift = FDispatchedEvents[i].Shift;
    if (name == u"click" && e->Tag() == u"a") Event.StopPropagation();
    if (e->HasAttribute(u"disabled") && !SameTextAscii(e->GetAttribute(u"disabled"), u"false"))
      continue;
    Event.Button = (shift & ssLeft) ? 1 : (shift & ssRight) ? 3 : (shift & ssMiddle) ? 2 : 0;
    Event.Shift = shift;
    Event.Target = FDispatchedEvents[i].Target;
    // The adapter is read again for every call: a handler may replace it.
    // Elements without attributes have no handler code (the common case: no
    // name to build, no lookup).
    if (const THtAttributes* attrs = e->Attributes(); attrs && attrs->Count() > 0) {
      const String code = e->GetAttribute(u"on" + name);
      if (!code.empty())
        if (THtScriptAdapter* a = EnsureScriptAdapter()) a->Run(e, name, code);
      if (!(e = FDispatchedEvents[i].Element)) continue;
    }
    if (const auto* listeners = e->EventListeners())
      for (const THtEventListener& l : *listeners)
        if (l.Event == name) {
          if (THtScriptAdapter* a = EnsureScriptAdapter()) a->RunFunction(e, l.Handler);
          break;
        }
    if (!(e = FDispatchedEvents[i].Element)) continue;
    if ((name == u"click" || name == u"dblclick") && OnClick) OnClick(e);
  }
}

void THtDocument::DoElementEnter(TElement* Sender) {
  if (OnElementEnter) OnElementEnter(Sender);
  Sender->RunEvent(u"mouseover");
}

void THtDocument::DoElementExit(TElement* Sender) {
  if (OnElementExit) OnElementExit(Sender);
  Sender->RunEvent(u"mouseout");
}

void THtDocument::UpdateHover(TElement* Target, uint32_t State) {
  // Restyles the outermost element whose :hover changed in a walk and its next
  // sibling that is not a text run (sibling selectors such as a:hover + b).
  const auto restyle = [this](TElement* Last) {
    if (!Last || !Changed) return;
    if (Last->IsText() && Last->Parent()) Last = Last->Parent();
    TElement* next = Last->Next();
    while (next && next->IsText()) next = next->Next();
    Last->RecalcStyle();
    if (next) next->RecalcStyle();
    Changed = false;
  };
  const auto contains = [](const TElement* A, const TElement* E) {
    for (; E; E = E->Parent())
      if (E == A) return true;
    return false;
  };
  // Leave: from the old hover element up to the first that is (or holds) the target.
  TElement* last = nullptr;
  if (HoverElement && HoverElement != Target)
    for (TElement* e = HoverElement; e && !contains(e, Target); e = e->Parent()) {
      const bool hovered = e->CurrentPC().contains(TCSSPseudoClass::pcHover);
      e->MouseLeave();
      if (hovered) last = e;
    }
  restyle(last);
  // Enter: the target and its ancestors up to the document.
  last = nullptr;
  for (TElement* e = Target; e; e = e->Parent()) {
    e->RunEvent(u"mousemove", State);
    if (!e->CurrentPC().contains(TCSSPseudoClass::pcHover)) {
      e->MouseEnter();
      if (e->CurrentPC().contains(TCSSPseudoClass::pcHover)) last = e;
    }
  }
  restyle(last);
  HoverElement = Target;
}

}  // namespace ht
