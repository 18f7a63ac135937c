// Reading XML into THtXMLNode trees: text, bytes of unknown encoding, streams and
// files. The pull parser (THtmlParser in XML mode) delivers the items; ParseElement
// places them by the text model of the node.
#include <istream>
#include <iterator>

#include "core/base/str_utils.h"
#include "core/encoding/text_input.h"
#include "core/html/html_parser.h"
#include "core/io/files.h"
#include "core/xml_json/xml_node.h"
#include "core/xml_json/xml_text_model.h"
#include "core/xml_json/xml_utf8_reader.h"

namespace ht {

namespace {

// Replaces every unpaired surrogate of the text by U+FFFD, which is what the
// writers write for one; true when the text holds a control character other than
// tab, line feed and carriage return. One pass, no copy.
bool CleanSurrogatesFindControls(String& s) {
  bool control = false;
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    // Blocks of ordinary characters (neither surrogates nor controls other than
    // tab and line ends) are passed whole; the test of a block has no branch, so it
    // runs on vector registers.
    while (i + 16 <= n) {
      unsigned odd = 0;
      for (size_t k = 0; k < 16; ++k) {
        const Char c = s[i + k];
        odd |= (unsigned(c < u' ') & unsigned(c != u'\t') & unsigned(c != u'\n') &
                unsigned(c != u'\r')) |
               unsigned((c & 0xF800) == 0xD800);
      }
      if (odd) break;
      i += 16;
    }
    if (i >= n) break;
    const Char c = s[i];
    if (c < u' ') {
      control |= c != u'\t' && c != u'\n' && c != u'\r';
      continue;
    }
    if (!IsSurrogate(c)) continue;
    if (IsHighSurrogate(c) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
      ++i;
      continue;
    }
    s[i] = u'\uFFFD';
  }
  return control;
}

}  // namespace

// --- text from bytes

String THtXMLNode::StreamtoText(std::string_view Bytes, THtmlEncoding AEncoding) {
  if (Bytes.size() < 3) throw EHtXML(u"Cannot load empty stream");
  TTextDecodeRules rules;
  if (AEncoding == THtmlEncoding::heUTF8) rules.Assume = TTextDecodeRules::tiUtf8;
  if (AEncoding == THtmlEncoding::heUTF16) rules.Assume = TTextDecodeRules::tiUtf16LE;
  // UTF-16 without mark: a first zero byte is the high byte of a big-endian unit.
  rules.Utf16BEWhenFirstByteZero = true;
  // Plain ASCII goes through the ANSI code page.
  rules.Utf8NeedsHighByte = true;
  return DecodeTextBytes(Bytes, rules);
}

String THtXMLNode::StreamtoText(std::istream& AStream, THtmlEncoding AEncoding) {
  const std::string bytes{std::istreambuf_iterator<char>(AStream),
                          std::istreambuf_iterator<char>()};
  if (AStream.bad()) throw EReadError(u"Stream read error");
  return StreamtoText(bytes, AEncoding);
}

// --- construction from streams and files

void THtXMLNode::LoadFromBytes(std::string_view Bytes, THtmlEncoding AEncoding) {
  if (!ReadUtf8XML(*this, Bytes, AEncoding)) LoadFromString(StreamtoText(Bytes, AEncoding));
}

void THtXMLNode::LoadFromStream(std::istream& AStream, THtmlEncoding AEncoding, bool IsJSON) {
  const std::string bytes{std::istreambuf_iterator<char>(AStream),
                          std::istreambuf_iterator<char>()};
  if (AStream.bad()) throw EReadError(u"Stream read error");
  if (!IsJSON) return LoadFromBytes(bytes, AEncoding);
  // JSON documents of one or two bytes ("[]", "{}", "7") are read too; an empty
  // stream is "JSON is empty".
  LoadFromJSONBytes(bytes, AEncoding);
}

void THtXMLNode::LoadFromFile(StringView FileName, THtmlEncoding Encoding) {
  LoadFromBytes(LoadFileToRaw(FileName), Encoding);
}

std::unique_ptr<THtXMLNode> THtXMLNode::CreateFromStream(std::istream& AStream,
                                                         THtmlEncoding AEncoding, bool IsJSON) {
  auto n = std::make_unique<THtXMLNode>();
  n->LoadFromStream(AStream, AEncoding, IsJSON);
  return n;
}

std::unique_ptr<THtXMLNode> THtXMLNode::CreateFromFile(StringView FileName,
                                                       THtmlEncoding Encoding) {
  auto n = std::make_unique<THtXMLNode>();
  n->LoadFromFile(FileName, Encoding);
  return n;
}

// --- the reader

void THtXMLNode::LoadFromString(String XML) {
  // Unpaired surrogates (from UTF-16 input) are no characters; a tree holding one
  // could not be written and read back unchanged.
  const bool hasControl = CleanSurrogatesFindControls(XML);
  // The tree's nodes and attribute lists are placed in this node's arena.
  THtNodeArena::TScope scope(EnsureArena());
  THtmlParser P(std::move(XML), true);
  P.SetCaseSensitive(true);
  TXMLReader::ReadDocument(*this, P, hasControl);
}

void THtXMLNode::ParseElement(THtmlParser& P) {
  String text;
  TXMLReader::ReadElementItems(*this, P, text);
}

String THtXMLNode::GetPIAttribute(StringView PIName, StringView AttrName) const {
  const std::vector<String>* pis = ProcessingInstructins();
  if (!pis) return String();
  for (const String& pi : *pis) {
    if (pi.size() <= PIName.size() || !StrStartsWith(pi, PIName) || pi[PIName.size()] > u' ')
      continue;
    try {
      THtXMLNode n;
      n.LoadFromString(u"<" + pi + u"/>");
      return n.GetAttribute(AttrName);
    } catch (const Exception&) {
      return String();
    }
  }
  return String();
}

}  // namespace ht
