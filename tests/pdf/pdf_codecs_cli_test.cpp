// htcli ccitt-decode and jbig2-decode write PBM files of what the decoders give.
#include <gtest/gtest.h>

#include <string>

#include "pdf/jbig2_test_encoder.h"
#include "test_util.h"

using namespace httest;

// The PBM has black as 1 with or without --black-is-1, so the three cases expect the same row,
// 00011000 00.
TEST(PDFCodecsCli, CCITTDecodeWritesPBM) {
  // Columns 10, K 0: white 3, black 2, white 5; then the same row in Group 4 form.
  struct {
    // The lengths are given because the data holds zero bytes, at which a plain literal would be
    // cut: 8 header bytes and 2 row bytes make 10.
    std::string Data, Args, Want;
  } cases[] = {
      {std::string("\x8F\x00", 2), "--columns 10", std::string("P4\n10 1\n\x18\x00", 10)},
      {std::string("\x8F\x00", 2), "--columns 10 --black-is-1", std::string("P4\n10 1\n\x18\x00", 10)},
      {std::string("\x31\x9C\x0D\xC0\x04\x00\x40", 7), "--columns 10 --k -1", std::string("P4\n10 1\n\x18\x00", 10)},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string in = TempFile("cli" + std::to_string(n) + ".g3", c.Data);
    const std::string out = TempDir() + "cli" + std::to_string(n++) + ".pbm";
    int status = 0;
    RunCommand(Htcli("ccitt-decode " + in + " " + out + " " + c.Args), &status);
    EXPECT_EQ(status, 0) << c.Args;
    EXPECT_EQ(ReadFile(out), c.Want) << c.Args;
  }
  int status = 0;
  // 001 1000 11 codes white 3 and black 2, then the data stops at column 5 of 10; the command must
  // report this in its status.
  RunCommand(Htcli("ccitt-decode " + TempFile("bad.g3", std::string("\x31\x80", 2)) + " " + TempDir() +
                   "bad.pbm --columns 10 --k -1 2>/dev/null"),
             &status);
  EXPECT_NE(status, 0);
}

TEST(PDFCodecsCli, JBIG2DecodeWritesPBM) {
  using namespace jbig2test;
  TPic pic(12, 3);
  for (int x = 0; x < 12; x += 2) pic.Set(x, 1, 1);
  const int8_t at[8] = {3, -1, -3, -1, 2, -2, -2, -2};
  // The page size stands in the globals file alone, so the region in the other file depends on
  // --globals being read first.
  const std::string globals = TempFile("g.jb2", PageInfo(0, 12, 3));
  const std::string page = TempFile("p.jb2", GenericRegion(1, pic, 0, 0, 0, at, false));
  const std::string out = TempDir() + "p.pbm";
  int status = 0;
  RunCommand(Htcli("jbig2-decode " + page + " " + out + " --globals " + globals), &status);
  EXPECT_EQ(status, 0);
  // Row 1 has its even columns black: 10101010 1010 and four pad bits give AA A0. The rows above
  // and below stay white, 00 00.
  EXPECT_EQ(ReadFile(out), std::string("P4\n12 3\n\0\0\xAA\xA0\0\0", 14));
}
