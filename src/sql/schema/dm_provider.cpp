/*
 * Derives shared cursor, query and pool behaviour from the few operations a concrete database
 * class supplies. DataSet builds positioning and bookmarks on First, Next, Eof and RecNo, and
 * TDMQuery reads typed fields through one checked access to its data set. TDMProviderPool moves a
 * provider from its idle list into a TDMPooledProvider handle, whose destructor brings it back
 * through ReleaseProvider. Threads share the idle list under FSection.
 */
#include "sql/schema/dm_provider.h"

#include "core/values/format.h"
#include "core/xml_json/xml_node.h"
#include "sql/language/sql_dialect.h"
#include "sql/language/sql_tokenizer.h"

namespace ht {

namespace {
// TDateTime counts days, so five minutes is 5/1440 and ten minutes 10/1440.
constexpr TDateTime kFiveMinutes = 0.003472222222222222;
constexpr TDateTime kTenMinutes = 0.006944444444444444;
}  // namespace

// A marker used twice gives its name twice, so the list lines up one to one with the positional
// values ExecWX builds from it.
std::vector<String> ExtractSQLParamNames(const String& SQL) {
  std::vector<String> names;
  TSQLTokenizer t(SQL, TSQLDialectAll::Class());
  t.TokenHistory = false;
  t.TolerantMode = true;  // markers are read from any text; nothing is raised
  while (t.NextToken())
    if (t.Token.TokenType == stParam) names.push_back(t.Token.Name);
  return names;
}

// --- DataSet -------------------------------------------------------------------------------

void DataSet::SetRecNo(int32_t n) {
  if (n < 1) return;
  const int32_t count = RecordCount();
  if (count >= 0 && n > count) return;
  // Read before First, which would lose the position to return to. With three records of unknown
  // count, the cursor on 2 and n = 5, the walk hits Eof and the second walk ends on 2 again.
  const int32_t old = RecNo();
  First();
  for (int32_t i = 1; i < n && !Eof(); ++i) Next();
  if (Eof() || RecNo() != n) {
    // Past the end: back to where the cursor stood.
    First();
    for (int32_t i = 1; i < old && !Eof(); ++i) Next();
  }
}

std::vector<uint8_t> DataSet::Bookmark() const {
  // Record 259 has index 258 and gives the bytes 2, 1, 0, 0. With no current record RecNo is 0,
  // the index becomes -1 and all bytes are 255, which GotoBookmark rejects.
  const uint32_t i = uint32_t(RecNo() - 1);
  return {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), uint8_t(i >> 24)};
}

void DataSet::GotoBookmark(std::span<const uint8_t> B) {
  if (B.size() != 4) throw EDMException(u"Bookmark not found");
  const int32_t i =
      int32_t(uint32_t(B[0]) | uint32_t(B[1]) << 8 | uint32_t(B[2]) << 16 | uint32_t(B[3]) << 24);
  const int32_t count = RecordCount();
  if (i < 0 || (count >= 0 && i >= count)) throw EDMException(u"Bookmark not found");
  SetRecNo(i + 1);
  // SetRecNo stays silent when it can't reach a record, so the position is compared afterwards;
  // this catches a stale bookmark when the count is unknown.
  if (RecNo() != i + 1) throw EDMException(u"Bookmark not found");
}

void DataSet::Append() {
  throw EDMException(u"Data set is read-only");
}

void DataSet::SetValue(int32_t, const Variant&) {
  throw EDMException(u"Data set is read-only");
}

void DataSet::Post() {
  throw EDMException(u"Data set is read-only");
}

int32_t DataSet::FindField(StringView Name) const {
  const String upper = UnicodeUpper(Name);
  for (int32_t i = 0; i < FieldCount(); ++i)
    if (UnicodeUpper(FieldName(i)) == upper) return i;
  return -1;
}

// --- TDMQuery ------------------------------------------------------------------------------

TDMQuery& TDMQuery::ExecWX(const THtXMLNode* Params, const String& ASQL) {
  // The names must come from the text that will run, so the stored SQL is read here, while ExecWP
  // still gets the original ASQL.
  const String s = ASQL.empty() ? SQL() : ASQL;
  std::vector<Variant> values;
  for (const String& name : ExtractSQLParamNames(s)) {
    if (Params && Params->HasAttribute(name))
      values.emplace_back(Params->GetAttribute(name));
    else
      values.push_back(Variant::Null());
  }
  return ExecWP(values, ASQL);
}

Variant TDMQuery::FieldValue(int32_t Index) {
  DataSet* d = Dataset();
  if (!d || !d->Active()) throw EDMException(u"Query has no open result");
  if (Index < 0 || Index >= d->FieldCount())
    throw EDMException(Format(u"Field index %d out of range", {Index}));
  return d->Value(Index);
}

bool TDMQuery::Eof() {
  DataSet* d = Dataset();
  return !d || !d->Active() || d->Eof();
}

bool TDMQuery::Next() {
  DataSet* d = Dataset();
  if (!d || !d->Active()) return true;
  d->Next();
  return d->Eof();
}

int32_t TDMQuery::FieldCount() {
  DataSet* d = Dataset();
  return d && d->Active() ? d->FieldCount() : 0;
}

bool TDMQuery::IsNull(int32_t Index) {
  return FieldValue(Index).IsEmptyOrNull();
}

double TDMQuery::AsFloat(int32_t Index) {
  return FieldValue(Index).AsDouble();
}

TDateTime TDMQuery::AsDateTime(int32_t Index) {
  return FieldValue(Index).AsDateTime();
}

int32_t TDMQuery::AsInteger(int32_t Index) {
  // FieldValue goes first because it proves that the data set is open and Index is in range; the
  // FieldType call relies on both.
  const Variant v = FieldValue(Index);
  if (Dataset()->FieldType(Index) == ftBoolean) return v.AsBoolean() ? 1 : 0;
  return v.AsInteger();
}

String TDMQuery::AsString(int32_t Index) {
  String s = FieldValue(Index).AsString();
  // Cuts by position: the 38 characters of a braced GUID become 36. The size test keeps the
  // subtraction from wrapping on an empty text.
  if (Dataset()->FieldType(Index) == ftGuid && s.size() >= 2) s = s.substr(1, s.size() - 2);
  return s;
}

// --- TDMProvider ---------------------------------------------------------------------------

TDMProvider::TDMProvider(String AConnection, TDMProviderType AProviderType, String,
                         TDMTransactionMode)
    : FProviderType(AProviderType), FConnectionString(std::move(AConnection)) {}

TDMProvider::~TDMProvider() = default;

TDMQuery& TDMProvider::Q() {
  if (!FQ) FQ = CreateQuery(false, true);
  return *FQ;
}

TDMQuery& TDMProvider::QUpdate() {
  if (!FQU) FQU = CreateQuery(true, true);
  return *FQU;
}

void TDMProvider::FreeQueries() {
  FQ.reset();
  FQU.reset();
}

TDMProviderType TDMProvider::StringtoProviderType(StringView s) {
  int32_t v = -1;
  if (StrToEnumValue<TDMProviderType>(u"", s, v)) return TDMProviderType(v);
  throw EDMException(Format(u"Unknown provider type %s", {String(s)}));
}

// --- the pool ------------------------------------------------------------------------------

namespace {

// Ties a lent provider to the life of a handle. FPool is a plain pointer, so the pool must outlive
// every handle. References from GetQuery and GetUpdateQuery end with the handle, because
// ReleaseProvider frees those queries; a query from CreateQuery is owned by its caller.
class TDMPooledProvider : public IDMProvider {
 public:
  TDMPooledProvider(TDMProviderPool* APool, std::unique_ptr<TDMProvider> AProvider)
      : FPool(APool), FProvider(std::move(AProvider)) {}
  ~TDMPooledProvider() override { FPool->ReleaseProvider(std::move(FProvider)); }
  TDMQuery& GetQuery() override { return FProvider->Q(); }
  TDMQuery& GetUpdateQuery() override { return FProvider->QUpdate(); }
  TDMProvider& GetProvider() override { return *FProvider; }
  std::unique_ptr<TDMQuery> CreateQuery(bool AForUpdate, bool AUnidirectional) override {
    return FProvider->CreateQuery(AForUpdate, AUnidirectional);
  }
  TDMProviderType ProviderType() override { return FProvider->ProviderType(); }

 private:
  TDMProviderPool* FPool;
  std::unique_ptr<TDMProvider> FProvider;
};

}  // namespace

IDMProviderPtr TDMProviderPool::GetIProvider() {
  return std::make_shared<TDMPooledProvider>(this, GetProvider());
}

std::unique_ptr<TDMProvider> TDMProviderPool::GetProvider() {
  try {
    std::unique_ptr<TDMProvider> p;
    {
      std::lock_guard lock(FSection);
      // Takes from the back, where ReleaseProvider puts them, so the longest idle ones are left to
      // expire. One that fails CheckConnected is destroyed and the search goes on.
      while (!FList.empty() && !p) {
        std::unique_ptr<TDMProvider> last = std::move(FList.back());
        FList.pop_back();
        if (last->CheckConnected()) p = std::move(last);
      }
    }
    if (!p) {
      p = FProviderClass(FConnectionString, FProviderType, FConnectionOptions, dtmReadCommited);
      if (!p) throw EDMException(u"Provider class created no provider");
      p->SetSchema(&Schema());
      ++Created;
    }
    p->SetLastUsed(Clock());
    return p;
  } catch (const Exception& e) {
    throw EDMException(u"GetProvider: " + e.Message());
  } catch (const std::exception& e) {
    throw EDMException(u"GetProvider: " + Utf8ToString(e.what()));
  }
}

void TDMProviderPool::ReleaseProvider(std::unique_ptr<TDMProvider> P) {
  if (!P) return;
  const TDateTime now = Clock();
  // A write transaction the user left open must not reach the next user.
  if (P->HasUpdateQuery()) {
    // The rollback needs the update query, so it comes before FreeQueries. Its errors must not
    // escape: this also runs inside the handle's destructor, where an exception would end the
    // process.
    try {
      P->QUpdate().Rollback();
    } catch (...) {
    }
  }
  {
    std::lock_guard lock(FSection);
    P->SetLastUsed(now);
    P->FreeQueries();
    FList.push_back(std::move(P));
  }
  if (now - FLastExpiredCheck.load() > kFiveMinutes) ClearExpired();
}

void TDMProviderPool::ClearExpired() {
  const TDateTime now = Clock();
  FLastExpiredCheck = now;
  const TDateTime threshold = now - kTenMinutes;
  // Filled under the lock and emptied after it, so closing connections doesn't block other
  // threads.
  std::vector<std::unique_ptr<TDMProvider>> expired;
  {
    std::lock_guard lock(FSection);
    // Runs from the back so that an erase shifts only entries already looked at. With MinSize 2
    // and five providers all expired, three are taken and two stay, however old.
    for (size_t i = FList.size(); i-- > 0 && int32_t(FList.size()) > MinSize;) {
      if (FList[i]->LastUsed() < threshold) {
        expired.push_back(std::move(FList[i]));
        FList.erase(FList.begin() + ptrdiff_t(i));
      }
    }
  }
  for (auto& p : expired) {
    try {
      p.reset();
    } catch (...) {
    }
  }
}

int32_t TDMProviderPool::Count() const {
  std::lock_guard lock(FSection);
  return int32_t(FList.size());
}

}  // namespace ht
