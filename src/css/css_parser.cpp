/*
 * Turns CSS text into rules by pulling one token at a time from the tokenizer and deciding on the
 * current one. A caller repeats ParseRule and takes Section after each true result; ParseRule
 * gathers selectors up to "{", then ParseDeclarations fills in the values. At-rules leave their
 * effect in the parser's fields: MediaSet and KeyFramesName stay set over the following calls
 * until the closing "}" clears them, while Imports, MediaSets and Charset remain for the caller.
 */
#include "css/css_parser.h"

#include "core/base/enum_names.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"

namespace ht {

using enum TCSSTokenType;

TCSSParser::TCSSParser(StringView Text, bool Flag) : ParseNumbers(Flag) {
  if (!Text.empty()) Tokenizer = std::make_unique<TCSSTokenizer>(Text, Flag);
}

TCSSParser::~TCSSParser() = default;

void TCSSParser::ReadTokens(TCSSTokens& Out) {
  if (!Tokenizer) return;
  while (Tokenizer->Next()) Out.push_back(Tokenizer->Token);
}

// Reads up to and including the next "}", then one more token.
void TCSSParser::SkipBlock() {
  do {
    Read();
  } while (!Eof() && CurType() != ctBlockEnd);
  if (!Eof()) Read();
}

// Reads up to the next ";" or "}" (which stays current).
void TCSSParser::SkipDeclaration() {
  // The stop token has to stay current: ParseDeclarations must still see a "}" to know that the
  // block is over.
  do {
    Read();
  } while (!Eof() && CurType() != ctSemicolon && CurType() != ctBlockEnd);
}

// The "}" that closes an @media or @keyframes block.
void TCSSParser::EndBlock() {
  // A prelude without a media type, such as "(min-width: 600px)", means all media. Sections
  // already read from the block share this set by pointer, so they get the type too.
  if (MediaSet && MediaSet->Types.empty()) MediaSet->Types.include(TCSSMedia::cmAll);
  MediaSet.reset();
  KeyFramesName.clear();
  Read();
}

bool TCSSParser::ParseRule() {
  if (!Tokenizer) return false;
  // After an ordinary rule this steps over its "}", which ParseDeclarations left current. So a "}"
  // met in the loop below closes an enclosing block and not a rule.
  Read();
  if (Eof()) return false;
  Tokens.clear();
  Section = std::make_unique<TCSSSection>();
  Section->BlockStartPos = Cur().StartPos;
  while (!Eof()) {
    const TCSSTokenType t = CurType();
    if (t == ctBlockStart) break;
    switch (t) {
      case ctAtKeyword:
        ParseAtRule();
        break;
      case ctString:
      case ctURI:
      case ctCDO:
      case ctCDC:
      case ctSemicolon:
      case ctOpenPar:
      case ctClosePar:
      case ctCloseBr:
        SkipBlock();
        break;
      case ctBlockEnd:
        EndBlock();
        break;
      case ctComment:
      case ctComma:
      case ctSpace:
        Read();
        break;
      case ctDelimiter:
        if (Cur().Name == u"*" || Cur().Name == u".")
          ParseSelector();
        else
          Read();
        break;
      case ctIdent:
      case ctHash:
      case ctNumber:
      case ctPercentage:
      case ctDimension:
      case ctFunction:
      case ctColon:
      case ctOpenBr:
      case ctSlash:
        ParseSelector();
        break;
      default:
        throw ECSSParserError("Unknown token type");
    }
  }
  if (!Section->Selectors.empty()) Section->TextEndPos = Section->Selectors.back()->EndPos;
  if (!Eof() && CurType() == ctBlockStart) ParseDeclarations();
  Section->BlockEndPos = Cur().EndPos;
  Section->MediaSet = MediaSet ? MediaSet : DefaultMediaSet();
  Section->Compile();
  // At the end of the text, a Section with neither selectors nor values is no rule, and false ends
  // the caller's loop.
  return !(Eof() && Section->Selectors.empty() && Section->Values.empty());
}

void TCSSParser::ParseSelector() {
  // Only the first selector sets the start positions, so for "a, b" they mark the start of the
  // whole list. A comma ends each call, and ParseRule calls again after it.
  if (Section->Selectors.empty()) {
    Section->BlockStartPos = Cur().StartPos;
    Section->TextStartPos = Cur().StartPos;
  }
  Tokens.clear();
  Tokens.push_back(Cur());
  // A selector of more tokens than a list may hold is read to its end and dropped.
  bool tooLong = false;
  for (;;) {
    Read();
    if (Eof()) break;
    const TCSSTokenType t = CurType();
    if (t == ctBlockStart || t == ctComma) break;
    switch (t) {
      case ctIdent:
      case ctAtKeyword:
      case ctString:
      case ctHash:
      case ctNumber:
      case ctPercentage:
      case ctDimension:
      case ctFunction:
      case ctColon:
      case ctOpenPar:
      case ctClosePar:
      case ctDelimiter:
      case ctOpenBr:
      case ctCloseBr:
      case ctSpace:
        // The list may grow one past the limit; the size test after the loop takes that extra
        // token as the sign of an overlong selector.
        if (Tokens.size() <= kMaxCSSListTokens)
          Tokens.push_back(Cur());
        else
          tooLong = true;
        break;
      case ctBlockEnd:
      case ctURI:
      case ctCDO:
      case ctCDC:
      case ctSemicolon:
        SkipBlock();
        return;
      default:  // comments, "/", unknown tokens
        break;
    }
  }
  if (tooLong || Tokens.size() > kMaxCSSListTokens) Tokens.clear();
  while (!Tokens.empty() && Tokens.back().CType == ctSpace) Tokens.pop_back();
  if (Tokens.empty()) return;
  if (auto s = TCSSSelector::Build(Tokens)) Section->AddSelector(std::move(s));
}

void TCSSParser::ParseDeclarations() {
  if (!Tokenizer) return;
  // Steps over the "{" after ParseRule, or fetches the first token when called on bare
  // declarations. Section must exist by then, as ParseDeclaration writes into it.
  Read();
  while (!Eof()) {
    switch (CurType()) {
      case ctIdent:
        ParseDeclaration();
        break;
      case ctBlockEnd:
      case ctCDC:
        return;
      case ctCDO:
      case ctComment:
      case ctSemicolon:
      case ctSpace:
      case ctSlash:
        Read();
        break;
      case ctDelimiter:
        // In "*zoom: 1" the star is passed over and zoom is read as a normal declaration; after
        // another delimiter the declaration is dropped.
        if (Cur().Name == u"*")
          Read();
        else
          SkipDeclaration();
        break;
      case ctUnknown:
        throw ECSSParserError("Unknown token type");
      default:
        SkipDeclaration();
        break;
    }
  }
}

void TCSSParser::ParseDeclaration() {
  TCSSValue v;
  v.NameToken = Cur();
  v.Tokens.reserve(4);
  do {
    Read();
  } while (!Eof() && CurType() == ctSpace);
  if (Eof() || CurType() != ctColon) return;
  bool done = false;
  // A value of more tokens than a list may hold is read to its end and dropped,
  // so that one value costs at most that many tokens whatever its length.
  const auto keep = [this, &v] {
    if (v.Tokens.size() <= kMaxCSSListTokens) v.Tokens.push_back(Cur());
  };
  while (!done) {
    Read();
    if (Eof()) break;
    switch (CurType()) {
      case ctIdent:
      case ctString:
      case ctHash:
      case ctNumber:
      case ctPercentage:
      case ctDimension:
      case ctURI:
      case ctFunction:
      case ctColon:
      case ctComma:
      case ctOpenPar:
      case ctClosePar:
      case ctOpenBr:
      case ctCloseBr:
      case ctSlash:
        keep();
        break;
      case ctDelimiter:
        if (Cur().Name != u"!") {
          keep();
        } else {
          Read();
          if (Eof()) {
            done = true;
          } else if (SameTextAscii(Cur().Name, u"important")) {
            v.Important = true;
          } else {
            keep();
          }
        }
        break;
      case ctSemicolon:
      case ctBlockEnd:
      case ctCDO:
        done = true;
        break;
      case ctAtKeyword:
      case ctBlockStart:
      case ctCDC:
        SkipDeclaration();
        return;
      default:  // white space, comments
        break;
    }
  }
  if (v.Tokens.empty() || v.Tokens.size() > kMaxCSSListTokens) return;
  // The value is kept as long as its sheet: without the room left by growing.
  v.Tokens.shrink_to_fit();
  // A raw back pointer. It stays good when the caller moves Section out, because that hands over
  // the object without relocating it.
  v.Section = Section.get();
  // Tested before the erase below, so a declaration that Prepare rejects leaves an earlier one of
  // the same name in force.
  if (!v.Prepare()) return;
  TCSSValues& values = Section->Values;
  // One value per name: in "color: red; color: blue" the red entry goes and blue is appended, so
  // the order follows the last occurrence.
  std::erase_if(values,
                [&](const TCSSValue& old) { return old.NameToken.Name == v.NameToken.Name; });
  values.push_back(std::move(v));
}

void TCSSParser::ParseAtRule() {
  const String kw = AsciiLower(Cur().Name);
  if (kw == u"@charset") {
    while (Read(), !Eof() && CurType() != ctSemicolon)
      if (CurType() == ctIdent || CurType() == ctString) Charset = Cur().Name;
    if (!Eof()) Read();
  } else if (kw == u"@font-face" || kw == u"@page") {
    Section->FontFace = kw == u"@font-face";
    // The at-keyword is still the current token and becomes the first token of the selector; the
    // loop in ParseRule then meets "{" and reads the declarations.
    ParseSelector();
  } else if (kw == u"@import") {
    Read();
    if (Eof() || CurType() == ctSemicolon) return;
    while (!Eof() && CurType() == ctSpace) Read();
    if (Eof()) return;
    TCSSImport imp;
    imp.Token = Cur();
    while (Read(), !Eof() && CurType() != ctSemicolon)
      if (CurType() == ctIdent || CurType() == ctString || CurType() == ctFunction)
        imp.Media.push_back(Cur());
    Imports.push_back(std::move(imp));
    if (!Eof()) Read();
  } else if (kw == u"@keyframes") {
    while (Read(), !Eof() && CurType() != ctBlockStart)
      if (CurType() == ctIdent || CurType() == ctString) KeyFramesName = Cur().Name;
    // Goes inside the block, so its steps ("50% { ... }") come back from ParseRule as ordinary
    // rules while KeyFramesName is set.
    if (!Eof()) Read();
  } else if (kw == u"@media") {
    ParseMedia();
  } else {
    SkipBlock();
  }
}

void TCSSParser::ParseMedia() {
  auto ms = std::make_shared<TCSSMediaSet>();
  MediaSet = ms;
  MediaSets.push_back(ms);
  String query;
  auto next = [&] { ms->ReadToken(*Tokenizer); };
  for (;;) {
    next();
    if (Eof() || CurType() == ctBlockStart || CurType() == ctSemicolon) break;
    if (CurType() == ctOpenPar) {
      next();
      if (Eof()) break;
      const String feature = Cur().Name;
      int32_t value = 0;
      while (!Eof() && CurType() != ctColon && CurType() != ctClosePar) next();
      if (!Eof() && CurType() == ctColon) {
        do {
          next();
        } while (!Eof() && CurType() == ctSpace);
        if (!Eof() && (CurType() == ctNumber || CurType() == ctDimension)) {
          value = RoundHalfEvenInt32(Cur().AsFloat());
          next();
        }
        while (!Eof() && CurType() != ctClosePar && CurType() != ctBlockStart &&
               CurType() != ctSemicolon)
          next();
      }
      // For "(min-width: 600px)" value is 600 here. A feature without a number, such as "(color)",
      // has 0, and names other than these four are read and ignored.
      if (feature == u"min-width")
        ms->MinWidth = value;
      else if (feature == u"max-width")
        ms->MaxWidth = value;
      else if (feature == u"min-device-width")
        ms->MinDeviceWidth = value;
      else if (feature == u"max-device-width")
        ms->MaxDeviceWidth = value;
      if (Eof() || CurType() == ctBlockStart || CurType() == ctSemicolon) break;
      // The next pass reads beyond ")", so nothing in parentheses reaches query.
      continue;
    }
    if (CurType() == ctIdent) {
      int32_t m = -1;
      if (StrToEnumValue<TCSSMedia>(u"cm", Cur().Name, m)) ms->Types.include(TCSSMedia(m));
    }
    if (Cur().Name != u"only" && Cur().Name != u"and") query += Cur().Name;
  }
  // An unrecognised type becomes cmUnknown; left empty, the set would be widened to all media by
  // EndBlock. A prelude of bounds alone has a blank query and keeps that default.
  if (ms->Types.empty() && !BlankString(query)) ms->Types.include(TCSSMedia::cmUnknown);
  if (!Eof()) Read();
}

}  // namespace ht
