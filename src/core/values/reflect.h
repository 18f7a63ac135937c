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
//                                 from any callable value; named "procedure(...) of
//                                 object" unless HT_REFLECT_TYPE_NAME names it
//   ReflectObject                 tkClass "TObject": an object of any declared class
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
// Specialised by HT_REFLECT_TYPE_NAME: the name of a callable type (an event).
template <class T>
struct ReflectTypeName;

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

}  // namespace ht

// The template machinery behind the types above and the declaration macros below.
#include "core/values/reflect_impl.h"  // IWYU pragma: export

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

// The type name of a callable type (events share one std::function type each):
// HT_REFLECT_TYPE_NAME(ht::TNotifyEvent, u"TNotifyEvent");
#define HT_REFLECT_TYPE_NAME(T, N)              \
  template <>                                   \
  struct ht::ReflectTypeName<T> {               \
    static constexpr ::ht::StringView Name = N; \
  }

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
