// How the XML readers place what they read into a THtXMLNode tree: processing
// instructions and the prolog around the root, the root element, and the text model
// of each element (xml_node.h). Both readers pull items through the same interface,
// so both build the same trees: the general reader (THtmlParser in XML mode, over
// text) and the UTF-8 reader (xml_utf8_reader.h, over bytes).
//
// An item source has THtmlParser's item fields (TagType, Value, TagClosed,
// IsCloseTag, Attributes, StartPos, FStackLevel), NextItem, and the tag name either
// as THtmlParser's Tag or as a pointer TagName to a name it holds; a source other
// than THtmlParser also has NextMiscItem (TXMLReader::NextAfterRoot), and may hand
// the blanks before an item over with it (BlanksBefore).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/base/str_utils.h"
#include "core/html/html_parser.h"
#include "core/xml_json/xml_node.h"

namespace ht {

class TXMLReader {
 public:
  // What LoadFromString does with the items of a whole document: processing
  // instructions before the root element go to the node's list, the document type
  // declaration and comments before it and the comments and processing instructions
  // right after it (up to anything else) to its prolog, and the root element fills
  // the node. Without a root element, a document of only blank text and processing
  // instructions leaves the node empty; anything else, or HasControl (a control
  // character in the text), raises "XML has no root element".
  template <class TItems>
  static void ReadDocument(THtXMLNode& Node, TItems& P, bool HasControl) {
    using TT = THTMLTokenType;
    // The prolog is that of the document read last.
    Node.ClearProlog();
    // Without a root element, only white space and processing instructions (what
    // the writers write for an empty document) make an empty document. Anything
    // else is a damaged file, which must not read as empty and then be saved over;
    // control characters count as damage too (a file of NUL bytes).
    bool empty = true;
    bool doctypeOrTagSeen = false;
    while (P.NextItem()) {
      if (P.TagType == TT::htDirective) {
        Node.AddProcessingInstruction(P.Value);
        continue;
      }
      if (P.TagType == TT::htIdent && !P.IsCloseTag) {
        P.FStackLevel = 0;
        ReadElement(Node, P);
        ReadAfterRoot(Node, P);
        return;
      }
      if (P.TagType == TT::htString && BlankString(ItemText(P))) continue;
      empty = false;
      // Other declarations than the document type's are no part of an XML prolog;
      // a damaged one (which the general reader passes over) is not kept either,
      // as it would not read back as it was.
      if (P.TagType == TT::htComment) {
        Node.AddPrologItem(P.TagType, P.Value, false);
      } else if (P.TagType == TT::htCustom && StrStartsWith(P.Value, u"DOCTYPE")) {
        if (!doctypeOrTagSeen && KeepsDoctype(P.Value))
          Node.AddPrologItem(P.TagType, P.Value, false);
        doctypeOrTagSeen = true;
      } else if (P.TagType == TT::htIdent) {
        doctypeOrTagSeen = true;  // a closing tag before the root
      }
    }
    if (!empty || HasControl) throw EHtXML(u"XML has no root element");
  }

  // Fills Node from the items of its element, P being on its start tag (what
  // ParseElement does).
  // Text is where the element's texts are gathered until they are placed: empty on
  // entry and on return (a reader may keep one for the whole document, so that its
  // buffer is used again).
  template <class TItems>
  static void ReadElementItems(THtXMLNode& Node, TItems& P, String& Text) {
    using TT = THTMLTokenType;
    Node.SetTag(THtName::Borrow(TagOf(P)));
    Node.TagType = P.TagType;
    if (P.Attributes && P.Attributes->Count() > 0) {
      // The reader hands each tag's attributes over in a list sized exactly.
      Node.FAttributes = std::move(P.Attributes);
      Node.FAttributes->CaseSensitive = true;
      // By the interned name: a few pointer comparisons for the short lists of XML.
      static const THtName kXmlSpace(u"xml:space");
      const THtText* space = Node.FAttributes->FindValue(kXmlSpace);
      Node.FPreserveSpace = space && *space == u"preserve";
    }
    if (P.TagClosed) return;
    // Text items that follow each other (split by something that makes no node,
    // such as "<!>") are one text, as the written form of the tree reads back.
    String& text = Text;
    bool anyText = false;
    // Blank texts appended to the content leave the end of its block unused (it
    // grows by half), given back when the element ends.
    bool appended = false;
    // The characters of blank texts appended since the last child was added.
    size_t blanksAfter = 0;
    // The child attached last.
    THtNode* last = nullptr;
    const auto placeText = [&] {
      if (!anyText) return;
      anyText = false;
      if (!Node.FPreserveSpace && BlankString(text)) {
        Node.AppendContent(text);
        appended = true;
        if (Node.HasChildren()) blanksAfter += text.size();
      } else if (Node.FContent.empty() && !Node.HasChildren()) {
        Node.SetContent(text);
      } else {
        THtXMLNode* child = Node.AttachElement(THtName(), last);
        child->TagType = TT::htString;
        child->SetContent(text);
        blanksAfter = 0;
      }
      text.clear();
    };
    const auto done = [&] {
      if (appended) Node.FContent.ShrinkToFit();
      Node.FTrailingBlanks = uint32_t(std::min<size_t>(blanksAfter, UINT32_MAX));
    };
    while (P.NextItem()) {
      if (P.TagType == TT::htString) {
        if (!anyText && PlaceTextInPlace(Node, P, last)) {
          blanksAfter = 0;
          continue;
        }
        if (size_t added; !anyText && AppendBlanksInPlace(Node, P, added)) {
          appended = true;
          if (Node.HasChildren()) blanksAfter += added;
          continue;
        }
        // The item's buffer and the gathered text's change places, so neither is
        // allocated again.
        if (anyText)
          text += ItemText(P);
        else
          text.swap(ItemText(P));
        anyText = true;
        continue;
      }
      placeText();
      // A reader over bytes may hand the blanks between two pieces of markup (an
      // indentation) over with the item after them, as the text item they are.
      if constexpr (requires { P.BlanksBefore(); }) {
        if (P.BlanksBefore()) {
          if (size_t added; AppendBlanksInPlace(Node, P, added)) {
            appended = true;
            if (Node.HasChildren()) blanksAfter += added;
          } else {
            // Kept as a text of its own (xml:space="preserve").
            text.resize(P.TextUnitsAtMost());
            text.resize(P.DecodeText(text.data()));
            anyText = true;
            placeText();
          }
        }
      }
      if (P.TagType == TT::htIdent) {
        if (P.IsCloseTag) {
          if (TagOf(P) == Node.TagName()) {
            done();
            return;
          }
          throw EHtXML(u"Tag order error: /" + Node.Tag() + u" expected, /" + TagOf(P).Text() +
                       u" found at position " + IntToStr(int64_t(P.StartPos) + 1));
        }
        // Open elements: the P.FStackLevel + 1 around this child.
        if (P.FStackLevel >= XMLMaxLevel) throw EHtXML(u"XML contains too many nested elements");
        THtXMLNode* child = Node.AttachElement(TagOf(P), last);
        blanksAfter = 0;
        ++P.FStackLevel;
        ReadElement(*child, P);
        --P.FStackLevel;
        continue;
      }
      // Comments, CDATA sections, processing instructions, declarations and later
      // texts become children. An XML declaration met here changes nothing: the
      // text is decoded already, and decoding the rest of it a second time would
      // corrupt it.
      THtXMLNode* child = Node.AttachElement(THtName(), last);
      child->TagType = P.TagType;
      child->SetContent(P.Value);
      blanksAfter = 0;
    }
    placeText();
    done();
  }

 private:
  // The comments and processing instructions right after the root element go to
  // the prolog; blank text between them is passed; reading stops at anything else.
  // A reader may stop before anything else as well (NextAfterRoot).
  template <class TItems>
  static void ReadAfterRoot(THtXMLNode& Node, TItems& P) {
    using TT = THTMLTokenType;
    while (NextAfterRoot(P)) {
      if (P.TagType == TT::htComment || P.TagType == TT::htDirective)
        Node.AddPrologItem(P.TagType, P.Value, true);
      else if (P.TagType != TT::htString || !XMLBlanks(ItemText(P)))
        return;
    }
  }
  // A document type declaration is kept when it reads back as it stands when
  // written first: the first one of the document, before any tag (a later one is an
  // ordinary declaration, whose entities were never declared), its text scanned as
  // the tokenizer scans a document type declaration (quoted literals whole, in the
  // internal subset comments, instructions and markup declarations whole), ending
  // exactly at its end: nothing but blanks after the subset, no quote, subset,
  // comment or declaration left open, no "<", ">" or "]" before the subset.
  static bool KeepsDoctype(StringView Text) {
    const size_t n = Text.size();
    size_t q = 0;
    const auto at = [&](std::string_view W) {
      if (n - q < W.size()) return false;
      for (size_t k = 0; k < W.size(); ++k)
        if (Text[q + k] != Char(W[k])) return false;
      return true;
    };
    const auto isQuote = [&] { return Text[q] == u'"' || Text[q] == u'\''; };
    // Past the quoted literal at q; false when it is left open.
    const auto literal = [&] {
      const size_t close = Text.find(Text[q], q + 1);
      if (close == StringView::npos) return false;
      q = close + 1;
      return true;
    };
    // Past the end mark W of a comment or an instruction that starts at q + From.
    const auto past = [&](size_t From, std::u16string_view W) {
      const size_t e = Text.find(W, q + From);
      if (e == StringView::npos) return false;
      q = e + W.size();
      return true;
    };
    while (q < n && Text[q] != u'[') {
      if (isQuote()) {
        if (!literal()) return false;
      } else if (Text[q] == u'<' || Text[q] == u'>' || Text[q] == u']') {
        return false;
      } else {
        ++q;
      }
    }
    if (q == n) return true;
    ++q;  // the internal subset
    while (q < n && Text[q] != u']') {
      bool ok = true;
      if (at("<!--")) {
        ok = past(4, u"-->");
      } else if (at("<?")) {
        ok = past(0, u"?>");
      } else if (at("<!")) {
        while (ok && q < n && Text[q] != u'>') {
          if (isQuote())
            ok = literal();
          else
            ++q;
        }
        ok = ok && q++ < n;
      } else if (isQuote()) {
        ok = literal();
      } else {
        ++q;
      }
      if (!ok) return false;
    }
    if (q == n) return false;
    return XMLBlanks(Text.substr(q + 1));
  }
  // Only the blanks of XML pass between the items after the root (a control
  // character is text, which ends them, as it ends the byte reader's).
  static bool XMLBlanks(StringView S) noexcept {
    for (Char c : S)
      if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return false;
    return true;
  }
  // What follows the root element was never read, so it raises nothing: the
  // general reader stops at the first error there.
  static bool NextAfterRoot(THtmlParser& P) {
    try {
      return P.NextItem();
    } catch (const Exception&) {
      return false;
    }
  }
  // Any other reader steps to the next comment or processing instruction itself,
  // past blanks, and answers false at anything else.
  template <class TItems>
  static bool NextAfterRoot(TItems& P) {
    return P.NextMiscItem();
  }
  static const THtName& TagOf(const THtmlParser& P) noexcept { return P.Tag; }
  template <class TItems>
  static const THtName& TagOf(const TItems& P) noexcept {
    return *P.TagName;
  }
  // An element of the general reader is read by its node's ParseElement, which a
  // subclass may refine; any other reader places the items itself.
  static void ReadElement(THtXMLNode& Node, THtmlParser& P) { Node.ParseElement(P); }
  // The text of a text item. A reader over bytes may leave it undecoded until asked
  // (ItemText), and decode it straight into its node.
  static String& ItemText(THtmlParser& P) noexcept { return P.Value; }
  template <class TItems>
  static String& ItemText(TItems& P) {
    return P.ItemText();
  }
  // Places the text item P is on as placeText would place it alone, decoded
  // straight into its node, and answers true; false leaves it to the general way.
  // Only for readers whose text items never follow each other (a text runs to the
  // next markup, and all markup inside an element makes a node or ends it), and
  // only for a text that is known from its bytes not to be blank.
  // Last: the child attached last, as for AttachElement.
  static bool PlaceTextInPlace(THtXMLNode&, THtmlParser&, THtNode*&) noexcept { return false; }
  template <class TItems>
  static bool PlaceTextInPlace(THtXMLNode& Node, TItems& P, THtNode*& Last) {
    if (!P.TextKnownNotBlank()) return false;
    THtXMLNode* into = &Node;
    if (!Node.FContent.empty() || Node.HasChildren()) {
      into = Node.AttachElement(THtName(), Last);
      into->TagType = THTMLTokenType::htString;
    }
    const size_t most = P.TextUnitsAtMost();
    // A short text whose bytes may give fewer units (characters above U+007F,
    // references, CR LF) is decoded aside first, so that its block is made to fit
    // instead of being cut down after.
    if (most <= kStagedUnits && P.TextMayShrink()) {
      Char staged[kStagedUnits];
      const size_t n = P.DecodeText(staged);
      if (n > 0) std::memcpy(into->ContentBuffer(n), staged, n * sizeof(Char));
      return true;
    }
    Char* d = into->ContentBuffer(most);
    into->TruncateContent(P.DecodeText(d));
    return true;
  }
  static constexpr size_t kStagedUnits = 32;
  // Appends the text item P is on to Node's content as placeText appends a blank
  // text, decoded straight into it (Added: the units added), and answers true;
  // false leaves it to the general way. For the same readers as PlaceTextInPlace,
  // and only for a text that is known from its bytes to be blank.
  static bool AppendBlanksInPlace(THtXMLNode&, THtmlParser&, size_t&) noexcept { return false; }
  static constexpr size_t kFirstBlanks = 48;
  template <class TItems>
  static bool AppendBlanksInPlace(THtXMLNode& Node, TItems& P, size_t& Added) {
    if (Node.FPreserveSpace || !P.TextKnownBlank()) return false;
    THtText& content = Node.FContent;
    const size_t old = content.size();
    const size_t most = P.TextUnitsAtMost();
    // Grown by half when it must grow, as appending does; the first blanks take
    // room for those between the usual few children, given back when the element
    // ends.
    const size_t room = old + most <= content.Capacity()
                            ? old + most
                            : std::max({old + most, old + old / 2, old == 0 ? kFirstBlanks : 0});
    Char* d = content.Resize(room, Node.FArena.Get());
    Added = P.DecodeText(d + old);
    content.Truncate(old + Added);
    return true;
  }
  template <class TItems>
  static void ReadElement(THtXMLNode& Node, TItems& P) {
    ReadElementItems(Node, P, P.Text);
  }

 public:
  // Makes Node, which was empty with PICount processing instructions, TagType and
  // the preserve-space mark PreserveSpace before a reader began, so again (with no
  // prolog: a reader begins by clearing it).
  static void Reset(THtXMLNode& Node, size_t PICount, THTMLTokenType TagType, bool PreserveSpace) {
    Node.FreeChildren();
    Node.FAttributes.reset();
    Node.FContent.Clear();
    Node.SetTag(THtName());
    Node.TagType = TagType;
    Node.FPreserveSpace = PreserveSpace;
    Node.FTrailingBlanks = 0;
    if (Node.FDoc) {
      if (Node.FDoc->PIs.size() > PICount) Node.FDoc->PIs.resize(PICount);
      Node.FDoc->Prolog.clear();
    }
  }
};

}  // namespace ht
