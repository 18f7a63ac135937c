// The document panel: rebuilds, resources (files, numbered pictures, "/form/"
// pictures and the web against a local HTTP server), the popup menu and
// painting.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "canvas/caches.h"
#include "canvas/drawing_objects.h"
#include "controls/panel/panel_resources.h"
#include "panel_test_app.h"
#include "platform/qt/qt_print.h"
#include "test_util.h"

namespace ht {
namespace {

namespace fs = std::filesystem;

// The picture is told by its size alone: the tests give their pictures sizes such as 3 x 2, 4 x 4
// and 7 x 5 and compare these later. The buffer writes into the local byte array, so the bytes are
// copied out before both go away.
TBytes PngOf(int W, int H, QColor C) {
  QImage im(W, H, QImage::Format_ARGB32);
  im.fill(C);
  QByteArray b;
  QBuffer out(&b);
  out.open(QIODevice::WriteOnly);
  im.save(&out, "PNG");
  return TBytes(b.begin(), b.end());
}

// Bytes that Qt can't decode, and an empty answer, leave the image null with a size of 0 x 0, so a
// failed load can't be taken for a picture of the expected size.
QSize SizeOf(const TBytes& B) {
  QImage im;
  im.loadFromData(B.data(), int(B.size()));
  return im.size();
}

String S(const std::string& U8) {
  return Utf8ToString(U8);
}

struct Panel : testing::Test {
  httest::TPanelConfig C;
  std::string Dir;
  void SetUp() override {
    // The running test's name is part of the folder, so files of the same name, such as pic.png,
    // don't meet between tests. The closing slash lets a file name be appended to Dir directly.
    Dir = httest::TempDir() + "panel_" +
          testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    fs::create_directories(Dir);
  }
  // The element with the id.
  static TElement* ById(THtDocument& D, StringView Id) { return D.GetElementbyId(Id); }
};

// --- rebuilds

TEST_F(Panel, AStylesChangeInAClickHandlerRebuildsAfterTheRelease) {
  // The click goes through the widget's own mouse handling. The paragraph covers the first 40
  // pixels, so the point (10, 10) hits it, and the grab before the click makes the panel draw the
  // document first.
  auto p = httest::ShownPanel(C.Config);
  p->SetHTML(u"<body style=\"margin:0\"><p id=t style=\"height:40px\">click</p></body>");
  THtDocument* first = p->Doc();
  ASSERT_TRUE(first);
  p->viewport()->grab();
  // The address of a new document may be the old one's: its life tells.
  const std::weak_ptr<THtDocument*> alive = first->AliveToken();
  bool aliveDuring = false;
  int clicks = 0;
  // The styles change while the document is still handing out the click. Freeing the document here
  // would leave the calls further up the stack with a dead object, so the rebuild has to wait
  // until the release is done. The handler checks both that the old document lives and that the
  // panel still shows it.
  p->OnElementClick = [&](TElement*) {
    ++clicks;
    p->SetStyles(u"p {color: red}");
    aliveDuring = !alive.expired() && p->Doc() == first;
  };
  QTest::mouseClick(p->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_GE(clicks, 1);      // the text and the elements around it
  EXPECT_TRUE(aliveDuring);  // still the old document inside the release
  // By the time mouseClick returns the delayed rebuild has run: the old document is gone, and its
  // address in "first" must no longer be followed.
  EXPECT_TRUE(alive.expired());
  ASSERT_TRUE(p->Doc());
}

TEST_F(Panel, APositionIsKeptAcrossRebuildsOnlyWhenAskedFor) {
  for (const bool preserve : {false, true}) {
    SCOPED_TRACE(preserve);
    auto p = httest::ShownPanel(C.Config);
    p->PreservePositionOnHTMLChange = preserve;
    // The content is meant to be larger than the view both ways, so that the scroll by (30, 100)
    // is taken in full and not clamped at an edge.
    const String tall =
        u"<body style=\"margin:0\"><div style=\"height:2000px;width:1200px\">"
        u"</div></body>";
    p->SetHTML(tall);
    p->Scroll(30, 100);
    EXPECT_EQ(p->OffsetY, 100);
    EXPECT_EQ(p->OffsetX, 30);
    // The added space makes the text differ from what the panel already holds, so the second call
    // can't pass for no change.
    p->SetHTML(tall + u" ");
    EXPECT_EQ(p->OffsetY, preserve ? 100 : 0);
    EXPECT_EQ(p->OffsetX, preserve ? 30 : 0);
    // The document's offset is the panel's with the sign turned: at scale 1 a panel offset of 100
    // is -100 in the document.
    EXPECT_EQ(p->Doc()->FDocOffsetY, preserve ? -100 : 0);
  }
}

TEST_F(Panel, AutoHeightFollowsTheContentAtTheScale) {
  auto p = httest::ShownPanel(C.Config);
  p->SetContentScale(1.5f);
  p->SetAutoHeight(true);
  p->SetHTML(u"<body style=\"margin:0\"><div style=\"height:120px\"></div></body>");
  // The document's height stays in its own pixels, and the widget takes the scaled one: 120 x 1.5
  // = 180.
  EXPECT_EQ(p->Doc()->DocumentHeight, 120);
  EXPECT_EQ(p->height(), 180);
}

// --- resources

// A local HTTP server (python3's http.server) on a free port of 127.0.0.1,
// serving Root and logging every request line.
struct THttpServer {
  std::string Root, Log;
  int Port = 0;
  pid_t Pid = 0;
  // The script binds to port 0, so the system picks a free port, and reports it through a file. It
  // writes a temporary name and renames it, so a reader finds the whole number or no file, never
  // half a number.
  explicit THttpServer(const std::string& ARoot) : Root(ARoot) {
    Log = Root + "server.log";
    const std::string portFile = Root + "port.txt";
    const std::string script =
        "import functools,http.server,sys\n"
        "h=functools.partial(http.server.SimpleHTTPRequestHandler,directory=sys.argv[1])\n"
        "s=http.server.ThreadingHTTPServer(('127.0.0.1',0),h)\n"
        "open(sys.argv[2]+'.tmp','w').write(str(s.server_port))\n"
        "import os; os.rename(sys.argv[2]+'.tmp',sys.argv[2])\n"
        "s.serve_forever()\n";
    const std::string scriptFile = httest::TempFile("http_server.py", script);
    // The server runs in the background with both of its outputs redirected, so the command's own
    // output is just the process id from "echo $!". Request lines go to standard error, which is
    // the log, and -u keeps Python from holding them back in a buffer.
    const std::string out =
        httest::RunCommand(std::string(httest::Python()) + " -u '" + scriptFile + "' '" + Root +
                           "' '" + portFile + "' >/dev/null 2>'" + Log + "' & echo $!");
    Pid = pid_t(std::atoi(out.c_str()));
    // atoi gives 0 for text without a number, so 0 means "not ready yet". The wait ends after 3000
    // tries of 10 ms, about 30 s; Port then stays 0, which the test checks before it goes on.
    for (int i = 0; i < 3000 && Port == 0; ++i) {
      Port = std::atoi(httest::ReadFile(portFile).c_str());
      if (!Port) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~THttpServer() {
    // The id is 0 when the shell's output held no number, and kill with 0 would signal the test's
    // own process group.
    if (Pid > 0) kill(Pid, SIGTERM);
  }
  String Url(const std::string& Path) const {
    return S("http://127.0.0.1:" + std::to_string(Port) + "/" + Path);
  }
  // The request lines logged so far ("GET /a.png").
  std::vector<std::string> Requests() const {
    std::vector<std::string> r;
    std::istringstream in(httest::ReadFile(Log));
    for (std::string line; std::getline(in, line);) {
      // From a log line with "GET /a.png HTTP/1.1" in quotes this cuts GET /a.png: a is the
      // opening quote, a + 5 the start of the path, b the space after it. Other lines, such as the
      // extra message the server logs for a 404, have no quoted GET and are passed over.
      const size_t a = line.find("\"GET ");
      if (a == std::string::npos) continue;
      const size_t b = line.find(' ', a + 5);
      r.push_back(line.substr(a + 1, b - a - 1));
    }
    return r;
  }
};

TEST_F(Panel, WebResourcesAreFetchedOnlyWithWebLoading) {
  THttpServer server(Dir);
  ASSERT_GT(server.Port, 0);
  const TBytes png = PngOf(3, 2, Qt::red);
  // The folder is spelled out from this test's name and has to match Dir, which is the folder the
  // server serves. Renaming the test means changing this string too.
  httest::TempFile(std::string("panel_") + "WebResourcesAreFetchedOnlyWithWebLoading/a.png",
                   std::string(png.begin(), png.end()));
  std::ofstream(Dir + "s.css") << "p {color: red}";
  // The file name holds the character U+0010. The literal is split after it because a hex escape
  // takes in every hex digit that follows, and the "d" would become part of the number.
  std::ofstream(Dir +
                "c\x10"
                "d.png")
      << std::string(png.begin(), png.end());
  auto p = httest::ShownPanel(C.Config);
  p->SetHTML(u"<p>x</p>");
  THtDocument* d = p->Doc();
  struct TCase {
    const char* Name;
    bool WebLoading;
    String CurrentFile, Url;
    bool Image;
    std::vector<std::string> Requests;  // what the server sees
    bool Answer;
  };
  const String page = server.Url("page.html");
  // With web loading off, a case expects no request as well as no answer, so an address that is
  // fetched and then thrown away also fails. The missing picture is the reverse: the request goes
  // out, and the 404 gives an empty answer.
  const TCase cases[] = {
      {"http picture, off", false, u"", server.Url("a.png"), true, {}, false},
      {"http sheet, off", false, u"", server.Url("s.css"), false, {}, false},
      {"relative picture under an http base, off", false, page, u"a.png", true, {}, false},
      {"relative sheet under an http base, off", false, page, u"s.css", false, {}, false},
      {"http picture, on", true, u"", server.Url("a.png"), true, {"GET /a.png"}, true},
      {"relative sheet under an http base, on", true, page, u"s.css", false, {"GET /s.css"}, true},
      {"U+0010 as %10",
       true,
       u"",
       server.Url("c\x10"
                  "d.png"),
       true,
       {"GET /c%10d.png"},
       true},
      {"missing picture, on", true, u"", server.Url("none.png"), true, {"GET /none.png"}, false},
  };
  // The log only grows while the server runs. This counts the requests already compared, so that a
  // case sees just its own.
  size_t seen = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    p->SetWebLoading(c.WebLoading);
    // The panel and the document built before the loop each have a current file. Both are set, so
    // a relative address meets the same base in either. The loop keeps using the one document d,
    // so nothing in it may rebuild the panel.
    p->SetCurrentFile(c.CurrentFile);
    d->CurrentFile = c.CurrentFile;
    bool answered;
    if (c.Image)
      answered = !p->DefaultGetImage(d, c.Url, nullptr).empty();
    else
      answered = !p->DoGetURL(d, c.Url, nullptr).empty();
    EXPECT_EQ(answered, c.Answer);
    // Python's handler logs a request before it sends the answer, so a fetch that has returned
    // already has its line in the log.
    const std::vector<std::string> all = server.Requests();
    const std::vector<std::string> now(all.begin() + ptrdiff_t(std::min(seen, all.size())),
                                       all.end());
    EXPECT_EQ(now, c.Requests);
    seen = all.size();
  }
  // Through the document: a page's sheet and picture, under an http base.
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    p->SetWebLoading(on);
    p->SetCurrentFile(page);
    p->SetHTML(
        u"<html><head><link rel=\"stylesheet\" href=\"s.css\"></head><body>"
        u"<img src=\"a.png\"></body></html>");
    p->viewport()->grab();
    const std::vector<std::string> all = server.Requests();
    std::vector<std::string> now(all.begin() + ptrdiff_t(std::min(seen, all.size())), all.end());
    // The order in which the sheet and the picture are fetched doesn't matter here, so the lines
    // are sorted. A resource fetched twice would still show as an extra line.
    std::sort(now.begin(), now.end());
    const std::vector<std::string> want =
        on ? std::vector<std::string>{"GET /a.png", "GET /s.css"} : std::vector<std::string>{};
    EXPECT_EQ(now, want);
    seen = all.size();
  }
}

TEST_F(Panel, LocalPicturesNumberedPicturesAndFormPictures) {
  QWidget owner;
  auto* label = new QLabel(&owner);
  label->setObjectName(u"Image1"_qs);
  QPixmap pm(7, 5);
  pm.fill(Qt::blue);
  label->setPixmap(pm);
  auto* text = new QLabel(u"no picture"_qs, &owner);
  text->setObjectName(u"Caption"_qs);
  auto p = httest::ShownPanel(C.Config, 400, 300, &owner);
  // The widths 1, 2 and 3 tell which item was given. The address "1" yields the 2 x 1 picture, so
  // items count from 0, and "3" lies past the end of the three and goes on to the file named 3,
  // which is 4 x 4.
  const std::vector<QImage> list = {QImage(1, 1, QImage::Format_ARGB32),
                                    QImage(2, 1, QImage::Format_ARGB32),
                                    QImage(3, 1, QImage::Format_ARGB32)};
  p->SetImages(&list);
  const TBytes fileThree = PngOf(4, 4, Qt::green);
  std::ofstream(Dir + "3", std::ios::binary) << std::string(fileThree.begin(), fileThree.end());
  std::ofstream(Dir + "pic.png", std::ios::binary)
      << std::string(fileThree.begin(), fileThree.end());
  // The folder has to exist although nothing is read from it: a path that goes through sub and
  // back up with ".." can be opened only if sub is there.
  fs::create_directories(Dir + "sub");
  const String base = S(Dir + "page.html");
  // A picture beside the test program, for a page without a file.
  const std::string exeName = "panel_program_folder_" + std::to_string(getpid()) + ".png";
  // This file lies outside the test's own folder, so the process id in its name keeps runs side by
  // side apart, and the test removes it at the end.
  const std::string exePath = StringToUtf8(ProgramFolder()) + exeName;
  std::ofstream(exePath, std::ios::binary) << std::string(fileThree.begin(), fileThree.end());
  struct TCase {
    const char* Name;
    String CurrentFile, Url;
    QSize Size;  // empty: no answer
  };
  const TCase cases[] = {
      {"list item 1", base, u"1", {2, 1}},
      {"src 3 of three falls through to the file", base, u"3", {4, 4}},
      {"form picture", base, u"/form/Image1", {7, 5}},
      {"form label without picture", base, u"/form/Caption", {}},
      {"form name missing", base, u"/form/Nothing", {}},
      {"relative to the page", base, u"pic.png", {4, 4}},
      {"backslash separates", base, u"sub\\..\\pic.png", {4, 4}},
      {"file URL", u"", S("file://" + Dir + "pic.png"), {4, 4}},
      {"absolute name", u"", S(Dir + "pic.png"), {4, 4}},
      {"relative without a page: the program's folder", u"", S(exeName), {4, 4}},
      {"missing file", base, u"none.png", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The file name is set before the HTML, so the document built by SetHTML starts with it. That
    // call also replaces the document, which is why Doc() is asked again for the load.
    p->SetCurrentFile(c.CurrentFile);
    p->SetHTML(u"<p>x</p>");
    const TBytes b = p->DefaultGetImage(p->Doc(), c.Url, nullptr);
    if (c.Size.isEmpty())
      EXPECT_TRUE(b.empty());
    else
      EXPECT_EQ(SizeOf(b), c.Size);
  }
  // A configuration whose host answers URLs itself: no local file is opened
  // without its leave, as no document of it opens one.
  std::vector<std::string> asked;
  // The handler notes the address and answers with nothing. Three addresses give three notes and
  // no picture, though the file exists, so the panel did ask first and took the empty answer as a
  // refusal.
  p->Config().Global().SetOnGetUrl([&asked](THtDocument*, StringView Url, TElement*) {
    asked.push_back(StringToUtf8(Url));
    return String();
  });
  p->SetCurrentFile(base);
  for (const String& url : {S("file://" + Dir + "pic.png"), S(Dir + "pic.png"), String(u"pic.png")})
    EXPECT_TRUE(p->DefaultGetImage(p->Doc(), url, nullptr).empty()) << StringToUtf8(url);
  EXPECT_EQ(asked.size(), 3u);
  // The handler holds a reference to a local of this test, while the configuration belongs to the
  // fixture and lives longer. With it cleared, the same picture loads again, which shows that the
  // handler alone had stopped it.
  p->Config().Global().SetOnGetUrl(nullptr);
  EXPECT_EQ(SizeOf(p->DefaultGetImage(p->Doc(), u"pic.png", nullptr)), QSize(4, 4));
  fs::remove(exePath);
}

TEST_F(Panel, BackgroundLoadsAnswerWidgetPicturesOnTheGuiThread) {
  QWidget owner;
  auto* label = new QLabel(&owner);
  label->setObjectName(u"Image1"_qs);
  QPixmap pm(7, 5);
  pm.fill(Qt::blue);
  label->setPixmap(pm);
  const TBytes file = PngOf(4, 4, Qt::green);
  std::ofstream(Dir + "pic.png", std::ios::binary) << std::string(file.begin(), file.end());
  auto p = httest::ShownPanel(C.Config, 400, 300, &owner);
  const std::vector<QImage> list = {QImage(1, 1, QImage::Format_ARGB32),
                                    QImage(6, 2, QImage::Format_ARGB32)};
  p->SetImages(&list);
  // Switched on before SetHTML, so that the document is built with it.
  p->BackgroundImageLoading = true;
  p->SetCurrentFile(S(Dir + "page.html"));
  p->SetHTML(u"<img src=\"/form/Image1\"><img src=\"1\"><img src=\"pic.png\">");
  THtDocument* d = p->Doc();
  const String urls[] = {u"/form/Image1", u"1", u"pic.png"};
  const QSize sizes[] = {{7, 5}, {6, 2}, {4, 4}};
  for (const String& u : urls) d->GetImage(u);
  ASSERT_TRUE(d->ImageCache());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    THtImage* im = nullptr;
    // At most 6000 waits of 5 ms, about 30 s for a picture. qWait keeps handling events, so work
    // passed to the GUI thread can run; a plain sleep would hold up the very thread that has to
    // answer. The image is looked up again on each turn.
    for (int n = 0; n < 6000; ++n) {
      im = d->ImageCache()->FindImage(urls[i]);
      if (im && im->LoadState == 2) break;
      QTest::qWait(5);
    }
    ASSERT_TRUE(im);
    ASSERT_EQ(int(im->LoadState), 2);
    const std::string& enc = im->Encoded();
    EXPECT_EQ(SizeOf(TBytes(enc.begin(), enc.end())), sizes[i]);
  }
}

// --- popup menu

struct RecordingAdapter : THtScriptAdapter {
  std::vector<std::string> Calls;
  // A call is kept as "id event code". An element without an id leaves the leading space, as in "
  // click form.Close", and the test expects that form too.
  void Run(TElement* E, StringView Event, StringView Code) override {
    Calls.push_back(httest::U8(E->GetAttribute(u"id")) + " " + httest::U8(Event) + " " +
                    httest::U8(Code));
  }
};

TEST_F(Panel, PopupMenuItemsAreAddedOnceAndRunTheirScriptOnTheOrigin) {
  const String html =
      u"<body style=\"margin:0\"><div id=box style=\"height:100px\"><popup-menu>"
      u"<item caption=\"Open\" name=\"miOpen\" onclick=\"form.Open\"></item>text"
      u"<item caption=\"Close\" name=\"miClose\" onclick=\"form.Close\"></item>"
      u"</popup-menu><p id=inner>inside</p></div><p id=out>outside</p></body>";
  // Without an entry of its own the menu shows Open and Close. With one, a separator stands
  // between it and the added items.
  for (const bool ownItem : {false, true}) {
    SCOPED_TRACE(ownItem);
    auto p = httest::ShownPanel(C.Config);
    QMenu menu;
    if (ownItem) menu.addAction(u"Own"_qs);
    p->SetPopupMenu(&menu);
    p->SetHTML(html);
    RecordingAdapter adapter;
    p->Doc()->SetScriptAdapter(&adapter);
    p->grab();  // laid out and drawn
    // The second round shows that the items of the first are replaced: appending would give Open
    // and Close twice. The point (5, 30) lies inside the 100-pixel box, and the loose "text"
    // between the items must not become an entry.
    for (int round = 0; round < 2; ++round) {
      p->DoPopupMenu(QPoint(5, 30));
      QStringList texts;
      for (QAction* a : menu.actions()) texts << (a->isSeparator() ? u"-"_qs : a->text());
      EXPECT_EQ(texts, ownItem ? QStringList({u"Own"_qs, u"-"_qs, u"Open"_qs, u"Close"_qs})
                               : QStringList({u"Open"_qs, u"Close"_qs}));
    }
    ASSERT_TRUE(p->PopupMenuOrigin());
    // The last action is Close. Its script runs on the element the menu was opened from, which may
    // be the box or something inside it, so the expected id is read from the origin.
    menu.actions().last()->trigger();
    ASSERT_EQ(adapter.Calls.size(), 1u);
    EXPECT_EQ(adapter.Calls[0],
              p->PopupMenuOrigin()->GetAttribute(u"id").empty()
                  ? std::string(" click form.Close")
                  : httest::U8(p->PopupMenuOrigin()->GetAttribute(u"id")) + " click form.Close");
    EXPECT_EQ(menu.actions().last()->objectName(), u"miClose"_qs);
    // Below the box: no popup-menu element, nothing added (the old items go).
    p->DoPopupMenu(QPoint(5, 130));
    // The point at 130 is below the box. The added items go and so does the separator: one entry
    // is left, or none.
    EXPECT_EQ(menu.actions().size(), ownItem ? 1 : 0);
    // The adapter is a local declared after the panel and so dies first; the document must let go
    // of it before that.
    p->Doc()->SetScriptAdapter(nullptr);
  }
}

// --- painting

TEST_F(Panel, PaintsTheVisiblePartAtTheOffsetsAndScale) {
  auto p = httest::ShownPanel(C.Config, 200, 100);
  p->SetHTML(
      u"<body style=\"margin:0\"><div style=\"height:100px;background:#ff0000\"></div>"
      u"<div style=\"height:100px;background:#0000ff\"></div></body>");
  QImage top = p->viewport()->grab().toImage();
  EXPECT_EQ(top.pixelColor(10, 10), QColor(255, 0, 0));
  // The document is 200 pixels high and the view 100, so this scroll goes just to the end, where
  // blue begins at the top edge.
  p->Scroll(0, 100);
  QImage below = p->viewport()->grab().toImage();
  EXPECT_EQ(below.pixelColor(10, 10), QColor(0, 0, 255));
  p->Scroll(0, -100);
  p->SetContentScale(2);
  EXPECT_EQ(p->ScaledDocumentHeight(), 400);
  // At scale 2 red ends at 200. With the offset at 150 the change falls on row 50 of the view, so
  // row 10 is red and row 60 blue.
  p->Scroll(0, 150);
  QImage zoomed = p->viewport()->grab().toImage();
  EXPECT_EQ(zoomed.pixelColor(10, 10), QColor(255, 0, 0));
  EXPECT_EQ(zoomed.pixelColor(10, 60), QColor(0, 0, 255));
  // Screenshot mode keeps showing the picture taken when it was turned on.
  p->SetScreenshotMode(true);
  ASSERT_TRUE(p->Screenshot());
  // The offset moves to 250 although the picture stays frozen. Once the mode is off, row 10 shows
  // 260 / 2 = 130 in the document, which is blue.
  p->Scroll(0, 100);
  QImage frozen = p->viewport()->grab().toImage();
  EXPECT_EQ(frozen.pixelColor(10, 10), QColor(255, 0, 0));
  p->SetScreenshotMode(false);
  QImage live = p->viewport()->grab().toImage();
  EXPECT_EQ(live.pixelColor(10, 10), QColor(0, 0, 255));
}

TEST_F(Panel, UrlRulesOfThisPlatform) {
  struct TCase {
    const char* Url;
    const char* Base;
    const char* Image;
    const char* Text;
  };
  // The two functions differ in places: a picture's name drops the "file:" prefix and keeps %20,
  // while a text's name keeps the prefix and turns %20 into a space. Without a base, a relative
  // name goes to the folder given last.
  const TCase cases[] = {
      {"file:///x/a.png", "", "/x/a.png", "file:///x/a.png"},
      {"file:a.png", "/d/p.html", "/d/a.png", "file:a.png"},
      {"/x", "/d/p.html", "/x", "/x"},
      {"a\\b.png", "/d/p.html", "/d/a/b.png", "/d/a/b.png"},
      {"a.png", "c:\\d\\p.html", "c:/d/a.png", "c:/d/a.png"},
      {"a%20b.css", "/d/p.html", "/d/a%20b.css", "/d/a b.css"},
      {"a.png", "", "/prog/a.png", "/prog/a.png"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Url);
    EXPECT_EQ(httest::U8(PanelImageFileName(S(c.Url), S(c.Base), u"/prog/")), c.Image);
    EXPECT_EQ(httest::U8(PanelTextFileName(S(c.Url), S(c.Base), u"/prog/")), c.Text);
  }
  EXPECT_EQ(httest::U8(PanelWebAddress(u"b/c\x10.png", u"http://h/a/p.html")),
            "http://h/a/b/c%10.png");
  EXPECT_EQ(httest::U8(PanelWebAddress(u"http://x/y", u"http://h/p.html")), "http://x/y");
  // Also a U+0010 that comes with the base is escaped.
  EXPECT_EQ(httest::U8(PanelWebAddress(u"b.png", u"http://h/a\x10/p.html")), "http://h/a%10/b.png");
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

// --- htcli panel-shot

TEST_F(Panel, PanelShotWritesWhatThePanelShows) {
  const std::string page = httest::TempFile(
      "shot.html",
      "<body style=\"margin:0\"><div style=\"height:100px;background:#ff0000\"></div>"
      "<div style=\"height:100px;background:#0000ff\"></div>"
      "<div style=\"height:600px;background:#00ff00\"></div></body>");
  struct TCase {
    const char* Options;
    QSize Size;
    QColor At10, At60;
  };
  // The scroll counts in zoomed pixels. At zoom 2 and scroll 150, row 10 is (150 + 10) / 2 = 80,
  // red, and row 60 is 105, blue. At zoom 0.5 and scroll 20 the rows are 60 and 160 in the
  // document.
  const TCase cases[] = {
      {"", {800, 600}, QColor(255, 0, 0), QColor(255, 0, 0)},
      {"--size 200x100 --scroll 0,100", {200, 100}, QColor(0, 0, 255), QColor(0, 0, 255)},
      {"--size 200x100 --scroll 0,150 --zoom 2", {200, 100}, QColor(255, 0, 0), QColor(0, 0, 255)},
      {"--size 50x80 --zoom 0.5 --scroll 0,20", {50, 80}, QColor(255, 0, 0), QColor(0, 0, 255)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Options);
    const std::string out = Dir + "shot.png";
    int status = -1;
    httest::RunCommand(
        httest::Htcli("panel-shot '" + page + "' '" + out + "' " + c.Options) + " 2>&1", &status);
    ASSERT_EQ(status, 0);
    QImage im(QString::fromStdString(out));
    ASSERT_EQ(im.size(), c.Size);
    EXPECT_EQ(im.pixelColor(10, 10), c.At10);
    EXPECT_EQ(im.pixelColor(10, 60), c.At60);
  }
  // Wrong options end with exit code 2 and a message naming the command; a page that can't be
  // read, tried after the loop, ends with 1. The status starts at 0, so a run that didn't set it
  // would fail the check.
  for (const char* bad :
       {"--size 0x10", "--size 10", "--zoom 0.01", "--scroll -1,0", "--frobnicate 1", "--size"}) {
    SCOPED_TRACE(bad);
    int status = 0;
    const std::string err = httest::RunCommand(
        httest::Htcli("panel-shot '" + page + "' '" + Dir + "bad.png' " + bad) + " 2>&1", &status);
    // The status is in the form the system's wait calls give, so the exit code has to be taken out
    // of it. The plain comparison with 0 above needs no such step, as 0 there means a normal exit
    // with code 0.
    EXPECT_EQ(WEXITSTATUS(status), 2) << err;
    EXPECT_NE(err.find("panel-shot"), std::string::npos) << err;
  }
  int status = 0;
  const std::string err = httest::RunCommand(
      httest::Htcli("panel-shot '" + Dir + "none.html' '" + Dir + "x.png'") + " 2>&1", &status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(err.find("cannot read"), std::string::npos) << err;
}

// --- printing and freeing

TEST_F(Panel, PrintsThroughATemporaryDocumentAsAnUnnamedJob) {
  auto p = httest::ShownPanel(C.Config);
  p->SetHTML(
      u"<html><head><style>@page {size: 50mm 40mm; margin: 2mm}</style></head><body>"
      u"<p>first</p><p style=\"page-break-before:always\">second</p></body></html>");
  TPrinterFMX& printer = Printer();
  const std::string pdf = Dir + "panel.pdf";
  // Print is given no printer settings here, so the output file and the page size are set on the
  // shared printer beforehand. The size matches the page's own @page rule of 50 x 40 mm.
  printer.SetOutputFile(S(pdf));
  printer.SetPageSizeMM(50, 40);
  p->Print(nullptr);
  const std::string info = httest::RunCommand("pdfinfo '" + pdf + "' 2>&1");
  // The forced break before the second paragraph makes two pages. The page has no title, and the
  // name "Unnamed" has to show up in what pdfinfo prints.
  EXPECT_EQ(httest::PdfInfoPages(info), 2) << info;
  EXPECT_NE(info.find("Unnamed"), std::string::npos) << info;
}

}  // namespace
}  // namespace ht
