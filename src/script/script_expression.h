// TScriptExpression: an expression of the script language held as postfix items.
//
// Parsing is one left-to-right pass over the tokens with an operator stack
// (shunting-yard): operands go to the output, operators wait on the stack until
// an operator of lower priority (or a closing bracket) arrives. Calls keep their
// open argument lists on FuncStack. Evaluation runs the items on a run stack of
// variables (see script_evaluate.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/string.h"
#include "core/values/variant.h"
#include "script/script_registry.h"
#include "script/script_tokenizer.h"
#include "script/script_values.h"

namespace ht {

class THtScriptParser;
class TScriptStatement;
struct THtTypeStackItem;

// Scoped: the SQL language names its operators alike (sql/language/sql_types.h), and
// units such as the report engine use both languages. Sources of this library bring
// the names in with "using enum TExOperation".
enum class TExOperation : uint8_t {
  eoNone,
  eoPlus,
  eoMinus,
  eoMul,
  eoDiv,
  eoDivInt,
  eoMod,
  eoAnd,
  eoOr,
  eoXor,
  eoShl,
  eoShr,
  eoEq,
  eoNotEQ,
  eoAbove,
  eoAboveEq,
  eoLess,
  eoLessEq,
  eoIndex,
  eoIs,
  eoIn,
  eoNotIn,
  eoRange,
  eoNot,
  eoRef,
  eoAddress,
  eoUnarMinus
};

enum TExItemType : uint8_t {
  xtNone,
  xtOperation,
  xtString,
  xtInteger,
  xtInt64,
  xtFloat,
  xtBoolean,
  xtVar,
  xtClass,
  xtFunction,
  xtBracket,
  xtProcRef,
  xtStatement,
  xtIncompleteBool
};

enum TFuncType : uint8_t {
  ftFunction,
  ftPropertyInfo,
  ftMethodInfo,
  ftMethod,
  ftRttiProperty,
  ftRTTIField,
  ftRTTIMethod,
  ftHtMethod
};

// Names for tools and tests ("eoPlus", "xtVar").
StringView OperationName(TExOperation op);
StringView ItemTypeName(TExItemType t);
// Binding strength: 3 prefix operators, 2 multiplicative, 1 additive, 0 comparisons.
int OperationPriority(TExOperation op);

// One postfix item. Strings are shared and immutable; a nil StringValue is the
// null constant.
struct TExItem {
  TExItemType ItemType = xtNone;
  int32_t ScriptPosX = 0;  // first character of the token (from 1)
  int32_t ScriptPosY = 0;  // last character
  TExVariable* Variable = nullptr;
  TScriptClass* ScriptClass = nullptr;
  TScriptFunc* Func = nullptr;
  TScriptFunc* SF = nullptr;
  std::shared_ptr<TScriptFunc> OwnedFunc;  // anonymous functions and host method wrappers
  bool IsAnonymous = false;
  TScriptTokenType TokenType = ttSpace;
  std::shared_ptr<TScriptStatement> Statement;
  bool Nullable = false;
  std::shared_ptr<const String> MethodName;
  std::shared_ptr<const String> StringValue;
  TExOperation Operation = TExOperation::eoNone;
  int32_t IntValue = 0;
  int64_t Int64Value = 0;
  double FloatValue = 0;
  bool BoolValue = false;
  TFuncType FuncType = ftFunction;
  int32_t ParamCount = 0;
  int32_t LeftIndex = 0;
  // What the type check found the item works on (variables: their declared type and
  // class; member calls: the type and class of the value before the dot).
  int32_t ContextType = 0;
  TScriptClass* ContextClass = nullptr;
  // Member cache (filled at run time).
  const ReflectClass* LastClass = nullptr;
  const ReflectMember* Member = nullptr;
  const ReflectMethod* Method = nullptr;
};

class TScriptExpression {
 public:
  // An expression bound to a program (parsed later with ParseExpressionItems).
  explicit TScriptExpression(THtScriptParser* parser = nullptr);
  TScriptExpression(const TScriptExpression&) = delete;
  TScriptExpression& operator=(const TScriptExpression&) = delete;
  ~TScriptExpression();

  // A free-standing expression over Text with a private program object.
  static std::unique_ptr<TScriptExpression> CreateAndParse(StringView text);
  // Parses Text with a private program object; items are appended.
  void Parse(StringView text);
  // The parse pass over the program's tokenizer from its current token; stops at
  // the first token that cannot continue the expression and leaves it current.
  void ParseExpressionItems(THtScriptParser* parser);

  // --- evaluation ---
  Variant Calc();
  // Resolves function names; in a program's tolerant mode also checks the types
  // (script_type_check.cpp), filing warnings in the unit, and gives the static type
  // of the whole expression in resultType (when given).
  void Compile(THtTypeStackItem* resultType = nullptr);
  static Variant Evaluate(StringView text);
  bool IsConstant() const;
  // Variables the expression can see: Unassigned / nothing when not found.
  Variant GetVar(StringView name);
  void SetVar(StringView name, const Variant& value);
  THtScriptParser* Parser() const;

  int32_t ItemsCount() const { return int32_t(FItems.size()); }
  const TExItem& Items(int32_t index) const;
  TExItem& MutableItem(int32_t index);
  bool Empty() const { return FItems.empty(); }
  // The items in a readable form: "a b c eoMul eoPlus".
  String ItemsText() const;
  // The literal and operation items, each followed by a blank ("1 2 eoPlus ").
  String AsString() const;
  // The expression as JavaScript; assignExp (when given) becomes one more argument
  // of the last call (an indexed property's setter); offset indents inline statements.
  String AsJScript(StringView offset = {}, StringView assignExp = {}) const;

  // Assignment state, set by the assignment statement before Calc.
  Variant AssignVar;
  bool fIsAssign = false;
  TExOperation fAssignOperation = TExOperation::eoNone;

  int32_t Line = 0;
  int32_t ScriptPos = 0;
  int32_t ScriptEnd = 0;
  THtScriptUnit* ScriptUnit = nullptr;

 private:
  friend class TScriptEvaluator;
  void PushOperator(TExItem item);
  void MoveTopToOutput();
  void MoveOperatorsToBracket();
  void AddOperation(TExOperation op, TScriptTokenType prev, const TScriptToken& token);
  void AddIdentifier(const TScriptToken& token, int32_t tokenEnd);
  void AddCall(TFuncType type, const String& name, bool nullable);
  bool CloseBracket(const TScriptToken& token);
  void FinishParse();

  // Evaluation helpers (script_evaluate.cpp).
  TExVariable* PushTemp(int32_t index);
  TExVariable* MakeWritable(int32_t index);
  void EnsureSlots();
  void RunItems(int32_t base, int32_t last);
  void DoOperation(TExOperation op, int32_t base);
  void CallFunction(TExItem& item, int32_t base);
  void CallByName(TExItem& item, int32_t base);
  void CallMember(TExItem& item, int32_t itemIndex, int32_t base);
  void AssignMember(TExItem& item, int32_t base);
  void ClearSlots(int32_t base);
  [[noreturn]] void RuntimeError(const String& message);
  void ResolveNames();

  std::vector<TExItem> FItems;
  std::vector<TExItem> Stack;
  std::vector<int32_t> FuncStack;
  THtScriptParser* fParser = nullptr;
  std::unique_ptr<THtScriptParser> fInternalParser;
  TScriptTokenizer* Tokenizer = nullptr;
  bool fCompiled = false;
  bool callOpened_ = false;
  TScriptStack RunStack;
  std::vector<std::unique_ptr<TExVariable>> TempStack;
  int32_t RunStackCount = 0;
};

}  // namespace ht
