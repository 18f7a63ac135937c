// The statement tree of the script language.
//
// A body is parsed once into statement objects and run any number of times by
// walking the tree. A statement owns its expressions and child statements, never
// the variables it names. Run reports how control leaves the statement: normally,
// by exit, break, continue, or a bare raise that an enclosing except re-raises.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/values/variant.h"
#include "script/script_expression.h"
#include "script/script_values.h"

namespace ht {

class THtScriptParser;

enum TScriptExitResult : uint8_t { erNormal, erExit, erBreak, erContinue, erRaise };

enum TScriptStatementType : uint8_t {
  stSequence,
  stAssign,
  stIf,
  stFor,
  stWhile,
  stRepeat,
  stCase,
  stTry,
  stRaise
};

// "BREAK/CONTINUE should be used inside loop only".
HT_DECLARE_EXCEPTION(EParserError, Exception);

class TScriptStatement {
 public:
  TScriptStatement(TScriptStatementType type, THtScriptParser* parser, TScriptStatement* parent)
      : SType(type), fParser(parser), fParent(parent) {}
  virtual ~TScriptStatement();
  TScriptStatement(const TScriptStatement&) = delete;
  TScriptStatement& operator=(const TScriptStatement&) = delete;

  // Reads the statement from the program's tokenizer, from its first token.
  virtual void Parse() = 0;
  virtual TScriptExitResult Run() { return erExit; }
  // Statements inside expressions (inline if and case) compute a value.
  virtual void Calc(TExVariable& res) { (void)res; }
  // The checking pass: compiles the expressions and child statements.
  virtual void Compile() {}
  // The statement as JavaScript: offset indents its lines, returnVar names the
  // variable holding a function's result (script_jscript.cpp).
  virtual String AsJScript(StringView offset, StringView returnVar) const;
  // The expression of this statement or of one inside it whose item ItemIndex holds
  // the character position (from 1); of several, the last in source order, so the
  // innermost (script_completion.cpp).
  bool FindExpression(int32_t scriptPos, TScriptExpression*& ex, int32_t& itemIndex) const;

  TScriptStatementType SType;
  THtScriptParser* fParser;
  TScriptStatement* fParent;
  int32_t StartPos = 0;
  int32_t EndPos = 0;
  int32_t Line = 0;

 protected:
  void Begin();  // StartPos and Line from the current token
  std::unique_ptr<TScriptExpression> NewExpression();
  bool Halted() const;
};

using TStatementPtr = std::unique_ptr<TScriptStatement>;

// Turns the current token into a statement (none for ";", "end" and the like).
TStatementPtr ParseStatement(THtScriptParser* parser, TScriptStatement* parent);

class TScriptStatementSequence : public TScriptStatement {
 public:
  TScriptStatementSequence(THtScriptParser* p, TScriptStatement* parent)
      : TScriptStatement(stSequence, p, parent) {}
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  std::vector<TStatementPtr> List;
};

class TAssignStatement : public TScriptStatement {
 public:
  TAssignStatement(THtScriptParser* p, TScriptStatement* parent)
      : TScriptStatement(stAssign, p, parent) {}
  ~TAssignStatement() override;
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  std::unique_ptr<TScriptExpression> Left, Right;
  TExOperation Operation = TExOperation::eoNone;  // of a compound assignment
};

class TIfStatement : public TScriptStatement {
 public:
  TIfStatement(THtScriptParser* p, TScriptStatement* parent) : TScriptStatement(stIf, p, parent) {}
  ~TIfStatement() override;
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  std::unique_ptr<TScriptExpression> Condition;
  TStatementPtr StThen, StElse;
};

class TTernaryStatement : public TScriptStatement {
 public:
  TTernaryStatement(THtScriptParser* p, TScriptStatement* parent)
      : TScriptStatement(stIf, p, parent) {}
  ~TTernaryStatement() override;
  void Parse() override;
  void Calc(TExVariable& res) override;
  void Compile() override;
  std::unique_ptr<TScriptExpression> Condition, StThen, StElse;
};

class TWhileStatement : public TScriptStatement {
 public:
  TWhileStatement(THtScriptParser* p, TScriptStatement* parent)
      : TScriptStatement(stWhile, p, parent) {}
  ~TWhileStatement() override;
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  std::unique_ptr<TScriptExpression> Condition;
  TStatementPtr Loop;
};

class TRepeatStatement : public TScriptStatement {
 public:
  TRepeatStatement(THtScriptParser* p, TScriptStatement* parent)
      : TScriptStatement(stRepeat, p, parent) {}
  ~TRepeatStatement() override;
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  std::unique_ptr<TScriptExpression> Condition;
  std::unique_ptr<TScriptStatementSequence> Loop;
};

class TForStatement : public TScriptStatement {
 public:
  TForStatement(THtScriptParser* p, TScriptStatement* parent)
      : TScriptStatement(stFor, p, parent) {}
  ~TForStatement() override;
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  TExVariable* LoopVar = nullptr;
  TExVariable* IndexVar = nullptr;
  int32_t ConstFromValue = 0;
  std::unique_ptr<TScriptExpression> FromValue, ToValue;
  bool IsIn = false;
  TStatementPtr Loop;
  bool IsDownto = false;
  bool IsParallel = false;

 private:
  TScriptExitResult RunIn();
};

class TCaseStatement : public TScriptStatement {
 public:
  TCaseStatement(THtScriptParser* p, TScriptStatement* parent)
      : TScriptStatement(stCase, p, parent) {}
  ~TCaseStatement() override;
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  struct Entry {
    std::vector<std::unique_ptr<TScriptExpression>> Labels;
    TStatementPtr Statement;
  };
  std::unique_ptr<TScriptExpression> Selector;
  std::vector<Entry> Cases;
  TStatementPtr ElseItem;
};

class TExCaseStatement : public TScriptStatement {
 public:
  TExCaseStatement(THtScriptParser* p, TScriptStatement* parent)
      : TScriptStatement(stCase, p, parent) {}
  ~TExCaseStatement() override;
  void Parse() override;
  void Calc(TExVariable& res) override;
  void Compile() override;
  struct Pair {
    std::unique_ptr<TScriptExpression> Label, Value;
  };
  std::unique_ptr<TScriptExpression> Selector;
  std::vector<Pair> Cases;
  std::unique_ptr<TScriptExpression> ElseItem;
};

class TFlowControlStatement : public TScriptStatement {
 public:
  TFlowControlStatement(THtScriptParser* p, TScriptStatement* parent)
      : TScriptStatement(stSequence, p, parent) {}
  ~TFlowControlStatement() override;
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  TScriptExitResult Kind = erExit;
  std::unique_ptr<TScriptExpression> ExitExp;
};

class TRaiseStatement : public TScriptStatement {
 public:
  TRaiseStatement(THtScriptParser* p, TScriptStatement* parent)
      : TScriptStatement(stRaise, p, parent) {}
  ~TRaiseStatement() override;
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  std::unique_ptr<TScriptExpression> Ex;
};

class TTryExceptStatement : public TScriptStatement {
 public:
  TTryExceptStatement(THtScriptParser* p, TScriptStatement* parent)
      : TScriptStatement(stTry, p, parent) {}
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  bool IsFinally = false;
  std::unique_ptr<TScriptStatementSequence> StTry, StExcept;
  TExVariable* ExceptVar = nullptr;
};

}  // namespace ht
