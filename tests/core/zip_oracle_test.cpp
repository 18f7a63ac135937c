// htcli's zlib output judged by Python's zlib, and Python's output read back by us;
// the archives THtZipWriter writes read by Python's zipfile.
#include <sstream>
#include <string>

#include "core/io/zip_reader.h"
#include "core/io/zip_writer.h"
#include "test_util.h"

namespace {

using httest::RunCommand;
using httest::TempFile;

std::string Sample(size_t n) {
  std::string s;
  s.reserve(n);
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s.push_back((x >> 16) % 5 == 0 ? char(x >> 8) : char('a' + (x >> 20) % 6));
  }
  return s;
}

TEST(ZipOracle, PythonInflatesOurOutputAndWeInflatePythons) {
  for (size_t n : {size_t(0), size_t(1) << 20, (size_t(1) << 20) + 1, size_t(10) << 20}) {
    const std::string name = "zip_" + std::to_string(n);
    const std::string data = Sample(n);
    const std::string in = TempFile(name + ".bin", data);
    for (const char* mode : {"", " fast"}) {
      if (n > (size_t(2) << 20) && !*mode) continue;  // level 9 on 10 MiB only costs time
      const std::string packed = in + ".z";
      int status = -1;
      RunCommand(httest::Htcli("compress " + in + " " + packed + mode), &status);
      ASSERT_EQ(status, 0) << n;
      const std::string check = RunCommand(
          std::string(httest::Python()) +
          " -c \"import sys,zlib;a=open(sys.argv[1],'rb').read();b=open(sys.argv[2],'rb').read();"
          "print('same' if zlib.decompress(b)==a else 'differ')\" " +
          in + " " + packed);
      EXPECT_EQ(check, "same\n") << n << mode;
    }
    const std::string theirs = in + ".py.z";
    RunCommand(
        std::string(httest::Python()) +
        " -c \"import "
        "sys,zlib;open(sys.argv[2],'wb').write(zlib.compress(open(sys.argv[1],'rb').read(),6))\" " +
        in + " " + theirs);
    const std::string back = in + ".back";
    int status = -1;
    RunCommand(httest::Htcli("decompress " + theirs + " " + back), &status);
    ASSERT_EQ(status, 0) << n;
    EXPECT_TRUE(httest::ReadFile(back) == data) << n;
  }
}

TEST(ZipOracle, CorruptInputFailsTheCommand) {
  const std::string path =
      TempFile("corrupt.z", std::string("\x78\x9c\xff\xff\xff\xff garbage", 14));
  int status = 0;
  RunCommand(httest::Htcli("decompress " + path + " " + path + ".out") + " 2>/dev/null", &status);
  EXPECT_NE(status, 0);
}

TEST(ZipOracle, PythonReadsOurArchives) {
  // Members deflated (text), stored (noise that deflate cannot shrink, and nothing),
  // in a folder and with a name beyond ASCII, one with a time of its own.
  const std::string text(5000, 'x'), noise("\x01\x9f\x42", 3);
  ht::THtZipWriter w;
  w.Add(u"[Content_Types].xml", text);
  w.Add(u"word/media/n\u00e4me.bin", noise);
  w.Add(u"empty", "");
  w.Add(u"timed.txt", "at noon", uint16_t(12 << 11), uint16_t(44 << 9 | 3 << 5 | 7));
  const std::string bytes = w.Bytes();
  const std::string path = TempFile("ours.zip", bytes);
  const std::string check = RunCommand(
      std::string(httest::Python()) +
      " -c \"import sys,zipfile;z=zipfile.ZipFile(sys.argv[1]);print(z.testzip());"
      "[print(i.filename,i.compress_type,i.file_size,i.date_time,len(z.read(i))) for i in z.infolist()]\" " +
      path);
  EXPECT_EQ(check,
            "None\n"
            "[Content_Types].xml 8 5000 (1980, 1, 1, 0, 0, 0) 5000\n"
            "word/media/n\u00e4me.bin 0 3 (1980, 1, 1, 0, 0, 0) 3\n"
            "empty 0 0 (1980, 1, 1, 0, 0, 0) 0\n"
            "timed.txt 0 7 (2024, 3, 7, 12, 0, 0) 7\n");
  std::istringstream in(bytes);
  ht::THtZipReader r(in);
  ASSERT_EQ(r.Count(), 4);
  EXPECT_EQ(r.Read(r.IndexOf(u"[Content_Types].xml"), 1 << 20), text);
  EXPECT_EQ(r.Read(r.IndexOf(u"word/media/n\u00e4me.bin"), 1 << 20), noise);
}

}  // namespace

