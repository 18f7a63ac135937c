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

// Shift-state bits of mouse input: bit n is the n-th state of ssShift, ssAlt,
// ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen, ssCommand.
enum THtShiftBit : uint32_t {
  ssShift = 1u << 0,
  ssAlt = 1u << 1,
  ssCtrl = 1u << 2,
  ssLeft = 1u << 3,
  ssRight = 1u << 4,
  ssMiddle = 1u << 5,
  ssDouble = 1u << 6,
  ssTouch = 1u << 7,
  ssPen = 1u << 8,
  ssCommand = 1u << 9,
};

// The mouse event being handled by the document.
struct THtMouseEvent {
  // 0 none, 1 left, 2 middle, 3 right: set for each dispatched element event.
  int32_t Button = 0;
  // The point in document pixels (rounded by the document's entry points) and
  // in view-port pixels as the host gave it.
  float PageX = 0, PageY = 0;
  int32_t ClientX = 0, ClientY = 0;
  TElement* Target = nullptr;
  bool Stopped = false;
  // The shift state of the element event being dispatched.
  uint32_t Shift = 0;
  // The rest of the dispatch batch is skipped, and immediate events do not run.
  void StopPropagation() noexcept { Stopped = true; }
};

// An event queued for an element: the element, the mouse event's target when it
// was queued, the event name and the shift state.
struct THtElementEvent {
  TElement* Element = nullptr;
  TElement* Target = nullptr;
  String Event;
  uint32_t Shift = 0;
};

}  // namespace ht
