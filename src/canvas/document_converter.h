// The process-wide registry through which the layout engine, the editor and the
// document converters find each other: document converters by file type, image
// decoders by file type, one format qualifier that recognises a document from its
// first bytes, and the one image converter.
//
// File types are upper-case format names without a dot ("DOCX"); lookups ignore case
// by Unicode simple case folding. Registration happens at start-up; a lock keeps
// late registrations safe beside lookups.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string_view>
#include <vector>

#include "core/base/exception.h"
#include "core/base/string.h"

namespace ht {

// Failures of the document readers, with a fixed English message.
HT_DECLARE_EXCEPTION(EHtOfficeException, Exception);
// A protected document that cannot be read.
HT_DECLARE_EXCEPTION(EHtOfficeFileEncrypted, EHtOfficeException);

// Answers a password request of a converter; false cancels.
using THtPasswordRequestEvent = std::function<bool(void* Sender, String& Password)>;
// Receives text as it is extracted; false stops the extraction.
using THtTextCallback = std::function<bool(void* Sender, StringView AText)>;
// Decodes image bytes of one file type into another form.
using THtImageDecodeProc = std::function<bool(const TBytes& AData, TBytes& Res)>;

// A converter of one document format to HTML or text.
class IHtDocumentConverter {
 public:
  virtual ~IHtDocumentConverter() = default;
  virtual String ConvertFile(StringView FileName,
                             const THtPasswordRequestEvent& OnPasswordRequest) = 0;
  virtual String ConvertStream(std::istream& Stream,
                               const THtPasswordRequestEvent& OnPasswordRequest) = 0;
  virtual String ConvertStreamtoText(std::istream& Stream,
                                     const THtPasswordRequestEvent& OnPasswordRequest,
                                     const THtTextCallback& AOnText) = 0;
  // The name of the document class behind the converter (for UnRegisterConverter).
  virtual std::string_view DocumentClass() const = 0;
};

// Recognises a document's format; "" when the content is not recognised.
class IHtDocumentFormatQualifier {
 public:
  virtual ~IHtDocumentFormatQualifier() = default;
  virtual String DetectFormat(std::istream& Stream) = 0;
};

class THtBitmapData;

// Gives the bytes of an image address.
using THtGetImageData = std::function<TBytes(StringView URL)>;
using TBytesArray = std::vector<TBytes>;

// An office document behind an image conversion: its pages and embedded images.
class IHtPagedDocument {
 public:
  virtual ~IHtPagedDocument() = default;
  virtual int32_t PageCount() const = 0;
  // Page size in pixels.
  virtual void PageSize(int32_t Page, float& Width, float& Height) const = 0;
  // The bytes of an embedded image; empty when there is none of that name.
  virtual TBytes GetImage(StringView Name) const = 0;
};

// The image service of the process. The bodies here are what a service without a
// capability answers (nothing, false, empty); the image converter overrides them.
// Decoders reset Res first (DecodeGIF leaves it on failure); encoders clear Res.
class IHtImageConverter {
 public:
  virtual ~IHtImageConverter() = default;
  virtual String EMFtoSVG(void* /*Sender*/, TBytes& /*PictData*/, int32_t /*Width*/,
                          int32_t /*Height*/, StringView /*AStyle*/, bool /*ATextOnly*/) {
    return {};
  }
  virtual void MakeTransparent(void* /*Sender*/, TBytes& /*Data*/, String& /*Ext*/,
                               uint32_t /*TransparentColor*/) {}
  virtual bool DecodeJPEG(const TBytes& /*Data*/, std::unique_ptr<THtBitmapData>& Res);
  virtual bool DecodeJPEG2000(TBytes& /*Data*/) { return false; }
  virtual bool DecodePNG(const TBytes& /*Data*/, std::unique_ptr<THtBitmapData>& Res);
  virtual bool DecodeGIF(const TBytes& /*Data*/, std::unique_ptr<THtBitmapData>& /*Res*/) {
    return false;
  }
  virtual bool EncodePNG(THtBitmapData& /*ABitmap*/, TBytes& Res) {
    Res.clear();
    return false;
  }
  virtual bool EncodeJPEG(THtBitmapData& /*ABitmap*/, TBytes& Res) {
    Res.clear();
    return false;
  }
  // Sender: the office document whose page is rendered (with PagedMedia), or null.
  virtual bool HTMLtoPNG(IHtPagedDocument* /*Sender*/, StringView /*HTML*/, int32_t /*MaxWidth*/,
                         int32_t /*MaxHeight*/, int32_t /*PageWidth*/, int32_t /*PageHeight*/,
                         const THtGetImageData& /*OnGetImage*/, TBytes& Res, bool /*PagedMedia*/) {
    Res.clear();
    return false;
  }
  virtual String WMZtoSVG(void* /*Sender*/, TBytes& /*PictData*/, int32_t /*Width*/,
                          int32_t /*Height*/, StringView /*AStyle*/) {
    return {};
  }
  virtual TBytes SVGtoEMF(void* /*Sender*/, StringView /*SVG*/, int32_t& /*Width*/,
                          int32_t& /*Height*/) {
    return {};
  }
  virtual String HTMLtoSVG(StringView /*HTML*/, StringView /*Style*/, int32_t /*Width*/,
                           int32_t /*Height*/, bool /*Paged*/) {
    return {};
  }
  // Every page of a TIFF file as PNG bytes; on failure Error, when given, receives
  // what is wrong in the reader's words.
  virtual bool DecodeTiff(std::string_view /*Data*/, TBytesArray& /*Res*/,
                          String* /*Error*/ = nullptr) {
    return false;
  }
  virtual TBytes FileIcon(StringView /*Ext*/, int32_t /*Height*/) { return {}; }
};

struct THtDocumentConverterRec {
  String FileType;  // "DOCX"
  String FileExt;   // "*.docx"
  String Name;      // "Word"
  std::shared_ptr<IHtDocumentConverter> Converter;
};

class THtDocumentConverter {
 public:
  THtDocumentConverter() = delete;

  // An entry of exactly this file type gets the new converter (mask and name stay);
  // otherwise a new entry is appended.
  static void RegisterConverter(StringView AFileType, StringView AFileExt, StringView AName,
                                std::shared_ptr<IHtDocumentConverter> AConverter);
  static void UnRegisterConverter(std::string_view ADocumentClass);
  static void RegisterDecoder(StringView AFileType, THtImageDecodeProc AProc);
  static void RegisterFormatQualifier(std::shared_ptr<IHtDocumentFormatQualifier> AQualifier);
  static void RegisterImageConverter(std::shared_ptr<IHtImageConverter> AConverter);
  static void UnRegisterImageConverter();
  // Frees every registration (the library's shutdown, and tests).
  static void Finalize();

  static std::shared_ptr<IHtDocumentConverter> GetConverter(StringView AFileFormat);
  static THtImageDecodeProc GetDecoder(StringView AFileType);
  static int32_t ConverterCount();
  // "List index out of bounds (N)" outside the entries.
  static THtDocumentConverterRec Converters(int32_t Index);
  static String GetStreamFormat(std::istream& ADocument);
  // "" for a file that cannot be read or is not recognised; never raises.
  static String GetFileFormat(StringView AFileName);
  static std::shared_ptr<IHtImageConverter> ImageConverter();

  static String FiletoHTML(StringView AFileName);
  static String StreamtoHTML(std::istream& AStream, StringView AFormat);
  static String FiletoText(StringView AFileName, const THtTextCallback& AOnText);
  static String StreamtoText(std::istream& AStream, const THtTextCallback& AOnText);
};

// Equal by Unicode simple case folding.
bool SameTextFolded(StringView A, StringView B);

}  // namespace ht
