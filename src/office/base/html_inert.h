// Outside pages made inert: what a converter writes from the HTML of a book or a mail
// (EPUB chapters, mail bodies) must neither run nor fetch anything when the
// program's viewers show it, whatever the page asks for. References the viewers
// resolve through the program's own roads stay: relative addresses (pictures served
// by the document, local files under the viewer's host rule), data: addresses and the
// converters' "doc?name=" links.
//
// MakeInertHTML removes from a tree:
// - the elements that run or fetch by being there: script, iframe, frame, frameset,
//   object, embed, applet, link, base, and meta elements with an http-equiv;
// - every event attribute (on...) and ping;
// - every address of a fetching attribute (src, srcset, background, poster, lowsrc,
//   dynsrc, data, and href or xlink:href of any element but a and area) that names a
//   scheme other than data: or another host ("//host/..."): the value moves to
//   "data-" + the attribute's name, where nothing reads it;
// - link addresses (href of a and area) of the schemes javascript:, vbscript:, data:
//   and file:;
// and makes the style elements and style attributes inert (MakeInertCSS). An address
// that begins with OwnPrefix (the document's ImagePrefix: pictures it serves itself)
// stays whatever it looks like.
//
// MakeInertCSS turns into nothing every url() and every string of CSS that names such
// an address, and every @import (an "@x-import" at-rule, which CSS skips).
#pragma once

#include "core/base/string.h"

namespace ht {

class THtNode;
class THtmlNode;

void MakeInertHTML(THtNode& Root, StringView OwnPrefix = {});
// A parsed page made inert and written as a fragment for another page: the style
// elements of its head, then its body's content (in a div that keeps the body's style
// attribute, when it has one); a tree without a body is written whole.
String InertFragmentHTML(THtmlNode& Root, StringView OwnPrefix = {});
// The same for HTML text.
String InertFragmentHTML(StringView Html, StringView OwnPrefix = {});
String MakeInertCSS(StringView CSS);
// An address that a viewer would fetch from somewhere else than the document: a
// scheme other than data:, or a host ("//host/path").
bool IsForeignAddress(StringView Address);

}  // namespace ht
