// The streaming XML reader: THtSAXXMLParser reads XML from a stream in fixed-size
// blocks and reports one event at a time (a start tag with its attributes, an end
// tag, a text) without building a tree. The office readers walk huge machine-written
// parts with it in constant memory; the e-book reader pulls plain text out of XHTML
// chapters with ExtractText.
//
// The reader scans bytes of 8-bit encodings (UTF-8 and ANSI code pages, double-byte
// Far-East pages included) and decodes names, values and text to UTF-16 as it goes.
// UTF-16 input (a byte-order mark FE FF or FF FE) is turned into UTF-8 as it is read,
// so Position then counts bytes of that UTF-8 form after the two bytes of the mark.
//
// What it recognises:
// - start and end tags; "/>" ends the element it opened;
// - processing instructions and the XML declaration as a start tag named "?target"
//   (pseudo-attributes as attributes) and an end tag at their "?>"; the declaration's
//   encoding switches the decoding of what follows;
// - comments and document type declarations are skipped; the text of a CDATA section
//   is text (taken as written); a text event runs on across both, so text around a
//   comment or CDATA section arrives as one event;
// - character references "&#N;"/"&#xH;" (above U+FFFF as a surrogate pair) and the
//   named references of HTML; an unknown or unterminated reference stays as written.
// Nothing is validated: unbalanced tags are reported as read and Level follows them.
//
// Memory stays bounded: one buffer (256 KiB by default, never grown) plus the current
// event. An event whose bytes exceed MaxTokenSize (64 MiB by default) or a start tag
// with more than kMaxAttributes attributes raises EHtXML.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "core/base/fast_string.h"
#include "core/base/string.h"
#include "core/html/html_parser.h"
#include "core/nodes/node.h"
#include "core/xml_json/xml_error.h"

namespace ht {

enum class THtSAXEventType : uint8_t { seTagStart, seTagEnd, seText };

class THtSAXXMLParser;

// Called by ExtractText after each text event with the text collected so far; false
// stops the extraction.
using THtTextCallback = std::function<bool(THtSAXXMLParser* Sender, TFastString& AText)>;

class THtSAXXMLParser {
 public:
  static constexpr int32_t kDefaultBufferSize = 262144;
  // Smaller sizes are raised to this: a character reference needs a few dozen bytes
  // of look-ahead.
  static constexpr int32_t kMinBufferSize = 64;
  static constexpr int64_t kDefaultMaxTokenSize = int64_t(64) << 20;
  static constexpr int32_t kMaxAttributes = 10000;

  // Reads from the stream's current position on (the first block at once). A leading
  // EF BB BF selects UTF-8, FE FF or FF FE UTF-16; the mark is skipped. The stream
  // must outlive the reader.
  THtSAXXMLParser(std::istream& ASourceStream, THtmlEncoding AEncoding,
                  int32_t ABufferSize = kDefaultBufferSize);
  // Opens the file for reading (EFOpenError "Cannot open file "NAME". REASON" when it
  // cannot be opened) and reads it as above.
  static std::unique_ptr<THtSAXXMLParser> CreateFromFile(StringView AFileName,
                                                         THtmlEncoding AEncoding,
                                                         int32_t ABufferSize = kDefaultBufferSize);
  ~THtSAXXMLParser();
  THtSAXXMLParser(const THtSAXXMLParser&) = delete;
  THtSAXXMLParser& operator=(const THtSAXXMLParser&) = delete;

  // Reads the next event; false when the data is exhausted.
  bool Next();
  // Value of an attribute of the last start tag (names ignore case); empty when absent.
  String GetAttr(StringView AttrName) const;
  // After a start-tag event: reads events until that element's end tag has been read
  // (Level below its value at the call) or the data ends.
  void SkipLevel();
  // Stream offset of the next unread byte, relative to the stream's position at
  // creation.
  int64_t Position() const noexcept { return FBufPosition + FBufStart; }
  // Reads the rest of the data as plain text into FS: a CR before elements whose name
  // begins with p, td, div or li, whitespace runs reduced, nothing from inside head
  // (or header) elements. AOnText, when set, is called after each text event.
  void ExtractText(TFastString& FS, const THtTextCallback& AOnText = nullptr);

  // Tag of the last start or end tag as written (with its prefix).
  const String& Tag() const noexcept { return FTag; }
  // Tag without its namespace prefix (the text after the first ":").
  const String& TagNS() const noexcept { return FTagNS; }
  // Attributes of the last start tag (a case-insensitive list: names folded to
  // lower case).
  const THtAttributes& Attributes() const noexcept { return *FAttributes; }
  // Text of the last text event.
  const String& Text() const noexcept { return FText; }
  THtSAXEventType EventType() const noexcept { return FLastEvent; }

  THtmlEncoding Encoding() const noexcept { return FEncoding; }
  // The code page used for heANSI.
  int32_t CodePage() const noexcept { return FCodePage; }
  // Size of the read buffer; it never changes.
  int32_t BufferSize() const noexcept { return int32_t(FBuf.size()); }

  // Element depth: +1 at each start tag, -1 at each end tag.
  int32_t Level = 0;
  // Bytes one event may span before EHtXML is raised.
  int64_t MaxTokenSize = kDefaultMaxTokenSize;

 private:
  String FAttrName;
  String FAttrValue;
  bool FEncodingProcessed = false;
  std::istream* FStream;
  std::unique_ptr<std::istream> FOwnStream;
  THtmlEncoding FEncoding;
  String FTag;
  String FTagNS;
  std::unique_ptr<THtAttributes> FAttributes;
  String FText;
  std::vector<uint8_t> FBuf;
  int32_t FBufStart = 0;
  int32_t FBufEnd = 0;
  int64_t FBufPosition = 0;
  THtSAXEventType FLastEvent = THtSAXEventType::seTagEnd;
  int32_t FCodePage = 0;

  // The last start tag stopped at "/" or "?" (a possible "/>" or "?>" follows).
  bool FPendingClose = false;
  // Position where the current event began (for MaxTokenSize).
  int64_t FTokenStart = 0;
  bool FEof = false;

  // How bytes of FEncoding become characters.
  enum class TDecodeMode : uint8_t { dmUtf8, dmSingleByte, dmMultiByte };
  TDecodeMode FMode = TDecodeMode::dmUtf8;
  int32_t FDecodeCodePage = 0;
  std::array<Char, 256> FByteTable{};
  std::array<bool, 256> FLeadByte{};

  // UTF-16 input turned into UTF-8.
  bool FUtf16 = false;
  bool FUtf16BigEndian = false;
  std::string FRawInit;  // bytes of the first block after the mark, not yet converted
  size_t FRawInitPos = 0;
  std::vector<uint8_t> FRaw;
  int32_t FRawLen = 0;  // carried bytes at the start of FRaw

  explicit THtSAXXMLParser(THtmlEncoding AEncoding, int32_t ABufferSize);
  void Init(std::istream& ASourceStream);

  int32_t FillBuffer();
  int32_t ReadSource(uint8_t* Dst, int32_t Count);
  int32_t ReadUtf16(uint8_t* Dst, int32_t Room);
  bool Ensure(int32_t Count);
  bool Matches(const char* Literal, int32_t Len);
  void SkipBlanks();

  void SetupDecoding();
  void AppendDecoded(String& Out, int32_t From, int32_t To);
  int32_t CompleteCharEnd(int32_t From, int32_t To) const;
  void ReadRun(String& Out, const bool* Stop, bool Entities);
  void ReadEntity(String& Out);
  void ReadText(String& Out);
  void ReadCData(String& Out);
  void SkipComment();
  void SkipDeclaration();
  void SkipToPIEnd();
  void SkipName();
  void SkipAttributes();

  void ReadName();
  void ReadStartTag();
  void FinishStartTag();
  void ReadEndTag();
  // InPI: inside a processing instruction, where "?" ends names and bare values.
  void ReadAttribute(bool InPI);
  void ProcessXMLDeclaration();
  void IncLevel();
  void DecLevel();
  void CheckTextAfterText();
  void ExtractTextEvent(TFastString& FS, bool InHead);
  [[noreturn]] void RaiseAtPosition(StringView Message) const;
};

}  // namespace ht
