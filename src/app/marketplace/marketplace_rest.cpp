#include "app/marketplace/marketplace_rest.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "core/encoding/json_escape.h"
#include "core/html/html_node.h"
#include "core/xml_json/xml_node.h"

namespace app {

using namespace ht;

String MarketplaceBaseURL(const char* EnvName, StringView Default) {
  const char* env = EnvName ? std::getenv(EnvName) : nullptr;
  String url = env && *env ? Utf8ToString(env) : String(Default);
  while (!url.empty() && url.back() == u'/') url.pop_back();
  return url;
}

namespace {

// The host of an http(s) URL in lower case (IPv6 without brackets).
String UrlHost(StringView Lower, size_t From) {
  size_t end = Lower.find_first_of(u"/?#", From);
  StringView auth = Lower.substr(From, end == StringView::npos ? StringView::npos : end - From);
  const size_t at = auth.rfind(u'@');
  if (at != StringView::npos) auth = auth.substr(at + 1);
  if (!auth.empty() && auth.front() == u'[') {
    const size_t close = auth.find(u']');
    return String(auth.substr(1, close == StringView::npos ? StringView::npos : close - 1));
  }
  return String(auth.substr(0, auth.find(u':')));
}

bool LoopbackHost(StringView Host) {
  if (Host == u"localhost" || Host == u"::1") return true;
  if (!Host.starts_with(u"127.")) return false;
  int dots = 0;
  for (char16_t c : Host) {
    if (c == u'.')
      ++dots;
    else if (c < u'0' || c > u'9')
      return false;
  }
  return dots == 3;
}

}  // namespace

void CheckMarketplaceURL(StringView URL) {
  const String lower = AsciiLower(URL);
  if (lower.starts_with(u"https://")) return;
  if (lower.starts_with(u"http://") && LoopbackHost(UrlHost(lower, 7))) return;
  throw Exception(u"Only https addresses are allowed for the marketplace (plain http only on "
                  u"this computer): " +
                  String(URL));
}

// --- TJSONWriter

void TJSONWriter::Member(StringView Name) {
  if (!FFirst.empty()) {
    if (!FFirst.back()) FText += u',';
    FFirst.back() = false;
  }
  if (!Name.empty()) {
    FText += u'"';
    FText += JSONEscape(Name);
    FText += u"\":";
  }
}

TJSONWriter& TJSONWriter::BeginObject(StringView Name) {
  Member(Name);
  FText += u'{';
  FFirst.push_back(true);
  return *this;
}

TJSONWriter& TJSONWriter::EndObject() {
  if (!FFirst.empty()) FFirst.pop_back();
  FText += u'}';
  return *this;
}

TJSONWriter& TJSONWriter::Str(StringView Name, StringView Value) {
  Member(Name);
  FText += u'"';
  FText += JSONEscape(Value);
  FText += u'"';
  return *this;
}

TJSONWriter& TJSONWriter::Num(StringView Name, int64_t Value) {
  Member(Name);
  FText += Utf8ToString(std::to_string(Value));
  return *this;
}

// --- response, request

void TRESTResponse::Clear() {
  StatusCode = 0;
  Content.clear();
  ContentType.clear();
  RawBytes.clear();
}

bool TRESTResponse::BodyIsUtf8() const {
  const String charset = THtInetClient::CharsetFromContentType(ContentType);
  return charset.empty() || SameTextAscii(charset, u"utf-8") || SameTextAscii(charset, u"utf8");
}

TRESTRequest::TRESTRequest(TRESTClient* AClient, TRESTResponse* AResponse)
    : FClient(AClient), FResponse(AResponse) {}

void TRESTRequest::ClearBody() {
  FBody.clear();
  FBodyContentType.clear();
}

void TRESTRequest::AddBody(StringView ABody, StringView AContentType) {
  FBody = StringToUtf8(ABody);
  FBodyContentType = String(AContentType);
}

void TRESTRequest::AddHeader(StringView Name, StringView Value) {
  for (auto& h : FHeaders)
    if (SameTextAscii(h.first, Name)) {
      h.second = String(Value);
      return;
    }
  FHeaders.emplace_back(String(Name), String(Value));
}

namespace {

// Seconds of a Retry-After value: a number of seconds, 1 when missing or not
// a number (an HTTP date included), never more than 60.
int32_t RetrySeconds(const std::string& V) {
  if (V.empty() || V.find_first_not_of("0123456789") != std::string::npos) return 1;
  if (V.size() > 3) return 60;
  return std::min(60, std::atoi(V.c_str()));
}

}  // namespace

void TRESTRequest::Execute() {
  String url = FClient->BaseURL + Resource;
  CheckMarketplaceURL(url);
  const char* verb = "GET";
  switch (Method) {
    case TRESTRequestMethod::rmGET: verb = "GET"; break;
    case TRESTRequestMethod::rmPOST: verb = "POST"; break;
    case TRESTRequestMethod::rmPUT: verb = "PUT"; break;
    case TRESTRequestMethod::rmDELETE: verb = "DELETE"; break;
  }
  THtInetClient& http = FClient->Http;
  http.ContentType = FBodyContentType.empty() ? FClient->ContentType : FBodyContentType;
  http.RequestHeaders = FHeaders;
  http.AbortFlag = FClient->Cancel;
  for (int32_t attempt = 0;; ++attempt) {
    THtInetResponse r = http.Request(verb, url, FBody);
    if (r.StatusCode == 429 && attempt < FClient->MaxRetries) {
      const int32_t wait = RetrySeconds(r.Header("Retry-After"));
      if (FClient->OnRetryWait) {
        FClient->OnRetryWait(wait);
      } else {
        // The wait ends at the client's deadline too; the next request then fails.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(wait);
        if (http.Deadline != std::chrono::steady_clock::time_point{})
          until = std::min(until, http.Deadline);
        while (std::chrono::steady_clock::now() < until) {
          if (FClient->Cancel && FClient->Cancel->load()) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
      }
      if (FClient->Cancel && FClient->Cancel->load()) throw EHtInetAborted("Operation aborted");
      continue;
    }
    FResponse->StatusCode = r.StatusCode;
    FResponse->ContentType = Utf8ToString(r.ContentType);
    FResponse->Content = r.Text();
    FResponse->RawBytes = std::move(r.Body);
    return;
  }
}

namespace {

bool Blank(Char C) {
  return C <= u' ' || C == u'\u00A0' || C == u'\uFEFF';
}

// The lines of Text with white space collapsed, empty lines and repeats of the
// line before dropped, cut to kErrorLines lines of kErrorLineMax characters.
String FewLines(StringView Text) {
  std::vector<String> lines;
  String line;
  bool more = false;  // lines past the last one kept
  const auto endLine = [&] {
    while (!line.empty() && line.back() == u' ') line.pop_back();
    if (!line.empty() && (lines.empty() || lines.back() != line)) {
      if (lines.size() < kErrorLines)
        lines.push_back(std::move(line));
      else
        more = true;
    }
    line.clear();
  };
  for (const Char c : Text) {
    if (c == u'\r' || c == u'\n') {
      endLine();
    } else if (Blank(c)) {
      if (!line.empty() && line.back() != u' ') line += u' ';
    } else {
      line += c;
    }
  }
  endLine();
  String r;
  for (size_t i = 0; i < lines.size(); ++i) {
    String& l = lines[i];
    if (l.size() > kErrorLineMax) {
      size_t cut = kErrorLineMax - 1;
      if (cut > 0 && l[cut - 1] >= 0xD800 && l[cut - 1] <= 0xDBFF) --cut;  // a pair goes whole
      l.resize(cut);
      while (!l.empty() && l.back() == u' ') l.pop_back();
      l += u'\u2026';
    } else if (more && i + 1 == lines.size()) {
      l += u" \u2026";
    }
    if (i) r += u"\r\n";
    r += l;
  }
  return r;
}

// The words of a JSON error object; empty when it says nothing.
String JsonErrorWords(const String& Content, bool& Parsed) {
  Parsed = false;
  std::unique_ptr<THtXMLNode> root;
  try {
    root = THtXMLNode::CreatefromJSON(Content);
  } catch (const Exception&) {
    return String();  // not JSON after all: read as text
  }
  Parsed = true;
  for (const char16_t* name : {u"detail", u"message", u"errorText", u"title"}) {
    const String v = Trim(root->GetAttribute(name));
    if (!v.empty()) return v;
  }
  return Content;
}

}  // namespace

namespace {

// Elements that stand on lines of their own in a page's text.
bool LineElement(StringView Tag) {
  static constexpr StringView kTags[] = {
      u"address", u"article", u"aside", u"blockquote", u"body", u"br",       u"caption",
      u"center",  u"dd",      u"div",   u"dl",         u"dt",   u"fieldset", u"figcaption",
      u"figure",  u"footer",  u"form",  u"h1",         u"h2",   u"h3",       u"h4",
      u"h5",      u"h6",      u"head",  u"header",     u"hr",   u"html",     u"legend",
      u"li",      u"main",    u"nav",   u"ol",         u"p",    u"pre",      u"section",
      u"table",   u"title",   u"tr",    u"ul"};
  for (StringView t : kTags)
    if (t == Tag) return true;
  return false;
}

// Elements whose content is no text of the page.
bool Textless(const THtNode& N) {
  using T = THTMLTokenType;
  const T t = N.TagType;
  if (t == T::htScript || t == T::htStyle || t == T::htComment || t == T::htDirective ||
      t == T::htCData)
    return true;
  const String& tag = N.Tag();
  return tag == u"script" || tag == u"style" || tag == u"noscript" || tag == u"template";
}

}  // namespace

String ErrorPageText(StringView Html) {
  THtmlNode page;
  page.Parse(String(Html));
  // The text with a line break around every line element; the source's own
  // line breaks are white space. The walk takes no stack: a page may nest deep.
  String text;
  const auto leave = [&](const THtNode& N) {
    if (LineElement(N.Tag())) text += u'\n';
  };
  THtNode* n = page.FirstChild();
  while (n) {
    if (Textless(*n)) {
      // nothing of it
    } else if (n->Tag().empty()) {
      for (const Char c : n->Content().View()) text += c == u'\r' || c == u'\n' ? u' ' : c;
    } else {
      leave(*n);
      if (n->FirstChild()) {
        n = n->FirstChild();
        continue;
      }
    }
    if (!n->Tag().empty() && !Textless(*n)) leave(*n);
    while (n != &page && !n->NextSibling()) {
      n = n->Parent();
      if (n != &page) leave(*n);
    }
    n = n == &page ? nullptr : n->NextSibling();
  }
  return FewLines(text);
}

String MarketplaceErrorText(int32_t StatusCode, const String& Content) {
  size_t start = 0;
  while (start < Content.size() && Blank(Content[start])) ++start;
  const StringView body = StringView(Content).substr(start);
  String words;
  bool json = false;
  if (body.starts_with(u"{")) words = FewLines(JsonErrorWords(String(body), json));
  if (!json) words = body.starts_with(u"<") ? ErrorPageText(body) : FewLines(body);
  if (StatusCode == 401) return u"Ошибка авторизации по API ключу\r\n" + words;
  const String status = u"HTTP " + IntToStr(StatusCode) + u": ";
  return status + (words.empty() ? String(u"пустой ответ сервера") : words);
}

}  // namespace app
