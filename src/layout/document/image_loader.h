// THtImageLoader: the background thread ("HtImageLoader") that fetches the images
// of documents loading in the background.
//
// Requests are served first in first out. The bytes come only from the
// document's OnGetImage or the configuration's URL handler; the loader never
// reaches a network by itself. Delivered bytes are stored undecoded (decoding
// happens on first use), the image's LoadState goes 1 -> 2 (or 3 on failure), the
// document gets NeedRepaint, and AfterImageLoaded / OnImageLoadedFailed fire on
// this thread. With a binding that wants it, a repaint is posted per picture
// delivered by the document's OnGetImage to a document shown in a host
// (Control), dropped when the document is gone by then; nothing is posted for
// the URL handler's text or a failure.
//
// Unsubscribe drops a document's queued requests and cancels its request in
// flight; it returns only when that fetch has come back, so a document freed
// mid-fetch is never touched again.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "core/base/string.h"

namespace ht {

class THtImage;
class THtDocument;
class THtGlobal;
class IHtBinding;

// Whether delivered bytes are SVG text rather than picture bytes: more than five
// bytes, the first "<", the second "?" or "s".
bool LooksLikeSvg(const TBytes& Bytes);

struct TImageLoadRec {
  String Url;  // inline: the Base64 text of the image
  THtDocument* Doc = nullptr;
  THtImage* Image = nullptr;  // lives in Doc's image cache
  bool IsInline = false;
};

class THtImageLoader {
 public:
  THtImageLoader(THtGlobal& Global, IHtBinding& Binding);
  // Terminates and waits.
  ~THtImageLoader();
  THtImageLoader(const THtImageLoader&) = delete;
  THtImageLoader& operator=(const THtImageLoader&) = delete;

  // Queues a request (Image LoadState 1); ignored once terminating.
  void LoadImage(StringView Url, THtDocument* Doc, THtImage* Image, bool IsInline);
  // See the header comment. From the loader's own thread (a handler freeing its
  // document) it cancels without waiting.
  void Unsubscribe(THtDocument* Doc);
  void Terminate();
  bool Terminated() const;
  void WaitFor();
  // Requests waiting plus the one in flight.
  int32_t Pending() const;

 private:
  void Execute();
  void Process(TImageLoadRec& Rec);

  THtGlobal& FGlobal;
  IHtBinding& FBinding;
  mutable std::mutex FLock;
  std::condition_variable FWake;  // a request came or the loader ends
  std::condition_variable FDone;  // the request in flight finished
  std::deque<std::unique_ptr<TImageLoadRec>> FQueue;
  std::unique_ptr<TImageLoadRec> FCurrent;
  bool FCancelled = false;  // the request in flight was unsubscribed
  bool FTerminated = false;
  std::thread FThread;
};

}  // namespace ht
