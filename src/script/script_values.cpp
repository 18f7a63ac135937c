#include "script/script_values.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "core/base/str_utils.h"

namespace ht {

// ---------------------------------------------------------------------------
// Type codes

String DataTypeName(int32_t code) {
  if (code & dtArrayFlag) return u"array of " + DataTypeName(code & ~dtArrayFlag);
  switch (code) {
    case 0:
      return u"Empty";
    case 1:
      return u"Null";
    case 2:
      return u"SmallInt";
    case 3:
      return u"Integer";
    case 4:
      return u"Single";
    case 5:
      return u"Double";
    case 6:
      return u"Currency";
    case 7:
      return u"Date";
    case 8:
      return u"OLE String";
    case 9:
      return u"Dispatch";
    case 10:
      return u"Extended";
    case 11:
      return u"Boolean";
    case 12:
      return u"Variant";
    case 13:
      return u"Unknown";
    case 16:
      return u"ShotInt";
    case 17:
      return u"Byte";
    case 18:
      return u"Word";
    case 19:
      return u"LongWord";
    case 20:
      return u"Int64";
    case 21:
      return u"UInt64";
    case 22:
      return u"Object";
    case 23:
      return u"Range";
    case 36:
      return u"Record";
    case 72:
      return u"String";
    case 73:
      return u"Object";
    case 74:
      return u"String";
    case 256:
      return u"String";
    case 257:
      return u"Any";
    case 258:
      return u"String";
    default:
      return {};
  }
}

int32_t TypeCodeFromName(StringView name) {
  if (name.empty()) return 13;
  struct Row {
    const char16_t* name;
    int32_t code;
  };
  static constexpr Row kTable[] = {
      {u"array", 0x2000},      {u"ansistring", 256}, {u"boolean", 11},    {u"byte", 17},
      {u"cardinal", 19},       {u"char", 18},        {u"currency", 6},    {u"double", 5},
      {u"extended", 10},       {u"hstring", 258},    {u"int64", 20},      {u"integer", 3},
      {u"json", 258},          {u"longint", 3},      {u"pchar", 8},       {u"pointer", 20},
      {u"rawbytestring", 256}, {u"set", 3},          {u"shortint", 16},   {u"single", 4},
      {u"smallint", 2},        {u"string", 258},     {u"tbytes", 0x2011}, {u"tdatetime", 7},
      {u"variant", 12},        {u"widestring", 8},   {u"word", 2},
  };
  for (const Row& r : kTable)
    if (name == r.name) return r.code;
  return dtObject;
}

bool IsNumericType(int32_t c) {
  return IsIntegerType(c) || (c >= 4 && c <= 6) || c == 10;
}

bool IsIntegerType(int32_t c) {
  return c == 2 || c == 3 || (c >= 16 && c <= 21);
}

bool IsStringType(int32_t c) {
  return c == 8 || c == 72 || c == 74 || c == 256 || c == 258;
}

int32_t RttiTypeToDataType(const ReflectType* t) {
  if (!t) return dtAny;
  switch (t->Kind) {
    case TTypeKind::tkChar:
      return 17;
    case TTypeKind::tkEnumeration:
      return t->IsBoolean() ? 11 : 3;
    case TTypeKind::tkInteger:
      return 3;
    case TTypeKind::tkFloat:
      if (t->IsDate()) return 7;
      switch (t->FloatType) {
        case TFloatType::ftSingle:
          return 4;
        case TFloatType::ftExtended:
          return 10;
        case TFloatType::ftCurr:
          return 6;
        default:
          return 5;
      }
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
      return 256;
    case TTypeKind::tkClass:
      return dtObject;
    case TTypeKind::tkWChar:
      return 18;
    case TTypeKind::tkWString:
      return 8;
    case TTypeKind::tkVariant:
      return 12;
    case TTypeKind::tkRecord:
    case TTypeKind::tkMRecord:
      return dtRecord;
    case TTypeKind::tkUString:
      return dtString;
    case TTypeKind::tkDynArray: {
      const ReflectType* e = t->ElementType;
      if (e && e->Kind == TTypeKind::tkUString) return 0x2102;
      if (e && e->Kind == TTypeKind::tkString) return 0x2100;
      if (e && e->Kind == TTypeKind::tkInteger) return 0x2003;
      return 0x2000;
    }
    case TTypeKind::tkArray:
      return 0x2000;
    default:
      return 20;
  }
}

// ---------------------------------------------------------------------------
// Object values

namespace {

struct ObjectBox {
  ReflectObject object;
  ObjectHandle handle;
};

struct ObjectTable {
  std::mutex lock;
  std::unordered_map<void*, std::unique_ptr<ObjectBox>> byInstance;
};

ObjectTable& Objects() {
  static ObjectTable* table = new ObjectTable;  // lives to the end of the process
  return *table;
}

}  // namespace

ObjectHandle ScriptObjects::HandleOf(const ReflectObject& object) {
  if (object.IsNil()) return {};
  ObjectTable& t = Objects();
  std::lock_guard guard(t.lock);
  auto& slot = t.byInstance[object.Instance];
  // An address met again with an unrelated class is a new object.
  if (slot && object.Class && slot->object.Class &&
      !object.Class->InheritsFrom(slot->object.Class) &&
      !slot->object.Class->InheritsFrom(object.Class)) {
    ObjectRegistry::Unregister(slot->handle);
    slot.reset();
  }
  if (!slot) {
    slot = std::make_unique<ObjectBox>();
    slot->object = object;
    slot->handle = ObjectRegistry::Register(slot.get());
  } else if (object.Class && slot->object.Class != object.Class &&
             object.Class->InheritsFrom(slot->object.Class)) {
    slot->object.Class = object.Class;  // the more derived view wins
  }
  return slot->handle;
}

ReflectObject ScriptObjects::Resolve(ObjectHandle h) {
  if (h.IsNil()) return {};
  ObjectTable& t = Objects();
  std::lock_guard guard(t.lock);
  const ObjectBox* box = ObjectRegistry::Resolve<ObjectBox>(h);
  return box ? box->object : ReflectObject{};
}

namespace {
std::atomic<void (*)(const ReflectObject&)> gBeforeForget{nullptr};
}  // namespace

void ScriptObjects::SetBeforeForget(void (*hook)(const ReflectObject& obj)) {
  gBeforeForget = hook;
}

void ScriptObjects::Forget(void* instance) {
  if (!instance) return;
  ObjectTable& t = Objects();
  ReflectObject object;
  {
    std::lock_guard guard(t.lock);
    auto it = t.byInstance.find(instance);
    if (it == t.byInstance.end()) return;
    object = it->second->object;
    ObjectRegistry::Unregister(it->second->handle);
    t.byInstance.erase(it);
  }
  if (auto hook = gBeforeForget.load()) hook(object);
}

size_t ScriptObjects::Count() {
  ObjectTable& t = Objects();
  std::lock_guard guard(t.lock);
  return t.byInstance.size();
}

Variant ObjecttoVariant(const ReflectObject& object) {
  return Variant(ScriptObjects::HandleOf(object));
}

ReflectObject VariantToObject(const Variant& v) {
  if (v.VarType() != varObject) throw EHtScriptException("Object instance expected");
  ReflectObject o = ScriptObjects::Resolve(v.AsObject());
  if (o.IsNil()) throw EHtScriptException("Object is nul");
  return o;
}

ReflectObject VariantToObjectOrNil(const Variant& v) {
  if (v.IsEmptyOrNull()) return {};
  if (v.VarType() != varObject) throw EHtScriptException("Object instance expected");
  return ScriptObjects::Resolve(v.AsObject());
}

bool VariantIsObject(const Variant& v) {
  if (v.VarType() == varObject) return !ScriptObjects::Resolve(v.AsObject()).IsNil();
  if (v.IsEmpty()) return false;
  throw EHtScriptException("Variant is not of object type");
}

Variant MakeRangeVariant(int64_t low, int64_t high) {
  return Variant::Array({Variant(low), Variant(high)}, 0, TVarType(dtRange));
}

bool IsRangeVariant(const Variant& v) {
  return v.VarType() == (varArray | dtRange);
}

void RangeBounds(const Variant& v, int64_t& low, int64_t& high) {
  low = v.ArrayGet(0).AsInt64();
  high = v.ArrayGet(1).AsInt64();
}

int32_t ScriptVarType(const Variant& v) {
  return IsRangeVariant(v) ? dtRange : int32_t(v.VarType());
}

// ---------------------------------------------------------------------------
// Variables

String ScriptLower(StringView s) {
  for (Char c : s)
    if (c >= 0x80) return UnicodeLower(s);
  return AsciiLower(s);
}

bool SameScriptName(StringView a, StringView b) {
  if (a.size() == b.size() && SameTextAscii(a, b)) return true;
  return ScriptLower(a) == ScriptLower(b);
}

uint32_t VariableNameHash(StringView name) {
  return CalcStrCrc32(ScriptLower(name));
}

Variant ConvertForDataType(const Variant& v, int32_t dataType) {
  switch (dataType) {
    case 2:
      return Variant(int16_t(v.AsInt64()));
    case 3:
      return Variant(v.AsInteger());
    case 4:
      return Variant(double(float(v.AsDouble())));
    case 5:
      return Variant(v.AsDouble());
    case 6:
      return Variant(v.AsCurrency());
    case 7:
      return Variant::FromDate(v.AsDouble());
    case 8:
    case 256:
    case 258:
      return v.IsEmptyOrNull() ? Variant(String()) : Variant(v.AsString());
    case 11:
      return Variant(v.AsBoolean());
    case 16:
      return Variant(int8_t(v.AsInt64()));
    case 17:
      return Variant(uint8_t(v.AsInt64()));
    case 18:
      return Variant(uint16_t(v.AsInt64()));
    case 19:
      return Variant(uint32_t(v.AsInt64()));
    case 20:
      return Variant(v.AsInt64());
    case 21:
      return Variant(v.AsUInt64());
    default:
      return v;
  }
}

Variant TExVariable::Value() {
  CallGetHook();
  return FValue;
}

void TExVariable::CallGetHook() {
  if (!fIsTemp && fOnGetVar && *fOnGetVar) (*fOnGetVar)(*this);
}

void TExVariable::CallSetHook() {
  if (fOnSetVar && *fOnSetVar) (*fOnSetVar)(*this);
}

void TExVariable::SetValue(const Variant& v) {
  ClearObject();
  if (fDataType == 0 || fDataType == 12)
    FValue = v;
  else
    FValue = ConvertForDataType(v, fDataType);
  if (!fIsTemp) CallSetHook();
}

ReflectObject TExVariable::AsObject() {
  CallGetHook();
  if (FValue.VarType() != varObject) {
    if (FValue.IsEmpty() || (FValue.IsOrdinal() && FValue.AsInt64() == 0))
      throw EHtScriptException(u"Object " + Name + u" is null");
    throw EHtScriptException("Object instance expected");
  }
  ReflectObject o = ScriptObjects::Resolve(FValue.AsObject());
  if (o.IsNil()) throw EHtScriptException(u"Object " + Name + u" is null");
  return o;
}

void TExVariable::SetAsObject(const ReflectObject& obj) {
  SetValue(ObjecttoVariant(obj));
  IsRecord = false;
}

void TExVariable::ClearObject() {
  // Object values own nothing; a handle simply stops being referenced here.
  IsRecord = false;
  FMetaObject.reset();
}

TExVariable* TExVariables::GetVariable(StringView name, bool add) {
  const uint32_t key = VariableNameHash(name);
  for (const auto& v : list_)
    if (v->NameHash == key && SameScriptName(v->Name, name)) return v.get();
  if (!add) return nullptr;
  return AddVariable(name);
}

TExVariable* TExVariables::AddVariable(StringView name) {
  TExVariable* v = AddLocalVariable(name, 0);
  v->fOnGetVar = onGet_;
  v->fOnSetVar = onSet_;
  return v;
}

TExVariable* TExVariables::AddLocalVariable(StringView name, int32_t dataType) {
  auto v = std::make_unique<TExVariable>();
  v->NameHash = VariableNameHash(name);
  v->Name = String(name);
  v->fDataType = dataType;
  if (dataType == dtString || dataType == dtAnsiString) v->FValue = Variant(String());
  list_.push_back(std::move(v));
  return list_.back().get();
}

TExVariable* TExVariables::Variables(int32_t index) const {
  if (index < 0 || index >= Count()) throw ERangeError("Variable index out of bound");
  return list_[size_t(index)].get();
}

}  // namespace ht
