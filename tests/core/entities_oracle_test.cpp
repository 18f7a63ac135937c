// The entity table judged by Python's html.entities: exactly the names of html5 that end
// in ";", each with its first code point, in case-insensitive alphabetical order.
#include <algorithm>
#include <string>

#include "test_util.h"

namespace {

TEST(EntitiesOracle, TableAgreesWithPythonHtml5) {
  const std::string ours = httest::RunCommand(httest::Htcli("entities"));
  const std::string theirs = httest::RunCommand(
      std::string(httest::Python()) +
      " -c \"import html.entities as h\n"
      "names=sorted((k[:-1] for k in h.html5 if k.endswith(';')), key=lambda n:(n.lower(),n))\n"
      "for n in names: print(n, ord(h.html5[n+';'][0]))\"");
  ASSERT_FALSE(theirs.empty());
  EXPECT_EQ(ours, theirs);
  EXPECT_EQ(std::count(ours.begin(), ours.end(), '\n'), 2125);
}

}  // namespace
