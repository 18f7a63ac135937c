// Variant: the one dynamically typed value shared by the script language, the SQL
// engine and the report engine, with the classic variant conversion, arithmetic
// and comparison rules written down below.
//
// A Variant is 16 bytes: a type code and an 8-byte payload. Empty, Null, Boolean,
// the integer kinds, Single, Double, Currency, Date and object handles are copied
// by value. Strings are immutable and shared (copying a Variant adds a reference;
// the empty string allocates nothing). Arrays are values: copying shares the
// elements until one copy is changed (ArrayPut copies them first), so no copy
// ever sees another's change. Reference counts are atomic; one Variant object is
// used by one thread at a time.
//
// Type codes (VarType) are the classic ones, so that they can be shown, stored and
// compared with other code that uses them:
//   varEmpty 0, varNull 1, varSmallint 2, varInteger 3, varSingle 4, varDouble 5,
//   varCurrency 6, varDate 7, varBoolean 11, varVariant 12, varShortInt 16,
//   varByte 17, varWord 18, varLongWord 19, varInt64 20, varUInt64 21,
//   varObject 22 (an ObjectHandle), varUString 258 (text), varArray 0x2000 (flag,
//   or-ed with the element type, normally varVariant).
// "Integer kinds" below are Smallint, Integer, ShortInt, Byte, Word, LongWord,
// Int64 and UInt64; "small integers" are all of them except LongWord, Int64, UInt64.
//
// CONVERSIONS (AsString, AsInteger, AsInt64, AsDouble, AsBoolean, AsCurrency,
// AsDateTime; text through the FormatSettings passed, the process default when
// none is):
//
//   from \ to  | String              | Integer / Int64        | Double           | Boolean        |
//   Currency          | Date
//   -----------+---------------------+------------------------+------------------+----------------+-------------------+-----------------
//   Empty      | ""                  | 0                      | 0                | False          |
//   0                 | 0 Null       | error               | error                  | error | error
//   | error             | error Boolean    | "True" / "False"    | -1 / 0                 | -1 / 0
//   | itself         | -1 / 0            | -1 / 0 integers   | decimal             | itself,
//   range-checked  | the value        | <> 0           | exact, checked    | the value Single     |
//   FloatToStrF 7 digits| rounded (halves even)  | the value        | <> 0           | rounded
//   (even)    | the value Double     | FloatToStr          | rounded (halves even)  | itself | <> 0
//   | rounded (even)    | the value Currency   | CurrToStr           | rounded (halves even)  | the
//   value        | <> 0           | itself            | the value Date       | DateTimeToStr |
//   rounded (halves even)  | the value        | <> 0           | rounded (even)    | itself String
//   | itself              | integer text ("$FF" and| float text, else | "True"/"False" | currency
//   text,    | StrToDateTime
//              |                     | "0x" too), else float  | "True" / "False" | (any case),    |
//              else "True" /     | |                     | text rounded, else     | as -1 / 0 |
//              else a number  | "False" as -1 / 0 | |                     | "True"/"False" as -1/0
//              |                  | <> 0           |                   |
//   Array      | error               | error                  | error            | error          |
//   error             | error Object     | error               | error                  | error |
//   error          | error             | error
//
// Strings are trimmed of blanks before they are read as numbers or dates; numbers
// in text use the settings' DecimalSeparator. "error" is EVariantTypeCastError
// "Could not convert variant of type (%s) into type (%s)" with the type names of
// VarTypeAsText ("Null", "UnicodeString", "Array Variant", "Object" ...). A value
// out of the target's range (or NaN, or infinite) raises EVariantOverflowError
// "Overflow while converting variant of type (%s) into type (%s)". VarToStr is
// AsString with Null giving "".
//
// ARITHMETIC (+ - * / div mod, unary -; VarAdd ... VarNeg, operators + - * /):
//   1. Null on either side gives Null.
//   2. An Array or Object operand raises EVariantInvalidOpError "Invalid variant operation".
//   3. Empty + Empty gives Empty. Otherwise Empty counts as Integer 0, and as ""
//      next to a String in "+".
//   4. String + String concatenates. A String in any other operation is read as a
//      Double (as AsDouble: float text, or "True" / "False" as -1 / 0, else the
//      cast error). Boolean counts as Integer -1 / 0.
//   5. "/" converts both sides to Double and gives a Double.
//   6. With a Date on either side: Date - Date gives Double (days between), the
//      other "+" and "-" give Date, "*" gives Double.
//   7. Else with a Single or Double: Double (Currency counts as its double value).
//   8. Else with a Currency: Currency (exact; products rounded to four decimals,
//      halves to even).
//   9. Else integers, computed exactly: small integers on both sides give Integer
//      when the result fits 32 bits, else Int64; with a LongWord or Int64 the result
//      is Int64; with a UInt64 it is UInt64 when it is 0 or more, else Int64. A
//      result beyond the 64-bit range becomes a Double (MaxInt + 1 is Int64 2147483648).
//  10. div and mod convert both sides to integers (AsInt64 rules) and give Integer
//      when both were small integers or Booleans, else Int64. Division by zero
//      raises EDivByZero "Division by zero".
//  11. Floating "/" by zero raises EZeroDivide "Floating point division by zero"
//      (0 / 0 raises EInvalidOp "Invalid floating point operation"); a finite
//      result that overflows raises EOverflow "Floating point overflow".
//  12. Unary minus keeps the kind (Boolean and small integers give Integer, an Integer
//      that does not fit gives Int64; a String gives Double; Empty stays Empty).
//
// LOGIC (and, or, xor, not, shl, shr; VarAnd ... VarShr):
//   - Boolean with Boolean gives Boolean. Null follows three-valued logic with
//     Booleans (False and Null = False, True or Null = True, any other combination
//     with Null is Null; not Null is Null). Empty counts as False next to a Boolean.
//   - A String reads as a Boolean when its text is "True" / "False", else as an integer.
//   - Otherwise both sides become integers (Boolean = -1 / 0) and are combined bit
//     by bit: Integer when both are small integers or Booleans, else Int64.
//     shl / shr shift the 64-bit (or 32-bit for an Integer result) value.
//
// COMPARISON (VarCompareValue, VarEquals, VarLess ...):
//   - Null equals Null and nothing else; an ordering test (<, <=, >, >=) with Null on
//     one side is false; VarCompareValue gives vrNotEqual for it.
//   - Empty equals Empty; against another kind it counts as that kind's zero ("",
//     0, False).
//   - Arrays raise EVariantInvalidOpError. Objects are equal when they hold the
//     same handle; ordering them raises EVariantInvalidOpError; an object is not
//     equal to any other kind.
//   - String with String: locale-aware, case-sensitive collation (ICU root
//     collator, tertiary strength: "a" < "A" < "b"); equal only when the collator
//     says so.
//   - String with Date: the text is read as StrToDateTime (else as a number).
//     String with Boolean: the text is read as a Boolean. String with a number:
//     the text is read as a Double. Failing reads raise the cast error.
//   - Boolean with Boolean: False < True. Boolean with a number: -1 / 0.
//   - Numbers (integers, Single, Double, Currency, Date) compare by value, exactly
//     across integer and float kinds.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "core/base/currency.h"
#include "core/base/datetime.h"
#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/values/format_settings.h"

namespace ht {

using TVarType = uint16_t;

inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varUInt64 = 0x0015;
inline constexpr TVarType varObject = 0x0016;
inline constexpr TVarType varUString = 0x0102;
inline constexpr TVarType varArray = 0x2000;
inline constexpr TVarType varTypeMask = 0x0FFF;

HT_DECLARE_EXCEPTION(EVariantError, Exception);
// "Could not convert variant of type (%s) into type (%s)"
HT_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
// "Overflow while converting variant of type (%s) into type (%s)"
HT_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError);
// "Invalid variant operation"
HT_DECLARE_EXCEPTION(EVariantInvalidOpError, EVariantError);
// "Variant or safe array index out of bounds"
HT_DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError);
// "Variant is not an array"
HT_DECLARE_EXCEPTION(EVariantNotAnArrayError, EVariantError);

// "Empty", "Null", "Integer", "UnicodeString", "Array Variant", "Object" ...
String VarTypeAsText(TVarType type);

// A reference to a host object that travels inside values. A handle is a number
// handed out by ObjectRegistry, never an address: a handle whose object was
// unregistered (or that was never issued) resolves to nullptr, so a stale value
// cannot reach freed memory. Handles are never reused.
class ObjectHandle {
 public:
  constexpr ObjectHandle() = default;
  constexpr bool IsNil() const { return id_ == 0; }
  constexpr uint64_t Id() const { return id_; }
  friend constexpr bool operator==(ObjectHandle a, ObjectHandle b) = default;

 private:
  friend class ObjectRegistry;
  friend class Variant;
  constexpr explicit ObjectHandle(uint64_t id) : id_(id) {}
  uint64_t id_ = 0;
};

// The process-wide table of objects that values may refer to. An object is
// registered under one static type; Resolve<T> answers only for that same T
// (register a class hierarchy under its common base and cast from there).
// Registering the same object and type again gives the same handle. The owner
// unregisters the object before it dies (ScopedObjectHandle does it).
// Thread-safe.
class ObjectRegistry {
 public:
  template <class T>
  static ObjectHandle Register(T* object) {
    return RegisterRaw(const_cast<std::remove_cv_t<T>*>(object), typeid(T));
  }
  template <class T>
  static T* Resolve(ObjectHandle h) {
    return static_cast<T*>(ResolveRaw(h, typeid(T)));
  }
  static void Unregister(ObjectHandle h);
  static bool IsAlive(ObjectHandle h);
  static size_t Count();

 private:
  static ObjectHandle RegisterRaw(void* object, const std::type_info& type);
  static void* ResolveRaw(ObjectHandle h, const std::type_info& type);
};

// Registers an object for its lifetime.
class ScopedObjectHandle {
 public:
  template <class T>
  explicit ScopedObjectHandle(T* object) : handle_(ObjectRegistry::Register(object)) {}
  ~ScopedObjectHandle() { ObjectRegistry::Unregister(handle_); }
  ScopedObjectHandle(const ScopedObjectHandle&) = delete;
  ScopedObjectHandle& operator=(const ScopedObjectHandle&) = delete;
  ObjectHandle Handle() const { return handle_; }

 private:
  ObjectHandle handle_;
};

class Variant {
 public:
  Variant() noexcept : vt_(varEmpty) { p_.u = 0; }
  Variant(const Variant& o) noexcept : vt_(o.vt_), p_(o.p_) { AddRef(); }
  Variant(Variant&& o) noexcept : vt_(o.vt_), p_(o.p_) {
    o.vt_ = varEmpty;
    o.p_.u = 0;
  }
  Variant& operator=(const Variant& o) noexcept {
    if (this != &o) {
      o.AddRef();
      Release();
      vt_ = o.vt_;
      p_ = o.p_;
    }
    return *this;
  }
  Variant& operator=(Variant&& o) noexcept {
    if (this != &o) {
      Release();
      vt_ = o.vt_;
      p_ = o.p_;
      o.vt_ = varEmpty;
      o.p_.u = 0;
    }
    return *this;
  }
  ~Variant() { Release(); }

  Variant(bool v) noexcept : vt_(varBoolean) {
    p_.u = 0;
    p_.b = v;
  }
  // A Boolean stored in place: no temporary whose payload is read back right
  // after two narrower stores (a stall on every such assignment). Only bool
  // itself: a pointer or a number still converts through the constructors.
  template <class T>
  requires std::is_same_v<T, bool> Variant& operator=(T v) noexcept {
    Release();
    vt_ = varBoolean;
    p_.b = v;
    return *this;
  }
  // Integers keep their C++ width: int8 ShortInt, uint8 Byte, int16 Smallint,
  // uint16 Word, int32 Integer, uint32 LongWord, int64 Int64, uint64 UInt64.
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, Char> &&
           !std::is_same_v<T, char>) Variant(T v)
  noexcept {
    if constexpr (std::is_signed_v<T>) {
      vt_ = sizeof(T) == 1   ? varShortInt
            : sizeof(T) == 2 ? varSmallint
            : sizeof(T) == 4 ? varInteger
                             : varInt64;
      p_.i = int64_t(v);
    } else {
      vt_ = sizeof(T) == 1   ? varByte
            : sizeof(T) == 2 ? varWord
            : sizeof(T) == 4 ? varLongWord
                             : varUInt64;
      p_.u = uint64_t(v);
    }
  }
  Variant(double v) noexcept : vt_(varDouble) { p_.d = v; }
  Variant(float v) noexcept : vt_(varSingle) {
    p_.u = 0;
    p_.f = v;
  }
  Variant(Currency v) noexcept : vt_(varCurrency) { p_.i = v.Raw(); }
  Variant(const String& s);
  Variant(String&& s);
  Variant(StringView s);
  Variant(const Char* s);
  Variant(Char c);
  Variant(const char*) = delete;  // UTF-8 bytes: convert to String first
  Variant(ObjectHandle h) noexcept : vt_(varObject) { p_.u = h.Id(); }

  static Variant Null() noexcept {
    Variant v;
    v.vt_ = varNull;
    return v;
  }
  static Variant FromDate(TDateTime d) noexcept {
    Variant v;
    v.vt_ = varDate;
    v.p_.d = d;
    return v;
  }
  // A one-dimensional array with indexes lowBound .. lowBound + size - 1. The
  // element type is what VarType reports (or-ed with varArray); elements are
  // Variants whatever it is.
  static Variant Array(std::vector<Variant> items, int32_t lowBound = 0,
                       TVarType elementType = varVariant);
  static Variant Array(std::initializer_list<Variant> items) {
    return Array(std::vector<Variant>(items));
  }

  // Type code, with varArray or-ed in for arrays.
  TVarType VarType() const { return vt_; }
  bool IsEmpty() const { return vt_ == varEmpty; }
  bool IsNull() const { return vt_ == varNull; }
  bool IsEmptyOrNull() const { return vt_ <= varNull; }
  bool IsString() const { return vt_ == varUString; }
  bool IsBoolean() const { return vt_ == varBoolean; }
  bool IsArray() const { return (vt_ & varArray) != 0; }
  bool IsObject() const { return vt_ == varObject; }
  // Integer kinds.
  bool IsOrdinal() const;
  // Single and Double.
  bool IsFloat() const { return vt_ == varSingle || vt_ == varDouble; }
  // Integer kinds, Single, Double, Currency.
  bool IsNumeric() const { return IsOrdinal() || IsFloat() || vt_ == varCurrency; }

  String AsString(const FormatSettings& fs = DefaultFormatSettings()) const;
  int32_t AsInteger(const FormatSettings& fs = DefaultFormatSettings()) const;
  int64_t AsInt64(const FormatSettings& fs = DefaultFormatSettings()) const;
  uint64_t AsUInt64(const FormatSettings& fs = DefaultFormatSettings()) const;
  double AsDouble(const FormatSettings& fs = DefaultFormatSettings()) const;
  bool AsBoolean(const FormatSettings& fs = DefaultFormatSettings()) const;
  Currency AsCurrency(const FormatSettings& fs = DefaultFormatSettings()) const;
  TDateTime AsDateTime(const FormatSettings& fs = DefaultFormatSettings()) const;
  // The handle of an Object value; any other kind raises the cast error.
  ObjectHandle AsObject() const;
  // The value converted to another type code (VarAsType): varEmpty, varNull, the
  // integer kinds (range-checked), varSingle, varDouble, varCurrency, varDate,
  // varBoolean, varUString; anything else raises the cast error.
  Variant ConvertTo(TVarType type, const FormatSettings& fs = DefaultFormatSettings()) const;

  // The text of a String value without copying (others: the cast error).
  const String& StringRef() const;
  // The value as stored, for a kind the caller has checked (no conversion): an
  // integer kind other than UInt64, a Double or Date, a Boolean.
  int64_t IntegerPayload() const noexcept { return p_.i; }
  double DoublePayload() const noexcept { return p_.d; }
  bool BooleanPayload() const noexcept { return p_.b; }

  // Arrays: bounds, elements by index (low bound based). A non-array raises
  // EVariantNotAnArrayError, an index out of the bounds EVariantBadIndexError.
  int32_t ArrayLowBound() const;
  int32_t ArrayHighBound() const;
  int32_t ArrayLength() const;
  const Variant& ArrayGet(int32_t index) const;
  void ArrayPut(int32_t index, Variant value);
  std::span<const Variant> ArrayItems() const;

  // Same type code and same payload (strings by content, arrays element by
  // element, doubles bit for bit); no conversion, never throws.
  static bool Identical(const Variant& a, const Variant& b) noexcept;

 private:
  struct StringRep;
  struct ArrayRep;
  union Payload {
    bool b;
    int64_t i;
    uint64_t u;
    double d;
    float f;
    StringRep* s;  // nullptr for the empty string
    ArrayRep* a;
  };

  bool HasRep() const { return (vt_ == varUString && p_.s) || (vt_ & varArray); }
  // Only strings and arrays hold a counted representation; the checks are inline so
  // copying and dropping numbers costs no call.
  void AddRef() const noexcept {
    if (HasRep()) AddRefRep();
  }
  void Release() noexcept {
    if (HasRep()) ReleaseRep();
    vt_ = varEmpty;
    p_.u = 0;
  }
  void AddRefRep() const noexcept;
  void ReleaseRep() noexcept;
  [[noreturn]] void CastError(TVarType to) const;
  [[noreturn]] void OverflowError(TVarType to) const;
  int64_t ToInt64Checked(TVarType to, int64_t lo, int64_t hi, const FormatSettings& fs) const;

  TVarType vt_;
  Payload p_;

  friend Variant VarAdd(const Variant&, const Variant&, const FormatSettings&);
};

static_assert(sizeof(Variant) == 16);

// AsString with Null (and Empty) giving "".
String VarToStr(const Variant& v, const FormatSettings& fs = DefaultFormatSettings());

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b,
                                     const FormatSettings& fs = DefaultFormatSettings());
bool VarEquals(const Variant& a, const Variant& b,
               const FormatSettings& fs = DefaultFormatSettings());
bool VarLess(const Variant& a, const Variant& b,
             const FormatSettings& fs = DefaultFormatSettings());
bool VarLessEqual(const Variant& a, const Variant& b,
                  const FormatSettings& fs = DefaultFormatSettings());
bool VarGreater(const Variant& a, const Variant& b,
                const FormatSettings& fs = DefaultFormatSettings());
bool VarGreaterEqual(const Variant& a, const Variant& b,
                     const FormatSettings& fs = DefaultFormatSettings());

Variant VarAdd(const Variant& a, const Variant& b,
               const FormatSettings& fs = DefaultFormatSettings());
Variant VarSub(const Variant& a, const Variant& b,
               const FormatSettings& fs = DefaultFormatSettings());
Variant VarMul(const Variant& a, const Variant& b,
               const FormatSettings& fs = DefaultFormatSettings());
Variant VarDiv(const Variant& a, const Variant& b,
               const FormatSettings& fs = DefaultFormatSettings());
Variant VarIntDiv(const Variant& a, const Variant& b,
                  const FormatSettings& fs = DefaultFormatSettings());
Variant VarMod(const Variant& a, const Variant& b,
               const FormatSettings& fs = DefaultFormatSettings());
Variant VarNeg(const Variant& a, const FormatSettings& fs = DefaultFormatSettings());
Variant VarAnd(const Variant& a, const Variant& b,
               const FormatSettings& fs = DefaultFormatSettings());
Variant VarOr(const Variant& a, const Variant& b,
              const FormatSettings& fs = DefaultFormatSettings());
Variant VarXor(const Variant& a, const Variant& b,
               const FormatSettings& fs = DefaultFormatSettings());
Variant VarNot(const Variant& a, const FormatSettings& fs = DefaultFormatSettings());
Variant VarShl(const Variant& a, const Variant& b,
               const FormatSettings& fs = DefaultFormatSettings());
Variant VarShr(const Variant& a, const Variant& b,
               const FormatSettings& fs = DefaultFormatSettings());

inline Variant operator+(const Variant& a, const Variant& b) {
  return VarAdd(a, b);
}
inline Variant operator-(const Variant& a, const Variant& b) {
  return VarSub(a, b);
}
inline Variant operator*(const Variant& a, const Variant& b) {
  return VarMul(a, b);
}
inline Variant operator/(const Variant& a, const Variant& b) {
  return VarDiv(a, b);
}
inline Variant operator-(const Variant& a) {
  return VarNeg(a);
}

}  // namespace ht
