// How the containers hand objects over: owned objects as std::unique_ptr, observed
// ones as plain pointers.
#pragma once

#include <memory>
#include <type_traits>

namespace ht {

template <class T, bool Owns>
using THtObjectPtr = std::conditional_t<Owns, std::unique_ptr<T>, T*>;

}  // namespace ht
