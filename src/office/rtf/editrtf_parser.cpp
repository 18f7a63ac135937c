/*
 * Turns RTF bytes into one HTML string: a style element followed by a div with the body. Parse
 * pulls tokens and hands them to the group, word, symbol and text handlers, which gather pending
 * text in FSectionText, styled runs in FParaText and finished paragraphs in FParas. The current
 * format lives in FState; opening a group saves it on FStack and closing one brings it back, so
 * pending text has to be flushed before its format changes. Markup is written only after the
 * tokens end, because the placement of list tags depends on later paragraphs.
 */
#include "office/rtf/editrtf_parser.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/base/str_utils.h"
#include "core/encoding/codepage.h"
#include "core/html/html_encode.h"

namespace ht::editrtf {

namespace {

// Added to FSize for each piece and paragraph on top of its text, so that many tiny ones weigh
// more than their text alone.
constexpr size_t kMaxPieceOverhead = 64;

bool Blank(StringView S) {
  return std::all_of(S.begin(), S.end(), [](Char C) { return C < 33; });
}

// A run's text with its spaces kept visible: a TAB is four spaces, and pairs of
// spaces become "&nbsp; " for as long as two spaces stand side by side (two give
// "&nbsp; ", three "&nbsp;&nbsp; ", four "&nbsp; &nbsp; "). Markup is left alone.
String FormatSpaces(StringView S) {
  // A '<' typed in the document is already an entity by now, so one found here belongs to markup
  // from AppendText, whose spaces must not change.
  if (S.find(u'<') != StringView::npos) return String(S);
  String r;
  r.reserve(S.size());
  size_t spaces = 0;
  const auto flush = [&] {
    if (spaces == 1) r += u' ';
    if (spaces < 2) {
      spaces = 0;
      return;
    }
    // An odd count gives one pair fewer and ends in a group of three: 5 spaces make 5 / 2 - 1 = 1
    // pair, then "&nbsp;&nbsp; ".
    for (size_t i = 0; i < spaces / 2 - (spaces % 2); ++i) r += u"&nbsp; ";
    if (spaces % 2) r += u"&nbsp;&nbsp; ";
    spaces = 0;
  };
  for (Char c : S) {
    if (c == u' ' || c == u'\t') {
      spaces += c == u'\t' ? 4 : 1;
      continue;
    }
    flush();
    r += c;
  }
  flush();
  return r;
}

// One argument of a field instruction from At: a quoted one to its closing quote
// (or the end), a bare one to the next space.
String FieldArgument(StringView S, size_t& At) {
  while (At < S.size() && S[At] == u' ') ++At;
  if (At >= S.size()) return {};
  size_t end;
  String r;
  if (S[At] == u'"') {
    end = S.find(u'"', At + 1);
    if (end == StringView::npos) end = S.size();
    r = String(S.substr(At + 1, end - At - 1));
    At = std::min(S.size(), end + 1);
  } else {
    end = std::min(S.find(u' ', At), S.size());
    r = String(S.substr(At, end - At));
    At = end;
  }
  return r;
}

// The target of "HYPERLINK address \l bookmark" (quoted or bare, in any order, other
// switches with their arguments dropped): the address, "#" and the bookmark.
String HyperlinkTarget(StringView Instruction) {
  StringView s = Instruction;
  size_t at = 0;
  while (at < s.size() && s[at] <= u' ') ++at;
  // Callers have checked that the instruction begins with this word, so the jump stays inside the
  // string.
  at += 9;  // "HYPERLINK"
  String address, bookmark;
  bool hasAddress = false;
  while (at < s.size()) {
    while (at < s.size() && s[at] <= u' ') ++at;
    if (at >= s.size()) break;
    if (s[at] == u'\\' && at + 1 < s.size()) {
      // "l" takes the next argument as the bookmark; "o" and "t" read theirs only to keep it from
      // being mistaken for the address. With "a.htm" and \l "top" the result is a.htm#top.
      const Char sw = s[at + 1];
      at += 2;
      if (sw == u'l')
        bookmark = FieldArgument(s, at);
      else if (sw == u'o' || sw == u't')
        FieldArgument(s, at);
      continue;
    }
    String arg = FieldArgument(s, at);
    if (!hasAddress) {
      address = std::move(arg);
      hasAddress = true;
    }
  }
  if (!bookmark.empty()) address += u"#" + bookmark;
  return address;
}

// A SYMBOL field's character: a decimal number or "0x" and hexadecimal digits in
// 1..0x10FFFF, else 0.
uint32_t SymbolCode(StringView N) {
  if (N.empty()) return 0;
  int base = 10;
  if (N.size() > 2 && N[0] == u'0' && (N[1] == u'x' || N[1] == u'X')) {
    base = 16;
    N.remove_prefix(2);
  }
  uint64_t v = 0;
  for (Char c : N) {
    int d;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      d = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    else
      return 0;
    v = v * uint64_t(base) + uint64_t(d);
    // Tested after each digit, so v cannot overflow however long the number is.
    if (v > 0x10FFFF) return 0;
  }
  return uint32_t(v);
}

}  // namespace

// Leaves out GroupName, ListText, HasPard and the selected border side, which start afresh in the
// copy. A new field that groups should inherit has to be added here.
std::unique_ptr<TRTFState> TRTFState::Copy() const {
  auto s = std::make_unique<TRTFState>();
  s->Para = Para;
  s->Span = Span;
  s->CodePage = CodePage;
  s->Deleted = Deleted;
  s->InTable = InTable;
  s->ListID = ListID;
  s->ListLevel = ListLevel;
  s->Border.BorderWidth = Border.BorderWidth;
  s->Border.BorderColor = Border.BorderColor;
  return s;
}

TRTFParser::TRTFParser(TBytes RTF)
    : FTok(std::move(RTF), TRTFTokenRules::Editor), FState(std::make_unique<TRTFState>()) {
  FTok.UnicodeSymbolTail = 1;
  // Ties the output limit to the input: 10000 bytes allow 640000 plus 1048576.
  FLimit = FTok.End * 64 + (size_t(1) << 20);
  const TBytes& d = FTok.Data();
  while (FTok.Position < FTok.End && d[FTok.Position] < 33) ++FTok.Position;
}

// False means the tokens have ended or the limit is passed. In the second case the old token stays
// current, so loops must stop on the result and not wait for a certain token.
bool TRTFParser::Next() {
  return !OverLimit() && FTok.NextToken();
}

void TRTFParser::SetCodePage(int32_t CP) {
  FState->CodePage = CP;
  FTok.CodePage = CP;
}

// For finished markup: nothing is encoded, and setting FParaHasText is left to the caller.
void TRTFParser::AppendText(StringView Html) {
  FSectionText += Html;
  FSize += Html.size();
}

void TRTFParser::AddText(StringView Text) {
  if (FState->Deleted) return;
  String html = HTMLEncode(Text);
  FSize += html.size();
  if (FSectionText.empty())
    FSectionText = std::move(html);
  else
    FSectionText += html;
  // Blank text is kept but does not count as content, so GroupEnd will not end a paragraph that
  // holds only spaces.
  if (!Blank(Text)) FParaHasText = true;
}

// Goes straight to the paragraph, so FSectionText must be flushed first or its text would end up
// after the piece.
void TRTFParser::AddPiece(String Piece) {
  FSize += Piece.size() + kMaxPieceOverhead;
  FParaText.push_back(std::move(Piece));
}

void TRTFParser::Parse() {
  if (FParsed) return;
  FParsed = true;
  FOut.Add(u"<div class=\"part docbody\">");
  while (Next()) {
    switch (FTok.Kind) {
      case TRTFTokenKind::GroupStart:
        GroupStart();
        break;
      case TRTFTokenKind::GroupEnd:
        GroupEnd();
        break;
      case TRTFTokenKind::Word:
        ControlWord();
        break;
      case TRTFTokenKind::Symbol:
        ControlSymbol();
        break;
      default:
        AddText(FTok.Text);
    }
  }
  // Text after the last "par" becomes a paragraph too. Lists are resolved next, once every
  // paragraph is known, as the closing counts depend on the paragraphs that follow.
  FlushText();
  if (!FParaText.empty()) NewPara();
  ResolveLists();
  WriteParagraphs();
  FOut.Add(FBottomHTML);
  FOut.Add(u"</div>");
}

void TRTFParser::PushState(StringView GroupName) {
  auto copy = FState->Copy();
  // The group works on a copy while the outer state waits on the stack, so the format changes made
  // in the group end with it.
  FStack.push_back(std::move(FState));
  FState = std::move(copy);
  FState->GroupName = String(GroupName);
}

void TRTFParser::GroupStart() {
  if (FStack.size() >= kMaxDepth) {
    SkipRaw();
    return;
  }
  // "{}" is used up here without a push, so no pop is owed.
  if (!Next() || Is(TRTFTokenKind::GroupEnd)) return;
  if (Is(TRTFTokenKind::GroupStart)) {
    PushState(u"");
    if (FStack.size() >= kMaxDepth) {
      SkipRaw();
      return;
    }
    if (!Next()) return;
  }
  bool ignorable = false;
  if (Is(TRTFTokenKind::Symbol) && FTok.Text == u"*") {
    ignorable = true;
    if (!Next()) return;
  }
  PushState(FTok.Text);
  // This refers into FState, so it must not be read after a handler that pops the group.
  const String& name = FState->GroupName;
  if (!Is(TRTFTokenKind::Word)) {
    // A starred group is dropped whole, whatever it begins with.
    if (ignorable)
      SkipGroup();
    else if (IsTextToken())
      AddText(FTok.Text);
    return;
  }
  if (name == u"rtf" || name == u"field" || name == u"fldrslt") return;
  if (name == u"colortbl") {
    // ReadColorTable begins on the token after the word, while the other table readers advance by
    // themselves.
    if (Next()) ReadColorTable();
  } else if (name == u"fonttbl") {
    ReadFontTable();
  } else if (name == u"listtable") {
    ReadListTable(false);
  } else if (name == u"listoverridetable") {
    ReadListTable(true);
  } else if (name == u"stylesheet") {
    ReadStyleSheet();
  } else if (name == u"shp" || name == u"shppict" || name == u"pict") {
    AppendText(ReadPicture());
  } else if (name == u"background") {
    ReadBackground();
  } else if (name == u"rtlch") {
    FState->Span.SetValue(u"direction", u"rtl");
  } else if (name == u"ltrch") {
    FState->Span.SetValue(u"direction", u"");
  } else if (name == u"fldinst") {
    FieldInstruction();
  } else if (name == u"htmltag") {
    ReadHtmlTag();
  } else if (ignorable || name == u"nonshppict" || name == u"generator" || name == u"info" ||
             name == u"footerr" || name == u"headerr") {
    SkipGroup();
  } else {
    // An ordinary group such as "{\b text}": its first word is applied to the new state.
    ControlWord();
  }
}

void TRTFParser::GroupEnd() {
  if (FStack.empty()) return;
  const TRTFState& outer = *FStack.back();
  const bool listText = FState->GroupName == u"listtext";
  if (listText) {
    // List text is kept apart from the paragraph's pieces, and NewPara hands it to the paragraph's
    // state.
    FListText = u"<span style=\"" + FState->Span.AsString() + u"\">" + FormatSpaces(FSectionText) +
                u"</span>";
    FSectionText.clear();
  } else if (!FSectionText.empty() && FState->Span.AsString() != outer.Span.AsString()) {
    // Text is flushed only when the outer format differs, so neighbouring groups of equal format
    // join into one run.
    FlushText();
  }
  if (FState->GroupName == u"field" && !FHyperlink.empty()) {
    FlushText();
    AddPiece(u"</a>");
    FHyperlink.clear();
  }
  // The paragraph format is about to be lost with the group, so text already typed under a
  // different one is closed off as a paragraph now.
  if (!listText && FParaHasText && FState->Para.AsString() != outer.Para.AsString()) {
    FlushText();
    NewPara();
  }
  FState = std::move(FStack.back());
  FStack.pop_back();
  SetCodePage(FState->CodePage);
  FTok.Font = nullptr;
}

// Starts after the opening brace and stops on the matching closing one. It pops nothing, so it
// suits groups for which no state was pushed.
void TRTFParser::SkipRaw() {
  for (int64_t depth = 1; depth > 0 && Next();) {
    if (Is(TRTFTokenKind::GroupStart))
      ++depth;
    else if (Is(TRTFTokenKind::GroupEnd))
      --depth;
  }
}

// Judges the current token first and ends by calling GroupEnd, so a state must have been pushed
// for the group. Contents are dropped, except that a HYPERLINK instruction found on the way still
// opens its link.
void TRTFParser::SkipGroup() {
  int64_t depth = 1;
  for (bool first = true; first || Next(); first = false) {
    if (Is(TRTFTokenKind::GroupStart)) {
      ++depth;
    } else if (Is(TRTFTokenKind::GroupEnd)) {
      if (depth == 1) break;
      --depth;
    } else if (IsTextToken() && StrStartsWith(Trim(FTok.Text), u"HYPERLINK")) {
      // A link whose instruction sits in a nested group: the target may be spread
      // over the following text tokens.
      String instruction = Trim(FTok.Text);
      const size_t quotes = size_t(std::count(instruction.begin(), instruction.end(), u'"'));
      // An odd number of quotes means the target goes on in the next tokens: 'HYPERLINK "a' and
      // 'b"' join to give the target ab.
      if (quotes % 2) {
        while (Next() && IsTextToken()) {
          instruction += FTok.Text;
          if (FTok.Text.find(u'"') != String::npos) break;
        }
        // A brace or word ended the gathering, and the loop's Next would step over it, so its
        // effect on depth is counted here.
        if (!IsTextToken()) {
          StartLink(instruction);
          if (Is(TRTFTokenKind::GroupStart))
            ++depth;
          else if (Is(TRTFTokenKind::GroupEnd) && depth-- == 1)
            break;
          continue;
        }
      }
      StartLink(instruction);
    }
  }
  GroupEnd();
}

void TRTFParser::StartLink(StringView Instruction) {
  // Flushing keeps earlier text outside the link. With an empty target no a element is opened, and
  // the empty FHyperlink keeps GroupEnd from closing one.
  FlushText();
  FHyperlink = HyperlinkTarget(Instruction);
  if (FHyperlink.empty()) return;
  AddPiece(u"<a href=\"" + HTMLEncodeAttr(FHyperlink) + u"\">");
}

void TRTFParser::FieldInstruction() {
  if (!Next()) return;
  if (IsTextToken() && StrStartsWith(TrimLeft(FTok.Text), u"SYMBOL")) {
    const String text = TrimLeft(FTok.Text);
    // 7 is the length of "SYMBOL " and the number runs to the next space, so "SYMBOL 183 " gives
    // "183". Without that space n stays empty and nothing is added.
    const size_t space = text.find(u' ', 7);
    const String n = space == String::npos ? String() : text.substr(7, space - 7);
    if (const uint32_t code = SymbolCode(n); code != 0) {
      AppendText(u"<span style=\"font-family: Symbol\">&#" + IntToStr(code) + u";</span>");
      FParaHasText = true;
    }
  } else if (IsTextToken() && StrStartsWith(TrimLeft(FTok.Text), u"HYPERLINK")) {
    String instruction = FTok.Text;
    for (int64_t depth = 1; Next();) {
      if (Is(TRTFTokenKind::GroupStart)) {
        ++depth;
      } else if (Is(TRTFTokenKind::GroupEnd)) {
        if (--depth == 0) break;
      } else if (Is(TRTFTokenKind::Word)) {
        // The tokenizer has read the switch as a control word, so it is spelled out again: the
        // word l and the text "top" in quotes become \l "top", the form HyperlinkTarget expects.
        instruction += u"\\" + FTok.Text + u" ";
      } else {
        instruction += FTok.Text;
      }
    }
    StartLink(instruction);
    GroupEnd();
  } else if (Is(TRTFTokenKind::GroupStart)) {
    SkipGroup();
  } else if (Is(TRTFTokenKind::GroupEnd)) {
    GroupEnd();
  }
}

void TRTFParser::ReadHtmlTag() {
  FlushText();
  for (int64_t depth = 1; Next();) {
    if (Is(TRTFTokenKind::GroupStart)) {
      ++depth;
    } else if (Is(TRTFTokenKind::GroupEnd)) {
      if (depth == 1) break;
      --depth;
    } else if (IsWord(u"tab")) {
      AddPiece(u"\t");
    } else if (IsTextToken()) {
      // The text is markup already, so it is neither encoded nor put into a span.
      AddPiece(FTok.Text);
    }
  }
  GroupEnd();
}

// Returns whether the word is known, which ControlSymbol uses to decide on a starred group. Name
// and parameter are copied first because some handlers read further tokens.
bool TRTFParser::ControlWord() {
  const String name = FTok.Text;
  const int64_t param = FTok.Param;
  if (name.empty()) return false;
  if (FInTRowd) {
    // Paragraph words inside a row definition describe the current cell.
    if (TRTFCellProp* cell = CurrentCell(); cell && ParaProp(name, param, cell->Style, cell->Border))
      return true;
  } else if (ParaProp(name, param, FState->Para, FState->Border)) {
    return true;
  }
  if (CharProp(name, param, FState->Span)) return true;
  if (name == u"ansicpg") {
    // A negative page is a 16-bit number read as signed: -535 becomes 65001.
    const int64_t cp = param < 0 ? ((param % 65536) + 65536) % 65536 : param;
    if (cp <= INT32_MAX && IsCodePageSupported(int32_t(cp))) {
      FDocCodePage = int32_t(cp);
      SetCodePage(FDocCodePage);
    }
  } else if (name == u"lang") {
    const int32_t cp = LanguageToCodePage(param);
    // FDocCodePage stays as it is, so "plain" and "pard" lead back to the document's page.
    if (cp != 0 && IsCodePageSupported(cp)) SetCodePage(cp);
  } else if (name == u"bullet") {
    AppendText(u"&#8226;");
  } else if (name == u"emdash") {
    AppendText(u"&#8212;");
  } else if (name == u"endash") {
    AppendText(u"&#8211;");
  } else if (name == u"ldblquote") {
    AppendText(u"&#8220;");
  } else if (name == u"rdblquote") {
    AppendText(u"&#8221;");
  } else if (name == u"lquote") {
    AppendText(u"&#8216;");
  } else if (name == u"rquote") {
    AppendText(u"&#8217;");
  } else if (name == u"par") {
    FlushText();
    NewPara();
  } else if (TableWord(name, param)) {
  } else if (name == u"pard") {
    Pard();
  } else if (name == u"plain") {
    FlushText();
    SetCodePage(FDocCodePage);
    FState->Span.Clear();
  } else if (name == u"nosupersub") {
    FlushText();
    FState->Span.SetValue(u"font-size", FFontSizeBeforeSubSuper);
    FState->Span.SetValue(u"vertical-align", FFontAlignBeforeSubSuper);
  } else if (name == u"deff") {
    FDefFont = param;
  } else if (name == u"deleted") {
    FState->Deleted = true;
  } else if (name == u"fldinst") {
    Next();
  } else if (name == u"ilvl") {
    FState->ListLevel = int32_t(std::clamp<int64_t>(param, 0, kMaxListLevel));
  } else if (name == u"ls") {
    FState->ListID = int32_t(std::clamp<int64_t>(param, INT32_MIN, INT32_MAX));
  } else if (name == u"margt" || name == u"margr" || name == u"margb" || name == u"margl") {
    const Char side = name[4];
    // The order top, right, bottom, left is the one the CSS margin shorthand in Style relies on.
    FMargins[side == u't' ? 0 : side == u'r' ? 1 : side == u'b' ? 2 : 3] = TwipsToPixels(param);
  } else if (name == u"objattph") {
    AppendText(u"<img src=\"_embedded\"/>");
  } else if (name == u"pntext") {
    SkipGroup();
  } else if (name == u"s") {
    ApplyStyle(param);
  } else if (name == u"tab") {
    AppendText(u"<span style=\"font-family: Arial\">&nbsp; &nbsp; </span>");
    FParaHasText = true;
  } else if (name == u"u") {
    // Code units above 32767 arrive as negative numbers: -3913 becomes 61623.
    AppendText(u"&#" + IntToStr(param < 0 ? param + 65536 : param) + u";");
    FParaHasText = true;
    // The characters that follow are the substitute for readers without Unicode and would show as
    // extra text.
    FTok.SkipUnicodeFallback();
  } else if (name == u"uc") {
    FTok.UnicodeSymbolTail = int32_t(std::clamp<int64_t>(param, 0, INT32_MAX));
  } else if (name == u"contextualspace" || name == u"htmlrtf") {
  } else {
    return false;
  }
  return true;
}

void TRTFParser::ControlSymbol() {
  const StringView c = FTok.Text;
  if (c == u"*") {
    if (!Next()) return;
    // A starred word the import knows takes effect; any other drops its group.
    if (!Is(TRTFTokenKind::Word) || !ControlWord()) SkipGroup();
  } else if (c == u"\r" || c == u"\n") {
    FlushText();
    AddPiece(u"<br/>");
  } else if (c == u"~") {
    AppendText(u"\u00A0");
  }
}

// Turns the pending text into a finished piece, styled by the current Span; it does nothing when
// no text is pending.
void TRTFParser::FlushText() {
  if (FSectionText.empty()) return;
  TCSSStyleSet& span = FState->Span;
  // Properties the paragraph already sets to the same value are dropped. The loop runs backwards
  // because Delete shifts the entries behind it.
  for (int32_t i = span.Count() - 1; i >= 0; --i) {
    const TCSSStyleSetRec& r = span[i];
    if (FState->Para.HasValue(r.Name, r.Value)) span.Delete(i);
  }
  String run = std::move(FSectionText);
  FSectionText.clear();
  if (run[0] == u'\u0301') {
    // A combining accent that begins a run belongs to the character before it.
    if (!FParaText.empty()) {
      String& last = FParaText.back();
      if (last.ends_with(u"</span>"))
        last.insert(last.size() - 7, u"\u0301");
      else
        last += u'\u0301';
      run.erase(0, 1);
      if (run.empty()) return;
    } else {
      AddPiece(FormatSpaces(run));
      return;
    }
  }
  const String align = span.GetValue(u"vertical-align");
  if (align == u"sub" || align == u"super") {
    const String tag = align.substr(0, 3) == u"sup" ? u"sup" : u"sub";
    // The element itself carries the position and size, so both leave the span before the style
    // attribute is built.
    span.SetValue(u"vertical-align", u"");
    span.SetValue(u"font-size", u"");
    AddPiece(u"<" + tag + span.AsStyleAttribute() + u">" + FormatSpaces(run) + u"</" + tag + u">");
  } else if (const String css = span.AsString(); !css.empty()) {
    AddPiece(u"<span style=\"" + css + u"\">" + FormatSpaces(run) + u"</span>");
  } else {
    AddPiece(FormatSpaces(run));
  }
}

void TRTFParser::NewPara() {
  auto para = std::make_unique<TRTFPara>();
  // The paragraph takes the state itself and the parser goes on with a copy, so the format lasts
  // into the next paragraph until "pard". Pending text must have been flushed before, or it would
  // land in the next paragraph.
  para->Style = std::move(FState);
  para->Style->ListText = std::move(FListText);
  FListText.clear();
  para->Style->HasPard = FHasPard;
  FState = para->Style->Copy();
  // Copy omits the name, but GroupEnd still needs it to recognise a field or list text group.
  FState->GroupName = para->Style->GroupName;
  if (FParaText.size() == 1) {
    para->HTML = std::move(FParaText[0]);
  } else {
    size_t length = 0;
    for (const String& piece : FParaText) length += piece.size();
    para->HTML.reserve(length);
    for (const String& piece : FParaText) para->HTML += piece;
  }
  // An empty p would collapse, so it gets a space to keep its line; paragraphs in tables may stay
  // empty.
  if (para->HTML.empty() && !para->Style->InTable) para->HTML = u"&nbsp;";
  FSize += para->Style->Para.AsString().size() + kMaxPieceOverhead;
  FParas.push_back(std::move(para));
  FParaText.clear();
  FParaHasText = false;
  FHasPard = false;
}

void TRTFParser::Pard() {
  FlushText();
  TRTFState& s = *FState;
  s.Para.Clear();
  FHasPard = true;
  // A "pard" inside a row definition begins the row's first cell.
  if (!FInTRowd) s.InTable = false;
  FInTRowd = false;
  s.ListLevel = 0;
  s.ListID = 0;
  s.Border.BorderWidth = {};
  SetCodePage(FDocCodePage);
  if (FFonts.empty()) return;
  // The font marked "fhiminor" goes before the default one named by "deff"; with neither, no
  // font-family is set.
  const TRTFFontEntry* font = FindFont(u"fhiminor");
  if (!font) font = FindFont(IntToStr(FDefFont));
  if (font) s.Para.SetValue(u"font-family", font->Font.Name);
}

void TRTFParser::WriteParagraphs() {
  for (size_t i = 0; i < FParas.size();) {
    if (size_t(FOut.TotalLength()) > FLimit) break;
    TRTFPara& p = *FParas[i];
    const TRTFState& s = *p.Style;
    // A border div spans from a paragraph with "pard" to the next such paragraph or table row.
    if (FHasBorderDiv && (s.HasPard || p.IsRow)) {
      FOut.Add(u"</div>");
      FHasBorderDiv = false;
    }
    if (s.InTable) {
      // WriteTable must move i past the table, because continue skips the ++i below.
      WriteTable(i);
      continue;
    }
    // A type of 0 or more marks a paragraph where ResolveLists starts a ul, which has to open
    // before the border div and the item.
    if (p.ListStartType >= 0) OpenList(p);
    if (s.HasPard) {
      TCSSStyleSet border;
      BorderCSS(s.Border, border);
      if (const String css = border.AsString(); !css.empty()) {
        FOut.Add(u"<div style=\"" + css + u"\">");
        FHasBorderDiv = true;
      }
    }
    if (p.List) {
      WriteListItem(p);
    } else {
      FOut.Add(u"<p class=\"MsoNormal\" style=\"" + s.Para.AsString() + u"\">");
      FOut.Add(p.HTML);
      FOut.Add(u"</p>");
    }
    CloseLists(p);
    ++i;
  }
  // Cut short by the output limit: the lists still open are closed all the same.
  for (; FOpenLists > 0; --FOpenLists) FOut.Add(FOpenLists > 1 ? u"</ul></li>" : u"</ul>");
  if (FHasBorderDiv) FOut.Add(u"</div>");
  FHasBorderDiv = false;
}

String TRTFParser::Style() const {
  String css = u"@page {margin: " + IntToStr(FMargins[0]) + u"px " + IntToStr(FMargins[1]) +
               u"px " + IntToStr(FMargins[2]) + u"px " + IntToStr(FMargins[3]) + u"px;}.docbody {";
  if (const TRTFFontEntry* f = FindFont(IntToStr(FDefFont)))
    css += u"font-family: '" + f->Font.Name + u"'";
  if (!FBodyBackground.empty()) css += u";background: " + FBodyBackground;
  css +=
      u"}p.MsoNormal, li.MsoNormal, ul.MsoNormal, div.MsoNormal{\tmargin-top:0px;\t"
      u"margin-right:0px;\tmargin-bottom: 1.0pt; margin-left:0cm;line-height:1.07;\t"
      u"font-size:11.0pt; white-space: pre-wrap}";
  return css;
}

int64_t TRTFParser::TwipsToPixels(int64_t Twips) {
  if (Twips == 0) return 0;
  // 15 twips make a pixel; smaller positive lengths still give 1, so thin lines do not vanish.
  if (Twips >= 1 && Twips <= 15) return 1;
  const int64_t q = Twips / 15, r = Twips % 15;
  // Round to nearest, halves (never exact for 15) to even.
  if (2 * std::abs(r) > 15) return q + (Twips > 0 ? 1 : -1);
  return q;
}

String TRTFParser::Result() const {
  const String css = Style();
  String r;
  r.reserve(css.size() + 19 + size_t(FOut.TotalLength()));
  r += u"<style>\r\n";
  r += css;
  r += u"\r\n</style>";
  for (const auto* c = &FOut.FirstChunk(); c; c = c->next) r.append(c->buffer, size_t(c->used));
  return r;
}

String RTFtoHTML(std::string_view RTF, const TRTFPrepareImageEvent& OnPrepareImage) {
  TRTFParser p(TBytes(RTF.begin(), RTF.end()));
  p.OnPrepareImage = OnPrepareImage;
  p.Parse();
  return p.Result();
}

String RTFtoHTML(StringView RTF, const TRTFPrepareImageEvent& OnPrepareImage) {
  // Each character below 256 becomes one byte; a higher one stays '?'.
  std::string bytes(RTF.size(), '?');
  for (size_t i = 0; i < RTF.size(); ++i)
    if (RTF[i] < 256) bytes[i] = char(RTF[i]);
  return RTFtoHTML(std::string_view(bytes), OnPrepareImage);
}

String TRTFParser::ConvertFile(const std::string& FileName, TRTFPrepareImageEvent PrepareImage,
                               std::shared_ptr<IHtImageConverter> AImageConverter) {
  // A file that cannot be opened reads as no bytes, just like an empty one.
  std::ifstream in(FileName, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TRTFParser p(TBytes(bytes.begin(), bytes.end()));
  p.OnPrepareImage = std::move(PrepareImage);
  p.ImageConverter = std::move(AImageConverter);
  p.Parse();
  return p.Result();
}

String TRTFParser::ConvertStream(std::istream& Stream) {
  const std::string bytes((std::istreambuf_iterator<char>(Stream)),
                          std::istreambuf_iterator<char>());
  TRTFParser p(TBytes(bytes.begin(), bytes.end()));
  p.Parse();
  return p.Result();
}

// Enters a nested group for the list readers: steps over a star and pushes a state named by the
// first word, which SkipGroup or GroupEnd must pop later. On false nothing was pushed. For "{}"
// the closing brace is already current, and SkipGroup ends at once.
bool TRTFParser::EnterGroup() {
  if (!Next()) return false;
  if (Is(TRTFTokenKind::Symbol) && FTok.Text == u"*" && !Next()) return false;
  PushState(Is(TRTFTokenKind::Word) ? StringView(FTok.Text) : StringView());
  return true;
}

}  // namespace ht::editrtf
