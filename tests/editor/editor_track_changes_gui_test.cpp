// Track changes: the change report (its entries, its cut and its encoding) and
// the acceptance of every change with its undo step.
#include <regex>
#include <string>

#include "editor_fixture.h"

namespace httest {
namespace {

using namespace ht;

// Checks the change report and the acceptance of tracked changes by comparing strings. A test
// loads HTML that already holds marks, or turns tracking on and makes the edits itself, then reads
// the report as UTF-8 or accepts the changes and looks at the body. Where undo is checked, the
// expected HTML is saved before the acceptance.
std::string Report(THtmlEditor& Ed) { return StringToUtf8(Ed.ChangesReport()); }

// One report entry as the report writes it.
std::string Entry(const std::string& Kind, int Pos, const std::string& Title,
                  const std::string& Content) {
  // Kinds other than added get the scissors. Title and Content go in unescaped, so a caller passes
  // them already encoded where they are text.
  const std::string icon = Kind == "added" ? "fa fa-pencil-square-o" : "fa fa-scissors";
  return "<a href=\"#\" class=\"" + Kind + "\" pos=\"" + std::to_string(Pos) +
         "\"><span class=\"author\">" + Title + "</span><br><i class=\"" + icon +
         "\"></i> <span class=\"content\">" + Content + "</span></a>";
}

// Positions count the inserted text: X goes in after ab at 2, and the deleted c follows it at 3.
TEST_F(EditorFixture, TrackedInsertionAndDeletionAreReportedInOrder) {
  Ed->TrackChanges = true;
  Ed->Author = u"Ann";
  Load("<p>ab|cd</p>");
  Ed->AddChar(u'X');
  Ed->DeleteChar(Ed->Current(), Ed->Caret.CurrentChar);
  const std::string report = Report(*Ed);
  // Both titles: the author in bold, then the time.
  const std::regex shape(
      "<body>(<a href=\"#\" class=\"added\" pos=\"2\"><span class=\"author\"><b>Ann</b> [^<]+"
      "</span><br><i class=\"fa fa-pencil-square-o\"></i> <span class=\"content\">X</span></a>)"
      "(<a href=\"#\" class=\"deleted\" pos=\"3\"><span class=\"author\"><b>Ann</b> [^<]+"
      "</span><br><i class=\"fa fa-scissors\"></i> <span class=\"content\">c</span></a>)</body>");
  // The whole report has to match, so a further entry or the reverse order fails. The time differs
  // between runs, hence the loose pattern after the author.
  EXPECT_TRUE(std::regex_match(report, shape)) << report << "\n" << BodyHtml();
}

TEST_F(EditorFixture, ChangesReportTable) {
  // The title as it reads once the attribute is decoded. In this form, a bold author and a time,
  // the report keeps it as markup.
  const std::string t = "<b>Ann</b> 1/2/2026 10:00:00";
  const std::string t200(200, 'a');
  struct Case {
    const char* Name;
    std::string Html, Expected;
  };
  // In the surrogate case the emoji takes two UTF-16 units, the 200th and 201st. A cut at 200
  // would halve it, so the entry ends after 199 letters.
  const std::vector<Case> cases = {
      {"no marks", "<p>plain</p>", "<body></body>"},
      {"a mark longer than 200 is cut to 200",
       "<p><span class=\"_added\" title=\"&lt;b&gt;Ann&lt;/b&gt; 1/2/2026 10:00:00\">" +
           std::string(300, 'a') + "</span></p>",
       "<body>" + Entry("added", 0, t, t200) + "</body>"},
      {"the cut keeps a surrogate pair whole",
       "<p><span class=\"_deleted\" title=\"&lt;b&gt;Ann&lt;/b&gt; 1/2/2026 10:00:00\">" +
           std::string(199, 'a') + "\xF0\x9F\x98\x80z</span></p>",
       "<body>" + Entry("deleted", 0, t, std::string(199, 'a')) + "</body>"},
      {"deleted markup reads as text",
       "<p>x<span class=\"_deleted\" title=\"&lt;b&gt;Ann&lt;/b&gt; 1/2/2026 10:00:00\">"
       "&lt;script&gt;alert(1)&lt;/script&gt;</span></p>",
       "<body>" + Entry("deleted", 1, t, "&lt;script&gt;alert(1)&lt;/script&gt;") + "</body>"},
      {"a title of another form is text",
       "<p><span class=\"_added\" title=\"&lt;img src=x onerror=alert(1)&gt;\">y</span></p>",
       "<body>" + Entry("added", 0, "&lt;img src=x onerror=alert(1)&gt;", "y") + "</body>"},
      {"markup after the author is text",
       "<p><span class=\"_added\" title=\"&lt;b&gt;Ann&lt;/b&gt; &lt;i&gt;\">y</span></p>",
       "<body>" + Entry("added", 0, "&lt;b&gt;Ann&lt;/b&gt; &lt;i&gt;", "y") + "</body>"},
      {"an insertion inside a deletion is listed as added",
       "<p><span class=\"_deleted _added\" title=\"&lt;b&gt;Ann&lt;/b&gt; 1/2/2026 10:00:00\">y"
       "</span></p>",
       "<body>" + Entry("added", 0, t, "y") + "</body>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Html);
    EXPECT_EQ(Report(*Ed), c.Expected);
  }
}

TEST_F(EditorFixture, TrackedAuthorStaysTextInTheReport) {
  Ed->TrackChanges = true;
  Ed->Author = u"<i>";
  Load("<p>ab|</p>");
  Ed->AddChar(u'c');
  const std::string report = Report(*Ed);
  EXPECT_NE(report.find("<span class=\"author\"><b>&lt;i&gt;</b> "), std::string::npos) << report;
  // The icon elements of the report carry a class, so this search passes over them and finds an i
  // tag just where the author's name was left unencoded.
  EXPECT_EQ(report.find("<i>"), std::string::npos) << report;
}

TEST_F(EditorFixture, ApplyAllChangesAcceptsAndUndoes) {
  Load("<p>a<span class=\"_added\" title=\"t\">b</span><span class=\"_deleted\" title=\"t\">"
       "c<b>d</b></span>e</p><div class=\"_deleted\"><p>gone</p></div><p>f</p>");
  const std::string before = BodyHtml();
  const int32_t undo = Ed->History->Count();
  Ed->ApplyAllChanges();
  // The insertion keeps its element and title, the deletions go whole.
  EXPECT_EQ(BodyHtml(), "<p>a<span title=\"t\">b</span>e</p><p>f</p>");
  // Three marks are accepted as one step. Without that step the undo below would say nothing about
  // the acceptance, so the test stops here.
  ASSERT_EQ(Ed->History->Count(), undo + 1);
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), before);
}

TEST_F(EditorFixture, ApplyAllChangesWithoutMarksRecordsNothing) {
  Load("<p>ab</p>");
  const int32_t undo = Ed->History->Count();
  Ed->ApplyAllChanges();
  EXPECT_EQ(BodyHtml(), "<p>ab</p>");
  EXPECT_EQ(Ed->History->Count(), undo);
}

TEST_F(EditorFixture, TrackedSelectAllThenAcceptEmptiesTheBody) {
  Ed->TrackChanges = true;
  Ed->Author = u"Ann";
  Load("<p>ab</p><p>cd</p>");
  Ed->SelectAll();
  Ed->DeleteSelection(true, true, true);
  const std::string marked = BodyHtml();
  // Had the deletion removed the text outright, the body would be empty before the acceptance and
  // the count below would prove nothing.
  ASSERT_NE(marked.find("_deleted"), std::string::npos) << marked;
  Ed->ApplyAllChanges();
  EXPECT_EQ(Body()->Count(), 0) << BodyHtml();
  // Takes back the acceptance alone, so the marks return and not the text as it was before the
  // deletion.
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), marked);
}

TEST_F(EditorFixture, TrackedCellDeletionKeepsTheCell) {
  Ed->TrackChanges = true;
  Ed->Author = u"Ann";
  struct Case {
    const char* Name;
    const char* Html;
    const char* Accepted;
  };
  // The brackets in Html stand for the selection. Even when it covers all the cells, acceptance
  // empties them and leaves the table standing.
  const Case cases[] = {
      {"two cells of three",
       "<table><tbody><tr><td>[ab</td><td>cd]</td><td>ef</td></tr></tbody></table><p>z</p>",
       "<table><tbody><tr><td></td><td></td><td>ef</td></tr></tbody></table><p>z</p>"},
      {"the whole table",
       "<table><tbody><tr><td>[ab</td><td>cd]</td></tr></tbody></table><p>z</p>",
       "<table><tbody><tr><td></td><td></td></tr></tbody></table><p>z</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Html);
    Ed->DeleteSelection(true, true, true);
    // The content stays for review, in a deletion mark inside each cell.
    const std::string marked = BodyHtml();
    // The mark has to open right inside the td: an element marked as deleted goes whole on
    // acceptance, which would take the cell with it.
    EXPECT_NE(marked.find("<td><span class=\"_deleted\""), std::string::npos) << marked;
    EXPECT_NE(marked.find(">ab</span></td>"), std::string::npos) << marked;
    EXPECT_NE(marked.find(">cd</span></td>"), std::string::npos) << marked;
    Ed->ApplyAllChanges();
    EXPECT_EQ(BodyHtml(), c.Accepted);
  }
}

TEST_F(EditorFixture, ApplyAllChangesOnAReadOnlyEditorChangesNothing) {
  Load("<p><span class=\"_deleted\">x</span>y</p>");
  Ed->SetReadOnly(true);
  Ed->ApplyAllChanges();
  // An acceptance that ran would have removed the span whole and left just y.
  EXPECT_NE(BodyHtml().find("_deleted"), std::string::npos);
}

}  // namespace
}  // namespace httest
