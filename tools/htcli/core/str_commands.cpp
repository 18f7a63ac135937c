// String, builder, number and code-page commands.
#include <cstdio>
#include <string>

#include "command.h"
#include "core/base/fast_string.h"
#include "core/base/str_utils.h"
#include "core/encoding/codepage.h"
#include "core/encoding/text_input.h"

namespace {

// The file's bytes as UTF-16 little-endian code units, taken as they are (no
// byte-order mark handling, unpaired surrogates kept); an odd last byte is ignored.
ht::String ReadUtf16Units(const std::string& path) {
  return ht::DecodeUtf16(htcli::ReadFileBytes(path), false);
}

int Crc32(const htcli::Args& args) {
  if (args.size() != 1) return 2;
  // The checksum runs over the code units as stored in the file, without decoding them to
  // characters first. It is padded to eight digits.
  std::printf("%08X\n", ht::CalcStrCrc32(ReadUtf16Units(args[0])));
  return 0;
}

int Utf8Encode(const htcli::Args& args) {
  if (args.size() != 1) return 2;
  ht::TFastRawString out(65535);
  // The units go straight into the byte builder, so this shows the builder's own UTF-8 encoder and
  // not StringToUtf8, which other commands use.
  out.AddUTF8(ReadUtf16Units(args[0]));
  htcli::WriteStdout(out.AsString());
  return 0;
}

int Encode(const htcli::Args& args) {
  if (args.size() != 2) return 2;
  // The input is read as UTF-8 whatever the target is; the code page number applies to the output
  // alone.
  const ht::String text = ht::Utf8ToString(htcli::ReadFileBytes(args[1]));
  // std::stoi throws if the code page does not start with a number. The encoded bytes are written
  // without a line break, which would not belong to the result.
  htcli::WriteStdout(ht::EncodeCodePage(text, std::stoi(args[0])));
  return 0;
}

int StrToFloat(const htcli::Args& args) {
  if (args.size() != 1) return 2;
  // 17 significant digits show the exact double that was parsed: the value nearest to 0.1 prints
  // as 0.10000000000000001.
  std::printf("%.17g\n", ht::iStrToFloat(ht::Utf8ToString(args[0])));
  return 0;
}

int CombineUrl(const htcli::Args& args) {
  if (args.size() != 2) return 2;
  htcli::WriteStdout(
      ht::StringToUtf8(ht::CombineURL(ht::Utf8ToString(args[0]), ht::Utf8ToString(args[1]))) +
      "\n");
  return 0;
}

// Ties the handlers above to their command names; a handler without an entry has no command.
const htcli::Registrar kCommands[] = {
    htcli::Registrar({"crc32", "FILE",
                      "CRC-32 (start FFFFFFFF, no final inversion) of FILE's UTF-16LE code units",
                      Crc32}),
    htcli::Registrar({"utf8-encode", "FILE",
                      "FILE's UTF-16LE code units as UTF-8 (builder encoder)", Utf8Encode}),
    htcli::Registrar(
        {"encode", "CODEPAGE FILE", "UTF-8 FILE to the bytes of a Windows code page", Encode}),
    htcli::Registrar(
        {"str-to-float", "TEXT", "TEXT through the lenient invariant number parse", StrToFloat}),
    htcli::Registrar(
        {"combine-url", "BASE REF", "join a base URL or path with a reference", CombineUrl}),
};

}  // namespace
