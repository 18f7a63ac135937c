// The cell texts of generated HTML tables (no spans) read by our source and by
// python3-lxml are the same.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "file_sources_util.h"
#include "sql/language/sql_tokenizer.h"
#include "sql/sources/sql_html_table_source.h"
#include "test_util.h"

namespace {

using namespace ht;
using namespace httest;

std::string RandomCell(std::mt19937& rng) {
  static const char* const kPieces[] = {"abc",
                                        "12",
                                        " ",
                                        "&nbsp;",
                                        "<b>bold</b>",
                                        "&amp;",
                                        "&lt;x&gt;",
                                        "\xD0\x96\xD0\xB8",
                                        "<i>it</i> ok",
                                        "<span>s</span>",
                                        "x&nbsp;y",
                                        "&quot;q&quot;"};
  // The upper bound of piece must stay the last index of kPieces, 11 for 12 entries. A count of 0
  // gives an empty cell.
  std::uniform_int_distribution<int> count(0, 4), piece(0, 11);
  std::string s;
  for (int n = count(rng); n > 0; --n) s += kPieces[piece(rng)];
  return s;
}

std::string Generate(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> tables(1, 3), rows(1, 6), cols(1, 5), coin(0, 3);
  std::string html = "<html><head><meta charset=\"utf-8\"><title>t</title></head><body>";
  for (int t = tables(rng); t > 0; --t) {
    html += "<p>text</p><table>";
    // coin runs from 0 to 3, so about one table in four gets a head. Its two columns need not
    // match the body, which gives rows of unequal length.
    const bool head = coin(rng) == 0;
    if (head) html += "<thead><tr><th>h1</th><th>h2</th></tr></thead><tbody>";
    for (int r = rows(rng); r > 0; --r) {
      html += "<tr>";
      for (int c = cols(rng); c > 0; --c)
        html += std::string(coin(rng) ? "<td>" : "<th>") + RandomCell(rng) + "</td>";
      html += "</tr>";
    }
    if (head) html += "</tbody>";
    html += "</table>";
  }
  return html + "</body></html>";
}

TEST(HtmlDatasourceOracle, SameCellsAsLxml) {
  for (unsigned seed = 1; seed <= 25; ++seed) {
    const std::string html = Generate(seed);
    const std::string path = TempFile("gen" + std::to_string(seed) + ".html", html);
    int status = 0;
    // HT_TEST_DATA has to be a string literal, as it is joined to its neighbours at compile time.
    // The text built below must follow the script's output format exactly.
    const std::string out = RunCommand(
        std::string(Python()) + " " HT_TEST_DATA "/html_cells.py '" + path + "'", &status);
    ASSERT_EQ(status, 0) << out;
    std::string ours;
    auto page = THtmlDatasource::CreateFromBytes(html);
    // The number of tables is not asked for: the index rises until Clone throws for one that is
    // out of range. Stopping too early would show up as a difference from the script's output.
    for (int n = 0;; ++n) {
      const Variant p[] = {Variant(n)};
      IDMDatasourcePtr t;
      try {
        t = page->Clone(p, false);
      } catch (const ESQLException&) {
        break;
      }
      ours += "table " + std::to_string(n) + "\n";
      for (t->First(); !t->Eof(); t->Next()) {
        std::string line;
        // Field 0 is the row number, which is not a cell.
        for (int32_t i = 1; i < t->FieldCount(); ++i) {
          Variant v;
          t->GetFieldValue(i, v);
          // Short rows are filled up with nulls. As the pages have no spans, the first null means
          // that the row has no more cells; an empty cell is an empty string and goes on.
          if (v.IsNull()) break;
          std::string hex;
          // Hex keeps spaces and non-ASCII text from blurring the cell borders: "12" becomes
          // "3132".
          for (unsigned char c : StringToUtf8(v.AsString())) {
            static const char* d = "0123456789abcdef";
            hex += d[c >> 4];
            hex += d[c & 15];
          }
          // The "-" keeps an empty cell visible, so a row of "12" and an empty cell reads "3132
          // -".
          line += (i > 1 ? " " : "") + (hex.empty() ? std::string("-") : hex);
        }
        ours += line + "\n";
      }
    }
    EXPECT_EQ(ours, out) << html;
  }
}

}  // namespace
