/*
 * Turns Markdown into HTML in two passes. The parser's constructor splits the text into lines and
 * classifies each one as it is appended, so an underline can make the line above a heading and a
 * link definition can leave the list. Render then walks the finished lines once, writes the block
 * tags and sends inline text through Escape. Emphasis flags, the open paragraph, the list stack
 * and the table alignments are parser members that carry over from line to line, so the lines have
 * to be rendered in order.
 */
#include "office/text/markdown_document.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "core/html/html_encode.h"
#include "office/text/text_document.h"

namespace ht {

namespace {

constexpr const char16_t* kCRLF = u"\r\n";

// Built on first use, which the language makes thread-safe. Each access to Registry() in this
// namespace holds this lock.
std::mutex& RegistryLock() {
  static std::mutex m;
  return m;
}
// Returns a reference to the pointer itself, so that callers can create and delete the vector;
// null means that nothing is registered.
std::vector<TMDExtensionClass>*& Registry() {
  static std::vector<TMDExtensionClass>* r = nullptr;
  return r;
}

// Control characters count as blank and so does an empty string; a no-break space does not.
bool IsBlank(StringView s) {
  for (Char c : s)
    if (c > 32) return false;
  return true;
}

// Leading whitespace as levels: a tab is one, four spaces are one (the first of
// each group counts).
int32_t IndentOf(StringView s) {
  int32_t n = 0, spaces = 0;
  for (Char c : s) {
    if (c == u'\t') {
      ++n;
      spaces = 0;
    } else if (c == u' ') {
      // Spaces number 0, 4, 8 and so on each add a level: one space gives 1, five give 2. Two
      // spaces and a tab also give 2, and the tab restarts the group.
      if (spaces % 4 == 0) ++n;
      ++spaces;
    } else {
      break;
    }
  }
  return n;
}

// Spaces may stand between the marks, and one mark is enough. A string of spaces alone would pass
// too, but Classify has dealt with blank lines before it asks.
bool IsRuleOf(StringView s, Char c) {
  if (s.empty()) return false;
  for (Char x : s)
    if (x != u' ' && x != c) return false;
  return true;
}

// Looks only at what stands before the first dot, so "12. text" passes and "a. text" does not;
// what follows the dot is not examined.
bool IsOrderedItem(StringView s) {
  const size_t dot = s.find(u'.');
  if (dot == StringView::npos || dot == 0) return false;
  for (size_t i = 0; i < dot; ++i) {
    const Char c = s[i];
    if (!(c >= u'0' && c <= u'9') && c != u' ' && c != u'\t') return false;
  }
  return true;
}

bool StartsWith(StringView s, StringView p) {
  return s.size() >= p.size() && s.substr(0, p.size()) == p;
}

bool IsLetterOrDigit(Char c) {
  return u_isalnum(UChar32(c)) != 0;
}

// Splits a table line after its first character at runs of "|"; a blank piece
// after the last "|" makes no cell.
std::vector<StringView> TableCells(StringView s) {
  std::vector<StringView> cells;
  if (s.empty()) return cells;
  s.remove_prefix(1);
  size_t i = 0;
  while (i < s.size()) {
    size_t j = s.find(u'|', i);
    if (j == StringView::npos) j = s.size();
    const StringView piece = s.substr(i, j - i);
    // "|a|b|" and "|a|b" both give the cells a and b. In "|a|b| " the last piece reaches the end
    // without a bar and is blank, so it is dropped.
    if (j < s.size() || !IsBlank(piece)) cells.push_back(piece);
    while (j < s.size() && s[j] == u'|') ++j;
    i = j;
  }
  return cells;
}

}  // namespace

bool TMDExtension::ProcessLine(TMDParser*, int32_t&) {
  return false;
}

// --- registry -------------------------------------------------------------------

void TMDParser::RegisterExtenstion(TMDExtensionClass AExtensionClass) {
  std::lock_guard lock(RegistryLock());
  if (!Registry()) Registry() = new std::vector<TMDExtensionClass>();
  Registry()->push_back(std::move(AExtensionClass));
}

void TMDParser::UnregisterExtensions() {
  std::lock_guard lock(RegistryLock());
  // Parsers that already exist keep their own extension instances. The null pointer lets a later
  // registration start a new list.
  delete Registry();
  Registry() = nullptr;
}

// --- classification -------------------------------------------------------------

TMDParser::TMDParser(StringView AText) {
  {
    // The lock stays held while the factories run, so a factory must not register extensions or
    // create a parser itself: std::mutex cannot be locked twice by one thread.
    std::lock_guard lock(RegistryLock());
    if (Registry())
      for (const TMDExtensionClass& make : *Registry()) FExtensions.push_back(make());
  }
  size_t i = 0;
  const size_t n = AText.size();
  while (i < n) {
    size_t j = i;
    while (j < n && AText[j] != u'\r' && AText[j] != u'\n') ++j;
    Lines.emplace_back();
    Lines.back().s = String(AText.substr(i, j - i));
    // "\r\n" is passed as one line end, a lone "\r" or "\n" also as one. A line end at the very
    // end of the text adds no empty line, and empty text gives no lines.
    if (j < n && AText[j] == u'\r') ++j;
    if (j < n && AText[j] == u'\n') ++j;
    i = j;
    Classify();
  }
  // Table heads: the rows right above a separator line.
  bool flag = false;
  // Going upwards, a separator sets the flag, the rows above it take it, and any other kind of
  // line clears it. For row, separator, row, the lower row stays a body row and the upper one
  // becomes a head.
  for (size_t k = Lines.size(); k-- > 0;) {
    TMDLine& l = Lines[k];
    if (l.LType == TMDLineType::mlTableRow)
      l.IsTableHeader = flag;
    else
      flag = l.LType == TMDLineType::mlTableHeader;
  }
}

TMDParser::~TMDParser() = default;

// Works on the last line; the first test that matches decides, so the order of the tests is part
// of the dialect. The line may be removed again, its effect moving to the line above or to the
// link table. LastQuoteLevel and InHTMLBlock carry what the next call needs.
void TMDParser::Classify() {
  const size_t idx = Lines.size() - 1;
  // The first line counts as following a blank one, so "---" at the top of the text is a ruler and
  // does not reach for a line above it.
  const TMDLineType prevType = idx > 0 ? Lines[idx - 1].LType : TMDLineType::mlBlankLine;
  TMDLine& L = Lines[idx];
  String& s = L.s;
  // A line without its own ">" continues the quote of the line before. A blank line or a ruler
  // without ">" still has the old level itself but ends the quote for the next line.
  L.QuoteLevel = uint16_t(LastQuoteLevel);
  bool quoted = false;
  if (!s.empty() && s[0] == u'>') {
    int32_t level = 0;
    size_t p = 0;
    while (p < s.size() && s[p] == u'>') {
      if (level < kMaxQuoteLevel) ++level;
      ++p;
      // Up to three spaces after each ">" belong to the marker; a fourth stays in the text and
      // counts as indentation. ">> a" gives level 2 and the text "a". Marks above the limit are
      // removed without raising the level.
      for (int k = 0; k < 3 && p < s.size() && s[p] == u' '; ++k) ++p;
    }
    s.erase(0, p);
    L.QuoteLevel = uint16_t(level);
    quoted = true;
  }
  LastQuoteLevel = L.QuoteLevel;
  if (IsBlank(s)) {
    L.LType = TMDLineType::mlBlankLine;
    if (!quoted) LastQuoteLevel = 0;
    // A blank line is what ends a raw HTML block. Until then the tests below are skipped, so a "#"
    // inside the block makes no heading.
    InHTMLBlock = false;
    return;
  }
  auto resetQuote = [&] {
    if (!quoted) LastQuoteLevel = 0;
  };
  if (!InHTMLBlock) {
    // Capped before it is narrowed to 16 bits, so a very long run of spaces cannot wrap round to a
    // small level.
    L.Ident = uint16_t(std::min(IndentOf(s), kMaxListDepth - 1));
    const String T = Trim(s);
    const bool left = L.Ident == 0;
    if (left && IsRuleOf(s, u'=')) {
      L.LType = TMDLineType::mlH1Line;
      // The underline itself goes and the line above becomes the heading. With no line above, it
      // stays as a heading with its own text.
      if (Lines.size() >= 2) {
        Lines[idx - 1].LType = TMDLineType::mlH1Line;
        // L and s refer to the element removed here, so the method must return at once without
        // touching them.
        Lines.pop_back();
        return;
      }
    } else if (left && (StartsWith(T, u"~~~") || StartsWith(T, u"```"))) {
      L.LType = TMDLineType::mlCodeblock;
      // The text after the three fence characters: "```cpp" gives "cpp".
      L.Lang = s.size() > 3 ? Trim(StringView(s).substr(3)) : String();
    } else if (left && IsRuleOf(s, u'-')) {
      // This test has to come before the list items, since "- - -" begins like one. After a blank
      // line it is a ruler, otherwise it underlines the line above as a second-level heading.
      if (prevType == TMDLineType::mlBlankLine) {
        L.LType = TMDLineType::mlHRuler;
        resetQuote();
      } else {
        Lines[idx - 1].LType = TMDLineType::mlH2Line;
        Lines.pop_back();
        return;
      }
    } else if (left && (IsRuleOf(s, u'_') || IsRuleOf(s, u'*'))) {
      // Also ahead of the list test, as "* * *" would otherwise become an item.
      L.LType = TMDLineType::mlHRuler;
      resetQuote();
    } else if (left && StartsWith(T, u"#")) {
      L.LType = TMDLineType::mlHeader;
      size_t p = 0;
      while (p < s.size() && s[p] <= 32) ++p;
      uint32_t level = 0;
      while (p < s.size() && s[p] == u'#') {
        if (level < 65535) ++level;
        ++p;
      }
      // Closing marks are cut as well: "## Title ##" gives level 2 and the text " Title ", with
      // its blanks kept.
      size_t e = s.size();
      while (e > p && s[e - 1] == u'#') --e;
      s = s.substr(p, e - p);
      L.Param = uint16_t(level);
    } else if (StartsWith(T, u"+ ") || StartsWith(T, u"* ") || StartsWith(T, u"- ")) {
      // T is trimmed, so an item is found at any indentation, and a marker with nothing after it
      // stays plain text.
      L.LType = TMDLineType::mlList;
    } else if (IsOrderedItem(s)) {
      L.LType = TMDLineType::mlOrderedList;
    } else if (left && StartsWith(T, u"[") && s.find(u"]:") != String::npos) {
      // All lines are classified before the first is rendered, so text may use an id that is
      // defined further down.
      AddLinkDefinition(T);
      Lines.pop_back();
      return;
    } else if (left && s[0] == u'|') {
      // Three dashes anywhere in the line mark it as the separator, which sets alignments and is
      // not printed as a row.
      L.LType = s.find(u"---") != String::npos ? TMDLineType::mlTableHeader
                                                : TMDLineType::mlTableRow;
    }
  }
  if (s[0] == u'<' && prevType == TMDLineType::mlBlankLine && L.Ident == 0) {
    // Everything up to the first ">" is searched: a ":" or "@" there suggests a web or mail
    // address, which is left to Escape as inline text. Otherwise raw HTML starts here and lasts
    // until a blank line.
    const size_t gt = s.find(u'>');
    const StringView name =
        StringView(s).substr(1, gt == String::npos ? String::npos : gt - 1);
    InHTMLBlock = name.find(u':') == StringView::npos && name.find(u'@') == StringView::npos;
  }
  if (InHTMLBlock) {
    L.LType = TMDLineType::mlHTML;
  } else {
    // Two blanks at the end of a line ask for a line break, and so does a final backslash, which
    // is removed from the text.
    L.AddLineBreak = s.size() >= 2 && s[s.size() - 1] <= 32 && s[s.size() - 2] <= 32;
  }
  if (!s.empty() && s.back() == u'\\') {
    L.AddLineBreak = true;
    s.pop_back();
  }
}

// --- links ------------------------------------------------------------------------

void TMDParser::AddLinkDefinition(StringView Line) {
  if (Line.empty()) return;
  const StringView rest = Line.substr(1);
  const size_t at = rest.find(u"]:");
  if (at == StringView::npos) return;
  String name = UnicodeLower(rest.substr(0, at));
  String value = Trim(rest.substr(at + 2));
  // The name is copied into the index before the next line moves it away. A repeated name does not
  // replace the entry, so lookups keep finding the first definition. Positions are stored rather
  // than pointers because fLinks may reallocate as it grows.
  if (fLinkIndex.find(name) == fLinkIndex.end()) fLinkIndex.emplace(name, fLinks.size());
  fLinks.emplace_back(std::move(name), std::move(value));
}

String TMDParser::ReferenceLink(StringView Text, StringView Id, bool Picture) {
  // Ids are compared in lower case, matching the names stored by AddLinkDefinition.
  auto it = fLinkIndex.find(UnicodeLower(Id));
  if (it == fLinkIndex.end()) return {};
  const String& value = fLinks[it->second].second;
  if (value.empty()) return {};
  StringView address = value, title;
  const size_t space = value.find(u' ');
  // Declared outside the block because title is a view into it and is still read below.
  String titleText;
  if (space != String::npos) {
    address = StringView(value).substr(0, space);
    titleText = Trim(StringView(value).substr(space + 1));
    // Drops the first and last character, whatever they are: the quotes in "address "Tip"" go and
    // Tip remains. A title shorter than two characters counts as none.
    titleText = titleText.size() >= 2 ? titleText.substr(1, titleText.size() - 2) : String();
    title = titleText;
  }
  if (address.size() >= 2 && address.front() == u'<' && address.back() == u'>')
    address = address.substr(1, address.size() - 2);
  String h;
  if (Picture) {
    h += u"<img src=\"";
    h += address;
    h += u'"';
    if (!title.empty()) {
      h += u" title=\"";
      h += title;
      h += u'"';
    }
    if (!Text.empty()) {
      h += u" alt=\"";
      h += Text;
      h += u'"';
    }
    h += u"/>";
  } else {
    h += u"<a href=\"";
    h += address;
    h += u'"';
    if (!title.empty()) {
      h += u" title=\"";
      h += title;
      h += u'"';
    }
    h += u'>';
    h += Text;
    h += u"</a>";
  }
  return h;
}

// --- inline text --------------------------------------------------------------------

String TMDParser::Escape(StringView S) {
  String out;
  out.reserve(S.size() + S.size() / 8);
  const size_t n = S.size();
  // pend is the start of the text not yet copied. A case that writes markup flushes up to its
  // marker and then moves pend past it; a case that merely advances i leaves its character to be
  // copied unchanged with the next flush. Without the move of pend the marker would appear in the
  // output as well.
  size_t i = 0, pend = 0;
  // These two start closed in every call, whereas bold, emphasis and strike-through are members
  // and continue from the last call.
  bool sup = false, sub = false;
  auto flush = [&](size_t upto) {
    if (upto > pend) out.append(S.data() + pend, upto - pend);
  };
  // Gives 0 past the end, so looking ahead needs no bounds check.
  auto at = [&](size_t k) -> Char { return k < n ? S[k] : Char(0); };
  auto skipBlanks = [&] {
    while (i < n && S[i] <= 32) ++i;
  };
  while (i < n) {
    const Char c = S[i];
    switch (c) {
      case u'&': {
        bool entity = false;
        // A ";" within the next seven characters is taken as the end of an entity, without
        // checking its name: "&nbsp;" passes unchanged, while the "&" in "R&D" is encoded.
        for (size_t k = i + 1; k < n && k <= i + 7; ++k)
          if (S[k] == u';') {
            entity = true;
            break;
          }
        if (entity) {
          ++i;
        } else {
          flush(i);
          out += u"&amp;";
          pend = ++i;
        }
        break;
      }
      case u'*':
      case u'_': {
        const Char next = at(i + 1);
        // With nothing open, a marker followed by a blank cannot start emphasis, so the star in "2
        // * 3" stays. Once something is open the test is skipped, because a closing marker usually
        // has a blank after it.
        if (!fEM && !fBold &&
            (next == u'\n' || next == u'\r' || next == u' ' || next == u'\u00A0')) {
          ++i;
          break;
        }
        // Keeps the underscore in names such as snake_case; stars inside a word do work as
        // markers.
        if (!fEM && !fBold && c == u'_' && i > 0 && IsLetterOrDigit(S[i - 1])) {
          ++i;
          break;
        }
        flush(i);
        if (next == c) {
          out += fBold ? u"</strong>" : u"<strong>";
          fBold = !fBold;
          i += 2;
        } else {
          out += fEM ? u"</em>" : u"<em>";
          fEM = !fEM;
          ++i;
        }
        pend = i;
        break;
      }
      case u'<': {
        flush(i);
        // "a < b" is a comparison, so the sign is encoded instead of starting a tag.
        if (at(i + 1) == u' ') {
          out += u"&lt;";
          pend = ++i;
          break;
        }
        ++i;
        skipBlanks();
        size_t gt = S.find(u'>', i);
        // Without a ">" the rest of the text is taken as the tag's content.
        if (gt == StringView::npos) gt = n;
        size_t e = gt;
        while (e > i && S[e - 1] <= 32) --e;
        const StringView text = S.substr(i, e - i);
        i = gt < n ? gt + 1 : n;
        pend = i;
        // A dot marks an address, which becomes a link showing itself; text without one goes out
        // again as a tag, less the blanks at both ends.
        if (text.find(u'.') == StringView::npos) {
          out += u'<';
          out += text;
          out += u'>';
        } else {
          out += u"<a href=\"";
          out += text;
          out += u"\">";
          out += HTMLEncode(text);
          out += u"</a>";
        }
        break;
      }
      case u'>':
        if (i > 0 && S[i - 1] == u' ') {
          flush(i);
          out += u"&gt;";
          pend = ++i;
        } else {
          ++i;
        }
        break;
      case u'[': {
        // The "!" must still be uncopied, which pend < i tells. In "\![x]" the backslash case has
        // already written it, so a link follows rather than a picture. For a picture the flush
        // stops before the "!", which drops it.
        const bool picture = i > 0 && S[i - 1] == u'!' && pend < i;
        flush(picture ? i - 1 : i);
        ++i;
        const bool footnote = at(i) == u'^';
        if (footnote) ++i;
        const size_t from = i;
        // Finds the closing bracket. A "]" after a backslash does not count unless that backslash
        // is itself escaped: "a\]b]" ends at the second bracket, "a\\]" at its first. The
        // comparisons with from keep the look back inside the brackets.
        while (i < n) {
          if (S[i] == u']' &&
              !(i > from && S[i - 1] == u'\\' && !(i - 1 > from && S[i - 2] == u'\\')))
            break;
          ++i;
        }
        String text(S.substr(from, i - from));
        if (i < n) ++i;
        skipBlanks();
        String pictureHTML;
        // A picture as the text of a link, "[![id]](address)": the scan stopped at the first "]",
        // so text is "![id". The picture is looked up by that id and the second "]" is passed.
        if (StartsWith(text, u"![")) {
          pictureHTML = ReferenceLink(u"", StringView(text).substr(2), true);
          text.clear();
          if (i < n) ++i;
          skipBlanks();
        }
        const Char k = at(i);
        if (k == u'(') {
          ++i;
          size_t close = S.find(u')', i);
          if (close == StringView::npos) close = n;
          const StringView part = S.substr(i, close - i);
          i = close < n ? close + 1 : n;
          const size_t q = part.find(u'"');
          const StringView address = q == StringView::npos ? part : part.substr(0, q);
          // The title keeps its quotes from the source, which is why none are written around it
          // below.
          const StringView title = q == StringView::npos ? StringView() : part.substr(q);
          if (picture) {
            out += u"<img src=\"";
            out += address;
            out += u'"';
            if (q != StringView::npos) {
              out += u" title=";
              out += title;
            }
            if (!text.empty()) {
              out += u" alt=\"";
              out += text;
              out += u'"';
            }
            out += u"/>";
          } else {
            out += u"<a href=\"";
            out += address;
            out += u'"';
            if (q != StringView::npos) {
              out += u" title=";
              out += title;
            }
            out += u'>';
            out += HTMLEncode(text);
            out += pictureHTML;
            out += u"</a>";
          }
        } else if (k == u'[') {
          ++i;
          size_t close = S.find(u']', i);
          if (close == StringView::npos) close = n;
          StringView id = S.substr(i, close - i);
          i = close < n ? close + 1 : n;
          // "[text][]" uses the text as its own id.
          if (id.empty()) id = text;
          out += ReferenceLink(text, id, picture);
        } else if (footnote) {
          out += u"<a href=\"#\" title=\"";
          out += HTMLEncodeAttr(text);
          out += u"\">[";
          out += HTMLEncode(text);
          out += u"]</a>";
        } else {
          out += ReferenceLink(text, text, picture);
        }
        pend = i;
        break;
      }
      case u'\\':
        flush(i);
        ++i;
        // The next character loses any markup meaning: "\*" writes a plain star. A backslash at
        // the very end writes nothing.
        if (i < n) {
          out += HTMLEncode(S.substr(i, 1));
          ++i;
        }
        pend = i;
        break;
      case u'^':
        flush(i);
        out += sup ? u"</sup>" : u"<sup>";
        sup = !sup;
        pend = ++i;
        // The character after the marker is passed without being tested and is copied later. In
        // "x^2^" that is the 2, and the second "^" then closes the superscript.
        if (i < n) ++i;
        break;
      case u'`': {
        flush(i);
        ++i;
        String code;
        if (at(i) == u'`') {
          ++i;
          // Joins the pieces between single backticks until two stand together. In "``a b``" the
          // search stops at the first closing backtick, i lands on the second, and the loop ends
          // there, leaving it to be passed below.
          do {
            size_t b = S.find(u'`', i);
            if (b == StringView::npos) b = n;
            code.append(S.data() + i, b - i);
            i = b < n ? b + 1 : n;
          } while (i < n && S[i] != u'`');
        } else {
          size_t b = S.find(u'`', i);
          if (b == StringView::npos) b = n;
          code.assign(S.data() + i, b - i);
          i = b;
        }
        if (i < n) ++i;  // the closing backtick
        out += u"<code>";
        out += HTMLEncode(code);
        out += u"</code>";
        pend = i;
        break;
      }
      case u'~':
        flush(i);
        if (at(i + 1) == u'~') {
          out += fStrikeout ? u"</s>" : u"<s>";
          fStrikeout = !fStrikeout;
          i += 2;
          pend = i;
        } else {
          out += sub ? u"</sub>" : u"<sub>";
          sub = !sub;
          pend = ++i;
          if (i < n) ++i;
        }
        break;
      default:
        ++i;
        break;
    }
  }
  // Text after the last marker is copied here; with no markers at all this copies the whole input.
  flush(n);
  return out;
}

// --- rendering ----------------------------------------------------------------------

void TMDParser::OpenPara() {
  // An open paragraph is ended first, so calling this twice starts a new paragraph instead of
  // nesting one.
  if (FParaOpened) OutStream->Add(u"</p>").Add(kCRLF);
  OutStream->Add(kCRLF).Add(u"<p>");
  FParaOpened = true;
}

void TMDParser::ClosePara() {
  // Writes nothing when no paragraph is open, so block elements can call it unconditionally.
  if (FParaOpened) OutStream->Add(u"</p>").Add(kCRLF);
  FParaOpened = false;
}

void TMDParser::CloseLists(bool WithItem) {
  // The stack holds the closing tags with the innermost list last, so popping ends the lists from
  // the inside out.
  while (!listStack_.empty()) {
    if (WithItem) OutStream->Add(u"</li>").Add(kCRLF);
    OutStream->Add(listStack_.back()).Add(kCRLF);
    listStack_.pop_back();
  }
  ListDepth = 0;
}

void TMDParser::Render() {
  // Rendering moves text from line to line and changes types, so the lines cannot be rendered a
  // second time.
  if (OutStream) return;
  OutStream = std::make_unique<TFastString>(65535);
  TFastString& o = *OutStream;
  int32_t quoteDepth = 0;
  bool inCode = false;
  listStack_.clear();
  ListDepth = 0;
  using LT = TMDLineType;
  auto isListKind = [](LT t) {
    return t == LT::mlBlankLine || t == LT::mlOrderedList || t == LT::mlList;
  };
  for (int32_t i = 0; i < int32_t(Lines.size()); ++i) {
    if (FInTable && Lines[size_t(i)].LType != LT::mlTableRow &&
        Lines[size_t(i)].LType != LT::mlTableHeader) {
      FInTable = false;
      o.Add(u"</table>");
    }
    const size_t li = size_t(i);
    // Each extension gets the index as the one before left it. The reference L is taken after they
    // have run, so they may add lines, but line li must still exist.
    for (auto& ext : FExtensions) ext->ProcessLine(this, i);
    if (i < 0) i = 0;
    // The extensions may have moved the index; the rest works on line li.
    TMDLine& L = Lines[li];
    // Soft wrap: the line joins the next one.
    if (!inCode && li + 1 < Lines.size() && (L.LType == LT::mlNone || L.LType == LT::mlList)) {
      // The text moves down into the next line along with its type, so the last of several wrapped
      // lines renders them all, and "- a" followed by "b" becomes one item "a b". This also lets
      // markers that span the wrap meet in one call of Escape. The emptied line is skipped.
      TMDLine& N = Lines[li + 1];
      if (N.LType == LT::mlNone && L.Ident == 0 && N.Ident == 0 &&
          L.QuoteLevel == N.QuoteLevel && !L.AddLineBreak) {
        String joined = std::move(L.s);
        size_t e = joined.size();
        while (e > 0 && joined[e - 1] <= 32) --e;
        joined.resize(e);
        joined += u' ';
        joined += N.s;
        N.s = std::move(joined);
        N.LType = L.LType;
        continue;
      }
    }
    // Quotes.
    if (L.QuoteLevel > quoteDepth) {
      // A paragraph may not contain a block quote, so it ends first. Going from level 0 to 2 opens
      // two quotes.
      ClosePara();
      for (int32_t k = quoteDepth; k < L.QuoteLevel; ++k) o.Add(u"<blockquote>").Add(kCRLF);
    } else if (L.QuoteLevel < quoteDepth) {
      for (int32_t k = L.QuoteLevel; k < quoteDepth; ++k) o.Add(u"</blockquote>").Add(kCRLF);
      OpenPara();
    }
    quoteDepth = L.QuoteLevel;
    // Any other kind of line at the left margin ends all lists. Blank lines do not, so items may
    // be separated by them; items close deeper lists themselves in the switch.
    if (L.Ident == 0 && !isListKind(L.LType)) CloseLists(true);
    if (L.Ident < ListDepth && !isListKind(L.LType)) {
      // An indented line closes just the lists deeper than its indentation: at level 1 inside two
      // lists, the inner one ends.
      while (L.Ident < ListDepth) {
        o.Add(listStack_.back()).Add(kCRLF);
        listStack_.pop_back();
        --ListDepth;
      }
    }
    // A marker may go one list deeper than what is open, not further. With no list open, an item
    // at level 1 is treated as indented text; below one open list it starts a nested one.
    if ((L.LType == LT::mlOrderedList || L.LType == LT::mlList) && L.Ident > ListDepth)
      L.LType = LT::mlNone;
    // Inside a list, code has to be indented beyond the list's depth: level 2 below one open list.
    const bool startsCode = L.Ident > ListDepth && !inCode && L.LType == LT::mlNone;
    if (L.LType == LT::mlNone && L.QuoteLevel == 0 && !FParaOpened && !inCode && !startsCode)
      OpenPara();
    if (startsCode) {
      // A paragraph cannot hold the code block: it ends first.
      ClosePara();
      o.Add(u"<pre><code>").Add(kCRLF);
      inCode = true;
    } else if (inCode && L.Ident <= ListDepth) {
      // Blank lines have level 0, so they end an indented block too.
      o.Add(u"</code></pre>").Add(kCRLF);
      inCode = false;
    }
    switch (L.LType) {
      case LT::mlNone:
        if (inCode) {
          // One level of indentation goes: a tab or up to four spaces.
          StringView code = L.s;
          if (!code.empty() && code[0] == u'\t') {
            code.remove_prefix(1);
          } else {
            size_t k = 0;
            while (k < 4 && k < code.size() && code[k] == u' ') ++k;
            code.remove_prefix(k);
          }
          FastHTMLEncode(o, code);
        } else {
          o.Add(Escape(L.s));
        }
        o.Add(kCRLF);
        break;
      case LT::mlHTML:
        o.Add(L.s).Add(kCRLF);
        break;
      case LT::mlBlankLine:
        // A new paragraph starts only before plain text at the left margin, outside quotes and
        // lists. OpenPara also ends the previous one.
        if (li + 1 < Lines.size() && Lines[li + 1].LType == LT::mlNone && !inCode &&
            L.QuoteLevel == 0 && Lines[li + 1].QuoteLevel == 0 && ListDepth == 0 &&
            Lines[li + 1].Ident == 0)
          OpenPara();
        else
          o.Add(kCRLF);
        break;
      case LT::mlH1Line:
      case LT::mlH2Line: {
        ClosePara();
        const bool one = L.LType == LT::mlH1Line;
        o.Add(one ? u"<h1>" : u"<h2>").Add(Escape(L.s)).Add(one ? u"</h1>" : u"</h2>").Add(kCRLF);
        break;
      }
      case LT::mlHeader:
        ClosePara();
        o.Add(u"<h").Add(int64_t(L.Param)).Add(u">").Add(Escape(L.s));
        o.Add(u"</h").Add(int64_t(L.Param)).Add(u">").Add(kCRLF);
        break;
      case LT::mlHRuler:
        ClosePara();  // nor the rule
        o.Add(u"<hr/>").Add(kCRLF);
        break;
      case LT::mlList:
      case LT::mlOrderedList: {
        const bool ordered = L.LType == LT::mlOrderedList;
        const char16_t* closing = ordered ? u"</ol>" : u"</ul>";
        String number;
        String text;
        if (ordered) {
          const size_t dot = L.s.find(u'.');
          // The number is written only when the item opens a list, as its start value; later items
          // leave the counting to the browser.
          number = Trim(StringView(L.s).substr(0, dot));
          text = L.s.substr(dot + 1);
        } else {
          const String t = Trim(L.s);
          text = t.substr(1);
        }
        // j is the item's level, counted from 0. If the list open at that level is of the other
        // kind, the item goes one level deeper: after "- a", the line "1. b" has j = 1 and opens
        // an ordered list inside the item a. A following "- c" has j = 0 and closes it again.
        int32_t j = L.Ident;
        if (L.Ident + 1 == ListDepth && !listStack_.empty() &&
            StringView(listStack_.back()) != StringView(closing))
          j = L.Ident + 1;
        if (ListDepth < j + 1) {
          ClosePara();
          if (ordered)
            o.Add(u"<ol start=\"").Add(number).Add(u"\">").Add(kCRLF);
          else
            o.Add(u"<ul>").Add(kCRLF);
          // j is at most ListDepth here, so one list at most is opened and the stack keeps one
          // entry per level.
          listStack_.push_back(closing);
        } else if (j + 1 < ListDepth) {
          for (int32_t k = ListDepth - j - 1; k > 0; --k) {
            o.Add(listStack_.back()).Add(kCRLF);
            listStack_.pop_back();
            --ListDepth;
          }
        }
        // Ends the previous item of the same list. When a list has just been opened, ListDepth
        // still has the old value, so nothing is written and the new list stays inside the item
        // around it.
        if (ListDepth == j + 1) o.Add(u"</li>").Add(kCRLF);
        o.Add(u"<li>").Add(Escape(text));
        ListDepth = j + 1;
        break;
      }
      case LT::mlCodeblock: {
        ClosePara();
        o.Add(u"<pre><code>");
        String code;
        size_t k = li + 1;
        for (; k < Lines.size() && Lines[k].LType != LT::mlCodeblock; ++k) {
          code += Lines[k].s;
          code += kCRLF;
        }
        bool done = false;
        // The callback receives the code by reference and replaces it with HTML when it returns
        // true; otherwise the code is encoded.
        if (OnSyntaxHighlight && !L.Lang.empty()) done = OnSyntaxHighlight(code, L.Lang);
        if (done)
          o.Add(code);
        else
          FastHTMLEncode(o, code);
        o.Add(u"</code></pre>");
        if (L.AddLineBreak) o.Add(u"<br/>");
        // Leaves i on the closing fence, which the loop's increment then passes. Without one, i
        // becomes the line count and rendering ends. The line break was written above because
        // continue skips the common one.
        i = int32_t(std::min(k, Lines.size()));
        continue;
      }
      case LT::mlTableRow: {
        if (!FInTable) {
          FInTable = true;
          ClosePara();
          o.Add(u"<table>");
          // Alignments of an earlier table must not carry over.
          std::fill(std::begin(FTableAlign), std::end(FTableAlign), uint8_t(0));
        }
        o.Add(u"<tr>");
        const char16_t* tag = L.IsTableHeader ? u"th" : u"td";
        size_t col = 0;
        for (StringView cell : TableCells(L.s)) {
          o.Add(u"<").Add(tag);
          // Column col uses entry col + 1, so column 1023 takes the last of the 1,025 entries and
          // later columns get no alignment.
          const uint8_t a = col < 1024 ? FTableAlign[col + 1] : 0;
          if (a == 1) o.Add(u" align=\"right\"");
          if (a == 2) o.Add(u" align=\"center\"");
          o.Add(u">").Add(Escape(Trim(cell))).Add(u"</").Add(tag).Add(u">");
          ++col;
        }
        o.Add(u"</tr>");
        break;
      }
      case LT::mlTableHeader: {
        size_t col = 0;
        for (StringView cell : TableCells(L.s)) {
          const String t = Trim(cell);
          if (col < 1024 && !t.empty()) {
            // ":-:" centres and "--:" aligns right; anything else leaves the entry as it was. The
            // size test keeps a single ":" from counting as both ends.
            if (t.front() == u':' && t.back() == u':' && t.size() >= 2)
              FTableAlign[col + 1] = 2;
            else if (t.back() == u':')
              FTableAlign[col + 1] = 1;
          }
          ++col;
        }
        break;
      }
    }
    if (L.AddLineBreak) o.Add(u"<br/>");
  }
  // Ends whatever the text left open, the quotes last because they enclose the rest.
  if (inCode) o.Add(u"</code></pre>").Add(kCRLF);
  if (FInTable) {
    FInTable = false;
    o.Add(u"</table>");
  }
  CloseLists(true);
  ClosePara();
  for (int32_t k = 0; k < quoteDepth; ++k) o.Add(u"</blockquote>").Add(kCRLF);
}

// --- document -----------------------------------------------------------------------

const TOfficeDocumentClass& TMarkDownDocument::Class() {
  static const TOfficeDocumentClass c{"TMarkDownDocument",
                                      [] { return std::make_unique<TMarkDownDocument>(); },
                                      /*SupportsTextOnly=*/false, /*PagedMedia=*/false,
                                      /*HTMLBased=*/true};
  return c;
}

String TMarkDownDocument::CSS() {
  return u" pre, code {background: #eee; border-radius: 4px} pre {padding: 5px 8px 5px 8px} "
         u"code {padding: 2px 3px 2px 3px}pre code {border-radius: 0px; background: none}"
         u"blockquote {border-left: solid silver 2px; color: gray}"
         u"a {text-decoration: none; color: steelblue}a:hover {text-decoration: underline}"
         u"img {max-width: 90%}table {border-collapse: collapse} td, th { border: solid silver "
         u"1px; padding: 3px}";
}

void TMarkDownDocument::Parse() {
  const std::string bytes = RemainingSourceBytes();
  // The decoded string is a temporary. That is fine because the constructor copies each line into
  // its own String and keeps no view of the text.
  TMDParser parser(DecodeDocumentText(bytes, /*HtmlMeta=*/false));
  parser.Render();
  TFastString& b = Builder();
  b.Add(u"<div class=\"part docbody\">");
  b.Add(parser.HTML());
  b.Add(u"</div>");
}

}  // namespace ht
