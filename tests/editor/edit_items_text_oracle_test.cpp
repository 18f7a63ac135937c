// The insert, text and picture items judged by outside tools: every emoji
// resource passes pngcheck; every picture the items embed (an emoji, a file
// through the add-image dialog) decodes with base64 -d and is what ImageMagick's
// identify says its data URL names; every panel and submenu document parses
// cleanly in html5lib. The pictures are embedded through htcli edit, its
// dialogs answered on the command line.
#include <QImage>
#include <algorithm>
#include <regex>

#include "editor/items/edit_items_images.h"
#include "editor/items/edit_items_text.h"
#include "editor_fixture.h"
#include "html5lib_check.h"
#include "test_util.h"

namespace httest {
namespace {

using namespace ht;

std::string Quote(const std::string& S) {
  return ShellQuote(S);
}

// The first data URL's type and its Base64 text in htcli edit's last body.
bool LastDataUrl(const std::string& Out, std::string& Type, std::string& Base64) {
  const size_t body = Out.rfind("body: ");
  if (body == std::string::npos) return false;
  const std::string html = UnescapeHtcli(Out.substr(body, Out.find('\n', body) - body));
  static const std::regex re("data:image/([a-z+.-]+);base64,([A-Za-z0-9+/=\\r\\n]+)");
  std::smatch m;
  if (!std::regex_search(html, m, re)) return false;
  Type = m[1];
  Base64 = m[2];
  // Lines end in CR LF; base64 -d takes line feeds only.
  Base64.erase(std::remove(Base64.begin(), Base64.end(), '\r'), Base64.end());
  return true;
}

// identify's format name of the decoded Base64 text.
std::string Identify(const std::string& Base64, const std::string& Name) {
  const std::string b64 = TempFile(Name + ".b64", Base64);
  const std::string bin = TempDir() + "/" + Name + ".bin";
  RunCommand("base64 -d " + Quote(b64) + " > " + Quote(bin));
  return RunCommand("identify -format '%m %w %h' " + Quote(bin) + " 2>&1");
}

TEST(InsertItemsOracle, EveryEmojiResourcePassesPngcheck) {
  if (!OnPath("pngcheck")) GTEST_SKIP() << "pngcheck is not installed";
  std::string files;
  for (const TProgramResource& r : EditorResources()) {
    const std::string name = StringToUtf8(r.Name);
    const std::string data(r.Data.begin(), r.Data.end());
    EXPECT_EQ(data, ReadFile(std::string(HT_SOURCE_DIR) + "/assets/emoji/" + name + ".png"))
        << name;
    files += " " + Quote(TempFile(name + ".png", data));
  }
  int status = -1;
  const std::string out = RunCommand("pngcheck -q" + files + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "");
}

TEST(InsertItemsOracle, EmbeddedPicturesDecodeAsTheTypeTheirUrlNames) {
  if (!OnPath("identify") || !OnPath("base64")) GTEST_SKIP() << "ImageMagick is not installed";
  EditorApp();
  const std::string doc = TempFile("embed.html", "<p>ab|c</p>");
  struct Case {
    const char* Name;
    const char* Format;  // Qt's writer, none: ImageMagick's
    const char* Type;    // in the data URL
    const char* Identified;
  };
  const Case cases[] = {{"a.png", "PNG", "png", "PNG"},
                        {"a b.jpg", "JPEG", "jpeg", "JPEG"},
                        {"c.gif", nullptr, "gif", "GIF"},
                        {"d.bmp", "BMP", "bmp", "BMP3"}};
  for (const Case& c : cases) {
    QImage img(7, 5, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    const std::string file = TempDir() + "/" + c.Name;
    if (c.Format)
      ASSERT_TRUE(img.save(QString::fromStdString(file), c.Format)) << c.Name;
    else
      RunCommand("convert -size 7x5 xc:teal " + Quote(file));
    const std::string out = RunCommand(Htcli("edit " + Quote(doc) + " --answer " +
                                             Quote("FileNameEdit=" + file + ";EmbedBox=1") +
                                             " mark item:addimage 2>&1"));
    std::string type, b64;
    ASSERT_TRUE(LastDataUrl(out, type, b64)) << out;
    EXPECT_EQ(type, c.Type) << c.Name;
    EXPECT_EQ(Identify(b64, c.Name), std::string(c.Identified) + " 7 5") << c.Name;
  }
  // An emoji chosen from the list.
  const std::string out =
      RunCommand(Htcli("edit " + Quote(doc) + " mark item:smiles:_resource/X62990:PNG 2>&1"));
  std::string type, b64;
  ASSERT_TRUE(LastDataUrl(out, type, b64)) << out;
  EXPECT_EQ(Identify(b64, "emoji"), "PNG 32 32");
  EXPECT_NE(out.find("width:1em;"), std::string::npos) << out;
}

TEST(InsertItemsOracle, HtcliAnswersTheLinkDialog) {
  const std::string doc = TempFile("link.html", "<p>one wo|rd two</p>");
  const std::string out = RunCommand(
      Htcli("edit " + Quote(doc) + " --answer u --answer '' --answer '' mark item:link"));
  EXPECT_NE(out.find("body: <p>one <a href=\"u\">word</a> two</p>"), std::string::npos) << out;
  // No answers: cancelled, nothing changes.
  const std::string none = RunCommand(Htcli("edit " + Quote(doc) + " mark item:link"));
  EXPECT_EQ(none.find("<a "), std::string::npos) << none;
}

struct InsertPanelDocs : EditorFixture {
  std::vector<std::pair<std::string, String>> Docs() {
    std::vector<std::pair<std::string, String>> docs;
    const std::vector<CHtEditContextItem> items = {THtEditContextSmiles::Class(),
                                                   THtEditContextColumns::Class(),
                                                   THtEditContextTextCase::Class(),
                                                   THtEditContextFootnote::Class(),
                                                   THtEditContextLink::Class(),
                                                   THtEditContextImageAlignLeft::Class(),
                                                   THtEditContextImageAlignRight::Class(),
                                                   THtEditContextImageAlignInline::Class(),
                                                   THtEditContextImageAlignClear::Class(),
                                                   THtEditContextAddImage::Class()};
    // With text selected, then with a picture at the caret.
    Load("<p>[hello] wo|rld<img id=\"m\" width=\"10\" height=\"10\"></p>");
    THtEditContextPanel text(QtEditorRef(Ed.get()), nullptr, Config.get());
    for (CHtEditContextItem c : items) text.Add(c);
    docs.emplace_back("text", text.Render(u""));
    Doc().Selection.Clear();
    Ed->SetCurrent(ById("m"));
    docs.emplace_back("picture", text.Render(u""));
    Load("<p>wo|rld</p>");
    docs.emplace_back("caret", text.Render(u""));
    for (CHtEditContextItem list :
         {THtEditContextSmileList::Class(), THtEditContextColumnList::Class(),
          THtEditContextTextCaseList::Class()}) {
      THtEditContextPanel sub(QtEditorRef(Ed.get()), text.GetItem(0), Config.get());
      sub.Add(list);
      docs.emplace_back(list->Name, sub.Render(u""));
    }
    return docs;
  }
};

TEST_F(InsertPanelDocs, EveryDocumentParsesCleanlyInHtml5lib) {
  if (!HasHtml5lib()) GTEST_SKIP() << "python3-html5lib is not installed";
  const auto docs = Docs();
  ExpectFragmentsParseCleanly(docs, "insert_");
  // The picture state shows the placement buttons, the text state the others.
  for (const auto& [name, html] : docs) {
    const std::string h = StringToUtf8(html);
    if (name == "picture") {
      EXPECT_NE(h.find("id=\"imageleft\""), std::string::npos);
      EXPECT_EQ(h.find("id=\"columns\""), std::string::npos);
      EXPECT_NE(h.find("id=\"link\""), std::string::npos);
    }
    if (name == "caret") {
      EXPECT_EQ(h.find("id=\"imageleft\""), std::string::npos);
      EXPECT_NE(h.find("id=\"smiles\""), std::string::npos);
      EXPECT_EQ(h.find("id=\"link\""), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace httest
