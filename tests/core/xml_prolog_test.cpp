// What a document holds beside its root element (processing instructions, the
// document type declaration, comments before and after the root) and the blanks after
// an element's last child: both readers keep them, every writer puts them back in
// their places, and what is saved reads back to the same tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/fast_string.h"
#include "core/xml_json/xml_node.h"
#include "core/xml_json/xml_utf8_reader.h"
#include "test_util.h"
#include "xml_prolog_cases.h"

namespace {

using namespace ht;
using namespace xmlprolog;
using httest::U8;

// Kind, tag, own content, trailing blanks, attributes and child count of every node
// in document order.
std::string TreeDump(const THtXMLNode& Root) {
  String out;
  for (const THtNode* n = &Root; n; n = n->NextNode()) {
    const auto* x = dynamic_cast<const THtXMLNode*>(n);
    out += IntToStr(int32_t(n->TagType)) + u" <" + n->Tag() + u"> [" + n->Content() + u"] " +
           IntToStr(int64_t(x ? x->TrailingBlanks() : 0)) + u" " + IntToStr(n->Count());
    if (const THtAttributes* a = n->Attributes())
      for (int32_t i = 0; i < a->Count(); ++i)
        out += u" " + a->GetName(i) + u"=[" + a->GetValue(i) + u"]";
    out += u"\n";
  }
  return U8(out);
}

// The prolog and, WithPIs, the processing instructions (else the prolog without
// them, as the UTF-8 forms write it).
std::string PrologDump(const THtXMLNode& Root, bool WithPIs) {
  String out;
  if (const auto* items = Root.Prolog())
    for (const TXMLPrologItem& i : *items) {
      if (!WithPIs && i.Kind == THTMLTokenType::htDirective) continue;
      out += String(i.AfterRoot ? u"after " : u"before ") + IntToStr(int32_t(i.Kind)) + u" [" +
             i.Text + u"]";
      if (WithPIs && !i.AfterRoot) out += u" " + IntToStr(i.PIsBefore);
      out += u"\n";
    }
  if (const auto* pis = Root.ProcessingInstructins(); pis && WithPIs)
    for (const String& pi : *pis) out += u"<?" + pi + u"?>\n";
  return U8(out);
}

std::string Dump(const THtXMLNode& Root, bool WithPIs = true) {
  return TreeDump(Root) + PrologDump(Root, WithPIs);
}

enum class TReader { General, Utf8 };

// Bytes read by one of the two readers.
std::unique_ptr<THtXMLNode> Read(std::string_view Bytes, TReader Reader) {
  auto n = std::make_unique<THtXMLNode>();
  if (Reader == TReader::General)
    n->LoadFromString(THtXMLNode::StreamtoText(Bytes, THtmlEncoding::heDefault));
  else
    n->LoadFromBytes(Bytes);
  return n;
}

std::vector<TReader> Readers() {
  return {TReader::General, TReader::Utf8};
}

TEST(XMLProlog, BothReadersKeepTheSameParts) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    const std::string doc = CodeForm(c, c.Root);
    const std::string general = Dump(*Read(doc, TReader::General));
    EXPECT_EQ(Dump(*Read(doc, TReader::Utf8)), general);
    THtXMLNode direct;
    EXPECT_EQ(ReadUtf8XML(direct, doc, THtmlEncoding::heDefault), c.Utf8Reads);
    if (c.Utf8Reads) {
      EXPECT_EQ(Dump(direct), general);
    }
    // The parts before the root are in the prolog or the list of instructions.
    size_t parts = 0;
    const auto n = Read(doc, TReader::General);
    if (n->Prolog()) parts += n->Prolog()->size();
    if (n->ProcessingInstructins()) parts += n->ProcessingInstructins()->size();
    EXPECT_EQ(parts, c.Before.size() + c.After.size());
  }
}

TEST(XMLProlog, CompactFormsWriteCanonicalInputsBack) {
  for (const TCase& c : kCases)
    for (const TReader reader : Readers()) {
      SCOPED_TRACE(std::string(c.Name) + (reader == TReader::General ? " general" : " utf8"));
      const std::string code = CodeForm(c, Written(c));
      const std::string utf8 = Utf8Form(c, Written(c));
      if (c.CodeKeepsRoot) {
        const auto n = Read(CodeForm(c, c.Root), reader);
        EXPECT_EQ(U8(n->Code()), code);
        EXPECT_EQ(U8(n->XML()), code);
      }
      const auto n = Read(Utf8Form(c, c.Root), reader);
      EXPECT_EQ(n->UTF8Code(true), utf8);
      const std::string file = httest::TempDir() + "prolog_compact.xml";
      n->SaveToFileUTF8(Utf8ToString(file));
      EXPECT_EQ(httest::ReadFile(file), "\xEF\xBB\xBF" + utf8);
      // Without the declaration the parts begin the text.
      EXPECT_EQ(n->UTF8Code(false), utf8.substr(std::string(XMLUTF8Header).size() + 1));
    }
}

TEST(XMLProlog, IndentedFormsPutThePartsAroundTheRoot) {
  for (const TCase& c : kCases)
    for (const TReader reader : Readers()) {
      SCOPED_TRACE(std::string(c.Name) + (reader == TReader::General ? " general" : " utf8"));
      const auto n = Read(CodeForm(c, c.Root), reader);
      // The tree alone, as the builder writers write it.
      TFastString tree16(1024);
      n->FastFormattedCode(tree16);
      TFastRawString tree8(1024);
      n->FastUTF8FormattedCode(tree8);
      std::string formatted, utf8 = XMLUTF8Header;
      for (const std::string& p : c.Before) {
        formatted += p + "\r\n";
        if (!IsPI(p)) utf8 += "\r\n" + p;
      }
      formatted += U8(tree16.AsString());
      utf8 += tree8.AsString();
      for (const std::string& p : c.After) {
        formatted += "\r\n" + p;
        if (!IsPI(p)) utf8 += "\r\n" + p;
      }
      EXPECT_EQ(U8(n->FormattedCode()), formatted);
      EXPECT_EQ(n->UTF8FormattedCode(true), utf8);
      const std::string file = httest::TempDir() + "prolog_indented.xml";
      n->SaveToFileUTF8Format(Utf8ToString(file));
      EXPECT_EQ(httest::ReadFile(file), "\xEF\xBB\xBF" + utf8);
    }
}

TEST(XMLProlog, EverySavedFormReadsBackToTheSameTree) {
  for (const TCase& c : kCases)
    for (const TReader reader : Readers()) {
      SCOPED_TRACE(std::string(c.Name) + (reader == TReader::General ? " general" : " utf8"));
      const auto n = Read(CodeForm(c, c.Root), reader);
      const std::string file = httest::TempDir() + "prolog_saved.xml";
      for (const TReader back : Readers()) {
        // The compact UTF-8 form keeps the tree; it writes no processing instructions.
        EXPECT_EQ(Dump(*Read(n->UTF8Code(true), back), false), Dump(*n, false));
        n->SaveToFileUTF8(Utf8ToString(file));
        EXPECT_EQ(Dump(*Read(httest::ReadFile(file), back), false), Dump(*n, false));
        if (c.CodeKeepsRoot) {
          EXPECT_EQ(Dump(*Read(U8(n->Code()), back)), Dump(*n));
          n->SaveToFileANSI(Utf8ToString(file));
          // (The ANSI page holds no Cyrillic or euro sign the case does not hold.)
          EXPECT_EQ(U8(Read(httest::ReadFile(file), back)->Code()), U8(n->Code()));
        }
        // The indented forms add their layout; the prolog reads back as it was.
        EXPECT_EQ(PrologDump(*Read(U8(n->FormattedCode()), back), true), PrologDump(*n, true));
        EXPECT_EQ(PrologDump(*Read(n->UTF8FormattedCode(true), back), false),
                  PrologDump(*n, false));
        n->SaveToFileUTF8Format(Utf8ToString(file));
        EXPECT_EQ(PrologDump(*Read(httest::ReadFile(file), back), false), PrologDump(*n, false));
      }
    }
}

TEST(XMLProlog, TheRootTreeStaysAsCallersWalkIt) {
  // The blanks after the last child stay in the element's own content: no node more,
  // the same Value.
  const auto n = THtXMLNode::Create(u"<a>\n  <b/>\n  <c>t</c>\n</a>");
  EXPECT_EQ(n->Count(), 2);
  EXPECT_EQ(n->Content(), u"\n  \n  \n");
  EXPECT_EQ(n->Value(), u"\n  \n  \n");
  EXPECT_EQ(n->TrailingBlanks(), 1u);
  EXPECT_EQ(n->UTF8Code(false), "<a>\n  \n  <b/><c>t</c>\n</a>");
  // Blank texts before any child are no trailing blanks; neither are they in an
  // element that preserves space, where they are text children.
  EXPECT_EQ(THtXMLNode::Create(u"<a>\n</a>")->TrailingBlanks(), 0u);
  const auto p = THtXMLNode::Create(u"<a xml:space=\"preserve\"><b/>\n</a>");
  EXPECT_EQ(p->TrailingBlanks(), 0u);
  EXPECT_EQ(p->Count(), 2);
  // A document type declaration and comments are no processing instructions.
  const auto d = THtXMLNode::Create(
      u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE a><!--c--><a/><!--d-->");
  ASSERT_NE(d->ProcessingInstructins(), nullptr);
  EXPECT_EQ(d->ProcessingInstructins()->size(), 1u);
  EXPECT_EQ(d->GetPIAttribute(u"xml", u"encoding"), u"UTF-8");
  EXPECT_EQ(d->Count(), 0);
  EXPECT_EQ(d->Tag(), u"a");
}

TEST(XMLProlog, WritingTheContentForgetsTheTrailingBlanks) {
  const auto n = THtXMLNode::Create(u"<a>x<b/>\n</a>");
  EXPECT_EQ(n->TrailingBlanks(), 1u);
  const auto c = n->Clone();
  EXPECT_EQ(c->UTF8Code(false), "<a>x<b/>\n</a>");
  THtXMLNode assigned;
  assigned.Assign(n.get());
  EXPECT_EQ(assigned.UTF8Code(false), "<a>x<b/>\n</a>");
  n->SetContent(u"y  ");
  EXPECT_EQ(n->TrailingBlanks(), 0u);
  EXPECT_EQ(n->UTF8Code(false), "<a>y  <b/></a>");
  c->SetValue(u"z");
  EXPECT_EQ(c->UTF8Code(false), "<a>z<b/></a>");
  // A count that no longer fits the content (set by hand) moves nothing but blanks.
  assigned.SetTrailingBlanks(3);
  EXPECT_EQ(assigned.UTF8Code(false), "<a>x\n<b/></a>");
  assigned.SetTrailingBlanks(9);
  EXPECT_EQ(assigned.UTF8Code(false), "<a>x\n<b/></a>");
}

TEST(XMLProlog, ReadingAgainReplacesTheProlog) {
  THtXMLNode n;
  n.SetXML(u"<?p 1?><!DOCTYPE a><!--one--><a/>");
  n.SetXML(u"<!DOCTYPE b><b/><!--two-->");
  // The instructions stay and new ones are appended; the prolog is the new text's.
  EXPECT_EQ(U8(n.Code()), "<?p 1?>\r\n<!DOCTYPE b>\r\n<b/>\r\n<!--two-->");
  n.ClearProlog();
  EXPECT_EQ(n.Prolog(), nullptr);
  n.AddPrologItem(THTMLTokenType::htComment, u" made ", false);
  n.AddPrologItem(THTMLTokenType::htDirective, u"end", true);
  EXPECT_EQ(U8(n.Code()), "<?p 1?>\r\n<!-- made -->\r\n<b/>\r\n<?end?>");
  EXPECT_EQ(n.UTF8Code(false), "<!-- made -->\n<b/>");
  // Copies take no prolog.
  EXPECT_EQ(n.Clone()->Prolog(), nullptr);
}

TEST(XMLProlog, WhatFollowsTheRootRaisesNothing) {
  // Comments and instructions right after the root are kept; reading stops at
  // anything else, which stays unread as before.
  const struct {
    const char* Doc;
    const char* Code;
  } cases[] = {
      {"<a/>\n<!--c-->\n<b x=>", "<a/>\r\n<!--c-->"},
      {"<a/><!--c--> text <!--d-->", "<a/>\r\n<!--c-->"},
      {"<a/><?p?><!><!--c-->", "<a/>\r\n<?p?>\r\n<!--c-->"},
      {"<a/>\n<!--c--><![CDATA[x]]><!--d-->", "<a/>\r\n<!--c-->"},
      {"<a/></a><!--c-->", "<a/>"},
      {"<a/>&bad;<!--c-->", "<a/>"},
      {"<a/><!--c", "<a/>\r\n<!--c-->"},
      // A control character is text, not a blank; a reference to a blank is a blank.
      {"<a/>\x01<!--c-->", "<a/>"},
      {"<a/>\r\n\x01<!--c", "<a/>"},
      {"<a/>&#32;<!--c-->", "<a/>\r\n<!--c-->"},
      {"<a/> &#x20;\n<!--c-->", "<a/>\r\n<!--c-->"},
      {"<a/>&#x41;<!--c-->", "<a/>"},
      // A tag without a name makes no item: the general reader reads on after it.
      {"<a/></><!--c-->", "<a/>\r\n<!--c-->"},
      {"<a/><><!--c-->", "<a/>"},  // text
      {"<a/></b><!--c-->", "<a/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Doc);
    for (const TReader reader : Readers()) {
      std::unique_ptr<THtXMLNode> n;
      ASSERT_NO_THROW(n = Read(c.Doc, reader));
      EXPECT_EQ(U8(n->Code()), c.Code);
    }
  }
}

// A document type declaration the general reader passes over damaged (a quote left
// open, markup outside the subset, a second one) is not kept: written back it would
// read as another document. What is kept reads back to itself.
TEST(XMLProlog, ADamagedDoctypeIsNotKept) {
  const struct {
    const char* Doc;
    bool Kept;
  } cases[] = {
      {"<!DOCTYPE r [<!ENTITY e \"v\">] >\n<r>&e;</r>", true},
      {"<!DOCTYPE r PUBLIC \"a>b\" \"c\">\n<r/>", true},
      {"<!DOCTYPE r\xC3\xA9'-->\n<r>t</r>", false},
      {"<!DOCTYPE r<r>t</r>", false},
      {"<!DOCTYPE r ]>\n<r/>", false},
      {"<!DOCTYPE r [<!ENTITY e \"v\">] x>\n<r/>", false},
      {"<!DOCTYPE r>\n<!DOCTYPE s>\n<r/>", true},
      // Read as the tokenizer reads a document type declaration written first.
      {"<!DOCTYPE r [<!-- a > b ] -->]>\n<r/>", true},
      {"<!DOCTYPE r [<!ATTLIST r a CDATA \"]>\">]>\n<r/>", true},
      {"<!DOCTYPE r [<?pi ] ?>]>\n<r/>", true},
      {"<!DOCTYPE r [<!E]>\n<r/>", false},
      {"<!DOCTYPE r [<!--]>\n<r/>", false},
      // After a damaged one or a tag, one is no document type declaration.
      {"<!DOCTYPE r<r>t</r>&#x\xC3\xA9\r<!DOCTYPE r [<!E&]>>>\"<a//>", false},
      {"<!DOCTYPE r<r>t</r><!DOCTYPE r [<!ENTITY e \"v\">]>\n<r>t</r>", false},
      {"</x><!DOCTYPE r>\n<r>t</r>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Doc);
    for (const TReader reader : Readers()) {
      std::unique_ptr<THtXMLNode> n;
      try {
        n = Read(c.Doc, reader);
      } catch (const EHtXML&) {
        continue;  // not a document either way
      }
      size_t doctypes = 0;
      if (const auto* items = n->Prolog())
        for (const TXMLPrologItem& i : *items) doctypes += i.Kind == THTMLTokenType::htCustom;
      EXPECT_EQ(doctypes, c.Kept ? 1u : 0u);
      const std::string code = U8(n->Code());
      for (const TReader again : Readers()) EXPECT_EQ(U8(Read(code, again)->Code()), code);
    }
  }
}

TEST(XMLProlog, DocumentsWithoutRootStillFail) {
  for (const char* doc : {"<!DOCTYPE a>", "<!-- only a comment -->", "<!DOCTYPE a><!--c-->"})
    for (const TReader reader : Readers()) {
      SCOPED_TRACE(doc);
      EXPECT_THROW(Read(doc, reader), EHtXML);
    }
}

}  // namespace
