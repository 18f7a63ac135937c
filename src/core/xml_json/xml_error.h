// The error of the XML layer: the document node, its writers and the streaming reader.
#pragma once

#include "core/base/exception.h"

namespace ht {

HT_DECLARE_EXCEPTION(EHtXML, Exception);

}  // namespace ht
