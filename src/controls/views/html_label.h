// THtLabel: a small label whose Text is HTML. It keeps one document built from
// its text, sizes itself to the document with AutoSize, paints only the
// document (transparent, no scrolling), forwards the pointer to it so that links
// and hover styles work, and reports clicks on links (OnUrlClick).
//
// Align tells how the parent places the label: Top, Bottom, MostTop and
// MostBottom give it the parent's width (a layout of the parent sets it), so an
// auto-sized label then only grows in height; otherwise an auto-sized label
// takes the width of its widest unbreakable content.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "controls/panel/panel.h"

namespace ht {

enum class TAlignLayout : uint8_t { alNone, alTop, alBottom, alMostTop, alMostBottom, alClient };

class THtLabel : public QWidget {
 public:
  using TElementNotifyEvent = std::function<void(TElement* Sender)>;

  explicit THtLabel(QWidget* Parent = nullptr, THtEngineConfig* Config = nullptr);
  ~THtLabel() override;

  const String& Text() const { return FText; }
  void SetText(StringView Value);
  THtStrings& Styles() { return fStyles; }
  void SetStyles(StringView Text) { fStyles.SetText(Text); }
  bool AutoSize = false;
  bool WordWrap = true;
  TAlignLayout Align = TAlignLayout::alNone;
  void SetAlign(TAlignLayout Value);

  TElementNotifyEvent OnUrlClick, OnURLEnter, OnURLExit;
  const TGetUrlEvent& OnGetURL() const { return fOnGetURL; }
  virtual void SetOnGetURL(TGetUrlEvent Value);

  THtDocument* Doc() const { return FDoc.get(); }
  // Lays the document out again and sizes the label (the framework's resize).
  void Resize();

 protected:
  virtual void CreateDocument();
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void leaveEvent(QEvent* Event) override;

 private:
  void StylesChanged();
  bool ParentGivesWidth() const;

  THtEngineConfig* FConfig;
  String FText;
  String LastCaption;
  TGetUrlEvent fOnGetURL;
  THtStrings fStyles;
  std::unique_ptr<THtDocument> FDoc;
  bool FInResize = false;
};

}  // namespace ht
