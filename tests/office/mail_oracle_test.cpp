// The MIME reader against python3's email package (subjects, senders, recipients,
// dates) and against munpack (mpack) and ripmime (attachment bytes), on a corpus of
// messages that python3's email package writes at test time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../test_util.h"

namespace {

// Writes the corpus into DIR: one .eml file per message and beside it a .expect file
// with the subject, sender, recipients and date lines that mail-info should print.
const char* kCorpus = R"PY(
import sys, os, random, email.utils
from email.message import EmailMessage
from email.headerregistry import Address
from email import policy
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText
from email.mime.base import MIMEBase
from email.mime.image import MIMEImage
from email.mime.application import MIMEApplication
from email import encoders
from email.header import Header
import datetime

out = sys.argv[1]
rnd = random.Random(7)

def q(s):
    return '"' + ''.join(c if 32 <= ord(c) < 127 and c not in '"\\' else '\\u%04x' % ord(c) for c in s) + '"'

def blob(n):
    return bytes(rnd.randrange(256) for _ in range(n))

def png(n):
    return b'\x89PNG\r\n\x1a\n' + blob(n)

def save(name, msg):
    data = msg.as_bytes(policy=msg.policy.clone(linesep='\r\n'))
    with open(os.path.join(out, name + '.eml'), 'wb') as f:
        f.write(data)
    parsed = email.message_from_bytes(data, policy=policy.default)
    lines = ['subject\t' + q(str(parsed['subject'] or ''))]
    name_, addr = email.utils.parseaddr(str(parsed['from']))
    lines.append('from\t' + q(name_) + '\t' + q(addr))
    for n, a in email.utils.getaddresses([str(parsed['to'])]):
        lines.append('to\t' + q(n) + '\t' + q(a))
    d = email.utils.parsedate_to_datetime(str(parsed['date']))
    lines.append('date\t' + d.astimezone(datetime.timezone.utc).strftime('%Y-%m-%d %H:%M:%S'))
    with open(os.path.join(out, name + '.expect'), 'w') as f:
        f.write('\n'.join(lines) + '\n')

def date(y, mo, d, h, mi, off):
    tz = datetime.timezone(datetime.timedelta(minutes=off))
    return email.utils.format_datetime(datetime.datetime(y, mo, d, h, mi, 7, tzinfo=tz))

# 1: plain text, non-ASCII subject and sender, a recipient whose name holds a comma.
m = EmailMessage()
m['Subject'] = 'Привет, мир: отчёт за квартал с очень длинной темой, которая переносится'
m['From'] = Address('Анна Ли', 'anna', 'example.org')
m['To'] = [Address('B, A', 'a', 'x.org'), Address('', 'c', 'y.org')]
m['Date'] = date(2022, 3, 1, 10, 15, 180)
m.set_content('Здравствуйте!\nТекст письма.\n')
save('plain', m)

# 2: text and HTML alternatives with a picture and a binary file.
m = EmailMessage()
m['Subject'] = 'Report'
m['From'] = 'Bob Stone <bob@example.com>'
m['To'] = 'team@example.com'
m['Date'] = date(2021, 7, 30, 23, 59, -420)
m.set_content('See attached.')
m.add_alternative('<p>See <b>attached</b>.</p>', subtype='html')
m.add_attachment(png(3000), maintype='image', subtype='png', filename='chart.png')
m.add_attachment(blob(70000), maintype='application', subtype='octet-stream', filename='data.bin')
save('mixed', m)

# 3: an HTML body with a cid picture (multipart/related).
m = EmailMessage()
m['Subject'] = 'Inline picture'
m['From'] = 'carol@example.net'
m['To'] = '"Dan, D." <dan@example.net>, Eve <eve@example.net>'
m['Date'] = date(2023, 12, 31, 0, 30, 0)
m.set_content('<p><img src="cid:logo@x"></p>', subtype='html')
m.add_related(png(500), maintype='image', subtype='png', cid='<logo@x>', filename='logo.png')
m.add_attachment(blob(10), maintype='application', subtype='pdf', filename='tiny.pdf')
save('related', m)

# 4: KOI8-R and windows-1251 words in the subject, a KOI8-R body, a
# Word file.
m = MIMEMultipart()
h = Header('Тема', 'koi8-r')
h.append(' письма', 'windows-1251')
m['Subject'] = h
m['From'] = '%s <ivan@example.ru>' % Header('Иван', 'koi8-r').encode()
m['To'] = 'petr@example.ru'
m['Date'] = date(2020, 2, 29, 12, 0, 240)
m.attach(MIMEText('Текст в KOI8-R', 'plain', 'koi8-r'))
part = MIMEBase('application', 'msword')
part.set_payload(blob(4000))
encoders.encode_base64(part)
part.add_header('Content-Disposition', 'attachment', filename='report.doc')
m.attach(part)
part = MIMEApplication(blob(20000), 'zip')
part.add_header('Content-Disposition', 'attachment', filename='archive.zip')
m.attach(part)
save('koi', m)

# 5: an HTML body that is a whole document of its own: a style sheet in its head, a
# script, a frame of a local file, a picture from the network, event handlers and a
# script link.
m = EmailMessage()
m['Subject'] = 'Newsletter'
m['From'] = 'news@example.com'
m['To'] = 'reader@example.com'
m['Date'] = date(2024, 5, 6, 7, 8, 0)
m.set_content('<!DOCTYPE html><html><head><style>p {color: red; background: '
              'url(http://track.example.com/bg.png)}</style><script>alert(1)</script></head>'
              '<body onload="alert(2)" style="margin: 0"><p onclick="alert(4)">Hello <a '
              'href="javascript:alert(3)">reader</a> and <a href="https://example.com/">site</a>.'
              '</p><img src="http://track.example.com/pixel.gif" alt="pixel"><iframe '
              'src="file:///etc/passwd"></iframe></body></html>', subtype='html')
save('document', m)
)PY";

// Reads a page with html5lib as a browser would and prints what it finds: the start
// tags of body and html met inside the body ("nested"), and every element, attribute
// and style address that would run or fetch when the page is shown.
const char* kPageCheck = R"PY(
import sys, html5lib
data = open(sys.argv[1], encoding='utf-8').read()
p = html5lib.HTMLParser(namespaceHTMLElements=False)
doc = p.parse(data)
nested = [e for e in p.errors if e[1] == 'unexpected-start-tag' and e[2].get('name') in ('body', 'html')]
print('nested', len(nested))
print('bodies', len(doc.findall('.//body')))
for e in doc.iter():
    tag = e.tag if isinstance(e.tag, str) else ''
    if tag in ('script', 'iframe', 'frame', 'object', 'embed', 'link', 'base'):
        print('active', tag)
    for k, v in e.attrib.items():
        if k.lower().startswith('on'):
            print('handler', tag, k)
        if k in ('src', 'srcset', 'background', 'poster') and ('://' in v or v.startswith('//')):
            print('fetch', tag, v)
        if k == 'href' and v.strip().lower().startswith(('javascript:', 'vbscript:', 'data:', 'file:')):
            print('unsafe', tag, v)
    if tag == 'style' and 'url(http' in (e.text or ''):
        print('css', e.text)
)PY";

// Writes messages whose attachments are named in every form a header parameter takes
// (plain, quoted, RFC 2047 words, RFC 2231 extended values and sections, language
// tags, charsets, folded lines) into DIR, each as nameN.eml with nameN.names beside
// it: the file name python3's email package gives each leaf part, one a line.
const char* kNamesCorpus = R"PY(
import sys, os, email
from email import policy
from email.message import EmailMessage

out = sys.argv[1]

def q(s):
    return '"' + ''.join(c if 32 <= ord(c) < 127 and c not in '"\\' else '\\u%04x' % ord(c) for c in s) + '"'

# Content-Type and Content-Disposition of one attachment, as written.
table = [
    ('application/pdf; name="plain.pdf"', 'attachment; filename="plain disposition.pdf"'),
    ('application/pdf; name="only-type.pdf"', ''),
    ('application/pdf', 'attachment; filename=token.pdf'),
    ('application/pdf', 'attachment; filename="=?utf-8?B?0L7RgtGH0ZHRgg==?=.pdf"'),
    ('application/pdf; name="=?koi8-r?Q?=D0=D2?=.doc"', 'attachment'),
    ('application/pdf', "attachment; filename*=utf-8''%D0%BE%D1%82%D1%87%D1%91%D1%82.pdf"),
    ('application/pdf', "attachment; filename*=UTF-8'ru-RU'%D0%BF%D1%80.txt"),
    ('application/pdf', "attachment; filename*=windows-1251'ru'%EF%F0%E8%EC%E5%F0.xls"),
    ('application/pdf; name*=koi8-r\'\'%D0%D2.zip', ''),
    ('application/pdf', "attachment; filename*=iso-8859-5''%DF.txt"),
    ('application/pdf', "attachment; filename*=\"utf-8''%D0%BF quoted\""),
    ('application/pdf', "attachment;\r\n filename*0*=utf-8''%D0%B4%D0%BB%D0%B8;\r\n filename*1*=%D0%BD%D0%BD;\r\n filename*2=\".txt\""),
    ('application/pdf', "attachment; filename*1=\"def.txt\"; filename*0=\"abc\""),
    ('application/pdf', "attachment; filename*0*=utf-8''%D0; filename*1*=%BF.bin"),
    ('application/pdf', "attachment; filename*0=\"a\"; filename*2=\"c\""),
    ('application/pdf', "attachment; filename*0*=utf-8''%D0%BF; filename*1=\"%41\""),
    ('application/pdf', "attachment; filename=\"first.txt\"; filename*=utf-8''second.txt"),
    ('application/pdf', "attachment; filename*=utf-8''first.txt; filename=\"second.txt\""),
    ('application/pdf; name="type.txt"', "attachment; filename*=utf-8''%D1%84.txt"),
    ('application/pdf; name*=utf-8\'\'%D1%84.txt', 'attachment'),
    ('application/pdf', "attachment; filename*=''%D0%BF.txt"),
    ('application/pdf', "attachment; FileName*=UTF-8''%41%42.txt"),
    ('application/pdf', "attachment; filename*=utf-8''a%20b%zz.txt"),
]
for i, (ctype, disp) in enumerate(table):
    head = 'Content-Type: ' + ctype + '\r\nContent-Transfer-Encoding: base64\r\n'
    if disp:
        head += 'Content-Disposition: ' + disp + '\r\n'
    data = ('From: a@x\r\nTo: b@y\r\nSubject: names %d\r\nMIME-Version: 1.0\r\n'
            'Content-Type: multipart/mixed; boundary="b0"\r\n\r\n'
            '--b0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nbody\r\n'
            '--b0\r\n%s\r\nYWJj\r\n--b0--\r\n' % (i, head)).encode('utf-8')
    with open(os.path.join(out, 'raw%d.eml' % i), 'wb') as f:
        f.write(data)

# Names the email package itself folds into sections.
made = ['Очень длинное имя файла вложения для проверки переноса параметров.pdf',
        'отчёт за квартал.xlsx', 'plain name.txt', 'ascii-but-a-rather-long-name-' * 4 + '.txt']
m = EmailMessage()
m['From'] = 'a@x'
m['To'] = 'b@y'
m['Subject'] = 'made'
m.set_content('body')
for n in made:
    m.add_attachment(b'abc', maintype='application', subtype='octet-stream', filename=n)
with open(os.path.join(out, 'made0.eml'), 'wb') as f:
    f.write(m.as_bytes(policy=m.policy.clone(linesep='\r\n')))

for name in sorted(os.listdir(out)):
    if not name.endswith('.eml'):
        continue
    with open(os.path.join(out, name), 'rb') as f:
        parsed = email.message_from_bytes(f.read(), policy=policy.default)
    lines = [q(p.get_filename() or '') for p in parsed.walk() if not p.is_multipart()]
    with open(os.path.join(out, name[:-4] + '.names'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
)PY";

// The line break that ends the text makes no empty last element: "a\nb\n" gives two lines. Empty
// lines in between are kept, so two lists compare line by line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A file that cannot be opened reads as an empty string, with no error. Callers for whom that
// matters check that the file exists first.
std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The tests share one corpus and leave it unchanged; what they write goes into folders and files
// of their own names.
class MailOracle : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so Python starts once for the corpus and not
  // once per test.
  static void SetUpTestSuite() {
    dir_ = httest::TempDir() + "mail_corpus/";
    std::filesystem::create_directories(dir_);
    // The name is relative to the temporary folder, so the script lands in dir_, which has to
    // exist by then. The command below runs it from there and passes dir_ as the place to write
    // to.
    httest::TempFile("mail_corpus/make.py", kCorpus);
    int status = 0;
    httest::RunCommand(std::string(httest::Python()) + " " + dir_ + "make.py " + dir_, &status);
    // A failed script may leave part of the corpus behind, so its exit status is checked and not
    // just the presence of files.
    ASSERT_EQ(status, 0);
  }
  static std::string dir_;
};
// A static member that is not inline needs this definition outside the class. SetUpTestSuite fills
// it, so it is empty until then.
std::string MailOracle::dir_;

// The names that kCorpus passes to save(). A message added there is tested once its name stands
// here too, and its attachments change the total that the extraction test expects.
const char* kNames[] = {"plain", "mixed", "related", "koi", "document"};

TEST_F(MailOracle, HeaderValuesEqualPythonEmail) {
  for (const char* name : kNames) {
    const std::string eml = dir_ + name + ".eml";
    // Stops here if the message is missing; otherwise the failure would show up as a puzzling
    // difference between two lists.
    ASSERT_TRUE(std::filesystem::exists(eml)) << eml;
    // The .expect files hold dates in UTC, so the tool has to print in that zone. The message
    // "mixed" is dated 2021-07-30 23:59:07 at seven hours behind UTC, and the expected line is
    // 2021-07-31 06:59:07, on the next day.
    const std::vector<std::string> ours =
        Lines(httest::RunCommand("TZ=UTC " + httest::Htcli("mail-info " + eml)));
    const std::vector<std::string> expect = Lines(FileBytes(dir_ + name + ".expect"));
    std::vector<std::string> head;
    // rfind with position 0 matches at the start of the line and nowhere else. The part lines are
    // dropped because the expected file has none; the other lines keep their order.
    for (const std::string& l : ours)
      if (l.rfind("part\t", 0) != 0) head.push_back(l);
    // Order and number count as well. For "related" that is five lines: subject, from, two
    // recipients and date. The comma inside the quoted name "Dan, D." must not make a third
    // recipient.
    EXPECT_EQ(head, expect) << name;
  }
}

TEST_F(MailOracle, AttachmentBytesEqualMunpackAndRipmime) {
  // Counts files over all messages, so that a run in which nothing was extracted cannot pass with
  // an empty loop.
  int checked = 0;
  for (const char* name : kNames) {
    const std::string eml = dir_ + name + ".eml";
    // Each tool gets a folder of its own for each message. The files are matched by name, and a
    // shared folder would let one tool overwrite another's output and then be compared with
    // itself.
    const std::string ours = dir_ + name + "_ours", mp = dir_ + name + "_munpack",
                      rm = dir_ + name + "_ripmime";
    for (const std::string& d : {ours, mp, rm}) std::filesystem::create_directories(d);
    int status = 0;
    // The bytes go to the folder given after --extract; the printed listing is not needed here.
    httest::RunCommand(httest::Htcli("mail-info " + eml + " --extract " + ours) + " >/dev/null",
                       &status);
    ASSERT_EQ(status, 0) << name;
    // The exit status of the two other tools is not read. Whether they did their work shows in the
    // files looked up below.
    httest::RunCommand("munpack -q -t -C " + mp + " " + eml + " >/dev/null 2>&1");
    httest::RunCommand("ripmime -i " + eml + " -d " + rm + " >/dev/null 2>&1");
    // Walks our files, not theirs: the other tools may also write the text parts, and those have
    // no counterpart here. An attachment that we fail to extract is therefore not noticed in this
    // loop but in the total after it.
    for (const auto& e : std::filesystem::directory_iterator(ours)) {
      const std::string file = e.path().filename().string();
      const std::string bytes = FileBytes(e.path());
      // Has to come before the bytes are read, since a missing file would read as empty and look
      // like a difference in content.
      ASSERT_TRUE(std::filesystem::exists(mp + "/" + file)) << name << " " << file;
      ASSERT_TRUE(std::filesystem::exists(rm + "/" + file)) << name << " " << file;
      // Compared whole, reported by size: the bytes are random.
      const std::string a = FileBytes(mp + "/" + file), b = FileBytes(rm + "/" + file);
      EXPECT_TRUE(bytes == a) << name << " " << file << ": " << bytes.size() << " bytes, munpack "
                              << a.size();
      EXPECT_TRUE(bytes == b) << name << " " << file << ": " << bytes.size() << " bytes, ripmime "
                              << b.size();
      ++checked;
    }
  }
  // chart.png, data.bin, logo.png, tiny.pdf, report.doc, archive.zip
  EXPECT_EQ(checked, 6);
}

// A body that is a document of its own is written into the page without its own html
// and body elements, and nothing of it runs or fetches when the page is shown.
TEST_F(MailOracle, APageIsOneInertDocumentForHtml5lib) {
  // The message body is a whole HTML document with a script, handlers, a frame and remote
  // addresses, so the output shows what the converter does with each of them.
  const std::string html = httest::RunCommand(httest::Htcli("convert " + dir_ + "document.eml"));
  // The converted mail is a fragment, so it is set into the body of a minimal page. This page has
  // the one html and the one body element that are allowed; another start tag of either kind,
  // coming from the mail, is then an error html5lib reports.
  const std::string page = httest::TempFile("mail_page.html", "<!DOCTYPE html><html><head>"
                                                              "<meta charset=\"utf-8\"></head><body>" +
                                                                  html + "</body></html>");
  const std::string check = httest::TempFile("mail_page_check.py", kPageCheck);
  int status = 0;
  // The script also ends with an error when html5lib cannot be imported, which the status check
  // tells apart from a bad page.
  const std::string found =
      httest::RunCommand(std::string(httest::Python()) + " " + check + " " + page, &status);
  ASSERT_EQ(status, 0) << found;
  // Compared as a whole, because the script prints one more line for each thing it objects to: an
  // active element, an event handler, an address that would be fetched, an unsafe link or a remote
  // address in a style sheet. Two lines mean that none was found.
  EXPECT_EQ(found, "nested 0\nbodies 1\n") << html;
  // What the page keeps: its text, its style rules, a link to the web, the picture's
  // element with its text and its address where nothing reads it.
  EXPECT_NE(html.find("Hello"), std::string::npos);
  // The rule comes from the style element in the mail's own head. The same rule also had a remote
  // background, which must be gone, or the script would have printed a "css" line.
  EXPECT_NE(html.find("color: red"), std::string::npos);
  // A web link fetches nothing until it is followed, so it stays. The script link beside it must
  // not: the script would print it as "unsafe".
  EXPECT_NE(html.find("href=\"https://example.com/\""), std::string::npos);
  // Browsers load nothing from data-src, and the script does not count it among the attributes
  // that fetch.
  EXPECT_NE(html.find("data-src=\"http://track.example.com/pixel.gif\""), std::string::npos);
  EXPECT_NE(html.find("alt=\"pixel\""), std::string::npos);
}

// Goes through the command line, so it covers the choice of the reader by file extension as well
// as the readers themselves.
TEST_F(MailOracle, ConvertAndFolderListReachTheMailReaders) {
  const std::string eml = dir_ + "mixed.eml";
  const std::string html = httest::RunCommand(httest::Htcli("convert " + eml));
  // The mail style sheet in the output shows that the mail converter handled the file.
  EXPECT_NE(html.find("<style>.msg_head"), std::string::npos);
  EXPECT_NE(html.find("<p>See <b>attached</b>.</p>"), std::string::npos);
  EXPECT_NE(html.find("chart.png</a>"), std::string::npos);
  const std::string list = httest::RunCommand(httest::Htcli("vfolder-list " + eml));
  const std::vector<std::string> lines = Lines(list);
  // One body file and two attachments. The text and HTML alternatives make no entries of their
  // own. The assertion guards the indexing below.
  ASSERT_EQ(lines.size(), 3u) << list;
  EXPECT_NE(lines[0].find("mixed.eml/body.mbm\"\tfile\t"), std::string::npos);
  // The corpus puts an 8-byte PNG signature before 3000 random bytes, so the decoded file has
  // 3008. The size is that of the content, not of its longer base64 form.
  EXPECT_NE(lines[1].find("mixed.eml/chart.png\"\tfile\t3008"), std::string::npos);
  EXPECT_NE(lines[2].find("mixed.eml/data.bin\"\tfile\t70000"), std::string::npos);
}

}  // namespace

namespace {

// Compares every leaf part, not just the attachments: the text body has no name, and both sides
// list it with an empty one.
TEST(MailNamesOracle, AttachmentNamesEqualPythonEmail) {
  const std::string dir = httest::TempDir() + "mail_names/";
  std::filesystem::create_directories(dir);
  // The script is stored beside the folder and not in it, so the walk below meets just what the
  // script wrote.
  const std::string script = httest::TempFile("mail_names.py", kNamesCorpus);
  int status = 0;
  httest::RunCommand(std::string(httest::Python()) + " " + script + " " + dir, &status);
  ASSERT_EQ(status, 0);
  int messages = 0;
  // The order of a directory walk is not specified. Each message is compared with its own .names
  // file, so nothing depends on it.
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".eml") continue;
    const std::string eml = e.path().string();
    std::vector<std::string> names;
    for (const std::string& l :
         Lines(httest::RunCommand(httest::Htcli("mail-info " + eml), &status))) {
      // Skips the subject, sender, recipient and date lines. The part lines come in the order of
      // the parts, as in the .names file.
      if (l.rfind("part\t", 0) != 0) continue;
      // part, index, type, file name, size, MD5
      std::vector<std::string> f;
      std::istringstream in(l);
      for (std::string t; std::getline(in, t, '\t');) f.push_back(t);
      // The file name is the fourth column, f[3]; a shorter line would be read past its end.
      ASSERT_GE(f.size(), 4u) << l;
      // Kept quoted and escaped as printed. The script writes its names in the same form, so
      // neither side is decoded, and a tab inside a name cannot split the columns.
      names.push_back(f[3]);
    }
    // Checked after the loop so that the message is still compared when the tool fails, and both
    // results are reported.
    EXPECT_EQ(status, 0) << eml;
    std::filesystem::path expect = e.path();
    // Changes the copy of the path: raw3.eml is compared with raw3.names in the same folder.
    expect.replace_extension(".names");
    EXPECT_EQ(names, Lines(FileBytes(expect))) << eml;
    ++messages;
  }
  // The table has 23 rows, each written as one message, and made0.eml is one more. A new row has
  // to raise this number, which also catches a script that wrote fewer files.
  EXPECT_EQ(messages, 24);
}

}  // namespace
