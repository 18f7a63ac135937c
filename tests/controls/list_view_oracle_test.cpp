// A goods list of three items (the first selected, the pointer on the second)
// as a list view shows it on an X server (Xvfb, `htcli listview`), against the
// same items and style sheet in headless Chromium: every item's border box
// within 1 px of getBoundingClientRect, the hover colour #eef5ff at the centre
// of the hovered item, the window colour at the plain one's and each engine's
// highlight colour at the selected one's.
// Known differences the page takes into account: the engine's body has no
// margin (Chromium's has 8 px), and headless Chromium has no pointer, so there
// the hovered item carries a class with the hover rule; the page does not
// scroll (headless Chromium's view is shorter than its window and would take
// a scroll bar's width off the items).
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <map>
#include <sstream>

#include "test_util.h"

namespace {

struct Box {
  double Left = 0, Top = 0, Width = 0, Height = 0;
};

// "item I left top width height" lines, and "KEY I VALUE" lines into Values.
std::map<int, Box> Boxes(const std::string& Text, std::map<std::string, std::string>& Values) {
  std::map<int, Box> r;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    std::string key;
    l >> key;
    if (key == "item") {
      int i = 0;
      Box b;
      l >> i >> b.Left >> b.Top >> b.Width >> b.Height;
      r[i] = b;
    } else if (!key.empty()) {
      std::string rest;
      std::getline(l, rest);
      Values[key + rest.substr(0, rest.rfind(' '))] = rest.substr(rest.rfind(' ') + 1);
    }
  }
  return r;
}

constexpr const char* kStyles =
    ".item {transition: background-color 0.1s ease;  padding: 10px 10px; border-bottom: solid "
    "#eee 1px; font-family: Segoe UI; font-size: 9pt; background-color: window; position: "
    "relative;}\n"
    ".item:hover {background-color: #eef5ff} \n"
    " .item.selected {background: highlight; color: highlighttext; }\n"
    ".hide {display: none}";

const char* kNames[] = {"Футболка хлопковая", "Кружка керамическая", "Носки шерстяные"};

TEST(ListViewOracle, ItemBoxesAndColoursAgreeWithChromium) {
  const std::string dir = httest::TempDir() + "list_view_oracle/";
  std::filesystem::create_directories(dir);
  // The item font is one both engines have.
  const std::string tpl = "<div class=\"item\" style=\"font-family: DejaVu Sans\">{{name}}</div>";
  std::string xml = "<goods>", items;
  for (int i = 0; i < 3; ++i) {
    xml += std::string("<label name=\"") + kNames[i] + "\" barcode=\"" + std::to_string(i) + "\"/>";
    const char* cls = i == 0 ? "item selected" : i == 1 ? "item hov" : "item";
    items += std::string("<div class=\"") + cls + "\" style=\"font-family: DejaVu Sans\">" +
             kNames[i] + "</div>";
  }
  xml += "</goods>";
  std::string styles = kStyles;
  styles.replace(styles.find(".item:hover"), 11, ".item.hov");
  const std::string page = httest::TempFile(
      "list_view_oracle/page.html",
      "<html><head><style>" + styles + "</style><style>body {margin: 0} html {overflow: hidden}</style></head><body>" +
          items +
          "<div id=\"swatch\" style=\"position:absolute; left:0; top:150px; width:50px; "
          "height:20px; background: highlight\"></div></body></html>\n");
  const std::string data = httest::TempFile("list_view_oracle/goods.xml", xml);
  const std::string tplFile = httest::TempFile("list_view_oracle/item.tpl", tpl);
  const std::string theirs = dir + "chromium.png", ours = dir + "ours.png";
  int status = -1;
  const std::string chrome =
      httest::RunCommand(std::string(httest::Python()) + " '" + HT_TEST_DATA +
                             "/chromium_listview.py' '" + page + "' '" + theirs + "' 600 300 2>&1",
                         &status);
  ASSERT_EQ(status, 0) << chrome;
  // A private Xvfb on a free display, started one at a time as the other X
  // tests start theirs.
  const std::string script = httest::XvfbScript("list_view_oracle/xvfb.sh");
  const std::string mine =
      httest::RunCommand("bash '" + script + "' " +
                             httest::Htcli("listview '" + data + "' '" + tplFile + "' '" + ours +
                                           "' --select 0 --hover 1 --size 600x300") +
                             " 2>/dev/null",
                         &status);
  ASSERT_EQ(status, 0) << mine;
  std::map<std::string, std::string> tv, ov;
  const std::map<int, Box> tb = Boxes(chrome, tv), ob = Boxes(mine, ov);
  ASSERT_EQ(tb.size(), 3u) << chrome;
  ASSERT_EQ(ob.size(), 3u) << mine;
  for (int i = 0; i < 3; ++i) {
    const Box &a = ob.at(i), &b = tb.at(i);
    EXPECT_LE(std::abs(a.Left - b.Left), 1.0) << i << "\n" << mine << chrome;
    EXPECT_LE(std::abs(a.Top - b.Top), 1.0) << i << "\n" << mine << chrome;
    EXPECT_LE(std::abs(a.Width - b.Width), 1.0) << i << "\n" << mine << chrome;
    EXPECT_LE(std::abs(a.Height - b.Height), 1.0) << i << "\n" << mine << chrome;
  }
  // The colours at the item centres.
  QImage t(QString::fromStdString(theirs));
  ASSERT_FALSE(t.isNull());
  const auto at = [&](int I) {
    const Box& b = tb.at(I);
    return t.pixelColor(int(b.Left + b.Width / 2), int(b.Top + b.Height / 2)).name().toStdString();
  };
  EXPECT_EQ(at(1), "#eef5ff");
  EXPECT_EQ(ov["colour 1"], "#eef5ff");
  EXPECT_EQ(at(2), "#ffffff");
  EXPECT_EQ(ov["colour 2"], "#ffffff");
  EXPECT_EQ(at(0), t.pixelColor(25, 160).name().toStdString());  // Chromium's highlight
  EXPECT_EQ(ov["colour 0"], ov["highlight"]);
  EXPECT_NE(ov["colour 0"], "#ffffff");
}

}  // namespace
