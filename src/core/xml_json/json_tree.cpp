// JSON text or bytes into a THtXMLNode tree. The JSON walk (json_lexer.h) reads the
// document and raises every JSON error, the nesting limit included; the builder below
// turns what it reports into elements, attributes and contents. Well-formed UTF-8
// bytes are read as they are, without a UTF-16 copy of the document.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/encoding/codepage.h"
#include "core/encoding/text_input.h"
#include "core/xml_json/json_bytes.h"
#include "core/xml_json/json_lexer.h"
#include "core/xml_json/json_tokenizer.h"
#include "core/xml_json/xml_node.h"

namespace ht {

namespace {

// The names the reader gives, interned once.
const THtName& NameObject() {
  static const THtName n(u"object");
  return n;
}
const THtName& NameArray() {
  static const THtName n(u"array");
  return n;
}
const THtName& NameValue() {
  static const THtName n(u"value");
  return n;
}

}  // namespace

// Takes the texts of strings and names where they stand in the document (see
// TJSONGrammar): a string value is decoded straight into its attribute or content,
// and a member name is looked up from its units.
class TXMLJSONBuilder final {
 public:
  static constexpr bool kTakesText = true;

  // The tree is built in the current arena, which holds its names.
  explicit TXMLJSONBuilder(THtXMLNode& Root)
      : root_(Root),
        arena_(Root.EnsureArena()),
        object_(arena_->HoldName(NameObject())),
        array_(arena_->HoldName(NameArray())),
        value_(arena_->HoldName(NameValue())) {}

  // Hands the elements of the outermost containers tagged RowTag on while the
  // document is read (THtXMLNode::LoadFromJSONRows).
  void StreamRows(StringView RowTag, int32_t BatchSize, const THtXMLNode::TJSONRowsProc& OnRows) {
    rowTag_ = String(RowTag);
    batchSize_ = std::max(1, BatchSize);
    onRows_ = &OnRows;
  }

  template <class TUnit>
  void OpenContainer(bool IsArray, const TJSONText<TUnit>* MemberName) {
    THtXMLNode* n;
    if (open_.empty()) {
      // The first top-level value fills the root; in a list of top-level objects
      // every later one is a child "object".
      n = list_ ? root_.AttachElement(object_, rootLast_) : &root_;
    } else if (open_.back().IsArray) {
      THtXMLNode* p = open_.back().Node;
      n = p->AttachElement(IsArray ? array_ : object_, open_.back().Last);
    } else {
      THtXMLNode* p = open_.back().Node;
      if (MemberName && !HasSlash(*MemberName)) {
        n = p->AttachElement(MemberTag(*MemberName), open_.back().Last);
      } else if (MemberName) {  // "a/b" as a member name makes a chain of elements, as Add does.
        n = p->Add(DecodedName(*MemberName));
      } else {
        n = p->Add(StringView());
      }
    }
    n->FIsArray = IsArray;
    if (n->Tag().empty()) {
      n->SetTag(THtName::Borrow(IsArray ? array_ : object_));
      n->TagType = THTMLTokenType::htIdent;
    }
    open_.push_back({n, nullptr, IsArray});
    if (open_.size() > members_.size()) {
      members_.emplace_back();
      shapes_.emplace_back();
    }
    if (onRows_ && rowDepth_ == 0 && n->Tag() == rowTag_) {
      rowDepth_ = open_.size();
      rowNode_ = n;
    }
  }

  void CloseContainer(bool) {
    StoreMembers(open_.back().Node, open_.size() - 1);
    open_.pop_back();
    if (rowDepth_ == 0) return;
    if (open_.size() == rowDepth_) {
      RowClosed();
    } else if (open_.size() + 1 == rowDepth_) {
      // The row container itself: its last rows go, and a later container of the
      // tag holds rows again.
      FlushRows(rowNode_);
      rowDepth_ = 0;
      rowNode_ = nullptr;
    }
  }

  template <class TLexer>
  void Scalar(THtJSONTokenType, const TLexer& Token,
              const TJSONText<typename TLexer::TUnitType>* MemberName) {
    const auto text = Token.Text();
    if (open_.empty()) {
      root_.SetValue(DecodedText(text, scratch_));
    } else if (open_.back().IsArray || !MemberName) {
      THtXMLNode* p = open_.back().Node;
      // A new element: its content is written in place.
      THtXMLNode* v = p->AttachElement(value_, open_.back().Last);
      if (const size_t n = text.UnitsAtMost())
        v->TruncateContent(TLexer::Decode(text, v->ContentBuffer(n)));
      if (rowDepth_ != 0 && open_.size() == rowDepth_) RowClosed();
    } else {
      // Kept also when the value is empty, so no member is lost. The members of an
      // object are gathered and stored together when it closes; each is made where
      // it waits and its value decoded into it there.
      THtAttribute& m = members_[open_.size() - 1].emplace_back();
      m.Name = THtName::Borrow(MemberTag(*MemberName));
      if (const size_t n = text.UnitsAtMost()) {
        const size_t written = TLexer::Decode(text, m.Value.Resize(n, arena_));
        if (written < n) {
          m.Value.Truncate(written);
          m.Value.ShrinkToFit();
        }
      }
    }
  }

  void TopLevelList() {
    // What was read so far becomes the first child of the root, which is now an
    // "array" of the top-level objects.
    std::unique_ptr<THtXMLNode> first = root_.MakeElement(StringView());
    first->TakeOver(root_);
    root_.SetTag(THtName::Borrow(array_));
    root_.TagType = THTMLTokenType::htIdent;
    root_.FIsArray = true;
    root_.AttachChild(std::move(first));
    list_ = true;
  }

 private:
  // A row of the open row container is complete.
  void RowClosed() {
    if (++pendingRows_ >= batchSize_) FlushRows(rowNode_);
  }

  // The rows of Container go to the callback (unless it stopped them) and are freed.
  void FlushRows(THtXMLNode* Container) {
    if (pendingRows_ == 0) return;
    pendingRows_ = 0;
    if (!stopped_) stopped_ = !(*onRows_)(root_);
    Container->DeleteAllChildren();
  }

  // The interned tag of a member name. Names repeat from record to record, and
  // interning through the process-wide table takes its lock every time, so each
  // distinct name is interned once per document. A direct-mapped cache in front of
  // the document's table answers nearly every lookup with one comparison.
  // The cache slot is chosen by the length and three characters, not by a hash of
  // every character, and the names are compared as bytes.
  //
  // A name where it stands in UTF-8 bytes is compared with the bytes the slot keeps
  // of a short ASCII name; any other is decoded first.
  template <class TUnit>
  const THtName& MemberTag(const TJSONText<TUnit>& Name) {
    if constexpr (std::is_same_v<TUnit, uint8_t>) {
      if (!Name.Decoded && Name.Ascii) {
        const uint8_t* b = Name.Begin;
        const size_t n = size_t(Name.End - b);
        TNameSlot* set = &nameCache_[NameSlot(n, b)];
        for (int way = 0; way < kWays; ++way)
          if (set[way].Name && set[way].Bytes == n && SameBytes(set[way].Ascii, b, n))
            return *set[way].Name;
      }
    }
    if (Name.Decoded) return MemberTag(StringView(*Name.Decoded));
    if constexpr (std::is_same_v<TUnit, Char>)
      return MemberTag(StringView(Name.Begin, size_t(Name.End - Name.Begin)));
    else
      return MemberTag(StringView(DecodedText(Name, scratch_)));
  }

  // A String of T: T's own, or T decoded into Buffer.
  template <class TUnit>
  static const String& DecodedText(const TJSONText<TUnit>& T, String& Buffer) {
    if (T.Decoded) return *T.Decoded;
    Buffer.resize(T.UnitsAtMost());
    Buffer.resize(TJSONLexer<TUnit>::Decode(T, Buffer.data()));
    return Buffer;
  }
  template <class TUnit>
  const String& DecodedName(const TJSONText<TUnit>& T) {
    return DecodedText(T, scratch_);
  }

  template <class TUnit>
  static bool HasSlash(const TJSONText<TUnit>& T) {
    if (T.Decoded) return T.Decoded->find(u'/') != String::npos;
    return std::find(T.Begin, T.End, TUnit('/')) != T.End;
  }

  // The N bytes at A and B are equal (N at most 24): compared as overlapping words
  // that stay within both.
  static bool SameBytes(const char* A, const uint8_t* B, size_t N) noexcept {
    const auto same = [A, B]<class TWord>(TWord, size_t At) {
      TWord a, b;
      std::memcpy(&a, A + At, sizeof a);
      std::memcpy(&b, B + At, sizeof b);
      return a == b;
    };
    if (N >= 8) {
      if (N > 16 && !same(uint64_t(), 8)) return false;
      return same(uint64_t(), 0) && same(uint64_t(), N - 8);
    }
    if (N >= 4) return same(uint32_t(), 0) && same(uint32_t(), N - 4);
    if (N >= 2) return same(uint16_t(), 0) && same(uint16_t(), N - 2);
    return N == 0 || A[0] == char(B[0]);
  }

  // The first cache slot of the set of a name of N units: by its length and three
  // units.
  template <class TUnit>
  static size_t NameSlot(size_t n, const TUnit* Name) {
    const uint32_t h = n == 0 ? 0
                              : uint32_t(n) * 31 + uint32_t(Name[0]) * 7 +
                                    uint32_t(Name[n - 1]) * 3 + uint32_t(Name[n / 2]);
    return (h ^ (h >> 8)) % (kNameCache / kWays) * kWays;
  }

  const THtName& MemberTag(StringView Name) {
    const size_t n = Name.size();
    TNameSlot* set = &nameCache_[NameSlot(n, Name.data())];
    for (int way = 0; way < kWays; ++way) {
      if (!set[way].Name) continue;
      const String& t = set[way].Name->Text();
      if (t.size() == n && std::memcmp(t.data(), Name.data(), n * sizeof(Char)) == 0)
        return *set[way].Name;
    }
    if (Name.data() != scratch_.data() || Name.size() != scratch_.size()) scratch_.assign(Name);
    auto it = names_.find(scratch_);
    if (it == names_.end())
      it = names_.emplace(scratch_, arena_->HoldName(THtName(scratch_))).first;
    // The newest name of the set goes first, the oldest goes.
    for (int way = kWays - 1; way > 0; --way) set[way] = set[way - 1];
    TNameSlot& slot = set[0];
    slot.Name = &it->second;  // the table's entries never move
    slot.Bytes = n <= sizeof slot.Ascii ? uint8_t(n) : kNoBytes;
    for (size_t i = 0; slot.Bytes != kNoBytes && i < n; ++i) {
      if (Name[i] >= 128) slot.Bytes = kNoBytes;
      slot.Ascii[i] = char(Name[i]);
    }
    return it->second;
  }

  // Stores an object's scalar members as its attributes, in the order and with the
  // values that storing them one by one would give (a repeated name keeps its last
  // value), with one sort instead of an insertion per member. The members of the
  // object at Depth are left empty.
  void StoreMembers(THtXMLNode* Node, size_t Depth) {
    std::vector<THtAttribute>& Members = members_[Depth];
    if (Members.empty()) return;
    if (Node->Attributes() && Node->Attributes()->Count() > 0) {
      for (THtAttribute& m : Members) Node->StoreAttribute(m.Name.Text(), m.Value);
      Members.clear();
      return;
    }
    // Records of a list have the same names in the same order: their order is
    // worked out once. Lists of records of a few kinds at one depth (a card's
    // photos, sizes and characteristics) take turns.
    TShapes& shapes = shapes_[Depth];
    const TShape* found = nullptr;
    for (const TShape& shape : shapes.Kinds) {
      bool same = shape.Names.size() == Members.size();
      for (size_t i = 0; same && i < Members.size(); ++i)
        same = shape.Names[i] == &Members[i].Name.Text();
      if (same) {
        found = &shape;
        break;
      }
    }
    if (!found) {
      SortMembers(Members);
      TShape& shape = shapes.Kinds[shapes.Next];
      shapes.Next = (shapes.Next + 1) % std::size(shapes.Kinds);
      shape.Names.resize(Members.size());
      for (size_t i = 0; i < Members.size(); ++i) shape.Names[i] = &Members[i].Name.Text();
      shape.Order = order_;
      found = &shape;
    }
    const TShape& shape = *found;
    // In a list with room for exactly these members (the node has none yet).
    if (!Node->FAttributes) Node->FAttributes = THtAttributes::Create(true, shape.Order.size());
    Node->FAttributes->TakeSorted(Members, shape.Order);
    Members.clear();
  }

  // order_ := the indexes of the members to store, in the list's order.
  void SortMembers(const std::vector<THtAttribute>& Members) {
    order_.resize(Members.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = int32_t(i);
    const auto before = [&](int32_t a, int32_t b) {
      const THtName &x = Members[size_t(a)].Name, &y = Members[size_t(b)].Name;
      return x != y && x.Text() < y.Text();
    };
    if (order_.size() <= 24) {
      // The few members of a record: a stable insertion sort, without the buffer
      // stable_sort allocates.
      for (size_t i = 1; i < order_.size(); ++i) {
        const int32_t v = order_[i];
        size_t j = i;
        for (; j > 0 && before(v, order_[j - 1]); --j) order_[j] = order_[j - 1];
        order_[j] = v;
      }
    } else {
      std::stable_sort(order_.begin(), order_.end(), before);
    }
    // Of equal names the last one stands for them all; an empty name is never
    // found, so each such member is an entry of its own, the latest first.
    size_t empties = 0;
    while (empties < order_.size() && Members[size_t(order_[empties])].Name.IsEmpty()) ++empties;
    std::reverse(order_.begin(), order_.begin() + ptrdiff_t(empties));
    size_t kept = empties;
    for (size_t i = empties; i < order_.size(); ++i) {
      if (kept > empties &&
          Members[size_t(order_[kept - 1])].Name == Members[size_t(order_[i])].Name)
        order_[kept - 1] = order_[i];
      else
        order_[kept++] = order_[i];
    }
    order_.resize(kept);
  }

  struct Open {
    THtXMLNode* Node;
    // The child attached last (see THtXMLNode::AttachElement).
    THtNode* Last;
    bool IsArray;
  };
  THtXMLNode& root_;
  // The arena of the tree and the names it holds.
  THtNodeArena* arena_;
  THtName object_, array_, value_;
  std::vector<Open> open_;
  // The root's child attached last, in a list of top-level objects.
  THtNode* rootLast_ = nullptr;
  bool list_ = false;
  // Row streaming: the tag of row containers, the depth (entries of open_) of the
  // one open, 0 while none is; rows closed since the last batch went.
  String rowTag_;
  const THtXMLNode::TJSONRowsProc* onRows_ = nullptr;
  int32_t batchSize_ = 1;
  size_t rowDepth_ = 0;
  THtXMLNode* rowNode_ = nullptr;
  int32_t pendingRows_ = 0;
  bool stopped_ = false;
  std::unordered_map<String, THtName> names_;
  String scratch_;  // a name or text decoded for a moment
  // Sets of four slots, so names that fall on the same set (a record's "sizes" and
  // its sizes' "wbSize"; "color", "nmID" and "vendorCode") do not push each other
  // out at every turn.
  static constexpr size_t kNameCache = 256;
  static constexpr int kWays = 4;
  // A cached name and, when it is ASCII of at most 23 characters, its bytes.
  static constexpr uint8_t kNoBytes = 0xFF;
  struct TNameSlot {
    const THtName* Name = nullptr;
    uint8_t Bytes = kNoBytes;
    char Ascii[23];
  };
  static_assert(sizeof(TNameSlot) == 32);
  alignas(64) TNameSlot nameCache_[kNameCache];
  // The scalar members of each open object, by depth (kept for their capacity).
  std::vector<std::vector<THtAttribute>> members_;
  // The names (their interned texts) and store order of the members of the objects
  // of the last four kinds stored at each depth (Next: the one replaced next).
  struct TShape {
    std::vector<const String*> Names;
    std::vector<int32_t> Order;
  };
  struct TShapes {
    TShape Kinds[4];
    size_t Next = 0;
  };
  std::vector<TShapes> shapes_;
  std::vector<int32_t> order_;
};

namespace {

// The walk over JSON text of one unit type, with the builder called directly.
template <class TUnit>
class TJSONTreeReader : public TJSONLexer<TUnit>, public TJSONGrammar<TJSONLexer<TUnit>> {
 public:
  TJSONTreeReader(const TUnit* Begin, const TUnit* End) {
    this->Init(Begin, End);
    this->FLexer = this;
    this->DeferStrings = true;  // decoded by the builder where they go
  }
};

template <class TUnit>
void ReadJSONTree(THtXMLNode& Node, const TUnit* Begin, const TUnit* End) {
  TJSONTreeReader<TUnit> reader(Begin, End);
  TXMLJSONBuilder builder(Node);
  reader.ReadDocument(builder);
}

template <class TUnit>
void ReadJSONRows(THtXMLNode& Node, const TUnit* Begin, const TUnit* End, StringView RowTag,
                  int32_t BatchSize, const THtXMLNode::TJSONRowsProc& OnRows) {
  TJSONTreeReader<TUnit> reader(Begin, End);
  TXMLJSONBuilder builder(Node);
  builder.StreamRows(RowTag, BatchSize, OnRows);
  reader.ReadDocument(builder);
}

// True when the ANSI code page decodes every byte below 80 hex to the same code
// (every page the system is set to in practice does).
bool AnsiKeepsAscii() {
  static std::atomic<int32_t> known{-1};  // the last ANSI page found to keep ASCII
  const int32_t cp = AnsiCodePage();
  // UTF-8 and the Windows pages (874, 1250 to 1258) keep ASCII by their definition.
  if (cp == CP_UTF8 || cp == 874 || (cp >= 1250 && cp <= 1258)) return true;
  if (known.load(std::memory_order_relaxed) == cp) return true;
  char ascii[128];
  for (int i = 0; i < 128; ++i) ascii[i] = char(i);
  const String text = DecodeCodePage(std::string_view(ascii, sizeof ascii), 0);
  bool keeps = text.size() == sizeof ascii;
  for (size_t i = 0; keeps && i < text.size(); ++i) keeps = text[i] == Char(i);
  if (keeps) known.store(cp, std::memory_order_relaxed);
  return keeps;
}

}  // namespace

void THtXMLNode::LoadFromJSON(String JSON) {
  THtNodeArena::TScope scope(EnsureArena());
  ReadJSONTree(*this, JSON.data(), JSON.data() + JSON.size());
}

TJSONBytesPlan PlanJSONBytes(std::string_view Bytes, THtmlEncoding AEncoding) {
  TJSONBytesPlan plan;
  plan.Bytes = Bytes;
  // The encoding as StreamtoText decides it (for fewer than three bytes as for text
  // of unknown origin).
  TTextDecodeRules& rules = plan.Rules;
  if (Bytes.size() >= 3) {
    if (AEncoding == THtmlEncoding::heUTF8) rules.Assume = TTextDecodeRules::tiUtf8;
    if (AEncoding == THtmlEncoding::heUTF16) rules.Assume = TTextDecodeRules::tiUtf16LE;
    rules.Utf16BEWhenFirstByteZero = true;
    rules.Utf8NeedsHighByte = true;
  }
  // What decides from the first bytes: the caller, a byte-order mark, a zero byte.
  const TTextEncoding head = DetectTextEncoding(Bytes.substr(0, 4), rules);
  // The bytes are read as they stand when they are (or may be) UTF-8: decided so,
  // or else UTF-8 when well-formed and the ANSI code page when they are ASCII only,
  // which gives the same text when that page keeps ASCII.
  if (head.Kind == TTextEncoding::tkUtf16LE || head.Kind == TTextEncoding::tkUtf16BE)
    plan.Direct = false;
  else if (head.Start > 0 || rules.Assume == TTextDecodeRules::tiUtf8)
    plan.Direct = head.Kind == TTextEncoding::tkUtf8;
  else
    plan.Direct = AnsiKeepsAscii();
  if (plan.Direct) plan.Text = Bytes.substr(head.Start);
  return plan;
}

void THtXMLNode::LoadFromJSONBytes(std::string_view Bytes, THtmlEncoding AEncoding) {
  const TJSONBytesPlan plan = PlanJSONBytes(Bytes, AEncoding);
  const TTextDecodeRules& rules = plan.Rules;
  if (!plan.Direct) return LoadFromJSON(DecodeTextBytes(Bytes, rules));
  const std::string_view text = plan.Text;
  // A node that holds something already cannot be taken back to how it was, so the
  // bytes are checked first.
  const bool empty = Tag().empty() && Content().empty() && !HasChildren() &&
                     (!Attributes() || Attributes()->Count() == 0) && !FIsArray;
  if (!empty && !IsValidUtf8(text)) return LoadFromJSON(DecodeTextBytes(Bytes, rules));
  const THTMLTokenType tagType = TagType;
  try {
    // Into an empty node, the reader's tree is whole: only THtXMLNodes (a subclass
    // answering another class for its children marks it mixed) with held names.
    std::optional<THtWholeTreeBuild> whole;
    if (empty) whole.emplace(*this);
    THtNodeArena::TScope scope(EnsureArena());
    const auto* begin = reinterpret_cast<const uint8_t*>(text.data());
    ReadJSONTree(*this, begin, begin + text.size());
    if (whole) whole->Done();
    return;
  } catch (const json_detail::TNotUtf8&) {
  } catch (const Exception&) {
    // The error stands when the bytes are UTF-8; otherwise their text is another.
    if (!empty || IsValidUtf8(text)) throw;
  }
  // Not UTF-8: what was read goes, and the text of the bytes is read instead.
  ClearChildren();
  FAttributes.reset();
  SetTag(THtName());
  SetContent(String());
  TagType = tagType;
  FIsArray = false;
  LoadFromJSON(DecodeTextBytes(Bytes, rules));
}

void THtXMLNode::LoadFromJSONRows(String JSON, StringView RowTag, int32_t BatchSize,
                                  const TJSONRowsProc& OnRows) {
  THtNodeArena::TScope scope(EnsureArena());
  ReadJSONRows(*this, JSON.data(), JSON.data() + JSON.size(), RowTag, BatchSize, OnRows);
}

void THtXMLNode::LoadFromJSONRowsBytes(std::string_view Bytes, StringView RowTag, int32_t BatchSize,
                                       const TJSONRowsProc& OnRows, THtmlEncoding AEncoding) {
  const TJSONBytesPlan plan = PlanJSONBytes(Bytes, AEncoding);
  // Rows handed on cannot be taken back, so bytes that are not UTF-8 are known to
  // be so before any row is read.
  if (!plan.Direct || !IsValidUtf8(plan.Text))
    return LoadFromJSONRows(DecodeTextBytes(Bytes, plan.Rules), RowTag, BatchSize, OnRows);
  THtNodeArena::TScope scope(EnsureArena());
  const auto* begin = reinterpret_cast<const uint8_t*>(plan.Text.data());
  ReadJSONRows(*this, begin, begin + plan.Text.size(), RowTag, BatchSize, OnRows);
}

std::unique_ptr<THtXMLNode> THtXMLNode::CreatefromJSONBytes(std::string_view Bytes,
                                                            THtmlEncoding AEncoding) {
  auto n = std::make_unique<THtXMLNode>();
  n->LoadFromJSONBytes(Bytes, AEncoding);
  return n;
}

}  // namespace ht
