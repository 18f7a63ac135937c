// The formatting vocabulary of the editor's RTF import: paragraph, border and
// character words as CSS, and the header tables (colours, fonts, the style sheet).
#include <algorithm>
#include <cstdlib>

#include "core/base/str_utils.h"
#include "core/encoding/codepage.h"
#include "core/html/html_colors.h"
#include "office/rtf/editrtf_parser.h"

namespace ht::editrtf {

namespace {

// Saturates a word's parameter at the 32-bit limits, so the 64-bit products and negations made
// from it below cannot overflow.
int64_t Clamp32(int64_t V) {
  return std::clamp<int64_t>(V, INT32_MIN, INT32_MAX);
}

String Px(int64_t V) {
  return IntToStr(V) + u"px";
}

// V / 2 with at most one decimal ("0.#").
String Half(int64_t V) {
  // Division loses the sign of -1, since -1 / 2 is 0, so the minus is put back by hand: -1 gives
  // "-0.5", -3 gives "-1.5" and 6 gives "3".
  String r = IntToStr(V / 2);
  if (V % 2 != 0) r = (V < 0 && V / 2 == 0 ? u"-" : u"") + r + u".5";
  return r;
}

String LineHeight(int64_t Param) {
  if (Param == 240 || Param == 0 || Param == 1000) return u"normal";
  // 240 stands for one line, so 360 gives 150%. A positive value below one line is raised to 100%
  // (200 gives 83, then 100), while a negative one keeps its size without the sign: -200 gives
  // 83%.
  const int64_t v = Param * 100 / 240;
  return IntToStr(Param < 0 ? std::abs(v) : std::max<int64_t>(v, 100)) + u"%";
}

}  // namespace

// The index is not checked here; callers test InColors first.
String TRTFParser::Color(int64_t I) const {
  return u"#" + HTMLColortoHex(FColors[size_t(I)]);
}

// Applies one paragraph, border or cell word to the given style and border, which may belong to
// the paragraph, a table cell or a style sheet entry. True means the word is used up; false lets
// the caller try it elsewhere.
bool TRTFParser::ParaProp(StringView Name, int64_t Param, TCSSStyleSet& Para, TRTFBorder& Border) {
  const int64_t p = Clamp32(Param);
  const size_t side = size_t(Border.BorderIndex);
  static constexpr StringView kSides[] = {u"brdrt", u"brdrr", u"brdrb", u"brdrl"};
  // A side word only selects the side that later border words act on, so it must come before them.
  // "clbrdrt" is matched as "cl" plus "brdrt" and selects index 0, like "brdrt"; the order of
  // kSides must stay that of kProps in BorderCSS.
  for (int32_t i = 0; i < 4; ++i)
    if (Name == kSides[i] ||
        (Name.size() == 7 && Name.substr(0, 2) == u"cl" && Name.substr(2) == kSides[i])) {
      Border.BorderIndex = i;
      return true;
    }
  if (Name == u"brdrs" || Name == u"brdrdot" || Name == u"brdrdash" || Name == u"brdrdashsm" ||
      Name == u"brdrdashd" || Name == u"brdrdashdd") {
    Border.BorderWidth[side] = 1;
  } else if (Name == u"brdrth" || Name == u"brdrdb") {
    Border.BorderWidth[side] = 2;
  } else if (Name == u"brdrtbl" || Name == u"brdrnone" || Name == u"brdrnil") {
    Border.BorderWidth[side] = 0;
  } else if (Name == u"brdrw") {
    Border.BorderWidth[side] = int32_t(Clamp32(TwipsToPixels(p)));
  } else if (Name == u"brdrcf") {
    if (InColors(p)) Border.BorderColor[side] = FColors[size_t(p)] | 0xFF000000u;
  } else if (Name == u"cbpat") {
    if (p == 0)
      Para.SetValue(u"background-color", u"");
    else if (InColors(p))
      Para.SetValue(u"background-color", Color(p));
  } else if (Name == u"clcbpat") {
    // This colour yields to a background already set, while "clcfpat" below overwrites it, so a
    // valid "clcfpat" wins in whichever order the two come.
    if (p >= 1 && InColors(p) && Para.GetValue(u"background-color").empty())
      Para.SetValue(u"background-color", Color(p));
  } else if (Name == u"clcfpat") {
    if (InColors(p)) Para.SetValue(u"background-color", Color(p));
  } else if (Name == u"fi") {
    Para.SetValue(u"text-indent", IntToStr(p / 20) + u"pt");
  } else if (Name == u"li") {
    Para.SetValue(u"margin-left", Px(TwipsToPixels(p)));
  } else if (Name == u"line") {
    AppendText(u"<br/>");
    FParaHasText = true;
  } else if (Name == u"qr" || Name == u"qc" || Name == u"qj" || Name == u"ql") {
    const Char q = Name[1];
    Para.SetValue(u"text-align", q == u'r'   ? u"right"
                                 : q == u'c' ? u"center"
                                 : q == u'j' ? u"justify"
                                             : u"left");
  } else if (Name == u"sb") {
    Para.SetValue(u"margin-top", Px(TwipsToPixels(p)));
  } else if (Name == u"sa") {
    Para.SetValue(u"margin-bottom", Px(TwipsToPixels(p)));
  } else if (Name == u"sl") {
    Para.SetValue(u"line-height", LineHeight(p));
  } else {
    return false;
  }
  return true;
}

// Applies one character word to Span, which is the current state's or a style's. Returns false for
// a word it does not know, before anything is changed.
bool TRTFParser::CharProp(StringView Name, int64_t Param, TCSSStyleSet& Span) {
  const int64_t p = Clamp32(Param);
  const bool on = Param != 0;
  struct TToggle {
    StringView Word, Property, Value;
  };
  static constexpr TToggle kToggles[] = {
      {u"b", u"font-weight", u"bold"},
      {u"caps", u"text-transform", u"uppercase"},
      {u"embo", u"text-shadow", u"-1px -1px white"},
      {u"i", u"font-style", u"italic"},
      {u"strike", u"text-decoration", u"line-through"},
      {u"ul", u"text-decoration", u"underline"},
  };
  if (Name == u"ltrch") {
    Span.SetValue(u"direction", u"");
    return true;
  }
  if (Name == u"rtlch") {
    Span.SetValue(u"direction", u"rtl");
    return true;
  }
  for (const TToggle& t : kToggles)
    if (Name == t.Word) {
      // The pending text was typed under the old format, and FlushText styles it with the current
      // Span, so it has to go out before the property changes. A parameter of 0, as in "b0",
      // removes the property.
      FlushText();
      Span.SetValue(t.Property, on ? t.Value : StringView());
      return true;
    }
  static constexpr StringView kWords[] = {u"cf",  u"dn",    u"f",      u"fs", u"highlight",
                                          u"sub", u"super", u"ulnone", u"up"};
  if (std::find(std::begin(kWords), std::end(kWords), Name) == std::end(kWords)) return false;
  FlushText();
  if (Name == u"cf") {
    if (p == 0)
      Span.SetValue(u"color", u"");
    else if (p >= 1 && InColors(p) && FColors[size_t(p)] != 0)
      Span.SetValue(u"color", Color(p));
  } else if (Name == u"dn" || Name == u"up") {
    Span.SetValue(u"position", u"relative");
    // The parameter is in half points and a positive "top" moves down: "up6" gives -3pt, "dn3"
    // gives 1.5pt.
    Span.SetValue(u"top", Half(Name == u"dn" ? p : -p) + u"pt;");
  } else if (Name == u"f") {
    if (const TRTFFontEntry* f = FindFont(IntToStr(p))) {
      Span.SetValue(u"font-family", u"'" + f->Font.Name + u"'");
      // FFonts holds its entries by pointer, so this address stays good while the table grows.
      // GroupEnd resets it.
      FTok.Font = &f->Font;
    }
  } else if (Name == u"fs") {
    Span.SetValue(u"font-size", IntToStr(p / 2) + u"pt");
  } else if (Name == u"highlight") {
    Span.SetValue(u"background-color", p >= 1 && InColors(p) ? Color(p) : String());
  } else if (Name == u"sub" || Name == u"super") {
    // Kept for "nosupersub", which puts both values back.
    FFontAlignBeforeSubSuper = Span.GetValue(u"vertical-align");
    FFontSizeBeforeSubSuper = Span.GetValue(u"font-size");
    Span.SetValue(u"vertical-align", Name);
    Span.SetValue(u"font-size", u".83em");
  } else if (Name == u"ulnone") {
    Span.SetValue(u"text-decoration", u"");
  }
  return true;
}

void TRTFParser::BorderCSS(const TRTFBorder& Border, TCSSStyleSet& Style) {
  static constexpr StringView kProps[] = {u"border-top", u"border-right", u"border-bottom",
                                          u"border-left"};
  for (size_t i = 0; i < 4; ++i) {
    if (Border.BorderWidth[i] <= 0) continue;
    const uint32_t c = Border.BorderColor[i] ? Border.BorderColor[i] : 0xFF000000u;
    Style.SetValue(kProps[i], u"solid " + HTMLColortoStr(c | 0xFF000000u) + u" " +
                                  IntToStr(Border.BorderWidth[i]) + u"px;");
  }
}

const TRTFFontEntry* TRTFParser::FindFont(StringView Key) const {
  for (const auto& f : FFonts)
    if (SameTextAscii(f->Key, Key)) return f.get();
  return nullptr;
}

void TRTFParser::ReadColorTable() {
  // Each token before the first colour word adds a 0 entry, so in ";\red255\green0\blue0;" the
  // leading semicolon fills index 0 and the colour gets index 1.
  while (!Is(TRTFTokenKind::GroupEnd) && !Is(TRTFTokenKind::Word)) {
    if (!Next()) return;
    FColors.push_back(0);
  }
  uint32_t red = 0, green = 0, blue = 0;
  do {
    if (Is(TRTFTokenKind::GroupEnd)) {
      GroupEnd();
      return;
    }
    if (IsWord(u"red"))
      red = uint32_t(FTok.Param) & 0xFFFF;
    else if (IsWord(u"green"))
      green = uint32_t(FTok.Param);
    else if (IsWord(u"blue"))
      blue = uint32_t(FTok.Param);
    else if (Is(TRTFTokenKind::Semicolon) && FColors.size() < 65536)
      FColors.push_back(red * 65536 + green * 256 + blue);
  } while (Next());
}

void TRTFParser::ReadFontTable() {
  do {
    if (!Next()) return;
  } while (!Is(TRTFTokenKind::GroupStart) && !Is(TRTFTokenKind::GroupEnd) &&
           !Is(TRTFTokenKind::Word));
  // A table without inner braces is read as one font. ReadFont then stops on the table's own
  // closing brace without passing it, which is why GroupEnd follows here.
  if (Is(TRTFTokenKind::Word)) {
    ReadFont();
    GroupEnd();
    return;
  }
  for (;;) {
    if (Is(TRTFTokenKind::GroupEnd)) {
      GroupEnd();
      return;
    }
    if (Is(TRTFTokenKind::GroupStart)) {
      ReadFont();
      // ReadFont moves past its closing brace, so the loop does not call Next after it. Once Next
      // refuses to advance, the same GroupStart would stay current and the loop would not end
      // without this test.
      if (FTok.Empty || OverLimit()) return;
    } else if (!Next()) {
      return;
    }
  }
}

void TRTFParser::ReadFont() {
  const bool braced = Is(TRTFTokenKind::GroupStart);
  if (braced && !Next()) return;
  auto entry = std::make_unique<TRTFFontEntry>();
  int64_t number = 0;
  bool minor = false;
  for (bool more = true; more; more = Next()) {
    if (Is(TRTFTokenKind::GroupEnd)) {
      if (braced) Next();
      break;
    }
    if (Is(TRTFTokenKind::Text)) {
      String name = FTok.Text;
      name.erase(std::remove(name.begin(), name.end(), u';'), name.end());
      entry->Font.Name = Trim(name);
    } else if (IsWord(u"f")) {
      number = FTok.Param;
    } else if (IsWord(u"fhiminor")) {
      minor = true;
    } else if (IsWord(u"fcharset")) {
      int32_t cp = CharsetToCodePage(FTok.Param);
      if (cp > 2 && !IsCodePageSupported(cp)) cp = 1252;
      entry->Font.CodePage = cp;
    } else if (Is(TRTFTokenKind::GroupStart)) {
      if (!Next()) break;
      // SkipGroup ends by popping a state, so one is pushed for the nested group first.
      PushState(FTok.Text);
      SkipGroup();
    }
  }
  // The key "fhiminor" lets Pard look this font up by that word instead of by number.
  entry->Key = minor ? String(u"fhiminor") : IntToStr(number);
  if (FFonts.size() < 65536) FFonts.push_back(std::move(entry));
}

void TRTFParser::ReadStyleSheet() {
  if (!Next()) return;
  while (!Is(TRTFTokenKind::GroupEnd)) {
    if (Is(TRTFTokenKind::GroupStart)) ReadStyle();
    if (!Next()) return;
  }
  GroupEnd();
}

void TRTFParser::ReadStyle() {
  auto style = std::make_unique<TRTFState>();
  String key;
  while (Next() && !Is(TRTFTokenKind::GroupEnd)) {
    if (Is(TRTFTokenKind::GroupStart)) {
      // No state is pushed for a nested group here, so it must be SkipRaw and not SkipGroup, whose
      // GroupEnd would pop the sheet's own state.
      SkipRaw();
    } else if (IsWord(u"u")) {
      FTok.SkipUnicodeFallback();
    } else if (Is(TRTFTokenKind::Word)) {
      const String name = FTok.Text;
      const int64_t param = FTok.Param;
      if (ParaProp(name, param, style->Para, style->Border) || CharProp(name, param, style->Span))
        continue;
      if (name == u"s" || name == u"cs") key = name + IntToStr(param);
    }
  }
  // A style without a number is dropped, and the first definition of a key stays.
  if (key.empty() || FStyles.size() >= 65536) return;
  for (const auto& [k, s] : FStyles)
    if (SameTextAscii(k, key)) return;
  FStyles.emplace_back(std::move(key), std::move(style));
}

void TRTFParser::ApplyStyle(int64_t Number) {
  const String key = u"s" + IntToStr(Number);
  for (const auto& [k, s] : FStyles)
    if (SameTextAscii(k, key)) {
      // The style takes the place of the paragraph properties set so far; BorderIndex and Span
      // keep their current values. An unknown number changes nothing.
      FState->Para = s->Para;
      FState->Border.BorderWidth = s->Border.BorderWidth;
      FState->Border.BorderColor = s->Border.BorderColor;
      return;
    }
}

}  // namespace ht::editrtf
