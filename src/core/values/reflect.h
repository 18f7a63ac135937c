// Run-time type information.
//
// A class, record or interface declares its fields, properties and methods once;
// script binding, objects-to-XML, SQL row sources over objects and event binding
// all read and call them through this description instead of per-class glue.
//
// Declaring (next to the class, in its header):
//
//   class TShape { public: String Name; int32_t Count() const; void SetCount(int32_t); ... };
//   HT_REFLECT_CLASS(TShape, void) {
//     c.Unit(u"shapes");
//     c.Field(u"Name", &TShape::Name);
//     c.Property(u"Count", &TShape::Count, &TShape::SetCount).Published();
//     c.Method(u"Resize", &TShape::Resize, {u"Factor"});
//   }
//   class TBox : public TShape { ... };
//   HT_REFLECT_CLASS(TBox, TShape) { ... }        // TBox's info has TShape's as parent
//
//   struct TPoint3 { int32_t X, Y, Z; };
//   HT_REFLECT_RECORD(TPoint3) { c.Field(u"X", &TPoint3::X); ... }
//   class IShapeSource { ... };                   // held by std::shared_ptr
//   HT_REFLECT_INTERFACE(IShapeSource, void) { ... }
//   HT_REFLECT_ENUM(TAlign);                      // needs HT_ENUM_NAMES(TAlign, ...)
//
// HT_REFLECT_CLASS_DECL(T, Parent) + HT_REFLECT_DEFINE(T) { ... } split the same
// between a header and a .cpp file.
//
// Member types map to type kinds (numbered as the classic run-time type
// information numbers them, so kinds can be stored and compared with that code):
//   bool                          tkEnumeration "Boolean" (False, True)
//   int8/uint8/int16/uint16/int32/uint32   tkInteger  ShortInt Byte SmallInt Word Integer Cardinal
//   int64 / uint64                tkInt64 "Int64" / "UInt64"
//   char / Char                   tkChar "AnsiChar" / tkWChar "Char"
//   float / double / long double  tkFloat Single / Double / Extended
//   Currency                      tkFloat "Currency" (ftCurr)
//   double declared with .Type(Reflect::DateTimeType()) (or DateType, TimeType):
//                                 tkFloat "TDateTime" / "TDate" / "TTime"
//   String / std::string (UTF-8)  tkUString "string" / tkLString "UTF8String"
//   Variant                       tkVariant "Variant"
//   declared enumeration E        tkEnumeration, names from its HT_ENUM_NAMES table
//   EnumSet<E>                    tkSet, element type E
//   T* / std::unique_ptr<T>       tkClass (a unique_ptr member can be read, not set)
//   std::shared_ptr<T>            tkInterface
//   declared record R             tkRecord
//   std::vector<T>                tkDynArray;  std::array<T, N>: tkArray
//   std::function<R(A...)>        tkMethod (events): read as a callable value, set
//                                 from any callable value
//
// Values travel as ReflectValue: the declared type plus the value. Scalars sit in
// an ht::Variant and convert by its rules (variant.h); enumerations and sets also
// convert to and from their value names. Objects are plain references (instance
// pointer and class); records are copies; arrays hold their element values.
//
// Every declared class, record and interface linked into the program is built
// and entered in the registry at start-up (before main), so FindClass (by name,
// ASCII case ignored) and the dynamic class of an object (ObjectOf) know it; code
// that runs during static initialisation gets an info built on first use through
// ClassOf. Building and looking up are thread-safe; infos never change once built.
// The declaration macros are used at global scope with the qualified class name.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <span>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/base/currency.h"
#include "core/base/enum_names.h"
#include "core/base/enum_set.h"
#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/values/variant.h"

namespace ht {

// Reflection misuse: a read-only member set, a wrong argument count, an object of
// another class, a value name an enumeration lacks.
HT_DECLARE_EXCEPTION(EReflectError, Exception);

enum class TTypeKind : uint8_t {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray,
  tkUString,
  tkClassRef,
  tkPointer,
  tkProcedure,
  tkMRecord
};

enum class TFloatType : uint8_t { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

enum class TMemberVisibility : uint8_t { mvPrivate, mvProtected, mvPublic, mvPublished };

}  // namespace ht

HT_ENUM_NAMES(ht::TTypeKind, u"tkUnknown", u"tkInteger", u"tkChar", u"tkEnumeration", u"tkFloat",
              u"tkString", u"tkSet", u"tkClass", u"tkMethod", u"tkWChar", u"tkLString",
              u"tkWString", u"tkVariant", u"tkArray", u"tkRecord", u"tkInterface", u"tkInt64",
              u"tkDynArray", u"tkUString", u"tkClassRef", u"tkPointer", u"tkProcedure",
              u"tkMRecord");
HT_ENUM_NAMES(ht::TFloatType, u"ftSingle", u"ftDouble", u"ftExtended", u"ftComp", u"ftCurr");
HT_ENUM_NAMES(ht::TMemberVisibility, u"mvPrivate", u"mvProtected", u"mvPublic", u"mvPublished");

namespace ht {

class ReflectClass;
class ReflectValue;
class ReflectOwned;
struct ReflectObject;
struct ReflectType;
template <class C>
class ClassBuilder;

// Specialised by HT_REFLECT_CLASS / _RECORD / _INTERFACE and HT_REFLECT_ENUM.
template <class T>
struct ReflectTraits;
template <class E>
struct ReflectEnumTraits;

// The entry points.
class Reflect {
 public:
  Reflect() = delete;

  // The description of a C++ type (see the table above). Unsupported types do
  // not compile.
  template <class T>
  static const ReflectType* TypeOf();
  // The info of a declared class, record or interface, built on first use.
  template <class T>
  static const ReflectClass* ClassOf();
  // Builds T's info now (declarations register themselves at start-up anyway).
  template <class T>
  static void Register() {
    ClassOf<T>();
  }
  // A reference to object: its own (dynamic) class when T is polymorphic and that
  // class is declared (and derives from T's declared class), else T's.
  template <class T>
  static ReflectObject ObjectOf(T* object);

  // A registered class, record or interface by name, ASCII case ignored; null when
  // there is none.
  static const ReflectClass* FindClass(StringView name);
  // Every registered info, in registration order.
  static std::vector<const ReflectClass*> Classes();
  // The registered info of a C++ type; null when it has none.
  static const ReflectClass* FindClassOf(const std::type_info& type);

  // Double types under their date names, for members holding a TDateTime.
  static const ReflectType* DateTimeType();
  static const ReflectType* DateType();
  static const ReflectType* TimeType();
};

// A type as reflection describes it. Built once per C++ type and never changed.
struct ReflectType {
  TTypeKind Kind = TTypeKind::tkUnknown;
  String Name;
  // Ordinal kinds (integer, Int64, characters, enumerations): size in bytes and sign.
  uint8_t OrdSize = 0;
  bool Signed = false;
  TFloatType FloatType = TFloatType::ftDouble;
  // tkEnumeration: value names by ordinal.
  std::span<const StringView> EnumNames;
  // tkSet: the element enumeration. tkArray, tkDynArray: the element type.
  const ReflectType* ElementType = nullptr;
  // tkArray: the number of elements.
  size_t ArrayLength = 0;
  // tkMethod: parameter types and result type (null for a procedure).
  std::vector<const ReflectType*> ParamTypes;
  const ReflectType* ResultType = nullptr;
  // tkClass, tkInterface, tkRecord: resolves the class or record info.
  const ReflectClass* (*ClassResolver)() = nullptr;

  // tkClass, tkInterface, tkRecord: the class or record info (built on demand).
  const ReflectClass* Class() const { return ClassResolver ? ClassResolver() : nullptr; }
  bool IsOrdinal() const;
  bool IsBoolean() const;
  // Integer, character, string and float kinds, Variant, enumerations and sets:
  // values that sit in a Variant.
  bool IsScalar() const;
  // TDateTime, TDate or TTime.
  bool IsDate() const;
};

// A reference to an object of a declared class (not owned). Instance points to
// the object as the C++ type of Class.
struct ReflectObject {
  void* Instance = nullptr;
  const ReflectClass* Class = nullptr;

  bool IsNil() const { return Instance == nullptr; }
  // The object as T (T's info must be Class or one of its ancestors); null when
  // nil or of another class.
  template <class T>
  T* As() const;
};

// A value with its type. Empty values (IsEmpty) have no type.
class ReflectValue {
 public:
  // A callable value (tkMethod): arguments in parameter order, the result back.
  using Callable = std::function<ReflectValue(std::span<ReflectValue> args)>;

  ReflectValue() = default;

  // A scalar of type (see ReflectType::IsScalar). The Variant is normalised to the
  // type: Booleans as Boolean, integers to their width, other enumerations and
  // sets as Int64 (ordinal, member bits), characters as one-character strings,
  // Single as Single, Currency as Currency, date types as Date, other floats as
  // Double, strings as String; Variant-typed values are kept as they are.
  static ReflectValue Scalar(const ReflectType* type, const Variant& value);
  static ReflectValue Object(const ReflectType* type, ReflectObject object,
                             std::shared_ptr<void> owner = nullptr);
  static ReflectValue Record(const ReflectType* type, std::shared_ptr<const void> data);
  static ReflectValue Array(const ReflectType* type, std::vector<ReflectValue> items);
  static ReflectValue Method(const ReflectType* type, Callable fn);
  // A value from outside (a script, SQL): typed Variant.
  static ReflectValue FromVariant(const Variant& value);

  // Boxes a C++ value of a supported type.
  template <class T>
  static ReflectValue From(const T& value);
  // The value as a C++ type, converted: scalars by the Variant rules (range-checked),
  // enumerations and sets also from their value names, objects when of that class,
  // records when of that record type, arrays element by element, callables through
  // their parameter and result types. Raises the Variant errors or EReflectError.
  template <class T>
  T As() const;

  const ReflectType* Type() const { return type_; }
  TTypeKind Kind() const { return type_ ? type_->Kind : TTypeKind::tkUnknown; }
  bool IsEmpty() const { return type_ == nullptr; }

  // Scalars. AsString gives enumeration values by name (out-of-range ordinals as
  // numbers), sets as their member names joined by "," and other values by the
  // Variant rules; objects give "(ClassName)" or "nil", records "(TypeName)",
  // arrays their elements in brackets, empty values "".
  String AsString(const FormatSettings& fs = DefaultFormatSettings()) const;
  int64_t AsInt64(const FormatSettings& fs = DefaultFormatSettings()) const;
  int32_t AsInteger(const FormatSettings& fs = DefaultFormatSettings()) const;
  uint64_t AsUInt64(const FormatSettings& fs = DefaultFormatSettings()) const;
  double AsDouble(const FormatSettings& fs = DefaultFormatSettings()) const;
  bool AsBoolean(const FormatSettings& fs = DefaultFormatSettings()) const;
  // The value as a Variant: scalars as held, arrays as Variant arrays of their
  // elements, empty as Empty. Objects, records and callables have no Variant form
  // (EReflectError); the script layer gives objects checked handles.
  Variant ToVariant() const;
  // The held Variant of a scalar (Empty for other kinds).
  const Variant& ScalarValue() const { return scalar_; }

  // tkClass, tkInterface: the object (nil for an empty value).
  ReflectObject AsObject() const;
  // tkInterface: the owner that keeps the object alive.
  std::shared_ptr<void> ObjectOwner() const;
  // tkRecord: the record's data (a copy owned by the value), as the record's C++ type.
  const void* RecordData() const;
  // tkArray, tkDynArray: the elements.
  std::span<const ReflectValue> Elements() const;
  // tkMethod: whether a callable is assigned, and calling it.
  bool IsAssigned() const;
  ReflectValue Call(std::span<ReflectValue> args) const;

 private:
  friend class ReflectMember;
  // A scalar re-typed as another scalar type of the same family (Double as TDateTime).
  ReflectValue Retyped(const ReflectType* type) const;

  const ReflectType* type_ = nullptr;
  Variant scalar_;
  ReflectObject object_;
  std::shared_ptr<const void> ref_;  // record data, interface owner, array items, callable
};

// A field or property of a class, record or interface.
class ReflectMember {
 public:
  virtual ~ReflectMember() = default;
  const String& Name() const { return name_; }
  TMemberVisibility Visibility() const { return visibility_; }
  const ReflectType* Type() const { return type_; }
  // The class or record that declares the member.
  const ReflectClass* Owner() const { return owner_; }
  bool IsReadable() const { return static_cast<bool>(getter_); }
  bool IsWritable() const { return static_cast<bool>(setter_); }
  virtual bool IsField() const = 0;

  // The member of an object of Owner() or of a class derived from it.
  ReflectValue GetValue(const ReflectObject& instance) const;
  void SetValue(const ReflectObject& instance, const ReflectValue& value) const;
  // The member of a record (or of an object given as Owner()'s C++ type).
  ReflectValue GetValueAt(const void* ownerData) const;
  void SetValueAt(void* ownerData, const ReflectValue& value) const;

 protected:
  template <class C>
  friend class ClassBuilder;
  friend class ReflectProperty;
  using Getter = std::function<ReflectValue(void* self, std::span<const ReflectValue> index)>;
  using Setter =
      std::function<void(void* self, std::span<const ReflectValue> index, const ReflectValue&)>;

  ReflectValue Read(void* self, std::span<const ReflectValue> index) const;
  void Write(void* self, std::span<const ReflectValue> index, const ReflectValue& value) const;
  void* Self(const ReflectObject& instance) const;
  virtual size_t IndexCount() const { return 0; }

  String name_;
  TMemberVisibility visibility_ = TMemberVisibility::mvPublic;
  const ReflectType* type_ = nullptr;
  bool typeOverridden_ = false;
  const ReflectClass* owner_ = nullptr;
  Getter getter_;
  Setter setter_;
};

class ReflectField : public ReflectMember {
 public:
  bool IsField() const override { return true; }
};

class ReflectProperty : public ReflectMember {
 public:
  bool IsField() const override { return false; }
  // Indexed properties (Items[Index]) take index values on every access.
  bool IsIndexed() const { return !indexTypes_.empty(); }
  std::span<const ReflectType* const> IndexTypes() const { return indexTypes_; }
  // The class's default indexed property.
  bool IsDefault() const { return default_; }

  using ReflectMember::GetValue;
  using ReflectMember::SetValue;
  ReflectValue GetValue(const ReflectObject& instance, std::span<const ReflectValue> index) const;
  void SetValue(const ReflectObject& instance, std::span<const ReflectValue> index,
                const ReflectValue& value) const;

 private:
  template <class C>
  friend class ClassBuilder;
  size_t IndexCount() const override { return indexTypes_.size(); }
  std::vector<const ReflectType*> indexTypes_;
  bool default_ = false;
};

struct ReflectParam {
  String Name;
  const ReflectType* Type = nullptr;
  bool IsVar = false;    // taken by reference: the call writes the new value back
  bool IsConst = false;  // taken by const reference
};

class ReflectMethod {
 public:
  const String& Name() const { return name_; }
  TMemberVisibility Visibility() const { return visibility_; }
  const ReflectClass* Owner() const { return owner_; }
  std::span<const ReflectParam> Params() const { return params_; }
  // The result type; null for a procedure.
  const ReflectType* ReturnType() const { return returnType_; }
  // Static methods take no instance (C++ static member functions, class methods).
  bool IsStatic() const { return static_; }
  bool IsConstructor() const { return static_cast<bool>(construct_); }

  // Calls the method on instance (ignored for static methods) with one argument
  // per parameter; var parameters get their new values written back into args.
  // Raises EReflectError for a wrong argument count, a nil instance or an
  // instance of another class, and for constructors (use Construct).
  ReflectValue Invoke(const ReflectObject& instance, std::span<ReflectValue> args) const;
  // Constructors: a new object, owned by the caller.
  ReflectOwned Construct(std::span<ReflectValue> args) const;

 private:
  template <class C>
  friend class ClassBuilder;
  void CheckArgs(size_t count) const;

  String name_;
  TMemberVisibility visibility_ = TMemberVisibility::mvPublic;
  const ReflectClass* owner_ = nullptr;
  std::vector<ReflectParam> params_;
  const ReflectType* returnType_ = nullptr;
  bool static_ = false;
  std::function<ReflectValue(void* self, std::span<ReflectValue> args)> invoke_;
  std::function<void*(std::span<ReflectValue> args)> construct_;
};

// An object made through reflection; deletes it unless released.
class ReflectOwned {
 public:
  ReflectOwned() = default;
  ReflectOwned(void* instance, const ReflectClass* cls) : object_{instance, cls} {}
  ReflectOwned(ReflectOwned&& o) noexcept : object_(std::exchange(o.object_, {})) {}
  ReflectOwned& operator=(ReflectOwned&& o) noexcept;
  ReflectOwned(const ReflectOwned&) = delete;
  ReflectOwned& operator=(const ReflectOwned&) = delete;
  ~ReflectOwned() { reset(); }

  const ReflectObject& Object() const { return object_; }
  explicit operator bool() const { return !object_.IsNil(); }
  // The object as T (see ReflectObject::As), still owned.
  template <class T>
  T* As() const {
    return object_.As<T>();
  }
  // Gives up ownership; the caller deletes the object as its class's C++ type.
  void* Release() { return std::exchange(object_, {}).Instance; }
  void reset();

 private:
  ReflectObject object_;
};

// The info of a class, record or interface.
class ReflectClass {
 public:
  ReflectClass(const ReflectClass&) = delete;
  ReflectClass& operator=(const ReflectClass&) = delete;

  // The declared name ("TBox") and the name of the unit that declares it.
  const String& Name() const { return name_; }
  const String& UnitName() const { return unit_; }
  // tkClass, tkRecord or tkInterface.
  TTypeKind Kind() const { return kind_; }
  bool IsRecord() const { return kind_ == TTypeKind::tkRecord; }
  // The declared parent; null at the root and for records.
  const ReflectClass* Parent() const { return parent_; }
  // The type of a value of this class: T* for classes, std::shared_ptr<T> for
  // interfaces, the record itself for records.
  const ReflectType* Type() const { return type_; }
  const std::type_info& CppType() const { return *cppType_; }

  // Members this class declares itself, in declaration order.
  std::span<const ReflectField* const> Fields() const { return fieldViews_; }
  std::span<const ReflectProperty* const> Properties() const { return propertyViews_; }
  std::span<const ReflectMethod* const> Methods() const { return methodViews_; }

  // Lookups by name, ASCII case ignored: this class first, then its ancestors.
  const ReflectField* FindField(StringView name) const;
  const ReflectProperty* FindProperty(StringView name) const;
  // The first method of that name; FindMethods gives every overload, nearest class first.
  const ReflectMethod* FindMethod(StringView name) const;
  std::vector<const ReflectMethod*> FindMethods(StringView name) const;
  // The default indexed property of this class or the nearest ancestor.
  const ReflectProperty* DefaultProperty() const;

  // True when this is other or derives from it.
  bool InheritsFrom(const ReflectClass* other) const;
  // instance (an object of this class) as the C++ type of ancestor; null when
  // ancestor is not this class or one of its ancestors.
  void* CastTo(void* instance, const ReflectClass* ancestor) const;

  // Classes and records with an accessible default constructor can be created.
  bool CanCreate() const { return create_ != nullptr; }
  ReflectOwned Create() const;
  // Deletes an instance of this class given as its C++ type.
  void Destroy(void* instance) const;

 private:
  template <class T>
  friend const ReflectClass* ReflectBuildClass();
  template <class C>
  friend class ClassBuilder;
  friend class Reflect;
  ReflectClass() = default;

  String name_;
  String unit_;
  TTypeKind kind_ = TTypeKind::tkClass;
  const ReflectClass* parent_ = nullptr;
  void* (*toParent_)(void*) = nullptr;
  const ReflectType* type_ = nullptr;
  const std::type_info* cppType_ = nullptr;
  void* (*create_)() = nullptr;
  void (*destroy_)(void*) = nullptr;
  std::vector<std::unique_ptr<ReflectField>> fields_;
  std::vector<std::unique_ptr<ReflectProperty>> properties_;
  std::vector<std::unique_ptr<ReflectMethod>> methods_;
  std::vector<const ReflectField*> fieldViews_;
  std::vector<const ReflectProperty*> propertyViews_;
  std::vector<const ReflectMethod*> methodViews_;
};

// ---------------------------------------------------------------------------
// Implementation details below: type mapping, boxing, the builder.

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
        if constexpr (std::is_void_v<typename IsFunction<U>::Result>) {
          v.Call(args);
        } else {
          return Unbox<std::remove_cvref_t<typename IsFunction<U>::Result>>(v.Call(args));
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

#define HT_REFLECT_NAME_(T) u"" #T
#define HT_REFLECT_TRAITS_(T, P, KIND)                                                 \
  template <>                                                                          \
  struct ht::ReflectTraits<T> {                                                        \
    static constexpr ::ht::TTypeKind Kind = ::ht::TTypeKind::KIND;                     \
    using Parent = P;                                                                  \
    static constexpr ::ht::StringView Name = HT_REFLECT_NAME_(T);                      \
    static void Declare(::ht::ClassBuilder<T>& c);                                     \
    static inline const bool kRegistered = ::ht::reflect_detail::RegisterAtStart<T>(); \
  }

// Declarations only (in a header); the body follows HT_REFLECT_DEFINE(T) in a .cpp.
#define HT_REFLECT_CLASS_DECL(T, Parent) HT_REFLECT_TRAITS_(T, Parent, tkClass)
#define HT_REFLECT_RECORD_DECL(T) HT_REFLECT_TRAITS_(T, void, tkRecord)
#define HT_REFLECT_INTERFACE_DECL(T, Parent) HT_REFLECT_TRAITS_(T, Parent, tkInterface)
#define HT_REFLECT_DEFINE(T) \
  void ht::ReflectTraits<T>::Declare([[maybe_unused]] ::ht::ClassBuilder<T>& c)

// Declaration and body together: HT_REFLECT_CLASS(TBox, TShape) { c.Field(...); }
#define HT_REFLECT_CLASS(T, Parent) \
  HT_REFLECT_CLASS_DECL(T, Parent); \
  inline HT_REFLECT_DEFINE(T)
#define HT_REFLECT_RECORD(T) \
  HT_REFLECT_RECORD_DECL(T); \
  inline HT_REFLECT_DEFINE(T)
#define HT_REFLECT_INTERFACE(T, Parent) \
  HT_REFLECT_INTERFACE_DECL(T, Parent); \
  inline HT_REFLECT_DEFINE(T)

// An enumeration with an HT_ENUM_NAMES table; HT_REFLECT_ENUM_SET also names the
// type of its sets (THtFontStyles), otherwise "set of TName".
#define HT_REFLECT_ENUM(E)                                        \
  template <>                                                     \
  struct ht::ReflectEnumTraits<E> {                               \
    static constexpr ::ht::StringView Name = HT_REFLECT_NAME_(E); \
    static constexpr ::ht::StringView SetName = u"";              \
  }
#define HT_REFLECT_ENUM_SET(E, SetType)                                    \
  template <>                                                              \
  struct ht::ReflectEnumTraits<E> {                                        \
    static constexpr ::ht::StringView Name = HT_REFLECT_NAME_(E);          \
    static constexpr ::ht::StringView SetName = HT_REFLECT_NAME_(SetType); \
  }
