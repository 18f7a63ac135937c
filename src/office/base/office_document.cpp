/*
 * Gives the document readers their common frame: loading from a file, bytes or a stream, output as
 * HTML, text, PNG or a saved file, and a registry of reader classes by name. The load methods set
 * the source, run Parse and then check the size of the text gathered in builder_; the output
 * methods read from builder_, so they come after loading. The static Convert methods do the whole
 * sequence on a temporary document. The source can be needed after Parse, because a compound
 * file's streams are read on demand.
 */
#include "office/base/office_document.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "core/base/geometry.h"
#include "core/base/math.h"
#include "core/html/html_node.h"
#include "core/io/files.h"
#include "office/base/compound_file.h"

namespace ht {

HT_DECLARE_EXCEPTION(EInvalidCast, Exception);

// TPictImage::PICTtoSVG (office/images/pict_image.h, which builds on this unit).
String PICTBytestoSVG(const TBytes& Bytes, const TRectF& Rect, StringView Style, bool TextOnly);

// --- TOfficeObject ------------------------------------------------------------------

String TOfficeObject::AsText(const THtTextCallback&) {
  return THtmlNode::HTMLtoText(AsHTML());
}

// Works only on an object that is itself a document; a part of one raises EInvalidCast.
THtOfficeDocument* TOfficeObject::Document() {
  auto* doc = dynamic_cast<THtOfficeDocument*>(this);
  if (!doc) throw EInvalidCast(u"Invalid class typecast");
  return doc;
}

// Names the paper whose size in pixels at 96 dpi lies within 2 pixels on both sides, or else
// writes the size itself. A4 is 794 by 1123 pixels, so 793 by 1122 gives "A4 portrait" and 1122 by
// 793 "A4 landscape"; 500 by 500 gives "500px 500px".
String TOfficeObject::PageSizetoCSS(float AWidth, float AHeight) {
  struct Paper {
    const char16_t* Name;
    int W, H;
  };
  static constexpr Paper kPapers[] = {
      {u"A5", 148, 210},       {u"A4", 210, 297},   {u"A3", 297, 420},     {u"A2", 420, 594},
      {u"B5", 176, 250},       {u"B4", 250, 353},   {u"letter", 216, 279}, {u"legal", 216, 356},
      {u"ledger", 279, 432},   {u"9x11", 229, 279}, {u"10x11", 254, 279},  {u"folio", 216, 330},
      {u"executive", 184, 267}};
  auto px = [](int mm) { return double(RoundHalfEven(mm / 25.4 * 96)); };
  auto near = [](double a, double b) { return std::abs(a - b) <= 2.0; };
  for (const Paper& p : kPapers) {
    const double w = px(p.W), h = px(p.H);
    if (near(AWidth, w) && near(AHeight, h)) return String(p.Name) + u" portrait";
    if (near(AWidth, h) && near(AHeight, w)) return String(p.Name) + u" landscape";
  }
  return IntToStr(RoundHalfEven(AWidth)) + u"px " + IntToStr(RoundHalfEven(AHeight)) + u"px";
}

// --- THtOfficeDocument -------------------------------------------------------------

THtOfficeDocument::THtOfficeDocument() : builder_(std::make_unique<TFastString>(1048576)) {}

THtOfficeDocument::~THtOfficeDocument() = default;

// Turning the mode off again does not bring LoadImages and LoadFonts back; the caller has to set
// them.
void THtOfficeDocument::SetTextOnly(bool Value) {
  textOnly_ = Value;
  if (Value) {
    LoadImages = false;
    LoadFonts = false;
  }
}

String THtOfficeDocument::AsHTML() {
  return builder_ ? builder_->AsString() : String();
}

String THtOfficeDocument::AsText(const THtTextCallback&) {
  const bool images = LoadImages, embed = EmbedImages, fonts = EmbedFonts;
  // Puts the three flags back on every way out, an exception included, and only after the returned
  // text has been built.
  struct Restore {
    THtOfficeDocument* D;
    bool I, E, F;
    ~Restore() {
      D->LoadImages = I;
      D->EmbedImages = E;
      D->EmbedFonts = F;
    }
  } restore{this, images, embed, fonts};
  LoadImages = EmbedImages = EmbedFonts = false;
  return THtmlNode::HTMLtoText(AsHTML());
}

// Without an image converter Data and Ext stay as they are.
void THtOfficeDocument::MakeTransparent(TBytes& Data, String& Ext, uint32_t TransparentColor) {
  if (auto conv = THtDocumentConverter::ImageConverter())
    conv->MakeTransparent(this, Data, Ext, TransparentColor);
}

// The answer for a class without parts of its own. A caller should ask PartCount first, as
// PageSize does.
TOfficeObject* THtOfficeDocument::Parts(int32_t) {
  const std::string_view name = ClassInfo().Name;
  throw EHtOfficeException(String(name.begin(), name.end()) + u" do not support parts");
}

namespace {

// Frees the document whatever happens in between.
std::unique_ptr<THtOfficeDocument> Instance(const TOfficeDocumentClass& Class,
                                            const THtPasswordRequestEvent& OnPasswordRequest) {
  std::unique_ptr<THtOfficeDocument> doc = Class.Create();
  // Set before the callers load, so that the handler is in place when Parse runs.
  doc->OnPasswordRequest = OnPasswordRequest;
  return doc;
}

}  // namespace

String THtOfficeDocument::ConvertFile(const TOfficeDocumentClass& Class, StringView AFileName,
                                      const THtPasswordRequestEvent& OnPasswordRequest) {
  auto doc = Instance(Class, OnPasswordRequest);
  doc->LoadfromFile(AFileName);
  return doc->FullHTML();
}

String THtOfficeDocument::ConvertStream(const TOfficeDocumentClass& Class, std::istream& Stream,
                                        const THtPasswordRequestEvent& OnPasswordRequest) {
  auto doc = Instance(Class, OnPasswordRequest);
  doc->LoadfromStream(Stream);
  return doc->FullHTML();
}

// The flags must be set before loading, since Parse runs inside it. Text-only mode also lifts the
// need for an image converter; a class that does not support it still needs one, even though its
// images and fonts are switched off.
String THtOfficeDocument::ConvertStreamtoText(const TOfficeDocumentClass& Class,
                                              std::istream& Stream,
                                              const THtPasswordRequestEvent& OnPasswordRequest,
                                              const THtTextCallback& OnText) {
  auto doc = Instance(Class, OnPasswordRequest);
  if (Class.SupportsTextOnly) doc->SetTextOnly(true);
  doc->LoadImages = false;
  doc->LoadFonts = false;
  doc->LoadfromStream(Stream);
  return doc->AsText(OnText);
}

void THtOfficeDocument::CheckImageConverter() const {
  if (!textOnly_ && !THtDocumentConverter::ImageConverter())
    throw Exception(u"Please add htimage or fmx.htimage to uses list");
}

// Measures the stream and returns it to where it stood, so that Parse starts at the caller's
// position. The size counts from the stream's beginning, not from that position.
void THtOfficeDocument::SetSource(std::istream* Stream, bool CallerOwns) {
  source_ = Stream;
  CallerOwnsSource = CallerOwns;
  // A stream left in a failed state would report position -1.
  Stream->clear();
  const auto pos = Stream->tellg();
  Stream->seekg(0, std::ios::end);
  sourceSize_ = int64_t(Stream->tellg());
  Stream->seekg(pos);
  if (sourceSize_ < 0) sourceSize_ = 0;
  // Starts the output allowance afresh for each load; AddUnpackedSize raises it from here.
  unpackedSize_ = sourceSize_;
}

void THtOfficeDocument::AddUnpackedSize(int64_t Bytes) {
  // Zero and negative counts change nothing, and the sum stops at MaxOutput.
  if (Bytes > 0) unpackedSize_ = std::min(unpackedSize_ + Bytes, MaxOutput);
}

int64_t THtOfficeDocument::OutputLimit() const {
  return std::min(MaxOutput, unpackedSize_ * OutputFactor + OutputAllowance);
}

// Compares the characters gathered in builder_ with the limit; exactly the limit still passes. The
// load methods call it after Parse, so it judges the finished text.
void THtOfficeDocument::CheckOutputLimit() const {
  const int64_t limit = OutputLimit();
  if (int64_t(builder_->TotalLength()) <= limit) return;
  throw EHtOfficeException(
      u"The converted document passes the output limit of " + IntToStr(limit) + u" characters (" +
      IntToStr(OutputFactor) + u" times the unpacked size of the file, " + IntToStr(unpackedSize_) +
      u" bytes, plus " + IntToStr(OutputAllowance) + u"; at most " + IntToStr(MaxOutput) + u")");
}

void THtOfficeDocument::LoadfromFile(StringView AFileName) {
  CheckImageConverter();
  FileName = String(AFileName);
  // Both separators count on every platform: "a\b/c.doc" gives "c.doc", and a name without either
  // is kept whole.
  const size_t slash = FileName.find_last_of(u"/\\");
  ShortName = slash == String::npos ? FileName : FileName.substr(slash + 1);
  auto file = std::make_unique<std::ifstream>();
  static thread_local char buffer[32768];
  file->rdbuf()->pubsetbuf(buffer, sizeof buffer);
  file->open(FileNameToPath(AFileName), std::ios::binary);
  if (!file->is_open())
    throw EFOpenError(u"Cannot open file \"" + FileName + u"\". No such file or directory");
  // Held in a member so that the file stays open after loading for data that is read later.
  ownedSource_ = std::move(file);
  SetSource(ownedSource_.get(), false);
  Parse();
  CheckOutputLimit();
}

void THtOfficeDocument::LoadfromBytes(const TBytes& Bytes) {
  // The stream works on its own copy, so the caller may free Bytes at once.
  ownedSource_ = std::make_unique<std::istringstream>(std::string(Bytes.begin(), Bytes.end()));
  SetSource(ownedSource_.get(), false);
  Parse();
  CheckOutputLimit();
}

// The caller keeps the stream and must leave it alive for as long as the document reads from it. A
// source owned since an earlier load is released first.
void THtOfficeDocument::LoadfromStream(std::istream& Stream) {
  CheckImageConverter();
  ownedSource_.reset();
  SetSource(&Stream, true);
  Parse();
  CheckOutputLimit();
}

// An image's address is its index in decimal: "12" asks for image 12. Nine digits at most keep the
// index below 2^31; an empty, longer or non-numeric address and an unknown image give empty data.
TBytes THtOfficeDocument::GetImageData(StringView URL) {
  if (URL.empty() || URL.size() > 9) return {};
  int32_t index = 0;
  for (char16_t c : URL) {
    if (c < u'0' || c > u'9') return {};
    index = index * 10 + (c - u'0');
  }
  const TOfficeImage* image = GetImage(index);
  return image ? image->Data : TBytes();
}

String THtOfficeDocument::FullHTML() {
  const String css = CSS();
  String body = AsHTML();
  if (css.empty()) return body;
  return u"<style>" + css + u"</style>" + body;
}

// Draws the first part, or the whole document when there are no parts. False means that no
// converter is installed or that the converter reported failure.
bool THtOfficeDocument::AsPNG(TBytes& Res, int32_t MaxWidth, int32_t MaxHeight) {
  auto conv = THtDocumentConverter::ImageConverter();
  if (!conv) return false;
  String html;
  int32_t pw = 0, ph = 0;
  const bool paged = ClassInfo().PagedMedia;
  if (PartCount() < 1) {
    html = FullHTML();
    if (paged) Parts(0);  // a paged reader without parts has no page to show
  } else {
    TOfficeObject* first = Parts(0);
    html = u"<style>" + CSS() + u"</style>" + first->AsHTML();
    if (paged) {
      // Only paged media pass on a page size; otherwise both values stay 0.
      pw = int32_t(RoundHalfEven(first->Width));
      ph = int32_t(RoundHalfEven(first->Height));
    }
  }
  return conv->HTMLtoPNG(
      this, html, MaxWidth, MaxHeight, pw, ph, [this](StringView URL) { return GetImageData(URL); },
      Res, paged);
}

// Writes UTF-16 with the low byte first and no byte order mark, whatever the machine's own order:
// "A" becomes 41 00 and U+20AC becomes AC 20.
void THtOfficeDocument::SavetoStream(std::ostream& Stream) {
  auto write = [&Stream](StringView s) {
    std::string bytes(s.size() * 2, '\0');
    for (size_t i = 0; i < s.size(); ++i) {
      bytes[2 * i] = char(s[i] & 0xFF);
      bytes[2 * i + 1] = char(s[i] >> 8);
    }
    Stream.write(bytes.data(), std::streamsize(bytes.size()));
  };
  const String css = CSS();
  if (!css.empty()) write(u"<style>" + css + u"</style>");
  if (builder_) write(builder_->AsString());
}

void THtOfficeDocument::SavetoFile(StringView AFileName) {
  std::ofstream out(FileNameToPath(AFileName), std::ios::binary | std::ios::trunc);
  if (!out.is_open()) throw EFCreateError(u"Cannot create file \"" + String(AFileName) + u"\"");
  SavetoStream(out);
}

int32_t THtOfficeDocument::PageCount() const {
  return const_cast<THtOfficeDocument*>(this)->PartCount();
}

// A page number outside the parts gets the document's own size, not an error.
void THtOfficeDocument::PageSize(int32_t Page, float& AWidth, float& AHeight) const {
  auto* self = const_cast<THtOfficeDocument*>(this);
  if (Page >= 0 && Page < self->PartCount()) {
    TOfficeObject* part = self->Parts(Page);
    AWidth = part->Width;
    AHeight = part->Height;
  } else {
    AWidth = Width;
    AHeight = Height;
  }
}

TBytes THtOfficeDocument::GetImage(StringView Name) const {
  return const_cast<THtOfficeDocument*>(this)->GetImageData(Name);
}

// Draws the preview picture stored in an embedded object. An object without that stream, a picture
// in another format or a missing image converter gives an empty string; damaged data raises an
// exception.
String THtOfficeDocument::OLEPresentationtoSVG(std::istream& Stream, int32_t AWidth,
                                               int32_t AHeight, StringView AStyle) {
  TCDFContainer cdf(Stream);
  // The name begins with the character U+0002; an octal escape takes three digits at most, so the
  // "O" stays a letter.
  auto pres = cdf.StreamByName(u"\002OlePres000");
  if (!pres) return {};
  // Reads a little-endian value and raises the error on a short read, so each field that follows
  // is known to be complete.
  auto u32 = [&pres]() {
    uint8_t b[4];
    pres->read(reinterpret_cast<char*>(b), 4);
    if (pres->gcount() != 4) throw EHtOfficeException(u"Office container file is corrupted");
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
  };
  uint32_t format = u32();
  // Either of these values is a marker, and the format itself follows it.
  if (format == 0xFFFFFFFE || format == 0xFFFFFFFF) format = u32();
  const uint32_t target = u32();
  if (target > 4) pres->seekg(target, std::ios::cur);
  pres->seekg(16, std::ios::cur);
  // Two fields are stepped over; reading them also proves that the stream reaches this far.
  u32();
  u32();
  const uint32_t size = u32();
  // The data cannot be longer than what is left of the stream.
  const auto here = pres->tellg();
  pres->seekg(0, std::ios::end);
  const int64_t left = int64_t(pres->tellg()) - int64_t(here);
  pres->seekg(here);
  // Checked before the buffer is made, so a false size cannot ask for up to 4 GB. A size equal to
  // what is left is fine.
  if (here < 0 || int64_t(size) > left)
    throw EHtOfficeException(u"Office container file is corrupted");
  TBytes data(size);
  pres->read(reinterpret_cast<char*>(data.data()), std::streamsize(size));
  if (format == 3 || format == 14) {
    auto conv = THtDocumentConverter::ImageConverter();
    if (!conv) return {};
    return conv->EMFtoSVG(this, data, AWidth, AHeight, AStyle, !LoadImages);
  }
  // "PICT" read big-endian (a writer that stored the four characters in reading
  // order gives the same tag read little-endian).
  if (format == 0x50494354u || format == 0x54434950u) {
    return PICTBytestoSVG(data, TRectF{0, 0, float(AWidth), float(AHeight)}, AStyle, !LoadImages);
  }
  return {};
}

// --- THtOfficeBinaryDocument --------------------------------------------------------

THtOfficeBinaryDocument::THtOfficeBinaryDocument() = default;
THtOfficeBinaryDocument::~THtOfficeBinaryDocument() = default;

// Opens the container at the source's current position. It keeps reading from the source
// afterwards, so the source has to outlive it.
void THtOfficeBinaryDocument::Parse() {
  container_ = std::make_unique<TCDFContainer>(*Source());
}

// --- class descriptors -------------------------------------------------------------

namespace {

// The lock and the map are function statics, created on first use, so classes can register during
// static initialisation whatever the order of the units.
std::mutex& ClassLock() {
  static std::mutex m;
  return m;
}
// std::less<> lets Find search with a string_view without building a string.
std::map<std::string, const TOfficeDocumentClass*, std::less<>>& Classes() {
  static std::map<std::string, const TOfficeDocumentClass*, std::less<>> m;
  return m;
}

}  // namespace

void RegisterDocumentClass(const TOfficeDocumentClass& Class) {
  std::lock_guard lock(ClassLock());
  // Only the address is stored, so the descriptor must live as long as lookups happen. A second
  // class of the same name replaces the first.
  Classes()[std::string(Class.Name)] = &Class;
}

const TOfficeDocumentClass* FindDocumentClass(std::string_view Name) {
  std::lock_guard lock(ClassLock());
  auto it = Classes().find(Name);
  return it == Classes().end() ? nullptr : it->second;
}

// Reads from the current position to the end measured by SetSource and leaves the stream there:
// size 100 at position 40 gives 60 bytes.
std::string THtOfficeDocument::RemainingSourceBytes() const {
  std::istream& in = *Source();
  // An earlier read that hit the end would otherwise make tellg fail; a position that is still
  // negative gives an empty result.
  in.clear();
  const int64_t pos = int64_t(in.tellg());
  const int64_t left = pos < 0 ? 0 : SourceSize() - pos;
  std::string bytes;
  if (left > 0) {
    bytes.resize(size_t(left));
    in.read(bytes.data(), std::streamsize(left));
    // Cuts the buffer to what really arrived when the source delivers less than its measured size.
    bytes.resize(size_t(in.gcount()));
  }
  return bytes;
}

}  // namespace ht
