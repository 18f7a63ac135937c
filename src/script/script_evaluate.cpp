// Evaluation of postfix items on the run stack, calls of script and host
// functions, and member access on strings, arrays and host objects.
#include <cmath>
#include <limits>

#include "core/base/str_utils.h"
#include "script/script_event_adapters.h"
#include "script/script_expression.h"
#include "script/script_objects.h"
#include "script/script_parser.h"
#include "script/script_statements.h"
#include "script/script_type_check.h"
#include "script/script_values.h"

namespace ht {

using enum TExOperation;

namespace {

// Growth step of the run stack, and the number of free slots Calc makes sure of before it runs an
// expression.
constexpr int32_t kSlotChunk = 64;
// Longest text a script can build by concatenation.
constexpr size_t kMaxScriptString = size_t(1) << 26;

bool IsStringCode(TVarType t) {
  return t == varUString;
}

// Minus, times and divide have no meaning for text, so their string operands become doubles first:
// '6' / '4' is computed as 6.0 / 4.0. Add does not use this, since two strings concatenate there.
Variant AsDoubleIfString(const Variant& v) {
  return IsStringCode(v.VarType()) ? Variant(iStrToFloat(v.StringRef())) : v;
}

// An Int64 result of the general addition back in the narrowest kind.
Variant NarrowSum(const Variant& r) {
  // Only Int64 results are touched. 7 comes back as Integer and 3000000000 as LongWord, while
  // -3000000000 fits neither and stays Int64.
  if (r.VarType() != varInt64) return r;
  const int64_t v = r.AsInt64();
  if (v >= INT32_MIN && v <= INT32_MAX) return Variant(int32_t(v));
  if (v >= 0 && v <= 4294967294LL) return Variant(uint32_t(v));
  return r;
}

// An Empty or Null result passes through unchanged instead of turning into the date with value 0.
Variant ToDate(const Variant& r) {
  if (r.IsEmptyOrNull()) return r;
  return Variant::FromDate(r.AsDouble());
}

// The left operand's kind picks the branch, so the order of the operands matters. The date flag is
// taken from the original kinds up front, because the branches work on plain numbers and the
// result has to be turned back into a date at the end.
Variant Add(const Variant& l, const Variant& r) {
  const TVarType lt = l.VarType(), rt = r.VarType();
  const bool date = lt == varDate || rt == varDate;
  Variant res;
  if (lt == varInteger) {
    // Integer sums wrap at 32 bits: 2147483647 + 1 gives -2147483648. The detour through unsigned
    // is needed because signed overflow is undefined in C++.
    res = rt == varInteger ? Variant(int32_t(uint32_t(l.AsInteger()) + uint32_t(r.AsInteger())))
                           : VarAdd(l, r);
  } else if (lt == varDouble) {
    // A double on the left makes the result a double whatever kind VarAdd returns.
    res = rt == varDouble ? Variant(l.AsDouble() + r.AsDouble())
                          : Variant(VarAdd(r, Variant(l.AsDouble())).AsDouble());
  } else if (lt == varLongWord) {
    // The sum is formed in 64 bits so that it cannot wrap at 32: 4294967295 + 1 gives 4294967296
    // as Int64, and 5 + (-10) gives -5 as Int64. Only a sum between 0 and 4294967295 goes back to
    // LongWord.
    int64_t sum;
    if (rt == varInteger || rt == varWord || rt == varLongWord)
      sum = l.AsInt64() + r.AsInt64();
    else
      sum = VarAdd(Variant(l.AsInt64()), r).AsInt64();
    res = sum >= 0 && sum <= 4294967295LL ? Variant(uint32_t(sum)) : Variant(sum);
  } else if (lt == varUString && ((rt >= 2 && rt <= 7) || (rt >= 17 && rt <= 21))) {
    // Text on the left of a number is read as a number, so '2' + 3 is 5 and not '23'. Only two
    // strings reach the concatenation below.
    res = VarAdd(Variant(iStrToFloat(l.StringRef())), r);
  } else if (lt == varUString && rt == varUString) {
    // Checked before the new string is allocated. A loop of s := s + s doubles the length each
    // time and would otherwise exhaust memory; a result of exactly 67108864 characters still
    // passes.
    if (l.StringRef().size() + r.StringRef().size() > kMaxScriptString)
      throw EHtScriptException("String too long");
    res = Variant(l.StringRef() + r.StringRef());
  } else {
    res = NarrowSum(VarAdd(l, r));
  }
  // One date operand is enough to make the result a date, so a date plus 1 is the following day
  // and still prints and compares as a date.
  if (date) res = res.VarType() == varDouble ? Variant::FromDate(res.AsDouble()) : ToDate(res);
  return res;
}

// Follows the shape of Add, but strings have already become doubles here, so there is no text
// branch, and what VarSub returns is kept without the narrowing step.
Variant Subtract(const Variant& l0, const Variant& r0) {
  const Variant l = AsDoubleIfString(l0), r = AsDoubleIfString(r0);
  const TVarType lt = l.VarType(), rt = r.VarType();
  const bool date = lt == varDate || rt == varDate;
  Variant res;
  if (lt == varInteger) {
    // Wraps like the addition: -2147483648 - 1 gives 2147483647.
    res = rt == varInteger ? Variant(int32_t(uint32_t(l.AsInteger()) - uint32_t(r.AsInteger())))
                           : VarSub(l, r);
  } else if (lt == varDouble) {
    res = rt == varDouble ? Variant(l.AsDouble() - r.AsDouble())
                          : Variant(VarSub(Variant(l.AsDouble()), r).AsDouble());
  } else {
    res = VarSub(l, r);
  }
  // This holds for two dates as well: their difference is a date value that counts the days
  // between them, such as 1.5 for a day and a half.
  if (date) res = res.VarType() == varDouble ? Variant::FromDate(res.AsDouble()) : ToDate(res);
  return res;
}

Variant Multiply(const Variant& l0, const Variant& r0) {
  const Variant l = AsDoubleIfString(l0), r = AsDoubleIfString(r0);
  // The product keeps its low 32 bits, computed unsigned to avoid signed overflow: 100000 * 100000
  // gives 1410065408. Scripts that need the full product must have a double or a wider kind on one
  // side.
  if (l.VarType() == varInteger && r.VarType() == varInteger)
    return Variant(int32_t(uint32_t(l.AsInteger()) * uint32_t(r.AsInteger())));
  if (l.VarType() == varDouble && r.VarType() == varDouble)
    return Variant(l.AsDouble() * r.AsDouble());
  return VarMul(l, r);
}

Variant Divide(const Variant& l0, const Variant& r0) {
  const Variant l = AsDoubleIfString(l0), r = AsDoubleIfString(r0);
  // Two doubles, which includes numbers read from strings, divide by the floating-point rules, so
  // a zero divisor gives an infinity or NaN here. Other pairs are left to VarDiv.
  if (l.VarType() == varDouble && r.VarType() == varDouble)
    return Variant(l.AsDouble() / r.AsDouble());
  return VarDiv(l, r);
}

// Object values compare by the objects they hold; nil equals Empty, Null and 0.
bool ObjectEquals(const Variant& a, const Variant& b) {
  // Resolving the reference matters: an object variant can itself stand for nil, so its kind alone
  // does not tell whether there is an object behind it.
  auto isNilLike = [](const Variant& v) {
    if (v.VarType() == varObject) return ScriptObjects::Resolve(v.AsObject()).IsNil();
    return v.IsEmptyOrNull() || (v.IsOrdinal() && v.AsInt64() == 0);
  };
  if (a.VarType() == varObject && b.VarType() == varObject) {
    if (a.AsObject() == b.AsObject()) return true;
    // Two different references are equal only if both resolve to nil; fields are not compared.
    return isNilLike(a) && isNilLike(b);
  }
  return isNilLike(a) && isNilLike(b);
}

// The order of the tests is the rule. Objects go first so that nil can equal Null or 0. Then Null
// equals nothing but Null, so Null = Empty is false. Arrays are compared as wholes before
// VarEquals gets the simple values.
bool Equals(const Variant& l, const Variant& r) {
  if (l.VarType() == varObject || r.VarType() == varObject) return ObjectEquals(l, r);
  if (l.IsNull() != r.IsNull()) return false;
  if (l.IsArray() || r.IsArray()) return Variant::Identical(l, r);
  return VarEquals(l, r);
}

// A set is an array whose elements are single values or two-element arrays that stand for ranges
// with both ends included. For [1, 5..9] the value 7 fails against 1 and then matches the pair 5,
// 9. A right side that is no array is treated as a set of one.
bool InSet(const Variant& value, const Variant& set) {
  if (!set.IsArray()) return Equals(value, set);
  for (const Variant& e : set.ArrayItems()) {
    if (e.IsArray() && e.ArrayLength() == 2) {
      const Variant& lo = e.ArrayGet(e.ArrayLowBound());
      const Variant& hi = e.ArrayGet(e.ArrayLowBound() + 1);
      // A one-character string is matched by its character code, because character ranges hold
      // codes: 'c' in ['a'..'z'] tests 97 <= 99 <= 122.
      if (value.IsString() && value.StringRef().size() == 1) {
        const int64_t c = value.StringRef()[0];
        if (lo.AsInt64() <= c && c <= hi.AsInt64()) return true;
      } else if (VarGreaterEqual(value, lo) && VarLessEqual(value, hi)) {
        return true;
      }
    } else if (Equals(value, e)) {
      return true;
    }
  }
  return false;
}

// Arguments of a host method as its parameter types want them.
ReflectValue ToReflect(const ReflectType* type, const Variant& v) {
  // A parameter without type information takes the variant as it is.
  if (!type) return ReflectValue::FromVariant(v);
  switch (type->Kind) {
    case TTypeKind::tkClass:
      return ReflectValue::Object(type, VariantToObjectOrNil(v));
    case TTypeKind::tkRecord:
    case TTypeKind::tkMRecord:
    case TTypeKind::tkInterface:
    case TTypeKind::tkArray:
    case TTypeKind::tkDynArray:
    case TTypeKind::tkMethod:
      return ReflectValue::FromVariant(v);
    default:
      // Empty and Null become '' for a string parameter, so a host method that expects text gets
      // an empty text.
      if (type->Kind == TTypeKind::tkUString && v.IsEmptyOrNull())
        return ReflectValue::Scalar(type, Variant(String()));
      return ReflectValue::Scalar(type, v);
  }
}

// The reverse of ToReflect, for results and member values. No value gives Empty, and the kinds not
// listed go through ToVariant.
Variant FromReflect(THtScriptParser* parser, const ReflectValue& v) {
  switch (v.Kind()) {
    case TTypeKind::tkUnknown:
      return {};
    case TTypeKind::tkClass:
      return ObjecttoVariant(v.AsObject());
    case TTypeKind::tkRecord:
    case TTypeKind::tkMRecord: {
      // A record comes back as a wrapper object the program owns.
      auto* w = new THtRecordWrapper(v);
      return ObjecttoVariant(
          parser->CreateObject(ReflectOwned(w, Reflect::ClassOf<THtRecordWrapper>())));
    }
    case TTypeKind::tkArray:
    case TTypeKind::tkDynArray: {
      // The elements are converted one by one into a new array, nested arrays and records
      // included. The script gets a copy: storing into it does not change the host's array.
      std::vector<Variant> items;
      for (const ReflectValue& e : v.Elements()) items.push_back(FromReflect(parser, e));
      return Variant::Array(std::move(items));
    }
    default:
      // Keeps the date kind, which would be lost in a plain double and which Add and Subtract look
      // for.
      if (v.Type() && v.Type()->IsDate()) return Variant::FromDate(v.AsDouble());
      return v.ToVariant();
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Public API

THtScriptParser* TScriptExpression::Parser() const {
  if (!fParser) throw EHtScriptException("Parser not created or assigned to expression");
  return fParser;
}

// The text is parsed anew on each call; code that evaluates one formula many times is better off
// keeping the parsed expression and calling Calc on it.
Variant TScriptExpression::Evaluate(StringView text) {
  return CreateAndParse(text)->Calc();
}

// An unknown name gives Empty and raises nothing, so the caller cannot tell it from a variable
// that holds Empty.
Variant TScriptExpression::GetVar(StringView name) {
  TExVariable* v = Parser()->FindVariable(name, false);
  return v ? v->Value() : Variant();
}

void TScriptExpression::SetVar(StringView name, const Variant& value) {
  TExVariable* v = Parser()->FindVariable(name, false);
  // An unknown name is ignored; no variable is created.
  if (!v) return;
  const TVarType t = value.VarType();
  // The small integer kinds are widened to Integer, the kind the 32-bit branches of Add, Subtract
  // and Multiply test for.
  if (t == varSmallint || t == varShortInt || t == varByte || t == varWord)
    v->SetValue(Variant(value.AsInteger()));
  else
    v->SetValue(value);
}

// Binds plain calls to their functions once, so later runs skip the lookup. A name that is not
// found keeps a null Func and is left to CallByName, which tries variables and classes at run
// time. The flag is set either way, so Calc does not come back here.
void TScriptExpression::ResolveNames() {
  for (TExItem& it : FItems) {
    if (it.ItemType != xtFunction) continue;
    if (it.FuncType == ftFunction && !it.Func && it.MethodName)
      it.Func = fParser->LookupFunction(*it.MethodName);
  }
  fCompiled = true;
}

void TScriptExpression::Compile(THtTypeStackItem* resultType) {
  if (FItems.empty()) return;
  ResolveNames();
  // The check only reads types and files warnings: what the expression computes
  // stays as it is.
  if (fParser && fParser->TolerantMode) CheckExpressionTypes(*this, resultType);
}

// ---------------------------------------------------------------------------
// Slots

void TScriptExpression::EnsureSlots() {
  // RunStack holds plain pointers, some to script variables and some to the temporaries that
  // TempStack owns at the same index. The two must therefore grow together. Growing moves only the
  // owning pointers, so a TExVariable already on the stack keeps its address.
  if (int32_t(RunStack.size()) - RunStackCount < kSlotChunk) {
    RunStack.resize(RunStack.size() + kSlotChunk, nullptr);
    TempStack.resize(RunStack.size());
  }
}

// Puts a temporary into the slot and returns it for the caller to fill. It does not change
// RunStackCount; callers do that themselves, often with RunStackCount++ in the argument. The
// temporary of a slot is created once and reused, so its FValue must be assigned on each use.
TExVariable* TScriptExpression::PushTemp(int32_t index) {
  if (index >= int32_t(RunStack.size())) {
    RunStack.resize(size_t(index) + kSlotChunk, nullptr);
    TempStack.resize(RunStack.size());
  }
  auto& slot = TempStack[size_t(index)];
  if (!slot) {
    slot = std::make_unique<TExVariable>();
    slot->fIsTemp = true;
  } else {
    slot->ClearObject();
  }
  RunStack[size_t(index)] = slot.get();
  return slot.get();
}

// Makes the slot's value one that an operator may overwrite. A temporary is handed back with its
// value; a script variable is replaced in the slot by a temporary with a copy. Without this, -x or
// x + 1 would change x itself.
TExVariable* TScriptExpression::MakeWritable(int32_t index) {
  TExVariable* v = RunStack[size_t(index)];
  if (v && v->IsTemp()) {
    v->ClearObject();
    return v;
  }
  Variant value = v ? v->RawValue() : Variant();
  TExVariable* t = PushTemp(index);
  t->FValue = std::move(value);
  return t;
}

// Drops the references from base upward and leaves the temporaries in TempStack for reuse. Slots
// below base belong to an outer run of the same expression and must stay.
void TScriptExpression::ClearSlots(int32_t base) {
  for (size_t i = size_t(std::max(base, 0)); i < RunStack.size(); ++i) RunStack[i] = nullptr;
  RunStackCount = base;
}

void TScriptExpression::RuntimeError(const String& message) {
  Parser()->RaiseScriptError(message);
}

// ---------------------------------------------------------------------------
// Calc

Variant TScriptExpression::Calc() {
  // Raises an error when no parser is assigned, so the code below and in RunItems can use the
  // parser without a check.
  THtScriptParser* parser = Parser();
  // Running needs the names only; the type check is the editor's (Compile).
  if (!fCompiled) ResolveNames();
  EnsureSlots();
  parser->CurrentExpression = this;
  parser->Step();
  parser->DebugCheckpoint(fIsAssign);
  // The step count and the debugger checkpoint come before the work, and a halted program ends the
  // expression here with an Empty result and an untouched stack.
  if (parser->FHalt) return {};
  // The same expression can be entered again while it runs, for example n * f(n - 1) inside f. The
  // inner run starts above the slots in use, and each check for missing operands counts from this
  // base.
  const int32_t base = RunStackCount;
  // In an assignment the last item is the target. It is left out of the normal run, because
  // running it would read the variable or property instead of writing to it.
  const int32_t last = fIsAssign ? ItemsCount() - 2 : ItemsCount() - 1;
  Variant result;
  try {
    RunItems(base, last);
    // Calls made by the items may have left another expression as the current one; errors raised
    // from here on must point to this one.
    parser->CurrentExpression = this;
    if (fIsAssign) {
      if (FItems.empty()) RuntimeError(u"Variable or property expected");
      TExItem& target = FItems.back();
      if (target.ItemType == xtVar) {
        TExVariable* v = target.Variable;
        switch (fAssignOperation) {
          case eoPlus:
            v->SetValue(Add(v->Value(), AssignVar));
            break;
          case eoMinus:
            v->SetValue(Subtract(v->Value(), AssignVar));
            break;
          case eoMul:
            v->SetValue(Multiply(v->Value(), AssignVar));
            break;
          case eoDiv:
            v->SetValue(Divide(v->Value(), AssignVar));
            break;
          default:
            v->SetValue(AssignVar);
            break;
        }
      } else if (target.ItemType == xtFunction && target.FuncType != ftFunction) {
        // A plain assignment to a member skips the read, so a write-only property can be assigned
        // but not used with +=.
        if (fAssignOperation != eoNone) {
          // x.Count += 1: read the member through a copy of its operands first.
          const int32_t n = target.ParamCount;
          // The member's object and its n arguments lie on top of the stack. Their slots are
          // doubled, the read consumes the upper set and the write uses the lower one. For a[2] +=
          // 5 the stack goes from a, 2 to a, 2, a, 2 and then to a, 2, current. The index is thus
          // computed once, even if it calls a function.
          const int32_t first = RunStackCount - n - 1;
          if (first < base) RuntimeError(u"Error in expression");
          if (RunStackCount + n + 2 >= int32_t(RunStack.size())) {
            RunStack.resize(RunStack.size() + size_t(n) + kSlotChunk, nullptr);
            TempStack.resize(RunStack.size());
          }
          for (int32_t i = 0; i <= n; ++i)
            RunStack[size_t(RunStackCount + i)] = RunStack[size_t(first + i)];
          RunStackCount += n + 1;
          // Reading works on a copy of the item, so what CallMember caches for the getter does not
          // end up in the target item.
          TExItem reader = target;
          CallMember(reader, ItemsCount() - 1, base);
          parser->CurrentExpression = this;
          // The value is copied out before the slot is given up. AssignVar then takes the combined
          // result, and AssignMember stores it as in a plain assignment.
          const Variant current = RunStack[size_t(RunStackCount - 1)]->Value();
          RunStack[size_t(--RunStackCount)] = nullptr;
          switch (fAssignOperation) {
            case eoPlus:
              AssignVar = Add(current, AssignVar);
              break;
            case eoMinus:
              AssignVar = Subtract(current, AssignVar);
              break;
            case eoMul:
              AssignVar = Multiply(current, AssignVar);
              break;
            default:
              AssignVar = Divide(current, AssignVar);
              break;
          }
        }
        AssignMember(target, base);
      } else {
        RuntimeError(u"Variable or property expected");
      }
    } else {
      // A well-formed expression leaves exactly one value. None or several mean that the items do
      // not fit together.
      if (RunStackCount - base != 1) RuntimeError(u"Error in expression");
      TExVariable* v = RunStack[size_t(base)];
      if (v) {
        v->CallGetHook();
        // Only a script variable that is still Empty is an error. A temporary may be Empty, for
        // example the result of a call that returns nothing.
        if (!v->IsTemp() && v->RawValue().IsEmpty())
          RuntimeError(u"Variable " + v->Name + u" is not initialized");
        result = v->RawValue();
      }
    }
  } catch (const Exception& e) {
    // The slots are released first, so the expression can run again after the script has handled
    // the error. The innermost failing expression gets here first and sets the line; outer ones
    // find it set and leave it alone.
    ClearSlots(base);
    if (parser->ExceptionLine == 0) parser->ExceptionLine = Line;
    parser->CurrentExpression = this;
    parser->ReportException(e);
    throw;
  } catch (...) {
    // Other C++ exceptions pass through with the stack cleaned up but without a report to the
    // parser.
    ClearSlots(base);
    throw;
  }
  ClearSlots(base);
  return result;
}

// Runs the postfix items in order: operands push a slot, while operators and calls replace their
// operands by one result. For 2 + 3 * 4 the items 2 3 4 * + leave 2, 12 and then 14. It stops
// after the item at last and leaves its results above base.
void TScriptExpression::RunItems(int32_t base, int32_t last) {
  THtScriptParser* parser = fParser;
  for (int32_t i = 0; i <= last; ++i) {
    TExItem& it = FItems[size_t(i)];
    parser->CurrentExpression = this;
    if (RunStackCount + 1 >= int32_t(RunStack.size())) {
      RunStack.resize(RunStack.size() + kSlotChunk, nullptr);
      TempStack.resize(RunStack.size());
    }
    switch (it.ItemType) {
      case xtOperation:
        DoOperation(it.Operation, base);
        break;
      case xtString:
        PushTemp(RunStackCount++)->FValue =
            it.StringValue ? Variant(*it.StringValue) : Variant::Null();
        break;
      case xtInteger:
        PushTemp(RunStackCount++)->FValue = Variant(it.IntValue);
        break;
      case xtInt64: {
        const int64_t v = it.Int64Value;
        // A literal takes the narrowest kind that holds it: 5 is Integer, 3000000000 is LongWord
        // and 5000000000 is Int64. Negative values stay Int64.
        Variant value = v >= 0 && v <= INT32_MAX             ? Variant(int32_t(v))
                        : v > INT32_MAX && v <= 4294967295LL ? Variant(uint32_t(v))
                                                             : Variant(v);
        PushTemp(RunStackCount++)->FValue = std::move(value);
        break;
      }
      case xtFloat:
        PushTemp(RunStackCount++)->FValue = Variant(it.FloatValue);
        break;
      case xtBoolean:
        PushTemp(RunStackCount++)->FValue = Variant(it.BoolValue);
        break;
      case xtVar:
        // The variable itself goes on the stack, not a copy. By-reference parameters and indexed
        // assignment depend on this. It also means that the value is read when an operator or call
        // uses it: in x + f(), a change that f makes to x is seen.
        RunStack[size_t(RunStackCount++)] = it.Variable;
        break;
      case xtClass:
        PushTemp(RunStackCount++)->FValue = ObjecttoVariant(it.ScriptClass);
        break;
      case xtFunction:
        // Members go to CallMember, calls bound by ResolveNames go straight to their function, and
        // the rest are looked up by name on each run.
        if (it.FuncType != ftFunction)
          CallMember(it, i, base);
        else if (it.Func)
          CallFunction(it, base);
        else
          CallByName(it, base);
        break;
      case xtProcRef:
        PushTemp(RunStackCount++)->FValue = ObjecttoVariant(it.SF);
        break;
      case xtStatement: {
        // The pointer stays good while the statement runs, even if the stack grows, because the
        // temporary is allocated on its own. It is reset first so that a value from an earlier use
        // does not show through.
        TExVariable* t = PushTemp(RunStackCount++);
        t->FValue = Variant();
        it.Statement->Calc(*t);
        break;
      }
      case xtIncompleteBool: {
        if (RunStackCount - base < 1) RuntimeError(u"Error in expression");
        TExVariable* top = RunStack[size_t(RunStackCount - 1)];
        if (top) top->CallGetHook();
        const Variant& v = top ? top->RawValue() : Variant();
        // Only a boolean false cuts the evaluation short. With an integer on the left both sides
        // are needed, since "and" then combines the bits. The pushed false takes the place of the
        // right operand, so the stack looks as if that had run, and the loop's ++i continues at
        // LeftIndex.
        if (v.IsBoolean() && !v.AsBoolean()) {
          // The left operand of the "and" is false: skip the right one.
          PushTemp(RunStackCount++)->FValue = Variant(false);
          i = it.LeftIndex - 1;
        }
        break;
      }
      default:
        break;
    }
  }
}

void TScriptExpression::DoOperation(TExOperation op, int32_t base) {
  const bool unary = op == eoNot || op == eoRef || op == eoAddress || op == eoUnarMinus;
  // Counting from base keeps a malformed expression from consuming operands of an outer run.
  if (RunStackCount - base < (unary ? 1 : 2)) RuntimeError(u"Error in expression");
  if (unary) {
    TExVariable* src = RunStack[size_t(RunStackCount - 1)];
    if (src) src->CallGetHook();
    // The operand is made a temporary before the switch writes to it. eoRef and eoAddress fall to
    // the default and leave the value as it is.
    TExVariable* t = MakeWritable(RunStackCount - 1);
    switch (op) {
      case eoNot:
        t->FValue = VarNot(t->FValue);
        break;
      case eoUnarMinus:
        t->FValue =
            t->FValue.IsString() ? Variant(-iStrToFloat(t->FValue.StringRef())) : VarNeg(t->FValue);
        break;
      default:
        break;
    }
    return;
  }
  TExVariable* lv = RunStack[size_t(RunStackCount - 2)];
  TExVariable* rv = RunStack[size_t(RunStackCount - 1)];
  // The get hooks run left before right for plus and right before left for the other operators.
  // Hooks can have side effects, so this order is visible to the host.
  if (op == eoPlus) {
    if (lv) lv->CallGetHook();
    if (rv) rv->CallGetHook();
  } else {
    if (rv) rv->CallGetHook();
    if (lv) lv->CallGetHook();
  }
  // The right value is copied before its slot is given up. The left one may be moved out, because
  // MakeWritable has just made sure that it sits in a temporary and not in a script variable.
  const Variant right = rv ? rv->RawValue() : Variant();
  TExVariable* t = MakeWritable(RunStackCount - 2);
  RunStack[size_t(RunStackCount - 1)] = nullptr;
  --RunStackCount;
  const Variant left = std::move(t->FValue);
  Variant r;
  switch (op) {
    case eoPlus:
      r = Add(left, right);
      break;
    case eoMinus:
      r = Subtract(left, right);
      break;
    case eoMul:
      r = Multiply(left, right);
      break;
    case eoDiv:
      r = Divide(left, right);
      break;
    case eoDivInt:
      r = VarIntDiv(left, right);
      break;
    case eoMod:
      r = VarMod(left, right);
      break;
    case eoAnd:
      r = VarAnd(left, right);
      break;
    case eoXor:
      r = VarXor(left, right);
      break;
    case eoShl:
      r = VarShl(left, right);
      break;
    case eoShr:
      r = VarShr(left, right);
      break;
    case eoOr:
      // With a boolean on the left the result is boolean, and the right value is not looked at
      // when the left is true. Both operands have already been evaluated by then. Otherwise VarOr
      // combines the values.
      if (left.IsBoolean())
        r = left.AsBoolean() ? Variant(true) : Variant(right.AsBoolean());
      else
        r = VarOr(left, right);
      break;
    case eoEq:
      r = Variant(Equals(left, right));
      break;
    case eoNotEQ:
      r = Variant(!Equals(left, right));
      break;
    case eoAbove:
      r = Variant(VarGreater(left, right));
      break;
    case eoAboveEq:
      r = Variant(VarGreaterEqual(left, right));
      break;
    case eoLess:
      r = Variant(VarLess(left, right));
      break;
    case eoLessEq:
      r = Variant(VarLessEqual(left, right));
      break;
    case eoIs:
      // A class on the right asks whether the object's host class is that class or descends from
      // it; nil, or a script class without a host class, gives false. An ordinal on the right is
      // compared with the type code of the left value.
      if (right.VarType() == varObject) {
        const ReflectObject cls = VariantToObject(right);
        const TScriptClass* sc = cls.As<TScriptClass>();
        if (left.VarType() != varObject || !sc) {
          r = Variant(false);
        } else {
          const ReflectObject obj = VariantToObject(left);
          r = Variant(sc->HostClass() && obj.Class && obj.Class->InheritsFrom(sc->HostClass()));
        }
      } else if (right.IsOrdinal()) {
        r = Variant(int64_t(ScriptVarType(left)) == right.AsInt64());
      } else {
        r = left;
      }
      break;
    case eoIn:
      if (right.VarType() == varObject) {
        // An object on the right is searched through its enumerator, from the start until the
        // first equal item, so the cost grows with the collection. A class without an enumerator
        // raises an error.
        const ReflectObject obj = VariantToObject(right);
        std::unique_ptr<THtScriptEnumerator> en = CreateEnumerator(obj);
        if (!en) RuntimeError(u"No enumerator found for class " + ScriptClassName(fParser, obj));
        bool found = false;
        Variant item;
        while (!found && en->Next()) {
          en->GetCurrent(item);
          found = Equals(item, left);
        }
        r = Variant(found);
      } else {
        r = Variant(InSet(left, right));
      }
      break;
    case eoNotIn:
      r = Variant(!InSet(left, right));
      break;
    case eoRange:
      // One-character strings become their codes, so 'a'..'c' is stored as the range 97 to 99, the
      // form InSet expects.
      if (left.IsString() && right.IsString() && left.StringRef().size() == 1 &&
          right.StringRef().size() == 1)
        r = MakeRangeVariant(left.StringRef()[0], right.StringRef()[0]);
      else
        r = MakeRangeVariant(left.AsInt64(), right.AsInteger());
      break;
    default:
      RuntimeError(u"Error in expression");
  }
  t->FValue = std::move(r);
}

// ---------------------------------------------------------------------------
// Calls

void TScriptExpression::CallFunction(TExItem& item, int32_t base) {
  TScriptFunc* f = item.Func;
  const int32_t n = item.ParamCount;
  if (RunStackCount - base < n) RuntimeError(u"Error in expression");
  const int32_t top = RunStackCount - 1;
  const int32_t resultSlot = RunStackCount - n;
  Variant res;
  f->Run(fParser, ReflectObject{}, RunStack, top, n, res);
  fParser->CurrentExpression = this;
  RunStackCount = resultSlot + 1;
  PushTemp(resultSlot)->FValue = std::move(res);
  for (int32_t i = RunStackCount; i <= top; ++i) RunStack[size_t(i)] = nullptr;
}

// The last resort for a call that had no function when the names were resolved. A variable of that
// name goes before a class of that name.
void TScriptExpression::CallByName(TExItem& item, int32_t base) {
  const String& name = *item.MethodName;
  const int32_t n = item.ParamCount;
  if (RunStackCount - base < n) RuntimeError(u"Error in expression");
  TExVariable* var = fParser->FindVariable(name, false);
  if (var) {
    const Variant v = var->Value();
    if (v.VarType() == varObject) {
      const ReflectObject obj = VariantToObject(v);
      if (TScriptFunc* f = obj.As<TScriptFunc>()) {
        // The function is set in a copy of the item. In the item itself it would stick, and later
        // runs would call it even after the variable had been given another function.
        TExItem call = item;
        call.Func = f;
        CallFunction(call, base);
        return;
      }
    }
  }
  if (fParser->FindScriptClass(name)) {
    // A type cast: the last argument's object.
    if (n == 0) RuntimeError(u"Object instance expected");
    const int32_t top = RunStackCount - 1;
    TExVariable* arg = RunStack[size_t(top)];
    // The object is read before PushTemp, which may reuse the very temporary the argument lives
    // in. All n arguments then collapse into one slot.
    const ReflectObject obj = arg->AsObject();
    RunStackCount = RunStackCount - n + 1;
    PushTemp(RunStackCount - 1)->FValue = ObjecttoVariant(obj);
    return;
  }
  RuntimeError(u"Function " + name + u" not found");
}

namespace {

// A parameter's value as the declared type wants it: typed empty values for Empty
// and Null; integers, floats, dates and strings converted; other kinds unchanged.
Variant BindParameter(const Variant& v, int32_t type) {
  // An omitted or Null argument starts as a usable value of the declared type, so the function's
  // body can add to a number or append to a string without testing for Null.
  if (v.IsEmptyOrNull()) {
    switch (type) {
      case 3:
        return Variant(int32_t(0));
      case 4:
      case 5:
        return Variant(0.0);
      case 7:
        return Variant::FromDate(0);
      case 8:
      case 256:
      case 258:
        return Variant(String());
      default:
        return v;
    }
  }
  // A value that already has the declared kind is passed on without conversion.
  if (int32_t(v.VarType()) == type) return v;
  switch (type) {
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 256:
    case 258:
      return ConvertForDataType(v, type);
    default:
      return v;
  }
}

// The starting value of a local variable or result without an initial value.
Variant EmptyLocal(int32_t type) {
  if (IsIntegerType(type)) return Variant(uint8_t(0));
  switch (type) {
    case 4:
    case 5:
    case 10:
      return Variant(Currency());
    case 8:
    case 256:
    case 258:
      return Variant(String());
    default:
      // Null and not Empty: Calc reports a variable that is still Empty as not initialized, so a
      // local without a type of its own can be read before it is assigned.
      return Variant::Null();
  }
}

}  // namespace

// Wraps each kind of call with the debugger's call stack and the parser's current expression. The
// line pushed is the caller's, since it is taken before the function's own expressions run.
void TScriptFunc::Run(THtScriptParser* parser, const ReflectObject& self, TScriptStack& stack,
                      int32_t stackTop, int32_t paramCount, Variant& res) {
  TScriptExpression* savedExpr = parser->CurrentExpression;
  parser->DebugStack.push_back(this);
  parser->DebugLineStack.push_back(parser->CurrentLine());
  struct StackEntry {
    THtScriptParser* p;
    // The destructor removes both entries on every way out, exceptions included, so the two stacks
    // keep the same depth.
    ~StackEntry() {
      p->DebugStack.pop_back();
      p->DebugLineStack.pop_back();
    }
  } entry{parser};
  try {
    RunKind(parser, self, stack, stackTop, paramCount, res);
  } catch (const Exception&) {
    // The caller's expression is put back before the error details are gathered. The function is
    // still on the debug stack at this point, because the entry is popped only after the handler
    // is left.
    parser->CurrentExpression = savedExpr;
    parser->FillExceptionInfo();
    throw;
  }
  parser->CurrentExpression = savedExpr;
}

void TScriptFunc::RunKind(THtScriptParser* parser, const ReflectObject& self, TScriptStack& stack,
                          int32_t stackTop, int32_t paramCount, Variant& res) {
  // Tested before the kind of function is looked at, so the restriction covers script, native,
  // library and stack-level functions alike.
  if (NeedsTrust && !parser->IsAllowed(fName))
    parser->RaiseScriptError(fName + u" is not available to documents");
  // Such a function reads its arguments from the stack itself. It gets no defaults for missing
  // ones, no count check and no write-back.
  if (MagicFunc) {
    MagicFunc(parser, stack, stackTop, paramCount, res);
    return;
  }
  // The arguments lie in the slots first to stackTop. With stackTop 4 and 2 arguments first is 3;
  // without arguments it is stackTop + 1 and no slot is read.
  const int32_t first = stackTop - paramCount + 1;
  if (IsExternal && !DllName.empty()) {
    res = CallExternal(parser, stack, stackTop, paramCount);
    return;
  }
  if (IsExternal || NativeFunc) {
    if (!NativeFunc) parser->RaiseScriptError(u"Function " + fName + u" cannot be called");
    // Too many arguments are an error, while missing ones are filled from the declared defaults
    // below.
    if (ParamCount < paramCount)
      parser->RaiseScriptError(u"Parameter count mismatch for function " + FunName + u"\r\n" +
                               Declaration);
    if (first < 0)
      throw EHtScriptException(u"Not enough parameters in stack when calling function " + fName);
    std::vector<Variant> args;
    args.reserve(size_t(ParamCount));
    for (int32_t i = 0; i < paramCount; ++i) args.push_back(stack[size_t(first + i)]->Value());
    for (int32_t i = paramCount; i < ParamCount; ++i)
      args.push_back(Params[size_t(i)].DefaultValue);
    // Saved and put back on both ways out, because the native function may run script code that
    // calls further native functions.
    const TScriptFunc* savedCalling = parser->CallingFunction;
    parser->CallingFunction = this;
    try {
      res = NativeFunc(parser, self, args);
    } catch (...) {
      parser->CallingFunction = savedCalling;
      throw;
    }
    parser->CallingFunction = savedCalling;
    for (int32_t i = 0; i < paramCount; ++i) {
      TExVariable* arg = stack[size_t(first + i)];
      // The native function changes its own argument list, and only here do the changes reach the
      // caller. Temporaries are skipped: after f(x + 1) there is no variable that could take the
      // value.
      if (Params[size_t(i)].VarFlag && arg && !arg->IsTemp()) {
        arg->ClearObject();
        arg->FValue = args[size_t(i)];
      }
    }
    return;
  }
  // A function declared in the script.
  TScriptCallGuard depth(parser, fName);
  // The locals belong to the function, not to the call, so all active calls share one set.
  // Parameters come first, then the result if there is one, then the declared variables.
  TExVariables& locals = *LocalVars;
  std::vector<Variant> saved;
  // Depth above 0 means that an outer call of this function is still running with these same
  // variables. Their values are set aside here and put back before the outer call goes on. A first
  // call has nothing to save.
  if (RecursionDepth > 0) {
    saved.reserve(size_t(locals.Count()));
    for (int32_t i = 0; i < locals.Count(); ++i) saved.push_back(locals.Variables(i)->RawValue());
  }
  // Arguments are read before the locals change (an argument may be a local of
  // this same function in a recursive call).
  std::vector<Variant> args;
  args.reserve(size_t(ParamCount));
  for (int32_t i = 0; i < ParamCount; ++i)
    args.push_back(i < paramCount ? stack[size_t(first + i)]->Value()
                                  : Params[size_t(i)].DefaultValue);
  // Parameters occupy the first ParamCount locals, so one index serves both lists.
  for (int32_t i = 0; i < ParamCount; ++i) {
    TExVariable* v = locals.Variables(i);
    v->ClearObject();
    v->FValue = BindParameter(args[size_t(i)], Params[size_t(i)].ParamType);
  }
  // Set anew on each call, so nothing is carried over from the previous one. The initial values
  // are indexed like the locals, and the result variable gets its empty value here too.
  for (int32_t i = ParamCount; i < locals.Count(); ++i) {
    TExVariable* v = locals.Variables(i);
    const Variant& init =
        size_t(i) < LocalVarsValues.size() ? LocalVarsValues[size_t(i)] : Variant();
    v->ClearObject();
    v->FValue = init.IsEmptyOrNull() ? EmptyLocal(v->DataType()) : init;
  }
  // Raised only now, since the test above must see the number of outer calls without this one.
  ++RecursionDepth;
  TScriptFunc* savedLocal = parser->LocalFunc;
  parser->LocalFunc = this;
  auto restore = [&] {
    --RecursionDepth;
    parser->LocalFunc = savedLocal;
  };
  try {
    if (fBody) fBody->Run();
  } catch (...) {
    // On an error the outer call of a recursive function may catch it and go on, so it needs its
    // locals back as well.
    restore();
    if (!saved.empty())
      for (int32_t i = 0; i < locals.Count(); ++i) locals.Variables(i)->FValue = saved[size_t(i)];
    throw;
  }
  restore();
  // The result must be read before the saved values are put back, as they would overwrite it.
  if (ResultType) res = locals.Variables(ParamCount)->RawValue();
  // By-reference parameters write back into the caller's variables.
  std::vector<std::pair<TExVariable*, Variant>> writeBack;
  // The values are collected now but stored only after the saved locals are back. In a recursive
  // call the caller's variable can be a local of this same function. If y is 5 and the inner call
  // sets its parameter to 6, restoring puts y at 5 and the write-back then makes it 6; the other
  // order would lose the 6.
  for (int32_t i = 0; i < ParamCount && i < paramCount; ++i) {
    if (!Params[size_t(i)].VarFlag) continue;
    TExVariable* arg = stack[size_t(first + i)];
    if (arg && !arg->IsTemp()) writeBack.emplace_back(arg, locals.Variables(i)->RawValue());
  }
  if (!saved.empty())
    for (int32_t i = 0; i < locals.Count(); ++i) locals.Variables(i)->FValue = saved[size_t(i)];
  for (auto& [arg, value] : writeBack) {
    arg->ClearObject();
    arg->FValue = std::move(value);
  }
}

// ---------------------------------------------------------------------------
// Members

namespace {

// A method of the script class registered for the object's class or an ancestor.
TScriptFunc* FindClassMethod(THtScriptParser* parser, const ReflectClass* cls, StringView name) {
  // The nearest class wins, so a method registered for a descendant hides the ancestor's. At each
  // step the global program is asked only if this program has no entry for the class.
  for (const ReflectClass* c = cls; c; c = c->Parent()) {
    TScriptClass* sc = parser->FClassList.FindByClass(c);
    if (!sc && parser->ScriptGlobal() && parser->ScriptGlobal() != parser)
      sc = parser->ScriptGlobal()->FClassList.FindByClass(c);
    if (sc)
      if (TScriptFunc* f = sc->Methods.FindProc(name)) return f;
  }
  return nullptr;
}

// Picks the overload by number of parameters alone, not by their types. If none fits, the last one
// is returned so that CallMember can report a wrong count instead of an unknown method.
const ReflectMethod* FindHostMethod(const ReflectClass* cls, StringView name, int32_t n) {
  const std::vector<const ReflectMethod*> all = cls->FindMethods(name);
  for (const ReflectMethod* m : all)
    if (int32_t(m->Params().size()) == n) return m;
  return all.empty() ? nullptr : all.back();
}

}  // namespace

// Reads a member or calls a method. The stack holds the object and then its n arguments; for
// TClass.Method there is no object slot. Simple values are dealt with first, then nil and Free,
// and then for objects the record fields, the class's own handler, registered methods and finally
// the host's properties, fields and methods. Each path that returns a value replaces object and
// arguments by that one result.
void TScriptExpression::CallMember(TExItem& item, int32_t itemIndex, int32_t base) {
  const String& name = *item.MethodName;
  const int32_t n = item.ParamCount;
  if (RunStackCount - base < n + (item.ScriptClass ? 0 : 1)) RuntimeError(u"Error in expression");
  const int32_t top = RunStackCount - 1;
  const int32_t first = top - n + 1;
  // With top 4 and 2 arguments the object is in slot 2: slots 2 to 4 are cleared, the result goes
  // into slot 2 and 3 slots remain in use.
  auto finish = [&](int32_t slot, Variant value) {
    for (int32_t i = slot; i <= top; ++i) RunStack[size_t(i)] = nullptr;
    RunStackCount = slot + 1;
    PushTemp(slot)->FValue = std::move(value);
  };

  // TClass.Method(...): class methods and constructors.
  if (item.ScriptClass) {
    TScriptClass* sc = item.ScriptClass;
    if (sc->NeedsTrust && !fParser->IsAllowed(sc->Name()))
      RuntimeError(sc->Name() + u" is not available to documents");
    Variant res;
    // A handler that returns true has filled res and ends the search, hence the empty branch.
    // Otherwise a registered method is tried, and "create" falls back to the host class's own
    // constructor.
    if (sc->GenericHandler &&
        sc->GenericHandler(fParser, ReflectObject{}, name, RunStack, top, n, false, res)) {
    } else if (TScriptFunc* f = sc->FindMethod(name)) {
      f->Run(fParser, ReflectObject{}, RunStack, top, n, res);
    } else if (SameTextAscii(name, u"create") && sc->HostClass() && sc->HostClass()->CanCreate()) {
      // The new object is registered with the parser at once. Arguments are ignored here, except
      // that the first one becomes the message of a script exception.
      ReflectObject obj = fParser->CreateObject(sc->HostClass()->Create());
      if (n > 0) {
        if (TScriptException* ex = obj.As<TScriptException>())
          ex->Message = VarToStr(RunStack[size_t(first)]->Value());
      }
      res = ObjecttoVariant(obj);
    } else {
      RuntimeError(u"Method " + name + u" not found in class " + sc->Name());
    }
    fParser->CurrentExpression = this;
    finish(first, std::move(res));
    return;
  }

  const int32_t objSlot = first - 1;
  TExVariable* objVar = RunStack[size_t(objSlot)];
  if (objVar) objVar->CallGetHook();
  const Variant value = objVar ? objVar->RawValue() : Variant();
  const bool isFree = SameTextAscii(name, u"free") || SameTextAscii(name, u"destroy");

  // A range is stored as an array too but is not indexable, so it is excluded.
  if (value.IsArray() && !IsRangeVariant(value)) {
    if (n < 1) RuntimeError(u"Array index expected");
    const int64_t index = RunStack[size_t(first)]->Value().AsInt64();
    // The bounds are the array's own, which need not start at 0.
    if (index < value.ArrayLowBound() || index > value.ArrayHighBound())
      RuntimeError(u"Array index out of bounds: " + IntToStr(index));
    finish(objSlot, value.ArrayGet(int32_t(index)));
    return;
  }
  if (value.IsString() && name == u"[") {
    if (n < 1) RuntimeError(u"String index expected");
    const int64_t index = RunStack[size_t(first)]->Value().AsInt64();
    const String& s = value.StringRef();
    // Strings count from 1: 'abc'[1] is 'a', stored at position 0, and both 0 and 4 are out of
    // bounds.
    if (index < 1 || index > int64_t(s.size()))
      RuntimeError(u"String index out of bounds: " + IntToStr(index));
    finish(objSlot, Variant(String(1, s[size_t(index - 1)])));
    return;
  }
  // Helper methods of simple values ('abc'.ToUpper, x.ToString).
  if (value.IsString() || value.IsOrdinal() || value.IsFloat()) {
    const char16_t* helperName = value.IsString()               ? u"string"
                                 : value.VarType() == varSingle ? u"single"
                                 : value.IsFloat()              ? u"double"
                                                                : u"integer";
    // Free on a 0 that stands for nil must not end up in the integer helper, where it would be an
    // unknown method; it goes on to the branch that does nothing.
    if (!(isFree && value.IsOrdinal() && value.AsInt64() == 0)) {
      if (TScriptClass* helper = fParser->FindScriptClass(helperName)) {
        TScriptFunc* f = helper->FindMethod(name);
        if (!f) RuntimeError(u"Method " + name + u" not found in class helper");
        Variant res;
        // The receiver is the slot below the arguments.
        f->Run(fParser, ReflectObject{}, RunStack, top, n, res);
        fParser->CurrentExpression = this;
        finish(objSlot, std::move(res));
        return;
      }
    }
  }
  if (isFree && (value.IsEmptyOrNull() || (value.IsOrdinal() && value.AsInt64() == 0))) {
    // Free and Destroy on Empty, Null or 0 do nothing, and so does a reference that resolves to
    // nil further down. Any other member of such a value is an error.
    finish(objSlot, Variant());
    return;
  }
  if (value.VarType() != varObject) RuntimeError(u"Object instance expected. Method: " + name);
  const ReflectObject obj = ScriptObjects::Resolve(value.AsObject());
  if (obj.IsNil()) {
    if (isFree) {
      finish(objSlot, Variant());
      return;
    }
    RuntimeError(u"Object is nul");
  }
  // The item remembers what its name resolved to, but that holds for one class only. When a loop
  // passes a button and then a list through the same expression, the lookup must start again.
  if (item.LastClass != obj.Class) {
    item.LastClass = obj.Class;
    item.Func = nullptr;
    item.Member = nullptr;
    item.Method = nullptr;
  }
  if (isFree) {
    fParser->FreeObject(obj);
    // The variable that held the object no longer refers to anything.
    if (objVar && !objVar->IsTemp()) objVar->SetNull();
    if (itemIndex > 0) {
      const TExItem& prev = FItems[size_t(itemIndex - 1)];
      if (prev.ItemType == xtVar && prev.Variable && prev.Variable == objVar) objVar->SetNull();
    }
    finish(objSlot, Variant());
    return;
  }
  // The fields of a record a host member returned; a name that is no field
  // gives the record itself.
  if (const THtRecordWrapper* w = obj.As<THtRecordWrapper>()) {
    const ReflectClass* rec = w->Value.Type() ? w->Value.Type()->Class() : nullptr;
    const ReflectField* field = rec ? rec->FindField(name) : nullptr;
    // A field that is itself a record comes back in a wrapper of its own, so r.Pos.X works step by
    // step.
    finish(objSlot, field ? FromReflect(fParser, field->GetValueAt(w->Value.RecordData())) : value);
    return;
  }
  // The class's handler is asked before registered methods and host members, so it can override
  // both. When it returns false, the normal lookup goes on.
  if (TScriptClass* sc = fParser->ScriptClassOf(obj.Class); sc && sc->GenericHandler) {
    Variant res;
    if (sc->GenericHandler(fParser, obj, name, RunStack, top, n, false, res)) {
      fParser->CurrentExpression = this;
      finish(objSlot, std::move(res));
      return;
    }
  }
  // obj[i]: a hand-registered default property whose index type takes i.
  if (name == u"[" && n > 0)
    if (TScriptClass* sc = fParser->ScriptClassOf(obj.Class))
      if (THtClassProperty* p =
              sc->FindDefaultProperty(ScriptVarType(RunStack[size_t(first)]->Value()));
          p && p->Getter) {
        // This is looked up on each run and not remembered in the item, because the property
        // depends on the type of the index value.
        Variant res;
        p->Getter->Run(fParser, obj, RunStack, top, n, res);
        fParser->CurrentExpression = this;
        finish(objSlot, std::move(res));
        return;
      }
  // Registered methods of the script class first.
  if (!item.Func && !item.Member && !item.Method) {
    // The first match is kept in the item: a registered method, then without arguments a plain
    // property before a field, with arguments an indexed property, and last a host method.
    item.Func = FindClassMethod(fParser, obj.Class, name);
    if (!item.Func) {
      if (n == 0) {
        if (const ReflectProperty* p = obj.Class->FindProperty(name); p && !p->IsIndexed())
          item.Member = p;
        else if (const ReflectField* fl = obj.Class->FindField(name))
          item.Member = fl;
      } else if (name == u"[") {
        item.Member = obj.Class->DefaultProperty();
      } else if (const ReflectProperty* p = obj.Class->FindProperty(name); p && p->IsIndexed()) {
        item.Member = p;
      }
      if (!item.Member) item.Method = FindHostMethod(obj.Class, name, n);
    }
  }
  Variant res;
  if (item.Func) {
    item.Func->Run(fParser, obj, RunStack, top, n, res);
  } else if (item.Member) {
    if (!item.Member->IsReadable()) RuntimeError(u"Property '" + name + u"' is write-only");
    // Only properties are looked up when there are arguments, so the cast in the other branch is
    // valid.
    if (item.Member->IsField() || n == 0) {
      res = FromReflect(fParser, item.Member->GetValue(obj));
    } else {
      const auto* p = static_cast<const ReflectProperty*>(item.Member);
      std::vector<ReflectValue> index;
      const auto types = p->IndexTypes();
      for (int32_t i = 0; i < n && size_t(i) < types.size(); ++i)
        index.push_back(ToReflect(types[size_t(i)], RunStack[size_t(first + i)]->Value()));
      res = FromReflect(fParser, p->GetValue(obj, index));
    }
  } else if (item.Method) {
    const auto params = item.Method->Params();
    // Host methods need the exact number of arguments; no defaults are filled in. FindHostMethod
    // may have returned an overload that does not fit, so the count is tested here.
    if (int32_t(params.size()) != n)
      RuntimeError(u"Parameter count mismatch for method " + name + u". Expected " +
                   IntToStr(int64_t(params.size())) + u" found " + IntToStr(n));
    std::vector<ReflectValue> args;
    for (int32_t i = 0; i < n; ++i)
      args.push_back(ToReflect(params[size_t(i)].Type, RunStack[size_t(first + i)]->Value()));
    res = FromReflect(fParser, item.Method->Invoke(obj, args));
  } else {
    RuntimeError(u"Method " + name + u" not found in class " + ScriptClassName(fParser, obj));
  }
  fParser->CurrentExpression = this;
  finish(objSlot, std::move(res));
}

// Stores AssignVar in an element or member. The stack is laid out as for CallMember, with the
// object below its n arguments. Nothing is popped here; Calc clears the slots afterwards.
void TScriptExpression::AssignMember(TExItem& item, int32_t base) {
  const String& name = *item.MethodName;
  const int32_t n = item.ParamCount;
  if (RunStackCount - base < n + 1) RuntimeError(u"Error in expression");
  const int32_t top = RunStackCount - 1;
  const int32_t first = top - n + 1;
  TExVariable* v = RunStack[size_t(first - 1)];
  if (!v) RuntimeError(u"Variable or property expected");
  v->CallGetHook();
  // A reference, so that the array and string branches change the variable's own value and not a
  // copy.
  Variant& value = v->RawValueRef();
  if (value.IsArray() && !IsRangeVariant(value)) {
    if (n == 0) RuntimeError(u"Array index expected");
    const int64_t index = RunStack[size_t(first)]->Value().AsInt64();
    if (index < value.ArrayLowBound() || index > value.ArrayHighBound())
      RuntimeError(u"Array index out of bounds: " + IntToStr(index));
    value.ArrayPut(int32_t(index), AssignVar);
    return;
  }
  if (value.IsString()) {
    if (n == 0) RuntimeError(u"String index expected");
    const int64_t index = RunStack[size_t(first)]->Value().AsInt64();
    String s = value.StringRef();
    if (index < 1 || index > int64_t(s.size()))
      RuntimeError(u"String index out of bounds: " + IntToStr(index));
    Char c;
    // A Word is taken as a character code, so 65 stores 'A'. Any other value is turned into text
    // and its first character is used; an empty text has none and raises an error.
    if (AssignVar.VarType() == varWord) {
      c = Char(AssignVar.AsInteger());
    } else {
      const String text = VarToStr(AssignVar);
      if (text.empty()) RuntimeError(u"String index out of bounds: " + IntToStr(index));
      c = text[0];
    }
    s[size_t(index - 1)] = c;
    // One character is changed in a copy of the text, and the copy then replaces the variable's
    // value.
    value = Variant(std::move(s));
    return;
  }
  const ReflectObject obj = v->AsObject();
  // A registered setter "name__set" (for obj[i] the default property's).
  TScriptFunc* setter = nullptr;
  if (name == u"[" && n > 0)
    if (TScriptClass* sc = fParser->ScriptClassOf(obj.Class))
      if (THtClassProperty* p =
              sc->FindDefaultProperty(ScriptVarType(RunStack[size_t(first)]->Value())))
        setter = p->Setter;
  // The search includes ancestors, so a setter registered for a base class serves its descendants.
  // A setter goes before any host property or field of that name.
  if (!setter) setter = FindClassMethod(fParser, obj.Class, name + u"__set");
  if (setter) {
    // The value becomes the last argument, one slot above the others. For obj['k'] := 5 the setter
    // gets 'k' and 5 and a count of 2.
    const int32_t valueSlot = first + n;
    PushTemp(valueSlot)->FValue = AssignVar;
    Variant res;
    setter->Run(fParser, obj, RunStack, valueSlot, n + 1, res);
    return;
  }
  const ReflectMember* member = nullptr;
  // Without arguments a property goes before a field of the same name, as when reading. With
  // arguments only properties are considered.
  if (n == 0) {
    member = obj.Class->FindProperty(name);
    if (!member) member = obj.Class->FindField(name);
  } else if (name == u"[") {
    member = obj.Class->DefaultProperty();
  } else {
    member = obj.Class->FindProperty(name);
  }
  if (!member || !member->IsWritable())
    RuntimeError(u"Property '" + name + u"' not found or is read-only");
  const ReflectType* type = member->Type();
  // An event: a script function becomes its handler through the adapter of its type.
  if (type && type->Kind == TTypeKind::tkMethod && (n == 0 || member->IsField())) {
    ReflectValue handler;
    // eaIgnore leaves the present handler in place without an error; only eaSet writes to the
    // member.
    switch (EventHandlerFor(type, AssignVar, handler)) {
      case TEventAssign::eaSet:
        member->SetValue(obj, handler);
        break;
      case TEventAssign::eaUnsupported:
        RuntimeError(u"Event type " + type->Name + u" is not supported");
      case TEventAssign::eaIgnore:
        break;
    }
    return;
  }
  Variant assigned = AssignVar;
  // ToReflect turns Empty and Null into '' for tkUString only; here it is done for tkLString as
  // well.
  if (type && (type->Kind == TTypeKind::tkUString || type->Kind == TTypeKind::tkLString) &&
      assigned.IsEmptyOrNull())
    assigned = Variant(String());
  if (n == 0 || member->IsField()) {
    member->SetValue(obj, ToReflect(type, assigned));
  } else {
    const auto* p = static_cast<const ReflectProperty*>(member);
    std::vector<ReflectValue> index;
    // Each index value is converted to the type the property declares for its position, and the
    // assigned value to the property's own type.
    const auto types = p->IndexTypes();
    for (int32_t i = 0; i < n && size_t(i) < types.size(); ++i)
      index.push_back(ToReflect(types[size_t(i)], RunStack[size_t(first + i)]->Value()));
    p->SetValue(obj, index, ToReflect(type, assigned));
  }
}

}  // namespace ht
