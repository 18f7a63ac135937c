/*
 * Presents the core SAX parser, running over a string stream of the part's bytes, as a pull
 * reader. Next moves to an event and the other methods read the parser's current state, so take
 * what is needed before calling Next again.
 */
#include "office/ooxml/oo_xml_reader.h"

#include <sstream>

#include "core/nodes/attributes.h"
#include "core/xml_json/xml_stream.h"

namespace ht {

// The parser reads from *stream_, so stream_ must be declared, and thus built, before parser_.
TOOXMLReader::TOOXMLReader(std::string Bytes)
    : stream_(std::make_unique<std::istringstream>(std::move(Bytes))),
      parser_(std::make_unique<THtSAXXMLParser>(*stream_, THtmlEncoding::heUTF8)) {}

TOOXMLReader::~TOOXMLReader() = default;

bool TOOXMLReader::Next() {
  return parser_->Next();
}

TOOXMLReader::TEvent TOOXMLReader::Event() const {
  switch (parser_->EventType()) {
    case THtSAXEventType::seTagStart:
      return evStart;
    case THtSAXEventType::seTagEnd:
      return evEnd;
    default:
      return evText;
  }
}

const String& TOOXMLReader::Tag() const {
  return parser_->TagNS();
}

String TOOXMLReader::Attr(StringView Name) const {
  return parser_->GetAttr(Name);
}

String TOOXMLReader::AttrLocal(StringView Local) const {
  const THtAttributes& a = parser_->Attributes();
  for (int32_t i = 0; i < a.Count(); ++i) {
    const String& n = a.GetName(i);
    const size_t colon = n.find(u':');
    // Only prefixed names match: "r:id" answers to "id", a plain "id" does not.
    if (colon != String::npos && StringView(n).substr(colon + 1) == Local)
      return String(a.GetValue(i).View());
  }
  return {};
}

const String& TOOXMLReader::Text() const {
  return parser_->Text();
}

int32_t TOOXMLReader::Level() const {
  return parser_->Level;
}

}  // namespace ht
