/*
 * Parses the statements of a script into a tree of statement objects and runs that tree directly.
 * ParseStatement picks a class by the current token, and that class's Parse reads the rest from
 * the shared tokenizer, calling back into ParseStatement for nested bodies. Running is recursive
 * too: Run returns a TScriptExitResult, and break, continue, exit and a bare raise travel upward
 * as that value until a loop, a try or the caller takes them. Exceptions carry raised objects,
 * while the parser's FHalt flag ends loops and sequences without a special result. The inline if
 * and case yield a value through Calc instead of Run.
 */
#include "script/script_statements.h"

#include "script/script_expression.h"
#include "script/script_objects.h"
#include "script/script_parser.h"

namespace ht {

using enum TExOperation;

namespace {

TScriptTokenizer& Tok(THtScriptParser* p) {
  return *p->Tokenizer;
}

// Empty is tested first, so the last token left in a tokenizer that has run out is not taken for a
// current one.
bool IsReserved(const TScriptTokenizer& tk, TReservedType r) {
  return !tk.Empty && tk.Token.TokenType == ttReserved && tk.Token.ReservedType == r;
}

// Skips the current token when it is the reserved word r; else the error message.
void Expect(THtScriptParser* p, TReservedType r, const char16_t* message) {
  TScriptTokenizer& tk = Tok(p);
  // On a mismatch the token stays where it is. Where RaiseTokenizerError returns, the caller goes
  // on parsing from that same token.
  if (!IsReserved(tk, r)) {
    tk.RaiseTokenizerError(message);
    return;
  }
  tk.NextNonSpace();
}

// Used to check that a break or continue has a loop among its parents. A new loop class has to be
// added here, or break inside it is reported as misplaced.
bool IsLoop(const TScriptStatement* s) {
  return s->SType == stFor || s->SType == stWhile || s->SType == stRepeat;
}

// The statement result after a loop: break and continue end there.
TScriptExitResult LoopResult(TScriptExitResult r) {
  // erExit and erRaise pass through unchanged, since they concern the function or an enclosing try
  // and not the loop.
  return r == erBreak || r == erContinue ? erNormal : r;
}

// Decides after a round whether the loop may start another. A normal end and continue go on;
// break, exit and raise stop it. The halt flag is read after Step, so a halt set during the body
// or by Step itself takes effect before the next round.
bool Continues(THtScriptParser* p, TScriptExitResult r) {
  if (r != erNormal && r != erContinue) return false;
  p->Step();  // every round of a loop counts, even one that evaluates nothing
  return !p->FHalt;
}

bool AsCondition(TScriptExpression& e) {
  return e.Calc().AsBoolean();
}

}  // namespace

TScriptStatement::~TScriptStatement() = default;

// Records where the statement begins. It has to run before the first NextNonSpace of a Parse
// method, because it reads the current token.
void TScriptStatement::Begin() {
  StartPos = Tok(fParser).Token.StartPos;
  Line = Tok(fParser).Token.Line;
}

std::unique_ptr<TScriptExpression> TScriptStatement::NewExpression() {
  return fParser->NewExpression();
}

bool TScriptStatement::Halted() const {
  return fParser->FHalt;
}

// ---------------------------------------------------------------------------
// The statement parser

TStatementPtr ParseStatement(THtScriptParser* parser, TScriptStatement* parent) {
  // Returns null when there is nothing to run: at the end of the text, at a delimiter, at "end",
  // after a const section, or after an unexpected token. The delimiter and "end" are left for the
  // caller to consume, while an unexpected token is skipped so that a calling loop moves forward.
  TScriptTokenizer& tk = Tok(parser);
  if (tk.Empty) return nullptr;
  // The guard lives until this function returns, so it also covers the nested statements that
  // Parse reads through further calls of ParseStatement.
  THtScriptParser::NestingGuard guard(parser);
  // A reference to the tokenizer's current token, not a copy. Text needed for a message has to be
  // taken before NextNonSpace moves on.
  const TScriptToken& t = tk.Token;
  TStatementPtr st;
  if (t.TokenType == ttReserved) {
    switch (t.ReservedType) {
      case rtBegin: {
        tk.NextNonSpace();
        // The block is parsed here and returned directly, because its closing "end" must be
        // consumed after the sequence stops in front of it.
        auto seq = std::make_unique<TScriptStatementSequence>(parser, parent);
        seq->Parse();
        if (!IsReserved(tk, rtEnd))
          tk.RaiseTokenizerError(u"end expected but '" +
                                 (tk.Empty ? String() : tk.Token.OriginalName) + u"' found");
        else
          tk.NextNonSpace();
        return seq;
      }
      case rtBreak:
      case rtContinue:
      case rtExit:
        st = std::make_unique<TFlowControlStatement>(parser, parent);
        break;
      case rtCase:
        st = std::make_unique<TCaseStatement>(parser, parent);
        break;
      case rtConst:
        parser->ParseConstSection();
        return nullptr;
      case rtEnd:
        return nullptr;
      case rtFor:
      case rtParallel:
        st = std::make_unique<TForStatement>(parser, parent);
        break;
      // A statement that opens with a function or procedure keyword is read as an expression, so
      // it goes through the same class as assignments and calls.
      case rtFunc:
      case rtProc:
        st = std::make_unique<TAssignStatement>(parser, parent);
        break;
      case rtIf:
        st = std::make_unique<TIfStatement>(parser, parent);
        break;
      case rtTry:
        st = std::make_unique<TTryExceptStatement>(parser, parent);
        break;
      case rtRaise:
        st = std::make_unique<TRaiseStatement>(parser, parent);
        break;
      case rtWhile:
        st = std::make_unique<TWhileStatement>(parser, parent);
        break;
      case rtRepeat:
        st = std::make_unique<TRepeatStatement>(parser, parent);
        break;
      default:
        tk.RaiseTokenizerError(u"Unexpected token " + t.OriginalName);
        tk.NextNonSpace();
        return nullptr;
    }
  } else if (t.TokenType == ttDelimiter) {
    return nullptr;
  } else if (t.TokenType == ttVar || t.TokenType == ttFunc) {
    st = std::make_unique<TAssignStatement>(parser, parent);
  } else {
    String text = t.OriginalName;
    if (t.TokenType != ttVarType && t.TokenType != ttBoolValue && t.TokenType != ttBoolOp) {
      // The message quotes the source text of the token. Positions count from 1 and include both
      // ends: StartPos 5 and EndPos 7 give substr(4, 3). If the positions don't fit the text, the
      // token's Name is used.
      const String& s = tk.Text();
      text = t.StartPos >= 1 && t.EndPos >= t.StartPos && size_t(t.EndPos) <= s.size()
                 ? s.substr(size_t(t.StartPos - 1), size_t(t.EndPos - t.StartPos + 1))
                 : t.Name;
    }
    tk.RaiseTokenizerError(u"Unexpected token " + text);
    tk.NextNonSpace();
    return nullptr;
  }
  st->Parse();
  return st;
}

// ---------------------------------------------------------------------------
// Sequence

void TScriptStatementSequence::Parse() {
  Begin();
  TScriptTokenizer& tk = Tok(fParser);
  while (!tk.Empty) {
    // A null result adds nothing to List, so empty statements and const sections leave no entry to
    // run.
    if (TStatementPtr s = ParseStatement(fParser, this)) List.push_back(std::move(s));
    if (tk.Empty) break;
    const TScriptTokenType T = tk.Token.TokenType;
    if (T == ttDelimiter || T == ttComment || T == ttSpace) tk.NextNonSpace();
    if (tk.Empty) break;
    // The closing word is left in place, because the owner decides which one it accepts: "end" for
    // a block, "until" for repeat, "except" or "finally" for try.
    if (tk.Token.TokenType == ttReserved) {
      const TReservedType r = tk.Token.ReservedType;
      if (r == rtEnd || r == rtExcept || r == rtFinally || r == rtUntil) break;
    }
  }
  // The last position before the closing word: if that word starts at 20, EndPos is 19. Without a
  // closing word the sequence reaches to the end of the text.
  EndPos = tk.Empty ? int32_t(tk.Text().size()) : tk.Token.StartPos - 1;
}

TScriptExitResult TScriptStatementSequence::Run() {
  TScriptExitResult r = erNormal;
  for (const auto& s : List) {
    r = s->Run();
    // The first result other than erNormal skips the remaining statements. On a halt the result
    // may still be erNormal, so callers that would go on have to test FHalt themselves.
    if (r != erNormal || fParser->FHalt) return r;
  }
  return r;
}

void TScriptStatementSequence::Compile() {
  for (const auto& s : List) s->Compile();
}

// ---------------------------------------------------------------------------
// Assignment and call

TAssignStatement::~TAssignStatement() = default;

void TAssignStatement::Parse() {
  Begin();
  TScriptTokenizer& tk = Tok(fParser);
  Left = NewExpression();
  // Without an assignment token the statement is a plain expression, such as a call, and Right
  // stays null. Run and Compile use that to tell the two forms apart.
  if (tk.Empty || tk.Token.TokenType != ttAssign) return;
  const String& n = tk.Token.Name;
  // The first character of the token's Name selects the combined operation. An empty Name means
  // plain assignment, and a first character other than plus, minus or star gives eoDiv.
  Operation = n.empty()      ? eoNone
              : n[0] == u'+' ? eoPlus
              : n[0] == u'-' ? eoMinus
              : n[0] == u'*' ? eoMul
                             : eoDiv;
  tk.NextNonSpace();
  Right = NewExpression();
  if (!tk.Empty) {
    const TScriptTokenType T = tk.Token.TokenType;
    if (T != ttReserved && T != ttDelimiter && T != ttComment && T != ttSpace)
      tk.RaiseTokenizerError(u"; expected but " + tk.Token.OriginalName + u" found");
  }
}

TScriptExitResult TAssignStatement::Run() {
  // The right side is calculated first and handed to the left expression, whose own Calc then does
  // the store. In "a[i] := f()" the call of f therefore comes before i is read, and a change f
  // makes to i decides which element is written.
  if (Right) {
    Left->AssignVar = Right->Calc();
    Left->fIsAssign = true;
    Left->fAssignOperation = Operation;
  }
  Left->Calc();
  return erNormal;
}

void TAssignStatement::Compile() {
  if (Right) Right->Compile();
  Left->Compile();
}

// ---------------------------------------------------------------------------
// if, inline if, while, repeat

TIfStatement::~TIfStatement() = default;

void TIfStatement::Parse() {
  Begin();
  TScriptTokenizer& tk = Tok(fParser);
  tk.NextNonSpace();
  Condition = NewExpression();
  Expect(fParser, rtThen, u"then expected");
  // StThen is null for an empty branch, as in "if a then ;", and Run treats that as a normal end.
  StThen = ParseStatement(fParser, this);
  if (tk.Empty) return;
  // A semicolon ends the whole if, so an "else" after it is not taken here. In a case branch such
  // as "1: if a then b; else c" the else is left to the case statement.
  if (tk.Token.TokenType == ttDelimiter) {
    tk.NextNonSpace();
    return;
  }
  if (IsReserved(tk, rtElse)) {
    tk.NextNonSpace();
    StElse = ParseStatement(fParser, this);
    if (!tk.Empty && tk.Token.TokenType == ttDelimiter) tk.NextNonSpace();
  }
}

TScriptExitResult TIfStatement::Run() {
  // After a halt the condition is not evaluated either, so its calls have no further effects.
  if (Halted()) return erNormal;
  if (AsCondition(*Condition)) return StThen ? StThen->Run() : erNormal;
  return StElse ? StElse->Run() : erNormal;
}

void TIfStatement::Compile() {
  Condition->Compile();
  if (StThen) StThen->Compile();
  if (StElse) StElse->Compile();
}

TTernaryStatement::~TTernaryStatement() = default;

// Unlike the if statement, this form has to yield a value, so both "then" and "else" are expected
// and both branches are expressions.
void TTernaryStatement::Parse() {
  Begin();
  TScriptTokenizer& tk = Tok(fParser);
  tk.NextNonSpace();
  Condition = NewExpression();
  Expect(fParser, rtThen, u"then expected");
  StThen = NewExpression();
  Expect(fParser, rtElse, u"else expected");
  StElse = NewExpression();
}

void TTernaryStatement::Calc(TExVariable& res) {
  // One branch is evaluated and the other is left alone, so "if n = 0 then 0 else 10 div n" does
  // not divide when n is 0.
  res.SetValue(AsCondition(*Condition) ? StThen->Calc() : StElse->Calc());
}

void TTernaryStatement::Compile() {
  Condition->Compile();
  StThen->Compile();
  StElse->Compile();
}

TWhileStatement::~TWhileStatement() = default;

void TWhileStatement::Parse() {
  Begin();
  Tok(fParser).NextNonSpace();
  Condition = NewExpression();
  Expect(fParser, rtDo, u"do expected");
  Loop = ParseStatement(fParser, this);
}

TScriptExitResult TWhileStatement::Run() {
  TScriptExitResult r = erNormal;
  while (!Halted() && AsCondition(*Condition)) {
    r = Loop ? Loop->Run() : erNormal;
    if (!Continues(fParser, r)) break;
  }
  // When the condition turns false, r still holds the result of the last round. If that round
  // ended with continue, LoopResult keeps erContinue from reaching an outer loop.
  return LoopResult(r);
}

void TWhileStatement::Compile() {
  Condition->Compile();
  if (Loop) Loop->Compile();
}

TRepeatStatement::~TRepeatStatement() = default;

void TRepeatStatement::Parse() {
  Begin();
  TScriptTokenizer& tk = Tok(fParser);
  tk.NextNonSpace();
  Loop = std::make_unique<TScriptStatementSequence>(fParser, this);
  // The sequence stops in front of "until", so several statements can stand in the body without
  // begin and end.
  Loop->Parse();
  Expect(fParser, rtUntil, u"until expected");
  Condition = NewExpression();
}

TScriptExitResult TRepeatStatement::Run() {
  TScriptExitResult r;
  // The body runs once before the condition is looked at. A continue still reaches the condition,
  // while break, exit, raise or a halt leave without evaluating it.
  do {
    r = Loop->Run();
    if (!Continues(fParser, r)) break;
  } while (!AsCondition(*Condition));
  return LoopResult(r);
}

void TRepeatStatement::Compile() {
  Loop->Compile();
  Condition->Compile();
}

// ---------------------------------------------------------------------------
// for

TForStatement::~TForStatement() = default;

void TForStatement::Parse() {
  Begin();
  TScriptTokenizer& tk = Tok(fParser);
  if (IsReserved(tk, rtParallel)) {
    IsParallel = true;
    tk.NextNonSpace();
  }
  tk.NextNonSpace();  // for
  bool declared = false;
  if (IsReserved(tk, rtVar)) {
    declared = true;
    tk.NextNonSpace();
  }
  if (tk.Empty || tk.Token.TokenType != ttVar) {
    tk.RaiseTokenizerError(u"Variable expected");
    return;
  }
  const String name = tk.Token.OriginalName;
  // Decides whether an unknown loop variable may be created on first use. With
  // soRequireVarDeclaration set, it has to exist already or be declared in the loop header with
  // var.
  const bool require = fParser->fOptions.contains(soRequireVarDeclaration);
  TScriptFunc* fn = fParser->LocalFunc;
  // Inside a function the search goes from its local variables to the program's variables. A new
  // local is added if neither has the name and the loop may create one. Outside a function the
  // program's variables are the sole place.
  if (fn && fn->LocalVars) {
    LoopVar =
        declared ? fn->LocalVars->GetVariable(name, true) : fn->LocalVars->GetVariable(name, false);
    if (!LoopVar) LoopVar = fParser->Vars.GetVariable(name, false);
    if (!LoopVar && (declared || !require)) LoopVar = fn->LocalVars->AddLocalVariable(name, 0);
  } else {
    LoopVar = fParser->Vars.GetVariable(name, declared || !require);
  }
  tk.NextNonSpace();
  if (!LoopVar) {
    tk.RaiseTokenizerError(u"Variable '" + name + u"' not declared");
    // After the error is reported, the variable is requested from the program's list, because the
    // lines below use LoopVar to go on parsing the header.
    LoopVar = fParser->Vars.GetVariable(name, true);
  }
  if (declared && !tk.Empty && tk.Token.TokenType == ttTypePref) {
    tk.NextNonSpace();
    LoopVar->SetDataType(TypeCodeFromName(tk.Token.Name));
    tk.NextNonSpace();
  }
  if (!tk.Empty && tk.Token.TokenType == ttAssign) {
    // Applied after a type written in the header, so for a counting loop this code replaces it.
    // The written type stays in effect for the "in" form.
    if (declared) LoopVar->SetDataType(3);
    tk.NextNonSpace();
    FromValue = NewExpression();
    // A constant start value is calculated once here and its expression dropped. For "for i := 1
    // to 10" ConstFromValue is 1 and FromValue is null, which is how Run knows to take the stored
    // number.
    if (FromValue->IsConstant()) {
      ConstFromValue = FromValue->Calc().AsInteger();
      FromValue.reset();
    }
    if (IsReserved(tk, rtTo) || IsReserved(tk, rtDownto)) {
      IsDownto = tk.Token.ReservedType == rtDownto;
      tk.NextNonSpace();
    } else {
      tk.RaiseTokenizerError(u"to expected");
    }
    ToValue = NewExpression();
  } else if (!tk.Empty && tk.Token.Name == u"in") {
    tk.NextNonSpace();
    FromValue = NewExpression();
    IsIn = true;
    if (!tk.Empty && tk.Token.Name == u"index") {
      tk.NextNonSpace();
      if (tk.Empty || tk.Token.TokenType != ttVar) {
        tk.RaiseTokenizerError(u"Variable expected");
      } else {
        IndexVar = fn && fn->LocalVars ? fn->LocalVars->GetVariable(tk.Token.OriginalName, true)
                                       : fParser->FindVariable(tk.Token.OriginalName, true);
        if (IndexVar) IndexVar->SetDataType(3);
        tk.NextNonSpace();
      }
    }
  } else {
    tk.RaiseTokenizerError(u":= expected.");
  }
  Expect(fParser, rtDo, u"do expected");
  Loop = ParseStatement(fParser, this);
}

TScriptExitResult TForStatement::Run() {
  if (IsIn) return RunIn();
  // Both bounds are evaluated once, before the first round, so changes the body makes to variables
  // used in them do not alter the number of rounds.
  int32_t from = FromValue ? FromValue->Calc().AsInteger() : ConstFromValue;
  int32_t to = ToValue->Calc().AsInteger();
  if (IsParallel) return erNormal;
  TScriptExitResult r = erNormal;
  if (!IsDownto) {
    // An empty range leaves the loop variable with the value it had before.
    if (to < from) return erNormal;
    LoopVar->ClearObject();
    LoopVar->FValue = Variant(from);
    // The number of rounds is fixed up front in 64 bits: from 1 to 3 gives 3, and the full 32-bit
    // range still fits. A loop ending at the largest Integer stops by this count, not by comparing
    // the variable with the bound.
    for (int64_t pass = int64_t(to) - from + 1; pass > 0; --pass) {
      r = Loop ? Loop->Run() : erNormal;
      if (!Continues(fParser, r)) break;
      // The variable is read back before adding 1, so an assignment in the body carries into the
      // next round, though the count of rounds stays. After a full run from 1 to 3 with an
      // untouched variable it holds 4. The unsigned addition wraps at the largest Integer instead
      // of overflowing.
      const int32_t v = LoopVar->FValue.AsInteger();
      LoopVar->FValue = Variant(int32_t(uint32_t(v) + 1u));
    }
  } else {
    if (to > from) return erNormal;
    LoopVar->ClearObject();
    LoopVar->FValue = Variant(from);
    // Here the counter v is kept apart from the variable, which is rewritten at the start of a
    // round; assignments in the body do not carry over. From 3 downto 1 it ends at 1. The 64-bit
    // counter can step below the smallest Integer, so the comparison still ends the loop.
    for (int64_t v = from; v >= to; --v) {
      LoopVar->FValue = Variant(int32_t(v));
      r = Loop ? Loop->Run() : erNormal;
      if (!Continues(fParser, r)) break;
    }
  }
  return LoopResult(r);
}

TScriptExitResult TForStatement::RunIn() {
  // The collection is evaluated once and held for the whole loop, which also keeps the string
  // reference taken further down valid.
  const Variant coll = FromValue->Calc();
  TScriptExitResult r = erNormal;
  if (coll.IsArray() && !IsRangeVariant(coll)) {
    const int32_t lo = coll.ArrayLowBound(), hi = coll.ArrayHighBound();
    for (int64_t i = lo; i <= hi; ++i) {
      // The upper bound is read again before an element is fetched, so an array that has become
      // shorter ends the loop instead of being read past its end. Elements beyond the original hi
      // are not visited.
      if (i > coll.ArrayHighBound()) break;
      LoopVar->FValue = coll.ArrayGet(int32_t(i));
      // For arrays the index variable receives the real array index, so it starts at the array's
      // low bound.
      if (IndexVar) IndexVar->FValue = Variant(int32_t(i));
      r = Loop ? Loop->Run() : erNormal;
      if (!Continues(fParser, r)) break;
    }
    return LoopResult(r);
  }
  if (coll.VarType() == varObject) {
    const ReflectObject obj = VariantToObject(coll);
    std::unique_ptr<THtScriptEnumerator> en = CreateEnumerator(obj);
    // The code depends on RaiseScriptError not returning, since en is used right after it without
    // a further test.
    if (!en)
      fParser->RaiseScriptError(u"No enumerator found for class " + ScriptClassName(fParser, obj));
    int32_t pass = 0;
    // Next comes before GetCurrent, also for the first element, so an empty collection runs no
    // round. The index counts from 0 here.
    while (en->Next()) {
      en->GetCurrent(LoopVar->FValue);
      if (IndexVar) IndexVar->FValue = Variant(pass);
      ++pass;
      r = Loop ? Loop->Run() : erNormal;
      if (!Continues(fParser, r)) break;
    }
    return LoopResult(r);
  }
  if (coll.IsString()) {
    const String& s = coll.StringRef();
    // A string is walked one String element at a time, with the index counting from 1: "ab" gives
    // "a" with 1 and "b" with 2.
    for (size_t i = 0; i < s.size(); ++i) {
      LoopVar->FValue = Variant(String(1, s[i]));
      if (IndexVar) IndexVar->FValue = Variant(int32_t(i + 1));
      r = Loop ? Loop->Run() : erNormal;
      if (!Continues(fParser, r)) break;
    }
    return LoopResult(r);
  }
  fParser->RaiseScriptError(u"No enumerator found for simple type " +
                            IntToStr(ScriptVarType(coll)));
}

void TForStatement::Compile() {
  // FromValue is null after a constant start was folded, and ToValue is null for the "in" form.
  if (FromValue) FromValue->Compile();
  if (ToValue) ToValue->Compile();
  if (Loop) Loop->Compile();
}

// ---------------------------------------------------------------------------
// case

namespace {

// A label matches an equal selector; a range label ("1..5", "'a'..'f") matches
// every selector within its bounds.
bool LabelMatches(const Variant& selector, const Variant& label) {
  // A string selector fits a range if it has exactly one character with a code inside the bounds:
  // for 'a'..'f' the selector "c" matches and "cd" does not. Numbers are compared without
  // rounding, so 5.5 lies outside 1..5. Other kinds of values don't match a range.
  if (IsRangeVariant(label) && !IsRangeVariant(selector)) {
    int64_t lo = 0, hi = 0;
    RangeBounds(label, lo, hi);
    if (selector.IsString()) {
      const String& s = selector.StringRef();
      return s.size() == 1 && lo <= s[0] && s[0] <= hi;
    }
    if (!selector.IsNumeric()) return false;
    return VarGreaterEqual(selector, Variant(lo)) && VarLessEqual(selector, Variant(hi));
  }
  // Ranges and arrays are compared as whole values here, so a range selector matches an identical
  // range label and not a number inside it.
  if (IsRangeVariant(selector) || selector.IsArray() || label.IsArray())
    return Variant::Identical(selector, label);
  // Null matches just Null; a Null on one side alone is settled here, before the general
  // comparison.
  if (selector.IsNull() != label.IsNull()) return false;
  return VarEquals(selector, label);
}

}  // namespace

TCaseStatement::~TCaseStatement() = default;

void TCaseStatement::Parse() {
  Begin();
  TScriptTokenizer& tk = Tok(fParser);
  tk.NextNonSpace();
  Selector = NewExpression();
  Expect(fParser, rtOf, u"of expected");
  while (!tk.Empty) {
    if (IsReserved(tk, rtEnd)) break;
    if (IsReserved(tk, rtElse)) {
      tk.NextNonSpace();
      ElseItem = ParseStatement(fParser, this);
      if (!tk.Empty && !IsReserved(tk, rtEnd) && tk.Token.TokenType != ttDelimiter) {
        tk.RaiseTokenizerError(u"end expected but '" + tk.Token.OriginalName + u"' found");
        tk.NextNonSpace();
      }
      continue;
    }
    if (tk.Token.TokenType == ttReserved) {
      // A label cannot start with any other reserved word.
      tk.RaiseTokenizerError(u"Expression expected");
      tk.NextNonSpace();
      continue;
    }
    Entry entry;
    // Collects the labels of one branch: a comma leads to the next label and a colon ends the
    // list. "1, 3..5: s" gives two labels sharing one statement.
    for (;;) {
      auto label = NewExpression();
      if (label->Empty()) {
        tk.RaiseTokenizerError(u"Expression expected");
        // A token is skipped after an empty label, so that the outer loop does not meet the same
        // token again.
        if (!tk.Empty) tk.NextNonSpace();
        break;
      }
      entry.Labels.push_back(std::move(label));
      if (tk.Empty) break;
      if (tk.Token.TokenType == ttParamdiv) {
        tk.NextNonSpace();
        continue;
      }
      if (tk.Token.TokenType == ttTypePref) {
        tk.NextNonSpace();
        break;
      }
      tk.RaiseTokenizerError(u": expected");
      tk.NextNonSpace();
    }
    entry.Statement = ParseStatement(fParser, this);
    Cases.push_back(std::move(entry));
    if (!tk.Empty && tk.Token.TokenType == ttDelimiter) tk.NextNonSpace();
  }
  if (tk.Empty)
    tk.RaiseTokenizerError(u"end expected but '' found");
  else
    tk.NextNonSpace();
}

TScriptExitResult TCaseStatement::Run() {
  const Variant sel = Selector->Calc();
  // Labels are evaluated while the statement runs, in the order written, and evaluation stops at
  // the first match. If two branches list the same value, the earlier one runs. A matching branch
  // without a statement ends normally and does not fall to the else part.
  for (const Entry& e : Cases)
    for (const auto& label : e.Labels)
      if (LabelMatches(sel, label->Calc())) return e.Statement ? e.Statement->Run() : erNormal;
  return ElseItem ? ElseItem->Run() : erNormal;
}

void TCaseStatement::Compile() {
  Selector->Compile();
  for (const Entry& e : Cases) {
    for (const auto& l : e.Labels) l->Compile();
    if (e.Statement) e.Statement->Compile();
  }
  if (ElseItem) ElseItem->Compile();
}

TExCaseStatement::~TExCaseStatement() = default;

void TExCaseStatement::Parse() {
  Begin();
  TScriptTokenizer& tk = Tok(fParser);
  tk.NextNonSpace();
  Selector = NewExpression();
  Expect(fParser, rtOf, u"of expected");
  for (;;) {
    // Errors in the structure of the inline form go to RaiseFatalError, while the case statement
    // reports and skips tokens to continue.
    if (tk.Empty) {
      tk.RaiseFatalError(u"end expected but '' found");
    }
    if (IsReserved(tk, rtEnd)) break;
    if (IsReserved(tk, rtElse)) {
      tk.NextNonSpace();
      ElseItem = NewExpression();
      if (!tk.Empty && tk.Token.TokenType == ttDelimiter) tk.NextNonSpace();
      continue;
    }
    Pair pair;
    pair.Label = NewExpression();
    if (pair.Label->Empty()) tk.RaiseFatalError(u"Expression expected");
    if (tk.Empty || tk.Token.TokenType != ttTypePref) tk.RaiseFatalError(u": expected");
    tk.NextNonSpace();
    pair.Value = NewExpression();
    if (pair.Value->Empty()) tk.RaiseFatalError(u"Expression expected");
    Cases.push_back(std::move(pair));
    if (!tk.Empty && !IsReserved(tk, rtEnd)) tk.NextNonSpace();
  }
  tk.NextNonSpace();
}

void TExCaseStatement::Calc(TExVariable& res) {
  const Variant sel = Selector->Calc();
  for (const Pair& p : Cases) {
    if (LabelMatches(sel, p.Label->Calc())) {
      res.SetValue(p.Value->Calc());
      return;
    }
  }
  // With no matching label and no else part, res keeps whatever the caller had in it.
  if (ElseItem) res.SetValue(ElseItem->Calc());
}

void TExCaseStatement::Compile() {
  Selector->Compile();
  for (const Pair& p : Cases) {
    p.Label->Compile();
    p.Value->Compile();
  }
  if (ElseItem) ElseItem->Compile();
}

// ---------------------------------------------------------------------------
// break, continue, exit, raise

TFlowControlStatement::~TFlowControlStatement() = default;

void TFlowControlStatement::Parse() {
  Begin();
  TScriptTokenizer& tk = Tok(fParser);
  switch (tk.Token.ReservedType) {
    case rtBreak:
      Kind = erBreak;
      break;
    case rtContinue:
      Kind = erContinue;
      break;
    case rtExit:
      Kind = erExit;
      break;
    default:
      tk.RaiseTokenizerError(u"break/continue/exit expected");
  }
  if (tk.ScriptUnit)
    tk.ScriptUnit->MarkCodeLine(tk.Token.Line, Kind == erExit    ? laExit
                                               : Kind == erBreak ? laBreak
                                                                 : laContinue);
  // Taken before NextNonSpace, because the token then changes; the message about a misplaced break
  // below needs this position.
  EndPos = tk.Token.EndPos;
  tk.NextNonSpace();
  // A bracket right after "exit" holds the function's return value, as in "exit(5)".
  if (Kind == erExit && !tk.Empty && tk.Token.TokenType == ttBracket) ExitExp = NewExpression();
  // A break or continue outside every loop is a fault of the text.
  if (Kind == erBreak || Kind == erContinue) {
    // The search follows the parent links given to the constructors, so it works while the
    // enclosing loop is still being parsed. In tolerant mode the misplaced word is recorded with
    // its position and parsing goes on.
    const TScriptStatement* s = fParent;
    while (s && !IsLoop(s)) s = s->fParent;
    if (!s) {
      if (!fParser->TolerantMode)
        throw EParserError("BREAK/CONTINUE should be used inside loop only");
      fParser->MainUnit->AddWarning(u"BREAK/CONTINUE should be used inside loop only", Line,
                                    StartPos, EndPos, THtWarningType::swtError);
    }
  }
}

TScriptExitResult TFlowControlStatement::Run() {
  if (ExitExp) {
    // "exit(5)" stores 5 in the Result variable first and then returns erExit, so the value is in
    // place when the function ends. Where no such variable can be found, the statement throws.
    TExVariable* result = fParser->FindVariable(u"result", false);
    if (!result) throw EHtScriptException("No Result variable found for exit()");
    result->SetValue(ExitExp->Calc());
  }
  return Kind;
}

void TFlowControlStatement::Compile() {
  if (ExitExp) ExitExp->Compile();
}

TRaiseStatement::~TRaiseStatement() = default;

void TRaiseStatement::Parse() {
  Begin();
  Tok(fParser).NextNonSpace();
  Ex = NewExpression();
}

TScriptExitResult TRaiseStatement::Run() {
  // A raise without an expression creates no exception here. It returns erRaise, and the except
  // part that receives it throws the caught exception again.
  if (Ex->Empty()) return erRaise;
  const Variant v = Ex->Calc();
  const ReflectObject obj = VariantToObject(v);
  throw EScriptRaise(fParser, obj);
}

void TRaiseStatement::Compile() {
  Ex->Compile();
}

// ---------------------------------------------------------------------------
// try

void TTryExceptStatement::Parse() {
  Begin();
  TScriptTokenizer& tk = Tok(fParser);
  tk.NextNonSpace();
  StTry = std::make_unique<TScriptStatementSequence>(fParser, this);
  StTry->Parse();
  if (!IsReserved(tk, rtExcept) && !IsReserved(tk, rtFinally)) {
    tk.RaiseFatalError(u"except of finally expected");
  }
  IsFinally = tk.Token.ReservedType == rtFinally;
  tk.NextNonSpace();
  // Reads the form "on E: SomeClass do". The variable E is looked up or requested here and given
  // the named script class as its type before the handler body is parsed, so the body can refer to
  // its members.
  if (!IsFinally && IsReserved(tk, rtOn)) {
    tk.NextNonSpace();
    ExceptVar = fParser->FindVariable(tk.Token.OriginalName, true, true);
    tk.NextNonSpace();
    if (tk.Empty || tk.Token.TokenType != ttTypePref) tk.RaiseFatalError(u": expected");
    tk.NextNonSpace();
    if (ExceptVar)
      ExceptVar->SetDataType(dtObject, fParser->FindScriptClass(tk.Token.OriginalName));
    tk.NextNonSpace();
    Expect(fParser, rtDo, u"do expected");
  }
  StExcept = std::make_unique<TScriptStatementSequence>(fParser, this);
  StExcept->Parse();
  if (!IsReserved(tk, rtEnd))
    tk.RaiseFatalError(u"end expected but '" + (tk.Empty ? String() : tk.Token.OriginalName) +
                       u"' found");
  tk.NextNonSpace();
}

TScriptExitResult TTryExceptStatement::Run() {
  if (IsFinally) {
    TScriptExitResult r;
    try {
      r = StTry->Run();
    } catch (const Exception&) {
      fParser->FillExceptionInfo();
      StExcept->Run();
      throw;
    }
    const TScriptExitResult f = StExcept->Run();
    // The result of the try part has priority. If it ended normally, an exit, break or raise from
    // the finally part counts; if it ended with exit, a break in the finally part does not replace
    // it.
    if (r == erNormal && (f == erExit || f == erBreak || f == erRaise)) return f;
    return r;
  }
  // Holds the exception beyond the catch block, so the handler can run after that block has ended
  // and a bare raise can still throw the same exception again.
  std::exception_ptr caught;
  ReflectObject errorObject;
  try {
    return StTry->Run();
  } catch (const Exception& e) {
    fParser->FillExceptionInfo();
    caught = std::current_exception();
    errorObject = ScriptErrorObject(fParser, e);
  }
  // The variable is filled before the handler runs, and the current exception is set for the
  // handler's duration and cleared afterwards.
  if (ExceptVar) ExceptVar->FValue = ObjecttoVariant(errorObject);
  fParser->SetCurrentException(caught, errorObject);
  const TScriptExitResult h = StExcept->Run();
  fParser->SetCurrentException(nullptr, {});
  // The rethrow comes after the current exception is cleared. It still works because caught holds
  // its own reference to the exception object.
  if (h == erRaise) std::rethrow_exception(caught);
  if (h == erExit || h == erBreak) return h;
  return erNormal;
}

void TTryExceptStatement::Compile() {
  StTry->Compile();
  StExcept->Compile();
}

}  // namespace ht
