/*
 * Text is appended to one buffer, and spacing is decided from its last character and the current
 * indent. The line count covers carriage returns only: Add scans its text for them, while
 * AddLineBreak writes to the buffer directly and counts its own. AddLineFeed and SetCase return
 * strings and leave the buffer alone.
 */
#include "sql/language/sql_formatter.h"

#include <algorithm>

namespace ht {

TSQLFormatter::TSQLFormatter() = default;

TSQLFormatter& TSQLFormatter::Add(StringView s) {
  FLines += int32_t(std::count(s.begin(), s.end(), u'\r'));
  FS.Add(s);
  return *this;
}

TSQLFormatter& TSQLFormatter::AddComma() {
  if (FS.LastChar() == u' ') FS.DeletefromEnd(1);
  return Add(SpaceAfterComma ? u", " : u",");
}

TSQLFormatter& TSQLFormatter::AddLineBreak() {
  ++FLines;
  FS.AddChar(u'\r');
  FS.AddSpaces(FCurrentIndent);
  return *this;
}

TSQLFormatter& TSQLFormatter::AddReserved(StringView Keyword, TSQLFormatterLineFeeds LineFeeds) {
  if (LineFeeds.contains(slfBefore)) {
    // At the start of the text only the indent is written, so the output does not open with an
    // empty line.
    if (FS.TotalLength() == 0)
      FS.AddSpaces(FCurrentIndent);
    else
      AddLineBreak();
  } else {
    // After "(" no blank is added, so "(" followed by the keyword select gives "(select ".
    const Char last = FS.LastChar();
    if (FS.TotalLength() > 0 && last != u'\r' && last != u'\n' && last != u' ' && last != u'(')
      FS.AddChar(u' ');
  }
  Add(SetCase(Keyword, CaseReserved));
  if (LineFeeds.contains(slfAfter))
    AddLineBreak();
  else
    FS.AddChar(u' ');
  return *this;
}

String TSQLFormatter::AddLineFeed(StringView Text, TSQLFormatterLineFeeds LineFeeds) const {
  String r;
  const String indent(size_t(std::max(FCurrentIndent, 0)), u' ');
  if (LineFeeds.contains(slfBefore)) {
    if (FS.TotalLength() > 0) r += u'\r';
    r += indent;
  }
  r += Text;
  if (LineFeeds.contains(slfAfter)) {
    r += u'\r';
    r += indent;
  } else if (r.empty() || r.back() != u' ') {
    r += u' ';
  }
  return r;
}

String TSQLFormatter::SetCase(StringView Text, TSQLFormatterCase Case) {
  switch (Case) {
    case fcUpper:
      return UnicodeUpper(Text);
    case fcLower:
      return UnicodeLower(Text);
    case fcNameCase:
    case fcCapitalizeFirst:
      if (Text.empty()) return String();
      return UnicodeUpper(Text.substr(0, 1)) + UnicodeLower(Text.substr(1));
    default:
      return String(Text);
  }
}

void TSQLFormatter::Clear() {
  FS.Clear();
  FLines = 0;
}

void TSQLComment::AsString(TSQLFormatter& Formatter) const {
  for (const String& line : FComments) {
    Formatter.Add(line);
    // Going through Add keeps the line count right; unlike AddLineBreak, no indent follows.
    Formatter.Add(u"\r");
  }
}

}  // namespace ht
