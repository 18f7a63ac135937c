// Mail messages as virtual folders: a message is a folder holding one body file and
// one entry per attachment; attached messages (.eml) are folders again.
// THtBaseMailMessage is the mailbox flavour (body file "body.mbm"); THtBatMessage is a
// message of The Bat mail client, whose attachments may lie as files in the "Attach"
// folder of its message base (body file "body.tbm"). Opening a body file gives a
// stream window whose owner is the message folder, and the readers THtMBoxMailMessage
// and THtBatMailMessage render it with the mail page without parsing it again.
//
// Files of a message base are read only inside its "Attach" folder and only by the
// base name of the file name or "x-content-file" value: an absolute name or one with
// a ".." step reads nothing.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <vector>

#include "office/archives/chm_document.h"
#include "office/mail/mail_page.h"
#include "office/mail/mime_message.h"
#include "office/base/virtual_folders.h"

namespace ht {

class THtBaseMailMessage : public THtBaseVirtualFolder, public TStreamCloneOwner {
 public:
  // Loads the message from ASourceStream when one is given.
  THtBaseMailMessage(IHtVirtualFolderPtr AOwner, StringView APath, StringView AName,
                     TDateTime AModified, int64_t ASize,
                     std::unique_ptr<std::istream> ASourceStream);

  // Its ParsePath opens a message file as a folder; its Create makes a message folder.
  static const THtVirtualFolderClass& Class();

  bool IsFolder() const override { return true; }
  // The source stream at position 0, or null.
  std::istream* AsStream() override;
  IHtVirtualFolderPtr FindFirst() override;
  IHtVirtualFolderPtr FindNext() override;
  IHtVirtualFolderPtr Find(StringView AFileName) override;

  THtMIMEMessage& Msg() { return *FMsg; }
  std::istream* SourceStream() const { return FSourceStream.get(); }
  // A message without a source of its own, read from its place in a mailbox
  // stream (kept by the mailbox, not owned): FFolderStream and FPosition are
  // set, and the message is loaded from the FileSize bytes from there.
  void LoadfromFolderStream(std::istream& AFolderStream, int64_t APosition);

  std::unique_ptr<THtMIMEMessage> FMsg;
  // The enumeration cursor; -1 before the body has been returned.
  int32_t FPartIndex = -1;
  // A mailbox stream holding this message (not owned) and where the message begins.
  std::istream* FFolderStream = nullptr;
  int64_t FPosition = 0;

 protected:
  // The class of message folders made for attached messages.
  virtual const THtVirtualFolderClass& MessageClass() const { return Class(); }
  virtual IHtVirtualFolderPtr MakeBody(int32_t APartIndex);
  // An entry for a part without a folder class.
  virtual IHtVirtualFolderPtr MakeAttachment(int32_t APartIndex);
  // The child folder of a part by its extension, or null without a class.
  IHtVirtualFolderPtr MakeChild(int32_t APartIndex, size_t AMinBytes);
  virtual StringView BodyName() const { return u"body.mbm"; }
  // A child folder needs more than this many decoded bytes.
  virtual size_t MinChildBytes() const { return 0; }
};

// The body file of a message folder.
class THtBaseMessageBody : public THtBaseVirtualFolder {
 public:
  THtBaseMessageBody(std::shared_ptr<THtBaseMailMessage> AOwner, StringView AName,
                     int32_t APartIndex);

  String FullName() const override;
  // The first recipient's name, or address when the name is empty.
  String Location() const override;
  // A window over the owner's source (else over its mailbox stream), whose owner is
  // the message folder.
  std::istream* AsStream() override;
  // The message body when its Content-Type is exactly "text/plain".
  String AsText() override;
  String StateFlags() override { return FMessage->StateFlags(); }

  // The part the body stands for (-1: none).
  int32_t PartIndex = -1;

 protected:
  THtBaseMailMessage* FMessage;
};

// A part of a mailbox message without a folder class: its decoded bytes.
class THtBaseMessageAttachment : public THtBaseMessageBody {
 public:
  THtBaseMessageAttachment(std::shared_ptr<THtBaseMailMessage> AOwner, int32_t APartIndex);
  std::istream* AsStream() override;
  String AsText() override { return {}; }
};

// A mailbox file in the Unix form (mbox): the messages one after another, each
// after a line starting "From " (at the start of the file or after an empty
// line). It is a folder of its messages, "1.eml", "2.eml", ... in file order:
// message folders without a source of their own, read from their place in the
// mailbox (FFolderStream, FPosition), whose body files are windows on it. The
// mailbox owns the stream; its messages keep it alive.
class THtMailboxFolder : public THtBaseVirtualFolder {
 public:
  THtMailboxFolder(IHtVirtualFolderPtr AOwner, StringView APath, StringView AName,
                   TDateTime AModified, int64_t ASize, std::unique_ptr<std::istream> ASourceStream);
  // Its ParsePath opens a mailbox file; its Create makes a mailbox folder.
  static const THtVirtualFolderClass& Class();

  bool IsFolder() const override { return true; }
  IHtVirtualFolderPtr FindFirst() override;
  IHtVirtualFolderPtr FindNext() override;
  // "N.eml": the N-th message (from 1); null for another name.
  IHtVirtualFolderPtr Find(StringView AFileName) override;

  // Where each message begins in the mailbox (after its "From " line) and how
  // many bytes it has (up to the empty line before the next "From " line).
  struct TMessagePlace {
    int64_t Position = 0;
    int64_t Size = 0;
  };
  const std::vector<TMessagePlace>& Messages();

 private:
  IHtVirtualFolderPtr MakeMessage(size_t AIndex);
  std::vector<TMessagePlace> FMessages;
  bool FScanned = false;
  size_t FNext = 0;
};

// The fixed header of a message of The Bat's message base.
struct TTBBMsgHeader {
  uint32_t Signature = 0;
  uint32_t HeaderSize = 0;
  uint32_t CRC = 0;
  uint32_t ReceivedTime = 0;
  uint32_t UID = 0;
  uint32_t Flags = 0;
  uint32_t XLT = 0;
  uint32_t ColorGroup = 0;
  uint32_t PriorityStatus = 0;
  uint32_t VariableSize = 0;
  uint32_t BackUID = 0;
  uint32_t Reserved = 0;
};

class THtBatMessage : public THtBaseMailMessage {
 public:
  THtBatMessage(IHtVirtualFolderPtr AOwner, StringView APath, StringView AName, TDateTime AModified,
                int64_t ASize, std::unique_ptr<std::istream> ASourceStream);
  static const THtVirtualFolderClass& Class();

  // FullName without its last three path components, then "Attach/".
  String AttachmentPath() const;
  // "answered", " forwarded", " hasattachment" as they apply.
  String StateFlags() override;

  TTBBMsgHeader FHeader;
  bool Answered = false;
  bool Forwarded = false;
  bool HasAttachment = false;

 protected:
  const THtVirtualFolderClass& MessageClass() const override { return Class(); }
  IHtVirtualFolderPtr MakeBody(int32_t APartIndex) override;
  IHtVirtualFolderPtr MakeAttachment(int32_t APartIndex) override;
  StringView BodyName() const override { return u"body.tbm"; }
  size_t MinChildBytes() const override { return 4; }
};

class THtBatMessageBody : public THtBaseMessageBody {
 public:
  THtBatMessageBody(std::shared_ptr<THtBaseMailMessage> AOwner, StringView AName,
                    int32_t APartIndex)
      : THtBaseMessageBody(std::move(AOwner), AName, APartIndex) {}
};

// A part of a The Bat message: its text, its bytes, or else the file of that name in
// the message base's Attach folder.
class THtBatMessageAttachment : public THtBatMessageBody {
 public:
  THtBatMessageAttachment(std::shared_ptr<THtBaseMailMessage> AOwner, int32_t APartIndex);
  std::istream* AsStream() override;
  String AsText() override { return {}; }
};

// Readers of the body files: filled from the folder's message when the source is a
// window owned by such a folder, else read as a MIME message.
class THtMBoxMailMessage : public THtOfficeMailMessage {
 public:
  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }
  void Parse() override;
};

class THtBatMailMessage : public THtOfficeMailMessage {
 public:
  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }
  void Parse() override;
  // Attachments stored in the message base's Attach folder are read from there.
  TBytes GetImageData(StringView URL) override;
};

// The bytes of the file ABaseFolder + the base name of AName, when AName is neither
// absolute nor holds a ".." step and the file exists; else nothing.
TBytes ReadMessageBaseFile(StringView ABaseFolder, StringView AName);

}  // namespace ht
