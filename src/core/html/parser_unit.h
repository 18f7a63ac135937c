// The one-time start-up of the HTML/XML/JSON parsers: builds their shared tables
// (entities, colour names) and installs the default system-colour provider.
#pragma once

namespace ht {

// Builds the parser unit's shared tables and installs SysThemeColor as the
// theme-colour provider. Runs once per process; later calls return at once, and
// calls from several threads wait for the first to finish. Parsers call it before
// their first use.
void InitParserUnit();

}  // namespace ht
