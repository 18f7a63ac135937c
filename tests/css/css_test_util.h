// Shared pieces of the CSS tests: the engine started once for the whole program,
// and a test element standing in for the layout engine's element (viewport,
// pixel scale and font size set by the test).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/base/string.h"
#include "css/cascade.h"
#include "css/css_engine.h"
#include "css/element_style.h"
#include "css/styled_node.h"

namespace csstest {

class TTestStyle : public ht::TBaseElementStyle {
 public:
  float FontSizePx = 16;
  ht::TMeasure FontSize() const override {
    ht::TMeasure m;
    m.Init(const_cast<TTestStyle*>(this));
    m.SetPx(FontSizePx);
    return m;
  }
};

class TTestElement : public ht::TStyledHTMLNode {
 public:
  ht::TRectF Viewport{0, 0, 1000, 500};
  float Scale = 1;
  const ht::TRectF* ViewportRect() const override { return &Viewport; }
  float PixelScale() const override { return Scale; }
  std::unique_ptr<ht::TBaseElementStyle> NewStyleObject() const override {
    return std::make_unique<TTestStyle>();
  }
  TTestStyle* TestStyle() const { return static_cast<TTestStyle*>(BaseStyle()); }
};

// A parsed tree styled by the cascade, its elements found by id: with the built-in
// sheet only, or with an author sheet Css read for a screen 800 px wide.
struct TStyledTree {
  ht::TStyledHTMLNode Root;
  ht::TCSSStyleSheet Sheet;
  explicit TStyledTree(ht::StringView Html) {
    Root.Parse(ht::String(Html));
    ht::CalcTreeStyles(&Root, nullptr);
  }
  TStyledTree(ht::StringView Html, ht::StringView Css) {
    Root.Parse(ht::String(Html));
    Sheet.Parse(Css);
    Sheet.TestMediaSets(ht::TCSSMedia::cmScreen, 800, 0);
    ht::CalcTreeStyles(&Root, &Sheet);
  }
  ht::TStyledHTMLNode* E(ht::StringView Id) {
    for (ht::THtNode* n = Root.NextNode(); n; n = n->NextNode())
      if (n->GetAttribute(u"id") == Id) return static_cast<ht::TStyledHTMLNode*>(n);
    return nullptr;
  }
  ht::TBaseElementStyle& S(ht::StringView Id) { return *E(Id)->BaseStyle(); }
};

}  // namespace csstest
