// Plain text (TXT, CFG) and comma- or semicolon-separated files (CSV) as HTML.
//
// Both read their source in chunks of at most 512,000 bytes: the text document
// decodes the whole file into one pre-wrapped block when its HTML or text is asked
// for, the CSV document keeps a sliding window of decoded text and writes its rows
// into tables of at most 1,000 rows each.
//
// The encoding is decided once, on the first chunk (DetectDocumentEncoding): a
// byte-order mark, else UTF-8 when the bytes pass the UTF-8 sniff, else the process
// ANSI code page. A chunk never ends inside a character: a UTF-8 sequence, a
// UTF-16 code unit or a UTF-16 high surrogate at its end is decoded with the next
// chunk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "office/base/office_document.h"

namespace ht {

// How a document's bytes are decoded: the byte-order mark (whose bytes are not part
// of the text), else (HtmlMeta) the code page a meta element of the first 1,000
// bytes names, else UTF-8 when LooksLikeUTF8 accepts the bytes, else the process
// ANSI code page.
struct TDocumentEncoding {
  enum TKind : uint8_t { deUtf8, deUtf16LE, deUtf16BE, deCodePage };
  TKind Kind = deCodePage;
  int32_t CodePage = 0;  // deCodePage: 0 is the ANSI code page
  size_t MarkLength = 0;
};
TDocumentEncoding DetectDocumentEncoding(std::string_view Bytes, bool HtmlMeta);
// The whole text of bytes by that rule, without the mark.
String DecodeDocumentText(std::string_view Bytes, bool HtmlMeta);

class TTextDocument : public THtOfficeDocument {
 public:
  static constexpr int32_t kChunkSize = 512000;

  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }

  // Reads and decodes the first chunk.
  void Parse() override;
  // The pre-wrapped text block, built once.
  String AsHTML() override;
  // Reads the rest of the source; the whole text.
  String AsText(const THtTextCallback& OnText) override;
  String CSS() override;

  // The encoding the first chunk decided (deCodePage before any byte was read).
  const TDocumentEncoding& Encoding() const { return encoding_; }

 protected:
  // Reads up to Count bytes at the read position and appends their text to FText;
  // false when nothing was left to read.
  bool ReadChunk(int32_t Count);
  // Reads the rest of the source into FText.
  void ReadAll();
  bool AtEnd() const { return FStreamPos >= SourceSize(); }

  String FText;
  std::string FBuffer;
  bool FEndOfStream = false;
  int64_t FStreamPos = 0;

 private:
  // Appends the text of FBuffer's first Count bytes to FText; bytes of a character
  // cut by the end of the chunk are left for the next read (unless at the end).
  void DecodeChunk(int32_t Count);

  TDocumentEncoding encoding_;
  bool encodingSet_ = false;
};

// A CSV file as tables of at most 1,000 rows. The separator is a comma, or a
// semicolon when the first lines hold more semicolons than commas outside quotes. A
// cell in double quotes may hold separators and line breaks; two double quotes in it
// stand for one; a quote that never closes takes the rest of the text. A cell keeps
// at most kMaxCellLength characters and a row at most kMaxRowCells cells (the rest
// of the cell or row is read over and dropped).
class TCSVDocument : public TTextDocument {
 public:
  static constexpr int32_t kRefillLimit = 16000;
  static constexpr size_t kMaxCellLength = 1048576;
  static constexpr int32_t kMaxRowCells = 16384;
  static constexpr int32_t kRowsPerTable = 1000;

  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }

  void Parse() override;
  String AsHTML() override;

  Char Separator() const { return FSeparator; }

  // One row of the source into BeginRow, AddCell and EndRow; false when no row is
  // left.
  bool ReadRow();

 protected:
  virtual void BeginRow();
  virtual void AddCell(StringView Value);
  virtual void EndRow();

  void DetectSeparator();
  void WriteTables(int32_t N);

  size_t FCur = 0;
  Char FSeparator = u',';

 private:
  // Keeps at least kRefillLimit characters ahead of the cursor while the source
  // has more; true when a character stands at the cursor.
  bool Ensure() {
    if (FText.size() - FCur >= size_t(kRefillLimit) || AtEnd()) return FCur < FText.size();
    return Refill();
  }
  bool Refill();
  void Cell(String& Value, bool Quoted);

  String cell_;
  int32_t cellsInRow_ = 0;
};

}  // namespace ht
