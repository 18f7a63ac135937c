// The script and SQL languages name their operators and warnings alike (eoPlus,
// swtError); a unit that uses both languages, as the report engine does, includes
// both sets of headers. This file is that unit: it compiles, and each name still
// means its own language's member.
#include <gtest/gtest.h>

#include <type_traits>

#include "core/base/enum_names.h"
#include "script/script_expression.h"
#include "script/script_parser.h"
#include "script/script_statements.h"
#include "script/script_unit.h"
#include "sql/language/sql_clauses.h"
#include "sql/language/sql_dialect.h"
#include "sql/language/sql_expression.h"
#include "sql/language/sql_object.h"
#include "sql/language/sql_tokenizer.h"
#include "sql/language/sql_types.h"

namespace {

using namespace ht;

TEST(SQLAndScript, NamesMeanTheirOwnLanguage) {
  // Unqualified, the names are the SQL language's; the script's are scoped.
  static_assert(std::is_same_v<decltype(eoPlus), TSQLExOperation>);
  static_assert(std::is_same_v<decltype(swtError), TSQLWarningType>);
  EXPECT_EQ(EnumName(eoConcat), u"eoConcat");
  EXPECT_EQ(EnumName(eoMinus), u"eoMinus");
  EXPECT_EQ(OperationName(TExOperation::eoMinus), u"eoMinus");
  EXPECT_EQ(OperationName(TExOperation::eoXor), u"eoXor");
  EXPECT_EQ(THtScriptWarning().Type, THtWarningType::swtWarning);
}

TEST(SQLAndScript, BothParseInOneUnit) {
  EXPECT_EQ(TScriptExpression::CreateAndParse(u"1 - 2")->AsString(), u"1 2 eoMinus ");

  TSQLTokenizer tokenizer(u"a - b", TSQLDialectAll::Class());
  tokenizer.NextNonSpace();
  TSQLExpression e(nullptr);
  e.ParseWith(tokenizer);
  ASSERT_NE(e.Node, nullptr);
  EXPECT_EQ(e.Node->Operation, eoMinus);
}

}  // namespace
