// Any bytes loaded as a document stream, then saved through every stream saver:
// no crash; the UTF-16 save is the mark and two bytes per code unit, the
// reference save is ASCII, the UTF-8 save is its mark and valid UTF-8. The UTF-8
// and UTF-16 saves load back to the same tree. (Markup the parser nests in a way
// no markup can say, such as a paragraph inside an unknown element inside a
// paragraph, reads back to another tree in any encoding, so the tree of the
// input itself is not compared.)
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout_checks.h"

namespace {

using namespace ht;

THtEngineConfig& Config(bool Wx) {
  static THtEngineConfig* configs[2] = {};
  THtEngineConfig*& config = configs[Wx];
  if (!config) config = [Wx] {
    auto* c = new THtEngineConfig(FuzzBinding(Wx));
    c->Start();
    // Linked sheets and pictures come from nowhere: the input alone counts.
    c->Global().SetOnGetUrl([](THtDocument*, StringView, TElement*) { return String(); });
    return c;
  }();
  return *config;
}

std::string Save(THtDocument& Doc, THtmlEncoding Encoding) {
  std::ostringstream os;
  Doc.SavetoStream(os, Encoding);
  return os.str();
}

std::unique_ptr<THtDocument> Load(const std::string& Bytes, THtmlEncoding Encoding, bool Wx) {
  auto doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config(Wx));
  doc->OnGetImage = [](THtDocument*, StringView, TElement*) { return TBytes(); };
  std::istringstream is(Bytes);
  doc->LoadfromStream(is, Encoding, 0);
  return doc;
}

// The tree as markup, with the charset names the saves declare made equal.
std::string Tree(THtDocument& Doc) {
  Doc.Encoding = THtmlEncoding::heDefault;
  std::string s = StringToUtf8(Doc.OuterHTML());
  for (size_t at; (at = s.find("utf-16")) != std::string::npos;) s.replace(at, 6, "utf-8");
  // A lone surrogate (kept by UTF-16, U+FFFD in UTF-8) is written as a reference.
  for (size_t at; (at = s.find("&#xFFFD;")) != std::string::npos;) s.replace(at, 8, "\xEF\xBF\xBD");
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool wx = TakeFuzzRole(data, size);
  if (size > 100000) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const THtmlEncoding asked = size > 0 ? THtmlEncoding(data[0] % 4) : THtmlEncoding::heDefault;
  std::unique_ptr<THtDocument> doc = Load(input, asked, wx);

  const std::string utf8 = Save(*doc, THtmlEncoding::heUTF8);
  if (!utf8.starts_with("\xEF\xBB\xBF") || !IsValidUtf8(std::string_view(utf8).substr(3)))
    std::abort();
  const std::string utf16 = Save(*doc, THtmlEncoding::heUTF16);
  if (!utf16.starts_with("\xFF\xFE") || utf16.size() % 2 != 0) std::abort();
  (void)Save(*doc, THtmlEncoding::heANSI);
  std::ostringstream ncr;
  doc->SaveToStreamANSIEncoded(ncr);
  const std::string ascii = ncr.str();
  if (std::any_of(ascii.begin(), ascii.end(), [](char c) { return uint8_t(c) >= 0x80; }))
    std::abort();

  std::unique_ptr<THtDocument> back8 = Load(utf8, THtmlEncoding::heDefault, wx);
  std::unique_ptr<THtDocument> back16 = Load(utf16, THtmlEncoding::heDefault, wx);
  if (Tree(*back8) != Tree(*back16)) {
    // A lone surrogate in an attribute name stays itself in UTF-16 and becomes
    // U+FFFD in UTF-8, which sorts elsewhere among the element's attributes: the
    // UTF-16 tree is then compared through a UTF-8 save of its own.
    std::unique_ptr<THtDocument> again =
        Load(Save(*back16, THtmlEncoding::heUTF8), THtmlEncoding::heDefault, wx);
    if (Tree(*back8) != Tree(*again)) std::abort();
  }
  return 0;
}
