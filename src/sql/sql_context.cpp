#include "sql/sql_context.h"

#include "core/templates/template.h"
#include "sql/sql_eval.h"
#include "sql/sql_select.h"

namespace ht {

TSQLExecuteContext::TSQLExecuteContext(TSQLSelectStatement* AStatement) : FStatement(AStatement) {}

TSQLExecuteContext::~TSQLExecuteContext() = default;

bool TSQLExecuteContext::GetTemplateVariable(StringView AVarName, String& Res) {
  if (!FStatement) return false;
  TSQLTables& tables = FStatement->Tables;
  if (!FTemplateFieldMap)
    FTemplateFieldMap = std::make_unique<std::unordered_map<String, int32_t>>();
  const String key = UnicodeLower(AVarName);
  int32_t table = -1, field = -1;
  if (auto it = FTemplateFieldMap->find(key); it != FTemplateFieldMap->end()) {
    table = it->second & 0xFF;
    field = it->second >> 8;
  } else {
    const size_t dot = AVarName.find(u'.');
    if (dot != StringView::npos) {
      TSQLTable* t = tables.ByAlias(String(AVarName.substr(0, dot)));
      if (!t || !t->Datasource) return false;
      for (int32_t i = 0; i < tables.Count() && table < 0; ++i)
        if (&tables[i] == t) table = i;
      field = t->Datasource->FindField(String(AVarName.substr(dot + 1)));
    } else {
      const String name(AVarName);
      for (int32_t i = 0; i < tables.Count(); ++i) {
        if (!tables[i].Datasource) continue;
        field = tables[i].Datasource->FindField(name);
        if (field >= 0) {
          table = i;
          break;
        }
      }
    }
    // The cache packs the table position into 8 bits and the field into the rest;
    // names beyond that are looked up each time.
    if (table < 0 || field < 0) return false;
    if (table < 256 && field < (1 << 23)) FTemplateFieldMap->emplace(key, (field << 8) | table);
  }
  if (table >= tables.Count() || !tables[table].Datasource) return false;
  Variant v;
  tables[table].Datasource->GetFieldValue(field, v);
  Res = SQLVarToStr(v);
  return true;
}

THtTemplate& TSQLExecuteContext::TemplateFor(const String& Text) {
  if (!FTemplateMap)
    FTemplateMap = std::make_unique<std::unordered_map<String, std::unique_ptr<THtTemplate>>>();
  auto it = FTemplateMap->find(Text);
  if (it != FTemplateMap->end()) return *it->second;
  auto t = std::make_unique<THtTemplate>(Text);
  t->SetOnGetVariable([this](THtTemplate*, THtTemplateContext*, StringView AVarName, String& Res) {
    return GetTemplateVariable(AVarName, Res);
  });
  THtTemplate& r = *t;
  FTemplateMap->emplace(Text, std::move(t));
  return r;
}

}  // namespace ht
