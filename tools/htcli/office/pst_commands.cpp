// Outlook stores: the folder tree with its messages, and one message in full.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "command.h"
#include "core/base/exception.h"
#include "office/mail/pst_folder.h"

namespace {

// Two commands that read an Outlook store: one walks the folder tree and prints a line for each
// folder and message, the other loads a single message by its number and prints its fields. The
// numbers printed by the first are the ones the second takes. Both collect their output and write
// it at the end, so an exception, reported through this helper with status 1, leaves stdout empty.
int Fail(const std::exception& e) {
  std::fprintf(stderr, "%s\n", e.what());
  return 1;
}

// Messages are loaded with a plain pointer to the store, so the caller has to hold the returned
// pointer for as long as it uses them.
std::shared_ptr<ht::TPSTFile> OpenStore(const std::string& path) {
  const ht::String p = ht::Utf8ToString(path);
  return std::make_shared<ht::TPSTFile>(nullptr, p, p, 0, 0, nullptr);
}

// Six decimals of a day resolve to about 0.09 seconds; half a day prints as "0.500000". snprintf
// cuts a longer number to fit the buffer.
std::string Days(double d) {
  char b[64];
  std::snprintf(b, sizeof b, "%.6f", d);
  return b;
}

// Prints the folder's line, then its own messages, then its subfolders, each with its name added
// to the path after a "/".
void ListFolder(ht::TPSTFile& file, ht::TPSTFolder& f, const ht::String& path, std::string& out) {
  out += "folder " + htcli::QuoteAscii(path) + "\n";
  uint32_t nid = 0;
  // nid is the position of the walk: the first call sets it, each further call moves it on, and
  // false ends the loop, at once for a folder without messages.
  for (bool ok = f.GetFirstMessage(nid); ok; ok = f.GetNextMessage(nid)) {
    auto m = std::make_shared<ht::TPSTMessage>(nullptr, u"", u"", 0, 0, nullptr);
    m->Load(nid, &file);
    out += "message " + std::to_string(nid) + " " + htcli::QuoteAscii(m->Subject()) + " " +
           htcli::QuoteAscii(m->FromName()) + " " + htcli::QuoteAscii(m->FromAddress()) + "\n";
  }
  for (auto& c : f.SubFolders) ListFolder(file, *c, path + u"/" + c->Name, out);
}

}  // namespace

HTCLI_NAMED_COMMAND(pst_list, "pst-list", "FILE",
                    "the folders below the IPM subtree of Outlook store FILE, depth first, each "
                    "line 'folder \"PATH\"' followed by its messages as 'message NID \"SUBJECT\" "
                    "\"FROM NAME\" \"FROM ADDRESS\"'") {
  if (args.size() != 1) return 2;
  try {
    auto file = OpenStore(args[0]);
    std::string out;
    // The walk starts at the children of the root folder, so the root gets no line and the paths
    // begin with a child's name.
    for (auto& c : file->IPMRootFolder->SubFolders) ListFolder(*file, *c, c->Name, out);
    htcli::WriteStdout(out);
  } catch (const ht::Exception& e) {
    return Fail(e);
  }
  return 0;
}

HTCLI_NAMED_COMMAND(pst_message, "pst-message", "FILE NID",
                    "message NID (decimal) of Outlook store FILE: subject, sender, dates in days, "
                    "recipients, attachments (name, size, type, content id, location), the plain "
                    "and the HTML body, one quoted field a line") {
  if (args.size() != 2) return 2;
  try {
    auto file = OpenStore(args[0]);
    auto m =
        std::make_shared<ht::TPSTMessage>(nullptr, u"", ht::Utf8ToString(args[1]), 0, 0, nullptr);
    // Base 10 is fixed, so a leading zero does not mean octal: "010" is message 10, not 8.
    m->Load(uint32_t(std::strtoul(args[1].c_str(), nullptr, 10)), file.get());
    std::string out;
    out += "subject " + htcli::QuoteAscii(m->Subject()) + "\n";
    out += "from " + htcli::QuoteAscii(m->FromName()) + " " + htcli::QuoteAscii(m->FromAddress()) +
           "\n";
    out += "to " + htcli::QuoteAscii(m->DisplayTo()) + "\n";
    out += "messageid " + htcli::QuoteAscii(m->MessageID()) + "\n";
    out += "sent " + Days(m->Sent()) + "\nreceived " + Days(m->Received()) + "\n";
    out += "size " + std::to_string(m->Size()) + "\nflags " + std::to_string(m->Flags) + "\n";
    for (const ht::TPSTRecipient& r : m->Recipients)
      out += "recipient " + htcli::QuoteAscii(r.Name) + " " + htcli::QuoteAscii(r.Address) + "\n";
    // An attachment for which GetAttachment returns null is passed over, so there can be fewer
    // lines than AttachmentCount.
    for (int32_t i = 0; i < m->AttachmentCount; ++i)
      if (auto a = m->GetAttachment(i))
        out += "attachment " + htcli::QuoteAscii(a->Name()) + " " +
               std::to_string(a->Data().size()) + " " + htcli::QuoteAscii(a->ContentType()) + " " +
               htcli::QuoteAscii(a->ContentID()) + " " + htcli::QuoteAscii(a->ContentLocation()) +
               "\n";
    out += "body " + htcli::QuoteAscii(m->TextBody()) + "\n";
    out += "html " + htcli::QuoteAscii(m->HTMLBodyText()) + "\n";
    htcli::WriteStdout(out);
  } catch (const ht::Exception& e) {
    return Fail(e);
  }
  return 0;
}
