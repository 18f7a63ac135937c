/*
 * Opens a PDF from a file or from bytes and gives access to its objects, pages and text strings.
 * Parse follows the cross-reference sections from the newest to the oldest into a map from object
 * number to place, searches for a trailer when that chain gives nothing, sets up decryption, and
 * then reads the catalog, title, pages and outline. GetObject loads objects on demand through that
 * map, from a file offset or an object stream, and remembers the result. Objects owns what
 * GetObject loads; ObjectCache and the catalog pointers only refer to it. Decryption has to stand
 * before the catalog is read.
 */
#include "pdf/syntax/pdf_document.h"

#include <algorithm>
#include <fstream>

#include "canvas/document_converter.h"
#include "canvas/path.h"
#include "pdf/syntax/pdf_encryption.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_tokenizer.h"

namespace ht {

namespace {

// PDFDocEncoding where it differs from Latin-1 (0 = undefined, read as the byte).
constexpr char16_t kDocEncoding18[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9,
                                        0x02DD, 0x02DB, 0x02DA, 0x02DC};
// Indexed by the byte minus 0x80, so the 33 entries reach up to and including 0xA0: that byte
// takes entry 32, 0x20AC.
constexpr char16_t kDocEncoding80[33] = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0x009F, 0x20AC};

char16_t DocEncodingChar(uint8_t b) {
  if (b >= 0x18 && b <= 0x1F) return kDocEncoding18[b - 0x18];
  if (b >= 0x80 && b <= 0xA0) return kDocEncoding80[b - 0x80];
  return char16_t(b);
}

// Most objects being loaded at once, each needed by the one before (a stream
// whose Length is a stream whose Length is ...).
constexpr size_t kMaxLoadDepth = 32;

// Deepest page tree walked; deeper nodes are left out.
constexpr int kMaxPageTreeDepth = 64;

// The kind is tested as well as the code, so that a name, string or number token is not taken for
// the keyword.
bool IsWord(const TPDFTokenizer& T, std::string_view Word) {
  const TPDFToken& t = const_cast<TPDFTokenizer&>(T).Current();
  return !T.Eof && t.Code == PDFWordCode(Word) && t.Kind != tkName && t.Kind != tkString &&
         t.Kind != tkHexString && t.Kind != tkNumber;
}

// The rounded number of a value that must be a number (a reference to one is followed).
int64_t NumberValue(TPDFObject* O) {
  auto* n = dynamic_cast<TPDFNumberObject*>(O);
  if (n == nullptr) throw EInvalidCast(u"Invalid class typecast");
  // The cast cuts towards zero, so the half is added with the sign of the value: 2.5 becomes 3 and
  // -2.5 becomes -3.
  return int64_t(n->Value < 0 ? n->Value - 0.5 : n->Value + 0.5);
}

int32_t ToInt(TPDFObject* O, int32_t Default) {
  return O ? PDFRoundInt(O->GetNumber()) : Default;
}

// The entries of the Encrypt dictionary the security handler works with.
TPDFEncryptParams EncryptParams(TPDFDictionary& E) {
  TPDFEncryptParams p;
  p.V = ToInt(E.GetValue("V"), 0);
  p.R = ToInt(E.GetValue("R"), 0);
  p.Length = ToInt(E.GetValue("Length"), 40);
  // An int64_t holds both ways of writing the same 32 permission bits, such as -4 and 4294967292.
  if (TPDFObject* v = E.GetValue("P")) p.P = int64_t(v->GetNumber());
  // Any text but "false" counts as true; without the key the default of TPDFEncryptParams stays.
  if (TPDFObject* m = E.GetValue("EncryptMetadata")) p.EncryptMetadata = m->GetText() != "false";
  p.O = E.GetKeyBytes("O");
  p.U = E.GetKeyBytes("U");
  p.OE = E.GetKeyBytes("OE");
  p.UE = E.GetKeyBytes("UE");
  if (p.V >= 4) {
    // Crypt filters by name: StmF and StrF name theirs in CF (Identity: none).
    std::unordered_map<std::string, std::string> methods;
    if (TPDFObject* cf = E.GetValue("CF")) {
      auto* d = dynamic_cast<TPDFDictionary*>(cf);
      if (d == nullptr) throw EInvalidCast(u"Invalid class typecast");
      for (auto& entry : d->Entries) {
        if (auto* f = dynamic_cast<TPDFDictionary*>(ResolvePDFObject(entry.Value.get())))
          methods.emplace(entry.Key, f->GetString("CFM"));
      }
    }
    // Follows StmF or StrF to the CFM of the crypt filter it names: StmF /StdCF, with a CF entry
    // StdCF whose CFM is AESV2, gives "AESV2". A missing name, Identity or a filter without a CFM
    // gives "None"; a name that CF does not list gives "?", which keeps it apart from no
    // encryption.
    auto method = [&](std::string_view Key) {
      const std::string name = E.GetString(Key);
      if (name.empty() || name == "Identity") return std::string("None");
      auto it = methods.find(name);
      return it == methods.end() ? std::string("?")
                                 : (it->second.empty() ? std::string("None") : it->second);
    };
    p.StmMethod = method("StmF");
    p.StrMethod = method("StrF");
  }
  return p;
}

}  // namespace

TPDFDocument::TPDFDocument() {
  ObjectCache.reserve(4095);
  XRefOffsets.reserve(1023);
}

TPDFDocument::~TPDFDocument() {
  // Fonts share maps with the stream objects that own them.
  fontTable_.clear();
  // Fonts, programs and pages go before Objects, because they refer to objects that it owns.
  Fonts.clear();
  programTable_.clear();
  preloadedPrograms_.clear();
  FontPrograms.clear();
  Pages.clear();
  ObjectCache.clear();
  Objects.clear();
}

// Objects takes ownership and the cache gets a plain pointer under the object's own number.
// emplace keeps an entry that is already there, so a second object with the same number is owned
// but not found by GetObject.
TPDFObject* TPDFDocument::AddObject(std::unique_ptr<TPDFObject> Object) {
  TPDFObject* o = Object.get();
  Objects.push_back(std::move(Object));
  ObjectCache.emplace(o->ObjectNumber, o);
  return o;
}

// The first object in Text is the result, owned by the caller. Indirect objects after it are added
// to the document, where references from the first can find them; other objects there are dropped.
std::unique_ptr<TPDFObject> TPDFDocument::ReadText(std::string Text) {
  TPDFTokenizer t{std::move(Text)};
  if (!t.Next()) return nullptr;
  auto value = TPDFObject::ReadObject(t, this);
  while (!t.Eof) {
    const size_t before = t.Position;
    t.TokenCount = 0;
    if (auto o = TPDFObject::ReadObject(t, this); o && dynamic_cast<TPDFIndirectObject*>(o.get())) {
      // When a read has not moved the position, the condition below steps one token on, or ends
      // the loop at the end of the text. Without it, a token that ReadObject does not take would
      // hold the loop in place.
      AddObject(std::move(o));
    } else if (t.Position == before && !t.Next()) {
      break;
    }
  }
  return value;
}

TPDFPage* TPDFDocument::GetPage(int32_t Index) const {
  return Index >= 0 && size_t(Index) < Pages.size() ? Pages[size_t(Index)].get() : nullptr;
}

void TPDFDocument::LoadFromFile(const std::string& FileName) {
  // Opened at the end, so that tellg gives the size of the buffer to read into.
  std::ifstream f(FileName, std::ios::binary | std::ios::ate);
  if (!f) throw EFOpenError("Cannot open file \"" + FileName + "\"");
  std::string bytes(size_t(f.tellg()), '\0');
  f.seekg(0);
  f.read(bytes.data(), std::streamsize(bytes.size()));
  // A read that ends short sets the stream's fail state, so a partly read file raises here instead
  // of being parsed.
  if (!f) throw EFOpenError("Cannot read file \"" + FileName + "\"");
  LoadFromBytes(std::move(bytes));
}

void TPDFDocument::LoadFromBytes(std::string Bytes) {
  // The bytes are shared, not copied, with the extra tokenizers that GetObject makes for nested
  // loads.
  Tokenizer =
      std::make_unique<TPDFTokenizer>(std::make_shared<const std::string>(std::move(Bytes)));
  Parse();
}

void TPDFDocument::Parse() {
  TPDFTokenizer& T = *Tokenizer;
  // Empty input is no error: the document stays without a catalog and without pages.
  if (T.DataEnd == 0) return;
  T.FindHeader();
  const size_t afterHeader = T.Position;
  bool chain = false;
  if (T.FindStartXRef()) chain = LoadXRef();
  if (!chain && T.FindTrailer()) {
    T.TokenCount = 0;
    T.Eof = false;
    T.ObjectNumber = T.ObjectGeneration = 0;
    T.InObjectStream = false;
    T.Next();
    T.Next();
    auto o = TPDFObject::ReadObject(T, this);
    if (auto* d = dynamic_cast<TPDFDictionary*>(o.get())) {
      // d points into o, so o gives up the object before Trailer takes it; otherwise both would
      // delete it.
      o.release();
      Trailer.reset(d);
      if (d->HasKey("Encrypt")) EncryptTrailer = d;
      ReadID(*d);
    }
  }
  // Room for every object the cross-reference data lists, loaded or not.
  ObjectCache.reserve(XRefOffsets.size() + 16);
  Objects.reserve(XRefOffsets.size() + 16);
  T.Position = afterHeader;
  T.TokenCount = 0;
  T.Eof = false;
  T.Next();
  // The Encrypt dictionary is fetched while there is no handler, so Decrypt leaves its strings
  // alone. The catalog, title and pages are read only after this, when the handler is in place.
  if (EncryptTrailer) {
    if (auto* e = dynamic_cast<TPDFDictionary*>(EncryptTrailer->GetValue("Encrypt")))
      SetUpEncryption(*e);
  }
  if (RootTrailer) Catalog = dynamic_cast<TPDFDictionary*>(RootTrailer->GetValue("Root"));
  if (InfoTrailer) {
    // InfoTrailer changes its meaning here: until now it was the trailer that has an Info key,
    // from now on it is the Info dictionary itself, or nullptr when that is not a dictionary.
    InfoTrailer = dynamic_cast<TPDFDictionary*>(InfoTrailer->GetValue("Info"));
    if (InfoTrailer)
      Title = DecodeTextString(InfoTrailer->GetValue("Title"), InfoTrailer->ObjectNumber,
                               InfoTrailer->Generation);
  }
  if (Catalog) {
    if (TPDFObject* s = Catalog->GetValue("StructTreeRoot")) {
      StructTreeRoot = dynamic_cast<TPDFDictionary*>(s);
      // A structure tree root of the wrong type raises, whereas Pages, Dests, Names and Outlines
      // of the wrong type read as absent.
      if (StructTreeRoot == nullptr) throw EInvalidCast(u"Invalid class typecast");
    }
    PagesRoot = dynamic_cast<TPDFDictionary*>(Catalog->GetValue("Pages"));
    // Named destinations: the catalog's Dests, else the Dests tree of Names.
    Dests = dynamic_cast<TPDFDictionary*>(Catalog->GetValue("Dests"));
    if (Dests == nullptr) {
      if (auto* names = dynamic_cast<TPDFDictionary*>(Catalog->GetValue("Names")))
        Dests = dynamic_cast<TPDFDictionary*>(names->GetValue("Dests"));
    }
  }
  // Called without a catalog too, since LoadPages can fall back on page dictionaries already
  // loaded.
  LoadPages();
  TOC.clear();
  if (Catalog) {
    if (auto* outlines = dynamic_cast<TPDFDictionary*>(Catalog->GetValue("Outlines")))
      ReadOutline(outlines, 0);
  }
}

void TPDFDocument::SetUpEncryption(TPDFDictionary& Encrypt) {
  // The Encrypt dictionary and the cross-reference streams are never encrypted.
  if (Encrypt.ObjectNumber != 0) clearObjects_.insert(Encrypt.ObjectNumber);
  // DocumentID goes into the handler, so ReadID has to have run on the trailers before.
  auto handler = std::make_unique<TPDFEncryption>(EncryptParams(Encrypt), DocumentID);
  // The empty password is tried first, as many files open with it, then the preset one. After that
  // OnPasswordRequest is asked again and again until a password fits or it returns false.
  bool valid =
      handler->Authenticate(String()) || (!Password.empty() && handler->Authenticate(Password));
  if (!valid && OnPasswordRequest) {
    String asked;
    while (!valid && OnPasswordRequest(this, asked)) valid = handler->Authenticate(asked);
    std::fill(asked.begin(), asked.end(), u'\0');
  }
  if (!valid) throw EHtOfficeFileEncrypted("The PDF password is not correct");
  // Set only after a password has fitted; on failure the exception leaves Encryption as it was.
  Encryption = std::move(handler);
}

bool TPDFDocument::StreamEncrypted(const TPDFDictionary& D) const {
  if (!Encryption) return false;
  const std::string type = D.GetString("Type");
  if (type == "XRef") return false;
  if (type == "Metadata" && Encryption->CleartextMetadata()) return false;
  return true;
}

void TPDFDocument::Decrypt(std::string& Data, int32_t Number, int32_t Generation, bool IsString) {
  // Data stays as it is without a handler, for an object without a positive number, and for the
  // numbers in clearObjects_.
  if (!Encryption || Number <= 0 || clearObjects_.count(Number)) return;
  Encryption->Decrypt(Data, Number, Generation, IsString);
}

// Cross-reference data

bool TPDFDocument::LoadXRef() {
  // Offsets already read, for the whole chain: a Prev that leads back to an earlier section ends
  // the walk instead of looping.
  std::unordered_set<size_t> visited;
  // The cast to uint32_t keeps a value with its top bit set from being sign-extended: -2147483648
  // is read as 2147483648.
  size_t offset = Tokenizer->FileStart + size_t(uint32_t(Tokenizer->XRefOffset));
  bool result = false;
  for (;;) {
    bool ended = false;
    TPDFDictionary* d = ReadSection(visited, offset, ended);
    // A section without a dictionary ends the walk. What newer sections gave is kept, and false
    // comes back only when there was none, which sends Parse to the trailer search.
    if (d == nullptr) return ended ? false : result;
    result = true;
    // The walk runs from new to old, so the first trailer with a key is the newest one and later
    // ones must not replace it.
    if (!EncryptTrailer && d->HasKey("Encrypt")) EncryptTrailer = d;
    if (!InfoTrailer && d->HasKey("Info")) InfoTrailer = d;
    if (!RootTrailer && d->HasKey("Root")) RootTrailer = d;
    ReadID(*d);
    // A hybrid file's update keeps the objects of its object streams in a
    // cross-reference stream that the table's trailer names.
    if (TPDFObject* stm = d->GetValue("XRefStm")) {
      bool dummy = false;
      ReadSection(visited, Tokenizer->FileStart + size_t(std::max<int64_t>(0, NumberValue(stm))),
                  dummy);
    }
    TPDFObject* prev = d->GetValue("Prev");
    if (prev == nullptr) return true;
    const int64_t at = NumberValue(prev);
    // A Prev outside the data ends the chain but does not spoil it: the sections read so far stay
    // in use.
    if (at < 0 || uint64_t(at) >= Tokenizer->DataEnd) return true;
    offset = Tokenizer->FileStart + size_t(at);
  }
}

// One section at Offset: a table with its trailer, or a cross-reference stream.
// Returns the trailer dictionary, or nullptr (Ended: a table without trailer at
// the start of the chain, which makes the chain unusable).
TPDFDictionary* TPDFDocument::ReadSection(std::unordered_set<size_t>& Visited, size_t Offset,
                                          bool& Ended) {
  TPDFTokenizer& T = *Tokenizer;
  if (Offset >= T.DataEnd || !Visited.insert(Offset).second) return nullptr;
  const bool first = Visited.size() == 1;
  // The tokenizer is shared with object loading, so its whole state is set anew. Object number 0
  // means that what is read next, a trailer dictionary for instance, belongs to no numbered
  // object.
  T.Position = Offset;
  T.TokenCount = 0;
  T.Eof = false;
  T.ObjectNumber = T.ObjectGeneration = 0;
  T.InObjectStream = false;
  if (!T.Next()) return nullptr;
  if (IsWord(T, "xref")) {
    ReadXRefTable();
    if (!IsWord(T, "trailer")) {
      Ended = first;
      return nullptr;
    }
    T.ObjectNumber = T.ObjectGeneration = 0;
    T.Next();
  }
  auto o = TPDFObject::ReadObject(T, this);
  if (auto* d = dynamic_cast<TPDFDictionary*>(o.get())) {
    // Objects keeps the trailer alive, as EncryptTrailer, InfoTrailer and RootTrailer may point to
    // it. It has no number, so it does not go into the cache.
    Objects.push_back(std::move(o));
    return d;
  }
  auto* io = dynamic_cast<TPDFIndirectObject*>(o.get());
  auto* s = io ? dynamic_cast<TPDFStreamObject*>(io->Value.get()) : nullptr;
  if (s == nullptr || !s->Dictionary) return nullptr;
  // Registered by number, so that Decrypt passes over the strings and data of this object.
  clearObjects_.insert(io->ObjectNumber);
  TPDFObject* added = AddObject(std::move(o));
  s->EnsureDecoded();
  ReadXRefStream(*added);
  return s->Dictionary.get();
}

// Reads subsections, each a first number and a count followed by the entries. On return the
// current token is the first one that does not start a subsection, which ReadSection expects to be
// "trailer".
void TPDFDocument::ReadXRefTable() {
  TPDFTokenizer& T = *Tokenizer;
  const std::string& data = T.Data();
  if (!T.Next() || T.Current().Kind != tkNumber) return;
  for (;;) {
    int64_t number = T.Current().Int;
    if (!T.Next() || T.Current().Kind != tkNumber) return;
    const int64_t count = T.Current().Int;
    T.SkipLineBreaks();
    for (int64_t i = 0; i < count && T.Position < T.DataEnd; ++i, ++number) {
      const size_t start = T.Position;
      size_t p = start;
      int64_t offset = 0;
      while (p < T.DataEnd && p - start < 10 && data[p] >= '0' && data[p] <= '9')
        offset = offset * 10 + (data[p++] - '0');
      // In "0000000017 00000 n" the offset takes places 0 to 9, a blank place 10, the generation
      // places 11 to 15, and the type letter stands at place 17.
      const char type = start + 17 < T.DataEnd ? data[start + 17] : 0;
      const auto num = int32_t(number);
      if (type != 'n') {
        // Newer sections are read first, so a number noted as free here cannot be brought back by
        // an older section, and emplace below keeps the newer of two offsets.
        FreeObjects.insert(num);
      } else if (offset != 0 && !FreeObjects.count(num)) {
        XRefOffsets.emplace(num, offset);
      }
      p += 8;  // " ggggg n": to the end-of-line bytes of the entry
      if (p >= T.DataEnd) {
        T.Position = T.DataEnd;
        break;
      }
      auto blank = [&](size_t at) {
        return at < T.DataEnd && (data[at] == '\r' || data[at] == '\n' || data[at] == ' ');
      };
      // Entries normally end in two bytes, such as a blank and a line feed, 20 in all. When only
      // one stands before the next digit, the entry is taken as 19 bytes, so that the following
      // ones do not shift.
      T.Position = p + (blank(p) && blank(p + 1) ? 2 : 1);
    }
    T.TokenCount = 0;
    if (!T.Next() || T.Current().Kind != tkNumber) return;
  }
}

void TPDFDocument::ReadXRefStream(TPDFObject& Object) {
  auto* s = dynamic_cast<TPDFStreamObject*>(ResolvePDFObject(&Object));
  TPDFObject* wv = s->Dictionary->GetValue("W");
  if (wv == nullptr) return;
  auto* w = dynamic_cast<TPDFArray*>(wv);
  if (w == nullptr) throw EInvalidCast(u"Invalid class typecast");
  // Widths in bytes of the three fields of an entry; a missing or negative one counts as 0.
  int widths[3] = {0, 0, 0};
  for (int i = 0; i < 3 && i < w->Count(); ++i) {
    TPDFObject* item = w->Item(i);
    widths[i] = item ? std::max(0, PDFRoundInt(item->GetNumber())) : 0;
  }
  std::vector<std::pair<int64_t, int64_t>> sections;
  if (auto* index = dynamic_cast<TPDFArray*>(s->Dictionary->GetValue("Index"))) {
    for (int i = 0; i + 1 < index->Count(); i += 2) {
      TPDFObject* a = index->Item(i);
      TPDFObject* b = index->Item(i + 1);
      sections.emplace_back(a ? int64_t(a->GetNumber()) : 0, b ? int64_t(b->GetNumber()) : 0);
    }
  } else {
    // Without Index the numbers run from 0, and the length of the data ends the loop, not the
    // count.
    sections.emplace_back(0, 2147483647);
  }
  const std::string& data = s->GetData();
  const size_t entry = size_t(widths[0]) + widths[1] + widths[2];
  if (entry == 0) return;
  // Reads a big-endian number: the bytes 01 2C give 300, and a width of 0 gives 0.
  auto field = [&](size_t at, int width) {
    // Fields wider than 8 bytes keep their last 8.
    uint64_t v = 0;
    for (int i = std::max(0, width - 8); i < width; ++i)
      v = (v << 8) | uint8_t(data[at + size_t(i)]);
    return v;
  };
  size_t pos = 0;
  for (auto [number, count] : sections) {
    // The step is in the loop header, so that an entry skipped by continue still moves number and
    // position on. An incomplete entry at the end is not read.
    for (; count > 0 && pos + entry <= data.size(); --count, ++number, pos += entry) {
      // A type field of width 0 means type 1.
      const uint64_t type = widths[0] == 0 ? 1 : field(pos, widths[0]);
      const uint64_t f2 = field(pos + size_t(widths[0]), widths[1]);
      if (number < 0 || number > INT32_MAX) continue;
      const auto num = int32_t(number);
      if (type == 0) {
        FreeObjects.insert(num);
      } else if ((type == 1 || type == 2) && !FreeObjects.count(num) && f2 <= uint64_t(INT64_MAX)) {
        // The sign tells the two kinds apart: type 1 stores its file offset, type 2 the negated
        // number of the object stream that holds the object. With f2 = 12, type 2 stores -12, and
        // GetObject then loads object stream 12. The limit on f2 keeps the conversion and the
        // negation in range.
        XRefOffsets.emplace(num, type == 1 ? int64_t(f2) : -int64_t(f2));
      }
    }
  }
}

void TPDFDocument::ReadID(TPDFDictionary& D) {
  // The first ID that gives any bytes is kept, which on the chain is that of the newest trailer
  // having one.
  if (!DocumentID.empty()) return;
  if (auto* a = dynamic_cast<TPDFArray*>(D.GetValue("ID"))) {
    for (int i = 0; i < a->Count(); ++i) {
      TPDFObject* item = a->Item(i);
      if (auto* s = dynamic_cast<TPDFStringObject*>(item))
        DocumentID += s->Bytes;
      else if (item)
        DocumentID += item->GetBytes();
    }
  }
}

// Objects

TPDFObject* TPDFDocument::GetObject(int32_t Number) {
  // A cached nullptr is an answer too: the number was tried and gave nothing.
  auto cached = ObjectCache.find(Number);
  if (cached != ObjectCache.end()) return cached->second;
  auto it = XRefOffsets.find(Number);
  if (it == XRefOffsets.end() || it->second == 0 || !Tokenizer) return nullptr;
  const int64_t entry = it->second;
  if (entry < 0) {
    if (entry < -int64_t(INT32_MAX)) return nullptr;
    // Decoding the stream is expected to put its objects into the cache, so the number is looked
    // up again; if it is still missing, the object is absent.
    LoadObjectStream(int32_t(-entry));
    cached = ObjectCache.find(Number);
    return cached == ObjectCache.end() ? nullptr : cached->second;
  }
  // An object whose loading needs itself (a Length kept in the object), or one
  // needed by a chain of loads deeper than kMaxLoadDepth, reads as absent.
  if (loading_.size() >= kMaxLoadDepth || !loading_.insert(Number).second) return nullptr;
  // The document's tokenizer for a first load; a load needed while another
  // object is being read gets a tokenizer of its own.
  std::unique_ptr<TPDFTokenizer> own;
  if (loading_.size() > 1) {
    own = std::make_unique<TPDFTokenizer>(Tokenizer->SharedData());
    own->FileStart = Tokenizer->FileStart;
  }
  TPDFTokenizer& T = own ? *own : *Tokenizer;
  // A reference met while ReadSection reads a trailer is loaded with that same tokenizer, as
  // loading_ was empty until then. Its place is therefore saved and put back, or the outer read
  // would go on behind the loaded object.
  const size_t savedPosition = T.Position;
  const int savedCount = T.TokenCount;
  const bool savedEof = T.Eof;
  const int savedCurrent = T.CurrentIndex();
  auto restore = [&] {
    T.Position = savedPosition;
    T.TokenCount = savedCount;
    T.Eof = savedEof;
    if (savedCurrent < int(T.Tokens.size())) T.SetCurrent(savedCurrent);
    loading_.erase(Number);
  };
  TPDFObject* result = nullptr;
  try {
    const uint64_t at = uint64_t(T.FileStart) + uint64_t(entry);
    if (at < T.DataEnd) {
      T.TokenCount = 0;
      T.Position = size_t(at);
      T.Eof = false;
      T.ObjectNumber = T.ObjectGeneration = 0;
      T.InObjectStream = false;
      T.Next();
      // One token that is not a number is skipped, for an offset that lands just before the
      // object's header.
      if (!T.Eof && T.Current().Kind != tkNumber) T.Next();
      if (auto o = TPDFObject::ReadObject(T, this)) {
        result = o.get();
        if (dynamic_cast<TPDFIndirectObject*>(result)) {
          // Filed under the number in its own header. When the offset listed for 7 leads to object
          // 9, the emplace further down files it under 7 as well.
          AddObject(std::move(o));
        } else {
          Objects.push_back(std::move(o));
        }
      }
    }
  } catch (const std::exception& e) {
    restore();
    // An error accepted by OnObjectError gives nullptr without a cache entry, so the next request
    // reads the object again.
    if (OnObjectError && OnObjectError(this, e)) return nullptr;
    throw;
  }
  restore();
  // Whatever the number's offset gave (an object without its header, one of
  // another number, nothing) is its object from now on: read again on every
  // request, a broken page tree made a new copy of its nodes each time and
  // grew without end.
  ObjectCache.emplace(Number, result);
  return result;
}

void TPDFDocument::LoadObjectStream(int32_t Number) {
  if (!loadingStreams_.insert(Number).second) return;  // a stream that needs itself
  try {
    auto* io = dynamic_cast<TPDFIndirectObject*>(GetObject(Number));
    auto* s = io ? dynamic_cast<TPDFStreamObject*>(io->Value.get()) : nullptr;
    if (s && !s->Decoded) s->Decode(nullptr);
  } catch (...) {
    // The mark is removed on failure as well; left behind, it would make each later call for this
    // stream return at once.
    loadingStreams_.erase(Number);
    throw;
  }
  loadingStreams_.erase(Number);
}

// Pages

void TPDFDocument::LoadPages() {
  int32_t counter = 0;
  if (PagesRoot) {
    // The root counts as visited from the start, so a Kids entry that points back to it is
    // ignored.
    std::unordered_set<TPDFDictionary*> visited{PagesRoot};
    AddPages(*PagesRoot, 0, counter, visited);
  }
  // Without a usable page tree, the page dictionaries already loaded (from an
  // object stream that held the catalog) are the pages, in object order.
  if (Pages.empty()) {
    // Gathered first, so that the walk over Objects is finished before a TPDFPage is made.
    std::vector<TPDFDictionary*> found;
    for (auto& o : Objects) {
      auto* io = dynamic_cast<TPDFIndirectObject*>(o.get());
      auto* d = io ? dynamic_cast<TPDFDictionary*>(io->Value.get()) : nullptr;
      if (d && d->GetString("Type") == "Page") found.push_back(d);
    }
    for (TPDFDictionary* d : found) {
      // For page dictionaries Generation is reused to hold the page's index from 0.
      d->Generation = counter++;
      Pages.push_back(std::make_unique<TPDFPage>(this, d));
      Pages.back()->Index = d->Generation;
    }
  }
  std::stable_sort(Pages.begin(), Pages.end(),
                   [](const auto& a, const auto& b) { return a->Index < b->Index; });
}

void TPDFDocument::AddPages(TPDFDictionary& Node, int Depth, int32_t& Counter,
                            std::unordered_set<TPDFDictionary*>& Visited) {
  if (Depth >= kMaxPageTreeDepth) return;
  auto* kids = dynamic_cast<TPDFArray*>(Node.GetValue("Kids"));
  if (kids == nullptr) return;
  for (int i = 0; i < kids->Count(); ++i) {
    auto* d = dynamic_cast<TPDFDictionary*>(kids->Item(i));
    // Visited serves the whole walk, not just one branch: a page listed twice is added once, and a
    // node that is its own descendant does not recurse.
    if (d == nullptr || !Visited.insert(d).second) continue;
    // Any type but Page, a missing one included, is treated as an inner node; without Kids it adds
    // nothing and uses up no index.
    if (d->GetString("Type") != "Page") {
      AddPages(*d, Depth + 1, Counter, Visited);
      continue;
    }
    // Pages are numbered in reading order across the levels: for Kids A, N (with B and C) and D,
    // the pages A, B, C and D get 0, 1, 2 and 3.
    d->Generation = Counter++;
    Pages.push_back(std::make_unique<TPDFPage>(this, d));
    Pages.back()->Index = d->Generation;
  }
}

// Text strings

String PDFTextBytesToString(std::string_view Bytes) {
  String out;
  const auto b = [&](size_t i) { return uint8_t(Bytes[i]); };
  // The leading bytes choose the encoding: FE FF is big-endian UTF-16, FF FE little-endian, EF BB
  // BF is UTF-8, and anything else PDFDocEncoding. FE FF 00 41 gives "A"; an odd last byte of
  // UTF-16 is dropped.
  if (Bytes.size() >= 2 && b(0) == 0xFE && b(1) == 0xFF) {
    for (size_t i = 2; i + 1 < Bytes.size(); i += 2) out += char16_t(b(i) << 8 | b(i + 1));
  } else if (Bytes.size() >= 2 && b(0) == 0xFF && b(1) == 0xFE) {
    for (size_t i = 2; i + 1 < Bytes.size(); i += 2) out += char16_t(b(i + 1) << 8 | b(i));
  } else if (Bytes.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) {
    out = Utf8ToString(std::string(Bytes.substr(3)));
  } else {
    for (char c : Bytes) out += DocEncodingChar(uint8_t(c));
  }
  std::replace(out.begin(), out.end(), u'\0', u' ');
  return out;
}

String TPDFDocument::DecodeTextString(TPDFObject* Object, int32_t ObjNum, int32_t Gen) {
  if (Object == nullptr) return {};
  // A string decrypts itself once, with the object it belongs to.
  (void)ObjNum;
  (void)Gen;
  // Only string objects go through the choice of encoding; the text of any other object is taken
  // as UTF-8.
  if (dynamic_cast<TPDFHexString*>(Object) || dynamic_cast<TPDFStringObject*>(Object))
    return PDFTextBytesToString(Object->GetBytes());
  return Utf8ToString(Object->GetText());
}

String TPDFDocument::DecodeTextBytes(std::string Bytes, int32_t ObjNum, int32_t Gen) {
  // Bytes that begin with a UTF-16 mark are already readable and are not decrypted, since
  // decrypting them would garble them.
  const bool marked = Bytes.size() >= 2 && ((uint8_t(Bytes[0]) == 0xFE && uint8_t(Bytes[1]) == 0xFF) ||
                                            (uint8_t(Bytes[0]) == 0xFF && uint8_t(Bytes[1]) == 0xFE));
  if (!marked && Encrypted()) Decrypt(Bytes, ObjNum, Gen, true);
  return PDFTextBytesToString(Bytes);
}

void TPDFDocument::SetTextMode(bool Value) {
  textMode_ = Value;
  // Switching the mode off again leaves both flags as they are; a caller that wants images or font
  // programs back has to set them.
  if (Value) {
    LoadImages = false;
    ReadFontPrograms = false;
  }
}

}  // namespace ht
