/*
 * Wraps script functions as host event callables. EventHandlerFor resolves the script value,
 * chooses an adapter by the event type's name and hands the callable back in out. The callable
 * holds its own copy of THtEventTarget, packs the host's arguments into Variants in declaration
 * order and calls Fire, which checks that program and function still exist before it runs the
 * function under RunLock. Handlers with a var parameter copy it back from the last argument if
 * Fire ran.
 */
#include "script/script_event_adapters.h"

#include <memory>
#include <mutex>
#include <vector>

#include "script/script_objects.h"
#include "script/script_parser.h"

namespace ht {

namespace {

// What an installed handler holds: checked handles of the function and of its
// program, never the bare pointers alone.
struct THtEventTarget {
  ObjectHandle Func;
  THtScriptParser* Program = nullptr;
  // Weak, so an installed handler does not prolong the token's life.
  std::weak_ptr<const bool> Alive;

  // f must not be null, since its Owner is read here; a null Owner is accepted and makes Fire
  // return false.
  explicit THtEventTarget(TScriptFunc* f) : Func(ScriptObjects::HandleOf(f)), Program(f->Owner) {
    if (Program) Alive = Program->LifeToken();
  }

  // Runs the function with args; false (nothing ran) when the function or its
  // program is gone. With byRef the var parameters come back into args.
  bool Fire(std::vector<Variant>& args, bool byRef) const {
    if (!Program) return false;
    // Program is a raw pointer, so the token has to lock before anything reads through it.
    const std::shared_ptr<const bool> alive = Alive.lock();
    if (!alive) return false;
    TScriptFunc* f = ScriptObjects::Resolve(Func).As<TScriptFunc>();
    if (!f || f->Owner != Program) return false;
    // The mutex is recursive, so a handler that triggers another event of the same program on the
    // same thread can enter again.
    std::lock_guard<std::recursive_mutex> running(Program->RunLock);
    if (byRef)
      Program->RunVarFunction(f, args);
    else
      Program->RunFunction(f, args);
    return true;
  }
};

Variant SenderValue(const ReflectObject& sender) {
  return ObjecttoVariant(sender);
}

Variant ShiftValue(TShiftState shift) {
  return Variant(uint16_t(shift.toBits() & 0xFFFF));
}

}  // namespace

TNotifyEvent TScriptFunc::AsNotifyEvent() {
  return [t = THtEventTarget(this)](ReflectObject sender) {
    std::vector<Variant> args{SenderValue(sender)};
    t.Fire(args, false);
  };
}

TCloseQueryEvent TScriptFunc::AsCloseQueryEvent() {
  return [t = THtEventTarget(this)](ReflectObject sender, bool& canClose) {
    std::vector<Variant> args{SenderValue(sender), Variant(canClose)};
    // If nothing ran, the host's own canClose stays as it was.
    if (t.Fire(args, true)) canClose = args.back().AsBoolean();
  };
}

TMouseEvent TScriptFunc::AsMouseDown() {
  return [t = THtEventTarget(this)](ReflectObject sender, TMouseButton button, TShiftState shift,
                                    int32_t x, int32_t y) {
    std::vector<Variant> args{SenderValue(sender), Variant(uint8_t(button)), ShiftValue(shift),
                              Variant(x), Variant(y)};
    t.Fire(args, false);
  };
}

TMouseMoveEvent TScriptFunc::AsMouseMove() {
  return [t = THtEventTarget(this)](ReflectObject sender, TShiftState shift, int32_t x, int32_t y) {
    std::vector<Variant> args{SenderValue(sender), ShiftValue(shift), Variant(x), Variant(y)};
    t.Fire(args, false);
  };
}

TMouseWheelEvent TScriptFunc::AsMouseWheel() {
  return [t = THtEventTarget(this)](ReflectObject sender, TShiftState shift, int32_t wheelDelta,
                                    TPoint mousePos, bool& handled) {
    // handled must stay the last argument, because args.back() is what goes back to the host.
    std::vector<Variant> args{SenderValue(sender), ShiftValue(shift),   Variant(wheelDelta),
                              Variant(mousePos.X), Variant(mousePos.Y), Variant(handled)};
    if (t.Fire(args, true)) handled = args.back().AsBoolean();
  };
}

TEventAssign EventHandlerFor(const ReflectType* type, const Variant& value, ReflectValue& out) {
  TScriptFunc* f = nullptr;
  if (value.VarType() == varObject) {
    const ReflectObject obj = ScriptObjects::Resolve(value.AsObject());
    // A handle that resolves to nil falls through and clears the event, while a live object that
    // is not a script function is ignored.
    if (!obj.IsNil()) {
      f = obj.As<TScriptFunc>();
      if (!f) return TEventAssign::eaIgnore;
    }
  } else if (!value.IsEmptyOrNull() && !(value.IsOrdinal() && value.AsInt64() == 0)) {
    return TEventAssign::eaIgnore;
  }
  if (!f) {
    out = ReflectValue::Method(type, nullptr);
    return TEventAssign::eaSet;
  }
  const String& name = type->Name;
  if (name == u"TNotifyEvent")
    out = ReflectValue::From(f->AsNotifyEvent());
  else if (name == u"TCloseQueryEvent")
    out = ReflectValue::From(f->AsCloseQueryEvent());
  else if (name == u"TMouseEvent")
    out = ReflectValue::From(f->AsMouseDown());
  else if (name == u"TMouseMoveEvent")
    out = ReflectValue::From(f->AsMouseMove());
  else
    return TEventAssign::eaUnsupported;
  return TEventAssign::eaSet;
}

}  // namespace ht
