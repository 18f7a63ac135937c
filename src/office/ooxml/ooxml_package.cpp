/*
 * Opens a package from the source stream, lists its members and hands them out as bytes, streams
 * or node trees, and turns relationship targets into package paths and back. OpenPackage must come
 * first: until then lookups find nothing, PartBytes is empty and ReadMember throws. Both reading
 * routes cap a member at MaxPartSize. LoadPart builds on PartBytes, so a missing part becomes an
 * empty tree, while LoadPartAt builds on ReadMember and fails instead. RelationTarget and
 * RelationData depend on CurrentRelations being set.
 */
#include "office/ooxml/ooxml_package.h"

#include "core/base/str_utils.h"
#include "core/io/zip.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace ht {

HT_NODE_CLASS_IMPL(TOORelations, THtXMLNode)

namespace {

// Folder without its last segment; a folder without "/" becomes empty.
String ParentFolder(const String& Folder) {
  const size_t p = Folder.rfind(u'/');
  return p == String::npos ? String() : Folder.substr(0, p);
}

String WithoutTrailingSlash(StringView Folder) {
  String f(Folder);
  if (!f.empty() && f.back() == u'/') f.pop_back();
  return f;
}

}  // namespace

THtXMLNode* TOORelations::AddRelation(StringView AType, StringView ATarget, StringView AId) {
  THtXMLNode* r = Add(u"Relationship");
  r->SetAttr(u"Type", AType);
  r->SetAttr(u"Target", ATarget);
  r->SetAttr(u"Id", AId);
  return r;
}

String TOORelations::GenRelID() const {
  // Counts up from 1 and takes the first free number, so a gap is filled: with rId1 and rId3
  // present the result is rId2.
  for (int32_t i = 1;; ++i) {
    String id = u"rId" + IntToStr(i);
    if (!NodebyAttr(u"Id", id)) return id;
  }
}

String TOORelations::Target(StringView RelID) const {
  const THtXMLNode* r = NodebyAttr(u"Id", RelID);
  return r ? r->GetAttribute(u"Target") : String();
}

String TOORelations::GetFileName(StringView RelID) const {
  const String t = Target(RelID);
  // The empty check matters, since RelativetoAbsolute of an empty target would give the folder
  // itself, such as "word/".
  return t.empty() ? String() : RelativetoAbsolute(t);
}

String TOORelations::RelativetoAbsolute(StringView RelativePath) const {
  // A leading slash means the package root, so BaseFolder is ignored.
  if (!RelativePath.empty() && RelativePath[0] == u'/') return String(RelativePath.substr(1));
  String folder = WithoutTrailingSlash(BaseFolder);
  String result(RelativePath);
  // Each "../" drops one folder: "../media/a.png" from "word/" gives "media/a.png". At the root
  // the folder stays empty and further "../" are just removed.
  while (StrStartsWith(result, u"../")) {
    result.erase(0, 3);
    folder = ParentFolder(folder);
  }
  if (!folder.empty()) result = folder + u"/" + result;
  return result;
}

String TOORelations::AbsolutetoRelative(StringView AbsolutePath) const {
  String folder = WithoutTrailingSlash(BaseFolder);
  String result;
  // Climbs until the folder contains the path, adding "../" per step: from "word/charts/",
  // "word/media/a.png" becomes "../media/a.png". The added slash keeps "word" from matching
  // "words/a.xml". The loop ends because the folder shrinks to empty.
  while (!folder.empty() && !StrStartsWith(AbsolutePath, folder + u"/")) {
    folder = ParentFolder(folder);
    result = u"../" + result;
  }
  if (!folder.empty())
    result += String(AbsolutePath.substr(folder.size() + 1));
  else
    result += String(AbsolutePath);
  return result;
}

// --- the package

TOODocument::TOODocument() = default;
TOODocument::~TOODocument() = default;

int64_t TOODocument::MaxPartSize() {
  return THtZIP::MaxDecompressedSize();
}

void TOODocument::OpenPackage() {
  // The old package is dropped first, so a failed open leaves none open rather than the previous
  // one.
  zip_.reset();
  packageFiles_.clear();
  if (!Source()) throw EZipReadError(u"Invalid zip file");
  std::istream& s = *Source();
  s.clear();
  const std::streampos start = s.tellg();
  char head[8] = {};
  s.read(head, sizeof head);
  const bool full = s.gcount() == std::streamsize(sizeof head);
  // A source shorter than 8 bytes sets the fail state, which would make the seek back fail. The
  // ZIP reader then starts where the source stood.
  s.clear();
  s.seekg(start);
  static constexpr unsigned char kCompoundFile[8] = {0xD0, 0xCF, 0x11, 0xE0,
                                                     0xA1, 0xB1, 0x1A, 0xE1};
  if (full && std::memcmp(head, kCompoundFile, sizeof head) == 0)
    throw EHtOfficeFileEncrypted(u"The file is encrypted");
  zip_ = std::make_unique<THtZipReader>(s);
  packageFiles_.clear();
  int64_t unpacked = 0;
  for (int32_t i = 0; i < zip_->Count(); ++i) {
    packageFiles_.push_back(zip_->Name(i));
    // Sizes are the directory's claims, so each is held between 0 and the most that a read may
    // return before it enters the sum.
    unpacked += std::clamp<int64_t>(zip_->Size(i), 0, MaxPartSize());
  }
  AddUnpackedSize(unpacked);
}

void TOODocument::Parse() {
  OpenPackage();
}

const String& TOODocument::MemberName(int32_t Index) const {
  if (Index < 0 || Index >= MemberCount()) throw EZipReadError(u"Invalid zip member");
  return packageFiles_[size_t(Index)];
}

int32_t TOODocument::IndexOfMember(StringView Name) const {
  return zip_ ? zip_->IndexOf(Name) : -1;
}

std::string TOODocument::ReadMember(int32_t Index) const {
  if (!zip_) throw EZipReadError(u"Invalid zip member");
  return zip_->Read(Index, MaxPartSize());
}

std::string TOODocument::ReadMember(StringView Name) const {
  const int32_t i = IndexOfMember(Name);
  if (i < 0) throw EZipReadError(u"File not found in zip");
  return ReadMember(i);
}

std::unique_ptr<std::istream> TOODocument::MemberStream(int32_t Index) const {
  return std::make_unique<std::istringstream>(ReadMember(Index));
}

std::unique_ptr<std::istream> TOODocument::MemberStream(StringView Name) const {
  return std::make_unique<std::istringstream>(ReadMember(Name));
}

std::unique_ptr<THtXMLNode> TOODocument::LoadPartAt(int32_t Index) const {
  const std::string bytes = ReadMember(Index);
  auto node = std::make_unique<THtXMLNode>();
  // Fewer than 3 bytes are not parsed and give an empty tree; this also makes the two byte-order
  // mark reads below valid.
  if (bytes.size() < 3) return node;
  const bool utf16 = ((uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) ||
                      (uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF));
  node->LoadFromString(
      THtXMLNode::StreamtoText(bytes, utf16 ? THtmlEncoding::heDefault : THtmlEncoding::heUTF8));
  return node;
}

bool TOODocument::HasPart(StringView FileName) const {
  return zip_ && zip_->IndexOf(FileName) >= 0;
}

std::string TOODocument::PartBytes(StringView FileName) const {
  // Unlike ReadMember, a closed package or a missing part gives empty bytes here, not an error.
  if (!zip_) return {};
  const int32_t i = zip_->IndexOf(FileName);
  if (i < 0) return {};
  return zip_->Read(i, MaxPartSize());
}

std::unique_ptr<THtXMLNode> TOODocument::LoadPart(StringView FileName, THtNodeClass NodeClass,
                                                  void* ATagObject) {
  if (!NodeClass) NodeClass = &THtXMLNode::StaticClass();
  // This check is what makes the static_cast of the created node valid.
  if (!NodeClass->InheritsFrom(&THtXMLNode::StaticClass()))
    throw EInvalidOperation(u"The children of an XML node must be XML nodes");
  std::unique_ptr<THtNode> made = NodeClass->Create();
  std::unique_ptr<THtXMLNode> node(static_cast<THtXMLNode*>(made.release()));
  // Set before the early return below, so the empty tree of a missing part carries it too.
  node->TagObject = ATagObject;
  const std::string bytes = PartBytes(FileName);
  if (bytes.size() < 3) return node;
  // Parts are UTF-8 unless a byte-order mark says otherwise.
  const bool utf16 = (uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) ||
                     (uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF);
  node->LoadFromString(
      THtXMLNode::StreamtoText(bytes, utf16 ? THtmlEncoding::heDefault : THtmlEncoding::heUTF8));
  node->TagObject = ATagObject;
  return node;
}

std::unique_ptr<TOORelations> TOODocument::LoadRelations(StringView FileName,
                                                         StringView BaseFolder) {
  // The cast holds because LoadPart creates the very class it is given. A missing part gives a
  // list without relations, still with its BaseFolder.
  std::unique_ptr<THtXMLNode> n = LoadPart(FileName, &TOORelations::StaticClass(), nullptr);
  std::unique_ptr<TOORelations> r(static_cast<TOORelations*>(n.release()));
  r->BaseFolder = String(BaseFolder);
  return r;
}

String TOODocument::RelationTarget(StringView Id) const {
  if (!CurrentRelations) return {};
  String t = CurrentRelations->Target(Id);
  if (t.empty()) return {};
  // Resolves against "word/", not BaseFolder: "../media/a.png" gives "media/a.png", and
  // "media/a.png" gives "word/media/a.png".
  if (StrStartsWith(t, u"../")) return t.substr(3);
  if (StrStartsWith(t, u"/media/")) return t.substr(1);
  return u"word/" + t;
}

void TOODocument::RelationData(StringView Id, std::string& Data, String& Target) const {
  Data.clear();
  Target = RelationTarget(Id);
  // Target is already filled in here, so a caller can still link to it when Data stays empty.
  if (Target.empty() || !HasPart(Target)) return;
  const String lower = AsciiLower(Target);
  // Metafiles are loaded even with EmbedImages off; the lowered copy makes ".WMF" count as well.
  if (EmbedImages || StrEndsWith(lower, u".wmf") || StrEndsWith(lower, u".emf"))
    Data = PartBytes(Target);
}

}  // namespace ht
