// Mail messages: what the MIME reader finds in a message, and messages as folders.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "command.h"
#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "core/encoding/md5.h"
#include "core/values/date_format.h"
#include "office/mail/mail_folders.h"
#include "office/mail/mime_message.h"

namespace {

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
  const size_t slash = name.find_last_of(u"/\\");
  if (slash != std::u16string_view::npos) name = name.substr(slash + 1);
  if (name.empty() || name == u"." || name == u"..") return {};
  return ht::StringToUtf8(name);
}

void ListFolder(const ht::IHtVirtualFolderPtr& folder, int depth, std::string& out) {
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
      ht::String name, address;
      ht::ParseEmailAddress(r, name, address);
      out += "to\t" + htcli::QuoteAscii(name) + "\t" + htcli::QuoteAscii(address) + "\n";
    }
    out += "date\t" +
           (msg.FReceived == 0
                ? std::string()
                : ht::StringToUtf8(ht::FormatDateTime(u"yyyy-mm-dd hh:nn:ss", msg.FReceived))) +
           "\n";
    for (size_t i = 0; i < msg.Parts.size(); ++i) {
      msg.DecodePart(int32_t(i));
      const ht::THtMessagePart& p = msg.Parts[i];
      std::string bytes;
      if (p.IsText)
        bytes = ht::StringToUtf8(p.Content);
      else
        bytes.assign(p.RawContent.begin(), p.RawContent.end());
      out += "part\t" + std::to_string(i) + "\t" + htcli::QuoteAscii(p.MimeType) + "\t" +
             htcli::QuoteAscii(p.FileName) + "\t" + std::to_string(bytes.size());
      if (extract) {
        const std::string name = SafeFileName(p.FileName);
        if (!name.empty() && !p.IsText) {
          std::ofstream f(std::filesystem::path(args[2]) / name, std::ios::binary);
          f.write(bytes.data(), std::streamsize(bytes.size()));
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

HTCLI_NAMED_COMMAND(vfolder_list, "vfolder-list", "FILE [--bat]",
                    "open mail message FILE as a virtual folder (The Bat's kind with --bat) and "
                    "list its tree depth first: path, file or folder, size; tab-separated") {
  if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "--bat")) return 2;
  try {
    const ht::THtVirtualFolderClass& cls =
        args.size() == 2 ? ht::THtBatMessage::Class() : ht::THtBaseMailMessage::Class();
    ht::IHtVirtualFolderPtr folder = cls.ParsePath(ht::Utf8ToString(args[0]), nullptr);
    std::string out;
    ListFolder(folder, 0, out);
    htcli::WriteStdout(out);
  } catch (const ht::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
