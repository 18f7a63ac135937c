/*
 * Turns a text into the bars of a linear barcode and draws them as SVG. An encoder gives a string
 * of module characters: 0 to 3 are spaces, 5 to 8 full bars and A to D short bars, in four widths.
 * MakeBarcodeModules refuses unusable input, picks the encoder and fills the width table M through
 * SetWidths. M must be set before GetModuleWidth, SumWidths or ModulesToSVG can measure anything.
 * The encoders themselves know no pixel sizes and work on digits or characters through the
 * constant tables.
 */
#include "reports/barcodes/barcode.h"

#include <cmath>
#include <string_view>

#include "core/base/fast_string.h"
#include "core/html/html_encode.h"

namespace ht {

namespace {

// ---------------------------------------------------------------------------------
// Tables

// EAN/UPC digit sets: A odd parity and B even parity (left half, space first), C the
// right half (bar first). B is C read backwards.
constexpr std::string_view kEanA[10] = {"2605", "1615", "1516", "0805", "0526",
                                        "0625", "0508", "0706", "0607", "2506"};
constexpr std::string_view kEanB[10] = {"0517", "0616", "1606", "0535", "1705",
                                        "0715", "3505", "1525", "2515", "1507"};
constexpr std::string_view kEanC[10] = {"7150", "6160", "6061", "5350", "5071",
                                        "5170", "5053", "5251", "5152", "7051"};
// Parity of the six left digits of EAN-13 by the first digit.
constexpr std::string_view kEan13Parity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                               "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// UPC-E parity by check digit ("E" even, "o" odd); the 5-digit add-on drops the
// first letter.
constexpr std::string_view kUpcEParity[10] = {"EEEooo", "EEoEoo", "EEooEo", "EEoooE", "EoEEoo",
                                              "EooEEo", "EoooEE", "EoEoEo", "EoEooE", "EooEoE"};
// 2 of 5: "1" marks a wide element.
constexpr std::string_view k25[10] = {"00110", "10001", "01001", "11000", "00101",
                                      "10100", "01100", "00011", "10010", "01010"};

// Data holds nine elements, starting and ending with a bar, so a narrow space has to be added
// between characters. chk is the character's value in the modulo 43 check sum.
struct TCode39 {
  char c;
  std::string_view Data;
  int8_t chk;
};
constexpr TCode39 kCode39[44] = {
    {'0', "505160605", 0},  {'1', "605150506", 1},  {'2', "506150506", 2},  {'3', "606150505", 3},
    {'4', "505160506", 4},  {'5', "605160505", 5},  {'6', "506160505", 6},  {'7', "505150606", 7},
    {'8', "605150605", 8},  {'9', "506150605", 9},  {'A', "605051506", 10}, {'B', "506051506", 11},
    {'C', "606051505", 12}, {'D', "505061506", 13}, {'E', "605061505", 14}, {'F', "506061505", 15},
    {'G', "505051606", 16}, {'H', "605051605", 17}, {'I', "506051605", 18}, {'J', "505061605", 19},
    {'K', "605050516", 20}, {'L', "506050516", 21}, {'M', "606050515", 22}, {'N', "505060516", 23},
    {'O', "605060515", 24}, {'P', "506060515", 25}, {'Q', "505050616", 26}, {'R', "605050615", 27},
    {'S', "506050615", 28}, {'T', "505060615", 29}, {'U', "615050506", 30}, {'V', "516050506", 31},
    {'W', "616050505", 32}, {'X', "515060506", 33}, {'Y', "615060505", 34}, {'Z', "516060505", 35},
    {'-', "515050606", 36}, {'.', "615050605", 37}, {' ', "516050605", 38}, {'*', "515060605", 0},
    {'$', "515151505", 39}, {'/', "515150515", 40}, {'+', "515051515", 41}, {'%', "505151515", 42}};

// Code 128 width strings of the symbol values 0 to 102.
constexpr std::string_view kCode128[103] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131"};
// The start symbols have the values 103, 104 and 105, past the end of kCode128. They are kept
// apart because a check value, a remainder of 103, never needs them.
constexpr std::string_view kCode128StartA = "211412";
constexpr std::string_view kCode128StartB = "211214";
constexpr std::string_view kCode128StartC = "211232";
// Seven widths where the other symbols have six: the last one is the bar that closes the code.
constexpr std::string_view kCode128Stop = "2331112";
constexpr int32_t kCode128FNC1 = 102;

// Code 93: the characters of the values 0 to 46 ("[", "]", "{", "}" are the shift
// characters ($), (%), (/) and (+)) and their widths.
constexpr std::string_view kCode93Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%[]{}";
constexpr std::string_view kCode93[47] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114",
    "131211", "141111", "211113", "211212", "211311", "221112", "221211", "231111",
    "112113", "112212", "112311", "122112", "132111", "111123", "111222", "111321",
    "121122", "131121", "212112", "212211", "211122", "211221", "221121", "222111",
    "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211"};

// Data holds seven elements, four bars and three spaces, without the space between characters.
struct TCodabar {
  char c;
  std::string_view Data;
};
constexpr TCodabar kCodabar[20] = {
    {'1', "5050615"}, {'2', "5051506"}, {'3', "6150505"}, {'4', "5060515"}, {'5', "6050515"},
    {'6', "5150506"}, {'7', "5150605"}, {'8', "5160505"}, {'9', "6051505"}, {'0', "5050516"},
    {'-', "5051605"}, {'$', "5061505"}, {':', "6050606"}, {'/', "6060506"}, {'.', "6060605"},
    {'+', "5060606"}, {'A', "5061515"}, {'B', "5151506"}, {'C', "5051516"}, {'D', "5051615"}};

// PostNet: tall bar "5" for 1, short bar "A" for 0, each followed by the space "1".
constexpr std::string_view kPostNet[10] = {"11000", "00011", "00101", "00110", "01001",
                                           "01010", "01100", "10001", "10010", "10100"};

// Full ASCII: the one or two Code 39 characters of the ASCII codes 0 to 127.
std::string FullAscii39(char16_t c) {
  auto two = [](char a, int b) { return std::string{a, char(b)}; };
  // The tests climb through ASCII, and each relies on the ones above having returned: the test
  // against '9' sees only digits. Code 1 gives $A, '!' gives /A, ';' gives %F, 'a' gives +A and
  // 127 gives %T. Callers pass codes below 128 only.
  if (c == 0) return "%U";
  if (c <= 26) return two('$', 'A' + c - 1);
  if (c <= 31) return two('%', 'A' + c - 27);
  if (c == ' ') return " ";
  if (c <= 47) return two('/', 'A' + c - 33);
  if (c <= '9') return std::string(1, char(c));
  if (c == ':') return "/Z";
  if (c <= '?') return two('%', 'F' + c - ';');
  if (c == '@') return "%V";
  if (c <= 'Z') return std::string(1, char(c));
  if (c <= '_') return two('%', 'K' + c - '[');
  if (c == '`') return "%W";
  if (c <= 'z') return two('+', 'A' + c - 'a');
  return two('%', 'P' + c - '{');
}

// The same for Code 93, whose shift characters stand in for "$", "%", "/" and "+".
std::string FullAscii93(char16_t c) {
  std::string s = FullAscii39(c);
  // Only pairs start with a shift character. A literal '$' is no exception, as FullAscii39 already
  // made it /D, which becomes {D here; 'a' goes from +A to }A.
  if (s.size() == 2) {
    switch (s[0]) {
      case '$':
        s[0] = '[';
        break;
      case '%':
        s[0] = ']';
        break;
      case '/':
        s[0] = '{';
        break;
      case '+':
        s[0] = '}';
        break;
    }
  }
  return s;
}

[[noreturn]] void InvalidBarcode(StringView Code) {
  throw EBarcodeException(u"Invalid barcode: " + String(Code));
}

int Digit(Char c) {
  // Checks nothing: the result indexes the digit tables, so the text must have passed
  // RequireDigits first.
  return c - u'0';
}

// True for an empty text as well, so callers that need at least one digit must test for that
// themselves.
bool AllDigits(StringView s) {
  for (Char c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// The digit-only encoders index their tables by digit.
void RequireDigits(StringView Code) {
  if (!AllDigits(Code)) InvalidBarcode(Code);
}

// The EAN and UPC symbols hold a fixed number of digits: a longer code would be
// printed cut, so it is refused.
void RequireDigits(StringView Code, size_t MaxLength) {
  RequireDigits(Code);
  if (Code.size() > MaxLength) InvalidBarcode(Code);
}

// The platform's strict string-to-integer conversion of one character.
int32_t StrToIntChar(Char c) {
  // Raises EConvertError and not EBarcodeException. It can reach a caller when an EAN 128 code
  // holding letters is to get a modulo 10 check digit.
  if (c < u'0' || c > u'9')
    throw EConvertError(u"'" + String(1, c) + u"' is not a valid integer value");
  return c - u'0';
}

std::string_view EvenParity(int d) {
  return kEanB[d];
}

const TCode39* FindCode39(Char c) {
  for (const TCode39& e : kCode39)
    if (Char(e.c) == c) return &e;
  return nullptr;
}

// Frames the text with the '*' pattern and puts a narrow space after each character but the last.
// With Check, the values are summed and the remainder of 43 picks one more character: "AB" gives
// 10 + 11 = 21, which is 'L'.
std::string EncodeCode39Text(std::u16string_view Text, bool Check) {
  const TCode39* star = FindCode39(u'*');
  std::string r;
  // Ten modules per character, with room for the start, the check character and the stop.
  r.reserve((Text.size() + 3) * 10);
  r.append(star->Data).push_back('0');
  int32_t sum = 0;
  for (Char c : Text) {
    if (const TCode39* e = FindCode39(c)) {
      r.append(e->Data).push_back('0');
      sum += e->chk;
    }
  }
  if (Check) {
    // '0' and '*' both have the value 0. The search takes the first match, so '0' must stay ahead
    // of '*' in the table, or a sum of 0 would print a stop character.
    for (const TCode39& e : kCode39)
      if (e.chk == sum % 43) {
        r.append(e.Data).push_back('0');
        break;
      }
  }
  r.append(star->Data);
  return r;
}

std::string EncodeCode93Text(std::u16string_view Text, StringView Code) {
  std::string widths = "111141";
  std::vector<int32_t> values;
  values.reserve(Text.size() + 2);
  for (Char c : Text) {
    // The range test must come before the cast to char: U+0141 would otherwise be cut to 0x41 and
    // encoded as 'A'.
    const size_t v = c < 128 ? kCode93Chars.find(char(c)) : std::string_view::npos;
    if (v == std::string_view::npos) InvalidBarcode(Code);
    values.push_back(int32_t(v));
  }
  // C: weights 1 to 20 from the last character; K: 1 to 15 with C included.
  int64_t c = 0;
  int32_t w = 1;
  for (size_t i = values.size(); i-- > 0;) {
    c += int64_t(values[i]) * w;
    w = w == 20 ? 1 : w + 1;
  }
  const int32_t cv = int32_t(c % 47);
  // K treats C as the last character with weight 1, so the data starts at weight 2. For "A", value
  // 10, C is 10 and K is 10 + 2 * 10 = 30, which gives the values 10, 10, 30.
  int64_t k = cv;
  w = 2;
  for (size_t i = values.size(); i-- > 0;) {
    k += int64_t(values[i]) * w;
    w = w == 15 ? 1 : w + 1;
  }
  values.push_back(cv);
  values.push_back(int32_t(k % 47));
  for (int32_t v : values) widths.append(kCode93[v]);
  // The stop pattern with one more bar behind it. All symbols before it have six widths, so it
  // starts on a bar in WidthsToModules.
  widths.append("1111411");
  return WidthsToModules(widths);
}

// UPC-E: the check digit of the UPC-A number the six digits stand for.
Char UpcECheck(Char NumberSystem, std::u16string_view d) {
  String a(1, NumberSystem);
  // The last of the six digits tells where zeros were left out of the number. For system 0 and
  // 123456 the 6 selects the default case: 0, 12345, 0000, 6 make 01234500006, whose check digit
  // is 5.
  switch (d[5]) {
    case u'0':
    case u'1':
    case u'2':
      a += String(d.substr(0, 2)) + d[5] + u"0000" + String(d.substr(2, 3));
      break;
    case u'3':
      a += String(d.substr(0, 3)) + u"00000" + String(d.substr(3, 2));
      break;
    case u'4':
      a += String(d.substr(0, 4)) + u"00000" + d[4];
      break;
    default:
      a += String(d.substr(0, 5)) + u"0000" + d[5];
      break;
  }
  return AppendModulo10Check(a).back();
}

// A code of FullLength digits carries its own check digit: with the check
// option on, it must be the one Check gives, else the symbol would stand for
// another code (EAN: one no scanner reads; UPC: the code with its check digit
// put right) and the label would carry it.
void RequireOwnCheck(StringView Code, size_t FullLength, TBarcodeChecksum CheckSum,
                     const String& Checked) {
  if (CheckSum == TBarcodeChecksum::bsModule10 && Code.size() == FullLength &&
      Checked.back() != Code.back())
    InvalidBarcode(Code);
}

std::string EncodeUPCE(StringView Code, TBarcodeChecksum CheckSum, bool System1) {
  RequireDigits(Code, 7);
  String s = PadLeftZeros(Code, 7);
  if (CheckSum == TBarcodeChecksum::bsModule10) {
    s.resize(6);
    s += UpcECheck(System1 ? u'1' : u'0', s);
    RequireOwnCheck(Code, 7, CheckSum, s);
  }
  // The check digit is not drawn as bars of its own; it shows only in which of the six digits use
  // even parity. Check digit 5 gives EooEEo, and number system 1 swaps even and odd.
  std::string_view parity = kUpcEParity[Digit(s[6])];
  std::string r = "505";
  for (int i = 0; i < 6; ++i) {
    const bool even = (parity[i] == 'E') != System1;
    r.append(even ? EvenParity(Digit(s[i])) : kEanA[Digit(s[i])]);
  }
  // The closing guard of UPC-E is longer than the plain 505 and starts with a space, as the digits
  // before it end with a bar.
  r.append("050505");
  return r;
}

}  // namespace

bool IsDigitOnlyKind(TBarcodeKind Kind) noexcept {
  using K = TBarcodeKind;
  // Code 128 C and EAN 128 C are not listed, because their encoder also takes letter pairs such as
  // "F1".
  switch (Kind) {
    case K::bkCode25interleaved:
    case K::bkCode25industrial:
    case K::bkCode25matrix:
    case K::bkCodeMSI:
    case K::bkCodePostNet:
    case K::bkCodeEAN8:
    case K::bkCodeEAN13:
    case K::bkCodeUPC_A:
    case K::bkCodeUPC_E0:
    case K::bkCodeUPC_E1:
    case K::bkCodeUPC_Supp2:
    case K::bkCodeUPC_Supp5:
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------
// Supporting operations

String PadLeftZeros(StringView s, int32_t n) {
  // A text already long enough is returned whole, never cut. The comparison is signed, so a
  // negative n also returns the text unchanged.
  if (int64_t(s.size()) >= n) return String(s);
  return String(size_t(n) - s.size(), u'0') + String(s);
}

// Appends the check digit of EAN and UPC. Weights alternate 3 and 1 from the right, whatever the
// length: 1234567 gives 3 * (1 + 3 + 5 + 7) + (2 + 4 + 6) = 60, so the digit is 0. A character
// that is not a digit throws.
String AppendModulo10Check(StringView s) {
  int64_t sum = 0;
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    const int32_t d = StrToIntChar(s[i]);
    sum += ((n - i) % 2 == 1) ? d * 3 : d;
  }
  String r(s);
  // A remainder of 0 needs its own case, since 10 - 0 would give the character after '9'.
  r += Char(sum % 10 == 0 ? u'0' : u'0' + (10 - sum % 10));
  return r;
}

String ApplyChecksum(StringView s, TBarcodeChecksum CheckSum) {
  return CheckSum == TBarcodeChecksum::bsModule10 ? AppendModulo10Check(s) : String(s);
}

String AppendSupplementCheck(StringView s) {
  // The last character is a placeholder: it is dropped unread and the check digit takes its place.
  // An empty text gives just "0".
  String r(s.substr(0, s.empty() ? 0 : s.size() - 1));
  int64_t sum = 0;
  const size_t n = r.size();
  // Weights alternate 3 and 9 from the right. For 12345 the sum is 3 + 18 + 9 + 36 + 15 = 81, so
  // the check digit is 1.
  for (size_t i = 0; i < n; ++i) sum += StrToIntChar(r[i]) * ((n - i) % 2 == 1 ? 3 : 9);
  r += Char(u'0' + sum % 10);
  return r;
}

// Turns widths 1 to 4 into module characters, alternating bar and space from a bar: "212222"
// becomes "606161". Symbols joined before the call must have an even number of widths, or the next
// one would start on a space.
std::string WidthsToModules(std::string_view Widths) {
  std::string r(Widths.size(), '0');
  for (size_t i = 0; i < Widths.size(); ++i) {
    const int cls = Widths[i] - '1';
    r[i] = char((i % 2 == 0 ? '5' : '0') + cls);
  }
  return r;
}

// ---------------------------------------------------------------------------------
// Encoders

std::string Encode25Interleaved(StringView Code) {
  RequireDigits(Code);
  // An odd number of digits gets a leading zero, so that every digit is kept.
  const String s = Code.size() % 2 ? u"0" + String(Code) : String(Code);
  std::string r = "5050";
  r.reserve(s.size() * 5 + 7);
  // Two digits share ten elements, the first in the bars and the second in the spaces. The pair 01
  // mixes 00110 and 10001 into 5150606051. This is why the number of digits must be even.
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    std::string_view a = k25[Digit(s[i])], b = k25[Digit(s[i + 1])];
    for (int k = 0; k < 5; ++k) {
      r.push_back(a[k] == '1' ? '6' : '5');
      r.push_back(b[k] == '1' ? '1' : '0');
    }
  }
  r.append("605");
  return r;
}

std::string Encode25Industrial(StringView Code) {
  RequireDigits(Code);
  std::string r = "606050";
  for (Char c : Code)
    for (char bit : k25[Digit(c)]) r.append(bit == '1' ? "60" : "50");
  r.append("605060");
  return r;
}

std::string Encode25Matrix(StringView Code) {
  RequireDigits(Code);
  std::string r = "705050";
  for (Char c : Code) {
    std::string_view p = k25[Digit(c)];
    for (int k = 0; k < 5; ++k) {
      // Bars and spaces both carry data: elements 0, 2 and 4 are bars, 1 and 3 are spaces. Digit 1
      // becomes 60506, and the narrow space added after the loop parts it from the next digit's
      // first bar.
      if (k % 2 == 0)
        r.push_back(p[k] == '1' ? '6' : '5');
      else
        r.push_back(p[k] == '1' ? '1' : '0');
    }
    r.push_back('0');
  }
  r.append("70505");
  return r;
}

std::string EncodeCode39(StringView Code, bool Check) {
  return EncodeCode39Text(Code, Check);
}

std::string EncodeCode39Extended(StringView Code, bool Check) {
  std::u16string text;
  for (Char c : Code)
    if (c < 128)
      for (char m : FullAscii39(c)) text.push_back(Char(m));
  return EncodeCode39Text(text, Check);
}

// Turns the text into symbol values for one code set, fixed by Kind for the whole symbol, and then
// adds the start, check and stop symbols. The work is done in widths, and WidthsToModules turns
// them into bars and spaces at the end.
std::string EncodeCode128(StringView Code, TBarcodeKind Kind, TBarcodeChecksum CheckSum) {
  using K = TBarcodeKind;
  enum { setA, setB, setC } set;
  int32_t start;
  std::string_view startWidths;
  switch (Kind) {
    case K::bkCode128A:
    case K::bkCodeEAN128A:
      set = setA, start = 103, startWidths = kCode128StartA;
      break;
    case K::bkCode128B:
    case K::bkCodeEAN128B:
      set = setB, start = 104, startWidths = kCode128StartB;
      break;
    case K::bkCode128C:
    case K::bkCodeEAN128C:
      set = setC, start = 105, startWidths = kCode128StartC;
      break;
    default:
      // Does not return, so set, start and startWidths are assigned whenever the code below is
      // reached.
      InvalidBarcode(Code);
  }
  const bool ean = Kind == K::bkCodeEAN128A || Kind == K::bkCodeEAN128B || Kind == K::bkCodeEAN128C;
  String data(Code);
  std::vector<int32_t> values;
  values.reserve(data.size() + 2);
  if (ean) {
    // The FNC1 symbol right after the start marks the code as EAN 128. It counts in the check sum
    // with weight 1, so the first data symbol has weight 2.
    values.push_back(kCode128FNC1);
    if (CheckSum == TBarcodeChecksum::bsModule10) data = AppendModulo10Check(data);
  }
  if (set == setC) {
    // Set C packs two digits into a symbol, so an odd length gets a leading zero: "123" is sent as
    // 01 and 23. The check digit is already in data here and counts towards the length.
    if (data.size() % 2) data.insert(data.begin(), u'0');
    for (size_t i = 0; i < data.size(); i += 2) {
      const Char a = data[i], b = data[i + 1];
      int32_t v = 0;  // a pair not in the table is "00"
      if (a >= u'0' && a <= u'9' && b >= u'0' && b <= u'9')
        v = (a - u'0') * 10 + (b - u'0');
      else if (a == u'C' && b == u'B')
        v = 100;
      else if (a == u'C' && b == u'A')
        v = 101;
      else if (a == u'F' && b == u'1')
        v = 102;
      values.push_back(v);
    }
  } else {
    // Set A holds space to "_", set B space to "~"; codes 195 to 202 stand for the
    // values 95 to 102; everything else is encoded as a space.
    const Char last = set == setA ? u'_' : u'~';
    for (Char c : data) {
      int32_t v = 0;
      if (c >= u' ' && c <= last)
        v = c - u' ';
      else if (c >= 195 && c <= 202)
        v = c - 100;
      values.push_back(v);
    }
  }
  // The start value counts once and each symbol by its position from 1. "A" in set B has the value
  // 33, so the sum is 104 + 33 = 137 and the check value 137 % 103 = 34.
  int64_t sum = start;
  for (size_t i = 0; i < values.size(); ++i) sum += int64_t(values[i]) * int64_t(i + 1);
  std::string widths(startWidths);
  // Six widths per symbol with the start, check and stop added, and one more for the stop's
  // seventh width.
  widths.reserve((values.size() + 3) * 6 + 1);
  for (int32_t v : values) widths.append(kCode128[v]);
  widths.append(kCode128[sum % 103]);
  widths.append(kCode128Stop);
  return WidthsToModules(widths);
}

std::string EncodeCode93(StringView Code) {
  return EncodeCode93Text(Code, Code);
}

std::string EncodeCode93Extended(StringView Code) {
  std::u16string text;
  for (Char c : Code)
    if (c < 128)
      for (char m : FullAscii93(c)) text.push_back(Char(m));
  return EncodeCode93Text(text, Code);
}

std::string EncodeMSI(StringView Code) {
  RequireDigits(Code);
  auto pattern = [](std::string& r, int d) {
    // Four bits, highest first: 1 is a wide bar and narrow space, 0 a narrow bar and wide space.
    // Digit 5 is 0101 and gives 51605160.
    for (int bit = 3; bit >= 0; --bit) r.append((d >> bit) & 1 ? "60" : "51");
  };
  // Counted from the right, the digits at even positions are summed; those at odd
  // positions (the last digit among them), read as one number and doubled, add the
  // digit sum of the product. The doubling runs digit by digit, so codes of any
  // length give their check digit without overflow.
  int64_t total = 0;
  std::string doubled;
  const size_t n = Code.size();
  for (size_t i = 0; i < n; ++i) {
    // For 1234 the digits 1 and 3 are summed to 4, while 2 and 4 form 24. Doubled that is 48,
    // which adds 4 + 8, so the total is 16 and the check digit 4.
    if ((n - i) % 2 == 0)
      total += Digit(Code[i]);
    else
      doubled.push_back(char('0' + Digit(Code[i])));
  }
  int carry = 0;
  for (size_t i = doubled.size(); i-- > 0;) {
    const int v = (doubled[i] - '0') * 2 + carry;
    total += v % 10;
    carry = v / 10;
  }
  // The carry left after the first digit is the leading digit of the product. For the code 7 the
  // product is 14: the loop adds 4, this adds 1, and the check digit is 5.
  total += carry;
  const int r = int(total % 10);
  const int check = r == 0 ? 0 : 10 - r;
  std::string s = "60";
  for (Char c : Code) pattern(s, Digit(c));
  pattern(s, check);
  s.append("515");
  return s;
}

std::string EncodePostNet(StringView Code) {
  RequireDigits(Code);
  std::string r = "51";
  for (Char c : Code)
    for (char bit : kPostNet[Digit(c)]) r.append(bit == '1' ? "51" : "A1");
  r.push_back('5');
  return r;
}

std::string EncodeCodabar(StringView Code) {
  auto find = [](Char c) -> const TCodabar* {
    for (const TCodabar& e : kCodabar)
      if (Char(e.c) == c) return &e;
    return nullptr;
  };
  // A and B are in kCodabar, so these lookups cannot return null. The symbol starts with A and
  // stops with B whatever the data.
  std::string r(find(u'A')->Data);
  r.push_back('0');
  // A character without a pattern would be left out of the printed symbol.
  for (Char c : Code) {
    const TCodabar* e = find(c);
    if (!e) InvalidBarcode(Code);
    r.append(e->Data).push_back('0');
  }
  r.append(find(u'B')->Data);
  return r;
}

std::string EncodeEAN8(StringView Code, TBarcodeChecksum CheckSum) {
  RequireDigits(Code, 8);
  // With the check option the first seven digits are padded and the digit is computed: 123 becomes
  // 0000123 and then 00001236. Without it the code is taken as complete and padded to eight,
  // giving 00000123.
  const String s = CheckSum == TBarcodeChecksum::bsModule10
                       ? AppendModulo10Check(PadLeftZeros(Code.substr(0, 7), 7))
                       : PadLeftZeros(Code, 8);
  RequireOwnCheck(Code, 8, CheckSum, s);
  std::string r = "505";
  for (int i = 0; i < 4; ++i) r.append(kEanA[Digit(s[i])]);
  r.append("05050");
  for (int i = 4; i < 8; ++i) r.append(kEanC[Digit(s[i])]);
  r.append("505");
  return r;
}

std::string EncodeEAN13(StringView Code, TBarcodeChecksum CheckSum) {
  RequireDigits(Code, 13);
  const String s = CheckSum == TBarcodeChecksum::bsModule10
                       ? AppendModulo10Check(PadLeftZeros(Code.substr(0, 12), 12))
                       : PadLeftZeros(Code, 13);
  RequireOwnCheck(Code, 13, CheckSum, s);
  // The first digit has no bars of its own; it is read from the mix of sets A and B in the next
  // six. For 4006381333931 the 4 selects ABAABB, so 0, 0, 6, 3, 8, 1 use A, B, A, A, B, B.
  std::string_view parity = kEan13Parity[Digit(s[0])];
  std::string r = "505";
  r.reserve(95);
  for (int i = 1; i <= 6; ++i)
    r.append(parity[i - 1] == 'A' ? kEanA[Digit(s[i])] : kEanB[Digit(s[i])]);
  r.append("05050");
  for (int i = 7; i <= 12; ++i) r.append(kEanC[Digit(s[i])]);
  r.append("505");
  return r;
}

std::string EncodeUPCA(StringView Code, TBarcodeChecksum CheckSum) {
  RequireDigits(Code, 12);
  String s = PadLeftZeros(Code, 12);
  if (CheckSum == TBarcodeChecksum::bsModule10) {
    s = AppendModulo10Check(StringView(s).substr(0, 11));
    RequireOwnCheck(Code, 12, CheckSum, s);
  }
  std::string r = "505";
  // The six left digits all use set A, the same bars EAN-13 draws for a first digit of 0.
  for (int i = 0; i < 6; ++i) r.append(kEanA[Digit(s[i])]);
  r.append("05050");
  for (int i = 6; i < 12; ++i) r.append(kEanC[Digit(s[i])]);
  r.append("505");
  return r;
}

std::string EncodeUPCE0(StringView Code, TBarcodeChecksum CheckSum) {
  return EncodeUPCE(Code, CheckSum, false);
}

std::string EncodeUPCE1(StringView Code, TBarcodeChecksum CheckSum) {
  return EncodeUPCE(Code, CheckSum, true);
}

std::string EncodeUPCSupp5(StringView Code) {
  RequireDigits(Code, 5);
  const String s = PadLeftZeros(Code, 5);
  // The added "0" is the placeholder AppendSupplementCheck replaces. The digit is not printed but
  // selects the parity: 12345 gives 1, whose pattern EEoEoo without its first letter is EoEoo.
  const Char check = AppendSupplementCheck(s + u"0").back();
  std::string_view parity = kUpcEParity[Digit(check)].substr(1);
  std::string r = "506";
  for (int i = 0; i < 5; ++i) {
    // A narrow space and bar part the digits of an add-on; the first one follows the opening 506
    // directly.
    if (i) r.append("05");
    r.append(parity[i] == 'E' ? EvenParity(Digit(s[i])) : kEanA[Digit(s[i])]);
  }
  return r;
}

std::string EncodeUPCSupp2(StringView Code) {
  RequireDigits(Code, 2);
  const String s = PadLeftZeros(Code, 2);
  int32_t value;
  if (!TryStrToInt(s, value)) throw EConvertError(u"'" + s + u"' is not a valid integer value");
  static constexpr std::string_view kParity[4] = {"oo", "oE", "Eo", "EE"};
  // The value modulo 4 gives the parity of the two digits: 53 % 4 = 1 selects oE, so 5 is drawn
  // from set A and 3 from set B.
  std::string_view parity = kParity[value % 4];
  std::string r = "506";
  r.append(parity[0] == 'E' ? EvenParity(Digit(s[0])) : kEanA[Digit(s[0])]);
  r.append("05");
  r.append(parity[1] == 'E' ? EvenParity(Digit(s[1])) : kEanA[Digit(s[1])]);
  return r;
}

// ---------------------------------------------------------------------------------
// TBarCode

void TBarCode::SetWidths(TBarcodeKind Kind) {
  using K = TBarcodeKind;
  // Stays 0 for the kinds without limits, such as Code 128, Code 93, MSI and PostNet, whose
  // BarRatio is used as it is.
  float lo = 0;
  switch (Kind) {
    case K::bkCode25interleaved:
    case K::bkCode25industrial:
    case K::bkCode39:
    case K::bkCode39Extended:
    case K::bkCodeCodabar:
    case K::bkCodeEAN8:
    case K::bkCodeEAN13:
    case K::bkCodeUPC_A:
    case K::bkCodeUPC_E0:
    case K::bkCodeUPC_E1:
    case K::bkCodeUPC_Supp2:
    case K::bkCodeUPC_Supp5:
      lo = 2.0f;
      break;
    case K::bkCode25matrix:
      lo = 2.25f;
      break;
    default:
      break;
  }
  if (lo > 0) {
    // The limited ratio is written back to the member, so encoding changes the object and the new
    // BarRatio also holds for later calls.
    if (BarRatio < lo) BarRatio = lo;
    if (BarRatio > 3.0f) BarRatio = 3.0f;
  }
  const float wide = float(BarUnit) * BarRatio;
  // Four widths for the four module classes, in whole units. With BarUnit 2 and BarRatio 2 they
  // are 2, 4, 6 and 8, the one to four modules EAN and Code 128 need; at other ratios they are no
  // longer even multiples.
  M[0] = uint8_t(BarUnit);
  M[1] = uint8_t(int64_t(std::nearbyint(wide)));
  M[2] = uint8_t((M[1] * 3) / 2);
  M[3] = uint8_t(M[1] * 2);
}

std::string TBarCode::MakeBarcodeModules(TBarcodeKind Kind, StringView Code) {
  using K = TBarcodeKind;
  // Fills M for this kind. Callers measure the returned modules with it, so the two must come from
  // the same call.
  SetWidths(Kind);
  // An empty code stands for no goods: drawing a symbol of zeros, or a Code 128
  // of no data, would put a code on the label that nobody asked for.
  if (Code.empty() || (IsDigitOnlyKind(Kind) && !AllDigits(Code))) InvalidBarcode(Code);
  // For Code 39 any check option other than none turns on the modulo 43 character; the EAN and UPC
  // encoders look for modulo 10 themselves.
  const bool check39 = CheckSum != TBarcodeChecksum::bsNone;
  switch (Kind) {
    case K::bkCode25interleaved:
      return Encode25Interleaved(Code);
    case K::bkCode25industrial:
      return Encode25Industrial(Code);
    case K::bkCode25matrix:
      return Encode25Matrix(Code);
    case K::bkCode39:
      return EncodeCode39(Code, check39);
    case K::bkCode39Extended:
      return EncodeCode39Extended(Code, check39);
    case K::bkCode128A:
    case K::bkCode128B:
    case K::bkCode128C:
    case K::bkCodeEAN128A:
    case K::bkCodeEAN128B:
    case K::bkCodeEAN128C:
      return EncodeCode128(Code, Kind, CheckSum);
    case K::bkCode93:
      return EncodeCode93(Code);
    case K::bkCode93Extended:
      return EncodeCode93Extended(Code);
    case K::bkCodeMSI:
      return EncodeMSI(Code);
    case K::bkCodePostNet:
      return EncodePostNet(Code);
    case K::bkCodeCodabar:
      return EncodeCodabar(Code);
    case K::bkCodeEAN8:
      return EncodeEAN8(Code, CheckSum);
    case K::bkCodeEAN13:
      return EncodeEAN13(Code, CheckSum);
    case K::bkCodeUPC_A:
      return EncodeUPCA(Code, CheckSum);
    case K::bkCodeUPC_E0:
      return EncodeUPCE0(Code, CheckSum);
    case K::bkCodeUPC_E1:
      return EncodeUPCE1(Code, CheckSum);
    case K::bkCodeUPC_Supp2:
      return EncodeUPCSupp2(Code);
    case K::bkCodeUPC_Supp5:
      return EncodeUPCSupp5(Code);
  }
  throw EBarcodeException(u"Invalid barcode type");
}

// Splits a module character into its width and its kind: Bar becomes 0 for a space, 1 for a full
// bar and 2 for a short one. The characters '4' and '9' lie between the groups and throw like any
// other.
int32_t TBarCode::GetModuleWidth(char Module, int32_t& Bar) const {
  if (Module >= '0' && Module <= '3') {
    Bar = 0;
    return M[Module - '0'];
  }
  if (Module >= '5' && Module <= '8') {
    Bar = 1;
    return M[Module - '5'];
  }
  if (Module >= 'A' && Module <= 'D') {
    Bar = 2;
    return M[Module - 'A'];
  }
  throw EBarcodeException(u"Invalid barcode");
}

int32_t TBarCode::SumWidths(std::string_view Modules) const {
  int32_t w = 0, bar;
  for (char m : Modules) w += GetModuleWidth(m, bar);
  return w;
}

int32_t TBarCode::BarWidth(TBarcodeKind Kind, StringView Code) {
  // Encodes the code in full, so it throws for the same input as AsSVG and gives the width that
  // AsSVG puts in the view box.
  return SumWidths(MakeBarcodeModules(Kind, Code));
}

String TBarCode::AsSVG(TBarcodeKind Kind, StringView Code, int32_t, int32_t, int32_t Height,
                       StringView Width) {
  const std::string modules = MakeBarcodeModules(Kind, Code);
  const int32_t w = SumWidths(modules);
  // The string made by IntToStr lives until the end of this statement, so the view of it stays
  // valid through the call. Kept in a local view, it would dangle.
  return ModulesToSVG(modules, w, Height, Width.empty() ? StringView(IntToStr(w)) : Width);
}

String TBarCode::ModulesToSVG(std::string_view Modules, int32_t W, int32_t Height,
                              StringView Width) const {
  TFastString fs(int32_t(Modules.size()) * 12 + 200);
  // The space after each number keeps neighbouring path numbers apart.
  auto n = [&fs](int64_t v) { fs.Add(v).AddChar(u' '); };
  fs.Add(u"<svg preserveaspectratio=\"none\" viewbox=\"0 0 ").Add(int64_t(W)).AddChar(u' ');
  fs.Add(int64_t(Height)).Add(u"\" width=\"");
  // The width is copied from the template; escaping keeps a quote in it from
  // ending the attribute.
  FastHTMLEncodeAttr(fs, Width);
  fs.Add(u"\" height=\"").Add(int64_t(Height));
  fs.Add(u"\" shape-rendering=\"crispEdges\"><path fill=\"black\" stroke=\"none\" d=\"");
  int64_t x = 0;
  // A short bar starts three fifths of the way down: with Height 50 at y 30, which leaves it the
  // lowest 20 units of the view box.
  const int64_t shortY = (3 * int64_t(Height)) / 5;
  for (char m : Modules) {
    int32_t bar;
    const int32_t w = GetModuleWidth(m, bar);
    if (bar) {
      // Each bar is a closed rectangle of its own: move to its top left, across, down, back and
      // close. Spaces draw nothing and only move x on.
      fs.AddChar(u'M');
      n(x);
      n(bar == 2 ? shortY : 0);
      fs.AddChar(u'h');
      n(w);
      fs.AddChar(u'v');
      n(Height);
      fs.AddChar(u'h');
      n(-w);
      fs.AddChar(u'z');
    }
    x += w;
  }
  fs.Add(u"\"/></svg>");
  return fs.AsString();
}

bool TryBarcodeKindFromName(StringView Type, TBarcodeKind& Kind) {
  int32_t v;
  // Kind is left untouched on failure, so the caller's value survives an unknown name.
  if (!StrToEnumValue<TBarcodeKind>(u"bk", Type, v)) return false;
  Kind = TBarcodeKind(v);
  return true;
}

TBarcodeKind BarcodeKindFromType(StringView Type, StringView Code) {
  TBarcodeKind kind;
  // A known name wins and Code is not looked at. Only the exact type "auto" examines the text; any
  // other unknown type ends as Code 128 A.
  if (TryBarcodeKindFromName(Type, kind)) return kind;
  if (Type == u"auto") {
    // Up to 8 digits give EAN-8 and 9 to 13 give EAN-13; longer numbers go on to Code 128. An
    // empty code counts as digits and gives EAN-8, which MakeBarcodeModules then refuses.
    if (AllDigits(Code)) {
      if (Code.size() <= 8) return TBarcodeKind::bkCodeEAN8;
      if (Code.size() <= 13) return TBarcodeKind::bkCodeEAN13;
    }
    // Set A has no lower-case letters (they would print as spaces); set B has
    // them and every other printable character but the control codes.
    bool control = false, lower = false;
    for (Char c : Code) {
      control = control || c < 32;
      lower = lower || (c >= 96 && c <= 127);
    }
    // Set B is chosen only when lower case is present without control codes: "Abc" gives set B,
    // "ABC" set A. A text with both stays with set A.
    if (lower && !control) return TBarcodeKind::bkCode128B;
  }
  return TBarcodeKind::bkCode128A;
}

}  // namespace ht
