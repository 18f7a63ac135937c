// The picture codecs of PDF on raw streams: CCITT fax and JBIG2 data decoded to a
// PBM file (1 = black), so outside tools can judge the pixels.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "command.h"
#include "pdf/syntax/pdf_ccitt.h"
#include "pdf/syntax/pdf_jbig2.h"

using namespace ht;

namespace {

// Decodes raw CCITT or JBIG2 data into packed rows, one bit a pixel, and writes them as a binary
// PBM. Both commands end in the same writer and differ in what they tell it: the bytes per row of
// their decoder and whether its bits must be flipped to make 1 black. The height follows from the
// data, so an incomplete last row is dropped: 500 bytes at 216 a row give 2 rows. Flipping comes
// before the pad bits are cleared, since the other order would turn them into ones.
int WritePBM(const std::string& Path, const std::string& Rows, int Width, int RowBytes,
             bool Invert) {
  const size_t height = RowBytes > 0 ? Rows.size() / size_t(RowBytes) : 0;
  std::ofstream out(Path, std::ios::binary);
  if (!out) {
    std::fprintf(stderr, "Cannot write %s\n", Path.c_str());
    return 1;
  }
  out << "P4\n" << Width << ' ' << height << '\n';
  // A PBM row takes whole bytes, so 10 pixels need 2. The source row may be longer; only its
  // leading bytes are copied.
  const size_t pbmRow = (size_t(Width) + 7) / 8;
  for (size_t y = 0; y < height; ++y) {
    std::string row = Rows.substr(y * size_t(RowBytes), pbmRow);
    if (Invert)
      for (char& c : row) c = char(~c);
    // For a width of 10 the shift is 6 and the mask keeps the top two bits of the last byte.
    if (Width % 8 && !row.empty()) row.back() = char(row.back() & (0xFF << (8 - Width % 8)));  // pad bits 0
    out.write(row.data(), std::streamsize(row.size()));
  }
  return out ? 0 : 1;
}

// Leaves i on the value, so that the caller's ++i goes on to the next option. Text that is no
// number becomes 0 through atoi; only a missing value returns false.
bool IntArg(const htcli::Args& args, size_t& i, int& Value) {
  if (i + 1 >= args.size()) return false;
  Value = std::atoi(args[++i].c_str());
  return true;
}

}  // namespace

HTCLI_NAMED_COMMAND(ccitt_decode, "ccitt-decode",
                    "FILE OUT.pbm [--k N] [--columns N] [--rows N] [--black-is-1] [--byte-align]",
                    "decode the raw CCITT fax data of FILE (K 0, Columns 1728, Rows 0 unless given) and "
                    "write the rows as a PBM file") {
  if (args.size() < 2) return 2;
  int k = 0, columns = 1728, rows = 0;
  bool blackIs1 = false, align = false;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--k") {
      if (!IntArg(args, i, k)) return 2;
    } else if (a == "--columns") {
      if (!IntArg(args, i, columns)) return 2;
    } else if (a == "--rows") {
      if (!IntArg(args, i, rows)) return 2;
    } else if (a == "--black-is-1") {
      blackIs1 = true;
    } else if (a == "--byte-align") {
      align = true;
    } else {
      return 2;
    }
  }
  try {
    std::string data = htcli::ReadFileBytes(args[0]);
    TPDFCCITTFaxDecoder d(k, columns, rows, blackIs1, align);
    // Decode works in place: data holds the fax bytes before the call and the pixel rows after it.
    d.Decode(data);
    // PBM writes 1 for black: the rows are inverted unless 1 is black already.
    return WritePBM(args[1], data, columns, (columns + 7) / 8, !blackIs1);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

HTCLI_NAMED_COMMAND(jbig2_decode, "jbig2-decode", "PAGE OUT.pbm [--globals FILE]",
                    "decode the embedded-organisation JBIG2 segments of PAGE (after those of the globals "
                    "FILE) and write the page as a PBM file") {
  if (args.size() != 2 && !(args.size() == 4 && args[2] == "--globals")) return 2;
  try {
    const std::string page = htcli::ReadFileBytes(args[0]);
    const std::string globals = args.size() == 4 ? htcli::ReadFileBytes(args[3]) : std::string();
    TJBIG2Image image;
    // The globals go into the same image first, because segments of the page may refer to them.
    image.LoadSegments(globals);
    image.LoadSegments(page);
    std::string rows(image.Bytes().begin(), image.Bytes().end());
    // JBIG2 has 1 for black as PBM does, so nothing is flipped; the stride is passed along because
    // it may exceed what the width needs.
    return WritePBM(args[1], rows, image.Width(), image.Stride(), false);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
