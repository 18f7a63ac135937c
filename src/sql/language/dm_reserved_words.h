// The reserved-word text of the schema layer (see TDMSchema::IsSQLReservedWord).
#pragma once

#include "core/base/string.h"

namespace ht {

extern const Char* const DMReservedWordText;

}  // namespace ht
