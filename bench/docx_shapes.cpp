// DOCX drawings to HTML: a document of 500 drawings (250 word shapes cycling through
// preset geometries with text boxes, 250 inline PNG pictures) converted by whole
// processes, htcli docx-html beside soffice --headless --convert-to html (the counter
// gives our time over LibreOffice's, each less the same process converting a document
// without drawings, so that start-up counts on neither side; the goal is a tenth), and
// the same body rendered in process.
#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/base/string.h"
#include "office/ooxml/docx_document.h"
#include "process_timing.h"

namespace {

// Single quotes keep a path together as one shell argument; the text must contain none itself.
std::string Quote(const std::string& s) {
  return "'" + s + "'";
}

// Body picks from this list modulo 10, so a preset added or removed here needs that number changed
// too.
const char* kPresets[] = {"roundRect", "star5", "rightArrow", "hexagon", "wedgeRectCallout", "heart", "chevron",
                          "cloud", "ellipse", "flowChartDecision"};

// Makes one paragraph per drawing, each with a text run before it. Even numbers become word shapes
// and odd ones pictures, so 500 gives 250 of each, and 0 gives an empty string.
std::string Body(int Drawings) {
  std::string b;
  // Used for both the inline extent and the shape's own transform, so the two sizes agree. The
  // unit is the EMU, 914,400 to the inch: 1.25 by 0.625 inches.
  const std::string ext = "cx=\"1143000\" cy=\"571500\"";
  for (int i = 0; i < Drawings; ++i) {
    // The drawing ids start at 1 and stay unique within the document, as i + 1 is used once per
    // drawing.
    b += "<w:p><w:r><w:t>Item " + std::to_string(i) + "</w:t></w:r><w:r><w:drawing><wp:inline><wp:extent " + ext +
         "/><wp:docPr id=\"" + std::to_string(i + 1) + "\" name=\"d\"/><a:graphic>";
    if (i % 2 == 0) {
      // Only even i come here, so i / 2 counts the shapes: i = 0 takes roundRect, i = 2 star5, and
      // i = 20 starts over at roundRect. Taking i % 10 instead would reach only every second
      // preset.
      b += "<a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp>"
           "<wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext " + ext + "/></a:xfrm><a:prstGeom prst=\"" +
           kPresets[(i / 2) % 10] +
           "\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill><a:ln w=\"12700\">"
           "<a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln></wps:spPr><wps:txbx><w:txbxContent><w:p>"
           "<w:r><w:t>Shape " + std::to_string(i) + "</w:t></w:r></w:p></w:txbxContent></wps:txbx><wps:bodyPr/>"
           "</wps:wsp></a:graphicData>";
    } else {
      // The picture is named by the relationship id rIdP, which must match the one that the script
      // in MakeFile writes. All pictures refer to the same image part.
      b += "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr>"
           "<pic:cNvPr id=\"0\" name=\"p.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdP\"/>"
           "<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext " +
           ext + "/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>";
    }
    b += "</a:graphic></wp:inline></w:drawing></w:r></w:p>";
  }
  return b;
}

// Binds each prefix that Body uses; the drawing elements need wp, a, pic and wps besides w and r.
const char* kNS =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"";

// With 0 drawings the body holds only its section properties, which is the document used to
// measure start-up.
std::string DocumentXML(int Drawings) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document ") + kNS + "><w:body>" +
         Body(Drawings) + "<w:sectPr/></w:body></w:document>";
}

// The package of that many drawings, made in the run's folder; empty when python3 is
// missing.
std::string MakeFile(int Drawings) {
  // The count is part of the name, so the packages of 500 and of 0 drawings lie side by side in
  // the folder.
  const std::string dir = htbench::RunFolder();
  if (dir.empty()) return std::string();
  const std::string name = dir + "/shapes" + std::to_string(Drawings);
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before python3 reads it.
  std::ofstream(name + ".xml") << DocumentXML(Drawings);
  // The script builds the PNG itself and needs no image file: 16 rows, each a filter byte 0 and 16
  // RGB pixels, so 49 bytes a row and 784 before compression. Each chunk is its length, type, data
  // and a CRC over type and data. The image and its relationship go into the package even when
  // there are no drawings.
  const std::string py =
      "import zipfile,sys,zlib,struct\n"
      "def chunk(t,d):\n"
      "  return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)\n"
      "raw=b''.join(b'\\x00'+bytes([(x*7)%256,(y*5)%256,128]*1)*1 for y in range(16) for x in range(16))\n"
      "rows=b''.join(b'\\x00'+b''.join(bytes([(x*16)%256,(y*16)%256,128]) for x in range(16)) for y in range(16))\n"
      "png=b'\\x89PNG\\r\\n\\x1a\\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',16,16,8,2,0,0,0))+"
      "chunk(b'IDAT',zlib.compress(rows))+chunk(b'IEND',b'')\n"
      "z=zipfile.ZipFile(sys.argv[2],'w',zipfile.ZIP_DEFLATED)\n"
      "z.writestr('[Content_Types].xml','<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
      "content-types\"><Default Extension=\"rels\" ContentType=\"application/"
      "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
      "ContentType=\"application/xml\"/><Default Extension=\"png\" ContentType=\"image/png\"/>"
      "<Override PartName=\"/word/document.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
      "</Types>')\n"
      "z.writestr('_rels/.rels','<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
      "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
      "2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>')\n"
      "z.writestr('word/_rels/document.xml.rels','<Relationships xmlns=\"http://schemas.openxmlformats.org/"
      "package/2006/relationships\"><Relationship Id=\"rIdP\" Type=\"http://schemas.openxmlformats.org/"
      "officeDocument/2006/relationships/image\" Target=\"media/p.png\"/></Relationships>')\n"
      "z.writestr('word/media/p.png',png)\n"
      "z.write(sys.argv[1],'word/document.xml')\n";
  std::ofstream(dir + "/pack.py") << py;
  if (std::system(("/usr/bin/python3 " + Quote(dir + "/pack.py") + " " + Quote(name + ".xml") + " " +
                   Quote(name + ".docx"))
                      .c_str()) != 0)
    return std::string();
  return name + ".docx";
}

// Made on the first call and kept; an empty result is kept too, so a failed packing is not
// repeated.
const std::string& File() {
  static const std::string file = MakeFile(500);
  return file;
}

const std::string& EmptyFile() {
  static const std::string file = MakeFile(0);
  return file;
}

void BM_ShapesVsSoffice(benchmark::State& state) {
  if (File().empty()) {
    state.SkipWithError("the input could not be made (python3 missing)");
    return;
  }
  // Both command lines are functions of the file, so the start-up runs and the full runs differ
  // only in their input.
  const auto ours = [](const std::string& F) { return Quote(HT_BENCH_HTCLI) + " docx-html " + Quote(F); };
  const auto theirs = [](const std::string& F) {
    return "soffice --headless -env:UserInstallation=file://" + htbench::RunFolder() +
           "/profile --convert-to html --outdir " + Quote(htbench::RunFolder() + "/out") + " " + Quote(F);
  };
  // Start-up: each converting the document without drawings (soffice's first run also
  // makes its profile, so it runs once before).
  const double ourStart = htbench::MeanRunSeconds(ours(EmptyFile()), 3);
  htbench::RunSeconds(theirs(EmptyFile()));
  const double theirStart = htbench::MeanRunSeconds(theirs(EmptyFile()), 2);
  // A negative time marks a failed run. Checking here keeps it from being subtracted below, where
  // it would add to the figure.
  if (ourStart < 0) {
    state.SkipWithError("htcli docx-html failed");
    return;
  }
  double sum = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const double s = htbench::RunSeconds(ours(File()));
    if (s < 0) {
      state.SkipWithError("htcli docx-html failed");
      return;
    }
    // Only the time beyond start-up is reported: a run of 0.18 s with a start-up of 0.15 s counts
    // as 0.03 s. The floor of a microsecond keeps the time positive when noise makes a run no
    // longer than the start-up.
    state.SetIterationTime(std::max(s - ourStart, 1e-6));
    sum += std::max(s - ourStart, 1e-6);
    ++runs;
  }
  // Timed outside the loop, so soffice adds nothing to the reported time and enters only the
  // counter.
  const double theirRun = htbench::MeanRunSeconds(theirs(File()), 2);
  // The counter is left out unless both soffice times are usable and their difference is positive,
  // which also rules out a division by zero. With a mean of 0.03 s for ours and 4 s less 1 s for
  // theirs it would be 0.01.
  if (theirStart > 0 && theirRun > theirStart && runs > 0)
    state.counters["ours/soffice"] = sum / double(runs) / (theirRun - theirStart);
}
BENCHMARK(BM_ShapesVsSoffice)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The same body parsed and rendered in process (the presets loaded before).
void BM_ShapesInProcess(benchmark::State& state) {
  // Only the main part is loaded here, without the package, so the picture's relationship and its
  // bytes are not supplied to the document.
  const ht::String xml = ht::Utf8ToString(DocumentXML(500));
  for (auto _ : state) {
    ht::TDOCXDocument doc;
    doc.LoadMainPartXML(xml);
    doc.RenderBody();
    benchmark::DoNotOptimize(doc.Builder().TotalLength());
  }
}
BENCHMARK(BM_ShapesInProcess)->Unit(benchmark::kMillisecond);

}  // namespace
