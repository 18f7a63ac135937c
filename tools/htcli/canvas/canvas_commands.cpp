// Canvas commands: text runs, matrices, path data and the SVG writer, for outside
// tools to judge.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "canvas/box_blur.h"
#include "canvas/matrix.h"
#include "canvas/meta_canvas.h"
#include "canvas/path.h"
#include "canvas/svg_writer.h"
#include "canvas/test_canvas.h"
#include "canvas/text_runs.h"
#include "command.h"
#include "core/encoding/codepage.h"
#include "core/encoding/text_input.h"
#include "record_script.h"

namespace {

using ht::THtTextRunFlag;

// Puts the canvas layer's results into plain text, or raw pixels for the blur, so that other tools
// can compare them. The helpers turn text runs and numbers into stable words and digits; each
// command checks its argument count first and returns 2 when it is wrong. The text commands
// collect their whole output in a string and write it once at the end. Path and script errors are
// caught, reported on standard error and answered with 1. The recording command needs its canvas
// class and fonts set up before the script runs.
std::string RunKind(const ht::THtTextRun& r, ht::StringView text) {
  const char16_t c = text[size_t(r.Start - 1)];
  // The flags are asked before the character, so a run marked as tab or line break gets that name
  // whatever it starts with. From here on, only the run's first character decides.
  if (r.Flags.contains(THtTextRunFlag::trfTab)) return "tab";
  if (r.Flags.contains(THtTextRunFlag::trfLineBreak)) return "linebreak";
  if (c == u' ') return "space";
  if (c == 0xA0) return "nbsp";
  if (c >= u'0' && c <= u'9') return "number";
  // The ranges take in ideographs, compatibility ideographs and the block from 0x3000 to 0x30FF,
  // which holds CJK punctuation and kana; an ideographic space (0x3000) is therefore "cjk", not
  // "space".
  if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x3000 && c <= 0x30FF))
    return "cjk";
  // Digits and the space were handled above, so what is left of ASCII apart from letters,
  // underscore and apostrophe is "punct": a hyphen is, an apostrophe is not. Characters from 128
  // up that matched nothing before, such as an accented letter, fall through to "word".
  if (c < 128 && !((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'\''))
    return "punct";
  return "word";
}

// Lists the flags in the order of the table, not of the set, so equal sets print equally: a run
// with trfBreakAfter and trfSpace gives "space,break-after". An empty set gives "-", which keeps
// the tab-separated column filled.
std::string RunFlags(const ht::THtTextRun& r) {
  static const std::pair<THtTextRunFlag, const char*> names[] = {
      {THtTextRunFlag::trfSpace, "space"},
      {THtTextRunFlag::trfBlank, "blank"},
      {THtTextRunFlag::trfBreakBefore, "break-before"},
      {THtTextRunFlag::trfBreakAfter, "break-after"},
      {THtTextRunFlag::trfLineBreak, "line-break"},
      {THtTextRunFlag::trfTab, "tab"}};
  std::string out;
  for (const auto& [f, n] : names)
    if (r.Flags.contains(f)) out += (out.empty() ? "" : ",") + std::string(n);
  return out.empty() ? "-" : out;
}

// Values without a case of their own are printed as "rtl", so a new enum value would need its own
// case to be told apart.
const char* BidiName(ht::THtTextRunBidi b) {
  switch (b) {
    case ht::THtTextRunBidi::bdLTR:
      return "ltr";
    case ht::THtTextRunBidi::bdNeutral:
      return "neutral";
    case ht::THtTextRunBidi::bdWeakLRT:
      return "weak-ltr";
    default:
      return "rtl";
  }
}

// Nine significant digits are enough to tell any two different float values apart, and %g drops
// trailing zeros: 0.5 prints as "0.5".
std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

}  // namespace

HTCLI_NAMED_COMMAND(text_runs, "text-runs", "FILE",
                    "split the text of FILE into runs; one run a line: start (1-based, UTF-16), "
                    "count, kind, direction, flags, text") {
  if (args.size() != 1) return 2;
  const ht::String text = ht::DecodeTextBytes(htcli::ReadFileBytes(args[0]));
  ht::THtTextRuns runs;
  ht::TestCanvasClass().SplitString(text, runs);
  std::string out;
  for (int i = 0; i < runs.Count(); ++i) {
    const ht::THtTextRun& r = *runs.GetRun(i);
    // Start counts from 1 while substr counts from 0, hence the subtraction: a run with start 3
    // and count 2 covers the indexes 2 and 3. EscapeLine is applied to the text column alone,
    // after the tabs that separate the fields.
    out += std::to_string(r.Start) + "\t" + std::to_string(r.Count) + "\t" + RunKind(r, text) +
           "\t" + BidiName(r.Bidi) + "\t" + RunFlags(r) + "\t" +
           htcli::EscapeLine(ht::StringView(text).substr(size_t(r.Start - 1), size_t(r.Count)),
                             false) +
           "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(matrix_ops, "matrix-ops", "FILE",
                    "each line of FILE holds two matrices (12 numbers m11 m12 m21 m22 dx dy); "
                    "print A.Multiply(B) and the inverse of A, 12 numbers a line") {
  if (args.size() != 1) return 2;
  std::istringstream in(htcli::ReadFileBytes(args[0]));
  std::string line, out;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    float v[12];
    // Reading stops at the twelfth number or at the first thing that is not a number. A line with
    // fewer than twelve, a blank one included, yields no output line, so output lines need not
    // match input lines by position; further text after the twelfth is ignored.
    int n = 0;
    while (n < 12 && ls >> v[n]) ++n;
    if (n < 12) continue;
    ht::THtMatrixData a = ht::THtMatrixData::Make(v[0], v[1], v[2], v[3], v[4], v[5]);
    const ht::THtMatrixData b = ht::THtMatrixData::Make(v[6], v[7], v[8], v[9], v[10], v[11]);
    // Multiply works in place, so the product is formed in a copy; a must keep its values until
    // then, because Inverse overwrites it next.
    ht::THtMatrixData p = a;
    p.Multiply(b);
    a.Inverse();
    for (int i = 0; i < 6; ++i) out += Num(p.Data[i]) + " ";
    // The six product values each end in a space, and the last value of the inverse ends the line,
    // giving twelve numbers with single spaces between them.
    for (int i = 0; i < 6; ++i) out += Num(a.Data[i]) + (i < 5 ? " " : "\n");
  }
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(path_data, "path-data", "TEXT",
                    "parse SVG path data; print the path records, absolute, one a line") {
  if (args.size() != 1) return 2;
  ht::THtCustomPath path;
  try {
    path.Parse(ht::Utf8ToString(args[0]));
  } catch (const ht::Exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  // Indexed by the number of the record kind, so the order must follow THtPathRecKind; a kind
  // added or moved there needs the same change here.
  static const char* kinds[] = {"M", "L", "C", "arc", "start", "Z", "ellipse", "Q", "polyline"};
  std::string out;
  for (int i = 0; i < path.Count(); ++i) {
    const ht::THtPathRec* r = path.GetRec(i);
    out += kinds[int(r->Kind)];
    // Move and line records keep their coordinates in Point; for the others only the Points list
    // is printed, so a record with no points shows its name alone.
    if (r->Kind == ht::THtPathRecKind::prMoveTo || r->Kind == ht::THtPathRecKind::prLineTo)
      out += " " + Num(r->Point.X) + " " + Num(r->Point.Y);
    for (const ht::TPointF& p : r->Points) out += " " + Num(p.X) + " " + Num(p.Y);
    out += "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(svg_path, "svg-path", "TEXT",
                    "parse SVG path data and write it back through the SVG writer") {
  if (args.size() != 1) return 2;
  ht::THtCustomPath path;
  try {
    path.Parse(ht::Utf8ToString(args[0]));
  } catch (const ht::Exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  // What is printed comes from the parsed records, not from the argument, so spelling differences
  // in the input may vanish.
  htcli::WriteStdout(ht::StringToUtf8(path.AsString()) + "\n");
  return 0;
}

HTCLI_NAMED_COMMAND(svg_text, "svg-text", "TEXT",
                    "write TEXT as an SVG text element and a path element through the SVG writer") {
  if (args.size() != 1) return 2;
  const ht::String t = ht::Utf8ToString(args[0]);
  ht::THtSVGWriter w;
  // Apart from the text, the calls use fixed values, so two runs differ only through TEXT, which
  // also goes to Path below. Fractions such as 10.25 and 1.0005 show how the writer formats
  // numbers.
  w.Text(10.25f, 20, u"middle", t, u"font-size:12px", u"rotate(5)", {});
  w.Rect(0.5f, 0.5f, 10, 10, 0xFF112233, 0x80FFFFFF, 1.5f, u"opacity:.5", 2, 0, {});
  w.Path(t, 0xFF000000, 0, 0);
  w.Line(0, 0, 1.0005f, 2, 0xFF000000, 1);
  htcli::WriteStdout(ht::StringToUtf8(w.AsString()) + "\n");
  return 0;
}

HTCLI_NAMED_COMMAND(record_dump, "record-dump", "SCRIPT",
                    "run the canvas calls of SCRIPT on a recording canvas (test fonts) and print "
                    "its records, one a line. Script lines: paging W_MM H_MM | newpage | endpaging "
                    "| scene X Y W H SCALE | save | restore | translate DX DY | scale SX SY | "
                    "rotate DEG | fillrect X Y W H #COLOR | rect X Y W H #COLOR WIDTH | "
                    "roundrect X Y W H R #COLOR | line X1 Y1 X2 Y2 #COLOR WIDTH | "
                    "ellipse X Y W H #COLOR | path #COLOR DATA | text X Y W H SIZE #COLOR TEXT | "
                    "link X Y W H HREF | check X Y W H | shadow X Y W H BLUR #COLOR; # comments") {
  if (args.size() != 1) return 2;
  // The test class is chosen before the fonts are created, so that the script runs with the test
  // fonts.
  ht::UseTestCanvasClass();
  auto fonts = ht::TestCanvasClass().CreateFontCollection();
  ht::THtMetaCanvas m;
  // The canvas gets a raw pointer; fonts is declared before m and so outlives it.
  m.FontCollection = fonts.get();
  try {
    htcli::RunRecordScript(htcli::ReadFileBytes(args[0]), m, *fonts);
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  std::string out;
  // A paged recording keeps one list per page, printed under a heading counted from 1 (index 0 is
  // "page 1"). Without pages there is a single list, and when there is none the output stays
  // empty.
  if (m.Paged()) {
    for (int32_t i = 0; i < m.PageCount(); ++i)
      out += "page " + std::to_string(i + 1) + "\n" + m.PageMeta(i)->Meta->Dump();
  } else if (m.Meta()) {
    out = m.Meta()->Dump();
  }
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_COMMAND(blur, "WIDTH HEIGHT RADIUS IN OUT",
              "box-blur the raw 32-bit pixels of IN (WIDTH x HEIGHT, rows top first) with "
              "RADIUS and write them to OUT") {
  if (args.size() != 5) return 2;
  const int w = std::stoi(args[0]), h = std::stoi(args[1]), r = std::stoi(args[2]);
  std::string px = htcli::ReadFileBytes(args[3]);
  // The size must match exactly before the buffer is handed on as pixels: 2 x 3 needs 24 bytes.
  // Widening to size_t before multiplying keeps the product out of int range limits.
  if (w <= 0 || h <= 0 || size_t(w) * size_t(h) * 4 != px.size()) {
    std::cerr << "IN must hold WIDTH * HEIGHT * 4 bytes\n";
    return 1;
  }
  // Blurs in place over the full rectangle; rows are packed, so the stride is w * 4 bytes.
  ht::BoxBlur(reinterpret_cast<uint8_t*>(px.data()), w, h, w * 4, {0, 0, w, h}, r);
  std::ofstream(args[4], std::ios::binary).write(px.data(), std::streamsize(px.size()));
  return 0;
}
