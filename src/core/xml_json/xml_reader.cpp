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

namespace ht {

namespace {

using TT = THTMLTokenType;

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

void THtXMLNode::LoadFromStream(std::istream& AStream, THtmlEncoding AEncoding, bool IsJSON) {
  const std::string bytes{std::istreambuf_iterator<char>(AStream),
                          std::istreambuf_iterator<char>()};
  if (AStream.bad()) throw EReadError(u"Stream read error");
  if (!IsJSON) return LoadFromString(StreamtoText(bytes, AEncoding));
  // JSON documents of one or two bytes ("[]", "{}", "7") are read too; an empty
  // stream is "JSON is empty".
  LoadFromJSONBytes(bytes, AEncoding);
}

void THtXMLNode::LoadFromFile(StringView FileName, THtmlEncoding Encoding) {
  LoadFromString(StreamtoText(LoadFileToRaw(FileName), Encoding));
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
  // Without a root element, only white space and processing instructions (what the
  // writers write for an empty document) make an empty document. Anything else is a
  // damaged file, which must not read as empty and then be saved over; control
  // characters count as damage too (a file of NUL bytes).
  bool empty = true;
  while (P.NextItem()) {
    if (P.TagType == TT::htDirective) {
      AddProcessingInstruction(P.Value);
    } else if (P.TagType == TT::htIdent && !P.IsCloseTag) {
      P.FStackLevel = 0;
      ParseElement(P);
      return;
    } else if (P.TagType != TT::htString || !BlankString(P.Value)) {
      empty = false;
    }
  }
  if (!empty || hasControl) throw EHtXML(u"XML has no root element");
}

void THtXMLNode::ParseElement(THtmlParser& P) {
  SetTag(P.Tag);
  TagType = P.TagType;
  if (P.Attributes && P.Attributes->Count() > 0) {
    // The parser hands each tag's attributes over in a list sized exactly.
    FAttributes = std::move(P.Attributes);
    FAttributes->CaseSensitive = true;
    const String* space = FAttributes->FindValue(u"xml:space");
    FPreserveSpace = space && *space == u"preserve";
  }
  if (P.TagClosed) return;
  // Text items that follow each other (split by something that makes no node, such
  // as "<!>") are one text, as the written form of the tree reads back.
  String text;
  bool anyText = false;
  const auto placeText = [&] {
    if (!anyText) return;
    anyText = false;
    if (!FPreserveSpace && BlankString(text)) {
      FContent += text;
    } else if (FContent.empty() && (!FNodes || FNodes->Count() == 0)) {
      SetContent(std::move(text));
    } else {
      THtXMLNode* child = AttachChild(MakeElement(StringView()));
      child->TagType = TT::htString;
      child->SetContent(std::move(text));
    }
    text.clear();
  };
  while (P.NextItem()) {
    if (P.TagType == TT::htString) {
      if (anyText)
        text += P.Value;
      else
        text = std::move(P.Value);
      anyText = true;
      continue;
    }
    placeText();
    if (P.TagType == TT::htIdent) {
      if (P.IsCloseTag) {
        if (P.Tag == TagName()) return;
        throw EHtXML(u"Tag order error: /" + Tag() + u" expected, /" + P.Tag.Text() +
                     u" found at position " + IntToStr(int64_t(P.StartPos) + 1));
      }
      // Open elements: the P.FStackLevel + 1 around this child.
      if (P.FStackLevel >= XMLMaxLevel) throw EHtXML(u"XML contains too many nested elements");
      THtXMLNode* child = AttachChild(MakeElement(P.Tag));
      ++P.FStackLevel;
      child->ParseElement(P);
      --P.FStackLevel;
      continue;
    }
    // Comments, CDATA sections, processing instructions, declarations and later
    // texts become children. An XML declaration met here changes nothing: the text
    // is decoded already (StreamtoText recognises UTF-8), and decoding the rest of
    // it a second time would corrupt it.
    THtXMLNode* child = AttachChild(MakeElement(StringView()));
    child->TagType = P.TagType;
    child->SetContent(std::move(P.Value));
  }
  placeText();
}

String THtXMLNode::GetPIAttribute(StringView PIName, StringView AttrName) const {
  if (!FPIs) return String();
  for (const String& pi : *FPIs) {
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
