// Hosted controls against headless Chromium, without a window framework: each
// page of the form corpus of the hosted-controls work is shown by `htcli
// form-dump --host WIDTH` on the headless binding's recording controls (host at
// offset 0, scale 1), in each role, and
// - every recorded control (a "control" swatch, or the widget of an input,
//   select or textarea) must have the content box Chromium gives the control,
//   within 2 pixels;
// - every check box, radio and button, which the engine draws itself, must have
//   the border box Chromium gives it, within 2 pixels.
// The known differences are those of the window test of the Qt binding (a
// check box's and a select's baseline, met within the 2 px).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "layout/chromium_corpus.h"
#include "test_util.h"

namespace {

struct ControlBox {
  std::string Kind, Id;  // Kind: "control" (a widget) or "drawn"
  double Left = 0, Top = 0, Width = 0, Height = 0;
};

// form-dump's lines "control|drawn ID LEFT TOP WIDTH HEIGHT".
std::vector<ControlBox> ParseDump(const std::string& Text) {
  std::vector<ControlBox> r;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) {
    ControlBox b;
    std::istringstream l(line);
    l >> b.Kind >> b.Id >> b.Left >> b.Top >> b.Width >> b.Height;
    if (b.Kind == "control" || b.Kind == "drawn") r.push_back(b);
  }
  return r;
}

// Chromium's lines "ID LEFT TOP WIDTH HEIGHT MARK": MARK "drawn" for a control
// the engine draws, else the widget's colour.
std::vector<ControlBox> ParseChromium(const std::string& Text) {
  std::vector<ControlBox> r;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    ControlBox b;
    std::string mark;
    std::istringstream l(line);
    l >> b.Id >> b.Left >> b.Top >> b.Width >> b.Height >> mark;
    b.Kind = mark == "drawn" ? "drawn" : "control";
    r.push_back(b);
  }
  return r;
}

TEST(HostedFormsOracle, RecordedControlsSitWhereChromiumPutsTheirControls) {
  // The corpus and its script are those of the Qt binding's window test.
  const httest::ChromiumCorpus corpus = httest::RunChromiumCorpus(
      "../../platform_qt/data/chromium_control_boxes.py", "../../platform_qt/data/form_corpus.txt");
  ASSERT_EQ(corpus.Status, 0) << corpus.Output;
  ASSERT_GE(corpus.Cases.size(), 10u);
  for (const char* role : {"main", "wx"}) {
    size_t widgets = 0, drawn = 0;
    for (const auto& [head, text] : corpus.Cases) {
      const std::string name = head.substr(0, head.find(' '));
      const std::string width = head.substr(head.find(' ') + 1);
      int status = 0;
      const std::string out =
          httest::RunCommand(httest::Htcli(std::string("form-dump --engine ") + role + " --host " +
                                           width + " '" + corpus.Dir + "/" + name + ".html'"),
                             &status);
      ASSERT_EQ(status, 0) << role << " " << name << "\n" << out;
      const std::vector<ControlBox> ours = ParseDump(out);
      const std::vector<ControlBox> theirs = ParseChromium(text);
      ASSERT_FALSE(theirs.empty()) << name << "\n" << text;
      for (const ControlBox& b : theirs) {
        const std::string what =
            std::string(role) + " " + name + " " + b.Id + "\n" + out + "---\n" + text;
        const auto it = std::find_if(ours.begin(), ours.end(), [&](const ControlBox& o) {
          return o.Id == b.Id && o.Kind == b.Kind;
        });
        ASSERT_NE(it, ours.end()) << what;
        EXPECT_LE(std::fabs(it->Left - b.Left), 2.0) << what << " x " << it->Left;
        EXPECT_LE(std::fabs(it->Top - b.Top), 2.0) << what << " y " << it->Top;
        EXPECT_LE(std::fabs(it->Width - b.Width), 2.0) << what << " w " << it->Width;
        EXPECT_LE(std::fabs(it->Height - b.Height), 2.0) << what << " h " << it->Height;
        ++(b.Kind == "drawn" ? drawn : widgets);
      }
    }
    EXPECT_GE(widgets, 28u) << role;
    EXPECT_GE(drawn, 14u) << role;
  }
  std::filesystem::remove_all(corpus.Dir);
}

}  // namespace
