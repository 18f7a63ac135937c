// Any bytes through the streaming XML reader, as events (with SkipLevel now and then)
// and as extracted text: no crash, and the same result with a tiny buffer as with the
// default one, so cutting the data at any refill never changes what is read.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/xml_json/xml_stream.h"

namespace {

using namespace ht;

std::string Run(const std::string& bytes, THtmlEncoding enc, int32_t bufferSize, bool extract) {
  std::istringstream in(bytes);
  std::string out;
  try {
    THtSAXXMLParser p(in, enc, bufferSize);
    if (extract) {
      TFastString fs;
      int calls = 0;
      p.ExtractText(fs, [&](THtSAXXMLParser*, TFastString&) { return ++calls < 1000; });
      out = StringToUtf8(fs.AsString());
    } else {
      int64_t n = 0;
      while (p.Next()) {
        out += char('0' + int(p.EventType()));
        out += StringToUtf8(p.EventType() == THtSAXEventType::seText ? p.Text() : p.Tag());
        for (const THtAttribute& a : p.Attributes().List())
          out += StringToUtf8(a.Name.Text()) + "=" + StringToUtf8(a.Value) + ";";
        out += std::to_string(p.Level) + "\n";
        if (++n % 7 == 0 && p.EventType() == THtSAXEventType::seTagStart) {
          p.SkipLevel();
          out += "skip" + std::to_string(p.Level) + "\n";
        }
      }
    }
    out += "@" + std::to_string(p.Position());
  } catch (const EHtXML& e) {
    out += std::string("error ") + e.what();
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  static const THtmlEncoding kEnc[] = {THtmlEncoding::heUTF8, THtmlEncoding::heDefault,
                                       THtmlEncoding::heUTF8, THtmlEncoding::heANSI};
  const THtmlEncoding enc = kEnc[mode & 3];
  const bool extract = (mode >> 2) & 1;
  const int32_t tiny = THtSAXXMLParser::kMinBufferSize + (mode >> 3);
  const std::string whole = Run(bytes, enc, THtSAXXMLParser::kDefaultBufferSize, extract);
  if (Run(bytes, enc, tiny, extract) != whole) std::abort();
  return 0;
}
