#include "css/css_selector.h"

#include <algorithm>
#include <new>
#include <unordered_map>

#include "core/base/enum_names.h"
#include "core/base/hash.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/nodes/node_list.h"
#include "css/styled_node.h"

namespace ht {

void TElementClassList::Assign(TClassesArray&& Source) {
  Clear();
  if (Source.empty()) return;
  void* block = ::operator new(sizeof(THeader) + Source.size() * sizeof(TCSSClassRec));
  auto* header = new (block) THeader{0};
  TCSSClassRec* items = reinterpret_cast<TCSSClassRec*>(header + 1);
  for (TCSSClassRec& r : Source) new (items + header->Count++) TCSSClassRec(std::move(r));
  FBlock = header;
}

void TElementClassList::Clear() noexcept {
  if (!FBlock) return;
  TCSSClassRec* items = Items();
  for (size_t i = 0; i < FBlock->Count; ++i) items[i].~TCSSClassRec();
  ::operator delete(FBlock);
  FBlock = nullptr;
}

namespace {

using enum TCSSTokenType;
using PC = TCSSPseudoClass;

// The pseudo-classes proper (pseudo-elements left out).
TCSSPseudo PseudoClassesOf(const TCSSSelector& s) {
  return s.Pseudo - PseudoElements();
}

bool MatchClasses(const TCSSSelector& s, const TStyledHTMLNode* e) {
  const TElementClassList& ec = e->ClassHashes();
  if (ec.size() < s.Classes.size()) return false;
  for (const TCSSClassRec& c : s.Classes) {
    bool found = false;
    for (const TCSSClassRec& x : ec)
      if (x.hash == c.hash && x.s == c.s) {
        found = true;
        break;
      }
    if (!found) return false;
  }
  return true;
}

// Whether Position (from 1) is A*n + B for some n >= 0.
bool NthHolds(int32_t A, int32_t B, int32_t Position) {
  if (A == 0) return Position == B;
  const int64_t d = int64_t(Position) - B;
  return d % A == 0 && d / A >= 0;
}

bool MatchPseudo(const TCSSSelector& s, const TStyledHTMLNode* e, TCSSPseudo state) {
  for (int i = 1; i < int(PC::pcUnknown) + 1; ++i) {
    const PC p = PC(i);
    if (!s.Pseudo.contains(p)) continue;
    if (p == PC::pcNthChild) {
      if (!NthHolds(s.NthA, s.NthB, SiblingChildIndex(e) + 1)) return false;
    } else if (p == PC::pcNthOfType) {
      if (!NthHolds(s.NthA, s.NthB, SiblingTagIndex(e) + 1)) return false;
    } else if (!state.contains(p)) {
      return false;
    }
  }
  return true;
}

bool MatchCondition(const TCSSCondition& c, const THtAttributes* attrs) {
  const THtText* v = attrs ? attrs->FindValue(c.Name) : nullptr;
  if (!v) return c.Op == 6;
  switch (c.Op) {
    case 0:
      return c.Value.empty() || *v == c.Value;
    case 1:
      return StrStartsWith(*v, c.Value);
    case 2:
      return StrEndsWith(*v, c.Value);
    case 3:
      return !c.Value.empty() && v->find(c.Value) != String::npos;
    case 4:
      return (u" " + *v + u" ").find(u" " + c.Value + u" ") != String::npos;
    case 5:
      return *v == c.Value || StrStartsWith(*v, c.Value + u"-");
    case 6:
      return *v != c.Value;
    default:
      return false;
  }
}

bool MatchConditions(const TCSSSelector& s, const TStyledHTMLNode* e) {
  const THtAttributes* a = e->Attributes();
  if (!a || a->Count() == 0) return false;
  for (const TCSSCondition& c : s.Conditions)
    if (!MatchCondition(c, a)) return false;
  return true;
}

// Type selectors are kept in lower case; a tag kept with its case (a document
// declared as XHTML, SVG's `foreignObject`) meets them ignoring ASCII case.
bool TagIs(const TCSSSelector& s, const TStyledHTMLNode* e) {
  return s.Tag == e->Tag() || SameTextAscii(s.Tag, e->Tag());
}

bool TagHolds(const TCSSSelector& s, const TStyledHTMLNode* e) {
  return s.Universal || s.Tag.empty() || TagIs(s, e);
}

bool IdHolds(const TCSSSelector& s, const TStyledHTMLNode* e) {
  return s.Id.empty() || e->HasAttributeValue(u"id", s.Id);
}

// The general match function.
bool MatchGeneral(const TCSSSelector& s, const TStyledHTMLNode* e, TCSSPseudo state) {
  if (!TagHolds(s, e) || !IdHolds(s, e)) return false;
  if (!s.Classes.empty() && !MatchClasses(s, e)) return false;
  if (!s.Pseudo.empty() && !MatchPseudo(s, e, state)) return false;
  if (!s.Conditions.empty() && !MatchConditions(s, e)) return false;
  return true;
}

// Specialised match functions; each answers as MatchGeneral for the compounds
// Compile gives it.
bool MatchUniversal(const TCSSSelector&, const TStyledHTMLNode*, TCSSPseudo) {
  return true;
}
bool MatchTag(const TCSSSelector& s, const TStyledHTMLNode* e, TCSSPseudo) {
  return TagIs(s, e);
}
bool MatchId(const TCSSSelector& s, const TStyledHTMLNode* e, TCSSPseudo) {
  return e->HasAttributeValue(u"id", s.Id);
}
bool MatchClassesOnly(const TCSSSelector& s, const TStyledHTMLNode* e, TCSSPseudo) {
  return MatchClasses(s, e);
}
bool MatchTagClasses(const TCSSSelector& s, const TStyledHTMLNode* e, TCSSPseudo) {
  return TagIs(s, e) && MatchClasses(s, e);
}
bool MatchAttrs(const TCSSSelector& s, const TStyledHTMLNode* e, TCSSPseudo state) {
  return MatchConditions(s, e) && MatchPseudo(s, e, state);
}
bool MatchClassesPseudo(const TCSSSelector& s, const TStyledHTMLNode* e, TCSSPseudo state) {
  return MatchClasses(s, e) && MatchPseudo(s, e, state);
}

// The nearest preceding sibling that is an element (has a tag).
const TStyledHTMLNode* PrevElement(const TStyledHTMLNode* x) {
  for (const THtNode* p = x->PreviousSibling(); p; p = p->PreviousSibling())
    if (!p->Tag().empty()) return static_cast<const TStyledHTMLNode*>(p);
  return nullptr;
}

bool NotsMatch(const TCSSSelector& s, const TStyledHTMLNode* e, TCSSPseudo state) {
  for (const auto& n : s.Nots)
    if (n->MatchFunc(*n, e, state)) return true;
  return false;
}

bool MatchLeft(const TCSSSelector* L, const TStyledHTMLNode* X, uint8_t via, TCSSPseudo pseudo);

// Follows S's combinator from X to S's left compound.
bool FollowLeft(const TCSSSelector* S, const TStyledHTMLNode* X, TCSSPseudo pseudo) {
  const TCSSSelector* L = S->Left.get();
  switch (S->Combinator) {
    case 0:
    case 1:
      return MatchLeft(L, X->Parent(), S->Combinator, pseudo);
    case 2:
      return MatchLeft(L, PrevElement(X), 2, pseudo);
    case 3:
      for (const TStyledHTMLNode* p = PrevElement(X); p; p = PrevElement(p))
        if (MatchLeft(L, p, 3, pseudo)) return true;
      return false;
    default:
      return false;
  }
}

bool MatchLeft(const TCSSSelector* L, const TStyledHTMLNode* X, uint8_t via, TCSSPseudo pseudo) {
  while (X) {
    const TCSSPseudo st = X->CurrentPC() + pseudo;
    if (L->MatchFunc(*L, X, st) && !NotsMatch(*L, X, st)) {
      if (!L->Left) return true;
      if (FollowLeft(L, X, pseudo)) return true;
    }
    if (via != 0) return false;
    X = X->Parent();
  }
  return false;
}

bool IsType(const TCSSToken& t, TCSSTokenType ty) {
  return t.CType == ty;
}
bool IsDelim(const TCSSToken& t, Char c) {
  return t.CType == ctDelimiter && t.Name.size() == 1 && t.Name[0] == c;
}

// Appends the Names of the tokens after position i up to the closing token to
// out; i ends past the closing token.
void AppendUpTo(const TCSSTokens& tk, size_t& i, TCSSTokenType close, String& out) {
  ++i;
  while (i < tk.size() && tk[i].CType != close) out += tk[i++].Name;
  if (i < tk.size()) ++i;
}

// ":" (and "::") with the name and the optional argument, at tk[i] == ":".
// Returns false when the name is "not" with an argument (left for the caller, i
// then on the token after "(").
bool ReadPseudo(TCSSSelector& c, const TCSSTokens& tk, size_t& i, bool allowNot) {
  ++i;
  if (i < tk.size() && IsType(tk[i], ctColon)) ++i;
  if (i >= tk.size()) return true;
  const TCSSToken& name = tk[i++];
  if (i < tk.size() && IsType(tk[i], ctOpenPar)) {
    ++i;
    if (i < tk.size() && IsType(tk[i], ctClosePar)) {
      c.AddPseudo(name.Name, nullptr);
      ++i;
      return true;
    }
    if (allowNot && SameTextAscii(name.Name, u"not")) return false;
    // The argument's text without its blanks ("2n + 1" is 2n+1).
    String arg;
    const size_t first = i;
    for (; i < tk.size() && !IsType(tk[i], ctClosePar); ++i)
      if (!IsType(tk[i], ctSpace)) arg += tk[i].Name;
    c.AddPseudo(name.Name, first < tk.size() ? &tk[first] : nullptr, arg);
    if (i < tk.size()) ++i;
    return true;
  }
  c.AddPseudo(name.Name, nullptr);
  return true;
}

// A :not() compound from tk[i] (the token after "(").
void ReadNot(TCSSSelector& c, const TCSSTokens& tk, size_t& i) {
  auto n = std::make_unique<TCSSSelector>();
  while (i < tk.size()) {
    const TCSSToken& t = tk[i];
    if (IsType(t, ctColon)) {
      ReadPseudo(*n, tk, i, false);
    } else if (IsType(t, ctHash)) {
      n->Id = t.Name;
      ++i;
    } else if (IsDelim(t, u'.') && i + 1 < tk.size() && IsType(tk[i + 1], ctIdent)) {
      n->AddClass(tk[i + 1].Name);
      i += 2;
    } else if (IsDelim(t, u'*')) {
      ++i;  // the universal selector takes every element, as a compound that takes nothing
    } else if (IsType(t, ctFunction) || IsType(t, ctOpenPar)) {
      AppendUpTo(tk, i, ctClosePar, n->AttrText);
    } else if (IsType(t, ctOpenBr)) {
      if (!n->AttrText.empty()) n->AttrText += kAttrSeparator;
      AppendUpTo(tk, i, ctCloseBr, n->AttrText);
    } else {
      ++i;  // ")" or any other token ends the compound
      break;
    }
  }
  c.Nots.push_back(std::move(n));
}

}  // namespace

// ---------------------------------------------------------------------------------
// Sibling positions

struct TSiblingPositionScope::TCache {
  struct TPlace {
    size_t Slot;  // index in the parent's list
    int32_t Child;
    int32_t OfTag;
    uint32_t Walk;  // the walk that recorded it
  };
  struct TParent {
    size_t Count = 0;  // length of the list when it was walked
  };
  std::unordered_map<const THtNode*, TParent> Parents;
  std::unordered_map<const THtNode*, TPlace> Places;
  uint32_t Walks = 0;

  // Walks Parent's list once, recording each child's positions.
  void Walk(const THtNode* Parent, const THtNodeArray& Items) {
    std::unordered_map<const String*, int32_t> ofTag;  // interned tag text -> count
    int32_t tagged = 0;
    ++Walks;
    for (size_t i = 0; i < Items.size(); ++i) {
      const THtNode* n = Items[i];
      int32_t& same = ofTag[&n->Tag()];
      TPlace& p = Places[n];
      if (p.Walk != Walks)
        p = {i, tagged, same, Walks};  // a node listed twice keeps its first place
      ++same;
      if (!n->Tag().empty()) ++tagged;
    }
    Parents[Parent].Count = Items.size();
  }

  // E's place, walking its parent's list when it is new or has changed; null when
  // E is not in its parent's list.
  const TPlace* Find(const THtNode* E) {
    const THtNode* parent = E->Parent();
    const THtNodeArray& items = parent->ChildNodeList()->Items();
    auto fresh = [&](const TPlace& p) { return p.Slot < items.size() && items[p.Slot] == E; };
    auto pi = Parents.find(parent);
    if (pi != Parents.end() && pi->second.Count == items.size()) {
      auto it = Places.find(E);
      if (it != Places.end() && fresh(it->second)) return &it->second;
    }
    Walk(parent, items);
    auto it = Places.find(E);
    return it != Places.end() && fresh(it->second) ? &it->second : nullptr;
  }
};

namespace {
thread_local TSiblingPositionScope::TCache* tSiblingCache = nullptr;

const TSiblingPositionScope::TCache::TPlace* CachedPlace(const THtNode* E) {
  if (!tSiblingCache || !E->Parent() || !E->Parent()->ChildNodeList()) return nullptr;
  return tSiblingCache->Find(E);
}
}  // namespace

TSiblingPositionScope::TSiblingPositionScope() {
  if (tSiblingCache) return;
  FCache = std::make_unique<TCache>();
  tSiblingCache = FCache.get();
}

TSiblingPositionScope::~TSiblingPositionScope() {
  if (FCache) tSiblingCache = nullptr;
}

int32_t SiblingChildIndex(const THtNode* E) {
  const auto* p = CachedPlace(E);
  return p ? p->Child : E->ChildIndex();
}

int32_t SiblingTagIndex(const THtNode* E) {
  const auto* p = CachedPlace(E);
  return p ? p->OfTag : E->TagIndex();
}

TCSSSelector::TCSSSelector(std::unique_ptr<TCSSSelector> ALeft)
    : Left(std::move(ALeft)), MatchFunc(MatchGeneral) {}

TCSSSelector::~TCSSSelector() {
  // Free long chains without deep recursion.
  std::unique_ptr<TCSSSelector> l = std::move(Left);
  while (l) l = std::move(l->Left);
}

void TCSSSelector::AddClass(StringView Name) {
  TCSSClassRec r;
  r.s = AsciiLower(Trim(Name));
  r.hash = CalcRSHash(r.s);
  Classes.push_back(std::move(r));
}

namespace {

// An+B from its text (no blanks, any case): "odd", "even", "3", "2n+1", "-n+3",
// "n", "+4n-1". False for anything else.
bool ParseNth(StringView Text, int32_t& A, int32_t& B) {
  const String t = AsciiLower(Text);
  if (t == u"odd") {
    A = 2;
    B = 1;
    return true;
  }
  if (t == u"even") {
    A = 2;
    B = 0;
    return true;
  }
  // An optionally signed run of digits over [From, To); Empty: what no digits give.
  const auto integer = [&](size_t From, size_t To, int32_t Empty, int32_t& V) {
    int64_t sign = 1, v = 0;
    if (From < To && (t[From] == u'+' || t[From] == u'-')) sign = t[From++] == u'-' ? -1 : 1;
    if (From == To) {
      V = int32_t(sign * Empty);
      return true;
    }
    for (size_t k = From; k < To; ++k) {
      if (t[k] < u'0' || t[k] > u'9') return false;
      v = std::min<int64_t>(v * 10 + (t[k] - u'0'), 1000000);
    }
    V = int32_t(sign * v);
    return true;
  };
  const size_t n = t.find(u'n');
  if (n == String::npos) {
    A = 0;
    return !t.empty() && integer(0, t.size(), 0, B) &&
           t.find_first_of(u"0123456789") != String::npos;
  }
  if (!integer(0, n, 1, A)) return false;
  if (n + 1 == t.size()) {
    B = 0;
    return true;
  }
  // After n a sign is required: "2n+1", "n-2".
  if (t[n + 1] != u'+' && t[n + 1] != u'-') return false;
  return n + 2 < t.size() && integer(n + 1, t.size(), 0, B);
}

}  // namespace

void TCSSSelector::AddPseudo(StringView Name, const TCSSToken* Arg, StringView ArgText) {
  int32_t v = -1;
  const PC p = StrToEnumValue<PC>(u"pc", Name, v) ? PC(v) : PC::pcUnknown;
  if (Pseudo.contains(p)) return;
  Pseudo.include(p);
  ++PseudoCount;
  if (FirstPseudo == PC::pcNone) FirstPseudo = p;
  if (Arg) {
    // An argument that is no An+B matches no position.
    if (!ParseNth(ArgText.empty() ? StringView(Arg->Name) : ArgText, NthA, NthB)) {
      NthA = 0;
      NthB = 0;
    }
  }
}

bool TCSSSelector::IsBareUniversal() const {
  return Tag == u"*" && Id.empty() && Classes.empty() && AttrText.empty() && Pseudo.empty() &&
         Nots.empty();
}

void TCSSSelector::Compile() {
  for (TCSSSelector* c = this; c; c = c->Left.get()) c->CompileCompound();
}

void TCSSSelector::CompileCompound() {
  Conditions.clear();
  if (!AttrText.empty()) {
    size_t start = 0;
    for (;;) {
      const size_t end = AttrText.find(kAttrSeparator, start);
      const StringView part =
          StringView(AttrText).substr(start, end == String::npos ? String::npos : end - start);
      TCSSCondition c;
      const size_t eq = part.find(u'=');
      if (eq == StringView::npos) {
        c.Name = String(part);
      } else {
        c.Name = Trim(part.substr(0, eq));
        c.Value = Trim(part.substr(eq + 1));
        if (!c.Name.empty()) {
          static constexpr StringView kOps = u"^$*~|!";
          const size_t op = kOps.find(c.Name.back());
          if (op != StringView::npos) {
            c.Op = uint8_t(op + 1);
            c.Name.pop_back();
          }
        }
      }
      Conditions.push_back(std::move(c));
      if (end == String::npos) break;
      start = end + 1;
    }
  }
  const bool tag = !Tag.empty() && !Universal;
  const bool id = !Id.empty();
  const bool cls = !Classes.empty();
  const bool attrs = !Conditions.empty();
  const bool pseudo = !PseudoClassesOf(*this).empty();
  const bool pseudoElems = !(Pseudo * PseudoElements()).empty();
  if (!tag && !id && !cls && !attrs && !pseudo && !pseudoElems)
    MatchFunc = MatchUniversal;
  else if (tag && !id && !cls && !attrs && !pseudo && !pseudoElems)
    MatchFunc = MatchTag;
  else if (!tag && id && !cls && !attrs && !pseudo && !pseudoElems)
    MatchFunc = MatchId;
  else if (!tag && !id && cls && !attrs && !pseudo && !pseudoElems)
    MatchFunc = MatchClassesOnly;
  else if (tag && !id && cls && !attrs && !pseudo && !pseudoElems)
    MatchFunc = MatchTagClasses;
  else if (!tag && !id && !cls && attrs)
    MatchFunc = MatchAttrs;
  else if (!tag && !id && cls && !attrs && (pseudo || pseudoElems))
    MatchFunc = MatchClassesPseudo;
  else
    MatchFunc = MatchGeneral;
  for (auto& n : Nots) n->CompileCompound();  // :not() compounds have no Left
}

bool TCSSSelector::MatchCompound(const TStyledHTMLNode* E, TCSSPseudo State) const {
  return MatchGeneral(*this, E, State);
}

int32_t TCSSSelector::Weight() const {
  int32_t w = 0;
  for (const TCSSSelector* c = this; c; c = c->Left.get()) {
    if (!c->Tag.empty() && !c->Universal) w += 1;
    w += 16 * int32_t(c->Classes.size());
    w += 16 * c->PseudoCount;
    if (!c->Id.empty()) w += 256;
    if (!c->AttrText.empty()) w += 16;
  }
  return w;
}

namespace {

// True when "[" Text "]" in a selector reads back as the attribute text Text (the
// Names of the tokens up to "]"); otherwise it is written as one string.
bool AttrTextReadsBack(StringView Text) {
  const String probe = u"[" + String(Text) + u"]";
  TCSSTokenizer t(probe, true);
  t.Next();  // the "["
  String got;
  for (;;) {
    t.Next();
    if (t.Eof) return false;
    switch (t.Token.CType) {
      case TCSSTokenType::ctCloseBr:
        return got == Text && size_t(t.Token.EndPos) == probe.size();
      case TCSSTokenType::ctIdent:
      case TCSSTokenType::ctAtKeyword:
      case TCSSTokenType::ctString:
      case TCSSTokenType::ctHash:
      case TCSSTokenType::ctNumber:
      case TCSSTokenType::ctPercentage:
      case TCSSTokenType::ctDimension:
      case TCSSTokenType::ctFunction:
      case TCSSTokenType::ctColon:
      case TCSSTokenType::ctOpenPar:
      case TCSSTokenType::ctClosePar:
      case TCSSTokenType::ctDelimiter:
      case TCSSTokenType::ctOpenBr:
      case TCSSTokenType::ctSpace:
        got += t.Token.Name;
        if (got.size() > Text.size()) return false;
        break;
      default:
        return false;
    }
  }
}

}  // namespace

String TCSSSelector::AsString() const {
  String result;
  for (const TCSSSelector* c = this; c; c = c->Left.get()) {
    String s;
    const bool plainTag = c->Tag.empty() || c->Tag == u"*" || c->Tag.starts_with(u'@');
    s += plainTag ? c->Tag : CSSIdentText(c->Tag);
    if (!c->Id.empty()) s += CSSTokenText(TCSSTokenType::ctHash, c->Id);
    for (const TCSSClassRec& r : c->Classes) s += u"." + CSSClassText(r.s);
    if (!c->AttrText.empty()) {
      s += u'[';
      s += AttrTextReadsBack(c->AttrText) ? c->AttrText
                                          : CSSTokenText(TCSSTokenType::ctString, c->AttrText);
      s += u']';
    }
    for (int i = 1; i <= int(PC::pcUnknown); ++i)
      if (c->Pseudo.contains(PC(i))) {
        s += u':';
        s += EnumName(PC(i)).substr(2);
      }
    for (const auto& n : c->Nots) s += u":not(" + n->AsString() + u")";
    // A compound that took nothing (a ":not()" whose first token ended it, or
    // tokens nothing took) is written as one that again takes nothing but stays:
    // without it the text would read back as another selector.
    if (s.empty()) s = u"*";
    if (c->Left) {
      static constexpr StringView kComb[] = {u" ", u">", u"+", u"~"};
      s.insert(0, kComb[c->Combinator & 3]);
    }
    result = s + result;
  }
  return result;
}

std::unique_ptr<TCSSSelector> TCSSSelector::Build(const TCSSTokens& tk) {
  std::unique_ptr<TCSSSelector> c;
  size_t i = 0;
  int32_t compounds = 0;
  while (i < tk.size()) {
    if (++compounds > kMaxCompounds) return nullptr;
    const size_t before = i;
    c = std::make_unique<TCSSSelector>(std::move(c));
    while (i < tk.size() && IsType(tk[i], ctSpace)) ++i;
    if (i >= tk.size()) break;
    if (IsType(tk[i], ctDelimiter) && !IsDelim(tk[i], u'*') && !IsDelim(tk[i], u'.')) {
      if (IsDelim(tk[i], u'+'))
        c->Combinator = 2;
      else if (IsDelim(tk[i], u'>'))
        c->Combinator = 1;
      else if (IsDelim(tk[i], u'~'))
        c->Combinator = 3;
      ++i;
      while (i < tk.size() && IsType(tk[i], ctSpace)) ++i;
      if (i >= tk.size()) break;
    }
    const TCSSToken& t0 = tk[i];
    if (c->Tag.empty() && (IsType(t0, ctIdent) || IsType(t0, ctAtKeyword) || IsType(t0, ctString) ||
                           IsType(t0, ctNumber) || IsType(t0, ctPercentage) ||
                           IsType(t0, ctDimension) || t0.Name == u"*")) {
      c->Tag = AsciiLower(t0.Name);
      ++i;
    }
    bool endCompound = false;
    while (i < tk.size() && !endCompound) {
      const TCSSToken& t = tk[i];
      if (IsType(t, ctColon)) {
        if (!ReadPseudo(*c, tk, i, true)) ReadNot(*c, tk, i);
      } else if (IsType(t, ctHash)) {
        c->Id = t.Name;
        ++i;
      } else if (IsDelim(t, u'.')) {
        // A dot without a class name makes the selector invalid: dropping it
        // keeps ".{x" from matching every element as "*" would.
        if (i + 1 >= tk.size() || !IsType(tk[i + 1], ctIdent)) return nullptr;
        c->AddClass(tk[i + 1].Name);
        i += 2;
      } else if (IsType(t, ctFunction) || IsType(t, ctOpenPar)) {
        AppendUpTo(tk, i, ctClosePar, c->AttrText);
      } else if (IsType(t, ctOpenBr)) {
        if (!c->AttrText.empty()) c->AttrText += kAttrSeparator;
        AppendUpTo(tk, i, ctCloseBr, c->AttrText);
      } else {
        if (IsType(t, ctClosePar) || IsType(t, ctCloseBr) || IsType(t, ctSlash)) ++i;
        endCompound = true;
      }
    }
    // A compound that took tokens yet holds nothing ("[", "[]", "()", ")") makes the
    // selector invalid: kept, it would match every element as "*" does.
    if (c->Tag.empty() && c->Id.empty() && c->Classes.empty() && Trim(c->AttrText).empty() &&
        c->Pseudo.empty() && c->Nots.empty())
      return nullptr;
    if (i == before) ++i;  // a token nothing takes
  }
  if (!c) return nullptr;
  // Drop an empty trailing compound created for trailing tokens nothing took.
  c->StartPos = tk.front().StartPos;
  c->EndPos = tk.back().EndPos;
  for (TCSSSelector* x = c.get(); x; x = x->Left.get())
    if (x->Tag == u"*") x->Universal = true;
  c->Compile();
  return c;
}

bool TestElement(const TStyledHTMLNode* E, const TCSSSelector* S, TCSSPseudo Pseudo) {
  if (!E || !S) return false;
  if (!Pseudo.subsetOf(S->Pseudo)) return false;
  const TCSSPseudo st = E->CurrentPC() + Pseudo;
  if (!S->MatchFunc(*S, E, st)) return false;
  if (NotsMatch(*S, E, st)) return false;
  if (!S->Left) return true;
  return FollowLeft(S, E, Pseudo);
}

}  // namespace ht
