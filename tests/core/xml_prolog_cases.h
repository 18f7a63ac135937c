// Documents with the parts an XML document may hold beside its root element, and
// the forms the writers give them, for the prolog tests and their oracle.
#pragma once

#include <string>
#include <vector>

#include "core/xml_json/xml_node.h"

namespace xmlprolog {

inline bool IsPI(const std::string& Part) {
  return Part.starts_with("<?");
}

struct TCase {
  const char* Name;
  std::vector<std::string> Before;  // the parts before the root element, in order
  std::string Root;
  std::vector<std::string> After;
  // The root as the writers write it, when not as it stands.
  std::string Written = "";
  // The compact UTF-16 form writes the root as it stands (no layout blanks it
  // leaves out).
  bool CodeKeepsRoot = true;
  // The UTF-8 reader reads it itself.
  bool Utf8Reads = true;
};

inline const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

inline const TCase kCases[] = {
    {"none", {}, "<a x=\"1\"><b>t</b><c/></a>", {}},
    {"declaration only", {kDecl}, "<a><b/></a>", {}},
    {"doctype", {kDecl, "<!DOCTYPE a>"}, "<a/>", {}},
    {"doctype with external id",
     {"<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\r\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">"},
     "<node name=\"/\"><interface name=\"x.y\"/></node>",
     {}},
    {"doctype with subset",
     {kDecl,
      "<!DOCTYPE a [\n<!ELEMENT a (b)*>\n<!ATTLIST a x CDATA #IMPLIED>\n<!-- in the subset "
      "-->\n<!ENTITY e \"value\">\n<!NOTATION n SYSTEM \"n\">\n]>"},
     "<a><b>t</b></a>",
     {}},
    {"entity expanded, declaration kept",
     {"<!DOCTYPE a [<!ENTITY e \"expanded &#1078; text\">]>"},
     "<a>&e; &amp; more</a>",
     {},
     "<a>expanded \xD0\xB6 text &amp; more</a>",
     true,
     false},
    {"comments before and after",
     {kDecl, "<!-- first -->", "<!--second-->"},
     "<a><b/></a>",
     {"<!-- after -->", "<!--last-->"}},
    {"processing instructions mixed",
     {kDecl, "<?xml-stylesheet href=\"s.css\" type=\"text/css\"?>", "<!-- c1 -->",
      "<!DOCTYPE a SYSTEM \"a.dtd\">", "<?pi two?>", "<!--c2-->"},
     "<a>x</a>",
     {"<?after pi?>", "<!-- c3 -->"}},
    {"non-ASCII comment",
     {kDecl, "<!-- \xD0\xBA\xD0\xBE\xD0\xBC\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82 -->"},
     "<a>\xD0\xB6</a>",
     {"<!-- \xE2\x82\xAC -->"}},
    {"trailing blank", {}, "<a><b/>\n</a>", {}, "", false},
    {"trailing blank after text", {}, "<a>x<b/>\n  </a>", {}},
    {"blanks before and after the children", {kDecl}, "<a>\n  <b>t</b>\n</a>", {}, "", false},
    {"trailing blanks at every level", {}, "<a>x<b>y<c/>\n</b>\t\n</a>", {}},
    {"trailing blank after a comment", {}, "<a>x<b/><!--c-->\n</a>", {}},
    {"preserved space", {}, "<a xml:space=\"preserve\"><b/>\n</a>", {}},
};

// The root as it is written.
inline const std::string& Written(const TCase& c) {
  return c.Written.empty() ? c.Root : c.Written;
}

// The document as the compact UTF-16 form writes it: each part before the root
// followed by CR LF, each after it preceded by CR LF.
inline std::string CodeForm(const TCase& c, const std::string& Root) {
  std::string s;
  for (const std::string& p : c.Before) s += p + "\r\n";
  s += Root;
  for (const std::string& p : c.After) s += "\r\n" + p;
  return s;
}

// The document as the compact UTF-8 form writes it: the declaration and LF, each part
// but the processing instructions followed by LF, each after the root preceded by LF.
inline std::string Utf8Form(const TCase& c, const std::string& Root) {
  std::string s = std::string(ht::XMLUTF8Header) + "\n";
  for (const std::string& p : c.Before)
    if (!IsPI(p)) s += p + "\n";
  s += Root;
  for (const std::string& p : c.After)
    if (!IsPI(p)) s += "\n" + p;
  return s;
}

}  // namespace xmlprolog
