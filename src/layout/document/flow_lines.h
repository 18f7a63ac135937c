// The records of a flow's lines, which the model owns: the drawing offsets passed
// down the draw and hit-test calls, one line's record, the list of a flow's lines
// and what the runs of a line need above and below its baseline. The line builder
// that fills them (TFlow, layout/flow/flow.h) is flow code; this header uses only
// the CSS enumerations.
#pragma once

#include <cstddef>
#include <cstdint>

#include "css/css_enums.h"

namespace ht {

class THtLineBlock;

// The drawing offsets passed down the draw and hit-test calls of the tree:
// the z-index layer, the surface offset of the element's coordinate system and
// the origin of the nearest positioned ancestor's padding box.
struct THtDrawInfo {
  int32_t ZIndex = 0;
  float CX = 0, CY = 0;
  float ACX = 0, ACY = 0;
};

// One line of a flow.
struct THtLineInfo {
  float Y = 0;  // top of the line box, below its top margin
  float Height = 0;
  float Ascent = 0;
  float TopMargin = 0, BottomMargin = 0;
  int32_t Width = 0;  // pen width of the content, rounded up
  int32_t LeftOffset = 0, RightOffset = 0;
  THtLineBlock* FirstBox = nullptr;
  THAlign Align = THAlign::thInherit;
  bool IsBlock = false;
};
using PHtLineInfo = THtLineInfo*;

// The lines of a flow, with the interface of a vector. Most flows hold one
// line (a table cell, a short paragraph): it is kept in place, and only a
// second line moves them to an array on the heap, which stays for the flow's
// later passes as a vector's capacity would.
class THtLineList {
 public:
  using value_type = THtLineInfo;
  using iterator = THtLineInfo*;
  using const_iterator = const THtLineInfo*;

  THtLineList() noexcept : FOne() {}
  explicit THtLineList(size_t N) : THtLineList() { resize(N); }
  ~THtLineList() {
    if (FCapacity) ::operator delete(FMany);
  }
  THtLineList(const THtLineList&) = delete;
  THtLineList& operator=(const THtLineList&) = delete;

  size_t size() const noexcept { return FSize; }
  bool empty() const noexcept { return FSize == 0; }
  size_t capacity() const noexcept { return FCapacity ? FCapacity : 1; }
  THtLineInfo* data() noexcept { return FCapacity ? FMany : &FOne; }
  const THtLineInfo* data() const noexcept { return FCapacity ? FMany : &FOne; }
  THtLineInfo& operator[](size_t I) noexcept { return data()[I]; }
  const THtLineInfo& operator[](size_t I) const noexcept { return data()[I]; }
  THtLineInfo& back() noexcept { return data()[FSize - 1]; }
  const THtLineInfo& back() const noexcept { return data()[FSize - 1]; }
  iterator begin() noexcept { return data(); }
  iterator end() noexcept { return data() + FSize; }
  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + FSize; }

  void clear() noexcept { FSize = 0; }
  void assign(size_t N, const THtLineInfo& Value);
  // New lines are empty records.
  void resize(size_t N);
  void push_back(const THtLineInfo& Value);
  void pop_back() noexcept { --FSize; }
  iterator erase(const_iterator First, const_iterator Last) noexcept;
  iterator insert(const_iterator Pos, size_t N, const THtLineInfo& Value);

 private:
  // FCapacity 0: room for one line, in FOne; else FMany holds FCapacity lines.
  union {
    THtLineInfo FOne;
    THtLineInfo* FMany;
  };
  uint32_t FSize = 0;
  uint32_t FCapacity = 0;

  // Room for N lines at least (the lines kept).
  void Reserve(size_t N);
};

// What the runs of a line need above and below its baseline.
struct THtLineSize {
  float Ascent = 0, Descent = 0;
  float MarginAscent = 0, MarginDescent = 0;
  float AboveTop = 0, BelowBottom = 0;
  float Inner = 0, Outer = 0;
  // The tallest boxes aligned to the line's top and to its bottom.
  float TopHeight = 0, BottomHeight = 0;

  float InnerHeight() const;
  float MarginHeight() const;
};

}  // namespace ht
