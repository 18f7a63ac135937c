// The buffer and layout settings through which every syntax-tree object writes
// itself back as SQL text, and the comment block kept in front of an object.
//
// A line break in generated SQL is one carriage return (code 13), followed by the
// current indent in blanks. A keyword written without line feeds always ends with
// a blank, so the text after it never needs a leading one.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/enum_names.h"
#include "core/base/enum_set.h"
#include "core/base/fast_string.h"
#include "core/base/string.h"

namespace ht {

enum TSQLFormatterCase : uint8_t { fcUnchanged, fcUpper, fcLower, fcNameCase, fcCapitalizeFirst };
enum TSQLFormatterQuote : uint8_t { fqUnchanged, fqDouble, fqBrackets, fqNone };
enum TSQLFormatterLineFeed : uint8_t { slfBefore, slfAfter };
using TSQLFormatterLineFeeds = EnumSet<TSQLFormatterLineFeed, 8>;

class TSQLFormatter {
 public:
  TSQLFormatter();
  TSQLFormatter(const TSQLFormatter&) = delete;
  TSQLFormatter& operator=(const TSQLFormatter&) = delete;

  // Appends the text unchanged.
  TSQLFormatter& Add(StringView s);
  // Drops one trailing blank, then ", " (or "," without SpaceAfterComma).
  TSQLFormatter& AddComma();
  // A carriage return and the indent.
  TSQLFormatter& AddLineBreak();
  // A keyword in the CaseReserved case, with the line breaks asked for.
  TSQLFormatter& AddReserved(StringView Keyword, TSQLFormatterLineFeeds LineFeeds = {});
  // The text with the line breaks asked for; writes nothing.
  String AddLineFeed(StringView Text, TSQLFormatterLineFeeds LineFeeds) const;
  // The text in the given case (fcNameCase and fcCapitalizeFirst: first
  // character upper, the rest lower).
  static String SetCase(StringView Text, TSQLFormatterCase Case);

  // 1-based position of the next character.
  int32_t Position() const { return FS.TotalLength() + 1; }
  // Carriage returns written so far.
  int32_t Line() const { return FLines; }
  String AsString() const { return FS.AsString(); }
  Char LastChar() const { return FS.LastChar(); }
  // Empties the text; the indent stays.
  void Clear();

  int32_t FCurrentIndent = 0;
  int32_t BlockIndent = 2;
  bool SpaceAfterComma = true;
  bool AsBeforeFieldAlias = true;
  bool AsBeforeTableAlias = false;
  TSQLFormatterCase CaseReserved = fcUnchanged;
  TSQLFormatterCase CaseTables = fcUnchanged;
  TSQLFormatterCase CaseTableAliases = fcUnchanged;
  TSQLFormatterCase CaseFields = fcUnchanged;
  TSQLFormatterCase CaseFieldAliases = fcUnchanged;
  TSQLFormatterCase CaseParams = fcUnchanged;
  TSQLFormatterCase CaseFunctions = fcUnchanged;
  TSQLFormatterLineFeeds LineFeedSelect{slfBefore};
  TSQLFormatterLineFeeds LineFeedField{slfBefore};
  TSQLFormatterLineFeeds LineFeedFrom{slfBefore};
  TSQLFormatterLineFeeds LineFeedTable{slfBefore};
  TSQLFormatterLineFeeds LineFeedGroup{slfBefore};
  TSQLFormatterLineFeeds LineFeedJoin{};
  TSQLFormatterLineFeeds LineFeedWhere{slfBefore};
  TSQLFormatterQuote QuoteSchema = fqUnchanged;
  TSQLFormatterQuote QuoteTables = fqUnchanged;
  TSQLFormatterQuote QuoteFields = fqUnchanged;
  int32_t NoLineFeedMaxLengthColumns = 50;
  int32_t NoLineFeedMaxLengthSubquery = 100;
  TSQLFormatterLineFeeds LineFeedHaving{slfBefore};
  TSQLFormatterLineFeeds LineFeedOrder{slfBefore};
  TSQLFormatterLineFeeds LineFeedUnion{slfBefore, slfAfter};

 private:
  TFastString FS{4096};
  int32_t FLines = 0;
};

// The comment lines written before a syntax-tree object, in source order.
class TSQLComment {
 public:
  std::vector<String> FComments;
  // Each line followed by a carriage return.
  void AsString(TSQLFormatter& Formatter) const;
};

}  // namespace ht

HT_ENUM_NAMES(ht::TSQLFormatterCase, u"fcUnchanged", u"fcUpper", u"fcLower", u"fcNameCase",
              u"fcCapitalizeFirst");
