/*
 * Drives THtDocument::GetImage through its sources and checks the picture, its LoadState and the
 * cache. Without BackgroundImageLoading the answer comes from the call itself; with it, the
 * request passes to the configuration's loader thread, which calls the document's handlers and
 * then reports success or failure. TGate holds such a fetch at a known point and WaitFor polls for
 * the outcome, so a test can free, unsubscribe or query a document in the middle of a load. The
 * engine role comes from the fixture's parameter and decides whether deliveries also post
 * repaints, which run when the test pumps the headless binding.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "canvas/caches.h"
#include "canvas/meta_canvas.h"
#include "canvas/test_canvas.h"
#include "core/base/exception.h"
#include "core/encoding/base64.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/animation_thread.h"
#include "layout/document/image_loader.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace ht {
namespace {

// A PNG of one by one pixel, as the size table in DataUrlTypeComesFromTheBytes states.
const char16_t* kPngBase64 =
    u"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
    u"M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

TBytes PngBytes() {
  return Base64DecodetoBytes(kPngBase64);
}

// Waits up to two seconds for Pred.
template <class P>
bool WaitFor(P Pred) {
  // Pred runs once more after the loop, so it must have no side effects and must stay true once it
  // has become true. A condition that holds only for a moment can be missed between two polls.
  for (int i = 0; i < 2000 && !Pred(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return Pred();
}

// A handler that blocks until released, telling when it was entered and left.
struct TGate {
  std::mutex M;
  std::condition_variable CV;
  // Guarded by M. Entered and Left are atomic instead, because tests read them without taking the
  // lock.
  bool Open = false;
  std::atomic<bool> Entered{false}, Left{false};
  void Pass() {
    // Set before the wait, so that a test can tell that the handler is running while it is still
    // held.
    Entered = true;
    std::unique_lock<std::mutex> lk(M);
    // The condition is checked before sleeping, so a Release that came first is not lost. Nothing
    // closes the gate again: later calls pass straight through.
    CV.wait(lk, [&] { return Open; });
    Left = true;
  }
  void Release() {
    std::lock_guard<std::mutex> g(M);
    Open = true;
    CV.notify_all();
  }
};

// Each test gets a fresh configuration in the role given by its parameter. Documents are locals of
// the test body and so are gone before Config is destroyed, which matters because they are created
// with a pointer to it.
struct DocumentImagesTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  void SetUp() override { Config.Start(); }
  std::unique_ptr<THtDocument> NewDoc() {
    return std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  }
};
HT_ENGINE_ROLES(DocumentImagesTest);

TEST_P(DocumentImagesTest, DataUrlIsDecodedOnce) {
  auto d = NewDoc();
  const String url = String(u"data:image/png;base64,") + kPngBase64;
  THtImage* a = d->GetImage(url);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetBytes(), PngBytes());
  EXPECT_EQ(a->Format, ifPNG);
  // The states seen in these tests are 0 for not loaded, 1 for loading, 2 for loaded and 3 for
  // failed.
  EXPECT_EQ(a->LoadState, 2);
  // The same pointer and a count of one show that the second call was answered from the cache.
  EXPECT_EQ(d->GetImage(url), a);
  EXPECT_EQ(d->ImageCache()->Count(), 1);
}

// The RTF import declares every embedded picture "image/bitmap": the bytes decide.
TEST_P(DocumentImagesTest, DataUrlTypeComesFromTheBytes) {
  const char16_t* kJpeg3x2 =
      u"/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgMCAgMDAwMEAwMEBQgFBQQEBQoHBwYIDAoMDAsKCwsNDhIQDQ4R"
      u"DgsLEBYQERMUFRUVDA8XGBYUGBIUFRT/2wBDAQMEBAUEBQkFBQkUDQsNFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQU"
      u"FBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBT/wAARCAACAAMDAREAAhEBAxEB/8QAFAABAAAAAAAAAAAAAAAAAAAA"
      u"CP/EABQQAQAAAAAAAAAAAAAAAAAAAAD/xAAVAQEBAAAAAAAAAAAAAAAAAAAHCf/EABQRAQAAAAAAAAAAAAAAAAAA"
      u"AAD/2gAMAwEAAhEDEQA/ADoDFU3/2Q==";
  // The JPEG is 3 by 2 rather than square, so that swapped width and height would show.
  const struct {
    const char16_t* Base64;
    uint8_t Format;
    int32_t Width, Height;
  } cases[] = {{kPngBase64, ifPNG, 1, 1}, {kJpeg3x2, ifJPEG, 3, 2}};
  for (const auto& c : cases) {
    auto d = NewDoc();
    THtImage* im = d->GetImage(String(u"data:image/bitmap;base64,") + c.Base64);
    ASSERT_TRUE(im);
    EXPECT_EQ(im->Format, c.Format);
    EXPECT_TRUE(im->IsLoaded());
    EXPECT_EQ(im->Width, c.Width);
    EXPECT_EQ(im->Height, c.Height);
  }
}

TEST_P(DocumentImagesTest, Utf8SvgDataUrlIsPercentDecoded) {
  auto d = NewDoc();
  // The marker after the semicolon is not base64, so the data is taken as percent-encoded text:
  // %3C becomes "<", %20 a space and %3E ">".
  THtImage* im =
      d->GetImage(u"data:image/svg+xml;utf8,%3Csvg%20xmlns='http://www.w3.org/2000/svg'/%3E");
  ASSERT_TRUE(im);
  const TBytes b = im->GetBytes();
  EXPECT_EQ(std::string(b.begin(), b.end()), "<svg xmlns='http://www.w3.org/2000/svg'/>");
  EXPECT_EQ(im->Format, ifSVG);
}

TEST_P(DocumentImagesTest, AnEmptyAnswerIsCached) {
  auto d = NewDoc();
  int asked = 0;
  d->OnGetUrl = [&](THtDocument*, StringView, TElement*) {
    ++asked;
    return String();
  };
  EXPECT_EQ(d->GetImage(u"missing.png"), nullptr);
  // Differs only in case from the name before and still hits the cached miss, so the handler's
  // count stays at one.
  EXPECT_EQ(d->GetImage(u"MISSING.png"), nullptr);
  EXPECT_EQ(asked, 1);
  // Forgets the cached miss too: the next lookup asks the handler a second time.
  d->ResetImageCache();
  EXPECT_EQ(d->GetImage(u"missing.png"), nullptr);
  EXPECT_EQ(asked, 2);
}

TEST_P(DocumentImagesTest, LookupOrder) {
  auto d = NewDoc();
  int bytesAsked = 0;
  // Returns bytes for a.png only. For b.png the empty result sends the lookup on to OnGetUrl,
  // whose text is then used as the picture's data.
  d->OnGetImage = [&](THtDocument*, StringView Url, TElement*) {
    ++bytesAsked;
    return Url == u"a.png" ? PngBytes() : TBytes();
  };
  d->OnGetUrl = [](THtDocument*, StringView Url, TElement*) {
    return Url == u"b.png" ? String(u"GIF89a") : String();
  };
  THtImage* a = d->GetImage(u"a.png");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Format, ifPNG);
  THtImage* b = d->GetImage(u"b.png");  // no bytes: the text behind the URL
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Format, ifGIF);
  EXPECT_EQ(d->GetImage(u"A.PNG"), a);
  // One request for a.png and one for b.png; the lookup of A.PNG came from the cache and added
  // none.
  EXPECT_EQ(bytesAsked, 2);
  // An object from the host comes before the bytes.
  d->OnGetImageObject = [](THtDocument*, StringView Url, TElement*) {
    return Url == u"c.png" ? TestCanvasClass().CreateImage() : nullptr;
  };
  THtImage* c = d->GetImage(u"c.png");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->LoadState, 2);
  // Still two, although OnGetImage remains set: the object handler answered for c.png before the
  // bytes were asked for.
  EXPECT_EQ(bytesAsked, 2);
}

TEST_P(DocumentImagesTest, VirtualResourceImages) {
  auto d = NewDoc();
  auto* res = static_cast<THtVirtualImageRes*>(Config.Global().VirtualImageSource(u"_RESOURCE"));
  ASSERT_TRUE(res);
  res->AddResource(u"LOGO", u"10", PngBytes());
  // Four bytes that start like a bitmap but hold no picture. They are still handed over, and the
  // size check below counts exactly these four.
  res->AddResource(u"ICON", u"2", {'B', 'M', 1, 2});
  EXPECT_TRUE(Config.Global().IsVirtualImage(u"_resource/LOGO:10"));
  EXPECT_FALSE(Config.Global().IsVirtualImage(u"images/LOGO"));
  // Resource names match without regard to case: "logo:10" finds LOGO registered under type 10.
  THtImage* logo = d->GetImage(u"_resource/logo:10");
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->Format, ifPNG);
  // Without a type in the URL, ICON is found under type 2. LOGO exists only under type 10, so the
  // same short form finds nothing for it at the end of the test.
  THtImage* icon = d->GetImage(u"_resource/ICON");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->GetBytes().size(), 4u);
  // Not a resource: the lookup goes on, here to nothing.
  d->OnGetUrl = [](THtDocument*, StringView, TElement*) { return String(); };
  EXPECT_EQ(d->GetImage(u"_resource/LOGO"), nullptr);
}

TEST_P(DocumentImagesTest, LocalFilesWithoutHandlers) {
  const TBytes bytes = PngBytes();
  const std::string png =
      httest::TempFile("doc_images_a.png", std::string(bytes.begin(), bytes.end()));
  auto d = NewDoc();
  // Gives relative names their directory: doc_images_a.png is looked up beside page.html, which
  // need not exist for that.
  d->CurrentFile = Utf8ToString(httest::TempDir() + "page.html");
  THtImage* im = d->GetImage(u"doc_images_a.png");
  ASSERT_TRUE(im);
  EXPECT_EQ(im->GetBytes(), bytes);
  EXPECT_EQ(d->GetImage(u"file://" + Utf8ToString(png)),
            d->GetImage(u"file://" + Utf8ToString(png)));
  EXPECT_EQ(d->GetImage(u"none.png"), nullptr);
}

TEST_P(DocumentImagesTest, BackgroundLoadGoesFromLoadingToLoaded) {
  auto d = NewDoc();
  d->BackgroundImageLoading = true;
  TGate gate;
  // Atomic because the loader's thread raises it while the test polls it.
  std::atomic<int> loaded{0};
  d->OnGetImage = [&](THtDocument*, StringView, TElement*) {
    gate.Pass();
    return PngBytes();
  };
  d->AfterImageLoaded = [&](THtImage*) { ++loaded; };
  // Cleared first, so that finding it set later proves that the delivery set it.
  d->NeedRepaint = false;
  THtImage* im = d->GetImage(u"slow.png");
  ASSERT_TRUE(im);
  // The gate is still closed, so the fetch cannot have finished and the state must be loading.
  EXPECT_EQ(im->LoadState, 1);
  EXPECT_FALSE(d->AllImagesLoaded());
  // A second lookup during the load returns the same picture object, not a new one.
  EXPECT_EQ(d->GetImage(u"slow.png"), im);
  gate.Release();
  ASSERT_TRUE(WaitFor([&] { return loaded == 1; }));
  EXPECT_EQ(im->LoadState, 2);
  EXPECT_TRUE(d->NeedRepaint);
  EXPECT_TRUE(d->AllImagesLoaded());
  EXPECT_EQ(im->GetBytes(), PngBytes());
}

TEST_P(DocumentImagesTest, BackgroundFailure) {
  auto d = NewDoc();
  d->BackgroundImageLoading = true;
  std::atomic<int> failed{0};
  d->OnGetImage = [&](THtDocument*, StringView, TElement*) { return TBytes(); };
  d->OnImageLoadedFailed = [&](THtImage*) { ++failed; };
  THtImage* im = d->GetImage(u"broken.png");
  ASSERT_TRUE(WaitFor([&] { return failed == 1; }));
  EXPECT_EQ(im->LoadState, 3);
  // A failed picture counts as finished; otherwise one broken URL would keep the document waiting
  // for ever.
  EXPECT_TRUE(d->AllImagesLoaded());
}

TEST_P(DocumentImagesTest, CanvasClassStaysWhileImagesLoad) {
  auto d = NewDoc();
  d->BackgroundImageLoading = true;
  TGate gate;
  d->OnGetImage = [&](THtDocument*, StringView, TElement*) {
    gate.Pass();
    return PngBytes();
  };
  // With the gate closed this request stays unfinished, whether or not the loader has picked it up
  // yet, so the class change below is certain to meet a pending load.
  d->GetImage(u"slow.png");
  try {
    d->SetCanvasClass(&MetaCanvasClass());
    ADD_FAILURE();
  } catch (const EHtmlParserException& e) {
    EXPECT_EQ(httest::U8(e.Message()), "Cannot change canvas class while loading images");
  }
  EXPECT_EQ(d->CanvasClass(), &TestCanvasClass());
  gate.Release();
}

// Freed while its image is being fetched: the document waits for the fetch, and
// the loader drops the result without touching the document again.
TEST_P(DocumentImagesTest, DocumentFreedMidFetch) {
  auto d = NewDoc();
  d->BackgroundImageLoading = true;
  TGate gate;
  std::atomic<int> delivered{0};
  d->OnGetImage = [&](THtDocument*, StringView, TElement*) {
    gate.Pass();
    return PngBytes();
  };
  d->AfterImageLoaded = [&](THtImage*) { ++delivered; };
  d->GetImage(u"slow.png");
  d->GetImage(u"queued.png");
  // Freeing the document before the handler was entered could drop the request while still queued.
  // Then no fetch would be in flight and Left would stay false.
  ASSERT_TRUE(WaitFor([&] { return gate.Entered.load(); }));
  // The gate has to be opened from another thread, since d.reset() blocks this one until the fetch
  // returns. The 30 ms give the reset time to start waiting.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    gate.Release();
  });
  d.reset();
  EXPECT_TRUE(gate.Left);  // freeing waited for the fetch in flight
  release.join();
  // Leaves time for a wrongly late delivery to show up in the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(Config.Global().ImageLoader()->Pending(), 0);
}

// A second configuration in the wxWidgets role: its own registry, shared object
// and loader, no default canvas class, a repaint posted per delivered image.
TEST_P(DocumentImagesTest, SecondConfigurationInTheWxRole) {
  // The configuration takes ownership of the binding through the unique_ptr. The raw pointer is
  // kept for Pending and Pump and is valid only as long as wx lives.
  auto* wxBinding = new THtHeadlessBinding(WxBindingTraits());
  THtEngineConfig wx{std::unique_ptr<IHtBinding>(wxBinding)};
  wx.Start();
  EXPECT_NE(&wx.Global(), &Config.Global());
  EXPECT_NE(&wx.ElementClasses(), &Config.ElementClasses());
  // With no default canvas class in this role, a document created without one must throw.
  EXPECT_THROW(THtDocument(nullptr, false, &wx), Exception);

  int host = 0;  // the host window the documents are shown in
  THtDocument d(&TestCanvasClass(), false, &wx);
  d.Control = &host;
  d.BackgroundImageLoading = true;
  // A plain int is enough, as the posted repaints run inside Pump, on the test's own thread.
  int repaints = 0;
  d.OnRepaint = [&](THtDocument*) { ++repaints; };
  d.OnGetImage = [](THtDocument*, StringView, TElement*) { return PngBytes(); };
  THtImage* a = d.GetImage(u"a.png");
  THtImage* b = d.GetImage(u"b.png");
  ASSERT_TRUE(WaitFor([&] { return a->LoadState == 2 && b->LoadState == 2; }));
  // Waited for separately, because a loaded state does not by itself prove that the repaint has
  // been posted.
  ASSERT_TRUE(WaitFor([&] { return wxBinding->Pending() == 2; }));
  EXPECT_EQ(wxBinding->Pump(), 2);
  EXPECT_EQ(repaints, 2);
  EXPECT_NE(wx.Global().ImageLoader(), nullptr);
  // Start alone creates no loader: no document of this configuration has requested a background
  // load, so it has none.
  EXPECT_EQ(Config.Global().ImageLoader(), nullptr);

  // A repaint posted for a document freed before it runs is dropped.
  {
    THtDocument e(&TestCanvasClass(), false, &wx);
    e.Control = &host;
    e.BackgroundImageLoading = true;
    e.OnRepaint = [&](THtDocument*) { ++repaints; };
    e.OnGetImage = [](THtDocument*, StringView, TElement*) { return PngBytes(); };
    THtImage* c = e.GetImage(u"c.png");
    // The repaint must already be queued when the block ends and frees the document, or there
    // would be nothing to drop.
    ASSERT_TRUE(WaitFor([&] { return c->LoadState == 2 && wxBinding->Pending() == 1; }));
  }
  // Pump still counts the dropped call, so it returns 1 while repaints stays at 2.
  EXPECT_EQ(wxBinding->Pump(), 1);
  EXPECT_EQ(repaints, 2);
}


// ---------------------------------------------------------------------------
// The loader's repaints in a host, its cancelling, its end and its thread

// The threads of this process named Name.
int ThreadsNamed(const std::string& Name) {
  // Linux lists each thread of the process as a directory with its name in "comm". An unreadable
  // list gives 0, and a thread that ends before its file is read is not counted. The count covers
  // the whole process, so callers compare it with an earlier one.
  int n = 0;
  std::error_code ec;
  for (const auto& t : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream in(t.path() / "comm");
    std::string comm;
    if (std::getline(in, comm) && comm == Name) ++n;
  }
  return n;
}

// One repaint goes through the binding per picture the document's own handler
// delivers to a document shown in a host, and only in the wx role; the URL
// handler's text, a failure and a document without a host post nothing.
TEST_P(DocumentImagesTest, LoaderPostsOneRepaintPerHandlerDeliveryToAHostedDocument) {
  enum TSource { Handler, GlobalText, Failure };
  struct Case {
    const char* Name;
    TSource Source;
    bool Hosted;
    // Posts expected in the role whose loader posts repaints; in the other role every case expects
    // none.
    int WxPosts;
  } cases[] = {
      {"three handler deliveries, hosted", Handler, true, 3},
      {"three handler deliveries, no host", Handler, false, 0},
      {"the global URL handler, hosted", GlobalText, true, 0},
      {"three failures, hosted", Failure, true, 0},
  };
  auto& binding = static_cast<THtHeadlessBinding&>(Config.Binding());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    int host = 0, repaints = 0;
    std::atomic<int> done{0};
    auto d = NewDoc();
    d->BackgroundImageLoading = true;
    if (c.Hosted) d->Control = &host;
    d->OnRepaint = [&](THtDocument*) { ++repaints; };
    d->AfterImageLoaded = [&](THtImage*) { ++done; };
    d->OnImageLoadedFailed = [&](THtImage*) { ++done; };
    if (c.Source == Handler)
      d->OnGetImage = [](THtDocument*, StringView, TElement*) { return PngBytes(); };
    else if (c.Source == Failure)
      d->OnGetImage = [](THtDocument*, StringView, TElement*) { return TBytes(); };
    // The handler belongs to the configuration and outlives the document of one case, so each pass
    // either sets it or clears it.
    Config.Global().SetOnGetUrl(c.Source == GlobalText
                                    ? TGetUrlEvent([](THtDocument*, StringView, TElement*) {
                                        // One character per byte, so the binary data survives the
                                        // trip through a String.
                                        const TBytes png = PngBytes();  // as 8-bit text
                                        return String(png.begin(), png.end());
                                      })
                                    : TGetUrlEvent());
    d->GetImage(u"a.png");
    d->GetImage(u"b.png");
    d->GetImage(u"c.png");
    ASSERT_TRUE(WaitFor([&] { return done == 3; }));
    // The document's handlers may have run before the loader is done with the last request, so the
    // posts are counted only once nothing is pending.
    ASSERT_TRUE(WaitFor([&] { return Config.Global().ImageLoader()->Pending() == 0; }));
    const int posts = RoleDiffers(GetParam(), TRoleDifference::rdLoaderPosts) ? c.WxPosts : 0;
    EXPECT_EQ(binding.Pending(), posts);
    // Pumping also empties the queue, so that the next case starts counting from zero.
    EXPECT_EQ(binding.Pump(), posts);
    EXPECT_EQ(repaints, posts);
    // The global handler's pictures post nothing, but they still mark the document for a new
    // layout and a repaint.
    if (c.Source == GlobalText) {
      EXPECT_TRUE(d->NeedRecalc);
      EXPECT_TRUE(d->NeedRepaint);
    }
    Config.Global().SetOnGetUrl(TGetUrlEvent());
  }
}

// A request nothing can answer fails rather than staying queued, so that the
// document's pictures count as all loaded: no handler at all, the URL handler's
// empty text, the document's handler's empty bytes or its exception.
TEST_P(DocumentImagesTest, LoaderRequestsThatNothingAnswersFail) {
  enum TSource { NoHandler, EmptyText, EmptyBytes, Throws };
  const TSource cases[] = {NoHandler, EmptyText, EmptyBytes, Throws};
  for (const TSource c : cases) {
    SCOPED_TRACE(int(c));
    auto d = NewDoc();
    d->BackgroundImageLoading = true;
    std::atomic<int> failed{0}, loaded{0};
    d->OnImageLoadedFailed = [&](THtImage*) { ++failed; };
    d->AfterImageLoaded = [&](THtImage*) { ++loaded; };
    if (c == EmptyBytes)
      d->OnGetImage = [](THtDocument*, StringView, TElement*) { return TBytes(); };
    // The lambda needs its return type written out: with nothing but a throw in its body it would
    // be deduced as void and would not fit the handler.
    if (c == Throws)
      d->OnGetImage = [](THtDocument*, StringView, TElement*) -> TBytes {
        throw EInvalidOperation(u"no picture");
      };
    Config.Global().SetOnGetUrl(c == EmptyText ? TGetUrlEvent([](THtDocument*, StringView,
                                                                 TElement*) { return String(); })
                                               : TGetUrlEvent());
    THtImage* im = d->GetImage(u"a.png");
    ASSERT_TRUE(WaitFor([&] { return failed == 1; }));
    EXPECT_EQ(im->LoadState, 3);
    // A request ends in one of the two handlers, not both: here the failure handler ran once and
    // the success handler not at all.
    EXPECT_EQ(loaded, 0);
    EXPECT_TRUE(d->AllImagesLoaded());
    Config.Global().SetOnGetUrl(TGetUrlEvent());
  }
}

// Unsubscribing A while A's fetch is in flight returns once the fetch is back;
// no handler of A runs afterwards, and B's requests queued behind it finish in
// their order.
TEST_P(DocumentImagesTest, UnsubscribeWithARequestInFlightLeavesTheOthersInOrder) {
  auto a = NewDoc(), b = NewDoc();
  a->BackgroundImageLoading = b->BackgroundImageLoading = true;
  TGate gate;
  std::atomic<int> aHandlers{0};
  a->OnGetImage = [&](THtDocument*, StringView, TElement*) {
    gate.Pass();
    return PngBytes();
  };
  a->AfterImageLoaded = [&](THtImage*) { ++aHandlers; };
  a->OnImageLoadedFailed = [&](THtImage*) { ++aHandlers; };
  std::mutex orderLock;
  std::vector<THtImage*> order;
  b->OnGetImage = [](THtDocument*, StringView, TElement*) { return PngBytes(); };
  b->AfterImageLoaded = [&](THtImage* I) {
    std::lock_guard<std::mutex> g(orderLock);
    order.push_back(I);
  };
  THtImage* inFlight = a->GetImage(u"slow.png");
  // Only once the handler is entered is the request truly in flight. Before that, unsubscribing
  // could simply remove it from the queue.
  ASSERT_TRUE(WaitFor([&] { return gate.Entered.load(); }));
  THtImage* b1 = b->GetImage(u"b1.png");
  THtImage* b2 = b->GetImage(u"b2.png");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    gate.Release();
  });
  Config.Global().UnsubscribeLoads(a.get());
  EXPECT_TRUE(gate.Left);  // it waited for the fetch in flight
  // Taken right after the return, so that a handler of A running later would make the count
  // differ.
  const int atReturn = aHandlers;
  release.join();
  ASSERT_TRUE(WaitFor([&] { return b1->LoadState == 2 && b2->LoadState == 2; }));
  EXPECT_EQ(aHandlers, atReturn);
  EXPECT_EQ(aHandlers, 0);
  // The abandoned picture goes back to not loaded: it counts neither as delivered nor as failed.
  EXPECT_EQ(inFlight->LoadState, 0);
  std::lock_guard<std::mutex> g(orderLock);
  EXPECT_EQ(order, (std::vector<THtImage*>{b1, b2}));
}

// A loader that was stopped takes no more requests: the picture keeps its state.
TEST_P(DocumentImagesTest, LoadImageAfterTheLoaderStoppedLeavesThePicture) {
  auto d = NewDoc();
  d->OnGetImage = [](THtDocument*, StringView, TElement*) { return PngBytes(); };
  // Loaded directly, without the background flag, so the picture already has a settled state that
  // a wrongly accepted request would disturb.
  THtImage* im = d->GetImage(u"a.png");
  ASSERT_TRUE(im);
  const uint8_t before = im->LoadState;
  // A separate loader beside the configuration's own, so stopping it leaves the configuration's
  // threads alone.
  THtImageLoader loader(Config.Global(), Config.Binding());
  loader.Terminate();
  // Terminate only asks the thread to end; waiting makes sure that LoadImage meets a loader that
  // has stopped.
  loader.WaitFor();
  loader.LoadImage(u"a.png", d.get(), im, false);
  EXPECT_EQ(im->LoadState, before);
  EXPECT_EQ(loader.Pending(), 0);
}

// Each configuration starts its own loader and clock threads under the names
// the debuggers show, and stopping one configuration ends only its own.
TEST_P(DocumentImagesTest, EachConfigurationHasItsOwnNamedThreads) {
  // Counted before any load in this test, so that threads which already exist do not upset the
  // sums below.
  const int loaders = ThreadsNamed("HtImageLoader"), clocks = ThreadsNamed("HTAnimation");
  THtEngineConfig other{RoleBinding(GetParam())};
  other.Start();
  for (THtEngineConfig* c : {&Config, &other}) {
    THtDocument d(&TestCanvasClass(), false, c);
    d.BackgroundImageLoading = true;
    d.OnGetImage = [](THtDocument*, StringView, TElement*) { return PngBytes(); };
    THtImage* im = d.GetImage(u"a.png");
    ASSERT_TRUE(WaitFor([&] { return im->LoadState == 2; }));
    // Asking for the clock thread is what starts it, as the background load above starts the
    // loader. After both passes there are two more threads of each name.
    c->AnimationThread();
  }
  // A thread names itself once it runs.
  EXPECT_TRUE(WaitFor([&] { return ThreadsNamed("HtImageLoader") == loaders + 2; }));
  EXPECT_TRUE(WaitFor([&] { return ThreadsNamed("HTAnimation") == clocks + 2; }));
  other.StopThreads();
  // Of the two added threads one is left, the fixture's own. The count is polled because an ended
  // thread may stay listed for a moment.
  EXPECT_TRUE(WaitFor([&] { return ThreadsNamed("HtImageLoader") == loaders + 1; }));
  EXPECT_TRUE(WaitFor([&] { return ThreadsNamed("HTAnimation") == clocks + 1; }));
  EXPECT_NE(Config.Global().ImageLoader(), nullptr);
  EXPECT_NE(Config.AnimationThreadIfAny(), nullptr);
}

// Runs without the role fixture, since LooksLikeSvg takes only bytes and needs no configuration.
// Both "<svg" and "<?xml" openings count as SVG, but not when the data is as short as five bytes.
TEST(ImageLoaderSniffing, SvgTextIsToldFromPictureBytes) {
  struct Case {
    const char* Bytes;
    bool Svg;
  } cases[] = {
      {"<svg xmlns='http://www.w3.org/2000/svg'/>", true},
      {"<?xml version='1.0'?><svg/>", true},
      {"<p>not a picture</p>", false},
      {"<svg>", false},  // five bytes
      {"<?xml", false},
      {"\x89PNG\r\n", false},
  };
  for (const Case& c : cases) {
    const std::string s = c.Bytes;
    EXPECT_EQ(LooksLikeSvg(TBytes(s.begin(), s.end())), c.Svg) << s;
  }
}

}  // namespace
}  // namespace ht
