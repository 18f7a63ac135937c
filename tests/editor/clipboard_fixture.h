// An editor fixture whose system clipboard is a clipboard in memory.
#pragma once

#include <memory>

#include "core/system/clipboard.h"
#include "editor_fixture.h"
#include "memory_clipboard.h"

namespace httest {

struct MemoryClipboardFixture : EditorFixture {
  std::shared_ptr<MemoryClipboard> Clip = std::make_shared<MemoryClipboard>();
  void SetUp() override {
    EditorFixture::SetUp();
    ht::THtClipboard::SetBackend(Clip);
  }
  void TearDown() override {
    ht::THtClipboard::SetBackend(nullptr);
    EditorFixture::TearDown();
  }
};

}  // namespace httest
