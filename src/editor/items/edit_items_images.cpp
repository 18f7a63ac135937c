/*
 * Provides four toolbar buttons that place the current image, and a fifth that opens a dialog to
 * insert an image or change the current one. The placement buttons write through Place to the
 * element's own style, and their UpdateState reads the style back to decide which button is lit.
 * The dialog button works in a fixed order: OnClick creates the form, Prepare fills it from the
 * caret's element, and Apply, once the dialog is accepted, changes the image or adds a picture or
 * a block background. Prepare and Apply both branch on whether the current element is an image.
 */
#include "editor/items/edit_items_images.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "controls/toolbars/dialog_service.h"
#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "core/html/html_encode.h"
#include "core/io/files.h"
#include "core/system/encoded_image.h"
#include "css/css_tokenizer.h"
#include "css/element_style.h"
#include "css/style_sheet.h"
#include "editor/items/add_image_form.h"
#include "editor/items/edit_items_util.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/replaced/image_element.h"

namespace ht {

namespace {

QString Q(StringView S) {
  return QString::fromUtf16(S.data(), qsizetype(S.size()));
}

String H(const QString& S) {
  return String(reinterpret_cast<const char16_t*>(S.utf16()), size_t(S.size()));
}

// The float declared for E itself (its own style), lower case; "" when none.
String DeclaredFloat(TElement* E) {
  if (!E) return {};
  E->SettleSelfStyleSheet();
  if (!E->SelfStyleSheet()) return {};
  // Trimmed and lower-cased so that callers can compare with plain ==: " Left " gives "left".
  return AsciiLower(Trim(CSSTokensText(E->SelfStyleSheet()->ValuebyName(u"float"))));
}

bool ClearIsNone(TElement* E) {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return !s || s->Clear == 0;
}

TDisplayStyle DisplayOf(TElement* E) {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s ? s->Display() : TDisplayStyle::dsInline;
}

// Only S is lowered, so Prefix must be given in lower case.
bool StartsWithNoCase(StringView S, StringView Prefix) {
  return S.size() >= Prefix.size() && AsciiLower(S.substr(0, Prefix.size())) == Prefix;
}

// The icons: a picture with lines of text beside or below it.
constexpr char16_t kSvgHead[] =
    u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"18\" height=\"18\" viewBox=\"0 0 18 18\">";
// This and the next three are only the inside of an icon: they close the svg element but do not
// open it, and RenderButton puts kSvgHead in front. kIconPicture is complete, because its button
// does not go through RenderButton.
constexpr char16_t kIconLeft[] =
    u"<rect x=\"1.5\" y=\"3.5\" width=\"7\" height=\"6\" stroke=\"windowtext\"/><path "
    u"stroke=\"windowtext\" d=\"M10 4h7M10 7h7M10 10h7M1 13h16M1 16h16\"/></svg>";
constexpr char16_t kIconRight[] =
    u"<rect x=\"9.5\" y=\"3.5\" width=\"7\" height=\"6\" stroke=\"windowtext\"/><path "
    u"stroke=\"windowtext\" d=\"M1 4h7M1 7h7M1 10h7M1 13h16M1 16h16\"/></svg>";
constexpr char16_t kIconInline[] =
    u"<rect x=\"5.5\" y=\"5.5\" width=\"7\" height=\"6\" stroke=\"windowtext\"/><path "
    u"stroke=\"windowtext\" d=\"M1 2h16M1 8h3M14 8h3M1 15h16\"/></svg>";
constexpr char16_t kIconClear[] =
    u"<rect x=\"5.5\" y=\"1.5\" width=\"7\" height=\"6\" stroke=\"windowtext\"/><path "
    u"stroke=\"windowtext\" d=\"M1 11h16M1 14h16M1 17h16\"/></svg>";
constexpr char16_t kIconPicture[] =
    u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"18\" height=\"18\" viewBox=\"0 0 18 "
    u"18\"><rect x=\"1.5\" y=\"2.5\" width=\"15\" height=\"13\" stroke=\"windowtext\"/><path "
    u"stroke=\"windowtext\" d=\"M2 14l5-6l4 4l2-2l3 3\"/><circle cx=\"12.5\" cy=\"6\" r=\"1.5\" "
    u"stroke=\"windowtext\"/></svg>";

}  // namespace

String AddImageSource(StringView FileName, StringView Url) {
  if (!FileName.empty()) {
    String name(FileName);
    ReplaceChar(name, u'\\', u'/');
    if (StartsWithNoCase(name, u"file://")) return name;
    return THtmlEditor::FileUrl(name);
  }
  if (StartsWithNoCase(Url, u"http://") || StartsWithNoCase(Url, u"https://")) return String(Url);
  return u"http://" + String(Url);
}

String ImageFormatOf(const TBytes& Bytes) {
  const std::string_view b(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
  // The kind comes from the bytes, not from a file name. The results are the part after image/ in
  // a MIME type, hence svg+xml and x-icon, and an unknown kind gives an empty string.
  switch (SniffImageKind(b)) {
    case THtImageKind::ikPNG:
      return u"png";
    case THtImageKind::ikJPEG:
      return u"jpeg";
    case THtImageKind::ikGIF:
      return u"gif";
    case THtImageKind::ikBMP:
      return u"bmp";
    case THtImageKind::ikSVG:
      return u"svg+xml";
    case THtImageKind::ikICO:
      return u"x-icon";
    case THtImageKind::ikTIFF:
      return u"tiff";
    case THtImageKind::ikUnknown:
      break;
  }
  return {};
}

// ---------------------------------------------------------------------------
// Placement buttons

bool THtEditContextImageItem::IsApplicable(const THtEditorRef& E, bool) {
  if (!E.Is<THtmlEditor>()) return false;
  THtmlEditor* ed = E.As<THtmlEditor>();
  TElement* cur = ed->Current();
  if (!cur || (cur->Tag() != u"img" && cur->Tag() != u"svg")) return false;
  return !ed->Doc() || ed->Doc()->Selection.Empty();
}

String THtEditContextImageItem::RenderButton(StringView AId, StringView Icon) {
  Id = String(AId);
  return u"<div id=\"" + Id + u"\" class=\"ecbutton fade\" style=\"width: 20px\">" +
         String(kSvgHead) + String(Icon) + u"</div>";
}

void THtEditContextImageItem::Place(StringView ClearProp, StringView Css) {
  THtmlEditor* ed = Editor();
  TElement* cur = ed->Current();
  if (!cur || !cur->IsReplacedElement()) return;
  // The align attribute is emptied so that it does not compete with the style written next. The
  // inline and clear buttons pass float as ClearProp, since their display value alone would leave
  // an old float in force; left and right need no clearing, as the new float replaces the old one.
  cur->SetAttribute(u"align", u"");
  if (!ClearProp.empty()) cur->ClearCSS(ClearProp, true);
  cur->AddCSS(Css, true, 0);
  ed->Refresh(true);
}

String THtEditContextImageAlignLeft::Render() {
  return RenderButton(u"imageleft", kIconLeft);
}
void THtEditContextImageAlignLeft::OnClick(TElement*, THtMouseButton, uint32_t) {
  Place(u"", u"float:left");
}
void THtEditContextImageAlignLeft::UpdateState() {
  THtEditContextImageItem::UpdateState();
  TElement* cur = Editor()->Current();
  // An image that has both float left and a clear value lights none of the four buttons: this one
  // needs clear to be none, and the inline and clear ones need the float to be absent.
  SetActive(DeclaredFloat(cur) == u"left" && ClearIsNone(cur));
}

String THtEditContextImageAlignRight::Render() {
  return RenderButton(u"imageright", kIconRight);
}
void THtEditContextImageAlignRight::OnClick(TElement*, THtMouseButton, uint32_t) {
  Place(u"", u"float:right");
}
void THtEditContextImageAlignRight::UpdateState() {
  THtEditContextImageItem::UpdateState();
  TElement* cur = Editor()->Current();
  SetActive(DeclaredFloat(cur) == u"right" && ClearIsNone(cur));
}

String THtEditContextImageAlignInline::Render() {
  return RenderButton(u"imageinline", kIconInline);
}
void THtEditContextImageAlignInline::OnClick(TElement*, THtMouseButton, uint32_t) {
  Place(u"float", u"display: inline");
}
void THtEditContextImageAlignInline::UpdateState() {
  THtEditContextImageItem::UpdateState();
  TElement* cur = Editor()->Current();
  const String f = DeclaredFloat(cur);
  const TDisplayStyle d = DisplayOf(cur);
  // Inline-block counts as inline too, and so does an image without a style object, because
  // DisplayOf falls back to inline.
  SetActive((f.empty() || f == u"none") &&
            (d == TDisplayStyle::dsInline || d == TDisplayStyle::dsInlineBlock));
}

String THtEditContextImageAlignClear::Render() {
  return RenderButton(u"imageclear", kIconClear);
}
void THtEditContextImageAlignClear::OnClick(TElement*, THtMouseButton, uint32_t) {
  Place(u"float", u"display: block");
}
void THtEditContextImageAlignClear::UpdateState() {
  THtEditContextImageItem::UpdateState();
  TElement* cur = Editor()->Current();
  const String f = DeclaredFloat(cur);
  SetActive((f.empty() || f == u"none") && DisplayOf(cur) == TDisplayStyle::dsBlock);
}

// ---------------------------------------------------------------------------
// The image button and its dialog

String THtEditContextAddImage::Render() {
  Id = u"addimage";
  return u"<div id=\"addimage\" class=\"ecbutton fade\" title=\"" +
         HTMLEncodeAttr(Translate(u"Insert image", u"")) + u"\">" + String(kIconPicture) +
         u"</div>";
}

void THtEditContextAddImage::Prepare(TAddImageForm& Form) {
  TElement* cur = Editor()->Current();
  if (!cur) return;
  if (auto* img = dynamic_cast<TImageElement*>(cur)) {
    const String src = img->Url().empty() ? String(img->GetAttribute(u"src")) : img->Url();
    // An embedded picture has no name worth showing, so both fields are locked. With no text in
    // them, Apply leaves src alone and writes only alignment and size.
    if (StartsWithNoCase(src, u"data:")) {
      Form.FileNameEdit->setEnabled(false);
      Form.UrlEdit->setEnabled(false);
      Form.EmbedBox->setChecked(true);
    } else {
      Form.UrlEdit->setText(Q(src));
    }
    const String f = DeclaredFloat(img);
    if (f == u"left") Form.AlignLeft->setChecked(true);
    if (f == u"right") Form.AlignRight->setChecked(true);
    if (const TBaseElementStyle* s = img->BaseStyle()) {
      // An auto size is not shown as a number; Apply in turn takes 0 to mean that the size is left
      // alone.
      if (const TMeasure w = s->Width(); !w.GetAuto())
        Form.WidthEdit->setValue(w.ToPixelsRounded());
      if (const TMeasure h = s->Height(); !h.GetAuto())
        Form.HeightEdit->setValue(h.ToPixelsRounded());
    }
    return;
  }
  Form.ElementCombo->clear();
  // Starts at the nearest block parent and goes up one Parent at a time, stopping before html. An
  // entry's index is thus the number of steps up from that block, which Apply walks again, so the
  // two loops must change together.
  for (TElement* b = static_cast<TElement*>(cur->NearestBlockParent()); b && b->Tag() != u"html";
       b = b->Parent())
    Form.ElementCombo->addItem(Q(b->Tag()));
  if (Form.ElementCombo->count() > 0) Form.ElementCombo->setCurrentIndex(0);
}

void THtEditContextAddImage::Apply(TAddImageForm& Form) {
  THtmlEditor* ed = Editor();
  TElement* cur = ed->Current();
  if (!cur) return;
  const String file = H(Form.FileNameEdit->text());
  const String url = H(Form.UrlEdit->text());
  const String align = Form.AlignLeft->isChecked()    ? String(u"left")
                       : Form.AlignRight->isChecked() ? String(u"right")
                                                      : String();
  // An existing image is changed in place and the method ends here, so the embed and background
  // choices play no part in this branch. With both name fields empty the picture stays as it is.
  if (auto* img = dynamic_cast<TImageElement*>(cur)) {
    img->SetAttribute(u"align", align);
    if (!file.empty())
      img->SetAttribute(u"src", file);
    else if (!url.empty())
      img->SetAttribute(u"src", url);
    if (const int32_t w = Form.WidthEdit->value(); w != 0)
      img->AddCSS(u"width: " + IntToStr(w) + u"px;", true, 0);
    if (const int32_t h = Form.HeightEdit->value(); h != 0)
      img->AddCSS(u"height: " + IntToStr(h) + u"px;", true, 0);
    ed->Refresh(true);
    return;
  }
  // Nothing to insert: no picture named.
  if (file.empty() && url.empty()) return;
  const bool embed = Form.EmbedBox->isChecked();
  const bool background = Form.AlignBackground->isChecked();
  // Embedding an inserted picture needs a file: with only a URL the tick has no effect and the
  // picture is linked.
  if (!file.empty() && embed && !background) {
    const std::string raw = LoadFileToRaw(file);
    const TBytes bytes(raw.begin(), raw.end());
    ed->AddImageAtCursor(bytes, u"", ImageFormatOf(bytes), u"");
    return;
  }
  const String src = AddImageSource(file, url);
  if (background) {
    TElement* target = static_cast<TElement*>(cur->NearestBlockParent());
    // For a list of p, td, tr, index 2 goes from p to td to tr. An empty combo box reports -1,
    // which max turns into 0, the nearest block. Running out of parents leaves target null, and
    // nothing is written.
    for (int32_t i = std::max(0, Form.ElementCombo->currentIndex()); i > 0 && target; --i)
      target = target->Parent();
    if (!target) return;
    if (embed) {
      const std::string raw = LoadFileToRaw(file);
      target->SetAttribute(u"background",
                           u"data:image/bitmap;base64," + BytesToBase64(std::string_view(raw)));
    } else {
      target->AddCSS(u"background-image: url('" + src + u"');", true, 0);
    }
    ed->Refresh(true);
    return;
  }
  ed->AddImageAtCursor(src, Form.WidthEdit->value(), Form.HeightEdit->value(), align);
}

void THtEditContextAddImage::OnClick(TElement*, THtMouseButton, uint32_t) {
  THtmlEditor* ed = Editor();
  if (!ed || !ed->Current()) return;
  // The dialog gets the editor's top-level window as its parent, or none when the editor is that
  // window itself.
  TAddImageForm form(ed->window() == ed ? nullptr : ed->window());
  form.setWindowTitle(Q(Translate(H(form.windowTitle()), u"")));
  if (FOwner) FOwner->LocalizeForm(&form);
  Prepare(form);
  // Cleared before the dialog opens, so that no older error is left after a click that is
  // cancelled or succeeds.
  LastError.clear();
  if (DialogService().ExecDialog(form) != QDialog::Accepted) return;
  // A file that cannot be read inserts nothing; the click must not carry the
  // error into the view's event handling.
  try {
    Apply(form);
  } catch (const Exception& e) {
    LastError = e.Message();
  }
}

}  // namespace ht
