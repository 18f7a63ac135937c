/*
 * Converts text between 8-bit code pages and UTF-16 strings, with ICU supplying the mappings. A
 * page number is first resolved, 0 becoming the process-wide ANSI page; UTF-8 then goes to its own
 * routines, a page of one-byte characters through a pair of lookup tables, and other pages through
 * an ICU converter opened for the call. The tables are built on first use and kept in a cache
 * shared by all threads under a mutex. Entries are never removed from it, so a table pointer stays
 * valid after the mutex is released.
 */
#include "core/encoding/codepage.h"

#include <unicode/ucnv.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/base/exception.h"

namespace ht {

namespace {

// Relaxed access is enough because the number stands alone: no other data is published together
// with it.
std::atomic<int32_t> g_ansiCodePage{1251};

struct CodePageName {
  int32_t cp;
  const char* icu;
};

// Searched from the top by number. Two numbers may share one ICU name, as 708 and 28596 do, and a
// number absent here counts as unknown even if ICU has a converter for it.
constexpr CodePageName kCodePages[] = {
    {37, "ibm-37"},          {437, "ibm-437"},       {500, "ibm-500"},
    {708, "ISO-8859-6"},     {737, "ibm-737"},       {775, "ibm-775"},
    {850, "ibm-850"},        {852, "ibm-852"},       {855, "ibm-855"},
    {857, "ibm-857"},        {858, "ibm-858"},       {860, "ibm-860"},
    {861, "ibm-861"},        {862, "ibm-862"},       {863, "ibm-863"},
    {864, "ibm-864"},        {865, "ibm-865"},       {866, "ibm-866"},
    {869, "ibm-869"},        {874, "windows-874"},   {932, "windows-31j"},
    {936, "windows-936"},    {949, "windows-949"},   {950, "windows-950"},
    {1200, "UTF-16LE"},      {1201, "UTF-16BE"},     {1250, "windows-1250"},
    {1251, "windows-1251"},  {1252, "windows-1252"}, {1253, "windows-1253"},
    {1254, "windows-1254"},  {1255, "windows-1255"}, {1256, "windows-1256"},
    {1257, "windows-1257"},  {1258, "windows-1258"}, {10000, "macintosh"},
    {10007, "x-mac-cyrillic"}, {12000, "UTF-32LE"},  {12001, "UTF-32BE"},
    {20127, "US-ASCII"},     {20866, "KOI8-R"},      {21866, "KOI8-U"},
    {28591, "ISO-8859-1"},   {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},   {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},   {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},
    {28603, "ISO-8859-13"},  {28605, "ISO-8859-15"}, {50220, "ISO-2022-JP"},
    {51932, "EUC-JP"},       {51936, "GB2312"},      {51949, "EUC-KR"},
    {54936, "GB18030"},      {65000, "UTF-7"},       {65001, "UTF-8"},
};

// A single-byte page as two tables, built once from ICU.
struct SingleByteTable {
  std::array<Char, 256> toUnicode{};
  std::unordered_map<Char, uint8_t> fromUnicode;
};

struct ConverterDeleter {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterDeleter>;

ConverterPtr OpenConverter(int32_t cp) {
  const char* name = CodePageIcuName(cp);
  if (!name) throw EEncodingError(u"No mapping for the Unicode character exists in the target multi-byte code page");
  UErrorCode err = U_ZERO_ERROR;
  ConverterPtr conv(ucnv_open(name, &err));
  if (U_FAILURE(err) || !conv)
    throw EEncodingError(u"No mapping for the Unicode character exists in the target multi-byte code page");
  return conv;
}

// The table of a single-byte page, or nullptr for a multi-byte page.
const SingleByteTable* SingleByteFor(int32_t cp) {
  // The mutex is held while a table is built, so threads asking for the same new page build it
  // once. If OpenConverter throws, nothing has been cached and the next call tries again.
  static std::mutex lock;
  static std::map<int32_t, std::unique_ptr<SingleByteTable>> cache;
  std::lock_guard guard(lock);
  auto it = cache.find(cp);
  if (it != cache.end()) return it->second.get();
  ConverterPtr conv = OpenConverter(cp);
  std::unique_ptr<SingleByteTable> table;
  // For a multi-byte page the pointer stays null and is cached as null, so later calls learn the
  // answer without opening a converter.
  if (ucnv_getMaxCharSize(conv.get()) == 1) {
    table = std::make_unique<SingleByteTable>();
    for (int b = 0; b < 256; ++b) {
      char in = char(b);
      UChar out[4];
      UErrorCode err = U_ZERO_ERROR;
      ucnv_reset(conv.get());
      // With ICU's default callback an undefined byte would come back as a substitute character
      // and look like a success. Stopping makes it an error, and the byte then stands for itself:
      // a rejected 0x98 becomes U+0098.
      ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
      int32_t n = ucnv_toUChars(conv.get(), out, 4, &in, 1, &err);
      Char u = (U_SUCCESS(err) && n == 1) ? out[0] : Char(b);
      table->toUnicode[size_t(b)] = u;
    }
    // Bytes first claim their own character; a later byte never steals it.
    for (int b = 0; b < 256; ++b) table->fromUnicode.emplace(table->toUnicode[size_t(b)], uint8_t(b));
  }
  // Taken before the move empties the unique_ptr; the table itself stays where it is on the heap.
  auto* raw = table.get();
  cache.emplace(cp, std::move(table));
  return raw;
}

int32_t Resolve(int32_t cp) { return cp == 0 ? AnsiCodePage() : cp; }

}  // namespace

int32_t AnsiCodePage() { return g_ansiCodePage.load(std::memory_order_relaxed); }
void SetAnsiCodePage(int32_t cp) { g_ansiCodePage.store(cp, std::memory_order_relaxed); }

const char* CodePageIcuName(int32_t cp) {
  for (const auto& e : kCodePages)
    if (e.cp == cp) return e.icu;
  return nullptr;
}

// A known name is not enough: the converter is opened as a trial, since an ICU build may lack its
// data.
bool IsCodePageSupported(int32_t cp) {
  const char* name = CodePageIcuName(cp);
  if (!name) return false;
  UErrorCode err = U_ZERO_ERROR;
  UConverter* c = ucnv_open(name, &err);
  if (c) ucnv_close(c);
  return U_SUCCESS(err) && c;
}

String DecodeCodePage(std::string_view bytes, int32_t cp) {
  cp = Resolve(cp);
  if (bytes.empty()) return {};
  if (cp == CP_UTF8) return Utf8ToString(bytes);
  if (const SingleByteTable* t = SingleByteFor(cp)) {
    String out(bytes.size(), u'\0');
    // The cast matters where char is signed: byte 0xC0 must index entry 192, not a negative one.
    for (size_t i = 0; i < bytes.size(); ++i) out[i] = t->toUnicode[uint8_t(bytes[i])];
    return out;
  }
  ConverterPtr conv = OpenConverter(cp);
  UErrorCode err = U_ZERO_ERROR;
  // A measuring call: with no buffer ICU returns the length needed and sets an overflow error.
  // That error has to be cleared before the second call, because ICU functions do nothing when
  // entered with a failure code.
  int32_t need = ucnv_toUChars(conv.get(), nullptr, 0, bytes.data(), int32_t(bytes.size()), &err);
  String out(size_t(need), u'\0');
  err = U_ZERO_ERROR;
  ucnv_reset(conv.get());
  ucnv_toUChars(conv.get(), out.data(), need, bytes.data(), int32_t(bytes.size()), &err);
  // The buffer has no room for a terminator, so the not-terminated warning is expected here. A
  // real failure gives an empty string.
  if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING) out.clear();
  return out;
}

std::string EncodeCodePage(StringView s, int32_t cp) {
  cp = Resolve(cp);
  if (s.empty()) return {};
  if (cp == CP_UTF8) return StringToUtf8(s);
  if (const SingleByteTable* t = SingleByteFor(cp)) {
    std::string out(s.size(), '\0');
    for (size_t i = 0; i < s.size(); ++i) {
      auto it = t->fromUnicode.find(s[i]);
      out[i] = it != t->fromUnicode.end() ? char(it->second) : '?';
    }
    return out;
  }
  ConverterPtr conv = OpenConverter(cp);
  UErrorCode err = U_ZERO_ERROR;
  // Replaces the converter's own substitute character. Should a converter refuse the one-byte "?",
  // the error is cleared below and the conversion still runs.
  ucnv_setSubstChars(conv.get(), "?", 1, &err);
  err = U_ZERO_ERROR;
  int32_t need = ucnv_fromUChars(conv.get(), nullptr, 0, s.data(), int32_t(s.size()), &err);
  std::string out(size_t(need), '\0');
  err = U_ZERO_ERROR;
  ucnv_reset(conv.get());
  ucnv_fromUChars(conv.get(), out.data(), need, s.data(), int32_t(s.size()), &err);
  if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING) out.clear();
  return out;
}

}  // namespace ht
