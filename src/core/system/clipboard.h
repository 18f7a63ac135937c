// The system clipboard for HTML, text, RTF, MathML, metafiles and encoded images.
//
// THtClipboard has class-level operations only. They go through the clipboard
// backend that the platform layer installs at start-up (the Qt layer installs one
// over QClipboard); without one, the Has operations answer false and the Get and
// Set operations raise EHtClipboardError.
//
// Content is exchanged by MIME type:
//   HTML      "text/html"               the HTML as UTF-8
//   text      "text/plain"              UTF-8
//   RTF       "text/rtf" ("application/rtf" is read too)
//   MathML    "application/mathml+xml"
//   metafiles "image/emf" / "image/x-emf", then "image/wmf" / "image/x-wmf"
//   images    "image/jpeg", "image/png", "image/gif", "image/bmp"
//
// The Windows "HTML Format" block (a header with byte offsets, then the fragment)
// is what GetHTML hands back, so that callers take the fragment out the same way
// whatever the platform: BuildHTMLFormat makes it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/exception.h"
#include "core/base/string.h"

namespace ht {

class THtEncodedImage;

// The clipboard could not be reached or refused the operation.
HT_DECLARE_EXCEPTION(EHtClipboardError, Exception);

// One format of clipboard content: a MIME type and its bytes.
struct THtClipboardItem {
  std::string Format;
  std::string Data;
};

// What the platform provides. Text under "text/plain" is UTF-8 both ways.
// Failures are raised as EHtClipboardError.
class THtClipboardBackend {
 public:
  virtual ~THtClipboardBackend() = default;
  virtual bool HasFormat(std::string_view format) = 0;
  // The bytes under format; nullopt when the clipboard does not offer it.
  virtual std::optional<std::string> GetFormat(std::string_view format) = 0;
  // Places the items. With replace the previous content goes first; otherwise the
  // items are added to what the clipboard holds (an item replaces the same format).
  virtual void SetFormats(const std::vector<THtClipboardItem>& items, bool replace) = 0;
};

class THtClipboard {
 public:
  THtClipboard() = delete;

  // Installs the platform's clipboard (null removes it). Done once at start-up.
  static void SetBackend(std::shared_ptr<THtClipboardBackend> backend);
  static std::shared_ptr<THtClipboardBackend> Backend();

  static bool HasHTML();
  static bool HasRTF();
  static bool HasMathML();
  static bool HasText();
  // A metafile (enhanced or old-style) is available.
  static bool HasEMF();
  // A bitmap, PNG, JPEG or GIF is available and RTF is not (RTF holders such as
  // word processors also offer a picture of the text).
  static bool HasImage();

  // The HTML as an "HTML Format" block (header lines included), empty when there
  // is none. A block placed by a Windows-style writer is returned as it is; plain
  // HTML is wrapped with BuildHTMLFormat and an empty address. The data is read up
  // to its first zero character; a byte-order mark is honoured, otherwise UTF-8 is
  // taken when valid, else the ANSI code page.
  static String GetHTML();
  // The RTF data up to its first zero byte, one character per byte (RTF
  // carries its own code pages; a reader takes the units as bytes).
  static String GetRTF();
  // The MathML data up to its first zero byte, decoded from UTF-8.
  static String GetMathML();
  // The text up to its first zero character, empty when there is none.
  static String GetText();
  // The enhanced metafile's bytes, else the old-style metafile's bytes, else empty.
  static TBytes GetEMF();
  // The data of the first of JPEG, PNG and GIF on the clipboard, else empty.
  static TBytes GetImage();
  // The bitmap as a BMP file (a device-independent bitmap gets its 14-byte file
  // header, see DibToBmpFile); empty when there is none or it is malformed.
  static TBytes GetBitmap();

  // Replaces the clipboard's content by: the HTML (when not empty) and the Text
  // (when not empty; a CR LF is appended when the text holds a CR LF but does not
  // end with one). SourceURL has no place on a MIME clipboard; it goes into the
  // "HTML Format" block where the platform uses one (see BuildHTMLFormat).
  static void SetHTML(StringView HTML, StringView Text, StringView SourceURL);
  // Adds the image's encoded data under its type (JPEG, PNG, GIF; BMP files as
  // "image/bmp"); other kinds and an empty image place nothing. The clipboard is
  // not emptied first.
  static void SetImage(const THtEncodedImage& Image);

  // The "HTML Format" block for HTML with the source address SourceURL (URL-encoded
  // with HtEncodeUrl), without a terminating zero:
  //   Version:0.9 / StartHTML:-1 / EndHTML:-1 / StartFragment:nnnnnn /
  //   EndFragment:nnnnnn / SourceURL:address / <!--StartFragment--> / fragment /
  //   <!--EndFragment-->
  // lines joined by CR LF. StartFragment is the byte offset of the fragment's first
  // byte (115 + address length), EndFragment the offset of "<!--EndFragment-->".
  // Offsets are six zero-padded digits; when a block reaches a million bytes both
  // fields get as many digits as the larger offset needs, so the offsets stay true.
  static std::string BuildHTMLFormat(StringView HTML, StringView SourceURL);
};

// A device-independent bitmap (info header, colour masks or colour table, pixel
// rows) as a BMP file: the 14-byte file header ("BM", file size, two zero words,
// offset of the pixel rows) followed by the bitmap unchanged. Empty when the
// header is not one of the known sizes (12, 40, 52, 56, 108, 124) or the data is
// shorter than its header, masks and colour table.
TBytes DibToBmpFile(std::string_view dib);

}  // namespace ht
