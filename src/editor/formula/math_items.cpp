// The equation toolbar items: the eleven formula buttons with their template
// drop-downs.
#include "editor/formula/math_items.h"

#include <initializer_list>
#include <string>

#include "controls/panel/document_panel.h"
#include "controls/toolbars/edit_context.h"
#include "editor/formula/math_editor.h"
#include "layout/document/element.h"

namespace ht {

namespace {

// Writes the HTML for the equation buttons and their drop-downs, and puts a clicked entry into the
// formula editor. Each button's Render goes through Button, which also stores the drop-down's
// class and width; OnClick hands these to ShowSubmenu, so an item has to be rendered before it is
// clicked. The drop-down Render methods join small string helpers that end in EntryDiv. A click
// then climbs to the enclosing entry by its id, and either the math element inside is inserted or,
// for plain symbols, the entry's text is typed. What draws an entry is therefore also what goes to
// the editor.
constexpr Char kApply = u'\u2061';  // function application

String Num(int32_t N) {
  const std::string s = std::to_string(N);
  return String(s.begin(), s.end());
}

// The style block of a template list: "math" elements centred in their
// entries, in the font size S (none when S is empty).
String ListStyle(StringView S) {
  // The offsets put the element's top left corner at the entry's centre, and the translation pulls
  // it back by half its own size, so formulas of different sizes are centred: a 20 by 10 formula
  // in a 50 by 50 entry starts at 25, 25 and ends up at 15, 20. Absolute positioning counts from
  // the entry because EntryDiv makes it position: relative.
  String r =
      u"<style>math {position: absolute; top: 50%; left: 50%; transform: translate(-50%, "
      u"-50%);";
  if (!S.empty()) r += u" font-size: " + String(S) + u";";
  return r + u"}</style>";
}

// Each entry carries the same id, which serves as a marker for MathEntryOf rather than as a unique
// name; changing it here breaks the clicks. Content goes in as HTML source, so a caller has to
// escape characters such as the less-than sign. Hidden clips drawings larger than the box.
String EntryDiv(StringView Content, int32_t W, int32_t H, bool Hidden) {
  return u"<div id=\"math\" class=\"eclistbox fade\" style=\"width: " + Num(W) + u"px; height: " +
         Num(H) + u"px; position: relative; " + (Hidden ? u"overflow: hidden; " : u"") +
         u"text-align: center; \">" + String(Content) + u"</div>";
}

// One template in a "math" element of its own (MathAttrs: its attributes).
String Entry(StringView Template, int32_t W, int32_t H, bool Hidden, StringView MathAttrs = u"") {
  String m = u"<math";
  if (!MathAttrs.empty()) m += u" " + String(MathAttrs);
  return EntryDiv(m + u">" + String(Template) + u"</math>", W, H, Hidden);
}

// Entries of equal size, a row each list.
String Rows(std::initializer_list<std::initializer_list<StringView>> R, int32_t W, int32_t H,
            bool Hidden) {
  String s;
  bool first = true;
  for (const auto& row : R) {
    if (!first) s += u"<br>";
    first = false;
    for (StringView t : row) s += Entry(t, W, H, Hidden);
  }
  return s;
}

String Text(StringView S, int32_t Size, StringView Font = u"") {
  String style = u"font-size: " + Num(Size) + u"px;";
  if (!Font.empty()) style += u" font-family: '" + String(Font) + u"';";
  return u"<span style=\"" + style + u"\">" + String(S) + u"</span>";
}

String Formula(StringView Template, int32_t Size) {
  String m = u"<math";
  if (Size > 0) m += u" style=\"font-size: " + Num(Size) + u"px\"";
  return m + u">" + String(Template) + u"</math>";
}

THtMathEditor* MathEditorOf(const THtEditContextItem& Item) {
  const THtEditorRef e = Item.Editor();
  return e.Is<THtMathEditor>() ? e.As<THtMathEditor>() : nullptr;
}


String Func(StringView Name) {
  return u"<mi mathvariant=\"normal\">" + String(Name) + u"</mi><mo>" + String(1, kApply) +
         u"</mo><mrow/>";
}

// msup takes exactly two children, base and superscript, so the minus and the 1 share an mrow; as
// separate children they would make three.
String InverseFunc(StringView Name) {
  return u"<mrow><msup><mi mathvariant=\"normal\">" + String(Name) +
         u"</mi><mrow><mo>-</mo><mn>1</mn></mrow></msup></mrow><mo>" + String(1, kApply) +
         u"</mo><mrow/>";
}

String Table(int32_t Rows, int32_t Cols, StringView Cell = u"<mtd/>") {
  String s = u"<mtable>";
  for (int32_t r = 0; r < Rows; ++r) {
    s += u"<mtr>";
    for (int32_t c = 0; c < Cols; ++c) s += Cell;
    s += u"</mtr>";
  }
  return s + u"</mtable>";
}

String Identity(int32_t N, bool Zeros) {
  String s = u"<mtable>";
  for (int32_t r = 0; r < N; ++r) {
    s += u"<mtr>";
    // For N = 2 the rows are 1, 0 and 0, 1 with Zeros; without it the cells off the diagonal stay
    // empty, to be filled in.
    for (int32_t c = 0; c < N; ++c)
      s += r == c  ? String(u"<mtd><mn>1</mn></mtd>")
           : Zeros ? String(u"<mtd><mn>0</mn></mtd>")
                   : String(u"<mtd/>");
    s += u"</mtr>";
  }
  return s + u"</mtable>";
}

String Accent(StringView X) {
  return u"<mover accent=\"true\"><mrow/><mo>" + String(X) + u"</mo></mover>";
}

String Enclose(StringView N) {
  return u"<menclose notation=\"" + String(N) + u"\"/>";
}

}  // namespace

TElement* MathInside(TElement* E) {
  // Walks on from E in document order and stops at the first element that does not have E as a
  // parent, so E itself is never returned and a null E gives null. The first match wins.
  for (TElement* c = E ? E->NextElement() : nullptr; c && c->HasAsParent(E); c = c->NextElement())
    if (c->Tag() == u"math") return c;
  return nullptr;
}

String MathTemplateRow(StringView FontSize, std::initializer_list<StringView> Templates,
                       int32_t W, int32_t H) {
  return ListStyle(FontSize) + Rows({Templates}, W, H, false);
}

std::vector<CHtEditContextItem> MathToolbarItems() {
  return {THtMathContextChar::Class(),      THtMathContextFrac::Class(),
          THtMathContextIndex::Class(),     THtMathContextRoot::Class(),
          THtMathContextIntegral::Class(),  THtMathContextSum::Class(),
          THtMathContextFenced::Class(),    THtMathContextFunc::Class(),
          THtMathContextDiacritic::Class(), THtMathContextLim::Class(),
          THtMathContextMatrix::Class()};
}

TElement* MathEntryOf(TElement* Sender) {
  // The click can land on a deep part of a drawing, such as one mi, so the search starts at Sender
  // and climbs. A click between entries reaches the top and gives null.
  for (TElement* e = Sender; e; e = static_cast<TElement*>(e->Parent()))
    if (e->GetAttribute(u"id") == u"math") return e;
  return nullptr;
}

// ---------------------------------------------------------------------------------
// The formula buttons

void THtMathContextItem::OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) {
  THtEditContextItem::OnClick(Sender, Button, Shift);
  ShowSubmenu(Sender, FSubmenuClass, FDefaultSubmenuWidth);
}

void THtMathContextItem::OnSubmenuClick(TElement* Sender, THtMouseButton, uint32_t) {
  TElement* n = MathInside(MathEntryOf(Sender));
  THtMathEditor* ed = MathEditorOf(*this);
  if (!n || !ed || !ed->Current()) return;
  // One undo step: the editor pushes the formula before it inserts.
  ed->InsertMath(n->GetOuterHTML());
  // Comes after the insert because n belongs to the drop-down's document, and its HTML has to be
  // read while that is still shown.
  HideSubmenu();
  ed->setFocus();
}

void THtMathContextChar::OnSubmenuClick(TElement* Sender, THtMouseButton, uint32_t) {
  TElement* entry = MathEntryOf(Sender);
  THtMathEditor* ed = MathEditorOf(*this);
  if (!entry || !ed || !ed->Current()) return;
  // The entry's text is typed, not its HTML source, and in a single call, so a symbol made of two
  // code points stays together. The drop-down is not hidden here, which lets several symbols be
  // picked in a row.
  const String symbol = Trim(entry->GetInnerText());
  ed->TypeChar(symbol);
  ed->setFocus();
}

String THtMathContextItem::Button(StringView AId, int32_t SubmenuWidth,
                                  CHtEditContextItem SubmenuClass, StringView Drawing,
                                  bool Positioned) {
  Id = String(AId);
  FDefaultSubmenuWidth = SubmenuWidth;
  FSubmenuClass = SubmenuClass;
  return u"<div class=\"ecbutton down\" id=\"" + Id +
         u"\" style=\"text-align: center; width: 30px; height: 30px;" +
         (Positioned ? u" position: relative" : u"") + u"\">" + String(Drawing) + u"</div>";
}

String THtMathContextChar::Render() {
  return Button(u"char", 500, THtMathContextCharList::Class(), Text(u"&ForAll;", 20), false);
}

String THtMathContextFrac::Render() {
  return Button(u"mfrac", 300, THtMathContextFracList::Class(),
                Formula(u"<mfrac><mi>x</mi><mi>y</mi></mfrac>", 16), false);
}

String THtMathContextIndex::Render() {
  return Button(u"mindex", 300, THtMathContextIndexList::Class(),
                Formula(u"<msup><mi>e</mi><mi>x</mi></msup>", 20), true);
}

String THtMathContextRoot::Render() {
  return Button(u"mroot", 300, THtMathContextRootList::Class(),
                Formula(u"<mroot><mi>x</mi><mi>n</mi></mroot>", 18), true);
}

String THtMathContextIntegral::Render() {
  // msubsup lists base, subscript and superscript, so a is the lower and b the upper limit.
  // Turning stretchy off keeps the sign from growing with its neighbours.
  return Button(
      u"mintegral", 300, THtMathContextIntegralList::Class(),
      Formula(u"<msubsup><mo stretchy=\"false\">&int;</mo><mi>a</mi><mi>b</mi></msubsup>", 18),
      true);
}

String THtMathContextSum::Render() {
  return Button(
      u"msum", 400, THtMathContextSumList::Class(),
      Formula(u"<munderover><mo stretchy=\"false\">&Sum;</mo><mi>i</mi><mi>n</mi></munderover>",
              14),
      true);
}

String THtMathContextFenced::Render() {
  return Button(u"mfenced", 400, THtMathContextFencedList::Class(), Text(u"{()}", 20), true);
}

String THtMathContextFunc::Render() {
  return Button(u"mfunc", 300, THtMathContextFuncList::Class(), Text(u"sin &theta;", 16), true);
}

String THtMathContextDiacritic::Render() {
  return Button(u"diacritic", 400, THtMathContextDiacriticList::Class(),
                Text(u"&#228;", 20, u"Century Gothic"), true);
}

String THtMathContextLim::Render() {
  return Button(
      u"lim", 400, THtMathContextLimList::Class(),
      Formula(u"<munder><mi mathvariant=\"normal\">lim</mi><mrow><mi>n</mi><mo>&rarr;</mo>"
              u"<mi>&infin;</mi></mrow></munder>",
              11),
      true);
}

String THtMathContextMatrix::Render() {
  return Button(
      u"matrix", 500, THtMathContextMatrixList::Class(),
      Formula(u"<mfenced open=\"[\" close=\"]\">" + Identity(2, true) + u"</mfenced>", 10), true);
}

// ---------------------------------------------------------------------------------
// The drop-downs

String THtMathContextCharList::Render() {
  // The strings are HTML source placed straight into the entries, which is why the less-than and
  // greater-than signs are written as entities. The order here is the order on screen.
  static const StringView kSymbols[] = {u"&#177",   u"&infin;",        u"=",           u"&ne;",
                                        u"~",       u"&#215;",         u"&#247;",      u"!",
                                        u"&prop;",  u"&lt;",           u"&ll;",        u"&gt;",
                                        u"&le;",    u"&ge;",           u"&MinusPlus;", u"&cong;",
                                        u"&ap;",    u"&bnequiv;",      u"&ForAll;",    u"&comp;",
                                        u"&npart;", u"&radic;",        u"&#8731;",     u"&#8732;",
                                        u"&cup;",   u"&cap;",          u"&empty;",     u"%",
                                        u"\u00B0",  u"&#8457;",        u"&#8451;",     u"&#8710;",
                                        u"&Del;",   u"&exist;",        u"&Element;",   u"&ni;",
                                        u"&larr;",  u"&ShortUpArrow;", u"&rarr;",      u"&darr;",
                                        u"&harr;",  u"&there4;",       u"+",           u"-",
                                        u"\u00AC",  u"&#945;",         u"&#946;",      u"&#947;",
                                        u"&#948;",  u"&#949;",         u"&#952;",      u"&#977;",
                                        u"&#956;",  u"&#960;",         u"&#961;",      u"&#963;",
                                        u"&#964;",  u"&#966;",         u"&#969;",      u"*",
                                        u"&#8729",  u"&vellip;",       u"&ctdot;",     u"&utdot;",
                                        u"&dtdot;", u"&alefsym;",      u"&beth;",      u"&#8718;"};
  // ListStyle is not used because these entries hold text and no math element. The !important lets
  // this margin win over one that the entry's class may set.
  String s =
      u"<style>div {font-size: 18px; font-family: 'Cambria'; margin: 2px 3px !important;}"
      u"</style>";
  for (StringView c : kSymbols) s += EntryDiv(c, 20, 20, false);
  return s;
}

String THtMathContextFracList::Render() {
  // Empty mrow elements are the places to fill. mfrac needs exactly two children, so a blank
  // fraction still has both. The third entry has no mfrac: its slash is an operator between two
  // places on one line.
  return ListStyle(u"") +
         Rows({{u"<mfrac><mrow/><mrow/></mfrac>",
                u"<mfrac bevelled=\"true\"><mrow/><mrow/></mfrac>", u"<mrow/><mo>/</mo><mrow/>"},
               {u"<mfrac><mi>dy</mi><mi>dx</mi></mfrac>",
                u"<mfrac><mi>&Delta;y</mi><mi>&Delta;x</mi></mfrac>",
                u"<mfrac><mi>&delta;y</mi><mi>&delta;x</mi></mfrac>"}},
              50, 50, false);
}

String THtMathContextIndexList::Render() {
  // In mmultiscripts the scripts after mprescripts stand to the left of the base, subscript before
  // superscript: Y with 1 and n has the 1 at the lower left and the n at the upper left.
  return ListStyle(u"20px") +
         Rows({{u"<msup><mrow/><mrow/></msup>", u"<msub><mrow/><mrow/></msub>",
                u"<msubsup><mrow/><mrow/><mrow/></msubsup>",
                u"<mmultiscripts><mrow/><mprescripts/><mrow/><mrow/></mmultiscripts>"},
               {u"<msub><mi>x</mi><mrow><msup><mi>y</mi><mn>2</mn></msup></mrow></msub>",
                u"<msup><mi>e</mi><mrow><mo>-</mo><mi>i</mi><mi>&#x3c9;</mi><mi>t</mi></mrow></"
                u"msup>",
                u"<msup><mrow><mi>x</mi></mrow><mrow><mn>2</mn></mrow></msup>",
                u"<mmultiscripts><mrow><mi>Y</mi></mrow><mprescripts/><mrow><mn>1</mn></mrow>"
                u"<mrow><mi>n</mi></mrow></mmultiscripts>"}},
              50, 50, false);
}

String THtMathContextRootList::Render() {
  // msqrt takes a whole row of children, as in the quadratic formula's b² - 4ac, while mroot takes
  // exactly a radicand and an index. The two wide examples call EntryDiv directly; the inline 14px
  // of the first overrides the 20px of the style block.
  return ListStyle(u"20px") +
         Rows({{u"<msqrt><mrow/></msqrt>", u"<mroot><mrow/><mrow/></mroot>",
                u"<mroot><mrow/><mn>2</mn></mroot>", u"<mroot><mrow/><mn>3</mn></mroot>"}},
              50, 50, false) +
         u"<br>" +
         EntryDiv(
             u"<math style=\"font-size: 14px\"><mfrac><mrow><mo>-</mo><mi>b</mi><mo>\u00B1</mo>"
             u"<msqrt><msup><mrow><mi>b</mi></mrow><mrow><mn>2</mn></mrow></msup><mo>-</mo>"
             u"<mn>4</mn><mi>a</mi><mi>c</mi></msqrt></mrow><mrow><mn>2</mn><mi>a</mi></mrow>"
             u"</mfrac></math>",
             115, 50, false) +
         EntryDiv(
             u"<math><msqrt><msup><mrow><mi>a</mi></mrow><mrow><mn>2</mn></mrow></msup><mo>+</mo>"
             u"<msup><mrow><mi>b</mi></mrow><mrow><mn>2</mn></mrow></msup></msqrt></math>",
             115, 50, false);
}

String THtMathContextIntegralList::Render() {
  String s = ListStyle(u"18px");
  // Each sign gives a row of three: bare, with limits at its side, and with limits below and
  // above. The break after the last sign's row starts the line for the differentials appended at
  // the end.
  for (StringView op : {u"&int;", u"&Int;", u"&iiint;", u"&conint;", u"&Conint;", u"&Cconint;"}) {
    const String o = u"<mo stretchy=\"false\">" + String(op) + u"</mo>";
    s += Entry(o + u"<mrow/>", 60, 50, false) +
         Entry(u"<msubsup>" + o + u"<mrow/><mrow/></msubsup><mrow/>", 60, 50, false) +
         Entry(u"<mrow><munderover>" + o + u"<mrow/><mrow/></munderover><mrow/></mrow>", 60, 50,
               false) +
         u"<br>";
  }
  return s +
         Rows({{u"<mi>d</mi><mi>y</mi>", u"<mi>d</mi><mi>y</mi>", u"<mi>d</mi><mi>&theta;</mi>"}},
              60, 50, false);
}

String THtMathContextSumList::Render() {
  String s = ListStyle(u"20px");
  for (StringView op :
       {u"&Sum;", u"&prod;", u"&coprod;", u"&bigcup;", u"&bigcap;", u"&bigvee;", u"&bigwedge;"}) {
    const String o = u"<mo stretchy=\"false\">" + String(op) + u"</mo>";
    // munderover and msubsup need three children, so a form without an upper limit fills the third
    // with none, which draws nothing, while an empty mrow there is a place to fill. Seven signs in
    // five forms make 35 entries.
    for (const String& t :
         {o + u"<mrow/>", u"<munderover>" + o + u"<mrow/><mrow/></munderover><mrow/>",
          u"<msubsup>" + o + u"<mrow/><mrow/></msubsup><mrow/>",
          u"<munderover>" + o + u"<mrow/><none/></munderover><mrow/>",
          u"<msubsup>" + o + u"<mrow/><none/></msubsup><mrow/>"})
      s += Entry(t, 60, 50, true);
    s += u"<br>";
  }
  // A no-break space survives the trimming of ordinary white space inside MathML tokens, so it
  // gives a visible gap around the signs.
  const String nbsp = u"<mi>\u00A0</mi>";
  auto line = [&](StringView Rel) {
    const String rel = u"<mo>" + String(Rel) + u"</mo>";
    return u"<mn>0</mn>" + nbsp + rel + nbsp;
  };
  // A table of two rows that stands under the sum as its lower limit: 0 ≤ i ≤ m above 0 < j < n.
  const String condition = u"<mtable><mtr><mtd>" + line(u"&le;") + u"<mi>i</mi>" + nbsp +
                           u"<mo>&le;</mo>" + nbsp + u"<mi>m</mi></mtd></mtr><mtr><mtd>" +
                           line(u"&lt;") + u"<mi>j</mi>" + nbsp + u"<mo>&lt;</mo>" + nbsp +
                           u"<mi>n</mi></mtd></mtr></mtable>";
  // A line thickness of 0 turns the fraction into n stacked over k, and mfenced adds round
  // brackets by default, which makes a binomial coefficient.
  s += Entry(
      u"<mrow><msub><mo stretchy=\"false\">&Sum;</mo><mrow><mi>k</mi></mrow></msub><mrow>"
      u"<mfenced separators=\"|\"><mrow><mfrac linethickness=\"0pt\"><mrow><mi>n</mi></mrow>"
      u"<mrow><mi>k</mi></mrow></mfrac></mrow></mfenced></mrow></mrow>",
      60, 50, true);
  s += Entry(
      u"<mrow><munderover><mo stretchy=\"false\">&Sum;</mo><mrow><mi>i</mi><mo>=</mo>"
      u"<mn>0</mn></mrow><mrow><mi>n</mi></mrow></munderover><mrow/></mrow>",
      60, 50, true);
  // The inline 14px overrides the list's 20px, leaving more room for the two-line condition in an
  // entry 50 px high. The comma in P(i, j) is an operator of its own inside one mrow, not a
  // separator drawn by mfenced.
  s += Entry(u"<mrow><munderover><mo stretchy=\"false\">&Sum;</mo>" + condition +
                 u"<none/></munderover><mrow><mi>P</mi><mfenced separators=\"|\"><mrow><mi>i</mi>"
                 u"<mo>,</mo><mi>j</mi></mrow></mfenced></mrow></mrow>",
             136, 50, true, u"style=\"font-size: 14px; max-height: 30px \"");
  s += Entry(
      u"<mrow><munderover><mo stretchy=\"false\">&prod;</mo><mrow><mi>k</mi><mo>=</mo>"
      u"<mn>1</mn></mrow><mrow><mi>n</mi></mrow></munderover><mrow><msub><mrow><mi>A</mi>"
      u"</mrow><mrow><mi>k</mi></mrow></msub></mrow></mrow>",
      60, 50, true, u"style=\"font-size: 16px\"");
  return s;
}

String THtMathContextFencedList::Render() {
  // Close comes before Open in the parameters. With a single mrow as the child the separator is
  // never drawn, since separators go between children.
  auto f = [](StringView Close, StringView Open) {
    return u"<mfenced close=\"" + String(Close) + u"\" open=\"" + String(Open) +
           u"\" separators=\"|\"><mrow/></mfenced>";
  };
  // With the closing bracket passed first, f(u"[", u"]") opens with ] and closes with [, the
  // outward-facing pair, and f(u"[", u"[") has [ on both sides.
  const String t[] = {f(u"&#9002;", u"&#9001;"),
                      f(u"&#8971;", u"&#8970;"),
                      f(u"&#8969;", u"&#8968;"),
                      f(u"|", u"|"),
                      f(u"&#8214;", u"&#8214;"),
                      f(u"[", u"["),
                      f(u"]", u"]"),
                      f(u"[", u"]"),
                      f(u"&#10215;", u"&#10214;")};
  return ListStyle(u"20px") +
         Rows({{u"<mfenced><mrow/></mfenced>", u"<mfenced open=\"[\" close=\"]\"><mrow/></mfenced>",
                u"<mfenced open=\"{\" close=\"}\"><mrow/></mfenced>", t[0]},
               {t[1], t[2], t[3], t[4]},
               {t[5], t[6], t[7], t[8]}},
              50, 50, true);
}

String THtMathContextFuncList::Render() {
  String s = ListStyle(u"12px");
  // Inverse picks the builder for a whole row: sinh, cosh, tanh with true give three entries with
  // the exponent -1, and with false the plain functions.
  const struct {
    StringView A, B, C;
    bool Inverse;
  } rows[] = {{u"sin", u"cos", u"tan", false},    {u"csc", u"sec", u"cot", false},
              {u"sin", u"cos", u"tan", true},     {u"csc", u"sec", u"cot", true},
              {u"sinh", u"cosh", u"tanh", false}, {u"csch", u"sech", u"coth", false},
              {u"sinh", u"cosh", u"tanh", true}};
  bool first = true;
  for (const auto& r : rows) {
    if (!first) s += u"<br>";
    first = false;
    for (StringView n : {r.A, r.B, r.C})
      s += Entry(r.Inverse ? InverseFunc(n) : Func(n), 50, 50, false);
  }
  return s;
}

String THtMathContextDiacriticList::Render() {
  // Rows takes views, and the strings that Accent and Enclose return live only until this full
  // expression ends, so they have to be built inside the call; views kept in a variable beforehand
  // would dangle. The brace entries come in two forms: a brace alone, and one wrapped in a second
  // mover or munder whose empty mrow takes a label above or below the brace.
  String s =
      ListStyle(u"20px") +
      Rows({{Accent(u"&DiacriticalDot;"), Accent(u"&#xa8;"), Accent(u"&#x20DB;"), Accent(u"^"),
             Accent(u"&caron;")},
            {Accent(u"&#180;"), Accent(u"`"), Accent(u"&Breve;"), Accent(u"~"), Accent(u"-")},
            {Accent(u"&#831;"), u"<mover accent=\"false\"><mrow/><mo>&OverBrace;</mo></mover>",
             u"<munder accentunder=\"false\"><mrow/><mo>&UnderBrace;</mo></munder>",
             u"<mover><mrow><mover accent=\"false\"><mrow/><mo>&OverBrace;</mo></mover>"
             u"</mrow><mrow/></mover>",
             u"<munder><mrow><munder accentunder=\"false\"><mrow/><mo>&UnderBrace;</mo>"
             u"</munder></mrow><mrow/></munder>"},
            {Accent(u"&larr;"), Accent(u"&rarr;"), Accent(u"&#8417;"), Accent(u"&#8400;"),
             Accent(u"&#8401;")},
            {Enclose(u"box"), Enclose(u"roundedbox"), Enclose(u"circle"), Enclose(u"phasorangle"),
             Enclose(u"actuarial")},
            {Enclose(u"left"), Enclose(u"right"), Enclose(u"top"), Enclose(u"bottom"),
             Enclose(u"updiagonalstrike")}},
           50, 50, true);
  // Worked samples, wider than the grid entries: a² = b² + c² in a box, and x ⊕ y under a bar. The
  // leading break is needed because Rows puts breaks only between its rows.
  s += u"<br>" +
       Entry(
           u"<menclose notation=\"box\"><msup><mrow><mi>a</mi></mrow><mrow><mn>2</mn></mrow>"
           u"</msup><mo>=</mo><msup><mrow><mi>b</mi></mrow><mrow><mn>2</mn></mrow></msup><mo>+</mo>"
           u"<msup><mrow><mi>c</mi></mrow><mrow><mn>2</mn></mrow></msup></menclose>",
           183, 50, true) +
       Entry(
           u"<mover accent=\"false\"><mrow><mi>x</mi><mo>&CirclePlus;</mo><mi>y</mi></mrow>"
           u"<mo>&#175;</mo></mover>",
           115, 50, true);
  return s;
}

String THtMathContextLimList::Render() {
  const String apply = u"<mo>" + String(1, kApply) + u"</mo><mrow/>";
  // The empty mrow under the name is the place for a condition such as n → ∞; plain leaves it out,
  // as for ln.
  auto under = [&](StringView Name) {
    return u"<mrow><munder><mrow><mi mathvariant=\"normal\">" + String(Name) +
           u"</mi></mrow><mrow/></munder></mrow>" + apply;
  };
  auto plain = [&](StringView Name) {
    return u"<mrow><mi mathvariant=\"normal\">" + String(Name) + u"</mi></mrow>" + apply;
  };
  // The bare operator character, for the two samples below that bring their own argument; apply
  // would add an empty place after it.
  const String fa = String(1, kApply);
  String s = ListStyle(u"16px") +
             Rows({{u"<mrow><msub><mrow><mi mathvariant=\"normal\">log</mi></mrow><mrow/></msub>"
                    u"</mrow>" +
                        apply,
                    plain(u"log"), under(u"lim")},
                   {under(u"min"), under(u"max"), plain(u"ln")}},
                  80, 50, false);
  s += u"<br>" +
       Entry(
           u"<mrow><munder><mrow><mi mathvariant=\"normal\">lim</mi></mrow><mrow><mi>n</mi>"
           u"<mo>&rarr;</mo><mi>&infin;</mi></mrow></munder></mrow><mo>" +
               fa +
               u"</mo><msup><mrow><mfenced separators=\"|\"><mrow><mn>1</mn><mo>+</mo><mfrac>"
               u"<mrow><mn>1</mn></mrow><mrow><mi>n</mi></mrow></mfrac></mrow></mfenced></mrow>"
               u"<mrow><mi>n</mi></mrow></msup>",
           128, 50, false) +
       Entry(
           u"<mrow><munder><mrow><mi mathvariant=\"normal\">max</mi></mrow><mrow><mn>0</mn>"
           u"<mo>&le;</mo><mi>x</mi><mo>&le;</mo><mn>1</mn></mrow></munder></mrow><mo>" +
               fa +
               u"</mo><mrow><mi>x</mi><msup><mrow><mi>e</mi></mrow><mrow><mo>-</mo><msup><mrow>"
               u"<mi>x</mi></mrow><mrow><mn>2</mn></mrow></msup></mrow></msup></mrow>",
           128, 50, false);
  return s;
}

String THtMathContextMatrixList::Render() {
  auto fenced = [](StringView Attrs, const String& T) {
    return u"<mfenced " + String(Attrs) + u"><mrow>" + T + u"</mrow></mfenced>";
  };
  // A 3 by 3 table with dots along the middle row and column and a diagonal sign in the centre;
  // the four corners are empty cells to fill.
  const String dots =
      u"<mtable><mtr><mtd/><mtd><mo>&ctdot;</mo></mtd><mtd/></mtr><mtr><mtd><mo>"
      u"&vellip;</mo></mtd><mtd><mo>&dtdot;</mo></mtd><mtd><mo>&vellip;</mo></mtd>"
      u"</mtr><mtr><mtd/><mtd><mo>&ctdot;</mo></mtd><mtd/></mtr></mtable>";
  // Table takes rows first, so Table(1, 2) lies flat and Table(2, 1) stands upright. The last row
  // puts the same 2 by 2 table in round brackets, square brackets, single bars and double bars;
  // the first of these names no brackets and gets the round ones by default.
  String s =
      ListStyle(u"13px") +
      Rows({{Table(1, 2), Table(2, 1), Table(1, 3), Table(3, 1)},
            {Table(2, 2), Table(2, 3), Table(3, 2), Table(3, 3)},
            {u"<mo>&ctdot;</mo>", u"<mo>\u2026</mo>", u"<mo>&vellip;</mo>", u"<mo>&dtdot;</mo>"},
            {Identity(2, true), Identity(2, false), Identity(3, true), Identity(3, false)},
            {fenced(u"separators=\"|\"", Table(2, 2)),
             fenced(u"close=\"]\" open=\"[\" separators=\"|\"", Table(2, 2)),
             fenced(u"close=\"|\" open=\"|\" separators=\"|\"", Table(2, 2)),
             fenced(u"close=\"&#8214;\" open=\"&#8214;\" separators=\"|\"", Table(2, 2))}},
           68, 60, false);
  s += u"<br>" + Entry(fenced(u"separators=\"|\"", dots), 152, 60, false) +
       Entry(fenced(u"close=\"]\" open=\"[\" separators=\"|\"", dots), 152, 60, false);
  return s;
}

}  // namespace ht
