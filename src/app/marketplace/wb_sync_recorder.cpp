/*
 * Simulates a database behind an ordinary provider pool, with queries that contact no server.
 * ExecWP and SelectWP store the SQL, log the statement, then ask Live and after it the scripted
 * Answers what to return or raise; Silent skips the log and Live. All queries hold a plain pointer
 * to the recorder and share its Log, Answers and NextID, so it must outlive them. An answer takes
 * part only in calls made after it was added, because matching happens during the call.
 */
#include "app/marketplace/wb_sync_recorder.h"

#include "core/base/str_utils.h"
#include "core/encoding/json_escape.h"
#include "core/values/date_format.h"
#include "core/values/format_settings.h"
#include "sql/sources/mem_dataset.h"

namespace app {

using namespace ht;

// Both the log and the matching in Find use this text, so a change of format here also changes
// which scripted answers fit. The invariant settings keep it independent of the machine's locale;
// in the date pattern nn is minutes, since mm is the month.
String SyncParamText(const Variant& V) {
  if (V.IsEmptyOrNull()) return u"null";
  if (V.VarType() == varDate)
    return FormatDateTime(u"yyyy-mm-dd hh:nn:ss", V.AsDateTime(), FormatSettings::Invariant());
  return VarToStr(V, FormatSettings::Invariant());
}

namespace {

// Null is settled before the texts are compared, because SyncParamText turns it into "null" and a
// string parameter "null" would otherwise match it. Comparing texts lets the types differ: an
// integer 5 fits a scripted "5".
bool SameParam(const Variant& A, const Variant& B) {
  if (A.IsEmptyOrNull() || B.IsEmptyOrNull()) return A.IsEmptyOrNull() && B.IsEmptyOrNull();
  return SyncParamText(A) == SyncParamText(B);
}

// The column a "returning" clause names, empty when the statement has none.
String ReturnedColumn(const String& SQL) {
  const String lower = AsciiLower(SQL);
  // The search runs on the lowered copy but the cut is made in the original, so the name keeps its
  // case. The 11 below is the length of " returning " with both spaces.
  const size_t at = lower.rfind(u" returning ");
  if (at == String::npos) return {};
  return Trim(SQL.substr(at + 11));
}

// The column names of a plain select list ("select a, s.b from ..." gives a
// and b), so that a select no answer takes still has its fields.
std::vector<String> SelectColumns(const String& SQL) {
  std::vector<String> r;
  const String lower = AsciiLower(SQL);
  if (!lower.starts_with(u"select ")) return r;
  const size_t from = lower.find(u" from ");
  if (from == String::npos) return r;
  // In "select a, s.b from t" the " from " is found at 13, so the list is the 6 characters "a,
  // s.b" that follow the 7 of "select ".
  const String list = SQL.substr(7, from - 7);
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(u',', start);
    String item = Trim(list.substr(start, comma == String::npos ? String::npos : comma - start));
    // Keeps what follows the last point or space: "s.b" gives "b" and "x as y" gives "y".
    const size_t cut = item.find_last_of(u". ");
    if (cut != String::npos) item = item.substr(cut + 1);
    r.push_back(item);
    if (comma == String::npos) break;
    start = comma + 1;
  }
  return r;
}

class TRecordingProvider;

class TRecordingQuery : public TDMQuery {
 public:
  TRecordingQuery(TRecordingProvider* P, TSyncRecorder* R, bool ForUpdate);
  DataSet* Dataset() override { return FData.get(); }
  String SQL() const override { return FSQL; }
  void SetSQL(const String& s) override { FSQL = s; }
  TDMQuery& ExecWP(std::span<const Variant> Params, const String& ASQL) override;
  TDMQuery& SelectWP(std::span<const Variant> Params, const String& ASQL) override;
  void Commit() override { End(u"commit"); }
  void Rollback() override { End(u"rollback"); }

 private:
  String Name() const;
  void Record(StringView Op, std::span<const Variant> Params);
  // The live answer of the statement just recorded (false: none).
  bool LiveAnswer(StringView Op, std::span<const Variant> Params, TSyncAnswer& Out);
  void End(StringView Op);
  TSyncRecorder* FRecorder;
  bool FForUpdate;
  bool FPending = false;  // statements since the last commit or rollback
  String FSQL;
  std::unique_ptr<THtVirtualMemDataset> FData;
};

class TRecordingProvider : public TDMProvider {
 public:
  TRecordingProvider(TSyncRecorder* R)
      : TDMProvider(u"recording", TDMProviderType::Firebird), FRecorder(R) {}
  void Connect() override {}
  std::unique_ptr<TDMQuery> CreateQuery(bool AForUpdate, bool) override {
    return std::make_unique<TRecordingQuery>(this, FRecorder, AForUpdate);
  }
  void ExecuteScript(const String&) override {}
  void CreateDatabase(const String&) override {}
  bool IsRead(const TDMQuery* Q) const { return FQ.get() == Q; }
  bool IsUpdate(const TDMQuery* Q) const { return FQU.get() == Q; }

 private:
  TSyncRecorder* FRecorder;
};

TRecordingQuery::TRecordingQuery(TRecordingProvider* P, TSyncRecorder* R, bool ForUpdate)
    : TDMQuery(P), FRecorder(R), FForUpdate(ForUpdate) {}

// The role is found by asking the provider whether it holds this very object as FQ or FQU. The
// constructor could not settle that, as the provider does not hold the query yet. The cast relies
// on the constructor accepting only a TRecordingProvider.
String TRecordingQuery::Name() const {
  const auto* p = static_cast<const TRecordingProvider*>(FProvider);
  if (p->IsRead(this)) return u"read";
  if (p->IsUpdate(this)) return u"update";
  return FForUpdate ? u"work" : u"schema";
}

void TRecordingQuery::Record(StringView Op, std::span<const Variant> Params) {
  FPending = true;
  if (FRecorder->Silent) return;
  FRecorder->Log.push_back(
      {Name(), String(Op), FSQL, std::vector<Variant>(Params.begin(), Params.end())});
}

// On false the callers ignore Out and turn to Find.
bool TRecordingQuery::LiveAnswer(StringView Op, std::span<const Variant> Params, TSyncAnswer& Out) {
  if (!FRecorder->Live || FRecorder->Silent) return false;
  const TSyncStatement s{Name(), String(Op), FSQL,
                         std::vector<Variant>(Params.begin(), Params.end())};
  return FRecorder->Live(s, Out);
}

void TRecordingQuery::End(StringView Op) {
  // An end with nothing before it leaves no record: exec, commit, commit logs two entries. The
  // flag belongs to one query, so a commit on another query does not clear it.
  if (!FPending) return;
  FPending = false;
  if (FRecorder->Silent) return;
  FRecorder->Log.push_back({Name(), String(Op), {}, {}});
}

TDMQuery& TRecordingQuery::ExecWP(std::span<const Variant> Params, const String& ASQL) {
  if (!ASQL.empty()) FSQL = ASQL;
  Record(u"exec", Params);
  // A live answer without Raise finishes the call, so a scripted failure for the same statement is
  // not raised.
  if (TSyncAnswer live; LiveAnswer(u"exec", Params, live)) {
    if (!live.Raise.empty()) throw EDMException(live.Raise);
    return *this;
  }
  if (const TSyncAnswer* a = FRecorder->Find(FSQL, Params); a && !a->Raise.empty())
    throw EDMException(a->Raise);
  return *this;
}

TDMQuery& TRecordingQuery::SelectWP(std::span<const Variant> Params, const String& ASQL) {
  if (!ASQL.empty()) FSQL = ASQL;
  Record(u"select", Params);
  // Destroys the previous result, so a pointer taken from Dataset() must not be used after the
  // next select.
  FData = std::make_unique<THtVirtualMemDataset>();
  // Lives for the whole method because a may point to it until the rows are copied.
  TSyncAnswer live;
  const TSyncAnswer* a =
      LiveAnswer(u"select", Params, live) ? &live : FRecorder->Find(FSQL, Params);
  if (a && !a->Raise.empty()) throw EDMException(a->Raise);
  const String returned = ReturnedColumn(FSQL);
  if (a) {
    for (const String& c : a->Columns) FData->AddField(c, ftString);
    FData->Open();
    for (const auto& row : a->Rows) {
      std::vector<Variant> r(row);
      // Fits the row to the columns: with three columns, a row of two values gains an empty third,
      // and a fourth value is dropped.
      r.resize(a->Columns.size());
      FData->AppendRecord(std::move(r));
    }
  } else if (!returned.empty()) {
    FData->AddField(returned, ftInteger);
    FData->Open();
    // The counter is shared by all queries of the recorder, so successive inserts get 101, 102 and
    // so on, whatever their table.
    FData->AppendRecord({Variant(FRecorder->NextID++)});
  } else {
    for (const String& c : SelectColumns(FSQL)) FData->AddField(c, ftString);
    FData->Open();
  }
  FData->First();
  return *this;
}

}  // namespace

TSyncRecorder::TSyncRecorder() {
  // The factory captures this, so the recorder has to stay at one address.
  FPool = std::make_unique<TDMProviderPool>(
      [this](const String&, TDMProviderType, const String&, TDMTransactionMode) {
        return std::unique_ptr<TDMProvider>(std::make_unique<TRecordingProvider>(this));
      },
      u"recording", TDMProviderType::Firebird);
  // The pool's schema reads the database's tables once, over a provider of its
  // own: that is not part of what the synchronisation sends.
  Silent = true;
  try {
    FPool->Schema();
  } catch (...) {
    Silent = false;
    throw;
  }
  Silent = false;
}

// FPool is declared last and so destroyed first, while Log and Answers still exist for the queries
// that go with it.
TSyncRecorder::~TSyncRecorder() = default;

// The reference points into the Answers vector: adding another answer may move the elements, so
// adjust the result before the next call.
TSyncAnswer& TSyncRecorder::Answer(StringView SQL, std::vector<String> Columns,
                                   std::vector<std::vector<Variant>> Rows) {
  TSyncAnswer a;
  a.SQL = String(SQL);
  a.Columns = std::move(Columns);
  a.Rows = std::move(Rows);
  Answers.push_back(std::move(a));
  return Answers.back();
}

// Empty Params here fit only a statement without parameters, unlike in Fail, where they fit any.
TSyncAnswer& TSyncRecorder::Answer(StringView SQL, std::vector<Variant> Params,
                                   std::vector<String> Columns,
                                   std::vector<std::vector<Variant>> Rows) {
  TSyncAnswer& a = Answer(SQL, std::move(Columns), std::move(Rows));
  a.AnyParams = false;
  a.Params = std::move(Params);
  return a;
}

TSyncAnswer& TSyncRecorder::Fail(StringView SQL, std::vector<Variant> Params, StringView Message) {
  TSyncAnswer& a = Answer(SQL, {}, {});
  // Has to be read before Params is moved from on the next line.
  a.AnyParams = Params.empty();
  a.Params = std::move(Params);
  a.Raise = String(Message);
  return a;
}

const TSyncAnswer* TSyncRecorder::Find(const String& SQL, std::span<const Variant> Params) const {
  // The first fit wins, so an answer for particular parameters must be added before one for the
  // same SQL that takes any.
  for (const TSyncAnswer& a : Answers) {
    if (a.SQL != SQL) continue;
    if (!a.AnyParams) {
      if (a.Params.size() != Params.size()) continue;
      bool same = true;
      for (size_t i = 0; i < Params.size() && same; ++i) same = SameParam(a.Params[i], Params[i]);
      if (!same) continue;
    }
    return &a;
  }
  return nullptr;
}

String TSyncRecorder::JSONLine(const TSyncStatement& S) {
  String r = u"{\"query\":\"" + JSONEscape(S.Query) + u"\",\"op\":\"" + JSONEscape(S.Op) +
             u"\",\"sql\":\"" + JSONEscape(S.SQL) + u"\",\"params\":[";
  for (size_t i = 0; i < S.Params.size(); ++i) {
    if (i) r += u',';
    const Variant& v = S.Params[i];
    // Null is tested first so that it is written without quotes; an integer 5, a null and the
    // string "a" give [5,null,"a"].
    if (v.IsEmptyOrNull())
      r += u"null";
    else if (v.IsNumeric())
      r += SyncParamText(v);
    else
      r += u"\"" + JSONEscape(SyncParamText(v)) + u"\"";
  }
  return r + u"]}";
}

}  // namespace app
