#include "canvas/image_codecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "core/base/exception.h"
#include "core/base/shared_library.h"

namespace ht {

namespace {

bool SizeAllowed(int64_t W, int64_t H) {
  return W > 0 && H > 0 && W * H <= THtBitmapData::MaxPixels;
}

// ---------------------------------------------------------------------------
// JPEG. libjpeg reports errors through error_exit, which must not return: it
// jumps back to the setjmp of the function that called into the library. Those
// functions hold no C++ objects whose life the jump could cut short (buffers are
// owned by their callers), so the jump crosses only libjpeg's own C frames.

struct TJpegError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<TJpegError*>(cinfo->err)->jump, 1);
}

void JpegSilence(j_common_ptr, int) {}

struct TJpegHeader {
  int32_t Width = 0, Height = 0, Components = 0;
  bool CMYK = false;
};

// Reads the header; false on damage. The caller destroys cinfo.
bool JpegReadHeader(jpeg_decompress_struct* cinfo, TJpegError* err, std::string_view Data,
                    TJpegHeader* H) {
  if (setjmp(err->jump)) return false;
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(Data.data()),
               static_cast<unsigned long>(Data.size()));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
  H->CMYK = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = H->CMYK ? JCS_CMYK : JCS_EXT_BGR;
  cinfo->dct_method = JDCT_ISLOW;
  H->Width = int32_t(cinfo->image_width);
  H->Height = int32_t(cinfo->image_height);
  H->Components = H->CMYK ? 4 : 3;
  return true;
}

// Decodes the rows into Out (Stride bytes a row); false on damage.
bool JpegReadRows(jpeg_decompress_struct* cinfo, TJpegError* err, uint8_t* Out, int32_t Stride) {
  if (setjmp(err->jump)) return false;
  jpeg_start_decompress(cinfo);
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = Out + size_t(cinfo->output_scanline) * size_t(Stride);
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

void JpegDestroy(jpeg_decompress_struct* cinfo, TJpegError* err) {
  if (setjmp(err->jump)) return;
  jpeg_destroy_decompress(cinfo);
}

// Writes Height rows of Width BGR pixels from In into a JPEG in memory; the
// library's buffer is returned through Mem/Size and freed by the caller.
bool JpegWrite(const uint8_t* In, int32_t Width, int32_t Height, int32_t Stride, int32_t Quality,
               unsigned char** Mem, unsigned long* Size) {
  jpeg_compress_struct cinfo;
  TJpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  err.pub.emit_message = JpegSilence;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, Mem, Size);
  cinfo.image_width = JDIMENSION(Width);
  cinfo.image_height = JDIMENSION(Height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, Quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(In) + size_t(cinfo.next_scanline) * size_t(Stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// ---------------------------------------------------------------------------
// PNG through libpng's simplified interface, which reports failure by its result.

bool PngWriteBGRA(const uint8_t* In, int32_t Width, int32_t Height, int32_t Stride, TBytes& Res) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = png_uint_32(Width);
  img.height = png_uint_32(Height);
  img.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, In, Stride, nullptr)) return false;
  Res.resize(size);
  const bool ok = png_image_write_to_memory(&img, Res.data(), &size, 0, In, Stride, nullptr);
  png_image_free(&img);
  if (!ok) {
    Res.clear();
    return false;
  }
  Res.resize(size);
  return true;
}

// ---------------------------------------------------------------------------
// TIFF from memory: libtiff reads through these procedures.

struct TTiffSource {
  std::string_view Data;
  toff_t Pos = 0;
};

tmsize_t TiffRead(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<TTiffSource*>(h);
  if (n <= 0 || s->Pos >= s->Data.size()) return 0;
  const size_t k = std::min<size_t>(size_t(n), s->Data.size() - size_t(s->Pos));
  std::memcpy(buf, s->Data.data() + s->Pos, k);
  s->Pos += k;
  return tmsize_t(k);
}
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) {
  return 0;
}
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<TTiffSource*>(h);
  uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->Pos : s->Data.size();
  const uint64_t to = base + off;
  if (to > s->Data.size()) return toff_t(-1);
  s->Pos = to;
  return s->Pos;
}
int TiffClose(thandle_t) {
  return 0;
}
toff_t TiffSize(thandle_t h) {
  return static_cast<TTiffSource*>(h)->Data.size();
}
int TiffMap(thandle_t, void**, toff_t*) {
  return 0;
}
void TiffUnmap(thandle_t, void*, toff_t) {}

// libtiff, opened the first time a TIFF is decoded (core/base/shared_library.h
// says why it is not linked).
struct TTiffLibrary {
  decltype(&::TIFFClientOpen) clientOpen;
  decltype(&::TIFFClose) close;
  decltype(&::TIFFGetField) getField;
  decltype(&::TIFFGetFieldDefaulted) getFieldDefaulted;
  decltype(&::TIFFIsTiled) isTiled;
  decltype(&::TIFFReadDirectory) readDirectory;
  decltype(&::TIFFReadRGBAImageOriented) readRGBAImageOriented;
  decltype(&::TIFFReadScanline) readScanline;
  decltype(&::TIFFScanlineSize) scanlineSize;
  decltype(&::TIFFSetErrorHandler) setErrorHandler;
  decltype(&::TIFFSetField) setField;
  decltype(&::TIFFSetWarningHandler) setWarningHandler;
};

const TTiffLibrary& Tiff() {
  using T = TTiffLibrary;
  static const T table = OpenSharedLibraryTable<T>("libtiff.so.6", "The TIFF library", {
      {&T::clientOpen, "TIFFClientOpen"},
      {&T::close, "TIFFClose"},
      {&T::getField, "TIFFGetField"},
      {&T::getFieldDefaulted, "TIFFGetFieldDefaulted"},
      {&T::isTiled, "TIFFIsTiled"},
      {&T::readDirectory, "TIFFReadDirectory"},
      {&T::readRGBAImageOriented, "TIFFReadRGBAImageOriented"},
      {&T::readScanline, "TIFFReadScanline"},
      {&T::scanlineSize, "TIFFScanlineSize"},
      {&T::setErrorHandler, "TIFFSetErrorHandler"},
      {&T::setField, "TIFFSetField"},
      {&T::setWarningHandler, "TIFFSetWarningHandler"},
  });
  return table;
}

// libtiff's messages go to stderr unless these are replaced; the answer (false)
// carries the failure.
void InstallTiffHandlers() {
  static const bool once = [] {
    Tiff().setErrorHandler(nullptr);
    Tiff().setWarningHandler(nullptr);
    return true;
  }();
  (void)once;
}

constexpr int32_t kMaxTiffPages = 4096;

// PNG through libpng's own interface, written once into a growing buffer (the
// simplified interface writes twice to learn the size). Row(y) gives row y in the
// layout the colour type and depth name.
void PngSinkWrite(png_structp Png, png_bytep Data, png_size_t Count) {
  auto* out = static_cast<TBytes*>(png_get_io_ptr(Png));
  out->insert(out->end(), Data, Data + Count);
}
void PngSinkFlush(png_structp) {}
[[noreturn]] void PngFail(png_structp Png, png_const_charp) {
  png_longjmp(Png, 1);
}
void PngQuiet(png_structp, png_const_charp) {}

template <class TRow>
bool PngWriteRows(uint32_t Width, uint32_t Height, int ColorType, int BitDepth, const TRow& Row,
                  TBytes& Res) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // Made before the jump point and changed only through the pointer, so a jump back
  // leaves it whole.
  const auto out = std::make_unique<TBytes>();
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, out.get(), PngSinkWrite, PngSinkFlush);
  png_set_IHDR(png, info, Width, Height, BitDepth, ColorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < Height; ++y) png_write_row(png, Row(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  Res = std::move(*out);
  return true;
}

// How a page of strips whose rows PNG can take as they are is read: one-bit or
// eight-bit grey (a fax page, a scan) and eight-bit RGB, each with an unassociated
// alpha or without. Such a page is read row by row, without a raster of the whole.
struct TTiffRows {
  int ColorType = 0;     // PNG's
  int BitDepth = 0;      // 1 or 8
  bool Invert = false;   // white is zero
  uint16_t Samples = 0;  // per pixel
};

bool TiffRowLayout(TIFF* Tif, TTiffRows& L) {
  uint16_t bits = 1, samples = 1, planar = PLANARCONFIG_CONTIG, photometric = 0;
  uint16_t extraCount = 0;
  uint16_t* extra = nullptr;
  Tiff().getFieldDefaulted(Tif, TIFFTAG_BITSPERSAMPLE, &bits);
  Tiff().getFieldDefaulted(Tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  Tiff().getFieldDefaulted(Tif, TIFFTAG_PLANARCONFIG, &planar);
  Tiff().getFieldDefaulted(Tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  if (!Tiff().getField(Tif, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
  if (Tiff().isTiled(Tif) || planar != PLANARCONFIG_CONTIG) return false;
  const bool grey = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
  const uint16_t colours = grey ? 1 : photometric == PHOTOMETRIC_RGB ? 3 : 0;
  if (colours == 0 || samples < colours || samples > colours + 1) return false;
  const bool alpha = samples == colours + 1;
  if (alpha && (extraCount != 1 || !extra || extra[0] != EXTRASAMPLE_UNASSALPHA)) return false;
  if (bits == 1 && samples != 1) return false;
  if (bits != 1 && bits != 8) return false;
  L.Samples = samples;
  L.BitDepth = bits;
  L.Invert = photometric == PHOTOMETRIC_MINISWHITE;
  L.ColorType = grey ? (alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY)
                     : (alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
  return true;
}

bool TiffRowsPage(TIFF* Tif, const TTiffRows& L, uint32_t W, uint32_t H, TBytes& Png) {
  const tmsize_t size = Tiff().scanlineSize(Tif);
  const size_t bytes = (size_t(W) * L.Samples * L.BitDepth + 7) / 8;
  if (size <= 0 || size_t(size) < bytes) return false;
  std::vector<uint8_t> row(static_cast<size_t>(size));
  // Only the colour samples of a white-is-zero page are inverted, never its alpha.
  const size_t step = L.Samples == 2 ? 2 : 1;
  auto at = [&](uint32_t y) {
    // A row the data cannot give stays black, as the raster reader leaves it.
    if (Tiff().readScanline(Tif, row.data(), y, 0) < 0) std::fill(row.begin(), row.end(), uint8_t(0));
    if (L.Invert)
      for (size_t i = 0; i < bytes; i += step) row[i] = uint8_t(~row[i]);
    return row.data();
  };
  return PngWriteRows(W, H, L.ColorType, L.BitDepth, at, Png);
}

// Any other page (tiles, planes, palettes, CMYK, YCbCr, 16-bit samples) through
// libtiff's RGBA raster; written as grey, RGB or RGBA, the least that holds its
// pixels.
bool TiffRGBAPage(TIFF* Tif, uint32_t W, uint32_t H, TBytes& Png) {
  // Pixels as 0xAABBGGRR: bytes red, green, blue, alpha.
  std::vector<uint32_t> raster(size_t(W) * size_t(H));
  if (!Tiff().readRGBAImageOriented(Tif, W, H, raster.data(), ORIENTATION_TOPLEFT, 0)) return false;
  bool grey = true, opaque = true;
  for (const uint32_t p : raster) {
    opaque = opaque && (p >> 24) == 0xFF;
    grey = grey && (p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == ((p >> 16) & 0xFF);
    if (!grey && !opaque) break;
  }
  const int channels = opaque ? (grey ? 1 : 3) : 4;
  std::vector<uint8_t> row(size_t(W) * size_t(channels));
  auto at = [&](uint32_t y) {
    const uint32_t* p = raster.data() + size_t(y) * W;
    uint8_t* d = row.data();
    for (uint32_t x = 0; x < W; ++x, ++p) {
      *d++ = uint8_t(*p);
      if (channels == 1) continue;
      *d++ = uint8_t(*p >> 8);
      *d++ = uint8_t(*p >> 16);
      if (channels == 4) *d++ = uint8_t(*p >> 24);
    }
    return row.data();
  };
  const int type = channels == 1   ? PNG_COLOR_TYPE_GRAY
                   : channels == 3 ? PNG_COLOR_TYPE_RGB
                                   : PNG_COLOR_TYPE_RGB_ALPHA;
  return PngWriteRows(W, H, type, 8, at, Png);
}

}  // namespace

bool DecodeJPEGBytes(std::string_view Data, std::unique_ptr<THtBitmapData>& Res) {
  Res.reset();
  if (Data.size() < 4) return false;
  jpeg_decompress_struct cinfo;
  TJpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  err.pub.emit_message = JpegSilence;
  TJpegHeader h;
  bool ok = JpegReadHeader(&cinfo, &err, Data, &h) && SizeAllowed(h.Width, h.Height);
  std::unique_ptr<THtBitmapData> out;
  if (ok) {
    out = std::make_unique<THtBitmapData>(h.Width, h.Height, h.Components * 8);
    ok = JpegReadRows(&cinfo, &err, out->Bytes().data(), out->Stride());
  }
  JpegDestroy(&cinfo, &err);
  if (ok) Res = std::move(out);
  return ok;
}

bool DecodePNGBytes(std::string_view Data, std::unique_ptr<THtBitmapData>& Res) {
  Res.reset();
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, Data.data(), Data.size())) return false;
  if (!SizeAllowed(img.width, img.height)) {
    png_image_free(&img);
    return false;
  }
  img.format = PNG_FORMAT_BGRA;
  auto out = std::make_unique<THtBitmapData>(int32_t(img.width), int32_t(img.height), 32);
  if (!png_image_finish_read(&img, nullptr, out->Bytes().data(), out->Stride(), nullptr)) {
    png_image_free(&img);
    return false;
  }
  png_image_free(&img);
  Res = std::move(out);
  return true;
}

bool DecodeTiffBytes(std::string_view Data, TBytesArray& Res, String* Error) {
  try {
    InstallTiffHandlers();
  } catch (const Exception& e) {
    if (Error) *Error = e.Message();
    return false;
  }
  TTiffSource src{Data, 0};
  TIFF* tif = Tiff().clientOpen("memory", "rm", &src, TiffRead, TiffWrite, TiffSeek, TiffClose,
                             TiffSize, TiffMap, TiffUnmap);
  String error;
  auto fail = [&](String Message) {
    if (Error) *Error = std::move(Message);
    return false;
  };
  if (!tif) return fail(u"Not a TIFF file");
  TBytesArray pages;
  // The bytes the pages may make, shared by every page of the file (see the header).
  int64_t budget = TTiffBudget::FreeBytes + TTiffBudget::BytesPerFileByte * int64_t(Data.size());
  bool ok = true;
  do {
    uint32_t w = 0, h = 0;
    Tiff().getField(tif, TIFFTAG_IMAGEWIDTH, &w);
    Tiff().getField(tif, TIFFTAG_IMAGELENGTH, &h);
    // A page over the pixel cap or the file's budget, or past the page limit, ends the
    // list there.
    const String page = u"TIFF page " + IntToStr(int64_t(pages.size()) + 1);
    const String size = u" (" + IntToStr(int64_t(w)) + u" x " + IntToStr(int64_t(h)) + u" pixels)";
    if (pages.size() >= size_t(kMaxTiffPages)) break;
    if (!SizeAllowed(w, h)) {
      error = w == 0 || h == 0 ? page + u" has no pixels"
                               : page + size + u" is larger than the pixel limit";
      break;
    }
    // JPEG data in YCbCr comes out as RGB rows.
    uint16_t photometric = 0, compression = COMPRESSION_NONE;
    Tiff().getFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_JPEG && Tiff().getField(tif, TIFFTAG_PHOTOMETRIC, &photometric) &&
        photometric == PHOTOMETRIC_YCBCR && Tiff().setField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
      Tiff().setField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TTiffRows rows;
    const bool byRows = TiffRowLayout(tif, rows);
    // Rows: the page's samples; the raster: its 32-bit pixels and libtiff's decoded
    // strip or tile beside them.
    const int64_t pixels = int64_t(w) * int64_t(h);
    const int64_t cost = byRows ? (pixels * rows.Samples * rows.BitDepth + 7) / 8 : pixels * 8;
    if (cost > budget) {
      error = page + size + u" is larger than the data of its file can hold";
      break;
    }
    budget -= cost;
    TBytes png;
    if (!(byRows ? TiffRowsPage(tif, rows, w, h, png) : TiffRGBAPage(tif, w, h, png))) {
      error = page + u" cannot be decoded";
      ok = false;
      break;
    }
    pages.push_back(std::move(png));
  } while (Tiff().readDirectory(tif));
  Tiff().close(tif);
  if (!ok || pages.empty()) return fail(error.empty() ? u"TIFF page 1 cannot be decoded" : error);
  Res = std::move(pages);
  return true;
}

bool EncodePNGBytes(THtBitmapData& ABitmap, TBytes& Res) {
  Res.clear();
  if (ABitmap.PixelBits() > 32 || ABitmap.Width() <= 0 || ABitmap.Height() <= 0) return false;
  if (ABitmap.PixelBits() < 32) ABitmap.Convertto32(nullptr);
  return PngWriteBGRA(ABitmap.Bytes().data(), ABitmap.Width(), ABitmap.Height(), ABitmap.Stride(),
                      Res);
}

bool EncodeJPEGBytes(THtBitmapData& ABitmap, TBytes& Res, int32_t Quality) {
  Res.clear();
  if (ABitmap.PixelBits() > 32 || ABitmap.Width() <= 0 || ABitmap.Height() <= 0) return false;
  if (ABitmap.PixelBits() < 32) ABitmap.Convertto32(nullptr);
  // The rows without alpha, as the library takes them.
  const int32_t w = ABitmap.Width(), h = ABitmap.Height();
  const int32_t stride = w * 3;
  std::vector<uint8_t> bgr(size_t(stride) * size_t(h));
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = ABitmap.GetScanLine(y);
    uint8_t* d = bgr.data() + size_t(y) * size_t(stride);
    for (int32_t x = 0; x < w; ++x) std::memcpy(d + 3 * x, s + 4 * x, 3);
  }
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  const bool ok = JpegWrite(bgr.data(), w, h, stride, Quality, &mem, &size);
  if (ok && mem) Res.assign(mem, mem + size);
  std::free(mem);
  return ok && !Res.empty();
}

}  // namespace ht
