#include "office/mail/pst_sql_source.h"

#include "core/base/exception.h"
#include "core/base/string.h"

namespace ht {

namespace {

constexpr const char16_t* kFieldNames[11] = {
    u"FromName",  u"FromAddress",    u"Recipients", u"Subject",  u"Sent",    u"Received",
    u"MessageID", u"HasAttachments", u"Size",       u"TextBody", u"HTMLBody"};

void RegisterFolders(TDMVirtualSchema& ASchema, TPSTFolder& AFolder, const String& APrefix) {
  for (const std::unique_ptr<TPSTFolder>& f : AFolder.SubFolders) {
    const String name = APrefix + u"." + f->Name;
    ASchema.RegisterDatasource(name, std::make_shared<TOutlookFolderDatasource>(f.get(), false));
    RegisterFolders(ASchema, *f, name);
  }
}

}  // namespace

TDMVirtualSchemaOutlook::TDMVirtualSchemaOutlook(std::shared_ptr<std::istream> AStream,
                                                 const String& AFileName, const String& ATableName)
    : TDMVirtualSchemaFile(AStream, AFileName, ATableName) {
  FPSTHolder = std::make_shared<TPSTFile>(std::move(AStream));
  FPSTFile = FPSTHolder.get();
  FStream.reset();
}

void TDMVirtualSchemaOutlook::RegisterDatasources(TDMVirtualSchema& ASchema) {
  if (FPSTFile->IPMRootFolder) RegisterFolders(ASchema, *FPSTFile->IPMRootFolder, FFileName);
}

TOutlookFolderDatasource::TOutlookFolderDatasource(TPSTFolder* ASource, bool AFreeAfterUse)
    : FFolder(ASource), FFreeAfterUse(AFreeAfterUse) {}

TOutlookFolderDatasource::~TOutlookFolderDatasource() {
  FMessage.reset();
  if (FFreeAfterUse) delete FFolder;
}

int32_t TOutlookFolderDatasource::FindField(const String& Name) {
  for (int32_t i = 0; i < 11; ++i)
    if (SameTextAscii(Name, kFieldNames[i])) return i;
  return -1;
}

void TOutlookFolderDatasource::LoadMessage(uint32_t NID) {
  FMessage.reset();
  auto m =
      std::make_shared<TPSTMessage>(nullptr, u"", Utf8ToString(std::to_string(NID)), 0, 0, nullptr);
  m->Load(NID, FFolder->FFile);
  FMessage = std::move(m);
}

void TOutlookFolderDatasource::First() {
  FMessage.reset();
  uint32_t nid = 0;
  if (FFolder->GetFirstMessage(nid)) LoadMessage(nid);
  FEof = !FMessage;
  FRow = 0;
}

bool TOutlookFolderDatasource::Next() {
  if (FEof) return false;
  uint32_t nid = 0;
  FMessage.reset();
  if (FFolder->GetNextMessage(nid)) LoadMessage(nid);
  FEof = !FMessage;
  ++FRow;
  return !FEof;
}

String TOutlookFolderDatasource::FieldName(int32_t Index) {
  if (Index < 0 || Index > 10) return {};
  return kFieldNames[Index];
}

TFieldType TOutlookFolderDatasource::FieldType(int32_t Index) {
  switch (Index) {
    case 4:
    case 5:
      return ftDateTime;
    case 7:
      return ftBoolean;
    case 8:
      return ftInteger;
    default:
      return ftString;
  }
}

void TOutlookFolderDatasource::GetFieldValue(int32_t Index, Variant& Res) {
  if (!FMessage) throw Exception(u"No outlook message found");
  TPSTMessage& m = *FMessage;
  switch (Index) {
    case 0:
      Res = Variant(m.FromName());
      break;
    case 1:
      Res = Variant(m.FromAddress());
      break;
    case 2: {
      String s;
      for (const TPSTRecipient& r : m.Recipients) s += r.Name + u" <" + r.Address + u">,";
      if (!s.empty()) s.pop_back();
      Res = Variant(s);
      break;
    }
    case 3:
      Res = Variant(m.Subject());
      break;
    case 4:
      Res = Variant::FromDate(m.Sent());
      break;
    case 5:
      Res = Variant::FromDate(m.Received());
      break;
    case 6:
      Res = Variant(m.MessageID());
      break;
    case 7:
      Res = Variant(m.HasAttachments());
      break;
    case 8:
      Res = Variant(int32_t(m.Size()));
      break;
    case 9:
      Res = Variant(m.TextBody());
      break;
    case 10:
      Res = Variant(m.HTMLBodyText());
      break;
    default:
      break;
  }
}

IDMDatasourcePtr TOutlookFolderDatasource::Clone(std::span<const Variant>, bool) {
  return std::make_shared<TOutlookFolderDatasource>(FFolder->Clone().release(), true);
}

void RegisterOutlookSchemaFile() {
  TDMVirtualFolderSchema::RegisterFileClass(
      u".pst", FileClassOf<TDMVirtualSchemaOutlook>(u"TDMVirtualSchemaOutlook"));
}

void UnregisterOutlookSchemaFile() {
  TDMVirtualFolderSchema::UnregisterFileClass(u".pst");
}

}  // namespace ht
