#include "sql/sources/json_row_reader.h"

#include <algorithm>
#include <type_traits>

#include "core/base/exception.h"
#include "core/xml_json/json_bytes.h"
#include "core/xml_json/json_lexer.h"
#include "core/xml_json/xml_node.h"

namespace ht {

namespace {

using enum THtJSONTokenType;

// A name a path step matches as it stands: ASCII letters, digits, "_" and "-",
// beginning with a letter or "_".
bool IsPlainName(StringView s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const Char c = s[i];
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    const bool more = (c >= u'0' && c <= u'9') || c == u'-';
    if (!(letter || (i > 0 && more))) return false;
  }
  return true;
}

bool SplitPlain(StringView s, std::vector<String>& Out) {
  Out.clear();
  size_t at = 0;
  for (;;) {
    const size_t slash = s.find(u'/', at);
    const StringView step = s.substr(at, slash == StringView::npos ? StringView::npos : slash - at);
    if (!IsPlainName(step)) return false;
    Out.emplace_back(step);
    if (slash == StringView::npos) return true;
    at = slash + 1;
  }
}

// The walk of the whole text with the tree reader's grammar and errors, telling
// where each row stands instead of building the tree.
template <class TUnit>
class TRowWalk : public TJSONLexer<TUnit>, public TJSONGrammar<TJSONLexer<TUnit>> {
 public:
  TRowWalk(const TUnit* Begin, const TUnit* End) {
    this->Init(Begin, End);
    this->FLexer = this;
  }
};

// Thrown where the text's tree is shaped in a way the walk does not follow.
struct TNeedsTree {};

template <class TLexer>
class TRowFinder {
 public:
  TRowFinder(const TLexer& Lexer, const TJSONRowPath& Path, std::vector<TJSONRowSpan>& Rows)
      : lex_(Lexer), path_(Path), rows_(Rows), last_(uint64_t(1) << (Path.Steps.size() - 1)) {}

  void OpenContainer(bool IsArray, const String* MemberName) {
    if (open_.empty()) {
      open_.push_back({0, IsArray, false, -1});
      return;
    }
    const TOpen& p = open_.back();
    StringView tag;
    if (p.IsArray || !MemberName || MemberName->empty()) {
      tag = IsArray ? StringView(u"array") : StringView(u"object");
    } else {
      // A name with "/" makes a chain of elements.
      if (MemberName->find(u'/') != String::npos) throw TNeedsTree();
      tag = *MemberName;
    }
    TOpen o = Child(p, tag);
    o.IsArray = IsArray;
    if (o.Mask & last_) {
      o.Row = int32_t(rows_.size());
      rows_.push_back({uint32_t(lex_.StartPos), 0,
                       IsArray ? TJSONRowSpan::rkArray : TJSONRowSpan::rkObject});
    }
    open_.push_back(o);
  }

  void CloseContainer(bool) {
    const TOpen& o = open_.back();
    if (o.Row >= 0) rows_[size_t(o.Row)].End = uint32_t(lex_.EndPos);
    open_.pop_back();
  }

  void Scalar(THtJSONTokenType, const String&, const String* MemberName) {
    if (open_.empty()) return;  // the top node's value
    const TOpen& p = open_.back();
    if (!p.IsArray && MemberName) return;  // an attribute
    const TOpen o = Child(p, u"value");
    if (o.Mask & last_)
      rows_.push_back({uint32_t(lex_.StartPos), uint32_t(lex_.EndPos), TJSONRowSpan::rkValue});
  }

  void TopLevelList() { throw TNeedsTree(); }

 private:
  struct TOpen {
    uint64_t Mask;  // bit i: the element matches step i of the path
    bool IsArray;
    bool InFirst;  // the element or one above it matches the first step
    int32_t Row;   // its row, or -1
  };

  TOpen Child(const TOpen& Parent, StringView Tag) const {
    uint64_t bits = 0;
    if (path_.Mode == TJSONRowPath::rmChildren) {
      bits = 1;
    } else {
      for (size_t i = 0; i < path_.Steps.size(); ++i)
        if (path_.Steps[i] == Tag) bits |= uint64_t(1) << i;
    }
    uint64_t mask = (Parent.Mask << 1) & bits;
    bool inFirst = Parent.InFirst;
    if (path_.Mode == TJSONRowPath::rmDeep) {
      if (bits & 1) {
        // Matches below matches come in an order other than the text's.
        if (inFirst) throw TNeedsTree();
        mask |= 1;
        inFirst = true;
      }
    } else if (open_.size() == 1) {
      mask |= bits & 1;
    }
    return {mask, false, inFirst, -1};
  }

  const TLexer& lex_;
  const TJSONRowPath& path_;
  std::vector<TJSONRowSpan>& rows_;
  const uint64_t last_;
  std::vector<TOpen> open_;
};

// Past the bytes of a string that are neither a quote nor a backslash (nor, with
// Controls, a control character), eight at a time while eight are left.
template <bool Controls>
const uint8_t* PassPlainWords(const uint8_t* p, const uint8_t* End) {
  using namespace json_detail;
  if constexpr (kWords) {
    while (End - p >= 8) {
      const uint64_t w = Load8(p);
      uint64_t stop = BytesEqual(w, '"') | BytesEqual(w, '\\');
      if constexpr (Controls) stop |= BytesBelow(w, 32);
      if (stop) return p + FirstMarked(stop);
      p += 8;
    }
  }
  return p;
}

// The tag-matching rules of TRowFinder over the strict form of JSON: names and
// strings in double quotes with the standard escapes, strict numbers, true, false
// and null, one object or array at the top. What it reads is read alike by the
// grammar, which gives the same rows; anything else (and any error) it leaves to
// the grammar's walk. Over UTF-8 the text must have been checked as well formed.
template <class TUnit>
class TFastRowScan {
 public:
  TFastRowScan(const TUnit* Begin, const TUnit* End, const TJSONRowPath& Path,
               std::vector<TJSONRowSpan>& Rows)
      : b_(Begin), p_(Begin), e_(End), path_(Path), rows_(Rows),
        last_(uint64_t(1) << (Path.Steps.size() - 1)) {}

  bool Run() {
    Blanks();
    if (p_ >= e_ || (*p_ != u'{' && *p_ != u'[')) return false;
    if (!Container(false, nullptr, nullptr)) return false;
    Blanks();
    return p_ == e_;
  }

 private:
  struct TOpen {
    uint64_t Mask;
    bool IsArray;
    bool InFirst;
    int32_t Row;
  };

  static bool Digit(TUnit c) { return c >= u'0' && c <= u'9'; }
  void Blanks() {
    while (p_ < e_ && *p_ <= 32) ++p_;
  }
  uint32_t Offset() const { return uint32_t(p_ - b_); }

  static bool SameTag(const TUnit* NameB, const TUnit* NameE, const String& Step) {
    if (size_t(NameE - NameB) != Step.size()) return false;
    for (size_t i = 0; i < Step.size(); ++i)
      if (Char(NameB[i]) != Step[i]) return false;
    return true;
  }

  // The child of the open element for a tag [NameB, NameE) (Tag when NameB is null).
  bool Child(const TUnit* NameB, const TUnit* NameE, StringView Tag, TOpen& Out) const {
    const TOpen& parent = open_.back();
    uint64_t bits = 0;
    if (path_.Mode == TJSONRowPath::rmChildren) {
      bits = 1;
    } else {
      for (size_t i = 0; i < path_.Steps.size(); ++i)
        if (NameB ? SameTag(NameB, NameE, path_.Steps[i]) : path_.Steps[i] == Tag)
          bits |= uint64_t(1) << i;
    }
    uint64_t mask = (parent.Mask << 1) & bits;
    bool inFirst = parent.InFirst;
    if (path_.Mode == TJSONRowPath::rmDeep) {
      if (bits & 1) {
        if (inFirst) return false;
        mask |= 1;
        inFirst = true;
      }
    } else if (open_.size() == 1) {
      mask |= bits & 1;
    }
    Out = {mask, false, inFirst, -1};
    return true;
  }

  // A string on its opening quote; false for what the strict form has not.
  // Escaped is set when it holds an escape.
  bool String_(bool& Escaped) {
    ++p_;
    for (;;) {
      if constexpr (std::is_same_v<TUnit, uint8_t>) p_ = PassPlainWords<true>(p_, e_);
      if (p_ >= e_) return false;
      const TUnit c = *p_;
      if (c == u'"') {
        ++p_;
        return true;
      }
      if (c < 32) return false;
      if (c != u'\\') {
        ++p_;
        continue;
      }
      Escaped = true;
      if (++p_ >= e_) return false;
      const TUnit x = *p_;
      if (x == u'u') {
        if (e_ - p_ < 5) return false;
        for (int i = 1; i <= 4; ++i)
          if (HexDigitValue(Char(p_[i])) < 0) return false;
        p_ += 5;
      } else if (x == u'"' || x == u'\\' || x == u'/' || x == u'b' || x == u'f' || x == u'n' ||
                 x == u'r' || x == u't') {
        ++p_;
      } else {
        return false;
      }
    }
  }

  bool Word(const char* W) {
    const TUnit* q = p_;
    for (; *W; ++W, ++q)
      if (q >= e_ || *q != TUnit(*W)) return false;
    if (q < e_ && json_detail::IsIdentUnit(*q)) return false;
    p_ = q;
    return true;
  }

  bool Scalar() {
    const TUnit c = *p_;
    if (c == u'"') {
      bool escaped = false;
      return String_(escaped);
    }
    if (c == u't') return Word("true");
    if (c == u'f') return Word("false");
    if (c == u'n') return Word("null");
    if (c != u'-' && !Digit(c)) return false;
    const TUnit* q = p_;
    if (*q == u'-') ++q;
    if (q >= e_ || !Digit(*q)) return false;
    if (*q == u'0' && q + 1 < e_ && Digit(q[1])) return false;
    while (q < e_ && Digit(*q)) ++q;
    if (q < e_ && *q == u'.') {
      ++q;
      if (q >= e_ || !Digit(*q)) return false;
      while (q < e_ && Digit(*q)) ++q;
    }
    if (q < e_ && (*q == u'e' || *q == u'E')) {
      ++q;
      if (q < e_ && (*q == u'+' || *q == u'-')) ++q;
      const TUnit* digits = q;
      while (q < e_ && Digit(*q)) ++q;
      // The lexer reads at most as many exponent digits as keep it below 214748364.
      if (q == digits || q - digits > 8) return false;
    }
    p_ = q;
    return true;
  }

  // A container on its opening bracket; NameB/NameE: the member name that holds it.
  bool Container(bool InArray, const TUnit* NameB, const TUnit* NameE) {
    const bool isArray = *p_ == u'[';
    TOpen o{0, isArray, false, -1};
    if (!open_.empty()) {
      if (open_.size() > 1000) return false;
      const bool named = !InArray && NameB && NameB != NameE;
      if (named) {
        for (const TUnit* q = NameB; q < NameE; ++q)
          if (*q == u'/') return false;
      }
      if (!(named ? Child(NameB, NameE, {}, o)
                  : Child(nullptr, nullptr, isArray ? StringView(u"array") : StringView(u"object"), o)))
        return false;
      o.IsArray = isArray;
    }
    ++p_;
    Blanks();
    if (p_ >= e_) return false;
    if (o.Mask & last_) {
      o.Row = int32_t(rows_.size());
      rows_.push_back({Offset(), 0, isArray ? TJSONRowSpan::rkArray : TJSONRowSpan::rkObject});
    }
    open_.push_back(o);
    const TUnit close = isArray ? u']' : u'}';
    if (*p_ != close) {
      for (;;) {
        if (isArray) {
          if (*p_ == u'{' || *p_ == u'[') {
            if (!Container(true, nullptr, nullptr)) return false;
          } else {
            TOpen v;
            if (!Child(nullptr, nullptr, u"value", v)) return false;
            const uint32_t start = Offset();
            if (!Scalar()) return false;
            if (v.Mask & last_) rows_.push_back({start, Offset(), TJSONRowSpan::rkValue});
          }
        } else {
          if (*p_ != u'"') return false;
          bool escaped = false;
          const TUnit* nameB = p_ + 1;
          if (!String_(escaped) || escaped) return false;
          const TUnit* nameE = p_ - 1;
          Blanks();
          if (p_ >= e_ || *p_ != u':') return false;
          ++p_;
          Blanks();
          if (p_ >= e_) return false;
          if (*p_ == u'{' || *p_ == u'[') {
            if (!Container(false, nameB, nameE)) return false;
          } else {
            // A scalar member needs a name.
            if (nameB == nameE || !Scalar()) return false;
          }
        }
        Blanks();
        if (p_ >= e_) return false;
        if (*p_ == close) break;
        if (*p_ != u',') return false;
        ++p_;
        Blanks();
        if (p_ >= e_ || *p_ == close) return false;
      }
    }
    ++p_;  // the closing bracket
    if (o.Row >= 0) rows_[size_t(o.Row)].End = Offset();
    open_.pop_back();
    return true;
  }

  const TUnit* b_;
  const TUnit* p_;
  const TUnit* e_;
  const TJSONRowPath& path_;
  std::vector<TJSONRowSpan>& rows_;
  const uint64_t last_;
  std::vector<TOpen> open_;
};

template <class TUnit>
bool FindRowsIn(const TUnit* Begin, const TUnit* End, const TJSONRowPath& Path,
                std::vector<TJSONRowSpan>& Rows, bool Fast, bool& Strict) {
  Rows.clear();
  if (Fast && TFastRowScan<TUnit>(Begin, End, Path, Rows).Run()) {
    // The scan read the whole text: it is in the strict form.
    Strict = true;
    return true;
  }
  Rows.clear();
  TRowWalk<TUnit> walk(Begin, End);
  TRowFinder<TJSONLexer<TUnit>> finder(walk, Path, Rows);
  try {
    walk.ReadDocument(finder);
  } catch (const TNeedsTree&) {
    Rows.clear();
    return false;
  }
  return true;
}

// A lexer placed at an offset of its text.
template <class TUnit>
class TSeekLexer : public TJSONLexer<TUnit> {
 public:
  TSeekLexer(const TUnit* Begin, const TUnit* End, size_t At) {
    this->Init(Begin, End);
    this->FP = Begin + At;
  }
};

// Whether C ends a number, true, false or null of the strict form.
template <class TUnit>
bool EndsWord(TUnit C) {
  return C <= 32 || C == u',' || C == u'}' || C == u']';
}

void SetText(TJSONLightRow::TScalar& S, StringView Text) {
  S.Text.assign(Text);
  S.Decoded = true;
}

}  // namespace

bool TJSONRowPath::Compile(const String& AXPath, TJSONRowPath& Out) {
  Out = TJSONRowPath();
  if (AXPath.empty()) {
    Out.Mode = rmChildren;
    Out.Steps = {String()};
    return true;
  }
  StringView s(AXPath);
  if (s.size() >= 2 && s[0] == u'/' && s[1] == u'/') {
    Out.Mode = rmDeep;
    s.remove_prefix(2);
  } else if (s[0] == u'/') {
    return false;
  } else {
    Out.Mode = rmRelative;
  }
  return SplitPlain(s, Out.Steps) && Out.Steps.size() < 64;
}

TJSONRowText::TJSONRowText(String AText) : FText(std::move(AText)) {}

TJSONRowText::TJSONRowText(std::string ABytes, THtmlEncoding AEncoding)
    : FBytes(std::move(ABytes)), FEncoding(AEncoding), FFromBytes(true) {
  const TJSONBytesPlan plan = PlanJSONBytes(FBytes, AEncoding);
  if (plan.Direct) {
    FWide = false;
    FU8 = reinterpret_cast<const uint8_t*>(plan.Text.data());
    FU8Count = plan.Text.size();
  } else {
    FText = plan.Decode();
  }
}

bool TJSONRowText::FindRows(const TJSONRowPath& APath, std::vector<TJSONRowSpan>& Rows) {
  if (!FWide) {
    try {
      const bool valid = IsValidUtf8(std::string_view(reinterpret_cast<const char*>(FU8), FU8Count));
      return FindRowsIn(FU8, FU8 + FU8Count, APath, Rows, valid, FStrict);
    } catch (const json_detail::TNotUtf8&) {
    } catch (const Exception&) {
      // The error stands when the bytes are UTF-8; otherwise their text is another.
      if (IsValidUtf8(std::string_view(reinterpret_cast<const char*>(FU8), FU8Count))) throw;
    }
    // Not UTF-8: the text of the bytes is read instead.
    FText = PlanJSONBytes(FBytes, FEncoding).Decode();
    FWide = true;
    FU8 = nullptr;
    FU8Count = 0;
  }
  return FindRowsIn(FText.data(), FText.data() + FText.size(), APath, Rows, true, FStrict);
}

std::shared_ptr<THtXMLNode> TJSONRowText::Tree() {
  std::call_once(FTreeOnce, [this] {
    FTree = FFromBytes ? std::shared_ptr<THtXMLNode>(THtXMLNode::CreatefromJSONBytes(FBytes, FEncoding))
                       : std::shared_ptr<THtXMLNode>(THtXMLNode::CreatefromJSON(FText));
  });
  return FTree;
}

// ---------------------------------------------------------------------------------
// TJSONLightRow

int32_t TJSONLightRow::AddNode(int32_t Parent, TJSONRowSpan::TKind Kind) {
  if (FNodeCount == FNodes.size()) FNodes.emplace_back();
  const int32_t n = int32_t(FNodeCount++);
  TNode& node = FNodes[size_t(n)];
  node.FirstChild = node.LastChild = node.Next = -1;
  node.Kind = Kind;
  if (Parent >= 0) {
    TNode& p = FNodes[size_t(Parent)];
    if (p.LastChild >= 0)
      FNodes[size_t(p.LastChild)].Next = n;
    else
      p.FirstChild = n;
    p.LastChild = n;
  }
  return n;
}

void TJSONLightRow::Read(const TJSONRowText& AText, const TJSONRowSpan& ARow) {
  FText = &AText;
  const bool strict = AText.Strict() && ARow.Kind != TJSONRowSpan::rkValue;
  if (AText.Wide()) {
    const char16_t* b = AText.Units();
    if (strict)
      ReadStrict(b, b + AText.UnitCount(), ARow);
    else
      ReadUnits(b, b + AText.UnitCount(), ARow);
  } else {
    const uint8_t* b = AText.Bytes();
    if (strict)
      ReadStrict(b, b + AText.ByteCount(), ARow);
    else
      ReadUnits(b, b + AText.ByteCount(), ARow);
  }
}

// The strict form of the text lets the row be read without a lexer, and each
// scalar is only passed over: its place is kept and its text decoded when asked.
template <class TUnit>
void TJSONLightRow::ReadStrict(const TUnit* Begin, const TUnit* End, const TJSONRowSpan& ARow) {
  FNodeCount = FAttrCount = 0;
  FStack.assign(1, AddNode(-1, ARow.Kind));
  const TUnit* p = Begin + ARow.Begin;
  const auto blanks = [&p, End] {
    while (p < End && *p <= 32) ++p;
  };
  // Past a string on its opening quote (an escape is passed over whole: what
  // follows its backslash is never the quote that ends the string).
  const auto string = [&p, End] {
    ++p;
    for (;;) {
      if constexpr (std::is_same_v<TUnit, uint8_t>) p = PassPlainWords<false>(p, End);
      while (p < End && *p != u'"' && *p != u'\\') ++p;
      if (p >= End) return;
      if (*p == u'"') {
        ++p;
        return;
      }
      p += 2;
    }
  };
  // Past a scalar on its first unit.
  const auto scalar = [&] {
    if (*p == u'"')
      string();
    else
      while (p < End && !EndsWord(*p)) ++p;
  };
  const auto after = [&] {
    blanks();
    if (p < End && *p == u',') ++p;
  };
  const auto nameAt = [Begin](TScalar& S, const TUnit* NameB, const TUnit* NameE) {
    S.At = uint32_t(NameB - Begin);
    S.Count = uint32_t(NameE - NameB);
    S.Decoded = false;
  };
  const auto scalarAt = [&](TScalar& S) {
    S.At = uint32_t(p - Begin);
    S.Decoded = false;
    scalar();
    after();
  };
  while (!FStack.empty()) {
    blanks();
    if (p >= End) break;  // not reached over text in the strict form
    const int32_t cur = FStack.back();
    const TUnit c = *p;
    if (c == u'}' || c == u']') {
      ++p;
      FStack.pop_back();
      if (!FStack.empty()) after();
      continue;
    }
    if (FNodes[size_t(cur)].Kind == TJSONRowSpan::rkArray) {
      if (c == u'{' || c == u'[') {
        const bool isArray = c == u'[';
        const int32_t n = AddNode(cur, isArray ? TJSONRowSpan::rkArray : TJSONRowSpan::rkObject);
        SetText(FNodes[size_t(n)].Tag, isArray ? u"array" : u"object");
        FStack.push_back(n);
        ++p;
        continue;
      }
      const int32_t n = AddNode(cur, TJSONRowSpan::rkValue);
      SetText(FNodes[size_t(n)].Tag, u"value");
      scalarAt(FNodes[size_t(n)].Value);
      continue;
    }
    // A member: its name holds no escape in the strict form.
    const TUnit* nameB = p + 1;
    string();
    const TUnit* nameE = p - 1;
    blanks();
    ++p;  // the colon
    blanks();
    if (p >= End) break;
    if (*p == u'{' || *p == u'[') {
      const bool isArray = *p == u'[';
      const int32_t n = AddNode(cur, isArray ? TJSONRowSpan::rkArray : TJSONRowSpan::rkObject);
      if (nameB == nameE)
        SetText(FNodes[size_t(n)].Tag, isArray ? u"array" : u"object");
      else
        nameAt(FNodes[size_t(n)].Tag, nameB, nameE);
      FStack.push_back(n);
      ++p;
      continue;
    }
    if (FAttrCount == FAttrs.size()) FAttrs.emplace_back();
    TAttr& a = FAttrs[FAttrCount++];
    a.Node = cur;
    nameAt(a.Name, nameB, nameE);
    scalarAt(a.Value);
  }
}

// The text of the scalar token at S.At, as the lexer reads it.
template <class TUnit>
void TJSONLightRow::Decode(const TUnit* Begin, const TUnit* End, TScalar& S) const {
  const TUnit* p = Begin + S.At;
  S.Text.clear();
  if (*p == u'"') {
    const TUnit* q = p + 1;
    while (q < End && *q != u'"' && *q != u'\\') ++q;
    if (q < End && *q == u'"') {
      json_detail::AppendUnits(S.Text, p + 1, q);
      return;
    }
    // Escapes: the lexer reads them.
    TSeekLexer<TUnit> lex(Begin, End, S.At);
    lex.NextToken();
    S.Text.swap(lex.Value);
    return;
  }
  // A number, true, false or null: its text as it stands.
  const TUnit* q = p;
  while (q < End && !EndsWord(*q)) ++q;
  json_detail::AppendUnits(S.Text, p, q);
}

const String& TJSONLightRow::NameText(TScalar& S) const {
  if (!S.Decoded) {
    S.Text.clear();
    if (FText->Wide()) {
      const char16_t* b = FText->Units() + S.At;
      S.Text.assign(b, b + S.Count);
    } else {
      const uint8_t* b = FText->Bytes() + S.At;
      json_detail::AppendUnits(S.Text, b, b + S.Count);
    }
    S.Decoded = true;
  }
  return S.Text;
}

bool TJSONLightRow::SameName(TScalar& S, StringView AName) const {
  if (S.Decoded) return S.Text == AName;
  if (FText->Wide()) return StringView(FText->Units() + S.At, S.Count) == AName;
  // ASCII compares unit by unit; anything else as its text.
  const uint8_t* b = FText->Bytes() + S.At;
  if (S.Count < AName.size()) return false;
  for (uint32_t i = 0; i < S.Count; ++i) {
    if (b[i] >= 0x80) return NameText(S) == AName;
    if (i >= AName.size() || AName[i] != Char(b[i])) return false;
  }
  return S.Count == AName.size();
}

const String& TJSONLightRow::Text(TScalar& S) const {
  if (!S.Decoded) {
    if (FText->Wide())
      Decode(FText->Units(), FText->Units() + FText->UnitCount(), S);
    else
      Decode(FText->Bytes(), FText->Bytes() + FText->ByteCount(), S);
    S.Decoded = true;
  }
  return S.Text;
}

template <class TUnit>
void TJSONLightRow::ReadUnits(const TUnit* Begin, const TUnit* End, const TJSONRowSpan& ARow) {
  FNodeCount = FAttrCount = 0;
  const int32_t root = AddNode(-1, ARow.Kind);
  TSeekLexer<TUnit> lex(Begin, End, ARow.Begin);
  if (ARow.Kind == TJSONRowSpan::rkValue) {
    lex.NextToken();
    SetText(FNodes[size_t(root)].Value, lex.Value);
    return;
  }
  // The text was read whole by the walk that found the row, so it is well formed.
  std::vector<int32_t> stack{root};
  String name;
  lex.NextNSToken();
  const auto after = [&lex] {
    lex.NextNSToken();
    if (lex.TokenType == jtComma) lex.NextNSToken();
  };
  while (!stack.empty()) {
    const int32_t cur = stack.back();
    const THtJSONTokenType t = lex.TokenType;
    if (t == jtObjectEnd || t == jtArrayEnd) {
      stack.pop_back();
      if (!stack.empty()) after();
      continue;
    }
    if (FNodes[size_t(cur)].Kind == TJSONRowSpan::rkArray) {
      if (t == jtObjectStart || t == jtArrayStart) {
        const bool isArray = t == jtArrayStart;
        const int32_t n = AddNode(cur, isArray ? TJSONRowSpan::rkArray : TJSONRowSpan::rkObject);
        SetText(FNodes[size_t(n)].Tag, isArray ? u"array" : u"object");
        stack.push_back(n);
        lex.NextNSToken();
        continue;
      }
      const int32_t n = AddNode(cur, TJSONRowSpan::rkValue);
      SetText(FNodes[size_t(n)].Tag, u"value");
      SetText(FNodes[size_t(n)].Value, lex.Value);
      after();
      continue;
    }
    name = lex.Value;
    lex.NextNSToken();  // the colon
    lex.NextNSToken();  // the value's first token
    const THtJSONTokenType v = lex.TokenType;
    if (v == jtObjectStart || v == jtArrayStart) {
      const bool isArray = v == jtArrayStart;
      const int32_t n = AddNode(cur, isArray ? TJSONRowSpan::rkArray : TJSONRowSpan::rkObject);
      SetText(FNodes[size_t(n)].Tag,
              name.empty() ? StringView(isArray ? u"array" : u"object") : StringView(name));
      stack.push_back(n);
      lex.NextNSToken();
      continue;
    }
    if (FAttrCount == FAttrs.size()) FAttrs.emplace_back();
    TAttr& a = FAttrs[FAttrCount++];
    a.Node = cur;
    SetText(a.Name, name);
    SetText(a.Value, lex.Value);
    after();
  }
}

const String* TJSONLightRow::NodeAttribute(int32_t N, StringView AName) const {
  const TAttr* found = nullptr;
  for (size_t i = 0; i < FAttrCount; ++i)
    if (FAttrs[i].Node == N && SameName(FAttrs[i].Name, AName)) found = &FAttrs[i];
  return found ? &Text(found->Value) : nullptr;
}

const String* TJSONLightRow::Attribute(StringView AName) const {
  return NodeAttribute(0, AName);
}

bool TJSONLightRow::HasAttributes() const {
  for (size_t i = 0; i < FAttrCount; ++i)
    if (FAttrs[i].Node == 0) return true;
  return false;
}

std::vector<String> TJSONLightRow::AttributeNames() const {
  // The tree keeps one attribute of a name, its list ordered by name.
  std::vector<String> names;
  for (size_t i = 0; i < FAttrCount; ++i)
    if (FAttrs[i].Node == 0) names.push_back(NameText(FAttrs[i].Name));
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void TJSONLightRow::Match(const std::vector<String>& Steps, std::vector<int32_t>& Out) const {
  Out.assign(1, 0);
  std::vector<int32_t> next;
  for (const String& step : Steps) {
    next.clear();
    for (const int32_t n : Out)
      for (int32_t c = FNodes[size_t(n)].FirstChild; c >= 0; c = FNodes[size_t(c)].Next)
        if (SameName(FNodes[size_t(c)].Tag, step)) next.push_back(c);
    Out.swap(next);
    if (Out.empty()) return;
  }
}

}  // namespace ht
