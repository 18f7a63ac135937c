// Running SELECT: planning a statement, its row loop, and running a whole query
// (set operators, ORDER BY, row limits, streaming).
#include <algorithm>
#include <atomic>
#include <limits>

#include "core/base/str_utils.h"
#include "core/values/format.h"
#include "sql/execution/sql_eval.h"
#include "sql/execution/sql_result.h"
#include "sql/execution/sql_select.h"
#include "sql/schema/dm_schema.h"

namespace ht {

namespace {

constexpr int32_t kNoLimit = std::numeric_limits<int32_t>::max();

thread_local int64_t tRowBudget = 0;
thread_local int64_t tRowsUsed = 0;
// Combinations of joined rows examined by this thread's run from the top (the
// default budget's work bound).
thread_local int64_t tJoinWork = 0;
// Query runs and row fetches under way on this thread; the outermost one starts
// the default budget's count again.
thread_local int32_t tRunDepth = 0;
std::atomic<int64_t> gDefaultRowBudget{kSQLDefaultRowBudget};

// A budget the host set counts every row examined. The default one counts the
// joined rows a statement produces (those that pass the join conditions and
// WHERE), so that a small answer is never refused however many combinations a
// join looked at; the combinations examined are bounded apart, by a work budget
// of kSQLJoinWorkFactor times as many, so that a filtered join over large
// tables still ends in bounded time.
void CountExamined(bool Joined) {
  if (tRowBudget > 0) {
    if (++tRowsUsed > tRowBudget) throw ESQLException(u"Row budget exceeded");
    return;
  }
  if (!Joined) return;
  const int64_t budget = gDefaultRowBudget.load(std::memory_order_relaxed);
  if (budget > 0 && ++tJoinWork > budget * kSQLJoinWorkFactor)
    throw ESQLException(u"Join work budget exceeded");
}

void CountProduced() {
  if (tRowBudget > 0) return;
  const int64_t budget = gDefaultRowBudget.load(std::memory_order_relaxed);
  if (budget > 0 && ++tRowsUsed > budget) throw ESQLException(u"Row budget exceeded");
}

class RunScope {
 public:
  // StartsCount: a run (not a fetch of the next row) from the top starts the
  // default budget's count again; a budget the host set counts on.
  explicit RunScope(bool StartsCount) {
    if (StartsCount && tRunDepth == 0 && tRowBudget == 0) tRowsUsed = tJoinWork = 0;
    ++tRunDepth;
  }
  ~RunScope() { --tRunDepth; }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
};

// Only a Boolean True counts.
bool CalcBoolean(TSQLExpression& E) {
  Variant v;
  E.Calc(v);
  return v.VarType() == varBoolean && v.BooleanPayload();
}

void UpdateSize(THtSQLData& Res, int32_t Col, const Variant& V) {
  if (Col >= Res.FieldCount()) return;
  int32_t& size = Res.Fields[size_t(Col)].Size;
  switch (V.VarType()) {
    case varInteger:
      size = std::max(size, 12);
      break;
    case varDouble:
      size = std::max(size, 16);
      break;
    case varUString:
      size = std::max(size, int32_t(std::min<size_t>(V.StringRef().size(), size_t(kNoLimit))));
      break;
    default:
      break;
  }
}

// The row limit's skip and fetch counts (fetch -1: none).
void LimitCounts(TSQLRowLimit& L, int64_t& Skip, int64_t& Fetch) {
  auto value = [](TSQLExpression* e, int32_t plain) -> int64_t {
    if (plain >= 0) return plain;
    if (!e || e->Empty()) return -1;
    Variant v;
    e->Calc(v);
    if (v.IsEmptyOrNull()) return -1;
    const double d = SQLVarToFloat(v);
    if (!(d >= 0)) return -1;  // negative or not a number: no limit
    return int64_t(std::min(d, double(kNoLimit)));
  };
  Skip = std::max<int64_t>(0, L.IsStart ? L.Skip() : value(L.StartOrSkip.get(), L.Skip()));
  Fetch = -1;
  if (L.HasFetchLimit()) Fetch = L.IsStart ? L.Fetch() : value(L.FetchOrLast.get(), L.Fetch());
  if (Fetch < -1) Fetch = 0;
}

int32_t LimitBudget(TSQLRowLimit& L) {
  int64_t skip, fetch;
  LimitCounts(L, skip, fetch);
  if (fetch < 0) return kNoLimit;
  return int32_t(std::min<int64_t>(skip + fetch, kNoLimit - 1));
}

void ApplyLimit(THtSQLData& Res, TSQLRowLimit& L) {
  int64_t skip, fetch;
  LimitCounts(L, skip, fetch);
  const int32_t n = Res.RowCount();
  if (skip > 0) {
    const int32_t s = int32_t(std::min<int64_t>(skip, n));
    for (int32_t i = 0; i + s < n; ++i) Res.Data[size_t(i)] = std::move(Res.Data[size_t(i + s)]);
    Res.Truncate(n - s);
  }
  if (fetch >= 0 && fetch < Res.RowCount()) Res.Truncate(int32_t(fetch));
  if (Res.Capacity() - Res.RowCount() > 16) Res.Data.resize(size_t(Res.RowCount()));
}

// Every expression of a statement, down to the arguments of calls and the
// branches of CASE, drops its prepared bindings.
void ResetEvaluation(TSQLObject& O) {
  TSQLExpressionArray todo;
  O.AddAllExpressions(todo);
  std::unordered_set<TSQLExpression*> seen;
  while (!todo.empty()) {
    TSQLExpression* e = todo.back();
    todo.pop_back();
    if (!e || !seen.insert(e).second) continue;
    e->ResetEvaluation();
    for (auto& n : e->Items)
      if (n.Kind == nkStatement && n.Statement) {
        n.Statement->AddAllExpressions(todo);
        for (TSQLExpression* x : n.Statement->GetAllExpressions()) todo.push_back(x);
      }
  }
}

// Refuses an aggregate inside the argument of another (its accumulator would
// be taken while the outer one is being updated).
void CheckNestedAggregates(TSQLExpression& E, bool Inside, int32_t Depth = 0) {
  if (Depth > SQLMaxNestingDepth) return;
  for (auto& n : E.Items) {
    if (n.Kind != nkStatement || !n.Statement || n.Statement->IsSelectQuery()) continue;
    const bool agg = n.Statement->IsAggregate();
    if (agg && Inside) throw ESQLException(u"Aggregate functions cannot be nested");
    TSQLExpressionArray args = n.Statement->GetAllExpressions();
    n.Statement->AddAllExpressions(args);
    for (TSQLExpression* a : args)
      if (a) CheckNestedAggregates(*a, Inside || agg, Depth + 1);
  }
}

}  // namespace

// --- context ---------------------------------------------------------------------------------

void AppendKeyPart(String& Key, const String& Part) {
  const uint32_t n = uint32_t(Part.size());
  Key.push_back(Char(n & 0xFFFF));
  Key.push_back(Char(n >> 16));
  Key += Part;
}

void SetSQLRowBudget(int64_t Rows) {
  tRowBudget = Rows;
  tRowsUsed = 0;
}

int64_t SQLRowBudget() {
  return tRowBudget;
}

void SetSQLDefaultRowBudget(int64_t Rows) {
  gDefaultRowBudget.store(Rows > 0 ? Rows : 0, std::memory_order_relaxed);
}

int64_t SQLDefaultRowBudget() {
  return gDefaultRowBudget.load(std::memory_order_relaxed);
}

// --- planning --------------------------------------------------------------------------------

void TSQLSelectStatement::Execute(THtSQLData& Res) {
  Open(Res);
  if (Columns.Count() > 0)
    while (Next()) {
    }
  Close();
}

bool TSQLSelectStatement::Open(THtSQLData& Res) {
  Abandon();
  Context = std::make_unique<TSQLRunContext>(this);
  Context->Res = &Res;
  // An aggregate's one row (and a streamed row) goes after the rows already
  // there, which a statement before this one under UNION ALL wrote.
  Context->Row = Res.RowCount();
  Prepare(*Context);
  if (Res.FRowLimit == kNoLimit || Group) Res.FInplaceSort = false;
  TSQLSelectQuery* q = Query();
  FUnidirectional = !Group && q && q->FUnidirectional;
  FSortedAfter = q && q->FOrder;
  FHasCombination = WalkCombination(0, true);
  return Next();
}

void TSQLSelectStatement::Close() {
  if (Context && Context->HasAggregate && !Group && !Pivot && !Context->Produced)
    AggregateOverNoRows();
  if (Context && Having) ApplyHaving();
  Abandon();
}

// An aggregate without GROUP BY gives its one row also when no row qualified, as
// SQL has it: COUNT 0, every other aggregate Null, and every field Null.
void TSQLSelectStatement::AggregateOverNoRows() {
  TSQLRunContext& Ctx = *Context;
  for (int32_t i = 0; i < Tables.Count(); ++i) {
    TSQLTable& t = Tables[i];
    if (!t.Datasource) continue;
    t.Datasource->SetRow(-1);
    t.FIsOuterJoinRecord = true;
  }
  Ctx.NoRows = true;
  PlainRow();
  Ctx.NoRows = false;
}

void TSQLSelectStatement::Abandon() {
  Context.reset();
  FAggContext = &MainAggContext;
  FHasCombination = false;
}

void TSQLSelectStatement::BindTables() {
  TSQLSelectQuery* q = Query();
  for (int32_t i = 0; i < Tables.Count(); ++i) {
    TSQLTable& t = Tables[i];
    t.Datasource.reset();
    t.FJoinFields.clear();
    t.FJoinIndex.reset();
    t.FLastJoinKey.clear();
    t.FJoinRows = {};
    t.FJoinRow = 0;
    t.FLookedUp = false;
    t.FIsOuterJoinRecord = false;
    t.FJoinIndexHasAllConditions = true;
    if (t.JoinKind == sjRight) throw ESQLException(u"RIGHT JOIN is not supported");
    if (t.JoinKind == sjFull) throw ESQLException(u"FULL JOIN is not supported");
    switch (t.Kind) {
      case stkTable:
      case stkProc: {
        TDMTable* dm = t.DMTable();
        IDMDatasourcePtr src = dm ? dm->Datasource() : nullptr;
        if (!src) throw ESQLException(Format(u"Table %s not found", {t.Name}));
        std::vector<Variant> args;
        if (t.Kind == stkProc && t.Expression && t.Expression->Node) {
          const TSQLExpressionNode& call = *t.Expression->Node;
          args.resize(size_t(call.ChildCount()));
          for (int32_t c = 0; c < call.ChildCount(); ++c)
            t.Expression->Evaluator().CalcNode(*call.Child(c), args[size_t(c)]);
        }
        t.Datasource = src->Clone(args, i == 0);
        if (!t.Datasource) throw ESQLException(Format(u"Table %s not found", {t.Name}));
        if (t.Datasource->IsNested() && q) q->FParentCorrelated = true;
        break;
      }
      case stkSubquery: {
        auto* sub = dynamic_cast<TSQLSelectQuery*>(t.Statement.get());
        if (!sub) throw ESQLException(Format(u"Table %s not found", {t.Name}));
        auto r = std::make_shared<THtSQLResult>();
        r->Unidirect = true;
        r->Query = std::shared_ptr<TSQLSelectQuery>(std::shared_ptr<TSQLSelectQuery>(), sub);
        r->FOwnsQuery = false;
        // Only the first table is read once from start to end; the others are
        // walked again for every outer row, so they hold all their rows.
        if (i == 0)
          sub->Open(r->SQLData());
        else
          sub->Execute(r->SQLData(), false);
        t.Datasource = r;
        break;
      }
      case stkCTE: {
        auto* cte = dynamic_cast<TSQLCTE*>(t.CTE());
        if (!cte) throw ESQLException(Format(u"Table %s not found", {t.Name}));
        t.Datasource = cte->Rows()->Clone({}, i == 0);
        break;
      }
    }
  }
  // USING (a, b): the table's a equals the a of the first earlier table that has one.
  for (int32_t i = 1; i < Tables.Count(); ++i) {
    TSQLTable& t = Tables[i];
    if (t.UsingColumns.empty() || t.JoinKind == sjNone) continue;
    String cond;
    for (const String& col : t.UsingColumns) {
      TSQLTable* left = nullptr;
      for (int32_t k = 0; k < i && !left; ++k)
        if (Tables[k].Datasource && Tables[k].Datasource->FindField(col) >= 0) left = &Tables[k];
      if (!left || t.Datasource->FindField(col) < 0)
        throw ESQLException(Format(u"Column %s not found for USING", {col}));
      if (!cond.empty()) cond += u" and ";
      const String f = TDMSchema::SafeFieldName(col);
      cond += TDMSchema::SafeFieldName(t.Qualifier()) + u"." + f + u" = " +
              TDMSchema::SafeFieldName(left->Qualifier()) + u"." + f;
    }
    t.ParseJoin(cond);
  }
}

// --- WITH-list entries --------------------------------------------------------------------

IDMDatasourcePtr TSQLCTE::Rows() {
  if (FRows) return FRows;
  if (FRunning) throw ESQLException(u"Recursive CTE is not supported");
  FRunning = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{FRunning};
  auto data = std::make_shared<THtSQLData>();
  Execute(*data, false);
  if (!ColumnAliases.empty()) {
    if (int32_t(ColumnAliases.size()) != data->FieldCount())
      throw ESQLException(Format(u"CTE %s has %d values for %d columns",
                                 {Alias, data->FieldCount(), int32_t(ColumnAliases.size())}));
    for (size_t c = 0; c < ColumnAliases.size(); ++c) data->Fields[c].Name = ColumnAliases[c];
  }
  FRows = std::make_shared<THtSQLResult>(data);
  return FRows;
}


void TSQLSelectStatement::AnalyseJoins() {
  for (int32_t i = 1; i < Tables.Count(); ++i) {
    TSQLTable& t = Tables[i];
    if (!t.Join || !t.Join->Node) continue;
    t.CollectJoinFields(t.Join->Node);
    // A join field is kept only when its value comes from the tables before
    // this one (or outer queries) and meets this table's key by its bytes.
    auto usable = [&](const TSQLJoinField& f) {
      std::vector<const TSQLExpressionNode*> stack{f.Exp};
      while (!stack.empty()) {
        const TSQLExpressionNode* n = stack.back();
        stack.pop_back();
        if (n->Kind == nkStatement) return false;
        if (n->Kind == nkField || n->Kind == nkFunction) {
          TSQLTable* owner = t.Join->QueryTable(*n);
          for (int32_t k = i; k < Tables.Count(); ++k)
            if (owner == &Tables[k]) return false;
        }
        for (int32_t c = 0; c < n->ChildCount(); ++c) stack.push_back(n->Child(c));
      }
      const TJoinKeyKind key = JoinKeyKindOf(f.DataType);
      if (key == TJoinKeyKind::None) return false;
      TJoinKeyKind probe = TJoinKeyKind::None;
      const TSQLExpressionNode& e = *f.Exp;
      if (e.Kind == nkField) {
        if (TSQLTable* owner = t.Join->QueryTable(e); owner && owner->Datasource) {
          const int32_t fi = owner->Datasource->FindField(e.Name);
          if (fi >= 0) probe = JoinKeyKindOf(owner->Datasource->FieldType(fi));
        }
      } else if (e.Kind == nkString) {
        probe = TJoinKeyKind::Text;
      } else if (e.Kind == nkNumber) {
        int64_t v;
        probe = TryStrToInt64(e.Name, v) ? TJoinKeyKind::Int64 : TJoinKeyKind::Float;
        if (probe == TJoinKeyKind::Int64 && key == TJoinKeyKind::Int32 && v >= INT32_MIN &&
            v <= INT32_MAX)
          probe = TJoinKeyKind::Int32;
      }
      if (probe == key) return true;
      return key == TJoinKeyKind::Float &&
             (probe == TJoinKeyKind::Int32 || probe == TJoinKeyKind::Int64);
    };
    const size_t before = t.FJoinFields.size();
    std::erase_if(t.FJoinFields, [&](const TSQLJoinField& f) { return !usable(f); });
    if (t.FJoinFields.size() != before) t.FJoinIndexHasAllConditions = false;
    t.BuildJoinIndex();
  }
}

bool TSQLSelectStatement::TableColumns(TSQLTable& T, const String& Qualifier, bool SkipUsing,
                                       std::vector<std::unique_ptr<TSQLColumn>>& Out) {
  std::vector<String> names;
  if (T.Datasource) {
    T.Datasource->AddAllFields();
    for (int32_t f = 0; f < T.Datasource->FieldCount(); ++f) {
      const String n = T.Datasource->FieldName(f);
      if (!SameTextAscii(n, u"_row")) names.push_back(n);
    }
  } else if (T.Kind == stkCTE) {
    // A WITH entry's columns are known from its text before it runs.
    const TSQLCTE* entry = nullptr;
    try {
      entry = dynamic_cast<const TSQLCTE*>(T.CTE());
    } catch (const ESQLException&) {
    }
    if (!entry || !entry->ColumnNames(names)) return false;
  } else {
    TDMSchema* schema = DMSchema();
    TDMTable* dm = schema && T.Kind == stkTable ? schema->FindTable(T.FullName()) : nullptr;
    if (!dm) return false;
    for (int32_t f = 0; f < dm->Fields().Count(); ++f) names.push_back(dm->Fields()[f]->Name());
  }
  for (const String& n : names) {
    // "*" shows a USING column once, where the table on the left has it.
    if (SkipUsing && std::any_of(T.UsingColumns.begin(), T.UsingColumns.end(),
                                 [&](const String& u) { return SameSQLName(u, n); }))
      continue;
    auto c = std::make_unique<TSQLColumn>(this);
    c->Expression = std::make_unique<TSQLExpression>(c.get());
    TSQLToken tok;
    tok.Name = n;
    tok.QuoteType = TDMSchema::NeedQuote(n) ? sqtDouble : sqtNone;
    c->Expression->SetWord(tok);
    c->Expression->Items[0].Table = Qualifier;
    c->Kind = ckSimple;
    Out.push_back(std::move(c));
  }
  return true;
}

// A table's fields come from its row source while the statement is planned,
// from a WITH entry's text, or from the schema; a table none of them knows
// leaves its asterisk as it stands. Without a schema only the WITH entries of a
// statement that is not running are expanded.
void TSQLSelectStatement::ExpandAsterisk() {
  if (Columns.Count() == 0) return;
  const bool schema = DMSchema() != nullptr;
  auto known = [&](const TSQLTable& t) { return schema || (t.Kind == stkCTE && !t.Datasource); };
  for (int32_t k = Columns.Count() - 1; k >= 0; --k) {
    TSQLColumn& c = Columns[k];
    std::vector<std::unique_ptr<TSQLColumn>> added;
    if (c.Kind == ckAsterisk) {
      if (!std::all_of(Tables.begin(), Tables.end(), [&](auto& t) { return known(*t); })) continue;
      // Every table's fields in FROM order; over several tables each column
      // names its table.
      bool complete = Tables.Count() > 0;
      for (auto& t : Tables)
        if (!TableColumns(*t, Tables.Count() > 1 ? t->Qualifier() : t->Alias, true, added))
          complete = false;
      if (complete) Columns.Replace(k, std::move(added));
      continue;
    }
    if (c.Expression && c.Expression->Kind() == seField && c.Expression->SimpleValue() == u"*" &&
        c.Expression->Node && !c.Expression->Node->Table.empty())
      if (TSQLTable* t = Tables.ByAlias(c.Expression->Node->Table); t && known(*t))
        if (TableColumns(*t, t->Qualifier(), false, added)) Columns.Replace(k, std::move(added));
  }
}

void TSQLSelectStatement::DeclareFields(THtSQLData& Res) {
  if (Res.FieldCount() > 0) return;
  for (auto& c : Columns) {
    // The type of a column over a sub-query is known only once the sub-query
    // runs; until then it is text.
    TFieldType t = ftUnknown;
    int32_t size = 0;
    try {
      t = c->DataType();
      size = c->Size();
    } catch (const ESQLException&) {
    }
    if (t == ftUnknown) t = ftString;
    Res.AddField(UnquotedColumnName(c->ColumnName()), t, size);
  }
}

void TSQLSelectStatement::PreparePivot(TSQLRunContext& Ctx, THtSQLData& Res) {
  auto* pivot = dynamic_cast<TSQLPivot*>(Pivot.get());
  if (!pivot || !pivot->PivotColumn) return;
  if (Group) throw ESQLException(u"GROUP BY is not allowed for PIVOT query");
  Group = std::make_unique<TSQLExpressions>();
  for (auto& c : Columns) {
    auto e = std::make_unique<TSQLExpression>(this);
    e->ParseString(c->Expression ? c->Expression->ToString() : String());
    Group->Add(std::move(e));
  }
  Ctx.PivotList = std::make_unique<std::vector<String>>();
  Ctx.PivotStart = Res.FieldCount();
  const int32_t aggs = pivot->Aggregate.Count();
  auto addValue = [&](const String& V) {
    Ctx.PivotList->push_back(V);
    for (int32_t j = 0; j < aggs; ++j) {
      TSQLColumn& a = pivot->Aggregate[j];
      TFieldType t = a.DataType();
      if (t == ftUnknown) t = ftString;
      Res.AddField(aggs == 1 ? V : V + u" " + UnquotedColumnName(a.ColumnName()), t, 0);
    }
  };
  if (pivot->Subquery) {
    THtSQLData values;
    pivot->Subquery->Execute(values, false);
    if (values.FieldCount() != 1)
      throw ESQLException(u"Pivot subquery should return single column");
    for (int32_t r = 0; r < values.RowCount(); ++r) addValue(SQLVarToStr(values.GetValue(r, 0)));
  } else if (pivot->Columns) {
    for (auto& c : *pivot->Columns) {
      String v = c->ColumnName();
      if (v.size() >= 2 && v.front() == u'\'' && v.back() == u'\'') v = v.substr(1, v.size() - 2);
      addValue(v);
    }
  }
}

void TSQLSelectStatement::PrepareGroups(TSQLRunContext& Ctx) {
  const int32_t n = Group->Count();
  Ctx.GroupColIndices.assign(size_t(n), -1);
  for (int32_t i = 0; i < n; ++i) {
    TSQLExpression& item = (*Group)[i];
    if (item.Kind() == seNumber) {
      int64_t pos = 0;
      if (!TryStrToInt64(item.SimpleValue(), pos) || pos < 1 || pos > Columns.Count())
        throw ESQLException(Format(u"GROUP BY position %d is out of range",
                                   {int32_t(std::clamp<int64_t>(pos, INT32_MIN, INT32_MAX))}));
      Ctx.GroupColIndices[size_t(i)] = int32_t(pos - 1);
      continue;
    }
    const String text = item.ToString();
    for (int32_t c = 0; c < Columns.Count(); ++c) {
      TSQLColumn& col = Columns[c];
      const String field = col.FieldName();
      if ((!field.empty() && SameSQLName(field, text)) || SameSQLName(col.ColumnName(), text) ||
          (!field.empty() && SameSQLName(col.TableAlias() + u"." + field, text)) ||
          (col.Expression && col.Expression->ToString() == text)) {
        Ctx.GroupColIndices[size_t(i)] = c;
        break;
      }
    }
    if (Ctx.GroupColIndices[size_t(i)] < 0)
      throw ESQLException(Format(u"Cannot match group by expression %s with columns", {text}));
  }
  if (!Pivot) {
    int32_t aggs = 0;
    for (TSQLExpression* e : Ctx.AggColumns) aggs += e != nullptr;
    if (n + aggs != Columns.Count())
      throw ESQLException(
          u"Number of GROUP BY columns does not match number of non-aggregate columns");
  }
  Ctx.KeyMask.assign(size_t(n), 1);
}

void TSQLSelectStatement::Prepare(TSQLRunContext& Ctx) {
  TSQLSelectQuery* q = Query();
  if (!q) throw ESQLException(u"Parent query not found");
  if (Tables.Count() == 0) throw ESQLException(u"No tables in query");
  THtSQLData& Res = *Ctx.Res;
  // Each run starts from fresh accumulators and fresh bindings.
  MainAggContext.Values.clear();
  FAggContext = &MainAggContext;
  ResetEvaluation(*this);
  {
    TSQLExpressionArray all;
    AddAllExpressions(all);
    for (TSQLExpression* e : all) CheckNestedAggregates(*e, false);
  }
  BindTables();
  AnalyseJoins();
  ExpandAsterisk();
  Ctx.HasAggregate = Columns.HasAggregateColumns();
  if (auto* pivot = dynamic_cast<TSQLPivot*>(Pivot.get()); pivot && pivot->PivotColumn) {
    const String p = pivot->PivotColumn->ToString();
    for (int32_t c = 0; c < Columns.Count(); ++c)
      if (Columns[c].Expression && SameSQLName(Columns[c].Expression->ToString(), p)) {
        Columns.Delete(c);
        break;
      }
  }
  DeclareFields(Res);
  PreparePivot(Ctx, Res);
  if (Group) {
    Ctx.GroupByKeys = std::make_unique<TSQLAggObjects>();
    if (HasRollup || HasCube) {
      Ctx.RollupKeys = std::make_unique<TSQLAggObjects>();
      auto first = std::find(RollupMask.begin(), RollupMask.end(), true);
      Ctx.RollupStart = first == RollupMask.end() ? 0 : int32_t(first - RollupMask.begin());
    }
  } else if (Ctx.HasAggregate && Columns.HasNonAggregateColumns()) {
    throw ESQLException(u"Non-aggregate columns cannot be mixed with aggregate columns");
  }
  if (Distinct) Ctx.DistinctKeys = std::make_unique<std::unordered_set<String>>();
  for (auto& c : Columns)
    Ctx.AggColumns.push_back(c->IsAggregate() ? c->Expression.get() : nullptr);
  if (Group) PrepareGroups(Ctx);
  FHiddenKeys.clear();
  // Keys past the fields and their relevance slot are the hidden keys of an
  // earlier run of the rowset: they are made again.
  if (q->FOrder &&
      (Res.SortColumns.empty() ||
       std::any_of(Res.SortColumns.begin(), Res.SortColumns.end(),
                   [&](const THtSQLDataSortColumn& k) { return k.Index > Res.FieldCount(); })))
    q->BuildSortColumns(*this, Res, true);
  FMatched.assign(size_t(Tables.Count()), 0);
  // Under a row budget kept sorted while the rows come (ORDER BY ... LIMIT), a
  // row that sorts after the last one kept is told by its keys alone, when
  // every key is a column of the select list.
  FTopKeyColumns.clear();
  if (Res.FInplaceSort && Res.FRowLimit > 0 && Res.FRowLimit < kNoLimit && !Group && !Distinct &&
      !Ctx.HasAggregate && !Pivot && FHiddenKeys.empty() && !Res.SortColumns.empty() &&
      std::all_of(Res.SortColumns.begin(), Res.SortColumns.end(),
                  [&](const THtSQLDataSortColumn& k) {
                    return k.Index >= 0 && k.Index < Columns.Count();
                  })) {
    FTopKeyColumns.assign(size_t(Columns.Count()), 0);
    for (const THtSQLDataSortColumn& k : Res.SortColumns) FTopKeyColumns[size_t(k.Index)] = 1;
  }
}

// --- row loop --------------------------------------------------------------------------------

bool TSQLSelectStatement::SeekPassing(int32_t i) {
  TSQLTable& t = Tables[i];
  while (!t.Eof()) {
    CountExamined(i > 0);
    if (t.IsOuterJoinRecord() || i == 0 || !t.Join || !t.Join->Node ||
        (t.FJoinIndexHasAllConditions && t.FLookedUp) || CalcBoolean(*t.Join)) {
      FMatched[size_t(i)] = 1;
      return true;
    }
    if (!t.Next()) break;
  }
  // A left join gives one all-null row when no row passed its whole condition.
  if (t.JoinKind == sjLeft && !FMatched[size_t(i)]) {
    FMatched[size_t(i)] = 1;
    t.Datasource->SetRow(-1);
    t.FIsOuterJoinRecord = true;
    return true;
  }
  return false;
}

bool TSQLSelectStatement::EnterTable(int32_t i) {
  TSQLTable& t = Tables[i];
  FMatched[size_t(i)] = 0;
  if (i == 0)
    t.First();
  else
    t.ApplyJoin();
  return SeekPassing(i);
}

bool TSQLSelectStatement::NextInTable(int32_t i) {
  TSQLTable& t = Tables[i];
  if (t.IsOuterJoinRecord()) {
    t.Next();  // leaves the all-null row
    return false;
  }
  if (!t.Next()) return SeekPassing(i);
  return SeekPassing(i);
}

bool TSQLSelectStatement::WalkCombination(int32_t i, bool enter) {
  const int32_t n = Tables.Count();
  for (;;) {
    const bool ok = enter ? EnterTable(i) : NextInTable(i);
    if (ok) {
      if (i == n - 1) return true;
      ++i;
      enter = true;
    } else {
      if (i == 0) return false;
      --i;
      enter = false;
    }
  }
}

bool TSQLSelectStatement::Next() {
  if (!Context) return false;
  TSQLRunContext& Ctx = *Context;
  THtSQLData& Res = *Ctx.Res;
  // Enough rows for the budget; not when the rows are sorted afterwards, which
  // needs them all.
  if (Res.RowCount() >= Res.FRowLimit && !Group && !Res.FInplaceSort && !Ctx.HasAggregate &&
      !FSortedAfter)
    return false;
  while (FHasCombination) {
    Ctx.Relevance = 0;
    bool produced = false;
    if (!Where || !Where->Node || CalcBoolean(*Where)) {
      if (Tables.Count() > 1) CountProduced();
      produced = true;
      if (Group)
        produced = GroupRow();
      else if (Distinct)
        produced = DistinctRow();
      else if (!FTopKeyColumns.empty() && Res.RowCount() >= Res.FRowLimit)
        produced = TopNCandidate();
      else
        PlainRow();
      if (produced && Res.FInplaceSort && Res.FRowLimit < kNoLimit && !Group) TopN();
    }
    FHasCombination = WalkCombination(Tables.Count() - 1, false);
    if (produced) {
      Ctx.Produced = true;
      return true;
    }
  }
  return false;
}

void TSQLSelectStatement::StoreCell(int32_t Row, int32_t Col, TSQLExpression* E, Variant& Cell) {
  if (E)
    E->Calc(Cell);
  else
    Cell = Variant::Null();
  UpdateSize(*Context->Res, Col, Cell);
  (void)Row;
}

namespace {

// Drops the last row but keeps its storage for the next row to fill.
void DropLastRow(THtSQLData& Res) {
  const int32_t last = Res.RowCount() - 1;
  THtSQLRow spare = std::move(Res.Data[size_t(last)]);
  Res.Truncate(last);
  if (spare && spare.use_count() == 1) Res.Data[size_t(last)] = std::move(spare);
}

}  // namespace

void TSQLSelectStatement::PlainRow() {
  TSQLRunContext& Ctx = *Context;
  if (!Ctx.HasAggregate && !FUnidirectional) Ctx.Row = Ctx.Res->RowCount();
  FillRow(Ctx.Row, false);
}

void TSQLSelectStatement::FillRow(int32_t Row, bool KeysDone) {
  TSQLRunContext& Ctx = *Context;
  THtSQLData& Res = *Ctx.Res;
  const int32_t n = Columns.Count();
  Res.PRow(Row, n);
  TSQLRowValues& row = *Res.RowData(Row);
  for (int32_t c = 0; c < n; ++c)
    if (!KeysDone || !FTopKeyColumns[size_t(c)])
      StoreCell(Row, c, Columns[c].Expression.get(), row[size_t(c)]);
  if (Ctx.Relevance != 0)
    Res.SetValue(Row, n, double(Ctx.Relevance));
  else if (row.size() > size_t(std::max(n, 1)))
    row.resize(size_t(std::max(n, 1)));  // a reused row's old relevance score
  if (!FHiddenKeys.empty()) StoreHiddenKeys(Row, THiddenKeys::All);
}

bool TSQLSelectStatement::TopNCandidate() {
  TSQLRunContext& Ctx = *Context;
  THtSQLData& Res = *Ctx.Res;
  Ctx.Row = Res.RowCount();
  const int32_t n = Columns.Count();
  Res.PRow(Ctx.Row, n);
  TSQLRowValues& row = *Res.RowData(Ctx.Row);
  for (int32_t c = 0; c < n; ++c)
    if (FTopKeyColumns[size_t(c)])
      StoreCell(Ctx.Row, c, Columns[c].Expression.get(), row[size_t(c)]);
  // Equal to the last row kept, it would go after it, out of the budget.
  if (Res.Compare(Ctx.Row, Ctx.Row - 1) >= 0) {
    DropLastRow(Res);
    return false;
  }
  FillRow(Ctx.Row, true);
  return true;
}

void TSQLSelectStatement::StoreHiddenKeys(int32_t Row, THiddenKeys Which) {
  THtSQLData& Res = *Context->Res;
  const int32_t base = Columns.Count() + 1;
  for (size_t k = 0; k < FHiddenKeys.size(); ++k) {
    const THiddenOrderKey& h = FHiddenKeys[k];
    if ((Which == THiddenKeys::Plain && h.Aggregate) ||
        (Which == THiddenKeys::Aggregates && !h.Aggregate))
      continue;
    Variant* cell = Res.PValue(Row, base + int32_t(k));
    h.Expr->Calc(*cell);
  }
}

bool TSQLSelectStatement::DistinctRow() {
  TSQLRunContext& Ctx = *Context;
  THtSQLData& Res = *Ctx.Res;
  if (!FUnidirectional) Ctx.Row = Res.RowCount();
  const int32_t n = Columns.Count();
  Res.PRow(Ctx.Row, n);
  TSQLRowValues& row = *Res.RowData(Ctx.Row);
  String key;
  for (int32_t c = 0; c < n; ++c) {
    StoreCell(Ctx.Row, c, Columns[c].Expression.get(), row[size_t(c)]);
    AppendKeyPart(key, SQLVarToStr(row[size_t(c)]));
  }
  if (Ctx.Relevance != 0)
    Res.SetValue(Ctx.Row, n, double(Ctx.Relevance));
  else if (row.size() > size_t(std::max(n, 1)))
    row.resize(size_t(std::max(n, 1)));
  if (!(Ctx.HasLastDistinctKey && key == Ctx.LastDistinctKey) &&
      Ctx.DistinctKeys->insert(key).second) {
    Ctx.LastDistinctKey = std::move(key);
    Ctx.HasLastDistinctKey = true;
    return true;
  }
  if (!FUnidirectional) {
    DropLastRow(Res);
    --Ctx.Row;
  }
  return false;
}

String TSQLSelectStatement::BuildGroupKey() {
  TSQLRunContext& Ctx = *Context;
  String key;
  for (int32_t i = 0; i < Group->Count(); ++i) {
    if (!Ctx.KeyMask[size_t(i)]) {
      key.push_back(Char(0xFFFF));  // no length has this form: the item is left out
      key.push_back(Char(0xFFFF));
      continue;
    }
    TSQLExpression& item = (*Group)[i];
    if (item.Kind() == seNumber)
      Columns[Ctx.GroupColIndices[size_t(i)]].Calc(FTemp);
    else
      item.Calc(FTemp);
    AppendKeyPart(key, SQLVarToStr(FTemp));
  }
  return key;
}

void TSQLSelectStatement::FindOrCreateGroup(TSQLAggObjects& H, const String& K) {
  TSQLRunContext& Ctx = *Context;
  THtSQLData& Res = *Ctx.Res;
  if (auto it = H.find(K); it != H.end()) {
    Ctx.AggObj = it->second.get();
    return;
  }
  auto g = std::make_unique<TSQLAggObject>();
  g->Key = K;
  g->Row = Res.RowCount();
  Res.PRow(g->Row, std::max(Columns.Count(), 1));
  for (int32_t i = 0; i < Group->Count(); ++i) {
    if (!Ctx.KeyMask[size_t(i)]) continue;
    const int32_t c = Ctx.GroupColIndices[size_t(i)];
    Variant v;
    Columns[c].Calc(v);
    UpdateSize(Res, c, v);
    Res.SetValue(g->Row, c, v);
  }
  if (!FHiddenKeys.empty()) StoreHiddenKeys(g->Row, THiddenKeys::Plain);
  Ctx.AggObj = g.get();
  H.emplace(K, std::move(g));
}

bool TSQLSelectStatement::GroupRow() {
  TSQLRunContext& Ctx = *Context;
  THtSQLData& Res = *Ctx.Res;
  auto* pivot = dynamic_cast<TSQLPivot*>(Pivot.get());
  int32_t p = -1;
  if (pivot && Ctx.PivotList) {
    pivot->PivotColumn->Calc(FTemp);
    const String text = FTemp.IsEmptyOrNull() ? String() : FTemp.AsString();
    for (size_t k = 0; k < Ctx.PivotList->size(); ++k)
      if (SameSQLName((*Ctx.PivotList)[k], text)) {
        p = int32_t(k);
        break;
      }
    if (p < 0) return false;
  }
  std::fill(Ctx.KeyMask.begin(), Ctx.KeyMask.end(), 1);
  String key = BuildGroupKey();
  if (!Ctx.HasLastKey || key != Ctx.LastKey) {
    FindOrCreateGroup(*Ctx.GroupByKeys, key);
    Ctx.LastKey = std::move(key);
    Ctx.HasLastKey = true;
  }
  TSQLAggObject& g = *Ctx.AggObj;
  if (p >= 0) {
    while (int32_t(g.AggContexts.size()) <= p)
      g.AggContexts.push_back(std::make_unique<TSQLAggContext>());
    FAggContext = g.AggContexts[size_t(p)].get();
    const int32_t a = pivot->Aggregate.Count();
    for (int32_t j = 0; j < a; ++j) {
      Variant v;
      pivot->Aggregate[j].Calc(v);
      Res.SetValue(g.Row, Ctx.PivotStart + p * a + j, v);
    }
  } else {
    FAggContext = g.AggContexts[0].get();
    for (int32_t i = 0; i < int32_t(Ctx.AggColumns.size()); ++i) {
      if (!Ctx.AggColumns[size_t(i)]) continue;
      Variant v;
      StoreCell(g.Row, i, Ctx.AggColumns[size_t(i)], v);
      Res.SetValue(g.Row, i, v);
    }
    if (!FHiddenKeys.empty()) StoreHiddenKeys(g.Row, THiddenKeys::Aggregates);
  }
  if (Having) g.HavingResult = CalcBoolean(*Having);
  if (HasRollup || HasCube) ProcessRollup();
  return true;
}

void TSQLSelectStatement::ProcessRollup() {
  TSQLRunContext& Ctx = *Context;
  TSQLAggObject* group = Ctx.AggObj;
  Ctx.IsGrouping = true;
  const int32_t n = Group->Count();
  for (int32_t i = Ctx.RollupStart; i < n; ++i) Ctx.KeyMask[size_t(i)] = 0;
  for (int32_t i = Ctx.RollupStart; i < n; ++i) {
    AddSubtotal();
    Ctx.KeyMask[size_t(i)] = 1;
  }
  if (HasCube)
    for (int32_t j = Ctx.RollupStart + 1; j < n; ++j) {
      for (int32_t i = Ctx.RollupStart; i < n; ++i) Ctx.KeyMask[size_t(i)] = 0;
      for (int32_t k = j; k < n; ++k) {
        Ctx.KeyMask[size_t(k)] = 1;
        AddSubtotal();
      }
    }
  Ctx.IsGrouping = false;
  Ctx.AggObj = group;
  FAggContext = group->AggContexts[0].get();
  Ctx.Row = Ctx.Res->RowCount();
}

void TSQLSelectStatement::AddSubtotal() {
  TSQLRunContext& Ctx = *Context;
  THtSQLData& Res = *Ctx.Res;
  FindOrCreateGroup(*Ctx.RollupKeys, BuildGroupKey());
  TSQLAggObject& g = *Ctx.AggObj;
  FAggContext = g.AggContexts[0].get();
  for (int32_t i = 0; i < int32_t(Ctx.AggColumns.size()); ++i) {
    if (!Ctx.AggColumns[size_t(i)]) continue;
    Variant v;
    StoreCell(g.Row, i, Ctx.AggColumns[size_t(i)], v);
    Res.SetValue(g.Row, i, v);
  }
  if (!FHiddenKeys.empty()) StoreHiddenKeys(g.Row, THiddenKeys::Aggregates);
}

void TSQLSelectStatement::TopN() {
  THtSQLData& Res = *Context->Res;
  const int32_t n = Res.RowCount();
  if (n <= 1) return;
  if (n <= Res.FRowLimit || Res.Compare(n - 1, n - 2) < 0) {
    const int32_t pos = Res.FindInsertPos(n - 1, 0, n - 2);
    if (pos != n - 1) Res.MoveRow(n - 1, pos);
    if (Res.RowCount() > Res.FRowLimit) DropLastRow(Res);
  } else {
    DropLastRow(Res);
  }
}

void TSQLSelectStatement::ApplyHaving() {
  TSQLRunContext& Ctx = *Context;
  THtSQLData& Res = *Ctx.Res;
  std::vector<uint8_t> drop(size_t(Res.RowCount()), 0);
  auto mark = [&](TSQLAggObjects* H) {
    if (!H) return;
    for (auto& [k, g] : *H)
      if (g->Row < Res.RowCount()) drop[size_t(g->Row)] = !g->HavingResult;
  };
  mark(Ctx.GroupByKeys.get());
  mark(Ctx.RollupKeys.get());
  int32_t kept = 0;
  for (int32_t r = 0; r < Res.RowCount(); ++r)
    if (!drop[size_t(r)]) std::swap(Res.Data[size_t(kept++)], Res.Data[size_t(r)]);
  Res.Truncate(kept);
}

void TSQLSelectStatement::Calc(Variant& Res) {
  THtSQLData rows;
  Execute(rows);
  Res = rows.RowCount() > 0 ? rows.GetValue(0, 0) : Variant::Null();
}

// --- WHERE equalities into joins ----------------------------------------------------------

void TSQLSelectStatement::ConvertWheretoJoins() {
  auto position = [&](const TSQLTable* t) {
    for (int32_t k = 0; k < Tables.Count(); ++k)
      if (&Tables[k] == t) return k;
    return -1;
  };
  // The first "a = b" conjunct of WHERE that joins T to itself, a table
  // before it or a table of an enclosing query.
  auto findEquality = [&](TSQLTable& T) -> TSQLExpressionNode* {
    std::vector<TSQLExpressionNode*> stack{Where->Node};
    while (!stack.empty()) {
      TSQLExpressionNode* n = stack.back();
      stack.pop_back();
      if (!n || n->Kind != nkOperation) continue;
      if (n->Operation == eoAnd) {
        for (int32_t c = n->ChildCount() - 1; c >= 0; --c) stack.push_back(n->Child(c));
        continue;
      }
      if (n->Operation != eoEq || n->ChildCount() != 2) continue;
      TSQLTable* l = Where->QueryTable(*n->Child(0));
      TSQLTable* r = Where->QueryTable(*n->Child(1));
      if (l != &T && r != &T) continue;
      TSQLTable* o = l == &T ? r : l;
      if (!o || position(o) > position(&T)) continue;
      return n;
    }
    return nullptr;
  };
  auto lookFor = [&](TSQLTable& T) {
    while (Where && Where->Node) {
      TSQLExpressionNode* n = findEquality(T);
      if (!n) break;
      TSQLFormatter f;
      n->AsInfixString(f, Dialect());
      const String text = f.AsString();
      if (T.Join && T.Join->Node)
        T.Join->AddAndCondition(text);
      else
        T.ParseJoin(text);
      T.JoinKind = sjInner;
      Where->DeleteNode(n);
      if (Where->Empty()) Where.reset();
    }
  };
  // Tables are never moved: a later table's condition may already read the one
  // that would move behind it.
  for (int32_t i = 1; i < Tables.Count() && Where && Where->Node; ++i)
    if (Tables[i].UsingColumns.empty()) lookFor(Tables[i]);
  for (auto& t : Tables)
    if (t->Kind == stkSubquery)
      if (auto* q = dynamic_cast<TSQLSelectQuery*>(t->Statement.get()))
        for (auto& s : q->Statements) s->ConvertWheretoJoins();
  for (auto& c : Columns)
    if (c->Kind == ckSubquery && c->Expression)
      for (auto& n : c->Expression->Items)
        if (n.Kind == nkStatement && n.Statement)
          if (auto* q = dynamic_cast<TSQLSelectQuery*>(n.Statement.get()))
            for (auto& s : q->Statements) s->ConvertWheretoJoins();
}

// --- query -----------------------------------------------------------------------------------

void TSQLSelectQuery::BuildSortColumns(TSQLSelectStatement& St, THtSQLData& Res,
                                       bool AllowHidden) {
  Res.SortColumns.clear();
  St.FHiddenKeys.clear();
  int32_t k = 0;
  for (auto& item : *FOrder) {
    ++k;
    int32_t idx = -1;
    TFieldType type = ftUnknown;
    if (item->Items.size() == 1 && item->Items[0].Kind == nkNumber) {
      int64_t pos = 0;
      if (TryStrToInt64(item->Items[0].Name, pos) && pos >= 1 && pos <= St.Columns.Count())
        idx = int32_t(pos - 1);
    } else if (item->Node) {
      TSQLFormatter f;
      item->Node->AsInfixString(f, Dialect());
      const String written = f.AsString();
      const String text = UnquotedColumnName(written);
      for (int32_t c = 0; c < St.Columns.Count() && idx < 0; ++c) {
        TSQLColumn& col = St.Columns[c];
        if ((!col.Alias.empty() && SameSQLName(UnquotedColumnName(col.Alias), text)) ||
            SameSQLName(UnquotedColumnName(col.ColumnName()), text))
          idx = c;
      }
      for (int32_t c = 0; c < St.Columns.Count() && idx < 0; ++c) {
        TSQLColumn& col = St.Columns[c];
        if ((!col.FieldName().empty() && SameSQLName(UnquotedColumnName(col.FieldName()), text)) ||
            (!col.FullFieldName().empty() && SameSQLName(UnquotedColumnName(col.FullFieldName()), text)))
          idx = c;
      }
      if (idx < 0) {
        const String t = Trim(text);
        const size_t sp = t.find_first_of(u" (");
        if (SameSQLName(t.substr(0, sp), u"relevance")) idx = Res.FieldCount();
      }
      // Not selected: a key computed over the source rows, which only a single
      // SELECT block has (a set operator's rows have only their columns).
      if (idx < 0 && AllowHidden && Statements.size() == 1 && Statements[0].get() == &St &&
          !St.Pivot) {
        if (St.Distinct)
          throw ESQLException(Format(
              u"ORDER BY expression %s must appear in the select list of SELECT DISTINCT",
              {written}));
        TSQLSelectStatement::THiddenOrderKey h;
        h.Expr = std::make_unique<TSQLExpression>(&St);
        h.Expr->ParseString(written);
        h.Aggregate = h.Expr->IsAggregate();
        const bool aggregated = St.Group || St.Columns.HasAggregateColumns();
        if (h.Aggregate != aggregated && !St.Group)
          throw ESQLException(u"Non-aggregate columns cannot be mixed with aggregate columns");
        try {
          type = h.Expr->DataType();
        } catch (const ESQLException&) {
        }
        if (type == ftUnknown) type = ftString;
        idx = St.Columns.Count() + 1 + int32_t(St.FHiddenKeys.size());
        St.FHiddenKeys.push_back(std::move(h));
      }
    }
    if (idx < 0) throw ESQLException(Format(u"Order column %d not found in query", {k}));
    THtSQLDataSortColumn sc;
    sc.Index = idx;
    sc.DataType = type;
    sc.Desc = item->Desc;
    sc.Nulls = item->Nulls == soNullsFirst ? -1 : 1;
    Res.SortColumns.push_back(sc);
  }
}

void TSQLSelectQuery::Run(THtSQLData& Res, bool IsExists, bool AllowStreaming) {
  RunScope scope(true);
  // A WITH-list entry runs once per run of this query; every reference shares its rows.
  if (CTE)
    for (auto& c : CTE->Items) c->ResetRows();
  const int32_t n = int32_t(Statements.size());
  FCurrentStatement = 0;
  if (n == 0) return;
  // A run that an error ended left its statements open over rowsets that may
  // be gone: drop them without touching those rows.
  for (auto& s : Statements) s->Abandon();
  int32_t budget = kNoLimit;
  if (n == 1 && Statements[0]->TopRowLimit)
    budget = LimitBudget(*Statements[0]->TopRowLimit);
  else if (BottomRowLimit)
    budget = LimitBudget(*BottomRowLimit);
  if (IsExists) budget = 1;
  FUnionOnly = FUnionAllOnly = true;
  for (int32_t i = 1; i < n; ++i) {
    const TSQLUnion u = Statements[size_t(i)]->Union;
    FUnionOnly = FUnionOnly && (u == suUnion || u == suUnionAll);
    FUnionAllOnly = FUnionAllOnly && u == suUnionAll;
  }
  // Rows cut while they are produced must be final ones: under UNION the
  // duplicates merged later would leave the budget short.
  if (!FUnionAllOnly) budget = kNoLimit;
  Res.FRowLimit = budget;
  Res.FInplaceSort = budget < 10000 && FOrder && FUnionAllOnly;
  TSQLSelectStatement& first = *Statements[0];
  FUnidirectional = AllowStreaming && n == 1 && !FOrder && !first.Group && !first.Pivot &&
                    !first.Columns.HasAggregateColumns() && budget == kNoLimit && !BottomRowLimit &&
                    !first.TopRowLimit;
  if (FUnidirectional) {
    first.Open(Res);
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    TSQLSelectStatement& st = *Statements[size_t(i)];
    const bool direct = i == 0 || (FUnionAllOnly && !st.TopRowLimit);
    if (direct) {
      st.Execute(Res);
      if (i == 0 && n > 1 && st.TopRowLimit) ApplyLimit(Res, *st.TopRowLimit);
    } else {
      THtSQLData part;
      if (st.TopRowLimit) part.FRowLimit = LimitBudget(*st.TopRowLimit);
      st.Execute(part);
      if (st.TopRowLimit) ApplyLimit(part, *st.TopRowLimit);
      Res.Union(part, st.Union);
    }
    FCurrentStatement = n;
    if (IsExists && FUnionOnly && Res.RowCount() > 0) break;
  }
  FCurrentStatement = n;
  if (!Res.FInplaceSort && FOrder && Res.RowCount() > 1) {
    if (Res.SortColumns.empty()) BuildSortColumns(first, Res, false);
    Res.SortRows(0, Res.RowCount() - 1);
  }
  if (n == 1 && first.TopRowLimit) ApplyLimit(Res, *first.TopRowLimit);
  if (BottomRowLimit) ApplyLimit(Res, *BottomRowLimit);
  if (!first.FHiddenKeys.empty()) CutHiddenKeys(first, Res);
}

void TSQLSelectQuery::CutHiddenKeys(TSQLSelectStatement& St, THtSQLData& Res) {
  const size_t n = size_t(St.Columns.Count());
  if (n == 0) return;
  for (int32_t r = 0; r < Res.RowCount(); ++r) {
    TSQLRowValues* row = Res.Data[size_t(r)].get();
    if (!row || row->size() <= n) continue;
    // The relevance slot stays where a score was written.
    row->resize((*row)[n].IsEmptyOrNull() ? n : n + 1);
  }
}

void TSQLSelectQuery::Execute(THtSQLData& Rows, bool IsExists) {
  Run(Rows, IsExists, false);
}

void TSQLSelectQuery::Open(THtSQLData& Rows) {
  Run(Rows, false, true);
}

bool TSQLSelectQuery::Next() {
  RunScope scope(false);
  if (FCurrentStatement >= int32_t(Statements.size())) return false;
  TSQLSelectStatement& st = *Statements[size_t(FCurrentStatement)];
  if (st.Next()) return true;
  st.Close();
  ++FCurrentStatement;
  return false;
}

void TSQLSelectQuery::FetchAll() {
  RunScope scope(false);
  if (Statements.empty() || !Statements[0]->Context) return;
  FUnidirectional = false;
  Statements[0]->FUnidirectional = false;
  Statements[0]->Context->Row = Statements[0]->Context->Res->RowCount();
  while (Next()) {
  }
}

void TSQLSelectQuery::Calc(Variant& Res) {
  THtSQLData rows;
  Execute(rows, false);
  Res = rows.RowCount() > 0 ? rows.GetValue(0, 0) : Variant::Null();
}

}  // namespace ht
