#include "core/containers/dictionary.h"

namespace ht {

// The template tables are header-only; the integer box is compiled here.

void TShaIntegerBox::Init(int32_t capacity, bool scramble) {
  scramble_ = scramble;
  table_.Reset(capacity);
}

int32_t TShaIntegerBox::Add(int32_t value) {
  const int32_t key = KeyOf(value);
  table_.PrepareInsert();
  const int32_t p = table_.IndexOfKey(key);
  if (p >= 0) return p;
  return table_.InsertAt(~p, key, 0);
}

bool TShaIntegerBox::Find(int32_t value, uint32_t& data) const {
  const int32_t p = table_.IndexOfKey(KeyOf(value));
  data = p >= 0 ? table_.Items()[p].Value : 0;
  return p >= 0;
}

}  // namespace ht
