// Any bytes as an Outlook store: the whole folder tree walked, every message
// loaded with its properties, recipients, attachments and body file; also the
// bytes laid over the blocks of a store of the test writer, so that damage inside
// heaps, property and table contexts is reached past the header and B-trees. A clear
// error or nothing, never a crash or a hang.
#include <cstdint>
#include <sstream>
#include <string>

#include "../tests/office/pst_writer.h"
#include "core/base/exception.h"
#include "office/mail/pst_folder.h"

namespace {

void Walk(ht::TPSTFile& file, ht::TPSTFolder& f) {
  uint32_t nid = 0;
  for (bool ok = f.GetFirstMessage(nid); ok; ok = f.GetNextMessage(nid)) {
    try {
      auto m = std::make_shared<ht::TPSTMessage>(nullptr, u"m", u"m", 0, 0, nullptr);
      m->Load(nid, &file);
      m->Subject();
      m->FromAddress();
      m->TextBody();
      m->HTMLBodyText();
      m->Sent();
      for (auto c = m->FindFirst(); c; c = m->FindNext()) c->AsStream();
      for (int32_t i = 0; i < m->AttachmentCount; ++i)
        if (auto a = m->GetAttachment(i)) {
          a->Data();
          a->ContentID();
          a->InlineDisposition();
        }
    } catch (const ht::Exception&) {
    }
  }
  for (auto& c : f.SubFolders) Walk(file, *c);
}

void Open(const std::string& bytes) {
  try {
    auto file = std::make_shared<ht::TPSTFile>(nullptr, u"", u"", 0, 0,
                                               std::make_unique<std::istringstream>(bytes));
    Walk(*file, *file->RootFolder);
  } catch (const ht::Exception&) {
  }
}

struct TBase {
  pstw::Bytes Store;
  std::vector<std::pair<uint64_t, uint16_t>> Blocks;
  TBase() {
    pstw::Folder top;
    top.Name = u"Top";
    pstw::Folder inbox;
    inbox.Name = u"Inbox";
    pstw::Message m;
    m.Subject = u"s";
    m.TextBody = u"b";
    m.Recipients = {{u"n", u"a"}};
    pstw::Attachment a;
    a.Name = u"a.txt";
    a.Data = {1, 2, 3};
    m.Attachments.push_back(a);
    inbox.Messages.push_back(m);
    top.Children.push_back(inbox);
    pstw::Writer w;
    Store = w.Build(top);
    for (auto& [bid, v] : w.Blocks) Blocks.push_back(v);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Open(bytes);
  // The bytes over one block of a valid store: the first byte picks the block.
  static const TBase base;
  if (size > 1 && !base.Blocks.empty()) {
    std::string store(base.Store.begin(), base.Store.end());
    const auto& [ib, cb] = base.Blocks[data[0] % base.Blocks.size()];
    for (size_t i = 1; i < size && i - 1 < cb; ++i) store[ib + i - 1] = char(data[i]);
    Open(store);
  }
  return 0;
}
