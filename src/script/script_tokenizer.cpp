/*
 * Turns script text into tokens, one per NextToken call, and keeps the text, code lines and
 * breakpoints of each script unit. NextToken picks a reader by the first character, and that
 * reader fills the shared Token. Words, brackets and semicolons also push and pop a scope stack,
 * which, with the previous token's type, decides how later text is read. An include swaps the
 * reader while line count and scopes carry on. Errors go to OnError first, except fatal ones, and
 * become exceptions unless it reports them handled.
 */
#include "script/script_tokenizer.h"

#include <array>
#include <mutex>

#include "script/script_unit.h"

namespace ht {

// ---------------------------------------------------------------------------
// Units

void THtScriptUnit::SetScriptUnitName(StringView name) {
  name_ = String(name);
  lname_ = ScriptLower(name);
}

String THtScriptUnit::GetLine(int32_t line) const {
  if (line < 0) return {};
  size_t start = 0;
  const size_t n = UnitText.size();
  for (int32_t i = 0; i < line; ++i) {
    while (start < n && UnitText[start] != u'\n' && UnitText[start] != u'\r') ++start;
    if (start >= n) return {};
    if (UnitText[start] == u'\r' && start + 1 < n && UnitText[start + 1] == u'\n') ++start;
    ++start;
  }
  size_t end = start;
  while (end < n && UnitText[end] != u'\n' && UnitText[end] != u'\r') ++end;
  return UnitText.substr(start, end - start);
}

void THtScriptUnit::MarkCodeLine(int32_t line, uint8_t attribute) {
  if (line < 0) return;
  if (size_t(line) >= codeLines_.size()) codeLines_.resize(size_t(line) + 100, 0);
  codeLines_[size_t(line)] = attribute;
}

// The unit owns the breakpoint, and the returned pointer is only good while the entry stays in
// breakpoints_. Null means the line already has one or HasCodeAt refuses it.
THtBreakpoint* THtScriptUnit::AddBreakPoint(int32_t line, int32_t passCount,
                                            const String& condition) {
  if (HasBreakpointAt(line) || !HasCodeAt(line)) return nullptr;
  auto bp = std::make_unique<THtBreakpoint>();
  bp->ScriptUnitName = name_;
  bp->Line = line;
  bp->PassCount = passCount;
  bp->Condition = condition;
  // Taken before the move, which leaves bp empty.
  THtBreakpoint* raw = bp.get();
  breakpoints_[line] = std::move(bp);
  return raw;
}

THtBreakpoint* THtScriptUnit::GetBreakpointAt(int32_t line) const {
  auto it = breakpoints_.find(line);
  return it == breakpoints_.end() ? nullptr : it->second.get();
}

// A breakpoint set here has pass count 0 and no condition, so BreakpointHit has nothing further to
// test. On a line without code AddBreakPoint returns null and nothing changes.
void THtScriptUnit::ToggleBreakpoint(int32_t line) {
  if (HasBreakpointAt(line))
    RemoveBreakpoint(line);
  else
    AddBreakPoint(line, 0, String());
}

// The index follows the container's iteration order, so adding or removing a breakpoint can shift
// it. An index out of range gives null.
THtBreakpoint* THtScriptUnit::GetBreakpoint(int32_t index) const {
  if (index < 0 || index >= BreakpointCount()) return nullptr;
  auto it = breakpoints_.begin();
  std::advance(it, index);
  return it->second.get();
}

// Works on a copy, so the breakpoint bit is never stored in codeLines_, and MarkCodeLine can
// overwrite entries there without losing a breakpoint.
std::vector<uint8_t> THtScriptUnit::GetLinesAttributes() const {
  std::vector<uint8_t> lines = codeLines_;
  for (const auto& [line, bp] : breakpoints_) {
    if (size_t(line) >= lines.size()) lines.resize(size_t(line) + 1, 0);
    lines[size_t(line)] |= laBreakpoint;
  }
  return lines;
}

// ---------------------------------------------------------------------------
// Reserved words

namespace {

// The kind tells reserved words apart. Types, operators and boolean values carry rtNone and are
// known by their token type alone.
struct ReservedWord {
  const char16_t* word;
  TScriptTokenType type;
  TReservedType kind;
};

// Words must be lower case, because FindReserved compares them with an already lowered name, and
// need at least two characters from "0" to "z", because those two form the index. "operator"
// shares rtFunc with "function", so both get the same scope handling.
constexpr ReservedWord kReservedWordTable[] = {
    {u"abstract", ttReserved, rtAbstract},
    {u"begin", ttReserved, rtBegin},
    {u"break", ttReserved, rtBreak},
    {u"case", ttReserved, rtCase},
    {u"class", ttReserved, rtClass},
    {u"const", ttReserved, rtConst},
    {u"constructor", ttReserved, rtConstructor},
    {u"continue", ttReserved, rtContinue},
    {u"destructor", ttReserved, rtDestructor},
    {u"do", ttReserved, rtDo},
    {u"downto", ttReserved, rtDownto},
    {u"else", ttReserved, rtElse},
    {u"end", ttReserved, rtEnd},
    {u"except", ttReserved, rtExcept},
    {u"exit", ttReserved, rtExit},
    {u"external", ttReserved, rtExternal},
    {u"finally", ttReserved, rtFinally},
    {u"for", ttReserved, rtFor},
    {u"function", ttReserved, rtFunc},
    {u"if", ttReserved, rtIf},
    {u"implementation", ttReserved, rtImplementation},
    {u"initialization", ttReserved, rtInitialization},
    {u"interface", ttReserved, rtInterface},
    {u"object", ttReserved, rtObject},
    {u"of", ttReserved, rtOf},
    {u"on", ttReserved, rtOn},
    {u"overload", ttReserved, rtOverload},
    {u"override", ttReserved, rtOverride},
    {u"packed", ttReserved, rtPacked},
    {u"parallel", ttReserved, rtParallel},
    {u"private", ttReserved, rtPrivate},
    {u"procedure", ttReserved, rtProc},
    {u"program", ttReserved, rtProgram},
    {u"property", ttReserved, rtProperty},
    {u"protected", ttReserved, rtProtected},
    {u"public", ttReserved, rtPublic},
    {u"published", ttReserved, rtPublished},
    {u"raise", ttReserved, rtRaise},
    {u"record", ttReserved, rtRecord},
    {u"repeat", ttReserved, rtRepeat},
    {u"static", ttReserved, rtStatic},
    {u"then", ttReserved, rtThen},
    {u"to", ttReserved, rtTo},
    {u"try", ttReserved, rtTry},
    {u"type", ttReserved, rtType},
    {u"unit", ttReserved, rtUnit},
    {u"until", ttReserved, rtUntil},
    {u"uses", ttReserved, rtUses},
    {u"var", ttReserved, rtVar},
    {u"virtual", ttReserved, rtVirtual},
    {u"while", ttReserved, rtWhile},
    {u"operator", ttReserved, rtFunc},
    {u"inline", ttReserved, rtNone},
    {u"array", ttVarType, rtNone},
    {u"integer", ttVarType, rtNone},
    {u"int64", ttVarType, rtNone},
    {u"cardinal", ttVarType, rtNone},
    {u"string", ttVarType, rtNone},
    {u"json", ttVarType, rtNone},
    {u"widestring", ttVarType, rtNone},
    {u"ansistring", ttVarType, rtNone},
    {u"rawbytestring", ttVarType, rtNone},
    {u"tbytes", ttVarType, rtNone},
    {u"word", ttVarType, rtNone},
    {u"char", ttVarType, rtNone},
    {u"pchar", ttVarType, rtNone},
    {u"boolean", ttVarType, rtNone},
    {u"byte", ttVarType, rtNone},
    {u"tdatetime", ttVarType, rtNone},
    {u"double", ttVarType, rtNone},
    {u"extended", ttVarType, rtNone},
    {u"set", ttVarType, rtNone},
    {u"longint", ttVarType, rtNone},
    {u"true", ttBoolValue, rtNone},
    {u"false", ttBoolValue, rtNone},
    {u"and", ttBoolOp, rtNone},
    {u"or", ttBoolOp, rtNone},
    {u"not", ttBoolOp, rtNone},
    {u"div", ttOperation, rtNone},
    {u"mod", ttOperation, rtNone},
    {u"shl", ttOperation, rtNone},
    {u"shr", ttOperation, rtNone},
    {u"xor", ttOperation, rtNone},
    {u"is", ttOperation, rtNone},
    {u"in", ttOperation, rtNone},
};
// Stops the build when a word is added or dropped without updating the count.
static_assert(std::size(kReservedWordTable) == 85);

// One side of a square table indexed by a word's first two characters. For "do" the slot is (100 -
// 48) * 75 + (111 - 48) = 3963.
constexpr int kIndexSide = u'z' - u'0' + 1;  // 75
using Bucket = std::vector<const ReservedWord*>;
// Null until BuildReservedWordTable has run. FindReserved doesn't check it, which is why the
// tokenizer's constructor builds the index first.
std::array<Bucket, kIndexSide* kIndexSide>* gReservedIndex = nullptr;
std::once_flag gReservedOnce;

// Compares only the words that share the first two characters, so "const" is checked against
// "constructor" and "continue" but not "case". The name must be lower case already.
const ReservedWord* FindReserved(StringView name) {
  if (name.size() < 2) return nullptr;
  const Char a = name[0], b = name[1];
  // Keeps the index inside the table. It also turns away names that still begin with "&", which is
  // how ReadIdentifier lets an escaped word escape the table.
  if (a < u'0' || a > u'z' || b < u'0' || b > u'z') return nullptr;
  for (const ReservedWord* r : (*gReservedIndex)[size_t((a - u'0') * kIndexSide + (b - u'0'))])
    if (name == r->word) return r;
  return nullptr;
}

// Digits count, so the caller must rule them out for a first character. Everything from 0x80 up
// counts too, which lets letters outside ASCII and surrogate pairs into names.
bool IsIdentChar(Char c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_' || c >= 0x80;
}

bool IsDigit(Char c) {
  return c >= u'0' && c <= u'9';
}

}  // namespace

// May be called from several threads: the first call builds and the others wait for it. The
// buckets point into the constant table, so their pointers stay valid.
void BuildReservedWordTable() {
  std::call_once(gReservedOnce, [] {
    auto* index = new std::array<Bucket, kIndexSide * kIndexSide>();
    for (const ReservedWord& r : kReservedWordTable) {
      const size_t k = size_t((r.word[0] - u'0') * kIndexSide + (r.word[1] - u'0'));
      (*index)[k].push_back(&r);
    }
    // Published only once it is filled.
    gReservedIndex = index;
  });
}

// The names stand in the order of the enum's values, so a new token type needs its name at the
// same place. A value past the end gives "?".
StringView TokenTypeName(TScriptTokenType t) {
  static constexpr StringView kNames[] = {
      u"ttReserved",    u"ttDelimiter",   u"ttParamdiv", u"ttAssign",  u"ttOperation",
      u"ttRange",       u"ttBool",        u"ttBoolOp",   u"ttVar",     u"ttStr",
      u"ttNum",         u"ttInt",         u"ttBracket",  u"ttCloseBr", u"ttSquare",
      u"ttCloseSquare", u"ttFunc",        u"ttRef",      u"ttAddress", u"ttBoolValue",
      u"ttVarType",     u"ttTypePref",    u"ttMethod",   u"ttComment", u"ttSpace",
      u"ttGenericLeft", u"ttGenericRight"};
  return size_t(t) < std::size(kNames) ? kNames[t] : StringView(u"?");
}

// ---------------------------------------------------------------------------
// Tokenizer

TScriptTokenizer::TScriptTokenizer(String s) {
  BuildReservedWordTable();
  SP = std::make_unique<TStringParser>(std::move(s));
  // Skips a byte order mark. As it is above 0x80, it would otherwise be read as the first letter
  // of a name, and a leading "program" would not be recognised.
  if (SP->GetCurrent() == 0xFEFF) SP->Next();
}

TScriptTokenizer::~TScriptTokenizer() = default;

// Zero means the innermost scope and -1 the one around it. With two scopes open, -1 reads entry 0,
// while -2 falls outside and gives rtUnit, the answer for the outermost level.
TReservedType TScriptTokenizer::GetScope(int32_t levelsUp) const {
  const int64_t i = int64_t(ScopeStack.size()) + levelsUp - 1;
  if (i < 0 || i >= int64_t(ScopeStack.size())) return rtUnit;
  return ScopeStack[size_t(i)];
}

// Scope mirrors the top of the stack, so the stack must be changed through PushScope and PopScope
// to keep the two equal.
void TScriptTokenizer::PushScope(TReservedType kind) {
  ScopeStack.push_back(kind);
  Scope = kind;
}

void TScriptTokenizer::PopScope() {
  if (ScopeStack.empty()) return;
  ScopeStack.pop_back();
  Scope = ScopeStack.empty() ? rtUnit : ScopeStack.back();
}

// Scopes opened inside the bracket and left open are dropped with it. If no bracket is open, the
// whole stack is emptied.
void TScriptTokenizer::PopBracket() {
  while (!ScopeStack.empty() && Scope != rtBracket) PopScope();
  PopScope();
}

// The outer reader is set aside with its position, so includes can nest and EndInclude resumes
// where the text was left. Reaching the end of the included text doesn't switch back by itself:
// NextToken just returns false.
void TScriptTokenizer::BeginInclude(String include) {
  FIncludeStack.push_back(std::move(SP));
  SP = std::make_unique<TStringParser>(std::move(include));
}

void TScriptTokenizer::EndInclude() {
  // Thrown directly, so OnError can't swallow it: there is no outer reader to go back to.
  if (FIncludeStack.empty()) {
    auto e = EHtScriptException("Unbalanced call to EndInclude");
    e.Sender = FParser;
    throw e;
  }
  SP = std::move(FIncludeStack.back());
  FIncludeStack.pop_back();
}

// Returns normally when OnError reports the error as handled, so a caller must leave the reader
// and Token in a state from which scanning can go on.
void TScriptTokenizer::RaiseTokenizerError(const String& message, int32_t sourcePos) {
  // Line counts from 0, messages from 1.
  String text = message + u" at line " + IntToStr(int64_t(Line) + 1);
  if (ScriptUnit && ScriptUnit->ScriptUnitName() != u"Program")
    text += u" unit " + ScriptUnit->ScriptUnitName();
  if (OnError && OnError(*this, text)) return;
  ThrowError(text, sourcePos);
}

// Never asks OnError, so it never returns.
void TScriptTokenizer::RaiseFatalError(const String& message) {
  String text = message + u" at line " + IntToStr(int64_t(Line) + 1);
  if (ScriptUnit && ScriptUnit->ScriptUnitName() != u"Program")
    text += u" unit " + ScriptUnit->ScriptUnitName();
  ThrowError(text, -1);
}

void TScriptTokenizer::ThrowError(const String& text, int32_t sourcePos) {
  EHtScriptException e(text);
  e.Sender = FParser;
  // A negative position stands for where the reader is now.
  e.SourcePos = sourcePos < 0 ? SP->Pos() : sourcePos;
  e.Line = Line;
  if (ScriptUnit) {
    e.ScriptUnit = ScriptUnit->ScriptUnitName();
    e.LastLineText = ScriptUnit->GetLine(Line);
  }
  throw e;
}

void TScriptTokenizer::RaiseTokenError(StringView fmt) {
  String m(fmt);
  // Only the first "%s" is replaced.
  const size_t at = m.find(u"%s");
  if (at != String::npos) m.replace(at, 2, Token.OriginalName);
  RaiseTokenizerError(m);
}

// On false, Token still holds what was read last, so test the result before using it.
bool TScriptTokenizer::NextNonSpace() {
  bool r;
  do {
    r = NextToken();
  } while (r && (Token.TokenType == ttSpace || Token.TokenType == ttComment));
  return r;
}

bool TScriptTokenizer::NextToken() {
  TStringParser& sp = *SP;
  const Char c = sp.GetCurrent();
  if (c == 0) {
    Empty = true;
    return false;
  }
  // Must come before the fields are overwritten. Blanks are passed over, but a comment does become
  // LastToken.
  if (Token.TokenType != ttSpace) LastToken = Token;
  Token.StartPos = sp.Pos();
  Token.Line = Line;
  Token.ReservedType = rtNone;
  // ReadCharCodes appends to Name, so it has to start empty.
  Token.Name.clear();
  const Char n = sp.p + 1 <= sp.pend ? sp.p[1] : Char(0);

  switch (c) {
    case u'\t':
    case u'\n':
    case u'\r':
    case u' ':
    case 0xA0:
      ReadBlanks();
      break;
    case u'"':
    case u'\'':
      ReadQuoted();
      break;
    case u'#':
      ReadCharCodes();
      break;
    case u'$':
      sp.Next();
      // The "(" is left unread, so the next call returns it as a bracket and opens its scope.
      if (sp.GetCurrent() == u'(') {
        Token.TokenType = ttFunc;
        Token.Name = u"jquery";
      } else {
        Token.TokenType = ttInt;
        Token.AsInt64 = sp.ReadHex();
      }
      break;
    case u'%':
      sp.Next();
      Token.TokenType = ttInt;
      Token.AsInt64 = sp.ReadBin();
      break;
    case u'&':
      if (IsIdentChar(n)) {
        ReadIdentifier();
      } else {
        Token.TokenType = ttOperation;
        Token.Name = u"&";
        sp.Next();
      }
      break;
    case u'(':
      if (n == u'*') {
        ReadComment();
      } else {
        Token.TokenType = ttBracket;
        Token.Name = u"(";
        sp.Next();
        PushScope(rtBracket);
      }
      break;
    case u')':
      Token.TokenType = ttCloseBr;
      Token.Name = u")";
      sp.Next();
      PopBracket();
      break;
    case u'*':
    case u'+':
    case u'-':
      // A compound assignment carries its operator as the name, "+" for "+=". A sign before a
      // digit or point belongs to the number only where an operand is expected: "x := -5" gives
      // the number -5, while "x -5" gives an operator and then 5.
      if (n == u'=') {
        Token.TokenType = ttAssign;
        Token.Name = String(1, c);
        sp.Skip(2);
      } else if (c != u'*' && (IsDigit(n) || n == u'.') &&
                 (LastTokenType == ttParamdiv || LastTokenType == ttAssign ||
                  LastTokenType == ttOperation || LastTokenType == ttBool ||
                  LastTokenType == ttBoolOp || LastTokenType == ttBracket ||
                  LastTokenType == ttSquare)) {
        ReadNumber();
      } else {
        Token.TokenType = ttOperation;
        Token.Name = String(1, c);
        sp.Next();
      }
      break;
    case u',':
      Token.TokenType = ttParamdiv;
      Token.Name = u",";
      sp.Next();
      break;
    case u'.':
      if (IsDigit(n)) {
        Token.TokenType = ttNum;
        Token.AsNumber = sp.ReadNumEx();
      } else if (n == u'.') {
        Token.TokenType = ttRange;
        Token.Name = u"..";
        sp.Skip(2);
      } else {
        Token.TokenType = ttMethod;
        Token.Name = u".";
        sp.Next();
      }
      break;
    case u'/':
      if (n == u'/') {
        ReadComment();
      } else {
        Token.TokenType = ttOperation;
        Token.Name = u"/";
        sp.Next();
      }
      break;
    case u':':
      if (n == u'=') {
        // Name stays empty, which tells a plain ":=" from the compound assignments.
        Token.TokenType = ttAssign;
        sp.Skip(2);
      } else {
        Token.TokenType = ttTypePref;
        Token.Name = u":";
        sp.Next();
      }
      break;
    case u';':
      Token.TokenType = ttDelimiter;
      Token.Name = u";";
      sp.Next();
      // Runs before LastTokenType and LastReservedType are updated, so they still describe the
      // token in front of the ";".
      ApplyDelimiterScope();
      break;
    case u'<':
    case u'=':
    case u'>':
      if (c == u'<' && (Scope == rtType || (Scope == rtBracket && GetScope(-1) == rtClass))) {
        Token.TokenType = ttGenericLeft;
        PushScope(rtGeneric);
      } else if (c == u'>' && Scope == rtGeneric) {
        Token.TokenType = ttGenericRight;
        PopScope();
      } else {
        Token.TokenType = ttBool;
        Token.Name = String(1, c);
        sp.Next();
        if (sp.GetCurrent() == u'=' || sp.GetCurrent() == u'>') {
          Token.Name += sp.GetCurrent();
          sp.Next();
        }
      }
      break;
    case u'@':
      Token.TokenType = ttAddress;
      Token.Name = u"@";
      sp.Next();
      break;
    case u'[':
      Token.TokenType = ttSquare;
      Token.Name = u"[";
      Token.OriginalName = u"[";
      sp.Next();
      // Both bracket kinds push the same scope, and PopBracket closes either.
      PushScope(rtBracket);
      break;
    case u']':
      Token.TokenType = ttCloseSquare;
      Token.Name = u"]";
      sp.Next();
      PopBracket();
      break;
    case u'^':
      Token.TokenType = ttRef;
      Token.Name = u"^";
      sp.Next();
      break;
    case u'{':
      ReadComment();
      break;
    default:
      if (IsDigit(c)) {
        ReadNumber();
      } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80) {
        ReadIdentifier();
        if (Token.TokenType == ttReserved)
          ApplyWordScope();
        else
          ReadDottedName();
      } else {
        RaiseTokenizerError(u"Unexpected symbol " + String(1, c));
        // If OnError handled the error, scanning goes on, and without this step it would meet the
        // same character forever.
        sp.Next();
      }
      break;
  }
  // EndPos is the last character of the token, not the one after it: two characters from position
  // 10 end at 11.
  Token.EndPos = sp.Pos() - 1;
  // Blanks and comments don't count as the previous token, so a sign after ":= {note} " still
  // belongs to its number.
  if (Token.TokenType != ttComment && Token.TokenType != ttSpace) {
    LastTokenType = Token.TokenType;
    LastReservedType = Token.ReservedType;
  }
  return true;
}

void TScriptTokenizer::ReadBlanks() {
  TStringParser& sp = *SP;
  const Char* start = sp.p;
  while (sp.p < sp.pend) {
    const Char ch = *sp.p;
    // Zero is below 0x20 but marks the end of the text, so it needs its own test.
    if (!(ch <= 0x20 || ch == 0xA0) || ch == 0) break;
    if (ch == u'\n') {
      ++Line;
    } else if (ch == u'\r') {
      ++Line;
      // Steps over the LF of a CR LF pair, so the pair counts as one line.
      if (sp.p + 1 < sp.pend && sp.p[1] == u'\n') ++sp.p;
    }
    ++sp.p;
  }
  Token.TokenType = ttSpace;
  Token.Name.assign(start, sp.p);
}

// Name keeps the whole comment with its marks. A block comment that is never closed ends with the
// text and raises no error. A "//" comment leaves the line break unread for ReadBlanks, which
// counts it.
void TScriptTokenizer::ReadComment() {
  TStringParser& sp = *SP;
  const Char* start = sp.p;
  Token.TokenType = ttComment;
  const Char c = sp.GetCurrent();
  if (c == u'{') {
    ++sp.p;
    while (sp.p < sp.pend && *sp.p != 0 && *sp.p != u'}') {
      if (*sp.p == u'\n') ++Line;
      ++sp.p;
    }
    if (sp.p < sp.pend && *sp.p == u'}') ++sp.p;
  } else if (c == u'(' && sp.p + 1 < sp.pend && sp.p[1] == u'*') {
    ++sp.p;  // the search for "*)" starts at the "*"
    while (sp.p < sp.pend && *sp.p != 0 && !(*sp.p == u'*' && sp.p[1] == u')')) {
      if (*sp.p == u'\n') ++Line;
      ++sp.p;
    }
    if (sp.p < sp.pend && *sp.p == u'*') sp.p += 2;
  } else if (c == u'/' && sp.p + 1 < sp.pend && sp.p[1] == u'/') {
    while (sp.p < sp.pend && *sp.p != 0 && *sp.p != u'\r' && *sp.p != u'\n') ++sp.p;
  } else {
    sp.Next();
    Token.Name.assign(start, sp.p);
    RaiseTokenizerError(u"Wrong comment start");
    return;
  }
  Token.Name.assign(start, sp.p);
}

// Either quote can open a string, and the other kind is then plain text. A doubled quote stands
// for one: in 'it''s' the first run gives "it", the pair adds a quote, and the second run adds
// "s". Strings may span lines.
void TScriptTokenizer::ReadQuoted() {
  TStringParser& sp = *SP;
  const Char q = *sp.p++;
  const int32_t startLine = Line;
  Token.TokenType = ttStr;
  String value;
  for (;;) {
    const Char* run = sp.p;
    while (sp.p < sp.pend && *sp.p != q && *sp.p != 0) {
      if (*sp.p == u'\n') ++Line;
      ++sp.p;
    }
    value.append(run, sp.p);
    if (sp.p >= sp.pend || *sp.p == 0) {
      Token.Name = std::move(value);
      // Makes the error name the line where the string began instead of the end of the text.
      Line = startLine;
      RaiseTokenizerError(u"Unterminated string");
      return;
    }
    ++sp.p;  // the quote
    if (sp.p < sp.pend && *sp.p == q) {
      value += q;
      ++sp.p;
      continue;
    }
    break;
  }
  Token.Name = std::move(value);
}

// Codes in a row form one string, so #13#10 is a single token of two characters. A quoted string
// next to them is a token of its own.
void TScriptTokenizer::ReadCharCodes() {
  TStringParser& sp = *SP;
  Token.TokenType = ttStr;
  while (sp.GetCurrent() == u'#') {
    sp.Next();
    int64_t code;
    if (sp.GetCurrent() == u'$') {
      sp.Next();
      code = sp.ReadHex();
    } else {
      code = sp.ReadInt();
    }
    // Only the low 16 bits are kept: 65601 becomes 65, the letter "A".
    Token.Name += Char(uint16_t(code));
  }
}

void TScriptTokenizer::ReadNumber() {
  int64_t iv = 0;
  double dv = 0;
  // Only the field that matches the type is written. The other keeps an older value, so check
  // TokenType before reading either.
  if (SP->ReadIntOrFloat(iv, dv)) {
    Token.TokenType = ttInt;
    Token.AsInt64 = iv;
  } else {
    Token.TokenType = ttNum;
    Token.AsNumber = dv;
  }
}

void TScriptTokenizer::ReadIdentifier() {
  TStringParser& sp = *SP;
  // The first character is taken unchecked, which lets the "&" of an escaped name through.
  const Char* start = sp.p++;
  while (sp.p < sp.pend && IsIdentChar(*sp.p)) ++sp.p;
  Token.OriginalName.assign(start, sp.p);
  Token.Name = AsciiLower(Token.OriginalName);
  Token.TokenType = ttVar;
  // After a "." a word is a member name, so x.End doesn't close a block.
  if (LastTokenType != ttMethod) {
    if (const ReservedWord* r = FindReserved(Token.Name)) {
      Token.TokenType = r->type;
      Token.ReservedType = r->kind;
    }
  }
  // The "(" must follow at once. With a blank between, the name stays ttVar.
  if (Token.TokenType == ttVar && sp.GetCurrent() == u'(') Token.TokenType = ttFunc;
  // Removed only after the lookup, which the "&" has to make fail: "&begin" becomes a variable
  // named "begin".
  if (!Token.Name.empty() && Token.Name[0] == u'&') {
    Token.Name.erase(0, 1);
    Token.OriginalName.erase(0, 1);
  }
}

// Joins a dotted name into one token in a uses list or right after a routine word, as in
// "procedure TFoo.Run". Elsewhere the parts and dots stay separate tokens.
void TScriptTokenizer::ReadDottedName() {
  if (!(Scope == rtUses || LastReservedType == rtFunc || LastReservedType == rtProc ||
        LastReservedType == rtConstructor || LastReservedType == rtDestructor))
    return;
  TStringParser& sp = *SP;
  if (sp.GetCurrent() != u'.') return;
  const TScriptTokenType kind = Token.TokenType;
  String name = Token.Name, original = Token.OriginalName;
  while (sp.GetCurrent() == u'.') {
    sp.Next();
    sp.SkipBlanks();
    // Blanks and brace comments may stand between the dot and the next part.
    while (sp.GetCurrent() == u'{') {
      while (sp.p < sp.pend && *sp.p != u'}') ++sp.p;
      if (sp.p < sp.pend) ++sp.p;
      sp.SkipBlanks();
    }
    if (!IsIdentChar(sp.GetCurrent()) && sp.GetCurrent() != u'&') break;
    const TScriptTokenType keep = LastTokenType;
    LastTokenType = ttMethod;  // a part after "." is never a reserved word
    ReadIdentifier();
    LastTokenType = keep;
    name += u"." + Token.Name;
    original += u"." + Token.OriginalName;
  }
  Token.Name = std::move(name);
  Token.OriginalName = std::move(original);
  // Decided afresh for the whole name: "TFoo.Run(" gives a ttFunc token named "tfoo.run", and
  // without the "(" it is ttVar.
  Token.TokenType = sp.GetCurrent() == u'(' ? ttFunc : (kind == ttFunc ? ttFunc : ttVar);
  Token.ReservedType = rtNone;
}

// LastTokenType and LastReservedType still describe the word before this one, and the cases below
// depend on that.
void TScriptTokenizer::ApplyWordScope() {
  const TReservedType k = Token.ReservedType;
  const bool afterBool = LastTokenType == ttBool;
  switch (k) {
    case rtClass:
    case rtObject:
    case rtRecord:
      // Opens a type body as in "T = class" or "packed record". In "class procedure" no "=" stands
      // before the word, so nothing opens.
      if ((afterBool || LastReservedType == rtPacked) && Scope != k) PushScope(k);
      break;
    case rtBegin:
    case rtExcept:
    case rtFinally:
    case rtUses:
      // "try" opens nothing itself. Its "except" or "finally" does, which leaves one scope for the
      // one "end".
      PushScope(k);
      break;
    case rtCase:
      // The variant part of a record has no "end" of its own. A scope for it would take the "end"
      // meant for the record.
      if (Scope != rtRecord) PushScope(k);
      break;
    case rtConst:
    case rtVar:
      // Inside brackets these words mark parameters and start no section.
      if (Scope == rtBracket) break;
      // A new section replaces the one before, so sections don't pile up on the stack.
      if (Scope == rtConst || Scope == rtVar || Scope == rtType) PopScope();
      PushScope(k);
      break;
    case rtType:
      if (Scope == rtConst || Scope == rtVar || Scope == rtType) PopScope();
      PushScope(k);
      break;
    case rtEnd:
      PopScope();
      break;
    case rtFunc:
    case rtProc:
    case rtConstructor:
    case rtDestructor:
      // A routine ends the declaration section before it, but a procedural type, as in "T =
      // procedure" or "reference to function", is still part of that section.
      if ((Scope == rtConst || Scope == rtVar || Scope == rtType) && !afterBool &&
          LastReservedType != rtTo)
        PopScope();
      PushScope(rtProc);
      break;
    case rtOf:
      // "class of" has no body or "end", so the scope that "class" just opened is closed again.
      if (LastReservedType == rtClass) PopScope();
      break;
    case rtInterface:
      // With no scope open, the first "interface" starts that section of the unit. After "=" it
      // begins an interface type.
      if (ScopeStack.empty() && ParseBlock == tpbMain)
        ParseBlock = tpbInterface;
      else if (afterBool && Scope != rtInterface)
        PushScope(k);
      break;
    case rtImplementation:
      ParseBlock = tpbImplementation;
      break;
    default:
      break;
  }
}

void TScriptTokenizer::ApplyDelimiterScope() {
  auto isBlock = [](TReservedType t) {
    return t == rtClass || t == rtObject || t == rtFunc || t == rtProc || t == rtInterface ||
           t == rtConstructor || t == rtDestructor;
  };
  auto isRoutine = [](TReservedType t) {
    return t == rtFunc || t == rtProc || t == rtConstructor || t == rtDestructor;
  };
  // In the interface section a routine is only a heading, so its ";" ends it. Semicolons between
  // parameters do nothing here, because Scope is then rtBracket.
  if (ParseBlock == tpbInterface && (Scope == rtFunc || Scope == rtProc)) {
    PopScope();
  } else if (isBlock(Scope)) {
    // Closes declarations that end without "end": "T = class;" by its last word, "T =
    // class(TBase);" by the bracket. A method heading such as "function F: integer;" matches
    // neither and closes because a type body lies directly below it.
    const TReservedType below = GetScope(-1);
    if (LastTokenType == ttCloseBr || isBlock(LastReservedType))
      PopScope();
    else if (isRoutine(Scope) &&
             (below == rtClass || below == rtObject || below == rtInterface || below == rtRecord))
      PopScope();
  } else if (Scope == rtUses) {
    PopScope();
  }
}

}  // namespace ht
