// TScriptTokenizer: splits the UTF-16 text of one script unit into tokens.
//
// Besides splitting, it classifies the 85 reserved words, counts lines (zero-based),
// records character positions (from 1) for messages and editors, and keeps a small
// stack of open block kinds (the scope stack) that decides where generic brackets
// and dotted names occur. Every error goes through RaiseTokenizerError, which an
// editor can turn into a warning through OnError.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/base/string.h"
#include "core/base/string_parser.h"
#include "script/script_values.h"

namespace ht {

class THtScriptParser;
class THtScriptUnit;

enum TScriptTokenType : uint8_t {
  ttReserved,
  ttDelimiter,
  ttParamdiv,
  ttAssign,
  ttOperation,
  ttRange,
  ttBool,
  ttBoolOp,
  ttVar,
  ttStr,
  ttNum,
  ttInt,
  ttBracket,
  ttCloseBr,
  ttSquare,
  ttCloseSquare,
  ttFunc,
  ttRef,
  ttAddress,
  ttBoolValue,
  ttVarType,
  ttTypePref,
  ttMethod,
  ttComment,
  ttSpace,
  ttGenericLeft,
  ttGenericRight
};

enum TReservedType : uint8_t {
  rtNone,
  rtAbstract,
  rtArray,
  rtClass,
  rtObject,
  rtBegin,
  rtBreak,
  rtCase,
  rtConst,
  rtContinue,
  rtEnd,
  rtExcept,
  rtVar,
  rtExit,
  rtElse,
  rtFor,
  rtFinally,
  rtFunc,
  rtIf,
  rtThen,
  rtTry,
  rtRaise,
  rtProc,
  rtWhile,
  rtTo,
  rtDownto,
  rtDo,
  rtRepeat,
  rtUntil,
  rtOf,
  rtOn,
  rtProgram,
  rtUnit,
  rtUses,
  rtInterface,
  rtImplementation,
  rtInitialization,
  rtExternal,
  rtConstructor,
  rtDestructor,
  rtOverload,
  rtOverride,
  rtPrivate,
  rtProtected,
  rtPublic,
  rtPublished,
  rtVirtual,
  rtStatic,
  rtRecord,
  rtType,
  rtProperty,
  rtParallel,
  rtPacked,
  rtBracket,
  rtGeneric
};

enum THtTokenizerParseBlock : uint8_t {
  tpbMain,
  tpbInterface,
  tpbImplementation,
  tpbInitialization,
  tpbFinalization
};

// Names of the token kinds ("ttVar") for tools and tests.
StringView TokenTypeName(TScriptTokenType t);

struct TScriptToken {
  TScriptTokenType TokenType = ttSpace;
  String Name;          // lower-case identifier, string value, comment text, punctuation
  String OriginalName;  // identifier as written
  int32_t StartPos = 0;
  int32_t EndPos = 0;
  int32_t Line = 0;
  TReservedType ReservedType = rtNone;
  double AsNumber = 0;
  int64_t AsInt64 = 0;
};

// Returns true when the error is handled and parsing goes on.
using THtScriptErrorEvent =
    std::function<bool(class TScriptTokenizer& Sender, const String& AMessage)>;

class TScriptTokenizer {
 public:
  explicit TScriptTokenizer(String s);
  TScriptTokenizer(const TScriptTokenizer&) = delete;
  TScriptTokenizer& operator=(const TScriptTokenizer&) = delete;
  ~TScriptTokenizer();

  // Reads one token into Token; false at the end of the text (Empty is then set).
  bool NextToken();
  // NextToken until the token is neither blank nor comment.
  bool NextNonSpace();

  const Char* SavePos() const { return SP->p; }
  void RestorePos(const Char* p) { SP->p = p; }
  TReservedType GetScope(int32_t levelsUp) const;
  void PushScope(TReservedType kind);
  void PopScope();
  // Reads Include (a text) until EndInclude resumes the suspended text.
  void BeginInclude(String include);
  void EndInclude();

  // The error path of every parser: message + " at line N" (+ " unit U"), then the
  // OnError handler or EHtScriptException. Returns only when the handler took it.
  void RaiseTokenizerError(const String& message, int32_t sourcePos = -1);
  // The same error, never handed to OnError (limits that must stop parsing).
  [[noreturn]] void RaiseFatalError(const String& message);
  // message with %s replaced by the current token's OriginalName.
  void RaiseTokenError(StringView fmt);

  // The current character position (from 1).
  int32_t CurrentPos() const { return SP->Pos(); }
  // The character right after the current token.
  Char PeekChar() const { return *SP->p; }
  const String& Text() const { return SP->s; }

  std::unique_ptr<TStringParser> SP;
  THtScriptParser* FParser = nullptr;
  THtScriptErrorEvent OnError;
  std::vector<std::unique_ptr<TStringParser>> FIncludeStack;
  TScriptToken Token;
  TScriptToken LastToken;
  bool Empty = false;
  int32_t Line = 0;
  THtTokenizerParseBlock ParseBlock = tpbMain;
  bool IsTemp = false;
  TScriptTokenType LastTokenType = ttSpace;
  TReservedType LastReservedType = rtNone;
  THtScriptUnit* ScriptUnit = nullptr;
  std::vector<TReservedType> ScopeStack;
  TReservedType Scope = rtUnit;

 private:
  [[noreturn]] void ThrowError(const String& text, int32_t sourcePos);
  void ReadBlanks();
  void ReadComment();
  void ReadQuoted();
  void ReadCharCodes();
  void ReadNumber();
  void ReadIdentifier();
  void ReadDottedName();
  void ApplyWordScope();
  void ApplyDelimiterScope();
  void PopBracket();
};

// The reserved-word table and its index are built once, before any tokenizer runs.
void BuildReservedWordTable();

}  // namespace ht
