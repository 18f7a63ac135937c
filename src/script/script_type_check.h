// The static type check of script expressions, run while a script is edited.
//
// Compiling an expression of a program in tolerant mode walks its postfix items
// with a stack of types instead of values: literals push their types (and values,
// so that sums of literals fold), variables their declared types, calls pop their
// arguments and push their result types. What does not fit is filed as a warning
// in the expression's unit; nothing of what the expression computes changes, only
// the items learn the type and class they work on (ContextType, ContextClass) for
// completion.
//
// A host may attach a companion (IScriptMetaClass) to an object it registers, or
// name a factory of one on a script class: the companion then judges member calls
// the class itself does not know (a data set's field names, say) and may give their
// result types, and lists extra members for completion.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/base/string.h"
#include "core/values/variant.h"
#include "script/script_values.h"

namespace ht {

class TScriptExpression;
class TScriptFunc;
class THtScriptParser;
struct TExItem;

// Type codes of the check beside those of the values: a class named in the
// expression (TFoo before ".Create"), and a result nothing is known about.
inline constexpr int32_t dtClassRef = 0x4000;
inline constexpr int32_t dtUndetermined = 13;
// The type stack holds this many entries; one more raises "Expression stack overflow".
inline constexpr int32_t kTypeStackSize = 65;

// An element type of an array built by the array constructor ([a, b]).
struct THtArrayTypeEntry {
  int32_t VarType = 0;
  TScriptClass* ClassType = nullptr;
};

// One entry of the type stack: the static type of a value.
struct THtTypeStackItem {
  int32_t VarType = 0;
  TScriptClass* ClassType = nullptr;
  // The value of a literal or of a sum of literals; Null for anything else.
  Variant ConstValue = Variant::Null();
  std::vector<THtArrayTypeEntry> ArrayTypes;
  std::shared_ptr<IScriptMetaClass> MetaObject;
};

class IScriptMetaClass {
 public:
  virtual ~IScriptMetaClass() = default;
  // A call on the object: method is the member the class declares (null when it
  // declares none of that name). True when the call is known; resType may be filled
  // with its result.
  virtual bool CheckMethod(TScriptExpression* sender, TScriptFunc* method,
                           std::span<const THtTypeStackItem> params, int32_t line, TExItem& item,
                           THtTypeStackItem& resType) = 0;
  // Extra completion lines for the object; true when they are the whole list.
  virtual bool GetCompletionList(THtScriptParser* sender, std::vector<String>& list,
                                 StringView filter) = 0;
};

// The stock companion: every call is known (its result left empty), no extra lines.
class TScriptMetaClass : public IScriptMetaClass {
 public:
  bool CheckMethod(TScriptExpression* sender, TScriptFunc* method,
                   std::span<const THtTypeStackItem> params, int32_t line, TExItem& item,
                   THtTypeStackItem& resType) override;
  bool GetCompletionList(THtScriptParser* sender, std::vector<String>& list,
                         StringView filter) override;
};

// The check over the items of ex (Compile runs it in tolerant mode). The static type
// of the whole expression goes to resultType when given and the stack is not empty
// at the end. More entries than the stack holds raise ERangeError "Expression stack
// overflow".
void CheckExpressionTypes(TScriptExpression& ex, THtTypeStackItem* resultType);

}  // namespace ht
