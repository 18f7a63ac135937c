// The value rules of SQL operations shared by the tree walk (sql_eval.cpp) and
// the compiled form (sql_compiled_expr.cpp), so that both give the same value
// of the same kind, or the same error, by construction.
#pragma once

#include "core/values/variant.h"
#include "sql/language/sql_expression.h"

namespace ht {
// Case-insensitive SQL LIKE (sql_eval.h).
bool SQLLike(StringView Text, StringView Pattern);

// A LIKE pattern read once, for a pattern that stays the same from row to row:
// one of characters and "_" alone, or those followed by "%" alone (the usual
// 'ab%'), matches by one pass over the start of the text; any other pattern
// by SQLLike. The matches are SQLLike's.
class TSQLLikePattern {
 public:
  explicit TSQLLikePattern(StringView Pattern);
  bool Match(StringView Text) const;

 private:
  String FPattern;
  String FHead;    // the pattern before its first "%", each character case-folded
  bool FHeadOnly;  // nothing but "%" after the head (or nothing at all)
  bool FOpenEnd;   // the head is followed by "%"
};
}  // namespace ht

namespace ht::sqleval {

// Truth of a value: -1 unknown (Null), 0 false, 1 true.
inline int Truth(const Variant& v) {
  if (v.IsBoolean()) return v.BooleanPayload() ? 1 : 0;
  if (v.IsNull()) return -1;
  return v.AsBoolean() ? 1 : 0;
}

inline Variant FromTruth(int t) {
  return t < 0 ? Variant::Null() : Variant(t != 0);
}

// Res := FromTruth(t), a Boolean stored in place.
inline void SetTruth(Variant& Res, int t) {
  if (t < 0)
    Res = Variant::Null();
  else
    Res = t != 0;
}

inline bool SameKindEquals(const Variant& l, const Variant& r) {
  if (l.VarType() == r.VarType()) {
    switch (l.VarType()) {
      case varNull:
      case varEmpty:
        return true;
      case varUString:
        return l.StringRef() == r.StringRef();
      case varBoolean:
        return l.BooleanPayload() == r.BooleanPayload();
      case varInteger:
      case varInt64:
        return l.IntegerPayload() == r.IntegerPayload();
      default:
        break;
    }
  }
  return VarEquals(l, r);
}

inline bool IsSmallInt(TVarType t) {
  return t == varInteger || t == varSmallint || t == varShortInt || t == varByte || t == varWord ||
         t == varLongWord;
}

// The order of two plain numbers without the general variant rules; false when
// the kinds need them.
inline bool FastCompare(const Variant& l, const Variant& r, TVariantRelationship& rel) {
  const TVarType a = l.VarType(), b = r.VarType();
  const bool ia = IsSmallInt(a) || a == varInt64, ib = IsSmallInt(b) || b == varInt64;
  // Integer kinds up to Int64 hold their value as it is, Doubles too.
  if (ia && ib) {
    const int64_t x = l.IntegerPayload(), y = r.IntegerPayload();
    rel = x < y ? vrLessThan : (y < x ? vrGreaterThan : vrEqual);
    return true;
  }
  // Doubles against integers that a double holds exactly.
  auto exact = [](const Variant& v, TVarType t) {
    if (t == varDouble || IsSmallInt(t)) return true;
    if (t != varInt64) return false;
    const int64_t i = v.IntegerPayload();
    return i >= -(int64_t(1) << 53) && i <= (int64_t(1) << 53);
  };
  auto number = [](const Variant& v, TVarType t) {
    return t == varDouble ? v.DoublePayload() : double(v.IntegerPayload());
  };
  if ((a == varDouble || b == varDouble || (IsSmallInt(a) && IsSmallInt(b))) && exact(l, a) &&
      exact(r, b)) {
    const double x = number(l, a), y = number(r, b);
    if (x != x || y != y) return false;
    rel = x < y ? vrLessThan : (y < x ? vrGreaterThan : vrEqual);
    return true;
  }
  return false;
}

// The comparison of a plain comparison operation (eoEq, eoNotEQ, ...).
inline bool Compare(TSQLExOperation base, const Variant& l, const Variant& r) {
  if (base == eoEq) return SameKindEquals(l, r);
  TVariantRelationship rel;
  if (!FastCompare(l, r, rel)) rel = VarCompareValue(l, r);
  switch (base) {
    case eoNotEQ:
      return rel != vrEqual;
    case eoAbove:
      return rel == vrGreaterThan;
    case eoAboveEq:
      return rel == vrGreaterThan || rel == vrEqual;
    case eoLess:
      return rel == vrLessThan;
    case eoLessEq:
      return rel == vrLessThan || rel == vrEqual;
    default:
      return false;
  }
}

// eoEq, eoEqAny, eoEqAll ... are laid out in threes from eoEq to eoLessEqAll.
inline bool IsComparison(TSQLExOperation op) {
  return op >= eoEq && op <= eoLessEqAll;
}
inline TSQLExOperation ComparisonBase(TSQLExOperation op) {
  return TSQLExOperation(eoEq + (op - eoEq) / 3 * 3);
}
inline int ComparisonForm(TSQLExOperation op) {
  return (op - eoEq) % 3;
}  // 0 plain, 1 any, 2 all

inline bool CompareQuantified(TSQLExOperation op, const Variant& l, const Variant& r) {
  TSQLExOperation base = ComparisonBase(op);
  int form = ComparisonForm(op);
  const Variant* arr = r.IsArray() ? &r : (l.IsArray() ? &l : nullptr);
  if (form == 0 || !arr) return Compare(base, l, r);
  bool arrayRight = arr == &r;
  for (const Variant& e : arr->ArrayItems()) {
    bool hit = arrayRight ? Compare(base, l, e) : Compare(base, e, r);
    if (form == 1 && hit) return true;
    if (form == 2 && !hit) return false;
  }
  return form == 2;
}

}  // namespace ht::sqleval
