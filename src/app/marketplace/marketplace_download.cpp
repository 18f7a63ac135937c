/*
 * Downloads a marketplace's goods list and photos in a pool task, working on a private copy of the
 * configuration. Prepare() makes the copy, Start() queues Run(), and Run() feeds each product row
 * to WBGoodsRow() or OzonGoodsRow(), sorts the labels and then saves the photos. TGoodsIndex finds
 * labels by barcode and remembers the order in which the marketplace gave them. Progress and the
 * end are posted to the main thread, where Drop() silences them. One deadline and one Cancel flag
 * cover the list and the photos together.
 */
#include "app/marketplace/marketplace_download.h"

#include <QCoreApplication>
#include <QRunnable>
#include <QThreadPool>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "app/marketplace/marketplace_ozon.h"
#include "app/marketplace/marketplace_wb.h"
#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "core/io/files.h"
#include "core/io/inet_client.h"
#include "core/system/main_thread.h"
#include "core/values/format_settings.h"
#include "core/xml_json/xml_node.h"

namespace app {

using namespace ht;

String RowText(const Variant& V) {
  // Invariant settings keep the stored numbers independent of the user's regional format.
  return VarToStr(V, FormatSettings::Invariant());
}

namespace {

// The attributes a download refreshes on a label, new or known.
void RefreshLabel(THtXMLNode& L, StringView Mp, std::span<const Variant> Row) {
  L.SetAttr(u"mp", Mp);
  L.SetAttr(u"weight", RowText(Row[7]));
  L.SetAttr(u"length", RowText(Row[4]));
  L.SetAttr(u"width", RowText(Row[5]));
  L.SetAttr(u"height", RowText(Row[6]));
  // A path column of a card without photos gives an empty text, not null: both
  // keep the photo the label has.
  const String image = RowText(Row[9]);
  if (!image.empty()) L.SetAttr(u"image", image);
}

}  // namespace

TGoodsIndex::TGoodsIndex(THtXMLNode& Goods) {
  // When two labels share a barcode, emplace keeps the first, so later rows update that one.
  // Labels without the attribute are left out.
  for (int32_t i = 0; i < Goods.Count(); ++i) {
    THtXMLNode* n = Goods.GetNode(i);
    if (n->HasAttribute(u"barcode")) FMap.emplace(n->GetAttribute(u"barcode"), n);
  }
}

THtXMLNode* TGoodsIndex::Find(StringView Barcode) const {
  const auto it = FMap.find(String(Barcode));
  return it == FMap.end() ? nullptr : it->second;
}

void TGoodsIndex::Add(StringView Barcode, THtXMLNode* Label) {
  FMap.emplace(String(Barcode), Label);
}

void TGoodsIndex::Given(THtXMLNode* Label) {
  // The rank is the number of labels ranked so far: the first gets 0, the next 1. A label given
  // again keeps its first rank.
  FRanks.emplace(Label, int64_t(FRanks.size()));
}

int64_t TGoodsIndex::Rank(const THtXMLNode* Label) const {
  const auto it = FRanks.find(Label);
  return it == FRanks.end() ? -1 : it->second;
}

// Sorts by name, then by the marketplace's order. Labels this download did not deliver come after
// delivered ones of the same name, and the stable sort keeps their present order among themselves.
void SortGoods(THtXMLNode& Goods, const TGoodsIndex& Index) {
  THtNodeList* list = Goods.ChildNodeList();
  if (!list || list->Count() < 2) return;
  struct TKey {
    THtNode* Node;
    String Name;
    int64_t Rank;
  };
  std::vector<TKey> keys;
  keys.reserve(size_t(list->Count()));
  for (THtNode* n : *list) {
    const int64_t r = Index.Rank(static_cast<const THtXMLNode*>(n));
    keys.push_back({n, n->GetAttribute(u"name"), r < 0 ? INT64_MAX : r});
  }
  std::stable_sort(keys.begin(), keys.end(), [](const TKey& A, const TKey& B) {
    const int c = A.Name.compare(B.Name);
    return c != 0 ? c < 0 : A.Rank < B.Rank;
  });
  // The order applied by exchanges, each node brought to its place once.
  std::unordered_map<const THtNode*, int32_t> at;
  // Keeps each node's current position, so no search is needed per exchange. To turn A B C into C
  // A B, the first step exchanges 0 and 2 and gives C B A; the second exchanges 1 and 2 and gives
  // C A B; the third finds B in place.
  for (int32_t i = 0; i < list->Count(); ++i) at[list->Items()[size_t(i)]] = i;
  for (int32_t i = 0; i < list->Count(); ++i) {
    THtNode* want = keys[size_t(i)].Node;
    const int32_t j = at[want];
    if (j == i) continue;
    THtNode* there = list->Items()[size_t(i)];
    list->Exchange(i, j);
    // Both entries must follow the exchange, or a later step would look for the displaced node at
    // its old position.
    at[there] = j;
    at[want] = i;
  }
}

namespace {

THtXMLNode* FindLabel(THtXMLNode& Goods, StringView Barcode, TGoodsIndex* Index) {
  return Index ? Index->Find(Barcode) : Goods.NodebyAttr(u"barcode", Barcode);
}

}  // namespace

bool WBGoodsRow(THtXMLNode& Goods, std::span<const Variant> Row, TGoodsIndex* Index) {
  // A row too short for the columns read below (the last is 11) is passed over without ending the
  // download.
  if (Row.size() < 12) return true;
  const String vendor = RowText(Row[2]);
  const String name = RowText(Row[3]);
  const String color = RowText(Row[10]);
  // One card can carry several sizes, each with its own barcode, so one row may give several
  // labels. The wrapper gives the size entries a common parent to walk.
  const std::unique_ptr<THtXMLNode> sizes =
      THtXMLNode::Create(u"<object>" + RowText(Row[11]) + u"</object>");
  for (int32_t i = 0; i < sizes->Count(); ++i) {
    THtXMLNode* size = sizes->GetNode(i);
    const String barcode = size->GetNode1(u"skus/value");
    THtXMLNode* label = FindLabel(Goods, barcode, Index);
    // Name, vendor code, color, size and orientation are written only on creation; a known label
    // keeps the ones it has and gets just the attributes of RefreshLabel().
    if (!label) {
      label = Goods.Add(u"label");
      // Indexed at once, so a later row with the same barcode finds this label and adds no second
      // one.
      if (Index) Index->Add(barcode, label);
      label->SetAttr(u"name", name);
      label->SetAttr(u"barcode", barcode);
      label->SetAttr(u"vendorcode", vendor);
      label->SetAttr(u"color", color);
      String tech = size->GetAttribute(u"techSize");
      // A techSize of "0" is stored as a blank size.
      if (tech == u"0") tech.clear();
      label->SetAttr(u"size", tech);
      label->SetAttr(u"orientation", u"0");
    }
    if (Index) Index->Given(label);
    RefreshLabel(*label, u"wb", Row);
  }
  return true;
}

bool OzonGoodsRow(THtXMLNode& Goods, std::span<const Variant> Row, TGoodsIndex* Index) {
  // The last column read here is 10, hence one fewer than for the other marketplace.
  if (Row.size() < 11) return true;
  const String barcode = RowText(Row[1]);
  THtXMLNode* label = FindLabel(Goods, barcode, Index);
  if (!label) {
    label = Goods.Add(u"label");
    if (Index) Index->Add(barcode, label);
    label->SetAttr(u"name", RowText(Row[3]));
    label->SetAttr(u"barcode", barcode);
    label->SetAttr(u"vendorcode", RowText(Row[2]));
    label->SetAttr(u"color", RowText(Row[10]));
    label->SetAttr(u"orientation", u"0");
  }
  if (Index) Index->Given(label);
  RefreshLabel(*label, u"ozon", Row);
  return true;
}

// The barcode becomes a file name in the photo folder, so only ASCII letters, digits, "-" and "_"
// pass. "12/3" and "12.3" are refused, as is an empty barcode or one over 128 characters.
bool PhotoNameAllowed(StringView Barcode) {
  if (Barcode.empty() || Barcode.size() > 128) return false;
  for (char16_t c : Barcode)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
          c == u'-' || c == u'_'))
      return false;
  return true;
}

namespace {

class TQtDispatcher final : public IMainThreadDispatcher {
 public:
  void Post(std::function<void()> fn) override {
    // The queued connection runs fn later from the event loop, even when the caller is already on
    // the main thread. Without an application object fn is discarded.
    if (QCoreApplication* a = QCoreApplication::instance())
      QMetaObject::invokeMethod(a, std::move(fn), Qt::QueuedConnection);
  }
};

}  // namespace

void InstallQtMainThreadDispatcher() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Static because the dispatcher is registered by address and must outlive this call.
    static TQtDispatcher dispatcher;
    MainThread::SetDispatcher(&dispatcher);
  });
}

std::shared_ptr<TGoodsDownload> TGoodsDownload::Prepare(TMarketplaceKind AKind,
                                                        const THtXMLNode& Config, StringView ARoot,
                                                        StringView AKey, StringView AClientID) {
  auto d = std::make_shared<TGoodsDownload>();
  d->Kind = AKind;
  // Rebuilt from the configuration's text, so the task shares no nodes with the tree the caller
  // goes on using.
  d->Copy = THtXMLNode::Create(Config.Code());
  const bool wb = AKind == TMarketplaceKind::mkWB;
  // Points into Copy and is valid only as long as Copy is.
  d->Goods = d->Copy->GetCreateNode(wb ? u"wb:goods" : u"ozon:goods");
  d->Key = String(AKey);
  d->ClientID = String(AClientID);
  // Nothing is put between the two parts, so ARoot has to end with its separator.
  d->PhotoFolder = String(ARoot) + (wb ? u"images/wb" : u"images/ozon");
  return d;
}

void TGoodsDownload::Post(std::function<void()> Fn) {
  MainThread::Post(std::move(Fn));
}

void TGoodsDownload::Drop() {
  // This only silences the callbacks; the task itself runs on unless Cancel is set.
  FDropped = true;
  OnProgress = nullptr;
  OnFinish = nullptr;
}

std::chrono::minutes DownloadTimeLimit() {
  const char* v = std::getenv(kDownloadMinutesEnv);
  int32_t minutes = 0;
  // Values outside 1 to 60 and texts that are not integers fall back to 10 minutes: "5" gives 5,
  // "0" and "61" give 10.
  if (v && TryStrToInt(Utf8ToString(v), minutes) && minutes >= 1 && minutes <= 60)
    return std::chrono::minutes(minutes);
  return std::chrono::minutes(10);
}

String DownloadTooLongText(std::chrono::milliseconds Limit) {
  // Rounds up to whole minutes with a floor of one: 90000 ms gives 2, and 0 ms gives 1.
  const int64_t minutes = std::max<int64_t>(1, (Limit.count() + 59999) / 60000);
  return u"Загрузка товаров не завершилась за " + IntToStr(minutes) + u" мин.";
}

void TGoodsDownload::Run() {
  try {
    THtXMLNode& goods = *Goods;
    TGoodsIndex index(goods);
    // Taken once, so the time spent on the list comes off what is left for the photos.
    const auto deadline = std::chrono::steady_clock::now() + TimeLimit;
    if (Kind == TMarketplaceKind::mkWB) {
      TWBAPI api(1, nullptr, Key);
      api.Client->Cancel = &Cancel;
      api.Client->Http.Deadline = deadline;
      api.ProcessProducts([&](std::span<const Variant> Row) { return WBGoodsRow(goods, Row, &index); });
    } else {
      TOzonAPI api(1, nullptr, Key, ClientID);
      api.Client->Cancel = &Cancel;
      api.Client->Http.Deadline = deadline;
      api.ProcessProducts(
          [&](std::span<const Variant> Row) { return OzonGoodsRow(goods, Row, &index); });
    }
    SortGoods(goods, index);
    std::filesystem::create_directories(FileNameToPath(PhotoFolder));

    THtInetClient http;
    http.AbortFlag = &Cancel;
    http.Deadline = deadline;
    http.MaxResponseSize = kMaxPhotoBytes;
    const int32_t n = goods.Count();
    for (int32_t i = 0; i < n && !Cancel.load(); ++i) {
      THtXMLNode* item = goods.GetNode(i);
      const String url = item->GetAttribute(u"image");
      if (url.empty()) continue;
      auto self = shared_from_this();
      // Passes the zero-based position before the photo is fetched. Labels without an image
      // address are skipped above and report nothing, so the numbers can jump.
      Post([self, i, n] {
        if (!self->FDropped && self->OnProgress) self->OnProgress(i, n);
      });
      const String barcode = item->GetAttribute(u"barcode");
      if (!PhotoNameAllowed(barcode)) continue;
      try {
        const TBytes bytes = http.GetBytes(url);
        // An empty answer writes nothing, so a photo saved earlier stays.
        if (!bytes.empty())
          SaveBytesAtomically(PhotoFolder + u"/" + barcode + u".jpg",
                              std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                               bytes.size()));
      } catch (const ht::EHtInetDeadline&) {
        // This handler has to stand before the general one, which would take the expired deadline
        // for a single bad photo and carry on.
        throw;
      } catch (const std::exception&) {
        // A photo that cannot be fetched or written is skipped.
      }
    }
    // A cancel seen by the loop condition ends the loop without an exception, so the failure is
    // recorded here. Photos already saved remain on disk.
    if (Cancel.load()) {
      Failed = true;
      Error = u"Operation aborted";
    }
  } catch (const ht::EHtInetDeadline&) {
    Failed = true;
    Error = DownloadTooLongText(TimeLimit);
  } catch (const Exception& e) {
    Failed = true;
    Error = e.Message();
  } catch (const std::exception& e) {
    Failed = true;
    Error = Utf8ToString(e.what());
  }
  // The finishing step is posted on success and failure alike, so OnFinish has to look at Failed.
  // The captured pointer keeps the download alive until then.
  auto self = shared_from_this();
  Post([self] {
    if (!self->FDropped && self->OnFinish) self->OnFinish(*self);
  });
  {
    // Set under the lock that Wait() holds while testing it, so the wake-up cannot fall between
    // its test and its sleep.
    std::lock_guard<std::mutex> g(FLock);
    FFinished = true;
  }
  FDone.notify_all();
}

void TGoodsDownload::Start() {
  auto self = shared_from_this();
  // The task owns a share of the object, so the caller may let go of its own while Run() is
  // working.
  QThreadPool::globalInstance()->start([self] { self->Run(); });
}

void TGoodsDownload::Wait() {
  std::unique_lock<std::mutex> g(FLock);
  // Returns at once if Run() has already ended. It blocks until a run ends, so one must have been
  // started.
  FDone.wait(g, [this] { return FFinished; });
}

bool TGoodsDownload::Finished() {
  std::lock_guard<std::mutex> g(FLock);
  return FFinished;
}

}  // namespace app
