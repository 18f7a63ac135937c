// The data sets of a form or data module as a schema (THtSQL::FromDatamodule).
//
// A data module is a component (the script library's TComponent, C++
// TScriptComponent) whose named components may hold data sets; such a component is
// a TDataSetComponent. A query's table name is looked up among the module's
// components (letter case ignored); only data-set components become tables, read
// through TDMDatasetSource; other names are not found. The schema neither owns the
// module nor its data sets' components: the caller keeps the module alive while
// the schema and any result read from it live.
#pragma once

#include <memory>

#include "script/script_containers.h"
#include "sql/sources/dm_virtual.h"

namespace ht {

// A data set as a named component of a form or data module.
class TDataSetComponent : public TScriptComponent {
 public:
  explicit TDataSetComponent(TScriptComponent* AOwner = nullptr,
                             std::shared_ptr<DataSet> ADataset = nullptr)
      : TScriptComponent(AOwner), Dataset(std::move(ADataset)) {}
  std::shared_ptr<DataSet> Dataset;
};

class TDMVirtualDatamoduleSchema : public TDMVirtualSchema {
 public:
  explicit TDMVirtualDatamoduleSchema(TScriptComponent* AModule);

  // A registered table, else the module's data-set component of that name
  // (registered on first use); nullptr for anything else.
  TDMTable* FindTable(StringView TableName, StringView SchemaName = {}) override;

 private:
  TScriptComponent* FDatamodule;
  bool FRegistering = false;
};

}  // namespace ht

HT_REFLECT_CLASS_DECL(ht::TDataSetComponent, ht::TScriptComponent);
