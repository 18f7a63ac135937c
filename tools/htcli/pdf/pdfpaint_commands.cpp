// PDF text and font commands: the plain text of a file (text mode), the fonts its
// pages use with their kind, embedding and maps, and the records of one CMap stream.
#include <cstdio>
#include <set>
#include <string>

#include "command.h"
#include "core/base/string.h"
#include "pdf/content/pdf_cmap.h"
#include "pdf/content/pdf_fonts.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_page.h"
#include "pdf/writer/pdf_cmap_writer.h"
#include "pdf_page_faults.h"

namespace {

using namespace ht;

// The default also takes in kinds not listed here, so a new font kind shows as TrueType until it
// gets a case.
const char* KindName(uint8_t Kind) {
  switch (Kind) {
    case pfkType0:
      return "Type0";
    case pfkType1:
      return "Type1";
    case pfkType3:
      return "Type3";
    case pfkCIDType0:
      return "CIDFontType0";
    case pfkCIDType2:
      return "CIDFontType2";
    default:
      return "TrueType";
  }
}

// Pads to four digits but does not cut longer values: 0x41 gives "0041" and 0x1F600 gives "1F600".
// A 32-bit value needs at most 8 digits, so the buffer has room.
std::string Hex(uint32_t V) {
  char b[16];
  std::snprintf(b, sizeof b, "%04X", V);
  return b;
}

}  // namespace

HTCLI_NAMED_COMMAND(pdf_text, "pdf-text", "FILE",
                    "print the plain text of a PDF file (text mode), a line a text line; a page "
                    "past its budget keeps what it drew, is named on stderr and the exit status "
                    "is 3") {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: htcli pdf-text FILE\n");
    return 2;
  }
  TPDFDocument doc;
  htcli::TPDFPageFaults faults;
  // Watching starts before the load, so a page that passes its budget at any later point is noted
  // instead of stopping the command.
  faults.Watch(doc);
  doc.LoadFromBytes(htcli::ReadFileBytes(args[0]));
  // Set before AsText, which does the conversion.
  doc.SetTextMode(true);
  String text = doc.AsText();
  // Carriage returns become line feeds, and a last line without an end gets one. An empty text
  // stays empty and prints no blank line.
  for (Char& c : text)
    if (c == u'\r') c = u'\n';
  if (!text.empty() && text.back() != u'\n') text += u'\n';
  htcli::WriteStdout(StringToUtf8(text));
  // Comes after the output, so the text that could be drawn is already written when the status
  // turns to 3.
  return faults.Report("pdf-text");
}

HTCLI_NAMED_COMMAND(pdf_fonts, "pdf-fonts", "FILE",
                    "print the fonts of a PDF file's pages: object, BaseFont, kind, embedded, "
                    "ToUnicode, mapping mode, family and style, a line each") {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: htcli pdf-fonts FILE\n");
    return 2;
  }
  TPDFDocument doc;
  doc.LoadFromBytes(htcli::ReadFileBytes(args[0]));
  // Font dictionaries already listed, by address. A font shared by several pages is printed once,
  // at the first page that uses it.
  std::set<TPDFDictionary*> seen;
  std::string out;
  for (int32_t i = 0; i < doc.PageCount(); ++i) {
    // A page without resources or without a Font dictionary adds no lines; the loop moves on to
    // the next page.
    TPDFDictionary* res = doc.GetPage(i)->Resources();
    auto* fonts = res ? dynamic_cast<TPDFDictionary*>(res->GetValue("Font")) : nullptr;
    if (fonts == nullptr) continue;
    for (int k = 0; k < fonts->Count(); ++k) {
      auto* d = dynamic_cast<TPDFDictionary*>(fonts->GetValue(fonts->Entry(k).Key));
      if (d == nullptr || !seen.insert(d).second) continue;
      // Each font has its own try, so one that cannot be loaded gives a short error line and the
      // others are still listed.
      try {
        TPDFFont* f = doc.LoadFont(d);
        if (f == nullptr) continue;
        std::string style;
        if (f->Style.contains(THtFontStyle::hfsBold)) style += "bold ";
        if (f->Style.contains(THtFontStyle::hfsItalic)) style += "italic ";
        // Every style word carries a trailing blank, and the last one is cut off: "bold italic "
        // becomes "bold italic". The fallback word also guarantees that pop_back never meets an
        // empty string.
        if (style.empty()) style = "regular ";
        style.pop_back();
        // Absent features print "-" instead of nothing, which keeps eight tab-separated columns on
        // each regular line. An error line has three.
        out += std::to_string(d->ObjectNumber) + "\t" + f->BaseFont + "\t" + KindName(f->Kind) +
               "\t" + (f->HasFontProgram() ? "emb" : "-") + "\t" +
               (d->GetValue("ToUnicode") ? "uni" : "-") + "\t" + std::to_string(f->Mapping) +
               "\t" + StringToUtf8(f->FontName) + "\t" + style + "\n";
      } catch (const std::exception& e) {
        out += std::to_string(d->ObjectNumber) + "\terror\t" + e.what() + "\n";
      }
    }
  }
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(pdf_cmap_stream, "pdf-cmap-stream", "FILE N [--write]",
                    "print the records of the CMap stream object N (start, end, value, text), "
                    "or with --write the map written back as a ToUnicode program") {
  if (args.size() != 2 && !(args.size() == 3 && args[2] == "--write")) {
    std::fprintf(stderr, "usage: htcli pdf-cmap-stream FILE N [--write]\n");
    return 2;
  }
  TPDFDocument doc;
  doc.LoadFromBytes(htcli::ReadFileBytes(args[0]));
  int32_t n = 0;
  if (!TryStrToInt(Utf8ToString(args[1]), n)) {
    std::fprintf(stderr, "htcli: not an object number: %s\n", args[1].c_str());
    return 2;
  }
  // Both a null result and an object of another type come out of the cast as null, so one message
  // covers them.
  auto* s = dynamic_cast<TPDFStreamObject*>(ResolvePDFObject(doc.GetObject(n)));
  if (s == nullptr) {
    std::fprintf(stderr, "htcli: object %d is no stream\n", n);
    return 1;
  }
  // The map is not freed here; the command only reads through the pointer while doc is alive.
  TPDFCMap* map = StreamCMap(*s);
  std::string out;
  // The argument check admits a third argument only as --write. The program text is collected in
  // out like the listing, so both forms leave through the same WriteStdout.
  if (args.size() == 3) {
    THtPDFWriter w(out);
    WriteToUnicodeCMap(*map, w);
    out += "\n";
  } else {
    // The code space width heads the listing. Each record after it has four columns: a range 0x41
    // to 0x5A with base 0x61 starts "0041", "005A", "0061", followed by its text.
    out = "codespace " + std::to_string(map->CodeSpaceBytes) + "\n";
    for (const THtCMapRec& r : map->List())
      out += Hex(r.CStart) + "\t" + Hex(r.CEnd) + "\t" + Hex(r.CBase) + "\t" +
             htcli::EscapeLine(r.Ligature, false) + "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}
