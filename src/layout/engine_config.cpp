/*
 * Holds the state that documents share: a host binding, the element class registry, the global
 * style sheet and a cache of parsed inline styles. Start brings up the CSS engine if nobody has,
 * then the registry and the global object; Shutdown undoes this in an order that drops style
 * sheets before the engine. Without a host binding a headless one steps in, which queues posted
 * functions until Pump runs them on the calling thread.
 */
#include "layout/engine_config.h"

#include "canvas/canvas.h"
#include "core/base/exception.h"
#include "core/html/html_colors.h"
#include "css/css_engine.h"
#include "css/style_sheet.h"
#include "layout/element.h"

namespace ht {

// ---------------------------------------------------------------------------------
// Headless binding

uint32_t THtHeadlessBinding::SystemColor(StringView Name, bool& Found) const {
  const uint32_t c = SystemColorByName(Name);
  Found = c != 0;
  return c;
}

void THtHeadlessBinding::PostToMainThread(std::function<void()> Fn) {
  std::lock_guard<std::mutex> g(FLock);
  FQueue.push_back(std::move(Fn));
}

// Takes the whole queue under the lock but runs it unlocked, so a function may post again without
// deadlock. Later rounds pick up such posts: with two queued, the first of which posts a third,
// the batches are 2 and 1 and the result is 3. A function that reposts itself each time keeps this
// from returning.
int32_t THtHeadlessBinding::Pump() {
  int32_t n = 0;
  for (;;) {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard<std::mutex> g(FLock);
      batch.swap(FQueue);
    }
    if (batch.empty()) return n;
    for (auto& f : batch) {
      f();
      ++n;
    }
  }
}

// Functions that Pump has already taken out but not yet run are not counted.
int32_t THtHeadlessBinding::Pending() const {
  std::lock_guard<std::mutex> g(FLock);
  return int32_t(FQueue.size());
}

THtBindingTraits WxBindingTraits() {
  THtBindingTraits t;
  t.WidgetSpace = THtWidgetSpace::wsViewportDevice;
  t.ScrollBarModel = THtScrollBarModel::sbPageSizeLargeChangeMax;
  t.FindControlsViaOwner = true;
  t.PushCursor = true;
  t.RepaintPerLoaderDelivery = true;
  t.SwallowPaintFailuresWhileClosing = true;
  t.HasSvgTags = false;
  t.RequiresCanvasClass = true;
  return t;
}

// ---------------------------------------------------------------------------------
// Inline-style cache

bool TSelfStyles::FindSS(StringView Text, std::shared_ptr<TCSSStyleSheet>& Sheet) const {
  std::shared_lock<std::shared_mutex> g(FLock);
  auto it = FMap.find(String(Text));
  if (it == FMap.end()) return false;
  Sheet = it->second;
  return true;
}

// The first sheet stored for a text wins. When two threads both miss in FindSS and parse the same
// text, both get the earlier sheet back, so callers go on with the result and not with what they
// passed in.
std::shared_ptr<TCSSStyleSheet> TSelfStyles::AddSS(StringView Text,
                                                   std::shared_ptr<TCSSStyleSheet> Sheet) {
  std::unique_lock<std::shared_mutex> g(FLock);
  auto [it, added] = FMap.try_emplace(String(Text), std::move(Sheet));
  return it->second;
}

int32_t TSelfStyles::Count() const {
  std::shared_lock<std::shared_mutex> g(FLock);
  return int32_t(FMap.size());
}

void TSelfStyles::Clear() {
  std::unique_lock<std::shared_mutex> g(FLock);
  FMap.clear();
}

// ---------------------------------------------------------------------------------
// Shared global object

THtGlobal::THtGlobal() : FStyleSheet(std::make_unique<TCSSStyleSheet>()) {}
THtGlobal::~THtGlobal() = default;

void THtGlobal::SetStyles(std::vector<String> Lines) {
  FStyles = std::move(Lines);
  auto sheet = std::make_unique<TCSSStyleSheet>();
  String text;
  for (const String& l : FStyles) {
    text += l;
    // The line break keeps the last token of one line from merging with the first of the next.
    text += u'\n';
  }
  sheet->Parse(text);
  FStyleSheet = std::move(sheet);
}

// ---------------------------------------------------------------------------------
// Configuration

THtEngineConfig::THtEngineConfig(std::unique_ptr<IHtBinding> Binding)
    : FBinding(Binding ? std::move(Binding) : std::make_unique<THtHeadlessBinding>()) {}

THtEngineConfig::~THtEngineConfig() {
  Shutdown();
}

void THtEngineConfig::Start() {
  if (FStarted) return;
  if (!CssEngineStarted()) {
    InitCssEngine();
    // Remembered so that Shutdown leaves an engine started elsewhere running.
    FOwnsCssEngine = true;
  }
  RegisterDefaultElementClasses();
  FGlobal = std::make_unique<THtGlobal>();
  FStarted = true;
}

void THtEngineConfig::Shutdown() {
  if (!FStarted) return;
  FStarted = false;
  FVirtualStyles.Clear();
  FSelfStyles.Clear();
  FGlobal.reset();
  // Classes added through RegisterElementClass go too; a later Start restores just the defaults.
  FRegistry.reset();
  if (FOwnsCssEngine) {
    DoneCssEngine();
    FOwnsCssEngine = false;
  }
}

void THtEngineConfig::RegisterElementClass(StringView Tag, THtNodeClass ElementClass) {
  // Allows registration before Start, which then keeps this registry.
  if (!FRegistry) RegisterDefaultElementClasses();
  FRegistry->Add(AsciiLower(Tag), ElementClass);
}

void THtEngineConfig::RegisterDefaultElementClasses() {
  if (!FRegistry) FRegistry = std::make_unique<TElementClasses>();
  FRegistry->DefaultClass = &TElement::StaticClass();
  FRegistry->Add(u"", &TTextElement::StaticClass());
  FRegistry->Add(u"br", &TTextElement::StaticClass());
  FRegistry->Add(u"*", &TElement::StaticClass());
}

THtNodeClass THtEngineConfig::GetElementClass(StringView Tag) const {
  if (!FRegistry) return Tag.empty() ? &TTextElement::StaticClass() : &TElement::StaticClass();
  return FRegistry->GetElementClass(Tag);
}

void THtEngineConfig::SetDefaultCanvasClass(const THtCanvasClass* Value) {
  // Null passes with any binding, and a throw leaves the previous class in place.
  if (Value && FBinding->Traits().RequiresCanvasClass)
    throw EInvalidOperation(u"This engine configuration has no default canvas class");
  FDefaultCanvasClass = Value;
}

void THtEngineConfig::SetBinding(std::unique_ptr<IHtBinding> Value) {
  // FBinding must not become null, as SetDefaultCanvasClass dereferences it unchecked.
  FBinding = Value ? std::move(Value) : std::make_unique<THtHeadlessBinding>();
}

// Built headless on first use and not started; the caller runs Start.
THtEngineConfig& MainEngineConfig() {
  static THtEngineConfig config(nullptr);
  return config;
}

}  // namespace ht
