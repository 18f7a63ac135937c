/*
 * Turns the stored bytes of a PDF stream into plain data and loads the objects packed inside
 * object streams. Each general decoder takes a byte view and returns a new string, keeping what it
 * got before the input broke off. TPDFStreamObject::Decode drives them: it decrypts first, runs
 * the named filters from left to right, undoes the predictor and then, for an object stream,
 * parses the contents and hands the objects to Document. Data holds the result of each stage in
 * turn, and Decoded keeps a finished stream from being decoded twice. Picture codecs are left to a
 * separate call that expects data the chain has already processed.
 */
#include "pdf/syntax/pdf_filters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "pdf/syntax/pdf_ccitt.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_jbig2.h"
#include "pdf/syntax/pdf_objects.h"

namespace ht {

namespace {

// A negative limit becomes 0, since a plain cast to size_t would turn it into a huge one.
size_t Cap(int64_t MaxSize) {
  return MaxSize < 0 ? 0 : size_t(MaxSize);
}

}  // namespace

std::string PDFDecodeFlate(std::string_view In, int64_t MaxSize) {
  std::string out;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(In.data()));
  z.avail_in = uInt(std::min<size_t>(In.size(), 0x7FFFFFFF));
  const size_t cap = Cap(MaxSize);
  // Inflated straight into the result, which grows geometrically up to the cap.
  out.resize(std::min(cap, std::max<size_t>(In.size() * 4, 4096)));
  size_t used = 0;
  for (;;) {
    // Output space is used up: double it, or stop at the cap. The starting size is at least
    // min(cap, 4096), so doubling makes progress, and a cap of 0 leaves here before inflate runs.
    if (used == out.size()) {
      if (out.size() >= cap) break;
      out.resize(std::min(cap, out.size() * 2));
    }
    const size_t room = std::min<size_t>(out.size() - used, 0x7FFFFFFF);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    z.avail_out = uInt(room);
    // Z_STREAM_END leaves the loop by the same test as an error, so the caller cannot tell a
    // complete stream from a damaged one. Truncated input ends here too, once inflate can make no
    // more progress.
    const int rc = inflate(&z, Z_NO_FLUSH);
    const size_t got = room - z.avail_out;
    used += got;
    // Bytes inflated before an error or the size limit are kept.
    if (rc != Z_OK || (got == 0 && z.avail_in == 0)) break;
  }
  inflateEnd(&z);
  out.resize(used);
  return out;
}

// Each table entry is a chain: its last byte (suffix) and the code of the string before it
// (prefix). The length lets emit size the output in advance, and the first byte is what the next
// new entry needs. Codes 0 to 255 stand for themselves, 256 resets the table and 257 ends the
// data, so new entries start at 258.
std::string PDFDecodeLZW(std::string_view In, int64_t MaxSize, int EarlyChange) {
  constexpr int kMaxEntries = 4096;
  // Any non-zero value counts as 1.
  const int early = EarlyChange == 0 ? 0 : 1;
  const size_t cap = Cap(MaxSize);
  std::vector<uint16_t> prefix(kMaxEntries), length(kMaxEntries);
  std::vector<uint8_t> suffix(kMaxEntries), first(kMaxEntries);
  for (int i = 0; i < 256; ++i) {
    suffix[i] = first[i] = uint8_t(i);
    length[i] = 1;
  }
  std::string out;
  size_t pos = 0;
  uint32_t bitBuf = 0;
  int bits = 0;
  int width = 9, next = 258, prev = -1;
  // Codes are packed with the high bit first. Used bits stay in the top of bitBuf and are masked
  // off; at most 11 + 8 = 19 bits are pending, so 32 are enough. Input that ends inside a code
  // returns false and the partial code is dropped.
  auto readCode = [&](int& code) {
    while (bits < width) {
      if (pos >= In.size()) return false;
      bitBuf = (bitBuf << 8) | uint8_t(In[pos++]);
      bits += 8;
    }
    code = int((bitBuf >> (bits - width)) & ((1u << width) - 1));
    bits -= width;
    return true;
  };
  // Following prefixes yields the string from its last byte to its first, so the space is reserved
  // and filled backwards. The entry for code must already exist.
  auto emit = [&](int code) {
    const size_t len = length[code];
    const size_t at = out.size();
    out.resize(at + len);
    for (size_t i = len; i-- > 0;) {
      out[at + i] = char(suffix[code]);
      code = prefix[code];
    }
  };
  int code = 0;
  while (out.size() < cap && readCode(code) && code != 257) {
    if (code == 256) {
      width = 9;
      next = 258;
      prev = -1;
      continue;
    }
    if (code > next || (code == next && prev < 0) || code == 257) break;  // beyond the table
    if (code < next && (code < 256 || code >= 258)) {
      // A new entry is the previous string plus the first byte of this one. The first code after a
      // reset has no previous string and adds nothing; a full table stops growing but stays
      // usable.
      if (prev >= 0 && next < kMaxEntries) {
        prefix[next] = uint16_t(prev);
        suffix[next] = first[code];
        first[next] = first[prev];
        length[next] = uint16_t(std::min<int>(length[prev] + 1, 0xFFFF));
        ++next;
      }
      emit(code);
    } else if (code == next) {
      // The code names the entry that is just about to be made, so its string must be the previous
      // one plus that string's own first byte. Codes 65, 258 right after a reset: 258 becomes "AA"
      // and the output is "AAA". The entry has to be stored before emit can follow it.
      if (next < kMaxEntries) {
        prefix[next] = uint16_t(prev);
        suffix[next] = first[prev];
        first[next] = first[prev];
        length[next] = uint16_t(std::min<int>(length[prev] + 1, 0xFFFF));
        ++next;
        emit(code);
      } else {
        break;
      }
    } else {
      break;
    }
    // With early 1, codes go from 9 to 10 bits when next reaches 511 (511 + 1 >= 512); with early
    // 0, when it reaches 512. Twelve bits is the limit, which matches the 4096 entries.
    if (next + early >= (1 << width) && width < 12) ++width;
    prev = code;
  }
  // The loop tests the size only between codes, so the last string can run past the cap.
  if (out.size() > cap) out.resize(cap);
  return out;
}

std::string PDFDecodeASCII85(std::string_view In, int64_t MaxSize) {
  const size_t cap = Cap(MaxSize);
  std::string out;
  size_t i = 0;
  // An optional "<~" prefix.
  while (i < In.size() && (In[i] == ' ' || In[i] == '\t' || In[i] == '\r' || In[i] == '\n' ||
                           In[i] == '\f' || In[i] == 0))
    ++i;
  if (i + 1 < In.size() && In[i] == '<' && In[i + 1] == '~') i += 2;
  uint32_t sum = 0;
  int count = 0;
  static const uint32_t pow85[5] = {52200625, 614125, 7225, 85, 1};
  for (; i < In.size() && out.size() < cap; ++i) {
    const uint8_t b = uint8_t(In[i]);
    if (b >= '!' && b <= 'u') {
      // Five characters are the base-85 digits of one big-endian 32-bit number, highest digit
      // first; count is the position of the next digit.
      sum += (b - 33) * pow85[count];
      if (++count == 5) {
        out += char(sum >> 24);
        out += char(sum >> 16);
        out += char(sum >> 8);
        out += char(sum);
        sum = 0;
        count = 0;
      }
    } else if (b == 'z') {
      out.append(4, '\0');
    } else if (b == ' ' || b == '\t' || b == '\r' || b == '\n' || b == '\f' || b == 0) {
      continue;
    } else {
      break;  // "~>" or a byte outside the alphabet
    }
  }
  // A short last group of count characters gives count - 1 bytes. The missing digits would make
  // the value too small, so one unit of the last digit present is added. "5l" sums to 1090071875,
  // whose top byte is 64; adding 614125 gives 65, the "A" that was encoded. A single left-over
  // character gives nothing.
  if (count >= 2) {
    sum += pow85[count - 1];
    for (int k = 0; k < count - 1; ++k) out += char(sum >> (24 - 8 * k));
  }
  if (out.size() > cap) out.resize(cap);
  return out;
}

// Takes no limit because the result is at most half the input, rounded up. Characters that are not
// hex digits are skipped, and ">" ends the data.
std::string PDFDecodeASCIIHex(std::string_view In) {
  std::string out;
  out.reserve(In.size() / 2);
  int high = -1;
  for (char c : In) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c == '>')
      break;
    else
      continue;
    if (high < 0) {
      high = v;
    } else {
      out += char(high * 16 + v);
      high = -1;
    }
  }
  // An odd last digit counts as the high half of a byte: "4>" gives 0x40.
  if (high >= 0) out += char(high * 16);
  return out;
}

std::string PDFDecodeRunLength(std::string_view In, int64_t MaxSize) {
  const size_t cap = Cap(MaxSize);
  std::string out;
  size_t i = 0;
  while (i < In.size() && out.size() < cap) {
    const uint8_t l = uint8_t(In[i++]);
    if (l == 128) break;
    // Length bytes below 128 copy the next l + 1 bytes (2 copies 3), cut to what the input still
    // has; those above 128 repeat one byte 257 - l times (254 repeats it 3 times).
    if (l < 128) {
      const size_t n = std::min<size_t>(l + 1, In.size() - i);
      out.append(In.substr(i, n));
      i += n;
    } else {
      if (i >= In.size()) break;
      out.append(size_t(257 - l), In[i++]);
    }
  }
  if (out.size() > cap) out.resize(cap);
  return out;
}

namespace {

// One PNG-predicted row: X the row's data, Up the decoded row above; N bytes.
void UnfilterPNGRow(uint8_t Tag, uint8_t* __restrict Row, const uint8_t* __restrict X,
                    const uint8_t* __restrict Up, int64_t N, int64_t Bpp) {
  // The first pixel has no left neighbour, which counts as zero, so its bytes get loops of their
  // own. The minimum covers a row cut shorter than one pixel.
  const int64_t lead = std::min(Bpp, N);
  switch (Tag) {
    case 1:
      for (int64_t i = 0; i < lead; ++i) Row[i] = X[i];
      for (int64_t i = lead; i < N; ++i) Row[i] = uint8_t(X[i] + Row[i - Bpp]);
      break;
    case 2: {
      // Sixteen bytes a step (the compiler's own vectorising is not on at every
      // optimisation level), the tail byte by byte.
      using TBytes16 = uint8_t __attribute__((vector_size(16)));
      int64_t i = 0;
      for (; i + 16 <= N; i += 16) {
        TBytes16 x, up;
        std::memcpy(&x, X + i, 16);
        std::memcpy(&up, Up + i, 16);
        x += up;
        std::memcpy(Row + i, &x, 16);
      }
      for (; i < N; ++i) Row[i] = uint8_t(X[i] + Up[i]);
      break;
    }
    case 3:
      for (int64_t i = 0; i < lead; ++i) Row[i] = uint8_t(X[i] + Up[i] / 2);
      // The sum is taken as int, so it does not wrap before halving: 200 and 100 average to 150.
      for (int64_t i = lead; i < N; ++i) Row[i] = uint8_t(X[i] + (Row[i - Bpp] + Up[i]) / 2);
      break;
    case 4:
      for (int64_t i = 0; i < lead; ++i) Row[i] = uint8_t(X[i] + Up[i]);  // Paeth of (0, b, 0) is b
      for (int64_t i = lead; i < N; ++i) {
        const int a = Row[i - Bpp], b = Up[i], c = Up[i - Bpp];
        // Distances of left (a), above (b) and upper left (c) from the estimate a + b - c. Ties go
        // to a, then b. For a = 10, b = 20, c = 12 they are 8, 2 and 6, so b is added.
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        Row[i] = uint8_t(X[i] + ((pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c)));
      }
      break;
    default:  // None, and unknown tags
      std::memcpy(Row, X, size_t(N));
      break;
  }
}

}  // namespace

std::string PDFPredictorDecode(std::string_view In, int Predictor, int Colors, int Columns,
                               int BitsPerComponent, int64_t MaxSize) {
  // The other overload decodes inside the buffer it is given, so a copy is made and the caller's
  // bytes stay as they are.
  return PDFPredictorDecode(std::string(In), Predictor, Colors, Columns, BitsPerComponent, MaxSize);
}

// Predictor 2 selects the TIFF method; any other value is read as PNG rows, where the tag byte
// before each row picks the filter, not Predictor. Callers must therefore sort out "no predictor"
// beforehand, as ApplyPredictor does.
std::string PDFPredictorDecode(std::string&& In, int Predictor, int Colors, int Columns,
                               int BitsPerComponent, int64_t MaxSize) {
  Colors = std::max(Colors, 1);
  Columns = std::max(Columns, 1);
  if (BitsPerComponent < 1) BitsPerComponent = 8;
  // Distance in bytes to the same component of the pixel on the left, at least 1 so that pixels
  // smaller than a byte refer to the previous byte. Rows are rounded up to whole bytes: 10 one-bit
  // pixels take 2.
  const int64_t bpp = std::max<int64_t>(int64_t(Colors) * BitsPerComponent / 8, 1);
  const int64_t rowLen = (int64_t(Columns) * Colors * BitsPerComponent + 7) / 8;
  const int64_t inSize = int64_t(In.size());
  if (Predictor == 2) {
    // Only whole rows are kept; a partial last row is cut off.
    const int64_t rows = inSize / rowLen;
    if (rows * rowLen > MaxSize) return {};
    std::string out = std::move(In);
    out.resize(size_t(rows * rowLen));
    for (int64_t r = 0; r < rows; ++r) {
      uint8_t* row = reinterpret_cast<uint8_t*>(out.data()) + r * rowLen;
      if (BitsPerComponent == 16) {
        // Samples are big-endian and added as 16-bit values, so a carry reaches the high byte:
        // 0x00FF + 0x0001 gives 0x0100. Going left to right, the left sample is already decoded.
        for (int64_t i = int64_t(Colors) * 2; i + 1 < rowLen; i += 2) {
          const unsigned v =
              ((row[i] << 8) | row[i + 1]) + ((row[i - Colors * 2] << 8) | row[i - Colors * 2 + 1]);
          row[i] = uint8_t(v >> 8);
          row[i + 1] = uint8_t(v);
        }
      } else {
        for (int64_t i = bpp; i < rowLen; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
      }
    }
    return out;
  }
  // Rounded up so that a short last row counts. With rowLen 4 and 12 bytes of data there are 3
  // rows, the last holding a tag and one byte.
  const int64_t rows = (inSize + rowLen) / (rowLen + 1);
  // No rows (no data) gives nothing, before anything is sized by the row length.
  if (rows == 0 || rows * rowLen > MaxSize) return {};
  // Decoded in place: row r is read from r * (rowLen + 1) + 1, after its tag, and
  // written to r * rowLen, never past what is still to be read. The buffer grows
  // first when a short last row makes the result longer than the data.
  std::string out = std::move(In);
  out.resize(size_t(std::max(inSize, rows * rowLen)));
  uint8_t* const base = reinterpret_cast<uint8_t*>(out.data());
  const std::vector<uint8_t> zeros(size_t(rowLen), 0);
  // Each row's data is copied aside first, so the filters read memory they do not
  // write (which lets the compiler vectorise them).
  std::vector<uint8_t> rowData(static_cast<size_t>(rowLen));
  int64_t pos = 0, end = 0;  // end: the first byte no row has written
  for (int64_t r = 0; r < rows; ++r) {
    if (pos >= inSize) break;
    const uint8_t tag = base[pos++];
    // A tag with nothing after it writes no data; its row is zeroed at the end.
    if (pos >= inSize) break;
    const int64_t n = std::min(rowLen, inSize - pos);
    uint8_t* row = base + r * rowLen;
    std::memcpy(rowData.data(), base + pos, size_t(n));
    // The row above (zeros above the first).
    UnfilterPNGRow(tag, row, rowData.data(), r == 0 ? zeros.data() : row - rowLen, n, bpp);
    pos += n;
    end = r * rowLen + n;
  }
  // Bytes no row reached (a short last row, rows the data ends before) are zero.
  out.resize(size_t(rows * rowLen));
  // The buffer is shared with the input, so without this fill encoded bytes could remain behind
  // the last decoded one.
  std::fill(out.begin() + end, out.end(), '\0');
  return out;
}

// The stream's decoding

const std::string& TPDFStreamObject::GetData() {
  // Decoding happens on first use. For an object stream this returns an empty string, because
  // unpacking moves the data away.
  if (!Decoded) Decode(nullptr);
  return Data;
}

void TPDFStreamObject::Decode(TPDFTokenizer* Tokenizer) {
  if (Decoded || Data.empty()) return;
  // The steps below use Dictionary without testing it.
  if (!Dictionary) Dictionary = std::make_unique<TPDFDictionary>(Document);
  const int64_t cap = Document ? Document->MaxDecodedSize : int64_t(256) << 20;
  std::string filters = Dictionary->GetString("Filter");
  // Decryption must come before the filters, as PDF encrypts the already encoded bytes. It needs
  // the object's number and generation, so a stream numbered 0 is left alone.
  if (Document && Document->StreamEncrypted(*Dictionary) &&
      filters.find("Identity") == std::string::npos && ObjectNumber != 0)
    Document->Decrypt(Data, ObjectNumber, Generation);
  int early = 1;
  if (auto* parms = dynamic_cast<TPDFDictionary*>(Dictionary->GetValue("DecodeParms")))
    early = parms->GetInt("EarlyChange", 1);
  size_t from = 0;
  // Splits the comma-separated names: "A85,Fl" runs A85, then Fl. A name not listed here, such as
  // a picture codec, leaves Data unchanged for PDFDecodePictureCodec.
  while (from < filters.size() && !Data.empty()) {
    size_t comma = filters.find(',', from);
    if (comma == std::string::npos) comma = filters.size();
    const std::string name = filters.substr(from, comma - from);
    from = comma + 1;
    if (name == "FlateDecode" || name == "Fl")
      Data = PDFDecodeFlate(Data, cap);
    else if (name == "ASCII85Decode" || name == "A85")
      Data = PDFDecodeASCII85(Data, cap);
    else if (name == "LZWDecode" || name == "LZW")
      Data = PDFDecodeLZW(Data, cap, early);
    else if (name == "RunLengthDecode" || name == "RL")
      Data = PDFDecodeRunLength(Data, cap);
    else if (name == "ASCIIHexDecode" || name == "AHx")
      Data = PDFDecodeASCIIHex(Data);
  }
  ApplyPredictor();
  // Set before unpacking, so a further call to Decode returns at once instead of filtering again.
  Decoded = true;
  if (Dictionary->GetString("Type") == "ObjStm") UnpackObjectStream(Tokenizer);
}

void TPDFStreamObject::ApplyPredictor() {
  TPDFObject* v = Dictionary ? Dictionary->GetValue("DecodeParms") : nullptr;
  auto* parms = dynamic_cast<TPDFDictionary*>(v);
  // DecodeParms may be an array with one entry per filter; the first dictionary in it is used.
  if (auto* a = dynamic_cast<TPDFArray*>(v)) {
    for (int i = 0; i < a->Count() && !parms; ++i)
      parms = dynamic_cast<TPDFDictionary*>(a->Item(i));
  }
  if (!parms) return;
  const int predictor = parms->GetInt("Predictor", 1);
  if (predictor <= 1 || Data.empty()) return;
  const int64_t cap = Document ? Document->MaxDecodedSize : int64_t(256) << 20;
  // Data is moved in so that decoding reuses its buffer. A result above the cap leaves Data empty.
  Data = PDFPredictorDecode(std::move(Data), predictor, parms->GetInt("Colors", 1),
                            parms->GetInt("Columns", 1), parms->GetInt("BitsPerComponent", 8), cap);
}

// Works in two passes: the N pairs of object number and offset at the start are read first, then
// each object is parsed at First plus its offset. With First 10 and the header "11 0 12 5 ",
// object 11 starts at byte 10 and object 12 at byte 15. A tokenizer passed in has its data
// replaced and does not get it back; only InObjectStream is restored.
void TPDFStreamObject::UnpackObjectStream(TPDFTokenizer* Tokenizer) {
  if (Document == nullptr) return;
  const int n = Dictionary->GetInt("N", 0);
  const int firstOffset = Dictionary->GetInt("First", 0);
  TPDFTokenizer own;
  TPDFTokenizer& t = Tokenizer ? *Tokenizer : own;
  t.SetData(std::make_shared<const std::string>(std::move(Data)));
  Data.clear();
  std::vector<std::unique_ptr<TPDFIndirectObject>> pending;
  for (int i = 0; i < n; ++i) {
    if (!t.Next()) break;
    // Copied because the tokenizer moves on to the offset before the number is used.
    const TPDFToken number = t.Current();
    if (!t.Next()) break;
    auto o = std::make_unique<TPDFIndirectObject>(Document);
    o->ObjectNumber = int32_t(number.Int);
    // Generation holds the offset for now; the second pass takes it out and sets the 0 that
    // objects in object streams have.
    o->Generation = int32_t(t.Current().Int);
    t.TokenCount = 0;
    pending.push_back(std::move(o));
  }
  const bool savedIn = t.InObjectStream;
  t.InObjectStream = true;
  for (auto& o : pending) {
    const int64_t at = int64_t(firstOffset) + o->Generation;
    o->Generation = 0;
    // A bad offset skips only this object; the others are still loaded.
    if (at < 0 || uint64_t(at) >= t.DataEnd) continue;
    t.Position = size_t(at);
    // Reading the previous object may have reached the end of the data, and offsets need not
    // ascend.
    t.Eof = false;
    if (!t.Next()) continue;
    t.TokenCount = 0;
    if (t.Current().Kind == tkNull) continue;
    t.ObjectNumber = o->ObjectNumber;
    t.ObjectGeneration = 0;
    o->Value = TPDFObject::ReadObject(t, Document);
    if (!o->Value) continue;
    // Must be set before the Decode below, which tests the stream's own number.
    o->Value->ObjectNumber = o->ObjectNumber;
    if (auto* s = dynamic_cast<TPDFStreamObject*>(o->Value.get())) {
      // Images are decoded now only when the document both loads and embeds them; otherwise
      // GetData does it on demand.
      const bool image = s->Dictionary && s->Dictionary->GetString("Subtype") == "Image";
      // A nested stream decodes with a tokenizer of its own, so this one keeps its data.
      if (!image || (Document->LoadImages && Document->EmbedImages)) s->Decode(nullptr);
    }
    Document->AddObject(std::move(o));
  }
  t.InObjectStream = savedIn;
}

bool PDFDecodePictureCodec(TPDFStreamObject& Stream, std::string& Data) {
  if (!Stream.Dictionary) return false;
  const std::string filters = Stream.Dictionary->GetString("Filter");
  const size_t comma = filters.rfind(',');
  const std::string last = comma == std::string::npos ? filters : filters.substr(comma + 1);
  TPDFObject* parms = Stream.Dictionary->GetValue("DecodeParms");
  if (last == "CCITTFaxDecode" || last == "CCF") {
    TPDFCCITTFaxDecoder(parms).Decode(Data);
    return true;
  }
  if (last == "JBIG2Decode") {
    // Stays empty when DecodeParms names no globals stream. When it does, GetData decodes that
    // stream first.
    std::string globals;
    // The entries of an array run parallel to the filters, so the last one belongs to the last
    // filter.
    if (auto* a = dynamic_cast<TPDFArray*>(parms)) parms = a->Count() ? a->Item(a->Count() - 1) : nullptr;
    if (auto* d = dynamic_cast<TPDFDictionary*>(parms))
      if (auto* g = dynamic_cast<TPDFStreamObject*>(d->GetValue("JBIG2Globals"))) globals = g->GetData();
    Data = TJBIG2Image::Decode(Data, globals);
    return true;
  }
  return false;
}

}  // namespace ht
