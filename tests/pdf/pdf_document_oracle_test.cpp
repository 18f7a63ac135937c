// The document against qpdf, pdfinfo and openssl: page lists of one file in
// the shapes qpdf writes, every object by number of the installed manuals, the
// titles, files encrypted by qpdf --encrypt opened with either password, and the
// cipher services against openssl enc and python3 hashlib.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "canvas/document_converter.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_encryption.h"
#include "test_util.h"

using namespace ht;

namespace {

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Sh(const std::string& command, int* status = nullptr) {
  return httest::RunCommand(command, status);
}

std::string HexDigits(const std::string& s) {
  std::string h = httest::Hex(s);
  h.erase(std::remove(h.begin(), h.end(), ' '), h.end());
  return h;
}

// The bzip2 manual unpacked into the test folder; empty when it is not installed.
std::string Source() {
  const char* gz = "/usr/share/doc/bzip2/manual.pdf.gz";
  if (!std::filesystem::exists(gz)) return {};
  const std::string out = httest::TempDir() + "bzip2.pdf";
  if (!std::filesystem::exists(out)) Sh(std::string("gzip -dc ") + gz + " > " + out);
  return out;
}

// "page I N" lines as qpdf --show-pages gives the object numbers.
std::string QpdfPages(const std::string& file, const std::string& options = "") {
  const std::string pages = Sh("qpdf " + options + " --show-pages " + file);
  std::string out = "pages " + Sh("qpdf " + options + " --show-npages " + file);
  std::regex page(R"(^page (\d+): (\d+) \d+ R)");
  std::smatch m;
  std::istringstream lines(pages);
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, m, page))
      out += "page " + std::to_string(std::stoi(m[1]) - 1) + " " + m[2].str() + "\n";
  }
  return out;
}

std::string OurPages(const std::string& file, const std::string& options = "",
                     int* status = nullptr) {
  const std::string info =
      Sh(std::string(HT_HTCLI) + " pdf-info " + file + " " + options + " 2>&1", status);
  std::string out;
  std::istringstream lines(info);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("page", 0) == 0) out += line + "\n";
  }
  return out;
}

std::string Compare(const std::string& file, const std::string& passwordFile = "") {
  return Sh(std::string(httest::Python()) + " " + httest::DataPath("qpdf_compare.py") + " " +
            HT_HTCLI + " " + file + " " + httest::TempDir() + " --by-number " + passwordFile +
            " 2>/dev/null");
}

TEST(PDFDocumentOracle, PagesOfQpdfShapes) {
  if (!Have("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const std::string src = Source();
  if (src.empty()) GTEST_SKIP() << "bzip2-doc is not installed";
  const std::string dir = httest::TempDir();
  Sh("qpdf --qdf --object-streams=disable " + src + " " + dir + "s-qdf.pdf");
  Sh("qpdf --object-streams=generate " + src + " " + dir + "s-objstm.pdf");
  Sh("qpdf --linearize " + src + " " + dir + "s-lin.pdf");
  // Junk in front of, and a startxref past the end of, the file with a classic table.
  std::string bytes = httest::ReadFile(dir + "s-qdf.pdf");
  httest::TempFile("s-junk.pdf", std::string(100, '#') + bytes);
  const size_t sx = bytes.rfind("startxref");
  ASSERT_NE(sx, std::string::npos);
  bytes.insert(bytes.find_first_of("0123456789", sx), "9");
  httest::TempFile("s-past.pdf", bytes);
  const std::string intact = QpdfPages(dir + "s-qdf.pdf");
  EXPECT_GT(intact.size(), 100u);
  for (const char* shape : {"s-qdf.pdf", "s-objstm.pdf", "s-lin.pdf", "s-junk.pdf", "s-past.pdf"}) {
    const std::string f = dir + shape;
    // qpdf numbers the objects of each shape its own way; junk and a wrong
    // startxref keep those of the QDF file.
    const bool damaged = std::string(shape) == "s-junk.pdf" || std::string(shape) == "s-past.pdf";
    EXPECT_EQ(OurPages(f), damaged ? intact : QpdfPages(f)) << shape;
  }
  EXPECT_EQ(Compare(dir + "s-objstm.pdf"), "");
  EXPECT_EQ(Compare(dir + "s-lin.pdf"), "");
}

TEST(PDFDocumentOracle, InstalledManuals) {
  if (!Have("qpdf") || !Have("pdfinfo")) GTEST_SKIP() << "qpdf or pdfinfo is not installed";
  int found = 0;
  for (const char* gz :
       {"/usr/share/doc/valgrind/valgrind_manual.pdf.gz", "/usr/share/doc/bzip2/manual.pdf.gz",
        "/usr/share/doc/fontconfig/fontconfig-user.pdf.gz"}) {
    if (!std::filesystem::exists(gz)) continue;
    ++found;
    const std::string f = httest::TempDir() + "m" + std::to_string(found) + ".pdf";
    Sh(std::string("gzip -dc ") + gz + " > " + f);
    EXPECT_EQ(OurPages(f), QpdfPages(f)) << gz;
    EXPECT_EQ(Compare(f), "") << gz;
    // The title as pdfinfo prints it (UTF-8), against ours (escaped ASCII).
    std::string title = Sh("pdfinfo -enc UTF-8 " + f + " | sed -n 's/^Title: *//p'");
    if (!title.empty() && title.back() == '\n') title.pop_back();
    const std::string quoted =
        Sh(std::string(httest::Python()) +
           " -c \"import json,sys; print(json.dumps(sys.argv[1]))\" '" + title + "'");
    const std::string ours =
        Sh(std::string(HT_HTCLI) + " pdf-info " + f + " | sed -n 's/^title //p'");
    EXPECT_EQ(ours, quoted) << gz;
  }
  if (found == 0) GTEST_SKIP() << "the documentation packages are not installed";
}

TEST(PDFDocumentOracle, EncryptedByQpdf) {
  if (!Have("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const std::string src = Source();
  if (src.empty()) GTEST_SKIP() << "bzip2-doc is not installed";
  const std::string dir = httest::TempDir();
  const std::string user = httest::TempFile("user.pw", "us3r\n"),
                    owner = httest::TempFile("owner.pw", "0wner\n"),
                    wrong = httest::TempFile("wrong.pw", "nope\n");
  int n = 0;
  for (const char* options : {"40", "128 --use-aes=n", "128 --use-aes=y", "256",
                              "128 --use-aes=y --cleartext-metadata", "256 --cleartext-metadata"}) {
    const std::string f = dir + "enc" + std::to_string(n++) + ".pdf";
    int status = 0;
    Sh("qpdf --allow-weak-crypto --encrypt us3r 0wner " + std::string(options) + " -- " + src +
           " " + f,
       &status);
    ASSERT_EQ(status, 0) << options;
    // The file key, compared through its SHA-256 so that it is never printed.
    const std::string key = Sh(
        "qpdf --show-encryption --show-encryption-key --password-file=" + user + " " + f +
        " | sed -n 's/^Encryption key = //p' | tr -d '\\n' | xxd -r -p | sha256sum | cut -c1-64");
    for (const std::string& pw : {user, owner}) {
      const std::string info =
          Sh(std::string(HT_HTCLI) + " pdf-info " + f + " --password-file " + pw);
      EXPECT_NE(info.find("key-sha256 " + key), std::string::npos) << options;
      EXPECT_EQ(OurPages(f, "--password-file " + pw), QpdfPages(f, "--password-file=" + user))
          << options;
      EXPECT_EQ(Compare(f, pw), "") << options;
    }
    const std::string refused = Sh(
        std::string(HT_HTCLI) + " pdf-info " + f + " --password-file " + wrong + " 2>&1", &status);
    EXPECT_NE(status, 0) << options;
    EXPECT_EQ(refused, "The PDF password is not correct\n") << options;
  }
  // Tried in turn: the empty password, Password, then each answer of OnPasswordRequest until it
  // gives up.
  {
    std::vector<String> answers = {u"nope", u"0wner"};
    size_t asked = 0;
    TPDFDocument doc;
    doc.Password = u"wrong";
    doc.OnPasswordRequest = [&](TPDFDocument*, String& pw) {
      if (asked >= answers.size()) return false;
      pw = answers[asked++];
      return true;
    };
    doc.LoadFromFile(dir + "enc3.pdf");
    EXPECT_EQ(asked, 2u);
    EXPECT_EQ(doc.PageCount(), int32_t(std::stoi(Sh("qpdf --show-npages --password-file=" + user +
                                                    " " + dir + "enc3.pdf"))));
    answers = {u"nope"};
    asked = 0;
    TPDFDocument refused;
    refused.OnPasswordRequest = doc.OnPasswordRequest;
    EXPECT_THROW(refused.LoadFromFile(dir + "enc3.pdf"), EHtOfficeFileEncrypted);
    EXPECT_EQ(asked, 1u);
    TPDFDocument byField;
    byField.Password = u"us3r";
    byField.LoadFromFile(dir + "enc0.pdf");
    EXPECT_TRUE(byField.Encrypted());
  }
  // A non-ASCII user password of revision 6 is its UTF-8 bytes.
  {
    const std::string f = dir + "utf8.pdf";
    int rc = 0;
    Sh("qpdf --encrypt 'p\xc3\xa4ssw\xc3\xb6rd' 0wner 256 -- " + src + " " + f, &rc);
    ASSERT_EQ(rc, 0);
    TPDFDocument doc;
    doc.Password = u"p\u00e4ssw\u00f6rd";
    doc.LoadFromFile(f);
    EXPECT_TRUE(doc.Encrypted());
    EXPECT_EQ(Compare(f, httest::TempFile("utf8.pw", "p\xc3\xa4ssw\xc3\xb6rd\n")), "");
  }
  // A V4 crypt filter under another name than StdCF decrypts; an unknown method raises.
  std::string aes = httest::ReadFile(dir + "enc2.pdf");
  for (size_t at; (at = aes.find("/StdCF")) != std::string::npos;) aes.replace(at, 6, "/MyCFx");
  const std::string renamed = httest::TempFile("renamed.pdf", aes);
  EXPECT_EQ(Compare(renamed, user), "");
  for (size_t at; (at = aes.find("/AESV2")) != std::string::npos;) aes.replace(at, 6, "/AESV9");
  const std::string unknown = httest::TempFile("unknown.pdf", aes);
  int status = 0;
  const std::string out = Sh(std::string(HT_HTCLI) + " pdf-object " + unknown +
                                 " --number 2 --json --password-file " + user + " 2>&1",
                             &status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(out, "Unsupported PDF encryption\n");
}

// AES-CBC against openssl enc, with and without padding and with the vector in the data.
TEST(PDFDocumentOracle, AESCryptMatchesOpenssl) {
  if (!Have("openssl")) GTEST_SKIP() << "openssl is not installed";
  const std::string key16 = "0123456789abcdef", key32 = "0123456789abcdef0123456789ABCDEF",
                    iv = "fedcba9876543210";
  const std::string plain = "The quick brown fox jumps over the lazy dog!";  // 44 bytes
  for (const std::string& key : {key16, key32}) {
    const std::string in = httest::TempFile("plain.bin", plain);
    const std::string cipher = key.size() == 16 ? "-aes-128-cbc" : "-aes-256-cbc";
    const std::string z = Sh("openssl enc " + cipher + " -K " + HexDigits(key) + " -iv " +
                             HexDigits(iv) + " -in " + in);
    // Decrypting with the vector in front removes the padding openssl added.
    std::string data = iv + z;
    TPDFEncryption::AESCrypt(key, data, true, false);
    EXPECT_EQ(data, plain);
    // Encrypting whole blocks with a zero vector equals openssl -nopad.
    std::string blocks = plain.substr(0, 32);
    const std::string in32 = httest::TempFile("plain32.bin", blocks);
    TPDFEncryption::AESCrypt(key, blocks, false, true);
    EXPECT_EQ(httest::Hex(blocks),
              httest::Hex(Sh("openssl enc " + cipher + " -nopad -K " + HexDigits(key) +
                             " -iv 00000000000000000000000000000000 -in " + in32)));
  }
  // Bad padding keeps the bytes; a partial last block is dropped.
  const std::string clear = std::string(31, 'A') + "z";
  std::string sealed = clear;
  TPDFEncryption::AESCrypt(key16, sealed, false, true);
  sealed += "tail";
  TPDFEncryption::AESCrypt(key16, sealed, false, false);
  EXPECT_EQ(sealed, clear);
  // Fewer than 16 bytes with the vector in the data: a zero vector, nothing whole to decrypt.
  std::string shortData = "short";
  TPDFEncryption::AESCrypt(key16, shortData, true, false);
  EXPECT_EQ(shortData, "");
}

// The key derived from a hash and ECB decryption: python3 hashlib derives the key
// as Windows' CryptDeriveKey documents it, openssl enc encrypts with that key.
TEST(PDFDocumentOracle, DecryptWithHashedKeyMatchesOpenssl) {
  if (!Have("openssl") || !Have("python3")) GTEST_SKIP() << "openssl or python3 is not installed";
  const std::string script = httest::TempFile("derive.py", R"(import hashlib, sys
name, n, secret = sys.argv[1], int(sys.argv[2]), bytes.fromhex(sys.argv[3])
h = hashlib.new(name, secret).digest()
if name.startswith('sha') and name != 'sha1':
    key = h[:n]
else:
    x1 = bytes(a ^ b for a, b in zip(h + bytes(64 - len(h)), b'\x36' * 64))
    x2 = bytes(a ^ b for a, b in zip(h + bytes(64 - len(h)), b'\x5c' * 64))
    key = (hashlib.new(name, x1).digest() + hashlib.new(name, x2).digest())[:n]
print(key.hex())
)");
  struct Case {
    int32_t HashAlg;
    const char* Hash;
    int32_t CipherAlg;
    int Bits;
  };
  const Case cases[] = {
      {CALG_MD5, "md5", CALG_AES_128, 128},        {CALG_SHA1, "sha1", CALG_AES_128, 128},
      {CALG_SHA1, "sha1", CALG_AES_192, 192},      {CALG_SHA1, "sha1", CALG_AES_256, 256},
      {CALG_SHA_256, "sha256", CALG_AES_256, 256}, {CALG_SHA_384, "sha384", CALG_AES_192, 192},
      {CALG_SHA_512, "sha512", CALG_AES_256, 256},
  };
  const std::string secret = "Pa\xC3\x9Fw0rd \x01\x02";
  const std::string plain = "Office package bytes, three whole blocks long...";  // 48 bytes
  ASSERT_EQ(plain.size(), 48u);
  const std::string in = httest::TempFile("ecb_plain.bin", plain);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Hash + std::string(" ") + std::to_string(c.Bits));
    std::string key = Sh("python3 " + script + " " + c.Hash + " " + std::to_string(c.Bits / 8) +
                         " " + HexDigits(secret));
    key.erase(std::remove(key.begin(), key.end(), '\n'), key.end());
    ASSERT_EQ(key.size(), size_t(c.Bits / 4));
    const std::string sealed =
        Sh("openssl enc -aes-" + std::to_string(c.Bits) + "-ecb -nopad -K " + key + " -in " + in);
    ASSERT_EQ(sealed.size(), plain.size());
    std::string data = sealed;
    TPDFEncryption::DecryptWithHashedKey(secret, c.HashAlg, c.CipherAlg, data);
    EXPECT_EQ(data, plain);
    // A shorter last piece gives no bytes.
    data = sealed + "12345";
    TPDFEncryption::DecryptWithHashedKey(secret, c.HashAlg, c.CipherAlg, data);
    EXPECT_EQ(data, plain);
  }
}

}  // namespace
