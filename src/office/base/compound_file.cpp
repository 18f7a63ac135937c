/*
 * Reads a compound file, the container of sectors and directory entries used by binary Office
 * documents. The constructor checks the header, loads the allocation tables and flattens the
 * directory into entries_, whose indices the lookup methods return and ReadStream takes. Stream
 * contents are fetched on demand by following a chain of sector numbers, small ones out of the
 * mini stream held in memory. The source stream must therefore outlive the container and keep its
 * content. Inconsistent structures end in an exception through Corrupt.
 */
#include "office/base/compound_file.h"

#include <cstring>
#include <sstream>

namespace ht {

namespace {

// Table values above this are markers rather than sector numbers.
constexpr uint32_t kMaxRegSect = 0xFFFFFFFA;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr int kMaxDepth = 64;

// Little-endian read: the bytes D0 CF give 0xCFD0. The casts to uint8_t stop a signed char from
// spreading its sign bit. The caller guarantees that the bytes exist.
uint16_t U16(std::string_view d, size_t at) {
  return uint16_t(uint8_t(d[at]) | (uint8_t(d[at + 1]) << 8));
}
uint32_t U32(std::string_view d, size_t at) {
  return uint32_t(uint8_t(d[at])) | (uint32_t(uint8_t(d[at + 1])) << 8) |
         (uint32_t(uint8_t(d[at + 2])) << 16) | (uint32_t(uint8_t(d[at + 3])) << 24);
}

}  // namespace

void TCDFContainer::Corrupt() {
  throw EHtOfficeException(u"Office container file is corrupted");
}

TCDFContainer::TCDFContainer(std::istream& Stream) {
  Stream.clear();
  // The container may begin in the middle of the stream; all later offsets count from this
  // position.
  const auto start = Stream.tellg();
  if (start < 0) Corrupt();
  Stream.seekg(0, std::ios::end);
  const auto end = Stream.tellg();
  Stream.seekg(start);
  if (end < start) Corrupt();
  stream_ = &Stream;
  base_ = int64_t(start);
  fileSize_ = uint64_t(end - start);
  // A file in memory is read in place.
  if (auto* sb = dynamic_cast<std::stringbuf*>(Stream.rdbuf())) {
    const std::string_view all = sb->view();
    // The view is used only if it covers the stream exactly up to its end. Otherwise memory_ keeps
    // a null data pointer, which the read methods take as the sign to go through the stream.
    if (uint64_t(all.size()) == uint64_t(end)) memory_ = all.substr(size_t(start));
  }
  std::string header(size_t(std::min<uint64_t>(fileSize_, 512)), '\0');
  Stream.read(header.data(), std::streamsize(header.size()));
  if (size_t(Stream.gcount()) != header.size()) Corrupt();
  Stream.clear();
  Stream.seekg(start);

  std::string_view d = header;
  static constexpr unsigned char kSig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (d.size() < 512 || std::memcmp(d.data(), kSig, 8) != 0) Corrupt();
  major_ = U16(d, 0x1A);
  // The byte order mark for little-endian, the order in which U16 and U32 read.
  if (U16(d, 0x1C) != 0xFFFE) Corrupt();
  const uint16_t shift = U16(d, 0x1E);
  // Version 3 goes with sectors of 512 bytes (1 << 9), version 4 with 4096 (1 << 12).
  if (!((major_ == 3 && shift == 9) || (major_ == 4 && shift == 12))) Corrupt();
  // The shift of the mini sectors: 1 << 6 is the 64 set in miniSize_ below.
  if (U16(d, 0x20) != 6) Corrupt();
  sectorSize_ = 1u << shift;
  miniSize_ = 64;
  cutoff_ = U32(d, 0x38);
  if (cutoff_ != 4096) Corrupt();
  // Sector n lies at (n + 1) * size; a last sector cut short counts as whole and is
  // padded with zeros, as writers often leave it so.
  sectorCount_ = (fileSize_ + sectorSize_ - 1) / sectorSize_ - 1;

  // The sectors of the allocation table: 109 in the header, the rest in a chain of
  // DIFAT sectors whose last entry is the next one.
  const uint32_t fatSectors = U32(d, 0x2C);
  // With 512-byte sectors a file of 1300 bytes has (1300 + 511) / 512 - 1 = 2 sectors. A table
  // cannot claim more sectors than exist, which also bounds the memory reserved for it.
  if (fatSectors > sectorCount_) Corrupt();
  std::vector<uint32_t> fatIds;
  for (uint32_t i = 0; i < 109 && fatIds.size() < fatSectors; ++i)
    fatIds.push_back(U32(d, 0x4C + 4 * i));
  uint32_t difat = U32(d, 0x44);
  const uint32_t difatCount = U32(d, 0x48);
  std::vector<bool> seenDifat;
  const uint32_t perSector = sectorSize_ / 4;
  uint32_t walked = 0;
  while (fatIds.size() < fatSectors) {
    // The declared count limits the walk, and seenDifat catches a chain that returns to an earlier
    // sector.
    if (difat >= sectorCount_ || walked++ >= difatCount) Corrupt();
    if (seenDifat.empty()) seenDifat.assign(size_t(sectorCount_), false);
    if (seenDifat[difat]) Corrupt();
    seenDifat[difat] = true;
    const std::string sec = Sector(difat);
    // A 512-byte sector holds 128 numbers: 127 table sectors and, in the last place, the next
    // DIFAT sector.
    for (uint32_t i = 0; i + 1 < perSector && fatIds.size() < fatSectors; ++i)
      fatIds.push_back(U32(sec, 4 * i));
    difat = U32(sec, 4 * (perSector - 1));
  }
  fat_.reserve(size_t(fatSectors) * perSector);
  // The table sectors are joined in listed order, so fat_[n] is the successor of sector n. For n =
  // 300 and 512-byte sectors that is slot 44 of table sector 2.
  for (uint32_t id : fatIds) {
    if (id >= sectorCount_) Corrupt();
    const std::string sec = Sector(id);
    for (uint32_t i = 0; i < perSector; ++i) fat_.push_back(U32(sec, 4 * i));
  }

  // The mini allocation table.
  const uint32_t miniFatStart = U32(d, 0x3C);
  const uint32_t miniFatCount = U32(d, 0x40);
  if (miniFatCount > 0 && miniFatStart != kEndOfChain) {
    if (miniFatCount > sectorCount_) Corrupt();
    const auto chain = Chain(miniFatStart, fat_, sectorCount_);
    const std::string bytes = ReadChain(chain, uint64_t(chain.size()) * sectorSize_);
    miniFat_.resize(bytes.size() / 4);
    for (size_t i = 0; i < miniFat_.size(); ++i) miniFat_[i] = U32(bytes, 4 * i);
  }
  firstDir_ = U32(d, 0x30);
  // Needs fat_ complete, since both the directory and the mini stream are read along its chains.
  ReadDirectory();
  Stream.clear();
  // Leaves the stream where the caller had it; later reads through the stream do move its
  // position.
  Stream.seekg(start);
}

void TCDFContainer::ReadAt(uint64_t Offset, size_t Count, char* Dest) const {
  // A last sector cut short reads as padded with zeros, as writers often leave it so.
  size_t n = 0;
  if (Offset < fileSize_ && memory_.data()) {
    n = size_t(std::min<uint64_t>(Count, fileSize_ - Offset));
    std::memcpy(Dest, memory_.data() + Offset, n);
  } else if (Offset < fileSize_) {
    n = size_t(std::min<uint64_t>(Count, fileSize_ - Offset));
    stream_->clear();
    stream_->seekg(std::streamoff(base_ + int64_t(Offset)));
    stream_->read(Dest, std::streamsize(n));
    if (size_t(stream_->gcount()) != n) Corrupt();
  }
  if (n < Count) std::memset(Dest + n, 0, Count - n);
}

std::string TCDFContainer::Sector(uint32_t Id) const {
  std::string s(sectorSize_, '\0');
  // The header takes the place of one sector, so sector 0 starts at offset 512 or 4096.
  ReadAt(uint64_t(Id + 1) * sectorSize_, sectorSize_, s.data());
  return s;
}

std::vector<uint32_t> TCDFContainer::Chain(uint32_t Start, const std::vector<uint32_t>& Table,
                                           uint64_t Limit) const {
  std::vector<uint32_t> chain;
  if (Start == kEndOfChain) return chain;
  // Sized by the smaller of the two bounds, so one comparison below covers both the table index
  // and the limit. As a sector can be visited once, the loop must end.
  std::vector<bool> seen(std::min<size_t>(Table.size(), size_t(Limit)), false);
  uint32_t s = Start;
  while (s != kEndOfChain) {
    if (s >= seen.size() || seen[s]) Corrupt();
    seen[s] = true;
    chain.push_back(s);
    // With Table[3] = 4, Table[4] = 9 and Table[9] the end mark, a start of 3 gives 3, 4, 9.
    s = Table[s];
    if (s > kMaxRegSect && s != kEndOfChain) Corrupt();
  }
  return chain;
}

std::string TCDFContainer::ReadChain(const std::vector<uint32_t>& Chain, uint64_t Size) const {
  // A chain may be longer than the data needs, but not shorter; checking first also keeps a false
  // size from driving the allocation.
  if (Size > uint64_t(Chain.size()) * sectorSize_) Corrupt();
  if (memory_.data()) {
    // Appended from the file in place: the result is written once, never cleared first.
    std::string out;
    out.reserve(size_t(Size));
    for (size_t i = 0; i < Chain.size() && out.size() < Size;) {
      // Neighbouring sectors are joined: for the chain 5, 6, 7, 20, 512-byte sectors and Size
      // 1800, the first run takes 1536 bytes at offset 3072 and the second the remaining 264 at
      // 10752.
      size_t j = i + 1;
      while (j < Chain.size() && Chain[j] == Chain[j - 1] + 1) ++j;
      const uint64_t offset = uint64_t(Chain[i] + 1) * sectorSize_;
      const size_t n = size_t(std::min<uint64_t>(uint64_t(j - i) * sectorSize_, Size - out.size()));
      const size_t have =
          offset < fileSize_ ? size_t(std::min<uint64_t>(n, fileSize_ - offset)) : 0;
      // The offset is applied only when bytes exist there, so the pointer stays inside the view;
      // the next line fills the rest with zeros.
      out.append(memory_.data() + (have ? offset : 0), have);
      out.append(n - have, '\0');
      i = j;
    }
    return out;
  }
  std::string out(size_t(Size), '\0');
  size_t done = 0;
  // Runs of consecutive sectors are copied in one piece.
  for (size_t i = 0; i < Chain.size() && done < Size;) {
    size_t j = i + 1;
    while (j < Chain.size() && Chain[j] == Chain[j - 1] + 1) ++j;
    const size_t n = size_t(std::min<uint64_t>(uint64_t(j - i) * sectorSize_, Size - done));
    ReadAt(uint64_t(Chain[i] + 1) * sectorSize_, n, out.data() + done);
    done += n;
    i = j;
  }
  return out;
}

std::string TCDFContainer::ReadMini(uint32_t Start, uint64_t Size) const {
  // Only whole units of the mini stream can be addressed, so each append below starts inside it. A
  // stream of 150 bytes takes 64, 64 and 22 from three units.
  const uint64_t limit = miniStream_.size() / miniSize_;
  const auto chain = Chain(Start, miniFat_, limit);
  if (Size > uint64_t(chain.size()) * miniSize_) Corrupt();
  std::string out;
  out.reserve(size_t(Size));
  for (uint32_t s : chain) {
    if (out.size() >= Size) break;
    const size_t n = size_t(std::min<uint64_t>(miniSize_, Size - out.size()));
    out.append(miniStream_, size_t(s) * miniSize_, n);
  }
  return out;
}

void TCDFContainer::ReadDirectory() {
  const auto chain = Chain(firstDir_, fat_, sectorCount_);
  if (chain.empty()) Corrupt();
  const std::string dir = ReadChain(chain, uint64_t(chain.size()) * sectorSize_);
  // Directory entries are 128 bytes each, so a 512-byte sector holds four.
  const size_t count = dir.size() / 128;

  struct Raw {
    String Name;
    uint8_t Type;
    uint32_t Left, Right, Child, Start;
    uint64_t Size;
  };
  auto raw = [&](uint32_t i) {
    const std::string_view e(dir.data() + size_t(i) * 128, 128);
    Raw r;
    // The length is in bytes and includes the closing zero: "Root Entry" is stored as 22, giving
    // 22 / 2 - 1 = 10 characters.
    const uint16_t len = U16(e, 64);
    if (len > 64 || len % 2 != 0) Corrupt();
    const uint16_t chars = len >= 2 ? uint16_t(len / 2 - 1) : 0;
    for (uint16_t k = 0; k < chars; ++k) r.Name += char16_t(U16(e, 2u * k));
    r.Type = uint8_t(e[66]);
    r.Left = U32(e, 68);
    r.Right = U32(e, 72);
    r.Child = U32(e, 76);
    r.Start = U32(e, 116);
    r.Size = uint64_t(U32(e, 120)) | (uint64_t(U32(e, 124)) << 32);
    // Version 3 sizes have 32 bits; the upper half is disregarded.
    if (major_ == 3) r.Size &= 0xFFFFFFFFu;
    return r;
  };

  const Raw root = raw(0);
  if (root.Type != 5) Corrupt();
  // The mini stream is the root's chain.
  if (root.Size > 0) {
    if (root.Size > fileSize_) Corrupt();
    miniStream_ = ReadChain(Chain(root.Start, fat_, sectorCount_), root.Size);
  }
  // The root becomes index 0 with parent -1, which the path building and both lookups rely on.
  entries_.push_back({root.Name, 5, root.Start, root.Size, -1, {}, {}});

  // Shared by all storages: an entry reached twice, through siblings or children, means damage,
  // and refusing it makes the walk finite.
  std::vector<bool> seen(count, false);
  seen[0] = true;
  // Storages to expand: entry index, raw child id, depth.
  struct Todo {
    int32_t Entry;
    uint32_t Child;
    int Depth;
  };
  std::vector<Todo> todo{{0, root.Child, 1}};
  while (!todo.empty()) {
    const Todo t = todo.back();
    todo.pop_back();
    if (t.Depth > kMaxDepth) Corrupt();
    // The siblings form a binary tree; walk it in order without recursion.
    std::vector<uint32_t> stack;
    uint32_t cur = t.Child;
    std::vector<int32_t> kids;
    while (cur != kNoStream || !stack.empty()) {
      // Goes down the left links, then takes the top entry and turns to its right link: an entry B
      // with left A and right C yields A, B, C.
      while (cur != kNoStream) {
        if (cur >= count || seen[cur]) Corrupt();
        seen[cur] = true;
        stack.push_back(cur);
        cur = raw(cur).Left;
      }
      const uint32_t id = stack.back();
      stack.pop_back();
      const Raw r = raw(id);
      // Below the root, only storages (1) and streams (2) are accepted.
      if (r.Type != 1 && r.Type != 2) Corrupt();
      TCDFEntry e{r.Name, r.Type, r.Start, r.Size, t.Entry, {}, {}};
      // Paths leave out the root's name, so its direct children have no slash in theirs.
      e.Path = t.Entry == 0 ? r.Name : entries_[size_t(t.Entry)].Path + u"/" + r.Name;
      if (r.Type == 2) {
        // The size is held against the place the data will come from: the mini stream below the
        // cutoff, the file otherwise.
        const uint64_t limit = r.Size < cutoff_ ? miniStream_.size() : fileSize_;
        if (r.Size > limit) Corrupt();
      }
      entries_.push_back(std::move(e));
      const int32_t index = int32_t(entries_.size() - 1);
      kids.push_back(index);
      // Storages are queued by index, because growing entries_ may move its elements and
      // invalidate references.
      if (r.Type == 1 && r.Child != kNoStream) todo.push_back({index, r.Child, t.Depth + 1});
      cur = r.Right;
    }
    entries_[size_t(t.Entry)].Children = std::move(kids);
  }
}

int32_t TCDFContainer::IndexOf(StringView Name) const {
  // Searches the root's direct children alone; IndexOfPath reaches deeper.
  for (int32_t i : entries_[0].Children)
    if (SameTextFolded(entries_[size_t(i)].Name, Name)) return i;
  return -1;
}

int32_t TCDFContainer::IndexOfPath(StringView Path) const {
  int32_t at = 0;
  size_t from = 0;
  // Each round resolves one segment among the children of the entry found before: "A/B" looks up A
  // below the root, then B below A, and ends with from = 4 past the size 3. A segment without a
  // match gives -1.
  while (from <= Path.size()) {
    size_t slash = Path.find(u'/', from);
    if (slash == StringView::npos) slash = Path.size();
    const StringView name = Path.substr(from, slash - from);
    int32_t next = -1;
    for (int32_t i : entries_[size_t(at)].Children)
      if (SameTextFolded(entries_[size_t(i)].Name, name)) next = i;
    if (next < 0) return -1;
    at = next;
    from = slash + 1;
  }
  return at;
}

std::string TCDFContainer::ReadStream(int32_t Index) const {
  if (Index < 0 || size_t(Index) >= entries_.size()) Corrupt();
  const TCDFEntry& e = entries_[size_t(Index)];
  if (e.Type != 2) Corrupt();
  // Returns before the start sector is looked at, as an empty stream has no chain to follow.
  if (e.Size == 0) return {};
  // A stream of 4095 bytes lies in the mini stream, one of 4096 in ordinary sectors.
  if (e.Size < cutoff_) return ReadMini(e.Start, e.Size);
  return ReadChain(Chain(e.Start, fat_, sectorCount_), e.Size);
}

std::unique_ptr<std::istream> TCDFContainer::StreamByName(StringView Name) const {
  const int32_t i = IndexOf(Name);
  // A missing name and a storage both give null, while damaged data raises an exception in
  // ReadStream. The result owns its copy of the bytes and does not depend on the container.
  if (i < 0 || entries_[size_t(i)].Type != 2) return nullptr;
  return std::make_unique<std::istringstream>(ReadStream(i));
}

}  // namespace ht
