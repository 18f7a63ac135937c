#include "office/rtf/rtf_processor.h"

#include <algorithm>

#include "canvas/document_converter.h"
#include "core/html/html_encode.h"
#include "office/base/office_document.h"
#include "office/rtf/rtf_control_words.h"

namespace ht {

// --- states -------------------------------------------------------------------------

void TRTFState::Assign(const TRTFState& Other) {
  ParaStyle = Other.ParaStyle;
  CharStyle = Other.CharStyle;
  CodePage = Other.CodePage;
  Font = Other.Font;
  Destination = Other.Destination;
  InTable = Other.InTable;
  CellEnd = Other.CellEnd;
  RowEnd = Other.RowEnd;
  ListId = Other.ListId;
  ListLevel = Other.ListLevel;
  UnicodeSkip = Other.UnicodeSkip;
  ShapeLevel = Other.ShapeLevel;
  HasPard = false;
  Borders = TRTFBorder();
  LastRow = false;
}

void TRTFStack::Push(std::unique_ptr<TRTFState>& State) {
  auto copy = std::make_unique<TRTFState>();
  copy->Assign(*State);
  FItems.push_back(std::move(State));
  State = std::move(copy);
}

void TRTFStack::Pop(std::unique_ptr<TRTFState>& State) {
  if (FItems.empty()) return;
  State = std::move(FItems.back());
  FItems.pop_back();
}

const TRTFListLevel* TRTFListStyle::Level(int32_t I) const {
  if (Levels.empty()) return nullptr;
  return &Levels[size_t(std::clamp<int64_t>(I, 0, int64_t(Levels.size()) - 1))];
}

// --- destinations -------------------------------------------------------------------

TRTFDestination::~TRTFDestination() = default;

void TRTFDestination::AddText(StringView Text) {
  Processor.RunBuffer.Add(Text);
}

void TRTFDestination::AddHTML(StringView Html) {
  Processor.FlushRun();
  if (!Processor.TextOnly()) Processor.CurrentPara().Text += Html;
}

void TRTFDestination::EndGroup() {
  if (Processor.HyperlinkOpen && Processor.GroupWord == u"field") {
    Processor.FlushRun();
    Processor.CurrentPara().Text += u"</a>";
    Processor.HyperlinkOpen = false;
  }
}

TRTFPara* TRTFDestination::AddPara(TRTFPara* Para) {
  Paras.push_back(Para);
  return Para;
}

void TRTFInfoDestination::EndGroup() {
  const String& word = Processor.GroupWord;
  if (THtOfficeDocument* doc = Processor.Document) {
    if (word == u"title")
      doc->Title = Text;
    else if (word == u"author")
      doc->Author = Text;
    else if (word == u"keywords")
      doc->Keywords = Text;
  }
  // Each property group directly inside \info starts empty.
  if (Processor.ParentGroupWord() == u"info") Text.clear();
}

void TRTFHTMLDestination::AddText(StringView Text) {
  Processor.FlushRun();
  Processor.CurrentPara().Text += Text;
}

TRTFPara* TRTFHTMLDestination::AddPara(TRTFPara* Para) {
  Para->Raw = true;
  return Processor.MainDestination->AddPara(Para);
}

// --- the processor ------------------------------------------------------------------

TRTFProcessor::TRTFProcessor(TBytes Bytes, THtOfficeDocument* ADocument) : Document(ADocument) {
  if (!RTFControlWordsReady())
    throw EHtOfficeException(
        u"The RTF control-word table is not built: start the office converters first");
  MainDestination = std::make_unique<TRTFMainDestination>(*this);
  Tokenizer = std::make_unique<TRTFTokenizer>(std::move(Bytes));
  State = std::make_unique<TRTFState>();
  // Files that never write \uc (LibreOffice's among them) rely on the format's
  // default of one fallback character after each \uN.
  State->UnicodeSkip = 1;
  Tokenizer->UnicodeSymbolTail = 1;
  InfoDestination = std::make_unique<TRTFInfoDestination>(*this);
  NoneDestination = std::make_unique<TRTFNoneDestination>(*this);
  ListDestination = std::make_unique<TRTFListDestination>(*this);
  HTMLDestination = std::make_unique<TRTFHTMLDestination>(*this);
}

TRTFProcessor::~TRTFProcessor() = default;

bool TRTFProcessor::TextOnly() const {
  return Document && Document->TextOnly();
}

void TRTFProcessor::Run() {
  Destination = MainDestination.get();
  Tokenizer->NextToken();
  ProcessGroup();
}

bool TRTFProcessor::RunControlWord() {
  const TRTFCommandProc handler = FindRTFControlWord(Tokenizer->Text);
  if (!handler) return false;
  const size_t at = Tokenizer->Position;
  const bool wasEmpty = Tokenizer->Empty;
  handler(*this);
  // A handler that read nothing leaves the word for the caller to pass.
  if (Tokenizer->Position == at && Tokenizer->Empty == wasEmpty) Tokenizer->NextToken();
  return true;
}

void TRTFProcessor::ProcessGroup() {
  TRTFTokenizer& t = *Tokenizer;
  const int32_t entry = GroupWordCount;
  while (!t.Empty) {
    switch (t.Kind) {
      case TRTFTokenKind::GroupStart: {
        if (GroupWordCount >= kMaxGroupWords) {
          // Deeper than the reader follows: the whole group is passed over.
          SkipGroup();
          break;
        }
        t.NextToken();
        bool ignorable = false;
        if (t.Kind == TRTFTokenKind::Symbol && t.Text == u"*") {
          ignorable = true;
          t.NextToken();
        }
        PushWord();
        const bool known = t.Kind == TRTFTokenKind::Word && FindRTFControlWord(t.Text);
        if (known) {
          PushState();
          RunControlWord();
        } else if (ignorable) {
          SkipOpenedGroup();
          PopWord();
        } else {
          PushState();
        }
        break;
      }
      case TRTFTokenKind::GroupEnd:
        if (GroupWordCount <= entry) return;
        PopState();
        PopWord();
        t.NextToken();
        break;
      case TRTFTokenKind::Word:
        if (!RunControlWord()) t.NextToken();
        break;
      case TRTFTokenKind::Symbol:
        if (t.Text == u"\r" || t.Text == u"\n") {
          // Text output keeps the line break as a line feed.
          if (TextOnly())
            Destination->AddText(u"\n");
          else
            Destination->AddHTML(u"<br/>");
        } else if (t.Text == u"~")
          Destination->AddText(u"\u00A0");
        t.NextToken();
        break;
      case TRTFTokenKind::Text:
      case TRTFTokenKind::CharText:
        Destination->AddText(t.Text);
        t.NextToken();
        break;
      case TRTFTokenKind::Semicolon:
        // Body text: a ";" that starts a token (after a control word or a \uN
        // fallback) is as much text as one inside a run.
        Destination->AddText(u";");
        t.NextToken();
        break;
    }
  }
}

void TRTFProcessor::PushState() {
  State->Destination = Destination;
  Stack.Push(State);
}

void TRTFProcessor::PopState() {
  if (Stack.Count() == 0) return;
  // Compared as CSS text; equal sets need no text.
  const TCSSStyleSet& saved = Stack.Top().CharStyle;
  if (RunBuffer.TotalLength() > 0 && !(State->CharStyle == saved) &&
      State->CharStyle.AsString() != saved.AsString())
    FlushRun();
  Destination->EndGroup();
  Stack.Pop(State);
  TRTFDestination* back = State->Destination;
  if (back != Destination) FinishPara();
  if (back) Destination = back;
  Tokenizer->UnicodeSymbolTail = State->UnicodeSkip;
  // A font chosen inside the group ends with it (a list item's bullet in a symbol
  // font must not turn the item's text into Greek); the code page does not.
  Tokenizer->Font = State->Font;
}

void TRTFProcessor::PushWord() {
  if (GroupWordCount < kMaxGroupWords) GroupWords[size_t(GroupWordCount++)] = std::move(GroupWord);
  GroupWord = Tokenizer->Text;
}

void TRTFProcessor::PopWord() {
  if (GroupWordCount == 0) {
    GroupWord.clear();
    return;
  }
  GroupWord = std::move(GroupWords[size_t(--GroupWordCount)]);
}

StringView TRTFProcessor::ParentGroupWord() const {
  return GroupWordCount > 0 ? StringView(GroupWords[size_t(GroupWordCount - 1)]) : StringView();
}

void TRTFProcessor::SkipGroup(int64_t Depth) {
  TRTFTokenizer& t = *Tokenizer;
  int64_t depth = Depth;
  while (depth > 0 && t.NextToken()) {
    if (t.Kind == TRTFTokenKind::Word && t.Text == u"bin")
      SkipBinary();
    else if (t.Kind == TRTFTokenKind::GroupStart)
      ++depth;
    else if (t.Kind == TRTFTokenKind::GroupEnd)
      --depth;
  }
  t.NextToken();
}

void TRTFProcessor::SkipOpenedGroup() {
  const TRTFTokenKind k = Tokenizer->Kind;
  SkipGroup(1 + (k == TRTFTokenKind::GroupStart) - (k == TRTFTokenKind::GroupEnd));
}

void TRTFProcessor::SkipBinary() {
  TRTFTokenizer& t = *Tokenizer;
  if (t.Param > 0) t.Position += size_t(std::min<uint64_t>(uint64_t(t.Param), t.End - t.Position));
}

void TRTFProcessor::FlushRun() {
  if (RunBuffer.TotalLength() == 0) return;
  TRTFPara& para = CurrentPara();
  const String run = RunBuffer.AsString();
  if (TextOnly()) {
    para.Text += run;
  } else {
    para.Text += u"<span ";
    para.Text += State->CharStyle.AsStyleAttribute();
    para.Text += u">";
    para.Text += HTMLEncode(run);
    para.Text += u"</span>";
  }
  RunBuffer.Clear();
}

TRTFPara* TRTFProcessor::MakePara() {
  FParas.push_back(std::make_unique<TRTFPara>());
  return FParas.back().get();
}

TRTFShapeDestination* TRTFProcessor::EnterShape() {
  // Deeper than groups nest only through words outside their own group; those
  // share the last level.
  const size_t level = size_t(std::clamp(State->ShapeLevel, 0, kMaxGroupWords));
  while (FShapeDestinations.size() <= level)
    FShapeDestinations.push_back(std::make_unique<TRTFShapeDestination>(*this));
  TRTFShapeDestination* d = FShapeDestinations[level].get();
  // What a shape left behind without reaching its end is not this one's.
  d->Paras.clear();
  State->ShapeLevel = int32_t(level) + 1;
  return d;
}

TRTFPlainDestination* TRTFProcessor::EnterInstruction() {
  if (FInstructionDepth == FInstructionDestinations.size())
    FInstructionDestinations.push_back(std::make_unique<TRTFPlainDestination>(*this));
  TRTFPlainDestination* d = FInstructionDestinations[FInstructionDepth++].get();
  d->Text.clear();
  d->Paras.clear();
  return d;
}

void TRTFProcessor::LeaveInstruction() {
  if (FInstructionDepth > 0) --FInstructionDepth;
}

void TRTFProcessor::NewPara() {
  // FinishPara clears the pard flag; a \pard read before the paragraph's first
  // text belongs to the paragraph it starts, so it is kept here.
  if (Para) FinishPara();
  Para = Destination->AddPara(MakePara());
}

void TRTFProcessor::FinishPara() {
  FlushRun();
  if (!Para) return;
  TRTFPara& p = *Para;
  p.State = std::move(State);
  p.ListType = -1;
  p.LegacyListType = LegacyListType;
  p.State->HasPard = PardFlag;
  p.IsLastRow = p.State->LastRow;
  // Text output gets an empty line, HTML a visible empty paragraph.
  if (p.Text.empty() && !p.State->InTable && !TextOnly()) p.Text = u"&nbsp;";
  State = std::make_unique<TRTFState>();
  State->Assign(*p.State);
  // The cell and row marks belong to the paragraph they end: the next paragraph of
  // a cell that follows starts without them, so cells of several paragraphs keep
  // them all.
  State->CellEnd = false;
  State->RowEnd = false;
  Para = nullptr;
  PardFlag = false;
}

TRTFPara& TRTFProcessor::CurrentPara() {
  if (!Para) NewPara();
  return *Para;
}

void TRTFProcessor::SetCharProp(StringView Name, StringView Value) {
  if (State->CharStyle.GetValue(Name) == Value) return;
  FlushRun();
  State->CharStyle.SetValue(Name, Value);
}

void TRTFProcessor::SetCodePage(int32_t Value) {
  State->CodePage = Value;
  Tokenizer->CodePage = Value;
}

TRTFCellProp* TRTFProcessor::CurrentCell() {
  if (!RowPara || CellIndex < 0 || CellIndex >= kMaxRowCells) return nullptr;
  if (size_t(CellIndex) >= RowPara->Cells.size()) RowPara->Cells.resize(size_t(CellIndex) + 1);
  return &RowPara->Cells[size_t(CellIndex)];
}

}  // namespace ht
