// The event types host classes and controls share: notify, close-query and mouse
// events, with the mouse button and the shift state they pass.
//
// Each event is a std::function known to reflection under its own type name
// ("TNotifyEvent", "TCloseQueryEvent", "TMouseEvent", "TMouseMoveEvent",
// "TMouseWheelEvent"), so that whoever binds a handler by reflection (scripts)
// can tell the events apart by that name. The sender is any reflected object.
// By-reference arguments (CanClose, Handled) come back from the handler.
#pragma once

#include <cstdint>
#include <functional>

#include "core/base/enum_names.h"
#include "core/base/enum_set.h"
#include "core/base/geometry.h"
#include "core/values/reflect.h"

namespace ht {

enum class TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// The modifier keys and mouse buttons held during an input event; a set of 16 bits
// whose bit n is the member of ordinal n.
enum class TShiftStateItem : uint8_t {
  ssShift,
  ssAlt,
  ssCtrl,
  ssLeft,
  ssRight,
  ssMiddle,
  ssDouble,
  ssTouch,
  ssPen,
  ssCommand,
  ssHorizontal
};
using TShiftState = EnumSet<TShiftStateItem, 16>;

using TNotifyEvent = std::function<void(ReflectObject Sender)>;
using TCloseQueryEvent = std::function<void(ReflectObject Sender, bool& CanClose)>;
using TMouseEvent = std::function<void(ReflectObject Sender, TMouseButton Button, TShiftState Shift,
                                       int32_t X, int32_t Y)>;
using TMouseMoveEvent =
    std::function<void(ReflectObject Sender, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseWheelEvent = std::function<void(ReflectObject Sender, TShiftState Shift,
                                            int32_t WheelDelta, TPoint MousePos, bool& Handled)>;

}  // namespace ht

HT_ENUM_NAMES(ht::TMouseButton, u"mbLeft", u"mbRight", u"mbMiddle");
HT_ENUM_NAMES(ht::TShiftStateItem, u"ssShift", u"ssAlt", u"ssCtrl", u"ssLeft", u"ssRight",
              u"ssMiddle", u"ssDouble", u"ssTouch", u"ssPen", u"ssCommand", u"ssHorizontal");
HT_REFLECT_ENUM(ht::TMouseButton);
HT_REFLECT_ENUM_SET(ht::TShiftStateItem, TShiftState);
HT_REFLECT_RECORD(ht::TPoint) {
  c.Field(u"X", &ht::TPoint::X);
  c.Field(u"Y", &ht::TPoint::Y);
}
HT_REFLECT_TYPE_NAME(ht::TNotifyEvent, u"TNotifyEvent");
HT_REFLECT_TYPE_NAME(ht::TCloseQueryEvent, u"TCloseQueryEvent");
HT_REFLECT_TYPE_NAME(ht::TMouseEvent, u"TMouseEvent");
HT_REFLECT_TYPE_NAME(ht::TMouseMoveEvent, u"TMouseMoveEvent");
HT_REFLECT_TYPE_NAME(ht::TMouseWheelEvent, u"TMouseWheelEvent");
