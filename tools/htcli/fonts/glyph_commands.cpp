// Glyph names, PDF text encodings, predefined CMaps and the Unicode script tables as
// text, for comparing with fontTools, Python's codecs, poppler-data and pdf.js.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "command.h"
#include "core/base/exception.h"
#include "core/base/string.h"
#include "fonts/font_encodings.h"
#include "fonts/font_resources.h"
#include "fonts/glyph_names.h"

namespace {

// Prints the results of the font code's name, encoding, CMap and script lookups as plain text.
// pdf-encoding and pdf-cmap both find a map by name and list it through PrintRecords, while codes
// typed by the user pass through ParseCode. An unknown map name gives a message on stderr and 1, a
// wrong argument list gives 2. The --all and --file forms of pdf-cmap print as they go; the other
// forms collect their text and print it once.
void Print(const std::string& s) {
  htcli::WriteStdout(s);
}

// "start end base" lines (hexadecimal) of a map's records, after a head line.
void PrintRecords(const ht::THtCMap& M) {
  std::string out = "codespacebytes " + std::to_string(M.CodeSpaceBytes) + "\nrecords " +
                    std::to_string(M.Count()) + "\n";
  char buf[64];
  for (const ht::THtCMapRec& r : M.List()) {
    std::snprintf(buf, sizeof buf, "%" PRIx32 " %" PRIx32 " %" PRIx32, r.CStart, r.CEnd, r.CBase);
    out += buf;
    // The units follow in hex, joined by commas: 0x66, 0x66, 0x69 gives " lig=66,66,69". Records
    // without a ligature or a name leave that part out, so the length of a line varies.
    if (!r.Ligature.empty()) {
      out += " lig=";
      for (size_t i = 0; i < r.Ligature.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%s%x", i ? "," : "", unsigned(r.Ligature[i]));
        out += buf;
      }
    }
    if (!r.Name.empty()) out += " " + ht::StringToUtf8(r.Name);
    out += "\n";
  }
  Print(out);
}

// A code in decimal or with "0x" in hexadecimal; false for anything else.
bool ParseCode(const std::string& s, uint32_t& Code) {
  // rfind with position 0 can match only at the very start, which makes it a test for the prefix.
  const bool hex = s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0;
  const char* p = s.c_str() + (hex ? 2 : 0);
  char* end = nullptr;
  // strtoull sets errno on overflow but doesn't clear it on success, so an older value would make
  // a good code fail.
  errno = 0;
  // The base is given outright, so "010" is ten and not an octal eight.
  const unsigned long long v = std::strtoull(p, &end, hex ? 16 : 10);
  // An empty p catches "" and a bare "0x", and a character left at end catches "12g". The minus
  // sign needs its own test because strtoull accepts it and wraps: "-18446744073709551615" would
  // come back as 1.
  if (*p == 0 || *end != 0 || errno != 0 || v > 0xFFFFFFFFull || *p == '-') return false;
  Code = uint32_t(v);
  return true;
}

}  // namespace

HTCLI_NAMED_COMMAND(glyph_name, "glyph-name", "NAME...",
                    "per glyph name: name, code, text (quoted, \\u escapes) and GlyphNameToCode, "
                    "tab-separated") {
  if (args.empty()) return 2;
  std::string out;
  for (const std::string& a : args) {
    const ht::String name = ht::Utf8ToString(a);
    // Set to 0 and empty so the line has defined values even if the lookup leaves them alone.
    uint16_t code = 0;
    ht::String text;
    ht::GlyphNameToUnicode(name, code, text);
    // Both lookups stand on one line, so a difference between their codes for the same name shows
    // directly.
    out += a + "\t" + std::to_string(code) + "\t" + htcli::QuoteAscii(text) + "\t" +
           std::to_string(ht::GlyphNameToCode(name)) + "\n";
  }
  Print(out);
  return 0;
}

HTCLI_NAMED_COMMAND(pdf_encoding, "pdf-encoding", "NAME",
                    "the records of a PDF text encoding or symbol map: Standard, WinAnsi, "
                    "MacRoman, PDFDoc, Symbol, DingbatsMap, PDFDocMap or WingdingsMap") {
  if (args.size() != 1) return 2;
  // Upper-casing makes the name independent of case, so each literal compared below must be in
  // capitals or it can't match.
  const ht::String n = ht::AsciiUpper(ht::Utf8ToString(args[0]));
  const ht::THtCMap* m = nullptr;
  if (n == u"STANDARD" || n == u"STANDARDENCODING")
    m = ht::TPDFEncoding::StandardEncoding();
  else if (n == u"WINANSI" || n == u"WINANSIENCODING")
    m = ht::TPDFEncoding::WinAnsiEncoding();
  else if (n == u"MACROMAN" || n == u"MACROMANENCODING")
    m = ht::TPDFEncoding::MacRomanEncoding();
  else if (n == u"PDFDOC" || n == u"PDFDOCENCODING")
    m = ht::TPDFEncoding::PDFDocEncoding();
  else if (n == u"SYMBOL" || n == u"SYMBOLENCODING")
    m = ht::TPDFEncoding::SymbolEncoding();
  else if (n == u"DINGBATSMAP")
    m = &ht::DingbatsMap();
  else if (n == u"PDFDOCMAP")
    m = &ht::PDFDocMap();
  else if (n == u"WINGDINGSMAP")
    m = &ht::WingdingsMap();
  if (!m) {
    std::fprintf(stderr, "unknown encoding %s\n", args[0].c_str());
    return 1;
  }
  PrintRecords(*m);
  return 0;
}

HTCLI_NAMED_COMMAND(pdf_cmap, "pdf-cmap", "NAME [CODE...] | --all | --file BCMAP...",
                    "a predefined CMap's records (parents merged), or the value of each code "
                    "(decimal or 0x hex); --all: every predefined CMap after a line \"cmap "
                    "NAME\"; --file: binary CMap files decoded as they are, each after a line "
                    "\"file PATH\" and its parent (or \"error MESSAGE\")") {
  if (args.empty()) return 2;
  if (args[0] == "--file") {
    if (args.size() < 2) return 2;
    for (size_t i = 1; i < args.size(); ++i) {
      // Printed before the decoding, so that an error line stands under the path it belongs to.
      Print("file " + args[i] + "\n");
      ht::THtCMap m;
      ht::String parent;
      // The try block sits inside the loop, so a file that fails with an ht::Exception costs only
      // its own records and the next file is still decoded.
      try {
        ht::DecodeBinaryCMap(htcli::ReadFileBytes(args[i]), m, &parent);
      } catch (const ht::Exception& e) {
        Print(std::string("error ") + e.what() + "\n");
        continue;
      }
      // The parent is only named here and not merged, so the records below are those of this file
      // alone.
      Print("parent " + ht::StringToUtf8(parent) + "\n");
      m.Sort();
      PrintRecords(m);
    }
    return 0;
  }
  if (args[0] == "--all") {
    for (const ht::String& name : ht::FontResourceNames()) {
      // The resource list holds more than CMaps; theirs are the names with a leading C, which is
      // cut off, so "CIdentity-H" becomes "Identity-H". The length test also keeps name[0] from
      // being read on an empty name.
      if (name.size() < 2 || name[0] != u'C') continue;
      const ht::THtCMap* m = ht::TPDFEncoding::GetCMap(name.substr(1));
      Print("cmap " + ht::StringToUtf8(name.substr(1)) + "\n");
      if (m)
        PrintRecords(*m);
      else
        Print("error\n");
    }
    return 0;
  }
  const ht::THtCMap* m = ht::TPDFEncoding::GetCMap(ht::Utf8ToString(args[0]));
  if (!m) {
    std::fprintf(stderr, "no CMap %s\n", args[0].c_str());
    return 1;
  }
  if (args.size() == 1) {
    PrintRecords(*m);
    return 0;
  }
  std::string out;
  for (size_t i = 1; i < args.size(); ++i) {
    uint32_t c = 0;
    // One bad code ends the command before anything is printed, because out is written only after
    // the loop.
    if (!ParseCode(args[i], c)) {
      std::fprintf(stderr, "bad code %s (decimal, or hexadecimal after 0x)\n", args[i].c_str());
      return 2;
    }
    // Find is asked first so that an unmapped code gives "none" and can't be confused with a code
    // whose value is 0. The code is repeated as typed.
    out += args[i] + " " + (m->Find(c) ? std::to_string(m->Decode(c)) : std::string("none")) + "\n";
  }
  Print(out);
  return 0;
}

HTCLI_NAMED_COMMAND(unicode_script, "unicode-script", "TEXT | --all",
                    "per character: code point, script row, script name, tag, right-to-left "
                    "flag and joining type (- for none); --all: every code point of the Basic "
                    "Multilingual Plane") {
  if (args.size() != 1) return 2;
  ht::String text;
  if (args[0] == "--all") {
    // The counter is wider than 16 bits because a char16_t would wrap from 0xFFFF to 0 and the
    // loop would not end.
    for (uint32_t c = 0; c <= 0xFFFF; ++c) text.push_back(char16_t(c));
  } else {
    text = ht::Utf8ToString(args[0]);
  }
  std::string out;
  char buf[128];
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    // Pairs are not joined for --all: its text has 0xDBFF right before 0xDC00, which would merge
    // into U+10FC00 and lose both lines. In ordinary text a surrogate without its partner is kept
    // and looked up as it is.
    if (args[0] != "--all" && cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() &&
        text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // second half is then skipped.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    const int32_t row = ht::ScriptOf(cp);
    // The row number is used as an index without a check, so ScriptOf must return a valid row of
    // ScriptTable for any code point.
    const ht::TScriptRec& s = ht::ScriptTable[size_t(row)];
    const uint8_t j = ht::JoiningTypeOf(cp);
    std::snprintf(buf, sizeof buf, "U+%04" PRIX32 " %d %s '%s' %s %c\n", cp, row, s.Name, s.Tag,
                  s.RightToLeft ? "rtl" : "ltr", j ? char(j) : '-');
    out += buf;
  }
  Print(out);
  return 0;
}
