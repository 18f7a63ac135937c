/*
 * Extracts the main text of a binary Word file and turns it into plain HTML paragraphs. Parse
 * works in two passes: the first follows the piece table from the table stream back into the
 * WordDocument stream and joins the pieces into one string, the second walks that string, drops
 * field codes and writes paragraphs to Builder. U16 and U32 do the multi-byte reads and throw on
 * short data, so a truncated file ends in an exception.
 */
#include "office/binary/word_document.h"

#include "core/encoding/codepage.h"
#include "core/html/html_encode.h"
#include "office/base/compound_file.h"

namespace ht {

namespace {

[[noreturn]] void Bad() {
  throw EHtOfficeException(u"Office container file is corrupted");
}

// The size test subtracts instead of adding, so a huge offset cannot wrap round and pass. Low byte
// first: EC A5 reads as 0xA5EC.
uint16_t U16(std::string_view d, size_t at) {
  if (at > d.size() || d.size() - at < 2) Bad();
  return uint16_t(uint8_t(d[at]) | (uint8_t(d[at + 1]) << 8));
}
uint32_t U32(std::string_view d, size_t at) {
  return uint32_t(U16(d, at)) | (uint32_t(U16(d, at + 2)) << 16);
}

}  // namespace

const TOfficeDocumentClass& TWordDocument::Class() {
  static const TOfficeDocumentClass c{"TWordDocument",
                                      [] { return std::make_unique<TWordDocument>(); },
                                      /*SupportsTextOnly=*/true, /*PagedMedia=*/false};
  return c;
}

void TWordDocument::Parse() {
  THtOfficeBinaryDocument::Parse();
  const int32_t main = Container()->IndexOf(u"WordDocument");
  if (main < 0) throw EHtOfficeException(u"Unsupported Word file: no WordDocument stream");
  const std::string wd = Container()->ReadStream(main);
  if (U16(wd, 0) != 0xA5EC) throw EHtOfficeException(u"Unsupported Word version");
  const uint16_t flags = U16(wd, 0x0A);
  // Tested before the table stream is looked up, so an encrypted file gets its own exception and
  // not the one for corruption.
  if (flags & 0x0100) throw EHtOfficeFileEncrypted(u"The file is encrypted");
  const int32_t tableIndex = Container()->IndexOf((flags & 0x0200) ? u"1Table" : u"0Table");
  if (tableIndex < 0) Bad();
  const std::string table = Container()->ReadStream(tableIndex);
  const uint32_t ccpText = U32(wd, 0x4C);
  const uint32_t fcClx = U32(wd, 0x1A2), lcbClx = U32(wd, 0x1A6);
  if (fcClx > table.size() || lcbClx > table.size() - fcClx) Bad();
  const std::string_view clx(table.data() + fcClx, lcbClx);

  // Skip the property modifiers to the piece table.
  size_t at = 0;
  while (at < clx.size() && clx[at] == 0x01) at += 3 + U16(clx, at + 1);
  if (at >= clx.size() || clx[at] != 0x02) Bad();
  const uint32_t lcb = U32(clx, at + 1);
  // The subtraction cannot wrap: U32 has just read four bytes at at + 1, so at least at + 5 bytes
  // exist.
  if (lcb > clx.size() - at - 5 || lcb < 4) Bad();
  const std::string_view plc = clx.substr(at + 5, lcb);
  // n pieces take n + 1 positions of 4 bytes and n descriptors of 8, so 12n + 4 bytes: 28 bytes
  // hold 2 pieces.
  const size_t pieces = (plc.size() - 4) / 12;

  String text;
  for (size_t i = 0; i < pieces && text.size() < ccpText; ++i) {
    const uint32_t cp0 = U32(plc, 4 * i), cp1 = U32(plc, 4 * (i + 1));
    if (cp1 < cp0) Bad();
    const uint32_t count = std::min<uint32_t>(cp1 - cp0, ccpText - uint32_t(text.size()));
    const uint32_t fcRaw = U32(plc, 4 * (pieces + 1) + 8 * i + 2);
    // Bit 30 marks one byte per character, with the offset stored doubled: 0x40000800 starts at
    // byte 0x400.
    const bool compressed = (fcRaw & 0x40000000) != 0;
    const uint32_t fc = fcRaw & 0x3FFFFFFF;
    const uint64_t start = compressed ? fc / 2 : fc;
    const uint64_t bytes = uint64_t(count) * (compressed ? 1 : 2);
    if (start > wd.size() || bytes > wd.size() - start) Bad();
    if (compressed) {
      text += DecodeCodePage(std::string_view(wd.data() + start, size_t(bytes)), 1252);
    } else {
      for (uint32_t k = 0; k < count; ++k) text += char16_t(U16(wd, size_t(start + 2 * k)));
    }
  }
  text_ = text;

  // Paragraphs; of a field only its result is shown.
  TFastString& out = Builder();
  String para;
  int fieldDepth = 0;
  // Fields nest, so this is a stack. A character is hidden while one of the open fields is still
  // in its code part, even if the innermost already shows its result.
  std::vector<bool> inCode;  // per open field: still in its code part
  int32_t items = 0;
  auto flush = [&]() {
    if (items >= MaxItems) return;
    out.Add(u"<p>").Add(HTMLEncode(para)).Add(u"</p>");
    ++items;
    para.clear();
  };
  out.Add(u"<div class=\"docbody part\">");
  for (char16_t c : text) {
    switch (c) {
      case 0x13:
        inCode.push_back(true), ++fieldDepth;
        continue;
      case 0x14:
        if (!inCode.empty()) inCode.back() = false;
        continue;
      case 0x15:
        if (!inCode.empty()) inCode.pop_back(), --fieldDepth;
        continue;
      default:
        break;
    }
    bool hidden = false;
    for (bool b : inCode) hidden = hidden || b;
    if (hidden) continue;
    switch (c) {
      case 0x0D:
      case 0x07:
      case 0x0C:
        flush();
        break;
      case 0x0B:
        para += u'\n';
        break;
      case 0x09:
        para += u'\t';
        break;
      case 0x1E:
        para += u'-';
        break;
      case 0xA0:
        para += u'\u00A0';
        break;
      default:
        if (c >= 0x20) para += c;
        break;
    }
  }
  // Text without a closing mark still becomes a paragraph.
  if (!para.empty()) flush();
  out.Add(u"</div>");
}

}  // namespace ht
