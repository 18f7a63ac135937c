// The structures on the nodes of a store: the heap-on-node (allocations named by
// heap ids), property contexts (a heap B-tree from property id to value), table
// contexts (rows and columns) and subnode trees. Read only.
//
// Every heap id, allocation, record, row and column offset is checked against the
// bytes of its block: a heap id past the heap raises "HID block index out of range",
// any other reach outside its block "Damaged PST file: ..." (EPSTException). A row matrix spanning
// several blocks is addressed as the store format lays it out: every block holds
// whole rows, so row r lies in block r div RowsPerBlock at (r mod RowsPerBlock) x
// RowSize.
#pragma once

#include <cstdint>
#include <vector>

#include "office/mail/pst_file.h"

namespace ht {

struct TPSTHID {
  uint32_t HID = 0;
  int32_t Index() const { return int32_t((HID >> 5) & 0x7FF) - 1; }
  uint32_t BlockIndex() const { return HID >> 16; }
  bool IsHID() const { return (HID & 0x1F) == 0; }
};

struct TPSTSubtree {
  TBytes Data;
  uint8_t bType = 0;
  uint8_t Level = 0;
  uint16_t Count = 0;
  // The data BID and subnode BID of subnode NID.
  bool FindBlock(uint32_t NID, TPSTFile& AFile, uint64_t& DataBID, uint64_t& SubBID) const;
  void Set(TBytes AData);
};

// One allocation of a heap: its start within its block's bytes and its size.
struct TPSTAllocation {
  const uint8_t* Data = nullptr;
  uint32_t Size = 0;
};

// The bytes of several blocks in order.
TBytes JoinBlocks(const TPSTDataBlocks& Blocks);

class TPSTHeapBase {
 public:
  TPSTDataBlocks Data;
  TPSTSubtree SubTree;
  // "HID block index out of range" for a block past the heap; an allocation
  // outside its block raises "Damaged PST file: ...". HID 0 gives an empty allocation.
  TPSTAllocation HeapAllocation(uint32_t HID) const;
};

class TPSTHeapTree : public TPSTHeapBase {
 public:
  void Init(TPSTDataBlocks AData, const TPSTDataBlocks& ASubBlocks);
  // The four value bytes of a property, or null when absent.
  const uint8_t* FindProp(uint16_t Id) const;
  uint32_t GetIntProp(uint16_t Id) const;
  // Days since 1899-12-30; 0 when absent.
  TDateTime GetTimeProp(uint16_t Id) const;
  String GetStringProp(uint16_t Id, TPSTFile& AFile) const;
  TBytes GetBinaryProp(uint16_t Id, TPSTFile& AFile) const;
  // The joined data of a subnode (empty when it is missing).
  TBytes ReadSubnode(uint32_t NID, TPSTFile& AFile) const;
  bool HasHeader() const { return FHasHeader; }

  int32_t RecSize = 0;
  uint8_t BType = 0;
  uint8_t KeySize = 0;
  uint8_t DataSize = 0;
  uint8_t MaxLevels = 0;
  uint32_t hidRoot = 0;

 private:
  bool FHasHeader = false;
};

class TPSTTableContext : public TPSTHeapBase {
 public:
  struct TColDesc {
    uint32_t Tag = 0;
    uint16_t Offset = 0;
    uint8_t Size = 0;
    uint8_t Bit = 0;
  };
  void Init(TPSTDataBlocks AData, const TPSTDataBlocks& ASubBlocks, TPSTFile& AFile);
  // The cell of property Id in row position Row and its size, or null when the
  // column is missing or the cell does not exist.
  const uint8_t* GetValue(int32_t Row, uint16_t Id, uint8_t* Size = nullptr) const;
  String GetStringValue(int32_t Row, uint16_t Id, TPSTFile& AFile) const;
  uint32_t GetRowNID(int32_t Row) const;
  uint32_t GetRowIndex(int32_t Row) const;

  int32_t CEBSize = 0;
  std::vector<std::pair<uint32_t, uint32_t>> RowIndexData;
  int32_t RowCount = 0;
  int32_t RowSize = 0;
  int32_t RowsPerBlock = 0;
  uint16_t CEBStart = 0;  // the third column-group end
  uint32_t HNIDRowMatrix = 0;
  std::vector<TColDesc> ColDesc;
  // A row matrix kept in a subnode, one entry per block.
  TPSTDataBlocks RowData;

 private:
  const uint8_t* RowBytes(int32_t Row) const;
};

}  // namespace ht
