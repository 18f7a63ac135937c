// PostScript commands: the tokens of a program, the stack a program leaves, calculator
// functions, and the parts of a Type 1 font program, as text for comparing with
// Ghostscript and fontTools.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "command.h"
#include "core/base/string.h"
#include "fonts/ps_function.h"
#include "fonts/ps_interpreter.h"
#include "fonts/ps_tokenizer.h"
#include "fonts/type1_reader.h"

namespace {

using htcli::Args;

// Runs the PostScript tokenizer, the interpreter, the calculator functions and the Type 1 readers
// on a file or on text from the command line and prints what they produce. Program fetches the
// input of ps-tokens and ps-run, and Describe turns a value from the interpreter into one
// printable word with the help of Number, Hex and Bytes. type1-dump can read a font by two routes,
// the interpreter or the direct reader, and prints encodings, glyphs and subroutines in the same
// line format for both, so the two outputs can be compared.
const char* kTokenKinds[] = {"ptComment",   "ptString", "ptHexString", "ptArrayBegin", "ptArrayEnd",
                             "ptName",      "ptNumber", "ptDictBegin", "ptDictEnd",    "ptStream",
                             "ptEndStream", "ptNull",   "ptTab",       "ptEndOfLine",  "ptObj",
                             "ptEndObj",    "ptRef",    "ptTrue",      "ptFalse",      "ptOperator",
                             "ptProcBegin", "ptProcEnd"};

ht::TBytes FileBytes(const std::string& path) {
  const std::string raw = htcli::ReadFileBytes(path);
  return ht::TBytes(raw.begin(), raw.end());
}

std::string Hex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  s.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}
std::string Hex(const ht::TBytes& b) {
  return Hex(b.data(), b.size());
}

// Nine significant digits without trailing zeros: 3 prints as 3, a third as 0.333333333 and ten
// thousand million as 1e+10. Differences in later digits vanish in the rounding.
std::string Number(double x) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", x);
  return buf;
}

// Each byte becomes one UTF-16 unit of the same value, so 0xE9 is quoted as U+00E9; no text
// encoding is applied.
std::string Bytes(const ht::TBytes& b) {
  return htcli::QuoteAscii(ht::String(b.begin(), b.end()));
}

// A value as one word: numbers, /names, (strings) as quoted text, operators as
// --name--, arrays and procedures with their elements.
std::string Describe(const ht::TPSStackItem& v, int depth = 0) {
  using K = ht::TPSItemKind;
  // Writes the elements between the given brackets, calling Describe for each. A PostScript array
  // can contain itself, so the depth is bounded: levels 0 to 8 are written out and level 9 appears
  // as "...".
  auto elements = [&](const char* open, const char* close) {
    std::string s = open;
    if (depth > 8) return s + "..." + close;
    // The elements are either in an array object or in the item's own Elements; the object is
    // asked first. With neither, only the brackets appear.
    if (auto* a = dynamic_cast<ht::TPSArray*>(v.Object)) {
      for (size_t i = 0; i < a->Elements.size(); ++i)
        s += (i ? " " : "") + Describe(a->Elements[i], depth + 1);
    } else if (v.Elements) {
      for (size_t i = 0; i < v.Elements->size(); ++i)
        s += (i ? " " : "") + Describe((*v.Elements)[i], depth + 1);
    }
    return s + close;
  };
  switch (v.Kind) {
    case K::pkNumber:
      return Number(v.Number);
    case K::pkString:
      // A string held as an object prints as "string:" and hex, so binary data such as a glyph
      // program stays exact. Only a string without that object prints as quoted text.
      if (auto* s = dynamic_cast<ht::TPSString*>(v.Object)) return "string:" + Hex(s->Data);
      return Bytes(v.GetData());
    case K::pkName:
      return "/" + ht::StringToUtf8(v.GetName());
    case K::pkOperator:
      return "--" + ht::StringToUtf8(v.GetName()) + "--";
    case K::pkArray:
      return elements("[", "]");
    case K::pkProc:
      return elements("{", "}");
    case K::pkDict:
      return "-dict-";
    case K::pkFile:
      return "-file-";
    case K::pkMark:
      return "-mark-";
    case K::pkArrayMark:
      return "-[-";
    case K::pkProcMark:
      return "-{-";
  }
  // Reached only for a kind that has no case above.
  return "?";
}

// The program text of an argument: a file name or, with "-e", the text itself.
ht::TBytes Program(const Args& args, size_t& next) {
  // args[0] is read without a check, so callers must rule out an empty list first. A lone "-e"
  // with no text after it is taken as a file name.
  if (args[0] == "-e" && args.size() > 1) {
    next = 2;
    return ht::TBytes(args[1].begin(), args[1].end());
  }
  next = 1;
  return FileBytes(args[0]);
}

}  // namespace

HTCLI_NAMED_COMMAND(ps_tokens, "ps-tokens", "FILE | -e TEXT",
                    "the PostScript tokens of FILE: kind, text in quotes, data in hex, number") {
  if (args.empty()) return 2;
  size_t next = 0;
  const ht::TBytes program = Program(args, next);
  ht::TPSTokenizer t(program);
  std::string out;
  // The tokenizer keeps the current token in its Token member, so k is good only until the next
  // call of NextToken.
  while (t.NextToken(false)) {
    const ht::TPSToken& k = t.Token;
    // The kind serves as index into kTokenKinds, so that table must list the names in the order of
    // the enumeration. A kind added without a name there would shift the names or read past the
    // end.
    out += kTokenKinds[size_t(k.Kind)];
    // All fields are printed for each kind of token. One without data leaves two spaces in a row
    // where the hex would be.
    out += " " + htcli::QuoteAscii(k.Text) + " " + Hex(k.Data) + " " + Number(k.Number) + "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(ps_run, "ps-run", "FILE | -e TEXT",
                    "run a PostScript program and print the stack it leaves, top first") {
  if (args.empty()) return 2;
  size_t next = 0;
  const ht::TBytes program = Program(args, next);
  ht::TPSProcessor p(program);
  p.Execute();
  std::string out;
  // Counts down from Count - 1 to 0 and does nothing on an empty stack. The program "1 2 add 5"
  // prints 5 and then 3.
  for (int32_t i = p.Stack.Count; i-- > 0;) out += Describe(p.Stack.Items()[i]) + "\n";
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(ps_function, "ps-function", "PROGRAM X...",
                    "evaluate a calculator function on the inputs; print its results") {
  if (args.empty()) return 2;
  ht::TPSFunction f(ht::TBytes(args[0].begin(), args[0].end()));
  std::vector<double> in;
  // stod throws on an argument that doesn't start with a number; nothing here catches it, so the
  // exception leaves the command.
  for (size_t i = 1; i < args.size(); ++i) in.push_back(std::stod(args[i]));
  const std::vector<double> out = f.Evaluate(in);
  std::string line;
  // The results share one line; a function without results prints an empty line.
  for (size_t i = 0; i < out.size(); ++i) line += (i ? " " : "") + Number(out[i]);
  htcli::WriteStdout(line + "\n");
  return 0;
}

namespace {

// The direct reader's parts in type1-dump's form (other subroutines as their number).
std::string DumpParts(const ht::TType1Parts& p) {
  std::string out = "EncodingName " + ht::StringToUtf8(p.EncodingName) + "\n";
  // The slot number is the character code, and a slot without a name prints as "null": slot 65
  // with the name A gives "Encoding 65 /A".
  if (p.Encoding)
    for (size_t i = 0; i < p.Encoding->size(); ++i)
      out += "Encoding " + std::to_string(i) + " " +
             ((*p.Encoding)[i].empty() ? "null" : "/" + ht::StringToUtf8((*p.Encoding)[i])) + "\n";
  // The map sorts the glyphs by their UTF-8 names, the order that the sort in the interpreter's
  // route also gives, so both dumps list them alike. If two names become equal, the later program
  // replaces the earlier.
  std::map<std::string, std::string> glyphs;
  for (const auto& [name, cs] : p.CharStrings)
    glyphs.insert_or_assign(ht::StringToUtf8(name), Hex(cs.data(), cs.size()));
  for (const auto& [name, hex] : glyphs) out += "glyph " + name + " " + hex + "\n";
  for (size_t i = 0; i < p.Subrs.size(); ++i)
    out += "subr " + std::to_string(i) + " " + Hex(p.Subrs[i].data(), p.Subrs[i].size()) + "\n";
  if (!p.OtherSubrs.empty()) out += "othersubrs " + std::to_string(p.OtherSubrs.size()) + "\n";
  return out;
}

}  // namespace

HTCLI_NAMED_COMMAND(type1_dump, "type1-dump", "[--direct] FILE",
                    "the encoding, glyph programs and subroutines of a Type 1 font program "
                    "(.pfb segment headers are taken out), decrypted, in hex; --direct: as the "
                    "direct reader reads them (\"interpreted\" for a program it leaves to the "
                    "interpreter)") {
  // The option counts only as the first of two arguments. A single "--direct" falls through and is
  // taken as a file name.
  if (args.size() == 2 && args[0] == "--direct") {
    ht::TType1Parts parts;
    // False means that the direct reader leaves this font to the interpreter. That is a result to
    // report and no error, hence the 0.
    if (!ht::ReadType1Parts(ht::StripPfbSegments(FileBytes(args[1])), parts)) {
      htcli::WriteStdout("interpreted\n");
      return 0;
    }
    htcli::WriteStdout(DumpParts(parts));
    return 0;
  }
  if (args.size() != 1) return 2;
  ht::TPSProcessor p(ht::StripPfbSegments(FileBytes(args[0])));
  // The encoding, glyph and subroutine members read below are filled by running the font program,
  // so this must come first.
  p.LoadFont();
  std::string out = "EncodingName " + ht::StringToUtf8(p.EncodingName) + "\n";
  if (p.Encoding)
    for (size_t i = 0; i < p.Encoding->Elements.size(); ++i)
      out += "Encoding " + std::to_string(i) + " " + Describe(p.Encoding->Elements[i]) + "\n";
  if (p.CharStrings) {
    std::vector<std::pair<std::string, std::string>> glyphs;
    for (ht::TPSDictionaryItem* e : p.CharStrings->Entries()) {
      // The cast gives null when the value isn't a string object, and the entry is then described
      // and not dumped in hex.
      auto* s = dynamic_cast<ht::TPSString*>(e->Value.Object);
      glyphs.emplace_back(ht::StringToUtf8(e->Key), s ? Hex(s->Data) : Describe(e->Value));
    }
    // Sorted by name so the output doesn't depend on the order in which the dictionary returns its
    // entries.
    std::sort(glyphs.begin(), glyphs.end());
    for (const auto& [name, hex] : glyphs) out += "glyph " + name + " " + hex + "\n";
  }
  // Both arrays take the same loop; a null one is skipped. The index is the number by which glyph
  // programs call a subroutine. OtherSubrs are usually procedures, not strings, so they come out
  // through Describe in braces.
  for (auto [label, a] : {std::pair{"subr", p.Subrs}, std::pair{"othersubr", p.OtherSubrs}})
    if (a)
      for (size_t i = 0; i < a->Elements.size(); ++i) {
        auto* s = dynamic_cast<ht::TPSString*>(a->Elements[i].Object);
        out += std::string(label) + " " + std::to_string(i) + " " +
               (s ? Hex(s->Data) : Describe(a->Elements[i])) + "\n";
      }
  htcli::WriteStdout(out);
  return 0;
}
