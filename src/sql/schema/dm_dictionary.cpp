/*
 * Renders the tables of the owning schema as one string, picking one of two templates for each
 * table and filling it from that table's name and description.
 */
#include "sql/schema/dm_dictionary.h"

#include "core/templates/template.h"
#include "sql/schema/dm_schema.h"

namespace ht {

String TDMSchemaTablesDictionary::GetList(const std::vector<String>&, const String&, int32_t,
                                          const String& Template, const String& Selected,
                                          const String& SelectedTemplate) {
  THtTemplate plain(Template);
  THtTemplate selected(SelectedTemplate.empty() ? Template : SelectedTemplate);
  // Commas at both ends make the search match whole names: "orders,items" becomes
  // ",orders,items,", where ",item," is not found.
  const String chosen = u"," + Selected + u",";
  String r;
  for (TDMTable* t : FOwner->Tables().Items()) {
    auto vars = [t](THtTemplate*, THtTemplateContext*, StringView name, String& res) {
      if (name == u"id") {
        res = t->Name();
      } else if (name == u"name") {
        res = t->Name() + u" " + t->Description();
      } else if (name == u"icon") {
        res = u"table";
      } else {
        return false;
      }
      return true;
    };
    // An empty Selected turns chosen into ",,", which a table with an empty name would match.
    const bool isSelected =
        !Selected.empty() && chosen.find(u"," + t->Name() + u",") != String::npos;
    r += (isSelected ? selected : plain).ThreadSafeRender(nullptr, nullptr, vars);
  }
  return r;
}

}  // namespace ht
