// What the element layer needs of scripting and events: the document's script
// adapter, the mouse event being handled, queued element events and listeners.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/string.h"
#include "core/values/variant.h"

namespace ht {

class TElement;

// A script's handler object, opaque to the element layer (not owned; the script
// adapter knows what it is).
using THtScriptObject = const void*;

struct THtEventListener {
  String Event;
  THtScriptObject Handler = nullptr;
};

// Runs the scripts of a document.
class THtScriptAdapter {
 public:
  virtual ~THtScriptAdapter() = default;
  // Runs Code as the handler of Event on Element.
  virtual void Run(TElement* Element, StringView Event, StringView Code) = 0;
  // Calls a listener's handler object without arguments.
  virtual void RunFunction(TElement* Element, THtScriptObject Handler) = 0;
  // Adds a script of the document: its code (for a "src", the text behind it).
  virtual void AddScript(StringView Script, StringView ScriptType) = 0;
  // Calls the script function named Func with Params on behalf of Element; its
  // result. Null from an adapter that calls no named functions.
  virtual Variant RunFunction(TElement* Element, StringView Func, std::vector<Variant> Params) {
    (void)Element;
    (void)Func;
    (void)Params;
    return Variant::Null();
  }
};

// The mouse event being handled by the document.
struct THtMouseEvent {
  TElement* Target = nullptr;
  float PageX = 0, PageY = 0;
  bool Stopped = false;
  void StopPropagation() noexcept { Stopped = true; }
};

// An event queued for an element.
struct THtElementEvent {
  TElement* Element = nullptr;
  String Event;
  uint32_t Shift = 0;
};

}  // namespace ht
