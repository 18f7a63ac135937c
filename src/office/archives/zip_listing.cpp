/*
 * Turns the entry names of a ZIP archive into an HTML list, and supplies the extension, link and
 * heading helpers that the RAR listing uses too. Parse writes the heading, then one block per
 * entry whose icon is either embedded as a data address or referenced by extension, and finally
 * closes the block the heading opened.
 */
#include "office/archives/zip_listing.h"

#include "canvas/document_converter.h"
#include "core/base/fast_string.h"
#include "core/encoding/base64.h"
#include "core/html/html_encode.h"
#include "core/io/zip_reader.h"

namespace ht {

String ArchiveEntryExt(StringView Name) {
  // Scanning from the end finds the last point first: "x.tar.gz" gives "gz", while "v1.2/readme"
  // stops at the slash and gives nothing.
  for (size_t i = Name.size(); i-- > 0;) {
    const char16_t c = Name[i];
    if (c == u'/' || c == u'\\') break;
    if (c == u'.') return String(Name.substr(i + 1));
  }
  return {};
}

String ArchiveEntryLink(StringView ArchiveName, StringView EntryName) {
  String entry(EntryName);
  for (char16_t& c : entry)
    if (c == u'\\') c = u'/';
  return u"doc?name=" + HTMLEncodeAttr(ArchiveName) + u"/" + HTMLEncodeAttr(entry);
}

void WriteArchiveListingHeading(TFastString& B, StringView ShortName) {
  // This div stays open; the caller must add the closing tag after its last entry.
  B.Add(u"<div class=\"docbody part\"><h3>");
  B.Add(HTMLEncode(ShortName));
  B.Add(u"</h3>");
}

const TOfficeDocumentClass& THtZipDocument::Class() {
  static const TOfficeDocumentClass c{"THtZipDocument",
                                      [] { return std::make_unique<THtZipDocument>(); },
                                      /*SupportsTextOnly=*/false, /*PagedMedia=*/true,
                                      /*HTMLBased=*/false};
  return c;
}

void THtZipDocument::Parse() {
  THtZipReader zip(*Source());
  TFastString& b = Builder();
  WriteArchiveListingHeading(b, ShortName);
  // Stays null when images are not to be embedded, so each entry then refers to an icon file.
  const auto conv = EmbedImages ? THtDocumentConverter::ImageConverter() : nullptr;
  for (int32_t i = 0; i < zip.Count(); ++i) {
    const String& name = zip.Name(i);
    String ext = ArchiveEntryExt(name);
    // Names without an extension, such as "docs/", get the generic "file" icon.
    if (ext.empty()) ext = u"file";
    b.Add(u"<div class=\"file\" style=\"padding: 3px 3px\"><a href=\"");
    b.Add(ArchiveEntryLink(FileName, name));
    b.Add(u"\"><img height=\"24\" class=\"icon\" style=\"vertical-align: text-bottom\" src=\"");
    // A converter without an icon for the extension leaves the address.
    const TBytes icon = conv ? conv->FileIcon(u"." + ext, 0) : TBytes();
    if (!icon.empty()) {
      b.Add(u"data:image/png;base64,");
      b.Add(BytesToBase64(icon));
    } else {
      b.Add(u"icons/");
      b.Add(HTMLEncodeAttr(ext));
      b.Add(u".svg");
    }
    b.Add(u"\"/> ");
    b.Add(HTMLEncode(name));
    b.Add(u"</a></div>");
  }
  b.Add(u"</div>");
}

}  // namespace ht
