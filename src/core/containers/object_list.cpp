/*
 * Each function formats a message with the offending number in parentheses, as in "List index out
 * of bounds (7)", and throws it; string list indexes raise EStringListError, the other cases
 * EListError, so callers can tell them apart.
 */
#include "core/containers/object_list.h"

#include <string>

namespace ht {

namespace {
std::string WithNumber(const char* text, int64_t n) {
  return std::string(text) + " (" + std::to_string(n) + ")";
}
}  // namespace

void RaiseListIndexError(int64_t index) {
  throw EListError(WithNumber("List index out of bounds", index));
}

void RaiseListCapacityError(int64_t value) {
  throw EListError(WithNumber("List capacity out of bounds", value));
}

void RaiseListCountError(int64_t value) {
  throw EListError(WithNumber("List count out of bounds", value));
}

void RaiseStringListIndexError(int64_t index) {
  throw EStringListError(WithNumber("List index out of bounds", index));
}

}  // namespace ht
