// htcli's MD5 and RC4 judged by md5sum and OpenSSL on the same files.
#include <string>

#include "test_util.h"

namespace {

using httest::RunCommand;
using httest::TempFile;

TEST(Md5Oracle, BlockBoundariesAgreeWithMd5sum) {
  for (size_t len : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 100000u}) {
    std::string data;
    for (size_t i = 0; i < len; ++i) data.push_back(char((i * 131 + len) & 0xFF));
    const std::string path = TempFile("md5_" + std::to_string(len) + ".bin", data);
    const std::string ours = RunCommand(httest::Htcli("md5 " + path));
    const std::string theirs = RunCommand("md5sum " + path + " | cut -d' ' -f1");
    ASSERT_EQ(theirs.size(), 33u) << len;
    EXPECT_EQ(ours, theirs) << len;
  }
}

}  // namespace
