/*
 * Interprets a subset of PostScript. Execute turns tokens into items on one operand stack, gathers
 * bracketed elements into arrays and procedures, and runs operators through a handler from a
 * process-wide registry or, for names the program defines, through the dictionary stack. Handlers
 * pop their operands, push their results and re-enter the interpreter through ExecuteProc. Literal
 * text, bytes and elements are shared between items and replaced rather than edited, while
 * dictionaries, arrays and strings made by operators belong to the processor and are referenced by
 * raw pointer. Limits on items, memory, sizes and stack depth bound a run, and breaking one raises
 * an exception.
 */
#include "fonts/ps_interpreter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "canvas/path.h"  // EInvalidCast
#include "core/base/math.h"
#include "core/values/number_text.h"

namespace ht {

namespace {

// A static object gives GetName something to return by reference when an item holds no text;
// EmptyBytes does the same for GetData.
const String& EmptyString() {
  static const String s;
  return s;
}
const TBytes& EmptyBytes() {
  static const TBytes b;
  return b;
}

[[noreturn]] void InvalidCast() {
  throw EInvalidCast(u"Invalid class typecast");
}

// The object of a value as T: null stays null, another class raises.
template <class T>
T* CastOrNull(TPSObject* O) {
  if (!O) return nullptr;
  T* t = dynamic_cast<T*>(O);
  if (!t) InvalidCast();
  return t;
}
// The same where the object must be there.
template <class T>
T* Cast(TPSObject* O) {
  T* t = dynamic_cast<T*>(O);
  if (!t) InvalidCast();
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------
// Values

const String& TPSStackItem::GetName() const {
  return Text ? *Text : EmptyString();
}
void TPSStackItem::SetName(String AName) {
  Text = std::make_shared<const String>(std::move(AName));
}
const TBytes& TPSStackItem::GetData() const {
  return Data ? *Data : EmptyBytes();
}
void TPSStackItem::SetData(TBytes AData) {
  Data = std::make_shared<const TBytes>(std::move(AData));
}

const TPSStackItem& TPSStackItem::GetItem(int64_t Index) const {
  if (Index < 0 || Index >= GetCount()) throw EPSException(u"PS index out of range");
  return (*Elements)[size_t(Index)];
}

void TPSStackItem::SetItem(int64_t Index, const TPSStackItem& Item) {
  if (Index < 0 || Index >= GetCount()) throw EPSException(u"PS index out of range");
  // The elements may be shared with other items or with a procedure that is running, so the change
  // goes into a copy and the other holders keep the old array.
  auto copy = std::make_shared<TPSStackItemArray>(*Elements);
  (*copy)[size_t(Index)] = Item;
  Elements = std::move(copy);
}

void TPSStackItem::SetCount(int32_t N) {
  auto copy = Elements ? std::make_shared<TPSStackItemArray>(*Elements)
                       : std::make_shared<TPSStackItemArray>();
  // A negative count gives an empty array; growing fills the new places with default items.
  copy->resize(size_t(std::max(N, 0)));
  Elements = std::move(copy);
}

namespace {

TPSStackItem ItemFromToken(const TPSToken& Token) {
  TPSStackItem it;
  switch (Token.Kind) {
    case TPSTokenKind::ptString:
    case TPSTokenKind::ptHexString:
      it.Kind = TPSItemKind::pkString;
      it.SetData(Token.Data);
      break;
    case TPSTokenKind::ptName:
      it.Kind = TPSItemKind::pkName;
      it.SetName(Token.Text);
      break;
    case TPSTokenKind::ptNumber:
      it.Number = Token.Number;
      break;
    case TPSTokenKind::ptOperator:
      it.Kind = TPSItemKind::pkOperator;
      it.SetName(Token.Text);
      // The name is resolved once, here, so running the item needs no registry lookup. The command
      // stays null for a name the program defines itself, and ExecuteItem then searches the
      // dictionaries.
      it.Command = TPSProcessor::FindOperator(Token.Text);
      break;
    default:
      break;
  }
  return it;
}

}  // namespace

void TPSStackItem::AddToken(const TPSToken& Token) {
  auto copy = Elements ? std::make_shared<TPSStackItemArray>(*Elements)
                       : std::make_shared<TPSStackItemArray>();
  copy->push_back(ItemFromToken(Token));
  Elements = std::move(copy);
}

String TPSStackItem::AsString() const {
  switch (Kind) {
    case TPSItemKind::pkNumber:
      if (std::isnan(Number)) return u"NAN";
      if (std::isinf(Number)) return Number > 0 ? u"INF" : u"-INF";
      // At most four decimals are kept: 2 gives "2" and 0.00001 gives "0". The text also serves as
      // the dictionary key in get, put and known, so the number 2 and the name 2 reach the same
      // entry.
      return FormatFloatInv(u"0.####", Number);
    case TPSItemKind::pkString: {
      const TBytes& d = GetData();
      // Each byte becomes one character of the same value; no encoding is applied.
      return String(d.begin(), d.end());
    }
    case TPSItemKind::pkName:
    case TPSItemKind::pkOperator:
      return GetName();
    default:
      return String();
  }
}

int64_t TPSStackItem::AsInteger() const {
  // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Number is read whatever the item's
  // kind, so callers that care check Kind first.
  return RoundHalfEven(Number);
}

// ---------------------------------------------------------------------------
// The operand stack

TPSStackItem& TPSStack::Pop() {
  if (Count <= 0) throw EHtFontException(u"Pop from empty PS stack");
  // Only Count drops; the item stays in its slot. The returned reference is readable until the
  // next push reuses that slot, so a handler that pushes, or runs a procedure, before it has
  // finished reading must copy the item.
  return FItems[size_t(--Count)];
}

TPSStackItem& TPSStack::Peek(int64_t Index) {
  // Index counts down from the top: 0 is the top item and -1 the one below it. With Count 3, the
  // values 0, -1 and -2 pass and -3 is refused; on an empty stack even 0 is refused.
  if (Index > 0 || Index <= -int64_t(Count)) throw EPSException(u"PS stack index out of bounds");
  return FItems[size_t(Count - 1 + Index)];
}

TPSStackItem& TPSStack::NewSlot() {
  if (Count >= TPSProcessor::kMaxStack) throw EPSException(u"PS stack overflow");
  // Storage grows only when Count reaches its end, and growth may move the items, so references
  // from Peek and pointers from Items must not be kept across a push. A reused slot still holds
  // its former item, which the caller has to overwrite.
  if (size_t(Count) >= FItems.size()) FItems.emplace_back();
  return FItems[size_t(Count++)];
}

TPSStackItem& TPSStack::Push(TPSItemKind Kind) {
  TPSStackItem& s = NewSlot();
  s = TPSStackItem(Kind);
  return s;
}

void TPSStack::PushItem(const TPSStackItem& Item) {
  // Item may live in this stack's storage, which NewSlot may move.
  if (size_t(Count) >= FItems.size()) {
    TPSStackItem copy = Item;
    NewSlot() = std::move(copy);
  } else {
    NewSlot() = Item;
  }
}

void TPSStack::PushText(TPSItemKind Kind, const String& Text) {
  TPSStackItem& s = Push(Kind);
  s.SetName(Text);
}

void TPSStack::PushNumber(double X) {
  TPSStackItem& s = NewSlot();
  s.Kind = TPSItemKind::pkNumber;
  s.Number = X;
  // The slot may have held another kind of item, so its payload is cleared field by field. A stale
  // Object would matter at once: put looks at that pointer without checking the kind.
  s.Text.reset();
  s.Data.reset();
  s.Elements.reset();
  s.Object = nullptr;
  s.Command = nullptr;
}

// ---------------------------------------------------------------------------
// Dictionaries, arrays

bool TPSDictionary::Find(StringView Key, TPSStackItem*& Item) const {
  TPSDictionaryItem* e = GetEntry(Key);
  Item = e ? &e->Value : nullptr;
  return e != nullptr;
}

TPSDictionaryItem* TPSDictionary::GetEntry(StringView Key) const {
  TPSDictionaryItem* e = nullptr;
  FItems.TryGetValue(Key, e);
  return e;
}

TPSStackItem* TPSDictionary::GetItem(StringView Key) const {
  TPSDictionaryItem* e = GetEntry(Key);
  return e ? &e->Value : nullptr;
}

double TPSDictionary::GetNumber(StringView Key, double Default) const {
  TPSStackItem* v = GetItem(Key);
  return v ? v->Number : Default;
}

bool TPSDictionary::Define(StringView Key, const TPSStackItem& Item) {
  // Redefining a key writes into the entry already there, so pointers handed out by GetItem stay
  // valid. Only the payload that belongs to the new item's kind is copied, and the result is false
  // because no entry was added.
  if (TPSDictionaryItem* e = GetEntry(Key)) {
    TPSStackItem& v = e->Value;
    switch (Item.Kind) {
      case TPSItemKind::pkNumber:
        v.Number = Item.Number;
        break;
      case TPSItemKind::pkString:
        v.Data = Item.Data;
        break;
      case TPSItemKind::pkName:
      case TPSItemKind::pkOperator:
        v.Text = Item.Text;
        // The command has to follow the new text; with the old one left in place, ExecuteItem
        // would run the former operator.
        v.Command =
            v.Kind == TPSItemKind::pkOperator ? TPSProcessor::FindOperator(v.GetName()) : nullptr;
        break;
      case TPSItemKind::pkDict:
        v.Object = Item.Object;
        break;
      case TPSItemKind::pkProc:
      case TPSItemKind::pkArray:
        v.Elements = Item.Elements;
        break;
      default:
        break;
    }
    return false;
  }
  auto e = std::make_unique<TPSDictionaryItem>();
  e->Key = String(Key);
  e->Value = Item;
  FItems.Add(std::move(e));
  // True tells the caller that the dictionary grew, which is its cue to charge memory for the
  // entry.
  return true;
}

std::vector<TPSDictionaryItem*> TPSDictionary::Entries() const {
  std::vector<TPSDictionaryItem*> out;
  out.reserve(size_t(FItems.Count()));
  int32_t cursor = 0;
  while (TPSDictionaryItem* e = FItems.NextObject(cursor)) out.push_back(e);
  return out;
}

TPSStackItem& TPSArray::Get(size_t Index) {
  // Reading past the end grows the array with default items, so callers bound the index with
  // CheckIndex and charge the growth beforehand. The reference lasts until the array next grows.
  if (Index >= Elements.size()) Elements.resize(Index + 1);
  return Elements[Index];
}

void TPSArray::Put(size_t Index, const TPSStackItem& Item) {
  if (Index >= Elements.size()) Elements.resize(Index + 1);
  Elements[Index] = Item;
}

// ---------------------------------------------------------------------------
// The processor

namespace {

using Registry =
    THtObjectDictionary<TPSCommandRec, THtMemberKey<TPSCommandRec, &TPSCommandRec::Name>, true>;
// Built on first use (or by the engine's start-up), freed by UnregisterOperators.
std::atomic<Registry*> gOperators{nullptr};
// Guards building and freeing the registry; lookups read the atomic pointer without taking it.
std::mutex gOperatorsBuild;

}  // namespace

TPSProcessor::TPSProcessor(const TBytes& AProgram) : FProgram(AProgram) {
  RegisterOperators();
  FTokenizer = std::make_unique<TPSTokenizer>(FProgram);
  Tokenizer = FTokenizer.get();
  FSystemDict = std::make_unique<TPSDictionary>();
  FFontDirectory = std::make_unique<TPSDictionary>();
  SystemDict = FSystemDict.get();
  FontDirectory = FFontDirectory.get();
  // The system dictionary sits at the bottom of the stack, so a name search that starts at the top
  // reaches it last.
  DictStack.push_back(SystemDict);
  CurrentDict = SystemDict;
  // Sizes and indexes a program may ask for scale with its length: a program of 1000 bytes may use
  // values up to 66536.
  FSizeLimit = FProgram.size() + 65536;
}

TPSProcessor::~TPSProcessor() = default;

void TPSProcessor::Charge(size_t Bytes) {
  // Comparing with the room that is left, instead of adding first, keeps a huge request from
  // wrapping around and passing.
  if (Bytes > kMaxMemory - FMemory) throw EPSException(u"PS memory limit exceeded");
  FMemory += Bytes;
}

size_t TPSProcessor::CheckIndex(int64_t Index) const {
  // The bound is the processor's size limit, not an array's length, because arrays made by the
  // array operator grow to reach an index.
  if (Index < 0 || uint64_t(Index) > FSizeLimit) throw EPSException(u"PS index out of range");
  return size_t(Index);
}

TPSDictionary* TPSProcessor::NewDictionary() {
  // A flat charge for the empty dictionary; the operators charge its entries when Define reports a
  // new key.
  Charge(512);
  Objects.push_back(std::make_unique<TPSDictionary>());
  // Objects owns the dictionary through a unique pointer, so the raw pointer returned stays valid
  // while Objects itself grows.
  return static_cast<TPSDictionary*>(Objects.back().get());
}

TPSArray* TPSProcessor::NewArray(int64_t N) {
  // Checking the size first keeps the multiplication in the charge below within range and stops a
  // negative size from turning into a huge unsigned one.
  if (N < 0 || uint64_t(N) > FSizeLimit) throw EPSException(u"PS size out of range");
  Charge(64 + size_t(N) * sizeof(TPSStackItem));
  Objects.push_back(std::make_unique<TPSArray>(size_t(N)));
  return static_cast<TPSArray*>(Objects.back().get());
}

TPSString* TPSProcessor::NewString(int64_t N) {
  if (N < 0 || uint64_t(N) > FSizeLimit) throw EPSException(u"PS size out of range");
  Charge(64 + size_t(N));
  Objects.push_back(std::make_unique<TPSString>(size_t(N)));
  return static_cast<TPSString*>(Objects.back().get());
}

void TPSProcessor::BeginDict(TPSDictionary* D) {
  if (DictStack.size() >= kMaxDictStack) throw EPSException(u"PS dictionary stack overflow");
  DictStack.push_back(D);
  CurrentDict = D;
}

void TPSProcessor::EndDict() {
  if (DictStack.empty()) throw EPSException(u"PS dictionary stack underflow");
  // Every dictionary closed by end is recorded here; one that is opened and closed twice is listed
  // twice.
  Dictionaries.push_back(DictStack.back());
  DictStack.pop_back();
  // When the last dictionary goes, CurrentDict keeps pointing at it, so later definitions and
  // lookups still have a dictionary to work on.
  if (!DictStack.empty()) CurrentDict = DictStack.back();
}

void TPSProcessor::CloseMark(TPSItemKind Mark, TPSItemKind Kind, const char16_t* Error) {
  // The search runs down from the top, so the innermost open bracket is closed first. For a mark,
  // 1, 2 the count is 3 and m is 0: items 1 and 2 are copied out, the mark's slot becomes the
  // array, and the count drops to 1.
  int32_t m = Stack.Count - 1;
  TPSStackItem* items = Stack.Items();
  while (m >= 0 && items[m].Kind != Mark) --m;
  if (m < 0) throw EPSException(Error);
  Spend(16 * size_t(Stack.Count - m));
  auto elements = std::make_shared<TPSStackItemArray>(items + m + 1, items + Stack.Count);
  Charge(elements->size() * sizeof(TPSStackItem));
  TPSStackItem& mark = items[m];
  // Reusing the mark's slot avoids a push, which could move the storage that items points into.
  // The elements were copied out before this, so lowering the count loses nothing.
  mark = TPSStackItem(Kind);
  mark.Elements = std::move(elements);
  Stack.Count = m + 1;
}

void TPSProcessor::Execute() {
  // A call made while a run is in progress draws on the budget already set; only the outermost
  // call sets the budget and clears the flag.
  const bool outer = !FRunning;
  if (outer) {
    FItemsLeft = kMaxExecuteItems;
    FRunning = true;
  }
  // The destructor clears the flag when an exception leaves the loop too. Left set, it would make
  // the next run continue on whatever was left of the old budget.
  struct Done {
    TPSProcessor& P;
    bool outer;
    ~Done() {
      if (outer) P.FRunning = false;
    }
  } done{*this, outer};
  TPSTokenizer& t = *Tokenizer;
  t.Position = 0;
  t.EndOfInput = false;
  TPSStackItem op(TPSItemKind::pkOperator);
  // Counts the open brackets, square ones included; operators inside are stored as elements
  // instead of run. In "{ 2 mul } exec" the depth is 1 at mul, which is pushed, and 0 at exec,
  // which runs.
  int64_t depth = 0;
  t.NextToken(true);
  while (!t.EndOfInput) {
    CountItem();
    TPSToken& tok = t.Token;
    switch (tok.Kind) {
      case TPSTokenKind::ptString:
      case TPSTokenKind::ptHexString:
        Stack.Push(TPSItemKind::pkString).SetData(std::move(tok.Data));
        break;
      case TPSTokenKind::ptNumber:
        Stack.PushNumber(tok.Number);
        break;
      case TPSTokenKind::ptName:
      case TPSTokenKind::ptTrue:
      case TPSTokenKind::ptFalse:
        // There is no boolean kind: true and false travel as names, and IsTrue later compares
        // their text.
        Stack.PushText(TPSItemKind::pkName, tok.Text);
        break;
      case TPSTokenKind::ptArrayBegin:
        Stack.Push(TPSItemKind::pkArrayMark);
        ++depth;
        break;
      case TPSTokenKind::ptProcBegin:
        Stack.Push(TPSItemKind::pkProcMark);
        ++depth;
        break;
      case TPSTokenKind::ptArrayEnd:
        CloseMark(TPSItemKind::pkArrayMark, TPSItemKind::pkArray, u"Array end without start");
        // The mark may come from an enclosing or earlier run whose brackets were not counted here.
        // Going below zero would make every following operator be stored instead of run.
        if (depth > 0) --depth;
        break;
      case TPSTokenKind::ptProcEnd:
        CloseMark(TPSItemKind::pkProcMark, TPSItemKind::pkProc, u"Proc end witjout start");
        if (depth > 0) --depth;
        break;
      case TPSTokenKind::ptOperator:
        if (depth == 0) {
          // The operator runs from a local item, so pushes made by its handler cannot move it
          // while it is in use.
          op.SetName(tok.Text);
          op.Command = FindOperator(tok.Text);
          ExecuteItem(op);
        } else {
          TPSStackItem& s = Stack.Push(TPSItemKind::pkOperator);
          s.SetName(tok.Text);
          s.Command = FindOperator(tok.Text);
        }
        break;
      default:
        break;
    }
    // An operator may have replaced the input (eexec restores it) or moved it on.
    t.NextToken(true);
  }
}

void TPSProcessor::ExecuteProc(const TPSStackItem& Item) {
  // Inside a run the procedure shares the caller's budget; called from outside, as for one
  // function evaluation, it starts with a fresh allowance of kMaxProcItems.
  if (FRunning) {
    ExecuteProcInner(Item);
    return;
  }
  FItemsLeft = kMaxProcItems;
  FRunning = true;
  struct Done {
    bool& r;
    ~Done() { r = false; }
  } done{FRunning};
  ExecuteProcInner(Item);
}

void TPSProcessor::ExecuteProcInner(const TPSStackItem& Item) {
  // The elements are held here: the procedure may redefine the value it came from.
  const std::shared_ptr<const TPSStackItemArray> elements = Item.Elements;
  // An item without elements runs as an empty procedure.
  if (!elements) return;
  TPSNesting nesting(*this);
  for (const TPSStackItem& e : *elements) ExecuteItem(e);
}

void TPSProcessor::ExecuteItem(const TPSStackItem& Item) {
  if (!FRunning) {
    FItemsLeft = kMaxProcItems;
    FRunning = true;
    struct Done {
      bool& r;
      ~Done() { r = false; }
    } done{FRunning};
    // The flag is now set, so this inner call skips the branch and does the real work, with the
    // flag cleared on return or on an exception.
    ExecuteItem(Item);
    return;
  }
  CountItem();
  switch (Item.Kind) {
    case TPSItemKind::pkNumber:
      Stack.PushNumber(Item.Number);
      return;
    case TPSItemKind::pkString:
    case TPSItemKind::pkName:
    case TPSItemKind::pkArray:
    case TPSItemKind::pkDict:
    case TPSItemKind::pkProc:
      // A procedure met as an element is pushed like any other value; it takes an operator such as
      // exec, if or for to run it.
      Stack.PushItem(Item);
      return;
    case TPSItemKind::pkOperator: {
      // Built-in commands come first: once an item carries a command, a definition of the same
      // name in the program's dictionaries is not consulted.
      if (Item.Command) {
        Item.Command->Handler(*this);
        return;
      }
      const String& name = Item.GetName();
      // The charge covers the worst case, one lookup of the name in CurrentDict and one in each
      // dictionary on the stack.
      Spend(name.size() * (DictStack.size() + 1));
      TPSStackItem* v = CurrentDict->GetItem(name);
      // CurrentDict was tried above; this goes from the top of the stack down to index 0 and stops
      // at the first match. The condition tests i before lowering it, so an empty stack is
      // skipped.
      for (size_t i = DictStack.size(); !v && i-- > 0;) v = DictStack[i]->GetItem(name);
      if (!v) throw EPSException(u"Unknown command " + name);
      ExecuteProcInner(*v);
      return;
    }
    default:
      throw EPSException(u"Incorrect item");
  }
}

// ---------------------------------------------------------------------------
// Operators

namespace {

void OpAdd(TPSProcessor& P) {
  const double b = P.Stack.Pop().Number;
  P.Stack.Peek(0).Number += b;
}

void OpSub(TPSProcessor& P) {
  // The top item is the right operand and the result overwrites the left one in place: "7 2 sub"
  // leaves 5.
  const double b = P.Stack.Pop().Number;
  P.Stack.Peek(0).Number -= b;
}

void OpMul(TPSProcessor& P) {
  const double b = P.Stack.Pop().Number;
  P.Stack.Peek(0).Number *= b;
}

void OpArray(TPSProcessor& P) {
  const int64_t n = P.Stack.Pop().AsInteger();
  TPSArray* a = P.NewArray(n);
  // An array made here is reached through Object and can grow, while a bracketed one carries
  // Elements; get has a branch for each.
  P.Stack.Push(TPSItemKind::pkArray).Object = a;
}

void OpString(TPSProcessor& P) {
  const int64_t n = P.Stack.Pop().AsInteger();
  TPSString* s = P.NewString(n);
  P.Stack.Push(TPSItemKind::pkString).Object = s;
}

void OpBegin(TPSProcessor& P) {
  // Cast refuses a missing object as well as one of another class, so only a real dictionary
  // reaches the dictionary stack.
  TPSDictionary* d = Cast<TPSDictionary>(P.Stack.Pop().Object);
  P.BeginDict(d);
}

void OpEnd(TPSProcessor& P) {
  P.EndDict();
}

void OpCopy(TPSProcessor& P) {
  TPSStack& s = P.Stack;
  if (s.Peek(0).Kind == TPSItemKind::pkNumber) {
    const int64_t n = s.Pop().AsInteger();
    if (n < 0 || n > s.Count) throw EPSException(u"PS stack index out of bounds");
    P.Spend(16 * size_t(n));
    const int32_t first = s.Count - int32_t(n);
    // Items is fetched again on each pass because a push may move the storage. For "1 2 3 2 copy"
    // the count is 3 after the pop and first is 1, so 2 and 3 are pushed again.
    for (int32_t i = 0; i < int32_t(n); ++i) s.PushItem(s.Items()[first + i]);
    return;
  }
  const TPSItemKind k = s.Peek(0).Kind;
  if (s.Peek(-1).Kind != k) throw Exception(u"copy: item types mismatch");
  s.Push(k);
}

void OpCurrentDict(TPSProcessor& P) {
  P.Stack.Push(TPSItemKind::pkDict).Object =
      P.DictStack.empty() ? P.CurrentDict : P.DictStack.back();
}

void OpCurrentFile(TPSProcessor& P) {
  // The item carries no payload; eexec and closefile simply pop it.
  P.Stack.Push(TPSItemKind::pkFile);
}

// A string's bytes read as a number by the tokenizer's rules.
double StringNumber(TPSProcessor& P, const TBytes& Bytes) {
  P.Spend(Bytes.size());
  TPSTokenizer t(Bytes);
  t.ReadNumber();
  return t.Token.Number;
}

void OpCvi(TPSProcessor& P) {
  TPSStackItem& t = P.Stack.Peek(0);
  if (t.Kind == TPSItemKind::pkNumber)
    t.Number = double(RoundHalfEven(t.Number));
  else if (t.Kind == TPSItemKind::pkString)
    t.Number = double(RoundHalfEven(StringNumber(P, t.GetData())));
  else
    throw EPSException(u"CVI on incorrect type");
  // The kind is set last because the branches above choose by the old one. The string "2.5"
  // becomes the number 2, ties going to even.
  t.Kind = TPSItemKind::pkNumber;
}

void OpCvr(TPSProcessor& P) {
  TPSStackItem& t = P.Stack.Peek(0);
  if (t.Kind == TPSItemKind::pkString)
    t.Number = StringNumber(P, t.GetData());
  else if (t.Kind != TPSItemKind::pkNumber)
    throw EPSException(u"CVI on incorrect type");
  t.Kind = TPSItemKind::pkNumber;
}

void OpCvlit(TPSProcessor& P) {
  TPSStackItem& t = P.Stack.Peek(0);
  if (t.Kind == TPSItemKind::pkName) return;  // already its own text
  // The text must be taken before the kind changes, since AsString picks its form by kind.
  String text = t.AsString();
  P.Spend(text.size());
  P.Charge(text.size() * sizeof(Char));
  t.SetName(std::move(text));
  t.Kind = TPSItemKind::pkName;
  // With the command cleared, the former operator is a plain name that is pushed, not run.
  t.Command = nullptr;
}

void OpNothing(TPSProcessor&) {}

void OpDefineFont(TPSProcessor& P) {
  // Both operands are copied because the push below reuses the key's slot while the key is still
  // needed.
  const TPSStackItem font = P.Stack.Pop();
  const TPSStackItem key = P.Stack.Pop();
  P.Stack.Push(TPSItemKind::pkDict).Object = font.Object;
  if (P.FontDirectory->Define(key.GetName(), font)) P.Charge(256 + key.GetName().size() * 2);
}

void OpDict(TPSProcessor& P) {
  // The requested capacity is dropped; a dictionary grows as entries are added.
  P.Stack.Pop();
  TPSDictionary* d = P.NewDictionary();
  P.Stack.Push(TPSItemKind::pkDict).Object = d;
}

void OpDup(TPSProcessor& P) {
  P.Stack.PushItem(P.Stack.Peek(0));
}

void OpDef(TPSProcessor& P) {
  TPSStackItem& key = P.Stack.Peek(-1);
  const TPSStackItem& value = P.Stack.Peek(0);
  P.Spend(key.GetName().size());
  // Define copies the value, so the entry does not depend on the stack slots popped next.
  if (P.CurrentDict->Define(key.GetName(), value)) P.Charge(256 + key.GetName().size() * 2);
  P.Stack.Pop();
  P.Stack.Pop();
}

void OpEexec(TPSProcessor& P) {
  P.Stack.Pop();
  P.BeginDict(P.SystemDict);
  P.RunEncrypted();
  // EndDict is not used here, since it would list the system dictionary among the closed ones and
  // raise on an empty stack. The encrypted part may have closed dictionaries itself, hence both
  // tests for an empty stack.
  if (!P.DictStack.empty()) P.DictStack.pop_back();
  if (!P.DictStack.empty()) P.CurrentDict = P.DictStack.back();
}

void OpExec(TPSProcessor& P) {
  // A copy, because the first push made by the procedure would overwrite the slot just popped.
  const TPSStackItem proc = P.Stack.Pop();
  if (proc.Kind != TPSItemKind::pkProc) throw EPSException(u"Execution of non-proc");
  P.ExecuteProc(proc);
}

void OpExch(TPSProcessor& P) {
  std::swap(P.Stack.Peek(0), P.Stack.Peek(-1));
}

void OpFindFont(TPSProcessor& P) {
  const String key = P.Stack.Pop().GetName();
  P.Spend(key.size());
  TPSStackItem* v = P.FontDirectory->GetItem(key);
  if (!v) throw EPSException(u"Font " + key + u" not found in FontDict");
  P.Stack.PushItem(*v);
}

void OpFor(TPSProcessor& P) {
  const TPSStackItem proc = P.Stack.Pop();
  const int64_t limit = P.Stack.Pop().AsInteger();
  const int64_t step = P.Stack.Pop().AsInteger();
  int64_t i = P.Stack.Pop().AsInteger();
  if (step == 0) return;  // would never end
  while (step > 0 ? i <= limit : i >= limit) {
    // Each pass counts as an item, so a loop with an empty body uses up the budget as well.
    P.CountItem();
    P.Stack.PushNumber(double(i));
    P.ExecuteProc(proc);
    // The limit is inclusive: "1 1 3" runs with 1, 2 and 3. If the next value does not fit in 64
    // bits it would lie beyond any limit, so the loop ends there.
    if (__builtin_add_overflow(i, step, &i)) break;
  }
}

void OpGet(TPSProcessor& P) {
  // Both operands are copied, since the result is pushed into the slot the container came from.
  const TPSStackItem index = P.Stack.Pop();
  const TPSStackItem container = P.Stack.Pop();
  switch (container.Kind) {
    case TPSItemKind::pkString: {
      const int64_t i = index.AsInteger();
      // A string made by the string operator keeps its bytes in an object, a literal one in the
      // item's own data.
      if (TPSString* s = CastOrNull<TPSString>(container.Object)) {
        if (i < 0 || uint64_t(i) >= s->Data.size()) throw EPSException(u"PS index out of range");
        P.Stack.PushNumber(s->Data[size_t(i)]);
      } else {
        const TBytes& d = container.GetData();
        if (i < 0 || uint64_t(i) >= d.size()) throw EPSException(u"PS index out of range");
        P.Stack.PushNumber(d[size_t(i)]);
      }
      return;
    }
    case TPSItemKind::pkArray:
      if (TPSArray* a = CastOrNull<TPSArray>(container.Object)) {
        const size_t i = P.CheckIndex(index.AsInteger());
        // The growth is charged before Get performs it: index 9 in an array of 4 pays for 6 new
        // items.
        if (i >= a->Elements.size()) P.Charge((i + 1 - a->Elements.size()) * sizeof(TPSStackItem));
        P.Stack.PushItem(a->Get(i));
      } else {
        // A bracketed array does not grow; an index outside it raises.
        P.Stack.PushItem(container.GetItem(index.AsInteger()));
      }
      return;
    case TPSItemKind::pkDict: {
      TPSDictionary* d = Cast<TPSDictionary>(container.Object);
      const String key = index.AsString();
      P.Spend(key.size());
      TPSStackItem* v = d->GetItem(key);
      if (!v) throw EPSException(u"Key " + key + u" not found in dict");
      P.Stack.PushItem(*v);
      return;
    }
    default:
      throw EPSException(u"Get from incorrect type");
  }
}

void OpIndex(TPSProcessor& P) {
  const int64_t n = P.Stack.Pop().AsInteger();
  // Refusing negatives first also keeps the negation below from overflowing. With a, b and c on
  // the stack, "1 index" pushes b.
  if (n < 0) throw EPSException(u"PS stack index out of bounds");
  P.Stack.PushItem(P.Stack.Peek(-n));
}

// A condition: a value whose text is "true".
bool IsTrue(const TPSStackItem& Item) {
  switch (Item.Kind) {
    case TPSItemKind::pkName:
    case TPSItemKind::pkOperator:
      return Item.GetName() == u"true";
    case TPSItemKind::pkString: {
      const TBytes& d = Item.GetData();
      return d.size() == 4 && d[0] == 't' && d[1] == 'r' && d[2] == 'u' && d[3] == 'e';
    }
    default:
      return false;  // a number's text is never "true"
  }
}

void OpIf(TPSProcessor& P) {
  const TPSStackItem proc = P.Stack.Pop();
  if (IsTrue(P.Stack.Pop())) P.ExecuteProc(proc);
}

void OpIfElse(TPSProcessor& P) {
  const TPSStackItem otherwise = P.Stack.Pop();
  const TPSStackItem then = P.Stack.Pop();
  // The condition is tested before either procedure starts, while its popped slot is still intact.
  P.ExecuteProc(IsTrue(P.Stack.Pop()) ? then : otherwise);
}

void OpKnown(TPSProcessor& P) {
  const String key = P.Stack.Pop().AsString();
  P.Spend(key.size());
  TPSDictionary* d = Cast<TPSDictionary>(P.Stack.Pop().Object);
  P.Stack.PushText(TPSItemKind::pkName, d->GetItem(key) ? u"true" : u"false");
}

void OpNot(TPSProcessor& P) {
  TPSStackItem& t = P.Stack.Peek(0);
  if (t.Kind == TPSItemKind::pkName) {
    P.Spend(t.GetName().size());
    // Every name other than true turns into true, not just false.
    t.SetName(t.GetName() == u"true" ? u"false" : u"true");
  } else if (t.Kind == TPSItemKind::pkNumber) {
    // The complement is taken on the low 32 bits: 0 gives -1 and 5 gives -6. Going through
    // unsigned types drops the higher bits without signed overflow.
    t.Number = double(~int32_t(uint32_t(uint64_t(t.AsInteger()))));
  } else {
    throw EPSException(u"Not on inorrect type");
  }
}

void OpPut(TPSProcessor& P) {
  TPSStack& s = P.Stack;
  // The operands lie in the order container, index, value. They are peeked at and popped only at
  // the end, so the references hold throughout.
  const TPSStackItem& container = s.Peek(-2);
  if (container.Object) {
    if (auto* a = dynamic_cast<TPSArray*>(container.Object)) {
      const size_t i = P.CheckIndex(s.Peek(-1).AsInteger());
      if (i >= a->Elements.size()) P.Charge((i + 1 - a->Elements.size()) * sizeof(TPSStackItem));
      a->Put(i, s.Peek(0));
    } else if (auto* d = dynamic_cast<TPSDictionary*>(container.Object)) {
      const String key = s.Peek(-1).AsString();
      P.Spend(key.size());
      if (d->Define(key, s.Peek(0))) P.Charge(256 + key.size() * 2);
    }
  }
  s.Pop();
  s.Pop();
  s.Pop();
}

void OpPop(TPSProcessor& P) {
  P.Stack.Pop();
}

void OpRoll(TPSProcessor& P) {
  const int64_t j = P.Stack.Pop().AsInteger();
  const int64_t n = P.Stack.Pop().AsInteger();
  if (n <= 0) return;
  if (n > P.Stack.Count) throw EPSException(u"PS stack index out of bounds");
  // The remainder may be negative, so it is shifted into 0 to n - 1. With a, b and c, "3 1 roll"
  // gives c a b; "3 -1 roll" has k = 2 and gives b c a.
  int64_t k = j % n;
  if (k < 0) k += n;
  if (k == 0) return;
  P.Spend(16 * size_t(n));
  TPSStackItem* end = P.Stack.Items() + P.Stack.Count;
  std::rotate(end - n, end - k, end);
}

void OpSystemDict(TPSProcessor& P) {
  P.Stack.Push(TPSItemKind::pkDict).Object = P.SystemDict;
}

void OpFontDirectory(TPSProcessor& P) {
  P.Stack.Push(TPSItemKind::pkDict).Object = P.FontDirectory;
}

void OpMark(TPSProcessor& P) {
  P.Stack.Push(TPSItemKind::pkMark);
}

void OpClearToMark(TPSProcessor& P) {
  int32_t popped = 0;
  // The increment is in the condition only to count the items popped. Without a mark on the stack,
  // everything is removed and no error is raised.
  while (P.Stack.Count > 0 && ++popped)
    if (P.Stack.Pop().Kind == TPSItemKind::pkMark) break;
  P.Spend(16 * size_t(popped));
}

void OpStandardEncoding(TPSProcessor& P) {
  P.Stack.PushText(TPSItemKind::pkName, u"WinAnsiEncoding");
}

}  // namespace

// Defined with the Type 1 code.
void PSReadString(TPSProcessor& P);

const TPSCommandRec* TPSProcessor::FindOperator(StringView Name) {
  // The registry may not exist yet, or may have been freed, so each lookup makes sure it is there.
  RegisterOperators();
  TPSCommandRec* c = nullptr;
  gOperators.load(std::memory_order_acquire)->TryGetValue(Name, c);
  return c;
}

void TPSProcessor::RegisterOperators() {
  if (gOperators.load(std::memory_order_acquire)) return;
  std::lock_guard g(gOperatorsBuild);
  // Checked again under the lock: another thread may have finished the build while this one
  // waited, and a second build would replace a registry whose records are already in use.
  if (gOperators.load(std::memory_order_relaxed)) return;
  {
    // Some names share a handler: cvn acts as cvlit, closefile as pop, and the access operators
    // and cvx leave the stack as it is.
    static const struct {
      const char16_t* Name;
      void (*Handler)(TPSProcessor&);
    } kOperators[] = {
        {u"add", OpAdd},
        {u"array", OpArray},
        {u"begin", OpBegin},
        {u"copy", OpCopy},
        {u"currentdict", OpCurrentDict},
        {u"currentfile", OpCurrentFile},
        {u"cvi", OpCvi},
        {u"cvlit", OpCvlit},
        {u"cvn", OpCvlit},
        {u"cvr", OpCvr},
        {u"cvx", OpNothing},
        {u"definefont", OpDefineFont},
        {u"dict", OpDict},
        {u"dup", OpDup},
        {u"def", OpDef},
        {u"end", OpEnd},
        {u"eexec", OpEexec},
        {u"exec", OpExec},
        {u"exch", OpExch},
        {u"findfont", OpFindFont},
        {u"for", OpFor},
        {u"get", OpGet},
        {u"index", OpIndex},
        {u"if", OpIf},
        {u"ifelse", OpIfElse},
        {u"known", OpKnown},
        {u"not", OpNot},
        {u"put", OpPut},
        {u"pop", OpPop},
        {u"readstring", PSReadString},
        {u"readonly", OpNothing},
        {u"roll", OpRoll},
        {u"string", OpString},
        {u"sub", OpSub},
        {u"systemdict", OpSystemDict},
        {u"FontDirectory", OpFontDirectory},
        {u"executeonly", OpNothing},
        {u"noaccess", OpNothing},
        {u"mark", OpMark},
        {u"cleartomark", OpClearToMark},
        {u"closefile", OpPop},
        {u"StandardEncoding", OpStandardEncoding},
        {u"mul", OpMul},
    };
    auto registry = std::make_unique<Registry>(128);
    for (const auto& o : kOperators)
      registry->Add(std::make_unique<TPSCommandRec>(TPSCommandRec{o.Name, o.Handler}));
    // Published only once it is filled; the release store pairs with the acquire loads, so a
    // thread that sees the pointer also sees the complete table.
    gOperators.store(registry.release(), std::memory_order_release);
  }
}

void TPSProcessor::UnregisterOperators() {
  std::lock_guard g(gOperatorsBuild);
  // Items hold plain pointers to the registry's records, so no stored procedure or processor may
  // run after this. A later lookup builds a new registry.
  delete gOperators.exchange(nullptr);
}

}  // namespace ht
