/*
 * Turns an expression tree into a flat instruction list and interprets it for each evaluation. The
 * constructor emits operands before the operation that reads them, points each value pointer at
 * its register, then runs two passes that merge neighbouring instructions and renumber the jumps.
 * A run walks that list with a program counter, and its results pass between instructions through
 * the registers, the value pointers and the stored truths of AND / OR. Constants are written to
 * their registers during construction and runs only read them. The field pass has to come before
 * the logic pass.
 */
#include "sql/execution/sql_compiled_expr.h"

#include "core/base/math_errors.h"
#include "core/base/str_utils.h"
#include "sql/execution/sql_data.h"
#include "sql/execution/sql_eval_ops.h"
#include "sql/execution/sql_table.h"
#include "sql/language/sql_values.h"
#include "sql/schema/row_source.h"

namespace ht {

using namespace sqleval;

namespace {

// Other operators that IsComparison accepts have no instruction here, so Emit leaves them to the
// tree walk.
bool IsPlainComparison(TSQLExOperation op) {
  return op == eoEq || op == eoNotEQ || op == eoAbove || op == eoAboveEq || op == eoLess ||
         op == eoLessEq;
}

bool IsSelect(const TSQLExpressionNode* e) {
  return e->Kind == nkStatement && e->Statement && e->Statement->IsSelectQuery();
}

// A number operand of arithmetic: the kinds a row holds most read at once.
inline double ArithOperand(const Variant& v) {
  const TVarType t = v.VarType();
  if (t == varDouble) return v.DoublePayload();
  if (t == varInteger || t == varInt64) return double(v.IntegerPayload());
  return SQLVarToFloat(v);
}

}  // namespace

// Fused instructions exist only for fields with Rows set. The row number is read through its
// pointer at every call, so the instruction follows the cursor; a filler row yields the shared
// Null register, as the separate field read would yield Null.
inline const Variant& TSQLCompiledExpr::FusedField(const Instr& in) const {
  return in.Table && in.Table->IsOuterJoinRecord() ? FRegs[size_t(FNull)]
                                                   : *in.Rows->FieldRef(*in.Row, in.Node);
}

inline void TSQLCompiledExpr::Arith(TSQLExOperation Op, const Variant& A, const Variant& B,
                                    Variant& Res) {
  // Both operands become doubles whatever their kinds, so integer 2 plus integer 3 stores the
  // double 5.
  const double a = ArithOperand(A), b = ArithOperand(B);
  switch (Op) {
    case eoPlus:
      Res = a + b;
      break;
    case eoMinus:
      Res = a - b;
      break;
    case eoMul:
      Res = a * b;
      break;
    default:
      // Emit gives this method only plus, minus, multiply and divide, so the default case is
      // division.
      if (b == 0)
        Res = VarDiv(Variant(a), Variant(b));  // raises the floating-point division error
      else
        Res = a / b;
      break;
  }
}

inline bool TSQLCompiledExpr::LikeConst(const Instr& in, const Variant& L) const {
  const TSQLLikePattern& p = FLikes[size_t(in.Like)];
  const bool m = L.IsString() ? p.Match(L.StringRef()) : p.Match(SQLVarToStr(L));
  // The instruction keeps the LIKE's own operation even when fused, since the AND / OR's is held
  // in Logic; that is what tells LIKE from NOT LIKE here.
  return in.Operation == eoLike ? m : !m;
}

// pc already points at the next instruction when this is called, so leaving it alone means falling
// through and setting it means jumping.
inline void TSQLCompiledExpr::Conclude(const Instr& in, bool T, size_t& pc) {
  switch (in.Then) {
    case Instr::TThen::Store:
      FRegs[size_t(in.Dst)] = T;
      break;
    case Instr::TThen::Test:  // LogicTest with the truth of its first operand
      FTruth[size_t(in.LogicDst)] = int8_t(T);
      // For AND a false first operand decides: the result is stored and the jump passes the second
      // operand. A true one falls through, and its truth waits in FTruth for the instruction that
      // ends the AND.
      if (in.Logic == eoAnd ? !T : T) {
        FRegs[size_t(in.LogicDst)] = T;
        pc = size_t(in.Jump);
      }
      break;
    case Instr::TThen::End: {  // LogicEnd with the truth of its second operand
      // A decisive first operand has jumped past this point, so for AND a is 1 or -1 (unknown),
      // and for OR 0 or -1. Unknown AND true therefore stays unknown, while unknown AND false is
      // false.
      const int a = FTruth[size_t(in.LogicDst)];
      Variant& d = FRegs[size_t(in.LogicDst)];
      if (in.Logic == eoAnd)
        SetTruth(d, !T ? 0 : (a < 0 ? -1 : 1));
      else
        SetTruth(d, T ? 1 : (a < 0 ? -1 : 0));
      break;
    }
  }
}

TSQLCompiledExpr::TSQLCompiledExpr(ISQLCompileHost& Host, const TSQLExpression& Expr,
                                   int32_t Root)
    : FHost(Host), FExpr(Expr) {
  const size_t n = Expr.Items.size();
  // The vector keeps this size for good: FVal holds addresses of its elements, which a later
  // resize could leave dangling.
  FRegs.resize(n + 1);
  FTruth.assign(n, 0);
  FNull = int32_t(n);
  FRegs[size_t(FNull)] = Variant::Null();
  FResult = Emit(Root);
  FVal.resize(FRegs.size());
  // Each register starts out as its own value. Only field reads redirect their entry later, so
  // constants and computed results are found here without further work.
  for (size_t r = 0; r < FRegs.size(); ++r) FVal[r] = &FRegs[r];
  // A tree walk may run a query that moves a cursor the fields read: then
  // every field is copied when read.
  FInPlace = FallbackCount() == 0;
  // This pass must precede FuseLogic: it renumbers the jumps of LogicTest, BetweenLow and InTest
  // only, so a jump already moved into a comparison would keep its old index. FuseLogic also
  // accepts the fused field forms made here.
  if (FInPlace) FuseFieldReads();
  FuseLogic();
}

void TSQLCompiledExpr::FuseLogic() {
  auto truthOp = [](Op c) {
    return c == Op::CompareConst || c == Op::FieldCompareConst || c == Op::LikeConst ||
           c == Op::FieldLikeConst;
  };
  auto jumps = [](Op c) { return c == Op::LogicTest || c == Op::BetweenLow || c == Op::InTest; };
  // Marks the instructions that jumps land on. The extra entry is for jumps that end the program,
  // whose target equals the code size.
  std::vector<uint8_t> target(FCode.size() + 1, 0);
  for (const Instr& in : FCode)
    if (jumps(in.Code)) target[size_t(in.Jump)] = 1;
  // Maps each old instruction index to its new one, so that jumps can be renumbered once all the
  // code has been placed.
  std::vector<int32_t> moved(FCode.size() + 1);
  std::vector<Instr> code;
  code.reserve(FCode.size());
  for (size_t k = 0; k < FCode.size(); ++k) {
    moved[k] = int32_t(code.size());
    Instr c = FCode[k];
    // The result register must really be written, because Run reads it at the end. A jump to the
    // next instruction also forbids the merge, as it would then run this comparison too.
    if (truthOp(c.Code) && c.Dst != FResult && k + 1 < FCode.size() && !target[k + 1]) {
      const Instr& next = FCode[k + 1];
      // A LogicTest reads its operand from A and a LogicEnd from B; the LogicEnd's A is a filler 0
      // that could match register 0 by chance, so it is not looked at.
      if ((next.Code == Op::LogicTest && next.A == c.Dst) ||
          (next.Code == Op::LogicEnd && next.B == c.Dst)) {
        c.Then = next.Code == Op::LogicTest ? Instr::TThen::Test : Instr::TThen::End;
        c.Logic = next.Operation;
        c.LogicDst = next.Dst;
        c.Jump = next.Jump;
        code.push_back(c);
        // Both old indices lead to the merged instruction. For a = 1 AND b = 2 with fused fields,
        // four instructions become two, moved is 0, 0, 1, 1, 2, and the first one's jump to 4
        // becomes 2.
        moved[++k] = int32_t(code.size()) - 1;
        continue;
      }
    }
    code.push_back(c);
  }
  moved[FCode.size()] = int32_t(code.size());
  // Jumps go forward, so their targets have new indices only after the whole loop. A merged first
  // operand carries a jump as well.
  for (Instr& in : code)
    if (jumps(in.Code) || in.Then == Instr::TThen::Test) in.Jump = moved[size_t(in.Jump)];
  FCode = std::move(code);
}

void TSQLCompiledExpr::FuseFieldReads() {
  // A field's register is read by its parent alone, so an operation right
  // after the read of its field, reading it once, can do the read itself.
  auto fused = [](const Instr& f, const Instr& next) {
    switch (next.Code) {
      case Op::CompareConst:
        return next.A == f.Dst ? Op::FieldCompareConst : Op::CompareConst;
      case Op::LikeConst:
        return next.A == f.Dst ? Op::FieldLikeConst : Op::LikeConst;
      case Op::Arith:
        // True when exactly one operand is this field. In a * b the read of a is followed by the
        // read of b, so only b is merged, as operand B, and a keeps its own instruction.
        return (next.A == f.Dst) != (next.B == f.Dst) ? Op::FieldArith : Op::Arith;
      default:
        return next.Code;
    }
  };
  std::vector<int32_t> moved(FCode.size() + 1);
  std::vector<Instr> code;
  code.reserve(FCode.size());
  for (size_t k = 0; k < FCode.size(); ++k) {
    moved[k] = int32_t(code.size());
    const Instr& f = FCode[k];
    // Rows is required because FusedField reads through Rows and Row and has no path for a source
    // that lacks them.
    if (f.Code == Op::Field && f.Rows && k + 1 < FCode.size() && f.Dst != FResult &&
        fused(f, FCode[k + 1]) != FCode[k + 1].Code) {
      // The copy keeps the operation's own Dst, operands and constant and takes over only the
      // field's binding, so whatever reads the result is unaffected.
      Instr c = FCode[k + 1];
      c.Code = fused(f, c);
      c.FieldB = c.B == f.Dst;
      c.Node = f.Node;
      c.Source = f.Source;
      c.Table = f.Table;
      c.Rows = f.Rows;
      c.Row = f.Row;
      code.push_back(c);
      // A jump to the old field read now reaches the fused instruction, which starts with that
      // same read.
      moved[++k] = int32_t(code.size()) - 1;
      continue;
    }
    code.push_back(f);
  }
  moved[FCode.size()] = int32_t(code.size());
  for (Instr& in : code)
    if (in.Code == Op::LogicTest || in.Code == Op::BetweenLow || in.Code == Op::InTest)
      in.Jump = moved[size_t(in.Jump)];
  FCode = std::move(code);
}

int32_t TSQLCompiledExpr::Idx(const TSQLExpressionNode* n) const {
  return FExpr.NodeIndex(n);
}

// The constructor relies on a count of zero to read fields in place, so a single fallback node
// turns off in-place reads and field fusion for the whole expression.
int32_t TSQLCompiledExpr::FallbackCount() const {
  int32_t c = 0;
  for (const Instr& i : FCode) c += i.Code == Op::Fallback;
  return c;
}

bool TSQLCompiledExpr::WalksWholeTree() const {
  // A constant root or an empty bracket emits no instruction: the result register is already
  // filled.
  if (FCode.empty()) return true;
  return FCode.size() == 1 && (FCode[0].Code == Op::Fallback || FCode[0].Code == Op::Field) &&
         FCode[0].Dst == FResult;
}

void TSQLCompiledExpr::Fallback(int32_t i) {
  Instr in{Op::Fallback, eoNone};
  in.Dst = i;
  in.Node = i;
  FCode.push_back(in);
}

// A missing child reads as Null, so operations need no check of their operand count.
int32_t TSQLCompiledExpr::Operand(const TSQLExpressionNode& n, int32_t c) {
  return c < n.ChildCount() ? Emit(Idx(n.Child(c))) : FNull;
}

// Appends the code of node i after that of its operands. The returned register is normally i
// itself, but a bracket passes on its operand's and an empty one gives the Null register, so
// callers must use the returned number.
int32_t TSQLCompiledExpr::Emit(int32_t i) {
  const ISQLCompileHost::NodeState s = FHost.StateOf(i);
  if (s.Constant) {
    // Run never refreshes this register, so the compiled form keeps the value the constant has
    // now.
    FRegs[size_t(i)] = *s.Constant;
    return i;
  }
  const TSQLExpressionNode& n = FExpr.Items[size_t(i)];
  auto emit = [&](Op code, int32_t a, int32_t b) {
    Instr in{code, n.Operation};
    in.Dst = i;
    in.A = a;
    in.B = b;
    FCode.push_back(in);
    return i;
  };
  switch (n.Kind) {
    case nkField: {
      Instr in{Op::Field, eoNone};
      in.Dst = i;
      // For a field, Node is the column in its source, not the index in the expression as it is
      // for a fallback.
      in.Node = s.FieldIndex;
      in.Source = s.Source;
      in.Table = s.Table;
      if (s.Source) {
        const IDMDatasource::TRowsetInPlace rows = s.Source->RowsetInPlace();
        in.Rows = rows.Rows;
        // This is the address of the current row number, so a later cursor move is seen without
        // compiling again.
        in.Row = rows.Row;
      }
      FCode.push_back(in);
      return i;
    }
    case nkBracket:
      if (n.ChildCount() == 0) return FNull;
      return Emit(Idx(n.Child(0)));
    case nkOperation:
      break;
    default:
      Fallback(i);
      return i;
  }
  const TSQLExOperation op = n.Operation;
  if (IsComparison(op)) {
    // The quantified forms (an ANY / SOME / ALL operand) keep the tree walk.
    bool quantified = !IsPlainComparison(op);
    for (int32_t c = 0; c < n.ChildCount() && !quantified; ++c) {
      const TSQLExpressionNode* ch = n.Child(c);
      quantified = ch->Kind == nkOperation &&
                   (ch->Operation == eoSome || ch->Operation == eoAny || ch->Operation == eoAll);
    }
    if (quantified) {
      Fallback(i);
      return i;
    }
    const int32_t a = Operand(n, 0);
    const int32_t b = Operand(n, 1);
    // A number constant on one side: its kind is known here.
    const bool ca = a != FNull && FHost.StateOf(a).Constant,
               cb = b != FNull && FHost.StateOf(b).Constant;
    // With two constants or none, the general Compare below is used.
    if (ca != cb) {
      const Variant& c = FRegs[size_t(cb ? b : a)];
      const TVarType t = c.VarType();
      Instr in{Op::CompareConst, op};
      in.Dst = i;
      in.A = cb ? a : b;
      in.B = cb ? b : a;
      in.Swapped = ca;
      // CompareWithConst numbers the order 0, 1 or 2 and tests that bit. For x > 5 Accept is 4, so
      // x = 7 (order 2) passes; for 5 > x it is 1, so x = 3 (order 0) passes.
      switch (op) {
        case eoNotEQ:
          in.Accept = 5;
          break;
        case eoAbove:
          in.Accept = ca ? 1 : 4;
          break;
        case eoAboveEq:
          in.Accept = ca ? 3 : 6;
          break;
        case eoLess:
          in.Accept = ca ? 4 : 1;
          break;
        case eoLessEq:
          in.Accept = ca ? 6 : 3;
          break;
        default:  // eoEq
          in.Accept = 2;
          break;
      }
      if (IsSmallInt(t) || t == varInt64) {
        in.ConstIsInt = true;
        in.ConstInt = c.IntegerPayload();
        // Beyond 2^53 doubles skip integers: 2^53 + 1 would round to 2^53 and seem equal to it.
        // Such a constant is still compared exactly with integers, but with doubles it goes to
        // Compare.
        in.ConstExact = IsSmallInt(t) || (in.ConstInt >= -(int64_t(1) << 53) &&
                                          in.ConstInt <= (int64_t(1) << 53));
        in.ConstDouble = double(in.ConstInt);
      } else if (t == varDouble && c.DoublePayload() == c.DoublePayload()) {
        in.ConstDouble = c.DoublePayload();
        in.ConstExact = true;
      }
      if (in.ConstIsInt || in.ConstExact) {  // an integer or a double other than NaN
        FCode.push_back(in);
        return i;
      }
    }
    return emit(Op::Compare, a, b);
  }
  switch (op) {
    case eoPlus:
    case eoMinus:
    case eoMul:
    case eoDiv:
    case eoDivInt:
    case eoMod:
    case eoConcat:
    case eoLike:
    case eoNotLike:
    case eoContaining:
    case eoStarting:
    case eoIsDistinct:
    case eoIsNotDistinct: {
      const int32_t a = Operand(n, 0);
      const int32_t b = Operand(n, 1);
      Op code = Op::Arith;
      if (op == eoDivInt || op == eoMod) code = Op::IntArith;
      if (op == eoConcat) code = Op::Concat;
      if (op == eoLike || op == eoNotLike) code = Op::Like;
      if (op == eoContaining || op == eoStarting) code = Op::Containing;
      if (op == eoIsDistinct || op == eoIsNotDistinct) code = Op::Distinct;
      if (code == Op::Like && b != FNull && FHost.StateOf(b).Constant) {
        // A constant pattern is read once.
        const Variant& c = FRegs[size_t(b)];
        FLikes.emplace_back(c.IsString() ? StringView(c.StringRef()) : StringView(SQLVarToStr(c)));
        emit(Op::LikeConst, a, b);
        // An index rather than a pointer, since FLikes may move its patterns as it grows.
        FCode.back().Like = int32_t(FLikes.size()) - 1;
        return i;
      }
      return emit(code, a, b);
    }
    case eoNot:
      return emit(Op::Not, Operand(n, 0), 0);
    case eoUnarMinus:
      return emit(Op::Neg, Operand(n, 0), 0);
    case eoIsNull:
    case eoIsNotNull:
      return emit(Op::IsNull, Operand(n, 0), 0);
    case eoAnd:
    case eoOr: {
      const int32_t a = Operand(n, 0);
      // Kept as an index because emitting the second operand can reallocate FCode. The jump is
      // filled in once the end is known and passes the LogicEnd, which would overwrite the decided
      // result.
      const size_t test = FCode.size();
      emit(Op::LogicTest, a, 0);
      const int32_t b = Operand(n, 1);
      emit(Op::LogicEnd, 0, b);
      FCode[test].Jump = int32_t(FCode.size());
      return i;
    }
    case eoBetween:
    case eoNotBetween: {
      // The value is computed once and read by both tests, while the code of the upper bound sits
      // between them and is skipped when the lower test fails.
      const int32_t v = Operand(n, 0);
      const int32_t lo = Operand(n, 1);
      const size_t test = FCode.size();
      emit(Op::BetweenLow, v, lo);
      const int32_t hi = Operand(n, 2);
      emit(Op::BetweenHigh, v, hi);
      FCode[test].Jump = int32_t(FCode.size());
      return i;
    }
    case eoIn:
    case eoNotIn: {
      std::vector<const TSQLExpressionNode*> items;
      if (n.ChildCount() > 1) {
        const TSQLExpressionNode* list = n.Child(1);
        if (list->Kind == nkBracket && list->ChildCount() == 1 &&
            list->Child(0)->Kind == nkStatement) {
          Fallback(i);  // x IN (SELECT ...)
          return i;
        }
        if (list->Kind == nkArray)
          for (int32_t k = 0; k < list->ChildCount(); ++k) items.push_back(list->Child(k));
        else
          items.push_back(list);
        // Sub-queries are looked for before any operand is emitted, so that a fallback leaves no
        // half-built code behind.
        for (const TSQLExpressionNode* e : items)
          if (IsSelect(e)) {
            Fallback(i);
            return i;
          }
      }
      const int32_t l = Operand(n, 0);
      std::vector<size_t> tests;
      // Each item is computed just before its own test, so a match skips the remaining items. With
      // no items only InEnd remains, and IN gives false.
      for (const TSQLExpressionNode* e : items) {
        const int32_t r = Emit(Idx(e));
        tests.push_back(FCode.size());
        emit(Op::InTest, l, r);
      }
      emit(Op::InEnd, 0, 0);
      // A match has to jump past InEnd, which would replace the found result with the not-found
      // one.
      for (size_t t : tests) FCode[t].Jump = int32_t(FCode.size());
      return i;
    }
    default:
      Fallback(i);
      return i;
  }
}

inline bool TSQLCompiledExpr::CompareWithConst(const Instr& in, const Variant& v,
                                               const Variant& c) {
  // The same order as FastCompare gives for these kinds; what it leaves to the
  // variant rules (NaN, an Int64 a double cannot hold against a double, other
  // kinds, "=" but of two Integers or two Int64s) goes to Compare. The order
  // is found without branches: it is as good as random over the rows.
  const TVarType t = v.VarType();
  if (t == varDouble) {
    const double x = v.DoublePayload();
    // x == x fails for NaN alone. With constant 5 and x = 7 the order is 1 - 0 + 1 = 2, and bit 2
    // of Accept gives the answer.
    if (in.ConstExact && x == x && in.Operation != eoEq) {
      const int order = int(in.ConstDouble < x) - int(x < in.ConstDouble) + 1;
      return (in.Accept >> order) & 1;
    }
  } else if (IsSmallInt(t) || t == varInt64) {
    const int64_t x = v.IntegerPayload();
    if (in.ConstIsInt) {
      if (in.Operation != eoEq || (t == c.VarType() && (t == varInteger || t == varInt64))) {
        const int order = int(in.ConstInt < x) - int(x < in.ConstInt) + 1;
        return (in.Accept >> order) & 1;
      }
    } else if (in.Operation != eoEq &&
               (t != varInt64 || (x >= -(int64_t(1) << 53) && x <= (int64_t(1) << 53)))) {
      // The constant is a double here, and Emit admits only non-NaN ones, so ConstDouble holds it
      // exactly. The range check above does the same for an Int64 x.
      const double y = double(x);
      const int order = int(in.ConstDouble < y) - int(y < in.ConstDouble) + 1;
      return (in.Accept >> order) & 1;
    }
  }
  // The operands return to their written order, because the constant was moved to B whichever side
  // it stood on.
  return in.Swapped ? Compare(in.Operation, c, v) : Compare(in.Operation, v, c);
}

void TSQLCompiledExpr::Run(Variant& Res) {
  Variant* const R = FRegs.data();
  // Operands are read through V: a field read in place points into its source.
  const Variant* const* const V = FVal.data();
  const Instr* const code = FCode.data();
  const size_t count = FCode.size();
  size_t pc = 0;
  // A jump may set pc to count, which ends the run just as reaching the last instruction does.
  while (pc < count) {
    const Instr& in = code[pc++];
    Variant& d = R[in.Dst];
    switch (in.Code) {
      case Op::Field:
        if (in.Table && in.Table->IsOuterJoinRecord()) {
          d = Variant::Null();
          FVal[size_t(in.Dst)] = &d;
        } else if (const Variant* p = !FInPlace ? nullptr
                                      : in.Rows ? in.Rows->FieldRef(*in.Row, in.Node)
                                                : in.Source->FieldRef(in.Node)) {
          // No value is copied: the pointer stays good only while the source leaves that value in
          // place, which is why fallbacks rule this path out.
          FVal[size_t(in.Dst)] = p;
        } else {
          in.Source->GetFieldValue(in.Node, d);
          // The pointer must be set back to the register, since an earlier run may have left it on
          // a value inside the source.
          FVal[size_t(in.Dst)] = &d;
        }
        break;
      case Op::Fallback:
        FHost.WalkNode(in.Node, d);
        break;
      case Op::Compare:
        d = Compare(in.Operation, *V[in.A], *V[in.B]);
        break;
      case Op::CompareConst:
        Conclude(in, CompareWithConst(in, *V[in.A], R[in.B]), pc);
        break;
      case Op::FieldCompareConst:
        Conclude(in, CompareWithConst(in, FusedField(in), R[in.B]), pc);
        break;
      case Op::Arith:
        Arith(in.Operation, *V[in.A], *V[in.B], d);
        break;
      case Op::FieldArith: {
        const Variant& f = FusedField(in);
        if (in.FieldB)
          Arith(in.Operation, *V[in.A], f, d);
        else
          Arith(in.Operation, f, *V[in.B], d);
        break;
      }
      case Op::IntArith: {
        // Null and empty operands count as 0, so a Null divisor raises the division error too.
        auto whole = [](const Variant& v) -> int64_t { return v.IsEmptyOrNull() ? 0 : v.AsInt64(); };
        const int64_t a = whole(*V[in.A]), b = whole(*V[in.B]);
        if (b == 0) throw EDivByZero(u"Division by zero");
        // The smallest 64-bit integer divided by -1 overflows, which is undefined for signed
        // division. Unsigned subtraction wraps instead and gives that same integer back; the
        // remainder by -1 is 0 for every value.
        if (b == -1)
          d = in.Operation == eoDivInt ? int64_t(0 - uint64_t(a)) : int64_t(0);
        else
          d = in.Operation == eoDivInt ? a / b : a % b;
        break;
      }
      case Op::Concat:
        d = SQLVarToStr(*V[in.A]) + SQLVarToStr(*V[in.B]);
        break;
      case Op::Neg:
        d = -SQLVarToFloat(*V[in.A]);
        break;
      case Op::Not: {
        const int a = Truth(*V[in.A]);
        // Unknown (-1) stays unknown; otherwise 1 - a swaps 0 and 1.
        SetTruth(d, a < 0 ? -1 : 1 - a);
        break;
      }
      case Op::IsNull:
        d = in.Operation == eoIsNull ? V[in.A]->IsEmptyOrNull() : !V[in.A]->IsEmptyOrNull();
        break;
      case Op::Distinct: {
        const Variant &l = *V[in.A], &r = *V[in.B];
        // Two Nulls are the same and a Null differs from any value, so the result is never
        // unknown.
        const bool same = (l.IsEmptyOrNull() || r.IsEmptyOrNull())
                              ? l.IsEmptyOrNull() == r.IsEmptyOrNull()
                              : SameKindEquals(l, r);
        d = in.Operation == eoIsDistinct ? !same : same;
        break;
      }
      case Op::Like: {
        const Variant &l = *V[in.A], &r = *V[in.B];
        const bool m = (l.IsString() && r.IsString()) ? SQLLike(l.StringRef(), r.StringRef())
                                                      : SQLLike(SQLVarToStr(l), SQLVarToStr(r));
        d = in.Operation == eoLike ? m : !m;
        break;
      }
      case Op::LikeConst:
        Conclude(in, LikeConst(in, *V[in.A]), pc);
        break;
      case Op::FieldLikeConst:
        Conclude(in, LikeConst(in, FusedField(in)), pc);
        break;
      case Op::Containing: {
        // Lowering both sides makes the search ignore case. An empty B is contained in every text,
        // yet STARTING WITH an empty B is false.
        const String a = UnicodeLower(SQLVarToStr(*V[in.A])), b = UnicodeLower(SQLVarToStr(*V[in.B]));
        if (in.Operation == eoContaining)
          d = a.find(b) != String::npos;
        else
          d = !b.empty() && a.compare(0, b.size(), b) == 0;
        break;
      }
      case Op::LogicTest: {
        const int a = Truth(*V[in.A]);
        // Stored before the second operand runs, because LogicEnd needs to know whether the first
        // was unknown. An unknown first operand decides neither AND nor OR.
        FTruth[size_t(in.Dst)] = int8_t(a);
        if (in.Operation == eoAnd && a == 0) {
          d = false;
          pc = size_t(in.Jump);
        } else if (in.Operation == eoOr && a == 1) {
          d = true;
          pc = size_t(in.Jump);
        }
        break;
      }
      case Op::LogicEnd: {
        const int a = FTruth[size_t(in.Dst)];
        // A decisive second operand wins over an unknown first: unknown OR true is true, but
        // unknown OR false stays unknown.
        const int b = Truth(*V[in.B]);
        if (in.Operation == eoAnd)
          SetTruth(d, b == 0 ? 0 : (a < 0 || b < 0 ? -1 : 1));
        else
          SetTruth(d, b == 1 ? 1 : (a < 0 || b < 0 ? -1 : 0));
        break;
      }
      case Op::BetweenLow:
        // For 3 BETWEEN 5 AND 9 the test fails, false is stored and the upper bound is never
        // computed; NOT BETWEEN stores true.
        if (!VarGreaterEqual(*V[in.A], *V[in.B])) {
          d = in.Operation != eoBetween;
          pc = size_t(in.Jump);
        }
        break;
      case Op::BetweenHigh: {
        const bool inside = VarLessEqual(*V[in.A], *V[in.B]);
        d = in.Operation == eoBetween ? inside : !inside;
        break;
      }
      case Op::InTest:
        if (VarEquals(*V[in.A], *V[in.B])) {
          d = in.Operation == eoIn;
          pc = size_t(in.Jump);
        }
        break;
      case Op::InEnd:
        d = in.Operation != eoIn;
        break;
    }
  }
  // Read through V because a root that is a field may have its value in the source and not in its
  // register.
  Res = *V[FResult];
}

}  // namespace ht
