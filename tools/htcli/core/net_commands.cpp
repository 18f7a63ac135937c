// Digest, cipher, compression and HTTP commands.
#include <cstdio>
#include <fstream>

#include "command.h"
#include "core/encoding/md5.h"
#include "core/encoding/rc4.h"
#include "core/io/inet_client.h"
#include "core/io/zip.h"

namespace {

// Runs files through MD5, RC4 and zlib, and sends HTTP requests. The file commands load their
// input whole with ReadBytes, transform it in memory and, apart from md5, which prints
// hexadecimal, store it with WriteBytes. get and post first let ParseNetOptions fill a NetOptions,
// whose client then makes the request and holds the status and content type afterwards. The
// response text goes to stdout and the status to stderr, so the text can be piped on by itself.
ht::TBytes ReadBytes(const std::string& path) {
  const std::string s = htcli::ReadFileBytes(path);
  return ht::TBytes(s.begin(), s.end());
}

void WriteBytes(const std::string& path, const ht::TBytes& bytes) {
  // An existing file is emptied on opening. Binary mode keeps the bytes free of line-end
  // translation.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw ht::EFOpenError("Cannot create file \"" + path + "\"");
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!f) throw ht::EInOutError("Cannot write file \"" + path + "\"");
}

std::string HexLower(const ht::TBytes& bytes) {
  static const char* d = "0123456789abcdef";
  std::string r;
  for (uint8_t b : bytes) {
    // High half first, so each byte gives exactly two digits: 0x0A becomes "0a".
    r += d[b >> 4];
    r += d[b & 15];
  }
  return r;
}

// Options of the HTTP commands: [--cafile FILE] [--timeout MS] [--user U --password P].
struct NetOptions {
  ht::THtInetClient client;
  // The arguments that are not options, in their given order; the commands check how many there
  // are.
  std::vector<std::string> rest;
  // Turns false on an unknown option or one without its value; the caller must check it before
  // using the client.
  bool ok = true;
};

// Options may stand before, between or after the other arguments. The value is taken with ++i, so
// it is not looked at again and may itself begin with "--".
void ParseNetOptions(const htcli::Args& args, NetOptions& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option in last place has no value, so it fails the tests below, reaches the "--" branch
    // and clears ok.
    const bool hasValue = i + 1 < args.size();
    if (a == "--cafile" && hasValue) {
      o.client.CAFile = ht::Utf8ToString(args[++i]);
    } else if (a == "--timeout" && hasValue) {
      // std::stoul throws when the text does not start with a number, and nothing here catches it.
      o.client.TimeOut = uint32_t(std::stoul(args[++i]));
    } else if (a == "--user" && hasValue) {
      o.client.User = ht::Utf8ToString(args[++i]);
    } else if (a == "--password" && hasValue) {
      o.client.Password = ht::Utf8ToString(args[++i]);
    } else if (a.rfind("--", 0) == 0) {
      o.ok = false;
    } else {
      o.rest.push_back(a);
    }
  }
}

}  // namespace

HTCLI_COMMAND(md5, "FILE", "print the MD5 digest of FILE in hexadecimal") {
  if (args.size() != 1) return 2;
  std::printf("%s\n", HexLower(ht::CalcMD5(ReadBytes(args[0]))).c_str());
  return 0;
}

HTCLI_COMMAND(rc4, "KEYFILE FILE OUT", "RC4 of FILE with the key bytes of KEYFILE into OUT") {
  if (args.size() != 3) return 2;
  ht::TRC4State state;
  // The key must be set up before any data is processed. RC4 is symmetric, so running the command
  // on its own output with the same key restores the input.
  ht::RC4Init(state, ReadBytes(args[0]));
  ht::TBytes data = ReadBytes(args[1]);
  ht::RC4CryptBytes(state, data);
  WriteBytes(args[2], data);
  return 0;
}

HTCLI_COMMAND(compress, "FILE OUT [fast]",
              "zlib-compress FILE into OUT (level 9, or 1 with fast)") {
  // A third argument is accepted only if it is "fast", which is why the count alone can serve as
  // the flag below.
  if (args.size() != 2 && !(args.size() == 3 && args[2] == "fast")) return 2;
  ht::TBytes out;
  ht::THtZIP::ZCompress(ReadBytes(args[0]), out, args.size() == 3);
  WriteBytes(args[1], out);
  return 0;
}

HTCLI_COMMAND(decompress, "FILE OUT", "inflate the zlib stream in FILE into OUT") {
  if (args.size() != 2) return 2;
  ht::TBytes out;
  ht::THtZIP::ZDecompress(ReadBytes(args[0]), out);
  WriteBytes(args[1], out);
  return 0;
}

HTCLI_COMMAND(get, "[--cafile F] [--timeout MS] URL",
              "GET URL, print the response text as UTF-8 (status on stderr)") {
  NetOptions o;
  ParseNetOptions(args, o);
  // Checked before the request, so a wrong command line sends nothing.
  if (!o.ok || o.rest.size() != 1) return 2;
  const ht::String text = o.client.Get(ht::Utf8ToString(o.rest[0]));
  htcli::WriteStdout(ht::StringToUtf8(text));
  std::fprintf(stderr, "%d %s\n", o.client.ResponseCode,
               ht::StringToUtf8(o.client.ResponseContentType).c_str());
  // Any 2xx status counts as success: 204 gives exit code 0, 404 gives 1. The text has been
  // printed in both cases.
  return o.client.ResponseCode >= 200 && o.client.ResponseCode <= 299 ? 0 : 1;
}

HTCLI_COMMAND(post, "[--cafile F] URL FILE [CONTENT-TYPE]",
              "POST the bytes of FILE to URL, print the response text as UTF-8") {
  NetOptions o;
  ParseNetOptions(args, o);
  // The URL and the file are required, and the content type may follow as a third.
  if (!o.ok || o.rest.size() < 2 || o.rest.size() > 3) return 2;
  const std::string body = htcli::ReadFileBytes(o.rest[1]);
  const ht::String type = o.rest.size() == 3 ? ht::Utf8ToString(o.rest[2]) : ht::String();
  const ht::String text = o.client.Post(ht::Utf8ToString(o.rest[0]), body, type);
  htcli::WriteStdout(ht::StringToUtf8(text));
  std::fprintf(stderr, "%d %s\n", o.client.ResponseCode,
               ht::StringToUtf8(o.client.ResponseContentType).c_str());
  return o.client.ResponseCode >= 200 && o.client.ResponseCode <= 299 ? 0 : 1;
}
