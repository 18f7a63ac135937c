/*
 * Walks a compiled expression item by item and works out static types without running it,
 * reporting mismatches as warnings of the script unit. Operands push a type entry on a small
 * stack, while operators and calls take their operands off it and usually leave one entry for the
 * result. What is unknown becomes an open type, which later checks accept, so one unknown name
 * does not set off a chain of further messages. Member calls also write the context type and class
 * they found back into the expression items. Whatever lies on top of the stack at the end is the
 * type of the whole expression.
 */
#include "script/script_type_check.h"

#include <algorithm>
#include <array>

#include "core/base/exception.h"
#include "script/script_expression.h"
#include "script/script_parser.h"
#include "script/script_registry.h"
#include "script/script_unit.h"

namespace ht {

using enum TExOperation;

// The default for meta classes without checks of their own: every call is accepted. Returning true
// for a null method also means that MemberOnObject treats the unknown name as known and gives no
// "not found" warning.
bool TScriptMetaClass::CheckMethod(TScriptExpression*, TScriptFunc*,
                                   std::span<const THtTypeStackItem>, int32_t, TExItem&,
                                   THtTypeStackItem& resType) {
  // Whatever the caller had put in resType is lost here, which is why Constructed passes a copy of
  // its entry.
  resType = THtTypeStackItem();
  return true;
}

bool TScriptMetaClass::GetCompletionList(THtScriptParser*, std::vector<String>&, StringView) {
  return false;
}

namespace {

// Fills in the type and class; the other fields, such as ConstValue and MetaObject, keep their
// defaults, so a literal has to set its value afterwards.
THtTypeStackItem TypeEntry(int32_t type, TScriptClass* cls = nullptr) {
  THtTypeStackItem t;
  t.VarType = type;
  t.ClassType = cls;
  return t;
}

// Types the check knows nothing of: untyped variables, variants, unknown results.
bool IsOpenType(int32_t type) {
  return type == 0 || type == 12 || type == dtUndetermined;
}

// Can an argument of type src (class srcClass) go to a parameter of type dest?
// Untyped and variant sides fit anything (as overload resolution takes them), a
// text fits a Byte or Char parameter (the binder takes its first character), the
// rest is the assignment table of the values.
bool ArgumentFits(int32_t dest, const TScriptClass* destClass, int32_t src,
                  const TScriptClass* srcClass) {
  if (IsOpenType(dest) || dest == dtAny || IsOpenType(src)) return true;
  if ((dest == 17 || dest == 18) && IsStringType(src)) return true;
  return IsTypeAssignable(dest, src, destClass, srcClass);
}

// Operation uses this to decide when the result type differs from the left operand's. Operators
// not listed here keep the type of the left entry.
bool IsComparison(TExOperation op) {
  switch (op) {
    case eoEq:
    case eoNotEQ:
    case eoAbove:
    case eoAboveEq:
    case eoLess:
    case eoLessEq:
    case eoIn:
    case eoNotIn:
    case eoIs:
      return true;
    default:
      return false;
  }
}

// The static type of a value of a host member type.
THtTypeStackItem HostType(THtScriptParser* parser, const ReflectType* type) {
  // A null type gives 0, which IsOpenType accepts, so later checks of such a value stay silent.
  if (!type) return TypeEntry(0);
  THtTypeStackItem t = TypeEntry(RttiTypeToDataType(type));
  // If no script class is found for the host class, ClassType is null; Call then answers
  // undetermined for members of the value instead of looking them up.
  if (t.VarType == dtObject) t.ClassType = parser->ScriptClassOf(type->Class());
  return t;
}

// Holds the state for one expression. The items are expected in evaluation order, operands before
// their operator and the object before the arguments of a member call, because each step finds its
// operands on top of the stack.
class TTypeChecker {
 public:
  TTypeChecker(TScriptExpression& ex) : ex_(ex), parser_(ex.Parser()) {}

  void Run(THtTypeStackItem* resultType) {
    for (int32_t i = 0; i < ex_.ItemsCount(); ++i) Step(i);
    // With an empty stack, as after a lone call of a function without a result, resultType is left
    // as the caller passed it.
    if (resultType && count_ > 0) *resultType = stack_[size_t(count_ - 1)];
  }

 private:
  void Push(THtTypeStackItem entry) {
    // No handler in this checker catches this, so an expression nested too deeply ends the whole
    // check.
    if (count_ >= kTypeStackSize) throw ERangeError("Expression stack overflow");
    stack_[size_t(count_++)] = std::move(entry);
  }

  // Takes n entries off the stack, the lowest first. Entries that are not there (a
  // call over an undefined function's arguments, say) count as undetermined.
  std::vector<THtTypeStackItem> Pop(int32_t n) {
    n = std::max(n, 0);
    // Filling with undetermined first keeps missing arguments from causing type warnings. For n =
    // 3 with two entries on the stack, have is 2: out[0] stays undetermined, out[1] and out[2]
    // receive the two entries, and the stack is empty afterwards.
    std::vector<THtTypeStackItem> out(size_t(n), TypeEntry(dtUndetermined));
    const int32_t have = std::min(n, count_);
    for (int32_t k = 0; k < have; ++k)
      out[size_t(n - have + k)] = std::move(stack_[size_t(count_ - have + k)]);
    count_ -= have;
    return out;
  }

  // Like Pop, an empty stack gives an undetermined entry rather than an error.
  THtTypeStackItem PopOne() {
    if (count_ == 0) return TypeEntry(dtUndetermined);
    return std::move(stack_[size_t(--count_)]);
  }

  // Without a script unit the message is dropped. The line is that of the expression, while the
  // position comes from the item.
  void Warn(const String& message, const TExItem& item, THtWarningType type) {
    if (ex_.ScriptUnit)
      ex_.ScriptUnit->AddWarning(message, ex_.Line, item.ScriptPosX, item.ScriptPosY, type);
  }

  // Runs after the Push for item i, so that the handler sees the entry this item produced on top.
  // It is called for variables and for members of objects.
  void Told(int32_t i) {
    if (parser_->OnExpressionCompile && count_ > 0)
      parser_->OnExpressionCompile(parser_, &ex_, i, stack_[size_t(count_ - 1)]);
  }

  // Handles one item and changes the stack accordingly. The item is taken as mutable because
  // variables and member calls store their context in it. Item types without a case leave the
  // stack alone.
  void Step(int32_t i) {
    TExItem& item = ex_.MutableItem(i);
    switch (item.ItemType) {
      case xtString: {
        THtTypeStackItem t = TypeEntry(dtAnsiString);
        // Literals carry their value in ConstValue so that Operation can add two of them; a
        // missing string counts as an empty text.
        t.ConstValue = Variant(item.StringValue ? *item.StringValue : String());
        Push(std::move(t));
        break;
      }
      case xtInteger: {
        THtTypeStackItem t = TypeEntry(3);
        t.ConstValue = Variant(item.IntValue);
        Push(std::move(t));
        break;
      }
      case xtInt64: {
        THtTypeStackItem t = TypeEntry(20);
        t.ConstValue = Variant(item.Int64Value);
        Push(std::move(t));
        break;
      }
      case xtFloat: {
        THtTypeStackItem t = TypeEntry(5);
        t.ConstValue = Variant(item.FloatValue);
        Push(std::move(t));
        break;
      }
      case xtBoolean: {
        THtTypeStackItem t = TypeEntry(11);
        t.ConstValue = Variant(item.BoolValue);
        Push(std::move(t));
        break;
      }
      case xtVar: {
        const TExVariable* v = item.Variable;
        // An item without a variable gets type 0, which is open and so fits any parameter.
        THtTypeStackItem t = TypeEntry(v ? v->DataType() : 0);
        if (v && t.VarType == dtObject) {
          t.ClassType = v->DataClass();
          // The variable's meta object travels with the entry, so a later member call on it can
          // ask that object about names the class does not know.
          t.MetaObject = v->MetaObject();
        }
        item.ContextType = t.VarType;
        item.ContextClass = v ? v->DataClass() : nullptr;
        Push(std::move(t));
        Told(i);
        break;
      }
      case xtClass:
        Push(TypeEntry(dtClassRef, item.ScriptClass));
        break;
      case xtProcRef:
        Push(TypeEntry(dtObject));
        break;
      case xtStatement:
        Push(TypeEntry(dtUndetermined));
        break;
      case xtOperation:
        Operation(item);
        break;
      case xtFunction:
        Call(item, i);
        break;
      default:
        break;
    }
  }

  // Replaces the operands by the result. A binary operator writes it into the left entry and then
  // lowers count_, which makes that entry the new top.
  void Operation(const TExItem& item) {
    const TExOperation op = item.Operation;
    if (op == eoNot || op == eoRef || op == eoAddress || op == eoUnarMinus) {
      // One operand: its entry stands for the result, no longer a literal.
      if (count_ > 0) {
        THtTypeStackItem& top = stack_[size_t(count_ - 1)];
        // The value must go, or a later addition would use the operand as written: for -5 the
        // entry would still say 5.
        top.ConstValue = Variant::Null();
      }
      return;
    }
    if (op == eoPlus && count_ < 2) {
      Warn(u"Expression expected", item, THtWarningType::swtError);
      if (count_ > 0) --count_;
      return;
    }
    if (count_ == 0) {
      Warn(u"Expression expected", item, THtWarningType::swtError);
      return;
    }
    // With a single entry the index is held at 0 instead of going negative. For eoPlus the check
    // above guarantees two entries, so left and right are different slots there.
    THtTypeStackItem& left = stack_[size_t(count_ - 2 >= 0 ? count_ - 2 : 0)];
    if (op == eoPlus) {
      const THtTypeStackItem& right = stack_[size_t(count_ - 1)];
      if ((IsNumericType(left.VarType) && IsStringType(right.VarType)) ||
          (IsStringType(left.VarType) && IsNumericType(right.VarType)))
        Warn(u"Addition is not applicable to string and integer", item, THtWarningType::swtError);
      if (left.VarType == dtObject || right.VarType == dtObject)
        Warn(u"Addition is not applicable to objects", item, THtWarningType::swtError);
      // The sum is known when both sides are literals or sums of literals. For 1 + 2 + 3 the first
      // plus stores 3 in the left entry and the second one stores 6; one operand without a value
      // makes the result Null.
      Variant sum = Variant::Null();
      if (!left.ConstValue.IsNull() && !right.ConstValue.IsNull()) {
        try {
          sum = left.ConstValue + right.ConstValue;
        } catch (const Exception&) {
          // Values that cannot be added leave the sum unknown; the check itself goes on.
          sum = Variant::Null();
        }
      }
      left.ConstValue = std::move(sum);
    } else if (count_ >= 2) {
      left.ConstValue = Variant::Null();
      // A comparison gives a Boolean whatever it compares.
      if (IsComparison(op)) left = TypeEntry(11);
    }
    --count_;
  }

  // Checks the arguments of a call against the parameters of m.
  void CheckParams(const TScriptFunc* m, const std::vector<THtTypeStackItem>& args,
                   const TExItem& item, bool checkCount) {
    // A negative ParamCount switches the check off for this function, both count and types.
    if (m->ParamCount < 0) return;
    const int32_t n = int32_t(args.size());
    // Leaving here on a bad count also bounds the loop below: n is at most ParamCount when Params
    // is indexed. With a minimum of 1 and a ParamCount of 3, two arguments are checked against the
    // first two parameters and four are not checked by type.
    if (n < m->MinParamCount || n > m->ParamCount) {
      if (checkCount)
        Warn(u"Parameter count mismatch for function " + m->Name() + u" " + m->Declaration, item,
             THtWarningType::swtWarning);
      return;
    }
    for (int32_t k = 0; k < n; ++k) {
      const TFuncParam& p = m->Params[size_t(k)];
      const THtTypeStackItem& a = args[size_t(k)];
      if (!ArgumentFits(p.ParamType, p.ParamClass, a.VarType, a.ClassType))
        Warn(u"Incompatible method " + m->Name() + u" parameter type, expected " +
                 DataTypeName(p.ParamType) + u" got " + DataTypeName(a.VarType),
             item, THtWarningType::swtWarning);
    }
  }

  // Checks the index arguments of a property.
  void CheckProperty(const THtClassProperty* p, const std::vector<THtTypeStackItem>& args,
                     const TExItem& item) {
    const String& name = item.MethodName ? *item.MethodName : String();
    if (p->IndexTypes.size() != args.size())
      Warn(u"Parameter count mismatch for function " + name, item, THtWarningType::swtWarning);
    // Unlike CheckParams, a wrong count does not end the check: the indexes both sides have are
    // still compared. With two declared and three given, the first two are checked.
    for (size_t k = 0; k < p->IndexTypes.size() && k < args.size(); ++k)
      if (!ArgumentFits(p->IndexTypes[k], nullptr, args[k].VarType, args[k].ClassType))
        Warn(u"Incompatible property " + p->Name + u" index type, expected " +
                 DataTypeName(p->IndexTypes[k]) + u" got " + DataTypeName(args[k].VarType),
             item, THtWarningType::swtWarning);
  }

  // A handler on any ancestor is enough. The callers use this to stay silent about unknown names,
  // since such a handler may take them.
  static bool HasGenericHandler(const TScriptClass* c) {
    for (; c; c = c->Parent)
      if (c->GenericHandler) return true;
    return false;
  }

  // A member the host class (or an ancestor) declares without a registration:
  // its static type in res.
  bool HostMember(const TScriptClass* c, const String& name, int32_t n, bool staticOnly,
                  THtTypeStackItem& res) {
    for (; c; c = c->Parent) {
      const ReflectClass* host = c->HostClass();
      // A class without a host class is skipped, not the end of the search: an ancestor may still
      // have one.
      if (!host) continue;
      if (!staticOnly) {
        if (name == u"[") {
          if (const ReflectProperty* p = host->DefaultProperty()) {
            res = HostType(parser_, p->Type());
            return true;
          }
          // An index access never goes on to the methods; the search moves to the parent class.
          continue;
        }
        if (const ReflectProperty* p = host->FindProperty(name)) {
          res = HostType(parser_, p->Type());
          return true;
        }
        if (const ReflectField* f = host->FindField(name)) {
          res = HostType(parser_, f->Type());
          return true;
        }
      }
      const std::vector<const ReflectMethod*> all = host->FindMethods(name);
      const ReflectMethod* pick = nullptr;
      // The first method allowed is taken as a fallback, and a later one with exactly n parameters
      // replaces it. For overloads with 1, 2 and 3 parameters and n = 2, the first is picked, the
      // second replaces it and the third does not; with n = 5 the first stays. So a wrong count
      // still gives a result type here.
      for (const ReflectMethod* m : all)
        if (!staticOnly || m->IsStatic() || m->IsConstructor())
          if (!pick || int32_t(m->Params().size()) == n) pick = m;
      if (pick) {
        res = pick->IsConstructor() ? TypeEntry(dtObject, const_cast<TScriptClass*>(c))
                                    : HostType(parser_, pick->ReturnType());
        return true;
      }
    }
    return false;
  }

  // Reduces the arguments to their type numbers, in order, as the overload lookup by types expects
  // them; classes are not passed on.
  static std::vector<int32_t> ArgTypes(const std::vector<THtTypeStackItem>& args) {
    std::vector<int32_t> types;
    types.reserve(args.size());
    for (const THtTypeStackItem& a : args) types.push_back(a.VarType);
    return types;
  }

  static THtTypeStackItem ResultOf(const TScriptFunc* f) {
    return TypeEntry(f->ResultType, f->ResultClass);
  }

  // A member of an object of class c; obj is the object's entry.
  THtTypeStackItem MemberOnObject(TExItem& item, TScriptClass* c, const THtTypeStackItem& obj,
                                  const std::vector<THtTypeStackItem>& args) {
    item.ContextType = dtObject;
    item.ContextClass = c;
    THtTypeStackItem r = TypeEntry(dtUndetermined);
    const String name = item.MethodName ? *item.MethodName : String();
    const int32_t n = int32_t(args.size());
    // An unfinished name gives no warning, but the context set above is already stored in the
    // item.
    if (name.empty()) return r;  // "obj." still being typed
    const THtClassProperty* p = nullptr;
    if (name != u"[") {
      // Properties are looked up before methods, so a property hides a method of the same name.
      p = c->FindProperty(name);
    } else if (const int32_t index = args.empty() ? 0 : args[0].VarType; !IsOpenType(index)) {
      // The type of the first index chooses among the default properties; further indexes are
      // checked by CheckProperty.
      p = c->FindDefaultProperty(index);
    } else {
      // An index of unknown type: whichever default property takes numbers or texts.
      p = c->FindDefaultProperty(3);
      if (!p) p = c->FindDefaultProperty(dtString);
    }
    if (p) {
      CheckProperty(p, args, item);
      THtTypeStackItem t = TypeEntry(p->ResultType, p->ResultClass);
      t.MetaObject = r.MetaObject;
      return t;
    }
    TScriptFunc* m = c->FindMethod(name);
    if (!m) {
      bool known = false;
      // The meta object is asked with a null method, which tells it that the class has none of
      // this name. If it returns true, r is the result as it left it.
      if (obj.MetaObject) known = obj.MetaObject->CheckMethod(&ex_, nullptr, args, ex_.Line, item, r);
      if (!known) {
        // What the evaluator reaches besides registrations: a catch-all handler,
        // Free, and the host class's own members.
        if (HasGenericHandler(c) || SameTextAscii(name, u"free") ||
            SameTextAscii(name, u"destroy"))
          return r;
        THtTypeStackItem host;
        // Comes last before the warning, so registered members and handlers take precedence over
        // what the host class declares.
        if (HostMember(c, name, n, false, host)) return host;
        Warn(u"Method " + name + u" not found in class " + c->Name(), item,
             THtWarningType::swtWarning);
      }
      return r;
    }
    CheckParams(m, args, item, true);
    if (obj.MetaObject) obj.MetaObject->CheckMethod(&ex_, m, args, ex_.Line, item, r);
    // A meta object supplied by CheckMethod wins; otherwise the factory of the result class makes
    // one, so that a chain of calls keeps its special checks.
    if (!r.MetaObject && m->ResultClass)
      if (const auto* factory = m->ResultClass->GetMetaClass()) r.MetaObject = (*factory)();
    // A method without a declared result type leaves the answer to r, undetermined unless the meta
    // object filled it in. With a declared type, only the meta object is taken over from r.
    if (!m->ResultType) return r;
    THtTypeStackItem t = ResultOf(m);
    t.MetaObject = r.MetaObject;
    return t;
  }

  // A member of a number or a text through its helper class h.
  THtTypeStackItem MemberOnHelper(TExItem& item, TScriptClass* h, int32_t valueType,
                                  const std::vector<THtTypeStackItem>& args) {
    item.ContextType = valueType;
    item.ContextClass = h;
    const String name = item.MethodName ? *item.MethodName : String();
    if (name.empty()) return TypeEntry(dtUndetermined);
    if (const THtClassProperty* p = h->FindProperty(name)) {
      CheckProperty(p, args, item);
      return TypeEntry(p->ResultType, p->ResultClass);
    }
    const std::vector<int32_t> types = ArgTypes(args);
    TScriptFunc* m = h->FindMethod(name, types, false);
    if (!m) {
      // A name the helper has, called with arguments none of its overloads takes.
      if (TScriptFunc* any = h->FindMethod(name)) {
        // Checking against the overload found by name alone gives a message about the arguments
        // instead of a misleading "not found", and its result type lets the check continue.
        CheckParams(any, args, item, true);
        return ResultOf(any);
      }
      Warn(u"Method " + name + u" not found in class " + h->Name(), item,
           THtWarningType::swtWarning);
      return TypeEntry(dtUndetermined);
    }
    CheckParams(m, args, item, true);
    return ResultOf(m);
  }

  // TClass.Member(...): class methods and constructors.
  THtTypeStackItem ClassMember(TExItem& item, TScriptClass* c,
                               const std::vector<THtTypeStackItem>& args) {
    THtTypeStackItem r = TypeEntry(dtUndetermined);
    const String name = item.MethodName ? *item.MethodName : String();
    if (name.empty()) return r;
    const std::vector<int32_t> types = ArgTypes(args);
    TScriptFunc* m = c->FindMethod(name, types, true);
    // If no overload fits the argument types, the name alone decides, so that CheckParams can say
    // what does not match.
    if (!m) m = c->FindMethod(name);
    if (!m) {
      if (HasGenericHandler(c)) return r;
      // A class without a registered constructor can still be created through its host class; the
      // null constructor passed on tells the meta object that none was found.
      if (SameTextAscii(name, u"create") && c->HostClass() && c->HostClass()->CanCreate())
        return Constructed(item, c, nullptr, args);
      THtTypeStackItem host;
      if (HostMember(c, name, int32_t(args.size()), true, host)) return host;
      Warn(u"Method " + name + u" not found in class " + c->Name(), item,
           THtWarningType::swtWarning);
      return r;
    }
    CheckParams(m, args, item, true);
    // The result is c, the class named in the script, even if the constructor was found through
    // another class or declares a different result.
    if (m->IsConstructor) return Constructed(item, c, m, args);
    if (!m->ResultType) return r;
    return ResultOf(m);
  }

  // The entry of a new object of class c. The meta object may replace the class by a more specific
  // one, for instance depending on the arguments; ctor may be null.
  THtTypeStackItem Constructed(TExItem& item, TScriptClass* c, TScriptFunc* ctor,
                               const std::vector<THtTypeStackItem>& args) {
    THtTypeStackItem t = TypeEntry(dtObject, c);
    if (const auto* factory = c->GetMetaClass()) {
      t.MetaObject = (*factory)();
      if (t.MetaObject) {
        // Works on a copy, because CheckMethod may overwrite the entry completely, as the default
        // one does. Only the class is taken from it, and only if the call succeeded and left an
        // object with a class.
        THtTypeStackItem filled = t;
        if (t.MetaObject->CheckMethod(&ex_, ctor, args, ex_.Line, item, filled) &&
            filled.VarType == dtObject && filled.ClassType)
          t.ClassType = filled.ClassType;
      }
    }
    return t;
  }

  // Each path for a member call pushes exactly one entry, even if nothing is known, so the items
  // that follow find the stack as they expect it.
  void Call(TExItem& item, int32_t i) {
    const int32_t n = item.ParamCount;
    if (item.FuncType != ftFunction) {
      // The arguments lie above the object, so they have to come off first; PopOne below then
      // finds the object itself.
      std::vector<THtTypeStackItem> args = Pop(n);
      // For a class member the class comes from the item, so no object is taken off the stack.
      if (item.ScriptClass) {
        Push(ClassMember(item, item.ScriptClass, args));
        return;
      }
      THtTypeStackItem value = PopOne();
      const int32_t type = value.VarType;
      if (type == dtObject) {
        THtTypeStackItem res =
            value.ClassType ? MemberOnObject(item, value.ClassType, value, args)
                            : TypeEntry(dtUndetermined);
        Push(std::move(res));
        Told(i);
        return;
      }
      const String name = item.MethodName ? *item.MethodName : String();
      if (type & dtArrayFlag) {
        // An element of an array: its element type when the array declares one.
        const int32_t element = type & ~dtArrayFlag;
        Push(name == u"[" && element && element != 12 ? TypeEntry(element)
                                                      : TypeEntry(dtUndetermined));
        return;
      }
      if (IsOpenType(type) || type == dtClassRef) {
        // Nothing is known of the value: neither is anything of its members.
        Push(TypeEntry(dtUndetermined));
        return;
      }
      // Has to come before the helper lookup, which would search for a member called "[".
      if (name == u"[" && IsStringType(type)) {
        item.ContextType = type;
        Push(TypeEntry(type));  // a character of the text
        return;
      }
      // Values that are neither objects, arrays nor open types get their members from a helper
      // class chosen by type.
      if (TScriptClass* h = parser_->HelperClassForType(type)) {
        Push(MemberOnHelper(item, h, type, args));
        return;
      }
      item.ContextType = type;
      // An empty name is a member still being typed, so there is no warning for it.
      if (!name.empty())
        Warn(u"No ordinal helper for type " + DataTypeName(type), item,
             THtWarningType::swtWarning);
      Push(TypeEntry(dtUndetermined));
      return;
    }
    if (!item.Func) {
      // The call stays out of the stack: its arguments are left as they are.
      Warn(u"Function " + (item.MethodName ? *item.MethodName : String()) + u" not found", item,
           THtWarningType::swtWarning);
      return;
    }
    std::vector<THtTypeStackItem> args = Pop(n);
    const TScriptFunc* f = item.Func;
    // The parser checked the number of arguments already.
    CheckParams(f, args, item, false);
    // A function without a result pushes nothing, unlike a member call; its arguments are gone all
    // the same.
    if (!f->ResultType) return;
    THtTypeStackItem t = ResultOf(f);
    // Keeps the type of each element in order, since the result type alone does not tell them
    // apart: for the arguments 1 and 'a' the list holds 3 and then dtAnsiString.
    if (f->FunName == u"_createarray")
      for (const THtTypeStackItem& a : args) t.ArrayTypes.push_back({a.VarType, a.ClassType});
    Push(std::move(t));
  }

  TScriptExpression& ex_;
  THtScriptParser* parser_;
  // Entries below count_ are live; those above are leftovers that have been moved from or dropped,
  // and Push overwrites them before they are read again.
  std::array<THtTypeStackItem, kTypeStackSize> stack_;
  int32_t count_ = 0;
};

}  // namespace

// Without a parser there is no check at all, as class and helper lookups and the compile event go
// through it. resultType may be null if the caller wants just the warnings; otherwise it should
// hold a sensible value beforehand, because it is not always written.
void CheckExpressionTypes(TScriptExpression& ex, THtTypeStackItem* resultType) {
  if (!ex.Parser()) return;
  TTypeChecker checker(ex);
  checker.Run(resultType);
}

}  // namespace ht
