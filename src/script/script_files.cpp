/*
 * Gives scripts INI files, zip archives, a web client and static functions for files, folders and
 * paths. The reflection blocks expose plain members by name, and RegisterFileClasses adds
 * constructors, class functions and methods with default arguments. An INI object parses its file
 * once into sections_, answers reads from there and rewrites the whole file after a change. A zip
 * object keeps its entries in memory, still packed: Open fills entries_, adding replaces entries
 * there, and reading unpacks one entry on demand. Added entries reach the disk in Close, so a
 * script has to open an archive before using it and close it after adding.
 */
#include "script/script_files.h"

#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "core/base/str_utils.h"
#include "core/encoding/codepage.h"
#include "core/io/files.h"
#include "core/io/inet_client.h"
#include "core/io/zip.h"
#include "core/io/zip_writer.h"
#include "core/values/float_format.h"
#include "script/script_classes.h"
#include "script/script_host.h"
#include "script/script_parser.h"

HT_REFLECT_CLASS_DECL(ht::THtInetClient, void);

// The names listed with a method are its script parameters, in the order of the C++ ones. The
// constructor is not part of this block; RegisterFileClasses adds it with a text signature.
HT_REFLECT_DEFINE(ht::TScriptIniFile) {
  using I = ht::TScriptIniFile;
  c.Field(u"FileName", &I::FileName);
  c.Method(u"ReadString", &I::ReadString, {u"Section", u"Ident", u"Default"});
  c.Method(u"ReadInteger", &I::ReadInteger, {u"Section", u"Ident", u"Default"});
  c.Method(u"ReadBool", &I::ReadBool, {u"Section", u"Ident", u"Default"});
  c.Method(u"ReadFloat", &I::ReadFloat, {u"Section", u"Ident", u"Default"});
  c.Method(u"WriteString", &I::WriteString, {u"Section", u"Ident", u"Value"});
  c.Method(u"WriteInteger", &I::WriteInteger, {u"Section", u"Ident", u"Value"});
  c.Method(u"WriteBool", &I::WriteBool, {u"Section", u"Ident", u"Value"});
  c.Method(u"WriteFloat", &I::WriteFloat, {u"Section", u"Ident", u"Value"});
  c.Method(u"SectionExists", &I::SectionExists, {u"Section"});
  c.Method(u"ValueExists", &I::ValueExists, {u"Section", u"Ident"});
  c.Method(u"ReadSections", &I::ReadSections, {u"Strings"});
  c.Method(u"ReadSection", &I::ReadSection, {u"Section", u"Strings"});
  c.Method(u"ReadSectionValues", &I::ReadSectionValues, {u"Section", u"Strings"});
  c.Method(u"EraseSection", &I::EraseSection, {u"Section"});
  c.Method(u"DeleteKey", &I::DeleteKey, {u"Section", u"Ident"});
  c.Method(u"UpdateFile", &I::UpdateFile);
}

// Add, Extract and ExtractAll are left to RegisterFileClasses, since their optional arguments are
// written there as script signatures with defaults.
HT_REFLECT_DEFINE(ht::TScriptZipFile) {
  using Z = ht::TScriptZipFile;
  c.Method(u"Open", &Z::Open, {u"ZipFileName", u"OpenMode"});
  c.Method(u"Close", &Z::Close);
  c.Method(u"AddText", &Z::AddText, {u"ArchiveFileName", u"Text"});
  c.Method(u"Read", &Z::Read, {u"FileName"});
  c.Method(u"ReadText", &Z::ReadText, {u"FileName"});
  c.Property(u"FileCount", &Z::FileCount);
  c.Property(u"FileNames", &Z::FileNames);
  c.IndexedProperty(u"FileName", &Z::FileName);
}

HT_REFLECT_DEFINE(ht::THtInetClient) {
  using H = ht::THtInetClient;
  // The lambda gives Get a script form that takes the URL alone. Post and Delete are registered in
  // RegisterFileClasses, where ContentType can have a default.
  c.Method(u"Get", [](H& h, ht::String url) { return h.Get(url); }, {u"URL"});
  c.Field(u"TimeOut", &H::TimeOut);
  c.Field(u"User", &H::User);
  c.Field(u"Password", &H::Password);
  c.Field(u"Referer", &H::Referer);
  c.Field(u"ContentType", &H::ContentType);
  c.Field(u"ResponseCode", &H::ResponseCode);
  c.Field(u"ResponseContentType", &H::ResponseContentType);
}

namespace ht {

namespace {

// Upper limits handed to the file loader: 16 MiB for an INI file, 1 GiB for an archive or a file
// read as bytes.
constexpr size_t kMaxIniBytes = size_t(16) << 20;
constexpr size_t kMaxArchiveBytes = size_t(1) << 30;

// Used for section and key names alike, so [Main] and [MAIN] are one section. Zip entry names are
// compared exactly instead.
bool SameName(const String& a, const String& b) {
  return SameTextAscii(a, b);
}

}  // namespace

// --- TIniFile -------------------------------------------------------------------

TScriptIniFile::TScriptIniFile(const String& fileName) : FileName(fileName) {
  // A missing file is no error: the object starts empty and the first write creates the file. The
  // error_code overload keeps a failed lookup from throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(FileNameToPath(fileName), ec)) return;
  SetText(DecodeFileText(LoadFileToRaw(fileName, kMaxIniBytes)));
}

// Replaces the whole content. Comment lines and blank lines are dropped here, so a later
// UpdateFile writes the file without them.
void TScriptIniFile::SetText(StringView text) {
  sections_.clear();
  Section* current = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    // Either character ends a line, so CR LF gives one extra empty line, which is skipped below.
    // After the last line pos is past the end and the loop stops.
    size_t end = text.find_first_of(u"\r\n", pos);
    if (end == StringView::npos) end = text.size();
    const String line = Trim(String(text.substr(pos, end - pos)));
    pos = end + 1;
    if (line.empty() || line[0] == u';' || line[0] == u'#') continue;
    if (line[0] == u'[') {
      const size_t close = line.find(u']');
      // A repeated header continues the earlier section. Without a closing bracket the rest of the
      // line is the name: "[a]" and "[a" both give "a". current is set anew after each FindOrAdd,
      // so it is not used after an append that could move the sections.
      current = &FindOrAdd(line.substr(1, close == String::npos ? String::npos : close - 1));
      continue;
    }
    // Keys before the first header go to a section with an empty name. Text writes it as "[]",
    // which parses back to the same empty name.
    if (!current) current = &FindOrAdd(String());
    const size_t eq = line.find(u'=');
    // A line without "=" becomes a key with an empty value. With several, the first one splits: "a
    // = b=c" gives key "a" and value "b=c".
    String key = eq == String::npos ? line : TrimRight(line.substr(0, eq));
    String value = eq == String::npos ? String() : TrimLeft(line.substr(eq + 1));
    // One pair of matching quotes is removed after trimming, so quotes can protect outer blanks.
    // The size test keeps a lone quote character from counting as both ends.
    if (value.size() >= 2 && ((value.front() == u'"' && value.back() == u'"') ||
                              (value.front() == u'\'' && value.back() == u'\'')))
      value = value.substr(1, value.size() - 2);
    auto it = std::find_if(current->Values.begin(), current->Values.end(),
                           [&](const auto& kv) { return SameName(kv.first, key); });
    // The first of several equal keys wins; later ones are ignored.
    if (it == current->Values.end()) current->Values.emplace_back(std::move(key), std::move(value));
  }
}

// Sections and keys come out in stored order, with a blank line between sections. Values are
// written without quotes.
String TScriptIniFile::Text() const {
  String t;
  for (const Section& s : sections_) {
    if (!t.empty()) t += u"\r\n";
    t += u"[" + s.Name + u"]\r\n";
    for (const auto& [k, v] : s.Values) t += k + u"=" + v + u"\r\n";
  }
  return t;
}

const TScriptIniFile::Section* TScriptIniFile::Find(const String& name) const {
  for (const Section& s : sections_)
    if (SameName(s.Name, name)) return &s;
  return nullptr;
}

// The returned reference points into sections_, so use it before another section is added or
// removed.
TScriptIniFile::Section& TScriptIniFile::FindOrAdd(const String& name) {
  for (Section& s : sections_)
    if (SameName(s.Name, name)) return s;
  sections_.push_back(Section{name, {}});
  return sections_.back();
}

// Null means that the section or the key is missing, while a key with an empty value gives a
// pointer to an empty string. The pointer refers to stored data and is valid until the sections
// change.
const String* TScriptIniFile::FindValue(const String& section, const String& ident) const {
  const Section* s = Find(section);
  if (!s) return nullptr;
  for (const auto& [k, v] : s->Values)
    if (SameName(k, ident)) return &v;
  return nullptr;
}

String TScriptIniFile::ReadString(const String& section, const String& ident,
                                  const String& def) const {
  const String* v = FindValue(section, ident);
  return v ? *v : def;
}

// The default also covers a value that is present but does not parse as an integer.
int32_t TScriptIniFile::ReadInteger(const String& section, const String& ident, int32_t def) const {
  const String* v = FindValue(section, ident);
  int32_t r = 0;
  return v && TryStrToInt(Trim(*v), r) ? r : def;
}

bool TScriptIniFile::ReadBool(const String& section, const String& ident, bool def) const {
  // The default travels through ReadInteger as 1 or 0. Any nonzero integer counts as true, and
  // text that is not an integer gives the default.
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double TScriptIniFile::ReadFloat(const String& section, const String& ident, double def) const {
  const String* v = FindValue(section, ident);
  double r = 0;
  return v && TryStrToFloat(Trim(*v), r) ? r : def;
}

void TScriptIniFile::WriteString(const String& section, const String& ident, const String& value) {
  // Rejects what the line format cannot hold: "=" would split the key early, "]" would end the
  // section name and a line break would start a new entry. The check comes before any change, so a
  // refused write leaves memory and file as they were.
  if (ident.empty() || ident.find_first_of(u"=\r\n") != String::npos ||
      section.find_first_of(u"]\r\n") != String::npos ||
      value.find_first_of(u"\r\n") != String::npos)
    throw EHtScriptException(u"Invalid INI entry: " + section + u"." + ident);
  Section& s = FindOrAdd(section);
  auto it = std::find_if(s.Values.begin(), s.Values.end(),
                         [&](const auto& kv) { return SameName(kv.first, ident); });
  if (it == s.Values.end())
    s.Values.emplace_back(ident, value);
  else
    it->second = value;
  // Each write saves the whole file, so a series of n writes saves it n times. WriteInteger,
  // WriteBool and WriteFloat pass through here too.
  UpdateFile();
}

void TScriptIniFile::WriteInteger(const String& section, const String& ident, int32_t value) {
  WriteString(section, ident, IntToStr(value));
}

void TScriptIniFile::WriteBool(const String& section, const String& ident, bool value) {
  WriteString(section, ident, value ? u"1" : u"0");
}

void TScriptIniFile::WriteFloat(const String& section, const String& ident, double value) {
  WriteString(section, ident, FloatToStr(value));
}

bool TScriptIniFile::SectionExists(const String& section) const {
  return Find(section) != nullptr;
}

bool TScriptIniFile::ValueExists(const String& section, const String& ident) const {
  return FindValue(section, ident) != nullptr;
}

void TScriptIniFile::ReadSections(TScriptStrings* list) const {
  // The three list readers ignore a null list and clear a given one first, so an unknown section
  // leaves it empty rather than with old lines.
  if (!list) return;
  list->Clear();
  for (const Section& s : sections_) list->Add(s.Name);
}

void TScriptIniFile::ReadSection(const String& section, TScriptStrings* list) const {
  if (!list) return;
  list->Clear();
  if (const Section* s = Find(section))
    for (const auto& kv : s->Values) list->Add(kv.first);
}

void TScriptIniFile::ReadSectionValues(const String& section, TScriptStrings* list) const {
  if (!list) return;
  list->Clear();
  if (const Section* s = Find(section))
    for (const auto& [k, v] : s->Values) list->Add(k + u"=" + v);
}

void TScriptIniFile::EraseSection(const String& section) {
  // The file is rewritten even when no section matched.
  std::erase_if(sections_, [&](const Section& s) { return SameName(s.Name, section); });
  UpdateFile();
}

// Removing the last key leaves the empty section in place; EraseSection removes the section
// itself.
void TScriptIniFile::DeleteKey(const String& section, const String& ident) {
  for (Section& s : sections_)
    if (SameName(s.Name, section))
      std::erase_if(s.Values, [&](const auto& kv) { return SameName(kv.first, ident); });
  UpdateFile();
}

void TScriptIniFile::UpdateFile() const {
  // Without a file name the object lives in memory alone, and changes are kept but not saved.
  if (!FileName.empty()) SaveBytesAtomically(FileName, StringToUtf8(Text()));
}

// --- TZipFile ---------------------------------------------------------------------

namespace {

HT_DECLARE_EXCEPTION(EZipException, Exception);

// Zip numbers are little-endian: the bytes 0x50 0x4B give 0x4B50. The uint8_t cast stops bytes
// above 0x7F from being sign-extended. There is no bounds check, so the caller has to make sure
// the bytes exist.
uint32_t Get16(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t Get32(const std::string& b, size_t at) {
  return Get16(b, at) | Get16(b, at + 2) << 16;
}

[[noreturn]] void Corrupt() {
  throw EZipException(u"Invalid zip file");
}

// An entry name that stays inside the folder it is extracted to.
bool SafeEntryName(const String& name) {
  // Refuses an empty name, a leading slash or backslash, and a colon in second place as in "c:x".
  // Extract relies on the non-empty result when it looks at the last character.
  if (name.empty() || name[0] == u'/' || name[0] == u'\\') return false;
  if (name.size() > 1 && name[1] == u':') return false;
  size_t start = 0;
  // Both slash kinds separate parts, whatever the platform uses. A part must equal ".." to be
  // refused: "a/../b" fails, "a..b" passes.
  while (start <= name.size()) {
    size_t end = name.find_first_of(u"/\\", start);
    if (end == String::npos) end = name.size();
    if (StringView(name).substr(start, end - start) == u"..") return false;
    start = end + 1;
  }
  return name.find(Char(0)) == String::npos;
}

}  // namespace

// Reading is allowed in each open mode, including the writing ones; changing entries needs
// zmReadWrite or zmWrite.
void TScriptZipFile::CheckOpen(bool writing) const {
  if (mode_ == zmClosed) throw EZipException(u"File must be open");
  if (writing && mode_ == zmRead) throw EZipException(u"File must be opened for writing");
}

void TScriptZipFile::Open(const String& fileName, int32_t mode) {
  // Checked before Close, so a wrong mode leaves the current archive open. Close then saves an
  // archive that was open for writing.
  if (mode < zmRead || mode > zmWrite) throw EZipException(u"Invalid zip mode");
  Close();
  entries_.clear();
  // zmWrite ignores existing content, which Close will replace. zmReadWrite loads the file if it
  // exists and otherwise starts empty.
  if (mode != zmWrite) {
    std::error_code ec;
    if (mode == zmRead || std::filesystem::exists(FileNameToPath(fileName), ec))
      OpenBytes(LoadFileToRaw(fileName, kMaxArchiveBytes));
  }
  // Set last because OpenBytes leaves mode_ at zmRead. If loading throws, the object is not in a
  // writing mode, so a later Close does not overwrite the file that failed to load.
  fileName_ = fileName;
  mode_ = mode;
}

// Reads the entry list from the central directory at the end of the archive and copies out each
// packed block, so b is not needed afterwards.
void TScriptZipFile::OpenBytes(std::string b) {
  entries_.clear();
  mode_ = zmRead;
  // 22 bytes is the size of an end record without a comment, the smallest possible archive.
  if (b.size() < 22) Corrupt();
  // The end-of-central-directory record: within the last 64 KB + 22 bytes.
  size_t eocd = std::string::npos;
  // 65557 is the record's 22 bytes plus the longest comment, 65535. The search runs backwards from
  // the last place a whole record fits: with 100000 bytes, from 99978 down to 34443.
  const size_t lowest = b.size() > 65557 ? b.size() - 65557 : 0;
  for (size_t at = b.size() - 22 + 1; at-- > lowest;)
    if (Get32(b, at) == 0x06054b50) {
      eocd = at;
      break;
    }
  if (eocd == std::string::npos) Corrupt();
  const uint32_t count = Get16(b, eocd + 10);
  const uint32_t cdSize = Get32(b, eocd + 12), cdOffset = Get32(b, eocd + 16);
  // Added in 64 bits, since two large 32-bit values could wrap round and pass. The directory has
  // to end before the end record.
  if (uint64_t(cdOffset) + cdSize > eocd) Corrupt();
  size_t at = cdOffset;
  const int64_t maxSize = THtZIP::MaxDecompressedSize();
  for (uint32_t i = 0; i < count; ++i) {
    // Tests the fixed 46 bytes before they are read. It also catches an entry whose lengths moved
    // at beyond the directory in the previous round.
    if (at + 46 > eocd || Get32(b, at) != 0x02014b50) Corrupt();
    Entry e;
    const uint32_t flags = Get16(b, at + 8);
    e.Method = uint16_t(Get16(b, at + 10));
    e.Time = uint16_t(Get16(b, at + 12));
    e.Date = uint16_t(Get16(b, at + 14));
    // CRC and sizes come from the directory, not the local header, where archives written as a
    // stream may hold zeros.
    e.Crc = Get32(b, at + 16);
    const uint32_t csize = Get32(b, at + 20);
    e.Size = Get32(b, at + 24);
    const uint32_t nameLen = Get16(b, at + 28), extraLen = Get16(b, at + 30),
                   commentLen = Get16(b, at + 32);
    const uint32_t local = Get32(b, at + 42);
    if (at + 46 + nameLen > eocd) Corrupt();
    const std::string rawName = b.substr(at + 46, nameLen);
    // Flag bit 11 marks a UTF-8 name; other names are decoded with the ANSI code page.
    e.Name = (flags & 0x800) ? Utf8ToString(rawName) : AnsiToString(rawName);
    at += 46 + size_t(nameLen) + extraLen + commentLen;
    if ((flags & 1) != 0) throw EZipException(u"Encrypted entries are not supported: " + e.Name);
    if (e.Method != 0 && e.Method != 8)
      throw EZipException(u"Unsupported compression method in " + e.Name);
    // Inflate allocates the declared size in one go, so the size is limited here, before an entry
    // is accepted.
    if (int64_t(e.Size) > maxSize) throw EZipException(u"Entry too large: " + e.Name);
    if (uint64_t(local) + 30 > cdOffset || Get32(b, local) != 0x04034b50) Corrupt();
    // The local header has its own name and extra lengths, which can differ from the directory's,
    // so the data start is computed from them. A header at 0 with a 5-byte name and no extra field
    // puts the data at 35.
    const uint64_t data = uint64_t(local) + 30 + Get16(b, local + 26) + Get16(b, local + 28);
    if (data + csize > cdOffset) Corrupt();
    // A stored entry is not packed, so both sizes must agree.
    if (e.Method == 0 && csize != e.Size) Corrupt();
    // Deflate packs at most about 1032 to 1: a larger claim is a damaged entry.
    if (e.Method == 8 && uint64_t(e.Size) > uint64_t(csize) * 1032 + 64) Corrupt();
    e.Data = b.substr(size_t(data), csize);
    entries_.push_back(std::move(e));
  }
}

// Returns the unpacked bytes after checking length and CRC; any mismatch throws, so callers do not
// get partial data.
std::string TScriptZipFile::Inflate(const Entry& e) const {
  std::string out;
  if (e.Method == 0) {
    out = e.Data;
  } else {
    out.resize(e.Size);
    z_stream zs{};
    // Negative window bits select raw deflate, the form used in zip entries, without a zlib
    // header.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) throw EZipException(u"Cannot inflate " + e.Name);
    // The cast is needed because zlib declares its input pointer non-const; inflate does not write
    // through it.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(e.Data.data()));
    zs.avail_in = uInt(e.Data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    int rc = inflate(&zs, Z_FINISH);
    // The buffer has exactly the declared size, so it can fill before zlib has read the end
    // marker. One spare byte lets it finish. A stream with more data writes that byte, total_out
    // becomes Size + 1 and the check below fails.
    if (rc == Z_BUF_ERROR && zs.avail_out == 0) {
      // Output full: the stream must end right here.
      unsigned char probe;
      zs.next_out = &probe;
      zs.avail_out = 1;
      rc = inflate(&zs, Z_FINISH);
    }
    const uLong produced = zs.total_out;
    // Released before the checks, so that throwing does not leak the zlib state.
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || produced != e.Size) throw EZipException(u"Corrupt entry " + e.Name);
  }
  if (uint32_t(crc32(0, reinterpret_cast<const Bytef*>(out.data()), uInt(out.size()))) != e.Crc)
    throw EZipException(u"CRC error in " + e.Name);
  return out;
}

const TScriptZipFile::Entry& TScriptZipFile::Find(const String& name) const {
  // The open check sits here, so Read, ReadText and Extract need none of their own. The returned
  // reference is valid until entries_ changes.
  CheckOpen(false);
  for (const Entry& e : entries_)
    if (e.Name == name) return e;
  throw EZipException(u"File not found in archive: " + name);
}

void TScriptZipFile::AddBytes(const std::string& data, const String& archiveFileName) {
  CheckOpen(true);
  if (archiveFileName.empty()) throw EZipException(u"Empty file name");
  // The format stores sizes in 32 bits and the entry count in 16. The count test also refuses
  // replacing an entry once 65535 are present.
  if (data.size() > 0xFFFFFFF0u || entries_.size() >= 0xFFFF)
    throw EZipException(u"Archive too large");
  Entry e;
  e.Name = archiveFileName;
  e.Size = uint32_t(data.size());
  e.Crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // DOS time: hours from bit 11, minutes from bit 5, then units of two seconds. 13:45:30 gives
  // 26624 + 1440 + 15 = 28079.
  e.Time = uint16_t(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  // DOS years count from 1980 and tm_year from 1900, hence the 80; earlier years become 0. tm_year
  // 124, tm_mon 2 and tm_mday 5 give 44 << 9 | 3 << 5 | 5 = 22629.
  e.Date = uint16_t((std::max(tm.tm_year - 80, 0)) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  e.Method = ZipPack(data, e.Data);
  // An entry of the same name is replaced, and the new one goes to the end. Erasing after packing
  // keeps the old entry if packing throws.
  std::erase_if(entries_, [&](const Entry& old) { return old.Name == e.Name; });
  entries_.push_back(std::move(e));
}

void TScriptZipFile::Add(const String& fileName, const String& archiveFileName) {
  // Checked before the file is loaded, although AddBytes checks again. Without an archive name the
  // entry gets the bare file name, with no folders.
  CheckOpen(true);
  String name = archiveFileName;
  if (name.empty()) name = Utf8ToString(FileNameToPath(fileName).filename().string());
  AddBytes(LoadFileToRaw(fileName, kMaxArchiveBytes), name);
}

void TScriptZipFile::AddText(const String& archiveFileName, const String& text) {
  AddBytes(StringToUtf8(text), archiveFileName);
}

TBytes TScriptZipFile::Read(const String& name) const {
  const std::string data = Inflate(Find(name));
  return TBytes(data.begin(), data.end());
}

String TScriptZipFile::ReadText(const String& name) const {
  return DecodeFileText(Inflate(Find(name)));
}

void TScriptZipFile::Extract(const String& name, const String& path) const {
  const Entry& e = Find(name);
  // Must come before the path is joined, because an absolute right-hand side would replace the
  // target folder.
  if (!SafeEntryName(e.Name)) throw EZipException(u"Invalid file name in archive: " + e.Name);
  const std::filesystem::path target =
      FileNameToPath(path.empty() ? String(u".") : path) / FileNameToPath(e.Name);
  // A name ending in a slash stands for a folder: it is created and there is no data to write.
  if (e.Name.back() == u'/' || e.Name.back() == u'\\') {
    std::filesystem::create_directories(target);
    return;
  }
  std::filesystem::create_directories(target.parent_path());
  // Inflate finishes and verifies the data before saving begins, so a corrupt entry does not
  // replace an existing file.
  SaveBytesAtomically(Utf8ToString(target.string()), Inflate(e));
}

void TScriptZipFile::ExtractAll(const String& path) const {
  CheckOpen(false);
  // Stops at the first entry that throws; those already extracted stay on disk.
  for (const Entry& e : entries_) Extract(e.Name, path);
}

std::vector<String> TScriptZipFile::FileNames() const {
  std::vector<String> names;
  for (const Entry& e : entries_) names.push_back(e.Name);
  return names;
}

String TScriptZipFile::FileName(int32_t index) const {
  // Negative numbers are refused before the cast to size_t, which would turn them into huge
  // indexes.
  if (index < 0 || index >= FileCount())
    throw EHtScriptException(u"List index out of bounds (" + IntToStr(index) + u")");
  return entries_[size_t(index)].Name;
}

std::string TScriptZipFile::ArchiveBytes() const {
  THtZipWriter w;
  // Entries are passed on still packed, with their CRC, size and time, so untouched ones are not
  // compressed again.
  for (const Entry& e : entries_) w.AddStored(e.Name, e.Method, e.Crc, e.Size, e.Time, e.Date, e.Data);
  return w.Bytes();
}

void TScriptZipFile::Close() {
  // Saves even when nothing was added. If saving throws, mode and entries are kept and Close can
  // be called again; after success a second call writes nothing.
  if (mode_ == zmWrite || mode_ == zmReadWrite) SaveBytesAtomically(fileName_, ArchiveBytes());
  mode_ = zmClosed;
  entries_.clear();
}

bool TScriptZipFile::IsValid(const String& fileName) {
  try {
    TScriptZipFile z;
    // Checks the archive's structure, not its content: no entry is unpacked and no CRC compared.
    z.OpenBytes(LoadFileToRaw(fileName, kMaxArchiveBytes));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// --- registration -------------------------------------------------------------------

namespace {

std::filesystem::path P(const String& s) {
  return FileNameToPath(s);
}

String S(const std::filesystem::path& p) {
  return Utf8ToString(p.string());
}

// A pattern with * and ? against a file name.
bool MatchMask(StringView name, StringView mask) {
  // Greedy match that remembers the last star. On a mismatch that star takes one more character
  // and matching resumes after it: for "abcbd" and "a*bd" the star first takes nothing, then "b",
  // then "bc". Case matters, and "*.*" needs a dot in the name.
  size_t n = 0, m = 0, starM = String::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == u'?' || mask[m] == name[n])) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == u'*') {
      starM = m++;
      starN = n;
    } else if (starM != String::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}

// Lists one level, without descending into subfolders. The names include the given path. A folder
// that cannot be opened throws, while an entry whose type cannot be read is skipped.
std::vector<String> List(const String& path, const String& mask, bool folders) {
  std::vector<String> names;
  for (const auto& e : std::filesystem::directory_iterator(P(path))) {
    std::error_code ec;
    if ((folders ? e.is_directory(ec) : e.is_regular_file(ec)) &&
        MatchMask(Utf8ToString(e.path().filename().string()), mask.empty() ? u"*" : mask))
      names.push_back(S(e.path()));
  }
  // Directory order is unspecified, so sorting gives scripts a stable result.
  std::sort(names.begin(), names.end());
  return names;
}

Variant Texts(const std::vector<String>& names) {
  std::vector<Variant> items(names.begin(), names.end());
  return Variant::Array(std::move(items));
}

}  // namespace

void RegisterFileClasses(THtScriptGlobal* g) {
  TScriptClass* ini = g->RegisterHostClass(Reflect::ClassOf<TScriptIniFile>(), u"TIniFile");
  // NeedsTrust is set on the classes here that reach files or the network. TPath sets it on two
  // functions instead.
  ini->NeedsTrust = true;
  RegisterClass<TScriptIniFile>(*g, u"Create(const FileName: string)",
                                [](String f) { return new TScriptIniFile(f); });

  TScriptClass* zip = g->RegisterHostClass(Reflect::ClassOf<TScriptZipFile>(), u"TZipFile");
  zip->NeedsTrust = true;
  RegisterClass<TScriptZipFile>(*g, u"Create()", [] { return new TScriptZipFile(); });
  RegisterMethod<TScriptZipFile>(*g, zip, u"Add(FileName: string; ArchiveFileName: string = '')",
                                 [](TScriptZipFile& z, String f, String a) { z.Add(f, a); });
  RegisterMethod<TScriptZipFile>(*g, zip, u"Extract(FileName: string; Path: string = '')",
                                 [](TScriptZipFile& z, String f, String p) { z.Extract(f, p); });
  RegisterMethod<TScriptZipFile>(*g, zip, u"ExtractAll(Path: string = '')",
                                 [](TScriptZipFile& z, String p) { z.ExtractAll(p); });
  RegisterClassFunc(*g, zip, u"IsValid(ZipFileName: string): boolean",
                    [](String f) { return TScriptZipFile::IsValid(f); });
  // Scripts pass these numbers to Open, which compares them with the C++ constants, so both sets
  // have to agree.
  g->fConstList.AddConst(u"zmClosed", Variant(int32_t(0)));
  g->fConstList.AddConst(u"zmRead", Variant(int32_t(1)));
  g->fConstList.AddConst(u"zmReadWrite", Variant(int32_t(2)));
  g->fConstList.AddConst(u"zmWrite", Variant(int32_t(3)));

  TScriptClass* inet = g->RegisterHostClass(Reflect::ClassOf<THtInetClient>(), u"THtInetClient");
  inet->NeedsTrust = true;
  RegisterClass<THtInetClient>(*g, u"Create()", [] { return new THtInetClient(); });
  RegisterMethod<THtInetClient>(*g, inet,
                                u"Post(URL, Data: string; ContentType: string = ''): string",
                                [](THtInetClient& h, String url, String data, String type) {
                                  // The script's text is sent as UTF-8 bytes.
                                  return h.Post(url, StringToUtf8(data), type);
                                });
  RegisterMethod<THtInetClient>(*g, inet,
                                u"Delete(URL, Data: string; ContentType: string = ''): string",
                                [](THtInetClient& h, String url, String data, String type) {
                                  return h.Delete(url, StringToUtf8(data), type);
                                });

  // Makes a class without a host type, meant for class functions alone. The list takes ownership
  // and the pointer it returns is used for registration.
  auto staticClass = [g](const char16_t* name) {
    return g->FClassList.Add(std::make_unique<TScriptClass>(name, nullptr));
  };
  TScriptClass* file = staticClass(u"TFile");
  file->NeedsTrust = true;
  // True for regular files, not for folders; a lookup error gives false instead of an exception.
  RegisterClassFunc(*g, file, u"Exists(Path: string): boolean", [](String f) {
    std::error_code ec;
    return std::filesystem::is_regular_file(P(f), ec);
  });
  RegisterClassFunc(*g, file, u"ReadAllText(Path: string): string",
                    [](String f) { return LoadFileToStr(f); });
  RegisterClassFunc(*g, file, u"WriteAllText(Path, Contents: string)",
                    [](String f, String text) { SaveBytesAtomically(f, StringToUtf8(text)); });
  RegisterClassFunc(*g, file, u"AppendAllText(Path, Contents: string)", [](String f, String text) {
    // Creates the file if it is missing. Binary mode writes line breaks exactly as the script gave
    // them.
    std::ofstream out(P(f), std::ios::binary | std::ios::app);
    if (!out) throw EFCreateError(u"Cannot open file \"" + f + u"\"");
    out << StringToUtf8(text);
    if (!out) throw EWriteError(u"Cannot write file \"" + f + u"\"");
  });
  RegisterClassFunc(*g, file, u"ReadAllBytes(Path: string): TBytes", [](String f) {
    const std::string raw = LoadFileToRaw(f, kMaxArchiveBytes);
    std::vector<Variant> items;
    items.reserve(raw.size());
    // The cast keeps bytes in 0 to 255; a signed char would turn 0xFF into -1. Each byte becomes a
    // Variant, so the array needs far more memory than the file.
    for (char c : raw) items.emplace_back(uint8_t(c));
    return Variant::Array(std::move(items));
  });
  // The error code is dropped, so deleting a missing file passes silently.
  RegisterClassFunc(*g, file, u"Delete(Path: string)", [](String f) {
    std::error_code ec;
    std::filesystem::remove(P(f), ec);
  });
  // An existing destination is overwritten; other failures throw, as they do in Move and GetSize.
  RegisterClassFunc(
      *g, file, u"Copy(SourceFileName, DestFileName: string)", [](String a, String b) {
        std::filesystem::copy_file(P(a), P(b), std::filesystem::copy_options::overwrite_existing);
      });
  RegisterClassFunc(*g, file, u"Move(SourcePath, DestPath: string)",
                    [](String a, String b) { std::filesystem::rename(P(a), P(b)); });
  RegisterClassFunc(*g, file, u"GetSize(Path: string): int64",
                    [](String f) { return int64_t(std::filesystem::file_size(P(f))); });

  TScriptClass* dir = staticClass(u"TDirectory");
  dir->NeedsTrust = true;
  RegisterClassFunc(*g, dir, u"Exists(Path: string): boolean", [](String f) {
    std::error_code ec;
    return std::filesystem::is_directory(P(f), ec);
  });
  // Creates missing parent folders too, and an existing folder is not an error.
  RegisterClassFunc(*g, dir, u"CreateDirectory(Path: string)",
                    [](String f) { std::filesystem::create_directories(P(f)); });
  // Without Recursive, a folder that still has content throws.
  RegisterClassFunc(*g, dir, u"Delete(Path: string; Recursive: boolean = false)",
                    [](String f, bool recursive) {
                      if (recursive)
                        std::filesystem::remove_all(P(f));
                      else
                        std::filesystem::remove(P(f));
                    });
  RegisterClassFunc(*g, dir,
                    u"GetFiles(Path: string; SearchPattern: string = '*'): array of string",
                    [](String f, String mask) { return Texts(List(f, mask, false)); });
  RegisterClassFunc(*g, dir,
                    u"GetDirectories(Path: string; SearchPattern: string = '*'): array of string",
                    [](String f, String mask) { return Texts(List(f, mask, true)); });
  RegisterClassFunc(*g, dir, u"GetCurrentDirectory(): string",
                    [] { return S(std::filesystem::current_path()); });

  // TPath: the text functions are open to every program.
  TScriptClass* path = staticClass(u"TPath");
  // An absolute second path replaces the first: "a" and "/b" give "/b".
  RegisterClassFunc(*g, path, u"Combine(Path1, Path2: string): string",
                    [](String a, String b) { return S(P(a) / P(b)); });
  // The dot is part of the result and the last one counts: "a.tar.gz" gives ".gz", and
  // GetFileNameWithoutExtension gives "a.tar".
  RegisterClassFunc(*g, path, u"GetExtension(FileName: string): string",
                    [](String f) { return S(P(f).extension()); });
  RegisterClassFunc(*g, path, u"GetFileName(FileName: string): string",
                    [](String f) { return S(P(f).filename()); });
  RegisterClassFunc(*g, path, u"GetFileNameWithoutExtension(FileName: string): string",
                    [](String f) { return S(P(f).stem()); });
  RegisterClassFunc(*g, path, u"GetDirectoryName(FileName: string): string",
                    [](String f) { return S(P(f).parent_path()); });
  RegisterClassFunc(*g, path, u"ChangeExtension(Path, Extension: string): string",
                    [](String f, String e) {
                      std::filesystem::path p = P(f);
                      // The dot is optional for the caller: "a.txt" with "md" or ".md" gives
                      // "a.md". An empty extension removes the old one.
                      if (!e.empty() && e[0] != u'.') e = u"." + e;
                      return S(p.replace_extension(P(e)));
                    });
  RegisterClassFunc(*g, path, u"HasExtension(Path: string): boolean",
                    [](String f) { return P(f).has_extension(); });
  RegisterClassFunc(*g, path, u"IsPathRooted(Path: string): boolean",
                    [](String f) { return P(f).is_absolute(); });
  // This and GetHomePath tell about the machine rather than transform text, so the flag is set on
  // the function itself.
  RegisterClassFunc(*g, path, u"GetTempPath(): string", [] {
    return S(std::filesystem::temp_directory_path());
  })->NeedsTrust = true;
  RegisterClassFunc(*g, path, u"GetHomePath(): string", [] {
    const char* home = std::getenv("HOME");
    // An unset HOME gives an empty string; building a string from the null pointer would be
    // undefined.
    return Utf8ToString(home ? home : "");
  })->NeedsTrust = true;
}

}  // namespace ht
