/*
 * Turns the extension blocks of a GIF frame into objects and back into bytes. Loading starts in
 * the list: it sees an introducer, asks the registries which class descriptor fits, steps back so
 * the introducer can be read again, creates the object through the descriptor's factory and lets
 * it parse its own block. Saving walks the list in order and produces the same layout, and copying
 * is a save followed by a load. The registries are shared by the whole process under one mutex,
 * while each list also keeps its frame's FGCE pointer in step with the objects it owns.
 */
#include "canvas/gif/gif_extensions.h"

#include <algorithm>
#include <mutex>

namespace ht {

namespace {

template <typename T>
std::unique_ptr<TGIFExtension> Make(THtGIFFrame* AFrame) {
  return std::make_unique<T>(AFrame);
}

// For labels with a single class: answering Self without reading ends the search in FindExtension
// at once.
const TGIFExtensionClass* SameClass(const TGIFExtensionClass* Self, TGIFInput&) {
  return Self;
}
const TGIFExtensionClass* FindApplicationClass(const TGIFExtensionClass* Self, TGIFInput& In);

// Built once, thread-safely, on first use with the default classes.
struct TExtensionRegistry {
  // Guards both vectors below.
  std::mutex Lock;
  // Searched from the back, so a later entry hides a default without removing it, and the default
  // is found again once that entry is unregistered.
  std::vector<std::pair<uint8_t, const TGIFExtensionClass*>> Labels{
      {0x01, &TGIFTextExtension::ClassInfo},
      {0xF9, &TGIFGraphicControlExtension::ClassInfo},
      {0xFE, &TGIFCommentExtension::ClassInfo},
      {0xFF, &TGIFApplicationExtension::ClassInfo}};
  // Both identifiers lead to the same class; the one read from the stream stays in FIdent, so an
  // ANIMEXTS1.0 block is saved under that name again.
  std::vector<std::pair<TGIFApplicationRec, const TGIFExtensionClass*>> Apps{
      {TGIFApplicationExtension::MakeIdent("NETSCAPE2.0"), &TGIFAppExtNSLoop::ClassInfo},
      {TGIFApplicationExtension::MakeIdent("ANIMEXTS1.0"), &TGIFAppExtNSLoop::ClassInfo}};
};

TExtensionRegistry& Registry() {
  static TExtensionRegistry r;
  return r;
}

// The lock is released on return while the descriptor pointer lives on, so a registered descriptor
// must outlive its use; the registry does not own it.
const TGIFExtensionClass* FindLabel(uint8_t Label) {
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  for (auto it = r.Labels.rbegin(); it != r.Labels.rend(); ++it)
    if (it->first == Label) return it->second;
  return nullptr;
}

// Compares all 11 bytes, authentication code included: "NETSCAPE1.0" does not match the
// "NETSCAPE2.0" entry.
const TGIFExtensionClass* FindApp(const TGIFApplicationRec& Ident) {
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  for (auto it = r.Apps.rbegin(); it != r.Apps.rend(); ++it)
    if (it->first == Ident) return it->second;
  return nullptr;
}

// Expects the stream at a size byte and may leave it further on, since FindExtension restores the
// position. For a looping block the first call reads 11 and the identifier and answers
// TGIFAppExtNSLoop; the second call then meets the sub-block length 3, rewinds and answers Self,
// which ends the search.
const TGIFExtensionClass* FindApplicationClass(const TGIFExtensionClass* Self, TGIFInput& In) {
  const size_t pos = In.Position();
  const int size = In.ReadByte();
  if (size < 0) return nullptr;
  // Registered identifiers have 11 bytes, so a 10-byte one is not looked up.
  if (size == 10) {
    uint8_t buf[10];
    if (In.Read(buf, 10) < 10) return nullptr;
    return &TGIFUnknownAppExtension::ClassInfo;
  }
  if (size == 11) {
    TGIFApplicationRec ident;
    // With too few bytes for an identifier the class found so far is kept, and the shortfall is
    // left to the strict read in LoadData.
    if (In.Read(ident.data(), 11) < 11) {
      In.Seek(pos);
      return Self;
    }
    const TGIFExtensionClass* c = FindApp(ident);
    return c ? c : &TGIFUnknownAppExtension::ClassInfo;
  }
  // Longer identifier blocks are kept whole as unknown application blocks.
  if (size > 11) return &TGIFUnknownAppExtension::ClassInfo;
  // A size below 10 is no identifier. On the first step this leaves the base class, whose LoadData
  // rejects the size; on a later step it means the refinement is finished.
  In.Seek(pos);
  return Self;
}

// Each byte becomes the character of the same value; no multi-byte encoding is decoded.
String BytesToString(const uint8_t* P, size_t N) {
  String s;
  for (size_t i = 0; i < N; ++i) s.push_back(Char(P[i]));
  return s;
}

}  // namespace

const TGIFExtensionClass TGIFGraphicControlExtension::ClassInfo = {
    "TGIFGraphicControlExtension", 0xF9, Make<TGIFGraphicControlExtension>, SameClass};
const TGIFExtensionClass TGIFTextExtension::ClassInfo = {"TGIFTextExtension", 0x01,
                                                         Make<TGIFTextExtension>, SameClass};
const TGIFExtensionClass TGIFCommentExtension::ClassInfo = {"TGIFCommentExtension", 0xFE,
                                                            Make<TGIFCommentExtension>, SameClass};
// The application classes share label 0xFF and the same refinement, so the label check in
// LoadFromStream accepts an application block for whichever of them was created.
const TGIFExtensionClass TGIFApplicationExtension::ClassInfo = {
    "TGIFApplicationExtension", 0xFF, Make<TGIFApplicationExtension>, FindApplicationClass};
const TGIFExtensionClass TGIFUnknownAppExtension::ClassInfo = {
    "TGIFUnknownAppExtension", 0xFF, Make<TGIFUnknownAppExtension>, FindApplicationClass};
const TGIFExtensionClass TGIFAppExtNSLoop::ClassInfo = {
    "TGIFAppExtNSLoop", 0xFF, Make<TGIFAppExtNSLoop>, FindApplicationClass};

// ---- base ----

void TGIFExtension::SaveToStream(std::string& Out) const {
  WriteByte(Out, 0x21);
  WriteByte(Out, ExtensionType());
  SaveData(Out);
}

// The stream must stand on the introducer, not after it as for FindExtension.
void TGIFExtension::LoadFromStream(TGIFInput& In) {
  uint8_t head[2];
  ReadStrict(In, head, 2);
  if (head[0] != 0x21) GIFError("Bad extension introducer");
  if (head[1] != ExtensionType())
    GIFError("Internal error: Extension Instance does not match Extension Label");
  LoadData(In);
}

// The copy holds what the format can carry: text characters keep only their low byte, and a line
// containing CR or LF comes back as several lines.
void TGIFExtension::Assign(const TGIFExtension& Source) {
  if (&Source == this) return;
  std::string bytes;
  Source.SaveToStream(bytes);
  TGIFInput in(bytes);
  LoadFromStream(in);
}

// AClass is stored as a bare pointer. An object created from it reports the Label of its own
// descriptor, so that must equal ALabel or LoadFromStream refuses the block.
void TGIFExtension::RegisterExtension(uint8_t ALabel, const TGIFExtensionClass* AClass) {
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  r.Labels.emplace_back(ALabel, AClass);
}

// Removes each entry of the class, whatever its label and including a default one.
void TGIFExtension::UnregisterExtension(const TGIFExtensionClass* AClass) {
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  std::erase_if(r.Labels, [&](const auto& e) { return e.second == AClass; });
}

// FindLabel has released the registry lock before refinement starts. This matters because
// FindApplicationClass locks the same non-recursive mutex again through FindApp.
const TGIFExtensionClass* TGIFExtension::FindExtension(TGIFInput& In) {
  const size_t pos = In.Position();
  const int label = In.ReadByte();
  const TGIFExtensionClass* c = label < 0 ? nullptr : FindLabel(uint8_t(label));
  // Each refinement reads on; a class answering itself ends the search. The chain
  // cannot go on for ever: every step reads at least one byte or stops.
  for (int guard = 0; c && guard < 16; ++guard) {
    const TGIFExtensionClass* next = c->FindSubExtension(c, In);
    if (next == c) break;
    c = next;
  }
  // Classification only looks ahead; the chosen object reads the label and block again from here.
  In.Seek(pos);
  return c;
}

// ---- text sub-blocks ----

void WriteTextBlocks(std::string& Out, const std::vector<String>& Lines) {
  // Lines are joined first, so sub-blocks are cut by byte count and not by line: one line of 300
  // characters gives 302 bytes, written as sub-blocks of 255 and 47.
  std::string bytes;
  for (const String& line : Lines) {
    for (Char ch : line) bytes.push_back(char(uint8_t(ch)));
    bytes += "\r\n";
  }
  for (size_t i = 0; i < bytes.size(); i += 255) {
    const size_t n = std::min<size_t>(255, bytes.size() - i);
    WriteByte(Out, uint8_t(n));
    Out.append(bytes, i, n);
  }
  // The zero length ends the text. The loop writes no empty sub-block, so it cannot be mistaken
  // for an earlier one.
  WriteByte(Out, 0);
}

std::vector<String> ReadTextBlocks(TGIFInput& In) {
  // The sub-blocks are joined before splitting, because a line or even a CR LF pair may straddle
  // two of them.
  String text;
  int len = In.ReadByte();
  if (len < 0) return {};
  // The end of the stream (negative) ends the text just as the terminator 0 does.
  while (len > 0) {
    uint8_t buf[255];
    ReadStrict(In, buf, size_t(len));
    for (int i = 0; i < len; ++i) text.push_back(Char(buf[i]));
    len = In.ReadByte();
  }
  // Lines end at CR, LF or CR LF; a final line break adds no empty line.
  std::vector<String> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      lines.push_back(text.substr(start, i - start));
      // Stepping over the LF makes CR LF one break instead of adding an empty line. In "a\r\nb"
      // the CR at 1 moves i to 2 and start to 3.
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// ---- graphic control ----

void TGIFGraphicControlExtension::SetUserInput(bool Value) {
  FGCExtension.PackedFields = uint8_t((FGCExtension.PackedFields & ~0x02) | (Value ? 0x02 : 0));
}

// Values 4 to 7 are reported as unspecified, but the stored bits stay and are saved as they were.
TFrameDisposalMethod TGIFGraphicControlExtension::Disposal() const {
  const uint8_t d = DisposalBits();
  return d <= 3 ? TFrameDisposalMethod(d) : TFrameDisposalMethod::fdmUnspecified;
}

// The method occupies bits 2 to 4 (mask 0x1C): a value of 2 is stored as 0x08, leaving the two
// flags below and the bits above alone.
void TGIFGraphicControlExtension::SetDisposal(TFrameDisposalMethod Value) {
  FGCExtension.PackedFields =
      uint8_t((FGCExtension.PackedFields & ~0x1C) | (uint8_t(Value) & 7) << 2);
}

// Switching on sends the stored index through the checking setter, which may append a colour to
// the active table or reset the index to 0, even after a raw store. Switching off keeps the index.
void TGIFGraphicControlExtension::SetTransparent(bool Value) {
  if (Value) {
    FGCExtension.PackedFields |= 0x01;
    SetTransparentColorIndex(FGCExtension.TransparentColorIndex);
  } else {
    FGCExtension.PackedFields &= uint8_t(~0x01);
  }
}

// With 4 colours, 4 adds a fifth and is kept while 5 becomes 0; with 256 colours, 256 becomes 0.
// Without a frame there is no table to check against, and the value is just narrowed to a byte.
void TGIFGraphicControlExtension::SetTransparentColorIndex(int32_t Value) {
  if (Frame()) {
    TGIFColorTable& table = Frame()->ActiveColorTable();
    if (Value >= table.Count() && table.Count() > 0) {
      if (Value == table.Count() && table.Count() < 256)
        table.Add(0u);
      else
        Value = 0;
    }
  }
  FGCExtension.TransparentColorIndex = uint8_t(Value);
}

// Needs a frame, since the index has a meaning only in that frame's active table.
uint32_t TGIFGraphicControlExtension::TransparentColor() const {
  return Frame()->ActiveColorTable().GetColor(FGCExtension.TransparentColorIndex);
}

// Needs a frame. Only the index changes; the transparency flag must be set separately.
void TGIFGraphicControlExtension::SetTransparentColor(uint32_t Value) {
  FGCExtension.TransparentColorIndex = uint8_t(Frame()->ActiveColorTable().AddUnique(Value));
}

// Size and terminator are written from the record, so a loaded block returns the values it was
// read with.
void TGIFGraphicControlExtension::SaveData(std::string& Out) const {
  WriteByte(Out, FGCExtension.BlockSize);
  WriteByte(Out, FGCExtension.PackedFields);
  WriteWord(Out, FGCExtension.DelayTime);
  WriteByte(Out, FGCExtension.TransparentColorIndex);
  WriteByte(Out, FGCExtension.Terminator);
}

void TGIFGraphicControlExtension::LoadData(TGIFInput& In) {
  // A plain read: what a short block does not deliver stays 0.
  uint8_t b[6] = {};
  In.Read(b, 6);
  FGCExtension.BlockSize = b[0];
  FGCExtension.PackedFields = b[1];
  FGCExtension.DelayTime = GetWord(b + 2);
  FGCExtension.TransparentColorIndex = b[4];
  FGCExtension.Terminator = b[5];
}

// ---- plain text ----

uint32_t TGIFTextExtension::ForegroundColor() const {
  // Looked up at each call, so the colour follows changes to the active table; a frame is
  // required.
  return Frame()->ActiveColorTable().GetColor(FPlainTextExtension.TextFGColorIndex);
}

uint32_t TGIFTextExtension::BackgroundColor() const {
  return Frame()->ActiveColorTable().GetColor(FPlainTextExtension.TextBGColorIndex);
}

// The default BlockSize of 12 counts the fields after it: four words and four bytes. LoadData
// therefore reads 13 bytes, with the words at offsets 1, 3, 5 and 7, before the text sub-blocks.
void TGIFTextExtension::SaveData(std::string& Out) const {
  const auto& r = FPlainTextExtension;
  WriteByte(Out, r.BlockSize);
  WriteWord(Out, r.Left);
  WriteWord(Out, r.Top);
  WriteWord(Out, r.Width);
  WriteWord(Out, r.Height);
  WriteByte(Out, r.CellWidth);
  WriteByte(Out, r.CellHeight);
  WriteByte(Out, r.TextFGColorIndex);
  WriteByte(Out, r.TextBGColorIndex);
  WriteTextBlocks(Out, FText);
}

void TGIFTextExtension::LoadData(TGIFInput& In) {
  uint8_t b[13];
  ReadStrict(In, b, 13);
  auto& r = FPlainTextExtension;
  r.BlockSize = b[0];
  r.Left = GetWord(b + 1);
  r.Top = GetWord(b + 3);
  r.Width = GetWord(b + 5);
  r.Height = GetWord(b + 7);
  r.CellWidth = b[9];
  r.CellHeight = b[10];
  r.TextFGColorIndex = b[11];
  r.TextBGColorIndex = b[12];
  FText = ReadTextBlocks(In);
}

// ---- comment ----

void TGIFCommentExtension::SaveData(std::string& Out) const {
  // A comment has no fixed header: its text sub-blocks follow the label directly.
  WriteTextBlocks(Out, FText);
}
void TGIFCommentExtension::LoadData(TGIFInput& In) {
  FText = ReadTextBlocks(In);
}

// ---- application ----

TGIFApplicationRec TGIFApplicationExtension::MakeIdent(std::string_view Text) {
  // Text beyond 11 bytes is cut and a shorter one is filled with zeros, whereas the setters below
  // fill with spaces. The lookup compares raw bytes, so the two paddings do not match each other.
  TGIFApplicationRec r{};
  for (size_t i = 0; i < r.size() && i < Text.size(); ++i) r[i] = uint8_t(Text[i]);
  return r;
}

String TGIFApplicationExtension::Identifier() const {
  return BytesToString(FIdent.data(), 8);
}

// Writes bytes 0 to 7 and leaves the authentication code in bytes 8 to 10 alone; longer text is
// cut.
void TGIFApplicationExtension::SetIdentifier(StringView Value) {
  for (size_t i = 0; i < 8; ++i) FIdent[i] = i < Value.size() ? uint8_t(Value[i]) : 0x20;
}

String TGIFApplicationExtension::Authentication() const {
  return BytesToString(FIdent.data() + 8, 3);
}

void TGIFApplicationExtension::SetAuthentication(StringView Value) {
  for (size_t i = 0; i < 3; ++i) FIdent[8 + i] = i < Value.size() ? uint8_t(Value[i]) : 0x20;
}

// AClass needs label 0xFF, because the object created from it checks that label when it loads.
void TGIFApplicationExtension::RegisterExtension(const TGIFApplicationRec& AIdent,
                                                 const TGIFExtensionClass* AClass) {
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  r.Apps.emplace_back(AIdent, AClass);
}

// Blocks whose identifier no longer has an entry are read as TGIFUnknownAppExtension.
void TGIFApplicationExtension::UnregisterExtension(const TGIFExtensionClass* AClass) {
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  std::erase_if(r.Apps, [&](const auto& e) { return e.second == AClass; });
}

void TGIFApplicationExtension::SaveData(std::string& Out) const {
  WriteByte(Out, 11);
  Out.append(reinterpret_cast<const char*>(FIdent.data()), FIdent.size());
  WriteAppData(Out);
}

void TGIFApplicationExtension::LoadData(TGIFInput& In) {
  const uint8_t size = ReadByteOrZero(In);
  if (size < 10) GIFError("Unsupported Application Extension block size");
  // Clearing first leaves the eleventh byte 0 when the identifier has only 10.
  FIdent.fill(0);
  if (size == 10) {
    ReadStrict(In, FIdent.data(), 10);
  } else {
    ReadStrict(In, FIdent.data(), 11);
    // Moves past the rest of a longer identifier block, so that ReadAppData starts on the length
    // of the first data sub-block.
    In.Skip(size_t(size - 11));
  }
  ReadAppData(In);
}

// The base class has no reader of its own: it keeps nothing and skips the data.
void TGIFApplicationExtension::WriteAppData(std::string& Out) const {
  WriteByte(Out, 0);
}

void TGIFApplicationExtension::ReadAppData(TGIFInput& In) {
  // Walks to just after the terminator, where the next block begins; the end of the stream also
  // stops it.
  for (;;) {
    const int len = In.ReadByte();
    if (len <= 0) break;
    In.Skip(size_t(len));
  }
}

void TGIFUnknownAppExtension::ReadAppData(TGIFInput& In) {
  // A second load replaces the blocks instead of adding to them.
  FBlocks.clear();
  for (;;) {
    const int len = In.ReadByte();
    if (len <= 0) break;
    TGIFBlock block;
    // A length here is 1 to 255, so TGIFBlock::Size can return it as a byte without loss.
    block.Data.resize(size_t(len));
    ReadStrict(In, block.Data.data(), size_t(len));
    FBlocks.push_back(std::move(block));
  }
}

void TGIFUnknownAppExtension::WriteAppData(std::string& Out) const {
  for (const TGIFBlock& b : FBlocks) {
    WriteByte(Out, b.Size());
    Out.append(reinterpret_cast<const char*>(b.Data.data()), b.Data.size());
  }
  WriteByte(Out, 0);
}

// A new object is saved as NETSCAPE2.0 unless loading or a setter changes the identifier.
TGIFAppExtNSLoop::TGIFAppExtNSLoop(THtGIFFrame* AFrame)
    : TGIFApplicationExtension(AFrame, MakeIdent("NETSCAPE2.0")) {}

// Each length counts the id byte: 3 is id 1 plus a two-byte loop count, 5 is id 2 plus a four-byte
// buffer size. The second sub-block is left out for a buffer size of 0.
void TGIFAppExtNSLoop::WriteAppData(std::string& Out) const {
  WriteByte(Out, 3);
  WriteByte(Out, 1);
  WriteWord(Out, FLoops);
  if (FBufferSize != 0) {
    WriteByte(Out, 5);
    WriteByte(Out, 2);
    // Low word first, matching the byte order in ReadAppData: 0x00012345 is written as 0x2345,
    // then 0x0001.
    WriteWord(Out, uint16_t(FBufferSize));
    WriteWord(Out, uint16_t(FBufferSize >> 16));
  }
  WriteByte(Out, 0);
}

// The low three bits of the id select the field. Sub-blocks with other ids, and surplus bytes of
// known ones, are skipped through rest, so the next length is read from the right place.
void TGIFAppExtNSLoop::ReadAppData(TGIFInput& In) {
  uint8_t len = ReadByteOrZero(In);
  while (len != 0) {
    const uint8_t id = ReadByteOrZero(In);
    int32_t rest = len - 1;
    if ((id & 7) == 1) {
      // A shorter length would make rest negative, and its conversion to size_t would ask for a
      // huge skip. The length check for the buffer size serves the same end.
      if (len < 3) GIFError("Invalid GIF data");
      uint8_t b[2];
      ReadStrict(In, b, 2);
      FLoops = GetWord(b);
      rest = len - 3;
    } else if ((id & 7) == 2) {
      if (len < 5) GIFError("Invalid GIF data");
      uint8_t b[4];
      ReadStrict(In, b, 4);
      FBufferSize =
          uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
      rest = len - 5;
    }
    In.Skip(size_t(rest));
    len = ReadByteOrZero(In);
  }
}

// ---- the list ----

TGIFExtensionList::~TGIFExtensionList() {
  // Clear goes through Delete, which touches the frame, so a non-null frame must still be alive
  // here.
  Clear();
}

// The first graphic control extension becomes the frame's FGCE; later ones are listed without
// replacing it. The returned pointer stays valid as the list grows, because the vector moves
// owning pointers and not the objects.
TGIFExtension* TGIFExtensionList::Add(const TGIFExtensionClass& AClass) {
  std::unique_ptr<TGIFExtension> e = AClass.Create(FFrame);
  TGIFExtension* p = e.get();
  FItems.push_back(std::move(e));
  if (&AClass == &TGIFGraphicControlExtension::ClassInfo && FFrame && !FFrame->FGCE)
    FFrame->FGCE = static_cast<TGIFGraphicControlExtension*>(p);
  return p;
}

int32_t TGIFExtensionList::IndexOf(const TGIFExtension* Item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Item) return int32_t(i);
  return -1;
}

// An index out of range is ignored. FGCE is reset before the erase frees the object, or the frame
// would keep a dangling pointer; another graphic control extension in the list does not take its
// place.
void TGIFExtensionList::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count()) return;
  if (FFrame && FFrame->FGCE == FItems[size_t(Index)].get()) FFrame->FGCE = nullptr;
  FItems.erase(FItems.begin() + Index);
}

// An item that is not in the list gives index -1, which Delete ignores.
void TGIFExtensionList::Remove(TGIFExtension* Item) {
  Delete(IndexOf(Item));
}

// Deletes one by one from the back, so nothing has to shift and FGCE is reset when its object
// goes.
void TGIFExtensionList::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
}

void TGIFExtensionList::LoadFromStream(TGIFInput& In) {
  for (;;) {
    const int b = In.ReadByte();
    if (b < 0) break;
    if (b != 0x21) {
      // The byte belongs to whatever follows the extensions, so it is put back for the caller.
      In.Seek(In.Position() - 1);
      break;
    }
    const TGIFExtensionClass* c = TGIFExtension::FindExtension(In);
    if (!c) GIFError("Unknown extension type");
    // FindExtension leaves the stream after the introducer, but the object's LoadFromStream reads
    // the introducer itself.
    In.Seek(In.Position() - 1);
    TGIFExtension* e = Add(*c);
    try {
      e->LoadFromStream(In);
    } catch (...) {
      // A half-read extension must not stay to be saved or serve as FGCE; those loaded before it
      // remain.
      Remove(e);
      throw;
    }
  }
}

void TGIFExtensionList::SaveToStream(std::string& Out) const {
  for (const auto& e : FItems) e->SaveToStream(Out);
}

// Without the self check the list would double. The copies get their classes from the registries
// as they are now, so a source label that has since been unregistered raises "Unknown extension
// type".
void TGIFExtensionList::Assign(const TGIFExtensionList& Source) {
  if (&Source == this) return;
  std::string bytes;
  Source.SaveToStream(bytes);
  TGIFInput in(bytes);
  LoadFromStream(in);
}

}  // namespace ht
