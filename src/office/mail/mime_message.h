// THtMIMEMessage reads one Internet mail message (a header block followed by a
// single body or by MIME parts) from a window of a stream, forward only, through a
// fixed buffer of 4097 bytes, and offers the decoded header values, the body text,
// the parts with their decoded content and the recipients.
//
// Outside data: multiparts nest at most 32 deep (deeper ones give no parts), a
// message has at most 10,000 parts (the rest are skipped), a header block keeps at
// most 1 MiB of lines (the rest are read past), and a decoded part is never larger
// than its encoded bytes. The reader raises no errors of its own; errors of the
// stream reach the caller.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "core/base/datetime.h"
#include "core/base/string.h"
#include "office/mail/mime_decode.h"

namespace ht {

// Header fields in the form name=value: names lower-case, one entry per name (a
// later field replaces an earlier one), look-ups ignoring case.
class THtMIMEHeader {
 public:
  String Value(StringView AName) const;
  // An empty value removes the entry.
  void SetValue(StringView AName, StringView AValue);
  int32_t Count() const { return int32_t(FItems.size()); }
  const std::vector<std::pair<String, String>>& Items() const { return FItems; }
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::pair<String, String>> FItems;
};

struct THtMessagePart {
  // RawContent already holds decoded bytes (or Content the final text).
  bool Decoded = false;
  // Content-Type, lower-case, parameters included.
  String MimeType;
  // Content-ID without its angle brackets.
  String CID;
  // Content-Disposition up to its first ";".
  String Disposition;
  // Content-Transfer-Encoding, lower-case.
  String TransferEncoding;
  // "filename" of Content-Disposition, else "name" of Content-Type.
  String FileName;
  // "name" of Content-Type.
  String Name;
  // The header field "x-content-file".
  String ContentFile;
  // The decoded text of a text part.
  String Content;
  // The body bytes of a part that is not text.
  TBytes RawContent;
  // MimeType begins with "text/".
  bool IsText = false;
  // Disposition is empty or "inline".
  bool IsInline = false;
};

class THtMIMEMessage {
 public:
  THtMIMEMessage() = default;
  THtMIMEMessage(const THtMIMEMessage&) = delete;
  THtMIMEMessage& operator=(const THtMIMEMessage&) = delete;

  static constexpr int32_t MaxNesting = 32;
  static constexpr int32_t MaxParts = 10000;
  static constexpr int64_t MaxHeaderBytes = 1 << 20;

  // Reads the file (raises EFOpenError when it cannot be opened).
  void LoadfromFile(StringView AFileName);
  // The message occupies AStreamSize bytes from the stream's position, or runs to the
  // stream's end when AStreamSize < 0.
  void LoadfromStream(std::istream& AStream, int64_t AStreamSize);

  static String DecodeCharset(std::string_view AText, StringView ACharset) {
    return ht::DecodeCharset(AText, ACharset);
  }
  static String DecodeHeader(StringView AHeader) { return ht::DecodeHeader(AHeader); }
  static String DecodeText(std::string_view AData, StringView AEncoding, StringView ACharset) {
    return ht::DecodeText(AData, AEncoding, ACharset);
  }
  static std::string DecodeBody(std::string_view AData, StringView AEncoding) {
    return ht::DecodeBody(AData, AEncoding);
  }

  // Transfer-decodes RawContent of one part once ("base64", "quoted-printable").
  void DecodePart(int32_t Index);

  String ContentType() const { return FHeader.Value(u"content-type"); }
  String ContentTransferEncoding() const { return FHeader.Value(u"content-transfer-encoding"); }
  String Charset() const { return GetHeaderParam(ContentType(), u"charset"); }
  String Subject() const;
  String FromNameAddress() const;
  String ToNameAddress() const;
  String FromName() const;
  String FromAddress() const;
  // The first part of type text/html (text/plain) not disposed as an attachment, or -1.
  int32_t HTMLBodyIndex() const;
  int32_t TextBodyIndex() const;

  const THtMIMEHeader& Header() const { return FHeader; }

  // Local time at which the message was received or dated; 0 when unknown.
  TDateTime FReceived = 0;
  std::vector<THtMessagePart> Parts;
  // The body of a message that is not multipart.
  String Body;
  // The decoded bytes of a single-part picture too small to show inline (Body is
  // then <img src="body"/>).
  TBytes BodyImage;
  // The entries of the To field, as written.
  std::vector<String> Recipients;

 private:
  static constexpr int32_t BufSize = 4097;

  // Refills the buffer after moving the unread bytes to its front; false when
  // nothing more could be read.
  bool Fill();
  // One line up to and including its LF (pieces of at most 4097 bytes); empty at the
  // end of the window.
  std::string ReadLine();
  // Appends the bytes up to ADelimiter to AOut (null: skipped) and reads past it;
  // false when the window ended first.
  bool ReadToBoundary(std::string_view ADelimiter, TBytes* AOut);
  void ReadHeader(THtMIMEHeader& AHeader);
  void ReadSinglePartBody();
  void ReadMultipart(const THtMIMEHeader& AHeader, int32_t ADepth);
  void AddPart(const THtMIMEHeader& AHeader, TBytes&& AData);
  void ParseRecipients();
  bool AtEnd();

  std::istream* FStream = nullptr;
  int64_t FStreamEnd = 0;
  // Absolute stream position of the next byte to read into the buffer.
  int64_t FStreamPos = 0;
  char FBuf[BufSize] = {};
  int32_t FBufStart = 0;
  int32_t FBufEnd = -1;
  THtMIMEHeader FHeader;
  // How many parts this message may still take.
  int64_t FPartLimit = MaxParts;
};

}  // namespace ht
