// A document panel without widgets: it builds its document from the HTML and
// the style sheet it is given and lays it out at its viewport's width, and it
// records the scroll target, the repaints and the window closings asked of it.
// Paint draws the view as a panel's paint does (hit tests find what it drew).
#pragma once

#include <memory>

#include "canvas/drawing_objects.h"
#include "controls/panel/document_panel.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"

namespace httest {

class TFakeDocumentPanel : public ht::THtDocumentPanel {
 public:
  TFakeDocumentPanel(ht::THtEngineConfig& Config, int32_t W, int32_t H, ht::StringView Styles)
      : FConfig(Config), FW(W), FH(H), FStyles(Styles) {}

  ht::THtDocument* Doc() const override { return FDoc.get(); }
  void SetHTML(ht::StringView Text) override {
    FDoc.reset();  // the old document goes before the new one is made, as in a panel
    FDoc = std::make_unique<ht::THtDocument>(FConfig.DefaultCanvasClass(), false, &FConfig);
    FDoc->OnGetImageObject = [this](ht::THtDocument* S, ht::StringView U, ht::TElement* E) {
      return OnGetImageObject ? OnGetImageObject(S, U, E) : nullptr;
    };
    if (!FStyles.empty()) FDoc->ParseStyles(FStyles);
    FDoc->ClientWidth = FW;
    FDoc->Surface().SetScaleFactor(FScale);
    FDoc->Parse(ht::String(Text));
    Layout();
  }
  void SetTargetPosition(float X, float Y) override {
    FTargetX = X;
    FTargetY = Y;
  }
  float ContentScale() const override { return FScale; }
  void SetContentScale(float Value) override {
    FScale = Value;
    Layout();
  }
  ht::TSize ViewportSize() const override { return {FW, FH}; }
  int32_t DPI() const override { return Dpi; }
  void Invalidate() override { ++Repaints; }
  void CloseWindow() override { ++Closes; }

  // The view drawn into a bitmap of the configuration's canvas class.
  std::unique_ptr<ht::THtBitmap> Paint() {
    if (!FDoc) return nullptr;
    return FDoc->AsBitmap(ht::TRect{0, 0, FW, FH}, ht::TRect{0, 0, FW, FH}, FScale);
  }

  float TargetXOffset() const { return FTargetX; }
  float TargetYOffset() const { return FTargetY; }
  int32_t Dpi = 96;
  int32_t Repaints = 0, Closes = 0;

 private:
  void Layout() {
    if (!FDoc) return;
    FDoc->Surface().SetScaleFactor(FScale);
    FDoc->ResetCache();
    FDoc->CalcSize(ht::TRect{0, 0, FW, FH});
  }

  ht::THtEngineConfig& FConfig;
  int32_t FW, FH;
  ht::String FStyles;
  std::unique_ptr<ht::THtDocument> FDoc;
  float FScale = 1.0f;
  float FTargetX = 0, FTargetY = 0;
};

}  // namespace httest
