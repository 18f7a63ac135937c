// The base of every document reader: a source (file, caller's stream or bytes) is
// parsed once into an HTML body in a builder plus a style sheet; parts (sheets,
// slides, pages) are office objects of their own.
//
// Class references become descriptors: each reader has one TOfficeDocumentClass
// (its name, a factory and its class answers), and the class entry points
// ConvertFile, ConvertStream and ConvertStreamtoText take the descriptor.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/document_converter.h"
#include "core/base/datetime.h"
#include "core/base/fast_string.h"
#include "core/base/string.h"

namespace ht {

class THtOfficeDocument;
class TCDFContainer;

struct TOfficeTextRun {
  int32_t Start = 0;
  int32_t Length = 0;
  int32_t Style = 0;
};
using TOfficeTextRuns = std::vector<TOfficeTextRun>;
struct TOfficeText {
  String Text;
  TOfficeTextRuns Runs;
};

// A table-of-contents entry of a document: its title (HTML-escaped), its level (1
// for the top) and the link to its target (a PDF page block's id, a DOCX bookmark),
// or empty.
struct THtTOCRec {
  String Title;
  int32_t Level = 0;
  String Link;
};

// A picture of a document: its bytes come first.
struct TOfficeImage {
  TBytes Data;
  String Ext;
};

// A document or one of its parts.
class TOfficeObject {
 public:
  virtual ~TOfficeObject() = default;

  // Size of the page, slide or sheet in CSS pixels; 0 without a fixed size.
  float Width = 0;
  float Height = 0;

  virtual bool GetLoadImages() const { return true; }
  virtual void SetLoadImages(bool) {}
  virtual String FontName(int32_t) { return {}; }
  virtual uint32_t GetColor(uint32_t) { return 0; }
  virtual const TOfficeImage* GetImage(int32_t) { return nullptr; }
  virtual TOfficeText GetOfficeText(int32_t) { return {}; }
  virtual String OLEObjecttoSVG(int32_t) { return {}; }
  virtual void MakeTransparent(TBytes&, String&, uint32_t) {}
  virtual String AsHTML() { return {}; }
  virtual String AsHTMLContent() { return AsHTML(); }
  // The inner text of AsHTML.
  virtual String AsText(const THtTextCallback& OnText);
  // The owning document; a part that does not say raises EInvalidCast.
  virtual THtOfficeDocument* Document();

  // The CSS page size: a named paper size within 2 pixels, portrait or landscape,
  // else "Wpx Hpx".
  static String PageSizetoCSS(float AWidth, float AHeight);
};

// What a reader class answers without an instance.
struct TOfficeDocumentClass {
  std::string_view Name;  // "TWordDocument"
  std::function<std::unique_ptr<THtOfficeDocument>()> Create;
  bool SupportsTextOnly = false;
  bool PagedMedia = true;
  bool HTMLBased = false;
};

class THtOfficeDocument : public TOfficeObject, public IHtPagedDocument {
 public:
  THtOfficeDocument();
  ~THtOfficeDocument() override;
  THtOfficeDocument(const THtOfficeDocument&) = delete;
  THtOfficeDocument& operator=(const THtOfficeDocument&) = delete;

  // The descriptor of the reader's class.
  virtual const TOfficeDocumentClass& ClassInfo() const = 0;

  bool LoadImages = true;
  String Title;
  bool EmbedImages = true;
  bool EmbedFonts = true;
  bool LoadFonts = true;
  TDateTime Modified = 0;
  String Author;
  TDateTime Created = 0;
  String LastModifiedBy;
  String Keywords;
  int32_t MaxItems = 2147483647;
  THtPasswordRequestEvent OnPasswordRequest;
  String FileName;
  String ShortName;
  int32_t MaxParts = 2147483647;
  String ImagePrefix;
  // Field controls the readers may use besides those above.
  bool FormInputs = false;
  std::function<void(THtOfficeDocument* Sender, StringView Error)> OnObjectError;
  String Password;
  int32_t ImageCounter = 0;
  float PageWidth = 0;
  float PageHeight = 0;

  bool GetLoadImages() const override { return LoadImages; }
  void SetLoadImages(bool Value) override { LoadImages = Value; }
  bool TextOnly() const { return textOnly_; }
  // True also turns LoadImages and LoadFonts off.
  void SetTextOnly(bool Value);

  String AsHTML() override;
  String AsText(const THtTextCallback& OnText) override;
  THtOfficeDocument* Document() override { return this; }
  void MakeTransparent(TBytes& Data, String& Ext, uint32_t TransparentColor) override;

  // Reads the source from its current position into the builder.
  virtual void Parse() = 0;
  virtual int32_t PartCount() { return 0; }
  // Raises EHtOfficeException "%s do not support parts".
  virtual TOfficeObject* Parts(int32_t Index);

  static String ConvertFile(const TOfficeDocumentClass& Class, StringView AFileName,
                            const THtPasswordRequestEvent& OnPasswordRequest);
  static String ConvertStream(const TOfficeDocumentClass& Class, std::istream& Stream,
                              const THtPasswordRequestEvent& OnPasswordRequest);
  static String ConvertStreamtoText(const TOfficeDocumentClass& Class, std::istream& Stream,
                                    const THtPasswordRequestEvent& OnPasswordRequest,
                                    const THtTextCallback& OnText);

  virtual void LoadfromFile(StringView AFileName);
  virtual void LoadfromBytes(const TBytes& Bytes);
  virtual void LoadfromStream(std::istream& Stream);
  // The picture of a decimal index, else empty.
  virtual TBytes GetImageData(StringView URL);
  virtual String FullHTML();
  virtual bool AsPNG(TBytes& Res, int32_t MaxWidth, int32_t MaxHeight);
  virtual String CSS() { return {}; }
  // "<style>CSS</style>" and the body as UTF-16LE code units.
  virtual void SavetoStream(std::ostream& Stream);
  virtual void SavetoFile(StringView AFileName);

  // SVG of an embedded OLE object's presentation stream (a compound file).
  String OLEPresentationtoSVG(std::istream& Stream, int32_t AWidth, int32_t AHeight,
                              StringView AStyle);

  // The image converter's view of the document.
  int32_t PageCount() const override;
  void PageSize(int32_t Page, float& AWidth, float& AHeight) const override;
  TBytes GetImage(StringView Name) const override;
  using TOfficeObject::GetImage;

  TFastString& Builder() { return *builder_; }

  // The output budget. A small file can stand for a huge document (a chapter the
  // spine lists thousands of times, one picture shown in every paragraph): a
  // reader's HTML may grow to OutputFactor times the source's unpacked size plus
  // OutputAllowance characters, and never past MaxOutput. Past it the load raises
  // EHtOfficeException naming the limit; readers check as they write
  // (CheckOutputLimit), the load once more when Parse is done.
  static constexpr int64_t OutputFactor = 16;
  static constexpr int64_t OutputAllowance = int64_t(16) << 20;
  static constexpr int64_t MaxOutput = int64_t(256) << 20;
  // The source's size, plus what package readers add for the members they hold
  // (AddUnpackedSize, the sizes the package's directory gives them).
  int64_t UnpackedSize() const { return unpackedSize_; }
  void AddUnpackedSize(int64_t Bytes);
  int64_t OutputLimit() const;
  // Raises EHtOfficeException once Builder holds more than OutputLimit.
  void CheckOutputLimit() const;

 protected:
  // The source and its size, as loading found them.
  std::istream* Source() const { return source_; }
  int64_t SourceSize() const { return sourceSize_; }
  // The source's bytes from its position to its end.
  std::string RemainingSourceBytes() const;

 private:
  void CheckImageConverter() const;
  void SetSource(std::istream* Stream, bool CallerOwns);

  std::unique_ptr<TFastString> builder_;
  std::istream* source_ = nullptr;
  std::unique_ptr<std::istream> ownedSource_;
  bool CallerOwnsSource = false;
  bool textOnly_ = false;
  int64_t sourceSize_ = 0;
  int64_t unpackedSize_ = 0;
};

// The base of the readers of compound-file formats.
class THtOfficeBinaryDocument : public THtOfficeDocument {
 public:
  THtOfficeBinaryDocument();
  ~THtOfficeBinaryDocument() override;
  // Opens the compound file over the source; a reader calls it first.
  void Parse() override;

  TCDFContainer* Container() const { return container_.get(); }
  std::unique_ptr<std::istream> MainStream;

 private:
  std::unique_ptr<TCDFContainer> container_;
};

// The descriptors of the reader classes built so far, by name.
void RegisterDocumentClass(const TOfficeDocumentClass& Class);
const TOfficeDocumentClass* FindDocumentClass(std::string_view Name);

}  // namespace ht
