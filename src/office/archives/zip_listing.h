// ZIP archives as an HTML listing of their entries: one line per entry with a file
// icon and a link "doc?name=" + archive + "/" + entry that the component showing
// documents resolves by converting the member.
#pragma once

#include "office/base/office_document.h"

namespace ht {

// The extension of an entry name after its last point (not counting points before
// the last path delimiter), without the point; empty when there is none.
String ArchiveEntryExt(StringView Name);
// The "doc?name=" address of an archive's entry: both names attribute-encoded, the
// entry's backslashes written as slashes.
String ArchiveEntryLink(StringView ArchiveName, StringView EntryName);
// The opening div of a listing and its heading with the archive's short name.
void WriteArchiveListingHeading(TFastString& B, StringView ShortName);

class THtZipDocument : public THtOfficeDocument {
 public:
  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }

  // Reads the archive with the core's ZIP reader (EZipReadError passes out) and lists
  // its entries in archive order.
  void Parse() override;
};

}  // namespace ht
