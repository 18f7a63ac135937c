/*
 * Reads and writes zip-based office packages and resolves the relations between their parts.
 * TOODocument opens the source stream as a zip, after which parts are fetched by index or name as
 * bytes, streams or XML trees; TOORelations translates between relation ids, relative targets and
 * package paths. TOOPackageWriter goes the other way: Add compresses each part in memory and Bytes
 * lays them out as one archive. OpenPackage has to run before a member can be read.
 */
#include "office/docx_package.h"

#include "core/base/str_utils.h"
#include "core/io/zip.h"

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

// Returns the lowest free number: with rId1 and rId3 taken it gives rId2. The id is not reserved,
// so add the relation before asking for another.
String TOORelations::GenRelID() const {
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
  return t.empty() ? String() : RelativetoAbsolute(t);
}

// A leading slash means the path starts at the package root. Otherwise each "../" removes one
// segment of BaseFolder: from "word/", "../docProps/app.xml" gives "docProps/app.xml" and
// "media/a.png" gives "word/media/a.png". Steps above the root have no further effect, since the
// parent of an empty folder is empty.
String TOORelations::RelativetoAbsolute(StringView RelativePath) const {
  if (!RelativePath.empty() && RelativePath[0] == u'/') return String(RelativePath.substr(1));
  String folder = WithoutTrailingSlash(BaseFolder);
  String result(RelativePath);
  while (StrStartsWith(result, u"../")) {
    result.erase(0, 3);
    folder = ParentFolder(folder);
  }
  if (!folder.empty()) result = folder + u"/" + result;
  return result;
}

// Climbs from BaseFolder until the folder contains the path, adding one "../" per step: from
// "ppt/slides", "ppt/media/a.png" becomes "../media/a.png". The slash in the prefix test keeps
// "word" from matching "words/a.xml".
String TOORelations::AbsolutetoRelative(StringView AbsolutePath) const {
  String folder = WithoutTrailingSlash(BaseFolder);
  String result;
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

// --- writing a package

namespace {

// Zip fields are little-endian, so the low byte goes first.
void Put16(std::string& B, uint32_t V) {
  B += char(V & 0xFF);
  B += char((V >> 8) & 0xFF);
}

void Put32(std::string& B, uint32_t V) {
  Put16(B, V & 0xFFFF);
  Put16(B, V >> 16);
}

}  // namespace

void TOOPackageWriter::Add(StringView Name, std::string_view Data) {
  // Keeps the size within the 32-bit fields of the zip headers and of zlib's counters.
  if (Data.size() > 0xFFFFFFF0u) throw EHtOfficeException(u"Package too large");
  TPart p;
  p.Name = StringToUtf8(Name);
  p.Size = uint32_t(Data.size());
  p.Crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(Data.data()), uInt(Data.size())));
  // Raw deflate (no zlib header), as ZIP method 8 stores it.
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK) {
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH has room to
    // complete.
    std::string out(deflateBound(&z, uLong(Data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
    z.avail_in = uInt(Data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    const size_t made = out.size() - z.avail_out;
    deflateEnd(&z);
    // The compressed form is kept only if it is complete and smaller. Otherwise, or if zlib could
    // not start, Deflated stays false and the bytes are stored as they are.
    if (rc == Z_STREAM_END && made < Data.size()) {
      out.resize(made);
      p.Data = std::move(out);
      p.Deflated = true;
    }
  }
  if (!p.Deflated) p.Data.assign(Data.data(), Data.size());
  parts_.push_back(std::move(p));
}

std::string TOOPackageWriter::Bytes() const {
  std::string out, central;
  for (const TPart& p : parts_) {
    // Taken before the local header is appended, because the central directory entry must point to
    // the start of that header.
    const uint32_t offset = uint32_t(out.size());
    // Writes the fields both kinds of header share, so sizes, checksum and name agree in the two
    // places. A local header has 30 bytes before the name; the central one has 46, with the extra
    // version field and the block that ends in the offset.
    const auto header = [&](std::string& b, bool isCentral) {
      Put32(b, isCentral ? 0x02014b50 : 0x04034b50);
      if (isCentral) Put16(b, 20);
      Put16(b, 20);
      Put16(b, 0x0800);  // names in UTF-8
      Put16(b, p.Deflated ? 8 : 0);
      Put16(b, 0);  // 00:00
      Put16(b, 0x21);  // 1980-01-01
      Put32(b, p.Crc);
      Put32(b, uint32_t(p.Data.size()));
      Put32(b, p.Size);
      Put16(b, uint32_t(p.Name.size()));
      Put16(b, 0);
      if (isCentral) {
        Put16(b, 0);
        Put16(b, 0);
        Put16(b, 0);
        Put32(b, 0);
        Put32(b, offset);
      }
      b += p.Name;
    };
    header(out, false);
    out += p.Data;
    header(central, true);
    // Tested after each part, so the next offset and the start of the central directory fit in 32
    // bits.
    if (out.size() > 0xFFFFFFF0u) throw EHtOfficeException(u"Package too large");
  }
  const uint32_t at = uint32_t(out.size());
  out += central;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, uint32_t(parts_.size()));
  Put16(out, uint32_t(parts_.size()));
  Put32(out, uint32_t(central.size()));
  Put32(out, at);
  Put16(out, 0);
  return out;
}

// --- the package

TOODocument::TOODocument() = default;
TOODocument::~TOODocument() = default;

int64_t TOODocument::MaxPartSize() {
  return THtZIP::MaxDecompressedSize();
}

void TOODocument::OpenPackage() {
  zip_.reset();
  packageFiles_.clear();
  if (!Source()) throw EZipReadError(u"Invalid zip file");
  std::istream& s = *Source();
  // An earlier read may have left the stream at its end or failed, and tellg would then return -1.
  s.clear();
  const std::streampos start = s.tellg();
  char head[8] = {};
  s.read(head, sizeof head);
  const bool full = s.gcount() == std::streamsize(sizeof head);
  // A source shorter than eight bytes sets the fail state, which has to be cleared for the seek
  // back to work.
  s.clear();
  s.seekg(start);
  static constexpr unsigned char kCompoundFile[8] = {0xD0, 0xCF, 0x11, 0xE0,
                                                     0xA1, 0xB1, 0x1A, 0xE1};
  // A password-protected package is wrapped in a compound file instead of being a plain zip, so
  // this signature is reported as encryption before the zip reader sees it.
  if (full && std::memcmp(head, kCompoundFile, sizeof head) == 0)
    throw EHtOfficeFileEncrypted(u"The file is encrypted");
  zip_ = std::make_unique<THtZipReader>(s);
  packageFiles_.clear();
  // Names are kept in zip order, so an index into packageFiles_ is also the member index.
  for (int32_t i = 0; i < zip_->Count(); ++i) packageFiles_.push_back(zip_->Name(i));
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

// Throws for a missing name, whereas PartBytes returns an empty string.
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
  // Too short for any XML; the empty node is returned, and the byte tests below can index without
  // a check.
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
  if (!zip_) return {};
  const int32_t i = zip_->IndexOf(FileName);
  if (i < 0) return {};
  return zip_->Read(i, MaxPartSize());
}

std::unique_ptr<THtXMLNode> TOODocument::LoadPart(StringView FileName, THtNodeClass NodeClass,
                                                  void* ATagObject) {
  if (!NodeClass) NodeClass = &THtXMLNode::StaticClass();
  // Has to come before the static_cast below, which is valid only for a class derived from
  // THtXMLNode.
  if (!NodeClass->InheritsFrom(&THtXMLNode::StaticClass()))
    throw EInvalidOperation(u"The children of an XML node must be XML nodes");
  std::unique_ptr<THtNode> made = NodeClass->Create();
  std::unique_ptr<THtXMLNode> node(static_cast<THtXMLNode*>(made.release()));
  node->TagObject = ATagObject;
  const std::string bytes = PartBytes(FileName);
  // A missing part also ends here, so callers get an empty node and not null; HasPart tells the
  // cases apart.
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
  // LoadPart creates the node from the class passed in, which makes the downcast valid. A missing
  // file gives a list without relations.
  std::unique_ptr<THtXMLNode> n = LoadPart(FileName, &TOORelations::StaticClass(), nullptr);
  std::unique_ptr<TOORelations> r(static_cast<TOORelations*>(n.release()));
  r->BaseFolder = String(BaseFolder);
  return r;
}

// Resolves against the fixed folder "word" and not BaseFolder: "media/a.png" becomes
// "word/media/a.png", "../customXml/a.xml" becomes "customXml/a.xml" and "/media/a.png" becomes
// "media/a.png".
String TOODocument::RelationTarget(StringView Id) const {
  if (!CurrentRelations) return {};
  String t = CurrentRelations->Target(Id);
  if (t.empty()) return {};
  if (StrStartsWith(t, u"../")) return t.substr(3);
  if (StrStartsWith(t, u"/media/")) return t.substr(1);
  return u"word/" + t;
}

// Target is filled in even when Data stays empty, so the caller can still refer to the image by
// name. Metafiles are loaded whatever EmbedImages says.
void TOODocument::RelationData(StringView Id, std::string& Data, String& Target) const {
  Data.clear();
  Target = RelationTarget(Id);
  if (Target.empty() || !HasPart(Target)) return;
  const String lower = AsciiLower(Target);
  if (EmbedImages || StrEndsWith(lower, u".wmf") || StrEndsWith(lower, u".emf"))
    Data = PartBytes(Target);
}

}  // namespace ht
