// What a host works with in a store: the folder tree (TPSTFolder), a message with
// its properties, recipients and attachments (TPSTMessage, a virtual folder holding
// the body file "body.olm" and the attachments), one attachment (TPSTAttachment)
// and the body file (TPSTMessageBody), whose stream carries a reference back to the
// message so that the message view can render it.
//
// The folder tree is loaded once when the store opens, with a set of the NIDs
// already loaded and at most 64 levels: a folder met twice (a folder that is its
// own parent) raises "Damaged PST file: a folder holds itself".
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <streambuf>
#include <vector>

#include "office/mail/pst_file.h"
#include "office/mail/pst_heap.h"

namespace ht {

// A read stream over bytes it owns, with a counted reference to the message it was
// made from.
class TTagBytesStream : public std::istream {
 public:
  TTagBytesStream(TBytes AData, IHtVirtualFolderPtr AMessage);
  int64_t Size() const { return int64_t(FData.size()); }
  IHtVirtualFolderPtr Message;

 private:
  struct TBuf : std::streambuf {
    void Set(char* b, size_t n) { setg(b, b, b + n); }
    pos_type seekoff(off_type Off, std::ios_base::seekdir Dir, std::ios_base::openmode) override;
    pos_type seekpos(pos_type Pos, std::ios_base::openmode Which) override;
  };
  TBytes FData;
  TBuf FBuf;
};

// The same over text, held as UTF-8 bytes.
class TTagStringStream : public TTagBytesStream {
 public:
  TTagStringStream(StringView AText, IHtVirtualFolderPtr AMessage);
  String Text;
};

class TPSTFolder {
 public:
  TPSTFolder(TPSTFile* AOwner, StringView AName);
  ~TPSTFolder();
  TPSTFolder(const TPSTFolder&) = delete;
  TPSTFolder& operator=(const TPSTFolder&) = delete;

  void Load(uint32_t NID);
  // A folder of the same store and name over copies of the tables, with its own
  // message cursor and no subfolders.
  std::unique_ptr<TPSTFolder> Clone() const;
  bool GetFirstMessage(uint32_t& NID);
  bool GetNextMessage(uint32_t& NID);

  TPSTFile* FFile = nullptr;
  TPSTHeapTree FProps;
  TPSTTableContext FSub;
  TPSTTableContext FContent;
  int64_t FMessageIndex = 0;
  std::vector<std::unique_ptr<TPSTFolder>> SubFolders;
  String Name;

  static constexpr int kMaxFolderLevels = 64;

 private:
  void LoadLevel(uint32_t NID, int Depth, std::vector<uint32_t>& Visited);
};

class IPSTAttachment : public IHtVirtualFolder {
 public:
  virtual TBytes Data() = 0;
  virtual String ContentID() = 0;
  virtual String ContentLocation() = 0;
  virtual String ContentType() = 0;
  virtual bool InlineDisposition() = 0;
};

struct TPSTRecipient {
  String Name;
  String Address;
};

class TPSTMessage : public THtBaseVirtualFolder {
 public:
  TPSTMessage(IHtVirtualFolderPtr AOwner, StringView APath, StringView AName, TDateTime AModified,
              int64_t ASize, std::unique_ptr<std::istream> ASourceStream);
  static const THtVirtualFolderClass& Class();

  // "Message not found" when the node is missing.
  void Load(uint32_t NID, TPSTFile* AFile);

  String Subject();
  TDateTime Sent();
  TDateTime Received();
  TDateTime Created();
  String FromName();
  String FromAddress();
  String DisplayTo();
  String MessageID();
  String TextBody();
  TBytes HTMLBody();
  uint32_t BodyCodePage();
  uint32_t Size();
  // HTMLBody in BodyCodePage; a page the platform lacks widens one character per
  // byte.
  String HTMLBodyText();
  bool ReadFlag() const { return (Flags & 0x01) != 0; }
  bool HasAttachments() const { return AttachmentCount > 0; }
  String StateFlags() override { return (Flags & 0x10) ? String(u" hasattachment") : String(); }
  bool IsFolder() const override { return true; }

  // The attachment of attachment-table row Index, or null.
  std::shared_ptr<IPSTAttachment> GetAttachment(int32_t Index);
  IHtVirtualFolderPtr FindFirst() override;
  IHtVirtualFolderPtr FindNext() override;
  IHtVirtualFolderPtr Find(StringView AFileName) override;

  TPSTTableContext FAttachments;
  TPSTFile* FFile = nullptr;
  int32_t FPartIndex = -1;
  TPSTHeapTree Props;
  int32_t Flags = 0;
  int32_t AttachmentCount = 0;
  std::vector<TPSTRecipient> Recipients;

 private:
  IHtVirtualFolderPtr ChildOf(int32_t Row);
  std::shared_ptr<TPSTMessage> Self();
};

}  // namespace ht
