// pdf.js reading every one of its binary CMaps once, for bench/font_cmaps.cpp: one page
// whose fonts each name one CMap as their encoding, timed from opening the document to
// its text content, less the same page with Identity-H everywhere; best of 3 runs.
// Prints seconds. Usage: node pdfjs_cmaps.mjs PDFJS_DIST_DIR
import fs from "fs";
import path from "path";
import { pathToFileURL } from "url";

const dist = process.argv[2];
const pdfjs = await import(pathToFileURL(path.join(dist, "legacy/build/pdf.mjs")).href);
const names = fs.readdirSync(path.join(dist, "cmaps"))
  .filter((f) => f.endsWith(".bcmap")).map((f) => f.slice(0, -6)).sort();

function Pdf(encodings) {
  const objs = [];
  const fonts = encodings.map((e, i) => `/F${i} ${5 + i} 0 R`).join(" ");
  let text = "BT\n";
  encodings.forEach((e, i) => { text += `/F${i} 12 Tf 10 ${700 - i * 4} Td <8140> Tj\n`; });
  text += "ET\n";
  const desc = 5 + encodings.length, fd = desc + 1;
  objs[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  objs[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
  objs[3] = `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << ${fonts} >> >> /Contents 4 0 R >>`;
  objs[4] = `<< /Length ${text.length} >>\nstream\n${text}endstream`;
  encodings.forEach((e, i) => {
    objs[5 + i] = `<< /Type /Font /Subtype /Type0 /BaseFont /Test /Encoding /${e} /DescendantFonts [${desc} 0 R] >>`;
  });
  objs[desc] = `<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Test /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ${fd} 0 R /DW 1000 >>`;
  objs[fd] = "<< /Type /FontDescriptor /FontName /Test /Flags 4 /FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>";
  let out = "%PDF-1.7\n";
  const offs = [];
  for (let i = 1; i < objs.length; i++) {
    offs[i] = out.length;
    out += `${i} 0 obj\n${objs[i]}\nendobj\n`;
  }
  const xref = out.length;
  out += `xref\n0 ${objs.length}\n0000000000 65535 f \n`;
  for (let i = 1; i < objs.length; i++) out += `${String(offs[i]).padStart(10, "0")} 00000 n \n`;
  out += `trailer\n<< /Size ${objs.length} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return new Uint8Array(Buffer.from(out, "latin1"));
}

async function Seconds(data) {
  let best = Infinity;
  for (let run = 0; run < 3; run++) {
    const t0 = process.hrtime.bigint();
    const doc = await pdfjs.getDocument({
      data: data.slice(), cMapUrl: path.join(dist, "cmaps") + "/", cMapPacked: true,
      standardFontDataUrl: path.join(dist, "standard_fonts") + "/", disableFontFace: true,
      verbosity: 0,
    }).promise;
    const page = await doc.getPage(1);
    await page.getTextContent();
    await doc.destroy();
    best = Math.min(best, Number(process.hrtime.bigint() - t0) / 1e9);
  }
  return best;
}

const withCMaps = await Seconds(Pdf(names));
const identity = await Seconds(Pdf(names.map(() => "Identity-H")));
console.log(Math.max(withCMaps - identity, 1e-9).toFixed(6));
