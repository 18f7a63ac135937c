#include "office/mail/pst_file.h"

#include <algorithm>
#include <fstream>

#include "canvas/matrix.h"
#include "core/io/zip.h"

namespace ht {

namespace {

// The permutation of the compressible encryption; its inverse decodes.
constexpr uint8_t kCryptR[256] = {
    65,  54,  19,  98,  168, 33,  110, 187, 244, 22,  204, 4,   127, 100, 232, 93,  30,  242, 203,
    42,  116, 197, 94,  53,  210, 149, 71,  158, 150, 45,  154, 136, 76,  125, 132, 63,  219, 172,
    49,  182, 72,  95,  246, 196, 216, 57,  139, 231, 35,  59,  56,  142, 200, 193, 223, 37,  177,
    32,  165, 70,  96,  78,  156, 251, 170, 211, 86,  81,  69,  124, 85,  0,   7,   201, 43,  157,
    133, 155, 9,   160, 143, 173, 179, 15,  99,  171, 137, 75,  215, 167, 21,  90,  113, 102, 66,
    191, 38,  74,  107, 152, 250, 234, 119, 83,  178, 112, 5,   44,  253, 89,  58,  134, 126, 206,
    6,   235, 130, 120, 87,  199, 141, 67,  175, 180, 28,  212, 91,  205, 226, 233, 39,  79,  195,
    8,   114, 128, 207, 176, 239, 245, 40,  109, 190, 48,  77,  52,  146, 213, 14,  60,  34,  50,
    229, 228, 249, 159, 194, 209, 10,  129, 18,  225, 238, 145, 131, 118, 227, 151, 230, 97,  138,
    23,  121, 164, 183, 220, 144, 122, 92,  140, 2,   166, 202, 105, 222, 80,  26,  17,  147, 185,
    82,  135, 88,  252, 237, 29,  55,  73,  27,  106, 224, 41,  51,  153, 189, 108, 217, 148, 243,
    64,  84,  111, 240, 198, 115, 184, 214, 62,  101, 24,  68,  31,  221, 103, 16,  241, 12,  25,
    236, 174, 3,   161, 20,  123, 169, 11,  255, 248, 163, 192, 162, 1,   247, 46,  188, 36,  104,
    117, 13,  254, 186, 47,  181, 208, 218, 61};

struct TCryptTables {
  uint8_t Inverse[256];
  TCryptTables() {
    for (int i = 0; i < 256; ++i) Inverse[kCryptR[i]] = uint8_t(i);
  }
};

const TCryptTables& CryptTables() {
  static const TCryptTables t;
  return t;
}

bool IsInternalBID(uint64_t BID) {
  return (BID & 2) != 0;
}

}  // namespace

void PSTCryptPermute(uint8_t* Data, size_t Size, bool Encode) {
  const uint8_t* table = Encode ? kCryptR : CryptTables().Inverse;
  for (size_t i = 0; i < Size; ++i) Data[i] = table[Data[i]];
}

TPSTFile::TPSTFile(IHtVirtualFolderPtr AOwner, StringView APath, StringView AName,
                   TDateTime AModified, int64_t ASize, std::unique_ptr<std::istream> ASourceStream)
    : THtBaseVirtualFolder(std::move(AOwner), APath, AName, AModified, ASize,
                           std::move(ASourceStream)) {
  if (FSourceStream) {
    FInStream = FSourceStream.get();
  } else {
    auto f = std::make_unique<std::ifstream>(StringToUtf8(FullName()), std::ios::binary);
    if (!f->is_open()) throw EPSTException(u"Error reading PST file");
    FInStream = f.get();
    FOwnedStream = std::move(f);
    FOwnsStream = true;
  }
  Open();
}

TPSTFile::TPSTFile(std::shared_ptr<std::istream> AStream)
    : THtBaseVirtualFolder(nullptr, u"", u"", 0, 0, nullptr), FSharedStream(std::move(AStream)) {
  FInStream = FSharedStream.get();
  if (!FInStream) throw EPSTException(u"Error reading PST file");
  Open();
}

const THtVirtualFolderClass& TPSTFile::Class() {
  static const THtVirtualFolderClass c{
      "TPSTFile", THtBaseVirtualFolder::Class().ParsePath,
      [](IHtVirtualFolderPtr AOwner, StringView APath, StringView AName, TDateTime AModified,
         int64_t ASize, std::unique_ptr<std::istream> ASourceStream) {
        return std::static_pointer_cast<THtBaseVirtualFolder>(std::make_shared<TPSTFile>(
            std::move(AOwner), APath, AName, AModified, ASize, std::move(ASourceStream)));
      }};
  return c;
}

void TPSTFile::ReadAt(int64_t Offset, uint8_t* Buf, size_t Size) {
  if (Offset < 0 || Offset > FStreamSize || int64_t(Size) > FStreamSize - Offset)
    throw EPSTException(u"Error reading PST file");
  FInStream->clear();
  FInStream->seekg(Offset);
  FInStream->read(reinterpret_cast<char*>(Buf), std::streamsize(Size));
  if (size_t(FInStream->gcount()) != Size) throw EPSTException(u"Error reading PST file");
}

void TPSTFile::Open() {
  FInStream->clear();
  FInStream->seekg(0, std::ios::end);
  const std::streamoff end = FInStream->tellg();
  FStreamSize = end < 0 ? 0 : int64_t(end);
  FInStream->seekg(0);
  uint8_t h[576];
  if (FStreamSize < int64_t(sizeof h)) throw EPSTException(u"Error reading PST file");
  ReadAt(0, h, sizeof h);
  const uint16_t version = PSTGetU16(h + 10);
  if (version >= 21 && version <= 35)
    FileType = TPSTFileType::PST64BIT;
  else if (version >= 36 && version <= 4096)
    FileType = TPSTFileType::PST64BIT_4KPAGE;
  else
    FileType = TPSTFileType::PST32BIT;
  if (FileType == TPSTFileType::PST32BIT) throw EPSTException(u"Unsupported 32 bit PST");
  const uint8_t crypt = h[513];
  if (crypt > 1)
    throw EPSTException(u"Unsupported PST Encryption " + Utf8ToString(std::to_string(crypt)));
  if (h[8] == 'S' && h[9] == 'O') FileType = TPSTFileType::PST64BIT_4KPAGE;
  CryptMethod = crypt;
  ReadPage(int64_t(PSTGetU64(h + 224)), PSTGetU64(h + 216), RootNodePage);
  HT_PST_CHECK(RootNodePage.PageType == 0x81, u"the node B-tree's root is not a node page");
  ReadPage(int64_t(PSTGetU64(h + 240)), PSTGetU64(h + 232), RootBlockPage);
  HT_PST_CHECK(RootBlockPage.PageType == 0x80, u"the block B-tree's root is not a block page");

  OpenFolders();
}

void TPSTFile::ReadPage(int64_t Offset, uint64_t ExpectedBID, TOSTBTPage& Page) {
  if (FileType == TPSTFileType::PST64BIT_4KPAGE) {
    uint8_t b[4088];
    ReadAt(Offset, b, sizeof b);
    std::copy(b, b + 4056, Page.Entries.begin());
    Page.Ent = PSTGetU16(b + 4056);
    Page.EntMax = PSTGetU16(b + 4058);
    Page.EntSize = b[4060];
    Page.Level = b[4061];
    Page.PageType = b[4072];
    Page.PageTypeRepeat = b[4073];
    Page.Signature = PSTGetU16(b + 4074);
    Page.CRC = PSTGetU32(b + 4076);
    Page.BID = PSTGetU64(b + 4080);
  } else {
    uint8_t b[512];
    ReadAt(Offset, b, sizeof b);
    std::copy(b, b + 488, Page.Entries.begin());
    std::fill(Page.Entries.begin() + 488, Page.Entries.end(), 0);
    Page.Ent = b[488];
    Page.EntMax = b[489];
    Page.EntSize = b[490];
    Page.Level = b[491];
    Page.PageType = b[496];
    Page.PageTypeRepeat = b[497];
    Page.Signature = PSTGetU16(b + 498);
    Page.CRC = PSTGetU32(b + 500);
    Page.BID = PSTGetU64(b + 504);
  }
  HT_PST_CHECK(Page.PageType == Page.PageTypeRepeat, u"a B-tree page has no valid page type");
  HT_PST_CHECK(Page.BID == ExpectedBID, u"a B-tree page is not the one its parent names");
}

bool TPSTFile::Search(const TOSTBTPage& Root, uint64_t Key, bool NodeTree, const uint8_t*& Entry,
                      TOSTBTPage& Scratch) {
  const size_t room = FileType == TPSTFileType::PST64BIT_4KPAGE ? 4056 : 488;
  const uint8_t type = NodeTree ? 0x81 : 0x80;
  const TOSTBTPage* page = &Root;
  uint64_t visited[kMaxBTreeLevels + 1];
  int depth = 0;
  visited[depth++] = Root.BID;
  auto keyOf = [&](const uint8_t* e) -> uint64_t { return NodeTree ? PSTGetU32(e) : PSTGetU64(e); };
  if (NodeTree) Key &= 0xFFFFFFFFu;
  while (page->Level > 0) {
    HT_PST_CHECK(page->EntSize >= 24 && size_t(page->Ent) * page->EntSize <= room,
                 u"a B-tree page holds more entries than fit in it");
    if (page->Ent == 0) return false;
    const uint8_t* base = page->Entries.data();
    int chosen = page->Ent - 1;
    for (int i = 1; i < page->Ent; ++i)
      if (keyOf(base + size_t(i) * page->EntSize) > Key) {
        chosen = i - 1;
        break;
      }
    const uint8_t* e = base + size_t(chosen) * page->EntSize;
    const uint64_t childBID = PSTGetU64(e + 8);
    const int64_t childOffset = int64_t(PSTGetU64(e + 16));
    const uint8_t parentLevel = page->Level;
    // A deeper walk than any store needs, or a page met twice, is a cycle.
    HT_PST_CHECK(depth <= kMaxBTreeLevels, u"a B-tree is deeper than a store's can be");
    for (int i = 0; i < depth; ++i)
      HT_PST_CHECK(visited[i] != childBID, u"the pages of a B-tree form a loop");
    visited[depth++] = childBID;
    ReadPage(childOffset, childBID, Scratch);
    HT_PST_CHECK(Scratch.PageType == type, u"a B-tree page belongs to the other tree");
    HT_PST_CHECK(Scratch.Level < parentLevel, u"the pages of a B-tree form a loop");
    page = &Scratch;
  }
  const size_t need = NodeTree ? 32 : 24;
  HT_PST_CHECK(page->EntSize >= need && size_t(page->Ent) * page->EntSize <= room,
               u"a B-tree page holds more entries than fit in it");
  const uint8_t* base = page->Entries.data();
  for (int i = 0; i < page->Ent; ++i) {
    const uint8_t* e = base + size_t(i) * page->EntSize;
    if (keyOf(e) == Key) {
      Entry = e;
      return true;
    }
  }
  return false;
}

bool TPSTFile::FindNode(uint32_t NID, uint64_t& DataBID, uint64_t& SubBID) {
  TOSTBTPage scratch;
  const uint8_t* e = nullptr;
  if (!Search(RootNodePage, NID, true, e, scratch)) return false;
  DataBID = PSTGetU64(e + 8);
  SubBID = PSTGetU64(e + 16);
  return true;
}

bool TPSTFile::FindBlock(uint64_t BID, int64_t& Offset, uint16_t& Count) {
  TOSTBTPage scratch;
  const uint8_t* e = nullptr;
  if (!Search(RootBlockPage, BID, false, e, scratch)) return false;
  Offset = int64_t(PSTGetU64(e + 8));
  Count = PSTGetU16(e + 16);
  return true;
}

TBytes TPSTFile::ReadRawBlock(uint64_t BID) {
  int64_t offset = 0;
  uint16_t count = 0;
  if (!FindBlock(BID, offset, count)) throw EPSTException(u"PST Block not found");
  TBytes data(count);
  ReadAt(offset, data.data(), count);
  if (FileType == TPSTFileType::PST64BIT_4KPAGE) {
    const int64_t aligned = (int64_t(count + 23) / 512 + 1) * 512;
    uint8_t t[24];
    ReadAt(offset + aligned - 24, t, sizeof t);
    const uint16_t trailerCount = PSTGetU16(t);
    const uint16_t inflated = PSTGetU16(t + 18);
    HT_PST_CHECK(trailerCount == count && PSTGetU64(t + 8) == BID,
                 u"a block's trailer does not match its entry");
    if (trailerCount != inflated) {
      // Inflated into exactly the room the trailer states, never more.
      TBytes out(inflated);
      try {
        THtZIP::Decompress(data, out);
      } catch (const EZDecompressionError&) {
        throw EPSTException(kDamaged + String(u"a compressed block cannot be inflated"));
      }
      data = std::move(out);
    }
  } else {
    const int64_t aligned = (int64_t(count + 15) / 64 + 1) * 64;
    uint8_t t[16];
    ReadAt(offset + aligned - 16, t, sizeof t);
    HT_PST_CHECK(PSTGetU16(t) == count && PSTGetU64(t + 8) == BID,
                 u"a block's trailer does not match its entry");
  }
  if (CryptMethod == 1 && !IsInternalBID(BID)) PSTCryptPermute(data.data(), data.size(), false);
  return data;
}

void TPSTFile::ReadBlockInto(uint64_t BID, int Depth, std::vector<uint64_t>& Visited,
                             TPSTDataBlocks& Result, int64_t& Total) {
  TBytes data = ReadRawBlock(BID);
  if (IsInternalBID(BID) && !data.empty() && data[0] == 1) {
    // A data tree: its leaves in listed order.
    HT_PST_CHECK(Depth < kMaxDataTreeLevels && data.size() >= 8,
                 u"a data tree is deeper than a store's can be");
    HT_PST_CHECK(std::find(Visited.begin(), Visited.end(), BID) == Visited.end(),
                 u"the blocks of a data tree form a loop");
    Visited.push_back(BID);
    const uint16_t n = PSTGetU16(data.data() + 2);
    HT_PST_CHECK(8 + size_t(n) * 8 <= data.size(), u"a data tree lists more blocks than it holds");
    for (uint16_t i = 0; i < n; ++i)
      ReadBlockInto(PSTGetU64(data.data() + 8 + size_t(i) * 8), Depth + 1, Visited, Result, Total);
    return;
  }
  Total += int64_t(data.size());
  if (Total > kMaxValueSize) throw EPSTException(u"PST value too large");
  TPSTDataBlock b;
  b.BID = BID;
  b.Data = std::move(data);
  Result.push_back(std::move(b));
}

TPSTDataBlocks TPSTFile::ReadBlock(uint64_t BID) {
  TPSTDataBlocks result;
  std::vector<uint64_t> visited;
  int64_t total = 0;
  ReadBlockInto(BID, 0, visited, result, total);
  return result;
}

}  // namespace ht
