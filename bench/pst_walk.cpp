// Opening a large Outlook store (about 360 MB: 30 folders of 800 messages, each with a
// 12 KB plain body and two recipients, every tenth with a 20 KB attachment; written
// by the tests' store writer on first run and kept in the build folder) and
// listing every folder and message: ours (TPSTFile opened from the file, then for
// every folder every message loaded with its recipients, and its subject, sender
// name and address and plain body read) against libpff walking the same items in
// process (libpff_file_open, then every sub folder and sub message with the same
// four values and the recipients' names and addresses). Both open the file from disk
// in each iteration and read the same bytes of it (the page cache is warm for
// both after the first run).
#include <benchmark/benchmark.h>
#include <libpff.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/office/pst_writer.h"
#include "office/mail/pst_folder.h"

namespace {

// Gives the path of the store and writes it if it is not there. An existing file is taken as it
// is, so a change to the contents built below has no effect until big.pst is deleted.
const std::string& Store() {
  static std::string path;
  if (!path.empty()) return path;
  const std::string dir = std::string(HT_BENCH_WORK_DIR) + "/pst_walk/";
  path = dir + "big.pst";
  if (std::filesystem::exists(path)) return path;
  std::filesystem::create_directories(dir);
  pstw::Folder top;
  top.Name = u"Top of Personal Folders";
  ht::String body;
  // At two bytes a character, 6,000 characters make the 12 KB body. The size is tested before each
  // line is added, so the last line runs a little past it.
  for (int i = 0; body.size() < 6000; ++i)
    body += u"Line " + ht::Utf8ToString(std::to_string(i)) + u" of the message body text.\r\n";
  // Runs on across all folders, so subjects do not repeat, while the senders repeat after 97
  // messages.
  int n = 0;
  for (int f = 0; f < 10; ++f) {
    pstw::Folder parent;
    parent.Name = u"Folder " + ht::Utf8ToString(std::to_string(f));
    // Round 0 fills the parent itself, rounds 1 and 2 a sub folder each: 10 * 3 = 30 folders and
    // 24,000 messages.
    for (int c = 0; c < 3; ++c) {
      pstw::Folder* target = &parent;
      pstw::Folder child;
      if (c > 0) {
        child.Name = u"Sub " + ht::Utf8ToString(std::to_string(c));
        target = &child;
      }
      for (int m = 0; m < 800; ++m, ++n) {
        pstw::Message msg;
        msg.Subject = u"Subject number " + ht::Utf8ToString(std::to_string(n));
        msg.FromName = u"Sender " + ht::Utf8ToString(std::to_string(n % 97));
        msg.FromAddress = u"sender" + ht::Utf8ToString(std::to_string(n % 97)) + u"@example.org";
        msg.TextBody = body;
        msg.Recipients = {{u"Bob", u"bob@example.org"}, {u"Carol", u"carol@example.org"}};
        msg.DisplayTo = u"Bob; Carol";
        if (n % 10 == 0) {
          pstw::Attachment a;
          a.Name = u"file.bin";
          a.MimeType = u"application/octet-stream";
          // The fill byte is the low byte of n: message 260 gets bytes of value 4.
          a.Data.assign(20000, uint8_t(n));
          msg.Attachments.push_back(a);
        }
        target->Messages.push_back(std::move(msg));
      }
      // Only now may the child be moved into the parent, as target pointed at it while the
      // messages were added.
      if (c > 0) parent.Children.push_back(std::move(child));
    }
    top.Children.push_back(std::move(parent));
  }
  pstw::Writer w;
  const pstw::Bytes b = w.Build(top);
  // The unnamed stream closes at the end of the statement, so the store is on disk before either
  // reader opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  return path;
}

// The tally of one walk. Bytes keeps the values read in use, but it adds string lengths on our
// side and UTF-8 sizes on libpff's, so compare the two sides by Messages.
struct TCount {
  int64_t Messages = 0, Bytes = 0;
};

// Adds a folder's messages to n, then goes down into its sub folders, the order PffFolder follows
// too.
void OurFolder(ht::TPSTFile& file, ht::TPSTFolder& f, TCount& n) {
  uint32_t nid = 0;
  // nid carries the position from one call to the next. A folder whose first call gives false adds
  // no messages, but its sub folders are still walked.
  for (bool ok = f.GetFirstMessage(nid); ok; ok = f.GetNextMessage(nid)) {
    auto m = std::make_shared<ht::TPSTMessage>(nullptr, u"", u"", 0, 0, nullptr);
    m->Load(nid, &file);
    n.Bytes += int64_t(m->Subject().size() + m->FromName().size() + m->FromAddress().size() +
                       m->TextBody().size());
    // Read after Load, which brings in the recipients with the message.
    for (const ht::TPSTRecipient& r : m->Recipients)
      n.Bytes += int64_t(r.Name.size() + r.Address.size());
    ++n.Messages;
  }
  for (auto& c : f.SubFolders) OurFolder(file, *c, n);
}

void BM_Ours(benchmark::State& state) {
  // Called before the loop, so writing the store on a first run is not timed.
  const ht::String path = ht::Utf8ToString(Store());
  TCount n;
  for (auto _ : state) {
    // Reset so that the counter shows one walk and not the sum of all iterations.
    n = {};
    auto file = std::make_shared<ht::TPSTFile>(nullptr, path, path, 0, 0, nullptr);
    OurFolder(*file, *file->RootFolder, n);
    benchmark::DoNotOptimize(n.Bytes);
  }
  state.counters["messages"] = double(n.Messages);
}

// libpff copies strings into the caller's buffer, so the size is asked for first and the text
// fetched second. A value that is missing or unreadable counts as 0.
int64_t PffString(libpff_item_t* item, uint32_t type) {
  size_t size = 0;
  if (libpff_message_get_entry_value_utf8_string_size(item, type, &size, nullptr) != 1) return 0;
  std::vector<uint8_t> s(size);
  libpff_message_get_entry_value_utf8_string(item, type, s.data(), size, nullptr);
  return int64_t(size);
}

// All recipients of a message sit in one item with a record set for each, so a name or address is
// looked up by set index as well as by type.
int64_t PffItemString(libpff_item_t* item, int set, uint32_t type) {
  libpff_record_set_t* rs = nullptr;
  if (libpff_item_get_record_set_by_index(item, set, &rs, nullptr) != 1) return 0;
  int64_t n = 0;
  libpff_record_entry_t* e = nullptr;
  if (libpff_record_set_get_entry_by_type(rs, type, LIBPFF_VALUE_TYPE_STRING_UNICODE, &e, 0,
                                          nullptr) == 1) {
    size_t size = 0;
    if (libpff_record_entry_get_data_as_utf8_string_size(e, &size, nullptr) == 1) {
      std::vector<uint8_t> s(size);
      libpff_record_entry_get_data_as_utf8_string(e, s.data(), size, nullptr);
      n = int64_t(size);
    }
    // The entry and the record set are both ours to free, also when the string's size could not be
    // had.
    libpff_record_entry_free(&e, nullptr);
  }
  libpff_record_set_free(&rs, nullptr);
  return n;
}

void PffFolder(libpff_item_t* f, TCount& n) {
  // Starts at 0, so if the count cannot be read the loop does not run.
  int messages = 0;
  libpff_folder_get_number_of_sub_messages(f, &messages, nullptr);
  for (int i = 0; i < messages; ++i) {
    libpff_item_t* m = nullptr;
    // A message that cannot be opened is skipped and not counted, which shows as a lower
    // "messages" figure than ours.
    if (libpff_folder_get_sub_message(f, i, &m, nullptr) != 1) continue;
    n.Bytes += PffString(m, LIBPFF_ENTRY_TYPE_MESSAGE_SUBJECT);
    n.Bytes += PffString(m, LIBPFF_ENTRY_TYPE_MESSAGE_SENT_REPRESENTING_NAME);
    n.Bytes += PffString(m, LIBPFF_ENTRY_TYPE_MESSAGE_SENT_REPRESENTING_EMAIL_ADDRESS);
    size_t size = 0;
    // The body is copied out in full, not just measured, to match the text our side loads.
    if (libpff_message_get_plain_text_body_size(m, &size, nullptr) == 1) {
      std::vector<uint8_t> body(size);
      libpff_message_get_plain_text_body(m, body.data(), size, nullptr);
      n.Bytes += int64_t(size);
    }
    libpff_item_t* r = nullptr;
    if (libpff_message_get_recipients(m, &r, nullptr) == 1) {
      int sets = 0;
      libpff_item_get_number_of_record_sets(r, &sets, nullptr);
      for (int s = 0; s < sets; ++s)
        n.Bytes += PffItemString(r, s, LIBPFF_ENTRY_TYPE_DISPLAY_NAME) +
                   PffItemString(r, s, LIBPFF_ENTRY_TYPE_EMAIL_ADDRESS);
      libpff_item_free(&r, nullptr);
    }
    ++n.Messages;
    libpff_item_free(&m, nullptr);
  }
  int folders = 0;
  libpff_folder_get_number_of_sub_folders(f, &folders, nullptr);
  for (int i = 0; i < folders; ++i) {
    libpff_item_t* c = nullptr;
    if (libpff_folder_get_sub_folder(f, i, &c, nullptr) != 1) continue;
    // The sub folder's item stays open during the recursion, so the open folder items are at most
    // as many as the tree is deep.
    PffFolder(c, n);
    libpff_item_free(&c, nullptr);
  }
}

void BM_Libpff(benchmark::State& state) {
  const std::string path = Store();
  TCount n;
  for (auto _ : state) {
    n = {};
    libpff_file_t* file = nullptr;
    libpff_file_initialize(&file, nullptr);
    if (libpff_file_open(file, path.c_str(), LIBPFF_OPEN_READ, nullptr) != 1) {
      state.SkipWithError("libpff cannot open the store");
      break;
    }
    libpff_item_t* root = nullptr;
    if (libpff_file_get_root_folder(file, &root, nullptr) == 1) {
      PffFolder(root, n);
      // Items are freed before the file they were read from is closed.
      libpff_item_free(&root, nullptr);
    }
    libpff_file_close(file, nullptr);
    libpff_file_free(&file, nullptr);
    benchmark::DoNotOptimize(n.Bytes);
  }
  state.counters["messages"] = double(n.Messages);
}

// A walk takes long, so each side repeats it for at least three seconds to get a steadier mean.
BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Libpff)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
