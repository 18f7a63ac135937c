// Sets of enumeration members: bit n stands for the member with ordinal n.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace ht {

template <typename E, size_t N = 64>
class EnumSet {
  static_assert(std::is_enum_v<E>);

 public:
  EnumSet() = default;
  EnumSet(std::initializer_list<E> items) {
    for (E e : items) include(e);
  }

  bool contains(E e) const { return bits_.test(index(e)); }
  EnumSet& include(E e) {
    bits_.set(index(e));
    return *this;
  }
  EnumSet& exclude(E e) {
    bits_.reset(index(e));
    return *this;
  }
  bool empty() const { return bits_.none(); }
  size_t count() const { return bits_.count(); }
  void clear() { bits_.reset(); }

  // Bit n = ordinal n, for storing a set as an integer (first 64 members).
  uint64_t toBits() const { return (bits_ & std::bitset<N>(~uint64_t(0))).to_ullong(); }
  static EnumSet fromBits(uint64_t b) {
    EnumSet s;
    for (size_t i = 0; i < 64 && i < N; ++i)
      if (b & (uint64_t(1) << i)) s.bits_.set(i);
    return s;
  }

  EnumSet operator+(const EnumSet& o) const { return EnumSet(bits_ | o.bits_); }
  EnumSet operator-(const EnumSet& o) const { return EnumSet(bits_ & ~o.bits_); }
  EnumSet operator*(const EnumSet& o) const { return EnumSet(bits_ & o.bits_); }
  EnumSet& operator+=(const EnumSet& o) {
    bits_ |= o.bits_;
    return *this;
  }
  EnumSet& operator-=(const EnumSet& o) {
    bits_ &= ~o.bits_;
    return *this;
  }
  EnumSet& operator*=(const EnumSet& o) {
    bits_ &= o.bits_;
    return *this;
  }
  EnumSet operator+(E e) const { return EnumSet(*this).include(e); }
  EnumSet operator-(E e) const { return EnumSet(*this).exclude(e); }
  EnumSet& operator+=(E e) { return include(e); }
  EnumSet& operator-=(E e) { return exclude(e); }
  bool operator==(const EnumSet& o) const { return bits_ == o.bits_; }
  // True when every member of this set is in o.
  bool subsetOf(const EnumSet& o) const { return (bits_ & ~o.bits_).none(); }

 private:
  explicit EnumSet(std::bitset<N> b) : bits_(b) {}
  static constexpr size_t index(E e) { return static_cast<size_t>(e); }
  std::bitset<N> bits_;
};

}  // namespace ht
