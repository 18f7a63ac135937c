// Callable objects, script classes and the name registries of a program.
//
// TScriptFunc is the one object behind every callable name (script functions,
// host functions, magic routines working on the run stack, methods). The
// registries find functions, classes, constants and class properties by name
// without regard to case: names are lower-cased and hashed with CalcRSHash.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/base/string.h"
#include "core/containers/dictionary.h"
#include "core/values/events.h"
#include "core/values/reflect.h"
#include "core/values/variant.h"
#include "script/script_values.h"

namespace ht {

class THtScriptParser;
class THtScriptUnit;
class TScriptStatement;
class TScriptClass;
class TScriptExpression;

// The run stack of the expression evaluator: variables, the first argument lowest.
using TScriptStack = std::vector<TExVariable*>;

// A host routine that works on the run stack directly (ParamCount -1: any number).
using TMagicFunc = std::function<void(THtScriptParser* Sender, TScriptStack& Params,
                                      int32_t StackTop, int32_t ParamCount, Variant& Res)>;
// A host function bound to an object (or none): arguments already read from the stack.
using TNativeFunc = std::function<Variant(THtScriptParser* Sender, const ReflectObject& Self,
                                          std::span<Variant> Args)>;

inline constexpr int32_t kMaxScriptParams = 30;

struct TFuncParam {
  uint16_t ParamType = 0;  // type code; 0x2000 marks an array parameter
  TScriptClass* ParamClass = nullptr;
  String Name;
  bool VarFlag = false;
  Variant DefaultValue;  // Empty when the parameter has no default
};

class TScriptFunc {
 public:
  explicit TScriptFunc(bool isExternal = false);
  TScriptFunc(const TScriptFunc&) = delete;
  TScriptFunc& operator=(const TScriptFunc&) = delete;
  virtual ~TScriptFunc();

  const String& Name() const { return fName; }
  // Sets the name as written and the lower-case lookup name.
  void SetName(StringView name);
  TScriptStatement* Body() const { return fBody.get(); }
  // The expression of the body whose item ItemIndex stands at the character position
  // (from 1); false for external functions and empty bodies (script_completion.cpp).
  bool FindExpression(int32_t scriptPos, TScriptExpression*& ex, int32_t& itemIndex) const;
  // "function name(params){ locals, body, return result }" as JavaScript; with
  // bodyOnly the part inside the braces.
  String AsJScript(bool bodyOnly) const;
  // Calls the function with the ParamCount arguments at Stack[StackTop -
  // ParamCount + 1 .. StackTop] (Self for methods) and leaves its value in Res.
  void Run(THtScriptParser* parser, const ReflectObject& self, TScriptStack& stack,
           int32_t stackTop, int32_t paramCount, Variant& res);

  // Event handlers that run this function through its program (Owner), with the
  // event's arguments as script values: the sender as an object, the button's
  // ordinal as a Byte, the shift state's bits as a Word, coordinates as Integers.
  // CanClose and Handled come back when the function declares them with var. A
  // handler whose function or program is gone does nothing
  // (script_event_adapters.cpp).
  TNotifyEvent AsNotifyEvent();
  TCloseQueryEvent AsCloseQueryEvent();
  TMouseEvent AsMouseDown();
  TMouseMoveEvent AsMouseMove();
  TMouseWheelEvent AsMouseWheel();

  bool IsExternal = false;
  TMagicFunc MagicFunc;
  // External functions: the loaded library, the export and its name (lower case).
  void* DllInstance = nullptr;
  void* FuncPtr = nullptr;
  String ExportName;
  TNativeFunc NativeFunc;
  String FunName;  // lower case
  String fName;
  String DllName;
  std::unique_ptr<TScriptStatement> fBody;
  int32_t RecursionDepth = 0;
  std::unique_ptr<TExVariables> LocalVars;
  std::vector<Variant> LocalVarsValues;
  const ReflectClass* ClassPtr = nullptr;
  TScriptClass* OwnerClass = nullptr;  // the class the function is a method of
  THtScriptParser* Owner = nullptr;
  bool AutoFreeResult = false;
  bool BoundToInstance = false;  // registered on a fixed object
  String Declaration;
  String Description;
  THtScriptUnit* ScriptUnit = nullptr;
  int32_t DeclarationLine = 0;
  int32_t ImplementationLine = 0;
  bool IsPublic = false;
  bool IsConstructor = false;
  bool IsDestructor = false;
  bool IsMethod = false;
  // Reaches files, folders, processes or the network: not for outside documents.
  bool NeedsTrust = false;
  int32_t ParamCount = 0;
  int32_t MinParamCount = 0;
  uint16_t ResultType = 0;
  String DeclaredResultType;
  TScriptClass* ResultClass = nullptr;
  std::array<TFuncParam, kMaxScriptParams> Params;

 private:
  void RunKind(THtScriptParser* parser, const ReflectObject& self, TScriptStack& stack,
               int32_t stackTop, int32_t paramCount, Variant& res);
  // The call of a library export (script_native.cpp).
  Variant CallExternal(THtScriptParser* parser, TScriptStack& stack, int32_t stackTop,
                       int32_t paramCount);
};

// A bucket of functions (or properties) sharing one lower-case name, in
// registration order.
template <class T>
struct THtBucket {
  String Key;
  std::vector<std::unique_ptr<T>> Items;
};

class THtProcList {
 public:
  THtProcList() : table_(255) {}
  // Adds an overload (the same function twice is kept once). Takes ownership.
  TScriptFunc* Add(std::unique_ptr<TScriptFunc> func);
  // The first function of that name; with staticOnly, functions bound to an
  // instance and to no class are skipped.
  TScriptFunc* FindProc(StringView name, bool staticOnly = false) const;
  // The first function whose parameter range holds lastArg + 1 arguments and
  // whose parameter types accept argTypes (0 accepts anything).
  TScriptFunc* FindOverload(StringView name, std::span<const int32_t> argTypes, int32_t lastArg,
                            bool staticOnly = false) const;
  // Every overload of a name, in registration order.
  std::vector<TScriptFunc*> Overloads(StringView name) const;
  void GetAll(std::vector<TScriptFunc*>& list) const;
  // Removes (and frees) every overload of a name; false when there is none.
  bool Remove(StringView name);
  void SetCapacity(int32_t n) { table_.SetCapacity(n); }

 private:
  using Bucket = THtBucket<TScriptFunc>;
  THtObjectDictionary<Bucket, THtMemberKey<Bucket, &Bucket::Key, TRSHash>, true> table_;
};

// A property of a script class.
class THtClassProperty {
 public:
  String LName;
  String Name;
  String Declaration;
  std::vector<int32_t> IndexTypes;
  int32_t ResultType = 0;
  TScriptClass* ResultClass = nullptr;
  TScriptFunc* Getter = nullptr;
  TScriptFunc* Setter = nullptr;
  const ReflectMember* Member = nullptr;  // a host property or field read and written directly
  bool IsDefault = false;
  bool IsField = false;
  bool Indexed() const { return !IndexTypes.empty(); }
  // True when nothing can write the property.
  bool ReadOnly() const { return !Setter && !(Member && Member->IsWritable()); }
};

class THtClassPropertyList {
 public:
  THtClassPropertyList() : table_(127) {}
  THtClassProperty* Add(std::unique_ptr<THtClassProperty> prop);
  THtClassProperty* FindProperty(StringView name) const;
  void GetAll(std::vector<THtClassProperty*>& list) const;

 private:
  using Bucket = THtBucket<THtClassProperty>;
  THtObjectDictionary<Bucket, THtMemberKey<Bucket, &Bucket::Key, TRSHash>, true> table_;
};

// "function Name(A: Integer; var B: string): Boolean": a host method as declared.
String RttiMethodDeclaration(const ReflectMethod& m);

// The script view of a host class: its name, host class, parent, methods and
// properties. Scripts reach host objects through it.
class TScriptClass {
 public:
  TScriptClass(StringView name, const ReflectClass* hostClass) : hostClass_(hostClass) {
    SetName(name);
  }
  virtual ~TScriptClass();

  const String& Name() const { return name_; }
  const String& LName() const { return lname_; }
  void SetName(StringView name);
  const ReflectClass* HostClass() const { return hostClass_; }
  // The declaration shown to users ("TStringList" or the class header).
  String Declaration() const { return Decl.empty() ? name_ : Decl; }

  // A method of this class, then of its parents.
  TScriptFunc* FindMethod(StringView name, bool withParents = true) const;
  THtClassProperty* FindProperty(StringView name, bool withParents = true) const;
  // The overload that takes these argument types (0: any). A name this class
  // declares hides the parents' methods of that name, also when none fits.
  TScriptFunc* FindMethod(StringView name, std::span<const int32_t> argTypes,
                          bool classOnly = false) const;
  // The default indexed property (of this class, then of the parents) whose index
  // type accepts an index of that type code.
  THtClassProperty* FindDefaultProperty(int32_t dataType) const;
  // A field entry (type from its name); nothing when a property of that name exists.
  THtClassProperty* RegisterField(StringView name, StringView fieldType);
  // True when this class or a parent registers the method, or the host class (or an
  // ancestor) declares it.
  bool HasMethod(StringView name) const;
  // Declarations for the editor: with classMethods only this class's class-level
  // methods; otherwise its methods and properties, then the parents'. Names
  // starting with filter (case ignored); setter methods ("__set") never.
  void GetDeclarations(std::vector<String>& list, bool classMethods, StringView filter) const;

  TScriptClass* Parent = nullptr;
  // Makes the companion that checks calls on values of this class and lists their
  // members (script_type_check.h); empty when the class has none.
  std::function<std::shared_ptr<IScriptMetaClass>()> MetaClass;
  // MetaClass, else the parent's own (one level only).
  const std::function<std::shared_ptr<IScriptMetaClass>()>* GetMetaClass() const {
    if (MetaClass) return &MetaClass;
    if (Parent && Parent->MetaClass) return &Parent->MetaClass;
    return nullptr;
  }
  // Takes every member call on objects of this class (and, with a nil instance, on
  // the class); true when it handled the call, with the result in Res.
  std::function<bool(THtScriptParser* Sender, const ReflectObject& Instance,
                     const String& MethodName, TScriptStack& Params, int32_t StackTop,
                     int32_t ParamCount, bool IsSetter, Variant& Res)>
      GenericHandler;
  // Only for trusted programs (file, folder, process and network classes).
  bool NeedsTrust = false;
  // Makes the enumerator of "for ... in" over objects of this class.
  std::function<std::unique_ptr<class THtScriptEnumerator>(const ReflectObject&)> EnumeratorClass;
  String Decl;
  String UnitName;
  THtProcList Methods;
  THtClassPropertyList Properties;
  THtClassProperty* DefaultProperty = nullptr;

 private:
  String name_;
  String lname_;
  const ReflectClass* hostClass_;
};

class THtClassList {
 public:
  THtClassList() : table_(511) {}
  // Stores the class under its lower-case name (replacing an older entry of that
  // name) and maps its host class to it.
  TScriptClass* Add(std::unique_ptr<TScriptClass> cls);
  TScriptClass* FindClass(StringView name) const;
  // By exact host class (no walk to ancestors).
  TScriptClass* FindByClass(const ReflectClass* cls) const;
  // Takes a class out of the table (for renaming).
  std::unique_ptr<TScriptClass> Extract(StringView name);
  void GetAll(std::vector<TScriptClass*>& list) const;
  void SetCapacity(int32_t n) { table_.SetCapacity(n); }

 private:
  THtObjectDictionary<TScriptClass, THtMemberKey<TScriptClass, &TScriptClass::LName, TRSHash>, true>
      table_;
  std::vector<std::pair<const ReflectClass*, TScriptClass*>> byHost_;
};

class THtConstList {
 public:
  // Silent when the name holds an equal value; "Constant %s already registered"
  // when it holds another.
  void AddConst(StringView name, const Variant& value);
  bool FindConst(StringView name, Variant& value) const;
  int32_t Count() const { return table_.Count(); }

 private:
  struct Entry {
    String Key;
    Variant Value;
  };
  THtObjectDictionary<Entry, THtMemberKey<Entry, &Entry::Key, TRSHash>, true> table_;
};

}  // namespace ht
