// npm mathjax-full for the formula benchmarks' scale rows: installed into the
// build folder once, driven by node scripts that convert MathML to SVG.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace htbench {

// The folder whose node_modules holds mathjax-full; empty when it cannot be
// installed (npm or node missing, no registry).
inline std::string MathJaxDir() {
  const std::string dir = std::string(HT_BENCH_WORK_DIR) + "/npm_mathjax";
  const std::string install = "[ -d '" + dir +
                              "/node_modules/mathjax-full' ] || npm install --prefix '" + dir +
                              "' --no-audit --no-fund --silent mathjax-full@3 >&2";
  return std::system(install.c_str()) == 0 ? dir : std::string();
}

// Writes the node script NAME into DIR: MathJax's MathML input and SVG output
// set up (`adaptor`, `doc`, `fs`, and `dir` = the folder), then BODY. Runs it
// and answers what it printed; empty when it failed.
inline std::string RunMathJax(const std::string& Dir, const std::string& Name,
                              const std::string& Body) {
  const std::string script = Dir + "/" + Name;
  std::ofstream(script) << "const dir = process.argv[2];\n"
                           "const m = dir + '/node_modules/mathjax-full/js/';\n"
                           "const {mathjax} = require(m + 'mathjax.js');\n"
                           "const {MathML} = require(m + 'input/mathml.js');\n"
                           "const {SVG} = require(m + 'output/svg.js');\n"
                           "const {liteAdaptor} = require(m + 'adaptors/liteAdaptor.js');\n"
                           "const {RegisterHTMLHandler} = require(m + 'handlers/html.js');\n"
                           "const fs = require('fs');\n"
                           "const adaptor = liteAdaptor(); RegisterHTMLHandler(adaptor);\n"
                           "const doc = mathjax.document('', {InputJax: new MathML(), "
                           "OutputJax: new SVG({fontCache: 'none'})});\n"
                        << Body;
  FILE* p = popen(("node '" + script + "' '" + Dir + "'").c_str(), "r");
  if (!p) return {};
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  return pclose(p) == 0 ? out : std::string();
}

}  // namespace htbench
