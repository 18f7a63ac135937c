// Stores of the PST tests, built with the test-only writer.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "office/mail/pst_file.h"
#include "office/pst_writer.h"

namespace pstfix {

using namespace pstw;

// Gives the number as a String, so that it can be joined with the UTF-16 literals of the fixtures.
inline ht::String N(int i) {
  return ht::Utf8ToString(std::to_string(i));
}

// Inbox (three messages, the second with an attachment), Inbox/Archive (empty),
// Sent (one message).
inline Folder SmallTree() {
  // Folders and messages are copied when they are pushed into their parent. Each one must
  // therefore be complete before it is added: Archive goes into inbox first, and inbox into top
  // after that.
  Folder top;
  top.Name = u"Top of Personal Folders";
  Folder inbox;
  inbox.Name = u"Inbox";
  for (int i = 0; i < 3; ++i) {
    Message m;
    m.Subject = u"Hello " + N(i);
    m.FromName = u"Alice";
    m.FromAddress = u"alice@x.org";
    m.TextBody = u"Body text " + N(i) + u"\r\nsecond line";
    m.Recipients = {{u"Bob", u"bob@y.org"}, {u"Carol", u"carol@z.org"}};
    m.DisplayTo = u"Bob; Carol";
    m.MessageID = u"<id" + N(i) + u"@x.org>";
    // The values are one apart, so the messages can be told apart by their time of receipt.
    m.Received = 46000.5 + i;
    if (i == 1) {
      Attachment a;
      a.Name = u"notes.txt";
      a.MimeType = u"text/plain";
      a.Data = Bytes(20000, 'q');
      m.Attachments.push_back(a);
    }
    inbox.Messages.push_back(m);
  }
  Folder archive;
  archive.Name = u"Archive";
  inbox.Children.push_back(archive);
  Folder sent;
  sent.Name = u"Sent";
  Message s;
  s.Subject = u"Report";
  s.FromName = u"Alice";
  s.FromAddress = u"alice@x.org";
  // This message has both an HTML and a plain body, but no recipients, message id or time of
  // receipt, unlike those of the Inbox.
  s.HTMLBody = {'<', 'p', '>', 'H', 'i', '!', '<', '/', 'p', '>'};
  s.TextBody = u"Hi";
  sent.Messages.push_back(s);
  top.Children.push_back(inbox);
  top.Children.push_back(sent);
  return top;
}

inline std::string AsString(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

// The stream holds its own copy of the bytes, so b may go away once the call returns. The size
// passed is that of the same bytes.
inline std::shared_ptr<ht::TPSTFile> OpenBytes(const Bytes& b) {
  return std::make_shared<ht::TPSTFile>(nullptr, u"", u"store.pst", 0, int64_t(b.size()),
                                        std::make_unique<std::istringstream>(AsString(b)));
}

// A new writer is made for each call, so two builds share no state.
inline Bytes Build(const Folder& f, Options o = {}) {
  Writer w(o);
  return w.Build(f);
}

}  // namespace pstfix
