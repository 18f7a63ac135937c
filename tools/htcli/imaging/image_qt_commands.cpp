// Image commands of the Qt binding: what the Qt image shows of a GIF, and the
// image converter's decoders and encoders, so that ImageMagick and Pillow can
// judge them from files.
#include <QImage>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "canvas/document_converter.h"
#include "canvas/pixel_buffer.h"
#include "command.h"
#include "core/base/string.h"
#include "core/html/html_parser.h"
#include "platform/qt/qt_drawing_objects.h"
#include "qt_app.h"
#include "reports/document/report_elements.h"

// Lets image decoders, encoders and the HTML renderer be tried from the command line, with their
// results written to files. Each command returns 2 on a wrong argument count, calls EnsureQtApp
// before it uses an image class, and does its work in a try block that turns an exception into a
// message on stderr and the result 1. The commands after the first get their converter from
// THtDocumentConverter::ImageConverter, test it for null and write their files through WriteBytes.
HTCLI_NAMED_COMMAND(qt_gif_frame, "qt-gif-frame", "FILE N OUT.png",
                    "load FILE as the Qt canvas's image, advance its animation to frame N (from "
                    "0) and write the picture it shows as PNG") {
  if (args.size() != 3) return 2;
  try {
    htcli::EnsureQtApp();
    const std::string bytes = htcli::ReadFileBytes(args[0]);
    ht::THtImageFMX img;
    img.SetData(ht::TBytes(bytes.begin(), bytes.end()), false);
    if (!img.IsLoaded()) {
      std::cerr << "cannot decode " << args[0] << "\n";
      return 1;
    }
    // stoi throws if N doesn't start with a number; the handler below reports that.
    const int n = std::stoi(args[1]);
    // One call per frame, so N = 3 takes three calls from the first picture. SyncFrame follows
    // before the shown frame is asked for.
    for (int i = 0; i < n; ++i) img.NextFrame(1 << 24);
    img.SyncFrame();
    // Catches an N that the animation doesn't have: in a GIF of three frames no shown frame can
    // equal 5, and without this test another picture would be saved under that number.
    if (img.ShownFrame() != n) {
      std::cerr << "no frame " << n << "\n";
      return 1;
    }
    // ARGB32 holds colours that are not multiplied by alpha, which is also how PNG stores them.
    if (!img.Bitmap()
             .convertToFormat(QImage::Format_ARGB32)
             .save(QString::fromStdString(args[2]), "PNG")) {
      std::cerr << "cannot write " << args[2] << "\n";
      return 1;
    }
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  return 0;
}

namespace {

// Replaces an existing file. Binary mode keeps line-feed bytes unchanged on Windows. If the file
// can't be opened, the stream is already in a failed state, the write does nothing and the result
// is false.
bool WriteBytes(const std::string& Path, const ht::TBytes& B) {
  std::ofstream out(Path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(B.data()), std::streamsize(B.size()));
  return bool(out);
}

}  // namespace

HTCLI_NAMED_COMMAND(image_decode, "image-decode", "FILE OUT.png",
                    "decode a JPEG, PNG, GIF (first frame) or TIFF through the image converter "
                    "and write the pixels as PNG; a TIFF's further pages go to OUT-2.png, "
                    "OUT-3.png, ... Prints the buffer's width, height and bits per pixel (for a "
                    "TIFF the page count)") {
  if (args.size() != 2) return 2;
  try {
    htcli::EnsureQtApp();
    auto conv = ht::THtDocumentConverter::ImageConverter();
    if (!conv) {
      std::cerr << "no image converter\n";
      return 1;
    }
    const std::string bytes = htcli::ReadFileBytes(args[0]);
    const ht::TBytes data(bytes.begin(), bytes.end());
    // The format is taken from the data, so a wrong file extension doesn't matter.
    const int32_t format = ht::DetectImageFormat(data.data(), data.size());
    // A TIFF may hold several pages and has its own decoder call, which fills a list and an error
    // text. The pages are written as they come, without EncodePNG, and the branch returns before
    // the single-image code.
    if (format == ht::ifTIFF) {
      ht::TBytesArray pages;
      ht::String error;
      if (!conv->DecodeTiff(bytes, pages, &error)) {
        std::cerr << "cannot decode " << args[0] << ": " << ht::StringToUtf8(error) << "\n";
        return 1;
      }
      std::string stem = args[1];
      // "out.png" gives the stem "out" and a second page "out-2.png". A name without that ending
      // is kept whole as the stem, and so is a bare ".png".
      if (stem.size() > 4 && stem.substr(stem.size() - 4) == ".png") stem.resize(stem.size() - 4);
      // The first page goes to OUT exactly as given; page i + 1 gets its number in the name. The
      // first failed write ends the command, and pages already written stay.
      for (size_t i = 0; i < pages.size(); ++i)
        if (!WriteBytes(i == 0 ? args[1] : stem + "-" + std::to_string(i + 1) + ".png", pages[i]))
          return 1;
      std::cout << "pages " << pages.size() << "\n";
      return 0;
    }
    std::unique_ptr<ht::THtBitmapData> bmp;
    bool ok = false;
    if (format == ht::ifJPEG)
      ok = conv->DecodeJPEG(data, bmp);
    else if (format == ht::ifPNG)
      ok = conv->DecodePNG(data, bmp);
    else if (format == ht::ifGIF)
      ok = conv->DecodeGIF(data, bmp);
    // A format without a decoder call above leaves ok false, so it ends here just like damaged
    // data.
    if (!ok || !bmp) {
      std::cerr << "cannot decode " << args[0] << "\n";
      return 1;
    }
    std::cout << bmp->Width() << " " << bmp->Height() << " " << bmp->PixelBits() << "\n";
    ht::TBytes png;
    // EncodePNG must succeed before WriteBytes runs, so a failed encoding doesn't touch OUT.
    if (!conv->EncodePNG(*bmp, png) || !WriteBytes(args[1], png)) {
      std::cerr << "cannot write " << args[1] << "\n";
      return 1;
    }
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  return 0;
}

HTCLI_NAMED_COMMAND(image_encode, "image-encode", "IN.png OUT.png|OUT.jpg",
                    "decode a PNG through the image converter and encode the pixels again as "
                    "PNG or JPEG (by OUT's extension)") {
  if (args.size() != 2) return 2;
  try {
    htcli::EnsureQtApp();
    auto conv = ht::THtDocumentConverter::ImageConverter();
    const std::string bytes = htcli::ReadFileBytes(args[0]);
    std::unique_ptr<ht::THtBitmapData> bmp;
    // The order matters: a null converter ends the test before DecodePNG is called on it, and bmp
    // is used only after a successful decode.
    if (!conv || !conv->DecodePNG(ht::TBytes(bytes.begin(), bytes.end()), bmp)) {
      std::cerr << "cannot decode " << args[0] << "\n";
      return 1;
    }
    // Only a name ending in lower-case ".jpg" selects JPEG; ".jpeg" and ".JPG" give PNG.
    const bool jpeg = args[1].size() > 4 && args[1].substr(args[1].size() - 4) == ".jpg";
    ht::TBytes out;
    if (!(jpeg ? conv->EncodeJPEG(*bmp, out) : conv->EncodePNG(*bmp, out)) ||
        !WriteBytes(args[1], out)) {
      std::cerr << "cannot encode " << args[1] << "\n";
      return 1;
    }
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  return 0;
}

HTCLI_NAMED_COMMAND(html_to_png, "html-to-png", "FILE OUT.png [MAXW MAXH]",
                    "render the first printed page of the HTML file (its report elements, "
                    "barcode and qrcode, drawn as SVG first, as a label prints) through the image "
                    "converter's HTMLtoPNG, fitted into MAXW x MAXH pixels (0: no limit), and "
                    "write the PNG; prints its width and height") {
  if (args.size() != 2 && args.size() != 4) return 2;
  int32_t maxW = 0, maxH = 0;
  if (args.size() == 4) {
    char* end1 = nullptr;
    char* end2 = nullptr;
    const long w = std::strtol(args[2].c_str(), &end1, 10);
    const long h = std::strtol(args[3].c_str(), &end2, 10);
    // Anything left at the end pointers rejects input such as "300px". Empty arguments need their
    // own test, because strtol then stops at once on the terminating zero and looks successful.
    // The range is tested on the long, before the narrowing to int32_t, and strtol's limit value
    // for a number too large fails it too.
    if (args[2].empty() || args[3].empty() || *end1 || *end2 || w < 0 || h < 0 || w > 1000000 ||
        h > 1000000) {
      std::cerr << "html-to-png: MAXW and MAXH must be whole numbers from 0 to 1000000\n";
      return 2;
    }
    maxW = int32_t(w);
    maxH = int32_t(h);
  }
  try {
    htcli::EnsureQtApp();
    auto conv = ht::THtDocumentConverter::ImageConverter();
    if (!conv) {
      std::cerr << "no image converter\n";
      return 1;
    }
    ht::THtmlEncoding encoding = ht::THtmlEncoding::heDefault;
    uint32_t codepage = 0;
    // The bytes must be decoded to text first, and the report elements replaced by drawn markup
    // next, since the converter gets plain HTML.
    const ht::String html = ht::ReportElementsToHtml(
        ht::DecodeHtmlBytes(htcli::ReadFileBytes(args[0]), encoding, codepage));
    ht::TBytes png;
    if (!conv->HTMLtoPNG(nullptr, html, maxW, maxH, 0, 0, {}, png, false)) {
      std::cerr << "html-to-png: no picture of " << args[0] << "\n";
      return 1;
    }
    // The size is read back from the finished PNG because MAXW and MAXH are only limits, and 0
    // sets none. Data that Qt can't read would give a null image and print "0 0".
    const QImage img = QImage::fromData(png.data(), int(png.size()), "PNG");
    std::cout << img.width() << " " << img.height() << "\n";
    if (!WriteBytes(args[1], png)) {
      std::cerr << "cannot write " << args[1] << "\n";
      return 1;
    }
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  return 0;
}
