// Runs one of the Chromium corpus scripts under tests/layout/data: the script
// writes each case of the corpus as a page into a folder and prints Chromium's
// answer for it as a section headed "=== NAME WIDTH".
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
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

inline ChromiumCorpus RunChromiumCorpus(const std::string& Script, const std::string& Corpus) {
  ChromiumCorpus r;
  r.Dir = TempDir() + Script.substr(0, Script.find('.')) + "_XXXXXX";
  if (!mkdtemp(r.Dir.data())) {
    r.Status = -1;
    return r;
  }
  r.Output = RunCommand(std::string(Python()) + " '" + DataPath(Script) + "' '" + DataPath(Corpus) +
                            "' '" + r.Dir + "'",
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

// The border boxes of `htcli doc-boxes` for each case of a corpus that
// chromium_boxes.py laid out: every element with an id within 1 px of
// Chromium's box. The corpus must have at least MinCases cases.
inline void ExpectBoxesAgreeWithChromium(const std::string& Corpus, size_t MinCases) {
  struct Box {
    std::string Id;
    double Left = 0, Top = 0, Width = 0, Height = 0;
  };
  const auto parse = [](const std::string& Text) {
    std::vector<Box> r;
    std::istringstream in(Text);
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      std::istringstream l(line);
      Box b;
      l >> b.Id >> b.Left >> b.Top >> b.Width >> b.Height;
      r.push_back(b);
    }
    return r;
  };
  const ChromiumCorpus corpus = RunChromiumCorpus("chromium_boxes.py", Corpus);
  ASSERT_EQ(corpus.Status, 0) << corpus.Output;
  ASSERT_GE(corpus.Cases.size(), MinCases);
  int status = 0;
  for (const auto& [head, text] : corpus.Cases) {
    const std::string name = head.substr(0, head.find(' '));
    const std::string width = head.substr(head.find(' ') + 1);
    const std::string ours =
        RunCommand(Htcli("doc-boxes '" + corpus.Dir + "/" + name + ".html' " + width), &status);
    ASSERT_EQ(status, 0) << name;
    const std::vector<Box> a = parse(ours), b = parse(text);
    ASSERT_EQ(a.size(), b.size()) << name << "\n" << ours << "---\n" << text;
    for (size_t i = 0; i < a.size(); ++i) {
      const std::string what = name + " " + a[i].Id + "\n" + ours + "---\n" + text;
      EXPECT_EQ(a[i].Id, b[i].Id) << what;
      EXPECT_LE(std::fabs(a[i].Left - b[i].Left), 1.0) << what;
      EXPECT_LE(std::fabs(a[i].Top - b[i].Top), 1.0) << what;
      EXPECT_LE(std::fabs(a[i].Width - b[i].Width), 1.0) << what;
      EXPECT_LE(std::fabs(a[i].Height - b[i].Height), 1.0) << what;
    }
  }
  std::filesystem::remove_all(corpus.Dir);
}

}  // namespace httest
