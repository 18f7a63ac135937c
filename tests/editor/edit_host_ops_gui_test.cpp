// The floating toolbar and formula operations of `htcli edit`: math-open puts
// the band over the formula with its MathML, math-type types into it and
// math-close writes the formula back as one undo step; selection-toolbar
// lists the items it made and where (over text, in a table, beside a
// picture), a host's toolbar replaces them.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace {

// The page goes through a file, so Html needs no shell quoting, but Ops is pasted into the command
// as it is: the shell splits it at spaces, one operation per word. The offscreen platform lets the
// widgets run without a display, and 2>&1 puts error lines into the returned text, where the tests
// look for them.
std::string Edit(const std::string& Html, const std::string& Ops, int& Status) {
  const std::string page = httest::TempFile("host_ops.html", Html);
  return httest::RunCommand("QT_QPA_PLATFORM=offscreen '" + std::string(HT_HTCLI) + "' edit '" +
                                page + "' --tree " + Ops + " 2>&1",
                            &Status);
}

TEST(EditHostOps, MathOpenTypeAndClose) {
  int status = 0;
  // One process runs the four operations in order on the same document, so the undo meets what
  // math-close wrote.
  const std::string out = Edit("<p>a <math id=\"m\"><mi>x</mi></math> b</p>",
                               "math-open:m math-type:y math-close undo", status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("math: 0,0 "), std::string::npos) << out;
  EXPECT_NE(out.find("x160 <math id=\"m\"><mi>x</mi></math>\n"), std::string::npos) << out;
  // The typed y lands before the x, and the body shows it once the formula is closed.
  EXPECT_NE(out.find("== math-close\nmath: closed\nbody: <p>a <math id=\"m\"><mi>yx</mi></math> "
                     "b</p>\ncaret"),
            std::string::npos)
      << out;
  // A single undo brings back the formula as loaded, so writing it back counts as one step.
  EXPECT_NE(out.find("== undo\nbody: <p>a <math id=\"m\"><mi>x</mi></math> b</p>"),
            std::string::npos)
      << out;
  // No formula, or none of that id: an error, and the rest go on.
  const std::string none = Edit("<p>plain</p>", "math-open math-open:q math-close", status);
  // Failed operations are reported in the text only; the exit status stays 0.
  EXPECT_EQ(status, 0) << none;
  EXPECT_NE(none.find("error: math-open: no formula\n"), std::string::npos) << none;
  EXPECT_NE(none.find("error: math-open: no formula \"q\"\n"), std::string::npos) << none;
  // Closing with no formula open is no error and prints the same line as a real close.
  EXPECT_NE(none.find("== math-close\nmath: closed\n"), std::string::npos) << none;
}

TEST(EditHostOps, SelectionToolbarItems) {
  int status = 0;
  // The order matters: the first two toolbars have the built-in items, host-toolbar then changes
  // what the third one lists, and the last operation has a y that is not a number.
  const std::string out =
      Edit("<p>hello world</p>",
           "select:0:5 selection-toolbar:100:200 selection-toolbar:100:200:2 host-toolbar "
           "selection-toolbar:10:20 hide-toolbars selection-toolbar:1:x",
           status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("selection-toolbar: bold italic underline"), std::string::npos) << out;
  // The host's toolbar replaces the whole list: bold and copy are followed directly by the
  // position.
  EXPECT_NE(out.find("selection-toolbar: bold copy at "), std::string::npos) << out;
  EXPECT_NE(out.find(" hidden\n"), std::string::npos) << out;
  EXPECT_NE(out.find("error: selection-toolbar: not a coordinate"), std::string::npos) << out;
}

TEST(EditHostOps, SelectionToolbarItemsByPlace) {
  // Want is searched for anywhere in the output. Its closing "at " stands where the position
  // begins, so an extra item at the end of the list fails the case. The table's Want starts in the
  // middle of the list and leaves the items before clearformat unchecked.
  struct Case {
    const char* Name;
    const char* Html;
    const char* Ops;
    const char* Want;
  } cases[] = {
      {"over text", "<p>hello world</p>", "select:0:5 selection-toolbar:100:200",
       "selection-toolbar: bold italic underline strike textcolor bgcolor border textcase "
       "clearformat formatpainter fontsize font break left center right justify spacer list "
       "decrease-indent increase-indent spacer textstyle lineheight columns addtable footnote "
       "equation link at "},
      {"in a table", "<table><tr><td>a wrod</td><td>b</td></tr></table>",
       "select:0:8 selection-toolbar:100:200",
       "clearformat formatpainter fontsize font break left center right justify spacer aligntop "
       "alignmiddle alignbottom spacer lineheight mergecells addtable footnote equation link at "},
      {"beside a picture", "<p>a<img src=\"x.png\" width=\"40\" height=\"30\">b</p>",
       "click:20:15 selection-toolbar:300:200",
       "selection-toolbar: imageleft imageinline imageright imageclear border copy link addimage "
       "at "},
  };
  for (const Case& c : cases) {
    int status = 0;
    const std::string out = Edit(c.Html, c.Ops, status);
    // A failed run ends the whole test, while a wrong list below lets the remaining cases go on.
    ASSERT_EQ(status, 0) << c.Name << out;
    EXPECT_NE(out.find(c.Want), std::string::npos) << c.Name << "\n" << out;
  }
}

}  // namespace
