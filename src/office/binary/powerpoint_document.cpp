/*
 * Extracts slide text from the record tree of a presentation and renders it as paragraphs. One
 * recursive walk fills two lists, the placeholder texts kept in the document's slide list and the
 * texts found inside the slide records. Parse then pairs the two by position, so the n-th entry of
 * one must belong to the n-th of the other.
 */
#include "office/binary/powerpoint_document.h"

#include "core/encoding/codepage.h"
#include "core/html/html_encode.h"
#include "office/base/compound_file.h"

namespace ht {

namespace {

[[noreturn]] void Bad() {
  throw EHtOfficeException(u"Office container file is corrupted");
}

uint16_t U16(std::string_view d, size_t at) {
  if (at > d.size() || d.size() - at < 2) Bad();
  return uint16_t(uint8_t(d[at]) | (uint8_t(d[at + 1]) << 8));
}
uint32_t U32(std::string_view d, size_t at) {
  return uint32_t(U16(d, at)) | (uint32_t(U16(d, at + 2)) << 16);
}

constexpr uint16_t kSlide = 0x03EE, kSlideListWithText = 0x0FF0, kSlidePersistAtom = 0x03F3,
                   kTextChars = 0x0FA0, kTextBytes = 0x0FA8, kDocument = 0x03E8;
// Bounds the recursion, so deeply nested containers raise an error instead of exhausting the
// stack.
constexpr int kMaxDepth = 32;

}  // namespace

THtOfficeDocument* TPowerPointSlide::Document() {
  return document_;
}

String TPowerPointSlide::AsHTML() {
  String h = u"<div class=\"slide part\">";
  for (const String& t : Texts) {
    size_t from = 0;
    // The bound is inclusive so that an empty text still gives one empty paragraph. "a\rb" gives
    // two paragraphs, and "a\r" gives "a" and an empty one.
    while (from <= t.size()) {
      size_t cr = t.find_first_of(u"\r\v", from);
      if (cr == String::npos) cr = t.size();
      h += u"<p>" + HTMLEncode(t.substr(from, cr - from)) + u"</p>";
      from = cr + 1;
    }
  }
  return h + u"</div>";
}

const TOfficeDocumentClass& TPowerPointDocument::Class() {
  static const TOfficeDocumentClass c{"TPowerPointDocument",
                                      [] { return std::make_unique<TPowerPointDocument>(); }};
  return c;
}

TOfficeObject* TPowerPointDocument::Parts(int32_t Index) {
  if (Index < 0 || size_t(Index) >= slides_.size())
    throw EHtOfficeException(u"Part index out of range");
  return slides_[size_t(Index)].get();
}

String TPowerPointDocument::AsHTML() {
  String h;
  for (auto& s : slides_) h += s->AsHTML();
  return h;
}

void TPowerPointDocument::Parse() {
  THtOfficeBinaryDocument::Parse();
  const int32_t index = Container()->IndexOf(u"PowerPoint Document");
  if (index < 0)
    throw EHtOfficeException(u"Unsupported PowerPoint file: no PowerPoint Document stream");
  if (Container()->IndexOf(u"EncryptedSummary") >= 0)
    throw EHtOfficeFileEncrypted(u"The file is encrypted");
  const std::string data = Container()->ReadStream(index);
  const std::string_view d = data;

  // Texts of the slide list (placeholders) per slide, and of the slides' own shapes.
  std::vector<std::vector<String>> listed, own;
  auto text = [&d](uint16_t type, size_t at, uint32_t len) {
    if (type == kTextChars) {
      // Two bytes per character; an odd last byte is dropped.
      String s(len / 2, u'\0');
      for (size_t i = 0; i < s.size(); ++i) s[i] = char16_t(U16(d, at + 2 * i));
      return s;
    }
    return DecodeCodePage(d.substr(at, len), 1252);
  };
  // Walks the records of [At, End): Where is 0 outside slides, 1 in a slide list of
  // slides, 2 in a slide.
  auto walk = [&](auto&& self, size_t at, size_t end, int where, int depth) -> void {
    if (depth > kMaxDepth) Bad();
    // Cannot wrap, as the length check below keeps at from passing end.
    while (end - at >= 8) {
      const uint16_t verInst = U16(d, at), type = U16(d, at + 2);
      const uint32_t len = U32(d, at + 4);
      // A record has to fit in its parent, not merely in the stream.
      if (len > end - at - 8) Bad();
      const size_t body = at + 8;
      // The low four bits set to 0xF mark a container; other records hold data of their own.
      if ((verInst & 0xF) == 0xF) {
        if (type == kSlide) {
          // Slides past the limit are not entered at all, or their texts would be added to the
          // last slide kept.
          if (own.size() < size_t(MaxParts)) {
            own.emplace_back();
            self(self, body, body + len, 2, depth + 1);
          }
        } else if (type == kSlideListWithText) {
          // The upper 12 bits are the instance: 0 is the list of slides, others are for masters
          // and notes. 0x000F gives instance 0, 0x002F gives 2 and is walked as outside slides, so
          // its texts are dropped.
          self(self, body, body + len, (verInst >> 4) == 0 ? 1 : 0, depth + 1);
        } else if (type == kDocument || where != 0) {
          // Inside a slide, unknown containers are entered too, because shape text lies several
          // levels down.
          self(self, body, body + len, where, depth + 1);
        }  // masters, notes and the rest hold no slide text
      } else if (where == 1 && type == kSlidePersistAtom) {
        // Opens the entry of the next slide, even if no text follows, which keeps the positions in
        // step with own.
        listed.emplace_back();
      } else if ((type == kTextChars || type == kTextBytes) && where != 0) {
        auto& into = where == 1 ? listed : own;
        // Text that comes before the first slide entry has no slide to go to and is skipped.
        if (!into.empty()) into.back().push_back(text(type, body, len));
      }
      at = body + len;
    }
  };
  walk(walk, 0, d.size(), 0, 0);

  // Either list can be the longer one, so a slide is made when just one of them has an entry.
  const size_t count = std::max(listed.size(), own.size());
  for (size_t i = 0; i < count && i < size_t(MaxParts); ++i) {
    auto slide = std::make_unique<TPowerPointSlide>(this);
    if (i < listed.size()) slide->Texts = listed[i];
    // Shape texts come after the placeholder texts, regardless of their place on the slide.
    if (i < own.size()) slide->Texts.insert(slide->Texts.end(), own[i].begin(), own[i].end());
    slides_.push_back(std::move(slide));
  }
  for (auto& s : slides_) Builder().Add(s->AsHTML());
}

}  // namespace ht
