// litehtml as a peer of the layout benchmarks: a document container that
// measures text with fixed synthetic metrics and draws nothing, and a small
// user-agent sheet with the display rules of the common tags.
#pragma once

#include <litehtml.h>

#include <memory>
#include <string>

namespace htbench {

class TLitehtmlNullContainer : public litehtml::document_container {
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
  // 8 px a character (the test canvas's advance at 16 px), whatever its UTF-8
  // length: the continuation bytes are not counted.
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr) override {
    int chars = 0;
    for (const char* p = text; *p; ++p) chars += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    return chars * 8;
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

// The display rules of the common tags, as a user-agent sheet for the peer; the
// table tags get the table display values, so the peer lays out tables as tables.
inline const char* kLitehtmlMasterCss =
    "html,body,div,p,ul,ol,li,h1,h2,h3,form,header,footer,section{display:block}"
    "table{display:table;border-spacing:2px}thead{display:table-header-group}"
    "tbody{display:table-row-group}tfoot{display:table-footer-group}tr{display:table-row}"
    "td,th{display:table-cell;vertical-align:inherit}th{font-weight:bold;text-align:center}"
    "thead,tbody,tfoot,tr{vertical-align:middle}col{display:table-column}"
    "colgroup{display:table-column-group}caption{display:table-caption;text-align:center}"
    "li{display:list-item}head,style,script,title,meta,link{display:none}"
    "b,strong{font-weight:bold}body{margin:8px}p,ul{margin:1em 0}ul{padding-left:40px}"
    "a{color:#00e;text-decoration:underline}";

}  // namespace htbench
