#include "core/nodes/attributes.h"

#include <algorithm>

#include "core/base/exception.h"
#include "core/base/str_utils.h"

namespace ht {

namespace {

// Plain code-unit order, in one pass: <0, 0, >0.
inline int CompareExact(StringView A, StringView B) noexcept {
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i)
    if (A[i] != B[i]) return A[i] < B[i] ? -1 : 1;
  return A.size() < B.size() ? -1 : (A.size() == B.size() ? 0 : 1);
}

// The name order of a case-insensitive list (see the class comment).
inline int CompareFolded(StringView A, StringView B) noexcept {
  if (A.empty() || B.empty()) return A.empty() ? (B.empty() ? 0 : -1) : 1;
  const Char fa = AsciiLowerChar(A[0]), fb = AsciiLowerChar(B[0]);
  if (fa != fb) return fa < fb ? -1 : 1;
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 1; i < n; ++i) {
    if (A[i] == B[i]) continue;  // equal characters need no folding
    const Char ca = AsciiUpperChar(A[i]), cb = AsciiUpperChar(B[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return A.size() < B.size() ? -1 : (A.size() == B.size() ? 0 : 1);
}

// Bisection for the first entry not before Name in the order Compare gives.
template <typename TCompare>
bool Bisect(const THtAttributeArray& List, StringView Name, int32_t& Index,
            TCompare Compare) noexcept {
  int32_t lo = 0, hi = int32_t(List.size()) - 1;
  bool found = false;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) >> 1;
    const int c = Compare(List[size_t(mid)].Name.Text(), Name);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  Index = lo;
  return found;
}

}  // namespace

int THtAttributes::CompareNames(StringView A, StringView B, bool ACaseSensitive) noexcept {
  return ACaseSensitive ? CompareExact(A, B) : CompareFolded(A, B);
}

bool THtAttributes::Find(StringView AttrName, int32_t& Index) const noexcept {
  Index = 0;
  if (AttrName.empty() || FList.empty()) return false;
  return CaseSensitive ? Bisect(FList, AttrName, Index, CompareExact)
                       : Bisect(FList, AttrName, Index, CompareFolded);
}

int32_t THtAttributes::Indexof(StringView AttrName) const noexcept {
  int32_t i;
  return Find(AttrName, i) ? i : -1;
}

const THtText* THtAttributes::FindValue(StringView Name) const noexcept {
  int32_t i;
  return Find(Name, i) ? &FList[i].Value : nullptr;
}

const THtText* THtAttributes::FindValue(const THtName& Name) const noexcept {
  // Beyond this many entries the bisection over the texts is quicker.
  constexpr size_t kScanned = 16;
  if (!CaseSensitive || FList.size() > kScanned) return FindValue(Name.Text());
  if (Name.IsEmpty()) return nullptr;  // an empty name is never found
  for (const THtAttribute& a : FList)
    if (a.Name == Name) return &a.Value;  // the first of equal names, as Find gives
  return nullptr;
}

String THtAttributes::GetAttribute(StringView Name) const {
  const THtText* v = FindValue(Name);
  return v ? v->ToString() : String();
}

const THtAttribute& THtAttributes::At(int32_t Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return FList[Index];
}

PHtAttribute THtAttributes::GetItem(int32_t Index) {
  return &At(Index);
}
const String& THtAttributes::GetName(int32_t Index) const {
  return At(Index).Name.Text();
}
const THtText& THtAttributes::GetValue(int32_t Index) const {
  return At(Index).Value;
}
void THtAttributes::SetValue(int32_t Index, StringView Value) {
  At(Index).Value.Assign(Value, Arena());
}
Char* THtAttributes::ResizeValue(int32_t Index, size_t Size) {
  return At(Index).Value.Resize(Size, Arena());
}
void THtAttributes::TruncateValue(int32_t Index, size_t Size) {
  THtText& v = At(Index).Value;
  v.Truncate(Size);
  v.ShrinkToFit();
}

THtName THtAttributes::StoredName(StringView AttrName, bool KeepCase) const {
  if (KeepCase || CaseSensitive) return THtName(AttrName);
  // Names are short: folded on the stack.
  Char buf[64];
  if (AttrName.size() <= std::size(buf)) {
    for (size_t i = 0; i < AttrName.size(); ++i) buf[i] = AsciiLowerChar(AttrName[i]);
    return THtName(StringView(buf, AttrName.size()));
  }
  return THtName(AsciiLower(AttrName));
}

void THtAttributes::Add(StringView AttrName, StringView AttrValue, bool KeepCase) {
  int32_t i;
  Find(AttrName, i);
  FList.insert(FList.begin() + i,
               THtAttribute{StoredName(AttrName, KeepCase), THtText(AttrValue, Arena())});
}

void THtAttributes::TakeSorted(std::vector<THtAttribute>& Entries,
                               const std::vector<int32_t>& Order) {
  FList.clear();
  FList.reserve(Order.size());
  for (const int32_t i : Order) FList.push_back(std::move(Entries[size_t(i)]));
  Entries.clear();
}

bool THtAttributes::SetAttribute(StringView Name, StringView Value, bool KeepCase) {
  int32_t i;
  if (Find(Name, i)) {
    if (FList[i].Value == Value) return false;
    FList[i].Value.Assign(Value, Arena());
    return true;
  }
  FList.insert(FList.begin() + i,
               THtAttribute{StoredName(Name, KeepCase), THtText(Value, Arena())});
  return true;
}

void THtAttributes::CopyFrom(const THtAttributes& Source) {
  if (&Source == this) return;
  CaseSensitive = Source.CaseSensitive;
  FList.clear();
  FList.reserve(Source.FList.size());
  THtNodeArena* arena = Arena();
  for (const THtAttribute& a : Source.FList)
    FList.push_back(THtAttribute{a.Name, THtText(a.Value, arena)});
}

void THtAttributes::ClearAttr(StringView Name) {
  int32_t i;
  if (Find(Name, i)) FList.erase(FList.begin() + i);
}

}  // namespace ht
