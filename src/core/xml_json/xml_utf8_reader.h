// Reading XML straight from UTF-8 bytes into a THtXMLNode tree.
//
// The general way from bytes to a tree decodes the bytes whole into text
// (THtXMLNode::StreamtoText) and has the HTML tokenizer and pull parser read that
// text in XML mode (LoadFromString). The UTF-8 reader reads the bytes in place:
// markup is found in the bytes, names are interned from them, and text and
// attribute values are decoded once, straight from the bytes, with their character
// references. It places what it reads through the same text model as the general
// reader (xml_text_model.h).
//
// It reads only what it can read exactly as the general reader does, and hands
// everything else over, so that the general reader decides it: other encodings
// (UTF-16, code pages other than plain ASCII through an ASCII-compatible ANSI page),
// ill-formed UTF-8, declarations other than a document type declaration the general
// reader reads without trace (no parameter entity references, no instructions in
// it), references to the general entities it declares, references other than the
// predefined and the named HTML ones with ";" and numeric ones to characters, markup
// the general reader reads by its own lenient rules (attributes without value or
// quotes, names with unusual characters, a "<" inside a tag, blanks other than
// space, tab and line ends inside tags), unbalanced or too deeply nested elements,
// documents without root element, and node classes that may read their elements
// their own way.
#pragma once

#include <string_view>

#include "core/html/html_parser.h"

namespace ht {

class THtXMLNode;

// Reads Bytes (with AEncoding as THtXMLNode::StreamtoText takes it) into Node, which
// must be an empty node of class THtXMLNode, and returns true; the tree is the one
// the general reader builds. Returns false, leaving Node as it was, when it hands the
// bytes over (see above). Never raises for the content of Bytes.
bool ReadUtf8XML(THtXMLNode& Node, std::string_view Bytes, THtmlEncoding AEncoding);

// The reader keeps the names a thread read (a few thousand at most) for the next
// documents of the thread, until the thread ends; this lets the calling thread's
// names go now (the trees read keep theirs), for a thread that is done reading for a
// while.
void ReleaseKeptXMLNames() noexcept;

}  // namespace ht
