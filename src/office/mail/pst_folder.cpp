#include "office/mail/pst_folder.h"

#include <algorithm>

#include "core/base/string.h"
#include "core/encoding/codepage.h"
#include "core/html/html_encode.h"

namespace ht {

namespace {

String ExtensionOf(StringView Name) {
  const size_t p = Name.find_last_of(u'.');
  if (p == StringView::npos) return {};
  return String(Name.substr(p));
}

}  // namespace

// ---- streams ----

TTagBytesStream::TTagBytesStream(TBytes AData, IHtVirtualFolderPtr AMessage)
    : std::istream(nullptr), Message(std::move(AMessage)), FData(std::move(AData)) {
  FBuf.Set(reinterpret_cast<char*>(FData.data()), FData.size());
  rdbuf(&FBuf);
}

std::streambuf::pos_type TTagBytesStream::TBuf::seekoff(off_type Off, std::ios_base::seekdir Dir,
                                                        std::ios_base::openmode) {
  const off_type size = egptr() - eback();
  off_type base = Dir == std::ios_base::beg   ? 0
                  : Dir == std::ios_base::cur ? gptr() - eback()
                                              : size;
  const off_type to = base + Off;
  if (to < 0 || to > size) return pos_type(off_type(-1));
  setg(eback(), eback() + to, egptr());
  return pos_type(to);
}

std::streambuf::pos_type TTagBytesStream::TBuf::seekpos(pos_type Pos,
                                                        std::ios_base::openmode Which) {
  return seekoff(off_type(Pos), std::ios_base::beg, Which);
}

namespace {
TBytes Utf8Bytes(StringView s) {
  const std::string u = StringToUtf8(s);
  return TBytes(u.begin(), u.end());
}
}  // namespace

TTagStringStream::TTagStringStream(StringView AText, IHtVirtualFolderPtr AMessage)
    : TTagBytesStream(Utf8Bytes(AText), std::move(AMessage)), Text(AText) {}

// ---- the store's message store and folder tree ----

TPSTFile::~TPSTFile() {
  // The folder tree first: it refers to the store.
  RootFolder.reset();
  MessageStore.reset();
}

void TPSTFile::OpenFolders() {
  uint64_t data = 0, sub = 0;
  MessageStore = std::make_shared<TPSTHeapTree>();
  if (FindNode(0x21, data, sub)) {
    TPSTDataBlocks blocks = ReadBlock(data);
    TPSTDataBlocks subs;
    if (sub != 0) subs = ReadBlock(sub);
    MessageStore->Init(std::move(blocks), subs);
    const TBytes entry = MessageStore->GetBinaryProp(0x35E0, *this);
    if (entry.size() >= 24) IPMNID = PSTGetU32(entry.data() + 20);
  }
  RootFolder = std::make_shared<TPSTFolder>(this, FullName());
  RootFolder->Load(0x12D);
  if (!IPMRootFolder) IPMRootFolder = RootFolder.get();
}

// ---- folders ----

TPSTFolder::TPSTFolder(TPSTFile* AOwner, StringView AName) : FFile(AOwner), Name(AName) {}

TPSTFolder::~TPSTFolder() = default;

void TPSTFolder::Load(uint32_t NID) {
  std::vector<uint32_t> visited;
  LoadLevel(NID, 0, visited);
}

void TPSTFolder::LoadLevel(uint32_t NID, int Depth, std::vector<uint32_t>& Visited) {
  HT_PST_CHECK(Depth < kMaxFolderLevels, u"its folders nest deeper than a store's can");
  const uint32_t base = NID & ~uint32_t(0x1F);
  HT_PST_CHECK(std::find(Visited.begin(), Visited.end(), base) == Visited.end(),
               u"a folder holds itself");
  Visited.push_back(base);
  uint64_t data = 0, sub = 0;
  if (!FFile->FindNode(base + 2, data, sub)) return;
  {
    TPSTDataBlocks blocks = FFile->ReadBlock(data);
    TPSTDataBlocks subs;
    if (sub != 0) subs = FFile->ReadBlock(sub);
    FProps.Init(std::move(blocks), subs);
  }
  if (!FFile->FindNode(base + 13, data, sub)) return;
  {
    TPSTDataBlocks blocks = FFile->ReadBlock(data);
    TPSTDataBlocks subs;
    if (sub != 0) subs = FFile->ReadBlock(sub);
    FSub.Init(std::move(blocks), subs, *FFile);
  }
  if (!FFile->FindNode(base + 14, data, sub)) return;
  {
    TPSTDataBlocks blocks = FFile->ReadBlock(data);
    TPSTDataBlocks subs;
    if (sub != 0) subs = FFile->ReadBlock(sub);
    FContent.Init(std::move(blocks), subs, *FFile);
  }
  Name = FProps.GetStringProp(0x3001, *FFile);
  if (NID == FFile->IPMNID) FFile->IPMRootFolder = this;
  for (int32_t row = 0; row < FSub.RowCount; ++row) {
    const uint32_t child = FSub.GetRowNID(row);
    const String name =
        child == FFile->IPMNID ? String() : FSub.GetStringValue(row, 0x3001, *FFile);
    auto f = std::make_unique<TPSTFolder>(FFile, name);
    TPSTFolder* raw = f.get();
    SubFolders.push_back(std::move(f));
    raw->LoadLevel(child, Depth + 1, Visited);
  }
}

std::unique_ptr<TPSTFolder> TPSTFolder::Clone() const {
  auto f = std::make_unique<TPSTFolder>(FFile, Name);
  f->FProps = FProps;
  f->FSub = FSub;
  f->FContent = FContent;
  return f;
}

bool TPSTFolder::GetFirstMessage(uint32_t& NID) {
  if (FContent.Data.empty() || FContent.RowCount == 0) return false;
  FMessageIndex = 0;
  NID = FContent.GetRowNID(0);
  return true;
}

bool TPSTFolder::GetNextMessage(uint32_t& NID) {
  if (FMessageIndex >= int64_t(FContent.RowCount) - 1) return false;
  ++FMessageIndex;
  NID = FContent.GetRowNID(int32_t(FMessageIndex));
  return true;
}

// ---- attachments and the body file ----

namespace {

class TPSTAttachment : public IPSTAttachment {
 public:
  TPSTAttachment(std::shared_ptr<TPSTMessage> AOwner, int32_t APartIndex)
      : FOwner(AOwner.get()), FOwnerHolder(std::move(AOwner)), FPartIndex(APartIndex) {}

  TBytes Data() override { return Props.GetBinaryProp(0x3701, *FOwner->FFile); }
  String ContentID() override { return Props.GetStringProp(0x3712, *FOwner->FFile); }
  String ContentLocation() override { return Props.GetStringProp(0x3713, *FOwner->FFile); }
  String ContentType() override { return Props.GetStringProp(0x370E, *FOwner->FFile); }
  bool InlineDisposition() override { return ContentLocation() == u"inline"; }

  String Name() const override { return Props.GetStringProp(0x3704, *FOwner->FFile); }
  String FullName() const override { return FOwner->FullName() + u"/" + Name(); }
  String Location() const override {
    if (FOwner->Recipients.empty()) return {};
    const TPSTRecipient& r = FOwner->Recipients[0];
    return r.Name.empty() ? r.Address : r.Name;
  }
  TDateTime Modified() const override { return FOwner->Modified(); }
  int64_t FileSize() const override { return Props.GetIntProp(0x0E20); }
  bool IsFolder() const override { return false; }
  IHtVirtualFolderPtr FindFirst() override { return nullptr; }
  IHtVirtualFolderPtr FindNext() override { return nullptr; }
  IHtVirtualFolderPtr Find(StringView) override { return nullptr; }
  std::istream* AsStream() override {
    if (!FStream) FStream = std::make_unique<TTagBytesStream>(Data(), nullptr);
    return FStream.get();
  }
  String AsText() override { return {}; }
  THtFolderClassFactory* ClassFactory() override { return FOwner->ClassFactory(); }
  IHtVirtualFolderPtr Owner() const override { return FOwnerHolder; }
  THtBaseVirtualFolder* AsObject() override { return nullptr; }
  String StateFlags() override { return {}; }

  TPSTHeapTree Props;

 private:
  std::unique_ptr<std::istream> FStream;
  TPSTMessage* FOwner;
  std::shared_ptr<TPSTMessage> FOwnerHolder;
  int32_t FPartIndex;
};

class TPSTMessageBody : public IHtVirtualFolder {
 public:
  explicit TPSTMessageBody(std::shared_ptr<TPSTMessage> AOwner)
      : FOwner(AOwner.get()), FOwnerHolder(std::move(AOwner)) {}

  String Name() const override { return u"body.olm"; }
  String FullName() const override { return FOwner->FullName() + u"/body.olm"; }
  String Location() const override {
    if (FOwner->Recipients.empty()) return {};
    const TPSTRecipient& r = FOwner->Recipients[0];
    return r.Name.empty() ? r.Address : r.Name;
  }
  TDateTime Modified() const override { return FOwner->Modified(); }
  int64_t FileSize() const override { return FStream ? FStream->Size() : 0; }
  bool IsFolder() const override { return false; }
  IHtVirtualFolderPtr FindFirst() override { return nullptr; }
  IHtVirtualFolderPtr FindNext() override { return nullptr; }
  IHtVirtualFolderPtr Find(StringView) override { return nullptr; }
  std::istream* AsStream() override {
    if (!FStream) {
      TBytes html = FOwner->HTMLBody();
      if (!html.empty())
        FStream = std::make_unique<TTagBytesStream>(std::move(html), FOwnerHolder);
      else
        FStream = std::make_unique<TTagStringStream>(HTMLEncode(FOwner->TextBody()), FOwnerHolder);
    }
    return FStream.get();
  }
  String AsText() override { return FOwner->TextBody(); }
  THtFolderClassFactory* ClassFactory() override { return FOwner->ClassFactory(); }
  IHtVirtualFolderPtr Owner() const override { return FOwnerHolder; }
  THtBaseVirtualFolder* AsObject() override { return nullptr; }
  String StateFlags() override { return {}; }

 private:
  TPSTMessage* FOwner;
  std::shared_ptr<TPSTMessage> FOwnerHolder;
  std::unique_ptr<TTagBytesStream> FStream;
};

}  // namespace

// ---- messages ----

TPSTMessage::TPSTMessage(IHtVirtualFolderPtr AOwner, StringView APath, StringView AName,
                         TDateTime AModified, int64_t ASize,
                         std::unique_ptr<std::istream> ASourceStream)
    : THtBaseVirtualFolder(std::move(AOwner), APath, AName, AModified, ASize,
                           std::move(ASourceStream)) {}

const THtVirtualFolderClass& TPSTMessage::Class() {
  static const THtVirtualFolderClass c{
      "TPSTMessage", THtBaseVirtualFolder::Class().ParsePath,
      [](IHtVirtualFolderPtr AOwner, StringView APath, StringView AName, TDateTime AModified,
         int64_t ASize, std::unique_ptr<std::istream> ASourceStream) {
        return std::static_pointer_cast<THtBaseVirtualFolder>(std::make_shared<TPSTMessage>(
            std::move(AOwner), APath, AName, AModified, ASize, std::move(ASourceStream)));
      }};
  return c;
}

std::shared_ptr<TPSTMessage> TPSTMessage::Self() {
  return std::static_pointer_cast<TPSTMessage>(shared_from_this());
}

void TPSTMessage::Load(uint32_t NID, TPSTFile* AFile) {
  FFile = AFile;
  uint64_t data = 0, sub = 0;
  if (!FFile->FindNode(NID, data, sub)) throw EPSTException(u"Message not found");
  {
    TPSTDataBlocks blocks = FFile->ReadBlock(data);
    TPSTDataBlocks subs;
    if (sub != 0) subs = FFile->ReadBlock(sub);
    Props.Init(std::move(blocks), subs);
  }
  Flags = int32_t(Props.GetIntProp(0x0E07));
  AttachmentCount = 0;
  FAttachments = TPSTTableContext();
  if (Flags & 0x10) {
    if (Props.SubTree.FindBlock(0x671, *FFile, data, sub)) {
      TPSTDataBlocks blocks = FFile->ReadBlock(data);
      TPSTDataBlocks subs;
      if (sub != 0) subs = FFile->ReadBlock(sub);
      FAttachments.Init(std::move(blocks), subs, *FFile);
      AttachmentCount = FAttachments.RowCount;
    }
  }
  Recipients.clear();
  if (Props.SubTree.FindBlock(0x692, *FFile, data, sub)) {
    TPSTDataBlocks blocks = FFile->ReadBlock(data);
    TPSTDataBlocks subs;
    if (sub != 0) subs = FFile->ReadBlock(sub);
    TPSTTableContext t;
    t.Init(std::move(blocks), subs, *FFile);
    for (int32_t row = 0; row < t.RowCount; ++row)
      Recipients.push_back(
          {t.GetStringValue(row, 0x3001, *FFile), t.GetStringValue(row, 0x3003, *FFile)});
  }
  FModified = Received();
}

String TPSTMessage::Subject() {
  return Props.GetStringProp(0x0037, *FFile);
}
TDateTime TPSTMessage::Sent() {
  return Props.GetTimeProp(0x0039);
}
TDateTime TPSTMessage::Received() {
  return Props.GetTimeProp(0x0E06);
}
TDateTime TPSTMessage::Created() {
  return Props.GetTimeProp(0x3007);
}
String TPSTMessage::FromName() {
  return Props.GetStringProp(0x0042, *FFile);
}
String TPSTMessage::FromAddress() {
  String a = Props.GetStringProp(0x5D02, *FFile);
  if (a.empty()) a = Props.GetStringProp(0x0065, *FFile);
  return a;
}
String TPSTMessage::DisplayTo() {
  return Props.GetStringProp(0x0E04, *FFile);
}
String TPSTMessage::MessageID() {
  return Props.GetStringProp(0x1035, *FFile);
}
String TPSTMessage::TextBody() {
  return Props.GetStringProp(0x1000, *FFile);
}
TBytes TPSTMessage::HTMLBody() {
  return Props.GetBinaryProp(0x1013, *FFile);
}
uint32_t TPSTMessage::BodyCodePage() {
  return Props.GetIntProp(0x3FDE);
}
uint32_t TPSTMessage::Size() {
  return Props.GetIntProp(0x0E08);
}

String TPSTMessage::HTMLBodyText() {
  const TBytes b = HTMLBody();
  if (b.empty()) return {};
  const std::string_view bytes(reinterpret_cast<const char*>(b.data()), b.size());
  const int32_t cp = int32_t(BodyCodePage());
  try {
    return DecodeCodePage(bytes, cp);
  } catch (const EEncodingError&) {
    String s(b.size(), u'\0');
    for (size_t i = 0; i < b.size(); ++i) s[i] = char16_t(b[i]);
    return s;
  }
}

std::shared_ptr<IPSTAttachment> TPSTMessage::GetAttachment(int32_t Index) {
  if (Index < 0 || Index >= FAttachments.RowCount) return nullptr;
  const uint32_t nid = FAttachments.GetRowNID(Index);
  uint64_t data = 0, sub = 0;
  if (!Props.SubTree.FindBlock(nid, *FFile, data, sub)) return nullptr;
  auto a = std::make_shared<TPSTAttachment>(Self(), Index);
  TPSTDataBlocks blocks = FFile->ReadBlock(data);
  TPSTDataBlocks subs;
  if (sub != 0) subs = FFile->ReadBlock(sub);
  a->Props.Init(std::move(blocks), subs);
  return a;
}

IHtVirtualFolderPtr TPSTMessage::ChildOf(int32_t Row) {
  std::shared_ptr<IPSTAttachment> a = GetAttachment(Row);
  if (!a) return nullptr;
  THtFolderClassFactory* factory = ClassFactory();
  const String name = a->Name();
  if (factory) {
    if (const THtVirtualFolderClass* cls = factory->GetFolderClass(ExtensionOf(name))) {
      const TBytes data = a->Data();
      auto stream = std::make_unique<TTagBytesStream>(data, nullptr);
      return cls->Create(Self(), FullName() + u"/" + name, name, Modified(), a->FileSize(),
                         std::move(stream));
    }
  }
  return a;
}

IHtVirtualFolderPtr TPSTMessage::FindFirst() {
  FPartIndex = -1;
  return FindNext();
}

IHtVirtualFolderPtr TPSTMessage::FindNext() {
  if (FPartIndex < 0) {
    FPartIndex = 0;
    return std::make_shared<TPSTMessageBody>(Self());
  }
  if (!ClassFactory()) return nullptr;
  while (FPartIndex < FAttachments.RowCount) {
    const int32_t row = FPartIndex++;
    if (FAttachments.GetStringValue(row, 0x3704, *FFile).empty()) continue;
    if (IHtVirtualFolderPtr c = ChildOf(row)) return c;
  }
  return nullptr;
}

IHtVirtualFolderPtr TPSTMessage::Find(StringView AFileName) {
  if (SameTextAscii(AFileName, u"body.olm"))
    return std::make_shared<TPSTMessageBody>(Self());
  IHtVirtualFolderPtr found;
  for (int32_t row = 0; row < FAttachments.RowCount; ++row)
    if (SameTextAscii(FAttachments.GetStringValue(row, 0x3704, *FFile), AFileName))
      if (IHtVirtualFolderPtr c = ChildOf(row)) found = c;
  return found;
}

}  // namespace ht
