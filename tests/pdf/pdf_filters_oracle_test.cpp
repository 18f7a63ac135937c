// Flate data and PNG predictor rows made by Python's zlib, decoded by the stream
// filters and compared with the rows Python started from.
#include <gtest/gtest.h>

#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_tokenizer.h"
#include "test_util.h"

using namespace ht;

namespace {

// Python script: random image rows, each encoded with a PNG filter chosen per
// row (0-4), deflated; writes the raw rows and the stream file.
const char* kScript = R"PY(
import random, sys, zlib
random.seed(int(sys.argv[1]))
colors, columns, bpc = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
bpp = max(colors * bpc // 8, 1)
rowlen = (columns * colors * bpc + 7) // 8
rows = [bytes(random.choice([random.randrange(256), 7, 200]) for _ in range(rowlen)) for _ in range(17)]
def paeth(a, b, c):
    p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)
out = bytearray(); prev = bytes(rowlen)
for r, row in enumerate(rows):
    t = r % 5; out.append(t)
    for i in range(rowlen):
        a = row[i - bpp] if i >= bpp else 0; b = prev[i]; c = prev[i - bpp] if i >= bpp else 0
        pred = [0, a, b, (a + b) // 2, paeth(a, b, c)][t]
        out.append((row[i] - pred) % 256)
    prev = row
z = zlib.compress(bytes(out), 9)
open(sys.argv[5], 'wb').write(b''.join(rows))
open(sys.argv[6], 'wb').write(b'<</Filter /FlateDecode /DecodeParms <</Predictor 15 /Colors %d /Columns %d /BitsPerComponent %d>> /Length %d>>\nstream\n' % (colors, columns, bpc, len(z)) + z + b'\nendstream\n')
)PY";

TEST(PDFFiltersOracle, FlateWithPngPredictors) {
  const std::string script = httest::TempFile("png_rows.py", kScript);
  struct Case {
    int colors, columns, bpc;
  } cases[] = {{1, 3, 8}, {3, 10, 8}, {4, 7, 8}, {1, 13, 1}, {3, 5, 16}, {1, 9, 4}, {2, 6, 2},
               // Rows of whole sixteen-byte steps and with a tail.
               {4, 64, 8}, {3, 97, 8}};
  int seed = 1;
  for (const auto& c : cases) {
    const std::string rows = httest::TempDir() + "rows" + std::to_string(seed);
    const std::string stream = httest::TempDir() + "stream" + std::to_string(seed);
    int status = 0;
    httest::RunCommand(std::string(httest::Python()) + " " + script + " " + std::to_string(seed++) + " " +
                           std::to_string(c.colors) + " " + std::to_string(c.columns) + " " +
                           std::to_string(c.bpc) + " " + rows + " " + stream,
                       &status);
    ASSERT_EQ(status, 0);
    TPDFDocument doc;
    TPDFTokenizer t{httest::ReadFile(stream)};
    t.Next();
    auto o = TPDFObject::ReadObject(t, &doc);
    auto* s = dynamic_cast<TPDFStreamObject*>(o.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(httest::Hex(s->GetData()), httest::Hex(httest::ReadFile(rows)))
        << c.colors << " " << c.columns << " " << c.bpc;
  }
}

}  // namespace
