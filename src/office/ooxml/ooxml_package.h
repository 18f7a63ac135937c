// The Office Open XML package: a ZIP archive of XML parts tied together by
// relationships parts. TOORelations answers which target an id names and which
// package path that is; TOODocument opens the package and loads its parts as node
// trees.
//
// Outside data: the archive goes through the core ZIP reader (its directory checks
// and the inflated-size bound hold for every part); a part missing from the package
// loads as an empty tree, never as an error. A source that starts with the
// compound-file signature is an encrypted package and raises EHtOfficeFileEncrypted.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "core/base/string.h"
#include "core/io/zip_reader.h"
#include "core/xml_json/xml_node.h"
#include "office/base/office_document.h"

namespace ht {

// A relationships part (Relationships with one Relationship child per reference).
class TOORelations : public THtXMLNode {
  HT_NODE_CLASS(TOORelations);

 public:
  // The package folder of the part that owns these relationships ("word/").
  String BaseFolder;

  // Appends a Relationship with Type, Target and Id, in that order.
  THtXMLNode* AddRelation(StringView AType, StringView ATarget, StringView AId);
  // The first of rId1, rId2 ... that no child has as its Id.
  String GenRelID() const;
  // The Target of the first child whose Id equals RelID; empty when none.
  String Target(StringView RelID) const;
  // RelativetoAbsolute of Target(RelID); empty when there is no target.
  String GetFileName(StringView RelID) const;
  // A target relative to BaseFolder as a package path (no leading "/"); "../"
  // never climbs above the package root.
  String RelativetoAbsolute(StringView RelativePath) const;
  // A package path as a target relative to BaseFolder.
  String AbsolutetoRelative(StringView AbsolutePath) const;
};

// The base of the OOXML readers: the package, its parts and relationships.
class TOODocument : public THtOfficeDocument {
 public:
  TOODocument();
  ~TOODocument() override;

  // Opens the package over the source stream (EZipReadError "Invalid zip file"
  // when it is no archive; EHtOfficeFileEncrypted "The file is encrypted" when it
  // starts with the compound-file signature, as an encrypted package does).
  void OpenPackage();
  // The base behaviour of a package reader: OpenPackage.
  void Parse() override;
  bool PackageOpen() const { return zip_ != nullptr; }

  // The archive's members, in archive order; lookup by name ignores ASCII case.
  int32_t MemberCount() const { return int32_t(packageFiles_.size()); }
  // Raises EZipReadError "Invalid zip member" for an index outside the list.
  const String& MemberName(int32_t Index) const;
  // The index of a member, -1 when absent (or no package is open).
  int32_t IndexOfMember(StringView Name) const;
  // The inflated bytes of a member (at most MaxPartSize); a damaged, encrypted or
  // too large member raises EZipReadError.
  std::string ReadMember(int32_t Index) const;
  // As above by name; a missing name raises EZipReadError "File not found in zip".
  std::string ReadMember(StringView Name) const;
  // A member as a stream of its inflated bytes (owned by the caller; it does not
  // depend on the document). Fails as ReadMember.
  std::unique_ptr<std::istream> MemberStream(int32_t Index) const;
  std::unique_ptr<std::istream> MemberStream(StringView Name) const;
  // The member at Index decoded as UTF-8 (UTF-16 by a byte-order mark) and parsed
  // into a new XML node tree owned by the caller. Fails as ReadMember; XML errors
  // propagate.
  std::unique_ptr<THtXMLNode> LoadPartAt(int32_t Index) const;

  // The document tree of a package reader (its main part); nullptr when none.
  THtXMLNode* DocumentTree() const { return tree_.get(); }
  void SetDocumentTree(std::unique_ptr<THtXMLNode> Value) { tree_ = std::move(Value); }
  // The names of the package's parts, in archive order.
  const std::vector<String>& PackageFiles() const { return packageFiles_; }
  bool HasPart(StringView FileName) const;
  // The bytes of a part; empty when the package lacks it.
  std::string PartBytes(StringView FileName) const;
  // The part parsed into a tree of NodeClass (plain XML nodes when nullptr) whose
  // root carries ATagObject; a missing part gives an empty tree.
  std::unique_ptr<THtXMLNode> LoadPart(StringView FileName, THtNodeClass NodeClass,
                                       void* ATagObject);
  // A relationships part with its base folder.
  std::unique_ptr<TOORelations> LoadRelations(StringView FileName, StringView BaseFolder);

  // The root of the theme part, nullptr without one.
  THtXMLNode* Theme() const { return theme_.get(); }
  void SetTheme(std::unique_ptr<THtXMLNode> Value) { theme_ = std::move(Value); }

  // The relationships of the part being rendered.
  TOORelations* CurrentRelations = nullptr;
  // The target of Id in CurrentRelations as a package path; empty when none.
  String RelationTarget(StringView Id) const;
  // Target as RelationTarget; Data the bytes of that part when it exists and either
  // EmbedImages is on or the target is a metafile (.wmf, .emf), else empty.
  void RelationData(StringView Id, std::string& Data, String& Target) const;

  // HTML (a title and an SVG chart drawn by the report engine) of a DrawingML chart
  // part (c:chartSpace or c:chart) at Width by Height pixels: its bar, line, pie, area
  // and scatter series with their cached categories and values; empty for a chart
  // without such series.
  String ChartToHTML(const THtXMLNode* Chart, int32_t Width, int32_t Height);

  // The CSS colour of a DrawingML colour element or of an element holding one (theme
  // scheme and system colours, modifiers; Placeholder stands for phClr). For
  // a:fillRef and a:lnRef the referenced theme style's colour, unless
  // NoStyleReference, which takes the element's own colour child. Empty when none.
  String GetColor(const THtXMLNode* Node, StringView Placeholder, bool NoStyleReference, bool Flag) const;
  using THtOfficeDocument::GetColor;

  // The largest part read, in inflated bytes.
  static int64_t MaxPartSize();

 private:
  std::unique_ptr<THtZipReader> zip_;
  std::vector<String> packageFiles_;
  std::unique_ptr<THtXMLNode> theme_;
  std::unique_ptr<THtXMLNode> tree_;
};

}  // namespace ht
