/*
 * Turns CSS colour text into a 32-bit value, alpha in the top byte and then red, green and blue,
 * and writes such values back as hex. The public converters go through ColorFromText, which tries
 * keywords, "#" forms and colour functions, then named and system colours, and finally bare hex
 * digits. The functions walk their arguments with a TStringParser that the small helpers share and
 * advance, so the order of the helper calls matters. Text that cannot be read comes back as
 * kInvalid, while the two by-name lookups answer 0 when nothing matches.
 */
#include "core/html/html_colors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/base/math.h"
#include "core/base/string_parser.h"
#include "core/containers/dictionary.h"
#include "core/html/html_node.h"

namespace ht {

// The CSS named colours; the grey spellings darkgrey, darkslategrey, dimgrey,
// lightslategrey and slategrey and the name rebeccapurple are not among them.
const THtNamedColor kHtNamedColors[142] = {
    {u"aliceblue", 0xF0F8FF},
    {u"antiquewhite", 0xFAEBD7},
    {u"aqua", 0x00FFFF},
    {u"aquamarine", 0x7FFFD4},
    {u"azure", 0xF0FFFF},
    {u"beige", 0xF5F5DC},
    {u"bisque", 0xFFE4C4},
    {u"black", 0x000000},
    {u"blanchedalmond", 0xFFEBCD},
    {u"blue", 0x0000FF},
    {u"blueviolet", 0x8A2BE2},
    {u"brown", 0xA52A2A},
    {u"burlywood", 0xDEB887},
    {u"cadetblue", 0x5F9EA0},
    {u"chartreuse", 0x7FFF00},
    {u"chocolate", 0xD2691E},
    {u"coral", 0xFF7F50},
    {u"cornflowerblue", 0x6495ED},
    {u"cornsilk", 0xFFF8DC},
    {u"crimson", 0xDC143C},
    {u"cyan", 0x00FFFF},
    {u"darkblue", 0x00008B},
    {u"darkcyan", 0x008B8B},
    {u"darkgoldenrod", 0xB8860B},
    {u"darkgray", 0xA9A9A9},
    {u"darkgreen", 0x006400},
    {u"darkkhaki", 0xBDB76B},
    {u"darkmagenta", 0x8B008B},
    {u"darkolivegreen", 0x556B2F},
    {u"darkorange", 0xFF8C00},
    {u"darkorchid", 0x9932CC},
    {u"darkred", 0x8B0000},
    {u"darksalmon", 0xE9967A},
    {u"darkseagreen", 0x8FBC8F},
    {u"darkslateblue", 0x483D8B},
    {u"darkslategray", 0x2F4F4F},
    {u"darkturquoise", 0x00CED1},
    {u"darkviolet", 0x9400D3},
    {u"deeppink", 0xFF1493},
    {u"deepskyblue", 0x00BFFF},
    {u"dimgray", 0x696969},
    {u"dodgerblue", 0x1E90FF},
    {u"firebrick", 0xB22222},
    {u"floralwhite", 0xFFFAF0},
    {u"forestgreen", 0x228B22},
    {u"fuchsia", 0xFF00FF},
    {u"gainsboro", 0xDCDCDC},
    {u"ghostwhite", 0xF8F8FF},
    {u"gold", 0xFFD700},
    {u"goldenrod", 0xDAA520},
    {u"gray", 0x808080},
    {u"green", 0x008000},
    {u"greenyellow", 0xADFF2F},
    {u"grey", 0x808080},
    {u"honeydew", 0xF0FFF0},
    {u"hotpink", 0xFF69B4},
    {u"indianred", 0xCD5C5C},
    {u"indigo", 0x4B0082},
    {u"ivory", 0xFFFFF0},
    {u"khaki", 0xF0E68C},
    {u"lavender", 0xE6E6FA},
    {u"lavenderblush", 0xFFF0F5},
    {u"lawngreen", 0x7CFC00},
    {u"lemonchiffon", 0xFFFACD},
    {u"lightblue", 0xADD8E6},
    {u"lightcoral", 0xF08080},
    {u"lightcyan", 0xE0FFFF},
    {u"lightgoldenrodyellow", 0xFAFAD2},
    {u"lightgray", 0xD3D3D3},
    {u"lightgreen", 0x90EE90},
    {u"lightgrey", 0xD3D3D3},
    {u"lightpink", 0xFFB6C1},
    {u"lightsalmon", 0xFFA07A},
    {u"lightseagreen", 0x20B2AA},
    {u"lightskyblue", 0x87CEFA},
    {u"lightslategray", 0x778899},
    {u"lightsteelblue", 0xB0C4DE},
    {u"lightyellow", 0xFFFFE0},
    {u"lime", 0x00FF00},
    {u"limegreen", 0x32CD32},
    {u"linen", 0xFAF0E6},
    {u"magenta", 0xFF00FF},
    {u"maroon", 0x800000},
    {u"mediumaquamarine", 0x66CDAA},
    {u"mediumblue", 0x0000CD},
    {u"mediumorchid", 0xBA55D3},
    {u"mediumpurple", 0x9370DB},
    {u"mediumseagreen", 0x3CB371},
    {u"mediumslateblue", 0x7B68EE},
    {u"mediumspringgreen", 0x00FA9A},
    {u"mediumturquoise", 0x48D1CC},
    {u"mediumvioletred", 0xC71585},
    {u"midnightblue", 0x191970},
    {u"mintcream", 0xF5FFFA},
    {u"mistyrose", 0xFFE4E1},
    {u"moccasin", 0xFFE4B5},
    {u"navajowhite", 0xFFDEAD},
    {u"navy", 0x000080},
    {u"oldlace", 0xFDF5E6},
    {u"olive", 0x808000},
    {u"olivedrab", 0x6B8E23},
    {u"orange", 0xFFA500},
    {u"orangered", 0xFF4500},
    {u"orchid", 0xDA70D6},
    {u"palegoldenrod", 0xEEE8AA},
    {u"palegreen", 0x98FB98},
    {u"paleturquoise", 0xAFEEEE},
    {u"palevioletred", 0xDB7093},
    {u"papayawhip", 0xFFEFD5},
    {u"peachpuff", 0xFFDAB9},
    {u"peru", 0xCD853F},
    {u"pink", 0xFFC0CB},
    {u"plum", 0xDDA0DD},
    {u"powderblue", 0xB0E0E6},
    {u"purple", 0x800080},
    {u"red", 0xFF0000},
    {u"rosybrown", 0xBC8F8F},
    {u"royalblue", 0x4169E1},
    {u"saddlebrown", 0x8B4513},
    {u"salmon", 0xFA8072},
    {u"sandybrown", 0xF4A460},
    {u"seagreen", 0x2E8B57},
    {u"seashell", 0xFFF5EE},
    {u"sienna", 0xA0522D},
    {u"silver", 0xC0C0C0},
    {u"skyblue", 0x87CEEB},
    {u"slateblue", 0x6A5ACD},
    {u"slategray", 0x708090},
    {u"snow", 0xFFFAFA},
    {u"springgreen", 0x00FF7F},
    {u"steelblue", 0x4682B4},
    {u"tan", 0xD2B48C},
    {u"teal", 0x008080},
    {u"thistle", 0xD8BFD8},
    {u"tomato", 0xFF6347},
    {u"turquoise", 0x40E0D0},
    {u"violet", 0xEE82EE},
    {u"wheat", 0xF5DEB3},
    {u"white", 0xFFFFFF},
    {u"whitesmoke", 0xF5F5F5},
    {u"yellow", 0xFFFF00},
    {u"yellowgreen", 0x9ACD32},
};

// Windows system-colour names with the index the theme-colour provider takes,
// in ascending ordinal order for the binary search.
const THtSystemColor kHtSystemColors[42] = {
    {u"activeborder", 10},
    {u"activecaption", 2},
    {u"appworkspace", 12},
    {u"background", 1},
    {u"btnface", 15},
    {u"btnhighlight", 20},
    {u"btnshadow", 16},
    {u"btntext", 18},
    {u"buttonface", 15},
    {u"buttontext", 18},
    {u"c3ddkshadow", 21},
    {u"c3dface", 15},
    {u"c3dhighlight", 20},
    {u"c3dhilight", 20},
    {u"c3dlight", 22},
    {u"c3dshadow", 16},
    {u"canvas", 5},
    {u"canvastext", 8},
    {u"captiontext", 9},
    {u"desktop", 1},
    {u"field", 5},
    {u"fieldtext", 8},
    {u"gradientactivecaption", 27},
    {u"gradientinactivecaption", 28},
    {u"graytext", 17},
    {u"highlight", 13},
    {u"highlight2", 130},
    {u"highlighttext", 14},
    {u"hotlight", 26},
    {u"inactiveborder", 11},
    {u"inactivecaption", 3},
    {u"inactivecaptiontext", 19},
    {u"infobk", 24},
    {u"infotext", 23},
    {u"menu", 4},
    {u"menubar", 30},
    {u"menuhighlight", 29},
    {u"menutext", 7},
    {u"scrollbar", 0},
    {u"window", 5},
    {u"windowframe", 6},
    {u"windowtext", 8},
};

namespace {

// Returned for unreadable text. It differs from the 0 of the name lookups, which means "not found,
// try the next form".
constexpr uint32_t kInvalid = 0x00000001;

using TNamedColorDictionary =
    THtPointerDictionary<const THtNamedColor,
                         THtMemberKey<const THtNamedColor, &THtNamedColor::Name>>;

// The lambda runs once, on the first call, and the language makes that initialisation thread-safe.
// The dictionary keeps pointers into kHtNamedColors, which lives as long as the program.
const TNamedColorDictionary& NamedColorDictionary() {
  static const TNamedColorDictionary dictionary = [] {
    TNamedColorDictionary d(int32_t(std::size(kHtNamedColors)));
    for (const THtNamedColor& c : kHtNamedColors) d.AddHashed(d.Hash(c.Name), c.Name, &c);
    return d;
  }();
  return dictionary;
}

// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" (s begins with "#").
uint32_t HexColor(StringView s) {
  // Every character is checked first, including those ignored later, so "#ff0000z" is invalid. The
  // lambda d can then cast a digit value without testing for a negative one.
  for (size_t i = 1; i < s.size(); ++i)
    if (HexDigitValue(s[i]) < 0) return kInvalid;
  auto d = [&](size_t i) { return uint32_t(HexDigitValue(s[i])); };
  const size_t n = s.size();
  if (n == 4 || n == 5) {
    // Multiplying by 17 doubles a hex digit: 8 * 17 = 136 = 0x88. So "#f008" becomes 0x88FF0000,
    // and "#f00" gets the alpha 0xFF.
    const uint32_t a = n == 5 ? d(4) * 17 : 0xFF;
    return a << 24 | d(1) * 17 << 16 | d(2) * 17 << 8 | d(3) * 17;
  }
  if (n == 7 || n == 8)  // an eighth character is ignored
    return 0xFF000000 | (d(1) << 4 | d(2)) << 16 | (d(3) << 4 | d(4)) << 8 | (d(5) << 4 | d(6));
  // The alpha digits come last in the text but go to the top byte: "#ff000080" becomes 0x80FF0000.
  if (n >= 9)  // characters after the alpha digits are ignored
    return (d(7) << 4 | d(8)) << 24 | (d(1) << 4 | d(2)) << 16 | (d(3) << 4 | d(4)) << 8 |
           (d(5) << 4 | d(6));
  // Reached with no digits or with one, two or five of them.
  return kInvalid;
}

// Decides in RgbFunction whether the arguments are numbers or a colour text such as "red".
bool StartsNumber(Char c) {
  return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+';
}

// Moves past what follows a component up to its separator: unit letters and
// the like, blanks, then one "," or "/".
void PassSeparator(TStringParser& sp) {
  while (!sp.Empty()) {
    const Char c = sp.GetCurrent();
    // A ")" stops the scan and is not consumed, because ReadAlpha needs to see it to know that no
    // alpha was given.
    if (c <= 32 || c == u',' || c == u'/' || c == u')') break;
    sp.Next();
  }
  sp.SkipBlanks();
  // At most one separator is taken. Components parted by blanks alone work as well, since the
  // blanks are already skipped.
  if (sp.GetCurrent() == u',' || sp.GetCurrent() == u'/') sp.Next();
}

// One number with an optional "%"; percent reports whether it was given.
double ReadComponent(TStringParser& sp, bool& percent) {
  const double v = sp.ReadNum();
  percent = sp.GetCurrent() == u'%';
  if (percent) sp.Next();
  return v;
}

uint32_t Channel(double v) {
  // The negated test is deliberate in form: every comparison with NaN is false, so "v <= 0" would
  // let NaN through to the integer cast.
  if (!(v > 0)) return 0;  // NaN too
  if (v >= 255) return 255;
  // Ties go to the even neighbour: 50% gives 127.5 and becomes 128, while 126.5 becomes 126.
  return uint32_t(RoundHalfEven(v));
}

// The alpha after the colour components; missing gives missingAlpha (0..1).
uint32_t ReadAlpha(TStringParser& sp, double missingAlpha) {
  sp.SkipBlanks();
  double a = missingAlpha;
  // At the end of the text or at ")" there is no alpha, and the caller's default stays.
  if (!sp.Empty() && sp.GetCurrent() != u')') {
    bool percent;
    a = ReadComponent(sp, percent);
    if (percent) a /= 100;
  }
  // Clamping comes before the cast, as converting an out-of-range or NaN double to an integer is
  // undefined. This form also turns NaN into 0. An alpha of 0.5 gives 127.5, rounded to 128 =
  // 0x80.
  if (!(a > 0)) a = 0;
  if (a > 1) a = 1;
  return uint32_t(RoundHalfEven(a * 255));
}

// "rgb(" and "rgba(": numbers (or percentages) for red, green and blue, or a
// colour text, then the alpha. Components are clamped to 0..255, the alpha to
// 0..1. A missing alpha is 0 for rgba() and 1 for rgb().
uint32_t RgbFunction(StringView s, bool isRgba) {
  TStringParser sp(s);
  sp.Skipto(u'(');
  sp.Next();
  sp.SkipBlanks();
  uint32_t rgb;
  // The first character after "(" and any blanks selects the form for the whole argument list.
  if (StartsNumber(sp.GetCurrent())) {
    rgb = 0;
    for (int i = 0; i < 3; ++i) {
      bool percent;
      double v = ReadComponent(sp, percent);
      if (percent) v = v * 255 / 100;
      // Each pass moves the earlier channels up a byte, so red ends in bits 16 to 23: 255, 128, 0
      // gives 0xFF8000.
      rgb = rgb << 8 | Channel(v);
      PassSeparator(sp);
    }
  } else {
    // A colour text before the first ",": its red, green and blue are kept.
    const String text = Trim(sp.ReadtoChars(",)"));
    // Step over the comma so that ReadAlpha starts at the alpha value: "rgba(red, 0.5)" gives
    // 0x80FF0000.
    if (sp.GetCurrent() == u',') sp.Next();
    // This recurses through ColorFromText. It ends because the inner text lacks at least the
    // function name and bracket, and so is shorter each time.
    const uint32_t inner = HTMLColorToAlphaColor(text);
    if (inner == kInvalid) return kInvalid;
    // The alpha of the inner colour is dropped; the one read below, or its default, takes its
    // place.
    rgb = inner & 0xFFFFFF;
  }
  return ReadAlpha(sp, isRgba ? 0 : 1) << 24 | rgb;
}

// "hsl(" and "hsla(": hue in degrees (or deg, rad, grad, turn), saturation and
// lightness in percent, then an optional alpha (opaque when missing).
uint32_t HslFunction(StringView s) {
  TStringParser sp(s);
  sp.Skipto(u'(');
  sp.Next();
  double h = sp.ReadNum();
  // The unit must be handled before PassSeparator, which would skip its letters and leave the
  // number unconverted. A hue without a unit counts as degrees; 200grad and 0.5turn both become
  // 180.
  if (sp.StartsWith("deg")) {
    sp.Skip(3);
  } else if (sp.StartsWith("rad")) {
    sp.Skip(3);
    h = h * 180 / std::numbers::pi;
  } else if (sp.StartsWith("grad")) {
    sp.Skip(4);
    h = h * 0.9;
  } else if (sp.StartsWith("turn")) {
    sp.Skip(4);
    h = h * 360;
  }
  PassSeparator(sp);
  bool percent;
  // The percent flag is not used here: the call consumes the sign, and "50" and "50%" both end as
  // 0.5.
  double sat = ReadComponent(sp, percent);
  PassSeparator(sp);
  double light = ReadComponent(sp, percent);
  PassSeparator(sp);
  sat = std::clamp(sat, 0.0, 100.0) / 100;
  light = std::clamp(light, 0.0, 100.0) / 100;
  // fmod keeps the sign of its first argument, so a negative hue needs one more turn: -390 becomes
  // -30, then 330.
  h = std::fmod(h, 360.0);
  if (h < 0) h += 360;
  // Here a is the largest distance a channel can have from the lightness. The function f places
  // each channel on the colour circle by its offset: 0 for red, 8 for green and 4 for blue. For
  // hue 120, saturation 1 and lightness 0.5, a is 0.5 and k is 4, 0 and 8, which gives 0, 1 and 0:
  // pure green, 0x00FF00.
  const double a = sat * std::min(light, 1 - light);
  auto f = [&](double n) {
    const double k = std::fmod(n + h / 30, 12.0);
    return light - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
  };
  const uint32_t rgb = Channel(f(0) * 255) << 16 | Channel(f(8) * 255) << 8 | Channel(f(4) * 255);
  return ReadAlpha(sp, 1) << 24 | rgb;
}

// For a text shorter than the prefix, substr returns what there is, so the comparison fails
// without a length test.
bool HasPrefix(StringView s, StringView prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The order of the tests matters: names come before the hex fallback, which treats whatever is
// left as digits. IsSystem is cleared first and set only when the theme supplied the colour.
uint32_t ColorFromText(StringView s, bool& IsSystem) {
  IsSystem = false;
  if (s.empty()) return 0xFF000000;
  if (s == u"transparent") return 0x00FFFFFF;
  if (s == u"none") return 0x1FFFFFFF;
  if (s[0] == u'#') return HexColor(s);
  if (HasPrefix(s, u"rgba(")) return RgbFunction(s, true);
  if (HasPrefix(s, u"rgb(")) return RgbFunction(s, false);
  if (HasPrefix(s, u"hsl(") || HasPrefix(s, u"hsla(")) return HslFunction(s);
  uint32_t c = NamedColorByName(s);
  // Zero can stand for "not found" because named colours carry the alpha 0xFF; even black is
  // 0xFF000000.
  if (c) return c;
  c = SystemColorByName(s);
  if (c) {
    IsSystem = true;
    return c;
  }
  // Both names are also in the system table, so these fixed values apply only when the theme
  // lookup returned 0.
  if (s == u"window") return 0xFFFFFFFF;
  if (s == u"windowtext") return 0xFF000000;
  // Digits without "#" are accepted: "abc" is read as "#abc" and gives 0xFFAABBCC. An unknown word
  // containing a non-hex letter ends as kInvalid.
  String hex = u"#";
  hex += s;
  return HexColor(hex);
}

}  // namespace

uint32_t HTMLColorToAlphaColor(StringView s) {
  bool isSystem;
  return ColorFromText(s, isSystem);
}

uint32_t HTMLColorToAlphaColorEx(StringView s, bool& IsSystem) {
  return ColorFromText(s, IsSystem);
}

// The table keys are lower case, so the name is folded before the search.
uint32_t NamedColorByName(StringView s) {
  const THtNamedColor* c = nullptr;
  return NamedColorDictionary().TryGetValue(AsciiLower(s), c) ? 0xFF000000 | c->Value : 0;
}

uint32_t SystemColorByName(StringView s) {
  const String lower = AsciiLower(s);
  const auto* end = kHtSystemColors + std::size(kHtSystemColors);
  const auto* it =
      std::lower_bound(kHtSystemColors, end, lower,
                       [](const THtSystemColor& e, const String& k) { return e.Name < k; });
  // lower_bound gives the first name not below the key, which may be a different name, so equality
  // has to be tested. The search relies on kHtSystemColors staying sorted when entries are added.
  if (it == end || it->Name != lower) return 0;
  // The theme is asked on each call and the result is not stored here.
  return THtmlNode::ThemeColorPrc()(it->Index);
}

String HTMLColortoHex(uint32_t c) {
  static const char16_t* digits = u"0123456789abcdef";
  String r(6, u'0');
  // Fills the text from the last digit backwards, taking four bits at a time. Six digits cover
  // only the colour, so the alpha is dropped: 0xFF1E90FF gives "1e90ff".
  for (int i = 5; i >= 0; --i, c >>= 4) r[size_t(i)] = digits[c & 15];
  return r;
}

String HTMLColortoStr(uint32_t c) {
  String r = u"#" + HTMLColortoHex(c);
  // Below this value the alpha is less than 0xFF, and its two digits are appended, in the order
  // HexColor reads: 0x80FF0000 gives "#ff000080". Opaque colours keep the six-digit form.
  if (c < 0xFF000000) {
    static const char16_t* digits = u"0123456789abcdef";
    r += digits[c >> 28];
    r += digits[(c >> 24) & 15];
  }
  return r;
}

// Calling the accessor is enough to build the dictionary, so later lookups find it ready.
void InitHtmlColors() {
  NamedColorDictionary();
}

}  // namespace ht
