// The compiled form of a prepared expression: its nodes laid out flat, in the
// order the tree walk evaluates them, as instructions over a register per node.
//
// Constants (literals, parameters, folded subexpressions) are registers filled
// once; a field read goes straight to its bound row source; brackets take the
// register of their operand; operations whose operand kinds are only known at
// run time apply the same value rules as the tree walk (sql_eval_ops.h), which
// fall back to the core variant rules. AND, OR, BETWEEN and IN skip what the
// tree walk skips, by jumps. Nodes the compiler does not lay out itself
// (function calls, statements, sub-queries, quantified comparisons) run through
// the tree walk of their subtree, so every value, kind and error stays the one
// the tree walk gives.
//
// A compiled form belongs to its evaluator and is used by one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "core/values/variant.h"
#include "sql/execution/sql_eval_ops.h"
#include "sql/language/sql_expression.h"

namespace ht {

class IDMDatasource;
class THtSQLData;
class TSQLTable;

// What the compiler asks of the prepared expression's evaluator.
class ISQLCompileHost {
 public:
  struct NodeState {
    const Variant* Constant = nullptr;  // the value of a constant node, else nullptr
    IDMDatasource* Source = nullptr;    // a bound field's row source
    TSQLTable* Table = nullptr;         // its FROM table, when it has one
    int32_t FieldIndex = -1;
  };
  virtual NodeState StateOf(int32_t i) = 0;
  // The tree walk of node i.
  virtual void WalkNode(int32_t i, Variant& Res) = 0;

 protected:
  ~ISQLCompileHost() = default;
};

class TSQLCompiledExpr {
 public:
  // Lays out node Root of the prepared expression; the host and the expression
  // must outlive the compiled form.
  TSQLCompiledExpr(ISQLCompileHost& Host, const TSQLExpression& Expr, int32_t Root);
  TSQLCompiledExpr(const TSQLCompiledExpr&) = delete;  // FVal points into FRegs
  TSQLCompiledExpr& operator=(const TSQLCompiledExpr&) = delete;
  void Run(Variant& Res);
  // The number of nodes that run through the tree walk (for tests).
  int32_t FallbackCount() const;
  // Whether the compiled form gains nothing over the tree walk (a constant, one
  // field read, or a node the compiler leaves to the tree walk): the caller had
  // better walk the tree directly.
  bool WalksWholeTree() const;

 private:
  enum class Op : uint8_t {
    Field,       // Dst := the field of Source (Null on an outer-join filler row)
    Fallback,    // Dst := the tree walk of node Node
    Compare,     // Dst := the plain comparison Sub of A and B
    CompareConst, // Compare of A with a number constant B (swapped: B with A): a
                  // double or integer A compares at once, any other kind as Compare
    FieldCompareConst, // a Field read in place of A, then its CompareConst
    Arith,       // Dst := A Sub B as doubles
    FieldArith,  // a Field read in place of A (FieldB: of B), then its Arith
    IntArith,    // Dst := A div / mod B as 64-bit integers
    Concat,      // Dst := A || B
    Neg,         // Dst := -A
    Not,         // Dst := NOT A
    IsNull,      // Dst := A IS [NOT] NULL
    Distinct,    // Dst := A IS [NOT] DISTINCT FROM B
    Like,        // Dst := A [NOT] LIKE B
    LikeConst,   // Like with the constant pattern FLikes[Like]
    FieldLikeConst, // a Field read in place of A, then its LikeConst
    Containing,  // Dst := A CONTAINING / STARTING WITH B
    LogicTest,   // AND / OR, first operand A: a decisive truth sets Dst and jumps to Jump
    LogicEnd,    // AND / OR, second operand B, first operand's truth in Truth[Dst]
    BetweenLow,  // A >= B, else Dst := the outside result and jump to Jump
    BetweenHigh, // Dst := A <= B, negated for NOT BETWEEN
    InTest,      // A equals B: Dst := found and jump to Jump
    InEnd,       // nothing matched: Dst := not found
  };
  struct Instr {
    Op Code;
    TSQLExOperation Operation;
    int32_t Dst = 0, A = 0, B = 0, Jump = 0;
    int32_t Node = 0;  // Fallback: the node; Field: the field index
    IDMDatasource* Source = nullptr;
    TSQLTable* Table = nullptr;
    // Source's rowset and current row when it reads them in place.
    const THtSQLData* Rows = nullptr;
    const int32_t* Row = nullptr;
    // CompareConst: the constant as an integer (ConstIsInt) and as a double
    // (ConstExact: the double holds the integer exactly), and whether the
    // constant is the left operand.
    int64_t ConstInt = 0;
    double ConstDouble = 0;
    bool ConstIsInt = false, ConstExact = false, Swapped = false;
    bool FieldB = false;  // FieldArith: the field is operand B
    int32_t Like = 0;     // LikeConst: the pattern's index in FLikes
    // A comparison with a constant or a constant LIKE whose truth goes
    // straight to the AND / OR that reads it, as its first operand (Test:
    // the LogicTest's work, Jump its jump) or its second (End: the LogicEnd's);
    // Logic and LogicDst are the AND / OR's operation and register.
    enum class TThen : uint8_t { Store, Test, End } Then = TThen::Store;
    TSQLExOperation Logic = eoNone;
    int32_t LogicDst = 0;
    // The orders of A against the constant that make the comparison true: bit
    // 0 less, bit 1 equal, bit 2 greater (the operands' swap applied).
    uint8_t Accept = 0;
  };
  // Dst := the comparison of a CompareConst instruction.
  static bool CompareWithConst(const Instr& in, const Variant& v, const Variant& c);
  // Res := A Op B as doubles.
  static void Arith(TSQLExOperation Op, const Variant& A, const Variant& B, Variant& Res);
  // L [NOT] LIKE the instruction's constant pattern.
  bool LikeConst(const Instr& in, const Variant& L) const;
  // Stores the truth of a comparison or LIKE, or hands it to its AND / OR.
  void Conclude(const Instr& in, bool T, size_t& pc);

  // The register holding node i's value once its code ran.
  int32_t Emit(int32_t i);
  int32_t Operand(const TSQLExpressionNode& n, int32_t c);
  void Fallback(int32_t i);
  int32_t Idx(const TSQLExpressionNode* n) const;
  // Joins each field read in place with the comparison, arithmetic or LIKE
  // that reads it alone.
  void FuseFieldReads();
  // The value of the field a fused instruction reads.
  const Variant& FusedField(const Instr& in) const;
  // Joins each comparison with a constant and each constant LIKE with the AND
  // / OR right after it that reads its truth.
  void FuseLogic();

  ISQLCompileHost& FHost;
  const TSQLExpression& FExpr;
  std::vector<Instr> FCode;
  std::vector<Variant> FRegs;  // one per node, then the Null register
  // Per register: where its value is read, the register itself or, for a field
  // read in place, the stored value in its source.
  std::vector<const Variant*> FVal;
  bool FInPlace = false;
  std::vector<int8_t> FTruth;  // per node: the first operand's truth of AND / OR
  std::vector<TSQLLikePattern> FLikes;  // the constant patterns of LIKE
  int32_t FNull = 0;           // a register that always holds Null
  int32_t FResult = 0;
};

}  // namespace ht
