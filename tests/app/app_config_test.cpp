// The data folder, config.xml, the picture loader, links, keys and the label
// preview's context: the widget-free half of the application.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/settings/app_config.h"
#include "app/settings/key_store.h"
#include "app/labels/label_preview.h"
#include "core/base/exception.h"
#include "core/xml_json/xml_node.h"
#include "test_util.h"

namespace {

using namespace app;
using ht::THtXMLNode;
using httest::U8;
namespace fs = std::filesystem;

// A fresh folder of its own under the test's temporary folder, ending in "/".
std::string NewFolder(const std::string& Name) {
  const std::string d = httest::TempDir() + Name + "/";
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}
String U(const std::string& S) { return ht::Utf8ToString(S); }

TEST(DataFolder, ArgumentThenEnvironmentThenDocuments) {
  struct Case {
    std::vector<String> Args;
    const char16_t* Env;
    const char* Want;
  } cases[] = {
      {{u"--data-dir", u"/d/x"}, u"/e", "/d/x/"},
      {{u"--data-dir=/d/y/"}, u"/e", "/d/y/"},
      {{u"--other"}, u"/e/q", "/e/q/"},
      {{u"--data-dir"}, u"", "/home/u/Documents/Quorvine/"},
      {{}, u"", "/home/u/Documents/Quorvine/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(ChooseDataFolder(c.Args, c.Env, u"/home/u/Documents")), c.Want);
}

TEST(DataFolder, AssetsCopiedWhenMissingNeverOverwritten) {
  const std::string assets = NewFolder("assets"), root = NewFolder("root") + "Quorvine/";
  httest::TempFile("assets/no-image.svg", "<svg/>");
  httest::TempFile("assets/commands.txt", "new");
  PrepareDataFolder(U(root), U(assets));
  for (const char* d : {"templates", "images/wb", "images/ozon"}) EXPECT_TRUE(fs::is_directory(root + d)) << d;
  EXPECT_EQ(httest::ReadFile(root + "images/no-image.svg"), "<svg/>");
  httest::TempFile("root/Quorvine/commands.txt", "mine");
  PrepareDataFolder(U(root), U(assets));
  EXPECT_EQ(httest::ReadFile(root + "commands.txt"), "mine");
  EXPECT_TRUE(fs::is_empty(root + "templates"));
}

TEST(ConfigFile, MissingStartsEmpty) {
  const std::string root = NewFolder("missing");
  TConfigLoad l = LoadConfig(U(root), u"20260101-000000");
  EXPECT_FALSE(l.Existed);
  EXPECT_TRUE(l.Error.empty());
  EXPECT_EQ(U8(l.Config->Code()), "<config/>");
}

TEST(ConfigFile, UnparsableFileIsKeptBesideAndReported) {
  const std::string root = NewFolder("bad");
  // No element at all, another root, an empty file.
  for (const char* bad : {"not xml at all", "<other><wb/></other>", "\xEF\xBB\xBF"}) {
    SCOPED_TRACE(bad);
    fs::remove_all(root);
    fs::create_directories(root);
    httest::TempFile("bad/config.xml", bad);
    TConfigLoad l = LoadConfig(U(root), u"20260101-120000");
    EXPECT_FALSE(l.Existed);
    EXPECT_FALSE(l.Error.empty());
    EXPECT_EQ(U8(l.Config->Code()), "<config/>");
    EXPECT_EQ(U8(l.BadFile), root + "config.xml.bad-20260101-120000");
    EXPECT_EQ(httest::ReadFile(root + "config.xml.bad-20260101-120000"), bad);
    EXPECT_FALSE(fs::exists(root + "config.xml"));
    // A second bad file in the same second does not replace the first.
    httest::TempFile("bad/config.xml", bad);
    EXPECT_EQ(U8(LoadConfig(U(root), u"20260101-120000").BadFile),
              root + "config.xml.bad-20260101-120000-2");
  }
}

// A file cut short (a copy or a disk that stopped) parses as far as it goes: it
// is set aside like one that does not parse, never read as half a configuration
// that the next save would write back.
TEST(ConfigFile, AFileCutShortIsKeptBesideAndReported) {
  const std::string root = NewFolder("cut");
  const std::string whole =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<config printer=\"XPrinter\"><wb/><ozon/><wb:goods><label name=\"A\" barcode=\"1\"/>"
      "<label name=\"B\" barcode=\"2\">text</label></wb:goods><ozon:goods><label name=\"C\"/>"
      "</ozon:goods><pallet palletx=\"120\"/></config>\r\n";
  const size_t inLabel = whole.find("barcode=\"2\"") + 4, afterLabel = whole.find("</wb:goods>"),
               inText = whole.find("text") + 2, inEnd = whole.rfind("</config>") + 5;
  for (const size_t cut : {inLabel, afterLabel, inText, whole.find("<pallet"), inEnd}) {
    SCOPED_TRACE(cut);
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string bytes = whole.substr(0, cut);
    httest::TempFile("cut/config.xml", bytes);
    TConfigLoad l = LoadConfig(U(root), u"20260101-120000");
    EXPECT_FALSE(l.Existed);
    EXPECT_NE(U8(l.Error).find("ends before the element"), std::string::npos) << U8(l.Error);
    EXPECT_EQ(U8(l.Config->Code()), "<config/>");
    EXPECT_EQ(httest::ReadFile(root + "config.xml.bad-20260101-120000"), bytes);
    EXPECT_FALSE(fs::exists(root + "config.xml"));
  }
  // The whole file, and one whose root closes itself, load.
  for (const std::string& ok : {whole, std::string("<config printer=\"x\"/>")}) {
    fs::remove_all(root);
    fs::create_directories(root);
    httest::TempFile("cut/config.xml", ok);
    TConfigLoad l = LoadConfig(U(root), u"20260101-120000");
    EXPECT_TRUE(l.Existed) << U8(l.Error);
    EXPECT_TRUE(l.Error.empty());
    EXPECT_EQ(U8(l.Config->GetAttribute(u"printer")).size() > 0, true);
  }
}

// A new data file is written aside and renamed into place, so a program stopped
// during its first save never leaves an empty file under the real name; a part
// such a program left (readable by others, half written) is taken over.
TEST(ConfigFile, ANewFileAppearsOnlyWhole) {
  const std::string root = NewFolder("part");
  {
    std::ofstream(root + ".supply.xml.new") << "<supp";
  }
  ::chmod((root + ".supply.xml.new").c_str(), 0644);
  auto n = THtXMLNode::Create(u"<supply box=\"1\"/>");
  WriteDataFile(*n, U(root), u"supply.xml");
  struct stat st {};
  ASSERT_EQ(::stat((root + "supply.xml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(fs::exists(root + ".supply.xml.new"));
  EXPECT_TRUE(U8(ReadDataFile(U(root), u"supply.xml", u"supply")->Code()).ends_with(U8(n->Code())));
  size_t files = 0;
  for (auto& e : fs::directory_iterator(root)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);
}

TEST(ConfigFile, WrittenOwnerOnlyWithMarkAndReadBack) {
  const std::string root = NewFolder("write");
  auto c = THtXMLNode::Create(u"<config printer=\"XPrinter\"><wb/></config>");
  c->GetCreateNode(u"wb:goods")->Add(u"label")->SetAttr(u"name", u"Футболка <синяя> & \"x\"");
  WriteConfig(*c, U(root));
  const std::string bytes = httest::ReadFile(root + "config.xml");
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  struct stat st {};
  ASSERT_EQ(::stat((root + "config.xml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  TConfigLoad l = LoadConfig(U(root), u"x");
  EXPECT_TRUE(l.Existed);
  EXPECT_TRUE(U8(l.Config->Code()).ends_with(U8(c->Code()))) << U8(l.Config->Code());
  // A mode the user chose stays.
  ::chmod((root + "config.xml").c_str(), 0640);
  WriteConfig(*c, U(root));
  ASSERT_EQ(::stat((root + "config.xml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Nothing but config.xml is left (no temporary file).
  size_t n = 0;
  for (auto& e : fs::directory_iterator(root)) n += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(n, 1u);
}

TEST(ConfigFile, Marketplace) {
  struct Case {
    const char16_t* Xml;
    const char* Want;
    const char* After;
  } cases[] = {
      {u"<config/>", "wb", "<config><wb/><ozon/></config>"},
      {u"<config><ozon><x/></ozon></config>", "ozon", "<config><ozon><x/></ozon><wb/></config>"},
      {u"<config><wb><x/></wb><ozon><x/></ozon></config>", "wb", nullptr},
      {u"<config><wb:goods><label/></wb:goods></config>", "wb", nullptr},
  };
  for (const Case& c : cases) {
    auto x = THtXMLNode::Create(c.Xml);
    EXPECT_EQ(U8(ChooseMarketplace(*x)), c.Want) << U8(c.Xml);
    if (c.After) {
      EXPECT_EQ(U8(x->Code()), c.After);
    }
  }
}

TEST(ConfigFile, PalletValuesAreIntegers) {
  auto c = THtXMLNode::Create(u"<config/>");
  std::array<double, 9> v = {126.4, 180, 86, 60.5, 40, 40, 41.5, 30, 29.6};
  WritePallet(*c, v);
  EXPECT_EQ(U8(c->Code()),
            "<config><pallet box2x=\"42\" box2y=\"30\" box2z=\"30\" boxx=\"60\" boxy=\"40\" "
            "boxz=\"40\" palletx=\"126\" pallety=\"180\" palletz=\"86\"/></config>");
  auto r = THtXMLNode::Create(u"<config><pallet palletx=\"7\" pallety=\"x\" palletz=\"1.5\"/></config>");
  std::array<double, 9> w = {1, 2.6, 3.4, 4, 5, 6, 7, 8, 9};
  ReadPallet(*r, w);
  EXPECT_EQ(w[0], 7);
  EXPECT_EQ(w[1], 3);  // not an integer: the box keeps its value, rounded
  EXPECT_EQ(w[2], 3);
  EXPECT_EQ(w[8], 9);
}

TEST(Templates, XmlFilesAnyCaseSortedByName) {
  const std::string d = NewFolder("tpl");
  for (const char* f : {"b.xml", "A.XML", "c.Xml", "note.txt", "x.xml.bak", ".xml"}) httest::TempFile(std::string("tpl/") + f, "x");
  fs::create_directories(d + "dir.xml");
  std::string got;
  for (const String& n : ListTemplates(U(d))) got += U8(n) + ",";
  EXPECT_EQ(got, "A,b,c,");
  // Each listed name finds its file again, whatever the case of its extension.
  EXPECT_EQ(U8(TemplateFile(U(d), u"A")), d + "A.XML");
  EXPECT_EQ(U8(TemplateFile(U(d), u"c")), d + "c.Xml");
  EXPECT_EQ(U8(TemplateFile(U(d), u"b")), d + "b.xml");
  EXPECT_EQ(U8(TemplateFile(U(d), u"none")), d + "none.xml");
  EXPECT_TRUE(ListTemplates(U(d + "none")).empty());
}

TEST(Pictures, FilesBeneathTheFolderElseThePlaceholder) {
  const std::string root = NewFolder("pics");
  fs::create_directories(root + "images/wb");
  httest::TempFile("pics/images/wb/1.jpg", "JPEG1");
  httest::TempFile("pics/images/no-image.svg", "<svg/>");
  httest::TempFile("outside.jpg", "SECRET");
  fs::create_symlink(httest::TempDir() + "outside.jpg", root + "images/wb/link.jpg");
  struct Case {
    const char16_t* Url;
    const char* Want;
  } cases[] = {
      {u"images/wb/1.jpg", "JPEG1"},
      {u"images\\wb\\1.jpg", "JPEG1"},
      {u"images/wb/2.jpg", "<svg/>"},
      {u"../outside.jpg", "<svg/>"},
      {u"images/../../outside.jpg", "<svg/>"},
      {u"images/wb/link.jpg", "<svg/>"},
      {u"/etc/passwd", "<svg/>"},
      {u"images/wb", "<svg/>"},
      {u"", "<svg/>"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadPicture(U(root), c.Url), c.Want) << U8(c.Url);
  fs::remove(root + "images/no-image.svg");
  EXPECT_THROW(LoadPicture(U(root), u"images/wb/2.jpg"), ht::EFOpenError);
}

TEST(Links, OnlyWebAndMail) {
  const std::pair<const char16_t*, bool> cases[] = {
      {u"https://seller.wildberries.ru/", true}, {u"HTTP://x.ru", true},
      {u"mailto:a@b.ru", true},                  {u"file:///etc/passwd", false},
      {u"javascript:alert(1)", false},           {u"/usr/bin/xterm", false},
      {u"https://", false},                      {u"", false}};
  for (auto [url, ok] : cases) EXPECT_EQ(LinkAllowed(url), ok) << U8(url);
}

TEST(Labels, OrientationReadsAsZeroUnlessOne) {
  const std::pair<const char16_t*, int> cases[] = {{u"1", 1}, {u"0", 0}, {u"", 0},
                                                   {u"x", 0}, {u"2", 0}, {u" 1", 0}};
  for (auto [v, want] : cases) EXPECT_EQ(LabelOrientation(v), want) << U8(v);
}

TEST(LabelPreview, TemplateSize) {
  struct Case {
    const char16_t* Tpl;
    bool Found;
    int W, H;
  } cases[] = {
      {u"<div id=\"main\" printwidth=\"58\" printheight=\"30\"></div>", true, 58, 30},
      {u"<p><span id=\"main\" printwidth=\"x\"></span></p>", true, 50, 40},
      {u"<div id=\"other\" printwidth=\"58\"></div>", false, 7, 9},
      {u"<div><b id=\"main\" printwidth=\"70\" printheight=\"5.5\"/></div><i id=\"main\" printwidth=\"1\"/>", true, 70, 40},
  };
  for (const Case& c : cases) {
    int32_t w = 7, h = 9;
    EXPECT_EQ(TemplateLabelSize(c.Tpl, w, h), c.Found) << U8(c.Tpl);
    EXPECT_EQ(w, c.W);
    EXPECT_EQ(h, c.H);
  }
}

std::map<std::string, std::string> Context(const TLabelFields& F) {
  THtXMLNode ctx(u"<context/>");
  FillLabelContext(ctx, F);
  std::map<std::string, std::string> r;
  for (const char* a : {"width", "height", "barcode", "name", "vendorcode", "color", "text", "size"})
    if (ctx.HasAttribute(ht::Utf8ToString(a))) r[a] = U8(ctx.GetAttribute(ht::Utf8ToString(a)));
  return r;
}

TEST(LabelPreview, ContextOfTheFields) {
  TLabelFields f;
  f.Name = u" Футболка ";
  f.Barcode = u" 4600000000008 ";
  f.VendorCode = u" A1 ";
  f.Color = u"синий ";
  f.Size = u" 42 ";
  f.Width = 58;
  f.Height = 40;
  f.Selected = true;
  auto c = Context(f);
  EXPECT_EQ(c["width"], "189px");  // Round(58 * 96 / 25.4) = 219, less 30
  EXPECT_EQ(c["height"], "131px");  // 151 less 20
  EXPECT_EQ(c["barcode"], "4600000000008");
  EXPECT_EQ(c["name"], "Футболка");
  EXPECT_EQ(c["vendorcode"], "A1");
  EXPECT_EQ(c["color"], "синий");
  EXPECT_EQ(c["size"], " 42 ");
  EXPECT_EQ(c.count("text"), 0u);

  f.Orientation = 1;  // vertical: the sizes change places
  c = Context(f);
  EXPECT_EQ(c["width"], "121px");
  EXPECT_EQ(c["height"], "199px");

  f.EditorBlank = false;  // free text: text, and no name, article or colour
  f.EditorHtml = u"<p>Состав: хлопок</p>";
  c = Context(f);
  EXPECT_EQ(c["text"], "<p>Состав: хлопок</p>");
  EXPECT_EQ(c.count("name") + c.count("vendorcode") + c.count("color"), 0u);

  f.Selected = false;
  c = Context(f);
  EXPECT_EQ(c["name"], "Товар не выбран");
}

TEST(LabelPreview, RenderedWithTheBarcode) {
  TLabelFields f;
  f.Barcode = u"4600000000008";
  f.Name = u"Футболка";
  f.Selected = true;
  const std::string html = U8(RenderLabelHtml(
      u"<div id=\"main\" style=\"width:{{width}}\"><barcode code=\"{{barcode}}\" type=\"auto\"/>"
      u"<p>{{name}}</p></div>",
      f));
  EXPECT_NE(html.find("<svg"), std::string::npos) << html;
  EXPECT_NE(html.find("<p>Футболка</p>"), std::string::npos) << html;
  EXPECT_NE(html.find("width:159px"), std::string::npos) << html;
}

// A keyring of the tests: a map, or one that fails every write.
struct TMapStore : TKeyStore {
  bool Up = true, FailWrites = false;
  std::map<String, String> Entries;
  bool Available() override { return Up; }
  bool Read(StringView N, String& V) override {
    auto i = Entries.find(String(N));
    if (i == Entries.end()) return false;
    V = i->second;
    return true;
  }
  bool Write(StringView N, StringView V) override {
    if (FailWrites) return false;
    Entries[String(N)] = String(V);
    return true;
  }
};

TEST(Keys, OldValuesMoveIntoTheKeyring) {
  TMapStore store;
  auto c = THtXMLNode::Create(u"<config wb:key=\"WBSECRET\" ozon:key=\" OZ \r\n\" ozon:seller=\"7\"/>");
  TApiKeys k = RestoreKeys(*c, &store);
  EXPECT_EQ(U8(k.WB), "WBSECRET");
  EXPECT_EQ(U8(k.Ozon), "OZ");
  EXPECT_EQ(U8(c->Code()), "<config ozon:seller=\"7\"/>");
  EXPECT_EQ(U8(store.Entries[u"wb:key"]), "WBSECRET");
  // The next start reads them from the keyring.
  k = RestoreKeys(*c, &store);
  EXPECT_EQ(U8(k.WB), "WBSECRET");
  StoreKeys(*c, &store, {u"NEW", u" OZ2 \n"});
  EXPECT_EQ(U8(c->Code()), "<config ozon:seller=\"7\"/>");
  EXPECT_EQ(U8(store.Entries[u"ozon:key"]), "OZ2");
}

TEST(Keys, WithoutAKeyringTheyStayInTheFile) {
  TMapStore store;
  store.Up = false;
  auto c = THtXMLNode::Create(u"<config/>");
  StoreKeys(*c, &store, {u"W", u"O\n"});
  EXPECT_EQ(U8(c->Code()), "<config ozon:key=\"O\" wb:key=\"W\"/>");
  StoreKeys(*c, nullptr, {u"W2", u"O2"});
  EXPECT_EQ(U8(RestoreKeys(*c, nullptr).WB), "W2");
  // A keyring that fails a write keeps the key in the file: nothing is lost.
  TMapStore failing;
  failing.FailWrites = true;
  StoreKeys(*c, &failing, {u"W3", u""});
  EXPECT_EQ(U8(c->GetAttribute(u"wb:key")), "W3");
}

}  // namespace

namespace {

TEST(LabelHtmlCommand, PrintsThePreviewHtml) {
  const std::string fields = httest::TempFile(
      "fields.json", "{\"name\":\"Футболка\",\"barcode\":\"4600000000008\",\"size\":\"42\"}");
  const std::string tpl = std::string(HT_EXAMPLES) + "/templates/label-58x40.xml";
  const std::string html = httest::RunCommand(httest::Htcli("label-html '" + tpl + "' '" + fields + "'"));
  EXPECT_NE(html.find("width:189px;height:131px"), std::string::npos) << html;  // 58 x 40 mm
  EXPECT_NE(html.find("<svg"), std::string::npos) << html;
  EXPECT_NE(html.find("<b>Футболка</b>"), std::string::npos) << html;
  EXPECT_NE(html.find("<b>42</b>"), std::string::npos) << html;
  const std::string text = httest::TempFile(
      "fields-text.json", "{\"name\":\"Футболка\",\"text\":\"<p>Состав</p>\",\"orientation\":1}");
  const std::string vertical = httest::RunCommand(httest::Htcli("label-html '" + tpl + "' '" + text + "'"));
  EXPECT_NE(vertical.find("width:121px;height:199px"), std::string::npos) << vertical;
  EXPECT_NE(vertical.find("<p>Состав</p>"), std::string::npos) << vertical;
  EXPECT_EQ(vertical.find("Футболка"), std::string::npos) << vertical;
  // --page: the @page style comes after the document type declaration (before it,
  // every reader takes the page in quirks mode).
  const std::string page =
      httest::RunCommand(httest::Htcli("label-html '" + tpl + "' '" + fields + "' --page"));
  EXPECT_EQ(page.rfind("<!DOCTYPE html><style>@page {size: 58mm 40mm;", 0), 0u) << page.substr(0, 200);
}

// The sample template prints a label of ordinary goods onto its 58 x 40 paper, either
// way up: its box is as tall as the page between the margins (which are rounded to
// whole pixels), and that is no overflow.
TEST(LabelPrintCommand, TheSampleTemplatePrintsOrdinaryGoods) {
  const std::string tpl = std::string(HT_EXAMPLES) + "/templates/label-58x40.xml";
  for (const char* orientation : {"0", "1"}) {
    SCOPED_TRACE(orientation);
    const std::string fields = httest::TempFile(
        std::string("print-") + orientation + ".json",
        std::string("{\"name\":\"Носки белые\",\"barcode\":\"2000000012346\",\"vendorcode\":\"N-1\","
                    "\"color\":\"белый\",\"size\":\"M\",\"orientation\":") + orientation + "}");
    const std::string pdf = httest::TempDir() + "sample-" + orientation + ".pdf";
    int status = 0;
    const std::string out = httest::RunCommand(
        httest::Htcli("label-print '" + tpl + "' '" + fields + "' '" + pdf + "'") + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("overflow no"), std::string::npos) << out;
    EXPECT_NE(out.find("printed yes"), std::string::npos) << out;
  }
}

}  // namespace

namespace {

// htcli commands that start Qt print nothing of Qt's on a machine without a
// login session: the driver gives Qt a private runtime folder (under $TMPDIR)
// when XDG_RUNTIME_DIR is not set, and leaves a set one alone.
TEST(HtcliStartUp, QtStartsQuietlyWithoutARuntimeFolder) {
  const std::string tmp = NewFolder("runtime");
  // Under the leak checker its own summary of suppressed leaks would be on stderr.
  const std::string quietLeaks = "LSAN_OPTIONS=\"$LSAN_OPTIONS:print_suppressions=0\" ";
  const std::string page = httest::TempFile("runtime/page.html", "<p>x</p>");
  const std::string goods = httest::TempFile("runtime/goods.xml", "<goods><label name=\"a\"/></goods>");
  const std::string item = httest::TempFile("runtime/item.html", "<div class=\"item\">{{name}}</div>");
  // A Qt GUI application and a widget application.
  for (const std::string& command :
       {"label-png '" + page + "' 100 '" + tmp + "out.png'",
        "listview '" + goods + "' '" + item + "' '" + tmp + "list.png'"}) {
    SCOPED_TRACE(command);
    int status = -1;
    const std::string err = httest::RunCommand(
        "env -u XDG_RUNTIME_DIR TMPDIR='" + tmp + "' " + quietLeaks + httest::Htcli(command) +
            " 2>&1 >/dev/null",
        &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
  }
  struct stat st {};
  const std::string dir = tmp + "htcli-runtime-" + std::to_string(::getuid());
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A runtime folder of the session's stays the one Qt is given.
  const std::string own = tmp + "session/";
  fs::create_directories(own);
  ::chmod(own.c_str(), 0700);
  fs::remove_all(dir);
  int status = -1;
  const std::string err = httest::RunCommand(
      "env XDG_RUNTIME_DIR='" + own + "' TMPDIR='" + tmp + "' " + quietLeaks +
          httest::Htcli("label-png '" + page + "' 100 '" + tmp + "out.png' 2>&1 >/dev/null"),
      &status);
  EXPECT_EQ(err, "");
  EXPECT_FALSE(fs::exists(dir));
}

}  // namespace
