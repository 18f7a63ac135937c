/*
 * Turns an image stream into the bytes of a picture and writes the SVG element that shows it. The
 * constructor reads size, sample layout, filter and colour space from the dictionary; DataFor then
 * runs PrepareData, which calls Decode, ApplyMasks and the encoder in that order. Data changes
 * meaning on the way: it holds raw samples until Bitmap moves them into FBitmap, and the encoded
 * bytes at the end. WriteSVG embeds those bytes or writes a link name made from the object number
 * and fill colour.
 */
#include "pdf/content/pdf_images.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "canvas/document_converter.h"
#include "canvas/matrix.h"
#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/values/number_text.h"
#include "pdf/content/pdf_colorspace.h"
#include "pdf/content/pdf_interpreter.h"
#include "pdf/content/pdf_output.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_filters.h"
#include "pdf/syntax/pdf_objects.h"

namespace ht {

namespace {

TBytes ToBytes(const std::string& S) {
  return TBytes(S.begin(), S.end());
}

std::string FromBytes(const TBytes& B) {
  return std::string(B.begin(), B.end());
}

std::string NameText(TPDFObject* O) {
  O = ResolvePDFObject(O);
  if (auto* n = dynamic_cast<TPDFNameObject*>(O)) return n->Value;
  return {};
}

// The first two numbers of a Decode array say the samples run backwards.
bool DecodeInverted(TPDFDictionary* Dict) {
  // Only the first pair counts: [1 0] and [1 0 1 0 1 0] are inverted, while [0 1], a missing array
  // or a single number is not.
  auto* d = dynamic_cast<TPDFArray*>(Dict ? Dict->GetValue("Decode") : nullptr);
  if (d == nullptr || d->Count() < 2) return false;
  TPDFObject* a = d->Item(0);
  TPDFObject* b = d->Item(1);
  return a && b && a->GetNumber() > b->GetNumber();
}

}  // namespace

String PDFImageMediaType(const std::string& B) {
  // Reads past the end give 0, so empty or very short data matches no signature and falls through
  // to the last return.
  auto at = [&](size_t i) { return i < B.size() ? uint8_t(B[i]) : uint8_t(0); };
  if (at(0) == 0xFF && at(1) == 0xD8) return u"image/jpeg";
  if (at(0) == 0x89 && at(1) == 'P' && at(2) == 'N' && at(3) == 'G') return u"image/png";
  // JPEG 2000 comes either as a bare codestream, which starts with FF 4F FF 51, or in a file whose
  // signature follows a four-byte length. The size test comes first because compare throws when
  // its start lies past the end.
  if ((at(0) == 0xFF && at(1) == 0x4F && at(2) == 0xFF && at(3) == 0x51) ||
      (B.size() >= 12 && B.compare(4, 8, "jP  \r\n\x87\n") == 0))
    return u"image/jp2";
  return u"image/bitmap";
}

TPDFImage::TPDFImage(TPDFStreamObject* AStream, TPDFDictionary* AResources)
    : Stream(AStream), Resources(AResources) {
  // Without a dictionary the size stays 0, so SizeAllowed refuses the image and nothing is
  // decoded.
  TPDFDictionary* dict = Stream->Dictionary.get();
  if (dict == nullptr) return;
  Width = std::max(dict->GetInt("Width", 0), 0);
  Height = std::max(dict->GetInt("Height", 0), 0);
  BitsPerComponent = dict->GetInt("BitsPerComponent", 8);
  Stencil = dict->GetString("ImageMask") == "true";
  TPDFObject* parms = dict->GetValue("DecodeParms");
  if (auto* a = dynamic_cast<TPDFArray*>(parms)) parms = a->Count() ? a->Item(0) : nullptr;
  if (auto* p = dynamic_cast<TPDFDictionary*>(parms)) {
    Components = p->GetInt("Colors", 0);
    // A depth given in the decode parameters replaces the one from the image dictionary.
    BitsPerComponent = p->GetInt("BitsPerComponent", BitsPerComponent);
  }
  // A depth of 0 is let through on purpose: Bitmap then works it out from the length of the data.
  if (BitsPerComponent < 0 || BitsPerComponent > 16) BitsPerComponent = 8;
  TPDFObject* filter = ResolvePDFObject(dict->GetValue("Filter"));
  // The last filter of a chain decides how the samples are decoded: [/ASCII85Decode /DCTDecode]
  // gives DCTDecode. An empty array gives an empty name, which Decode treats as plain samples.
  if (auto* a = dynamic_cast<TPDFArray*>(filter))
    FilterName = a->Count() ? NameText(a->Item(a->Count() - 1)) : std::string();
  else
    FilterName = NameText(filter);
  TPDFObject* cs = ResolvePDFObject(dict->GetValue("ColorSpace"));
  TPDFDocument* doc = Stream->Document;
  if (cs != nullptr) {
    // A name is looked up in the resources first, so an entry there wins over a device space of
    // the same name; a name not found there is kept as it is.
    if (auto* n = dynamic_cast<TPDFNameObject*>(cs); n && Resources) {
      if (auto* spaces = dynamic_cast<TPDFDictionary*>(Resources->GetValue("ColorSpace")))
        if (TPDFObject* named = ResolvePDFObject(spaces->GetValue(n->Value))) cs = named;
    }
    const std::string name = NameText(cs);
    // The inline abbreviations of the device spaces name the device spaces.
    if (name == "G")
      ColorSpace = CreatePDFColorSpace(doc, nullptr, 2);
    else if (name == "CMYK")
      ColorSpace = CreatePDFColorSpace(doc, nullptr, 3);
    else
      ColorSpace = CreatePDFColorSpace(doc, cs, 0);
    if (auto* a = dynamic_cast<TPDFArray*>(cs)) {
      const std::string family = a->Count() ? NameText(a->Item(0)) : std::string();
      IndexedSpace = family == "Indexed" || family == "I";
    }
    Components = ColorSpace->InComponentCount();
  } else if (BitsPerComponent == 1 || BitsPerComponent == 4 || Stencil) {
    // With no colour space, stencils and 1- or 4-bit samples count as one gray component; the
    // other depths count as three components, so a 10 x 10 image of 8 bits needs 300 bytes.
    ColorSpace = CreatePDFColorSpace(doc, nullptr, 2);
    Components = 1;
  } else {
    ColorSpace = CreatePDFColorSpace(doc, nullptr, 1);
    Components = 3;
  }
  // This comes last so that a stencil is one bit per pixel whatever depth or colour space the
  // dictionary names.
  if (Stencil) {
    BitsPerComponent = 1;
    Components = 1;
  }
}

TPDFImage::~TPDFImage() = default;

bool TPDFImage::SizeAllowed() const {
  return Width > 0 && Height > 0 && ImageSizeAllowed(Width, Height, THtBitmapData::MaxPixels);
}

bool TPDFImage::HasMask() const {
  TPDFDictionary* d = Stream->Dictionary.get();
  return d && (d->HasKey("Mask") || d->HasKey("SMask"));
}

// Takes the samples out of Data, so they are not held twice. When the layout can't be used the
// result is an empty bitmap, which is kept and returned again until FBitmap is reset; callers must
// test Bytes() for empty.
THtBitmapData& TPDFImage::Bitmap() {
  if (FBitmap) return *FBitmap;
  FBitmap = std::make_unique<THtBitmapData>();
  if (Width <= 0 || Height <= 0 || Components <= 0 || !SizeAllowed() || Data.empty())
    return *FBitmap;
  int64_t bpc = BitsPerComponent;
  // The divisor can't be 0 after the checks above. Example: 100 x 50 pixels with 3 components and
  // 15000 bytes give 15000 * 8 / 15000 = 8 bits.
  if (bpc == 0)
    bpc = int64_t(Data.size()) * 8 / (int64_t(Width) * Height * Components);
  int64_t bits = bpc * Components;
  if (bits <= 0 || bits > 48) return *FBitmap;
  // Each row is padded to a whole byte: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
  const int64_t row = (int64_t(Width) * bits + 7) / 8;
  const int64_t need = row * Height;
  if (need > (int64_t(1) << 31)) return *FBitmap;
  std::string d = std::move(Data);
  Data.clear();
  // Short data reads as 0 beyond its end; longer data is cut.
  d.resize(size_t(need), '\0');
  // Two- and four-bit samples (and 16-bit gray) become bytes: levels are spread
  // over 0..255, palette indexes kept.
  if (bits == 2 || bits == 4 || (bits == 16 && Components == 1)) {
    std::vector<uint8_t> out(size_t(Width) * size_t(Height));
    const int32_t maxv = (1 << bpc) - 1;
    for (int32_t y = 0; y < Height; ++y) {
      const uint8_t* s = reinterpret_cast<const uint8_t*>(d.data()) + size_t(y) * size_t(row);
      uint8_t* o = out.data() + size_t(y) * size_t(Width);
      for (int32_t x = 0; x < Width; ++x) {
        uint32_t v;
        if (bits == 16) {
          // 16-bit samples are stored high byte first, so the even byte alone gives the 8-bit
          // level.
          v = s[2 * x];
        } else {
          const int64_t bit = int64_t(x) * bpc;
          // Samples fill a byte from its high end. For 2-bit sample 5, bit is 10, so byte 1 is
          // shifted right by 8 - 2 - 2 = 4. A level of 2 then becomes 2 * 255 / 3 = 170, but a
          // palette index stays 2, since scaling would make it point at another entry.
          v = (s[bit / 8] >> (8 - bpc - bit % 8)) & uint32_t(maxv);
          if (!IndexedSpace) v = v * 255 / uint32_t(maxv);
        }
        o[x] = uint8_t(v);
      }
    }
    FBitmap->SetData(std::move(out), Width, Height, 8);
    return *FBitmap;
  }
  // Other pixel sizes, such as 12 bits for three 4-bit components, leave the bitmap empty, and
  // Decode then reports the image as not decoded.
  if (bits != 1 && bits != 8 && bits != 24 && bits != 32 && bits != 48) return *FBitmap;
  FBitmap->SetData(std::vector<uint8_t>(d.begin(), d.end()), Width, Height, int32_t(bits));
  return *FBitmap;
}

void TPDFImage::Decode() {
  auto conv = THtDocumentConverter::ImageConverter();
  // Results of an earlier run are dropped first, because a stencil is decoded again for each new
  // fill colour.
  Decoded = false;
  Data.clear();
  FBitmap.reset();
  if (!SizeAllowed()) return;
  const std::string& f = FilterName;
  auto has = [&](const char* s) { return f.find(s) != std::string::npos; };
  if (has("DCTDecode")) {
    Kind = ikJPEG;
    if (conv) {
      std::unique_ptr<THtBitmapData> b;
      Decoded = conv->DecodeJPEG(ToBytes(Stream->GetData()), b);
      if (Decoded && b) {
        FBitmap = std::move(b);
        // The bitmap is already complete here. Data is filled as well because the test after the
        // branches stops at empty Data, before any colour conversion.
        Data.assign(FBitmap->Bytes().begin(), FBitmap->Bytes().end());
      } else {
        Decoded = false;
      }
    }
  } else if (has("JPXDecode")) {
    Kind = ikJPEG2000;
    if (conv) {
      TBytes bytes = ToBytes(Stream->GetData());
      Decoded = conv->DecodeJPEG2000(bytes);
      // The bytes are kept even when the converter fails; together with Kind they tell PrepareData
      // to write the stored stream instead.
      Data = FromBytes(bytes);
    }
  } else if (has("CCITTFaxDecode") || has("CCF")) {
    Kind = ikCCITT;
    Data = Stream->GetData();
    try {
      Decoded = PDFDecodePictureCodec(*Stream, Data);
    } catch (const std::exception&) {
      // A damaged fax stream ends as an undecoded picture and doesn't interrupt the caller.
      Decoded = false;
      Data.clear();
    }
  } else if (has("JBIG2Decode")) {
    Kind = ikJBIG2;
    Data = Stream->GetData();
    Decoded = PDFDecodePictureCodec(*Stream, Data);
  } else if (has("FlateDecode") || has("LZWDecode") || has("ASCII85Decode") ||
             has("RunLengthDecode") || f == "Fl" || f == "LZW" || f == "A85" || f == "RL" ||
             f.empty()) {
    Data = Stream->GetData();
    Decoded = true;
  }
  if (!Decoded || Data.empty()) {
    if (!Decoded && Kind != ikJPEG2000) Data.clear();
    return;
  }
  THtBitmapData& b = Bitmap();
  if (b.Bytes().empty()) {
    Decoded = false;
    return;
  }
  // Inversion has to work on the stored samples, so it comes before the colour conversion below.
  if (Kind != ikJBIG2 && DecodeInverted(Stream->Dictionary.get()) && b.PixelBits() <= 8)
    b.InvertComponents();
  // Stencils are left out because PrepareData still needs their bare mask samples for
  // ApplyColorMask.
  if (ColorSpace && !ColorSpace->IsIdentity() && !Stencil) {
    // CMYK JPEG files commonly store their ink values inverted, so they are turned round before
    // the conversion to RGB.
    if (ColorSpace->InComponentCount() == 4 && BitsPerComponent > 7 && Kind == ikJPEG)
      b.InvertComponents();
    if (ColorSpace->InComponentCount() == 4 && b.PixelBits() == 32)
      b.CMYKtoRGBA();
    else
      b.Convertto32(ColorSpace.get());
  } else if (ColorSpace && ColorSpace->InComponentCount() == 3 && Kind != ikJPEG &&
             b.PixelBits() == 24) {
    // Only raw three-component samples have their channels swapped; JPEG pixels keep the order the
    // converter gave them.
    b.BGRtoRGB();
  }
}

bool TPDFImage::ApplyMasks(TPDFDictionary* AResources) {
  if (!Decoded || !FBitmap) return false;
  // The dictionary is not tested for null: without one the constructor leaves the size at 0 and
  // Decoded can't become true.
  TPDFDictionary* dict = Stream->Dictionary.get();
  bool soft = false;
  // Mask wins over SMask when both are present, and soft then stays false.
  TPDFObject* m = ResolvePDFObject(dict->GetValue("Mask"));
  if (m == nullptr) {
    m = ResolvePDFObject(dict->GetValue("SMask"));
    soft = true;
  }
  if (m == nullptr) return false;
  THtBitmapData& b = *FBitmap;
  if (auto* a = dynamic_cast<TPDFArray*>(m)) {
    auto num = [&](int i) {
      TPDFObject* o = a->Item(i);
      // Bounds are rounded and clamped before the cast, so 300 becomes 255 and doesn't wrap to 44;
      // a missing item counts as 0.
      return uint8_t(std::clamp(o ? PDFRoundInt(o->GetNumber()) : 0, 0, 255));
    };
    if (a->Count() >= 6) {
      b.ApplyColorRangeMask(num(0), num(1), num(2), num(3), num(4), num(5));
      return true;
    }
    if (a->Count() >= 2) {
      // A single pair serves all three channels: [250 255] masks pixels whose channels all lie in
      // 250..255.
      b.ApplyColorRangeMask(num(0), num(1), num(0), num(1), num(0), num(1));
      return true;
    }
    return false;
  }
  auto* ms = dynamic_cast<TPDFStreamObject*>(m);
  if (ms == nullptr || ms == Stream) return false;
  TPDFImage mask(ms, AResources);
  // Decode never applies masks, so a mask's own Mask or SMask is ignored and masks that refer to
  // each other can't recurse.
  mask.Decode();
  if (!mask.Decoded || !mask.FBitmap || mask.FBitmap->Bytes().empty()) return false;
  THtBitmapData& mb = *mask.FBitmap;
  if (soft && mask.BitsPerComponent == 1 && !DecodeInverted(ms->Dictionary.get()) &&
      mb.PixelBits() <= 8)
    mb.InvertComponents();
  // An image narrower than its mask is enlarged to keep the mask's detail, with its proportions
  // kept: 100 x 50 under a mask 400 wide becomes 400 x 200. The new size is checked before Resize
  // allocates it.
  if (b.Width() < mb.Width() && b.Width() > 0) {
    const int64_t h = PDFRoundInt(double(b.Height()) * mb.Width() / b.Width());
    if (!ImageSizeAllowed(mb.Width(), h, THtBitmapData::MaxPixels)) return false;
    if (b.PixelBits() != 32) b.Convertto32(nullptr);
    b.Resize(mb.Width(), int32_t(std::max<int64_t>(h, 1)));
  }
  b.ApplyMask(mb);
  return true;
}

void TPDFImage::PrepareData(uint32_t Color) {
  // Set before the work starts, so an ordinary image that fails stays empty and DataFor doesn't
  // try it again.
  Prepared = true;
  try {
    TPDFDictionary* dict = Stream->Dictionary.get();
    if (FilterName == "DCTDecode" && ColorSpace && ColorSpace->InComponentCount() <= 3 &&
        ColorSpace->IsIdentity() && !HasMask() && !Stencil) {
      // The stored JPEG is used unchanged, without a second lossy encoding. This return also skips
      // the release of the stream's data at the end.
      Data = Stream->GetData();
      return;
    }
    Decode();
    // Decoded pixels live in the bitmap now.
    if (!Data.empty() || (FBitmap && !FBitmap->Bytes().empty())) {
      bool alpha = ApplyMasks(Resources);
      if (Decoded) {
        THtBitmapData& b = Bitmap();
        if (Stencil || (dict && dict->GetString("ImageMask") == "true")) {
          b.ApplyColorMask(Color);
          alpha = true;
        }
        // Without a registered converter these raw pixels remain the result.
        Data.assign(b.Bytes().begin(), b.Bytes().end());
        if (auto conv = THtDocumentConverter::ImageConverter()) {
          TBytes out;
          // JPEG has no alpha channel, so a masked or stencil picture must be PNG.
          if (alpha || ForcePNG)
            conv->EncodePNG(b, out);
          else
            conv->EncodeJPEG(b, out);
          Data = FromBytes(out);
        }
      } else if (Kind == ikJPEG2000) {
        Data = Stream->GetData();
      }
    }
  } catch (const std::exception&) {
    Data.clear();
  }
  FBitmap.reset();
  // The picture exists: the decoded samples go. A stencil keeps them for the
  // pictures of later fill colours (and masks, which other images share, are
  // never prepared).
  if (!Stencil && Stream->ObjectNumber != 0) {
    // Prepared now matters: it keeps DataFor from decoding again from the emptied stream.
    Stream->Data.clear();
    Stream->Data.shrink_to_fit();
  }
}

const std::string& TPDFImage::DataFor(uint32_t Color) {
  if (!Stencil) {
    if (!Prepared) PrepareData(Color);
    return Data;
  }
  auto it = StencilData.find(Color);
  if (it != StencilData.end()) return it->second;
  PrepareData(Color);
  // Inserting into an unordered_map doesn't move its elements, so references returned for earlier
  // colours stay valid.
  return StencilData.emplace(Color, std::move(Data)).first->second;
}

void TPDFImage::WriteSVG(TPDFOutput& Output, TPDFProcessor& Processor, TPointF Origin) {
  (void)Origin;
  TPDFDocument* doc = Output.Document;
  const uint32_t fill = Processor.State->FillColor;
  String href;
  if ((doc && doc->EmbedImages) || Stream->ObjectNumber == 0) {
    const std::string& bytes = DataFor(fill);
    href = u"data:" + PDFImageMediaType(bytes) + u";base64," + BytesToBase64(bytes);
  } else {
    // The fill colour is part of the name, so one stencil drawn in two colours links to two
    // pictures. Nothing is decoded on this path.
    href = HTMLEncodeAttr((doc ? doc->ImagePrefix : String()) +
                          Utf8ToString(std::to_string(Stream->ObjectNumber)) + u"." +
                          HTMLColortoHex(fill));
  }
  THtMatrixData m = Processor.State->CTM;
  // PDF places an image in a unit square with y upwards, while SVG rows run downwards. The flip
  // maps y to 1 - y, or to -y inside a pattern.
  THtMatrixData flip = THtMatrixData::Make(1, 0, 0, -1, 0, Processor.InPattern ? 0 : 1);
  flip.UpdateFlags();
  m.Multiply(flip);
  // The flags must be recomputed after the multiplication, because they choose between a transform
  // and plain x, y, width and height.
  m.UpdateFlags();
  const TRectF r = m.TransformRect(TRectF{0, 0, 1, 1});
  const double alpha = Processor.State->FillAlpha;
  const bool turned =
      m.Flags == THtMatrixFlag::mfNegativeScale || m.Flags == THtMatrixFlag::mfRotation;
  String body;
  if (turned) {
    body = u"<image preserveAspectRatio=\"none\" transform=\"" + m.AsString(false) + u"\"";
    if (alpha != 1) body += u" style=\"opacity:" + FloatToStrDigits(alpha, 2) + u"\"";
  } else {
    body = u"<image x=\"" + FloatToStrDigits(r.Left, 2) + u"\" y=\"" + FloatToStrDigits(r.Top, 2) +
           u"\" style=\"width:" + FloatToStrDigits(r.Right - r.Left, 2) + u"px;height:" +
           FloatToStrDigits(std::fabs(r.Bottom - r.Top), 2) + u"px";
    if (alpha != 1) body += u";opacity:" + FloatToStrDigits(alpha, 2);
    body += u"\"";
  }
  body += u" xlink:href=\"" + href + u"\"";
  if (!Output.PendingClip.empty()) {
    const TRectF& c = Output.ClipRect;
    // The clip is left out when the image exceeds it by at most one unit: with a right edge of
    // 100, an image ending at 100.6 needs none. Rotated images and clips that aren't rectangles
    // don't get this shortcut.
    const bool inside = m.Flags != THtMatrixFlag::mfRotation && Output.ClipIsRect &&
                        r.Left >= c.Left - 1 && r.Top >= c.Top - 1 && r.Right <= c.Right + 1 &&
                        r.Bottom <= c.Bottom + 1;
    if (!inside) Output.ApplyClip();
  }
  TPDFOutputElement& e = Output.AddElement(oeImage);
  // The size is read before body is moved away; it counts towards the output limit that
  // CountOperator checks.
  Output.Chars += int64_t(body.size());
  e.Body = std::move(body);
  e.Tail = u"/>";
}

}  // namespace ht
