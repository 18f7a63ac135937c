/*
 * Turns SQL expressions into a postfix node list with an operand tree over it, then writes,
 * searches and edits them. Parse sends operands straight to Items, while operators, calls and
 * brackets wait on Stack until their operands are out. CreateTree reads Items backwards and sets
 * FChildren, the parent links and Node, which hold only until Items changes, so edits rearrange
 * the postfix list and rebuild the tree. Nodes own nested statements such as sub-queries, and the
 * searches pass from expression to statement and back. Evaluation and warnings go through
 * SQLExecutionHooks.
 */
#include "sql/language/sql_expression.h"

#include <algorithm>

#include "core/values/format.h"
#include "sql/language/sql_dialect.h"
#include "sql/language/sql_hooks.h"

namespace ht {

namespace {

// The type of the previous token at the start of an expression.
constexpr int kStart = -1;

// Parse asks this of the previous and the current token. Two such tokens in a row, as in `a
// total`, end the expression before the second one.
bool IsOperandToken(int t) {
  return t == stDataType || t == stVar || t == stStr || t == stNum || t == stInt ||
         t == stBoolValue || t == stTemplate;
}

// Wider than IsOperandToken: it also covers closing brackets, parameters and reserved words that
// finished a construct. In `1 + (a) total` the plus is still on the stack, so only the closing
// bracket seen here shows that `total` is not part of the expression.
bool EndsOperand(int t) {
  return t == stReserved || t == stParam || t == stConst || IsOperandToken(t) || t == stCloseBr ||
         t == stCloseSquare;
}

// Operators that cannot open an expression; Parse reports one when Stack and Items are both empty.
// eoMinus is not listed because a leading minus has already become eoUnarMinus by the time of that
// test.
bool NeedsLeftOperand(TSQLExOperation op) {
  switch (op) {
    case eoPlus:
    case eoConcat:
    case eoMul:
    case eoDiv:
    case eoMod:
    case eoAnd:
    case eoOr:
    case eoEq:
    case eoNotEQ:
    case eoAbove:
    case eoAboveEq:
    case eoLess:
    case eoLessEq:
    case eoIn:
    case eoNotIn:
    case eoLike:
    case eoNotLike:
    case eoContaining:
    case eoStarting:
    case eoBetween:
    case eoNotBetween:
    case eoIsDistinct:
    case eoIsNotDistinct:
      return true;
    default:
      return false;
  }
}

// Operators written before their operand.
bool IsPrefix(TSQLExOperation op) {
  return op == eoNot || op == eoUnarMinus || op == eoExists || op == eoSome || op == eoAny ||
         op == eoAll;
}

// Binary operators whose remaining operand takes their place when the other is deleted.
bool IsBinaryForDelete(TSQLExOperation op) {
  switch (op) {
    case eoPlus:
    case eoConcat:
    case eoMinus:
    case eoMul:
    case eoDiv:
    case eoDivInt:
    case eoMod:
    case eoAnd:
    case eoOr:
    case eoEq:
    case eoNotEQ:
    case eoAbove:
    case eoAboveEq:
    case eoLess:
    case eoLessEq:
    case eoLike:
    case eoNotLike:
    case eoContaining:
    case eoStarting:
    case eoIsDistinct:
    case eoIsNotDistinct:
      return true;
    default:
      return false;
  }
}

// With at least one argument, both kinds are stored in Items as arguments, then a bracket node,
// then the call or list itself. Parse, CreateTree and Rebuild all depend on that layout and must
// change together.
bool IsCallOrList(const TSQLExpressionNode& n) {
  return n.Kind == nkFunction || n.Kind == nkArray;
}

// The operation a token stands for; false when it stands for none.
bool OperationOf(const TSQLToken& t, TSQLExOperation& op) {
  const String& s = t.Name;
  // The token type has already narrowed the choice, so the first letter decides, in either case.
  // Words sharing `a` or `s` are told apart by ReservedType. An empty name gives Char(0), which
  // matches no operation.
  const Char c = s.empty() ? Char(0) : AsciiLowerChar(s[0]);
  switch (t.TokenType) {
    case stRange:
      op = eoRange;
      return true;
    case stOperation:
    case stReserved:
      switch (c) {
        case u'*':
          op = eoMul;
          return true;
        case u'+':
          op = eoPlus;
          return true;
        case u'-':
          op = eoMinus;
          return true;
        case u'/':
          op = eoDiv;
          return true;
        case u'|':
          op = eoConcat;
          return true;
        case u'a':
          op = t.ReservedType == srAny ? eoAny : eoAll;
          return true;
        case u'b':
          op = eoBetween;
          return true;
        case u'c':
          op = eoContaining;
          return true;
        case u'd':
          op = eoDivInt;
          return true;
        case u'e':
          op = eoExists;
          return true;
        case u'i':
          op = eoIn;
          return true;
        case u'l':
          op = eoLike;
          return true;
        case u'm':
          op = eoMod;
          return true;
        case u's':
          op = t.ReservedType == srSome ? eoSome : eoStarting;
          return true;
        default:
          return false;
      }
    case stBool:
      // Several spellings share one operation, such as `!<` and `>=`. The node keeps the token's
      // own text in Name, and that text is what AsInfixString writes, so the spelling survives a
      // round trip.
      if (s == u"!<")
        op = eoAboveEq;
      else if (s == u"!=" || s == u"<>")
        op = eoNotEQ;
      else if (s == u"!>" || s == u"<=")
        op = eoLessEq;
      else if (s == u"<")
        op = eoLess;
      else if (s == u"=" || s == u"==" || s == u"=>")
        op = eoEq;
      else if (s == u">=")
        op = eoAboveEq;
      else if (s == u">" || s == u">>")
        op = eoAbove;
      else
        return false;
      return true;
    case stBoolOp:
      if (SameTextAscii(s, u"and"))
        op = eoAnd;
      else if (SameTextAscii(s, u"not"))
        op = eoNot;
      else if (SameTextAscii(s, u"or"))
        op = eoOr;
      else
        return false;
      return true;
    default:
      return false;
  }
}

// A name in the formatter's case (quoted names keep theirs) and the dialect's quoting.
String WriteName(const String& name, TSQLQuoteType q, TSQLFormatterCase c,
                 TSQLDialectClass dialect) {
  if (q == sqtNone) return dialect->Quote(TSQLFormatter::SetCase(name, c), sqtNone);
  return dialect->Quote(name, q);
}

}  // namespace

// CreateTree takes exactly this many operands from the postfix list, so a wrong count shifts every
// node read after it. The three operands of BETWEEN are the tested value, the lower bound and the
// upper bound, in the order AsInfixString writes them.
int32_t SQLOperandCount(TSQLExOperation op) {
  switch (op) {
    case eoNot:
    case eoUnarMinus:
    case eoExists:
    case eoSome:
    case eoAny:
    case eoAll:
    case eoIsNull:
    case eoIsNotNull:
      return 1;
    case eoBetween:
    case eoNotBetween:
      return 3;
    default:
      return 2;
  }
}

// A higher number binds tighter: `a + b * c` keeps the plus (4) on the stack when the star (5)
// arrives. Level 2 also matters by its value, because Parse pops everything above 2 when it looks
// for the BETWEEN that an AND belongs to. OR falls to the default 0, below AND.
int32_t SQLOperationPriority(TSQLExOperation op) {
  switch (op) {
    case eoUnarMinus:
      return 6;
    case eoMul:
    case eoDiv:
    case eoDivInt:
    case eoMod:
      return 5;
    case eoPlus:
    case eoConcat:
    case eoMinus:
    case eoExists:
    case eoSome:
    case eoAny:
    case eoAll:
      return 4;
    case eoEq:
    case eoEqAny:
    case eoEqAll:
    case eoNotEQ:
    case eoNotEQAny:
    case eoNotEQAll:
    case eoAbove:
    case eoAboveAny:
    case eoAboveAll:
    case eoAboveEq:
    case eoAboveEqAny:
    case eoAboveEqAll:
    case eoLess:
    case eoLessAny:
    case eoLessAll:
    case eoLessEq:
    case eoLessEqAny:
    case eoLessEqAll:
      return 3;
    case eoIn:
    case eoNotIn:
    case eoNot:
    case eoLike:
    case eoNotLike:
    case eoContaining:
    case eoStarting:
    case eoBetween:
    case eoNotBetween:
    case eoIsNull:
    case eoIsNotNull:
    case eoIsDistinct:
    case eoIsNotDistinct:
      return 2;
    case eoAnd:
      return 1;
    default:
      return 0;
  }
}

// --- TSQLExpressionNode -----------------------------------------------------------

TSQLExpressionNode* TSQLExpressionNode::Parent() const {
  // Links are indexes into Items, with -1 for the root and for nodes outside the tree. The
  // returned pointer is good only until Items is next changed.
  return FParent < 0 ? nullptr : &Expression->Items[size_t(FParent)];
}

TSQLExpressionNode* TSQLExpressionNode::Child(int32_t i) const {
  // FFirstChild points at this node's run of slots in FChildren, and each slot holds an index into
  // Items. There is no range check: i must be from 0 to FChildCount - 1, and the tree must be
  // built.
  return &Expression->Items[size_t(Expression->FChildren[size_t(FFirstChild + i)])];
}

// Copies what the node says, not where it stands: tree links and the nested statement are left
// out. TSQLExpression::Assign refuses sources with statements and builds new links afterwards.
void TSQLExpressionNode::Assign(const TSQLExpressionNode& Source) {
  FAndCount = Source.FAndCount;
  Kind = Source.Kind;
  Operation = Source.Operation;
  Schema = Source.Schema;
  Table = Source.Table;
  Name = Source.Name;
  TableQuote = Source.TableQuote;
  NameQuote = Source.NameQuote;
  ScriptPos = Source.ScriptPos;
  ParamCount = Source.ParamCount;
  Distinct = Source.Distinct;
  IsModify = Source.IsModify;
  Bracketed = Source.Bracketed;
}

void TSQLExpressionNode::AsInfixString(TSQLFormatter& F, TSQLDialectClass D) const {
  // A missing operand is skipped instead of read, so a node with fewer children than its operation
  // wants still writes the part it has.
  auto child = [&](int32_t i) {
    if (i < FChildCount) Child(i)->AsInfixString(F, D);
  };
  switch (Kind) {
    case nkField:
      if (!Schema.empty()) F.Add(WriteName(Schema, sqtNone, fcUnchanged, D)).Add(u".");
      if (!Table.empty()) F.Add(WriteName(Table, TableQuote, F.CaseTableAliases, D)).Add(u".");
      // The star is a field node too, but it must reach the text without quoting or a change of
      // case.
      F.Add(Name == u"*" ? Name : WriteName(Name, NameQuote, F.CaseFields, D));
      break;
    case nkParam:
      F.Add(u":").Add(TSQLFormatter::SetCase(Name, F.CaseParams));
      break;
    case nkString:
      F.Add(SQLStringLiteral(Name));
      break;
    case nkNumber:
    case nkBoolean:
    case nkDataType:
    case nkTemplate:
      F.Add(Name);
      break;
    case nkOperation:
      switch (Operation) {
        case eoNot:
        case eoExists:
        case eoSome:
        case eoAny:
        case eoAll:
          // Name holds the word as it was read; the spaces on both sides keep it apart from its
          // neighbours.
          F.Add(u" ").Add(Name).Add(u" ");
          child(0);
          break;
        case eoUnarMinus:
          F.Add(u" -");
          child(0);
          break;
        case eoBetween:
        case eoNotBetween:
          F.Add(u" ");
          child(0);
          F.AddReserved(Operation == eoBetween ? StringView(u"between") : StringView(Name));
          child(1);
          F.AddReserved(u"and");
          child(2);
          break;
        case eoIsNull:
        case eoIsNotNull:
          child(0);
          F.AddReserved(Operation == eoIsNull ? u"is null" : u"is not null");
          break;
        case eoIsDistinct:
        case eoIsNotDistinct:
          child(0);
          F.AddReserved(Operation == eoIsDistinct ? u"is distinct from" : u"is not distinct from");
          child(1);
          break;
        default:
          child(0);
          F.Add(u" ").Add(Name).Add(u" ");
          child(1);
      }
      break;
    case nkFunction:
      if (!Schema.empty()) F.Add(Schema).Add(u".");
      if (!Table.empty()) F.Add(QuoteSQLName(Table, TableQuote)).Add(u".");
      F.Add(NameQuote == sqtNone ? TSQLFormatter::SetCase(Name, F.CaseFunctions)
                                 : QuoteSQLName(Name, NameQuote));
      // Bracketed separates `f()` from a bare word that is also stored as a function. Neither has
      // children, and without the flag the empty brackets would be lost in the output.
      if (FChildCount > 0 || Bracketed) {
        F.Add(u"(");
        if (Distinct) F.AddReserved(u"distinct");
        for (int32_t i = 0; i < FChildCount; ++i) {
          if (i) F.AddComma();
          child(i);
        }
        F.Add(u")");
      }
      break;
    case nkBracket:
      F.Add(u"(");
      child(0);
      F.Add(u")");
      break;
    case nkArray:
      F.Add(u"(");
      for (int32_t i = 0; i < FChildCount; ++i) {
        if (i) F.AddComma();
        child(i);
      }
      F.Add(u")");
      break;
    case nkStatement:
      // A statement with IsModify set belongs to the operand written before it, and CreateTree
      // gives it that operand as its only child. It has to be written first to keep the source
      // order.
      if (IsModify) child(0);
      if (Statement) Statement->AsString(F);
      break;
    default:
      break;
  }
}

// --- TSQLExpression ------------------------------------------------------------------

TSQLExpression::TSQLExpression(TSQLObject* AParent) : TSQLObject(AParent) {}

TSQLExpression::~TSQLExpression() {
  Clear();
}

void TSQLExpression::Clear() {
  // The evaluator was created from this expression, so it goes before the nodes it may refer to.
  // Node points into Items and is reset before Items is emptied.
  FEvaluator.reset();
  Node = nullptr;
  Items.clear();
  FChildren.clear();
  Stack.clear();
  FuncStack.clear();
}

TSQLExpressionKind TSQLExpression::Kind() const {
  // Only a single node has a simple kind. A call with arguments has at least its argument, the
  // bracket and the call in Items, so it counts as seExpression, while `f()` and a bare function
  // word are one node and give seConst.
  if (Items.size() != 1) return seExpression;
  switch (Items[0].Kind) {
    case nkField:
      return seField;
    case nkParam:
      return seParameter;
    case nkNumber:
      return seNumber;
    case nkString:
      return seString;
    case nkFunction:
      return seConst;
    case nkStatement:
      return seSubquery;
    case nkTemplate:
      return seTemplate;
    default:
      return seExpression;
  }
}

void TSQLExpression::CheckConditionEnd() {
  TSQLTokenizer& T = *FTokenizer;
  // Runs on the token at which the condition stopped. An operand there, as in `a = 1 b`, means
  // that an operator is missing. Tolerant mode, the end of the text and an empty expression are
  // accepted without a message.
  if (T.TolerantMode || T.Empty || Empty()) return;
  switch (T.Token.TokenType) {
    case stVar:
    case stStr:
    case stNum:
    case stInt:
    case stParam:
    case stFunc:
    case stConst:
    case stBoolValue:
    case stDataType:
    case stTemplate:
    case stBracket:
      // A row limit written after the statement may start with a plain word (LIMIT).
      if (Dialect()->GetRowLimitClass(T.Token)) return;
      T.ErrorWithToken(u"Operation expected but %s found");
      return;
    default:
      return;
  }
}

void TSQLExpression::Parse() {
  Clear();
  TSQLTokenizer& T = *FTokenizer;
  if (!T.Empty && (T.Token.TokenType == stSpace || T.Token.TokenType == stComment))
    T.NextNonSpace();
  AttachComments();
  Line = T.Token.Line;
  StartPos = T.Token.StartPos;
  // Until a token is accepted the range is empty, with its end one before its start.
  EndPos = StartPos - 1;
  const TSQLDialectClass dialect = Dialect();
  // Depth taken by the constructs this expression is nested in; restored on exit.
  struct DepthScope {
    TSQLTokenizer& T;
    int32_t saved;
    // The destructor restores the depth on every way out, including an exception thrown by a
    // nested parse.
    ~DepthScope() { T.NestingDepth = saved; }
  } depthScope{T, T.NestingDepth};
  const int32_t baseDepth = T.NestingDepth;
  // Kept as a member because CreateTree also runs after later edits, when the tokenizer's depth is
  // no longer at hand.
  FBaseDepth = baseDepth;

  // P is the type under which the previous token was handled, which can differ from its real type.
  // POp is the previous operation, or eoNone if the previous token was not one. Together they
  // decide whether a minus is unary, a star is a field and a bracket opens a list.
  int P = kStart;
  TSQLExOperation POp = eoNone;
  bool stop = false;  // the parse stopped on an error: no tree

  auto makeNode = [&](TSQLExNodeKind kind, const TSQLToken& t) {
    TSQLExpressionNode n;
    n.Expression = this;
    n.Kind = kind;
    n.Name = t.Name;
    n.NameQuote = t.QuoteType;
    n.ScriptPos = {t.StartPos, t.EndPos};
    return n;
  };
  auto toOutput = [&](TSQLExpressionNode n) { Items.push_back(std::move(n)); };
  auto popToOutput = [&]() {
    Items.push_back(std::move(Stack.back()));
    Stack.pop_back();
  };
  // Pops operators to the output while pred holds for the one on top; calls,
  // lists and brackets stop it.
  auto popWhile = [&](auto pred) {
    while (!Stack.empty() && Stack.back().Kind == nkOperation && pred(Stack.back())) popToOutput();
  };
  auto pushStack = [&](TSQLExpressionNode n) {
    // Counts the levels outside this expression as well as the waiting nodes, so deep input ends
    // in an error instead of growing the stack without limit. Callers must check the result or
    // `stop` before they rely on the pushed node.
    if (baseDepth + int32_t(Stack.size()) >= SQLMaxNestingDepth) {
      T.Error(u"Expression is nested too deeply");
      stop = true;
      return false;
    }
    Stack.push_back(std::move(n));
    return true;
  };
  // Enters a nested construct: false (after the error) when that is too deep.
  auto enterNested = [&]() {
    // The nested parser takes NestingDepth as its own base, so the levels open here plus a fixed
    // cost are added first. On failure the depth is put back at once; on success the caller resets
    // it to baseDepth after the nested parse.
    T.NestingDepth = baseDepth + int32_t(Stack.size()) + SQLNestedConstructDepth;
    if (T.NestingDepth < SQLMaxNestingDepth) return true;
    T.NestingDepth = baseDepth;
    T.Error(u"Expression is nested too deeply");
    stop = true;
    return false;
  };
  auto appendStatement = [&](std::unique_ptr<TSQLObject> obj, const TSQLToken& t) {
    TSQLExpressionNode n = makeNode(nkStatement, t);
    auto* st = dynamic_cast<TSQLStatement*>(obj.get());
    if (!st) throw ESQLException(u"Statement expected");
    // Ownership moves to the node only after the cast has succeeded; until then `obj` still frees
    // the object if the exception is thrown.
    obj.release();
    n.Statement.reset(st);
    if (!enterNested()) return;
    st->Parse();
    T.NestingDepth = baseDepth;
    n.IsModify = st->IsModify();
    n.ScriptPos.Y = st->EndPos;
    toOutput(std::move(n));
  };

  while (!T.Empty && !stop) {
    // A copy, because several branches below advance the tokenizer and still need the token they
    // started from.
    const TSQLToken tok = T.Token;
    const TSQLTokenType tt = tok.TokenType;
    int handledType = tt;

    // Words that start a construct of their own.
    if (tt == stReserved || tt == stConst || tt == stDataType || tt == stVar || tt == stFunc) {
      if (tok.ReservedType == srPivot) break;
      if (CSQLStatement cls = dialect->GetStatementClass(tok)) {
        appendStatement(CreateSQLObject(*cls, this, tok.Name), tok);
        // `continue` skips the read at the end of the loop: the nested parse has already moved the
        // tokenizer, and its current token is the next one to handle. P is set as if a plain
        // operand had been read.
        P = stVar;
        continue;
      }
    }
    // Two operands in a row: an alias or the next clause follows.
    if (IsOperandToken(P) && (IsOperandToken(tt) || tt == stFunc)) break;

    bool operation = false;
    switch (tt) {
      case stVar:
        // A word after a complete operand is an alias or the start of another clause and is left
        // for the caller. With nothing waiting on Stack, any earlier output means that the
        // expression is already complete.
        if ((Stack.empty() && !Items.empty()) || EndsOperand(P)) goto done;
        toOutput(makeNode(nkField, tok));
        break;
      case stParam:
        toOutput(makeNode(nkParam, tok));
        break;
      case stStr:
        toOutput(makeNode(nkString, tok));
        break;
      case stNum:
      case stInt:
        toOutput(makeNode(nkNumber, tok));
        break;
      case stBoolValue:
        toOutput(makeNode(nkBoolean, tok));
        break;
      case stDataType:
        toOutput(makeNode(nkDataType, tok));
        break;
      case stTemplate:
        toOutput(makeNode(nkTemplate, tok));
        break;
      case stConst: {
        std::unique_ptr<TSQLStatement> st;
        if (!enterNested()) break;
        // The dialect gets the first chance to read the function as a statement with a syntax of
        // its own. If it declines, the word becomes an ordinary function node without brackets.
        const bool parsed = dialect->ParseFunction(this, st);
        T.NestingDepth = baseDepth;
        if (parsed) {
          TSQLExpressionNode n = makeNode(nkStatement, tok);
          n.ScriptPos.Y = st->EndPos;
          n.Statement = std::move(st);
          toOutput(std::move(n));
          break;
        }
        if ((Stack.empty() && !Items.empty()) || EndsOperand(P)) goto done;
        toOutput(makeNode(nkFunction, tok));
        break;
      }
      case stFunc: {
        std::unique_ptr<TSQLStatement> st;
        if (!enterNested()) break;
        const bool parsed = dialect->ParseFunction(this, st);
        T.NestingDepth = baseDepth;
        if (parsed) {
          TSQLExpressionNode n = makeNode(nkStatement, tok);
          n.ScriptPos.Y = st->EndPos;
          n.Statement = std::move(st);
          toOutput(std::move(n));
          break;
        }
        TSQLExpressionNode n = makeNode(nkFunction, tok);
        // Arguments are counted as commas plus one, so the count starts at 1: `f(a, b, c)` meets
        // two commas and ends at 3. The closing bracket takes the 1 back for `f()`.
        n.ParamCount = 1;
        n.Bracketed = true;
        if (!pushStack(std::move(n))) break;
        // FuncStack holds the Stack position of each open call or list. The innermost one is on
        // top and receives the commas.
        FuncStack.push_back(int32_t(Stack.size()) - 1);
        break;
      }
      case stBracket: {
        if (P == stOperation && (POp == eoIn || POp == eoNotIn)) {
          // The bracket after IN opens a value list, which is handled like a call without a name.
          // `x in (1, 2)` leaves x, 1, 2, bracket, array, in on Items, with ParamCount 2 on the
          // array.
          TSQLExpressionNode n = makeNode(nkArray, tok);
          n.ParamCount = 1;
          if (!pushStack(std::move(n))) break;
          FuncStack.push_back(int32_t(Stack.size()) - 1);
        } else if (P == stVar && !Items.empty() && Items.back().Kind == nkField) {
          // A call written with a tab or a comment before its bracket.
          TSQLExpressionNode n = std::move(Items.back());
          Items.pop_back();
          n.Kind = nkFunction;
          n.ParamCount = 1;
          n.Bracketed = true;
          if (!pushStack(std::move(n))) break;
          FuncStack.push_back(int32_t(Stack.size()) - 1);
        } else if (P == stCloseBr) {
          T.ErrorWithToken(u"Operation expected but %s found");
        }
        if (stop) break;
        // The bracket lies on top of its call or list, if there is one. It stops operators from
        // being popped past it, and the closing bracket looks directly below it to find the call.
        pushStack(makeNode(nkBracket, tok));
        break;
      }
      case stComma:
        popWhile([](const TSQLExpressionNode&) { return true; });
        // The argument just read is complete once its operators are out. A comma that is not
        // inside the brackets of a call or list separates items of the enclosing construct, such
        // as two select columns, and ends this expression.
        if (FuncStack.empty() || Stack.empty() || Stack.back().Kind != nkBracket) goto done;
        ++Stack[size_t(FuncStack.back())].ParamCount;
        break;
      case stCloseBr: {
        popWhile([](const TSQLExpressionNode&) { return true; });
        if (Stack.empty()) goto done;  // the bracket belongs to an enclosing construct
        TSQLExpressionNode br = std::move(Stack.back());
        Stack.pop_back();
        br.ScriptPos.Y = tok.EndPos;
        // Both tests are needed: the node under the bracket must be a call or list, and it must be
        // the innermost open one. For an inner bracket, as in `f((a))`, the node below is another
        // bracket, so only that bracket is closed.
        const bool call = !Stack.empty() && IsCallOrList(Stack.back()) && !FuncStack.empty() &&
                          FuncStack.back() == int32_t(Stack.size()) - 1;
        // The brackets of a call without arguments hold nothing: no node for them.
        const bool emptyCall = call && P == stBracket && Stack.back().Kind == nkFunction;
        // The bracket node goes out before its call, which is the place where CreateTree looks for
        // it.
        if (!emptyCall) toOutput(std::move(br));
        if (call) {
          if (emptyCall) --Stack.back().ParamCount;
          FuncStack.pop_back();
          Stack.back().ScriptPos.Y = tok.EndPos;
          popToOutput();
        }
        break;
      }
      case stDot: {
        if (Items.empty()) {
          T.Error(u"Table name expected");
          stop = true;
          break;
        }
        if (Items.back().Kind != nkField) {
          T.ErrorFmt(u"Table name expected but %s found", {Items.back().Name});
          stop = true;
          break;
        }
        // Reads with NextToken, not NextNonSpace, so a blank after the dot is seen as a token and
        // is not accepted as a field name.
        const bool more = T.NextToken();
        const TSQLToken name = T.Token;
        TSQLExpressionNode& field = Items.back();
        if (more &&
            (name.TokenType == stVar || (name.TokenType == stOperation && name.Name == u"*"))) {
          // Each dot moves the names one place to the left. For `s.t.f` the first dot gives Table
          // s and Name t; the second gives Schema s, Table t and Name f.
          if (!field.Table.empty()) field.Schema = field.Table;
          field.Table = field.Name;
          field.TableQuote = field.NameQuote;
          field.Name = name.Name;
          field.NameQuote = name.QuoteType;
          field.ScriptPos.Y = name.EndPos;
          handledType = stVar;
        } else if (more && name.TokenType == stFunc) {
          TSQLExpressionNode fn = makeNode(nkFunction, name);
          fn.ScriptPos.X = field.ScriptPos.X;
          fn.Table = field.Name;
          fn.TableQuote = field.NameQuote;
          // The field read so far becomes the qualifier of the call. In `s.p.f(` the field has
          // Table s and Name p, so the call gets Schema s and Table p. The values are copied
          // before the field is removed from Items.
          fn.Schema = field.Schema.empty() ? field.Table : field.Schema;
          fn.ParamCount = 1;
          fn.Bracketed = true;
          Items.pop_back();
          if (!pushStack(std::move(fn))) break;
          FuncStack.push_back(int32_t(Stack.size()) - 1);
          handledType = stFunc;
        } else {
          field.Table = field.Name;
          field.TableQuote = field.NameQuote;
          field.Name = more ? Trim(name.Name) : String();
          T.ErrorFmt(u"Field name expected but %s found", {field.Name});
          stop = true;
        }
        break;
      }
      case stOperation:
      case stRange:
      case stBool:
      case stBoolOp:
        operation = true;
        break;
      case stReserved:
        switch (tok.ReservedType) {
          case srSelect:
            appendStatement(CreateSQLObject(sqlclass::TSQLSelectQuery, this, u"Sub-query"), tok);
            // As after other nested statements, the current token is already the one after the
            // sub-query. Marking it as a closing bracket makes a following word end the
            // expression.
            P = stCloseBr;
            continue;
          case srCase:
            appendStatement(CreateSQLObject(sqlclass::TSQLCaseStatament, this, u"CASE"), tok);
            break;
          case srCast:
            appendStatement(CreateSQLObject(sqlclass::TSQLCastStatament, this, u"CAST"), tok);
            break;
          case srOver:
            appendStatement(CreateSQLObject(sqlclass::TSQLOverStatement, this, u"OVER"), tok);
            break;
          case srKeep:
            appendStatement(CreateSQLObject(sqlclass::TSQLKeepStatement, this, u"KEEP"), tok);
            break;
          case srWithin:
            appendStatement(
                CreateSQLObject(sqlclass::TSQLWithinGroupStatement, this, u"WITHIN GROUP"), tok);
            break;
          case srAny:
          case srAll:
          case srExists:
          case srSome:
            operation = true;
            handledType = stOperation;
            break;
          case srIs: {
            TSQLExOperation op = eoNone;
            auto word = [&](StringView w) { return SameTextAscii(T.Token.Name, w); };
            if (!T.NextNonSpace()) {
              T.Expected(u"NULL | NOT NULL | DISTINCT");
            } else if (word(u"null")) {
              op = eoIsNull;
            } else if (word(u"distinct")) {
              if (T.NextNonSpace() && word(u"from"))
                op = eoIsDistinct;
              else
                T.Expected(u"FROM");
            } else if (word(u"not")) {
              if (!T.NextNonSpace()) {
                T.Expected(u"NULL or DISTINCT");
              } else if (word(u"null")) {
                op = eoIsNotNull;
              } else if (word(u"distinct")) {
                if (!T.NextNonSpace())
                  T.Error(u"FROM expected");
                else if (word(u"from"))
                  op = eoIsNotDistinct;
                else
                  T.Expected(u"FROM");
              } else {
                T.Expected(u"NULL or DISTINCT");
              }
            } else {
              T.Expected(u"NULL | NOT NULL | DISTINCT");
            }
            // Every wrong or cut-off ending of IS arrives here with eoNone and stops the parse, so
            // no incomplete node is pushed.
            if (op == eoNone) {
              stop = true;
              break;
            }
            TSQLExpressionNode n = makeNode(nkOperation, tok);
            n.Operation = op;
            n.Name = op == eoIsNull       ? u"is null"
                     : op == eoIsNotNull  ? u"is not null"
                     : op == eoIsDistinct ? u"is distinct from"
                                          : u"is not distinct from";
            n.ScriptPos.Y = T.Token.EndPos;
            // IS [NOT] NULL completes its operand; IS [NOT] DISTINCT FROM wants one.
            handledType = op == eoIsNull || op == eoIsNotNull ? stCloseBr : stBool;
            const int32_t pr = SQLOperationPriority(op);
            // Tighter or equal operators are finished first, so `a + b is null` tests the sum. A
            // prefix operator of equal priority stays, which reads `not a is null` as NOT (a IS
            // NULL).
            popWhile([&](const TSQLExpressionNode& s) {
              const int32_t sp = SQLOperationPriority(s.Operation);
              return IsPrefix(s.Operation) ? sp > pr : sp >= pr;
            });
            pushStack(std::move(n));
            break;
          }
          case srDistinct:
          case srUnique:
            // DISTINCT or UNIQUE belongs to the call only directly after its opening bracket.
            // Anywhere else the word ends the expression.
            if (P == stBracket && Stack.size() >= 2 && Stack.back().Kind == nkBracket &&
                Stack[Stack.size() - 2].Kind == nkFunction) {
              if (tok.ReservedType == srUnique && !T.TolerantMode &&
                  !dialect->SupportsReserved(srUnique))
                T.Error(u"UNIQUE is not supported by current dialect, use DISTINCT");
              Stack[Stack.size() - 2].Distinct = true;
              // What follows is treated as the start of the argument, so the minus in
              // `sum(distinct -a)` is still unary.
              handledType = stBracket;
              break;
            }
            goto done;
          default:
            goto done;
        }
        break;
      case stSquare:
      case stCloseSquare:
        break;
      default:
        goto done;
    }

    if (operation) {
      TSQLExOperation op = eoNone;
      if (!OperationOf(tok, op)) {
        T.ErrorWithToken(u"Unknown Operation %s");
        stop = true;
        break;
      }
      if (!dialect->SupportedOperations().contains(op))
        T.ErrorFmt(u"SQL dialect %s does not support %s", {String(dialect->ClassName()), tok.Name});
      TSQLExpressionNode n = makeNode(nkOperation, tok);
      // NOT IN, NOT BETWEEN, NOT LIKE.
      if ((op == eoIn || op == eoBetween || op == eoLike) && P == stBoolOp && !Stack.empty() &&
          Stack.back().Kind == nkOperation && Stack.back().Operation == eoNot) {
        // The NOT was pushed as a prefix operator just before and is merged into this one. For `a
        // + b not like c` it has to leave Stack now, so that the plus beneath it is popped as the
        // left operand.
        n.Name = Stack.back().Name + u" " + tok.Name;
        n.ScriptPos.X = Stack.back().ScriptPos.X;
        Stack.pop_back();
        op = op == eoIn ? eoNotIn : op == eoBetween ? eoNotBetween : eoNotLike;
      }
      // A minus has no left operand at the start, after a comma or operator, or after an opening
      // bracket. `a - -b` therefore gives one binary and one unary minus.
      if (op == eoMinus && (P == kStart || P == stComma || P == stOperation || P == stBool ||
                            P == stBoolOp || P == stBracket || P == stSquare))
        op = eoUnarMinus;
      n.Operation = op;
      bool consumed = false;
      if (op == eoMul && (P == kStart || P == stBracket)) {
        // COUNT(*): the star is a field.
        n.Kind = nkField;
        n.Operation = eoNone;
        toOutput(std::move(n));
        consumed = true;
        handledType = stVar;
      } else if (op == eoAnd) {
        // The AND of a BETWEEN, once the bound before it is complete.
        popWhile([](const TSQLExpressionNode& s) { return SQLOperationPriority(s.Operation) > 2; });
        // FAndCount marks a BETWEEN that already has its AND. In `x between 1 and 5 and y = 2` the
        // first AND sets it and produces no node; the second finds it set, pops the BETWEEN as a
        // complete operand and becomes a real operator.
        if (!Stack.empty() && Stack.back().Kind == nkOperation &&
            (Stack.back().Operation == eoBetween || Stack.back().Operation == eoNotBetween) &&
            Stack.back().FAndCount == 0) {
          Stack.back().FAndCount = 1;
          consumed = true;
          handledType = stBoolOp;
        }
      }
      if (!consumed) {
        if (NeedsLeftOperand(op) && Stack.empty() && Items.empty()) {
          T.Error(u"Expression expected");
          T.NextNonSpace();
          stop = true;
          break;
        }
        // A prefix operator pops nothing, as its operand is still to come. For the others, popping
        // on equal priority makes chains group from the left: `a - b - c` is (a - b) - c.
        if (!IsPrefix(op)) {
          const int32_t pr = SQLOperationPriority(op);
          // A prefix operator of equal priority stays on the stack: NOT a LIKE b
          // is NOT (a LIKE b).
          popWhile([&](const TSQLExpressionNode& s) {
            const int32_t sp = SQLOperationPriority(s.Operation);
            return IsPrefix(s.Operation) ? sp > pr : sp >= pr;
          });
        }
        // The operation takes two words. The second is read here and added to Name so that both
        // are written out again.
        if (op == eoStarting) {
          if (T.NextNonSpace() && T.Token.ReservedType == srWith)
            n.Name += u" " + T.Token.Name;
          else
            T.Expected(u"with");
        }
        pushStack(std::move(n));
      }
      POp = op;
    }
    if (stop) break;

    // The token is handled: read the next one.
    EndPos = T.Token.EndPos;
    P = handledType;
    if (!operation) POp = eoNone;
    if (!T.NextNonSpace()) break;
    // In tolerant mode a clause word ends the expression even where an operand is due, so
    // unfinished text such as `a = from t` does not swallow the next clause. EndPos then reaches
    // up to that word.
    if (T.TolerantMode) {
      switch (T.Token.ReservedType) {
        case srFrom:
        case srWhere:
        case srJoin:
        case srLeft:
        case srRight:
        case srInner:
        case srGroup:
        case srOrder:
        case srHaving:
        case srFirst:
        case srPivot:
          EndPos = T.Token.StartPos - 1;
          goto done;
        default:
          break;
      }
    }
  }
done:
  // Operators still waiting go out from the top down, which completes the postfix order. An open
  // bracket has no closing partner and is dropped, with a message unless an error has already
  // stopped the parse.
  while (!Stack.empty()) {
    if (Stack.back().Kind == nkBracket) {
      if (!stop) T.ExpectedButFound(u")");
      Stack.pop_back();
      continue;
    }
    popToOutput();
  }
  FuncStack.clear();
  // After a stop, Node stays null although Items may hold nodes, so code that needs the tree must
  // test Node and not Items.
  if (!stop && !Items.empty()) CreateTree();
}

void TSQLExpression::CreateTree() {
  FEvaluator.reset();
  FTotalDepth = 0;
  Node = nullptr;
  FChildren.clear();
  for (auto& n : Items) {
    n.Expression = this;
    // Old links are wiped first, and Expression is set again because edits can bring in nodes from
    // another expression.
    n.FParent = -1;
    n.FChildCount = 0;
  }
  if (Items.empty()) return;
  auto fail = [&](const String& msg) {
    if (FTokenizer)
      FTokenizer->Error(msg);
    else
      throw ESQLException(msg);
  };
  struct Open {
    int32_t node;
    int32_t remaining;
  };
  // An explicit stack of nodes that still want operands replaces recursion. Its size is also the
  // depth of the node being opened.
  std::vector<Open> work;
  // Reading backwards, a node's operands come last one first. For Items a, b, c, *, + the root is
  // the plus: it takes the star as operand 1, the star takes c and then b, and a is left as
  // operand 0 of the plus.
  int32_t start = int32_t(Items.size()) - 1;  // nodes before `start` are still free
  auto open = [&](int32_t idx, int32_t parent) {
    TSQLExpressionNode& n = Items[size_t(idx)];
    n.FParent = parent;
    int32_t count = 0;
    switch (n.Kind) {
      case nkOperation:
        count = SQLOperandCount(n.Operation);
        break;
      case nkFunction:
      case nkArray:
        // The bracket before a call or list only marks its arguments and would be written twice if
        // it became a child. It is stepped over here, so it stays in Items outside the tree.
        if (n.ParamCount >= 1 && start > 0 && Items[size_t(start - 1)].Kind == nkBracket) --start;
        count = n.ParamCount;
        break;
      case nkBracket:
        count = 1;
        break;
      case nkStatement:
        count = n.IsModify ? 1 : 0;
        break;
      default:
        break;
    }
    n.FFirstChild = int32_t(FChildren.size());
    n.FChildCount = std::max(count, 0);
    // All slots of a node are reserved together so that its children lie side by side. They hold
    // -1 until the loop below fills them from the last to the first.
    FChildren.resize(FChildren.size() + size_t(n.FChildCount), -1);
    work.push_back({idx, n.FChildCount});
    int32_t depth = int32_t(work.size());
    // A construct below this node adds the depth of its own expressions.
    if (n.Kind == nkStatement && n.Statement)
      for (TSQLExpression* e : n.Statement->GetAllExpressions())
        if (e) depth = std::max(depth, int32_t(work.size()) + e->FTotalDepth);
    FTotalDepth = std::max(FTotalDepth, depth);
    // Measured with the enclosing levels in FBaseDepth, so an edit that makes the tree deeper
    // meets the same limit as a parse.
    return FBaseDepth + depth <= SQLMaxNestingDepth;
  };
  const int32_t root = start;
  if (!open(root, -1)) {
    fail(u"Expression is nested too deeply");
    return;
  }
  while (!work.empty()) {
    Open& top = work.back();
    if (top.remaining == 0) {
      TSQLExpressionNode& n = Items[size_t(top.node)];
      // IN with a sub-query: the list is a bracket around the statement.
      if (n.Kind == nkArray && n.FChildCount == 1 && n.Child(0)->Kind == nkStatement)
        n.Kind = nkBracket;
      work.pop_back();
      continue;
    }
    const int32_t slot = --top.remaining;
    // Copied out of `top` because open() pushes onto `work`, which can move the entries and leave
    // the reference dangling.
    const int32_t parent = top.node;
    if (start <= 0) {
      // The list ran out while an operator still wanted an operand, as in `a +`. Node remains null
      // if the error call returns.
      fail(u"Expression expected");
      FChildren.clear();
      return;
    }
    const int32_t child = --start;
    FChildren[size_t(Items[size_t(parent)].FFirstChild + slot)] = child;
    if (!open(child, parent)) {
      fail(u"Expression is nested too deeply");
      FChildren.clear();
      return;
    }
  }
  Node = &Items[size_t(root)];
}

void TSQLExpression::CollectNodes(std::vector<int32_t>& order) const {
  // Post-order from the root: children in order, then the node.
  if (!Node) return;
  struct Frame {
    int32_t node;
    int32_t next;
  };
  std::vector<Frame> st{{NodeIndex(Node), 0}};
  while (!st.empty()) {
    Frame& f = st.back();
    const TSQLExpressionNode& n = Items[size_t(f.node)];
    if (f.next < n.FChildCount) {
      // The child index is read and the position advanced before push_back, which may invalidate
      // `f`.
      const int32_t c = FChildren[size_t(n.FFirstChild + f.next++)];
      st.push_back({c, 0});
    } else {
      order.push_back(f.node);
      st.pop_back();
    }
  }
}

// Takes node indexes in post-order, each at most once, because the nodes are moved out. Nodes not
// listed are destroyed with the old Items, including any statements they own. All earlier node
// pointers and indexes are void afterwards.
void TSQLExpression::Rebuild(const std::vector<int32_t>& order) {
  TSQLExpressionNodes out;
  out.reserve(order.size() + 8);
  for (int32_t i : order) {
    TSQLExpressionNode& n = Items[size_t(i)];
    // The bracket nodes outside the tree are never in `order`, so they are created anew. Without
    // one, CreateTree could take a bracketed last argument, as in `f((a))`, for the call's own
    // bracket.
    if (IsCallOrList(n) && n.ParamCount >= 1) {
      // The bracket node a call or list is read after, as the parser writes it.
      TSQLExpressionNode br;
      br.Expression = this;
      br.Kind = nkBracket;
      out.push_back(std::move(br));
    }
    out.push_back(std::move(n));
  }
  Items = std::move(out);
  CreateTree();
}

// Leaves in Items just the nodes of the tree, plus new bracket nodes for calls and lists. With no
// tree the order is empty and Items ends up empty as well.
void TSQLExpression::Compact() {
  std::vector<int32_t> order;
  CollectNodes(order);
  Rebuild(order);
}

void TSQLExpression::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  // From here on StartPos and EndPos refer to the written text, no longer to the parsed source.
  // The nodes' ScriptPos values keep their source positions.
  StartPos = F.Position();
  if (!Node) {
    if (FTokenizer)
      FTokenizer->Error(u"Error in expression");
    else
      throw ESQLException(u"Error in expression");
    return;
  }
  Node->AsInfixString(F, Dialect());
  EndPos = F.Position();
}

String TSQLExpression::ToString() {
  TSQLFormatter f;
  AsString(f);
  return f.AsString();
}

TSQLObject* TSQLExpression::GetSQLObjectAt(int32_t SourcePos, TSQLSection& Section) {
  if (TSQLExpressionNode* n = GetItemAt(SourcePos)) {
    if (n->Kind == nkStatement && n->Statement) {
      // The nested statement may know a more exact object; if it finds none, this expression is
      // the answer.
      TSQLObject* o = n->Statement->GetSQLObjectAt(SourcePos, Section);
      return o ? o : this;
    }
    return this;
  }
  return TSQLObject::GetSQLObjectAt(SourcePos, Section);
}

TSQLExpressionNode* TSQLExpression::GetItemAt(int32_t SourcePos) {
  if (Items.empty() || SourcePos < Items[0].ScriptPos.X) return nullptr;
  // Ranges overlap, since a bracket or call spans its arguments. Operands precede them in postfix
  // order, so the first hit is the inner node: in `f(a)` the position of `a` finds the field, not
  // the call.
  for (auto& n : Items)
    if (n.ScriptPos.X <= SourcePos && SourcePos <= n.ScriptPos.Y) return &n;
  return nullptr;
}

bool TSQLExpression::HasFunction(StringView FunctionName, bool Recursive) const {
  for (const auto& n : Items) {
    if (n.Kind == nkFunction && SameSQLName(n.Name, FunctionName)) return true;
    if (Recursive && n.Kind == nkStatement && n.Statement &&
        n.Statement->HasFunction(FunctionName, true))
      return true;
  }
  return false;
}

void TSQLExpression::AddAllExpressions(TSQLExpressionArray& List) {
  List.push_back(this);
  for (auto& n : Items)
    if (n.Kind == nkStatement && n.Statement) n.Statement->AddAllExpressions(List);
}

void TSQLExpression::Assign(const TSQLExpression& Source) {
  // Checked before Clear, so a refused copy leaves this expression as it was.
  for (const auto& n : Source.Items)
    if (n.Statement) throw ESQLException(u"Cannot clone expression with statement");
  Clear();
  Line = Source.Line;
  Items.resize(Source.Items.size());
  for (size_t i = 0; i < Items.size(); ++i) {
    Items[i].Expression = this;
    Items[i].Assign(Source.Items[i]);
  }
  // A source without a tree stays without one here instead of raising an error from CreateTree.
  if (Source.Node) CreateTree();
}

std::unique_ptr<TSQLExpression> TSQLExpression::Clone() const {
  auto e = std::make_unique<TSQLExpression>(FParent);
  // The copy has the same parent and dialect, but a resolver set directly on this expression is
  // not passed on.
  e->FRootDialect = FRootDialect;
  e->Assign(*this);
  return e;
}

String TSQLExpression::SimpleValue() const {
  // Gives the bare Name, without quotes or the colon of a parameter. Anything longer than one node
  // gives an empty string, so callers cannot tell that from an empty name.
  return Items.size() == 1 ? Items[0].Name : String();
}

void TSQLExpression::SetSimpleValue(const String& Value) {
  Clear();
  // The value is parsed as SQL text, not stored as a literal: a string constant has to arrive with
  // its quotes.
  ParseString(Value);
}

// Makes the token a field without parsing it, so even a word that Parse would treat as a keyword
// is taken as a plain name.
void TSQLExpression::SetWord(const TSQLToken& Token) {
  Clear();
  TSQLExpressionNode n;
  n.Expression = this;
  n.Kind = nkField;
  n.Name = Token.Name;
  n.NameQuote = Token.QuoteType;
  n.ScriptPos = {Token.StartPos, Token.EndPos};
  Items.push_back(std::move(n));
  StartPos = Token.StartPos;
  EndPos = Token.EndPos;
  Line = Token.Line;
  CreateTree();
}

void TSQLExpression::GetAllParams(TSQLParams& L) {
  for (auto& n : Items) {
    if (n.Kind == nkStatement && n.Statement) {
      n.Statement->GetAllParams(L);
      continue;
    }
    // Only the first occurrence of a name is looked at, so a type that could be inferred from a
    // later one is not used.
    if (n.Kind != nkParam || L.Find(n.Name)) continue;
    TSQLParam& p = L.Add(n.Name);
    // Parent links are used only with a finished tree. The type comes from the direct parent
    // alone, so in `(:p) = 5` the bracket hides the comparison and no type is set.
    const TSQLExpressionNode* parent = Node ? n.Parent() : nullptr;
    if (!parent || parent->Kind != nkOperation) continue;
    switch (parent->Operation) {
      case eoConcat:
      case eoLike:
      case eoNotLike:
      case eoContaining:
      case eoStarting:
        p.DataType = ftString;
        break;
      case eoEq:
      case eoNotEQ:
      case eoAbove:
      case eoAboveEq:
      case eoLess:
      case eoLessEq:
      case eoBetween:
      case eoNotBetween:
      case eoIsDistinct:
      case eoIsNotDistinct: {
        if (parent->ChildCount() < 2) break;
        const TSQLExpressionNode* other =
            parent->Child(0) == &n ? parent->Child(1) : parent->Child(0);
        // When the neighbour is itself a parameter, BETWEEN offers one more hint: for :a in `:a
        // between :b and 5` the upper bound 5 gives ftFloat.
        if (other->Kind == nkParam && parent->ChildCount() > 2) other = parent->Child(2);
        if (other->Kind == nkNumber)
          p.DataType = ftFloat;
        else if (other->Kind == nkString)
          p.DataType = ftString;
        break;
      }
      default:
        break;
    }
  }
}

// Names come as `table.field`, or `field` alone when unqualified, without the schema. Repeated
// uses are repeated in the list.
void TSQLExpression::GetAllUsedFields(std::vector<String>& L) {
  for (auto& n : Items) {
    if (n.Kind == nkField)
      L.push_back(n.Table.empty() ? n.Name : n.Table + u"." + n.Name);
    else if (n.Kind == nkStatement && n.Statement)
      n.Statement->GetAllUsedFields(L);
  }
}

void TSQLExpression::GetAllUsedTables(std::vector<String>& L) {
  for (auto& n : Items)
    if (n.Kind == nkStatement && n.Statement) n.Statement->GetAllUsedTables(L);
}

bool TSQLExpression::HasField(const String& TableName, const String& FieldName) {
  std::vector<String> L;
  GetAllUsedFields(L);
  // Compares the qualified form, so a field written without its table is not found, even if it
  // would belong to that table.
  const String want = UnicodeUpper(TableName + u"." + FieldName);
  for (const auto& s : L)
    if (UnicodeUpper(s) == want) return true;
  return false;
}

bool TSQLExpression::HasTableAlias(const String& TableAlias) const {
  for (const auto& n : Items) {
    if (n.Kind == nkField && !n.Table.empty() && SameSQLName(n.Table, TableAlias)) return true;
    if (n.Kind == nkStatement && n.Statement && n.Statement->HasTableAlias(TableAlias)) return true;
  }
  return false;
}

bool TSQLExpression::NodeIsAggregate(const TSQLExpressionNode& N) const {
  if (N.Kind == nkFunction) {
    const String name = AsciiLower(N.Name);
    if (name == u"sum" || name == u"max" || name == u"min" || name == u"avg" || name == u"count" ||
        name == u"list" || name == u"listagg")
      return true;
  }
  // A nested statement answers for itself, and its left operand, if it has one, is not examined
  // here.
  if (N.Kind == nkStatement) return N.Statement && N.Statement->HasAggregates();
  // Recursion goes only as deep as the tree, which CreateTree has limited.
  for (int32_t c = 0; c < N.ChildCount(); ++c)
    if (NodeIsAggregate(*N.Child(c))) return true;
  return false;
}

bool TSQLExpression::IsAggregate() const {
  return Node && NodeIsAggregate(*Node);
}

void TSQLExpression::SetSourceResolver(ISQLSourceResolver* Resolver) {
  // A cached evaluator may have used the former resolver, so it is dropped when the resolver
  // really changes.
  if (FResolver != Resolver) FEvaluator.reset();
  FResolver = Resolver;
}

ISQLSourceResolver* TSQLExpression::SourceResolver() const {
  return FResolver ? FResolver : TSQLObject::SourceResolver();
}

ISQLExpressionEvaluator& TSQLExpression::Evaluator() {
  // Created on first use and kept until Clear, CreateTree, ResetEvaluation or a change of resolver
  // drops it. The result is dereferenced at once, so the hook must supply an evaluator.
  if (!FEvaluator) FEvaluator = SQLExecutionHooks().CreateEvaluator(*this);
  return *FEvaluator;
}

void TSQLExpression::ResetEvaluation() {
  FEvaluator.reset();
}

void TSQLExpression::Calc(Variant& Res) {
  Evaluator().Calc(Res);
}

TFieldType TSQLExpression::DataType() {
  return Evaluator().DataType();
}

int32_t TSQLExpression::Size() {
  return Evaluator().Size();
}

TSQLTable* TSQLExpression::QueryTable(const TSQLExpressionNode& N) {
  if (N.Kind != nkField && N.Kind != nkFunction) return nullptr;
  if (ISQLSourceResolver* r = SourceResolver()) {
    // With a resolver present its answer is final, even if it is null; the alias search below is
    // used only without one.
    return r->QueryTable(N);
  }
  if (!N.Table.empty())
    if (TSQLStatement* st = Statement()) return st->TableByAlias(N.Table);
  return nullptr;
}

TDMTable* TSQLExpression::DMTable(const TSQLExpressionNode& N) {
  // Without a schema there is nothing to look up, so the table search is not even started. DMField
  // relies on the null returned here.
  if (N.Kind != nkField || !DMSchema()) return nullptr;
  TSQLTable* t = QueryTable(N);
  return t ? SQLExecutionHooks().TableDMTable(*t) : nullptr;
}

TDMField* TSQLExpression::DMField(const TSQLExpressionNode& N) {
  TDMTable* t = DMTable(N);
  return t ? SQLExecutionHooks().FindDMField(*t, N.Name) : nullptr;
}

bool TSQLExpression::IsParentCorrelated() const {
  for (const auto& n : Items)
    if (n.Kind == nkStatement && n.Statement && n.Statement->IsParentCorrelated()) return true;
  return false;
}

bool TSQLExpression::IsSelfCorrelated() const {
  for (const auto& n : Items)
    if (n.Kind == nkStatement && n.Statement && n.Statement->IsParentCorrelated()) return true;
  return false;
}

// Both the table and the field name must match. Only names are changed in place, so the order of
// Items and the tree links stay valid. Nested statements are searched as well.
void TSQLExpression::ReplaceField(const String& SourceTableName, const String& SourceFieldName,
                                  const String& DestTableName, const String& DestFieldName) {
  for (auto& n : Items) {
    if (n.Kind == nkStatement && n.Statement) {
      n.Statement->ReplaceField(SourceTableName, SourceFieldName, DestTableName, DestFieldName);
    } else if (n.Kind == nkField && SameSQLName(n.Table, SourceTableName) &&
               SameSQLName(n.Name, SourceFieldName)) {
      n.Table = DestTableName;
      n.Name = DestFieldName;
    }
  }
}

void TSQLExpression::AppendCondition(const String& Condition, TSQLExOperation Op,
                                     const Char* OpName) {
  if (!Node) {
    // With no tree there is nothing to join, so the condition becomes the whole expression and Op
    // is not used.
    SetSimpleValue(Condition);
    return;
  }
  // Needed before nodes are added at the end. A list that CreateTree turned into a bracket around
  // a sub-query would otherwise meet its old bracket node on the next build and be written with
  // double brackets.
  Compact();
  // AND binds tighter than OR, so the old condition needs brackets in the text. Adding `c = 3` to
  // `a = 1 or b = 2` gives `(a = 1 or b = 2) and c = 3`. In postfix form a bracket node simply
  // follows its content.
  if (Op == eoAnd && Node->Kind == nkOperation && Node->Operation == eoOr) {
    TSQLExpressionNode br;
    br.Expression = this;
    br.Kind = nkBracket;
    Items.push_back(std::move(br));
  }
  TSQLExpression cond(FParent);
  // The temporary expression has to parse by the same dialect rules as this one.
  cond.FRootDialect = Dialect();
  cond.ParseString(Condition);
  if (!cond.Node) throw ESQLException(u"Expression expected");
  cond.Compact();
  // The condition's nodes and the statements below them now belong here.
  for (auto& n : cond.Items) {
    n.Expression = this;
    if (n.Statement) n.Statement->Reattach(this);
    Items.push_back(std::move(n));
  }
  TSQLExpressionNode op;
  op.Expression = this;
  op.Kind = nkOperation;
  op.Operation = Op;
  op.Name = OpName;
  // The operator goes last, after both operands, and thereby becomes the new root. CreateTree must
  // follow, because push_back may have moved the nodes that Node and the links refer to.
  Items.push_back(std::move(op));
  CreateTree();
}

void TSQLExpression::AddAndCondition(const String& Condition) {
  AppendCondition(Condition, eoAnd, u"and");
}

void TSQLExpression::AddOrCondition(const String& Condition) {
  AppendCondition(Condition, eoOr, u"or");
}

// ANode must be a node in this expression's Items and part of its tree. Without a parent it is
// taken as the root, and the whole expression is cleared.
void TSQLExpression::DeleteNode(TSQLExpressionNode* ANode) {
  if (!ANode || !Node) return;
  TSQLExpressionNode* parent = ANode->Parent();
  if (!parent) {
    Clear();
    return;
  }
  // Taken as indexes because Rebuild moves the nodes and the pointers do not survive it.
  const int32_t del = NodeIndex(ANode);
  const int32_t par = NodeIndex(parent);
  const bool collapse = parent->Kind == nkOperation && IsBinaryForDelete(parent->Operation);
  // Post-order over the tree without the deleted node; a binary parent gives way
  // to its remaining operand, a call or list loses one argument.
  std::vector<int32_t> order;
  struct Frame {
    int32_t node;
    int32_t next;
  };
  std::vector<Frame> st{{NodeIndex(Node), 0}};
  while (!st.empty()) {
    Frame& f = st.back();
    const TSQLExpressionNode& n = Items[size_t(f.node)];
    if (f.next < n.FChildCount) {
      const int32_t c = FChildren[size_t(n.FFirstChild + f.next++)];
      // Skipping the node here leaves out everything below it too. Deleting `a = 1` from `a = 1
      // and b = 2` also drops the AND, and `b = 2` becomes the root.
      if (c != del) st.push_back({c, 0});
    } else {
      if (!(f.node == par && collapse)) order.push_back(f.node);
      st.pop_back();
    }
  }
  // FChildCount still includes the deleted argument, hence the minus one. The count must be right
  // before Rebuild, which uses it to decide on the bracket node, and CreateTree, which reads that
  // many arguments.
  if (IsCallOrList(*parent)) parent->ParamCount = std::max(0, parent->FChildCount - 1);
  Rebuild(order);
}

void TSQLExpression::GetWarnings() {
  SQLExecutionHooks().CheckExpression(*this);
}

// --- TSQLStatement: the walks over a statement's expressions --------------------

bool TSQLStatement::HasAggregates() {
  if (IsAggregate()) return true;
  TSQLExpressionArray list;
  // Collects the expressions of nested statements as well, so an aggregate is found at any level
  // below this statement.
  AddAllExpressions(list);
  for (TSQLExpression* e : list)
    if (e->IsAggregate()) return true;
  return false;
}

void TSQLStatement::GetAllUsedTables(std::vector<String>& L) {
  // Only this statement's own expressions are visited; each of them passes the call on to the
  // statements in its nodes, which come back here. The other walks below work the same way.
  for (TSQLExpression* e : GetAllExpressions()) e->GetAllUsedTables(L);
}

void TSQLStatement::GetAllUsedFields(std::vector<String>& L) {
  for (TSQLExpression* e : GetAllExpressions()) e->GetAllUsedFields(L);
}

void TSQLStatement::GetAllParams(TSQLParams& L) {
  for (TSQLExpression* e : GetAllExpressions()) e->GetAllParams(L);
}

void TSQLStatement::ReplaceField(const String& SourceTableName, const String& SourceFieldName,
                                 const String& DestTableName, const String& DestFieldName) {
  for (TSQLExpression* e : GetAllExpressions())
    e->ReplaceField(SourceTableName, SourceFieldName, DestTableName, DestFieldName);
}

bool TSQLStatement::HasTableAlias(const String& TableAlias) {
  for (TSQLExpression* e : GetAllExpressions())
    if (e->HasTableAlias(TableAlias)) return true;
  return false;
}

bool TSQLStatement::IsParentCorrelated() {
  for (TSQLExpression* e : GetAllExpressions())
    if (e->IsParentCorrelated()) return true;
  return false;
}

void TSQLStatement::GetWarnings() {
  for (TSQLExpression* e : GetAllExpressions()) e->GetWarnings();
}

}  // namespace ht
