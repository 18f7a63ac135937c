// Translation of parsed programs, functions, statements and expressions into
// JavaScript text, and the flat listing of an expression's items.
#include <stdexcept>

#include "core/base/str_utils.h"
#include "core/values/float_format.h"
#include "script/script_expression.h"
#include "script/script_parser.h"
#include "script/script_statements.h"

namespace ht {

using enum TExOperation;

namespace {

const String kCrLf = u"\r\n";

// A plain failure of the translation (not a script error).
[[noreturn]] void Fail(const char16_t* message) {
  throw Exception(String(message));
}

// The formatter may write a decimal comma, so each comma becomes a point: 1,5 turns into 1.5. A
// pattern with thousands separators must not be passed here, because those commas would become
// points as well.
String Number(double v, const char16_t* pattern) {
  return ReplaceStr(FormatFloat(pattern, v), u",", u".");
}

// Works one character at a time, so a backslash added for one character is never escaped a second
// time. The result has no surrounding quotes; the caller adds them. For example, it's comes out as
// it\'s.
String Escape(const String& s) {
  String r;
  r.reserve(s.size());
  for (Char c : s) {
    switch (c) {
      case u'\\':
        r += u"\\\\";
        break;
      case u'"':
        r += u"\\\"";
        break;
      case u'\t':
        r += u"\\t";
        break;
      case u'\b':
        r += u"\\b";
        break;
      // Literals are written in single quotes on one line.
      case u'\'':
        r += u"\\'";
        break;
      case u'\r':
        r += u"\\r";
        break;
      case u'\n':
        r += u"\\n";
        break;
      default:
        r += c;
    }
  }
  return r;
}

// A finished piece of JavaScript with the operation that is outermost in it. Operand compares that
// operation with the next one to decide on brackets. Literals, names and calls carry eoNot, so
// they rank as OperationPriority ranks eoNot.
struct TInfixItem {
  TExOperation Op = eoNot;
  String Expression;
};

// Takes the top entry off and returns its text; a caller that also needs the operation passes
// item. An empty stack raises an exception, so an item list with too few operands ends the
// translation instead of reading past the vector.
String Pop(std::vector<TInfixItem>& stack, TInfixItem* item = nullptr) {
  if (stack.empty()) Fail(u"Infix stack is empty");
  TInfixItem top = std::move(stack.back());
  stack.pop_back();
  if (item) *item = top;
  return top.Expression;
}

// The operand's text, in brackets when it binds less than the operation; a right
// operand also when it binds equally (a - (b - c) must not become a - b - c).
String Operand(std::vector<TInfixItem>& stack, TExOperation op, bool bracket = true,
               bool right = false) {
  TInfixItem item;
  Pop(stack, &item);
  const int mine = OperationPriority(item.Op), theirs = OperationPriority(op);
  // For (a + b) * c the left text carries eoPlus, which ranks below eoMul, so the brackets come
  // back. For a * b + c the left text ranks higher and stays bare.
  if (bracket && (mine < theirs || (right && mine == theirs))) return u"(" + item.Expression + u")";
  return item.Expression;
}

String Binary(TExOperation op, const String& l, const String& r) {
  switch (op) {
    case eoPlus:
      return l + u" + " + r;
    case eoMinus:
      return l + u" - " + r;
    case eoMul:
      return l + u" * " + r;
    case eoDiv:
      return l + u" / " + r;
    case eoDivInt:
      // JavaScript division gives a fraction, and |0 cuts it towards zero: 7 and 2 give (7 / 2|0),
      // which is 3. The brackets belong to the text because | binds more weakly than most
      // operators that may follow.
      return u"(" + l + u" / " + r + u"|0)";
    case eoMod:
      return l + u"%" + r;
    case eoAnd:
      return l + u" && " + r;
    case eoOr:
      return l + u" || " + r;
    case eoXor:
      return l + u" ^ " + r;
    case eoShl:
      return l + u" << " + r;
    case eoShr:
      return l + u" >> " + r;
    case eoEq:
      return l + u" == " + r;
    case eoNotEQ:
      return l + u" !== " + r;
    case eoAbove:
      return l + u" > " + r;
    case eoAboveEq:
      return l + u" >= " + r;
    case eoLess:
      return l + u" < " + r;
    case eoLessEq:
      return l + u" <= " + r;
    case eoIs:
      return l + u" instanceof " + r;
    case eoIn:
      return l + u" in " + r;
    case eoNotIn:
      return l + u" ! in  " + r;
    case eoRange:
      return u"[" + l + u"-" + r + u"]";
    default:
      return l + r;
  }
}

// Decides whether AsJScript pops two operands or one. Any operation not listed here counts as
// binary, so a new unary operation must be added or it would take an operand that belongs to its
// neighbour.
bool IsBinary(TExOperation op) {
  return op != eoNot && op != eoUnarMinus && op != eoIndex && op != eoRef && op != eoAddress &&
         op != eoNone;
}

}  // namespace

// Writes the items in their stored order, operands before their operation, each followed by a
// space. Variables, classes, functions and nested statements are skipped by the default branch,
// and booleans appear as -1 or 0.
String TScriptExpression::AsString() const {
  String out;
  for (const TExItem& it : FItems) {
    switch (it.ItemType) {
      case xtOperation:
        out += String(OperationName(it.Operation)) + u" ";
        break;
      case xtString:
        if (it.StringValue) out += *it.StringValue + u" ";
        break;
      case xtInteger:
        out += IntToStr(it.IntValue) + u" ";
        break;
      case xtInt64:
        out += IntToStr(it.Int64Value) + u" ";
        break;
      case xtFloat:
        out += FloatToStr(it.FloatValue) + u" ";
        break;
      case xtBoolean:
        out += String(it.BoolValue ? u"-1" : u"0") + u" ";
        break;
      default:
        break;
    }
  }
  return out;
}

// The items are in postfix order, so a stack of text pieces rebuilds the infix form. For a, b, c,
// eoMul, eoPlus the stack goes from three names to a and "b * c", then to "a + b * c". A non-empty
// assignExp becomes an extra last argument when the final item is a call. An empty expression
// gives empty text.
String TScriptExpression::AsJScript(StringView offset, StringView assignExp) const {
  std::vector<TInfixItem> stack;
  auto push = [&](String text, TExOperation op = eoNot) { stack.push_back({op, std::move(text)}); };
  for (size_t i = 0; i < FItems.size(); ++i) {
    const TExItem& it = FItems[i];
    switch (it.ItemType) {
      case xtString:
        push(u"'" + (it.StringValue ? Escape(*it.StringValue) : String()) + u"'");
        break;
      case xtInteger:
        push(IntToStr(it.IntValue));
        break;
      case xtInt64:
        push(IntToStr(it.Int64Value));
        break;
      case xtFloat:
        push(Number(it.FloatValue, u"0.########"));
        break;
      case xtBoolean:
        push(it.BoolValue ? u"true" : u"false");
        break;
      case xtVar: {
        String name = it.Variable ? ScriptLower(it.Variable->Name) : String();
        if (name == u"new") name = u"xnew";
        push(std::move(name));
        break;
      }
      case xtClass:
        push(it.ScriptClass ? it.ScriptClass->Name() : String());
        break;
      case xtProcRef:
        // Passing false keeps the function's header, so the whole function stands as an operand,
        // which JavaScript accepts as a function expression.
        push(it.SF ? it.SF->AsJScript(false) : String());
        break;
      case xtStatement:
        push(it.Statement ? it.Statement->AsJScript(offset, {}) : String());
        break;
      case xtOperation: {
        const TExOperation op = it.Operation;
        if (op == eoRef) Fail(u"Pointer reference is not supported in JS");
        if (op == eoAddress) Fail(u"Object is not supported in JS");
        if (op == eoNone) break;
        if (IsBinary(op)) {
          const bool bracket = op != eoIs;
          // The right operand was pushed last and so comes off first. Swapping this line with the
          // next would turn a - b into b - a.
          const String r = Operand(stack, op, bracket, true);
          const String l = Operand(stack, op, bracket);
          push(Binary(op, l, r), op);
        } else {
          const String r = Operand(stack, op);
          // The blank before the minus keeps two nested minuses apart: they come out as - -x,
          // where --x would be a decrement in JavaScript.
          push(op == eoNot ? u"!" + r : op == eoUnarMinus ? u" -" + r : u"[" + r + u"]", op);
        }
        break;
      }
      case xtFunction: {
        std::vector<String> args(size_t(std::max(it.ParamCount, 0)));
        // Arguments were pushed from left to right, so they are filled in from the last index
        // down. The test before the decrement lets the unsigned counter stop cleanly at zero, also
        // for a call without arguments.
        for (size_t k = args.size(); k-- > 0;) args[k] = Pop(stack);
        String joined;
        for (size_t k = 0; k < args.size(); ++k) joined += (k ? u", " : u"") + args[k];
        // Only the last item of the expression can be the target of an assignment, so calls nested
        // in its arguments do not receive the value.
        if (i + 1 == FItems.size() && !assignExp.empty())
          joined += (joined.empty() ? u"" : u", ") + String(assignExp);
        const String name = it.MethodName ? *it.MethodName : String();
        String call;
        if (it.FuncType != ftMethod && it.Func && it.Func->Name() == u"_createarray")
          call = u"[" + joined + u"]";
        else if (it.FuncType != ftMethod && it.Func)
          call = it.Func->Name() + u"(" + joined + u")";
        else if (name == u"[")
          call = u"[" + joined + u"]";
        else
          call = name + u"(" + joined + u")";
        if (it.FuncType == ftMethod) {
          // The receiver lies below the arguments on the stack, so this pop is right only after
          // all arguments are off. With a ScriptClass set, the class name is the receiver and
          // nothing is popped.
          const String object = it.ScriptClass ? it.ScriptClass->Name() : Pop(stack);
          call = name == u"[" ? object + call : object + u"." + call;
        }
        push(std::move(call));
        break;
      }
      default:
        break;
    }
  }
  // The finished text is the top entry; entries left below it do not reach the result.
  return stack.empty() ? String() : stack.back().Expression;
}

// --- statements --------------------------------------------------------------------

String TScriptStatement::AsJScript(StringView offset, StringView returnVar) const {
  // Picks the translation by the concrete statement type; a type without a branch gives empty
  // text. The offset is put after line breaks only, since the caller has already written the
  // indentation of the first line. returnVar is handed down so that a nested exit knows what to
  // return.
  const String o(offset), inner = o + u"  ";
  auto child = [&](const TScriptStatement* s) {
    return s ? s->AsJScript(inner, returnVar) : String();
  };
  auto expr = [&](const std::unique_ptr<TScriptExpression>& e) {
    return e ? e->AsJScript(o, {}) : String();
  };
  if (auto* seq = dynamic_cast<const TScriptStatementSequence*>(this)) {
    String r;
    for (size_t i = 0; i < seq->List.size(); ++i) {
      r += seq->List[i]->AsJScript(offset, returnVar);
      // Between statements the next line gets its indentation here. After the last one only the
      // line break is written, because the enclosing construct writes its own indentation.
      r += i + 1 < seq->List.size() ? kCrLf + o : kCrLf;
    }
    return r;
  }
  if (auto* a = dynamic_cast<const TAssignStatement*>(this)) {
    // Without a right side the statement is a bare expression, such as a procedure call.
    if (!a->Right) return expr(a->Left) + u";";
    const String right = a->Right->AsJScript(o, {});
    const TExItem* last =
        a->Left && !a->Left->Empty() ? &a->Left->Items(a->Left->ItemsCount() - 1) : nullptr;
    // Assigning to a call with parameters becomes a call with the value as last argument: Items(i)
    // := v turns into Items(i, v);.
    if (last && last->ItemType == xtFunction && last->ParamCount > 0)
      return a->Left->AsJScript(o, a->Right->AsJScript({}, {})) + u";";
    String left = expr(a->Left);
    // A call without parameters on the left is a property. Its text ends in "()", which cannot be
    // assigned to, so the last two characters go: obj.Width() becomes obj.Width. Trimming first
    // makes sure the cut hits the brackets.
    if (last && last->ItemType == xtFunction) {
      left = TrimRight(left);
      if (left.size() >= 2) left.resize(left.size() - 2);
    }
    const char16_t* op = a->Operation == eoPlus    ? u" += "
                         : a->Operation == eoMinus ? u" -= "
                         : a->Operation == eoMul   ? u" *= "
                                                   : u" = ";
    return left + op + right + u";";
  }
  if (auto* s = dynamic_cast<const TIfStatement*>(this)) {
    String r = u"if (" + expr(s->Condition) + u") { " + kCrLf + o + u"  " + child(s->StThen.get()) +
               kCrLf + o + u"}";
    if (s->StElse) r += u" else {" + kCrLf + o + u"  " + child(s->StElse.get()) + kCrLf + o + u"}";
    return r + u";";
  }
  if (auto* s = dynamic_cast<const TTernaryStatement*>(this))
    return u"( " + expr(s->Condition) + u" ? " + expr(s->StThen) + u" : " + expr(s->StElse) + u")";
  if (auto* s = dynamic_cast<const TWhileStatement*>(this)) {
    String r = u"while(" + expr(s->Condition) + u"){" + kCrLf + o;
    if (s->Loop) r += child(s->Loop.get()) + kCrLf + o;
    return r + u"};";
  }
  if (auto* s = dynamic_cast<const TRepeatStatement*>(this)) {
    String r = u"do {" + kCrLf + o;
    if (s->Loop) r += child(s->Loop.get()) + kCrLf + o;
    return r + u"} while(!(" + expr(s->Condition) + u"));";
  }
  if (auto* s = dynamic_cast<const TForStatement*>(this)) {
    const String name = s->LoopVar ? ScriptLower(s->LoopVar->Name) : String();
    String head;
    if (s->IsIn) {
      // JavaScript's "in" walks keys; "of" walks the elements (and a string's characters).
      head = u"(var " + name + u" of " + expr(s->FromValue) + u") ";
    } else {
      // A loop start without an expression is held as a plain number in ConstFromValue.
      const String start = s->FromValue ? expr(s->FromValue) : IntToStr(s->ConstFromValue);
      head = u"(var " + name + u"=" + start + u"; " + name + (s->IsDownto ? u" >= " : u" <= ") +
             expr(s->ToValue) + u";" + name + (s->IsDownto ? u"--)" : u"++)");
    }
    return u"for " + head + u"{" + kCrLf + o + u"  " + child(s->Loop.get()) + kCrLf + u"};";
  }
  if (auto* s = dynamic_cast<const TCaseStatement*>(this)) {
    String r = u"switch (" + expr(s->Selector) + u"){" + kCrLf + o;
    for (const auto& entry : s->Cases) {
      // Labels of one entry are stacked and fall through to the same body: 1, 2 gives case 1: and
      // case 2: in a row. The break written after the body then stops JavaScript from running into
      // the next entry.
      for (const auto& label : entry.Labels) r += u"  case " + expr(label) + u":" + kCrLf;
      if (entry.Statement) r += u"    " + entry.Statement->AsJScript(o, returnVar);
      r += kCrLf + o + u"    break;";
    }
    if (s->ElseItem) r += u"  default: " + s->ElseItem->AsJScript(o, returnVar);
    return r + u"};";
  }
  if (dynamic_cast<const TExCaseStatement*>(this))
    Fail(u"Inline case statement cannot be translated into JavaScript");
  if (auto* s = dynamic_cast<const TFlowControlStatement*>(this)) {
    if (s->Kind == erBreak) return u"break;";
    if (s->Kind == erContinue) return u"continue;";
    // An exit without a value returns returnVar, which TScriptFunc sets to result for a function
    // with a result type. Otherwise it is empty and a plain return is left.
    return u"return " + (s->ExitExp ? expr(s->ExitExp) : String(returnVar)) + u";";
  }
  if (auto* s = dynamic_cast<const TRaiseStatement*>(this)) return u"throw " + expr(s->Ex) + u";";
  if (auto* s = dynamic_cast<const TTryExceptStatement*>(this)) {
    String r =
        u"try {" + kCrLf + o + (s->StTry ? s->StTry->AsJScript(o, returnVar) : String()) + u"}";
    const String handler =
        s->StExcept ? s->StExcept->AsJScript(s->IsFinally ? o : inner, returnVar) : String();
    if (s->IsFinally) return r + u"finally {" + kCrLf + o + u"  " + handler + u"}";
    // A handler without a declared variable still gets a name for the catch clause.
    const String var = s->ExceptVar ? ScriptLower(s->ExceptVar->Name) : String(u"_e");
    return r + u"catch(" + var + u"){ " + kCrLf + o + u"  " + handler + u"}";
  }
  return String();
}

// --- functions and programs ------------------------------------------------------------

String TScriptFunc::AsJScript(bool bodyOnly) const {
  // Builds header, local variables, body and final return in that order. A function with a result
  // type gets a variable named result, which the body fills and the last line returns. With
  // bodyOnly the header and the closing brace are left out.
  String r;
  if (!bodyOnly) {
    r = u"function " + fName + u"(";
    for (int32_t i = 0; i < ParamCount; ++i) r += (i ? u", " : u"") + Params[size_t(i)].Name;
    r += u"){" + kCrLf + u"  ";
  }
  if (LocalVars) {
    // The local slots hold the parameters first, then the result if there is one, then the
    // declared variables. With two parameters and a result the declared ones start at index 3;
    // parameters and result must be skipped because they are written elsewhere.
    for (int32_t i = ParamCount + (ResultType ? 1 : 0); i < LocalVars->Count(); ++i) {
      r += u"var " + ScriptLower(LocalVars->Variables(i)->Name);
      const Variant init =
          size_t(i) < LocalVarsValues.size() ? LocalVarsValues[size_t(i)] : Variant();
      // An initial value is written only for the type codes tested below; with any other code the
      // variable is declared without one.
      if (!init.IsEmptyOrNull()) {
        const int32_t t = init.VarType();
        if (t == 2 || t == 3 || (t >= 16 && t <= 20))
          r += u" = " + IntToStr(init.AsInt64());
        else if (t >= 4 && t <= 6)
          r += u" = " + Number(init.AsDouble(), u"0.######");
        else if (t == 258)
          r += u" = '" + init.StringRef() + u"'";
      }
      r += u";" + kCrLf + u"  ";
    }
  }
  if (ResultType) r += u"var result;" + kCrLf + u"  ";
  if (Body()) r += Body()->AsJScript(u"  ", ResultType ? u"result" : u"");
  if (ResultType) r += u"  return result;" + kCrLf;
  if (!bodyOnly) r += u"}";
  return r;
}

String THtScriptParser::AsJScript() {
  // Script functions come first and the main program last. External, magic and native functions
  // are left out, yet calls still use their names, so whatever runs the text has to supply them.
  String r;
  std::vector<TScriptFunc*> funcs;
  ProcList.GetAll(funcs);
  for (TScriptFunc* f : funcs)
    if (!f->IsExternal && !f->MagicFunc && !f->NativeFunc) r += f->AsJScript(false) + kCrLf + kCrLf;
  if (Tree) r += Tree->AsJScript(u"", u"");
  return r;
}

}  // namespace ht
