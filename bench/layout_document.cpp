// Layout document throughput: a page parsed into a document (declarations,
// normalisation, style elements) and styled (cascade, structural pseudo-classes,
// the element's own style steps), on the test canvas. Two inputs: a goods list of
// about 1 MB with a style sheet, and 10,000 list items. The peer: litehtml
// building its document (parse and style, no layout) from the same page, with
// a container that measures nothing and draws nothing.
#include <benchmark/benchmark.h>
#include <litehtml.h>

#include <memory>
#include <string>

#include "canvas/test_canvas.h"
#include "core/base/string.h"
#include "layout/element.h"
#include "layout/engine_config.h"

namespace {

using namespace ht;

String GoodsPage(size_t Bytes) {
  std::string s =
      "<!DOCTYPE html><html lang=\"ru\"><head><title>Товары</title><style>.card{border:1px "
      "solid #ccc;float:left}.card:first-child{margin:0}.name{font-weight:bold}.price "
      "b{color:red}ul li:last-child{position:relative;z-index:2}</style></head><body><div "
      "id=\"goods\">\n";
  for (int i = 0; s.size() < Bytes; ++i) {
    const std::string n = std::to_string(i);
    s += "<div class=\"card\" id=\"c" + n + "\"><div class=\"name\">Футболка №" + n +
         "</div><div class=\"price\"><b>" + std::to_string(500 + i % 1000) +
         "</b> ₽</div><ul><li>Артикул " + n +
         "</li><li>Склад <a href=\"#s\">Коледино</a></li>"
         "</ul></div>\n";
  }
  s += "</div></body></html>";
  return Utf8ToString(s);
}

String ListItems(int Count) {
  std::string s =
      "<!DOCTYPE html><html><head><style>li{padding:2px}li:nth-child(2n){color:"
      "gray}</style></head><body><ul>";
  for (int i = 0; i < Count; ++i) s += "<li class=\"item\">Item " + std::to_string(i) + "</li>";
  s += "</ul></body></html>";
  return Utf8ToString(s);
}

THtEngineConfig& Config() {
  static THtEngineConfig* c = [] {
    auto* r = new THtEngineConfig(std::make_unique<THtHeadlessBinding>());
    r->Start();
    return r;
  }();
  return *c;
}

void Run(benchmark::State& State, const String& Page) {
  for (auto _ : State) {
    THtDocument doc(&TestCanvasClass(), false, &Config());
    doc.Parse(Page);
    benchmark::DoNotOptimize(doc.Body());
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(StringToUtf8(Page).size()));
}

void BM_ParseAndStyleGoodsPage(benchmark::State& State) {
  static const String page = GoodsPage(1 << 20);
  Run(State, page);
}
BENCHMARK(BM_ParseAndStyleGoodsPage)->Unit(benchmark::kMillisecond);

void BM_ParseAndStyleListItems(benchmark::State& State) {
  static const String page = ListItems(10000);
  Run(State, page);
}
BENCHMARK(BM_ParseAndStyleListItems)->Unit(benchmark::kMillisecond);

// A second style pass over an unchanged tree.
void BM_RestyleListItems(benchmark::State& State) {
  static const String page = ListItems(10000);
  THtDocument doc(&TestCanvasClass(), false, &Config());
  doc.Parse(page);
  for (auto _ : State) benchmark::DoNotOptimize(doc.CalcStyle());
}
BENCHMARK(BM_RestyleListItems)->Unit(benchmark::kMillisecond);

// --- the peer

class TNullContainer : public litehtml::document_container {
 public:
  litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int, litehtml::font_style,
                                 unsigned int, litehtml::font_metrics* fm) override {
    fm->ascent = size * 3 / 4;
    fm->descent = size / 4;
    fm->height = size;
    fm->x_height = size / 2;
    fm->draw_spaces = false;
    return 1;
  }
  void delete_font(litehtml::uint_ptr) override {}
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr) override {
    return int(std::char_traits<char>::length(text)) * 8;
  }
  void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr,
                 litehtml::web_color, const litehtml::position&) override {}
  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  int get_default_font_size() const override { return 16; }
  const litehtml::tchar_t* get_default_font_name() const override { return "Times New Roman"; }
  void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
  void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
  void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*,
                      litehtml::size& sz) override {
    sz.width = 0;
    sz.height = 0;
  }
  void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override {}
  void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&,
                    bool) override {}
  void set_caption(const litehtml::tchar_t*) override {}
  void set_base_url(const litehtml::tchar_t*) override {}
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
  void set_cursor(const litehtml::tchar_t*) override {}
  void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
  void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
  void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
  void del_clip() override {}
  void get_client_rect(litehtml::position& client) const override {
    client = litehtml::position(0, 0, 800, 600);
  }
  std::shared_ptr<litehtml::element> create_element(
      const litehtml::tchar_t*, const litehtml::string_map&,
      const std::shared_ptr<litehtml::document>&) override {
    return nullptr;
  }
  void get_media_features(litehtml::media_features& m) const override {
    m.type = litehtml::media_type_screen;
    m.width = m.device_width = 800;
    m.height = m.device_height = 600;
    m.color = 8;
    m.resolution = 96;
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "ru";
    culture = "";
  }
};

// The display rules of the common tags, as a user-agent sheet for the peer.
const char* kPeerMasterCss =
    "html,body,div,p,ul,ol,li,h1,h2,h3,table,form,header,footer,section{display:block}"
    "li{display:list-item}head,style,script,title,meta,link{display:none}"
    "b,strong{font-weight:bold}body{margin:8px}p,ul{margin:1em 0}ul{padding-left:40px}"
    "a{color:#00e;text-decoration:underline}";

void RunPeer(benchmark::State& State, const String& Page) {
  const std::string html = StringToUtf8(Page);
  TNullContainer container;
  litehtml::context ctx;
  ctx.load_master_stylesheet(kPeerMasterCss);
  for (auto _ : State) {
    litehtml::document::ptr doc =
        litehtml::document::createFromUTF8(html.c_str(), &container, &ctx);
    benchmark::DoNotOptimize(doc.get());
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(html.size()));
}

void BM_PeerLitehtmlGoodsPage(benchmark::State& State) {
  static const String page = GoodsPage(1 << 20);
  RunPeer(State, page);
}
BENCHMARK(BM_PeerLitehtmlGoodsPage)->Unit(benchmark::kMillisecond);

void BM_PeerLitehtmlListItems(benchmark::State& State) {
  static const String page = ListItems(10000);
  RunPeer(State, page);
}
BENCHMARK(BM_PeerLitehtmlListItems)->Unit(benchmark::kMillisecond);

}  // namespace
