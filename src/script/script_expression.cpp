/*
 * Turns an infix script expression into a postfix item list, FItems, in one pass over the parser's
 * tokenizer. Operands go straight to FItems, while operators, open brackets and calls wait on
 * Stack until a weaker operator, a comma, a closing bracket or the end moves them out. FuncStack
 * holds the Stack positions of the open calls, so that commas can count arguments. Parsing starts
 * on the current token and leaves the token that ended the expression current for the caller.
 * FinishParse then adds a short-cut test for the last "and", and ItemsText prints the list.
 */
#include "script/script_expression.h"

#include <cstdlib>
#include <utility>

#include "script/script_parser.h"
#include "script/script_statements.h"

namespace ht {

using enum TExOperation;

StringView OperationName(TExOperation op) {
  // The enum value is the index, so this order must follow TExOperation; a value past the end
  // gives "?".
  static constexpr StringView kNames[] = {
      u"eoNone",  u"eoPlus",    u"eoMinus", u"eoMul",    u"eoDiv",     u"eoDivInt",   u"eoMod",
      u"eoAnd",   u"eoOr",      u"eoXor",   u"eoShl",    u"eoShr",     u"eoEq",       u"eoNotEQ",
      u"eoAbove", u"eoAboveEq", u"eoLess",  u"eoLessEq", u"eoIndex",   u"eoIs",       u"eoIn",
      u"eoNotIn", u"eoRange",   u"eoNot",   u"eoRef",    u"eoAddress", u"eoUnarMinus"};
  return size_t(op) < std::size(kNames) ? kNames[size_t(op)] : StringView(u"?");
}

StringView ItemTypeName(TExItemType t) {
  // Indexed by the enum value as well, so a new TExItemType needs its name at the same position.
  static constexpr StringView kNames[] = {
      u"xtNone",    u"xtOperation", u"xtString",    u"xtInteger",       u"xtInt64",
      u"xtFloat",   u"xtBoolean",   u"xtVar",       u"xtClass",         u"xtFunction",
      u"xtBracket", u"xtProcRef",   u"xtStatement", u"xtIncompleteBool"};
  return size_t(t) < std::size(kNames) ? kNames[t] : StringView(u"?");
}

// A higher number binds tighter. Comparisons, "in", "is" and ranges fall to 0, below "and" and
// "or", so a = 1 and b = 2 groups as (a = (1 and b)) = 2 unless the script puts brackets around
// the comparisons.
int OperationPriority(TExOperation op) {
  switch (op) {
    case eoNot:
    case eoAddress:
    case eoUnarMinus:
      return 3;
    case eoMul:
    case eoDiv:
    case eoDivInt:
    case eoMod:
    case eoAnd:
    case eoShl:
    case eoShr:
      return 2;
    case eoPlus:
    case eoMinus:
    case eoOr:
    case eoXor:
      return 1;
    default:
      return 0;
  }
}

static bool IsPrefix(TExOperation op) {
  return op == eoNot || op == eoAddress || op == eoUnarMinus;
}

// With a null parser there is no tokenizer until Parse or ParseExpressionItems supplies one.
TScriptExpression::TScriptExpression(THtScriptParser* parser) : fParser(parser) {
  if (parser) Tokenizer = parser->Tokenizer.get();
}

TScriptExpression::~TScriptExpression() = default;

std::unique_ptr<TScriptExpression> TScriptExpression::CreateAndParse(StringView text) {
  auto e = std::make_unique<TScriptExpression>();
  e->Parse(text);
  return e;
}

void TScriptExpression::Parse(StringView text) {
  GetScriptGlobal();
  // fParser and Tokenizer are raw pointers into this private parser, so the member must keep it
  // for as long as the items are used.
  fInternalParser = std::make_unique<THtScriptParser>(String(text));
  fParser = fInternalParser.get();
  Tokenizer = fParser->Tokenizer.get();
  // ParseExpressionItems expects the first token to be loaded already.
  Tokenizer->NextNonSpace();
  ParseExpressionItems(fParser);
}

const TExItem& TScriptExpression::Items(int32_t index) const {
  if (index < 0 || index >= ItemsCount()) throw ERangeError("Item index out of range");
  return FItems[size_t(index)];
}

TExItem& TScriptExpression::MutableItem(int32_t index) {
  if (index < 0 || index >= ItemsCount()) throw ERangeError("Item index out of range");
  return FItems[size_t(index)];
}

// Nothing is folded, so "1 + 2" has three items and is not constant. A named constant is, because
// AddIdentifier stores it as a literal.
bool TScriptExpression::IsConstant() const {
  if (FItems.size() != 1) return false;
  const TExItemType t = FItems[0].ItemType;
  return t == xtString || t == xtInteger || t == xtInt64 || t == xtFloat || t == xtBoolean;
}

// ---------------------------------------------------------------------------
// Parsing

namespace {

bool IsOperand(TScriptTokenType t) {
  return t == ttVar || t == ttStr || t == ttNum || t == ttInt || t == ttBoolValue;
}

// Text of the current token for error messages. Words keep the spelling of the source; other
// tokens are cut out of it by 1-based inclusive positions, so StartPos 3 and EndPos 4 give
// substr(2, 2). Positions that do not fit the text fall back to Name.
String TokenText(const TScriptTokenizer& tk) {
  const TScriptToken& t = tk.Token;
  if (t.TokenType == ttVar || t.TokenType == ttFunc || t.TokenType == ttReserved ||
      t.TokenType == ttVarType || t.TokenType == ttBoolValue || t.TokenType == ttBoolOp)
    return t.OriginalName;
  const String& s = tk.Text();
  if (t.StartPos >= 1 && t.EndPos >= t.StartPos && size_t(t.EndPos) <= s.size())
    return s.substr(size_t(t.StartPos - 1), size_t(t.EndPos - t.StartPos + 1));
  return t.Name;
}

}  // namespace

void TScriptExpression::PushOperator(TExItem item) {
  Stack.push_back(std::move(item));
}

// Moves the operator-stack top to the output; a call leaves FuncStack with it.
void TScriptExpression::MoveTopToOutput() {
  const int32_t index = int32_t(Stack.size()) - 1;
  // FuncStack stores positions in Stack, so the entry has to go together with the item, or a later
  // comma would count on a wrong one.
  if (!FuncStack.empty() && FuncStack.back() == index) FuncStack.pop_back();
  FItems.push_back(std::move(Stack.back()));
  Stack.pop_back();
}

// Leaves the bracket itself in place. Without a bracket it empties Stack, so callers check for
// that afterwards.
void TScriptExpression::MoveOperatorsToBracket() {
  while (!Stack.empty() && Stack.back().ItemType != xtBracket) MoveTopToOutput();
}

void TScriptExpression::AddCall(TFuncType type, const String& name, bool nullable) {
  TExItem item;
  item.ItemType = xtFunction;
  item.FuncType = type;
  item.MethodName = std::make_shared<const String>(name);
  item.Nullable = nullable;
  item.ScriptPosX = Tokenizer->Token.StartPos;
  item.ScriptPosY = Tokenizer->Token.EndPos;
  if (type == ftFunction) {
    // The result may be null: CloseBracket then skips the parameter count check.
    item.Func = fParser->LookupFunction(name);
  } else if (!FItems.empty() && FItems.back().ItemType == xtClass) {
    item.ScriptClass = FItems.back().ScriptClass;
    // The class item is blanked rather than erased, so the item positions already stored in
    // LeftIndex stay valid.
    FItems.back().ItemType = xtNone;
  }
  PushOperator(std::move(item));
  FuncStack.push_back(int32_t(Stack.size()) - 1);
  // Tells ParseExpressionItems that the next token after the bracket may be this call's first
  // argument.
  callOpened_ = true;
}

void TScriptExpression::AddOperation(TExOperation op, TScriptTokenType prev,
                                     const TScriptToken& token) {
  // "a not in b" arrives as "not" followed by "in": the waiting eoNot is dropped and one eoNotIn
  // takes its place, giving a b eoNotIn.
  if (op == eoIn && prev == ttBoolOp && !Stack.empty() && Stack.back().ItemType == xtOperation &&
      Stack.back().Operation == eoNot) {
    Stack.pop_back();
    op = eoNotIn;
  }
  TExItem item;
  item.ItemType = xtOperation;
  item.Operation = op;
  item.ScriptPosX = token.StartPos;
  item.ScriptPosY = token.EndPos;
  const int prio = OperationPriority(op);
  // A prefix operator has no left operand: nothing waiting on the stack belongs
  // to it, so it never moves operators out (two prefixes in a row nest).
  if (!IsPrefix(op)) {
    while (!Stack.empty()) {
      const TExItem& top = Stack.back();
      if (top.ItemType == xtFunction || top.ItemType == xtBracket) break;
      if (top.ItemType != xtOperation)
        Tokenizer->RaiseTokenizerError(u"Invalid item in expression stack");
      // Equal priority moves out too, which makes operators group to the left: a - b - c becomes a
      // b eoMinus c eoMinus. In a + b * c the "+" has priority 1 against 2 and stays, giving a b c
      // eoMul eoPlus.
      if (OperationPriority(top.Operation) < prio) break;
      MoveTopToOutput();
    }
  }
  // Position of the last item of the left operand. It must be taken after the loop above, which
  // may still append items belonging to that operand; FinishParse relies on it.
  item.LeftIndex = ItemsCount() - 1;
  PushOperator(std::move(item));
}

// The lookup order decides what a name means: constant, script class, function after "@", function
// callable without arguments, and last a variable. A constant therefore hides a variable of the
// same name.
void TScriptExpression::AddIdentifier(const TScriptToken& token, int32_t) {
  const String& name = token.OriginalName;
  TExItem item;
  item.ScriptPosX = token.StartPos;
  item.ScriptPosY = token.EndPos;
  Variant c;
  // The value is copied into the item now, so the expression keeps the value the constant has at
  // parse time.
  if (fParser->FindConst(name, c)) {
    switch (c.VarType()) {
      case varEmpty:
      case varNull:
        // An xtString item whose StringValue stays unset stands for null; ItemsText prints it
        // without quotes.
        item.ItemType = xtString;
        break;
      case varInteger:
      case varShortInt:
      case varByte:
      case varWord:
      case varLongWord:
        item.ItemType = xtInteger;
        item.IntValue = int32_t(c.AsInt64());
        // The 32-bit field cannot hold the upper half of this type: 3000000000 becomes an xtInt64
        // item instead.
        if (c.VarType() == varLongWord && c.AsInt64() > INT32_MAX) {
          item.ItemType = xtInt64;
          item.Int64Value = c.AsInt64();
        }
        break;
      case varSmallint:
        item.ItemType = xtInteger;
        item.IntValue = c.AsInteger();
        break;
      case varSingle:
      case varDouble:
      case varCurrency:
      case varDate:
        item.ItemType = xtFloat;
        item.FloatValue = c.AsDouble();
        break;
      case varUString:
        item.ItemType = xtString;
        item.StringValue = std::make_shared<const String>(c.AsString());
        break;
      case varBoolean:
        item.ItemType = xtBoolean;
        item.BoolValue = c.AsBoolean();
        break;
      case varInt64:
      case varUInt64:
        item.ItemType = xtInt64;
        item.Int64Value = c.AsInt64();
        break;
      case varObject:
        // A nil object becomes an integer item with IntValue left at its initial value; a live
        // object cannot be a literal and raises the error below.
        if (c.AsObject().IsNil()) {
          item.ItemType = xtInteger;
          break;
        }
        [[fallthrough]];
      default:
        Tokenizer->RaiseTokenizerError(u"Incorrect const type");
    }
    FItems.push_back(std::move(item));
    return;
  }
  if (TScriptClass* cls = fParser->FindScriptClass(name)) {
    item.ItemType = xtClass;
    item.ScriptClass = cls;
    FItems.push_back(std::move(item));
    return;
  }
  if (!Stack.empty() && Stack.back().ItemType == xtOperation &&
      Stack.back().Operation == eoAddress) {
    if (TScriptFunc* f = fParser->LookupFunction(name)) {
      // The xtProcRef item carries the reference itself, so the waiting "@" is taken off. If the
      // name is no function, the operator stays and applies to the variable found below.
      Stack.pop_back();
      item.ItemType = xtProcRef;
      item.SF = f;
      FItems.push_back(std::move(item));
      return;
    }
  }
  // A function named without brackets is called without arguments, unless a
  // variable of that name exists.
  if (!fParser->FindVariable(name, false)) {
    // A function that needs arguments is not called here; its bare name goes on to the variable
    // lookup.
    if (TScriptFunc* f = fParser->LookupFunction(name); f && f->MinParamCount == 0) {
      item.ItemType = xtFunction;
      item.FuncType = ftFunction;
      item.Func = f;
      item.MethodName = std::make_shared<const String>(name);
      FItems.push_back(std::move(item));
      return;
    }
  }
  item.ItemType = xtVar;
  item.Variable = fParser->FindVariable(name, true);
  FItems.push_back(std::move(item));
}

// ")" or "]": false when the bracket belongs to an enclosing construct.
bool TScriptExpression::CloseBracket(const TScriptToken& token) {
  MoveOperatorsToBracket();
  // No bracket was open, so the token is not consumed and the caller ends the expression on it.
  if (Stack.empty()) return false;
  const bool round = token.TokenType == ttCloseBr;
  if (round && Stack.back().TokenType == ttSquare) Tokenizer->RaiseTokenizerError(u"] expected");
  if (!round && Stack.back().TokenType == ttBracket) Tokenizer->RaiseTokenizerError(u") expected");
  Stack.pop_back();
  // A call directly under the bracket means the bracket held its arguments, so the call follows
  // them to the output: f(a, b) becomes a b call:f/2. A plain grouping bracket has no call under
  // it and just disappears.
  if (!Stack.empty() && Stack.back().ItemType == xtFunction) {
    const TExItem& call = Stack.back();
    const TScriptFunc* f = call.Func;
    // A negative ParamCount turns the check off. With MinParamCount 1 and ParamCount 3, two
    // arguments pass and four raise the error.
    if (f && f->ParamCount >= 0 &&
        (call.ParamCount < f->MinParamCount || call.ParamCount > f->ParamCount)) {
      Tokenizer->RaiseTokenizerError(u"Parameter count mismatch for function " + f->Name() +
                                     u". Expected " + IntToStr(f->ParamCount) + u" found " +
                                     IntToStr(call.ParamCount) + u"\r\n" + f->Declaration);
    }
    MoveTopToOutput();
  }
  return true;
}

// Each round handles one token; prev tells what came before it and so whether an operand or an
// operator may follow. In tolerant mode RaiseTokenizerError can return, so the code after such a
// call has to leave the stacks usable.
void TScriptExpression::ParseExpressionItems(THtScriptParser* parser) {
  fParser = parser;
  Tokenizer = parser->Tokenizer.get();
  TScriptTokenizer& tk = *Tokenizer;
  Line = tk.Line;
  ScriptPos = tk.CurrentPos();
  ScriptUnit = tk.ScriptUnit;
  if (ScriptUnit) ScriptUnit->MarkCodeLine(Line);
  ScriptPos = tk.Token.StartPos;
  // Entries below these two marks were there before this call. The comma, the closing brackets and
  // the final clean-up compare against them to tell their own entries from older ones.
  const size_t stackBase = Stack.size();
  const size_t funcBase = FuncStack.size();
  TScriptTokenType prev = ttSpace;  // the start of the expression
  callOpened_ = false;

  // prev takes the type passed in, which need not be that of the current token: a member name is
  // recorded as ttMethod or ttBracket.
  auto advance = [&](TScriptTokenType newPrev) {
    prev = newPrev;
    tk.NextNonSpace();
  };

  while (!tk.Empty) {
    // t refers to the tokenizer's own token, so NextNonSpace changes what it shows. Items must be
    // filled from it before advancing; T is a copy and stays.
    const TScriptToken& t = tk.Token;
    const TScriptTokenType T = t.TokenType;
    // prev is left alone, so the checks below work as if these tokens were not there.
    if (T == ttSpace || T == ttComment || T == ttGenericLeft || T == ttGenericRight) {
      tk.NextNonSpace();
      continue;
    }
    // 1-4: operands must be separated by operators.
    if (prev == ttCloseBr && !(T == ttReserved || T == ttDelimiter || T == ttParamdiv ||
                               T == ttOperation || T == ttBool || T == ttBoolOp || T == ttCloseBr ||
                               T == ttSquare || T == ttCloseSquare || T == ttRef || T == ttMethod))
      tk.RaiseTokenizerError(u"; expected");
    // In "for x in list index i" the word follows an operand. It is exempt from the error below,
    // so the later test for two operands in a row ends the expression with "index" still current.
    const bool isIndexWord = (T == ttVar || T == ttFunc) && t.Name == u"index";
    if (IsOperand(prev) && (IsOperand(T) || T == ttFunc) && !isIndexWord)
      tk.RaiseTokenizerError(u"Operation expected but " + TokenText(tk) + u" found");
    if (prev == ttBool && T == ttBool) tk.RaiseTokenizerError(u"Expression expected");
    if ((IsOperand(prev) || prev == ttVarType || prev == ttTypePref || prev == ttMethod) &&
        (IsOperand(T) || T == ttVarType))
      break;
    // "for x in [1, 2] index i": the list ends before "index" after a bracket too.
    if (isIndexWord && (prev == ttCloseBr || prev == ttCloseSquare)) break;
    // 5: a member read without arguments is complete.
    if (prev == ttMethod && T != ttBracket && T != ttSquare && !Stack.empty() &&
        Stack.back().ItemType == xtFunction)
      MoveTopToOutput();
    // 6-7: the first argument of a call just opened.
    if (callOpened_ && (prev == ttBracket || prev == ttSquare) && T != ttBracket &&
        T != ttCloseBr && T != ttCloseSquare && !FuncStack.empty())
      Stack[size_t(FuncStack.back())].ParamCount = 1;
    // An extra opening bracket keeps the flag: in f((1), 2) the "1" still sets the count to 1 and
    // the comma makes it 2. Any other token clears it, and an AddCall in the switch below sets it
    // again for the new call. In f() the closing bracket sets no count.
    if (T != ttBracket && T != ttSquare) callOpened_ = false;

    switch (T) {
      case ttReserved: {
        const TReservedType r = t.ReservedType;
        if (r == rtFunc || r == rtProc) {
          TExItem item;
          item.ItemType = xtProcRef;
          // The parser reads the whole function and stops on the token after it, so the loop
          // continues without advancing. The item owns the function through OwnedFunc and SF
          // merely points to it.
          item.OwnedFunc = fParser->ParseAnonymousFunction();
          item.SF = item.OwnedFunc.get();
          item.IsAnonymous = true;
          FItems.push_back(std::move(item));
          // Counts as an operand, so a following "-" is binary and a second operand is rejected.
          prev = ttVar;
          continue;
        }
        if (r == rtCase || r == rtIf) {
          TExItem item;
          item.ItemType = xtStatement;
          item.ScriptPosX = t.StartPos;
          item.Statement = fParser->ParseInlineStatement();
          FItems.push_back(std::move(item));
          prev = ttReserved;
          continue;
        }
        // These statements cannot start inside an expression, so a separator must be missing.
        // Other reserved words, such as "end", simply finish the expression.
        if (r == rtFor || r == rtTry || r == rtWhile || r == rtRepeat)
          tk.RaiseTokenizerError(u"; expected");
        goto done;
      }
      case ttDelimiter:
      case ttAssign:
      case ttTypePref:
        goto done;
      case ttParamdiv: {
        // With no call opened by this parse, the comma separates something in the caller's syntax.
        if (FuncStack.size() <= funcBase) goto done;
        // The finished argument's operators must come out before the next argument starts: in f(a
        // + b, c) the eoPlus is output ahead of c.
        MoveOperatorsToBracket();
        // Moving the operators may have closed the call (a "," with no open bracket).
        if (FuncStack.size() <= funcBase || size_t(FuncStack.back()) >= Stack.size()) {
          tk.RaiseTokenizerError(u"Error in expression");
          advance(T);  // tolerant mode goes on past the stray ","
          break;
        }
        TExItem& call = Stack[size_t(FuncStack.back())];
        // a[1, 2] is refused because indexing is a "[" member call, whereas the literal [1, 2] is
        // a _createarray call and may have many arguments.
        if (call.FuncType == ftMethod && call.MethodName && *call.MethodName == u"[")
          tk.RaiseTokenizerError(u"Multidimension arrays are not supported");
        ++call.ParamCount;
        advance(T);
        break;
      }
      case ttOperation:
      case ttRange:
      case ttBool:
      case ttBoolOp: {
        // Word operators are told apart by a few letters, so the order of the tests matters: "is"
        // must come before the test for a leading "i", or it would become eoIn. In the same way
        // "<>" and "<=" come before a plain "<", and "shl" before the general "s".
        const String& n = t.Name;
        TExOperation op = eoNone;
        if (T == ttOperation) {
          if (n == u"*")
            op = eoMul;
          else if (n == u"+")
            op = eoPlus;
          else if (n == u"-")
            op = eoMinus;
          else if (n == u"/")
            op = eoDiv;
          else if (n == u"is")
            op = eoIs;
          else if (!n.empty() && n[0] == u'd')
            op = eoDivInt;
          else if (!n.empty() && n[0] == u'i')
            op = eoIn;
          else if (!n.empty() && n[0] == u'm')
            op = eoMod;
          else if (n.size() >= 3 && n[0] == u's' && n[2] == u'l')
            op = eoShl;
          else if (!n.empty() && n[0] == u's')
            op = eoShr;
          else if (!n.empty() && n[0] == u'x')
            op = eoXor;
        } else if (T == ttRange) {
          op = eoRange;
        } else if (T == ttBool) {
          if (n == u"<>")
            op = eoNotEQ;
          else if (n == u"<=")
            op = eoLessEq;
          else if (!n.empty() && n[0] == u'<')
            op = eoLess;
          else if (n == u"=")
            op = eoEq;
          else if (n == u">=")
            op = eoAboveEq;
          else if (!n.empty() && n[0] == u'>')
            op = eoAbove;
        } else {
          if (!n.empty() && n[0] == u'a')
            op = eoAnd;
          else if (!n.empty() && n[0] == u'n')
            op = eoNot;
          else if (!n.empty() && n[0] == u'o')
            op = eoOr;
        }
        if (op == eoNone) tk.RaiseTokenizerError(u"Unknown Operation " + TokenText(tk));
        // At the start, or after an operator, comma or opening bracket, no left operand exists, so
        // "-" is a sign. a * -b becomes a b eoUnarMinus eoMul, while after a name or ")" the same
        // "-" subtracts.
        const bool prefixPlace = prev == ttSpace || prev == ttParamdiv || prev == ttOperation ||
                                 prev == ttBool || prev == ttBoolOp || prev == ttBracket ||
                                 prev == ttSquare;
        if (prefixPlace && op == eoPlus) {
          tk.NextNonSpace();  // a leading "+" changes nothing
          // prev does not change, so in "+ -a" the minus is still in prefix place.
          continue;
        }
        if (prefixPlace && op == eoMinus) op = eoUnarMinus;
        AddOperation(op, prev, t);
        advance(T);
        break;
      }
      case ttVar:
        AddIdentifier(t, t.EndPos);
        advance(T);
        break;
      case ttStr: {
        TExItem item;
        item.ItemType = xtString;
        item.StringValue = std::make_shared<const String>(t.Name);
        item.ScriptPosX = t.StartPos;
        item.ScriptPosY = t.EndPos;
        FItems.push_back(std::move(item));
        advance(T);
        break;
      }
      case ttNum: {
        TExItem item;
        item.ItemType = xtFloat;
        item.FloatValue = t.AsNumber;
        item.ScriptPosX = t.StartPos;
        item.ScriptPosY = t.EndPos;
        FItems.push_back(std::move(item));
        advance(T);
        break;
      }
      case ttInt: {
        TExItem item;
        const int64_t v = t.AsInt64;
        // The magnitude is taken in unsigned arithmetic because negating the smallest int64 would
        // overflow. 2147483646 stays xtInteger; 2147483647 and -2147483647 become xtInt64.
        const uint64_t mag = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
        if (mag > 2147483646u) {
          item.ItemType = xtInt64;
          item.Int64Value = v;
        } else {
          item.ItemType = xtInteger;
          item.IntValue = int32_t(v);
        }
        item.ScriptPosX = t.StartPos;
        item.ScriptPosY = t.EndPos;
        FItems.push_back(std::move(item));
        advance(T);
        break;
      }
      case ttBracket: {
        TExItem item;
        // The bracket is a wall on Stack: AddOperation and MoveOperatorsToBracket stop at it, so
        // operators outside stay put until it closes. TokenType remembers its kind for the
        // mismatch errors.
        item.ItemType = xtBracket;
        item.TokenType = ttBracket;
        PushOperator(std::move(item));
        advance(T);
        break;
      }
      case ttSquare: {
        // After a value the bracket is an index: x[2] becomes x 2 member:[/1. After a member name
        // no call is added, because the member still waiting on Stack takes the bracket as its
        // arguments: obj.Items[1] ends in member:Items/1. Otherwise it starts an array literal,
        // and [1, 2] becomes 1 2 call:_createarray/2.
        if (prev == ttVar || prev == ttCloseBr || prev == ttCloseSquare) {
          AddCall(ftMethod, u"[", false);
        } else if (prev != ttTypePref && prev != ttMethod) {
          AddCall(ftFunction, u"_createarray", false);
        }
        TExItem item;
        item.ItemType = xtBracket;
        item.TokenType = ttSquare;
        PushOperator(std::move(item));
        advance(T);
        break;
      }
      case ttCloseBr:
      case ttCloseSquare:
        // With nothing of this parse waiting, the bracket was opened by the caller and is left as
        // the current token.
        if (Stack.size() <= stackBase) goto done;
        if (!CloseBracket(t)) goto done;
        advance(T);
        break;
      case ttFunc: {
        // "$(" is the call of jquery; the "$" is all the source holds of it.
        const bool dollar = t.StartPos >= 1 && size_t(t.StartPos) <= tk.Text().size() &&
                            tk.Text()[size_t(t.StartPos - 1)] == u'$';
        AddCall(ftFunction, dollar ? t.Name : t.OriginalName, false);
      }
        advance(T);
        break;
      case ttRef: {
        if (FItems.empty()) {
          tk.RaiseTokenizerError(u"Item index out of range");
          advance(T);  // tolerant mode goes on past the "^" that refers to nothing
          break;
        }
        const TExItemType last = FItems.back().ItemType;
        if (last != xtVar && last != xtFunction) tk.RaiseTokenizerError(u"Variable expected");
        TExItem item;
        item.ItemType = xtOperation;
        item.Operation = eoRef;
        item.ScriptPosX = t.StartPos;
        item.ScriptPosY = t.EndPos;
        // "^" follows its operand in the source already, so it goes straight to the output and
        // never waits on Stack.
        FItems.push_back(std::move(item));
        advance(T);
        break;
      }
      case ttAddress: {
        TExItem item;
        item.ItemType = xtOperation;
        item.Operation = eoAddress;
        item.ScriptPosX = t.StartPos;
        item.ScriptPosY = t.EndPos;
        item.LeftIndex = ItemsCount() - 1;
        // Pushed without moving other operators out, as for a prefix. AddIdentifier looks for it
        // on top of Stack when the next name turns out to be a function.
        PushOperator(std::move(item));
        advance(T);
        break;
      }
      case ttBoolValue: {
        TExItem item;
        item.ItemType = xtBoolean;
        item.BoolValue = t.Name == u"true";
        item.ScriptPosX = t.StartPos;
        item.ScriptPosY = t.EndPos;
        FItems.push_back(std::move(item));
        advance(T);
        break;
      }
      case ttVarType: {
        // With a bracket next, the type name is called like a function; alone it is an integer
        // literal holding the type's code.
        if (tk.PeekChar() == u'(') {
          AddCall(ftFunction, t.OriginalName, false);
        } else {
          TExItem item;
          item.ItemType = xtInteger;
          item.IntValue = TypeCodeFromName(t.Name);
          FItems.push_back(std::move(item));
        }
        advance(T);
        break;
      }
      case ttMethod: {
        // Saved first, because the next call replaces the token that t refers to.
        const int32_t dot = t.StartPos;
        const int32_t dotLine = t.Line;
        tk.NextNonSpace();
        // While a text is edited, "obj." at the end of a line stands before the next
        // line's block end, which the tokenizer read as a member name.
        if (fParser->TolerantMode && !tk.Empty && tk.Token.TokenType == ttVar &&
            tk.Token.Line > dotLine) {
          static constexpr std::pair<StringView, TReservedType> kEnds[] = {
              {u"end", rtEnd},
              {u"else", rtElse},
              {u"until", rtUntil},
              {u"except", rtExcept},
              {u"finally", rtFinally}};
          // Retyping the word makes the name check below fail, so the unfinished member gets an
          // empty name. The next round moves that member to the output and ends the expression on
          // the block end, which the caller then sees as a reserved word.
          for (const auto& [word, kind] : kEnds)
            if (tk.Token.Name == word) {
              tk.Token.TokenType = ttReserved;
              tk.Token.ReservedType = kind;
            }
        }
        if (tk.Empty || (tk.Token.TokenType != ttVar && tk.Token.TokenType != ttFunc)) {
          tk.RaiseTokenizerError(u"Method name expected");
          // Tolerant mode goes on (an editor's "obj." being typed): a member without a
          // name just after the dot, and the token that stopped it is read again.
          AddCall(ftMethod, String(), true);
          Stack.back().ScriptPosX = dot;
          Stack.back().ScriptPosY = dot + 1;
          prev = ttMethod;
          continue;
        }
        const bool withArgs = tk.Token.TokenType == ttFunc;
        AddCall(ftMethod, tk.Token.OriginalName, true);
        // The item starts at the dot rather than at the name, which AddCall had recorded.
        Stack.back().ScriptPosX = dot;
        // A member without arguments is marked ttMethod, so the next token that opens no bracket
        // moves it to the output. One with arguments waits for its closing bracket.
        advance(withArgs ? ttBracket : ttMethod);
        break;
      }
      default:
        goto done;
    }
  }
done:
  // End: whatever waits on the operator stack goes to the output.
  while (Stack.size() > stackBase) {
    if (Stack.back().ItemType == xtBracket) tk.RaiseTokenizerError(u") expected");
    MoveTopToOutput();
  }
  // The minimum keeps resize from growing the list with zero positions if it is already shorter
  // than the mark.
  FuncStack.resize(std::min(FuncStack.size(), funcBase));
  FinishParse();
  // Positions are 1-based, so this is the last character before the ending token: in "a + b;" the
  // ";" stands at 6 and ScriptEnd is 5.
  ScriptEnd = tk.Empty ? int32_t(tk.Text().size()) : tk.Token.StartPos - 1;
}

// Short cut of the last "and": a test right after its left operand.
void TScriptExpression::FinishParse() {
  // Scans from the end and handles just the first "and" it meets. "a and b" is a b eoAnd with
  // LeftIndex 0, so the test goes in at 1 and gives a and? b eoAnd. For "a and b and c" the second
  // "and" has LeftIndex 2, and the test lands at 3, before c.
  for (int32_t i = ItemsCount() - 1; i >= 0; --i) {
    const TExItem& it = FItems[size_t(i)];
    if (it.ItemType != xtOperation || it.Operation != eoAnd) continue;
    const int32_t at = it.LeftIndex + 1;
    // A position outside the items before the "and" leaves the list unchanged.
    if (at < 0 || at > i) return;
    TExItem test;
    test.ItemType = xtIncompleteBool;
    test.LeftIndex = i + 1;  // the "and" after the insertion
    FItems.insert(FItems.begin() + at, std::move(test));
    return;
  }
}

// Prints the items in postfix order, separated by blanks: "f(2) + 1" gives 2 call:f/1 1 eoPlus.
// The number after the slash is the argument count.
String TScriptExpression::ItemsText() const {
  String out;
  for (const TExItem& it : FItems) {
    if (!out.empty()) out += u' ';
    switch (it.ItemType) {
      case xtOperation:
        out += OperationName(it.Operation);
        break;
      case xtString:
        out += it.StringValue ? u"'" + *it.StringValue + u"'" : String(u"null");
        break;
      case xtInteger:
        out += IntToStr(it.IntValue);
        break;
      case xtInt64:
        // The suffix tells a 64-bit literal from an xtInteger with the same digits.
        out += IntToStr(it.Int64Value) + u"L";
        break;
      case xtFloat:
        // Invariant settings keep the text independent of the user's regional number format.
        out += VarToStr(Variant(it.FloatValue), FormatSettings::Invariant());
        break;
      case xtBoolean:
        out += it.BoolValue ? u"true" : u"false";
        break;
      case xtVar:
        out += it.Variable ? it.Variable->Name : String(u"?");
        break;
      case xtClass:
        out += u"class:" + (it.ScriptClass ? it.ScriptClass->Name() : String());
        break;
      case xtFunction:
        out += (it.FuncType == ftFunction ? u"call:" : u"member:") +
               (it.MethodName ? *it.MethodName : String()) + u"/" + IntToStr(it.ParamCount);
        break;
      case xtProcRef:
        out += u"proc:" + (it.SF ? it.SF->Name() : String());
        break;
      case xtStatement:
        out += u"statement";
        break;
      case xtIncompleteBool:
        out += u"and?";
        break;
      default:
        out += ItemTypeName(it.ItemType);
        break;
    }
  }
  return out;
}

}  // namespace ht
