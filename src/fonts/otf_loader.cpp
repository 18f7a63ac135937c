// The table list of a font: the table classes by tag, loading sfnt and WOFF files,
// and removing tables.
#include <algorithm>

#include "core/io/zip.h"
#include "fonts/otf_cmap.h"
#include "fonts/otf_font.h"
#include "fonts/otf_glyf.h"
#include "fonts/otf_layout.h"
#include "fonts/otf_tables.h"

namespace ht {

namespace {

constexpr uint32_t TAG_FFTM = OTFTag("FFTM");
constexpr uint32_t TAG_CFF = OTFTag("CFF ");
// The sfnt a WOFF file rebuilds is held in memory: its tables may not exceed this.
constexpr uint64_t kMaxWOFFSfntSize = uint64_t(128) << 20;

std::unique_ptr<TOTFTable> CreateTable(TOTFFont* Font, uint32_t Tag) {
  switch (Tag) {
    case OTFTag("OS/2"):
      return std::make_unique<TOTFOS2Table>(Font);
    case OTFTag("cmap"):
      return std::make_unique<TOTFCMAPTable>(Font);
    case OTFTag("glyf"):
      return std::make_unique<TOTFGlyphTable>(Font);
    case OTFTag("head"):
      return std::make_unique<TOTFFontHeaderTable>(Font);
    case OTFTag("hhea"):
      return std::make_unique<TOTFHHeaderTable>(Font);
    case OTFTag("hmtx"):
      return std::make_unique<TOTFHMetricsTable>(Font);
    case OTFTag("vmtx"):
      return std::make_unique<TOTFVMetricsTable>(Font);
    case OTFTag("loca"):
      return std::make_unique<TOTFLocaTable>(Font);
    case OTFTag("maxp"):
      return std::make_unique<TOTFMaxProfileTable>(Font);
    case OTFTag("name"):
      return std::make_unique<TOTFNameTable>(Font);
    case OTFTag("post"):
      return std::make_unique<TOTFPostScriptTable>(Font);
    case OTFTag("kern"):
      return std::make_unique<TOTFKerningTable>(Font);
    case OTFTag("GPOS"):
      return std::make_unique<TOTFGPOSTable>(Font);
    case OTFTag("GSUB"):
      return std::make_unique<TOTFGSUBTable>(Font);
    // "CFF " outlines are kept as their bytes.
    default:
      return std::make_unique<TOTFUnknownTable>(Font);
  }
}

void LoadTable(TOTFTable& T, const TOTFReader& S) {
  TOTFReader window = S.Window(T.Offset, T.Length);
  T.LoadFromStream(window, T.Length, T.Tag);
}

}  // namespace

void TOTFFont::LoadFromBytes(const TBytes& Bytes) {
  TOTFReader S(Bytes);
  LoadFromStream(S);
}

void TOTFFont::LoadFromStream(TOTFReader& S) {
  FPacked.clear();
  S.Seek(0);
  sfntVersion = S.ReadUInt32();
  numTables = S.ReadUInt16();
  searchRange = S.ReadUInt16();
  entrySelector = S.ReadUInt16();
  rangeShift = S.ReadUInt16();
  // A directory longer than the file would read table data as table records.
  if (S.Size() < 12 || (S.Size() - 12) / 16 < numTables)
    throw EHtFontException(u"Incorrect font file: its table directory does not fit the file");
  Directory.resize(numTables);
  for (TOTFTableRec& r : Directory) {
    r.tag = S.ReadUInt32();
    r.checkSum = S.ReadUInt32();
    r.offset = S.ReadUInt32();
    r.length = S.ReadUInt32();
  }
  bool hasCFF = false;
  for (const TOTFTableRec& r : Directory) {
    if (r.tag == TAG_FFTM) continue;
    if (r.tag == TAG_CFF) hasCFF = true;
    TOTFTable* t = AddTable(CreateTable(this, r.tag));
    t->Offset = r.offset;
    // A table is cut to what the input holds.
    t->Length =
        r.offset < S.Size() ? uint32_t(std::min<uint64_t>(r.length, S.Size() - r.offset)) : 0;
    t->Tag = r.tag;
  }
  auto bind = [&](const char(&tag)[5], bool required) -> TOTFTable* {
    TOTFTable* t = FindTable(OTFTag(tag));
    if (!t) {
      if (required)
        throw EHtFontException(u"Required table " + TagToString(OTFTag(tag)) +
                               u" not found in font file");
      return nullptr;
    }
    LoadTable(*t, S);
    return t;
  };
  maxp = static_cast<TOTFMaxProfileTable*>(bind("maxp", !hasCFF));
  head = static_cast<TOTFFontHeaderTable*>(bind("head", !hasCFF));
  hhea = static_cast<TOTFHHeaderTable*>(bind("hhea", !hasCFF));
  loca = static_cast<TOTFLocaTable*>(bind("loca", sfntVersion != OTF_OTTO));
  hmtx = static_cast<TOTFHMetricsTable*>(bind("hmtx", false));
  glyf = static_cast<TOTFGlyphTable*>(bind("glyf", false));
  OS2 = static_cast<TOTFOS2Table*>(bind("OS/2", false));
  cmap = static_cast<TOTFCMAPTable*>(bind("cmap", false));
  name = static_cast<TOTFNameTable*>(bind("name", false));
  post = static_cast<TOTFPostScriptTable*>(bind("post", false));
  // A font loaded lazily converts its "CFF " outlines straight from the loaded bytes,
  // which outlive it: the table (megabytes for a CJK font) is copied only when the
  // conversion fails and the font keeps it.
  TOTFReader program;
  bool viewed = false;
  if (LazyGlyphs && sfntVersion != OTF_TRUETYPE && !glyf) {
    CFF = static_cast<TOTFUnknownTable*>(FindTable(TAG_CFF));
    if (CFF) {
      program = S.Window(CFF->Offset, CFF->Length);
      CFF->Loaded = viewed = true;
    }
  } else {
    CFF = static_cast<TOTFUnknownTable*>(bind("CFF ", false));
  }
  for (const auto& t : FTables) {
    if (t->Loaded) continue;
    try {
      LoadTable(*t, S);
    } catch (const EHtFontException&) {
      // A layout table that does not parse leaves the font usable: it keeps its bytes
      // (written back unchanged) and lays nothing out.
      if (t->Tag != OTFTag("GPOS") && t->Tag != OTFTag("GSUB")) throw;
    }
  }
  if (PackWhileLoading) StartPacking();
  // CFF outlines become TrueType ones (the conversion works on glyph records).
  if (sfntVersion != OTF_TRUETYPE && CFF) {
    if (glyf) glyf->Materialize();
    if (viewed)
      ConvertOpenTypeCFF(program);
    else
      ConvertOpenTypeCFF();
  }
}

void TOTFFont::LoadWOFF(const TBytes& Bytes) {
  TOTFReader S(Bytes);
  LoadWOFF(S);
}

void TOTFFont::LoadWOFF(TOTFReader& S) {
  S.Seek(0);
  S.ReadUInt32();  // signature
  const uint32_t flavor = S.ReadUInt32();
  S.ReadUInt32();  // length
  const uint16_t count = S.ReadUInt16();
  S.Seek(44);
  if (S.Size() < 44 || (S.Size() - 44) / 20 < count) throw EHtFontException("Incorrect WOFF file");
  std::vector<TWOFFTableEntry> entries(count);
  for (TWOFFTableEntry& e : entries) {
    e.tag = S.ReadUInt32();
    e.offset = S.ReadUInt32();
    e.compLength = S.ReadUInt32();
    e.origLength = S.ReadUInt32();
    e.origChecksum = S.ReadUInt32();
  }
  // Every table must lie inside the file, and the rebuilt font must stay of a sane size.
  uint64_t total = 0;
  for (const TWOFFTableEntry& e : entries) {
    total += e.origLength;
    if (uint64_t(e.offset) + e.compLength > S.Size() || total > kMaxWOFFSfntSize)
      throw EHtFontException("Incorrect WOFF file");
  }
  sfntVersion = flavor;
  SetTableCount(int32_t(entries.size()));
  TOTFWriter out;
  WriteHeader(out);
  out.WriteZeros(16 * entries.size());
  TOTFWriter dir;
  for (const TWOFFTableEntry& e : entries) {
    dir.WriteUInt32BE(e.tag);
    dir.WriteUInt32BE(e.origChecksum);
    dir.WriteUInt32BE(uint32_t(out.Position()));
    dir.WriteUInt32BE(e.origLength);
    const uint8_t* p = S.Data() + e.offset;
    if (e.compLength == e.origLength) {
      out.Write(p, e.compLength);
    } else {
      const TBytes packed(p, p + e.compLength);
      TBytes table(e.origLength);
      THtZIP::Decompress(packed, table);
      out.Write(table);
    }
    out.PadTo4(0);
  }
  out.WriteAt(dir.Bytes().data(), dir.Size(), 12);
  TOTFReader sfnt(out.Bytes());
  // The rebuilt sfnt goes with this call: the glyphs are loaded into their records.
  const bool lazy = LazyGlyphs;
  LazyGlyphs = false;
  try {
    LoadFromStream(sfnt);
  } catch (...) {
    LazyGlyphs = lazy;
    throw;
  }
  LazyGlyphs = lazy;
}

void TOTFFont::ForgetShortcut(const TOTFTable* ATable) {
  auto clear = [ATable](auto*& Shortcut) {
    if (Shortcut == ATable) Shortcut = nullptr;
  };
  clear(cmap);
  clear(head);
  clear(hhea);
  clear(maxp);
  clear(name);
  clear(hmtx);
  clear(OS2);
  clear(post);
  clear(loca);
  clear(glyf);
  clear(CFF);
}

void TOTFFont::RemoveTable(uint32_t ATag) {
  for (auto it = FTables.begin(); it != FTables.end(); ++it)
    if ((*it)->Tag == ATag) {
      ForgetShortcut(it->get());
      FTables.erase(it);
      return;
    }
}

}  // namespace ht
