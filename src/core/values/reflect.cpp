/*
 * Runs reflection at run time: a process-wide registry of class infos, the conversion of values
 * into one stored form, and checked access through type-erased functions. RegisterClass fills the
 * registry and the lookups read it, under one mutex. Access to a member by object goes through
 * Self, which has CastTo move the pointer to the declaring class, then through Read or Write,
 * which check the index count before the stored getter or setter runs. A ReflectValue keeps
 * scalars in scalar_, object references in object_ and other payloads behind the untyped ref_, so
 * the type's kind decides how ref_ may be cast.
 */
#include "core/values/reflect.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace ht {

namespace {

// The three containers describe the same set of infos and change together in RegisterClass, so
// they are read and written with lock held. The infos themselves are held by plain pointer and
// must outlive the registry's users.
struct Registry {
  std::mutex lock;
  std::vector<const ReflectClass*> order;
  // Keys are names folded by AsciiLower; a lookup has to fold its name the same way or it misses.
  std::unordered_map<String, const ReflectClass*> byName;
  std::unordered_map<std::type_index, const ReflectClass*> byType;
};

Registry& TheRegistry() {
  // Built on first use, so infos that register during static initialisation find it ready whatever
  // the order of the source files. It is not destroyed at exit, so destructors of other statics
  // can still look classes up.
  static Registry* r = new Registry();  // lives as long as the process
  return *r;
}

// The three date types differ from a plain Double in Name alone. IsDate recognises them by that
// name, so a name used here must also be listed there.
const ReflectType* DateKind(const char16_t* name) {
  ReflectType t;
  t.Kind = TTypeKind::tkFloat;
  t.FloatType = TFloatType::ftDouble;
  t.Name = name;
  return reflect_detail::MakeType(std::move(t));
}

// Picks the Variant type by width and sign: OrdSize 2 unsigned gives varWord, OrdSize 4 signed
// gives varInteger. Any size other than 1, 2 or 4 is treated as 64 bits.
TVarType IntegerVarType(const ReflectType* t) {
  switch (t->OrdSize) {
    case 1:
      return t->Signed ? varShortInt : varByte;
    case 2:
      return t->Signed ? varSmallint : varWord;
    case 4:
      return t->Signed ? varInteger : varLongWord;
    default:
      return t->Signed ? varInt64 : varUInt64;
  }
}

// This is a list of exclusions, so a kind added to TTypeKind counts as having a Variant form until
// it is named here. tkUnknown passes too, which is why IsScalar rules it out separately.
bool HasVariantForm(TTypeKind k) {
  return k != TTypeKind::tkClass && k != TTypeKind::tkInterface && k != TTypeKind::tkRecord &&
         k != TTypeKind::tkMethod && k != TTypeKind::tkArray && k != TTypeKind::tkDynArray;
}

}  // namespace

// ---------------------------------------------------------------------------
// Types

bool ReflectType::IsOrdinal() const {
  switch (Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
    case TTypeKind::tkEnumeration:
      return true;
    default:
      return false;
  }
}

// Boolean has no kind of its own and is told from other enumerations by its type name, so that
// name is part of the contract with the code that builds the type.
bool ReflectType::IsBoolean() const {
  return Kind == TTypeKind::tkEnumeration && Name == u"Boolean";
}

bool ReflectType::IsScalar() const {
  return HasVariantForm(Kind) && Kind != TTypeKind::tkUnknown;
}

bool ReflectType::IsDate() const {
  return Kind == TTypeKind::tkFloat &&
         (Name == u"TDateTime" || Name == u"TDate" || Name == u"TTime");
}

// The type is made once, and later calls return the same pointer. Retyped compares types by
// pointer, so this identity matters.
const ReflectType* Reflect::DateTimeType() {
  static const ReflectType* t = DateKind(u"TDateTime");
  return t;
}

const ReflectType* Reflect::DateType() {
  static const ReflectType* t = DateKind(u"TDate");
  return t;
}

const ReflectType* Reflect::TimeType() {
  static const ReflectType* t = DateKind(u"TTime");
  return t;
}

// ---------------------------------------------------------------------------
// Registry

const ReflectClass* Reflect::FindClass(StringView name) {
  Registry& r = TheRegistry();
  const String key = AsciiLower(name);
  std::lock_guard guard(r.lock);
  auto it = r.byName.find(key);
  return it == r.byName.end() ? nullptr : it->second;
}

// Returns a copy taken under the lock, so the caller can walk it while other threads register
// classes.
std::vector<const ReflectClass*> Reflect::Classes() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  return r.order;
}

const ReflectClass* Reflect::FindClassOf(const std::type_info& type) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  auto it = r.byType.find(std::type_index(type));
  return it == r.byType.end() ? nullptr : it->second;
}

namespace reflect_detail {

// Reduces a qualified name as written in a declaration to its last part: "ht::TBox" becomes
// "TBox". Spaces left by the macro's text are dropped as well.
String CleanName(StringView declared) {
  const size_t colon = declared.rfind(u':');
  if (colon != StringView::npos) declared.remove_prefix(colon + 1);
  String out;
  for (Char c : declared)
    if (c != u' ') out += c;
  return out;
}

// Enters an info under its folded name and its C++ type. Names that differ in ASCII case alone
// collide, since both fold to one key.
void RegisterClass(ReflectClass* cls) {
  Registry& r = TheRegistry();
  const String key = AsciiLower(cls->Name());
  std::lock_guard guard(r.lock);
  auto it = r.byName.find(key);
  if (it != r.byName.end()) {
    // Registering the same C++ type again is harmless: the first info stays and cls is not
    // entered. The check comes before any container is touched, so a refused or repeated call
    // leaves the registry unchanged.
    if (it->second->CppType() == cls->CppType()) return;
    throw EReflectError(u"Another type is already registered as " + cls->Name());
  }
  r.byName.emplace(key, cls);
  r.byType.emplace(std::type_index(cls->CppType()), cls);
  r.order.push_back(cls);
}

// The result is allocated and not freed here, because values, members and other types refer to it
// by raw pointer.
const ReflectType* MakeType(ReflectType&& t) {
  return new ReflectType(std::move(t));
}

// A fixed array of 3 Integer elements is named "array[0..2] of Integer"; the dynamic form is
// "TArray<Integer>". The signed cast comes before the subtraction, so length 0 gives "0..-1" and
// not a huge unsigned bound.
String ArrayTypeName(const ReflectType* element, size_t length, bool dynamic) {
  if (dynamic) return u"TArray<" + element->Name + u">";
  return u"array[0.." + IntToStr(int64_t(length) - 1) + u"] of " + element->Name;
}

// Parameters (Integer, string) without a result give "procedure(Integer, string) of object"; no
// parameters and a Double result give "function: Double of object".
String MethodTypeName(const std::vector<const ReflectType*>& params, const ReflectType* result) {
  String s = result ? u"function" : u"procedure";
  if (!params.empty()) {
    s += u'(';
    for (size_t i = 0; i < params.size(); ++i) {
      if (i) s += u", ";
      s += params[i]->Name;
    }
    s += u')';
  }
  if (result) s += u": " + result->Name;
  return s + u" of object";
}

// Turns a value into an ordinal that is valid for type, or raises. Text is tried as a value name
// first, ASCII case ignored, and then as a number, so with three names "2" gives 2 and "3" is out
// of range.
int64_t EnumOrdinal(const ReflectType* type, const ReflectValue& v) {
  const auto names = type->EnumNames;
  if (v.ScalarValue().IsString()) {
    const String text = Trim(v.ScalarValue().StringRef());
    for (size_t i = 0; i < names.size(); ++i)
      if (SameTextAscii(names[i], text)) return int64_t(i);
    int64_t n;
    if (!TryStrToInt64(text, n))
      throw EReflectError(u"'" + text + u"' is not a value of " + type->Name);
    if (n < 0 || n >= int64_t(names.size()))
      throw EReflectError(IntToStr(n) + u" is out of range for " + type->Name);
    return n;
  }
  // Booleans are mapped to 1 and 0 explicitly, so the result does not depend on which number the
  // Variant conversion uses for True.
  const int64_t n = v.Type() && v.Type()->IsBoolean() ? (v.AsBoolean() ? 1 : 0) : v.AsInt64();
  if (n < 0 || n >= int64_t(names.size()))
    throw EReflectError(IntToStr(n) + u" is out of range for " + type->Name);
  return n;
}

// Gives the member bits of a set, bit i standing for ordinal i. With element names A, B, C the
// text "[A, C]" sets bits 0 and 2 and returns 5. Brackets are optional, and empty text or "[]"
// gives the empty set.
uint64_t SetBits(const ReflectType* type, const ReflectValue& v) {
  const ReflectType* element = type->ElementType;
  const size_t count = element->EnumNames.size();
  if (v.ScalarValue().IsString()) {
    String text = Trim(v.ScalarValue().StringRef());
    if (text.size() >= 2 && text.front() == u'[' && text.back() == u']')
      text = text.substr(1, text.size() - 2);
    uint64_t bits = 0;
    size_t start = 0;
    // The last word has no comma after it, so comma becomes the text size and start ends one past
    // it, which stops the loop. Empty words, as in "A,,C", are skipped.
    while (start <= text.size()) {
      size_t comma = text.find(u',', start);
      if (comma == String::npos) comma = text.size();
      const String word = Trim(StringView(text).substr(start, comma - start));
      if (!word.empty())
        bits |= uint64_t(1) << EnumOrdinal(element, ReflectValue::FromVariant(Variant(word)));
      // Each word goes through EnumOrdinal, so a member may also be given by its ordinal, and an
      // unknown name raises instead of being dropped.
      start = comma + 1;
    }
    return bits;
  }
  const uint64_t bits = static_cast<uint64_t>(v.AsInt64());
  // With 3 elements the legal values are 0 to 7: 8 >> 3 is 1 and raises. The count test comes
  // first because shifting a 64-bit value by 64 or more is undefined.
  if (count < 64 && (bits >> count) != 0)
    throw EReflectError(u"The value has members outside " + type->Name);
  return bits;
}

// Does not return. Callers such as AsObject rely on this, since they go on to read the value right
// after the check.
void CastError(const ReflectValue& v, StringView target) {
  throw EReflectError(u"Cannot convert a value of type " +
                      (v.Type() ? v.Type()->Name : String(u"(empty)")) + u" to " + String(target));
}

void ReadOnlyError(const ReflectMember& m) {
  throw EReflectError(u"Member " + m.Owner()->Name() + u"." + m.Name() + u" is read-only");
}

}  // namespace reflect_detail

// ---------------------------------------------------------------------------
// Values

ReflectValue ReflectValue::Scalar(const ReflectType* type, const Variant& value) {
  // The null test must come first; the message then copes with a missing type as well.
  if (!type || !type->IsScalar())
    throw EReflectError(u"Not a scalar type: " + (type ? type->Name : String(u"(none)")));
  ReflectValue r;
  r.type_ = type;
  // Each branch keeps a Variant that already has the wanted form and converts otherwise, so later
  // readers can count on one representation per type. Value names of enumerations and sets are not
  // resolved here; that is the work of EnumOrdinal and SetBits.
  switch (type->Kind) {
    case TTypeKind::tkEnumeration:
      if (type->IsBoolean())
        r.scalar_ = value.IsBoolean() ? value : Variant(value.AsBoolean());
      else
        r.scalar_ = value.VarType() == varInt64 ? value : Variant(value.AsInt64());
      break;
    case TTypeKind::tkSet:
      r.scalar_ = value.VarType() == varInt64 ? value : Variant(value.AsInt64());
      break;
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64: {
      const TVarType vt = IntegerVarType(type);
      r.scalar_ = value.VarType() == vt ? value : value.ConvertTo(vt);
      break;
    }
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
      // A number is taken as a character code: 65 becomes "A".
      r.scalar_ = value.IsString() ? value : Variant(Char(value.AsInteger()));
      break;
    case TTypeKind::tkFloat:
      // Dates must be tested before FloatType: their types carry ftDouble, so they would otherwise
      // end in the last branch and lose their date form.
      if (type->IsDate())
        r.scalar_ = value.VarType() == varDate ? value : Variant::FromDate(value.AsDouble());
      else if (type->FloatType == TFloatType::ftSingle)
        r.scalar_ = value.VarType() == varSingle ? value : Variant(float(value.AsDouble()));
      else if (type->FloatType == TFloatType::ftCurr)
        r.scalar_ = value.VarType() == varCurrency ? value : Variant(value.AsCurrency());
      else
        r.scalar_ = value.VarType() == varDouble ? value : Variant(value.AsDouble());
      break;
    case TTypeKind::tkVariant:
      r.scalar_ = value;
      break;
    default:  // text kinds
      r.scalar_ = value.IsString() ? value : Variant(value.AsString());
      break;
  }
  return r;
}

// The value refers to the object and does not copy it. Without an owner, the caller must keep the
// object alive for as long as the value is used.
ReflectValue ReflectValue::Object(const ReflectType* type, ReflectObject object,
                                  std::shared_ptr<void> owner) {
  ReflectValue r;
  r.type_ = type;
  r.object_ = object;
  r.ref_ = std::move(owner);
  return r;
}

ReflectValue ReflectValue::Record(const ReflectType* type, std::shared_ptr<const void> data) {
  ReflectValue r;
  r.type_ = type;
  r.ref_ = std::move(data);
  return r;
}

ReflectValue ReflectValue::Array(const ReflectType* type, std::vector<ReflectValue> items) {
  ReflectValue r;
  r.type_ = type;
  // The items become const and shared, so copying an array value copies a pointer and not the
  // elements.
  r.ref_ = std::make_shared<const std::vector<ReflectValue>>(std::move(items));
  return r;
}

ReflectValue ReflectValue::Method(const ReflectType* type, Callable fn) {
  ReflectValue r;
  r.type_ = type;
  // An empty function leaves ref_ null, which is how IsAssigned tells an unassigned event from an
  // assigned one.
  if (fn) r.ref_ = std::make_shared<const Callable>(std::move(fn));
  return r;
}

ReflectValue ReflectValue::FromVariant(const Variant& value) {
  ReflectValue r;
  r.type_ = Reflect::TypeOf<Variant>();
  r.scalar_ = value;
  return r;
}

ReflectValue ReflectValue::Retyped(const ReflectType* type) const {
  if (IsEmpty() || type == type_) return *this;
  return Scalar(type, scalar_);
}

String ReflectValue::AsString(const FormatSettings& fs) const {
  if (!type_) return String();
  switch (type_->Kind) {
    case TTypeKind::tkEnumeration: {
      if (type_->IsBoolean()) return scalar_.AsString(fs);
      const int64_t n = scalar_.AsInt64();
      if (n >= 0 && n < int64_t(type_->EnumNames.size())) return String(type_->EnumNames[n]);
      return IntToStr(n);
    }
    case TTypeKind::tkSet: {
      const uint64_t bits = uint64_t(scalar_.AsInt64());
      const auto names = type_->ElementType->EnumNames;
      String out;
      // Walks all 64 bits and not just the named ones, so a bit without a name still shows as its
      // number. Names A, B, C with bits 0, 2 and 5 set give "A,C,5".
      for (size_t i = 0; i < 64; ++i) {
        if (!(bits & (uint64_t(1) << i))) continue;
        if (!out.empty()) out += u',';
        out += i < names.size() ? String(names[i]) : IntToStr(int64_t(i));
      }
      return out;
    }
    case TTypeKind::tkClass:
    case TTypeKind::tkInterface:
      return object_.IsNil() ? String(u"nil") : u"(" + object_.Class->Name() + u")";
    case TTypeKind::tkRecord:
    case TTypeKind::tkMethod:
      return u"(" + type_->Name + u")";
    case TTypeKind::tkArray:
    case TTypeKind::tkDynArray: {
      String out = u"[";
      // A flag is needed because out already holds the bracket and an element's text may be empty:
      // two empty strings give "[,]".
      bool first = true;
      for (const ReflectValue& e : Elements()) {
        if (!first) out += u',';
        first = false;
        out += e.AsString(fs);
      }
      return out + u"]";
    }
    default:
      return scalar_.AsString(fs);
  }
}

int64_t ReflectValue::AsInt64(const FormatSettings& fs) const {
  // An empty value passes this check and reaches its empty Variant, whose conversion rules then
  // decide. The check stops objects, records, arrays and callables, which leave scalar_ unset. The
  // other numeric and Boolean readers below work the same way.
  if (type_ && !type_->IsScalar()) reflect_detail::CastError(*this, u"Int64");
  return scalar_.AsInt64(fs);
}

int32_t ReflectValue::AsInteger(const FormatSettings& fs) const {
  if (type_ && !type_->IsScalar()) reflect_detail::CastError(*this, u"Integer");
  return scalar_.AsInteger(fs);
}

uint64_t ReflectValue::AsUInt64(const FormatSettings& fs) const {
  if (type_ && !type_->IsScalar()) reflect_detail::CastError(*this, u"UInt64");
  return scalar_.AsUInt64(fs);
}

double ReflectValue::AsDouble(const FormatSettings& fs) const {
  if (type_ && !type_->IsScalar()) reflect_detail::CastError(*this, u"Double");
  return scalar_.AsDouble(fs);
}

bool ReflectValue::AsBoolean(const FormatSettings& fs) const {
  if (type_ && !type_->IsScalar()) reflect_detail::CastError(*this, u"Boolean");
  return scalar_.AsBoolean(fs);
}

// Arrays convert recursively, so one element without a Variant form, such as a record, makes the
// whole conversion raise.
Variant ReflectValue::ToVariant() const {
  if (!type_) return Variant();
  if (type_->IsScalar()) return scalar_;
  if (type_->Kind == TTypeKind::tkArray || type_->Kind == TTypeKind::tkDynArray) {
    std::vector<Variant> items;
    for (const ReflectValue& e : Elements()) items.push_back(e.ToVariant());
    return Variant::Array(std::move(items));
  }
  throw EReflectError(u"A value of type " + type_->Name + u" has no Variant form");
}

ReflectObject ReflectValue::AsObject() const {
  if (!type_) return {};
  if (type_->Kind != TTypeKind::tkClass && type_->Kind != TTypeKind::tkInterface)
    reflect_detail::CastError(*this, u"TObject");
  return object_;
}

// The returned pointer shares ownership, so the object outlives this value if the caller keeps it.
// The cast only removes the const that ref_ adds to what it stores.
std::shared_ptr<void> ReflectValue::ObjectOwner() const {
  if (Kind() != TTypeKind::tkInterface) return nullptr;
  return std::const_pointer_cast<void>(ref_);
}

const void* ReflectValue::RecordData() const {
  return Kind() == TTypeKind::tkRecord ? ref_.get() : nullptr;
}

// The span points into the shared vector, so it stays valid only while this value or a copy of it
// still holds that vector. Other kinds and a null ref_ give an empty span.
std::span<const ReflectValue> ReflectValue::Elements() const {
  if ((Kind() != TTypeKind::tkArray && Kind() != TTypeKind::tkDynArray) || !ref_) return {};
  return *static_cast<const std::vector<ReflectValue>*>(ref_.get());
}

bool ReflectValue::IsAssigned() const {
  return Kind() == TTypeKind::tkMethod && ref_;
}

ReflectValue ReflectValue::Call(std::span<ReflectValue> args) const {
  if (!IsAssigned()) throw EReflectError(u"No callable is assigned");
  // The cast is sound because IsAssigned has confirmed both the tkMethod kind and a non-null ref_,
  // which Method fills with a Callable.
  return (*static_cast<const Callable*>(ref_.get()))(args);
}

// ---------------------------------------------------------------------------
// Members

void* ReflectMember::Self(const ReflectObject& instance) const {
  if (instance.IsNil() || !instance.Class)
    throw EReflectError(u"Member " + owner_->Name() + u"." + name_ + u" of a nil object");
  void* self = instance.Class->CastTo(instance.Instance, owner_);
  if (!self)
    throw EReflectError(u"An object of class " + instance.Class->Name() + u" has no member " +
                        owner_->Name() + u"." + name_);
  return self;
}

ReflectValue ReflectMember::Read(void* self, std::span<const ReflectValue> index) const {
  if (!getter_) throw EReflectError(u"Member " + owner_->Name() + u"." + name_ + u" is write-only");
  // The getter receives the index span as it is, so the count is checked here first. Calls without
  // an index pass an empty span, which makes an indexed property raise instead of reading a
  // missing index.
  if (index.size() != IndexCount())
    throw EReflectError(u"Member " + owner_->Name() + u"." + name_ + u" takes " +
                        IntToStr(int64_t(IndexCount())) + u" index values");
  ReflectValue v = getter_(self, index);
  // A member declared with another type, such as a double shown as TDateTime, has a getter that
  // boxes the C++ type, so the result is retyped here.
  return typeOverridden_ ? v.Retyped(type_) : v;
}

void ReflectMember::Write(void* self, std::span<const ReflectValue> index,
                          const ReflectValue& value) const {
  if (!setter_) reflect_detail::ReadOnlyError(*this);
  if (index.size() != IndexCount())
    throw EReflectError(u"Member " + owner_->Name() + u"." + name_ + u" takes " +
                        IntToStr(int64_t(IndexCount())) + u" index values");
  setter_(self, index, value);
}

ReflectValue ReflectMember::GetValue(const ReflectObject& instance) const {
  return Read(Self(instance), {});
}

void ReflectMember::SetValue(const ReflectObject& instance, const ReflectValue& value) const {
  Write(Self(instance), {}, value);
}

// Skips Self: there is no class to check against, so ownerData must already point to the owner's
// C++ type. The const is removed to fit the common getter signature.
ReflectValue ReflectMember::GetValueAt(const void* ownerData) const {
  return Read(const_cast<void*>(ownerData), {});
}

void ReflectMember::SetValueAt(void* ownerData, const ReflectValue& value) const {
  Write(ownerData, {}, value);
}

ReflectValue ReflectProperty::GetValue(const ReflectObject& instance,
                                       std::span<const ReflectValue> index) const {
  return Read(Self(instance), index);
}

void ReflectProperty::SetValue(const ReflectObject& instance, std::span<const ReflectValue> index,
                               const ReflectValue& value) const {
  Write(Self(instance), index, value);
}

// ---------------------------------------------------------------------------
// Methods

void ReflectMethod::CheckArgs(size_t count) const {
  if (count != params_.size())
    throw EReflectError(owner_->Name() + u"." + name_ + u" takes " +
                        IntToStr(int64_t(params_.size())) + u" arguments, not " +
                        IntToStr(int64_t(count)));
}

// Checks run from the cheapest to the one that needs an instance, and invoke_ is reached only with
// the right argument count. For a static method self stays null and instance is not looked at.
ReflectValue ReflectMethod::Invoke(const ReflectObject& instance,
                                   std::span<ReflectValue> args) const {
  if (construct_)
    throw EReflectError(owner_->Name() + u"." + name_ + u" is a constructor: use Construct");
  CheckArgs(args.size());
  void* self = nullptr;
  if (!static_) {
    if (instance.IsNil() || !instance.Class)
      throw EReflectError(u"Method " + owner_->Name() + u"." + name_ + u" called on nil");
    self = instance.Class->CastTo(instance.Instance, owner_);
    if (!self)
      throw EReflectError(u"An object of class " + instance.Class->Name() + u" has no method " +
                          owner_->Name() + u"." + name_);
  }
  return invoke_(self, args);
}

ReflectOwned ReflectMethod::Construct(std::span<ReflectValue> args) const {
  if (!construct_) throw EReflectError(owner_->Name() + u"." + name_ + u" is not a constructor");
  CheckArgs(args.size());
  // The new object is paired with owner_, the class whose Destroy will later delete it.
  return ReflectOwned(construct_(args), owner_);
}

// ---------------------------------------------------------------------------
// Owned objects and classes

ReflectOwned& ReflectOwned::operator=(ReflectOwned&& o) noexcept {
  // Without this test, moving an object onto itself would delete it in reset and then keep
  // nothing. The object held so far is deleted before the new one is taken, and o is left nil so
  // that its destructor deletes nothing.
  if (this != &o) {
    reset();
    object_ = std::exchange(o.object_, {});
  }
  return *this;
}

void ReflectOwned::reset() {
  if (object_.Instance) object_.Class->Destroy(object_.Instance);
  // Clearing the reference makes a second reset, or the destructor after a reset, do nothing.
  object_ = {};
}

namespace {

template <class M>
const M* FindIn(std::span<const M* const> items, StringView name) {
  for (const M* m : items)
    if (SameTextAscii(m->Name(), name)) return m;
  return nullptr;
}

}  // namespace

// Searches from this class upwards, so a member redeclared in a derived class hides the ancestor's
// one of the same name. FindProperty and FindMethod follow the same order.
const ReflectField* ReflectClass::FindField(StringView name) const {
  for (const ReflectClass* c = this; c; c = c->parent_)
    if (const ReflectField* f = FindIn(c->Fields(), name)) return f;
  return nullptr;
}

const ReflectProperty* ReflectClass::FindProperty(StringView name) const {
  for (const ReflectClass* c = this; c; c = c->parent_)
    if (const ReflectProperty* p = FindIn(c->Properties(), name)) return p;
  return nullptr;
}

const ReflectMethod* ReflectClass::FindMethod(StringView name) const {
  for (const ReflectClass* c = this; c; c = c->parent_)
    if (const ReflectMethod* m = FindIn(c->Methods(), name)) return m;
  return nullptr;
}

std::vector<const ReflectMethod*> ReflectClass::FindMethods(StringView name) const {
  std::vector<const ReflectMethod*> out;
  for (const ReflectClass* c = this; c; c = c->parent_)
    for (const ReflectMethod* m : c->Methods())
      if (SameTextAscii(m->Name(), name)) out.push_back(m);
  return out;
}

const ReflectProperty* ReflectClass::DefaultProperty() const {
  for (const ReflectClass* c = this; c; c = c->parent_)
    for (const ReflectProperty* p : c->Properties())
      if (p->IsDefault()) return p;
  return nullptr;
}

bool ReflectClass::InheritsFrom(const ReflectClass* other) const {
  for (const ReflectClass* c = this; c; c = c->parent_)
    if (c == other) return true;
  return false;
}

// Climbs one parent at a time, because a base part may lie at another address than the whole
// object and each toParent_ knows a single step. For a grandparent, two conversions are applied in
// turn.
void* ReflectClass::CastTo(void* instance, const ReflectClass* ancestor) const {
  for (const ReflectClass* c = this; c; c = c->parent_) {
    // Compared before converting, so instance always matches the class c stands for; asking for
    // the class itself returns the pointer unchanged.
    if (c == ancestor) return instance;
    // The root has no toParent_ to call, so the walk must end before the conversion. A null
    // instance skips the conversion but the walk goes on.
    if (!c->parent_) break;
    if (instance) instance = c->toParent_(instance);
  }
  return nullptr;
}

ReflectOwned ReflectClass::Create() const {
  if (!create_) throw EReflectError(u"Class " + name_ + u" cannot be created");
  return ReflectOwned(create_(), this);
}

// instance must point to this very class's C++ type, since destroy_ receives it untyped; a pointer
// to an ancestor part has to be destroyed through that ancestor's info.
void ReflectClass::Destroy(void* instance) const {
  if (!instance) return;
  if (!destroy_) throw EReflectError(u"Class " + name_ + u" cannot be destroyed");
  destroy_(instance);
}

}  // namespace ht
