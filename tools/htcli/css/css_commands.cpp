// CSS commands: the tokenizer's stream, the parser's rule and declaration split,
// and a style sheet parsed and written back.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "command.h"
#include "core/encoding/codepage.h"
#include "core/encoding/text_input.h"
#include "css/cascade.h"
#include "css/css_engine.h"
#include "css/css_parser.h"
#include "css/css_value.h"
#include "css/float_map.h"
#include "css/icon_fonts.h"
#include "css/keyframes.h"
#include "css/style_set.h"
#include "css/style_sheet.h"

namespace {

using namespace ht;
using enum TCSSTokenType;

// Runs the CSS code on files and prints what each stage makes of them: tokens, rules, selector
// matches, computed styles, boxes, floats and size flags. Commands that parse rules or style a
// document first create a TEngine, which keeps the engine running until the command returns.
// Several then use TStyledDocument, which parses the HTML, collects its style elements and works
// out the styles. Exit code 2 means a wrong argument count, 1 input that cannot be used.
void Line(const std::string& s) {
  htcli::WriteStdout(s);
  htcli::WriteStdout("\n");
}

String ReadText(const std::string& path) {
  return DecodeTextBytes(htcli::ReadFileBytes(path));
}

// 1-based line and column of 1-based character positions.
class TLineMap {
 public:
  explicit TLineMap(const String& text) {
    starts_.push_back(0);
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == u'\n') starts_.push_back(i + 1);
  }
  // Binary search for the last line start at or before the position; starts_[lo] <= i holds
  // throughout. In "ab\ncd" the starts are 0 and 3, so position 5 gives i = 4, lo = 1 and the
  // result 2:2. A position of 0 or less counts as the first character.
  std::string At(int32_t pos) const {
    const size_t i = size_t(pos > 0 ? pos - 1 : 0);
    size_t lo = 0, hi = starts_.size();
    while (hi - lo > 1) {
      const size_t mid = (lo + hi) / 2;
      if (starts_[mid] <= i)
        lo = mid;
      else
        hi = mid;
    }
    return std::to_string(lo + 1) + ":" + std::to_string(i - starts_[lo] + 1);
  }

 private:
  std::vector<size_t> starts_;
};

// Ties the engine's start and stop to a scope. Declare it before the sheets, nodes and parsers of
// a command: locals are destroyed in reverse order, so those go while the engine is still up.
struct TEngine {
  TEngine() { InitCssEngine(); }
  ~TEngine() { DoneCssEngine(); }
};

// The document in an HTML file, styled for the screen at a width with its
// <style> elements as the sheet.
struct TStyledDocument {
  TStyledHTMLNode Root;
  TCSSStyleSheet Sheet;
  // Points into Root's tree. Null when the document has no body; the commands test for that before
  // calling Elements, which dereferences it.
  THtNode* Body = nullptr;

  // The order matters: the style elements are parsed into Sheet, then its media sets are tested
  // against the width, and only then are the styles computed from it.
  TStyledDocument(const std::string& path, int32_t width) {
    Root.Parse(ReadText(path));
    for (const THtNode* n = Root.NextNode(); n; n = n->NextNode())
      if (n->Tag() == u"style") Sheet.Parse(n->TextContent());
    Sheet.TestMediaSets(TCSSMedia::cmScreen, width, width);
    CalcTreeStyles(&Root, &Sheet);
    Body = Root.FindNode(u"body");
  }

  // The elements below body (and body itself when asked) in document order,
  // scripts left out.
  std::vector<TStyledHTMLNode*> Elements(bool withBody = false) const {
    std::vector<TStyledHTMLNode*> r;
    // NextNode runs on past the end of body, so the walk stops at the first node that is not
    // inside it. Body is not its own parent, hence the separate test for it.
    for (THtNode* n = withBody ? Body : Body->NextNode(); n && (n == Body || n->HasAsParent(Body));
         n = n->NextNode())
      if (!n->Tag().empty() && n->Tag() != u"!" && n->Tag() != u"script")
        r.push_back(static_cast<TStyledHTMLNode*>(n));
    return r;
  }
};

}  // namespace

HTCLI_NAMED_COMMAND(css_tokens, "css-tokens", "FILE",
                    "one line per CSS token: LINE:COL TYPE \"TEXT\" (and the unit of dimensions)") {
  if (args.size() != 1) return 2;
  const String text = ReadText(args[0]);
  const TLineMap lines(text);
  TCSSTokenizer t(text, true);
  for (;;) {
    t.Next();
    if (t.Eof) break;
    std::string s = lines.At(t.Token.StartPos) + " " + StringToUtf8(EnumName(t.Token.CType)) + " " +
                    htcli::QuoteAscii(t.Token.Name);
    if (t.Token.CType == ctDimension || t.Token.CType == ctPercentage)
      s += " " + StringToUtf8(EnumName(t.Token.MUnit));
    Line(s);
  }
  return 0;
}

HTCLI_NAMED_COMMAND(css_rules, "css-rules", "FILE",
                    "the parser's split: rule LINE:COL [media] / decl \"NAME\" [!important] / "
                    "import \"URL\" / charset \"NAME\"") {
  if (args.size() != 1) return 2;
  TEngine engine;
  const String text = ReadText(args[0]);
  const TLineMap lines(text);
  TCSSParser p(text, true);
  while (p.ParseRule()) {
    const TCSSSection& s = *p.Section;
    if (s.Selectors.empty() && s.Values.empty()) continue;
    std::string r = "rule " + lines.At(s.BlockStartPos);
    // A pointer comparison: a section counts as outside any media block when it holds the shared
    // default set itself.
    if (s.MediaSet != DefaultMediaSet()) r += " media";
    if (!p.KeyFramesName.empty()) r += " keyframes " + htcli::QuoteAscii(p.KeyFramesName);
    Line(r);
    for (const TCSSValue& v : s.Values)
      Line("  decl " + htcli::QuoteAscii(v.NameToken.Name) + (v.Important ? " !important" : ""));
  }
  for (const TCSSImport& i : p.Imports) Line("import " + htcli::QuoteAscii(i.Token.Name));
  if (!p.Charset.empty()) Line("charset " + htcli::QuoteAscii(p.Charset));
  return 0;
}

HTCLI_COMMAND(css, "FILE", "parse a style sheet and write it back") {
  if (args.size() != 1) return 2;
  TEngine engine;
  TCSSParser p(ReadText(args[0]), true);
  String out;
  // media and keyframes describe the block now open in out; the default set with an empty name
  // means none is open.
  const TCSSMediaSet* media = DefaultMediaSet().get();
  String keyframes;
  // Ends the open block, if there is one. Call it before changing media or keyframes, as it
  // decides by their old values.
  auto close = [&] {
    if (media != DefaultMediaSet().get() || !keyframes.empty()) out += u"}\r\n";
  };
  while (p.ParseRule()) {
    const TCSSSection& s = *p.Section;
    if (s.Selectors.empty() && s.Values.empty()) continue;
    // Neighbouring rules with the same media set and keyframes name share one block: two rules in
    // one media set followed by a plain rule give one opening line, both rules, a closing brace
    // and the plain rule.
    if (s.MediaSet.get() != media || p.KeyFramesName != keyframes) {
      close();
      media = s.MediaSet.get();
      keyframes = p.KeyFramesName;
      if (!keyframes.empty())
        out += u"@keyframes " + keyframes + u"{\r\n";
      else if (media != DefaultMediaSet().get())
        out += media->AsString() + u"{\r\n";
    }
    out += s.AsString() + u"\r\n";
  }
  close();
  // Built after the rules but written ahead of them, because CSS wants @charset first and @import
  // before other rules.
  String head;
  if (!p.Charset.empty()) head += u"@charset \"" + p.Charset + u"\";\r\n";
  for (const TCSSImport& i : p.Imports) {
    head += u"@import " + CSSTokenText(TCSSTokenType::ctURI, i.Token.Name);
    // The media list: identifiers, strings and function names ("name()" keeps a
    // function a function).
    for (const TCSSToken& m : i.Media)
      head += u" " + CSSTokenText(m) + (m.CType == TCSSTokenType::ctFunction ? u"()" : u"");
    head += u";\r\n";
  }
  htcli::WriteStdout(StringToUtf8(head + out));
  return 0;
}

HTCLI_NAMED_COMMAND(
    css_match, "css-match", "HTMLFILE SELECTORFILE",
    "for each selector line: the selector, then the document-order numbers (from 0) "
    "of the elements it matches") {
  if (args.size() != 2) return 2;
  TEngine engine;
  TStyledHTMLNode root;
  root.Parse(ReadText(args[0]));
  // An element's number is its index here. The whole document counts, head and script included,
  // unlike in TStyledDocument::Elements.
  std::vector<const TStyledHTMLNode*> elements;
  for (const THtNode* n = root.NextNode(); n; n = n->NextNode())
    if (!n->Tag().empty() && n->Tag() != u"!")
      elements.push_back(static_cast<const TStyledHTMLNode*>(n));
  const String selectors = ReadText(args[1]);
  size_t start = 0;
  while (start < selectors.size()) {
    size_t end = selectors.find(u'\n', start);
    if (end == String::npos) end = selectors.size();
    const String line = selectors.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    // A new sheet for each line, so a match can only come from this line's selector.
    TCSSStyleSheet sheet;
    sheet.Parse(line + u"{color:red}");
    std::string out = StringToUtf8(line);
    for (size_t i = 0; i < elements.size(); ++i) {
      TCSSWeightList wl;
      sheet.GetElementSelectors(elements[i], wl, sheet.Main, TCSSPseudo());
      if (wl.Count() > 0) out += " " + std::to_string(i);
    }
    Line(out);
  }
  return 0;
}

HTCLI_NAMED_COMMAND(css_cascade, "css-cascade", "HTMLFILE WIDTH",
                    "style the document's elements for the screen at WIDTH pixels (the <style> "
                    "elements as its sheet) and print, for each element below body, its tag and "
                    "text colour as rgb(r, g, b)") {
  if (args.size() != 2) return 2;
  TEngine engine;
  // atoi gives 0 for text that is not a number, so such a WIDTH styles the document at width 0.
  const TStyledDocument doc(args[0], std::atoi(args[1].c_str()));
  if (!doc.Body) return 1;
  std::string out;
  for (const TStyledHTMLNode* e : doc.Elements()) {
    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; higher bits are ignored.
    // 0xFF8000 prints as rgb(255, 128, 0).
    const uint32_t c = e->BaseStyle()->Color();
    out += StringToUtf8(e->Tag()) + " rgb(" + std::to_string((c >> 16) & 255) + ", " +
           std::to_string((c >> 8) & 255) + ", " + std::to_string(c & 255) + ")\n";
  }
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(css_computed, "css-computed", "HTMLFILE",
                    "style the document's elements (the <style> elements as its sheet) and print, "
                    "for each element below body, its tag and the values its style works out when "
                    "the declarations are applied: display, position, z-index, white space, "
                    "direction, font style bits, zoom and declared transitions") {
  if (args.size() != 1) return 2;
  TEngine engine;
  const TStyledDocument doc(args[0], 800);
  if (!doc.Body) return 1;
  std::string out;
  for (const TStyledHTMLNode* e : doc.Elements()) {
    const TBaseElementStyle& s = *e->BaseStyle();
    out += StringToUtf8(e->Tag()) + " display=" + StringToUtf8(EnumName(s.Display())) +
           " position=" + StringToUtf8(EnumName(s.Position())) +
           " z-index=" + std::to_string(s.ZIndex) +
           " white-space=" + StringToUtf8(EnumName(s.WhiteSpace)) +
           " direction=" + StringToUtf8(EnumName(s.CalculatedDirection)) + " font=";
    for (THtFontStyle f :
         {THtFontStyle::hfsBold, THtFontStyle::hfsItalic, THtFontStyle::hfsUnderline,
          THtFontStyle::hfsStrikeOut, THtFontStyle::hfsLight, THtFontStyle::hfsUltraLight})
      if (s.CalculatedTextStyle.contains(f)) out += StringToUtf8(EnumName(f)) + ",";
    char zoom[32];
    std::snprintf(zoom, sizeof zoom, "%g", double(s.Zoom));
    out += std::string(" zoom=") + zoom;
    if (const TCSSTransitionList* list = s.Transitions())
      for (const auto& [name, tr] : *list)
        out += " transition=" + StringToUtf8(name) + ":" + std::to_string(tr->Duration) + "ms";
    out += "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}

namespace {

// Prints at most six significant digits without trailing zeros: 10 gives 10px, 0.5 gives 0.5px and
// 1234.567 gives 1234.57px, which hides tiny float differences.
std::string Px(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%gpx", double(v));
  return b;
}

// Cuts the two-letter prefix off the enum name and lowercases the rest, so a name of the form
// xxSolid becomes solid. The cast matters because tolower is undefined for negative char values
// other than EOF.
std::string LineStyleName(TLineStyle s) {
  std::string n = StringToUtf8(EnumName(s)).substr(2);
  for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
  return n;
}

}  // namespace

HTCLI_NAMED_COMMAND(
    css_box, "css-box", "HTMLFILE",
    "style the document's elements (the <style> elements as its sheet) and print, "
    "for each element below body, its tag, its four paddings, its four border "
    "widths and styles (top, right, bottom, left) and its resolved text alignment") {
  if (args.size() != 1) return 2;
  TEngine engine;
  const TStyledDocument doc(args[0], 800);
  if (!doc.Body) return 1;
  std::string out;
  for (const TStyledHTMLNode* e : doc.Elements()) {
    const TBaseElementStyle& s = *e->BaseStyle();
    out += StringToUtf8(e->Tag());
    for (const TMeasure& m : {s.PaddingTop(), s.PaddingRight(), s.PaddingBottom(), s.PaddingLeft()})
      out += " " + Px(m.ToPixels());
    for (int side = 0; side < 4; ++side) out += " " + Px(s.BorderWidth(side).ToPixels());
    for (int side = 0; side < 4; ++side) out += " " + LineStyleName(s.BorderSideStyle(side));
    std::string align = StringToUtf8(EnumName(s.TextAlign())).substr(2);
    for (char& c : align) c = char(std::tolower(static_cast<unsigned char>(c)));
    out += " " + align + "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(css_dark, "css-dark", "FILE",
                    "print the style sheet in FILE with a dark theme's colours (text and border "
                    "colours light, backgrounds dark or transparent)") {
  if (args.size() != 1) return 2;
  TEngine engine;
  htcli::WriteStdout(StringToUtf8(TCSSStyleSheet::LighttoDark(ReadText(args[0]))));
  return 0;
}

HTCLI_NAMED_COMMAND(css_icons, "css-icons", "CLASSFILE",
                    "start the engine with the built-in icon style sheet and print, for each "
                    "line of class names, the code point of the ::before content (hex, or -) "
                    "and the font family an element with those classes gets") {
  if (args.size() != 1) return 2;
  TEngine engine;
  // Has to come after the engine has started and before CalcTreeStyles, which needs the icon rules
  // to find the font families.
  InstallIconFonts(nullptr);
  String html = u"<html><body>";
  const String text = ReadText(args[0]);
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(u'\n', start);
    if (end == String::npos) end = text.size();
    String classes = text.substr(start, end - start);
    start = end + 1;
    while (!classes.empty() && classes.back() == u'\r') classes.pop_back();
    // Such characters would end the attribute or start markup in the generated HTML. Skipped lines
    // print nothing, so output lines need not match input line numbers.
    if (classes.empty() || classes.find_first_of(u"<>\"&") != String::npos) continue;
    html += u"<i class=\"" + classes + u"\"></i>";
  }
  TStyledHTMLNode root;
  root.Parse(html + u"</body></html>");
  CalcTreeStyles(&root, nullptr);
  const TCSSStyleSheet* ua = GetDefaultStyleSheet();
  std::string out;
  for (THtNode* n = root.NextNode(); n; n = n->NextNode()) {
    if (n->Tag() != u"i") continue;
    auto* e = static_cast<TStyledHTMLNode*>(n);
    TCSSWeightList wl;
    // The ::before rules are kept apart from the main ones, so the content value is looked up
    // there by hand instead of in the element's own style.
    ua->GetElementSelectors(e, wl, *ua->Before, {TCSSPseudoClass::pcBefore});
    const TCSSValue* v = wl.Winner(TCSSProperty::cspContent);
    char code[16] = "-";
    // Only the first character of the first token is printed, padded to four hex digits: 0x41
    // gives 0041.
    if (v && !v->Tokens.empty() && !v->Tokens[0].Name.empty())
      std::snprintf(code, sizeof code, "%04X", unsigned(v->Tokens[0].Name[0]));
    out += std::string(code) + " " + StringToUtf8(e->BaseStyle()->FontFamily()) + "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(css_resource, "css-resource", "NAME",
                    "write the bytes of a built-in resource (HTFONTAWESOME, HTFONTAWESOMESOLID, "
                    "HTFONTAWESOMECSS) to stdout") {
  if (args.size() != 1) return 2;
  const std::string_view data = IconFontResource(Utf8ToString(args[0]));
  if (data.empty()) return 1;
  // Copied by length, so zero bytes in the data are kept.
  htcli::WriteStdout(std::string(data));
  return 0;
}

namespace {

struct TFloatSpec {
  std::string Side, Clear;
  float W = 0, H = 0, X = 0, Y = 0;
};

// Places one case's floats in a container that starts a formatting context;
// each float goes to where the map finds room, then the map takes the place the
// float really went (so one disagreement does not carry over to the next).
std::string PlaceFloats(float Width, const std::vector<TFloatSpec>& Floats) {
  String html = u"<div style=\"overflow:hidden\">";
  for (const TFloatSpec& f : Floats)
    html += u"<div style=\"float:" + Utf8ToString(f.Side) + u";clear:" + Utf8ToString(f.Clear) +
            u"\"></div>";
  TStyledHTMLNode root;
  root.Parse(html + u"</div>");
  CalcTreeStyles(&root, nullptr);
  std::vector<TStyledHTMLNode*> divs;
  for (THtNode* n = root.NextNode(); n; n = n->NextNode())
    if (n->Tag() == u"div") divs.push_back(static_cast<TStyledHTMLNode*>(n));
  // The container plus one div per float: two floats need three divs. With another count the
  // indexes below would not line up, so ? is printed in place of results.
  if (divs.size() != Floats.size() + 1) return "?\n";
  TStyledHTMLNode* c = divs[0];
  c->InnerWidth = Width;
  TBlockFloats& map = c->GetFloatMap();
  map.Clear();
  std::string out;
  // The smallest top the next float may take; by the CSS rules it may not sit higher than an
  // earlier float.
  float y = 0;
  for (size_t i = 0; i < Floats.size(); ++i) {
    const TFloatSpec& f = Floats[i];
    TStyledHTMLNode* e = divs[i + 1];
    float lw = 0, rw = 0;
    const bool cl = f.Clear == "left" || f.Clear == "both";
    const bool cr = f.Clear == "right" || f.Clear == "both";
    // Returns the top and fills lw and rw with the space taken at the left and right there.
    const float top = map.FindSpace(f.W, y, f.H, e, lw, rw, cl, cr);
    // A right float is measured from the far edge: width 300, rw 50 and W 100 give left = 150.
    const float left = f.Side == "left" ? lw : Width - rw - f.W;
    out += Px(top) + " " + Px(left) + "\n";
    // AddFloat is given only the element, so its rectangle has to be set first.
    e->OuterRect = {f.X, f.Y, f.X + f.W, f.Y + f.H};
    map.AddFloat(e, false);
    // max keeps the limit from moving up: real tops of 40 and then 20 leave y at 40.
    y = std::max(y, f.Y);
  }
  return out;
}

}  // namespace

HTCLI_NAMED_COMMAND(
    css_floats, "css-floats", "CASEFILE",
    "place floats with a float map. CASEFILE holds cases: a line \"case WIDTH\" (a "
    "container WIDTH px wide starting a formatting context), then one line per float: "
    "\"left|right W H CLEAR X Y\" (CLEAR none, left, right or both; X Y where the float "
    "really went, added to the map once the float is placed). Prints, per float, the top "
    "and left of the place the map finds for it") {
  if (args.size() != 1) return 2;
  TEngine engine;
  const std::string text = htcli::ReadFileBytes(args[0]);
  std::string out;
  float width = 0;
  std::vector<TFloatSpec> floats;
  bool open = false;
  // Places the case gathered so far. Before the first case line open is false, so nothing is
  // printed.
  auto flush = [&] {
    if (open) out += PlaceFloats(width, floats);
    floats.clear();
  };
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    char word[16] = {}, clear[16] = {};
    TFloatSpec f;
    float w = 0;
    // Read into w first because flush still needs the previous case's width.
    if (std::sscanf(line.c_str(), "case %f", &w) == 1) {
      flush();
      width = w;
      open = true;
    } else if (std::sscanf(line.c_str(), "%15s %f %f %15s %f %f", word, &f.W, &f.H, clear, &f.X,
                           &f.Y) == 6) {
      f.Side = word;
      f.Clear = clear;
      if (f.Side != "left" && f.Side != "right") return 1;
      floats.push_back(f);
    } else if (!line.empty()) {
      // Output is written only at the end, so a bad line leaves stdout empty.
      return 1;
    }
  }
  flush();
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(
    css_metrics, "css-metrics", "HTMLFILE RECTFILE",
    "style the document (its <style> elements as its sheet), give body and every "
    "element below it the margin box of its line of RECTFILE (\"left top width "
    "height\"), take the edges, size flags and rectangles in document order, and print "
    "each element's content box (InnerRect left and top, InnerWidth, InnerHeight)") {
  if (args.size() != 2) return 2;
  TEngine engine;
  TStyledDocument doc(args[0], 1000);
  if (!doc.Body) return 1;
  // The em base, as the layout engine's style pass leaves it (parents first).
  for (THtNode* n = doc.Root.NextNode(); n; n = n->NextNode())
    if (auto* e = dynamic_cast<TStyledHTMLNode*>(n); e && e->BaseStyle())
      e->BaseStyle()->IntFontSize = e->BaseStyle()->FontSize().ToPixels();
  const std::string rects = htcli::ReadFileBytes(args[1]);
  size_t pos = 0;
  std::string out;
  // Body is included, so the first line of RECTFILE is body's and the others follow in document
  // order, with none for scripts.
  for (TStyledHTMLNode* e : doc.Elements(true)) {
    float x, y, w, h;
    const size_t end = rects.find('\n', pos);
    // Each line used has to end in a newline, the last one too; a missing line or fewer than four
    // numbers returns 1 with nothing printed.
    if (end == std::string::npos ||
        std::sscanf(rects.substr(pos, end - pos).c_str(), "%f %f %f %f", &x, &y, &w, &h) != 4)
      return 1;
    pos = end + 1;
    // Width and height become right and bottom: 10 20 100 50 gives 10, 20, 110, 70.
    e->OuterRect = {x, y, x + w, y + h};
    e->CalcEdges();
    // The vertical margins are the layout engine's to set.
    e->MarginTop = e->BaseStyle()->MarginTopPx();
    e->MarginBottom = e->BaseStyle()->MarginBottomPx();
    e->CalcSizeFlags(true);
    e->CalcRects();
    const TRectF r = e->InnerRect();
    char line[128];
    std::snprintf(line, sizeof line, "%g %g %g %g\n", double(r.Left), double(r.Top),
                  double(e->InnerWidth), double(e->InnerHeight));
    out += line;
  }
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(css_style_set, "css-style-set", "FILE",
                    "read each line of FILE as an inline style into a style set and print the "
                    "set as a style attribute and the class the style indexer gives its text "
                    "properties; then the indexer's class rules") {
  if (args.size() != 1) return 2;
  TEngine engine;
  const String text = ReadText(args[0]);
  // Shared by all lines, so the class rules printed at the end cover the whole file.
  TStyleIndexer indexer;
  std::string out;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(u'\n', start);
    if (end == String::npos) end = text.size();
    String line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && line.back() == u'\r') line.pop_back();
    TCSSStyleSet set;
    set.Parse(line);
    // Printed before IndexTextStyle and again after it, so the line shows what the indexer leaves
    // in the set.
    out += StringToUtf8(set.AsStyleAttribute()) + " |";
    const String name = indexer.IndexTextStyle(set);
    out += " " + StringToUtf8(name) + StringToUtf8(set.AsStyleAttribute()) + "\n";
  }
  out += StringToUtf8(indexer.AsString());
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(css_size_flags, "css-size-flags", "HTMLFILE",
                    "style the document (its <style> elements as its sheet) and print, for "
                    "each element below body in document order, its tag and the size flags "
                    "its style and its container's flags give it (the root's width fixed)") {
  if (args.size() != 1) return 2;
  TEngine engine;
  TStyledDocument doc(args[0], 800);
  // The root has no container to take flags from, so it is given fixed ones, which must be in
  // place before the walk.
  doc.Root.SizeFlags = {TCSSSizeFlag::sfFixedWidth, TCSSSizeFlag::sfDefiniteWidth,
                        TCSSSizeFlag::sfDefiniteHeight};
  const THtNode* body = doc.Body;
  std::string out;
  for (THtNode* n = doc.Root.NextNode(); n; n = n->NextNode()) {
    auto* e = dynamic_cast<TStyledHTMLNode*>(n);
    if (!e || !e->BaseStyle()) continue;
    // Done for every styled node, html and head too, before the filter below, since an element's
    // flags depend on those of its container. Document order puts containers first.
    e->CalcEdges();
    e->CalcSizeFlags(true);
    if (!body || !n->HasAsParent(body) || n->Tag() == u"script") continue;
    out += StringToUtf8(n->Tag());
    // Walks the enum by number from 0, so the names come out in numeric order; a flag numbered
    // above sfGrowToContainer would not be printed.
    for (int i = 0; i <= int(TCSSSizeFlag::sfGrowToContainer); ++i)
      if (e->SizeFlags.contains(TCSSSizeFlag(i)))
        out += " " + StringToUtf8(EnumName(TCSSSizeFlag(i)).substr(2));
    out += "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}
