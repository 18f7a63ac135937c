/*
 * Turns RTF control words into changes of the processor. A handler reads its argument from the
 * tokenizer's Param and alters the current state, the open paragraph or the destination, so its
 * effect falls on what is read after it. Handlers that write to the character style directly flush
 * the pending run first, so text already read keeps its old look. The lookup table joins kWords
 * with the lists other units added; it is built and freed under a lock and a use count but
 * searched without the lock, so lookups belong between InitRTFControlWords and the last
 * FinalizeRTFControlWords.
 */
#include "office/rtf/rtf_control_words.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "core/base/string.h"
#include "core/containers/dictionary.h"
#include "core/html/html_colors.h"
#include "core/values/number_text.h"
#include "office/base/office_routines.h"
#include "office/rtf/rtf_header_tables.h"
#include "office/rtf/rtf_processor.h"

namespace ht {

namespace {

using TCommandTable =
    THtObjectDictionary<TRTFCommandRec, THtMemberKey<TRTFCommandRec, &TRTFCommandRec::Word>, true>;

std::mutex gTableLock;
int gTableUses = 0;
// Written only under the lock by the start-up and the finalisation; read by the
// processors in between.
TCommandTable* gTable = nullptr;

// Clamps the 64-bit parameter instead of cutting it, so an oversized number keeps its sign:
// 3000000000 becomes 2147483647, where a plain cast would turn negative.
int32_t Param32(const TRTFProcessor& P) {
  return int32_t(std::clamp<int64_t>(P.Tokenizer->Param, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}
bool On(const TRTFProcessor& P) {
  return P.Tokenizer->Param != 0;
}
String Px(int32_t V) {
  return IntToStr(V) + u"px";
}
// Index 0 is refused because it stands for the automatic colour, and an index past the table has
// no colour to give.
bool InColors(const TRTFProcessor& P, int64_t I) {
  return I > 0 && I < int64_t(P.Colors.size());
}
String HexColor(const TRTFProcessor& P, int64_t I) {
  return u"#" + HTMLColortoHex(P.Color(I));
}

TCSSStyleSet& ParaStyle(TRTFProcessor& P) {
  return P.State->ParaStyle;
}

// --- document settings --------------------------------------------------------------

void DoAnsiCpg(TRTFProcessor& P) {
  int64_t v = P.Tokenizer->Param;
  // Code pages above 32767 can arrive as negative 16-bit numbers; the mask restores them, so -535
  // gives 65001. -1 is taken out first, as the mask would make it 65535.
  if (v == -1)
    v = 0;
  else if (v < 0)
    v &= 0xFFFF;
  const int32_t cp = int32_t(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
  P.SetCodePage(cp);
  P.AnsiCodePage = cp;
}
void DoDeff(TRTFProcessor& P) {
  // Only the number is kept, because the font table may not have been read yet; BuildCSS looks the
  // font up after the run.
  P.DefaultFont = P.Tokenizer->Param;
}
void DoUc(TRTFProcessor& P) {
  P.State->UnicodeSkip = Param32(P);
  P.Tokenizer->UnicodeSymbolTail = Param32(P);
}
void DoLang(TRTFProcessor& P) {
  const int32_t cp = LanguageToCodePage(P.Tokenizer->Param);
  P.SetCodePage(cp ? cp : P.State->CodePage);
}
void DoInfo(TRTFProcessor& P) {
  P.Destination = P.InfoDestination.get();
}
void DoMargL(TRTFProcessor& P) {
  P.MarginLeft = TwipsToPixels(Param32(P));
}
void DoMargR(TRTFProcessor& P) {
  P.MarginRight = TwipsToPixels(Param32(P));
}
void DoMargT(TRTFProcessor& P) {
  P.MarginTop = TwipsToPixels(Param32(P));
}
void DoMargB(TRTFProcessor& P) {
  P.MarginBottom = TwipsToPixels(Param32(P));
}
void DoHtmlTag(TRTFProcessor& P) {
  P.Destination = P.HTMLDestination.get();
}
void DoBin(TRTFProcessor& P) {
  P.SkipBinary();
  P.Tokenizer->NextToken();
}

// --- character formatting -----------------------------------------------------------

template <const char16_t* Name, const char16_t* Value>
void Toggle(TRTFProcessor& P) {
  // Param 0 turns the property off by setting an empty value, so \b0 ends what \b began.
  P.SetCharProp(Name, On(P) ? StringView(Value) : StringView());
}
constexpr char16_t kFontWeight[] = u"font-weight", kBold[] = u"bold";
constexpr char16_t kFontStyle[] = u"font-style", kItalic[] = u"italic";
constexpr char16_t kDecoration[] = u"text-decoration", kUnderline[] = u"underline",
                   kLineThrough[] = u"line-through";
constexpr char16_t kTransform[] = u"text-transform", kUppercase[] = u"uppercase";
constexpr char16_t kShadow[] = u"text-shadow", kEmboss[] = u"-1px -1px white";

void DoUlNone(TRTFProcessor& P) {
  P.SetCharProp(kDecoration, u"");
}
void DoFs(TRTFProcessor& P) {
  P.SetCharProp(u"font-size", FloatToStrDigits(double(Param32(P)) / 2, 1) + u"pt");
}
void DoF(TRTFProcessor& P) {
  auto it = P.Fonts.find(P.Tokenizer->Param);
  // An unknown number or the Symbol font leaves the font in force, both in the style and in the
  // two pointers set below.
  if (it == P.Fonts.end() || SameTextAscii(it->second->Name, u"Symbol")) return;
  P.SetCharProp(u"font-family", u"'" + it->second->Name + u"'");
  P.Tokenizer->Font = P.State->Font = it->second.get();
}
void DoCf(TRTFProcessor& P) {
  const int64_t i = P.Tokenizer->Param;
  // A colour value of 0 clears the property just as index 0 does, so explicit black is not written
  // for text; DoHighlight does write it.
  P.SetCharProp(u"color", InColors(P, i) && P.Colors[size_t(i)] != 0 ? HexColor(P, i) : String());
}
void DoHighlight(TRTFProcessor& P) {
  const int64_t i = P.Tokenizer->Param;
  P.SetCharProp(u"background-color", InColors(P, i) ? HexColor(P, i) : String());
}
void Shift(TRTFProcessor& P, double Top) {
  P.FlushRun();
  P.State->CharStyle.SetValue(u"position", u"relative");
  P.State->CharStyle.SetValue(u"top", FormatFloatInv(u"0.#", Top) + u"pt;");
}
void DoUp(TRTFProcessor& P) {
  Shift(P, -double(Param32(P)) / 2);
}
void DoDn(TRTFProcessor& P) {
  Shift(P, double(Param32(P)) / 2);
}
void SubSuper(TRTFProcessor& P, StringView Align) {
  TCSSStyleSet& cs = P.State->CharStyle;
  // A repeated word must stop here: saving again would replace the font size from before the
  // switch with .83em, and DoNoSuperSub could not bring it back.
  if (cs.GetValue(u"vertical-align") == Align) return;
  P.FlushRun();
  P.SavedVerticalAlign = cs.GetValue(u"vertical-align");
  P.SavedFontSize = cs.GetValue(u"font-size");
  cs.SetValue(u"vertical-align", Align);
  cs.SetValue(u"font-size", u".83em");
}
void DoSub(TRTFProcessor& P) {
  SubSuper(P, u"sub");
}
void DoSuper(TRTFProcessor& P) {
  SubSuper(P, u"super");
}
void DoNoSuperSub(TRTFProcessor& P) {
  P.FlushRun();
  P.State->CharStyle.SetValue(u"font-size", P.SavedFontSize);
  P.State->CharStyle.SetValue(u"vertical-align", P.SavedVerticalAlign);
}
void DoLtrCh(TRTFProcessor& P) {
  P.SetCharProp(u"direction", u"");
}
void DoRtlCh(TRTFProcessor& P) {
  P.SetCharProp(u"direction", u"rtl");
}
void DoPlain(TRTFProcessor& P) {
  P.FlushRun();
  P.SetCodePage(P.AnsiCodePage);
  P.State->CharStyle.Clear();
}
void DoNothing(TRTFProcessor&) {}

// --- paragraph formatting -----------------------------------------------------------

void DoPard(TRTFProcessor& P) {
  TRTFState& s = *P.State;
  s.ParaStyle.Clear();
  // The flag spares one \pard: the first to find it set keeps InTable and uses the flag up, the
  // next takes the text out of the table.
  if (!P.RowDefinition) s.InTable = false;
  P.RowDefinition = false;
  s.ListId = 0;
  s.ListLevel = 0;
  s.Borders.Width = {};
  P.SetCodePage(P.AnsiCodePage);
  P.PardFlag = true;
  P.LegacyListType = -1;
}
void DoPar(TRTFProcessor& P) {
  // Opens a paragraph when none is open, so a \par with no text before it still yields one.
  if (!P.Para) P.NewPara();
  if (P.Destination != P.HTMLDestination.get()) P.FinishPara();
}
void DoS(TRTFProcessor& P) {
  // The key is built as ReadStyle builds it, the letter and the number, as in s15. An undefined
  // style changes nothing; a known one replaces the paragraph style as a whole, so direct
  // formatting lasts only if it follows this word.
  const TRTFState* style = P.Styles.GetObject(u"s" + IntToStr(P.Tokenizer->Param));
  if (!style) return;
  P.State->ParaStyle = style->ParaStyle;
  P.State->Borders.Width = {};
  P.State->Borders.Color = {};
}
template <const char16_t* Value>
void Align(TRTFProcessor& P) {
  ParaStyle(P).SetValue(u"text-align", Value);
}
constexpr char16_t kLeft[] = u"left", kCenter[] = u"center", kRight[] = u"right",
                   kJustify[] = u"justify";
void DoLi(TRTFProcessor& P) {
  ParaStyle(P).SetValue(u"margin-left", Px(TwipsToPixels(Param32(P))));
}
void DoFi(TRTFProcessor& P) {
  // 20 twips make a point and the division drops the fraction: -360 gives -18pt, 30 gives 1pt.
  ParaStyle(P).SetValue(u"text-indent", IntToStr(Param32(P) / 20) + u"pt");
}
void DoSb(TRTFProcessor& P) {
  ParaStyle(P).SetValue(u"margin-top", Px(TwipsToPixels(Param32(P))));
}
void DoSa(TRTFProcessor& P) {
  ParaStyle(P).SetValue(u"margin-bottom", Px(TwipsToPixels(Param32(P))));
}
void DoSl(TRTFProcessor& P) {
  const int64_t param = Param32(P);
  if (param == 0 || param == 240 || param == 1000) {
    ParaStyle(P).SetValue(u"line-height", u"normal");
    return;
  }
  // 240 is single spacing, so 360 gives 150%. Smaller positive values are raised to 100%, while
  // negative ones use their size without that floor: 120 gives 100%, -120 gives 50%.
  const int64_t v = param * 100 / 240;
  ParaStyle(P).SetValue(u"line-height",
                        IntToStr(param < 0 ? (v < 0 ? -v : v) : std::max<int64_t>(v, 100)) + u"%");
}
void DoTx(TRTFProcessor& P) {
  const String t = Px(TwipsToPixels(Param32(P)));
  const String stops = ParaStyle(P).GetValue(u"tab-stops");
  if (stops.find(t) == String::npos) ParaStyle(P).SetValue(u"tab-stops", stops + u" " + t);
}
void DoPage(TRTFProcessor& P) {
  ParaStyle(P).SetValue(u"page-break-after", u"always");
}
void DoCbPat(TRTFProcessor& P) {
  const int64_t i = P.Tokenizer->Param;
  // Entry 0 clears the shading, while an index outside the table leaves it as it was; DoHighlight
  // clears in both cases.
  if (i == 0)
    ParaStyle(P).SetValue(u"background-color", u"");
  else if (InColors(P, i))
    ParaStyle(P).SetValue(u"background-color", HexColor(P, i));
}
template <int Side>
void BorderSide(TRTFProcessor& P) {
  // Selects the side that later width and colour words act on, 0 to 3 for top, right, bottom and
  // left. The cell border words use the same numbers.
  P.State->Borders.Side = Side;
}
template <int Width>
void BorderWidth(TRTFProcessor& P) {
  TRTFBorder& b = P.State->Borders;
  // The mask keeps the index within the four sides whatever Side holds. Solid, dotted and dashed
  // lines all come here as width 1, since only a width is stored.
  b.Width[size_t(b.Side & 3)] = Width;
}
void DoBrdrW(TRTFProcessor& P) {
  TRTFBorder& b = P.State->Borders;
  // 15 twips make a pixel, rounded up so that a thin line does not vanish: 5 gives 1, 20 gives 2.
  b.Width[size_t(b.Side & 3)] = int32_t(std::ceil(double(Param32(P)) / 15));
}
void DoBrdrCf(TRTFProcessor& P) {
  const int64_t i = P.Tokenizer->Param;
  if (i < 0 || i >= int64_t(P.Colors.size())) return;
  TRTFBorder& b = P.State->Borders;
  b.Color[size_t(b.Side & 3)] = P.Color(i);
}

// --- special characters and breaks --------------------------------------------------

template <char16_t C>
void RunChar(TRTFProcessor& P) {
  P.RunBuffer.AddChar(C);
}
void DoBullet(TRTFProcessor& P) {
  P.FlushRun();
  P.CurrentPara().Text += u"\u2022";
}
void DoTab(TRTFProcessor& P) {
  P.FlushRun();
  // Text output keeps the tab itself.
  P.CurrentPara().Text += P.TextOnly() ? u"\t" : u"<span style=\"font-family: Arial\">\t</span>";
}
void DoLine(TRTFProcessor& P) {
  P.FlushRun();
  if (P.TextOnly())
    P.Destination->AddText(u"\n");
  else
    P.Destination->AddHTML(u"<br>");
}

// --- lists --------------------------------------------------------------------------

void DoLs(TRTFProcessor& P) {
  P.State->ListId = Param32(P);
}
void DoIlvl(TRTFProcessor& P) {
  P.State->ListLevel = Param32(P);
}
void DoPn(TRTFProcessor& P) {
  P.Destination = P.ListDestination.get();
  P.Tokenizer->NextToken();
}
void DoPnLvlBlt(TRTFProcessor& P) {
  P.LegacyListType = 23;
  P.Tokenizer->NextToken();
}
void DoPnText(TRTFProcessor& P) {
  // The ready-made list label is dropped. As the group is consumed here, the state and word saved
  // for it are popped here too.
  P.SkipGroup();
  P.PopState();
  P.PopWord();
}
// The picture for readers that do not know \shppict: this one reads that one.
void DoNonShpPict(TRTFProcessor& P) {
  DoPnText(P);
}

// --- running headers and footers ----------------------------------------------------

void WriteSectionPara(TRTFProcessor& P) {
  // Needs a section paragraph to exist. The text is rewritten in full on each call, so a footer
  // that joins a header gives both references, such as header0 and footer1. These names are the
  // ids RenderBody puts on the blocks.
  TRTFPara& s = *P.SectionPara;
  s.Raw = true;
  s.Text = u"<doc-section>";
  if (P.LastSectionHeader) s.Text += u"<header ref=\"" + P.LastSectionHeader->Name + u"\"/>";
  if (P.LastSectionFooter) s.Text += u"<footer ref=\"" + P.LastSectionFooter->Name + u"\"/>";
  s.Text += u"</doc-section>";
}
void StartRunning(TRTFProcessor& P, bool Header) {
  P.FinishPara();
  std::unique_ptr<TRTFDestination>& d = Header ? P.HeaderDestination : P.FooterDestination;
  // Created once and then reused, so the plain, left and right variants gather in one block.
  if (!d) d = std::make_unique<TRTFDestination>(P);
  P.Destination = d.get();
}
// A section paragraph refers to at most one header and one footer. For example, \headerf makes
// header0 and a new paragraph, and \footerf makes footer1 and joins it; a second \headerf finds
// the header place taken, so it starts another paragraph, forgets footer1 and becomes header2.
void StartSection(TRTFProcessor& P, bool Header) {
  P.FinishPara();
  auto d = std::make_unique<TRTFDestination>(P);
  d->Name = (Header ? u"header" : u"footer") + IntToStr(int64_t(P.Sections.size()));
  TRTFDestination* raw = d.get();
  P.Sections.push_back(std::move(d));
  TRTFDestination*& last = Header ? P.LastSectionHeader : P.LastSectionFooter;
  if (last || !P.SectionPara) {
    P.SectionPara = P.MainDestination->AddPara(P.MakePara());
    (Header ? P.LastSectionFooter : P.LastSectionHeader) = nullptr;
  }
  last = raw;
  WriteSectionPara(P);
  P.Destination = raw;
}
void DoHeader(TRTFProcessor& P) {
  StartRunning(P, true);
}
void DoFooter(TRTFProcessor& P) {
  StartRunning(P, false);
}
void DoHeaderF(TRTFProcessor& P) {
  StartSection(P, true);
}
void DoFooterF(TRTFProcessor& P) {
  StartSection(P, false);
}

// An entry holds a bare function pointer and no data, so words that differ only in a value use one
// template instantiated per value. Words that name the same instance, such as brdrt and clbrdrt,
// act alike.
const TRTFWordEntry kWords[] = {
    // Document settings and header tables.
    {u"ansicpg", DoAnsiCpg},
    {u"deff", DoDeff},
    {u"uc", DoUc},
    {u"lang", DoLang},
    {u"fonttbl", ReadFontTable},
    {u"colortbl", ReadColorTable},
    {u"stylesheet", ReadStyleSheet},
    {u"listtable", ReadListTable},
    {u"listoverridetable", ReadListOverrideTable},
    {u"info", DoInfo},
    {u"margl", DoMargL},
    {u"margr", DoMargR},
    {u"margt", DoMargT},
    {u"margb", DoMargB},
    // Character formatting.
    {u"b", Toggle<kFontWeight, kBold>},
    {u"i", Toggle<kFontStyle, kItalic>},
    {u"ul", Toggle<kDecoration, kUnderline>},
    {u"ulnone", DoUlNone},
    {u"strike", Toggle<kDecoration, kLineThrough>},
    {u"caps", Toggle<kTransform, kUppercase>},
    {u"embo", Toggle<kShadow, kEmboss>},
    {u"fs", DoFs},
    {u"f", DoF},
    {u"cf", DoCf},
    {u"highlight", DoHighlight},
    {u"up", DoUp},
    {u"dn", DoDn},
    {u"sub", DoSub},
    {u"super", DoSuper},
    {u"nosupersub", DoNoSuperSub},
    {u"ltrch", DoLtrCh},
    {u"rtlch", DoRtlCh},
    {u"plain", DoPlain},
    {u"cs", DoNothing},
    {u"deleted", DoNothing},
    // Paragraph formatting.
    {u"pard", DoPard},
    {u"par", DoPar},
    {u"s", DoS},
    {u"ql", Align<kLeft>},
    {u"qc", Align<kCenter>},
    {u"qr", Align<kRight>},
    {u"qj", Align<kJustify>},
    {u"li", DoLi},
    {u"fi", DoFi},
    {u"sb", DoSb},
    {u"sa", DoSa},
    {u"sl", DoSl},
    {u"tx", DoTx},
    {u"page", DoPage},
    {u"cbpat", DoCbPat},
    {u"brdrt", BorderSide<0>},
    {u"brdrr", BorderSide<1>},
    {u"brdrb", BorderSide<2>},
    {u"brdrl", BorderSide<3>},
    {u"clbrdrt", BorderSide<0>},
    {u"clbrdrr", BorderSide<1>},
    {u"clbrdrb", BorderSide<2>},
    {u"clbrdrl", BorderSide<3>},
    {u"brdrs", BorderWidth<1>},
    {u"brdrdot", BorderWidth<1>},
    {u"brdrdash", BorderWidth<1>},
    {u"brdrdashsm", BorderWidth<1>},
    {u"brdrdashd", BorderWidth<1>},
    {u"brdrdashdd", BorderWidth<1>},
    {u"brdrs", BorderWidth<1>},
    {u"brdrth", BorderWidth<2>},
    {u"brdrdb", BorderWidth<2>},
    {u"brdrnone", BorderWidth<0>},
    {u"brdrnil", BorderWidth<0>},
    {u"brdrtbl", BorderWidth<0>},
    {u"brdrw", DoBrdrW},
    {u"brdrcf", DoBrdrCf},
    // Special characters and breaks.
    {u"emdash", RunChar<u'\u2014'>},
    {u"endash", RunChar<u'\u2013'>},
    {u"lquote", RunChar<u'\u2018'>},
    {u"rquote", RunChar<u'\u2019'>},
    {u"ldblquote", RunChar<u'\u201C'>},
    {u"rdblquote", RunChar<u'\u201D'>},
    {u"bullet", DoBullet},
    {u"tab", DoTab},
    {u"line", DoLine},
    // Lists.
    {u"ls", DoLs},
    {u"ilvl", DoIlvl},
    {u"pn", DoPn},
    {u"pnlvlblt", DoPnLvlBlt},
    {u"pntext", DoPnText},
    {u"nonshppict", DoNonShpPict},
    // Other destinations.
    {u"htmltag", DoHtmlTag},
    {u"bin", DoBin},
    {u"header", DoHeader},
    {u"headerr", DoHeader},
    {u"headerl", DoHeader},
    {u"headerf", DoHeaderF},
    {u"footer", DoFooter},
    {u"footerr", DoFooter},
    {u"footerl", DoFooter},
    {u"footerf", DoFooterF},
};

// The word lists the other units added at start-up.
std::vector<std::span<const TRTFWordEntry>>& AddedWords() {
  // A local static is built on first use, so lists can be added whatever order the units' static
  // initialisers run in.
  static std::vector<std::span<const TRTFWordEntry>> lists;
  return lists;
}

}  // namespace

// The list is kept as a span, not copied, so its entries must outlive the building of the table. A
// list added after that is not seen until the table is built anew.
bool AddRTFControlWords(std::span<const TRTFWordEntry> Words) {
  AddedWords().push_back(Words);
  return true;
}

void InitRTFControlWords() {
  std::lock_guard lock(gTableLock);
  // Calls are counted: after two start-ups the first finalisation keeps the table and the second
  // frees it. A surplus finalisation does nothing, so the count never falls below zero.
  if (gTableUses++ > 0) return;
  auto table = std::make_unique<TCommandTable>(511);
  auto add = [&table](std::span<const TRTFWordEntry> Words) {
    for (const TRTFWordEntry& e : Words)
      table->Add(std::make_unique<TRTFCommandRec>(TRTFCommandRec{String(e.Word), e.Handler}));
  };
  add(kWords);
  for (std::span<const TRTFWordEntry> words : AddedWords()) add(words);
  // Published only once it is filled; from here on gTable owns the table until
  // FinalizeRTFControlWords deletes it.
  gTable = table.release();
}

void FinalizeRTFControlWords() {
  std::lock_guard lock(gTableLock);
  if (gTableUses == 0 || --gTableUses > 0) return;
  delete gTable;
  gTable = nullptr;
}

bool RTFControlWordsReady() {
  std::lock_guard lock(gTableLock);
  return gTable != nullptr;
}

TRTFCommandProc FindRTFControlWord(StringView Word) {
  TRTFCommandRec* rec = nullptr;
  // Without a table the answer is nullptr, just as for an unknown word; RTFControlWordsReady tells
  // the two apart.
  return gTable && gTable->TryGetValue(Word, rec) ? rec->Handler : nullptr;
}

}  // namespace ht
