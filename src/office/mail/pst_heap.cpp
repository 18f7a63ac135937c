#include "office/mail/pst_heap.h"

#include <algorithm>

namespace ht {

namespace {

constexpr int kMaxHeapLevels = 8;
constexpr int kMaxSubtreeLevels = 8;

uint64_t ReadKey(const uint8_t* p, uint8_t Size) {
  switch (Size) {
    case 2:
      return PSTGetU16(p);
    case 4:
      return PSTGetU32(p);
    default:
      return PSTGetU64(p);
  }
}

String Utf16Text(const uint8_t* p, size_t Bytes) {
  String s(Bytes / 2, u'\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = char16_t(PSTGetU16(p + i * 2));
  return s;
}

void TrimTrailingNuls(String& s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == 0) --n;
  s.resize(n);
}

}  // namespace

TBytes JoinBlocks(const TPSTDataBlocks& Blocks) {
  if (Blocks.empty()) return {};
  if (Blocks.size() == 1) return Blocks[0].Data;
  size_t n = 0;
  for (const TPSTDataBlock& b : Blocks) n += b.Data.size();
  TBytes r;
  r.reserve(n);
  for (const TPSTDataBlock& b : Blocks) r.insert(r.end(), b.Data.begin(), b.Data.end());
  return r;
}

void TPSTSubtree::Set(TBytes AData) {
  Data = std::move(AData);
  bType = 0;
  Level = 0;
  Count = 0;
  if (Data.size() >= 8) {
    bType = Data[0];
    Level = Data[1];
    Count = PSTGetU16(Data.data() + 2);
  }
}

bool TPSTSubtree::FindBlock(uint32_t NID, TPSTFile& AFile, uint64_t& DataBID,
                            uint64_t& SubBID) const {
  if (Data.size() < 8) return false;
  TPSTSubtree lower;
  const TPSTSubtree* t = this;
  std::vector<uint64_t> visited;
  for (int depth = 0;; ++depth) {
    const uint8_t* d = t->Data.data();
    if (t->Level > 0) {
      HT_PST_CHECK(depth < kMaxSubtreeLevels && 8 + size_t(t->Count) * 16 <= t->Data.size(),
                   u"a subnode block is damaged");
      if (t->Count == 0) return false;
      int chosen = t->Count - 1;
      for (int i = 0; i < t->Count; ++i)
        if (PSTGetU32(d + 8 + size_t(i) * 16) > NID) {
          chosen = i == 0 ? 0 : i - 1;
          break;
        }
      const uint64_t bid = PSTGetU64(d + 8 + size_t(chosen) * 16 + 8);
      HT_PST_CHECK(std::find(visited.begin(), visited.end(), bid) == visited.end(),
                   u"the blocks of a subnode tree form a loop");
      visited.push_back(bid);
      const uint8_t level = t->Level;
      TPSTSubtree next;
      next.Set(JoinBlocks(AFile.ReadBlock(bid)));
      HT_PST_CHECK(next.Data.size() >= 8 && next.Level < level,
                   u"the blocks of a subnode tree form a loop");
      lower = std::move(next);
      t = &lower;
      continue;
    }
    HT_PST_CHECK(8 + size_t(t->Count) * 24 <= t->Data.size(), u"a subnode block is damaged");
    for (int i = 0; i < t->Count; ++i) {
      const uint8_t* e = d + 8 + size_t(i) * 24;
      if (PSTGetU32(e) == NID) {
        DataBID = PSTGetU64(e + 8);
        SubBID = PSTGetU64(e + 16);
        return true;
      }
    }
    return false;
  }
}

TPSTAllocation TPSTHeapBase::HeapAllocation(uint32_t HID) const {
  TPSTHID h{HID};
  if (HID == 0) return {};
  if (h.BlockIndex() >= Data.size()) throw EPSTException(u"HID block index out of range");
  const TBytes& b = Data[h.BlockIndex()].Data;
  HT_PST_CHECK(b.size() >= 2, u"a heap block has no page map");
  const size_t map = PSTGetU16(b.data());
  HT_PST_CHECK(map + 4 <= b.size(), u"a heap block's page map lies outside it");
  const uint16_t count = PSTGetU16(b.data() + map);
  const int32_t index = h.Index();
  HT_PST_CHECK(index >= 0 && index < count, u"a heap id names no allocation of its block");
  HT_PST_CHECK(map + 4 + (size_t(count) + 1) * 2 <= b.size(),
               u"a heap block's page map lies outside it");
  const uint16_t start = PSTGetU16(b.data() + map + 4 + size_t(index) * 2);
  const uint16_t end = PSTGetU16(b.data() + map + 4 + size_t(index + 1) * 2);
  HT_PST_CHECK(start <= end && end <= b.size(), u"a heap allocation lies outside its block");
  return {b.data() + start, uint32_t(end - start)};
}

void TPSTHeapTree::Init(TPSTDataBlocks AData, const TPSTDataBlocks& ASubBlocks) {
  SubTree.Set(JoinBlocks(ASubBlocks));
  Data = std::move(AData);
  FHasHeader = false;
  if (Data.empty()) return;
  const TBytes& first = Data[0].Data;
  HT_PST_CHECK(first.size() >= 12, u"a heap has no header");
  const TPSTAllocation a = HeapAllocation(PSTGetU32(first.data() + 4));
  HT_PST_CHECK(a.Size >= 8, u"a property context has no header");
  BType = a.Data[0];
  KeySize = a.Data[1];
  DataSize = a.Data[2];
  MaxLevels = a.Data[3];
  hidRoot = PSTGetU32(a.Data + 4);
  HT_PST_CHECK((KeySize == 2 || KeySize == 4 || KeySize == 8) && DataSize >= 6,
               u"a property context's header is damaged");
  RecSize = KeySize + DataSize;
  FHasHeader = true;
}

const uint8_t* TPSTHeapTree::FindProp(uint16_t Id) const {
  if (!FHasHeader || hidRoot == 0) return nullptr;
  TPSTAllocation node = HeapAllocation(hidRoot);
  HT_PST_CHECK(MaxLevels <= kMaxHeapLevels, u"a property context is deeper than a store's can be");
  for (int level = 0; level < MaxLevels; ++level) {
    const size_t rec = size_t(KeySize) + 4;
    const size_t n = node.Size / rec;
    if (n == 0) return nullptr;
    size_t chosen = n - 1;
    for (size_t i = 1; i < n; ++i)
      if (ReadKey(node.Data + i * rec, KeySize) > Id) {
        chosen = i - 1;
        break;
      }
    node = HeapAllocation(PSTGetU32(node.Data + chosen * rec + KeySize));
  }
  const size_t rec = size_t(RecSize);
  const size_t n = node.Size / rec;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* r = node.Data + i * rec;
    if (ReadKey(r, KeySize) == Id) return r + KeySize + 2;
  }
  return nullptr;
}

uint32_t TPSTHeapTree::GetIntProp(uint16_t Id) const {
  const uint8_t* p = FindProp(Id);
  return p ? PSTGetU32(p) : 0;
}

TDateTime TPSTHeapTree::GetTimeProp(uint16_t Id) const {
  const uint8_t* p = FindProp(Id);
  if (!p) return 0;
  const TPSTAllocation a = HeapAllocation(PSTGetU32(p));
  if (a.Size < 8) return 0;
  return double(PSTGetU64(a.Data)) / 864000000000.0 - 109205;
}

TBytes TPSTHeapTree::ReadSubnode(uint32_t NID, TPSTFile& AFile) const {
  uint64_t data = 0, sub = 0;
  if (!SubTree.FindBlock(NID, AFile, data, sub)) return {};
  return JoinBlocks(AFile.ReadBlock(data));
}

String TPSTHeapTree::GetStringProp(uint16_t Id, TPSTFile& AFile) const {
  const uint8_t* p = FindProp(Id);
  if (!p) return {};
  const uint32_t hnid = PSTGetU32(p);
  if (hnid == 0) return {};
  if ((hnid & 0x1F) == 0) {
    const TPSTAllocation a = HeapAllocation(hnid);
    String s = Utf16Text(a.Data, a.Size);
    size_t lead = 0;
    while (lead < s.size() && s[lead] == 1) ++lead;
    s.erase(0, lead);
    TrimTrailingNuls(s);
    return s;
  }
  const TBytes b = ReadSubnode(hnid, AFile);
  String s = Utf16Text(b.data(), b.size());
  TrimTrailingNuls(s);
  return s;
}

TBytes TPSTHeapTree::GetBinaryProp(uint16_t Id, TPSTFile& AFile) const {
  const uint8_t* p = FindProp(Id);
  if (!p) return {};
  const uint32_t hnid = PSTGetU32(p);
  if (hnid == 0) return {};
  if ((hnid & 0x1F) != 0) return ReadSubnode(hnid, AFile);
  const TPSTAllocation a = HeapAllocation(hnid);
  return TBytes(a.Data, a.Data + a.Size);
}

namespace {

// Appends the records of a row-index B-tree node, following index levels.
void CollectRowIndex(const TPSTTableContext& T, uint32_t HID, int Levels, uint8_t KeySize,
                     uint8_t EntSize, int Depth, std::vector<std::pair<uint32_t, uint32_t>>& Out) {
  HT_PST_CHECK(Depth <= kMaxHeapLevels, u"a table's row index is deeper than a store's can be");
  const TPSTAllocation a = T.HeapAllocation(HID);
  if (Levels > 0) {
    const size_t rec = size_t(KeySize) + 4;
    for (size_t i = 0; i + rec <= a.Size; i += rec)
      CollectRowIndex(T, PSTGetU32(a.Data + i + KeySize), Levels - 1, KeySize, EntSize, Depth + 1,
                      Out);
    return;
  }
  const size_t rec = size_t(KeySize) + EntSize;
  for (size_t i = 0; i + rec <= a.Size; i += rec)
    Out.emplace_back(PSTGetU32(a.Data + i), PSTGetU32(a.Data + i + KeySize));
}

}  // namespace

void TPSTTableContext::Init(TPSTDataBlocks AData, const TPSTDataBlocks& ASubBlocks,
                            TPSTFile& AFile) {
  SubTree.Set(JoinBlocks(ASubBlocks));
  Data = std::move(AData);
  RowIndexData.clear();
  ColDesc.clear();
  RowData.clear();
  RowCount = 0;
  if (Data.empty()) return;
  const TBytes& first = Data[0].Data;
  HT_PST_CHECK(first.size() >= 12, u"a heap has no header");
  const TPSTAllocation h = HeapAllocation(PSTGetU32(first.data() + 4));
  HT_PST_CHECK(h.Size >= 22 && h.Data[0] == 0x7C, u"a table has no table header");
  const uint8_t cols = h.Data[1];
  HT_PST_CHECK(22 + size_t(cols) * 8 <= h.Size, u"a table's header is damaged");
  const uint16_t end4 = PSTGetU16(h.Data + 2), end2 = PSTGetU16(h.Data + 4),
                 end1 = PSTGetU16(h.Data + 6), endBm = PSTGetU16(h.Data + 8);
  HT_PST_CHECK(end4 <= end2 && end2 <= end1 && end1 <= endBm, u"a table's header is damaged");
  const uint32_t hidRowIndex = PSTGetU32(h.Data + 10);
  HNIDRowMatrix = PSTGetU32(h.Data + 14);
  for (int i = 0; i < cols; ++i) {
    const uint8_t* c = h.Data + 22 + size_t(i) * 8;
    TColDesc d{PSTGetU32(c), PSTGetU16(c + 4), c[6], c[7]};
    HT_PST_CHECK(size_t(d.Offset) + d.Size <= endBm && size_t(end1) + d.Bit / 8 < endBm,
                 u"a table column lies outside its row");
    ColDesc.push_back(d);
  }
  RowSize = endBm;
  CEBStart = end1;
  CEBSize = RowSize - end1;
  RowsPerBlock = RowSize > 0 ? 8168 / RowSize : 0;

  const TPSTAllocation bth = HeapAllocation(hidRowIndex);
  if (bth.Size >= 8) {
    const uint8_t keySize = bth.Data[1], entSize = bth.Data[2], levels = bth.Data[3];
    const uint32_t root = PSTGetU32(bth.Data + 4);
    HT_PST_CHECK(keySize == 4 && entSize >= 4 && levels <= kMaxHeapLevels,
                 u"a table's row index is damaged");
    if (root != 0) CollectRowIndex(*this, root, levels, keySize, entSize, 0, RowIndexData);
  }
  RowCount = int32_t(RowIndexData.size());
  if (HNIDRowMatrix == 0 || RowSize == 0) {
    RowCount = 0;
    RowIndexData.clear();
  } else if ((HNIDRowMatrix & 0x1F) != 0) {
    uint64_t data = 0, sub = 0;
    if (SubTree.FindBlock(HNIDRowMatrix, AFile, data, sub)) RowData = AFile.ReadBlock(data);
    if (RowData.size() > 1) {
      // Every block holds whole rows; the first is full.
      RowsPerBlock = int32_t(RowData[0].Data.size()) / RowSize;
      HT_PST_CHECK(RowsPerBlock > 0, u"a table's rows do not fit in their blocks");
    }
  }
}

const uint8_t* TPSTTableContext::RowBytes(int32_t Row) const {
  if (Row < 0 || Row >= RowCount) return nullptr;
  const uint32_t rn = RowIndexData[size_t(Row)].second;
  if ((HNIDRowMatrix & 0x1F) != 0) {
    if (RowData.empty()) return nullptr;
    size_t block = 0, at = size_t(rn) * size_t(RowSize);
    if (RowData.size() > 1) {
      block = rn / uint32_t(RowsPerBlock);
      at = size_t(rn % uint32_t(RowsPerBlock)) * size_t(RowSize);
    }
    HT_PST_CHECK(block < RowData.size() && at + size_t(RowSize) <= RowData[block].Data.size(),
                 u"a table row lies outside its data");
    return RowData[block].Data.data() + at;
  }
  const TPSTAllocation a = HeapAllocation(HNIDRowMatrix);
  const size_t at = size_t(rn) * size_t(RowSize);
  HT_PST_CHECK(at + size_t(RowSize) <= a.Size, u"a table row lies outside its data");
  return a.Data + at;
}

const uint8_t* TPSTTableContext::GetValue(int32_t Row, uint16_t Id, uint8_t* Size) const {
  const TColDesc* col = nullptr;
  for (const TColDesc& c : ColDesc)
    if ((c.Tag >> 16) == Id) {
      col = &c;
      break;
    }
  if (!col) return nullptr;
  const uint8_t* r = RowBytes(Row);
  if (!r) return nullptr;
  const uint8_t ceb = r[CEBStart + col->Bit / 8];
  if ((ceb & (0x80 >> (col->Bit % 8))) == 0) return nullptr;
  if (Size) *Size = col->Size;
  return r + col->Offset;
}

String TPSTTableContext::GetStringValue(int32_t Row, uint16_t Id, TPSTFile& AFile) const {
  uint8_t size = 0;
  const uint8_t* p = GetValue(Row, Id, &size);
  if (!p || size < 4) return {};
  const uint32_t hnid = PSTGetU32(p);
  if (hnid == 0) return {};
  String s;
  if ((hnid & 0x1F) == 0) {
    const TPSTAllocation a = HeapAllocation(hnid);
    s = Utf16Text(a.Data, a.Size);
  } else {
    uint64_t data = 0, sub = 0;
    if (!SubTree.FindBlock(hnid, AFile, data, sub)) return {};
    const TBytes b = JoinBlocks(AFile.ReadBlock(data));
    s = Utf16Text(b.data(), b.size());
  }
  if (!s.empty() && s.back() == 0) s.pop_back();
  return s;
}

uint32_t TPSTTableContext::GetRowNID(int32_t Row) const {
  if (Row < 0 || Row >= RowCount) return 0;
  return RowIndexData[size_t(Row)].first;
}

uint32_t TPSTTableContext::GetRowIndex(int32_t Row) const {
  if (Row < 0 || Row >= RowCount) return 0;
  return RowIndexData[size_t(Row)].second;
}

}  // namespace ht
