// Values and variables of the script language.
//
// Every value a script handles is an ht::Variant. On top of the variant's own
// type codes the language uses:
//   22      an object reference: a checked ObjectHandle (never an address),
//   23      a range "a..b": carried as a two-element variant array whose element
//           type is 23, so it survives copies like any other value,
//   0x2000  or-ed in for "array of" (declared types; array values are variant arrays),
//   36, 72, 73, 74, 256, 257: declared types of host members (record, string and
//           object arguments, 8-bit string, any).
// The same codes are the declared types of variables, results and parameters.
//
// Object values: ScriptObjects hands out a handle for every object a script may
// see and forgets it when the object dies; a stale or foreign handle resolves to
// nothing and raises a script error. An integer is never taken as an object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/values/reflect.h"
#include "core/values/variant.h"

namespace ht {

class THtScriptParser;
class TScriptClass;
class TExVariable;
// The companion that checks calls on an object and lists its members for the editor
// (script_type_check.h).
class IScriptMetaClass;

// ---------------------------------------------------------------------------
// Type codes

inline constexpr int32_t dtEmpty = 0;
inline constexpr int32_t dtObject = 22;
inline constexpr int32_t dtRange = 23;
inline constexpr int32_t dtRecord = 36;
inline constexpr int32_t dtStringArg = 72;
inline constexpr int32_t dtObjectArg = 73;
inline constexpr int32_t dtStringArg2 = 74;
inline constexpr int32_t dtAnsiString = 256;
inline constexpr int32_t dtAny = 257;
inline constexpr int32_t dtString = 258;
inline constexpr int32_t dtArrayFlag = 0x2000;

// "Integer", "array of Integer", "" for unknown codes.
String DataTypeName(int32_t code);
// The type code of a lower-case type name ("integer" 3, "string" 258, ...); any
// other name is a class name and gives 22; an empty name gives 13.
int32_t TypeCodeFromName(StringView lowerName);

// Assignment compatibility of declared types (Dest := Src).
bool IsTypeAssignable(int32_t dest, int32_t src, const TScriptClass* destClass = nullptr,
                      const TScriptClass* srcClass = nullptr);
bool IsNumericType(int32_t code);
// Smallint, Integer and the other whole-number codes (ShortInt to UInt64).
bool IsIntegerType(int32_t code);
bool IsStringType(int32_t code);
// The type code of a host member type.
int32_t RttiTypeToDataType(const ReflectType* type);

// ---------------------------------------------------------------------------
// The exception of the script language.

class EHtScriptException : public Exception {
 public:
  explicit EHtScriptException(String message) : Exception(std::move(message)) {}
  explicit EHtScriptException(const char* utf8) : Exception(utf8) {}

  THtScriptParser* Sender = nullptr;
  int32_t SourcePos = -1;
  int32_t Line = 0;  // zero-based
  String ScriptUnit;
  String LastLineText;
  String ExceptionStack;
};

// ---------------------------------------------------------------------------
// Object values

// The process-wide table of objects scripts can reach. An object gets one handle
// for its lifetime (asking again gives the same one); Forget drops it, after which
// every value still holding the handle resolves to nil. Whoever deletes an object
// it showed to scripts calls Forget first (programs do it for the objects they
// own, functions and classes for themselves). Thread-safe.
class ScriptObjects {
 public:
  static ObjectHandle HandleOf(const ReflectObject& object);
  template <class T>
  static ObjectHandle HandleOf(T* object) {
    return object ? HandleOf(Reflect::ObjectOf(object)) : ObjectHandle();
  }
  // The object of a handle; nil for the nil handle and for a stale or foreign one.
  static ReflectObject Resolve(ObjectHandle h);
  // Drops the handle of an object that is about to die (and, through the hook,
  // of the objects that die with it, such as the nodes of a tree).
  static void Forget(void* instance);
  static void SetBeforeForget(void (*hook)(const ReflectObject& obj));
  static size_t Count();
};

// A variant holding the object (type 22; nil gives a nil handle).
Variant ObjecttoVariant(const ReflectObject& object);
template <class T>
Variant ObjecttoVariant(T* object) {
  return Variant(ScriptObjects::HandleOf(object));
}
// Type 22 only: "Object instance expected"; a nil or stale handle: "Object is nul".
ReflectObject VariantToObject(const Variant& v);
// Empty or Null give nil; type 22 gives its object (nil when stale); else
// "Object instance expected".
ReflectObject VariantToObjectOrNil(const Variant& v);
// Type 22: true when it holds a live object; Empty: false; else
// "Variant is not of object type".
bool VariantIsObject(const Variant& v);

// Ranges (type 23).
Variant MakeRangeVariant(int64_t low, int64_t high);
bool IsRangeVariant(const Variant& v);
// The bounds of a range value.
void RangeBounds(const Variant& v, int64_t& low, int64_t& high);
// The script type code of a value: the variant's code, 23 for a range.
int32_t ScriptVarType(const Variant& v);

// ---------------------------------------------------------------------------
// Variables

// A read or write hook: called with the variable before it is read / after it is written.
using THtGetSetVarEvent = std::function<void(TExVariable& V)>;

class TExVariable {
 public:
  TExVariable() = default;
  TExVariable(const TExVariable&) = delete;
  TExVariable& operator=(const TExVariable&) = delete;
  ~TExVariable() { ClearObject(); }

  // Read: the read hook (unless temporary), then the value.
  Variant Value();
  // Write: converted by the declared type, then the write hook (unless temporary).
  void SetValue(const Variant& v);
  // The stored value without hooks.
  const Variant& RawValue() const { return FValue; }
  Variant& RawValueRef() { return FValue; }

  // The object held: "Object %s is null" for nil / Empty, "Object instance
  // expected" for other kinds.
  ReflectObject AsObject();
  void SetAsObject(const ReflectObject& obj);

  bool IsObject() const { return FValue.VarType() == varObject; }
  bool IsTemp() const { return fIsTemp; }
  int32_t DataType() const { return fDataType; }
  TScriptClass* DataClass() const { return fDataClass; }
  void SetDataType(int32_t code, TScriptClass* cls = nullptr) {
    fDataType = code;
    fDataClass = cls;
  }
  // The declared type as shown to users: the class's declaration for an object of a
  // known class, else the type's name.
  String DataTypeAsString() const;
  // The companion a host registered with the object (RegisterObject); dropped when
  // the value is replaced.
  const std::shared_ptr<IScriptMetaClass>& MetaObject() const { return FMetaObject; }
  void SetMetaObject(std::shared_ptr<IScriptMetaClass> meta) { FMetaObject = std::move(meta); }
  void SetNull() { FValue = Variant::Null(); }
  // Ends the value's life as an object value: an owned record wrapper is freed.
  void ClearObject();
  void CallSetHook();
  void CallGetHook();

  uint32_t NameHash = 0;
  const THtGetSetVarEvent* fOnGetVar = nullptr;
  const THtGetSetVarEvent* fOnSetVar = nullptr;
  bool fIsTemp = false;
  bool IsRecord = false;
  int32_t fDataType = 0;
  TScriptClass* fDataClass = nullptr;
  String Name;
  Variant FValue;
  std::shared_ptr<IScriptMetaClass> FMetaObject;
};

// Converts a value for a variable of a declared type (the assignment table).
Variant ConvertForDataType(const Variant& v, int32_t dataType);

// The ordered variable list of a program or function; finds names without
// regard to case. Owns its variables (their addresses never change).
class TExVariables {
 public:
  // Hooks of variables added with hooks point at these slots (the owner's).
  explicit TExVariables(const THtGetSetVarEvent* onGet = nullptr,
                        const THtGetSetVarEvent* onSet = nullptr)
      : onGet_(onGet), onSet_(onSet) {}

  // The first variable of that name (case ignored); with Add a new one with hooks.
  TExVariable* GetVariable(StringView name, bool add);
  // A new variable with the owner's hooks.
  TExVariable* AddVariable(StringView name);
  // A new variable without hooks, of a declared type (strings start as "").
  TExVariable* AddLocalVariable(StringView name, int32_t dataType);
  // ERangeError "Variable index out of bound" outside 0 .. Count-1.
  TExVariable* Variables(int32_t index) const;
  int32_t Count() const { return int32_t(list_.size()); }
  void Clear() { list_.clear(); }

 private:
  const THtGetSetVarEvent* onGet_;
  const THtGetSetVarEvent* onSet_;
  std::vector<std::unique_ptr<TExVariable>> list_;
};

// Names of the language are compared without regard to case: the lower-case
// form (locale-aware; plain A-Z folding for ASCII names).
String ScriptLower(StringView s);
bool SameScriptName(StringView a, StringView b);
// Hash of a variable name: CRC-32 of the name lower-cased.
uint32_t VariableNameHash(StringView name);

}  // namespace ht
