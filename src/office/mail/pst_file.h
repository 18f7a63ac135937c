// Outlook personal-folders (.pst) and offline (.ost) stores in their Unicode
// layouts: the header, the node and block B-trees, and the data of a block with
// data trees flattened, compressed blocks inflated and permutation-encoded blocks
// decoded. The 32-bit (ANSI) layout and the cyclic encoding are refused.
//
// Every byte is read field by field through one reader bounded by the stream's
// size. Damage never loops or overruns: B-tree walks descend at most 16 levels and
// data trees at most 4, each with a set of the BIDs already visited; a value joined
// from a data tree is capped at 1 GiB; an inflated block never exceeds the size its
// trailer states. Page types, repeated types and BIDs are checked (EPSTException
// "Damaged PST file: ..." saying what is damaged); CRCs are not computed.
//
// One store is used by one thread at a time; the folder and message objects built
// over it (pst_folder.h) share it.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <vector>

#include "core/base/exception.h"
#include "office/base/virtual_folders.h"

namespace ht {

HT_DECLARE_EXCEPTION(EPSTException, Exception);

enum class TPSTFileType { PST32BIT, PST64BIT, PST64BIT_4KPAGE };

// One B-tree page in the 4096-byte page layout (512-byte pages are converted when
// read).
struct TOSTBTPage {
  std::array<uint8_t, 4056> Entries{};
  uint16_t Ent = 0;
  uint16_t EntMax = 0;
  uint8_t EntSize = 0;
  uint8_t Level = 0;
  uint8_t PageType = 0;
  uint8_t PageTypeRepeat = 0;
  uint16_t Signature = 0;
  uint32_t CRC = 0;
  uint64_t BID = 0;
};

struct TPSTDataBlock {
  uint64_t BID = 0;
  uint64_t BIDSub = 0;
  TBytes Data;
};
using TPSTDataBlocks = std::vector<TPSTDataBlock>;

class TPSTFolder;
class TPSTHeapTree;

class TPSTFile : public THtBaseVirtualFolder {
 public:
  // With a source stream the store reads it (and owns it); without one the file
  // FullName() names is opened for reading. Errors while opening raise.
  TPSTFile(IHtVirtualFolderPtr AOwner, StringView APath, StringView AName, TDateTime AModified,
           int64_t ASize, std::unique_ptr<std::istream> ASourceStream);
  // Over a stream shared with the caller (the SQL schema hands its stream over).
  explicit TPSTFile(std::shared_ptr<std::istream> AStream);
  ~TPSTFile() override;

  static const THtVirtualFolderClass& Class();

  // The data BID and subnode BID of a node (the low 32 bits of NIDs compared).
  bool FindNode(uint32_t NID, uint64_t& DataBID, uint64_t& SubBID);
  // The file offset and byte count of a block.
  bool FindBlock(uint64_t BID, int64_t& Offset, uint16_t& Count);
  // The data of a block, a data tree flattened into its leaves in order.
  // "PST Block not found" when the block tree lacks it.
  TPSTDataBlocks ReadBlock(uint64_t BID);
  // One B-tree page at a file offset, which must carry the expected BID.
  void ReadPage(int64_t Offset, uint64_t ExpectedBID, TOSTBTPage& Page);

  uint32_t IPMNID = 0;
  TOSTBTPage RootNodePage;
  TOSTBTPage RootBlockPage;
  TPSTFileType FileType = TPSTFileType::PST32BIT;
  // Held as shared pointers so that this header need not see their classes.
  std::shared_ptr<TPSTHeapTree> MessageStore;
  std::shared_ptr<TPSTFolder> RootFolder;
  TPSTFolder* IPMRootFolder = nullptr;  // not owned
  int32_t CryptMethod = 0;

  // Limits of the walks over damaged stores.
  static constexpr int kMaxBTreeLevels = 16;
  static constexpr int kMaxDataTreeLevels = 4;
  static constexpr int64_t kMaxValueSize = int64_t(1) << 30;

  // Reads exactly Size bytes at Offset; a read past the end raises "Error reading
  // PST file".
  void ReadAt(int64_t Offset, uint8_t* Buf, size_t Size);

 private:
  void Open();
  // The message store and the folder tree (beside the folders, pst_folder.cpp).
  void OpenFolders();
  bool Search(const TOSTBTPage& Root, uint64_t Key, bool NodeTree, const uint8_t*& Entry,
              TOSTBTPage& Scratch);
  void ReadBlockInto(uint64_t BID, int Depth, std::vector<uint64_t>& Visited,
                     TPSTDataBlocks& Result, int64_t& Total);
  TBytes ReadRawBlock(uint64_t BID);

  std::istream* FInStream = nullptr;
  std::shared_ptr<std::istream> FSharedStream;
  bool FOwnsStream = false;
  int64_t FStreamSize = 0;
};

// Decodes (or, with Encode, encodes) bytes with the permutation of the store
// format's compressible encryption.
void PSTCryptPermute(uint8_t* Data, size_t Size, bool Encode);

// Little-endian fields of store bytes.
inline uint16_t PSTGetU16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t PSTGetU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t PSTGetU64(const uint8_t* p) {
  return uint64_t(PSTGetU32(p)) | (uint64_t(PSTGetU32(p + 4)) << 32);
}

// A consistency check of the store's structures: when Cond fails, EPSTException
// "Damaged PST file: " followed by What (a u"" literal saying what is damaged).
inline constexpr char16_t kDamaged[] = u"Damaged PST file: ";
#define HT_PST_CHECK(Cond, What)                                           \
  do {                                                                     \
    if (!(Cond)) throw ::ht::EPSTException(::ht::String(::ht::kDamaged) + What); \
  } while (0)

}  // namespace ht
