// Toolbar and panel documents judged by python3-html5lib: each parses as a
// fragment without a single parse error.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/base/str_utils.h"
#include "test_util.h"

namespace httest {

// Whether python3-html5lib can be imported (a test skips without it).
inline bool HasHtml5lib() {
  return RunCommand(std::string(Python()) + " -c 'import html5lib' 2>&1").empty();
}

// Each named document of Docs parses cleanly; Prefix keeps the temporary
// files of one test apart from another's.
inline void ExpectFragmentsParseCleanly(const std::vector<std::pair<std::string, ht::String>>& Docs,
                                        const std::string& Prefix) {
  const std::string script = TempFile(Prefix + "html5lib_check.py",
                                      "import sys, html5lib\n"
                                      "for name in sys.argv[1:]:\n"
                                      "    p = html5lib.HTMLParser(strict=False)\n"
                                      "    p.parseFragment(open(name, encoding='utf-8').read())\n"
                                      "    for pos, code, data in p.errors:\n"
                                      "        print(name, pos, code, data)\n"
                                      "    print(name, 'ok' if not p.errors else 'errors')\n");
  std::string files;
  for (const auto& [name, html] : Docs)
    files += " " + ShellQuote(TempFile(Prefix + name + ".html", ht::StringToUtf8(html)));
  int status = -1;
  const std::string out =
      RunCommand(std::string(Python()) + " " + ShellQuote(script) + files + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  for (const auto& d : Docs)
    EXPECT_NE(out.find(Prefix + d.first + ".html ok"), std::string::npos) << out;
}

}  // namespace httest
