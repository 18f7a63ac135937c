// Barcodes and QR codes judged by outside tools:
//  - every symbol is drawn by rsvg-convert at 2 px a module with a white quiet zone
//    and read back by zbarimg (zbar) and ZXingReader (zxing-cpp);
//  - bar and space widths are compared with zint's own symbols (zint --dump), also
//    for the symbologies no decoder reads;
//  - QR matrices are compared with qrencode and python3-segno at the same version,
//    level and mask.
#include <sys/wait.h>

#include <atomic>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_util.h"

namespace {

using httest::RunCommand;

std::string Quote(const std::string& s) {
  std::string r = "'";
  for (char c : s) {
    if (c == '\'')
      r += "'\\''";
    else
      r += c;
  }
  return r + "'";
}

void ReplaceFirst(std::string& s, const std::string& from, const std::string& to) {
  const size_t p = s.find(from);
  if (p != std::string::npos) s.replace(p, from.size(), to);
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// The element's svg placed in a white page with a quiet zone of 20 px, scaled to
// 2 px a module, then rendered to PNG. The attribute names are fixed to SVG's case
// as an HTML parser does when the svg sits inline in a page.
std::string RenderPng(std::string svg, int w, int h, const std::string& name) {
  ReplaceFirst(svg, "viewbox", "viewBox");
  ReplaceFirst(svg, "preserveaspectratio", "preserveAspectRatio");
  const std::string size =
      "width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\"";
  const std::string big = "x=\"20\" y=\"20\" width=\"" + std::to_string(2 * w) + "\" height=\"" +
                          std::to_string(2 * h) + "\"";
  ReplaceFirst(svg, size, big);
  const std::string page =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(2 * w + 40) +
      "\" height=\"" + std::to_string(2 * h + 40) +
      "\"><rect width=\"100%\" height=\"100%\" fill=\"white\"/>" + svg + "</svg>";
  const std::string svgPath = httest::TempFile(name + ".svg", page);
  const std::string png = svgPath + ".png";
  int status = 0;
  RunCommand("rsvg-convert -o " + png + " " + svgPath, &status);
  EXPECT_EQ(status, 0) << page;
  return png;
}

std::string Zbar(const std::string& png) {
  return Trim(RunCommand("zbarimg -q --raw " + png + " 2>/dev/null"));
}

// zbar shows the bytes of a QR byte segment without ECI as ISO 8859-1 text in
// UTF-8, even with --raw; this gives the bytes back.
std::string Latin1(const std::string& utf8) {
  std::string r;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = utf8[i];
    if (c >= 0xC2 && c <= 0xC3 && i + 1 < utf8.size())
      r += char(((c & 0x1F) << 6) | (utf8[++i] & 0x3F));
    else
      r += char(c);
  }
  return r;
}

std::string ZXing(const std::string& png) {
  return Trim(RunCommand("ZXingReader -bytes " + png + " 2>/dev/null"));
}

// The module width of a barcode svg (its view box width).
int ViewBoxWidth(const std::string& svg) {
  size_t p = svg.find("viewbox=\"0 0 ");
  if (p == std::string::npos) p = svg.find("viewBox=\"0 0 ");
  return p == std::string::npos ? 0 : std::stoi(svg.substr(p + 13));
}

bool Accepts(const std::string& got, const std::vector<std::string>& want) {
  for (const std::string& w : want)
    if (got == w) return true;
  return false;
}

std::string Cp1251(const std::string& utf8) {
  return RunCommand(std::string(httest::Python()) + " -c " +
                    Quote("import sys; sys.stdout.buffer.write(sys.argv[1].encode('cp1251'))") +
                    " " + Quote(utf8));
}

}  // namespace

TEST(BarcodeOracle, DecodersReadEverySymbology) {
  struct Case {
    const char* type;
    const char* code;
    std::vector<std::string> want;  // accepted readings (decoders differ in prefixes)
  } cases[] = {
      {"CodeEAN8", "1234567", {"12345670"}},
      {"CodeEAN13", "590123412345", {"5901234123457"}},
      {"auto", "4607012345677", {"4607012345677"}},
      {"CodeUPC_A", "036000291452", {"036000291452", "0036000291452"}},
      {"CodeUPC_E0", "4252614", {"04252614", "0042100005264"}},
      // "auto" takes Code 128 B for lower-case letters, which set A has not.
      {"auto", "Sku-abc 17", {"Sku-abc 17"}},
      {"Code39", "CODE-39 TEST", {"CODE-39 TESTY"}},
      {"Code39Extended", "Code39 ext", {"Code39 ext5", "C+O+D+E39 +E+X+T5"}},
      {"Code93", "CODE 93", {"CODE 93"}},
      {"Code93Extended", "Code93 ext", {"Code93 ext"}},
      {"Code128A", "ABC-123 XYZ", {"ABC-123 XYZ"}},
      {"Code128B", "Hello, world!", {"Hello, world!"}},
      {"Code128C", "1234567890", {"1234567890"}},
      {"CodeEAN128C",
       "0001234567890123456",
       {"]C100012345678901234560", "00012345678901234560", "(00)012345678901234560"}},
      {"Code25interleaved", "1234567890123", {"01234567890123"}},
      {"CodeCodabar", "40156", {"A40156B", "40156"}},
  };
  for (const Case& c : cases) {
    const std::string svg =
        RunCommand(httest::Htcli(std::string("barcode ") + c.type + " " + Quote(c.code) + " 40"));
    const int w = ViewBoxWidth(svg);
    ASSERT_GT(w, 0) << c.type << " " << svg;
    const std::string png = RenderPng(svg, w, 40, std::string("bc_") + c.type);
    const std::string zbar = Zbar(png), zxing = ZXing(png);
    EXPECT_TRUE(Accepts(zbar, c.want))
        << c.type << " " << c.code << ": zbar read \"" << zbar << "\"";
    EXPECT_TRUE(Accepts(zxing, c.want))
        << c.type << " " << c.code << ": ZXing read \"" << zxing << "\"";
  }
}

// The SVG files the commands write are read by other programs as they stand:
// rsvg-convert renders them (on white, 3 px a module, with a quiet zone) and zbar
// reads back the input.
TEST(BarcodeOracle, CommandSvgFilesStandAlone) {
  struct Case {
    std::string command;
    std::string want;
    int height;  // of the drawing, in modules
  } cases[] = {
      {"barcode CodeEAN13 590123412345 40", "5901234123457", 40},
      {"barcode Code128B 'Hello, world!' 40", "Hello, world!", 40},
      {"barcode Code39 CODE-39 40", "CODE-39P", 40},
      {"qrcode 'HELLO WORLD' L", "HELLO WORLD", 0},
  };
  for (const Case& c : cases) {
    int status = 0;
    const std::string svg = RunCommand(httest::Htcli(c.command), &status);
    ASSERT_EQ(status, 0) << c.command;
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" "), std::string::npos) << svg;
    EXPECT_NE(svg.find(" viewBox=\"0 0 "), std::string::npos) << svg;
    EXPECT_EQ(svg.find("viewbox"), std::string::npos) << svg;
    const int w = ViewBoxWidth(svg), h = c.height ? c.height : w;
    ASSERT_GT(w, 0) << svg;
    const std::string file = httest::TempFile("standalone.svg", svg);
    const std::string png = file + ".png";
    // The drawing's own size, zoomed so that one module is 3 px.
    const int zoom = c.height ? 3 : 3 * w / 100 + 1;
    const int pw = (c.height ? w : 100) * zoom + 60, ph = (c.height ? h : 100) * zoom + 60;
    RunCommand("rsvg-convert -b white -z " + std::to_string(zoom) + " --page-width " +
                   std::to_string(pw) + " --page-height " + std::to_string(ph) +
                   " --left 30 --top 30 -o " + png + " " + file,
               &status);
    ASSERT_EQ(status, 0) << c.command;
    EXPECT_EQ(Zbar(png), c.want) << c.command;
  }
}

// Wrong arguments get the command's usage on stderr; a barcode type that names no
// symbology is refused with the list of names (the element would draw Code 128).
TEST(BarcodeOracle, CommandsExplainWrongArguments) {
  for (const std::string command :
       {"barcode", "barcode-widths CodeEAN13", "qrcode", "gif-info", "dib-to-gif a"}) {
    int status = 0;
    const std::string err = RunCommand(httest::Htcli(command) + " 2>&1 >/dev/null", &status);
    EXPECT_EQ(WEXITSTATUS(status), 2) << command;
    const std::string name = command.substr(0, command.find(' '));
    EXPECT_TRUE(err.starts_with("usage: htcli " + name + " ")) << command << ": " << err;
  }
  for (const std::string command : {"barcode EAN13 123", "barcode-widths Code-128X 1"}) {
    int status = 0;
    const std::string err = RunCommand(httest::Htcli(command) + " 2>&1 >/dev/null", &status);
    EXPECT_EQ(WEXITSTATUS(status), 2) << command;
    EXPECT_NE(err.find("unknown barcode type"), std::string::npos) << err;
    EXPECT_NE(err.find("auto, Code25interleaved, "), std::string::npos) << err;
    EXPECT_NE(err.find(", CodeEAN13, "), std::string::npos) << err;
  }
  // Names as the element reads them still work: any case, "-" anywhere.
  int status = 0;
  RunCommand(httest::Htcli("barcode code-ean-13 123 >/dev/null 2>&1"), &status);
  EXPECT_EQ(status, 0);
}

TEST(BarcodeOracle, DecodersReadQrCodes) {
  const char* texts[] = {"0123456789012345", "HELLO WORLD 123 $%*+-./:", "Hello, world! 123",
                         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, "
                         "\xD0\xBC\xD0\xB8\xD1\x80!",
                         "https://www.wildberries.ru/catalog/123456789/detail.aspx"};
  for (const char* level : {"L", "M", "Q", "H"})
    for (const char* text : texts) {
      const std::string svg =
          RunCommand(httest::Htcli(std::string("qrcode ") + Quote(text) + " " + level));
      const int d = ViewBoxWidth(svg);
      ASSERT_GT(d, 0) << svg;
      std::string scaled = svg;
      ReplaceFirst(scaled, "width=\"100\" height=\"100\"",
                   "width=\"" + std::to_string(d) + "\" height=\"" + std::to_string(d) + "\"");
      const std::string png = RenderPng(scaled, d, d, std::string("qr_") + level);
      // Byte segments carry the ANSI code page's bytes (1251) without ECI.
      const std::string want = Cp1251(text);
      EXPECT_EQ(Latin1(Zbar(png)), want) << text << " at " << level;
      EXPECT_EQ(ZXing(png), want) << text << " at " << level;
    }
}

namespace {

// zint's symbol as element widths (bar first); PostNet bars tall ("t") or short
// ("s"). Rows of --dump are hexadecimal, most significant bit first.
std::vector<std::string> ZintWidths(const std::string& args, bool postnet) {
  const std::string dump = RunCommand("zint " + args + " --dump 2>/dev/null");
  std::vector<std::string> rows;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) {
    std::string bits;
    std::istringstream hex(line);
    for (std::string group; hex >> group;)
      for (char digit : group)
        for (int i = 3; i >= 0; --i)
          bits += ((std::stoi(std::string(1, digit), nullptr, 16) >> i) & 1) ? '1' : '0';
    if (!bits.empty()) rows.push_back(bits);
  }
  std::vector<std::string> widths;
  if (rows.empty()) return widths;
  // The lowest row holds every bar of a one-dimensional symbol.
  std::string bars = rows.back();
  while (!bars.empty() && bars.back() == '0') bars.pop_back();
  for (size_t i = 0; i < bars.size();) {
    size_t j = i;
    while (j < bars.size() && bars[j] == bars[i]) ++j;
    std::string w = std::to_string(j - i);
    if (postnet && bars[i] == '1') w = (rows.front()[i] == '1' ? "t" : "s");
    widths.push_back(w);
    i = j;
  }
  return widths;
}

std::vector<std::string> OurWidths(const std::string& type, const std::string& code, bool postnet) {
  std::string out = Trim(RunCommand(httest::Htcli("barcode-widths " + type + " " + Quote(code))));
  std::vector<std::string> widths;
  std::istringstream in(out);
  for (std::string w; std::getline(in, w, ',');) widths.push_back(w);
  while (!widths.empty() && widths.size() % 2 == 0) widths.pop_back();  // trailing space
  if (postnet)
    for (size_t i = 0; i < widths.size(); i += 2) widths[i] = widths[i][0] == 's' ? "s" : "t";
  return widths;
}

// Widths replaced by their rank among the widths used, so that symbologies drawn
// with another wide-to-narrow ratio compare by their narrow / wide pattern.
std::vector<std::string> Ranks(std::vector<std::string> w) {
  std::map<int, int> rank;
  for (const std::string& s : w)
    if (isdigit(s[0])) rank[std::stoi(s)] = 0;
  int r = 0;
  for (auto& [k, v] : rank) v = r++;
  for (std::string& s : w)
    if (isdigit(s[0])) s = std::to_string(rank[std::stoi(s)]);
  return w;
}

std::string Join(const std::vector<std::string>& v) {
  std::string r;
  for (const std::string& s : v) r += (r.empty() ? "" : ",") + s;
  return r;
}

}  // namespace

TEST(BarcodeOracle, WidthsMatchZint) {
  struct Case {
    const char* type;
    const char* code;
    const char* zint;  // zint's arguments
    bool exact;        // same module widths (else the same narrow / wide pattern)
  } cases[] = {
      {"CodeEAN8", "1234567", "-b 13 -d 1234567", true},
      {"CodeEAN13", "590123412345", "-b 13 -d 590123412345", true},
      {"CodeUPC_A", "036000291452", "-b 34 -d 03600029145", true},
      {"CodeUPC_E0", "4252614", "-b 37 -d 425261", true},
      {"CodeUPC_E1", "4252611", "-b 37 -d 1425261", true},
      {"CodeUPC_E0", "1234505", "-b 37 -d 123450", true},
      {"CodeUPC_Supp2", "53", "-b 13 -d 53", true},
      {"CodeUPC_Supp5", "52495", "-b 13 -d 52495", true},
      {"CodeUPC_Supp5", "00001", "-b 13 -d 00001", true},
      {"Code128B", "Hello, World! ~", "-b 60 -d 'Hello, World! ~'", true},
      {"Code128C", "12345678", "-b 20 -d 12345678", true},
      {"CodeEAN128C", "0001234567890123456", "-b 16 -d '[00]012345678901234560'", true},
      {"Code93", "TEST93", "-b 25 -d TEST93", true},
      // Long enough for both check weights to wrap (K after 15, C after 20).
      {"Code93", "ABCDEFGHIJKLMNOPQRSTUVWXYZ-. 0123456789",
       "-b 25 -d 'ABCDEFGHIJKLMNOPQRSTUVWXYZ-. 0123456789'", true},
      {"Code128C", "12345678901234567890123456789012345678901234567890",
       "-b 20 -d 12345678901234567890123456789012345678901234567890", true},
      {"Code93Extended", "Code 93 ext", "-b 25 -d 'Code 93 ext'", true},
      {"Code39", "CODE39 TEST", "-b 8 --vers=1 -d 'CODE39 TEST'", false},
      {"Code39Extended", "Code39 ext", "-b 9 --vers=1 -d 'Code39 ext'", false},
      {"Code25interleaved", "1234567", "-b 3 -d 1234567", false},
      {"Code25industrial", "1234567", "-b 7 -d 1234567", false},
      {"Code25matrix", "1234567", "-b 2 -d 1234567", false},
      {"CodeCodabar", "40156", "-b 18 -d A40156B", false},
      {"CodeMSI", "1234", "-b 47 --vers=1 -d 1234", false},
      {"CodeMSI", "80523", "-b 47 --vers=1 -d 80523", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> ours = OurWidths(c.type, c.code, false);
    std::vector<std::string> theirs = ZintWidths(c.zint, false);
    ASSERT_FALSE(theirs.empty()) << c.zint;
    if (!c.exact) {
      ours = Ranks(ours);
      theirs = Ranks(theirs);
    }
    EXPECT_EQ(Join(ours), Join(theirs)) << c.type << " " << c.code;
  }
  // PostNet: zint always adds the check digit (5 for 12345); ours draws the digits
  // it is given.
  EXPECT_EQ(Join(Ranks(OurWidths("CodePostNet", "123455", true))),
            Join(Ranks(ZintWidths("-b 40 -d 12345", true))));
}

namespace {

// The matrix lines of "htcli qrcode-matrix" after its header line.
std::string OurMatrix(const std::string& text, const std::string& level, int version, int mask,
                      std::string* header = nullptr) {
  const std::string out =
      RunCommand(httest::Htcli("qrcode-matrix " + Quote(text) + " " + level + " " +
                               std::to_string(version) + " " + std::to_string(mask) + " 0"));
  const size_t nl = out.find('\n');
  if (header) *header = out.substr(0, nl);
  return nl == std::string::npos ? std::string() : out.substr(nl + 1);
}

// The mask of a matrix from its format bits beside the top-left finder.
int MaskOf(const std::vector<std::string>& rows) {
  int bits = 0;
  for (int x = 0; x <= 5; ++x) bits = bits * 2 + (rows[8][size_t(x)] == '1');
  bits = bits * 2 + (rows[8][7] == '1');
  bits = bits * 2 + (rows[8][8] == '1');
  bits = bits * 2 + (rows[7][8] == '1');
  for (int y = 5; y >= 0; --y) bits = bits * 2 + (rows[size_t(y)][8] == '1');
  bits ^= 0x5412;
  return (bits >> 10) & 7;
}

}  // namespace

TEST(BarcodeOracle, QrMatricesMatchQrencode) {
  struct Case {
    const char* text;
    bool bytes;
  } cases[] = {{"01234567", false},
               {"HELLO WORLD", false},
               {"Hello, world!", true},
               {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", true}};
  for (const Case& c : cases)
    for (const char* level : {"L", "M", "Q", "H"})
      for (int version : {1, 2, 7, 10, 27, 40}) {
        const std::string input = httest::TempFile("qrencode_in.bin", Cp1251(c.text));
        const std::string art =
            RunCommand(std::string("qrencode -t ASCII -m 0 -l ") + level + " -v " +
                       std::to_string(version) + (c.bytes ? " -8" : "") + " -r " + input);
        std::vector<std::string> rows;
        std::istringstream in(art);
        for (std::string line; std::getline(in, line);) {
          std::string row;
          for (size_t i = 0; i < line.size(); i += 2) row += line[i] == '#' ? '1' : '0';
          if (!row.empty()) rows.push_back(row);
        }
        // qrencode moves to a larger version when the data does not fit.
        ASSERT_GE(rows.size(), size_t(version * 4 + 17)) << c.text << " " << version;
        const int used = int(rows.size() - 17) / 4;
        std::string theirs;
        for (const std::string& r : rows) theirs += r + "\n";
        EXPECT_EQ(OurMatrix(c.text, level, used, MaskOf(rows)), theirs)
            << c.text << " " << level << " " << version;
      }
}

TEST(BarcodeOracle, QrMatricesMatchSegno) {
  // One python run for all cases: each input line "hex-text level version mask byte"
  // gives the matrix rows, then an empty line.
  const std::string script =
      "import sys, segno\n"
      "from segno import encoder\n"
      "# segno 1.4 writes a whole zero byte when the bit stream already ends on a byte\n"
      "# boundary; the standard adds padding bits only up to the boundary.\n"
      "def pad(buff, version, length):\n"
      "    if length % 8: buff.extend([0] * (8 - length % 8))\n"
      "encoder.write_padding_bits = pad\n"
      "for line in open(sys.argv[1]):\n"
      "    hextext, level, version, mask, byte = line.split()\n"
      "    text = bytes.fromhex(hextext).decode('utf-8')\n"
      "    data = text.encode('cp1251') if byte == '1' else text\n"
      "    q = segno.make_qr(data, error=level, version=int(version), mask=int(mask),\n"
      "                      boost_error=False, mode='byte' if byte == '1' else None)\n"
      "    for row in q.matrix: print(''.join('1' if b else '0' for b in row))\n"
      "    print()\n";
  const std::string scriptPath = httest::TempFile("segno_matrix.py", script);
  struct Case {
    const char* text;
    bool bytes;
  } cases[] = {{"0", false},
               {"0123456789", false},
               {"HELLO WORLD", false},
               {"A", false},
               {"Hello, world!", true},
               {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, "
                "\xD0\xBC\xD0\xB8\xD1\x80!",
                true}};
  struct Symbol {
    const Case* c;
    const char* level;
    int version, mask;
    std::string header, matrix;
  };
  std::vector<Symbol> symbols;
  for (const Case& c : cases)
    for (const char* level : {"L", "M", "Q", "H"})
      for (int version = 1; version <= 40; version += (version < 10 ? 1 : 3))
        for (int mask = 0; mask < 8; mask += (version == 1 ? 1 : 3))
          symbols.push_back({&c, level, version, mask, {}, {}});
  // Our side is one htcli process a symbol: a few run at once.
  {
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
      workers.emplace_back([&] {
        for (size_t i; (i = next++) < symbols.size();) {
          Symbol& s = symbols[i];
          s.matrix = OurMatrix(s.c->text, s.level, s.version, s.mask, &s.header);
        }
      });
    for (std::thread& t : workers) t.join();
  }
  std::string input;
  std::vector<std::string> ours, names;
  for (const Symbol& s : symbols) {
    if (std::stoi(s.header) != s.version) continue;  // too long for this version
    std::string hex;
    for (unsigned char ch : std::string(s.c->text)) {
      static const char* d = "0123456789abcdef";
      hex += d[ch >> 4];
      hex += d[ch & 15];
    }
    input += hex + " " + s.level + " " + std::to_string(s.version) + " " + std::to_string(s.mask) +
             (s.c->bytes ? " 1\n" : " 0\n");
    ours.push_back(s.matrix);
    names.push_back(std::string(s.c->text) + " " + s.level + " v" + std::to_string(s.version) +
                    " mask " + std::to_string(s.mask));
  }
  const std::string casesPath = httest::TempFile("segno_cases.txt", input);
  const std::string out =
      RunCommand(std::string(httest::Python()) + " " + scriptPath + " " + casesPath);
  std::vector<std::string> theirs;
  for (size_t p = 0; p < out.size();) {
    const size_t end = out.find("\n\n", p);
    if (end == std::string::npos) break;
    theirs.push_back(out.substr(p, end + 1 - p));
    p = end + 2;
  }
  ASSERT_EQ(theirs.size(), ours.size());
  EXPECT_GT(ours.size(), 500u);
  for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], theirs[i]) << names[i];
  // The automatic mask is the one of lowest penalty.
  std::string header;
  OurMatrix("HELLO WORLD", "Q", 1, -1, &header);
  EXPECT_EQ(header, "1 Q 6");
}
