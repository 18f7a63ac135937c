// Script functions as handlers of host events.
//
// A script assigns a function to an event property or field of a host object
// (btn.OnClick := @Click); the adapter is chosen by the event type's name:
// TNotifyEvent, TCloseQueryEvent, TMouseEvent and TMouseMoveEvent (hosts bind a
// TMouseWheelEvent themselves, with TScriptFunc::AsMouseWheel). Null, nil and the
// Integer 0 clear the event. An installed handler holds checked handles of the
// function and its program, and does nothing once either is gone; it runs under
// the program's RunLock.
#pragma once

#include "core/values/reflect.h"
#include "core/values/variant.h"

namespace ht {

enum class TEventAssign : uint8_t {
  eaSet,          // out holds the handler (or the empty callable that clears)
  eaIgnore,       // a value that neither installs nor clears: nothing happens
  eaUnsupported,  // a function for an event type without an adapter
};

// The value an event member of `type` (tkMethod) takes for a script value.
TEventAssign EventHandlerFor(const ReflectType* type, const Variant& value, ReflectValue& out);

}  // namespace ht
