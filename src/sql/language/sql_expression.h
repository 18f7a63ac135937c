// Expressions: every value expression and condition of a statement.
//
// The parser is an operator-precedence (shunting-yard) parser: it turns the
// tokens into nodes in postfix order (`Items`), and a tree is then built over
// those nodes from the last one. Tree links are indices into `Items`, so
// appending nodes never leaves a dangling link; every operation that changes the
// nodes rebuilds the tree.
//
// Precedence, high to low: unary minus; * / div mod; + || - EXISTS SOME ANY ALL;
// comparisons; IN, NOT, LIKE, CONTAINING, STARTING, BETWEEN, IS [NOT] NULL,
// IS [NOT] DISTINCT FROM; AND; OR and "..". Equal priorities apply left to right.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "sql/language/sql_hooks.h"
#include "sql/language/sql_object.h"

namespace ht {

enum TSQLExNodeKind : uint8_t {
  nkNone,
  nkField,
  nkParam,
  nkNumber,
  nkString,
  nkBoolean,
  nkOperation,
  nkFunction,
  nkBracket,
  nkStatement,
  nkArray,
  nkDataType,
  nkTemplate,
};

enum TSQLExpressionKind : uint8_t {
  seExpression,
  seField,
  seParameter,
  seNumber,
  seString,
  seTemplate,
  seConst,
  seSubquery,
};

class TSQLExpression;
class TSQLTable;
class TDMTable;
class TDMField;

struct TSQLScriptPos {
  int32_t X = 0;  // first source position
  int32_t Y = 0;  // last source position
};

struct TSQLExpressionNode {
  TSQLExpression* Expression = nullptr;
  int32_t FAndCount = 0;
  TSQLExNodeKind Kind = nkNone;
  TSQLExOperation Operation = eoNone;
  String Schema;
  String Table;
  String Name;
  TSQLQuoteType TableQuote = sqtNone;
  TSQLQuoteType NameQuote = sqtNone;
  TSQLScriptPos ScriptPos;
  int32_t ParamCount = 0;
  std::unique_ptr<TSQLStatement> Statement;
  bool Distinct = false;
  bool IsModify = false;
  // A function call written with its brackets (also "f()"); constants such as
  // NULL or CURRENT_USER are function nodes without them.
  bool Bracketed = false;

  // Tree links (indices into the expression's Items and child table).
  int32_t FParent = -1;
  int32_t FFirstChild = 0;
  int32_t FChildCount = 0;

  TSQLExpressionNode* Parent() const;
  int32_t ChildCount() const { return FChildCount; }
  TSQLExpressionNode* Child(int32_t i) const;

  // Writes the subtree as SQL text.
  void AsInfixString(TSQLFormatter& Formatter, TSQLDialectClass Dialect) const;
  // Copies kind, operation, names, quotes, counts and flags (not the statement).
  void Assign(const TSQLExpressionNode& Source);
};
using PSQLExpressionNode = TSQLExpressionNode*;
using TSQLExpressionNodes = std::vector<TSQLExpressionNode>;

// The operand count a node takes in the tree.
int32_t SQLOperandCount(TSQLExOperation op);
// Binding strength of an operator (higher binds tighter).
int32_t SQLOperationPriority(TSQLExOperation op);

class TSQLExpression : public TSQLObject {
 public:
  explicit TSQLExpression(TSQLObject* AParent);
  ~TSQLExpression() override;

  void Parse() override;
  // For a condition that its clause ends (WHERE, HAVING, ON): the parse stops
  // at an operand that follows a complete operand, so an operator word the
  // dialect does not know, or any stray word, would silently cut the condition.
  // Outside tolerant mode that is "Operation expected but %s found".
  void CheckConditionEnd();
  void AsString(TSQLFormatter& Formatter) override;
  TSQLObject* GetSQLObjectAt(int32_t SourcePos, TSQLSection& Section) override;
  bool HasFunction(StringView FunctionName, bool Recursive) const override;
  void AddAllExpressions(TSQLExpressionArray& List) override;
  // Static checks (sql_check.cpp): warnings for the root query, when the
  // expression belongs to a SELECT statement parsed against a schema.
  void GetWarnings() override;

  TSQLExpressionKind Kind() const;
  void Clear();
  bool Empty() const { return Items.empty(); }
  // Copies Source's nodes; a node with a statement raises "Cannot clone
  // expression with statement".
  void Assign(const TSQLExpression& Source);
  std::unique_ptr<TSQLExpression> Clone() const;
  String ToString();
  // The Name of the only node, else empty.
  String SimpleValue() const;
  void SetSimpleValue(const String& Value);
  // Makes the expression one field node for the word Token as written (date
  // parts: never read as a function or evaluated).
  void SetWord(const TSQLToken& Token);

  // --- evaluation (prepared on first use by the evaluator the execution layer
  // installs, see sql_hooks.h and sql_eval.h) ------------------------------------
  // Binds this expression (and the expressions below it) to row sources; without
  // it the nearest resolver up the tree is used.
  void SetSourceResolver(ISQLSourceResolver* Resolver);
  ISQLSourceResolver* SourceResolver() const override;
  // The value of the root (Null for an empty expression).
  void Calc(Variant& Res);
  TFieldType DataType();
  int32_t Size();
  // The evaluator that keeps the prepared state; changing the nodes drops it.
  ISQLExpressionEvaluator& Evaluator();
  // Drops the prepared state, so the next evaluation binds the row sources anew.
  void ResetEvaluation();
  // The FROM table a field or function node reads (nullptr when none).
  TSQLTable* QueryTable(const TSQLExpressionNode& N);
  // The schema table and field of a field node (nullptr without a schema).
  TDMTable* DMTable(const TSQLExpressionNode& N);
  TDMField* DMField(const TSQLExpressionNode& N);
  // Whether the node (or a node below it) aggregates.
  bool NodeIsAggregate(const TSQLExpressionNode& N) const;

  TSQLExpressionNode* GetItemAt(int32_t SourcePos);
  void GetAllParams(TSQLParams& L);
  void GetAllUsedFields(std::vector<String>& L);
  void GetAllUsedTables(std::vector<String>& L);
  bool HasField(const String& TableName, const String& FieldName);
  bool HasTableAlias(const String& TableAlias) const;
  bool IsAggregate() const;
  bool IsParentCorrelated() const;
  bool IsSelfCorrelated() const;
  void ReplaceField(const String& SourceTableName, const String& SourceFieldName,
                    const String& DestTableName, const String& DestFieldName);
  // Adds "AND Condition" (an OR root is bracketed first).
  void AddAndCondition(const String& Condition);
  // Adds "OR Condition" when the expression is not empty, else takes Condition.
  void AddOrCondition(const String& Condition);
  // Removes a node; a binary parent is replaced by the remaining operand.
  void DeleteNode(TSQLExpressionNode* ANode);

  // Nodes in postfix order, and the root of the tree (nullptr when empty).
  TSQLExpressionNodes Items;
  TSQLExpressionNode* Node = nullptr;

  int32_t NodeIndex(const TSQLExpressionNode* n) const { return int32_t(n - Items.data()); }

 private:
  friend struct TSQLExpressionNode;
  void CreateTree();
  // Rewrites Items in postfix order of the tree (dropping nodes outside it).
  void Compact();
  void Rebuild(const std::vector<int32_t>& order);
  void AppendCondition(const String& Condition, TSQLExOperation Op, const Char* OpName);
  void CollectNodes(std::vector<int32_t>& order) const;

  // The depth the enclosing constructs took when this expression was parsed, and
  // the depth of this tree counting the expressions of the constructs below it.
  int32_t FBaseDepth = 0;
  int32_t FTotalDepth = 0;
  std::unique_ptr<ISQLExpressionEvaluator> FEvaluator;
  ISQLSourceResolver* FResolver = nullptr;
  std::vector<int32_t> FChildren;  // child table of the tree
  TSQLExpressionNodes Stack;       // operator stack of the parser
  std::vector<int32_t> FuncStack;  // stack positions of open calls and IN lists
};

}  // namespace ht

HT_ENUM_NAMES(ht::TSQLExNodeKind, u"nkNone", u"nkField", u"nkParam", u"nkNumber", u"nkString",
              u"nkBoolean", u"nkOperation", u"nkFunction", u"nkBracket", u"nkStatement", u"nkArray",
              u"nkDataType", u"nkTemplate");
HT_ENUM_NAMES(ht::TSQLExpressionKind, u"seExpression", u"seField", u"seParameter", u"seNumber",
              u"seString", u"seTemplate", u"seConst", u"seSubquery");
