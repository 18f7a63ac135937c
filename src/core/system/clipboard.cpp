/*
 * Moves HTML, RTF, MathML, plain text and pictures between the library and an installed backend
 * that handles bytes under MIME names. The Has queries answer false when there is no backend,
 * while reads and writes obtain it through Required, which raises. Each operation copies the
 * shared pointer under the lock and calls the backend after releasing it, so a backend replaced
 * meanwhile lives until the call ends. BuildHTMLFormat and DibToBmpFile add the headers that bare
 * HTML and bare bitmaps lack.
 */
#include "core/system/clipboard.h"

#include <mutex>

#include "core/encoding/codepage.h"
#include "core/encoding/text_input.h"
#include "core/encoding/url.h"
#include "core/system/encoded_image.h"

namespace ht {

namespace {

constexpr std::string_view kHTML = "text/html";
constexpr std::string_view kText = "text/plain";
constexpr std::string_view kRTF[] = {"text/rtf", "application/rtf"};
constexpr std::string_view kMathML = "application/mathml+xml";
constexpr std::string_view kEMF[] = {"image/emf", "image/x-emf"};
constexpr std::string_view kWMF[] = {"image/wmf", "image/x-wmf"};
constexpr std::string_view kJPEG = "image/jpeg";
constexpr std::string_view kPNG = "image/png";
constexpr std::string_view kGIF = "image/gif";
constexpr std::string_view kBMP = "image/bmp";

std::mutex& BackendLock() {
  static std::mutex m;
  return m;
}

// Callers must hold BackendLock while they use the reference.
std::shared_ptr<THtClipboardBackend>& BackendSlot() {
  static std::shared_ptr<THtClipboardBackend> b;
  return b;
}

// The backend for a Get or Set operation; raises when there is none.
std::shared_ptr<THtClipboardBackend> Required() {
  auto b = THtClipboard::Backend();
  if (!b) throw EHtClipboardError(u"The clipboard is not available");
  return b;
}

template <size_t N>
bool HasAny(THtClipboardBackend& b, const std::string_view (&formats)[N]) {
  for (auto f : formats)
    if (b.HasFormat(f)) return true;
  return false;
}

template <size_t N>
std::optional<std::string> GetFirst(THtClipboardBackend& b, const std::string_view (&formats)[N]) {
  // The first name that yields data wins, even when the data is empty; GetEMF therefore tests for
  // empty data before it turns to WMF.
  for (auto f : formats)
    if (auto d = b.GetFormat(f)) return d;
  return std::nullopt;
}

// The result points into the caller's string, which must outlive it. Without a zero the whole text
// stays.
std::string_view UpToZero(std::string_view s) {
  return s.substr(0, s.find('\0'));
}

String UpToZero(String s) {
  const size_t z = s.find(u'\0');
  if (z != String::npos) s.resize(z);
  return s;
}

TBytes ToBytes(std::string_view s) {
  return TBytes(s.begin(), s.end());
}

void PutLE16(TBytes& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void PutLE32(TBytes& out, uint32_t v) {
  PutLE16(out, v & 0xFFFF);
  PutLE16(out, v >> 16);
}

uint32_t GetLE16(std::string_view s, size_t at) {
  // The casts keep bytes of 0x80 and above from sign-extending. The caller must have checked that
  // s reaches past at + 1.
  return uint8_t(s[at]) | (uint32_t(uint8_t(s[at + 1])) << 8);
}

uint32_t GetLE32(std::string_view s, size_t at) {
  return GetLE16(s, at) | (GetLE16(s, at + 2) << 16);
}

std::string Digits(uint64_t v, size_t width) {
  std::string s = std::to_string(v);
  // Pads with leading zeros, so 115 at width 6 gives "000115"; a longer number is not cut.
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

}  // namespace

void THtClipboard::SetBackend(std::shared_ptr<THtClipboardBackend> backend) {
  std::lock_guard lock(BackendLock());
  BackendSlot() = std::move(backend);
}

std::shared_ptr<THtClipboardBackend> THtClipboard::Backend() {
  std::lock_guard lock(BackendLock());
  return BackendSlot();
}

bool THtClipboard::HasHTML() {
  auto b = Backend();
  return b && b->HasFormat(kHTML);
}

bool THtClipboard::HasRTF() {
  auto b = Backend();
  return b && HasAny(*b, kRTF);
}

bool THtClipboard::HasMathML() {
  auto b = Backend();
  return b && b->HasFormat(kMathML);
}

bool THtClipboard::HasText() {
  auto b = Backend();
  return b && b->HasFormat(kText);
}

bool THtClipboard::HasEMF() {
  auto b = Backend();
  return b && (HasAny(*b, kEMF) || HasAny(*b, kWMF));
}

bool THtClipboard::HasImage() {
  auto b = Backend();
  if (!b) return false;
  static constexpr std::string_view kImages[] = {kBMP, kPNG, kJPEG, kGIF};
  // RTF beside a picture makes the answer false, though GetImage would still return a PNG, JPEG or
  // GIF. A BMP alone gives true, and then GetBitmap is the one to call, as GetImage does not read
  // BMP.
  return HasAny(*b, kImages) && !HasAny(*b, kRTF);
}

String THtClipboard::GetHTML() {
  auto data = Required()->GetFormat(kHTML);
  if (!data) return String();
  String html = UpToZero(DecodeTextBytes(*data));
  // Text that starts with "Version:" already has the header. The offsets in an added header count
  // UTF-8 bytes, so they are not character positions in the returned String once non-ASCII
  // characters occur.
  if (html.empty() || html.starts_with(u"Version:")) return html;
  return Utf8ToString(BuildHTMLFormat(html, u""));
}

String THtClipboard::GetRTF() {
  auto data = GetFirst(*Required(), kRTF);
  if (!data) return String();
  // One character per byte: RTF names its own code pages.
  const std::string_view bytes = UpToZero(*data);
  String s(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) s[i] = Char(uint8_t(bytes[i]));
  return s;
}

String THtClipboard::GetMathML() {
  auto data = Required()->GetFormat(kMathML);
  return data ? Utf8ToString(UpToZero(*data)) : String();
}

String THtClipboard::GetText() {
  auto data = Required()->GetFormat(kText);
  return data ? UpToZero(Utf8ToString(*data)) : String();
}

TBytes THtClipboard::GetEMF() {
  auto b = Required();
  auto data = GetFirst(*b, kEMF);
  if (!data || data->empty()) data = GetFirst(*b, kWMF);
  return data ? ToBytes(*data) : TBytes();
}

TBytes THtClipboard::GetImage() {
  auto b = Required();
  static constexpr std::string_view kEncoded[] = {kJPEG, kPNG, kGIF};
  for (auto f : kEncoded)
    if (b->HasFormat(f)) {
      auto data = b->GetFormat(f);
      return data ? ToBytes(*data) : TBytes();
    }
  return TBytes();
}

TBytes THtClipboard::GetBitmap() {
  auto data = Required()->GetFormat(kBMP);
  if (!data || data->empty()) return TBytes();
  // A bare bitmap starts with its header size, and none of the sizes DibToBmpFile accepts begins
  // with the bytes "BM".
  if (data->starts_with("BM")) return ToBytes(*data);
  return DibToBmpFile(*data);
}

void THtClipboard::SetHTML(StringView HTML, StringView Text, StringView SourceURL) {
  (void)SourceURL;  // no place for it beside MIME "text/html"
  std::vector<THtClipboardItem> items;
  if (!HTML.empty()) items.push_back({std::string(kHTML), StringToUtf8(HTML)});
  if (!Text.empty()) {
    std::string text = StringToUtf8(Text);
    // Text with CRLF line breaks is given a final one if it lacks it; text without any CRLF stays
    // as it is.
    if (Text.find(u"\r\n") != StringView::npos && !Text.ends_with(u"\r\n")) text += "\r\n";
    items.push_back({std::string(kText), std::move(text)});
  }
  Required()->SetFormats(items, true);
}

void THtClipboard::SetImage(const THtEncodedImage& Image) {
  if (!Image.HasEncoded()) return;
  std::string_view format;
  switch (Image.ImageKind()) {
    case THtImageKind::ikJPEG:
      format = kJPEG;
      break;
    case THtImageKind::ikPNG:
      format = kPNG;
      break;
    case THtImageKind::ikGIF:
      format = kGIF;
      break;
    case THtImageKind::ikBMP:
      format = kBMP;
      break;
    default:
      // Other kinds leave the clipboard untouched and do not raise, as the backend is asked for
      // only after this.
      return;
  }
  Required()->SetFormats({{std::string(format), Image.Encoded()}}, false);
}

std::string THtClipboard::BuildHTMLFormat(StringView HTML, StringView SourceURL) {
  const std::string fragment = StringToUtf8(HTML);
  const std::string address = StringToUtf8(HtEncodeUrl(SourceURL));
  // The fixed text before the fragment is 103 bytes plus the address plus the two
  // offset fields; widen the fields only when six digits cannot hold the offsets.
  size_t width = 6;
  uint64_t start = 0, end = 0;
  for (uint64_t limit = 1000000;; limit *= 10, ++width) {
    // Both offsets count bytes from the start of the result. An 8-byte fragment without an address
    // gets start 103 + 0 + 12 = 115 and end 115 + 8 + 2 = 125, the 2 being the line break after
    // the fragment. An end of 1000000 needs a seventh digit, and the wider fields then move both
    // offsets by 2.
    start = 103 + address.size() + 2 * uint64_t(width);
    end = start + fragment.size() + 2;
    if (end < limit) break;
  }
  std::string out;
  out.reserve(end + 20);
  out += "Version:0.9\r\nStartHTML:-1\r\nEndHTML:-1\r\nStartFragment:";
  out += Digits(start, width);
  out += "\r\nEndFragment:";
  out += Digits(end, width);
  out += "\r\nSourceURL:";
  out += address;
  out += "\r\n<!--StartFragment-->\r\n";
  out += fragment;
  out += "\r\n<!--EndFragment-->";
  return out;
}

TBytes DibToBmpFile(std::string_view dib) {
  // Sixteen bytes cover the reads up to the bit count in either header layout; the fields after it
  // need the 40 tested below.
  if (dib.size() < 16) return TBytes();
  const uint32_t headerSize = GetLE32(dib, 0);
  uint64_t masks = 0, colours = 0, entry = 4;
  switch (headerSize) {
    case 12: {  // core header: 16-bit width/height, colour table of RGB triples
      const uint32_t bits = GetLE16(dib, 10);
      entry = 3;
      colours = bits <= 8 ? (uint64_t(1) << bits) : 0;
      break;
    }
    case 40:
    case 52:
    case 56:
    case 108:
    case 124: {
      if (dib.size() < 40) return TBytes();
      const uint32_t bits = GetLE16(dib, 14);
      const uint32_t compression = GetLE32(dib, 16);
      const uint32_t used = GetLE32(dib, 32);
      // Only the 40-byte header has its masks behind it; the larger ones hold them inside.
      if (headerSize == 40 && compression == 3) masks = 12;  // BI_BITFIELDS
      if (headerSize == 40 && compression == 6) masks = 16;  // BI_ALPHABITFIELDS
      colours = used ? used : (bits <= 8 ? (uint64_t(1) << bits) : 0);
      break;
    }
    default:
      return TBytes();
  }
  // Where the pixels start within dib: 8 bits per pixel with used 0 give 40 + 256 * 4 = 1064,
  // written below as 1078 with the 14 bytes of the file header. The 64-bit sum cannot wrap, so a
  // colour count too large for the data fails the size test.
  const uint64_t pixels = headerSize + masks + colours * entry;
  const uint64_t fileSize = 14 + uint64_t(dib.size());
  if (pixels > dib.size() || fileSize > 0xFFFFFFFFu) return TBytes();
  TBytes out;
  out.reserve(fileSize);
  out.push_back('B');
  out.push_back('M');
  PutLE32(out, uint32_t(fileSize));
  PutLE32(out, 0);
  PutLE32(out, uint32_t(14 + pixels));
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

}  // namespace ht
