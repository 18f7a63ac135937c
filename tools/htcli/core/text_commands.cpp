// Text and encoding commands.
#include "command.h"
#include "core/encoding/codepage.h"
#include "core/encoding/text_input.h"

// Both commands read a whole file as bytes, decode it to a String and print that as UTF-8; a wrong
// argument count returns 2 before any file is read.
HTCLI_COMMAND(utf8, "FILE", "read FILE (byte-order mark, UTF-8 or ANSI), print as UTF-8") {
  if (args.size() != 1) return 2;
  htcli::WriteStdout(ht::StringToUtf8(ht::DecodeTextBytes(htcli::ReadFileBytes(args[0]))));
  return 0;
}

HTCLI_COMMAND(decode, "CODEPAGE FILE", "decode FILE from a Windows code page, print as UTF-8") {
  if (args.size() != 2) return 2;
  htcli::WriteStdout(
      ht::StringToUtf8(ht::DecodeCodePage(htcli::ReadFileBytes(args[1]), std::stoi(args[0]))));
  return 0;
}
