/*
 * Builds, hands out and tears down the state that the documents of one engine configuration share.
 * Start fills the element registry and makes the THtGlobal; Shutdown takes them down again in a
 * fixed order. In between, documents get style sheets, URL text and images through the THtGlobal,
 * whose background loader is made on the first LoadImage. Locks are held just long enough to fetch
 * or store a value, while handlers and waits for threads run outside them. The headless binding
 * and the recording scroll bar stand in for a framework: posted functions wait for Pump, and
 * scroll bar calls go into a log.
 */
#include "layout/document/engine_config.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "canvas/canvas.h"
#include "canvas/gif/bmp_file.h"
#include "core/base/exception.h"
#include "core/encoding/url.h"
#include "core/html/html_colors.h"
#include "core/io/files.h"
#include "css/css_engine.h"
#include "css/style_sheet.h"
#include "layout/document/animation_thread.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/image_loader.h"
#include "layout/document/text_element.h"

namespace ht {

// The folder relative URLs of a document resolve against: that of its
// CurrentFile, else the program's; with a trailing "/".
String DocumentFolder(const THtDocument* Doc) {
  std::filesystem::path folder;
  if (Doc && !Doc->CurrentFile.empty()) {
    // "/docs/a.html" gives "/docs/"; a bare "a.html" has no parent folder and gives an empty
    // string.
    folder = FileNameToPath(Doc->CurrentFile).parent_path();
  } else {
    std::error_code ec;
    // The error_code overload does not throw: when the link cannot be read the path, and so the
    // result, is empty.
    folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  }
  String s = Utf8ToString(folder.string());
  // An empty folder stays empty, since a lone "/" would turn a relative name into one at the
  // file-system root.
  if (!s.empty() && s.back() != u'/') s += u'/';
  return s;
}

// ---------------------------------------------------------------------------------
// Headless binding

bool IsFormControlKind(StringView Kind) {
  // Only A-Z are folded and nothing is trimmed: "Memo" matches, " memo" does not.
  const String k = AsciiLower(Kind);
  for (const char16_t* n :
       {u"edit", u"transparentedit", u"number", u"date", u"time", u"combobox", u"listbox", u"memo"})
    if (k == n) return true;
  return false;
}

// Failures are not told apart: a blank name, an unreadable file and an empty file all give empty
// bytes.
TBytes IHtBinding::ImageFiletoBytes(StringView FileName) {
  if (Trim(FileName).empty()) return {};
  try {
    std::string raw = LoadFileToRaw(FileName);
    // The extension decides, not the content: with this trait "A.BMP" is converted, while the same
    // bytes named "a.img" are passed on as read.
    if (Traits().BmpFilesAs24Bit && AsciiLower(FileNameToPath(FileName).extension().u16string()) == u".bmp")
      raw = BmpTo24Bit(raw);
    return TBytes(raw.begin(), raw.end());
  } catch (...) {
    return {};
  }
}

String IHtBinding::ImageFiletoString(StringView FileName) {
  if (FileName.empty()) return {};
  try {
    const std::string raw = LoadFileToRaw(FileName);
    String out;
    if (Traits().BmpFilesAs24Bit) {
      // One character a byte.
      out.reserve(raw.size());
      // Without the cast to uint8_t a byte such as 0x89 would become 0xFF89 where char is signed.
      for (char b : raw) out.push_back(Char(uint8_t(b)));
    } else {
      // Two bytes a character, the first the low one; an odd last byte stands alone.
      out.reserve((raw.size() + 1) / 2);
      // The bytes 41 42 43 (hex) become the two characters 0x4241 and 0x0043.
      for (size_t i = 0; i < raw.size(); i += 2)
        out.push_back(Char(uint8_t(raw[i]) | (i + 1 < raw.size() ? uint8_t(raw[i + 1]) << 8 : 0)));
    }
    return out;
  } catch (...) {
    return {};
  }
}

uint32_t THtHeadlessBinding::SystemColor(StringView Name, bool& Found) const {
  const uint32_t c = SystemColorByName(Name);
  Found = c != 0;
  return c;
}

// A negative C names a system colour by its low byte: 0xFF00000D asks SysColor for index 13. Other
// values are taken as colour references. A colour from the binding's style replaces either one,
// and the result is made opaque whatever the source held.
TAlphaColor StyledColorToAlpha(const IHtBinding& Binding, TColor C) {
  const uint32_t rgb = C < 0 ? Binding.SysColor(int32_t(uint32_t(C) & 0xFF)) : uint32_t(C);
  TAlphaColor a = ColorRefToAlphaColor(rgb);
  const uint32_t styled = Binding.StyleColor(C);
  if (styled != kNoStyleColor) a = ColorRefToAlphaColor(styled);
  return a | 0xFF000000u;
}

uint32_t THtHeadlessBinding::HighlightColor() const {
  return StyledColorToAlpha(*this, kClHighlight);
}

// StyledColorToAlpha converts this result as a colour reference, so the highlight constant is
// first brought into that red and blue order.
uint32_t THtHeadlessBinding::SysColor(int32_t Index) const {
  return Index == 13 ? SwapRedBlue(kHeadlessHighlight) : DefaultSysColor(Index);
}

// With no StyleColors function set, kNoStyleColor makes StyledColorToAlpha keep the unstyled
// colour.
uint32_t THtHeadlessBinding::StyleColor(TColor C) const {
  return StyleColors ? StyleColors(C) : kNoStyleColor;
}

std::unique_ptr<THtBitmap> THtHeadlessBinding::LoadBitmapFile(const THtCanvasClass&, StringView) {
  return nullptr;
}

void THtHeadlessBinding::PostToMainThread(std::function<void()> Fn) {
  std::lock_guard<std::mutex> g(FLock);
  FQueue.push_back(std::move(Fn));
}

// Takes the whole queue out under the lock and runs it unlocked, so a function may itself call
// PostToMainThread without a deadlock. What it posts runs in the next round of the same call: two
// queued functions, one of which posts a third, give a result of 3.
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

// Functions in a batch that Pump has already taken out are not counted, even those it has yet to
// run.
int32_t THtHeadlessBinding::Pending() const {
  std::lock_guard<std::mutex> g(FLock);
  return int32_t(FQueue.size());
}

std::unique_ptr<IHtScrollBar> THtHeadlessBinding::CreateScrollBar(void* Host, bool Vertical) {
  if (!Host) return nullptr;
  return std::make_unique<THtRecordingScrollBar>(Host, Vertical, ScrollBarThickness);
}

namespace {

// std::to_string writes six decimals, which are cut back: 12.5 goes from "12.500000" to "12.5",
// and 100 from "100.000000" over "100." to "100". The zeros of 100 itself survive because the
// search stops at the point.
std::string LogNumber(float V) {
  std::string s = std::to_string(V);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

}  // namespace

// Clamp stays the last step here and in SetPageRange: it may call OnChange, whose handler may free
// the bar, so no member may be touched afterwards.
void THtRecordingScrollBar::SetRange(float AViewportSize, float AMax) {
  Log.push_back("range " + LogNumber(AViewportSize) + " " + LogNumber(AMax));
  FViewportSize = AViewportSize;
  FMax = AMax;
  Clamp(FPosition);
}

void THtRecordingScrollBar::SetPageRange(int32_t APageSize, int32_t ALargeChange, int32_t AMax) {
  Log.push_back("page " + std::to_string(APageSize) + " " + std::to_string(ALargeChange) + " " +
                std::to_string(AMax));
  FViewportSize = float(APageSize);
  FLargeChange = ALargeChange;
  FMax = float(AMax);
  Clamp(FPosition);
}

void THtRecordingScrollBar::SetPosition(float Value) {
  Log.push_back("position " + LogNumber(Value));
  Clamp(Value);
}

// Leaves no entry in Log, unlike SetPosition, but fires OnChange in the same way.
void THtRecordingScrollBar::UserMove(float Position) {
  Clamp(Position);
}

void THtRecordingScrollBar::SetVisible(bool Value) {
  Log.push_back(Value ? "visible 1" : "visible 0");
  FVisible = Value;
}

void THtRecordingScrollBar::SetBounds(const TRect& R) {
  Log.push_back("bounds " + std::to_string(R.Left) + " " + std::to_string(R.Top) + " " +
                std::to_string(R.Right) + " " + std::to_string(R.Bottom));
  FBounds = R;
}

// Keeps the position between 0 and FMax - FViewportSize: with a maximum of 500 and a viewport of
// 200, a Value of 350 becomes 300. When the viewport is larger than the maximum, only 0 is left.
void THtRecordingScrollBar::Clamp(float Value) {
  const float most = std::max(0.0f, FMax - FViewportSize);
  const float v = std::max(0.0f, std::min(Value, most));
  // An unchanged position fires nothing, which also ends the recursion when a handler sets the
  // position just reached.
  if (v == FPosition) return;
  FPosition = v;
  // A copy: the handler may free this bar.
  if (std::function<void()> fn = OnChange) fn();
}

// Fields not set here keep their defaults. Several steer code in this unit: BmpFilesAs24Bit
// changes both image file readers, HasSvgTags and HasMathTags keep Start from registering those
// tags, and RequiresCanvasClass makes SetDefaultCanvasClass refuse a class.
THtBindingTraits WxBindingTraits() {
  THtBindingTraits t;
  t.WidgetSpace = THtWidgetSpace::wsViewportDevice;
  t.ScrollBarModel = THtScrollBarModel::sbPageSizeLargeChangeMax;
  t.FindControlsViaOwner = true;
  t.PushCursor = true;
  t.RepaintPerLoaderDelivery = true;
  t.SwallowPaintFailuresWhileClosing = true;
  t.HasSvgTags = false;
  t.HasMathTags = false;
  t.RequiresCanvasClass = true;
  t.BlendedSelectionFromHighlight = true;
  t.BmpFilesAs24Bit = true;
  t.RepaintPostInLibrary = true;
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

// Two threads may both miss in FindSS and parse the same text; the first to arrive here wins and
// the other's sheet is dropped. Callers must go on with the returned sheet, not the one they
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

// Sheets still held elsewhere live on through their shared_ptr; only the cache's references go.
void TSelfStyles::Clear() {
  std::unique_lock<std::shared_mutex> g(FLock);
  FMap.clear();
}

// ---------------------------------------------------------------------------------
// Virtual images

void THtVirtualImageRes::AddResource(StringView Name, StringView Type, TBytes Data) {
  // Adding a name and type again replaces the earlier bytes: "logo" with "png" is stored under
  // "LOGO:PNG".
  std::lock_guard<std::mutex> g(FLock);
  FResources[AsciiUpper(Name) + u":" + AsciiUpper(Type)] = std::move(Data);
}

// Splits at the first colon: "logo:png" looks for LOGO of type PNG, plain "logo" for LOGO of type
// 2. Added resources hide table entries of the same key.
bool THtVirtualImageRes::GetImage(StringView URL, TBytes& ImageData, int32_t) {
  const size_t colon = URL.find(u':');
  const String name = AsciiUpper(URL.substr(0, colon == StringView::npos ? URL.size() : colon));
  const String type = colon == StringView::npos ? String(u"2") : AsciiUpper(URL.substr(colon + 1));
  {
    std::lock_guard<std::mutex> g(FLock);
    auto it = FResources.find(name + u":" + type);
    if (it != FResources.end()) {
      // Copied while the lock is held, because AddResource may replace these bytes at any time.
      ImageData = it->second;
      return true;
    }
  }
  // FTable is set only by the constructor and needs no lock. Its names and types must be in upper
  // case to match.
  for (const TProgramResource& r : FTable)
    if (r.Name == name && r.Type == type) {
      ImageData.assign(r.Data.begin(), r.Data.end());
      return true;
    }
  return false;
}

// ---------------------------------------------------------------------------------
// Shared global object

THtGlobal::THtGlobal(THtEngineConfig& Config)
    : FConfig(Config),
      FStyleSheet(std::make_unique<TCSSStyleSheet>()),
      FScriptAdapterClass([] { return std::make_unique<THtScriptAdapter>(); }) {
  // When this throws, the destructor does not run, so the registration of the first instance stays
  // intact.
  if (Config.FGlobalInstance) throw Exception(u"Only single instance of THtGlobal is allowed");
  Config.FGlobalInstance = this;
}

// Returns a copy, so the caller can run it without holding FLock.
THtScriptAdapterClass THtGlobal::ScriptAdapterClass() const {
  std::lock_guard<std::mutex> g(FLock);
  return FScriptAdapterClass;
}

void THtGlobal::SetScriptAdapterClass(THtScriptAdapterClass Value) {
  std::lock_guard<std::mutex> g(FLock);
  FScriptAdapterClass = std::move(Value);
}

// The loader was given a reference to this object, so its thread must end before any member goes.
THtGlobal::~THtGlobal() {
  StopImageLoader();
  if (FConfig.FGlobalInstance == this) FConfig.FGlobalInstance = nullptr;
}

// Replaces the sheet object, so references from earlier StyleSheet calls are no longer valid
// afterwards.
void THtGlobal::SetStyles(std::vector<String> Lines) {
  FStyles = std::move(Lines);
  FStyleSheet = std::make_unique<TCSSStyleSheet>();
  FParsedStyleLines = 0;
  StyleSheet();
}

void THtGlobal::AddStyles(const std::vector<String>& Lines) {
  FStyles.insert(FStyles.end(), Lines.begin(), Lines.end());
}

// Parses only what was added since the last call: after three parsed lines and an AddStyles of
// two, FParsedStyleLines is 3 and just the lines with index 3 and 4 are read.
const TCSSStyleSheet& THtGlobal::StyleSheet() {
  if (FParsedStyleLines < FStyles.size()) {
    // The first parse joins the lines by line breaks; later lines are appended
    // as they come, into the same sheet.
    String text;
    for (size_t i = FParsedStyleLines; i < FStyles.size(); ++i) {
      text += FStyles[i];
      if (FParsedStyleLines == 0) text += u'\n';
    }
    FStyleSheet->Parse(text);
    FParsedStyleLines = FStyles.size();
  }
  return *FStyleSheet;
}

void THtGlobal::SetOnGetUrl(TGetUrlEvent Value) {
  std::lock_guard<std::mutex> g(FLock);
  FOnGetUrl = std::move(Value);
}

TGetUrlEvent THtGlobal::OnGetUrl() const {
  std::lock_guard<std::mutex> g(FLock);
  return FOnGetUrl;
}

String THtGlobal::GetURL(THtDocument* Sender, StringView Url, TElement* Element) {
  // The handler runs on a copy, outside FLock, and may therefore replace itself. Its answer is
  // final, even an empty one.
  if (TGetUrlEvent handler = OnGetUrl()) return handler(Sender, Url, Element);
  String path = URLDecode(LocalFileReference(Url));
  // A colon or two leading slashes or backslashes mark a path as not relative. For a document at
  // "/docs/a.html", "my%20style.css" becomes "/docs/my style.css".
  if (path.find(u':') == String::npos && !path.starts_with(u"\\\\") && !path.starts_with(u"//"))
    path = DocumentFolder(Sender) + path;
  if (path.starts_with(u"//")) return {};
  try {
    const std::filesystem::path p = FileNameToPath(path);
    std::error_code ec;
    // Folders, pipes and devices are turned away before the read, which could otherwise block.
    if (!std::filesystem::is_regular_file(p, ec)) return {};
    // A bounded read: a page naming a huge file gets nothing rather than hanging.
    constexpr size_t kMaxTextBytes = size_t(64) << 20;
    // The one byte beyond the limit tells a file of exactly 64 MiB, which is accepted, from a
    // longer one.
    const std::string raw = LoadFileToRaw(path, kMaxTextBytes + 1);
    if (raw.size() > kMaxTextBytes) return {};
    return DecodeFileText(raw);
  } catch (const std::exception&) {
    return {};
  }
}

void THtGlobal::RegisterVirtualImageSource(StringView SourceName,
                                           std::unique_ptr<THtVirtualImageSource> AImageSource) {
  std::lock_guard<std::mutex> g(FLock);
  FSources.emplace_back(UnicodeLower(SourceName), std::move(AImageSource));
}

// The pointer stays valid after the lock is released: sources are only appended, and each lives on
// the heap until this object is destroyed.
THtVirtualImageSource* THtGlobal::VirtualImageSource(StringView SourceName) const {
  const String name = UnicodeLower(SourceName);
  std::lock_guard<std::mutex> g(FLock);
  for (const auto& [n, src] : FSources)
    if (n == name) return src.get();
  return nullptr;
}

bool THtGlobal::IsVirtualImage(StringView Url) const {
  return VirtualImageSource(Url.substr(0, std::min(Url.find(u'/'), Url.size()))) != nullptr;
}

// "_resource/logo:png" asks the source "_resource" for "logo:png". Without a slash, min turns npos
// into the length, so the whole URL is the name and the rest is empty. With no document the DPI is
// 96.
bool THtGlobal::GetImage(THtDocument* Sender, StringView URL, TBytes& ImageData) {
  const size_t slash = std::min(URL.find(u'/'), URL.size());
  THtVirtualImageSource* src = VirtualImageSource(URL.substr(0, slash));
  if (!src) return false;
  const StringView rest = slash < URL.size() ? URL.substr(slash + 1) : StringView();
  return src->GetImage(rest, ImageData, Sender ? Sender->DPI() : 96);
}

void THtGlobal::LoadImage(THtDocument* Doc, StringView Url, THtImage* Image, bool IsInline) {
  THtImageLoader* loader;
  {
    std::lock_guard<std::mutex> g(FLock);
    // Made under the lock so that two threads cannot each start a loader. It is handed the binding
    // in place at this moment.
    if (!FLoader) FLoader = std::make_unique<THtImageLoader>(*this, FConfig.Binding());
    loader = FLoader.get();
  }
  loader->LoadImage(Url, Doc, Image, IsInline);
}

void THtGlobal::UnsubscribeLoads(THtDocument* Doc) {
  THtImageLoader* loader;
  {
    std::lock_guard<std::mutex> g(FLock);
    loader = FLoader.get();
  }
  // Outside the lock: the loader reads the URL handler while the caller waits.
  if (loader) loader->Unsubscribe(Doc);
}

// The wait runs without FLock, since the loader thread may need that lock to read the URL handler
// before it can end. A repeated call finds no loader and returns, as when the destructor follows
// Shutdown.
void THtGlobal::StopImageLoader() {
  THtImageLoader* loader;
  {
    std::lock_guard<std::mutex> g(FLock);
    loader = FLoader.get();
  }
  if (!loader) return;
  loader->Terminate();
  loader->WaitFor();
  std::lock_guard<std::mutex> g(FLock);
  FLoader.reset();
}

// ---------------------------------------------------------------------------------
// Configuration

namespace {

std::atomic<THtElementRegistrar> gMathRegistrar{nullptr};

}  // namespace

void SetMathElementRegistrar(THtElementRegistrar Registrar) {
  gMathRegistrar.store(Registrar);
}

THtElementRegistrar MathElementRegistrar() {
  return gMathRegistrar.load();
}

// FBinding is never null, here or after SetBinding: a null argument gives a headless binding.
THtEngineConfig::THtEngineConfig(std::unique_ptr<IHtBinding> Binding)
    : FBinding(Binding ? std::move(Binding) : std::make_unique<THtHeadlessBinding>()) {}

THtEngineConfig::~THtEngineConfig() {
  Shutdown();
}

void THtEngineConfig::Start() {
  if (FStarted) return;
  // FOwnsCssEngine records who started the CSS engine, so that Shutdown ends it only if this
  // configuration did.
  if (!CssEngineStarted()) {
    InitCssEngine();
    FOwnsCssEngine = true;
  }
  RegisterDefaultElementClasses();
  if (FBinding->Traits().HasSvgTags) RegisterSVGElements(*this);
  if (FBinding->Traits().HasMathTags)
    if (const THtElementRegistrar r = MathElementRegistrar()) r(*this);
  FGlobal = std::make_unique<THtGlobal>(*this);
  FGlobal->RegisterVirtualImageSource(u"_resource",
                                      std::make_unique<THtVirtualImageRes>(EngineResources()));
  FStarted = true;
}

// FStarted is cleared first, so the destructor's call after an explicit Shutdown does nothing. The
// caches and the global object hold parsed sheets and are therefore freed before the CSS engine
// ends.
void THtEngineConfig::Shutdown() {
  if (!FStarted) return;
  FStarted = false;
  StopClock();
  FRegistry.reset();
  FSelfStyles.Clear();
  FStyleSheetTexts.Clear();
  FGlobal->StopImageLoader();
  FGlobal.reset();
  if (FOwnsCssEngine) {
    DoneCssEngine();
    FOwnsCssEngine = false;
  }
}

void THtEngineConfig::RegisterElementClass(StringView Tag, THtNodeClass ElementClass) {
  if (!FRegistry) RegisterDefaultElementClasses();
  FRegistry->Add(AsciiLower(Tag), ElementClass);
}

THtNodeClass THtEngineConfig::GetElementClass(StringView Tag) const {
  if (!FRegistry) return Tag.empty() ? &TTextElement::StaticClass() : &TElement::StaticClass();
  return FRegistry->GetElementClass(Tag);
}

// Null is accepted under every binding; only a real class is refused.
void THtEngineConfig::SetDefaultCanvasClass(const THtCanvasClass* Value) {
  if (Value && FBinding->Traits().RequiresCanvasClass)
    throw EInvalidOperation(u"This engine configuration has no default canvas class");
  FDefaultCanvasClass = Value;
}

// The options are read when the clock is made, so InLibrary must be set before the first call.
TAnimationThread& THtEngineConfig::AnimationThread() {
  std::lock_guard<std::mutex> g(FClockLock);
  if (!FClock) FClock = std::make_unique<TAnimationThread>(ClockOptions());
  return *FClock;
}

TAnimationThread* THtEngineConfig::AnimationThreadIfAny() {
  std::lock_guard<std::mutex> g(FClockLock);
  return FClock.get();
}

void THtEngineConfig::SetAnimationThread(std::unique_ptr<TAnimationThread> Value) {
  // Declared before the guard, so it is destroyed after the unlock: ending the old clock's thread
  // does not happen under FClockLock.
  std::unique_ptr<TAnimationThread> old;
  std::lock_guard<std::mutex> g(FClockLock);
  old = std::move(FClock);
  FClock = std::move(Value);
}

void THtEngineConfig::SetBinding(std::unique_ptr<IHtBinding> Value) {
  FBinding = Value ? std::move(Value) : std::make_unique<THtHeadlessBinding>();
}

// The clock is moved out under the lock and ended outside it. From then on AnimationThreadIfAny
// answers null.
void THtEngineConfig::StopClock() {
  std::unique_ptr<TAnimationThread> clock;
  {
    std::lock_guard<std::mutex> g(FClockLock);
    clock = std::move(FClock);
  }
  if (!clock) return;
  if (InLibrary) {
    // Inside a library the clock is only terminated: a host unloading the
    // library must not wait for threads. The object outlives its thread, which
    // leaves its loop at the next look at the flag.
    clock->Terminate();
    static std::mutex retiredLock;
    static std::vector<std::unique_ptr<TAnimationThread>> retired;
    std::lock_guard<std::mutex> g(retiredLock);
    retired.push_back(std::move(clock));
    return;
  }
  // Terminated and waited for by its destructor.
  clock.reset();
}

// Ends the threads but keeps the registry, caches and global object, which is what the exit hooks
// below need.
void THtEngineConfig::StopThreads() {
  StopClock();
  if (FGlobal) FGlobal->StopImageLoader();
}

THtEngineConfig& MainEngineConfig() {
  // Never freed: the CSS engine's own statics may be gone when the process
  // ends. Its threads are stopped at exit.
  static THtEngineConfig* config = new THtEngineConfig(nullptr);
  static const struct TStopAtExit {
    ~TStopAtExit() { config->StopThreads(); }
  } stop;
  return *config;
}

// Kept apart from the main configuration but with the same lifetime: the object is never freed,
// and its threads are stopped at exit.
THtEngineConfig& WxEngineConfig() {
  static THtEngineConfig* config =
      new THtEngineConfig(std::make_unique<THtHeadlessBinding>(WxBindingTraits()));
  static const struct TStopAtExit {
    ~TStopAtExit() { config->StopThreads(); }
  } stop;
  return *config;
}

}  // namespace ht
