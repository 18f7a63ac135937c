#include "core/xml_json/language.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "core/encoding/codepage.h"

namespace ht {

namespace {

constexpr size_t kMaxCaptionLength = 254;  // the system's 255-character buffer

std::shared_mutex g_tablesLock;
// Sorted by the key text, as the original's sorted string list.
std::map<String, std::unique_ptr<THtXMLNode>>& Tables() {
  static auto* tables = new std::map<String, std::unique_ptr<THtXMLNode>>;
  return *tables;
}

std::mutex g_captionLock;
std::function<String(int32_t)>& CaptionSource() {
  static auto* source = new std::function<String(int32_t)>;
  return *source;
}

// The system captions 800..810 in English and Russian.
const char* const kEnglish[] = {"OK",  "Cancel", "&Abort", "&Retry",     "&Ignore",  "&Yes",
                                "&No", "&Close", "Help",   "&Try Again", "&Continue"};
const char* const kRussian[] = {
    "ОК",   "Отмена",   "&Прервать", "&Повторить",         "&Пропустить", "&Да",
    "&Нет", "&Закрыть", "Справка",   "&Повторить попытку", "&Продолжить"};

bool RussianLocale() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return (v[0] == 'r' || v[0] == 'R') && (v[1] == 'u' || v[1] == 'U');
  }
  return false;
}

}  // namespace

void SetLanguageNode(int32_t Id, std::unique_ptr<THtXMLNode> Node) {
  std::unique_lock guard(g_tablesLock);
  if (Node)
    Tables()[IntToStr(Id)] = std::move(Node);
  else
    Tables().erase(IntToStr(Id));
}

const THtXMLNode* GetLanguageNode(int32_t Id) {
  std::shared_lock guard(g_tablesLock);
  auto it = Tables().find(IntToStr(Id));
  return it == Tables().end() ? nullptr : it->second.get();
}

void FreeLanguageTables() {
  std::unique_lock guard(g_tablesLock);
  Tables().clear();
}

String TranslateText(StringView Text) {
  std::shared_lock guard(g_tablesLock);
  if (Tables().empty()) return String(Text);
  auto it = Tables().find(IntToStr(AnsiCodePage()));
  if (it == Tables().end()) return String(Text);
  const THtXMLNode* entry = it->second->NodebyAttr(u"name", AsciiLower(Text));
  return entry ? entry->GetAttribute(u"value") : String(Text);
}

String LoadUser32String(int32_t Id) {
  String s;
  {
    std::lock_guard guard(g_captionLock);
    if (CaptionSource()) s = CaptionSource()(Id);
  }
  if (s.empty() && Id >= 800 && Id <= 810)
    s = Utf8ToString((RussianLocale() ? kRussian : kEnglish)[Id - 800]);
  if (s.size() > kMaxCaptionLength) s.resize(kMaxCaptionLength);
  return s;
}

void SetSysCaptionSource(std::function<String(int32_t Id)> Source) {
  std::lock_guard guard(g_captionLock);
  CaptionSource() = std::move(Source);
}

}  // namespace ht
