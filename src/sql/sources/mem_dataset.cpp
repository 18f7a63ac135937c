/*
 * Keeps a table of variants in memory behind a movable cursor. FActive and FInserting decide what
 * is allowed: fields can be added only while the set is closed, and moving, appending and posting
 * need it open. A new record is built in FPending between Append and Post, while FCur is an index
 * into FRecords. First, Next, Prior and an accepted SetRecNo drop a pending record through Cancel.
 * Close keeps the fields and stored records; Clear discards both.
 */
#include "sql/sources/mem_dataset.h"

#include "core/values/format.h"
#include "sql/schema/dm_schema.h"

namespace ht {

const THtVirtualMemDataset::FieldDef& THtVirtualMemDataset::Def(int32_t Index) const {
  if (Index < 0 || Index >= int32_t(FFields.size()))
    throw EDMException(Format(u"Field index %d out of range", {Index}));
  return FFields[size_t(Index)];
}

void THtVirtualMemDataset::CheckActive() const {
  if (!FActive) throw EDMException(u"Cannot perform this operation on a closed dataset");
}

void THtVirtualMemDataset::AddField(const String& AName, TFieldType AType, int32_t ASize,
                                    const String& ADisplayName) {
  if (FActive) throw EDMException(u"Cannot perform this operation on an open dataset");
  FFields.push_back({AName, ADisplayName, AType, ASize});
}

const THtVirtualMemDataset::FieldDef* THtVirtualMemDataset::FindFieldDef(StringView AName) const {
  const int32_t i = FindField(AName);
  return i < 0 ? nullptr : &FFields[size_t(i)];
}

String THtVirtualMemDataset::FieldDisplayName(int32_t Index) const {
  const FieldDef& d = Def(Index);
  return d.DisplayName.empty() ? d.Name : d.DisplayName;
}

void THtVirtualMemDataset::Clear() {
  Close();
  FFields.clear();
  FRecords.clear();
}

void THtVirtualMemDataset::AppendRecord(std::vector<Variant> AValues) {
  CheckActive();
  if (FInserting) throw EDMException(u"Dataset is in insert mode");
  // Surplus values are cut off so that a record has no more entries than there are fields. A short
  // one is stored as it is.
  if (AValues.size() > FFields.size()) AValues.resize(FFields.size());
  FRecords.push_back(std::move(AValues));
  FCur = int32_t(FRecords.size()) - 1;
  FBof = FEof = false;
}

void THtVirtualMemDataset::Open() {
  FActive = true;
  FInserting = false;
  First();
}

void THtVirtualMemDataset::Close() {
  FActive = false;
  FInserting = false;
  FPending.clear();
  FBof = FEof = true;
  FCur = 0;
}

void THtVirtualMemDataset::First() {
  CheckActive();
  Cancel();
  FCur = 0;
  FBof = true;
  FEof = FRecords.empty();
}

void THtVirtualMemDataset::Next() {
  CheckActive();
  Cancel();
  if (FCur + 1 < int32_t(FRecords.size())) {
    ++FCur;
    FBof = false;
  } else {
    // FCur stays on the last record, so Value still reads that record once Eof is true.
    FEof = true;
  }
}

void THtVirtualMemDataset::Prior() {
  CheckActive();
  Cancel();
  if (FCur > 0 && !FRecords.empty()) {
    --FCur;
    FEof = false;
  } else {
    FBof = true;
  }
}

int32_t THtVirtualMemDataset::RecNo() const {
  if (!FActive || FRecords.empty()) return 0;
  // The pending record counts as the one after the last: with 3 stored records it is number 4.
  if (FInserting) return int32_t(FRecords.size()) + 1;
  return FCur + 1;
}

Variant THtVirtualMemDataset::Value(int32_t Index) const {
  Def(Index);
  const std::vector<Variant>* rec = nullptr;
  if (FInserting)
    rec = &FPending;
  else if (FActive && FCur >= 0 && FCur < int32_t(FRecords.size()))
    rec = &FRecords[size_t(FCur)];
  // Short records and the Empty gaps SetValue can leave both read as Null.
  if (!rec || Index >= int32_t(rec->size())) return Variant::Null();
  const Variant& v = (*rec)[size_t(Index)];
  return v.IsEmpty() ? Variant::Null() : v;
}

void THtVirtualMemDataset::SetRecNo(int32_t n) {
  CheckActive();
  // This test comes before Cancel, so a number out of range leaves both the cursor and a pending
  // record as they were.
  if (n < 1 || n > int32_t(FRecords.size())) return;
  Cancel();
  FCur = n - 1;
  FBof = FEof = false;
}

void THtVirtualMemDataset::GotoBookmark(std::span<const uint8_t> B) {
  CheckActive();
  if (B.size() != 4) throw EDMException(u"Bookmark not found");
  // The index is stored low byte first: bytes 2, 1, 0, 0 give 2 + 256 = 258, which SetRecNo takes
  // as record 259. A value too large for int32_t turns negative and is refused below.
  const int32_t i =
      int32_t(uint32_t(B[0]) | uint32_t(B[1]) << 8 | uint32_t(B[2]) << 16 | uint32_t(B[3]) << 24);
  if (i < 0 || i >= int32_t(FRecords.size())) throw EDMException(u"Bookmark not found");
  SetRecNo(i + 1);
}

void THtVirtualMemDataset::Append() {
  CheckActive();
  Cancel();
  FInserting = true;
  FPending.clear();
}

void THtVirtualMemDataset::SetValue(int32_t Index, const Variant& AValue) {
  CheckActive();
  Def(Index);
  if (!FInserting) throw EDMException(u"Dataset not in edit or insert mode");
  // Fields may be set in any order: setting field 2 first grows FPending to 3 entries and leaves 0
  // and 1 Empty.
  if (int32_t(FPending.size()) <= Index) FPending.resize(size_t(Index) + 1);
  FPending[size_t(Index)] = AValue;
}

void THtVirtualMemDataset::Post() {
  CheckActive();
  if (!FInserting) return;
  FInserting = false;
  FRecords.push_back(std::move(FPending));
  FPending = {};
  FCur = int32_t(FRecords.size()) - 1;
  FBof = FEof = false;
}

void THtVirtualMemDataset::Cancel() {
  if (!FInserting) return;
  FInserting = false;
  FPending.clear();
}

const std::vector<Variant>& THtVirtualMemDataset::Record(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= int32_t(FRecords.size()))
    throw EDMException(Format(u"Record index %d out of range", {AIndex}));
  return FRecords[size_t(AIndex)];
}

}  // namespace ht
