// PDF syntax commands: the tokens of a file, one object at an offset as PDF text
// or qpdf-style JSON, and the decoded data of a stream.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "canvas/document_converter.h"
#include "command.h"
#include "core/encoding/base64.h"
#include "pdf/content/pdf_colorspace.h"
#include "pdf/syntax/crypto_library.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_encryption.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_tokenizer.h"
#include "pdf/syntax/pdf_writer.h"

namespace {

using namespace ht;

// Shows PDF syntax from the command line: tokens, single objects, stream data, document facts and
// colours. Commands that take byte offsets put the file into a tokenizer and read objects from it,
// with a TPDFDocument at hand for resolving references; lookups by object number and the document
// summary load the file through the document itself. Objects are then rendered either by the PDF
// writer or as JSON. Results are collected before they are written, so a failure on the way gives
// a message and exit code 1 without partial output, while wrong arguments give 2.
const char* KindName(uint8_t kind) {
  switch (kind) {
    case tkComment: return "comment";
    case tkString: return "string";
    case tkHexString: return "hexstring";
    case tkArrayOpen: return "[";
    case tkArrayClose: return "]";
    case tkName: return "name";
    case tkNumber: return "number";
    case tkDictOpen: return "<<";
    case tkDictClose: return ">>";
    case tkStream: return "stream";
    case tkEndStream: return "endstream";
    case tkNull: return "null";
    case tkObj: return "obj";
    case tkEndObj: return "endobj";
    case tkRef: return "R";
    case tkTrue: return "true";
    case tkFalse: return "false";
    default: return "word";
  }
}

// Two digits a byte, high half first: 0x4F gives "4f". The loop variable is unsigned so that bytes
// from 0x80 up do not index the table with a negative number.
std::string HexLower(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (unsigned char b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

std::string JsonEscape(const std::string& bytes) {
  std::string s = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      s += '\\';
      s += char(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      s += buf;
    } else {
      s += char(c);
    }
  }
  return s + "\"";
}

// Borrows the number format of the PDF writer and adapts it to JSON. The last character is cut
// off, which relies on the writer ending a number with a separator. "-0" becomes "0", and ".5"
// becomes "0.5" because JSON wants a digit before the point.
std::string NumberJson(double v) {
  std::string out;
  THtPDFWriter w(out);
  TPDFNumberObject(nullptr, v).WriteTo(w);
  out.pop_back();
  if (out.size() > 1 && out[0] == '-' && out == "-0") out = "0";
  if (out[0] == '.') out = "0" + out;
  return out;
}

// Returns the digest as raw bytes, 32 for SHA-256; callers turn it into hex for printing.
std::string Sha256(const std::string& bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  CryptoLibrary().digest(bytes.data(), bytes.size(), out, &n, CryptoLibrary().sha256(), nullptr);
  return std::string(reinterpret_cast<char*>(out), n);
}

// qpdf's JSON form of a value: names "/Name", strings "b:" + hex, references "n g R".
std::string ToJson(TPDFObject* o) {
  if (o == nullptr) return "null";
  // The wrapper with object and generation number is left out; only the value inside shows.
  if (auto* io = dynamic_cast<TPDFIndirectObject*>(o)) return ToJson(io->Value.get());
  if (dynamic_cast<TPDFBooleanObject*>(o)) return o->GetText();
  if (auto* n = dynamic_cast<TPDFNameObject*>(o)) return JsonEscape("/" + n->Value);
  if (auto* n = dynamic_cast<TPDFNumberObject*>(o)) return NumberJson(n->Value);
  if (auto* s = dynamic_cast<TPDFStringObject*>(o)) return "\"b:" + HexLower(s->ReadBytes()) + "\"";
  if (auto* s = dynamic_cast<TPDFHexString*>(o)) return "\"b:" + HexLower(s->ReadBytes()) + "\"";
  // References are printed and not followed, so objects that point at each other, such as a page
  // and its parent, cannot make this recurse forever.
  if (auto* r = dynamic_cast<TPDFObjectRef*>(o))
    return "\"" + std::to_string(r->ObjectNumber) + " " + std::to_string(r->Generation) + " R\"";
  if (auto* a = dynamic_cast<TPDFArray*>(o)) {
    std::string s = "[";
    for (size_t i = 0; i < a->Items.size(); ++i) s += (i ? "," : "") + ToJson(a->Items[i].get());
    return s + "]";
  }
  if (auto* d = dynamic_cast<TPDFDictionary*>(o)) {
    std::string s = "{";
    bool first = true;
    for (auto& e : d->Entries) {
      // The first entry of a key wins, as in every lookup.
      bool seen = false;
      // Looks only at the entries before this one: with the keys A, B, A the third entry finds the
      // first and is skipped.
      for (auto& f : d->Entries) {
        if (&f == &e) break;
        if (f.Key == e.Key) seen = true;
      }
      if (seen) continue;
      s += (first ? "" : ",") + JsonEscape("/" + e.Key) + ":" + ToJson(e.Value.get());
      first = false;
    }
    return s + "}";
  }
  // AppendObject cuts the last two braces off this text to insert the data, so the form must go on
  // ending in "}}".
  if (auto* st = dynamic_cast<TPDFStreamObject*>(o))
    return "{\"stream\":{\"dict\":" + ToJson(st->Dictionary.get()) + "}}";
  // Object types not handled above come out as null.
  return "null";
}

// Reads the object that starts at Offset; exits with a message on bad input.
std::unique_ptr<TPDFObject> ObjectAt(TPDFDocument& doc, TPDFTokenizer& t, const std::string& offset) {
  char* end = nullptr;
  const unsigned long long at = std::strtoull(offset.c_str(), &end, 10);
  // Refuses text without digits, trailing characters such as in "12x", and offsets at or past the
  // end of the data.
  if (end == offset.c_str() || *end != 0 || at >= t.DataEnd) throw EHtOfficeException("Offset outside the file");
  // The position is absolute, so one tokenizer can serve many offsets in any order, and the same
  // offset twice.
  t.Position = size_t(at);
  // No token at the offset gives a null result and not an exception; callers have to check for it.
  if (!t.Next()) return nullptr;
  return TPDFObject::ReadObject(t, &doc);
}

// "n g obj", the value, "endobj"; a bare value alone.
void WriteIndirect(THtPDFWriter& w, TPDFObject& o) {
  TPDFObject* v = &o;
  auto* io = dynamic_cast<TPDFIndirectObject*>(v);
  if (io) {
    w.Int(io->ObjectNumber).Int(io->Generation).Name("obj\r\n");
    v = io->Value.get();
  }
  // An indirect object without a value still gets its "obj" and "endobj" lines.
  if (v) v->WriteTo(w);
  if (io) w.Name("\r\nendobj\r\n");
}

// The object written by the writer and read back from those bytes.
std::unique_ptr<TPDFObject> Rewritten(TPDFDocument& doc, TPDFObject& o) {
  std::string bytes;
  THtPDFWriter w(bytes);
  WriteIndirect(w, o);
  // The tokenizer takes over the buffer that w writes into, so w must not be used after this.
  TPDFTokenizer t{std::move(bytes)};
  if (!t.Next()) return nullptr;
  return TPDFObject::ReadObject(t, &doc);
}

// Loads the objects at the offsets into the document, so that references among
// them (a stream's Length) resolve when they are read again.
void LoadAll(TPDFDocument& doc, TPDFTokenizer& t, const std::vector<std::string>& offsets) {
  for (const auto& offset : offsets) {
    // The document takes ownership; offsets that yield no object are skipped.
    if (auto o = ObjectAt(doc, t, offset)) doc.AddObject(std::move(o));
  }
}

// Prints the message and returns the exit code, so a handler can end with "return Fail(e)".
int Fail(const std::exception& e) {
  std::fprintf(stderr, "%s\n", e.what());
  return 1;
}

// Reads the password from the first line of a file (it never appears on a command line).
String PasswordFromFile(const std::string& path) {
  std::string p = htcli::ReadFileBytes(path);
  // Either character ends the line, so a file with CRLF endings leaves no CR in the password.
  // Without a line end the whole file counts.
  const size_t eol = p.find_first_of("\r\n");
  if (eol != std::string::npos) p.resize(eol);
  return Utf8ToString(p);
}

// One object of pdf-object's output: a JSON line (with a stream's decoded data
// when Data), else its PDF text; "null" for none.
void AppendObject(std::string& out, TPDFObject* o, bool json, bool data) {
  if (json) {
    std::string line = ToJson(o);
    // Resolving first gets from the indirect object to the stream inside it; for other objects the
    // cast gives null and the line stays as it is.
    auto* st = data ? dynamic_cast<TPDFStreamObject*>(ResolvePDFObject(o)) : nullptr;
    // Reopens the stream object: {"stream":{"dict":{...}}} loses its last two braces, gets the
    // data member, and is closed again.
    if (st) line = line.substr(0, line.size() - 2) + ",\"data\":\"" + StringToUtf8(BytesToBase64NoWrap(std::string_view(st->GetData()))) + "\"}}";
    out += line + "\n";
  } else if (o) {
    THtPDFWriter w(out);
    WriteIndirect(w, *o);
  } else {
    out += "null\n";
  }
}

// pdf-object FILE --number N... [--json] [--data] [--password-file F]: objects by
// number through the file's cross-reference data; --data adds a stream's decoded
// bytes (base64) to its JSON.
int ObjectByNumber(const htcli::Args& args) {
  std::vector<int32_t> numbers;
  bool json = false, data = false;
  std::string passwordFile;
  // Starts at 2, since args[0] is the file and args[1] is "--number".
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--json") json = true;
    else if (args[i] == "--data") data = true;
    else if (args[i] == "--password-file" && i + 1 < args.size()) passwordFile = args[++i];
    else numbers.push_back(int32_t(std::strtol(args[i].c_str(), nullptr, 10)));
  }
  // Several objects are allowed only as JSON, where each one has its own line.
  if (numbers.empty() || (numbers.size() > 1 && !json)) return 2;
  try {
    TPDFDocument doc;
    // The password has to be in place before the file is loaded.
    if (!passwordFile.empty()) doc.Password = PasswordFromFile(passwordFile);
    doc.LoadFromFile(args[0]);
    std::string out;
    for (int32_t n : numbers) AppendObject(out, doc.GetObject(n), json, data);
    htcli::WriteStdout(out);
    return 0;
  } catch (const std::exception& e) {
    return Fail(e);
  }
}

}  // namespace

HTCLI_NAMED_COMMAND(pdf_tokens, "pdf-tokens", "FILE",
                    "print the PDF tokens of FILE, one a line: kind and value (strings in hex)") {
  if (args.size() != 1) return 2;
  try {
    TPDFTokenizer t{htcli::ReadFileBytes(args[0])};
    std::string out;
    // Each round prints one token. Strings appear in hex, names and numbers as JSON values, and
    // comments and unknown words as their escaped source text; for the other kinds the name says
    // it all.
    while (t.Next()) {
      TPDFToken& tok = t.Current();
      out += KindName(tok.Kind);
      switch (tok.Kind) {
        case tkString:
        case tkHexString: out += " " + HexLower(tok.Bytes); break;
        case tkName: out += " " + JsonEscape(tok.Text); break;
        case tkNumber: out += " " + NumberJson(tok.Real); break;
        case tkComment:
        case tkWord: out += " " + JsonEscape(std::string(t.RawText(tok))); break;
        default: break;
      }
      out += "\n";
      // The count is reset after the token has been printed; tok is a reference handed out by the
      // tokenizer and is not used beyond this point in the round.
      t.TokenCount = 0;
    }
    htcli::WriteStdout(out);
    return 0;
  } catch (const std::exception& e) {
    return Fail(e);
  }
}

HTCLI_NAMED_COMMAND(pdf_object, "pdf-object", "FILE (OFFSET... [--rewrite] | --number N... [--data] [--password-file F]) [--json]",
                    "read the object at each byte OFFSET of FILE (or the object numbered N, through the file's "
                    "cross-reference data) and write it as PDF text (or qpdf-style JSON, one line each); --rewrite "
                    "writes it and reads it back first; --data adds a stream's decoded bytes to its JSON") {
  std::vector<std::string> offsets;
  bool json = false, rewrite = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--json") json = true;
    else if (args[i] == "--rewrite") rewrite = true;
    else offsets.push_back(args[i]);
  }
  // The loop above has also put "--number" and its operands into offsets; that list is dropped
  // here, as ObjectByNumber parses the arguments again.
  if (args.size() > 2 && args[1] == "--number") return ObjectByNumber(args);
  if (args.empty() || offsets.empty() || (offsets.size() > 1 && !json)) return 2;
  try {
    TPDFDocument doc;
    TPDFTokenizer t{htcli::ReadFileBytes(args[0])};
    // With several offsets, all objects are loaded in a first pass, so that one may refer to
    // another listed later. The loop below then reads each of them again for output.
    if (offsets.size() > 1) LoadAll(doc, t, offsets);
    std::string out;
    for (const auto& offset : offsets) {
      auto o = ObjectAt(doc, t, offset);
      // The object read back replaces the first one, so the output shows what survives a round
      // trip through the writer.
      if (rewrite && o) o = Rewritten(doc, *o);
      AppendObject(out, o.get(), json, false);
    }
    htcli::WriteStdout(out);
    return 0;
  } catch (const std::exception& e) {
    return Fail(e);
  }
}

HTCLI_NAMED_COMMAND(pdf_copy, "pdf-copy", "FILE OUT OFFSET...",
                    "write the objects at the byte OFFSETs of FILE into the PDF file OUT, with a cross-reference table "
                    "and a trailer naming the object of /Type /Catalog") {
  if (args.size() < 3) return 2;
  try {
    TPDFDocument doc;
    TPDFTokenizer t{htcli::ReadFileBytes(args[0])};
    const std::vector<std::string> offsets(args.begin() + 2, args.end());
    // As in pdf-object, everything is loaded before anything is written, so the order of the
    // offsets does not matter for references.
    LoadAll(doc, t, offsets);
    std::string out;
    THtPDFWriter w(out);
    w.WriteHeader();
    // Stays 0 when no object is a catalog; with several, the last one named wins.
    int32_t catalog = 0;
    for (const auto& offset : offsets) {
      auto o = ObjectAt(doc, t, offset);
      auto* io = dynamic_cast<TPDFIndirectObject*>(o.get());
      // A bare value has no object number to put into the cross-reference table, so it ends the
      // command just as a missing object does.
      if (io == nullptr) throw EHtOfficeException("No object at " + offset);
      if (auto* d = dynamic_cast<TPDFDictionary*>(io->Value.get()); d && d->GetString("Type") == "Catalog")
        catalog = io->ObjectNumber;
      // The size of out is the byte at which the object will start, so the entry must be made
      // before WriteIndirect appends to it.
      w.AddXRef(io->ObjectNumber, io->Generation, int64_t(out.size()));
      WriteIndirect(w, *io);
    }
    w.WriteTrailer(catalog);
    // OUT is opened, and so emptied, only now: a bad offset throws earlier and leaves an existing
    // file as it was.
    std::ofstream f(args[1], std::ios::binary | std::ios::trunc);
    f.write(out.data(), std::streamsize(out.size()));
    // One test covers both a failed open and a failed write, since either leaves the stream in a
    // failed state.
    if (!f) throw EHtOfficeException("Cannot write " + args[1]);
    return 0;
  } catch (const std::exception& e) {
    return Fail(e);
  }
}

HTCLI_NAMED_COMMAND(pdf_filter, "pdf-filter", "FILE OFFSET",
                    "write the decoded data of the stream object at byte OFFSET of FILE") {
  if (args.size() != 2) return 2;
  try {
    TPDFDocument doc;
    TPDFTokenizer t{htcli::ReadFileBytes(args[0])};
    auto o = ObjectAt(doc, t, args[1]);
    TPDFObject* v = o.get();
    // The offset may point at a numbered object or at a bare value, so the wrapper is taken off
    // when there is one.
    if (auto* io = dynamic_cast<TPDFIndirectObject*>(v)) v = io->Value.get();
    auto* s = dynamic_cast<TPDFStreamObject*>(v);
    // Also reached when there was no object at all, because a cast of null gives null.
    if (s == nullptr) {
      std::fprintf(stderr, "No stream at %s\n", args[1].c_str());
      return 1;
    }
    // The bytes go out as they are, with no line end added.
    htcli::WriteStdout(s->GetData());
    return 0;
  } catch (const std::exception& e) {
    return Fail(e);
  }
}

HTCLI_NAMED_COMMAND(pdf_info, "pdf-info", "FILE [--password-file F]",
                    "open FILE through its cross-reference data and print its pages (index and object number), "
                    "title and encryption (V, R and the SHA-256 of the file key; the key itself is never shown)") {
  if (args.size() != 1 && !(args.size() == 3 && args[1] == "--password-file")) return 2;
  try {
    TPDFDocument doc;
    // Must come before LoadFromFile, as in ObjectByNumber.
    if (args.size() == 3) doc.Password = PasswordFromFile(args[2]);
    doc.LoadFromFile(args[0]);
    std::string out = "pages " + std::to_string(doc.PageCount()) + "\n";
    // Page indices count from 0 here, beside the number of the page's dictionary object.
    for (int32_t i = 0; i < doc.PageCount(); ++i)
      out += "page " + std::to_string(i) + " " + std::to_string(doc.GetPage(i)->Dictionary->ObjectNumber) + "\n";
    out += "title " + htcli::QuoteAscii(doc.Title) + "\n";
    if (doc.Encryption) {
      out += "V " + std::to_string(doc.Encryption->V) + "\nR " + std::to_string(doc.Encryption->R) + "\n";
      // The digest lets two keys be compared without printing either of them.
      out += "key-sha256 " + HexLower(Sha256(doc.Encryption->Key())) + "\n";
    }
    htcli::WriteStdout(out);
    return 0;
  } catch (const std::exception& e) {
    return Fail(e);
  }
}

HTCLI_NAMED_COMMAND(pdf_color, "pdf-color", "SPACE C...",
                    "convert the components C (0..1; an Indexed space's index / 255) through the colour space written "
                    "as PDF text in SPACE (a name or an array, then the indirect objects its references name) and print "
                    "the colour as #rrggbb") {
  if (args.size() < 2) return 2;
  try {
    TPDFDocument doc;
    auto object = doc.ReadText(args[0]);
    auto space = doc.CreateColorSpace(object.get(), 1);
    // Components not given stay 0, and arguments after the fourth are ignored.
    std::array<double, 4> values{};
    // The colour space is given values scaled to 0..255, so 0.5 becomes 127.5. For an Indexed
    // space this turns index / 255 back into the index: 3 / 255 arrives as about 3.
    for (size_t i = 1; i < args.size() && i <= 4; ++i) values[i - 1] = std::strtod(args[i].c_str(), nullptr) * 255;
    const uint32_t c = space->ColorFromFloats(values);
    char buf[16];
    // The top byte is shown only when it is not 255, as two more digits at the end: 0x80FF0000
    // prints #ff000080, and 0xFFFF0000 prints #ff0000.
    if ((c >> 24) == 255) std::snprintf(buf, sizeof buf, "#%06x\n", c & 0xFFFFFF);
    else std::snprintf(buf, sizeof buf, "#%06x%02x\n", c & 0xFFFFFF, c >> 24);
    htcli::WriteStdout(buf);
    return 0;
  } catch (const std::exception& e) {
    return Fail(e);
  }
}
