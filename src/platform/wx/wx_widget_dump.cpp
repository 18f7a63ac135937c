/*
 * Writes the form elements of a document as text, pairing what the engine holds with what the wx
 * widget really shows. WxFormWidgetsDump follows the node chain once, picks a branch by element
 * class, and appends the element's line and then the widget's line if there is one. The helpers
 * give text, numbers and colours one fixed spelling, so that two dumps can be compared as plain
 * text. Nodes and widgets are only read.
 */
#include "platform/wx/wx_widget_dump.h"

#include <wx/textctrl.h>
#include <wx/vlbox.h>
#include <wx/window.h>

#include <cstdio>

#include "layout/document/document.h"
#include "layout/forms/form_elements.h"
#include "platform/wx/wx_hosted_controls.h"
#include "platform/wx/wx_strings.h"

namespace ht {

namespace {

std::string Quote(std::u16string_view S) {
  std::string r = "\"";
  for (const char16_t c : S) {
    if (c >= 32 && c < 127 && c != u'"' && c != u'\\') {
      r += char(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
      r += buf;
    }
  }
  return r + "\"";
}

std::string Px(float V) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", double(V));
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

const char* TypeName(TInputType T) {
  switch (T) {
    case TInputType::itCheck:
      return "check";
    case TInputType::itRadio:
      return "radio";
    case TInputType::itButton:
      return "button";
    // Input types without a case of their own are all listed as text.
    default:
      return "text";
  }
}

std::string Hex(uint32_t Argb) {
  char buf[16];
  // The alpha byte is masked off, which keeps the result at six digits.
  std::snprintf(buf, sizeof buf, "#%06x", unsigned(Argb & 0xFFFFFFu));
  return buf;
}

// The widget's own settings the engine chose: a text's alignment, frame and
// masking, colours set, a list's drawing and selection mode.
std::string Settings(wxWindow* W, IHtHostedControl& Control) {
  std::string r;
  // The widget's class decides which settings are printed: a widget that is neither a wxTextCtrl
  // nor a wxVListBox gets colours at most.
  if (auto* t = dynamic_cast<wxTextCtrl*>(W)) {
    r += std::string(" align=") + (t->HasFlag(wxTE_RIGHT)    ? "right"
                                   : t->HasFlag(wxTE_CENTRE) ? "center"
                                                             : "left");
    r += std::string(" border=") +
         ((t->GetWindowStyleFlag() & wxBORDER_MASK) == wxBORDER_NONE ? "0" : "1");
    r += std::string(" password=") + (t->HasFlag(wxTE_PASSWORD) ? "1" : "0");
  }
  if (auto* l = dynamic_cast<wxVListBox*>(W)) {
    r += std::string(" ownerdraw=") + (Control.OwnerDraw() ? "1" : "0");
    r += std::string(" multiple=") + (l->HasMultipleSelection() ? "1" : "0");
    r += " items=" + std::to_string(l->GetItemCount());
  }
  if (Control.Color() != kNoControlColor) r += " color=" + Hex(Control.Color());
  // True only when the widget was given a foreground colour, so one inherited from the theme is
  // not listed.
  if (W->UseForegroundColour()) {
    const wxColour c = W->GetForegroundColour();
    // Red goes in the high byte here, as Hex prints it: pure red gives #ff0000.
    r += " fontcolor=" + Hex(uint32_t(c.Red()) << 16 | uint32_t(c.Green()) << 8 | c.Blue());
  }
  return r;
}

}  // namespace

std::string WxFormWidgetsDump(THtDocument& Doc) {
  std::string out;
  for (THtNode* n = &Doc; n; n = n->NextNode()) {
    auto* e = dynamic_cast<TBaseInputElement*>(n);
    if (!e) continue;
    // Stays null unless a branch below finds an element class that has a hosted control.
    IHtHostedControl* control = nullptr;
    out += StringToUtf8(e->Tag());
    if (auto* in = dynamic_cast<TInputElement*>(e)) {
      out += std::string(" ") + TypeName(in->InputType);
      control = in->Control();
    } else if (auto* s = dynamic_cast<TSelectElement*>(e)) {
      out += s->IsComboBox ? " combo" : " list";
      control = s->Control();
    } else {
      out += " memo";
      if (auto* t = dynamic_cast<TTextAreaElement*>(e)) control = t->Control();
    }
    out += " name=" + Quote(e->GetAttribute(u"name"));
    out += " value=" + Quote(e->Value());
    if (auto* in = dynamic_cast<TInputElement*>(e)) {
      out += std::string(" checked=") + (in->Checked() ? "1" : "0");
      if (in->InputType == TInputType::itButton) out += " caption=" + Quote(in->Caption());
    } else if (auto* s = dynamic_cast<TSelectElement*>(e)) {
      out += " selected=" + std::to_string(s->SelectedIndex) + " " + Quote(s->DisplayValue());
    }
    out += std::string(" disabled=") + (e->Disabled() ? "1" : "0");
    const TRectF b = e->BorderRect();
    // The border box is shifted by the element's real offset to count from the page's origin. The
    // widget's rectangle below is relative to its parent window, so the two need not be equal.
    const float dx = e->GetRealLeft(), dy = e->GetRealTop();
    out += " box " + Px(b.Left + dx) + " " + Px(b.Top + dy) + " " + Px(b.Width()) + " " +
           Px(b.Height()) + "\n";
    if (wxWindow* w = WxControlWidget(control)) {
      const wxRect r = w->GetRect();
      out += "  widget " + std::string(wxString(w->GetClassInfo()->GetClassName()).utf8_str()) +
             " " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) +
             " " + std::to_string(r.height) + " value=" + Quote(control->GetValue()) +
             Settings(w, *control) + "\n";
    }
  }
  return out;
}

}  // namespace ht
