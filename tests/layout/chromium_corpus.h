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
#include "layout/engine_roles.h"

namespace httest {

struct ChromiumCorpus {
  std::string Dir;     // where the pages were written, one NAME.html per case
  std::string Output;  // what the script printed
  int Status = 0;      // the script's exit status
  std::vector<std::pair<std::string, std::string>> Cases;  // ("NAME WIDTH", section text)
};

// The sections of a corpus script's output: ("NAME ...", the lines under the
// heading "=== NAME ..."), in order.
inline std::vector<std::pair<std::string, std::string>> CorpusSections(const std::string& Output) {
  std::vector<std::pair<std::string, std::string>> r;
  std::istringstream in(Output);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("=== ", 0) == 0)
      r.push_back({line.substr(4), ""});
    else if (!r.empty())
      r.back().second += line + "\n";
  }
  return r;
}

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
  r.Cases = CorpusSections(r.Output);
  return r;
}

// One line of `htcli doc-boxes` or of chromium_boxes.py: "id left top width height".
struct CorpusBox {
  std::string Id;
  double Left = 0, Top = 0, Width = 0, Height = 0;
};

inline std::vector<CorpusBox> ParseBoxes(const std::string& Text) {
  std::vector<CorpusBox> r;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    std::istringstream l(line);
    CorpusBox b;
    l >> b.Id >> b.Left >> b.Top >> b.Width >> b.Height;
    r.push_back(b);
  }
  return r;
}

// The boxes of a case as htcli gives them (Ours) and as Chromium does: the
// same ids in the same order, every border box within 1 px.
inline void ExpectBoxesAgree(const std::string& Name, const std::string& Ours,
                             const std::vector<CorpusBox>& Theirs, const std::string& Text) {
  const std::vector<CorpusBox> a = ParseBoxes(Ours);
  ASSERT_EQ(a.size(), Theirs.size()) << Name << "\n" << Ours << "---\n" << Text;
  for (size_t i = 0; i < a.size(); ++i) {
    const CorpusBox& b = Theirs[i];
    const std::string what = Name + " " + a[i].Id + "\n" + Ours + "---\n" + Text;
    EXPECT_EQ(a[i].Id, b.Id) << what;
    EXPECT_LE(std::fabs(a[i].Left - b.Left), 1.0) << what;
    EXPECT_LE(std::fabs(a[i].Top - b.Top), 1.0) << what;
    EXPECT_LE(std::fabs(a[i].Width - b.Width), 1.0) << what;
    EXPECT_LE(std::fabs(a[i].Height - b.Height), 1.0) << what;
  }
}

// The border boxes of `htcli doc-boxes` (with Options) for each case of a
// corpus that Script (chromium_boxes.py by default) laid out: every element with
// an id within 1 px of Chromium's box. The corpus must have at least MinCases cases.
inline void ExpectBoxesAgreeWithChromium(const std::string& Corpus, size_t MinCases,
                                         const std::string& Options = "",
                                         const std::string& Script = "chromium_boxes.py") {
  const ChromiumCorpus corpus = RunChromiumCorpus(Script, Corpus);
  ASSERT_EQ(corpus.Status, 0) << corpus.Output;
  ASSERT_GE(corpus.Cases.size(), MinCases);
  int status = 0;
  for (const auto& [head, text] : corpus.Cases) {
    const std::string name = head.substr(0, head.find(' '));
    const std::string width = head.substr(head.find(' ') + 1);
    const std::string ours = ht::RunInBothRoles(
        Htcli("doc-boxes " + Options + "'" + corpus.Dir + "/" + name + ".html' " + width), &status);
    ASSERT_EQ(status, 0) << name;
    ExpectBoxesAgree(name, ours, ParseBoxes(text), text);
  }
  std::filesystem::remove_all(corpus.Dir);
}

// As ExpectBoxesAgreeWithChromium for chromium_boxes.py run with --view and
// ScriptOptions (e.g. "--quirks "): each case's first line is Chromium's view,
// which must be as wide as the case and 600 pixels high (htcli's view).
inline void ExpectViewBoxesAgreeWithChromium(const std::string& Corpus, size_t MinCases,
                                             const std::string& ScriptOptions,
                                             const std::string& Options = "") {
  const ChromiumCorpus corpus =
      RunChromiumCorpus("chromium_boxes.py", Corpus, "--view " + ScriptOptions);
  ASSERT_EQ(corpus.Status, 0) << corpus.Output;
  ASSERT_GE(corpus.Cases.size(), MinCases);
  int status = 0;
  for (const auto& [head, text] : corpus.Cases) {
    const std::string name = head.substr(0, head.find(' '));
    const std::string width = head.substr(head.find(' ') + 1);
    std::vector<CorpusBox> theirs = ParseBoxes(text);
    ASSERT_FALSE(theirs.empty()) << name;
    EXPECT_EQ(theirs[0].Id, "view") << name;
    EXPECT_EQ(theirs[0].Left, std::stod(width)) << name;
    EXPECT_EQ(theirs[0].Top, 600) << name;
    theirs.erase(theirs.begin());
    const std::string ours = ht::RunInBothRoles(
        Htcli("doc-boxes " + Options + "'" + corpus.Dir + "/" + name + ".html' " + width), &status);
    ASSERT_EQ(status, 0) << name;
    ExpectBoxesAgree(name, ours, theirs, text);
  }
  std::filesystem::remove_all(corpus.Dir);
}

}  // namespace httest
