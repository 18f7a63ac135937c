// THtEngineConfig: the process-wide state of one configuration of the layout
// engine.
//
// A configuration is one build of the engine against one framework binding: its
// element-class registry (tag -> element class), its shared global object
// (engine-wide style text and sheet), its two inline-style caches, the default
// canvas class its documents draw with, and its binding. Two configurations live
// side by side in one process (the Qt one and the wxWidgets one), each with its
// own state. Every document takes one (MainEngineConfig() unless told otherwise)
// and reads all of this through it, never through globals.
//
// Start-up and shutdown are explicit: Start registers the default element classes
// and makes the shared objects; Shutdown stops the animation clock, frees the
// registry and caches, stops the image loader and frees the shared object.
// Documents must be freed before their configuration shuts down.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "core/base/string.h"
#include "core/html/element_classes.h"
#include "core/io/program_resources.h"
#include "css/animation.h"
#include "layout/document/binding.h"
#include "layout/document/element_events.h"
#include "script/script_limits.h"

namespace ht {

class THtCanvasClass;
class THtImage;
class TCSSStyleSheet;
class THtDocument;
class TElement;
class TAnimationThread;
class THtImageLoader;
class THtEngineConfig;

// The inline-style cache: a style text -> the sheet parsed from it, so that equal
// texts are parsed once and shared. Documents style on other threads (AThreaded),
// so it locks.
class TSelfStyles {
 public:
  // True and the sheet when Text is present.
  bool FindSS(StringView Text, std::shared_ptr<TCSSStyleSheet>& Sheet) const;
  // Stores the sheet under Text unless one is there already; the stored sheet.
  std::shared_ptr<TCSSStyleSheet> AddSS(StringView Text, std::shared_ptr<TCSSStyleSheet> Sheet);
  int32_t Count() const;
  void Clear();

 private:
  mutable std::shared_mutex FLock;
  std::unordered_map<String, std::shared_ptr<TCSSStyleSheet>> FMap;
};

// A source of virtual images: URLs "name/rest" whose name is registered.
class THtVirtualImageSource {
 public:
  virtual ~THtVirtualImageSource() = default;
  // The bytes for the rest of the URL; false when the source has none.
  virtual bool GetImage(StringView URL, TBytes& ImageData, int32_t DPI) = 0;
};

// The program's resources (built in at build time, tools/embed_resources.cmake);
// every configuration registers them as "_resource" at start-up.
std::span<const TProgramResource> EngineResources();

// The program's embedded images, "_resource/NAME" or "_resource/NAME:TYPE" (a
// number or a type name; 2 without one; names and types without case): the
// resources added to the source, then those of Table.
class THtVirtualImageRes : public THtVirtualImageSource {
 public:
  explicit THtVirtualImageRes(std::span<const TProgramResource> Table = {}) : FTable(Table) {}
  void AddResource(StringView Name, StringView Type, TBytes Data);
  bool GetImage(StringView URL, TBytes& ImageData, int32_t DPI) override;

 private:
  std::span<const TProgramResource> FTable;
  mutable std::mutex FLock;
  std::unordered_map<String, TBytes> FResources;  // "NAME:TYPE" in upper case
};

using TGetUrlEvent = std::function<String(THtDocument* Sender, StringView Url, TElement* Element)>;
// Makes the script adapter of a document that has none (THtDocument's
// EnsureScriptAdapter); may answer nullptr.
using THtScriptAdapterClass = std::function<std::unique_ptr<THtScriptAdapter>()>;

// The engine-wide shared object of a configuration: style text every document
// merges and the sheet parsed from it, the virtual image sources, the
// configuration-wide URL handler, the class of script adapter documents make,
// and the background image loader.
class THtGlobal {
 public:
  // One per configuration: a second one while the first lives raises "Only
  // single instance of THtGlobal is allowed".
  explicit THtGlobal(THtEngineConfig& Config);
  ~THtGlobal();

  // What documents without a script adapter make one with: by default the
  // default adapter (THtScriptAdapter, which calls only handlers the host
  // registered); empty: documents make none. Changing it affects only documents
  // that make their adapter afterwards.
  THtScriptAdapterClass ScriptAdapterClass() const;
  void SetScriptAdapterClass(THtScriptAdapterClass Value);
  // Lines of engine-wide CSS. SetStyles replaces them (the sheet is parsed
  // anew); AddStyles appends lines, which the next StyleSheet call parses into
  // the sheet without parsing the earlier lines again.
  const std::vector<String>& Styles() const { return FStyles; }
  void SetStyles(std::vector<String> Lines);
  void AddStyles(const std::vector<String>& Lines);
  // The parsed engine-wide sheet (empty until SetStyles or AddStyles).
  const TCSSStyleSheet& StyleSheet();

  // The configuration-wide URL handler (any thread may read it).
  void SetOnGetUrl(TGetUrlEvent Value);
  TGetUrlEvent OnGetUrl() const;
  // The text behind a URL: the handler's answer; without one, a local file
  // (percent-decoded; a relative path against the folder of Sender's
  // CurrentFile, else the program's folder) read with its byte-order mark
  // honoured; empty when there is none.
  String GetURL(THtDocument* Sender, StringView Url, TElement* Element);

  // Sources by lower-case name; the first registration of a name wins.
  void RegisterVirtualImageSource(StringView SourceName,
                                  std::unique_ptr<THtVirtualImageSource> AImageSource);
  THtVirtualImageSource* VirtualImageSource(StringView SourceName) const;
  // The URL's part before the first "/" names a registered source.
  bool IsVirtualImage(StringView Url) const;
  bool GetImage(THtDocument* Sender, StringView URL, TBytes& ImageData);

  // Queues a background load of Image (LoadState 1), starting the loader thread
  // on first use. Inline: Url is the Base64 text of the image.
  void LoadImage(THtDocument* Doc, StringView Url, THtImage* Image, bool IsInline);
  // Drops Doc's queued loads and cancels its load in flight, waiting until that
  // fetch has returned: afterwards the loader never touches Doc again.
  void UnsubscribeLoads(THtDocument* Doc);
  // The loader thread, when one was started.
  THtImageLoader* ImageLoader() const { return FLoader.get(); }
  // Stops the loader thread and waits for it.
  void StopImageLoader();

 private:
  THtEngineConfig& FConfig;
  std::vector<String> FStyles;
  std::unique_ptr<TCSSStyleSheet> FStyleSheet;
  size_t FParsedStyleLines = 0;  // lines of FStyles already in FStyleSheet
  mutable std::mutex FLock;
  TGetUrlEvent FOnGetUrl;
  THtScriptAdapterClass FScriptAdapterClass;
  std::vector<std::pair<String, std::unique_ptr<THtVirtualImageSource>>> FSources;
  std::unique_ptr<THtImageLoader> FLoader;
};

class THtEngineConfig {
 public:
  // A configuration on Binding (owned); not started.
  explicit THtEngineConfig(std::unique_ptr<IHtBinding> Binding);
  ~THtEngineConfig();
  THtEngineConfig(const THtEngineConfig&) = delete;
  THtEngineConfig& operator=(const THtEngineConfig&) = delete;

  // Starts the CSS engine when no one has, registers the default element classes
  // ("", "br", "*") and makes the shared objects. Starting twice changes nothing.
  void Start();
  // Frees the shared objects in reverse order. Safe without Start.
  void Shutdown();
  bool Started() const noexcept { return FStarted; }
  // Stops the animation clock and the image loader, and waits for them.
  void StopThreads();

  // --- the element-class registry. Filled at start-up, read afterwards.
  // Lower-cases the tag (A-Z) and registers the class, replacing an earlier entry
  // of the tag; "*" also makes it the default class, "" the text class.
  void RegisterElementClass(StringView Tag, THtNodeClass ElementClass);
  // The classes of the standard tags (default_elements.cpp).
  void RegisterDefaultElementClasses();
  THtNodeClass GetElementClass(StringView Tag) const;
  // The picture that CSS content shows for a data URL in ::before and ::after (the
  // image class, set with the standard tags).
  THtNodeClass PictureClass = nullptr;
  const TElementClasses& ElementClasses() const { return *FRegistry; }

  THtGlobal& Global() { return *FGlobal; }
  // Parsed style attribute texts of documents with SharedStyles.
  TSelfStyles& SelfStyles() { return FSelfStyles; }
  // Parsed whole style-sheet texts (style elements) of documents with SharedStyles.
  TSelfStyles& StyleSheetTexts() { return FStyleSheetTexts; }

  // The canvas class of documents created without one; may be null (a
  // configuration whose binding requires a canvas class never has one).
  const THtCanvasClass* DefaultCanvasClass() const noexcept { return FDefaultCanvasClass; }
  void SetDefaultCanvasClass(const THtCanvasClass* Value);

  // The animation clock of the configuration's documents, started on first use.
  TAnimationThread& AnimationThread();
  // The clock, when one exists.
  TAnimationThread* AnimationThreadIfAny();
  // Replaces the clock (before any document subscribed), for instance with one
  // driven by hand.
  void SetAnimationThread(std::unique_ptr<TAnimationThread> Value);

  IHtBinding& Binding() const { return *FBinding; }
  // Replaces the binding; only before any document of the configuration exists.
  void SetBinding(std::unique_ptr<IHtBinding> Value);

  // The engine runs inside a library a host loaded (a plug-in), not in the
  // program itself. Set before the first document animates. Then the clock
  // repaints nothing on its own thread: with the binding's
  // RepaintPostInLibrary it posts each document's repaint pass onto the
  // framework's thread, else the host repaints when it sees NeedRepaint. At
  // shutdown the clock is only terminated, not waited for: its thread ends on
  // its own and the clock object stays alive for it.
  bool InLibrary = false;
  // The options the configuration's clock is made with (InLibrary; Clock null:
  // the steady clock), for a clock a test drives by hand.
  TAnimationThreadOptions ClockOptions(IAnimationClock* Clock = nullptr) const {
    return {Clock, InLibrary};
  }

  // The limits each run of a document's scripts has (the main block, each event
  // handler, timer and background call): steps and milliseconds, 0 for none. The
  // host may change them; the next run uses the new values.
  THtScriptLimits ScriptLimits = THtScriptLimits::Document();

 private:
  std::unique_ptr<IHtBinding> FBinding;
  std::unique_ptr<TElementClasses> FRegistry;
  std::unique_ptr<THtGlobal> FGlobal;
  TSelfStyles FSelfStyles;
  TSelfStyles FStyleSheetTexts;
  const THtCanvasClass* FDefaultCanvasClass = nullptr;
  std::mutex FClockLock;
  std::unique_ptr<TAnimationThread> FClock;
  bool FStarted = false;
  bool FOwnsCssEngine = false;
  friend class THtGlobal;
  THtGlobal* FGlobalInstance = nullptr;  // the living shared object
  // Takes the clock away: freed after its thread ended, or, inside a library,
  // terminated only.
  void StopClock();
};

// The folder relative URLs of Doc resolve against (that of its CurrentFile, else
// the program's), ending in "/".
String DocumentFolder(const THtDocument* Doc);

// Adds the SVG properties (once per process) and registers the SVG tags
// (svg_style.cpp); Start does it when the binding has SVG tags.
void RegisterSVGElements(THtEngineConfig& Config);

// Registers element classes of a library above the engine with a configuration.
using THtElementRegistrar = void (*)(THtEngineConfig& Config);
// The registrar of the formula tag "math": the formula library installs it at
// its start-up (null again at its finalisation); Start runs it when the binding
// has math tags.
void SetMathElementRegistrar(THtElementRegistrar Registrar);
THtElementRegistrar MathElementRegistrar();

// The main configuration of the process, made on first use with a headless binding
// and not started; the Qt layer gives it its binding and default canvas class, and
// its first document starts it. It lives to the end of the process; its threads
// are stopped at exit.
THtEngineConfig& MainEngineConfig();

// The configuration of the wxWidgets role, made on first use with a headless
// binding of that role's traits (WxBindingTraits) and not started; the wxWidgets
// binding replaces that binding. It never has a default canvas class: documents
// name theirs, and HTMLtoPDF without one raises "VCL default canvas class is
// null: add htcanvasgdip to uses list". No SVG and no formula tags. It lives to
// the end of the process; its threads are stopped at exit.
THtEngineConfig& WxEngineConfig();

}  // namespace ht
