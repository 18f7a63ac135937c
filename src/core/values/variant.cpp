/*
 * Implements a value type that carries its type tag in vt_ and its payload in the union p_, along
 * with the operators that work on it. Strings and arrays live in shared, reference-counted blocks;
 * other payloads sit directly in p_. The conversion methods switch on the tag, and the arithmetic,
 * logical and comparison functions use them to bring two operands to one common kind before they
 * calculate. Null and unsupported operands are sorted out ahead of that step, because the
 * conversions raise on them. Object variants hold just an id, which a mutex-guarded, process-wide
 * registry at the end maps back to a pointer.
 */
#include "core/values/variant.h"


#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "core/base/date_parse.h"
#include "core/base/icu_i18n_library.h"
#include "core/base/math.h"
#include "core/base/math_errors.h"
#include "core/values/date_format.h"
#include "core/values/float_format.h"

namespace ht {

// ---------------------------------------------------------------------------
// Representation

struct Variant::StringRep {
  std::atomic<int32_t> refs{1};
  String value;
};

// The block shared by array variants that are copies of one another. The element at index low sits
// in items[0]. The elements are full variants, and elementType is a label that is not enforced
// when they are stored.
struct Variant::ArrayRep {
  std::atomic<int32_t> refs{1};
  int32_t low = 0;
  TVarType elementType = varVariant;
  std::vector<Variant> items;
};

// The increment can be relaxed because a new reference is made from one that already exists, so
// the block cannot vanish meanwhile. An empty string has a null p_.s and nothing to count, whereas
// an array variant has a block even with zero items.
void Variant::AddRefRep() const noexcept {
  if (vt_ == varUString) {
    if (p_.s) p_.s->refs.fetch_add(1, std::memory_order_relaxed);
  } else if (vt_ & varArray) {
    p_.a->refs.fetch_add(1, std::memory_order_relaxed);
  }
}

// The release half of acq_rel publishes this holder's last use of the block, and the acquire half
// lets the thread that takes the count from 1 to 0 see the other holders' uses before it deletes.
// This drops the reference but leaves vt_ and p_ as they were, so the caller must set them anew.
void Variant::ReleaseRep() noexcept {
  if (vt_ == varUString) {
    if (p_.s && p_.s->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete p_.s;
  } else if (vt_ & varArray) {
    if (p_.a->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete p_.a;
  }
}

// An empty string allocates nothing: it is the varUString tag with a null pointer. Code that reads
// p_.s directly must therefore expect null.
Variant::Variant(const String& s) : vt_(varUString) {
  p_.u = 0;
  if (!s.empty()) p_.s = new StringRep{{1}, s};
}

Variant::Variant(String&& s) : vt_(varUString) {
  p_.u = 0;
  if (!s.empty()) p_.s = new StringRep{{1}, std::move(s)};
}

Variant::Variant(StringView s) : Variant(String(s)) {}
Variant::Variant(const Char* s) : Variant(s ? String(s) : String()) {}
Variant::Variant(Char c) : Variant(String(1, c)) {}

Variant Variant::Array(std::vector<Variant> items, int32_t lowBound, TVarType elementType) {
  // The highest index, low + size - 1, must fit in 32 bits, since ArrayHighBound returns it as
  // int32_t. The sum is done in 64 bits so that the test cannot overflow itself. With low 0 and no
  // items it is -1, which passes.
  if (int64_t(lowBound) + int64_t(items.size()) - 1 > INT32_MAX)
    throw EVariantBadIndexError(u"Variant or safe array index out of bounds");
  Variant v;
  auto* rep = new ArrayRep;
  rep->low = lowBound;
  // The mask strips flags such as varArray from the caller's type, so that the tag below is one
  // element type plus the array flag.
  rep->elementType = TVarType(elementType & varTypeMask);
  rep->items = std::move(items);
  v.vt_ = TVarType(varArray | rep->elementType);
  v.p_.a = rep;
  return v;
}

bool Variant::IsOrdinal() const {
  switch (vt_) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Type names and errors

String VarTypeAsText(TVarType type) {
  // The array flag is split off here and comes back as the "Array " prefix, so an array of Integer
  // reads "Array Integer".
  const TVarType base = type & varTypeMask;
  const char16_t* name = nullptr;
  switch (base) {
    case varEmpty:
      name = u"Empty";
      break;
    case varNull:
      name = u"Null";
      break;
    case varSmallint:
      name = u"Smallint";
      break;
    case varInteger:
      name = u"Integer";
      break;
    case varSingle:
      name = u"Single";
      break;
    case varDouble:
      name = u"Double";
      break;
    case varCurrency:
      name = u"Currency";
      break;
    case varDate:
      name = u"Date";
      break;
    case 0x0008:
      name = u"OleStr";
      break;
    case 0x0009:
      name = u"Dispatch";
      break;
    case 0x000A:
      name = u"Error";
      break;
    case varBoolean:
      name = u"Boolean";
      break;
    case varVariant:
      name = u"Variant";
      break;
    case 0x000D:
      name = u"Unknown";
      break;
    case 0x000E:
      name = u"Decimal";
      break;
    case varShortInt:
      name = u"ShortInt";
      break;
    case varByte:
      name = u"Byte";
      break;
    case varWord:
      name = u"Word";
      break;
    case varLongWord:
      name = u"LongWord";
      break;
    case varInt64:
      name = u"Int64";
      break;
    case varUInt64:
      name = u"UInt64";
      break;
    case varObject:
      name = u"Object";
      break;
    case 0x0100:
      name = u"String";
      break;
    case 0x0101:
      name = u"Any";
      break;
    case varUString:
      name = u"UnicodeString";
      break;
    default:
      break;
  }
  String text;
  if (type & varArray) text = u"Array ";
  if (name) {
    text += name;
  } else {
    // A type without a name is shown as four hexadecimal digits, highest first: a base of 0x0123
    // becomes "$0123".
    text += u'$';
    const char* hex = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) text += Char(hex[(base >> shift) & 15]);
  }
  return text;
}

namespace {

// The head must end with an opening bracket, which the text added after the first type name
// closes.
String TwoTypes(const char16_t* head, TVarType from, TVarType to) {
  String m = head;
  m += VarTypeAsText(from);
  m += u") into type (";
  m += VarTypeAsText(to);
  m += u")";
  return m;
}

[[noreturn]] void InvalidOp() {
  throw EVariantInvalidOpError(u"Invalid variant operation");
}
[[noreturn]] void NotAnArray() {
  throw EVariantNotAnArrayError(u"Variant is not an array");
}
[[noreturn]] void BadIndex() {
  throw EVariantBadIndexError(u"Variant or safe array index out of bounds");
}

// Integer types whose full range fits in Int32. LongWord is left out because its upper half does
// not fit. Arithmetic uses this to decide whether a result may be an Integer.
bool IsSmallInt(TVarType t) {
  return t == varSmallint || t == varInteger || t == varShortInt || t == varByte || t == varWord;
}

// "True" / "False" in any case, blanks around allowed.
bool TryBoolText(const String& s, bool& out) {
  const String t = Trim(s);
  if (SameTextAscii(t, u"True")) {
    out = true;
    return true;
  }
  if (SameTextAscii(t, u"False")) {
    out = false;
    return true;
  }
  return false;
}

// Number text is tried first, then Boolean text, where "True" becomes -1 just as a Boolean variant
// does in AsDouble.
bool TryTextToDouble(const String& s, double& out, const FormatSettings& fs) {
  if (TryStrToFloat(s, out, fs)) return true;
  bool b;
  if (TryBoolText(s, b)) {
    out = b ? -1 : 0;
    return true;
  }
  return false;
}

}  // namespace

void Variant::CastError(TVarType to) const {
  throw EVariantTypeCastError(TwoTypes(u"Could not convert variant of type (", vt_, to));
}

void Variant::OverflowError(TVarType to) const {
  throw EVariantOverflowError(TwoTypes(u"Overflow while converting variant of type (", vt_, to));
}

// ---------------------------------------------------------------------------
// Conversions

int64_t Variant::ToInt64Checked(TVarType to, int64_t lo, int64_t hi,
                                const FormatSettings& fs) const {
  // Rounds by the current floating-point mode, which by default sends ties to the even neighbour:
  // 2.5 gives 2 and 3.5 gives 4. NaN and infinities are reported as overflow.
  auto fromDouble = [&](double d) -> int64_t {
    if (!std::isfinite(d)) OverflowError(to);
    const double r = std::nearbyint(d);
    // This must come before the cast, which is undefined for values outside int64_t. The upper
    // test is >= 2^63 because INT64_MAX has no exact double, while 2^63 does.
    if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) OverflowError(to);
    const int64_t v = int64_t(r);
    if (v < lo || v > hi) OverflowError(to);
    return v;
  };
  auto checked = [&](int64_t v) {
    if (v < lo || v > hi) OverflowError(to);
    return v;
  };
  switch (vt_) {
    case varEmpty:
      return 0;
    case varBoolean:
      // True is -1, all bits set, and skips the range check. ConvertTo to Byte therefore stores
      // 255 for True instead of raising.
      return p_.b ? -1 : 0;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      return checked(p_.i);
    case varUInt64:
      // Tested as unsigned before the cast; otherwise a value above INT64_MAX would turn negative
      // and could slip through the range check.
      if (p_.u > uint64_t(INT64_MAX)) OverflowError(to);
      return checked(int64_t(p_.u));
    case varSingle:
      return fromDouble(p_.f);
    case varDouble:
    case varDate:
      return fromDouble(p_.d);
    case varCurrency:
      return checked(Currency::FromRaw(p_.i).Round());
    case varUString: {
      // Integer parsing goes first so that all 64 bits survive: "9007199254740993" would come back
      // as ...992 by way of a double. Text with a fraction is then rounded like a Double, and
      // Boolean text is the last resort before the cast error.
      const String t = Trim(StringRef());
      int64_t v;
      if (TryStrToInt64(t, v)) return checked(v);
      double d;
      if (TryStrToFloat(t, d, fs)) return fromDouble(d);
      bool b;
      if (TryBoolText(t, b)) return b ? -1 : 0;
      CastError(to);
    }
    // Null, objects and arrays end here.
    default:
      CastError(to);
  }
}

int32_t Variant::AsInteger(const FormatSettings& fs) const {
  return int32_t(ToInt64Checked(varInteger, INT32_MIN, INT32_MAX, fs));
}

int64_t Variant::AsInt64(const FormatSettings& fs) const {
  return ToInt64Checked(varInt64, INT64_MIN, INT64_MAX, fs);
}

// ToInt64Checked cannot return values above INT64_MAX, so the kinds that may hold them, floats and
// text, are handled here first. The rest go through it and are then refused if negative, which
// makes True (-1) an overflow.
uint64_t Variant::AsUInt64(const FormatSettings& fs) const {
  if (vt_ == varUInt64) return p_.u;
  auto fromDouble = [&](double d) -> uint64_t {
    if (!std::isfinite(d)) OverflowError(varUInt64);
    const double r = std::nearbyint(d);
    // The sign is tested after rounding, so -0.4 becomes negative zero, passes and yields 0, while
    // -0.6 becomes -1 and overflows. The upper bound is 2^64, the first double beyond the range.
    if (r < 0 || r >= 18446744073709551616.0) OverflowError(varUInt64);
    return uint64_t(r);
  };
  switch (vt_) {
    case varSingle:
      return fromDouble(p_.f);
    case varDouble:
    case varDate:
      return fromDouble(p_.d);
    case varUString: {
      const String t = Trim(StringRef());
      int64_t v;
      if (TryStrToInt64(t, v)) {
        // Hexadecimal text may fill all 64 bits.
        if (v < 0 && t.find_first_of(u"$xX") == String::npos) OverflowError(varUInt64);
        // A negative result that gets this far is a bit pattern, so -1 becomes 2^64 - 1.
        return uint64_t(v);
      }
      double d;
      if (TryStrToFloat(t, d, fs)) return fromDouble(d);
      // Text that is neither an integer nor a float falls through to ToInt64Checked, which still
      // accepts "False" as 0 and otherwise raises an error naming UInt64.
      break;
    }
    default:
      break;
  }
  const int64_t v = ToInt64Checked(varUInt64, INT64_MIN, INT64_MAX, fs);
  if (v < 0) OverflowError(varUInt64);
  return uint64_t(v);
}

// Booleans read as -1 or 0 and Empty as 0, in step with the integer conversions. Integers beyond
// 2^53 may lose their low bits, which is why integer arithmetic below avoids this method.
double Variant::AsDouble(const FormatSettings& fs) const {
  switch (vt_) {
    case varEmpty:
      return 0;
    case varBoolean:
      return p_.b ? -1 : 0;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      return double(p_.i);
    case varUInt64:
      return double(p_.u);
    case varSingle:
      return p_.f;
    case varDouble:
    case varDate:
      return p_.d;
    case varCurrency:
      return Currency::FromRaw(p_.i).ToDouble();
    case varUString: {
      double d;
      if (TryTextToDouble(StringRef(), d, fs)) return d;
      CastError(varDouble);
    }
    default:
      CastError(varDouble);
  }
}

bool Variant::AsBoolean(const FormatSettings& fs) const {
  switch (vt_) {
    case varEmpty:
      return false;
    case varBoolean:
      return p_.b;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
    case varCurrency:
      // These kinds share the 64-bit payload, so one test covers them. It also holds for UInt64
      // values with the top bit set, and for Currency, whose raw scaled value is zero exactly when
      // the amount is.
      return p_.i != 0;
    case varSingle:
      return p_.f != 0;
    case varDouble:
    case varDate:
      return p_.d != 0;
    case varUString: {
      // Words come before numbers here: "True" and "False" are matched first, then any number text
      // counts as True unless it is zero, so "0.5" is True.
      bool b;
      if (TryBoolText(StringRef(), b)) return b;
      double d;
      if (TryStrToFloat(StringRef(), d, fs)) return d != 0;
      CastError(varBoolean);
    }
    default:
      CastError(varBoolean);
  }
}

Currency Variant::AsCurrency(const FormatSettings& fs) const {
  auto fromInt = [&](int64_t v) {
    // Dividing the limits instead of multiplying v keeps the test itself from overflowing. With a
    // scale of 10,000 the largest whole amount is 922,337,203,685,477; an input of 5 is stored as
    // raw 50,000.
    if (v < INT64_MIN / Currency::Scale || v > INT64_MAX / Currency::Scale)
      OverflowError(varCurrency);
    return Currency::FromRaw(v * Currency::Scale);
  };
  auto fromDouble = [&](double d) {
    Currency c;
    if (!Currency::TryFromDouble(d, c)) OverflowError(varCurrency);
    return c;
  };
  switch (vt_) {
    case varEmpty:
      return Currency();
    case varBoolean:
      return fromInt(p_.b ? -1 : 0);
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      return fromInt(p_.i);
    case varUInt64:
      if (p_.u > uint64_t(INT64_MAX)) OverflowError(varCurrency);
      return fromInt(int64_t(p_.u));
    case varSingle:
      return fromDouble(p_.f);
    case varDouble:
    case varDate:
      return fromDouble(p_.d);
    case varCurrency:
      return Currency::FromRaw(p_.i);
    case varUString: {
      Currency c;
      // The Currency parser runs first so that a plain decimal amount does not take a detour
      // through a binary float. The float parser then picks up forms the first one refuses, and
      // Boolean text comes last.
      if (TryStrToCurr(StringRef(), c, fs)) return c;
      double d;
      if (TryStrToFloat(StringRef(), d, fs)) return fromDouble(d);  // "1e20" overflows
      bool b;
      if (TryBoolText(StringRef(), b)) return fromInt(b ? -1 : 0);
      CastError(varCurrency);
    }
    default:
      CastError(varCurrency);
  }
}

// Text must parse as a date here; a bare number in text is not tried as a day count. Other kinds
// are read as a day count through AsDouble.
TDateTime Variant::AsDateTime(const FormatSettings& fs) const {
  switch (vt_) {
    case varUString: {
      TDateTime d;
      if (TryStrToDateTime(StringRef(), d, fs)) return d;
      CastError(varDate);
    }
    // AsDouble would reject these too, but its error would name Double as the target. Raising here
    // makes the message name Date. Arrays need the flag test below because their tags combine
    // varArray with an element type.
    case varNull:
    case varObject:
      CastError(varDate);
    default:
      if (vt_ & varArray) CastError(varDate);
      return AsDouble(fs);
  }
}

// Null has no text form and raises a cast error, as arrays and objects do. VarToStr is the variant
// of this call that maps Null to an empty string.
String Variant::AsString(const FormatSettings& fs) const {
  switch (vt_) {
    case varEmpty:
      return {};
    case varBoolean:
      return p_.b ? u"True" : u"False";
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      return IntToStr(p_.i);
    // The digits are produced from the last to the first and written backwards from the end of the
    // buffer: 305 stores '5', '0', '3'. A 64-bit value has at most 20 digits, so 24 places
    // suffice, and the do loop makes 0 print one digit.
    case varUInt64: {
      char buf[24];
      int p = 24;
      uint64_t m = p_.u;
      do {
        buf[--p] = char('0' + m % 10);
        m /= 10;
      } while (m);
      return AsciiToString(std::string_view(buf + p, size_t(24 - p)));
    }
    // Seven significant digits are about what a Single holds. Printed with the precision of a
    // Double, 0.1 would show its widened value, 0.10000000149...
    case varSingle:
      return FloatToStrF(p_.f, ffGeneral, 7, 0, fs);
    case varDouble:
      return FloatToStr(p_.d, fs);
    case varCurrency:
      return CurrToStr(Currency::FromRaw(p_.i), fs);
    case varDate:
      return DateTimeToStr(p_.d, fs);
    case varUString:
      return StringRef();
    default:
      CastError(varUString);
  }
}

// Converts nothing: a variant of another type raises. The reference points into the shared block,
// so it must not outlive the variants that hold that block. A null block is answered with one
// static empty string.
const String& Variant::StringRef() const {
  static const String kEmpty;
  if (vt_ != varUString) CastError(varUString);
  return p_.s ? p_.s->value : kEmpty;
}

ObjectHandle Variant::AsObject() const {
  if (vt_ != varObject) CastError(varObject);
  return ObjectHandle(p_.u);
}

// A request for the current type returns a copy, which is also the one way an array or object tag
// gets through, since the switch has no case for them. Empty and Null as targets discard the value
// and succeed from any source.
Variant Variant::ConvertTo(TVarType type, const FormatSettings& fs) const {
  if (type == vt_) return *this;
  switch (type) {
    case varEmpty:
      return Variant();
    case varNull:
      return Null();
    case varSmallint:
      // The range is checked on the 64-bit value before the narrowing cast, so 40000 to Smallint
      // raises instead of wrapping to -25536.
      return Variant(int16_t(ToInt64Checked(type, INT16_MIN, INT16_MAX, fs)));
    case varInteger:
      return Variant(AsInteger(fs));
    case varShortInt:
      return Variant(int8_t(ToInt64Checked(type, INT8_MIN, INT8_MAX, fs)));
    case varByte:
      return Variant(uint8_t(ToInt64Checked(type, 0, UINT8_MAX, fs)));
    case varWord:
      return Variant(uint16_t(ToInt64Checked(type, 0, UINT16_MAX, fs)));
    case varLongWord:
      return Variant(uint32_t(ToInt64Checked(type, 0, UINT32_MAX, fs)));
    case varInt64:
      return Variant(AsInt64(fs));
    case varUInt64:
      return Variant(AsUInt64(fs));
    case varSingle: {
      const double d = AsDouble(fs);
      // The limit is the largest finite float. Testing the double first turns larger finite values
      // into an error, while infinities and NaN pass through as they are.
      if (std::isfinite(d) && std::fabs(d) > 3.4028234663852886e38) OverflowError(type);
      return Variant(float(d));
    }
    case varDouble:
      return Variant(AsDouble(fs));
    case varCurrency:
      return Variant(AsCurrency(fs));
    case varDate:
      return FromDate(AsDateTime(fs));
    case varBoolean:
      return Variant(AsBoolean(fs));
    case varUString:
      return Variant(AsString(fs));
    default:
      CastError(type);
  }
}

// ---------------------------------------------------------------------------
// Arrays

int32_t Variant::ArrayLowBound() const {
  if (!IsArray()) NotAnArray();
  return p_.a->low;
}

int32_t Variant::ArrayHighBound() const {
  if (!IsArray()) NotAnArray();
  // An empty array gives low - 1, so a loop from low to high runs zero times. The 64-bit sum
  // matters when low + size passes INT32_MAX before the 1 is taken off.
  return int32_t(int64_t(p_.a->low) + int64_t(p_.a->items.size()) - 1);
}

int32_t Variant::ArrayLength() const {
  if (!IsArray()) NotAnArray();
  return int32_t(p_.a->items.size());
}

// The reference points into the shared block, so copy the element if it must survive a change to
// the array or its release.
const Variant& Variant::ArrayGet(int32_t index) const {
  if (!IsArray()) NotAnArray();
  // Turns the caller's index into a zero-based one: with low 1, index 3 is items[2]. In 32 bits, a
  // large index minus a negative low bound could overflow.
  const int64_t k = int64_t(index) - p_.a->low;
  if (k < 0 || k >= int64_t(p_.a->items.size())) BadIndex();
  return p_.a->items[size_t(k)];
}

// Copy on write: other variants that share the block keep seeing the old elements. The value is
// taken by value, so an element of this same array may be passed, as it is copied before the block
// is released or overwritten. It is stored with its own type, without conversion to elementType.
void Variant::ArrayPut(int32_t index, Variant value) {
  if (!IsArray()) NotAnArray();
  const int64_t k = int64_t(index) - p_.a->low;
  if (k < 0 || k >= int64_t(p_.a->items.size())) BadIndex();
  // A count of 1 means this variant is the sole holder and may write in place. The acquire load
  // pairs with the release in ReleaseRep, so reads by a holder that has just let go are finished
  // before the write.
  if (p_.a->refs.load(std::memory_order_acquire) != 1) {
    auto* copy = new ArrayRep;
    copy->low = p_.a->low;
    copy->elementType = p_.a->elementType;
    copy->items = p_.a->items;
    // The tag is saved across Release() and put back together with the new block. The old block
    // must be copied first, because Release() may delete it if the other holders have gone
    // meanwhile.
    const TVarType vt = vt_;
    Release();
    vt_ = vt;
    p_.a = copy;
  }
  p_.a->items[size_t(k)] = std::move(value);
}

// A view without a copy, valid as long as the block lives and its items are not replaced.
std::span<const Variant> Variant::ArrayItems() const {
  if (!IsArray()) NotAnArray();
  return p_.a->items;
}

// Strict sameness without conversion, unlike VarEquals: Integer 1 and Int64 1 differ because their
// tags do.
bool Variant::Identical(const Variant& a, const Variant& b) noexcept {
  if (a.vt_ != b.vt_) return false;
  switch (a.vt_) {
    case varEmpty:
    case varNull:
      return true;
    case varBoolean:
      return a.p_.b == b.p_.b;
    case varSingle:
      // Compares bits, not values: a NaN is identical to a NaN with the same bits, while 0.0 and
      // -0.0 differ.
      return std::memcmp(&a.p_.f, &b.p_.f, sizeof(float)) == 0;
    case varDouble:
    case varDate:
      return std::memcmp(&a.p_.d, &b.p_.d, sizeof(double)) == 0;
    case varUString: {
      if (a.p_.s == b.p_.s) return true;
      // A null block counts as length 0. Checking the lengths first means that the blocks are
      // dereferenced just when both exist.
      const size_t la = a.p_.s ? a.p_.s->value.size() : 0;
      const size_t lb = b.p_.s ? b.p_.s->value.size() : 0;
      return la == lb && (la == 0 || a.p_.s->value == b.p_.s->value);
    }
    default:
      // Equal tags already imply equal element types, so the low bound, the length and the
      // elements remain. The elements are compared recursively, which handles nested arrays.
      if (a.vt_ & varArray) {
        const ArrayRep& x = *a.p_.a;
        const ArrayRep& y = *b.p_.a;
        if (&x == &y) return true;
        if (x.low != y.low || x.items.size() != y.items.size()) return false;
        for (size_t i = 0; i < x.items.size(); ++i)
          if (!Identical(x.items[i], y.items[i])) return false;
        return true;
      }
      return a.p_.u == b.p_.u;
  }
}

String VarToStr(const Variant& v, const FormatSettings& fs) {
  if (v.IsEmptyOrNull()) return {};
  return v.AsString(fs);
}

// ---------------------------------------------------------------------------
// Arithmetic

namespace {

// The kinds arithmetic is carried out in. When two operands differ, Arith lets Date win over
// Float, Float over Curr, and Curr over Int.
enum class NumKind { Int, Float, Curr, Date };

struct Num {
  NumKind kind = NumKind::Int;
  // 128 bits hold the whole range of both Int64 and UInt64, and the sum or difference of two such
  // values cannot overflow.
  __int128 i = 0;      // Int: the value; Curr: the raw scaled value
  double f = 0;        // Float, Date
  bool small = true;   // small integer, Boolean or Empty
  bool unsig = false;  // UInt64
  bool wide = false;   // LongWord or Int64

  double AsDouble() const {
    switch (kind) {
      case NumKind::Int:
        return double(i);
      case NumKind::Curr:
        return Currency::FromRaw(int64_t(i)).ToDouble();
      default:
        return f;
    }
  }
};

// An operand of arithmetic as a number (Null, arrays and objects are handled before).
Num ToNum(const Variant& v, const FormatSettings& fs) {
  Num n;
  const TVarType t = v.VarType();
  switch (t) {
    case varEmpty:
      // Empty is the default Num: integer 0, marked small, so it does not widen the result of the
      // other operand.
      return n;
    case varBoolean:
      n.i = v.AsBoolean() ? -1 : 0;
      return n;
    case varUInt64:
      n.i = __int128(v.AsUInt64(fs));
      n.small = false;
      n.unsig = true;
      return n;
    case varSingle:
    case varDouble:
    case varUString:
      // Text counts as a float even when it spells an integer, so "2" times Integer 3 is the
      // Double 6.
      n.kind = NumKind::Float;
      n.f = v.AsDouble(fs);
      n.small = false;
      return n;
    case varCurrency:
      n.kind = NumKind::Curr;
      n.i = v.AsCurrency(fs).Raw();
      n.small = false;
      return n;
    case varDate:
      n.kind = NumKind::Date;
      n.f = v.AsDouble(fs);
      n.small = false;
      return n;
    default:
      n.i = v.AsInt64(fs);
      n.small = IsSmallInt(t);
      n.wide = !n.small;
      return n;
  }
}

// Raises when finite operands produce a non-finite result, such as 1e308 + 1e308. If an operand
// was already infinite or NaN, the result is passed on quietly.
Variant CheckedDouble(double r, double x, double y) {
  if (!std::isfinite(r) && std::isfinite(x) && std::isfinite(y)) {
    if (std::isnan(r)) RaiseInvalidOp();
    RaiseOverflow();
  }
  return Variant(r);
}

// Picks the result type from the value. UInt64 is kept if an operand had it and the result is not
// negative: 5 - 7 becomes Int64 -2. Small operands give Integer while it fits, so Byte 200 + Byte
// 100 is Integer 300 and 2147483647 + 1 becomes Int64. What fits no 64-bit type becomes a Double.
Variant IntResult(__int128 r, bool small, bool unsig) {
  if (unsig && r >= 0 && r <= __int128(UINT64_MAX)) return Variant(uint64_t(r));
  if (small && r >= INT32_MIN && r <= INT32_MAX) return Variant(int32_t(r));
  if (r >= INT64_MIN && r <= INT64_MAX) return Variant(int64_t(r));
  return Variant(double(r));
}

enum class Op { Add, Sub, Mul };

Variant Arith(Op op, const Variant& a, const Variant& b, const FormatSettings& fs) {
  // Null is tested before the array and object check, so Null combined with an array yields Null
  // and no error.
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  if (a.IsArray() || b.IsArray() || a.IsObject() || b.IsObject()) InvalidOp();
  if (a.IsEmpty() && b.IsEmpty()) return Variant();
  // Addition joins two texts: "2" + "3" is "23". Subtraction and multiplication skip this branch
  // and read both as numbers, so "5" - "3" is the Double 2. Empty next to text adds nothing, and
  // the other operand is returned as it is.
  if (op == Op::Add && (a.IsString() || a.IsEmpty()) && (b.IsString() || b.IsEmpty())) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    String s;
    s.reserve(a.StringRef().size() + b.StringRef().size());
    s += a.StringRef();
    s += b.StringRef();
    return Variant(std::move(s));
  }
  const Num x = ToNum(a, fs), y = ToNum(b, fs);
  if (x.kind == NumKind::Date || y.kind == NumKind::Date) {
    const double dx = x.AsDouble(), dy = y.AsDouble();
    switch (op) {
      case Op::Add: {
        const Variant r = CheckedDouble(dx + dy, dx, dy);
        return Variant::FromDate(r.AsDouble());
      }
      case Op::Sub: {
        const Variant r = CheckedDouble(dx - dy, dx, dy);
        // The difference of two dates is a number of days, hence a plain Double; a date minus a
        // number, or a number minus a date, is again a date. Products involving a date are plain
        // Doubles too.
        if (x.kind == NumKind::Date && y.kind == NumKind::Date) return r;
        return Variant::FromDate(r.AsDouble());
      }
      default:
        return CheckedDouble(dx * dy, dx, dy);
    }
  }
  if (x.kind == NumKind::Float || y.kind == NumKind::Float) {
    const double dx = x.AsDouble(), dy = y.AsDouble();
    switch (op) {
      case Op::Add:
        return CheckedDouble(dx + dy, dx, dy);
      case Op::Sub:
        return CheckedDouble(dx - dy, dx, dy);
      default:
        return CheckedDouble(dx * dy, dx, dy);
    }
  }
  if (x.kind == NumKind::Curr || y.kind == NumKind::Curr) {
    // At this point both operands are Int or Curr. A Curr already holds the scaled raw value and
    // must not be scaled again, while an integer is, after a check that it fits in Int64.
    auto toCurr = [](const Num& n) {
      if (n.kind == NumKind::Curr) return Currency::FromRaw(int64_t(n.i));
      if (n.i < INT64_MIN || n.i > INT64_MAX) RaiseOverflow();
      return Currency::FromInt(int64_t(n.i));
    };
    const Currency cx = toCurr(x), cy = toCurr(y);
    switch (op) {
      case Op::Add:
        return Variant(cx + cy);
      case Op::Sub:
        return Variant(cx - cy);
      default:
        return Variant(cx * cy);
    }
  }
  // Both operands must be small for an Integer result, but one UInt64 is enough to prefer UInt64.
  const bool small = x.small && y.small;
  const bool unsig = x.unsig || y.unsig;
  __int128 r;
  switch (op) {
    case Op::Add:
      r = x.i + y.i;
      break;
    case Op::Sub:
      r = x.i - y.i;
      break;
    default:
      // Two Int64 factors fit in 128 bits, but two large UInt64 factors can approach 2^128, past
      // the signed limit of 2^127. Such a product is redone in floating point.
      if (__builtin_mul_overflow(x.i, y.i, &r)) return Variant(double(x.i) * double(y.i));
      break;
  }
  return IntResult(r, small, unsig);
}

// Integer operands of div, mod and the bitwise operations.
struct IntPair {
  int64_t x, y;
  bool small;
};

// Types whose bitwise operations run in 32 bits. Boolean and Empty belong here because they read
// as -1 or 0.
bool SmallForLogic(const Variant& v) {
  return v.IsEmpty() || v.IsBoolean() || IsSmallInt(v.VarType());
}

}  // namespace

Variant VarAdd(const Variant& a, const Variant& b, const FormatSettings& fs) {
  // Integer + Integer is the common case in loops: no detour through Num.
  if (a.vt_ == varInteger && b.vt_ == varInteger) {
    // Two 32-bit values cannot overflow a 64-bit sum, and the choice between Integer and Int64
    // matches IntResult.
    const int64_t r = a.p_.i + b.p_.i;
    if (r >= INT32_MIN && r <= INT32_MAX) return Variant(int32_t(r));
    return Variant(r);
  }
  return Arith(Op::Add, a, b, fs);
}

Variant VarSub(const Variant& a, const Variant& b, const FormatSettings& fs) {
  return Arith(Op::Sub, a, b, fs);
}

Variant VarMul(const Variant& a, const Variant& b, const FormatSettings& fs) {
  return Arith(Op::Mul, a, b, fs);
}

// Division is carried out in Double whatever the operand types, so Integer 7 / 2 is 3.5, and two
// texts are read as numbers.
Variant VarDiv(const Variant& a, const Variant& b, const FormatSettings& fs) {
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  if (a.IsArray() || b.IsArray() || a.IsObject() || b.IsObject()) InvalidOp();
  const double x = a.AsDouble(fs), y = b.AsDouble(fs);
  // Separates 0 / 0, an invalid operation, from a nonzero x / 0, a division by zero. An infinite
  // or NaN x skips both, and CheckedDouble lets the result through.
  if (y == 0 && std::isfinite(x)) {
    if (x == 0) RaiseInvalidOp();
    RaiseZeroDivide();
  }
  return CheckedDouble(x / y, x, y);
}

namespace {

// Callers must deal with Null first, since AsInt64 raises on it. Fractions are rounded before the
// operation, so 7.5 div 2 is computed as 8 div 2 and gives 4.
IntPair IntOperands(const Variant& a, const Variant& b, const FormatSettings& fs) {
  if (a.IsArray() || b.IsArray() || a.IsObject() || b.IsObject()) InvalidOp();
  return {a.AsInt64(fs), b.AsInt64(fs), SmallForLogic(a) && SmallForLogic(b)};
}

}  // namespace

Variant VarIntDiv(const Variant& a, const Variant& b, const FormatSettings& fs) {
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  const IntPair p = IntOperands(a, b, fs);
  if (p.y == 0) RaiseDivByZero();
  // The quotient would be 2^63, one more than Int64 holds, and the C++ division is undefined for
  // this pair.
  if (p.x == INT64_MIN && p.y == -1) RaiseIntOverflow();
  // C++ division truncates toward zero: -7 div 2 is -3, and VarMod gives the matching remainder
  // -1.
  return IntResult(p.x / p.y, p.small, false);
}

Variant VarMod(const Variant& a, const Variant& b, const FormatSettings& fs) {
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  const IntPair p = IntOperands(a, b, fs);
  if (p.y == 0) RaiseDivByZero();
  // Any number mod -1 is 0. Answering directly avoids INT64_MIN % -1, which is undefined even
  // though its remainder would fit.
  if (p.y == -1) return IntResult(0, p.small, false);
  return IntResult(p.x % p.y, p.small, false);
}

Variant VarNeg(const Variant& a, const FormatSettings& fs) {
  const TVarType t = a.VarType();
  switch (t) {
    case varEmpty:
    case varNull:
      return a;
    case varSingle:
      return Variant(float(-a.AsDouble(fs)));
    case varDouble:
      return Variant(-a.AsDouble(fs));
    case varDate:
      return Variant::FromDate(-a.AsDouble(fs));
    case varUString:
      return Variant(-a.AsDouble(fs));
    case varCurrency:
      return Variant(-a.AsCurrency(fs));
    case varUInt64:
      // Negated in 128 bits, so 5 becomes Int64 -5, and values above 2^63 become a Double.
      return IntResult(-__int128(a.AsUInt64(fs)), false, false);
    default:
      if (a.IsArray() || a.IsObject()) InvalidOp();
      // The 128-bit negation also covers the lowest values: -2147483648 becomes an Int64, and
      // INT64_MIN becomes the Double 2^63. True, read as -1, becomes Integer 1.
      return IntResult(-__int128(a.AsInt64(fs)), SmallForLogic(a), false);
  }
}

namespace {

enum class LogicOp { And, Or, Xor, Shl, Shr };

// A Boolean reading for the logical operators: Booleans and "True" / "False" text.
bool BoolLike(const Variant& v, bool& out) {
  // When the value has no Boolean reading, out may stay unset, so Logic sets its variables to
  // false beforehand.
  if (v.IsBoolean()) {
    out = v.AsBoolean();
    return true;
  }
  if (v.IsString()) return TryBoolText(v.StringRef(), out);
  return false;
}

Variant Logic(LogicOp op, const Variant& a, const Variant& b, const FormatSettings& fs) {
  // Here an array or object raises even beside a Null, the reverse of the order in Arith.
  if (a.IsArray() || b.IsArray() || a.IsObject() || b.IsObject()) InvalidOp();
  bool ba = false, bb = false;
  const bool la = BoolLike(a, ba), lb = BoolLike(b, bb);
  // Three-valued logic: a Null gives way when the other side alone settles the result, so False
  // and Null is False, and True or Null is True. This applies to Boolean readings; an integer 0
  // and Null is still Null.
  if (a.IsNull() || b.IsNull()) {
    if (a.IsNull() && b.IsNull()) return Variant::Null();
    const bool otherBool = a.IsNull() ? lb : la;
    const bool otherValue = a.IsNull() ? bb : ba;
    if (otherBool && op == LogicOp::And && !otherValue) return Variant(false);
    if (otherBool && op == LogicOp::Or && otherValue) return Variant(true);
    return Variant::Null();
  }
  // Gives a Boolean result when both sides read as Boolean or Empty and at least one is a real
  // Boolean reading. Empty counts as False because ba and bb start that way. True and Integer 3
  // fails the test and is computed on bits: -1 & 3 is 3.
  if (op != LogicOp::Shl && op != LogicOp::Shr && (la || a.IsEmpty()) && (lb || b.IsEmpty()) &&
      (la || lb)) {
    switch (op) {
      case LogicOp::And:
        return Variant(ba && bb);
      case LogicOp::Or:
        return Variant(ba || bb);
      default:
        return Variant(ba != bb);
    }
  }
  const IntPair p = IntOperands(a, b, fs);
  int64_t r;
  switch (op) {
    case LogicOp::And:
      r = p.x & p.y;
      break;
    case LogicOp::Or:
      r = p.x | p.y;
      break;
    case LogicOp::Xor:
      r = p.x ^ p.y;
      break;
    case LogicOp::Shl:
      // Small operands shift in 32 bits, and the count is taken modulo 32, so 1 shl 33 is 2. The
      // unsigned cast keeps a shift of a negative value well defined; the mask rules out counts
      // that are as wide as the type.
      if (p.small) return Variant(int32_t(uint32_t(p.x) << (p.y & 31)));
      r = int64_t(uint64_t(p.x) << (p.y & 63));
      break;
    default:
      // The unsigned cast fills with zeros instead of the sign: Integer -1 shr 28 is 15.
      if (p.small) return Variant(int32_t(uint32_t(p.x) >> (p.y & 31)));
      r = int64_t(uint64_t(p.x) >> (p.y & 63));
      break;
  }
  return IntResult(r, p.small, false);
}

}  // namespace

Variant VarAnd(const Variant& a, const Variant& b, const FormatSettings& fs) {
  return Logic(LogicOp::And, a, b, fs);
}
Variant VarOr(const Variant& a, const Variant& b, const FormatSettings& fs) {
  return Logic(LogicOp::Or, a, b, fs);
}
Variant VarXor(const Variant& a, const Variant& b, const FormatSettings& fs) {
  return Logic(LogicOp::Xor, a, b, fs);
}
Variant VarShl(const Variant& a, const Variant& b, const FormatSettings& fs) {
  // Logic would also return Null for a lone Null, but it checks arrays and objects first. Testing
  // here makes a shift of an array by Null yield Null instead of an error. VarShr does the same.
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  return Logic(LogicOp::Shl, a, b, fs);
}
Variant VarShr(const Variant& a, const Variant& b, const FormatSettings& fs) {
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  return Logic(LogicOp::Shr, a, b, fs);
}

Variant VarNot(const Variant& a, const FormatSettings& fs) {
  if (a.IsNull()) return a;
  if (a.IsArray() || a.IsObject()) InvalidOp();
  bool b;
  if (BoolLike(a, b)) return Variant(!b);
  // AsInt64 raises for values above INT64_MAX, so UInt64 is inverted in its own type and keeps it.
  if (a.VarType() == varUInt64) return Variant(~a.AsUInt64(fs));
  const int64_t v = a.AsInt64(fs);
  // Other kinds are inverted as integers: not 5 is -6, and not Empty is -1.
  return IntResult(~v, SmallForLogic(a), false);
}

// ---------------------------------------------------------------------------
// Comparison

namespace {

// Relies on the ICU library still being available when a thread ends and its collator is
// destroyed. unique_ptr does not call this for a null pointer.
struct CollatorDeleter {
  void operator()(UCollator* c) const { IcuI18nLibrary()->CollatorClose(c); }
};

int CollateStrings(const String& a, const String& b) {
  // Opened once per thread, on the first text comparison there, so threads share no collator and
  // need no lock. A missing library or a failed open leaves it null for the life of the thread.
  thread_local std::unique_ptr<UCollator, CollatorDeleter> coll = [] {
    const TIcuI18nLibrary* icu = IcuI18nLibrary();
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = icu ? icu->CollatorOpen("", &status) : nullptr;
    if (U_FAILURE(status)) c = nullptr;
    return std::unique_ptr<UCollator, CollatorDeleter>(c);
  }();
  // Without ICU the order falls back to code units, where "B" sorts before "a"; collation puts "a"
  // first.
  if (!coll) return a.compare(b);
  const UCollationResult r =
      IcuI18nLibrary()->CollatorCompare(coll.get(), reinterpret_cast<const UChar*>(a.data()), int32_t(a.size()),
                   reinterpret_cast<const UChar*>(b.data()), int32_t(b.size()));
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

// Needs just operator<. A NaN would come out as vrEqual, so callers with floats must filter it
// beforehand.
template <class T>
TVariantRelationship Rel(T a, T b) {
  return a < b ? vrLessThan : b < a ? vrGreaterThan : vrEqual;
}

// A number for comparisons: exact integers (Currency raw values scaled up) or floats.
struct CmpNum {
  bool isInt = true;
  __int128 i = 0;  // integers scaled by 10,000 when `scaled`
  bool scaled = false;
  // Where long double is wider than double, large integers compared with floats keep bits that a
  // double would drop.
  long double f = 0;
};

CmpNum ToCmpNum(const Variant& v, const FormatSettings& fs) {
  CmpNum n;
  switch (v.VarType()) {
    case varEmpty:
      return n;
    case varBoolean:
      n.i = v.AsBoolean() ? -1 : 0;
      return n;
    case varUInt64:
      n.i = v.AsUInt64(fs);
      return n;
    case varCurrency:
      n.i = v.AsCurrency(fs).Raw();
      n.scaled = true;
      return n;
    case varSingle:
    case varDouble:
    case varDate:
    case varUString:
      n.isInt = false;
      n.f = v.AsDouble(fs);
      return n;
    default:
      n.i = v.AsInt64(fs);
      return n;
  }
}

TVariantRelationship CompareNums(CmpNum x, CmpNum y) {
  if (x.isInt && y.isInt) {
    if (x.scaled != y.scaled) {
      // Brings an integer to the scale of the Currency raw value: 2 against 2.50 compares 20,000
      // with 25,000, exactly and without floats. The 128-bit field has ample room for the factor.
      if (!x.scaled) x.i *= Currency::Scale;
      if (!y.scaled) y.i *= Currency::Scale;
    }
    return Rel(x.i, y.i);
  }
  auto asFloat = [](const CmpNum& n) -> long double {
    if (!n.isInt) return n.f;
    return n.scaled ? (long double)n.i / Currency::Scale : (long double)n.i;
  };
  const long double a = asFloat(x), b = asFloat(y);
  // A NaN is neither less, greater nor equal, so VarEquals and the ordering functions all return
  // false for it.
  if (std::isnan(a) || std::isnan(b)) return vrNotEqual;
  return Rel(a, b);
}

// A date written as SQL, JSON and the data files write it, whatever the format settings:
// yyyy-mm-dd, optionally followed by " " or "T" and hh:nn or hh:nn:ss.
bool TryISODateTime(StringView s, TDateTime& value) {
  auto digits = [&](size_t at, size_t n) {
    for (size_t i = at; i < at + n; ++i)
      if (i >= s.size() || s[i] < u'0' || s[i] > u'9') return false;
    return true;
  };
  // The order of the tests matters: the length is checked before s[4] and s[7] are read, and
  // digits() checks its own bounds. The time part below follows the same pattern, so the lengths
  // accepted are 10, 16 and 19.
  if (!(digits(0, 4) && s.size() >= 10 && s[4] == u'-' && digits(5, 2) && s[7] == u'-' &&
        digits(8, 2)))
    return false;
  String text(s.substr(0, 10));
  String mask = u"yyyy-mm-dd";
  if (s.size() > 10) {
    if ((s[10] != u' ' && s[10] != u'T') || !digits(11, 2) || s.size() < 16 || s[13] != u':' ||
        !digits(14, 2))
      return false;
    // A "T" separator is replaced by a blank, so that one mask fits both spellings.
    text += u' ';
    text += s.substr(11, 5);
    mask += u" hh:nn";
    if (s.size() > 16) {
      if (s.size() != 19 || s[16] != u':' || !digits(17, 2)) return false;
      text += s.substr(16, 3);
      mask += u":ss";
    }
  }
  try {
    value = StrToDateTimeMask(text, mask);
  } catch (const Exception&) {
    return false;  // 30 February and the like
  }
  return true;
}

}  // namespace

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b, const FormatSettings& fs) {
  // Null equals just another Null. Against anything else the answer is vrNotEqual, which makes all
  // four ordering functions false.
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull() ? vrEqual : vrNotEqual;
  if (a.IsArray() || b.IsArray()) InvalidOp();
  // Handles have no order, so two objects are equal or not equal, and an object is not equal to a
  // value of another kind.
  if (a.IsObject() || b.IsObject()) {
    if (a.IsObject() && b.IsObject()) return a.AsObject() == b.AsObject() ? vrEqual : vrNotEqual;
    return vrNotEqual;
  }
  if (a.IsEmpty() && b.IsEmpty()) return vrEqual;
  // Fast paths for the common same-kind cases.
  if (a.VarType() == varInteger && b.VarType() == varInteger)
    return Rel(a.AsInteger(), b.AsInteger());
  // Empty counts as text when the other side is text, and is compared as an empty string below.
  const bool sa = a.IsString() || (a.IsEmpty() && b.IsString());
  const bool sb = b.IsString() || (b.IsEmpty() && a.IsString());
  if (sa && sb) {
    const int c = CollateStrings(a.IsEmpty() ? String() : a.StringRef(),
                                 b.IsEmpty() ? String() : b.StringRef());
    return c < 0 ? vrLessThan : c > 0 ? vrGreaterThan : vrEqual;
  }
  // One side is text, the other neither text nor Empty. The text is converted to suit the other
  // side, so "10" against Integer 9 compares as numbers and is greater. Text that cannot be
  // converted raises a cast error.
  if (sa || sb) {
    const Variant& str = sa ? a : b;
    const Variant& other = sa ? b : a;
    Variant converted;
    // The format settings get the first say, then the fixed ISO form, then a number taken as a day
    // count.
    if (other.VarType() == varDate) {
      TDateTime d;
      double f;
      if (TryStrToDateTime(str.StringRef(), d, fs) || TryISODateTime(str.StringRef(), d))
        converted = Variant::FromDate(d);
      else if (TryStrToFloat(str.StringRef(), f, fs))
        converted = Variant::FromDate(f);
      else
        str.ConvertTo(varDate, fs);  // raises the cast error
    } else if (other.IsBoolean()) {
      converted = Variant(str.AsBoolean(fs));
    } else {
      converted = Variant(str.AsDouble(fs));
    }
    // The converted value is not text, so the recursion goes one level deep. It takes the place of
    // the text operand, because swapping sides would reverse less and greater.
    return sa ? VarCompareValue(converted, b, fs) : VarCompareValue(a, converted, fs);
  }
  // Booleans compare as 0 and 1, so False is less than True. Through ToCmpNum True would be -1 and
  // sort below False. Against a number that reading does apply: True equals -1.
  if (a.IsBoolean() && b.IsBoolean()) return Rel(int(a.AsBoolean()), int(b.AsBoolean()));
  if ((a.IsBoolean() && b.IsEmpty()) || (a.IsEmpty() && b.IsBoolean()))
    return Rel(int(a.AsBoolean()), int(b.AsBoolean()));
  return CompareNums(ToCmpNum(a, fs), ToCmpNum(b, fs));
}

bool VarEquals(const Variant& a, const Variant& b, const FormatSettings& fs) {
  return VarCompareValue(a, b, fs) == vrEqual;
}
bool VarLess(const Variant& a, const Variant& b, const FormatSettings& fs) {
  // Objects can be tested for equality but not ordered, so each ordering function raises, even
  // when the other side is Null.
  if (a.IsObject() || b.IsObject()) InvalidOp();
  return VarCompareValue(a, b, fs) == vrLessThan;
}
bool VarLessEqual(const Variant& a, const Variant& b, const FormatSettings& fs) {
  if (a.IsObject() || b.IsObject()) InvalidOp();
  const TVariantRelationship r = VarCompareValue(a, b, fs);
  // Not the negation of VarGreater: for vrNotEqual, as with Null or NaN, both functions must
  // return false.
  return r == vrLessThan || r == vrEqual;
}
bool VarGreater(const Variant& a, const Variant& b, const FormatSettings& fs) {
  if (a.IsObject() || b.IsObject()) InvalidOp();
  return VarCompareValue(a, b, fs) == vrGreaterThan;
}
bool VarGreaterEqual(const Variant& a, const Variant& b, const FormatSettings& fs) {
  if (a.IsObject() || b.IsObject()) InvalidOp();
  const TVariantRelationship r = VarCompareValue(a, b, fs);
  return r == vrGreaterThan || r == vrEqual;
}

// ---------------------------------------------------------------------------
// Object handles

namespace {

// The object is not owned. The type_info pointer may be kept because such objects live until the
// program ends.
struct RegistryEntry {
  void* object;
  const std::type_info* type;
};

// The two maps mirror each other: an entry goes into both and leaves both under the mutex. Ids
// count up from 1 and are not reused, so a handle to an unregistered object cannot come to mean a
// newer one.
struct RegistryState {
  std::mutex mutex;
  uint64_t next = 1;
  std::unordered_map<uint64_t, RegistryEntry> byId;
  // The type is part of the key because two objects can share an address, such as a struct and its
  // first member.
  std::map<std::pair<void*, std::type_index>, uint64_t> byObject;
};

RegistryState& State() {
  static RegistryState* s = new RegistryState;  // outlives every static object
  return *s;
}

}  // namespace

// Registering the same object under the same type again returns the existing handle. Registrations
// are not counted, so one Unregister ends it for all who hold the handle. Unregister an object
// before its memory is reused, or a new object of that type at the address gets the old id.
ObjectHandle ObjectRegistry::RegisterRaw(void* object, const std::type_info& type) {
  if (!object) return ObjectHandle();
  RegistryState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  const auto key = std::make_pair(object, std::type_index(type));
  const auto it = s.byObject.find(key);
  if (it != s.byObject.end()) return ObjectHandle(it->second);
  const uint64_t id = s.next++;
  s.byId.emplace(id, RegistryEntry{object, &type});
  s.byObject.emplace(key, id);
  return ObjectHandle(id);
}

// The type must be the very one used at registration; a base class does not match. The lock ends
// with the call, so the caller must make sure that the object stays alive while the pointer is in
// use.
void* ObjectRegistry::ResolveRaw(ObjectHandle h, const std::type_info& type) {
  if (h.IsNil()) return nullptr;
  RegistryState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  const auto it = s.byId.find(h.Id());
  if (it == s.byId.end() || *it->second.type != type) return nullptr;
  return it->second.object;
}

void ObjectRegistry::Unregister(ObjectHandle h) {
  if (h.IsNil()) return;
  RegistryState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  const auto it = s.byId.find(h.Id());
  if (it == s.byId.end()) return;
  // The reverse entry goes first, because its key is read through the iterator that the next line
  // invalidates. Unknown or already removed handles return earlier without effect.
  s.byObject.erase(std::make_pair(it->second.object, std::type_index(*it->second.type)));
  s.byId.erase(it);
}

// The answer can be out of date as soon as the lock is released, if another thread unregisters the
// object.
bool ObjectRegistry::IsAlive(ObjectHandle h) {
  if (h.IsNil()) return false;
  RegistryState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.byId.count(h.Id()) != 0;
}

size_t ObjectRegistry::Count() {
  RegistryState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.byId.size();
}

}  // namespace ht
