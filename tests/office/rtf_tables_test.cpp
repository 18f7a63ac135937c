// RTF tables: rows and cells, the column grid shared by rows, colspans and rowspans,
// preferred widths, alignment, shading and borders, and where a table ends.
#include <gtest/gtest.h>

#include "office/rtf/rtf_tables.h"
#include "rtf_test_util.h"

using namespace ht;
using rtftest::Count;
using rtftest::RenderMain;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new rtftest::ControlWords);

std::string Row(const std::string& Defs, const std::string& Cells) {
  return "\\trowd" + Defs + "\\pard\\intbl " + Cells + "\\row ";
}

TEST(RTFTables, TwoByTwo) {
  const std::string html =
      RenderMain("{\\rtf1 " + Row("\\cellx1440\\cellx2880", "a\\cell b\\cell") +
                 Row("\\cellx1440\\cellx2880", "c\\cell d\\cell") + "\\pard after\\par}");
  EXPECT_EQ(html,
            "<table cellspacing=\"0\" style=\"border-collapse: collapse;clear:both\" >"
            "<tr><td width=\"96\"><p class=\"MsoNormal\" style=\"\"><span >a</span></p></td>"
            "<td width=\"96\"><p class=\"MsoNormal\" style=\"\"><span >b</span></p></td></tr>"
            "<tr><td width=\"96\"><p class=\"MsoNormal\" style=\"\"><span >c</span></p></td>"
            "<td width=\"96\"><p class=\"MsoNormal\" style=\"\"><span >d</span></p></td></tr>"
            "</table><p class=\"MsoNormal\" style=\"\"><span >after</span></p>");
}

TEST(RTFTables, SharedColumnsAndColspan) {
  // Row 1: 0-96-192; row 2: one cell 0-193 (within 2 px of 192) spans both columns.
  const std::string html =
      RenderMain("{\\rtf1 " + Row("\\cellx1440\\cellx2880", "a\\cell b\\cell") +
                 Row("\\cellx2895", "wide\\cell") + "}");
  EXPECT_EQ(Count(html, "<td"), 3) << html;
  EXPECT_NE(html.find("<td colspan=\"2\" width=\"193\"><p class=\"MsoNormal\" style=\"\"><span "
                      ">wide</span></p></td>"),
            std::string::npos)
      << html;
}

TEST(RTFTables, VerticalMergeGivesRowspan) {
  const std::string html =
      RenderMain("{\\rtf1 " + Row("\\cellx1440\\cellx2880", "top\\cell b\\cell") +
                 Row("\\clvmrg\\cellx1440\\cellx2880", "\\cell d\\cell") + "}");
  EXPECT_NE(html.find("<td rowspan=\"2\" width=\"96\"><p class=\"MsoNormal\" style=\"\"><span "
                      ">top</span>"),
            std::string::npos)
      << html;
  EXPECT_EQ(Count(html, "<td"), 3) << html;
  // The merged cell's empty paragraph is passed over: d stays in the second cell.
  EXPECT_NE(html.find("<tr><td width=\"96\"><p class=\"MsoNormal\" style=\"\"><span >d</span>"),
            std::string::npos)
      << html;
}

TEST(RTFTables, PreferredWidths) {
  struct Case {
    const char* Defs;
    const char* Width;
  };
  const Case cases[] = {
      {"\\clftsWidth2\\clwWidth2500\\cellx1440", " width=\"50%\""},
      {"\\clftsWidth2\\clwWidth1250\\cellx1440", " width=\"25%\""},
      {"\\clftsWidth2\\clwWidth1275\\cellx1440", " width=\"25.5%\""},
      {"\\clftsWidth3\\clwWidth1440\\cellx2880", " width=\"96\""},
      {"\\clftsWidth1\\clwWidth1440\\cellx2880", "><p"},
  };
  for (const Case& c : cases) {
    const std::string html = RenderMain("{\\rtf1 " + Row(c.Defs, "x\\cell") + "}");
    EXPECT_NE(html.find(std::string("<td") + c.Width), std::string::npos) << c.Defs << ": " << html;
  }
}

TEST(RTFTables, Alignment) {
  const std::string center = RenderMain("{\\rtf1 " + Row("\\trqc\\cellx1440", "x\\cell") + "}");
  EXPECT_EQ(center.find("<table cellspacing=\"0\" style=\"border-collapse: collapse;clear:both\"  "
                        "align=\"center\">"),
            0u)
      << center;
  const std::string right = RenderMain("{\\rtf1 " + Row("\\trqr\\cellx1440", "x\\cell") + "}");
  EXPECT_EQ(right.find("<div align=\"right\"><table "), 0u) << right;
  EXPECT_EQ(right.substr(right.size() - 14), "</table></div>") << right;
}

TEST(RTFTables, ShadingAndBorders) {
  const std::string html =
      RenderMain("{\\rtf1 {\\colortbl;\\red0\\green0\\blue255;\\red255\\green255\\blue0;}" +
                 Row("\\clbrdrb\\brdrs\\clcbpat2\\cellx1440", "x\\cell") + "}");
  EXPECT_NE(html.find("<td style=\"background-color:#ffff00;border-bottom:solid #000000 1px;\" "
                      "width=\"96\">"),
            std::string::npos)
      << html;
}

TEST(RTFTables, TableEndsAtParagraphOutsideIt) {
  const std::string html = RenderMain("{\\rtf1 before\\par" + Row("\\cellx1440", "x\\cell") +
                                      "\\pard out\\par" + Row("\\cellx1440", "y\\cell") + "}");
  EXPECT_EQ(Count(html, "<table "), 2) << html;
  EXPECT_LT(html.find("before"), html.find("<table "));
  EXPECT_LT(html.find("</table>"), html.find("out"));
}

TEST(RTFTables, CellsOfSeveralParagraphs) {
  // LibreOffice writes cells without groups: the second cell's two paragraphs stay
  // together, and so do the next row's.
  const std::string html =
      RenderMain("{\\rtf1 " + Row("\\cellx1440\\cellx2880", "a\\cell b1\\par b2\\cell") +
                 Row("\\cellx1440\\cellx2880", "c1\\par c2\\cell d\\cell") + "}");
  EXPECT_NE(html.find("<span >b1</span></p><p class=\"MsoNormal\" style=\"\"><span >b2</span>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<span >c1</span></p><p class=\"MsoNormal\" style=\"\"><span >c2</span>"),
            std::string::npos)
      << html;
  EXPECT_EQ(Count(html, "<td"), 4) << html;
  EXPECT_EQ(Count(html, "</tr>"), 2) << html;
}

TEST(RTFTables, LastRowEndsTable) {
  // Word marks the last row in its definition; the row's cells still belong to it.
  const std::string html = RenderMain("{\\rtf1 " + Row("\\cellx1440", "a\\cell") +
                                      Row("\\lastrow\\cellx1440", "b\\cell") + "}");
  EXPECT_EQ(Count(html, "<table "), 1) << html;
  EXPECT_EQ(Count(html, "<tr>"), 2) << html;
  EXPECT_EQ(Count(html, ">b<"), 1) << html;
}

TEST(RTFTables, RowTakesAtMostThousandCells) {
  std::string defs;
  for (int i = 1; i <= 1500; ++i) defs += "\\cellx" + std::to_string(i * 20);
  auto p = rtftest::Process("{\\rtf1 \\trowd" + defs + "\\pard\\intbl x\\cell\\row}");
  ASSERT_FALSE(p->MainDestination->Paras.empty());
  EXPECT_EQ(p->MainDestination->Paras[0]->Cells.size(), 1000u);
}

TEST(RTFTables, Grid) {
  TOfficeTable t;
  for (double x : {10.0, 0.0, 11.0, 5.0, 12.5, 13.0}) t.AddColPos(x);
  EXPECT_EQ(t.Cols, (std::vector<double>{0, 5, 10, 12.5}));
  int32_t start = 0, span = 0;
  t.GetColIndex(5, 7.5, start, span);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(span, 2);
  t.GetColIndex(99, 1, start, span);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(span, 1);
  EXPECT_EQ(t.CellAt(0, 0), nullptr);
  // A left edge matches a position within 2 pixels, a right edge one closer than 2.
  const struct {
    double X, W;
    int32_t Start, Span;
  } cases[] = {{3, 2, 1, 1}, {0, 8, 0, 1}, {0, 8.5, 0, 2}, {0, 12.5, 0, 3}, {7, 4, 1, 1}};
  for (const auto& c : cases) {
    t.GetColIndex(c.X, c.W, start, span);
    EXPECT_EQ(start, c.Start) << c.X << " " << c.W;
    EXPECT_EQ(span, c.Span) << c.X << " " << c.W;
  }
}

// Many rows of distinct edges: every cell finds its own column, and a merged
// cell below lengthens the span of the cell above it.
TEST(RTFTables, WideGridOfDistinctEdges) {
  TOfficeTable t;
  const int n = 400;
  for (int r = 0; r < n; ++r) {
    TOfficeTableRow& row = t.AddRow();
    row.resize(2);
    row[0].Right = 10.0 * (r + 1);
    row[1].Right = 10.0 * n + 10;
    row[1].Merged = r > 0 && r % 2 == 1;
  }
  t.CreateColumns();
  ASSERT_EQ(t.Cols.size(), size_t(n + 2));
  for (int r = 0; r < n; ++r) {
    EXPECT_EQ(t.Rows[r][0].Colspan, r + 1) << r;
    EXPECT_EQ(t.Rows[r][1].Colspan, n + 1 - (r + 1)) << r;
  }
  // No cell of the row below starts where a last cell does, so the row's last
  // cell stands for it: merged below an even row, not below an odd one.
  EXPECT_EQ(t.Rows[0][1].Rowspan, 2);
  EXPECT_EQ(t.Rows[1][1].Rowspan, 1);
  EXPECT_EQ(t.Rows[2][1].Rowspan, 2);
  EXPECT_EQ(t.CellAt(3, 2), &t.Rows[2][1]);
  EXPECT_EQ(t.CellAt(7, 2), &t.Rows[2].back());
}

}  // namespace
