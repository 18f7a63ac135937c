// A pull reader of the XML parts of office packages, over the core's streaming SAX
// parser (kept out of this header: its text callback type differs from the
// converters' one of the same name). It reads the part's bytes it owns, one event
// at a time, in bounded memory beside the bytes.
#pragma once

#include <memory>
#include <string>

#include "core/base/string.h"

namespace ht {

class THtSAXXMLParser;

class TOOXMLReader {
 public:
  enum TEvent { evStart, evEnd, evText };

  explicit TOOXMLReader(std::string Bytes);
  ~TOOXMLReader();
  TOOXMLReader(const TOOXMLReader&) = delete;
  TOOXMLReader& operator=(const TOOXMLReader&) = delete;

  // The next event; false at the end of the bytes.
  bool Next();
  TEvent Event() const;
  // The tag of the last start or end tag without its namespace prefix.
  const String& Tag() const;
  // An attribute of the last start tag by its name as written (any case), else "".
  String Attr(StringView Name) const;
  // An attribute of a namespace prefix (any) by its local name ("r:id" for "id"),
  // else "".
  String AttrLocal(StringView Local) const;
  // The text of the last text event.
  const String& Text() const;
  int32_t Level() const;

 private:
  std::unique_ptr<std::istream> stream_;
  std::unique_ptr<THtSAXXMLParser> parser_;
};

}  // namespace ht
