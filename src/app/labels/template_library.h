// The template library of the tab "Шаблоны": the list of label templates on the
// library server (a GET of "/templates" whose answer is an XML list of entries
// with `name` and `template`), fetched once per run in a pool task, shown as a
// gallery of rendered samples; entries installed in the local templates folder
// are marked silver.
//
// The server's address is the setting QUORVINE_TEMPLATES_URL: https with the
// certificate checks of the HTTP layer, plain http only to this computer
// (loopback). Without an address nothing is fetched.
//
// The samples are the library's HTML, inserted unescaped; the gallery's
// documents run no script and load nothing (TNoScriptAdapter, and no picture or
// style sheet is fetched for them).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "core/base/string.h"
#include "layout/document/element_events.h"

namespace ht {
class THtXMLNode;
}

namespace app {

using ht::String;
using ht::StringView;

inline constexpr char kTemplatesURLEnv[] = "QUORVINE_TEMPLATES_URL";

// The gallery's item template and style sheet.
extern const char16_t* const kGalleryTemplate;
extern const char16_t* const kGalleryStyles;

// The library's address from the setting (trailing "/" dropped); empty when unset.
String TemplateLibraryURL();
// Raises ht::Exception unless URL is https, or http to a loopback host.
void CheckTemplateLibraryURL(StringView URL);

// Gives "background: silver" to the entries of Library whose name is a file
// "NAME.xml" at the top of Folder.
void MarkLocalTemplates(ht::THtXMLNode& Library, StringView Folder);

// Runs nothing: no script language, no host handler.
class TNoScriptAdapter : public ht::THtScriptAdapter {
 public:
  void Run(ht::TElement*, StringView, StringView) override {}
};
// One adapter for every gallery document (lives as long as the program).
TNoScriptAdapter& NoScriptAdapter();

// The fetch: the task body gets the text (or the error's message); the
// finishing step is posted to the main thread and dropped after Drop.
class TTemplateFetch : public std::enable_shared_from_this<TTemplateFetch> {
 public:
  String URL;  // the library's address (without "/templates")
  String Text;
  String Error;
  std::atomic<bool> Cancel{false};
  std::function<void(TTemplateFetch& Self)> OnFinish;  // main thread

  // Starts the task on the default thread pool.
  void Start();
  // The task body (tests may call it directly).
  void Run();
  void Drop();  // main thread: the finishing step does nothing any more
  void Wait();
  bool Finished();

 private:
  bool FDropped = false;
  std::mutex FLock;
  std::condition_variable FDone;
  bool FFinished = false;
};

}  // namespace app
