// Typed tables for the SQL commands, read from a JSON file (see sql_commands.cpp).
#pragma once

#include <memory>
#include <string>

namespace ht {
class TDMVirtualSchema;
}

namespace htcli {

// {"name": {"columns": [[name, type(, size)]...], "rows": [[...]...]}, ...} as an
// in-memory schema with one table per member; raises on a malformed file.
std::shared_ptr<ht::TDMVirtualSchema> ReadSQLTables(const std::string& path);

}  // namespace htcli
