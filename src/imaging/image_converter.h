// THtImageConverter: the process's image service. It decodes JPEG, PNG, TIFF
// (canvas/image_codecs.h) and GIF (our codec, first frame) into pixel buffers,
// encodes PNG and JPEG, renders the first printed page of HTML (or an office
// document's page) to PNG, and joins SVG pages into one HTML text.
//
// It stands in a library of its own above the layout engine and the office
// readers: rendering a page needs the document (layout), playing a metafile
// needs the office library's EMF player, and both draw through the canvas
// library, which stands below them and so cannot hold this service. It names
// no framework: pages are drawn by the default canvas class (DefaultCanvasClass,
// which the framework's start-up sets) onto a bitmap of that class, whose pixels
// go through the canvas library's own PNG encoder; SVG pages are written by the
// canvas library's SVG canvas, which measures with the default canvas class.
//
// InstallImageConverter() registers one instance with THtDocumentConverter
// (the framework's start-up calls it).
#pragma once

#include <mutex>

#include "canvas/document_converter.h"
#include "canvas/meta_list.h"
#include "canvas/svg_canvas.h"

namespace ht {

class THtImageConverter : public IHtImageConverter {
 public:
  bool DecodeJPEG(const TBytes& Data, std::unique_ptr<THtBitmapData>& Res) override;
  bool DecodePNG(const TBytes& Data, std::unique_ptr<THtBitmapData>& Res) override;
  bool DecodeGIF(const TBytes& Data, std::unique_ptr<THtBitmapData>& Res) override;
  bool EncodePNG(THtBitmapData& ABitmap, TBytes& Res) override;
  bool EncodeJPEG(THtBitmapData& ABitmap, TBytes& Res) override;
  bool DecodeTiff(std::string_view Data, TBytesArray& Res, String* Error = nullptr) override;
  // Metafile bytes (EMF, EMF+, WMF) to SVG by the office library's player; a Width
  // gives the output size Width x Height. "" when the bytes cannot be played.
  String EMFtoSVG(void* Sender, TBytes& PictData, int32_t Width, int32_t Height, StringView AStyle,
                  bool ATextOnly) override;
  // Lays HTML out in print pages with its own page size and paints the first page
  // onto white, fitted into MaxWidth x MaxHeight (0: no limit). PagedMedia: Sender
  // is the office document whose first page (its size) the HTML paints, and its
  // embedded images answer "docimages" addresses. One rendering at a time; False
  // without a page, without a default canvas class whose bitmaps keep pixels, or
  // over 2^28 pixels.
  bool HTMLtoPNG(IHtPagedDocument* Sender, StringView HTML, int32_t MaxWidth, int32_t MaxHeight,
                 int32_t PageWidth, int32_t PageHeight, const THtGetImageData& OnGetImage,
                 TBytes& Res, bool PagedMedia) override;
  String HTMLtoSVG(StringView HTML, StringView Style, int32_t Width, int32_t Height,
                   bool Paged) override;

  // Plays a page's records onto a white bitmap of the page's size fitted into
  // MaxWidth x MaxHeight (0: no limit), scaled to fit, and encodes it as PNG. One
  // rendering at a time in the process; a picture over 2^28 pixels answers False.
  bool PagetoPNG(const THtMetaList& Page, int32_t PageWidthPx, int32_t PageHeightPx,
                 int32_t MaxWidth, int32_t MaxHeight, TBytes& Res);
  // The SVG pages of a canvas in the HTML wrapper of HTMLtoSVG: the style sheets,
  // then one <div class="part"> per page.
  static String JoinSVGPages(const THtSVGCanvas& Canvas, StringView Style);
  // The picture size for a page fitted into MaxWidth x MaxHeight (0: no limit).
  static void FitSize(int32_t& Width, int32_t& Height, int32_t MaxWidth, int32_t MaxHeight);
  // The embedded image a "docimages" address of an office page names (the value
  // after the second "=" of its query); other addresses give nothing.
  static TBytes DocumentImage(const IHtPagedDocument& Doc, StringView Url);

 private:
  // PagetoPNG's work, under FRenderLock held by the caller.
  bool PlaytoPNG(const THtMetaList& Page, int32_t PageWidthPx, int32_t PageHeightPx,
                 int32_t MaxWidth, int32_t MaxHeight, THtFontCollection* Fonts, TBytes& Res);

  std::mutex FRenderLock;
  // The office document whose page the running HTMLtoPNG renders, else null.
  IHtPagedDocument* FOfficeDoc = nullptr;
};

void InstallImageConverter();

}  // namespace ht
