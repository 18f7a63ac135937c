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
// and makes the shared objects; Shutdown frees them in reverse order. Documents
// must be freed before their configuration shuts down.
#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "core/base/string.h"
#include "core/html/element_classes.h"
#include "layout/binding.h"

namespace ht {

class THtCanvasClass;
class TCSSStyleSheet;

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

// The engine-wide shared object: style text every document of the configuration
// merges, and the sheet parsed from it.
class THtGlobal {
 public:
  THtGlobal();
  ~THtGlobal();
  // Lines of engine-wide CSS; SetStyles parses them into StyleSheet.
  const std::vector<String>& Styles() const { return FStyles; }
  void SetStyles(std::vector<String> Lines);
  // The parsed engine-wide sheet (empty until SetStyles).
  const TCSSStyleSheet& StyleSheet() const { return *FStyleSheet; }

 private:
  std::vector<String> FStyles;
  std::unique_ptr<TCSSStyleSheet> FStyleSheet;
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

  // --- the element-class registry. Filled at start-up, read afterwards.
  // Lower-cases the tag (A-Z) and registers the class, replacing an earlier entry
  // of the tag; "*" also makes it the default class, "" the text class.
  void RegisterElementClass(StringView Tag, THtNodeClass ElementClass);
  void RegisterDefaultElementClasses();
  THtNodeClass GetElementClass(StringView Tag) const;
  const TElementClasses& ElementClasses() const { return *FRegistry; }

  THtGlobal& Global() { return *FGlobal; }
  // Inline-style texts of documents with SharedStyles.
  TSelfStyles& SelfStyles() { return FSelfStyles; }
  // Presentational-attribute CSS texts.
  TSelfStyles& VirtualStyles() { return FVirtualStyles; }

  // The canvas class of documents created without one; may be null (a
  // configuration whose binding requires a canvas class never has one).
  const THtCanvasClass* DefaultCanvasClass() const noexcept { return FDefaultCanvasClass; }
  void SetDefaultCanvasClass(const THtCanvasClass* Value);

  IHtBinding& Binding() const { return *FBinding; }
  // Replaces the binding; only before any document of the configuration exists.
  void SetBinding(std::unique_ptr<IHtBinding> Value);

 private:
  std::unique_ptr<IHtBinding> FBinding;
  std::unique_ptr<TElementClasses> FRegistry;
  std::unique_ptr<THtGlobal> FGlobal;
  TSelfStyles FSelfStyles;
  TSelfStyles FVirtualStyles;
  const THtCanvasClass* FDefaultCanvasClass = nullptr;
  bool FStarted = false;
  bool FOwnsCssEngine = false;
};

// The main configuration of the process, made on first use with a headless binding
// and not started; the Qt layer gives it its binding (SetBinding) and starts it.
THtEngineConfig& MainEngineConfig();

}  // namespace ht
