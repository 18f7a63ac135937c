// The PDF document on its reading side: the file's bytes, the cross-reference
// data (tables and streams along the Prev chain of incremental updates),
// objects loaded on demand by number and kept, object streams, the trailer,
// the security handler, the catalog, the document information and the page
// list from the page tree.
//
// Outside data: every chain (Prev, the page tree, object streams, references
// followed while an object loads) stops at a node it has already visited; an
// object that fails to load goes through OnObjectError.
//
// Layers of the PDF library, each a sub-folder of src/pdf with an include root of its
// own in the build (an upward include does not compile), from the bottom: syntax/ -
// the lexer, the objects, the token writer, the stream filters with the CCITT and
// JBIG2 decoders they use, the security handler and its decryption library, this
// document and its pages' structure; then side by side content/ - the content-stream
// interpreter with its graphics state, colour spaces, shadings, images and forms,
// fonts and CMaps, the page output it draws into (a page as SVG, HTML or text) and
// the web fonts of converted pages - and writer/ - the PDF export with its page
// canvas and fonts and the ToUnicode CMap writer. On top, in src/pdf itself, the
// converter registered for "PDF". A member of this document whose code needs a
// higher layer (the style sheet, the fonts, the colour spaces) is defined there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "canvas/matrix.h"
#include "core/base/fast_string.h"
#include "core/base/string.h"
#include "css/style_set.h"
#include "office/base/office_document.h"
#include "pdf/syntax/pdf_page.h"

namespace ht {

class TPDFObject;
class TPDFDictionary;
class TPDFEncryption;
class TPDFTokenizer;
class TPDFDocument;
class TPDFColorSpace;
class TPDFArray;
class TPDFFont;
class TPDFFontStream;
class TPDFStreamObject;


// Asked for a form field's HTML: the document, the widget annotation, its
// rectangle in CSS px and the page matrix; true means HTML holds the field.
using TPDFFormFieldEvent = std::function<bool(TPDFDocument* Sender, TPDFDictionary& Annotation,
                                              const TRectF& R, const THtMatrixData& PageMatrix,
                                              String& HTML)>;

// PDF text-string bytes to text: a UTF-16 (big or little endian) or UTF-8
// byte-order mark decides, else PDFDocEncoding; NUL becomes a space.
String PDFTextBytesToString(std::string_view Bytes);

class TPDFDocument {
 public:
  TPDFDocument();
  virtual ~TPDFDocument();
  TPDFDocument(const TPDFDocument&) = delete;
  TPDFDocument& operator=(const TPDFDocument&) = delete;

  // Reads the file structure of Bytes (the whole file).
  void LoadFromBytes(std::string Bytes);
  // Raises EFOpenError when the file cannot be read.
  void LoadFromFile(const std::string& FileName);

  // The indirect object with this number, loaded when needed; nullptr when the
  // number has no entry (or its load failed and OnObjectError dropped the error).
  virtual TPDFObject* GetObject(int32_t Number);
  // Decodes the object stream with this number once, registering its objects.
  void LoadObjectStream(int32_t Number);
  bool Encrypted() const { return Encryption != nullptr; }
  // Decrypts the bytes of a string or stream of the given object in place.
  virtual void Decrypt(std::string& Data, int32_t Number, int32_t Generation, bool IsString = false);
  // Whether the data of a stream with this dictionary is encrypted.
  bool StreamEncrypted(const TPDFDictionary& Dictionary) const;

  // The colour space of a name or array (nullptr: by DefaultKind, 1 DeviceRGB,
  // 2 DeviceGray, 3 DeviceCMYK, 4 Pattern); the caller owns it.
  std::unique_ptr<TPDFColorSpace> CreateColorSpace(TPDFObject* Object, int DefaultKind);

  // The font of a font dictionary, loaded on first use and kept; raises what
  // loading raises (the interpreter keeps its previous font then), and gives
  // nullptr for a dictionary that failed before.
  TPDFFont* LoadFont(TPDFDictionary* FontObject);
  // The font already loaded for a dictionary, or nullptr.
  TPDFFont* FontFor(TPDFDictionary* FontObject) const;
  // The parsed program of a font-program stream, made once and shared.
  TPDFFontStream* FontProgram(TPDFStreamObject& Stream, int32_t Kind);
  // Parses the programs of the pages' fonts on a few threads ahead of the pages: each
  // waits for the first font that asks for it (FontProgram), so the fonts and their
  // programs keep the order and the use they would have without.
  void PreloadFontPrograms();
  // The fonts in order of loading; the font programs.
  // (Shared pointers so that this header needs no font declarations.)
  std::vector<std::shared_ptr<TPDFFont>> Fonts;
  std::vector<std::shared_ptr<TPDFFontStream>> FontPrograms;
  // The ToUnicode maps read from installed fonts for fonts without a program, by
  // name and style (nullptr: none to be had), shared by the fonts that ask.
  std::unordered_map<String, std::shared_ptr<class TPDFCMap>> InstalledToUnicode;

  int32_t PageCount() const { return int32_t(Pages.size()); }
  TPDFPage* GetPage(int32_t Index) const;

  // Text strings to text: UTF-16BE with its mark, else PDFDocEncoding; NUL becomes a space.
  String DecodeTextString(TPDFObject* Object, int32_t ObjNum, int32_t Gen);
  String DecodeTextBytes(std::string Bytes, int32_t ObjNum, int32_t Gen);

  // Reads the first value of Text (PDF syntax), then takes the indirect objects
  // that follow it into the document, so that the value's references resolve.
  std::unique_ptr<TPDFObject> ReadText(std::string Text);

  // Takes an object into the document; it is cached under its number unless
  // that number is cached already. Returns the object.
  TPDFObject* AddObject(std::unique_ptr<TPDFObject> Object);

  bool LoadImages = true;
  bool EmbedImages = true;
  // Upper bound of the decoded size of one stream; decoding stops there.
  int64_t MaxDecodedSize = int64_t(256) << 20;
  // Tried after the empty password; never written anywhere.
  String Password;
  // Asked for another password while none tried is valid; false gives up.
  std::function<bool(TPDFDocument* Sender, String& Password)> OnPasswordRequest;
  // Asked when an object fails to load; true drops the error (the object is then missing).
  std::function<bool(TPDFDocument* Sender, const std::exception& E)> OnObjectError;
  String Title;

  // Conversion to HTML (the converter framework's switches and the page output's state).
  bool EmbedFonts = true;
  bool ReadFontPrograms = true;
  bool FormInputs = false;
  String ImagePrefix;
  bool TextMode() const { return textMode_; }
  // True also turns LoadImages and ReadFontPrograms off.
  void SetTextMode(bool Value);
  TPDFFormFieldEvent OnFormField;
  std::vector<THtTOCRec> TOC;
  int32_t ClipCounter = 0;
  int32_t GradientCounter = 0;
  THtMatrixData PageMatrix;
  int32_t CSSPageLimit = -1;
  TStyleIndexer StyleIndexer;
  String StyleSheet;
  TPDFDictionary* Dests = nullptr;  // the catalog's Dests, or the Names tree's Dests

  // "<style>" + the style sheet + "</style>" + the pages' HTML.
  String AsStyledHTML();
  // The pages' HTML without the style sheet.
  String AsHTML();
  // The same appended to B, the style sheet built beside it.
  void WriteHTML(TFastString& B);
  // Plain text: the pages' text layers in text mode, else the inner text of the HTML.
  String AsText(const std::function<bool(TPDFDocument* Sender, const TFastString& Text)>& OnText = {});
  String CSS() const { return StyleSheet; }
  void BuildCSS();
  // The @font-face rules of the embedded font programs, each followed by CR LF.
  void BuildFontFaces(TFastString& CSS);
  // The bytes behind a resource name of the HTML ("page" + index + "." ..., or
  // an image reference); empty when there are none.
  std::string GetEmbeddedData(StringView Name);
  // Reads the outline below Item into TOC (the root is level 0).
  void ReadOutline(TPDFDictionary* Item, int32_t Level);
  // "pdfpage" + the page index of a destination, a named one looked up in Dests.
  String DestinationLink(TPDFObject* D, int32_t ObjNum = 0, int32_t Gen = 0);
  // The page index of an explicit destination (an array, or a dictionary with D); -1 otherwise.
  int32_t DestPageIndex(TPDFObject* D);
  // The value of a named destination (a string or name) in Dests, or nullptr.
  TPDFObject* ResolveNamedDest(TPDFObject* D, int32_t ObjNum = 0, int32_t Gen = 0);

  std::unique_ptr<TPDFTokenizer> Tokenizer;
  std::vector<std::unique_ptr<TPDFObject>> Objects;
  std::unordered_map<int32_t, TPDFObject*> ObjectCache;
  std::vector<std::unique_ptr<TPDFPage>> Pages;
  std::unique_ptr<TPDFDictionary> Trailer;  // the trailer found by the fall-back search
  std::unique_ptr<TPDFEncryption> Encryption;
  std::string DocumentID;
  // Object number to file offset (from the tokenizer's FileStart), or to minus the
  // number of the object stream holding it.
  std::unordered_map<int32_t, int64_t> XRefOffsets;
  std::unordered_set<int32_t> FreeObjects;
  TPDFDictionary* EncryptTrailer = nullptr;
  TPDFDictionary* InfoTrailer = nullptr;  // the Info dictionary after Parse
  TPDFDictionary* RootTrailer = nullptr;
  TPDFDictionary* Catalog = nullptr;
  TPDFDictionary* PagesRoot = nullptr;
  TPDFDictionary* StructTreeRoot = nullptr;

 protected:
  virtual void Parse();

 private:
  bool LoadXRef();
  void ReadXRefTable();
  void ReadXRefStream(TPDFObject& Stream);
  TPDFDictionary* ReadSection(std::unordered_set<size_t>& Visited, size_t Offset, bool& Ended);
  void ReadID(TPDFDictionary& D);
  void LoadPages();
  void AddPages(TPDFDictionary& Node, int Depth, int32_t& Counter, std::unordered_set<TPDFDictionary*>& Visited);
  void SetUpEncryption(TPDFDictionary& Encrypt);

  std::unordered_set<int32_t> loading_;         // objects being loaded by number
  std::unordered_set<int32_t> loadingStreams_;  // object streams being decoded
  std::unordered_set<int32_t> clearObjects_;    // the Encrypt dictionary and cross-reference streams
  bool textMode_ = false;
  std::unordered_map<TPDFDictionary*, TPDFFont*> fontTable_;
  std::unordered_set<TPDFDictionary*> failedFonts_;  // not tried again
  std::unordered_map<TPDFStreamObject*, TPDFFontStream*> programTable_;
  // Programs parsed ahead that no font has asked for yet.
  std::unordered_map<TPDFStreamObject*, std::shared_ptr<TPDFFontStream>> preloadedPrograms_;
};

}  // namespace ht
