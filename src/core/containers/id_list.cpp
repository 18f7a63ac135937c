/*
 * Raises the list errors and computes growth steps for TIDList.
 */
#include "core/containers/id_list.h"

#include <limits>
#include <new>

namespace ht {

void RaiseListError(const char* message) {
  throw EStringListError(message);
}

int32_t IDListGrowCapacity(int32_t capacity) noexcept {
  int64_t c = capacity;
  if (c > 64)
    c += c / 4;
  else if (c > 8)
    c += 16;
  else
    c += 4;
  // A capacity already at the maximum comes back unchanged, which makes InsertItem throw
  // std::bad_alloc.
  return int32_t(std::min<int64_t>(c, std::numeric_limits<int32_t>::max()));
}

}  // namespace ht
