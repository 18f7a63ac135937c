// Readers of delimited and plain text files, block by block with bounded memory.
//
// THtTextFile decodes a stream in blocks of at most 512,000 bytes. The encoding is
// decided once, on the first block: a byte-order mark (UTF-8, UTF-16 in either byte
// order) wins and never reaches the text; without one the text is UTF-8 when the
// block is valid UTF-8 (a sequence cut off by the block's end does not count
// against it), else the process ANSI code page. A UTF-8 sequence (or half a UTF-16
// unit) split across two blocks is held back and decoded with the next block.
//
// THtCSVFile splits the text into records of cells written to its row store (cells
// from column 1; column 0 stays empty). The delimiter is found from the start of
// the text: tabs when they outnumber commas and semicolons, ";" when semicolons
// outnumber commas, else ",". A cell in double quotes may hold delimiters and line
// breaks; a doubled quote in it stands for one; a quote that never closes takes the
// rest of the text. Any character below the space other than TAB ends a record;
// blank lines give no record. A record longer than what is decoded is read on from
// the next block, so records of any length read whole.
//
// THtFixedTextFile reads one record per line and cuts it at fixed positions (the
// character at each cut belongs to no cell); without positions a line is one cell.
//
// Several readers may share one stream: each moves it back to where it stopped
// before reading. Malformed text never raises; stream errors do.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <vector>

#include "core/base/string.h"
#include "core/encoding/text_input.h"
#include "sql/execution/sql_data.h"

namespace ht {

class THtTextFile {
 public:
  static constexpr int64_t kBlockSize = 512000;
  // The text is refilled when fewer characters than this remain.
  static constexpr size_t kRefillChars = 16000;

  virtual ~THtTextFile() = default;

  // Keeps the stream and Restart. The text starts at AStart, or at the stream's
  // position now when AStart is negative.
  void LoadFromStream(std::shared_ptr<std::istream> Stream, int64_t AStart = -1);
  // Where the text starts in the stream.
  int64_t StartPos() const { return FStartPos; }
  // Reads the first block again (from the position the text starts at).
  virtual void Restart();
  const std::shared_ptr<std::istream>& Stream() const { return FinStream; }
  // The block size and the refill mark; smaller values (set before loading) make
  // tests and fuzzing reach the block edges with little text.
  int64_t BlockSize = kBlockSize;
  size_t RefillChars = kRefillChars;
  // Nothing was consumed since the last Restart.
  bool Bof() const { return FBof; }
  // The encoding decided on the first block.
  const TTextEncoding& Encoding() const { return FEncoding; }

 protected:
  // Appends the next block to the first AKeep characters of FTextData (the rest is
  // dropped); false when the stream gave nothing more.
  bool ReadNextBlock(size_t AKeep);
  // Decodes the buffer after the first AKeep characters of FTextData.
  void DecodeBlock(size_t AKeep);
  // Moves the text from AFrom on to the front and reads the next block after it.
  bool RefillFrom(size_t AFrom);

  String FTextData;
  std::vector<uint8_t> FBuf;
  int64_t FBufStart = 0;  // held-back bytes at the start of FBuf
  int64_t FBufSize = 0;
  bool FEof = false;  // the stream is exhausted
  bool FBof = true;
  bool FSkipMark = false;  // the next decoded bytes start with the byte-order mark
  int64_t FStartPos = 0;
  int64_t FLastPos = 0;
  bool FEncodingSet = false;
  TTextEncoding FEncoding;
  std::shared_ptr<std::istream> FinStream;

 private:
  int64_t ReadBytes(uint8_t* Dest, int64_t Count);
};

class THtCSVFile : public THtTextFile {
 public:
  THtCSVFile();
  // Reads the first block, scans the layout and empties the row store.
  void Restart() override;
  // Finds the delimiter and the first record's cell count.
  virtual void ScanLayout();
  // Parses one record into row FRow of the row store; false at the end.
  virtual bool Next();
  // The text is read to its end.
  bool Eof() const { return FEof && p >= FTextData.size(); }

  // Keep only one row (row 0 of the row store).
  bool Unidirect = false;
  std::unique_ptr<THtSQLData> Data;
  Char Delimiter = u',';
  // Cell columns seen so far.
  int32_t Columns = 0;

 protected:
  // Makes sure the record starting at p is decoded as far as possible.
  void RefillForRecord();
  // Parses a record at p into row FRow; false when the text ended inside it while
  // the stream has more (nothing is consumed then).
  bool ParseRecord(int32_t& Cells);
  void StoreCell(int32_t Col, String&& Cell);
  void FinishRecord(int32_t Cells);

  size_t p = 0;
  int32_t FRow = 0;
  // The record being parsed (index 0 stays empty).
  TVarDynArray FCells;
};

class THtFixedTextFile : public THtCSVFile {
 public:
  // Columns: one more than the cut positions.
  void ScanLayout() override;
  // One line, cut at FieldPos.
  bool Next() override;

  // Cumulative cut positions (1-based character positions in a line), ascending.
  std::vector<int32_t> FieldPos;
};

}  // namespace ht
