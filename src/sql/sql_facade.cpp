/*
 * Parses one SELECT text on construction, using TSQLDialectAll when no dialect is given, and later
 * fills its parameters by position.
 */
#include "sql/sql_facade.h"

#include "sql/sql_select.h"

namespace ht {

THtSQL::THtSQL(const String& ASQL, TSQLDialectClass ADialect, TDMSchema* ASchema)
    : Query(std::make_shared<TSQLSelectQuery>(nullptr)) {
  Query->SetDMSchema(ASchema);
  Query->ParseSQL(ASQL, ADialect ? ADialect : TSQLDialectAll::Class(), false);
}

THtSQL::~THtSQL() = default;

void THtSQL::BindParams(std::span<const Variant> AParams) {
  TSQLParams& p = Query->Params();
  // Checked before the loop, so a mismatch leaves all values unchanged.
  if (int64_t(AParams.size()) != p.Count()) throw ESQLException(u"Parameter count mismatch");
  for (int32_t i = 0; i < p.Count(); ++i) p[i].Value = AParams[size_t(i)];
}

}  // namespace ht
