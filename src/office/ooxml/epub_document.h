// EPUB books: the container file names the package document, whose manifest lists
// the book's files and whose spine orders the chapters. TEPUBDocument writes the
// book's style sheets into one style element (fonts of @font-face rules embedded as
// WOFF) and the body of every spine chapter after it, pictures embedded or linked
// through ImagePrefix; in text mode AsText streams out the chapters' plain text.
//
// Outside data: every member is read through the package base (the ZIP reader's
// directory checks and inflated-size bound); at most MaxParts chapters are written;
// picture and font addresses are resolved inside the archive ("./" and "../"
// normalised, never above its root) against the folder of the chapter or style sheet
// that names them, and one that names no member is left as written; a "</" in a
// style sheet cannot end the style element.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/base/string.h"
#include "office/ooxml/ooxml_package.h"

namespace ht {

class THtXMLNode;

struct TZipFileRec {
  String Name;
  int32_t Index = 0;
};

class TEPUBDocument : public TOODocument {
 public:
  TEPUBDocument();
  ~TEPUBDocument() override;

  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }

  void Parse() override;
  // The builder's text when it holds any (the HTML after a full parse); else, after
  // a text-mode parse, the chapters' text in spine order, OnText called after each
  // chapter (a False answer gives an empty result).
  String AsText(const THtTextCallback& OnText) override;
  // The bytes of a picture linked with ImagePrefix: URL relative to the package
  // folder, or from the archive root after a leading "/"; empty when absent.
  TBytes GetImageData(StringView URL) override;

  // The package document's folder, up to and including the last "/" of its path.
  const String& BaseFolder() const { return FBaseFolder; }

  // A member path with "." and ".." steps and empty steps removed; ".." never
  // climbs above the archive root. A leading "/" is dropped.
  static String NormalizePath(StringView Path);

 private:
  void IndexMembers();
  // The member of that name (letter case ignored) as UTF-8 text; empty when absent
  // or unreadable.
  String ReadZipText(StringView Name);
  void ExtractText(StringView Name);
  // Embeds the fonts of the sheet's @font-face rules, addresses relative to Folder.
  void EmbedFontFaces(String& CSS, StringView Folder);
  // The index of the member an address names (normalised, then percent-decoded),
  // -1 when none.
  int32_t FindMember(StringView Path) const;
  // The address of a picture of a chapter in Folder resolved, as embedded data or
  // a link; false when it names no member.
  bool PictureAddress(StringView Folder, StringView Src, bool Typed, String& Out);
  // The manifest item of a spine entry when it is an HTML document, else nullptr.
  const THtXMLNode* SpineItem(const THtXMLNode* ItemRef) const;

  std::unordered_map<String, TZipFileRec> FFiles;
  std::unordered_map<String, TZipFileRec> FManifestItems;
  THtXMLNode* FSpine = nullptr;
  THtXMLNode* FManifest = nullptr;
  String FBaseFolder;
};

}  // namespace ht
