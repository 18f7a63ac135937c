// The ZIP reader's member sizes and its compression ratio limit, over archives
// that Python's zipfile writes in the test: the sizes the reader reports are the
// ones zipfile gives, a member of zeros (ratio near 1000) is refused, with the
// directory's sizes and also when the directory claims more stored bytes,
// while text, small members and stored members read.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/io/zip_reader.h"
#include "test_util.h"

namespace ht {
namespace {

// Writes an archive with Python: zeros.bin (8 MiB of zeros), small.bin (512 KiB of
// zeros: under the grace size), text.txt (2 MiB of digits, deflating about 2:1),
// lying.bin (8 MiB of zeros whose directory and local header claim 1.5 MB of stored
// bytes, running into the next member), stored.bin (2 MiB of zeros, not
// compressed). Prints "name compressed size" lines as zipfile reads them.
std::string MakeArchive(const std::string& path) {
  const std::string script =
      "import random, struct, sys, zipfile\n"
      "random.seed(3)\n"
      "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
      "z.writestr('zeros.bin', bytes(8 << 20))\n"
      "z.writestr('small.bin', bytes(512 << 10))\n"
      "z.writestr('text.txt', ''.join(random.choice('0123456789') for _ in "
      "range(2 << 20)).encode())\n"
      "z.writestr('lying.bin', bytes(8 << 20))\n"
      "z.writestr(zipfile.ZipInfo('stored.bin'), bytes(2 << 20), zipfile.ZIP_STORED)\n"
      "z.close()\n"
      "data = bytearray(open(sys.argv[1], 'rb').read())\n"
      "# compressed-size field and name offset of central and local headers\n"
      "for sig, size_at, len_at, name_at in ((b'PK\\x01\\x02', 20, 28, 46),\n"
      "                                      (b'PK\\x03\\x04', 18, 26, 30)):\n"
      "    p = data.find(sig)\n"
      "    while p >= 0:\n"
      "        n = struct.unpack_from('<H', data, p + len_at)[0]\n"
      "        if data[p + name_at:p + name_at + n] == b'lying.bin':\n"
      "            struct.pack_into('<I', data, p + size_at, 1500000)\n"
      "        p = data.find(sig, p + 4)\n"
      "open(sys.argv[1], 'wb').write(data)\n"
      "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
      "    print(i.filename, i.compress_size, i.file_size)\n";
  const std::string py = httest::TempFile("make_ratio_zip.py", script);
  int status = 0;
  const std::string out =
      httest::RunCommand(std::string(httest::Python()) + " '" + py + "' '" + path + "'", &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

class ZipRatio : public testing::Test {
 protected:
  void SetUp() override { saved_ = THtZipReader::MaxCompressionRatio(); }
  void TearDown() override { THtZipReader::SetMaxCompressionRatio(saved_); }
  int64_t saved_ = 0;
};

std::string ErrorOf(THtZipReader& Zip, const char16_t* Name) {
  try {
    Zip.Read(Zip.IndexOf(Name), int64_t(1) << 30);
  } catch (const EZipReadError& e) {
    return StringToUtf8(e.Message());
  }
  return "no error";
}

TEST_F(ZipRatio, SizesAndTheRatioLimit) {
  const std::string path = httest::TempDir() + "ratio.zip";
  std::istringstream listing(MakeArchive(path));
  std::ifstream file(path, std::ios::binary);
  THtZipReader zip(file);
  ASSERT_EQ(zip.Count(), 5);
  // The sizes zipfile gives.
  std::string name;
  int64_t compressed = 0, size = 0;
  while (listing >> name >> compressed >> size) {
    const int32_t i = zip.IndexOf(Utf8ToString(name));
    ASSERT_GE(i, 0) << name;
    EXPECT_EQ(zip.CompressedSize(i), compressed) << name;
    EXPECT_EQ(zip.Size(i), size) << name;
  }
  EXPECT_EQ(THtZipReader::MaxCompressionRatio(), 100);
  EXPECT_GT(zip.Size(zip.IndexOf(u"zeros.bin")), 100 * zip.CompressedSize(zip.IndexOf(u"zeros.bin")));
  EXPECT_EQ(ErrorOf(zip, u"zeros.bin"), "Zip member compression ratio too high");
  // Claiming more stored bytes hides nothing: the bytes taken show the ratio.
  EXPECT_EQ(zip.CompressedSize(zip.IndexOf(u"lying.bin")), 1500000);
  EXPECT_LT(zip.Size(zip.IndexOf(u"lying.bin")), 100 * 1500000);
  EXPECT_EQ(ErrorOf(zip, u"lying.bin"), "Zip member compression ratio too high");
  EXPECT_EQ(zip.Read(zip.IndexOf(u"small.bin"), -1), std::string(512 << 10, '\0'));
  EXPECT_EQ(zip.Read(zip.IndexOf(u"text.txt"), -1).size(), size_t(2) << 20);
  EXPECT_EQ(zip.Read(zip.IndexOf(u"stored.bin"), -1), std::string(size_t(2) << 20, '\0'));
  // The size bound still comes first.
  EXPECT_THROW(
      {
        try {
          zip.Read(zip.IndexOf(u"zeros.bin"), 1000);
        } catch (const EZipReadError& e) {
          EXPECT_EQ(StringToUtf8(e.Message()), "Zip member too large");
          throw;
        }
      },
      EZipReadError);
  // Without the limit the member reads whole; a stricter one refuses the text.
  THtZipReader::SetMaxCompressionRatio(0);
  EXPECT_EQ(zip.Read(zip.IndexOf(u"zeros.bin"), -1), std::string(size_t(8) << 20, '\0'));
  THtZipReader::SetMaxCompressionRatio(1);
  EXPECT_EQ(ErrorOf(zip, u"text.txt"), "Zip member compression ratio too high");
  EXPECT_EQ(zip.Read(zip.IndexOf(u"stored.bin"), -1).size(), size_t(2) << 20);
}

}  // namespace
}  // namespace ht
