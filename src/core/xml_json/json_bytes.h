// How the JSON readers of bytes read them: the text of well-formed UTF-8 bytes as
// it stands, anything else decoded to UTF-16 first. The node-tree reader of bytes
// (THtXMLNode::LoadFromJSONBytes) and the SQL row source over JSON bytes read the
// same text through this.
#pragma once

#include <string_view>

#include "core/base/string.h"
#include "core/encoding/text_input.h"
#include "core/html/html_parser.h"

namespace ht {

struct TJSONBytesPlan {
  // The bytes are read as UTF-8 as they stand (Text: without a byte-order mark);
  // otherwise they are Decode()d. A reader of Text that meets a byte that is not
  // well-formed UTF-8 (json_detail::TNotUtf8), or fails on bytes that are not
  // well-formed UTF-8 (IsValidUtf8(Text) false), reads Decode() instead.
  bool Direct = false;
  std::string_view Text;
  std::string_view Bytes;
  TTextDecodeRules Rules;
  String Decode() const { return DecodeTextBytes(Bytes, Rules); }
};

// The plan for Bytes read with the encoding AEncoding says (heDefault: detected).
TJSONBytesPlan PlanJSONBytes(std::string_view Bytes, THtmlEncoding AEncoding);

}  // namespace ht
