// Node trees as script objects: the reflection of THtNode and THtXMLNode.
#pragma once

#include "core/html/html_node.h"
#include "core/nodes/node.h"
#include "core/nodes/node_list.h"
#include "core/values/reflect.h"
#include "core/xml_json/xml_node.h"

namespace ht {

class THtScriptGlobal;

// Registers THtNode and THtXMLNode in the library.
void RegisterNodeClasses(THtScriptGlobal* global);

}  // namespace ht

HT_REFLECT_CLASS_DECL(ht::THtNode, void);
HT_REFLECT_CLASS_DECL(ht::THtXMLNode, ht::THtNode);
HT_REFLECT_CLASS_DECL(ht::THtmlNode, ht::THtNode);
HT_REFLECT_CLASS_DECL(ht::THtNodeList, void);
