/*
 * Computes line heights from their parts and stores line records in a compact growable array. An
 * FCapacity of 0 means that no heap buffer is owned yet; each growing method calls Reserve before
 * it writes.
 */
#include "layout/document/flow_lines.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

namespace ht {

float THtLineSize::InnerHeight() const {
  return std::max(Inner, Ascent + Descent);
}

// With Outer 18, margins 13 + 4 and an inner height of 16 plus 1 above and 2 below, the result is
// 19.
float THtLineSize::MarginHeight() const {
  return std::max({Outer, MarginAscent + MarginDescent, InnerHeight() + AboveTop + BelowBottom});
}

static_assert(std::is_trivially_copyable_v<THtLineInfo> &&
                  std::is_trivially_destructible_v<THtLineInfo>,
              "line records are moved as bytes");

void THtLineList::Reserve(size_t N) {
  if (N <= capacity()) return;
  // This bound keeps the doubling below within 32 bits.
  if (N > UINT32_MAX / 2) throw std::length_error("too many flow lines");
  const size_t capacity = std::max(N, size_t(FCapacity ? FCapacity * 2 : 2));
  auto* lines = static_cast<THtLineInfo*>(::operator new(capacity * sizeof(THtLineInfo)));
  std::copy(begin(), end(), lines);
  if (FCapacity) ::operator delete(FMany);
  FMany = lines;
  FCapacity = uint32_t(capacity);
}

void THtLineList::assign(size_t N, const THtLineInfo& Value) {
  // Value may be a record of this very list, which Reserve could free; hence the copy, as in
  // push_back and insert.
  const THtLineInfo v = Value;
  Reserve(N);
  std::fill_n(data(), N, v);
  FSize = uint32_t(N);
}

void THtLineList::resize(size_t N) {
  Reserve(N);
  if (N > FSize) std::fill(end(), data() + N, THtLineInfo{});
  FSize = uint32_t(N);
}

void THtLineList::push_back(const THtLineInfo& Value) {
  const THtLineInfo v = Value;
  Reserve(size_t(FSize) + 1);
  data()[FSize++] = v;
}

THtLineList::iterator THtLineList::erase(const_iterator First, const_iterator Last) noexcept {
  THtLineInfo* first = data() + (First - data());
  THtLineInfo* const last = data() + (Last - data());
  std::copy(last, end(), first);
  FSize -= uint32_t(last - first);
  return first;
}

THtLineList::iterator THtLineList::insert(const_iterator Pos, size_t N, const THtLineInfo& Value) {
  const THtLineInfo v = Value;
  // Kept as an index because Reserve may move the records and leave Pos dangling.
  const size_t at = size_t(Pos - data());
  Reserve(size_t(FSize) + N);
  THtLineInfo* const p = data() + at;
  // Copies from the back, as the ranges may overlap.
  std::copy_backward(p, end(), end() + N);
  std::fill_n(p, N, v);
  FSize += uint32_t(N);
  return p;
}

}  // namespace ht
