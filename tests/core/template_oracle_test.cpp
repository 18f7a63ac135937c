// Template output judged by Python's XML, HTML and JSON readers: names read from an
// XML document, rendered through htcli template in HTML and JSON mode, must read
// back as the very attribute values ElementTree finds.
#include <string>

#include "test_util.h"

namespace {

using httest::DataPath;
using httest::Htcli;
using httest::RunCommand;
using httest::TempFile;

TEST(TemplateOracle, EscapedNamesReadBackThroughPython) {
  const std::string xml = DataPath("template/goods.xml");
  const std::string tag = std::to_string(::getpid());
  const std::string htmlTpl = TempFile("tpl_html_" + tag, "{{#config.goods}}{{name}}\n{{/config.goods}}");
  const std::string jsonTpl =
      TempFile("tpl_json_" + tag, "[{{#config.goods}}\"{{name}}\"{{^-last}},{{/-last}}{{/config.goods}}]");
  int status = 0;
  const std::string html = RunCommand(Htcli("template " + htmlTpl + " " + xml), &status);
  ASSERT_EQ(status, 0);
  const std::string json = RunCommand(Htcli("template --json " + jsonTpl + " " + xml), &status);
  ASSERT_EQ(status, 0);
  const std::string htmlOut = TempFile("tpl_html_out_" + tag, html);
  const std::string jsonOut = TempFile("tpl_json_out_" + tag, json);
  EXPECT_EQ(RunCommand(std::string(httest::Python()) + " " + DataPath("template/check.py") + " " + xml +
                       " " + htmlOut + " " + jsonOut + " 2>&1"),
            "ok\n");
}

}  // namespace
