#include "office/mail/mime_message.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <streambuf>

#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "core/io/files.h"

namespace ht {

namespace {

// A read-only stream over bytes the caller keeps.
class TBytesViewBuf : public std::streambuf {
 public:
  TBytesViewBuf(const uint8_t* Data, size_t Size) {
    char* p = const_cast<char*>(reinterpret_cast<const char*>(Data));
    setg(p, p, p + Size);
  }

 protected:
  pos_type seekoff(off_type Off, std::ios_base::seekdir Dir, std::ios_base::openmode) override {
    off_type to = Dir == std::ios_base::beg   ? Off
                  : Dir == std::ios_base::cur ? off_type(gptr() - eback()) + Off
                                              : off_type(egptr() - eback()) + Off;
    if (to < 0 || to > egptr() - eback()) return pos_type(off_type(-1));
    setg(eback(), eback() + to, egptr());
    return pos_type(to);
  }
  pos_type seekpos(pos_type Pos, std::ios_base::openmode Which) override {
    return seekoff(off_type(Pos), std::ios_base::beg, Which);
  }
};

bool StartsNoCase(StringView S, StringView Prefix) {
  if (S.size() < Prefix.size()) return false;
  for (size_t i = 0; i < Prefix.size(); ++i) {
    char16_t c = S[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    if (c != Prefix[i]) return false;
  }
  return true;
}

std::string_view View(const TBytes& B) {
  return std::string_view(reinterpret_cast<const char*>(B.data()), B.size());
}

std::string NarrowAscii(StringView S) {
  std::string out(S.size(), '\0');
  for (size_t i = 0; i < S.size(); ++i) out[i] = char(uint8_t(S[i]));
  return out;
}

}  // namespace

// --- header list --------------------------------------------------------------------

String THtMIMEHeader::Value(StringView AName) const {
  for (const auto& [name, value] : FItems)
    if (name.size() == AName.size() && StartsNoCase(AName, name)) return value;
  return {};
}

void THtMIMEHeader::SetValue(StringView AName, StringView AValue) {
  for (auto it = FItems.begin(); it != FItems.end(); ++it) {
    if (it->first.size() == AName.size() && StartsNoCase(AName, it->first)) {
      if (AValue.empty())
        FItems.erase(it);
      else
        it->second = String(AValue);
      return;
    }
  }
  if (!AValue.empty()) FItems.emplace_back(AsciiLower(AName), String(AValue));
}

// --- buffered reading ---------------------------------------------------------------

bool THtMIMEMessage::Fill() {
  int32_t unread = FBufEnd >= FBufStart ? FBufEnd - FBufStart + 1 : 0;
  if (unread > 0 && FBufStart > 0) std::memmove(FBuf, FBuf + FBufStart, size_t(unread));
  FBufStart = 0;
  FBufEnd = unread - 1;
  const int64_t room = std::min<int64_t>(BufSize - unread, FStreamEnd - FStreamPos);
  if (room <= 0) return false;
  FStream->read(FBuf + unread, std::streamsize(room));
  const int64_t got = FStream->gcount();
  if (got < room) {
    // The stream ended before the window did.
    FStream->clear();
    FStreamEnd = FStreamPos + got;
  }
  FStreamPos += got;
  FBufEnd = unread + int32_t(got) - 1;
  return got > 0;
}

bool THtMIMEMessage::AtEnd() {
  return FBufEnd < FBufStart && !Fill();
}

std::string THtMIMEMessage::ReadLine() {
  while (true) {
    if (FBufEnd >= FBufStart) {
      const char* from = FBuf + FBufStart;
      const size_t n = size_t(FBufEnd - FBufStart + 1);
      if (const void* lf = std::memchr(from, '\n', n)) {
        const size_t len = size_t(static_cast<const char*>(lf) - from) + 1;
        FBufStart += int32_t(len);
        return std::string(from, len);
      }
      if (FBufStart == 0 && FBufEnd == BufSize - 1) {
        // A line longer than the buffer comes back in pieces.
        FBufStart = BufSize;
        return std::string(FBuf, BufSize);
      }
    }
    if (!Fill()) {
      std::string rest;
      if (FBufEnd >= FBufStart) rest.assign(FBuf + FBufStart, size_t(FBufEnd - FBufStart + 1));
      FBufStart = FBufEnd + 1;
      return rest;
    }
  }
}

bool THtMIMEMessage::ReadToBoundary(std::string_view ADelimiter, TBytes* AOut) {
  const size_t len = ADelimiter.size();
  auto append = [AOut](const char* p, size_t n) {
    if (AOut && n) AOut->insert(AOut->end(), p, p + n);
  };
  while (true) {
    if (FBufEnd >= FBufStart) {
      const std::string_view buf(FBuf + FBufStart, size_t(FBufEnd - FBufStart + 1));
      const size_t k = buf.find(ADelimiter);
      if (k != std::string_view::npos) {
        append(buf.data(), k);
        FBufStart += int32_t(k + len);
        return true;
      }
      // Keep what could be the start of a delimiter cut by the buffer's end.
      const size_t keep = std::min(buf.size(), len - 1);
      append(buf.data(), buf.size() - keep);
      FBufStart += int32_t(buf.size() - keep);
    }
    if (!Fill()) {
      if (FBufEnd >= FBufStart) append(FBuf + FBufStart, size_t(FBufEnd - FBufStart + 1));
      FBufStart = FBufEnd + 1;
      return false;
    }
  }
}

void THtMIMEMessage::ReadHeader(THtMIMEHeader& AHeader) {
  std::string line;
  do {
    line = ReadLine();
  } while (line == "\r\n" || line == "\n");
  std::vector<std::string> lines;
  int64_t kept = 0;
  std::string charsetLine;
  while (!line.empty() && line != "\r\n" && line != "\n") {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (kept + int64_t(line.size()) <= MaxHeaderBytes) {
      kept += int64_t(line.size());
      // The last line naming a charset gives the charset of 8-bit header bytes.
      std::string lower = line;
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
      const size_t at = lower.find("charset=");
      if (at != std::string::npos) charsetLine = line.substr(at);
      lines.push_back(std::move(line));
    }
    line = ReadLine();
  }
  String charset(charsetLine.size(), u'\0');
  for (size_t i = 0; i < charsetLine.size(); ++i) charset[i] = char16_t(uint8_t(charsetLine[i]));

  String name, value;
  auto store = [&] {
    if (name.empty()) return;
    if (value.find(u"=?") != String::npos) value = DecodeHeader(value);
    AHeader.SetValue(name, value);
  };
  for (const std::string& l : lines) {
    if (l.empty() || uint8_t(l[0]) <= 32) {
      value += HeaderBytesToStr(l, charset);
      continue;
    }
    store();
    const String text = HeaderBytesToStr(l, charset);
    const size_t colon = text.find(u':');
    if (colon == String::npos) {
      name.clear();
      value.clear();
      continue;
    }
    name = AsciiLower(StringView(text).substr(0, colon));
    size_t b = colon + 1, e = text.size();
    while (b < e && text[b] <= 32) ++b;
    while (e > b && text[e - 1] < 33) --e;
    value = text.substr(b, e - b);
  }
  store();
}

// --- loading ------------------------------------------------------------------------

void THtMIMEMessage::LoadfromFile(StringView AFileName) {
  std::ifstream f(FileNameToPath(AFileName), std::ios::binary);
  if (!f.is_open())
    throw EFOpenError(u"Cannot open file \"" + String(AFileName) +
                      u"\". No such file or directory");
  LoadfromStream(f, -1);
}

void THtMIMEMessage::LoadfromStream(std::istream& AStream, int64_t AStreamSize) {
  FStream = &AStream;
  AStream.clear();
  int64_t pos = int64_t(AStream.tellg());
  if (AStreamSize < 0) {
    if (pos >= 0) {
      AStream.seekg(0, std::ios::end);
      const int64_t end = int64_t(AStream.tellg());
      AStream.clear();
      AStream.seekg(pos);
      FStreamEnd = end >= pos ? end : std::numeric_limits<int64_t>::max();
    } else {
      pos = 0;
      FStreamEnd = std::numeric_limits<int64_t>::max();
    }
  } else {
    if (pos < 0) pos = 0;
    FStreamEnd = pos + AStreamSize;
  }
  FStreamPos = pos;
  FBufStart = 0;
  FBufEnd = -1;
  ReadHeader(FHeader);
  String date = FHeader.Value(u"received");
  if (date.empty()) date = FHeader.Value(u"date");
  if (!date.empty()) {
    try {
      FReceived = ParseMailDate(date);
    } catch (const Exception&) {
      FReceived = 0;
    }
  }
  if (StartsNoCase(ContentType(), u"multipart"))
    ReadMultipart(FHeader, 0);
  else
    ReadSinglePartBody();
  ParseRecipients();
  FStream = nullptr;
}

void THtMIMEMessage::ReadSinglePartBody() {
  TBytes data;
  while (!AtEnd()) {
    data.insert(data.end(), FBuf + FBufStart, FBuf + FBufEnd + 1);
    FBufStart = FBufEnd + 1;
  }
  // A last line "." without a line break ends the message and is not part of it.
  if (!data.empty() && data.back() == '.' && (data.size() == 1 || data[data.size() - 2] == '\n'))
    data.pop_back();
  const String type = ContentType();
  if (StartsNoCase(type, u"image/")) {
    // The transfer encoding is compared in lower case: "Base64" is base64 too.
    const std::string bytes = DecodeBody(View(data), AsciiLower(ContentTransferEncoding()));
    if (data.size() <= 10) {
      Body = u"<img src=\"body\"/>";
      BodyImage.assign(bytes.begin(), bytes.end());
      return;
    }
    const size_t semi = type.find(u';');
    const String bare = Trim(StringView(type).substr(0, semi));
    Body =
        u"<img src=\"data:" + bare + u";base64," + BytesToBase64(std::string_view(bytes)) + u"\"/>";
    return;
  }
  Body = DecodeText(View(data), ContentTransferEncoding(), Charset());
}

void THtMIMEMessage::AddPart(const THtMIMEHeader& AHeader, TBytes&& AData) {
  THtMessagePart p;
  const String type = AHeader.Value(u"content-type");
  p.MimeType = AsciiLower(type);
  p.CID = AHeader.Value(u"content-id");
  if (!p.CID.empty() && p.CID[0] == u'<') p.CID = p.CID.substr(1, p.CID.size() - 2);
  const String disposition = AHeader.Value(u"content-disposition");
  p.Disposition = Trim(StringView(disposition).substr(0, disposition.find(u';')));
  p.TransferEncoding = AsciiLower(AHeader.Value(u"content-transfer-encoding"));
  p.Name = GetHeaderParam(type, u"name");
  p.FileName = GetHeaderParam(disposition, u"filename");
  if (p.FileName.empty()) p.FileName = p.Name;
  p.ContentFile = AHeader.Value(u"x-content-file");
  p.IsText = StartsNoCase(p.MimeType, u"text/");
  p.IsInline = p.Disposition.empty() ||
               (p.Disposition.size() == 6 && StartsNoCase(p.Disposition, u"inline"));
  if (p.IsText) {
    p.Content = DecodeText(View(AData), p.TransferEncoding,
                           AsciiLower(GetHeaderParam(p.MimeType, u"charset")));
    p.Decoded = true;
  } else {
    p.RawContent = std::move(AData);
    p.Decoded = p.TransferEncoding.empty() || p.TransferEncoding == u"7bit" ||
                p.TransferEncoding == u"8bit";
  }
  Parts.push_back(std::move(p));
}

void THtMIMEMessage::ReadMultipart(const THtMIMEHeader& AHeader, int32_t ADepth) {
  const String boundary = GetHeaderParam(AHeader.Value(u"content-type"), u"boundary");
  if (boundary.empty() || boundary.size() > 1000) return;
  const std::string delimiter = "--" + NarrowAscii(boundary);
  if (!ReadToBoundary(delimiter, nullptr)) return;
  ReadLine();
  THtMIMEHeader partHeader;
  while (true) {
    partHeader.Clear();
    ReadHeader(partHeader);
    if (partHeader.Count() == 0 && AtEnd()) break;
    const bool full = int64_t(Parts.size()) >= FPartLimit;
    const String type = partHeader.Value(u"content-type");
    TBytes data;
    const bool found = ReadToBoundary(delimiter, full ? nullptr : &data);
    if (!full) {
      if (StartsNoCase(type, u"multipart/")) {
        if (ADepth + 1 < MaxNesting) {
          auto nested = std::make_unique<THtMIMEMessage>();
          nested->FPartLimit = FPartLimit - int64_t(Parts.size());
          TBytesViewBuf buf(data.data(), data.size());
          std::istream in(&buf);
          nested->FStream = &in;
          nested->FStreamPos = 0;
          nested->FStreamEnd = int64_t(data.size());
          nested->ReadMultipart(partHeader, ADepth + 1);
          for (THtMessagePart& p : nested->Parts) Parts.push_back(std::move(p));
        }
      } else {
        // The line break in front of the delimiter belongs to the delimiter: a
        // binary part keeps exactly its own bytes.
        if (found && !StartsNoCase(type, u"text/")) {
          if (!data.empty() && data.back() == '\n') data.pop_back();
          if (!data.empty() && data.back() == '\r') data.pop_back();
        }
        AddPart(partHeader, std::move(data));
      }
    }
    if (!found) break;
    // The rest of the delimiter line; "--" closes the multipart.
    const std::string rest = ReadLine();
    if (rest.size() >= 2 && rest[0] == '-' && rest[1] == '-') break;
  }
}

void THtMIMEMessage::ParseRecipients() {
  const String to = ToNameAddress();
  const size_t n = to.size();
  size_t i = 0;
  while (i < n) {
    while (i < n && to[i] <= 32) ++i;
    if (i >= n) break;
    size_t from = i;
    if (to[i] == u'"') {
      const size_t close = to.find(u'"', i + 1);
      from = close == String::npos ? n : close;
    }
    const size_t comma = to.find(u',', from);
    const size_t end = comma == String::npos ? n : comma;
    Recipients.push_back(to.substr(i, end - i));
    i = end + 1;
  }
}

// --- values -------------------------------------------------------------------------

void THtMIMEMessage::DecodePart(int32_t Index) {
  if (Index < 0 || size_t(Index) >= Parts.size()) return;
  THtMessagePart& p = Parts[size_t(Index)];
  if (p.Decoded) return;
  if (p.TransferEncoding == u"base64") {
    p.RawContent = Base64DecodeBytes(View(p.RawContent));
  } else if (p.TransferEncoding == u"quoted-printable") {
    const std::string d = QuotedPrintableDecode(View(p.RawContent));
    p.RawContent.assign(d.begin(), d.end());
  }
  p.Decoded = true;
}

String THtMIMEMessage::Subject() const {
  return DecodeHeader(FHeader.Value(u"subject"));
}
String THtMIMEMessage::FromNameAddress() const {
  return DecodeHeader(FHeader.Value(u"from"));
}
String THtMIMEMessage::ToNameAddress() const {
  return DecodeHeader(FHeader.Value(u"to"));
}

String THtMIMEMessage::FromName() const {
  String name, address;
  ParseEmailAddress(FromNameAddress(), name, address);
  return name;
}

String THtMIMEMessage::FromAddress() const {
  String name, address;
  ParseEmailAddress(FromNameAddress(), name, address);
  return address;
}

int32_t THtMIMEMessage::HTMLBodyIndex() const {
  for (size_t i = 0; i < Parts.size(); ++i)
    if (StartsNoCase(Parts[i].MimeType, u"text/html") &&
        !StartsNoCase(Parts[i].Disposition, u"attachment"))
      return int32_t(i);
  return -1;
}

int32_t THtMIMEMessage::TextBodyIndex() const {
  for (size_t i = 0; i < Parts.size(); ++i)
    if (StartsNoCase(Parts[i].MimeType, u"text/plain") &&
        !StartsNoCase(Parts[i].Disposition, u"attachment"))
      return int32_t(i);
  return -1;
}

}  // namespace ht
