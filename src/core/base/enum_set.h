// Sets of enumeration members: bit n stands for the member with ordinal n.
#pragma once

#include <bit>
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace ht {

// A set of up to 64 members is one unsigned word of the smallest width that holds
// N bits (a set of eight members is one byte); larger sets are a std::bitset.
template <size_t N>
using EnumSetWord =
    std::conditional_t<N <= 8, uint8_t,
                       std::conditional_t<N <= 16, uint16_t, std::conditional_t<N <= 32, uint32_t, uint64_t>>>;

template <typename E, size_t N = 64>
class EnumSet {
  static_assert(std::is_enum_v<E>);
  static constexpr bool kWord = N <= 64;
  using Bits = std::conditional_t<kWord, EnumSetWord<N>, std::bitset<N>>;

 public:
  EnumSet() = default;
  EnumSet(std::initializer_list<E> items) {
    for (E e : items) include(e);
  }

  bool contains(E e) const {
    if constexpr (kWord)
      return index(e) < N && ((bits_ >> index(e)) & 1u) != 0;
    else
      return bits_.test(index(e));
  }
  EnumSet& include(E e) {
    if constexpr (kWord) {
      if (index(e) < N) bits_ = static_cast<Bits>(bits_ | (Bits(1) << index(e)));
    } else {
      bits_.set(index(e));
    }
    return *this;
  }
  EnumSet& exclude(E e) {
    if constexpr (kWord) {
      if (index(e) < N) bits_ = static_cast<Bits>(bits_ & ~(Bits(1) << index(e)));
    } else {
      bits_.reset(index(e));
    }
    return *this;
  }
  bool empty() const {
    if constexpr (kWord)
      return bits_ == 0;
    else
      return bits_.none();
  }
  size_t count() const {
    if constexpr (kWord)
      return static_cast<size_t>(std::popcount(bits_));
    else
      return bits_.count();
  }
  void clear() { bits_ = Bits(); }

  uint64_t toBits() const {
    if constexpr (kWord)
      return bits_;
    else
      return (bits_ & std::bitset<N>(~uint64_t(0))).to_ullong();
  }
  static EnumSet fromBits(uint64_t b) {
    EnumSet s;
    if constexpr (kWord) {
      s.bits_ = static_cast<Bits>(N < 64 ? b & ((uint64_t(1) << (N % 64)) - 1) : b);
    } else {
      for (size_t i = 0; i < 64 && i < N; ++i)
        if (b & (uint64_t(1) << i)) s.bits_.set(i);
    }
    return s;
  }

  EnumSet operator+(const EnumSet& o) const { return EnumSet(Bits(bits_ | o.bits_)); }
  EnumSet operator-(const EnumSet& o) const { return EnumSet(Bits(bits_ & ~o.bits_)); }
  EnumSet operator*(const EnumSet& o) const { return EnumSet(Bits(bits_ & o.bits_)); }
  EnumSet& operator+=(const EnumSet& o) {
    bits_ = Bits(bits_ | o.bits_);
    return *this;
  }
  EnumSet& operator-=(const EnumSet& o) {
    bits_ = Bits(bits_ & ~o.bits_);
    return *this;
  }
  EnumSet& operator*=(const EnumSet& o) {
    bits_ = Bits(bits_ & o.bits_);
    return *this;
  }
  EnumSet operator+(E e) const { return EnumSet(*this).include(e); }
  EnumSet operator-(E e) const { return EnumSet(*this).exclude(e); }
  EnumSet& operator+=(E e) { return include(e); }
  EnumSet& operator-=(E e) { return exclude(e); }
  bool operator==(const EnumSet& o) const { return bits_ == o.bits_; }
  bool subsetOf(const EnumSet& o) const {
    if constexpr (kWord)
      return (bits_ & ~o.bits_) == 0;
    else
      return (bits_ & ~o.bits_).none();
  }

 private:
  explicit EnumSet(Bits b) : bits_(b) {}
  static constexpr size_t index(E e) { return static_cast<size_t>(e); }
  Bits bits_{};
};

}  // namespace ht
