// Barcode, QR code and report element commands.
#include <cstdio>
#include <string>

#include "command.h"
#include "core/base/string.h"
#include "core/html/html_node.h"
#include "reports/barcodes/barcode.h"
#include "reports/document/report_elements.h"
#include "reports/qrcodes/qrcode.h"

namespace {

using ht::String;

void PrintLine(const String& s) {
  htcli::WriteStdout(ht::StringToUtf8(s) + "\n");
}

// "L", "M", "Q", "H" or a level name ("low", "eccHigh", ...).
ht::TQRCodeEcc ParseLevel(const std::string& text) {
  // The order follows the numeric values of TQRCodeEcc, not the strength of the levels: "H" is at
  // index 2 and becomes TQRCodeEcc(2). The letters have to be upper case.
  static const char* const kShort[] = {"M", "L", "H", "Q"};
  for (int i = 0; i < 4; ++i)
    if (text == kShort[i]) return ht::TQRCodeEcc(i);
  int32_t v;
  const String word = ht::Utf8ToString(text);
  // The word is tried first with the prefix "ecc" put before it, then as a full name, so "low" and
  // "eccLow" mean the same.
  if (ht::StrToEnumValue<ht::TQRCodeEcc>(u"ecc", word, v) ||
      ht::StrToEnumValue<ht::TQRCodeEcc>(u"", word, v))
    return ht::TQRCodeEcc(v);
  throw ht::EConvertError("unknown error-correction level " + text);
}

// The kind a command's TYPE names: "auto" picks by the code as the element does; a
// name that is no kind is refused with the list of names (the element itself draws
// Code 128 A for it).
bool CommandBarcodeKind(const std::string& type, const String& code, ht::TBarcodeKind& kind) {
  const String t = ht::Utf8ToString(type);
  if (t == u"auto" || ht::TryBarcodeKindFromName(t, kind)) {
    // The name test above only decides whether the type is acceptable. The kind is then set again
    // by the element's own rule, which can look at the code, as "auto" needs.
    kind = ht::BarcodeKindFromType(t, code);
    return true;
  }
  std::string names = "auto";
  // The first two characters of each enum name are a prefix that users do not type, so the list
  // leaves them out.
  for (const ht::StringView n : ht::EnumNames<ht::TBarcodeKind>())
    names += ", " + ht::StringToUtf8(n.substr(2));
  std::fprintf(stderr, "unknown barcode type \"%s\"; the types are: %s\n", type.c_str(),
               names.c_str());
  return false;
}

// The element's SVG as a file of its own: with the SVG namespace and the attribute
// names in SVG's case (the element writes them as an HTML parser lower-cases them).
std::string StandaloneSvg(const String& svg) {
  std::string s = ht::StringToUtf8(svg);
  std::string head = s.substr(0, s.find('>'));
  // The old length is noted before the replacements, since the namespace makes head longer. The
  // body is later cut from s at this position.
  const size_t rest = head.size();
  auto replace = [&head](const std::string& from, const std::string& to) {
    // Only the first match is replaced, and an attribute the element did not write is passed over.
    const size_t p = head.find(from);
    if (p != std::string::npos) head.replace(p, from.size(), to);
  };
  replace("<svg ", "<svg xmlns=\"http://www.w3.org/2000/svg\" ");
  replace(" viewbox=", " viewBox=");
  replace(" preserveaspectratio=", " preserveAspectRatio=");
  return head + s.substr(rest);
}

// Refuses text that is not a whole number by throwing. The commands below do not catch this, so it
// passes on to whoever runs them.
int32_t ParseInt(const std::string& text) {
  int32_t v;
  if (!ht::TryStrToInt(ht::Utf8ToString(text), v))
    throw ht::EConvertError("not an integer: " + text);
  return v;
}

}  // namespace

HTCLI_COMMAND(
    barcode, "TYPE CODE [HEIGHT [WIDTH]]",
    "SVG file of CODE as the barcode element draws it (TYPE: Code128A, CodeEAN13, auto, ...)") {
  if (args.size() < 2 || args.size() > 4) return 2;
  const String code = ht::Utf8ToString(args[1]);
  ht::TBarcodeKind kind;
  if (!CommandBarcodeKind(args[0], code, kind)) return 2;
  ht::TBarCode bc;
  const int32_t height = args.size() > 2 ? ParseInt(args[2]) : 20;
  const String width = args.size() > 3 ? ht::Utf8ToString(args[3]) : String();
  // A height of 0 is treated like a missing one and becomes 20. The width goes on as text, and is
  // empty when not given.
  htcli::WriteStdout(StandaloneSvg(bc.AsSVG(kind, code, 0, 0, height ? height : 20, width)) + "\n");
  return 0;
}

HTCLI_NAMED_COMMAND(barcode_widths, "barcode-widths", "TYPE CODE",
                    "bar and space widths of CODE, bar first, one number each, comma-separated "
                    "(a short bar is written with a leading s)") {
  if (args.size() != 2) return 2;
  const String code = ht::Utf8ToString(args[1]);
  ht::TBarcodeKind kind;
  if (!CommandBarcodeKind(args[0], code, kind)) return 2;
  ht::TBarCode bc;
  // Each character of the result stands for one bar or space, and GetModuleWidth turns it into a
  // width and a kind.
  const std::string modules = bc.MakeBarcodeModules(kind, code);
  std::string out;
  for (char m : modules) {
    int32_t bar;
    const int32_t w = bc.GetModuleWidth(m, bar);
    if (!out.empty()) out += ',';
    // The value 2 marks a short bar: one of width 1 is written "s1", while other modules of that
    // width give a plain "1".
    if (bar == 2) out += 's';
    out += std::to_string(w);
  }
  htcli::WriteStdout(out + "\n");
  return 0;
}

HTCLI_COMMAND(qrcode, "TEXT [LEVEL]",
              "SVG file of the QR code of TEXT as the qrcode element draws it (LEVEL: L, M, Q, "
              "H)") {
  if (args.size() < 1 || args.size() > 2) return 2;
  const ht::TQRCodeEcc level = args.size() > 1 ? ParseLevel(args[1]) : ht::TQRCodeEcc::eccMedium;
  ht::IQrCode q = ht::TQrCode::EncodeText(ht::Utf8ToString(args[0]), level);
  htcli::WriteStdout(StandaloneSvg(q->ToSvgString(1, 100, String(), String(), 0xFF000000)) + "\n");
  return 0;
}

HTCLI_NAMED_COMMAND(
    qrcode_matrix, "qrcode-matrix", "TEXT LEVEL [VERSION [MASK [BOOST]]]",
    "\"version level mask\", then the modules of the QR code of TEXT, one row a "
    "line, 1 dark (VERSION: smallest version tried; MASK -1 automatic; BOOST 0/1)") {
  if (args.size() < 2 || args.size() > 5) return 2;
  // Without the optional arguments the search begins at version 1, the mask is chosen
  // automatically and boosting is on. For BOOST, numbers other than 0 count as on.
  const int32_t version = args.size() > 2 ? ParseInt(args[2]) : 1;
  const int32_t mask = args.size() > 3 ? ParseInt(args[3]) : -1;
  const bool boost = args.size() > 4 ? ParseInt(args[4]) != 0 : true;
  // 40 is the largest version a QR code can have, so the search may go from VERSION up to the end
  // of the range.
  ht::IQrCode q =
      ht::TQrCode::EncodeSegments(ht::TQrSegment::MakeSegments(ht::Utf8ToString(args[0])),
                                  ParseLevel(args[1]), version, 40, mask, boost);
  // Indexed by the value of the level, in the same order as the letters in ParseLevel; the two
  // have to be kept in step.
  static const char kLevel[] = "MLHQ";
  // Version, level and mask are read back from the finished code, because they may differ from
  // what was asked for: -1 is a request for a mask, not a mask.
  std::string out = std::to_string(q->GetVersion()) + " " +
                    kLevel[int(q->GetErrorCorrectionLevel())] + " " + std::to_string(q->GetMask()) +
                    "\n";
  for (int32_t y = 0; y < q->GetSize(); ++y) {
    // GetModule takes the column first. A version 1 code has 21 modules a side and so prints 21
    // rows of 21 digits.
    for (int32_t x = 0; x < q->GetSize(); ++x) out += q->GetModule(x, y) ? '1' : '0';
    out += '\n';
  }
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(report_elements, "report-elements", "FILE",
                    "FILE (a report template fragment) parsed with the report elements, written "
                    "back as HTML: barcode and qrcode elements become SVG") {
  if (args.size() != 1) return 2;
  PrintLine(ht::ReportElementsToHtml(ht::Utf8ToString(htcli::ReadFileBytes(args[0]))));
  return 0;
}
