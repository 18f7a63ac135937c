// The store reader beside two outside readers of the same stores: readpst -S
// (pst-utils) and pffexport (pff-tools). Each store of the test-only writer is first
// accepted by pffinfo and readpst; then the folder tree, subjects, senders,
// recipients, plain bodies and attachment bytes must agree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "office/pst_fixtures.h"
#include "office/mail/pst_folder.h"
#include "test_util.h"

namespace {

using namespace ht;
using namespace pstfix;
namespace fs = std::filesystem;

struct Item {
  std::string Folder, Subject, FromName, FromAddress, DisplayTo, Body;
  std::vector<std::pair<std::string, std::string>> Recipients;
  std::vector<std::pair<std::string, std::string>> Attachments;  // name, bytes
};

std::string NoCR(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  return s;
}

void Collect(TPSTFile& file, TPSTFolder& f, const std::string& path, std::set<std::string>& folders,
             std::vector<Item>& items) {
  folders.insert(path);
  uint32_t nid = 0;
  for (bool ok = f.GetFirstMessage(nid); ok; ok = f.GetNextMessage(nid)) {
    auto m = std::make_shared<TPSTMessage>(nullptr, u"", u"", 0, 0, nullptr);
    m->Load(nid, &file);
    Item it{path,
            StringToUtf8(m->Subject()),
            StringToUtf8(m->FromName()),
            StringToUtf8(m->FromAddress()),
            StringToUtf8(m->DisplayTo()),
            StringToUtf8(m->TextBody()),
            {},
            {}};
    for (auto& r : m->Recipients)
      it.Recipients.emplace_back(StringToUtf8(r.Name), StringToUtf8(r.Address));
    for (int32_t i = 0; i < m->AttachmentCount; ++i) {
      auto a = m->GetAttachment(i);
      const TBytes d = a->Data();
      it.Attachments.emplace_back(StringToUtf8(a->Name()), std::string(d.begin(), d.end()));
    }
    items.push_back(std::move(it));
  }
  for (auto& c : f.SubFolders)
    Collect(file, *c, path + "/" + StringToUtf8(c->Name), folders, items);
}

Folder OracleTree() {
  Folder top = SmallTree();
  Message& m = top.Children[0].Messages[0];
  Attachment bin;
  bin.Name = u"data.bin";
  bin.MimeType = u"application/octet-stream";
  for (int i = 0; i < 30000; ++i) bin.Data.push_back(uint8_t((i * 7919) >> 3));
  m.Attachments.push_back(bin);
  m.TextBody = u"Grüße — привет\r\n" + String(9000, u'x');
  top.Children[1].Messages[0].HTMLBody.clear();
  Folder deep;
  deep.Name = u"Projects";
  Folder sub;
  sub.Name = u"Q3";
  Message q;
  q.Subject = u"Plan";
  q.FromName = u"Dave";
  q.FromAddress = u"dave@w.org";
  q.TextBody = u"Plan body";
  q.DisplayTo = u"Erin";
  q.Recipients = {{u"Erin", u"erin@v.org"}};
  sub.Messages.push_back(q);
  deep.Children.push_back(sub);
  top.Children.push_back(deep);
  return top;
}

std::string Header(const std::string& text, const std::string& name) {
  const size_t p = text.find("\n" + name + ":");
  if (p == std::string::npos) return {};
  size_t s = p + name.size() + 2;
  while (s < text.size() && (text[s] == ' ' || text[s] == '\t')) ++s;
  return text.substr(s, text.find('\n', s) - s);
}

class PSTOracle : public ::testing::TestWithParam<int> {};

TEST_P(PSTOracle, AgreesWithReadpstAndPffexport) {
  Options o;
  o.FourK = GetParam() & 1;
  o.Compress = GetParam() & 1;
  o.Crypt = (GetParam() & 2) ? 1 : 0;
  const Bytes bytes = Build(OracleTree(), o);
  const std::string dir = httest::TempDir() + "pst_oracle_" + std::to_string(GetParam()) + "/";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string store = dir + "store.pst";
  std::ofstream(store, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

  auto file = OpenBytes(bytes);
  std::set<std::string> folders;
  std::vector<Item> items;
  for (auto& c : file->IPMRootFolder->SubFolders)
    Collect(*file, *c, StringToUtf8(c->Name), folders, items);
  ASSERT_EQ(items.size(), 5u);

  int status = 0;
  const std::string info = httest::RunCommand("pffinfo '" + store + "' 2>&1", &status);
  ASSERT_EQ(status, 0) << info;
  EXPECT_NE(info.find(o.FourK ? "64-bit with 4k page" : "64-bit"), std::string::npos) << info;

  // readpst -S: one file per message named by number, attachments beside it as
  // "<number>-<name>"; only folders holding messages are written. "-j 0": readpst
  // otherwise forks a writer per folder, and one run on a loaded machine came back
  // without one of the messages.
  const std::string rp = dir + "readpst/";
  fs::create_directories(rp);
  const std::string log =
      httest::RunCommand("readpst -j 0 -S -o '" + rp + "' '" + store + "' 2>&1", &status);
  ASSERT_EQ(status, 0) << log;
  const std::string rpRoot = rp + "Personal Folders/";
  std::set<std::string> rpFolders, ourFull;
  for (const Item& it : items) ourFull.insert(it.Folder);
  for (auto& e : fs::recursive_directory_iterator(rpRoot))
    if (e.is_regular_file())
      rpFolders.insert(fs::relative(e.path().parent_path(), rpRoot).string());
  EXPECT_EQ(rpFolders, ourFull);
  int matched = 0;
  for (const Item& it : items) {
    bool found = false;
    for (auto& e : fs::directory_iterator(rpRoot + it.Folder)) {
      const std::string name = e.path().filename().string();
      if (name.find('-') != std::string::npos) continue;
      const std::string text = httest::ReadFile(e.path().string());
      if (Header(text, "Subject") != it.Subject) continue;
      found = true;
      EXPECT_EQ(Header(text, "From"), it.FromName + " <" + it.FromAddress + ">");
      EXPECT_EQ(Header(text, "To"), it.DisplayTo);
      const std::string marker = "Content-Type: text/plain; charset=\"utf-8\"\n\n";
      const size_t b = text.find(marker);
      ASSERT_NE(b, std::string::npos) << it.Subject;
      const size_t end = text.find("\n----boundary", b);
      EXPECT_TRUE(NoCR(text.substr(b + marker.size(), end - b - marker.size())) == NoCR(it.Body))
          << it.Subject;
      for (auto& [an, ad] : it.Attachments)
        EXPECT_TRUE(httest::ReadFile(rpRoot + it.Folder + "/" + name + "-" + an) == ad) << an;
    }
    EXPECT_TRUE(found) << it.Subject;
    matched += found;
  }
  EXPECT_EQ(matched, 5);

  // pffexport: every folder, each message a folder of text files.
  const std::string px = dir + "pff";
  const std::string plog =
      httest::RunCommand("pffexport -q -t '" + px + "' '" + store + "' 2>&1", &status);
  ASSERT_EQ(status, 0) << plog;
  const std::string pxRoot = px + ".export/Top of Personal Folders/";
  std::set<std::string> pxFolders;
  std::vector<std::string> messageDirs;
  for (auto& e : fs::recursive_directory_iterator(pxRoot)) {
    if (!e.is_directory()) continue;
    const std::string leaf = e.path().filename().string();
    const std::string rel = fs::relative(e.path(), pxRoot).string();
    if (leaf.rfind("Message", 0) == 0)
      messageDirs.push_back(e.path().string() + "/");
    else if (leaf != "Attachments" && rel.find("/Message") == std::string::npos &&
             rel.rfind("Message", 0) != 0)
      pxFolders.insert(rel);
  }
  EXPECT_EQ(pxFolders, folders);
  ASSERT_EQ(messageDirs.size(), items.size());
  for (const std::string& md : messageDirs) {
    const std::string headers = httest::ReadFile(md + "OutlookHeaders.txt");
    const std::string subject = Header("\n" + headers, "Subject");
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const Item& i) { return i.Subject == subject; });
    ASSERT_NE(it, items.end()) << subject;
    EXPECT_EQ(fs::relative(fs::path(md).parent_path().parent_path(), pxRoot).string(), it->Folder);
    EXPECT_EQ(Header("\n" + headers, "Sender name"), it->FromName);
    EXPECT_EQ(Header("\n" + headers, "Sender email address"), it->FromAddress);
    // Compressed blocks that are also permutation-encoded: readpst (checked above)
    // inflates and then decodes, as this reader does; libpff reads the multi-block
    // values of such stores differently from both, so its bodies and attachments
    // are not compared there.
    const bool bothEncodings = o.Compress && o.Crypt;
    if (!bothEncodings) {
      EXPECT_TRUE(NoCR(httest::ReadFile(md + "Message.txt")) == NoCR(it->Body)) << subject;
    }
    const std::string recipients = "\n" + httest::ReadFile(md + "Recipients.txt");
    std::vector<std::pair<std::string, std::string>> got;
    for (size_t p = 0; (p = recipients.find("\nDisplay name:", p)) != std::string::npos; ++p)
      got.emplace_back(Header(recipients.substr(p), "Display name"),
                       Header(recipients.substr(p), "Email address"));
    EXPECT_EQ(got, it->Recipients) << subject;
    for (size_t i = 0; i < it->Attachments.size() && !bothEncodings; ++i)
      EXPECT_TRUE(httest::ReadFile(md + "Attachments/" + std::to_string(i + 1) + "_" +
                                   it->Attachments[i].first) == it->Attachments[i].second)
          << it->Attachments[i].first;
  }
  fs::remove_all(dir);
}

// 512-byte pages; the same with the permutation encoding; 4096-byte pages with
// compressed blocks; and those with the permutation encoding too.
INSTANTIATE_TEST_SUITE_P(Layouts, PSTOracle, ::testing::Values(0, 2, 1, 3));

TEST(PSTOracleCli, HtcliListsAndShowsMessages) {
  const Bytes bytes = Build(OracleTree());
  const std::string store = httest::TempFile("cli.pst", AsString(bytes));
  int status = 0;
  const std::string list = httest::RunCommand(httest::Htcli("pst-list '" + store + "'"), &status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(list.find("folder \"Inbox/Archive\"\n"), std::string::npos) << list;
  EXPECT_NE(list.find("folder \"Projects/Q3\"\nmessage "), std::string::npos) << list;
  const size_t p = list.find("message ", list.find("Projects/Q3"));
  const std::string nid = list.substr(p + 8, list.find(' ', p + 8) - p - 8);
  const std::string msg =
      httest::RunCommand(httest::Htcli("pst-message '" + store + "' " + nid), &status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(msg.find("subject \"Plan\"\nfrom \"Dave\" \"dave@w.org\"\n"), std::string::npos) << msg;
  EXPECT_NE(msg.find("recipient \"Erin\" \"erin@v.org\"\n"), std::string::npos) << msg;
  EXPECT_NE(msg.find("body \"Plan body\"\n"), std::string::npos) << msg;
  httest::RunCommand(httest::Htcli("pst-message '" + store + "' 12345") + " 2>&1", &status);
  EXPECT_NE(status, 0);
}

}  // namespace
