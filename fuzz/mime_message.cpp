// Reads arbitrary bytes as a mail message, decodes every part and walks the message
// as a virtual folder (body files and attached messages included).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "core/base/exception.h"
#include "office/mail/mail_folders.h"
#include "office/mail/mime_message.h"

namespace {

// Parses the bytes as a message and decodes its parts, then opens the same bytes as a folder and
// lists it recursively. An ht::Exception from either half ends the run normally, so input on which
// the first half throws is not walked as a folder.
void Walk(const ht::IHtVirtualFolderPtr& folder, int depth) {
  // Folders can nest, so the walk covers nine levels, depth 0 to 8, with at most 64 items in each.
  if (depth > 8) return;
  int n = 0;
  for (auto item = folder->FindFirst(); item && n < 64; item = folder->FindNext(), ++n) {
    item->Name();
    item->Location();
    if (std::istream* in = item->AsStream()) {
      char buf[256];
      in->read(buf, sizeof buf);
    }
    item->AsText();
    if (item->IsFolder()) Walk(item, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    ht::THtMIMEMessage msg;
    std::istringstream in(bytes);
    msg.LoadfromStream(in, -1);
    msg.Subject();
    msg.FromName();
    for (size_t i = 0; i < msg.Parts.size(); ++i) msg.DecodePart(int32_t(i));
    msg.HTMLBodyIndex();
    // The folder owns a second stream over the bytes, so it reads from the start wherever the
    // parser left the first one.
    auto folder = std::make_shared<ht::THtBaseMailMessage>(
        nullptr, u"/fuzz/m.eml", u"m.eml", 0, int64_t(size),
        std::make_unique<std::istringstream>(bytes));
    Walk(folder, 0);
    folder->Find(u"body.mbm");
  } catch (const ht::Exception&) {
  }
  return 0;
}
