/*
 * Resolves TEMPLATE variables for one running statement and caches the parsed templates by their
 * full text, so rows that repeat a text share one template.
 */
#include "sql/language/sql_context.h"

#include "core/templates/template.h"
#include "sql/language/sql_hooks.h"

namespace ht {

TSQLExecuteContext::TSQLExecuteContext(TSQLSelectStatement* AStatement) : FStatement(AStatement) {}

// Defined here, where THtTemplate is complete, because destroying the map deletes templates.
TSQLExecuteContext::~TSQLExecuteContext() = default;

bool TSQLExecuteContext::GetTemplateVariable(StringView AVarName, String& Res) {
  return FStatement && SQLExecutionHooks().TemplateVariable(*this, AVarName, Res);
}

THtTemplate& TSQLExecuteContext::TemplateFor(const String& Text) {
  if (!FTemplateMap)
    FTemplateMap = std::make_unique<std::unordered_map<String, std::unique_ptr<THtTemplate>>>();
  auto it = FTemplateMap->find(Text);
  if (it != FTemplateMap->end()) return *it->second;
  auto t = std::make_unique<THtTemplate>(Text);
  // The callback keeps this, so the context must outlive its templates and stay in place.
  t->SetOnGetVariable([this](THtTemplate*, THtTemplateContext*, StringView AVarName, String& Res) {
    return GetTemplateVariable(AVarName, Res);
  });
  THtTemplate& r = *t;
  FTemplateMap->emplace(Text, std::move(t));
  return r;
}

}  // namespace ht
