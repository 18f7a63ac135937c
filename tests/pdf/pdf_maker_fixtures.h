// Text fixtures made once per test run by outside PDF makers: XeLaTeX (CID-keyed
// CFF and CID TrueType fonts), Ghostscript's ps2pdf over the URW base fonts (CFF),
// LibreOffice Writer (simple TrueType subsets) and our own exporter (CID TrueType).
// A maker that is missing is left out; the tests say so.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_util.h"

namespace pdftest {

inline bool HaveTool(const char* Tool) {
  return std::system((std::string("command -v ") + Tool + " >/dev/null 2>&1").c_str()) == 0;
}

struct TMadeFile {
  std::string Maker;
  std::string Path;
};

inline const std::vector<TMadeFile>& MakerFixtures() {
  static const std::vector<TMadeFile> files = [] {
    std::vector<TMadeFile> r;
    const std::string dir = httest::TempDir() + "makers/";
    std::filesystem::create_directories(dir);
    int status = 0;
    if (HaveTool("xelatex")) {
      // XeLaTeX writes its font caches under HOME: the run's own folder.
      httest::RunCommand("cp " HT_TEST_DATA "/webfont_fixture.tex '" + dir +
                         "' && cd '" + dir + "' && HOME='" + dir + "home' TEXMFVAR='" + dir +
                         "home/texmf-var' xelatex -interaction=nonstopmode -halt-on-error "
                         "webfont_fixture.tex >/dev/null 2>&1",
                         &status);
      if (status == 0 && std::filesystem::exists(dir + "webfont_fixture.pdf"))
        r.push_back({"xelatex", dir + "webfont_fixture.pdf"});
    }
    if (HaveTool("ps2pdf")) {
      httest::RunCommand("ps2pdf " HT_TEST_DATA "/webfont_fixture.ps '" + dir + "gs.pdf' 2>&1",
                         &status);
      if (status == 0) r.push_back({"ghostscript", dir + "gs.pdf"});
    }
    if (HaveTool("soffice")) {
      httest::RunCommand("HOME='" + dir + "lo-home' timeout 180 soffice --headless --convert-to "
                         "pdf:writer_pdf_Export --outdir '" + dir + "lo' " HT_TEST_DATA
                         "/webfont_fixture.html >/dev/null 2>&1",
                         &status);
      if (std::filesystem::exists(dir + "lo/webfont_fixture.pdf"))
        r.push_back({"libreoffice", dir + "lo/webfont_fixture.pdf"});
    }
    httest::RunCommand("QT_QPA_PLATFORM=offscreen '" HT_HTCLI "' html-to-pdf " HT_TEST_DATA
                       "/webfont_fixture.html '" + dir + "ours.pdf' >/dev/null 2>&1",
                       &status);
    if (status == 0) r.push_back({"exporter", dir + "ours.pdf"});
    return r;
  }();
  return files;
}

// Pages of text full of "fi", "ffi", "ff", "fl" and "ffl" ligatures whose ToUnicode
// maps give each ligature code its letters, made once per run: pdfTeX's Type 1
// Computer Modern fonts ("pdftex") and XeLaTeX's CID TrueType DejaVu Serif
// ("xelatex-truetype"). A maker that is missing is left out.
inline const std::vector<TMadeFile>& LigatureFixtures() {
  static const std::vector<TMadeFile> files = [] {
    std::vector<TMadeFile> r;
    const std::string dir = httest::TempDir() + "ligatures/";
    std::filesystem::create_directories(dir);
    auto make = [&](const char* Tool, const std::string& Name, const std::string& Maker) {
      if (!HaveTool(Tool)) return;
      int status = 0;
      // TeX keeps its font caches under HOME: the run's own folder.
      httest::RunCommand("cp " HT_TEST_DATA "/" + Name + ".tex '" + dir + "' && cd '" + dir +
                             "' && HOME='" + dir + "home' TEXMFVAR='" + dir + "home/texmf-var' " +
                             Tool + " -interaction=nonstopmode -halt-on-error " + Name +
                             ".tex >/dev/null 2>&1",
                         &status);
      if (status == 0 && std::filesystem::exists(dir + Name + ".pdf"))
        r.push_back({Maker, dir + Name + ".pdf"});
    };
    make("pdflatex", "ligature_fixture", "pdftex");
    make("xelatex", "ligature_truetype", "xelatex-truetype");
    return r;
  }();
  return files;
}

}  // namespace pdftest
