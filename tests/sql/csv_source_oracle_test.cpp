// Generated CSV files read by our reader and by Python's csv module give the same
// cells: quotes, the three delimiters, blank lines, cells over several lines and
// Cyrillic text in UTF-8 (with and without a byte-order mark) and in CP1251
// (converted by iconv).
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "file_sources_util.h"
#include "sql/sources/sql_csv_source.h"
#include "test_util.h"

namespace {

using namespace ht;
using namespace httest;

std::string Unhex(const std::string& h) {
  if (h == "-") return {};
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) out += char(std::stoi(h.substr(i, 2), nullptr, 16));
  return out;
}

Rows PythonRows(const std::string& path, const std::string& encoding, char delim) {
  int status = 0;
  const std::string out = RunCommand(std::string(Python()) + " " + HT_TEST_DATA "/csv_cells.py '" +
                                         path + "' " + encoding + " " + std::to_string(int(delim)),
                                     &status);
  EXPECT_EQ(status, 0) << out;
  Rows rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> row;
    std::istringstream cells(line);
    std::string h;
    while (cells >> h) row.push_back(Unhex(h));
    rows.push_back(std::move(row));
  }
  return rows;
}

// A random cell: plain words, Cyrillic, and now and then the characters that
// need quotes.
std::string RandomCell(std::mt19937& rng, char delim) {
  static const char* const kPieces[] = {
      "abc",  "42",       " ",   "\xD0\x96\xD1\x91\xD0\xBB", "\"",   ",",    ";", "\n",
      "\r\n", "\xD0\xAF", "x y", "\xD0\xBF\xD1\x80\xD0\xB8", "3.14", "\"\"", "-", "Q"};
  std::uniform_int_distribution<int> count(0, 4), piece(0, 15);
  std::string cell;
  for (int n = count(rng); n > 0; --n) {
    std::string p = kPieces[piece(rng)];
    // Tab files keep commas and semicolons out, so that tabs decide the delimiter.
    if (delim == '\t' && (p == "," || p == ";")) p = "t";
    cell += p;
  }
  return cell;
}

std::string Quoted(const std::string& cell, char delim) {
  const bool quote =
      cell.empty() || cell.find_first_of(std::string("\"\r\n") + delim) != std::string::npos;
  if (!quote) return cell;
  std::string q = "\"";
  for (char c : cell) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

struct Generated {
  std::string Text;
  Rows Cells;
};

Generated Generate(unsigned seed, char delim) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> cols(2, 6), rows(5, 40), coin(0, 5);
  Generated g;
  const int width = cols(rng);
  std::vector<std::string> header;
  for (int c = 0; c < width; ++c) header.push_back("col" + std::to_string(c));
  g.Cells.push_back(header);
  for (int r = rows(rng); r > 0; --r) {
    const int n = coin(rng) == 0 ? cols(rng) : width;
    std::vector<std::string> row;
    for (int c = 0; c < n; ++c) row.push_back(RandomCell(rng, delim));
    g.Cells.push_back(row);
  }
  for (const auto& row : g.Cells) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c) g.Text += delim;
      // An empty cell is written as "" where it would leave the record's end empty.
      g.Text += row[c].empty() && c + 1 < row.size() && coin(rng) < 3 ? std::string()
                                                                      : Quoted(row[c], delim);
    }
    g.Text += coin(rng) < 3 ? "\n" : "\r\n";
    if (coin(rng) == 0) g.Text += "\n";  // a blank line
  }
  return g;
}

Rows OurRows(const std::string& path) {
  auto f = std::make_shared<THtCSVFile>();
  f->LoadFromStream(std::make_shared<std::ifstream>(path, std::ios::binary));
  THtCSVDatasource s(f, false);
  Rows rows;
  for (s.First(); !s.Eof(); s.Next()) {
    std::vector<std::string> row = CurrentRow(s, 1);
    while (!row.empty() && row.back() == "<null>") row.pop_back();
    rows.push_back(std::move(row));
  }
  return rows;
}

TEST(CSVOracle, SameCellsAsPythonCsv) {
  struct Kind {
    char Delimiter;
    const char* Encoding;  // how the file is written and how Python reads it
  };
  const Kind kinds[] = {
      {',', "utf-8"}, {';', "utf-8-sig"}, {'\t', "utf-8"}, {',', "cp1251"}, {';', "cp1251"}};
  int files = 0;
  for (unsigned seed = 1; seed <= 12; ++seed)
    for (const Kind& k : kinds) {
      Generated g = Generate(seed * 7919 + unsigned(k.Delimiter), k.Delimiter);
      const std::string name = "gen" + std::to_string(seed) + "_" +
                               std::to_string(int(k.Delimiter)) + "_" + k.Encoding + ".csv";
      std::string path = TempFile(name, std::string(k.Encoding) == std::string("utf-8-sig")
                                            ? "\xEF\xBB\xBF" + g.Text
                                            : g.Text);
      if (std::string(k.Encoding) == "cp1251") {
        const std::string to = path + ".1251";
        int status = 0;
        RunCommand("iconv -f UTF-8 -t CP1251 '" + path + "' > '" + to + "'", &status);
        ASSERT_EQ(status, 0);
        path = to;
      }
      const Rows python = PythonRows(path, k.Encoding, k.Delimiter);
      ASSERT_FALSE(python.empty());
      EXPECT_EQ(OurRows(path), python) << name;
      // The delimiter is found, not given.
      THtCSVFile f;
      f.LoadFromStream(std::make_shared<std::ifstream>(path, std::ios::binary));
      EXPECT_EQ(f.Delimiter, char16_t(k.Delimiter)) << name;
      ++files;
    }
  EXPECT_EQ(files, 60);
}

}  // namespace
