/*
 * Presents mail files as trees of virtual folders and feeds their bodies and attachments to the
 * readers. A message is parsed into FMsg, and FindFirst, FindNext and Find then create child
 * entries from its parts on demand. A mailbox scans its stream for message places and makes
 * messages that read from that shared stream, so the stream is cleared and repositioned before it
 * is used. Body streams carry a pointer back to their message folder, through which the Parse
 * methods at the end reach the parsed message.
 */
#include "office/mail/mail_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/base/str_utils.h"
#include "core/io/files.h"

namespace ht {

namespace {

// The extension with its point: "a.tar.gz" gives ".gz". A point in a folder name does not count,
// so "a.b/c" gives an empty string.
String ExtWithPoint(StringView AName) {
  const size_t dot = AName.find_last_of(u'.');
  const size_t slash = AName.find_last_of(u"/\\");
  if (dot == StringView::npos || (slash != StringView::npos && slash > dot)) return {};
  return String(AName.substr(dot));
}

std::unique_ptr<std::istream> BytesStream(const TBytes& B) {
  return std::make_unique<std::istringstream>(std::string(B.begin(), B.end()));
}

// FullName without its last Count path components (the delimiter before them stays).
String DropComponents(StringView AName, int32_t Count) {
  // The end moves back to one delimiter per step: "/a/b/c/d" with Count 3 goes from 8 to 6, 4 and
  // 2, and the result is "/a/". A name with too few delimiters gives an empty string.
  size_t end = AName.size();
  for (int32_t i = 0; i < Count; ++i) {
    // With end at 0, end - 1 would wrap round to the largest size_t and search the whole name
    // again, hence the test.
    const size_t p = end == 0 ? StringView::npos : AName.find_last_of(u"/\\", end - 1);
    if (p == StringView::npos) return {};
    end = p;
  }
  return String(AName.substr(0, end + 1));
}

// The stream of a part for an attachment entry: its text as UTF-8, else its bytes
// when there are more than AMinBytes, else null.
std::unique_ptr<std::istream> PartStream(THtMIMEMessage& AMsg, int32_t AIndex, size_t AMinBytes) {
  if (AIndex < 0 || size_t(AIndex) >= AMsg.Parts.size()) return nullptr;
  // The part has to be decoded before its Content or RawContent is read below.
  AMsg.DecodePart(AIndex);
  const THtMessagePart& p = AMsg.Parts[size_t(AIndex)];
  if (p.IsText) return std::make_unique<std::istringstream>(StringToUtf8(p.Content));
  if (p.RawContent.size() > AMinBytes) return BytesStream(p.RawContent);
  return nullptr;
}

}  // namespace

TBytes ReadMessageBaseFile(StringView ABaseFolder, StringView AName) {
  if (ABaseFolder.empty() || AName.empty()) return {};
  // Rejects names from the root and names with a drive letter, such as "C:x".
  if (AName[0] == u'/' || AName[0] == u'\\' || (AName.size() > 1 && AName[1] == u':')) return {};
  // No ".." step anywhere in the name.
  size_t start = 0;
  // Looks at each step between delimiters as a whole, so "a/../b" is refused while "a..b" passes.
  while (start <= AName.size()) {
    size_t end = AName.find_first_of(u"/\\", start);
    if (end == StringView::npos) end = AName.size();
    if (AName.substr(start, end - start) == u"..") return {};
    start = end + 1;
  }
  // The folders in the name are dropped: "sub/pic.png" reads "pic.png" directly in the base
  // folder. A name ending in a delimiter leaves nothing and is refused.
  const size_t slash = AName.find_last_of(u"/\\");
  const String base(slash == StringView::npos ? AName : AName.substr(slash + 1));
  if (base.empty() || base == u".") return {};
  const int dir = ::open(FileNameToPath(ABaseFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return {};
  // The file is opened relative to the folder's descriptor, which is no longer needed once this
  // call returns.
  const int fd = OpenBeneath(dir, FileNameToPath(base), O_RDONLY);
  ::close(dir);
  if (fd < 0) return {};
  struct stat st {};
  TBytes out;
  try {
    // A folder or a device can be opened too, but only a regular file is loaded.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      const std::string bytes = LoadFileFromFd(fd, base);
      out.assign(bytes.begin(), bytes.end());
    }
  } catch (const Exception&) {
    // A failed read counts as no file. Catching it here also lets the descriptor be closed below.
    out.clear();
  }
  ::close(fd);
  return out;
}

// --- THtBaseMailMessage ---------------------------------------------------------------

THtBaseMailMessage::THtBaseMailMessage(IHtVirtualFolderPtr AOwner, StringView APath,
                                       StringView AName, TDateTime AModified, int64_t ASize,
                                       std::unique_ptr<std::istream> ASourceStream)
    : THtBaseVirtualFolder(std::move(AOwner), APath, AName, AModified, ASize,
                           std::move(ASourceStream)),
      FMsg(std::make_unique<THtMIMEMessage>()) {
  // Without a source FMsg stays an empty message until LoadfromFolderStream replaces it.
  if (FSourceStream) {
    FSourceStream->clear();
    FSourceStream->seekg(0);
    FMsg->LoadfromStream(*FSourceStream, -1);
  }
}

namespace {

// Opens a message file as a folder of class Make.
template <class T>
IHtVirtualFolderPtr OpenMessageFile(StringView AFilePath) {
  auto file = std::make_unique<std::ifstream>(FileNameToPath(AFilePath), std::ios::binary);
  if (!file->is_open())
    throw EFOpenError(u"Cannot open file \"" + String(AFilePath) +
                      u"\". No such file or directory");
  struct stat st {};
  TDateTime modified = 0;
  int64_t size = 0;
  // When stat fails the folder is still made, with size and time 0.
  if (::stat(FileNameToPath(AFilePath).c_str(), &st) == 0) {
    size = int64_t(st.st_size);
    // The time is kept as local time: the zone's offset is added to the UTC seconds, so in a zone
    // two hours ahead 7200 is added and 12:00 becomes 14:00.
    std::tm local{};
    if (localtime_r(&st.st_mtime, &local))
      modified = UnixToDateTime(int64_t(st.st_mtime) + local.tm_gmtoff);
  }
  const size_t slash = AFilePath.find_last_of(u"/\\");
  const StringView name = slash == StringView::npos ? AFilePath : AFilePath.substr(slash + 1);
  // A folder opened from a path has no owner. It must be held by a shared_ptr, because its
  // children are made with shared_from_this.
  return std::make_shared<T>(nullptr, AFilePath, name, modified, size, std::move(file));
}

// The class of the message files of class T: opened from a path, or made by a
// parent folder over its stream.
template <class T>
THtVirtualFolderClass MessageFileClass(std::string_view Name) {
  return THtVirtualFolderClass{
      Name,
      [](StringView FilePath, THtFolderClassFactory*) { return OpenMessageFile<T>(FilePath); },
      [](IHtVirtualFolderPtr AOwner, StringView APath, StringView AName, TDateTime AModified,
         int64_t ASize, std::unique_ptr<std::istream> ASourceStream) {
        return std::make_shared<T>(std::move(AOwner), APath, AName, AModified, ASize,
                                   std::move(ASourceStream));
      }};
}

}  // namespace

void THtBaseMailMessage::LoadfromFolderStream(std::istream& AFolderStream, int64_t APosition) {
  // The stream is borrowed and used again when the body is opened, so it must outlive this
  // message.
  FFolderStream = &AFolderStream;
  FPosition = APosition;
  AFolderStream.clear();
  AFolderStream.seekg(APosition);
  // The window ends with this message, which keeps the parser out of the next one in the mailbox.
  // It lives only for this call.
  TStreamClone window(AFolderStream, APosition, FileSize());
  FMsg = std::make_unique<THtMIMEMessage>();
  FMsg->LoadfromStream(window, FileSize());
}

const THtVirtualFolderClass& THtBaseMailMessage::Class() {
  static const THtVirtualFolderClass c = MessageFileClass<THtBaseMailMessage>("THtBaseMailMessage");
  return c;
}

std::istream* THtBaseMailMessage::AsStream() {
  if (!FSourceStream) return nullptr;
  // After a read to the end the stream's fail bit may be set, and seekg does nothing while it is,
  // so the state is cleared first.
  FSourceStream->clear();
  FSourceStream->seekg(0);
  return FSourceStream.get();
}

IHtVirtualFolderPtr THtBaseMailMessage::FindFirst() {
  FPartIndex = -1;
  return FindNext();
}

IHtVirtualFolderPtr THtBaseMailMessage::MakeBody(int32_t APartIndex) {
  return std::make_shared<THtBaseMessageBody>(
      std::static_pointer_cast<THtBaseMailMessage>(shared_from_this()), BodyName(), APartIndex);
}

IHtVirtualFolderPtr THtBaseMailMessage::MakeAttachment(int32_t APartIndex) {
  return std::make_shared<THtBaseMessageAttachment>(
      std::static_pointer_cast<THtBaseMailMessage>(shared_from_this()), APartIndex);
}

// The part index must be valid; both callers take it from a loop over Parts.
IHtVirtualFolderPtr THtBaseMailMessage::MakeChild(int32_t APartIndex, size_t AMinBytes) {
  THtMessagePart& p = FMsg->Parts[size_t(APartIndex)];
  const String ext = ExtWithPoint(p.FileName);
  // An attached .eml, in any letter case, becomes a folder of this message's own flavour, so a The
  // Bat message yields The Bat messages. Other extensions are looked up in the class factory.
  const THtVirtualFolderClass* cls =
      AsciiLower(ext) == u".eml" ? &MessageClass() : ClassFactory()->GetFolderClass(ext);
  if (!cls || !cls->Create) return nullptr;
  // Decoding waits until a class is known; a part without one is left to MakeAttachment.
  FMsg->DecodePart(APartIndex);
  // A minimum of 0 turns the test off, so an empty part still becomes a folder. With a minimum of
  // 4, 4 bytes give null and 5 give a folder.
  if (p.RawContent.size() <= AMinBytes && AMinBytes > 0) return nullptr;
  return cls->Create(shared_from_this(), FullName() + u"/" + p.FileName, p.FileName, Modified(),
                     int64_t(p.RawContent.size()), BytesStream(p.RawContent));
}

IHtVirtualFolderPtr THtBaseMailMessage::FindNext() {
  // The first call returns the body and moves the cursor to part 0, even when the message has no
  // HTML part.
  if (FPartIndex < 0) {
    FPartIndex = 0;
    return MakeBody(FMsg->HTMLBodyIndex());
  }
  while (size_t(FPartIndex) < FMsg->Parts.size()) {
    // The cursor moves on before the entry is made, so the next call starts at the following part.
    // Parts without a file name are not listed; at the end each call returns null until FindFirst
    // resets the cursor.
    const int32_t i = FPartIndex++;
    if (FMsg->Parts[size_t(i)].FileName.empty()) continue;
    if (IHtVirtualFolderPtr child = MakeChild(i, MinChildBytes())) return child;
    return MakeAttachment(i);
  }
  return nullptr;
}

IHtVirtualFolderPtr THtBaseMailMessage::Find(StringView AFileName) {
  // The body name is tested first, so an attachment of the same name cannot be reached here. Among
  // parts with equal names the first is found.
  if (AFileName == BodyName()) {
    const int32_t html = FMsg->HTMLBodyIndex();
    return MakeBody(html >= 0 ? html : FMsg->TextBodyIndex());
  }
  for (size_t i = 0; i < FMsg->Parts.size(); ++i) {
    if (FMsg->Parts[i].FileName != AFileName) continue;
    if (IHtVirtualFolderPtr child = MakeChild(int32_t(i), MinChildBytes())) return child;
    return MakeAttachment(int32_t(i));
  }
  return nullptr;
}

// --- mailboxes ---------------------------------------------------------------------------

THtMailboxFolder::THtMailboxFolder(IHtVirtualFolderPtr AOwner, StringView APath, StringView AName,
                                   TDateTime AModified, int64_t ASize,
                                   std::unique_ptr<std::istream> ASourceStream)
    : THtBaseVirtualFolder(std::move(AOwner), APath, AName, AModified, ASize,
                           std::move(ASourceStream)) {}

const THtVirtualFolderClass& THtMailboxFolder::Class() {
  static const THtVirtualFolderClass c = MessageFileClass<THtMailboxFolder>("THtMailboxFolder");
  return c;
}

const std::vector<THtMailboxFolder::TMessagePlace>& THtMailboxFolder::Messages() {
  // The scan runs once; later calls return the same list, and MakeMessage relies on its order for
  // the message numbers.
  if (FScanned || !FSourceStream) return FMessages;
  FScanned = true;
  std::istream& in = *FSourceStream;
  in.clear();
  in.seekg(0);
  // Line by line: a "From " line at the start or after an empty line begins a
  // message; the empty line before it ends the one before.
  int64_t at = 0, blankStart = -1;
  // Starts as true so that a "From " line at the very start of the file counts.
  bool previousBlank = true;
  std::string line;
  // Sets the size of the last message found. Before the first "From " line there is none, so text
  // in front of it belongs to no message.
  const auto close = [&](int64_t End) {
    if (!FMessages.empty())
      FMessages.back().Size = std::max<int64_t>(0, End - FMessages.back().Position);
  };
  while (std::getline(in, line)) {
    const int64_t start = at;
    // Counts the line feed that getline removed, except for a last line that ended without one.
    // The carriage return must still be in the line here, or the positions would drift in files
    // with CR LF.
    at += int64_t(line.size()) + (in.eof() ? 0 : 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (previousBlank && line.compare(0, 5, "From ") == 0) {
      // In "From a\nHi\n\nFrom b\nYo\n" the first message begins at 7 and the empty line at 10, so
      // its size is 3; the second begins at 18 and runs to 21. Of several empty lines only the
      // last is cut off.
      close(blankStart >= 0 ? blankStart : start);
      FMessages.push_back(TMessagePlace{at, 0});
      previousBlank = false;
      blankStart = -1;
      continue;
    }
    previousBlank = line.empty();
    blankStart = previousBlank ? start : -1;
  }
  close(at);
  // The loop ended by failing at the end of the stream; messages could not seek in it without
  // this.
  in.clear();
  return FMessages;
}

IHtVirtualFolderPtr THtMailboxFolder::MakeMessage(size_t AIndex) {
  const std::vector<TMessagePlace>& m = Messages();
  if (AIndex >= m.size() || !FSourceStream) return nullptr;
  const String name = IntToStr(int32_t(AIndex) + 1) + u".eml";
  // The size given here is the window length LoadfromFolderStream uses through FileSize, so it
  // must be right before that call. Passing the mailbox as owner keeps the borrowed stream alive.
  auto msg = std::make_shared<THtBaseMailMessage>(shared_from_this(), FullName() + u"/" + name,
                                                  name, Modified(), m[AIndex].Size, nullptr);
  msg->LoadfromFolderStream(*FSourceStream, m[AIndex].Position);
  return msg;
}

IHtVirtualFolderPtr THtMailboxFolder::FindFirst() {
  FNext = 0;
  return FindNext();
}

IHtVirtualFolderPtr THtMailboxFolder::FindNext() {
  if (FNext >= Messages().size()) return nullptr;
  return MakeMessage(FNext++);
}

IHtVirtualFolderPtr THtMailboxFolder::Find(StringView AFileName) {
  if (!AFileName.ends_with(u".eml")) return nullptr;
  int32_t n = 0;
  // "3.eml" gives index 2. Testing n below 1 keeps "0.eml" from wrapping round to a huge index;
  // numbers past the last message are refused by MakeMessage.
  if (!TryStrToInt(AFileName.substr(0, AFileName.size() - 4), n) || n < 1) return nullptr;
  return MakeMessage(size_t(n) - 1);
}

// --- bodies and attachments -------------------------------------------------------------

THtBaseMessageBody::THtBaseMessageBody(std::shared_ptr<THtBaseMailMessage> AOwner, StringView AName,
                                       int32_t APartIndex)
    : THtBaseVirtualFolder(AOwner, u"", AName, AOwner->FMsg->FReceived, AOwner->FileSize(),
                           nullptr),
      PartIndex(APartIndex),
      FMessage(AOwner.get()) {}

// The base class gets an empty path, so the full name is built from the message's name.
String THtBaseMessageBody::FullName() const {
  return FMessage->FullName() + u"/" + Name();
}

String THtBaseMessageBody::Location() const {
  const std::vector<String>& r = FMessage->FMsg->Recipients;
  if (r.empty()) return {};
  String name, address;
  ParseEmailAddress(r[0], name, address);
  return name.empty() ? address : name;
}

std::istream* THtBaseMessageBody::AsStream() {
  if (FStream) return FStream;
  std::unique_ptr<TStreamClone> clone;
  if (std::istream* src = FMessage->SourceStream()) {
    src->clear();
    // Measures the source by seeking to its end; when tellg fails with -1 the window is empty.
    src->seekg(0, std::ios::end);
    const int64_t size = int64_t(src->tellg());
    src->clear();
    src->seekg(0);
    clone = std::make_unique<TStreamClone>(*src, 0, size < 0 ? 0 : size);
  } else if (FMessage->FFolderStream) {
    FMessage->FFolderStream->clear();
    FMessage->FFolderStream->seekg(FMessage->FPosition);
    clone = std::make_unique<TStreamClone>(*FMessage->FFolderStream, FMessage->FPosition,
                                           FMessage->FileSize());
  } else {
    return nullptr;
  }
  // This back pointer lets the readers' Parse methods recognise the window and take the parsed
  // message. It is set before the move, while the clone still has its own type.
  clone->FOwner = FMessage;
  FOwnedStream = std::move(clone);
  FStream = FOwnedStream.get();
  return FStream;
}

String THtBaseMessageBody::AsText() {
  return FMessage->FMsg->ContentType() == u"text/plain" ? FMessage->FMsg->Body : String();
}

THtBaseMessageAttachment::THtBaseMessageAttachment(std::shared_ptr<THtBaseMailMessage> AOwner,
                                                   int32_t APartIndex)
    : THtBaseMessageBody(AOwner, AOwner->FMsg->Parts[size_t(APartIndex)].FileName, APartIndex) {
  // The base constructor set the size of the whole message; decoding the part gives its own size.
  AOwner->FMsg->DecodePart(APartIndex);
  FSize = int64_t(AOwner->FMsg->Parts[size_t(APartIndex)].RawContent.size());
}

std::istream* THtBaseMessageAttachment::AsStream() {
  if (FStream) return FStream;
  // With a minimum of 0 an empty text part still gives a stream, while an empty binary part gives
  // null and is tried again at the next call.
  FOwnedStream = PartStream(*FMessage->FMsg, PartIndex, 0);
  FStream = FOwnedStream.get();
  return FStream;
}

// --- The Bat ------------------------------------------------------------------------------

THtBatMessage::THtBatMessage(IHtVirtualFolderPtr AOwner, StringView APath, StringView AName,
                             TDateTime AModified, int64_t ASize,
                             std::unique_ptr<std::istream> ASourceStream)
    : THtBaseMailMessage(std::move(AOwner), APath, AName, AModified, ASize,
                         std::move(ASourceStream)) {}

const THtVirtualFolderClass& THtBatMessage::Class() {
  static const THtVirtualFolderClass c = MessageFileClass<THtBatMessage>("THtBatMessage");
  return c;
}

// For "/mail/box/base/1.eml" this gives "/mail/Attach/".
String THtBatMessage::AttachmentPath() const {
  return DropComponents(FullName(), 3) + u"Attach/";
}

String THtBatMessage::StateFlags() {
  String s;
  if (Answered) s += u"answered";
  if (Forwarded) s += u" forwarded";
  if (HasAttachment) s += u" hasattachment";
  return s;
}

IHtVirtualFolderPtr THtBatMessage::MakeBody(int32_t APartIndex) {
  return std::make_shared<THtBatMessageBody>(
      std::static_pointer_cast<THtBaseMailMessage>(shared_from_this()), BodyName(), APartIndex);
}

IHtVirtualFolderPtr THtBatMessage::MakeAttachment(int32_t APartIndex) {
  return std::make_shared<THtBatMessageAttachment>(
      std::static_pointer_cast<THtBaseMailMessage>(shared_from_this()), APartIndex);
}

THtBatMessageAttachment::THtBatMessageAttachment(std::shared_ptr<THtBaseMailMessage> AOwner,
                                                 int32_t APartIndex)
    : THtBatMessageBody(AOwner, AOwner->FMsg->Parts[size_t(APartIndex)].FileName, APartIndex) {
  AOwner->FMsg->DecodePart(APartIndex);
  FSize = int64_t(AOwner->FMsg->Parts[size_t(APartIndex)].RawContent.size());
}

std::istream* THtBatMessageAttachment::AsStream() {
  if (FStream) return FStream;
  // A part that is not text and has 4 bytes or fewer counts as having no content, and the file in
  // the Attach folder is read instead.
  FOwnedStream = PartStream(*FMessage->FMsg, PartIndex, 4);
  if (!FOwnedStream) {
    // The client keeps the attachment as a file of its message base.
    const THtMessagePart& p = FMessage->FMsg->Parts[size_t(PartIndex)];
    // The cast needs a THtBatMessage as owner, which holds for entries made by
    // THtBatMessage::MakeAttachment.
    const auto* bat = static_cast<const THtBatMessage*>(FMessage);
    const TBytes bytes =
        ReadMessageBaseFile(bat->AttachmentPath(), p.FileName.empty() ? p.Name : p.FileName);
    if (!bytes.empty()) FOwnedStream = BytesStream(bytes);
  }
  FStream = FOwnedStream.get();
  return FStream;
}

// --- readers of the body files --------------------------------------------------------------

const TOfficeDocumentClass& THtMBoxMailMessage::Class() {
  static const TOfficeDocumentClass c{"THtMBoxMailMessage",
                                      [] { return std::make_unique<THtMBoxMailMessage>(); },
                                      /*SupportsTextOnly=*/false, /*PagedMedia=*/false,
                                      /*HTMLBased=*/false};
  return c;
}

void THtMBoxMailMessage::Parse() {
  auto* clone = dynamic_cast<TStreamClone*>(Source());
  auto* folder = clone ? dynamic_cast<THtBaseMailMessage*>(clone->FOwner) : nullptr;
  // A source that is not a window, or a window without a message folder as its owner, is parsed
  // from its bytes.
  if (!folder) return THtOfficeMailMessage::Parse();
  LoadFromMIME(folder->Msg());
  FixImageSources();
}

const TOfficeDocumentClass& THtBatMailMessage::Class() {
  static const TOfficeDocumentClass c{"THtBatMailMessage",
                                      [] { return std::make_unique<THtBatMailMessage>(); },
                                      /*SupportsTextOnly=*/false, /*PagedMedia=*/false,
                                      /*HTMLBased=*/false};
  return c;
}

void THtBatMailMessage::Parse() {
  auto* clone = dynamic_cast<TStreamClone*>(Source());
  // Asks for a THtBatMessage, so a window owned by a plain mailbox message takes the MIME path
  // too.
  auto* folder = clone ? dynamic_cast<THtBatMessage*>(clone->FOwner) : nullptr;
  if (!folder) return THtOfficeMailMessage::Parse();
  LoadFromMIME(folder->Msg());
  FixImageSources();
}

TBytes THtBatMailMessage::GetImageData(StringView URL) {
  // One component more than in AttachmentPath, for the body file's own name:
  // "/mail/box/base/1.eml/body.tbm" also gives "/mail/Attach/".
  const String folder = DropComponents(FileName, 4) + u"Attach/";
  int32_t index = 0;
  // A URL that is not a number stands for the first attachment.
  if (!TryStrToInt(URL, index)) index = 0;
  // Index -1 stands for the message's own content: the file named in its Content-Type, else
  // BodyImage.
  if (index == -1) {
    TBytes file = ReadMessageBaseFile(folder, GetHeaderParam(ContentType, u"name"));
    return file.empty() ? BodyImage : file;
  }
  if (index < 0 || size_t(index) >= Attachments.size()) return {};
  const TOutlookMessageAttachment& a = Attachments[size_t(index)];
  // Data of 3 bytes or more is used as it is; with less, the file is looked up by ContentFile,
  // then DisplayName, then Name.
  if (a.Data.size() >= 3) return a.Data;
  if (!a.ContentFile.empty()) return ReadMessageBaseFile(folder, a.ContentFile);
  return ReadMessageBaseFile(folder, a.DisplayName.empty() ? a.Name : a.DisplayName);
}

}  // namespace ht
