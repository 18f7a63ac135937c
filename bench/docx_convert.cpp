// DOCX to HTML: a 1,000-page pandoc document, a 2,000-row table with vertical and
// horizontal merges and a 2,000-row table in a banded table style, converted by whole
// processes (htcli docx-html beside pandoc -f docx -t html and soffice --headless
// --convert-to html on the same files; the counters give our time over theirs,
// start-up included on both sides), and the tables' rendering in process at growing
// row counts (the time must grow linearly with the rows).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/base/string.h"
#include "office/ooxml/docx_document.h"
#include "process_timing.h"

namespace {

// Wraps a path or program name for the shell that std::system starts, so that spaces and the like
// stay part of one argument. Nothing inside is escaped, so the text itself must hold no single
// quote.
std::string Quote(const std::string& s) {
  return "'" + s + "'";
}

// The body of a table of Rows rows and four columns: the first column merges every
// ten rows vertically, the last two of every fifth row span as one.
std::string TableBody(int Rows) {
  // The grid declares four columns, and each row below has to fill all four, either with four
  // cells or with three of which one spans two.
  std::string t = "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/></w:tblPr><w:tblGrid>"
                  "<w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/>"
                  "<w:gridCol w:w=\"2000\"/></w:tblGrid>";
  for (int r = 0; r < Rows; ++r) {
    t += "<w:tr>";
    // A merge begins at each row whose number divides by ten, and the rows after it carry a bare
    // vMerge, which continues the cell above. Rows 0 to 9 form one cell and row 10 restarts with
    // the text g1. The std::string around the first literal is needed because two character
    // pointers cannot be added.
    t += std::string("<w:tc><w:tcPr><w:vMerge") + (r % 10 == 0 ? " w:val=\"restart\"" : "") +
         "/></w:tcPr><w:p><w:r><w:t>g" + std::to_string(r / 10) + "</w:t></w:r></w:p></w:tc>";
    t += "<w:tc><w:p><w:r><w:t>row " + std::to_string(r) + "</w:t></w:r></w:p></w:tc>";
    if (r % 5 == 0) {
      // Rows 0, 5, 10 and so on have three cells, the last covering grid columns three and four.
      // Leaving out the span would make these rows one column short.
      t += "<w:tc><w:tcPr><w:gridSpan w:val=\"2\"/></w:tcPr><w:p><w:r><w:t>wide</w:t></w:r></w:p></w:tc>";
    } else {
      t += "<w:tc><w:p><w:r><w:t>" + std::to_string(r * 3) + "</w:t></w:r></w:p></w:tc>";
      // A bold run, so that the plain rows also carry direct character formatting.
      t += "<w:tc><w:p><w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r></w:p></w:tc>";
    }
    t += "</w:tr>";
  }
  return t + "</w:tbl>";
}

// A table of Rows rows and three columns in the table style "Banded", whose odd rows
// and columns are shaded: every cell takes its band formatting.
std::string BandedBody(int Rows) {
  // The style is named by its id, which must equal the styleId in kBandedStyles, or the cells find
  // no band formatting. The cells themselves carry no formatting of their own.
  std::string t = "<w:tbl><w:tblPr><w:tblStyle w:val=\"Banded\"/><w:tblW w:w=\"5000\" "
                  "w:type=\"pct\"/><w:tblLook w:val=\"04A0\"/></w:tblPr><w:tblGrid>"
                  "<w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/>"
                  "</w:tblGrid>";
  for (int r = 0; r < Rows; ++r) {
    t += "<w:tr>";
    for (int c = 0; c < 3; ++c)
      t += "<w:tc><w:p><w:r><w:t>r" + std::to_string(r) + "c" + std::to_string(c) +
           "</w:t></w:r></w:p></w:tc>";
    t += "</w:tr>";
  }
  return t + "</w:tbl>";
}

// The styles part for BandedBody. The horizontal band sets a cell fill and the vertical band sets
// bold text, so one exercises cell properties and the other run properties.
const char* kBandedStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles "
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:style w:type=\"table\" w:styleId=\"Banded\"><w:name w:val=\"Banded\"/><w:tblPr>"
    "<w:tblBorders><w:top w:val=\"single\" w:sz=\"4\" w:color=\"000000\"/><w:bottom "
    "w:val=\"single\" w:sz=\"4\" w:color=\"000000\"/></w:tblBorders></w:tblPr>"
    "<w:tblStylePr w:type=\"band1Horz\"><w:tcPr><w:shd w:val=\"clear\" w:fill=\"DDEEFF\"/>"
    "</w:tcPr></w:tblStylePr><w:tblStylePr w:type=\"band1Vert\"><w:rPr><w:b/></w:rPr>"
    "</w:tblStylePr></w:style></w:styles>";

// Declared once on the root element. The w prefix is used by every element of the bodies, and
// without its binding the XML would not be namespace well-formed.
const char* kNS =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// Makes a complete main part from a body. The section properties come last because
// WordprocessingML wants them as the final child of w:body.
std::string DocumentXML(const std::string& Body) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document ") + kNS + "><w:body>" +
         Body + "<w:sectPr/></w:body></w:document>";
}

// The two inputs, made once in the run's folder; empty when a tool is missing.
struct Inputs {
  // Paths of the finished .docx packages, not their contents. Each is set on its own, so a failing
  // pandoc empties Pages and leaves the two tables usable.
  std::string Pages, Table, Banded;
};

// The static is filled by the lambda on the first call, and the benchmarks share the result. A
// failure is kept as well: an input that could not be made stays empty for the rest of the process
// and is not tried again.
const Inputs& Files() {
  static const Inputs in = [] {
    Inputs r;
    const std::string dir = htbench::RunFolder();
    // Without a folder all three paths stay empty, and Compare skips each benchmark.
    if (dir.empty()) return r;
    {
      // The inner block closes the stream, and so flushes the text, before pandoc opens the file.
      // The same holds for the blocks around the XML files and the script below.
      std::ofstream md(dir + "/pages.md");
      for (int p = 0; p < 1000; ++p) {
        md << "# Chapter " << p << "\n\n";
        for (int i = 0; i < 6; ++i)
          md << "Paragraph " << i << " of page " << p
             << " with *emphasis*, **strong words** and plain text that fills a line or two of "
                "the page so that the page holds a realistic amount of text.\n\n";
        md << "1. first item\n2. second item\n    - nested\n\n";
        // A raw block that pandoc copies into the document as it stands. Its page break ends each
        // chapter, which gives at least one page per chapter and so at least 1,000 pages.
        md << "```{=openxml}\n<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>\n```\n\n";
      }
    }
    // The path is recorded only on exit status 0, so a missing or failing pandoc leaves Pages
    // empty. The tool's output is thrown away to keep the benchmark's report readable.
    if (std::system(("pandoc " + Quote(dir + "/pages.md") + " -o " + Quote(dir + "/pages.docx") +
                     " >/dev/null 2>&1")
                        .c_str()) == 0)
      r.Pages = dir + "/pages.docx";
    {
      std::ofstream x(dir + "/table.xml");
      x << DocumentXML(TableBody(2000));
    }
    {
      std::ofstream x(dir + "/banded.xml");
      x << DocumentXML(BandedBody(2000));
      std::ofstream st(dir + "/styles.xml");
      st << kBandedStyles;
    }
    // document.xml from argv[1] into the package argv[2], with the styles part argv[3].
    const std::string py =
        "import zipfile,sys\n"
        "z=zipfile.ZipFile(sys.argv[2],'w',zipfile.ZIP_DEFLATED)\n"
        "styles=len(sys.argv)>3\n"
        "z.writestr('[Content_Types].xml','<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
        "content-types\"><Default Extension=\"rels\" ContentType=\"application/"
        "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
        "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "'+('<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>' if styles else '')+'"
        "</Types>')\n"
        "z.writestr('_rels/.rels','<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
        "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
        "2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>')\n"
        "z.write(sys.argv[1],'word/document.xml')\n"
        "if styles:\n"
        " z.write(sys.argv[3],'word/styles.xml')\n"
        " z.writestr('word/_rels/document.xml.rels','<Relationships xmlns=\"http://schemas."
        "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/></Relationships>')\n";
    {
      std::ofstream s(dir + "/pack.py");
      s << py;
    }
    // Two arguments after the script make len(sys.argv) 3, so the script's styles flag is false:
    // the package gets no styles part, no content type for one and no relationships of the
    // document part.
    if (std::system(("/usr/bin/python3 " + Quote(dir + "/pack.py") + " " + Quote(dir + "/table.xml") +
                     " " + Quote(dir + "/table.docx"))
                        .c_str()) == 0)
      r.Table = dir + "/table.docx";
    // The third argument raises len(sys.argv) to 4. The script then adds styles.xml together with
    // its content type and the relationship through which the document part refers to it.
    if (std::system(("/usr/bin/python3 " + Quote(dir + "/pack.py") + " " + Quote(dir + "/banded.xml") +
                     " " + Quote(dir + "/banded.docx") + " " + Quote(dir + "/styles.xml"))
                        .c_str()) == 0)
      r.Banded = dir + "/banded.docx";
    return r;
  }();
  return in;
}

// Times htcli against one other converter on the same file; Office chooses soffice, otherwise
// pandoc. An empty File means its input was not made, and the benchmark is reported as skipped
// with an error rather than timed.
void Compare(benchmark::State& state, const std::string& File, bool Office) {
  if (File.empty()) {
    state.SkipWithError("the input could not be made (pandoc or python3 missing)");
    return;
  }
  const std::string ours = Quote(HT_BENCH_HTCLI) + " docx-html " + Quote(File);
  // One name serves both tools: soffice takes it as the output folder, while pandoc writes to the
  // file out.html beside it.
  const std::string dir = htbench::RunFolder() + "/out";
  // soffice gets a profile inside the run's folder, which keeps it apart from the user's own
  // profile and from an office instance already running on that one.
  const std::string theirs =
      Office ? "soffice --headless -env:UserInstallation=file://" + htbench::RunFolder() +
                   "/profile --convert-to html --outdir " + Quote(dir) + " " + Quote(File)
             : "pandoc -f docx -t html " + Quote(File) + " -o " + Quote(dir + ".html");
  htbench::CompareProcesses(state, ours, theirs, 2, Office ? "ours/soffice" : "ours/pandoc",
                            "htcli docx-html failed");
}

void BM_PagesVsPandoc(benchmark::State& state) {
  Compare(state, Files().Pages, false);
}
void BM_PagesVsSoffice(benchmark::State& state) {
  Compare(state, Files().Pages, true);
}
void BM_MergedTableVsPandoc(benchmark::State& state) {
  Compare(state, Files().Table, false);
}
void BM_MergedTableVsSoffice(benchmark::State& state) {
  Compare(state, Files().Table, true);
}
void BM_BandedTableVsPandoc(benchmark::State& state) {
  Compare(state, Files().Banded, false);
}
// The work happens in child processes, so the time is handed to the library by hand instead of
// being read from its own clock. The fixed count of 3 stops the library from adding rounds to runs
// that are already long.
BENCHMARK(BM_PagesVsPandoc)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagesVsSoffice)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergedTableVsPandoc)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergedTableVsSoffice)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandedTableVsPandoc)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The merged table parsed and rendered in process.
void BM_MergedTableRows(benchmark::State& state) {
  // Built before the loop, so neither making the XML nor converting it to the engine's string is
  // timed.
  const ht::String xml = ht::Utf8ToString(DocumentXML(TableBody(int(state.range(0)))));
  for (auto _ : state) {
    // A new document each round, so no state is carried from one round to the next. Its
    // construction and destruction are part of the measured time.
    ht::TDOCXDocument doc;
    doc.LoadMainPartXML(xml);
    doc.RenderBody();
    // Uses the length of the output so that the compiler cannot drop the rendering as unused.
    benchmark::DoNotOptimize(doc.Builder().TotalLength());
  }
  state.SetComplexityN(state.range(0));
}
// The library runs both ends of the range and the powers of two between them: 500, 512, 1024, 2048
// and 4000 rows. The fit is made over these row counts.
BENCHMARK(BM_MergedTableRows)->RangeMultiplier(2)->Range(500, 4000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The banded table parsed and rendered in process: every cell asks its row's index.
void BM_BandedTableRows(benchmark::State& state) {
  const ht::String xml = ht::Utf8ToString(DocumentXML(BandedBody(int(state.range(0)))));
  const ht::String styles = ht::Utf8ToString(kBandedStyles);
  for (auto _ : state) {
    ht::TDOCXDocument doc;
    // The styles are handed over first, so they are in place when the body that refers to Banded
    // is parsed and rendered.
    doc.SetStylesXML(styles);
    doc.LoadMainPartXML(xml);
    doc.RenderBody();
    benchmark::DoNotOptimize(doc.Builder().TotalLength());
  }
  state.SetComplexityN(state.range(0));
}
// The range goes up to 8000 rows, twice that of the merged table; a cost per cell that grew with
// the row's index would show as a bad linear fit.
BENCHMARK(BM_BandedTableRows)->RangeMultiplier(2)->Range(500, 8000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace
