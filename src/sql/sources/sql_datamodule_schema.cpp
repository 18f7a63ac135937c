/*
 * Turns a module's data-set components into tables on demand: a name is looked up among the
 * registered tables first, and a matching component is registered the first time it is asked for.
 */
#include "sql/sources/sql_datamodule_schema.h"

HT_REFLECT_DEFINE(ht::TDataSetComponent) {}

namespace ht {

TDMVirtualDatamoduleSchema::TDMVirtualDatamoduleSchema(TScriptComponent* AModule)
    : FDatamodule(AModule) {
  Reload();
}

TDMTable* TDMVirtualDatamoduleSchema::FindTable(StringView TableName, StringView SchemaName) {
  if (TDMTable* t = TDMVirtualSchema::FindTable(TableName, SchemaName)) return t;
  // Registering a table asks whether it exists: only what is registered counts then.
  if (FRegistering || !FDatamodule || !SchemaName.empty()) return nullptr;
  auto* c = dynamic_cast<TDataSetComponent*>(FDatamodule->FindComponent(String(TableName)));
  if (!c || !c->Dataset) return nullptr;
  // Set while RegisterDatasource runs, so a lookup it makes returns nullptr instead of registering
  // again; the destructor resets it on an exception too.
  struct Guard {
    bool& Flag;
    explicit Guard(bool& F) : Flag(F) { Flag = true; }
    ~Guard() { Flag = false; }
  } guard(FRegistering);
  RegisterDatasource(String(TableName), std::make_shared<TDMDatasetSource>(c->Dataset));
  return TDMVirtualSchema::FindTable(TableName, SchemaName);
}

}  // namespace ht
