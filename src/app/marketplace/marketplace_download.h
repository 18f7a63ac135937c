// The goods download of the main window: a pool task over a copy of the
// configuration. The marketplace client pages through the goods and hands each
// row to the row callback of its marketplace, which adds new goods as `label`
// nodes of the copy and refreshes the measured data of known ones; the task
// then sorts the list by name and fetches the photos. Progress and the
// finishing step reach the window through ht::MainThread::Post, never waiting.
//
// Cancel (the window closing) aborts the transfer in progress and any 429 wait;
// the window then waits for the task (Wait) and drops its result (Drop).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>

#include "core/base/string.h"
#include "core/values/variant.h"

namespace ht {
class THtXMLNode;
}

namespace app {

using ht::String;
using ht::StringView;
using ht::THtXMLNode;

enum class TMarketplaceKind { mkWB, mkOzon };

// A row value as label text: null gives "", numbers use "." ("15.5").
String RowText(const ht::Variant& V);

// The row callbacks (positions of the client's select lists). Each returns true.
// Wildberries: one label per size of the card (barcode "skus/value" of the size),
// `size` the size's techSize ("0" stored empty). Ozon: one label per product.
// A known barcode keeps its name, article, colour, size, orientation, text and
// template; `mp`, weight, dimensions and (when the row has one) `image` refresh.
// With an Index the barcode is looked up there (the same first label as
// NodebyAttr gives, without walking the whole list for every row).
class TGoodsIndex {
 public:
  explicit TGoodsIndex(THtXMLNode& Goods);
  THtXMLNode* Find(StringView Barcode) const;
  void Add(StringView Barcode, THtXMLNode* Label);
  // The labels the rows gave, in the order they came (a card's sizes in the
  // card's order); the rank of a label not given is -1.
  void Given(THtXMLNode* Label);
  int64_t Rank(const THtXMLNode* Label) const;

 private:
  std::unordered_map<String, THtXMLNode*> FMap;
  std::unordered_map<const THtXMLNode*, int64_t> FRanks;
};
// Sorts the labels by name, stably: labels of one name (a card's sizes) keep the
// order the rows gave them in, before the labels no row gave, which keep theirs.
void SortGoods(THtXMLNode& Goods, const TGoodsIndex& Index);
bool WBGoodsRow(THtXMLNode& Goods, std::span<const ht::Variant> Row, TGoodsIndex* Index = nullptr);
bool OzonGoodsRow(THtXMLNode& Goods, std::span<const ht::Variant> Row,
                  TGoodsIndex* Index = nullptr);

// Whether a photo may be stored under Barcode + ".jpg": letters, digits, "-" and
// "_" only (no path of any kind).
bool PhotoNameAllowed(StringView Barcode);
// The most a photo may weigh.
inline constexpr int64_t kMaxPhotoBytes = int64_t(20) << 20;

// The most a whole download (the goods pages and the photos) may take: the
// setting QUORVINE_DOWNLOAD_MINUTES in whole minutes (1 to 60), else 10 minutes.
// A server that keeps sending a byte now and then never reaches the idle limit
// of a request; this one ends the download all the same.
inline constexpr char kDownloadMinutesEnv[] = "QUORVINE_DOWNLOAD_MINUTES";
std::chrono::minutes DownloadTimeLimit();
// The window's error when a download ran out of Limit: "Загрузка товаров не
// завершилась за 10 мин." (the minutes rounded up).
String DownloadTooLongText(std::chrono::milliseconds Limit);

// Makes posted work run in the Qt event loop (once; needs the application).
void InstallQtMainThreadDispatcher();

class TGoodsDownload : public std::enable_shared_from_this<TGoodsDownload> {
 public:
  TMarketplaceKind Kind = TMarketplaceKind::mkWB;
  std::unique_ptr<THtXMLNode> Copy;  // the copied configuration (the task's)
  THtXMLNode* Goods = nullptr;        // its goods node
  String Key;                         // as typed (Ozon: the memo's text)
  String ClientID;
  String PhotoFolder;  // Root + "images/wb" or "images/ozon"
  // From the start of Run to the end of the last photo (Prepare sets the
  // setting's; tests shorten it). Past it the download fails and the live goods
  // stay as they were.
  std::chrono::milliseconds TimeLimit{DownloadTimeLimit()};
  std::atomic<bool> Cancel{false};
  // Set by the task, read by the finishing step. A failure may have an empty
  // message (an error answer without "detail"), so Failed tells, not Error.
  bool Failed = false;
  String Error;

  // Main thread only: called by the posted steps unless dropped.
  std::function<void(int32_t Index, int32_t Count)> OnProgress;
  std::function<void(TGoodsDownload& Self)> OnFinish;
  void Drop();  // main thread: no step runs any more

  // Builds the state from the live configuration's XML text.
  static std::shared_ptr<TGoodsDownload> Prepare(TMarketplaceKind AKind, const THtXMLNode& Config,
                                                 StringView ARoot, StringView AKey,
                                                 StringView AClientID);
  // Starts the task on the default thread pool.
  void Start();
  // The task body (a pool thread; tests call it directly).
  void Run();
  // Waits until Run has returned (its finishing step is posted by then).
  void Wait();
  bool Finished();

 private:
  void Post(std::function<void()> Fn);
  bool FDropped = false;  // main thread
  std::mutex FLock;
  std::condition_variable FDone;
  bool FFinished = false;
};

}  // namespace app
