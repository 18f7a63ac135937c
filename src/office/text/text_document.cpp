/*
 * Decodes text sources and writes them as HTML, either as plain text or as CSV tables. Markdown
 * and HTML sources are decoded whole, while TTextDocument reads in chunks: ReadChunk fetches
 * bytes, and DecodeChunk appends whole characters to FText and advances FStreamPos by what it
 * used, so that a cut character is read again. The CSV reader uses FText as a sliding window with
 * FCur as its cursor, and Refill discards what has been read. Parse has to come first, as it sets
 * the stream position and loads the first chunk.
 */
#include "office/text/text_document.h"

#include <algorithm>

#include "core/encoding/codepage.h"
#include "core/encoding/text_input.h"
#include "core/html/html_encode.h"

namespace ht {

// --- decoding ---------------------------------------------------------------------

TDocumentEncoding DetectDocumentEncoding(std::string_view Bytes, bool HtmlMeta) {
  // The strongest evidence comes first: a byte-order mark settles the matter, then a meta charset
  // if asked for, then the look of the bytes. Otherwise e is returned as constructed.
  TDocumentEncoding e;
  size_t mark = 0;
  switch (DetectBom(Bytes, mark)) {
    case TBomKind::bomUtf8:
      e.Kind = TDocumentEncoding::deUtf8;
      e.MarkLength = mark;
      return e;
    case TBomKind::bomUtf16LE:
      e.Kind = TDocumentEncoding::deUtf16LE;
      e.MarkLength = mark;
      return e;
    case TBomKind::bomUtf16BE:
      e.Kind = TDocumentEncoding::deUtf16BE;
      e.MarkLength = mark;
      return e;
    case TBomKind::bomNone:
      break;
  }
  const auto* b = reinterpret_cast<const uint8_t*>(Bytes.data());
  // The detection functions take 32-bit counts, so a larger source is judged by its first
  // INT32_MAX bytes.
  const auto count = int32_t(std::min<size_t>(Bytes.size(), INT32_MAX));
  if (HtmlMeta) {
    const int32_t cp = DetectMetaCharset(b, std::min(count, 1000));
    if (cp == CP_UTF8) {
      e.Kind = TDocumentEncoding::deUtf8;
      return e;
    }
    if (cp == CP_UTF16LE || cp == CP_UTF16BE) {
      // A meta element a UTF-16 reader could see would not be in these bytes.
    } else if (cp > 0 && IsCodePageSupported(cp)) {
      e.CodePage = cp;
      return e;
    }
  }
  if (LooksLikeUTF8(b, count)) e.Kind = TDocumentEncoding::deUtf8;
  return e;
}

String DecodeDocumentText(std::string_view Bytes, bool HtmlMeta) {
  const TDocumentEncoding e = DetectDocumentEncoding(Bytes, HtmlMeta);
  const std::string_view text = Bytes.substr(e.MarkLength);
  switch (e.Kind) {
    case TDocumentEncoding::deUtf8:
      return Utf8ToString(text);
    case TDocumentEncoding::deUtf16LE:
      return DecodeUtf16(text, false);
    case TDocumentEncoding::deUtf16BE:
      return DecodeUtf16(text, true);
    case TDocumentEncoding::deCodePage:
      break;
  }
  return DecodeCodePage(text, e.CodePage);
}

// --- TTextDocument ----------------------------------------------------------------

const TOfficeDocumentClass& TTextDocument::Class() {
  static const TOfficeDocumentClass c{"TTextDocument",
                                      [] { return std::make_unique<TTextDocument>(); },
                                      /*SupportsTextOnly=*/true, /*PagedMedia=*/false,
                                      /*HTMLBased=*/true};
  return c;
}

String TTextDocument::CSS() {
  return u"a {text-decoration: none; color: inherit} a:link:hover {text-decoration:underline} "
         u".cres {color:navy;font-weight:bold} .cstr {color:blue} "
         u".ccom {color:green;font-weight:italic}";
}

void TTextDocument::Parse() {
  FText.clear();
  FEndOfStream = false;
  std::istream& in = *Source();
  // A stream that has hit its end reports no position until its state is cleared.
  in.clear();
  FStreamPos = int64_t(in.tellg());
  // Without a usable position the source counts as read to the end; the count below is then 0 and
  // ReadChunk marks the end.
  if (FStreamPos < 0) FStreamPos = SourceSize();
  const int64_t left = SourceSize() - FStreamPos;
  ReadChunk(int32_t(std::clamp<int64_t>(left, 0, kChunkSize)));
}

bool TTextDocument::ReadChunk(int32_t Count) {
  if (Count <= 0 || AtEnd()) {
    FEndOfStream = true;
    return false;
  }
  std::istream& in = *Source();
  in.clear();
  // DecodeChunk may have used fewer bytes than were read, so the stream can be ahead of
  // FStreamPos; going back fetches the held bytes again.
  if (int64_t(in.tellg()) != FStreamPos) in.seekg(FStreamPos);
  FBuffer.resize(size_t(Count));
  in.read(FBuffer.data(), Count);
  const auto got = int32_t(in.gcount());
  FEndOfStream = got < Count;
  if (got <= 0) {
    // The size said there was more; a shorter source ends here.
    FStreamPos = SourceSize();
    return false;
  }
  DecodeChunk(got);
  return true;
}

namespace {

// The longest start of Bytes that ends between two characters of a multi-byte code
// page (Bytes begins with a character): a lead byte (and, in GB 18030, the rest of a
// four-byte character) left at the end is read with the next chunk. Other code
// pages take every byte.
size_t WholeCharacters(std::string_view Bytes, int32_t CodePage) {
  auto lead = [CodePage](uint8_t b) {
    if (CodePage == 932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    return b >= 0x81 && b <= 0xFE;
  };
  if (CodePage != 932 && CodePage != 936 && CodePage != 949 && CodePage != 950 &&
      CodePage != 54936)
    return Bytes.size();
  size_t i = 0;
  // The walk must start at the front, because a second byte can have the same value as a lead byte
  // and the last byte alone does not tell. For 0x41 0x82 in page 932 the result is 1: 0x82 needs a
  // partner that is not there yet.
  while (i < Bytes.size()) {
    const uint8_t b = uint8_t(Bytes[i]);
    size_t n = 1;
    if (lead(b)) {
      n = 2;
      // In GB 18030 a digit as the second byte means a character of four bytes.
      if (CodePage == 54936 && i + 1 < Bytes.size() && uint8_t(Bytes[i + 1]) >= 0x30 &&
          uint8_t(Bytes[i + 1]) <= 0x39)
        n = 4;
    }
    if (i + n > Bytes.size()) break;
    i += n;
  }
  return i;
}

}  // namespace

void TTextDocument::DecodeChunk(int32_t Count) {
  std::string_view bytes(FBuffer.data(), size_t(Count));
  // The chunk that reaches the end of the source is decoded completely, since nothing can follow
  // to finish a cut character.
  const bool last = FStreamPos + int64_t(bytes.size()) >= SourceSize();
  if (!encodingSet_) {
    encoding_ = DetectDocumentEncoding(bytes, false);
    encodingSet_ = true;
    if (encoding_.MarkLength == 0 && encoding_.Kind == TDocumentEncoding::deCodePage && !last) {
      // Plain ASCII (but for a character cut by the chunk's end) reads alike in
      // UTF-8 and in the ANSI page: the first chunk that holds more decides.
      size_t end = bytes.size();
      // Sets aside up to three continuation bytes and the lead byte before them: "ab" followed by
      // 0xE2 0x82 is judged as "ab".
      for (int k = 0; k < 3 && end > 0 && (uint8_t(bytes[end - 1]) & 0xC0) == 0x80; ++k) --end;
      if (end > 0 && uint8_t(bytes[end - 1]) >= 0xC0) --end;
      bool ascii = true;
      for (size_t k = 0; k < end && ascii; ++k) ascii = uint8_t(bytes[k]) < 0x80;
      if (ascii) {
        // Decoded as UTF-8 for now, with the flag cleared so that the next chunk is examined
        // afresh. The character set aside is held back below and is judged with that chunk.
        encoding_.Kind = TDocumentEncoding::deUtf8;
        encodingSet_ = false;
      }
    }
    bytes.remove_prefix(encoding_.MarkLength);
    // The mark is counted here because use covers only the bytes after it.
    FStreamPos += int64_t(encoding_.MarkLength);
  }
  size_t use = bytes.size();
  switch (encoding_.Kind) {
    case TDocumentEncoding::deUtf8:
      if (!last && use > 0 && (uint8_t(bytes[use - 1]) & 0x80)) {
        // The last character is read with the next chunk.
        size_t k = 0;
        // Counts back over the continuation bytes and then the lead byte: for "a" 0xC3 0xA9, k
        // becomes 2 and only "a" is used. A complete character is held back as well, which costs
        // nothing.
        while (k < use && uint8_t(bytes[use - 1 - k]) >= 0x80 && uint8_t(bytes[use - 1 - k]) <= 0xBF)
          ++k;
        if (k < use && uint8_t(bytes[use - 1 - k]) >= 0xC0) ++k;
        // If the whole chunk would be held back it is used as it is; otherwise the position would
        // not move and the same bytes would be read again and again.
        if (k < use) use -= k;
      }
      break;
    case TDocumentEncoding::deUtf16LE:
    case TDocumentEncoding::deUtf16BE:
      if (!last) {
        // Half a code unit waits for the next chunk.
        use &= ~size_t(1);
        if (use >= 4) {
          const bool be = encoding_.Kind == TDocumentEncoding::deUtf16BE;
          // The high byte of the last unit, which comes first in big-endian order and second in
          // little-endian. At least four bytes are required so that something remains after the
          // subtraction.
          const auto hi = uint8_t(bytes[use - (be ? 2 : 1)]);
          if (hi >= 0xD8 && hi <= 0xDB) use -= 2;  // a pair's first half
        }
        // A single byte is still consumed, so that reading moves on.
        if (use == 0) use = bytes.size();
      }
      break;
    case TDocumentEncoding::deCodePage:
      if (!last) {
        const size_t whole =
            WholeCharacters(bytes, encoding_.CodePage != 0 ? encoding_.CodePage : AnsiCodePage());
        if (whole > 0) use = whole;
      }
      break;
  }
  bytes = bytes.substr(0, use);
  switch (encoding_.Kind) {
    case TDocumentEncoding::deUtf8: {
      const size_t old = FText.size();
      // UTF-8 never needs more UTF-16 units than it has bytes, so this is room enough; the second
      // resize cuts the text to what was written.
      FText.resize(old + bytes.size());
      bool valid = true;
      FText.resize(old + DecodeUtf8To(bytes, FText.data() + old, valid));
      break;
    }
    case TDocumentEncoding::deUtf16LE:
      FText += DecodeUtf16(bytes, false);
      break;
    case TDocumentEncoding::deUtf16BE:
      FText += DecodeUtf16(bytes, true);
      break;
    case TDocumentEncoding::deCodePage:
      FText += DecodeCodePage(bytes, encoding_.CodePage);
      break;
  }
  FStreamPos += int64_t(use);
}

void TTextDocument::ReadAll() {
  while (ReadChunk(kChunkSize)) {
  }
}

String TTextDocument::AsHTML() {
  TFastString& b = Builder();
  // The builder keeps the result, so later calls return it without encoding again.
  if (b.TotalLength() == 0) {
    if (!AtEnd()) ReadAll();
    b.Add(u"<div class=\"part docbody\" style=\"white-space: pre-wrap\">");
    FastHTMLEncode(b, FText);
    b.Add(u"</div>");
  }
  return b.AsString();
}

String TTextDocument::AsText(const THtTextCallback&) {
  if (!AtEnd()) ReadAll();
  return FText;
}

// --- TCSVDocument -----------------------------------------------------------------

const TOfficeDocumentClass& TCSVDocument::Class() {
  static const TOfficeDocumentClass c{"TCSVDocument",
                                      [] { return std::make_unique<TCSVDocument>(); },
                                      /*SupportsTextOnly=*/true, /*PagedMedia=*/false,
                                      /*HTMLBased=*/true};
  return c;
}

void TCSVDocument::Parse() {
  TTextDocument::Parse();
  DetectSeparator();
}

void TCSVDocument::DetectSeparator() {
  FCur = 0;
  FSeparator = u',';
  size_t commas = 0, semicolons = 0;
  bool quoted = false;
  // Counts outside quotes up to the first control character after a separator, normally the end of
  // the first line that has one. "a;b;c,d" has two semicolons against one comma, so the semicolon
  // wins; a tie leaves the comma.
  for (const Char c : FText) {
    if (c == u'"') {
      quoted = !quoted;
    } else if (!quoted) {
      if (c == u',')
        ++commas;
      else if (c == u';')
        ++semicolons;
      else if (c < 32 && commas + semicolons > 0)
        break;
    }
  }
  if (semicolons > commas) FSeparator = u';';
}

bool TCSVDocument::Refill() {
  // Moves the unread text to the front, which invalidates pointers into FText; Cell therefore
  // takes them anew on each pass of its loop.
  FText.erase(0, FCur);
  FCur = 0;
  if (!AtEnd()) ReadChunk(kChunkSize);
  return FCur < FText.size();
}

// Reads one cell from the cursor into Value (its first kMaxCellLength characters):
// a quoted one after its opening quote, up to the closing quote (which is passed),
// else up to the separator or a line end.
void TCSVDocument::Cell(String& Value, bool Quoted) {
  Value.clear();
  auto take = [&Value](const Char* from, const Char* to) {
    // Text beyond the limit is dropped, but the cursor still passes it, so the next cell starts in
    // the right place. The inner min keeps the subtraction from going below zero.
    const size_t room = kMaxCellLength - std::min(kMaxCellLength, Value.size());
    Value.append(from, std::min(size_t(to - from), room));
  };
  const Char sep = FSeparator;
  for (;;) {
    const Char* const base = FText.data();
    const Char* p = base + FCur;
    const Char* const end = base + FText.size();
    const Char* start = p;
    if (Quoted) {
      while (p < end && *p != u'"') ++p;
      take(start, p);
      // A quote can be judged only with the character after it. For the source "a""b", the first
      // pass takes a and one quote, the second takes b and ends at the closing quote.
      if (p + 1 < end) {
        // A quote: a doubled one stands for itself, else the cell ends.
        if (p[1] == u'"') {
          take(p, p + 1);
          FCur = size_t(p + 2 - base);
          continue;
        }
        FCur = size_t(p + 1 - base);
        return;
      }
      FCur = size_t(p - base);
      // The window ends at p (at a quote or after the cell's text): read on when
      // the source has more, so that a doubled quote is not cut in two.
      if (AtEnd()) {
        if (p < end) ++FCur;  // the closing quote
        return;
      }
      Refill();
    } else {
      while (p < end && *p != sep && (*p >= 32 || *p == u'\t')) ++p;
      take(start, p);
      FCur = size_t(p - base);
      // The window ran out in mid-cell: Value keeps what it has and the next pass appends the
      // rest.
      if (p < end || AtEnd()) return;
      Refill();
    }
  }
}

bool TCSVDocument::ReadRow() {
  if (!Ensure()) return false;
  BeginRow();
  cellsInRow_ = 0;
  for (;;) {
    if (FCur >= FText.size() && !Ensure()) break;
    const Char c = FText[FCur];
    // A control character other than a tab ends the row.
    if (c < 32 && c != u'\t') break;
    if (c == FSeparator) {
      // A separator where a cell should begin means an empty cell: "a,,b" gives three. After a
      // final separator the row just ends, so "a," gives one.
      if (cellsInRow_ < kMaxRowCells) AddCell(StringView());
      ++cellsInRow_;
    } else {
      const bool quoted = c == u'"';
      if (quoted) ++FCur;
      Cell(cell_, quoted);
      // Cells over the limit are read but not written, which keeps the cursor in step with the
      // source.
      if (cellsInRow_ < kMaxRowCells) AddCell(cell_);
      ++cellsInRow_;
    }
    // The separator may be the first character of the next window, so more text is loaded before
    // looking for it.
    if (FCur >= FText.size()) Ensure();
    if (FCur < FText.size() && FText[FCur] == FSeparator) ++FCur;
  }
  // Line ends and blank lines.
  for (;;) {
    while (FCur < FText.size() && FText[FCur] < 32) ++FCur;
    if (FCur < FText.size() || !Ensure()) break;
  }
  EndRow();
  return true;
}

void TCSVDocument::BeginRow() {
  Builder().Add(u"<tr>");
}

void TCSVDocument::AddCell(StringView Value) {
  TFastString& b = Builder();
  b.Add(u"<td>");
  FastHTMLEncode(b, Value);
  b.Add(u"</td>");
}

void TCSVDocument::EndRow() {
  Builder().Add(u"</tr>");
}

void TCSVDocument::WriteTables(int32_t N) {
  DetectSeparator();
  TFastString& b = Builder();
  // Starts a new table after every N rows. N must be at least 1: with 0 no row would be read and
  // this loop would not end.
  while (Ensure()) {
    b.Add(u"<table class=\"csv\">");
    for (int32_t i = 0; i < N && ReadRow(); ++i) {
    }
    b.Add(u"</table>");
  }
}

String TCSVDocument::AsHTML() {
  TFastString& b = Builder();
  if (b.TotalLength() == 0) {
    b.Add(u"<style>.csv {border-collapse:collapse} .csv td {padding: 3px; border: solid #eee 1px}"
          u"</style>");
    b.Add(u"<div class=\"part docbody\">");
    WriteTables(kRowsPerTable);
    b.Add(u"</div>");
  }
  return b.AsString();
}

}  // namespace ht
