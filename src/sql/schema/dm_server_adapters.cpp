// The adapter of each provider type: the built-in server adapters, one registered
// for the type, or the virtual database's; installed in the schema model below at
// start-up.
#include "sql/schema/dm_server_adapters.h"

#include <map>
#include <mutex>

namespace ht {

namespace {

std::mutex gAdapterLock;
// Built on the first call, so a registration made while other statics are still initializing finds
// a ready map. Callers hold gAdapterLock.
std::map<TDMProviderType, CDMAdapter>& AdapterClasses() {
  static std::map<TDMProviderType, CDMAdapter> m;
  return m;
}

// The comma expression installs the factory during static initialization and then yields true.
const bool kInstalled = (SetDMAdapterFactory([](TDMProviderType AType) {
                           return std::unique_ptr<TDMSchemaAdapter>(CreateDMAdapter(AType));
                         }),
                         true);

}  // namespace

const bool& kDMAdaptersInstalled = kInstalled;

void RegisterDMAdapterClass(TDMProviderType AType, CDMAdapter AClass) {
  std::lock_guard lock(gAdapterLock);
  // An empty AClass removes the entry, so the type falls back to its built-in adapter.
  if (AClass)
    AdapterClasses()[AType] = std::move(AClass);
  else
    AdapterClasses().erase(AType);
}

std::unique_ptr<TDMAdapter> CreateDMAdapter(TDMProviderType AType) {
  // Copied under the lock but called after its release: the mutex is not recursive, so a factory
  // that registers or creates adapters itself would otherwise deadlock.
  CDMAdapter c;
  {
    std::lock_guard lock(gAdapterLock);
    auto it = AdapterClasses().find(AType);
    if (it != AdapterClasses().end()) c = it->second;
  }
  // A registered factory takes precedence over the switch, and its result is final even when null.
  if (c) return c();
  switch (AType) {
    case TDMProviderType::Oracle:
      return std::make_unique<TDMOracleAdapter>();
    case TDMProviderType::MySQL:
      return std::make_unique<TDMMySQLAdapter>();
    case TDMProviderType::Postgres:
      return std::make_unique<TDMPostgresAdapter>();
    case TDMProviderType::MSSQL:
      return std::make_unique<TDMMSSQLAdapter>();
    case TDMProviderType::Firebird:
      return std::make_unique<TDMFirebirdAdapter>();
    case TDMProviderType::SQLite:
      return std::make_unique<TDMSQLiteAdapter>();
    case TDMProviderType::VirtualDB:
      // Null until an Adapter factory is set there.
      return VirtualDBFactories().Adapter ? VirtualDBFactories().Adapter() : nullptr;
  }
  return nullptr;
}

}  // namespace ht
