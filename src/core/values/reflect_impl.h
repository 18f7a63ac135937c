// The template machinery of reflection: type mapping, boxing, calls with converted
// arguments, and the class builder (ClassBuilder) that HT_REFLECT_... bodies fill.
// It is part of core/values/reflect.h, which includes it after the public types;
// include reflect.h, not this file.
#pragma once

namespace ht {

namespace reflect_detail {

template <class T>
inline constexpr bool kAlwaysFalse = false;

template <class T>
concept DeclaredStruct = requires {
  ReflectTraits<T>::Kind;
};
template <class T>
concept DeclaredEnum = std::is_enum_v<T> && requires {
  ReflectEnumTraits<T>::Name;
};

template <class T>
struct IsEnumSet : std::false_type {};
template <class E, size_t N>
struct IsEnumSet<EnumSet<E, N>> : std::true_type {
  using Element = E;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsStdArray : std::false_type {};
template <class T, size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {
  using Element = T;
  static constexpr size_t Length = N;
};
template <class T>
struct IsUniquePtr : std::false_type {};
template <class T, class D>
struct IsUniquePtr<std::unique_ptr<T, D>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsFunction : std::false_type {};
template <class R, class... A>
struct IsFunction<std::function<R(A...)>> : std::true_type {
  using Result = R;
  using Args = std::tuple<A...>;
};

// The class pointed to by a T* member, when T is a declared class.
template <class T>
concept ClassPointer =
    std::is_pointer_v<T> && DeclaredStruct<std::remove_cv_t<std::remove_pointer_t<T>>>;

// Declared name without namespace qualifiers and blanks.
String CleanName(StringView declared);
// Registers a filled info; raises EReflectError for a name taken by another type.
void RegisterClass(ReflectClass* cls);
// Shared type descriptions.
const ReflectType* MakeType(ReflectType&& t);
String ArrayTypeName(const ReflectType* element, size_t length, bool dynamic);
String MethodTypeName(const std::vector<const ReflectType*>& params, const ReflectType* result);
// The ordinal of an enumeration value given by name or number; range-checked.
int64_t EnumOrdinal(const ReflectType* type, const ReflectValue& v);
// Set bits from names ("a,b", "[a, b]") or numbers.
uint64_t SetBits(const ReflectType* type, const ReflectValue& v);
[[noreturn]] void CastError(const ReflectValue& v, StringView target);
[[noreturn]] void ReadOnlyError(const ReflectMember& m);

template <class T>
const ReflectType* BuildType() {
  using U = std::remove_cv_t<T>;
  ReflectType t;
  if constexpr (std::is_same_v<U, bool>) {
    static constexpr StringView kNames[] = {u"False", u"True"};
    t.Kind = TTypeKind::tkEnumeration;
    t.Name = u"Boolean";
    t.OrdSize = 1;
    t.EnumNames = kNames;
  } else if constexpr (std::is_same_v<U, char>) {
    t.Kind = TTypeKind::tkChar;
    t.Name = u"AnsiChar";
    t.OrdSize = 1;
  } else if constexpr (std::is_same_v<U, Char>) {
    t.Kind = TTypeKind::tkWChar;
    t.Name = u"Char";
    t.OrdSize = 2;
  } else if constexpr (std::is_integral_v<U>) {
    t.OrdSize = sizeof(U);
    t.Signed = std::is_signed_v<U>;
    t.Kind = sizeof(U) == 8 ? TTypeKind::tkInt64 : TTypeKind::tkInteger;
    static constexpr const char16_t* kSigned[] = {u"ShortInt", u"SmallInt", u"", u"Integer",
                                                  u"",         u"",         u"", u"Int64"};
    static constexpr const char16_t* kUnsigned[] = {u"Byte", u"Word", u"", u"Cardinal",
                                                    u"",     u"",     u"", u"UInt64"};
    t.Name = (std::is_signed_v<U> ? kSigned : kUnsigned)[sizeof(U) - 1];
  } else if constexpr (std::is_floating_point_v<U>) {
    t.Kind = TTypeKind::tkFloat;
    t.FloatType = std::is_same_v<U, float>    ? TFloatType::ftSingle
                  : std::is_same_v<U, double> ? TFloatType::ftDouble
                                              : TFloatType::ftExtended;
    t.Name = std::is_same_v<U, float>    ? u"Single"
             : std::is_same_v<U, double> ? u"Double"
                                         : u"Extended";
  } else if constexpr (std::is_same_v<U, Currency>) {
    t.Kind = TTypeKind::tkFloat;
    t.FloatType = TFloatType::ftCurr;
    t.Name = u"Currency";
  } else if constexpr (std::is_same_v<U, String>) {
    t.Kind = TTypeKind::tkUString;
    t.Name = u"string";
  } else if constexpr (std::is_same_v<U, std::string>) {
    t.Kind = TTypeKind::tkLString;
    t.Name = u"UTF8String";
  } else if constexpr (std::is_same_v<U, Variant> || std::is_same_v<U, ReflectValue>) {
    t.Kind = TTypeKind::tkVariant;
    t.Name = u"Variant";
  } else if constexpr (std::is_same_v<U, ReflectObject>) {
    t.Kind = TTypeKind::tkClass;
    t.Name = u"TObject";
  } else if constexpr (DeclaredEnum<U>) {
    t.Kind = TTypeKind::tkEnumeration;
    t.Name = CleanName(ReflectEnumTraits<U>::Name);
    t.OrdSize = sizeof(U);
    t.EnumNames = EnumNames<U>();
  } else if constexpr (IsEnumSet<U>::value) {
    using E = typename IsEnumSet<U>::Element;
    static_assert(DeclaredEnum<E>, "declare the element enumeration with HT_REFLECT_ENUM");
    t.Kind = TTypeKind::tkSet;
    t.ElementType = Reflect::TypeOf<E>();
    t.Name = ReflectEnumTraits<E>::SetName.empty() ? u"set of " + t.ElementType->Name
                                                   : CleanName(ReflectEnumTraits<E>::SetName);
  } else if constexpr (ClassPointer<U>) {
    using C = std::remove_cv_t<std::remove_pointer_t<U>>;
    static_assert(ReflectTraits<C>::Kind != TTypeKind::tkRecord, "pointers to records");
    t.Kind = TTypeKind::tkClass;
    t.Name = CleanName(ReflectTraits<C>::Name);
    t.ClassResolver = &Reflect::ClassOf<C>;
  } else if constexpr (IsUniquePtr<U>::value) {
    return Reflect::TypeOf<typename IsUniquePtr<U>::Element*>();
  } else if constexpr (IsSharedPtr<U>::value) {
    using C = std::remove_cv_t<typename IsSharedPtr<U>::Element>;
    static_assert(DeclaredStruct<C>, "declare the interface with HT_REFLECT_INTERFACE");
    t.Kind = TTypeKind::tkInterface;
    t.Name = CleanName(ReflectTraits<C>::Name);
    t.ClassResolver = &Reflect::ClassOf<C>;
  } else if constexpr (DeclaredStruct<U>) {
    static_assert(ReflectTraits<U>::Kind == TTypeKind::tkRecord,
                  "objects of classes are held by pointer");
    t.Kind = TTypeKind::tkRecord;
    t.Name = CleanName(ReflectTraits<U>::Name);
    t.ClassResolver = &Reflect::ClassOf<U>;
  } else if constexpr (IsVector<U>::value) {
    t.Kind = TTypeKind::tkDynArray;
    t.ElementType = Reflect::TypeOf<typename IsVector<U>::Element>();
    t.Name = ArrayTypeName(t.ElementType, 0, true);
  } else if constexpr (IsStdArray<U>::value) {
    t.Kind = TTypeKind::tkArray;
    t.ElementType = Reflect::TypeOf<typename IsStdArray<U>::Element>();
    t.ArrayLength = IsStdArray<U>::Length;
    t.Name = ArrayTypeName(t.ElementType, t.ArrayLength, false);
  } else if constexpr (IsFunction<U>::value) {
    using R = typename IsFunction<U>::Result;
    t.Kind = TTypeKind::tkMethod;
    [&]<class... A>(std::tuple<A...>*) {
      t.ParamTypes = {Reflect::TypeOf<std::remove_cvref_t<A>>()...};
    }(static_cast<typename IsFunction<U>::Args*>(nullptr));
    if constexpr (!std::is_void_v<R>) t.ResultType = Reflect::TypeOf<std::remove_cvref_t<R>>();
    if constexpr (requires { ReflectTypeName<U>::Name; })
      t.Name = String(ReflectTypeName<U>::Name);
    else
      t.Name = MethodTypeName(t.ParamTypes, t.ResultType);
  } else {
    static_assert(kAlwaysFalse<U>, "this type has no reflection mapping");
  }
  return MakeType(std::move(t));
}

}  // namespace reflect_detail

template <class T>
const ReflectType* Reflect::TypeOf() {
  static const ReflectType* const type = reflect_detail::BuildType<std::remove_cv_t<T>>();
  return type;
}

template <class T>
T* ReflectObject::As() const {
  if (!Instance || !Class) return nullptr;
  return static_cast<T*>(Class->CastTo(Instance, Reflect::ClassOf<std::remove_cv_t<T>>()));
}

template <class T>
ReflectObject Reflect::ObjectOf(T* object) {
  using C = std::remove_cv_t<T>;
  const ReflectClass* cls = ClassOf<C>();
  if (!object) return {nullptr, cls};
  if constexpr (std::is_polymorphic_v<C>) {
    if (typeid(*object) != typeid(C)) {
      const ReflectClass* own = FindClassOf(typeid(*object));
      if (own && own->InheritsFrom(cls)) return {dynamic_cast<void*>(const_cast<C*>(object)), own};
    }
  }
  return {static_cast<void*>(const_cast<C*>(object)), cls};
}

namespace reflect_detail {

template <class T>
ReflectValue Box(const T& v);
template <class T>
T Unbox(const ReflectValue& v);

// How a converted argument is handed to a parameter of type A: references as
// they are declared, by-value parameters as an lvalue to copy from.
template <class A>
using PassAs = std::conditional_t<std::is_reference_v<A>, A, std::remove_cvref_t<A>&>;

template <class A>
inline constexpr bool kIsVarParam =
    std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;

template <class A, class V>
void WriteBack(ReflectValue& slot, const V& value) {
  if constexpr (kIsVarParam<A>) slot = Box<V>(value);
}

// The reverse: a var parameter of a callable takes the value its slot holds now.
template <class A, class V>
void TakeBack(V& target, const ReflectValue& slot) {
  if constexpr (kIsVarParam<A>) target = Unbox<std::remove_cvref_t<A>>(slot);
}

// Converts args to the parameter types A..., calls f with them, writes var
// parameters back into args and boxes the result.
template <class R, class... A, class F>
ReflectValue CallArgs(std::tuple<A...>*, std::span<ReflectValue> args, F&& f) {
  if (args.size() != sizeof...(A))
    throw EReflectError(u"Wrong number of arguments: " + IntToStr(int64_t(args.size())) + u" for " +
                        IntToStr(int64_t(sizeof...(A))));
  return [&]<size_t... I>(std::index_sequence<I...>)->ReflectValue {
    std::tuple<std::remove_cvref_t<A>...> values{Unbox<std::remove_cvref_t<A>>(args[I])...};
    auto writeBack = [&] { (WriteBack<A>(args[I], std::get<I>(values)), ...); };
    if constexpr (std::is_void_v<R>) {
      f(static_cast<PassAs<A>>(std::get<I>(values))...);
      writeBack();
      return ReflectValue();
    } else {
      ReflectValue result =
          Box<std::remove_cvref_t<R>>(f(static_cast<PassAs<A>>(std::get<I>(values))...));
      writeBack();
      return result;
    }
  }
  (std::index_sequence_for<A...>());
}

template <class T>
ReflectValue Box(const T& v) {
  using U = std::remove_cv_t<T>;
  const ReflectType* t = Reflect::TypeOf<U>();
  if constexpr (std::is_same_v<U, ReflectValue>) {
    return v;
  } else if constexpr (std::is_same_v<U, char>) {
    return ReflectValue::Scalar(t, Variant(Char(static_cast<unsigned char>(v))));
  } else if constexpr (std::is_same_v<U, long double>) {
    return ReflectValue::Scalar(t, Variant(static_cast<double>(v)));
  } else if constexpr (std::is_same_v<U, std::string>) {
    return ReflectValue::Scalar(t, Variant(Utf8ToString(v)));
  } else if constexpr (std::is_arithmetic_v<U> || std::is_same_v<U, Currency> ||
                       std::is_same_v<U, String> || std::is_same_v<U, Variant>) {
    return ReflectValue::Scalar(t, Variant(v));
  } else if constexpr (DeclaredEnum<U>) {
    return ReflectValue::Scalar(t, Variant(static_cast<int64_t>(v)));
  } else if constexpr (IsEnumSet<U>::value) {
    return ReflectValue::Scalar(t, Variant(static_cast<int64_t>(v.toBits())));
  } else if constexpr (std::is_same_v<U, ReflectObject>) {
    return ReflectValue::Object(t, v);
  } else if constexpr (ClassPointer<U>) {
    return ReflectValue::Object(t, Reflect::ObjectOf(v));
  } else if constexpr (IsUniquePtr<U>::value) {
    return ReflectValue::Object(t, Reflect::ObjectOf(v.get()));
  } else if constexpr (IsSharedPtr<U>::value) {
    using C = std::remove_cv_t<typename IsSharedPtr<U>::Element>;
    std::shared_ptr<C> owner = std::const_pointer_cast<C>(v);
    return ReflectValue::Object(t, Reflect::ObjectOf(owner.get()), owner);
  } else if constexpr (DeclaredStruct<U>) {
    return ReflectValue::Record(t, std::make_shared<const U>(v));
  } else if constexpr (IsVector<U>::value || IsStdArray<U>::value) {
    using E = typename std::conditional_t<IsVector<U>::value, IsVector<U>, IsStdArray<U>>::Element;
    std::vector<ReflectValue> items;
    items.reserve(v.size());
    for (const auto& e : v) items.push_back(Box<E>(e));
    return ReflectValue::Array(t, std::move(items));
  } else if constexpr (IsFunction<U>::value) {
    if (!v) return ReflectValue::Method(t, nullptr);
    return ReflectValue::Method(t, [fn = v](std::span<ReflectValue> args) {
      return CallArgs<typename IsFunction<U>::Result>(
          static_cast<typename IsFunction<U>::Args*>(nullptr), args,
          [&](auto&&... a) -> decltype(auto) { return fn(std::forward<decltype(a)>(a)...); });
    });
  } else {
    static_assert(kAlwaysFalse<U>, "this type has no reflection mapping");
  }
}

template <class T>
T Unbox(const ReflectValue& v) {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, ReflectValue>) {
    return v;
  } else if constexpr (std::is_same_v<U, Variant>) {
    return v.ToVariant();
  } else if constexpr (std::is_same_v<U, bool>) {
    return v.AsBoolean();
  } else if constexpr (std::is_same_v<U, char> || std::is_same_v<U, Char>) {
    int64_t code;
    if (v.ScalarValue().IsString()) {
      const String& s = v.ScalarValue().StringRef();
      code = s.empty() ? 0 : s[0];
    } else {
      code = v.AsInt64();
    }
    if (code < 0 || code > (std::is_same_v<U, char> ? 0xFF : 0xFFFF))
      CastError(v, Reflect::TypeOf<U>()->Name);
    return static_cast<U>(code);
  } else if constexpr (std::is_integral_v<U> && sizeof(U) == 8 && std::is_unsigned_v<U>) {
    return v.AsUInt64();
  } else if constexpr (std::is_integral_v<U>) {
    const int64_t x = v.AsInt64();
    if (x < int64_t(std::numeric_limits<U>::min()) || x > int64_t(std::numeric_limits<U>::max()))
      throw ERangeError(u"Value " + IntToStr(x) + u" is out of range for " +
                        Reflect::TypeOf<U>()->Name);
    return static_cast<U>(x);
  } else if constexpr (std::is_floating_point_v<U>) {
    return static_cast<U>(v.AsDouble());
  } else if constexpr (std::is_same_v<U, Currency>) {
    return v.ToVariant().AsCurrency();
  } else if constexpr (std::is_same_v<U, String>) {
    return v.AsString();
  } else if constexpr (std::is_same_v<U, std::string>) {
    return StringToUtf8(v.AsString());
  } else if constexpr (DeclaredEnum<U>) {
    return static_cast<U>(EnumOrdinal(Reflect::TypeOf<U>(), v));
  } else if constexpr (IsEnumSet<U>::value) {
    return U::fromBits(SetBits(Reflect::TypeOf<U>(), v));
  } else if constexpr (std::is_same_v<U, ReflectObject>) {
    return v.AsObject();
  } else if constexpr (ClassPointer<U>) {
    using C = std::remove_cv_t<std::remove_pointer_t<U>>;
    const ReflectObject o = v.AsObject();
    if (o.IsNil()) return nullptr;
    C* p = o.As<C>();
    if (!p) CastError(v, Reflect::TypeOf<U>()->Name);
    return p;
  } else if constexpr (IsSharedPtr<U>::value) {
    using C = std::remove_cv_t<typename IsSharedPtr<U>::Element>;
    const ReflectObject o = v.AsObject();
    if (o.IsNil()) return nullptr;
    C* p = o.As<C>();
    std::shared_ptr<void> owner = v.ObjectOwner();
    if (!p || !owner) CastError(v, Reflect::TypeOf<U>()->Name);
    return std::shared_ptr<C>(owner, p);
  } else if constexpr (IsUniquePtr<U>::value) {
    static_assert(kAlwaysFalse<U>, "an owned object cannot be taken from a value");
  } else if constexpr (DeclaredStruct<U>) {
    if (v.Kind() != TTypeKind::tkRecord || v.Type() != Reflect::TypeOf<U>())
      CastError(v, Reflect::TypeOf<U>()->Name);
    return *static_cast<const U*>(v.RecordData());
  } else if constexpr (IsVector<U>::value || IsStdArray<U>::value) {
    using E = typename std::conditional_t<IsVector<U>::value, IsVector<U>, IsStdArray<U>>::Element;
    std::vector<ReflectValue> fromVariant;
    std::span<const ReflectValue> items;
    if (v.Kind() == TTypeKind::tkVariant && v.ScalarValue().IsArray()) {
      for (const Variant& e : v.ScalarValue().ArrayItems())
        fromVariant.push_back(ReflectValue::FromVariant(e));
      items = fromVariant;
    } else if (v.Kind() == TTypeKind::tkArray || v.Kind() == TTypeKind::tkDynArray) {
      items = v.Elements();
    } else if (!v.IsEmpty()) {
      CastError(v, Reflect::TypeOf<U>()->Name);
    }
    U out{};
    if constexpr (IsVector<U>::value) {
      out.reserve(items.size());
      for (const ReflectValue& e : items) out.push_back(Unbox<E>(e));
    } else {
      if (items.size() > out.size()) CastError(v, Reflect::TypeOf<U>()->Name);
      for (size_t i = 0; i < items.size(); ++i) out[i] = Unbox<E>(items[i]);
    }
    return out;
  } else if constexpr (IsFunction<U>::value) {
    if (!v.IsAssigned()) return U();
    return [v]<class... A>(std::tuple<A...>*) {
      return U([v](A... a) -> typename IsFunction<U>::Result {
        std::array<ReflectValue, sizeof...(A)> args{Box<std::remove_cvref_t<A>>(a)...};
        // var parameters (non-const references) take back what the callable left.
        auto writeBack = [&]<size_t... I>(std::index_sequence<I...>) {
          (TakeBack<A>(a, args[I]), ...);
        };
        if constexpr (std::is_void_v<typename IsFunction<U>::Result>) {
          v.Call(args);
          writeBack(std::index_sequence_for<A...>());
        } else {
          auto r = Unbox<std::remove_cvref_t<typename IsFunction<U>::Result>>(v.Call(args));
          writeBack(std::index_sequence_for<A...>());
          return r;
        }
      });
    }(static_cast<typename IsFunction<U>::Args*>(nullptr));
  } else {
    static_assert(kAlwaysFalse<U>, "this type has no reflection mapping");
  }
}

// The shape of a callable: member function, function pointer or lambda.
template <class F>
struct Sig;
template <class R, class K, class... A>
struct Sig<R (K::*)(A...)> {
  using Result = R;
  using Args = std::tuple<A...>;
  using Object = K;
  static constexpr bool Member = true;
};
template <class R, class K, class... A>
struct Sig<R (K::*)(A...) const> : Sig<R (K::*)(A...)> {};
template <class R, class K, class... A>
struct Sig<R (K::*)(A...) noexcept> : Sig<R (K::*)(A...)> {};
template <class R, class K, class... A>
struct Sig<R (K::*)(A...) const noexcept> : Sig<R (K::*)(A...)> {};
template <class R, class... A>
struct Sig<R (*)(A...)> {
  using Result = R;
  using Args = std::tuple<A...>;
  using Object = void;
  static constexpr bool Member = false;
};
template <class R, class... A>
struct Sig<R (*)(A...) noexcept> : Sig<R (*)(A...)> {};
template <class F>
requires requires {
  &F::operator();
}
struct Sig<F> {
  using Op = Sig<decltype(&F::operator())>;
  using Result = typename Op::Result;
  using Args = typename Op::Args;
  using Object = void;
  static constexpr bool Member = false;
};

template <class Tuple>
struct TupleTail;
template <class H, class... T>
struct TupleTail<std::tuple<H, T...>> {
  using Head = H;
  using Type = std::tuple<T...>;
};

// A lambda whose first parameter is the object (C& or const C&).
template <class F, class C>
constexpr bool TakesObjectFirst() {
  using Args = typename Sig<F>::Args;
  if constexpr (Sig<F>::Member || std::tuple_size_v<Args> == 0) {
    return false;
  } else {
    using H = typename TupleTail<Args>::Head;
    return std::is_lvalue_reference_v<H> && std::is_same_v<std::remove_cvref_t<H>, C>;
  }
}

template <class T>
inline constexpr bool kSettable = !std::is_const_v<T> && !IsUniquePtr<T>::value;

}  // namespace reflect_detail

template <class T>
ReflectValue ReflectValue::From(const T& value) {
  return reflect_detail::Box<std::remove_cv_t<T>>(value);
}

template <class T>
T ReflectValue::As() const {
  return reflect_detail::Unbox<std::remove_cv_t<T>>(*this);
}

// Fills the info of C: HT_REFLECT_... bodies receive it as `c`.
template <class C>
class ClassBuilder {
 public:
  explicit ClassBuilder(ReflectClass& cls) : cls_(cls) {}

  // Options of a declared field or property.
  class MemberOptions {
   public:
    MemberOptions& Published() { return Visibility(TMemberVisibility::mvPublished); }
    MemberOptions& Visibility(TMemberVisibility v) {
      member_->visibility_ = v;
      return *this;
    }
    // Declares the member with another scalar type of the same kind (a double as
    // Reflect::DateTimeType()); raises EReflectError for a type of another kind.
    MemberOptions& Type(const ReflectType* type) {
      if (!type || type->Kind != member_->type_->Kind || !type->IsScalar())
        throw EReflectError(u"Member " + member_->name_ + u" cannot be declared as " +
                            (type ? type->Name : String(u"nothing")));
      member_->type_ = type;
      member_->typeOverridden_ = true;
      return *this;
    }
    // Marks an indexed property as the class's default property.
    MemberOptions& Default() {
      auto* p = dynamic_cast<ReflectProperty*>(member_);
      if (!p || !p->IsIndexed())
        throw EReflectError(u"Only an indexed property can be the default: " + member_->name_);
      p->default_ = true;
      return *this;
    }

   private:
    friend class ClassBuilder;
    explicit MemberOptions(ReflectMember* m) : member_(m) {}
    ReflectMember* member_;
  };

  class MethodOptions {
   public:
    MethodOptions& Published() { return Visibility(TMemberVisibility::mvPublished); }
    MethodOptions& Visibility(TMemberVisibility v) {
      method_->visibility_ = v;
      return *this;
    }

   private:
    friend class ClassBuilder;
    explicit MethodOptions(ReflectMethod* m) : method_(m) {}
    ReflectMethod* method_;
  };

  // The unit (module) the class belongs to.
  ClassBuilder& Unit(StringView name) {
    cls_.unit_ = String(name);
    return *this;
  }

  // A data member of C (or of a base of C). Fields that are const or own their
  // object (unique_ptr) are read-only.
  template <class T, class K>
  MemberOptions Field(StringView name, T K::*field) {
    static_assert(std::is_base_of_v<K, C>, "the field belongs to another class");
    static_assert(!std::is_function_v<T>, "use Method for member functions");
    using U = std::remove_cv_t<T>;
    auto f = std::make_unique<ReflectField>();
    f->type_ = Reflect::TypeOf<U>();
    f->getter_ = [field](void* self, std::span<const ReflectValue>) {
      return ReflectValue::From<U>(static_cast<C*>(self)->*field);
    };
    if constexpr (reflect_detail::kSettable<T>) {
      f->setter_ = [field](void* self, std::span<const ReflectValue>, const ReflectValue& v) {
        static_cast<C*>(self)->*field = v.As<U>();
      };
    }
    ReflectField* raw = f.get();
    cls_.fields_.push_back(std::move(f));
    cls_.fieldViews_.push_back(raw);
    return MemberOptions(Init(raw, name));
  }

  // A property read through getter (a const member function, or a callable taking
  // C&) and, when given, written through setter (a member function taking the
  // value, or a callable taking C& and the value).
  template <class G, class S = std::nullptr_t>
  MemberOptions Property(StringView name, G getter, S setter = nullptr) {
    using R = std::remove_cvref_t<std::invoke_result_t<G&, C&>>;
    auto p = std::make_unique<ReflectProperty>();
    p->type_ = Reflect::TypeOf<R>();
    p->getter_ = [getter](void* self, std::span<const ReflectValue>) {
      return ReflectValue::From<R>(std::invoke(getter, *static_cast<C*>(self)));
    };
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      p->setter_ = [setter](void* self, std::span<const ReflectValue>, const ReflectValue& v) {
        std::invoke(setter, *static_cast<C*>(self), v.As<R>());
      };
    }
    return MemberOptions(AddProperty(std::move(p), name));
  }

  // A property with one index (Items[Index]): getter takes the index, setter the
  // index and the value.
  template <class G, class S = std::nullptr_t>
  MemberOptions IndexedProperty(StringView name, G getter, S setter = nullptr) {
    using Args = typename reflect_detail::Sig<G>::Args;
    static_assert(std::tuple_size_v<Args> >= 1, "the getter takes the index");
    using I = std::remove_cvref_t<std::tuple_element_t<std::tuple_size_v<Args> - 1, Args>>;
    using R = std::remove_cvref_t<std::invoke_result_t<G&, C&, I>>;
    auto p = std::make_unique<ReflectProperty>();
    p->type_ = Reflect::TypeOf<R>();
    p->indexTypes_ = {Reflect::TypeOf<I>()};
    p->getter_ = [getter](void* self, std::span<const ReflectValue> index) {
      return ReflectValue::From<R>(std::invoke(getter, *static_cast<C*>(self), index[0].As<I>()));
    };
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      p->setter_ = [setter](void* self, std::span<const ReflectValue> index,
                            const ReflectValue& v) {
        std::invoke(setter, *static_cast<C*>(self), index[0].As<I>(), v.As<R>());
      };
    }
    return MemberOptions(AddProperty(std::move(p), name));
  }

  // A method: a member function of C (or of a base), a lambda taking C& first
  // (an instance method), or a plain function or capture-less lambda (a static
  // method). paramNames names the parameters (Param1, Param2 ... when omitted).
  template <class F>
  MethodOptions Method(StringView name, F fn, std::initializer_list<StringView> paramNames = {}) {
    using S = reflect_detail::Sig<F>;
    using R = typename S::Result;
    auto m = std::make_unique<ReflectMethod>();
    if constexpr (S::Member) {
      static_assert(std::is_base_of_v<typename S::Object, C>,
                    "the method belongs to another class");
      m->invoke_ = [fn](void* self, std::span<ReflectValue> args) {
        return reflect_detail::CallArgs<R>(
            static_cast<typename S::Args*>(nullptr), args, [&](auto&&... a) -> decltype(auto) {
              return (static_cast<C*>(self)->*fn)(std::forward<decltype(a)>(a)...);
            });
      };
      SetParams(*m, static_cast<typename S::Args*>(nullptr), paramNames);
    } else if constexpr (reflect_detail::TakesObjectFirst<F, C>()) {
      using Rest = typename reflect_detail::TupleTail<typename S::Args>::Type;
      m->invoke_ = [fn](void* self, std::span<ReflectValue> args) {
        return reflect_detail::CallArgs<R>(
            static_cast<Rest*>(nullptr), args, [&](auto&&... a) -> decltype(auto) {
              return fn(*static_cast<C*>(self), std::forward<decltype(a)>(a)...);
            });
      };
      SetParams(*m, static_cast<Rest*>(nullptr), paramNames);
    } else {
      m->static_ = true;
      m->invoke_ = [fn](void*, std::span<ReflectValue> args) {
        return reflect_detail::CallArgs<R>(
            static_cast<typename S::Args*>(nullptr), args,
            [&](auto&&... a) -> decltype(auto) { return fn(std::forward<decltype(a)>(a)...); });
      };
      SetParams(*m, static_cast<typename S::Args*>(nullptr), paramNames);
    }
    if constexpr (!std::is_void_v<R>) m->returnType_ = Reflect::TypeOf<std::remove_cvref_t<R>>();
    return MethodOptions(AddMethod(std::move(m), name));
  }

  // A constructor taking A...: Construct makes a new C from converted arguments.
  template <class... A>
  MethodOptions Constructor(std::initializer_list<StringView> paramNames = {},
                            StringView name = u"Create") {
    static_assert(std::is_constructible_v<C, A...>, "C has no such constructor");
    auto m = std::make_unique<ReflectMethod>();
    m->static_ = true;
    m->returnType_ = cls_.type_;
    m->construct_ = [](std::span<ReflectValue> args) -> void* {
      C* made = nullptr;
      reflect_detail::CallArgs<void>(
          static_cast<std::tuple<A...>*>(nullptr), args,
          [&](auto&&... a) { made = new C(std::forward<decltype(a)>(a)...); });
      return made;
    };
    SetParams(*m, static_cast<std::tuple<A...>*>(nullptr), paramNames);
    return MethodOptions(AddMethod(std::move(m), name));
  }

 private:
  ReflectMember* Init(ReflectMember* m, StringView name) {
    if (name.empty()) throw EReflectError(u"A member of " + cls_.name_ + u" has no name");
    m->name_ = String(name);
    m->owner_ = &cls_;
    return m;
  }

  ReflectMember* AddProperty(std::unique_ptr<ReflectProperty> p, StringView name) {
    ReflectProperty* raw = p.get();
    cls_.properties_.push_back(std::move(p));
    cls_.propertyViews_.push_back(raw);
    return Init(raw, name);
  }

  ReflectMethod* AddMethod(std::unique_ptr<ReflectMethod> m, StringView name) {
    if (name.empty()) throw EReflectError(u"A method of " + cls_.name_ + u" has no name");
    m->name_ = String(name);
    m->owner_ = &cls_;
    ReflectMethod* raw = m.get();
    cls_.methods_.push_back(std::move(m));
    cls_.methodViews_.push_back(raw);
    return raw;
  }

  template <class... A>
  void SetParams(ReflectMethod& m, std::tuple<A...>*, std::initializer_list<StringView> names) {
    if (names.size() != 0 && names.size() != sizeof...(A))
      throw EReflectError(u"Wrong number of parameter names for " + cls_.name_ + u"." +
                          String(m.name_));
    [[maybe_unused]] auto name = names.begin();
    [[maybe_unused]] int n = 0;
    ((m.params_.push_back({names.size() ? String(*name++) : u"Param" + IntToStr(++n),
                           Reflect::TypeOf<std::remove_cvref_t<A>>(),
                           reflect_detail::kIsVarParam<A>,
                           std::is_reference_v<A> && std::is_const_v<std::remove_reference_t<A>>})),
     ...);
  }

  ReflectClass& cls_;
};

template <class T>
const ReflectClass* ReflectBuildClass() {
  using Traits = ReflectTraits<T>;
  using P = typename Traits::Parent;
  std::unique_ptr<ReflectClass> cls(new ReflectClass());  // kept for the process once registered
  cls->name_ = reflect_detail::CleanName(Traits::Name);
  cls->kind_ = Traits::Kind;
  cls->cppType_ = &typeid(T);
  if constexpr (Traits::Kind == TTypeKind::tkClass)
    cls->type_ = Reflect::TypeOf<T*>();
  else if constexpr (Traits::Kind == TTypeKind::tkInterface)
    cls->type_ = Reflect::TypeOf<std::shared_ptr<T>>();
  else
    cls->type_ = Reflect::TypeOf<T>();
  if constexpr (!std::is_void_v<P>) {
    static_assert(Traits::Kind != TTypeKind::tkRecord, "records have no parent");
    static_assert(std::is_base_of_v<P, T>, "the parent is not a base class");
    cls->parent_ = Reflect::ClassOf<P>();
    cls->toParent_ = [](void* p) -> void* { return static_cast<P*>(static_cast<T*>(p)); };
  }
  if constexpr (std::is_default_constructible_v<T> && std::is_destructible_v<T>)
    cls->create_ = []() -> void* { return new T(); };
  if constexpr (std::is_destructible_v<T>)
    cls->destroy_ = [](void* p) { delete static_cast<T*>(p); };
  ClassBuilder<T> builder(*cls);
  Traits::Declare(builder);
  reflect_detail::RegisterClass(cls.get());
  return cls.release();
}

namespace reflect_detail {

// Builds and registers T's info at program start-up. A declaration that fails
// (a name taken by another type) is left for ClassOf to report when T is used.
template <class T>
bool RegisterAtStart() {
  try {
    Reflect::ClassOf<T>();
  } catch (const Exception&) {
  }
  return true;
}

}  // namespace reflect_detail

template <class T>
const ReflectClass* Reflect::ClassOf() {
  static_assert(reflect_detail::DeclaredStruct<std::remove_cv_t<T>>,
                "declare the class with HT_REFLECT_CLASS, _RECORD or _INTERFACE");
  static const ReflectClass* const cls = ReflectBuildClass<std::remove_cv_t<T>>();
  return cls;
}

}  // namespace ht
