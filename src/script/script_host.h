// Registering host functions, classes, objects, constants and enumerations.
//
// A host function is bound through a typed binder: its declaration text (as a
// script would write it after "function") gives the parameter and result types
// scripts see; registration checks that the C++ callable takes as many arguments,
// and every call converts the script values by the declared types:
//
//   declared type      the C++ parameter receives
//   integers           the integer value (truncated to the C++ width)
//   Byte (17)          a text gives the code of its first character
//   set (as integer)   an array argument gives a bit mask: bit (element and 31)
//   string (258)       the text; Empty and Null give ""
//   Boolean, floats    the value converted
//   class name (22)    the object (T* of a reflected class, or ReflectObject);
//                      an object of another class: "Cannot cast A to B when calling f"
//   untyped, Variant   the value itself (a ht::Variant parameter)
//
// A C++ parameter taken by non-const reference is a var parameter: its new value
// goes back into the script's variable. An object returned by a constructor or by
// a function registered with AutoFree belongs to the calling program from then on.
#pragma once

#include <functional>
#include <span>
#include <tuple>
#include <type_traits>

#include "core/base/enum_names.h"
#include "script/script_objects.h"
#include "script/script_parser.h"

namespace ht {

namespace script_binding {

template <class T>
struct Signature : Signature<decltype(&T::operator())> {};
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Result = R;
  using Args = std::tuple<A...>;
};
template <class R, class... A>
struct Signature<R(A...)> : Signature<R (*)(A...)> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (*)(A...)> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...)> : Signature<R (*)(A...)> {};

// The script value prepared for a parameter of a declared type (sets, Byte from text ...).
Variant PrepareArgument(const Variant& v, int32_t paramType);
[[noreturn]] void CastError(const ReflectObject& obj, const ReflectClass* want,
                            const TScriptFunc& f);

template <class T>
T FromScript(const Variant& v, const TScriptFunc& f) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, Variant>) {
    return v;
  } else if constexpr (std::is_same_v<U, String>) {
    return v.IsEmptyOrNull() ? String() : v.AsString();
  } else if constexpr (std::is_same_v<U, bool>) {
    return v.IsEmptyOrNull() ? false : v.AsBoolean();
  } else if constexpr (std::is_integral_v<U>) {
    return v.IsEmptyOrNull() ? U(0) : static_cast<U>(v.AsInt64());
  } else if constexpr (std::is_floating_point_v<U>) {
    return v.IsEmptyOrNull() ? U(0) : static_cast<U>(v.AsDouble());
  } else if constexpr (std::is_same_v<U, ReflectObject>) {
    return VariantToObjectOrNil(v);
  } else if constexpr (std::is_pointer_v<U>) {
    using C = std::remove_cv_t<std::remove_pointer_t<U>>;
    const ReflectObject obj = VariantToObjectOrNil(v);
    if (obj.IsNil()) return nullptr;
    C* p = obj.As<C>();
    if (!p) CastError(obj, Reflect::ClassOf<C>(), f);
    return p;
  } else {
    static_assert(sizeof(U) == 0, "no script conversion for this parameter type");
  }
}

template <class T>
Variant ToScript(THtScriptParser* parser, const TScriptFunc& f, T&& value) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_pointer_v<U>) {
    if (!value) return ObjecttoVariant(ReflectObject{});
    ReflectObject obj = Reflect::ObjectOf(value);
    if ((f.IsConstructor || f.AutoFreeResult) && !parser->OwnsObject(obj))
      parser->CreateObject(ReflectOwned(obj.Instance, obj.Class));
    return ObjecttoVariant(obj);
  } else if constexpr (std::is_same_v<U, ReflectObject>) {
    return ObjecttoVariant(value);
  } else if constexpr (std::is_same_v<U, Variant>) {
    return value;
  } else {
    Variant v(std::forward<T>(value));
    return f.ResultType && f.ResultType != 12 ? ConvertForDataType(v, f.ResultType) : v;
  }
}

template <class F, class Sig, size_t... I>
TNativeFunc MakeNative(F fn, std::index_sequence<I...>) {
  using Args = typename Sig::Args;
  using R = typename Sig::Result;
  return [fn = std::move(fn)](THtScriptParser* parser, const ReflectObject&,
                              std::span<Variant> args) -> Variant {
    const TScriptFunc& f = *parser->CallingFunction;
    std::tuple<std::remove_cvref_t<std::tuple_element_t<I, Args>>...> values{
        FromScript<std::remove_cvref_t<std::tuple_element_t<I, Args>>>(
            PrepareArgument(args[I], f.Params[I].ParamType), f)...};
    auto writeBack = [&] {
      // Non-const references are var parameters: their values go back.
      ((std::is_lvalue_reference_v<std::tuple_element_t<I, Args>> &&
                !std::is_const_v<std::remove_reference_t<std::tuple_element_t<I, Args>>>
            ? void(args[I] = Variant(std::get<I>(values)))
            : void()),
       ...);
    };
    if constexpr (std::is_void_v<R>) {
      std::invoke(fn, std::get<I>(values)...);
      writeBack();
      return Variant(uint8_t(0));
    } else {
      R r = std::invoke(fn, std::get<I>(values)...);
      writeBack();
      return ToScript(parser, f, std::move(r));
    }
  };
}

// The same for a method: the C++ callable takes the instance (C&) first.
template <class C, class F, class Sig, size_t... I>
TNativeFunc MakeNativeMethod(F fn, std::index_sequence<I...>) {
  using Args = typename Sig::Args;
  using R = typename Sig::Result;
  return [fn = std::move(fn)](THtScriptParser* parser, const ReflectObject& self,
                              std::span<Variant> args) -> Variant {
    const TScriptFunc& f = *parser->CallingFunction;
    C* object = self.As<C>();
    if (!object) throw EHtScriptException(u"Object instance expected. Method: " + f.Name());
    (void)args;  // a method without parameters reads none
    std::tuple<std::remove_cvref_t<std::tuple_element_t<I + 1, Args>>...> values{
        FromScript<std::remove_cvref_t<std::tuple_element_t<I + 1, Args>>>(
            PrepareArgument(args[I], f.Params[I].ParamType), f)...};
    if constexpr (std::is_void_v<R>) {
      std::invoke(fn, *object, std::get<I>(values)...);
      return Variant(uint8_t(0));
    } else {
      return ToScript(parser, f, std::invoke(fn, *object, std::get<I>(values)...));
    }
  };
}

// "function " or "procedure " before a registered declaration.
void DecorateDeclaration(TScriptFunc& f, StringView declaration);

}  // namespace script_binding

// Registers a host function under its declaration ("Max(a, b: integer): integer").
// Errors: "Error registering function %s: %s" (a bad declaration, a duplicate
// global name, or a C++ callable with another number of parameters).
template <class F>
TScriptFunc* RegisterFunc(THtScriptParser& program, StringView declaration, F fn,
                          bool autoFree = false) {
  using Sig = script_binding::Signature<std::decay_t<F>>;
  constexpr size_t arity = std::tuple_size_v<typename Sig::Args>;
  std::unique_ptr<TScriptFunc> f = program.ParseRegistration(declaration, int32_t(arity));
  f->AutoFreeResult = autoFree;
  f->NativeFunc = script_binding::MakeNative<std::decay_t<F>, Sig>(
      std::move(fn), std::make_index_sequence<arity>());
  return program.ProcList.Add(std::move(f));
}

// Registers a host class under its reflected name, with a constructor
// ("Create(Name: string)") made by the factory; the class's ancestors are
// registered too. A different class already registered under that name is renamed
// to "unit.Name".
template <class C, class F>
TScriptClass* RegisterClass(THtScriptParser& program, StringView constructorDecl, F factory) {
  TScriptClass* cls = program.RegisterHostClass(Reflect::ClassOf<C>());
  using Sig = script_binding::Signature<std::decay_t<F>>;
  constexpr size_t arity = std::tuple_size_v<typename Sig::Args>;
  std::unique_ptr<TScriptFunc> f =
      program.ParseRegistration(constructorDecl, int32_t(arity), false);
  f->IsConstructor = true;
  f->ResultType = dtObject;
  f->ResultClass = cls;
  f->ClassPtr = cls->HostClass();
  f->Declaration = u"constructor " + String(constructorDecl);
  f->NativeFunc = script_binding::MakeNative<std::decay_t<F>, Sig>(
      std::move(factory), std::make_index_sequence<arity>());
  f->OwnerClass = cls;
  cls->Methods.Add(std::move(f));
  return cls;
}

// A static function of a script class (TFile.Exists(...)), bound as RegisterFunc
// binds global functions.
template <class F>
TScriptFunc* RegisterClassFunc(THtScriptParser& program, TScriptClass* cls, StringView declaration,
                               F fn) {
  using Sig = script_binding::Signature<std::decay_t<F>>;
  constexpr size_t arity = std::tuple_size_v<typename Sig::Args>;
  std::unique_ptr<TScriptFunc> f = program.ParseRegistration(declaration, int32_t(arity), false);
  f->NativeFunc = script_binding::MakeNative<std::decay_t<F>, Sig>(
      std::move(fn), std::make_index_sequence<arity>());
  f->OwnerClass = cls;
  f->ClassPtr = cls->HostClass();
  script_binding::DecorateDeclaration(*f, declaration);
  return cls->Methods.Add(std::move(f));
}

// A method registered by hand: the callable takes the instance (C&) first, then
// the declared parameters. It is found before the host class's own members.
template <class C, class F>
TScriptFunc* RegisterMethod(THtScriptParser& program, TScriptClass* cls, StringView declaration,
                            F fn, bool autoFreeResult = false) {
  using Sig = script_binding::Signature<std::decay_t<F>>;
  constexpr size_t arity = std::tuple_size_v<typename Sig::Args> - 1;
  std::unique_ptr<TScriptFunc> f = program.ParseRegistration(declaration, int32_t(arity), false);
  f->NativeFunc = script_binding::MakeNativeMethod<C, std::decay_t<F>, Sig>(
      std::move(fn), std::make_index_sequence<arity>());
  f->OwnerClass = cls;
  f->IsMethod = true;
  f->AutoFreeResult = autoFreeResult;
  script_binding::DecorateDeclaration(*f, declaration);
  return cls->Methods.Add(std::move(f));
}

// A property registered by hand: its getter is the method "Name: Type" (or
// "Name(index: IndexType): Type"), its setter, when given, the method "Name__set"
// taking the index (if any) and the new value. The first registration of a name
// fixes its type and default flag. A default indexed property answers obj[i] for
// index values its index type accepts.
template <class C, class G, class S = std::nullptr_t>
THtClassProperty* RegisterProperty(THtScriptParser& program, TScriptClass* cls, StringView name,
                                   StringView propType, G getter, S setter = nullptr,
                                   StringView indexType = {}, bool isDefault = false) {
  THtClassProperty* prop = cls->Properties.FindProperty(name);
  if (!prop) {
    auto p = std::make_unique<THtClassProperty>();
    p->Name = String(name);
    p->LName = ScriptLower(name);
    p->ResultType = TypeCodeFromName(ScriptLower(propType));
    p->IsDefault = isDefault;
    p->Declaration = u"property " + String(name) +
                     (indexType.empty() ? String() : u"[index: " + String(indexType) + u"]") +
                     u": " + String(propType);
    prop = cls->Properties.Add(std::move(p));
  }
  const String n(name), t(propType), it(indexType);
  if (!indexType.empty()) {
    prop->IndexTypes = {TypeCodeFromName(ScriptLower(indexType))};
    prop->Getter = RegisterMethod<C>(program, cls, n + u"(index: " + it + u"): " + t, getter);
    if constexpr (!std::is_same_v<S, std::nullptr_t>)
      prop->Setter =
          RegisterMethod<C>(program, cls, n + u"__set(index: " + it + u"; v: " + t + u")", setter);
  } else {
    prop->Getter = RegisterMethod<C>(program, cls, n + u": " + t, getter);
    if constexpr (!std::is_same_v<S, std::nullptr_t>)
      prop->Setter = RegisterMethod<C>(program, cls, n + u"__set(v: " + t + u")", setter);
  }
  return prop;
}

// Every value name of an enumeration (HT_ENUM_NAMES) as an Integer constant.
template <class E>
void RegisterEnum(THtScriptParser& program) {
  const auto names = EnumNames<E>();
  for (size_t i = 0; i < names.size(); ++i)
    program.fConstList.AddConst(names[i], Variant(int32_t(i)));
}

}  // namespace ht
