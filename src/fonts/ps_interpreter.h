// A small PostScript interpreter of 43 operators, for running Type 1 font programs
// (to collect their dictionaries, encoding, subroutines and glyph programs) and PDF
// calculator functions. No graphics state and no output: booleans are the names
// "true" and "false", files are placeholders.
//
// Values (`TPSStackItem`) are held by value on the operand stack, in arrays and in
// dictionaries; what they share is immutable (texts, string bytes, the elements of
// procedures and literal arrays) or owned by the processor (the dictionaries, arrays
// and strings that `dict`, `array`, `string` and `readstring` make, which values
// point at plainly). A processor frees everything it made when it is destroyed, so
// values taken from it are valid as long as it lives; `put` may build cycles.
//
// Programs come from PDFs and font files, so every resource is bounded (each limit
// an EPSException): operand stack 10,000 values, dictionary stack 100, procedure
// nesting 100, 10,000,000 executed items per Execute and 100,000 per ExecuteProc
// called from outside, sizes and indexes of arrays and strings at most the program's
// length + 65,536, and 256 MB of made objects in all.
//
// A processor is used by one thread at a time; the operator registry is built once
// (thread-safe) and only read afterwards.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/containers/dictionary.h"
#include "fonts/otf_stream.h"
#include "fonts/ps_tokenizer.h"

namespace ht {

// Failures of the PostScript interpreter, each with one fixed English message.
HT_DECLARE_EXCEPTION(EPSException, Exception);

enum class TPSItemKind : uint8_t {
  pkNumber,
  pkString,
  pkProc,
  pkArray,
  pkName,
  pkOperator,
  pkDict,
  pkFile,
  pkMark,
  pkArrayMark,  // "[" until its "]"
  pkProcMark,   // "{" until its "}"
};

class TPSProcessor;
class TPSStackItem;
struct TPSCommandRec;
using TPSStackItemArray = std::vector<TPSStackItem>;

// Base of the objects a processor makes and owns: TPSDictionary, TPSArray, TPSString.
class TPSObject {
 public:
  virtual ~TPSObject() = default;
};

// One value. Copies share the text, the bytes and the elements.
class TPSStackItem {
 public:
  TPSStackItem() = default;
  explicit TPSStackItem(TPSItemKind AKind) : Kind(AKind) {}

  const String& GetName() const;
  void SetName(String AName);
  const TBytes& GetData() const;
  void SetData(TBytes AData);
  double GetNumber() const { return Number; }
  void SetNumber(double ANumber) { Number = ANumber; }
  // One element of the element array; an index outside it raises.
  const TPSStackItem& GetItem(int64_t Index) const;
  void SetItem(int64_t Index, const TPSStackItem& Item);
  int32_t GetCount() const { return Elements ? int32_t(Elements->size()) : 0; }
  // Resizes the element array (new slots are empty numbers).
  void SetCount(int32_t N);
  // Appends an element made from a token: strings give pkString with the token's
  // data, names pkName, numbers pkNumber, words pkOperator, other kinds a zero number.
  void AddToken(const TPSToken& Token);
  TPSObject* GetObject() const { return Object; }
  void SetObject(TPSObject* AObject) { Object = AObject; }
  // Numbers as "0.####" with "."; strings their bytes widened; names and operators
  // their text; the empty string otherwise.
  String AsString() const;
  // The number rounded, halves to even.
  int64_t AsInteger() const;
  void Assign(const TPSStackItem& Item) { *this = Item; }
  TPSItemKind GetKind() const { return Kind; }
  void SetKind(TPSItemKind AKind) { Kind = AKind; }
  const std::shared_ptr<const TPSStackItemArray>& GetItems() const { return Elements; }
  void SetItems(std::shared_ptr<const TPSStackItemArray> AItems) { Elements = std::move(AItems); }

  TPSItemKind Kind = TPSItemKind::pkNumber;
  double Number = 0;
  std::shared_ptr<const String> Text;
  std::shared_ptr<const TBytes> Data;
  std::shared_ptr<const TPSStackItemArray> Elements;
  TPSObject* Object = nullptr;  // owned by the processor
  // For operator words: the built-in operator of that name, found once when the
  // value is made (the registry is looked up before any dictionary).
  const TPSCommandRec* Command = nullptr;
};

// The operand stack. Index 0 of the storage is the bottom; popping lowers Count.
class TPSStack {
 public:
  explicit TPSStack(TPSProcessor* AOwner) : FOwner(AOwner) {}

  // The top value; the reference holds until the next push. An empty stack raises
  // EHtFontException "Pop from empty PS stack".
  TPSStackItem& Pop();
  // 0 is the top, -1 the value below it; past the bottom (or positive) raises
  // "PS stack index out of bounds".
  TPSStackItem& Peek(int64_t Index);
  TPSStackItem& Push(TPSItemKind Kind);
  void PushItem(const TPSStackItem& Item);
  void PushText(TPSItemKind Kind, const String& Text);
  void PushNumber(double X);
  int32_t Count = 0;

  TPSStackItem* Items() { return FItems.data(); }

 private:
  TPSStackItem& NewSlot();
  TPSProcessor* FOwner;
  std::vector<TPSStackItem> FItems;
};

struct TPSDictionaryItem {
  String Key;
  TPSStackItem Value;
  int32_t GlyphIndex = -1;  // numbered by the Type 1 converter
};

class TPSDictionary : public TPSObject {
 public:
  using Table = THtObjectDictionary<TPSDictionaryItem,
                                    THtMemberKey<TPSDictionaryItem, &TPSDictionaryItem::Key>, true>;

  bool Find(StringView Key, TPSStackItem*& Item) const;
  // The value, or null.
  TPSStackItem* GetItem(StringView Key) const;
  TPSDictionaryItem* GetEntry(StringView Key) const;
  double GetNumber(StringView Key, double Default) const;
  // A new key stores a copy of Item. An existing key keeps its value and takes from
  // Item the part that Item's kind carries (number, bytes, text, object or elements);
  // the stored kind stays. Returns true when the key was new.
  bool Define(StringView Key, const TPSStackItem& Item);
  int32_t Count() const { return FItems.Count(); }
  // Every entry, in slot order.
  std::vector<TPSDictionaryItem*> Entries() const;

 private:
  Table FItems{16};
};

class TPSArray : public TPSObject {
 public:
  explicit TPSArray(size_t N) : Elements(N) {}
  // The element at Index; past the end the array is lengthened to Index + 1 with
  // zero numbers. The processor checks Index against its limit first.
  TPSStackItem& Get(size_t Index);
  void Put(size_t Index, const TPSStackItem& Item);
  TPSStackItemArray Elements;
};

class TPSString : public TPSObject {
 public:
  explicit TPSString(size_t N) : Data(N, 0) {}
  TBytes Data;
  size_t Filled = 0;  // bytes already filled by readstring
};

struct TPSCommandRec {
  String Name;
  void (*Handler)(TPSProcessor& P);
};

class TPSProcessor {
 public:
  static constexpr int32_t kMaxStack = 10000;
  static constexpr size_t kMaxDictStack = 100;
  static constexpr int32_t kMaxNesting = 100;
  static constexpr int64_t kMaxExecuteItems = 10000000;
  static constexpr int64_t kMaxProcItems = 100000;
  static constexpr size_t kMaxMemory = size_t(256) << 20;

  explicit TPSProcessor(const TBytes& AProgram);
  ~TPSProcessor();
  TPSProcessor(const TPSProcessor&) = delete;
  TPSProcessor& operator=(const TPSProcessor&) = delete;

  // Runs the whole program from its first byte; values left stay on the stack.
  void Execute();
  // Executes every element of Item's element array in order.
  void ExecuteProc(const TPSStackItem& Item);
  void ExecuteItem(const TPSStackItem& Item);
  void ClearStack() { Stack.Count = 0; }

  // Type 1 font programs (type1_font.cpp): runs the program and fills FontDict,
  // FontInfo, Private, CharStrings, Encoding or EncodingName, Subrs and OtherSubrs,
  // with every glyph program and subroutine decrypted. A program without a font
  // dictionary leaves them all empty.
  void LoadFont();
  // The body of eexec: decrypts the rest of the input and runs it.
  void RunEncrypted();
  // Decrypts a glyph program in place and drops its first four bytes.
  static void DecryptCharString(TBytes& Bytes);

  // Registers the built-in operators (once per process; later calls do nothing).
  static void RegisterOperators();
  // Frees the registry (the engine's shutdown, with no processor alive).
  static void UnregisterOperators();
  static const TPSCommandRec* FindOperator(StringView Name);

  // Objects made by operators, owned by the processor (charged to its memory limit).
  TPSDictionary* NewDictionary();
  TPSArray* NewArray(int64_t N);
  TPSString* NewString(int64_t N);
  // Raises unless 0 <= Index <= the program's length + 65,536.
  size_t CheckIndex(int64_t Index) const;
  // Charges Bytes to the memory limit.
  void Charge(size_t Bytes);
  // Counts one executed item against the limit of the running call.
  void CountItem() {
    if (--FItemsLeft < 0) throw EPSException(u"PS execution limit exceeded");
  }
  // Counts work in proportion to N (values moved, bytes of a key looked up) against
  // the same limit, so that no item costs more than a bounded amount.
  void Spend(size_t N) {
    FItemsLeft -= int64_t(std::min<size_t>(N / 16, size_t(INT32_MAX)));
    if (FItemsLeft < 0) throw EPSException(u"PS execution limit exceeded");
  }
  void BeginDict(TPSDictionary* D);
  void EndDict();

  std::vector<TPSDictionary*> DictStack;     // bottom first
  std::vector<TPSDictionary*> Dictionaries;  // every dictionary closed by `end`, in order
  TPSTokenizer* Tokenizer = nullptr;         // the input being run
  TPSDictionary* CurrentDict = nullptr;
  String EncodingName;
  std::vector<std::unique_ptr<TPSObject>> Objects;  // every dictionary, array and string made
  TPSArray* Encoding = nullptr;
  TPSArray* Subrs = nullptr;
  TPSArray* OtherSubrs = nullptr;
  TPSDictionary* SystemDict;
  TPSDictionary* FontDict = nullptr;
  TPSDictionary* CharStrings = nullptr;
  TPSDictionary* FontInfo = nullptr;
  TPSDictionary* Private = nullptr;
  TPSDictionary* FontDirectory;
  TPSStack Stack{this};

 private:
  friend class TPSNesting;
  void ExecuteProcInner(const TPSStackItem& Item);
  void CloseMark(TPSItemKind Mark, TPSItemKind Kind, const char16_t* Error);

  TBytes FProgram;
  std::unique_ptr<TPSTokenizer> FTokenizer;
  std::unique_ptr<TPSDictionary> FSystemDict;
  std::unique_ptr<TPSDictionary> FFontDirectory;
  size_t FSizeLimit;
  size_t FMemory = 0;
  int64_t FItemsLeft = 0;
  int32_t FNesting = 0;
  bool FRunning = false;
};

// Counts a level of procedure nesting (and of eexec) for as long as it lives.
class TPSNesting {
 public:
  explicit TPSNesting(TPSProcessor& P) : FP(P) {
    if (++FP.FNesting > TPSProcessor::kMaxNesting) {
      --FP.FNesting;
      throw EPSException(u"PS procedure nesting too deep");
    }
  }
  ~TPSNesting() { --FP.FNesting; }
  TPSNesting(const TPSNesting&) = delete;
  TPSNesting& operator=(const TPSNesting&) = delete;

 private:
  TPSProcessor& FP;
};

}  // namespace ht
