/*
 * Supplies the default behaviour of a schema adapter and a process-wide map from provider type to
 * factory. RegisterDMAdapterClass sets or clears an entry and CreateDMAdapter looks one up, both
 * reaching the map under one mutex. Several SQL builders here only raise EDMException, so a
 * subclass must override those it needs.
 */
#include "sql/dm_adapter.h"

#include <map>
#include <mutex>

#include "sql/dm_provider.h"

namespace ht {

namespace {

[[noreturn]] void NotBuilt(const char16_t* what) {
  throw EDMException(String(u"TDMAdapter.") + what + u" is not implemented yet");
}

std::mutex gAdapterLock;
std::map<TDMProviderType, CDMAdapter>& AdapterClasses() {
  // Built on first use, so a registration run from another source file's static initialiser still
  // finds a live map.
  static std::map<TDMProviderType, CDMAdapter> m;
  return m;
}

}  // namespace

void TDMAdapter::GetAllFields() {
  if (!FSchema) return;
  for (TDMTable* t : FSchema->Tables().Items()) GetTableFields(t, t->Fields());
}

String TDMAdapter::CreateUpdateScript(TDMSchema*) {
  NotBuilt(u"CreateUpdateScript");
}
String TDMAdapter::FieldSQL(const TDMField*) {
  NotBuilt(u"FieldSQL");
}
String TDMAdapter::TableSQL(TDMTable*, TDMTableObjects, bool) {
  NotBuilt(u"TableSQL");
}
String TDMAdapter::ForeignKeySQL(TDMTable*, TDMForeignKey*) {
  NotBuilt(u"ForeignKeySQL");
}
String TDMAdapter::IndexSQL(TDMTable*, TDMIndex*) {
  NotBuilt(u"IndexSQL");
}
String TDMAdapter::TableDiffSQL(TDMTable*, TDMTableObjects) {
  NotBuilt(u"TableDiffSQL");
}
String TDMAdapter::FieldTypetoStr(const TDMField*) {
  NotBuilt(u"FieldTypetoStr");
}
String TDMAdapter::TableDataDiffSQL(TDMTable*, TDMTable*) {
  NotBuilt(u"TableDataDiffSQL");
}

String TDMAdapter::Quote(StringView s) const {
  return DMQuoteDouble(s);
}

void RegisterDMAdapterClass(TDMProviderType AType, CDMAdapter AClass) {
  std::lock_guard lock(gAdapterLock);
  // An empty function removes the entry, after which CreateDMAdapter returns nullptr for that
  // type.
  if (AClass)
    AdapterClasses()[AType] = std::move(AClass);
  else
    AdapterClasses().erase(AType);
}

std::unique_ptr<TDMAdapter> CreateDMAdapter(TDMProviderType AType) {
  CDMAdapter c;
  {
    // The factory is copied under the lock but called after its release, so one that itself
    // registers or creates adapters does not deadlock.
    std::lock_guard lock(gAdapterLock);
    auto it = AdapterClasses().find(AType);
    if (it != AdapterClasses().end()) c = it->second;
  }
  // The server adapters are not built yet: only registered classes exist.
  return c ? c() : nullptr;
}

}  // namespace ht
