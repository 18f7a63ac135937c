#include "office/office_converters.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "core/io/zip_reader.h"
#include "office/base/compound_file.h"
#include "office/archives/chm_container.h"
#include "office/ooxml/docx_document.h"
#include "office/ooxml/epub_document.h"
#include "office/ooxml/excel_datasource.h"
#include "office/binary/excel_document.h"
#include "office/ooxml/fb2_document.h"
#include "office/text/html_container.h"
#include "office/mail/mail_folders.h"
#include "office/mail/mail_page.h"
#include "office/text/markdown_document.h"
#include "office/binary/outlook_message.h"
#include "office/images/pict_image.h"
#include "office/binary/powerpoint_document.h"
#include "office/mail/pst_mail_message.h"
#include "office/mail/pst_sql_source.h"
#include "office/archives/rar_archive.h"
#include "office/rtf/rtf_control_words.h"
#include "office/ooxml/pptx_document.h"
#include "office/rtf/rtf_document.h"
#include "office/ooxml/sxc_document.h"
#include "office/text/text_document.h"
#include "office/images/tiff_document.h"
#include "office/binary/word_document.h"
#include "office/ooxml/xlsx_document.h"
#include "office/archives/zip_listing.h"

namespace ht {

const TOfficeDocumentClass& TBaseConverterInt::Class() const {
  const TOfficeDocumentClass* c = FindDocumentClass(className_);
  if (!c) throw Exception(u"DocumentClass not implemented");
  return *c;
}

String TBaseConverterInt::ConvertFile(StringView FileName,
                                      const THtPasswordRequestEvent& OnPasswordRequest) {
  return THtOfficeDocument::ConvertFile(Class(), FileName, OnPasswordRequest);
}

String TBaseConverterInt::ConvertStream(std::istream& Stream,
                                        const THtPasswordRequestEvent& OnPasswordRequest) {
  return THtOfficeDocument::ConvertStream(Class(), Stream, OnPasswordRequest);
}

String TBaseConverterInt::ConvertStreamtoText(std::istream& Stream,
                                              const THtPasswordRequestEvent& OnPasswordRequest,
                                              const THtTextCallback& AOnText) {
  return THtOfficeDocument::ConvertStreamtoText(Class(), Stream, OnPasswordRequest, AOnText);
}

// --- format detection --------------------------------------------------------------

namespace {

bool IsBlank(uint8_t c) {
  return c == 8 || c == 9 || c == 10 || c == 13 || c == 32;
}

String CompoundFormat(std::istream& Stream) {
  TCDFContainer cdf(Stream);
  if (cdf.IndexOf(u"WordDocument") >= 0) return u"DOC";
  if (cdf.IndexOf(u"Workbook") >= 0 || cdf.IndexOf(u"Book") >= 0) return u"XLS";
  if (cdf.IndexOf(u"PowerPoint Document") >= 0) return u"PPT";
  if (cdf.IndexOf(u"__properties_version1.0") >= 0) return u"MSG";
  return {};
}

String ZipFormat(std::istream& Stream) {
  THtZipReader zip(Stream);
  static constexpr std::pair<const char16_t*, const char16_t*> kNames[] = {
      {u"xl/workbook.xml", u"XLSX"},
      {u"ppt/presentation.xml", u"PPTX"},
      {u"word/document.xml", u"DOCX"},
      {u"OEBPS/content.opf", u"EPUB"},
      {u"content.xml", u"SXC"}};
  for (const auto& [name, type] : kNames)
    if (zip.IndexOf(name) >= 0) return type;
  return {};
}

String Detect(std::istream& Stream, const uint8_t* b, std::streampos P) {
  if (b[0] == 0xD0 && b[1] == 0xCF && b[2] == 0x11) {
    try {
      Stream.clear();
      Stream.seekg(P);
      return CompoundFormat(Stream);
    } catch (...) {
      return {};
    }
  }
  if (std::memcmp(b, "{\\rt", 4) == 0) return u"RTF";
  if (b[0] == 0x09 && b[1] == 0x08) return u"XLS";
  if (b[0] == 'P' && b[1] == 'K' && b[2] == 3) {
    try {
      Stream.clear();
      Stream.seekg(P);
      String type = ZipFormat(Stream);
      if (!type.empty()) return type;
    } catch (...) {
    }
  }
  if (std::memcmp(b, "%PDF", 4) == 0) return u"PDF";
  auto afterBom = [b](int from) -> String {
    for (int i = from; i < 512; ++i)
      if (!IsBlank(b[i])) return b[i] == '<' ? u"HTML" : u"TXT";
    return {};
  };
  if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return afterBom(3);
  if ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE)) return afterBom(2);
  int i = 0;
  while (i < 512 && IsBlank(b[i])) ++i;
  if (i >= 504) return {};
  auto lower = [](uint8_t c) { return uint8_t(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  if (b[i] == '<' && lower(b[i + 1]) == 'h' && lower(b[i + 2]) == 't' && lower(b[i + 3]) == 'm')
    return u"HTML";
  if (std::memcmp(b + i, "From:", 5) == 0) return u"EML";
  return {};
}

}  // namespace

String THtFormatQualifier::DetectFormat(std::istream& Stream) {
  Stream.clear();
  const std::streampos P = Stream.tellg();
  if (P < 0) return {};
  Stream.seekg(0, std::ios::end);
  const std::streampos end = Stream.tellg();
  Stream.clear();
  Stream.seekg(P);
  if (end < 0 || int64_t(end) - int64_t(P) < 512) return {};
  uint8_t buf[512] = {};
  Stream.read(reinterpret_cast<char*>(buf), 512);
  String result;
  try {
    result = Detect(Stream, buf, P);
  } catch (...) {
    result.clear();
  }
  Stream.clear();
  Stream.seekg(P);
  return result;
}

// --- registration -------------------------------------------------------------------

namespace {

std::mutex gStartLock;
int gUseCount = 0;
void (*gInitPDF)() = nullptr;
void (*gDOCX)() = nullptr;
void (*gPDFExporter)() = nullptr;
// The lock of the lazily built preset-shape library.
std::unique_ptr<std::recursive_mutex> gShapeLock;

}  // namespace

void SetOfficeStartupHooks(void (*InitPDFCharClasses)(), void (*RegisterDOCXElementClasses)(),
                           void (*RegisterPDFExporter)()) {
  std::lock_guard lock(gStartLock);
  gInitPDF = InitPDFCharClasses;
  gDOCX = RegisterDOCXElementClasses;
  gPDFExporter = RegisterPDFExporter;
}

void InitOfficeConverters() {
  std::lock_guard lock(gStartLock);
  if (gUseCount++ > 0) return;
  gShapeLock = std::make_unique<std::recursive_mutex>();
  // Built here, before any conversion can run, and only read afterwards.
  InitRTFControlWords();
  if (gInitPDF) gInitPDF();
  if (gDOCX) gDOCX();
  RegisterDOCXElementClasses();
  // The reader classes built so far.
  RegisterDocumentClass(TExcelDocument::Class());
  RegisterDocumentClass(TWordDocument::Class());
  RegisterDocumentClass(TPowerPointDocument::Class());
  RegisterDocumentClass(TOutlookMessage::Class());
  RegisterDocumentClass(TTextDocument::Class());
  RegisterDocumentClass(TCSVDocument::Class());
  RegisterDocumentClass(THTMLContainer::Class());
  RegisterDocumentClass(TMarkDownDocument::Class());
  RegisterDocumentClass(TDOCXDocument::Class());
  RegisterDocumentClass(TRTFDocument::Class());
  RegisterDocumentClass(TPictImage::Class());
  RegisterDocumentClass(THtTiffImage::Class());
  RegisterDocumentClass(THtRarDocument::Class());
  RegisterDocumentClass(THtZipDocument::Class());
  RegisterDocumentClass(TCHMContainer::Class());
  RegisterDocumentClass(THtOfficeMailMessage::Class());
  RegisterDocumentClass(THtBatMailMessage::Class());
  RegisterDocumentClass(THtMBoxMailMessage::Class());
  RegisterDocumentClass(TEPUBDocument::Class());
  RegisterDocumentClass(TFB2Document::Class());
  RegisterDocumentClass(TXLSXDocument::Class());
  RegisterDocumentClass(TPPTXDocument::Class());
  RegisterDocumentClass(TSXCConverter::Class());
  RegisterDocumentClass(TPSTMailMessage::Class());
  // Outlook stores as SQL tables inside folder schemas.
  RegisterOutlookSchemaFile();
  struct Rec {
    const char16_t *Type, *Mask, *Name;
    const char* Class;
  };
  static constexpr Rec kRecs[] = {
      {u"DOC", u"*.doc", u"Word 97-2003", "TWordDocument"},
      {u"DOCX", u"*.docx", u"Word", "TDOCXDocument"},
      {u"XLS", u"*.xls", u"Excel 97-2003", "TExcelDocument"},
      {u"XLSX", u"*.xlsx", u"Excel", "TXLSXDocument"},
      {u"XLSB", u"*.xlsb", u"Excel Binary", "TXLSXDocument"},
      {u"PPT", u"*.ppt", u"PowerPoint 97-2003", "TPowerPointDocument"},
      {u"PPTX", u"*.pptx", u"PowerPoint", "TPPTXDocument"},
      {u"EPUB", u"*.epub", u"EPub", "TEPUBDocument"},
      {u"PDF", u"*.pdf", u"PDF", "TPDFDocument"},
      {u"RTF", u"*.rtf", u"Rich Text Format", "TRTFDocument"},
      {u"HTML", u"*.html", u"HTML", "THTMLContainer"},
      {u"HTM", u"*.htm", u"HTML", "THTMLContainer"},
      {u"TXT", u"*.txt", u"Text", "TTextDocument"},
      {u"CSV", u"*.csv", u"Comma Separated", "TCSVDocument"},
      {u"CFG", u"*.cfg", u"Config", "TTextDocument"},
      {u"MD", u"*.md", u"Markdown", "TMarkDownDocument"},
      {u"MSG", u"*.msg", u"Message", "TOutlookMessage"},
      {u"FB2", u"*.fb2", u"FB2", "TFB2Document"},
      {u"PICT", u"*.pict", u"PICT", "TPictImage"},
      {u"PCT", u"*.pct", u"PICT", "TPictImage"},
      {u"SXC", u"*.sxc", u"SXC", "TSXCConverter"},
      {u"CHM", u"*.chm", u"CHM", "TCHMContainer"},
      {u"CHML", u"*.chml", u"CHM", "TCHMContainer"},
      {u"TIFF", u"*.tiff", u"TIFF", "THtTiffImage"},
      {u"TIF", u"*.tif", u"TIF", "THtTiffImage"},
      {u"RAR", u"*.rar", u"RAR archive", "THtRarDocument"},
      {u"ZIP", u"*.zip", u"ZIP archive", "THtZipDocument"},
      // The mail converters; the last three open the body files of the mail folders.
      {u"EML", u"*.eml", u"Email", "THtOfficeMailMessage"},
      {u"TBM", u"*.tbm", u"The Bat", "THtBatMailMessage"},
      {u"OLM", u"*.olm", u"Outlook", "TPSTMailMessage"},
      {u"MBM", u"*.mbm", u"MBox", "THtMBoxMailMessage"},
  };
  for (const Rec& r : kRecs)
    THtDocumentConverter::RegisterConverter(r.Type, r.Mask, r.Name,
                                            std::make_shared<TBaseConverterInt>(r.Class));
  THtDocumentConverter::RegisterFormatQualifier(std::make_shared<THtFormatQualifier>());
  if (gPDFExporter) gPDFExporter();
  // Workbooks as tables of the SQL file and folder schemas.
  RegisterWorkbookFileClasses();
}

void FinalizeOfficeConverters() {
  std::lock_guard lock(gStartLock);
  if (gUseCount == 0 || --gUseCount > 0) return;
  gShapeLock.reset();
  FinalizeRTFControlWords();
  FreeDOCXElementClasses();
  TMDParser::UnregisterExtensions();
  UnregisterWorkbookFileClasses();
  UnregisterOutlookSchemaFile();
}

}  // namespace ht
