/*
 * Loads data for reports as XML packets, from a dataset or from a folder listing, on the calling
 * thread or in the background. A registry maps adapter names to factories, and one default adapter
 * is held beside it. GetXMLAsync runs GetXML on a thread of its own; progress and the finished
 * packet are handed over as calls posted to the main thread. The loader and those calls share a
 * LoadState, which can outlive the adapter and carries the cancel flag, so that calls still queued
 * after StopLoad find it set and do nothing. THtDirectoryAdapter takes a file mask in place of a
 * query.
 */
#include "reports/document/report_adapter.h"

#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <unordered_set>

#include "core/base/datetime.h"
#include "core/encoding/base64.h"
#include "core/encoding/codepage.h"
#include "core/io/files.h"
#include "core/system/main_thread.h"
#include "core/values/date_format.h"
#include "core/xml_json/xml_writer.h"
#include "script/script_values.h"
#include "sql/schema/dm_provider.h"
#include "sql/sources/result_export.h"

namespace ht {

namespace fs = std::filesystem;

// --- registry -------------------------------------------------------------------------------

namespace {

struct TAdapterRegistry {
  std::mutex fSection;
  std::vector<std::pair<String, THtSQLAdapterClass>> Items;
};

TAdapterRegistry& Registry() {
  static TAdapterRegistry r;
  return r;
}

// Holds the one default adapter. DefaultSQLAdapter hands out a bare pointer to it, which is no
// longer valid once SetDefaultSQLAdapter puts another adapter here.
std::unique_ptr<THtSQLAdapter>& DefaultSlot() {
  static std::unique_ptr<THtSQLAdapter> slot;
  return slot;
}

// The adapter whose background load runs on this thread.
thread_local THtSQLAdapter* tLoadingAdapter = nullptr;

}  // namespace

void RegisterSQLAdapterClass(StringView Name, THtSQLAdapterClass AdapterClass) {
  TAdapterRegistry& r = Registry();
  const String key = AsciiLower(Name);
  std::lock_guard<std::mutex> lock(r.fSection);
  // Names are kept in lower case, and a name registered again replaces its factory instead of
  // adding a second entry.
  for (auto& item : r.Items)
    if (item.first == key) {
      item.second = std::move(AdapterClass);
      return;
    }
  r.Items.emplace_back(key, std::move(AdapterClass));
}

THtSQLAdapterClass FindSQLAdapterClass(StringView Name) {
  // This must come before the lock: the first call registers through RegisterSQLAdapterClass,
  // which takes the same non-recursive mutex.
  RegisterDirectoryAdapter();
  TAdapterRegistry& r = Registry();
  const String key = AsciiLower(Name);
  std::lock_guard<std::mutex> lock(r.fSection);
  for (auto& item : r.Items)
    if (item.first == key) return item.second;
  return {};
}

THtSQLAdapter* DefaultSQLAdapter() {
  return DefaultSlot().get();
}

void SetDefaultSQLAdapter(std::unique_ptr<THtSQLAdapter> Adapter) {
  DefaultSlot() = std::move(Adapter);
}

void RegisterDirectoryAdapter() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterSQLAdapterClass(
        u"directory", [](const String& p) { return std::make_unique<THtDirectoryAdapter>(p); });
  });
}

// --- field texts ----------------------------------------------------------------------------

namespace {

bool IsStringKind(TFieldType T) {
  return T == ftString || T == ftMemo || T == ftWideString || T == ftWideMemo;
}

}  // namespace

// --- the adapter base -----------------------------------------------------------------------

struct THtSQLAdapter::LoadState {
  std::mutex Lock;
  std::condition_variable Changed;
  // The adapter is being freed: progress waits end, the load stops, queued calls
  // are dropped.
  std::atomic<bool> Cancelled{false};
  // The progress call the loader waits for has run (or been dropped).
  bool ProgressDone = false;
};

THtSQLAdapter::THtSQLAdapter(const String&) : fState(std::make_shared<LoadState>()) {
  BlobEncoder = [this](const DataSet& D, int32_t Field) { return DefaultBlobEncoder(D, Field); };
}

THtSQLAdapter::~THtSQLAdapter() {
  StopLoad();
}

// Sets Cancelled, wakes the loader and joins it. A loader in the middle of a dataset leaves at its
// next row.
void THtSQLAdapter::StopLoad() {
  if (!fThread.joinable()) return;
  if (fThread.get_id() == std::this_thread::get_id()) return;
  {
    // Setting the flag under Lock closes the gap between the loader's test of its wait condition
    // and its sleep; otherwise the notification could be missed.
    std::lock_guard<std::mutex> lock(fState->Lock);
    fState->Cancelled = true;
  }
  fState->Changed.notify_all();
  fThread.join();
  // A later load starts afresh; calls still queued for this one stay dropped.
  fState = std::make_shared<LoadState>();
}

// Gives the Base64 text of the field's bytes: array elements are taken as one byte each, other
// values as their UTF-8 text, so "Hi" becomes "SGk=". Null gives an empty text.
String THtSQLAdapter::DefaultBlobEncoder(const DataSet& D, int32_t Field) {
  const Variant v = D.Value(Field);
  if (v.IsEmptyOrNull()) return {};
  std::string bytes;
  if (v.IsArray()) {
    for (const Variant& b : v.ArrayItems()) bytes.push_back(char(uint8_t(b.AsInteger())));
  } else {
    bytes = StringToUtf8(v.AsString());
  }
  return BytesToBase64(std::string_view(bytes));
}

DataSet* THtSQLAdapter::CreateDataset(const String&, std::span<const Variant>, DataSet*) {
  return nullptr;
}

void THtSQLAdapter::DestroyDataset(DataSet*) {}

std::unique_ptr<THtXMLNode> THtSQLAdapter::GetXML(const String& SQL,
                                                  std::span<const Variant> Params) {
  // The previous dataset is offered to CreateDataset again, and the result is kept for the next
  // call. The base CreateDataset returns nullptr, so an adapter that overrides neither method
  // yields no packet.
  fDataset = CreateDataset(SQL, Params, fDataset);
  if (!fDataset || !fDataset->Active()) return nullptr;
  auto packet = DataSetToDatapacket(*fDataset, RowLimit);
  Commit();
  return packet;
}

// Reads the first field of the first row through a dataset of its own, so the one kept by GetXML
// is left alone. No dataset or no row gives an empty text.
String THtSQLAdapter::Select(const String& SQL, std::span<const Variant> Params) {
  DataSet* d = CreateDataset(SQL, Params, nullptr);
  if (!d) return {};
  String result;
  try {
    if (d->Active() && !d->Eof() && d->FieldCount() > 0) result = d->Value(0).AsString();
  } catch (...) {
    DestroyDataset(d);
    throw;
  }
  DestroyDataset(d);
  return result;
}

// Runs OnProgress on the main thread and holds the loader until it returns. Each notice covers the
// rows added since the last: after one at 100 rows, one at 200 reports 100 to 199.
void THtSQLAdapter::NotifyProgress(THtXMLNode* Rows) {
  const int32_t count = Rows->Count();
  const int32_t start = LastStartRow;
  // The posted call keeps its own share of the state, so it can read Cancelled even when the
  // adapter is gone.
  std::shared_ptr<LoadState> state = fState;
  {
    std::lock_guard<std::mutex> lock(state->Lock);
    state->ProgressDone = false;
  }
  MainThread::Post([this, state, Rows, start, count] {
    {
      std::lock_guard<std::mutex> lock(state->Lock);
      // The loader waits for this call, so the rows stand still while it runs.
      if (!state->Cancelled && OnProgress) OnProgress(this, Rows, start, count - 1, nullptr);
      state->ProgressDone = true;
    }
    state->Changed.notify_all();
  });
  std::unique_lock<std::mutex> lock(state->Lock);
  // Cancellation also ends the wait, because a main thread that is joining the loader in StopLoad
  // cannot run the posted call.
  state->Changed.wait(lock, [&] { return state->ProgressDone || state->Cancelled.load(); });
  LastStartRow = count;
}

std::unique_ptr<THtXMLNode> THtSQLAdapter::DataSetToDatapacket(DataSet& D, int32_t MaxRows) {
  // A step of 0 would send a notice before the first row, with -1 as its end index.
  if (ProgressDelta == 0) ProgressDelta = 1;
  auto packet = THtXMLNode::Create(u"<DATAPACKET><METADATA/></DATAPACKET>");
  THtXMLNode* rows = packet->Add(u"ROWDATA");
  THtXMLNode* fields = packet->NodebyName(u"METADATA")->Add(u"FIELDS");
  const int32_t n = D.FieldCount();
  if (n > kMaxDatapacketFields) throw ETooManyFields(u"Too many fields in dataset");
  std::vector<TFieldType> kinds(size_t(std::max(n, 0)));
  std::vector<String> names(kinds.size());
  // The rows carry each value under the field's name as an XML name (a name
  // like "COUNT *" is escaped); the FIELD keeps the name itself.
  std::vector<String> attrs(kinds.size());
  // Repeated texts of a string field share one string.
  std::vector<std::unordered_set<String>> pools(kinds.size());
  for (int32_t i = 0; i < n; ++i) {
    kinds[size_t(i)] = D.FieldType(i);
    names[size_t(i)] = UnicodeUpper(D.FieldName(i));
    attrs[size_t(i)] = XMLNameOf(names[size_t(i)]);
    THtXMLNode* f = fields->Add(u"FIELD");
    f->SetAttr(u"name", names[size_t(i)]);
    const String caption = D.FieldDisplayName(i);
    if (!caption.empty()) f->SetAttr(u"caption", caption);
    f->SetAttr(u"type", DatapacketFieldType(kinds[size_t(i)]));
    if (IsStringKind(kinds[size_t(i)])) pools[size_t(i)].reserve(1024);
  }
  if (!D.Bof()) D.First();
  // True only on the loader thread of this very adapter. A direct GetXML on the main thread must
  // not wait for a call posted to that same thread.
  const bool background = tLoadingAdapter == this;
  int32_t j = 0;
  int32_t sinceNotice = 0;
  while (!D.Eof() && (MaxRows <= 0 || j < MaxRows)) {
    if (background && fState->Cancelled) throw EHtReportException(u"Load cancelled");
    if (sinceNotice >= ProgressDelta) {
      sinceNotice = 0;
      if (OnProgress && background) NotifyProgress(rows);
      if (fInternalOnProgress) fInternalOnProgress(rows);
    }
    THtXMLNode* r = rows->Add(u"R");
    r->SetAttr(u"ROW", IntToStr(j));
    for (int32_t i = 0; i < n; ++i) {
      const TFieldType kind = kinds[size_t(i)];
      const Variant v = D.Value(i);
      String text;
      if (!v.IsEmptyOrNull()) switch (kind) {
          case ftInteger:
            text = IntToStr(v.AsInteger());
            break;
          case ftFloat:
          case ftCurrency:
          case ftBCD:
          case ftFMTBcd:
          case ftExtended:
          case ftSingle:
            text = v.AsString();
            std::replace(text.begin(), text.end(), u',', u'.');
            break;
          case ftDate: {
            const TDateTime d = v.AsDateTime();
            if (d != 0) text = FormatDateTime(u"yyyy-mm-dd", d);
            break;
          }
          case ftDateTime:
          case ftTimeStamp: {
            const TDateTime d = v.AsDateTime();
            // Values are days, so a small one such as 0.5 holds only a time of day and is written
            // without a date; 0 gives no text.
            if (d >= 10000)
              text = FormatDateTime(u"yyyy-mm-dd hh:nn:ss", d);
            else if (d != 0)
              text = TimeToStr(d);
            break;
          }
          case ftBlob:
            text = BlobEncoder ? BlobEncoder(D, i) : String();
            break;
          default:
            text = v.AsString();
        }
      if (text.empty() && !AddEmptyValues) continue;
      // For a repeated text, insert returns the string already in the pool.
      if (IsStringKind(kind)) text = *pools[size_t(i)].insert(std::move(text)).first;
      r->SetAttr(attrs[size_t(i)], text);
    }
    D.Next();
    ++j;
    ++sinceNotice;
  }
  return packet;
}

void THtSQLAdapter::GetXMLAsync(const String& SQL, std::span<const Variant> Params,
                                THtAdapterReadyEvent ReadyEvent,
                                THtAdapterProgressEvent ProgressEvent, void* UserData) {
  if (fLoading) throw EHtReportException(u"Adapter is loading");
  // Assigning to a thread that is still joinable ends the program, so the finished one is joined
  // first.
  if (fThread.joinable()) fThread.join();  // the last load has ended
  OnProgress = std::move(ProgressEvent);
  fLoading = true;
  std::shared_ptr<LoadState> state = fState;
  // The span only borrows the caller's values, which may be gone when the loader reads them.
  std::vector<Variant> params(Params.begin(), Params.end());
  fThread = std::thread(
      [this, state, SQL, params = std::move(params), ReadyEvent = std::move(ReadyEvent), UserData] {
        tLoadingAdapter = this;
        // The shared box lets the posted closure be copied although the packet has a single owner.
        // It stays empty when the load fails, so ReadyEvent then gets a null packet and the error
        // text.
        auto box = std::make_shared<std::unique_ptr<THtXMLNode>>();
        String loadError;
        try {
          *box = GetXML(SQL, params);
        } catch (const Exception& e) {
          loadError = e.Message();
        } catch (const std::exception& e) {
          loadError = Utf8ToString(e.what());
        } catch (...) {
          loadError = u"Unknown error";
        }
        tLoadingAdapter = nullptr;
        // Cleared before the ready call is posted, so ReadyEvent can start the next load.
        fLoading = false;
        if (state->Cancelled) return;
        MainThread::Post([this, state, box, ReadyEvent, UserData, loadError] {
          // A freed adapter gets no call; its packet goes with the box.
          if (state->Cancelled || !ReadyEvent) return;
          ReadyEvent(this, std::move(*box), UserData, loadError);
        });
      });
}

// --- directory ------------------------------------------------------------------------------

namespace {

std::mutex& BaseLock() {
  static std::mutex m;
  return m;
}

String& BaseSlot() {
  static String base;
  return base;
}

String ProgramFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return Utf8ToString(fs::current_path(ec).string());
  return Utf8ToString(exe.parent_path().string());
}

TDateTime FileTimeToDateTime(fs::file_time_type t) {
  const auto sys = std::chrono::file_clock::to_sys(t);
  const time_t secs = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
  tm local{};
  localtime_r(&secs, &local);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec, 0);
}

[[noreturn]] void RefuseMask(const String& Mask) {
  throw EHtReportException(u"Directory mask outside the base folder: " + Mask);
}

}  // namespace

THtDirectoryAdapter::THtDirectoryAdapter(const String& AParams) : THtSQLAdapter(AParams) {}

void THtDirectoryAdapter::SetBaseFolder(const String& AFolder) {
  std::lock_guard<std::mutex> lock(BaseLock());
  BaseSlot() = AFolder;
}

String THtDirectoryAdapter::BaseFolder() {
  {
    std::lock_guard<std::mutex> lock(BaseLock());
    if (!BaseSlot().empty()) return BaseSlot();
  }
  return ProgramFolder();
}

// Lists the entries of one folder that match the mask in SQL; parameters are ignored. An empty
// mask gives the three fields and no rows, and a mask that leaves the base folder throws.
std::unique_ptr<THtXMLNode> THtDirectoryAdapter::GetXML(const String& SQL,
                                                        std::span<const Variant>) {
  auto packet = THtXMLNode::Create(
      u"<DATAPACKET><METADATA><FIELDS><FIELD name=\"NAME\" type=\"string\"/>"
      u"<FIELD name=\"SIZE\" type=\"float\"/><FIELD name=\"TIME\" type=\"datetime\"/>"
      u"</FIELDS></METADATA></DATAPACKET>");
  THtXMLNode* rows = packet->Add(u"ROWDATA");
  String mask = Trim(SQL);
  // Searches from the start each time, so a run of three or more backslashes also shrinks to one.
  for (size_t p; (p = mask.find(u"\\\\")) != String::npos;) mask.replace(p, 2, u"\\");
  // Windows masks read with either separator.
  std::replace(mask.begin(), mask.end(), u'\\', u'/');
  if (mask.empty()) return packet;
  // Refuses absolute paths and drive letters such as "C:". A mask that began with two backslashes
  // starts with one slash by now and is refused here too.
  if (mask[0] == u'/' || (mask.size() > 1 && mask[1] == u':')) RefuseMask(mask);
  // Only a whole part equal to ".." is refused, so a name like "a..b" passes.
  for (size_t start = 0; start <= mask.size();) {
    size_t end = mask.find(u'/', start);
    if (end == String::npos) end = mask.size();
    if (mask.compare(start, end - start, u"..") == 0) RefuseMask(mask);
    start = end + 1;
  }
  const size_t slash = mask.rfind(u'/');
  const String folderPart = slash == String::npos ? String() : mask.substr(0, slash);
  String pattern = slash == String::npos ? mask : mask.substr(slash + 1);
  // fnmatch would demand a dot for "*.*" and miss names such as "README".
  if (pattern == u"*.*") pattern = u"*";
  std::error_code ec;
  // Links are resolved in both paths, so the comparison below is between real locations. The base
  // itself compares as "." and passes.
  const fs::path base = fs::weakly_canonical(FileNameToPath(BaseFolder()), ec);
  const fs::path folder = fs::weakly_canonical(base / FileNameToPath(folderPart), ec);
  // A link inside the base may not lead out of it.
  const auto rel = folder.lexically_relative(base);
  if (rel.empty() || *rel.begin() == "..") RefuseMask(mask);
  const String path = Utf8ToString(folder.string()) + u"/";
  const std::string pat = StringToUtf8(pattern);
  std::vector<std::unique_ptr<THtXMLNode>> found;
  // A folder that is missing or cannot be read sets ec and ends the loop with the rows found so
  // far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == "." || name == "..") continue;
    // Case is ignored, and a leading dot has to be written in the mask, so "*" skips hidden files.
    if (fnmatch(pat.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) != 0) continue;
    auto r = std::make_unique<THtXMLNode>();
    r->SetTag(u"R");
    const String uname = Utf8ToString(name);
    r->SetAttr(u"NAME", uname);
    r->SetAttr(u"PATH", path);
    const size_t dot = uname.rfind(u'.');
    r->SetAttr(u"EXT", dot == String::npos ? String() : uname.substr(dot));
    // A separate error code keeps one unreadable entry from ending the loop: it goes without TIME,
    // or a file gets the size 0.
    std::error_code tec;
    const auto t = it->last_write_time(tec);
    if (!tec) r->SetDateTime(u"TIME", FileTimeToDateTime(t));
    if (it->is_directory(tec)) {
      r->SetAttr(u"FILETYPE", u"DIRECTORY");
      r->SetAttr(u"CHILDCOUNT", u"1");
    } else {
      const uintmax_t size = it->file_size(tec);
      r->SetAttr(u"SIZE", IntToStr(int64_t(tec ? 0 : size)));
      r->SetAttr(u"CHILDCOUNT", u"0");
    }
    found.push_back(std::move(r));
  }
  // Files before folders, names descending (case ignored).
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    const String ca = a->GetAttribute(u"CHILDCOUNT"), cb = b->GetAttribute(u"CHILDCOUNT");
    if (ca != cb) return ca < cb;
    return UnicodeLower(a->GetAttribute(u"NAME")) > UnicodeLower(b->GetAttribute(u"NAME"));
  });
  for (auto& r : found) rows->AddNode(std::move(r));
  return packet;
}

}  // namespace ht
