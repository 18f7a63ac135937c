/*
 * Runs one worker thread that takes image requests from a locked queue, asks the document's
 * handler or the configured URL handler for the content, and records the outcome in the image and
 * its document. Callers change the queue and the flags under FLock; FWake rouses the worker and
 * FDone tells a waiting Unsubscribe that the request in flight has ended. Handlers run with the
 * lock released, so a slow fetch does not block callers, and FCancelled and FTerminated are read
 * again under the lock before a result is stored.
 */
#include "layout/document/image_loader.h"

#include <pthread.h>

#include <chrono>

#include "canvas/drawing_objects.h"
#include "core/encoding/base64.h"
#include "layout/document/binding.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"

namespace ht {

bool LooksLikeSvg(const TBytes& b) {
  return b.size() > 5 && b[0] == '<' && (b[1] == '?' || b[1] == 's');
}

namespace {

// Changes the state only while it still equals From, so another value stored in the meantime is
// kept.
void SetLoadState(THtImage* Image, uint8_t From, uint8_t To) {
  Image->LoadState.compare_exchange_strong(From, To);
}

}  // namespace

THtImageLoader::THtImageLoader(THtGlobal& Global, IHtBinding& Binding)
    : FGlobal(Global), FBinding(Binding) {
  // FThread is the last member, so the lock, conditions and queue exist before Execute uses them.
  FThread = std::thread([this] { Execute(); });
}

THtImageLoader::~THtImageLoader() {
  Terminate();
  WaitFor();
}

void THtImageLoader::LoadImage(StringView Url, THtDocument* Doc, THtImage* Image, bool IsInline) {
  std::lock_guard<std::mutex> g(FLock);
  if (FTerminated) return;
  auto rec = std::make_unique<TImageLoadRec>();
  rec->Url = String(Url);
  rec->Doc = Doc;
  rec->Image = Image;
  rec->IsInline = IsInline;
  // Set before the request is queued and under the lock, so the worker cannot store its result
  // first and have it overwritten by 1.
  Image->LoadState = 1;
  FQueue.push_back(std::move(rec));
  FWake.notify_one();
}

void THtImageLoader::Unsubscribe(THtDocument* Doc) {
  std::unique_lock<std::mutex> lk(FLock);
  for (auto it = FQueue.begin(); it != FQueue.end();)
    if ((*it)->Doc == Doc) {
      (*it)->Image->LoadState = 0;
      it = FQueue.erase(it);
    } else {
      ++it;
    }
  if (!FCurrent || FCurrent->Doc != Doc) return;
  FCancelled = true;
  FCurrent->Image->LoadState = 0;
  // Only the loader's thread resets FCurrent, so waiting on that thread would never end.
  if (std::this_thread::get_id() == FThread.get_id()) return;
  FDone.wait(lk, [&] { return !FCurrent || FCurrent->Doc != Doc; });
}

void THtImageLoader::Terminate() {
  std::lock_guard<std::mutex> g(FLock);
  // A fetch in flight is not interrupted: Process drops its result once the handler returns.
  FTerminated = true;
  FWake.notify_all();
}

bool THtImageLoader::Terminated() const {
  std::lock_guard<std::mutex> g(FLock);
  return FTerminated;
}

void THtImageLoader::WaitFor() {
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

int32_t THtImageLoader::Pending() const {
  std::lock_guard<std::mutex> g(FLock);
  return int32_t(FQueue.size()) + (FCurrent ? 1 : 0);
}

void THtImageLoader::Execute() {
  pthread_setname_np(pthread_self(), "HtImageLoader");
  std::unique_lock<std::mutex> lk(FLock);
  for (;;) {
    FWake.wait_for(lk, std::chrono::milliseconds(5),
                   [this] { return FTerminated || !FQueue.empty(); });
    if (FTerminated) break;
    if (FQueue.empty()) continue;
    // Moved under the lock, so Unsubscribe finds a request either in the queue or in FCurrent.
    FCurrent = std::move(FQueue.front());
    FQueue.pop_front();
    FCancelled = false;
    lk.unlock();
    // The request's document stays alive while FCurrent holds it: Unsubscribe
    // waits for it.
    Process(*FCurrent);
    lk.lock();
    FCurrent.reset();
    FDone.notify_all();
  }
  // Requests still queued are dropped with the loader.
  FQueue.clear();
}

void THtImageLoader::Process(TImageLoadRec& Rec) {
  THtDocument* doc = Rec.Doc;
  THtImage* image = Rec.Image;
  // Stays kNone when neither handler is set, which ends as a failure.
  enum { kNone, kBytes, kText } kind = kNone;
  TBytes bytes;
  String text;
  bool failed = false;
  try {
    if (doc->OnGetImage) {
      kind = kBytes;
      bytes = Rec.IsInline ? Base64DecodetoBytes(Rec.Url) : doc->OnGetImage(doc, Rec.Url, nullptr);
    } else if (TGetUrlEvent handler = FGlobal.OnGetUrl()) {
      kind = kText;
      text = handler(doc, Rec.Url, nullptr);
    }
  } catch (...) {
    // An exception leaving the thread would end the program, so it counts as a failed load.
    failed = true;
  }
  bool delivered = false;
  {
    std::lock_guard<std::mutex> g(FLock);
    // After a cancel the image and document may be about to go, so neither is touched again and no
    // event fires.
    if (FCancelled || FTerminated) return;
    try {
      if (!failed && kind == kBytes && !bytes.empty()) {
        // Picture bytes are decoded on first use; SVG text is kept as text.
        image->SetData(bytes, !LooksLikeSvg(bytes));
        delivered = true;
      } else if (!failed && kind == kText && !text.empty()) {
        image->LoadFromString(text);
        delivered = true;
      }
    } catch (...) {
      delivered = false;
    }
    if (delivered)
      SetLoadState(image, 1, 2);
    else
      image->LoadState = 3;
  }
  if (delivered) {
    if (kind == kText) doc->NeedRecalc = true;
    doc->NeedRepaint = true;
    // A picture of the document's own handler shown in a host: one repaint on the
    // framework's thread, dropped when the document is gone by then. The global
    // path has its flags only.
    if (kind == kBytes && doc->Control && FBinding.Traits().RepaintPerLoaderDelivery)
      FBinding.PostToMainThread([alive = doc->AliveToken()] {
        if (auto d = alive.lock()) (*d)->Repaint();
      });
  }
  try {
    if (delivered) {
      if (doc->AfterImageLoaded) doc->AfterImageLoaded(image);
    } else if (doc->OnImageLoadedFailed) {
      doc->OnImageLoadedFailed(image);
    }
  } catch (...) {
  }
}

}  // namespace ht
