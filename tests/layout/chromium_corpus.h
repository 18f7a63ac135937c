// Runs one of the Chromium corpus scripts under tests/layout/data: the script
// writes each case of the corpus as a page into a folder and prints Chromium's
// answer for it as a section headed "=== NAME WIDTH".
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_util.h"

namespace httest {

struct ChromiumCorpus {
  std::string Dir;     // where the pages were written, one NAME.html per case
  std::string Output;  // what the script printed
  int Status = 0;      // the script's exit status
  std::vector<std::pair<std::string, std::string>> Cases;  // ("NAME WIDTH", section text)
};

// Options go to the script before its arguments (e.g. "--view").
inline ChromiumCorpus RunChromiumCorpus(const std::string& Script, const std::string& Corpus,
                                        const std::string& Options = "") {
  ChromiumCorpus r;
  r.Dir = TempDir() + Script.substr(0, Script.find('.')) + "_XXXXXX";
  if (!mkdtemp(r.Dir.data())) {
    r.Status = -1;
    return r;
  }
  r.Output = RunCommand(std::string(Python()) + " '" + DataPath(Script) + "' " + Options + " '" +
                            DataPath(Corpus) + "' '" + r.Dir + "'",
                        &r.Status);
  std::istringstream in(r.Output);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("=== ", 0) == 0)
      r.Cases.push_back({line.substr(4), ""});
    else if (!r.Cases.empty())
      r.Cases.back().second += line + "\n";
  }
  return r;
}

}  // namespace httest
