/*
 * Keeps one process-wide registry of document converters, image decoders, a format qualifier and
 * an image converter, and uses it to turn files and streams into HTML or text. A conversion first
 * settles on a format name, from the extension, the caller or the qualifier's look at the content,
 * then fetches the converter for that name and hands it the document. Registry access goes through
 * one lock, but detection and conversion run after it is released. An unknown format or a missing
 * converter gives an empty string, not an error.
 */
#include "canvas/document_converter.h"

#include <unicode/uchar.h>

#include <fstream>
#include <mutex>

#include "canvas/pixel_buffer.h"
#include "core/base/exception.h"
#include "core/io/files.h"

namespace ht {

namespace {

struct TRegistry {
  // Recursive because foreign code runs while it is held, such as DocumentClass() in
  // UnRegisterConverter, and may call back into the registry on the same thread.
  std::recursive_mutex Lock;
  std::vector<THtDocumentConverterRec> Entries;
  std::vector<std::pair<String, THtImageDecodeProc>> Decoders;
  std::shared_ptr<IHtDocumentFormatQualifier> Qualifier;
  std::shared_ptr<IHtImageConverter> ImageConverter;
};

// The registry is built on first use, so code that registers during static initialization does not
// depend on the order of source files.
TRegistry& Reg() {
  static TRegistry r;
  return r;
}

char32_t NextCodePoint(StringView S, size_t& I) {
  const char32_t c = S[I++];
  if (c >= 0xD800 && c < 0xDC00 && I < S.size() && S[I] >= 0xDC00 && S[I] < 0xE000)
    return 0x10000 + ((c - 0xD800) << 10) + (S[I++] - 0xDC00);
  return c;
}

// The extension of a file name with its dot, or "".
String ExtractFileExt(StringView AFileName) {
  const size_t dot = AFileName.find_last_of(u'.');
  const size_t sep = AFileName.find_last_of(u"/\\");
  // A dot before the last separator belongs to a folder name, so "a.b/c" has no extension.
  if (dot == StringView::npos || (sep != StringView::npos && dot < sep)) return String();
  return String(AFileName.substr(dot));
}

}  // namespace

// Compares by simple case folding, one code point to one, so a letter never matches a sequence
// such as "ss". The text matches only if both sides run out together.
bool SameTextFolded(StringView A, StringView B) {
  size_t i = 0, k = 0;
  while (i < A.size() && k < B.size())
    if (u_foldCase(UChar32(NextCodePoint(A, i)), U_FOLD_CASE_DEFAULT) !=
        u_foldCase(UChar32(NextCodePoint(B, k)), U_FOLD_CASE_DEFAULT))
      return false;
  return i == A.size() && k == B.size();
}

void THtDocumentConverter::RegisterConverter(StringView AFileType, StringView AFileExt,
                                             StringView AName,
                                             std::shared_ptr<IHtDocumentConverter> AConverter) {
  auto& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.Lock);
  for (auto& e : r.Entries)
    if (e.FileType == AFileType) {
      // Registering a known type again swaps only the converter; the extension, name and position
      // of the entry stay.
      e.Converter = std::move(AConverter);
      return;
    }
  r.Entries.push_back({String(AFileType), String(AFileExt), String(AName), std::move(AConverter)});
}

// Removes only the first entry whose converter has this class; a converter registered under
// several types needs one call for each.
void THtDocumentConverter::UnRegisterConverter(std::string_view ADocumentClass) {
  auto& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.Lock);
  for (auto it = r.Entries.begin(); it != r.Entries.end(); ++it)
    if (it->Converter && it->Converter->DocumentClass() == ADocumentClass) {
      r.Entries.erase(it);
      return;
    }
}

void THtDocumentConverter::RegisterDecoder(StringView AFileType, THtImageDecodeProc AProc) {
  auto& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.Lock);
  const String key = UnicodeUpper(AFileType);
  for (auto& d : r.Decoders)
    if (SameTextFolded(d.first, key)) {
      d.second = std::move(AProc);
      return;
    }
  r.Decoders.emplace_back(key, std::move(AProc));
}

void THtDocumentConverter::RegisterFormatQualifier(
    std::shared_ptr<IHtDocumentFormatQualifier> AQualifier) {
  auto& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.Lock);
  r.Qualifier = std::move(AQualifier);
}

void THtDocumentConverter::RegisterImageConverter(std::shared_ptr<IHtImageConverter> AConverter) {
  auto& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.Lock);
  r.ImageConverter = std::move(AConverter);
}

void THtDocumentConverter::UnRegisterImageConverter() {
  RegisterImageConverter(nullptr);
}

// Converters already handed out live on through their shared pointers, and the registry can be
// filled again afterwards.
void THtDocumentConverter::Finalize() {
  auto& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.Lock);
  r.Entries.clear();
  r.Decoders.clear();
  r.Qualifier.reset();
  r.ImageConverter.reset();
}

// The caller gets a shared pointer of its own, so the converter outlives a later removal from the
// registry.
std::shared_ptr<IHtDocumentConverter> THtDocumentConverter::GetConverter(StringView AFileFormat) {
  auto& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.Lock);
  for (const auto& e : r.Entries)
    if (SameTextFolded(e.FileType, AFileFormat)) return e.Converter;
  return nullptr;
}

THtImageDecodeProc THtDocumentConverter::GetDecoder(StringView AFileType) {
  auto& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.Lock);
  for (const auto& d : r.Decoders)
    if (SameTextFolded(d.first, AFileType)) return d.second;
  return nullptr;
}

int32_t THtDocumentConverter::ConverterCount() {
  auto& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.Lock);
  return int32_t(r.Entries.size());
}

// Returns a copy, valid after the lock is gone. ConverterCount locks separately, so an index taken
// from it can be out of range by now if another thread removed an entry.
THtDocumentConverterRec THtDocumentConverter::Converters(int32_t Index) {
  auto& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.Lock);
  if (Index < 0 || size_t(Index) >= r.Entries.size())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return r.Entries[size_t(Index)];
}

String THtDocumentConverter::GetStreamFormat(std::istream& ADocument) {
  std::shared_ptr<IHtDocumentFormatQualifier> q;
  {
    auto& r = Reg();
    std::lock_guard<std::recursive_mutex> g(r.Lock);
    // Only the pointer is copied under the lock, so slow reading in DetectFormat does not hold up
    // other threads.
    q = r.Qualifier;
  }
  return q ? q->DetectFormat(ADocument) : String();
}

// A file that cannot be opened and a detector that throws both end as "", the same as an unknown
// format.
String THtDocumentConverter::GetFileFormat(StringView AFileName) {
  try {
    std::ifstream f(FileNameToPath(AFileName), std::ios::binary);
    if (!f) return String();
    return GetStreamFormat(f);
  } catch (...) {
    return String();
  }
}

std::shared_ptr<IHtImageConverter> THtDocumentConverter::ImageConverter() {
  auto& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.Lock);
  return r.ImageConverter;
}

namespace {

// Content detection answers "TXT" for any text after a byte-order mark; a file whose
// extension names a registered format (a marked CSV or Markdown file, as spreadsheet
// programs save them) is read as that format instead.
String PreferExtensionToPlainText(String Detected, StringView AFileName) {
  if (Detected != u"TXT") return Detected;
  const String ext = AsciiUpper(ExtractFileExt(AFileName));
  // For "data.csv" this gives "CSV" if such a converter is registered; otherwise "TXT" stands. The
  // size test rejects a name that ends in a bare dot.
  if (ext.size() > 1 && THtDocumentConverter::GetConverter(ext.substr(1))) return ext.substr(1);
  return Detected;
}

}  // namespace

String THtDocumentConverter::FiletoHTML(StringView AFileName) {
  const String ext = ExtractFileExt(AFileName);
  const String upper = AsciiUpper(ext);
  String type;
  // These extensions are taken at their word and the content is not examined.
  if (upper == u".EMF" || upper == u".WMF" || upper == u".HTML" || upper == u".TXT")
    type = upper.substr(1);
  else if (upper == u".HTM")
    type = u"HTML";
  else
    type = PreferExtensionToPlainText(GetFileFormat(AFileName), AFileName);
  // The extension is the last resort when detection finds nothing. Its letter case does not
  // matter, since GetConverter folds case.
  if (type.empty() && !ext.empty()) type = ext.substr(1);
  if (type.empty()) return String();
  auto c = GetConverter(type);
  return c ? c->ConvertFile(AFileName, nullptr) : String();
}

String THtDocumentConverter::StreamtoHTML(std::istream& AStream, StringView AFormat) {
  String format(AFormat);
  // Nothing here rewinds the stream between detection and conversion, so the converter receives it
  // at the position the qualifier left.
  if (format.empty()) format = GetStreamFormat(AStream);
  if (format.empty()) return String();
  auto c = GetConverter(format);
  return c ? c->ConvertStream(AStream, nullptr) : String();
}

String THtDocumentConverter::FiletoText(StringView AFileName, const THtTextCallback& AOnText) {
  const String upper = AsciiUpper(ExtractFileExt(AFileName));
  String type;
  for (const char16_t* known : {u".EMF", u".WMF", u".HTML", u".TXT", u".EPUB", u".PDF", u".FB2"})
    if (upper == known) type = upper.substr(1);
  // Unlike FiletoHTML, there is no fallback to the bare extension: if detection finds nothing, the
  // result is empty. A ".HTM" file also takes this path.
  if (type.empty()) type = PreferExtensionToPlainText(GetFileFormat(AFileName), AFileName);
  if (type.empty()) return String();
  auto c = GetConverter(type);
  if (!c) return String();
  // Opened anew, so the converter reads from the start whatever detection consumed.
  std::ifstream f(FileNameToPath(AFileName), std::ios::binary);
  if (!f) return String();
  return c->ConvertStreamtoText(f, nullptr, AOnText);
}

String THtDocumentConverter::StreamtoText(std::istream& AStream, const THtTextCallback& AOnText) {
  const String format = GetStreamFormat(AStream);
  if (format.empty()) return String();
  auto c = GetConverter(format);
  return c ? c->ConvertStreamtoText(AStream, nullptr, AOnText) : String();
}

// Declines all input; emptying Res keeps a bitmap from an earlier call from being taken for a
// result.
bool IHtImageConverter::DecodeJPEG(const TBytes&, std::unique_ptr<THtBitmapData>& Res) {
  Res.reset();
  return false;
}

bool IHtImageConverter::DecodePNG(const TBytes&, std::unique_ptr<THtBitmapData>& Res) {
  Res.reset();
  return false;
}

}  // namespace ht
