// The parts of a Type 1 font program that the TrueType conversion uses, and a direct
// reader for them. The reader scans the clear-text dictionary for /FontName,
// /FontInfo, /Encoding, /FontMatrix and /FontBBox, decrypts the eexec portion (binary
// or hex), reads /lenIV, /Subrs and /CharStrings from it and decrypts the glyph
// programs, without running the program. It knows the layout every font tool writes
// (the one Adobe's Type 1 font format describes); a program it does not know (no eexec
// portion, an encoding built by code, glyph programs it cannot find) makes it answer
// false, and the caller runs the program through the PostScript interpreter instead.
//
// A program of the known layout that is broken raises EHtFontException: a glyph
// program or subroutine that runs past the end of the data ("Type 1 font program is
// cut short"), a lenIV below -1 or past 64 ("Incorrect Type 1 lenIV"), a subroutine
// number outside its array ("Incorrect Type 1 subroutine number").
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/base/string.h"

namespace ht {

// The bytes of one glyph program (as TCharstring of cff_font.h).
using TType1Program = std::span<const uint8_t>;

// The entries of a Type 1 program's FontInfo dictionary.
struct TType1Info {
  String FamilyName, FullName, Notice, Weight, version, Copyright;
  double ItalicAngle = 0, UnderlinePosition = -100, UnderlineThickness = 50;
};

struct TType1Parts {
  String FontName;
  // The encoding array (a name per code, empty for a null element) when the program
  // has one; else the name of a named encoding (empty without one).
  std::optional<std::vector<String>> Encoding;
  String EncodingName;
  // FontInfo's entries, when the program has the dictionary.
  std::optional<TType1Info> Info;
  std::optional<std::vector<float>> FontMatrix;
  std::vector<float> FontBBox;
  // Decrypted glyph programs by name, in file order (a later one of a name wins).
  std::vector<std::pair<String, TType1Program>> CharStrings;
  std::vector<TType1Program> Subrs;
  // One element per /OtherSubrs element (PostScript procedures, which are not run:
  // their spans are empty).
  std::vector<TType1Program> OtherSubrs;
  // The bytes the spans above point into.
  TBytes Storage;
};

// Reads Bytes (a .pfb's segment headers already taken out) into Parts; false when the
// program does not have the layout this reader knows.
bool ReadType1Parts(const TBytes& Bytes, TType1Parts& Parts);

// The same parts from the PostScript interpreter's run of the program (the program's
// bytes copied into Storage).
void InterpretType1Parts(const TBytes& Bytes, TType1Parts& Parts);

// A .pfb file's segments joined (the bytes as a PDF embeds them); other bytes as they are.
TBytes StripPfbSegments(const TBytes& Bytes);

}  // namespace ht
