/*
 * Fetches the list of label templates from the library server and supplies the markup and styles
 * of its gallery. A TTemplateFetch runs on a pool thread: it checks the address, downloads the
 * text and leaves either Text or Error filled. It then posts OnFinish to the main thread and wakes
 * waiting threads. The address comes from the environment, and entries also present in the local
 * folder get a style the gallery template picks up.
 */
#include "app/labels/template_library.h"

#include <QHostAddress>
#include <QThreadPool>
#include <QUrl>
#include <cstdlib>

#include "app/settings/app_config.h"
#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "core/io/inet_client.h"
#include "core/system/main_thread.h"
#include "core/xml_json/xml_node.h"
#include "platform/qt/qt_strings.h"

namespace app {

using namespace ht;

// The style placeholder takes the attribute that MarkLocalTemplates() sets on an entry.
const char16_t* const kGalleryTemplate =
    u"<div class=\"item\" style=\"{{style}}\">\r\n"
    u"  {{{template}}}\r\n"
    u"<div class=\"name\">{{name}}</div>\r\n"
    u"</div>";

const char16_t* const kGalleryStyles =
    u"body{margin:0}"
    u".item{display:inline-block;margin:5px;padding:10px;border-radius:10px;"
    u"font-family:'Segoe UI';font-size:9pt;background-color:window;vertical-align:top}"
    u".item:hover{background-color:#eef5ff}"
    u".item.selected{background-color:highlight;color:highlighttext}"
    u".hide{display:none}"
    u".name{padding:3px}"
    u"p{margin:0}svg{max-width:200px}"
    u"#main{display:inline-block;color:black;font-size:7pt;border:1px solid #ccc;"
    u"background:white;padding:2mm 4mm 0mm 4mm;border-radius:5px}";

String TemplateLibraryURL() {
  const char* env = std::getenv(kTemplatesURLEnv);
  // A variable set to nothing counts as unset.
  String url = env && *env ? Utf8ToString(env) : String();
  while (!url.empty() && url.back() == u'/') url.pop_back();
  return url;
}

void CheckTemplateLibraryURL(StringView URL) {
  const QUrl u(ToQString(URL));
  const QString scheme = u.scheme().toLower();
  if (u.isValid() && !u.host().isEmpty()) {
    if (scheme == QStringLiteral("https")) return;
    if (scheme == QStringLiteral("http")) {
      const QString host = u.host().toLower();
      const QHostAddress a(host);
      if (host == QStringLiteral("localhost") || (!a.isNull() && a.isLoopback())) return;
    }
  }
  throw Exception(
      u"Only https addresses are allowed for the template library (plain http only "
      u"on this computer): " +
      String(URL));
}

void MarkLocalTemplates(THtXMLNode& Library, StringView Folder) {
  for (const String& name : ListTemplates(Folder))
    if (THtXMLNode* n = Library.NodebyAttr(u"name", name))
      n->SetAttr(u"style", u"background: silver");
}

TNoScriptAdapter& NoScriptAdapter() {
  static TNoScriptAdapter adapter;
  return adapter;
}

void TTemplateFetch::Run() {
  try {
    CheckTemplateLibraryURL(URL);
    THtInetClient http;
    http.AbortFlag = &Cancel;
    Text = http.Get(URL + u"/templates");
    // A failing status is the HTTP layer's error, in the form it gives 401.
    if (http.ResponseCode < 200 || http.ResponseCode > 299) {
      const String body = Text;
      Text.clear();
      throw EHtInetException(IntToStr(http.ResponseCode) + u": " + body);
    }
  } catch (const Exception& e) {
    // Drops what was received, so a failed fetch leaves only Error for OnFinish to look at.
    Text.clear();
    Error = e.Message();
  } catch (const std::exception& e) {
    Text.clear();
    Error = Utf8ToString(e.what());
  }
  // Needs the object to be owned by a shared_ptr. The copy in the posted step keeps it alive until
  // that step has run.
  auto self = shared_from_this();
  MainThread::Post([self] {
    if (!self->FDropped && self->OnFinish) self->OnFinish(*self);
  });
  {
    std::lock_guard<std::mutex> g(FLock);
    // Set after the post, so when Wait() returns the finishing step has been handed over but may
    // not have run yet.
    FFinished = true;
  }
  FDone.notify_all();
}

void TTemplateFetch::Start() {
  auto self = shared_from_this();
  QThreadPool::globalInstance()->start([self] { self->Run(); });
}

void TTemplateFetch::Drop() {
  // Read without a lock by the posted step, which is sound only because both run on the main
  // thread.
  FDropped = true;
  OnFinish = nullptr;
}

void TTemplateFetch::Wait() {
  std::unique_lock<std::mutex> g(FLock);
  FDone.wait(g, [this] { return FFinished; });
}

bool TTemplateFetch::Finished() {
  std::lock_guard<std::mutex> g(FLock);
  return FFinished;
}

}  // namespace app
