/*
 * Reads the members of a CHM archive from a seekable stream. The constructors check the headers
 * and record where the directory and the content start; LoadDirectory then fills the entry list,
 * the section names and the table of contents. Members are read through ReadEntry, which takes
 * stored bytes directly or passes to ReadSection for the other sections, and archive bytes come
 * through the bounds-checked ReadAt. Reads move the shared stream's position and may replace the
 * block cache, so one document must not be read from two threads at once.
 */
#include "office/archives/chm_document.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/encoding/base64.h"
#include "core/encoding/text_input.h"
#include "core/html/html_node.h"
#include "core/html/html_parser.h"
#include "core/io/files.h"
#include "core/nodes/attributes.h"
#include "core/nodes/node_list.h"
#include "core/xml_json/xml_stream.h"
#include "office/base/lzx_decoder.h"
#include "office/base/office_routines.h"

namespace ht {

// --- TStreamClone -------------------------------------------------------------------

TStreamClone::TStreamClone(std::istream& Source, int64_t Offset, int64_t Size)
    : std::istream(nullptr), FSource(&Source), FOffset(Offset), FSize(Size), FBuf(*this) {
  // The base starts with a null buffer because FBuf is not yet constructed at that point.
  // Attaching it here also clears the error state that the null buffer caused.
  rdbuf(&FBuf);
}

TStreamClone::~TStreamClone() = default;

// Clears the source first, because tellg reports -1 on a failed stream. With offset 100 and size
// 50, a source at 120 has 30 bytes left, and one at 150 or beyond has none.
int64_t TStreamClone::TBuf::Remaining() {
  C.FSource->clear();
  const int64_t pos = int64_t(C.FSource->tellg());
  if (pos < 0) return 0;
  return std::max<int64_t>(0, C.FOffset + C.FSize - pos);
}

// No get area is ever set up, so this peeks at the source without consuming. That is also why
// uflow needs its own version: the default one would advance a get pointer that does not exist.
TStreamClone::TBuf::int_type TStreamClone::TBuf::underflow() {
  if (Remaining() <= 0) return traits_type::eof();
  return C.FSource->peek();
}

TStreamClone::TBuf::int_type TStreamClone::TBuf::uflow() {
  if (Remaining() <= 0) return traits_type::eof();
  return C.FSource->get();
}

std::streamsize TStreamClone::TBuf::xsgetn(char* S, std::streamsize N) {
  const int64_t n = std::min<int64_t>(N, Remaining());
  if (n <= 0) return 0;
  C.FSource->read(S, n);
  return C.FSource->gcount();
}

// -1 tells the stream library that no more characters will come, while 0 would only mean that the
// number is unknown.
std::streamsize TStreamClone::TBuf::showmanyc() {
  const int64_t n = Remaining();
  return n > 0 ? n : -1;
}

// Callers see positions counted from the window's start. With offset 100 and size 50, seeking to
// -10 from the end puts the source at 140 and returns 40. Seeking past the window's end is not
// refused here; later reads then find nothing remaining.
TStreamClone::TBuf::pos_type TStreamClone::TBuf::seekoff(off_type Off, std::ios_base::seekdir Dir,
                                                         std::ios_base::openmode) {
  std::istream& s = *C.FSource;
  s.clear();
  int64_t to;
  if (Dir == std::ios_base::beg)
    to = C.FOffset + Off;
  else if (Dir == std::ios_base::cur)
    to = int64_t(s.tellg()) + Off;
  else
    to = C.FOffset + C.FSize + Off;
  if (to < 0) return pos_type(off_type(-1));
  s.seekg(to);
  if (!s) return pos_type(off_type(-1));
  return pos_type(off_type(int64_t(s.tellg()) - C.FOffset));
}

TStreamClone::TBuf::pos_type TStreamClone::TBuf::seekpos(pos_type Pos,
                                                         std::ios_base::openmode Which) {
  return seekoff(off_type(Pos), std::ios_base::beg, Which);
}

// --- TCHMDocument -------------------------------------------------------------------

namespace {

// Bytes go through uint8_t because plain char may be signed and would smear its sign over the
// higher bits. The index is not checked: the caller must ensure that P + 3 lies inside B.
uint32_t Le32(const std::string& B, size_t P) {
  return uint32_t(uint8_t(B[P])) | (uint32_t(uint8_t(B[P + 1])) << 8) |
         (uint32_t(uint8_t(B[P + 2])) << 16) | (uint32_t(uint8_t(B[P + 3])) << 24);
}
uint16_t Le16(const std::string& B, size_t P) {
  return uint16_t(uint8_t(B[P]) | (uint8_t(B[P + 1]) << 8));
}
uint64_t Le64(const std::string& B, size_t P) {
  return uint64_t(Le32(B, P)) | (uint64_t(Le32(B, P + 4)) << 32);
}

// ENCINT: big-endian 7-bit groups, a set top bit meaning another byte follows; at most
// 8 bytes. False when the value runs past End.
bool ReadEncInt(const std::string& B, size_t& P, size_t End, uint32_t& V) {
  V = 0;
  for (int i = 0; i < 8; ++i) {
    if (P >= End) return false;
    const uint8_t b = uint8_t(B[P++]);
    // The bytes 0x81 0x00 give 1, then 1 * 128 + 0 = 128. Eight groups can carry 56 bits, of which
    // V keeps the low 32. P advances as bytes are consumed, even when the value turns out to be
    // cut off.
    V = (V << 7) | (b & 0x7F);
    if ((b & 0x80) == 0) return true;
  }
  return true;
}

// Appended to a section's storage path. Whether this member exists decides if ReadSection
// decompresses or reads the content as stored.
const char16_t kResetTable[] =
    u"Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable";

}  // namespace

// Path, Bits and BlockSize identify the section the cache belongs to; a change in any of them
// discards it. LastBlock is the block whose state the decoder holds, or -1 when that state cannot
// be continued. Blocks holds up to four decoded blocks, oldest first.
struct TCHMDocument::TSectionCache {
  String Path;
  int32_t Bits = 0;
  int64_t BlockSize = 0;
  std::unique_ptr<TLZXDecoder> Decoder;
  int64_t LastBlock = -1;
  std::vector<std::pair<int64_t, std::string>> Blocks;
};

TCHMDocument::TCHMDocument(std::istream* Stream, StringView FileName, bool OwnsStream)
    : FStream(Stream), FFileName(FileName), FOwnsStream(OwnsStream) {
  try {
    Open();
  } catch (...) {
    // The destructor does not run when a constructor throws, so an owned stream has to be freed
    // here.
    if (FOwnsStream) delete FStream;
    throw;
  }
}

TCHMDocument::TCHMDocument(StringView FileName) : FFileName(FileName), FOwnsStream(true) {
  auto f = std::make_unique<std::ifstream>(FileNameToPath(FileName), std::ios::binary);
  if (!f->is_open())
    throw EFOpenError(u"Cannot open file \"" + FFileName + u"\". No such file or directory");
  FStream = f.release();
  try {
    Open();
  } catch (...) {
    delete FStream;
    throw;
  }
}

TCHMDocument::~TCHMDocument() {
  if (FOwnsStream) delete FStream;
}

std::string TCHMDocument::ReadAt(int64_t Pos, int64_t Count) {
  if (Pos < 0 || Count <= 0 || Pos >= FFileSize) return {};
  // Shortens Count by subtraction, so Pos + Count is never formed and cannot overflow.
  Count = std::min(Count, FFileSize - Pos);
  std::string out(size_t(Count), '\0');
  // An earlier read that hit the end leaves the stream failed, and seekg would then do nothing.
  FStream->clear();
  FStream->seekg(Pos);
  FStream->read(out.data(), Count);
  out.resize(size_t(std::max<std::streamsize>(0, FStream->gcount())));
  return out;
}

void TCHMDocument::Open() {
  FStream->clear();
  FStream->seekg(0, std::ios::end);
  FFileSize = std::max<int64_t>(0, int64_t(FStream->tellg()));
  const std::string h = ReadAt(0, 0x60);
  auto bad = [] { return ECHMError(u"Invalid CHM file"); };
  if (h.size() < 0x58 || h.compare(0, 4, "ITSF") != 0) throw bad();
  const uint32_t version = Le32(h, 4);
  const uint64_t dirOffset = Le64(h, 0x48);
  const uint64_t dirLength = Le64(h, 0x50);
  // The offset is checked first so that the subtraction cannot wrap. Adding offset and length
  // instead could overflow on large values.
  if (dirOffset >= uint64_t(FFileSize) || dirLength > uint64_t(FFileSize) - dirOffset) throw bad();
  // Before version 3 the content follows the directory directly: offset 0x78 and length 0x1054
  // give 0x10CC. From version 3 on the header stores the position itself, which is why it must
  // then be 0x60 bytes long.
  uint64_t content = dirOffset + dirLength;
  if (version >= 3) {
    if (h.size() < 0x60) throw bad();
    content = Le64(h, 0x58);
  }
  if (content > uint64_t(FFileSize)) throw bad();
  const std::string p = ReadAt(int64_t(dirOffset), 0x54);
  if (p.size() < 0x54 || p.compare(0, 4, "ITSP") != 0) throw bad();
  const uint32_t headerLen = Le32(p, 8);
  FChunkSize = Le32(p, 0x10);
  FChunkCount = Le32(p, 0x2C);
  // The minimum of 20 matters to ReadListingChunk, which subtracts 20 from the chunk size without
  // a sign and starts reading at byte 20. The bound on headerLen keeps the first chunk's position
  // within the file.
  if (headerLen < 0x54 || headerLen > dirLength || FChunkSize < 20 || FChunkSize > kMaxChunkSize)
    throw bad();
  FDirectoryOffset = int64_t(dirOffset) + headerLen;
  // Multiplied in 64 bits: 65536 chunks of 65536 bytes would wrap to 0 in 32 bits and pass.
  if (uint64_t(FChunkCount) * FChunkSize > uint64_t(FFileSize - FDirectoryOffset)) throw bad();
  FContentOffset = int64_t(content);
}

void TCHMDocument::AddEntry(TCHMContentObject E) {
  auto it = FEntries.find(E.Key);
  if (it != FEntries.end()) {
    // A later entry with the same key replaces the earlier one but keeps its place in the list, so
    // indexes already in the map stay right.
    FEntryList[it->second] = std::move(E);
    return;
  }
  // The map stores indexes because the vector may move its elements as it grows. Pointers returned
  // by FindEntry are good only until more entries are added.
  FEntries.emplace(E.Key, FEntryList.size());
  FEntryList.push_back(std::move(E));
}

void TCHMDocument::ReadListingChunk(const std::string& Chunk) {
  const uint32_t freeSpace = Le32(Chunk, 4);
  if (freeSpace > Chunk.size() - 20) return;
  // Entries fill the chunk from byte 20 up to the free space at its end: a 4096-byte chunk with
  // 1000 free bytes holds them in 20 to 3095.
  const size_t end = Chunk.size() - freeSpace;
  size_t p = 20;
  while (p < end) {
    uint32_t len = 0, section = 0, offset = 0, length = 0;
    // A malformed entry ends this chunk, as the start of the next one can no longer be found.
    // Entries already added stay.
    if (!ReadEncInt(Chunk, p, end, len) || len == 0 || len > end - p) break;
    String name = Utf8ToString(std::string_view(Chunk).substr(p, len));
    p += len;
    if (!ReadEncInt(Chunk, p, end, section) || !ReadEncInt(Chunk, p, end, offset) ||
        !ReadEncInt(Chunk, p, end, length))
      break;
    if (!name.empty() && name[0] == u'/') name.erase(0, 1);
    TCHMContentObject e;
    e.Key = UnicodeLower(name);
    // Counted after the leading slash is gone, so the root "/" and names such as "/ab" are
    // skipped. p is already past the entry, so the walk goes on.
    if (e.Key.size() < 3) continue;
    e.Name = std::move(name);
    e.Section = int32_t(section);
    // Values of 2^31 and above turn negative here, and ReadEntry answers those with empty bytes.
    e.Offset = int32_t(offset);
    e.Length = int32_t(length);
    AddEntry(std::move(e));
  }
}

void TCHMDocument::ReadDirectory() {
  for (uint32_t k = 0; k < FChunkCount; ++k) {
    const std::string chunk = ReadAt(FDirectoryOffset + int64_t(k) * FChunkSize, FChunkSize);
    if (chunk.size() != FChunkSize) break;
    if (chunk.compare(0, 4, "PMGL") == 0) ReadListingChunk(chunk);
  }
  // Done after the last chunk, because the name list is itself a member and may be listed in any
  // of them.
  if (FindEntry(u"::dataspace/namelist")) ReadNameList();
}

void TCHMDocument::ReadNameList() {
  const std::string b = ReadEntry(*FindEntry(u"::dataspace/namelist"));
  if (b.size() < 4) return;
  const uint16_t count = Le16(b, 2);
  size_t p = 4;
  for (uint16_t i = 0; i < count && p + 2 <= b.size(); ++i) {
    const uint16_t n = Le16(b, p);
    p += 2;
    // The stored count leaves out the terminating zero, hence the + 1. The cap of 32 bounds what
    // one name can take.
    const size_t chars = std::min<size_t>(size_t(n) + 1, 32);
    String name;
    for (size_t c = 0; c < chars && p + 2 <= b.size(); ++c, p += 2) {
      const char16_t ch = Le16(b, p);
      if (ch == 0) {
        // Steps over the zero and whatever is left of the name's characters, as break skips the
        // loop's own increment. With 13 characters and the zero at index 12, that is 2 bytes.
        p += 2 * (chars - c);
        break;
      }
      name += ch;
    }
    // Empty names are kept too, because a name's position in this list is the section number that
    // ReadEntry looks up.
    FNameList.push_back(std::move(name));
  }
}

// The order matters. The later steps find their members through the directory; ReadSystem precedes
// ReadWindows, which fills in the contents file only if it is still empty; ReadTOC needs that name
// settled.
void TCHMDocument::LoadDirectory() {
  ReadDirectory();
  ReadSystem();
  ReadWindows();
  ReadTOC();
}

// Ignores case, since keys are stored lower-cased. Name must come without a leading slash.
const TCHMContentObject* TCHMDocument::FindEntry(StringView Name) const {
  const auto it = FEntries.find(UnicodeLower(Name));
  return it == FEntries.end() ? nullptr : &FEntryList[it->second];
}

std::string TCHMDocument::GetFileByName(StringView Name) {
  const TCHMContentObject* e = FindEntry(Name);
  return e ? ReadEntry(*e) : std::string();
}

std::string TCHMDocument::GetFile(StringView Name) {
  if (FEntries.empty()) LoadDirectory();
  return GetFileByName(Name);
}

std::string TCHMDocument::ReadEntry(const TCHMContentObject& E) {
  if (E.Section == 0) {
    if (E.Offset < 0 || E.Length <= 0) return {};
    return ReadAt(FContentOffset + E.Offset, E.Length);
  }
  // The other sections are known only by name, so they cannot be read until ReadNameList has run.
  if (E.Section < 0 || size_t(E.Section) >= FNameList.size()) return {};
  return ReadSection(u"::DataSpace/Storage/" + FNameList[size_t(E.Section)] + u"/", E.Offset,
                     E.Length);
}

// Offset and Length count in the section's unpacked bytes. The result is either the whole range,
// shortened to the section's end and to kMaxSectionRead, or empty.
std::string TCHMDocument::ReadSection(StringView Path, int64_t Offset, int64_t Length) {
  const String p(Path);
  const TCHMContentObject* content = FindEntry(p + u"Content");
  const TCHMContentObject* reset = FindEntry(p + kResetTable);
  if (Offset < 0 || Length <= 0) return {};
  if (!reset) {
    if (!content || Offset >= content->Length) return {};
    const int64_t n = std::min<int64_t>(Length, content->Length - Offset);
    return ReadAt(FContentOffset + content->Offset + Offset, n);
  }
  const TCHMContentObject* control = FindEntry(p + u"ControlData");
  if (!control) return {};
  const std::string cd = ReadEntry(*control);
  if (cd.size() < 24 || cd.compare(4, 4, "LZXC") != 0) return {};
  const uint32_t version = Le32(cd, 8);
  if (version > 2) return {};
  // The window the control data names (in 32 KiB units from version 2 on), else 64 KiB.
  uint64_t window = Le32(cd, 16);
  // A stored 4 means 4 * 0x8000 = 131072 = 2^17, so bits becomes 17. A size that is no power of
  // two from 2^15 to 2^21 leaves bits at 16.
  if (version == 2) window *= 0x8000;
  int32_t bits = 16;
  for (int32_t b = 15; b <= 21; ++b)
    if (window == (uint64_t(1) << b)) bits = b;

  const std::string rt = ReadEntry(*reset);
  if (rt.size() < 40) return {};
  const uint32_t count = Le32(rt, 4);
  const uint64_t uncompressed = Le64(rt, 16);
  const uint64_t compressed = Le64(rt, 24);
  const uint64_t blockSize = Le64(rt, 32);
  // Limiting count to the 8-byte entries that really follow the 40-byte header lets entry() index
  // the table without a check of its own.
  if (count == 0 || count > (rt.size() - 40) / 8 || blockSize == 0 ||
      blockSize > (uint64_t(1) << bits) || !content || compressed > uint64_t(content->Length))
    return {};
  if (uint64_t(Offset) >= uncompressed) return {};
  Length = std::min<int64_t>({Length, int64_t(uncompressed - uint64_t(Offset)), kMaxSectionRead});
  const int64_t bs = int64_t(blockSize);
  // With 32768-byte blocks, offset 40000 and length 30000 touch blocks 1 and 2, as the last byte
  // is 69999.
  const int64_t first = Offset / bs;
  const int64_t last = (Offset + Length - 1) / bs;
  if (last >= int64_t(count)) return {};
  auto entry = [&](int64_t k) { return Le64(rt, 40 + size_t(k) * 8); };

  if (!FCache || FCache->Path != p || FCache->Bits != bits || FCache->BlockSize != bs) {
    FCache = std::make_unique<TSectionCache>();
    FCache->Path = p;
    FCache->Bits = bits;
    FCache->BlockSize = bs;
    FCache->Decoder = std::make_unique<TLZXDecoder>(bits);
  }
  TSectionCache& cache = *FCache;
  const int64_t contentStart = FContentOffset + content->Offset;
  // Block j decoded by the decoder, which must hold block j - 1 when j is odd (blocks
  // come in pairs between resets).
  auto decode = [&](int64_t j) -> const std::string* {
    const uint64_t from = entry(j);
    // A block's packed data ends where the next one begins; the last block ends at the section's
    // compressed size.
    const uint64_t to = j + 1 < int64_t(count) ? entry(j + 1) : compressed;
    // Cleared before anything can fail, since a decode that stops midway leaves a decoder state
    // that no later block may build on.
    cache.LastBlock = -1;
    if (to < from || to > compressed) return nullptr;
    const std::string packed = ReadAt(contentStart + int64_t(from), int64_t(to - from));
    if (packed.size() != to - from) return nullptr;
    // The last block of the section may be shorter.
    const int64_t outLen = std::min<int64_t>(bs, int64_t(uncompressed) - j * bs);
    if ((j & 1) == 0) cache.Decoder->Reset();
    std::string block(size_t(outLen), '\0');
    if (cache.Decoder->Decompress(reinterpret_cast<const uint8_t*>(packed.data()),
                                  reinterpret_cast<uint8_t*>(block.data()), int32_t(packed.size()),
                                  int32_t(outLen)) != 0)
      return nullptr;
    cache.LastBlock = j;
    if (cache.Blocks.size() >= 4) cache.Blocks.erase(cache.Blocks.begin());
    cache.Blocks.emplace_back(j, std::move(block));
    // Valid only until the next decode, which may erase or move the stored blocks. The loop below
    // copies each block out before asking for another.
    return &cache.Blocks.back().second;
  };
  auto block = [&](int64_t k) -> const std::string* {
    for (const auto& [j, b] : cache.Blocks)
      if (j == k) return &b;
    // An odd block needs the decoder's state and not just its predecessor's output, so block k - 1
    // is decoded again even when its bytes are cached. Sequential reads avoid this because
    // LastBlock already matches.
    if ((k & 1) && cache.LastBlock != k - 1 && !decode(k - 1)) return nullptr;
    return decode(k);
  };

  std::string out;
  // Reserves at most 16 MiB in advance, so a large claimed length costs memory only as blocks
  // really decode.
  out.reserve(size_t(std::min<int64_t>(Length, int64_t(16) << 20)));
  try {
    for (int64_t k = first; k <= last; ++k) {
      const std::string* b = block(k);
      if (!b) return {};
      // Only the first block is entered partway. In the example above, block 1 skips 7232 bytes
      // and gives 25536, and block 2 gives the remaining 4464, together 30000.
      const int64_t skip = k == first ? Offset - k * bs : 0;
      const int64_t n =
          std::min<int64_t>(int64_t(b->size()) - skip, Offset + Length - k * bs - skip);
      if (skip < 0 || n < 0) return {};
      out.append(b->data() + skip, size_t(n));
    }
  } catch (const ELZXException&) {
    cache.LastBlock = -1;
    return {};
  }
  if (int64_t(out.size()) != Length) return {};
  return out;
}

String TCHMDocument::GetEntryText(const TCHMContentObject& E) {
  const std::string b = ReadEntry(E);
  const int32_t cp =
      DetectMetaCharset(reinterpret_cast<const uint8_t*>(b.data()), int32_t(b.size()));
  return BytesToStringCP(b, cp);
}

void TCHMDocument::ReadSystem() {
  const TCHMContentObject* e = FindEntry(u"#SYSTEM");
  if (!e) return;
  const std::string b = ReadEntry(*e);
  size_t p = 4;
  // After 4 leading bytes come records of a 2-byte code, a 2-byte length and the data. A record
  // that claims more than is left ends the walk.
  while (p + 4 <= b.size()) {
    const uint16_t code = Le16(b, p);
    const uint16_t len = Le16(b, p + 2);
    p += 4;
    if (len > b.size() - p) break;
    // Only the first 511 bytes are used, but p still moves by the full length so that the next
    // record is found.
    std::string data = b.substr(p, std::min<size_t>(len, 511));
    p += len;
    data = data.substr(0, data.find('\0'));
    if (code == 0) {
      FContentsFile = BytesToStringCP(data, 0);
    } else if (code == 6 && FContentsFile.empty()) {
      // Code 6 supplies a base name, so "help" is tried as "help.hhc". It counts only when no
      // contents file is set yet and that member exists.
      const String hhc = BytesToStringCP(data, 0) + u".hhc";
      if (FindEntry(hhc)) FContentsFile = hhc;
    }
  }
}

void TCHMDocument::ReadWindows() {
  const TCHMContentObject* w = FindEntry(u"#WINDOWS");
  const TCHMContentObject* s = FindEntry(u"#STRINGS");
  if (!w || !s) return;
  const std::string wb = ReadEntry(*w);
  const std::string sb = ReadEntry(*s);
  if (wb.size() < 8) return;
  const uint32_t count = Le32(wb, 0);
  const uint32_t size = Le32(wb, 4);
  auto cstring = [&](uint32_t Off) -> String {
    // An offset outside the strings gives an empty text, and a string with no terminator runs to
    // the end of the data.
    if (Off >= sb.size()) return {};
    const size_t z = sb.find('\0', Off);
    return Utf8ToString(std::string_view(sb).substr(Off, z == std::string::npos ? z : z - Off));
  };
  // The last field read starts at 0x64 and takes 4 bytes, so a shorter record could not hold it.
  if (size < 0x68) return;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t at = 8 + i * size;
    if (at + size > wb.size()) break;
    // The first record with a non-empty value wins, and a contents file already set by ReadSystem
    // is left alone.
    if (FTitle.empty()) FTitle = cstring(Le32(wb, size_t(at) + 0x14));
    if (FContentsFile.empty()) FContentsFile = cstring(Le32(wb, size_t(at) + 0x60));
    if (FIndexFile.empty()) FIndexFile = cstring(Le32(wb, size_t(at) + 0x64));
  }
}

void TCHMDocument::ReadTOC() {
  if (FContentsFile.empty()) return;
  FTOC.clear();
  FTOC.reserve(4096);
  const TCHMContentObject* e = FindEntry(FContentsFile);
  if (!e) return;
  std::istringstream in(ReadEntry(*e));
  THtSAXXMLParser sax(in, THtmlEncoding::heDefault);
  constexpr int32_t kDepth = 32;
  std::vector<String> path(kDepth);
  int32_t level = 0;
  String name, local;
  auto lower = [](const String& T) { return AsciiLower(T) == T ? T : UnicodeLower(T); };
  while (sax.Next()) {
    const String& tag = sax.Tag();
    if (sax.EventType() == THtSAXEventType::seTagStart) {
      if (AsciiLower(tag) == u"ul") {
        ++level;
      } else if (tag == u"param") {
        const String n = sax.GetAttr(u"name");
        if (n == u"Name") {
          name = lower(sax.GetAttr(u"value"));
          // Recorded even when the item has no page, so a plain heading still appears in the keys
          // of the items below it. Levels outside the array are not recorded.
          if (level >= 0 && level < kDepth) path[size_t(level)] = name;
        } else if (n == u"Local") {
          local = lower(sax.GetAttr(u"value"));
        }
      }
    } else if (sax.EventType() == THtSAXEventType::seTagEnd) {
      const String t = AsciiLower(tag);
      if (t == u"ul") {
        --level;
      } else if (t == u"object") {
        // Items need both a name and a page to be stored. Both are cleared after each object, so
        // nothing carries over to the next.
        if (!name.empty() && !local.empty()) {
          String key;
          if (OnTOCItem) {
            OnTOCItem(key, name, path, level);
          } else {
            // Joins the names of the enclosing levels. The first list is level 1, so with no name
            // outside the lists path[0] is empty: "setup" at level 2 under "intro" gets the key
            // ".intro.setup".
            for (int32_t i = 0; i < level && i < kDepth; ++i) key += path[size_t(i)] + u".";
            key += name;
          }
          // Items that end up with the same key overwrite each other, and the last one stays.
          FTOC[key] = TCHMTOCItem{name, local};
        }
        name.clear();
        local.clear();
      }
    }
  }
}

}  // namespace ht
