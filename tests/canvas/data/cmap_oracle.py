"""A CID-to-Unicode table of poppler-data decodes two-byte codes as pdftotext reads them.

Usage: cmap_oracle.py HTCLI DIR
A PDF with a non-embedded Adobe-Japan1 CID font (Identity-H) shows chosen CIDs;
pdftotext maps them through poppler's table, and `htcli cmap-decode` maps the same
codes through a THtCMap built from that table.
"""
import os
import subprocess
import sys

HTCLI, DIR = sys.argv[1], sys.argv[2]
TABLE = "/usr/share/poppler/cidToUnicode/Adobe-Japan1"
os.makedirs(DIR, exist_ok=True)
values = [int(line, 16) if line.strip() else 0 for line in open(TABLE).read().splitlines()]
# Printable, single-code-unit values that text extraction keeps as they are.
cids = [c for c in list(range(1, 400)) + list(range(600, 1400)) + list(range(7400, 7700))
        if 0x20 < values[c] < 0xD800 and values[c] not in (0xA0, 0x3000) and not (0x2000 <= values[c] < 0x2070)]
codes = "".join("%04X" % c for c in cids)

content = ("BT /F1 10 Tf 20 400 Td <%s> Tj ET" % codes).encode()
objs = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20000 800] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
    b"<< /Type /Font /Subtype /Type0 /BaseFont /Ryumin-Light /Encoding /Identity-H /DescendantFonts [6 0 R] >>",
    b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
    b"<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Ryumin-Light /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >> /FontDescriptor 7 0 R /DW 1000 >>",
    b"<< /Type /FontDescriptor /FontName /Ryumin-Light /Flags 6 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >>",
]
pdf = b"%PDF-1.4\n"
offsets = []
for i, o in enumerate(objs):
    offsets.append(len(pdf))
    pdf += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
xref = len(pdf)
pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
for off in offsets:
    pdf += b"%010d 00000 n \n" % off
pdf += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
path = os.path.join(DIR, "cids.pdf")
open(path, "wb").write(pdf)
theirs = subprocess.run(["pdftotext", "-raw", "-enc", "UTF-8", path, "-"], check=True, capture_output=True).stdout.decode()
ours = subprocess.run([HTCLI, "cmap-decode", TABLE, codes], check=True, capture_output=True).stdout.decode()
strip = lambda s: "".join(ch for ch in s if not ch.isspace() and ch != "\f")
a, b = strip(ours), strip(theirs)
if a != b or len(a) < 500:
    k = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
    print("differ at %d of %d/%d: ours %r, pdftotext %r" % (k, len(a), len(b), a[k:k + 10], b[k:k + 10]))
    sys.exit(1)
