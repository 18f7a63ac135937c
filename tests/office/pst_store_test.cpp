#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "canvas/matrix.h"
#include "office/pst_fixtures.h"
#include "office/mail/pst_folder.h"
#include "office/mail/pst_heap.h"

namespace {

using namespace ht;
using namespace pstfix;

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return StringToUtf8(e.Message());
  }
  return "no error";
}

// Replaces every occurrence of a byte pattern; returns how many there were.
int Patch(Bytes& b, const Bytes& from, const Bytes& to) {
  int n = 0;
  for (auto it = std::search(b.begin(), b.end(), from.begin(), from.end()); it != b.end();
       it = std::search(it + long(from.size()), b.end(), from.begin(), from.end())) {
    std::copy(to.begin(), to.end(), it);
    ++n;
  }
  return n;
}

Bytes Le32(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TPSTFolder* Child(TPSTFolder* f, const char16_t* name) {
  for (auto& c : f->SubFolders)
    if (c->Name == name) return c.get();
  return nullptr;
}

std::vector<String> Subjects(TPSTFile& file, TPSTFolder& f) {
  std::vector<String> r;
  uint32_t nid = 0;
  for (bool ok = f.GetFirstMessage(nid); ok; ok = f.GetNextMessage(nid)) {
    auto m = std::make_shared<TPSTMessage>(nullptr, u"", u"", 0, 0, nullptr);
    m->Load(nid, &file);
    r.push_back(m->Subject());
  }
  return r;
}

std::shared_ptr<TPSTMessage> FirstMessage(TPSTFile& file, TPSTFolder& f, int skip = 0) {
  uint32_t nid = 0;
  bool ok = f.GetFirstMessage(nid);
  while (ok && skip-- > 0) ok = f.GetNextMessage(nid);
  if (!ok) return nullptr;
  auto m = std::make_shared<TPSTMessage>(nullptr, u"msg", u"msg", 0, 0, nullptr);
  m->Load(nid, &file);
  return m;
}

// ---- the store ----

TEST(PSTStore, OpensBothLayoutsAndFindsTheFolderTree) {
  struct Case {
    const char* Name;
    Options O;
    TPSTFileType Type;
  };
  Options fourK;
  fourK.FourK = true;
  Options packed = fourK;
  packed.Compress = true;
  Options ost;
  ost.FourK = true;
  ost.Version = 23;
  ost.OSTMagic = true;
  Options crypt;
  crypt.Crypt = 1;
  Options all = packed;
  all.Crypt = 1;
  const Case cases[] = {{"unicode", {}, TPSTFileType::PST64BIT},
                        {"4k pages", fourK, TPSTFileType::PST64BIT_4KPAGE},
                        {"4k compressed", packed, TPSTFileType::PST64BIT_4KPAGE},
                        {"ost version 23", ost, TPSTFileType::PST64BIT_4KPAGE},
                        {"permutation", crypt, TPSTFileType::PST64BIT},
                        {"4k compressed permutation", all, TPSTFileType::PST64BIT_4KPAGE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = OpenBytes(Build(SmallTree(), c.O));
    EXPECT_EQ(f->FileType, c.Type);
    EXPECT_EQ(f->IPMNID, pstw::Writer::kIPMNID);
    ASSERT_NE(f->IPMRootFolder, f->RootFolder.get());
    EXPECT_EQ(f->IPMRootFolder->Name, u"Top of Personal Folders");
    TPSTFolder* inbox = Child(f->IPMRootFolder, u"Inbox");
    ASSERT_TRUE(inbox);
    ASSERT_TRUE(Child(inbox, u"Archive"));
    EXPECT_EQ(Subjects(*f, *inbox), (std::vector<String>{u"Hello 0", u"Hello 1", u"Hello 2"}));
    auto m = FirstMessage(*f, *inbox, 1);
    ASSERT_TRUE(m);
    auto a = m->GetAttachment(0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Data(), Bytes(20000, 'q'));
  }
}

TEST(PSTStore, CompressedBlocksInflateAndEqualSizesAreStored) {
  Options o;
  o.FourK = true;
  o.Compress = true;
  Writer w(o);
  const Bytes b = w.Build(SmallTree());
  // The writer compresses what shrinks: both kinds are present.
  int packed = 0, stored = 0;
  for (auto& [bid, v] : w.Blocks) {
    const uint64_t t = v.first + ((uint64_t(v.second) + 23) / 512 + 1) * 512 - 24;
    const uint16_t inflated = uint16_t(b[t + 18] | (b[t + 19] << 8));
    (inflated != v.second ? packed : stored)++;
  }
  EXPECT_GT(packed, 0);
  EXPECT_GT(stored, 0);
  auto f = OpenBytes(b);
  auto m = FirstMessage(*f, *Child(f->IPMRootFolder, u"Inbox"));
  EXPECT_EQ(m->TextBody(), u"Body text 0\r\nsecond line");
}

TEST(PSTStore, RefusesWhatItDoesNotRead) {
  const Bytes good = Build(SmallTree());
  struct Case {
    uint16_t Version;
    uint8_t Crypt;
    const char* Message;
  };
  const Case cases[] = {
      {14, 0, "Unsupported 32 bit PST"},       {15, 0, "Unsupported 32 bit PST"},
      {17, 0, "Unsupported 32 bit PST"},       {5000, 0, "Unsupported 32 bit PST"},
      {23, 2, "Unsupported PST Encryption 2"}, {23, 9, "Unsupported PST Encryption 9"}};
  for (const Case& c : cases) {
    Bytes b = good;
    b[10] = uint8_t(c.Version);
    b[11] = uint8_t(c.Version >> 8);
    b[513] = c.Crypt;
    EXPECT_EQ(ErrorOf([&] { OpenBytes(b); }), c.Message) << c.Version;
  }
  EXPECT_EQ(ErrorOf([&] { OpenBytes(Bytes(good.begin(), good.begin() + 500)); }),
            "Error reading PST file");
  EXPECT_EQ(ErrorOf([&] { OpenBytes({}); }), "Error reading PST file");
  // Root pages past the end of the file.
  EXPECT_EQ(ErrorOf([&] { OpenBytes(Bytes(good.begin(), good.begin() + 1000)); }),
            "Error reading PST file");
}

TEST(PSTStore, AMissingBlockIsReported) {
  Writer w;
  Bytes b = w.Build(SmallTree());
  // The message store's node names a block the block tree lacks: its node-tree
  // leaf entry (NID, data BID, subnode BID 0), not an index entry of the same key.
  const uint64_t bid = w.NodeData[0x21];
  Bytes from(24, 0);
  from[0] = 0x21;
  for (int i = 0; i < 8; ++i) from[8 + size_t(i)] = uint8_t(bid >> (8 * i));
  auto it = std::search(b.begin(), b.end(), from.begin(), from.end());
  ASSERT_NE(it, b.end());
  it[9] = uint8_t(it[9] + 0x40);
  EXPECT_EQ(ErrorOf([&] { OpenBytes(b); }), "PST Block not found");
}

TEST(PSTStore, WithoutAnIPMSubtreeEntryTheRootFolderServes) {
  Options o;
  o.WithIPMEntry = false;
  auto f = OpenBytes(Build(SmallTree(), o));
  EXPECT_EQ(f->IPMNID, 0u);
  EXPECT_EQ(f->IPMRootFolder, f->RootFolder.get());
  ASSERT_EQ(f->RootFolder->SubFolders.size(), 1u);
  EXPECT_EQ(f->RootFolder->SubFolders[0]->Name, u"Top of Personal Folders");
}

TEST(PSTStore, DamagedStoresRaiseAndNeverHang) {
  Folder big = SmallTree();
  for (int i = 0; i < 40; ++i) {
    Message m;
    m.Subject = u"filler " + N(i);
    big.Children[1].Messages.push_back(m);
  }
  Writer w;
  const Bytes good = w.Build(big);
  {
    // A node-tree page whose first child is the page itself.
    Bytes b = good;
    const uint64_t at = w.NodeRootOffset;
    ASSERT_GT(b[at + 491], 0) << "the node tree has one level";
    const uint64_t bid = uint64_t(b[at + 504]) | (uint64_t(b[at + 505]) << 8);
    for (int i = 0; i < 8; ++i) {
      b[at + 8 + size_t(i)] = uint8_t(bid >> (8 * i));
      b[at + 16 + size_t(i)] = uint8_t(at >> (8 * i));
    }
    EXPECT_EQ(ErrorOf([&] { OpenBytes(b); }), "Damaged PST file: the pages of a B-tree form a loop");
  }
  {
    // The message store's heap names its root past the heap.
    Bytes b = good;
    const uint64_t at = w.Blocks[w.NodeData[0x21]].first;
    b[at + 4] = 0x20;
    b[at + 5] = 0;
    b[at + 6] = 5;
    b[at + 7] = 0;
    EXPECT_EQ(ErrorOf([&] { OpenBytes(b); }), "HID block index out of range");
  }
  {
    // Inbox's hierarchy table names a row past its matrix.
    Bytes b = good;
    const uint32_t table = (0x500 << 5) | 13, archive = (0x502 << 5) | 2;
    const uint64_t at = w.Blocks[w.NodeData[table]].first;
    const uint16_t cb = w.Blocks[w.NodeData[table]].second;
    Bytes block(b.begin() + long(at), b.begin() + long(at + cb));
    const Bytes from = Cat(Le32(archive), Le32(0));
    auto it = std::search(block.begin(), block.end(), from.begin(), from.end());
    ASSERT_NE(it, block.end());
    b[at + size_t(it - block.begin()) + 4] = 7;
    EXPECT_EQ(ErrorOf([&] { OpenBytes(b); }), "Damaged PST file: a table row lies outside its data");
  }
  {
    // Inbox's hierarchy table lists Inbox itself.
    Bytes b = good;
    const uint32_t inbox = (0x500 << 5) | 2, archive = (0x502 << 5) | 2;
    ASSERT_GT(Patch(b, Cat(Le32(archive), Le32(0)), Cat(Le32(inbox), Le32(0))), 0);
    EXPECT_EQ(ErrorOf([&] { OpenBytes(b); }), "Damaged PST file: a folder holds itself");
  }
  {
    // A page of the wrong type.
    Bytes b = good;
    b[w.NodeRootOffset + 496] = 0x80;
    b[w.NodeRootOffset + 497] = 0x80;
    EXPECT_EQ(ErrorOf([&] { OpenBytes(b); }),
              "Damaged PST file: the node B-tree's root is not a node page");
  }
}

TEST(PSTStore, EveryTruncationRaisesCleanly) {
  const Bytes good = Build(SmallTree());
  for (size_t n = 576; n < good.size(); n += 997) {
    Bytes b(good.begin(), good.begin() + long(n));
    EXPECT_NE(ErrorOf([&] { OpenBytes(b); }), "no error") << n;
  }
}

// ---- heaps and contexts ----

TEST(PSTContexts, PropertyValues) {
  Folder top = SmallTree();
  Message& m = top.Children[0].Messages[0];
  m.Extra.push_back(StrProp(0x0037, u"\x01\x01Marked subject"));
  String longBody;
  for (int i = 0; i < 3000; ++i) longBody += u"line " + N(i) + u"\n";
  m.TextBody = longBody + String(3, u'\0');
  Prop epoch{0x0E06, ptTime, 0, Bytes(8, 0)};
  m.Extra.push_back(epoch);
  m.Extra.push_back(StrProp(0x1035, u""));
  m.Extra.push_back(BinProp(0x1013, {}));
  auto f = OpenBytes(Build(top));
  auto msg = FirstMessage(*f, *Child(f->IPMRootFolder, u"Inbox"));
  EXPECT_EQ(msg->Subject(), u"Marked subject");
  EXPECT_EQ(msg->TextBody(), longBody);
  EXPECT_EQ(msg->Received(), -109205);
  EXPECT_EQ(msg->MessageID(), u"");
  EXPECT_TRUE(msg->HTMLBody().empty());
  EXPECT_EQ(msg->Props.GetIntProp(0x0E08), 1000u);
  EXPECT_EQ(msg->Props.GetIntProp(0x7777), 0u);
  EXPECT_EQ(msg->Props.GetTimeProp(0x7777), 0);
  EXPECT_NEAR(msg->Sent(), 46000.5, 1e-6);
}

TEST(PSTContexts, TablesWithoutRowsAndWithClearedCells) {
  Folder top = SmallTree();
  top.Children[0].Messages[0].Recipients[1].OmitAddress = true;
  auto f = OpenBytes(Build(top));
  TPSTFolder* archive = Child(Child(f->IPMRootFolder, u"Inbox"), u"Archive");
  EXPECT_EQ(archive->FContent.HNIDRowMatrix, 0u);
  EXPECT_EQ(archive->FContent.RowCount, 0);
  uint32_t nid = 0;
  EXPECT_FALSE(archive->GetFirstMessage(nid));
  auto msg = FirstMessage(*f, *Child(f->IPMRootFolder, u"Inbox"));
  ASSERT_EQ(msg->Recipients.size(), 2u);
  EXPECT_EQ(msg->Recipients[0].Address, u"bob@y.org");
  EXPECT_EQ(msg->Recipients[1].Name, u"Carol");
  EXPECT_EQ(msg->Recipients[1].Address, u"");
}

TEST(PSTContexts, AFolderOfManyRowBlocksListsEverySubjectOnce) {
  Folder top;
  top.Name = u"Top";
  Folder inbox;
  inbox.Name = u"Inbox";
  for (int i = 0; i < 500; ++i) {
    Message m;
    m.Subject = u"Subject " + N(i);
    inbox.Messages.push_back(m);
  }
  top.Children.push_back(inbox);
  for (bool fourK : {false, true}) {
    Options o;
    o.FourK = fourK;
    auto f = OpenBytes(Build(top, o));
    TPSTFolder* in = Child(f->IPMRootFolder, u"Inbox");
    ASSERT_GT(in->FContent.RowData.size(), 1u);
    // Blocks are padded to whole rows: joined bytes would misplace later rows.
    EXPECT_NE(in->FContent.RowData[0].Data.size() % size_t(in->FContent.RowSize), 0u);
    ASSERT_EQ(in->FContent.RowCount, 500);
    std::set<String> seen;
    for (int32_t r = 0; r < in->FContent.RowCount; ++r)
      seen.insert(in->FContent.GetStringValue(r, 0x0037, *f));
    EXPECT_EQ(seen.size(), 500u);
    EXPECT_TRUE(seen.count(u"Subject 499"));
    const std::vector<String> s = Subjects(*f, *in);
    EXPECT_EQ(std::set<String>(s.begin(), s.end()), seen);
  }
}

// ---- folders and messages ----

TEST(PSTMessages, FoldersMessagesAndAttachments) {
  Folder top = SmallTree();
  Message& m = top.Children[0].Messages[2];
  m.TextBody = u"a<b & c";
  Attachment pic;
  pic.Name = u"Pic.PNG";
  pic.MimeType = u"image/png";
  pic.ContentID = u"pic1";
  pic.ContentLocation = u"inline";
  pic.Data = {1, 2, 3};
  m.Attachments.push_back(pic);
  Attachment doc;
  doc.Name = u"doc.bin";
  doc.MimeType = u"application/octet-stream";
  doc.ContentLocation = u"Inline";
  doc.Data = {9};
  m.Attachments.push_back(doc);
  Message& hidden = top.Children[0].Messages[0];
  hidden.Attachments.push_back(doc);
  hidden.AttachFlag = false;
  auto f = OpenBytes(Build(top));
  const auto& rootSubs = f->RootFolder->SubFolders;
  EXPECT_TRUE(std::any_of(rootSubs.begin(), rootSubs.end(),
                          [&](auto& s) { return s.get() == f->IPMRootFolder; }));
  TPSTFolder* inbox = Child(f->IPMRootFolder, u"Inbox");
  auto first = FirstMessage(*f, *inbox);
  EXPECT_FALSE(first->HasAttachments());
  EXPECT_EQ(first->GetAttachment(0), nullptr);
  EXPECT_EQ(first->StateFlags(), u"");

  auto msg = FirstMessage(*f, *inbox, 2);
  EXPECT_TRUE(msg->HasAttachments());
  EXPECT_EQ(msg->StateFlags(), u" hasattachment");
  EXPECT_EQ(msg->FromAddress(), u"alice@x.org");
  EXPECT_EQ(msg->Modified(), msg->Received());
  auto a0 = msg->GetAttachment(0);
  auto a1 = msg->GetAttachment(1);
  EXPECT_TRUE(a0->InlineDisposition());
  EXPECT_EQ(a0->ContentID(), u"pic1");
  EXPECT_EQ(a0->ContentType(), u"image/png");
  EXPECT_FALSE(a1->InlineDisposition());  // "Inline" is not "inline"
  EXPECT_EQ(a0->FileSize(), 3);
  EXPECT_EQ(a0->Location(), u"Bob");

  IHtVirtualFolderPtr body = msg->FindFirst();
  ASSERT_TRUE(body);
  EXPECT_EQ(body->Name(), u"body.olm");
  std::istream* s = body->AsStream();
  ASSERT_TRUE(s);
  std::string text((std::istreambuf_iterator<char>(*s)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "a&lt;b &amp; c");
  EXPECT_EQ(body->FileSize(), int64_t(text.size()));
  auto* tagged = dynamic_cast<TTagBytesStream*>(s);
  ASSERT_TRUE(tagged);
  EXPECT_EQ(tagged->Message.get(), static_cast<IHtVirtualFolder*>(msg.get()));
  EXPECT_EQ(msg->FindNext()->Name(), u"Pic.PNG");
  EXPECT_EQ(msg->FindNext()->Name(), u"doc.bin");
  EXPECT_EQ(msg->FindNext(), nullptr);
  EXPECT_EQ(msg->Find(u"pic.png")->Name(), u"Pic.PNG");
  EXPECT_EQ(msg->Find(u"BODY.OLM")->Name(), u"body.olm");
  EXPECT_EQ(msg->Find(u"none"), nullptr);

  // An HTML body is the body file itself.
  auto report = FirstMessage(*f, *Child(f->IPMRootFolder, u"Sent"));
  IHtVirtualFolderPtr htmlFile = report->Find(u"body.olm");
  std::istream* hs = htmlFile->AsStream();
  std::string html((std::istreambuf_iterator<char>(*hs)), std::istreambuf_iterator<char>());
  EXPECT_EQ(html, "<p>Hi!</p>");
  EXPECT_EQ(report->HTMLBodyText(), u"<p>Hi!</p>");
}

TEST(PSTMessages, HTMLBodyCodePages) {
  Folder top = SmallTree();
  Message& m = top.Children[1].Messages[0];
  m.HTMLBody = {0xC0, 0xE1};  // "Аб" in 1251
  m.CodePage = 1251;
  Message m2 = m;
  m2.CodePage = 12345;  // no such page: one character per byte
  top.Children[1].Messages.push_back(m2);
  auto f = OpenBytes(Build(top));
  TPSTFolder* sent = Child(f->IPMRootFolder, u"Sent");
  EXPECT_EQ(FirstMessage(*f, *sent)->HTMLBodyText(), u"\u0410\u0431");
  EXPECT_EQ(FirstMessage(*f, *sent, 1)->HTMLBodyText(), u"\u00C0\u00E1");
}

TEST(PSTMessages, AMissingMessageIsReported) {
  auto f = OpenBytes(Build(SmallTree()));
  auto m = std::make_shared<TPSTMessage>(nullptr, u"", u"", 0, 0, nullptr);
  EXPECT_EQ(ErrorOf([&] { m->Load(0x7FFFFFE4, f.get()); }), "Message not found");
}

TEST(PSTMessages, ClonedFoldersKeepTheirOwnCursor) {
  auto f = OpenBytes(Build(SmallTree()));
  TPSTFolder* inbox = Child(f->IPMRootFolder, u"Inbox");
  std::unique_ptr<TPSTFolder> c = inbox->Clone();
  EXPECT_TRUE(c->SubFolders.empty());
  uint32_t a = 0, b = 0;
  ASSERT_TRUE(inbox->GetFirstMessage(a));
  ASSERT_TRUE(inbox->GetNextMessage(a));
  ASSERT_TRUE(c->GetFirstMessage(b));
  EXPECT_NE(a, b);
  EXPECT_EQ(Subjects(*f, *c).size(), 3u);
}

}  // namespace
