#include "sql/sources/sql_text_file.h"

#include <algorithm>

#include "core/base/exception.h"
#include "core/encoding/codepage.h"

namespace ht {

namespace {

// Bytes at the end of B[0, N) that start a UTF-8 sequence the end cuts off.
int64_t CutUtf8Tail(const uint8_t* B, int64_t N) {
  int64_t i = N, cont = 0;
  while (i > 0 && cont < 3 && (B[i - 1] & 0xC0) == 0x80) --i, ++cont;
  if (i == 0 || B[i - 1] < 0xC0) return 0;
  const uint8_t lead = B[i - 1];
  const int64_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  return cont + 1 < need ? cont + 1 : 0;
}

bool IsRecordEnd(Char c) {
  return c < u' ' && c != u'\t';
}

}  // namespace

// --- THtTextFile -----------------------------------------------------------------------------

void THtTextFile::LoadFromStream(std::shared_ptr<std::istream> Stream, int64_t AStart) {
  FinStream = std::move(Stream);
  FinStream->clear();
  const std::streamoff pos =
      AStart >= 0 ? std::streamoff(AStart) : std::streamoff(FinStream->tellg());
  FStartPos = pos < 0 ? 0 : int64_t(pos);
  FEncodingSet = false;
  Restart();
}

int64_t THtTextFile::ReadBytes(uint8_t* Dest, int64_t Count) {
  if (Count <= 0) return 0;
  std::istream& s = *FinStream;
  s.clear();
  s.seekg(FLastPos);
  s.read(reinterpret_cast<char*>(Dest), Count);
  const int64_t got = s.gcount();
  if (s.bad()) throw EStreamError(u"Stream read error");
  FLastPos += got;
  return got;
}

void THtTextFile::Restart() {
  FTextData.clear();
  FEof = false;
  FBof = true;
  FBufStart = 0;
  FBufSize = 0;
  FLastPos = FStartPos;
  if (!FinStream) {
    FEof = true;
    return;
  }
  if (FBuf.empty()) {
    // As large as the text, up to a block.
    std::istream& s = *FinStream;
    s.clear();
    s.seekg(0, std::ios::end);
    const std::streamoff end = s.tellg();
    const int64_t block = std::max<int64_t>(BlockSize, 4);
    int64_t size = end < 0 ? block : int64_t(end) - FStartPos;
    FBuf.resize(size_t(std::clamp<int64_t>(size + 1, std::min<int64_t>(16, block), block)));
  }
  const int64_t want = int64_t(FBuf.size());
  const int64_t got = ReadBytes(FBuf.data(), want);
  FBufSize = got;
  FEof = got < want;
  if (got == 0) return;
  if (!FEncodingSet) {
    const std::string_view bytes(reinterpret_cast<const char*>(FBuf.data()), size_t(got));
    size_t bom = 0;
    switch (DetectBom(bytes, bom)) {
      case TBomKind::bomUtf8:
        FEncoding = {TTextEncoding::tkUtf8, bom, 0, false};
        break;
      case TBomKind::bomUtf16LE:
        FEncoding = {TTextEncoding::tkUtf16LE, bom, 0, false};
        break;
      case TBomKind::bomUtf16BE:
        FEncoding = {TTextEncoding::tkUtf16BE, bom, 0, false};
        break;
      case TBomKind::bomNone: {
        const int64_t cut = FEof ? 0 : CutUtf8Tail(FBuf.data(), got);
        if (IsValidUtf8(bytes.substr(0, size_t(got - cut))))
          FEncoding = {TTextEncoding::tkUtf8, 0, 0, false};
        else
          FEncoding = {TTextEncoding::tkCodePage, 0, AnsiCodePage(), false};
        break;
      }
    }
    FEncodingSet = true;
  }
  FSkipMark = true;
  DecodeBlock(0);
}

void THtTextFile::DecodeBlock(size_t AKeep) {
  // The mark stands before the first block's text only.
  const int64_t from = FSkipMark ? std::min(int64_t(FEncoding.Start), FBufSize) : 0;
  FSkipMark = false;
  int64_t hold = 0;
  if (!FEof) {
    if (FEncoding.Kind == TTextEncoding::tkUtf8)
      hold = CutUtf8Tail(FBuf.data() + from, FBufSize - from);
    else if (FEncoding.Kind != TTextEncoding::tkCodePage)
      hold = (FBufSize - from) & 1;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(FBuf.data() + from),
                               size_t(FBufSize - from - hold));
  FTextData.resize(std::min(AKeep, FTextData.size()));
  switch (FEncoding.Kind) {
    case TTextEncoding::tkUtf8:
      FTextData += Utf8ToString(bytes);
      break;
    case TTextEncoding::tkUtf16LE:
    case TTextEncoding::tkUtf16BE:
      FTextData += DecodeUtf16(bytes, FEncoding.Kind == TTextEncoding::tkUtf16BE);
      break;
    case TTextEncoding::tkCodePage:
      FTextData += DecodeCodePage(bytes, FEncoding.CodePage);
      break;
  }
  std::copy(FBuf.data() + FBufSize - hold, FBuf.data() + FBufSize, FBuf.data());
  FBufStart = hold;
  FBufSize = hold;
}

bool THtTextFile::ReadNextBlock(size_t AKeep) {
  FBof = false;
  const int64_t want = int64_t(FBuf.size()) - FBufStart;
  const int64_t got = FEof ? 0 : ReadBytes(FBuf.data() + FBufStart, want);
  FEof = FEof || got < want;
  FBufSize = FBufStart + got;
  if (FBufSize == 0) {
    FTextData.resize(std::min(AKeep, FTextData.size()));
    return false;
  }
  DecodeBlock(AKeep);
  return true;
}

bool THtTextFile::RefillFrom(size_t AFrom) {
  FTextData.erase(0, std::min(AFrom, FTextData.size()));
  return ReadNextBlock(FTextData.size());
}

// --- THtCSVFile ------------------------------------------------------------------------------

THtCSVFile::THtCSVFile() : Data(std::make_unique<THtSQLData>()) {}

void THtCSVFile::Restart() {
  THtTextFile::Restart();
  // The layout is judged on as much text as a record start keeps at least.
  while (!FEof && FTextData.size() < RefillChars) ReadNextBlock(FTextData.size());
  FBof = true;
  p = 0;
  ScanLayout();
  Data->Clear();
  FRow = 0;
}

void THtCSVFile::ScanLayout() {
  Delimiter = u',';
  int32_t commas = 0, semis = 0, tabs = 0;
  bool quoted = false;
  const Char* t = FTextData.data();
  const size_t n = FTextData.size();
  for (size_t i = 0; i < n; ++i) {
    const Char c = t[i];
    if (c == u'"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == u',') {
      ++commas;
    } else if (c == u';') {
      ++semis;
    } else if (c == u'\t') {
      ++tabs;
    } else if (c < u' ' && commas + semis > 0) {
      break;
    }
  }
  if (tabs > commas && tabs > semis)
    Delimiter = u'\t';
  else if (semis > commas)
    Delimiter = u';';
  // The cells of the first record: its delimiters, and one more for a last cell
  // that is not empty.
  int32_t count = 0;
  bool filled = false;
  quoted = false;
  size_t i = 0;
  while (i < n && IsRecordEnd(t[i])) ++i;
  for (; i < n; ++i) {
    const Char c = t[i];
    if (c == u'"') {
      quoted = !quoted;
      filled = true;
    } else if (quoted) {
      continue;
    } else if (c == Delimiter) {
      ++count;
      filled = false;
    } else if (IsRecordEnd(c)) {
      break;
    } else {
      filled = true;
    }
  }
  Columns = std::max(Columns, count + (filled ? 1 : 0));
  p = 0;
}

void THtCSVFile::RefillForRecord() {
  if (!FEof && FTextData.size() - p < RefillChars) {
    RefillFrom(p);
    p = 0;
  }
}

bool THtCSVFile::ParseRecord(int32_t& Cells) {
  const Char* t = FTextData.data();
  const size_t n = FTextData.size();
  size_t i = p;
  Cells = 0;
  String cell;
  for (;;) {
    if (i >= n) {
      if (!FEof) return false;
      break;
    }
    const Char c = t[i];
    if (c == Delimiter) {
      StoreCell(++Cells, {});
      ++i;
      continue;
    }
    if (IsRecordEnd(c)) break;
    cell.clear();
    if (c == u'"') {
      size_t run = ++i;
      bool closed = false;
      while (i < n) {
        if (t[i] != u'"') {
          ++i;
          continue;
        }
        if (i + 1 >= n && !FEof) return false;  // a doubled quote may go on
        if (i + 1 < n && t[i + 1] == u'"') {
          cell.append(t + run, t + i + 1);
          i += 2;
          run = i;
          continue;
        }
        cell.append(t + run, t + i);
        ++i;
        closed = true;
        break;
      }
      if (!closed) {
        if (!FEof) return false;
        cell.append(t + run, t + n);
      }
    } else {
      const size_t start = i;
      while (i < n && t[i] != Delimiter && !IsRecordEnd(t[i])) ++i;
      if (i >= n && !FEof) return false;
      cell.assign(t + start, t + i);
    }
    StoreCell(++Cells, std::move(cell));
    cell = String();
    if (i < n && t[i] == Delimiter) ++i;
  }
  p = i;
  return true;
}

void THtCSVFile::StoreCell(int32_t, String&& Cell) {
  FCells.emplace_back(std::move(Cell));
}

void THtCSVFile::FinishRecord(int32_t Cells) {
  Columns = std::max(Columns, Cells);
  if (Unidirect) {
    if (Data->RowCount() == 0)
      Data->AppendRow(THtSQLRow::Make(std::move(FCells)));
    else
      Data->RowData(0)->Assign(std::move(FCells));
  } else {
    Data->AppendRow(THtSQLRow::Make(std::move(FCells)));
    ++FRow;
  }
  FCells.clear();
}

bool THtCSVFile::Next() {
  FBof = false;
  int32_t cells = 0;
  for (;;) {
    RefillForRecord();
    while (p < FTextData.size() && IsRecordEnd(FTextData[p])) ++p;
    if (p >= FTextData.size()) {
      if (FEof) return false;
      RefillFrom(p);
      p = 0;
      continue;
    }
    FCells.assign(1, Variant());
    if (ParseRecord(cells)) break;
    RefillFrom(p);  // the record goes on in the next block
    p = 0;
  }
  FinishRecord(cells);
  return true;
}

// --- THtFixedTextFile ------------------------------------------------------------------------

void THtFixedTextFile::ScanLayout() {
  Columns = std::max(Columns, int32_t(FieldPos.size()) + 1);
  p = 0;
}

bool THtFixedTextFile::Next() {
  const bool first = FBof;
  FBof = false;
  size_t e = 0;
  for (;;) {
    RefillForRecord();
    // Line breaks after the previous record (a pair may be cut by a block's end).
    if (!first || p > 0)
      while (p < FTextData.size() && (FTextData[p] == u'\r' || FTextData[p] == u'\n')) ++p;
    if (p >= FTextData.size()) {
      if (FEof) return false;
      RefillFrom(p);
      p = 0;
      continue;
    }
    e = p;
    while (e < FTextData.size() && FTextData[e] != u'\r' && FTextData[e] != u'\n') ++e;
    if (e < FTextData.size() || FEof) break;
    RefillFrom(p);
    p = 0;
  }
  const StringView line(FTextData.data() + p, e - p);
  const int64_t L = int64_t(line.size());
  FCells.assign(1, Variant());
  int64_t from = 0;
  int32_t cells = 0;
  for (size_t k = 0; k <= FieldPos.size(); ++k) {
    if (from >= L) break;
    const bool last = k == FieldPos.size();
    const int64_t to = last ? L : std::clamp<int64_t>(int64_t(FieldPos[k]) - 1, from, L);
    StringView cell = line.substr(size_t(from), size_t(to - from));
    if (!last)
      while (!cell.empty() && (cell.back() == u' ' || cell.back() == u'\t')) cell.remove_suffix(1);
    FCells.emplace_back(String(cell));
    ++cells;
    if (!last) from = std::max<int64_t>(from, FieldPos[k]);
  }
  p = e;
  while (p < FTextData.size() && (FTextData[p] == u'\r' || FTextData[p] == u'\n')) ++p;
  FinishRecord(cells);
  return true;
}

}  // namespace ht
