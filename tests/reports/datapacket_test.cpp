// The datapacket element: loading, totals and groups, table generation, cross tables.
#include <gtest/gtest.h>

#include <regex>

#include "core/base/string.h"
#include "core/values/date_format.h"
#include "core/values/format_settings.h"
#include "reports/datapackets/datapacket.h"
#include "reports/document/report_document.h"
#include "test_util.h"

using namespace ht;
using httest::U8;

namespace {

// Pins the process format settings for one test.
class TSettings {
 public:
  // The thousand separator is chosen so that it never equals the decimal one: a comma as decimal
  // gives a space between thousands, any other character gives a comma.
  explicit TSettings(Char Decimal = u'.') : saved_(DefaultFormatSettings()) {
    FormatSettings fs = FormatSettings::Invariant();
    fs.DecimalSeparator = Decimal;
    fs.ThousandSeparator = Decimal == u',' ? u' ' : u',';
    fs.LongTimeFormat = u"hh:nn:ss";
    SetDefaultFormatSettings(fs);
  }
  // Runs when a failed ASSERT leaves the test early too, so settings pinned by one test don't
  // reach the next.
  ~TSettings() { SetDefaultFormatSettings(saved_); }
  // A copy would put the saved settings back a second time, at the end of its own lifetime.
  TSettings(const TSettings&) = delete;
  TSettings& operator=(const TSettings&) = delete;

 private:
  // Filled in the initializer list, before the constructor body replaces the process settings, so
  // it holds what was in force earlier.
  FormatSettings saved_;
};

// The document is held in a static so that the pointer handed out through keep outlives the call.
// It is valid only until the next Render, which replaces the document.
std::string Render(const std::u16string& tpl, THtReportDocument** keep = nullptr) {
  static std::unique_ptr<THtReportDocument> last;
  last = THtReportDocument::CreatefromString(tpl);
  std::string out = U8(last->Render());
  if (keep) *keep = last.get();
  return out;
}

// Returns the message of the exception thrown while loading or rendering, or an empty string when
// nothing was thrown. Exceptions not derived from std::exception pass through to the test
// framework.
std::string RenderError(const std::u16string& tpl) {
  try {
    Render(tpl);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// A packet with the given fields, metadata attributes and rows.
std::u16string Packet(const std::u16string& fields, const std::u16string& rows,
                      const std::u16string& meta = {}, const std::u16string& attrs = {},
                      const std::u16string& extra = {}) {
  // attrs and meta are pasted directly behind the tag names, so each must begin with a space when
  // it isn't empty. extra lands inside the metadata, after the fields, which is where the tests
  // put sql and script elements.
  return u"<datapacket" + attrs + u"><metadata" + meta + u"><fields>" + fields +
         u"</fields>" + extra + u"</metadata><rowdata>" + rows + u"</rowdata></datapacket>";
}

// Counts matches that don't overlap, since the search resumes behind the previous match. The
// searched text must not be empty: the position would then not advance and the loop would not end.
size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
  return n;
}

// The text of every element "<td field=\"NAME\"...>TEXT</td>" of the output, in order.
std::vector<std::string> Cells(const std::string& html, const std::string& field) {
  // Cells of totals rows are td elements as well, so the expected lists in the tests end with the
  // totals cell, which is an empty string for a field without a total.
  std::vector<std::string> out;
  // The cell text may not contain a "<", so a cell with markup inside is left out of the result.
  // The field name goes into the pattern as it is and must not hold characters special to regular
  // expressions.
  const std::regex re("<td[^>]* field=\"" + field + "\"[^>]*>([^<]*)</td>|<td field=\"" + field +
                       "\"[^>]*>([^<]*)</td>");
  // The iterator refers to the regex and the string without copying them, so both have to stay
  // alive through the loop.
  for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator();
       ++it)
    out.push_back((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
  return out;
}

// The sum on AMOUNT brings a totals row, so tests with these fields expect one cell more per field
// than there are data rows.
const std::u16string kTwoFields =
    u"<field name=\"NAME\"/><field name=\"AMOUNT\" total=\"sum\"/>";

}  // namespace

// --- element and loading --------------------------------------------------------------------

TEST(Datapacket, InlinePacketStructure) {
  // The settings are pinned before rendering because totals are formatted with the process-wide
  // separators.
  TSettings s;
  const std::string out = Render(
      u"<div>" +
      Packet(kTwoFields, u"<R ROW=\"0\" NAME=\"a\" AMOUNT=\"1\"/><R ROW=\"1\" NAME=\"b\" AMOUNT=\"2\"/>",
             u"", u" class=\"grid\"") +
      u"</div>");
  // The packet element itself must be gone: a container with the table stands in its place, and
  // the packet's class attribute moves to the table.
  EXPECT_EQ(out.find("<datapacket"), std::string::npos) << out;
  EXPECT_NE(out.find("<div><container><table class=\"grid\"><thead>"), std::string::npos) << out;
  EXPECT_NE(out.find("</thead>\r\n<tbody>"), std::string::npos) << out;
  EXPECT_NE(out.find("</tbody>\r\n<tfoot>"), std::string::npos) << out;
  EXPECT_NE(out.find("</tfoot></table></container></div>"), std::string::npos) << out;
  // Without a caption the field name serves as the header text.
  EXPECT_NE(out.find("<tr><th field=\"NAME\">NAME</th><th field=\"AMOUNT\">AMOUNT</th></tr>"),
            std::string::npos)
      << out;
  // The output is written back through the HTML parser: attribute names in lower
  // case and in name order.
  EXPECT_NE(out.find("<tr amount=\"1\" class=\"even\" name=\"a\" row=\"0\"><td field=\"NAME\">a</td>"
                     "<td field=\"AMOUNT\">1</td></tr>"),
            std::string::npos)
      << out;
  // Striping starts with "even" on the first row, so the second of the two rows is "odd".
  EXPECT_NE(out.find("class=\"odd\""), std::string::npos) << out;
  // The totals row stands in the footer.
  EXPECT_NE(out.find("<tfoot><tr amount=\"3\" class=\"total\"><td field=\"NAME\"></td><td "
                     "field=\"AMOUNT\">3</td></tr></tfoot>"),
            std::string::npos)
      << out;
}

// Rows without metadata are refused at once. Metadata without rowdata makes the packet turn to SQL
// for its rows, which fails here because no adapter is set up.
TEST(Datapacket, LoadingErrors) {
  EXPECT_EQ(RenderError(u"<datapacket><rowdata/></datapacket>"), "METADATA not found in datapacket");
  EXPECT_EQ(RenderError(u"<datapacket><metadata><fields/></metadata></datapacket>"),
            "No SQL adapter available");
}

// A filter that rejects every row leaves a table with its header and an empty body; the table
// isn't dropped.
TEST(Datapacket, FalseFilterKeepsHeader) {
  const std::string out = Render(Packet(kTwoFields, u"<R NAME=\"a\" AMOUNT=\"1\"/>", u"",
                                        u"", u"<sql filter=\"1 = 2\"></sql>"));
  EXPECT_NE(out.find("<thead><tr><th field=\"NAME\">"), std::string::npos) << out;
  EXPECT_NE(out.find("<tbody></tbody>"), std::string::npos) << out;
  const std::string kept = Render(Packet(kTwoFields, u"<R NAME=\"a\" AMOUNT=\"1\"/><R NAME=\"b\" AMOUNT=\"5\"/>",
                                         u"", u"", u"<sql filter=\"AMOUNT > 2\"></sql>"));
  // Totals are computed after filtering: the row with 1 is gone, so the sum is 5 and not 6. The
  // empty NAME is the totals cell.
  EXPECT_EQ(Cells(kept, "NAME"), (std::vector<std::string>{"b", ""})) << kept;
  EXPECT_EQ(Cells(kept, "AMOUNT"), (std::vector<std::string>{"5", "5"})) << kept;
}

TEST(Datapacket, OrderDescendingIgnoringCase) {
  // The "^" in front of the field name asks for descending order. Comparing by character code
  // would give b, a, D, C, because capitals sort below small letters; the expected D, C, b, a
  // shows that case is ignored.
  const std::string out = Render(Packet(
      u"<field name=\"NAME\"/>", u"<R NAME=\"b\"/><R NAME=\"C\"/><R NAME=\"a\"/><R NAME=\"D\"/>", u"",
      u"", u"<sql order=\"^NAME\"></sql>"));
  EXPECT_EQ(Cells(out, "NAME"), (std::vector<std::string>{"D", "C", "b", "a"})) << out;
  // The float type makes the comparison numeric. As text, "10" would come before "9".
  const std::string numbers = Render(Packet(
      u"<field name=\"N\" type=\"float\"/>", u"<R N=\"10\"/><R N=\"9\"/><R N=\"-1.5\"/>", u"", u"",
      u"<sql order=\"N\"></sql>"));
  EXPECT_EQ(Cells(numbers, "N"), (std::vector<std::string>{"-1.5", "9", "10"})) << numbers;
}

// The inner packet is a direct child of the outer one, outside its rowdata. Only the outer table
// is written, and the inner data must not show up anywhere in the output.
TEST(Datapacket, NestedPacketWrittenOnce) {
  const std::string out = Render(
      u"<datapacket><metadata><fields><field name=\"A\"/></fields></metadata><rowdata>"
      u"<R A=\"outer\"/></rowdata>" +
      Packet(u"<field name=\"B\"/>", u"<R B=\"inner\"/>") + u"</datapacket>");
  EXPECT_EQ(Count(out, "<table"), 1u) << out;
  EXPECT_NE(out.find("outer"), std::string::npos) << out;
  EXPECT_EQ(out.find("inner"), std::string::npos) << out;
}

TEST(Datapacket, NamedPacketRegistersVariables) {
  THtReportDocument* doc = nullptr;
  // The doc pointer may be used below because no other Render call follows in this test.
  Render(Packet(u"<field name=\"ID\"/>", u"<R ID=\"7\"/>", u"", u" name=\"orders\""), &doc);
  // ASSERT is used for the lookups that must succeed, so the test stops before the row variable is
  // read.
  ASSERT_NE(doc->FindVariable(u"orders"), nullptr);
  ASSERT_NE(doc->FindVariable(u"orders-data"), nullptr);
  EXPECT_EQ(U8(DatapacketRowAttr(doc->FindVariable(u"orders-data"), u"ID")), "7");
  // ID has no total, and no totals variable is registered for the packet.
  EXPECT_EQ(doc->FindVariable(u"orders-total"), nullptr);
}

TEST(Datapacket, HideEmpty) {
  // The container remains even when the table is suppressed, so the surrounding markup keeps a
  // placeholder.
  EXPECT_EQ(Render(u"<p>" + Packet(kTwoFields, u"", u"", u" hideempty=\"true\"") + u"</p>"),
            "<p><container></container></p>");
  // Having no rows isn't enough to hide the table; without hideempty it is still written.
  EXPECT_NE(Render(Packet(kTwoFields, u"")).find("<table"), std::string::npos);
  // visible="false" hides the table although there is a row to show.
  EXPECT_EQ(Render(u"<p>" + Packet(kTwoFields, u"<R NAME=\"x\"/>", u"", u" visible=\"false\"") +
                   u"</p>"),
            "<p><container></container></p>");
}

// B is computed per row: 3 gives 6 and 4 gives 8. The division by zero in C doesn't abort the
// report but puts a text into the cell. The test leaves its wording open and asks only that it is
// not empty and the same in both rows.
TEST(Datapacket, ComputedColumnsAndErrors) {
  const std::string out = Render(Packet(
      u"<field name=\"A\"/><field name=\"B\" value=\"A * 2\"/><field name=\"C\" value=\"A div 0\"/>",
      u"<R A=\"3\"/><R A=\"4\"/>"));
  EXPECT_EQ(Cells(out, "B"), (std::vector<std::string>{"6", "8"})) << out;
  const auto errors = Cells(out, "C");
  // Stops the test before the two elements are indexed.
  ASSERT_EQ(errors.size(), 2u) << out;
  EXPECT_FALSE(errors[0].empty());
  EXPECT_EQ(errors[0], errors[1]);
}

TEST(Datapacket, MaxCountSummaryRow) {
  std::u16string rows;
  for (int i = 1; i <= 10; ++i)
    rows += u"<R NAME=\"n" + IntToStr(i) + u"\" AMOUNT=\"" + IntToStr(i) + u"\"/>";
  TSettings s;
  // Of the ten rows three are written, and the rest are folded into one row labelled with their
  // count, 10 - 3 = 7. The total 1 + 2 + 3 + 49 = 55 equals the sum of 1 to 10, so the folded rows
  // are counted exactly once.
  const std::string out =
      Render(Packet(kTwoFields, rows, u"", u"", u"<sql maxcount=\"3\"></sql>"));
  // n1..n3, the summary of n4..n10 (4 + ... + 10 = 49), the totals row.
  EXPECT_EQ(Cells(out, "NAME"), (std::vector<std::string>{"n1", "n2", "n3", "...(7)", ""})) << out;
  EXPECT_EQ(Cells(out, "AMOUNT"), (std::vector<std::string>{"1", "2", "3", "49", "55"})) << out;
}

TEST(Datapacket, ScriptSeesThePacket) {
  // The script changes the first row, index 0, and the new value appears in the cell, so it has to
  // run after the rows are loaded and before the table is written.
  const std::string out = Render(Packet(
      u"<field name=\"A\"/>", u"<R A=\"1\"/>", u"", u"",
      u"<script>rowdata.GetNode(0).SetAttr('A', 'changed');</script>"));
  EXPECT_EQ(Cells(out, "A"), (std::vector<std::string>{"changed"})) << out;
}

// --- totals and groups ----------------------------------------------------------------------

TEST(DatapacketTotals, RoundingAndCorrectSum) {
  TSettings s;
  const std::u16string rows = u"<R V=\"0.333\"/><R V=\"0.333\"/><R V=\"0.334\"/>";
  const std::string plain =
      Render(Packet(u"<field name=\"V\" precision=\"2\" total=\"sum\"/>", rows));
  // Each value is rounded to two places before it is added: 0.33 + 0.33 + 0.33 = 0.99, while the
  // cells keep their unrounded source text.
  EXPECT_EQ(Cells(plain, "V"), (std::vector<std::string>{"0.333", "0.333", "0.334", "0.99"})) << plain;
  const std::string corrected =
      Render(Packet(u"<field name=\"V\" precision=\"2\" total=\"sum\" correctsum=\"1\"/>", rows));
  // With correctsum the total is the true sum, 1, and the missing 0.01 is added to the last row:
  // 0.33 becomes 0.34. The other rows are left as they were.
  EXPECT_EQ(Cells(corrected, "V"), (std::vector<std::string>{"0.333", "0.333", "0.34", "1"}))
      << corrected;
}

// Both separators are understood when reading, 1,25 + 2.5 = 3,75, but totals are written with the
// comma of the settings. Source cells are not reformatted. The average is (1 + 2) / 2 = 1,5.
TEST(DatapacketTotals, DecimalCommaSettings) {
  TSettings s(u',');
  const std::string out =
      Render(Packet(u"<field name=\"V\" total=\"sum\"/><field name=\"W\" total=\"avg\"/>",
                    u"<R V=\"1,25\" W=\"1\"/><R V=\"2.5\" W=\"2\"/>"));
  EXPECT_EQ(Cells(out, "V"), (std::vector<std::string>{"1,25", "2.5", "3,75"})) << out;
  EXPECT_EQ(Cells(out, "W"), (std::vector<std::string>{"1", "2", "1,5"})) << out;
}

TEST(DatapacketTotals, TimesKindsAndLabels) {
  TSettings s;
  const std::string out = Render(Packet(
      u"<field name=\"NAME\" total=\"Итого\"/><field name=\"T\" total=\"sum\"/>"
      u"<field name=\"N\" total=\"sum\" total2=\"max\"/><field name=\"D\" total=\"count(distinct)\" "
      u"total2=\"count(*)\"/>",
      u"<R NAME=\"a\" T=\"1:30\" N=\"1\" D=\"x\"/><R NAME=\"b\" T=\"0:45\" N=\"abc\" D=\"X\"/>"
      u"<R NAME=\"c\" N=\"7\" D=\"y\"/>"));
  // The expected time, 1:30 + 0:45 = 2:15, is formatted by the library itself, so the test doesn't
  // depend on how the time is spelled.
  const std::string time = U8(TimeToStr(StrToTime(u"2:15")));
  EXPECT_EQ(Cells(out, "T"), (std::vector<std::string>{"1:30", "0:45", "", time, ""})) << out;
  // "abc" is not a number, and the 7 behind it counts in neither total: sum and max are both 1.
  EXPECT_EQ(Cells(out, "N"), (std::vector<std::string>{"1", "abc", "7", "1", "1"})) << out;
  // count(distinct) ignores case, so x and X are one value and the result is 2, while count(*)
  // gives all 3 rows.
  EXPECT_EQ(Cells(out, "D"), (std::vector<std::string>{"x", "X", "y", "2", "3"})) << out;
  // A total that isn't a known kind is taken as a label and printed in the totals row.
  EXPECT_EQ(Cells(out, "NAME"), (std::vector<std::string>{"a", "b", "c", "Итого", ""})) << out;
  EXPECT_NE(out.find("class=\"total\" d=\"2\""), std::string::npos) << out;
  EXPECT_NE(out.find("<tr class=\"total2\" d=\"3\" n=\"1\">"), std::string::npos) << out;
}

TEST(DatapacketTotals, GroupsAndAllTotals) {
  TSettings s;
  const std::u16string rows =
      u"<R CITY=\"Moscow\" A=\"1\"/><R CITY=\"Moscow\" A=\"2\"/><R CITY=\"Omsk\" A=\"5\"/>";
  const std::u16string fields = u"<field name=\"CITY\"/><field name=\"A\" total=\"sum\"/>";
  const std::string out = Render(Packet(fields, rows, u" group=\"CITY\""));
  // Each group's rows are followed by its own sum: 1 and 2 give 3 for Moscow, the single 5 gives 5
  // for Omsk.
  EXPECT_EQ(Cells(out, "A"), (std::vector<std::string>{"1", "2", "3", "5", "5"})) << out;
  // Group header rows, group totals in the body, no end totals.
  EXPECT_EQ(Count(out, "<tr class=\"group\">"), 2u) << out;
  EXPECT_EQ(Count(out, "class=\"total\""), 2u) << out;
  EXPECT_NE(out.find("<tfoot></tfoot>"), std::string::npos) << out;
  const size_t moscow = out.find("<tr class=\"group\"><td colspan=\"2\">Moscow</td>");
  const size_t omsk = out.find("<tr class=\"group\"><td colspan=\"2\">Omsk</td>");
  ASSERT_NE(moscow, std::string::npos) << out;
  ASSERT_NE(omsk, std::string::npos) << out;
  // Moscow's total must come before the Omsk header. If it were missing, find would return npos,
  // the largest value, and the comparison would fail as well.
  EXPECT_LT(out.find("<td field=\"A\">3</td>"), omsk);

  // alltotals adds the grand total 1 + 2 + 5 = 8 to the footer, under a class of its own that
  // tells it from the group totals.
  const std::string all = Render(Packet(fields, rows, u" group=\"CITY\" alltotals=\"true\""));
  EXPECT_NE(all.find("<tfoot><tr a=\"8\" class=\"total_all\"><td field=\"CITY\"></td><td field=\"A\">8</td>"),
            std::string::npos)
      << all;
}

TEST(DatapacketTotals, TotalsFunctionInCells) {
  TSettings s;
  // The leading "=" makes the template an expression, and totals finds field A by the lower-case
  // name. Both rows show 2 + 6 = 8 even though the first is written before the second; P's own
  // totals cell is empty.
  const std::string out = Render(Packet(
      u"<field name=\"A\" total=\"sum\"/><field name=\"P\" value=\"1\" template=\"=totals('a', 'sum')\"/>",
      u"<R A=\"2\"/><R A=\"6\"/>"));
  // The template is evaluated when the table is written: the totals are known.
  EXPECT_EQ(Cells(out, "P"), (std::vector<std::string>{"8", "8", ""})) << out;
}

// --- table generation -----------------------------------------------------------------------

TEST(DatapacketTable, HeaderLevels) {
  // The "|" splits a caption into header levels. Neighbours with the same upper part share one
  // cell, which carries the name of the first field, and a caption with one level spans both
  // header rows.
  const std::string out = Render(Packet(
      u"<field name=\"CITY\" caption=\"Address|City\"/><field name=\"STREET\" "
      u"caption=\"Address|Street\"/><field name=\"NAME\" caption=\"Name\"/>",
      u"<R CITY=\"c\" STREET=\"s\" NAME=\"n\"/>"));
  EXPECT_NE(out.find("<thead><tr><th colspan=\"2\" field=\"CITY\">Address</th><th field=\"NAME\" "
                     "rowspan=\"2\">Name</th></tr>\r\n<tr><th field=\"CITY\">City</th><th "
                     "field=\"STREET\">Street</th></tr>\r\n</thead>"),
            std::string::npos)
      << out;
}

TEST(DatapacketTable, AutosortLinks) {
  // autosort wraps the caption in a link whose handler sets the table's sort column to the clicked
  // one.
  const std::string out = Render(Packet(u"<field name=\"A\" caption=\"Amount\"/>", u"<R A=\"1\"/>",
                                        u" autosort=\"true\""));
  EXPECT_NE(out.find("<th field=\"A\"><a onclick=\"this.upto('table').SortColumn:=this.parent.Col;\">"
                     "Amount</a></th>"),
            std::string::npos)
      << out;
}

TEST(DatapacketTable, CellFormats) {
  TSettings s;
  const std::string out = Render(Packet(
      u"<field name=\"E\" empty=\"-\" total=\"sum\"/><field name=\"M\" format=\"mmm\"/>"
      u"<field name=\"H\" format=\"hhh:nn:ss\"/><field name=\"F\" format=\"0.00\"/>",
      u"<R E=\"0\" M=\"0.5\" H=\"1.5\" F=\"1234.5\"/><R E=\" \" M=\"\" H=\"0.25\" F=\"abc\"/>"));
  // Zero and a blank value both count as empty and show the "-" text, but the sum in the totals
  // row is printed as 0.
  EXPECT_EQ(Cells(out, "E"), (std::vector<std::string>{"-", "-", "0"})) << out;
  // The value is a fraction of a day and "mmm" gives whole minutes: 0.5 * 1440 = 720. An empty
  // value stays empty.
  EXPECT_EQ(Cells(out, "M"), (std::vector<std::string>{"720", "", ""})) << out;
  // "hhh" counts hours beyond a day: 1.5 days are 36 hours, not 12.
  EXPECT_EQ(Cells(out, "H"), (std::vector<std::string>{"36:00:00", "06:00:00", ""})) << out;
  // Text that is not a number is formatted as zero.
  EXPECT_EQ(Cells(out, "F"), (std::vector<std::string>{"1234.50", "0.00", ""})) << out;
}

// rowspan="*" merges equal values in neighbouring rows, so the second A row has no K cell and its
// tr is directly followed by the V cell. A _colspan="*" on a row stretches its first cell over
// both columns, and the value "wide" is not written.
TEST(DatapacketTable, RowSpanAndColSpan) {
  const std::string out = Render(Packet(u"<field name=\"K\" rowspan=\"*\"/><field name=\"V\"/>",
                                        u"<R K=\"A\" V=\"1\"/><R K=\"A\" V=\"2\"/><R K=\"B\" V=\"3\"/>"
                                        u"<R K=\"x\" V=\"wide\" _colspan=\"*\"/>"));
  EXPECT_NE(out.find("<td field=\"K\" rowspan=\"2\">A</td><td field=\"V\">1</td>"), std::string::npos)
      << out;
  EXPECT_NE(out.find("><td field=\"V\">2</td></tr>"), std::string::npos) << out;
  EXPECT_NE(out.find("<td field=\"K\">B</td>"), std::string::npos) << out;
  EXPECT_NE(out.find("<td colspan=\"2\" field=\"K\">x</td></tr>"), std::string::npos) << out;
}

TEST(DatapacketTable, EscapingAndHtml) {
  const std::u16string evil = u"&quot;&gt;&lt;b&gt;&amp;";  // "><b>& in the markup
  // One string with a quote, angle brackets and an ampersand is sent through each way into the
  // output: cell text, row attributes, the ROW_CLASS and T_CLASS values and the "=C" expressions.
  const std::string out = Render(Packet(
      u"<field name=\"T\"/><field name=\"H\" html=\"true\"/><field name=\"C\" class=\"=C\" "
      u"style=\"=C\"/>",
      u"<R T=\"" + evil + u"\" H=\"&lt;i&gt;x&lt;/i&gt;\" C=\"" + evil + u"\" ROW_CLASS=\"" + evil +
          u"\" T_CLASS=\"" + evil + u"\"/>"));
  EXPECT_EQ(out.find("<b>"), std::string::npos) << out;
  // In text the quote may stand as it is; in an attribute value it must be escaped, or it would
  // end the value early.
  EXPECT_NE(out.find("<td class=\"&quot;&gt;&lt;b&gt;&amp;\" field=\"T\">\"&gt;&lt;b&gt;&amp;</td>"),
            std::string::npos)
      << out;
  // html="true" is the exception: the value is written as markup, so the i element survives.
  EXPECT_NE(out.find("<td field=\"H\"><i>x</i></td>"), std::string::npos) << out;
  EXPECT_NE(out.find("style=\"&quot;&gt;&lt;b&gt;&amp;\""), std::string::npos) << out;
  EXPECT_NE(out.find("<tr c=\"&quot;&gt;&lt;b&gt;&amp;\" class=\"&quot;&gt;&lt;b&gt;&amp;\" "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" t=\"&quot;&gt;&lt;b&gt;&amp;\""), std::string::npos) << out;
}

TEST(DatapacketTable, TemplatesAndGroupHeader) {
  // In the cell template "@G@" takes the value of field G and "#" the cell's own, so the first row
  // gives [g1:1]. The row template receives the finished cells in _text; triple braces insert them
  // unescaped, as they are markup already.
  const std::string out = Render(
      u"<datapacket><metadata group=\"G\" header=\"false\"><fields><field name=\"G\"/>"
      u"<field name=\"N\" template=\"[@G@:#]\" width=\"40\"/></fields></metadata><rowdata>"
      u"<R G=\"g1\" N=\"1\"/><R G=\"g1\" N=\"2\"/></rowdata>"
      u"<template-row custom=\"true\"><![CDATA[<tr class=\"mine\">{{{_text}}}</tr>]]></template-row>"
      u"</datapacket>");
  EXPECT_NE(out.find("<thead></thead>"), std::string::npos) << out;
  // The group header keeps its own form, one cell across both columns; the custom row template is
  // not applied to it.
  EXPECT_NE(out.find("<tr class=\"group\"><td colspan=\"2\">g1</td></tr>"), std::string::npos) << out;
  EXPECT_NE(out.find("<tr class=\"mine\"><td field=\"G\">g1</td><td field=\"N\" width=\"40\">[g1:1]</td>"),
            std::string::npos)
      << out;
  // The width goes on the first row only.
  EXPECT_NE(out.find("<td field=\"N\">[g1:2]</td>"), std::string::npos) << out;
}

// The detail filter is evaluated once per master row against that row's id. Master 1 gets the row
// with 10, master 2 gets 20 and 5. Three detail rows and two totals rows make the five X cells,
// with totals 10 and 25.
TEST(DatapacketTable, MasterDetail) {
  const std::string out = Render(
      u"<datapacket><metadata><fields><field name=\"ID\"/></fields></metadata><rowdata>"
      u"<R ID=\"1\"/><R ID=\"2\"/></rowdata>"
      u"<detail><metadata><fields><field name=\"X\" total=\"sum\"/></fields>"
      u"<sql filter=\"MASTERID = masterdata.GetAttribute('id')\"></sql></metadata><rowdata>"
      u"<R MASTERID=\"1\" X=\"10\"/><R MASTERID=\"2\" X=\"20\"/><R MASTERID=\"2\" X=\"5\"/></rowdata>"
      u"</detail></datapacket>");
  // Each master row is followed by its own detail table (filters of one do not
  // change the next).
  EXPECT_EQ(Count(out, "<td field=\"X\">"), 5u) << out;
  EXPECT_NE(out.find("<td field=\"X\">25</td>"), std::string::npos) << out;
  EXPECT_NE(out.find("<td field=\"X\">10</td></tr></tfoot>"), std::string::npos) << out;
}

// --- cross tables ---------------------------------------------------------------------------

TEST(DatapacketCross, ByNumber) {
  TSettings s;
  const std::u16string fields = u"<field name=\"SHOP\"/><field name=\"*\" total=\"sum\"/>";
  // Input rows of one shop fold into one output row: FIELD picks the column F1 or F2 and VALUE
  // fills it. FTOTAL adds across, 5 + 7 = 12 for A, and the totals row adds down. B has no row for
  // field 2, so that cell stays empty.
  const std::string out = Render(Packet(
      fields, u"<R SHOP=\"A\" FIELD=\"1\" VALUE=\"5\"/><R SHOP=\"A\" FIELD=\"2\" VALUE=\"7\"/>"
              u"<R SHOP=\"B\" FIELD=\"1\" VALUE=\"3\"/>",
      u" transform=\"1-2\""));
  EXPECT_EQ(Cells(out, "SHOP"), (std::vector<std::string>{"A", "B", ""})) << out;
  // The star's attributes ("total" too) go onto every generated column.
  EXPECT_EQ(Cells(out, "F1"), (std::vector<std::string>{"5", "3", "8"})) << out;
  EXPECT_EQ(Cells(out, "F2"), (std::vector<std::string>{"7", "", "7"})) << out;
  EXPECT_EQ(Cells(out, "FTOTAL"), (std::vector<std::string>{"12", "3", "15"})) << out;
  EXPECT_NE(out.find("<th field=\"F1\">1</th><th field=\"F2\">2</th>"), std::string::npos) << out;
  // Only neighbouring rows with the same SHOP are folded, so A, B, A gives three rows. The input
  // has to be ordered by the row fields to get one row per shop.
  const std::string runs = Render(Packet(
      fields, u"<R SHOP=\"A\" FIELD=\"1\" VALUE=\"5\"/><R SHOP=\"B\" FIELD=\"1\" VALUE=\"3\"/>"
              u"<R SHOP=\"A\" FIELD=\"2\" VALUE=\"7\"/>",
      u" transform=\"1-2\""));
  EXPECT_EQ(Cells(runs, "SHOP"), (std::vector<std::string>{"A", "B", "A", ""})) << runs;
  // Without a star field nothing changes.
  const std::string none = Render(Packet(u"<field name=\"SHOP\"/>", u"<R SHOP=\"A\" FIELD=\"1\"/>",
                                         u" transform=\"1-2\""));
  EXPECT_EQ(none.find("F1"), std::string::npos) << none;
}

TEST(DatapacketCross, ByNames) {
  TSettings s;
  // The sizes arrive as S, M, L but the columns come out as L, M, S, so column values are sorted
  // and don't follow the order of the data.
  std::u16string rows;
  for (const char16_t* m : {u"feb", u"jan"})
    for (const char16_t* z : {u"S", u"M", u"L"})
      rows += u"<R SHOP=\"A\" MONTH=\"" + String(m) + u"\" SIZE=\"" + String(z) + u"\" VALUE=\"1\"/>";
  const std::string out = Render(Packet(u"<field name=\"SHOP\"/><field name=\"*\"/>", rows,
                                        u" transform=\"MONTH,SIZE\""));
  // Two months times three sizes give F0 to F5, numbered from zero. The month cells begin with
  // colspan and aren't matched here, and a total column would raise the count: without a total on
  // the star field there is none.
  EXPECT_EQ(Count(out, "<th field=\"F"), 6u) << out;
  EXPECT_NE(out.find("<th colspan=\"3\" field=\"F0\">feb</th><th colspan=\"3\" field=\"F3\">jan</th>"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("<th field=\"F0\">L</th><th field=\"F1\">M</th><th field=\"F2\">S</th>"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("<th field=\"SHOP\" rowspan=\"2\">SHOP</th>"), std::string::npos) << out;
  // totalcolumn sets how the row total is made: the larger of 5 and 7 is 7, where the sum would be
  // 12. The total column takes its caption from the label in SHOP's total attribute.
  const std::string max = Render(Packet(
      u"<field name=\"SHOP\" total=\"Итого\"/><field name=\"*\" total=\"sum\" totalcolumn=\"max\"/>",
      u"<R SHOP=\"A\" K=\"x\" VALUE=\"5\"/><R SHOP=\"A\" K=\"y\" VALUE=\"7\"/>", u" transform=\"K\""));
  EXPECT_EQ(Cells(max, "FTOTAL"), (std::vector<std::string>{"7", "7"})) << max;
  EXPECT_NE(max.find("<th field=\"FTOTAL\">Итого</th>"), std::string::npos) << max;
}

TEST(DatapacketTotals, MinMaxStartAtTheFirstValue) {
  TSettings s;
  // The first row has no value: the minimum is 5, not 0.
  const std::string out = Render(Packet(
      u"<field name=\"A\"/><field name=\"V\" total=\"min\" total2=\"max\"/>",
      u"<R A=\"x\"/><R A=\"y\" V=\"5\"/><R A=\"z\" V=\"7\"/>"));
  // The first three entries are the data rows, then come the min and max totals rows. The empty
  // value is skipped by both.
  EXPECT_EQ(Cells(out, "V"), (std::vector<std::string>{"", "5", "7", "5", "7"})) << out;
}

TEST(DatapacketTable, RowSpanStaysInsideItsGroup) {
  // K is "A" in all three rows, so merging by value alone would run across the group border.
  const std::string out = Render(Packet(
      u"<field name=\"G\"/><field name=\"K\" rowspan=\"*\"/><field name=\"V\" total=\"sum\"/>",
      u"<R G=\"1\" K=\"A\" V=\"1\"/><R G=\"1\" K=\"A\" V=\"2\"/><R G=\"2\" K=\"A\" V=\"3\"/>",
      u" group=\"G\""));
  // Group 1: one cell spanning two rows; its totals row and group 2 get cells of
  // their own.
  EXPECT_EQ(Count(out, "rowspan=\"2\""), 1u) << out;
  EXPECT_EQ(Count(out, "rowspan="), 1u) << out;
  // The one plain cell belongs to group 2; the second row of group 1 is covered by the span and
  // has none.
  EXPECT_EQ(Count(out, "<td field=\"K\">A</td>"), 1u) << out;
}

TEST(DatapacketTable, CellTemplateWithDetail) {
  // A cell template that writes a "detail" element renders it as a packet of its
  // own (a nested report).
  const std::string out = Render(
      u"<datapacket><metadata><fields><field name=\"ID\"><template-cell><![CDATA["
      u"{{{value}}}<detail><metadata><fields><field name=\"X\"/></fields>"
      u"</metadata><rowdata><R X=\"in-{{value}}\"/></rowdata></detail>]]></template-cell>"
      u"</field></fields></metadata><rowdata><R ID=\"7\"/></rowdata></datapacket>");
  // One table is the outer packet, the other the nested one. CDATA keeps the detail element as
  // plain text of the template until the cell is written.
  EXPECT_EQ(Count(out, "<table"), 2u) << out;
  EXPECT_EQ(Count(out, "<td field=\"ID\">"), 1u) << out;
  EXPECT_NE(out.find("<td field=\"X\">in-7</td>"), std::string::npos) << out;
  EXPECT_EQ(out.find("<detail"), std::string::npos) << out;
}

// A caption beginning with "=" is evaluated per field, with fieldindex counted from zero: "N", "0"
// and the name "A" give N0A.
TEST(DatapacketTable, CaptionExpression) {
  const std::string out = Render(Packet(
      u"<field name=\"A\" caption=\"='N' + IntToStr(fieldindex) + field.GetAttribute('name')\"/>",
      u"<R A=\"1\"/>"));
  EXPECT_NE(out.find("<th field=\"A\">N0A</th>"), std::string::npos) << out;
}
