// Mail messages: what the MIME reader finds in a message, and messages as folders.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "command.h"
#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "core/encoding/md5.h"
#include "core/values/date_format.h"
#include "office/mail/mail_folders.h"
#include "office/mail/mime_message.h"

namespace {

// Three commands over the mail library. One parses a message and prints a tab-separated record for
// each header field, recipient and part; the other two open a file through the virtual folder
// class that the option selects, then list its tree or walk down to a single item. The results are
// gathered in memory and written at the end, so a library exception leaves stdout empty and gives
// status 1.
std::string Hex(const ht::TBytes& b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (uint8_t c : b) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

// The base name of a part's file name, or "" when it names no file of its own.
std::string SafeFileName(std::u16string_view name) {
  // Both kinds of slash count on every platform, so "C:\docs\a.txt" and "docs/a.txt" both give
  // "a.txt".
  const size_t slash = name.find_last_of(u"/\\");
  if (slash != std::u16string_view::npos) name = name.substr(slash + 1);
  // A name that ends in a slash is empty by now, and "." and ".." stand for folders. The caller
  // takes the empty result as nothing to write.
  if (name.empty() || name == u"." || name == u"..") return {};
  return ht::StringToUtf8(name);
}

// Each item's line comes before the lines of its content. FindFirst and FindNext keep their
// position in the folder object, so a folder must not be enumerated a second time while its loop
// is running.
void ListFolder(const ht::IHtVirtualFolderPtr& folder, int depth, std::string& out) {
  // Bounds the recursion for messages nested in messages. The first level has depth 0, so 33
  // levels are listed; a folder on the last of them still gets its own line, but its content is
  // left out without a message.
  if (depth > 32) return;
  for (auto item = folder->FindFirst(); item; item = folder->FindNext()) {
    out += htcli::QuoteAscii(item->FullName()) + "\t" + (item->IsFolder() ? "folder" : "file") +
           "\t" + std::to_string(item->FileSize()) + "\n";
    if (item->IsFolder()) ListFolder(item, depth + 1, out);
  }
}

}  // namespace

HTCLI_NAMED_COMMAND(mail_info, "mail-info", "FILE [--extract DIR]",
                    "read mail message FILE and print its subject, sender (name, address), "
                    "recipients (name, address), date (local time) and parts (index, type, "
                    "file name, decoded size, MD5), tab-separated with quoted texts; --extract "
                    "writes each part that has a file name to DIR under its base name instead "
                    "of hashing") {
  if (args.size() != 1 && !(args.size() == 3 && args[1] == "--extract")) return 2;
  const bool extract = args.size() == 3;
  try {
    ht::THtMIMEMessage msg;
    msg.LoadfromFile(ht::Utf8ToString(args[0]));
    std::string out = "subject\t" + htcli::QuoteAscii(msg.Subject()) + "\n";
    out += "from\t" + htcli::QuoteAscii(msg.FromName()) + "\t" +
           htcli::QuoteAscii(msg.FromAddress()) + "\n";
    for (const ht::String& r : msg.Recipients) {
      // Declared inside the loop so that no name or address carries over from the previous
      // recipient.
      ht::String name, address;
      ht::ParseEmailAddress(r, name, address);
      out += "to\t" + htcli::QuoteAscii(name) + "\t" + htcli::QuoteAscii(address) + "\n";
    }
    // A received time of 0 stands for no date: the line is still printed, with an empty field. In
    // the format, nn is the minutes, since mm is the month.
    out += "date\t" +
           (msg.FReceived == 0
                ? std::string()
                : ht::StringToUtf8(ht::FormatDateTime(u"yyyy-mm-dd hh:nn:ss", msg.FReceived))) +
           "\n";
    for (size_t i = 0; i < msg.Parts.size(); ++i) {
      // The part is decoded before its content is read, and the reference is taken only after that
      // call.
      msg.DecodePart(int32_t(i));
      const ht::THtMessagePart& p = msg.Parts[i];
      // A text part is measured and hashed in its UTF-8 form, not in the bytes of the message's
      // own character set; other parts use their decoded bytes as they are.
      std::string bytes;
      if (p.IsText)
        bytes = ht::StringToUtf8(p.Content);
      else
        bytes.assign(p.RawContent.begin(), p.RawContent.end());
      out += "part\t" + std::to_string(i) + "\t" + htcli::QuoteAscii(p.MimeType) + "\t" +
             htcli::QuoteAscii(p.FileName) + "\t" + std::to_string(bytes.size());
      if (extract) {
        const std::string name = SafeFileName(p.FileName);
        // Text parts and parts without a usable name are listed but not written.
        if (!name.empty() && !p.IsText) {
          std::ofstream f(std::filesystem::path(args[2]) / name, std::ios::binary);
          f.write(bytes.data(), std::streamsize(bytes.size()));
          // Tested after the write, this catches a file that did not open as well as a failed
          // write, since writing to an unopened stream also sets the fail state. The command then
          // stops without printing the listing.
          if (!f) {
            std::fprintf(stderr, "Cannot write \"%s\"\n", name.c_str());
            return 1;
          }
        }
      } else {
        out += "\t" + Hex(ht::CalcMD5(std::string_view(bytes)));
      }
      out += "\n";
    }
    htcli::WriteStdout(out);
  } catch (const ht::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

namespace {

// The folder class of "--bat" (The Bat's message), "--mbox" (a mailbox file) or
// none (a mail message); null for another option.
const ht::THtVirtualFolderClass* FolderClass(const std::string& Option) {
  // No option selects the plain mail message. Null is kept for an unknown option, which both
  // callers turn into status 2.
  if (Option.empty()) return &ht::THtBaseMailMessage::Class();
  if (Option == "--bat") return &ht::THtBatMessage::Class();
  if (Option == "--mbox") return &ht::THtMailboxFolder::Class();
  return nullptr;
}

}  // namespace

HTCLI_NAMED_COMMAND(vfolder_list, "vfolder-list", "FILE [--bat|--mbox]",
                    "open mail message FILE as a virtual folder (The Bat's kind with --bat; "
                    "with --mbox FILE is a mailbox of messages) and list its tree depth first: "
                    "path, file or folder, size; tab-separated") {
  if (args.empty() || args.size() > 2) return 2;
  const ht::THtVirtualFolderClass* cls = FolderClass(args.size() == 2 ? args[1] : std::string());
  if (!cls) return 2;
  try {
    ht::IHtVirtualFolderPtr folder = cls->ParsePath(ht::Utf8ToString(args[0]), nullptr);
    std::string out;
    // The listing starts with the children of the opened file; the file itself gets no line.
    ListFolder(folder, 0, out);
    htcli::WriteStdout(out);
  } catch (const ht::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

HTCLI_NAMED_COMMAND(vfolder_cat, "vfolder-cat", "FILE PATH [--bat|--mbox]",
                    "open FILE as vfolder-list does and write the bytes of the item PATH "
                    "(names below FILE joined by \"/\", such as 2.eml/body.mbm) to stdout; "
                    "exit 1 when there is no such item or it has no content") {
  if (args.size() < 2 || args.size() > 3) return 2;
  const ht::THtVirtualFolderClass* cls = FolderClass(args.size() == 3 ? args[2] : std::string());
  if (!cls) return 2;
  try {
    ht::IHtVirtualFolderPtr item = cls->ParsePath(ht::Utf8ToString(args[0]), nullptr);
    const ht::String path = ht::Utf8ToString(args[1]);
    // Goes down one name at a time and stops early when an item is not found. For "2.eml/body.mbm"
    // it takes positions 0 to 4, then 6 to 13; at is then 15, past the size of 14, and the loop
    // ends.
    for (size_t at = 0; item && at <= path.size();) {
      size_t end = path.find(u'/', at);
      if (end == ht::String::npos) end = path.size();
      // Empty names are skipped, so a leading, doubled or trailing slash changes nothing.
      if (end > at) item = item->Find(ht::StringView(path).substr(at, end - at));
      at = end + 1;
    }
    // A path that was not found and an item without a stream both give null here and share one
    // message.
    std::istream* in = item ? item->AsStream() : nullptr;
    if (!in) {
      std::fprintf(stderr, "vfolder-cat: no content at %s\n", args[1].c_str());
      return 1;
    }
    std::string bytes((std::istreambuf_iterator<char>(*in)), std::istreambuf_iterator<char>());
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  } catch (const ht::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
