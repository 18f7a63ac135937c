/*
 * Keeps a process-wide list of parsed style sheets, each tied to class names, and merges those a
 * document calls for into its own sheet. It also holds the named paper sizes and finds the name
 * for given dimensions. The CSS is parsed once, at registration, and later merges reuse that
 * sheet.
 */
#include "css/css_extension.h"

#include <algorithm>

#include "css/style_sheet.h"

namespace ht {

namespace {

// A function-local static is built on first use, so registration works even from another file's
// static initialiser.
std::vector<std::unique_ptr<TCSSExtension>>& Registry() {
  static std::vector<std::unique_ptr<TCSSExtension>> list;
  return list;
}

constexpr TCSSPageSize kPageSizes[] = {
    {u"A5", 148, 210},        {u"A4", 210, 297},   {u"A3", 297, 420},     {u"A2", 420, 594},
    {u"B5", 176, 250},        {u"B4", 250, 353},   {u"letter", 216, 279}, {u"legal", 216, 356},
    {u"ledger", 279, 432},    {u"9x11", 229, 279}, {u"10x11", 254, 279},  {u"folio", 216, 330},
    {u"executive", 184, 267},
};

}  // namespace

TCSSExtension::TCSSExtension(std::vector<String> AKeyClasses, StringView ACSS)
    : KeyClasses(std::move(AKeyClasses)), CSS(std::make_unique<TCSSStyleSheet>()) {
  CSS->Parse(ACSS, -1, false);
}

TCSSExtension::~TCSSExtension() = default;

void TCSSExtension::RegisterExtension(std::vector<String> KeyClasses, StringView CSS) {
  Registry().push_back(std::make_unique<TCSSExtension>(std::move(KeyClasses), CSS));
}

void TCSSExtension::AddExtensions(const std::vector<String>& ClassList,
                                  TCSSStyleSheet& StyleSheet) {
  for (const auto& ext : Registry()) {
    // One shared class is enough; several matching classes still give a single merge.
    const bool used =
        std::any_of(ext->KeyClasses.begin(), ext->KeyClasses.end(), [&](const String& c) {
          return std::find(ClassList.begin(), ClassList.end(), c) != ClassList.end();
        });
    if (used) StyleSheet.Assign(*ext->CSS);
  }
}

const std::vector<std::unique_ptr<TCSSExtension>>& TCSSExtension::Extensions() {
  return Registry();
}

void DoneCSSExtensions() {
  Registry().clear();
}

std::span<const TCSSPageSize> CSSPageSizes() {
  return kPageSizes;
}

String CSSPageSizeName(int32_t Width, int32_t Height) {
  for (const TCSSPageSize& p : kPageSizes) {
    if (p.Width == Width && p.Height == Height) return String(p.Name) + u" portrait";
    // 297 x 210 fails A4's upright test but fits with the sides swapped, giving "A4 landscape".
    // There is no tolerance.
    if (p.Width == Height && p.Height == Width) return String(p.Name) + u" landscape";
  }
  return String();
}

}  // namespace ht
